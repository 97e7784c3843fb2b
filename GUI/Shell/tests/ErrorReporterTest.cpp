// The error message map and the error reporter, on a recording status line.
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Time/Clock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
// A status line that records what it is told and, like the message window,
// empties a field when a timed message's seconds have passed on the clock.
class RecordingStatusLine final : public CT_LV_StatusLine
{
public:
  struct st_Call
  {
    unsigned n_Field;
    std::u16string o_Text;
    unsigned n_Mode;
    unsigned n_Duration;
  };

  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration) override
  {
    // The text is recorded even for a clearing call, so a test sees what was passed and not only
    // what would show.
    ao_Calls.push_back({n_Field, std::u16string(o_Text.o_GetText()), n_Mode, n_Duration});
    m_o_Shown = (n_Mode & es_ModeClear) != 0 ? u"" : std::u16string(o_Text.o_GetText());
    // With 5 seconds at tick t the field lasts until t + 5000. 0 and sn_Held get the largest tick,
    // which means no end; sn_Held must be caught before the multiplication, or it would count as a
    // very long but finite time. The ull makes the product 64 bits wide.
    m_n_Until = n_Duration == 0 || n_Duration == sn_Held ? UINT64_MAX : CT_Clock::sn_GetTicks() + n_Duration * 1000ull;
  }
  // Expiry is worked out on reading, with no timer: at t + 4999 a five-second text still shows, at
  // t + 5000 it is gone.
  std::u16string o_Shown() const { return CT_Clock::sn_GetTicks() < m_n_Until ? m_o_Shown : u""; }

  std::vector<st_Call> ao_Calls;

private:
  std::u16string m_o_Shown;
  uint64_t m_n_Until = UINT64_MAX;
};

class RecordingListener final : public CT_Forum
{
public:
  struct st_Heard
  {
    CT_Forum* pco_Speaker;
    unsigned n_Code;
    uint64_t n_Value;
    std::u16string o_Text;
  };
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    // Argument 0 is the code or message number and argument 1 the text. A null text becomes a
    // visible marker, because a string cannot be built from a null pointer; the copy keeps the
    // record valid after the call.
    const char16_t* qcuz = o_Args.qcuz_GetText16(1);
    ao_Heard.push_back({pco_Speaker, n_Code, o_Args.n_GetUnsigned(0), qcuz != nullptr ? qcuz : u"<null>"});
  }
  std::vector<st_Heard> ao_Heard;
};

CT_ErrorManager* spco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

class ErrorReporter : public ::testing::Test
{
protected:
  // The error manager is shared by the whole process, so an error left by an earlier test is
  // cleared first, and the map function found there is kept for TearDown to put back.
  void SetUp() override
  {
    spco_Errors()->v_ClearError();
    m_pf_Previous = spco_Errors()->v_SetMapFunction(&sb_LV_MapErrorMessage);
    m_o_Reporter.vv_AddListener(&m_o_Listener);
  }
  void TearDown() override
  {
    spco_Errors()->v_SetMapFunction(m_pf_Previous);
    spco_Errors()->v_ClearError();
    // Back to the program's own texts, so that a dialog language set by one test cannot change the
    // texts the next one expects.
    CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(nullptr);
  }

  // How every handler of the shell ends: an error that is pending (set and
  // not yet held) is reported once, at the top of the road.
  void v_HandlerEnds()
  {
    // Showing the error turns it from pending to held, so a second call finds nothing pending and
    // reports nothing. The tests call this twice to stand for two nested handlers.
    if (spco_Errors()->b_IsPending())
    {
      QLX_ADD_LOCATION();
      m_o_Reporter.v_ShowError();
    }
  }

  // Declared before the reporter that is given its address, so it is built earlier and destroyed
  // later.
  RecordingStatusLine m_o_Line;
  CT_LV_Error m_o_Reporter{&m_o_Line};
  RecordingListener m_o_Listener;
  CT_ErrorManager::pf_MapFunction m_pf_Previous = nullptr;
};

// Calls the map function directly, without the error manager. The preset text stays when the map
// writes nothing, so a test can check that a refused code leaves the caller's text alone as well
// as returning false.
std::u16string so_Map(uint32_t n_Code, CT_ArgList o_Args, bool* pb_Mapped = nullptr)
{
  std::u16string o_Text = u"<unmapped>";
  const bool b = sb_LV_MapErrorMessage(o_Text, n_Code, o_Args);
  if (pb_Mapped != nullptr)
    *pb_Mapped = b;
  return o_Text;
}

