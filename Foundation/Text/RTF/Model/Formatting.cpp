/*
 * Keeps a list of character control words consistent while words are added, removed, saved and
 * restored. Adding or removing a word fetches a member function by the word's handle. That
 * function may rewrite the handle and value, may itself drop the pair being replaced, and answers
 * with bits telling the caller what is left to do to the list. These functions share the kind
 * slots, so a change to the list that bypasses them leaves the slots behind.
 */
#include "Foundation/Text/RTF/Model/Formatting.h"

#include <algorithm>
#include <string>
#include <string_view>

QLX_DEFINE_CLASS_POOL(CT_RTF_Formatting, 32)

namespace
{
using pmf_SideEffect = CT_RTF_Formatting::pmf_SideEffect;

// One entry per known handle (index = handle; entry 0 unused), null while
// the table is not built. Plain data, so exit hooks in any order find it.
pmf_SideEffect* sqpmfeo_SideEffects = nullptr;

// The none words of the two underline kinds, looked up with the table.
unsigned sh_UlNone = 0;
unsigned sh_AulNone = 0;
// Melting this word ends super- or subscript without storing a pair; eo_Script compares handles
// against it.
unsigned sh_NoSuperSub = 0;
}  // namespace

// ---- the table ----

void CT_RTF_Formatting::sv_Init()
{
  if (sb_IsReady())
    return;
  // The known words must exist first, because the lookups below turn spellings into handles.
  CT_RTF_Control::sv_Init();
  // The handle is the index, hence one entry more than there are known words. The parentheses zero
  // the array, so a word not listed below reads as having no side effect.
  sqpmfeo_SideEffects = new pmf_SideEffect[CT_RTF_Control::sn_KnownCount + 1]();
  const struct
  {
    const char* qccz_Words;  // blank-separated
    pmf_SideEffect pmf;
  } ast_Kinds[] = {
    {"cs", &CT_RTF_Formatting::eo_CharacterStyle},
    {"plain", &CT_RTF_Formatting::eo_PLAIN},
    {"up dn", &CT_RTF_Formatting::eo_Position},
    {"aup adn", &CT_RTF_Formatting::eo_AssociatedPosition},
    {"nosupersub super sub", &CT_RTF_Formatting::eo_Script},
    {"expnd expndtw", &CT_RTF_Formatting::eo_Spacing},
    {"caps scaps", &CT_RTF_Formatting::eo_Capitals},
    {"acaps ascaps", &CT_RTF_Formatting::eo_AssociatedCapitals},
    {"ul uld uldash uldashd uldashdd uldb ulhair ulnone ulth ulw ulwave", &CT_RTF_Formatting::eo_Underline},
    {"aul auld auldb aulnone aulw", &CT_RTF_Formatting::eo_AssociatedUnderline},
  };
  // Splits the word lists at blanks. For "up dn" the first pass finds the blank at 2, takes "up"
  // and drops 3 characters; the second finds no blank, takes "dn" and drops the remaining 2, which
  // ends the loop.
  for (const auto& so : ast_Kinds)
  {
    std::string_view o_Words = so.qccz_Words;
    while (!o_Words.empty())
    {
      const size_t n_End = std::min(o_Words.find(' '), o_Words.size());
      const std::string o_Word(o_Words.substr(0, n_End));
      // A spelling without a known handle gives 0 and is skipped, so entry 0 stays null.
      if (const unsigned h = CT_RTF_Control::sh_GetKnownControl(o_Word.c_str()))
        sqpmfeo_SideEffects[h] = so.pmf;
      o_Words.remove_prefix(std::min(n_End + 1, o_Words.size()));
    }
  }
  sh_UlNone = CT_RTF_Control::sh_GetKnownControl("ulnone");
  sh_AulNone = CT_RTF_Control::sh_GetKnownControl("aulnone");
  sh_NoSuperSub = CT_RTF_Control::sh_GetKnownControl("nosupersub");
}

