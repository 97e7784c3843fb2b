/*
 * Answers message boxes and beeps, either through an installed hook or without a user, and logs
 * each one. MessageBoxA widens its texts and passes them to MessageBoxW, which picks the hook, the
 * next queued answer or the default button, in that order. The hook pointer, the answer queue and
 * the log share one state and one mutex. That mutex is not recursive, so the hook is called only
 * while it is free.
 */
#include "Platform/Basis/Services/MessageBox.h"

#include "Platform/Basis/Text/CodePage.h"

#include <deque>
#include <mutex>

namespace
{
struct st_MessageBoxState
{
  std::mutex o_Mutex;
  CT_MessageBoxHook* pco_Hook = nullptr;
  std::deque<int> ai_Answers;
  std::deque<st_MessageBoxRecord> ao_Records;
};

st_MessageBoxState& so_State()
{
  static st_MessageBoxState so;
  return so;
}

// Caller holds the mutex.
void v_Record(st_MessageBoxState& o_State, st_MessageBoxRecord o_Record)
{
  // Testing for equality is enough because records are added only here, one at a time, so the size
  // never passes sn_MaxRecords. Beeps count towards the limit too.
  if (o_State.ao_Records.size() == CT_MessageBox::sn_MaxRecords)
    o_State.ao_Records.pop_front();
  o_State.ao_Records.push_back(std::move(o_Record));
}

std::u16string so_FromAnsi(const char* qccz_Text)
{
  std::u16string o_Text;
  if (qccz_Text != nullptr)
    CT_CodePage::sb_ToUnicode(0, qccz_Text, SIZE_MAX, o_Text);
  return o_Text;
}
}  // namespace

CT_MessageBoxHook::~CT_MessageBoxHook() = default;

CT_MessageBoxHook* CT_MessageBox::spco_SetHook(CT_MessageBoxHook* pco_Hook)
{
  st_MessageBoxState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  CT_MessageBoxHook* pco_Old = o_State.pco_Hook;
  // Queued answers stay in place while a hook is installed and are used again once it is removed.
  // A call already under way may still be using the old hook, so it must outlive that call.
  o_State.pco_Hook = pco_Hook;
  return pco_Old;
}

void CT_MessageBox::sv_QueueAnswers(const std::vector<int>& ai_Answers)
{
  st_MessageBoxState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  o_State.ai_Answers.insert(o_State.ai_Answers.end(), ai_Answers.begin(), ai_Answers.end());
}

void CT_MessageBox::sv_ClearAnswers()
{
  st_MessageBoxState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  o_State.ai_Answers.clear();
}

int CT_MessageBox::si_GetDefaultAnswer(uint32_t n_Type)
{
  // Indexed by the low four bits of the type, so the row order must follow the MB_ button values.
  // 0 marks a button the box does not have, which works because no answer id is 0.
  static constexpr int sai_Buttons[][3] = {
    {IDOK, 0, 0},                        // MB_OK
    {IDOK, IDCANCEL, 0},                 // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
    {IDYES, IDNO, 0},                    // MB_YESNO
    {IDRETRY, IDCANCEL, 0},              // MB_RETRYCANCEL
    {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  const uint32_t n_Buttons = n_Type & MB_TYPEMASK;
  if (n_Buttons >= std::size(sai_Buttons))
    return IDOK;  // an unknown button set shows OK
  // Can be 0 to 15, hence the range test before indexing. Type 0x104 (MB_YESNO with MB_DEFBUTTON2)
  // gives row 4, column 1: IDNO. Type 0x304 gives column 3, which is out of range, so the first
  // button answers: IDYES.
  const uint32_t n_Default = (n_Type & MB_DEFMASK) >> 8;
  // The Help button (MB_HELP) answers nothing, so a default on it falls back too.
  if (n_Default < 3 && sai_Buttons[n_Buttons][n_Default] != 0)
    return sai_Buttons[n_Buttons][n_Default];
  return sai_Buttons[n_Buttons][0];
}

std::vector<st_MessageBoxRecord> CT_MessageBox::sao_GetRecords()
{
  st_MessageBoxState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  // Returns a copy taken under the lock, so later boxes do not change it.
  return {o_State.ao_Records.begin(), o_State.ao_Records.end()};
}

void CT_MessageBox::sv_ClearRecords()
{
  st_MessageBoxState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  o_State.ao_Records.clear();
}

int MessageBoxW(const void* pv_Owner, const char16_t* qcuz_Text, const char16_t* qcuz_Caption, uint32_t n_Type)
{
  st_MessageBoxRecord o_Record;
  o_Record.pv_Owner = pv_Owner;
  o_Record.o_Text = qcuz_Text != nullptr ? qcuz_Text : u"";
  o_Record.o_Caption = qcuz_Caption != nullptr ? qcuz_Caption : u"";
  o_Record.n_Type = n_Type;

  st_MessageBoxState& o_State = so_State();
  CT_MessageBoxHook* pco_Hook = nullptr;
  {
    // Without a hook, choosing the answer and logging it happen under one lock, so two threads
    // cannot take the same queued answer and the log keeps the order in which answers were used.
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    pco_Hook = o_State.pco_Hook;
    if (pco_Hook == nullptr)
    {
      if (!o_State.ai_Answers.empty())
      {
        // Taken as it is, without checking that the box has such a button.
        o_Record.i_Answer = o_State.ai_Answers.front();
        o_State.ai_Answers.pop_front();
      }
      else
        o_Record.i_Answer = CT_MessageBox::si_GetDefaultAnswer(n_Type);
      const int i_Answer = o_Record.i_Answer;
      v_Record(o_State, std::move(o_Record));
      return i_Answer;
    }
  }
  // Runs unlocked because the hook may itself call MessageBoxW, which would deadlock on the mutex.
  // Such a nested box is logged before the outer one, whose record is added only after its answer
  // is known.
  o_Record.i_Answer = pco_Hook->vi_Show(pv_Owner, o_Record.o_Text, o_Record.o_Caption, n_Type);
  const int i_Answer = o_Record.i_Answer;
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  v_Record(o_State, std::move(o_Record));
  return i_Answer;
}

int MessageBoxA(const void* pv_Owner, const char* qccz_Text, const char* qccz_Caption, uint32_t n_Type)
{
  const std::u16string o_Text = so_FromAnsi(qccz_Text);
  const std::u16string o_Caption = so_FromAnsi(qccz_Caption);
  return MessageBoxW(pv_Owner, o_Text.c_str(), o_Caption.c_str(), n_Type);
}

bool MessageBeep(uint32_t n_Type)
{
  st_MessageBoxState& o_State = so_State();
  CT_MessageBoxHook* pco_Hook = nullptr;
  {
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    st_MessageBoxRecord o_Record;
    o_Record.b_Beep = true;
    o_Record.n_Type = n_Type;
    // Logged before the sound is made and in the same locked step that reads the hook; the hook
    // itself is called after the lock is released.
    v_Record(o_State, std::move(o_Record));
    pco_Hook = o_State.pco_Hook;
  }
  if (pco_Hook != nullptr)
    pco_Hook->vv_Beep(n_Type);
  return true;
}
