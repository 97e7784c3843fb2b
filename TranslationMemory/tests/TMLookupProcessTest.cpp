// Two processes share a TM at level 3: one stores TUs while the other looks
// them up. Every lookup succeeds, and a TU the writer stored is found by the
// reader's next lookup, exactly and fuzzily. Readers at level 2 that each
// open, look up and close again, many at once, all succeed, and their logon
// stamps leave the data file as large as it was.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A writer and a reader, or several readers, run as forked processes against one TM, and the
// parent judges the outcome. Both sides rebuild the same sentences from a bare number, so only
// that number or an exit code has to pass between them. Each test creates and closes the TM first,
// and every process then opens it for itself. Failures show up as a pending error in the shared
// error manager, which is checked after opens, adds and lookups.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Gives the same sentence for the same n in every process. The words start at index n * 7 and
// advance by n % 5 + 3, modulo 16: n = 0 takes 0, 3, 6, 9, 12, 15, 2, giving "Please open file
// print document text tab the item0." The item number keeps sentences distinct even where their
// words coincide.
std::string so_Sentence(unsigned n)
{
  static const char* const saqccz_Words[] = {"open",  "close", "the",  "file",     "window", "folder",
                                             "print", "page",  "save", "document", "copy",   "selected",
                                             "text",  "into",  "new",  "tab"};
  std::string o = "Please";
  for (unsigned i = 0; i < 7; ++i)
    o += std::string(" ") + saqccz_Words[(n * 7 + i * (n % 5 + 3)) % 16];
  return o + " item" + std::to_string(n) + ".";
}
}  // namespace

class TMLookupProcess : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    // The error manager outlives a test, so an error left pending would make the next test's first
    // check fail.
    so_Errors.v_ClearError();
  }
  void TearDown() override { so_Errors.v_ClearError(); }

  // Returns an object even when opening failed; the caller must look at so_Errors before using it.
  std::unique_ptr<CT_TranslationMemory> po_Open(int i_Level = CT_TranslationMemory::si_LevelReadWrite)
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna"), o_NoPassword;
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    po->v_Open(i_Level, &o_NoPassword);
    return po;
  }

  void v_Create()
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    // The languages are set before v_Create, which names the source language again.
    o_TM.b_SetSourceLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS, nullptr);
    o_TM.b_AddTargetLanguage(CT_Language::eo_German, CT_Language::eo_GermanGermany, nullptr, 1);
    o_TM.v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    o_TM.vv_Close();
  }

  // One session as a single lookup makes it: open at the level, look the
  // sentence up exactly, close. Whether all of it succeeded.
  bool b_LookUpOnce(int i_Level, unsigned n)
  {
    auto po = po_Open(i_Level);
    if (so_Errors.b_IsPending())
      return false;
    auto* pco_Document = new CT_TURecord(po.get());
    sv_SetPlain(pco_Document, so_Sentence(n), po->pcso_GetSetup()->so_Source);
    CT_TUMatch o_Match(pco_Document, new CT_TURecord(po.get()));
    CT_MatrixHits o_Hits(30);
    const unsigned n_Hits = po->n_FindExact(&o_Match, &o_Hits, 70, 5);
    po->vv_Close();
    // Exactly one hit is expected because the item number makes each stored sentence unique. A
    // failure leaves its error pending, so a caller that carries on must clear it first.
    return n_Hits == 1 && !so_Errors.b_IsPending();
  }

  // Serves source and target alike: the language passed in is all that tells the two calls on a
  // record apart.
  static void sv_SetPlain(CT_TURecord* pco, const std::string& o, const st_TMLanguage& rso)
  {
    CT_CString o_Stored;
    CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o),
                                           CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o_Stored);
    pco->v_SetSegment(o_Stored.qccz_GetString(), rso.n_Primary, rso.n_Sub, true);
  }
};

