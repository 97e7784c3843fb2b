// CT_LV_FrameCommands: the commands of the main window's menu bar,
// accelerators and match buttons, with their enable and check states, and
// the procedures behind them (open, create and close a TM, set-up, import,
// export, reorganise, options, dialog language, about).
//
// The main frame routes every command and command update to this object
// after its own message maps (OnCmdMsg). The commands work on the frame's
// members (st_LV_Frame), borrowed for the object's life. Every failure of a
// component is reported through the error reporter after its location is
// added; the command then ends. The automation layer enters through the
// public procedures below. GUI thread only.
//
// Enable rules (level: the open main TM's access level):
//   always        New, Open, Exit, Userid, Dialog Language, the View menu,
//                 TM Options, Term Recognition Options, Text Colours,
//                 Help, About, 2133, 40004, 40026-40029, 2101
//   TM open       Close, Properties, Project Settings, Filter,
//                 Non Translatable Paragraphs and the Tools menu
//   level 5       Setup, Import, Export;   level 4 or 5: Reorganise
//   Maintenance   level 3 or more and either the password grants 4 or more
//                 or the TM has project passwords
//   Target Language  TM open with more than one target language
//   Term Recognition the terminology link started and no TM with a
//                 Chinese, Japanese or Korean source is open
//   1002-1004     the match button's own state
// While busy mode runs (an import, export or reorganisation) every command
// of the File, Settings, Options and Tools menus is disabled as well as
// greyed on the bar, so that no accelerator (Ctrl+O, Ctrl+N, F3, ...)
// starts a second TM operation inside the running one; the operation
// empties the message queue as it goes, so the windows keep painting.
//
// Dialogs: every dialog a command opens is run through one of the
// protected virtual members below, so that a test can answer it; the
// default runs the real dialog modally over the main window with the
// frame's dialog resource handle.
#pragma once

#include "GUI/Frame/FrameState.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/MFC/CmdTarget.h"

#include <memory>
#include <vector>

class CT_LV_LanguageModules;
class CT_String;
class CT_TMFile;
class CT_TURecord;
class CT_TUFilter;
class CT_TranslationMemory;
class CT_WinFile;
struct st_ImportCounts;
struct st_TMExchangeSettings;
struct st_LocalizeModule;
struct st_TMSetupContext;

class CT_LV_FrameCommands : public CCmdTarget
{
public:
  // The ids the commands use: the commands of menu 130, accelerators 130
  // and the match buttons, then the strings they show.
  enum : unsigned
  {
    sn_New = 2049,
    sn_Open = 2050,
    sn_Close = 2052,
    sn_Properties = 32772,
    sn_Setup = 2054,
    sn_Import = 2055,
    sn_Export = 2056,
    sn_Maintenance = 2057,
    sn_Reorganise = 2058,
    sn_Exit = 2059,
    sn_FirstHistory = 2060,  // ..2063
    sn_LastHistory = 2063,
    sn_ProjectSettings = 2065,
    sn_Filter = 2066,
    sn_TargetLanguage = 2067,
    sn_NonTranslatable = 2068,
    sn_Userid = 2070,
    sn_DialogLanguage = 32775,
    sn_BigWindows = 2097,
    sn_ToggleMenu = 2098,
    sn_ShowTranslation = 2099,
    sn_PinOnTop = 2100,
    sn_TestFont = 2101,
    sn_FirstZoom = 2113,  // ..2117
    sn_LastZoom = 2117,
    sn_TMOptions = 2129,
    sn_TermOptions = 2130,
    sn_TextColours = 2131,
    sn_TermRecognition = 2132,
    sn_MachineTranslation = 2133,
    sn_Translate = 2145,
    sn_Analyse = 2146,
    sn_CleanUp = 2147,
    sn_TrademarkCheck = 2148,
    sn_Concordance = 2149,
    sn_HelpTopics = 2161,
    sn_About = 2164,
    sn_PreviousMatch = 1002,
    sn_MatchValue = 1003,
    sn_NextMatch = 1004,
    sn_ErrorLocation = 40004,
    sn_PlaceableNext = 40026,
    sn_PlaceablePrevious = 40027,
    sn_TermNext = 40028,
    sn_TermPrevious = 40029,
    // Messages and captions (the program's string table).
    sn_TextTitle = 4000,
    sn_TextFilter = 4002,
    sn_TextOpenTitle = 4003,
    sn_TextOpened = 4005,
    sn_TextCreated = 4006,
    sn_TextClosed = 4007,
    sn_TextOpenedExclusively = 4012,
    sn_TextImportNoUnit = 4025,
    sn_TextImportNoneUsable = 4026,
    sn_TextSetupCaption = 4027,
    sn_TextExclusiveBox = 4029,
    sn_TextOptionsCaption = 4030,
    sn_TextNoUseridChange = 4041,
    sn_TextReorganiseQuestion = 4185,
    sn_TextCannotOpen = 6030,
    sn_TextCannotOpenExclusively = 6031,
    sn_TextHeldBy = 6093,
    sn_TextMachineOn = 6055,
    sn_TextMachineOff = 6056,
    sn_TextAboutCaption = 4009,
    sn_TextAboutText = 4024,
  };
  // A TM with more TUs than this asks before it is reorganised.
  static constexpr unsigned sn_QuietReorganiseLimit = 1000;
  // How much of a path the messages 6030 and 4027 show.
  static constexpr unsigned sn_CannotOpenPathLength = 25;
  static constexpr unsigned sn_SetupPathLength = 64;
  // The status line's brief messages last this many seconds.
  static constexpr unsigned sn_BriefSeconds = 5;
  // While busy, the windows are served at least this often (milliseconds
  // between two runs of the message queue, when the engine's loop allows).
  static constexpr unsigned sn_PumpEveryMs = 50;
  // The primary language the Japanese dialog-language module carries.
  static constexpr unsigned sn_JapanesePrimary = 17;

