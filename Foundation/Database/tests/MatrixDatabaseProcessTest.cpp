// CT_MatrixDatabase between processes: a writer and a finder on one shared
// set, a create refused while another process holds the set, and a writer
// killed at random points.
#include "Foundation/Database/tests/MatrixDatabaseTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// What the child reports: an operation that returned, or a delete that
// begins (its record may be half deleted when the child dies).
struct st_Ack
{
  enum : uint32_t
  {
    et_Deleted = 0,
    et_Added = 1,
    et_DeleteBegins = 2,
  };
  uint32_t n_Kind;
  uint32_t n_Reference;
  uint32_t n_Sentence;  // index into the sentence list
};

std::vector<std::u16string> sao_Sentences(unsigned n_Count, unsigned n_Seed)
{
  std::mt19937 o_Random(n_Seed);
  std::vector<std::u16string> ao;
  for (unsigned n = 0; n < n_Count; ++n)
    ao.push_back(so_Sentence(o_Random) + u" s" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)));
  return ao;
}

unsigned sn_FromEnvironment(const char* qccz_Name, unsigned n_Default)
{
  const char* qccz = std::getenv(qccz_Name);
  return qccz ? static_cast<unsigned>(std::atoi(qccz)) : n_Default;
}

class MatrixDatabaseProcessTest : public MatrixDatabaseTestBase
{
};

// One process adds while the other finds: every find succeeds and gives
// only complete records, and a record the writer has added is found by the
// finder's next find.
TEST_F(MatrixDatabaseProcessTest, WriterAndFinderShareTheSet)
{
  const unsigned n_Adds = sn_FromEnvironment("QLX_MATRIX_DATABASE_SHARED_ADDS", 25);
  const auto ao_Texts = sao_Sentences(n_Adds, 3);
  v_MakeSet();
  kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
    auto po = po_New();
    sv_Open(po.get(), CT_DatabaseFile::et_LockNone);
    for (unsigned n = 0; n < n_Adds && !sb_Pending(); ++n)
    {
      const st_Ack so{st_Ack::et_Added, sn_Add(po.get(), ao_Texts[n]), n};
      if (so.n_Reference == 0 || !o_Reports.b_Send(so))
        return 1;
      // A user stores one unit at a time; a writer that never pauses would
      // keep the fuzzy index's write lock nearly always, and a reader's ten
      // tries 500 ms apart could all meet it.
      ::usleep(2000);
    }
    po.reset();
    return sb_Pending() ? 1 : 0;
  });
  m_po = po_New();
  sv_Open(m_po.get(), CT_DatabaseFile::et_LockNone);
  ASSERT_FALSE(sb_Pending());
  st_Ack so;
  unsigned n_Finds = 0;
  while (o_Child.b_Receive(&so))
  {
    const auto an = san_Fuzzy(m_po.get(), ao_Texts[so.n_Sentence], 10, 90);
    ASSERT_FALSE(sb_Pending()) << "find error " << sn_Code();
    EXPECT_EQ(std::count(an.begin(), an.end(), so.n_Reference), 1) << so.n_Sentence;
    EXPECT_EQ(san_Exact(m_po.get(), ao_Texts[so.n_Sentence]), std::vector<unsigned>{so.n_Reference});
    // Finds of the earlier sentences while the writer goes on: each hit is a
    // whole record, found exactly by its own text.
    for (unsigned n = 0; n <= so.n_Sentence; n += 3, ++n_Finds)
    {
      CT_MatrixHits o_Hits(5);
      const CT_UString o(ao_Texts[n]);
      const unsigned n_Hits = m_po->vn_Find(&o, &o_Hits, 5, 50, CT_KVTMatrix::et_ScoreDice);
      ASSERT_FALSE(sb_Pending()) << sn_Code();
      for (unsigned i = 1; i <= n_Hits; ++i)
      {
        CT_SentenceRecord o_Record(m_po->pcco_GetDataFile());
        m_po->vv_GetRecordAt(&o_Record, &o_Hits, i);
        ASSERT_FALSE(sb_Pending()) << sn_Code();
        const auto an_Exact = san_Exact(m_po.get(), o_Record.o_GetText());
        EXPECT_EQ(std::count(an_Exact.begin(), an_Exact.end(), o_Hits.n_GetReferenceAt(i)), 1);
      }
    }
  }
  EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  EXPECT_GT(n_Finds, 0u);
  EXPECT_EQ(so_Check(m_po.get(), nullptr), "");
}

// A create over a set that another process holds is refused, and its files
// stay byte for byte as they were.
TEST_F(MatrixDatabaseProcessTest, CreateOverAHeldSetIsRefused)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), CT_DatabaseFile::et_LockNone);
  sn_Add(m_po.get(), u"The printer driver could not load the paper tray settings");
  m_po->vv_Close();
  std::map<std::string, std::string> o_Before;
  for (const char* qccz : {"tmq", "iix", "mdf", "mtf", "mwf"})
    o_Before[qccz] = so_ReadFile(o_Path(std::string("tm.") + qccz));
  int ah_ToChild[2], ah_ToParent[2];
  ASSERT_EQ(::pipe(ah_ToChild), 0);
  ASSERT_EQ(::pipe(ah_ToParent), 0);
  const pid_t i_Child = ::fork();
  ASSERT_GE(i_Child, 0);
  if (i_Child == 0)
  {
    auto po = po_New();
    sv_Open(po.get(), CT_DatabaseFile::et_LockRead);
    char c = sb_Pending() ? 'E' : 'H';
    if (::write(ah_ToParent[1], &c, 1) != 1 || ::read(ah_ToChild[0], &c, 1) != 1)
      ::_exit(2);
    po.reset();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ah_ToParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'H');
  auto po = po_New();
  sv_Create(po.get());
  EXPECT_EQ(sn_Code(), 32u);
  sv_Clear();
  po.reset();
  for (const auto& [o_Extension, o_Bytes] : o_Before)
    EXPECT_EQ(so_ReadFile(o_Path("tm." + o_Extension)), o_Bytes) << o_Extension;
  ASSERT_EQ(::write(ah_ToChild[1], "G", 1), 1);
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
  for (int h : {ah_ToChild[0], ah_ToChild[1], ah_ToParent[0], ah_ToParent[1]})
    ::close(h);
}

