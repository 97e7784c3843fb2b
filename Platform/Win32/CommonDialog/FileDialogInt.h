// What the file dialog's files share: the request in UTF-16 whatever form
// the caller used, the choice the dialog makes, and the folder listing.
#pragma once

#include "Platform/Win32/CommonDialog/FileDialog.h"

#include <functional>
#include <string>
#include <vector>

namespace qlx_win32
{
struct st_FilterItem
{
  std::u16string o_Description;
  std::vector<std::u16string> ao_Patterns;
};

struct st_FileChoice
{
  std::u16string o_Folder;
  std::vector<std::u16string> ao_Names;  // one or more, in the folder
  DWORD n_FilterIndex = 1;
  bool b_ReadOnly = false;
};

struct st_FileRequest
{
  bool b_Save = false;
  HWND h_Owner = nullptr;
  // The module the dialog's own texts come from (OwnTexts.h).
  HINSTANCE h_Texts = nullptr;
  std::vector<st_FilterItem> ao_Filters;
  DWORD n_FilterIndex = 1;
  std::u16string o_InitialFile;
  std::u16string o_InitialDir;
  std::u16string o_Title;
  bool b_HasDefExt = false;
  std::u16string o_DefExt;
  DWORD n_Flags = 0;
  LPOFNHOOKPROC pf_Hook = nullptr;
  // The caller's record and its file buffer, as the hook sees them.
  void* pv_Record = nullptr;
  void* pv_File = nullptr;
  // Writes the choice into the caller's record; 0 or the error that ends
  // the dialog.
  std::function<DWORD(const st_FileChoice&)> pf_Write;
};

// Runs the dialog: 1 chosen, 0 cancelled, or -1 with the error in
// *pn_Error.
int i_RunFileDialog(const st_FileRequest& ro_Request, DWORD* pn_Error);

// The pairs of a double-NUL-ended filter list (null: none).
template <typename Char>
std::vector<std::pair<const Char*, const Char*>> ao_FilterPairs(const Char* qc_Filter)
{
  std::vector<std::pair<const Char*, const Char*>> ao_Pairs;
  if (qc_Filter == nullptr)
    return ao_Pairs;
  auto qc_End = [](const Char* qc) {
    while (*qc != 0)
      ++qc;
    return qc;
  };
  while (*qc_Filter != 0)
  {
    const Char* qc_Pattern = qc_End(qc_Filter) + 1;
    ao_Pairs.emplace_back(qc_Filter, qc_Pattern);
    if (*qc_Pattern == 0)
      break;
    qc_Filter = qc_End(qc_Pattern) + 1;
  }
  return ao_Pairs;
}
std::vector<std::u16string> ao_SplitPatterns(const std::u16string& o_Patterns);
// Case-blind match of a name with a pattern of * and ?; "*.*" takes every
// name.
bool b_PatternMatches(const std::u16string& o_Pattern, const std::u16string& o_Name);
// The extension a pattern names ("*.log" gives "log"), empty for one with
// a wildcard in it ("*.*", "*").
std::u16string o_PatternExtension(const std::u16string& o_Pattern);

struct st_Listing
{
  std::vector<std::u16string> ao_Folders;
  std::vector<std::u16string> ao_Files;
};
// The folders and the files matching any pattern (all files for none),
// hidden ones left out, each ordered by name case-blind.
st_Listing o_ListFolder(const std::u16string& o_Folder, const std::vector<std::u16string>& ao_Patterns);

// The extended-error slot of this thread.
DWORD& rn_CommDlgError();
}  // namespace qlx_win32
