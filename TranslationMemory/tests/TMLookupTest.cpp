// Exact and fuzzy lookup on a TM file set with the English tools (English
// -> German): what is asked of the fuzzy index, which candidates are kept
// and in which order, and that a stale index entry costs only its hit.
#include "TURecordTestSupport.h"

#include "TMFileTestSupport.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "TranslationMemory/TUMatch.h"

#include <string>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

// A TM that records what the lookup asks of the fuzzy index.
class CT_SpyTM : public CT_TranslationMemory
{
public:
  using CT_TranslationMemory::CT_TranslationMemory;
  using CT_TranslationMemory::vn_Find;
  unsigned vn_Find(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* pco_Hits, unsigned n_MaxHits, unsigned n_Threshold,
                   CT_KVTMatrix::et_ScoringMode eo_Mode) override
  {
    m_eo_Mode = eo_Mode;
    m_an_Asked.push_back(n_MaxHits);
    m_an_Thresholds.push_back(n_Threshold);
    if (m_n_Behind == 0 || n_MaxHits >= m_n_BehindFrom)
      return CT_TranslationMemory::vn_Find(pcco_Tokens, pco_Hits, n_MaxHits, n_Threshold, eo_Mode);
    // The index ranks the TU m_n_Behind past the first m_n_BehindFrom - 1
    // candidates: a find for fewer does not give it.
    unsigned n = CT_TranslationMemory::vn_Find(pcco_Tokens, pco_Hits, n_MaxHits + 1, n_Threshold, eo_Mode);
    if (const unsigned n_At = pco_Hits->n_GetHit(m_n_Behind))
    {
      pco_Hits->v_DeleteHit(n_At);
      --n;
    }
    n = std::min(n, n_MaxHits);
    pco_Hits->v_SetHits(n);
    return n;
  }
  // Each find of several asked at once is one find here, as asked alone.
  void vv_FindEach(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* const* apco_Hits, const unsigned* an_MaxHits,
                   const unsigned* an_Thresholds, const CT_KVTMatrix::et_ScoringMode* aeo_Modes,
                   unsigned n_Finds) override
  {
    for (unsigned k = 0; k < n_Finds; ++k)
      vn_Find(pcco_Tokens, apco_Hits[k], an_MaxHits[k], an_Thresholds[k], aeo_Modes[k]);
  }
  CT_KVTMatrix::et_ScoringMode m_eo_Mode = CT_KVTMatrix::et_ScoreDice;
  std::vector<unsigned> m_an_Asked, m_an_Thresholds;
  unsigned m_n_Behind = 0, m_n_BehindFrom = 0;
};
}  // namespace

TEST(TMLookupParameters, CandidatesAndThreshold)
{
  const struct
  {
    unsigned n_Maximum, n_Capacity, n_Candidates;
  } aso_Candidates[] = {{0, 100, 5},   {1, 100, 5},   {2, 100, 5},   {3, 100, 10},  {5, 100, 10},  {6, 100, 20},
                        {10, 100, 20}, {11, 100, 30}, {29, 100, 30}, {30, 100, 30}, {40, 100, 40}, {40, 25, 25}};
  for (const auto& so : aso_Candidates)
    EXPECT_EQ(CT_TranslationMemory::sn_FuzzyCandidates(so.n_Maximum, so.n_Capacity), so.n_Candidates)
      << so.n_Maximum << " " << so.n_Capacity;
  const unsigned an_Thresholds[][2] = {{70, 56}, {100, 80}, {35, 30}, {30, 30}, {0, 30}, {50, 40}};
  for (const auto& an : an_Thresholds)
    EXPECT_EQ(CT_TranslationMemory::sn_FuzzyThreshold(an[0]), an[1]) << an[0];
}

