// Formatting: the field list broken into lines for the output width and zoom.
//
// One pass over the fields keeps a working line that collects fields until it
// is stored. Text breaks at blanks (after any character in Chinese, Japanese
// and Korean), a word wider than the line stands alone and overhangs, and
// paragraphs bring margins, indents, spacing and alignment.
#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>

namespace
{
constexpr char16_t cu_LF = 10, cu_CR = 13, cu_Space = 32;

bool b_IsCJK(unsigned n_Locale)
{
  const unsigned n_Primary = n_Locale & 0x3ff;
  return n_Primary == 4 || n_Primary == 17 || n_Primary == 18;
}

// The next break from i: a NUL (the end, or one inside the text: it ends a
// word like a blank, so a text holding one still advances), or the first
// blank or line end; in CJK text every character.
unsigned n_GetNextBreak(unsigned n_Locale, std::u16string_view o_Text, unsigned i)
{
  if (i >= o_Text.size() || o_Text[i] == 0)
    return i;
  if (b_IsCJK(n_Locale))
    return i + 1;
  while (i < o_Text.size() && o_Text[i] != 0 && o_Text[i] != cu_LF && o_Text[i] != cu_CR && o_Text[i] != cu_Space)
    ++i;
  return i;
}

bool b_IsBlank(char16_t u)
{
  return u == cu_Space || u == cu_LF || u == 0;
}

struct st_Piece
{
  unsigned n_Start = 0;  // after the skipped blanks
  unsigned n_End = 0;
  unsigned n_Width = 0;
  unsigned n_Lead = 0;  // width of the skipped blanks
};

// The longest run of words from n_Start that fits n_Avail pixels; a first
// word that does not fit is taken whole (the caller places it on an empty
// line, where it overhangs). Always n_End > n_Start unless the text ends.
st_Piece so_FitText(HDC h_DC, const CT_MFL_TextField* pcco_Field, unsigned n_Avail, unsigned n_Start)
{
  st_Piece so;
  const std::u16string_view o_Text = pcco_Field->pcco_GetText()->o_GetText();
  const auto n_Length = static_cast<unsigned>(o_Text.size());
  if (n_Start == 0 && pcco_Field->n_GetWidth() <= n_Avail && o_Text.find(cu_CR) == std::u16string_view::npos)
  {
    so.n_End = n_Length;
    so.n_Width = pcco_Field->n_GetWidth();
    return so;
  }
  unsigned i = n_Start;
  if (n_Start != 0)
  {
    // A continuation drops the blanks at the break and at most one CR.
    bool b_CR = false;
    for (; i < n_Length && (b_IsBlank(o_Text[i]) || (o_Text[i] == cu_CR && !b_CR)); ++i)
      b_CR = b_CR || o_Text[i] == cu_CR;
    so.n_Lead = pcco_Field->n_GetXLength(h_DC, n_Start, i - n_Start);
  }
  so.n_Start = so.n_End = i;
  const unsigned n_Locale =
    CT_LocaleInfo::sn_GetDefaultCharsetLocale(static_cast<unsigned>(pcco_Field->pcco_GetFont()->i_GetCharset()));
  uint64_t n_Sum = 0;
  unsigned c = i;
  for (;;)
  {
    bool b_CREnds = false;
    if (i < n_Length && o_Text[i] == cu_CR)
    {
      ++i;
      b_CREnds = true;
    }
    else
      i = n_GetNextBreak(n_Locale, o_Text, i);
    n_Sum += pcco_Field->n_GetXLength(h_DC, c, i - c);
    c = i;
    if (n_Sum > n_Avail || i >= n_Length)
      break;
    so.n_Width = static_cast<unsigned>(n_Sum);
    so.n_End = i;
    if (b_CREnds)
      return so;
    while (i < n_Length && b_IsBlank(o_Text[i]))
      ++i;
    if (i < n_Length && o_Text[i] == cu_CR)
    {
      // The CR starts the next piece. A piece of blanks alone still ends
      // there, so the next piece starts further on.
      if (so.n_End == so.n_Start)
      {
        so.n_End = i;
        so.n_Width = static_cast<unsigned>(n_Sum + pcco_Field->n_GetXLength(h_DC, c, i - c));
      }
      return so;
    }
  }
  if (so.n_Width == 0 || n_Sum <= n_Avail)
  {
    so.n_Width = static_cast<unsigned>(n_Sum);
    so.n_End = i;
  }
  return so;
}

unsigned n_Clamp(long long i)
{
  return static_cast<unsigned>(std::clamp<long long>(i, 0, 0x7fffffff));
}
}  // namespace

