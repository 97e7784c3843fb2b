/*
 * Cuts the content of index entries, contents entries and fields into parts and remembers where
 * each part is. The work happens in each class's vv_SetContent: the base group stores the text, a
 * scan over its items gathers control words and special groups, and the members then point at
 * items, or hold index ranges, in that same content. The content owns these items, so the members
 * are cleared before the base changes it and go stale if it is edited from elsewhere. Entries take
 * parts out during the scan and put them back behind the text, while a field leaves its groups in
 * place. The last class is a group that carries a buffer and cuts nothing.
 */
#include "Foundation/Text/RTF/Model/Field.h"

#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <string_view>
#include <vector>

QLX_DEFINE_TYPE(CT_RTF_IndexEntry, CT_RTF_Group)
QLX_DEFINE_CLASS_POOL(CT_RTF_IndexEntry, 32)
QLX_DEFINE_TYPE(CT_RTF_ContentsEntry, CT_RTF_Group)
QLX_DEFINE_CLASS_POOL(CT_RTF_ContentsEntry, 32)
QLX_DEFINE_TYPE(CT_RTF_Field, CT_RTF_Group)
QLX_DEFINE_CLASS_POOL(CT_RTF_Field, 32)
QLX_DEFINE_TYPE(CT_RTF_BlackBox, CT_RTF_Group)
QLX_DEFINE_CLASS_POOL(CT_RTF_BlackBox, 32)

