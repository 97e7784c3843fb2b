// Drawing a formatted layout into an update rectangle.
//
// Every pixel of the rectangle is written exactly once: line by line, the
// gaps above lines, the margins and the room right of the last field are
// filled with the default background; each data field is cut into runs at
// the mark positions that fall into it, and each run is written opaque (text
// or graphic) with the bracket strips of the run kept out of its clip and
// filled afterwards. All fills use one monochrome pattern brush whose 0 bits
// take the DC's text colour, so no brush is made per colour.
#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/SystemTables.h"

#include <algorithm>

namespace
{
// Shared by all layouts: sv_Init creates the brushes and their bitmaps, sv_Exit deletes them.
// Drawing code only borrows them.
HBRUSH sh_SolidBrush = nullptr;
HBITMAP sh_SolidBrushBitmap = nullptr;
HBRUSH sh_DottedBrush = nullptr;
HBITMAP sh_DottedBrushBitmap = nullptr;

constexpr COLORREF sn_Unset = static_cast<COLORREF>(-1);

// The mask clears the top byte, which plain negation would set and which a COLORREF needs as 0.
// For example, 0xA0FFFF becomes 0x5F0000. Inverting twice gives the first colour back.
COLORREF sn_Invert(COLORREF n, bool b_Selected)
{
  return b_Selected ? ~n & 0xFFFFFF : n;
}

// Fills with a pattern brush: its 0 bits in the colour, the pattern's
// first column at the rectangle's left.
void sv_Fill(HDC h_DC, LONG i_Left, LONG i_Top, LONG i_Right, LONG i_Bottom, COLORREF n_Color, HBRUSH h_Brush)
{
  // Callers pass empty or reversed rectangles freely, for instance the gap between two lines that
  // touch, and rely on nothing being written.
  if (i_Left >= i_Right || i_Top >= i_Bottom)
    return;
  const RECT so{i_Left, i_Top, i_Right, i_Bottom};
  // Bits that are 1 take the DC's background colour instead, so a dotted fill also depends on the
  // last SetBkColor. The text colour stays changed after the call.
  SetTextColor(h_DC, n_Color);
  // With the left edge at 13 the origin is 5, and 13 is again a first column. Vertically the
  // origin is fixed, so the pattern's rows follow the device's y and not the rectangle's top.
  SetBrushOrgEx(h_DC, i_Left % 8, 7, nullptr);
  UnrealizeObject(h_Brush);
  // FillRect leaves out the right and bottom edges, so neighbouring fills can share a coordinate
  // without writing a pixel twice.
  FillRect(h_DC, &so, h_Brush);
}

// Needs sv_Init to have run, which v_Draw sees to before any fill.
void sv_FillSolid(HDC h_DC, LONG i_Left, LONG i_Top, LONG i_Right, LONG i_Bottom, COLORREF n_Color)
{
  sv_Fill(h_DC, i_Left, i_Top, i_Right, i_Bottom, n_Color, sh_SolidBrush);
}

// The rectangles of one bracket on a run, without overlaps: the strip along
// the run and, at the mark's ends, the rest of the end marks.
struct st_BracketParts
{
  // At most three: the strip, the rest of the opening end mark and the rest of the closing one.
  RECT aso_Rects[3];
  // Stays 0 when the run has no such bracket, and the loops over the parts then do nothing.
  int n_Count = 0;
  COLORREF n_Color = 0;
  HBRUSH h_Brush = nullptr;
};
}  // namespace

void CT_MultiFontLayout::sv_Init()
{
  // Called on every draw, so the handles are made once and kept until sv_Exit.
  if (sh_SolidBrush)
    return;
  // Rows padded to 16 bits; only the first byte of each row is the pattern.
  static const unsigned char sac_Solid[16] = {};
  static const unsigned char sac_Dotted[16] = {0x77, 0, 0, 0, 0x88, 0, 0, 0, 0x77, 0, 0, 0, 0x88, 0, 0, 0};
  sh_SolidBrushBitmap = CreateBitmap(8, 8, 1, 1, sac_Solid);
  sh_SolidBrush = CreatePatternBrush(sh_SolidBrushBitmap);
  sh_DottedBrushBitmap = CreateBitmap(8, 8, 1, 1, sac_Dotted);
  sh_DottedBrush = CreatePatternBrush(sh_DottedBrushBitmap);
}

