/*
 * Splits footnotes, endnotes and annotations into three parts: the mark as it stands in the
 * running text, the mark repeated inside the note, and the note's own words. The first is a text
 * owned by the object; the other two are plain pointers into the group's content, found again
 * whenever vv_SetContent runs. Notes find the repeated mark by comparing with the text reference,
 * so that must be set first, while annotations look for a control word and move \atnref groups
 * from the content into the text reference. Finding the parts may split, join or remove items of
 * the content.
 */
#include "Foundation/Text/RTF/Model/Note.h"

#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/RTF/Model/Unit.h"

#include <string>

QLX_DEFINE_TYPE(CT_RTF_Note, CT_RTF_Group)
QLX_DEFINE_CLASS_POOL(CT_RTF_Note, 32)
QLX_DEFINE_TYPE(CT_RTF_Annotation, CT_RTF_Group)
QLX_DEFINE_CLASS_POOL(CT_RTF_Annotation, 32)

namespace
{
// The words notes and annotations look for; known handles never change.
struct st_Words
{
  unsigned h_Footnote = CT_RTF_Control::sh_GetControl("footnote");
  unsigned h_EndnoteMark = CT_RTF_Control::sh_GetControl("ftnalt");
  unsigned h_Tab = CT_RTF_Control::sh_GetControl("tab");
  unsigned h_Annotation = CT_RTF_Control::sh_GetControl("annotation");
  unsigned h_Author = CT_RTF_Control::sh_GetControl("atnauthor");
  unsigned h_ID = CT_RTF_Control::sh_GetControl("atnid");
  unsigned h_Reference = CT_RTF_Control::sh_GetControl("atnref");
  unsigned h_Mark = CT_RTF_Control::sh_GetControl("chatn");
  unsigned h_FontSize = CT_RTF_Control::sh_GetControl("fs");
};

// The handles are looked up at the first call, not during static initialisation, whose order
// across source files is not fixed.
const st_Words& so_Words()
{
  static const st_Words so;
  return so;
}

bool b_IsUnit(const CT_RTF_Item* pcco_Item)
{
  return pcco_Item->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()) != nullptr;
}

// The first item at or after n that is not a unit group; 0 when none.
unsigned n_SkipUnits(const CT_RTF_Text* pcco_Text, unsigned n)
{
  for (; n <= pcco_Text->n_GetItems(); ++n)
    if (!b_IsUnit(pcco_Text->pco_AtGetItem(n)))
      return n;
  return 0;
}

// The body content when it starts at item n: a special item other than a
// tab, or a string item with a character other than a blank (split at that
// character when blanks come first). Null for any other item.
CT_RTF_Item* pco_BodyContentAt(CT_RTF_Text* pco_Content, unsigned n)
{
  CT_RTF_Item* pco_Item = pco_Content->pco_AtGetItem(n);
  if (const auto* pcco_Special = pco_IsA<CT_RTF_SpecialItem>(pco_Item))
    return pcco_Special->h_GetControl() != so_Words().h_Tab ? pco_Item : nullptr;
  auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Item);
  if (!pco_String)
    return nullptr;
  const size_t n_First = pco_String->pco_GetString()->o_GetText().find_first_not_of(u' ');
  if (n_First == std::u16string_view::npos)
    return nullptr;
  // For two blanks and "Text" n_First is 2: the old item keeps the blanks and the new item after
  // it, holding "Text", is returned. The content then has one item more, so callers read its count
  // anew on each pass.
  return n_First == 0 ? pco_Item : pco_String->pco_CreateSplitOf(static_cast<unsigned>(n_First));
}

// A plain group with the word.
bool b_IsPlainGroup(CT_RTF_Item* pco_Item, unsigned h_Control)
{
  const auto* pcco = pco_IsA<CT_RTF_Group>(pco_Item);
  return pcco && pcco->h_GetControl() == h_Control;
}

// The body runs to the last item: at item 3 of 5 the range is 3..5. With no body it is 6..0, so a
// loop from start to end does nothing.
const CT_RTF_Text* pcco_BodyRange(const CT_RTF_Text* pcco_Content, const CT_RTF_Item* pcco_Body, unsigned* pn_From,
                                  unsigned* pn_To)
{
  if (pcco_Body)
  {
    *pn_From = pcco_Body->n_GetTextItem();
    *pn_To = pcco_Content->n_GetItems();
  }
  else
  {
    *pn_From = pcco_Content->n_GetItems() + 1;
    *pn_To = 0;
  }
  return pcco_Content;
}