namespace
{
// The words the kinds look for; known handles never change.
struct st_Words
{
  unsigned h_IndexEntry = CT_RTF_Control::sh_GetControl("xe");
  unsigned h_PageText = CT_RTF_Control::sh_GetControl("txe");
  unsigned h_Bookmark = CT_RTF_Control::sh_GetControl("rxe");
  unsigned h_ContentsEntry = CT_RTF_Control::sh_GetControl("tc");
  unsigned h_Field = CT_RTF_Control::sh_GetControl("field");
  unsigned h_Alternative = CT_RTF_Control::sh_GetControl("fldalt");
  unsigned h_Instruction = CT_RTF_Control::sh_GetControl("fldinst");
  unsigned h_Result = CT_RTF_Control::sh_GetControl("fldrslt");
};

const st_Words& so_Words()
{
  // Built on the first call rather than during static initialisation, whose order across source
  // files is not fixed. The sv_Init methods of the entries and the field call this to look the
  // words up early.
  static const st_Words so;
  return so;
}

// A plain group with the word.
CT_RTF_Group* pco_PlainGroup(CT_RTF_Item* pco_Item, unsigned h_Control)
{
  auto* pco = pco_IsA<CT_RTF_Group>(pco_Item);
  return pco && pco->h_GetControl() == h_Control ? pco : nullptr;
}

// The items the content scan visits, each once: from after a paragraph
// marker at the head of the content (or the first item) to the last. The
// scan moves, takes out and deletes items as it goes, so it walks a copy of
// the list rather than indices.
unsigned n_ScanStart(const CT_RTF_Text* pcco_Content)
{
  // With a paragraph marker at 1 the scan starts at 2, without one at 1.
  const CT_RTF_Item* pcco_Paragraph = pcco_Content->pco_GetParagraph();
  return pcco_Paragraph ? pcco_Paragraph->n_GetTextItem() + 1 : 1;
}

std::vector<CT_RTF_Item*> ao_ScanItems(const CT_RTF_Text* pcco_Content)
{
  // The pointers stay good because a scan deletes only the current item or one it has already
  // passed. Items added meanwhile are not in the copy and are not visited.
  std::vector<CT_RTF_Item*> ao;
  for (unsigned n = n_ScanStart(pcco_Content); n <= pcco_Content->n_GetItems(); ++n)
    ao.push_back(pcco_Content->pco_AtGetItem(n));
  return ao;
}

// The entries' rule for a control item met by the scan: the first one is
// taken out of the content and kept; each later one gives its words to it
// and is deleted.
void v_TakeControls(CT_RTF_Text* pco_Content, CT_RTF_ControlItem* pco_Item, CT_RTF_ControlItem** ppco_Controls)
{
  const int n = static_cast<int>(pco_Item->n_GetTextItem());
  // Once given out, the item belongs to no text until the caller puts it back with v_InTakeItem.
  if (!*ppco_Controls)
  {
    *ppco_Controls = static_cast<CT_RTF_ControlItem*>(pco_Content->pco_InGiveItem(n));
    return;
  }
  (*ppco_Controls)->pco_GetControls()->v_AtTake(0, pco_Item->pco_GetControls());
  pco_Content->v_DeleteItemsMarks(n, n);
}

// An item the scan takes out leaves the items on both sides of it side by
// side: notes the one before it (once) as a seam.
void v_NoteSeam(const CT_RTF_Text* pcco_Content, unsigned n, std::vector<CT_RTF_Item*>* papco_Seams)
{
  // The first item has nothing before it, so no seam can arise.
  if (n <= 1)
    return;
  CT_RTF_Item* pco_Before = pcco_Content->pco_AtGetItem(n - 1);
  // For a string, two control items and a string, both control items are met at 2 with the same
  // string before them, which is noted once. Comparing with the last entry is enough, as the scan
  // only goes forward.
  if (papco_Seams->empty() || papco_Seams->back() != pco_Before)
    papco_Seams->push_back(pco_Before);
}

// Strings of one formatting that met at a seam are one string, as they are
// written together and read back. From the last seam back, so that a join
// deletes no seam still to come.
void v_JoinAtSeams(CT_RTF_Text* pco_Content, const std::vector<CT_RTF_Item*>& apco_Seams)
{
  for (auto it = apco_Seams.rbegin(); it != apco_Seams.rend(); ++it)
  {
    // The index is read only now, since the scan has shifted items after the seam was noted. For
    // three equal strings A, B and D with seams at A and B, B first takes in D, then A takes in B.
    const int n = static_cast<int>((*it)->n_GetTextItem());
    pco_Content->v_MergeStringItems(n, n + 1);
  }
}

// Replaces a kept group by a newer one, deleting the older from wherever it
// is (in the content, or given out of it).
void v_Replace(CT_RTF_Group** ppco_Kept, CT_RTF_Group* pco_New, bool b_InContent)
{
  // The newest group wins. b_InContent must match where the old one is: a group in a text is
  // deleted through that text, one given out belongs to the caller and is deleted directly.
  if (CT_RTF_Group* pco_Old = *ppco_Kept)
  {
    if (b_InContent)
    {
      const int n = static_cast<int>(pco_Old->n_GetTextItem());
      pco_Old->pco_GetText()->v_DeleteItemsMarks(n, n);
    }
    else
      delete pco_Old;
  }
  *ppco_Kept = pco_New;
}

// The content of a group with the range 1..count; null when there is no
// group or it is empty.
const CT_RTF_Text* pcco_WholeContent(const CT_RTF_Group* pcco_Group, unsigned* pn_From, unsigned* pn_To)
{
  // On null the two bounds are not written.
  if (!pcco_Group || pcco_Group->pcco_GetContent()->n_GetItems() == 0)
    return nullptr;
  *pn_From = 1;
  *pn_To = pcco_Group->pcco_GetContent()->n_GetItems();
  return pcco_Group->pcco_GetContent();
}

void v_PrintIndex(unsigned n_Level, const char* qccz_Name, const CT_RTF_Item* pcco_Item)
{
  // Lets callers pass a part without checking whether it exists.
  if (!pcco_Item)
    return;
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
  CT_RTF_Out::sv_Output("[%s:%u]", qccz_Name, pcco_Item->n_GetTextItem());
}
}  // namespace

// ---- CT_RTF_IndexEntry ----

void CT_RTF_IndexEntry::sv_Init()
{
  // Function-local, so the object for the type is made once, however often this is called.
  static CT_RTF_IndexEntry so_Object(&sco_Type);
  so_Words();
}

CT_RTF_IndexEntry::CT_RTF_IndexEntry()
{
  // The qualified calls go straight to the base versions without virtual dispatch. The ID length
  // leaves out the terminator.
  CT_RTF_Group::vv_SetControl(so_Words().h_IndexEntry);
  CT_RTF_Group::vv_SetID("XE", 2);
}

