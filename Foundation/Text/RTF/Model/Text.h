// The document model: texts of owned items, positions and marks.
//
// Every RTF text the system handles (a document, a paragraph, a segment, the
// content of a group) is a CT_RTF_Text: an ordered sequence of items that the
// text owns. Beside its items a text keeps the list of its position items
// (CT_RTF_Position) in item order. A mark (CT_RTF_Mark) ties positions of one
// text together in numbered slots and so spans a stretch of items without
// owning it; segments are marks.
//
// Indexes (the "In" rule): an index i >= 1 is a 1-based place; i <= 0 counts
// from the end as count + 1 + i, so 0 is the append place and -1 the last
// element. "At" operations take plain 1-based places and check nothing. "Of"
// operations count from a given element. "Take" moves ownership into the
// container, "Give" hands an element out (removed, not deleted), "Get"
// leaves it in place. A range (from, to) resolves both ends; to < from is
// empty.
//
// Invariants, kept by every operation (CT_RTF_Text::b_IsValid checks them):
//   item->text == T and T.items[item->text item] == item;
//   T.positions holds exactly T's position items, in item order, and each
//     position's text position is its place there;
//   position->mark == M  <=>  M.slots[position->mark position] == position;
//   M.text is the text of M's positions (null when it holds none);
//   filled slots of a mark hold positions in ascending item order.
//
// Ownership: a text owns its items; a mark owns the positions it holds (and
// deleting a mark deletes them, each leaving its text). Deleting an item
// that is in a text gives it out of the text first. Emptying a text, and
// deleting a range, delete the marks left without positions.
//
// Costs: get by index O(1); take and give shift the later items in the
// list (a memory move) but renumber none of them: an item's index (and a
// position's place in the position list) is stored with the net count of
// takes and gives of its text at the time it was set, and read back checked
// against the list; a stale one is looked for where that count predicts it
// (exact when every edit since lay before it, as when a paragraph is cut
// from its start on), then outward from there, and stored again. So cutting
// a paragraph unit by unit costs no renumbering of the rest per unit.
// Copies and moves from another text renumber once, O(count + range); a
// move inside one text renumbers only the stretch between its ends. Mark
// walks are linear in the position list.
//
// Failures: nothing is reported. The limits are the caller's: an "At" place
// must exist; a position goes into an empty slot of one mark only; a marked
// position is not given out of its text while it stays in its mark.
// Searches and walks answer null when nothing is found.
//
// Threads: a text, its items and marks are used by one thread at a time.
#pragma once

#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Core/Type.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

template <class T>
class CT_Array;
class CT_RTF_Group;
class CT_RTF_Item;
class CT_RTF_ControlItem;
class CT_RTF_Formatting;
class CT_RTF_Mark;
class CT_RTF_Position;
class CT_UString;

class QLX_TEXT_API CT_RTF_Text
{
public:
  // Bit set for similarity tests; other bits pass through unchanged.
  enum et_CompareFlags : unsigned
  {
    es_CompareAll = 0,
    es_IgnoreFormatting = 1,
    es_IgnoreNoteContent = 2,  // read by note groups only
  };
  static et_CompareFlags seo_AddIgnoreFormatting(et_CompareFlags eo_Flags)
  {
    return static_cast<et_CompareFlags>(eo_Flags | es_IgnoreFormatting);
  }

  CT_RTF_Text() = default;
  // A copy of all items of the source (as v_InCopyItems(0, 1, -1, source)).
  explicit CT_RTF_Text(const CT_RTF_Text* pcco_Source);
  // Empties the text (see v_Set).
  ~CT_RTF_Text();
  CT_RTF_Text(const CT_RTF_Text&) = delete;
  CT_RTF_Text& operator=(const CT_RTF_Text&) = delete;

  // A new text with copies of all items; the caller owns it.
  CT_RTF_Text* pco_Copy() const;
  // Deletes every item and every mark left without positions: first every
  // listed position leaves its mark (from the end), then the items are
  // deleted from the last to the first. The owner group is kept.
  void v_Set();
  // The same, then copies of all items of the source.
  void v_Set(const CT_RTF_Text* pcco_Source);