// Resetting the pointer makes sb_IsReady false, so a later lookup builds the table again instead
// of reading freed memory.
void CT_RTF_Formatting::sv_Exit()
{
  delete[] sqpmfeo_SideEffects;
  sqpmfeo_SideEffects = nullptr;
}

bool CT_RTF_Formatting::sb_IsReady()
{
  return sqpmfeo_SideEffects != nullptr;
}

CT_RTF_Formatting::pmf_SideEffect CT_RTF_Formatting::spmfeo_GetSideEffects(unsigned h_Control)
{
  // Run-time words have handles beyond the table, so the range check must come before the index.
  if (h_Control == 0 || h_Control > CT_RTF_Control::sn_KnownCount)
    return nullptr;
  if (!sb_IsReady())
    sv_Init();
  return sqpmfeo_SideEffects[h_Control];
}

// ---- the object ----

void CT_RTF_Formatting::v_Set()
{
  m_o_Controls.v_Set();
  m_so_Slots = {};
  m_aso_SlotStack.clear();
}

void CT_RTF_Formatting::v_Set(const CT_RTF_Formatting* pcco_Other, unsigned n_Levels)
{
  // Copying from itself just trims the saved states. The general path would assign the slot stack
  // from its own elements, which std::vector does not allow.
  if (pcco_Other == this)
  {
    m_o_Controls.v_Set(&m_o_Controls, n_Levels);
    m_aso_SlotStack.resize(std::min<size_t>(n_Levels, m_aso_SlotStack.size()));
    return;
  }
  m_o_Controls.v_Set(&pcco_Other->m_o_Controls, n_Levels);
  m_so_Slots = pcco_Other->m_so_Slots;
  // Saved states are counted from the bottom: with three saved and n_Levels 2, states 1 and 2 are
  // copied and the third is left out. The current slots are copied in either case.
  const size_t n_Copy = std::min<size_t>(n_Levels, pcco_Other->m_aso_SlotStack.size());
  m_aso_SlotStack.assign(pcco_Other->m_aso_SlotStack.begin(),
                         pcco_Other->m_aso_SlotStack.begin() + static_cast<ptrdiff_t>(n_Copy));
}

void CT_RTF_Formatting::v_Exit()
{
  while (m_o_Controls.n_GetStacked() > 0)
    m_o_Controls.v_PopItems();
  m_aso_SlotStack.clear();
}

unsigned CT_RTF_Formatting::n_TakeMeltItem(et_Action eo_Action, unsigned h_Control, int i_Value, int* pi_Old)
{
  const pmf_SideEffect pmf = spmfeo_GetSideEffects(h_Control);
  // The side effect receives the addresses of the parameters, so the code below works with what it
  // leaves there: taking ul with value 0 arrives as ulnone with value 1. A word without a side
  // effect replaces itself: after fs 20, adding fs 24 removes the old pair, hands out 20 and
  // appends the new one.
  const unsigned n_Flags = pmf ? (this->*pmf)(eo_Action, &h_Control, &i_Value) : es_RemoveOld | es_AddNew;
  unsigned n_Removed = 0;
  if (n_Flags & es_RemoveOld)
    n_Removed = m_o_Controls.n_GiveItem(h_Control, pi_Old);
  if (n_Flags & es_AddNew)
  {
    const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Control);
    // Melting b with value 0 has already removed the old pair and adds nothing, while taking it
    // stores b with 0.
    const bool b_ToggleOff =
      eo_Action == es_Melt && i_Value == 0 && pcco && pcco->eo_GetType() == CT_RTF_Control::es_TypeToggle;
    if (!b_ToggleOff)
      m_o_Controls.v_AtTakeItem(0, h_Control, i_Value);
  }
  return n_Removed;
}

