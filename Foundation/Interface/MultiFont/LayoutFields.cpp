// The layout fields: fonts, zoomed dimensions, texts and graphic splits.
#include "Foundation/Interface/MultiFont/LayoutFields.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>

// Keeps the measurements of layout fields in step with the zoom. Setters store norm values and
// vv_SetNormFont hires the norm font; vv_UpdateDimensions then derives fonts, distances and widths
// from those norm values, so rounding does not build up over repeated zooms. Font fields keep two
// font pointers that may be the same, and the hire and release steps here are balanced around
// that. Graphics carry no font and are split around the baseline once the room on their line is
// known.
QLX_DEFINE_CLASS_POOL(CT_MFL_Field, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_DataField, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_FontField, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_ParagraphField, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_BreakField, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_TextField, 32)
QLX_DEFINE_CLASS_POOL(CT_MFL_GraphicField, 32)

namespace
{
// The product is formed in 64 bits and the division cuts off: 7 at zoom 15 is 105 / 10 = 10.
unsigned n_Zoomed(unsigned n_Zoom, unsigned n_Norm)
{
  return static_cast<unsigned>(uint64_t{n_Zoom} * n_Norm / 10);
}

// Signed division rounds toward zero: -15 at zoom 5 is -7.
int i_Zoomed(unsigned n_Zoom, int i_Norm)
{
  return static_cast<int>(int64_t{n_Zoom} * i_Norm / 10);
}

// A font of the face, never null: the fallback is hired once more when the
// font manager has nothing at the size, and the system font when there is
// no fallback either.
CT_LogicalFont* pco_Hire(const CT_String* pcco_Face, int i_Charset, unsigned n_Points, bool b_Bold, bool b_Italic,
                         bool b_Underline, bool b_StrikeOut, const CT_LogicalFont* pcco_Fallback)
{
  // Asks for at least 1 point, so a size that a small zoom has rounded to 0 still names a font.
  CT_LogicalFont* pco_Font =
    CT_FontManager::spco_Hire(pcco_Face, i_Charset, std::max(n_Points, 1u), b_Bold, b_Italic, b_Underline, b_StrikeOut);
  if (pco_Font)
    return pco_Font;
  if (!pcco_Fallback)
    pcco_Fallback = CT_FontManager::spcco_GetSystemDefaultFont();
  CT_UString o_Face(pcco_Fallback->rco_GetFace());
  return CT_FontManager::spco_Hire(&o_Face, pcco_Fallback->i_GetCharset(), pcco_Fallback->n_GetPoints(),
                                   pcco_Fallback->n_GetWeight() >= 700, pcco_Fallback->b_GetItalic(),
                                   pcco_Fallback->b_GetUnderline(), pcco_Fallback->b_GetStrikeOut());
}

// The same face and style as the norm font at another size.
CT_LogicalFont* pco_HireSize(const CT_LogicalFont* pcco_Norm, unsigned n_Points)
{
  // The norm font is also the fallback, so the result may be the norm font itself, hired a second
  // time. Either way the caller owes one sv_Fire for it.
  CT_UString o_Face(pcco_Norm->rco_GetFace());
  return pco_Hire(&o_Face, pcco_Norm->i_GetCharset(), n_Points, pcco_Norm->n_GetWeight() == 700,
                  pcco_Norm->b_GetItalic(), pcco_Norm->b_GetUnderline(), pcco_Norm->b_GetStrikeOut(), pcco_Norm);
}
}  // namespace

CT_MFL_Field::~CT_MFL_Field() = default;

void CT_MFL_Field::vv_UpdateDimensions(HDC, unsigned) {}

CT_MFL_FontField::~CT_MFL_FontField()
{
  v_ReleaseFonts();
}

void CT_MFL_FontField::v_ReleaseFonts()
{
  // With both pointers on one font there was one hire, so it must be given back once.
  if (m_pco_CurrentFont != m_pco_NormFont)
    CT_FontManager::sv_Fire(m_pco_CurrentFont);
  CT_FontManager::sv_Fire(m_pco_NormFont);
  m_pco_CurrentFont = m_pco_NormFont = nullptr;
}

