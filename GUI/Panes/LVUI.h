// CT_LV_UI: the main window's layout: the status line at the bottom (field
// 1 messages, field 2 the language flags, 61 px, field 3 counts, 80 px),
// the source, TM, term and info panes, the three match buttons, the title
// with the TM and its languages, the menu bar (which can be hidden), the TM
// history of the File menu, zoom, busy mode, the focus frame, the file
// dialog with remembered folders and the choice of the dialog language.
//
// The object is the TM history: an array of owned paths (CT_UString*),
// positions 1 to 4, most recent first. Paths compare exactly, so on Linux
// "X.tmq" and "x.tmq" are two TMs and both stay. The history is read from
// "Last Session" "TM1".."TM4" by v_Initialize and written back, empty for
// missing entries, by the destructor of an initialised layout.
//
// Geometry (v_Layout), client W x H, status height h, y = H - h, a and b the
// info pane's label and date widths, c = a + b + 6:
//   big windows off: status (0, y, W); buttons at y - 27, 20 high: previous
//     x 6 width d = (3c - 36) / 8, value x 6 + d width e = (2c - 24) / 8,
//     next x 6 + d + e width d; info pane (3, 6, a + b, y - 34); k = 2.
//   big windows on: status (168, y, W - 168), so that it ends at the right
//     edge; buttons at y + 1, 20 high: previous (6, 56), value (62, 44),
//     next (106, 56); info pane hidden; c = 6; k = 3.
//   with term recognition on and the term pane shown the text panes are
//   ((W - 12) - c) / (k + 1) * k wide and the term pane takes
//   f = (W - 12) - that - c, else the text panes are W - c - 6 wide; the
//   source pane is (y - 18) / 5 * 2 high with ShowTranslation, else
//   (y - 18) / 2, the TM pane the rest of y - 18; source at (c, 6), TM at
//   (c, source height + 12), term at (W - f - 6, 6, f, y - 12). Widths and
//   heights below 0 are 0.
//
// Ownership: the layout owns its panes (made by the borrowed pane maker),
// its buttons, the status line and the background brush; it hires the
// arrow and the two flag bitmaps from the bitmap manager. The settings and
// the error reporter are borrowed. Failures of the window layer leave the
// pending error with a location; the main frame reports it. GUI thread
// only.
#pragma once

#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <memory>

class CT_Bitmap;
class CT_Button;
class CT_LV_Error;
class CT_LV_InfoWindow;
class CT_LV_LanguageModules;
class CT_LV_PaneMaker;
class CT_LV_Settings;
class CT_LV_Window;
class CT_MatrixHits;
class CT_MessageWindow;
class CT_TranslationMemory;
class CT_WinFile;

class CT_LV_UI : public CT_VoidArray
{
public:
  // Child ids of the match buttons.
  enum : unsigned
  {
    sn_PreviousButton = 1002,
    sn_ValueButton = 1003,
    sn_NextButton = 1004,
  };
  // Menus and commands.
  enum : unsigned
  {
    sn_MainMenu = 130,
    sn_CommandExit = 2059,         // the history items follow as 2060..2063
    sn_CommandRestoreMenu = 2098,  // on the system menu while the bar is hidden
    sn_CommandFirstZoom = 2113,    // 2113..2117 for san_ZoomValues
  };
  static constexpr unsigned san_ZoomValues[5] = {60, 80, 100, 150, 200};
  static constexpr unsigned sn_HistorySize = 4;
  static constexpr unsigned sn_HistoryDisplayLength = 48;
  // Status fields and their widths.
  static constexpr unsigned sn_FieldMessages = 1, sn_FieldFlags = 2, sn_FieldCounts = 3;
  static constexpr unsigned sn_FlagsWidth = 61, sn_CountsWidth = 80;
  // Where the status line starts with big windows on: right of the buttons.
  static constexpr int si_BigStatusLeft = 168;
  // The help topic of a file dialog without a key.
  static constexpr unsigned sn_DefaultFileHelp = 7001;