void CT_MultiFontLayout::sv_Exit()
{
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(sh_SolidBrush), static_cast<HGDIOBJ>(sh_SolidBrushBitmap),
                    static_cast<HGDIOBJ>(sh_DottedBrush), static_cast<HGDIOBJ>(sh_DottedBrushBitmap)})
    if (h)
      DeleteObject(h);
  // Clearing the handles lets a later sv_Init create them again and makes a second sv_Exit
  // harmless.
  sh_SolidBrush = sh_DottedBrush = nullptr;
  sh_SolidBrushBitmap = sh_DottedBrushBitmap = nullptr;
}

// One run: a piece of a data field on a line under one set of marks.
struct CT_MultiFontLayout::st_Run
{
  RECT so_Rect;             // output
  int i_Baseline;           // output y
  uint64_t n_XTotal;        // running-axis x of the run's left
  // Half open: n_Upto is the first character that no longer belongs to the run, and the next run
  // starts there.
  unsigned n_From, n_Upto;  // offsets in the field
};

namespace
{
// A mark that does not show: a position without a field, a hidden field, or an empty range.
bool sb_Inert(const CT_MFL_Mark* pcco)
{
  const CT_MFL_Position* pcco_From = pcco->pcco_GetFrom();
  const CT_MFL_Position* pcco_Upto = pcco->pcco_GetUpto();
  // The field tests come first because the hidden tests dereference both fields. Two ends at the
  // same x make an empty range, which would otherwise open and close at one point.
  return !pcco_From->pcco_Field || !pcco_Upto->pcco_Field || pcco_From->pcco_Field->b_GetHidden() ||
         pcco_Upto->pcco_Field->b_GetHidden() || pcco_From->n_XTotal == pcco_Upto->n_XTotal;
}
}  // namespace

void CT_MultiFontLayout::v_ApplyMarks(st_MarkState& ro, uint64_t n_XTotal) const
{
  for (; ro.n_Next < m_apco_Positions.size() && m_apco_Positions[ro.n_Next]->n_XTotal <= n_XTotal; ++ro.n_Next)
  {
    const CT_MFL_Position* pcco_Position = m_apco_Positions[ro.n_Next];
    const CT_MFL_Mark* pcco_Mark = pcco_Position->pco_GetMark();
    // Inert positions are still stepped over for good, as the loop advances n_Next.
    if (sb_Inert(pcco_Mark))
      continue;
    const bool b_Opens = pcco_Position == pcco_Mark->pcco_GetFrom();
    switch (pcco_Mark->e_GetKind())
    {
    case CT_MFL_Mark::es_Selection:
      // A toggle needs no notion of which end comes first, so a selection whose end lies before
      // its start works too. Where two selections overlap they cancel out.
      ro.b_Selected = !ro.b_Selected;
      break;
    case CT_MFL_Mark::es_Background:
      // Only one background is held at a time: a later opening replaces the current one, and any
      // closing clears it.
      ro.pcco_Background = b_Opens ? pcco_Mark : nullptr;
      break;
    case CT_MFL_Mark::es_Bracket:
      (pcco_Mark->n_GetAttributes() & CT_MFL_Mark::es_Top ? ro.pcco_TopBracket : ro.pcco_BottomBracket) =
        b_Opens ? pcco_Mark : nullptr;
      break;
    }
  }
}

