// The terminology link against the in-process fake server and the glossary
// stand-in's DDE service served in this process (the DDE client's waits
// serve it), on the fake clock.
#include "GUI/Shell/GlossariaInterface.h"

#include "StandIns/Glossary/Testing/RecordingGlossaryService.h"

#include "GUI/Shell/tests/TermServerFake.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Time/Clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace
{
// Drives the terminology link end to end in one process: a small tab-separated glossary is served
// over DDE, while a fake connector hands the link a fake recognition server. Calls on the link go
// to one side or both, as fetching a result takes terms from the server and then looks up their
// filter flags in the glossary. The error manager is shared by the whole process, so checks read
// its code and clear it before the next step. The fixture swaps in its own clock and registry
// folder, which must outlive the link under test.
constexpr const char* sqccz_Glossary =
  "# a small glossary\n"
  "1\tDrucker\tprinter\t1\t1\tanna\tA\tArial\tDefinition\tGer\xC3\xA4t zum Drucken\tD\tArial\tNote\tintern\n"
  "1\tDruckerei\tprinting house\t1\t1\t\n"
  "1\tBank\tbank\t1\t1\t\n"
  "1\tBank\tbench\t0\t1\t\n"
  "1\tBank\triver bank\t1\t1\t\n"
  "1\tGeheim\tsecret\t1\t0\t\n"
  "1\tLeer\t\t1\t1\t\n"
  "2\tZweit\tsecond\t1\t1\t\n";

// A link folder of the test's own, and a registry of its own in it:
// nothing the user registered is started.
class CT_Runtime
{
public:
  // The folder member is built before this body runs, so its path already exists here.
  CT_Runtime() { CT_Registry::sv_SetConfigFolder((m_o_Folder.o_Path + "/config").c_str()); }
  // Runs before the folder member is destroyed, so the registry stops pointing at the folder
  // first.
  ~CT_Runtime() { CT_Registry::sv_SetConfigFolder(nullptr); }
  CT_Runtime(const CT_Runtime&) = delete;
  CT_Runtime& operator=(const CT_Runtime&) = delete;

private:
  link_test::CT_PrivateRuntime m_o_Folder;
};

// A text for one call: lives to the end of the full expression.
struct st_Text
{
  // Keeps its own string, so the pointer handed out below stays valid until the call that takes it
  // has returned.
  explicit st_Text(std::u16string_view o) : o_String(o) {}
  operator const CT_String*() const { return &o_String; }
  CT_UString o_String;
};

// Gives 0 when nothing is pending. The code is read before the clear, and the clear keeps one
// step's error from being counted against the next.
uint32_t n_TakeError()
{
  CT_ErrorManager& o = *CT_ErrorManager::spco_ErrorManager;
  const uint32_t n = o.b_IsPending() ? o.n_GetErrorCode() : 0;
  o.v_ClearError();
  return n;
}

// Copies the text out before clearing, as the error object belongs to the manager. Because it
// clears, a check of the code has to come before this call.
std::u16string o_TakeErrorText()
{
  CT_ErrorManager& o = *CT_ErrorManager::spco_ErrorManager;
  const st_Error* pso = o.pso_GetError();
  std::u16string o_Text = pso != nullptr ? pso->o_Text : u"";
  o.v_ClearError();
  return o_Text;
}

// Numbers the entries from 1 in the order given, so {"Druckerei", "Drucker"} become 1 and 2. The
// occurrences are pairs of start and length: {4, 7} is "Drucker" in "Der Drucker steht".
st_TermResultTerm so_Term(std::string o_Text, std::vector<uint16_t> an_Occ, std::vector<std::string> ao_Entries)
{
  st_TermResultTerm so;
  so.o_Text = std::move(o_Text);
  so.an_Occurrences = std::move(an_Occ);
  uint16_t n = 1;
  for (std::string& o : ao_Entries)
    so.aso_Entries.push_back({n++, std::move(o)});
  return so;
}

// The array counts from 1 and the vector from 0, hence the shift by one. Elements are copied into
// 32-bit slots, so this suits flags and occurrences alike.
std::vector<uint32_t> an_Flags(const CT_VoidArray& o)
{
  std::vector<uint32_t> an(o.n_GetCount());
  for (unsigned n = 0; n < an.size(); ++n)
    o.v_GetAt(n + 1, &an[n]);
  return an;
}
}  // namespace

