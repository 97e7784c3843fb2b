// The word list shared between processes: words inserted at once get one
// number each, a process reads again only the lexicons another one changed,
// and a writer killed at any point leaves a list that either holds every
// number it handed out or is refused.
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Matrix/Encoders/WordListDB.h"
#include "Foundation/Database/tests/WordListTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
struct st_Report
{
  uint32_t n_Word;    // index of the word
  uint32_t n_Number;  // the number its insert returned
};

// A child's exit code: 0 when its work succeeded and no error is pending.
int si_Exit(bool b_Ok)
{
  return b_Ok && !CT_ErrorManager::spco_ErrorManager->b_IsPending() ? 0 : 1;
}

std::vector<std::string> sao_Words(unsigned n, const char* qccz_Prefix = "")
{
  static const char* const sqccz_Stems[] = {"apple", "bread", "cake", "dough", "egg", "flour", "grape", "honey"};
  std::vector<std::string> ao;
  for (unsigned k = 0; k < n; ++k)
  {
    std::string o = qccz_Prefix;
    o += sqccz_Stems[k % 8];
    o += std::to_string(k);
    ao.push_back(o);
  }
  return ao;
}

// Counts the reads of each resource.
struct st_ReadCounter
{
  std::map<unsigned, unsigned> ao_Reads;
  static bool sb_Spy(void* pv, bool b_Write, unsigned n_Resource)
  {
    if (!b_Write)
      ++static_cast<st_ReadCounter*>(pv)->ao_Reads[n_Resource];
    return true;
  }
};

// Lets the child run a random while after its first report, kills it and
// gives what it reported before it died.
void v_KillAndCollect(kill_test::CT_KillChild* po_Child, std::mt19937* po_Random, std::vector<st_Report>* pao_Reported)
{
  char c;
  ASSERT_TRUE(po_Child->b_Receive(&c));
  po_Child->v_KillAfter(std::chrono::microseconds((*po_Random)() % 40000));
  po_Child->so_Wait();
  for (st_Report so; po_Child->b_Receive(&so);)
    pao_Reported->push_back(so);
}

// Every reported word is in the list with the number its insert returned.
void v_ExpectReported(const std::map<std::string, unsigned>& ao_Entries, const std::vector<std::string>& ao_Words,
                      const std::vector<st_Report>& ao_Reported)
{
  EXPECT_EQ(ao_Entries.at("first"), 1u);
  for (const st_Report& so : ao_Reported)
  {
    const auto it = ao_Entries.find(ao_Words[so.n_Word]);
    ASSERT_NE(it, ao_Entries.end()) << ao_Words[so.n_Word];
    EXPECT_EQ(it->second, so.n_Number) << ao_Words[so.n_Word];
  }
}
}  // namespace

TEST_F(WordListTest, ProcessesInsertingTheSameWordsAgreeOnTheirNumbers)
{
  const std::vector<std::string> ao_Words = sao_Words(150);
  Create().reset();
  int ah_Go[2], ah_Numbers[2];
  ASSERT_EQ(::pipe(ah_Go), 0);
  ASSERT_EQ(::pipe(ah_Numbers), 0);
  // Each inserts every word, in an order of its own.
  auto f_Insert = [&](unsigned n_Seed, std::vector<uint32_t>* pan) {
    std::vector<unsigned> an_Order(ao_Words.size());
    for (unsigned n = 0; n < an_Order.size(); ++n)
      an_Order[n] = n;
    std::shuffle(an_Order.begin(), an_Order.end(), std::mt19937(n_Seed));
    // Two writers in tight loops can hold each other off past the bounded
    // lock wait (31001, by design); the test is about the numbers, so an
    // open or a word that met it is tried again, as a caller would.
    CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
    const auto f_Retried = [&](auto f) {
      for (unsigned n_Try = 1;; ++n_Try)
      {
        f();
        const st_Error* pso = o_Errors.pso_GetError();
        if (!pso || pso->n_Code != CT_DatabaseError::sn_LockFailed || n_Try == 20)
          return;
        o_Errors.v_ClearError();
      }
    };
    auto po = New();
    f_Retried([&] { po->v_Open(CT_DatabaseFile::et_LockWrite); });
    pan->assign(ao_Words.size(), 0);
    for (unsigned n : an_Order)
      f_Retried([&] { (*pan)[n] = po->n_LookupInsert(ao_Words[n].c_str()); });
    // Every word is there, with the number it was given.
    for (unsigned n = 0; n < ao_Words.size(); ++n)
      if (po->n_Lookup(ao_Words[n].c_str()) != (*pan)[n])
        return false;
    return true;
  };
  kill_test::CT_KillChild o_Child([&] {
    char c;
    if (::read(ah_Go[0], &c, 1) != 1)
      return 1;
    std::vector<uint32_t> an;
    const bool b_Ok = f_Insert(2, &an);
    const ssize_t n_Bytes = static_cast<ssize_t>(an.size() * sizeof(uint32_t));
    return si_Exit(::write(ah_Numbers[1], an.data(), static_cast<size_t>(n_Bytes)) == n_Bytes && b_Ok);
  });
  ASSERT_TRUE(o_Child.b_Started());
  ASSERT_EQ(::write(ah_Go[1], "g", 1), 1);
  std::vector<uint32_t> an_Mine;
  EXPECT_TRUE(f_Insert(1, &an_Mine));
  EXPECT_FALSE(sb_Pending());
  std::vector<uint32_t> an_Child(ao_Words.size());
  const size_t n_Bytes = an_Child.size() * sizeof(uint32_t);
  ASSERT_EQ(::read(ah_Numbers[0], an_Child.data(), n_Bytes), static_cast<ssize_t>(n_Bytes));
  EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  EXPECT_EQ(an_Mine, an_Child);
  std::set<uint32_t> ao_Numbers(an_Mine.begin(), an_Mine.end());
  EXPECT_EQ(ao_Numbers.size(), ao_Words.size());
  EXPECT_EQ(*ao_Numbers.begin(), 1u);
  EXPECT_EQ(*ao_Numbers.rbegin(), ao_Words.size());
  for (int h : {ah_Go[0], ah_Go[1], ah_Numbers[0], ah_Numbers[1]})
    ::close(h);
}

