// Text output and measuring: TextOut, ExtTextOut, extents, character
// widths, metrics and face names.
#include "Platform/Win32/GDI/TextInt.h"

#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/GDI/Raster.h"

#include <QPainter>

namespace
{
// High surrogates are D800 to DBFF, low ones DC00 to DFFF; a character above FFFF is one of each,
// in that order.
bool sb_IsHighSurrogate(char16_t c)
{
  return c >= 0xD800 && c < 0xDC00;
}
bool sb_IsLowSurrogate(char16_t c)
{
  return c >= 0xDC00 && c < 0xE000;
}

// 8-bit text in the code page of the font's character set, with the
// advances of its bytes (a two-byte character advances by the sum of both)
// carried over to the decoded units.
std::u16string so_Decode(const CT_GdiFont& ro_Font, const char* qcc_Text, size_t n_Length, const int* pi_Dx,
                         std::vector<int>* pai_UnitDx)
{
  // The code page follows the font selected in the DC, so the same bytes can decode differently
  // after another font is selected.
  uint32_t n_CodePage = static_cast<uint32_t>(CT_FontManager::sn_GetCodePage(ro_Font.ro_Metrics().i_Charset));
  std::u16string o_Text;
  for (size_t i = 0; i < n_Length;)
  {
    // A lead byte that ends the text has no second byte to join, so it is converted alone and
    // nothing past n_Length is read.
    size_t n_Bytes =
      i + 1 < n_Length && CT_CodePage::sb_IsLeadByte(n_CodePage, static_cast<uint8_t>(qcc_Text[i])) ? 2 : 1;
    size_t n_Before = o_Text.size();
    CT_CodePage::sb_ToUnicode(n_CodePage, qcc_Text + i, n_Bytes, o_Text);
    // so_MeasureLine indexes advances by decoded unit, so each unit needs exactly one entry. A
    // two-byte character with byte advances 6 and 6 that decodes to one unit gets 12; if it
    // decoded to two units they would get 12 and 0. Without pi_Dx the vector is not touched and
    // may be null.
    if (pi_Dx)
      for (size_t n = n_Before; n < o_Text.size(); ++n)
        pai_UnitDx->push_back(n == n_Before ? pi_Dx[i] + (n_Bytes == 2 ? pi_Dx[i + 1] : 0) : 0);
    i += n_Bytes;
  }
  return o_Text;
}

// The common end of the TextOut and ExtTextOut calls. It measures the line, turns the reference
// point into the cell's top-left corner, moves the current position, logs the call, fills the
// opaque rectangle and leaves the cell and glyphs to sv_WriteLine.
BOOL sb_TextOut(HDC h_Dc, int x, int y, UINT n_Options, const RECT* pso_Rect, std::u16string_view o_Text,
                const int* pi_Dx)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  st_DcState& ro_State = pco_Dc->m_so_State;
  const CT_GdiFont& ro_Font = sro_DcFont(*pco_Dc);
  st_TextLine so_Line = so_MeasureLine(ro_Font, o_Text, pi_Dx);
  UINT n_Align = ro_State.n_TextAlign;
  // With TA_UPDATECP the caller's x and y are ignored in favour of the current position.
  if (n_Align & TA_UPDATECP)
    x = ro_State.so_Position.x, y = ro_State.so_Position.y;
  int i_Left = x;
  // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first. For x =
  // 100 and a width of 40, centred text starts at 80 and right-aligned text at 60.
  if ((n_Align & TA_CENTER) == TA_CENTER)
    i_Left = x - so_Line.i_Width / 2;
  else if (n_Align & TA_RIGHT)
    i_Left = x - so_Line.i_Width;
  int i_Top = y;
  // TA_BASELINE likewise contains the bit of TA_BOTTOM and has to be tested first. With neither, y
  // is already the top of the cell.
  if ((n_Align & TA_BASELINE) == TA_BASELINE)
    i_Top = y - ro_Font.ro_Metrics().i_Ascent;
  else if (n_Align & TA_BOTTOM)
    i_Top = y - ro_Font.ro_Metrics().i_Height;
  // The current position moves past the text (before it when right-aligned).
  if ((n_Align & TA_UPDATECP) && (n_Align & TA_CENTER) != TA_CENTER)
    ro_State.so_Position.x = (n_Align & TA_RIGHT) ? i_Left : i_Left + so_Line.i_Width;

