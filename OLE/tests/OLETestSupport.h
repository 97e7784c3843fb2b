// Shared by the automation objects' tests: the program's components built
// in this process as the main frame builds them (settings at their defaults
// in a private settings folder, the error reporter, the set of open TMs
// with a TM English (US) -> German (Germany) imported from the match
// fixture, the DDE server with its command server and busy flag, the
// component registry filled), a main window that records what it is sent,
// the frame's Open and Close TM standing in for the commands, and calls by
// name with the exception the client sees.
#pragma once

#include "OLE/OLEApplication.h"
#include "OLE/OLEError.h"

#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TermWindow.h"
#include "GUI/Shell/tests/QuietServerDisplay.h"

#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TMOptions.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/EnglishTM.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The settings store in the folder (empty: the user's own again); in a file
// of its own, as the store's header and the window layer's cannot meet.
void sv_UseOLESettingsFolder(const std::string& o_Folder);

inline uint32_t sn_OLEPendingError()
{
  const CT_ErrorManager* pcco = CT_ErrorManager::spco_ErrorManager;
  return pcco->b_IsPending() ? pcco->n_GetErrorCode() : 0;
}

// What a call answered: the HRESULT, the result and the exception.
struct st_Answer
{
  HRESULT hr = S_OK;
  CT_Variant o_Result;
  st_AutoException o_Exception;

  std::string o_Text() const { return CT_WinFile::so_ToUtf8(o_Result.qcu_Text()); }
  // "code help-context description" of a raised error, "ok" otherwise.
  std::string o_Raised() const
  {
    if (hr == S_OK)
      return "ok";
    if (hr != DISP_E_EXCEPTION)
      return "hr " + std::to_string(static_cast<uint32_t>(hr));
    return std::to_string(o_Exception.i_Code) + " " + std::to_string(o_Exception.n_HelpContext) + " " +
           CT_WinFile::so_ToUtf8(o_Exception.u_Description);
  }
};

inline st_Answer so_Call(CT_AutoObject* pco, const char16_t* qcuz_Name, std::vector<CT_Variant> ao_Args = {},
                         uint16_t n_Kind = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
  st_Answer so;
  so.hr = hr_CallByName(pco, qcuz_Name, n_Kind, std::move(ao_Args), &so.o_Result, &so.o_Exception);
  return so;
}
inline st_Answer so_Put(CT_AutoObject* pco, const char16_t* qcuz_Name, CT_Variant o_Value)
{
  return so_Call(pco, qcuz_Name, {std::move(o_Value)}, DISPATCH_PROPERTYPUT);
}
inline CT_Variant so_Text(const std::string& o)
{
  return CT_Variant::so_Text(CT_WinFile::so_FromUtf8(o));
}

// A reference held for the test's scope.
class CT_Ref
{
public:
  explicit CT_Ref(CT_AutoObject* pco = nullptr) : m_pco(pco) {}
  // The object a call returned, with a reference of its own.
  explicit CT_Ref(const st_Answer& rso) : m_pco(rso.o_Result.pco_Dispatch())
  {
    if (m_pco != nullptr)
      m_pco->n_AddRef();
  }
  CT_Ref(const CT_Ref&) = delete;
  CT_Ref& operator=(const CT_Ref&) = delete;
  ~CT_Ref()
  {
    if (m_pco != nullptr)
      m_pco->n_Release();
  }
  CT_AutoObject* operator->() const { return m_pco; }
  CT_AutoObject* get() const { return m_pco; }

private:
  CT_AutoObject* m_pco;
};

class OLEFixture : public FileTestFolder
{
protected:
  static constexpr UINT sn_RunCall = WM_USER + 50;

  void SetUp() override
  {
    static CT_Win32TestApp* spco_App = new CT_Win32TestApp;
    (void)spco_App;
    CT_Win32TestApp::sv_PumpUntilIdle();
    FileTestFolder::SetUp();
    sv_UseOLESettingsFolder(m_o_Folder.string());
    // The link's endpoints (the DDE service) in the test's own folder.
    m_o_Runtime.emplace(o_Path("run"));
    CT_ErrorManager::spco_ErrorManager->v_ClearError();

    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Settings->v_SetUserID(CT_UString(u"tina"));
    m_po_Error = std::make_unique<CT_LV_Error>(static_cast<CT_LV_StatusLine*>(nullptr));
    m_po_DDE = std::make_unique<CT_LV_DDEServer>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, &m_o_Display, nullptr,
                                                 nullptr);
    v_MakeTM();
    v_OpenFixtureTM();
    CT_LV_Globals* pco = CT_LV_Globals::spco_GetGlobals();
    pco->v_Set(m_po_Settings.get(), m_po_DDE.get(), m_po_DDE->pco_GetServer(), nullptr, m_po_Error.get(), nullptr,
               &m_o_Set, nullptr);
    pco->v_SetBusyFlag(m_po_DDE->pco_GetBusyFlag());
    v_MakeMainWindow();
    pco->v_SetMainWindow(m_h_Main);

