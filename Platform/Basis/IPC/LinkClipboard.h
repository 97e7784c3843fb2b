// The link clipboard: a clipboard that processes of the user share through
// the link folder, so a macro in another program can put document text on
// it and read the program's answer (docs/formats/link-transport.md gives
// the layout; the Python module of the macros keeps the same).
//
// CT_LinkClipboard is a CT_ClipboardBackend over <link folder>/clipboard:
// one file per format of the current generation, named by the generation
// and the format, and a file "current" that names the generation and when
// it was set. A set writes the new generation's files (each under a
// temporary name, then renamed), then replaces "current", then removes
// the older generation; writers take turns by a lock on the file "lock".
// A reader reads "current" and opens the files it names; files of a
// generation never change once written, so a reader sees one whole set or
// the one before it, and a writer killed at any point leaves the previous
// contents in place.
//
// CT_ClipboardPair serves the program: sets go to the desktop clipboard and
// then the link clipboard; a set the desktop refuses leaves the link
// clipboard as it was (the set failed, and neither holds the new contents).
// A get reads the one that was set last (the desktop wins a tie, and its
// own sets count as the desktop's time when the desktop cannot tell).
//
// Formats: standard numbers (below 0xC000) by number; registered formats
// by name (CT_Clipboard::sqccz_GetFormatName), compared case-blind, since
// their numbers are each process's own. Folder or file trouble answers
// et_Unavailable (the sticky error is left as it was). Thread-safe through
// CT_Clipboard's lock; across processes through the lock file.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <cstdint>
#include <string>

class QLX_BASIS_API CT_LinkClipboard : public CT_ClipboardBackend
{
public:
  et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) override;
  et_Status veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count) override;
  // When the contents were last set (universal milliseconds); -1 when the
  // clipboard has never been set or cannot be read.
  int64_t i_GetSetTime();

  // The file name of a format ("cf13", "name-<hex of the lower-case name>");
  // empty for a number that is neither standard nor registered.
  static std::string so_FormatKey(uint32_t n_Format);
};

class QLX_BASIS_API CT_ClipboardPair : public CT_ClipboardBackend
{
public:
  // Neither backend is owned. pf_DesktopSetTime, when given, tells when the
  // desktop clipboard was last set by anyone (universal ms, -1 unknown).
  CT_ClipboardPair(CT_ClipboardBackend* pco_Desktop, CT_LinkClipboard* pco_Link,
                   int64_t (*pf_DesktopSetTime)() = nullptr);

  et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) override;
  et_Status veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count) override;

private:
  CT_ClipboardBackend* m_pco_Desktop;
  CT_LinkClipboard* m_pco_Link;
  int64_t (*m_pf_DesktopSetTime)();
  int64_t m_i_OwnSet = -1;  // when this pair last set both
};
