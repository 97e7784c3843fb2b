// The multi-font layout: fields, the lines formatting builds from them, and
// marks over ranges of the text.
//
// Coordinates are device pixels at the current zoom. A line's top is layout
// y (from the top of the formatted text). Horizontally every line has an x
// offset (where its first field starts in the output) and every line and data
// field an x total: a running coordinate that lays all lines end to end (the
// first line starts at 0; each next one where the previous ended plus the
// blanks dropped at the break). Positions in the text compare by x total.
//
// Life: empty -> filled (add operations set the to-format flag) -> formatted
// (v_Format builds the lines and clears it); every change sets it again.
// After formatting b_IsValid() holds:
//   field k (1-based) has index k;
//   lines cover the visible text and graphic fields in order, without
//     overlaps: from(i+1) >= into(i), and within one split text field the
//     next line starts at or after the previous one's upto offset;
//   line(i+1).x total >= line(i).x total + line(i).width; tops rise;
//   visible data fields' x totals rise in list order;
//   y total == bottom of the last line (0 without lines);
//   position x total == field x total + x offset, sorted by x total;
//   both positions of every mark are in the position list.
//
// Handles: callers hold fields (the CT_MFL_Field part), marks and lines as
// untyped pointers. The layout owns fields, lines and marks; a mark owns its
// two positions. A mark may be deleted behind a caller's back (clearing all
// marks, changing or deleting its field, emptying the layout): the mark-gone
// hook is told first, so a window that keeps a mark pointer can forget it.
//
// Threads: one thread (the GUI thread). Costs: formatting is linear in the
// text; it measures a text field whole when it fits and once per word
// otherwise. Field lookups by handle are linear in the fields; the line of a
// point and the line at a y take log(lines).
#pragma once

#include "Foundation/Interface/MultiFont/LayoutFields.h"

#include <string>
#include <vector>

class CT_MFL_Mark;

class QLX_INTERFACE_API CT_MFL_Line
{
  QLX_CLASS_POOL
public:
  unsigned n_YTotal = 0;  // top, layout y
  unsigned n_Ascent = 0;
  unsigned n_Descent = 0;
  unsigned n_Index = 0;  // 1-based place in the line list
  unsigned n_XTotal = 0;
  unsigned n_Width = 0;    // from the x offset to the end of the last field
  unsigned n_XOffset = 0;  // where the line starts in the output
  unsigned n_FromField = 0, n_FromOffset = 0;
  unsigned n_IntoField = 0;   // 0: the line holds no field
  unsigned n_UptoOffset = 0;  // end of the last text piece placed; 0 when none was

  unsigned n_GetHeight() const { return n_Ascent + n_Descent; }
  // Field n becomes the last field of the line, and the first when there is none.
  void v_SetDataFieldRange(unsigned n)
  {
    if (!n_FromField)
      n_FromField = n;
    n_IntoField = n;
  }
};

class QLX_INTERFACE_API CT_MFL_Position
{
  QLX_CLASS_POOL
public:
  explicit CT_MFL_Position(CT_MFL_Mark* pco_Mark = nullptr) : m_pco_Mark(pco_Mark) {}

  CT_MFL_Mark* pco_GetMark() const { return m_pco_Mark; }
  const CT_MFL_DataField* pcco_Field = nullptr;  // null while unplaced
  unsigned n_Offset = 0;                         // characters from the field's start (graphic: 0 before, 1 after)
  unsigned n_XTotal = 0;                         // == field's x total + x offset
  unsigned n_XOffset = 0;                        // pixels from the field's start to the offset

  void v_UpdateXTotal()
  {
    if (pcco_Field)
      n_XTotal = pcco_Field->n_GetXTotal() + n_XOffset;
  }
  void v_UpdateXOffset(HDC h_DC);

private:
  CT_MFL_Mark* m_pco_Mark;
};

