// The clipboard writer (EmitClipboard.h).
#include "Foundation/Text/RTF/Write/EmitClipboard.h"

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Read/Defaults.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"

#include <string>

namespace
{
// Turns a body text into a self-contained RTF document for pasting. v_Emit resets the per-run
// members, fixes the pair of segments under edit, writes a copied and completed header, then walks
// the texts with the inherited vv_Emit. That walk reaches the overrides for positions, paragraphs
// and special items, which add the markers, boxes and breaks. They share state: positions record
// which main segment and sub-segment are open, the head paragraph records its \sa, and the closing
// mark gives it back. v_DetermineSegments has to run before the walk, since the overrides compare
// segments with its results by pointer.
struct st_Words
{
  unsigned h_COLORTBL = CT_RTF_Control::sh_GetKnownControl("colortbl");
  unsigned h_FONTTBL = CT_RTF_Control::sh_GetKnownControl("fonttbl");
  unsigned h_PAR = CT_RTF_Control::sh_GetKnownControl("par");
  unsigned h_PARD = CT_RTF_Control::sh_GetKnownControl("pard");
  unsigned h_SA = CT_RTF_Control::sh_GetKnownControl("sa");
  unsigned h_SB = CT_RTF_Control::sh_GetKnownControl("sb");
  unsigned h_SL = CT_RTF_Control::sh_GetKnownControl("sl");
  unsigned h_SLMULT = CT_RTF_Control::sh_GetKnownControl("slmult");
  unsigned h_V = CT_RTF_Control::sh_GetKnownControl("v");
};

const st_Words& so_Words()
{
  // Built on the first call, not at program start, so no control lookup runs during static
  // initialisation; the language makes this first construction thread-safe.
  static const st_Words so;
  return so;
}

// The last colour number the boxes rely on.
constexpr int si_LastBoxColor = 16;

// The hidden paragraph mark that ends an open side, and the brace that
// closes the side's group.
constexpr char sac_SideEnd[] = "{\\cs0\\sa0\\sb0\\sl1\\v0\\par}}";

// Acts as a filter for loops over marks: a null mark, a mark of another kind and a sub-segment
// (number other than 0) all give null, so a caller can simply go on to the next mark.
const CT_RTF_CoarseSegment* pcco_MainSegment(const CT_RTF_Mark* pcco_Mark)
{
  const auto* pcco = pcco_Mark ? pco_IsA<const CT_RTF_CoarseSegment>(pcco_Mark) : nullptr;
  return pcco && pcco->n_GetNumber() == 0 ? pcco : nullptr;
}
}  // namespace

// Alters the header it is given, which is why v_Emit passes a copy. It works in two steps, first
// the table's entries and then the group in the header text that gives the table its place; either
// may be there without the other.
void CT_RTF_EmitClipboard::sv_CompleteColors(CT_RTF_Header* pco_Header)
{
  const st_Words& so = so_Words();
  // A header without a table gets an empty one, so the loop below then fills it wholly from the
  // defaults.
  if (!pco_Header->pco_GetColorTable())
    pco_Header->v_TakeColorTable(new CT_RTF_ColorTable);
  CT_RTF_ColorTable* pco_Table = pco_Header->pco_GetColorTable();
  const CT_RTF_ColorTable* pcco_Defaults = CT_RTF_Defaults::spcco_GetColorTable();
  // Both ends count: 17 numbers, 0 to 16. A number that the defaults lack too is passed over.
  for (int i = 0; i <= si_LastBoxColor; ++i)
    if (pco_Table->n_GetColor(i) == 0)
      if (const CT_RTF_Color* pcco_Default = pcco_Defaults->pco_GetColor(i))
      {
        // The header's table takes the object over, so it gets a copy and the shared default table
        // keeps its own entry.
        auto* pco = new CT_RTF_Color(pcco_Default);
        pco->v_SetNumber(i);
        pco_Table->v_AtTakeColor(0, pco);
      }
  // The header writes the table where its text holds the group: after the
  // font table when the document had none.
  CT_RTF_Text* pco_Text = pco_Header->pco_GetText();
  if (pco_Text->pco_GetGroup(1, -1, {so.h_COLORTBL}))
    return;
  int i_At = 1;
  // Items count from 1, and the loop runs to the end, so with several font tables the last one
  // decides. A font table as item 3 gives place 4; without one the new group goes in at place 1.
  for (unsigned n = 1; n <= pco_Text->n_GetItems(); ++n)
  {
    const auto* pcco = pco_IsA<const CT_RTF_Group>(pco_Text->pco_AtGetItem(n));
    if (pcco && pcco->h_GetControl() == so.h_FONTTBL)
      i_At = static_cast<int>(n) + 1;
  }
  auto* pco_Group = new CT_RTF_Group;
  pco_Group->vv_SetControl(so.h_COLORTBL);
  pco_Text->v_InTakeItem(i_At, pco_Group);
}

