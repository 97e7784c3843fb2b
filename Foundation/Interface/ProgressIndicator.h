// CT_ProgressIndicator: a bordered child window that shows a percentage as a
// bar filled from the left, with the number and "%" centred over it in the
// stock system font. The part of the text over the bar is drawn in the
// background colour on the bar colour, the rest in the bar colour on the
// background colour, so the number stays readable as the bar passes under it.
//
// Callers pass 0 to 100; a larger value draws a full bar with its number and
// nothing outside the window. Setting the value it already shows draws
// nothing. Failures to register the class or create the window set the
// pending error with the location and leave the object without window.
// GUI thread only.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Win32/Types.h"

class QLX_INTERFACE_API CT_ProgressIndicator
{
public:
  CT_ProgressIndicator() = default;
  CT_ProgressIndicator(const CT_ProgressIndicator&) = delete;
  CT_ProgressIndicator& operator=(const CT_ProgressIndicator&) = delete;
  // Destroys the window when it still exists.
  ~CT_ProgressIndicator();

  void v_Create(HINSTANCE h_Instance, HWND h_Parent, int x, int y, unsigned n_Width, unsigned n_Height, COLORREF n_Bar,
                COLORREF n_Background);
  // Draws at once when the value changes.
  void v_SetPercent(unsigned n_Percent);
  unsigned n_GetPercent() const { return m_n_Percent; }
  HWND h_GetWindow() const { return m_h_Window; }

private:
  static LRESULT CALLBACK sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
  void v_Draw(HDC h_DC) const;

  HINSTANCE m_h_Instance = nullptr;
  HWND m_h_Window = nullptr, m_h_Parent = nullptr;
  int m_i_Width = 0, m_i_Height = 0;  // client size
  unsigned m_n_Percent = 0;
  int m_i_DigitWidth = 0, m_i_PercentWidth = 0;  // of "1" and "%"
  int m_i_Baseline = 0;                          // pixels from the top
  COLORREF m_n_Bar = 0, m_n_Background = 0;

  static CT_ProgressIndicator* spco_CreatedObject;
};
