// The layer's start-up: the Qt application the windows live in, and the
// desktop services it brings.
//
// Making a CT_Win32Application makes the Qt application at a fixed 96 dpi
// (no scaling by the screen), installs Qt's clipboard as the backend of
// CT_Clipboard and the GUI loop as the reactor that serves the link's
// sockets (Desktop/LinkReactor.h); on a desktop a person sits at, also the message-box hook
// that shows real boxes. A headless run (the offscreen or minimal platform,
// or QUELIX_HEADLESS set to anything but "0") keeps the message-box
// service's scripted policy: nothing headless ever opens a box.
//
// One per process, made and destroyed on the thread that becomes the GUI
// thread. Destroying it destroys the windows still alive and ends the
// socket watches, then takes the services back and ends the Qt application.
#pragma once

#include "Platform/Win32/Win32Export.h"

#include <memory>

class QApplication;
class CT_QtClipboardBackend;
class CT_QtLinkReactor;
class CT_QtMessageBoxHook;

class QLX_WIN32_API CT_Win32Application
{
public:
  // argc and argv as main received them; both must outlive the object.
  CT_Win32Application(int& i_Argc, char** aqcz_Argv);
  ~CT_Win32Application();
  CT_Win32Application(const CT_Win32Application&) = delete;
  CT_Win32Application& operator=(const CT_Win32Application&) = delete;

  // Whether the current platform (or the environment) says no person is at
  // the screen. Asked after the application is made.
  static bool sb_IsHeadless();
  // Runs the message loop until WM_QUIT; its exit code.
  static int si_Run();

private:
  std::unique_ptr<QApplication> m_pco_App;
  std::unique_ptr<CT_QtClipboardBackend> m_pco_Clipboard;
  std::unique_ptr<CT_QtMessageBoxHook> m_pco_MessageBox;
  std::unique_ptr<CT_QtLinkReactor> m_pco_LinkReactor;
};
