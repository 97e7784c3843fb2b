/*
 * Checks what the message box functions answer when no real box is shown, and what they leave in
 * the record. A box is answered by an installed hook if there is one, otherwise by the next
 * scripted answer, otherwise by its default button. Boxes and beeps land in one shared record
 * whichever way they were answered. Hook, queue and record are static state, so the fixture resets
 * them around each test.
 */
#include "Platform/Basis/Services/MessageBox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
class MessageBox : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CT_MessageBox::sv_ClearRecords();
    CT_MessageBox::sv_ClearAnswers();
  }
  void TearDown() override
  {
    // A test's hook is a local of its body, so the pointer must not stay installed for later
    // tests.
    CT_MessageBox::spco_SetHook(nullptr);
    CT_MessageBox::sv_ClearRecords();
    CT_MessageBox::sv_ClearAnswers();
  }
};

// Shows nothing; answers what it is told and remembers the beeps.
class CT_FakeHook : public CT_MessageBoxHook
{
public:
  int vi_Show(const void*, const std::u16string& o_Text, const std::u16string&, uint32_t) override
  {
    m_o_LastText = o_Text;
    // Differs from the IDNO that the hook test queues, so the result shows which of the two
    // answered.
    return IDRETRY;
  }
  void vv_Beep(uint32_t n_Type) override { m_n_LastBeep = n_Type; }

  std::u16string m_o_LastText;
  // Starts at a value no test beeps with, so reading 0 later proves that the call arrived.
  uint32_t m_n_LastBeep = 0xDEAD;
};
}  // namespace

TEST_F(MessageBox, HeadlessAnswersAreTheDefaultButtons)
{
  // The MB_DEFBUTTON flag picks by position within the set: MB_YESNOCANCEL with MB_DEFBUTTON3
  // counts Yes, No, Cancel and gives IDCANCEL.
  struct st_Case
  {
    uint32_t n_Type;
    int i_Answer;
  } ao_Cases[] = {
    {MB_OK | MB_ICONSTOP, IDOK},
    {MB_OKCANCEL, IDOK},
    {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON2 | MB_TASKMODAL, IDRETRY},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    {MB_YESNO | MB_ICONQUESTION, IDYES},
    {MB_YESNO | MB_DEFBUTTON2, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDRETRY},
    {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first is the default
    {MB_OK | MB_DEFBUTTON4, IDOK},
    {0xF, IDOK},  // unknown button set
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.n_Type);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", o.n_Type), o.i_Answer);
  }
}

TEST_F(MessageBox, ScriptedAnswersComeFirstAndEveryBoxIsRecorded)
{
  // Two answers for three boxes: they are used in order, and the third box finds the queue empty.
  CT_MessageBox::sv_QueueAnswers({IDNO, IDCANCEL});
  int i_Owner = 0;
  EXPECT_EQ(MessageBoxW(&i_Owner, u"Do you really want to delete this translation unit?", u"Delete Translation Unit",
                        MB_YESNO | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Couldn't obtain database lock.", "Qu\xE9lix", MB_RETRYCANCEL | MB_ICONEXCLAMATION),
            IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Couldn't open file", nullptr, MB_OK), IDOK) << "queue used up: default button";
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));

  const std::vector<st_MessageBoxRecord> ao_Records = CT_MessageBox::sao_GetRecords();
  // Three boxes and one beep.
  ASSERT_EQ(ao_Records.size(), 4u);
  EXPECT_EQ(ao_Records[0].pv_Owner, &i_Owner);
  EXPECT_EQ(ao_Records[0].o_Caption, u"Delete Translation Unit");
  EXPECT_EQ(ao_Records[0].n_Type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(ao_Records[1].o_Text, u"Couldn't obtain database lock.");
  EXPECT_EQ(ao_Records[1].o_Caption, u"Quélix") << "8-bit texts through the ANSI page";
  EXPECT_EQ(ao_Records[1].i_Answer, IDCANCEL);
  EXPECT_EQ(ao_Records[2].o_Caption, u"");
  EXPECT_TRUE(ao_Records[3].b_Beep);
  EXPECT_EQ(ao_Records[3].n_Type, MB_ICONEXCLAMATION);

  // The record keeps the latest boxes only.
  for (size_t i = 0; i < CT_MessageBox::sn_MaxRecords + 5; ++i)
    MessageBeep(static_cast<uint32_t>(i));
  const std::vector<st_MessageBoxRecord> ao_Kept = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Kept.size(), CT_MessageBox::sn_MaxRecords);
  // The loop's last i is sn_MaxRecords + 4, so the newest entry is at the back and the oldest were
  // dropped.
  EXPECT_EQ(ao_Kept.back().n_Type, CT_MessageBox::sn_MaxRecords + 4);
}

TEST_F(MessageBox, HeadlessNeverReadsStandardInput)
{
  // Standard input is a pipe holding an answer a person might have typed;
  // the box must neither wait for it nor consume it.
  int ai_Pipe[2];
  ASSERT_EQ(pipe(ai_Pipe), 0);
  ASSERT_EQ(write(ai_Pipe[1], "n\n", 2), 2);
  const int i_SavedStdin = dup(0);
  ASSERT_EQ(dup2(ai_Pipe[0], 0), 0);
  const int i_Answer = MessageBoxW(nullptr, u"Continue?", u"Question", MB_YESNO | MB_DEFBUTTON2);
  // The write end is still open, so if the box had consumed the bytes a blocking read would hang
  // here; now it returns -1 and the comparison below fails instead.
  fcntl(0, F_SETFL, O_NONBLOCK);
  char ac_Left[4] = {};
  const ssize_t n_Left = read(0, ac_Left, sizeof ac_Left);
  // Standard input is put back before the expectations, so their outcome cannot leave the pipe in
  // its place.
  dup2(i_SavedStdin, 0);
  close(i_SavedStdin);
  close(ai_Pipe[0]);
  close(ai_Pipe[1]);
  EXPECT_EQ(i_Answer, IDNO);
  EXPECT_EQ(std::string(ac_Left, n_Left > 0 ? static_cast<size_t>(n_Left) : 0), "n\n");
}

TEST_F(MessageBox, AnInstalledHookAnswersAndHears)
{
  CT_FakeHook o_Hook;
  EXPECT_EQ(CT_MessageBox::spco_SetHook(&o_Hook), nullptr);
  CT_MessageBox::sv_QueueAnswers({IDNO});  // scripted answers are the headless policy's only
  EXPECT_EQ(MessageBoxW(nullptr, u"Couldn't obtain database lock.", u"Quelix", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(o_Hook.m_o_LastText, u"Couldn't obtain database lock.");
  MessageBeep(0);
  EXPECT_EQ(o_Hook.m_n_LastBeep, 0u);
  EXPECT_EQ(CT_MessageBox::sao_GetRecords().size(), 2u) << "the hook's boxes are recorded too";

  EXPECT_EQ(CT_MessageBox::spco_SetHook(nullptr), &o_Hook);
  // The IDNO queued earlier is still there because the hook did not use it up; the default button
  // would have given IDYES.
  EXPECT_EQ(MessageBoxW(nullptr, u"again", u"", MB_YESNO), IDNO);
}
