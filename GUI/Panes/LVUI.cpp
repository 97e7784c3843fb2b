// The main window layout (LVUI.h): construction, geometry, match buttons,
// title and flags, zoom, busy mode, the menu bar and the focus frame. The
// TM history, the file dialog and the dialog language are in
// LVUIHistory.cpp.
#include "GUI/Panes/LVUI.h"

#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/LVWindow.h"

#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Interface/BitmapManager.h"
#include "Foundation/Interface/Button.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>

namespace
{
// Builds the main window's panes, match buttons and status line, computes their places, and keeps
// buttons, title, zoom and menu bar in step with the open memory and the settings. The constructor
// only sets up the history array and hires the arrow bitmap; v_Initialize makes the windows, and
// v_Layout, which returns early until then, places them. v_SetTermPaneShown and v_ToggleMenu end
// in a fresh layout when they changed something. m_h_Menu is null while the menu bar is hidden,
// and v_Zoom and v_ApplyBusy test it before they touch an item.
constexpr unsigned sn_TitleText = 4001;  // " MORVEX Lumivar - %s"
// The access level a TM was opened with, named in the title after the TM.
constexpr unsigned sn_LevelReadOnly = 4210, sn_LevelReadWrite = 4211, sn_LevelExclusive = 4212;
constexpr unsigned sn_RestoreMenuText = 4060;  // "Restore Lumivar Menu\tAlt + F10"
constexpr unsigned sn_ZoomText = 4148;         // "&Zoom: %d%%"
// Menu positions: the View pop-up and its Zoom pop-up; the pop-ups busy mode greys.
constexpr int si_ViewMenu = 2, si_ZoomMenu = 3;
// Position 2, the View pop-up, is not in the list and so stays usable in busy mode.
constexpr UINT an_BusyMenus[] = {0, 1, 3, 4};

int si_NotBelowZero(int i)
{
  return i < 0 ? 0 : i;
}

CT_MultiFontControl* pco_Control(const CT_LV_Window* pcco_Pane)
{
  return pcco_Pane != nullptr ? pcco_Pane->pco_GetControl() : nullptr;
}

HWND h_ControlWindow(const CT_LV_Window* pcco_Pane)
{
  CT_MultiFontControl* pco = pco_Control(pcco_Pane);
  return pco != nullptr ? pco->h_GetWindow() : nullptr;
}

void v_Place(CT_LV_Window* pco_Pane, int x, int y, int i_Width, int i_Height)
{
  if (pco_Pane != nullptr)
    pco_Pane->v_SetWindowPos(x, y, si_NotBelowZero(i_Width), si_NotBelowZero(i_Height), SWP_NOZORDER);
}

void v_Place(CT_Button* pco_Button, int x, int y, int i_Width, int i_Height)
{
  // Values are raised to 0 before the cast: in a very low window y - 27 can be negative, and as
  // unsigned -5 would become 4294967291.
  if (pco_Button != nullptr && pco_Button->h_GetWindow() != nullptr)
    pco_Button->v_SetWindowPos(static_cast<unsigned>(si_NotBelowZero(x)), static_cast<unsigned>(si_NotBelowZero(y)),
                               static_cast<unsigned>(si_NotBelowZero(i_Width)),
                               static_cast<unsigned>(si_NotBelowZero(i_Height)), SWP_NOZORDER);
}

void v_SetButton(CT_Button* pco_Button, const CT_UString& o_Text, bool b_Enable)
{
  if (pco_Button == nullptr || pco_Button->h_GetWindow() == nullptr)
    return;
  pco_Button->v_SetText(&o_Text);
  pco_Button->v_Enable(b_Enable);
}

bool sb_Usable(const CT_Button* pcco_Button)
{
  return pcco_Button != nullptr && pcco_Button->h_GetWindow() != nullptr && pcco_Button->b_IsEnabled();
}

bool sb_Focused(const CT_Button* pcco_Button)
{
  return pcco_Button != nullptr && pcco_Button->h_GetWindow() != nullptr && pcco_Button->b_HasFocus();
}
}  // namespace

