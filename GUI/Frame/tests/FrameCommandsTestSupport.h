// Shared by the tests of the main window's commands: the frame's components
// built by hand (a bare frame window with a small menu bar, the layout with
// plain panes, real settings in a private configuration folder, the TM set,
// the error reporter on a recording status line and the hub), and a
// command object whose dialogs answer from the test and log that they were
// asked. TMs are made with the engine, English (US) -> German (Germany).
#pragma once

#include "GUI/Frame/FrameCommands.h"

#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Panes/LVWindow.h"
#include "GUI/Shell/StatusLine.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/MFC/CmdTarget.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/TMFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The registry store's folder (FrameTestRegistry.cpp: the registry's header
// and the window layer's cannot meet in one unit); empty goes back.
void sv_UseFrameTestRegistry(const std::string& o_Folder);

// Made on the first call and never deleted, so the one application serves all tests of the process
// and is still there when static objects are destroyed at exit.
inline CT_Win32TestApp& ro_FrameTestApp()
{
  static CT_Win32TestApp* spco = new CT_Win32TestApp;
  return *spco;
}

inline std::string so_Narrow(std::u16string_view o)
{
  return CT_WinFile::so_ToUtf8(o);
}

// Status-line calls as "field:text" ("field:-" for a clearing one).
class CT_FrameStatus final : public CT_LV_StatusLine
{
public:
  // The clear flag wins over the text: field 1 with "No machine translation." is logged as "1:No
  // machine translation.", but with es_ModeClear as "1:-" whatever the text is. The last argument
  // is not recorded.
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned) override
  {
    ao_Calls.push_back(std::to_string(n_Field) + ":" +
                       ((n_Mode & es_ModeClear) ? std::string("-") : so_Narrow(o_Text.o_GetText())));
  }
  // Nothing here empties the list, so within a test back() is the latest call.
  std::vector<std::string> ao_Calls;
};

// Plain panes on the pane base.
class CT_FramePanes final : public CT_LV_PaneMaker
{
public:
  // The three makers ignore the message window and the flag they are given and return the same
  // kind of pane; the selection calls below do nothing.
  std::unique_ptr<CT_LV_Window> po_MakeSourcePane(HWND h) override { return po_Make(h); }
  std::unique_ptr<CT_LV_Window> po_MakeTMPane(HWND h, CT_MessageWindow*, bool) override { return po_Make(h); }
  std::unique_ptr<CT_LV_Window> po_MakeTermPane(HWND h, CT_MessageWindow*) override { return po_Make(h); }
  void vv_SelectPlaceable(CT_LV_Window*, unsigned) override {}
  void vv_SelectTermMark(CT_LV_Window*, unsigned) override {}
  void vv_SelectTerm(CT_LV_Window*, unsigned) override {}

private:
  // Builds the bare pane base as a child of the given parent and passes ownership to the caller.
  static std::unique_ptr<CT_LV_Window> po_Make(HWND h_Parent)
  {
    auto po = std::make_unique<CT_LV_Window>();
    po->v_Create(h_Parent, true, true, WS_BORDER, static_cast<COLORREF>(-1));
    return po;
  }
};

// Records whether busy mode was on whenever a TM spoke (progress).
class CT_BusyProbe final : public CT_Forum
{
public:
  // Keeps a plain pointer to the UI, so the UI must live as long as the probe can still be spoken
  // to.
  explicit CT_BusyProbe(const CT_LV_UI* pcco_UI) : m_pcco_UI(pcco_UI) {}
  // Counts all messages but keeps the codes of those heard outside busy mode. A test needs both:
  // an empty ao_NotBusy proves something only when n_Heard is above 0.
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override
  {
    ++n_Heard;
    if (!m_pcco_UI->b_IsBusy())
      ao_NotBusy.push_back(n_Code);
  }
  unsigned n_Heard = 0;
  std::vector<unsigned> ao_NotBusy;

private:
  const CT_LV_UI* m_pcco_UI;
};

// The commands with every dialog answered by the test.
class CT_TestCommands final : public CT_LV_FrameCommands
{
public:
  using CT_LV_FrameCommands::CT_LV_FrameCommands;

