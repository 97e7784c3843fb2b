#include "Platform/Basis/Records/RecordManager.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Records/RecordFormatInt.h"

#include <algorithm>
#include <cstring>
#include <random>

#include <sys/random.h>

QLX_DEFINE_TYPE(CT_RecordManager, CT_WinFile)

using namespace RecordFormat;

namespace
{
thread_local CT_RecordManager::pf_Pump spf_Pump = nullptr;

void sv_Pump()
{
  if (spf_Pump != nullptr)
    spf_Pump();
}

CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned sn_MaxBlockSize = 0x100000;
// Snapshots are written once the entries after the last one hold this many
// times the bytes of a new snapshot (and at least sn_SnapshotFloor bytes),
// so their cost stays a fixed share of the writes. A writer that closes the
// file after writing at least a quarter of a snapshot's bytes takes one
// already when the entries after the last one make a quarter of it (the log
// since the last snapshot counts that snapshot too, hence 5/4): the next
// openers, many more than the writers in a TM's life, replay little. Both
// in quarters.
constexpr uint64_t sn_SnapshotQuarters = 16;
constexpr uint64_t sn_SnapshotQuartersAtClose = 5;
constexpr uint64_t sn_SnapshotFloor = 0x10000;
}  // namespace

CT_RecordManager::~CT_RecordManager()
{
  v_Close(1);
}

const char16_t* CT_RecordManager::sqcuz_GetErrorFormat(uint32_t n_Code)
{
  switch (n_Code)
  {
  case sn_ErrorDamaged:
    return u"Database: the file %s is damaged.";
  case sn_ErrorNotRecordFile:
    return u"Database: the file %s is not a record file of this program.";
  case sn_ErrorNoRecord:
    return u"Database: the file %s has no record at this reference.";
  default:
    return nullptr;
  }
}

void CT_RecordManager::v_SetError(uint32_t n_Code) const
{
  if (const char16_t* qcuz_Format = sqcuz_GetErrorFormat(n_Code))
    o_Errors.v_SetError(n_Code, qcuz_Format, std::u16string(o_GetPath().o_GetText()));
  else
    CT_FileSystem::sv_SetWindowsError(n_Code, o_GetSystemPath());
}

uint64_t CT_RecordManager::sn_NewFileId()
{
  uint64_t n_Id = 0;
  if (::getrandom(&n_Id, sizeof n_Id, 0) != static_cast<ssize_t>(sizeof n_Id))
    n_Id = std::random_device()() | uint64_t(std::random_device()()) << 32;
  return n_Id | 1;  // never 0
}

// ---- Opening and closing

void CT_RecordManager::v_Create(unsigned n_RecordHeaderSize, unsigned n_BlockSize, unsigned n_ResourceMaxCount)
{
  v_Close(1);
  if (n_BlockSize == 0 || n_BlockSize > sn_MaxBlockSize)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return;
  }
  vv_Open(et_ReadWrite, et_CreateAlways, et_ShareNone);
  QLX_RETURN_IF_ERROR();
  m_n_Mode = et_ModeWrite;
  m_i_Flag = 1;
  m_b_Damaged = false;
  m_so_Header = st_Header{};
  m_so_Header.n_RecordHeaderSize = n_RecordHeaderSize;
  m_so_Header.n_BlockSize = n_BlockSize;
  m_so_Header.n_ResourceMax = n_ResourceMaxCount;
  m_so_Header.n_FileId = sn_NewFileId();
  m_so_Header.n_LogEnd = sn_HeaderSize;
  unsigned char ab_Header[sn_HeaderSize];
  v_EncodeHeader(ab_Header);
  if (!b_WriteAt(0, ab_Header, sn_HeaderSize))
  {
    vv_Close();
    return;
  }
  v_ForgetTable();
  m_b_TableValid = true;
  m_n_LogEndAtOpen = m_so_Header.n_LogEnd;
}

void CT_RecordManager::v_Open(unsigned n_Mode, int i_Flag)
{
  v_Close();
  m_ao_Robust.clear();
  m_ao_RobustResources.clear();
  m_b_RobustBuilt = false;
  if (n_Mode != et_ModeRead && n_Mode != et_ModeWrite)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return;
  }
  if (n_Mode == et_ModeRead)
    vv_Open(et_Read, et_OpenExisting, et_ShareRead);
  else
    vv_Open(et_ReadWrite, et_OpenExisting, et_ShareNone);
  QLX_RETURN_IF_ERROR();
  m_n_Mode = n_Mode;
  m_i_Flag = i_Flag;
  m_b_Written = false;

  const st_Header so_Cached = m_so_Header;
  m_b_Damaged = !b_ReadHeader();
  m_n_LogEndAtOpen = m_so_Header.n_LogEnd;
  // A table that cannot follow the file it meets is renewed (counted).
  if (m_b_TableValid && (o_Errors.b_IsPending() || m_b_Damaged))
    ++m_n_Renewals;
  if (o_Errors.b_IsPending())  // not a record file, or the file layer failed
  {
    QLX_ADD_LOCATION();
    vv_Close();
    m_n_Mode = 0;
    m_b_Damaged = false;
    m_b_TableValid = false;
    return;
  }
  if (m_b_Damaged)
  {
    m_b_TableValid = false;
    v_ForgetTable();
    return;
  }
  // The table still stands when the file is the one it was built from and
  // has only grown since: the entries after the log end it saw take its
  // file id to the header's (sn_ChainFileId).
  if (m_b_TableValid && so_Cached.n_LogEnd <= m_so_Header.n_LogEnd &&
      so_Cached.n_ChangeCounter <= m_so_Header.n_ChangeCounter &&
      (so_Cached.n_LogEnd < m_so_Header.n_LogEnd) == (so_Cached.n_ChangeCounter < m_so_Header.n_ChangeCounter))
  {
    uint64_t n_FileId = so_Cached.n_FileId;
    if (b_Replay(so_Cached.n_LogEnd, &n_FileId) && n_FileId == m_so_Header.n_FileId)
      return;
    // Another file (put back from a copy, made anew) where the entries
    // after the log end seen may be anything: it is read whole.
    o_Errors.v_ClearError();
  }
  if (m_b_TableValid)
    ++m_n_Renewals;
  v_ForgetTable();
  uint64_t n_From = sn_HeaderSize;
  if (m_so_Header.n_Snapshot != 0 && !b_LoadSnapshot(&n_From))
    n_From = 0;
  if (n_From != 0 && b_Replay(n_From))
  {
    m_b_TableValid = true;
    return;
  }
  // Damage in the log: the file stays open for the robust walk.
  o_Errors.v_ClearError();
  m_b_Damaged = true;
  m_b_TableValid = false;
  v_ForgetTable();
}