class QLX_INTERFACE_API CT_MFL_Mark
{
  QLX_CLASS_POOL
public:
  enum et_Kind
  {
    es_Selection,
    es_Background,
    es_Bracket,
  };
  // Bracket attribute bits: 1 along the top (else the bottom; 1 and 2 are also
  // the two bracket groups), 4 dotted, 8 selected.
  enum et_Attributes : unsigned
  {
    es_Top = 1,
    es_Group2 = 2,
    es_Dotted = 4,
    es_Selected = 8,
  };

  CT_MFL_Mark(et_Kind e_Kind, void* pv_Data, COLORREF n_Color, unsigned n_Attributes)
    : m_o_From(this), m_o_Upto(this), m_e_Kind(e_Kind), m_pv_Data(pv_Data), m_n_Color(n_Color),
      m_n_Attributes(n_Attributes)
  {
  }
  CT_MFL_Mark(const CT_MFL_Mark&) = delete;
  CT_MFL_Mark& operator=(const CT_MFL_Mark&) = delete;

  et_Kind e_GetKind() const { return m_e_Kind; }
  void* pv_GetData() const { return m_pv_Data; }
  COLORREF n_GetColor() const { return m_n_Color; }
  void v_SetColor(COLORREF n) { m_n_Color = n; }
  unsigned n_GetAttributes() const { return m_n_Attributes; }
  void v_SetAttributes(unsigned n) { m_n_Attributes = n; }
  CT_MFL_Position* pco_GetFrom() { return &m_o_From; }
  CT_MFL_Position* pco_GetUpto() { return &m_o_Upto; }
  const CT_MFL_Position* pcco_GetFrom() const { return &m_o_From; }
  const CT_MFL_Position* pcco_GetUpto() const { return &m_o_Upto; }

private:
  CT_MFL_Position m_o_From;
  CT_MFL_Position m_o_Upto;
  et_Kind m_e_Kind;
  void* m_pv_Data;
  COLORREF m_n_Color;
  unsigned m_n_Attributes;
};

class QLX_INTERFACE_API CT_MultiFontLayout
{
public:
  // Told before a mark the layout deletes on its own goes (null pv_Mark: every mark).
  using pf_MarkGone = void (*)(void* pv_Context, const void* pv_Mark);

  CT_MultiFontLayout();
  CT_MultiFontLayout(const CT_MultiFontLayout&) = delete;
  CT_MultiFontLayout& operator=(const CT_MultiFontLayout&) = delete;
  ~CT_MultiFontLayout();

  // State.
  void v_Set(bool b_ResetFormatting);
  void v_Size(unsigned n_Width, unsigned n_Height);
  // zoom := percent / 10 (at least 1); every field re-measured.
  void v_Zoom(HDC h_DC, unsigned n_Percent);
  void v_SetBracketDimensions(unsigned n_EndHeight, unsigned n_Thickness, unsigned n_RoomAbove, unsigned n_RoomBelow);
  void v_SetMarkGoneHook(pf_MarkGone pf_Hook, void* pv_Context);
  bool b_ToFormat() const { return m_b_ToFormat; }
  unsigned n_GetOutputWidth() const { return m_n_OutputWidth; }
  unsigned n_GetOutputHeight() const { return m_n_OutputHeight; }
  unsigned n_GetZoom() const { return m_n_Zoom; }
  unsigned n_GetYTotal() const { return m_n_YTotal; }
  unsigned n_GetYOffset() const { return m_n_YOffset; }
  void v_SetYOffset(unsigned n) { m_n_YOffset = n; }
  unsigned n_GetRoomAbove() const { return m_n_RoomAbove; }
  unsigned n_GetRoomBelow() const { return m_n_RoomBelow; }

