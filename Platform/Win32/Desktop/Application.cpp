/*
 * Brings up the Qt application with its clipboard, link and message-box services, runs the message
 * loop and takes it all down again. The services are held by members but registered as raw
 * pointers, so the destructor body unregisters them before the members are destroyed.
 */
#include "Platform/Win32/Desktop/Application.h"

#include "Platform/Win32/Desktop/ClipboardBackend.h"
#include "Platform/Win32/Desktop/LinkReactor.h"
#include "Platform/Win32/Desktop/MessageBoxHook.h"
#include "Platform/Win32/User/Window.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

CT_Win32Application::CT_Win32Application(int& i_Argc, char** aqcz_Argv)
{
  // Layouts and pictures are the same on every machine: 96 dpi, no scaling.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_FONT_DPI", "96");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
  // Qt takes in the scaling settings above while the application is constructed, so they must come
  // first.
  m_pco_App = std::make_unique<QApplication>(i_Argc, aqcz_Argv);
  QApplication::setQuitOnLastWindowClosed(false);
  m_pco_Clipboard = std::make_unique<CT_QtClipboardBackend>();
  CT_Clipboard::spco_SetBackend(m_pco_Clipboard.get());
  m_pco_LinkReactor = std::make_unique<CT_QtLinkReactor>();
  CT_LinkReactor::spco_Set(m_pco_LinkReactor.get());
  if (!sb_IsHeadless())
  {
    m_pco_MessageBox = std::make_unique<CT_QtMessageBoxHook>();
    CT_MessageBox::spco_SetHook(m_pco_MessageBox.get());
  }
}

CT_Win32Application::~CT_Win32Application()
{
  // Top-level windows first; each takes its children and owned windows.
  for (;;)
  {
    // The scan starts over after each DestroyWindow, because that call changes the table being
    // walked.
    HWND h_Left = nullptr;
    for (const auto& [n_Key, pco_Window] : qlx_win32::so_State().o_Windows)
      if (!pco_Window->b_IsChild() && !pco_Window->b_Desktop)
      {
        h_Left = pco_Window->h_Self;
        break;
      }
    if (h_Left == nullptr)
      break;
    DestroyWindow(h_Left);
  }
  CT_LinkReactor::spco_Set(nullptr);
  qlx_win32::v_UnwatchAll();
  if (m_pco_MessageBox != nullptr)
    CT_MessageBox::spco_SetHook(nullptr);
  CT_Clipboard::spco_SetBackend(nullptr);
}

bool CT_Win32Application::sb_IsHeadless()
{
  const char* qccz_Forced = std::getenv("QUELIX_HEADLESS");
  // Unset, empty and "0" fall through to the platform test; "1" makes the run headless.
  if (qccz_Forced != nullptr && qccz_Forced[0] != 0 && std::strcmp(qccz_Forced, "0") != 0)
    return true;
  const QString o_Platform = QGuiApplication::platformName();
  return o_Platform == QLatin1String("offscreen") || o_Platform == QLatin1String("minimal");
}

int CT_Win32Application::si_Run()
{
  MSG so_Msg;
  BOOL i_Got;
  // GetMessageW answers 0 for WM_QUIT, whose wParam is the exit code, and -1 for a failure, so its
  // result is no plain boolean.
  while ((i_Got = GetMessageW(&so_Msg, nullptr, 0, 0)) != 0)
  {
    if (i_Got == -1)
      return -1;
    TranslateMessage(&so_Msg);
    DispatchMessageW(&so_Msg);
  }
  return static_cast<int>(so_Msg.wParam);
}
