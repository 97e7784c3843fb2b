// The engine shared between processes: the update stamp makes another
// process reload, a held lock keeps it out, and a writer killed at any point
// leaves a pair that is refused or holds exactly the changes that returned.
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/tests/MatrixTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The child's work, the same for a given seed: rounds of a write lock, one
// to four adds or deletes, and an unlock, taken one change at a time.
struct st_Work
{
  explicit st_Work(unsigned n_Seed) : o_Random(n_Seed) {}

  // One add or delete on the matrix (or, without one, on the model only);
  // the first of a round takes the write lock, the last lets it go.
  void v_Change(CT_KVTMatrix* pco_Matrix)
  {
    if (n_Left == 0)
    {
      n_Left = 1 + o_Random() % 4;
      if (pco_Matrix)
        pco_Matrix->v_Lock(2, 10);
    }
    v_AddOrDelete(pco_Matrix);
    if (--n_Left == 0 && pco_Matrix)
      pco_Matrix->v_Lock(0, 10);
  }

  void v_AddOrDelete(CT_KVTMatrix* pco_Matrix)
  {
    if (!aan_Live.empty() && o_Random() % 3 == 0)
    {
      auto it = aan_Live.begin();
      std::advance(it, o_Random() % aan_Live.size());
      std::vector<uint32_t> an_Features = it->second;
      if (pco_Matrix)
        pco_Matrix->v_Delete(an_Features.data(), static_cast<unsigned>(an_Features.size()), it->first);
      aan_Live.erase(it);
      return;
    }
    std::vector<uint32_t> an_Features;
    for (uint32_t n_Column = 0; n_Column < 8; ++n_Column)
      if (o_Random() % 3 == 0)
        an_Features.push_back(n_Column);
    if (an_Features.empty())
      an_Features.push_back(o_Random() % 8);
    const uint32_t n_User = n_Rows + 1;
    ++n_Rows;
    if (pco_Matrix)
      pco_Matrix->n4_Add(an_Features.data(), static_cast<unsigned>(an_Features.size()), &n_User);
    aan_Live[n_Rows] = an_Features;
  }

  std::vector<uint32_t> an_List(uint32_t n_Column) const
  {
    std::vector<uint32_t> an;
    for (const auto& [n_Row, an_Features] : aan_Live)
      if (std::find(an_Features.begin(), an_Features.end(), n_Column) != an_Features.end())
        an.push_back(n_Row);
    return an;
  }

  std::mt19937 o_Random;
  unsigned n_Left = 0;  // changes left in the round under way
  uint32_t n_Rows = 0;
  std::map<uint32_t, std::vector<uint32_t>> aan_Live;
};

// True when the matrix holds exactly the model's rows and lists.
bool sb_Matches(CT_KVTMatrix& o_Matrix, const st_Work& o_Model)
{
  if (o_Matrix.n4_QueryRows() != o_Model.n_Rows)
    return false;
  for (uint32_t n_Row = 1; n_Row <= o_Model.n_Rows; ++n_Row)
    if (o_Matrix.b_RowExists(n_Row) != (o_Model.aan_Live.count(n_Row) != 0))
      return false;
  for (uint32_t n_Column = 0; n_Column < 8; ++n_Column)
    if (sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), n_Column) != o_Model.an_List(n_Column))
      return false;
  return true;
}

// The pair a killed writer left, opened after the kill: sound, and holding
// the model's steps or one more (the kill came between a step's end and its
// report; o_Returned says how many returned); then let go.
void sv_ExpectWhole(CT_KVTMatrix& o_Matrix, const st_Work& o_Model, const st_Work& o_OneMore,
                    const std::string& o_Returned)
{
  EXPECT_TRUE(o_Matrix.b_Verify());
  EXPECT_TRUE(sb_Matches(o_Matrix, o_Model) || sb_Matches(o_Matrix, o_OneMore)) << o_Returned;
  o_Matrix.v_Lock(0, 1);
  o_Matrix.v_Close();
}

