// The dialog manager: dialogs made from templates in dialog units, run
// modally or modelessly, with the keyboard interface of a desktop dialog.
//
// A template (DLGTEMPLATE below) is our own in-memory record with the
// fields of the system's packed one: the dialog's style, extended style,
// position and size in dialog units, caption, font (used with DS_SETFONT)
// and its items, each with its class name, id, text ("&" marks the
// mnemonic), style (WS_TABSTOP, WS_GROUP) and rectangle in dialog units.
// Compiled resources produce the same records.
//
// Dialog units: the horizontal base unit is the average width of "A".."Z"
// and "a".."z" in the dialog's font (rounded), the vertical one the font's
// text height; x dialog units are x * base / 4 pixels, y units y * base / 8
// (MapDialogRect). Without DS_SETFONT the layer's default font is used.
//
// Making a dialog: the window (class "#32770", procedure DefDlgProc) and
// every item are made, each item gets WM_SETFONT with the dialog's font,
// then the dialog procedure gets WM_INITDIALOG (wParam: the first tab
// stop; answering TRUE gives it the focus). DS_CENTER centres the dialog
// on its owner (else on the screen). A dialog procedure answers TRUE for a
// message it handled (the answer to the sender is DWLP_MSGRESULT then) and
// FALSE to leave it to the manager.
//
// DialogBoxParam and CreateDialogParam make the dialog from the DIALOG
// resource of that name (a number as MAKEINTRESOURCE, or a text compared
// without case) in h_Instance's resources: the program's for null, else the
// module's (a dialog-language module opened at run time included). The
// record's font, when it has one, is the dialog's font. A dialog that is not
// there fails with ERROR_RESOURCE_NAME_NOT_FOUND, a damaged record with
// ERROR_RESOURCE_DATA_NOT_FOUND; the calls answer -1 and null then, and
// nothing is shown. The A forms take the name as ANSI text.
//
// DialogBoxIndirectParamW runs a modal loop: the owner is disabled while it
// runs and enabled again before the call returns; EndDialog (also inside
// WM_INITDIALOG, when the dialog is never shown) ends it and gives the
// value the call returns. -1 when the dialog cannot be made.
//
// IsDialogMessageW gives the dialog's keys their meaning, asking the focus
// control first (WM_GETDLGCODE): Tab and Shift+Tab move over WS_TABSTOP
// controls (an edit reached so selects all its text; a radio button reached
// gives way to the checked button of its group), arrows move within a
// WS_GROUP group (an automatic radio button reached is clicked), Enter
// clicks the focused push button or else the default one (DM_GETDEFID,
// else IDOK; the default frame shows on the focused push button, else on
// the default one) unless the control wants Enter, Esc and the close box send
// IDCANCEL unless an IDCANCEL control exists and is disabled, and Alt+letter
// (or a plain letter the focus control does not take) goes to the control
// with that mnemonic: a button is clicked, a label gives the focus to the
// next tab stop after it.
//
// GUI thread only. A stale handle is refused (0, FALSE or null,
// ERROR_INVALID_WINDOW_HANDLE); an unknown id with ERROR_CONTROL_ID_NOT_FOUND.
#pragma once

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/Win32Export.h"

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

// The dialog's extra words.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));

// Standard command ids: IDOK, IDCANCEL and the other answers of a message
// box (MessageBox.h), and Help.
constexpr int IDHELP = 9;

// The dialog manager's messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;
// wParam: the control to focus (lParam TRUE), or FALSE for the next tab stop
// and TRUE for the previous one (lParam FALSE).
constexpr UINT WM_NEXTDLGCTL = 0x0028;

struct DLGITEMTEMPLATE
{
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
  const WCHAR* windowClass;
  const WCHAR* title;
};

struct DLGTEMPLATE
{
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  const WCHAR* title;
  WORD pointsize;         // with DS_SETFONT
  const WCHAR* typeface;  // with DS_SETFONT
  const DLGITEMTEMPLATE* items;
  WORD cdit;
};