void CT_RTF_Formatting::v_TakeMelt(et_Action eo_Action, const CT_RTF_Formatting* pcco_Other)
{
  // A copy: the other may be this formatting.
  const CT_RTF_Controls o_Pairs(&pcco_Other->m_o_Controls, 0);
  // Runs front to back because the rules depend on order: of two competing capitals words, the
  // first one with a non-zero value wins.
  for (unsigned n = 1; n <= o_Pairs.n_GetItems(); ++n)
  {
    unsigned h = 0;
    int i = 0;
    o_Pairs.v_AtGetItem(n, &h, &i);
    n_TakeMeltItem(eo_Action, h, i, nullptr);
  }
}

void CT_RTF_Formatting::v_Give()
{
  m_o_Controls.v_Give();
  m_so_Slots = {};
}

unsigned CT_RTF_Formatting::n_GiveItem(unsigned h_Control, int* pi_Value)
{
  const pmf_SideEffect pmf = spmfeo_GetSideEffects(h_Control);
  // Null pointers are allowed here because the side effects do not read them on a give. For a
  // character style the answer is 0, so this overload removes nothing.
  const unsigned n_Flags = pmf ? (this->*pmf)(es_Give, nullptr, nullptr) : es_RemoveOld;
  return n_Flags & es_RemoveOld ? m_o_Controls.n_GiveItem(h_Control, pi_Value) : 0;
}

unsigned CT_RTF_Formatting::n_GiveItem(unsigned h_Control, int i_Value)
{
  const unsigned n = m_o_Controls.n_GetItem(h_Control, i_Value);
  if (n)
    v_AtGiveItem(n, nullptr, nullptr);
  return n;
}

// The pair goes first because that is what reveals its handle. The give then runs just to clear
// the kind slot; its answer is ignored, as there is nothing left to remove.
void CT_RTF_Formatting::v_AtGiveItem(unsigned n_At, unsigned* ph_Control, int* pi_Value)
{
  unsigned h = 0;
  int i = 0;
  m_o_Controls.v_AtGiveItem(n_At, &h, &i);
  if (const pmf_SideEffect pmf = spmfeo_GetSideEffects(h))
    (this->*pmf)(es_Give, nullptr, nullptr);
  if (ph_Control)
    *ph_Control = h;
  if (pi_Value)
    *pi_Value = i;
}

unsigned CT_RTF_Formatting::n_GetKind(unsigned h_Control, unsigned* ph_Kind, int* pi_Value) const
{
  // A get changes nothing; the side effects take a writable object only
  // because they share one signature with the changing actions.
  const pmf_SideEffect pmf = spmfeo_GetSideEffects(h_Control);
  // Character styles and plain answer 0 to a get, so the result for them is 0.
  const unsigned n_Flags = pmf ? (const_cast<CT_RTF_Formatting*>(this)->*pmf)(es_Get, ph_Kind, nullptr) : es_HasKind;
  return n_Flags & es_HasKind ? m_o_Controls.n_GetItem(*ph_Kind, pi_Value) : 0;
}

unsigned CT_RTF_Formatting::n_GiveKind(unsigned h_Control, unsigned* ph_Kind, int* pi_Value)
{
  const unsigned n = n_GetKind(h_Control, ph_Kind, pi_Value);
  if (n)
    m_o_Controls.v_AtGiveItem(n, nullptr, nullptr);
  return n;
}

bool CT_RTF_Formatting::b_IsSubset(const CT_RTF_Formatting* pcco_Other) const
{
  for (unsigned n = m_o_Controls.n_GetItems(); n > 0; --n)
  {
    unsigned h = 0;
    int i = 0, i_Other = 0;
    m_o_Controls.v_AtGetItem(n, &h, &i);
    // A missing handle and a differing value both fail.
    if (!pcco_Other->m_o_Controls.n_GetItem(h, &i_Other) || i_Other != i)
      return false;
  }
  return true;
}

void CT_RTF_Formatting::v_PushItems()
{
  m_o_Controls.v_PushItems();
  m_aso_SlotStack.push_back(m_so_Slots);
}