  // An empty o_NewUserID plays the user who cancels: false is returned and the caller's string
  // stays untouched. As in the other dialogs, the question is logged before the answer is chosen,
  // so cancelled ones appear in ao_Asked too.
  bool vb_AskUserID(CT_String* pco_UserID, bool) override
  {
    ao_Asked.push_back("userid");
    if (o_NewUserID.empty())
      return false;
    const CT_UString o(o_NewUserID);
    pco_UserID->v_Set(&o);
    return true;
  }
  bool vb_AskTMFile(CT_WinFile* pco_File, int* pb_Exclusive) override
  {
    ao_Asked.push_back("file");
    // Keeps the state the box was opened with, before the answer below overwrites it.
    i_ExclusiveShown = *pb_Exclusive;
    if (o_File.empty())
      return false;
    *pco_File = CT_WinFile(o_File.c_str());
    *pb_Exclusive = b_TickExclusive ? 1 : 0;
    return true;
  }
  // Level 0 means cancelled. With any other level the password is handed over even when it is
  // empty, together with that level.
  bool vb_AskPassword(CT_TranslationMemory*, CT_String* pco_Password, int* pi_Level) override
  {
    ao_Asked.push_back("password");
    if (i_PasswordLevel == 0)
      return false;
    const CT_UString o(o_Password);
    pco_Password->v_Set(&o);
    *pi_Level = i_PasswordLevel;
    return true;
  }
  bool vb_AskCurrentUsers(CT_TranslationMemory*) override
  {
    ao_Asked.push_back("users");
    return b_UsersOK;
  }
  // Without f_Create the dialog counts as cancelled, and so it does when f_Create returns null.
  bool vb_RunCreateTM(CT_TranslationMemory** ppco_Created) override
  {
    ao_Asked.push_back("create");
    if (!f_Create)
      return false;
    *ppco_Created = f_Create();
    return *ppco_Created != nullptr;
  }
  // The command number goes into the log in decimal, so one function stands for many dialogs: 2145
  // is logged as "dialog 2145".
  int vi_RunDialog(unsigned n_Command) override
  {
    ao_Asked.push_back("dialog " + std::to_string(n_Command));
    return i_DialogResult;
  }
  bool vb_RunImport(CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso) override
  {
    ao_Asked.push_back("import");
    // The probe starts to listen just before f_Import runs, so it hears what the TM says during
    // the import. The TM gets a plain pointer; the probe still belongs to this object.
    pco_TM->vv_AddListener(po_Probe.get());
    return f_Import ? f_Import(pso) : false;
  }
  bool vb_RunExport(CT_TranslationMemory* pco_TM, CT_TUFilter*, std::unique_ptr<CT_TMFile>* ppo_File) override
  {
    ao_Asked.push_back("export");
    pco_TM->vv_AddListener(po_Probe.get());
    // f_Export gets the TM and the place for the file, so the test can run a real export; without
    // it the dialog counts as cancelled.
    return f_Export ? f_Export(pco_TM, ppo_File) : false;
  }
  // Keeps only the caption and always returns false, so a test can see that the dialog was asked
  // for and under which title, but not change a setup through it.
  bool vb_RunSetup(const st_TMSetupContext*, const CT_String& o_Caption) override
  {
    o_SetupCaption = so_Wide(o_Caption).o_GetText();
    ao_Asked.push_back("setup");
    return false;
  }
  bool vb_RunTMOptions(CT_TranslationMemory*) override
  {
    ao_Asked.push_back("options");
    return true;
  }
  // Records the lines and the choice offered on entry, then answers with n_LanguageChoice. 0 means
  // cancelled and leaves the caller's choice as it was.
  bool vb_RunDialogLanguage(const std::vector<CT_UString>& ao_Lines, unsigned* pn_Choice) override
  {
    ao_Asked.push_back("language");
    // Emptied on each call, so the list shows the last dialog and does not grow.
    ao_LanguageLines.clear();
    for (const CT_UString& ro : ao_Lines)
      ao_LanguageLines.push_back(so_Narrow(ro.o_GetText()));
    n_Preselected = *pn_Choice;
    if (n_LanguageChoice == 0)
      return false;
    *pn_Choice = n_LanguageChoice;
    return true;
  }