void CT_RTF_EmitClipboard::v_Emit(const CT_RTF_Header* pcco_Header, const CT_RTF_Text* pcco_First,
                                  const CT_RTF_Text* pcco_Second, const CT_RTF_Text* pcco_Body, unsigned n_From,
                                  unsigned n_To, const CT_RTF_Position* pcco_Cursor, unsigned n_SourceColor,
                                  unsigned n_TargetColor, const CT_RTF_Formatting* pcco_TagFormatting)
{
  // May be null; v_EmitKeptParagraph then falls back to a bare \pard\plain.
  m_pcco_Paragraph = static_cast<const CT_RTF_Paragraph*>(pcco_Body->pco_GetParagraph());
  m_pcco_ClosingMark = nullptr;
  m_b_SpaceAfter = false;
  m_pcco_TagFormatting = pcco_TagFormatting;
  m_pcco_Cursor = pcco_Cursor;
  // Both colours 0 close the unit: no unit is laid open.
  v_DetermineSegments(n_SourceColor != 0 || n_TargetColor != 0 ? pcco_Cursor : nullptr);
  // Without a cursor the closing mark stays null, so vv_EmitSpecialItem leaves the body's items to
  // the base rule. It also stays null when the last item is not a special item, and
  // v_EmitParagraphBreak then writes a plain \par.
  if (pcco_Cursor && pcco_Body->n_GetItems() != 0)
    m_pcco_ClosingMark = pco_IsA<const CT_RTF_SpecialItem>(pcco_Body->pco_AtGetItem(pcco_Body->n_GetItems()));
  m_n_SourceColor = n_SourceColor;
  m_n_TargetColor = n_TargetColor;
  m_pcco_OpenMain = m_pcco_OpenSub = nullptr;

  v_Append("{\\rtf1");
  CT_RTF_Header o_Header(pcco_Header);
  sv_CompleteColors(&o_Header);
  CT_RTF_EmitHeader(ro_GetOutput(), &o_Header, 1, 1);
  // A return here leaves "{\rtf1" in the output without its closing brace, so what has been
  // written so far is not a whole document.
  QLX_RETURN_IF_ERROR();
  v_Append("\r\n");
  for (const CT_RTF_Text* pcco : {pcco_First, pcco_Second})
    if (pcco)
    {
      vv_Emit(pcco, 1, pcco->n_GetItems());
      v_Append("\r\n");
    }
  vv_Emit(pcco_Body, n_From, n_To);
  v_Append("}\r\n");
}

