// Random operations on three texts, checked after every step against a
// plain reference model (vectors of items and slot lists) and against the
// model's own invariant checker. The reference is written from the
// operations' contracts, not from their code. The items are of every kind:
// plain items, strings, special characters, control items and groups whose
// content holds marked positions and a nested group with a mark of its own,
// so copies and moves must be deep and keep every content's owner.
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Applies one random edit at a time to real texts and to plain vectors, then compares the two.
// Each step picks an operation and a text; the operation's method calls the real text with an
// index, resolves that index with n_Resolve and repeats the effect on the reference lists. A
// comparison then pairs real marks with reference marks while it goes through the items. The
// operations draw from one seeded generator, so an added or removed draw changes the steps after
// it. Items and emptied marks that are in no text are kept in two lists, which the model must
// delete.
constexpr int cn_Texts = 3;
// A threshold, not a hard limit: a text that has reached it gets a deletion instead of the drawn
// operation, but a copy into a text of 39 items can still take it well past 40.
constexpr int cn_MaxItems = 40;

// The values run from 0 without gaps and ek_Kinds stays last, because v_TakeNew draws a kind from
// 0 to ek_Kinds - 1. A position is no kind; its reference item carries ek_Plain and b_Position.
enum et_Kind
{
  ek_Plain,
  ek_String,
  ek_Special,
  ek_Control,
  ek_Group,
  ek_Kinds
};

// The exact type o_Check expects for a kind. A new kind needs a case here and in pco_NewItem; left
// out of both, it would pass the check as a plain item and test nothing new.
const CT_Type* pcco_KindType(int n_Kind)
{
  switch (n_Kind)
  {
  case ek_String:
    return CT_RTF_StringItem::spcco_GetType();
  case ek_Special:
    return CT_RTF_SpecialItem::spcco_GetType();
  case ek_Control:
    return CT_RTF_ControlItem::spcco_GetType();
  case ek_Group:
    return CT_RTF_Group::spcco_GetType();
  default:
    return CT_RTF_Item::spcco_GetType();
  }
}

// A group's content, the same for equal tags: "g<tag>" a1 <tab> {B1 "in" B2} a2,
// with an unbounded mark a and a bounded mark B inside the nested group.
void v_FillGroup(CT_RTF_Group* pco_Group, uintptr_t n_Tag)
{
  pco_Group->vv_SetControl(CT_RTF_Control::sh_GetControl("fldrslt"));
  CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
  auto* pco_String = new CT_RTF_StringItem;
  *pco_String->pco_GetString() = CT_UString(std::string("g").append(std::to_string(n_Tag)));
  // In-index 0 resolves to one past the last item, so these calls append in order.
  pco_Content->v_InTakeItem(0, pco_String);
  auto* pco_First = new CT_RTF_Position;
  pco_Content->v_InTakeItem(0, pco_First);
  auto* pco_Tab = new CT_RTF_SpecialItem;
  pco_Tab->v_SetID(CT_RTF_SpecialItem::es_Tab);
  pco_Content->v_InTakeItem(0, pco_Tab);
  auto* pco_Nested = new CT_RTF_Group;
  CT_RTF_Text* pco_Inner = pco_Nested->pcco_GetContent();
  auto* pco_Bounded = new CT_RTF_Mark(2u);
  pco_Inner->v_InTakeItem(0, new CT_RTF_Position);
  pco_Inner->v_InTakeItem(0, new CT_RTF_StringItem);
  pco_Inner->v_InTakeItem(0, new CT_RTF_Position);
  // Positions are counted apart from other items: number 2 is the third item here, behind the
  // string. The slots are filled once the positions stand in the text, as v_MarkTake does it too.
  pco_Bounded->v_AtTakePosition(1, pco_Inner->pco_AtGetPosition(1));
  pco_Bounded->v_AtTakePosition(2, pco_Inner->pco_AtGetPosition(2));
  pco_Content->v_InTakeItem(0, pco_Nested);
  auto* pco_Last = new CT_RTF_Position;
  pco_Content->v_InTakeItem(0, pco_Last);
  auto* pco_Mark = new CT_RTF_Mark(0u);
  pco_Mark->v_TakePosition(pco_First);
  pco_Mark->v_TakePosition(pco_Last);
}

