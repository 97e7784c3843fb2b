// The layout model: building, marks, lookups and the whole-structure check.
#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>

// Builds and edits the layout's field list, keeps the marks over it and checks the whole
// structure; the lines themselves come from formatting. Each edit finds a field by its address,
// deletes the marks it would invalidate, changes the list or the field, and raises the to-format
// flag, which tells the rest that lines and x totals are stale. There is no list of marks: they
// are reachable only through their two positions in the shared position list, so adding, clearing
// and searching marks all go through that list. Measuring needs a device context and the current
// zoom, which is why most edits take one.
QLX_DEFINE_CLASS_POOL(CT_MFL_Line, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_Position, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_Mark, 32)

void CT_MFL_Position::v_UpdateXOffset(HDC h_DC)
{
  // An unplaced position keeps its old x offset; v_UpdateXTotal skips it in the same way, so
  // callers may run both over the whole position list.
  if (!pcco_Field)
    return;
  // In a text the offset is the measured width of the characters before it. Any other data field
  // has only two places: with a width of 40, offset 0 gives 0 and offset 1 gives 40.
  if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco_Field))
    n_XOffset = pcco_Text->n_GetXLength(h_DC, 0, n_Offset);
  else
    n_XOffset = n_Offset ? pcco_Field->n_GetWidth() : 0;
}

CT_MultiFontLayout::CT_MultiFontLayout()
{
  v_ResetFormatting();
}

// The hook is dropped before the layout is emptied, so the marks deleted here are not reported to
// a context that may be going away as well.
CT_MultiFontLayout::~CT_MultiFontLayout()
{
  m_pf_MarkGone = nullptr;
  v_Set(false);
}

void CT_MultiFontLayout::v_DeleteLines()
{
  while (!m_apco_Lines.empty())
  {
    delete m_apco_Lines.back();
    m_apco_Lines.pop_back();
  }
}

// Empties the layout but keeps output size, zoom, bracket dimensions, locale and default colours.
// The current formatting survives too unless b_ResetFormatting is set.
void CT_MultiFontLayout::v_Set(bool b_ResetFormatting)
{
  v_DeleteLines();
  // Marks go before the fields because their positions point into them; a hook called from here
  // still finds the fields alive.
  v_ClearMark(nullptr);
  while (!m_apco_Fields.empty())
  {
    delete m_apco_Fields.back();
    m_apco_Fields.pop_back();
  }
  m_n_YTotal = m_n_YOffset = 0;
  m_n_TopLine = m_n_TopLeftField = m_n_TopLeftOffset = m_n_BottomLine = 0;
  if (b_ResetFormatting)
    v_ResetFormatting();
  m_b_ToFormat = true;
}

void CT_MultiFontLayout::v_Size(unsigned n_Width, unsigned n_Height)
{
  m_n_OutputWidth = n_Width;
  m_n_OutputHeight = n_Height;
  m_b_ToFormat = true;
}

// Fields are measured again first, since the x offsets of the positions are computed from the
// fields' new widths. The x totals of the fields themselves are only brought up to date by the
// next formatting.
void CT_MultiFontLayout::v_Zoom(HDC h_DC, unsigned n_Percent)
{
  // The zoom is held in tenths and the division drops the rest: 100 gives 10, 125 gives 12, and 5
  // would give 0 but is raised to 1 so that nothing is scaled to nothing.
  m_n_Zoom = std::max(n_Percent / 10, 1u);
  for (CT_MFL_Field* pco : m_apco_Fields)
    pco->vv_UpdateDimensions(h_DC, m_n_Zoom);
  for (CT_MFL_Position* pco : m_apco_Positions)
  {
    pco->v_UpdateXOffset(h_DC);
    pco->v_UpdateXTotal();
  }
  auto n_Zoomed = [this](unsigned n_Norm, unsigned n_Least) { return std::max(m_n_Zoom * n_Norm / 10, n_Least); };
  m_n_BracketEnd = n_Zoomed(m_n_NormBracketEnd, 2);
  m_n_BracketThickness = n_Zoomed(m_n_NormBracketThickness, 1);
  m_n_RoomAbove = n_Zoomed(m_n_NormRoomAbove, 1);
  m_n_RoomBelow = n_Zoomed(m_n_NormRoomBelow, 1);
  m_b_ToFormat = true;
}