// The lines the two kinds print after their name.
void v_PrintParts(unsigned n_Level, const CT_RTF_Text* pcco_Content, const CT_RTF_Item* pcco_Reference,
                  const CT_RTF_Item* pcco_Body)
{
  if (pcco_Reference)
  {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
    CT_RTF_Out::sv_Output("[bodyreference:%u]", pcco_Reference->n_GetTextItem());
  }
  if (pcco_Body)
  {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
    CT_RTF_Out::sv_Output("[bodycontent:%u..%u]", pcco_Body->n_GetTextItem(), pcco_Content->n_GetItems());
  }
}
}  // namespace

// ---- CT_RTF_Note ----

void CT_RTF_Note::sv_Init()
{
  static CT_RTF_Note so_Object(&sco_Type);
  so_Words();
}

CT_RTF_Note::CT_RTF_Note()
{
  m_o_TextReference.v_SetGroup(this);
  CT_RTF_Group::vv_SetControl(so_Words().h_Footnote);
  v_SetType(es_Footnote);
}

CT_RTF_Note::CT_RTF_Note(const CT_RTF_Note* pcco_Other) : CT_RTF_Group(pcco_Other)
{
  m_o_TextReference.v_SetGroup(this);
  // Copied before the content is parsed, since the body reference is found by comparing with it.
  // The content is then set to itself because virtual calls made while the base constructor runs
  // do not reach this class.
  m_o_TextReference.v_Set(&pcco_Other->m_o_TextReference);
  vv_SetContent(pcco_GetContent());
  // Taken from the other note, as the content no longer tells it: an endnote's \ftnalt was removed
  // when the content was first set.
  m_eo_Type = pcco_Other->m_eo_Type;
}

CT_RTF_Note::CT_RTF_Note(CT_Type* pco_Type) : CT_RTF_Group(pco_Type)
{
  m_o_TextReference.v_SetGroup(this);
}

CT_RTF_Note::~CT_RTF_Note()
{
  m_o_TextReference.v_Set();
}

void CT_RTF_Note::vv_Set()
{
  m_pco_BodyReference = nullptr;
  m_pco_BodyContent = nullptr;
  m_o_TextReference.v_Set();
  CT_RTF_Group::vv_Set();
  CT_RTF_Group::vv_SetControl(so_Words().h_Footnote);
  v_SetType(es_Footnote);
}

CT_RTF_Item* CT_RTF_Note::vpco_Copy() const
{
  return new CT_RTF_Note(this);
}

void CT_RTF_Note::v_Copy(const CT_RTF_Note* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_o_TextReference.v_Set(&pcco_Other->m_o_TextReference);
  CT_RTF_Group::v_Copy(pcco_Other);  // reads the content with the new text reference
  m_eo_Type = pcco_Other->m_eo_Type;
}

void CT_RTF_Note::v_SetType(et_Type eo_Type)
{
  m_eo_Type = eo_Type;
  // A type that is neither footnote nor endnote gets the footnote ID as well.
  CT_RTF_Group::vv_SetID(eo_Type == es_Endnote ? "EN" : "FN", 2);
}

void CT_RTF_Note::v_SetTextReference(const CT_RTF_Text* pcco_Text)
{
  m_o_TextReference.v_Set(pcco_Text);
  // The old body reference was matched against the old mark. No new search is made here;
  // v_BuildBodyReference or vv_SetContent does that.
  m_pco_BodyReference = nullptr;
}

const CT_RTF_Text* CT_RTF_Note::pcco_GetBodyContent(unsigned* pn_From, unsigned* pn_To) const
{
  return pcco_BodyRange(pcco_GetContent(), m_pco_BodyContent, pn_From, pn_To);
}

