// CT_File: a file object, that is, a file's name together with the file
// opened under it.
//
// Name: the object holds a path in system form (CT_WinFile::so_ToSystemPath:
// "/" separators, Windows paths converted when they are set) and answers its
// parts: drive (empty but for "//server/share"), folder (ending in "/"),
// name and extension (without the dot). Setting a part keeps the others.
// Each operation on the file finds the name case-blind (CT_WinFile::so_Resolve).
// The name can be set and read while no file is open.
//
// Open: vv_Open(access, open mode, share, ...) follows a Windows open.
//   access  1 read, 2 write, 3 both;
//   mode    1 the file must exist; 2 created anew (an existing file is
//           emptied); 3 created when missing, positioned at its end;
//           4 created when missing, positioned at its start; 5 created, the
//           file must not exist (error 80);
//   share   bits 1 others may read, 2 others may write, 4 others may remove
//           or rename; 0 is exclusive.
// A share-mode conflict with an open elsewhere (this or another process)
// fails with error 32 before anything is truncated (ShareLock.h). A file
// that is read-only by its mode bits, or a folder, fails a write open with
// error 5. Opening an open object closes it first.
//
// Reading and writing: one position, shared by vn_Read, vn_Write, the line
// readers and the line writers. Reads go through a buffer of the object's
// buffer size; a read that jumps away from where the last fill ended fills
// only sn_JumpFill bytes or what it needs, if more (a record read at random
// costs one small read, not the whole buffer), and each fill going on from
// the last one reads twice as much as that one did, up to the buffer. Writes go to the file at once (so a mapping or another open of
// the file sees them) and drop what the buffer held.
//
// Text lines: 8-bit lines (n_ReadLineCSequential) are bytes as they are;
// UTF-16 lines (n_ReadLineUSequential) are little-endian unless the file
// starts with the big-endian byte-order mark; a mark at the start is
// skipped. Lines end at CR LF, LF or CR; the text excludes the line end. A
// line is delivered in pieces: each piece but the last has exactly
// sn_LinePiece (1024) characters and the last has fewer, possibly none, so
// a line of exactly 1024 characters comes as a piece followed by an empty
// piece. The result is the number of characters the call took from the
// file, line end included (mark excluded): 0 only at the end of the file,
// so an empty line gives 1 or 2. A piece is recognised by result and
// length both being 1024. The line writers end a line with CR LF; the UTF-16
// writer puts the little-endian mark first when it writes at offset 0.
//
// Errors: every failure sets the sticky error (codes in FileSystem.h), adds
// its location and returns 0/false; a call on an object that is not open
// fails with error 6, a write on a file opened only for reading with 5.
//
// Ownership and copies: the object owns its descriptor; a copy (CT_WinFile)
// takes the name and buffer size, never the open file. Thread-safety: one
// object is used by one thread at a time.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string>
#include <vector>

class QLX_BASIS_API CT_File
{
  QLX_TYPE_ROOT(CT_File)
public:
  enum et_Access : unsigned
  {
    et_Read = 1,
    et_Write = 2,
    et_ReadWrite = 3,
  };
  enum et_OpenMode : unsigned
  {
    et_OpenExisting = 1,
    et_CreateAlways = 2,
    et_Append = 3,
    et_OpenAlways = 4,
    et_CreateNew = 5,
  };
  enum et_Share : unsigned
  {
    et_ShareNone = 0,
    et_ShareRead = 1,
    et_ShareWrite = 2,
    et_ShareDelete = 4,
  };
  enum et_Origin
  {
    et_Begin,
    et_Current,
    et_End,
  };
  static constexpr unsigned sn_DefaultBufferSize = 0x4000;
  // What a fill away from the end of the last one reads, unless the read
  // needs more.
  static constexpr unsigned sn_JumpFill = 0x200;
  static constexpr unsigned sn_LinePiece = 1024;
  // vv_Open hint: the file is read from start to end.
  static constexpr unsigned sn_HintSequential = 16;

  virtual ~CT_File();

  // ---- Name
  // The path in system form.
  const CT_UString& o_GetPath() const { return m_o_Path; }
  // The path as the system takes it: UTF-8, found case-blind.
  std::string o_GetSystemPath() const;
  unsigned n_GetBufferSize() const { return m_n_BufferSize; }
  // Takes the other object's name and buffer size; closes this one first.
  virtual void vv_Set(const CT_File* pcco_Other);
  // Takes a name (converted to system form) and a buffer size (0: the
  // default); closes the object first.
  virtual void vv_Set(const CT_String* pcco_Name, unsigned n_BufferSize);

  void v_GetDrive(CT_String* pco_Out) const;
  void v_GetDirectory(CT_String* pco_Out) const;
  // Drive and folder: the path up to and including its last separator.
  void v_GetFolder(CT_String* pco_Out) const;
  // The name part without folder and extension.
  void v_GetName(CT_String* pco_Out) const;
  void v_GetExtension(CT_String* pco_Out) const;
  // Name and extension.
  void v_GetFileName(CT_String* pco_Out) const;
  bool b_HasExtension() const;

  // Replace one part; the text is taken as it is (a folder gets a final
  // separator when it lacks one; an extension is given without the dot and
  // an empty one removes it).
  void v_SetDrive(const CT_String& o_Drive);
  void v_SetDirectory(const CT_String& o_Directory);
  void v_SetName(const CT_String& o_Name);
  void v_SetExtension(const CT_String& o_Extension);
  // Removes the last extension ("a.rtf.bif" becomes "a.rtf").
  void v_RemoveExtension();
  // Appends text to the path (".bif" after "a.rtf").
  void v_AppendToPath(const CT_String& o_Text);