// Finds the source and target to lay open from the place of the cursor. Both stay null when there
// is no cursor, when it stands outside a segment, or when its main segment is neither source nor
// target.
void CT_RTF_EmitClipboard::v_DetermineSegments(const CT_RTF_Position* pcco_Cursor)
{
  m_pcco_SourceUnderEdit = m_pcco_TargetUnderEdit = nullptr;
  m_n_CursorSubSegment = 0;
  const CT_RTF_CoarseSegment* pcco_Segment =
    pcco_Cursor ? CT_RTF_CoarseSegment::spco_GetCoarseSegment(pcco_Cursor) : nullptr;
  if (!pcco_Segment)
    return;
  // With the cursor in sub-segment 2 the number 2 is kept for vv_EmitParagraph, and the search is
  // repeated from that sub-segment's start position to reach the main segment around it.
  m_n_CursorSubSegment = pcco_Segment->n_GetNumber();
  if (m_n_CursorSubSegment != 0)
    pcco_Segment = CT_RTF_CoarseSegment::spco_GetCoarseSegment(pcco_Segment->pco_AtGetPosition(1));
  if (!pcco_Segment)
    return;
  const CT_RTF_Text* pcco_Text = pcco_Segment->pco_GetText();
  if (pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source)
  {
    m_pcco_SourceUnderEdit = pcco_Segment;
    // Position 1 is a segment's start and position 2 its end, so the target is looked up at the
    // first position after the source's end. If none follows, only the source is treated as open.
    const CT_RTF_Position* pcco_Next = pcco_Text->pco_OfGetPosition(1, pcco_Segment->pco_AtGetPosition(2));
    m_pcco_TargetUnderEdit = pcco_Next ? CT_RTF_CoarseSegment::spco_OfPosition(pcco_Next) : nullptr;
  }
  else if (pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Target)
  {
    m_pcco_TargetUnderEdit = pcco_Segment;
    // The mirror case: the position just before the target's start leads to the source.
    const CT_RTF_Position* pcco_Before = pcco_Text->pco_OfGetPosition(-1, pcco_Segment->pco_AtGetPosition(1));
    m_pcco_SourceUnderEdit = pcco_Before ? CT_RTF_CoarseSegment::spco_OfPosition(pcco_Before) : nullptr;
  }
}

const CT_RTF_CoarseSegment* CT_RTF_EmitClipboard::pcco_GetEdgeSegment(bool b_Last) const
{
  const CT_RTF_Text* pcco_Text = pcco_GetText();
  const CT_RTF_CoarseSegment* pcco_Segment = nullptr;
  for (const CT_RTF_Mark* pcco = pcco_Text->pco_OfGetMark(b_Last ? -1 : 1, nullptr); pcco && !pcco_Segment;
       pcco = pcco_Text->pco_OfGetMark(b_Last ? -1 : 1, pcco))
    pcco_Segment = pcco_MainSegment(pcco);
  // An empty virgin segment at the edge ends the search with null; the segment behind it is not
  // tried. The callers then write no break on that side.
  if (pcco_Segment && pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin && pcco_Segment->b_IsEmpty())
    return nullptr;
  return pcco_Segment;
}

void CT_RTF_EmitClipboard::vv_EmitPosition(const CT_RTF_Position* pcco_Position)
{
  // Compared by address, so the caller has to pass the very item that stands in the body, not an
  // equal copy. The test comes first because the cursor gets its own marker whatever segment it
  // stands in.
  if (pcco_Position == m_pcco_Cursor)
    return v_Append("\\_\\{\\}\\_");
  const CT_RTF_CoarseSegment* pcco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position);
  if (!pcco_Segment)
    return;
  const bool b_Start = pcco_Position->n_GetMarkPosition() == 1;
  if (pcco_Segment->n_GetNumber() == 0)
    return v_EmitMainPosition(pcco_Segment, b_Start);
  // Number 3 gives "\{3>" at the start and "<3\}" at the end; the backslash makes the brace plain
  // text instead of a group.
  const std::string o_Number = std::to_string(pcco_Segment->n_GetNumber());
  v_EmitTag((b_Start ? "\\{" + o_Number + ">" : "<" + o_Number + "\\}").c_str(), m_pcco_TagFormatting);
  m_pcco_OpenSub = b_Start ? pcco_Segment : nullptr;
}

