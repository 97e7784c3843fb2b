// The standard controls: "BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "STATIC",
// "msctls_trackbar32" and "SysTabControl32" windows.
//
// A control keeps its whole state (text, items with their data, selection,
// check state, limits, styles) in its own object and shows it through a
// stock Qt widget laid over its client area. The widget never takes input:
// keys and clicks reach the control as messages through the window layer's
// focus and capture, so every notification the parent hears is decided
// here, by the rules the dialogs' logic depends on (docs/win32-notifications.md
// lists them as one table):
//   - a change made by a message is silent, except a single-line edit's
//     WM_SETTEXT, which sends EN_UPDATE and EN_CHANGE;
//   - a user action sends WM_COMMAND (id in the low word of wParam, the code
//     in the high word, the control in lParam) to the parent: BN_CLICKED,
//     EN_UPDATE then EN_CHANGE per change typed, EN_MAXTEXT when the limit
//     refuses a key, LBN_SELCHANGE and LBN_DBLCLK (with LBS_NOTIFY only),
//     CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK or CBN_SELENDCANCEL and
//     CBN_CLOSEUP, and CBN_EDITUPDATE then CBN_EDITCHANGE while typing;
//   - a trackbar the user moves sends WM_HSCROLL (WM_VSCROLL when TBS_VERT)
//     with a TB_* code, its position already moved; a tab control the user
//     clicks sends WM_NOTIFY TCN_SELCHANGING (an answer TRUE refuses) and
//     then TCN_SELCHANGE.
// The procedure of a control may be replaced (GWLP_WNDPROC) and called on
// with CallWindowProc, as with any window.
//
// GUI thread only. QLX_RegisterControls registers the classes for every
// instance; it may be called any number of times.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/Win32Export.h"

// Class names.
inline constexpr const WCHAR* WC_BUTTON = u"BUTTON";
inline constexpr const WCHAR* WC_EDIT = u"EDIT";
inline constexpr const WCHAR* WC_LISTBOX = u"LISTBOX";
inline constexpr const WCHAR* WC_STATIC = u"STATIC";
inline constexpr const WCHAR* WC_COMBOBOX = u"COMBOBOX";
inline constexpr const WCHAR* TRACKBAR_CLASSW = u"msctls_trackbar32";
inline constexpr const WCHAR* WC_TABCONTROLW = u"SysTabControl32";

constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi)
{
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// A control asks its parent for the colours it paints with (wParam its DC,
// lParam the control); the brush answered fills its background.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;

// WM_GETDLGCODE's answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Buttons. The low four style bits are the kind.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
// BN_SETFOCUS, BN_KILLFOCUS and BN_DBLCLK too (a radio button always
// sends BN_DBLCLK).
constexpr DWORD BS_NOTIFY = 0x4000;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr LRESULT BST_PUSHED = 4;
constexpr LRESULT BST_FOCUS = 8;
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DBLCLK = 5;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// Edits.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
// EM_GETSEL answers the start in the low word and the end in the high word
// (and writes them to the DWORDs wParam and lParam point to, when given).
// EM_SETSEL: wParam start, lParam end; -1 for the start takes the selection
// away, an end of -1 means the end of the text.
// EM_UNDO and WM_UNDO answer TRUE when they undid; EM_REPLACESEL's
// wParam TRUE keeps the change for EM_UNDO.
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_REPLACESEL = 0x00C2;
// wParam characters; 0 means the largest limit. Limits typing only.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;

// List boxes.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
// The vertical bar of a list made with WS_VSCROLL stays, disabled, while the
// items fit.
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
// wParam the count, lParam the int stops in dialog units; FALSE without
// LBS_USETABSTOPS or for stops that do not rise.
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;  // wParam the width in pixels
constexpr UINT LB_SETTOPINDEX = 0x0197;
// wParam the index, lParam the RECT to fill: the item as drawn, in client coordinates.
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// Combo boxes: a CBS_DROPDOWNLIST one shows the chosen item, a CBS_DROPDOWN
// one has a field the user may type into. The list drops with a click, F4
// or Alt+Down; while it is dropped, the arrows choose and Enter (or a
// click, or F4) closes it with CBN_SELENDOK, Esc with CBN_SELENDCANCEL.
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
// CB_GETEDITSEL answers the start in the low word, the end in the high
// word; CB_SETEDITSEL takes them so in lParam.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// Trackbars. A key moves the thumb by a line (the arrows), a page (Page Up
// and Page Down) or to an end (Home, End), each followed by TB_ENDTRACK at
// the release; a press on the thumb drags it (TB_THUMBTRACK at the press
// and each move, TB_THUMBPOSITION and TB_ENDTRACK at the release), a press
// on the channel beside it moves it a page toward the point, no further
// (TB_PAGEUP or TB_PAGEDOWN, TB_ENDTRACK at the release). The high word of wParam carries the
// position with TB_THUMBTRACK and TB_THUMBPOSITION; lParam is the trackbar.
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;        // lParam the position
constexpr UINT TBM_SETRANGE = WM_USER + 6;      // lParam: low word min, high word max
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;   // lParam
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;   // lParam
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;  // lParam; answers the old size
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;  // lParam; answers the old size
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// WM_NOTIFY's lParam starts with this header.
struct NMHDR
{
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// Tab controls.
struct TCITEMW
{
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR* pszText;
  int cchTextMax;  // for TCM_GETITEMW
  int iImage;
  LPARAM lParam;
};
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_DELETEITEM = 0x1308;
constexpr UINT TCM_DELETEALLITEMS = 0x1309;
// wParam the index, lParam the RECT to fill (client coordinates).
constexpr UINT TCM_GETITEMRECT = 0x130A;
// wParam FALSE: the window rectangle in lParam becomes the page area under
// the tabs; TRUE: the page area becomes the window rectangle for it.
constexpr UINT TCM_ADJUSTRECT = 0x1328;
// The rows the tabs take now.
constexpr UINT TCM_GETROWCOUNT = 0x132C;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_GETITEMW = 0x133C;
constexpr UINT TCM_SETITEMW = 0x133D;
constexpr UINT TCM_INSERTITEMW = 0x133E;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// Static labels. The low five bits are the kind.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;

QLX_WIN32_API void QLX_RegisterControls();