struct CT_MultiFontLayout::st_Pass
{
  HDC h_DC = nullptr;
  CT_MFL_Line o_Line;
  unsigned n_X = 0;
  long long i_Remaining = 0;
  unsigned n_Left = 0, n_FirstX = 0, n_RightLimit = 0;
  const CT_MFL_ParagraphField* pcco_Paragraph = nullptr;
  unsigned n_Paragraph = 0;

  unsigned n_Alignment() const { return pcco_Paragraph ? pcco_Paragraph->e_GetAlignment() : CT_MFL_Field::es_Left; }
  unsigned n_LineSpace() const { return pcco_Paragraph ? pcco_Paragraph->n_GetLineSpace() : 0; }
};

void CT_MultiFontLayout::v_Format(HDC h_DC)
{
  v_DeleteLines();
  if (m_apco_Fields.empty())
    return;
  st_Pass so;
  so.h_DC = h_DC;
  m_n_YTotal = 0;
  so.n_RightLimit = m_n_OutputWidth;
  for (unsigned b = 1; b <= m_apco_Fields.size(); ++b)
  {
    CT_MFL_Field* pco = m_apco_Fields[b - 1];
    pco->v_SetIndex(b);
    if (pco->b_GetHidden())
      continue;
    if (auto* pco_Paragraph = pco_AsParagraphField(pco))
      v_FormatParagraph(so, pco_Paragraph, b);
    else if (auto* pco_Break = pco_AsBreakField(pco))
      v_FormatBreak(so, pco_Break, b);
    else if (auto* pco_Graphic = pco_AsGraphicField(pco))
      v_FormatGraphic(so, pco_Graphic, b);
    else if (auto* pco_Text = pco_AsTextField(pco))
      v_FormatText(so, pco_Text, b);
  }
  if (so.o_Line.n_IntoField)
  {
    v_AdjustGraphics(so.o_Line);
    v_Align(so.o_Line, so.n_Alignment(), so.n_Paragraph, so.i_Remaining, static_cast<unsigned>(m_apco_Fields.size()));
    m_n_YTotal = so.o_Line.n_YTotal + n_GetLineHeight(&so.o_Line);
    v_NewLine(so, m_n_YTotal, 0, 0);
  }
  else if (!m_apco_Lines.empty())
  {
    // No line space below the last line, also when a break ended it.
    m_n_YTotal = m_apco_Lines.back()->n_YTotal + n_GetLineHeight(m_apco_Lines.back());
  }
  else
    m_n_YTotal = 0;
  for (CT_MFL_Position* pco : m_apco_Positions)
    pco->v_UpdateXTotal();
  v_SortPositions();
  m_b_ToFormat = false;
}