CT_RTF_IndexEntry::CT_RTF_IndexEntry(const CT_RTF_IndexEntry* pcco_Other) : CT_RTF_Group(pcco_Other)
{
  // While the base constructor runs, virtual calls don't reach this class, so the copied content
  // is cut here. The pointers are found anew instead of copied, since those of the other entry
  // point into its own content. The entry passes its own content, which
  // CT_RTF_Group::vv_SetContent must therefore accept.
  vv_SetContent(pcco_GetContent());
}

// For the object in sv_Init only needs the type; neither control word nor ID is set here.
CT_RTF_IndexEntry::CT_RTF_IndexEntry(CT_Type* pco_Type) : CT_RTF_Group(pco_Type) {}

void CT_RTF_IndexEntry::vv_Set()
{
  // Cleared before the base reset, because they point at items of the content. Word and ID are set
  // afterwards, so that a reset entry is still an \xe group.
  m_pco_Controls = nullptr;
  m_pco_Reference = nullptr;
  m_aso_Levels.clear();
  CT_RTF_Group::vv_Set();
  CT_RTF_Group::vv_SetControl(so_Words().h_IndexEntry);
  CT_RTF_Group::vv_SetID("XE", 2);
}

CT_RTF_Item* CT_RTF_IndexEntry::vpco_Copy() const
{
  return new CT_RTF_IndexEntry(this);
}

void CT_RTF_IndexEntry::v_Copy(const CT_RTF_IndexEntry* pcco_Other)
{
  // Copying an entry onto itself would otherwise clear its levels.
  if (pcco_Other == this)
    return;
  m_aso_Levels.clear();
  CT_RTF_Group::v_Copy(pcco_Other);
}

// Takes control items, \rxe and \txe groups out of the content, cuts the remaining text into
// levels at the subentry marks, then puts the parts back. Of several \rxe or \txe groups the last
// one is kept, while the words of all control items are collected in the first.
void CT_RTF_IndexEntry::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  m_pco_Controls = nullptr;
  m_pco_Reference = nullptr;
  m_aso_Levels.clear();
  CT_RTF_Group::vv_SetContent(pcco_Text);
  CT_RTF_Text* pco_Content = pcco_GetContent();
  CT_RTF_Group* pco_Bookmark = nullptr;  // the \rxe group, out of the content until the end
  std::vector<CT_RTF_Item*> apco_Seams;
  for (CT_RTF_Item* pco_Item : ao_ScanItems(pco_Content))
  {
    // Read afresh for each item, as those taken out before it have moved it forward.
    const unsigned n = pco_Item->n_GetTextItem();
    auto* pco_Controls = pco_IsA<CT_RTF_ControlItem>(pco_Item);
    CT_RTF_Group* pco_Mark = pco_PlainGroup(pco_Item, so_Words().h_Bookmark);
    CT_RTF_Group* pco_Page = pco_PlainGroup(pco_Item, so_Words().h_PageText);
    if (!pco_Controls && !pco_Mark && !pco_Page)
      continue;
    // Must come before the item is taken out, while its neighbour can still be found through n.
    v_NoteSeam(pco_Content, n, &apco_Seams);
    if (pco_Controls)
      v_TakeControls(pco_Content, pco_Controls, &m_pco_Controls);
    else
    {
      // The returned pointer is not needed, as pco_Mark or pco_Page already holds it. Kept groups
      // are outside the content at this point, hence false in the next call.
      pco_Content->pco_InGiveItem(static_cast<int>(n));
      v_Replace(pco_Mark ? &pco_Bookmark : &m_pco_Reference, pco_Mark ? pco_Mark : pco_Page, false);
    }
  }
  v_JoinAtSeams(pco_Content, apco_Seams);
  // Counted after the joins, which delete items, and before the parts return, so the levels cover
  // only text.
  const unsigned n_Count = pco_Content->n_GetItems();
  const unsigned n_First = n_ScanStart(pco_Content);
  unsigned n_Start = n_First;
  // A string, two subentry marks and a string give {1, 1}, {3, 2} and {4, 4}; the end before the
  // start marks the empty level between the marks.
  for (unsigned n = n_First; n <= n_Count; ++n)
    if (const auto* pcco = pco_IsA<CT_RTF_SpecialItem>(pco_Content->pco_AtGetItem(n));
        pcco && pcco->eo_GetID() == CT_RTF_SpecialItem::es_Subentry)
    {
      m_aso_Levels.push_back({n_Start, n - 1});
      n_Start = n + 1;
    }
  // The rest after the last mark is always a level, so there is at least one; content with no
  // items gives {1, 0}.
  m_aso_Levels.push_back({n_Start, n_Count});
  // Goes back in behind the text, so the level ranges just recorded stay right. From here on the
  // content owns the parts again.
  for (CT_RTF_Item* pco : {static_cast<CT_RTF_Item*>(m_pco_Reference), static_cast<CT_RTF_Item*>(pco_Bookmark),
                           static_cast<CT_RTF_Item*>(m_pco_Controls)})
    if (pco)
      pco_Content->v_InTakeItem(0, pco);
}

