// The file context's paragraph and unit walk, footnotes, the nested
// context, and the generic context (TextContextFile.h).
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"

#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

using namespace text_context;

CT_FileContext::~CT_FileContext()
{
  // The input and output files are not deleted here: the context only borrows them from the caller
  // of vv_Open.
  delete m_pco_Nested;
  delete m_pco_Stream;
  delete m_pco_ErrorFormatting;
}

// ---- open and close ----

void CT_FileContext::vv_Open(CT_File* pco_Input, CT_File* pco_Output, int b_Footnotes)
{
  m_b_Footnotes = b_Footnotes;
  m_pco_Footnote = nullptr;
  m_pco_TextBox = nullptr;
  m_n_UnitCounter = m_n_FootnoteUnit = 0;
  v_SetCurrent(nullptr, 0);
  m_pco_InputFile = pco_Input;
  m_pco_OutputFile = pco_Output;
  if (pco_Output)
  {
    if (pco_Output->b_IsOpen())
      pco_Output->vv_Close();
    // The body file goes into the output's folder without a name there
    // (opened by the derived context); messages call it "$QLX.$".
    m_o_BodyFile.vv_Set(&pco_Output->o_GetPath(), 0x4000);
    m_o_BodyFile.v_SetName(CT_UString(u"$QLX"));
    m_o_BodyFile.v_SetExtension(CT_UString(u"$"));
  }
  delete m_pco_Stream;
  m_pco_Stream = new CT_FileInput(*pco_Input, 4096);
  v_SetInput(m_pco_Stream);
  // The method has no result, so a stream that cannot be opened shows only as the pending error.
  if (!m_pco_Stream->vb_Open())
    QLX_ADD_LOCATION();
}

// Ends an open footnote or text box walk first, because both need the nested context that is
// deleted further down. The two files are let go, not deleted.
void CT_FileContext::vv_Close(int, int)
{
  if (m_pco_Footnote)
    v_LeaveFootnote();
  if (m_pco_TextBox)
  {
    static_cast<CT_GenericContext*>(m_pco_Nested)->v_Close();
    m_pco_TextBox = nullptr;
  }
  // Detached before the stream is deleted, so that the context does not keep a pointer to a freed
  // input.
  v_SetInput(nullptr);
  delete m_pco_Stream;
  m_pco_Stream = nullptr;
  delete m_pco_Nested;
  m_pco_Nested = nullptr;
  if (m_pco_OutputFile)
  {
    if (m_pco_OutputFile->b_IsOpen())
      m_pco_OutputFile->vv_Close();
    m_o_BodyFile.vv_Close();
  }
  m_pco_InputFile = m_pco_OutputFile = nullptr;
}

int CT_FileContext::vb_GetNextParagraph(int)
{
  return 0;
}

void CT_FileContext::v_SetErrorFormatting(const CT_RTF_Style* pcco_Style)
{
  delete m_pco_ErrorFormatting;
  m_pco_ErrorFormatting = new CT_RTF_Formatting;
  // The formatting names the character style by number and also carries the style's own settings.
  // A nested context copies it when it is made, so a later change does not reach one that already
  // exists.
  m_pco_ErrorFormatting->n_TakeItem(so_Words().h_CS, pcco_Style->i_GetNumber(), nullptr);
  m_pco_ErrorFormatting->v_Take(pcco_Style->pcco_GetOnFormatting());
}

// ---- paragraphs ----

CT_RTF_SpecialItem* CT_FileContext::pco_IsParagraphTerminator(unsigned n_Index) const
{
  const CT_RTF_Text* pcco_Text = CT_TextContext::pco_GetText();
  // Indexes outside the text answer null, so a caller may ask for the last item of an empty text,
  // which is index 0.
  if (n_Index < 1 || n_Index > pcco_Text->n_GetItems())
    return nullptr;
  auto* pco = pco_IsA<CT_RTF_SpecialItem>(pcco_Text->pco_AtGetItem(n_Index));
  if (!pco)
    return nullptr;
  const st_Words& so = so_Words();
  const unsigned h = pco->h_GetControl();
  return h != 0 && (h == so.h_PAR || h == so.h_CELL || h == so.h_SECT) ? pco : nullptr;
}