void CT_RTF_Note::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  m_pco_BodyReference = nullptr;
  m_pco_BodyContent = nullptr;
  CT_RTF_Group::vv_SetContent(pcco_Text);
  CT_RTF_Text* pco_Content = pcco_GetContent();
  if (pco_Content->n_GetItems() == 0)
    return;

  // \ftnalt at the head (inside a leading paragraph marker) makes an endnote.
  CT_RTF_Text* pco_Head = pco_Content;
  auto* pco_Paragraph = static_cast<CT_RTF_Group*>(pco_Content->pco_GetParagraph());
  if (pco_Paragraph)
    pco_Head = pco_Paragraph->pcco_GetContent();
  if (pco_Head->n_GetItems() > 0)
    if (auto* pco_Controls = pco_IsA<CT_RTF_ControlItem>(pco_Head->pco_AtGetItem(1)))
    {
      CT_RTF_Controls* pco_List = pco_Controls->pco_GetControls();
      bool b_Endnote = false;
      // Each pass takes one \ftnalt out of the list, so repeats go as well; from here on the type
      // alone records the endnote.
      while (pco_List->n_GiveItem(so_Words().h_EndnoteMark, static_cast<int*>(nullptr)) != 0)
        b_Endnote = true;
      if (b_Endnote)
      {
        v_SetType(es_Endnote);
        // A control item emptied this way is dropped; otherwise, without a paragraph marker, it
        // would be the first item v_BuildBodyReference compares with the mark, and no match would
        // be found.
        if (pco_List->n_GetItems() == 0)
          pco_Head->v_DeleteItemsMarks(1, 1);
        // The marker reads its style from its control items again.
        if (pco_Paragraph)
          pco_Paragraph->vv_SetContent(pco_Head);
      }
    }

  v_BuildBodyReference();
  // The search starts behind the body reference, so the repeated mark is not taken for the note's
  // words: with the reference at item 2 it starts at 3.
  const unsigned n_Start = m_pco_BodyReference ? m_pco_BodyReference->n_GetTextItem() + 1 : 1;
  for (unsigned n = n_Start; n <= pco_Content->n_GetItems() && !m_pco_BodyContent; ++n)
    m_pco_BodyContent = pco_BodyContentAt(pco_Content, n);
}

void CT_RTF_Note::v_BuildBodyReference()
{
  m_pco_BodyReference = nullptr;
  CT_RTF_Text* pco_Content = pcco_GetContent();
  const unsigned j = n_SkipUnits(&m_o_TextReference, 1);
  const unsigned a = n_SkipUnits(pco_Content, 1);
  if (j == 0 || a == 0)
    return;
  CT_RTF_Item* pco_Mark = m_o_TextReference.pco_AtGetItem(j);
  if (pco_IsA<CT_RTF_SpecialItem>(pco_Mark))
  {
    if (pco_Content->pco_AtGetItem(a)->vb_IsSimilar(pco_Mark, CT_RTF_Text::es_IgnoreFormatting))
      m_pco_BodyReference = pco_Content->pco_AtGetItem(a);
    return;
  }
  const auto* pcco_MarkString = pco_IsA<CT_RTF_StringItem>(pco_Mark);
  if (!pcco_MarkString || pcco_MarkString->pco_GetString()->vn_GetLength() == 0)
    return;
  // The mark's characters, matched over the string items from a on.
  const std::u16string o_Mark(pcco_MarkString->pco_GetString()->o_GetText());
  size_t m = 0;
  unsigned i = a;
  // The mark may be spread over several string items. For "12" against "1" and "2 Text", the first
  // pass matches one character and leaves m at 1; the second compares one more, splits the item
  // into "2" and " Text" and ends with m at 2.
  for (;; ++i)
  {
    if (i > pco_Content->n_GetItems())
      return;
    auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Content->pco_AtGetItem(i));
    if (!pco_String)
      return;
    const std::u16string_view o_Text = pco_String->pco_GetString()->o_GetText();
    const size_t n_Compare = std::min(o_Text.size(), o_Mark.size() - m);
    if (o_Text.substr(0, n_Compare) != std::u16string_view(o_Mark).substr(m, n_Compare))
      return;
    // Only a text longer than what is left of the mark is split, and that completes the mark, so a
    // mismatch met at any item leaves the content unchanged.
    if (n_Compare < o_Text.size() && !pco_String->pco_CreateSplitOf(static_cast<unsigned>(n_Compare)))
      return;
    m += n_Compare;
    if (m == o_Mark.size())
      break;
  }
  auto* pco_Reference = static_cast<CT_RTF_StringItem*>(pco_Content->pco_AtGetItem(a));
  // Items a + 1 to i are joined into item a, which keeps its own formatting. The next one is at a
  // + 1 each time because the given item has left the text, and it is deleted here as the text no
  // longer owns it.
  for (; i > a; --i)
  {
    CT_RTF_Item* pco_Next = pco_Content->pco_InGiveItem(static_cast<int>(a) + 1);
    pco_Reference->pco_GetString()->v_Append(static_cast<CT_RTF_StringItem*>(pco_Next)->pco_GetString()->o_GetText());
    delete pco_Next;
  }
  m_pco_BodyReference = pco_Reference;
}