// Finds the brackets open just before n_XTotal without replaying all marks. A position exactly at
// n_XTotal does not count here, unlike in v_ApplyMarks. For a top bracket from 10 to 60, asking at
// 40 returns it, while asking at 10 does not.
void CT_MultiFontLayout::v_BracketsBefore(uint64_t n_XTotal, const CT_MFL_Mark** ppcco_Top,
                                          const CT_MFL_Mark** ppcco_Bottom) const
{
  // The last bracket position of each kind before the point decides that
  // kind's state, so the scan runs backwards from the point and stops when
  // both are known: a few positions where brackets are dense.
  *ppcco_Top = *ppcco_Bottom = nullptr;
  bool b_TopKnown = false, b_BottomKnown = false;
  // The binary search needs m_apco_Positions sorted by n_XTotal, as does the cursor in
  // v_ApplyMarks.
  auto it = std::partition_point(m_apco_Positions.begin(), m_apco_Positions.end(),
                                 [n_XTotal](const CT_MFL_Position* pcco) { return pcco->n_XTotal < n_XTotal; });
  while (it != m_apco_Positions.begin() && !(b_TopKnown && b_BottomKnown))
  {
    const CT_MFL_Position* pcco_Position = *--it;
    const CT_MFL_Mark* pcco_Mark = pcco_Position->pco_GetMark();
    if (pcco_Mark->e_GetKind() != CT_MFL_Mark::es_Bracket || sb_Inert(pcco_Mark))
      continue;
    const bool b_Top = pcco_Mark->n_GetAttributes() & CT_MFL_Mark::es_Top;
    bool& rb_Known = b_Top ? b_TopKnown : b_BottomKnown;
    // Something nearer to the point has already settled this kind, so an older position must not
    // override it.
    if (rb_Known)
      continue;
    // An opening end means the bracket is still open at the point; a closing end settles the kind
    // as having none.
    rb_Known = true;
    (b_Top ? *ppcco_Top : *ppcco_Bottom) = pcco_Position == pcco_Mark->pcco_GetFrom() ? pcco_Mark : nullptr;
  }
}

// The system colour is asked for at each call and not stored, so a changed system setting shows at
// the next draw.
COLORREF CT_MultiFontLayout::n_DefaultBackground() const
{
  return m_n_DefaultBackgroundColor != sn_Unset ? m_n_DefaultBackgroundColor : GetSysColor(COLOR_WINDOW);
}

// The nearest setting wins: the text field's own colour, then its paragraph's, then the layout's
// default, then the system's. A field that isn't text starts at the paragraph.
COLORREF CT_MultiFontLayout::n_TextColor(const CT_MFL_DataField* pcco_Field) const
{
  const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco_Field);
  if (pcco_Text && pcco_Text->n_GetTextColor() != sn_Unset)
    return pcco_Text->n_GetTextColor();
  const CT_MFL_ParagraphField* pcco_Paragraph =
    pco_AsParagraphField(static_cast<CT_MFL_Field*>(pv_GetField(pcco_Field->n_GetParagraph())));
  if (pcco_Paragraph && pcco_Paragraph->n_GetTextColor() != sn_Unset)
    return pcco_Paragraph->n_GetTextColor();
  return m_n_DefaultTextColor != sn_Unset ? m_n_DefaultTextColor : GetSysColor(COLOR_WINDOWTEXT);
}

// Same order as for the text colour, but every kind of data field can have its own background.
// v_DrawRun asks for it only for its fallback: a background mark goes before it.
COLORREF CT_MultiFontLayout::n_BackgroundColor(const CT_MFL_DataField* pcco_Field) const
{
  if (pcco_Field->n_GetBackgroundColor() != sn_Unset)
    return pcco_Field->n_GetBackgroundColor();
  const CT_MFL_ParagraphField* pcco_Paragraph =
    pco_AsParagraphField(static_cast<CT_MFL_Field*>(pv_GetField(pcco_Field->n_GetParagraph())));
  if (pcco_Paragraph && pcco_Paragraph->n_GetBackgroundColor() != sn_Unset)
    return pcco_Paragraph->n_GetBackgroundColor();
  return n_DefaultBackground();
}