  explicit CT_LV_FrameCommands(st_LV_Frame& so_Frame);
  ~CT_LV_FrameCommands() override;

  // Opens the TM at the path, or asks for one with the file dialog when the
  // path is null. A mode (an automation open) asks the level of its first
  // letter, with or without a password, and the open fails rather than
  // give less. Without a password the TM's passwords are asked through the
  // dialogs. True when the TM is the open main TM; false
  // after Cancel or a failure, whose error is then held (shown in the status
  // line and still readable through the error manager).
  bool b_OpenTM(const CT_String* pcco_Path, const CT_String* pcco_Password = nullptr,
                const CT_String* pcco_Mode = nullptr);
  // Closes the main TM (none open: nothing happens).
  void v_CloseTM();

  // ---- automation entries
  // The user id is upper-cased and stored (cut to the settings' length),
  // then the TM opens with the path, password and mode as b_OpenTM does.
  bool b_OpenTMForClient(const CT_String& o_Path, const CT_String& o_UserID, const CT_String* pcco_Password,
                         const CT_String* pcco_Mode);
  // PinOnTop: the setting and the window's topmost state, without moving it.
  void v_SetPinOnTop(bool b_OnTop);
  // The interaction flag: stored; the menu bar is shown or hidden when it
  // differs from the layout's menu-shown flag.
  void v_SetInteraction(bool b_Enabled);
  // The level a single-letter mode asks: "O" 1, "R" 2, "M" 4, "X" 5, any
  // other letter 3 (either case); 3 without a mode.
  static int si_LevelOfMode(const CT_String* pcco_Mode);

  // The dialog-language modules the Dialog Language command switches
  // between (borrowed; null: the command lists nothing and switches nothing).
  void v_SetLanguageModules(CT_LV_LanguageModules* pco_Modules) { m_pco_Modules = pco_Modules; }

  // Shows the held or pending error with its code, text and the locations
  // it passed in a box over the window (the error location window); the
  // caption is given (null: empty). Nothing without an error.
  static void sv_ShowErrorLocations(HWND h_Owner, const char16_t* qcuz_Caption);

  // The dialog language's lines: a usable module shows its language's name
  // in the dialog language in force, a module with a problem the problem's text with its file name. A
  // Japanese module is left out without a Japanese-capable font. The
  // entries line up with *pan_Records (indexes into the module list).
  static std::vector<CT_UString> sao_LanguageLines(const std::vector<st_LocalizeModule>& ro_Modules,
                                                   bool b_JapaneseFont, std::vector<size_t>* pan_Records);
  // Whether an installed font family covers Japanese.
  static bool sb_HasJapaneseFont();
  // Edit TU over the parent on a TU its TM's user edits, from the dialog
  // resources in force: the editor of the TU lists (CT_TUList::spf_SetEditor).
  // True when the TU was saved (the record then holds what the TM holds).
  static bool sb_RunEditTU(HWND h_Parent, CT_TURecord* pco_Record);

protected:
  // ---- dialogs, one member each (see the header's top)
  // The Userid dialog on the id; true when the id is to be taken.
  virtual bool vb_AskUserID(CT_String* pco_UserID, bool b_TMOpen);
  // The Open file dialog with the Exclusive box; false on Cancel.
  virtual bool vb_AskTMFile(CT_WinFile* pco_File, int* pb_Exclusive);
  // The password dialog: *pi_Level in and out, the password out; false on
  // Cancel.
  virtual bool vb_AskPassword(CT_TranslationMemory* pco_TM, CT_String* pco_Password, int* pi_Level);
  // The current users dialog; true with OK (nobody else logged on now).
  virtual bool vb_AskCurrentUsers(CT_TranslationMemory* pco_TM);
  // The Create TM dialog; true with the created TM in *ppco_Created (owned
  // by the caller).
  virtual bool vb_RunCreateTM(CT_TranslationMemory** ppco_Created);
  // The dialogs of the commands with nothing to do afterwards or a plain OK:
  // Properties, Project Settings, Filter, Target Language, Maintenance,
  // Term Recognition Options, Text Colours, Non Translatable Paragraphs,
  // the batch tools (Analyse, Translate, Clean up, Trademark check) and
  // Concordance. The dialog's result (1 for OK).
  virtual int vi_RunDialog(unsigned n_Command);
  virtual bool vb_RunImport(CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings);
  virtual bool vb_RunExport(CT_TranslationMemory* pco_TM, CT_TUFilter* pco_Filter,
                            std::unique_ptr<CT_TMFile>* ppo_File);
  virtual bool vb_RunSetup(const st_TMSetupContext* pcso_Context, const CT_String& o_Caption);
  virtual bool vb_RunTMOptions(CT_TranslationMemory* pco_TM);
  // The dialog language dialog on the lines; *pn_Choice (1-based) in and out.
  virtual bool vb_RunDialogLanguage(const std::vector<CT_UString>& ao_Lines, unsigned* pn_Choice);
  // The about box: the product, its version text and build number.
  virtual void vv_ShowAbout();
  // Any string as UTF-16.
  static CT_UString so_Wide(const CT_String& o_Text)
  {
    CT_UString o;
    o.v_Set(&o_Text);
    return o;
  }
  // A message box over the main window (the message-box service).
  int i_Box(const CT_String& o_Text, unsigned n_Caption, unsigned n_Type) const;

