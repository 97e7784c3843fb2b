/*
 * Builds the TM options property sheet and supplies what its pages share: sliders tied to edit
 * boxes, control access, messages and help. The caller hands the TM to the sheet, which passes it
 * to each page before the modal run. Edit and scroll notifications are matched against the page's
 * slider list, and an entry that is refused leads to a message. Messages go to a text field beside
 * the sheet's buttons and to the application's error display, and also to a message box when an
 * edit is left with a bad value.
 */
#include "Dialogs/SheetTMOptions.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LVText.h"

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>
#include <utility>

// ---- the sheet

CT_SheetTMOptions::CT_SheetTMOptions(const char* qccz_Caption, CWnd* pco_Parent, unsigned n_StartPage)
  : CPropertySheet(reinterpret_cast<const WCHAR*>(CT_UString(qccz_Caption).qcuz_GetString()), pco_Parent, n_StartPage)
{
  v_AddPages();
}

CT_SheetTMOptions::CT_SheetTMOptions(unsigned n_CaptionID, CWnd* pco_Parent, unsigned n_StartPage)
  : CPropertySheet(reinterpret_cast<const WCHAR*>(so_LoadOptionsText(n_CaptionID).c_str()), pco_Parent, n_StartPage)
{
  v_AddPages();
}

CT_SheetTMOptions::~CT_SheetTMOptions() = default;

void CT_SheetTMOptions::v_AddPages()
{
  // The flags must be set before the sheet is created: one removes the Apply button, so changes
  // are accepted only through OK, and the other adds Help.
  m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  m_po_General = std::make_unique<CT_PageTMOptionsGeneral>();
  m_po_Penalties = std::make_unique<CT_PageTMOptionsPenalties>();
  m_po_Substitutions = std::make_unique<CT_PageTMOptionsSubstitutions>();
  m_po_Concordance = std::make_unique<CT_PageTMOptionsConcordance>();
  m_po_Tools = std::make_unique<CT_PageTMOptionsTools>();
  // The order here is the tab order and gives the start page its meaning: 0 opens General, 4 opens
  // Tools.
  for (CPropertyPage* pco :
       {static_cast<CPropertyPage*>(m_po_General.get()), static_cast<CPropertyPage*>(m_po_Penalties.get()),
        static_cast<CPropertyPage*>(m_po_Substitutions.get()), static_cast<CPropertyPage*>(m_po_Concordance.get()),
        static_cast<CPropertyPage*>(m_po_Tools.get())})
    AddPage(pco);
}

void CT_SheetTMOptions::v_SetTM(CT_TranslationMemory* pco_TM)
{
  for (CT_PageTMOptions* pco :
       {static_cast<CT_PageTMOptions*>(m_po_General.get()), static_cast<CT_PageTMOptions*>(m_po_Penalties.get()),
        static_cast<CT_PageTMOptions*>(m_po_Substitutions.get()),
        static_cast<CT_PageTMOptions*>(m_po_Concordance.get()), static_cast<CT_PageTMOptions*>(m_po_Tools.get())})
    pco->v_SetTM(pco_TM);
}

bool b_RunTMOptions(HWND h_Parent, CT_TranslationMemory* pco_TM)
{
  CT_SheetTMOptions o_Sheet(CT_SheetTMOptions::sn_Caption, nullptr, 0);
  // The parent arrives as a plain window handle, not a CWnd, so it is put into the sheet's header
  // structure directly.
  o_Sheet.m_psh.hwndParent = h_Parent;
  o_Sheet.v_SetTM(pco_TM);
  return o_Sheet.DoModal() == IDOK;
}

// ---- what every page shares

CT_PageTMOptions::CT_PageTMOptions(UINT n_Template)
  : CT_FrameworkDialog<CPropertyPage>(0, n_Template),
    m_pco_Settings(CT_LV_Globals::spco_GetGlobals()->pco_GetSettings())
{
  m_psp.dwFlags |= PSP_HASHELP;
}

CT_PageTMOptions::~CT_PageTMOptions() = default;

BOOL CT_PageTMOptions::OnInitDialog()
{
  // Sliders belong to the controls of one dialog window. Entries left from an earlier
  // initialisation would be found first by the searches by edit id, ahead of the new ones.
  m_aso_Sliders.clear();
  return CT_FrameworkDialog<CPropertyPage>::OnInitDialog();
}

