// Statistics and learning: a matrix rebuilt in bulk.
//
// Rows added one by one go into lists of width 8 and 256-byte blocks. A
// rebuild first counts how many rows have each feature (the statistics
// pass), then writes every row again (the learning pass) into lists whose
// code width fits the feature's frequency (narrow for frequent features,
// wide for rare ones: about the bits of the inverse document frequency, so
// the width doubles as the feature's weight in the find) and whose blocks
// are reserved ahead at a size that makes a list about four blocks long.
// The lists are written sequentially into their reserved chains; list
// headers and the data file's header are written only at the end, so until
// dt_EndLearn the pair on the disk does not describe the lists being
// written (and stays marked as changed: a rebuild cut short is refused until
// it is done again).
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MatrixFormat;

st_ListLayout CT_MatrixImp::sso_LayOutList(uint64_t n_Rows, uint64_t n_Df)
{
  st_ListLayout so_Layout;
  int i_Exponent = 0;
  std::frexp(double(n_Df) / double(n_Rows), &i_Exponent);
  so_Layout.n_Width = static_cast<unsigned>(std::clamp(-i_Exponent, int(sn_MinWidth), int(sn_MaxWidth)));
  const uint64_t n_Advance = (uint64_t(1) << so_Layout.n_Width) - 1;
  so_Layout.n_Estimate = ((n_Rows + n_Advance - 1) / n_Advance + n_Df * (so_Layout.n_Width + 1) + 7) / 8 + 16;
  const uint64_t n_Rounded = so_Layout.n_Estimate & ~uint64_t(3);
  if (n_Rounded >= 8192)
    so_Layout.n_BlockCode = sn_MaxBlockCode;
  else if (n_Rounded <= 128)
    so_Layout.n_BlockCode = sn_MinBlockCode;
  else
  {
    uint32_t n_Quarter = static_cast<uint32_t>(so_Layout.n_Estimate / 4);
    so_Layout.n_BlockCode = n_RoundUpPow2(n_Quarter) + 3;
  }
  const uint64_t n_BlockBytes = uint64_t(1) << (so_Layout.n_BlockCode - 3);
  so_Layout.n_Blocks = (so_Layout.n_Estimate + n_BlockBytes - 5) / (n_BlockBytes - 4);
  return so_Layout;
}

void CT_MatrixImp::v_FreePasses()
{
  std::vector<st_ColumnStatistic>().swap(aso_Statistics);
  std::vector<st_ColumnCursor>().swap(aso_Cursors);
  std::vector<uint32_t>().swap(an_CursorColumns);
  n_CountedRows = 0;
}

void CT_MatrixImp::v_LayOutLists()
{
  v_BeginChange();
  m_pco_Data->v_Reset();
  m_pco_Table->v_Reset();
  m_n_Rows = 0;
  // Every row is written anew: an older pair takes the row checks here.
  if (sn_RowRecordSize(m_n_UserRecordSize, sn_Version) * 2 <= sn_OffsetLimit)
  {
    m_n_Version = sn_Version;
    m_n_RowRecordSize = static_cast<uint32_t>(sn_RowRecordSize(m_n_UserRecordSize, sn_Version));
  }
  std::memset(m_an_Slots, 0, sizeof m_an_Slots);
  m_an_Slots[sn_EndSlot] = m_n_BlockSpaceStart;
  m_b_HeaderChanged = true;
  m_pco_Data->v_Reserve(m_n_BlockSpaceStart, sn_PageSize);
  // User block and column directory.
  for (uint32_t n_Page = sn_PageSize; n_Page < m_n_BlockSpaceStart; n_Page += sn_PageSize)
    std::memset(m_pco_Data->pv_Write(n_Page), 0, sn_PageSize);

  size_t n_Lists = 0;
  for (const st_ColumnStatistic& so : aso_Statistics)
    n_Lists += so.n_Rows != 0;
  aso_Cursors.reserve(n_Lists);
  an_CursorColumns.reserve(n_Lists);
  for (uint32_t n_Column = 0; n_Column < m_n_Columns; ++n_Column)
  {
    st_ColumnStatistic& so_Statistic = aso_Statistics[n_Column];
    if (so_Statistic.n_Rows == 0)
      continue;
    const st_ListLayout so_Layout = sso_LayOutList(n_CountedRows, so_Statistic.n_Rows);
    st_ColumnCursor so_Cursor;
    v_StartList(so_Cursor, n_Column, so_Layout.n_Width, so_Layout.n_BlockCode);
    const uint32_t n_BlockBytes = uint32_t(1) << (so_Layout.n_BlockCode - 3);
    uint32_t n_Last = so_Cursor.n_Block;
    for (uint64_t n = 1; n < so_Layout.n_Blocks; ++n)
    {
      const uint32_t n_Block = n_AllocateBlock(n_BlockBytes);
      std::memcpy(m_pco_Data->pv_Write(n_Last) + sn_ListLink, &n_Block, 4);
      n_Last = n_Block;
    }
    aso_Cursors.push_back(so_Cursor);
    an_CursorColumns.push_back(n_Column);
    so_Statistic.n_Cursor = static_cast<uint32_t>(aso_Cursors.size());
  }
}