// Keeps the unscaled values, so that a later v_Zoom can scale from them again without adding up
// rounding losses, and derives the values for the present zoom at once.
void CT_MultiFontLayout::v_SetBracketDimensions(unsigned n_EndHeight, unsigned n_Thickness, unsigned n_RoomAbove,
                                                unsigned n_RoomBelow)
{
  m_n_NormBracketEnd = n_EndHeight;
  m_n_NormBracketThickness = n_Thickness;
  m_n_NormRoomAbove = n_RoomAbove;
  m_n_NormRoomBelow = n_RoomBelow;
  auto n_Zoomed = [this](unsigned n_Norm, unsigned n_Least) {
    // A dimension of 0 stays 0 and so can switch a part off; any other is kept at its least size.
    // At zoom 15 a norm of 3 gives 45 / 10 = 4; at zoom 1 a norm of 5 gives 0 and is raised to the
    // least.
    return n_Norm ? std::max(m_n_Zoom * n_Norm / 10, n_Least) : 0;
  };
  m_n_BracketEnd = n_Zoomed(n_EndHeight, 2);
  m_n_BracketThickness = n_Zoomed(n_Thickness, 1);
  m_n_RoomAbove = n_Zoomed(n_RoomAbove, 1);
  m_n_RoomBelow = n_Zoomed(n_RoomBelow, 1);
  m_b_ToFormat = true;
}

// The context is handed back unchanged with each call. A null hook turns the reports off.
void CT_MultiFontLayout::v_SetMarkGoneHook(pf_MarkGone pf_Hook, void* pv_Context)
{
  m_pf_MarkGone = pf_Hook;
  m_pv_MarkGoneContext = pv_Context;
}

// Affects only what later add operations take; fields already in the list, the locale and the
// default colours are left as they are.
void CT_MultiFontLayout::v_ResetFormatting()
{
  m_o_Typeface.v_Set(u"", 0);
  m_n_Points = 10;
  m_b_Bold = m_b_Italic = m_b_Underline = m_b_StrikeOut = false;
  m_i_Position = 0;
  m_e_Script = CT_MFL_FontField::es_Normal;
  m_n_TextColor = m_n_BackgroundColor = static_cast<COLORREF>(-1);
}

// A handle must have been made from a CT_MFL_Field pointer, because the way back from void* is
// only valid to that same type. This is why the add operations cast to CT_MFL_Field before they
// return.
CT_MFL_Field* CT_MultiFontLayout::pco_Field(const void* pv_Handle) const
{
  return static_cast<CT_MFL_Field*>(const_cast<void*>(pv_Handle));
}

// Compares addresses and never reads through the pointer, so it can be asked about a handle whose
// field is already deleted. Places count from 1, which leaves 0 free for null and for strangers.
size_t CT_MultiFontLayout::n_PlaceOf(const CT_MFL_Field* pco_Field) const
{
  if (!pco_Field)
    return 0;
  auto it = std::find(m_apco_Fields.begin(), m_apco_Fields.end(), pco_Field);
  return it == m_apco_Fields.end() ? 0 : static_cast<size_t>(it - m_apco_Fields.begin()) + 1;
}

// Takes over ownership of the field. A null pv_Before, or one that is not in the list, appends.
// The indexes stored in the fields are not renumbered here; they match the places again only after
// formatting.
void CT_MultiFontLayout::v_Insert(CT_MFL_Field* pco_New, void* pv_Before)
{
  const size_t n_Place = n_PlaceOf(pco_Field(pv_Before));
  if (n_Place)
    m_apco_Fields.insert(m_apco_Fields.begin() + static_cast<ptrdiff_t>(n_Place - 1), pco_New);
  else
    m_apco_Fields.push_back(pco_New);
  m_b_ToFormat = true;
}

// Passes the unscaled point size; the zoom comes in with the vv_UpdateDimensions call that each
// caller makes afterwards.
void CT_MultiFontLayout::v_SetFont(HDC h_DC, CT_MFL_FontField* pco_Font)
{
  pco_Font->vv_SetNormFont(h_DC, &m_o_Typeface, CT_LocaleInfo::sn_GetDefaultCharset(m_n_Locale), m_n_Points, m_b_Bold,
                           m_b_Italic, m_b_Underline, m_b_StrikeOut, m_e_Script, m_i_Position);
}

// Puts a paragraph in front of the first text, graphic or break added to an empty layout. It does
// not raise the to-format flag itself, since the caller's v_Insert follows and does.
void CT_MultiFontLayout::v_CheckDefaultParagraph(HDC h_DC)
{
  if (!m_apco_Fields.empty())
    return;
  auto* pco_Paragraph = new CT_MFL_ParagraphField;
  pco_Paragraph->v_Set();
  v_SetFont(h_DC, pco_Paragraph);
  pco_Paragraph->vv_UpdateDimensions(h_DC, m_n_Zoom);
  m_apco_Fields.push_back(pco_Paragraph);
}