void CT_MultiFontLayout::v_FormatParagraph(st_Pass& so, CT_MFL_ParagraphField* pco_Paragraph, unsigned b)
{
  CT_MFL_Line& ro_Line = so.o_Line;
  const CT_MFL_ParagraphField* pcco_Previous = so.pcco_Paragraph;
  if (pcco_Previous)
  {
    v_Align(ro_Line, so.n_Alignment(), so.n_Paragraph, so.i_Remaining, b - 1);
    so.n_X = ro_Line.n_XOffset + ro_Line.n_Width;
  }
  else if (!ro_Line.n_IntoField && m_apco_Lines.empty())
  {
    ro_Line.n_Ascent = pco_Paragraph->n_GetAscent();
    ro_Line.n_Descent = pco_Paragraph->n_GetDescent();
    m_n_YTotal = ro_Line.n_YTotal = std::max(pco_Paragraph->n_GetLineSpace(), pco_Paragraph->n_GetTopDistance());
  }
  const long long n_Width = m_n_OutputWidth;
  long long i_Left = pco_Paragraph->i_GetLeftMargin();
  if (i_Left < 0)
    i_Left = std::max(i_Left + n_Width, 0LL);
  const int i_Right = pco_Paragraph->i_GetRightMargin();
  // A right margin wider than the output leaves no room rather than wrapping.
  long long i_RightLimit = i_Right >= 0 ? std::max(n_Width - i_Right, 0LL) : -static_cast<long long>(i_Right);
  i_RightLimit = std::max(i_RightLimit, i_Left);
  long long i_FirstX = i_Left;
  if (pco_Paragraph->e_GetAlignment() & CT_MFL_Field::es_Left)
    i_FirstX += pco_Paragraph->i_GetFirstIndent();
  so.n_Left = n_Clamp(i_Left);
  so.n_RightLimit = n_Clamp(i_RightLimit);
  so.n_FirstX = std::min(n_Clamp(i_FirstX), so.n_RightLimit);

  if (pcco_Previous && (pcco_Previous->n_GetBottomDistance() || pco_Paragraph->n_GetTopDistance()))
  {
    v_AdjustGraphics(ro_Line);
    m_n_YTotal +=
      n_GetLineHeight(&ro_Line) + std::max({pcco_Previous->n_GetLineSpace(), pco_Paragraph->n_GetLineSpace(),
                                            pcco_Previous->n_GetBottomDistance(), pco_Paragraph->n_GetTopDistance()});
    if (ro_Line.n_IntoField)
      v_NewLine(so, m_n_YTotal, so.n_FirstX, b);
    else
    {
      ro_Line.n_YTotal = m_n_YTotal;
      ro_Line.n_XOffset = so.n_FirstX;
    }
    so.n_X = so.n_FirstX;
  }
  else
  {
    // The paragraph continues the current line.
    if (ro_Line.n_Width)
      so.n_X = std::max(so.n_X + pco_Paragraph->n_GetRelativeIndent(), so.n_FirstX);
    else
      so.n_X = ro_Line.n_XOffset = so.n_FirstX;
    if (so.n_X >= so.n_RightLimit && ro_Line.n_IntoField)
    {
      v_AdjustGraphics(ro_Line);
      m_n_YTotal += n_GetLineHeight(&ro_Line) + so.n_LineSpace();
      v_NewLine(so, m_n_YTotal, so.n_Left, b);
      so.n_X = so.n_Left;
    }
  }
  so.i_Remaining = static_cast<long long>(so.n_RightLimit) - so.n_X;
  if (pco_Paragraph->e_GetAlignment() & CT_MFL_Field::es_Centred)
    so.i_Remaining = static_cast<long long>(so.n_RightLimit) - 2LL * so.n_X + so.n_FirstX;
  so.pcco_Paragraph = pco_Paragraph;
  so.n_Paragraph = b;
}

void CT_MultiFontLayout::v_EndLine(st_Pass& so, unsigned n_Left, unsigned b, bool b_Align)
{
  v_AdjustGraphics(so.o_Line);
  if (b_Align)
    v_Align(so.o_Line, so.n_Alignment(), so.n_Paragraph, so.i_Remaining, b);
  m_n_YTotal += n_GetLineHeight(&so.o_Line) + so.n_LineSpace();
  v_NewLine(so, m_n_YTotal, n_Left, b);
  so.n_X = n_Left;
  so.i_Remaining = static_cast<long long>(so.n_RightLimit) - n_Left;
}