class Glossaria : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // An error left by an earlier test would otherwise fail the first check here.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    ASSERT_TRUE(m_o_Glossary.b_Read(sqccz_Glossary, nullptr));
  }
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }

  // Builds a link with a made-up window handle, message 0x401 and the options 70 and 20, values
  // that later checks find again at the connector and the server. Construction already asks for
  // the server, so a failure there shows up here.
  std::unique_ptr<CT_GlossariaInterface> po_Link()
  {
    auto po =
      std::make_unique<CT_GlossariaInterface>(nullptr, reinterpret_cast<HWND>(0x1234), 0x401, 70, 20, &m_o_Connector);
    EXPECT_EQ(n_TakeError(), 0u);
    return po;
  }

  CT_FakeClock m_o_Clock;
  // Holds the address of the clock above, so the two must stay in this order.
  CT_ScopedClock m_o_UseClock{&m_o_Clock};
  CT_Runtime m_o_Runtime;
  CT_Glossary m_o_Glossary;
  CT_FakeConnector m_o_Connector;
};

TEST_F(Glossaria, LookupsTargetsAndTheirRefusals)
{
  CT_RecordingService o_Service(&m_o_Glossary);
  ASSERT_TRUE(o_Service.b_IsRegistered());
  auto po = po_Link();
  struct st_Case
  {
    const char16_t* qcuz_Term;
    // Chooses among entries with the same term, counted from 1. "Bank" has three, so 4 is not
    // found; 2 gives "bench" although that entry's filter flag is 0, so the filter does not narrow
    // a lookup.
    unsigned n;
    int b_CaseBlind;
    const char16_t* qcuz_Target;  // null: error
    uint32_t n_Error;
  } aso_Cases[] = {
    {u"Drucker", 1, 0, u"printer", 0},
    {u"#Drucker", 1, 0, u"printer", 0},  // the "#" goes for a target
    {u"Dru*cker", 1, 0, u"printer", 0},
    {u"drucker", 1, 1, u"printer", 0},
    {u"drucker", 1, 0, nullptr, CT_GlossariaInterface::es_TermNotFound},
    {u"Bank", 1, 0, u"bank", 0},
    {u"Bank", 2, 0, u"bench", 0},
    {u"Bank", 3, 0, u"river bank", 0},
    {u"Bank", 4, 0, nullptr, CT_GlossariaInterface::es_TermNotFound},
    {u"Geheim", 1, 0, nullptr, CT_GlossariaInterface::es_AccessDenied},
    {u"Leer", 1, 0, nullptr, CT_GlossariaInterface::es_NoTarget},
    {u"Zebra", 1, 0, nullptr, CT_GlossariaInterface::es_TermNotFound},
  };
  po->v_Connect();
  ASSERT_TRUE(po->b_IsConnected());
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(std::string(CT_CString(so.qcuz_Term).o_GetText()) + " " + std::to_string(so.n));
    CT_UString o_Target;
    const bool b = po->b_GetTarget(st_Text(so.qcuz_Term), so.n, so.b_CaseBlind, &o_Target);
    EXPECT_EQ(b, so.qcuz_Target != nullptr);
    EXPECT_EQ(n_TakeError(), so.n_Error);
    // The target is compared only for a lookup that should succeed; a refused one is judged by its
    // result and error code.
    if (so.qcuz_Target != nullptr)
    {
      EXPECT_EQ(o_Target.o_GetText(), std::u16string_view(so.qcuz_Target));
    }
  }
  // The conversation stays as the caller opened it.
  EXPECT_TRUE(po->b_IsConnected());
  po->v_Disconnect();

  // Three equal entries give three flags, one per entry, in index order.
  CT_VoidArray o_Flags(4);
  po->v_Connect();
  EXPECT_TRUE(po->b_MatchEntries(st_Text(u"Bank"), 0, &o_Flags));
  // The flags come from the fourth column of the three "Bank" lines: 1, 0, 1.
  EXPECT_EQ(an_Flags(o_Flags), (std::vector<uint32_t>{1, 0, 1}));
  // Index selection.
  po->v_SetIndex(2);
  EXPECT_EQ(po->o_GetRequestText().o_GetText(), "gl_ok");
  CT_UString o_Target;
  // "Zweit" exists only in index 2, so finding it proves that the selection took effect.
  EXPECT_TRUE(po->b_GetTarget(st_Text(u"Zweit"), 1, 0, &o_Target));
  // The glossary has no index 7. The refusal is seen in the request text alone and raises no
  // error.
  po->v_SetIndex(7);
  EXPECT_EQ(po->o_GetRequestText().o_GetText(), "gl_no");
  EXPECT_EQ(n_TakeError(), 0u);
  po->v_Disconnect();
}

