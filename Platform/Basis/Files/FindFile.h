// CT_FindFile: the entries of a folder whose names match a wildcard.
//
// The pattern is a folder (optional) followed by a name pattern, as a
// Windows-style or POSIX path: "C:\lex\*.tlx", "/opt/quelix/lng/Quelix???.lng".
// The folder is converted and found case-blind like every name
// (CT_WinFile); the name pattern matches case-blind under su_ToLower: "*"
// any run of characters (none included), "?" exactly one character; "*.*"
// matches every name, with or without a dot. "." and ".." are never found.
// Files and folders are both found; b_IsFolder() tells which.
//
// Order: b_FindFirst reads the whole folder at once and sorts the matches
// by their lower-case names (then by bytes), so the walk is the same on every
// file system and is not disturbed by files created or removed meanwhile.
//
// Failure: a missing folder makes b_FindFirst fail with error 3 (2 is never
// set: no match is simply false, without an error). The end of the walk is
// false without an error.
//
// Cost: b_FindFirst is one directory scan and a sort, O(n log n) in the
// folder's entries; b_FindNext is O(1). Thread-safety: an object is used by
// one thread at a time.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Strings/String.h"

#include <string>
#include <vector>

class QLX_BASIS_API CT_FindFile
{
public:
  CT_FindFile() = default;
  CT_FindFile(const CT_FindFile&) = delete;
  CT_FindFile& operator=(const CT_FindFile&) = delete;

  // Starts a walk; true when a first match exists (then current).
  bool b_FindFirst(const CT_String& o_Pattern);
  // Moves to the next match; false after the last.
  bool b_FindNext();

  // The current match's name (no folder) and path (folder as found plus
  // name, in system form); empty without a current match.
  void v_GetName(CT_String* pco_Out) const;
  void v_GetPath(CT_String* pco_Out) const;
  bool b_IsFolder() const;

  // Case-blind wildcard match of a whole name, as described above.
  static bool sb_Match(std::u16string_view o_Name, std::u16string_view o_Pattern);

private:
  struct st_Match
  {
    std::u16string o_Key;  // lower case, for the order
    std::u16string o_Name;
    bool b_Folder;
  };

  std::u16string m_o_Folder;  // ends in "/" unless empty (the current folder)
  std::vector<st_Match> m_aso_Matches;
  size_t m_n_Current = 0;  // 1-based; 0 is none
};
