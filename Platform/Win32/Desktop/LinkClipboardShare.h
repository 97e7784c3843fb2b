// The clipboard the program shares with the word-processor macros.
//
// While a CT_LinkClipboardShare lives, CT_Clipboard writes go to the
// desktop clipboard (the backend installed before, normally Qt's) and to
// the link clipboard (LinkClipboard.h) both, and a read takes whichever of
// the two was set last: a macro in another process that puts RTF on the
// link clipboard is read as surely as a copy made in another program of
// the desktop. The desktop's time is when Qt last reported a change of it.
//
// The program makes one after the application, on the GUI thread; tests
// that do not make one keep the desktop clipboard alone. Destroying it
// puts the previous backend back.
#pragma once

#include "Platform/Basis/IPC/LinkClipboard.h"
#include "Platform/Win32/Win32Export.h"

#include <memory>

class QObject;

class QLX_WIN32_API CT_LinkClipboardShare
{
public:
  CT_LinkClipboardShare();
  ~CT_LinkClipboardShare();
  CT_LinkClipboardShare(const CT_LinkClipboardShare&) = delete;
  CT_LinkClipboardShare& operator=(const CT_LinkClipboardShare&) = delete;

private:
  CT_ClipboardBackend* m_pco_Desktop;
  CT_LinkClipboard m_o_Link;
  std::unique_ptr<CT_ClipboardPair> m_pco_Pair;
  std::unique_ptr<QObject> m_pco_Listener;  // ends the change report with it
};
