// The layout's lookups: fields by index, data and count, lines and the
// points on them, the view and the rectangles to repaint.
#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include <algorithm>

// Indexes count from 1, and 0 stands for no field: it gives null, as does an index beyond the
// list. v_GetTopLeftField relies on this when no line is in view.
void* CT_MultiFontLayout::pv_GetField(unsigned n_Index) const
{
  if (n_Index == 0 || n_Index > m_apco_Fields.size())
    return nullptr;
  return m_apco_Fields[n_Index - 1];
}

// The search includes n_From itself, so going on after a hit means passing the hit's index plus 1.
// 0 starts at the first field, like 1.
void* CT_MultiFontLayout::pv_GetField(const void* pv_Data, unsigned n_From) const
{
  for (size_t n = std::max(n_From, 1u); n <= m_apco_Fields.size(); ++n)
  {
    const CT_MFL_DataField* pcco = pco_AsDataField(m_apco_Fields[n - 1]);
    if (pcco && pcco->pv_GetData() == pv_Data)
      return m_apco_Fields[n - 1];
  }
  return nullptr;
}

unsigned CT_MultiFontLayout::n_GetFieldIndex(const void* pv_Field) const
{
  // v_Format numbers the fields, hidden ones too, before it clears m_b_ToFormat. Until then a
  // stored index may be out of date, so the field is looked up in the list instead.
  if (!m_b_ToFormat && pv_Field)
    return pco_Field(pv_Field)->n_GetIndex();
  return static_cast<unsigned>(n_PlaceOf(pco_Field(pv_Field)));
}

// Breaks are passed over, but font and paragraph fields are returned. At the end of the list the
// caller gets its own field back, not null, so a loop must stop when the result equals what it
// passed in.
void* CT_MultiFontLayout::pv_GetNextField(const void* pv_Field) const
{
  const size_t n_Place = n_PlaceOf(pco_Field(pv_Field));
  // The place counts from 1, so used as a zero-based subscript it already names the following
  // field.
  if (n_Place)
    for (size_t n = n_Place; n < m_apco_Fields.size(); ++n)
      if (!pco_AsBreakField(m_apco_Fields[n]))
        return m_apco_Fields[n];
  return const_cast<void*>(pv_Field);
}

void CT_MultiFontLayout::v_GetText(CT_String* pco_Text, const void* pv_Field) const
{
  if (!pco_Text)
    return;
  // Another field empties the string, so a caller's old text never passes for the field's.
  if (const CT_MFL_TextField* pcco = pv_Field ? pco_AsTextField(pco_Field(pv_Field)) : nullptr)
    pco_Text->v_Set(pcco->pcco_GetText());
  else
    pco_Text->vv_Clear();
}

// Only text has a length here: a graphic gives 0, although v_GetFieldAndOffset counts it as one
// character.
unsigned CT_MultiFontLayout::n_GetTextLength(const void* pv_Field) const
{
  const CT_MFL_TextField* pcco = pv_Field ? pco_AsTextField(pco_Field(pv_Field)) : nullptr;
  return pcco ? pcco->vn_GetLength() : 0;
}

// Counting starts with the field after pv_From, or with the first field when pv_From is null. Text
// counts its characters, a graphic one, other fields nothing. If n lies beyond the end, the field
// is null and the offset is not written, so the caller must test the field first.
void CT_MultiFontLayout::v_GetFieldAndOffset(const void* pv_From, unsigned n, void** ppv_Field,
                                             unsigned* pn_Offset) const
{
  *ppv_Field = nullptr;
  size_t n_Place = pv_From ? n_PlaceOf(pco_Field(pv_From)) : 0;
  uint64_t n_Count = 0;
  for (; n_Place < m_apco_Fields.size(); ++n_Place)
  {
    CT_MFL_Field* pco = m_apco_Fields[n_Place];
    if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pco))
    {
      // The end of a text still belongs to it. With "abc" followed by "de", 3 gives offset 3 in
      // "abc", and 4 gives offset 1 in "de".
      if (n <= n_Count + pcco_Text->vn_GetLength())
      {
        *ppv_Field = pco;
        *pn_Offset = static_cast<unsigned>(n - n_Count);
        return;
      }
      n_Count += pcco_Text->vn_GetLength();
    }
    else if (pco_AsGraphicField(pco))
    {
      if (n < n_Count + 1)
      {
        *ppv_Field = pco;
        *pn_Offset = static_cast<unsigned>(n - n_Count);
        return;
      }
      ++n_Count;
    }
  }
}

