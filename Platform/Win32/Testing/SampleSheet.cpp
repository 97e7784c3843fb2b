/*
 * Opens a modeless property sheet with three fixed pages. Each page is a template built at compile
 * time from its item array, and one dialog procedure serves them all. sh_Open joins templates,
 * titles and procedure by index and returns while the sheet is still open, so the caller has to
 * keep messages running and destroy the window.
 */
#include "Platform/Win32/Testing/SampleSheet.h"

#include "Platform/Win32/Dialog/PropertySheet.h"

#include <iterator>

namespace
{
constexpr DWORD kn_Tab = WS_VISIBLE | WS_TABSTOP;

const DLGITEMTEMPLATE kao_General[] = {
  {WS_VISIBLE | SS_LEFT, 0, 6, 8, 40, 10, 100, WC_STATIC, u"&Name:"},
  {kn_Tab | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 6, 120, 12, 101, WC_EDIT, u"Glossary"},
  {kn_Tab | BS_AUTOCHECKBOX, 0, 6, 26, 120, 10, 102, WC_BUTTON, u"&Keep formatting"},
};
const DLGITEMTEMPLATE kao_Files[] = {
  {WS_VISIBLE | SS_LEFT, 0, 6, 6, 100, 10, 110, WC_STATIC, u"&Recent memories:"},
  {kn_Tab | WS_BORDER | LBS_NOTIFY, 0, 6, 18, 164, 60, 111, WC_LISTBOX, nullptr},
};
// Only the first button has WS_GROUP, so the second joins its group and choosing one clears the
// other.
const DLGITEMTEMPLATE kao_Advanced[] = {
  {kn_Tab | WS_GROUP | BS_AUTORADIOBUTTON, 0, 6, 6, 120, 10, 120, WC_BUTTON, u"&Exact matches only"},
  {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 6, 20, 120, 10, 121, WC_BUTTON, u"&Fuzzy matches"},
};
// N is deduced from the array, so the item count cannot drift from the items. The template keeps
// the array's address, which therefore has to be static.
template <size_t N>
constexpr DLGTEMPLATE so_Page(const DLGITEMTEMPLATE (&ao_Items)[N])
{
  return DLGTEMPLATE{WS_CHILD | DS_SETFONT, 0, 0, 0, 180, 84, nullptr, 8, u"DejaVu Sans", ao_Items,
                     static_cast<WORD>(N)};
}
// The order must match kaqcuz_Titles in sh_Open, as both are read with the same index.
const DLGTEMPLATE kao_Pages[] = {so_Page(kao_General), so_Page(kao_Files), so_Page(kao_Advanced)};

INT_PTR CALLBACK si_Page(HWND h_Page, UINT n_Message, WPARAM, LPARAM)
{
  if (n_Message != WM_INITDIALOG)
    return FALSE;
  // This runs for each page, but list box 111 is only on Files and radio buttons 120 and 121 only
  // on Advanced; elsewhere the calls find no control.
  for (const WCHAR* qcuz : {u"legal.tmx", u"medical.tmx", u"software.tmx"})
    SendDlgItemMessageW(h_Page, 111, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz));
  CheckRadioButton(h_Page, 120, 121, 121);
  return TRUE;
}
}  // namespace

HWND CT_SampleSheet::sh_Open()
{
  static const WCHAR* const kaqcuz_Titles[] = {u"General", u"Files", u"Advanced"};
  PROPSHEETPAGEW ao_Pages[3] = {};
  for (size_t i = 0; i < std::size(ao_Pages); ++i)
  {
    ao_Pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    // PSP_DLGINDIRECT makes pResource a template in memory instead of a resource name, and
    // PSP_USETITLE makes pszTitle the tab's text.
    ao_Pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | PSP_HASHELP;
    ao_Pages[i].pResource = &kao_Pages[i];
    ao_Pages[i].pszTitle = kaqcuz_Titles[i];
    ao_Pages[i].pfnDlgProc = si_Page;
  }
  PROPSHEETHEADERW so_Header{};
  so_Header.dwSize = sizeof so_Header;
  so_Header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_HASHELP;
  so_Header.pszCaption = u"Options";
  so_Header.nPages = 3;
  so_Header.ppsp = ao_Pages;
  const INT_PTR i = PropertySheetW(&so_Header);
  // A modeless sheet answers its window handle and a failure answers -1, so a plain test against 0
  // would take the failure for a window.
  return i > 0 ? reinterpret_cast<HWND>(i) : nullptr;
}
