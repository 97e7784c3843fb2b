// The header, the change mark and the row records of the file pair.
#include "Foundation/Database/Matrix/MatrixImp.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FindScratch.h"
#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>

using namespace MatrixFormat;

namespace
{
// The check of a row record of more than 16 bytes (sn_RowCheck).
uint32_t sn_LongRowCheck(uint32_t n_Row, const uint8_t* pcb_Record, uint32_t n_RecordSize)
{
  // A small record goes with its row number as one piece: the checksum's
  // eight-byte steps then cover it whole (16 bytes are two steps, where a
  // 4-byte piece and a 12-byte piece take eight single-byte steps besides).
  constexpr uint32_t n_Small = 64;
  if (n_RecordSize <= n_Small)
  {
    uint8_t ab[n_Small];
    std::memcpy(ab, &n_Row, 4);
    std::memcpy(ab + 4, pcb_Record, n_RecordSize - sn_RowCheckSize);
    return sn_Crc32(0, ab, n_RecordSize);
  }
  return sn_Crc32(sn_Crc32(0, &n_Row, 4), pcb_Record, n_RecordSize - sn_RowCheckSize);
}

// The check of row n_Row's record: the CRC-32 of the row number and the
// record's bytes before the check. The usual record, of 16 bytes, is one
// 16-byte piece with its row number, which the checksum takes in one step.
inline uint32_t sn_RowCheck(uint32_t n_Row, const uint8_t* pcb_Record, uint32_t n_RecordSize)
{
  if (n_RecordSize != 16)
    return sn_LongRowCheck(n_Row, pcb_Record, n_RecordSize);
  uint8_t ab[16];
  std::memcpy(ab, &n_Row, 4);
  std::memcpy(ab + 4, pcb_Record, 16 - sn_RowCheckSize);
  return sn_Crc32Of16(ab);
}

// Whether row n_Row's record holds the check of its bytes.
bool sb_RowIsSound(uint32_t n_Row, const uint8_t* pcb_Record, uint32_t n_RecordSize)
{
  uint32_t n_Check;
  std::memcpy(&n_Check, pcb_Record + n_RecordSize - sn_RowCheckSize, 4);
  return n_Check == sn_RowCheck(n_Row, pcb_Record, n_RecordSize);
}
}  // namespace

CT_MatrixImp::CT_MatrixImp(std::unique_ptr<CT_Cache> pco_Data, std::unique_ptr<CT_Cache> pco_Table)
  : m_pco_Data(std::move(pco_Data)), m_pco_Table(std::move(pco_Table)), m_o_Journal(m_pco_Data->o_GetName())
{
}

CT_MatrixImp::~CT_MatrixImp() = default;

KVTMatrix::st_FindScratch& CT_MatrixImp::o_GetFindScratch()
{
  if (!m_po_FindScratch)
    m_po_FindScratch = std::make_unique<KVTMatrix::st_FindScratch>();
  return *m_po_FindScratch;
}

void CT_MatrixImp::v_SetMark()
{
  if (m_b_Marked)
  {
    // A change the journal does not follow: it cannot take the pair back.
    m_o_Journal.v_Remove();
    m_b_Journaled = false;
    return;
  }
  // The journal stands before the mark does: a mark without it is refused.
  m_b_Journaled = false;
  if (m_n_RowChanges > 0 && m_b_Journaling && !CT_UndoJournal::so_BootId().empty())
  {
    try
    {
      m_o_Kept.clear();
      m_o_Journal.v_Start(m_n_Stamp);
      m_b_Journaled = true;
    }
    catch (const CT_ExcBase& o)
    {
      // No room for the journal (a full disk): a write-back of the change
      // would meet the same and could not be taken back, so the change is
      // refused before anything is written. Otherwise (a folder that takes
      // no new file) the change goes on without a journal; a kill then
      // leaves the pair refused.
      if (o.n_GetCode() == CT_FileSystem::sn_DiskFull)
      {
        m_o_Journal.v_Remove();
        throw;
      }
    }
  }
  if (!m_b_Journaled)
    m_o_Journal.v_Remove();
  const uint32_t n_One = 1;
  m_pco_Data->v_WriteThrough(sn_ChangeMarkOffset, &n_One, 4);
  m_b_Marked = true;
}

