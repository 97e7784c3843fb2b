// RTF control words and control sets.
//
// CT_RTF_Control is the dictionary of control words. Inside the system a
// word is named by its control handle, a small unsigned number:
//   1..1030   the known words, numbered by the byte order of their names
//             (unsigned byte comparison, so the system's own upper-case words
//             St .. TableOff come first);
//   1031..    words registered at load that today's writers use and the
//             table lacks (DialectTable.inc), with properties of their own,
//             up to sn_GetRegisteredControls();
//   then      words met at run time that neither table knows, numbered
//             in the order they were added; at most up to 65,535, because a
//             control set stores a handle in 16 bits;
//   0         no word.
// Each word carries a default value (the value it has when written without
// a parameter) and five one-letter properties (type, scope, content,
// binding, task) that drive the reader, the formatting rules and the
// writers. A known word's record never changes; a run-time word starts with
// default 0 and '?' everywhere, and its finder (the scanner) sets what it
// learns through the setters.
//
// Callers turn a word into its handle once (sh_GetControl) and keep the
// handle in a static. Costs: a known word is a binary search over the static
// table without allocation; a run-time word one hash lookup; adding one
// copies its name.
//
// The dictionary is built while the library loads (sv_Init, or the first
// sh_GetControl that comes earlier) and torn down at unload (sv_Exit).
// sv_ResetRunTimeWords drops every word met at run time (the registered
// ones stay) for tests and fuzz harnesses that must not carry words from
// one input to the next.
//
// Threads: none. The dictionary is process-wide and unguarded, and v_Emit
// formats into one shared buffer, so it is not re-entrant.
//
// CT_RTF_Controls is an ordered list of (handle, value) pairs with a stack
// of saved copies: the store of control items and of character formatting.
// The order of insertion is kept (the writers rely on it); comparisons treat
// the pairs as a multiset.
#pragma once

#include "Foundation/Text/TextExport.h"

#include <cstdint>
#include <vector>

class CT_String;

class QLX_TEXT_API CT_RTF_Control
{
public:
  // Property letters; '?' (63) is none or not known.
  enum et_Type : uint8_t
  {
    es_TypeFlag = 'f',         // a word without parameter
    es_TypeValue = 'v',        // a word with a numeric parameter
    es_TypeToggle = 't',       // on without parameter or with non-zero, off with 0
    es_TypeDestination = 'd',  // opens a group whose content it names
    es_TypeSymbol = 's',       // stands for a character or a break
    es_TypeUnknown = '?',
  };
  enum et_Scope : uint8_t
  {
    es_ScopeCharacter = 'c',
    es_ScopeParagraph = 'p',
    es_ScopeSection = 's',
    es_ScopeDocument = 'd',
    es_ScopeHeader = 'h',
    es_ScopeSingle = 't',  // one word only, tested by nothing
    es_ScopeNone = '?',
  };
  enum et_Content : uint8_t
  {
    es_ContentText = 't',        // plain text (names, titles)
    es_ContentParagraphs = 'p',  // paragraphs of their own
    es_ContentClosed = 'c',      // a text finished on its own
    es_ContentContinued = 'm',   // text that continues the surrounding paragraph
    es_ContentData = 'd',
    es_ContentInline = 'i',  // one character written as its own group
    es_ContentNone = '?',
  };
  enum et_Binding : uint8_t
  {
    es_BindingStart = 's',  // starts a border or shading run
    es_BindingLink = 'l',   // belongs to the nearest starting word before it
    es_BindingNone = '?',
  };
  enum et_Task : uint8_t
  {
    es_TaskFrame = 'f',  // frame positioning
    es_TaskNone = '?',
    es_TaskNoLetter = 0,  // eleven frame-alignment words: match no task
  };

  // One word's record.
  struct st_Control
  {
    const char* qccz_Name;  // without the backslash
    int32_t i_Default;
    et_Type eo_Type;
    et_Scope eo_Scope;
    et_Content eo_Content;
    et_Binding eo_Binding;
    et_Task eo_Task;
  };

  static constexpr unsigned sn_KnownCount = 1030;
  static constexpr unsigned sn_MaxHandle = 65535;

  // ---- the dictionary ----

  // Builds the dictionary once; nothing when it is ready.
  static void sv_Init();
  // Releases the buffer and every run-time word; the dictionary is then not
  // ready (sh_GetControl builds it again).
  static void sv_Exit();
  static bool sb_IsReady();
  // Drops every word met at run time: the next one added gets
  // sn_GetRegisteredControls() + 1 again and the longest-name length falls
  // back to the registered words'.
  static void sv_ResetRunTimeWords();

  // The handle of a word (known or run-time), 0 when unknown (nothing is
  // added). Builds the dictionary first when it is not ready.
  static unsigned sh_GetControl(const char* qccz_Name);
  // The handle of a known word, 0 for any other.
  static unsigned sh_GetKnownControl(const char* qccz_Name);
  // Adds a run-time word and returns its handle. The caller has made sure
  // that the word is not known. Refused (0, sticky error 60001 "too many
  // control words") when the handle would not fit 16 bits.
  static unsigned sh_TakeControl(const char* qccz_Name);

  // The control of a valid handle (1..sn_GetControls()); null for any other.
  static const CT_RTF_Control* spcco_GetControl(unsigned h_Control);
  // Writable access: only run-time words; null for a known handle.
  static CT_RTF_Control* spco_GetControl(unsigned h_Control);

  // True for \af, \loch, \hich and \dbch: which font each script of a
  // run takes, told by their order (\hich\af3 is another font than
  // \dbch\af3), so no formatting (a set of words) can hold them.
  static bool sb_IsScriptFont(unsigned h_Control);