  // The logged position is the corner after alignment, not the caller's x and y, and the line is
  // logged even if clipping leaves no pixel to write.
  if (pco_Dc->m_pco_Log)
    sv_Record(*pco_Dc, "TextOut %d,%d \"%s\" text=%06X bk=%06X mode=%s%s", i_Left, i_Top, so_ToUtf8(o_Text).c_str(),
              ro_State.n_TextColour, ro_State.n_BkColour, ro_State.i_BkMode == OPAQUE ? "opaque" : "transparent",
              (n_Options & ETO_OPAQUE) && pso_Rect ? " eto-opaque" : "");
  QRect o_Rect = pso_Rect ? so_ToQRect(*pso_Rect) : QRect();
  if ((n_Options & ETO_OPAQUE) && pso_Rect)
  {
    COLORREF n_Bk = ro_State.n_BkColour;
    // This raster ends with the block, so its change is reported before sv_WriteLine makes a
    // raster of its own.
    CT_Raster o_Raster(*pco_Dc);
    o_Raster.v_Apply(o_Rect, [&](int, int, COLORREF) { return n_Bk; });
  }
  bool b_Clipped = (n_Options & ETO_CLIPPED) && pso_Rect;
  // An opaque rectangle already holds the background: the cells need no fill.
  int i_Mode = ro_State.i_BkMode;
  // sv_WriteLine reads the background mode from the DC's state, so the mode is switched there for
  // the one call and put back after it. Left OPAQUE, it would also fill the parts of the cell that
  // lie outside the rectangle.
  if ((n_Options & ETO_OPAQUE) && pso_Rect)
    ro_State.i_BkMode = TRANSPARENT;
  sv_WriteLine(*pco_Dc, ro_Font, i_Left, i_Top, so_Line, b_Clipped ? &o_Rect : nullptr);
  ro_State.i_BkMode = i_Mode;
  return TRUE;
}
}  // namespace

CT_GdiFont& sro_DcFont(CT_GdiDc& ro_Dc)
{
  // A font handle that finds no font object falls back to the default font, so callers need no
  // null check.
  CT_GdiFont* pco = spo_Find<CT_GdiFont>(ro_Dc.m_so_State.h_Font);
  return pco ? *pco : *spo_Find<CT_GdiFont>(sh_DefaultFont());
}

st_TextLine so_MeasureLine(const CT_GdiFont& ro_Font, std::u16string_view o_Text, const int* pi_Dx)
{
  st_TextLine so;
  so.o_Text = o_Text;
  so.ai_Advances.resize(o_Text.size());
  for (size_t i = 0; i < o_Text.size(); ++i)
  {
    // Given advances are taken as they are, surrogates included, so pi_Dx must hold an entry for
    // each UTF-16 unit of the text.
    if (pi_Dx)
      so.ai_Advances[i] = pi_Dx[i];
    else if (sb_IsHighSurrogate(o_Text[i]) && i + 1 < o_Text.size() && sb_IsLowSurrogate(o_Text[i + 1]))
    {
      // Each half supplies ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The whole
      // advance goes to the first unit, and the increment below steps over the second.
      so.ai_Advances[i] = ro_Font.i_GetAdvance(0x10000 + ((o_Text[i] - 0xD800u) << 10) + (o_Text[i + 1] - 0xDC00u));
      so.ai_Advances[++i] = 0;
    }
    else
      so.ai_Advances[i] = ro_Font.i_GetAdvance(o_Text[i]);
  }
  for (int i_Advance : so.ai_Advances)
    so.i_Width += i_Advance;
  return so;
}

