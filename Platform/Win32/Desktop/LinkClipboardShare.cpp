/*
 * Replaces the current clipboard backend by a pair of desktop and link clipboard, and stamps
 * desktop changes for the pair.
 */
#include "Platform/Win32/Desktop/LinkClipboardShare.h"

#include "Platform/Basis/Time/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>

#include <atomic>

namespace
{
// At file scope because the getter handed to the pair takes no object; -1 until Qt reports a
// change.
std::atomic<int64_t> si_DesktopChanged{-1};

int64_t si_GetDesktopChanged()
{
  return si_DesktopChanged.load();
}
}  // namespace

CT_LinkClipboardShare::CT_LinkClipboardShare()
  : m_pco_Desktop(CT_Clipboard::spco_SetBackend(nullptr)), m_pco_Listener(std::make_unique<QObject>())
{
  si_DesktopChanged = -1;
  if (QGuiApplication::instance() != nullptr)
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, m_pco_Listener.get(),
                     [] { si_DesktopChanged = CT_Clock::spco_GetClock()->vi_GetUniversalMilliseconds(); });
  m_pco_Pair = std::make_unique<CT_ClipboardPair>(m_pco_Desktop, &m_o_Link, &si_GetDesktopChanged);
  CT_Clipboard::spco_SetBackend(m_pco_Pair.get());
}

CT_LinkClipboardShare::~CT_LinkClipboardShare()
{
  // Put back before m_pco_Pair is destroyed, so CT_Clipboard keeps no dangling pointer.
  CT_Clipboard::spco_SetBackend(m_pco_Desktop);
}
