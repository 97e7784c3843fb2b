// Finishing a parsed paragraph or "c" destination (see ParseParagraph.h).
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/ShapeWords.h"
#include "Foundation/Text/RTF/Read/ParagraphWords.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Unit.h"

#include <utility>
#include <vector>

namespace
{
const st_ParagraphWords& so_Words()
{
  return st_ParagraphWords::so_Get();
}

template <class T>
T* pco_As(CT_RTF_Item* pco)
{
  return pco ? static_cast<T*>(pco->vpv_IsA(T::spcco_GetType())) : nullptr;
}

template <class T>
T* pco_AsKind(CT_RTF_Item* pco)
{
  return pco ? static_cast<T*>(pco->vpv_IsKindOf(T::spcco_GetType())) : nullptr;
}

// A group of exactly the plain class with the word.
bool b_IsPlainGroup(CT_RTF_Item* pco, unsigned h_Control)
{
  const CT_RTF_Group* pcco = pco_As<CT_RTF_Group>(pco);
  return pcco && pcco->h_GetControl() == h_Control;
}

int i_GetCS(const CT_RTF_FormattingItem* pcco)
{
  int i = 0;
  pcco->pco_GetFormatting()->pcco_GetControls()->n_GetItem(so_Words().h_CS, &i);
  return i;
}

bool b_HasCS(const CT_RTF_FormattingItem* pcco)
{
  return pcco->pco_GetFormatting()->pcco_GetControls()->n_GetItem(so_Words().h_CS, nullptr) != 0;
}

bool b_IsHidden(const CT_RTF_FormattingItem* pcco)
{
  int i = 0;
  return pcco->pco_GetFormatting()->pcco_GetControls()->n_GetItem(so_Words().h_V, &i) && i != 0;
}

void v_HoistContent(CT_RTF_Group* pco_Group, CT_RTF_Formatting* pco_Into)
{
  CT_RTF_Text* pco = pco_Group->pcco_GetContent();
  if (pco->n_GetItems())
    pco->v_BuildExternalFormatting(1, static_cast<int>(pco->n_GetItems()), pco_Into);
}

// Joins each words item from n_From on into a words item of the same scope
// right before it, as reading them would: finishing removes or moves what
// stood between them.
void v_JoinControls(CT_RTF_Text* pco_Text, unsigned n_From)
{
  for (unsigned n = n_From + 1; n <= pco_Text->n_GetItems();)
  {
    auto* pco_Before = pco_As<CT_RTF_ControlItem>(pco_Text->pco_AtGetItem(n - 1));
    auto* pco_After = pco_As<CT_RTF_ControlItem>(pco_Text->pco_AtGetItem(n));
    if (!pco_Before || !pco_After || pco_Before->eo_GetScope() != pco_After->eo_GetScope())
    {
      ++n;
      continue;
    }
    pco_Before->pco_GetControls()->v_AtTake(0, pco_After->pco_GetControls());
    pco_Text->v_DeleteItemsMarks(static_cast<int>(n), static_cast<int>(n));
  }
}

// Where the last character of a text that is not empty starts (a
// surrogate pair is one character).
size_t n_LastCharacterAt(std::u16string_view o)
{
  size_t n_At = o.size() - 1;
  if (n_At > 0 && o[n_At] >= 0xDC00 && o[n_At] < 0xE000 && o[n_At - 1] >= 0xD800 && o[n_At - 1] < 0xDC00)
    --n_At;
  return n_At;
}

// Splits the last character (a surrogate pair counts as one) off a string
// of more than one; the new item follows it. Null for a single character.
CT_RTF_StringItem* pco_SplitLastCharacter(CT_RTF_StringItem* pco)
{
  const size_t n_At = n_LastCharacterAt(pco->pco_GetString()->o_GetText());
  return n_At == 0 ? nullptr : pco->pco_CreateSplitOf(static_cast<unsigned>(n_At));
}

// Whether the note's content begins (after its paragraph items) with the
// text: where a literal mark stands before a note, the note repeats it at
// the head of its body.
bool b_ContentBeginsWith(const CT_RTF_Note* pcco_Note, std::u16string_view o_Mark)
{
  const CT_RTF_Text* pcco_Content = pcco_Note->pcco_GetContent();
  for (unsigned n = 1; n <= pcco_Content->n_GetItems(); ++n)
  {
    CT_RTF_Item* pco_Item = pcco_Content->pco_AtGetItem(n);
    if (pco_AsKind<CT_RTF_Unit>(pco_Item))
      continue;
    const auto* pcco_String = pco_As<CT_RTF_StringItem>(pco_Item);
    return pcco_String != nullptr && pcco_String->pco_GetString()->o_GetText().starts_with(o_Mark);
  }
  return false;
}

// A note is written with its mark in the note's formatting, so a mark
// formatted apart from the note ("{\super\chftn}{\footnote ..}") lends the
// note its formatting and is written as "{\super \chftn{\footnote ..}}",
// the way LibreOffice writes marks; else the superscript would be lost.
void v_TakeMarkFormatting(CT_RTF_Note* pco_Note, const CT_RTF_FormattingItem* pcco_Mark)
{
  CT_RTF_Formatting* pco_Formatting = pco_Note->pco_GetFormatting();
  if (pco_Formatting->n_Compare(pcco_Mark->pco_GetFormatting(), 0) != 0)
    pco_Formatting->v_Set(pcco_Mark->pco_GetFormatting(), 0);
}

// Drops from the running formatting each word that a formatting item from
// n_From on does not hold at all. Hoisted, such a word would become the
// item's value too: after "a{\b \par" the running formatting is bold, and
// "a", which holds no \b, would read as bold. Items are compared as the
// hoisting compares them: pictures and empty groups are left out.
void v_KeepWordsHeldByAll(CT_RTF_Text* pco_Text, unsigned n_From, CT_RTF_Formatting* pco_Formatting)
{
  const CT_RTF_Controls* pcco_Words = pco_Formatting->pcco_GetControls();
  for (unsigned n = n_From; n <= pco_Text->n_GetItems() && pcco_Words->n_GetItems() != 0; ++n)
  {
    const auto* pcco_Item = pco_AsKind<CT_RTF_FormattingItem>(pco_Text->pco_AtGetItem(n));
    if (!pcco_Item)
      continue;
    const auto* pcco_Group = pco_AsKind<CT_RTF_Group>(pco_Text->pco_AtGetItem(n));
    if (pcco_Group &&
        (pcco_Group->h_GetControl() == so_Words().h_Pict || pcco_Group->pcco_GetContent()->n_GetItems() == 0))
      continue;
    const CT_RTF_Controls* pcco_Own = pcco_Item->pco_GetFormatting()->pcco_GetControls();
    for (unsigned k = pcco_Words->n_GetItems(); k > 0; --k)
    {
      unsigned h = 0;
      pcco_Words->v_AtGetItem(k, &h, nullptr);
      if (!pcco_Own->n_GetItem(h, nullptr))
        pco_Formatting->v_AtGiveItem(k, nullptr, nullptr);
    }
  }
}

// A group whose word has no content of its own (an unknown destination)
// reads its content as the text around it does: left whole in paragraphs,
// finished on its own in a "c" destination. Null for any other item.
CT_RTF_Group* pco_TakesContentAround(CT_RTF_Item* pco)
{
  auto* pco_Group = pco_As<CT_RTF_Group>(pco);
  if (!pco_Group || !pco_Group->h_GetControl())
    return nullptr;
  const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(pco_Group->h_GetControl());
  return !pcco_Word || pcco_Word->eo_GetContent() == CT_RTF_Control::es_ContentNone ? pco_Group : nullptr;
}

// True for a group whose content is finished on its own ("c", "m"), so
// that its items hold only where they differ from it.
bool b_FinishedOnItsOwn(const CT_RTF_Group* pcco_Group)
{
  const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(pcco_Group->h_GetControl());
  return pcco_Word && (pcco_Word->eo_GetContent() == CT_RTF_Control::es_ContentClosed ||
                       pcco_Word->eo_GetContent() == CT_RTF_Control::es_ContentContinued);
}

// After a group finished on its own took more words, an item in its content
// (at any depth of such groups) that holds one of the words in force there
// with the same value leaves it to the group, and strings that then agree
// are one, as finishing the group with those words in force would have
// left them.
void v_LeaveGroupWords(CT_RTF_Group* pco_Top)
{
  if (!b_FinishedOnItsOwn(pco_Top))
    return;
  std::vector<std::pair<CT_RTF_Group*, CT_RTF_Formatting>> ao_Work;
  ao_Work.emplace_back(pco_Top, CT_RTF_Formatting(pco_Top->pco_GetFormatting(), 0));
  while (!ao_Work.empty())
  {
    CT_RTF_Group* pco_Group = ao_Work.back().first;
    const CT_RTF_Formatting o_InForce = std::move(ao_Work.back().second);
    ao_Work.pop_back();
    CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
    const CT_RTF_Controls* pcco_Words = o_InForce.pcco_GetControls();
    for (unsigned n = 1; n <= pco_Content->n_GetItems(); ++n)
    {
      auto* pco_Item = pco_AsKind<CT_RTF_FormattingItem>(pco_Content->pco_AtGetItem(n));
      if (!pco_Item)
        continue;
      CT_RTF_Formatting* pco_Own = pco_Item->pco_GetFormatting();
      for (unsigned k = 1; k <= pcco_Words->n_GetItems(); ++k)
      {
        unsigned h = 0;
        int i = 0, i_Own = 0;
        pcco_Words->v_AtGetItem(k, &h, &i);
        if (const unsigned n_At = pco_Own->pcco_GetControls()->n_GetItem(h, &i_Own); n_At && i_Own == i)
          pco_Own->v_AtGiveItem(n_At, nullptr, nullptr);
      }
      auto* pco_Inner = pco_AsKind<CT_RTF_Group>(pco_Item);
      if (pco_Inner && b_FinishedOnItsOwn(pco_Inner))
      {
        CT_RTF_Formatting o_Inner(&o_InForce, 0);
        o_Inner.v_Take(pco_Inner->pco_GetFormatting());
        ao_Work.emplace_back(pco_Inner, std::move(o_Inner));
      }
    }
    if (pco_Content->n_GetItems() > 1)
    {
      pco_Content->v_MergeStringItems(1, static_cast<int>(pco_Content->n_GetItems()));
      pco_Group->vv_SetContent(pco_Content);
    }
  }
}

// Gives the items n_From..n_To the words of the outside formatting they
// lack, and so the content of each group among them that reads its content
// as the text around it does (its items hold the formatting in force
// whole), at any depth. One character style is in force at a time: an
// item's own replaces the outside one.
void v_UnbuildWithContents(CT_RTF_Text* pco_Text, unsigned n_From, unsigned n_To,
                           const CT_RTF_Formatting* pcco_External)
{
  CT_RTF_Formatting o_WithoutStyle(pcco_External, 0);
  for (unsigned k = o_WithoutStyle.pcco_GetControls()->n_GetItems(); k > 0; --k)
  {
    unsigned h = 0;
    o_WithoutStyle.pcco_GetControls()->v_AtGetItem(k, &h, nullptr);
    if (h == so_Words().h_CS)
      o_WithoutStyle.v_AtGiveItem(k, nullptr, nullptr);
  }
  struct st_Range
  {
    CT_RTF_Text* pco_Text;
    unsigned n_From;
    unsigned n_To;
  };
  const auto v_Unbuild = [&](CT_RTF_Text* pco, unsigned n) {
    const auto* pcco_Formatted = pco_AsKind<CT_RTF_FormattingItem>(pco->pco_AtGetItem(n));
    pco->v_UnbuildExternalFormatting(static_cast<int>(n), static_cast<int>(n),
                                     pcco_Formatted && b_HasCS(pcco_Formatted) ? &o_WithoutStyle : pcco_External);
  };
  std::vector<st_Range> aso_Work = {{pco_Text, n_From, n_To}};
  while (!aso_Work.empty())
  {
    const st_Range so = aso_Work.back();
    aso_Work.pop_back();
    for (unsigned n = so.n_From; n <= so.n_To; ++n)
    {
      CT_RTF_Item* pco_Item = so.pco_Text->pco_AtGetItem(n);
      v_Unbuild(so.pco_Text, n);
      // The reference items of an annotation stood before it in this text
      // and were moved out when it was read: they take the same words.
      if (auto* pco_Annotation = pco_As<CT_RTF_Annotation>(pco_Item);
          pco_Annotation && pco_Annotation->pcco_GetTextReference()->n_GetItems())
      {
        CT_RTF_Text o_Reference;
        o_Reference.v_Set(pco_Annotation->pcco_GetTextReference());
        for (unsigned k = 1; k <= o_Reference.n_GetItems(); ++k)
          v_Unbuild(&o_Reference, k);
        pco_Annotation->v_SetTextReference(&o_Reference);
      }
      if (CT_RTF_Group* pco_Group = pco_TakesContentAround(pco_Item))
        aso_Work.push_back({pco_Group->pcco_GetContent(), 1, pco_Group->pcco_GetContent()->n_GetItems()});
      else if (auto* pco_Finished = pco_AsKind<CT_RTF_Group>(pco_Item))
        v_LeaveGroupWords(pco_Finished);
    }
  }
}

// Items inside a group whose content is never finished on its own (a
// shape property, an unknown destination) hold the whole formatting that
// was in force. Under a paragraph style the paragraph item holds the
// style's words even where the text never had them in force ("\s1\plain"),
// and the writer writes every item on top of the paragraph's words: such an
// item would take the words it lacks on reading back. It is given them here,
// its own words applied after them, so it reads back as it stands; an item
// read from written text holds them already and is unchanged. An item
// without words elsewhere takes what is in force around it, as written; in
// a shape property, though, it is written bare right after the paragraph's
// words ("\plain" resets the formatting, the style's words are not put in
// force), so it reads back holding them and takes them here too.
void v_GiveParagraphWords(CT_RTF_Text* pco_Text, unsigned n_From, const CT_RTF_Formatting* pcco_Paragraph)
{
  struct st_Work
  {
    CT_RTF_Text* pco_Text;
    unsigned n_From;
    bool b_Bare;  // the content of a shape property
  };
  std::vector<st_Work> aso_Work = {{pco_Text, n_From, false}};
  while (!aso_Work.empty())
  {
    const auto [pco, n_Start, b_Bare] = aso_Work.back();
    aso_Work.pop_back();
    const bool b_Nested = pco != pco_Text;
    for (unsigned n = n_Start; n <= pco->n_GetItems(); ++n)
    {
      CT_RTF_Item* pco_Item = pco->pco_AtGetItem(n);
      if (auto* pco_Group = pco_As<CT_RTF_Group>(pco_Item))
      {
        const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(pco_Group->h_GetControl());
        const bool b_Whole = pcco_Word && (pcco_Word->eo_GetContent() == CT_RTF_Control::es_ContentNone ||
                                           pcco_Word->eo_GetContent() == CT_RTF_Control::es_ContentText);
        if (b_Whole)
          aso_Work.push_back({pco_Group->pcco_GetContent(), 1, sb_IsShapeProperty(pco_Group->h_GetControl())});
      }
      auto* pco_Formatted = b_Nested ? pco_AsKind<CT_RTF_FormattingItem>(pco_Item) : nullptr;
      if (!pco_Formatted || (!b_Bare && pco_Formatted->pco_GetFormatting()->pcco_GetControls()->n_GetItems() == 0))
        continue;
      CT_RTF_Formatting o_Whole(pcco_Paragraph, 0);
      o_Whole.v_Take(pco_Formatted->pco_GetFormatting());
      pco_Formatted->pco_GetFormatting()->v_Set(&o_Whole, 0);
    }
  }
}
}  // namespace

