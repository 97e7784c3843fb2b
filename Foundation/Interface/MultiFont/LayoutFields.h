// The fields of a multi-font layout: one unit of content each.
//
// A layout (MultiFontLayout.h) holds an ordered list of fields:
//   CT_MFL_ParagraphField  paragraph format; starts a paragraph (a font field)
//   CT_MFL_TextField       text in one font and colour (data and font field)
//   CT_MFL_BreakField      forced line break (data and font field)
//   CT_MFL_GraphicField    a bitmap (data field)
// CT_MFL_Field is a virtual base, so a text or break field has exactly one
// field part shared by its data part and its font part. A field handle given
// to callers points to the CT_MFL_Field part; the kind of a field is asked
// with dynamic_cast (the field base is virtual, so a static or C cast from it
// is wrong) through pco_AsDataField and the like below.
//
// Sizes are device pixels at the layout's current zoom; a zoom is in tenths
// (10 = 100 per cent) and a zoomed value is zoom * norm / 10 with integer
// division. A norm value is what the caller set at zoom 10.
//
// Fonts: a font field hires its norm font from CT_FontManager at the
// unzoomed size and its current font at the zoomed size, and gives both back
// when it dies. A font that cannot be hired at a zoomed size falls back to the
// norm font, and a norm font that cannot be hired to the system font, so a
// font field never holds a null font once its font is set.
//
// Memory: every class has a class pool (32 blocks at a time). The layout owns
// its fields. Threads: a layout and its fields belong to one thread.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <memory>

class CT_MFL_DataField;
class CT_MFL_FontField;
class CT_MFL_ParagraphField;
class CT_MFL_TextField;
class CT_MFL_BreakField;
class CT_MFL_GraphicField;

class QLX_INTERFACE_API CT_MFL_Field
{
  QLX_CLASS_POOL
public:
  // Graphics use 2 to 5 (vertical placement; any other value places a graphic
  // in proportion to the room above and below the baseline); paragraphs use
  // 8 and 16 (any value without both bits, such as 32, aligns right).
  enum et_Alignment : unsigned
  {
    es_Top = 2,
    es_Hanging = 3,
    es_Bottom = 4,
    es_OnBaseline = 5,
    es_Left = 8,
    es_Centred = 16,
    es_Right = 32,
  };

  CT_MFL_Field() = default;
  CT_MFL_Field(const CT_MFL_Field&) = delete;
  CT_MFL_Field& operator=(const CT_MFL_Field&) = delete;
  virtual ~CT_MFL_Field();

  // Re-measures the field at a zoom; the field part alone has nothing to do.
  virtual void vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom);

  // 1-based place in the layout's field list, written by formatting; 0 before.
  unsigned n_GetIndex() const { return m_n_Index; }
  void v_SetIndex(unsigned n) { m_n_Index = n; }
  // A hidden field is skipped by formatting and everything after it.
  bool b_GetHidden() const { return m_b_Hidden; }
  void v_SetHidden(bool b) { m_b_Hidden = b; }

private:
  unsigned m_n_Index = 0;
  bool m_b_Hidden = false;
};

// A field that occupies room on a line.
class QLX_INTERFACE_API CT_MFL_DataField : public virtual CT_MFL_Field
{
  QLX_CLASS_POOL
public:
  explicit CT_MFL_DataField(void* pv_Data = nullptr) : m_pv_Data(pv_Data) {}

  virtual unsigned vn_GetDataHeight() const { return 0; }
  // Places the field takes in the text: characters for text, 1 for a graphic, 0 for a break.
  virtual unsigned vn_GetLength() const { return 0; }