void CT_MFL_FontField::vv_SetNormFont(HDC, const CT_String* pcco_Typeface, unsigned n_Charset, unsigned n_Points,
                                      bool b_Bold, bool b_Italic, bool b_Underline, bool b_StrikeOut,
                                      et_Script e_Script, int i_Position)
{
  // Gives back the fonts of an earlier call, so a field can be given a new font without losing
  // track of its hires.
  v_ReleaseFonts();
  m_i_Position = i_Position;
  m_i_ScriptSize = 0;
  if (e_Script != es_Normal)
  {
    // The sign records the kind, positive for superscript and negative for subscript, and the
    // magnitude keeps the full size that the next line reduces. 10 points give 21 / 3 = 7, two
    // thirds rounded to nearest.
    m_i_ScriptSize = e_Script == es_Superscript ? static_cast<int>(n_Points) : -static_cast<int>(n_Points);
    n_Points = (2 * n_Points + 1) / 3;
  }
  m_pco_NormFont =
    pco_Hire(pcco_Typeface, static_cast<int>(n_Charset), n_Points, b_Bold, b_Italic, b_Underline, b_StrikeOut, nullptr);
  m_pco_CurrentFont = m_pco_NormFont;
  m_n_Ascent = m_pco_CurrentFont->n_GetAscent();
  m_n_Descent = m_pco_CurrentFont->n_GetDescent();
}

void CT_MFL_FontField::vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom)
{
  n_UpdateDimensions(h_DC, n_Zoom, nullptr);
}

unsigned CT_MFL_FontField::n_UpdateDimensions(HDC, unsigned n_Zoom, const CT_UString* pcco_Text)
{
  // A field whose font was not set yet has nothing to measure, and its text counts as 0 wide.
  if (!m_pco_NormFont)
    return 0;
  const unsigned n_Points = std::max(n_Zoomed(n_Zoom, m_pco_NormFont->n_GetPoints()), 1u);
  // An unchanged size keeps the current font and saves a hire. Otherwise the old zoomed font is
  // given back first, unless it is the norm font, which is still needed as the pattern for the new
  // size.
  if (m_pco_CurrentFont->n_GetPoints() != n_Points)
  {
    if (m_pco_CurrentFont != m_pco_NormFont)
      CT_FontManager::sv_Fire(m_pco_CurrentFont);
    m_pco_CurrentFont = pco_HireSize(m_pco_NormFont, n_Points);
    if (m_pco_CurrentFont == m_pco_NormFont)
      CT_FontManager::sv_Fire(m_pco_CurrentFont);  // the extra hire; the norm font stays hired once
  }
  m_n_Ascent = m_pco_CurrentFont->n_GetAscent();
  m_n_Descent = m_pco_CurrentFont->n_GetDescent();
  if (m_i_ScriptSize != 0)
  {
    // The full-size face at this zoom: a superscript's tops line up with its tops.
    const unsigned n_Full =
      n_Zoomed(n_Zoom, static_cast<unsigned>(m_i_ScriptSize < 0 ? -m_i_ScriptSize : m_i_ScriptSize));
    // Hired just to read its ascent and given back at the end of the block.
    CT_LogicalFont* pco_Full = pco_HireSize(m_pco_NormFont, n_Full);
    // Replaces the position on each update. If the full face rises 15 pixels and the small one 10,
    // the superscript is raised by 5. A subscript is lowered by its own descent, so with a descent
    // of 3 n_GetDescent answers 6. Both need the ascent and descent that were read just above.
    if (m_i_ScriptSize > 0)
      m_i_Position = static_cast<int>(pco_Full->n_GetAscent()) - static_cast<int>(m_n_Ascent);
    else
      m_i_Position = -static_cast<int>(m_n_Descent);
    CT_FontManager::sv_Fire(pco_Full);
  }
  return pcco_Text ? m_pco_CurrentFont->n_GetTextExtent(pcco_Text->o_GetText()) : 0;
}

