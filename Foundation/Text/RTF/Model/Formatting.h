// Character formatting: the character control words in force at a place of a
// text, with a stack of saved states for RTF groups.
//
// CT_RTF_Formatting is a control set (CT_RTF_Controls) in which some words
// exclude or replace each other: \up and \dn, \super, \sub and \nosupersub,
// \expnd and \expndtw, \caps and \scaps, the underline styles, \plain and the
// character styles. Those rules live in side-effect functions looked up by
// control handle whenever a word is added or removed. Ten kind slots name the
// active word of each exclusive kind (0 when none is active), so that the
// next word of the kind finds the pair it replaces without a search.
//
// Adding a word (n_TakeItem, n_MeltItem): without a side effect the word
// replaces its earlier pair and goes to the end. Take records what it is
// given; melt is the reading of an RTF stream, where a toggle switched off
// (\b0) only removes the toggle. The rules of the exclusive kinds:
//   cs      N > 0 adds (cs, N) unless present; -N removes (cs, N); several
//           styles may be present at once.
//   plain   removes every pair and clears every slot; never stored itself.
//   up/dn, aup/adn, expnd/expndtw   the new word replaces the kind's pair.
//   super/sub/nosupersub   the word replaces the kind's pair with value 1
//           unless it is already the kind's word; melting nosupersub only
//           ends super- or subscript.
//   caps/scaps, acaps/ascaps   a different word, or the same value, is
//           ignored while an active word has a non-zero value (or the new
//           value is 0); otherwise it replaces the active word.
//   ul..., aul...   a non-zero value replaces the kind's pair with value 1
//           unless it is already the kind's word; taking value 0 records
//           the kind's none word (ulnone, aulnone); melting value 0 ends
//           underlining of the kind.
// Words met at run time (handles above the known words) have no side effect.
//
// Comparisons (n_Compare) treat the pairs as a multiset and ignore the slots.
//
// Costs: a side effect is one table index; adding or removing a word is
// linear in the pair count. Push and pop copy the pairs and the slots.
//
// Statics: the side-effect table is built at load (sv_Init, or the first use
// that comes earlier) and released at unload (sv_Exit). Nothing is reported;
// callers must not copy more saved levels than the source has.
//
// Threads: one formatting is used by one thread at a time; the table is
// read-only once built.
#pragma once

#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/TextExport.h"

#include <cstdint>
#include <vector>

class QLX_TEXT_API CT_RTF_Formatting
{
  QLX_CLASS_POOL
public:
  // What a side effect is asked to do.
  enum et_Action : unsigned
  {
    es_Get = 1,   // write the kind's active word into *handle
    es_Give = 2,  // a word of the kind is being removed (both pointers null)
    es_Take = 4,
    es_Melt = 8,
  };
  // What a side effect answers (bit set).
  enum et_Result : unsigned
  {
    es_HasKind = 1,    // get: the kind has an active word
    es_RemoveOld = 2,  // remove the existing pair of the handle
    es_AddNew = 4,     // add the new pair
  };
  // A side effect: called with the action, the handle and the value (either
  // may be changed by it); answers an et_Result bit set.
  using pmf_SideEffect = unsigned (CT_RTF_Formatting::*)(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);

  CT_RTF_Formatting() = default;
  // A copy of the other's pairs, slots and changed flag and of its lowest
  // n_Levels saved states (at most as many as it has).
  CT_RTF_Formatting(const CT_RTF_Formatting* pcco_Other, unsigned n_Levels) { v_Set(pcco_Other, n_Levels); }
  ~CT_RTF_Formatting() = default;
  CT_RTF_Formatting(const CT_RTF_Formatting&) = default;
  CT_RTF_Formatting& operator=(const CT_RTF_Formatting&) = default;

  // Empty: no pairs, slots 0, nothing saved.
  void v_Set();
  void v_Set(const CT_RTF_Formatting* pcco_Other, unsigned n_Levels);
  // Clears the slots.
  void v_Init() { m_so_Slots = {}; }
  // Pops every saved state (so the bottom one is current) and drops the
  // saved slots.
  void v_Exit();

  const CT_RTF_Controls* pcco_GetControls() const { return &m_o_Controls; }
  unsigned h_GetPosition() const { return m_so_Slots.h_Position; }
  unsigned h_GetAssociatedPosition() const { return m_so_Slots.h_AssociatedPosition; }
  unsigned h_GetScript() const { return m_so_Slots.h_Script; }
  unsigned h_GetSpacing() const { return m_so_Slots.h_Spacing; }
  unsigned h_GetCapitals() const { return m_so_Slots.h_Capitals; }
  unsigned h_GetAssociatedCapitals() const { return m_so_Slots.h_AssociatedCapitals; }
  unsigned h_GetUnderline() const { return m_so_Slots.h_Underline; }
  unsigned h_GetAssociatedUnderline() const { return m_so_Slots.h_AssociatedUnderline; }

