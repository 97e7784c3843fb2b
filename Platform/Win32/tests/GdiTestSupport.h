// Helpers of the drawing tests: a memory DC with its own white bitmap, and
// pixels read back as rows of letters.
#pragma once

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/tests/Harness.h"

#include <map>
#include <string>
#include <vector>

// A memory DC with a white 32-bit bitmap of the given size; both go with it.
// The application all tests share is made first (fonts need it).
class CT_TestCanvas
{
public:
  CT_TestCanvas(int i_Width, int i_Height) : m_i_Width(i_Width), m_i_Height(i_Height)
  {
    o_TestApp();
    m_h_Dc = CreateCompatibleDC(nullptr);
    m_h_Bitmap = CreateCompatibleBitmap(m_h_Dc, i_Width, i_Height);
    m_h_Old = SelectObject(m_h_Dc, m_h_Bitmap);
    RECT so{0, 0, i_Width, i_Height};
    FillRect(m_h_Dc, &so, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~CT_TestCanvas()
  {
    SelectObject(m_h_Dc, m_h_Old);
    DeleteObject(m_h_Bitmap);
    DeleteDC(m_h_Dc);
  }
  CT_TestCanvas(const CT_TestCanvas&) = delete;
  CT_TestCanvas& operator=(const CT_TestCanvas&) = delete;

  HDC h_Dc() const { return m_h_Dc; }
  HBITMAP h_Bitmap() const { return m_h_Bitmap; }

  // Rows of the area, one letter per pixel from the legend ('?' for a colour not in it).
  std::vector<std::string> ao_Rows(const std::map<COLORREF, char>& ro_Legend, RECT so_Area = {0, 0, 0, 0}) const
  {
    if (so_Area.right == 0)
      so_Area = {0, 0, m_i_Width, m_i_Height};
    std::vector<std::string> ao;
    for (int y = so_Area.top; y < so_Area.bottom; ++y)
    {
      std::string o;
      for (int x = so_Area.left; x < so_Area.right; ++x)
      {
        auto it = ro_Legend.find(GetPixel(m_h_Dc, x, y));
        o += it == ro_Legend.end() ? '?' : it->second;
      }
      ao.push_back(o);
    }
    return ao;
  }

private:
  int m_i_Width, m_i_Height;
  HDC m_h_Dc;
  HBITMAP m_h_Bitmap;
  HGDIOBJ m_h_Old;
};

constexpr COLORREF sn_Red = RGB(255, 0, 0), sn_White = RGB(255, 255, 255), sn_Black = RGB(0, 0, 0),
                   sn_Blue = RGB(0, 0, 255), sn_Green = RGB(0, 128, 0);
inline const std::map<COLORREF, char> so_Legend = {
  {sn_Red, 'R'}, {sn_White, '.'}, {sn_Black, '#'}, {sn_Blue, 'B'}, {sn_Green, 'G'}};