  unsigned n_GetItems() const { return static_cast<unsigned>(m_apco_Items.size()); }
  unsigned n_GetPositions() const { return static_cast<unsigned>(m_apco_Positions.size()); }
  CT_RTF_Group* pco_GetGroup() const { return m_pco_Group; }
  void v_SetGroup(CT_RTF_Group* pco_Group) { m_pco_Group = pco_Group; }

  // An item index and a position-list index resolved by the In rule.
  int n_At(int i) const { return i > 0 ? i : static_cast<int>(n_GetItems()) + 1 + i; }
  int n_Position(int i) const { return i > 0 ? i : static_cast<int>(n_GetPositions()) + 1 + i; }

  // The item at In-index i; null when i resolves outside 1..count.
  CT_RTF_Item* pco_InGetItem(int i) const;
  // Typed search over from..to (either direction, both included): the first
  // item that passes one of the type tests (exact with b_Exact, else kind),
  // tried in the given order. With no types the item at `from`. Null when
  // an end lies outside the text or nothing matches.
  CT_RTF_Item* pco_InGetItem(int i_From, int i_To, int b_Exact, unsigned n_Types,
                             const CT_Type* const* apcco_Types) const;
  CT_RTF_Item* pco_InGetItem(int i_From, int i_To, int b_Exact, std::initializer_list<const CT_Type*> o_Types) const
  {
    return pco_InGetItem(i_From, i_To, b_Exact, static_cast<unsigned>(o_Types.size()), o_Types.begin());
  }
  // Typed search relative to an item: n > 0 searches forward from (its index,
  // 0 without one) + n to the last item; n <= 0 backward from (its index,
  // count + 1 without one) + n to the first.
  CT_RTF_Item* pco_OfGetItem(int n, const CT_RTF_Item* pcco_Item, int b_Exact, unsigned n_Types,
                             const CT_Type* const* apcco_Types) const;
  CT_RTF_Item* pco_OfGetItem(int n, const CT_RTF_Item* pcco_Item, int b_Exact,
                             std::initializer_list<const CT_Type*> o_Types) const
  {
    return pco_OfGetItem(n, pcco_Item, b_Exact, static_cast<unsigned>(o_Types.size()), o_Types.begin());
  }

  // Removes the item at In-index i (1..count) and returns it; the caller
  // owns it. A position stays in its mark.
  CT_RTF_Item* pco_InGiveItem(int i);
  // Inserts the item before In-index i (0 appends); the text owns it. The
  // item must be in no text.
  void v_InTakeItem(int i, CT_RTF_Item* pco_Item);
  // Deletes the items of the range; their positions leave their marks, and
  // a mark left without positions is deleted.
  void v_DeleteItemsMarks(int i_From, int i_To);
  // Inserts copies of the source's items from..to before In-index `at` of
  // this text (null source: this text). A marked position is copied only
  // when all of its mark's positions lie in the range; its copy goes into a
  // new mark of the same class at the same slot.
  void v_InCopyItems(int i_At, int i_From, int i_To, const CT_RTF_Text* pcco_Source);
  // Moves the source's items from..to before In-index `at` of this text
  // (null source: this text). A position whose mark has positions outside
  // the range stays in the source; unmarked positions move. A move of a
  // range into itself changes nothing.
  void v_InMoveItems(int i_At, int i_From, int i_To, CT_RTF_Text* pco_Source);

  // Same number of items and each similar to the other's item at its index.
  bool b_IsSimilar(const CT_RTF_Text* pcco_Other, et_CompareFlags eo_Flags) const;
  // Ranges of equal length, pairwise similar; two empty ranges are similar.
  bool b_ItemsSimilar(int i_From, int i_To, const CT_RTF_Text* pcco_Other, int i_OtherFrom, int i_OtherTo,
                      et_CompareFlags eo_Flags) const;