void CT_RTF_ParseParagraph::v_FinishText(CT_RTF_Text* pco_Text, unsigned n_From, int i_Style,
                                         CT_RTF_Formatting* pco_Formatting, CT_RTF_Paragraph* pco_Paragraph,
                                         const CT_RTF_Formatting* pcco_Around)
{
  const st_ParagraphWords& so = so_Words();
  unsigned n = n_From;
  while (n <= pco_Text->n_GetItems())
  {
    CT_RTF_Item* pco_Item = pco_Text->pco_AtGetItem(n);
    if (auto* pco_Control = pco_As<CT_RTF_ControlItem>(pco_Item))
    {
      // Paragraph words after the first text belong to the paragraph item;
      // a "c" destination has none, and they stay where they stand.
      const bool b_Paragraph = pco_Control->eo_GetScope() == CT_RTF_Control::es_ScopeParagraph ||
                               pco_Control->pco_GetControls()->n_GetItem(so.h_ILvl, nullptr);
      if (b_Paragraph && pco_Paragraph)
      {
        CT_RTF_Text* pco_Content = pco_Paragraph->pcco_GetContent();
        pco_Content->v_InTakeItem(0, pco_Text->pco_InGiveItem(static_cast<int>(n)));
        pco_Paragraph->vv_SetContent(pco_Content);
        continue;
      }
      ++n;
      continue;
    }
    if (auto* pco_Group = pco_AsKind<CT_RTF_Group>(pco_Item))
    {
      const unsigned h = pco_Group->h_GetControl();
      const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(h);
      if (h == so.h_UPR)
      {
        pco_Text->pco_InGiveItem(static_cast<int>(n));
        const unsigned n_Others = pco_Text->n_GetItems();
        if (CT_RTF_Group* pco_Alternative = pco_GiveUDContent(pco_Group))
          pco_Text->v_InTakeItem(static_cast<int>(n), pco_Alternative);
        else
          v_KeepUPRFirstPart(pco_Group, pco_Text, n);
        delete pco_Group;
        if (!pco_Paragraph)
          v_FinishHandedGroups(pco_Text, n, n + (pco_Text->n_GetItems() - n_Others) - 1, i_Style);
        continue;
      }
      if (pco_Item->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
      {
        ++n;
        continue;
      }
      if (pcco_Word && pcco_Word->eo_GetScope() == CT_RTF_Control::es_ScopeParagraph)
      {
        delete pco_Group;  // numbering text of a list paragraph, after its text
        continue;
      }
      if (h == so.h_BkmkStart || h == so.h_BkmkEnd || h == so.h_AtrfStart || h == so.h_AtrfEnd)
      {
        ++n;
        continue;
      }
      if (h == so.h_Footnote && pco_Item->vpv_IsKindOf(CT_RTF_Note::spcco_GetType()))
        v_BuildNoteReference(pco_Group);
      else if (h == so.h_Annotation && pco_Item->vpv_IsKindOf(CT_RTF_Annotation::spcco_GetType()))
        v_BuildAnnotationReference(pco_Group);
      else if (h == so.h_Object)
        v_HoistContent(pco_Group, pco_Group->pco_GetFormatting());
      else if (h == so.h_ShpPict || h == so.h_NonShpPict)
      {
        n = n_BuildPictureGroup(pco_Text, n) + 1;
        continue;
      }
      pco_Group->vv_SetContent(pco_Group->pcco_GetContent());
      n = pco_Group->n_GetTextItem() + 1;
      continue;
    }
    if (auto* pco_Formatted = pco_AsKind<CT_RTF_FormattingItem>(pco_Item))
    {
      const CT_RTF_Group* pcco_Pattern = pco_BuildPatternGroup(pco_Formatted);
      n = pcco_Pattern ? pcco_Pattern->n_GetTextItem() + 1 : n + 1;
      continue;
    }
    ++n;
  }

  const CT_RTF_Formatting* pcco_Style = pcco_GetStyleFormatting(i_Style);
  if (pco_Formatting && pcco_Style && pcco_Style->pcco_GetControls()->n_GetItems())
  {
    pco_Formatting->v_Set(pcco_Style, 0);
    if (!pco_Formatting->pcco_GetControls()->n_GetItem(so.h_F, nullptr) && m_pco_NewHeader &&
        m_pco_NewHeader->i_GetDEFF() != 0)
      pco_Formatting->n_TakeItem(so.h_F, m_pco_NewHeader->i_GetDEFF(), nullptr);
    v_GiveParagraphWords(pco_Text, n_From, pco_Formatting);
  }
  else if (pco_Formatting)
  {
    pco_Formatting->v_Set(pcco_Around ? pcco_Around : &m_o_Formatting, 0);
    v_KeepWordsHeldByAll(pco_Text, n_From, pco_Formatting);
  }
  if (n_From > pco_Text->n_GetItems())
    return;
  v_JoinControls(pco_Text, n_From);
  // A destination whose text holds only words stands in the formatting in
  // force around it; emptied, it would hold no words at all and keep the
  // text around it from sharing any.
  bool b_Formatted = pco_Paragraph != nullptr;
  for (unsigned k = n_From; !b_Formatted && k <= pco_Text->n_GetItems(); ++k)
    b_Formatted = pco_AsKind<CT_RTF_FormattingItem>(pco_Text->pco_AtGetItem(k)) != nullptr;
  if (pco_Formatting && !b_Formatted)
    pco_Formatting->v_Take(pcco_Around ? pcco_Around : &m_o_Formatting);
  else if (pco_Formatting)
    pco_Text->v_BuildExternalFormatting(static_cast<int>(n_From), static_cast<int>(pco_Text->n_GetItems()),
                                        pco_Formatting);
  // Strings that now stand together in one formatting (the upr group, the
  // paragraph word or the list text between them removed, or formatting
  // that differed only in what the paragraph took) are one string, as they
  // are written together and read back.
  pco_Text->v_MergeStringItems(static_cast<int>(n_From), static_cast<int>(pco_Text->n_GetItems()));
}

// The part a \upr keeps, or its ud alternative, was read as paragraphs, where
// a group that reads its content as the text around it does is left whole.
// Handed into a "c" destination, such a group is finished here as reading
// it there would have finished it, inner groups first as each at its
// closing; else it would be written with its content formatted whole and,
// read back, hold the formatting its content shares itself.
void CT_RTF_ParseParagraph::v_FinishHandedGroups(CT_RTF_Text* pco_Text, unsigned n_From, unsigned n_To, int i_Style)
{
  std::vector<CT_RTF_Group*> apco_Work;
  for (unsigned n = n_From; n <= n_To; ++n)
    if (CT_RTF_Group* pco = pco_TakesContentAround(pco_Text->pco_AtGetItem(n)))
      apco_Work.push_back(pco);
  std::vector<CT_RTF_Group*> apco_Outer;  // each group before the groups in its content
  while (!apco_Work.empty())
  {
    CT_RTF_Group* pco_Group = apco_Work.back();
    apco_Work.pop_back();
    apco_Outer.push_back(pco_Group);
    const CT_RTF_Text* pcco_Content = pco_Group->pcco_GetContent();
    for (unsigned n = 1; n <= pcco_Content->n_GetItems(); ++n)
      if (CT_RTF_Group* pco = pco_TakesContentAround(pcco_Content->pco_AtGetItem(n)))
        apco_Work.push_back(pco);
  }
  for (auto it = apco_Outer.rbegin(); it != apco_Outer.rend(); ++it)
  {
    const CT_RTF_Formatting o_Around((*it)->pco_GetFormatting(), 0);
    v_FinishText((*it)->pcco_GetContent(), 1, i_Style, (*it)->pco_GetFormatting(), nullptr, &o_Around);
  }
}

CT_RTF_Group* CT_RTF_ParseParagraph::pco_GiveUDContent(CT_RTF_Group* pco_UPR)
{
  CT_RTF_Text* pco_Content = pco_UPR->pcco_GetContent();
  for (unsigned n = 1; n <= pco_Content->n_GetItems(); ++n)
  {
    if (!b_IsPlainGroup(pco_Content->pco_AtGetItem(n), so_Words().h_UD))
      continue;
    CT_RTF_Text* pco_UD = static_cast<CT_RTF_Group*>(pco_Content->pco_AtGetItem(n))->pcco_GetContent();
    for (unsigned k = 1; k <= pco_UD->n_GetItems(); ++k)
    {
      const CT_RTF_Group* pcco = pco_As<CT_RTF_Group>(pco_UD->pco_AtGetItem(k));
      if (!pcco || !pcco->h_GetControl())
        continue;
      // Read in the ud part's own paragraph, from plain formatting: it
      // stands in that paragraph's and the upr group's, as the kept first
      // part does.
      if (const auto* pcco_Head = pco_As<CT_RTF_Paragraph>(pco_UD->pco_AtGetItem(1)))
        v_UnbuildWithContents(pco_UD, k, k, pcco_Head->pco_GetFormatting());
      v_UnbuildWithContents(pco_UD, k, k, pco_UPR->pco_GetFormatting());
      return static_cast<CT_RTF_Group*>(pco_UD->pco_InGiveItem(static_cast<int>(k)));
    }
    return nullptr;
  }
  return nullptr;
}

void CT_RTF_ParseParagraph::v_KeepUPRFirstPart(CT_RTF_Group* pco_UPR, CT_RTF_Text* pco_Text, unsigned n_At)
{
  // The upr's content is its first part (the text in the document's code
  // page), its paragraph item (which holds a leading bookmark) and the ud
  // group; the first part and the groups of the paragraph item stay.
  CT_RTF_Text* pco_Content = pco_UPR->pcco_GetContent();
  if (pco_Content->n_GetItems() > 1)
    if (const auto* pcco_Head = pco_As<CT_RTF_Paragraph>(pco_Content->pco_AtGetItem(1)))
      v_UnbuildWithContents(pco_Content, 2, pco_Content->n_GetItems(), pcco_Head->pco_GetFormatting());
  unsigned n_Into = n_At;
  const auto v_Take = [&](CT_RTF_Item* pco) { pco_Text->v_InTakeItem(static_cast<int>(n_Into++), pco); };
  while (pco_Content->n_GetItems())
  {
    CT_RTF_Item* pco = pco_Content->pco_InGiveItem(1);
    if (auto* pco_Paragraph = pco_As<CT_RTF_Paragraph>(pco))
    {
      CT_RTF_Text* pco_Head = pco_Paragraph->pcco_GetContent();
      while (pco_Head->n_GetItems())
      {
        CT_RTF_Item* pco_Head1 = pco_Head->pco_InGiveItem(1);
        if (pco_As<CT_RTF_ControlItem>(pco_Head1))
          delete pco_Head1;
        else
          v_Take(pco_Head1);
      }
      delete pco;
    }
    else if (b_IsPlainGroup(pco, so_Words().h_UD) || pco_As<CT_RTF_ControlItem>(pco))
      delete pco;
    else
      v_Take(pco);
  }
  // The part was read on its own, from plain formatting; it stands in the
  // upr group's.
  if (n_Into > n_At)
    v_UnbuildWithContents(pco_Text, n_At, n_Into - 1, pco_UPR->pco_GetFormatting());
}

void CT_RTF_ParseParagraph::v_BuildNoteReference(CT_RTF_Group* pco_Group)
{
  auto* pco_Note = static_cast<CT_RTF_Note*>(pco_Group);
  CT_RTF_Text* pco_Text = pco_Note->pco_GetText();
  const unsigned n = pco_Note->n_GetTextItem();
  // A note that has its mark was finished where it was read (the kept part
  // of a upr group): finished again, it would take the text before it too.
  if (n <= 1 || pco_Note->pcco_GetTextReference()->n_GetItems() != 0)
    return;
  CT_RTF_Text o_Reference;
  CT_RTF_Item* pco_Before = pco_Text->pco_AtGetItem(n - 1);
  if (auto* pco_Special = pco_As<CT_RTF_SpecialItem>(pco_Before))
  {
    v_TakeMarkFormatting(pco_Note, pco_Special);
    o_Reference.v_InTakeItem(0, pco_Text->pco_InGiveItem(static_cast<int>(n - 1)));
    pco_Note->v_SetTextReference(&o_Reference);
    return;
  }
  auto* pco_String = pco_As<CT_RTF_StringItem>(pco_Before);
  // A literal mark is repeated at the head of the note; without it the
  // note has no mark here, and the character before it is text.
  if (!pco_String || pco_String->pco_GetString()->vn_GetLength() == 0 ||
      !b_ContentBeginsWith(pco_Note, pco_String->pco_GetString()->o_GetText().substr(
                                       n_LastCharacterAt(pco_String->pco_GetString()->o_GetText()))))
    return;
  if (CT_RTF_StringItem* pco_Last = pco_SplitLastCharacter(pco_String))
    pco_String = pco_Last;
  v_TakeMarkFormatting(pco_Note, pco_String);
  o_Reference.v_InTakeItem(0, pco_Text->pco_InGiveItem(static_cast<int>(pco_String->n_GetTextItem())));
  CT_UString* pco_Mark = pco_String->pco_GetString();
  const int i_Style = i_GetCS(pco_String);
  // A literal mark in a character style (a superscript "1)") may go on
  // after the note in that style; an unstyled one is one character.
  while (i_Style != 0)
  {
    auto* pco_Next =
      pco_As<CT_RTF_StringItem>(pco_Text->pco_InGetItem(static_cast<int>(pco_Note->n_GetTextItem()) + 1));
    if (!pco_Next)
      break;
    const unsigned n_Next = pco_Next->n_GetTextItem();
    if (n_Next < pco_Text->n_GetItems() &&
        pco_Text->pco_AtGetItem(n_Next + 1)->vpv_IsKindOf(CT_RTF_Note::spcco_GetType()))
    {
      // Its last character is the next note's mark.
      if (!pco_SplitLastCharacter(pco_Next))
        break;
    }
    const std::u16string_view o = pco_Next->pco_GetString()->o_GetText();
    if (i_GetCS(pco_Next) != i_Style || (o.size() > 2 && o[0] == u'<' && o[2] == u'}'))
      break;
    const size_t n_Mark = pco_Mark->vn_GetLength();
    if (n_Mark + o.size() > 10)
    {
      const size_t n_Take = n_Mark < 10 ? 10 - n_Mark : 0;
      pco_Mark->v_Append(o.substr(0, n_Take));
      pco_Next->pco_GetString()->vv_Remove(0, n_Take);
      break;
    }
    pco_Mark->v_Append(o);
    delete pco_Next;
  }
  pco_Note->v_SetTextReference(&o_Reference);
}

void CT_RTF_ParseParagraph::v_BuildAnnotationReference(CT_RTF_Group* pco_Group)
{
  const st_ParagraphWords& so = so_Words();
  auto* pco_Annotation = static_cast<CT_RTF_Annotation*>(pco_Group);
  CT_RTF_Text* pco_Text = pco_Annotation->pco_GetText();
  const unsigned n = pco_Annotation->n_GetTextItem();
  // Only the reference kinds before the annotation belong to it.
  unsigned n_First = n;
  while (n_First > 1)
  {
    CT_RTF_Item* pco = pco_Text->pco_AtGetItem(n_First - 1);
    const CT_RTF_Group* pcco_Group = pco_As<CT_RTF_Group>(pco);
    const CT_RTF_SpecialItem* pcco_Special = pco_As<CT_RTF_SpecialItem>(pco);
    const unsigned h = pcco_Group ? pcco_Group->h_GetControl() : pcco_Special ? pcco_Special->h_GetControl() : 0;
    const bool b_Reference = pcco_Group
                               ? (h == so.h_AtnID || h == so.h_AtnAuthor || h == so.h_AtnTime || h == so.h_AtnIcn)
                               : pcco_Special && h == so.h_Chatn;
    if (!b_Reference)
      break;
    --n_First;
  }
  if (n_First == n)
    return;
  CT_RTF_Text o_Reference;
  o_Reference.v_InMoveItems(0, static_cast<int>(n_First), static_cast<int>(n - 1), pco_Text);
  const CT_RTF_Text* pcco_Old = pco_Annotation->pcco_GetTextReference();
  if (pcco_Old->n_GetItems())
    o_Reference.v_InCopyItems(0, 1, static_cast<int>(pcco_Old->n_GetItems()), pcco_Old);
  pco_Annotation->v_SetTextReference(&o_Reference);
}

unsigned CT_RTF_ParseParagraph::n_BuildPictureGroup(CT_RTF_Text* pco_Text, unsigned n)
{
  const st_ParagraphWords& so = so_Words();
  auto* pco_First = static_cast<CT_RTF_Group*>(pco_Text->pco_AtGetItem(n));
  CT_RTF_Formatting o_Scratch;
  v_HoistContent(pco_First, &o_Scratch);
  const unsigned h_Partner = pco_First->h_GetControl() == so.h_ShpPict ? so.h_NonShpPict : so.h_ShpPict;
  unsigned n_Last = n;
  if (n < pco_Text->n_GetItems() && b_IsPlainGroup(pco_Text->pco_AtGetItem(n + 1), h_Partner))
  {
    o_Scratch.v_Set();
    v_HoistContent(static_cast<CT_RTF_Group*>(pco_Text->pco_AtGetItem(n + 1)), &o_Scratch);
    n_Last = n + 1;
  }
  auto* pco_Picture = new CT_RTF_Group;
  pco_Picture->vv_SetID("PICT", 4);
  pco_Picture->vv_SetValue(4);
  pco_Picture->pcco_GetContent()->v_InMoveItems(0, static_cast<int>(n), static_cast<int>(n_Last), pco_Text);
  pco_Text->v_InTakeItem(static_cast<int>(n), pco_Picture);
  v_HoistContent(pco_Picture, pco_Picture->pco_GetFormatting());
  return n;
}

CT_RTF_FormattingItem* CT_RTF_ParseParagraph::pco_SkipFollowingSubsets(CT_RTF_FormattingItem* pco_Item, int i_CS,
                                                                       const CT_RTF_Formatting* pcco_Formatting,
                                                                       unsigned* pn_First, unsigned* pn_Last) const
{
  CT_RTF_Text* pco_Text = pco_Item->pco_GetText();
  *pn_First = *pn_Last = pco_Item->n_GetTextItem();
  for (unsigned n = *pn_First + 1; n <= pco_Text->n_GetItems(); ++n)
  {
    CT_RTF_Item* pco = pco_Text->pco_AtGetItem(n);
    auto* pco_Next = pco_AsKind<CT_RTF_FormattingItem>(pco);
    if (!pco_Next || pco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()) || sb_EndsParagraph(pco))
      return nullptr;
    const bool b_Continues = i_CS != 0
                               ? i_GetCS(pco_Next) == i_CS
                               : i_GetCS(pco_Next) == 0 && pcco_Formatting->b_IsSubset(pco_Next->pco_GetFormatting());
    if (!b_Continues)
      return pco_Next;
    *pn_Last = n;
  }
  return nullptr;
}