TEST_F(ErrorReporter, TheMapGivesTheProgramsTextForEachCode)
{
  const char16_t* qcuz_File = u"/tm/legal.tmq";
  // Every row is called with the file name as argument, including those whose text has no place
  // for it; these must come out without it. Several codes share one text, such as 31050 with 31100
  // and 29000 with 50150.
  const struct
  {
    uint32_t n_Code;
    const char16_t* qcuz_Expected;
  } aso_Cases[] = {
    {29000, u"Couldn't initiate DDE link to Glossaria. Probably not running."},
    {29001, u"DDE timeout while communicating with Glossaria."},
    {29002, u"No database opened in Glossaria."},
    {29003, u"Current Glossaria database has no fuzzy index."},
    {31005, u"Database corrupt! Run Export, create a new TM, and reimport."},
    {31050, u"Not a Quelix v2 file:  /tm/legal.tmq"},
    {31100, u"Not a Quelix v2 file:  /tm/legal.tmq"},
    {33200, u"The  <1-9}  mark for ending a subsegment  is missing or damaged."},
    {33204, u"The  <1-9}  mark for ending a subsegment  is missing or damaged."},
    {33201, u"The <0} mark for ending a translation unit  is missing or damaged."},  // not the error's argument
    {33205, u"The <0} mark for ending a translation unit  is missing or damaged."},
    {33202, u"The  {1-9>  mark for starting a subsegment  is missing or damaged."},
    {33203, u"The {0> mark for starting a translation unit  is missing or damaged. "},
    {33206, u"The <}n{> mark for delimiting source and target is missing or damaged. "},
    // The engine's own codes that name a text of the program.
    {50150, u"Couldn't initiate DDE link to Glossaria. Probably not running."},
    {50151, u"DDE timeout while communicating with Glossaria."},
    {50155, u"Source term not found! Changed or deleted since Create Fuzzy Index."},
    {50156, u"No target term available in Glossaria entry."},
    {50157, u"No read access to target term."},
    {50200, u"Lumivar needs WinWord running for DOC-RTF conversion. Please launch WinWord!"},
    {50201, u"WinWord didn't perform RTF conversion. Check Quelix.dot!"},
    {50104, u"Folder does not exist, was moved or renamed (/tm/legal.tmq)."},
  };
  for (const auto& so : aso_Cases)
  {
    // Starts at the opposite of the expected value, so the check passes only if the result was
    // really written; the loop below does the same with true.
    bool b_Mapped = false;
    EXPECT_EQ(so_Map(so.n_Code, CT_ArgPack(qcuz_File), &b_Mapped), so.qcuz_Expected) << so.n_Code;
    EXPECT_TRUE(b_Mapped) << so.n_Code;
  }
  // Codes that are not the map's keep the component's own text.
  for (uint32_t n_Code : {0u, 50001u, 31001u, 29004u, 33207u})
  {
    bool b_Mapped = true;
    EXPECT_EQ(so_Map(n_Code, CT_ArgPack(qcuz_File), &b_Mapped), u"<unmapped>") << n_Code;
    EXPECT_FALSE(b_Mapped) << n_Code;
  }
}

TEST_F(ErrorReporter, MissingOrWrongArgumentsFormatWithoutReadingPastThem)
{
  // A missing argument leaves its place empty, and a number where a text is expected gives "(?)"
  // instead of being read as a pointer.
  EXPECT_EQ(so_Map(31050, CT_ArgList()), u"Not a Quelix v2 file:  ");
  EXPECT_EQ(so_Map(31050, CT_ArgPack(42)), u"Not a Quelix v2 file:  (?)");
  // Through the error manager as the program raises it.
  spco_Errors()->v_SetError(31050, u"bad file");
  // The map's text replaces the "bad file" given with the error. The error was raised without
  // arguments, so the file name's place stays empty.
  EXPECT_EQ(std::u16string(spco_Errors()->qcuz_GetErrorMessage()), u"Not a Quelix v2 file:  ");
}

TEST_F(ErrorReporter, TextsComeInTheDialogLanguageAndElseFromTheProgram)
{
  void* pv_Module = dlopen(QUELIX_SHELL_LANGUAGE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pv_Module, nullptr) << dlerror();
  // From here the texts are looked up in the loaded module first, so it must stay loaded for as
  // long as this handle is set.
  CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(CT_LoadString::sh_GetModuleOfHandle(pv_Module));
  EXPECT_EQ(so_Map(33201, CT_ArgList()),
            u"Die Marke <0} für das Ende einer Übersetzungseinheit fehlt oder ist beschädigt.");
  EXPECT_EQ(so_Map(31050, CT_ArgPack(u"a.tmq")), u"Keine Quelix-v2-Datei:  a.tmq");
  // A text the module lacks comes from the program rather than showing nothing.
  EXPECT_EQ(so_Map(31005, CT_ArgList()), u"Database corrupt! Run Export, create a new TM, and reimport.");
  // The handle is dropped before dlclose, or the next lookup would go into an unloaded module. The
  // check that follows shows that the change works at once, with no German text kept from before.
  CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(nullptr);
  EXPECT_EQ(so_Map(33201, CT_ArgList()), u"The <0} mark for ending a translation unit  is missing or damaged.");
  dlclose(pv_Module);
}