// Formats if needed, finds the first visible line by binary search, then alternates between
// filling the gap above a line and drawing the line, until lines start below the rectangle.
void CT_MultiFontLayout::v_Draw(HDC h_DC, const RECT* pso_Update)
{
  sv_Init();
  // Must come before anything reads the lines, since they are the result of formatting.
  if (m_b_ToFormat)
    v_Format(h_DC);
  RECT so_Update = *pso_Update;
  // Output coordinates below 0 are not painted, so a rectangle wholly to the left of or above the
  // origin returns early.
  so_Update.left = std::max<LONG>(so_Update.left, 0);
  so_Update.top = std::max<LONG>(so_Update.top, 0);
  if (so_Update.right <= so_Update.left || so_Update.bottom <= so_Update.top)
    return;
  v_SetBoundings();
  const COLORREF n_Default = n_DefaultBackground();
  // Signed 64-bit, as a line partly scrolled off has a negative top: with an offset of 100, a line
  // at 90 starts at -10.
  const int64_t i_YOffset = m_n_YOffset;
  // Lines from the first whose bottom lies below the rectangle's top.
  auto it = std::partition_point(m_apco_Lines.begin(), m_apco_Lines.end(), [&](const CT_MFL_Line* pcco) {
    // A line ending exactly at the top is skipped too: with offset 100 and top 0, a line at 80 of
    // height 20 isn't visited.
    return int64_t{pcco->n_YTotal} + n_GetLineHeight(pcco) <= so_Update.top + i_YOffset;
  });
  // One state serves the whole pass. Lines come in ascending order, and the first run drawn
  // catches up on the marks of all lines skipped above it.
  st_MarkState so_State;
  // How far down the rectangle is done. For lines at 4 to 20 and 24 to 40 and a top of 0, the gap
  // fills cover 0 to 4 and 20 to 24.
  int64_t i_Bottom = so_Update.top;
  for (; it != m_apco_Lines.end() && int64_t{(*it)->n_YTotal} < so_Update.bottom + i_YOffset; ++it)
  {
    const int64_t i_Top = int64_t{(*it)->n_YTotal} - i_YOffset;
    sv_FillSolid(h_DC, so_Update.left, static_cast<LONG>(i_Bottom), so_Update.right, static_cast<LONG>(i_Top),
                 n_Default);
    v_DrawLine(h_DC, *it, so_Update, so_State);
    // The maximum keeps the painted edge from moving back up.
    i_Bottom = std::max(i_Bottom, i_Top + n_GetLineHeight(*it));
  }
  // Also covers the whole rectangle when no line falls into it.
  sv_FillSolid(h_DC, so_Update.left, static_cast<LONG>(i_Bottom), so_Update.right, so_Update.bottom, n_Default);
}

