/*
 * Answers queries for colours, brushes, metrics and the work area from constants, asking Qt only
 * for the size of the screen. Colours and brushes share one index: a brush handle is the address
 * of a byte in a tag array as long as the colour table, so a handle is turned back into its index
 * by subtraction. The screen metrics and the work area both start from so_ScreenSize and therefore
 * agree with each other.
 */
#include "Platform/Win32/User/SystemTables.h"

#include "Platform/Win32/LastError.h"

#include <QGuiApplication>
#include <QScreen>

namespace
{
// The classic desktop scheme, by colour index.
constexpr COLORREF san_Colours[] = {
  RGB(212, 208, 200),  // COLOR_SCROLLBAR
  RGB(58, 110, 165),   // COLOR_BACKGROUND
  RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
  RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
  RGB(212, 208, 200),  // COLOR_MENU
  RGB(255, 255, 255),  // COLOR_WINDOW
  RGB(0, 0, 0),        // COLOR_WINDOWFRAME
  RGB(0, 0, 0),        // COLOR_MENUTEXT
  RGB(0, 0, 0),        // COLOR_WINDOWTEXT
  RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
  RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
  RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
  RGB(128, 128, 128),  // COLOR_APPWORKSPACE
  RGB(10, 36, 106),    // COLOR_HIGHLIGHT
  RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
  RGB(212, 208, 200),  // COLOR_BTNFACE
  RGB(128, 128, 128),  // COLOR_BTNSHADOW
  RGB(128, 128, 128),  // COLOR_GRAYTEXT
  RGB(0, 0, 0),        // COLOR_BTNTEXT
  RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
  RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
  RGB(64, 64, 64),     // COLOR_3DDKSHADOW
  RGB(212, 208, 200),  // COLOR_3DLIGHT
  RGB(0, 0, 0),        // COLOR_INFOTEXT
  RGB(255, 255, 225),  // COLOR_INFOBK
  RGB(181, 181, 181),  // (unused index 25)
  RGB(0, 0, 128),      // COLOR_HOTLIGHT
  RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
  RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
  RGB(10, 36, 106),    // COLOR_MENUHILIGHT
  RGB(212, 208, 200),  // COLOR_MENUBAR
};
// Gives 31, for indexes 0 to 30. A colour's position is its index, so the filler at 25 must stay
// to keep COLOR_HOTLIGHT at 26.
constexpr int sn_ColourCount = static_cast<int>(sizeof(san_Colours) / sizeof(san_Colours[0]));

// The brushes' handles are the addresses of these bytes: unique in the
// process, and never a handle of any other kind.
char sac_BrushTags[sn_ColourCount];

// The fallback size serves both a process without a GUI application and an application without a
// screen.
SIZE so_ScreenSize()
{
  if (QGuiApplication::instance() != nullptr)
    if (const QScreen* pco_Screen = QGuiApplication::primaryScreen())
      return SIZE{pco_Screen->geometry().width(), pco_Screen->geometry().height()};
  return SIZE{1024, 768};
}
}  // namespace

// An answer of 0 is also plain black, so it does not tell an unknown index from COLOR_WINDOWTEXT.
DWORD GetSysColor(int i_Index)
{
  return i_Index >= 0 && i_Index < sn_ColourCount ? san_Colours[i_Index] : 0;
}

HBRUSH GetSysColorBrush(int i_Index)
{
  return i_Index >= 0 && i_Index < sn_ColourCount ? reinterpret_cast<HBRUSH>(&sac_BrushTags[i_Index]) : nullptr;
}

bool QLX_GetSystemBrushColour(HBRUSH h_Brush, COLORREF* pn_Colour)
{
  const uintptr_t n_Value = reinterpret_cast<uintptr_t>(h_Brush);
  const uintptr_t n_First = reinterpret_cast<uintptr_t>(&sac_BrushTags[0]);
  int i_Index = -1;
  // Two forms are accepted. A small number is an index plus one, so COLOR_WINDOW + 1 = 6 gives
  // index 5; an address five bytes past the first tag gives 5 as well. A null handle is 0 and fits
  // neither range.
  if (n_Value >= 1 && n_Value <= static_cast<uintptr_t>(sn_ColourCount))
    i_Index = static_cast<int>(n_Value - 1);
  else if (n_Value >= n_First && n_Value < n_First + sn_ColourCount)
    i_Index = static_cast<int>(n_Value - n_First);
  // The caller's colour is left untouched in this case.
  if (i_Index < 0)
    return false;
  *pn_Colour = san_Colours[i_Index];
  return true;
}

int GetSystemMetrics(int i_Index)
{
  switch (i_Index)
  {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
    return so_ScreenSize().cx;
  case SM_CYSCREEN:
    return so_ScreenSize().cy;
  case SM_CYFULLSCREEN:
    // With the fallback screen this is 768 - 19 = 749.
    return so_ScreenSize().cy - GetSystemMetrics(SM_CYCAPTION);
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
  case SM_CYVTHUMB:
  case SM_CXHTHUMB:
  case SM_CXSMICON:
  case SM_CYSMICON:
    return 16;
  case SM_CYCAPTION:
  case SM_CYMENU:
    return 19;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXEDGE:
  case SM_CYEDGE:
    return 2;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
    return 3;
  case SM_CXFRAME:
  case SM_CYFRAME:
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
    return 4;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CXSIZE:
  case SM_CYSIZE:
    return 18;
  case SM_CXMIN:
    return 112;
  case SM_CYMIN:
    return 27;
  default:
    return 0;
  }
}

BOOL SystemParametersInfoW(UINT n_Action, UINT, void* pv_Param, UINT)
{
  if (n_Action != SPI_GETWORKAREA || pv_Param == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The origin is 0, 0, so the right and bottom edges equal the width and height: {0, 0, 1024,
  // 768} for the fallback screen.
  const SIZE so_Screen = so_ScreenSize();
  *static_cast<RECT*>(pv_Param) = RECT{0, 0, so_Screen.cx, so_Screen.cy};
  return TRUE;
}