  // Current formatting of the next add operations.
  void v_ResetFormatting();
  void v_SetTypeface(const CT_String* pcco_Face) { m_o_Typeface.v_Set(pcco_Face); }
  void v_SetPoints(unsigned n) { m_n_Points = n; }
  void v_SetBold(bool b) { m_b_Bold = b; }
  void v_SetItalic(bool b) { m_b_Italic = b; }
  void v_SetUnderline(bool b) { m_b_Underline = b; }
  void v_SetStrikeOut(bool b) { m_b_StrikeOut = b; }
  void v_SetScript(CT_MFL_FontField::et_Script e) { m_e_Script = e; }
  void v_SetPosition(int i) { m_i_Position = i; }
  void v_SetTextColor(COLORREF n) { m_n_TextColor = n; }
  void v_SetBackgroundColor(COLORREF n) { m_n_BackgroundColor = n; }
  void v_SetDefaultTextColor(COLORREF n) { m_n_DefaultTextColor = n; }
  void v_SetDefaultBackgroundColor(COLORREF n) { m_n_DefaultBackgroundColor = n; }
  void v_SetLocale(unsigned n) { m_n_Locale = n; }

  // Building; pv_Before inserts in front of that field, null appends. Each
  // answers the new field's handle and sets the to-format flag.
  void* pv_AddText(HDC h_DC, const CT_String* pcco_Text, void* pv_Data, void* pv_Before, COLORREF n_TextColor,
                   COLORREF n_BackgroundColor, bool b_Selectable);
  void* pv_AddParagraph(HDC h_DC, unsigned n_Top, unsigned n_Bottom, int i_Left, int i_Right, int i_FirstIndent,
                        unsigned n_RelativeIndent, unsigned n_LineSpace, void* pv_Before,
                        CT_MFL_Field::et_Alignment e_Alignment, COLORREF n_TextColor, COLORREF n_BackgroundColor);
  void* pv_AddGraphic(HDC h_DC, HBITMAP h_Bitmap, unsigned n_Width, unsigned n_Height, void* pv_Data, void* pv_Before,
                      CT_MFL_Field::et_Alignment e_Alignment, COLORREF n_BackgroundColor, bool b_Selectable);
  void* pv_AddBreak(HDC h_DC, void* pv_Before);
  // Both first delete the marks that touch the field. Colours -1 take the
  // current ones. A field of another kind keeps everything else.
  void v_ChangeText(HDC h_DC, void* pv_Field, const CT_String* pcco_Text, COLORREF n_TextColor,
                    COLORREF n_BackgroundColor, bool b_Selectable);
  void v_ChangeGraphic(HDC h_DC, void* pv_Field, HBITMAP h_Bitmap, unsigned n_Width, unsigned n_Height,
                       CT_MFL_Field::et_Alignment e_Alignment, COLORREF n_BackgroundColor, bool b_Selectable);
  void v_DeleteField(void* pv_Field);
  void v_DeleteFields(void* pv_First, void* pv_Last);
  void v_HideField(void* pv_Field);
  void v_ShowField(void* pv_Field);

  // Marks.
  void* pv_AddSelectionMark(void* pv_Data);
  void* pv_AddBackgroundMark(void* pv_Data, COLORREF n_Color);
  void* pv_AddBracketMark(void* pv_Data, COLORREF n_Color, unsigned n_Attributes);
  // A null field takes the other one when the mark is unplaced; upto offset
  // -1 is the field's length. Nothing unless both fields are data fields.
  void v_SetMark(HDC h_DC, void* pv_Mark, void* pv_FromField, unsigned n_FromOffset, void* pv_UptoField,
                 unsigned n_UptoOffset);
  // Null clears every mark.
  void v_ClearMark(void* pv_Mark);
  // Deletes every mark whose range touches the data field on the running axis.
  void v_ClearMarksOfField(void* pv_Field);
  void v_ClearBackgroundMarks();
  // The rectangle of v_ComputeUpdateRectangle for the mark's range.
  void v_ComputeMarkRectangle(RECT* pso_Rect, const void* pv_Mark) const;
  // Every bracket whose data is pv_Mark's gets es_Selected; every other
  // bracket with one of the n_Groups bits (es_Top, es_Group2) loses it. A
  // null mark, or one that is not the layout's, only clears the groups.
  void v_SelectBracket(const void* pv_Mark, unsigned n_Groups);
  // A bracket's attributes; 0 for other marks and null.
  unsigned n_GetBracketAttributes(const void* pv_Mark) const;
  void* pv_GetMarkData(const void* pv_Mark) const;
  // The first mark in position order whose data is pv_Data; null when none.
  void* pv_GetMark(const void* pv_Data) const;
  size_t n_GetPositionCount() const { return m_apco_Positions.size(); }
  const CT_MFL_Position* pcco_GetPosition(size_t n_Index) const { return m_apco_Positions[n_Index]; }

