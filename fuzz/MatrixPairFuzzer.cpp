// Fuzz target for the fuzzy index's file pair (data file and table file).
//
// Input: byte 0 chooses how the files are held (file cache with one page,
// file cache with 31 pages, mapping, heap image); bytes 1-2 give the length
// L of the table file, which follows; the rest is the data file, packed:
// its first 200 bytes are the header page's start, the next 4 x columns
// bytes (as far as they go) the column directory at 4096, and what remains
// the block space from its start S (the column count comes from the packed
// header). Everything else of the data file is zero; a data file that would
// pass 16 MB ends after its directory bytes and is only read.
//
// The pair is opened read-only; every list is walked, by the bitwise reader
// and by the block decoders, which must agree, its append position opened
// and the block space checked. The pair is then opened through the engine
// and every column is searched by the fast find (one column at a time, in
// the four scoring modes in turn, then all columns with a list together):
// hits must be distinct rows within the row count, scored at most 10000,
// best first. A pair that reads whole and checks is then opened for
// writing, a row is appended to a few lists and each is read back. Refusals (CT_ExcBase) are expected; a crash, a sanitizer
// report, any other exception or a sticky error left behind is a finding.
#include "FuzzSupport.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/Matrix/FileIO.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixFormat.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/MemIO.h"
#include "Foundation/Database/Matrix/RAMIO.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// A private folder for the pair, removed when the process ends; in memory
// where the system has /dev/shm, since every write-back waits for the disk.
const std::string& so_Folder()
{
  return so_FuzzFolder("matrix-fuzz", true);
}

void sv_WriteAt(int h_File, uint64_t n_Offset, const uint8_t* pcb, size_t n_Length)
{
  sv_Check(::pwrite(h_File, pcb, n_Length, static_cast<off_t>(n_Offset)) == static_cast<ssize_t>(n_Length));
}

std::unique_ptr<CT_Cache> spco_Cache(unsigned n_Source, const std::string& o_Path, unsigned n_Mode)
{
  const std::u16string o_Name(o_Path.begin(), o_Path.end());
  switch (n_Source)
  {
  case 0:
    return std::make_unique<CT_FileIO>(o_Name, n_Mode, CT_FileIO::sn_MinBudget, true);
  case 1:
    return std::make_unique<CT_FileIO>(o_Name, n_Mode, 65536, true);
  case 2:
    return std::make_unique<CT_MemIO>(o_Name, n_Mode);
  default:
    return std::make_unique<CT_RAMIO>(o_Name, n_Mode);
  }
}

std::unique_ptr<CT_MatrixImp> spco_Open(unsigned n_Source, const std::string& o_Data, const std::string& o_Table,
                                        unsigned n_Mode)
{
  auto pco_Imp =
    std::make_unique<CT_MatrixImp>(spco_Cache(n_Source, o_Data, n_Mode), spco_Cache(n_Source, o_Table, n_Mode));
  pco_Imp->v_ReadHeader();
  return pco_Imp;
}

// Every list read by its count, every append position opened, the block
// space checked; false when the block space does not check.
bool sb_WalkAll(CT_MatrixImp& o_Imp)
{
  for (uint32_t n_Column = 0; n_Column < o_Imp.n_GetColumns() && n_Column < 4096; ++n_Column)
  {
    const uint32_t n_First = o_Imp.n_GetListStart(n_Column);
    if (n_First == 0)
      continue;
    st_ColumnCursor so_Cursor;
    o_Imp.n_OpenCursor(so_Cursor, n_First, 0, 0);
    std::vector<uint32_t> an_Rows;
    for (uint32_t n = 0; n < so_Cursor.n_Count && n < 100000; ++n)
      an_Rows.push_back(o_Imp.n_NextRow(so_Cursor));
    // The block decoders give the same rows first.
    auto pco_Tab = KVTMatrix::pco_CreateFastTab(o_Imp.o_GetDataCache(), n_First, o_Imp.n_GetBlockSpaceStart(),
                                                o_Imp.n_GetSlot(MatrixFormat::sn_EndSlot));
    sv_Check(pco_Tab->n_Remaining() == so_Cursor.n_Count);
    size_t n_Taken = 0;
    do
      for (const uint32_t* pn = pco_Tab->pn_Begin(); pn != pco_Tab->pn_End() && n_Taken < an_Rows.size(); ++pn)
        sv_Check(*pn == an_Rows[n_Taken++]);
    while (n_Taken < an_Rows.size() && pco_Tab->b_NextBlock(o_Imp.o_GetDataCache()));
    sv_Check(n_Taken == an_Rows.size());
    o_Imp.n_OpenCursor(so_Cursor, n_First, 2, 0);
  }
  uint32_t n_Weight;
  std::vector<uint8_t> ab_User(o_Imp.n_GetUserRecordSize() < 65536 ? o_Imp.n_GetUserRecordSize() : 0);
  if (!ab_User.empty())
    o_Imp.v_ReadRowRecord(o_Imp.n_GetRows(), &n_Weight, ab_User.data());
  // The scan of every row's check names a row within the rows, or none.
  if (o_Imp.n_GetRows() < 100000)
    sv_Check(o_Imp.n_FindBadRowRecord() <= o_Imp.n_GetRows());
  return o_Imp.b_Verify();
}