void CT_MatrixImp::v_Keep(CT_UndoJournal::et_File eo_File, uint32_t n_Offset, uint32_t n_Length)
{
  if (m_n_RowChanges == 0 || !m_b_Journaled)
    return;
  // A range's key: the file, the offset and the length (at most an
  // entry's, below 2^16).
  static_assert(CT_UndoJournal::sn_MaxEntry < 0x10000);
  const uint64_t n_Range =
    (uint64_t{eo_File == CT_UndoJournal::et_Data} << 63) | (uint64_t{n_Offset} << 16) | (n_Length & 0xFFFFu);
  if (m_o_Kept.count(n_Range) != 0)
    return;
  uint8_t ab[CT_UndoJournal::sn_MaxEntry];
  CT_Cache& o_Cache = eo_File == CT_UndoJournal::et_Data ? *m_pco_Data : *m_pco_Table;
  o_Cache.v_ReadBytes(n_Offset, ab, n_Length);
  m_o_Journal.v_Save(eo_File, n_Offset, ab, n_Length);
  m_o_Kept.insert(n_Range);
}

void CT_MatrixImp::v_EndRowChange() noexcept
{
  if (--m_n_RowChanges != 0)
    return;
  m_o_Kept.clear();
  if (!m_b_Journaled)
    return;
  bool b_Failed = false;
  try
  {
    if (m_pco_Table->vb_WriteBack() && m_pco_Data->vb_WriteBack())
      return m_o_Journal.v_Clear();
  }
  catch (const CT_ExcBase&)
  {
    b_Failed = true;
  }
  // A write-back that failed may have put part of the change in the files
  // (a full disk stopped the rest): the journal puts the caches back as
  // before it, and stays beside the marked pair until a flush writes them,
  // so that a next opener puts the files back should this process never
  // get that far. (A cache that writes back nothing before a flush needs
  // no journal.)
  try
  {
    std::vector<CT_UndoJournal::st_Entry> aso_Entries;
    if (b_Failed && m_o_Journal.b_Read(m_n_Stamp, &aso_Entries))
    {
      v_PutBack(aso_Entries);
      v_ReadHeader();
      return;
    }
  }
  catch (const CT_ExcBase&)
  {
  }
  m_o_Journal.v_Remove();
  m_b_Journaled = false;
}

void CT_MatrixImp::v_PutBack(const std::vector<CT_UndoJournal::st_Entry>& aso_Entries)
{
  v_ForgetTested();
  for (auto it = aso_Entries.rbegin(); it != aso_Entries.rend(); ++it)
  {
    CT_Cache& o_Cache = it->n_File == CT_UndoJournal::et_Data ? *m_pco_Data : *m_pco_Table;
    const uint32_t n_Length = static_cast<uint32_t>(it->ab_Bytes.size());
    o_Cache.v_Reserve(it->n_Offset, n_Length);
    o_Cache.v_WriteBytes(it->n_Offset, it->ab_Bytes.data(), n_Length);
  }
}

bool CT_MatrixImp::b_IsMarkedElsewhere()
{
  uint32_t n_Mark;
  std::memcpy(&n_Mark, m_pco_Data->pv_Read(0) + sn_ChangeMarkOffset, 4);
  return n_Mark != 0 && !m_b_Marked;
}

bool CT_MatrixImp::b_RollBack()
{
  if (!b_IsMarkedElsewhere())
    return false;
  uint32_t an_Stamp[2];
  std::memcpy(an_Stamp, m_pco_Data->pv_Read(0) + offsetof(st_Header, n_StampLow), sizeof an_Stamp);
  std::vector<CT_UndoJournal::st_Entry> aso_Entries;
  if (!m_o_Journal.b_Read(uint64_t(an_Stamp[1]) << 32 | an_Stamp[0], &aso_Entries))
    return false;
  // Pages held from before the dead writer's change are stale.
  m_pco_Data->v_Invalidate();
  m_pco_Table->v_Invalidate();
  // The mark is this writer's now; the flush clears it.
  m_b_Marked = true;
  v_PutBack(aso_Entries);
  v_FlushFiles();
  m_o_Journal.v_Remove();
  v_ReadHeader();
  return true;
}