void CT_RTF_Formatting::v_PopItems()
{
  m_o_Controls.v_PopItems();
  // Calling back on an empty vector is undefined, so the current slots stay when nothing was
  // saved.
  if (m_aso_SlotStack.empty())
    return;
  m_so_Slots = m_aso_SlotStack.back();
  m_aso_SlotStack.pop_back();
}

// ---- the side effects ----

unsigned CT_RTF_Formatting::seo_GetGiveSlot(et_Action eo_Action, uint32_t* ph_Slot, unsigned* ph_Control)
{
  // Read before the give clears the slot, since the answer depends on the old word.
  const uint32_t h_Slot = *ph_Slot;
  if (eo_Action == es_Get)
  {
    // With an empty slot the caller's handle stays untouched, and the answer 0 tells it not to use
    // that handle.
    if (h_Slot)
      *ph_Control = h_Slot;
    return h_Slot ? unsigned{es_HasKind} : 0u;
  }
  if (eo_Action == es_Give)
  {
    *ph_Slot = 0;
    return h_Slot ? unsigned{es_RemoveOld} : 0u;
  }
  return 0;
}

unsigned CT_RTF_Formatting::eo_ReplaceSlot(uint32_t* ph_Slot, unsigned h_Control)
{
  // n_GiveItem's give clears the slot before the pair goes.
  if (*ph_Slot)
    n_GiveItem(*ph_Slot, nullptr);
  *ph_Slot = h_Control;
  // The old pair is already gone, so the caller is asked just to add.
  return es_AddNew;
}

unsigned CT_RTF_Formatting::eo_CharacterStyle(et_Action eo_Action, unsigned* ph_Control, int* pi_Value)
{
  if (eo_Action != es_Take && eo_Action != es_Melt)
    return 0;
  // Adding without removing lets styles coexist: cs 1 followed by cs 2 keeps both pairs, and a
  // second cs 1 changes nothing.
  if (*pi_Value > 0)
    return m_o_Controls.n_GetItem(*ph_Control, *pi_Value) ? 0u : unsigned{es_AddNew};
  // The negated value selects the exact-pair overload: cs -3 removes cs 3 and leaves other styles
  // alone. Value 0 does nothing.
  if (*pi_Value < 0)
    n_GiveItem(*ph_Control, -*pi_Value);
  return 0;
}

unsigned CT_RTF_Formatting::eo_PLAIN(et_Action eo_Action, unsigned*, int*)
{
  // Only adding plain resets the formatting: a get or give of plain (which
  // is never stored) must not wipe it.
  if (eo_Action != es_Take && eo_Action != es_Melt)
    return 0;
  // Counts down because removing a pair shifts the positions after it.
  for (unsigned n = m_o_Controls.n_GetItems(); n > 0; --n)
    v_AtGiveItem(n, nullptr, nullptr);
  // Also resets the remembered capitals values, which a give leaves in place.
  m_so_Slots = {};
  return 0;
}

unsigned CT_RTF_Formatting::eo_Position(et_Action eo_Action, unsigned* ph_Control, int*)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_Position, ph_Control);
  // The same word replaces itself too: up 6 followed by up 8 leaves just up 8, and a following dn
  // 4 leaves just dn 4.
  return eo_ReplaceSlot(&m_so_Slots.h_Position, *ph_Control);
}

unsigned CT_RTF_Formatting::eo_AssociatedPosition(et_Action eo_Action, unsigned* ph_Control, int*)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_AssociatedPosition, ph_Control);
  // This kind has a slot of its own, so aup and up can be in force together.
  return eo_ReplaceSlot(&m_so_Slots.h_AssociatedPosition, *ph_Control);
}

unsigned CT_RTF_Formatting::eo_Spacing(et_Action eo_Action, unsigned* ph_Control, int*)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_Spacing, ph_Control);
  return eo_ReplaceSlot(&m_so_Slots.h_Spacing, *ph_Control);
}