  // ---- Open file
  // See the header comment. i_Reserved is accepted for the callers' sake
  // and has no effect; n_Hints may carry sn_HintSequential.
  virtual void vv_Open(unsigned n_Access, unsigned n_OpenMode, unsigned n_Share, int i_Reserved = 1,
                       unsigned n_Hints = 0);
  // Opens, for reading and writing, a new empty file that has no name, in
  // the folder of the object's path (its last component is not used; the
  // path stays for messages). The system frees the file when the object
  // closes it or the process ends, however it ends, so a private scratch
  // file can never be left behind. Where the file system cannot make a file
  // without a name, a fresh "$QLX<8 hex digits>" is created there and
  // removed at once. Nothing can open the file by name: it is read and
  // written through this object only. Errors: as vv_Open (3 for a missing
  // folder).
  void v_OpenUnnamed();
  // Closes the file; nothing when it is not open. A failing close sets the
  // system error.
  virtual void vv_Close();
  bool b_IsOpen() const { return m_h_File >= 0; }
  // Writes the file's data to the device (fdatasync).
  virtual void vv_Flush();

  // Reads up to n_Length bytes at the position; fewer at the end of the file.
  virtual unsigned vn_Read(void* pv_Buffer, unsigned n_Length);
  // Writes n_Length bytes at the position; the number written (n_Length
  // unless an error is pending).
  virtual unsigned vn_Write(const void* pv_Bytes, unsigned n_Length);
  // Moves the position; returns the new one. A position before the start
  // fails with 131 and keeps the old one.
  virtual uint64_t vn_Seek(int64_t i_Offset, et_Origin eo_Origin = et_Begin);
  uint64_t n_GetPosition() const { return m_n_Position; }
  uint64_t n_GetSize() const;
  bool b_IsEndOfFile() const;
  // Cuts or extends the file to n_Size bytes.
  void v_SetSize(uint64_t n_Size);
  // Makes the file at least n_Size bytes long with its blocks taken on the
  // disk (posix_fallocate), so that a full disk fails here (112) and never
  // in a later write through a mapping, which would end the process with
  // SIGBUS. Bytes already in the file stay; a file system that cannot take
  // blocks ahead only has the file extended.
  void v_Allocate(uint64_t n_Size);

  // Byte-range locks (ShareLock.h): non-blocking, error 33 on a conflict.
  bool b_LockRange(uint64_t n_Offset, uint64_t n_Length, bool b_Exclusive);
  bool b_UnlockRange(uint64_t n_Offset, uint64_t n_Length);
  // The descriptor, -1 when closed (for mapping the file; the object keeps it).
  int h_GetHandle() const { return m_h_File; }
  // The access the file is open with (et_Access), 0 when closed.
  unsigned n_GetAccess() const { return b_IsOpen() ? m_n_Access : 0; }

  // ---- Text lines
  // True when the file starts with a UTF-16 byte-order mark. Opens the file
  // for reading for the test when the object is not open. Never sets an
  // error for a file that is too short.
  bool b_IsUnicode();
  unsigned n_ReadLineCSequential(CT_CString* pco_Line);
  unsigned n_ReadLineUSequential(CT_UString* pco_Line);
  unsigned n_ReadLineU(CT_UString* pco_Line) { return n_ReadLineUSequential(pco_Line); }
  // Writes the bytes of the text (another width is converted to the system
  // ANSI page), then CR LF when i_AddLineEnd is not 0.
  void v_WriteLineC(const CT_String& o_Text, int i_AddLineEnd = 1);
  // Writes the text as UTF-16 little-endian, then CR LF when i_AddLineEnd is not 0.
  void v_WriteLineU(const CT_String& o_Text, int i_AddLineEnd = 1);
  // Appends the whole of the source file to this file in blocks of
  // n_BlockSize bytes. Either object may be closed (it is then opened for
  // the copy and closed again) or open (the source is read from its start,
  // this file is written at its end).
  void v_Append(const CT_File* pcco_Source, unsigned n_BlockSize = 4096);

  // ---- The named file
  // Removes the file (closing the object first); CT_FileSystem::sb_Remove.
  virtual void vv_Remove();
  // Renames the file to a new name (closing the object first); fails with
  // 80 when that name exists. On success the object takes the new name.
  virtual void vv_Rename(const CT_String* pcco_NewName);

protected:
  CT_File() = default;
  // Copies the name and buffer size; the copy is not open.
  CT_File(const CT_File& o);
  CT_File& operator=(const CT_File& o);

  void v_SetPath(std::u16string o_Path);

private:
  // Reads the next unit of n_Width bytes (1 or 2); -1 at the end or on an error.
  int32_t i_NextUnit(unsigned n_Width);
  // Looks at the next unit without taking it.
  int32_t i_PeekUnit(unsigned n_Width);
  template <class T_String, unsigned N_Width>
  unsigned n_ReadLine(T_String* pco_Line);
  bool b_CheckOpen() const;
  // Fills the buffer from n_Offset for a read that still needs n_Need bytes.
  bool b_Fill(uint64_t n_Offset, size_t n_Need);
  void v_Fail(int i_Errno) const;

  CT_UString m_o_Path;
  unsigned m_n_BufferSize = sn_DefaultBufferSize;
  int m_h_File = -1;
  unsigned m_n_Access = 0;
  uint64_t m_n_Position = 0;
  std::vector<uint8_t> m_ab_Buffer;  // file bytes from m_n_BufferStart
  uint64_t m_n_BufferStart = 0;
  size_t m_n_BufferFill = 0;
  size_t m_n_LastWant = 0;     // bytes the last fill asked for
  bool m_b_BigEndian = false;  // of UTF-16 lines, from the mark
};
