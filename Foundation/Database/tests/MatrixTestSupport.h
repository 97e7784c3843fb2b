// Test helpers of the fuzzy index's file pair: the four ways of holding a
// file that every test of the pair runs through, pairs created and opened
// through them, and a plain reader of a whole posting list.
#pragma once

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FileIO.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/MemIO.h"
#include "Foundation/Database/Matrix/RAMIO.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

enum class et_Source
{
  FileOnePage,  // file cache with the smallest budget: every touch may replace the page
  FilePages,    // file cache with 64 KB: 31 pages
  Mapped,
  RAM,
};

inline const char* sqccz_SourceName(et_Source eo_Source)
{
  switch (eo_Source)
  {
  case et_Source::FileOnePage:
    return "FileOnePage";
  case et_Source::FilePages:
    return "FilePages";
  case et_Source::Mapped:
    return "Mapped";
  case et_Source::RAM:
    return "RAM";
  }
  return "?";
}

constexpr et_Source sae_Sources[] = {et_Source::FileOnePage, et_Source::FilePages, et_Source::Mapped, et_Source::RAM};

// A cache of the source; a file cache is left open (as under a lock).
inline std::unique_ptr<CT_Cache> spco_MakeCache(et_Source eo_Source, const std::u16string& o_Name, unsigned n_Mode)
{
  switch (eo_Source)
  {
  case et_Source::FileOnePage:
    return std::make_unique<CT_FileIO>(o_Name, n_Mode, CT_FileIO::sn_MinBudget, true);
  case et_Source::FilePages:
    return std::make_unique<CT_FileIO>(o_Name, n_Mode, 65536, true);
  case et_Source::Mapped:
    return std::make_unique<CT_MemIO>(o_Name, n_Mode);
  case et_Source::RAM:
    return std::make_unique<CT_RAMIO>(o_Name, n_Mode);
  }
  return nullptr;
}

// A new engine matrix over the source, open at lock level 0.
inline CT_KVTMatrix so_NewMatrix(et_Source eo_Source, const std::u16string& o_Data, const std::u16string& o_Table,
                                 unsigned n_Columns, unsigned n_UserRecordSize)
{
  switch (eo_Source)
  {
  case et_Source::FileOnePage:
    return CT_KVTMatrix::sco_FileCreate(o_Data, o_Table, n_Columns, CT_FileIO::sn_MinBudget, CT_FileIO::sn_MinBudget,
                                        n_UserRecordSize);
  case et_Source::FilePages:
    return CT_KVTMatrix::sco_FileCreate(o_Data, o_Table, n_Columns, 65536, 65536, n_UserRecordSize);
  case et_Source::Mapped:
    return CT_KVTMatrix::sco_MemCreate(o_Data, o_Table, n_Columns, n_UserRecordSize);
  case et_Source::RAM:
    return CT_KVTMatrix::sco_RAMCreate(o_Data, o_Table, n_Columns, n_UserRecordSize);
  }
  return {};
}

// The same matrix opened again.
inline CT_KVTMatrix so_OpenMatrix(et_Source eo_Source, const std::u16string& o_Data, const std::u16string& o_Table,
                                  bool b_ReadOnly)
{
  switch (eo_Source)
  {
  case et_Source::FileOnePage:
    return CT_KVTMatrix::sco_FileOpen(o_Data, o_Table, b_ReadOnly, CT_FileIO::sn_MinBudget, CT_FileIO::sn_MinBudget);
  case et_Source::FilePages:
    return CT_KVTMatrix::sco_FileOpen(o_Data, o_Table, b_ReadOnly, 65536, 65536);
  case et_Source::Mapped:
    return CT_KVTMatrix::sco_MemOpen(o_Data, o_Table, b_ReadOnly);
  case et_Source::RAM:
    return CT_KVTMatrix::sco_RAMOpen(o_Data, o_Table, b_ReadOnly);
  }
  return {};
}

class MatrixPairTest : public FileTestFolder
{
protected:
  std::u16string DataName() const { return o_Path16("pair.mdf"); }
  std::u16string TableName() const { return o_Path16("pair.mtf"); }
  std::string DataBytes() const { return so_ReadFile(o_Path("pair.mdf")); }
  std::string TableBytes() const { return so_ReadFile(o_Path("pair.mtf")); }

  std::unique_ptr<CT_MatrixImp> Create(et_Source eo_Source, uint32_t n_Columns, uint32_t n_UserRecordSize)
  {
    auto pco_Imp = std::make_unique<CT_MatrixImp>(spco_MakeCache(eo_Source, DataName(), CT_Cache::et_Create),
                                                  spco_MakeCache(eo_Source, TableName(), CT_Cache::et_Create));
    pco_Imp->v_InitHeader(n_Columns, n_UserRecordSize);
    return pco_Imp;
  }
  std::unique_ptr<CT_MatrixImp> Open(et_Source eo_Source, bool b_ReadOnly = false)
  {
    const unsigned n_Mode = b_ReadOnly ? CT_Cache::et_Read : CT_Cache::et_ReadWrite;
    auto pco_Imp = std::make_unique<CT_MatrixImp>(spco_MakeCache(eo_Source, DataName(), n_Mode),
                                                  spco_MakeCache(eo_Source, TableName(), n_Mode));
    pco_Imp->v_ReadHeader();
    return pco_Imp;
  }
};

// Every live row of the column's list, by the posting count.
inline std::vector<uint32_t> sao_ReadList(CT_MatrixImp& o_Imp, uint32_t n_Column)
{
  std::vector<uint32_t> an_Rows;
  const uint32_t n_First = o_Imp.n_GetListStart(n_Column);
  if (n_First == 0)
    return an_Rows;
  st_ColumnCursor so_Cursor;
  o_Imp.n_OpenCursor(so_Cursor, n_First, 0, 0);
  for (uint32_t n = 0; n < so_Cursor.n_Count; ++n)
    an_Rows.push_back(o_Imp.n_NextRow(so_Cursor));
  return an_Rows;
}

// The code of the engine exception f throws; 0 when it throws none.
template <class F>
uint32_t sn_CodeOf(F&& f)
{
  try
  {
    f();
  }
  catch (const CT_ExcBase& o_Error)
  {
    return o_Error.n_GetCode();
  }
  return 0;
}

// A test with one engine matrix of 4-byte user records at a time, over the
// pair of MatrixPairTest, closed when the next is made and at the end.
class MatrixEngineTest : public MatrixPairTest
{
protected:
  void TearDown() override
  {
    Close();
    MatrixPairTest::TearDown();
  }
  void Close()
  {
    if (m_o_Matrix.b_IsEmpty())
      return;
    m_o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    m_o_Matrix.v_Close();
  }
  // A new matrix, locked at level 3.
  CT_KVTMatrix& New(et_Source eo_Source, unsigned n_Columns = 16)
  {
    Close();
    m_o_Matrix = so_NewMatrix(eo_Source, DataName(), TableName(), n_Columns, 4);
    m_o_Matrix.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);
    return m_o_Matrix;
  }
  CT_KVTMatrix m_o_Matrix;
};