// Where one kill of a writer comes: its work's seed, the steps it is let
// report and the kill's delay after them.
struct st_Kill
{
  explicit st_Kill(std::mt19937& o_Points, unsigned n_MaxWait)
    : n_Seed(o_Points()), n_Wait(o_Points() % n_MaxWait), n_DelayMicroseconds(o_Points() % 4000)
  {
  }
  // For the trace: the matrix (mapped or through the file cache) and the
  // kill's point, after the step named.
  std::string o_Describe(bool b_Mapped, const char* qccz_Step) const
  {
    return std::string(b_Mapped ? "mapped" : "file cache") + ", kill " + std::to_string(n_DelayMicroseconds) +
           " us after " + qccz_Step + " " + std::to_string(n_Wait);
  }
  unsigned n_Seed, n_Wait, n_DelayMicroseconds;
};

class KVTMatrixProcessTest : public MatrixPairTest
{
protected:
  CT_KVTMatrix Open(bool b_Mapped, bool b_ReadOnly = false)
  {
    return b_Mapped ? CT_KVTMatrix::sco_MemOpen(DataName(), TableName(), b_ReadOnly)
                    : CT_KVTMatrix::sco_FileOpen(DataName(), TableName(), b_ReadOnly, 8192, 8192);
  }

  // Makes an empty pair and kills a writer of it at the point so: a child
  // that opens the pair and takes steps (f_Step: on the matrix, with the
  // work of so's seed) without end, reporting each that returned, is killed
  // so.n_DelayMicroseconds after its so.n_Wait-th report. *pn_Steps: the
  // steps it reported in all.
  template <class F>
  void v_KillWriter(bool b_Mapped, const st_Kill& so, const F& f_Step, unsigned* pn_Steps)
  {
    if (b_Mapped)
      CT_KVTMatrix::sco_MemCreate(DataName(), TableName(), 8, 4).v_Close();
    else
      CT_KVTMatrix::sco_FileCreate(DataName(), TableName(), 8, 8192, 8192, 4).v_Close();
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      CT_KVTMatrix o_Matrix = Open(b_Mapped);
      st_Work o_Work(so.n_Seed);
      do
        f_Step(o_Matrix, o_Work);
      while (o_Reports.b_Send('S'));  // one more step returned
      return 1;
    });
    char c = 0;
    unsigned n_Steps = 0;
    while (n_Steps < so.n_Wait && o_Child.b_Receive(&c))
      ++n_Steps;
    o_Child.v_KillAfter(std::chrono::microseconds(so.n_DelayMicroseconds));
    while (o_Child.b_Receive(&c))
      ++n_Steps;
    *pn_Steps = n_Steps;
    ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the child stopped by itself";
  }

  // Opens the pair a killed writer left as the next writer does (putting an
  // unfinished change's journal back) and takes the exclusive lock, which
  // allows b_Verify: 0, or the error, which must be the damaged pair's 32002,
  // with nothing left open.
  uint32_t n_OpenAfterKill(bool b_Mapped, CT_KVTMatrix* po_Matrix)
  {
    const uint32_t n_Code = sn_CodeOf([&] {
      *po_Matrix = Open(b_Mapped);
      po_Matrix->v_Lock(3, 1);
    });
    if (n_Code != 0)
    {
      EXPECT_EQ(n_Code, 32002u);
      if (!po_Matrix->b_IsEmpty())
        po_Matrix->v_Close();
    }
    return n_Code;
  }
};

void sv_Write(int h, char c)
{
  ASSERT_EQ(::write(h, &c, 1), 1);
}

char sc_Read(int h)
{
  char c = 0;
  return ::read(h, &c, 1) == 1 ? c : '\0';
}
}  // namespace

