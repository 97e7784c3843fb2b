// CT_Cache: how the fuzzy-index engine reaches the bytes of one of its files.
//
// The engine never calls the file system itself. Each of its two files has a
// cache that hands out pointers to the bytes at a file offset, takes the
// changes made through them, writes them back and, for the file cache, opens
// and closes the file around the engine's locks. Three kinds exist
// (FileIO.h, MemIO.h, RAMIO.h); for the same calls they give the same bytes
// and leave the same file.
//
// Offsets: below 2^31 (sn_OffsetLimit); a larger one is refused with 87.
// Pointers: pv_Read(offset) and pv_Write(offset) are valid for the bytes from
// offset to the end of the 2048-byte page that holds it, and only until the
// next call on the same cache (a call may replace the page, remap the view
// or move the buffer). Bytes past the end of the file read as zeros, and
// reading them never grows the file. v_ReadBytes / v_WriteBytes copy ranges
// that cross pages.
//
// Open modes: 0 read with shared reading (other readers allowed, no
// writer); 1 read-write, not shared; 2 create (an existing file is emptied,
// after the unshared open succeeded), read-write, not shared; after the open
// mode 2 becomes 1. A conflicting open fails with 32 (sharing violation).
// A cache of mode 0 refuses pv_Write, v_WriteThrough and v_Reset with 5.
//
// Failure: every failure throws CT_ExcCache (ExcBase.h) with a Windows
// error number and the file's name. Destructors never throw: close a cache
// with v_Close to write back and hear of failures; a destructor of a cache
// that was not closed does what it can and stays silent.
//
// Thread-safety: none; one thread uses a cache at a time. Between processes
// the share modes decide (a writer excludes everybody, readers exclude
// writers).
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdint>
#include <string>
#include <vector>

class QLX_DATABASE_API CT_Cache
{
public:
  enum et_Mode : unsigned
  {
    et_Read = 0,
    et_ReadWrite = 1,
    et_Create = 2,
  };
  static constexpr uint32_t sn_PageSize = 2048;
  static constexpr uint32_t sn_OffsetLimit = 0x80000000u;
  // The longest wait between two opens refused by a sharing violation: n
  // tries sleep (n - 1) times this in all, in shorter pauses first
  // (CT_RetryPace).
  static constexpr unsigned sn_RetryMilliseconds = 500;

  virtual ~CT_Cache();
  CT_Cache(const CT_Cache&) = delete;
  CT_Cache& operator=(const CT_Cache&) = delete;

  // Bytes a reader's view shows over the file's.
  struct st_Patch
  {
    uint32_t n_Offset;
    std::vector<uint8_t> ab_Bytes;
  };
  // Makes every page read from now on show the patches over the file's
  // bytes (applied last first: the first patch given for a byte wins), in
  // memory only, or with none ends such a view; held pages are dropped.
  // For a reader that must not write (it never writes a page back). Only
  // the file cache keeps views: the others refuse one (false) and take
  // "none" as done.
  virtual bool vb_SetView(std::vector<st_Patch> aso_Patches) { return aso_Patches.empty(); }