  // Empty history, no components; hires "SMLARROW".
  CT_LV_UI();
  // Writes the history to "Last Session", deletes panes, status line,
  // buttons and brush, fires the bitmaps.
  ~CT_LV_UI();
  CT_LV_UI(const CT_LV_UI&) = delete;
  CT_LV_UI& operator=(const CT_LV_UI&) = delete;

  // Builds everything in the main window: the brush, the status line with
  // its three fields, the panes (through the maker), the info pane, the
  // buttons without values, and reads the history. The menu is the window's
  // menu bar (null: none). A failure leaves the error pending with the
  // location; what was made stays and is deleted by the destructor.
  void v_Initialize(HWND h_MainWindow, HMENU h_Menu, CT_LV_Settings* pco_Settings, CT_LV_PaneMaker* pco_Panes);
  void v_SetError(CT_LV_Error* pco_Error) { m_pco_Error = pco_Error; }

  // Application active (WM_ACTIVATEAPP); 1 at start.
  void v_SetActive(bool b_Active) { m_b_Active = b_Active; }
  bool b_IsActive() const { return m_b_Active; }

  // Stores BigWindows; status field 2 is disabled while big windows are on.
  void v_SetBigWindows(bool b_Big);
  // Stores the flag and lays out again when it changed (the term pane is
  // hidden while term results failed).
  void v_SetTermPaneShown(bool b_Shown);
  bool b_IsTermPaneShown() const { return m_b_TermPaneShown; }

  // Hides a shown menu bar (the system menu then offers 2098 "Restore
  // Lumivar Menu") or shows a hidden one again (menu 130 of the resource
  // module, with the history, and the stock system menu), flips the
  // menu-shown flag and lays out again.
  void v_ToggleMenu();
  bool b_IsMenuShown() const { return m_b_MenuShown; }

  // Zooms the three text panes to the percentage, shows it in the View
  // menu's Zoom pop-up and moves the check to its item (only the five
  // values of san_ZoomValues have one); the setting Zoom takes it.
  void v_Zoom(unsigned n_Percent);

  // The match buttons for the hit list (null or without hits: "&<", empty,
  // "&>", all disabled). When the focused arrow button becomes disabled the
  // focus goes to the other arrow when that is enabled, else to the value
  // button when enabled, else to the source pane's control.
  void v_ShowMatchValues(const CT_MatrixHits* pcco_Hits);

  // Empties the source, TM and term panes, lays the info pane out for the
  // TM's system fields (empty without a TM), resets the buttons and status
  // field 1's colours, and clears fields 1 and 3.
  void v_ClearPanes(const CT_TranslationMemory* pcco_TM);

  // Places everything for the main window's client size (see above).
  void v_Layout();

  // The title 4001 with the TM's file name; with big windows the language
  // names follow, else status field 2 shows the source flag, the arrow and
  // the target flag. Nothing without a TM.
  void v_ShowTitle(const CT_TranslationMemory* pcco_TM);

  // Busy mode: the File, Settings, Options and Tools menus (positions 0, 1,
  // 3, 4) greyed, or enabled again. Kept while the menu bar is hidden and
  // applied to the bar when it comes back.
  void v_SetBusy(bool b_Busy);
  bool b_IsBusy() const { return m_b_Busy; }

  // ---- TM history
  // The File pop-up's items after "E&xit" replaced by a separator and
  // "&n " + the path shortened to 48 characters, ids 2060..2063.
  void v_BuildHistoryMenu();
  // The path at position 1..4, or null.
  const CT_UString* pcco_GetHistory(unsigned n_Position) const;
  // After a TM was opened or created: an equal entry moves to position 1,
  // else the path goes there and a fifth entry drops.
  void v_AddHistory(const CT_String& o_Path);
  // After a failed open: every entry equal to the path goes.
  void v_RemoveHistory(const CT_String& o_Path);

