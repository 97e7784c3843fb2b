// The word-processor link's server through the real transport: a Python
// macro client in another process asks over DDE and the atom channel, the
// server answers from a TM imported from TMX. The header fields, the
// refusals (busy, no TM, outdated or unknown word processor, unknown
// command), term recognition after the reply, GetTerm on both roads, and
// GetPlaceable, Concordance and Clear.
#include "MatchTestSupport.h"

#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LinkHost.h"
#include "GUI/Shell/ServerDisplay.h"

#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/IPC/AtomTable.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/IPC/tests/LinkTestSupport.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "TranslationMemory/TUMatch.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const std::string so_Cursor = "\\_\\{\\}\\_";

std::string o_Paragraph(const std::string& o_Body)
{
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
         "{\\*\\cs10 \\additive\\v quelixMark;}}" +
         o_Body + "\\par}";
}

void v_PutRtf(const std::string& o_Rtf)
{
  const CT_Buffer o(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
  CT_Clipboard::sv_Set(&o, CT_ClipboardContext::sacc_Format);
}

std::string o_Clipboard(uint32_t n_Format)
{
  CT_Buffer o;
  CT_Clipboard::sv_Get(&o, n_Format);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

// The term pane holds one target; the rest of the display records nothing.
class TermDisplay final : public CT_LV_ServerDisplay
{
public:
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned d) override
  {
    o_Record.vv_Message(n_Field, o_Text, n_Mode, d);
  }
  void vv_ShowSource(CT_TUMatch*) override {}
  void vv_ShowDifferences(CT_TUMatch*) override {}
  void vv_ShowTM(CT_TUMatch*) override {}
  void vv_ShowInfo(const CT_TURecord*, bool) override {}
  void vv_ClearInfo(unsigned) override {}
  void vv_ShowMatchValues(const CT_MatrixHits*) override {}
  void vv_ClearPanes(unsigned) override { ao_Calls.emplace_back("panes:-"); }
  void vv_EnableMenuItem(unsigned, bool) override {}
  bool vb_IsActiveApplication() const override { return false; }
  int vi_GetTerm(int i_Step, CT_String* pco_Text) override
  {
    ao_Calls.push_back("term:" + std::to_string(i_Step));
    if (o_Term.empty())
      return 0;
    if (pco_Text)
      pco_Text->v_Set(o_Term.c_str(), o_Term.size());
    return 1;
  }
  void vv_ClearTerms() override { ao_Calls.emplace_back("terms:-"); }
  void vv_SelectPlaceable(unsigned n) override { ao_Calls.push_back("placeable:" + std::to_string(n)); }
  bool vb_ShowConcordance(const CT_ConcordanceSearch*) override
  {
    ao_Calls.emplace_back("concordance");
    return true;
  }

  RecordingDisplay o_Record;
  std::u16string o_Term;
  std::vector<std::string> ao_Calls;
};

class RecordingHost final : public CT_LV_LinkHost
{
public:
  void vv_PostMessage(unsigned n_Message, uintptr_t n_WParam) override
  {
    ao_Calls.push_back("post:" + std::to_string(n_Message) + ":" + std::to_string(n_WParam));
  }
  void vv_Beep() override { ao_Calls.emplace_back("beep"); }
  void vv_SetWaitCursor(bool b_Wait) override { n_WaitDepth += b_Wait ? 1 : -1; }

  std::vector<std::string> ao_Calls;
  int n_WaitDepth = 0;
};

std::vector<std::string> ao_Lines(const std::string& o_Text)
{
  std::vector<std::string> ao;
  std::istringstream o_In(o_Text);
  for (std::string o; std::getline(o_In, o);)
    ao.push_back(o);
  return ao;
}
}  // namespace

