// Two processes share a TM at level 3: one stores TUs while the other looks
// them up. Every lookup succeeds, and a TU the writer stored is found by the
// reader's next lookup, exactly and fuzzily.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

std::string so_Sentence(unsigned n)
{
  static const char* const saqccz_Words[] = {"open", "close", "the", "file", "window", "folder", "print", "page",
                                             "save", "document", "copy", "selected", "text", "into", "new", "tab"};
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
    so_Errors.v_ClearError();
  }
  void TearDown() override { so_Errors.v_ClearError(); }

  std::unique_ptr<CT_TranslationMemory> po_Open()
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna"), o_NoPassword;
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    po->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
    return po;
  }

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
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    o_TM.b_SetSourceLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS, nullptr);
    o_TM.b_AddTargetLanguage(CT_Language::eo_German, CT_Language::eo_GermanGermany, nullptr, 1);
    o_TM.v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    o_TM.vv_Close();
    ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  }
  constexpr unsigned sn_Adds = 20;
  int ah_Pipe[2];
  ASSERT_EQ(::pipe(ah_Pipe), 0);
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
      if (so_Errors.b_IsPending() || ::write(ah_Pipe[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n))
        ::_exit(1);
      ::usleep(2000);
    }
    po->vv_Close();
    po.reset();
    ::_exit(so_Errors.b_IsPending() ? 1 : 0);
  }
  ::close(ah_Pipe[1]);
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
      if (!b_Exact)
        o_Query.insert(o_Query.find(' '), " now");
      sv_SetPlain(pco_Document, o_Query, po->pcso_GetSetup()->so_Source);
      CT_TUMatch o_Match(pco_Document, new CT_TURecord(po.get()));
      CT_MatrixHits o_Hits(30);
      const unsigned n_Hits = b_Exact ? po->n_FindExact(&o_Match, &o_Hits, 70, 5)
                                      : po->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
      ++n_Lookups;
      ASSERT_FALSE(so_Errors.b_IsPending()) << "lookup error " << so_Errors.n_GetErrorCode();
      ASSERT_GE(n_Hits, 1u) << o_Query;
      po->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, 1);
      ASSERT_FALSE(so_Errors.b_IsPending());
      const std::string o_Target = o_Match.pco_GetFound()->pc_GetTargetSegment();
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
  EXPECT_EQ(n_Lookups, 2 * sn_Adds);
  po->vv_Close();
  EXPECT_FALSE(so_Errors.b_IsPending());
}