QLX_WIN32_API INT_PTR DialogBoxIndirectParamW(HINSTANCE h_Instance, const DLGTEMPLATE* pso_Template, HWND h_Owner,
                                              DLGPROC pf_Proc, LPARAM l_Init);
QLX_WIN32_API HWND CreateDialogIndirectParamW(HINSTANCE h_Instance, const DLGTEMPLATE* pso_Template, HWND h_Owner,
                                              DLGPROC pf_Proc, LPARAM l_Init);
QLX_WIN32_API INT_PTR DialogBoxParamW(HINSTANCE h_Instance, const WCHAR* qcuz_Name, HWND h_Owner, DLGPROC pf_Proc,
                                      LPARAM l_Init);
QLX_WIN32_API INT_PTR DialogBoxParamA(HINSTANCE h_Instance, const char* qccz_Name, HWND h_Owner, DLGPROC pf_Proc,
                                      LPARAM l_Init);
QLX_WIN32_API HWND CreateDialogParamW(HINSTANCE h_Instance, const WCHAR* qcuz_Name, HWND h_Owner, DLGPROC pf_Proc,
                                      LPARAM l_Init);
QLX_WIN32_API HWND CreateDialogParamA(HINSTANCE h_Instance, const char* qccz_Name, HWND h_Owner, DLGPROC pf_Proc,
                                      LPARAM l_Init);
inline INT_PTR DialogBoxParam(HINSTANCE h, const WCHAR* qcuz_Name, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init)
{
  return DialogBoxParamW(h, qcuz_Name, h_Owner, pf_Proc, l_Init);
}
inline HWND CreateDialogParam(HINSTANCE h, const WCHAR* qcuz_Name, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init)
{
  return CreateDialogParamW(h, qcuz_Name, h_Owner, pf_Proc, l_Init);
}
QLX_WIN32_API BOOL EndDialog(HWND h_Dialog, INT_PTR i_Result);
QLX_WIN32_API LRESULT DefDlgProcW(HWND h_Dialog, UINT n_Message, WPARAM w, LPARAM l);
QLX_WIN32_API BOOL IsDialogMessageW(HWND h_Dialog, MSG* pso_Msg);

// Base units of the default font: horizontal in the low word, vertical in
// the high word.
QLX_WIN32_API LONG GetDialogBaseUnits();
QLX_WIN32_API BOOL MapDialogRect(HWND h_Dialog, RECT* pso_Rect);

QLX_WIN32_API HWND GetNextDlgTabItem(HWND h_Dialog, HWND h_Control, BOOL b_Previous);
QLX_WIN32_API HWND GetNextDlgGroupItem(HWND h_Dialog, HWND h_Control, BOOL b_Previous);

QLX_WIN32_API BOOL SetDlgItemTextW(HWND h_Dialog, int i_Id, const WCHAR* qcuz_Text);
QLX_WIN32_API UINT GetDlgItemTextW(HWND h_Dialog, int i_Id, WCHAR* qu_Text, int i_Max);
QLX_WIN32_API BOOL SetDlgItemInt(HWND h_Dialog, int i_Id, UINT n_Value, BOOL b_Signed);
// *pb_Translated (when given) says whether the text was a number in range.
QLX_WIN32_API UINT GetDlgItemInt(HWND h_Dialog, int i_Id, BOOL* pb_Translated, BOOL b_Signed);
QLX_WIN32_API BOOL CheckDlgButton(HWND h_Dialog, int i_Id, UINT n_Check);
QLX_WIN32_API UINT IsDlgButtonChecked(HWND h_Dialog, int i_Id);
// Checks i_Check and unchecks the others of i_First..i_Last, silently.
QLX_WIN32_API BOOL CheckRadioButton(HWND h_Dialog, int i_First, int i_Last, int i_Check);