const CT_MFL_Line* CT_MultiFontLayout::pcco_GetLine(unsigned n_Index) const
{
  return n_Index == 0 || n_Index > m_apco_Lines.size() ? nullptr : m_apco_Lines[n_Index - 1];
}

const CT_MFL_Line* CT_MultiFontLayout::pcco_GetPreviousLine(const CT_MFL_Line* pcco_Line) const
{
  // Only the object stored under its own index counts as a line of this layout; a copy with the
  // same index gives null. For the first line the index below becomes 0, which also gives null.
  if (!pcco_Line || pcco_GetLine(pcco_Line->n_Index) != pcco_Line)
    return nullptr;
  return pcco_GetLine(pcco_Line->n_Index - 1);
}

const CT_MFL_Line* CT_MultiFontLayout::pcco_GetNextLine(const CT_MFL_Line* pcco_Line) const
{
  if (!pcco_Line || pcco_GetLine(pcco_Line->n_Index) != pcco_Line)
    return nullptr;
  return pcco_GetLine(pcco_Line->n_Index + 1);
}

std::vector<const CT_MFL_DataField*> CT_MultiFontLayout::apcco_LineFields(const CT_MFL_Line* pcco_Line) const
{
  std::vector<const CT_MFL_DataField*> apcco;
  // A line without fields has n_FromField 0, which ends the loop at once. The test against the
  // list's size matters when fields were removed since formatting.
  for (unsigned n = pcco_Line->n_FromField; n && n <= pcco_Line->n_IntoField && n <= m_apco_Fields.size(); ++n)
  {
    const CT_MFL_DataField* pcco = pco_AsDataField(m_apco_Fields[n - 1]);
    if (pcco && !pcco->b_GetHidden())
      apcco.push_back(pcco);
  }
  return apcco;
}

// v_Format advances by this same height, so a lookup that used n_GetHeight alone would leave out
// the rooms and drift from the stored tops.
unsigned CT_MultiFontLayout::n_GetLineHeight(const CT_MFL_Line* pcco_Line) const
{
  return pcco_Line->n_GetHeight() + m_n_RoomAbove + m_n_RoomBelow;
}

const CT_MFL_Line* CT_MultiFontLayout::pcco_FindLine(unsigned n_Field, unsigned n_Offset) const
{
  // The end of a line is where its last field ends on it; for a graphic
  // that is after it (offset 1), whatever text came before on the line.
  // Line ends rise (by field, then offset), so the first line that ends at
  // or after the point is found by halving.
  auto b_EndsBefore = [this, n_Field, n_Offset](const CT_MFL_Line* pcco) {
    if (pcco->n_IntoField != n_Field || pcco->n_IntoField > m_apco_Fields.size())
      return pcco->n_IntoField < n_Field;
    const CT_MFL_DataField* pcco_Into = pco_AsDataField(m_apco_Fields[pcco->n_IntoField - 1]);
    return !pcco_Into || n_Offset > n_GetFieldUptoOffset(pcco, pcco_Into);
  };
  auto it = std::partition_point(m_apco_Lines.begin(), m_apco_Lines.end(), b_EndsBefore);
  if (it != m_apco_Lines.end())
    return *it;
  return m_apco_Lines.empty() ? nullptr : m_apco_Lines.back();
}