void CT_MultiFontLayout::v_FormatBreak(st_Pass& so, CT_MFL_BreakField* pco_Break, unsigned b)
{
  CT_MFL_Line& ro_Line = so.o_Line;
  pco_Break->v_SetParagraph(so.n_Paragraph);
  if (ro_Line.n_IntoField)
  {
    // The break ends the line without being part of it.
    v_Align(ro_Line, so.n_Alignment(), so.n_Paragraph, so.i_Remaining, b - 1);
    pco_Break->v_SetXTotal(ro_Line.n_XTotal + ro_Line.n_Width);
    v_EndLine(so, so.n_Left, b, false);
    return;
  }
  // A break alone forms its line.
  ro_Line.n_FromField = ro_Line.n_IntoField = b;
  ro_Line.n_Width = 1;
  pco_Break->v_SetXTotal(ro_Line.n_XTotal);
  v_EndLine(so, so.n_Left, b, false);
}

void CT_MultiFontLayout::v_FormatGraphic(st_Pass& so, CT_MFL_GraphicField* pco_Graphic, unsigned b)
{
  CT_MFL_Line& ro_Line = so.o_Line;
  pco_Graphic->v_SetParagraph(so.n_Paragraph);
  // A graphic wider than an empty line is placed anyway and overhangs.
  if (uint64_t{so.n_X} + pco_Graphic->n_GetWidth() > so.n_RightLimit && ro_Line.n_IntoField)
    v_EndLine(so, so.n_Left, b, true);
  ro_Line.v_SetDataFieldRange(b);
  pco_Graphic->v_SetXTotal(ro_Line.n_XTotal - ro_Line.n_XOffset + so.n_X);
  so.n_X += pco_Graphic->n_GetWidth();
  ro_Line.n_Width = so.n_X - ro_Line.n_XOffset;
  so.i_Remaining -= pco_Graphic->n_GetWidth();
}

void CT_MultiFontLayout::v_FormatText(st_Pass& so, CT_MFL_TextField* pco_Text, unsigned b)
{
  CT_MFL_Line& ro_Line = so.o_Line;
  pco_Text->v_SetParagraph(so.n_Paragraph);
  // An empty text sits at the end of what the line holds (an indent may have
  // moved x beyond it, and the next field may yet go to a new line); a text
  // with characters gets its x total when its first piece is placed.
  pco_Text->v_SetXTotal(ro_Line.n_XTotal + ro_Line.n_Width);
  const unsigned n_Length = pco_Text->vn_GetLength();
  unsigned n_Start = 0;
  while (n_Start < n_Length)
  {
    const unsigned n_Avail = so.i_Remaining > 0 ? n_Clamp(so.i_Remaining) : 0;
    const st_Piece so_Piece = so_FitText(so.h_DC, pco_Text, n_Avail, n_Start);
    const bool b_Placed = static_cast<long long>(so_Piece.n_Width) <= so.i_Remaining || ro_Line.n_Width == 0;
    if (b_Placed)
    {
      if (so_Piece.n_Start == 0)
        pco_Text->v_SetXTotal(ro_Line.n_XTotal - ro_Line.n_XOffset + so.n_X);
      ro_Line.v_SetDataFieldRange(b);
      ro_Line.n_UptoOffset = so_Piece.n_End;
      if (ro_Line.n_FromField == b)
      {
        ro_Line.n_FromOffset = so_Piece.n_Start;
        ro_Line.n_XTotal += so_Piece.n_Lead;
      }
      so.n_X += so_Piece.n_Width;
      ro_Line.n_Width = so.n_X - ro_Line.n_XOffset;
      ro_Line.n_Ascent = std::max(ro_Line.n_Ascent, pco_Text->n_GetAscent());
      ro_Line.n_Descent = std::max(ro_Line.n_Descent, pco_Text->n_GetDescent());
      n_Start = so_Piece.n_End;
      so.i_Remaining -= so_Piece.n_Width;
    }
    if (so_Piece.n_End < n_Length || !b_Placed)
      v_EndLine(so, so.n_Left, b, true);
  }
}

