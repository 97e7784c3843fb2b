/*
 * Starts one Qt application for window tests and records the messages test windows get. The
 * constructor settles the environment, the screen and the argument list before it makes the
 * application, since Qt reads them while starting. Logs and the static window procedure meet
 * through one map from class name to log: a log enters itself, the procedure looks up the class of
 * its window, and the log's destructor takes the entry out.
 */
#include "Platform/Win32/Testing/TestApp.h"

#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
// One screen at 96 dpi for the offscreen platform: 1024 x 768, or the size
// the environment variable QUELIX_TEST_SCREEN gives as "WIDTHxHEIGHT" (for
// a test of placement on another screen, in a ctest entry of its own).
std::string so_ScreenConfig()
{
  int i_Width = 1024, i_Height = 768;
  if (const char* qccz = std::getenv("QUELIX_TEST_SCREEN"))
  {
    int i_W = 0, i_H = 0;
    // Both numbers must be read and positive: "1280x800" replaces the default, while "1280" or
    // "0x800" leaves 1024 x 768.
    if (std::sscanf(qccz, "%dx%d", &i_W, &i_H) == 2 && i_W > 0 && i_H > 0)
    {
      i_Width = i_W;
      i_Height = i_H;
    }
  }
  return R"({"screens": [{"name": "Quelix", "x": 0, "y": 0, "width": )" + std::to_string(i_Width) + R"(, "height": )" +
         std::to_string(i_Height) + R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
}

std::map<std::u16string, CT_MessageLog*>& ao_Logs()
{
  static std::map<std::u16string, CT_MessageLog*> sao_The;
  return sao_The;
}
}  // namespace

CT_Win32TestApp::CT_Win32TestApp()
{
  // Tests never wait for a person, whatever display they run on.
  setenv("QUELIX_HEADLESS", "1", 1);
  m_ao_Args.push_back("quelix-test");
  const char* qccz_Platform = std::getenv("QT_QPA_PLATFORM");
  const std::string o_Platform = qccz_Platform != nullptr ? qccz_Platform : "";
  std::string o_ConfigPath;
  if (o_Platform.empty() || o_Platform == "offscreen")
  {
    // The process id keeps test programs that run at the same time from overwriting each other's
    // file.
    o_ConfigPath = QDir::tempPath().toStdString() + "/quelix-offscreen-" +
                   std::to_string(static_cast<long>(QCoreApplication::applicationPid())) + ".json";
    if (FILE* pco_File = std::fopen(o_ConfigPath.c_str(), "w"))
    {
      std::fputs(so_ScreenConfig().c_str(), pco_File);
      std::fclose(pco_File);
    }
    m_ao_Args.push_back("-platform");
    m_ao_Args.push_back("offscreen:configfile=" + o_ConfigPath);
  }
  // Pointers are taken only after the last push_back, because a growing vector moves its strings
  // and would leave them dangling.
  for (std::string& o_Arg : m_ao_Args)
    m_aqcz_Argv.push_back(o_Arg.data());
  m_aqcz_Argv.push_back(nullptr);
  // Counts the arguments without the closing null: 3 on the offscreen platform. Qt holds on to
  // argc and argv, so both are members.
  m_i_Argc = static_cast<int>(m_ao_Args.size());
  m_pco_App = std::make_unique<CT_Win32Application>(m_i_Argc, m_aqcz_Argv.data());
  // The platform has read its configuration.
  if (!o_ConfigPath.empty())
    std::remove(o_ConfigPath.c_str());
}

CT_Win32TestApp::~CT_Win32TestApp()
{
  m_pco_App.reset();
}

void CT_Win32TestApp::sv_PumpUntilIdle()
{
  QCoreApplication::sendPostedEvents();
  QLX_PumpPending();
}

void CT_Win32TestApp::sv_SetApplicationActive(bool b_Active)
{
  qlx_win32::v_SetApplicationActive(b_Active);
}

int CT_Win32TestApp::si_TopLevelFlags(HWND h_Window, bool b_Desktop)
{
  const qlx_win32::st_Window* pso_Window = qlx_win32::pso_Find(h_Window);
  return pso_Window != nullptr && !pso_Window->b_IsChild()
           ? static_cast<int>(qlx_win32::n_TopLevelFlags(*pso_Window, b_Desktop))
           : 0;
}

CT_MessageLog::CT_MessageLog(const char16_t* qcuz_Class) : m_o_Class(qcuz_Class)
{
  // Entered before the class is registered, so the messages of a window's creation are logged too.
  ao_Logs()[m_o_Class] = this;
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof(so_Class);
  so_Class.lpfnWndProc = si_Proc;
  so_Class.cbWndExtra = sizeof(void*);
  // Win32 takes a system colour index plus one in place of a brush handle, so that index 0 differs
  // from no brush.
  so_Class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  so_Class.lpszClassName = m_o_Class.c_str();
  RegisterClassExW(&so_Class);
}

CT_MessageLog::~CT_MessageLog()
{
  // The class stays registered; a window that outlives the log gets only DefWindowProcW from
  // si_Proc.
  ao_Logs().erase(m_o_Class);
}

void CT_MessageLog::v_SetHandler(pf_Handler pf_Handle, void* pv_Context)
{
  m_pf_Handler = pf_Handle;
  m_pv_Context = pv_Context;
}

std::vector<UINT> CT_MessageLog::an_Numbers(HWND h_Window) const
{
  std::vector<UINT> an_Out;
  for (const st_LoggedMessage& o_Message : m_ao_Messages)
    if (h_Window == nullptr || o_Message.h_Window == h_Window)
      an_Out.push_back(o_Message.n_Message);
  return an_Out;
}

LRESULT CALLBACK CT_MessageLog::si_Proc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  WCHAR au_Class[64];
  GetClassNameW(h_Window, au_Class, 64);
  const auto it = ao_Logs().find(au_Class);
  if (it != ao_Logs().end())
  {
    CT_MessageLog& o_Log = *it->second;
    // Logged before the handler runs, so a message it sends in turn stands after this one.
    o_Log.m_ao_Messages.push_back(st_LoggedMessage{h_Window, n_Message, w, l});
    LRESULT i_Result = 0;
    if (o_Log.m_pf_Handler != nullptr && o_Log.m_pf_Handler(h_Window, n_Message, w, l, &i_Result, o_Log.m_pv_Context))
      return i_Result;
  }
  return DefWindowProcW(h_Window, n_Message, w, l);
}