bool CT_MatrixImp::b_ViewRolledBack()
{
  if (!b_IsMarkedElsewhere())
    return false;
  uint32_t an_Stamp[2];
  std::memcpy(an_Stamp, m_pco_Data->pv_Read(0) + offsetof(st_Header, n_StampLow), sizeof an_Stamp);
  std::vector<CT_UndoJournal::st_Entry> aso_Entries;
  if (!m_o_Journal.b_Read(uint64_t(an_Stamp[1]) << 32 | an_Stamp[0], &aso_Entries))
    return false;
  // The mark reads clear, as after the roll-back's write-back; it comes
  // first, so that it wins over any saved bytes.
  std::vector<CT_Cache::st_Patch> aaso_Patches[2];
  aaso_Patches[CT_UndoJournal::et_Data].push_back({sn_ChangeMarkOffset, std::vector<uint8_t>(4, 0)});
  for (CT_UndoJournal::st_Entry& so : aso_Entries)
    aaso_Patches[so.n_File].push_back({so.n_Offset, std::move(so.ab_Bytes)});
  m_b_Viewing = true;
  if (m_pco_Data->vb_SetView(std::move(aaso_Patches[CT_UndoJournal::et_Data])) &&
      m_pco_Table->vb_SetView(std::move(aaso_Patches[CT_UndoJournal::et_Table])))
    return true;
  b_DropView();
  return false;
}

bool CT_MatrixImp::b_DropView()
{
  if (!m_b_Viewing)
    return false;
  m_b_Viewing = false;
  m_pco_Data->vb_SetView({});
  m_pco_Table->vb_SetView({});
  return true;
}

void CT_MatrixImp::v_InitHeader(uint32_t n_Columns, uint32_t n_UserRecordSize)
{
  const uint64_t n_Start = sn_BlockSpaceStart(n_Columns);
  if (n_Start >= sn_OffsetLimit || sn_RowRecordSize(n_UserRecordSize, sn_Version) * 2 > sn_OffsetLimit)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  v_BeginChange();
  m_n_Columns = n_Columns;
  m_n_UserRecordSize = n_UserRecordSize;
  m_n_Version = sn_Version;
  m_n_RowRecordSize = static_cast<uint32_t>(sn_RowRecordSize(n_UserRecordSize, sn_Version));
  m_n_Rows = 0;
  m_n_BlockSpaceStart = static_cast<uint32_t>(n_Start);
  std::memset(m_an_Slots, 0, sizeof m_an_Slots);
  m_an_Slots[sn_EndSlot] = m_n_BlockSpaceStart;
  for (uint32_t n_Page = sn_PageSize; n_Page < m_n_BlockSpaceStart; n_Page += sn_PageSize)
    std::memset(m_pco_Data->pv_Write(n_Page), 0, sn_PageSize);
  v_WriteHeader();
  v_FlushFiles();
}

void CT_MatrixImp::v_WriteHeader()
{
  v_BeginChange();
  st_Header so_Header;
  so_Header.n_Magic = sn_Magic;
  std::memcpy(so_Header.ac_Letters, sac_Letters, 4);
  so_Header.n_Version = m_n_Version;
  std::memset(so_Header.ac_Signature, ' ', sizeof so_Header.ac_Signature);
  static_assert(sizeof sac_Signature - 1 <= sizeof so_Header.ac_Signature);
  std::memcpy(so_Header.ac_Signature, sac_Signature, sizeof sac_Signature - 1);
  so_Header.n_Columns = m_n_Columns;
  so_Header.n_RowRecordSize = m_n_RowRecordSize;
  so_Header.n_UserRecordSize = m_n_UserRecordSize;
  so_Header.n_Rows = m_n_Rows;
  so_Header.n_StampLow = static_cast<uint32_t>(m_n_Stamp);
  so_Header.n_StampHigh = static_cast<uint32_t>(m_n_Stamp >> 32);
  std::memcpy(so_Header.an_Slots, m_an_Slots, sizeof m_an_Slots);
  v_KeepData(0, sizeof so_Header);
  std::memcpy(m_pco_Data->pv_Write(0), &so_Header, sizeof so_Header);
  m_b_HeaderChanged = false;
}

