// The main frame's close while a word processor's command runs: the
// command waits for its TM, held by another process, and pumps messages
// meanwhile; a close pumped there waits until the command has answered.
#include "GUI/Frame/tests/FrameTestSupport.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Desktop/LinkReactor.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/EnglishTM.h"

#include <memory>
#include <string>

namespace
{
// Another process's exclusive hold on the TM, and what happens during the
// TM's wait for it: at the first round a close is posted (a user's, or a
// script's Quit), at the second the other process lets the TM go. Asked
// before the hub, which pumps at every round.
class CT_OtherHolder final : public CT_Forum
{
public:
  CT_OtherHolder(const std::string& o_Path, HWND h_Frame) : m_o_Name(o_Path.c_str()), m_h_Frame(h_Frame)
  {
    const CT_UString o_User(u"OTHER"), o_NoPassword;
    m_po_TM = std::make_unique<CT_TranslationMemory>(&m_o_Name, &o_User);
    m_po_TM->v_Open(CT_TranslationMemory::si_LevelExclusive, &o_NoPassword);
  }
  unsigned vn_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override
  {
    if (n_Code != CT_MatrixDatabase::sn_NotifyLockWait)
      return 0;
    if (++n_Rounds == 1)
      PostMessageW(m_h_Frame, WM_CLOSE, 0, 0);
    else
    {
      b_OpenMeanwhile = IsWindow(m_h_Frame) != FALSE;
      m_po_TM.reset();
    }
    return 0;
  }

  unsigned n_Rounds = 0;
  bool b_OpenMeanwhile = false;

private:
  const CT_WinFile m_o_Name;
  HWND m_h_Frame;
  std::unique_ptr<CT_TranslationMemory> m_po_TM;
};

// The hub with a listener asked before it, once one is set: a TM the
// frame opens itself has the hub alone as its listener.
class CT_HubWithFirst final : public CT_LV_Forum
{
public:
  CT_HubWithFirst(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI, CT_Forum* const* ppco_First)
    : CT_LV_Forum(pco_Error, pco_Settings, pco_UI), m_ppco_First(ppco_First)
  {
  }
  unsigned vn_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (*m_ppco_First != nullptr)
      (*m_ppco_First)->vn_Listen(pco_Speaker, n_Code, o_Args);
    return CT_LV_Forum::vn_Listen(pco_Speaker, n_Code, o_Args);
  }

private:
  CT_Forum* const* m_ppco_First;
};

class CT_PartsWithFirst final : public CT_LoggingParts
{
public:
  CT_LV_Forum* vpco_MakeForum(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI) override
  {
    ao_Log.emplace_back("make forum");
    return new CT_HubWithFirst(pco_Error, pco_Settings, pco_UI, &pco_First);
  }
  CT_Forum* pco_First = nullptr;
};

// A reply's or the clipboard's bytes as text, without a terminator.
std::string so_Reply(const CT_Buffer& o)
{
  std::string o_Text(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
  while (!o_Text.empty() && o_Text.back() == '\0')
    o_Text.pop_back();
  return o_Text;
}
}  // namespace

class MainFrameCloseTest : public FrameFixture
{
protected:
  void SetUp() override
  {
    FrameFixture::SetUp();
    // The program serves the link from its message loop.
    m_pco_OldReactor = CT_LinkReactor::spco_Set(&m_o_Reactor);
  }
  void TearDown() override
  {
    FrameFixture::TearDown();
    CT_LinkReactor::spco_Set(m_pco_OldReactor);
  }

  // A TM English (US) -> German with one TU, closed again.
  void v_MakeTM(const std::string& o_Path)
  {
    const CT_WinFile o_Name(o_Path.c_str());
    const CT_UString o_User(u"ANNA");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(&o_TM);
    CT_TURecord o(&o_TM);
    o.v_SetSourceSegment("The printer is ready.");
    o.v_SetTargetSegment("Der Drucker ist bereit.");
    o.n_SetSystemField(CT_TURecord::es_CreationDate, CT_Time::sn_GetTime());
    o.n_SetSystemField(CT_TURecord::es_CreationUser, o_TM.pcco_GetUserName());
    o_TM.vv_AddRecord(&o);
    o_TM.vv_Close();
  }