// i_Y counts from the top of the layout like n_YTotal, not from the top of the view. Values above
// the first line give the first line, values below the last give the last.
const CT_MFL_Line* CT_MultiFontLayout::pcco_FindLine(int i_Y) const
{
  // A y in the gap between two lines belongs to the nearer one: each line
  // after the first begins at its top less half the gap above it. These
  // boundaries rise with the tops, so the line is found by halving.
  if (m_apco_Lines.empty())
    return nullptr;
  auto b_Reached = [this, i_Y](const CT_MFL_Line* pcco) {
    const CT_MFL_Line* pcco_Previous = m_apco_Lines[pcco->n_Index - 2];
    const unsigned n_Bottom = pcco_Previous->n_YTotal + n_GetLineHeight(pcco_Previous);
    // For a line at 0 with height 20 and the next at 30, the gap is 10 and the boundary 25: y 24
    // gives the first line, 25 the second. The comparison keeps the unsigned difference from
    // wrapping when there is no gap.
    const unsigned n_Gap = pcco->n_YTotal > n_Bottom ? pcco->n_YTotal - n_Bottom : 0;
    return int64_t{i_Y} >= int64_t{pcco->n_YTotal} - n_Gap / 2;
  };
  // Starting at the second line keeps n_Index - 2 in range above and makes it - 1 valid below.
  auto it = std::partition_point(m_apco_Lines.begin() + 1, m_apco_Lines.end(), b_Reached);
  return *(it - 1);
}

unsigned CT_MultiFontLayout::n_GetFieldYTotal(const void* pv_Field, unsigned n_Offset) const
{
  if (!pv_Field || !pco_AsDataField(pco_Field(pv_Field)))
    return 0;
  const CT_MFL_Line* pcco = pcco_FindLine(n_GetFieldIndex(pv_Field), n_Offset);
  return pcco ? pcco->n_YTotal : 0;
}

// x totals run on from line to line, as v_NewLine starts each line where the one before ended. A
// line with x total 500 and x offset 20 therefore shows a field with total 560 at x 80.
unsigned CT_MultiFontLayout::n_LineX(const CT_MFL_Line* pcco_Line, uint64_t n_XTotal) const
{
  // A field that is not on the line (hidden, or moved since formatting) may
  // lie before it on the running axis; it is placed at the output's edge.
  const int64_t i_X = int64_t{pcco_Line->n_XOffset} + static_cast<int64_t>(n_XTotal) - int64_t{pcco_Line->n_XTotal};
  return static_cast<unsigned>(std::clamp<int64_t>(i_X, 0, 0xffffffff));
}

unsigned CT_MultiFontLayout::n_GetFieldXFromOffset(const CT_MFL_Line* pcco_Line,
                                                   const CT_MFL_DataField* pcco_Field) const
{
  // The first field may be a text continued from an earlier line. Its x total then belongs to its
  // first piece, so the line's own start is used.
  if (pcco_Field->n_GetIndex() == pcco_Line->n_FromField)
    return pcco_Line->n_XOffset;
  return n_LineX(pcco_Line, pcco_Field->n_GetXTotal());
}

unsigned CT_MultiFontLayout::n_GetFieldXUptoOffset(const CT_MFL_Line* pcco_Line,
                                                   const CT_MFL_DataField* pcco_Field) const
{
  // The last field may run on to later lines, so its full width would reach too far; the line's
  // width ends with the piece placed here.
  if (pcco_Field->n_GetIndex() == pcco_Line->n_IntoField)
    return pcco_Line->n_XOffset + pcco_Line->n_Width;
  return n_LineX(pcco_Line, uint64_t{pcco_Field->n_GetXTotal()} + pcco_Field->n_GetWidth());
}

unsigned CT_MultiFontLayout::n_GetFieldFromOffset(const CT_MFL_Line* pcco_Line,
                                                  const CT_MFL_DataField* pcco_Field) const
{
  return pcco_Field->n_GetIndex() == pcco_Line->n_FromField ? pcco_Line->n_FromOffset : 0;
}

unsigned CT_MultiFontLayout::n_GetFieldUptoOffset(const CT_MFL_Line* pcco_Line,
                                                  const CT_MFL_DataField* pcco_Field) const
{
  if (pco_AsTextField(pcco_Field))
  {
    // v_NewLine resets n_UptoOffset to 0, so 0 means that no piece of text set an end, and the
    // full length counts.
    if (pcco_Field->n_GetIndex() == pcco_Line->n_IntoField && pcco_Line->n_UptoOffset)
      return pcco_Line->n_UptoOffset;
    return pcco_Field->vn_GetLength();
  }
  return pco_AsBreakField(pcco_Field) ? 0 : 1;
}