// Goes through the fields from left to right and keeps i_Drawn as the right edge of what is done.
// Height is not cut to the update rectangle: a line that sticks out of it is written in full.
void CT_MultiFontLayout::v_DrawLine(HDC h_DC, const CT_MFL_Line* pcco_Line, const RECT& ro_Update,
                                    st_MarkState& ro_State) const
{
  const COLORREF n_Default = n_DefaultBackground();
  const LONG i_Top = static_cast<LONG>(int64_t{pcco_Line->n_YTotal} - m_n_YOffset);
  const LONG i_Bottom = i_Top + static_cast<LONG>(n_GetLineHeight(pcco_Line));
  // Measured up from the bottom: with a bottom of 40, a descent of 4 and 2 of room below, the
  // baseline is at 34.
  const int i_Baseline = i_Bottom - static_cast<int>(pcco_Line->n_Descent + m_n_RoomBelow);

  const std::vector<const CT_MFL_DataField*> apcco_Fields = apcco_LineFields(pcco_Line);
  // A line without fields, or one that begins with a break, has nothing to show but background.
  if (apcco_Fields.empty() || pco_AsBreakField(apcco_Fields.front()))
  {
    sv_FillSolid(h_DC, ro_Update.left, i_Top, ro_Update.right, i_Bottom, n_Default);
    return;
  }
  sv_FillSolid(h_DC, ro_Update.left, i_Top, static_cast<LONG>(pcco_Line->n_XOffset), i_Bottom, n_Default);
  // If the update rectangle starts right of the margin, the margin fill above was empty and
  // painting starts at the rectangle's edge.
  LONG i_Drawn = std::max<LONG>(ro_Update.left, static_cast<LONG>(pcco_Line->n_XOffset));
  for (size_t n = 0; n < apcco_Fields.size(); ++n)
  {
    const CT_MFL_DataField* pcco_Field = apcco_Fields[n];
    const bool b_First = n == 0, b_Last = n + 1 == apcco_Fields.size();
    const LONG i_Left = static_cast<LONG>(n_GetFieldXFromOffset(pcco_Line, pcco_Field));
    const LONG i_Right = std::max(i_Left, static_cast<LONG>(n_GetFieldXUptoOffset(pcco_Line, pcco_Field)));
    // A field may be wrapped over several lines. The first field may have begun on an earlier line
    // and the last may go on to the next, so at those two places the line's own bounds apply.
    const uint64_t n_Start = b_First ? pcco_Line->n_XTotal : pcco_Field->n_GetXTotal();
    const uint64_t n_End = b_Last ? uint64_t{pcco_Line->n_XTotal} + pcco_Line->n_Width
                                  : uint64_t{pcco_Field->n_GetXTotal()} + pcco_Field->n_GetWidth();
    // Room between this field and the next on the running axis. The minimum stops the unsigned
    // difference from wrapping: an end of 120 before a start of 123 gives 3, before a start of 118
    // it gives 0.
    const uint64_t n_Gap =
      b_Last ? 0 : apcco_Fields[n + 1]->n_GetXTotal() - std::min<uint64_t>(n_End, apcco_Fields[n + 1]->n_GetXTotal());
    // Skipping is harmless to the mark state, since the next v_ApplyMarks catches up on the
    // positions passed over.
    if (ro_Update.left >= i_Right + static_cast<LONG>(n_Gap))
      continue;
    if (i_Left >= ro_Update.right)
      break;
    // The runs of the field: cut at every mark position inside it.
    st_Run so_Run{
      {i_Left, i_Top, i_Left, i_Bottom}, i_Baseline, n_Start, n_GetFieldFromOffset(pcco_Line, pcco_Field), 0};
    const unsigned n_Upto = n_GetFieldUptoOffset(pcco_Line, pcco_Field);
    // Each round applies the marks at the run's left, looks for the next cut and draws up to it. A
    // field from 0 to 80 with marks at 30 and 50 gives the runs 0 to 30, 30 to 50 and 50 to 80.
    while (so_Run.so_Rect.left < i_Right && so_Run.so_Rect.left < ro_Update.right)
    {
      // Has to come before the search: it consumes all positions up to the run's left, so the next
      // cut lies strictly to the right and the loop advances.
      v_ApplyMarks(ro_State, so_Run.n_XTotal);
      const CT_MFL_Position* pcco_Next = nullptr;
      // Inert marks are passed over so that they don't split the text. A position at n_End is left
      // for the gap or the next field.
      for (size_t k = ro_State.n_Next; k < m_apco_Positions.size() && m_apco_Positions[k]->n_XTotal < n_End; ++k)
        if (!sb_Inert(m_apco_Positions[k]->pco_GetMark()))
        {
          pcco_Next = m_apco_Positions[k];
          break;
        }
      if (pcco_Next)
      {
        // The clamps hold the cut inside this field's part of the line, in pixels here and in
        // characters below, so runs never go backwards.
        so_Run.so_Rect.right =
          std::clamp(static_cast<LONG>(n_LineX(pcco_Line, pcco_Next->n_XTotal)), so_Run.so_Rect.left, i_Right);
        so_Run.n_Upto = std::clamp(pcco_Next->n_Offset, so_Run.n_From, n_Upto);
      }
      else
      {
        so_Run.so_Rect.right = i_Right;
        so_Run.n_Upto = n_Upto;
      }
      v_DrawRun(h_DC, pcco_Field, so_Run, ro_State);
      so_Run.n_XTotal = pcco_Next ? pcco_Next->n_XTotal : n_End;
      so_Run.so_Rect.left = so_Run.so_Rect.right;
      so_Run.n_From = so_Run.n_Upto;
      if (!pcco_Next)
        break;
    }
    i_Drawn = i_Right;
    if (n_Gap)
    {
      // Brings the state to the end of the field, so a mark that closes there no longer colours
      // the gap. The gap takes the mark's background or the default, never the paragraph's, and
      // gets no brackets.
      v_ApplyMarks(ro_State, n_End);
      const COLORREF n_Color = ro_State.pcco_Background ? ro_State.pcco_Background->n_GetColor() : n_Default;
      sv_FillSolid(h_DC, i_Right, i_Top, i_Right + static_cast<LONG>(n_Gap), i_Bottom,
                   sn_Invert(n_Color, ro_State.b_Selected));
      i_Drawn = i_Right + static_cast<LONG>(n_Gap);
    }
  }
  // The rest of the line is never inverted, even if a selection goes on to the next line.
  sv_FillSolid(h_DC, i_Drawn, i_Top, ro_Update.right, i_Bottom, n_Default);
}