void* CT_MultiFontLayout::pv_AddText(HDC h_DC, const CT_String* pcco_Text, void* pv_Data, void* pv_Before,
                                     COLORREF n_TextColor, COLORREF n_BackgroundColor, bool b_Selectable)
{
  // Tested before the default paragraph is made, so a null or empty text leaves the layout
  // untouched and gives no handle.
  if (!pcco_Text || pcco_Text->vn_GetLength() == 0)
    return nullptr;
  v_CheckDefaultParagraph(h_DC);
  auto* pco_Text = new CT_MFL_TextField(pv_Data);
  pco_Text->v_SetLocale(m_n_Locale);
  pco_Text->v_SetText(pcco_Text);
  pco_Text->v_SetTextColor(n_TextColor == static_cast<COLORREF>(-1) ? m_n_TextColor : n_TextColor);
  pco_Text->v_SetBackgroundColor(n_BackgroundColor);
  pco_Text->v_SetSelectable(b_Selectable);
  // Text, locale and font are set before the dimensions are updated, because those are what the
  // measuring depends on.
  v_SetFont(h_DC, pco_Text);
  pco_Text->vv_UpdateDimensions(h_DC, m_n_Zoom);
  v_Insert(pco_Text, pv_Before);
  return static_cast<CT_MFL_Field*>(pco_Text);
}

void* CT_MultiFontLayout::pv_AddParagraph(HDC h_DC, unsigned n_Top, unsigned n_Bottom, int i_Left, int i_Right,
                                          int i_FirstIndent, unsigned n_RelativeIndent, unsigned n_LineSpace,
                                          void* pv_Before, CT_MFL_Field::et_Alignment e_Alignment, COLORREF n_TextColor,
                                          COLORREF n_BackgroundColor)
{
  // No default paragraph is needed here, as the new field is one itself.
  auto* pco_Paragraph = new CT_MFL_ParagraphField;
  pco_Paragraph->v_Set();
  pco_Paragraph->v_SetNormTopDistance(n_Top);
  pco_Paragraph->v_SetNormBottomDistance(n_Bottom);
  pco_Paragraph->v_SetNormLeftMargin(i_Left);
  pco_Paragraph->v_SetNormRightMargin(i_Right);
  pco_Paragraph->v_SetNormFirstIndent(i_FirstIndent);
  pco_Paragraph->v_SetNormRelativeIndent(n_RelativeIndent);
  pco_Paragraph->v_SetNormLineSpace(n_LineSpace);
  pco_Paragraph->v_SetAlignment(e_Alignment);
  pco_Paragraph->v_SetTextColor(n_TextColor);
  pco_Paragraph->v_SetBackgroundColor(n_BackgroundColor);
  v_SetFont(h_DC, pco_Paragraph);
  pco_Paragraph->vv_UpdateDimensions(h_DC, m_n_Zoom);
  v_Insert(pco_Paragraph, pv_Before);
  return static_cast<CT_MFL_Field*>(pco_Paragraph);
}

void* CT_MultiFontLayout::pv_AddGraphic(HDC h_DC, HBITMAP h_Bitmap, unsigned n_Width, unsigned n_Height, void* pv_Data,
                                        void* pv_Before, CT_MFL_Field::et_Alignment e_Alignment,
                                        COLORREF n_BackgroundColor, bool b_Selectable)
{
  // Must come before the insertion: it acts only on an empty list, and the paragraph has to stand
  // ahead of the graphic.
  v_CheckDefaultParagraph(h_DC);
  auto* pco_Graphic = new CT_MFL_GraphicField(pv_Data);
  pco_Graphic->v_SetBitmap(h_Bitmap, n_Width, n_Height);
  pco_Graphic->v_SetAlignment(e_Alignment);
  pco_Graphic->v_SetBackgroundColor(n_BackgroundColor);
  pco_Graphic->v_SetSelectable(b_Selectable);
  pco_Graphic->vv_UpdateDimensions(h_DC, m_n_Zoom);
  v_Insert(pco_Graphic, pv_Before);
  return static_cast<CT_MFL_Field*>(pco_Graphic);
}