  // Drawing (LayoutDraw.cpp). sv_Init makes the two pattern brushes every
  // fill uses and sv_Exit deletes them (the module's start-up and exit
  // hooks); drawing makes them itself when the hook has not run.
  static void sv_Init();
  static void sv_Exit();
  // Paints the part of the output inside *pso_Update, every pixel exactly
  // once (text, graphics, bracket lines or background), formatting first
  // when needed. Leaves the DC's font, colours, alignment and brush origin
  // changed.
  void v_Draw(HDC h_DC, const RECT* pso_Update);

  // Places in the text (LayoutCaret.cpp). A place is a line, a data field
  // and an offset in it, with an output point: x where the place is, y 6
  // pixels above the line's baseline (or on a bracket's edge). All need a
  // formatted layout; locating needs the view's boundings (drawing sets them).
  //
  // The nearest place to *pso_Point, which moves onto it; with
  // b_WithBrackets also the bracket mark under it (null when none). False,
  // outputs untouched, without lines or a top line; false with null outputs
  // when the line found holds no field.
  bool b_LocatePoint(HDC h_DC, bool b_WithBrackets, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                     unsigned* pn_Offset, void** ppv_Bracket) const;
  // Caret moves: true when the caret moved; false at the ends of the text
  // or when the field is not a data field of the layout.
  bool b_CharacterLeft(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  bool b_CharacterRight(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  bool b_HomeOfLine(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  bool b_EndOfLine(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  // A word is a run of word characters or a run of delimiters (sauz_Delimiter)
  // with the blanks after it; a graphic is a word, a field end and a line
  // change act as blanks.
  bool b_WordLeft(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  bool b_WordRight(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  static const char16_t sauz_Delimiter[28];

  // The plain text of a range of data fields (LayoutText.cpp): a paragraph
  // start is CR when a distance parts it from the one before, else a space;
  // a graphic or break after the first field is a space or CR. Empty when
  // either field is not a data field. An 8-bit string without a code page
  // takes the code page of the first text field's font.
  void v_GetSelection(const void* pv_FromField, unsigned n_FromOffset, const void* pv_UptoField, unsigned n_UptoOffset,
                      CT_String* pco_Text) const;
  unsigned n_GetSelectionLength(const void* pv_FromField, unsigned n_FromOffset, const void* pv_UptoField,
                                unsigned n_UptoOffset) const;
  // The first hit of *pcco_What from field index n_FromField at n_FromOffset
  // through field n_LastField (-1: the last). Text fields give their text, a
  // break a space; other fields nothing. With b_WholeWord a hit must have a
  // space or punctuation (or nothing) on both sides; a hit at the end of a
  // field waits for the next field's first character. True with the hit's
  // start and end places.
  bool b_Find(const CT_String* pcco_What, bool b_WholeWord, unsigned n_FromField, unsigned n_FromOffset,
              unsigned n_LastField, void** ppv_HitField, unsigned* pn_HitOffset, void** ppv_EndField,
              unsigned* pn_EndOffset) const;

  // Formatting.
  void v_Format(HDC h_DC);
  // Whole-structure check (see the top of this file); the reason of a
  // failure into *pco_Why when given.
  bool b_IsValid(std::string* pco_Why = nullptr) const;

  // Fields; indexes are 1-based. Setters leave a field that is not in the
  // layout alone.
  void* pv_GetField(unsigned n_Index) const;
  // The first data field from index n_From (0 counts as 1) whose data is pv_Data.
  void* pv_GetField(const void* pv_Data, unsigned n_From) const;
  unsigned n_GetFieldsUsed() const { return static_cast<unsigned>(m_apco_Fields.size()); }
  unsigned n_GetFieldIndex(const void* pv_Field) const;
  // The next field after pv_Field that is not a break; pv_Field itself when
  // there is none or pv_Field is not in the layout.
  void* pv_GetNextField(const void* pv_Field) const;
  // A text field's text (any other field empties *pco_Text) and length (0 otherwise).
  void v_GetText(CT_String* pco_Text, const void* pv_Field) const;
  unsigned n_GetTextLength(const void* pv_Field) const;
  // The caller's data and the selectable flag of a data field; other fields
  // answer null and false and ignore the set.
  void v_SetFieldData(void* pv_Field, void* pv_Data);
  void* pv_GetFieldData(const void* pv_Field) const;
  bool b_IsSelectable(const void* pv_Field) const;
  // Counts n places through the fields after pv_From (from the first when
  // null): a text holds its characters and its end, a graphic one place.
  void v_GetFieldAndOffset(const void* pv_From, unsigned n, void** ppv_Field, unsigned* pn_Offset) const;

  // Lines: valid from one formatting to the next; null past either end.
  unsigned n_GetLineCount() const { return static_cast<unsigned>(m_apco_Lines.size()); }
  const CT_MFL_Line* pcco_GetLine(unsigned n_Index) const;
  const CT_MFL_Line* pcco_GetFirstLine() const { return pcco_GetLine(1); }
  const CT_MFL_Line* pcco_GetLastLine() const { return pcco_GetLine(n_GetLineCount()); }
  // Null also for a line that is not (any more) one of this layout's.
  const CT_MFL_Line* pcco_GetPreviousLine(const CT_MFL_Line* pcco_Line) const;
  const CT_MFL_Line* pcco_GetNextLine(const CT_MFL_Line* pcco_Line) const;
  unsigned n_GetLineIndex(const CT_MFL_Line* pcco_Line) const { return pcco_Line->n_Index; }
  // The line's top in layout y.
  unsigned n_GetLineYOffset(const CT_MFL_Line* pcco_Line) const { return pcco_Line->n_YTotal; }
  // ascent + descent + the rooms above and below.
  unsigned n_GetLineHeight(const CT_MFL_Line* pcco_Line) const;
  // From the line's top: the room above lines + the line's ascent.
  unsigned n_GetBaseline(const CT_MFL_Line* pcco_Line) const { return m_n_RoomAbove + pcco_Line->n_Ascent; }
  // The first line that ends at or after the point (field index, offset): a
  // point at a break belongs to the upper line, one among the blanks dropped
  // at a break to the lower. The last line when none ends after it; null
  // without lines.
  const CT_MFL_Line* pcco_FindLine(unsigned n_FieldIndex, unsigned n_Offset) const;
  // The line at layout y; a y in the gap between two lines goes to the nearer.
  const CT_MFL_Line* pcco_FindLine(int i_Y) const;
  // Top (layout y) of the line pcco_FindLine gives for a point of a data
  // field; 0 for other fields and without lines.
  unsigned n_GetFieldYTotal(const void* pv_Field, unsigned n_Offset) const;

  // A data field on a line (the line holds it): output x where it starts and
  // ends, and the offsets where it starts and ends.
  unsigned n_GetFieldXFromOffset(const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Field) const;
  unsigned n_GetFieldXUptoOffset(const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Field) const;
  unsigned n_GetFieldFromOffset(const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Field) const;
  unsigned n_GetFieldUptoOffset(const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Field) const;
  // Output x of an offset of a data field on a line; an offset outside the
  // field's part on the line counts as that part's nearer end.
  unsigned n_GetCharacterXOffset(HDC h_DC, const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Field,
                                 unsigned n_Offset) const;

  // The view: the band from the y offset to y offset + output height.
  // v_SetBoundings records the top line (the first whose bottom lies below
  // the y offset), its first field and offset, and the bottom line (the last
  // whose top lies above the view's bottom); 0 or null when there is none.
  void v_SetBoundings();
  const CT_MFL_Line* pcco_GetTopLine() const { return pcco_GetLine(m_n_TopLine); }
  const CT_MFL_Line* pcco_GetBottomLine() const { return pcco_GetLine(m_n_BottomLine); }
  void v_GetTopLeftField(void** ppv_Field, unsigned* pn_Offset) const;
  // Where a data field lies against the view: -1 it starts above (and, unless
  // b_StartFirst, its end shows), +1 it ends below (and, when b_StartFirst,
  // its start lies more than 2 pixels inside), else 0; 0 for other fields.
  int i_FieldVisible(const void* pv_Field, bool b_StartFirst) const;
  // The output rectangle to repaint for a range of data fields, whole fields
  // on one line or whole lines over several, cut to the view; the two ends
  // may come in either order. Empty while the layout waits for formatting.
  void v_ComputeUpdateRectangle(RECT* pso_Rect, const void* pv_FromField, unsigned n_FromOffset,
                                const void* pv_UptoField, unsigned n_UptoOffset) const;

private:
  CT_MFL_Field* pco_Field(const void* pv_Handle) const;
  // The data part of a handle of this layout's; null for other fields and strangers.
  CT_MFL_DataField* pco_OwnDataField(const void* pv_Handle) const;
  bool b_HasMark(const CT_MFL_Mark* pcco_Mark) const;
  // A change of a field's content: its marks go first; null when the field is not the layout's or holds no data.
  CT_MFL_DataField* pco_BeginChange(void* pv_Field);
  void v_EndChange(HDC h_DC, CT_MFL_DataField* pco_Field, COLORREF n_BackgroundColor, bool b_Selectable);
  // Output x of a point on the running axis on a line, never left of 0.
  unsigned n_LineX(const CT_MFL_Line* pcco_Line, uint64_t n_XTotal) const;
  size_t n_PlaceOf(const CT_MFL_Field* pco_Field) const;  // 0: not in the list
  void v_Insert(CT_MFL_Field* pco_Field, void* pv_Before);
  void v_CheckDefaultParagraph(HDC h_DC);
  void v_SetFont(HDC h_DC, CT_MFL_FontField* pco_Field);
  void* pv_AddMark(CT_MFL_Mark* pco_Mark);
  void v_DeleteMark(CT_MFL_Mark* pco_Mark);
  template <class Predicate>
  void v_DeleteMarksIf(Predicate b_Delete);
  void v_DeleteAt(size_t n_Place);
  void v_SortPositions();
  void v_DeleteLines();

  // The visible data fields of a line, in order.
  std::vector<const CT_MFL_DataField*> apcco_LineFields(const CT_MFL_Line* pcco_Line) const;
  // Caret steps (LayoutCaret.cpp).
  struct st_Caret;
  enum et_Move
  {
    es_Left,
    es_Right,
    es_Home,
    es_End,
    es_WordLeft,
    es_WordRight,
  };
  bool b_Move(et_Move e_Move, HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field, unsigned* pn_Offset) const;
  bool b_CaretLeft(HDC h_DC, st_Caret& ro) const;
  bool b_CaretRight(HDC h_DC, st_Caret& ro) const;
  bool b_WordMove(HDC h_DC, bool b_Right, st_Caret& ro) const;
  int i_CaretY(const CT_MFL_Line* pcco_Line) const;
  // Output x of the end of a line whose last visible data field is pcco_Last.
  unsigned n_LineEndX(const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Last) const;

  // Drawing steps (LayoutDraw.cpp).
  // The marks in force at a point of the running axis: positions are
  // applied in their sorted order, so one index serves a whole pass.
  struct st_MarkState
  {
    size_t n_Next = 0;  // the first position not applied yet
    const CT_MFL_Mark* pcco_Background = nullptr;
    const CT_MFL_Mark* pcco_TopBracket = nullptr;
    const CT_MFL_Mark* pcco_BottomBracket = nullptr;
    bool b_Selected = false;
  };
  struct st_Run;
  void v_ApplyMarks(st_MarkState& ro_State, uint64_t n_XTotal) const;
  // The brackets in force just before a point of the running axis (what
  // v_ApplyMarks from the start would give), found from the point backwards.
  void v_BracketsBefore(uint64_t n_XTotal, const CT_MFL_Mark** ppcco_Top, const CT_MFL_Mark** ppcco_Bottom) const;
  void v_DrawLine(HDC h_DC, const CT_MFL_Line* pcco_Line, const RECT& ro_Update, st_MarkState& ro_State) const;
  void v_DrawRun(HDC h_DC, const CT_MFL_DataField* pcco_Field, const st_Run& ro_Run,
                 const st_MarkState& ro_State) const;
  void v_WriteTextField(HDC h_DC, const CT_MFL_TextField* pcco_Field, const RECT& ro_Run, int i_Baseline,
                        unsigned n_From, unsigned n_Upto) const;
  void v_DrawGraphicField(HDC h_DC, const CT_MFL_GraphicField* pcco_Field, const RECT& ro_Run, int i_Baseline,
                          bool b_Selected, COLORREF n_Background) const;
  COLORREF n_TextColor(const CT_MFL_DataField* pcco_Field) const;
  COLORREF n_BackgroundColor(const CT_MFL_DataField* pcco_Field) const;
  COLORREF n_DefaultBackground() const;

  // Formatting steps (LayoutFormat.cpp).
  struct st_Pass;
  void v_FormatParagraph(st_Pass& ro, CT_MFL_ParagraphField* pco_Paragraph, unsigned b);
  void v_FormatBreak(st_Pass& ro, CT_MFL_BreakField* pco_Break, unsigned b);
  void v_FormatGraphic(st_Pass& ro, CT_MFL_GraphicField* pco_Graphic, unsigned b);
  void v_FormatText(st_Pass& ro, CT_MFL_TextField* pco_Text, unsigned b);
  void v_EndLine(st_Pass& ro, unsigned n_Left, unsigned b, bool b_Align);
  void v_NewLine(st_Pass& ro, unsigned n_Y, unsigned n_X, unsigned b);
  // Moves a right-aligned or centred line by its room; n_Last is the last field formatting has passed.
  void v_Align(CT_MFL_Line& ro_Line, unsigned n_Alignment, unsigned n_Paragraph, long long i_Remaining,
               unsigned n_Last);
  void v_AdjustGraphics(CT_MFL_Line& ro_Line) const;

  unsigned m_n_NormBracketEnd = 0, m_n_NormBracketThickness = 0, m_n_NormRoomAbove = 0, m_n_NormRoomBelow = 0;
  unsigned m_n_BracketEnd = 0, m_n_BracketThickness = 0, m_n_RoomAbove = 0, m_n_RoomBelow = 0;
  bool m_b_ToFormat = true;
  unsigned m_n_OutputWidth = 0, m_n_OutputHeight = 0;
  unsigned m_n_Zoom = 10;
  unsigned m_n_TopLine = 0, m_n_TopLeftField = 0, m_n_TopLeftOffset = 0, m_n_BottomLine = 0;  // v_SetBoundings
  unsigned m_n_YTotal = 0;
  unsigned m_n_YOffset = 0;

  CT_UString m_o_Typeface;  // empty: the font manager's default
  unsigned m_n_Locale = 0;
  unsigned m_n_Points = 10;
  bool m_b_Bold = false, m_b_Italic = false, m_b_Underline = false, m_b_StrikeOut = false;
  int m_i_Position = 0;
  CT_MFL_FontField::et_Script m_e_Script = CT_MFL_FontField::es_Normal;
  COLORREF m_n_DefaultTextColor = static_cast<COLORREF>(-1), m_n_DefaultBackgroundColor = static_cast<COLORREF>(-1);
  COLORREF m_n_TextColor = static_cast<COLORREF>(-1), m_n_BackgroundColor = static_cast<COLORREF>(-1);

  std::vector<CT_MFL_Line*> m_apco_Lines;
  std::vector<CT_MFL_Field*> m_apco_Fields;
  std::vector<CT_MFL_Position*> m_apco_Positions;
  pf_MarkGone m_pf_MarkGone = nullptr;
  void* m_pv_MarkGoneContext = nullptr;
};