unsigned CT_MultiFontLayout::n_GetCharacterXOffset(HDC h_DC, const CT_MFL_Line* pcco_Line,
                                                   const CT_MFL_DataField* pcco_Field, unsigned n_Offset) const
{
  const unsigned n_X = n_GetFieldXFromOffset(pcco_Line, pcco_Field);
  const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco_Field);
  if (!pcco_Text)
    return n_Offset ? n_X + pcco_Field->n_GetWidth() : n_X;
  // An offset before the field's part on the line would measure a negative
  // count, which means "to the end of the text".
  const unsigned n_From = n_GetFieldFromOffset(pcco_Line, pcco_Field);
  // std::clamp needs its lower bound not above its upper one, which this maximum ensures. With a
  // part from 10 to 25, offset 5 measures nothing and offset 30 measures 15 characters.
  const unsigned n_Upto = std::max(n_GetFieldUptoOffset(pcco_Line, pcco_Field), n_From);
  return n_X + pcco_Text->n_GetXLength(h_DC, n_From, std::clamp(n_Offset, n_From, n_Upto) - n_From);
}

void CT_MultiFontLayout::v_SetBoundings()
{
  m_n_TopLine = m_n_TopLeftField = m_n_TopLeftOffset = m_n_BottomLine = 0;
  for (const CT_MFL_Line* pcco : m_apco_Lines)
    if (pcco->n_YTotal + n_GetLineHeight(pcco) > m_n_YOffset)
    {
      m_n_TopLine = pcco->n_Index;
      m_n_TopLeftField = pcco->n_FromField;
      m_n_TopLeftOffset = pcco->n_FromOffset;
      break;
    }
  const uint64_t n_ViewBottom = uint64_t{m_n_YOffset} + m_n_OutputHeight;
  for (const CT_MFL_Line* pcco : m_apco_Lines)
  {
    if (pcco->n_YTotal >= n_ViewBottom)
      break;
    m_n_BottomLine = pcco->n_Index;
  }
}

void CT_MultiFontLayout::v_GetTopLeftField(void** ppv_Field, unsigned* pn_Offset) const
{
  *ppv_Field = pv_GetField(m_n_TopLeftField);
  *pn_Offset = *ppv_Field ? m_n_TopLeftOffset : 0;
}

// Gives -1 if the field lies too high for the view, 1 if too low, and 0 if nothing needs to move
// or the field holds no data. b_StartFirst decides which end wins when the field does not fit:
// with the view from 100 to 200 and a field from 90 to 250, true gives -1 and false gives 1.
int CT_MultiFontLayout::i_FieldVisible(const void* pv_Field, bool b_StartFirst) const
{
  const CT_MFL_DataField* pcco_Field = pv_Field ? pco_AsDataField(pco_Field(pv_Field)) : nullptr;
  if (!pcco_Field || m_apco_Lines.empty())
    return 0;
  const unsigned n_Index = n_GetFieldIndex(pv_Field);
  const CT_MFL_Line* pcco_First = pcco_FindLine(n_Index, 0);
  const CT_MFL_Line* pcco_Last = pcco_FindLine(n_Index, pcco_Field->vn_GetLength());
  // Signed: a field at the very top would otherwise wrap "top - 2" and seem below the view.
  const int64_t i_FirstTop = pcco_First->n_YTotal;
  const int64_t i_LastBottom = int64_t{pcco_Last->n_YTotal} + n_GetLineHeight(pcco_Last);
  const int64_t i_ViewTop = m_n_YOffset;
  const int64_t i_ViewBottom = i_ViewTop + m_n_OutputHeight;
  if (i_FirstTop < i_ViewTop && (b_StartFirst || i_LastBottom + 2 < i_ViewBottom))
    return -1;
  if (i_LastBottom > i_ViewBottom && (!b_StartFirst || i_FirstTop - 2 > i_ViewTop))
    return 1;
  return 0;
}