void sv_WriteLine(CT_GdiDc& ro_Dc, const CT_GdiFont& ro_Font, int x, int y, const st_TextLine& ro_Line,
                  const QRect* pco_Clip)
{
  const st_DcState& ro_State = ro_Dc.m_so_State;
  const st_FontMetrics& ro_Metrics = ro_Font.ro_Metrics();
  QRect o_Cell(x, y, ro_Line.i_Width, ro_Metrics.i_Height);
  // Without a clip the limit is a rectangle wide enough not to matter. It starts at half of
  // INT32_MIN because a start at INT32_MIN with this width would end below zero and cut off all
  // real coordinates.
  QRect o_Limit = pco_Clip ? *pco_Clip : QRect(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX, INT32_MAX);
  // Background and glyphs share one raster, so the clip is worked out once and the change is
  // reported once, also on the early return below.
  CT_Raster o_Raster(ro_Dc);
  if (ro_State.i_BkMode == OPAQUE)
  {
    COLORREF n_Bk = ro_State.n_BkColour;
    o_Raster.v_Apply(o_Cell & o_Limit, [&](int, int, COLORREF) { return n_Bk; });
  }
  const QFont* pcco_QFont = ro_Font.pcco_GetQFont();
  // The background is already painted here, so a line without glyphs still fills its cell in
  // OPAQUE mode.
  if (ro_Line.o_Text.empty() || pcco_QFont == nullptr)
    return;
  // The glyphs are drawn into a mask with a margin of an em on every side
  // (italics and accents reach out of the cell), one character at a time at
  // its advance.
  int i_Margin = ro_Metrics.i_Height;
  QImage o_Mask(ro_Line.i_Width + 2 * i_Margin + ro_Metrics.i_MaxWidth, ro_Metrics.i_Height + 2 * i_Margin,
                QImage::Format_ARGB32_Premultiplied);
  o_Mask.fill(Qt::transparent);
  {
    // The painter lives only in this block, so it has finished with the mask before the pixels are
    // read below.
    QPainter o_Painter(&o_Mask);
    o_Painter.setRenderHint(QPainter::Antialiasing, false);
    o_Painter.setRenderHint(QPainter::TextAntialiasing, false);
    o_Painter.setFont(*pcco_QFont);
    o_Painter.setPen(Qt::black);
    int i_Pen = i_Margin;
    const std::u16string& ro_Text = ro_Line.o_Text;
    for (size_t i = 0; i < ro_Text.size(); ++i)
    {
      // A surrogate pair has to reach drawText as one string, since half a pair has no glyph of
      // its own.
      size_t n_Units = sb_IsHighSurrogate(ro_Text[i]) && i + 1 < ro_Text.size() ? 2 : 1;
      // drawText places text by its baseline, hence the ascent: with a margin of 16 and an ascent
      // of 13 the baseline is row 29 of the mask.
      o_Painter.drawText(QPoint(i_Pen, i_Margin + ro_Metrics.i_Ascent),
                         QString(reinterpret_cast<const QChar*>(&ro_Text[i]), static_cast<qsizetype>(n_Units)));
      // The advances of both units count, because a caller's pi_Dx may give the second one a value
      // other than 0.
      for (size_t n = 0; n < n_Units; ++n)
        i_Pen += ro_Line.ai_Advances[i + n];
      i += n_Units - 1;
    }
  }
  COLORREF n_Text = ro_State.n_TextColour;
  // The mask is shifted by the margin so that its point (i_Margin, i_Margin) falls on the cell's
  // corner (x, y).
  QRect o_Area(x - i_Margin, y - i_Margin, o_Mask.width(), o_Mask.height());
  // The mask decides only whether a pixel is text, at half coverage or more, and never blends
  // colours. On a counting DC in OPAQUE mode a glyph pixel inside the cell is therefore written
  // twice, once as background and once as text.
  o_Raster.v_Apply(o_Area & o_Limit, [&](int i_X, int i_Y, COLORREF) {
    return qAlpha(o_Mask.pixel(i_X - o_Area.left(), i_Y - o_Area.top())) >= 128 ? n_Text : CLR_INVALID;
  });
}