void CT_MFL_ParagraphField::v_Set()
{
  // Writes the line space directly, so it is 0 here, although the setter stores at least 1.
  m_n_NormTop = m_n_NormBottom = m_n_NormRelativeIndent = m_n_NormLineSpace = 0;
  m_n_Top = m_n_Bottom = m_n_RelativeIndent = m_n_LineSpace = 0;
  m_i_NormLeft = m_i_NormRight = m_i_NormFirstIndent = 0;
  m_i_Left = m_i_Right = m_i_FirstIndent = 0;
  m_e_Alignment = es_Left;
  m_n_TextColor = m_n_BackgroundColor = static_cast<COLORREF>(-1);
}

void CT_MFL_ParagraphField::v_Set(const CT_MFL_ParagraphField* pcco_Other)
{
  // Zoomed values are copied along with the norm ones, so the copy is right at the current zoom
  // without an update. The fonts stay out because each field gives back its own hires, and a
  // shared pointer would be given back twice.
  m_n_Top = pcco_Other->m_n_Top, m_n_NormTop = pcco_Other->m_n_NormTop;
  m_n_Bottom = pcco_Other->m_n_Bottom, m_n_NormBottom = pcco_Other->m_n_NormBottom;
  m_i_Left = pcco_Other->m_i_Left, m_i_NormLeft = pcco_Other->m_i_NormLeft;
  m_i_Right = pcco_Other->m_i_Right, m_i_NormRight = pcco_Other->m_i_NormRight;
  m_i_FirstIndent = pcco_Other->m_i_FirstIndent, m_i_NormFirstIndent = pcco_Other->m_i_NormFirstIndent;
  m_n_RelativeIndent = pcco_Other->m_n_RelativeIndent, m_n_NormRelativeIndent = pcco_Other->m_n_NormRelativeIndent;
  m_n_LineSpace = pcco_Other->m_n_LineSpace, m_n_NormLineSpace = pcco_Other->m_n_NormLineSpace;
  m_e_Alignment = pcco_Other->m_e_Alignment;
  m_n_TextColor = pcco_Other->m_n_TextColor;
  m_n_BackgroundColor = pcco_Other->m_n_BackgroundColor;
}

void CT_MFL_ParagraphField::vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom)
{
  // A vertical distance that was asked for never vanishes at a small zoom.
  auto n_Distance = [n_Zoom](unsigned n_Norm) { return n_Norm ? std::max(n_Zoomed(n_Zoom, n_Norm), 1u) : 0u; };
  // A norm distance of 1 at zoom 5 would be cut to 0 and becomes 1; a norm distance of 0 stays 0.
  m_n_Top = n_Distance(m_n_NormTop);
  m_n_Bottom = n_Distance(m_n_NormBottom);
  m_i_Left = i_Zoomed(n_Zoom, m_i_NormLeft);
  m_i_Right = i_Zoomed(n_Zoom, m_i_NormRight);
  m_i_FirstIndent = i_Zoomed(n_Zoom, m_i_NormFirstIndent);
  m_n_RelativeIndent = n_Zoomed(n_Zoom, m_n_NormRelativeIndent);
  // Has no such minimum: a line space of 1 at zoom 5 becomes 0.
  m_n_LineSpace = n_Zoomed(n_Zoom, m_n_NormLineSpace);
  // This override hides the font's own update, so it has to be called here for the paragraph's
  // font to follow the zoom.
  CT_MFL_FontField::vv_UpdateDimensions(h_DC, n_Zoom);
}

CT_MFL_BreakField::CT_MFL_BreakField(void* pv_Data) : CT_MFL_DataField(pv_Data)
{
  // Stays 1 at each zoom, since a break's update goes to its font part alone.
  v_SetWidth(1);
}

void CT_MFL_TextField::vv_SetNormFont(HDC h_DC, const CT_String* pcco_Typeface, unsigned n_Charset, unsigned n_Points,
                                      bool b_Bold, bool b_Italic, bool b_Underline, bool b_StrikeOut,
                                      et_Script e_Script, int i_Position)
{
  CT_MFL_FontField::vv_SetNormFont(h_DC, pcco_Typeface, n_Charset, n_Points, b_Bold, b_Italic, b_Underline, b_StrikeOut,
                                   e_Script, i_Position);
  // The old copy was made in the code page of the previous font. The test below reads the new font
  // and the locale, so v_SetLocale must come before this call; setting a locale later does not
  // repeat the test.
  m_pco_DBCSText.reset();
  if (!pcco_GetFont()->b_IsLocaleSupported(m_n_Locale))
    v_MakeDBCSText();
}