// Each start written here opens one group that the end of the same segment closes, either with "}"
// or with the last brace of sac_SideEnd. Changing one end alone would unbalance the whole
// document.
void CT_RTF_EmitClipboard::v_EmitMainPosition(const CT_RTF_CoarseSegment* pcco_Segment, bool b_Start)
{
  const CT_RTF_Controls* pcco_Words = pcco_Segment->pco_GetFormatting()->pcco_GetControls();
  m_pcco_OpenMain = b_Start ? pcco_Segment : nullptr;
  switch (pcco_Segment->eo_GetType())
  {
  case CT_RTF_CoarseSegment::es_Virgin:
    // A formatting run still open has its own brace; it must be closed before the segment's brace,
    // or the two groups would cross.
    v_CloseFormatting();
    v_Append(b_Start ? "\r\n{" : "}\r\n");
    if (b_Start)
      v_EmitControls(pcco_Words);
    return;
  case CT_RTF_CoarseSegment::es_Source:
    v_CloseFormatting();
    if (pcco_Segment != m_pcco_SourceUnderEdit)
    {
      if (b_Start)
      {
        v_EmitTag("\\{0>", m_pcco_TagFormatting);
        v_Append("{\\v ");
        v_EmitControls(pcco_Words);
        return;
      }
      v_Append("}");
      // A similarity of 75 gives "<\}75\{>", the marker between the two sides.
      v_EmitTag(("<\\}" + std::to_string(pcco_Segment->n_GetSimilarity()) + "\\{>").c_str(), m_pcco_TagFormatting);
      v_Append("\r\n");
      return;
    }
    if (b_Start)
    {
      // If the source is itself the first segment, nothing stands before it to be split off, and a
      // break would only add an empty paragraph.
      const CT_RTF_CoarseSegment* pcco_First = pcco_GetEdgeSegment(false);
      if (pcco_First && pcco_First != pcco_Segment)
        v_EmitParagraphBreak(true);
      v_EmitTag("\\{0>", m_pcco_TagFormatting);
      v_EmitParagraphBreak(false);
      // Has to come before the box: it brings a \pard, which resets paragraph properties and would
      // wipe out box words written earlier.
      v_EmitKeptParagraph();
      v_EmitUnit(m_n_SourceColor);
      v_Append("{");
      v_EmitControls(pcco_Words);
      return;
    }
    v_Append(sac_SideEnd);
    // Gives the marker that follows a paragraph without the box, as the box belongs to the source
    // side only.
    v_EmitKeptParagraph();
    v_EmitTag(("<\\}" + std::to_string(pcco_Segment->n_GetSimilarity()) + "\\{>").c_str(), m_pcco_TagFormatting);
    v_Append("\r\n");
    v_EmitParagraphBreak(true);
    v_EmitKeptParagraph();
    v_EmitUnit(m_n_TargetColor);
    return;
  case CT_RTF_CoarseSegment::es_Target:
  {
    // Open and closed targets start alike, because the box of an open target was already written
    // when its source ended.
    if (b_Start)
    {
      v_Append("{");
      v_EmitControls(pcco_Words);
      return;
    }
    v_CloseFormatting();
    if (pcco_Segment != m_pcco_TargetUnderEdit)
    {
      v_Append("}");
      v_EmitTag("<0\\}", m_pcco_TagFormatting);
      return;
    }
    v_Append(sac_SideEnd);
    v_EmitKeptParagraph();
    v_EmitTag("<0\\}", m_pcco_TagFormatting);
    const CT_RTF_CoarseSegment* pcco_Last = pcco_GetEdgeSegment(true);
    // When the target comes last no break is written here; the closing \par can serve as one, and
    // vv_EmitSpecialItem decides whether it is hidden.
    if (pcco_Last && pcco_Last != pcco_Segment)
      v_EmitParagraphBreak(false);
    return;
  }
  default:
    return;
  }
}