void CT_MatrixImp::v_ReadHeader()
{
  v_ForgetTested();
  st_Header so_Header;
  uint32_t n_Mark;
  const uint8_t* pcb_Page = m_pco_Data->pv_Read(0);
  std::memcpy(&so_Header, pcb_Page, sizeof so_Header);
  std::memcpy(&n_Mark, pcb_Page + sn_ChangeMarkOffset, 4);

  if (so_Header.n_Magic != sn_Magic || std::memcmp(so_Header.ac_Letters, sac_Letters, 4) != 0)
    sv_ThrowMatrix(CT_ExcBase::sn_BadMagic);
  if (so_Header.n_Version > sn_Version)
    sv_ThrowMatrix(CT_ExcBase::sn_BadVersion);
  const uint64_t n_Start = sn_BlockSpaceStart(so_Header.n_Columns);
  const uint64_t n_RowRecordSize = sn_RowRecordSize(so_Header.n_UserRecordSize, so_Header.n_Version);
  const uint32_t n_End = so_Header.an_Slots[sn_EndSlot];
  bool b_Sound = n_Start < sn_OffsetLimit && so_Header.n_RowRecordSize == n_RowRecordSize &&
                 (uint64_t(so_Header.n_Rows) + 1) * n_RowRecordSize <= sn_OffsetLimit && n_Start <= n_End &&
                 n_End < sn_OffsetLimit && n_End % sn_PageSize == 0 && (n_Mark == 0 || m_b_Marked);
  // After a complete write-back every list block is in the file, so a file
  // that ends before its block space has lost the column directory's tail:
  // its entries would read as zero, "no list", and the lists would vanish
  // without a trace. (A marked pair is judged after its journal is put back.)
  b_Sound = b_Sound && (n_Mark != 0 || n_End == n_Start || m_pco_Data->vn_GetSize() > n_Start);
  for (unsigned n_Slot = 0; b_Sound && n_Slot < sn_FreeSlots; ++n_Slot)
  {
    const uint32_t n_Block = so_Header.an_Slots[n_Slot];
    const uint32_t n_Size = uint32_t(1) << n_Slot;
    b_Sound = n_Block == 0 || (n_Block % n_Size == 0 && n_Block >= n_Start && uint64_t(n_Block) + n_Size <= n_End);
  }
  for (unsigned n_Slot = sn_EndSlot + 1; b_Sound && n_Slot < sn_SlotCount; ++n_Slot)
    b_Sound = so_Header.an_Slots[n_Slot] == 0;
  if (!b_Sound)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);

  m_n_Columns = so_Header.n_Columns;
  m_n_RowRecordSize = so_Header.n_RowRecordSize;
  m_n_Version = so_Header.n_Version;
  m_n_UserRecordSize = so_Header.n_UserRecordSize;
  m_n_Rows = so_Header.n_Rows;
  m_n_BlockSpaceStart = static_cast<uint32_t>(n_Start);
  std::memcpy(m_an_Slots, so_Header.an_Slots, sizeof m_an_Slots);
  m_n_Stamp = uint64_t(so_Header.n_StampHigh) << 32 | so_Header.n_StampLow;
  m_b_HeaderChanged = false;
}

void CT_MatrixImp::v_FlushFiles()
{
  m_pco_Table->v_Flush();
  m_pco_Data->v_Flush();
  if (!m_b_Marked)
    return;
  const uint32_t n_Zero = 0;
  m_pco_Data->v_WriteThrough(sn_ChangeMarkOffset, &n_Zero, 4);
  m_b_Marked = false;
  if (m_b_Journaled)
    m_o_Journal.v_Remove();
  m_b_Journaled = false;
}

void CT_MatrixImp::v_UnlockFiles()
{
  v_FlushFiles();
  m_pco_Data->v_Unlock();
  m_pco_Table->v_Unlock();
}

void CT_MatrixImp::v_Close()
{
  std::exception_ptr o_First;
  try
  {
    if (m_b_HeaderChanged)
      v_WriteHeader();
    v_FlushFiles();
  }
  catch (...)
  {
    o_First = std::current_exception();
  }
  for (CT_Cache* pco_Cache : {m_pco_Table.get(), m_pco_Data.get()})
  {
    try
    {
      pco_Cache->v_Close();
    }
    catch (...)
    {
      if (!o_First)
        o_First = std::current_exception();
    }
  }
  if (o_First)
    std::rethrow_exception(o_First);
}