// The caller owns the new item until a text takes it.
CT_RTF_Item* pco_NewItem(int n_Kind, uintptr_t n_Tag)
{
  CT_RTF_Item* pco = nullptr;
  switch (n_Kind)
  {
  case ek_String:
  {
    auto* pco_String = new CT_RTF_StringItem;
    *pco_String->pco_GetString() = CT_UString(std::to_string(n_Tag));
    pco = pco_String;
    break;
  }
  case ek_Special:
  {
    auto* pco_Special = new CT_RTF_SpecialItem;
    // Keeps the code within 0 to 127; tag 130 gives 2. o_Check does not compare the code, just the
    // type and the tag.
    pco_Special->v_SetCharacterCode(static_cast<int>(n_Tag % 128));
    pco = pco_Special;
    break;
  }
  case ek_Control:
  {
    auto* pco_Controls = new CT_RTF_ControlItem;
    pco_Controls->pco_GetControls()->v_AtTakeItem(0, CT_RTF_Control::sh_GetControl("li"), static_cast<int>(n_Tag));
    pco = pco_Controls;
    break;
  }
  case ek_Group:
  {
    auto* pco_Group = new CT_RTF_Group;
    v_FillGroup(pco_Group, n_Tag);
    pco = pco_Group;
    break;
  }
  default:
    pco = new CT_RTF_Item;
    break;
  }
  // The tag is how o_Check recognises the item later, whatever its kind.
  pco->v_SetData(reinterpret_cast<void*>(n_Tag));
  return pco;
}