void CT_FileContext::v_SkipParagraphBreaks()
{
  const CT_RTF_Text* pcco_Text = CT_TextContext::pco_GetText();
  // Empty paragraphs are passed over: with \par, paragraph item, \par and a string, the start goes
  // from 1 to 4. It can end one past the last item, which means that nothing is left.
  while (
    m_n_NextStart <= pcco_Text->n_GetItems() &&
    (pco_IsParagraphTerminator(m_n_NextStart) || pco_IsA<CT_RTF_Paragraph>(pcco_Text->pco_AtGetItem(m_n_NextStart))))
    ++m_n_NextStart;
}

CT_RTF_SpecialItem* CT_FileContext::pco_FindTerminator(unsigned n_From) const
{
  for (unsigned n = n_From; n <= CT_TextContext::pco_GetText()->n_GetItems(); ++n)
    if (CT_RTF_SpecialItem* pco = pco_IsParagraphTerminator(n))
      return pco;
  return nullptr;
}

void CT_FileContext::v_AppendTerminator()
{
  auto* pco = new CT_RTF_SpecialItem;
  pco->v_SetControl(so_Words().h_PAR);
  // Index 0 appends at the end of the text. The text takes the item over; m_pco_Terminator only
  // points to it and must be cleared once the item is deleted.
  CT_TextContext::pco_GetText()->v_InTakeItem(0, pco);
  m_pco_Terminator = pco;
}

// Builds the segments of the paragraph from m_n_NextStart to its terminator and makes its first
// unit current. Answers 0 both for a failure and for a paragraph without a unit; the pending error
// tells them apart.
int CT_FileContext::b_BuildParagraph()
{
  CT_RTF_Text* pco_Text = CT_TextContext::pco_GetText();
  // Cleared before anything can return, as the test after the loop takes a source that is set as
  // the sign of a unit found.
  v_SetUnit(nullptr, nullptr, 0);
  m_n_UnitCounter = m_n_FootnoteUnit = 0;
  const unsigned n_Items = pco_Text->n_GetItems();
  // Without a terminator the end is one past the last item, or the last item if that is itself a
  // break: for 9 items 10, or 9 when item 9 is a \par.
  unsigned n_End =
    m_pco_Terminator ? m_pco_Terminator->n_GetTextItem() : n_Items + (pco_IsParagraphTerminator(n_Items) ? 0 : 1);
  v_SkipMoveBookmarks(pco_Text, &m_n_NextStart, &n_End);
  if (n_End < m_n_NextStart + 1)
    return 0;
  const unsigned n_First = m_n_NextStart;
  // A paragraph past the bound is refused untouched: the caller writes it
  // back as it came and goes on with the next.
  if (!CT_TextContext::sb_CheckParagraphSize(pco_Text, n_First, n_End,
                                             CT_TextContext::pco_GetSegmentator()->pcco_GetStopCharacters()))
    return 0;
  CT_RTF_BuildCoarseSegments(m_pco_ErrorFormatting, pco_Text, CT_RTF_CoarseSegment::es_None, i(n_First), i(n_End));
  QLX_RETURN_IF_ERROR(0);
  // The paragraph's segments are the main segments from its start on
  // (earlier paragraphs of the same text stand before it).
  for (CT_RTF_Mark* pco = pco_Text->pco_OfGetMark(1, nullptr); pco; pco = pco_Text->pco_OfGetMark(1, pco))
  {
    auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco);
    // Sub-segments have a number other than 0 and are reached through their main segment.
    if (!pco_Segment || pco_Segment->n_GetNumber() != 0 || n_Start(pco_Segment) < n_First)
      continue;
    switch (pco_Segment->eo_GetType())
    {
    case CT_RTF_CoarseSegment::es_Source:
    case CT_RTF_CoarseSegment::es_Target:
      if (!b_SetUnitOf(pco_Segment))
        continue;
      break;
    default:
      if (!b_CutUnit(pco_Segment))
      {
        // Cutting can fail without an error when the segment gives no unit; the search then goes
        // on with the next one.
        QLX_RETURN_IF_ERROR(0);
        continue;
      }
      break;
    }
    // Reached only with a unit set, so the first one in the paragraph wins.
    break;
  }
  if (!CT_TextContext::pco_GetSource())
    return 0;
  v_BuildExternalFormattings(0);
  // A source that was tagged before may be hidden text; \v is taken out of its formatting.
  if (!CT_TextContext::b_IsVirginSource())
    CT_TextContext::pco_GetSource()->pco_GetFormatting()->n_GiveItem(so_Words().h_V, static_cast<int*>(nullptr));
  // The unit is already current. 1 makes the next vb_GetNextUnit deliver it instead of moving on.
  m_n_UnitCounter = 1;
  return 1;
}