void CT_RTF_EmitClipboard::v_EmitParagraphBreak(bool b_Visible)
{
  v_Append(b_Visible ? "{\\v0" : "{\\v1");
  if (!m_pcco_ClosingMark)
    v_Append("\\par ");
  else
  {
    // The mark's own \v would hide a visible break or show nothing new in
    // a hidden one: it is left out, on a copy, so the text stays as it is.
    CT_RTF_SpecialItem o_Mark(m_pcco_ClosingMark);
    o_Mark.pco_GetFormatting()->n_GiveItem(so_Words().h_V, static_cast<int*>(nullptr));
    // A break is a paragraph mark whatever ends the paragraph: repeating a
    // table cell's \cell would cut the cell in pieces.
    if (o_Mark.h_GetControl() != so_Words().h_PAR)
      o_Mark.v_SetID(CT_RTF_SpecialItem::es_ParagraphBreak);
    // Calls the base rule by name, so the copy goes straight out without the \sa and hidden-break
    // handling that this class keeps for the real closing mark.
    CT_RTF_Emit::vv_EmitSpecialItem(&o_Mark);
    // Closes a run the mark may have opened while still inside the break's group, so that the
    // brace below ends the break and not the run.
    v_CloseFormatting();
  }
  v_Append("}");
}

void CT_RTF_EmitClipboard::v_EmitUnit(unsigned n_Color)
{
  static constexpr char sac_Box[] =
    "\\box\\brdrs\\brdrw15\\brsp20\\brdrcf16\\brdrbtw\\brdrs\\brdrw15\\brsp20\\brdrcf16\\shading2500\\cbpat8\\cfpat";
  // sizeof counts the terminating null, hence the - 1. An edit that changes the length of the
  // string stops the build.
  static_assert(sizeof(sac_Box) - 1 == 97);
  v_Append(sac_Box);
  // The string ends in the word \cfpat, so colour 5 completes it as "\cfpat5 "; the blank ends the
  // word and is not shown as text.
  const std::string o = std::to_string(n_Color) + " ";
  v_Append(o.data(), o.size());
}

bool CT_RTF_EmitClipboard::b_EmitControlsWithoutSpacing(const CT_RTF_Paragraph* pcco_Paragraph, bool b_ControlsOnly,
                                                        int* pi_After)
{
  const st_Words& so = so_Words();
  // Works on a copy, so the deletions below never reach the document. The loop goes from the last
  // item down: deleting item 4 on the way up would move item 5 into its place and skip it. With no
  // items it is not entered.
  CT_RTF_Text o_Content(pcco_Paragraph->pcco_GetContent());
  // A repeated paragraph takes the paragraph's words only: its groups
  // (bookmarks, list texts) stand once, in the first.
  if (b_ControlsOnly)
    for (unsigned n = o_Content.n_GetItems(); n >= 1; --n)
      if (!pco_IsA<const CT_RTF_ControlItem>(o_Content.pco_AtGetItem(n)))
        o_Content.v_DeleteItemsMarks(static_cast<int>(n), static_cast<int>(n));
  // Takes \sa out of the copy and hands its value to the caller; the other spacing words are
  // removed with their values dropped. All this must be done before vv_Emit writes the copy.
  const bool b_After = o_Content.b_GiveControl(so.h_SA, pi_After);
  for (unsigned h : {so.h_SB, so.h_SL, so.h_SLMULT})
    o_Content.b_GiveControl(h, nullptr);
  vv_Emit(&o_Content, 1, o_Content.n_GetItems());
  return b_After;
}

void CT_RTF_EmitClipboard::v_EmitKeptParagraph()
{
  v_CloseFormatting();
  // Each split paragraph starts afresh: without \pard the box words would
  // add to the paragraph before it and stay when the unit is closed.
  if (!m_pcco_Paragraph)
    return v_Append("\\pard\\plain ");
  if (!m_pcco_Paragraph->pcco_GetContent()->b_GetControl(so_Words().h_PARD, nullptr))
    v_Append("\\pard");
  // The value is dropped: vv_EmitParagraph has already kept the head's \sa, which is to appear
  // only once.
  int i_Ignored = 0;
  b_EmitControlsWithoutSpacing(m_pcco_Paragraph, true, &i_Ignored);
  v_EmitParagraphFormatting(m_pcco_Paragraph->pco_GetFormatting());
}