class TMLookup : public TMFileFixture<CT_SpyTM, CT_TURecord::es_CreationUser>
{
protected:
  // Stores a TU; returns its reference.
  unsigned n_Add(const char* qccz_Source, const char* qccz_Target, const char16_t* qcuz_User = nullptr)
  {
    CT_TURecord o(m_po_TM.get());
    o.v_SetSourceSegment(qccz_Source);
    if (qccz_Target != nullptr)
      o.v_SetTargetSegment(qccz_Target);
    if (qcuz_User != nullptr)
    {
      const CT_UString o_User(qcuz_User);
      o.n_SetSystemField(CT_TURecord::es_CreationUser, &o_User);
    }
    m_po_TM->vv_AddRecord(&o);
    EXPECT_EQ(sn_Error(), 0u) << qccz_Source;
    return o.n_GetReference();
  }

  std::unique_ptr<CT_TUMatch> po_Match(const char* qccz_Query)
  {
    auto* pco_Document = new CT_TURecord(m_po_TM.get());
    pco_Document->v_SetSourceSegment(qccz_Query);
    return std::make_unique<CT_TUMatch>(pco_Document, new CT_TURecord(m_po_TM.get()));
  }

  // The scores of the hits kept, best first.
  static std::vector<unsigned> so_Scores(const CT_MatrixHits& o_Hits)
  {
    std::vector<unsigned> an;
    for (unsigned n = 1; n <= o_Hits.n_GetHits(); ++n)
      an.push_back(o_Hits.n_GetScoreAt(n));
    return an;
  }
};

TEST_F(TMLookup, FuzzyAsksTheIndexForAFewMoreCandidates)
{
  n_Add("Open the file in the editor.", "Datei im Editor \\'f6ffnen.");
  n_Add("Open the folder in the editor.", "Ordner im Editor \\'f6ffnen.");
  n_Add("Close the window.", "Fenster schlie\\'dfen.");
  auto po = po_Match("Open the files in the editor.");
  CT_MatrixHits o_Hits(50), o_Small(20);
  // The first look's ask (a short query's wider looks are asked with it).
  const auto v_ExpectFirstAsk = [&](unsigned n_MaxHits, unsigned n_Threshold) {
    ASSERT_FALSE(m_po_TM->m_an_Asked.empty());
    EXPECT_EQ(m_po_TM->m_an_Asked.front(), n_MaxHits);
    EXPECT_EQ(m_po_TM->m_an_Thresholds.front(), n_Threshold);
    m_po_TM->m_an_Asked.clear();
    m_po_TM->m_an_Thresholds.clear();
  };
  EXPECT_EQ(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 70, 1, 255), 1u);
  v_ExpectFirstAsk(5, 56);
  EXPECT_EQ(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 100, 40, 100), 0u);
  v_ExpectFirstAsk(40, 80);
  m_po_TM->n_FindFuzzy(po.get(), &o_Small, 35, 40, 255);
  v_ExpectFirstAsk(20, 30);
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TMLookup, FuzzyScoresSortsAndDropsCandidatesWithoutTarget)
{
  const unsigned n_File = n_Add("Open the file in the editor.", "Datei im Editor \\'f6ffnen.");
  const unsigned n_Folder = n_Add("Open the folder in the editor.", "Ordner im Editor \\'f6ffnen.");
  // No target in German: never a hit.
  n_Add("Open the files in the editor.", nullptr);
  n_Add("Close the window.", "Fenster schlie\\'dfen.");
  auto po = po_Match("Open the files in the editor.");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 50, 5, 255), 2u);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_File);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(2), n_Folder);
  const std::vector<unsigned> an = so_Scores(o_Hits);
  EXPECT_LT(an[0], 100u);
  EXPECT_GT(an[0], an[1]);
  // Nothing reaches 100: the exact one has no target.
  EXPECT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), 0u);
  EXPECT_EQ(sn_Error(), 0u);
}

// Two sources one word longer than the query score alike; the one whose
// text is nearer the query's comes first, whatever order the index gave.
TEST_F(TMLookup, FuzzyTiesGoToTheNearerText)
{
  const unsigned n_Correct = n_Add("Count this answer as correct", "Diese Antwort als richtig werten");
  const unsigned n_Wrong = n_Add("Count this answer as wrong", "Diese Antwort als falsch werten");
  auto po = po_Match("Count this answer as");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 50, 5, 255), 2u);
  EXPECT_EQ(o_Hits.n_GetScoreAt(1), o_Hits.n_GetScoreAt(2));
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Wrong);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(2), n_Correct);
  EXPECT_EQ(sn_Error(), 0u);
}