  // The frame with the TM open for a word processor's client and the
  // client's paragraph on the clipboard, the cursor before the sentence;
  // null when something failed.
  CT_TranslationMemory* pco_OpenForClient()
  {
    v_MakeTM(o_Path("tm"));
    if (!b_MakeFrame())
      return nullptr;
    const CT_UString o_TMPath(CT_WinFile::so_FromUtf8(o_Path("tm.tmq"))), o_NoPassword;
    if (!m_pco_Frame->ro_GetCommands().b_OpenTMForClient(o_TMPath, CT_UString(u"ANNA"), &o_NoPassword, nullptr))
      return nullptr;
    const std::string o_Rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                              "{\\*\\cs10 \\additive\\v quelixMark;}}\\_\\{\\}\\_The printer is ready.\\par}";
    const CT_Buffer o_Paragraph(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
    CT_Clipboard::sv_Set(&o_Paragraph, CT_ClipboardContext::sacc_Format);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return nullptr;
    return m_pco_Frame->rso_GetState().pco_TMSet->pco_GetMainTM();
  }
  // The listener is asked before the hub, which pumps at every round.
  void v_AskFirst(CT_TranslationMemory* pco_TM, CT_Forum* pco_Listener) const
  {
    CT_Forum* pco_Hub = m_pco_Frame->rso_GetState().pco_Forum;
    pco_TM->vv_RemoveListener(pco_Hub);
    pco_TM->vv_AddListener(pco_Listener);
    pco_TM->vv_AddListener(pco_Hub);
  }
  // What the last command wrote to the clipboard, as text.
  static std::string so_Written()
  {
    CT_Buffer o;
    CT_Clipboard::sv_Get(&o, CT_ClipboardContext::sacc_Format);
    return so_Reply(o);
  }
  // After the command: the frame closes, its parts deleted to the last.
  void v_ExpectClosed(HWND h_Frame, const CT_LoggingParts& ro_Parts)
  {
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_FALSE(IsWindow(h_Frame));
    m_pco_Frame = nullptr;
    ASSERT_FALSE(ro_Parts.ao_Log.empty());
    EXPECT_EQ(ro_Parts.ao_Log.back(), "delete settings");
  }

  CT_QtLinkReactor m_o_Reactor;
  CT_LinkReactor* m_pco_OldReactor = nullptr;
};

TEST_F(MainFrameCloseTest, ACloseWhileASearchWaitsForItsTMComesAfterTheAnswer)
{
  CT_TranslationMemory* pco_TM = pco_OpenForClient();
  ASSERT_NE(pco_TM, nullptr);
  const HWND h_Frame = m_h_Frame;
  std::unique_ptr<CT_OtherHolder> po_Other;
  {
    CT_DDEClient o_Client;
    CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "203#Word9#English");
    ASSERT_NE(h, nullptr);
    CT_Buffer o_Reply;
    // Search looks up again the segment that Open read (after a change of
    // TM or settings): Open first, the unit shown open on the clipboard.
    ASSERT_TRUE(o_Client.b_DDERequest(h, "Open#0", 60000, &o_Reply));
    EXPECT_EQ(so_Reply(o_Reply), "-1");
    po_Other = std::make_unique<CT_OtherHolder>(o_Path("tm"), h_Frame);
    v_AskFirst(pco_TM, po_Other.get());
    // The command answers (after its lookup, once the other process let
    // the TM go), with the frame and its parts still there: the exact
    // match's target is put in.
    EXPECT_TRUE(o_Client.b_DDERequest(h, "Search#1", 60000, &o_Reply));
    EXPECT_EQ(so_Reply(o_Reply), "-1");
  }
  EXPECT_EQ(po_Other->n_Rounds, 2u);
  EXPECT_TRUE(po_Other->b_OpenMeanwhile);
  EXPECT_NE(so_Written().find("Der Drucker ist bereit."), std::string::npos) << so_Written();
  v_ExpectClosed(h_Frame, m_o_Parts);
}

// Search before any Open has no segment to look up: it answers as a lookup
// that found nothing (-1; Search 1 then answers 1, as Get without a match),
// at once, without asking the TM, whose lock another process holds.
TEST_F(MainFrameCloseTest, SearchBeforeAnyOpenAnswersWithoutWaitingForTheTM)
{
  CT_TranslationMemory* pco_TM = pco_OpenForClient();
  ASSERT_NE(pco_TM, nullptr);
  const std::string o_Paragraph = so_Written();
  CT_OtherHolder o_Other(o_Path("tm"), m_h_Frame);
  v_AskFirst(pco_TM, &o_Other);
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "203#Word9#English");
  ASSERT_NE(h, nullptr);
  for (const auto& [qccz_Item, qccz_Reply] : {std::pair{"Search#0", "-1"}, std::pair{"Search#1", "1"}})
  {
    CT_Buffer o_Reply;
    EXPECT_TRUE(o_Client.b_DDERequest(h, qccz_Item, 60000, &o_Reply)) << qccz_Item;
    EXPECT_EQ(so_Reply(o_Reply), qccz_Reply) << qccz_Item;
  }
  EXPECT_EQ(o_Other.n_Rounds, 0u) << "the TM was waited for";
  EXPECT_EQ(so_Written(), o_Paragraph) << "the document was written";
  EXPECT_TRUE(IsWindow(m_h_Frame));
}