BOOL TextOutW(HDC h_Dc, int x, int y, const WCHAR* qcu_Text, int i_Length)
{
  if (qcu_Text == nullptr || i_Length < 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return sb_TextOut(h_Dc, x, y, 0, nullptr, std::u16string_view(qcu_Text, static_cast<size_t>(i_Length)), nullptr);
}

BOOL TextOutA(HDC h_Dc, int x, int y, const char* qcc_Text, int i_Length)
{
  // A negative length becomes 0 before the cast; -1 would otherwise turn into a huge unsigned
  // count.
  return ExtTextOutA(h_Dc, x, y, 0, nullptr, qcc_Text, static_cast<UINT>(std::max(i_Length, 0)), nullptr);
}

BOOL ExtTextOutW(HDC h_Dc, int x, int y, UINT n_Options, const RECT* pso_Rect, const WCHAR* qcu_Text, UINT n_Length,
                 const int* pi_Dx)
{
  // A null text is accepted with length 0, so a call with ETO_OPAQUE can be used just to fill a
  // rectangle.
  if (qcu_Text == nullptr && n_Length > 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return sb_TextOut(h_Dc, x, y, n_Options, pso_Rect, std::u16string_view(qcu_Text, qcu_Text ? n_Length : 0), pi_Dx);
}

BOOL ExtTextOutA(HDC h_Dc, int x, int y, UINT n_Options, const RECT* pso_Rect, const char* qcc_Text, UINT n_Length,
                 const int* pi_Dx)
{
  // The DC is looked up before the text is decoded because its font determines the code page.
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  if (qcc_Text == nullptr && n_Length > 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<int> ai_Dx;
  std::u16string o_Text = so_Decode(sro_DcFont(*pco_Dc), qcc_Text, qcc_Text ? n_Length : 0, pi_Dx, &ai_Dx);
  // pi_Dx counts bytes, while sb_TextOut expects an entry per unit, so the converted list is
  // passed on in its place.
  return sb_TextOut(h_Dc, x, y, n_Options, pso_Rect, o_Text, pi_Dx ? ai_Dx.data() : nullptr);
}

BOOL GetTextExtentPoint32W(HDC h_Dc, const WCHAR* qcu_Text, int i_Length, SIZE* pso_Size)
{
  // The maximum extent of 0 has no effect here, since it matters only for the fit count, which is
  // not asked for.
  return GetTextExtentExPointW(h_Dc, qcu_Text, i_Length, 0, nullptr, nullptr, pso_Size);
}

BOOL GetTextExtentPoint32A(HDC h_Dc, const char* qcc_Text, int i_Length, SIZE* pso_Size)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  if ((qcc_Text == nullptr && i_Length > 0) || i_Length < 0 || pso_Size == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string o_Text = so_Decode(sro_DcFont(*pco_Dc), qcc_Text, static_cast<size_t>(i_Length), nullptr, nullptr);
  // The length passed on is that of the decoded text, which can be shorter than i_Length when two
  // bytes make one character.
  return GetTextExtentPoint32W(h_Dc, o_Text.data(), static_cast<int>(o_Text.size()), pso_Size);
}

BOOL GetTextExtentExPointW(HDC h_Dc, const WCHAR* qcu_Text, int i_Length, int i_MaxExtent, int* pi_Fit, int* pi_Dx,
                           SIZE* pso_Size)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  if ((qcu_Text == nullptr && i_Length > 0) || i_Length < 0 || pso_Size == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CT_GdiFont& ro_Font = sro_DcFont(*pco_Dc);
  st_TextLine so = so_MeasureLine(ro_Font, std::u16string_view(qcu_Text, static_cast<size_t>(i_Length)), nullptr);
  int i_Sum = 0, i_Fit = 0;
  for (size_t i = 0; i < so.ai_Advances.size(); ++i)
  {
    // pi_Dx receives running totals, not single advances. Advances 5, 7 and 6 give 5, 12 and 18,
    // and a maximum extent of 13 gives a fit of 2.
    i_Sum += so.ai_Advances[i];
    if (pi_Dx)
      pi_Dx[i] = i_Sum;
    // The second unit of a surrogate pair adds 0, so a pair fits as a whole or not at all.
    if (i_Sum <= i_MaxExtent)
      i_Fit = static_cast<int>(i + 1);
  }
  if (pi_Fit)
    *pi_Fit = i_Fit;
  *pso_Size = SIZE{so.i_Width, ro_Font.ro_Metrics().i_Height};
  return TRUE;
}

BOOL GetCharWidth32W(HDC h_Dc, UINT n_First, UINT n_Last, int* pi_Widths)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  // The range holds code points, not UTF-16 units, and the upper bound also keeps the loop counter
  // from wrapping. pi_Widths needs n_Last - n_First + 1 entries.
  if (pi_Widths == nullptr || n_Last < n_First || n_Last > 0x10FFFF)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CT_GdiFont& ro_Font = sro_DcFont(*pco_Dc);
  for (UINT c = n_First; c <= n_Last; ++c)
    pi_Widths[c - n_First] = ro_Font.i_GetAdvance(c);
  return TRUE;
}

BOOL GetTextMetricsW(HDC h_Dc, TEXTMETRICW* pso_Metrics)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  if (pso_Metrics == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CT_GdiFont& ro_Font = sro_DcFont(*pco_Dc);
  const st_FontMetrics& ro = ro_Font.ro_Metrics();
  // Fields not assigned below stay zero, and the caller's structure is written only once all
  // values are ready.
  TEXTMETRICW so{};
  so.tmHeight = ro.i_Height;
  so.tmAscent = ro.i_Ascent;
  so.tmDescent = ro.i_Descent;
  so.tmInternalLeading = ro.i_InternalLeading;
  so.tmExternalLeading = ro.i_ExternalLeading;
  so.tmAveCharWidth = ro.i_AverageWidth;
  so.tmMaxCharWidth = ro.i_MaxWidth;
  so.tmWeight = ro.i_Weight;
  // The values from here to tmBreakChar are constants and do not depend on the selected font.
  so.tmDigitizedAspectX = so.tmDigitizedAspectY = 96;
  so.tmFirstChar = 0x20;
  so.tmLastChar = 0xFFFC;
  so.tmDefaultChar = 0x1F;
  so.tmBreakChar = 0x20;
  so.tmItalic = ro.b_Italic ? 1 : 0;
  so.tmUnderlined = ro_Font.m_so_LogFont.lfUnderline ? 1 : 0;
  so.tmStruckOut = ro_Font.m_so_LogFont.lfStrikeOut ? 1 : 0;
  // Pitch and family, like underline and strike-out, come from the LOGFONT stored with the font
  // and not from its measured metrics.
  so.tmPitchAndFamily = ro_Font.m_so_LogFont.lfPitchAndFamily;
  so.tmCharSet = static_cast<BYTE>(ro.i_Charset);
  *pso_Metrics = so;
  return TRUE;
}

int GetTextFaceW(HDC h_Dc, int i_Count, WCHAR* qu_Face)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return 0;
  std::u16string o_Family = sro_DcFont(*pco_Dc).ro_Face().vo_GetFamily();
  // The size asked for with a null buffer includes the terminator, while the count returned after
  // copying does not. For a name of 5 units the query gives 6, and a buffer of 4 receives 3 units
  // plus the terminator and returns 3.
  if (qu_Face == nullptr)
    return static_cast<int>(o_Family.size()) + 1;
  if (i_Count <= 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = std::min(o_Family.size(), static_cast<size_t>(i_Count - 1));
  std::copy_n(o_Family.begin(), n, qu_Face);
  qu_Face[n] = 0;
  return static_cast<int>(n);
}

BOOL IsDBCSLeadByteEx(UINT n_CodePage, BYTE c)
{
  // The caller's number goes through sn_Resolve before the lookup, whereas so_Decode uses the code
  // page of the font's character set directly.
  return CT_CodePage::sb_IsLeadByte(CT_CodePage::sn_Resolve(n_CodePage), c) ? TRUE : FALSE;
}