  // The paragraph group at the head of the text: the first item that is a
  // paragraph, as long as every item before it is a unit group; else null.
  CT_RTF_Item* pco_GetParagraph() const;
  // The last paragraph group (of that class exactly) at or before In-index
  // i: the paragraph an item there stands in; null when none or when i
  // resolves outside 1..count. The text's last paragraph is kept until a
  // paragraph group enters or leaves, so a walk over the units of a long
  // paragraph finds it in O(1) each time.
  CT_RTF_Item* pco_GetParagraphAt(int i) const;

  // The first group along a path of destination words: a group of the
  // range from..to (In-indices) whose control is the path's first handle,
  // and inside its content (all of it) one whose control is the next, and so
  // on; the group of the last handle is the answer. A group that matches a
  // handle but holds no match for the rest is passed over. Null when none
  // matches or the path is empty.
  CT_RTF_Group* pco_GetGroup(int i_From, int i_To, std::initializer_list<unsigned> o_Path) const;

  // The n-th position after (n > 0) or before (n < 0) the given one in the
  // position list; without a position n is an In-index of the list. Null
  // outside the list.
  CT_RTF_Position* pco_OfGetPosition(int n, const CT_RTF_Position* pcco_Position) const;
  // The first position whose item index lies in the resolved from..to,
  // scanning the list from its start when from <= to, else from its end.
  CT_RTF_Position* pco_InGetPosition(int i_From, int i_To) const;

  // Walks the marks in the order of their first positions. Without a mark:
  // n > 0 starts at the mark of the first marked position and counts it as
  // the first; n < 0 at the last, counted as the first backward. With a
  // mark m, n > 0 is the n-th mark whose first position comes after m's
  // first position, n < 0 the n-th whose last position comes before m's
  // last position; 0 gives m. Null when the list runs out. So
  //   for (m = pco_OfGetMark(1, nullptr); m; m = pco_OfGetMark(1, m))
  // visits every mark once.
  CT_RTF_Mark* pco_OfGetMark(int n, const CT_RTF_Mark* pcco_Mark) const;

  // ---- editing across items (Edit.cpp, EditFormatting.cpp) ----
  //
  // Find, replace and format work on runs: consecutive string items,
  // special items (their display text; an optional hyphen is invisible)
  // and positions (length 0); any other item ends a run, so an occurrence
  // never spans a group or a control item. An occurrence is given as its
  // first item with the offset of its first character there and its last
  // item with the offset just after its last character there; offsets in
  // a special item count characters of its display text.

  // True when the text occurs in the items from..to (In-indices); then the
  // first and last items and offsets of the first occurrence in item order.
  // Nothing is found for an empty text, nor an occurrence that starts or
  // ends inside the display text of a special item longer than one
  // character (an em space is matched whole or not at all); the search
  // goes on after such a one. Characters compare exactly; there are no
  // word boundaries. The outputs are untouched when nothing is found.
  bool b_Find(const CT_UString* pcco_Text, int i_From, int i_To, CT_RTF_Item** ppco_FirstItem, unsigned* pn_FirstOffset,
              CT_RTF_Item** ppco_LastItem, unsigned* pn_LastOffset) const;
  // Replaces an occurrence that b_Find gave on this unchanged text by the
  // text. The replacement takes the first item's formatting; a first item
  // that is not a string is deleted and an empty string item without
  // formatting takes its place. Items between first and last are deleted
  // with their positions' marks (a mark left empty goes); a last item that
  // is not a string is deleted. Arguments that do not describe a stretch
  // of this text (items elsewhere, first after last) change nothing.
  void v_Replace(const CT_UString* pcco_Text, CT_RTF_Item* pco_FirstItem, unsigned n_FirstOffset,
                 CT_RTF_Item* pco_LastItem, unsigned n_LastOffset);
  // Takes the formatting (with side effects) into every formatting item of
  // an occurrence that b_Find gave, splitting string items at its ends so
  // that nothing outside it changes.
  void v_Format(const CT_RTF_Formatting* pcco_Formatting, CT_RTF_Item* pco_FirstItem, unsigned n_FirstOffset,
                CT_RTF_Item* pco_LastItem, unsigned n_LastOffset);
  // Joins each string item of from..to into the string item right before
  // it when their formattings are equal; the first item of the range has
  // no predecessor, and any other item breaks the chain.
  void v_MergeStringItems(int i_From, int i_To);

