/*
 * Checks, searches and builds the stored resource file. Reading goes through b_SetDirectory, which
 * validates the header and walks the entries before keeping them; b_Set adds a checksum pass over
 * the resources and only then remembers the bytes. Lookups are binary searches that rely on the
 * strictly ascending order enforced there. The writer lays out header, directory and data in the
 * order of its map, which yields the ascending, gapless layout that the reader demands.
 */
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"

#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Header offsets (docs/formats/lrc.md).
constexpr unsigned sn_AtVersion = 8;
constexpr unsigned sn_AtFlags = 10;
constexpr unsigned sn_AtCount = 12;
constexpr unsigned sn_AtFileSize = 16;
constexpr unsigned sn_AtChecksum = 20;
constexpr unsigned sn_AtReserved = 24;

// Its result is false in every case, so a check can set the error and leave in one return
// statement.
bool b_Refuse(const char16_t* qcuz_Fault)
{
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(
    13, std::u16string(u"The data is invalid: the linguistic resource file is damaged (") + qcuz_Fault + u").");
  QLX_ADD_LOCATION();
  return false;
}
}  // namespace

void CT_ResourceImage::v_Clear()
{
  m_pcb_Bytes = nullptr;
  m_ao_Entries.clear();
}

uint64_t CT_ResourceImage::sn_HeadSize(const unsigned char* pcb_Header)
{
  // The product is formed in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
  // and pass for an empty directory.
  return sn_HeaderSize + uint64_t{n_ReadU32(pcb_Header + sn_AtCount)} * sn_EntrySize;
}

bool CT_ResourceImage::b_SetDirectory(const unsigned char* pcb_Head, size_t n_HeadSize, uint64_t n_FileSize)
{
  // Clearing first means that each refusal below leaves the image empty, even when it held a
  // directory before.
  v_Clear();
  if (!pcb_Head || n_HeadSize < sn_HeaderSize || n_FileSize < sn_HeaderSize)
    return b_Refuse(u"shorter than its header");
  if (std::memcmp(pcb_Head, sab_Magic, sizeof sab_Magic) != 0)
    return b_Refuse(u"wrong magic");
  if (n_ReadU16(pcb_Head + sn_AtVersion) != sn_Version)
    return b_Refuse(u"unknown version");
  if (n_ReadU16(pcb_Head + sn_AtFlags) != 0 || n_ReadU32(pcb_Head + sn_AtReserved) != 0 ||
      n_ReadU32(pcb_Head + sn_AtReserved + 4) != 0)
    return b_Refuse(u"reserved header bytes are not zero");
  if (n_ReadU32(pcb_Head + sn_AtFileSize) != n_FileSize)
    return b_Refuse(u"size does not match the header");
  const uint64_t n_Count = n_ReadU32(pcb_Head + sn_AtCount);
  const uint64_t n_DataStart = sn_HeadSize(pcb_Head);
  // This must come before the checksum and the reserve below, since both trust the count taken
  // from the header.
  if (n_DataStart > n_FileSize || n_DataStart > n_HeadSize)
    return b_Refuse(u"directory runs past the end");
  // The checksum covers the directory alone; the header's fields are compared one by one above.
  if (sn_Crc32(0, pcb_Head + sn_HeaderSize, n_DataStart - sn_HeaderSize) != n_ReadU32(pcb_Head + sn_AtChecksum))
    return b_Refuse(u"directory checksum mismatch");

  std::vector<st_Entry> ao_Entries;
  ao_Entries.reserve(static_cast<size_t>(n_Count));
  // Offset at which the next resource has to start. With two resources of 10 and 5 bytes the data
  // starts at 32 + 2 * 16 = 64, the offsets must be 64 and 74, and the file must end at 79.
  uint64_t n_Next = n_DataStart;
  for (uint64_t i = 0; i < n_Count; ++i)
  {
    const unsigned char* pcb = pcb_Head + sn_HeaderSize + i * sn_EntrySize;
    const st_Entry o{static_cast<uint32_t>(n_ReadU16(pcb + 2)) << 16 | n_ReadU16(pcb), n_ReadU32(pcb + 4),
                     n_ReadU32(pcb + 8), n_ReadU32(pcb + 12)};
    // Refusing equal numbers as well rules out duplicates, so b_Locate has at most one match.
    if (!ao_Entries.empty() && o.n_Number <= ao_Entries.back().n_Number)
      return b_Refuse(u"directory out of order");
    if (o.n_Offset != n_Next)
      return b_Refuse(u"resource not where the directory says");
    n_Next += o.n_Size;
    if (n_Next > n_FileSize)
      return b_Refuse(u"resource runs past the end");
    ao_Entries.push_back(o);
  }
  if (n_Next != n_FileSize)
    return b_Refuse(u"bytes after the last resource");
  m_ao_Entries = std::move(ao_Entries);
  return true;
}

bool CT_ResourceImage::b_Set(const unsigned char* pcb_Bytes, size_t n_Size)
{
  // The whole image is at hand, so its size serves both as head size and as file size.
  if (!b_SetDirectory(pcb_Bytes, n_Size, n_Size))
    return false;
  for (const st_Entry& o : m_ao_Entries)
    if (!sb_CheckResource(pcb_Bytes + o.n_Offset, o.n_Size, o.n_Checksum))
    {
      v_Clear();
      return false;
    }
  // Set last, so pcb_Find returns null unless every resource has passed its checksum.
  m_pcb_Bytes = pcb_Bytes;
  return true;
}

