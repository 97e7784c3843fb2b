// Byte outputs: sinks that writers append runs of bytes to.
//
// A writer (an emitter of a document, an exchange-file writer) knows only
// CT_Output::vv_Append. What happens to the bytes is the output's business:
// CT_MemoryOutput collects them in memory, CT_FileOutput writes them to a file.
//
// Failure: an output that cannot take the bytes sets the sticky error
// (ErrorManager.h) with its location and stays failed: later appends do
// nothing, so a writer may append a whole document and test for an error
// once at the end. Outputs never throw.
//
// Thread-safety: an output belongs to one thread.
#pragma once

#include "Platform/Basis/Export.h"
#include "Platform/Basis/Type.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CT_File;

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

// Collects the appended bytes in memory. Appending costs amortised O(length).
class QLX_BASIS_API CT_MemoryOutput : public CT_Output
{
  QLX_TYPE(CT_MemoryOutput)
public:
  CT_MemoryOutput() = default;

  void vv_Append(const void* pv_Bytes, size_t n_Length) override;

  // The bytes appended so far; the view is valid until the next append or
  // the output's destruction.
  std::string_view o_GetBytes() const { return m_o_Bytes; }

private:
  std::string m_o_Bytes;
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
    et_Create,  // create the file, or empty an existing one
    et_Append,  // create the file, or add to the end of an existing one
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