class LVDDEServer : public MatchFixture
{
protected:
  void SetUp() override
  {
    m_po_Runtime = std::make_unique<link_test::CT_PrivateRuntime>();
    MatchFixture::SetUp();
    m_po_Settings->i_TermRecognition = 1;
    m_po_Server = std::make_unique<CT_LV_DDEServer>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, &m_o_Display,
                                                    nullptr, &m_o_Host);
    ASSERT_TRUE(m_po_Server->b_IsRegistered());
    m_po_Server->pco_GetServer()->v_SetTMSet(&m_o_Set);
    m_po_Window = std::make_unique<CT_AtomMessageServer>("Quelix2Class", [this](uint32_t n_Message, uint16_t n_Atom) {
      return n_Message == CT_LV_DDEServer::sn_MessageAtomRequest ? m_po_Server->i_RunAtomRequest(n_Atom) : 0;
    });
    ASSERT_TRUE(m_po_Window->b_IsRegistered());
  }
  void TearDown() override
  {
    m_po_Window.reset();
    m_po_Server.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    MatchFixture::TearDown();
    m_po_Runtime.reset();
  }

  // Runs the macro client with the arguments, serving the link until it
  // has ended; its answers, one per line. The wait ends with the client;
  // its limit only bounds a client that hangs, and holds the clients a
  // request runs nested (each a Python start, seconds on a busy machine).
  std::vector<std::string> ao_Client(const std::vector<std::string>& ao_Args)
  {
    const std::string o_Out = o_Path("client" + std::to_string(++m_n_Clients) + ".out");
    link_test::CT_PythonPeer o_Peer(ao_Args, o_Out, QUELIX_SHELL_TEST_SOURCE "/link_client.py");
    EXPECT_TRUE(o_Peer.b_Started());
    CT_PollLoop::spco_GetInstance()->b_RunUntil([&] { return o_Peer.b_Reap(false); }, 600000);
    EXPECT_EQ(o_Peer.i_ExitCode(), 0) << link_test::so_ReadAll(o_Out + ".err");
    return ao_Lines(link_test::so_ReadAll(o_Out));
  }
  std::vector<std::string> ao_Requests(const std::string& o_Topic, const std::vector<std::string>& ao_Items)
  {
    std::vector<std::string> ao = {"dde", o_Topic};
    ao.insert(ao.end(), ao_Items.begin(), ao_Items.end());
    return ao_Client(ao);
  }
  // A request as the atom channel reads it: header and command.
  bool b_Run(const char* qccz_Request, int* pi_Reply, CT_CString* pco_Text)
  {
    m_po_Server->v_SetClientHeader(qccz_Request);
    return m_po_Server->b_RunCommand(qccz_Request, pi_Reply, pco_Text);
  }
  uint32_t n_LastMessage() const { return m_po_Error->n_GetLastCode(); }

  std::unique_ptr<link_test::CT_PrivateRuntime> m_po_Runtime;
  TermDisplay m_o_Display;
  RecordingHost m_o_Host;
  std::unique_ptr<CT_LV_DDEServer> m_po_Server;
  std::unique_ptr<CT_AtomMessageServer> m_po_Window;
  unsigned m_n_Clients = 0;
};

TEST_F(LVDDEServer, TheHeaderNamesVersionClientAndLanguage)
{
  const struct
  {
    const char* qccz_Header;
    unsigned n_Version;
    int i_Client;
    unsigned n_Language;
  } aso_Cases[] = {
    {"203#Word8#English", 203, 4, 9},
    {"203#Word8#Deutsch", 203, 4, 0},
    {"203#Word9#English (US)", 203, 5, 9},
    {"114#WP6#English", 114, 1, 9},
    {"203#Writer#English", 203, 0, 0},
    {"203#word8#English", 203, 0, 0},
    {"#Word7", 0, 3, 0},
    {"x9#Word6#English#Open#1", 0, 2, 9},
    {"99999999999#Word8#English", 2147483647u, 4, 9},
    {"", 0, 0, 0},
  };
  for (const auto& so : aso_Cases)
  {
    m_po_Server->v_SetClientHeader(so.qccz_Header);
    EXPECT_EQ(m_po_Server->n_GetMacroVersion(), so.n_Version) << so.qccz_Header;
    EXPECT_EQ(m_po_Server->i_GetClient(), so.i_Client) << so.qccz_Header;
    EXPECT_EQ(m_po_Server->n_GetClientLanguage(), so.n_Language) << so.qccz_Header;
  }
}