// The layout object is itself the history array: its items are CT_UString pointers, owned here and
// deleted one by one in the destructor.
CT_LV_UI::CT_LV_UI() : CT_VoidArray(sizeof(CT_UString*), sn_HistorySize)
{
  if (CT_BitmapManager* pco_Bitmaps = CT_BitmapManager::spco_GetBitmapManager())
    m_pco_Arrow = pco_Bitmaps->pco_Hire("SMLARROW");
}

CT_LV_UI::~CT_LV_UI()
{
  if (m_h_Background != nullptr)
    DeleteObject(m_h_Background);
  // The status line goes after the TM and term panes, which were made with a pointer to it, and
  // before v_FireFlags, which gives back the bitmaps whose handles it was shown.
  m_po_Source.reset();
  m_po_TM.reset();
  m_po_Term.reset();
  m_po_Info.reset();
  m_po_StatusLine.reset();
  m_po_Previous.reset();
  m_po_Next.reset();
  m_po_Value.reset();
  v_FireFlags();
  // A layout that never read the history must not overwrite the stored one.
  if (m_pco_Settings != nullptr)
    v_WriteHistory();
  // Deleting comes after v_WriteHistory, which needs the strings, and before v_RemoveAll, which
  // drops the pointers. Positions count from 1.
  for (unsigned n = 1; n <= n_GetCount(); ++n)
    delete pco_HistoryAt(n);
  v_RemoveAll();
  if (CT_BitmapManager* pco_Bitmaps = CT_BitmapManager::spco_GetBitmapManager())
    pco_Bitmaps->v_Fire(m_pco_Arrow);
}