TEST_F(Glossaria, ShowingAnEntryIsAFuzzyLookupWithHashAndTheWindowFlagFollows)
{
  CT_RecordingService o_Service(&m_o_Glossary);
  auto po = po_Link();
  // No conversation is open here, so the call opens one itself and closes it again, as the check
  // below shows.
  po->v_ShowEntry(st_Text(u"#Druck"), 1);
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_FALSE(po->b_IsConnected());
  // Guards the first and last item read below; an empty list would make those reads invalid.
  ASSERT_GE(o_Service.ao_Items.size(), 2u);
  EXPECT_EQ(o_Service.ao_Items[0], "#Druck");  // sent unchanged
  EXPECT_EQ(o_Service.ao_Items.back(), "gl_popup");
  EXPECT_EQ(po->m_b_WindowShown, 1);
  EXPECT_TRUE(o_Service.b_IsShown());
  po->v_HideEntry();
  EXPECT_EQ(po->m_b_WindowShown, 0);
  EXPECT_FALSE(o_Service.b_IsShown());
  EXPECT_TRUE(po->b_IsAvailable());
}

TEST_F(Glossaria, WithoutTheTerminologyProgramTheDDEClientsCodeStays)
{
  auto po = po_Link();
  EXPECT_FALSE(po->b_IsAvailable());
  // The availability check fails quietly: it removes the error that its own attempt raised.
  EXPECT_EQ(n_TakeError(), 0u);  // cleared
  po->v_Connect();
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoServer);  // kept in place of 50150
  CT_UString o_Target;
  EXPECT_FALSE(po->b_GetTarget(st_Text(u"Drucker"), 1, 0, &o_Target));
  EXPECT_EQ(n_TakeError(), CT_GlossariaInterface::es_Timeout);  // no conversation: the request fails

  st_GlossaryServiceOptions so_Options;
  // The program is present but turns the conversation down, which must give a different code from
  // no program at all.
  so_Options.b_NoDatabase = true;
  CT_GlossaryService o_Refusing(&m_o_Glossary, so_Options);
  po->v_Connect();
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoDatabase);
}