void* CT_MultiFontLayout::pv_AddBreak(HDC h_DC, void* pv_Before)
{
  v_CheckDefaultParagraph(h_DC);
  auto* pco_Break = new CT_MFL_BreakField;
  v_SetFont(h_DC, pco_Break);
  pco_Break->vv_UpdateDimensions(h_DC, m_n_Zoom);
  v_Insert(pco_Break, pv_Before);
  return static_cast<CT_MFL_Field*>(pco_Break);
}

CT_MFL_DataField* CT_MultiFontLayout::pco_OwnDataField(const void* pv_Handle) const
{
  return n_PlaceOf(pco_Field(pv_Handle)) ? pco_AsDataField(pco_Field(pv_Handle)) : nullptr;
}

// Runs before the content changes and while the to-format flag still has its old value, so that
// v_ClearMarksOfField can compare x totals if they are current. It answers null without touching
// anything when the field is not in the list.
CT_MFL_DataField* CT_MultiFontLayout::pco_BeginChange(void* pv_Field)
{
  if (!n_PlaceOf(pco_Field(pv_Field)))
    return nullptr;
  // The marks' offsets and x totals belong to the old content.
  v_ClearMarksOfField(pv_Field);
  return pco_AsDataField(pco_Field(pv_Field));
}

// Second half of a change, called once the new content is in place, so that the field is measured
// with it.
void CT_MultiFontLayout::v_EndChange(HDC h_DC, CT_MFL_DataField* pco_Field, COLORREF n_BackgroundColor,
                                     bool b_Selectable)
{
  pco_Field->v_SetBackgroundColor(n_BackgroundColor == static_cast<COLORREF>(-1) ? m_n_BackgroundColor
                                                                                 : n_BackgroundColor);
  pco_Field->v_SetSelectable(b_Selectable);
  pco_Field->vv_UpdateDimensions(h_DC, m_n_Zoom);
  m_b_ToFormat = true;
}

void CT_MultiFontLayout::v_ChangeText(HDC h_DC, void* pv_Field, const CT_String* pcco_Text, COLORREF n_TextColor,
                                      COLORREF n_BackgroundColor, bool b_Selectable)
{
  // The marks are already gone when the tests below fail, so a null text or a field of another
  // kind still costs the field its marks. Unlike pv_AddText this accepts an empty text; the field
  // then stays in the list with length 0.
  CT_MFL_TextField* pco_Text = pco_AsTextField(pco_BeginChange(pv_Field));
  if (!pco_Text || !pcco_Text)
    return;
  pco_Text->v_SetText(pcco_Text);
  pco_Text->v_SetTextColor(n_TextColor == static_cast<COLORREF>(-1) ? m_n_TextColor : n_TextColor);
  v_EndChange(h_DC, pco_Text, n_BackgroundColor, b_Selectable);
}

void CT_MultiFontLayout::v_ChangeGraphic(HDC h_DC, void* pv_Field, HBITMAP h_Bitmap, unsigned n_Width,
                                         unsigned n_Height, CT_MFL_Field::et_Alignment e_Alignment,
                                         COLORREF n_BackgroundColor, bool b_Selectable)
{
  CT_MFL_GraphicField* pco_Graphic = pco_AsGraphicField(pco_BeginChange(pv_Field));
  if (!pco_Graphic)
    return;
  pco_Graphic->v_SetBitmap(h_Bitmap, n_Width, n_Height);
  pco_Graphic->v_SetAlignment(e_Alignment);
  v_EndChange(h_DC, pco_Graphic, n_BackgroundColor, b_Selectable);
}

void CT_MultiFontLayout::v_SetFieldData(void* pv_Field, void* pv_Data)
{
  if (CT_MFL_DataField* pco = pco_OwnDataField(pv_Field))
    pco->v_SetData(pv_Data);
}

void* CT_MultiFontLayout::pv_GetFieldData(const void* pv_Field) const
{
  const CT_MFL_DataField* pcco = pv_Field ? pco_AsDataField(pco_Field(pv_Field)) : nullptr;
  return pcco ? pcco->pv_GetData() : nullptr;
}

bool CT_MultiFontLayout::b_IsSelectable(const void* pv_Field) const
{
  const CT_MFL_DataField* pcco = pv_Field ? pco_AsDataField(pco_Field(pv_Field)) : nullptr;
  return pcco && pcco->b_GetSelectable();
}