// A short sentence whose candidates all score weak is looked up again with
// three times the candidates, and, still weak, with five times at half the
// threshold; a TU the first ones lacked comes first. A long sentence, or
// one with a strong candidate, is looked up once.
TEST_F(TMLookup, AWeakShortLookupLooksFurther)
{
  for (const char* qccz : {"Backup files", "Old backup", "Remove backup", "Backup folders", "Old files",
                           "Backup the files now", "Remove old files"})
    n_Add(qccz, "Sicherung");
  const unsigned n_Right = n_Add("Remove the old backup folders", "Alte Sicherungsordner entfernen");
  m_po_TM->m_n_Behind = n_Right;
  m_po_TM->m_n_BehindFrom = 6;
  auto po = po_Match("Remove the old backup files");
  CT_MatrixHits o_Hits(20);
  ASSERT_GE(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 30, 1, 255), 1u);
  // A TM held alone asks for the rows of the first look and of both wider
  // ones at once; the wider look finds the TU, so the rows of the last are
  // not scored, and the look by text is not made.
  EXPECT_EQ(m_po_TM->m_an_Asked, (std::vector<unsigned>{5, 15, 25}));
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Right);
  EXPECT_GE(o_Hits.n_GetScoreAt(1), 70u);

  // Behind the wider look too: the last look, five times the candidates at
  // half the threshold, finds it.
  m_po_TM->m_an_Asked.clear();
  m_po_TM->m_an_Thresholds.clear();
  m_po_TM->m_n_BehindFrom = 25;
  ASSERT_GE(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 30, 1, 255), 1u);
  EXPECT_EQ(m_po_TM->m_an_Asked, (std::vector<unsigned>{5, 15, 25}));
  EXPECT_EQ(m_po_TM->m_an_Thresholds, (std::vector<unsigned>{30, 30, 15}));
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Right);
  EXPECT_GE(o_Hits.n_GetScoreAt(1), 70u);

  // Behind every find, the look by text too (asked alone, after the
  // others), the TU is missed: the others are all weak.
  m_po_TM->m_an_Asked.clear();
  m_po_TM->m_n_BehindFrom = 1000;
  ASSERT_GE(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 30, 1, 255), 1u);
  EXPECT_EQ(m_po_TM->m_an_Asked, (std::vector<unsigned>{5, 15, 25, CT_TranslationMemory::sn_SequenceGather}));
  EXPECT_NE(o_Hits.n_GetReferenceAt(1), n_Right);
  EXPECT_LT(o_Hits.n_GetScoreAt(1), 70u);

  // Found among the first candidates: the wider looks' rows, found with
  // the first ones, are not scored (the TU comes first all the same).
  m_po_TM->m_an_Asked.clear();
  m_po_TM->m_n_Behind = 0;
  ASSERT_GE(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 30, 1, 255), 1u);
  EXPECT_EQ(m_po_TM->m_an_Asked, (std::vector<unsigned>{5, 15, 25}));
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Right);
  EXPECT_EQ(sn_Error(), 0u);
}