void CT_RTF_EmitClipboard::vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph)
{
  v_CloseFormatting();
  // The spacing words leave the paragraph only when it is split open.
  if (pcco_GetText()->pco_GetGroup() || (!m_pcco_SourceUnderEdit && !m_pcco_TargetUnderEdit))
    v_EmitContent(pcco_Paragraph);
  else
    m_b_SpaceAfter = b_EmitControlsWithoutSpacing(pcco_Paragraph, false, &m_i_SpaceAfter);
  // Only the paragraphs of a note or annotation that stands in the body
  // itself are boxed here (the open sides' own paragraphs get theirs where
  // they are split off): the context takes the boxes off those again when
  // it reads the unit back.
  const CT_RTF_Group* pcco_Owner = pcco_GetText()->pco_GetGroup();
  // The owner must stand in a text that itself belongs to no group. A footnote in the body passes;
  // an annotation inside that footnote does not.
  const bool b_Boxable = pcco_Owner &&
                         (pco_IsA<const CT_RTF_Note>(pcco_Owner) || pco_IsA<const CT_RTF_Annotation>(pcco_Owner)) &&
                         pcco_Owner->pco_GetText() && !pcco_Owner->pco_GetText()->pco_GetGroup();
  // With the cursor in sub-segment 2, a note in sub-segment 2 gets the box and one in sub-segment
  // 3 does not. With the cursor outside sub-segments the kept number is 0, so a note in an open
  // sub-segment gets none.
  if (b_Boxable && (!m_pcco_OpenSub || m_pcco_OpenSub->n_GetNumber() == m_n_CursorSubSegment))
  {
    // The null test is needed: between segments m_pcco_OpenMain is null, the side under edit may
    // be null as well, and the two would compare equal.
    if (m_pcco_OpenMain && m_pcco_OpenMain == m_pcco_SourceUnderEdit)
      v_EmitUnit(m_n_SourceColor);
    else if (m_pcco_OpenMain && m_pcco_OpenMain == m_pcco_TargetUnderEdit)
      v_EmitUnit(m_n_TargetColor);
  }
  // With a blank always: text that follows without a group of its own
  // would otherwise run into the word.
  v_EmitParagraphFormatting(pcco_Paragraph->pco_GetFormatting());
}

void CT_RTF_EmitClipboard::vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item)
{
  // A head paragraph with \sa120 was written without it; the 120 kept in m_i_SpaceAfter comes out
  // here.
  if (m_b_SpaceAfter && pcco_Item == m_pcco_ClosingMark)
    v_EmitControlWord(so_Words().h_SA, m_i_SpaceAfter);
  // Only the paragraph's own closing \par: a \par inside it stays one.
  if (pcco_Item == m_pcco_ClosingMark && pcco_Item->h_GetControl() == so_Words().h_PAR && m_n_SourceColor != 0 &&
      m_n_TargetColor != 0)
  {
    // pcco_GetEdgeSegment would not do here: it turns an empty virgin segment into null, while an
    // empty last segment is one of the cases that hide the mark.
    const CT_RTF_CoarseSegment* pcco_Last = nullptr;
    for (const CT_RTF_Mark* pcco = pcco_GetText()->pco_OfGetMark(-1, nullptr); pcco && !pcco_Last;
         pcco = pcco_GetText()->pco_OfGetMark(-1, pcco))
      pcco_Last = pcco_MainSegment(pcco);
    // Without a main segment in the text the mark falls through to the base rule. With no unit
    // open, the target is null and only an empty last segment hides it.
    if (pcco_Last && (pcco_Last == m_pcco_TargetUnderEdit || pcco_Last->b_IsEmpty()))
      return v_EmitParagraphBreak(false);
  }
  CT_RTF_Emit::vv_EmitSpecialItem(pcco_Item);
}