  // Forgets the held pages and re-reads the file's size (file cache only).
  // Pages still holding changes that could not be written back are not
  // dropped: that throws 1117.
  virtual void v_Invalidate() = 0;
  // Empties the file: drops every page, the size becomes 2048 (file cache,
  // file cut there) or 0 (mapping, image).
  virtual void v_Reset() = 0;
  // Writes every change back and makes it durable (fdatasync / msync).
  virtual void v_Flush() = 0;
  // Hands every change to the operating system without waiting for the
  // disk, so that the file holds it should this process die: true when it
  // did; false for the heap image, which keeps its changes until a flush.
  virtual bool vb_WriteBack() = 0;
  // v_Flush, then closes and reopens the file with 10 tries (file cache).
  virtual void v_FlushAndReopen() = 0;
  virtual const uint8_t* pv_Read(uint32_t n_Offset) = 0;
  // Whether the cache holds the whole file in memory, so that a read
  // neither reads the file nor counts as a load (a mapping, an image).
  virtual bool vb_HoldsWholeFile() const { return false; }
  // As pv_Read; the page counts as changed.
  virtual uint8_t* pv_Write(uint32_t n_Offset) = 0;
  // Lock operations of the file cache: reopen for shared reading, or with
  // the cache's own mode, trying n_Tries times at sn_RetryMilliseconds while
  // the open is refused by a sharing violation; v_Unlock writes back and
  // closes. The mapping and the image hold their file for their whole life,
  // and these do nothing.
  virtual void v_LockRead(unsigned n_Tries) = 0;
  virtual void v_LockWrite(unsigned n_Tries) = 0;
  virtual void v_Unlock() = 0;
  // Makes the range addressable for writing (grows a mapping or an image in
  // 1 MB steps).
  virtual void v_Reserve(uint32_t n_Offset, uint32_t n_Length) = 0;
  // The file's size as the cache knows it, grown to the end of every page
  // written (the file's length once every change is written back; the data
  // length of a mapping or an image): every byte past it reads as zero.
  virtual uint64_t vn_GetSize() = 0;
  // Puts n_Length bytes (within one page) at n_Offset into the held copy
  // without marking it changed, writes them to the file and waits until they
  // are on the disk. The engine's mark of a change in progress goes this way.
  virtual void v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length) = 0;
  // Writes back and closes the file; the cache is then closed for good
  // (nothing but destruction may follow). A failure still closes everything
  // and then throws the first error.
  virtual void v_Close() = 0;

  // pv_Read without a call where the cache holds the file as one image
  // (ImageIO.h) and n_Offset lies in it: the same pointer with the same
  // validity, for the scattered small reads of a find (a row at a time).
  const uint8_t* pv_ReadInline(uint32_t n_Offset)
  {
    return n_Offset < m_n_ImageSize ? m_pb_Image + n_Offset : pv_Read(n_Offset);
  }
  // A hint that the bytes at the offset will be read soon: a cache that
  // holds the file as one image asks the processor to bring them near, so
  // that a run of scattered small reads waits on memory once rather than
  // per read. Changes nothing that any call sees; the file cache does
  // nothing.
  void v_Prefetch(uint32_t n_Offset) const
  {
    if (n_Offset < m_n_ImageSize)
      __builtin_prefetch(m_pb_Image + n_Offset);
  }
  // Copies n_Length bytes at n_Offset, across pages.
  void v_ReadBytes(uint32_t n_Offset, void* pv_Out, uint32_t n_Length);
  void v_WriteBytes(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length);

  const std::u16string& o_GetName() const { return m_o_Name; }
  // Counts the moments from which the bytes the cache shows may differ
  // from what it showed before other than by its own writes: a page read
  // from the file, a view set or ended, a reset, and every lock or unlock
  // of a cache that shows the file itself (a mapping: another process may
  // have written the file while this one held no lock). A caller that
  // checked bytes it read may take them as checked while the count stays.
  uint64_t n_GetLoads() const { return m_n_Loads; }
  // The mode the file is open with now (mode 2 reads as 1 after the open).
  unsigned n_GetMode() const { return m_n_Mode; }
  bool b_IsOpen() const { return m_o_File.b_IsOpen(); }
  // Off: flushes and write-throughs still reach the file (or the mapping)
  // but force nothing to the device (no fdatasync, no msync). For a file
  // thrown away when its writer stops. On by default.
  void v_SetDurable(bool b_Durable) { m_b_Durable = b_Durable; }
  bool b_IsDurable() const { return m_b_Durable; }

protected:
  // Throws 4402 for an empty name.
  CT_Cache(std::u16string o_Name, unsigned n_Mode);

  // Opens the file with the mode (one try); mode 2 becomes 1.
  void v_OpenFile();
  // Opens again while refused by a sharing violation, for as long on the
  // process clock as n_Tries opens sn_RetryMilliseconds apart take (at
  // least one open), in shorter pauses first; the last refusal throws 32.
  void v_OpenFileRetry(unsigned n_Tries);
  // Closes the file; throws when the close reports a failure.
  void v_CloseFile();
  // Closes the file, ignoring any failure (destructors and error paths).
  void v_CloseFileQuietly() noexcept;
  void v_SetMode(unsigned n_Mode) { m_n_Mode = n_Mode; }

  // File calls on the open file; each throws CT_ExcCache on failure.
  // Reads up to n_Length bytes at n_Offset; fewer only at the end of the file.
  size_t n_ReadFile(uint64_t n_Offset, void* pv_Out, size_t n_Length);
  void v_WriteFile(uint64_t n_Offset, const void* pv_Bytes, size_t n_Length);
  void v_SyncFile();
  void v_TruncateFile(uint64_t n_Size);
  // Makes the file at least n_Size bytes long with its blocks taken
  // (CT_File::v_Allocate), before a mapping writes there.
  void v_AllocateFile(uint64_t n_Size);
  uint64_t n_QueryFileSize();
  int h_GetHandle() const { return m_o_File.h_GetHandle(); }

  [[noreturn]] void v_Throw(uint32_t n_Code) const;
  // Throws the Windows code of an errno.
  [[noreturn]] void v_ThrowErrno(int i_Errno) const;
  // Refuses offsets from sn_OffsetLimit on (87) and writes in mode 0 (5).
  void v_CheckOffset(uint32_t n_Offset) const
  {
    if (n_Offset >= sn_OffsetLimit)
      v_Throw(87);
  }
  void v_CheckWritable() const
  {
    if (m_n_Mode == et_Read)
      v_Throw(5);
  }
  // Throws what an open for writing would throw for a file this process
  // may not write (access(2): no write permission, a read-only file system).
  void v_CheckMayWrite() const;

  void v_CountLoad() { ++m_n_Loads; }

  // A cache that holds its file as one block of memory (ImageIO.h): the
  // image, m_n_ImageSize bytes at m_pb_Image; none (0) in the file cache.
  uint8_t* m_pb_Image = nullptr;
  uint64_t m_n_ImageSize = 0;

  // 2048 zero bytes: what reads past the end of a mapping or image see.
  static const uint8_t sab_ZeroPage[sn_PageSize];

private:
  std::u16string m_o_Name;
  unsigned m_n_Mode;
  CT_WinFile m_o_File;
  bool m_b_Durable = true;
  uint64_t m_n_Loads = 0;
};