// n_Place must be a valid place, from 1 to the number of fields. The marks go first because
// finding them reads the field's x total and width, and the to-format flag is raised last because
// it would switch off that comparison.
void CT_MultiFontLayout::v_DeleteAt(size_t n_Place)
{
  CT_MFL_Field* pco = m_apco_Fields[n_Place - 1];
  v_ClearMarksOfField(pco);
  m_apco_Fields.erase(m_apco_Fields.begin() + static_cast<ptrdiff_t>(n_Place - 1));
  delete pco;
  m_b_ToFormat = true;
}

void CT_MultiFontLayout::v_DeleteField(void* pv_Field)
{
  if (const size_t n_Place = n_PlaceOf(pco_Field(pv_Field)))
    v_DeleteAt(n_Place);
}

// A null pv_First means the first field and a null pv_Last the last one. Nothing happens when a
// handle is unknown, the layout is empty or the first lies after the last.
void CT_MultiFontLayout::v_DeleteFields(void* pv_First, void* pv_Last)
{
  const size_t n_First = pv_First ? n_PlaceOf(pco_Field(pv_First)) : 1;
  const size_t n_Last = pv_Last ? n_PlaceOf(pco_Field(pv_Last)) : m_apco_Fields.size();
  if (!n_First || !n_Last)
    return;
  // Runs from the back so that the places still to be deleted do not shift: for 2 to 4 it deletes
  // 4, 3 and 2. As n_First is at least 1, the unsigned counter stops at 0 at the latest.
  for (size_t n = n_Last; n >= n_First; --n)
    v_DeleteAt(n);
}

// The field stays in the list with its marks, so v_ShowField can bring it back unchanged.
void CT_MultiFontLayout::v_HideField(void* pv_Field)
{
  if (n_PlaceOf(pco_Field(pv_Field)))
  {
    pco_Field(pv_Field)->v_SetHidden(true);
    m_b_ToFormat = true;
  }
}

void CT_MultiFontLayout::v_ShowField(void* pv_Field)
{
  if (n_PlaceOf(pco_Field(pv_Field)))
  {
    pco_Field(pv_Field)->v_SetHidden(false);
    m_b_ToFormat = true;
  }
}

// The list stores pointers into the mark, so the mark must not move or be deleted while they are
// listed. Both positions start without a field and take no part in drawing order until v_SetMark
// places them.
void* CT_MultiFontLayout::pv_AddMark(CT_MFL_Mark* pco_Mark)
{
  m_apco_Positions.push_back(pco_Mark->pco_GetFrom());
  m_apco_Positions.push_back(pco_Mark->pco_GetUpto());
  return pco_Mark;
}

void* CT_MultiFontLayout::pv_AddSelectionMark(void* pv_Data)
{
  return pv_AddMark(new CT_MFL_Mark(CT_MFL_Mark::es_Selection, pv_Data, static_cast<COLORREF>(-1), 0));
}

void* CT_MultiFontLayout::pv_AddBackgroundMark(void* pv_Data, COLORREF n_Color)
{
  return pv_AddMark(new CT_MFL_Mark(CT_MFL_Mark::es_Background, pv_Data, n_Color, 0));
}

void* CT_MultiFontLayout::pv_AddBracketMark(void* pv_Data, COLORREF n_Color, unsigned n_Attributes)
{
  // A bracket without a colour of its own is black.
  const COLORREF n_Bracket = n_Color == static_cast<COLORREF>(-1) ? 0 : n_Color;
  return pv_AddMark(new CT_MFL_Mark(CT_MFL_Mark::es_Bracket, pv_Data, n_Bracket, n_Attributes));
}

// The sort is stable, so positions with equal x totals keep their order among themselves.
// Positions never placed have x total 0 and gather at the front.
void CT_MultiFontLayout::v_SortPositions()
{
  std::stable_sort(m_apco_Positions.begin(), m_apco_Positions.end(),
                   [](const CT_MFL_Position* a, const CT_MFL_Position* b) { return a->n_XTotal < b->n_XTotal; });
}