// ---- units ----

int CT_FileContext::vb_GetNextUnit()
{
  if (m_pco_TextBox)
    return m_pco_Nested->vb_GetNextUnit();
  CT_RTF_CoarseSegment* pco_Source = CT_TextContext::pco_GetSource();
  // The two counters are equal right after a unit was delivered: the first call leaves both at 2.
  // Before the next unit is fetched, the notes of that one are walked.
  if (m_n_UnitCounter != 0 && m_b_Footnotes && m_n_UnitCounter == m_n_FootnoteUnit)
  {
    if (m_pco_Footnote)
      return m_pco_Nested->vb_GetNextUnit();
    if (CT_RTF_Item* pco_Note = pco_FindNote(n_Start(pco_Source), n_End(CT_TextContext::pco_GetTarget())))
    {
      // The caller's next vb_GetNextParagraph walks the body.
      m_pco_Footnote = pco_Note;
      unsigned n_From = 0, n_To = 0;
      auto* pco_Group = static_cast<CT_RTF_Note*>(pco_Note);
      pco_Group->pcco_GetBodyContent(&n_From, &n_To);
      static_cast<CT_GenericContext*>(pco_GetNested())->v_Open(pco_Group->pcco_GetContent(), n_From);
      // 0 ends the caller's unit loop, so that it asks for a paragraph next and gets the note's.
      return 0;
    }
  }
  const unsigned n = m_n_UnitCounter++;
  int b_Result = 0;
  if (n == 1)
    b_Result = pco_Source ? 1 : 0;
  else if (n > 1 && pco_Source)
  {
    // A unit made virgin again keeps the formatting it was given back.
    if (pco_Source->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin)
      v_SetUnit(nullptr, CT_TextContext::pco_GetTarget(), 0);
    b_Result = b_NextUnit(CT_RTF_CoarseSegment::es_None);
  }
  if (b_Result && m_b_Footnotes)
  {
    m_n_FootnoteUnit = m_n_UnitCounter;
    // A unit cut here that is nothing but one footnote is not delivered:
    // it becomes virgin text again and its body is walked. (A unit tagged
    // before stays: dissolving it would drop its markers.)
    pco_Source = CT_TextContext::pco_GetSource();
    const CT_RTF_Group* pcco_Only = pco_Source->pco_GetSubSegmentTextItem();
    if (CT_TextContext::b_IsVirginSource() && pcco_Only && pco_IsA<const CT_RTF_Note>(pcco_Only))
    {
      v_DissolveUnit();
      v_SetCurrent(nullptr, 0);
      // m_n_FootnoteUnit already equals the counter, so this call goes straight to the note search
      // above and opens the note's body. The dissolved source is still set and bounds that search.
      return vb_GetNextUnit();
    }
  }
  v_SetCurrent(nullptr, 0);
  return b_Result;
}