const CT_RTF_Text* CT_RTF_IndexEntry::pcco_AtGetLevel(unsigned n_Level, unsigned* pn_From, unsigned* pn_To) const
{
  // Levels count from 1, and the caller must stay within their number, as nothing is checked here.
  // For an empty level the bounds are still written, but the result is null.
  const st_Level& so = m_aso_Levels[n_Level - 1];
  *pn_From = so.n_From;
  *pn_To = so.n_To;
  return so.n_To < so.n_From ? nullptr : pcco_GetContent();
}

const CT_RTF_Text* CT_RTF_IndexEntry::pcco_GetReference(unsigned* pn_From, unsigned* pn_To) const
{
  return pcco_WholeContent(m_pco_Reference, pn_From, pn_To);
}

void CT_RTF_IndexEntry::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("%s", "<indexentry> ");
  v_PrintIndex(n_Level, "controls", m_pco_Controls);
  // Prints the stored bounds as they are, so an empty level shows an end before its start, such as
  // 3..2.
  for (size_t k = 0; k < m_aso_Levels.size(); ++k)
  {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
    CT_RTF_Out::sv_Output("[level:%zu:%u..%u]", k + 1, m_aso_Levels[k].n_From, m_aso_Levels[k].n_To);
  }
  v_PrintIndex(n_Level, "reference", m_pco_Reference);
}

// ---- CT_RTF_ContentsEntry ----

void CT_RTF_ContentsEntry::sv_Init()
{
  static CT_RTF_ContentsEntry so_Object(&sco_Type);
  so_Words();
}

CT_RTF_ContentsEntry::CT_RTF_ContentsEntry()
{
  CT_RTF_Group::vv_SetControl(so_Words().h_ContentsEntry);
  CT_RTF_Group::vv_SetID("TC", 2);
}

CT_RTF_ContentsEntry::CT_RTF_ContentsEntry(const CT_RTF_ContentsEntry* pcco_Other) : CT_RTF_Group(pcco_Other)
{
  // Needed for the same reason as in the index entry: the base constructor can't fill this class's
  // members.
  vv_SetContent(pcco_GetContent());
}

CT_RTF_ContentsEntry::CT_RTF_ContentsEntry(CT_Type* pco_Type) : CT_RTF_Group(pco_Type) {}

void CT_RTF_ContentsEntry::vv_Set()
{
  m_pco_Controls = nullptr;
  m_n_From = m_n_To = 0;
  CT_RTF_Group::vv_Set();
  CT_RTF_Group::vv_SetControl(so_Words().h_ContentsEntry);
  CT_RTF_Group::vv_SetID("TC", 2);
}

CT_RTF_Item* CT_RTF_ContentsEntry::vpco_Copy() const
{
  return new CT_RTF_ContentsEntry(this);
}

void CT_RTF_ContentsEntry::v_Copy(const CT_RTF_ContentsEntry* pcco_Other)
{
  if (pcco_Other != this)
    CT_RTF_Group::v_Copy(pcco_Other);
}