TEST_F(KVTMatrixProcessTest, StampAndLocksBetweenProcesses)
{
  CT_KVTMatrix o_Matrix = CT_KVTMatrix::sco_FileCreate(DataName(), TableName(), 8, 8192, 8192, 4);
  o_Matrix.v_Lock(1, 1);
  EXPECT_EQ(o_Matrix.n4_QueryRows(), 0u);
  EXPECT_EQ(o_Matrix.n_GetUsedColumns(), 0u);  // the directory page is now held
  o_Matrix.v_Lock(0, 1);
  uint32_t n_Low, n_High;
  o_Matrix.v_QueryStamp(n_Low, n_High);

  int ah_ToChild[2], ah_ToParent[2];
  ASSERT_EQ(::pipe(ah_ToChild), 0);
  ASSERT_EQ(::pipe(ah_ToParent), 0);
  const pid_t i_Child = ::fork();
  ASSERT_GE(i_Child, 0);
  if (i_Child == 0)
  {
    int i_Exit = 1;
    try
    {
      CT_KVTMatrix o_Other = Open(false);
      o_Other.v_Lock(2, 10);
      const uint32_t n_User = 5;
      uint32_t an_Features[] = {2, 6};
      for (int n = 0; n < 3; ++n)
        o_Other.n4_Add(an_Features, 2, &n_User);
      o_Other.v_Lock(0, 10);
      // Hold a lock until the parent has tried for it.
      o_Other.v_Lock(3, 10);
      sv_Write(ah_ToParent[1], 'L');
      sc_Read(ah_ToChild[0]);
      o_Other.v_Lock(0, 10);
      o_Other.v_Close();
      i_Exit = 0;
    }
    catch (...)
    {
    }
    ::_exit(i_Exit);
  }
  ASSERT_EQ(sc_Read(ah_ToParent[0]), 'L');
  {
    CT_FakeClock o_Clock;
    CT_ScopedClock o_Scope(&o_Clock);
    EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_Lock(1, 10); }), 32u);
    EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 9u * 500);
    EXPECT_EQ(o_Matrix.eo_GetLock(), CT_KVTMatrix::et_LockNone);
  }
  sv_Write(ah_ToChild[1], 'G');
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
  ASSERT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);

  // The other process wrote twice: the stamp went up by 2, and this one
  // reloads the header and drops the pages it held.
  o_Matrix.v_Lock(1, 1);
  uint32_t n_NewLow;
  o_Matrix.v_QueryStamp(n_NewLow, n_High);
  EXPECT_EQ(n_NewLow, n_Low + 2);
  EXPECT_EQ(o_Matrix.n4_QueryRows(), 3u);
  EXPECT_EQ(o_Matrix.n_GetUsedColumns(), 2u);
  EXPECT_EQ(sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), 6), (std::vector<uint32_t>{1, 2, 3}));
  o_Matrix.v_Lock(0, 1);
  o_Matrix.v_Close();
  for (int h : {ah_ToChild[0], ah_ToChild[1], ah_ToParent[0], ah_ToParent[1]})
    ::close(h);
}

