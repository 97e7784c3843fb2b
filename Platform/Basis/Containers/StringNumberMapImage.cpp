// The stored image of a CT_StringNumberMap: writer and checking reader.
// The layout is documented in docs/formats/string-maps.md; keep the two in step.
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr unsigned char sab_Magic[4] = {'Q', 'X', 'N', 'M'};
constexpr unsigned sn_Version = 1;
constexpr size_t sn_HeaderSize = 16;
// An entry whose text has 3 units takes 10 + 2 * 3 = 16 bytes.
constexpr size_t sn_EntryFixedSize = 10;  // number, length, terminator

// Reads an image into o_Map (appending); on a fault names it and returns false.
bool sb_Read(const unsigned char* pb, size_t n_Size, CT_StringNumberMap& o_Map, const char16_t** pqcuz_Fault)
{
  auto b_Fault = [&](const char16_t* qcuz) {
    *pqcuz_Fault = qcuz;
    return false;
  };
  // Must come first: the fields below are read up to byte 16, and subtracting the header size
  // would wrap on a shorter image.
  if (n_Size < sn_HeaderSize)
    return b_Fault(u"shorter than its header");
  if (std::memcmp(pb, sab_Magic, sizeof sab_Magic) != 0)
    return b_Fault(u"wrong magic");
  if (n_ReadU16(pb + 4) != sn_Version)
    return b_Fault(u"unknown version");
  if (n_ReadU16(pb + 6) != 0)
    return b_Fault(u"unknown flags");
  const uint32_t n_Count = n_ReadU32(pb + 8);
  if (n_ReadU32(pb + 12) != n_Size - sn_HeaderSize)
    return b_Fault(u"data size does not match the image size");
  // Every entry takes at least its fixed part: a count that cannot fit is
  // refused before anything is allocated for it.
  if (n_Count > (n_Size - sn_HeaderSize) / sn_EntryFixedSize)
    return b_Fault(u"more entries than bytes");

  const unsigned char* pb_At = pb + sn_HeaderSize;
  const unsigned char* const pb_End = pb + n_Size;
  std::u16string o_Text;
  for (uint32_t n_Entry = 0; n_Entry < n_Count; ++n_Entry)
  {
    const size_t n_Left = static_cast<size_t>(pb_End - pb_At);
    // The count check above allows for empty texts only, so longer texts can use up the bytes
    // before the last entry. This test also keeps the subtraction in the length check from
    // wrapping.
    if (n_Left < sn_EntryFixedSize)
      return b_Fault(u"an entry runs past the end");
    const uint32_t n_Number = n_ReadU32(pb_At);
    const uint32_t n_Length = n_ReadU32(pb_At + 4);
    // Compared in units, by halving the bytes left, so an unchecked length is never doubled. With
    // 16 bytes left, (16 - 10) / 2 allows at most 3 units.
    if (n_Length > CT_String::sn_MaxLength || n_Length > (n_Left - sn_EntryFixedSize) / 2)
      return b_Fault(u"a text runs past the end");
    const unsigned char* const pb_Units = pb_At + 8;
    if (n_ReadU16(pb_Units + 2 * size_t{n_Length}) != 0)
      return b_Fault(u"a text lacks its terminator");
    o_Text.resize(n_Length);
    for (size_t n = 0; n < n_Length; ++n)
      o_Text[n] = static_cast<char16_t>(n_ReadU16(pb_Units + 2 * n));
    o_Map.v_Insert(o_Text, n_Number);
    pb_At = pb_Units + 2 * size_t{n_Length} + 2;
  }
  // A count lower than the entries present ends the loop early and is caught here.
  if (pb_At != pb_End)
    return b_Fault(u"bytes after the last entry");
  return true;
}
}  // namespace

void CT_StringNumberMap::v_Map2Buffer(CT_Buffer* pco_Buffer) const
{
  if (!pco_Buffer)
    return;
  // Summed in 64 bits so that the total cannot wrap before it is compared with the 32-bit limit.
  uint64_t n_Size = sn_HeaderSize;
  for (const st_Entry& o_Entry : m_ao_Entries)
    n_Size += sn_EntryFixedSize + 2 * uint64_t{o_Entry.o_Text.vn_GetLength()};
  if (n_Size > 0xFFFFFFFFu)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory: the map's image exceeds 4 GiB.");
    QLX_ADD_LOCATION();
    return;
  }
  // The image is built in a buffer of its own and moved over at the end, so a failure on the way
  // leaves the caller's buffer as it was.
  CT_Buffer o_Image(pco_Buffer->n_GetGrowth());
  o_Image.v_SetSize(static_cast<unsigned>(n_Size));
  unsigned char* pb = static_cast<unsigned char*>(o_Image.pv_GetData());
  if (o_Image.n_GetSize() != n_Size || !pb)
  {
    QLX_ADD_LOCATION();
    return;
  }
  std::memcpy(pb, sab_Magic, sizeof sab_Magic);
  v_WriteU16(pb + 4, sn_Version);
  v_WriteU16(pb + 6, 0);
  v_WriteU32(pb + 8, n_GetCount());
  // The header is not counted: a map holding only the text "ab" has an image of 16 + 10 + 4 = 30
  // bytes and stores 14 here.
  v_WriteU32(pb + 12, static_cast<uint32_t>(n_Size - sn_HeaderSize));
  pb += sn_HeaderSize;
  for (const st_Entry& o_Entry : m_ao_Entries)
  {
    const std::u16string_view o_Text = o_Entry.o_Text.o_GetText();
    v_WriteU32(pb, o_Entry.n_Number);
    v_WriteU32(pb + 4, static_cast<uint32_t>(o_Text.size()));
    pb += 8;
    for (const char16_t u : o_Text)
    {
      v_WriteU16(pb, u);
      pb += 2;
    }
    v_WriteU16(pb, 0);
    pb += 2;
  }
  *pco_Buffer = std::move(o_Image);
}

void CT_StringNumberMap::v_Buffer2Map(const CT_Buffer* pcco_Buffer, unsigned n_Flags)
{
  if (n_Flags & ~sn_Append)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      13, u"The data is invalid: unknown flags %u for reading a string-number map.", n_Flags);
    QLX_ADD_LOCATION();
    return;
  }
  // The reader inserts entries as it goes and may fail after some of them, so it fills this
  // separate map; the object itself is replaced only once the whole image is accepted.
  CT_StringNumberMap o_Read(m_n_Growth);
  if (n_Flags & sn_Append)
    o_Read = *this;
  // A null or empty buffer reads as no entries, without a fault: the map becomes empty, or with
  // sn_Append keeps what it held.
  if (pcco_Buffer && !pcco_Buffer->b_IsEmpty())
  {
    const char16_t* qcuz_Fault = nullptr;
    if (!sb_Read(static_cast<const unsigned char*>(pcco_Buffer->pcv_GetData()), pcco_Buffer->n_GetSize(), o_Read,
                 &qcuz_Fault))
    {
      CT_ErrorManager::spco_ErrorManager->v_SetErrorText(
        13, std::u16string(u"The data is invalid: the string-number map image is damaged (") + qcuz_Fault + u").");
      QLX_ADD_LOCATION();
      return;
    }
  }
  *this = std::move(o_Read);
}
