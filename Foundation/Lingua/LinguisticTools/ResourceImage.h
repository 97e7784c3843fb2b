// The stored form of the linguistic resource file (docs/formats/lrc.md): a
// header with magic, version, count, size and the directory's checksum, a
// directory of resources sorted by number (kind in the upper half, language
// id or other key in the lower half) with each resource's own checksum, and
// the resources back to back.
//
// CT_ResourceImage reads that form, either from the whole image in memory
// (b_Set) or from its head alone (b_SetDirectory: the header and the
// directory, the resources read and checked one by one later, so that a
// reader of a few resources never reads or checks the rest of the file);
// CT_ResourceImageWriter makes it. The writer's output depends only on the
// resources given (not on the order they were added in), so the same
// sources give the same bytes.
//
// Reading checks every byte it relies on (magic, version, the counts and
// sizes against the bytes there are, the directory's checksum, its order,
// that the resources follow each other without gap or overlap, and with
// b_Set each resource's checksum): a damaged image sets the sticky error 13
// with the fault and is refused as a whole; a refused image holds nothing,
// so any byte string is safe to offer. A resource read later is checked by
// sb_CheckResource before use.
//
// Costs: b_Set O(size) (the checksums); b_SetDirectory O(directory);
// pcb_Find and b_Locate O(log resources). The image does not own the bytes
// it was set from: they must outlive it. Const members may run on several
// threads at once; b_Set and b_SetDirectory need the object to itself.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class QLX_LINGUA_API CT_ResourceImage
{
public:
  static constexpr unsigned sn_HeaderSize = 32;
  static constexpr unsigned sn_EntrySize = 16;
  static constexpr uint16_t sn_Version = 2;
  static constexpr unsigned char sab_Magic[8] = {'Q', 'L', 'X', '-', 'L', 'R', 'C', 0x1A};

  // Takes the image in pcb_Bytes[0, n_Size), every resource checked; false
  // (error 13 pending, the image empty) when it is damaged.
  bool b_Set(const unsigned char* pcb_Bytes, size_t n_Size);
  // The size of the head (header and directory) that the header in
  // pcb_Header[0, sn_HeaderSize) announces.
  static uint64_t sn_HeadSize(const unsigned char* pcb_Header);
  // Takes the directory of a file of n_FileSize bytes from its head
  // pcb_Head[0, n_HeadSize) (at least the header; the whole head when the
  // header is sound); the resources are not read. False (error 13 pending,
  // the image empty) when the head is damaged or does not fit the size.
  bool b_SetDirectory(const unsigned char* pcb_Head, size_t n_HeadSize, uint64_t n_FileSize);
  void v_Clear();

  // The bytes of resource n_Number (*pn_Size its length), or null when the
  // image has none (no error) or holds only a directory.
  const unsigned char* pcb_Find(uint32_t n_Number, uint32_t* pn_Size) const;
  // Where resource n_Number lies in the file: its offset, size and
  // checksum; false (no error) when the image has none.
  bool b_Locate(uint32_t n_Number, uint32_t* pn_Offset, uint32_t* pn_Size, uint32_t* pn_Checksum) const;
  // True when the bytes of a resource match its checksum; false with error
  // 13 pending otherwise.
  static bool sb_CheckResource(const void* pcv_Bytes, size_t n_Size, uint32_t n_Checksum);
  unsigned n_GetCount() const { return static_cast<unsigned>(m_ao_Entries.size()); }
  // The number of the resource at 1-based position n (ascending); 0 past the end.
  uint32_t n_GetNumberAt(unsigned n_Position) const;

private:
  struct st_Entry
  {
    uint32_t n_Number;
    uint32_t n_Offset;
    uint32_t n_Size;
    uint32_t n_Checksum;
  };
  const unsigned char* m_pcb_Bytes = nullptr;  // null when only the directory is held
  std::vector<st_Entry> m_ao_Entries;          // ascending by number
};

class QLX_LINGUA_API CT_ResourceImageWriter
{
public:
  // Adds a resource; false (nothing changes) when the number is there already.
  bool b_Add(uint32_t n_Number, const void* pv_Bytes, size_t n_Size);
  bool b_Has(uint32_t n_Number) const { return m_ao_Resources.count(n_Number) != 0; }
  // The image of every resource added; false when it would not fit the
  // format's 32-bit sizes.
  bool b_Write(std::vector<unsigned char>* pab_Out) const;

private:
  std::map<uint32_t, std::vector<unsigned char>> m_ao_Resources;
};