// Collects the words of all control items in one item behind the text. What remains, apart from a
// paragraph marker at the head, is one level, m_n_From to m_n_To.
void CT_RTF_ContentsEntry::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  m_pco_Controls = nullptr;
  m_n_From = m_n_To = 0;
  CT_RTF_Group::vv_SetContent(pcco_Text);
  CT_RTF_Text* pco_Content = pcco_GetContent();
  std::vector<CT_RTF_Item*> apco_Seams;
  for (CT_RTF_Item* pco_Item : ao_ScanItems(pco_Content))
  {
    // m_n_From needs no later correction: control items before the first other item are gone when
    // it is reached, and later removals and joins happen behind it. With a marker, a control item
    // and a string, the string has moved to 2 by then.
    if (auto* pco_Controls = pco_IsA<CT_RTF_ControlItem>(pco_Item))
    {
      v_NoteSeam(pco_Content, pco_Item->n_GetTextItem(), &apco_Seams);
      v_TakeControls(pco_Content, pco_Controls, &m_pco_Controls);
    }
    else if (m_n_From == 0)
      m_n_From = pco_Item->n_GetTextItem();
  }
  v_JoinAtSeams(pco_Content, apco_Seams);
  // Taken after the joins and before the control item returns, so the level does not include it.
  m_n_To = pco_Content->n_GetItems();
  if (m_pco_Controls)
    pco_Content->v_InTakeItem(0, m_pco_Controls);
}

const CT_RTF_Text* CT_RTF_ContentsEntry::pcco_GetLevel(unsigned* pn_From, unsigned* pn_To) const
{
  // Zero means that the scan met nothing but control items, or nothing at all; the bounds are then
  // not written.
  if (m_n_From == 0)
    return nullptr;
  *pn_From = m_n_From;
  *pn_To = m_n_To;
  return pcco_GetContent();
}

void CT_RTF_ContentsEntry::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("<contentsentry> ");
  v_PrintIndex(n_Level, "controls", m_pco_Controls);
  if (m_n_From != 0)
  {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
    CT_RTF_Out::sv_Output("[level:%u..%u]", m_n_From, m_n_To);
  }
}

// ---- CT_RTF_Field ----

void CT_RTF_Field::sv_Init()
{
  static CT_RTF_Field so_Object(&sco_Type);
  so_Words();
}

CT_RTF_Field::CT_RTF_Field()
{
  // No ID is set here, since a field gets it from its instruction in b_ReadInstruction.
  CT_RTF_Group::vv_SetControl(so_Words().h_Field);
}

CT_RTF_Field::CT_RTF_Field(const CT_RTF_Field* pcco_Other) : CT_RTF_Group(pcco_Other)
{
  vv_SetContent(pcco_GetContent());
}

CT_RTF_Field::CT_RTF_Field(CT_Type* pco_Type) : CT_RTF_Group(pco_Type) {}

void CT_RTF_Field::vv_Set()
{
  // These point into the content, so they are dropped before the base reset.
  m_pco_Controls = nullptr;
  m_pco_Instruction = nullptr;
  m_pco_Result = nullptr;
  CT_RTF_Group::vv_Set();
  CT_RTF_Group::vv_SetControl(so_Words().h_Field);
}

CT_RTF_Item* CT_RTF_Field::vpco_Copy() const
{
  return new CT_RTF_Field(this);
}

void CT_RTF_Field::v_Copy(const CT_RTF_Field* pcco_Other)
{
  if (pcco_Other != this)
    CT_RTF_Group::v_Copy(pcco_Other);
}

