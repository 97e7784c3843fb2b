// Shared by the tests of the TM setup sheet: the fixture TM (English (US)
// -> a chosen target, two text fields, two attributes with values, see
// DialogsTMTest), a status line that records what the pages show, and a
// runner that opens the sheet on the TM and drives it by control id from
// inside its own loop.
#pragma once

#include "Dialogs/tests/EditTUTestSupport.h"

#include "Dialogs/SheetTMSetup.h"
#include "GUI/Shell/LVError.h"
#include "Platform/Win32/Dialog/PropertySheet.h"

#include <functional>
#include <string>
#include <vector>

// The sheet while a test drives it.
class CT_SheetDriver
{
public:
  explicit CT_SheetDriver(CT_SheetTMSetup* pco_Sheet) : m_pco_Sheet(pco_Sheet) {}

  // Shows the tab (the page is made the first time) and makes it current.
  HWND h_Show(CT_SheetTMSetup::et_Tab eo_Tab)
  {
    int i_Index = 0;
    for (unsigned n = 0; n < eo_Tab; ++n)
      if (m_pco_Sheet->pco_GetTab(static_cast<CT_SheetTMSetup::et_Tab>(n)) != nullptr)
        ++i_Index;
    SendMessageW(m_pco_Sheet->m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(i_Index), 0);
    m_h_Page = m_pco_Sheet->pco_GetTab(eo_Tab)->m_hWnd;
    return m_h_Page;
  }
  HWND h(int i_Id) const { return GetDlgItem(m_h_Page, i_Id); }
  LRESULT n_Send(int i_Id, UINT n_Message, WPARAM w, LPARAM l) const { return SendMessageW(h(i_Id), n_Message, w, l); }
  // The control's text as typing would leave it: a single-line edit tells
  // the page by itself (WM_SETTEXT sends EN_CHANGE); a multi-line edit and
  // a combo box's field (v_TypeCombo) are told here as typing tells them.
  void v_Type(int i_Id, std::u16string_view o_Text)
  {
    const std::u16string o(o_Text);
    SetWindowTextW(h(i_Id), reinterpret_cast<const WCHAR*>(o.c_str()));
    if ((GetWindowLongPtrW(h(i_Id), GWL_STYLE) & ES_MULTILINE) != 0)
      v_Notify(i_Id, EN_CHANGE);
  }
  void v_TypeCombo(int i_Id, std::u16string_view o_Text)
  {
    const std::u16string o(o_Text);
    SetWindowTextW(h(i_Id), reinterpret_cast<const WCHAR*>(o.c_str()));
    v_Notify(i_Id, CBN_EDITCHANGE);
  }
  std::u16string o_Text(int i_Id) const
  {
    const int i = GetWindowTextLengthW(h(i_Id));
    std::u16string o(static_cast<size_t>(i) + 1, u'\0');
    GetWindowTextW(h(i_Id), reinterpret_cast<WCHAR*>(o.data()), i + 1);
    o.resize(static_cast<size_t>(i));
    return o;
  }
  // WM_COMMAND to the page as the control sends it.
  void v_Notify(int i_Id, unsigned n_Code)
  {
    SendMessageW(m_h_Page, WM_COMMAND, MAKEWPARAM(i_Id, n_Code), reinterpret_cast<LPARAM>(h(i_Id)));
  }
  // A click through the button itself (a hidden or disabled one fails).
  void v_Click(int i_Id) { sb_PressControl(m_h_Page, i_Id); }
  // A user's choice in a single-selection list: selected, then LBN_SELCHANGE.
  void v_Choose(int i_Id, int i_Item)
  {
    n_Send(i_Id, LB_SETCURSEL, static_cast<WPARAM>(i_Item), 0);
    v_Notify(i_Id, LBN_SELCHANGE);
  }
  bool b_Enabled(int i_Id) const { return IsWindowEnabled(h(i_Id)) != 0; }
  bool b_OkEnabled() const { return IsWindowEnabled(GetDlgItem(m_pco_Sheet->m_hWnd, IDOK)) != 0; }
  std::vector<std::u16string> ao_Items(int i_Id) const
  {
    std::vector<std::u16string> ao;
    const int i_Count = static_cast<int>(n_Send(i_Id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < i_Count; ++i)
    {
      const int i_Length = static_cast<int>(n_Send(i_Id, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
      std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
      n_Send(i_Id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o.data()));
      o.resize(static_cast<size_t>(i_Length));
      ao.push_back(o);
    }
    return ao;
  }
  int i_Find(int i_Id, std::u16string_view o_Text) const
  {
    const std::vector<std::u16string> ao = ao_Items(i_Id);
    for (size_t n = 0; n < ao.size(); ++n)
      if (ao[n] == o_Text)
        return static_cast<int>(n);
    return -1;
  }
  bool b_Selected(int i_Id, int i_Item) const { return n_Send(i_Id, LB_GETSEL, static_cast<WPARAM>(i_Item), 0) > 0; }
  void v_Press(WPARAM n_Button) { SendMessageW(m_pco_Sheet->m_hWnd, PSM_PRESSBUTTON, n_Button, 0); }

  CT_SheetTMSetup* m_pco_Sheet;
  HWND m_h_Page = nullptr;
};

class SheetTMSetupTest : public DialogsTMTest
{
protected:
  // Runs the sheet on the TM; the script ends it (else it is cancelled).
  INT_PTR i_Run(const std::function<void(CT_SheetDriver&)>& f_Script)
  {
    m_so_Context.pco_TM = m_po_TM.get();
    m_so_Context.pco_Rules = &m_o_Rules;
    m_so_Context.pco_Reporter = &m_o_Reporter;
    if (!m_so_Context.f_FontFamilies)
      m_so_Context.f_FontFamilies = [] {
        return std::vector<std::u16string>{u"Arial", u"Courier New", u"DejaVu Sans", u"Times New Roman"};
      };
    CT_SheetTMSetup o_Sheet(&m_so_Context, u"Setup", nullptr, 0);
    o_Sheet.TESTING_ONLY_f_Script = [&](CT_SheetTMSetup& ro) {
      CT_SheetDriver o_Driver(&ro);
      o_Driver.h_Show(CT_SheetTMSetup::es_General);
      f_Script(o_Driver);
      if (IsWindow(ro.m_hWnd) && IsWindowVisible(ro.m_hWnd))
        o_Driver.v_Press(PSBTN_CANCEL);
    };
    return o_Sheet.DoModal();
  }
  // Writes the setup as the main frame does after OK.
  void v_Apply(unsigned n_KnownAttributes)
  {
    ASSERT_TRUE(b_ApplyTMSetup(m_po_TM.get(), &m_o_Rules, n_KnownAttributes, nullptr, nullptr, nullptr, &m_o_Reporter));
  }
  // Closes the TM and opens it again from its files (level 5, password).
  void v_Reopen(const char* qccz_Password = "")
  {
    m_po_TM->vv_Close();
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    m_po_TM = std::make_unique<CT_SpyTM>(&o_Name, &o_User);
    const CT_CString o_Password(qccz_Password);
    m_po_TM->v_Open(5, &o_Password);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  std::vector<std::u16string> ao_Map(const CT_StringOrdinalMap* pcco) const
  {
    std::vector<std::u16string> ao;
    for (unsigned n = 1; pcco != nullptr && n <= pcco->n_GetCount(); ++n)
      ao.emplace_back(pcco->pcco_Get(n)->o_GetText());
    return ao;
  }

  st_TMSetupContext m_so_Context;
  CT_UString m_o_Rules;
  CT_LV_Error m_o_Reporter{static_cast<CT_LV_StatusLine*>(nullptr)};
};