  // Moves the formatting that every formatting item of from..to shares
  // (same word, same value in each item's last pair of the word) into
  // `external` and out of the items. Pict groups are left out (their own
  // formatting is emptied), and so are groups without content. No
  // formatting item in the range empties `external`; a range that does not
  // resolve inside the text changes nothing.
  void v_BuildExternalFormatting(int i_From, int i_To, CT_RTF_Formatting* pco_External);
  // Puts an outside formatting back into every formatting item of from..to:
  // each pair whose word the item does not hold (an item's own value
  // wins; character styles, of which several may stand together, count
  // by their exact pair). A plain group's content then takes the group's
  // completed formatting the same way, through every level of plain
  // groups (walked with a stack, not by recursion).
  void v_UnbuildExternalFormatting(int i_From, int i_To, const CT_RTF_Formatting* pcco_External);

  // Removes every word of the task (its task letter; a word without a
  // letter matches none) from the control items of the head paragraph's
  // content, or from one control item, keeping the order of the rest.
  void v_GiveTask(CT_RTF_Control::et_Task eo_Task);
  void v_GiveTask(CT_RTF_ControlItem* pco_Item, CT_RTF_Control::et_Task eo_Task);
  // Removes the word from the formatting of every formatting item of
  // from..to (with its side effect); true when any item had it. With a
  // value, only where the word's last pair has that value (that pair goes).
  bool b_GiveFormatting(int i_From, int i_To, unsigned h_Control);
  bool b_GiveFormatting(int i_From, int i_To, unsigned h_Control, int i_Value);
  // Removes the word from every control item of the text (from the last
  // item to the first), deleting a control item left empty; true when any
  // held it, with the value of the first one in text order (may be null).
  bool b_GiveControl(unsigned h_Control, int* pi_Value);
  // True when a control item of the text holds the word; the value of the
  // last such item's last pair of the word (may be null).
  bool b_GetControl(unsigned h_Control, int* pi_Value) const;

  // Prints every item at the level.
  void v_Print(unsigned n_Level) const;

  // Checks every invariant of the header comment for this text, its items,
  // its positions and their marks. O(count); every edit that renumbers the
  // whole text asserts it (whole-structure checks, Assert.h).
  bool b_IsValid() const;
  // The invariants for the items from n_First on: each in this text at its
  // place, the positions among them listed in order at theirs, each
  // position's mark holding it and of this text. O(count - n_First): what
  // an edit at n_First asserts (an append checks only what it appended).
  bool b_IsValidFrom(unsigned n_First) const;

  // Plain places, unchecked.
  CT_RTF_Item* pco_AtGetItem(unsigned n_At) const { return m_apco_Items[n_At - 1]; }
  CT_RTF_Position* pco_AtGetPosition(unsigned n_At) const { return m_apco_Positions[n_At - 1]; }

private:
  friend class CT_RTF_Item;
  friend class CT_RTF_Position;
  friend class CT_RTF_Mark;