TEST_F(TMLookupProcess, WriterAndReaderShareTheTM)
{
  v_Create();
  ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  constexpr unsigned sn_Adds = 20;
  int ah_Pipe[2];
  ASSERT_EQ(::pipe(ah_Pipe), 0);
  // The fork comes before either process opens the TM, so parent and child share no open TM object
  // or file handle.
  const pid_t i_Child = ::fork();
  ASSERT_GE(i_Child, 0);
  if (i_Child == 0)
  {
    ::close(ah_Pipe[0]);
    auto po = po_Open();
    for (unsigned n = 0; n < sn_Adds && !so_Errors.b_IsPending(); ++n)
    {
      CT_TURecord o_Record(po.get());
      sv_SetPlain(&o_Record, so_Sentence(n), po->pcso_GetSetup()->so_Source);
      sv_SetPlain(&o_Record, "Bitte Eintrag " + std::to_string(n) + ".", *po->pcso_GetCurrentTarget());
      po->vv_AddRecord(&o_Record);
      // The number is sent only after the add succeeded, so whatever the reader receives is
      // already stored.
      if (so_Errors.b_IsPending() || ::write(ah_Pipe[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n))
        ::_exit(1);
      ::usleep(2000);
    }
    po->vv_Close();
    // _exit runs no destructors, so the TM is destroyed by hand, and early enough for an error
    // raised by it to reach the exit code. _exit also keeps the child from running the test
    // framework's own shutdown.
    po.reset();
    ::_exit(so_Errors.b_IsPending() ? 1 : 0);
  }
  ::close(ah_Pipe[1]);
  // The parent's copy of the write end is closed by now; otherwise read would never report end of
  // file and the loop below would hang once the child had gone.
  auto po = po_Open();
  ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  unsigned n = 0, n_Lookups = 0;
  while (::read(ah_Pipe[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n))
  {
    // The TU just stored, exactly; an edited form of it, fuzzily.
    for (const bool b_Exact : {true, false})
    {
      auto* pco_Document = new CT_TURecord(po.get());
      std::string o_Query = so_Sentence(n);
      // Puts a word after the first one, as in "Please now open file ...", so the query no longer
      // equals the stored sentence.
      if (!b_Exact)
        o_Query.insert(o_Query.find(' '), " now");
      sv_SetPlain(pco_Document, o_Query, po->pcso_GetSetup()->so_Source);
      CT_TUMatch o_Match(pco_Document, new CT_TURecord(po.get()));
      CT_MatrixHits o_Hits(30);
      const unsigned n_Hits =
        b_Exact ? po->n_FindExact(&o_Match, &o_Hits, 70, 5) : po->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
      ++n_Lookups;
      ASSERT_FALSE(so_Errors.b_IsPending()) << "lookup error " << so_Errors.n_GetErrorCode();
      ASSERT_GE(n_Hits, 1u) << o_Query;
      po->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, 1);
      ASSERT_FALSE(so_Errors.b_IsPending());
      const std::string o_Target = o_Match.pco_GetFound()->pc_GetTargetSegment();
      // The target text carries n, which proves that the hit is the TU just announced and not a
      // similar sentence.
      EXPECT_EQ(o_Target, "Bitte Eintrag " + std::to_string(n) + ".") << o_Query;
      if (b_Exact)
      {
        EXPECT_EQ(o_Hits.n_GetScoreAt(1), 100u);
      }
    }
  }
  ::close(ah_Pipe[0]);
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
  // Two lookups for each of 20 adds make 40; fewer would mean the writer stopped early.
  EXPECT_EQ(n_Lookups, 2 * sn_Adds);
  po->vv_Close();
  EXPECT_FALSE(so_Errors.b_IsPending());
}

TEST_F(TMLookupProcess, ParallelReadersNeitherFailNorGrowTheFile)
{
  constexpr unsigned sn_Units = 20;
  v_Create();
  {
    auto po = po_Open();
    for (unsigned n = 0; n < sn_Units && !so_Errors.b_IsPending(); ++n)
    {
      CT_TURecord o_Record(po.get());
      sv_SetPlain(&o_Record, so_Sentence(n), po->pcso_GetSetup()->so_Source);
      sv_SetPlain(&o_Record, "Bitte Eintrag " + std::to_string(n) + ".", *po->pcso_GetCurrentTarget());
      po->vv_AddRecord(&o_Record);
    }
    po->vv_Close();
    ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  }
  // The first session may place the user's record anew; every later one
  // rewrites its stamps where they lie.
  ASSERT_TRUE(b_LookUpOnce(CT_TranslationMemory::si_LevelReadOnly, 0));
  const std::string o_Data = o_Path("tm.tmq");
  const uintmax_t n_Size = std::filesystem::file_size(o_Data);
  // Odd n opens read-only and even n read-write, so both levels are checked for growth before the
  // parallel run.
  for (unsigned n = 1; n < 6; ++n)
    ASSERT_TRUE(
      b_LookUpOnce(n % 2 ? CT_TranslationMemory::si_LevelReadOnly : CT_TranslationMemory::si_LevelReadWrite, n));
  EXPECT_EQ(std::filesystem::file_size(o_Data), n_Size);

  constexpr unsigned sn_Processes = 4, sn_Lookups = 8;
  std::vector<pid_t> ai_Children;
  for (unsigned p = 0; p < sn_Processes; ++p)
  {
    const pid_t i_Child = ::fork();
    ASSERT_GE(i_Child, 0);
    if (i_Child == 0)
    {
      unsigned n_Failed = 0;
      for (unsigned i = 0; i < sn_Lookups; ++i)
      {
        // The ranges overlap across processes: with 20 units, process 0 looks up 0 to 7, process 2
        // takes 16 to 19 and then 0 to 3.
        if (!b_LookUpOnce(CT_TranslationMemory::si_LevelReadOnly, (p * sn_Lookups + i) % sn_Units))
          ++n_Failed;
        // Without this, one failed lookup would make all later ones in this process count as
        // failed.
        so_Errors.v_ClearError();
      }
      ::_exit(n_Failed == 0 ? 0 : 1);
    }
    // All children are started before the first wait, so that their sessions can overlap.
    ai_Children.push_back(i_Child);
  }
  for (const pid_t i_Child : ai_Children)
  {
    int i_Status = 0;
    ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
    EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0) << "a reader's lookup failed";
  }
  EXPECT_EQ(std::filesystem::file_size(o_Data), n_Size);

  // The user list shows the one user, logged off, saved by the last close.
  auto po = po_Open(CT_TranslationMemory::si_LevelReadOnlyFile);
  ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  EXPECT_EQ(po->pco_GetUsers()->n_GetCount(), 1u);
  CT_UString o_Name;
  unsigned n_Saved = 0, n_Stamp = 0;
  po->v_GetUserInfo(&o_Name, &n_Saved, &n_Stamp, 1);
  EXPECT_EQ(std::u16string(o_Name.o_GetText()), u"anna");
  EXPECT_EQ(n_Stamp, 0u);
  // The 60 is added to the saved time rather than subtracted from the clock, which keeps the
  // unsigned comparison from wrapping.
  EXPECT_GE(n_Saved + 60, static_cast<unsigned>(CT_Time::sn_GetTime()));
  po->vv_Close();
}