  st_LV_Frame& m_so_Frame;

private:
  DECLARE_MESSAGE_MAP()

  // ---- enable and check rules
  int i_Level() const;
  bool b_Busy() const;
  bool b_TMOpen() const { return m_so_Frame.b_TMOpen && pco_MainTM() != nullptr; }
  CT_TranslationMemory* pco_MainTM() const;
  static void sv_Enable(CCmdUI* pco_UI, bool b_On) { pco_UI->Enable(b_On ? TRUE : FALSE); }
  void OnUpdateAlways(CCmdUI* pco_UI);
  void OnUpdateIdle(CCmdUI* pco_UI);
  void OnUpdateTMOpen(CCmdUI* pco_UI);
  void OnUpdateTMOpenMenu(CCmdUI* pco_UI);
  void OnUpdateSuperuser(CCmdUI* pco_UI);
  void OnUpdateReorganise(CCmdUI* pco_UI);
  void OnUpdateMaintenance(CCmdUI* pco_UI);
  void OnUpdateTargetLanguage(CCmdUI* pco_UI);
  void OnUpdateHistory(CCmdUI* pco_UI);
  void OnUpdateShowTranslation(CCmdUI* pco_UI);
  void OnUpdateBigWindows(CCmdUI* pco_UI);
  void OnUpdatePinOnTop(CCmdUI* pco_UI);
  void OnUpdateZoom(CCmdUI* pco_UI);
  void OnUpdateTermRecognition(CCmdUI* pco_UI);
  void OnUpdateMachineTranslation(CCmdUI* pco_UI);
  void OnUpdateMatchButton(CCmdUI* pco_UI);

  // ---- TM commands (FrameCommandsTM.cpp)
  void OnNew();
  void OnOpen();
  void OnClose();
  void OnHistory(UINT n_Id);
  bool b_NeedUserID();
  void v_TMOpened(unsigned n_Message);
  bool b_IsMainTM(const CT_WinFile& o_File);
  bool b_OpenSteps(const CT_WinFile& o_File, std::unique_ptr<CT_TranslationMemory>& po_TM,
                   const CT_String* pcco_Password, const CT_String* pcco_Mode, int i_Level);
  void v_OpenFailed(const CT_WinFile& o_File, unsigned n_CannotOpen);
  void v_SetBackgroundTM();

  // ---- TM maintenance (FrameCommandsMaintain.cpp)
  void OnSetup();
  void OnImport();
  void v_RefuseEmptyImport(const st_ImportCounts& rso_Counts, const CT_WinFile& o_File);
  void OnExport();
  void OnReorganise();
  void OnMaintenance();

  // ---- Settings menu, options, dialog language, about, help
  // (FrameCommandsOptions.cpp)
  void OnProperties();
  void OnProjectSettings();
  void OnFilter();
  void OnTargetLanguage();
  void OnUserid();
  void OnDialogLanguage();
  void OnTMOptions();
  void OnTermOptions();
  void OnTextColours();
  void OnAbout();
  void OnHelpTopics();
  void OnTool(UINT n_Id);
  void OnAnalyse();
  void OnConcordance();

  // ---- View menu, status and step commands (FrameCommandsView.cpp)
  void OnExit();
  void OnShowTranslation();
  void OnBigWindows();
  void OnToggleMenu();
  void OnZoom(UINT n_Id);
  void OnPinOnTop();
  void OnTermRecognition();
  void OnMachineTranslation();
  void OnPreviousMatch();
  void OnMatchValue();
  void OnNextMatch();
  void OnTermStep(UINT n_Id);
  void OnPlaceableStep(UINT n_Id);
  void OnErrorLocation();
  void OnTestFont();

  // Reports a pending error that is not held yet (after adding the
  // location); true when one was reported.
  bool b_ReportPending();
  HWND h_Window() const;
  HINSTANCE h_Dialogs() const;

  CT_LV_LanguageModules* m_pco_Modules = nullptr;
  void* m_pv_TestFont = nullptr;  // the font 2101 hired (HFONT)
};