TEST_F(LVDDEServer, RequestsOverTheConversation)
{
  // Open without an argument looks up only: a new unit answers -1 and
  // starts term recognition; an unknown command beeps and sends no data;
  // Clear cancels the recognition.
  v_PutRtf(o_Paragraph("The printer is out of " + so_Cursor + "paper."));
  EXPECT_EQ(ao_Requests("203#Word8#English", {"Open", "Frobnicate#1", "Clear"}),
            (std::vector<std::string>{"data -1", "error 0", "data -1"}));
  EXPECT_EQ(m_o_Host.ao_Calls, (std::vector<std::string>{"post:1027:1", "beep", "post:1027:2"}));
  EXPECT_EQ(m_o_Host.n_WaitDepth, 0);

  // A word processor the link does not know is refused on every request.
  m_o_Host.ao_Calls.clear();
  EXPECT_EQ(ao_Requests("203#Writer#English", {"Clear", "Open#1"}), (std::vector<std::string>{"error 0", "error 0"}));
  EXPECT_EQ(n_LastMessage(), 6044u);
  EXPECT_TRUE(m_o_Host.ao_Calls.empty());
}

TEST_F(LVDDEServer, WithoutATMEveryRequestIsRefused)
{
  m_o_Set.v_SetMainTM(nullptr);
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Clear", "Open#1"}), (std::vector<std::string>{"error 0", "error 0"}));
  EXPECT_EQ(n_LastMessage(), 6007u);
  EXPECT_TRUE(m_o_Host.ao_Calls.empty());
}

TEST_F(LVDDEServer, ARequestWhileASearchPumpsIsRefusedAsBusy)
{
  // A paragraph without an exact hit, so the lookup asks the fuzzy index,
  // which lets the second macro's requests in.
  v_PutRtf(o_Paragraph("The printer is out of " + so_Cursor + "toner and ink today."));
  // Search looks up again the segment that Open read.
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Open#0"}), (std::vector<std::string>{"data -1"}));
  std::vector<std::string> ao_Nested;
  std::vector<std::string> ao_Atom;
  bool b_Nested = false;
  pco_TM()->pf_OnFind = [&] {
    if (std::exchange(b_Nested, true))
      return;
    ao_Nested = ao_Requests("203#Word9#English", {"Clear"});
    ao_Atom = ao_Client({"atom", "IsBusy", "203#Word9#English#Clear#0"});
  };
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Search#0"}), (std::vector<std::string>{"data -1"}));
  EXPECT_EQ(ao_Nested, (std::vector<std::string>{"error 0"}));
  EXPECT_EQ(ao_Atom, (std::vector<std::string>{"result 0 none", "result 0 none"}));
  EXPECT_EQ(n_LastMessage(), 6043u);
  EXPECT_FALSE(m_po_Server->pco_GetBusyFlag()->b_IsBusy());
  // Once the search is over the link answers again.
  EXPECT_EQ(ao_Client({"atom", "203#Word9#English#Clear#0"}), (std::vector<std::string>{"result -1 none"}));
}

TEST_F(LVDDEServer, ABatchDialogsHoldOutlastsACommand)
{
  // A dialog opening while a command pumps keeps the link busy after the
  // command has given its hold back.
  std::unique_ptr<CT_LV_BusyHold> po_Dialog;
  v_PutRtf(o_Paragraph("The printer is out of " + so_Cursor + "toner and ink today."));
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Open#0"}), (std::vector<std::string>{"data -1"}));
  pco_TM()->pf_OnFind = [&] {
    if (!po_Dialog)
      po_Dialog = std::make_unique<CT_LV_BusyHold>(m_po_Server->pco_GetBusyFlag());
  };
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Search#0", "Clear"}), (std::vector<std::string>{"data -1", "error 0"}));
  po_Dialog.reset();
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Clear"}), (std::vector<std::string>{"data -1"}));
}

