/*
 * Shows a framed picture with a version caption below it, as a modeless dialog. Create runs
 * OnInitDialog before it returns, and the picture, the window size and the caption text are all
 * made there. The return value of OnInitDialog only settles the keyboard focus, so a failure is
 * left in m_b_PictureFailed, where b_Create finds it and takes the window down again. OnPaint
 * draws just the frame.
 */
#include "GUI/Panes/SplashWindow.h"

#include "GUI/Shell/LVGlobals.h"
#include "TranslationMemory/AppError.h"

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/User/Paint.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr unsigned sn_CaptionText = 4193;
constexpr UINT sn_Picture16Colours = 10300;
constexpr UINT sn_Picture = 10301;
}  // namespace

BEGIN_MESSAGE_MAP(CT_LV_SplashWindow, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CT_LV_SplashWindow::CT_LV_SplashWindow() : CDialog(sn_Template, nullptr) {}

CT_LV_SplashWindow::~CT_LV_SplashWindow()
{
  // The window goes while the object is still whole. m_po_Picture is freed after this body, when
  // its child window is already gone.
  if (m_hWnd != nullptr)
    DestroyWindow();
}

bool CT_LV_SplashWindow::b_Create(CWnd* pco_Parent)
{
  // Has to be reset before Create, which already runs OnInitDialog and may set it.
  m_b_PictureFailed = false;
  if (!Create(sn_Template, pco_Parent))
    return false;
  if (m_b_PictureFailed)
  {
    QLX_ADD_LOCATION();
    DestroyWindow();
    return false;
  }
  return true;
}

BOOL CT_LV_SplashWindow::OnInitDialog()
{
  CDialog::OnInitDialog();
  CT_Dialog::sv_SetFont(m_hWnd, static_cast<HFONT>(CT_FontManager::spcco_GetSystemDefaultFont()->pv_GetHandle()));

  m_po_Picture =
    std::make_unique<CT_BigBitmap>(AfxGetInstanceHandle(), sn_Picture16Colours, sn_Picture, m_i_Border, nullptr);
  if (!m_po_Picture->Create(CT_BigBitmap::sqcuz_GetClassName(), u"Bitmap", WS_CHILD | WS_VISIBLE, RECT{}, this,
                            sn_PictureId))
  {
    QLX_ADD_LOCATION();
    m_po_Picture.reset();
    m_b_PictureFailed = true;
    return TRUE;
  }

  // The window fits the picture, the frame and the caption, whatever the template's size.
  const HWND h_Caption = ::GetDlgItem(m_hWnd, sn_CaptionId);
  RECT so_Caption{};
  ::GetWindowRect(h_Caption, &so_Caption);
  // The rectangle is in screen coordinates, but only its height is used, so it needs no
  // conversion.
  const int i_CaptionHeight = so_Caption.bottom - so_Caption.top;
  const int i_Width = m_po_Picture->i_GetWidth();
  // A picture of 400 by 300 with a caption 16 high gives 406 by 336. The position is left alone
  // here, because centring needs the final size.
  SetWindowPos(m_hWnd, nullptr, 0, 0, i_Width + 2 * m_i_Border + 2, m_po_Picture->i_GetHeight() + i_CaptionHeight + 20,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT so_Client{};
  ::GetClientRect(m_hWnd, &so_Client);
  const int x = m_i_Border + 8;
  ::MoveWindow(h_Caption, x, so_Client.bottom - 7 - i_CaptionHeight, i_Width - x, i_CaptionHeight, TRUE);
  CT_Dialog::sv_CenterDialog(m_hWnd, nullptr);

  // "2.2.4.78": the build is its last number.
  const char* qccz_Version = sqccz_GetVersionString();
  const char* qccz_Build = std::strrchr(qccz_Version, '.');
  // A version without a dot gives build 0.
  const int i_Build = qccz_Build != nullptr ? std::atoi(qccz_Build + 1) : 0;
  HINSTANCE h_Texts = CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle();
  if (CT_LoadString::sqcuz_FindString(h_Texts, sn_CaptionText) == nullptr)
    h_Texts = nullptr;  // a dialog language without the text: the program's own
  CT_UString o_Caption;
  // Each byte becomes one UTF-16 unit, which is right for ASCII text such as digits and dots.
  const std::u16string o_Version(qccz_Version, qccz_Version + std::strlen(qccz_Version));
  CT_LoadString::sv_LoadStringVA(&o_Caption, h_Texts, sn_CaptionText, o_Version.c_str(), i_Build);
  ::SetWindowTextW(h_Caption, o_Caption.qcuz_GetString());
  return TRUE;
}

void CT_LV_SplashWindow::OnPaint()
{
  PAINTSTRUCT so_Paint;
  const HDC h_Dc = BeginPaint(m_hWnd, &so_Paint);
  if (h_Dc != nullptr)
  {
    RECT so{};
    ::GetClientRect(m_hWnd, &so);
    const HPEN h_Pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    const HGDIOBJ h_OldPen = SelectObject(h_Dc, h_Pen);
    const HGDIOBJ h_OldBrush = SelectObject(h_Dc, GetStockObject(NULL_BRUSH));
    // One hollow rectangle per pixel of border, each a pixel further in. The null brush keeps the
    // inside unpainted.
    for (int i = 0; i < m_i_Border; ++i)
      Rectangle(h_Dc, so.left + i, so.top + i, so.right - i, so.bottom - i);
    SelectObject(h_Dc, h_OldBrush);
    // The pen must be out of the device context before it can be deleted.
    SelectObject(h_Dc, h_OldPen);
    DeleteObject(h_Pen);
  }
  EndPaint(m_hWnd, &so_Paint);
}