// The right TU shares with the query one content word and a light word in
// their places ("at ... position"), and the index ranks it behind the rows
// of every ordinary look. When the caller takes weak matches, a very short
// query still without a fair candidate looks by its text: of the rows that
// share its words, those nearest by characters are compared, and the right
// TU is among them though many rows share as much of the query. At a
// minimum of sn_SequenceValue or more, or for a longer query, there is no
// such look.
TEST_F(TMLookup, AShortQueryOfLightWordsLooksByItsText)
{
  for (unsigned n = 0; n < 160; ++n)
    n_Add("Reset the position again", "Position wieder zur\\'fccksetzen");
  const unsigned n_Right = n_Add("Insert at cursor position", "An der Cursorposition einf\\'fcgen");
  m_po_TM->m_n_Behind = n_Right;
  m_po_TM->m_n_BehindFrom = 26;
  auto po = po_Match("refuse at flipping position");
  CT_MatrixHits o_Hits(20);
  ASSERT_EQ(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 30, 1, 255), 1u);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Right);
  EXPECT_GE(o_Hits.n_GetScoreAt(1), 30u);
  EXPECT_LT(o_Hits.n_GetScoreAt(1), CT_TranslationMemory::sn_SequenceValue);
  EXPECT_EQ(m_po_TM->m_an_Asked, (std::vector<unsigned>{5, 15, 25, CT_TranslationMemory::sn_SequenceGather}));
  EXPECT_EQ(m_po_TM->m_an_Thresholds, (std::vector<unsigned>{30, 30, 15, CT_TranslationMemory::sn_SequenceThreshold}));
  EXPECT_EQ(m_po_TM->m_eo_Mode, CT_KVTMatrix::et_ScoreQuery);

  const struct
  {
    const char* qccz_Query;
    unsigned n_Minimum;
  } aso_Cases[] = {{"refuse at flipping position", CT_TranslationMemory::sn_SequenceValue},
                   {"refuse at flipping position of the first page", 30}};
  for (const auto& so : aso_Cases)
  {
    m_po_TM->m_an_Asked.clear();
    auto po_Other = po_Match(so.qccz_Query);
    m_po_TM->n_FindFuzzy(po_Other.get(), &o_Hits, so.n_Minimum, 1, 255);
    EXPECT_NE(m_po_TM->m_an_Asked.back(), CT_TranslationMemory::sn_SequenceGather) << so.qccz_Query;
    EXPECT_NE(o_Hits.n_GetReferenceAt(1), n_Right) << so.qccz_Query;
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// A TM held alone reads its candidates in batches and finds its first
// and wider looks in one pass; a shared one asks and reads at each look.
// Both give the same hits, values and order, for queries that end at each
// look.
TEST_F(TMLookup, HeldAloneOrSharedTheHitsAreTheSame)
{
  for (unsigned n = 0; n < 40; ++n)
    n_Add("Reset the position again", "Position wieder zur\\'fccksetzen");
  for (const char* qccz : {"Insert at cursor position", "Backup files", "Old backup", "Remove backup", "Backup folders",
                           "Old files", "Backup the files now", "Remove old files", "Open the file in the editor.",
                           "Open the folder in the editor.", "Close the window.", "Count this answer as correct"})
    n_Add(qccz, "Ziel");
  // The index ranks this TU where only the last wider look reaches it.
  m_po_TM->m_n_Behind = n_Add("Remove the old backup folders", "Alte Sicherungsordner entfernen");
  m_po_TM->m_n_BehindFrom = 25;
  const char* const aqccz_Queries[] = {"refuse at flipping position",   "Remove the old backup files",
                                       "Open the files in the editor.", "Close the old window now",
                                       "Count this answer as",          "nothing like anything stored here at all"};
  ASSERT_TRUE(m_po_TM->b_IsExclusive());
  const auto so_Hits = [&](const char* qccz_Query, unsigned n_Minimum) {
    auto po = po_Match(qccz_Query);
    CT_MatrixHits o_Hits(20);
    m_po_TM->n_FindFuzzy(po.get(), &o_Hits, n_Minimum, 1, 255);
    std::vector<std::pair<unsigned, unsigned>> aso;
    for (unsigned n = 1; n <= o_Hits.n_GetHits(); ++n)
      aso.emplace_back(o_Hits.n_GetReferenceAt(n), o_Hits.n_GetScoreAt(n));
    return aso;
  };
  std::vector<std::vector<std::pair<unsigned, unsigned>>> aaso_Alone;
  for (const unsigned n_Minimum : {30u, 70u})
    for (const char* qccz : aqccz_Queries)
      aaso_Alone.push_back(so_Hits(qccz, n_Minimum));
  ASSERT_FALSE(aaso_Alone[1].empty());
  EXPECT_EQ(aaso_Alone[1].front().first, m_po_TM->m_n_Behind);
  m_po_TM->v_SetExclusive(false);
  size_t k = 0;
  for (const unsigned n_Minimum : {30u, 70u})
    for (const char* qccz : aqccz_Queries)
      EXPECT_EQ(so_Hits(qccz, n_Minimum), aaso_Alone[k++]) << qccz << " at " << n_Minimum;
  EXPECT_EQ(sn_Error(), 0u);
}

// Many TUs share one identity key: every one is scored, so the one that
// matches exactly comes first even when the key holds more TUs than the
// list has room for.
TEST_F(TMLookup, ExactScoresEveryTUOfTheKey)
{
  unsigned n_Wanted = 0;
  for (unsigned n = 1; n <= 29; ++n)
  {
    const std::string o_Source = "Step " + std::to_string(n);
    const unsigned n_Reference = n_Add(o_Source.c_str(), "Schritt");
    if (n == 27)
      n_Wanted = n_Reference;
  }
  auto po = po_Match("Step 27");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 10), 10u);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Wanted);
  EXPECT_EQ(o_Hits.n_GetScoreAt(1), 100u);
  for (unsigned n = 2; n <= 10; ++n)
    EXPECT_EQ(o_Hits.n_GetScoreAt(n), 99u);
  EXPECT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 3), 3u);
  EXPECT_EQ(sn_Error(), 0u);
}

