// Lookups of one open TM from two threads at once, and a lookup between two
// adds: a lookup changes nothing that another lookup or the next add sees.
// Run under ThreadSanitizer by scripts/test.sh.
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/tests/TMFileTestSupport.h"

#include <thread>
#include <vector>

namespace
{
// What one lookup gave: each hit's reference and value, best first.
using Result = std::vector<std::pair<unsigned, unsigned>>;

uint32_t sn_Error()
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  return pco->b_IsPending() ? pco->n_GetErrorCode() : 0;
}
}  // namespace

class TMLookupThreads : public TMFileFixture<CT_TranslationMemory, CT_TURecord::es_CreationUser>
{
protected:
  // The lookup the match controller makes: exact, then fuzzy.
  Result o_Lookup(const char* qccz_Query)
  {
    CT_TUMatch o_Match(new CT_TURecord(m_po_TM.get()), new CT_TURecord(m_po_TM.get()));
    o_Match.pco_GetDocument()->v_SetSourceSegment(qccz_Query);
    CT_MatrixHits o_Hits(20);
    unsigned n = m_po_TM->n_FindExact(&o_Match, &o_Hits, 70, 5);
    if (n == 0)
      n = m_po_TM->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
    Result o;
    for (unsigned i = 1; i <= n; ++i)
      o.emplace_back(o_Hits.n_GetReferenceAt(i), o_Hits.n_GetScoreAt(i));
    return o;
  }

  CT_MatrixEncoder* pco_Encoder() const
  {
    return static_cast<CT_SentenceMatrix*>(m_po_TM->pcco_GetMatrix())->pco_GetEncoder();
  }
};

TEST_F(TMLookupThreads, TwoThreadsFindWhatOneFinds)
{
  const char* const aqccz_Pairs[][2] = {
    {"Open the file in the editor.", "Datei im Editor \\'f6ffnen."},
    {"Open the folder in the editor.", "Ordner im Editor \\'f6ffnen."},
    {"Close the window before you print.", "Schlie\\'dfen Sie das Fenster vor dem Drucken."},
    {"The printer is out of paper.", "Im Drucker ist kein Papier."},
    {"Save the document before you close it.", "Speichern Sie das Dokument vor dem Schlie\\'dfen."},
    {"The file could not be saved.", "Die Datei konnte nicht gespeichert werden."},
  };
  for (const auto& aqccz : aqccz_Pairs)
    v_Add(aqccz[0], aqccz[1]);
  const char* const aqccz_Queries[] = {
    "Open the file in the editor.",   // exact
    "Open the files in the editor.",  // fuzzy, two candidates
    "The printer is out of toner.",   // fuzzy
    "Save the document before you print it.",
    "Quixotic zebras juggle marmalade.",  // nothing
  };
  std::vector<Result> ao_Expected;
  for (const char* qccz : aqccz_Queries)
    ao_Expected.push_back(o_Lookup(qccz));
  ASSERT_FALSE(ao_Expected[0].empty());
  ASSERT_FALSE(ao_Expected[1].empty());
  ASSERT_TRUE(ao_Expected[4].empty());

  constexpr unsigned sn_Rounds = 15;
  std::vector<std::vector<Result>> aao_Seen(2);
  auto f_Run = [&](unsigned n_Thread) {
    for (unsigned n_Round = 0; n_Round < sn_Rounds; ++n_Round)
      for (unsigned n = 0; n < std::size(aqccz_Queries); ++n)
        // Each thread starts at a different query, so that different
        // lookups overlap.
        aao_Seen[n_Thread].push_back(o_Lookup(aqccz_Queries[(n + n_Thread * 2) % std::size(aqccz_Queries)]));
  };
  std::thread o_Other(f_Run, 1);
  f_Run(0);
  o_Other.join();
  EXPECT_EQ(sn_Error(), 0u);
  for (unsigned n_Thread = 0; n_Thread < 2; ++n_Thread)
    for (size_t k = 0; k < aao_Seen[n_Thread].size(); ++k)
      EXPECT_EQ(aao_Seen[n_Thread][k], ao_Expected[(k + n_Thread * 2) % std::size(aqccz_Queries)])
        << "thread " << n_Thread << ", lookup " << k;
}

// A lookup of unknown words between two adds: the encoder's switch, its
// word list and its recycle count stay as they were, and the next add still
// numbers its new words.
TEST_F(TMLookupThreads, FindBetweenTwoAddsChangesNothing)
{
  v_Add("Open the file in the editor.", "Datei im Editor \\'f6ffnen.");
  const unsigned n_Used = pco_Encoder()->vn_GetUsedFeatures();
  const unsigned n_Recycled = pco_Encoder()->vn_GetRecycled();
  for (const bool b_Switch : {true, false})
  {
    pco_Encoder()->v_SetNewFeaturesAllowed(b_Switch ? 1 : 0);
    EXPECT_TRUE(o_Lookup("Quixotic zebras juggle marmalade in the editor.").empty());
    EXPECT_EQ(pco_Encoder()->b_GetNewFeaturesAllowed(), b_Switch);
    EXPECT_EQ(pco_Encoder()->vn_GetUsedFeatures(), n_Used);
    EXPECT_EQ(pco_Encoder()->vn_GetRecycled(), n_Recycled);
  }
  pco_Encoder()->v_SetNewFeaturesAllowed(1);
  v_Add("Quixotic zebras juggle marmalade in the editor.", "Schrullige Zebras jonglieren Marmelade im Editor.");
  EXPECT_GT(pco_Encoder()->vn_GetUsedFeatures(), n_Used);
  const Result o = o_Lookup("Quixotic zebras juggle jam in the editor.");
  ASSERT_FALSE(o.empty());
  EXPECT_EQ(sn_Error(), 0u);
}