CT_KVTMatrix so_OpenEngine(unsigned n_Source, const std::string& o_Data, const std::string& o_Table)
{
  const std::u16string o_Data16(o_Data.begin(), o_Data.end()), o_Table16(o_Table.begin(), o_Table.end());
  switch (n_Source)
  {
  case 0:
    return CT_KVTMatrix::sco_FileOpen(o_Data16, o_Table16, true, CT_FileIO::sn_MinBudget, CT_FileIO::sn_MinBudget);
  case 1:
    return CT_KVTMatrix::sco_FileOpen(o_Data16, o_Table16, true, 65536, 65536);
  case 2:
    return CT_KVTMatrix::sco_MemOpen(o_Data16, o_Table16, true);
  default:
    return CT_KVTMatrix::sco_RAMOpen(o_Data16, o_Table16, true);
  }
}

// The largest data file made sparse. A larger one (a header with millions
// of columns) holds only the header and the given directory bytes: the
// readers then meet a file shorter than the header says, and it is not
// written to. Walks of a sparse directory cost a page read per 2 KB, and at
// 2 GB one input took 10 s; the walk is exercised at this size just as well.
constexpr uint64_t sn_MaxSparseSize = uint64_t(16) << 20;

constexpr unsigned sn_MaxHits = 16;
using t_Hits = std::vector<std::pair<uint32_t, uint32_t>>;  // row, score

// One fast find; its hits must be sound whatever the pair holds.
t_Hits sao_Find(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Features, unsigned n_Mode)
{
  uint32_t an_Rows[sn_MaxHits], an_Scores[sn_MaxHits];
  std::vector<uint8_t> ab_Users(std::min<uint32_t>(o_Matrix.n_GetUserRecordSize(), 4096) * sn_MaxHits);
  const uint32_t n_Hits = o_Matrix.dt_FastFind(
    an_Features.data(), nullptr, unsigned(an_Features.size()), CT_KVTMatrix::et_ScoringMode(n_Mode), 0, an_Rows,
    an_Scores, ab_Users.size() == o_Matrix.n_GetUserRecordSize() * sn_MaxHits ? ab_Users.data() : nullptr, sn_MaxHits);
  sv_Check(n_Hits <= sn_MaxHits);
  std::set<uint32_t> ao_Rows;
  t_Hits ao_Hits;
  for (uint32_t n = 0; n < n_Hits; ++n)
  {
    sv_Check(an_Rows[n] >= 1 && an_Rows[n] <= o_Matrix.n4_QueryRows() && ao_Rows.insert(an_Rows[n]).second);
    sv_Check(an_Scores[n] <= CT_KVTMatrix::sn_FullScore);
    sv_Check(n == 0 || an_Scores[n] < an_Scores[n - 1] ||
             (an_Scores[n] == an_Scores[n - 1] && an_Rows[n] > an_Rows[n - 1]));
    ao_Hits.emplace_back(an_Rows[n], an_Scores[n]);
  }
  return ao_Hits;
}

// The four modes asked in one pass give what each found alone.
void sv_FindEach(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Features, const std::vector<t_Hits>& aao_Alone)
{
  uint32_t aan_Rows[4][sn_MaxHits], aan_Scores[4][sn_MaxHits];
  CT_KVTMatrix::st_FastAsk aso_Asks[4];
  for (unsigned n_Mode = 0; n_Mode < 4; ++n_Mode)
    aso_Asks[n_Mode] = {
      CT_KVTMatrix::et_ScoringMode(n_Mode), 0, sn_MaxHits, aan_Rows[n_Mode], aan_Scores[n_Mode], nullptr, nullptr, 0};
  o_Matrix.dt_FastFindEach(an_Features.data(), nullptr, unsigned(an_Features.size()), aso_Asks, 4);
  for (unsigned n_Mode = 0; n_Mode < 4; ++n_Mode)
  {
    t_Hits ao_Hits;
    for (uint32_t n = 0; n < aso_Asks[n_Mode].n_Found; ++n)
      ao_Hits.emplace_back(aan_Rows[n_Mode][n], aan_Scores[n_Mode][n]);
    sv_Check(ao_Hits == aao_Alone[n_Mode]);
  }
}