uint32_t CT_MatrixImp::n_LearnRow(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord)
{
  const uint32_t n_Row = n_TakeRow();
  // Every feature is checked before anything changes: counted, and not
  // given twice (the row's number marks the features seen).
  for (unsigned n = 0; n < n_Count; ++n)
  {
    st_ColumnStatistic* pso_Statistic = pn_Features[n] < m_n_Columns ? &aso_Statistics[pn_Features[n]] : nullptr;
    if (pso_Statistic == nullptr || pso_Statistic->n_Cursor == 0 || pso_Statistic->n_LastRow == n_Row)
    {
      for (unsigned n_Undo = 0; n_Undo < n; ++n_Undo)
        aso_Statistics[pn_Features[n_Undo]].n_LastRow = 0;
      --m_n_Rows;
      sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
    }
    pso_Statistic->n_LastRow = n_Row;
  }
  uint32_t n_WeightSum = 0;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    st_ColumnCursor& so_Cursor = aso_Cursors[aso_Statistics[pn_Features[n]].n_Cursor - 1];
    n_WeightSum += so_Cursor.n_Width;
    ++so_Cursor.n_Count;
    v_AppendRow(so_Cursor, n_Row);
  }
  v_WriteRowRecord(n_Row, n_WeightSum, pv_UserRecord);
  return n_Row;
}

uint32_t CT_MatrixImp::n_StoreLists()
{
  for (size_t n = 0; n < aso_Cursors.size(); ++n)
    v_StoreCursor(aso_Cursors[n], an_CursorColumns[n]);
  v_WriteHeader();
  return static_cast<uint32_t>(aso_Cursors.size());
}

void CT_MatrixImp::v_Empty()
{
  v_BeginChange();
  m_pco_Data->v_Reset();
  m_pco_Table->v_Reset();
  v_InitHeader(m_n_Columns, m_n_UserRecordSize);
}

// ---- The engine's calls

void CT_KVTMatrix::v_StartStatistics()
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedRebuild);
  o_Imp.v_FreePasses();
  o_Imp.aso_Statistics.resize(o_Imp.n_GetColumns());
  o_Imp.n_State = 2;
}

void CT_KVTMatrix::v_AddStatistic(const uint32_t* pn_Features, unsigned n_Count)
{
  CT_MatrixImp& o_Imp = o_InPass(2);
  for (unsigned n = 0; n < n_Count; ++n)
    if (pn_Features[n] >= o_Imp.n_GetColumns())
      sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  // A count that would wrap is refused: the widths would come out wrong.
  if (o_Imp.n_CountedRows == UINT32_MAX)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  for (unsigned n = 0; n < n_Count; ++n)
    if (o_Imp.aso_Statistics[pn_Features[n]].n_Rows == UINT32_MAX)
      sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  for (unsigned n = 0; n < n_Count; ++n)
    ++o_Imp.aso_Statistics[pn_Features[n]].n_Rows;
  ++o_Imp.n_CountedRows;
}

void CT_KVTMatrix::v_GetCounts(uint32_t& n_Rows, uint32_t* pn_Counts) const
{
  CT_MatrixImp& o_Imp = o_InPass(2);
  n_Rows = o_Imp.n_CountedRows;
  for (uint32_t n = 0; n < o_Imp.n_GetColumns(); ++n)
    pn_Counts[n] = o_Imp.aso_Statistics[n].n_Rows;
}

void CT_KVTMatrix::v_StartLearn()
{
  CT_MatrixImp& o_Imp = o_InPass(2);
  o_Imp.n_State = 3;
  o_Imp.v_LayOutLists();
}

uint32_t CT_KVTMatrix::n4_AddLearn(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord)
{
  return o_InPass(3).n_LearnRow(pn_Features, n_Count, pv_UserRecord);
}

uint32_t CT_KVTMatrix::dt_EndLearn()
{
  CT_MatrixImp& o_Imp = o_InPass(3);
  const uint32_t n_Lists = o_Imp.n_StoreLists();
  o_Imp.v_FreePasses();
  o_Imp.n_State = 1;
  return n_Lists;
}

void CT_KVTMatrix::v_AbandonPasses()
{
  if (m_pco_Imp == nullptr || (m_pco_Imp->n_State != 2 && m_pco_Imp->n_State != 3))
    return;
  CT_MatrixImp& o_Imp = *m_pco_Imp;
  const bool b_Learning = o_Imp.n_State == 3;
  o_Imp.v_FreePasses();
  o_Imp.n_State = 1;
  if (b_Learning)
    o_Imp.v_Empty();
}