TEST_F(Glossaria, ResultsAreParsedStaleOnesDroppedAndMalformedOnesRefused)
{
  CT_GlossaryService o_Service(&m_o_Glossary);
  auto po = po_Link();
  CT_FakeTermServer& o_Server = *m_o_Connector.pco_Server;
  EXPECT_EQ(o_Server.ai_Options, (std::vector<int32_t>{70, 20}));

  po->v_RecognizeTermsAsync(st_Text(u"Der Drucker steht an der Bank."));
  ASSERT_EQ(m_o_Connector.ao_Posted.size(), 1u);
  EXPECT_EQ(m_o_Connector.ao_Posted[0].i_Message, 0x401);
  EXPECT_EQ(m_o_Connector.ao_Posted[0].i_Window, 0x1234);
  EXPECT_EQ(m_o_Connector.ao_Posted[0].i_Request, 1);
  EXPECT_EQ(o_Server.i_LastLanguage, 9);

  st_TermResult so;
  so.n_Request = 1;
  // "Druckerei" is put before "Drucker" on purpose, so that the link's reordering can be seen.
  so.aso_Terms = {so_Term("drucker", {4, 7}, {"Druckerei", "Drucker"}), so_Term("Bank", {25, 4, 40, 4}, {"Bank"})};
  o_Server.v_SetResult(so);
  // The fetch also asks the glossary service for each entry's filter flags, so the service has to
  // be running by now.
  EXPECT_TRUE(po->b_FetchResults());
  EXPECT_EQ(n_TakeError(), 0u);
  ASSERT_EQ(po->n_GetTermCount(), 2u);
  const CT_RecognizedTerm* pcco = po->pcco_GetTerm(1);
  EXPECT_EQ(pcco->o_GetText(), u"drucker");
  EXPECT_EQ(an_Flags(pcco->o_Occurrences), (std::vector<uint32_t>{4, 7}));
  // The entry equal but for its first letter's case goes first.
  ASSERT_EQ(pcco->n_GetEntryCount(), 2u);
  EXPECT_EQ(pcco->pcco_GetEntry(1)->o_GetText(), u"Drucker");
  // Reordering moves the entry but keeps the number it had in the server's list, here 2.
  EXPECT_EQ(pcco->pcco_GetEntry(1)->n_GetNumber(), 2u);
  EXPECT_EQ(an_Flags(pcco->pcco_GetEntry(1)->o_FilterFlags), (std::vector<uint32_t>{1}));
  EXPECT_EQ(an_Flags(po->pcco_GetTerm(2)->pcco_GetEntry(1)->o_FilterFlags), (std::vector<uint32_t>{1, 0, 1}));
  EXPECT_TRUE(po->pcco_GetTerm(2)->b_HasFilterMatch());
  EXPECT_FALSE(po->b_IsConnected());  // fetching closes what it opened

  struct st_Case
  {
    const char* qccz_Name;
    std::vector<uint8_t> ab_Result;
    bool b_Fetched;
    uint32_t n_Error;
    // The cases share one link and run in order. A dropped or refused result leaves the two terms
    // fetched earlier in place, while a valid empty one clears them, so that case must stay last.
    unsigned n_TermsAfter;
  };
  st_TermResult so_Stale = so;
  // The link's current request is 1, so a result numbered 7 belongs to another request and is
  // dropped without an error.
  so_Stale.n_Request = 7;
  st_TermResult so_Empty;
  so_Empty.n_Request = 1;
  std::vector<uint8_t> ab_Short = so_MakeTermResult(so);
  ab_Short.pop_back();
  std::vector<uint8_t> ab_Long = so_MakeTermResult(so);
  ab_Long.push_back(0);
  std::vector<uint8_t> ab_HugeCount = so_MakeTermResult(so);
  // Both bytes of the count become 0xFF, giving 65535 terms, far more than the data holds.
  ab_HugeCount[4] = 0xFF;
  ab_HugeCount[5] = 0xFF;
  const st_Case aso_Cases[] = {
    {"stale", so_MakeTermResult(so_Stale), false, 0, 2},
    {"short", ab_Short, false, CT_GlossariaInterface::es_ServerCall, 2},
    {"bytes past the end", ab_Long, false, CT_GlossariaInterface::es_ServerCall, 2},
    {"count beyond the array", ab_HugeCount, false, CT_GlossariaInterface::es_ServerCall, 2},
    {"truncated header", {1, 0}, false, CT_GlossariaInterface::es_ServerCall, 2},
    {"no terms, no error", so_MakeTermResult(so_Empty), false, 0, 0},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    o_Server.ab_Result = so_Case.ab_Result;
    EXPECT_EQ(po->b_FetchResults(), so_Case.b_Fetched);
    EXPECT_EQ(n_TakeError(), so_Case.n_Error);
    EXPECT_EQ(po->n_GetTermCount(), so_Case.n_TermsAfter);
  }

  // A cancelled request's late result is dropped.
  o_Server.v_SetResult(so);
  // The result is numbered 1, and this moves the link past 1 without asking the server anything.
  po->v_AdvanceRequest();
  EXPECT_FALSE(po->b_FetchResults());
  EXPECT_EQ(n_TakeError(), 0u);

  // The server's refusal carries its own number and text.
  so_Empty.n_Request = 0;
  so_Empty.n_Error = 4711;
  o_Server.v_SetResult(so_Empty);
  o_Server.o_Message = u"Term index locked";
  EXPECT_FALSE(po->b_FetchResults());
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 4711u);
  EXPECT_EQ(o_TakeErrorText(), u"Term index locked");
  // Here the recognition call itself is refused, not a result fetched later.
  o_Server.i_Refusal = 815;
  o_Server.o_Message = u"Segment too long";
  po->v_RecognizeTerms(st_Text(u"x"));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 815u);
  EXPECT_EQ(o_TakeErrorText(), u"Segment too long");

  // A failing server call gives 50159.
  o_Server.h_Answer = static_cast<HRESULT>(0x80010108);
  po->v_RecognizeTermsAsync(st_Text(u"x"));
  EXPECT_EQ(n_TakeError(), CT_GlossariaInterface::es_ServerCall);
  po->v_ResetRecognition();
  EXPECT_EQ(n_TakeError(), CT_GlossariaInterface::es_ServerCall);
  int n_Quits = 0;
  // The counter lives outside the server, so it can be read after the link has gone.
  o_Server.pn_Quits = &n_Quits;
  po.reset();
  EXPECT_EQ(n_Quits, 1);
}