// The atom channel's road: the request is served from the loop, sent on to
// the window, and its lookup waits for the TM and pumps.
TEST_F(MainFrameCloseTest, ACloseWhileAnAtomRequestWaitsForItsTMComesAfterTheAnswer)
{
  CT_TranslationMemory* pco_TM = pco_OpenForClient();
  ASSERT_NE(pco_TM, nullptr);
  const HWND h_Frame = m_h_Frame;
  CT_OtherHolder o_Other(o_Path("tm"), h_Frame);
  v_AskFirst(pco_TM, &o_Other);
  // The macro's wait serves the program's endpoints, as its loop would.
  st_AtomAnswer so_Answer;
  const bool b_Sent = CT_AtomMessageServer::sb_Send("Quelix2Class", CT_LV_MainFrame::sn_MessageAtomRequest,
                                                    "203#Word9#English#Open#1", 60000, &so_Answer);
  EXPECT_EQ(o_Other.n_Rounds, 2u);
  EXPECT_TRUE(o_Other.b_OpenMeanwhile);
  // An exact hit put in while another application is active.
  EXPECT_TRUE(b_Sent);
  EXPECT_EQ(so_Answer.i_Result, -4);
  EXPECT_NE(so_Written().find("Der Drucker ist bereit."), std::string::npos) << so_Written();
  v_ExpectClosed(h_Frame, m_o_Parts);
}

// The start-up's open of the last TM runs before the message loop, outside
// any command, and pumps while it waits for the TM: a close that comes
// then is carried out once the open has returned, not under it.
TEST_F(MainFrameCloseTest, ACloseWhileTheStartUpOpenWaitsForItsTMComesAfterTheOpen)
{
  v_MakeTM(o_Path("tm"));
  CT_PartsWithFirst o_Parts;
  ASSERT_TRUE(b_MakeFrame(&o_Parts));
  CT_OtherHolder o_Other(o_Path("tm"), m_h_Frame);
  o_Parts.pco_First = &o_Other;
  m_pco_Frame->rso_GetState().pco_Settings->v_SetUserID(CT_UString(u"ANNA"));
  const HWND h_Frame = m_h_Frame;
  const CT_UString o_TMPath(CT_WinFile::so_FromUtf8(o_Path("tm.tmq")));
  m_pco_Frame->v_OpenStartTM(&o_TMPath);
  EXPECT_EQ(o_Other.n_Rounds, 2u);
  EXPECT_TRUE(o_Other.b_OpenMeanwhile);
  ASSERT_TRUE(IsWindow(h_Frame));
  EXPECT_NE(m_pco_Frame->rso_GetState().pco_TMSet->pco_GetMainTM(), nullptr);
  v_ExpectClosed(h_Frame, o_Parts);
}

// The start-up's boxes (the term server missing, 6099; the link failing,
// the initialization error) wait for the person and pump meanwhile: a close
// that comes then (the user's, a script's Quit) is carried out once the
// start-up has returned, after it made (or, failing, deleted) every part,
// never under it.
TEST_F(MainFrameCloseTest, ACloseWhileAStartUpBoxWaitsComesAfterTheStartUp)
{
  // A person's box: while it waits, a close comes and is pumped.
  class CT_ClosingBox final : public CT_MessageBoxHook
  {
  public:
    int vi_Show(const void* pv_Owner, const std::u16string&, const std::u16string&, uint32_t) override
    {
      const HWND h_Frame = static_cast<HWND>(const_cast<void*>(pv_Owner));
      PostMessageW(h_Frame, WM_CLOSE, 0, 0);
      CT_Win32TestApp::sv_PumpUntilIdle();
      b_OpenMeanwhile = IsWindow(h_Frame) != FALSE;
      return IDOK;
    }
    void vv_Beep(uint32_t) override {}
    bool b_OpenMeanwhile = false;
  };
  const struct
  {
    const char* qccz_Box;
    bool b_FailLink, b_FailDDE;
    bool b_Started;
    std::vector<std::string> ao_Log;
  } aso_Cases[] = {
    {"6099",
     true,
     false,
     true,
     {"make settings", "make error", "make tmset", "make glossaria 1025 70 20", "make dde", "make forum",
      "delete dde (MaxHits stored 5)", "delete tmset", "delete forum", "delete error", "delete glossaria",
      "delete settings"}},
    {"Initialization Error",
     false,
     true,
     false,
     {"make settings", "make error", "make tmset", "make glossaria 1025 70 20", "make dde", "delete tmset",
      "delete error", "delete glossaria", "delete settings"}},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Box);
    CT_LoggingParts o_Parts;
    o_Parts.b_FailLink = so.b_FailLink;
    o_Parts.b_FailDDE = so.b_FailDDE;
    CT_ClosingBox o_Box;
    CT_MessageBoxHook* pco_Previous = CT_MessageBox::spco_SetHook(&o_Box);
    const bool b_Started = b_MakeFrame(&o_Parts);
    CT_MessageBox::spco_SetHook(pco_Previous);
    EXPECT_EQ(b_Started, so.b_Started);
    EXPECT_TRUE(o_Box.b_OpenMeanwhile);
    // The close kept has come by now (the frame made pumps once started).
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_FALSE(IsWindow(m_h_Frame));
    m_pco_Frame = nullptr;
    EXPECT_EQ(o_Parts.ao_Log, so.ao_Log);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
}