TEST_F(ErrorReporter, AnErrorIsShownOnceHeldAndSpoken)
{
  // Only the argument after the format reaches the shown text; the words "bad file" do not.
  spco_Errors()->v_SetError(31050, u"bad file %s", u"/tm/a.tmq");
  v_HandlerEnds();
  v_HandlerEnds();  // a caller further up: the error is held, not shown again

  ASSERT_EQ(m_o_Line.ao_Calls.size(), 1u);
  const auto& so = m_o_Line.ao_Calls[0];
  EXPECT_EQ(so.n_Field, 1u);
  EXPECT_EQ(so.o_Text, u"Not a Quelix v2 file:  /tm/a.tmq");
  EXPECT_EQ(so.n_Mode, unsigned(CT_LV_StatusLine::es_ModeError));
  EXPECT_EQ(so.n_Duration, CT_LV_StatusLine::sn_Held);
  // Pending and held are separate states: the error is no longer pending, so handlers further up
  // stay silent, yet its code can still be read.
  EXPECT_FALSE(spco_Errors()->b_IsPending());
  EXPECT_TRUE(spco_Errors()->b_IsHoldError());
  EXPECT_EQ(spco_Errors()->n_GetErrorCode(), 31050u);  // held, still readable
  EXPECT_EQ(m_o_Reporter.n_GetLastCode(), 31050u);
  EXPECT_EQ(m_o_Reporter.o_GetLastText().o_GetText(), u"Not a Quelix v2 file:  /tm/a.tmq");

  ASSERT_EQ(m_o_Listener.ao_Heard.size(), 1u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].pco_Speaker, &m_o_Reporter);
  // A shown error is spoken under 1000300, whereas the message tests below expect 1000301; the
  // value is the error's code here and the message number there.
  EXPECT_EQ(m_o_Listener.ao_Heard[0].n_Code, 1000300u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].n_Value, 31050u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].o_Text, u"Not a Quelix v2 file:  /tm/a.tmq");

  // Asked again, it shows the held error again and it stays held.
  m_o_Reporter.v_ShowError();
  // v_ShowError does not itself ask whether the error is pending; that test is made by the
  // handler, so a direct call adds a second line call.
  EXPECT_EQ(m_o_Line.ao_Calls.size(), 2u);
  EXPECT_TRUE(spco_Errors()->b_IsHoldError());
}

// The message is shown in place of the pending error 29000, whose own text never reaches the line.
// One line call and one notification remain, both for message 6100, because holding the error
// keeps the handler from reporting it afterwards.
TEST_F(ErrorReporter, AMessageHoldsAPendingErrorSoItIsNotOverwritten)
{
  spco_Errors()->v_SetError(29000, u"no link");
  m_o_Reporter.v_Message(6100, u"/tm/b.tmq");
  v_HandlerEnds();  // up the road: nothing pending any more

  ASSERT_EQ(m_o_Line.ao_Calls.size(), 1u);
  EXPECT_EQ(m_o_Line.ao_Calls[0].o_Text, u"Not a Quelix v2 file:  /tm/b.tmq");
  EXPECT_EQ(m_o_Line.ao_Calls[0].n_Mode, unsigned(CT_LV_StatusLine::es_ModeError));
  EXPECT_EQ(m_o_Line.ao_Calls[0].n_Duration, CT_LV_StatusLine::sn_Held);
  EXPECT_TRUE(spco_Errors()->b_IsHoldError());
  EXPECT_EQ(m_o_Reporter.n_GetLastCode(), 6100u);
  ASSERT_EQ(m_o_Listener.ao_Heard.size(), 1u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].n_Code, 1000301u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].n_Value, 6100u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].o_Text, u"Not a Quelix v2 file:  /tm/b.tmq");
}