// Numbers stay positive: the step after INT32_MAX is 1, which avoids signed overflow, and 0 is
// never handed out as a request number.
TEST_F(Glossaria, RequestNumbersWrapToOne)
{
  EXPECT_EQ(CT_GlossariaInterface::si_NextRequest(0), 1);
  EXPECT_EQ(CT_GlossariaInterface::si_NextRequest(-1), 1);
  EXPECT_EQ(CT_GlossariaInterface::si_NextRequest(41), 42);
  EXPECT_EQ(CT_GlossariaInterface::si_NextRequest(INT32_MAX), 1);
}

// A started server is polled until it serves, up to the start wait; one
// whose program cannot be started is not waited for.
TEST_F(Glossaria, AServerThatNeverComesIsPolledUpToTheStartWaitThenFiftyOneFiftyEight)
{
  constexpr unsigned sn_Never = UINT_MAX;
  constexpr unsigned sn_Polls = CT_GlossariaInterface::sn_StartWaitMs / CT_GlossariaInterface::sn_StartPollMs;
  struct st_Case
  {
    unsigned n_UnavailableFor;
    bool b_Startable;
    HRESULT h_Refuse;
    uint32_t n_Error;
    // With 3 refusals the link asks once, starts the program, asks again at once, then after each
    // of two waits: 4 asks and two poll intervals.
    unsigned n_Asks;
    int64_t i_WaitedMs;
  } aso_Cases[] = {
    {0, true, 0, 0, 1, 0},                                          // running
    {3, true, 0, 0, 4, 2 * CT_GlossariaInterface::sn_StartPollMs},  // started, found after two waits
    // Asked before the start, then at every poll from the start to the end.
    {sn_Never, true, 0, CT_GlossariaInterface::es_ServerNotStarted, 2 + sn_Polls,
     CT_GlossariaInterface::sn_StartWaitMs},
    {sn_Never, false, 0, CT_GlossariaInterface::es_ServerNotStarted, 1, 0},                   // no program to start
    {0, true, static_cast<HRESULT>(0x80004002), CT_GlossariaInterface::es_ServerCall, 1, 0},  // no such interface
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(testing::Message() << so.n_UnavailableFor << (so.b_Startable ? "" : " unstartable"));
    CT_FakeConnector o_Connector;
    o_Connector.n_UnavailableFor = so.n_UnavailableFor;
    o_Connector.b_Startable = so.b_Startable;
    o_Connector.h_Refuse = so.h_Refuse;
    // The fake clock moves by the link's own waits, so the elapsed time can be compared exactly.
    const int64_t i_Start = m_o_Clock.vi_GetUniversalMilliseconds();
    CT_GlossariaInterface o_Link(nullptr, nullptr, 0x401, 70, 20, &o_Connector);
    EXPECT_EQ(n_TakeError(), so.n_Error);
    EXPECT_EQ(o_Link.b_HasServer(), so.n_Error == 0);
    EXPECT_EQ(o_Connector.n_Asks, so.n_Asks);
    EXPECT_EQ(m_o_Clock.vi_GetUniversalMilliseconds() - i_Start, so.i_WaitedMs);
    // An absent server is started exactly once however long the polling lasts, and the attempt
    // counts even when it fails.
    if (so.n_UnavailableFor != 0)
    {
      ASSERT_EQ(o_Connector.ao_Started.size(), 1u);
      EXPECT_TRUE(o_Connector.ao_Started[0].ends_with("/Quorvane /Embedding")) << o_Connector.ao_Started[0];
    }
  }
}