TEST_F(LVDDEServer, GetTermOverTheAtomChannel)
{
  m_o_Display.o_Term = u"Drucker";
  // Word7 gets the term as a new atom; neither atom outlives the message.
  const std::vector<std::string> ao = ao_Client({"atom", "203#Word7#English#GetTerm#1"});
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_NE(ao[0].find(" text Drucker"), std::string::npos) << ao[0];
  EXPECT_EQ(CT_AtomTable::sn_Find("Drucker"), 0);
  EXPECT_EQ(CT_AtomTable::sn_Find("203#Word7#English#GetTerm#1"), 0);

  // Word8 finds it on the clipboard and the reply is -1.
  EXPECT_EQ(ao_Client({"atom", "203#Word8#English#GetTerm#0"}), (std::vector<std::string>{"result -1 none"}));
  const std::string o_Unicode = o_Clipboard(13);
  const std::string o_Text = o_Clipboard(1);
  EXPECT_TRUE(o_Unicode == std::string("D\0r\0u\0c\0k\0e\0r\0\0\0", 16) || o_Text == std::string("Drucker\0", 8))
    << o_Unicode.size() << " " << o_Text.size();

  // No term: a beep and no data.
  m_o_Display.o_Term.clear();
  m_o_Host.ao_Calls.clear();
  EXPECT_EQ(ao_Client({"atom", "203#Word7#English#GetTerm#1"}), (std::vector<std::string>{"result 0 none"}));
  EXPECT_EQ(m_o_Host.ao_Calls, (std::vector<std::string>{"beep"}));
}

namespace
{
// Fonts as a desktop with one Japanese face has them: only that face has
// Japanese glyphs.
class JapaneseFaceBackend final : public CT_FontBackend
{
public:
  JapaneseFaceBackend() { m_o_Japanese.v_SetCoverage(0x3000, 0xFFEF, true); }
  CT_FontFace* vpco_Open(const st_FontRequest& ro) override
  {
    return (ro.o_Face == u"Noto Sans CJK JP" ? m_o_Japanese : m_o_Other).vpco_Open(ro);
  }
  std::vector<std::u16string> vao_GetFamilies() const override { return m_o_Other.vao_GetFamilies(); }

private:
  CT_FakeFontBackend m_o_Japanese, m_o_Other;
};
}  // namespace

// A client that takes the term from the clipboard gets it as UTF-16 when
// the target's display font has the language's script; a TM that names no
// font for its Japanese target shows it in the language's default face, so
// the term goes as UTF-16, not as bytes of the code page.
TEST_F(LVDDEServer, GetTermTestsTheTargetsDisplayFont)
{
  JapaneseFaceBackend o_Backend;
  CT_FontBackend* pco_Before = CT_FontBackend::spco_SetBackend(&o_Backend);
  st_TMLanguage& rso_Target = pco_TM()->pso_GetSetup()->aso_Targets[0];
  rso_Target.n_Primary = CT_Language::eo_Japanese;
  rso_Target.n_Sub = 1;
  std::fill(std::begin(rso_Target.au_Font), std::end(rso_Target.au_Font), u'\0');
  m_o_Display.o_Term = u"\u30D7\u30EA\u30F3\u30BF";
  EXPECT_EQ(ao_Client({"atom", "203#Word8#English#GetTerm#0"}), (std::vector<std::string>{"result -1 none"}));
  const std::string o_Unicode = o_Clipboard(13);
  EXPECT_EQ(o_Unicode, std::string("\xD7\x30\xEA\x30\xF3\x30\xBF\x30\0\0", 10));
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(pco_Before);
}

