// Shared by the main window layout's and the notification hub's tests: a
// main window with the program's menu 130, settings at their defaults in a
// private registry, the layout with small panes on the pane base (a maker
// that records what the hub asks of the source and term panes), the texts
// of the status line's fields, and a pane's text with a word selected.
#pragma once

#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Panes/LVWindow.h"
#include "GUI/Panes/tests/TUListTestSupport.h"

#include "Foundation/Interface/Button.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Interface/tests/ShownText.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

#include <string>
#include <vector>

// The profile, from a file of its own (LayoutTestProfile.cpp): the
// registry's header and the window layer's both name the system error codes.
void v_TestUseConfigFolder(const char* qccz_Folder);
std::u16string so_TestProfileString(const char* qccz_Section, const char* qccz_Key);
void v_TestWriteProfileString(const char* qccz_Section, const char* qccz_Key, std::u16string_view o_Value);

// Plain panes on the pane base, as the real ones are made; the requests the
// hub makes of the source and term panes are recorded as "placeable 6",
// "term 7" and "term mark 2".
class CT_TestPaneMaker : public CT_LV_PaneMaker
{
public:
  std::unique_ptr<CT_LV_Window> po_MakeSourcePane(HWND h_Parent) override { return po_Make(h_Parent); }
  std::unique_ptr<CT_LV_Window> po_MakeTMPane(HWND h_Parent, CT_MessageWindow*, bool) override
  {
    return po_Make(h_Parent);
  }
  std::unique_ptr<CT_LV_Window> po_MakeTermPane(HWND h_Parent, CT_MessageWindow*) override { return po_Make(h_Parent); }
  void vv_SelectPlaceable(CT_LV_Window*, unsigned n) override { ao_Calls.push_back("placeable " + std::to_string(n)); }
  void vv_SelectTermMark(CT_LV_Window*, unsigned n) override { ao_Calls.push_back("term mark " + std::to_string(n)); }
  void vv_SelectTerm(CT_LV_Window*, unsigned n) override { ao_Calls.push_back("term " + std::to_string(n)); }

  std::vector<std::string> ao_Calls;

private:
  static std::unique_ptr<CT_LV_Window> po_Make(HWND h_Parent)
  {
    auto po = std::make_unique<CT_LV_Window>();
    po->v_Create(h_Parent, true, true, WS_BORDER, static_cast<COLORREF>(-1));
    return po;
  }
};

// The plain text a status field shows.
inline std::u16string so_FieldText(const CT_MessageWindow* pcco_Strip, unsigned n_Field)
{
  const CT_MessageField* pcco = pcco_Strip->pcco_GetField(n_Field);
  if (pcco == nullptr)
    return u"<none>";
  return so_ShownText(pcco->rcco_GetView());
}

// A line of text in the pane's control (cleared or empty before) with its
// first word selected, as a click and a double click leave it.
inline void sv_SelectWord(CT_LV_Window* pco_Pane, const char16_t* qcuz_Text)
{
  CT_MultiFontControl* pco = pco_Pane->pco_GetControl();
  HDC h_DC = pco->h_GetDC();
  pco->pv_AddParagraph(h_DC, 0, 0, 0, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, static_cast<COLORREF>(-1),
                       static_cast<COLORREF>(-1));
  const CT_UString o_Text(qcuz_Text);
  pco->pv_AddText(h_DC, &o_Text, nullptr, nullptr, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), false);
  RECT so{};
  GetClientRect(pco->h_GetWindow(), &so);
  pco->v_Size(h_DC, static_cast<unsigned>(so.right), static_cast<unsigned>(so.bottom));
  void *pv_Field = nullptr, *pv_Bracket = nullptr;
  pco->v_MouseClick(h_DC, 3, 5, &pv_Field, &pv_Bracket);
  pco->v_MarkWord(h_DC, 3, 5);
  pco->v_ReleaseDC(h_DC);
}

// A window's rectangle in the main window's client coordinates.
inline RECT so_PlaceOf(HWND h_Main, HWND h_Child)
{
  RECT so{};
  GetWindowRect(h_Child, &so);
  MapWindowPoints(nullptr, h_Main, reinterpret_cast<POINT*>(&so), 2);
  return so;
}

class LayoutFixture : public TUListFixture
{
protected:
  // The main window's outer size; with the menu bar the client is SM_CYMENU lower.
  static constexpr int si_Width = 800, si_Height = 600;

  void SetUp() override
  {
    TUListFixture::SetUp();
    v_TestUseConfigFolder(m_o_Folder.c_str());
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_h_Main = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, si_Width, si_Height,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_h_Main, nullptr);
    m_h_Menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(CT_LV_UI::sn_MainMenu));
    ASSERT_NE(m_h_Menu, nullptr);
    SetMenu(m_h_Main, m_h_Menu);
    CT_LV_InfoWindow::sv_MeasureLabels(CT_LV_InfoWindow::sn_AllFields);
  }
  void TearDown() override
  {
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_po_UI.reset();
    m_po_Settings.reset();
    DestroyWindow(m_h_Main);
    CT_Win32TestApp::sv_PumpUntilIdle();
    v_TestUseConfigFolder("");
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    TUListFixture::TearDown();
  }

  // The layout, built in the main window and laid out.
  void v_MakeLayout()
  {
    m_po_UI = std::make_unique<CT_LV_UI>();
    m_po_UI->v_Initialize(m_h_Main, m_h_Menu, m_po_Settings.get(), &m_o_Panes);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_po_UI->v_Layout();
    CT_Win32TestApp::sv_PumpUntilIdle();
  }

  static HWND sh_Control(const CT_LV_Window* pcco_Pane) { return pcco_Pane->pco_GetControl()->h_GetWindow(); }

  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  CT_TestPaneMaker m_o_Panes;
  std::unique_ptr<CT_LV_UI> m_po_UI;
  HWND m_h_Main = nullptr;
  HMENU m_h_Menu = nullptr;
};
