// The progress indicator's window class, procedure and drawing (ProgressIndicator.h).
#include "Foundation/Interface/ProgressIndicator.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Keeps a percentage and paints it as a bar with the number over it. v_Create registers the class
// when needed, makes the window hidden, measures the client area and the font once, and only then
// shows it. Both v_SetPercent and WM_PAINT draw through v_Draw, which works from those
// measurements alone. The window procedure gets its object from the window's extra bytes, filled
// during WM_CREATE from spco_CreatedObject, which is set only around the creation.
CT_ProgressIndicator* CT_ProgressIndicator::spco_CreatedObject = nullptr;

namespace
{
const WCHAR sqcz_ClassName[] = u"ProgressIndicatorClass";

// Fills the columns from x1 up to but not including x2, so neighbouring spans can share a border
// value without overlapping. An empty or reversed span draws nothing, which lets v_Draw pass spans
// of no width.
void sv_Fill(HDC h_DC, int x1, int x2, int h, COLORREF n_Colour)
{
  if (x2 <= x1)
    return;
  HBRUSH h_Brush = CreateSolidBrush(n_Colour);
  const RECT so{x1, 0, x2, h};
  FillRect(h_DC, &so, h_Brush);
  DeleteObject(h_Brush);
}
}  // namespace

CT_ProgressIndicator::~CT_ProgressIndicator()
{
  if (m_h_Window)
  {
    HWND h = m_h_Window;
    m_h_Window = nullptr;
    DestroyWindow(h);
  }
}

void CT_ProgressIndicator::v_Create(HINSTANCE h_Instance, HWND h_Parent, int x, int y, unsigned n_Width,
                                    unsigned n_Height, COLORREF n_Bar, COLORREF n_Background)
{
  m_h_Instance = h_Instance;
  m_h_Parent = h_Parent;
  m_n_Percent = 0;
  m_n_Bar = n_Bar;
  m_n_Background = n_Background;
  WNDCLASSEXW so_Existing{};
  so_Existing.cbSize = sizeof(so_Existing);
  // The class is registered once per instance; a second indicator finds it here, as registering
  // the same name again would fail.
  if (!GetClassInfoExW(h_Instance, sqcz_ClassName, &so_Existing))
  {
    WNDCLASSW so_Class{};
    so_Class.style = CS_VREDRAW;
    so_Class.lpfnWndProc = &sl_WindowProc;
    so_Class.cbWndExtra = sizeof(LONG_PTR);
    so_Class.hInstance = h_Instance;
    so_Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    so_Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    so_Class.lpszClassName = sqcz_ClassName;
    if (!RegisterClassW(&so_Class))
    {
      CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(),
                                                         u"The progress bar's window class cannot be registered");
      QLX_ADD_LOCATION();
      return;
    }
  }
  spco_CreatedObject = this;
  HWND h = CreateWindowExW(0, sqcz_ClassName, nullptr, WS_CHILD | WS_BORDER, x, y, static_cast<int>(n_Width),
                           static_cast<int>(n_Height), h_Parent, nullptr, h_Instance, nullptr);
  spco_CreatedObject = nullptr;
  if (!h)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), u"The progress bar's window cannot be made");
    QLX_ADD_LOCATION();
    return;
  }
  // Set before the window is shown, because the procedure leaves messages to the default handling
  // until this handle matches.
  m_h_Window = h;
  RECT so_Client{};
  GetClientRect(h, &so_Client);
  m_i_Width = so_Client.right;
  m_i_Height = so_Client.bottom;
  HDC h_DC = GetDC(h);
  SetTextAlign(h_DC, TA_BASELINE);
  HGDIOBJ h_Old = SelectObject(h_DC, GetStockObject(SYSTEM_FONT));
  SIZE so_Size{};
  GetTextExtentPoint32W(h_DC, u"1", 1, &so_Size);
  // The width of one digit serves for all of them when v_Draw adds up the width of the number.
  m_i_DigitWidth = so_Size.cx;
  GetTextExtentPoint32W(h_DC, u"%", 1, &so_Size);
  m_i_PercentWidth = so_Size.cx;
  TEXTMETRICW so_Metrics{};
  GetTextMetricsW(h_DC, &so_Metrics);
  // Centres the text's height: with a client height of 20, ascent 13 and descent 3, the 4 spare
  // pixels are split and the baseline is 13 + 2 = 15.
  m_i_Baseline = so_Metrics.tmAscent + (m_i_Height - so_Metrics.tmAscent - so_Metrics.tmDescent) / 2;
  SelectObject(h_DC, h_Old);
  ReleaseDC(h, h_DC);
  ShowWindow(h, SW_SHOWNA);
}