void CT_MultiFontLayout::v_SetMark(HDC h_DC, void* pv_Mark, void* pv_FromField, unsigned n_FromOffset,
                                   void* pv_UptoField, unsigned n_UptoOffset)
{
  auto* pco_Mark = static_cast<CT_MFL_Mark*>(pv_Mark);
  if (!pco_Mark)
    return;
  // An end left null borrows the other field only if that end has not been placed yet. On an end
  // that already has a place, null fails the lookup below and the mark stays as it was.
  if (!pv_FromField && !pco_Mark->pco_GetFrom()->pcco_Field)
    pv_FromField = pv_UptoField;
  else if (!pv_UptoField && !pco_Mark->pco_GetUpto()->pcco_Field)
    pv_UptoField = pv_FromField;
  if (!n_PlaceOf(pco_Field(pv_FromField)) || !n_PlaceOf(pco_Field(pv_UptoField)))
    return;
  const CT_MFL_DataField* pcco_From = pco_AsDataField(pco_Field(pv_FromField));
  const CT_MFL_DataField* pcco_Upto = pco_AsDataField(pco_Field(pv_UptoField));
  if (!pcco_From || !pcco_Upto)
    return;
  auto v_Place = [h_DC](CT_MFL_Position* pco, const CT_MFL_DataField* pcco_Field, unsigned n_Offset) {
    pco->pcco_Field = pcco_Field;
    // Clamping makes any too large offset the end of the field: with length 5, both 9 and -1
    // become 5.
    pco->n_Offset = std::min(n_Offset, pcco_Field->vn_GetLength());
    // The x total is the field's x total plus the x offset, so the x offset has to be computed
    // first.
    pco->v_UpdateXOffset(h_DC);
    pco->v_UpdateXTotal();
  };
  v_Place(pco_Mark->pco_GetFrom(), pcco_From, n_FromOffset);
  v_Place(pco_Mark->pco_GetUpto(), pcco_Upto, n_UptoOffset);
  // While formatting is due the fields' x totals are stale and an order made from them would mean
  // nothing.
  if (!m_b_ToFormat)
    v_SortPositions();
}

void CT_MultiFontLayout::v_DeleteMark(CT_MFL_Mark* pco_Mark)
{
  // The hook is called while the mark is still whole and listed, so it can compare the pointer or
  // read the mark's data.
  if (m_pf_MarkGone)
    m_pf_MarkGone(m_pv_MarkGoneContext, pco_Mark);
  // Must precede the delete: the positions are members of the mark, and the test reads them.
  std::erase_if(m_apco_Positions, [pco_Mark](const CT_MFL_Position* pcco) { return pcco->pco_GetMark() == pco_Mark; });
  delete pco_Mark;
}

void CT_MultiFontLayout::v_ClearMark(void* pv_Mark)
{
  if (pv_Mark)
  {
    v_DeleteMark(static_cast<CT_MFL_Mark*>(pv_Mark));
    return;
  }
  // Each round removes both positions of one mark, so the loop ends and the hook hears of every
  // mark once, by its own pointer.
  while (!m_apco_Positions.empty())
    v_DeleteMark(m_apco_Positions.back()->pco_GetMark());
}

// Collects first and deletes afterwards, because v_DeleteMark erases from the list being walked.
// Looking only at the from position gathers each mark once.
template <class Predicate>
void CT_MultiFontLayout::v_DeleteMarksIf(Predicate b_Delete)
{
  std::vector<CT_MFL_Mark*> apco_Gone;
  for (const CT_MFL_Position* pcco : m_apco_Positions)
    if (pcco == pcco->pco_GetMark()->pcco_GetFrom() && b_Delete(pcco->pco_GetMark()))
      apco_Gone.push_back(pcco->pco_GetMark());
  for (CT_MFL_Mark* pco : apco_Gone)
    v_DeleteMark(pco);
}

void CT_MultiFontLayout::v_ClearMarksOfField(void* pv_Field)
{
  const CT_MFL_DataField* pcco_Field = pco_AsDataField(pco_Field(pv_Field));
  if (!pcco_Field)
    return;
  // Held in 64 bits so that adding the width cannot wrap.
  const uint64_t n_Start = pcco_Field->n_GetXTotal();
  const uint64_t n_End = n_Start + pcco_Field->n_GetWidth();
  // A mark goes when its range touches the field on the running axis, and
  // always when it points into the field (the x totals may be stale).
  auto b_Touches = [&](const CT_MFL_Mark* pcco_Mark) {
    const CT_MFL_Position* pcco_From = pcco_Mark->pcco_GetFrom();
    const CT_MFL_Position* pcco_Upto = pcco_Mark->pcco_GetUpto();
    if (pcco_From->pcco_Field == pcco_Field || pcco_Upto->pcco_Field == pcco_Field)
      return true;
    // Without a current formatting the x totals cannot be compared, so only marks that point into
    // the field go.
    if (!pcco_From->pcco_Field || !pcco_Upto->pcco_Field || m_b_ToFormat)
      return false;
    // Both ends are inclusive: for a field from 100 to 150, a mark ending at 100 or starting at
    // 150 goes, while one starting at 151 stays.
    return !(pcco_From->n_XTotal > n_End || pcco_Upto->n_XTotal < n_Start);
  };
  v_DeleteMarksIf(b_Touches);
}