uint32_t CT_MatrixImp::n_TakeRow()
{
  if ((uint64_t(m_n_Rows) + 2) * m_n_RowRecordSize > sn_OffsetLimit)
    throw CT_ExcCache(112, m_pco_Table->o_GetName());
  return ++m_n_Rows;
}

void CT_MatrixImp::v_WriteRowRecord(uint32_t n_Row, uint32_t n_WeightSum, const void* pv_UserRecord)
{
  if (n_Row > m_n_Rows)
    sv_ThrowMatrix(CT_ExcBase::sn_ListEnds);
  v_BeginChange();
  const uint32_t n_Offset = n_Row * m_n_RowRecordSize;
  m_pco_Table->v_Reserve(n_Offset, m_n_RowRecordSize);
  if (!b_HasRowChecks())
  {
    m_pco_Table->v_WriteBytes(n_Offset, &n_WeightSum, 4);
    m_pco_Table->v_WriteBytes(n_Offset + 4, pv_UserRecord, m_n_UserRecordSize);
    return;
  }
  m_ab_Record.assign(m_n_RowRecordSize, 0);
  std::memcpy(m_ab_Record.data(), &n_WeightSum, 4);
  if (m_n_UserRecordSize != 0)
    std::memcpy(m_ab_Record.data() + 4, pv_UserRecord, m_n_UserRecordSize);
  const uint32_t n_Check = sn_RowCheck(n_Row, m_ab_Record.data(), m_n_RowRecordSize);
  std::memcpy(m_ab_Record.data() + m_n_RowRecordSize - sn_RowCheckSize, &n_Check, 4);
  m_pco_Table->v_WriteBytes(n_Offset, m_ab_Record.data(), m_n_RowRecordSize);
  if (n_Row < m_ab_Tested.size())
    m_ab_Tested[n_Row] = 0;
  m_b_AllTested = false;
}

void CT_MatrixImp::v_ReadRecord(uint32_t n_Row)
{
  if (n_Row > m_n_Rows)
    sv_ThrowMatrix(CT_ExcBase::sn_ListEnds);
  m_ab_Record.resize(m_n_RowRecordSize);
  m_pco_Table->v_ReadBytes(n_Row * m_n_RowRecordSize, m_ab_Record.data(), m_n_RowRecordSize);
  if (!b_HasRowChecks())
    return;
  if (!sb_RowIsSound(n_Row, m_ab_Record.data(), m_n_RowRecordSize))
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
}

void CT_MatrixImp::v_ReadRowRecord(uint32_t n_Row, uint32_t* pn_WeightSum, void* pv_UserRecord)
{
  v_ReadRecord(n_Row);
  std::memcpy(pn_WeightSum, m_ab_Record.data(), 4);
  if (m_n_UserRecordSize != 0)
    std::memcpy(pv_UserRecord, m_ab_Record.data() + 4, m_n_UserRecordSize);
}

void CT_MatrixImp::v_ForgetTested()
{
  m_n_RoundTests = 0;
  m_b_AllTested = false;
  if (++m_n_TestRound == 0)
  {
    std::fill(m_ab_Tested.begin(), m_ab_Tested.end(), uint8_t{0});
    m_n_TestRound = 1;
  }
}

uint32_t CT_MatrixImp::n_ReadWeightSumWhole(uint32_t n_Row)
{
  v_ReadRecord(n_Row);
  uint32_t n_WeightSum;
  std::memcpy(&n_WeightSum, m_ab_Record.data(), 4);
  return n_WeightSum;
}

void CT_MatrixImp::v_ReadyTested()
{
  if (m_pco_Table->n_GetLoads() != m_n_TestedLoads)
  {
    m_n_TestedLoads = m_pco_Table->n_GetLoads();
    v_ForgetTested();
  }
  if (m_ab_Tested.size() <= m_n_Rows)
  {
    m_ab_Tested.resize(m_n_Rows + 1, 0);
    m_b_AllTested = false;
  }
}