  // The path search from level n_Level (1-based) of the path over the
  // plain range from..to.
  CT_RTF_Group* pco_GetGroup(unsigned n_From, unsigned n_To, const CT_Array<unsigned>* pcco_Path,
                             unsigned n_Level) const;
  // Sets every item's text and index to its place and rebuilds the position
  // list from the items.
  void v_UpdateItemPositionIndex();
  // The same for the items n_From..n_To of a text whose other items kept
  // their places, and which held as many positions there before; n_Listed
  // positions are listed before n_From.
  void v_UpdateItemPositionIndex(unsigned n_From, unsigned n_To, unsigned n_Listed);
  // The places of an item and of a listed position whose stored ones are
  // stale (see Costs above); the stored place when it is in neither list.
  unsigned n_FindItem(const CT_RTF_Item* pcco_Item) const;
  unsigned n_FindPosition(const CT_RTF_Position* pcco_Position) const;
  // Inserts a position item into the list by its item index; returns its place.
  unsigned n_InsertPosition(CT_RTF_Position* pco_Position);
  // Removes a listed position; returns the place it had.
  unsigned n_RemovePosition(CT_RTF_Position* pco_Position);
  // True when the resolved range lies within 1..count.
  bool b_InItemRange(int n_From, int n_To) const;
  // Deletes the items of the resolved range, detached first.
  void v_DeleteItems(unsigned n_From, unsigned n_To);

  CT_RTF_Group* m_pco_Group = nullptr;             // owner group; null when free-standing
  std::vector<CT_RTF_Item*> m_apco_Items;          // owned, in text order
  std::vector<CT_RTF_Position*> m_apco_Positions;  // not owned; the position items in item order
  uint32_t m_n_ItemShift = 0;                      // items taken less items given, wrapping
  uint32_t m_n_PositionShift = 0;                  // positions listed less positions unlisted, wrapping
  // The last paragraph group of the text (null: none), valid while
  // m_b_LastParagraph; reset whenever one may have entered or left.
  mutable CT_RTF_Item* m_pco_LastParagraph = nullptr;
  mutable bool m_b_LastParagraph = false;
};

class QLX_TEXT_API CT_RTF_Item
{
  QLX_TYPE_ROOT(CT_RTF_Item)
public:
  CT_RTF_Item() = default;
  // Copies only the data pointer.
  explicit CT_RTF_Item(const CT_RTF_Item* pcco_Other) : m_pv_Data(pcco_Other->m_pv_Data) {}
  // The prototype.
  explicit CT_RTF_Item(CT_Type* pco_Type);
  // Gives the item out of its text first.
  virtual ~CT_RTF_Item();
  CT_RTF_Item(const CT_RTF_Item&) = default;
  CT_RTF_Item& operator=(const CT_RTF_Item&) = default;

  // Gives the item out of its text and clears text, index and data.
  virtual void vv_Set();
  // A new item of the same class (in no text); the caller owns it.
  virtual CT_RTF_Item* vpco_Copy() const;
  // Same run-time type; item kinds add their own tests.
  virtual bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const;
  // The level's indentation, then "(index) ".
  virtual void vv_Print(unsigned n_Level) const;

  CT_RTF_Text* pco_GetText() const { return m_pco_Text; }
  // The 1-based index in its text (0 in none); checked, see Costs above.
  unsigned n_GetTextItem() const;
  void* pv_GetData() const { return m_pv_Data; }
  void v_SetData(void* pv_Data) { m_pv_Data = pv_Data; }
  void v_Copy(const CT_RTF_Item* pcco_Other) { m_pv_Data = pcco_Other->m_pv_Data; }

  static void sv_Init();

private:
  friend class CT_RTF_Text;
  void v_SetText(CT_RTF_Text* pco_Text) { m_pco_Text = pco_Text; }
  void v_SetTextItem(unsigned n_Item, uint32_t n_Shift) const
  {
    m_n_TextItem = n_Item;
    m_n_Shift = n_Shift;
  }

  CT_RTF_Text* m_pco_Text = nullptr;  // the text that holds the item; null in none
  mutable uint32_t m_n_TextItem = 0;  // 1-based index there when last set; 0 in none
  mutable uint32_t m_n_Shift = 0;     // the text's item shift count then
  void* m_pv_Data = nullptr;          // the caller's, never interpreted; copied with the item
};