// A store group refuses a TU without features for the fuzzy index
// (punctuation only) when it is added, as an add outside a group does, rather than
// taking it and dropping it at the group's end; the TUs beside it are
// stored with their rows and found again after a reopen.
TEST_F(TMLookup, StoreGroupRefusesATUWithoutFeaturesAndKeepsTheRest)
{
  const struct
  {
    const char* qccz_Source;
    bool b_Stored;
  } aso_Units[] = {
    {"Open the file.", true},  {"...", false}, {"Close the window.", true}, {"... !!! ---", false},
    {"Print the page.", true},
  };
  const unsigned n_TUs = m_po_TM->n_GetTUCount();
  m_po_TM->v_BeginStoreGroup();
  ASSERT_EQ(sn_Error(), 0u);
  for (const auto& so : aso_Units)
  {
    CT_TURecord o(m_po_TM.get());
    o.v_SetSourceSegment(so.qccz_Source);
    o.v_SetTargetSegment("Ziel");
    m_po_TM->vv_AddRecord(&o);
    EXPECT_EQ(sn_Error(), so.b_Stored ? 0u : CT_SentenceMatrix::sn_ErrorNoFeatures) << so.qccz_Source;
    so_Errors.v_ClearError();
  }
  m_po_TM->v_EndStoreGroup();
  ASSERT_EQ(sn_Error(), 0u);

  m_po_TM->vv_Close();
  const CT_UString o_NoPassword;
  m_po_TM->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(m_po_TM->n_GetTUCount(), n_TUs + 3);
  EXPECT_EQ(m_po_TM->n_GetRows(), m_po_TM->n_GetTUCount());
  for (const auto& so : aso_Units)
  {
    auto po = po_Match(so.qccz_Source);
    CT_MatrixHits o_Hits(10);
    EXPECT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), so.b_Stored ? 1u : 0u) << so.qccz_Source;
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// Whatever the minimum, an exact hit keeps 92 or more.
TEST_F(TMLookup, ExactKeepsOnlyNinetyTwoAndMore)
{
  n_Add("Save the document.", "Dokument speichern.", u"MT!");
  const unsigned n_Own = n_Add("Save the document.", "Das Dokument speichern.", u"ALIGN!");
  auto po = po_Match("Save the document.");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 0, 5), 1u);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Own);
  EXPECT_EQ(o_Hits.n_GetScoreAt(1), 97u);
  // Without the users' penalties both are exact.
  m_po_TM->v_SetUserPenaltySwitch(1);
  EXPECT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 0, 5), 2u);
  EXPECT_EQ(so_Scores(o_Hits), (std::vector<unsigned>{100, 100}));
  EXPECT_EQ(sn_Error(), 0u);
}