// Finds the controls, the instruction and the result of the field. Unlike in the entries, the
// groups stay where they are in the content, and the first control item is moved to its head.
void CT_RTF_Field::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  m_pco_Controls = nullptr;
  m_pco_Instruction = nullptr;
  m_pco_Result = nullptr;
  CT_RTF_Group::vv_SetContent(pcco_Text);
  CT_RTF_Text* pco_Content = pcco_GetContent();
  for (CT_RTF_Item* pco_Item : ao_ScanItems(pco_Content))
  {
    if (auto* pco_Controls = pco_IsA<CT_RTF_ControlItem>(pco_Item))
    {
      const int n = static_cast<int>(pco_Item->n_GetTextItem());
      if (m_pco_Controls)
      {
        // Later control items hand their words to the kept one before they are deleted, so no word
        // is lost.
        m_pco_Controls->pco_GetControls()->v_AtTake(0, pco_Controls->pco_GetControls());
        pco_Content->v_DeleteItemsMarks(n, n);
        continue;
      }
      // First after the head: a controls item before a paragraph marker
      // would hide the marker from every later reading of the content.
      m_pco_Controls = pco_Controls;
      // With a marker at 1 and the controls at 4, the item moves to 2. The scan is not disturbed,
      // as it walks its own list of pointers.
      if (const int n_First = static_cast<int>(n_ScanStart(pco_Content)); n != n_First)
        pco_Content->v_InMoveItems(n_First, n, n, nullptr);
    }
    else if (CT_RTF_Group* pco = pco_PlainGroup(pco_Item, so_Words().h_Instruction))
    {
      // A later \fldinst group replaces an earlier one, which is deleted from the content, and the
      // ID is read again from the new one.
      v_Replace(&m_pco_Instruction, pco, true);
      // On failure the scan stops here: the content stays set, but items after the instruction are
      // not looked at, so a result group behind it is not recorded.
      if (!b_ReadInstruction())
      {
        QLX_ADD_LOCATION();
        return;
      }
    }
    else if (CT_RTF_Group* pco_Result = pco_PlainGroup(pco_Item, so_Words().h_Result))
      v_Replace(&m_pco_Result, pco_Result, true);
  }
}

// Makes the controls item when the instruction needs one before the scan has met any. As
// m_pco_Controls is then set, a control item met later gives its words to this one.
CT_RTF_ControlItem* CT_RTF_Field::pco_NeedControls()
{
  if (m_pco_Controls)
    return m_pco_Controls;
  auto* pco = new CT_RTF_ControlItem;
  if (!pco)
    return nullptr;
  CT_RTF_Text* pco_Content = pcco_GetContent();
  pco_Content->v_InTakeItem(static_cast<int>(n_ScanStart(pco_Content)), pco);
  m_pco_Controls = pco;
  return pco;
}

// Does two things in one pass over the instruction: takes the field's ID from its first word, and
// moves \fldalt from the instruction's control items to those of the field. False means that no
// controls item could be had or an error is pending.
bool CT_RTF_Field::b_ReadInstruction()
{
  CT_RTF_Text* pco_Instruction = m_pco_Instruction->pcco_GetContent();
  const unsigned h_Alternative = so_Words().h_Alternative;
  bool b_Named = false;
  for (unsigned n = 1; n <= pco_Instruction->n_GetItems();)
  {
    CT_RTF_Item* pco_Item = pco_Instruction->pco_AtGetItem(n);
    // Only strings met before the ID is known come in here; later ones fall through and are passed
    // over as items without controls.
    if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pco_Item); pcco_String && !b_Named)
    {
      const std::u16string_view o_Text = pcco_String->pco_GetString()->o_GetText();
      // Skips blanks and backslashes before the word. A string of nothing else leaves b_Named
      // false, so the next string is tried.
      const size_t n_Start = o_Text.find_first_not_of(u" \\");
      if (n_Start != std::u16string_view::npos)
      {
        // For " HYPERLINK x" the start is 1 and the next blank 10, which gives nine characters.
        // Without a blank, find returns npos and substr stops at the end of the string.
        const std::u16string_view o_Word = o_Text.substr(n_Start, o_Text.find(u' ', n_Start) - n_Start);
        CT_CString o_ID(o_Word);
        // Upper case makes the ID comparisons in vb_IsSimilar independent of how the instruction
        // was typed.
        CT_CharMappings::sv_ToUpper(&o_ID);
        CT_RTF_Group::vv_SetID(o_ID.qccz_GetString(), static_cast<unsigned>(o_ID.vn_GetLength()));
        b_Named = true;
      }
      ++n;
      continue;
    }
    auto* pco_Controls = pco_IsA<CT_RTF_ControlItem>(pco_Item);
    CT_RTF_Controls* pco_List = pco_Controls ? pco_Controls->pco_GetControls() : nullptr;
    if (!pco_List || pco_List->n_GetItem(h_Alternative, static_cast<int*>(nullptr)) == 0)
    {
      ++n;
      continue;
    }
    for (int i; pco_List->n_GiveItem(h_Alternative, &i) != 0;)
    {
      // Asked for only once a \fldalt was found, so a field without one gets no needless control
      // item.
      CT_RTF_ControlItem* pco_Target = pco_NeedControls();
      if (!pco_Target || CT_ErrorManager::spco_ErrorManager->b_IsPending())
      {
        QLX_ADD_LOCATION();
        return false;
      }
      pco_Target->pco_GetControls()->v_AtTakeItem(0, h_Alternative, 0);
    }
    // After a deletion the next item stands at n, so n moves on only when the item stays.
    if (pco_List->n_GetItems() == 0)
      pco_Instruction->v_DeleteItemsMarks(static_cast<int>(n), static_cast<int>(n));
    else
      ++n;
  }
  // Clears the ID that an earlier instruction may have left.
  if (!b_Named)
    CT_RTF_Group::vv_SetID(nullptr, 0);
  return true;
}