void CT_ProgressIndicator::v_SetPercent(unsigned n_Percent)
{
  if (n_Percent == m_n_Percent)
    return;
  m_n_Percent = n_Percent;
  if (!m_h_Window)
    return;
  // Draws directly instead of invalidating, so the new value appears even while the caller is busy
  // and dispatches no messages.
  HDC h_DC = GetDC(m_h_Window);
  v_Draw(h_DC);
  ReleaseDC(m_h_Window, h_DC);
}

// Splits the width into side-by-side spans at the text's start x, its end x + t and the bar's end
// b. With a width of 200, digits of 8 and a "%" of 12, 50 % gives t = 28, x = 86 and b = 100, so
// the colours swap inside the text, 14 pixels after it starts.
void CT_ProgressIndicator::v_Draw(HDC h_DC) const
{
  const int w = m_i_Width, h = m_i_Height;
  const std::string o_Digits = std::to_string(m_n_Percent);
  std::u16string o_Text(o_Digits.begin(), o_Digits.end());
  o_Text += u'%';
  const int t = static_cast<int>(o_Digits.size()) * m_i_DigitWidth + m_i_PercentWidth;
  const int x = (w - t) / 2;
  // Past 100 % the bar ends at the window's edge.
  const int b = static_cast<int>(std::min<uint64_t>(uint64_t{m_n_Percent} * static_cast<uint64_t>(w) / 100, w));

  HGDIOBJ h_OldFont = SelectObject(h_DC, GetStockObject(SYSTEM_FONT));
  const UINT n_OldAlign = SetTextAlign(h_DC, TA_BASELINE);
  // Each call writes the whole string from the same x and lets the rectangle clip it, so a
  // character cut by the bar's end joins up exactly from its two coloured parts.
  const auto v_Text = [&](int x1, int x2, COLORREF n_Fore, COLORREF n_Back) {
    if (x2 <= x1)
      return;
    SetTextColor(h_DC, n_Fore);
    SetBkColor(h_DC, n_Back);
    const RECT so{x1, 0, x2, h};
    ExtTextOutW(h_DC, x, m_i_Baseline, ETO_OPAQUE | ETO_CLIPPED, &so, o_Text.data(), static_cast<UINT>(o_Text.size()),
                nullptr);
  };
  // The bar ends before the text or just at its start, as at 10 % in a width of 200, where b = 20.
  if (b <= x)
  {
    sv_Fill(h_DC, 0, b, h, m_n_Bar);
    sv_Fill(h_DC, b, x, h, m_n_Background);
    v_Text(x, x + t, m_n_Bar, m_n_Background);
    sv_Fill(h_DC, x + t, w, h, m_n_Background);
  }
  else if (b < x + t)
  {
    sv_Fill(h_DC, 0, x, h, m_n_Bar);
    v_Text(x, b, m_n_Background, m_n_Bar);
    v_Text(b, x + t, m_n_Bar, m_n_Background);
    sv_Fill(h_DC, x + t, w, h, m_n_Background);
  }
  else
  {
    // The bar covers the whole text; at 100 % b equals w and the last fill is empty.
    sv_Fill(h_DC, 0, x, h, m_n_Bar);
    v_Text(x, x + t, m_n_Background, m_n_Bar);
    sv_Fill(h_DC, x + t, b, h, m_n_Bar);
    sv_Fill(h_DC, b, w, h, m_n_Background);
  }
  SetTextAlign(h_DC, n_OldAlign);
  SelectObject(h_DC, h_OldFont);
}

LRESULT CALLBACK CT_ProgressIndicator::sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (spco_CreatedObject)
  {
    if (n_Message == WM_CREATE)
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(spco_CreatedObject));
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  auto* pco = reinterpret_cast<CT_ProgressIndicator*>(GetWindowLongPtrW(h_Window, 0));
  if (!pco || pco->m_h_Window != h_Window)
    return DefWindowProcW(h_Window, n_Message, w, l);
  switch (n_Message)
  {
  case WM_PAINT:
  {
    PAINTSTRUCT so_Paint;
    HDC h_DC = BeginPaint(h_Window, &so_Paint);
    pco->v_Draw(h_DC);
    EndPaint(h_Window, &so_Paint);
    return 0;
  }
  case WM_NCDESTROY:
    // The parent's destruction takes this child with it. Forgetting the handle keeps the
    // destructor from destroying it again and v_SetPercent from drawing on it.
    pco->m_h_Window = nullptr;
    return DefWindowProcW(h_Window, n_Message, w, l);
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}