void CT_MatrixImp::v_TestRow(uint32_t n_Row, const uint8_t* pcb_Record)
{
  if (!sb_RowIsSound(n_Row, pcb_Record, m_n_RowRecordSize))
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  m_ab_Tested[n_Row] = m_n_TestRound;
  if (++m_n_RoundTests == m_n_Rows / 8 + 1 && m_pco_Table->vb_HoldsWholeFile())
    v_TestEveryRow();
}

void CT_MatrixImp::v_TestEveryRow()
{
  // A page at a time: R is a power of two of at most a page, so a page
  // holds whole records.
  const uint32_t n_PerPage = CT_Cache::sn_PageSize / m_n_RowRecordSize;
  bool b_All = true;
  for (uint32_t n_Row = 1; n_Row <= m_n_Rows;)
  {
    const uint8_t* pcb_Record = m_pco_Table->pv_Read(n_Row * m_n_RowRecordSize);
    const uint32_t n_End = std::min(m_n_Rows + 1, (n_Row / n_PerPage + 1) * n_PerPage);
    for (; n_Row < n_End; ++n_Row, pcb_Record += m_n_RowRecordSize)
    {
      if (m_ab_Tested[n_Row] == m_n_TestRound)
        continue;
      if (sb_RowIsSound(n_Row, pcb_Record, m_n_RowRecordSize))
        m_ab_Tested[n_Row] = m_n_TestRound;
      else
        b_All = false;
    }
  }
  m_b_AllTested = b_All;
}

void CT_MatrixImp::v_ReadUserRecord(uint32_t n_Row, void* pv_UserRecord, uint32_t n_Length)
{
  v_ReadRecord(n_Row);
  if (n_Length != 0)
    std::memcpy(pv_UserRecord, m_ab_Record.data() + 4, std::min(n_Length, m_n_UserRecordSize));
}

void CT_MatrixImp::v_ChangeUserRecord(uint32_t n_Row, const void* pv_UserRecord)
{
  uint32_t n_WeightSum = n_ReadWeightSum(n_Row);
  v_BeginChange();
  v_KeepTable(n_Row * m_n_RowRecordSize, m_n_RowRecordSize);
  v_WriteRowRecord(n_Row, n_WeightSum, pv_UserRecord);
}

uint32_t CT_MatrixImp::n_FindBadRowRecord()
{
  if (!b_HasRowChecks())
    return 0;
  for (uint32_t n_Row = 1; n_Row <= m_n_Rows; ++n_Row)
  {
    try
    {
      v_ReadRecord(n_Row);
    }
    catch (const CT_ExcBase&)
    {
      return n_Row;
    }
  }
  return 0;
}

void CT_MatrixImp::v_LockFilesRead(unsigned n_Tries)
{
  m_pco_Data->v_LockRead(n_Tries);
  try
  {
    m_pco_Table->v_LockRead(n_Tries);
  }
  catch (...)
  {
    m_pco_Data->v_Unlock();
    throw;
  }
}

void CT_MatrixImp::v_LockFilesWrite(unsigned n_Tries)
{
  m_pco_Data->v_LockWrite(n_Tries);
  try
  {
    m_pco_Table->v_LockWrite(n_Tries);
  }
  catch (...)
  {
    m_pco_Data->v_Unlock();
    throw;
  }
}

uint64_t CT_MatrixImp::n_ReadStamp()
{
  const uint8_t* pcb_Page = m_pco_Data->pv_Read(0);
  uint32_t n_Low, n_High, n_Mark;
  std::memcpy(&n_Low, pcb_Page + offsetof(st_Header, n_StampLow), 4);
  std::memcpy(&n_High, pcb_Page + offsetof(st_Header, n_StampHigh), 4);
  std::memcpy(&n_Mark, pcb_Page + sn_ChangeMarkOffset, 4);
  if (n_Mark != 0 && !m_b_Marked)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  return uint64_t(n_High) << 32 | n_Low;
}

void CT_MatrixImp::v_WriteStamp()
{
  // One field that no structure depends on goes straight to the disk, so a
  // write lock alone never sets the change mark: a process killed while it
  // merely holds the lock leaves the pair whole.
  const uint32_t an_Stamp[2] = {static_cast<uint32_t>(m_n_Stamp), static_cast<uint32_t>(m_n_Stamp >> 32)};
  m_pco_Data->v_WriteThrough(offsetof(st_Header, n_StampLow), an_Stamp, sizeof an_Stamp);
}