// Turns the current unit of the innermost context back into virgin text: what its two segments
// hold as formatting returns to their items, and both become virgin.
void CT_FileContext::v_DissolveUnit()
{
  CT_FileContext* pco = pco_Innermost();
  CT_RTF_CoarseSegment* pco_Source = pco->CT_TextContext::pco_GetSource();
  CT_RTF_CoarseSegment* pco_Target = pco->CT_TextContext::pco_GetTarget();
  pco->v_UntagSubSegments(pco_Source);
  // The segments' formatting starts from the paragraph's, which the items
  // never held: only the rest goes back into them.
  CT_RTF_Text* pco_Text = pco_Source->pco_GetText();
  const int i_SourceStart = i(n_Start(pco_Source));
  const auto* pcco_Paragraph =
    i_SourceStart > 1 ? static_cast<const CT_RTF_Paragraph*>(pco_Text->pco_GetParagraphAt(i_SourceStart - 1)) : nullptr;
  static const CT_RTF_Formatting so_None;
  for (CT_RTF_CoarseSegment* pco_Segment : {pco_Source, pco_Target})
  {
    CT_RTF_Formatting o_Own(pco_Segment->pco_GetFormatting(), 0);
    if (pcco_Paragraph)
    {
      const CT_RTF_Controls* pcco_Words = pcco_Paragraph->pco_GetFormatting()->pcco_GetControls();
      for (unsigned n = 1; n <= pcco_Words->n_GetItems(); ++n)
      {
        unsigned h = 0;
        int i_Value = 0;
        pcco_Words->v_AtGetItem(n, &h, &i_Value);
        // If the segment has \b and \i and the paragraph has \i, only \b is left to be written
        // into the items.
        o_Own.n_GiveItem(h, i_Value);
      }
    }
    pco_Text->v_UnbuildExternalFormatting(i(n_Start(pco_Segment)) + 1, i(n_End(pco_Segment)) - 1, &o_Own);
    // The items now carry this formatting; keeping it on the segment too would apply it twice at
    // the next build.
    pco_Segment->v_SetFormatting(&so_None);
    pco_Segment->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  }
}

CT_RTF_Item* CT_FileContext::pco_FindNote(unsigned n_From, unsigned n_To) const
{
  const CT_RTF_Text* pcco_Text = CT_TextContext::pco_GetText();
  for (unsigned n = n_From; n <= n_To && n <= pcco_Text->n_GetItems(); ++n)
    if (pco_IsA<CT_RTF_Note>(pcco_Text->pco_AtGetItem(n)))
      return pcco_Text->pco_AtGetItem(n);
  return nullptr;
}

// Fetches the next paragraph of the open note, going on to the unit's later notes as each one runs
// out. Answers 0 only with an error pending.
int CT_FileContext::b_NextFootnoteParagraph()
{
  for (;;)
  {
    if (m_pco_Nested->vb_GetNextParagraph(1))
      return 1;
    QLX_RETURN_IF_ERROR(0);
    // Read before v_LeaveFootnote, which clears m_pco_Footnote.
    const unsigned n_After = m_pco_Footnote->n_GetTextItem() + 1;
    v_LeaveFootnote();
    CT_RTF_Item* pco_Note = pco_FindNote(n_After, n_End(CT_TextContext::pco_GetTarget()));
    if (!pco_Note)
    {
      // The paragraph's own units go on.
      m_n_FootnoteUnit = 0;
      // With m_n_FootnoteUnit at 0 the next vb_GetNextUnit skips the note search and moves on to
      // the paragraph's next unit; the 1 makes the caller ask for it.
      return 1;
    }
    m_pco_Footnote = pco_Note;
    unsigned n_From = 0, n_To = 0;
    static_cast<CT_RTF_Note*>(pco_Note)->pcco_GetBodyContent(&n_From, &n_To);
    m_pco_Nested->v_SetCurrent(nullptr, 0);
    static_cast<CT_GenericContext*>(m_pco_Nested)
      ->v_Open(static_cast<CT_RTF_Note*>(pco_Note)->pcco_GetContent(), n_From);
  }
}

void CT_FileContext::v_LeaveFootnote()
{
  auto* pco_Nested = static_cast<CT_GenericContext*>(m_pco_Nested);
  pco_Nested->v_SetCurrent(nullptr, 0);
  // Closing takes away a \par the walk appended, so it has to come before the content is handed
  // back to the note.
  pco_Nested->v_Close();
  auto* pco_Note = static_cast<CT_RTF_Note*>(m_pco_Footnote);
  pco_Note->vv_SetContent(pco_Note->pcco_GetContent());
  m_pco_Footnote = nullptr;
}