// Works in three steps: compute the bracket rectangles, write text or graphic with those cut out
// of the clip, then fill them. The mark state must already be the one at the run's left.
void CT_MultiFontLayout::v_DrawRun(HDC h_DC, const CT_MFL_DataField* pcco_Field, const st_Run& ro_Run,
                                   const st_MarkState& ro_State) const
{
  const RECT& ro = ro_Run.so_Rect;
  const bool b_Selected = ro_State.b_Selected;
  const COLORREF n_Background =
    ro_State.pcco_Background ? ro_State.pcco_Background->n_GetColor() : n_BackgroundColor(pcco_Field);
  // Set before SaveDC so that it outlives RestoreDC: the dotted brush needs it for its 1 bits when
  // the brackets are filled at the end.
  SetBkColor(h_DC, sn_Invert(n_Background, b_Selected));

  // The bracket parts of the run, split so that no pixel is written twice.
  st_BracketParts aso_Brackets[2];
  const uint64_t n_RunWidth = static_cast<uint64_t>(ro.right - ro.left);
  for (int k = 0; k < 2; ++k)
  {
    const CT_MFL_Mark* pcco_Mark = k == 0 ? ro_State.pcco_TopBracket : ro_State.pcco_BottomBracket;
    if (!pcco_Mark || ro.left >= ro.right)
      continue;
    st_BracketParts& ro_Parts = aso_Brackets[k];
    // A selected bracket grows by one thickness in both strip and end marks. With thickness 1 and
    // end 4, the strip goes from 1 to 2 and the end mark from 4 to 5.
    const LONG e =
      pcco_Mark->n_GetAttributes() & CT_MFL_Mark::es_Selected ? static_cast<LONG>(m_n_BracketThickness) : 0;
    const LONG i_Strip = static_cast<LONG>(m_n_BracketThickness) + e;
    // An end mark is at least as long as the strip is thick; when they are equal, no end pieces
    // are added.
    const LONG i_End = std::max(static_cast<LONG>(m_n_BracketEnd) + e, i_Strip);
    ro_Parts.n_Color = sn_Invert(pcco_Mark->n_GetColor(), b_Selected);
    ro_Parts.h_Brush = pcco_Mark->n_GetAttributes() & CT_MFL_Mark::es_Dotted ? sh_DottedBrush : sh_SolidBrush;
    // Top: the strip from the run's top down; bottom: from its bottom up.
    auto so_Band = [&](LONG i_Left, LONG i_Right, LONG i_From, LONG i_Upto) {
      // With a run bottom of 40 and a strip of 2, the bottom band covers 38 to 40.
      return k == 0 ? RECT{i_Left, ro.top + i_From, i_Right, ro.top + i_Upto}
                    : RECT{i_Left, ro.bottom - i_Upto, i_Right, ro.bottom - i_From};
    };
    ro_Parts.aso_Rects[ro_Parts.n_Count++] = so_Band(ro.left, ro.right, 0, i_Strip);
    // Only the run that starts where the mark starts gets the opening end, not one continued from
    // the line before or cut by another mark. The piece begins below the strip to avoid overlap,
    // and a narrow run limits its width.
    if (i_End > i_Strip && ro_Run.n_XTotal == pcco_Mark->pcco_GetFrom()->n_XTotal)
      ro_Parts.aso_Rects[ro_Parts.n_Count++] = so_Band(ro.left, std::min(ro.right, ro.left + i_Strip), i_Strip, i_End);
    // The same for the closing end, which needs the run to stop exactly at the mark's end on the
    // running axis.
    if (i_End > i_Strip && ro_Run.n_XTotal + n_RunWidth == pcco_Mark->pcco_GetUpto()->n_XTotal)
      ro_Parts.aso_Rects[ro_Parts.n_Count++] = so_Band(std::max(ro.left, ro.right - i_Strip), ro.right, i_Strip, i_End);
  }

  // Saves the clip together with the font, text colour, alignment and map mode, which the calls
  // below change.
  SaveDC(h_DC);
  IntersectClipRect(h_DC, ro.left, ro.top, ro.right, ro.bottom);
  for (const st_BracketParts& ro_Parts : aso_Brackets)
    for (int n = 0; n < ro_Parts.n_Count; ++n)
      ExcludeClipRect(h_DC, ro_Parts.aso_Rects[n].left, ro_Parts.aso_Rects[n].top, ro_Parts.aso_Rects[n].right,
                      ro_Parts.aso_Rects[n].bottom);
  if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco_Field))
  {
    // Set for each run because every fill in between leaves its own colour in the DC.
    SetTextColor(h_DC, sn_Invert(n_TextColor(pcco_Field), b_Selected));
    v_WriteTextField(h_DC, pcco_Text, ro, ro_Run.i_Baseline, ro_Run.n_From, ro_Run.n_Upto);
  }
  else if (const CT_MFL_GraphicField* pcco_Graphic = pco_AsGraphicField(pcco_Field))
    v_DrawGraphicField(h_DC, pcco_Graphic, ro, ro_Run.i_Baseline, b_Selected, n_Background);
  else
    sv_FillSolid(h_DC, ro.left, ro.top, ro.right, ro.bottom, sn_Invert(n_Background, b_Selected));
  // The excluded bracket areas can be written again only after this, so the fills must follow it.
  RestoreDC(h_DC, -1);

  for (const st_BracketParts& ro_Parts : aso_Brackets)
    for (int n = 0; n < ro_Parts.n_Count; ++n)
    {
      const RECT& ro_Part = ro_Parts.aso_Rects[n];
      sv_Fill(h_DC, ro_Part.left, ro_Part.top, ro_Part.right, ro_Part.bottom, ro_Parts.n_Color, ro_Parts.h_Brush);
    }
}