class QLX_TEXT_API CT_RTF_Position : public CT_RTF_Item
{
  QLX_TYPE(CT_RTF_Position)
  QLX_CLASS_POOL
public:
  CT_RTF_Position() = default;
  // Same data pointer, in no text and no mark.
  explicit CT_RTF_Position(const CT_RTF_Position* pcco_Other) : CT_RTF_Item(pcco_Other) {}
  explicit CT_RTF_Position(CT_Type* pco_Type);
  // Leaves its mark and its text.
  ~CT_RTF_Position() override;
  CT_RTF_Position(const CT_RTF_Position&) = default;
  CT_RTF_Position& operator=(const CT_RTF_Position&) = default;

  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // Both without mark, or both with similar marks at the same slot.
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The item print, " <position:slot>", then the mark's print.
  void vv_Print(unsigned n_Level) const override;

  CT_RTF_Mark* pco_GetMark() const { return m_pco_Mark; }
  // The 1-based place in its text's position list (0 in none); checked.
  unsigned n_GetTextPosition() const;
  unsigned n_GetMarkPosition() const { return m_n_MarkPosition; }
  void v_Copy(const CT_RTF_Position*) {}

  static void sv_Init();

private:
  friend class CT_RTF_Text;
  friend class CT_RTF_Mark;
  // Leaves mark and text (the destructor's and vv_Set's common part).
  void v_Leave();

  void v_SetTextPosition(unsigned n_Place, uint32_t n_Shift) const
  {
    m_n_TextPosition = n_Place;
    m_n_PositionShift = n_Shift;
  }

  mutable uint32_t m_n_TextPosition = 0;   // 1-based place in the text's position list when last set; 0 in none
  mutable uint32_t m_n_PositionShift = 0;  // the text's position shift count then
  CT_RTF_Mark* m_pco_Mark = nullptr;
  uint32_t m_n_MarkPosition = 0;  // the slot of the mark that holds it; 0 in none
};

class QLX_TEXT_API CT_RTF_Mark
{
  QLX_TYPE_ROOT(CT_RTF_Mark)
  QLX_CLASS_POOL
public:
  // n_Maximum empty slots (0: unbounded, slots added as needed); no text.
  explicit CT_RTF_Mark(unsigned n_Maximum) : m_n_MaxPositions(n_Maximum), m_apco_Slots(n_Maximum, nullptr) {}
  // An empty mark with the other's maximum.
  explicit CT_RTF_Mark(const CT_RTF_Mark* pcco_Other) : CT_RTF_Mark(pcco_Other->m_n_MaxPositions) {}
  explicit CT_RTF_Mark(CT_Type* pco_Type);
  // Deletes every position still held, from the highest slot down.
  virtual ~CT_RTF_Mark();
  CT_RTF_Mark(const CT_RTF_Mark&) = delete;
  CT_RTF_Mark& operator=(const CT_RTF_Mark&) = delete;

  // Deletes every held position; the slots stay, empty.
  virtual void vv_Set();
  void v_Set(const CT_RTF_Mark*) { vv_Set(); }
  // An empty mark of the same class and maximum; the caller owns it.
  virtual CT_RTF_Mark* vpco_Copy() const;
  // Equal maximum and the same run-time type.
  virtual bool vb_IsSimilar(const CT_RTF_Mark* pcco_Other) const;
  // "<mark:i:j:...>" with the item index of each slot's position (0 empty).
  virtual void vv_Print() const;
  // First "slot:" for each slot (last to first) that holds the position.
  void v_Print(const CT_RTF_Position* pcco_Position) const;

  CT_RTF_Text* pco_GetText() const { return m_pco_Text; }
  unsigned n_GetPositions() const { return m_n_Positions; }
  unsigned n_GetMaxPositions() const { return m_n_MaxPositions; }
  unsigned n_GetSlots() const { return static_cast<unsigned>(m_apco_Slots.size()); }