bool CT_ResourceImage::sb_CheckResource(const void* pcv_Bytes, size_t n_Size, uint32_t n_Checksum)
{
  return sn_Crc32(0, pcv_Bytes, n_Size) == n_Checksum || b_Refuse(u"resource checksum mismatch");
}

bool CT_ResourceImage::b_Locate(uint32_t n_Number, uint32_t* pn_Offset, uint32_t* pn_Size, uint32_t* pn_Checksum) const
{
  // Finds the first entry not below the number, which may be a higher one; hence the equality
  // test. On a miss the outputs stay unwritten.
  const auto it = std::lower_bound(m_ao_Entries.begin(), m_ao_Entries.end(), n_Number,
                                   [](const st_Entry& o, uint32_t n) { return o.n_Number < n; });
  if (it == m_ao_Entries.end() || it->n_Number != n_Number)
    return false;
  *pn_Offset = it->n_Offset;
  *pn_Size = it->n_Size;
  *pn_Checksum = it->n_Checksum;
  return true;
}

const unsigned char* CT_ResourceImage::pcb_Find(uint32_t n_Number, uint32_t* pn_Size) const
{
  uint32_t n_Offset = 0, n_Size = 0, n_Checksum = 0;
  if (!m_pcb_Bytes || !b_Locate(n_Number, &n_Offset, &n_Size, &n_Checksum))
    return nullptr;
  if (pn_Size)
    *pn_Size = n_Size;
  return m_pcb_Bytes + n_Offset;
}

uint32_t CT_ResourceImage::n_GetNumberAt(unsigned n_Position) const
{
  // Testing for position 0 first keeps n_Position - 1 from wrapping.
  return n_Position >= 1 && n_Position <= m_ao_Entries.size() ? m_ao_Entries[n_Position - 1].n_Number : 0;
}

bool CT_ResourceImageWriter::b_Add(uint32_t n_Number, const void* pv_Bytes, size_t n_Size)
{
  if (m_ao_Resources.count(n_Number))
    return false;
  const unsigned char* pcb = static_cast<const unsigned char*>(pv_Bytes);
  m_ao_Resources.emplace(n_Number, std::vector<unsigned char>(pcb, pcb + n_Size));
  return true;
}

bool CT_ResourceImageWriter::b_Write(std::vector<unsigned char>* pab_Out) const
{
  // Summed in 64 bits so that a total above 0xFFFFFFFF is noticed rather than wrapped. The output
  // vector is still untouched when that check fails.
  uint64_t n_Total = CT_ResourceImage::sn_HeaderSize + uint64_t{CT_ResourceImage::sn_EntrySize} * m_ao_Resources.size();
  for (const auto& [n_Number, ab_Bytes] : m_ao_Resources)
    n_Total += ab_Bytes.size();
  if (n_Total > 0xFFFFFFFFu)
    return false;

  std::vector<unsigned char>& ab = *pab_Out;
  ab.reserve(static_cast<size_t>(n_Total));
  ab.assign(std::begin(CT_ResourceImage::sab_Magic), std::end(CT_ResourceImage::sab_Magic));
  v_AppendU16(&ab, CT_ResourceImage::sn_Version);
  v_AppendU16(&ab, 0);
  v_AppendU32(&ab, static_cast<uint32_t>(m_ao_Resources.size()));
  v_AppendU32(&ab, static_cast<uint32_t>(n_Total));
  v_AppendU32(&ab, 0);  // the directory's checksum, filled in below
  v_AppendU32(&ab, 0);
  v_AppendU32(&ab, 0);
  // The header just written is 32 bytes long, so the first resource lands right behind the
  // directory. Both loops walk the same map, which keeps these offsets in step with the data
  // appended at the end.
  uint32_t n_Offset = static_cast<uint32_t>(ab.size() + CT_ResourceImage::sn_EntrySize * m_ao_Resources.size());
  for (const auto& [n_Number, ab_Bytes] : m_ao_Resources)
  {
    // The lower half goes first, as b_SetDirectory reads it: 0x20409 is stored as 0x0409, then
    // 0x0002.
    v_AppendU16(&ab, static_cast<uint16_t>(n_Number));
    v_AppendU16(&ab, static_cast<uint16_t>(n_Number >> 16));
    v_AppendU32(&ab, n_Offset);
    v_AppendU32(&ab, static_cast<uint32_t>(ab_Bytes.size()));
    v_AppendU32(&ab, sn_Crc32(0, ab_Bytes.data(), ab_Bytes.size()));
    n_Offset += static_cast<uint32_t>(ab_Bytes.size());
  }
  // Has to run after the last entry and before any resource bytes are appended, because ab.size()
  // marks the directory's end here.
  v_WriteU32(ab.data() + sn_AtChecksum,
             sn_Crc32(0, ab.data() + CT_ResourceImage::sn_HeaderSize, ab.size() - CT_ResourceImage::sn_HeaderSize));
  for (const auto& [n_Number, ab_Bytes] : m_ao_Resources)
    ab.insert(ab.end(), ab_Bytes.begin(), ab_Bytes.end());
  return true;
}