  // Adds one word by the rules above. Returns the 1-based position the
  // word's removed pair had (0 when none) and its value through pi_Old (may
  // be null; untouched when nothing was removed).
  unsigned n_TakeItem(unsigned h_Control, int i_Value, int* pi_Old)
  {
    return n_TakeMeltItem(es_Take, h_Control, i_Value, pi_Old);
  }
  unsigned n_MeltItem(unsigned h_Control, int i_Value, int* pi_Old)
  {
    return n_TakeMeltItem(es_Melt, h_Control, i_Value, pi_Old);
  }
  unsigned n_TakeMeltItem(et_Action eo_Action, unsigned h_Control, int i_Value, int* pi_Old);
  // Applies every pair of the other, in its order (the other may be this).
  void v_Take(const CT_RTF_Formatting* pcco_Other) { v_TakeMelt(es_Take, pcco_Other); }
  void v_Melt(const CT_RTF_Formatting* pcco_Other) { v_TakeMelt(es_Melt, pcco_Other); }

  // Removes every pair and clears the slots; saved states stay.
  void v_Give();
  // Removes the last pair of the handle when its side effect allows it
  // (words without one always): its position, its value through pi_Value
  // (may be null); 0 when nothing was removed. A character style is removed
  // only by its exact pair.
  unsigned n_GiveItem(unsigned h_Control, int* pi_Value);
  // Removes the exact pair; its position, 0 when absent.
  unsigned n_GiveItem(unsigned h_Control, int i_Value);
  // Removes the pair at n_At (which must exist) and clears its kind slot;
  // handle and value through the outs (each may be null).
  void v_AtGiveItem(unsigned n_At, unsigned* ph_Control, int* pi_Value);

  // The pair of the kind of h_Control: its side effect writes the kind's
  // active word into *ph_Kind (a word without side effect uses *ph_Kind as
  // given). The pair's position and value (through pi_Value, may be null);
  // 0 when the kind has no active word or no pair.
  unsigned n_GetKind(unsigned h_Control, unsigned* ph_Kind, int* pi_Value) const;
  // The same, and the pair is removed (the slot stays as it is).
  unsigned n_GiveKind(unsigned h_Control, unsigned* ph_Kind, int* pi_Value);

  // CT_RTF_Controls::n_Compare of the control sets; slots are not compared.
  unsigned n_Compare(const CT_RTF_Formatting* pcco_Other, unsigned n_Levels) const
  {
    return m_o_Controls.n_Compare(&pcco_Other->m_o_Controls, n_Levels);
  }
  // Every pair of this formatting has its value in the other's last pair of
  // the same handle; the empty formatting is a subset of every other.
  bool b_IsSubset(const CT_RTF_Formatting* pcco_Other) const;

  // Saves the pairs and the slots; v_PopItems restores both from the last
  // saved state and drops it (nothing when nothing is saved).
  void v_PushItems();
  void v_PopItems();
  unsigned n_GetStacked() const { return m_o_Controls.n_GetStacked(); }

  // The pairs, as CT_RTF_Controls::v_Print.
  void v_Print() const { m_o_Controls.v_Print(); }

  // ---- the side-effect table ----
  static void sv_Init();
  static void sv_Exit();
  static bool sb_IsReady();
  // The side effect of a known handle; null for any other (run-time words
  // have none). Builds the table when it is not ready.
  static pmf_SideEffect spmfeo_GetSideEffects(unsigned h_Control);

private:
  // The active word of each exclusive kind (a control handle, 0 none) and the
  // values that the capitals rules compare.
  struct st_Slots
  {
    uint32_t h_Position = 0;
    uint32_t h_AssociatedPosition = 0;
    uint32_t h_Script = 0;
    uint32_t h_Spacing = 0;
    uint32_t h_Capitals = 0;
    int32_t i_Capitals = 0;
    uint32_t h_AssociatedCapitals = 0;
    int32_t i_AssociatedCapitals = 0;
    uint32_t h_Underline = 0;
    uint32_t h_AssociatedUnderline = 0;
  };
  static_assert(sizeof(st_Slots) == 40, "ten 32-bit kind slots");

  void v_TakeMelt(et_Action eo_Action, const CT_RTF_Formatting* pcco_Other);

  // The side effects of the table.
  unsigned eo_CharacterStyle(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_PLAIN(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_Position(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_AssociatedPosition(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_Spacing(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_Script(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_Capitals(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_AssociatedCapitals(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_Underline(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);
  unsigned eo_AssociatedUnderline(et_Action eo_Action, unsigned* ph_Control, int* pi_Value);

  // Get and give of a slot: get writes it and answers es_HasKind when set;
  // give clears it and answers es_RemoveOld when it was set. Other actions
  // answer 0.
  static unsigned seo_GetGiveSlot(et_Action eo_Action, uint32_t* ph_Slot, unsigned* ph_Control);
  // Take or melt of a replacing kind: the slot's pair goes, the word
  // becomes the slot's.
  unsigned eo_ReplaceSlot(uint32_t* ph_Slot, unsigned h_Control);
  unsigned eo_TakeCapitals(uint32_t* ph_Slot, int32_t* pi_Slot, unsigned h_Control, int i_Value);
  unsigned eo_TakeUnderline(int b_Melt, uint32_t* ph_Slot, unsigned h_None, unsigned* ph_Control, int* pi_Value);

  CT_RTF_Controls m_o_Controls;
  st_Slots m_so_Slots;
  std::vector<st_Slots> m_aso_SlotStack;  // bottom is level 1, beside the controls' stack
};