// Each add or delete ends with the pair consistent on the disk (the undo
// journal takes an unfinished one back), also inside a write lock: the pair
// holds every change that returned, and the one in flight only whole.
TEST_F(KVTMatrixProcessTest, KilledWriterLosesNothingUnlocked)
{
  std::mt19937 o_Points(9);
  for (bool b_Mapped : {false, true})
  {
    unsigned n_Refused = 0, n_Checked = 0;
    for (int i_Try = 0; i_Try < 12; ++i_Try)
    {
      const st_Kill so(o_Points, 60);
      SCOPED_TRACE(so.o_Describe(b_Mapped, "change"));
      unsigned n_Changes = 0;
      ASSERT_NO_FATAL_FAILURE(v_KillWriter(
        b_Mapped, so, [](CT_KVTMatrix& o_Matrix, st_Work& o_Work) { o_Work.v_Change(&o_Matrix); }, &n_Changes));
      // The changes reported, or one more when the kill came between a
      // change's end and its report.
      st_Work o_Model(so.n_Seed);
      for (unsigned n = 0; n < n_Changes; ++n)
        o_Model.v_Change(nullptr);
      st_Work o_OneMore = o_Model;
      o_OneMore.v_Change(nullptr);

      // A reader, who may not put the journal's bytes back, reads the pair
      // as they would be put back, and leaves the files as they are.
      const std::string o_Data = DataBytes(), o_Table = TableBytes();
      CT_KVTMatrix o_Reader;
      const uint32_t n_ReadCode = sn_CodeOf([&] {
        o_Reader = Open(false, true);
        o_Reader.v_Lock(1, 1);
      });
      bool b_ReaderMatch = false;
      if (n_ReadCode == 0)
        b_ReaderMatch = sb_Matches(o_Reader, o_Model) || sb_Matches(o_Reader, o_OneMore);
      if (!o_Reader.b_IsEmpty())
        o_Reader.v_Close();
      EXPECT_EQ(DataBytes(), o_Data);
      EXPECT_EQ(TableBytes(), o_Table);

      CT_KVTMatrix o_Matrix;
      const uint32_t n_Code = n_OpenAfterKill(b_Mapped, &o_Matrix);
      EXPECT_EQ(n_ReadCode, n_Code);
      if (n_Code != 0)
      {
        ++n_Refused;
        continue;
      }
      ++n_Checked;
      EXPECT_TRUE(b_ReaderMatch) << n_Changes << " changes returned";
      sv_ExpectWhole(o_Matrix, o_Model, o_OneMore, std::to_string(n_Changes) + " changes returned");
    }
    // Some kills must leave a pair that is checked, not only refused ones.
    EXPECT_GT(n_Checked, 0u) << n_Refused << " refused";
  }
}

// Rows changed in a batch (one outer row change around several, as a store
// group's end adds its rows) are taken back together: a writer killed in
// the batch leaves a pair that is refused or holds the batches that
// returned, never part of one; the journal keeps each range once a batch.
TEST_F(KVTMatrixProcessTest, KilledWriterInABatchLosesTheBatchWhole)
{
  constexpr unsigned sn_Batch = 3;
  std::mt19937 o_Points(11);
  for (bool b_Mapped : {false, true})
  {
    unsigned n_Checked = 0;
    for (int i_Try = 0; i_Try < 12; ++i_Try)
    {
      const st_Kill so(o_Points, 20);
      SCOPED_TRACE(so.o_Describe(b_Mapped, "batch"));
      unsigned n_Batches = 0;
      const auto f_Batch = [](CT_KVTMatrix& o_Matrix, st_Work& o_Work) {
        o_Matrix.v_Lock(2, 10);
        {
          const CT_MatrixImp::st_RowChange o_Batch(*o_Matrix.pcco_GetMatrixImp());
          for (unsigned n = 0; n < sn_Batch; ++n)
            o_Work.v_AddOrDelete(&o_Matrix);
        }
        o_Matrix.v_Lock(0, 10);
      };
      ASSERT_NO_FATAL_FAILURE(v_KillWriter(b_Mapped, so, f_Batch, &n_Batches));
      st_Work o_Model(so.n_Seed);
      for (unsigned n = 0; n < n_Batches * sn_Batch; ++n)
        o_Model.v_AddOrDelete(nullptr);
      st_Work o_OneMore = o_Model;
      for (unsigned n = 0; n < sn_Batch; ++n)
        o_OneMore.v_AddOrDelete(nullptr);

      CT_KVTMatrix o_Matrix;
      if (n_OpenAfterKill(b_Mapped, &o_Matrix) != 0)
        continue;
      ++n_Checked;
      sv_ExpectWhole(o_Matrix, o_Model, o_OneMore, std::to_string(n_Batches) + " batches returned");
    }
    EXPECT_GT(n_Checked, 0u);
  }
}