unsigned CT_RTF_Formatting::eo_Script(et_Action eo_Action, unsigned* ph_Control, int* pi_Value)
{
  uint32_t* ph_Slot = &m_so_Slots.h_Script;
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, ph_Slot, ph_Control);
  // After super, melting nosupersub leaves no pair of the kind, whereas taking it stores
  // nosupersub with 1.
  if (eo_Action == es_Melt && *ph_Control == sh_NoSuperSub)
  {
    if (*ph_Slot)
      n_GiveItem(*ph_Slot, nullptr);
    *ph_Slot = 0;
    return 0;
  }
  // Repeating the active word keeps the existing pair at its position.
  if (*ph_Slot == *ph_Control)
    return 0;
  *pi_Value = 1;
  return eo_ReplaceSlot(ph_Slot, *ph_Control);
}

unsigned CT_RTF_Formatting::eo_TakeCapitals(uint32_t* ph_Slot, int32_t* pi_Slot, unsigned h_Control, int i_Value)
{
  const bool b_Active = *ph_Slot != 0;
  // With caps 1 active, scaps 1 is ignored, but caps 0 replaces it because the word is the same
  // and the value differs. With caps 0 active, scaps 1 replaces it and scaps 0 is ignored. The
  // check for an active word matters because a give clears the handle but not the remembered
  // value.
  const bool b_Ignored = b_Active && (*ph_Slot != h_Control || *pi_Slot == i_Value) && (*pi_Slot != 0 || i_Value == 0);
  if (b_Ignored)
    return 0;
  eo_ReplaceSlot(ph_Slot, h_Control);
  *pi_Slot = i_Value;
  return es_AddNew;
}

unsigned CT_RTF_Formatting::eo_Capitals(et_Action eo_Action, unsigned* ph_Control, int* pi_Value)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_Capitals, ph_Control);
  return eo_TakeCapitals(&m_so_Slots.h_Capitals, &m_so_Slots.i_Capitals, *ph_Control, *pi_Value);
}

unsigned CT_RTF_Formatting::eo_AssociatedCapitals(et_Action eo_Action, unsigned* ph_Control, int* pi_Value)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_AssociatedCapitals, ph_Control);
  return eo_TakeCapitals(&m_so_Slots.h_AssociatedCapitals, &m_so_Slots.i_AssociatedCapitals, *ph_Control, *pi_Value);
}

unsigned CT_RTF_Formatting::eo_TakeUnderline(int b_Melt, uint32_t* ph_Slot, unsigned h_None, unsigned* ph_Control,
                                             int* pi_Value)
{
  // With uldb active, melting ul 0 removes the uldb pair whatever style the 0 came with. Taking ul
  // 0 goes on with the none word in place of ul.
  if (*pi_Value == 0)
  {
    if (b_Melt)
    {
      if (*ph_Slot)
        n_GiveItem(*ph_Slot, nullptr);
      *ph_Slot = 0;
      return 0;
    }
    *ph_Control = h_None;
  }
  // Compared after the substitution, so taking ul 0 twice stores ulnone once.
  if (*ph_Slot == *ph_Control)
    return 0;
  *pi_Value = 1;
  return eo_ReplaceSlot(ph_Slot, *ph_Control);
}

unsigned CT_RTF_Formatting::eo_Underline(et_Action eo_Action, unsigned* ph_Control, int* pi_Value)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_Underline, ph_Control);
  return eo_TakeUnderline(eo_Action == es_Melt, &m_so_Slots.h_Underline, sh_UlNone, ph_Control, pi_Value);
}

unsigned CT_RTF_Formatting::eo_AssociatedUnderline(et_Action eo_Action, unsigned* ph_Control, int* pi_Value)
{
  if (eo_Action == es_Get || eo_Action == es_Give)
    return seo_GetGiveSlot(eo_Action, &m_so_Slots.h_AssociatedUnderline, ph_Control);
  // Uses its own slot and none word, so ending one underline kind leaves the other in force.
  return eo_TakeUnderline(eo_Action == es_Melt, &m_so_Slots.h_AssociatedUnderline, sh_AulNone, ph_Control, pi_Value);
}
