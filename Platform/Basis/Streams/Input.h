// Byte inputs: sources read in consecutive chunks.
//
// A reader asks an input for its bytes one chunk at a time:
//   const uint8_t* pb_Data; size_t n_Size;
//   while (pco_Input->vb_GetNextBuffer(&pb_Data, &n_Size)) ... use the chunk ...
//   QLX_RETURN_IF_ERROR(...);   // false means the end, or an error when one is pending
// A chunk holds at least one byte and stays valid until the next call, until
// the input is closed or until it is destroyed. vn_GetOffset() counts the
// bytes delivered so far, for progress and error reports.
//
// Failure: a read error sets the sticky error (ErrorManager.h) with the
// location of the failure and returns false; the input then stays failed and
// returns false on every later call, so a reader cannot go on past a gap.
// Inputs never throw.
//
// Ownership: the input is owned by whoever created it (a file context deletes
// its input). A CT_MemoryInput only views the bytes it was given; they must
// outlive it.
//
// Thread-safety: an input belongs to one thread.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/Type.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CT_File;

class QLX_BASIS_API CT_Input
{
  QLX_TYPE_ROOT(CT_Input)
public:
  CT_Input() = default;
  virtual ~CT_Input();
  CT_Input(const CT_Input&) = delete;
  CT_Input& operator=(const CT_Input&) = delete;

  // Delivers the next chunk: true with *ppb_Data and *pn_Size set (size > 0);
  // false at the end or on an error (see above), with *pn_Size set to 0.
  virtual bool vb_GetNextBuffer(const uint8_t** ppb_Data, size_t* pn_Size) = 0;
  // The number of bytes delivered so far.
  virtual uint64_t vn_GetOffset() const = 0;
};

// Existing bytes in memory, delivered in chunks of at most n_BlockSize bytes
// (0: all at once, in one chunk). Never fails. Each call costs O(1).
class QLX_BASIS_API CT_MemoryInput : public CT_Input
{
  QLX_TYPE(CT_MemoryInput)
public:
  CT_MemoryInput(const void* pv_Bytes, size_t n_Size, size_t n_BlockSize = 0);

  bool vb_GetNextBuffer(const uint8_t** ppb_Data, size_t* pn_Size) override;
  uint64_t vn_GetOffset() const override { return m_n_Offset; }

private:
  const uint8_t* m_pb_Bytes;
  size_t m_n_Size;
  size_t m_n_BlockSize;  // "all at once" is stored as the whole size
  size_t m_n_Offset = 0;
};

// A file read from the start in chunks of at most n_BlockSize bytes (0: the
// default of 4096). The file is read only between vb_Open() and vv_Close();
// asking for a chunk of a closed input is an error (EBADF). Each chunk costs
// one read() into the input's own block.
class QLX_BASIS_API CT_FileInput : public CT_Input
{
  QLX_TYPE(CT_FileInput)
public:
  static constexpr size_t sn_DefaultBlockSize = 4096;

  explicit CT_FileInput(std::string o_Path, size_t n_BlockSize = sn_DefaultBlockSize);
  // On a file object's name (its system path, found case-blind now).
  explicit CT_FileInput(const CT_File& o_File, size_t n_BlockSize = sn_DefaultBlockSize);
  // Closes the file.
  ~CT_FileInput() override;

  // Opens the file for reading from its start, closing it first when it is
  // open, and clears the offset and a failure of an earlier read. On failure
  // sets the system error (errno), adds the location and returns false.
  virtual bool vb_Open();
  // Closes the file; nothing when it is not open. The offset is kept.
  virtual void vv_Close();
  bool b_IsOpen() const { return m_h_File >= 0; }

  bool vb_GetNextBuffer(const uint8_t** ppb_Data, size_t* pn_Size) override;
  uint64_t vn_GetOffset() const override { return m_n_Offset; }

  const std::string& o_GetPath() const { return m_o_Path; }

private:
  std::string m_o_Path;
  std::vector<uint8_t> m_ab_Block;  // sized on the first read
  size_t m_n_BlockSize;
  int m_h_File = -1;
  uint64_t m_n_Offset = 0;
  bool m_b_Failed = false;
};