  // Grows over the whole test; clear it before a step whose dialogs are to be compared exactly.
  std::vector<std::string> ao_Asked;
  std::u16string o_NewUserID;
  std::string o_File;
  bool b_TickExclusive = false;
  // -1 means the file dialog was never asked; after that it is the value passed in.
  int i_ExclusiveShown = -1;
  int i_PasswordLevel = 0;
  std::u16string o_Password;
  bool b_UsersOK = false;
  int i_DialogResult = 1;
  std::function<CT_TranslationMemory*()> f_Create;
  std::function<bool(st_TMExchangeSettings*)> f_Import;
  std::function<bool(CT_TranslationMemory*, std::unique_ptr<CT_TMFile>*)> f_Export;
  std::u16string o_SetupCaption;
  std::vector<std::string> ao_LanguageLines;
  unsigned n_Preselected = 0;
  unsigned n_LanguageChoice = 0;
  std::unique_ptr<CT_BusyProbe> po_Probe;
};

// A command's state as the menu would show it.
class CT_StateUI final : public CCmdUI
{
public:
  // Replaces the MFC version, which would act on a real menu item or control, so the changed flag
  // has to be set here by hand.
  void Enable(BOOL b) override
  {
    m_bEnableChanged = TRUE;
    b_Enabled = b != FALSE;
  }
  void SetCheck(int i) override { i_Check = i; }
  void SetText(const WCHAR*) override {}
  // Starts as false, so a command that nobody enables reads as disabled.
  bool b_Enabled = false;
  // -1 stays when no handler sets a check mark, which keeps "not asked" apart from 0, unchecked.
  int i_Check = -1;
};

class FrameCommandsTest : public TMFileTest
{
protected:
  // Builds from the bottom up: the folder and settings, then the window with its menu, then the
  // UI, error reporter, TM set and hub, and at the end the commands that use them all. An object
  // that takes a pointer to another has to come after it.
  void SetUp() override
  {
    ro_FrameTestApp();
    TMFileTest::SetUp();
    // The error manager and the message box records belong to the whole process, so leftovers of
    // an earlier test have to go first.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_MessageBox::sv_ClearRecords();
    CT_MessageBox::sv_ClearAnswers();
    std::filesystem::create_directory(m_o_Folder / "config");
    // Has to come before the settings are made, so that they work on the private folder and not on
    // the user's own configuration.
    sv_UseFrameTestRegistry(o_Path("config"));
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Settings->v_SetUserID(CT_UString(u"ANNA"));
    // Made with new and held by a plain pointer, because an MFC frame deletes itself when its
    // window is destroyed.
    m_pco_Window = new CFrameWnd;
    ASSERT_TRUE(m_pco_Window->Create(nullptr, reinterpret_cast<const WCHAR*>(u"Frame"), WS_OVERLAPPEDWINDOW));
    const HWND h_Main = m_pco_Window->GetSafeHwnd();
    SetWindowPos(h_Main, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    // The menu must be in place before v_Initialize below, which is given the result of GetMenu.
    v_MakeMenu(h_Main);
    CT_LV_InfoWindow::sv_MeasureLabels(CT_LV_InfoWindow::sn_AllFields);
    m_po_UI = std::make_unique<CT_LV_UI>();
    m_po_UI->v_Initialize(h_Main, GetMenu(h_Main), m_po_Settings.get(), &m_o_Panes);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_po_Error = std::make_unique<CT_LV_Error>(&m_o_Status);
    m_po_UI->v_SetError(m_po_Error.get());
    m_po_Set = std::make_unique<CT_TMSet>();
    m_po_Hub = std::make_unique<CT_LV_Forum>(m_po_Error.get(), m_po_Settings.get(), m_po_UI.get());
    // Code that reaches its partners through the globals instead of the frame structure finds the
    // same objects there.
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, m_po_UI.get(), m_po_Error.get(),
                                            m_po_Hub.get(), m_po_Set.get(), nullptr);
    m_so_Frame.pco_Window = m_pco_Window;
    m_so_Frame.pco_UI = m_po_UI.get();
    m_so_Frame.pco_Error = m_po_Error.get();
    m_so_Frame.pco_Forum = m_po_Hub.get();
    m_so_Frame.pco_Settings = m_po_Settings.get();
    m_so_Frame.pco_TMSet = m_po_Set.get();
    // Made only after the structure has been filled in.
    m_po_Commands = std::make_unique<CT_TestCommands>(m_so_Frame);
    m_po_Commands->po_Probe = std::make_unique<CT_BusyProbe>(m_po_UI.get());
  }
  void TearDown() override
  {
    // The commands go first, as they own the probe, which points at the UI, and were built on all
    // the other parts.
    m_po_Commands.reset();
    // The global pointers are cleared before the objects behind them are deleted, so nothing can
    // reach a dead one through them.
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_po_Set.reset();
    // The hub was given the UI, the error reporter and the settings, so it goes before all three.
    m_po_Hub.reset();
    m_po_UI.reset();
    m_po_Error.reset();
    m_po_Settings.reset();
    if (m_pco_Window != nullptr)
      m_pco_Window->DestroyWindow();  // the frame deletes itself
    // Works off the messages that the destroyed window leaves behind, so they do not run into the
    // next test.
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_MessageBox::sv_ClearAnswers();
    sv_UseFrameTestRegistry("");
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    TMFileTest::TearDown();
  }

