// CT_Button: a standard push button (window class "BUTTON") whose focus
// changes, key presses and mouse moves become notifications, spoken with
// the button as speaker:
//   3000 focus gained (1) or lost (0): button window, 1 or 0
//   3001 a key goes down while the button has the focus: virtual key
//   3002 the mouse moves over the button
// The button's procedure is replaced (SetWindowLongPtr, GWLP_WNDPROC); every
// message is spoken first and then handed to the original procedure, whose
// answer is returned. The window property "QZ" holds the object.
//
// A button destroyed with its parent leaves an object without window; its
// destructor then only gives its font back. A failed creation leaves the
// system error pending with the location and hires no font. GUI thread only.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/User/Messages.h"

class CT_LogicalFont;

class QLX_INTERFACE_API CT_Button : public virtual CT_Forum
{
  QLX_TYPE(CT_Button)
public:
  enum : unsigned
  {
    sn_NotifyFocus = 3000,
    sn_NotifyKey = 3001,
    sn_NotifyMouseMove = 3002,
  };

  // An uncreated button.
  explicit CT_Button(HINSTANCE h_Instance);
  // The prototype object of the type record.
  explicit CT_Button(CT_Type* pco_Type);
  CT_Button(const CT_Button&) = delete;
  CT_Button& operator=(const CT_Button&) = delete;
  // Puts the original procedure back and destroys a window that still
  // exists; gives the font back.
  ~CT_Button() override;

  // Makes and subclasses the button (style | WS_CHILD | WS_VISIBLE) and sets
  // the system default font on it; a null text leaves it without title.
  void v_Create(HWND h_Parent, const CT_String* pcco_Text, unsigned n_Style, int x, int y, unsigned n_Width,
                unsigned n_Height, HMENU h_Id);
  void v_SetText(const CT_String* pcco_Text);
  void v_Press();
  void v_Release();
  void v_SetCheck(int i_Check);
  int b_GetCheck() const;
  void v_Enable(bool b_Enable);
  bool b_IsEnabled() const;
  bool b_HasFocus() const;
  void v_SetFocus();
  void v_SetWindowPos(unsigned x, unsigned y, unsigned n_Width, unsigned n_Height, unsigned n_Flags);
  HWND h_GetWindow() const { return m_h_Window; }
  HMENU h_GetChildID() const { return m_h_Id; }

private:
  static LRESULT CALLBACK sl_ButtonProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);

  HINSTANCE m_h_Instance = nullptr;
  WNDPROC m_pf_Previous = nullptr;
  HWND m_h_Parent = nullptr;
  HWND m_h_Window = nullptr;
  HMENU m_h_Id = nullptr;
  const CT_LogicalFont* m_pcco_Font = nullptr;
};