  unsigned n_GetParagraph() const { return m_n_Paragraph; }
  void v_SetParagraph(unsigned n) { m_n_Paragraph = n; }
  // The caller's data; never interpreted, never freed.
  void* pv_GetData() const { return m_pv_Data; }
  void v_SetData(void* pv) { m_pv_Data = pv; }
  COLORREF n_GetBackgroundColor() const { return m_n_BackgroundColor; }
  void v_SetBackgroundColor(COLORREF n) { m_n_BackgroundColor = n; }
  // Full width at the current zoom.
  unsigned n_GetWidth() const { return m_n_Width; }
  void v_SetWidth(unsigned n) { m_n_Width = n; }
  // Start on the layout's running horizontal axis, written by formatting.
  unsigned n_GetXTotal() const { return m_n_XTotal; }
  void v_SetXTotal(unsigned n) { m_n_XTotal = n; }
  bool b_GetSelectable() const { return m_b_Selectable; }
  void v_SetSelectable(bool b) { m_b_Selectable = b; }

private:
  unsigned m_n_Paragraph = 0;
  void* m_pv_Data;
  COLORREF m_n_BackgroundColor = static_cast<COLORREF>(-1);  // -1: inherit
  unsigned m_n_Width = 0;
  unsigned m_n_XTotal = 0;
  bool m_b_Selectable = false;
};

// A field that carries a font.
class QLX_INTERFACE_API CT_MFL_FontField : public virtual CT_MFL_Field
{
  QLX_CLASS_POOL
public:
  // 0 normal, 1 superscript, any other value subscript.
  enum et_Script : unsigned
  {
    es_Normal = 0,
    es_Superscript = 1,
    es_Subscript = 2,
  };

  CT_MFL_FontField() = default;
  ~CT_MFL_FontField() override;

  // |position| + ascent + descent.
  unsigned n_GetFontHeight() const
  {
    return static_cast<unsigned>(m_i_Position < 0 ? -m_i_Position : m_i_Position) + m_n_Ascent + m_n_Descent;
  }
  // Hires the norm font (a sub- or superscript at (2 * points + 1) / 3) and
  // makes it the current font; the field's dimensions are those of zoom 10
  // until the next vv_UpdateDimensions.
  virtual void vv_SetNormFont(HDC h_DC, const CT_String* pcco_Typeface, unsigned n_Charset, unsigned n_Points,
                              bool b_Bold, bool b_Italic, bool b_Underline, bool b_StrikeOut, et_Script e_Script,
                              int i_Position);
  void vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom) override;
  // Re-measures the font at the zoom and answers the extent of the text in it.
  unsigned n_UpdateDimensions(HDC h_DC, unsigned n_Zoom, const CT_UString* pcco_Text);

  // The ascent plus a raise; the descent plus a drop.
  unsigned n_GetAscent() const { return m_n_Ascent + static_cast<unsigned>(m_i_Position > 0 ? m_i_Position : 0); }
  unsigned n_GetDescent() const { return m_n_Descent + static_cast<unsigned>(m_i_Position < 0 ? -m_i_Position : 0); }
  int i_GetPosition() const { return m_i_Position; }
  int i_GetScriptSize() const { return m_i_ScriptSize; }
  const CT_LogicalFont* pcco_GetFont() const { return m_pco_CurrentFont; }
  const CT_LogicalFont* pcco_GetNormFont() const { return m_pco_NormFont; }

private:
  void v_ReleaseFonts();

  unsigned m_n_Ascent = 0;
  unsigned m_n_Descent = 0;
  int m_i_Position = 0;    // baseline raise in pixels; negative lowers
  int m_i_ScriptSize = 0;  // 0 normal; the unzoomed points, negative for subscript
  CT_LogicalFont* m_pco_NormFont = nullptr;
  CT_LogicalFont* m_pco_CurrentFont = nullptr;  // == norm font at zoom 10
};

class QLX_INTERFACE_API CT_MFL_ParagraphField : public CT_MFL_FontField
{
  QLX_CLASS_POOL
public:
  CT_MFL_ParagraphField() = default;

  // Defaults: every distance, margin and indent 0, line space 0, left
  // alignment, both colours inherited.
  void v_Set();
  // Copies every norm and zoomed value, the alignment and the colours (not the fonts).
  void v_Set(const CT_MFL_ParagraphField* pcco_Other);

