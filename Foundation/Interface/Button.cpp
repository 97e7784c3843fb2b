// The subclassed push button (Button.h).
#include "Foundation/Interface/Button.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

// Wraps a Win32 button window in an object and turns some of its messages into notifications.
// v_Create makes the window, links it to the object through a window property and swaps in
// sl_ButtonProc, which speaks and then calls the procedure saved in m_pf_Previous. The other
// methods mostly send one message or call to m_h_Window. That handle is null before creation and
// again once the window is gone, so it tells the destructor whether there is anything to undo.
QLX_DEFINE_TYPE(CT_Button, CT_Forum)

namespace
{
CT_Button so_Prototype(&CT_Button::sco_Type);
const WCHAR sqcz_Property[] = u"QZ";
}  // namespace

CT_Button::CT_Button(HINSTANCE h_Instance) : m_h_Instance(h_Instance) {}

CT_Button::CT_Button(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_Button::~CT_Button()
{
  // The link is undone before DestroyWindow, because the messages sent during destruction would
  // otherwise reach sl_ButtonProc and speak from a half-destroyed object.
  if (m_h_Window)
  {
    HWND h = m_h_Window;
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pf_Previous));
    RemovePropW(h, sqcz_Property);
    m_h_Window = nullptr;
    DestroyWindow(h);
  }
  // The font goes back last, since the window uses it until it is destroyed.
  CT_FontManager::sv_Fire(m_pcco_Font);
}

void CT_Button::v_Create(HWND h_Parent, const CT_String* pcco_Text, unsigned n_Style, int x, int y, unsigned n_Width,
                         unsigned n_Height, HMENU h_Id)
{
  QLX_RegisterControls();
  HWND h = CreateWindowExW(0, WC_BUTTON, nullptr, n_Style | WS_CHILD | WS_VISIBLE, x, y, static_cast<int>(n_Width),
                           static_cast<int>(n_Height), h_Parent, h_Id, m_h_Instance, nullptr);
  if (!h)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), u"A button cannot be made");
    QLX_ADD_LOCATION();
    return;
  }
  m_h_Window = h;
  // v_SetText does nothing while m_h_Window is null, so the handle has to be stored first.
  if (pcco_Text)
    v_SetText(pcco_Text);
  m_h_Parent = h_Parent;
  m_h_Id = h_Id;
  // The property must be in place before the procedure is swapped: sl_ButtonProc finds the object
  // through it and sends messages without it to DefWindowProcW, bypassing the button's own
  // procedure.
  SetPropW(h, sqcz_Property, this);
  m_pf_Previous =
    reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&sl_ButtonProc)));

  CT_UString o_Face;
  int i_Points = 0;
  CT_FontManager::sv_GetSystemDefaultFont(&o_Face, &i_Points);
  if (!m_pcco_Font)
    m_pcco_Font = CT_FontManager::spco_Hire(&o_Face, 0, static_cast<unsigned>(i_Points), false, false, false, false);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_pcco_Font->pv_GetHandle()), TRUE);
  ShowWindow(h, SW_SHOWNA);
}

void CT_Button::v_SetText(const CT_String* pcco_Text)
{
  if (!m_h_Window)
    return;
  CT_UString o_Text;
  o_Text.v_Set(pcco_Text);
  SetWindowTextW(m_h_Window, o_Text.qcuz_GetString());
}

void CT_Button::v_Press()
{
  // BM_SETSTATE changes the pushed look; it does not click the button.
  SendMessageW(m_h_Window, BM_SETSTATE, 1, 0);
}
void CT_Button::v_Release()
{
  SendMessageW(m_h_Window, BM_SETSTATE, 0, 0);
}
void CT_Button::v_SetCheck(int i_Check)
{
  SendMessageW(m_h_Window, BM_SETCHECK, static_cast<WPARAM>(i_Check), 0);
}
int CT_Button::b_GetCheck() const
{
  // A three-state button can also answer 2 (BST_INDETERMINATE), so the result is not strictly 0 or
  // 1.
  return static_cast<int>(SendMessageW(m_h_Window, BM_GETCHECK, 0, 0));
}
void CT_Button::v_Enable(bool b_Enable)
{
  EnableWindow(m_h_Window, b_Enable ? TRUE : FALSE);
}
bool CT_Button::b_IsEnabled() const
{
  return m_h_Window && IsWindowEnabled(m_h_Window);
}
bool CT_Button::b_HasFocus() const
{
  // GetFocus may return null, which would equal the null handle of an uncreated button; the first
  // test rules that out.
  return m_h_Window && GetFocus() == m_h_Window;
}
void CT_Button::v_SetFocus()
{
  SetFocus(m_h_Window);
}

void CT_Button::v_SetWindowPos(unsigned x, unsigned y, unsigned n_Width, unsigned n_Height, unsigned n_Flags)
{
  // The casts bring back negative positions: 0xFFFFFFFF becomes -1. The null second argument
  // equals HWND_TOP, so the button moves to the top of the Z order unless n_Flags holds
  // SWP_NOZORDER.
  SetWindowPos(m_h_Window, nullptr, static_cast<int>(x), static_cast<int>(y), static_cast<int>(n_Width),
               static_cast<int>(n_Height), n_Flags);
}

LRESULT CALLBACK CT_Button::sl_ButtonProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  auto* pco = static_cast<CT_Button*>(GetPropW(h_Window, sqcz_Property));
  if (!pco)
    return DefWindowProcW(h_Window, n_Message, w, l);
  // Kept before speaking: a listener may delete the button, which puts the
  // original procedure back.
  const WNDPROC pf_Previous = pco->m_pf_Previous;
  switch (n_Message)
  {
  case WM_SETFOCUS:
    pco->vv_Speak(nullptr, sn_NotifyFocus, h_Window, 1);
    break;
  case WM_KILLFOCUS:
    pco->vv_Speak(nullptr, sn_NotifyFocus, h_Window, 0);
    break;
  case WM_KEYDOWN:
    pco->vv_Speak(nullptr, sn_NotifyKey, static_cast<unsigned>(w));
    break;
  case WM_MOUSEMOVE:
    pco->vv_Speak(nullptr, sn_NotifyMouseMove);
    break;
  case WM_NCDESTROY:
    // This is the window's last message. Clearing the handle keeps the destructor from touching a
    // dead window.
    RemovePropW(h_Window, sqcz_Property);
    pco->m_h_Window = nullptr;
    break;
  default:
    break;
  }
  return CallWindowProcW(pf_Previous, h_Window, n_Message, w, l);
}
