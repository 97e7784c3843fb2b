// CT_WinFile: the file object the system constructs, copies and holds by
// value (a CT_File with public constructors and copies), and the path rules
// that let Windows-style names live on a POSIX system.
//
// Conversion (so_ToSystemPath), applied wherever a name enters a file object
// or a file-system call:
//   - "\" becomes "/";
//   - a drive letter is dropped: "C:\tm\a.tmq" names "/tm/a.tmq" and the
//     drive-relative "C:a.tmq" names "a.tmq" (a drive has no meaning here);
//   - "\\server\share\x" becomes "//server/share/x", whose drive part is
//     "//server/share";
//   - trailing dots and blanks of a component are dropped, as Windows does
//     ("name." is "name"), except in "." and "..";
//   - runs of separators after the start become one.
// sv_SplitPath parts raw text (before conversion) the same way Windows
// does; the file object parts its converted path.
//
// Case: the files of one TM are found whatever the case of their names.
// so_Resolve walks a path component by component and, where a component
// does not exist as written, takes a directory entry equal to it under
// su_ToLower (the first in byte order when several are). Components past
// the first one not found stay as written, so a new file is created in the
// existing folder whatever case the folder was given in.
//
// Cost: conversion and splitting are linear in the path; so_Resolve costs a
// stat when the path exists as written, else one directory scan per
// component from the first one missing. Thread-safety: the statics keep no
// state; one object is used by one thread at a time.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Files/File.h"

#include <string>
#include <string_view>

class QLX_BASIS_API CT_WinFile : public CT_File
{
  QLX_TYPE(CT_WinFile)
public:
  // Parts of a path text; the folder keeps its final separator, the
  // extension has no dot.
  struct st_PathParts
  {
    std::u16string o_Drive;  // "C:", "\\server\share" (or "//server/share")
    std::u16string o_Folder;
    std::u16string o_Name;
    std::u16string o_Extension;
  };

  CT_WinFile() = default;
  // A name converted to system form; a buffer size of 0 is the default.
  explicit CT_WinFile(const CT_String& o_Name, unsigned n_BufferSize = sn_DefaultBufferSize);
  explicit CT_WinFile(std::u16string_view o_Name, unsigned n_BufferSize = sn_DefaultBufferSize);
  // 8-bit names without a code page are UTF-8, the system's encoding of names.
  explicit CT_WinFile(const char* qccz_Name, unsigned n_BufferSize = sn_DefaultBufferSize);
  // Copies name and buffer size; the copy is not open.
  CT_WinFile(const CT_WinFile& o) : CT_File(o) {}
  // Copies name and buffer size (dropping this object's view with its file).
  CT_WinFile& operator=(const CT_WinFile& o)
  {
    CT_File::operator=(o);
    return *this;
  }
  ~CT_WinFile() override;

  // ---- Mapping (WinFileMap.cpp)
  // A shared view of the whole open file: what is written through the view
  // reaches the file and every other open, and what vn_Write writes shows in
  // the view. For a file open for writing, a file shorter than n_Size is
  // first extended to n_Size with zeros, its blocks taken on the disk
  // (v_Allocate: a full disk fails here with 112), so the view has room to
  // write in; a
  // file open only for reading is mapped as it is and never extended. The
  // view follows the file: a vn_Write that makes the file longer than the
  // view lengthens the view, which may move it, so callers take pv_GetMap()
  // again after a write. Mapping a mapped object maps it anew. Errors: the
  // object is not open (6), the system refuses the mapping (its error).
  void v_CreateMap(uint64_t n_Size);
  // Drops the view; a file open for writing is then cut to n_End bytes, one
  // open only for reading keeps its size. Nothing without a view.
  void v_CloseMap(uint64_t n_End);
  // Writes the view's changed pages to the device (msync).
  void v_FlushMap();
  // Turns the view of a file open only for reading into a private copy
  // that this process may write: what is written through it stays in the
  // process, the file and every other open never see it. Errors: nothing
  // is mapped (6), the system refuses (its error; the view stays shared).
  void v_MakeMapPrivate();
  bool b_IsMapped() const { return m_b_Mapped; }
  // The view (null while the file is empty or nothing is mapped) and its length.
  void* pv_GetMap() const { return m_pv_Map; }
  uint64_t n_GetMapSize() const { return m_n_MapSize; }

  // Closing drops the view without cutting the file.
  void vv_Close() override;
  // Writes as CT_File does, then lengthens the view when the file grew past it.
  unsigned vn_Write(const void* pv_Bytes, unsigned n_Length) override;

  // ---- Path rules (no file-system access except so_Resolve)
  static std::u16string so_ToSystemPath(std::u16string_view o_Path);
  // Splits raw text: "\" and "/" both separate; a drive letter or a UNC
  // server and share form the drive; the extension is what follows the last
  // dot of the last component (none for "." and "..", none for a name
  // starting with its only dot, such as ".profile"); trailing dots and
  // blanks of the last component are dropped first.
  static void sv_SplitPath(std::u16string_view o_Path, st_PathParts* pso_Parts);
  // The UTF-8 path found case-blind, as described above.
  static std::string so_Resolve(const std::string& o_Path);
  // UTF-16 of any string (an 8-bit one through its code page).
  static std::u16string so_GetText(const CT_String& o_Text);
  // UTF-16 path in system form to UTF-8, and back.
  static std::string so_ToUtf8(std::u16string_view o_Text);
  static std::u16string so_FromUtf8(std::string_view o_Text);
  // The system path of any name: converted, UTF-8, found case-blind.
  static std::string so_GetSystemPath(const CT_String& o_Name);

private:
  // Maps (or remaps) the view to the file's current size.
  bool b_Remap(uint64_t n_Size);
  void v_Unmap();

  bool m_b_Mapped = false;
  void* m_pv_Map = nullptr;
  uint64_t m_n_MapSize = 0;
};
