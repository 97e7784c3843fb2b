// The open and save dialog: GetOpenFileName and GetSaveFileName with the
// OPENFILENAME record, run as our own dialog on the layer's controls so
// tests drive it by control id.
//
// The record is the 64-bit layout below. lStructSize must be non-zero (a
// caller may give the 76 bytes of the old 32-bit record); zero fails with
// CDERR_STRUCTSIZE. Paths are POSIX; the W form speaks UTF-16, the A form
// the system ANSI code page (a chosen name the page cannot spell fails with
// FNERR_INVALIDFILENAME).
//
// The dialog (ids as named below): the look-in list (cmb2, the current
// folder and its parents, by name), the list of folders (shown with a
// trailing "/", "../" first unless at the root) and of the files the
// chosen pattern matches (lst1; folders first, then files, each ordered by
// name case-blind; hidden entries left out), the name field (edt1), the
// type list (cmb1, the filter's descriptions), the read-only box (chx1,
// hidden with OFN_HIDEREADONLY, checked from OFN_READONLY), Open or Save
// (IDOK), Cancel and Help (pshHelp, with OFN_SHOWHELP). A double click on a
// folder, or Open with a folder's name, goes into it. The name field takes
// a name in the current folder, a full path, "~/..." for the home folder,
// or a pattern with * or ? that filters the list; with
// OFN_ALLOWMULTISELECT it takes several names each in double quotes (a
// multiple selection in the list fills it so).
//
// On Open or Save, with one name and lpstrDefExt set, a name without an
// extension gets the chosen pattern's extension ("*.log" gives ".log"; a
// pattern such as "*.*" gives none), else lpstrDefExt when it is not empty.
// Then OFN_PATHMUSTEXIST (the folder), OFN_FILEMUSTEXIST (every file) and,
// saving, OFN_OVERWRITEPROMPT (a Yes/No question through the message-box
// service; anything but Yes keeps the dialog open) are checked, the result
// is written, and the hook hears CDN_FILEOK (a non-zero DWLP_MSGRESULT keeps
// the dialog open).
//
// The result in lpstrFile: one full path, nFileOffset at its name and
// nFileExtension after the name's last "." (0 when it has none); with
// OFN_ALLOWMULTISELECT and more than one name, the folder, a NUL, each name
// ended by a NUL and one more NUL, nFileOffset at the first name and
// nFileExtension 0. lpstrFileTitle (when given) gets the (first) name,
// nFilterIndex the chosen type (1-based), and OFN_READONLY in Flags the
// read-only box. A result longer than nMaxFile (characters for W, bytes
// for A, terminators counted) ends the dialog: the call answers FALSE,
// CommDlgExtendedError FNERR_BUFFERTOOSMALL and the first two bytes of
// lpstrFile hold the size needed (at most 65535).
//
// The hook (OFN_ENABLEHOOK) is the procedure of a child dialog of the file
// dialog, as an explorer-style hook is: WM_INITDIALOG with the caller's
// record in lParam, then WM_NOTIFY with an OFNOTIFY for CDN_INITDONE,
// CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_TYPECHANGE, CDN_HELP (the Help
// button) and CDN_FILEOK. It reaches the dialog through its parent and the
// CDM_* messages below.
//
// The dialog's own buttons, labels and default titles are the texts of the
// record's hInstance module, in its language (OwnTexts.h).
//
// Cancel, Esc or the close box answer FALSE with CommDlgExtendedError 0.
// The process's current folder is never changed (OFN_NOCHANGEDIR always).
// GUI thread only; the dialog is modal (its owner disabled while it runs).
#pragma once

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Window.h"
#include "Platform/Win32/Win32Export.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW
{
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const WCHAR* lpstrFilter;  // description, NUL, pattern(s) ";"-separated, NUL, ..., NUL
  WCHAR* lpstrCustomFilter;  // not used
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  WCHAR* lpstrFile;
  DWORD nMaxFile;
  WCHAR* lpstrFileTitle;
  DWORD nMaxFileTitle;
  const WCHAR* lpstrInitialDir;
  const WCHAR* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  const WCHAR* lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  const WCHAR* lpTemplateName;  // not used
};

struct OPENFILENAMEA
{
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const char* lpstrFilter;
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  char* lpstrFile;
  DWORD nMaxFile;
  char* lpstrFileTitle;
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  const char* lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  const char* lpTemplateName;
};

// WM_NOTIFY's lParam for the hook: lpOFN is the caller's record (an
// OPENFILENAMEA for the A calls), pszFile its lpstrFile (CDN_FILEOK).
struct OFNOTIFYW
{
  NMHDR hdr;
  OPENFILENAMEW* lpOFN;
  WCHAR* pszFile;
};
struct OFNOTIFYA
{
  NMHDR hdr;
  OPENFILENAMEA* lpOFN;
  char* pszFile;
};

// Flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Control ids of the dialog.
constexpr int chx1 = 1040;  // read-only box
constexpr int pshHelp = 1038;
constexpr int stc2 = 1089;  // "Files of type" label
constexpr int stc3 = 1090;  // "File name" label
constexpr int stc4 = 1091;  // "Look in" label
constexpr int cmb1 = 1136;  // types
constexpr int cmb2 = 1137;  // look in
constexpr int lst1 = 1120;  // folders and files
constexpr int edt1 = 1152;  // name

// Notifications to the hook.
constexpr UINT CDN_FIRST = static_cast<UINT>(-601);
constexpr UINT CDN_INITDONE = CDN_FIRST;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_HELP = CDN_FIRST - 4;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

// Messages the hook sends to the dialog (its parent). GETSPEC, GETFILEPATH
// and GETFOLDERPATH copy into lParam (wParam characters, W text) and answer
// the length needed with its terminator.
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETSPEC = CDM_FIRST;
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4;  // wParam the id, lParam the W text
constexpr UINT CDM_HIDECONTROL = CDM_FIRST + 5;     // wParam the id

// CommDlgExtendedError's answers.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

QLX_WIN32_API BOOL GetOpenFileNameW(OPENFILENAMEW* pso_Ofn);
QLX_WIN32_API BOOL GetSaveFileNameW(OPENFILENAMEW* pso_Ofn);
QLX_WIN32_API BOOL GetOpenFileNameA(OPENFILENAMEA* pso_Ofn);
QLX_WIN32_API BOOL GetSaveFileNameA(OPENFILENAMEA* pso_Ofn);
// The error of the last file dialog call of this thread; 0 after success or
// a cancel.
QLX_WIN32_API DWORD CommDlgExtendedError();
