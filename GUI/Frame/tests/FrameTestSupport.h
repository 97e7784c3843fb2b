// Shared by the main frame's tests: one window-layer application and one
// framework application for the process, a private folder for the registry
// and the link's endpoints, and component makers that log the order in
// which the frame makes and deletes its components and can let the
// terminology link or the DDE server fail.
#pragma once

#include "GUI/Frame/FrameParts.h"
#include "GUI/Frame/MainFrame.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/tests/TermServerFake.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"

#include <cstdlib>
#include <string>
#include <vector>

// FrameTestProfile.cpp
void v_FrameTestUseConfigFolder(const char* qccz_Folder);
// n_Default comes back when the key is not stored, so choose one that differs from the value a
// test expects.
uint32_t n_FrameTestProfileInt(const char* qccz_Section, const char* qccz_Key, uint32_t n_Default);
void v_FrameTestWriteProfileInt(const char* qccz_Section, const char* qccz_Key, uint32_t n_Value);
// Gives "<missing>" for a key that is not stored, which keeps it apart from a stored empty string.
std::u16string so_FrameTestProfileString(const char* qccz_Section, const char* qccz_Key);

// Never deleted, so no window code can find it gone while the process ends.
inline CT_Win32TestApp& ro_FrameTestApp()
{
  static CT_Win32TestApp* spco = new CT_Win32TestApp;
  return *spco;
}

// One framework object for the process, kept like the one above; the fixture sets and clears its
// m_pMainWnd for each frame.
inline CWinApp& ro_FrameTestFramework()
{
  static CWinApp* spco = new CWinApp("Quelix");
  return *spco;
}

inline std::string so_Narrow8(std::u16string_view o)
{
  std::string s;
  for (char16_t u : o)
    s += u < 0x80 ? static_cast<char>(u) : '?';
  return s;
}

// The real components, made and deleted through the base, each step
// logged as "make <part>" or "delete <part>"; the link's term server is an
// in-process fake.
class CT_LoggingParts : public CT_LV_FrameParts
{
public:
  // The entry is written before the base does the work, here and in the other makers, so parts
  // made during that work would be logged after it.
  CT_LV_Settings* vpco_MakeSettings() override
  {
    ao_Log.emplace_back("make settings");
    return CT_LV_FrameParts::vpco_MakeSettings();
  }
  CT_LV_Error* vpco_MakeError(CT_LV_StatusLine* pco) override
  {
    ao_Log.emplace_back("make error");
    return CT_LV_FrameParts::vpco_MakeError(pco);
  }
  CT_TMSet* vpco_MakeTMSet() override
  {
    ao_Log.emplace_back("make tmset");
    return CT_LV_FrameParts::vpco_MakeTMSet();
  }
  CT_GlossariaInterface* vpco_MakeGlossaria(HINSTANCE h, HWND h_Window, uint16_t n_Message, uint32_t n_Min,
                                            uint32_t n_Depth, CT_TermServerConnector*) override
  {
    // The message number and the two limits are part of the entry, so a test can check what the
    // frame passed on.
    ao_Log.push_back("make glossaria " + std::to_string(n_Message) + " " + std::to_string(n_Min) + " " +
                     std::to_string(n_Depth));
    // The connector that the frame passes is ignored and the fake one used in its place.
    auto* pco = CT_LV_FrameParts::vpco_MakeGlossaria(h, h_Window, n_Message, n_Min, n_Depth, &o_Connector);
    // The failing link is still a real object: it is made and returned, and only the pending error
    // tells the frame that it did not start. The DDE server fails differently, with an error and a
    // null pointer.
    if (b_FailLink)
      CT_ErrorManager::spco_ErrorManager->v_SetError(CT_GlossariaInterface::es_ServerNotStarted, u"no term server");
    return pco;
  }
  CT_LV_DDEServer* vpco_MakeDDEServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                                      CT_LV_ServerDisplay* pco_Display, CT_GlossariaInterface* pco_Terms,
                                      CT_LV_LinkHost* pco_Host) override
  {
    ao_Log.emplace_back("make dde");
    // Checked after the log entry, so a failed attempt appears as "make dde" as well.
    if (b_FailDDE)
    {
      CT_ErrorManager::spco_ErrorManager->v_SetError(1400, u"The service cannot be registered.");
      return nullptr;
    }
    return CT_LV_FrameParts::vpco_MakeDDEServer(pco_Error, pco_Settings, pco_TMSet, pco_Display, pco_Terms, pco_Host);
  }
  CT_LV_Forum* vpco_MakeForum(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI) override
  {
    ao_Log.emplace_back("make forum");
    return CT_LV_FrameParts::vpco_MakeForum(pco_Error, pco_Settings, pco_UI);
  }
  void vv_DeleteSettings(CT_LV_Settings* pco) override
  {
    ao_Log.emplace_back("delete settings");
    CT_LV_FrameParts::vv_DeleteSettings(pco);
  }
  void vv_DeleteError(CT_LV_Error* pco) override
  {
    ao_Log.emplace_back("delete error");
    CT_LV_FrameParts::vv_DeleteError(pco);
  }
  void vv_DeleteTMSet(CT_TMSet* pco) override
  {
    ao_Log.emplace_back("delete tmset");
    CT_LV_FrameParts::vv_DeleteTMSet(pco);
  }
  void vv_DeleteGlossaria(CT_GlossariaInterface* pco) override
  {
    ao_Log.emplace_back("delete glossaria");
    CT_LV_FrameParts::vv_DeleteGlossaria(pco);
  }
  // The default of 0 is what the entry shows when MaxHits has not been stored, so a test should
  // use another value.
  void vv_DeleteDDEServer(CT_LV_DDEServer* pco) override
  {
    // What the settings hold is in the registry before anything goes.
    ao_Log.push_back("delete dde (MaxHits stored " + std::to_string(n_FrameTestProfileInt("Options", "MaxHits", 0)) +
                     ")");
    CT_LV_FrameParts::vv_DeleteDDEServer(pco);
  }
  void vv_DeleteForum(CT_LV_Forum* pco) override
  {
    ao_Log.emplace_back("delete forum");
    CT_LV_FrameParts::vv_DeleteForum(pco);
  }

  std::vector<std::string> ao_Log;
  // Both switches are read while the parts are being made, so set them before b_MakeFrame.
  bool b_FailLink = false;
  bool b_FailDDE = false;
  // The link gets the address of this member, so the parts object has to outlive the frame.
  CT_FakeConnector o_Connector;
};

