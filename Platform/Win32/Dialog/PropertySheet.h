// Property sheets: a dialog of pages under a tab control, with OK, Cancel,
// Apply and Help, built on the dialog manager. The records are shaped as
// the system's PROPSHEETHEADER and PROPSHEETPAGE (W form); framework
// classes for sheets and pages sit on them.
//
// The sheet (class "#32770") holds the tab control (id 0x3020, one tab per
// page, the page's pszTitle or its template's title), the pages, and the
// buttons IDOK "OK", IDCANCEL "Cancel", ID_APPLY_NOW "&Apply" (left out with
// PSH_NOAPPLYNOW; disabled until a page sends PSM_CHANGED) and IDHELP
// "Help" (with PSH_HASHELP; enabled for a page with PSP_HASHELP), their
// texts those of the header's hInstance module in its language (OwnTexts.h).
// A page reaches them through its parent (GetDlgItem(GetParent(page), IDOK)).
//
// A page is a child dialog made from its template when it is first shown
// (pResource with PSP_DLGINDIRECT, else the DIALOG resource pszTemplate of
// hInstance's module, read when the page record is taken): its procedure gets WM_INITDIALOG then, with the page's
// PROPSHEETPAGEW copy in lParam (lParam of the record in its lParam field).
// A page never shown is never made, and never hears a notification.
//
// Notifications reach the page as WM_NOTIFY with a PSHNOTIFY (hdr.hwndFrom
// the sheet); the page answers through DWLP_MSGRESULT:
//   - PSN_SETACTIVE when it is shown (answer not used);
//   - PSN_KILLACTIVE before another page is shown, and before OK or Apply:
//     TRUE refuses, the page stays shown and keeps the focus;
//   - PSN_APPLY (lParam TRUE for OK, FALSE for Apply) to every made page, in
//     page order, after the shown page accepted PSN_KILLACTIVE:
//     PSNRET_INVALID stops there, PSNRET_INVALID_NOCHANGEPAGE also shows
//     that page; when all accept, OK ends the sheet and Apply disables the
//     Apply button;
//   - PSN_QUERYCANCEL on Cancel (TRUE refuses), then PSN_RESET to every made
//     page, and the sheet ends;
//   - PSN_HELP to the shown page on Help.
// Ctrl+Tab and Ctrl+PgDn show the next page, Ctrl+Shift+Tab and Ctrl+PgUp
// the previous one (going round), through the sheet's loop: the modal run,
// or PSM_ISDIALOGMESSAGE for a modeless sheet.
//
// PropertySheetW runs the sheet modally (owner disabled) and answers 1 when
// OK ended it after changes were applied (by OK or an earlier Apply), 0
// otherwise, -1 for a header it cannot use (no pages, a page without a
// template, dwSize 0; ERROR_INVALID_PARAMETER). With PSH_MODELESS it
// answers the sheet's window, which the caller destroys; its loop passes
// each message to PSM_ISDIALOGMESSAGE first. GUI thread only.
#pragma once

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Window.h"
#include "Platform/Win32/Win32Export.h"

struct st_PropSheetPage;
using HPROPSHEETPAGE = st_PropSheetPage*;

struct PROPSHEETPAGEW;
// Called with PSPCB_CREATE (answer 0 refuses the page) before the page is
// made and PSPCB_RELEASE when the sheet goes.
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);

struct PROPSHEETPAGEW
{
  DWORD dwSize;
  DWORD dwFlags;  // PSP_*
  HINSTANCE hInstance;
  // The page's template: in memory with PSP_DLGINDIRECT, else the DIALOG
  // resource of that name (MAKEINTRESOURCE or text) in hInstance's module.
  union
  {
    const DLGTEMPLATE* pResource;
    const WCHAR* pszTemplate;
  };
  HICON hIcon;            // not shown
  const WCHAR* pszTitle;  // with PSP_USETITLE; else the template's title
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;  // with PSP_USECALLBACK
  UINT* pcRefParent;             // not used
};

// Called with PSCB_INITIALIZED once the sheet is made (with PSH_USECALLBACK).
using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);

struct PROPSHEETHEADERW
{
  DWORD dwSize;
  DWORD dwFlags;  // PSH_*
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;  // not shown
  const WCHAR* pszCaption;
  UINT nPages;
  UINT nStartPage;
  // With PSH_PROPSHEETPAGE the records, each ppsp[i].dwSize bytes apart;
  // otherwise phpage, pages made by CreatePropertySheetPageW.
  const PROPSHEETPAGEW* ppsp;
  HPROPSHEETPAGE* phpage;
  PFNPROPSHEETCALLBACK pfnCallback;
};

struct PSHNOTIFY
{
  NMHDR hdr;
  LPARAM lParam;
};

// Header flags.
constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;  // caption "Properties for " + pszCaption
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
// Page flags.
constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USECALLBACK = 0x0080;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;
constexpr UINT PSCB_INITIALIZED = 1;

// Ids of the sheet's own controls.
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int ID_PSTAB = 0x3020;

// Notifications to the pages.
constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// Messages to the sheet.
constexpr UINT PSM_SETCURSEL = WM_USER + 101;      // wParam the index, or lParam the page handle
constexpr UINT PSM_CHANGED = WM_USER + 104;        // wParam the page's window
constexpr UINT PSM_UNCHANGED = WM_USER + 109;      // wParam the page's window
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;  // Cancel reads "Close", Apply is disabled
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;    // wParam PSBTN_*; done after the message returns
constexpr UINT PSM_SETTITLEW = WM_USER + 120;      // wParam PSH_PROPTITLE or 0, lParam the text
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;  // lParam the MSG; TRUE when it was the sheet's
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
constexpr WPARAM PSBTN_HELP = 6;

// A page record copied for a header without PSH_PROPSHEETPAGE; the sheet
// destroys the pages it was given when it goes. Null for a record without
// a template (ERROR_INVALID_PARAMETER), or whose resource template is
// missing or damaged (the resource errors of Dialog.h).
QLX_WIN32_API HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* pso_Page);
// For a page never given to a sheet.
QLX_WIN32_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE h_Page);
QLX_WIN32_API INT_PTR PropertySheetW(const PROPSHEETHEADERW* pso_Header);