void CT_LV_UI::v_Initialize(HWND h_MainWindow, HMENU h_Menu, CT_LV_Settings* pco_Settings, CT_LV_PaneMaker* pco_Panes)
{
  const HINSTANCE h_Instance = CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle();
  m_h_Background = CreateSolidBrush(GetSysColor(COLOR_MENU));
  m_h_MainWindow = h_MainWindow;
  m_h_Menu = h_Menu;
  m_pco_Settings = pco_Settings;
  m_pco_Panes = pco_Panes;
  m_b_Active = m_b_MenuShown = m_b_TermPaneShown = true;

  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // The status line comes first because the TM and term panes below are handed a pointer to it.
  m_po_StatusLine = std::make_unique<CT_MessageWindow>(h_Instance);
  m_po_StatusLine->v_Create(h_MainWindow, 0, 0, 0);
  m_po_StatusLine->v_AddMessageField(sn_FieldMessages, 0, 0, true);
  m_po_StatusLine->v_AddMessageField(sn_FieldFlags, sn_FlagsWidth, 0, false);
  m_po_StatusLine->v_AddMessageField(sn_FieldCounts, sn_CountsWidth, 0, false);
  m_po_StatusLine->v_EnableMessageField(sn_FieldFlags, m_pco_Settings->i_BigWindows == 0);

  m_po_Source = m_pco_Panes->po_MakeSourcePane(h_MainWindow);
  m_po_TM = m_pco_Panes->po_MakeTMPane(h_MainWindow, m_po_StatusLine.get(), m_pco_Settings->i_ShowTranslation != 0);
  m_po_Term = m_pco_Panes->po_MakeTermPane(h_MainWindow, m_po_StatusLine.get());
  m_po_Info = std::make_unique<CT_LV_InfoWindow>();
  m_po_Info->v_Create(h_MainWindow, GetSysColor(COLOR_MENU));

  const std::pair<std::unique_ptr<CT_Button>*, unsigned> ao_Buttons[] = {
    {&m_po_Previous, sn_PreviousButton}, {&m_po_Value, sn_ValueButton}, {&m_po_Next, sn_NextButton}};
  for (const auto& [ppo_Button, n_Id] : ao_Buttons)
  {
    *ppo_Button = std::make_unique<CT_Button>(h_Instance);
    (*ppo_Button)
      ->v_Create(h_MainWindow, nullptr, BS_PUSHBUTTON, 0, 0, 0, 0,
                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(n_Id)));
  }
  // With no hits this captions the arrows and disables all three buttons. They still have no size;
  // v_Layout has to be called to give them one.
  v_ShowMatchValues(nullptr);
  v_ReadHistory();
  if (pco_Errors->b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_LV_UI::v_SetBigWindows(bool b_Big)
{
  // Changes the setting and the flags field but moves nothing; the panes take their new places at
  // the next v_Layout.
  m_pco_Settings->i_BigWindows = b_Big ? 1 : 0;
  if (m_po_StatusLine)
    m_po_StatusLine->v_EnableMessageField(sn_FieldFlags, !b_Big);
}

void CT_LV_UI::v_SetTermPaneShown(bool b_Shown)
{
  if (b_Shown == m_b_TermPaneShown)
    return;
  m_b_TermPaneShown = b_Shown;
  v_Layout();
}

void CT_LV_UI::v_ToggleMenu()
{
  if (m_b_MenuShown)
  {
    HMENU h_System = GetSystemMenu(m_h_MainWindow, FALSE);
    CT_UString o_Text;
    sv_LV_LoadText(&o_Text, sn_RestoreMenuText);
    AppendMenuW(h_System, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(h_System, MF_STRING, sn_CommandRestoreMenu, o_Text.qcuz_GetString());
    // The menu is taken off the window before it is destroyed, because SetMenu does not destroy
    // the old one and the window must not keep a dead handle. With m_h_Menu null, v_Zoom and
    // v_ApplyBusy leave menu items alone until the bar is back.
    SetMenu(m_h_MainWindow, nullptr);
    if (m_h_Menu != nullptr)
      DestroyMenu(m_h_Menu);
    m_h_Menu = nullptr;
  }
  else
  {
    m_h_Menu = LoadMenuW(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), MAKEINTRESOURCEW(sn_MainMenu));
    if (m_h_Menu == nullptr)
    {
      // The bar cannot come back: keep the restore item so the user can try again.
      QLX_ADD_LOCATION();
      v_Report();
      return;
    }
    SetMenu(m_h_MainWindow, m_h_Menu);
    // The bar comes fresh from the resource and knows nothing of the history or of busy mode, so
    // both are applied again.
    v_BuildHistoryMenu();
    v_ApplyBusy();
    // TRUE puts the system menu back to its default form, which removes the separator and the
    // restore item added when the bar was hidden.
    GetSystemMenu(m_h_MainWindow, TRUE);
  }
  // A failed load has returned before this, so the flag matches what is shown. The layout follows
  // because a menu bar takes height from the client area.
  m_b_MenuShown = !m_b_MenuShown;
  v_Layout();
}

void CT_LV_UI::v_Zoom(unsigned n_Percent)
{
  for (CT_LV_Window* pco_Pane : {m_po_Source.get(), m_po_TM.get(), m_po_Term.get()})
  {
    CT_MultiFontControl* pco = pco_Control(pco_Pane);
    if (pco == nullptr || pco->h_GetWindow() == nullptr)
      continue;
    HDC h_DC = pco->h_GetDC();
    pco->CT_MultiFontWindow::v_Zoom(h_DC, n_Percent);
    pco->v_ReleaseDC(h_DC);
  }
  // Turns a percentage into its menu command: the index in san_ZoomValues is added to the first
  // zoom command, so the third value gives sn_CommandFirstZoom + 2. A percentage outside the table
  // gives 0, and then no check mark is touched for it.
  const auto pf_Item = [](unsigned n_Zoom) -> UINT {
    const unsigned* pn = std::find(std::begin(san_ZoomValues), std::end(san_ZoomValues), n_Zoom);
    return pn == std::end(san_ZoomValues) ? 0 : sn_CommandFirstZoom + static_cast<UINT>(pn - san_ZoomValues);
  };
  if (m_h_Menu != nullptr)
  {
    HMENU h_View = GetSubMenu(m_h_Menu, si_ViewMenu);
    HMENU h_Zoom = h_View != nullptr ? GetSubMenu(h_View, si_ZoomMenu) : nullptr;
    if (h_Zoom != nullptr)
    {
      CT_UString o_Text;
      CT_LoadString::sv_LoadStringVA(&o_Text, sh_LV_TextModule(sn_ZoomText), sn_ZoomText, static_cast<int>(n_Percent));
      ModifyMenuW(h_View, si_ZoomMenu, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(h_Zoom),
                  o_Text.qcuz_GetString());
    }
    // The old mark is removed while the setting still holds the old value; after the assignment
    // below, nothing tells which item had it.
    if (const UINT n_Old = pf_Item(m_pco_Settings->n_Zoom))
      CheckMenuItem(m_h_Menu, n_Old, MF_BYCOMMAND | MF_UNCHECKED);
  }
  m_pco_Settings->n_Zoom = n_Percent;
  if (m_h_Menu != nullptr)
    if (const UINT n_New = pf_Item(n_Percent))
      CheckMenuItem(m_h_Menu, n_New, MF_BYCOMMAND | MF_CHECKED);
}

void CT_LV_UI::v_ShowMatchValues(const CT_MatrixHits* pcco_Hits)
{
  CT_Button* pco_Previous = m_po_Previous.get();
  CT_Button* pco_Next = m_po_Next.get();
  CT_Button* pco_Value = m_po_Value.get();
  // Which button holds the focus now: disabling it leaves the focus in a
  // window that takes no keys.
  CT_Button* pco_Focused = sb_Focused(pco_Previous) ? pco_Previous
                           : sb_Focused(pco_Next)   ? pco_Next
                           : sb_Focused(pco_Value)  ? pco_Value
                                                    : nullptr;

  const unsigned n_Hits = pcco_Hits != nullptr ? pcco_Hits->n_GetHits() : 0;
  const unsigned p = pcco_Hits != nullptr ? pcco_Hits->n_GetCurrent() : 0;
  CT_UString o_Text;
  // Hits count from 1. With 3 hits and p = 2 the buttons show the scores of hits 1, 2 and 3 and
  // all are enabled; p = 1 disables the left arrow and p = 3 the right one. A p of 0 or beyond the
  // last hit is treated like a null pointer: no match, all disabled.
  if (n_Hits > 0 && p >= 1 && p <= n_Hits)
  {
    if (p >= 2)
      o_Text.v_Format(u"%u%% &<", pcco_Hits->n_GetScoreAt(p - 1));
    else
      o_Text = u"&<";
    v_SetButton(pco_Previous, o_Text, p >= 2);
    if (p < n_Hits)
      o_Text.v_Format(u"&> %u%%", pcco_Hits->n_GetScoreAt(p + 1));
    else
      o_Text = u"&>";
    v_SetButton(pco_Next, o_Text, p < n_Hits);
    o_Text.v_Format(u"%u&%%", pcco_Hits->n_GetScoreAt(p));
    v_SetButton(pco_Value, o_Text, true);
  }
  else
  {
    v_SetButton(pco_Previous, CT_UString(u"&<"), false);
    v_SetButton(pco_Value, CT_UString(), false);
    v_SetButton(pco_Next, CT_UString(u"&>"), false);
  }

  if (pco_Focused == nullptr || pco_Focused->b_IsEnabled())
    return;
  // On reaching the last of several hits the next button goes grey while it has the focus, so the
  // previous button takes over. With a single hit both arrows are grey and the value button gets
  // the focus; with none, the source pane does.
  CT_Button* pco_OtherArrow = pco_Focused == pco_Previous ? pco_Next : pco_Previous;
  if (sb_Usable(pco_OtherArrow))
    pco_OtherArrow->v_SetFocus();
  else if (sb_Usable(pco_Value))
    pco_Value->v_SetFocus();
  else if (HWND h_Source = h_ControlWindow(m_po_Source.get()))
    SetFocus(h_Source);
}

void CT_LV_UI::v_ClearPanes(const CT_TranslationMemory* pcco_TM)
{
  for (CT_LV_Window* pco_Pane : {m_po_Source.get(), m_po_TM.get(), m_po_Term.get()})
    if (pco_Pane != nullptr)
      pco_Pane->vv_Clear();
  if (m_po_Info)
  {
    if (pcco_TM != nullptr)
      m_po_Info->v_SetSystemFields(pcco_TM->pcso_GetSetup()->n_SystemFields);
    else
      m_po_Info->vv_Clear();
  }
  v_ShowMatchValues(nullptr);
  if (m_po_StatusLine)
  {
    m_po_StatusLine->v_SetColors(sn_FieldMessages, 0, 0xFFFFFFFF);
    m_po_StatusLine->v_MessageVA(sn_FieldMessages, 0, CT_MessageWindow::es_Clear, 0, CT_ArgList());
    m_po_StatusLine->v_MessageVA(sn_FieldCounts, 0, CT_MessageWindow::es_Clear, 0, CT_ArgList());
  }
}

void CT_LV_UI::v_Layout()
{
  if (m_h_MainWindow == nullptr || !m_po_StatusLine)
    return;
  RECT so_Client{};
  GetClientRect(m_h_MainWindow, &so_Client);
  const int W = so_Client.right - so_Client.left;
  const int H = so_Client.bottom - so_Client.top;
  if (HDC h_DC = GetDC(m_h_MainWindow))
  {
    // The focus frame is drawn on the main window itself, so this fill wipes it too;
    // CT_LV_Forum::v_PaintFocus draws it again.
    FillRect(h_DC, &so_Client, m_h_Background);
    ReleaseDC(m_h_MainWindow, h_DC);
  }

  const int h = static_cast<int>(m_po_StatusLine->n_GetHeight());
  const int y = H - h;
  const int a = static_cast<int>(CT_LV_InfoWindow::sn_GetLabelWidth());
  const int b = static_cast<int>(CT_LV_InfoWindow::sn_GetDateWidth());
  // c is the left edge of the source and TM panes; k is how many shares of the width they get
  // against one for the term pane.
  int c = a + b + 6;
  int k = 2;
  if (m_pco_Settings->i_BigWindows != 0)
  {
    SetWindowPos(m_po_StatusLine->h_GetWindow(), nullptr, si_BigStatusLeft, y, si_NotBelowZero(W - si_BigStatusLeft), h,
                 SWP_NOZORDER);
    v_Place(m_po_Previous.get(), 6, y + 1, 56, 20);
    v_Place(m_po_Value.get(), 62, y + 1, 44, 20);
    v_Place(m_po_Next.get(), 106, y + 1, 56, 20);
    // Zero size takes the info pane out of view without destroying it, and c = 6 then gives its
    // column to the text panes.
    v_Place(m_po_Info.get(), 0, 0, 0, 0);
    k = 3;
    c = 6;
  }
  else
  {
    SetWindowPos(m_po_StatusLine->h_GetWindow(), nullptr, 0, y, si_NotBelowZero(W), h, SWP_NOZORDER);
    // The buttons share c - 12 pixels in the ratio 3 : 2 : 3. For c = 160, d = 444 / 8 = 55 and e
    // = 296 / 8 = 37, so they run from 6 to 153, one pixel short of c - 6 through rounding.
    const int d = (3 * c - 36) / 8;
    const int e = (2 * c - 24) / 8;
    v_Place(m_po_Previous.get(), 6, y - 27, d, 20);
    v_Place(m_po_Value.get(), 6 + d, y - 27, e, 20);
    v_Place(m_po_Next.get(), 6 + d + e, y - 27, d, 20);
    v_Place(m_po_Info.get(), 3, 6, a + b, y - 34);
  }

  int i_TextWidth = W - c - 6;
  int f = 0;
  if (m_pco_Settings->i_TermRecognition != 0 && m_b_TermPaneShown)
  {
    // For W = 1000, c = 160 and k = 2 the text panes get 828 / 3 * 2 = 552 and end at 712. The
    // term pane gets the remaining 276 and starts at 1000 - 276 - 6 = 718, which leaves a gap of
    // 6. Taking f as the rest gives it the pixels the division drops.
    i_TextWidth = ((W - 12) - c) / (k + 1) * k;
    f = (W - 12) - i_TextWidth - c;
  }
  // The 18 pixels are three gaps of 6: above the source pane, between the two panes and above the
  // status line. With y = 498 there are 480 left; with the translation shown they split 192 to
  // 288, and the TM pane runs from 204 to 492.
  const int i_Panes = y - 18;
  const int i_SourceHeight = m_pco_Settings->i_ShowTranslation != 0 ? i_Panes / 5 * 2 : i_Panes / 2;
  const int i_TMHeight = m_pco_Settings->i_ShowTranslation != 0 ? i_Panes - i_SourceHeight : i_Panes / 2;
  v_Place(m_po_Source.get(), c, 6, i_TextWidth, i_SourceHeight);
  v_Place(m_po_TM.get(), c, i_SourceHeight + 12, i_TextWidth, i_TMHeight);
  v_Place(m_po_Term.get(), W - f - 6, 6, f, y - 12);

  HWND h_Term = h_ControlWindow(m_po_Term.get());
  // A pane squeezed to no width would still hold the keyboard focus, and keys would go to a window
  // the user cannot see.
  if (f <= 0 && h_Term != nullptr && GetFocus() == h_Term)
    if (HWND h_Source = h_ControlWindow(m_po_Source.get()))
      SetFocus(h_Source);
}

void CT_LV_UI::v_ShowTitle(const CT_TranslationMemory* pcco_TM)
{
  if (pcco_TM == nullptr)
    return;
  CT_UString o_Name;
  if (const CT_WinFile* pcco_File = pcco_TM->pcco_GetFile())
    pcco_File->v_GetFileName(&o_Name);
  CT_UString o_Title;
  CT_LoadString::sv_LoadStringVA(&o_Title, sh_LV_TextModule(sn_TitleText), sn_TitleText, o_Name);
  const int i_Level = pcco_TM->i_GetOpenedLevel();
  if (i_Level != 0)
  {
    // Tested from the highest level down, since a level that reaches exclusive would also pass the
    // read-write test.
    const unsigned n_Level = i_Level >= CT_TranslationMemory::si_LevelExclusive   ? sn_LevelExclusive
                             : i_Level >= CT_TranslationMemory::si_LevelReadWrite ? sn_LevelReadWrite
                                                                                  : sn_LevelReadOnly;
    CT_UString o_Level;
    CT_LoadString::sv_LoadString(&o_Level, sh_LV_TextModule(n_Level), n_Level);
    o_Title.v_Append(u" (");
    o_Title.v_Append(o_Level.o_GetText());
    o_Title.v_Append(u")");
  }
  const st_TMLanguage& ro_Source = pcco_TM->pcso_GetSetup()->so_Source;
  const st_TMLanguage* pcso_Target = pcco_TM->pcso_GetCurrentTarget();
  // With big windows the flags field is off, so the languages go into the title as names. A
  // missing target leaves the title ending after the arrow.
  if (m_pco_Settings->i_BigWindows != 0)
  {
    std::u16string o_Language;
    CT_LanguageNames::sv_MakeName(o_Language, ro_Source.n_Primary, ro_Source.n_Sub);
    o_Title.v_Append(u" - ");
    o_Title.v_Append(o_Language);
    o_Title.v_Append(u" -> ");
    o_Language.clear();
    if (pcso_Target != nullptr)
      CT_LanguageNames::sv_MakeName(o_Language, pcso_Target->n_Primary, pcso_Target->n_Sub);
    o_Title.v_Append(o_Language);
  }
  else if (CT_BitmapManager* pco_Bitmaps = CT_BitmapManager::spco_GetBitmapManager())
  {
    // Gives back the pair from the last call before new flags are hired. It also sets the target
    // to null, so a memory without a current target does not keep the previous memory's flag.
    v_FireFlags();
    m_pco_SourceFlag = pco_Bitmaps->pco_Hire(static_cast<CT_Language::et_Primary>(ro_Source.n_Primary),
                                             static_cast<CT_Language::et_Sub>(ro_Source.n_Sub));
    if (pcso_Target != nullptr)
      m_pco_TargetFlag = pco_Bitmaps->pco_Hire(static_cast<CT_Language::et_Primary>(pcso_Target->n_Primary),
                                               static_cast<CT_Language::et_Sub>(pcso_Target->n_Sub));
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      v_Report();
    }
    if (m_pco_SourceFlag != nullptr && m_pco_TargetFlag != nullptr && m_pco_Arrow != nullptr && m_po_StatusLine)
    {
      m_po_StatusLine->v_Message(sn_FieldFlags, m_pco_SourceFlag->h_Get(), CT_MessageWindow::es_Normal, 0);
      m_po_StatusLine->v_Message(sn_FieldFlags, m_pco_Arrow->h_Get(), CT_MessageWindow::es_Append, 0);
      m_po_StatusLine->v_Message(sn_FieldFlags, m_pco_TargetFlag->h_Get(), CT_MessageWindow::es_Append, 0);
    }
  }
  SetWindowTextW(m_h_MainWindow, o_Title.qcuz_GetString());
}

