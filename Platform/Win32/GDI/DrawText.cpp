// DrawTextW: text laid out in a rectangle: lines at CR and LF, word wrap,
// alignment, ellipses and the "&" mnemonic underline.
//
// Lines are tmHeight apart. DT_WORDBREAK breaks a line at the last space
// that lets it fit; spaces at a break are dropped, and a word wider than the
// rectangle stands alone on its line. DT_END_ELLIPSIS cuts a line that is
// still too wide and ends it with "..." so that it fits (as much of the
// ellipsis as fits when nothing else does); DT_PATH_ELLIPSIS instead keeps
// the text after the last '\' or '/' and cuts before it. DT_VCENTER and
// DT_BOTTOM apply to DT_SINGLELINE only. Unless DT_NOPREFIX, "&&" shows "&"
// and "&x" shows x underlined (one pixel below the baseline).
#include "Platform/Win32/GDI/Raster.h"
#include "Platform/Win32/GDI/TextInt.h"

namespace
{
struct st_Line
{
  std::u16string o_Text;
  int i_Mnemonic = -1;  // index of the underlined character in o_Text, -1 none
};

// Removes the "&" prefixes; the index of the underlined character into *pi_Mnemonic.
std::u16string so_StripPrefixes(std::u16string_view o_Text, int* pi_Mnemonic)
{
  std::u16string o;
  for (size_t i = 0; i < o_Text.size(); ++i)
  {
    if (o_Text[i] != u'&')
      o += o_Text[i];
    else if (i + 1 < o_Text.size())
    {
      if (o_Text[i + 1] != u'&' && *pi_Mnemonic < 0)
        *pi_Mnemonic = static_cast<int>(o.size());
      o += o_Text[++i];
    }
  }
  return o;
}

int si_Width(const CT_GdiFont& ro_Font, std::u16string_view o)
{
  return so_MeasureLine(ro_Font, o, nullptr).i_Width;
}

// The longest prefix of o (in whole units) whose width with the suffix fits.
std::u16string so_Cut(const CT_GdiFont& ro_Font, std::u16string_view o, std::u16string_view o_Suffix, int i_Room)
{
  size_t n = o.size();
  while (n > 0 && si_Width(ro_Font, std::u16string(o.substr(0, n)) + std::u16string(o_Suffix)) > i_Room)
    --n;
  if (n == 0)
  {
    // Nothing of the text fits: as much of the suffix as does.
    size_t m = o_Suffix.size();
    while (m > 0 && si_Width(ro_Font, o_Suffix.substr(0, m)) > i_Room)
      --m;
    return std::u16string(o_Suffix.substr(0, m));
  }
  return std::u16string(o.substr(0, n)) + std::u16string(o_Suffix);
}

void sv_Ellipsize(const CT_GdiFont& ro_Font, st_Line& ro_Line, UINT n_Format, int i_Room)
{
  if (si_Width(ro_Font, ro_Line.o_Text) <= i_Room)
    return;
  std::u16string_view o(ro_Line.o_Text);
  size_t n_Slash = o.find_last_of(u"\\/");
  if ((n_Format & DT_PATH_ELLIPSIS) && n_Slash != std::u16string_view::npos && n_Slash > 0)
  {
    std::u16string o_Tail = u"..." + std::u16string(o.substr(n_Slash));
    if (si_Width(ro_Font, o_Tail) <= i_Room)
    {
      ro_Line.o_Text = so_Cut(ro_Font, o.substr(0, n_Slash), o_Tail, i_Room);
      if (ro_Line.i_Mnemonic >= static_cast<int>(n_Slash))
        ro_Line.i_Mnemonic = -1;
      return;
    }
  }
  ro_Line.o_Text = so_Cut(ro_Font, o, u"...", i_Room);
  if (ro_Line.i_Mnemonic >= static_cast<int>(ro_Line.o_Text.size()) - 3)
    ro_Line.i_Mnemonic = -1;
}

// Splits a paragraph into lines no wider than i_Room where spaces allow.
void sv_Wrap(const CT_GdiFont& ro_Font, std::u16string_view o_Paragraph, int i_Mnemonic, int i_Room,
             std::vector<st_Line>& rao_Lines)
{
  size_t n_Start = 0;
  do
  {
    size_t n_End = o_Paragraph.size();
    if (si_Width(ro_Font, o_Paragraph.substr(n_Start)) > i_Room)
    {
      // The last break whose line (without its trailing spaces) fits; else the first word.
      size_t n_Fit = std::u16string_view::npos;
      for (size_t i = n_Start; i < o_Paragraph.size(); ++i)
        if (o_Paragraph[i] == u' ' && i > n_Start && o_Paragraph[i - 1] != u' ')
        {
          if (si_Width(ro_Font, o_Paragraph.substr(n_Start, i - n_Start)) > i_Room)
            break;
          n_Fit = i;
        }
      if (n_Fit == std::u16string_view::npos)
        n_Fit = std::min(o_Paragraph.size(), o_Paragraph.find(u' ', n_Start + 1));
      n_End = n_Fit;
    }
    st_Line so{std::u16string(o_Paragraph.substr(n_Start, n_End - n_Start))};
    while (!so.o_Text.empty() && so.o_Text.back() == u' ' && n_End < o_Paragraph.size())
      so.o_Text.pop_back();
    if (i_Mnemonic >= static_cast<int>(n_Start) && i_Mnemonic < static_cast<int>(n_Start + so.o_Text.size()))
      so.i_Mnemonic = i_Mnemonic - static_cast<int>(n_Start);
    rao_Lines.push_back(std::move(so));
    n_Start = n_End;
    while (n_Start < o_Paragraph.size() && o_Paragraph[n_Start] == u' ')
      ++n_Start;
  } while (n_Start < o_Paragraph.size());
}

std::vector<st_Line> sao_Lay(const CT_GdiFont& ro_Font, std::u16string_view o_Text, UINT n_Format, int i_Room)
{
  int i_Mnemonic = -1;
  std::u16string o = (n_Format & DT_NOPREFIX) ? std::u16string(o_Text) : so_StripPrefixes(o_Text, &i_Mnemonic);
  std::vector<st_Line> ao_Lines;
  if (n_Format & DT_SINGLELINE)
    ao_Lines.push_back({o, i_Mnemonic});
  else
  {
    size_t n_Start = 0;
    while (true)
    {
      size_t n_End = std::min(o.size(), o.find_first_of(u"\r\n", n_Start));
      std::u16string_view o_Paragraph = std::u16string_view(o).substr(n_Start, n_End - n_Start);
      int i_Local = i_Mnemonic - static_cast<int>(n_Start);
      if (n_Format & DT_WORDBREAK)
        sv_Wrap(ro_Font, o_Paragraph, i_Local, i_Room, ao_Lines);
      else
        ao_Lines.push_back(
          {std::u16string(o_Paragraph), i_Local >= 0 && i_Local < static_cast<int>(o_Paragraph.size()) ? i_Local : -1});
      if (n_End >= o.size())
        break;
      n_Start = n_End + (o[n_End] == u'\r' && n_End + 1 < o.size() && o[n_End + 1] == u'\n' ? 2 : 1);
    }
  }
  if (n_Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (st_Line& ro : ao_Lines)
      sv_Ellipsize(ro_Font, ro, n_Format, i_Room);
  return ao_Lines;
}
}  // namespace

int DrawTextW(HDC h_Dc, const WCHAR* qcu_Text, int i_Length, RECT* pso_Rect, UINT n_Format)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return 0;
  if (pso_Rect == nullptr || (qcu_Text == nullptr && i_Length != 0))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view o_Text;
  if (i_Length < 0)
    o_Text = std::u16string_view(qcu_Text);
  else if (qcu_Text)
    o_Text = std::u16string_view(qcu_Text, static_cast<size_t>(i_Length));
  RECT& r = *pso_Rect;
  const CT_GdiFont& ro_Font = sro_DcFont(*pco_Dc);
  int i_LineHeight = ro_Font.ro_Metrics().i_Height;
  std::vector<st_Line> ao_Lines = sao_Lay(ro_Font, o_Text, n_Format, r.right - r.left);
  int i_Height = i_LineHeight * static_cast<int>(ao_Lines.size());
  if (n_Format & DT_CALCRECT)
  {
    int i_Widest = 0;
    for (const st_Line& ro : ao_Lines)
      i_Widest = std::max(i_Widest, si_Width(ro_Font, ro.o_Text));
    r.right = r.left + i_Widest;
    r.bottom = r.top + i_Height;
    return i_Height;
  }
  if (pco_Dc->m_pco_Log)
    sv_Record(*pco_Dc, "DrawText %d,%d,%d,%d \"%s\" format=%X", r.left, r.top, r.right, r.bottom,
              so_ToUtf8(o_Text).c_str(), n_Format);
  int y = r.top;
  if ((n_Format & DT_SINGLELINE) && (n_Format & DT_VCENTER))
    y = r.top + (r.bottom - r.top - i_LineHeight) / 2;
  else if ((n_Format & DT_SINGLELINE) && (n_Format & DT_BOTTOM))
    y = r.bottom - i_LineHeight;
  QRect o_Clip = so_ToQRect(r);
  const QRect* pco_Clip = (n_Format & DT_NOCLIP) ? nullptr : &o_Clip;
  for (const st_Line& ro : ao_Lines)
  {
    st_TextLine so = so_MeasureLine(ro_Font, ro.o_Text, nullptr);
    int x = r.left;
    if (n_Format & DT_CENTER)
      x = r.left + (r.right - r.left - so.i_Width) / 2;
    else if (n_Format & DT_RIGHT)
      x = r.right - so.i_Width;
    if (pco_Dc->m_pco_Log)
      sv_Record(*pco_Dc, "DrawText line %d,%d \"%s\"", x, y, so_ToUtf8(ro.o_Text).c_str());
    sv_WriteLine(*pco_Dc, ro_Font, x, y, so, pco_Clip);
    if (ro.i_Mnemonic >= 0)
    {
      int i_From = x;
      for (int i = 0; i < ro.i_Mnemonic; ++i)
        i_From += so.ai_Advances[static_cast<size_t>(i)];
      QRect o_Underline(i_From, y + ro_Font.ro_Metrics().i_Ascent + 1,
                        so.ai_Advances[static_cast<size_t>(ro.i_Mnemonic)], 1);
      COLORREF n_Text = pco_Dc->m_so_State.n_TextColour;
      CT_Raster o_Raster(*pco_Dc);
      o_Raster.v_Apply(pco_Clip ? o_Underline & *pco_Clip : o_Underline, [&](int, int, COLORREF) { return n_Text; });
    }
    y += i_LineHeight;
  }
  return i_Height;
}