void CT_RecordManager::sv_SetThreadPump(pf_Pump pf)
{
  spf_Pump = pf;
}

CT_RecordManager::pf_Pump CT_RecordManager::spf_GetThreadPump()
{
  return spf_Pump;
}

void CT_RecordManager::v_Close(int i_Forget)
{
  if (m_n_GroupDepth != 0)
  {
    m_n_GroupDepth = 1;
    v_EndGroup();
  }
  if (b_IsOpen())
  {
    if (b_IsWritable() && !m_b_Damaged && !o_Errors.b_IsPending() &&
        (m_so_Header.n_LogEnd - m_n_LogEndAtOpen) * 4 >= n_SnapshotBytes())
      v_MaybeSnapshot(sn_SnapshotQuartersAtClose);
    v_CommitScratch();
    sv_Pump();
    // A failed flush leaves its error pending; the file closes all the same.
    if (b_IsWritable() && m_b_Written && !m_b_Damaged && m_i_Flag != 0 && !m_b_Scratch && !o_Errors.b_IsPending())
      vv_Flush();
    vv_Close();
  }
  // Writes a scratch file could not commit are gone with the close: the
  // table, ahead of the file, is read anew by the next open.
  m_b_GroupWritten = false;
  m_n_Mode = 0;
  m_ao_Robust.clear();
  m_ao_RobustResources.clear();
  m_b_RobustBuilt = false;
  if (i_Forget != 0)
  {
    m_b_TableValid = false;
    v_ForgetTable();
  }
}

void CT_RecordManager::v_ForgetTable()
{
  m_ao_Records.clear();
  m_ao_Resources.clear();
  m_o_Cache.v_Clear();
}

void CT_RecordManager::v_Flush()
{
  if (!b_IsWritable())
    return;
  v_CommitScratch();
  if (!m_b_Scratch)
    vv_Flush();
}

void CT_RecordManager::v_SetScratch(bool b_Scratch)
{
  if (m_b_Scratch && !b_Scratch)
    v_CommitScratch();
  m_b_Scratch = b_Scratch;
}

void CT_RecordManager::v_CommitScratch()
{
  if (m_n_GroupDepth != 0 || !m_b_GroupWritten || !b_IsWritable() || m_b_Damaged || o_Errors.b_IsPending())
    return;
  if (b_WriteHeader())
    m_b_GroupWritten = false;
}

void CT_RecordManager::v_BeginGroup()
{
  // A group dropped at its end takes nothing of a scratch file's earlier
  // writes with it.
  if (m_n_GroupDepth == 0)
    v_CommitScratch();
  ++m_n_GroupDepth;
}

void CT_RecordManager::v_EndGroup()
{
  if (m_n_GroupDepth == 0 || --m_n_GroupDepth != 0 || !m_b_GroupWritten)
    return;
  m_b_GroupWritten = false;
  if (!o_Errors.b_IsPending())
  {
    // The group's entries reach the device before the header that commits
    // them.
    if (m_i_Flag == 0 && !m_b_Scratch)
      vv_Flush();
    if (!o_Errors.b_IsPending() && b_WriteHeader())
      return;
  }
  // The file keeps its state from before the group; the table, ahead of
  // it now, is forgotten with the file.
  QLX_ADD_LOCATION();
  v_Close(1);
}

// ---- Header

void CT_RecordManager::v_EncodeHeader(unsigned char* pb) const
{
  std::memset(pb, 0, sn_HeaderSize);
  std::memcpy(pb + sn_OffMagic, sab_Magic, sizeof sab_Magic);
  v_WriteU16(pb + sn_OffVersion, sn_Version);
  v_WriteU32(pb + sn_OffRecordHeaderSize, m_so_Header.n_RecordHeaderSize);
  v_WriteU32(pb + sn_OffBlockSize, m_so_Header.n_BlockSize);
  v_WriteU32(pb + sn_OffResourceMax, m_so_Header.n_ResourceMax);
  v_WriteU32(pb + sn_OffNextId, m_so_Header.n_NextId);
  v_WriteU64(pb + sn_OffFileId, m_so_Header.n_FileId);
  v_WriteU64(pb + sn_OffChangeCounter, m_so_Header.n_ChangeCounter);
  v_WriteU64(pb + sn_OffLogEnd, m_so_Header.n_LogEnd);
  v_WriteU64(pb + sn_OffSnapshot, m_so_Header.n_Snapshot);
  v_WriteU32(pb + sn_OffHeaderCrc, sn_Crc32(0, pb, sn_OffHeaderCrc));
}