// Writes characters n_From up to n_Upto and the run's background in one opaque call. Glyphs
// reaching beyond the run are held back by the clip v_DrawRun has set.
void CT_MultiFontLayout::v_WriteTextField(HDC h_DC, const CT_MFL_TextField* pcco_Field, const RECT& ro_Run,
                                          int i_Baseline, unsigned n_From, unsigned n_Upto) const
{
  SetMapMode(h_DC, MM_TEXT);
  SetTextAlign(h_DC, TA_BASELINE);
  // Without a font handle the DC's current font stays in use.
  if (void* pv_Font = pcco_Field->pcco_GetFont() ? pcco_Field->pcco_GetFont()->pv_GetHandle() : nullptr)
    SelectObject(h_DC, static_cast<HGDIOBJ>(pv_Font));
  const CT_UString& ro_Text = *pcco_Field->pcco_GetText();
  n_Upto = std::min<unsigned>(n_Upto, static_cast<unsigned>(ro_Text.vn_GetLength()));
  // After both clamps n_From <= n_Upto <= length holds, so the unsigned count below can't wrap.
  n_From = std::min(n_From, n_Upto);
  // A positive position raises the text, as y grows downwards: baseline 34 and position 5 give 29.
  const int y = i_Baseline - pcco_Field->i_GetPosition();
  // A line end shows as background only.
  if (n_From < ro_Text.vn_GetLength() && ro_Text[n_From] == u'\r')
  {
    // The blank stands in for the control character, which some fonts would show as a glyph; the
    // opaque rectangle does the painting.
    ExtTextOutA(h_DC, ro_Run.left, i_Baseline, ETO_OPAQUE, &ro_Run, " ", 1, nullptr);
    return;
  }
  const CT_CString* pcco_Bytes = pcco_Field->pcco_GetDBCSText();
  // Without an 8-bit copy the text goes out as UTF-16, and offsets are used as they are.
  if (!pcco_Bytes)
  {
    ExtTextOutW(h_DC, ro_Run.left, y, ETO_OPAQUE, &ro_Run, ro_Text.qcuz_GetString() + n_From, n_Upto - n_From, nullptr);
    return;
  }
  // The 8-bit copy counts characters, not bytes, in a double-byte code page.
  // It may hold fewer characters than the text (one '?' for a pair the code
  // page lacks), so the walk never passes its end.
  const size_t n_Length = pcco_Bytes->vn_GetLength();
  const char* qcc = pcco_Bytes->qccz_GetString();
  const int i_Charset = pcco_Field->pcco_GetFont() ? pcco_Field->pcco_GetFont()->i_GetCharset() : 0;
  const bool b_DoubleByte = i_Charset >= 128 && i_Charset <= 136;
  const UINT n_CodePage =
    pcco_Field->pcco_GetFont() ? static_cast<UINT>(pcco_Field->pcco_GetFont()->i_GetCodePage()) : 0;
  // Returns the byte index n_Characters further on. For the bytes A, lead, trail, B, two
  // characters from 0 lead to index 3. A lead byte at the very end counts as a single byte, so the
  // index can't pass the end.
  auto n_Skip = [&](size_t n_Byte, unsigned n_Characters) {
    for (; n_Characters && n_Byte < n_Length; --n_Characters)
      n_Byte +=
        b_DoubleByte && IsDBCSLeadByteEx(n_CodePage, static_cast<BYTE>(qcc[n_Byte])) && n_Byte + 1 < n_Length ? 2 : 1;
    return n_Byte;
  };
  const size_t n_Start = n_Skip(0, n_From);
  // Goes on from n_Start, which spares a second walk and keeps n_Stop from falling below it.
  const size_t n_Stop = n_Skip(n_Start, n_Upto - n_From);
  ExtTextOutA(h_DC, ro_Run.left, y, ETO_OPAQUE, &ro_Run, qcc + n_Start, static_cast<UINT>(n_Stop - n_Start), nullptr);
}