// An identity entry whose record is gone costs its hit, not the lookup.
TEST_F(TMLookup, AStaleEntryIsSkipped)
{
  const unsigned n_Good = n_Add("Print the page.", "Seite drucken.");
  const CT_UString o_Key(u"Print the page.");
  m_po_TM->pcco_GetIdentityMap()->v_AddReference(&o_Key, n_Good + 4096);
  ASSERT_EQ(sn_Error(), 0u);
  auto po = po_Match("Print the page.");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), 1u);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Good);
  EXPECT_EQ(sn_Error(), 0u);
}

// A fuzzy hit whose TU was deleted since the find (its row went with it)
// reads as a TU that is gone, not as a damaged fuzzy index.
TEST_F(TMLookup, AHitDeletedSinceTheFindIsGone)
{
  n_Add("Open the file in the editor.", "Datei im Editor \\'f6ffnen.");
  n_Add("Open the folder in the editor.", "Ordner im Editor \\'f6ffnen.");
  auto po = po_Match("Open the files in the editor.");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 50, 5, 255), 2u);
  ASSERT_NE(o_Hits.n_GetRowAt(1), 0u);
  {
    CT_TURecord o(m_po_TM.get());
    o.vv_Get(o_Hits.n_GetReferenceAt(1));
    m_po_TM->vv_DeleteRecord(&o);
    ASSERT_EQ(sn_Error(), 0u);
  }
  CT_TURecord o(m_po_TM.get());
  m_po_TM->vv_GetRecordAt(&o, &o_Hits, 1);
  EXPECT_EQ(sn_Error(), 31051u);
  so_Errors.v_ClearError();
  m_po_TM->vv_GetRecordAt(&o, &o_Hits, 2);
  EXPECT_EQ(sn_Error(), 0u);
}

// Formatting the found target cannot take costs the formatting penalty per
// difference: after the other penalties in the exact lookup, only for a
// token-identical candidate in the fuzzy one.
TEST_F(TMLookup, FormattingPenalty)
{
  n_Add("Open the file now please here.", "Datei jetzt bitte hier \\'f6ffnen.");
  std::string o_Many;
  for (unsigned n = 0; n < 120; ++n)
    o_Many += n % 2 ? "{\\b word} " : "word ";
  n_Add(o_Many.c_str(), "Wort");
  CT_MatrixHits o_Hits(10);
  {
    auto po = po_Match("Open {\\b the} file {\\i now} please {\\ul here}.");
    ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), 1u);
    EXPECT_EQ(o_Hits.n_GetScoreAt(1), 97u);
    // The same in the fuzzy lookup, which meets the candidate at 100.
    ASSERT_GE(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 70, 5, 255), 1u);
    EXPECT_EQ(o_Hits.n_GetScoreAt(1), 97u);
  }
  {
    std::string o_Plain;
    for (unsigned n = 0; n < 120; ++n)
      o_Plain += "word ";
    auto po = po_Match(o_Plain.c_str());
    EXPECT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 0, 5), 0u);
  }
  {
    // One word differs: a fuzzy value below 100 pays nothing for formatting.
    auto po_Plain = po_Match("Open the files now please here.");
    ASSERT_GE(m_po_TM->n_FindFuzzy(po_Plain.get(), &o_Hits, 70, 5, 255), 1u);
    const unsigned n_Plain = o_Hits.n_GetScoreAt(1);
    auto po = po_Match("Open {\\b the} files {\\i now} please {\\ul here}.");
    ASSERT_GE(m_po_TM->n_FindFuzzy(po.get(), &o_Hits, 70, 5, 255), 1u);
    EXPECT_LT(n_Plain, 100u);
    EXPECT_EQ(o_Hits.n_GetScoreAt(1), n_Plain);
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// Two TUs at 100, one by substitution: the one stored as the document
// writes it comes first, whatever the order they were stored in.
TEST_F(TMLookup, TheTUAsWrittenComesBeforeSubstitutedOnes)
{
  n_Add("value must be in the range 0 to 28", "Wert muss zwischen 0 und 28 liegen");
  const unsigned n_Own = n_Add("value must be in the range 0 to 31", "Wert muss zwischen 0 und 31 liegen");
  n_Add("value must be in the range 0 to 30", "Wert muss zwischen 0 und 30 liegen");
  auto po = po_Match("value must be in the range 0 to 31");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), 3u);
  EXPECT_EQ(so_Scores(o_Hits), (std::vector<unsigned>{100, 100, 100}));
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Own);
  // A query of another value: the nearest written value first.
  auto po_Other = po_Match("value must be in the range 0 to 29");
  ASSERT_EQ(m_po_TM->n_FindExact(po_Other.get(), &o_Hits, 70, 5), 3u);
  EXPECT_NE(o_Hits.n_GetReferenceAt(1), n_Own);
  EXPECT_EQ(sn_Error(), 0u);
}