TEST_F(Glossaria, TheLanguagesCodePageMakesRussianAndJapaneseGlossariesMatch)
{
  struct st_Case
  {
    unsigned n_Language;
    const char* qccz_Glossary;
    const char16_t* qcuz_Term;
    const char16_t* qcuz_Target;
    uint32_t n_CodePage;
  } aso_Cases[] = {
    {0x0419, "#codepage 1251\n1\t\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBD\xD1\x82\xD0\xB5\xD1\x80\tprinter\t1\t1\t\n",
     u"\u043F\u0440\u0438\u043D\u0442\u0435\u0440", u"printer", 1251},
    {0x0411, "#codepage 932\n1\t\xE5\x8D\xB0\xE5\x88\xB7\xE6\xA9\x9F\tprinter\t1\t1\t\n", u"\u5370\u5237\u6A5F",
     u"printer", 932},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.n_Language);
    CT_Glossary o_Glossary;
    ASSERT_TRUE(o_Glossary.b_Read(so.qccz_Glossary, nullptr));
    CT_GlossaryService o_Service(&o_Glossary);
    auto po = po_Link();
    EXPECT_EQ(po->n_GetCodePage(), 0u);
    po->v_SetLanguage(so.n_Language);
    EXPECT_EQ(po->n_GetCodePage(), so.n_CodePage);
    // The mask keeps the low ten bits, the primary language: 0x0419 gives 0x19 and 0x0411 gives
    // 0x11.
    EXPECT_EQ(po->n_GetSegmentLanguage(), so.n_Language & 0x3FF);
    po->v_Connect();
    CT_UString o_Target;
    EXPECT_TRUE(po->b_GetTarget(st_Text(so.qcuz_Term), 1, 0, &o_Target));
    EXPECT_EQ(n_TakeError(), 0u);
    EXPECT_EQ(o_Target.o_GetText(), std::u16string_view(so.qcuz_Target));
    // The term text of a result comes back in the same page.
    std::string o_Bytes;
    // The server sends text as bytes in the language's code page, so the term is converted before
    // it goes into the result.
    CT_CodePage::sb_FromUnicode(so.n_CodePage, so.qcuz_Term, SIZE_MAX, o_Bytes);
    st_TermResult so_Result;
    so_Result.aso_Terms = {so_Term(o_Bytes, {0, 3}, {o_Bytes})};
    // This link has made no request yet, and the result keeps its default number; the fetch still
    // accepts it.
    m_o_Connector.pco_Server->v_SetResult(so_Result);
    EXPECT_TRUE(po->b_FetchResults());
    ASSERT_EQ(po->n_GetTermCount(), 1u);
    EXPECT_EQ(po->pcco_GetTerm(1)->o_GetText(), std::u16string_view(so.qcuz_Term));
    EXPECT_EQ(an_Flags(po->pcco_GetTerm(1)->pcco_GetEntry(1)->o_FilterFlags), (std::vector<uint32_t>{1}));
    po->v_Disconnect();
  }
}

// Run alone: ten thousand requests.
class GlossariaWalk : public Glossaria
{
};

TEST_F(GlossariaWalk, GivesUpAfterTenThousandEntries)
{
  std::string o_Text;
  // The names run from "Bank-0" to "Bank-10009". They resemble "Bank" but never equal it, so the
  // search keeps walking until its limit stops it.
  for (int n = 0; n < 10010; ++n)
    o_Text += "1\tBank-" + std::to_string(n) + "\tx\t1\t1\t\n";
  CT_Glossary o_Glossary;
  ASSERT_TRUE(o_Glossary.b_Read(o_Text, nullptr));
  CT_GlossaryService o_Service(&o_Glossary);
  auto po = po_Link();
  po->v_Connect();
  EXPECT_FALSE(po->b_FindEntry(st_Text(u"Bank"), 1, 0));
  // Giving up is reported as a timeout, not as a term that was not found.
  EXPECT_EQ(n_TakeError(), CT_GlossariaInterface::es_Timeout);
  // One request more than the walk limit is allowed.
  EXPECT_LE(o_Service.n_GetRequestCount(), CT_GlossariaInterface::sn_MaxEntryWalk + 1);
}

TEST_F(Glossaria, RegistrationNamesTheServerBesideTheProgram)
{
  // Writes to the fixture's private registry folder, so the user's own registration is untouched.
  CT_GlossariaInterface::sv_RegisterServer();
  ASSERT_EQ(n_TakeError(), 0u);
  HKEY h_Key = nullptr;
  ASSERT_EQ(
    RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{FE2F0640-8C1D-11D1-9417-00805F4B7E84}\\LocalServer", 0, KEY_READ, &h_Key),
    0);
  char ac[4096] = {};
  // One byte less than the zeroed buffer, so the value read is terminated even if it was stored
  // without a final zero.
  uint32_t n_Size = sizeof ac - 1;
  uint32_t n_Type = 0;
  EXPECT_EQ(RegQueryValueExA(h_Key, nullptr, nullptr, &n_Type, reinterpret_cast<uint8_t*>(ac), &n_Size), 0);
  RegCloseKey(h_Key);
  EXPECT_EQ(n_Type, REG_SZ);
  // The registered value is the bare path, without the "/Embedding" switch that the link adds when
  // it starts the server.
  EXPECT_EQ(std::string(ac), CT_GlossariaInterface::so_GetServerPath());
  EXPECT_TRUE(std::string(ac).ends_with("/Quorvane")) << ac;
}