// Every group in the text and below owns its content and every content is sound.
bool b_ContentsSound(const CT_RTF_Text& o_Text)
{
  // The type query gives null for an item that is no group, so those are passed over. The
  // recursion ends at a content without groups, here the content of the nested group.
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const auto* pcco =
          static_cast<const CT_RTF_Group*>(o_Text.pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
      if (pcco->pcco_GetContent()->pco_GetGroup() != pcco || !pcco->pcco_GetContent()->b_IsValid() ||
          !b_ContentsSound(*pcco->pcco_GetContent()))
        return false;
  return true;
}

// What the real item at the same place must look like. A copy gets a new n_Id but keeps n_Tag, so
// tags repeat and ids do not. For a marked item n_Slot counts from 1 and the mark's
// an_Slots[n_Slot - 1] equals n_Id; without a mark both n_Mark and n_Slot are 0.
struct st_RItem
{
  int n_Id;         // unique per reference item
  uintptr_t n_Tag;  // the data pointer (copies keep it)
  bool b_Position;
  int n_Mark;       // 0: none
  unsigned n_Slot;  // 0: none
  int n_Kind;       // et_Kind of an item that is no position
};

struct st_RMark
{
  unsigned n_Max;             // 0: unbounded
  // Held slots are in item order. Emptying a slot writes 0 and keeps the length, for unbounded
  // marks too, since o_Check compares the length with the real mark's slot count.
  std::vector<int> an_Slots;  // item ids, 0 empty
  int n_Text;                 // -1 while it holds nothing
};

// Between steps, element k - 1 of m_aao_Ref[t] describes item k of m_ao_Texts[t]. An operation
// must change both sides alike or leave both alone.
class CT_Model
{
public:
  explicit CT_Model(unsigned n_Seed) : m_o_Random(n_Seed) {}

  // Deletes just what no text holds. The two lists cannot share an object's parts, because v_Give
  // never gives out a position that is in a mark.
  ~CT_Model()
  {
    for (auto& [pco, n] : m_ao_FreeMarks)
      delete pco;
    for (auto& [pco, so] : m_ao_Given)
      delete pco;
  }

  void v_Step()
  {
    // Eleven equally likely numbers; marking has two of them, 7 and 8, so that marks build up
    // faster than v_MarkGive empties them.
    const int n_Op = n_Pick(0, 10);
    const int t = n_Pick(0, cn_Texts - 1);
    const bool b_Full = static_cast<int>(m_aao_Ref[t].size()) >= cn_MaxItems;
    // Kept for the message about a broken reference; a full text counts as operation 6, a
    // deletion.
    m_n_LastOp = b_Full ? 6 : n_Op;
    switch (b_Full ? 6 : n_Op)
    {
    case 0:
    case 1:
      v_TakeNew(t, n_Op == 1);
      break;
    case 2:
      v_Give(t);
      break;
    case 3:
      v_TakeGiven(t);
      break;
    case 4:
      v_Copy(t, n_Pick(0, cn_Texts - 1));
      break;
    case 5:
      v_Move(t, n_Pick(0, cn_Texts - 1));
      break;
    case 6:
      v_Delete(t);
      break;
    case 7:
    case 8:
      v_MarkTake(t);
      break;
    case 9:
      v_MarkGive(t);
      break;
    default:
      v_MoveIntoItself(t);
      break;
    }
  }

  // Compares every text with the reference; describes the first difference.
  std::string o_Check()
  {
    // The reference is checked against itself first, so that a mistake in the model is not
    // reported as one in the text. The mark's existence and the slot count are tested before the
    // slot is read.
    for (int t = 0; t < cn_Texts; ++t)
      for (const st_RItem& so : m_aao_Ref[t])
        if (so.n_Mark && (!m_o_Marks.contains(so.n_Mark) || m_o_Marks.at(so.n_Mark).an_Slots.size() < so.n_Slot ||
                          m_o_Marks.at(so.n_Mark).an_Slots[so.n_Slot - 1] != so.n_Id))
          return "reference broken at mark " + std::to_string(so.n_Mark) + " after op " + std::to_string(m_n_LastOp);
    // Both directions are needed: one map alone would miss either two real marks standing for one
    // reference mark or one real mark standing for two.
    std::map<const CT_RTF_Mark*, int> o_ToRef;
    std::map<int, const CT_RTF_Mark*> o_FromRef;
    for (int t = 0; t < cn_Texts; ++t)
    {
      const CT_RTF_Text& o = m_ao_Texts[t];
      const auto& ao = m_aao_Ref[t];
      if (!o.b_IsValid())
        return "invariants broken in text " + std::to_string(t);
      if (!b_ContentsSound(o))
        return "a group content is broken in text " + std::to_string(t);
      // Must come before the item loop, which reads ao[k - 1] for each real item.
      if (o.n_GetItems() != ao.size())
        return "item count of text " + std::to_string(t);
      for (unsigned k = 1; k <= o.n_GetItems(); ++k)
      {
        const CT_RTF_Item* pcco = o.pco_AtGetItem(k);
        const st_RItem& so = ao[k - 1];
        const std::string o_Where = " at item " + std::to_string(k) + " of text " + std::to_string(t);
        const bool b_Position = pcco->vpv_IsA(CT_RTF_Position::spcco_GetType()) != nullptr;
        if (b_Position != so.b_Position || reinterpret_cast<uintptr_t>(pcco->pv_GetData()) != so.n_Tag)
          return "item differs" + o_Where;
        if (!b_Position)
        {
          // Compares the exact type, so an item of a derived type does not pass for its base.
          if (pcco->vpcco_GetType() != pcco_KindType(so.n_Kind))
            return "item kind differs" + o_Where;
          if (so.n_Kind == ek_Group)
          {
            // A deep copy: the same content as a group made anew for the tag.
            CT_RTF_Group o_Expected;
            // Building the group anew works because no operation edits inside a group; its content
            // depends on the tag alone.
            v_FillGroup(&o_Expected, so.n_Tag);
            const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco);
            if (!pcco_Group->pcco_GetContent()->b_IsSimilar(o_Expected.pcco_GetContent(), CT_RTF_Text::es_CompareAll))
              return "group content differs" + o_Where;
          }
          continue;
        }
        const auto* pcco_Position = static_cast<const CT_RTF_Position*>(pcco);
        const CT_RTF_Mark* pcco_Mark = pcco_Position->pco_GetMark();
        if ((pcco_Mark != nullptr) != (so.n_Mark != 0))
          return "mark membership differs" + o_Where;
        if (!pcco_Mark)
          continue;
        if (pcco_Position->n_GetMarkPosition() != so.n_Slot)
          return "slot differs" + o_Where;
        // The first meeting stores the pair, later ones must agree with it. If a real mark was met
        // as reference mark 4 and now appears where the reference says 7, it_To still holds 4 and
        // the check fails.
        auto [it_To, b_NewTo] = o_ToRef.try_emplace(pcco_Mark, so.n_Mark);
        auto [it_From, b_NewFrom] = o_FromRef.try_emplace(so.n_Mark, pcco_Mark);
        if (it_To->second != so.n_Mark || it_From->second != pcco_Mark)
          return "marks are not one to one" + o_Where;
      }
    }
    for (const auto& [n_Ref, pcco_Mark] : o_FromRef)
    {
      const st_RMark& so = m_o_Marks.at(n_Ref);
      // Held positions and slots are counted apart: a mark bounded to 3 with one position has 1
      // held, a maximum of 3 and 3 slots.
      const auto n_Held =
        static_cast<unsigned>(std::count_if(so.an_Slots.begin(), so.an_Slots.end(), [](int n) { return n != 0; }));
      if (pcco_Mark->n_GetPositions() != n_Held || pcco_Mark->n_GetMaxPositions() != so.n_Max ||
          pcco_Mark->n_GetSlots() != so.an_Slots.size() || pcco_Mark->pco_GetText() != &m_ao_Texts[so.n_Text])
        return "mark " + std::to_string(n_Ref) + " differs";
    }
    // Marks with n_Text -1 are in no text and may be absent. This has to run before o_CheckWalk,
    // which looks up each mark of a text in o_FromRef with at().
    for (const auto& [n_Ref, so] : m_o_Marks)
      if (so.n_Text >= 0 && !o_FromRef.contains(n_Ref))
        return "mark " + std::to_string(n_Ref) + " is missing";
    for (int t = 0; t < cn_Texts; ++t)
      if (std::string o = o_CheckWalk(t, o_FromRef); !o.empty())
        return o;
    return {};
  }

private:
  // The standard leaves the distribution's algorithm open, so a seed repeats its steps with the
  // same standard library but perhaps not with another.
  int n_Pick(int n_Low, int n_High) { return std::uniform_int_distribution<int>(n_Low, n_High)(m_o_Random); }
  // Any In-index of a text with n items that resolves into 1..n + 1.
  int n_AnyInsertIndex(size_t n) { return n_Pick(-static_cast<int>(n), static_cast<int>(n) + 1); }
  // An In-index resolving into 1..n (n > 0), in either form.
  int n_AnyItemIndex(size_t n)
  {
    const int k = n_Pick(1, static_cast<int>(n));
    // The negative form counts from the end: item 2 of 5 becomes -4, and n_Resolve turns -4 back
    // into 5 + 1 - 4 = 2.
    return n_Pick(0, 1) ? k : k - static_cast<int>(n) - 1;
  }
  // Gives the index counted from 1. With 5 items, 0 becomes 6 (the place after the last), -1
  // becomes 5, -5 becomes 1 and -6 becomes 0, which serves as the end of an empty range. The size
  // must be the one before the operation.
  static int n_Resolve(int i, size_t n) { return i > 0 ? i : static_cast<int>(n) + 1 + i; }
  // Counts from 1; 0 means the id is not in this text.
  int n_IndexOf(int t, int n_Id) const
  {
    for (size_t k = 0; k < m_aao_Ref[t].size(); ++k)
      if (m_aao_Ref[t][k].n_Id == n_Id)
        return static_cast<int>(k) + 1;
    return 0;
  }
  // Item indexes of a reference mark's first and last positions.
  std::pair<int, int> o_Span(int n_Mark) const
  {
    // Relies on held slots being in item order, so the first and last filled slots give the ends
    // of the span. A mark that holds nothing gives {0, 0}.
    const st_RMark& so = m_o_Marks.at(n_Mark);
    int n_First = 0, n_Last = 0;
    for (int n_Id : so.an_Slots)
      if (n_Id)
      {
        const int k = n_IndexOf(so.n_Text, n_Id);
        if (!n_First)
          n_First = k;
        n_Last = k;
      }
    return {n_First, n_Last};
  }

  st_RItem so_New(uintptr_t n_Tag, bool b_Position, int n_Kind)
  {
    return {++m_n_LastId, n_Tag, b_Position, 0, 0, n_Kind};
  }

  void v_TakeNew(int t, bool b_Position)
  {
    const int i = n_AnyInsertIndex(m_aao_Ref[t].size());
    const uintptr_t n_Tag = ++m_n_LastTag;
    const int n_Kind = b_Position ? ek_Plain : n_Pick(0, ek_Kinds - 1);
    CT_RTF_Item* pco = b_Position ? new CT_RTF_Position : pco_NewItem(n_Kind, n_Tag);
    // Needed for positions, which do not go through pco_NewItem and would have no tag otherwise.
    pco->v_SetData(reinterpret_cast<void*>(n_Tag));
    m_ao_Texts[t].v_InTakeItem(i, pco);
    // Resolved against the size before the insertion: with 3 items, -1 means 3, so the new item
    // becomes item 3 and the old one moves to 4.
    const int k = n_Resolve(i, m_aao_Ref[t].size());
    m_aao_Ref[t].insert(m_aao_Ref[t].begin() + (k - 1), so_New(n_Tag, b_Position, n_Kind));
  }

  // Gives out an item that is no marked position.
  void v_Give(int t)
  {
    auto& ao = m_aao_Ref[t];
    if (ao.empty())
      return;
    const int i = n_AnyItemIndex(ao.size());
    const int k = n_Resolve(i, ao.size());
    if (ao[k - 1].n_Mark)
      return;
    // The reference item is copied next to the real one, so that v_TakeGiven can put both back
    // with the same id, tag and kind. From here the model owns the item.
    m_ao_Given.emplace_back(m_ao_Texts[t].pco_InGiveItem(i), ao[k - 1]);
    ao.erase(ao.begin() + (k - 1));
  }

  void v_TakeGiven(int t)
  {
    if (m_ao_Given.empty())
      return;
    const size_t n = static_cast<size_t>(n_Pick(0, static_cast<int>(m_ao_Given.size()) - 1));
    // The binding holds copies, which is why the list entry can be erased before they are used.
    auto [pco, so] = m_ao_Given[n];
    m_ao_Given.erase(m_ao_Given.begin() + static_cast<ptrdiff_t>(n));
    const int i = n_AnyInsertIndex(m_aao_Ref[t].size());
    m_ao_Texts[t].v_InTakeItem(i, pco);
    m_aao_Ref[t].insert(m_aao_Ref[t].begin() + (n_Resolve(i, m_aao_Ref[t].size()) - 1), so);
  }

  // A range of a text: sometimes empty (to < from).
  std::pair<int, int> o_AnyRange(size_t n)
  {
    const int i_From = n_AnyItemIndex(n);
    if (n_Pick(0, 9) != 0)
      return {i_From, n_AnyItemIndex(n)};
    // Empty: to resolves to one before from.
    const int n_From = n_Resolve(i_From, n);
    // With 5 items, from 3 gives to 2. From 1 cannot give 0, since that resolves to 6; -6 is
    // passed instead and resolves to 0.
    return {i_From, n_From > 1 ? n_From - 1 : -static_cast<int>(n) - 1};
  }

  // A mark is copied when its whole span lies in the range. Positions of a mark that reaches
  // outside are left out of the copy altogether, not copied without their mark.
  void v_Copy(int d, int s)
  {
    if (m_aao_Ref[s].empty())
      return;
    const auto [i_From, i_To] = o_AnyRange(m_aao_Ref[s].size());
    const int i_At = n_AnyInsertIndex(m_aao_Ref[d].size());
    // For a copy within one text, null and the text's own address are both tried; the reference
    // expects the same result from either.
    const CT_RTF_Text* pcco_Source = s == d && n_Pick(0, 1) ? nullptr : &m_ao_Texts[s];
    m_ao_Texts[d].v_InCopyItems(i_At, i_From, i_To, pcco_Source);

    const auto& ao_Source = m_aao_Ref[s];
    const int n_From = n_Resolve(i_From, ao_Source.size());
    const int n_To = n_Resolve(i_To, ao_Source.size());
    // Gathered first and inserted at the end, because source and destination can be the same
    // vector.
    std::vector<st_RItem> ao_Copies;
    std::map<int, int> o_MarkCopies;  // source mark -> copy, 0 when not copied
    for (int k = n_From; k <= n_To; ++k)
    {
      st_RItem so = ao_Source[k - 1];
      so.n_Id = ++m_n_LastId;
      if (so.n_Mark)
      {
        // Decided once, at the mark's first item in the range; the stored 0 makes its later items
        // be left out too.
        auto [it, b_New] = o_MarkCopies.try_emplace(so.n_Mark, 0);
        if (b_New)
        {
          const auto [n_First, n_Last] = o_Span(so.n_Mark);
          if (n_First >= n_From && n_Last <= n_To)
          {
            const st_RMark& so_Old = m_o_Marks.at(so.n_Mark);
            it->second = ++m_n_LastMark;
            m_o_Marks[it->second] = {so_Old.n_Max, std::vector<int>(so_Old.n_Max, 0), d};
          }
        }
        if (!it->second)
          continue;
        so.n_Mark = it->second;
        auto& an_Slots = m_o_Marks[so.n_Mark].an_Slots;
        // An unbounded copy grows just as far as its last held slot: slots {a, 0, b} give three
        // again, but {a, b, 0} give two.
        if (an_Slots.size() < so.n_Slot)
          an_Slots.resize(so.n_Slot, 0);
        an_Slots[so.n_Slot - 1] = so.n_Id;
      }
      ao_Copies.push_back(so);
    }
    const int n_At = n_Resolve(i_At, m_aao_Ref[d].size());
    m_aao_Ref[d].insert(m_aao_Ref[d].begin() + (n_At - 1), ao_Copies.begin(), ao_Copies.end());
  }

  // Positions of marks that reach outside the range stay behind, in their old order, while the
  // other items move. The real move is made first, so cases where the reference returns early also
  // check that the text did not change.
  void v_DoMove(int d, int s, int i_At, int i_From, int i_To)
  {
    CT_RTF_Text* pco_Source = s == d && n_Pick(0, 1) ? nullptr : &m_ao_Texts[s];
    m_ao_Texts[d].v_InMoveItems(i_At, i_From, i_To, pco_Source);

    auto& ao_Source = m_aao_Ref[s];
    const int n_From = n_Resolve(i_From, ao_Source.size());
    const int n_To = n_Resolve(i_To, ao_Source.size());
    int n_At = n_Resolve(i_At, m_aao_Ref[d].size());
    // A place strictly inside the range changes nothing. The places n_From and n_To + 1 go on,
    // because items that stay behind can still change the order there.
    if (n_To < n_From || (s == d && n_At > n_From && n_At <= n_To))
      return;
    std::vector<st_RItem> ao_Moving, ao_Staying;
    for (int k = n_From; k <= n_To; ++k)
    {
      const st_RItem& so = ao_Source[k - 1];
      bool b_Stays = false;
      if (so.n_Mark)
      {
        const auto [n_First, n_Last] = o_Span(so.n_Mark);
        b_Stays = n_First < n_From || n_Last > n_To;
      }
      (b_Stays ? ao_Staying : ao_Moving).push_back(so);
    }
    if (ao_Moving.empty())
      return;
    ao_Source.erase(ao_Source.begin() + (n_From - 1), ao_Source.begin() + n_To);
    ao_Source.insert(ao_Source.begin() + (n_From - 1), ao_Staying.begin(), ao_Staying.end());
    // The moved items no longer stand before the destination. For range 2 to 4 with item 3 staying
    // and destination 5, two items move and n_At becomes 3, right behind the one that stayed.
    if (s == d && n_At > n_To)
      n_At -= static_cast<int>(ao_Moving.size());
    m_aao_Ref[d].insert(m_aao_Ref[d].begin() + (n_At - 1), ao_Moving.begin(), ao_Moving.end());
    // A moving mark goes as a whole, and the ids in its slots do not change, so its text is the
    // one thing to update.
    for (const st_RItem& so : ao_Moving)
      if (so.n_Mark)
        m_o_Marks[so.n_Mark].n_Text = d;
  }

  void v_Move(int d, int s)
  {
    if (m_aao_Ref[s].empty())
      return;
    const auto [i_From, i_To] = o_AnyRange(m_aao_Ref[s].size());
    v_DoMove(d, s, n_AnyInsertIndex(m_aao_Ref[d].size()), i_From, i_To);
  }

  // A move of a range to a place inside it, or to either of its ends.
  void v_MoveIntoItself(int t)
  {
    const size_t n = m_aao_Ref[t].size();
    if (n < 2)
      return;
    // Two items at least, so that a place strictly inside exists: for range 1 to 2 the
    // destinations are 1, 2 and 3, and 2 is the inner one.
    const int n_From = n_Pick(1, static_cast<int>(n) - 1);
    const int n_To = n_Pick(n_From + 1, static_cast<int>(n));
    v_DoMove(t, t, n_Pick(n_From, n_To + 1), n_From, n_To);
  }

  void v_Delete(int t)
  {
    auto& ao = m_aao_Ref[t];
    if (ao.empty())
      return;
    const auto [i_From, i_To] = o_AnyRange(ao.size());
    m_ao_Texts[t].v_DeleteItemsMarks(i_From, i_To);
    const int n_From = n_Resolve(i_From, ao.size());
    const int n_To = n_Resolve(i_To, ao.size());
    if (n_To < n_From)
      return;
    // Runs before the items are erased, since it reads their marks. A mark that loses its last
    // position here goes with it and is dropped from the reference; it must not enter
    // m_ao_FreeMarks, unlike one emptied by v_MarkGive.
    for (int k = n_From; k <= n_To; ++k)
      if (const st_RItem& so = ao[k - 1]; so.n_Mark)
      {
        st_RMark& so_Mark = m_o_Marks[so.n_Mark];
        so_Mark.an_Slots[so.n_Slot - 1] = 0;
        if (std::all_of(so_Mark.an_Slots.begin(), so_Mark.an_Slots.end(), [](int n) { return n == 0; }))
          m_o_Marks.erase(so.n_Mark);
      }
    ao.erase(ao.begin() + (n_From - 1), ao.begin() + n_To);
  }

  // The real mark of a reference mark that holds positions in text t.
  CT_RTF_Mark* pco_RealMark(int t, int n_Mark)
  {
    // Any item of the mark will do, and the cast holds because marked items are positions.
    for (size_t k = 0; k < m_aao_Ref[t].size(); ++k)
      if (m_aao_Ref[t][k].n_Mark == n_Mark)
        return static_cast<CT_RTF_Position*>(m_ao_Texts[t].pco_AtGetItem(static_cast<unsigned>(k + 1)))->pco_GetMark();
    return nullptr;
  }

  // Puts an unmarked position of text t into a mark: one of the text's own,
  // an emptied one, or a new one, bounded or not.
  void v_MarkTake(int t)
  {
    auto& ao = m_aao_Ref[t];
    std::vector<int> an_Free;
    for (size_t k = 0; k < ao.size(); ++k)
      if (ao[k].b_Position && !ao[k].n_Mark)
        an_Free.push_back(static_cast<int>(k) + 1);
    if (an_Free.empty())
      return;
    const int k = an_Free[static_cast<size_t>(n_Pick(0, static_cast<int>(an_Free.size()) - 1))];
    auto* pco_Position = static_cast<CT_RTF_Position*>(m_ao_Texts[t].pco_AtGetItem(static_cast<unsigned>(k)));

    CT_RTF_Mark* pco_Mark = nullptr;
    int n_Mark = 0;
    std::vector<int> an_Own;
    for (const auto& [n, so] : m_o_Marks)
      if (so.n_Text == t)
        an_Own.push_back(n);
    // When the list for the drawn choice is empty, a new mark is made instead.
    const int n_Choice = n_Pick(0, 2);
    if (n_Choice == 0 && !an_Own.empty())
    {
      n_Mark = an_Own[static_cast<size_t>(n_Pick(0, static_cast<int>(an_Own.size()) - 1))];
      pco_Mark = pco_RealMark(t, n_Mark);
    }
    else if (n_Choice == 1 && !m_ao_FreeMarks.empty())
    {
      std::tie(pco_Mark, n_Mark) = m_ao_FreeMarks.back();
      m_ao_FreeMarks.pop_back();
    }
    else
    {
      // 0 makes an unbounded mark, 1 to 3 a bounded one with that many slots.
      const unsigned n_Max = static_cast<unsigned>(n_Pick(0, 3));
      pco_Mark = new CT_RTF_Mark(n_Max);
      n_Mark = ++m_n_LastMark;
      m_o_Marks[n_Mark] = {n_Max, std::vector<int>(n_Max, 0), -1};
    }
    st_RMark& so_Mark = m_o_Marks[n_Mark];
    const bool b_WasEmpty = so_Mark.n_Text < 0;
    if (so_Mark.n_Max == 0)
    {
      // Inserted in item order: before the first held position further on.
      pco_Mark->v_TakePosition(pco_Position);
      // Empty slots are passed over, so the new position lands directly before the next held one:
      // slots {a, 0, b} with a position between a and b become {a, 0, x, b}.
      size_t n_Slot = so_Mark.an_Slots.size();
      for (size_t j = 0; j < so_Mark.an_Slots.size(); ++j)
        if (so_Mark.an_Slots[j] && n_IndexOf(t, so_Mark.an_Slots[j]) > k)
        {
          n_Slot = j;
          break;
        }
      so_Mark.an_Slots.insert(so_Mark.an_Slots.begin() + static_cast<ptrdiff_t>(n_Slot), ao[k - 1].n_Id);
      // Slots from the new one on have shifted, so their items need new numbers; b above goes from
      // 3 to 4.
      for (size_t j = n_Slot; j < so_Mark.an_Slots.size(); ++j)
        if (so_Mark.an_Slots[j])
          ao[static_cast<size_t>(n_IndexOf(t, so_Mark.an_Slots[j])) - 1].n_Slot = static_cast<unsigned>(j + 1);
    }
    else
    {
      // A bounded mark: an empty slot, when the order allows it.
      const unsigned n_Slot = static_cast<unsigned>(n_Pick(1, static_cast<int>(so_Mark.n_Max)));
      bool b_Valid = so_Mark.an_Slots[n_Slot - 1] == 0;
      // Held lower slots must not lie behind item k, held higher ones not before it. With slot 1
      // held at item 4, slot 2 is refused for a position at item 2.
      for (unsigned j = 1; j <= so_Mark.n_Max && b_Valid; ++j)
        if (const int n_Id = so_Mark.an_Slots[j - 1]; n_Id && j != n_Slot)
          b_Valid = j < n_Slot ? n_IndexOf(t, n_Id) <= k : n_IndexOf(t, n_Id) >= k;
      // The real mark's answer is compared for empty slots alone; for a held slot nothing is asked
      // and nothing is taken.
      if (so_Mark.an_Slots[n_Slot - 1] == 0)
      {
        EXPECT_EQ(pco_Mark->b_IsValidAtPosition(n_Slot, pco_Position), b_Valid) << "slot " << n_Slot;
      }
      if (b_Valid)
      {
        pco_Mark->v_AtTakePosition(n_Slot, pco_Position);
        so_Mark.an_Slots[n_Slot - 1] = ao[k - 1].n_Id;
        ao[k - 1].n_Slot = n_Slot;
      }
    }
    if (so_Mark.n_Text < 0 &&
        std::any_of(so_Mark.an_Slots.begin(), so_Mark.an_Slots.end(), [](int n) { return n != 0; }))
      so_Mark.n_Text = t;
    // Serves both branches by looking for the id in the slots. After a refusal it is not there,
    // and the item stays without a mark.
    for (size_t j = 0; j < so_Mark.an_Slots.size(); ++j)
      if (so_Mark.an_Slots[j] == ao[k - 1].n_Id)
      {
        ao[k - 1].n_Mark = n_Mark;
        ao[k - 1].n_Slot = static_cast<unsigned>(j + 1);
      }
    // A mark without positions is reachable through no text, so it has to be listed for later use
    // and for the destructor.
    if (b_WasEmpty && so_Mark.n_Text < 0)
      m_ao_FreeMarks.emplace_back(pco_Mark, n_Mark);
  }

  // Empties a slot of one of the text's marks.
  void v_MarkGive(int t)
  {
    auto& ao = m_aao_Ref[t];
    std::vector<int> an_Marked;
    for (size_t k = 0; k < ao.size(); ++k)
      if (ao[k].n_Mark)
        an_Marked.push_back(static_cast<int>(k) + 1);
    if (an_Marked.empty())
      return;
    const int k = an_Marked[static_cast<size_t>(n_Pick(0, static_cast<int>(an_Marked.size()) - 1))];
    auto* pco_Position = static_cast<CT_RTF_Position*>(m_ao_Texts[t].pco_AtGetItem(static_cast<unsigned>(k)));
    // Mark and slot number are read before the position is taken out, as they are needed
    // afterwards.
    CT_RTF_Mark* pco_Mark = pco_Position->pco_GetMark();
    st_RItem& so = ao[k - 1];
    st_RMark& so_Mark = m_o_Marks[so.n_Mark];
    const unsigned n_Slot = so.n_Slot;
    // The call inside the expectation is the operation itself, not an extra check.
    EXPECT_EQ(pco_Mark->pco_AtGivePosition(n_Slot), pco_Position);
    so_Mark.an_Slots[n_Slot - 1] = 0;
    if (std::all_of(so_Mark.an_Slots.begin(), so_Mark.an_Slots.end(), [](int n) { return n == 0; }))
    {
      so_Mark.n_Text = -1;
      // The emptied mark now belongs to the test, and v_MarkTake may fill it again in any text.
      // so.n_Mark is still needed here, hence its reset comes after.
      m_ao_FreeMarks.emplace_back(pco_Mark, so.n_Mark);
    }
    so.n_Mark = 0;
    so.n_Slot = 0;
  }

  // The walks visit the text's marks once each: forward in the order of
  // their first positions, backward in the reverse order of their last.
  std::string o_CheckWalk(int t, const std::map<int, const CT_RTF_Mark*>& o_FromRef)
  {
    std::vector<std::pair<int, const CT_RTF_Mark*>> ao_ByFirst, ao_ByLast;
    for (const auto& [n, so] : m_o_Marks)
      if (so.n_Text == t)
      {
        ao_ByFirst.emplace_back(o_Span(n).first, o_FromRef.at(n));
        // Negated so that an ascending sort puts the last end first. Marks over items 1 to 6 and 2
        // to 4 get keys -6 and -4, so the wider one leads both walks. A position is in one mark at
        // most, so keys do not tie.
        ao_ByLast.emplace_back(-o_Span(n).second, o_FromRef.at(n));
      }
    std::sort(ao_ByFirst.begin(), ao_ByFirst.end());
    std::sort(ao_ByLast.begin(), ao_ByLast.end());
    for (int n_Step : {1, -1})
    {
      const auto& ao_Expected = n_Step > 0 ? ao_ByFirst : ao_ByLast;
      size_t n = 0;
      // Null starts the walk and null ends it. A surplus or wrong mark fails inside the loop, a
      // missing one at the count below.
      for (const CT_RTF_Mark* pcco = m_ao_Texts[t].pco_OfGetMark(n_Step, nullptr); pcco;
           pcco = m_ao_Texts[t].pco_OfGetMark(n_Step, pcco), ++n)
        if (n >= ao_Expected.size() || ao_Expected[n].second != pcco)
          return "mark walk " + std::to_string(n_Step) + " of text " + std::to_string(t) + " at mark " +
                 std::to_string(n);
      if (n != ao_Expected.size())
        return "mark walk " + std::to_string(n_Step) + " of text " + std::to_string(t) + " ends early";
    }
    return {};
  }

  std::mt19937 m_o_Random;
  CT_RTF_Text m_ao_Texts[cn_Texts];
  std::vector<st_RItem> m_aao_Ref[cn_Texts];
  std::map<int, st_RMark> m_o_Marks;                          // reference marks by id
  std::vector<std::pair<CT_RTF_Mark*, int>> m_ao_FreeMarks;   // emptied marks: the test owns them
  std::vector<std::pair<CT_RTF_Item*, st_RItem>> m_ao_Given;  // given-out items: the test owns them
  int m_n_LastOp = 0;
  // The counters are raised before use, so ids, marks and tags start at 1 and 0 stays free to mean
  // none or an empty slot.
  int m_n_LastId = 0;
  int m_n_LastMark = 0;
  uintptr_t m_n_LastTag = 0;
};
}  // namespace

TEST(TextModelRandom, MatchesTheReferenceAfterEveryStep)
{
  for (unsigned n_Seed = 1; n_Seed <= 12; ++n_Seed)
  {
    SCOPED_TRACE("seed " + std::to_string(n_Seed));
    // A new model for each seed, so no text, mark or given-out item carries over and a failing
    // seed can be run alone.
    CT_Model o_Model(n_Seed);
    for (int n_Step = 1; n_Step <= 3000; ++n_Step)
    {
      o_Model.v_Step();
      const std::string o_Fault = o_Model.o_Check();
      // Stops the whole test at the first difference, as later steps would build on texts that no
      // longer match. The trace names the seed, also for expectations that fail inside v_Step.
      ASSERT_EQ(o_Fault, "") << "step " << n_Step;
    }
  }
}