void CT_MultiFontLayout::v_NewLine(st_Pass& so, unsigned n_Y, unsigned n_X, unsigned b)
{
  CT_MFL_Line& ro_Line = so.o_Line;
  auto* pco_Stored = new CT_MFL_Line(ro_Line);
  m_apco_Lines.push_back(pco_Stored);
  pco_Stored->n_Index = static_cast<unsigned>(m_apco_Lines.size());
  // The next line takes the height of the font in effect at b.
  for (unsigned k = std::min<size_t>(b, m_apco_Fields.size()); k > 0; --k)
    if (const CT_MFL_FontField* pcco_Font = pco_AsFontField(m_apco_Fields[k - 1]))
    {
      ro_Line.n_Ascent = pcco_Font->n_GetAscent();
      ro_Line.n_Descent = pcco_Font->n_GetDescent();
      break;
    }
  ro_Line.n_YTotal = n_Y;
  ro_Line.n_XTotal = pco_Stored->n_XTotal + pco_Stored->n_Width;
  ro_Line.n_Width = 0;
  ro_Line.n_XOffset = n_X;
  ro_Line.n_FromField = ro_Line.n_FromOffset = ro_Line.n_IntoField = ro_Line.n_UptoOffset = 0;
}

void CT_MultiFontLayout::v_Align(CT_MFL_Line& ro_Line, unsigned n_Alignment, unsigned n_Paragraph,
                                 long long i_Remaining, unsigned n_Last)
{
  if ((n_Alignment & CT_MFL_Field::es_Left) || !ro_Line.n_IntoField || n_Paragraph > ro_Line.n_IntoField)
    return;
  if (n_Alignment & CT_MFL_Field::es_Centred)
    i_Remaining /= 2;
  // A line wider than its room stays where it starts: moving it left would
  // put it before the output's edge.
  const unsigned n_Shift = n_Clamp(i_Remaining);
  if (n_Paragraph < ro_Line.n_FromField)
  {
    ro_Line.n_XOffset += n_Shift;
    return;
  }
  // The paragraph began on this line: only its own fields move, also the
  // empty ones formatting passed after the line's last field.
  for (unsigned k = std::max(n_Last, ro_Line.n_IntoField); k > 0; --k)
  {
    if (m_apco_Fields[k - 1]->b_GetHidden())
      continue;
    CT_MFL_DataField* pco_Data = pco_AsDataField(m_apco_Fields[k - 1]);
    if (!pco_Data || k == ro_Line.n_FromField)
    {
      if (pco_Data)
        pco_Data->v_SetXTotal(pco_Data->n_GetXTotal() + n_Shift);
      ro_Line.n_Width += n_Shift;
      return;
    }
    pco_Data->v_SetXTotal(pco_Data->n_GetXTotal() + n_Shift);
  }
}

void CT_MultiFontLayout::v_AdjustGraphics(CT_MFL_Line& ro_Line) const
{
  unsigned A = ro_Line.n_Ascent, D = ro_Line.n_Descent;
  for (unsigned k = ro_Line.n_FromField; k && k <= ro_Line.n_IntoField; ++k)
  {
    const CT_MFL_GraphicField* pcco_Graphic = pco_AsGraphicField(m_apco_Fields[k - 1]);
    if (!pcco_Graphic || pcco_Graphic->b_GetHidden())
      continue;
    unsigned n_Above = ro_Line.n_Ascent, n_Below = ro_Line.n_Descent;
    pcco_Graphic->v_GetSize(&n_Above, &n_Below);
    // A graphic uses the rooms kept for brackets before it enlarges the line.
    if (n_Above > A + m_n_RoomAbove)
      A = n_Above - m_n_RoomAbove;
    if (n_Below > D + m_n_RoomBelow)
      D = n_Below - m_n_RoomBelow;
  }
  ro_Line.n_Ascent = std::max(ro_Line.n_Ascent, A);
  ro_Line.n_Descent = std::max(ro_Line.n_Descent, D);
}