bool CT_RTF_Note::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  // With this flag any two notes are alike, a footnote and an endnote included; neither content
  // nor mark is read.
  if (eo_Flags & CT_RTF_Text::es_IgnoreNoteContent)
    return pcco_Other->vpv_IsKindOf(&sco_Type) != nullptr;
  if (!CT_RTF_Group::vb_IsSimilar(pcco_Other, eo_Flags))
    return false;
  const auto* pcco = static_cast<const CT_RTF_Note*>(pcco_Other->vpv_IsKindOf(&sco_Type));
  // The marks are compared without formatting, whatever the caller's flags say about it.
  return pcco && m_eo_Type == pcco->m_eo_Type &&
         m_o_TextReference.b_IsSimilar(&pcco->m_o_TextReference, CT_RTF_Text::seo_AddIgnoreFormatting(eo_Flags));
}

void CT_RTF_Note::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("<%s> ", m_eo_Type == es_Footnote  ? "footnote"
                                 : m_eo_Type == es_Endnote ? "endnote"
                                                           : "anynote");
  if (m_o_TextReference.n_GetItems() > 0)
  {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
    CT_RTF_Out::sv_Output("[textreference]");
    m_o_TextReference.v_Print(n_Level + 2);
  }
  v_PrintParts(n_Level, pcco_GetContent(), m_pco_BodyReference, m_pco_BodyContent);
}

// ---- CT_RTF_Annotation ----

void CT_RTF_Annotation::sv_Init()
{
  static CT_RTF_Annotation so_Object(&sco_Type);
  so_Words();
}

CT_RTF_Annotation::CT_RTF_Annotation()
{
  m_o_TextReference.v_SetGroup(this);
  CT_RTF_Group::vv_SetControl(so_Words().h_Annotation);
  CT_RTF_Group::vv_SetID("AN", 2);
}

CT_RTF_Annotation::CT_RTF_Annotation(const char* qccz_ID, const char* qccz_Author) : CT_RTF_Annotation()
{
  const auto v_AddGroup = [this](unsigned h_Control, const char* qccz_Text) {
    auto* pco_Group = new CT_RTF_Group;
    pco_Group->vv_SetControl(h_Control);
    pco_Group->v_SetIgnoreUnknown(1);  // written {\*\atnid ...} as documents carry them
    auto* pco_String = new CT_RTF_StringItem;
    *pco_String->pco_GetString() = CT_UString(qccz_Text);
    pco_Group->pcco_GetContent()->v_InTakeItem(0, pco_String);
    m_o_TextReference.v_InTakeItem(0, pco_Group);
  };
  const auto pco_Mark = []() {
    auto* pco = new CT_RTF_SpecialItem;
    pco->v_SetID(CT_RTF_SpecialItem::es_AnnotationReference);
    // \fs counts half-points, so 16 is 8 points.
    pco->pco_GetFormatting()->n_TakeItem(so_Words().h_FontSize, 16, nullptr);
    return pco;
  };
  if (qccz_ID)
    v_AddGroup(so_Words().h_ID, qccz_ID);
  if (qccz_Author)
    v_AddGroup(so_Words().h_Author, qccz_Author);
  m_o_TextReference.v_InTakeItem(0, pco_Mark());
  pcco_GetContent()->v_InTakeItem(0, pco_Mark());
  // The mark was put straight into the content; this call makes vv_SetContent look for the body
  // reference there.
  vv_SetContent(pcco_GetContent());
}

CT_RTF_Annotation::CT_RTF_Annotation(const CT_RTF_Annotation* pcco_Other) : CT_RTF_Group(pcco_Other)
{
  m_o_TextReference.v_SetGroup(this);
  // Copied first, so that the groups in it count as kept in vv_SetContent; content whose \atnref
  // groups have already moved out brings none, and the copied ones stay.
  m_o_TextReference.v_Set(&pcco_Other->m_o_TextReference);
  vv_SetContent(pcco_GetContent());
}

CT_RTF_Annotation::CT_RTF_Annotation(CT_Type* pco_Type) : CT_RTF_Group(pco_Type)
{
  m_o_TextReference.v_SetGroup(this);
}

CT_RTF_Annotation::~CT_RTF_Annotation()
{
  m_o_TextReference.v_Set();
}

void CT_RTF_Annotation::vv_Set()
{
  m_pco_BodyReference = nullptr;
  m_pco_BodyContent = nullptr;
  m_o_TextReference.v_Set();
  CT_RTF_Group::vv_Set();
  CT_RTF_Group::vv_SetControl(so_Words().h_Annotation);
  CT_RTF_Group::vv_SetID("AN", 2);
}

CT_RTF_Item* CT_RTF_Annotation::vpco_Copy() const
{
  return new CT_RTF_Annotation(this);
}