CT_RTF_Group* CT_RTF_ParseParagraph::pco_BuildPatternGroup(CT_RTF_FormattingItem* pco_Item)
{
  if (!m_pcco_Patterns)
    return nullptr;
  CT_RTF_Text* pco_Text = pco_Item->pco_GetText();
  for (unsigned n_Pattern = 1; n_Pattern <= m_pcco_Patterns->n_GetPatterns(); ++n_Pattern)
  {
    const CT_RTF_GroupPattern* pcco = m_pcco_Patterns->pcco_AtGetPattern(n_Pattern);
    CT_RTF_FormattingItem* pco_Candidate = pco_Item;
    bool b_Hidden = false;
    unsigned n_First = 0, n_Last = 0;
    if (pcco->pco_GetPrefix()->pcco_GetControls()->n_GetItems())
    {
      b_Hidden = b_IsHidden(pco_Item);
      if (!pcco->pco_GetPrefix()->b_IsSubset(pco_Item->pco_GetFormatting()))
        continue;
      pco_Candidate = pco_SkipFollowingSubsets(pco_Item, 0, pcco->pco_GetPrefix(), &n_First, &n_Last);
      if (!pco_Candidate)
        continue;
    }
    if (sb_EndsParagraph(pco_Candidate))
      continue;
    const bool b_ByStyle = pcco->i_GetGroupCS() != 0 && i_GetCS(pco_Candidate) == pcco->i_GetGroupCS();
    CT_RTF_FormattingItem* pco_After = nullptr;
    if (b_ByStyle)
      pco_After = pco_SkipFollowingSubsets(pco_Candidate, pcco->i_GetGroupCS(), nullptr, &n_First, &n_Last);
    else
    {
      if (b_Hidden || !pcco->pco_GetGroup()->b_IsSubset(pco_Candidate->pco_GetFormatting()) || b_HasCS(pco_Candidate))
        continue;
      pco_After = pco_SkipFollowingSubsets(pco_Candidate, 0, pcco->pco_GetGroup(), &n_First, &n_Last);
    }
    if (pcco->pco_GetSuffix()->pcco_GetControls()->n_GetItems())
    {
      // The run scanner gives no item where the run ends the text or meets
      // a group; the follower is then the item after the run, if any.
      CT_RTF_Item* pco_Follower = pco_After ? pco_After : pco_Text->pco_InGetItem(static_cast<int>(n_Last) + 1);
      auto* pco_Suffix = pco_AsKind<CT_RTF_FormattingItem>(pco_Follower);
      if (!pco_Suffix || sb_EndsParagraph(pco_Suffix) || (!b_ByStyle && b_IsHidden(pco_Suffix)) ||
          !pcco->pco_GetSuffix()->b_IsSubset(pco_Suffix->pco_GetFormatting()))
        continue;
    }

    auto* pco_Group = new CT_RTF_Group;
    const CT_CString* pcco_ID = pcco->pco_GetID();
    pco_Group->vv_SetID(pcco_ID->qccz_GetString(), static_cast<unsigned>(pcco_ID->vn_GetLength()));
    pco_Group->vv_SetValue(pcco->i_GetValue());
    CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
    pco_Content->v_InMoveItems(0, static_cast<int>(n_First), static_cast<int>(n_Last), pco_Text);
    pco_Text->v_InTakeItem(static_cast<int>(n_First), pco_Group);
    v_HoistContent(pco_Group, pco_Group->pco_GetFormatting());
    const CT_RTF_StyleSheet* pcco_Sheet = pco_GetNewStyleSheet();
    const CT_RTF_Style* pcco_Style =
      pcco->i_GetGroupCS() && pcco_Sheet ? pcco_Sheet->pco_GetStyle(so_Words().h_CS, pcco->i_GetGroupCS()) : nullptr;
    for (unsigned k = 1; k <= pco_Content->n_GetItems(); ++k)
    {
      auto* pco = pco_AsKind<CT_RTF_FormattingItem>(pco_Content->pco_AtGetItem(k));
      if (!pco)
        continue;
      CT_RTF_Formatting* pco_Formatting = pco->pco_GetFormatting();
      pco_Formatting->v_Take(pcco->pco_GetGroup());
      if (pcco_Style)
      {
        pco_Formatting->n_TakeItem(so_Words().h_CS, pcco->i_GetGroupCS(), nullptr);
        pco_Formatting->v_Take(pcco_Style->pcco_GetOnFormatting());
      }
    }
    return pco_Group;
  }
  return nullptr;
}
