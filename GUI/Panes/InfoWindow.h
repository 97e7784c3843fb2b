// CT_LV_InfoWindow: the pane that shows the system fields of the found TU
// (dates, users, usage count) as label and value lines, then each attribute
// and each text field as "name: value"; and, for every list of TUs, the
// writing of one TU's information into a multi-font control and the TU
// information popup.
//
// System fields (codes as the TU record keeps them): 1 creation date, 16
// creation user, 2 change date, 32 change user, 4 last-usage date, 8 usage
// count, always shown in that order. Labels come from the dialog
// language's texts 4098-4103; label widths are measured with the system
// default font at 96 dpi (the pinned face), so they are the same on every
// machine.
//
// Popup: a bordered window of 280 x 100 pixels at y + 20 below the point,
// opened above the point instead when its laid-out text would reach the
// bottom of the screen (so_PlacePopup, a pure function); it closes at the
// first focus loss or key. At most one popup is open; opening another
// closes the first.
//
// Failure: a popup that cannot be registered or created leaves the pending
// error with the location; nothing else fails. GUI thread only: the label
// widths and the popup are module statics.
#pragma once

#include "GUI/Panes/LVWindow.h"

#include "Platform/Basis/Strings/String.h"

class CT_MessageWindow;
class CT_MultiFontControl;
class CT_TURecord;

class CT_LV_InfoWindow : public CT_LV_Window
{
  QLX_TYPE(CT_LV_InfoWindow)
public:
  // The codes in display order, and every code at once.
  static constexpr unsigned san_FieldOrder[6] = {1, 16, 2, 32, 4, 8};
  static constexpr unsigned sn_AllFields = 63;
  // The popup's size before its text is laid out, and its distance from the point.
  static constexpr int si_PopupWidth = 280, si_PopupHeight = 100, si_PopupOffset = 20;
  static constexpr COLORREF sn_LabelGrey = 0x7F7F7F;

  CT_LV_InfoWindow();
  // The prototype object of the type record.
  explicit CT_LV_InfoWindow(CT_Type* pco_Type);
  ~CT_LV_InfoWindow() override;

  // The string id of a system field's label; 0 for another code.
  static unsigned sn_GetSystemFieldLabel(unsigned n_Code);
  // Measures the widest label of the mask's codes (+ 5) and the width of a
  // date with time; the main frame calls it again after the dialog
  // language changed.
  static void sv_MeasureLabels(unsigned n_Mask);
  static unsigned sn_GetLabelWidth();
  static unsigned sn_GetDateWidth();

  // The pane's control (no TU list), interactive, in the background colour.
  void v_Create(HWND h_Parent, COLORREF n_Background);
  // Empties the pane and lays out one label line with an empty value for
  // every code of the mask.
  void v_SetSystemFields(unsigned n_Mask);
  unsigned n_GetSystemFields() const { return m_n_Mask; }
  // Fills the values of the kept fields and replaces the attribute and
  // text-field lines by the record's; b_Time shows dates with their time.
  void v_ShowTU(const CT_TURecord* pcco_Record, bool b_Time);

  // Writes the TU's fields that its TM keeps, then its attributes and text
  // fields, into the control: mode 1 as paragraphs (label, then value
  // indented by the label width), mode 0 running on in the current
  // paragraph with the names in grey. Dates always carry their time. The
  // fields go in front of pv_Before (null appends).
  static void sv_WriteTUInfo(const CT_TURecord* pcco_Record, CT_MultiFontControl* pco_Control, int i_Mode,
                             CT_MessageWindow* pco_MessageWindow, void* pv_Before = nullptr);

  // Where the popup goes: its top and its height, for the point (x, y), the
  // height of its laid-out text and the usable screen height.
  struct st_PopupPlace
  {
    int i_Top;
    int i_Height;
  };
  static st_PopupPlace so_PlacePopup(int y, int i_TextHeight, int i_Border, int i_ScreenHeight);
  // Opens the popup for the record at the screen point (x, y), owned by the
  // parent; answers its window, null on failure.
  static HWND sh_ShowTUPopup(HWND h_Parent, const CT_TURecord* pcco_Record, int x, int y);
  // The open popup, or null.
  static HWND sh_GetPopup();

private:
  static LRESULT CALLBACK sl_PopupProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);

  unsigned m_n_Mask = 0;
  void* m_pv_FirstLine = nullptr;  // first attribute or text-field line; null when none
  CT_UString m_o_Typeface;
  int m_i_Points = 8;
};