int CT_PageTMOptions::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  for (const st_Slider& so : m_aso_Sliders)
    if (so.i_EditId == static_cast<int>(n_Id))
    {
      // The slider tells why an entry typed is not taken; the page clears
      // that once the entry is good, and tells it again when leaving the
      // edit puts the last good value back (whose own change clears it).
      const bool b_Valid = b_HoldsValue(so);
      int i_Typed = 0;
      const bool b_Number = b_GetNumber(so.i_EditId, &i_Typed) != 0;
      // Validity and number are read before this call because on leaving the edit the slider may
      // restore its last good value. With a range of 0 to 100 and 150 typed, a check made
      // afterwards would see the restored value and the user would never learn why the entry
      // changed.
      so.po->v_Command(n_NotifyCode);
      CT_LV_Error* pco_Error = CT_LV_Globals::spco_GetGlobals()->pco_GetError();
      if (n_NotifyCode == EN_CHANGE && b_Valid)
      {
        v_ShowInSheet(CT_UString());
        if (pco_Error != nullptr)
          pco_Error->v_ClearMessage();
      }
      else if (n_NotifyCode == EN_KILLFOCUS && !b_Valid)
      {
        // This request holds for one message only; vv_MessageVA takes it back when it runs, so it
        // is set right before the message is sent.
        m_b_MessageInBox = true;
        if (b_Number)
          vv_Message(sn_GetInvalidRangeMessage(), CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held,
                     static_cast<long>(so.i_Minimum), static_cast<long>(so.i_Maximum));
        else
          vv_Message(sn_GetNotNumericMessage(), CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
      }
      return 1;
    }
  return 0;
}

// Both limits are inclusive, and text that is not a number fails whatever the limits are.
bool CT_PageTMOptions::b_HoldsValue(const st_Slider& rso) const
{
  int i_Value = 0;
  return b_GetNumber(rso.i_EditId, &i_Value) != 0 && i_Value >= rso.i_Minimum && i_Value <= rso.i_Maximum;
}

void CT_PageTMOptions::vv_MessageVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args)
{
  // The flag is read and reset in one step before the box opens. The box pumps messages, so a
  // message raised meanwhile would otherwise open a second box.
  const bool b_Box = std::exchange(m_b_MessageInBox, false);
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVaList(&o_Text, sh_GetTextModule(sh_LV_TextModule(n_StringID), n_StringID), n_StringID,
                                     o_Args);
  v_ShowInSheet(o_Text);
  CT_LV_Error* pco_Error = CT_LV_Globals::spco_GetGlobals()->pco_GetError();
  if (pco_Error != nullptr)
    pco_Error->v_ShowText(n_StringID, o_Text, n_Mode, n_Duration);
  // The box comes last because it blocks until closed; the sheet's field and the error display
  // already show the text by then.
  if (b_Box)
  {
    const HWND h_Sheet = ::GetParent(m_hWnd) != nullptr ? ::GetParent(m_hWnd) : m_hWnd;
    WCHAR au_Caption[256] = {};
    ::GetWindowTextW(h_Sheet, au_Caption, 256);
    ::MessageBoxW(h_Sheet, o_Text.qcuz_GetString(), au_Caption, MB_OK | MB_ICONEXCLAMATION);
  }
}

// The field is a child of the sheet, created when the first non-empty text arrives and then found
// by its id, so the pages share one field. Empty text hides it.
void CT_PageTMOptions::v_ShowInSheet(const CT_UString& ro_Text) const
{
  const HWND h_Sheet = ::GetParent(m_hWnd);
  const HWND h_Ok = h_Sheet != nullptr ? ::GetDlgItem(h_Sheet, IDOK) : nullptr;
  if (h_Ok == nullptr)
    return;
  HWND h_Field = ::GetDlgItem(h_Sheet, si_MessageField);
  if (h_Field == nullptr)
  {
    if (ro_Text.o_GetText().empty())
      return;
    // From the sheet's left edge, as far in as its last button is from the
    // right one, to its first button; from the buttons' top to the bottom:
    // two lines of the buttons' font.
    RECT so_Client{}, so_Ok{}, so_Last{};
    ::GetClientRect(h_Sheet, &so_Client);
    ::GetWindowRect(h_Ok, &so_Ok);
    ::MapWindowPoints(nullptr, h_Sheet, reinterpret_cast<POINT*>(&so_Ok), 2);
    // Finds the button that reaches furthest right, starting from OK, since which of the others
    // exist depends on the sheet's flags.
    so_Last = so_Ok;
    for (const int i_Id : {IDCANCEL, ID_APPLY_NOW, IDHELP})
      if (const HWND h_Button = ::GetDlgItem(h_Sheet, i_Id); h_Button != nullptr)
      {
        RECT so{};
        ::GetWindowRect(h_Button, &so);
        ::MapWindowPoints(nullptr, h_Sheet, reinterpret_cast<POINT*>(&so), 2);
        if (so.right > so_Last.right)
          so_Last = so;
      }
    // With a client width of 400 and the last button ending at 393 the margin is 7. If OK starts
    // at 150, the field is 150 - 14 = 136 wide and ends at 143, again 7 short of the button. The
    // margin is at least 2.
    const int i_Margin = std::max<int>(2, static_cast<int>(so_Client.right - so_Last.right));
    const int i_Top = static_cast<int>(so_Ok.top) - 2;
    // Created without the visible style, since its font and text are set first; the sheet destroys
    // it as its child window.
    h_Field = ::CreateWindowExW(0, u"STATIC", nullptr, WS_CHILD | SS_LEFT, i_Margin, i_Top,
                                std::max<int>(0, static_cast<int>(so_Ok.left) - 2 * i_Margin),
                                std::max<int>(0, static_cast<int>(so_Client.bottom) - i_Top - 1), h_Sheet,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(si_MessageField)), nullptr, nullptr);
    if (h_Field == nullptr)
      return;
    ::SendMessageW(h_Field, WM_SETFONT, static_cast<WPARAM>(::SendMessageW(h_Ok, WM_GETFONT, 0, 0)), 0);
  }
  ::SetWindowTextW(h_Field, ro_Text.qcuz_GetString());
  ::ShowWindow(h_Field, ro_Text.o_GetText().empty() ? SW_HIDE : SW_SHOWNA);
}