// Finds the graphic's top from its alignment, then paints background above it, the bitmap and
// background below it. The clip set by v_DrawRun keeps a graphic taller than the run from spilling
// out.
void CT_MultiFontLayout::v_DrawGraphicField(HDC h_DC, const CT_MFL_GraphicField* pcco_Field, const RECT& ro_Run,
                                            int i_Baseline, bool b_Selected, COLORREF n_Background) const
{
  const int64_t i_Above = i_Baseline - ro_Run.top;
  const int64_t i_Below = ro_Run.bottom - i_Baseline;
  const int64_t i_Height = pcco_Field->vn_GetDataHeight();
  // Distance from the run's top to the graphic's top. For a run from 0 to 40 with the baseline at
  // 30 and a height of 16, es_Top gives 0, es_Hanging 30, es_Bottom 24 and es_OnBaseline 14.
  int64_t t;
  switch (pcco_Field->e_GetAlignment())
  {
  case CT_MFL_Field::es_Top:
    t = 0;
    break;
  case CT_MFL_Field::es_Hanging:
    t = i_Above;
    break;
  case CT_MFL_Field::es_Bottom:
    t = (ro_Run.bottom - ro_Run.top) - i_Height;
    break;
  case CT_MFL_Field::es_OnBaseline:
    t = i_Above - i_Height;
    break;
  default:
  {
    // The room above and below belongs to the line and not to the graphic, so it is taken off;
    // stopping at 0 prevents a huge unsigned value.
    unsigned n_Above = static_cast<unsigned>(std::max<int64_t>(i_Above - m_n_RoomAbove, 0));
    unsigned n_Below = static_cast<unsigned>(std::max<int64_t>(i_Below - m_n_RoomBelow, 0));
    // v_GetSize is never asked with both extents 0.
    if (n_Above + n_Below == 0)
      n_Below = 1;
    pcco_Field->v_GetSize(&n_Above, &n_Below);
    // Uses n_Above as v_GetSize leaves it.
    t = i_Above - n_Above;
  }
  }
  const COLORREF n_Color = sn_Invert(n_Background, b_Selected);
  const LONG i_GraphicTop = static_cast<LONG>(ro_Run.top + t);
  const LONG i_GraphicBottom = static_cast<LONG>(i_GraphicTop + i_Height);
  sv_FillSolid(h_DC, ro_Run.left, ro_Run.top, ro_Run.right, std::min(i_GraphicTop, ro_Run.bottom), n_Color);
  if (HDC h_Memory = pcco_Field->h_GetBitmapHandle() ? CreateCompatibleDC(h_DC) : nullptr)
  {
    HGDIOBJ h_Old = SelectObject(h_Memory, pcco_Field->h_GetBitmapHandle());
    // Scales from the norm size to the field's size. NOTSRCCOPY inverts the pixels of a selected
    // graphic, to match the inverted colours around it.
    StretchBlt(h_DC, ro_Run.left, i_GraphicTop, static_cast<int>(pcco_Field->n_GetWidth()), static_cast<int>(i_Height),
               h_Memory, 0, 0, static_cast<int>(pcco_Field->n_GetNormWidth()),
               static_cast<int>(pcco_Field->n_GetNormHeight()), b_Selected ? NOTSRCCOPY : SRCCOPY);
    // The bitmap belongs to the field, so it has to leave the memory DC before that is deleted.
    SelectObject(h_Memory, h_Old);
    DeleteDC(h_Memory);
  }
  else
    sv_FillSolid(h_DC, ro_Run.left, std::max(i_GraphicTop, ro_Run.top), ro_Run.right,
                 std::min(i_GraphicBottom, ro_Run.bottom), n_Color);
  sv_FillSolid(h_DC, ro_Run.left, std::max(i_GraphicBottom, ro_Run.top), ro_Run.right, ro_Run.bottom, n_Color);
}