class FrameFixture : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    ro_FrameTestApp();
    ro_FrameTestFramework();
    // Set before a frame exists, so that its settings are read from the private folder from the
    // start.
    v_FrameTestUseConfigFolder(o_Path("config").c_str());
    // An unset variable is kept as an empty string, since a std::string cannot be made from null.
    m_o_OldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    // Process-wide, so it must be in place before a frame opens its endpoints, and TearDown has to
    // put it back.
    setenv("XDG_RUNTIME_DIR", m_o_Folder.c_str(), 1);
    CT_MessageBox::sv_ClearRecords();
    CT_MessageBox::sv_ClearAnswers();
    ASSERT_TRUE(CT_LV_MainFrame::sb_RegisterClass(nullptr));
  }
  void TearDown() override
  {
    // First of all, while the private folders are still in force, so that what the frame stores on
    // its way out lands there.
    v_DestroyFrame();
    CT_MessageBox::sv_ClearAnswers();
    // Unset and empty look the same here; both end as unset.
    if (m_o_OldRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", m_o_OldRuntime.c_str(), 1);
    v_FrameTestUseConfigFolder("");
    FileTestFolder::TearDown();
  }

  // A frame made and initialised as the application does, of m_o_Parts or
  // the parts given; false when the start-up refused.
  bool b_MakeFrame(CT_LV_FrameParts* pco_Parts = nullptr)
  {
    // Parts handed in by the caller must live until the frame is destroyed, as it deletes its
    // components through them.
    m_pco_Frame = new CT_LV_MainFrame(pco_Parts != nullptr ? pco_Parts : &m_o_Parts);
    if (!m_pco_Frame->b_Create())
    {
      m_pco_Frame = nullptr;
      return false;
    }
    ro_FrameTestFramework().m_pMainWnd = m_pco_Frame;
    // Kept apart from the object, because the frame may delete itself with its window and m_hWnd
    // could then not be read.
    m_h_Frame = m_pco_Frame->m_hWnd;
    // The answer is held back until the window has been shown and its messages worked off. When it
    // is false the frame still exists and m_pco_Frame stays set, unlike after a failed b_Create,
    // so a test can look at what the refusal left.
    const bool b = m_pco_Frame->b_Initialize();
    ShowWindow(m_h_Frame, SW_SHOWNORMAL);
    CT_Win32TestApp::sv_PumpUntilIdle();
    return b;
  }
  // Can be called more than once: a test may end the frame itself, and TearDown then finds null
  // pointers and only pumps and clears.
  void v_DestroyFrame()
  {
    ro_FrameTestFramework().m_pMainWnd = nullptr;  // no quit for the test's loop
    // Asks the stored handle and not the object, since a test may have closed the window already
    // and left the pointer dangling.
    if (m_pco_Frame != nullptr && IsWindow(m_h_Frame))
      DestroyWindow(m_h_Frame);
    m_pco_Frame = nullptr;
    m_h_Frame = nullptr;
    // Pumped before the error is cleared, so errors raised by late messages are dropped as well.
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  // Beeps share the records with the boxes; they are left out here, and the boxes keep their
  // order.
  std::vector<st_MessageBoxRecord> ao_Boxes() const
  {
    std::vector<st_MessageBoxRecord> ao;
    for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
      if (!ro.b_Beep)
        ao.push_back(ro);
    return ao;
  }

  std::string m_o_OldRuntime;
  CT_LoggingParts m_o_Parts;
  CT_LV_MainFrame* m_pco_Frame = nullptr;
  HWND m_h_Frame = nullptr;
};