void CT_MultiFontLayout::v_ClearBackgroundMarks()
{
  v_DeleteMarksIf([](const CT_MFL_Mark* pcco) { return pcco->e_GetKind() == CT_MFL_Mark::es_Background; });
}

// Compares addresses only, so a mark that is already deleted can be asked about.
bool CT_MultiFontLayout::b_HasMark(const CT_MFL_Mark* pcco_Mark) const
{
  return std::any_of(m_apco_Positions.begin(), m_apco_Positions.end(),
                     [pcco_Mark](const CT_MFL_Position* pcco) { return pcco->pco_GetMark() == pcco_Mark; });
}

void CT_MultiFontLayout::v_SelectBracket(const void* pv_Mark, unsigned n_Groups)
{
  // A mark that has gone is never read: it only clears the groups.
  const auto* pcco_Chosen = static_cast<const CT_MFL_Mark*>(pv_Mark);
  if (pcco_Chosen && !b_HasMark(pcco_Chosen))
    pcco_Chosen = nullptr;
  for (const CT_MFL_Position* pcco : m_apco_Positions)
  {
    CT_MFL_Mark* pco = pcco->pco_GetMark();
    if (pcco != pco->pcco_GetFrom() || pco->e_GetKind() != CT_MFL_Mark::es_Bracket)
      continue;
    // Matches by data rather than by mark, so all brackets sharing the data are selected together.
    // It is tested before the groups, so a chosen bracket is not cleared by its own group bit.
    if (pcco_Chosen && pco->pv_GetData() == pcco_Chosen->pv_GetData())
      pco->v_SetAttributes(pco->n_GetAttributes() | CT_MFL_Mark::es_Selected);
    else if (pco->n_GetAttributes() & n_Groups)
      pco->v_SetAttributes(pco->n_GetAttributes() & ~unsigned{CT_MFL_Mark::es_Selected});
  }
}

unsigned CT_MultiFontLayout::n_GetBracketAttributes(const void* pv_Mark) const
{
  const auto* pcco = static_cast<const CT_MFL_Mark*>(pv_Mark);
  return pcco && pcco->e_GetKind() == CT_MFL_Mark::es_Bracket ? pcco->n_GetAttributes() : 0;
}

void* CT_MultiFontLayout::pv_GetMarkData(const void* pv_Mark) const
{
  return pv_Mark ? static_cast<const CT_MFL_Mark*>(pv_Mark)->pv_GetData() : nullptr;
}

void* CT_MultiFontLayout::pv_GetMark(const void* pv_Data) const
{
  for (const CT_MFL_Position* pcco : m_apco_Positions)
    if (pcco->pco_GetMark()->pv_GetData() == pv_Data)
      return pcco->pco_GetMark();
  return nullptr;
}