TEST_F(WordListTest, AnotherProcessesChangesAreReadLexiconByLexicon)
{
  auto po_Maker = Create();
  for (const char* qccz : {"apple", "bread", "cake"})
    po_Maker->n_Insert(qccz);
  po_Maker.reset();

  auto po = New();
  po->v_Open(CT_DatabaseFile::et_LockRead);
  st_ReadCounter so_Counter;
  po->v_SetResourceSpyForTesting(&st_ReadCounter::sb_Spy, &so_Counter);
  for (const char* qccz : {"apple", "bread", "cake"})
    EXPECT_NE(po->n_Lookup(qccz), 0u);
  EXPECT_EQ(so_Counter.ao_Reads, (std::map<unsigned, unsigned>{{1, 3}, {3, 1}, {5, 1}, {6, 1}, {7, 1}}));

  // Nothing changed: each look-up reads the header alone.
  so_Counter.ao_Reads.clear();
  for (const char* qccz : {"apple", "bread", "cake"})
    po->n_Lookup(qccz);
  EXPECT_EQ(so_Counter.ao_Reads, (std::map<unsigned, unsigned>{{1, 3}}));

  // Another process adds to 'b' and 'c': only those two are read again.
  kill_test::CT_KillChild o_Child([&] {
    auto po_Other = New();
    po_Other->v_Open(CT_DatabaseFile::et_LockWrite);
    return si_Exit(po_Other->n_Insert("bagel") == 4 && po_Other->n_Insert("crumb") == 5);
  });
  ASSERT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  so_Counter.ao_Reads.clear();
  EXPECT_EQ(po->n_Lookup("apple"), 1u);
  EXPECT_EQ(po->n_Lookup("bagel"), 4u);
  EXPECT_EQ(po->n_Lookup("bread"), 2u);
  EXPECT_EQ(po->n_Lookup("crumb"), 5u);
  EXPECT_EQ(so_Counter.ao_Reads, (std::map<unsigned, unsigned>{{1, 4}, {6, 1}, {7, 1}}));
  EXPECT_EQ(po->n_GetNrEntries(), 5u);
}

// The insert of a word that another process added after this one looked it
// up gives the word's number and adds nothing.
TEST_F(WordListTest, WordAddedByAnotherProcessAfterTheLookUp)
{
  Create()->n_Insert("apple");
  auto po = New();
  po->v_Open(CT_DatabaseFile::et_LockWrite);
  EXPECT_EQ(po->n_Lookup("zebra"), 0u);
  kill_test::CT_KillChild o_Child([&] {
    auto po_Other = New();
    po_Other->v_Open(CT_DatabaseFile::et_LockWrite);
    return si_Exit(po_Other->n_Insert("zebra") == 2);
  });
  ASSERT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  EXPECT_EQ(po->n_Insert("zebra"), 2u);
  EXPECT_EQ(po->n_Insert("zoo"), 3u);
  EXPECT_EQ(Entries(po.get()), (std::map<std::string, unsigned>{{"apple", 1}, {"zebra", 2}, {"zoo", 3}}));
}

