/*
 * Holds a constant dialog template covering the common control kinds, fills its two lists, and
 * takes pictures of windows. The template alone leaves both lists empty, so sv_Fill has to run
 * once the dialog's controls exist. The picture function works from a window handle and does not
 * depend on the sample dialog.
 */
#include "Platform/Win32/Testing/SampleDialog.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/Window.h"

#include <QWidget>

#include <initializer_list>
#include <iterator>

namespace
{
using CT = CT_SampleDialog;
// WS_GROUP starts a new group that runs until the next control with the style. Left and Top carry
// it while Right and Bottom do not, which makes two separate radio pairs.
constexpr DWORD kn_Tab = WS_TABSTOP | WS_GROUP | WS_VISIBLE;
// The order matters: it is the Tab order, and the label stands just before the edit so that its
// mnemonic, Alt+N, leads there. The drop-down list's height of 60 includes its dropped part.
const DLGITEMTEMPLATE kao_Items[] = {
  {SS_LEFT | WS_VISIBLE, 0, 5, 7, 40, 10, CT::kn_Label, WC_STATIC, u"&Name:"},
  {ES_AUTOHSCROLL | WS_BORDER | kn_Tab, 0, 50, 5, 140, 12, CT::kn_Name, WC_EDIT, u"Glossary"},
  {BS_AUTOCHECKBOX | kn_Tab, 0, 5, 22, 80, 10, CT::kn_Verbose, WC_BUTTON, u"&Verbose"},
  {CBS_DROPDOWNLIST | kn_Tab, 0, 110, 20, 80, 60, CT::kn_Kind, WC_COMBOBOX, u""},
  {BS_AUTORADIOBUTTON | kn_Tab, 0, 5, 36, 50, 10, CT::kn_Left, WC_BUTTON, u"&Left"},
  {BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 60, 36, 50, 10, CT::kn_Right, WC_BUTTON, u"&Right"},
  {BS_AUTORADIOBUTTON | kn_Tab, 0, 5, 50, 50, 10, CT::kn_Top, WC_BUTTON, u"&Top"},
  {BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 60, 50, 50, 10, CT::kn_Bottom, WC_BUTTON, u"&Bottom"},
  {LBS_NOTIFY | WS_BORDER | kn_Tab, 0, 5, 64, 100, 40, CT::kn_List, WC_LISTBOX, u""},
  {ES_MULTILINE | ES_WANTRETURN | WS_BORDER | kn_Tab, 0, 110, 64, 80, 40, CT::kn_Notes, WC_EDIT, u""},
  {BS_DEFPUSHBUTTON | kn_Tab, 0, 5, 110, 50, 14, IDOK, WC_BUTTON, u"OK"},
  {BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 110, 50, 14, IDCANCEL, WC_BUTTON, u"Cancel"},
  {BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 115, 110, 50, 14, IDHELP, WC_BUTTON, u"&Help"},
};
// Points at kao_Items rather than holding the items, so the array must live as long as the
// template; both are static. The count follows the array when items are added.
const DLGTEMPLATE kso_Template = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE,
                                  0,
                                  10,
                                  10,
                                  200,
                                  130,
                                  u"Sample",
                                  8,
                                  u"DejaVu Sans",
                                  kao_Items,
                                  static_cast<WORD>(std::size(kao_Items))};
}  // namespace

const DLGTEMPLATE& CT_SampleDialog::sro_Template()
{
  return kso_Template;
}

void CT_SampleDialog::sv_Fill(HWND h_Dialog)
{
  for (const WCHAR* qcuz_Item : {u"Glossary", u"Memory", u"Project"})
  {
    SendDlgItemMessageW(h_Dialog, kn_List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz_Item));
    SendDlgItemMessageW(h_Dialog, kn_Kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz_Item));
  }
  // Neither list has a sort style, so items keep the order they were added in and index 1 is
  // "Memory". Calling sv_Fill twice would add each item again.
  SendDlgItemMessageW(h_Dialog, kn_Kind, CB_SETCURSEL, 1, 0);
}

QImage CT_SampleDialog::so_Grab(HWND h_Window)
{
  QWidget* pco_Widget = QLX_GetWindowWidget(h_Window);
  // A handle without a widget gives a null image. RGB32 drops the alpha channel, so only colours
  // are left to compare.
  return pco_Widget != nullptr ? pco_Widget->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}
