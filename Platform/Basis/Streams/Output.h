// Byte outputs: sinks that writers append runs of bytes to.
//
// A writer (an emitter of a document, an exchange-file writer) knows only
// CT_Output::vv_Append. What happens to the bytes is the output's business:
// CT_MemoryOutput collects them in memory, CT_FileOutput writes them to a
// file, CT_StringOutput adds them to a string.
//
// Failure: an output that cannot take the bytes sets the sticky error
// (ErrorManager.h) with its location and stays failed: later appends do
// nothing, so a writer may append a whole document and test for an error
// once at the end. Outputs never throw.
//
// Thread-safety: an output belongs to one thread.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/Type.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CT_File;
class CT_String;

class QLX_BASIS_API CT_Output
{
  QLX_TYPE_ROOT(CT_Output)
public:
  CT_Output() = default;
  virtual ~CT_Output();
  CT_Output(const CT_Output&) = delete;
  CT_Output& operator=(const CT_Output&) = delete;

  // Appends n_Length bytes (none when n_Length is 0, and then pv_Bytes may be null).
  virtual void vv_Append(const void* pv_Bytes, size_t n_Length) = 0;
};

// Collects the appended bytes in memory, in a CT_Buffer. Appending costs
// amortised O(length). A buffer holds at most 0xFFFFFFFF bytes: an append
// past that sets error 8 and fails the output.
class QLX_BASIS_API CT_MemoryOutput : public CT_Output
{
  QLX_TYPE(CT_MemoryOutput)
public:
  CT_MemoryOutput() = default;

  void vv_Append(const void* pv_Bytes, size_t n_Length) override;

  // The bytes appended so far; the view is valid until the next append or
  // the output's destruction.
  std::string_view o_GetBytes() const
  {
    return {static_cast<const char*>(m_o_Bytes.pcv_GetData()), m_o_Bytes.n_GetSize()};
  }
  // The same bytes as a buffer (for the clipboard and resource writers). A
  // copy of it (CT_Buffer::v_Set) shares the bytes and costs O(1); the
  // pointer is the output's and valid as long as the output.
  const CT_Buffer* pcco_GetBuffer() const { return &m_o_Bytes; }

private:
  CT_Buffer m_o_Bytes;
  bool m_b_Failed = false;
};

// Appends the bytes to a string that the caller owns and keeps alive while
// the output is used:
//   - an 8-bit string (CT_CString and its subclasses) takes the bytes
//     unchanged, as text in its own code page;
//   - a UTF-16 string (CT_UString and its subclasses) takes one unit per
//     byte, of the byte's value (0x00..0xFF). Writers through outputs emit
//     7-bit text (RTF escapes every other byte as \'xx), which this keeps
//     exactly, and no multibyte character can be cut between two appends.
// Appending costs amortised O(length). A string that would pass its longest
// length sets error 8 and fails the output; so does a null string (87).
class QLX_BASIS_API CT_StringOutput : public CT_Output
{
  QLX_TYPE(CT_StringOutput)
public:
  explicit CT_StringOutput(CT_String* pco_Text) : m_pco_Text(pco_Text) {}

  void vv_Append(const void* pv_Bytes, size_t n_Length) override;

  CT_String* pco_GetString() const { return m_pco_Text; }

private:
  CT_String* m_pco_Text;
  bool m_b_Failed = false;
};

// Writes the appended bytes to a file. Appends are gathered in a block of
// sn_BlockSize bytes and written when it is full, by vb_Flush() and by
// vv_Close(), so a writer can append a few bytes at a time without a system
// call for each run. A write error therefore may surface at a later append,
// a flush or the close: a writer tests for an error after vv_Close().
// Appending to an output that is not open is an error (EBADF).
//
// Over a file object (CT_File) the output writes through the object at its
// position: the object is opened and closed by its owner, vb_Open only
// checks that it is open, and vv_Close writes what is gathered and leaves the
// object open. The object must outlive the output.
class QLX_BASIS_API CT_FileOutput : public CT_Output
{
  QLX_TYPE(CT_FileOutput)
public:
  enum et_Mode
  {
    et_Create,     // create the file, or empty an existing one
    et_Append,     // create the file, or add to the end of an existing one
    et_CreateNew,  // create a file of the user's alone (mode 0600) where none is; anything at
                   // the name, a symbolic link included, fails the open (EEXIST)
  };

  static constexpr size_t sn_BlockSize = 65536;

  CT_FileOutput(std::string o_Path, et_Mode eo_Mode = et_Create);
  explicit CT_FileOutput(CT_File* pco_File);
  // Closes the file; a failure of that last write sets the sticky error.
  ~CT_FileOutput() override;

  // Opens the file in the output's mode, closing it first when it is open, and
  // clears a failure of earlier writes. On failure sets the system error
  // (errno), adds the location and returns false.
  virtual bool vb_Open();
  // Writes what is gathered and closes the file; nothing when it is not open.
  // A failed write or close sets the sticky error.
  virtual void vv_Close();
  bool b_IsOpen() const;

  void vv_Append(const void* pv_Bytes, size_t n_Length) override;
  // Writes what is gathered; false on a failure (now or earlier) with the
  // sticky error set.
  bool vb_Flush();

  const std::string& o_GetPath() const { return m_o_Path; }

private:
  // Writes n_Length bytes in full; on failure sets the error and the failed state.
  bool b_Write(const uint8_t* pb_Bytes, size_t n_Length);
  void v_Fail();

  std::string m_o_Path;
  std::string m_o_Block;  // appended bytes not yet written
  et_Mode m_eo_Mode;
  CT_File* m_pco_File = nullptr;
  int m_h_File = -1;
  bool m_b_Failed = false;
};