// False for a header that is damaged; a pending error for a file that is
// not a record file (or cannot be read).
bool CT_RecordManager::b_ReadHeader()
{
  const uint64_t n_Size = n_GetSize();
  QLX_RETURN_IF_ERROR(false);
  unsigned char ab[sn_HeaderSize] = {};
  const unsigned n_Have = n_Size < sn_HeaderSize ? static_cast<unsigned>(n_Size) : sn_HeaderSize;
  if (!b_ReadAt(0, ab, n_Have))
    return false;
  // A newer version is told by a sound header only: a version field bent
  // by damage (its checksum no longer matches) leaves a damaged file of
  // this version, whose records a salvage can still walk.
  const bool b_CrcSound =
    n_Have == sn_HeaderSize && n_ReadU32(ab + sn_OffHeaderCrc) == sn_Crc32(0, ab, sn_OffHeaderCrc);
  if (n_Have < sizeof sab_Magic || std::memcmp(ab, sab_Magic, sizeof sab_Magic) != 0 ||
      (b_CrcSound && n_ReadU16(ab + sn_OffVersion) > sn_Version))
  {
    v_SetError(sn_ErrorNotRecordFile);
    QLX_ADD_LOCATION();
    return false;
  }
  st_Header so;
  so.n_RecordHeaderSize = n_ReadU32(ab + sn_OffRecordHeaderSize);
  so.n_BlockSize = n_ReadU32(ab + sn_OffBlockSize);
  so.n_ResourceMax = n_ReadU32(ab + sn_OffResourceMax);
  so.n_NextId = n_ReadU32(ab + sn_OffNextId);
  so.n_FileId = n_ReadU64(ab + sn_OffFileId);
  so.n_ChangeCounter = n_ReadU64(ab + sn_OffChangeCounter);
  so.n_LogEnd = n_ReadU64(ab + sn_OffLogEnd);
  so.n_Snapshot = n_ReadU64(ab + sn_OffSnapshot);
  const bool b_Sound =
    n_Have == sn_HeaderSize && n_ReadU16(ab + sn_OffVersion) == sn_Version && n_ReadU16(ab + sn_OffReserved1) == 0 &&
    n_ReadU32(ab + sn_OffReserved2) == 0 && n_ReadU32(ab + sn_OffReserved3) == 0 && b_CrcSound && so.n_BlockSize != 0 &&
    so.n_BlockSize <= sn_MaxBlockSize && so.n_NextId != 0 && so.n_FileId != 0 && so.n_LogEnd >= sn_HeaderSize &&
    so.n_LogEnd <= n_Size && so.n_LogEnd % sn_Alignment == 0 &&
    // every id given has its put entry in the log
    so.n_NextId - 1 <= (so.n_LogEnd - sn_HeaderSize) / sn_EntryHeaderSize &&
    (so.n_Snapshot == 0 ||
     (so.n_Snapshot >= sn_HeaderSize && so.n_Snapshot < so.n_LogEnd && so.n_Snapshot % sn_Alignment == 0));
  if (!b_Sound)
  {
    m_so_Header = st_Header{};
    return false;
  }
  m_so_Header = so;
  return true;
}

// ---- Reading entries