void CT_MultiFontLayout::v_ComputeUpdateRectangle(RECT* pso_Rect, const void* pv_FromField, unsigned n_FromOffset,
                                                  const void* pv_UptoField, unsigned n_UptoOffset) const
{
  *pso_Rect = RECT{0, 0, 0, 0};
  const CT_MFL_DataField* pcco_From = pv_FromField ? pco_AsDataField(pco_Field(pv_FromField)) : nullptr;
  const CT_MFL_DataField* pcco_Upto = pv_UptoField ? pco_AsDataField(pco_Field(pv_UptoField)) : nullptr;
  // Stored indexes and lines match the fields only after formatting; until then the rectangle
  // stays empty.
  if (m_b_ToFormat || !pcco_From || !pcco_Upto || m_apco_Lines.empty())
    return;
  unsigned n_FromIndex = pcco_From->n_GetIndex(), n_UptoIndex = pcco_Upto->n_GetIndex();
  // A range selected backwards covers the same lines.
  if (n_UptoIndex < n_FromIndex || (n_UptoIndex == n_FromIndex && n_UptoOffset < n_FromOffset))
  {
    std::swap(pcco_From, pcco_Upto);
    std::swap(n_FromIndex, n_UptoIndex);
    std::swap(n_FromOffset, n_UptoOffset);
  }
  const CT_MFL_Line* pcco_FromLine = pcco_FindLine(n_FromIndex, n_FromOffset);
  const CT_MFL_Line* pcco_UptoLine = pcco_FindLine(n_UptoIndex, n_UptoOffset);
  const int64_t i_YOffset = m_n_YOffset;
  const int64_t i_Top = std::clamp<int64_t>(int64_t{pcco_FromLine->n_YTotal} - i_YOffset, 0, m_n_OutputHeight);
  const int64_t i_Bottom =
    std::min<int64_t>(m_n_OutputHeight, int64_t{pcco_UptoLine->n_YTotal} + n_GetLineHeight(pcco_UptoLine) - i_YOffset);
  int64_t i_Left = 0, i_Right = m_n_OutputWidth;
  // The offsets only choose the lines. Within one line the rectangle spans the whole parts of both
  // fields on it; over several lines it takes the full output width.
  if (pcco_FromLine == pcco_UptoLine)
  {
    i_Left = n_GetFieldXFromOffset(pcco_FromLine, pcco_From);
    i_Right = n_GetFieldXUptoOffset(pcco_UptoLine, pcco_Upto);
  }
  // A range outside the view gives an empty rectangle, never an inverted one.
  auto i_Coordinate = [](int64_t i) { return static_cast<LONG>(std::clamp<int64_t>(i, 0, 0x7fffffff)); };
  pso_Rect->top = i_Coordinate(i_Top);
  // For a range above the view, i_Top is 0 and i_Bottom negative, say -30; the maximum makes both
  // 0.
  pso_Rect->bottom = i_Coordinate(std::max(i_Bottom, i_Top));
  pso_Rect->left = i_Coordinate(i_Left);
  pso_Rect->right = i_Coordinate(std::max(i_Right, i_Left));
}

// pv_Mark must point to a CT_MFL_Mark, as it is read without a test. Its ends may come in either
// order, and an end without a data field gives an empty rectangle.
void CT_MultiFontLayout::v_ComputeMarkRectangle(RECT* pso_Rect, const void* pv_Mark) const
{
  const auto* pcco_Mark = static_cast<const CT_MFL_Mark*>(pv_Mark);
  const CT_MFL_Position* pcco_From = pcco_Mark->pcco_GetFrom();
  const CT_MFL_Position* pcco_Upto = pcco_Mark->pcco_GetUpto();
  const CT_MFL_Field* pcco_FromField = pcco_From->pcco_Field;
  const CT_MFL_Field* pcco_UptoField = pcco_Upto->pcco_Field;
  v_ComputeUpdateRectangle(pso_Rect, pcco_FromField, pcco_From->n_Offset, pcco_UptoField, pcco_Upto->n_Offset);
}