// A child inserts words, resident (flushing now and then) or not, and is
// killed at a random moment. The list then opens with every word whose
// insert had returned (with that number) and no number given twice, or it
// is refused with 31005 because the kill left changes unwritten.
TEST_F(WordListTest, KilledWriterNeverLeavesANumberTwice)
{
  std::mt19937 o_Random(25);
  const std::vector<std::string> ao_Words = sao_Words(1500, "k");
  for (const bool b_Resident : {false, true})
  {
    unsigned n_Refused = 0, n_Sound = 0;
    for (int n_Round = 0; n_Round < 24; ++n_Round)
    {
      SCOPED_TRACE(std::string(b_Resident ? "resident" : "not resident") + " round " + std::to_string(n_Round));
      {
        auto po = Create();
        po->n_Insert("first");
      }
      kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
        auto po = New();
        po->v_Open(b_Resident ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockWrite);
        if (!o_Reports.b_Send('s'))
          return 1;
        for (uint32_t n = 0; n < ao_Words.size(); ++n)
        {
          const st_Report so{n, po->n_Insert(ao_Words[n].c_str())};
          if (so.n_Number == 0)
            return 1;
          // Resident: the numbers of a flushed run only count once the flush returned.
          if (b_Resident && n % 5 == 4 && !po->b_Flush())
            return 1;
          // A pause after a flush, so that some kills find nothing unwritten.
          if (b_Resident && n % 5 == 4)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
          if ((!b_Resident || n % 5 == 4) && !o_Reports.b_Send(so))
            return 1;
        }
        return si_Exit(true);
      });
      std::vector<st_Report> ao_Reported;
      v_KillAndCollect(&o_Child, &o_Random, &ao_Reported);
      ASSERT_FALSE(::testing::Test::HasFatalFailure());

      auto po = New();
      po->v_Open(CT_DatabaseFile::et_LockRead);
      ASSERT_FALSE(sb_Pending());
      if (po->b_IsWorn())
      {
        // A dead writer's mark: a reader reads as it stands, but adds nothing.
        EXPECT_EQ(po->n_Lookup("first"), 1u);
        EXPECT_EQ(po->n_Insert("after"), 0u);
        EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
        sv_Clear();
        ++n_Refused;
      }
      else
      {
        ++n_Sound;
        const std::map<std::string, unsigned> ao_Entries = Entries(po.get());
        EXPECT_EQ(ao_Entries.size(), po->n_GetNrEntries());
        v_ExpectReported(ao_Entries, ao_Words, ao_Reported);
      }
      po.reset();
      // The next writer's open takes a dead writer's mark over (with the
      // words it names, or, from a writer that did not hold the file, none):
      // every reported word keeps its number, no number is there twice, and
      // the list goes on past the highest.
      auto po_Next = New();
      po_Next->v_Open(CT_DatabaseFile::et_LockWrite);
      ASSERT_FALSE(sb_Pending());
      EXPECT_FALSE(po_Next->b_IsWorn());
      const std::map<std::string, unsigned> ao_Entries = Entries(po_Next.get());
      v_ExpectReported(ao_Entries, ao_Words, ao_Reported);
      std::set<unsigned> an_Numbers;
      for (const auto& [o_Word, n_Number] : ao_Entries)
        EXPECT_TRUE(an_Numbers.insert(n_Number).second) << o_Word << " has a number given twice: " << n_Number;
      EXPECT_EQ(po_Next->n_Insert("after"), *an_Numbers.rbegin() + 1);
      EXPECT_FALSE(sb_Pending());
    }
    std::cout << "[          ] " << (b_Resident ? "resident" : "not resident") << ": " << n_Sound << " sound, "
              << n_Refused << " refused\n";
    EXPECT_GT(n_Sound + n_Refused, 0u);
  }
}

// A list held for a run of rows (the catch-up of a lagging fuzzy index):
// each word is handed out at once and its number secured before it is
// reported, the runs inside the hold pass through, and the changes are
// written at each batch's end. A kill at any moment leaves a list whose
// next write open holds every secured number, and that goes on from there.
TEST_F(WordListTest, HeldWriterKilledLosesNoSecuredNumber)
{
  std::mt19937 o_Random(56);
  const std::vector<std::string> ao_Words = sao_Words(1500, "h");
  for (int n_Round = 0; n_Round < 12; ++n_Round)
  {
    SCOPED_TRACE("round " + std::to_string(n_Round));
    {
      auto po = Create();
      po->n_Insert("first");
    }
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      auto po = New();
      po->v_Open(CT_DatabaseFile::et_LockWrite);
      if (!o_Reports.b_Send('s') || !po->b_StartHolding())
        return 1;
      for (uint32_t n = 0; n < ao_Words.size(); ++n)
      {
        if (!po->b_StartBulkProcessing(CT_DatabaseFile::et_LockWrite))
          return 1;
        const st_Report so{n, po->n_Insert(ao_Words[n].c_str())};
        if (so.n_Number == 0 || !po->b_EndBulkProcessing() || !po->b_SecureNumbers() || !o_Reports.b_Send(so))
          return 1;
        if (n % 100 == 99 && (!po->b_EndHolding() || !po->b_StartHolding()))
          return 1;
      }
      return si_Exit(po->b_EndHolding());
    });
    std::vector<st_Report> ao_Reported;
    v_KillAndCollect(&o_Child, &o_Random, &ao_Reported);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    auto po = New();
    po->v_Open(CT_DatabaseFile::et_LockWrite);
    ASSERT_FALSE(sb_Pending());
    ASSERT_FALSE(po->b_IsWorn());
    const std::map<std::string, unsigned> ao_Entries = Entries(po.get());
    EXPECT_EQ(ao_Entries.size(), po->n_GetNrEntries());
    v_ExpectReported(ao_Entries, ao_Words, ao_Reported);
    EXPECT_EQ(po->n_Insert("after"), ao_Entries.size() + 1);
  }
}