// Scroll messages identify the trackbar by window handle, not by control id. A result of 0 tells
// the caller that the control is none of this page's sliders.
int CT_PageTMOptions::vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control)
{
  for (const st_Slider& so : m_aso_Sliders)
    if (so.po->h_GetWindow() == h_Control)
    {
      so.po->v_Scroll(n_Code, n_Position);
      return 1;
    }
  return 0;
}

int CT_PageTMOptions::vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l)
{
  // The message must be tested first, because the last parameter points to a notification header
  // only for WM_NOTIFY.
  if (n_Message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == PSN_HELP)
  {
    v_Help(CT_SheetTMOptions::sn_HelpContext);
    return 1;
  }
  return CT_FrameworkDialog<CPropertyPage>::vb_OtherMessage(n_Message, w, l);
}

// The slider is initialised before it joins the list, so vb_Command does not match notifications
// raised during that step. The returned pointer is borrowed: it survives further additions,
// because the list holds pointers, but not the clearing in OnInitDialog.
CT_SliderEditBox* CT_PageTMOptions::pco_AddSlider(int i_EditId, int i_TrackbarId, int i_Value, int i_Minimum,
                                                  int i_Maximum)
{
  auto po = std::make_unique<CT_SliderEditBox>(this, i_EditId, i_TrackbarId, i_Value, i_Minimum, i_Maximum);
  po->v_InitDialog();
  m_aso_Sliders.push_back({i_EditId, i_Minimum, i_Maximum, std::move(po)});
  return m_aso_Sliders.back().po.get();
}

int CT_PageTMOptions::i_SliderValue(int i_EditId) const
{
  for (const st_Slider& so : m_aso_Sliders)
    if (so.i_EditId == i_EditId)
      return so.po->i_GetValue();
  // An unknown edit id gives 0, which a caller cannot tell from a slider standing at 0.
  return 0;
}

bool CT_PageTMOptions::b_Checked(int i_Id) const
{
  // A three-state box in its indeterminate state counts as not checked.
  return ::IsDlgButtonChecked(m_h_Dialog, i_Id) == BST_CHECKED;
}

void CT_PageTMOptions::v_Check(int i_Id, bool b)
{
  ::CheckDlgButton(m_h_Dialog, i_Id, b ? BST_CHECKED : BST_UNCHECKED);
}

// The radio buttons need consecutive ids. For ids 100 to 103 with 102 checked the result is 2;
// with none checked it is 0, the same as for the first button.
unsigned CT_PageTMOptions::n_CheckedRadio(int i_First, int i_Last) const
{
  for (int i = i_First; i <= i_Last; ++i)
    if (b_Checked(i))
      return static_cast<unsigned>(i - i_First);
  return 0;
}

std::u16string CT_PageTMOptions::o_Text(int i_Id) const
{
  const HWND h = ::GetDlgItem(m_h_Dialog, i_Id);
  const int i_Length = ::GetWindowTextLengthW(h);
  // One extra character leaves room for the terminator. The reported length may exceed the real
  // one, so the string is cut afterwards to the count actually copied.
  std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
  const int i_Read = ::GetWindowTextW(h, reinterpret_cast<WCHAR*>(o.data()), i_Length + 1);
  o.resize(static_cast<size_t>(i_Read > 0 ? i_Read : 0));
  return o;
}

void CT_PageTMOptions::v_SetText(int i_Id, std::u16string_view o_Text)
{
  // A view need not end in a zero character, which the Windows call relies on, hence the copy.
  const std::u16string o(o_Text);
  ::SetDlgItemTextW(m_h_Dialog, i_Id, reinterpret_cast<const WCHAR*>(o.c_str()));
}

void CT_PageTMOptions::v_Enable(int i_Id, bool b_Enable)
{
  ::EnableWindow(::GetDlgItem(m_h_Dialog, i_Id), b_Enable ? TRUE : FALSE);
}

// Looks in the resource module first and in the program module only if the string is not found
// there. The length is passed along because resource strings are not zero-terminated; an id found
// in neither gives an empty string.
std::u16string so_LoadOptionsText(unsigned n_Id)
{
  uint32_t n_Length = 0;
  const char16_t* qcu =
    CT_LoadString::sqcuz_FindString(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_Id, &n_Length);
  if (qcu == nullptr)
    qcu = CT_LoadString::sqcuz_FindString(CT_LoadString::sh_GetProgramModule(), n_Id, &n_Length);
  return qcu != nullptr ? std::u16string(qcu, n_Length) : std::u16string();
}