    st_LV_OLEFrame& rso = CT_LV_OLEApplication::sro_GetFrame();
    rso.pf_OpenTM = [this](const CT_String* pcco_Path, const CT_String* pcco_Password, const CT_String*) {
      ao_Opened.push_back(CT_WinFile::so_ToUtf8(CT_WinFile::so_GetText(*pcco_Path)) + " as " +
                          CT_WinFile::so_ToUtf8(m_po_Settings->o_GetUserID().o_GetText()) +
                          (pcco_Password ? " with a password" : ""));
      return b_OpenTM(CT_WinFile::so_ToUtf8(CT_WinFile::so_GetText(*pcco_Path)), pcco_Password);
    };
    rso.pf_CloseTM = [this] { v_CloseTM(); };
    rso.pf_Cleanup = [this] { ++n_Cleanups; };
  }

  void TearDown() override
  {
    CT_LV_OLEApplication::sro_GetFrame() = st_LV_OLEFrame{};
    CT_LV_Globals* pco = CT_LV_Globals::spco_GetGlobals();
    pco->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    pco->v_SetBusyFlag(nullptr);
    pco->v_SetMainWindow(nullptr);
    if (m_h_Main != nullptr)
      DestroyWindow(m_h_Main);
    CT_Win32TestApp::sv_PumpUntilIdle();
    m_po_DDE.reset();
    m_o_Set.v_DeleteAll();
    m_po_Error.reset();
    m_po_Settings.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    sv_UseOLESettingsFolder("");
    m_o_Runtime.reset();
    FileTestFolder::TearDown();
  }

  // The fixture TM at "tm", made once per test and left closed.
  void v_MakeTM()
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(po.get());
    st_TMExchangeSettings so;
    so.i_Format = es_FormatTMX;
    so.o_File = CT_WinFile((std::string(QUELIX_SHELL_TEST_DATA) + "/match-fixture.tmx").c_str());
    po->v_Import(&so);
    ASSERT_EQ(sn_OLEPendingError(), 0u);
  }

  // Opens a TM as the automation open does after the user id is stored:
  // read-write, the set's main TM, the command server bound to it.
  bool b_OpenTM(const std::string& o_File, const CT_String* pcco_Password)
  {
    const CT_WinFile o_Name(o_File.c_str());
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &m_po_Settings->o_GetUserID());
    po->v_Open(3, pcco_Password);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return false;
    }
    CT_TMOptions().pso_GetPenalties(po->pso_GetPenalties());
    m_o_Set.v_SetMainTM(po.release());
    m_po_DDE->pco_GetServer()->v_SetTMSet(&m_o_Set);
    m_po_DDE->pco_GetServer()->v_SetContextTM(m_o_Set.pco_GetMainTM());
    return true;
  }
  void v_OpenFixtureTM() { ASSERT_TRUE(b_OpenTM(o_Path("tm"), nullptr)); }
  void v_CloseTM()
  {
    m_po_DDE->pco_GetServer()->v_SetContextTM(nullptr);
    m_o_Set.v_SetMainTM(nullptr);
    m_po_DDE->pco_GetServer()->v_SetTMSet(&m_o_Set);
  }

  // A main window that notes WM_CLOSE and runs sn_RunCall's function.
  void v_MakeMainWindow()
  {
    static bool sb_Registered = false;
    if (!sb_Registered)
    {
      WNDCLASSW so{};
      so.lpfnWndProc = [](HWND h, UINT n_Message, WPARAM w, LPARAM l) -> LRESULT {
        if (n_Message == WM_CLOSE)
        {
          ++spco_Current->n_Closes;
          return 0;
        }
        if (n_Message == sn_RunCall && spco_Current->pf_OnRunCall)
        {
          spco_Current->pf_OnRunCall();
          return 0;
        }
        return DefWindowProcW(h, n_Message, w, l);
      };
      so.lpszClassName = u"QuelixOLETestMain";
      sb_Registered = RegisterClassW(&so) != 0;
    }
    spco_Current = this;
    m_h_Main = CreateWindowExW(0, u"QuelixOLETestMain", u"Quelix", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(m_h_Main, nullptr);
  }

  CT_TranslationMemory* pco_TM() const { return m_o_Set.pco_GetMainTM(); }
  CT_LumivarServer* pco_Server() const { return m_po_DDE->pco_GetServer(); }

  // A new application object (one reference) and a TM object of it.
  CT_AutoObject* pco_NewApp() { return new CT_LV_OLEApplication(false); }

  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  CT_TMSet m_o_Set;
  CT_QuietServerDisplay m_o_Display;
  std::unique_ptr<CT_LV_DDEServer> m_po_DDE;
  HWND m_h_Main = nullptr;
  std::vector<std::string> ao_Opened;
  unsigned n_Cleanups = 0;
  unsigned n_Closes = 0;
  std::function<void()> pf_OnRunCall;

  static inline OLEFixture* spco_Current = nullptr;
};