TEST(LVDDEServerRecognition, WhichRepliesStartTermRecognition)
{
  const struct
  {
    const char* qccz_Command;
    int i_Argument;
    int i_Reply;
    bool b_Starts;
  } aso_Cases[] = {
    {"Open", 1, -4, true},
    {"Open", 2, -4, false},
    {"Open", 2, -104, false},
    {"Open", 2, -2, true},
    {"Open", 0, -1, true},
    {"Open", 1, 2, false},
    {"Open", 1, 0, false},
    {"SetCloseOpenGet", 0, -9, false},
    {"SetCloseOpenGet", 0, -1009, false},
    {"SetCloseOpenGet", 1, -4, false},
    {"SetCloseOpenGet", 2, -4, true},
    {"SetCloseOpenGet", 0, -1102, true},
    {"SubSegment", 3, -1, true},
    {"MainSegment", 0, -10004, true},
    {"Search", 1, -1, true},
    {"Search", 1, 1, false},
    {"Concordance", 0, -1, false},
    {"Get", 0, -1, false},
    {"Clear", 0, -1, false},
    {"GetTerm", 0, -1, false},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(CT_LV_DDEServer::sb_StartsRecognition(so.qccz_Command, so.i_Argument, so.i_Reply), so.b_Starts)
      << so.qccz_Command << " " << so.i_Argument << " " << so.i_Reply;
}

TEST_F(LVDDEServer, TermRecognitionFollowsTheReply)
{
  v_PutRtf(o_Paragraph("The printer is out of " + so_Cursor + "paper."));
  int i_Reply = 0;
  CT_CString o_Text;
  ASSERT_TRUE(b_Run("203#Word8#English#Open#1", &i_Reply, &o_Text));
  EXPECT_LT(i_Reply, 0);
  EXPECT_EQ(m_o_Host.ao_Calls, (std::vector<std::string>{"post:1027:1"}));

  // Concordance never starts it; with TermRecognition off nothing is
  // posted, and a cancel still advances the request number.
  m_o_Host.ao_Calls.clear();
  v_PutRtf(o_Paragraph("printer"));
  ASSERT_TRUE(b_Run("203#Word8#English#Concordance#0", &i_Reply, &o_Text));
  EXPECT_EQ(i_Reply, -1);
  m_po_Settings->i_TermRecognition = 0;
  ASSERT_TRUE(b_Run("203#Word8#English#Clear#0", &i_Reply, &o_Text));
  EXPECT_EQ(m_o_Host.ao_Calls, std::vector<std::string>{});
}

TEST_F(LVDDEServer, AMachineTranslationMatchStartsNoRecognition)
{
  // The posted start message is handled by v_RecognizeTerms, which clears
  // the term pane before it asks for terms; an MT hit asks nothing.
  int i_Reply = 0;
  CT_CString o_Text;
  CT_LumivarServer* pco = m_po_Server->pco_GetServer();
  v_PutRtf(o_Paragraph(so_Cursor + "The connection to the server was lost."));
  ASSERT_TRUE(b_Run("203#Word8#English#Open#1", &i_Reply, &o_Text));
  ASSERT_TRUE(pco->pco_GetMatch()->b_IsMTMatch());
  pco->v_RecognizeTerms();
  EXPECT_EQ(m_o_Display.ao_Calls, std::vector<std::string>{});

  ASSERT_TRUE(b_Run("203#Word8#English#Close#0", &i_Reply, &o_Text));
  v_PutRtf(o_Paragraph(so_Cursor + "The printer is out of paper."));
  ASSERT_TRUE(b_Run("203#Word8#English#Open#1", &i_Reply, &o_Text));
  ASSERT_FALSE(pco->pco_GetMatch()->b_IsMTMatch());
  m_o_Display.ao_Calls.clear();
  pco->v_RecognizeTerms();
  EXPECT_EQ(m_o_Display.ao_Calls, std::vector<std::string>{"terms:-"});
}

TEST_F(LVDDEServer, GetPlaceableWrapsAndWritesTheCopy)
{
  int i_Reply = 0;
  CT_CString o_Text;
  v_PutRtf(o_Paragraph("The printer is out of " + so_Cursor + "paper."));
  ASSERT_TRUE(b_Run("203#Word8#English#Open#0", &i_Reply, &o_Text));
  // A match without placeables: 0, a beep and no data.
  m_o_Host.ao_Calls.clear();
  EXPECT_FALSE(b_Run("203#Word8#English#GetPlaceable#1", &i_Reply, &o_Text));
  EXPECT_EQ(i_Reply, 0);
  EXPECT_EQ(m_o_Host.ao_Calls, (std::vector<std::string>{"beep"}));

  CT_TUMatch* pco_Match = m_po_Server->pco_GetServer()->pco_GetMatch()->pco_GetCurrentMatch();
  for (const char16_t* qcuz : {u"4711", u"0815"})
  {
    auto* pco_Item = new CT_RTF_StringItem();
    pco_Item->pco_GetString()->v_Set(qcuz);
    pco_Match->pco_GetPlaceables()->v_InTakeItem(0, pco_Item);
  }
  pco_Match->v_SetCurrentPlaceable(2);
  ASSERT_TRUE(b_Run("203#Word8#English#GetPlaceable#1", &i_Reply, &o_Text));
  EXPECT_EQ(i_Reply, -1);
  EXPECT_EQ(m_o_Display.ao_Calls.back(), "placeable:1");
  const std::string o_Rtf = o_Clipboard(CT_Clipboard::sn_RegisterFormat(CT_ClipboardContext::sacc_Format));
  EXPECT_NE(o_Rtf.find("\\pard\\plain\\fs20"), std::string::npos) << o_Rtf;
  EXPECT_NE(o_Rtf.find("4711"), std::string::npos) << o_Rtf;
  EXPECT_EQ(o_Rtf.find("0815"), std::string::npos) << o_Rtf;
  // Backwards from 1 wraps to the last; without the write flag only the
  // selection moves.
  EXPECT_EQ(m_po_Server->pco_GetServer()->i_GetPlaceable(-1, false), -1);
  EXPECT_EQ(m_o_Display.ao_Calls.back(), "placeable:2");
}

TEST_F(LVDDEServer, ConcordanceSearchesTheSelection)
{
  int i_Reply = 0;
  CT_CString o_Text;
  // An empty selection searches nothing and answers -1.
  v_PutRtf(o_Paragraph(""));
  ASSERT_TRUE(b_Run("203#Word8#English#Concordance#0", &i_Reply, &o_Text));
  EXPECT_EQ(i_Reply, -1);
  EXPECT_EQ(pco_TM()->m_n_FuzzyFinds, 0u);
  EXPECT_TRUE(m_o_Display.ao_Calls.empty());

  // No hit: 6001 with the minimum, no window.
  m_po_Settings->n_ConcordanceMinMatch = 77;
  v_PutRtf(o_Paragraph("zyxwvu qwertzuiop"));
  ASSERT_TRUE(b_Run("203#Word8#English#Concordance#0", &i_Reply, &o_Text));
  EXPECT_EQ(n_LastMessage(), 6001u);
  EXPECT_NE(so_Utf8(m_po_Error->o_GetLastText().o_GetText()).find("77%"), std::string::npos);
  EXPECT_TRUE(m_o_Display.ao_Calls.empty());

  // A hit opens the window.
  m_po_Settings->n_ConcordanceMinMatch = 50;
  v_PutRtf(o_Paragraph("printer"));
  ASSERT_TRUE(b_Run("203#Word8#English#Concordance#0", &i_Reply, &o_Text));
  EXPECT_EQ(i_Reply, -1);
  EXPECT_EQ(m_o_Display.ao_Calls, (std::vector<std::string>{"concordance"}));
}

// GetMessage answers the text of the message the last request showed (a
// refusal code's, a refusal's without data), also ahead of the refusals
// of every request, and no data after a request that showed none.
TEST_F(LVDDEServer, GetMessageTellsWhatTheLastRequestShowed)
{
  v_PutRtf(o_Paragraph("The printer is out of " + so_Cursor + "paper."));
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Frobnicate", "GetMessage", "Open#1", "GetMessage"}),
            (std::vector<std::string>{"error 0", "error 0", "data -4", "error 0"}));
  v_PutRtf(o_Paragraph("{\\v\\{0>}The printer is out of paper.{\\v <\\}100\\{>}" + so_Cursor + "{\\v <0\\}}"));
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Set", "GetMessage", "GetMessage"}),
            (std::vector<std::string>{"data 1", "data Cannot save translation unit with empty target.",
                                      "data Cannot save translation unit with empty target."}));
  m_o_Set.v_SetMainTM(nullptr);
  EXPECT_EQ(ao_Requests("203#Word9#English", {"Clear", "GetMessage"}),
            (std::vector<std::string>{"error 0", "data No translation memory has been opened."}));
}