  static unsigned sn_GetKnownControls();
  // The known and the pre-registered words: the last handle that no reset
  // drops.
  static unsigned sn_GetRegisteredControls();
  static unsigned sn_GetControls();
  // Length of the longest name known so far.
  static unsigned sn_GetMaxLength();

  // ---- one word ----

  const char* qccz_GetText() const { return m_pso_Record->qccz_Name; }
  int i_GetDefault() const { return m_pso_Record->i_Default; }
  et_Type eo_GetType() const { return m_pso_Record->eo_Type; }
  et_Scope eo_GetScope() const { return m_pso_Record->eo_Scope; }
  et_Content eo_GetContent() const { return m_pso_Record->eo_Content; }
  et_Binding eo_GetBinding() const { return m_pso_Record->eo_Binding; }
  et_Task eo_GetTask() const { return m_pso_Record->eo_Task; }
  // Setters: run-time words only (only they are reachable writable).
  void v_SetDefault(int i_Default) { m_pso_Record->i_Default = i_Default; }
  void v_SetType(et_Type eo) { m_pso_Record->eo_Type = eo; }
  void v_SetScope(et_Scope eo) { m_pso_Record->eo_Scope = eo; }
  void v_SetContent(et_Content eo) { m_pso_Record->eo_Content = eo; }
  void v_SetBinding(et_Binding eo) { m_pso_Record->eo_Binding = eo; }
  void v_SetTask(et_Task eo) { m_pso_Record->eo_Task = eo; }

  // Appends the word in RTF form: "\name" for flags, symbols and words of
  // unknown type; for values and destinations "\name" when the value is the
  // default, else "\name<value>"; toggles as flags unless the value is 0,
  // which is written as for values. So b 0 gives \b0, fs 24 gives \fs and
  // fs 20 gives \fs20. This is the trace form; documents are written by the
  // emitters, whose rules differ.
  void v_Emit(CT_String* pco_Out, int i_Value) const;
  // Writes the same text to the trace output.
  void v_Print(int i_Value) const;

  explicit CT_RTF_Control(st_Control* pso_Record) : m_pso_Record(pso_Record) {}

private:
  // Formats the word into the shared buffer; returns it.
  const char* qccz_Format(int i_Value) const;

  st_Control* m_pso_Record;
};

class QLX_TEXT_API CT_RTF_Controls
{
public:
  // One (handle, value) pair.
  struct st_Pair
  {
    uint16_t h_Control;
    int32_t i_Value;
    friend bool operator==(const st_Pair&, const st_Pair&) = default;
  };

  CT_RTF_Controls() = default;
  // A copy of the other's pairs and changed flag and of its lowest n_Levels
  // saved levels (fewer when it has fewer).
  CT_RTF_Controls(const CT_RTF_Controls* pcco_Other, unsigned n_Levels);
  ~CT_RTF_Controls() = default;
  CT_RTF_Controls(const CT_RTF_Controls&) = default;
  CT_RTF_Controls& operator=(const CT_RTF_Controls&) = default;

  // Empty, nothing saved, not changed.
  void v_Set();
  // As the copying constructor makes it.
  void v_Set(const CT_RTF_Controls* pcco_Other, unsigned n_Levels);

  unsigned n_GetItems() const { return static_cast<unsigned>(m_ao_Pairs.size()); }
  unsigned n_GetStacked() const { return static_cast<unsigned>(m_aao_Stack.size()); }
  void v_SetChanged(int b_Changed) { m_b_Changed = b_Changed != 0; }
  bool b_GetChanged() const { return m_b_Changed; }

  // Inserts the pair before 1-based n_At (0 appends); sets changed.
  void v_AtTakeItem(unsigned n_At, unsigned h_Control, int i_Value);
  // Reads the pair at 1-based n_At (which must exist); outs may be null.
  void v_AtGetItem(unsigned n_At, unsigned* ph_Control, int* pi_Value) const;
  // Reads and removes it; changed is not touched.
  void v_AtGiveItem(unsigned n_At, unsigned* ph_Control, int* pi_Value);
  // The 1-based position of the last pair with the handle (0 when none) and
  // its value through pi_Value (may be null).
  unsigned n_GetItem(unsigned h_Control, int* pi_Value) const;
  // The position of the last pair equal to (handle, value), 0 when none.
  unsigned n_GetItem(unsigned h_Control, int i_Value) const;
  // As the finders, then the pair is removed; 0 when none.
  unsigned n_GiveItem(unsigned h_Control, int* pi_Value);
  unsigned n_GiveItem(unsigned h_Control, int i_Value);
  // Inserts all of the other's pairs, in order, before n_At (0 appends).
  void v_AtTake(unsigned n_At, const CT_RTF_Controls* pcco_Other);
  // Removes all pairs; the stack stays.
  void v_Give() { m_ao_Pairs.clear(); }

  // Saves a copy of the pairs; v_PopItems brings the latest back and drops
  // it (nothing when nothing is saved).
  void v_PushItems();
  void v_PopItems();

  // 0 equal; 1 when n_Levels > 0 and the other has fewer saved levels;
  // 2 the current pairs differ; 3 one of the lowest n_Levels saved levels
  // differs. Pairs compare as multisets: order does not matter, counts do.
  // This set must hold at least n_Levels saved levels.
  unsigned n_Compare(const CT_RTF_Controls* pcco_Other, unsigned n_Levels) const;

  // Every pair as its word's v_Print, then one blank when there was any.
  void v_Print() const;

private:
  std::vector<st_Pair> m_ao_Pairs;                // insertion order
  std::vector<std::vector<st_Pair>> m_aao_Stack;  // bottom is level 1
  bool m_b_Changed = false;
};