// Every column searched, alone and together.
void sv_FindAll(unsigned n_Source, const std::string& o_Data, const std::string& o_Table)
{
  CT_KVTMatrix o_Matrix;
  try
  {
    o_Matrix = so_OpenEngine(n_Source, o_Data, o_Table);
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockRead, 1);
    std::vector<uint32_t> an_Listed;
    for (uint32_t n_Column = 0; n_Column < o_Matrix.dt_QueryColumns() && n_Column < 4096; ++n_Column)
    {
      try
      {
        sao_Find(o_Matrix, {n_Column}, n_Column % 4);
        if (o_Matrix.n_GetWeight(n_Column) != 0xFFFFFFFF && an_Listed.size() < 64)
          an_Listed.push_back(n_Column);
      }
      catch (const CT_ExcBase&)
      {
      }
    }
    if (!an_Listed.empty())
    {
      std::vector<t_Hits> aao_Alone;
      for (unsigned n_Mode = 0; n_Mode < 4; ++n_Mode)
        aao_Alone.push_back(sao_Find(o_Matrix, an_Listed, n_Mode));
      sv_FindEach(o_Matrix, an_Listed, aao_Alone);
    }
  }
  catch (const CT_ExcBase&)
  {
  }
  try
  {
    o_Matrix.v_Close();
  }
  catch (const CT_ExcBase&)
  {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 3 || size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  const unsigned n_Source = data[0] % 4;
  const size_t n_TableLength = std::min<size_t>(data[1] | data[2] << 8, size - 3);
  const uint8_t* pcb_Table = data + 3;
  const uint8_t* pcb_Data = pcb_Table + n_TableLength;
  size_t n_Left = size - 3 - n_TableLength;

  const std::string o_DataPath = so_Folder() + "/pair.mdf";
  const std::string o_TablePath = so_Folder() + "/pair.mtf";
  const int h_Data = ::open(o_DataPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  const int h_Table = ::open(o_TablePath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  sv_Check(h_Data >= 0 && h_Table >= 0);
  sv_WriteAt(h_Table, 0, pcb_Table, n_TableLength);
  const size_t n_Head = std::min<size_t>(n_Left, 200);
  sv_WriteAt(h_Data, 0, pcb_Data, n_Head);
  pcb_Data += n_Head;
  n_Left -= n_Head;
  uint32_t n_Columns = 0;
  if (n_Head >= 56)
    std::memcpy(&n_Columns, data + 3 + n_TableLength + 52, 4);
  const size_t n_Directory = std::min<size_t>(n_Left, 4 * uint64_t(n_Columns));
  uint64_t n_FileSize = n_Head;
  if (n_Left > 0 && n_Head == 200)
  {
    // A sparse file: only the given bytes take room.
    sv_Check(::ftruncate(h_Data, MatrixFormat::sn_DirectoryOffset) == 0);
    sv_WriteAt(h_Data, MatrixFormat::sn_DirectoryOffset, pcb_Data, n_Directory);
    const uint64_t n_Start = MatrixFormat::sn_BlockSpaceStart(n_Columns);
    n_FileSize = n_Start + (n_Left - n_Directory);
    if (n_FileSize <= sn_MaxSparseSize)
    {
      sv_Check(::ftruncate(h_Data, static_cast<off_t>(n_Start)) == 0);
      sv_WriteAt(h_Data, n_Start, pcb_Data + n_Directory, n_Left - n_Directory);
    }
  }
  ::close(h_Data);
  ::close(h_Table);

  bool b_Whole = false;
  try
  {
    auto pco_Imp = spco_Open(n_Source, o_DataPath, o_TablePath, CT_Cache::et_Read);
    b_Whole = sb_WalkAll(*pco_Imp);
    pco_Imp->v_Close();
  }
  catch (const CT_ExcBase&)
  {
  }
  sv_Check(!o_Errors.b_IsPending());
  sv_FindAll(n_Source, o_DataPath, o_TablePath);
  sv_Check(!o_Errors.b_IsPending());
  // A write to a pair past the bound puts its blocks past a directory of
  // that size, which the check after it walks: such pairs are only read.
  if (!b_Whole || n_FileSize > sn_MaxSparseSize)
    return 0;

  try
  {
    auto pco_Imp = spco_Open(n_Source, o_DataPath, o_TablePath, CT_Cache::et_ReadWrite);
    const uint32_t n_Row = pco_Imp->n_TakeRow();
    for (uint32_t n_Column = 0; n_Column < pco_Imp->n_GetColumns() && n_Column < 3; ++n_Column)
    {
      pco_Imp->n_IndexRow(&n_Column, 1, n_Row);
      st_ColumnCursor so_Cursor;
      pco_Imp->n_OpenCursor(so_Cursor, pco_Imp->n_GetListStart(n_Column), 0, n_Row);
    }
    pco_Imp->v_WriteHeader();
    sb_WalkAll(*pco_Imp);
    pco_Imp->v_Close();
  }
  catch (const CT_ExcBase&)
  {
  }
  sv_Check(!o_Errors.b_IsPending());
  return 0;
}