  // A slot index by the In rule, counted from the maximum (bounded) or from
  // the last slot (unbounded).
  int n_Position(int i) const { return i > 0 ? i : static_cast<int>(n_GetSlots()) + 1 + i; }
  // The position in a slot; null when empty or outside the slots.
  CT_RTF_Position* pco_InGetPosition(int i) const { return pco_AtGetPosition(static_cast<unsigned>(n_Position(i))); }
  CT_RTF_Position* pco_AtGetPosition(unsigned n_Slot) const
  {
    return n_Slot >= 1 && n_Slot <= m_apco_Slots.size() ? m_apco_Slots[n_Slot - 1] : nullptr;
  }
  // The item index of the position in a slot, 0 when the slot is empty.
  unsigned n_InGetPosition(int i) const;
  // The first filled slot scanning from `from` towards `to`, both included;
  // (1, -1) is the first position in text order, (-1, 1) the last.
  CT_RTF_Position* pco_InGetPosition(int i_From, int i_To) const
  {
    return pco_AtGetPosition(static_cast<unsigned>(n_Position(i_From)), static_cast<unsigned>(n_Position(i_To)));
  }
  CT_RTF_Position* pco_AtGetPosition(unsigned n_From, unsigned n_To) const;

  // Puts the position into a slot (it must be empty, or beyond the last
  // slot of an unbounded mark); the mark takes the position's text when it
  // has none.
  void v_InTakePosition(int i, CT_RTF_Position* pco_Position)
  {
    v_AtTakePosition(static_cast<unsigned>(n_Position(i)), pco_Position);
  }
  void v_AtTakePosition(unsigned n_Slot, CT_RTF_Position* pco_Position);
  // Fills a slot; an unbounded mark grows up to it. Sets the position's
  // mark and slot and counts it.
  void v_AtSetAddPosition(unsigned n_Slot, CT_RTF_Position* pco_Position);
  // Inserts the position in item order (after all held positions with equal
  // or smaller index), shifting the later slots. A bounded mark drops an
  // empty last slot to make room; a full bounded mark takes nothing.
  void v_TakePosition(CT_RTF_Position* pco_Position);
  // Empties a slot (the slot stays) and returns its position (null when it
  // was empty); the mark forgets its text when no position is left.
  CT_RTF_Position* pco_InGivePosition(int i) { return pco_AtGivePosition(static_cast<unsigned>(n_Position(i))); }
  CT_RTF_Position* pco_AtGivePosition(unsigned n_Slot);
  // The same by position; the slot it had, 0 when it is not held here.
  unsigned n_GivePosition(CT_RTF_Position* pco_Position);

  // Every item strictly between the items of slots 1 and 2 is a position or
  // a unit group.
  bool b_IsEmpty() const;
  // The item indexes of the first and last positions lie within from..to.
  // The mark must hold a position.
  bool b_IsInRange(int i_From, int i_To) const;
  // True when the position may go into the slot without breaking the
  // ascending order.
  bool b_IsValidAtPosition(unsigned n_Slot, const CT_RTF_Position* pcco_Position) const;

  static void sv_Init();

private:
  friend class CT_RTF_Text;

  CT_RTF_Text* m_pco_Text = nullptr;           // the text of the positions; null with none
  uint32_t m_n_Positions = 0;                  // filled slots
  uint32_t m_n_MaxPositions = 0;               // fixed slot count; 0 unbounded
  std::vector<CT_RTF_Position*> m_apco_Slots;  // owned positions, 1-based by slot; may be null
};

inline unsigned CT_RTF_Item::n_GetTextItem() const
{
  if (!m_pco_Text)
    return m_n_TextItem;
  const std::vector<CT_RTF_Item*>& apco = m_pco_Text->m_apco_Items;
  if (m_n_TextItem - 1u < apco.size() && apco[m_n_TextItem - 1] == this)
    return m_n_TextItem;
  return m_pco_Text->n_FindItem(this);
}

inline unsigned CT_RTF_Position::n_GetTextPosition() const
{
  const CT_RTF_Text* pcco_Text = pco_GetText();
  if (!pcco_Text || m_n_TextPosition == 0)
    return m_n_TextPosition;
  const std::vector<CT_RTF_Position*>& apco = pcco_Text->m_apco_Positions;
  if (m_n_TextPosition - 1u < apco.size() && apco[m_n_TextPosition - 1] == this)
    return m_n_TextPosition;
  return pcco_Text->n_FindPosition(this);
}
