// The main frame's close while a word processor's command runs: the
// command waits for its TM, held by another process, and pumps messages
// meanwhile; a close pumped there waits until the command has answered.
#include "GUI/Frame/tests/FrameTestSupport.h"
#include "GUI/Shell/LVForum.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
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

  CT_QtLinkReactor m_o_Reactor;
  CT_LinkReactor* m_pco_OldReactor = nullptr;
};

TEST_F(MainFrameCloseTest, ACloseWhileASearchWaitsForItsTMComesAfterTheAnswer)
{
  v_MakeTM(o_Path("tm"));
  ASSERT_TRUE(b_MakeFrame());
  const CT_UString o_TMPath(CT_WinFile::so_FromUtf8(o_Path("tm.tmq"))), o_NoPassword;
  ASSERT_TRUE(m_pco_Frame->ro_GetCommands().b_OpenTMForClient(o_TMPath, CT_UString(u"ANNA"), &o_NoPassword, nullptr));
  const st_LV_Frame& so = m_pco_Frame->rso_GetState();
  CT_TranslationMemory* pco_TM = so.pco_TMSet->pco_GetMainTM();
  ASSERT_NE(pco_TM, nullptr);
  CT_OtherHolder o_Other(o_Path("tm"), m_h_Frame);
  pco_TM->vv_RemoveListener(so.pco_Forum);
  pco_TM->vv_AddListener(&o_Other);
  pco_TM->vv_AddListener(so.pco_Forum);

  // The word processor's paragraph, the cursor before the sentence.
  const std::string o_Rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                            "{\\*\\cs10 \\additive\\v quelixMark;}}\\_\\{\\}\\_The printer is ready.\\par}";
  const CT_Buffer o_Paragraph(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
  CT_Clipboard::sv_Set(&o_Paragraph, CT_ClipboardContext::sacc_Format);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());

  const HWND h_Frame = m_h_Frame;
  {
    CT_DDEClient o_Client;
    CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "203#Word9#English");
    ASSERT_NE(h, nullptr);
    CT_Buffer o_Reply;
    // The command answers (after its lookup, once the other process let
    // the TM go), with the frame and its parts still there.
    EXPECT_TRUE(o_Client.b_DDERequest(h, "Search#1", 60000, &o_Reply));
  }
  EXPECT_EQ(o_Other.n_Rounds, 2u);
  EXPECT_TRUE(o_Other.b_OpenMeanwhile);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(IsWindow(h_Frame));
  m_pco_Frame = nullptr;
  ASSERT_FALSE(m_o_Parts.ao_Log.empty());
  EXPECT_EQ(m_o_Parts.ao_Log.back(), "delete settings");
}