  // Draws (or with b_Draw false erases in the menu colour) the sunken
  // frame 1 and 2 pixels around the child, in the parent's client area.
  static void sv_DrawFocusFrame(HWND h_Parent, HWND h_Child, bool b_Draw);

  // The common file dialog started in the folder remembered under the key
  // ("Last Directories"); on OK the file object takes the path, the
  // check-box state and filter index come back, and the folder is
  // remembered. False on Cancel. The extra flags go to the dialog (OFN_...:
  // OFN_FILEMUSTEXIST refuses a name that does not exist).
  static bool sb_GetFilename(HWND h_Owner, unsigned n_Key, bool b_Save, unsigned n_TitleID, unsigned n_FilterID,
                             const char* qccz_DefaultExtension, CT_WinFile* pco_File, unsigned n_CheckBoxID = 0,
                             int* pb_Checked = nullptr, unsigned* pn_FilterIndex = nullptr, unsigned n_ExtraFlags = 0);

  // ---- dialog language
  // At start: the stored language when it has a module, else 1033 (stored).
  void v_ChooseDialogLanguage(CT_LV_LanguageModules* pco_Modules);
  // Installs the stored language's module with its menu bar and hands the
  // module to the message window, the dialog base and the registry.
  void v_SwitchDialogLanguage(CT_LV_LanguageModules* pco_Modules);

  // ---- parts
  HWND h_GetMainWindow() const { return m_h_MainWindow; }
  HMENU h_GetMenu() const { return m_h_Menu; }
  HBRUSH h_GetBackground() const { return m_h_Background; }
  CT_LV_Settings* pco_GetSettings() const { return m_pco_Settings; }
  CT_LV_PaneMaker* pco_GetPaneMaker() const { return m_pco_Panes; }
  CT_MessageWindow* pco_GetStatusLine() const { return m_po_StatusLine.get(); }
  CT_LV_Window* pco_GetSourcePane() const { return m_po_Source.get(); }
  CT_LV_Window* pco_GetTMPane() const { return m_po_TM.get(); }
  CT_LV_Window* pco_GetTermPane() const { return m_po_Term.get(); }
  CT_LV_InfoWindow* pco_GetInfoPane() const { return m_po_Info.get(); }
  CT_Button* pco_GetPreviousButton() const { return m_po_Previous.get(); }
  CT_Button* pco_GetNextButton() const { return m_po_Next.get(); }
  CT_Button* pco_GetValueButton() const { return m_po_Value.get(); }

private:
  void v_ReadHistory();
  void v_WriteHistory() const;
  CT_UString* pco_HistoryAt(unsigned n_Position) const;
  void v_FireFlags();
  void v_ApplyBusy();
  void v_Report();

  HWND m_h_MainWindow = nullptr;
  HMENU m_h_Menu = nullptr;  // null while the bar is hidden
  HBRUSH m_h_Background = nullptr;
  CT_LV_Error* m_pco_Error = nullptr;        // borrowed
  CT_LV_Settings* m_pco_Settings = nullptr;  // borrowed
  bool m_b_Active = true;
  bool m_b_MenuShown = true;
  bool m_b_TermPaneShown = true;
  bool m_b_Busy = false;
  CT_LV_PaneMaker* m_pco_Panes = nullptr;  // borrowed
  std::unique_ptr<CT_LV_Window> m_po_Source;
  std::unique_ptr<CT_LV_Window> m_po_TM;
  std::unique_ptr<CT_LV_Window> m_po_Term;
  std::unique_ptr<CT_LV_InfoWindow> m_po_Info;
  std::unique_ptr<CT_Button> m_po_Previous;
  std::unique_ptr<CT_Button> m_po_Next;
  std::unique_ptr<CT_Button> m_po_Value;
  CT_Bitmap* m_pco_SourceFlag = nullptr;  // hired
  CT_Bitmap* m_pco_TargetFlag = nullptr;  // hired
  CT_Bitmap* m_pco_Arrow = nullptr;       // hired
  std::unique_ptr<CT_MessageWindow> m_po_StatusLine;
};