bool CT_RecordManager::b_ReadAt(uint64_t n_Offset, void* pv, unsigned n_Length)
{
  vn_Seek(static_cast<int64_t>(n_Offset));
  QLX_RETURN_IF_ERROR(false);
  const unsigned n_Read = vn_Read(pv, n_Length);
  QLX_RETURN_IF_ERROR(false);
  if (n_Read != n_Length)
  {
    v_SetError(sn_ErrorDamaged);
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_RecordManager::b_ReadEntry(uint64_t n_Offset, uint64_t n_Limit, uint8_t* pn_Kind, uint32_t* pn_Key,
                                   uint32_t* pn_Length, std::vector<unsigned char>* pao_Payload, bool b_Quiet,
                                   uint32_t* pn_Crc)
{
  const auto b_Damaged = [&] {
    if (!b_Quiet)
    {
      v_SetError(sn_ErrorDamaged);
      QLX_ADD_LOCATION();
    }
    return false;
  };
  if (!sb_EntryPlaceSound(n_Offset, n_Limit))
    return b_Damaged();
  unsigned char ab[sn_EntryHeaderSize];
  if (!b_ReadAt(n_Offset, ab, sn_EntryHeaderSize))
  {
    if (b_Quiet)
      o_Errors.v_ClearError();
    return false;
  }
  st_EntryHead so;
  if (!sb_ReadEntryHead(ab, n_Offset, n_Limit, &so))
    return b_Damaged();
  // The payload and its padding are read whole, checked, and only then
  // handed out; the size was bounded by the file above, and below 2^32 so
  // that it fits the unsigned count the reads take. A payload longer than
  // one chunk is checked in chunks first, so that a damaged length field
  // costs no allocation of the length it states (in a big file, up to the
  // file's size) before its checksum refuses it.
  const unsigned n_Padded = so.n_Padded;
  if (n_Padded > sn_CheckChunk)
  {
    std::vector<unsigned char> ao_Chunk(sn_CheckChunk);
    uint32_t n_Crc = so.n_Crc;
    for (unsigned n_At = 0; n_At < n_Padded; n_At += sn_CheckChunk)
    {
      const unsigned n_Count = std::min(sn_CheckChunk, n_Padded - n_At);
      if (!b_ReadAt(n_Offset + sn_EntryHeaderSize + n_At, ao_Chunk.data(), n_Count))
      {
        if (b_Quiet)
          o_Errors.v_ClearError();
        return false;
      }
      if (!sb_PaddedPayloadSound(ao_Chunk.data(), n_At, n_Count, so, &n_Crc))
        return b_Damaged();
    }
    if (n_Crc != so.n_StoredCrc)
      return b_Damaged();
  }
  std::vector<unsigned char> ao_Local;
  std::vector<unsigned char>& ao = pao_Payload ? *pao_Payload : ao_Local;
  ao.resize(n_Padded);
  if (n_Padded != 0 && !b_ReadAt(n_Offset + sn_EntryHeaderSize, ao.data(), n_Padded))
  {
    if (b_Quiet)
      o_Errors.v_ClearError();
    return false;
  }
  // Checked again: what is handed out is the bytes checked, even if the
  // file changed between the two reads.
  uint32_t n_Crc = so.n_Crc;
  if (!sb_PaddedPayloadSound(ao.data(), 0, n_Padded, so, &n_Crc) || n_Crc != so.n_StoredCrc)
    return b_Damaged();
  ao.resize(so.n_Length);
  *pn_Kind = so.n_Kind;
  *pn_Key = so.n_Key;
  *pn_Length = so.n_Length;
  if (pn_Crc != nullptr)
    *pn_Crc = so.n_StoredCrc;
  return true;
}

bool CT_RecordManager::b_ReadPut(uint64_t n_Offset, uint8_t n_Kind, uint32_t n_Key, CT_Buffer* pco_Out)
{
  uint8_t n_Found = 0;
  uint32_t n_FoundKey = 0, n_Length = 0;
  std::vector<unsigned char> ao;
  if (!b_ReadEntry(n_Offset, m_so_Header.n_LogEnd, &n_Found, &n_FoundKey, &n_Length, &ao, false))
    return false;
  if (n_Found != n_Kind || n_FoundKey != n_Key)
  {
    v_SetError(sn_ErrorDamaged);
    QLX_ADD_LOCATION();
    return false;
  }
  if (pco_Out)
  {
    pco_Out->v_Set(ao.data(), n_Length, pco_Out->n_GetGrowth());
    QLX_RETURN_IF_ERROR(false);
  }
  return true;
}

// ---- The table

bool CT_RecordManager::b_Apply(uint8_t n_Kind, uint32_t n_Key, uint64_t n_Offset)
{
  switch (n_Kind)
  {
  case et_RecordPut:
    if (n_Key == 0 || n_Key >= m_so_Header.n_NextId)
      return false;
    m_ao_Records.v_Set(n_Key, n_Offset);
    return true;
  case et_RecordDelete:
    return m_ao_Records.b_Erase(n_Key);
  case et_ResourcePut:
    m_ao_Resources[n_Key] = n_Offset;
    return m_ao_Resources.size() <= m_so_Header.n_ResourceMax;
  case et_ResourceDelete:
    return m_ao_Resources.erase(n_Key) == 1;
  case et_Snapshot:
    return true;  // the state it records is the state the log already gave
  default:
    return false;
  }
}

bool CT_RecordManager::b_Replay(uint64_t n_From, uint64_t* pn_FileId)
{
  uint64_t n_At = n_From;
  std::vector<unsigned char> ao;
  while (n_At < m_so_Header.n_LogEnd)
  {
    uint8_t n_Kind = 0;
    uint32_t n_Key = 0, n_Length = 0, n_Crc = 0;
    if (!b_ReadEntry(n_At, m_so_Header.n_LogEnd, &n_Kind, &n_Key, &n_Length, &ao, false, &n_Crc))
      return false;
    if (pn_FileId != nullptr)
      *pn_FileId = sn_ChainFileId(*pn_FileId, n_Kind, n_Key, n_Length, n_Crc);
    if (!b_Apply(n_Kind, n_Key, n_At))
    {
      v_SetError(sn_ErrorDamaged);
      QLX_ADD_LOCATION();
      return false;
    }
    n_At += sn_EntrySize(n_Length);
  }
  return n_At == m_so_Header.n_LogEnd;
}

bool CT_RecordManager::b_LoadSnapshot(uint64_t* pn_End)
{
  const uint64_t n_At = m_so_Header.n_Snapshot;
  uint8_t n_Kind = 0;
  uint32_t n_Key = 0, n_Length = 0;
  std::vector<unsigned char> ao;
  if (!b_ReadEntry(n_At, m_so_Header.n_LogEnd, &n_Kind, &n_Key, &n_Length, &ao, false))
    return false;
  if (n_Kind != et_Snapshot || n_Key != 0 || n_Length < sn_SnapshotHead)
    return false;
  const uint64_t n_Records = n_ReadU32(ao.data()), n_Resources = n_ReadU32(ao.data() + 4);
  if (n_Length != sn_SnapshotHead + (n_Records + n_Resources) * sn_SnapshotItem ||
      n_Resources > m_so_Header.n_ResourceMax)
    return false;
  const unsigned char* pb = ao.data() + sn_SnapshotHead;
  // Keys strictly ascending; offsets aligned entries before the snapshot.
  // Record ids lie below the next id and up to the last item's: the table
  // is sized from the items the snapshot really holds (not from the
  // header's next id), and their slots are filled in one pass (each
  // written once: no zeroing ahead of the items).
  const uint32_t n_LastRecord = n_Records != 0 ? n_ReadU32(pb + (n_Records - 1) * sn_SnapshotItem) : 0;
  if (n_LastRecord >= m_so_Header.n_NextId)
    return false;
  m_ao_Records.v_BeginFill(n_LastRecord, n_Records);
  const auto b_Load = [&](uint64_t n_Count, bool b_Record) {
    uint32_t n_Last = 0;
    for (uint64_t n = 0; n < n_Count; ++n, pb += sn_SnapshotItem)
    {
      const uint32_t n_Item = n_ReadU32(pb);
      const uint64_t n_Offset = n_ReadU64(pb + 4);
      if ((n != 0 && n_Item <= n_Last) || (b_Record && (n_Item == 0 || n_Item > n_LastRecord)) ||
          n_Offset < sn_HeaderSize || n_Offset >= n_At || n_Offset % sn_Alignment != 0)
        return false;
      if (b_Record)
        m_ao_Records.v_Fill(n_Item, n_Offset);
      else
        m_ao_Resources.emplace_hint(m_ao_Resources.end(), n_Item, n_Offset);
      n_Last = n_Item;
    }
    return true;
  };
  if (!b_Load(n_Records, true))
  {
    m_ao_Records.clear();
    return false;
  }
  m_ao_Records.v_EndFill(n_Records);
  if (!b_Load(n_Resources, false))
    return false;
  // The replay goes on after the snapshot: its entry was read and checked
  // here, and the state it records is the state the log before it gave.
  *pn_End = n_At + sn_EntrySize(n_Length);
  return true;
}

// ---- Writing

bool CT_RecordManager::b_CheckReadable() const
{
  if (!b_IsOpen())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidHandle, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return false;
  }
  if (m_b_Damaged)
  {
    v_SetError(sn_ErrorDamaged);
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_RecordManager::b_CheckWritable()
{
  if (!b_CheckReadable())
    return false;
  if (m_n_Mode != et_ModeWrite)
  {
    v_SetError(CT_FileSystem::sn_AccessDenied);
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_RecordManager::b_WriteAt(uint64_t n_Offset, const void* pv, size_t n_Length)
{
  vn_Seek(static_cast<int64_t>(n_Offset));
  QLX_RETURN_IF_ERROR(false);
  m_b_Written = true;
  vn_Write(pv, static_cast<unsigned>(n_Length));
  QLX_RETURN_IF_ERROR(false);
  return true;
}

std::vector<unsigned char> CT_RecordManager::sao_EncodeEntry(uint8_t n_Kind, uint32_t n_Key, const void* pv_Payload,
                                                             uint32_t n_Length)
{
  std::vector<unsigned char> ab(sn_EntrySize(n_Length), 0);
  std::memcpy(ab.data() + sn_OffEntryMark, sab_EntryMark, sizeof sab_EntryMark);
  ab[sn_OffEntryKind] = n_Kind;
  v_WriteU32(ab.data() + sn_OffEntryKey, n_Key);
  v_WriteU32(ab.data() + sn_OffEntryLength, n_Length);
  if (n_Length != 0)
    std::memcpy(ab.data() + sn_EntryHeaderSize, pv_Payload, n_Length);
  uint32_t n_Crc = sn_Crc32(0, ab.data(), sn_OffEntryCrc);
  n_Crc = sn_Crc32(n_Crc, ab.data() + sn_EntryHeaderSize, n_Length);
  v_WriteU32(ab.data() + sn_OffEntryCrc, n_Crc);
  return ab;
}

// The entry goes past the log end first; the header that moves the log end
// over it is the commit. A crash between the two leaves the entry outside
// the log, where the next write overwrites it.
bool CT_RecordManager::b_Commit(uint8_t n_Kind, uint32_t n_Key, const void* pv_Payload, uint32_t n_Length,
                                uint64_t* pn_Offset)
{
  if (n_Length > sn_MaxPayload)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return false;
  }
  const uint64_t n_Size = sn_EntrySize(n_Length);
  const std::vector<unsigned char> ab = sao_EncodeEntry(n_Kind, n_Key, pv_Payload, n_Length);

  const st_Header so_Before = m_so_Header;
  const uint64_t n_Offset = m_so_Header.n_LogEnd;
  if (!b_WriteAt(n_Offset, ab.data(), ab.size()))
    return false;
  m_so_Header.n_FileId =
    sn_ChainFileId(m_so_Header.n_FileId, n_Kind, n_Key, n_Length, n_ReadU32(ab.data() + sn_OffEntryCrc));
  if (m_i_Flag == 0 && m_n_GroupDepth == 0 && !m_b_Scratch)
  {
    vv_Flush();
    QLX_RETURN_IF_ERROR(false);
  }
  m_so_Header.n_LogEnd += n_Size;
  m_so_Header.n_ChangeCounter += 1;
  if (n_Kind == et_Snapshot)
    m_so_Header.n_Snapshot = n_Offset;
  if (m_n_GroupDepth != 0 || m_b_Scratch)
    m_b_GroupWritten = true;
  else if (!b_WriteHeader())
  {
    m_so_Header = so_Before;
    return false;
  }
  *pn_Offset = n_Offset;
  m_ao_Robust.clear();
  m_ao_RobustResources.clear();
  m_b_RobustBuilt = false;
  return true;
}

bool CT_RecordManager::b_WriteHeader()
{
  unsigned char ab_Header[sn_HeaderSize];
  v_EncodeHeader(ab_Header);
  if (!b_WriteAt(0, ab_Header, sn_HeaderSize))
    return false;
  if (m_i_Flag == 0 && !m_b_Scratch)
  {
    vv_Flush();
    QLX_RETURN_IF_ERROR(false);
  }
  return true;
}

uint64_t CT_RecordManager::n_SnapshotBytes() const
{
  const uint64_t n_Items = m_ao_Records.size() + m_ao_Resources.size();
  return sn_Align(uint64_t(sn_EntryHeaderSize) + sn_SnapshotHead + n_Items * sn_SnapshotItem);
}

void CT_RecordManager::v_MaybeSnapshot(uint64_t n_Quarters)
{
  const uint64_t n_Bytes = n_SnapshotBytes();
  const uint64_t n_Since = m_so_Header.n_Snapshot == 0 ? sn_HeaderSize : m_so_Header.n_Snapshot;
  const uint64_t n_Tail = m_so_Header.n_LogEnd - n_Since;
  if (n_Tail < sn_SnapshotFloor || n_Tail * 4 < n_Bytes * n_Quarters || n_Bytes - sn_EntryHeaderSize > 0xFFFFFFF0u)
    return;
  std::vector<unsigned char> ab(n_Bytes - sn_EntryHeaderSize);
  v_WriteU32(ab.data(), static_cast<uint32_t>(m_ao_Records.size()));
  v_WriteU32(ab.data() + 4, static_cast<uint32_t>(m_ao_Resources.size()));
  unsigned char* pb = ab.data() + sn_SnapshotHead;
  const auto v_Item = [&pb](uint32_t n_Key, uint64_t n_Offset) {
    v_WriteU32(pb, n_Key);
    v_WriteU64(pb + 4, n_Offset);
    pb += sn_SnapshotItem;
  };
  m_ao_Records.v_ForEach(v_Item);
  for (const auto& [n_Key, n_Offset] : m_ao_Resources)
    v_Item(n_Key, n_Offset);
  uint64_t n_Offset = 0;
  b_Commit(et_Snapshot, 0, ab.data(), static_cast<uint32_t>(pb - ab.data()), &n_Offset);
  // A snapshot that could not be written costs only replay time later; the
  // write that came before it has returned already.
  o_Errors.v_HoldError();
}

unsigned CT_RecordManager::n_AddRecord(const CT_Buffer* pcco_Record)
{
  if (!b_CheckWritable())
    return 0;
  if (m_so_Header.n_NextId == 0xFFFFFFFFu)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return 0;
  }
  const uint32_t n_Id = m_so_Header.n_NextId;
  m_so_Header.n_NextId += 1;
  uint64_t n_Offset = 0;
  if (!b_Commit(et_RecordPut, n_Id, pcco_Record->pcv_GetData(), pcco_Record->n_GetSize(), &n_Offset))
  {
    m_so_Header.n_NextId = n_Id;
    QLX_ADD_LOCATION();
    return 0;
  }
  m_ao_Records.v_Set(n_Id, n_Offset);
  v_MaybeSnapshot(sn_SnapshotQuarters);
  return n_Id;
}

void CT_RecordManager::v_GetRecord(unsigned n_Id, CT_Buffer* pco_Out)
{
  v_GetEntry(&m_ao_Records, et_RecordPut, n_Id, pco_Out);
}

// A read of a record or a resource: the put entry its table names.
template <class T>
void CT_RecordManager::v_GetEntry(T* pao_Table, uint8_t n_Kind, unsigned n_Key, CT_Buffer* pco_Out)
{
  if (m_b_Damaged && m_b_ReadPastDamage && b_IsOpen())
  {
    unsigned n_Found = 0;
    b_ReadRobust(n_Kind == et_RecordPut ? m_ao_Robust : m_ao_RobustResources, false, n_Key, n_Kind, pco_Out, &n_Found);
    return;
  }
  if (!b_CheckReadable())
    return;
  const uint64_t* pcn_Offset = pn_FindEntry(pao_Table, n_Key);
  if (!pcn_Offset)
    return;
  // Records go through the read cache (resources are few, and one of them
  // can be rewritten in place).
  const bool b_Record = n_Kind == et_RecordPut && pco_Out != nullptr;
  uint32_t n_Kept = 0;
  if (const unsigned char* pcb_Kept = b_Record ? m_o_Cache.pcb_Find(n_Key, *pcn_Offset, &n_Kept) : nullptr)
  {
    pco_Out->v_Set(pcb_Kept, n_Kept, pco_Out->n_GetGrowth());
    if (o_Errors.b_IsPending())
      QLX_ADD_LOCATION();
    return;
  }
  if (!b_ReadPut(*pcn_Offset, n_Kind, n_Key, pco_Out))
    QLX_ADD_LOCATION();
  else if (b_Record)
    m_o_Cache.v_Put(n_Key, *pcn_Offset, static_cast<const unsigned char*>(pco_Out->pcv_GetData()),
                    pco_Out->n_GetSize());
}

namespace
{
uint64_t* pn_Find(CT_RecordTable* pao_Table, unsigned n_Key)
{
  return pao_Table->pn_Find(n_Key);
}

uint64_t* pn_Find(std::map<uint32_t, uint64_t>* pao_Table, unsigned n_Key)
{
  const auto it = pao_Table->find(n_Key);
  return it == pao_Table->end() ? nullptr : &it->second;
}

void v_Erase(CT_RecordTable* pao_Table, unsigned n_Key)
{
  pao_Table->b_Erase(n_Key);
}

void v_Erase(std::map<uint32_t, uint64_t>* pao_Table, unsigned n_Key)
{
  pao_Table->erase(n_Key);
}
}  // namespace

template <class T>
uint64_t* CT_RecordManager::pn_FindEntry(T* pao_Table, unsigned n_Key) const
{
  uint64_t* pn_Offset = pn_Find(pao_Table, n_Key);
  if (!pn_Offset)
  {
    v_SetError(sn_ErrorNoRecord);
    QLX_ADD_LOCATION();
  }
  return pn_Offset;
}

void CT_RecordManager::v_UpdateRecord(unsigned n_Id, const CT_Buffer* pcco_Record)
{
  if (!b_CheckWritable())
    return;
  uint64_t* pn_Offset = pn_FindEntry(&m_ao_Records, n_Id);
  if (!pn_Offset)
    return;
  uint64_t n_Offset = 0;
  if (!b_Commit(et_RecordPut, n_Id, pcco_Record->pcv_GetData(), pcco_Record->n_GetSize(), &n_Offset))
  {
    QLX_ADD_LOCATION();
    return;
  }
  *pn_Offset = n_Offset;
  v_MaybeSnapshot(sn_SnapshotQuarters);
}

void CT_RecordManager::v_UpdateRecordHeader(unsigned n_Id, const CT_Buffer* pcco_Header)
{
  if (!b_CheckWritable())
    return;
  uint64_t* pn_Offset = pn_FindEntry(&m_ao_Records, n_Id);
  if (!pn_Offset)
    return;
  CT_Buffer o_Record;
  if (!b_ReadPut(*pn_Offset, et_RecordPut, n_Id, &o_Record))
  {
    QLX_ADD_LOCATION();
    return;
  }
  const unsigned n_Header = m_so_Header.n_RecordHeaderSize;
  if (pcco_Header->n_GetSize() < n_Header || o_Record.n_GetSize() < n_Header)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return;
  }
  if (n_Header != 0)
    std::memcpy(o_Record.pv_GetData(), pcco_Header->pcv_GetData(), n_Header);
  uint64_t n_Offset = 0;
  if (!b_Commit(et_RecordPut, n_Id, o_Record.pcv_GetData(), o_Record.n_GetSize(), &n_Offset))
  {
    QLX_ADD_LOCATION();
    return;
  }
  *pn_Offset = n_Offset;
  v_MaybeSnapshot(sn_SnapshotQuarters);
}

void CT_RecordManager::v_DeleteRecord(unsigned n_Id)
{
  v_DeleteEntry(&m_ao_Records, et_RecordDelete, n_Id);
}

// A delete of a record or a resource: the entry must exist; its delete entry
// is committed to the log before it leaves the table.
template <class T>
void CT_RecordManager::v_DeleteEntry(T* pao_Table, uint8_t n_Kind, unsigned n_Key)
{
  if (!b_CheckWritable() || !pn_FindEntry(pao_Table, n_Key))
    return;
  uint64_t n_Offset = 0;
  if (!b_Commit(n_Kind, n_Key, nullptr, 0, &n_Offset))
  {
    QLX_ADD_LOCATION();
    return;
  }
  v_Erase(pao_Table, n_Key);
  v_MaybeSnapshot(sn_SnapshotQuarters);
}

unsigned CT_RecordManager::n_GetNextRecord(unsigned n_Id, CT_Buffer* pco_Out)
{
  pco_Out->v_Clear();
  if (!b_CheckReadable())
    return 0;
  const uint32_t n_Next = m_ao_Records.n_GetNext(n_Id);
  if (n_Next == 0)
    return 0;
  if (!b_ReadPut(m_ao_Records.n_GetOffset(n_Next), et_RecordPut, n_Next, pco_Out))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return n_Next;
}

// Walks the entries from the first, taking each sound one and stepping over
// anything else eight bytes at a time until the next sound entry. The log
// end of a sound header bounds the walk (an entry past it was never
// committed); a damaged header leaves the whole file to walk.
void CT_RecordManager::v_BuildRobustTable()
{
  m_ao_Robust.clear();
  m_ao_RobustResources.clear();
  m_b_RobustBuilt = true;
  const uint64_t n_End = m_so_Header.n_LogEnd != 0 ? m_so_Header.n_LogEnd : n_GetSize();
  if (o_Errors.b_IsPending())
    return;
  std::vector<unsigned char> ao;
  unsigned n_Entries = 0;
  for (uint64_t n_At = sn_HeaderSize; n_At < n_End;)
  {
    if (++n_Entries % sn_PumpEntries == 0)
      sv_Pump();
    uint8_t n_Kind = 0;
    uint32_t n_Key = 0, n_Length = 0;
    if (!b_ReadEntry(n_At, n_End, &n_Kind, &n_Key, &n_Length, &ao, true))
    {
      n_At += sn_Alignment;
      continue;
    }
    if (n_Kind == et_RecordPut && n_Key != 0)
      m_ao_Robust[n_Key] = n_At;
    else if (n_Kind == et_RecordDelete)
      m_ao_Robust.erase(n_Key);
    else if (n_Kind == et_ResourcePut)
      m_ao_RobustResources[n_Key] = n_At;
    else if (n_Kind == et_ResourceDelete)
      m_ao_RobustResources.erase(n_Key);
    n_At += sn_EntrySize(n_Length);
  }
}

bool CT_RecordManager::b_ReadRobust(const t_Table& ao_Table, bool b_Next, unsigned n_Key, uint8_t n_Kind,
                                    CT_Buffer* pco_Out, unsigned* pn_Key)
{
  pco_Out->v_Clear();
  if (!b_IsOpen())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidHandle, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return false;
  }
  if (!m_b_RobustBuilt)
    v_BuildRobustTable();
  QLX_RETURN_IF_ERROR(false);
  const auto it = b_Next ? ao_Table.upper_bound(n_Key) : ao_Table.find(n_Key);
  if (it == ao_Table.end())
  {
    if (!b_Next)
    {
      v_SetError(sn_ErrorNoRecord);
      QLX_ADD_LOCATION();
    }
    return false;
  }
  const uint64_t n_LogEnd = m_so_Header.n_LogEnd;
  if (n_LogEnd == 0)
    m_so_Header.n_LogEnd = n_GetSize();  // no sound header: b_ReadPut bounds by the file
  const bool b_Read = b_ReadPut(it->second, n_Kind, it->first, pco_Out);
  m_so_Header.n_LogEnd = n_LogEnd;
  if (!b_Read)
  {
    QLX_ADD_LOCATION();
    return false;
  }
  *pn_Key = it->first;
  return true;
}

unsigned CT_RecordManager::n_GetNextRecordRobust(unsigned n_Id, CT_Buffer* pco_Out)
{
  unsigned n_Found = 0;
  return b_ReadRobust(m_ao_Robust, true, n_Id, et_RecordPut, pco_Out, &n_Found) ? n_Found : 0;
}

void CT_RecordManager::v_GetResourceRobust(unsigned n_Number, CT_Buffer* pco_Out)
{
  unsigned n_Found = 0;
  b_ReadRobust(m_ao_RobustResources, false, n_Number, et_ResourcePut, pco_Out, &n_Found);
}

// ---- Resources

void CT_RecordManager::v_AddResource(unsigned n_Number, const CT_Buffer* pcco_Resource)
{
  if (!b_CheckWritable())
    return;
  const bool b_New = m_ao_Resources.find(n_Number) == m_ao_Resources.end();
  if (b_New && m_ao_Resources.size() >= m_so_Header.n_ResourceMax)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return;
  }
  uint64_t n_Offset = 0;
  if (!b_Commit(et_ResourcePut, n_Number, pcco_Resource->pcv_GetData(), pcco_Resource->n_GetSize(), &n_Offset))
  {
    QLX_ADD_LOCATION();
    return;
  }
  m_ao_Resources[n_Number] = n_Offset;
  v_MaybeSnapshot(sn_SnapshotQuarters);
}