  void vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom) override;

  // Getters answer the zoomed value, setters set the norm value.
  unsigned n_GetTopDistance() const { return m_n_Top; }
  void v_SetNormTopDistance(unsigned n) { m_n_NormTop = n; }
  unsigned n_GetBottomDistance() const { return m_n_Bottom; }
  void v_SetNormBottomDistance(unsigned n) { m_n_NormBottom = n; }
  // Negative: counted from the right edge of the output.
  int i_GetLeftMargin() const { return m_i_Left; }
  void v_SetNormLeftMargin(int i) { m_i_NormLeft = i; }
  // Negative: an absolute right edge, its magnitude measured from the left.
  int i_GetRightMargin() const { return m_i_Right; }
  void v_SetNormRightMargin(int i) { m_i_NormRight = i; }
  int i_GetFirstIndent() const { return m_i_FirstIndent; }
  void v_SetNormFirstIndent(int i) { m_i_NormFirstIndent = i; }
  unsigned n_GetRelativeIndent() const { return m_n_RelativeIndent; }
  void v_SetNormRelativeIndent(unsigned n) { m_n_NormRelativeIndent = n; }
  unsigned n_GetLineSpace() const { return m_n_LineSpace; }
  // Stores at least 1.
  void v_SetNormLineSpace(unsigned n) { m_n_NormLineSpace = n ? n : 1; }
  unsigned n_GetNormLineSpace() const { return m_n_NormLineSpace; }
  et_Alignment e_GetAlignment() const { return m_e_Alignment; }
  void v_SetAlignment(et_Alignment e) { m_e_Alignment = e; }
  COLORREF n_GetTextColor() const { return m_n_TextColor; }
  void v_SetTextColor(COLORREF n) { m_n_TextColor = n; }
  COLORREF n_GetBackgroundColor() const { return m_n_BackgroundColor; }
  void v_SetBackgroundColor(COLORREF n) { m_n_BackgroundColor = n; }

private:
  unsigned m_n_Top = 0, m_n_NormTop = 0;
  unsigned m_n_Bottom = 0, m_n_NormBottom = 0;
  int m_i_Left = 0, m_i_NormLeft = 0;
  int m_i_Right = 0, m_i_NormRight = 0;
  int m_i_FirstIndent = 0, m_i_NormFirstIndent = 0;
  unsigned m_n_RelativeIndent = 0, m_n_NormRelativeIndent = 0;
  unsigned m_n_LineSpace = 0, m_n_NormLineSpace = 0;
  et_Alignment m_e_Alignment = es_Left;
  COLORREF m_n_TextColor = static_cast<COLORREF>(-1);
  COLORREF m_n_BackgroundColor = static_cast<COLORREF>(-1);
};

// A forced line break: width 1, length 0; its font gives an empty line its height.
class QLX_INTERFACE_API CT_MFL_BreakField : public CT_MFL_DataField, public CT_MFL_FontField
{
  QLX_CLASS_POOL
public:
  explicit CT_MFL_BreakField(void* pv_Data = nullptr);
  void vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom) override { CT_MFL_FontField::vv_UpdateDimensions(h_DC, n_Zoom); }
};

class QLX_INTERFACE_API CT_MFL_TextField : public CT_MFL_DataField, public CT_MFL_FontField
{
  QLX_CLASS_POOL
public:
  explicit CT_MFL_TextField(void* pv_Data = nullptr) : CT_MFL_DataField(pv_Data) {}