// A child adds and deletes at random and is killed: the set opens at level 3
// (with the damage pending when the kill left an index unfinished), every
// record whose add returned and whose delete did not begin is in the data
// file, and, without damage, each is found exactly and fuzzily.
TEST_F(MatrixDatabaseProcessTest, KilledWriterKeepsEveryReturnedAdd)
{
  const unsigned n_Kills = sn_FromEnvironment("QLX_MATRIX_DATABASE_KILLS", 2);
  const auto ao_Texts = sao_Sentences(4000, 11);
  std::mt19937 o_Random(5);
  unsigned n_Damaged = 0, n_Clean = 0;
  for (const bool b_Exclusive : {false, true})
    for (unsigned n_Kill = 0; n_Kill < n_Kills; ++n_Kill)
    {
      v_MakeSet();
      m_po.reset();
      const unsigned n_Seed = o_Random();
      kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
        std::mt19937 o_Work(n_Seed);
        auto po = po_New();
        sv_Open(po.get(), b_Exclusive ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockNone);
        std::vector<unsigned> an_Live;
        for (uint32_t n = 0; n < ao_Texts.size() && !sb_Pending(); ++n)
        {
          st_Ack so{st_Ack::et_Added, 0, n};
          if (an_Live.empty() || o_Work() % 10 < 7)
          {
            so.n_Reference = sn_Add(po.get(), ao_Texts[n]);
            an_Live.push_back(so.n_Reference);
          }
          else
          {
            const size_t n_At = o_Work() % an_Live.size();
            so = {st_Ack::et_DeleteBegins, an_Live[n_At], 0};
            if (!o_Reports.b_Send(so))
              break;
            so.n_Kind = st_Ack::et_Deleted;
            sv_Delete(po.get(), so.n_Reference);
            an_Live.erase(an_Live.begin() + static_cast<long>(n_At));
          }
          if (sb_Pending() || !o_Reports.b_Send(so))
            break;
        }
        return 1;
      });
      const unsigned n_Wait = 5 + o_Random() % 40;
      std::map<unsigned, unsigned> o_Live;  // reference -> sentence
      unsigned n_Deleting = 0;              // a delete begun and not returned
      const auto v_Take = [&](const st_Ack& so) {
        n_Deleting = so.n_Kind == st_Ack::et_DeleteBegins ? so.n_Reference : 0;
        if (so.n_Kind == st_Ack::et_Added)
          o_Live[so.n_Reference] = so.n_Sentence;
        else if (so.n_Kind == st_Ack::et_Deleted)
          o_Live.erase(so.n_Reference);
      };
      st_Ack so;
      for (unsigned n_Acks = 0; n_Acks < n_Wait && o_Child.b_Receive(&so); ++n_Acks)
        v_Take(so);
      o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 20000));
      while (o_Child.b_Receive(&so))
        v_Take(so);
      ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the child stopped on its own";

      m_po = po_New();
      sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
      ASSERT_TRUE(m_po->b_IsExclusive()) << sn_Code();
      // A writer killed inside a fuzzy-index write lock leaves the pair
      // marked as changed (32002): the recovery at open rebuilds it.
      const bool b_Damaged = sb_Pending();
      sv_Clear();
      const auto o_Records = so_Records(m_po.get());
      ASSERT_FALSE(sb_Pending()) << sn_Code();
      for (const auto& [n_Reference, n_Sentence] : o_Live)
      {
        if (n_Reference == n_Deleting)
          continue;
        const auto it = o_Records.find(n_Reference);
        ASSERT_TRUE(it != o_Records.end()) << "kill " << n_Kill << ": record " << n_Reference << " is gone";
        EXPECT_EQ(it->second, ao_Texts[n_Sentence]);
        if (b_Damaged)
          continue;
        const auto an = san_Fuzzy(m_po.get(), ao_Texts[n_Sentence], 10, 90);
        EXPECT_EQ(std::count(an.begin(), an.end(), n_Reference), 1) << "kill " << n_Kill;
        const auto an_Exact = san_Exact(m_po.get(), ao_Texts[n_Sentence]);
        EXPECT_EQ(std::count(an_Exact.begin(), an_Exact.end(), n_Reference), 1) << "kill " << n_Kill;
      }
      // The operation in flight may have left at most one record more.
      EXPECT_LE(o_Records.size(), o_Live.size() + 1) << "kill " << n_Kill;
      ++(b_Damaged ? n_Damaged : n_Clean);
      m_po.reset();
      for (const char* qccz : {"tmq", "iix", "mdf", "mtf", "mwf"})
        std::filesystem::remove(o_Path(std::string("tm.") + qccz));
    }
  std::cerr << "kills: " << n_Clean << " opened clean, " << n_Damaged << " with damage pending\n";
}
}  // namespace