void CT_LV_UI::v_SetBusy(bool b_Busy)
{
  // The state is kept even while the bar is hidden; v_ToggleMenu applies it to the newly loaded
  // menu.
  m_b_Busy = b_Busy;
  v_ApplyBusy();
}

void CT_LV_UI::v_ApplyBusy()
{
  if (m_h_Menu == nullptr)
    return;
  for (UINT n_Position : an_BusyMenus)
    EnableMenuItem(m_h_Menu, n_Position, MF_BYPOSITION | (m_b_Busy ? MF_GRAYED : MF_ENABLED));
  // Windows does not redraw the bar by itself after its items have changed.
  DrawMenuBar(m_h_MainWindow);
}

void CT_LV_UI::sv_DrawFocusFrame(HWND h_Parent, HWND h_Child, bool b_Draw)
{
  if (h_Parent == nullptr || h_Child == nullptr)
    return;
  RECT so{};
  GetWindowRect(h_Child, &so);
  // The frame lies outside the child, on the parent's surface, so the child's screen rectangle is
  // turned into the parent's client coordinates.
  MapWindowPoints(nullptr, h_Parent, reinterpret_cast<POINT*>(&so), 2);
  HDC h_DC = GetDC(h_Parent);
  if (h_DC == nullptr)
    return;
  if (b_Draw)
  {
    HBRUSH h_Shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    HBRUSH h_Highlight = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    for (int i = 1; i <= 2; ++i)
    {
      // The rectangle i pixels outside the child; right and bottom exclusive.
      const int l = so.left - i, t = so.top - i, r = so.right + i, b = so.bottom + i;
      // For a child from 100,100 to 200,150 the first pass outlines 99,99 to 201,151 and the
      // second 98,98 to 202,152. The highlight is filled after the shadow and so takes the two
      // corners where the colours meet.
      const RECT so_Top{l, t, r, t + 1}, so_Left{l, t, l + 1, b};
      const RECT so_Bottom{l, b - 1, r, b}, so_Right{r - 1, t, r, b};
      FillRect(h_DC, &so_Top, h_Shadow);
      FillRect(h_DC, &so_Left, h_Shadow);
      FillRect(h_DC, &so_Bottom, h_Highlight);
      FillRect(h_DC, &so_Right, h_Highlight);
    }
  }
  else
  {
    HBRUSH h_Menu = GetSysColorBrush(COLOR_MENU);
    // These bands cover the same two-pixel ring: top and bottom include the corners and the sides
    // fit between them, so the child's own area is not painted. System colour brushes belong to
    // Windows and are not deleted.
    const RECT ao_Band[] = {{so.left - 2, so.top - 2, so.right + 2, so.top},
                            {so.left - 2, so.bottom, so.right + 2, so.bottom + 2},
                            {so.left - 2, so.top, so.left, so.bottom},
                            {so.right, so.top, so.right + 2, so.bottom}};
    for (const RECT& ro : ao_Band)
      FillRect(h_DC, &ro, h_Menu);
  }
  ReleaseDC(h_Parent, h_DC);
}

void CT_LV_UI::v_FireFlags()
{
  CT_BitmapManager* pco_Bitmaps = CT_BitmapManager::spco_GetBitmapManager();
  if (pco_Bitmaps != nullptr)
  {
    pco_Bitmaps->v_Fire(m_pco_SourceFlag);
    pco_Bitmaps->v_Fire(m_pco_TargetFlag);
  }
  // Both are cleared so that the next call, or the destructor, does not give the same bitmaps back
  // twice.
  m_pco_SourceFlag = m_pco_TargetFlag = nullptr;
}

void CT_LV_UI::v_Report()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Without a reporter, or while errors are on hold, a pending error is not shown here and stays
  // pending.
  if (m_pco_Error != nullptr && pco_Errors->b_IsPending() && !pco_Errors->b_IsHoldError())
    m_pco_Error->v_ShowError();
}