void CT_MFL_TextField::v_MakeDBCSText()
{
  // Reads the code page from the current font, so a font must be set.
  m_pco_DBCSText =
    std::make_unique<CT_CString>(m_o_Text.o_GetText(), static_cast<uint32_t>(pcco_GetFont()->i_GetCodePage()));
}

void CT_MFL_TextField::v_SetText(const CT_String* pcco_Text)
{
  m_o_Text.v_Set(pcco_Text);
  // Font and locale decide whether there is a copy, not the text, so it is remade just where one
  // exists.
  if (m_pco_DBCSText)
    v_MakeDBCSText();
}

void CT_MFL_TextField::vv_UpdateDimensions(HDC h_DC, unsigned n_Zoom)
{
  v_SetWidth(n_UpdateDimensions(h_DC, n_Zoom, &m_o_Text));
}

unsigned CT_MFL_TextField::n_GetXLength(HDC, unsigned n_From, unsigned n_Count) const
{
  const unsigned n_Length = vn_GetLength();
  if (!pcco_GetFont() || n_From >= n_Length || n_Count == 0)
    return 0;
  // n_From is below the length here, so the subtraction cannot wrap. In a text of 5 characters,
  // from 3 with count -1, the huge unsigned count is cut to 2.
  n_Count = std::min(n_Count, n_Length - n_From);
  return pcco_GetFont()->n_GetTextExtent(m_o_Text.qcuz_GetString() + n_From, n_Count);
}

void CT_MFL_GraphicField::v_SetBitmap(HBITMAP h_Bitmap, unsigned n_NormWidth, unsigned n_NormHeight)
{
  m_h_Bitmap = h_Bitmap;
  m_n_NormWidth = n_NormWidth;
  m_n_NormHeight = n_NormHeight;
  v_SetWidth(n_NormWidth);
  m_n_Height = n_NormHeight;
}

void CT_MFL_GraphicField::vv_UpdateDimensions(HDC, unsigned n_Zoom)
{
  // Has no minimum, so a small bitmap can shrink to nothing: 5 pixels at zoom 1 give 0.
  v_SetWidth(n_Zoomed(n_Zoom, m_n_NormWidth));
  m_n_Height = n_Zoomed(n_Zoom, m_n_NormHeight);
}

void CT_MFL_GraphicField::v_GetSize(unsigned* pn_Above, unsigned* pn_Below) const
{
  const unsigned H = m_n_Height;
  switch (m_e_Alignment)
  {
  // Fills the room above first and puts the rest below. Height 30 with 20 above and 5 below gives
  // 20 and 10; height 12 gives 12 and 0. The room above must be read before it is overwritten.
  case es_Top:
    *pn_Below = H > *pn_Above ? H - *pn_Above : 0;
    *pn_Above = H - *pn_Below;
    break;
  case es_Hanging:
    *pn_Above = 0;
    *pn_Below = H;
    break;
  // The mirror case fills the room below first: height 30 with 5 below gives 25 and 5.
  case es_Bottom:
    *pn_Above = H > *pn_Below ? H - *pn_Below : 0;
    *pn_Below = H - *pn_Above;
    break;
  case es_OnBaseline:
    *pn_Above = H;
    *pn_Below = 0;
    break;
  // Height 30 with 20 above and 5 below puts 30 * 5 / 25 = 6 below and 24 above. Taking the upper
  // part as the remainder keeps the sum equal to the height despite rounding.
  default:
  {
    // In proportion to the room; with no room at all it stands on the baseline.
    const uint64_t n_Room = uint64_t{*pn_Above} + *pn_Below;
    *pn_Below = n_Room ? static_cast<unsigned>(uint64_t{H} * *pn_Below / n_Room) : 0;
    *pn_Above = H - *pn_Below;
    break;
  }
  }
}