const CT_RTF_Text* CT_RTF_Field::pcco_GetInstruction(unsigned* pn_From, unsigned* pn_To) const
{
  return pcco_WholeContent(m_pco_Instruction, pn_From, pn_To);
}

const CT_RTF_Text* CT_RTF_Field::pcco_GetResult(unsigned* pn_From, unsigned* pn_To) const
{
  return pcco_WholeContent(m_pco_Result, pn_From, pn_To);
}

// Compares the field's own formatting item, the ID, the instruction and the result, but not the
// content as a whole. Formatting differences are ignored for all of these except the result, which
// goes by the caller's flags.
bool CT_RTF_Field::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  const auto eo_Ignore = CT_RTF_Text::seo_AddIgnoreFormatting(eo_Flags);
  if (!CT_RTF_FormattingItem::vb_IsSimilar(pcco_Other, eo_Ignore))
    return false;
  const auto* pcco = static_cast<const CT_RTF_Field*>(pcco_Other->vpv_IsKindOf(&sco_Type));
  if (!pcco || pcco_GetID()->o_GetText() != pcco->pcco_GetID()->o_GetText())
    return false;
  // Two missing groups are similar, one missing and one present are not.
  const auto b_Similar = [](const CT_RTF_Group* pcco_First, const CT_RTF_Group* pcco_Second,
                            CT_RTF_Text::et_CompareFlags eo) {
    return pcco_First && pcco_Second ? pcco_First->vb_IsSimilar(pcco_Second, eo) : pcco_First == pcco_Second;
  };
  if (!b_Similar(m_pco_Instruction, pcco->m_pco_Instruction, eo_Ignore))
    return false;
  // A hyperlink is the same field whatever text shows it.
  if (pcco_GetID()->o_GetText() == "HYPERLINK")
    return true;
  return b_Similar(m_pco_Result, pcco->m_pco_Result, eo_Flags);
}

void CT_RTF_Field::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("<field> ");
  v_PrintIndex(n_Level, "controls", m_pco_Controls);
  v_PrintIndex(n_Level, "instruction", m_pco_Instruction);
  v_PrintIndex(n_Level, "result", m_pco_Result);
}

// ---- CT_RTF_BlackBox ----

void CT_RTF_BlackBox::sv_Init()
{
  static CT_RTF_BlackBox so_Object(&sco_Type);
}

CT_RTF_BlackBox::CT_RTF_BlackBox(const CT_RTF_BlackBox* pcco_Other)
  : CT_RTF_Group(pcco_Other), m_o_Buffer(pcco_Other->m_o_Buffer)
{
}

CT_RTF_Item* CT_RTF_BlackBox::vpco_Copy() const
{
  return new CT_RTF_BlackBox(this);
}

void CT_RTF_BlackBox::v_Copy(const CT_RTF_BlackBox* pcco_Other)
{
  if (pcco_Other == this)
    return;
  CT_RTF_Group::v_Copy(pcco_Other);
  // The base copies only the group part, so the buffer is copied separately.
  m_o_Buffer.v_Set(&pcco_Other->m_o_Buffer);
}

// Neither type nor buffer is looked at, so a black box never counts as a difference in a
// comparison made through it.
bool CT_RTF_BlackBox::vb_IsSimilar(const CT_RTF_Item*, CT_RTF_Text::et_CompareFlags) const
{
  return true;
}

void CT_RTF_BlackBox::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  // Gives only the size of the buffer, not its bytes.
  CT_RTF_Out::sv_Output("<blackbox:%u> ", m_o_Buffer.n_GetSize());
}
