// CT_FrameworkDialog<TBase>: a dialog or property page run by the framework
// (TBase is CDialog or CPropertyPage, or a class derived from one) that has
// the dialog base's services as well: the status strip, numeric fields,
// sliders, list helpers, help and dropped files.
//
// It is built from a numbered template (the framework loads it from the
// resource handle) and the dialog base's integer constructor: pass 1 for a
// dialog with its own status strip, 0 for a property page, which reports
// through the main window's status line.
//
// Initialisation (OnInitDialog) runs in this order: the framework's own (the
// controls filled from the members), then the dialog base attached to the
// window (v_InitDialog with the program's instance), every control given
// the system's default font, and the strip made when one was asked for. A
// derived class overrides OnInitDialog, calls this one first and builds its
// sliders after it.
//
// Messages: the message maps come first (OK and Cancel are the framework's,
// so OnOK reads the controls back); what they leave goes to the dialog base's
// handlers: WM_COMMAND to vb_Command (EN_CHANGE of a registered numeric
// field checks it), WM_HSCROLL and WM_VSCROLL to vb_Scroll, WM_DROPFILES to
// vb_DropFiles and any other message to vb_OtherMessage (WM_SIZE keeps the
// strip at the bottom). A handler's nonzero answer is the message's result;
// zero leaves the message to the dialog manager. Nothing reaches the
// handlers before the window is attached.
//
// Header only: a program that uses it links the framework (QuelixMFC) and
// the window utilities. GUI thread only, as both are.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include "Platform/MFC/Dialog.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/GDI/Gdi.h"

#include <utility>

template <class TBase>
class CT_FrameworkDialog : public TBase, public CT_Dialog
{
public:
  // The framework class's own arguments follow the strip flag, the template
  // id first (CDialog: id and parent; CPropertyPage: id and caption id).
  template <class... A>
  explicit CT_FrameworkDialog(int b_WithMessageWindow, A&&... ao_Args)
    : TBase(std::forward<A>(ao_Args)...), CT_Dialog(b_WithMessageWindow)
  {
  }

  BOOL OnInitDialog() override
  {
    const BOOL b_Result = TBase::OnInitDialog();
    v_InitDialog(AfxGetInstanceHandle(), this->m_hWnd, nullptr);
    v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    vv_CreateMessageWindow();  // nothing without the strip flag
    return b_Result;
  }

  BOOL OnWndMsg(UINT n_Message, WPARAM w, LPARAM l, LRESULT* pi_Result) override
  {
    if (TBase::OnWndMsg(n_Message, w, l, pi_Result))
      return TRUE;
    if (m_h_Dialog == nullptr || m_h_Dialog != this->m_hWnd)
      return FALSE;
    int i_Answer = 0;
    switch (n_Message)
    {
    case WM_COMMAND:
      i_Answer = vb_Command(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      i_Answer = vb_Scroll(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
      break;
    case WM_DROPFILES:
      i_Answer = vb_DropFiles(w, l);
      break;
    default:
      i_Answer = vb_OtherMessage(n_Message, w, l);
      break;
    }
    *pi_Result = i_Answer;
    return i_Answer != 0;
  }
};