void CT_RecordManager::v_GetResource(unsigned n_Number, CT_Buffer* pco_Out)
{
  v_GetEntry(&m_ao_Resources, et_ResourcePut, n_Number, pco_Out);
}

void CT_RecordManager::v_UpdateResource(unsigned n_Number, const CT_Buffer* pcco_Resource)
{
  if (!b_CheckWritable() || !pn_FindEntry(&m_ao_Resources, n_Number))
    return;
  v_AddResource(n_Number, pcco_Resource);
}

void CT_RecordManager::v_RewriteResource(unsigned n_Number, const CT_Buffer* pcco_Resource, bool b_Durable)
{
  if (!b_CheckWritable())
    return;
  const uint64_t* pn_At = pn_FindEntry(&m_ao_Resources, n_Number);
  if (!pn_At)
    return;
  const uint64_t n_At = *pn_At;
  const uint32_t n_Length = pcco_Resource->n_GetSize();
  const uint64_t n_End = n_At + sn_EntrySize(n_Length);
  // One write that neither a killed process nor a power cut tears: the
  // entry lies inside one sector. Inside a group every write must stay
  // unseen until the group ends, so a group appends.
  if (m_n_GroupDepth != 0 || n_At / sn_Sector != (n_End - 1) / sn_Sector)
    return v_AddResource(n_Number, pcco_Resource);
  uint8_t n_Kind = 0;
  uint32_t n_Key = 0, n_Stored = 0;
  std::vector<unsigned char> ao_Stored;
  if (!b_ReadEntry(n_At, m_so_Header.n_LogEnd, &n_Kind, &n_Key, &n_Stored, &ao_Stored, false))
    return QLX_ADD_LOCATION();
  if (n_Stored != n_Length)
    return v_AddResource(n_Number, pcco_Resource);
  if (n_Length == 0 || std::memcmp(ao_Stored.data(), pcco_Resource->pcv_GetData(), n_Length) == 0)
    return;
  const std::vector<unsigned char> ab =
    sao_EncodeEntry(et_ResourcePut, n_Number, pcco_Resource->pcv_GetData(), n_Length);
  if (!b_WriteAt(n_At, ab.data(), ab.size()))
    return QLX_ADD_LOCATION();
  if (b_Durable && m_i_Flag == 0 && !m_b_Scratch)
    vv_Flush();
  QLX_RETURN_IF_ERROR();
}

void CT_RecordManager::v_DeleteResource(unsigned n_Number)
{
  v_DeleteEntry(&m_ao_Resources, et_ResourceDelete, n_Number);
}