  // File (with "E&xit"), Settings, View (with the Zoom pop-up at position
  // 3), Options, Tools, Help: the positions busy mode and the history use.
  static void v_MakeMenu(HWND h_Main)
  {
    const HMENU h_Bar = CreateMenu();
    // Fills a pop-up and hangs it on the bar in call order, which fixes the top-level positions.
    // The handle is returned so that View can take a nested pop-up afterwards.
    const auto v_Popup = [&](const char16_t* qcuz_Name,
                             std::initializer_list<std::pair<unsigned, const char16_t*>> ao) {
      const HMENU h = CreatePopupMenu();
      for (const auto& [n_Id, qcuz] : ao)
        AppendMenuW(h, MF_STRING, n_Id, reinterpret_cast<const WCHAR*>(qcuz));
      AppendMenuW(h_Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(h), reinterpret_cast<const WCHAR*>(qcuz_Name));
      return h;
    };
    v_Popup(u"&File", {{2049, u"&New..."}, {2050, u"&Open..."}, {2052, u"&Close"}, {2059, u"E&xit"}});
    v_Popup(u"&Settings", {{2065, u"&Project Settings..."}});
    const HMENU h_View = v_Popup(u"&View", {{2099, u"Show &Translation"}, {2097, u"&Big Windows"}, {2098, u"Toggle"}});
    const HMENU h_Zoom = CreatePopupMenu();
    for (unsigned n = 0; n < 5; ++n)
      AppendMenuW(h_Zoom, MF_STRING, 2113 + n, reinterpret_cast<const WCHAR*>(u"zoom"));
    // Appended after the three View items at positions 0 to 2, which gives the Zoom pop-up
    // position 3.
    AppendMenuW(h_View, MF_POPUP, reinterpret_cast<UINT_PTR>(h_Zoom), reinterpret_cast<const WCHAR*>(u"&Zoom"));
    v_Popup(u"&Options", {{2129, u"&Translation Memory Options..."}});
    v_Popup(u"&Tools", {{2146, u"&Analyse..."}});
    v_Popup(u"&Help", {{2164, u"&About..."}});
    // From here on the menu belongs to the window and is destroyed with it, so TearDown does not
    // free it.
    SetMenu(h_Main, h_Bar);
  }

