// The desktop clipboard behind CT_Clipboard, through Qt.
//
// Formats travel as MIME types, so other programs of the desktop read what
// we put and we read what they put:
//   CF_UNICODETEXT, CF_TEXT   text/plain (UTF-8); reading gives the text with
//                             its terminator, CF_TEXT in the ANSI code page.
//                             When both are set, the Unicode one wins.
//   "Rich Text Format"        text/rtf, bytes as they are
//   any other format          a private type: application/x-quelix-cf-<n>
//                             for a standard number, application/x-quelix-
//                             <name> for a registered name (names keep their
//                             case-blind identity by being lowered)
//
// Under X a set takes the clipboard over from whichever program owns it,
// also one that took it a moment ago and whose change Qt has not taken in
// yet: the set is made again, after Qt has taken in the window system's
// pending events, until the clipboard answers with our data (at most about
// 0.2 s). A takeover still refused then answers et_Unavailable: the
// clipboard holds the other program's data, not ours.
//
// Qt's clipboard belongs to the GUI thread: a call from another thread
// answers et_Unavailable, as does a call while no application exists.
#pragma once

#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Win32/Win32Export.h"

class QLX_WIN32_API CT_QtClipboardBackend : public CT_ClipboardBackend
{
public:
  et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) override;
  et_Status veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count) override;
};