CT_GenericContext* CT_FileContext::pco_GetNested()
{
  if (!m_pco_Nested)
  {
    m_pco_Nested = new CT_GenericContext(this);
    // Marker errors in footnotes and text boxes are marked as in the body.
    if (m_pco_ErrorFormatting)
      m_pco_Nested->m_pco_ErrorFormatting = new CT_RTF_Formatting(m_pco_ErrorFormatting, 0);
  }
  return static_cast<CT_GenericContext*>(m_pco_Nested);
}

// ---- the unit in the innermost context ----

const CT_FileContext* CT_FileContext::pcco_Innermost() const
{
  const CT_FileContext* pcco = this;
  // The nested context is kept for reuse after a walk, so its existence alone says nothing; an
  // open footnote or text box has to be set too.
  while ((pcco->m_pco_Footnote || pcco->m_pco_TextBox) && pcco->m_pco_Nested)
    pcco = pcco->m_pco_Nested;
  return pcco;
}

void CT_FileContext::v_SetSourceText(int i_From, int i_To, const CT_RTF_Text* pcco_Text)
{
  // The qualified call matters: without it the virtual call would come straight back here when no
  // walk is open.
  pco_Innermost()->CT_TextContext::v_SetSourceText(i_From, i_To, pcco_Text);
}

void CT_FileContext::v_SetTargetText(int i_From, int i_To, const CT_RTF_Text* pcco_Text)
{
  CT_FileContext* pco = pco_Innermost();
  // Notes placed in the target would be deleted with its old text, so they go back to the source
  // first and are placed again in the new text.
  if (m_b_Footnotes)
    pco->CT_TextContext::v_RestoreFootnotes(0);
  pco->CT_TextContext::v_SetTargetText(i_From, i_To, pcco_Text);
  if (m_b_Footnotes)
    pco->CT_TextContext::v_PlaceFootnotes();
}

void CT_FileContext::v_PlaceFootnotes()
{
  // While a nested walk is open the unit being edited is the nested context's, and this context's
  // own notes are left alone.
  if (!m_pco_Footnote && !m_pco_TextBox)
    CT_TextContext::v_PlaceFootnotes();
}

void CT_FileContext::v_RestoreFootnotes(int b_Clean)
{
  if (!m_pco_Footnote && !m_pco_TextBox)
    CT_TextContext::v_RestoreFootnotes(b_Clean);
}

// ---- the generic context ----

void CT_GenericContext::v_Open(CT_RTF_Text* pco_Text, unsigned n_Start)
{
  v_SetCurrent(nullptr, 0);
  v_SetText(pco_Text);
  m_n_NextStart = n_Start;
  // The old pointer belongs to the text walked before and must not set the start in the new one.
  m_pco_Terminator = nullptr;
  m_n_UnitCounter = m_n_FootnoteUnit = 0;
  m_b_Appended = 0;
}

int CT_GenericContext::vb_GetNextParagraph(int)
{
  const CT_RTF_Text* pcco_Text = CT_TextContext::pco_GetText();
  if (!pcco_Text)
    return 0;
  // The index is asked for now, not remembered, because edits to the last paragraph may have moved
  // its terminator.
  if (m_pco_Terminator)
    m_n_NextStart = m_pco_Terminator->n_GetTextItem() + 1;
  v_SkipParagraphBreaks();
  if (m_n_NextStart > pcco_Text->n_GetItems())
    return 0;
  m_pco_Terminator = pco_FindTerminator(m_n_NextStart);
  if (!m_pco_Terminator)
  {
    v_AppendTerminator();
    // Remembered so that v_Close can remove the \par again. It is then the last item, so the next
    // call finds nothing after it and answers 0.
    m_b_Appended = 1;
  }
  // The result is not needed: a paragraph without a unit still counts as one, and vb_GetNextUnit
  // then answers 0.
  b_BuildParagraph();
  QLX_RETURN_IF_ERROR(0);
  return 1;
}

void CT_GenericContext::v_Close()
{
  v_SetCurrent(nullptr, 0);
  // Only a \par added by this walk is removed; a terminator that came with the text stays.
  if (m_b_Appended && m_pco_Terminator)
  {
    const int i_At = i(m_pco_Terminator->n_GetTextItem());
    m_pco_Terminator->pco_GetText()->v_DeleteItemsMarks(i_At, i_At);
  }
  m_pco_Terminator = nullptr;
  m_b_Appended = 0;
}