// Sources that differ only in blanks share the identity key and are equal
// token by token: the one stored byte for byte as the query comes first,
// whatever the order they were stored in.
TEST_F(TMLookup, TheByteIdenticalSourceComesFirst)
{
  const char* const aqccz_Sources[] = {"      Subkey fingerprint:", "     Subkey fingerprint:", "Subkey  fingerprint:"};
  unsigned an_References[3] = {};
  for (unsigned n = 0; n < 3; ++n)
    an_References[n] = n_Add(aqccz_Sources[n], "Unterschl\\'fcssel-Fingerabdruck:");
  for (unsigned n = 0; n < 3; ++n)
  {
    auto po = po_Match(aqccz_Sources[n]);
    CT_MatrixHits o_Hits(10);
    ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), 3u) << aqccz_Sources[n];
    EXPECT_EQ(so_Scores(o_Hits), (std::vector<unsigned>{100, 100, 100}));
    EXPECT_EQ(o_Hits.n_GetReferenceAt(1), an_References[n]) << aqccz_Sources[n];
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// Sources of equal tokens whose blanks stand between other tokens are no
// exact match of each other: one point less, after the source written as
// the query; both lookups judge so.
TEST_F(TMLookup, BlanksElsewhereCostAPoint)
{
  const unsigned n_Comma = n_Add("Use rgb(255, 0 ,0) here.", "Elsewhere.");
  const unsigned n_Written = n_Add("Use rgb(255, 0, 0) here.", "Written.");
  auto po = po_Match("Use rgb(255, 0, 0) here.");
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 70, 5), 2u);
  EXPECT_EQ(so_Scores(o_Hits), (std::vector<unsigned>{100, 99}));
  EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n_Written);
  EXPECT_EQ(o_Hits.n_GetReferenceAt(2), n_Comma);
  // At 100 only the source as written is kept.
  EXPECT_EQ(m_po_TM->n_FindExact(po.get(), &o_Hits, 100, 5), 1u);
  auto po_Other = po_Match("Use rgb(255 , 0, 0) here.");
  ASSERT_EQ(m_po_TM->n_FindFuzzy(po_Other.get(), &o_Hits, 70, 5, 255), 2u);
  EXPECT_EQ(so_Scores(o_Hits), (std::vector<unsigned>{99, 99}));
  EXPECT_EQ(sn_Error(), 0u);
}

// A TM made without a file name has no indexes: both lookups and the
// identity search find nothing and leave no error.
TEST_F(TMLookup, ATMWithoutFilesFindsNothing)
{
  CT_TranslationMemory o_Bare(nullptr, static_cast<const CT_String*>(nullptr));
  auto* pco_Document = new CT_TURecord(&o_Bare);
  pco_Document->v_SetSourceSegment("The printer is out of paper.");
  // Setting up a record of such a TM leaves an error (50052) of its own;
  // the lookups are what is checked here.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_TUMatch o_Match(pco_Document, new CT_TURecord(&o_Bare));
  CT_MatrixHits o_Hits(10);
  EXPECT_EQ(o_Bare.n_FindExact(&o_Match, &o_Hits, 70, 5), 0u);
  EXPECT_EQ(o_Bare.n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 0), 0u);
  EXPECT_EQ(o_Hits.n_GetHits(), 0u);
  unsigned n_Count = 1;
  const CT_UString o_Key(u"key");
  o_Bare.po_SearchIdentity(&o_Key, 8, &n_Count);
  EXPECT_EQ(n_Count, 0u);
  EXPECT_EQ(sn_Error(), 0u);
}