  // Creates the TM "tm" (or the name) as the user with the passwords and
  // whatever the edit does first, adds the sources (each with a target),
  // and closes it.
  void v_MakeTM(const std::vector<std::string>& ao_Sources = {"The cat sleeps."}, const st_Passwords& so = {},
                const std::function<void(CT_TranslationMemory*)>& pf_Edit = {}, const char* qccz_Name = "tm")
  {
    // pf_Edit runs within this call, so its changes are in place before the first segment is
    // added.
    auto po = po_Create(u"ANNA", so, pf_Edit, qccz_Name);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    // More than 20 sources go in as a batch: 20 are still added one by one, 21 take the partial
    // adds.
    if (ao_Sources.size() > 20)
    {
      CT_TURecord o(po.get());
      for (const std::string& ro : ao_Sources)
      {
        // The one record is used again for each source, so it is emptied to carry nothing over
        // from the segment before.
        o.v_Clear();
        o.v_SetSourceSegment(ro.c_str());
        o.v_SetTargetSegment("Ein Satz.");
        po->v_PartialAdd(&o);
      }
      // Ends the batch begun by the partial adds; it must come before the TM is closed.
      po->v_FinishPartialAdds();
    }
    else
      for (const std::string& ro : ao_Sources)
        sn_AddTU(po.get(), ro.c_str(), "Ein Satz.");
    // A fatal failure here leaves only this helper, not the test that called it; the test runs on
    // and fails at its own checks.
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    // Closed so that the tests can open the file themselves, at the level they want.
    po->vv_Close();
  }

  // n distinct sources of words only (numbers are placeables, which the
  // identity key does not tell apart).
  static std::vector<std::string> sao_Sources(unsigned n)
  {
    std::vector<std::string> ao;
    for (unsigned k = 0; k < n; ++k)
    {
      std::string o_Word;
      // Writes k in base 26 with letters as digits, the lowest first: 0 gives "a", 25 gives "z",
      // 26 gives "ab" (26 % 26 = 0, then 1) and 27 gives "bb". Different numbers thus give
      // different words.
      for (unsigned m = k;; m /= 26)
      {
        o_Word += static_cast<char>('a' + m % 26);
        if (m < 26)
          break;
      }
      ao.push_back("The unit " + o_Word + " stands here.");
    }
    return ao;
  }

  // The command's state: enabled, and checked (-1: not asked).
  CT_StateUI so_State(unsigned n_Id)
  {
    // A new object for each question, so no answer of an earlier command shines through when a
    // handler sets nothing.
    CT_StateUI so;
    so.m_nID = n_Id;
    // The result is dropped on purpose: a command without an update handler simply keeps the
    // starting values.
    m_po_Commands->OnCmdMsg(n_Id, static_cast<int>(CN_UPDATE_COMMAND_UI), &so, nullptr);
    return so;
  }
  // Runs the command as the frame routes it; true when it was handled.
  bool b_Run(unsigned n_Id)
  {
    return m_po_Commands->OnCmdMsg(n_Id, static_cast<int>(CN_COMMAND), nullptr, nullptr) != 0;
  }

  bool b_Open(const std::string& o_Path)
  {
    const CT_UString o(CT_WinFile::so_FromUtf8(o_Path));
    // Goes straight to b_OpenTM with the path instead of running the Open command. The password
    // dialog's answers should be set before the call if the TM has passwords.
    return m_po_Commands->b_OpenTM(&o);
  }

  std::u16string o_Title() const
  {
    // Holds 255 characters and the closing zero; a longer title would be cut off there.
    WCHAR auz[256] = {};
    GetWindowTextW(m_pco_Window->GetSafeHwnd(), auz, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(auz));
  }
  std::string o_LastMessage() const { return so_Narrow(m_po_Error->o_GetLastText().o_GetText()); }
  CT_TranslationMemory* pco_Main() const { return m_po_Set->pco_GetMainTM(); }
  static bool sb_Pending() { return CT_ErrorManager::spco_ErrorManager->b_IsPending(); }

  // Members are destroyed in reverse order, so the application object, declared first, outlives
  // the others.
  CWinApp m_o_App{"FrameCommandsTest"};
  CFrameWnd* m_pco_Window = nullptr;
  // The UI is given the address of the panes and the error reporter that of the status line, so
  // both are declared ahead of them and outlive them.
  CT_FramePanes m_o_Panes;
  CT_FrameStatus m_o_Status;
  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_LV_UI> m_po_UI;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  std::unique_ptr<CT_TMSet> m_po_Set;
  std::unique_ptr<CT_LV_Forum> m_po_Hub;
  // Holds plain pointers only; the owners are the members above and, for the window, the frame
  // itself.
  st_LV_Frame m_so_Frame;
  std::unique_ptr<CT_TestCommands> m_po_Commands;
};