TEST_F(ErrorReporter, ABriefMessageLeavesTheErrorAloneAndGoesAfterFiveSeconds)
{
  // The recording line reads its ticks from CT_Clock, so the fake clock makes the five seconds
  // pass without waiting. It is declared before the scope that uses it and so outlives it.
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  spco_Errors()->v_SetError(29001, u"time-out");
  m_o_Reporter.v_MessageBrief(6005);

  // Unlike v_Message, the brief form does not hold the error, so a handler further up would still
  // report it.
  EXPECT_TRUE(spco_Errors()->b_IsPending());
  ASSERT_EQ(m_o_Line.ao_Calls.size(), 1u);
  EXPECT_EQ(m_o_Line.ao_Calls[0].n_Mode, unsigned(CT_LV_StatusLine::es_ModeError));
  EXPECT_EQ(m_o_Line.ao_Calls[0].n_Duration, 5u);
  // 5 seconds are 5000 ticks: after 4999 the text still shows, and one more tick empties the
  // field.
  o_Clock.v_Advance(4999);
  EXPECT_EQ(m_o_Line.o_Shown(), u"No target term available in Glossaria entry.");
  o_Clock.v_Advance(1);
  EXPECT_EQ(m_o_Line.o_Shown(), u"");
  ASSERT_EQ(m_o_Listener.ao_Heard.size(), 1u);
  EXPECT_EQ(m_o_Listener.ao_Heard[0].n_Code, 1000301u);
}

TEST_F(ErrorReporter, MessagesWithTheCallersModeClearingAndKeepingOnly)
{
  m_o_Reporter.v_MessageEx(6003, CT_LV_StatusLine::es_ModeUrgent, 0);
  m_o_Reporter.v_ClearMessage();
  m_o_Reporter.v_SetMessage(6006, CT_ArgList());  // kept and spoken, not shown
  // Three calls but two on the line, as v_SetMessage does not reach it. The count is asserted
  // first because the entries are then read by index.
  ASSERT_EQ(m_o_Line.ao_Calls.size(), 2u);
  EXPECT_EQ(m_o_Line.ao_Calls[0].o_Text, u"Source term not found! Changed or deleted since Create Fuzzy Index.");
  EXPECT_EQ(m_o_Line.ao_Calls[0].n_Mode, unsigned(CT_LV_StatusLine::es_ModeUrgent));
  EXPECT_EQ(m_o_Line.ao_Calls[0].n_Duration, 0u);
  EXPECT_EQ(m_o_Line.ao_Calls[1].n_Field, 1u);
  EXPECT_EQ(m_o_Line.ao_Calls[1].n_Mode, unsigned(CT_LV_StatusLine::es_ModeClear));
  EXPECT_EQ(m_o_Line.ao_Calls[1].n_Duration, 0u);
  // The kept text is that of message 6006, the one that was never shown, so keeping does not
  // depend on the status line.
  EXPECT_EQ(m_o_Reporter.o_GetLastText().o_GetText(), u"No read access to target term.");
  // The message that was only kept counts here too, although it left no call on the line.
  EXPECT_EQ(m_o_Listener.ao_Heard.size(), 2u);

  // Without a status line the reporter still keeps and speaks.
  CT_LV_Error o_Quiet(static_cast<CT_LV_StatusLine*>(nullptr));
  // A listener of its own, so that what this reporter speaks is not mixed with the fixture's
  // records.
  RecordingListener o_Listener;
  o_Quiet.vv_AddListener(&o_Listener);
  spco_Errors()->v_SetError(31005, u"corrupt");
  o_Quiet.v_ShowError();
  o_Quiet.v_ClearMessage();
  EXPECT_EQ(o_Quiet.o_GetLastText().o_GetText(), u"Database corrupt! Run Export, create a new TM, and reimport.");
  // Only v_ShowError was heard: clearing without a status line has no effect on the line and tells
  // the listeners nothing.
  ASSERT_EQ(o_Listener.ao_Heard.size(), 1u);
  EXPECT_EQ(o_Listener.ao_Heard[0].pco_Speaker, &o_Quiet);
}

TEST_F(ErrorReporter, ItIsATypeOfItsOwnOnTheForum)
{
  EXPECT_STREQ(CT_LV_Error::spcco_GetType()->qccz_GetName(), "CT_LV_Error");
  EXPECT_NE(CT_LV_Error::spcco_GetType()->pv_GetPrototype(), nullptr);
  // The kind-of call must return the address of the CT_Forum part. The cast on the expected side
  // matters because a base part need not lie at the same address as the whole object.
  EXPECT_EQ(m_o_Reporter.vpv_IsKindOf(CT_Forum::spcco_GetType()), static_cast<CT_Forum*>(&m_o_Reporter));
}
}  // namespace