  unsigned vn_GetLength() const override { return static_cast<unsigned>(m_o_Text.vn_GetLength()); }
  // The 8-bit copy is made when the hired font cannot show the field's locale.
  void vv_SetNormFont(HDC h_DC, const CT_String* pcco_Typeface, unsigned n_Charset, unsigned n_Points, bool b_Bold,
                      bool b_Italic, bool b_Underline, bool b_StrikeOut, et_Script e_Script, int i_Position) override;
  // The font at the zoom, then the width of the whole text in it.
  void vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom) override;

  COLORREF n_GetTextColor() const { return m_n_TextColor; }
  void v_SetTextColor(COLORREF n) { m_n_TextColor = n; }
  unsigned n_GetLocale() const { return m_n_Locale; }
  void v_SetLocale(unsigned n) { m_n_Locale = n; }
  const CT_UString* pcco_GetText() const { return &m_o_Text; }
  // Replaces the text and keeps the 8-bit copy, when there is one, in step.
  void v_SetText(const CT_String* pcco_Text);
  // The text in the font's code page; null when the font shows the UTF-16 text.
  const CT_CString* pcco_GetDBCSText() const { return m_pco_DBCSText.get(); }
  bool b_IsUnicodeSupported() const { return !m_pco_DBCSText; }
  // Width of n_Count characters from n_From in the current font; -1 counts
  // to the end; ranges beyond the text are cut at its end.
  unsigned n_GetXLength(HDC h_DC, unsigned n_From, unsigned n_Count) const;

private:
  void v_MakeDBCSText();

  COLORREF m_n_TextColor = 0;
  unsigned m_n_Locale = 0;
  CT_UString m_o_Text;
  std::unique_ptr<CT_CString> m_pco_DBCSText;
};

class QLX_INTERFACE_API CT_MFL_GraphicField : public CT_MFL_DataField
{
  QLX_CLASS_POOL
public:
  explicit CT_MFL_GraphicField(void* pv_Data = nullptr) : CT_MFL_DataField(pv_Data) {}

  unsigned vn_GetDataHeight() const override { return m_n_Height; }
  unsigned vn_GetLength() const override { return 1; }
  void vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom) override;

  // Stores the bitmap (borrowed, never deleted here) and its own size, which
  // the caller reads from the bitmap; width and height equal the norm size
  // until the next zoom.
  void v_SetBitmap(HBITMAP h_Bitmap, unsigned n_NormWidth, unsigned n_NormHeight);
  HBITMAP h_GetBitmapHandle() const { return m_h_Bitmap; }
  unsigned n_GetNormWidth() const { return m_n_NormWidth; }
  unsigned n_GetNormHeight() const { return m_n_NormHeight; }
  et_Alignment e_GetAlignment() const { return m_e_Alignment; }
  void v_SetAlignment(et_Alignment e) { m_e_Alignment = e; }
  // Splits the zoomed height into the parts above and below the baseline,
  // given the room above and below in *pn_Above and *pn_Below.
  void v_GetSize(unsigned* pn_Above, unsigned* pn_Below) const;

private:
  unsigned m_n_Height = 0;
  unsigned m_n_NormHeight = 0;
  unsigned m_n_NormWidth = 0;
  HBITMAP m_h_Bitmap = nullptr;
  et_Alignment m_e_Alignment = es_OnBaseline;
};

// The parts of a field handle; null when the field is not of that kind.
inline CT_MFL_DataField* pco_AsDataField(const CT_MFL_Field* pco)
{
  return dynamic_cast<CT_MFL_DataField*>(const_cast<CT_MFL_Field*>(pco));
}
inline CT_MFL_FontField* pco_AsFontField(const CT_MFL_Field* pco)
{
  return dynamic_cast<CT_MFL_FontField*>(const_cast<CT_MFL_Field*>(pco));
}
inline CT_MFL_TextField* pco_AsTextField(const CT_MFL_Field* pco)
{
  return dynamic_cast<CT_MFL_TextField*>(const_cast<CT_MFL_Field*>(pco));
}
inline CT_MFL_GraphicField* pco_AsGraphicField(const CT_MFL_Field* pco)
{
  return dynamic_cast<CT_MFL_GraphicField*>(const_cast<CT_MFL_Field*>(pco));
}
inline CT_MFL_BreakField* pco_AsBreakField(const CT_MFL_Field* pco)
{
  return dynamic_cast<CT_MFL_BreakField*>(const_cast<CT_MFL_Field*>(pco));
}
inline CT_MFL_ParagraphField* pco_AsParagraphField(const CT_MFL_Field* pco)
{
  return dynamic_cast<CT_MFL_ParagraphField*>(const_cast<CT_MFL_Field*>(pco));
}