// Stops at the first failure. Counting and field lookups rescan whole lists for each position, so
// the cost grows with the square of the number of marks.
bool CT_MultiFontLayout::b_IsValid(std::string* pco_Why) const
{
  auto b_Fail = [pco_Why](const char* qccz_Why, size_t n_Where) {
    if (pco_Why)
      *pco_Why = std::string(qccz_Why) + " at " + std::to_string(n_Where);
    return false;
  };
  // These two rules hold at any time, even while formatting is due, because deleting marks and
  // fields relies on them.
  for (size_t n = 0; n < m_apco_Positions.size(); ++n)
  {
    const CT_MFL_Mark* pcco_Mark = m_apco_Positions[n]->pco_GetMark();
    if (std::count(m_apco_Positions.begin(), m_apco_Positions.end(), pcco_Mark->pcco_GetFrom()) != 1 ||
        std::count(m_apco_Positions.begin(), m_apco_Positions.end(), pcco_Mark->pcco_GetUpto()) != 1)
      return b_Fail("a mark's positions are not in the list once each", n + 1);
    const CT_MFL_DataField* pcco_Field = m_apco_Positions[n]->pcco_Field;
    if (pcco_Field && !n_PlaceOf(const_cast<CT_MFL_DataField*>(pcco_Field)))
      return b_Fail("a position points to a field not in the layout", n + 1);
  }
  // Indexes, lines and x totals are allowed to be stale until the next formatting.
  if (m_b_ToFormat)
    return true;
  for (size_t n = 0; n < m_apco_Fields.size(); ++n)
    if (m_apco_Fields[n]->n_GetIndex() != n + 1)
      return b_Fail("field index is not its place", n + 1);
  constexpr unsigned n_Wrapped = 0x80000000u;  // an unsigned coordinate past this went below 0
  for (size_t n = 0; n < m_apco_Lines.size(); ++n)
  {
    const CT_MFL_Line* pcco = m_apco_Lines[n];
    if (pcco->n_Index != n + 1)
      return b_Fail("line index is not its place", n + 1);
    if (!pcco->n_FromField || pcco->n_FromField > pcco->n_IntoField || pcco->n_IntoField > m_apco_Fields.size())
      return b_Fail("line range is empty or outside the fields", n + 1);
    // For example, 3 - 5 in 32 unsigned bits is 0xFFFFFFFE and is caught here.
    if (pcco->n_XOffset >= n_Wrapped || pcco->n_Width >= n_Wrapped || pcco->n_XTotal >= n_Wrapped)
      return b_Fail("line coordinate wrapped", n + 1);
    if (n == 0)
      continue;
    const CT_MFL_Line* pcco_Previous = m_apco_Lines[n - 1];
    // Two lines may share a split text field. If the upper one ends at offset 12 of field 4, the
    // next may start there at 12, or at 13 after a dropped blank, but not at 10.
    if (pcco->n_FromField < pcco_Previous->n_IntoField ||
        (pcco->n_FromField == pcco_Previous->n_IntoField && pcco->n_FromOffset < pcco_Previous->n_UptoOffset))
      return b_Fail("lines overlap", n + 1);
    // Only a fall is an error; a gap is allowed, since blanks dropped at a break still take up
    // room on the running axis.
    if (pcco->n_XTotal < pcco_Previous->n_XTotal + pcco_Previous->n_Width)
      return b_Fail("line x total falls", n + 1);
    if (pcco->n_YTotal < pcco_Previous->n_YTotal)
      return b_Fail("line top falls", n + 1);
  }
  const unsigned n_Bottom =
    m_apco_Lines.empty() ? 0 : m_apco_Lines.back()->n_YTotal + n_GetLineHeight(m_apco_Lines.back());
  if (m_n_YTotal != n_Bottom)
    return b_Fail("y total is not the last line's bottom", m_n_YTotal);
  // Every visible text and graphic field lies in a line's range, and data
  // fields start in order on the running axis.
  size_t n_Line = 0;
  unsigned n_LastXTotal = 0;
  for (size_t n = 1; n <= m_apco_Fields.size(); ++n)
  {
    const CT_MFL_Field* pcco = m_apco_Fields[n - 1];
    const CT_MFL_DataField* pcco_Data = pco_AsDataField(pcco);
    if (!pcco_Data || pcco->b_GetHidden())
      continue;
    if (pcco_Data->n_GetXTotal() < n_LastXTotal || pcco_Data->n_GetXTotal() >= n_Wrapped)
      return b_Fail("field x total falls", n);
    n_LastXTotal = pcco_Data->n_GetXTotal();
    // Breaks and empty texts take part in the x order above but need no line.
    if (pco_AsBreakField(pcco) || pcco_Data->vn_GetLength() == 0)
      continue;
    // Fields are visited in rising order, so the line index only moves forward and one pass over
    // the lines serves them all. It stops at the first line that reaches as far as field n; if
    // that line starts after n, the field fell between two lines.
    while (n_Line < m_apco_Lines.size() && m_apco_Lines[n_Line]->n_IntoField < n)
      ++n_Line;
    if (n_Line == m_apco_Lines.size() || m_apco_Lines[n_Line]->n_FromField > n)
      return b_Fail("visible field on no line", n);
  }
  // Marks added since the last sort wait unplaced; the placed positions are in order.
  unsigned n_LastPosition = 0;
  for (size_t n = 0; n < m_apco_Positions.size(); ++n)
  {
    const CT_MFL_Position* pcco = m_apco_Positions[n];
    if (!pcco->pcco_Field)
      continue;
    if (pcco->n_XTotal != pcco->pcco_Field->n_GetXTotal() + pcco->n_XOffset)
      return b_Fail("position x total is not its field's plus its offset", n + 1);
    if (pcco->n_XTotal < n_LastPosition)
      return b_Fail("positions are not sorted", n + 1);
    n_LastPosition = pcco->n_XTotal;
  }
  return true;
}
