// GetOpenFileName and GetSaveFileName in both forms: the caller's record
// read into one UTF-16 request, and the dialog's choice written back into
// the record in the caller's characters.
#include "Platform/Win32/CommonDialog/FileDialogInt.h"

#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/User/WindowTable.h"

#include <algorithm>
#include <optional>

namespace qlx_win32
{
// Translates between the caller's OPENFILENAME record, wide or ANSI, and the UTF-16 request the
// dialog works on. b_Run clears the thread's error, builds an st_FileRequest and runs the dialog,
// and the dialog calls back into n_Write with the choice while it is still open. n_Write encodes
// the names, lays out the result and fills the record, answering 0 or an error code. That code
// comes back through i_RunFileDialog into the thread-local value kept here, which
// CommDlgExtendedError reads on the same thread.
DWORD& rn_CommDlgError()
{
  thread_local DWORD stn_Error = 0;
  return stn_Error;
}

namespace
{
std::u16string o_Wide(const WCHAR* qcuz)
{
  return qcuz != nullptr ? std::u16string(qcuz) : std::u16string();
}
std::u16string o_Wide(const char* qccz)
{
  return qccz != nullptr ? o_FromAnsi(qccz) : std::u16string();
}

// The unnamed pointer is never used; its type alone selects the overload, so n_Write can ask for
// either character type with a typed null.
std::optional<std::u16string> oo_Encode(const std::u16string& o_Text, std::u16string*)
{
  return o_Text;
}
std::optional<std::string> oo_Encode(const std::u16string& o_Text, std::string*)
{
  std::string o_Bytes;
  // Set when a character has no equivalent in the code page. A substituted character would name a
  // different file, so the conversion counts as failed.
  bool b_Default = false;
  if (!CT_CodePage::sb_FromUnicode(CT_CodePage::sn_AnsiCodePage, o_Text.data(), o_Text.size(), o_Bytes, &b_Default) ||
      b_Default)
    return std::nullopt;
  return o_Bytes;
}

// The choice in the caller's characters, written to the record.
template <typename Record, typename Char>
DWORD n_Write(Record& ro_Ofn, const st_FileChoice& ro_Choice)
{
  using String = std::basic_string<Char>;
  // Everything is encoded before the record is touched, so a name that cannot be spelled leaves
  // the record as it was.
  const auto oo_Folder = oo_Encode(ro_Choice.o_Folder, static_cast<String*>(nullptr));
  std::vector<String> ao_Names;
  for (const std::u16string& o_Name : ro_Choice.ao_Names)
  {
    auto oo_Name = oo_Encode(o_Name, static_cast<String*>(nullptr));
    if (!oo_Name)
      return FNERR_INVALIDFILENAME;
    ao_Names.push_back(*oo_Name);
  }
  if (!oo_Folder || ao_Names.empty())
    return FNERR_INVALIDFILENAME;
  String o_Result;
  size_t n_FileOffset = 0;
  size_t n_Extension = 0;
  // For /tmp and a.log the text is "/tmp/a.log" and a NUL, 11 characters, with the name at offset
  // 5 and the extension at 5 + 1 + 1 = 7. The root already ends in "/" and gets no second one.
  if (ao_Names.size() == 1)
  {
    o_Result = *oo_Folder;
    if (o_Result.empty() || o_Result.back() != Char('/'))
      o_Result += Char('/');
    n_FileOffset = o_Result.size();
    const size_t n_Dot = ao_Names[0].rfind(Char('.'));
    n_Extension = n_Dot == String::npos ? 0 : n_FileOffset + n_Dot + 1;
    o_Result += ao_Names[0];
    o_Result += Char(0);
  }
  else
  {
    // For /tmp with a and b this gives "/tmp", "a" and "b", each ended by a NUL, and one NUL more:
    // 10 characters, with the first name at offset 5.
    o_Result = *oo_Folder + Char(0);
    n_FileOffset = o_Result.size();
    for (const String& o_Name : ao_Names)
      o_Result += o_Name + Char(0);
    o_Result += Char(0);
  }
  if (ro_Ofn.lpstrFile == nullptr || o_Result.size() > ro_Ofn.nMaxFile)
  {
    // The size needed goes into the first two bytes, as callers read it.
    const WORD n_Needed = static_cast<WORD>(std::min<size_t>(o_Result.size(), 0xFFFF));
    // A buffer smaller than two bytes is left untouched. The size is copied as bytes because an
    // ANSI buffer need not be aligned for a WORD.
    if (ro_Ofn.lpstrFile != nullptr && ro_Ofn.nMaxFile * sizeof(Char) >= sizeof(WORD))
      std::copy_n(reinterpret_cast<const char*>(&n_Needed), sizeof n_Needed, reinterpret_cast<char*>(ro_Ofn.lpstrFile));
    return FNERR_BUFFERTOOSMALL;
  }
  // Both offsets are stored in 16-bit fields, so larger ones are refused rather than cut.
  if (n_FileOffset > 0xFFFF || n_Extension > 0xFFFF)
    return FNERR_INVALIDFILENAME;
  std::copy(o_Result.begin(), o_Result.end(), ro_Ofn.lpstrFile);
  ro_Ofn.nFileOffset = static_cast<WORD>(n_FileOffset);
  ro_Ofn.nFileExtension = static_cast<WORD>(n_Extension);
  if (ro_Ofn.lpstrFileTitle != nullptr && ro_Ofn.nMaxFileTitle > 0)
  {
    // The title is shortened to fit and always terminated: room for 4 turns "a.log" into "a.l" and
    // a NUL.
    const size_t n_Copy = std::min<size_t>(ao_Names[0].size(), ro_Ofn.nMaxFileTitle - 1);
    std::copy_n(ao_Names[0].begin(), n_Copy, ro_Ofn.lpstrFileTitle);
    ro_Ofn.lpstrFileTitle[n_Copy] = 0;
  }
  ro_Ofn.nFilterIndex = ro_Choice.n_FilterIndex;
  ro_Ofn.Flags = ro_Choice.b_ReadOnly ? (ro_Ofn.Flags | OFN_READONLY) : (ro_Ofn.Flags & ~OFN_READONLY);
  return 0;
}

// The record and character types are fixed here and bound into pf_Write, which lets the dialog
// itself run without knowing which form was called.
template <typename Record, typename Char>
BOOL b_Run(Record* pso_Ofn, bool b_Save)
{
  DWORD& rn_Error = rn_CommDlgError();
  rn_Error = 0;
  if (pso_Ofn == nullptr || pso_Ofn->lStructSize == 0)
  {
    rn_Error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  st_FileRequest o_Request;
  o_Request.b_Save = b_Save;
  o_Request.h_Owner = pso_Ofn->hwndOwner;
  o_Request.h_Texts = pso_Ofn->hInstance;
  for (const auto& [qc_Description, qc_Patterns] : ao_FilterPairs<Char>(pso_Ofn->lpstrFilter))
    o_Request.ao_Filters.push_back(st_FilterItem{o_Wide(qc_Description), ao_SplitPatterns(o_Wide(qc_Patterns))});
  o_Request.n_FilterIndex = pso_Ofn->nFilterIndex;
  if (pso_Ofn->lpstrFile != nullptr && pso_Ofn->nMaxFile > 0)
  {
    const Char* qc_File = pso_Ofn->lpstrFile;
    // The search stops at nMaxFile, so a buffer without a terminator is not read past its end.
    const Char* qc_End = std::find(qc_File, qc_File + pso_Ofn->nMaxFile, Char(0));
    o_Request.o_InitialFile = o_Wide(std::basic_string<Char>(qc_File, qc_End).c_str());
  }
  o_Request.o_InitialDir = o_Wide(pso_Ofn->lpstrInitialDir);
  o_Request.o_Title = o_Wide(pso_Ofn->lpstrTitle);
  o_Request.b_HasDefExt = pso_Ofn->lpstrDefExt != nullptr;
  o_Request.o_DefExt = o_Wide(pso_Ofn->lpstrDefExt);
  o_Request.n_Flags = pso_Ofn->Flags;
  o_Request.pf_Hook = (pso_Ofn->Flags & OFN_ENABLEHOOK) != 0 ? pso_Ofn->lpfnHook : nullptr;
  o_Request.pv_Record = pso_Ofn;
  o_Request.pv_File = pso_Ofn->lpstrFile;
  o_Request.pf_Write = [pso_Ofn](const st_FileChoice& ro_Choice) { return n_Write<Record, Char>(*pso_Ofn, ro_Choice); };
  const int i_Answer = i_RunFileDialog(o_Request, &rn_Error);
  // A cancel and a failure both answer FALSE; the caller tells them apart by the error, which
  // stays 0 after a cancel.
  return i_Answer > 0 ? TRUE : FALSE;
}
}  // namespace
}  // namespace qlx_win32

using namespace qlx_win32;

BOOL GetOpenFileNameW(OPENFILENAMEW* pso_Ofn)
{
  return b_Run<OPENFILENAMEW, WCHAR>(pso_Ofn, false);
}
BOOL GetSaveFileNameW(OPENFILENAMEW* pso_Ofn)
{
  return b_Run<OPENFILENAMEW, WCHAR>(pso_Ofn, true);
}
BOOL GetOpenFileNameA(OPENFILENAMEA* pso_Ofn)
{
  return b_Run<OPENFILENAMEA, char>(pso_Ofn, false);
}
BOOL GetSaveFileNameA(OPENFILENAMEA* pso_Ofn)
{
  return b_Run<OPENFILENAMEA, char>(pso_Ofn, true);
}
DWORD CommDlgExtendedError()
{
  return rn_CommDlgError();
}