void CT_RTF_Annotation::v_Copy(const CT_RTF_Annotation* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_o_TextReference.v_Set(&pcco_Other->m_o_TextReference);
  CT_RTF_Group::v_Copy(pcco_Other);
}

void CT_RTF_Annotation::v_SetTextReference(const CT_RTF_Text* pcco_Text)
{
  // The body reference stays: it is found by its control word, not by comparing with this text.
  m_o_TextReference.v_Set(pcco_Text);
}

const CT_RTF_Text* CT_RTF_Annotation::pcco_GetBodyContent(unsigned* pn_From, unsigned* pn_To) const
{
  return pcco_BodyRange(pcco_GetContent(), m_pco_BodyContent, pn_From, pn_To);
}

void CT_RTF_Annotation::v_MoveReferenceGroup(unsigned n)
{
  // The group leaves the content, so the item after it takes number n; callers therefore look at n
  // again without advancing.
  m_o_TextReference.v_InMoveItems(0, static_cast<int>(n), static_cast<int>(n), pcco_GetContent());
}

void CT_RTF_Annotation::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  m_pco_BodyReference = nullptr;
  m_pco_BodyContent = nullptr;
  CT_RTF_Group::vv_SetContent(pcco_Text);
  const unsigned h_Reference = so_Words().h_Reference;
  // Groups moved in below go behind these items, so numbers 1 to n_Kept are the earlier ones. With
  // 3 kept and 1 moved in, the last loop tests 3, 2 and 1, from the back so that a deletion does
  // not shift the items still to be tested. When none is moved in, the earlier groups stay.
  const unsigned n_Kept = m_o_TextReference.n_GetItems();
  CT_RTF_Text* pco_Content = pcco_GetContent();

  // The body reference: the \chatn item; \atnref groups before it move out.
  for (unsigned n = 1; n <= pco_Content->n_GetItems();)
  {
    CT_RTF_Item* pco_Item = pco_Content->pco_AtGetItem(n);
    if (const auto* pcco = pco_IsA<CT_RTF_SpecialItem>(pco_Item); pcco && pcco->h_GetControl() == so_Words().h_Mark)
    {
      m_pco_BodyReference = pco_Item;
      break;
    }
    // If no \chatn item follows, this ends up moving every plain \atnref group of the content.
    if (b_IsPlainGroup(pco_Item, h_Reference))
      v_MoveReferenceGroup(n);
    else
      ++n;
  }

  // The body content; \atnref groups up to the first one after it move out.
  unsigned n_Start = 1;
  if (m_pco_BodyReference)
    n_Start = m_pco_BodyReference->n_GetTextItem() + 1;
  else if (const CT_RTF_Item* pcco_Paragraph = pco_Content->pco_GetParagraph())
    n_Start = pcco_Paragraph->n_GetTextItem() + 1;
  // For \chatn, \atnref, "Text", \atnref, \atnref the first group moves out, "Text" becomes the
  // body content at item 2, the next group moves out and the loop ends; the last group stays.
  for (unsigned n = n_Start; n <= pco_Content->n_GetItems();)
  {
    if (b_IsPlainGroup(pco_Content->pco_AtGetItem(n), h_Reference))
    {
      v_MoveReferenceGroup(n);
      if (m_pco_BodyContent)
        break;
      continue;
    }
    if (!m_pco_BodyContent)
      m_pco_BodyContent = pco_BodyContentAt(pco_Content, n);
    ++n;
  }

  // Each \atnref group stands once: those this content brought replace the
  // ones an earlier content left in the text reference.
  if (m_o_TextReference.n_GetItems() > n_Kept)
    for (unsigned n = n_Kept; n > 0; --n)
      if (b_IsPlainGroup(m_o_TextReference.pco_AtGetItem(n), h_Reference))
        m_o_TextReference.v_DeleteItemsMarks(static_cast<int>(n), static_cast<int>(n));
}

bool CT_RTF_Annotation::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  if (!CT_RTF_Group::vb_IsSimilar(pcco_Other, eo_Flags))
    return false;
  const auto* pcco = static_cast<const CT_RTF_Annotation*>(pcco_Other->vpv_IsKindOf(&sco_Type));
  return pcco && m_o_TextReference.b_IsSimilar(&pcco->m_o_TextReference, eo_Flags);
}

void CT_RTF_Annotation::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("<annotation> ");
  if (m_o_TextReference.n_GetItems() > 0)
  {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
    CT_RTF_Out::sv_Output("[textreference]");
  }
  v_PrintParts(n_Level, pcco_GetContent(), m_pco_BodyReference, m_pco_BodyContent);
}
