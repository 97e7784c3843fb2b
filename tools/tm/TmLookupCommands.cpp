// qlx-tm lookup (TmTool.cpp).
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/CountText.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/tm/TmTool.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>

namespace tm_tool
{
namespace
{
using t_Clock = std::chrono::steady_clock;

double sr_Seconds(t_Clock::time_point o_Start)
{
  return std::chrono::duration<double>(t_Clock::now() - o_Start).count();
}

unsigned sn_LanguageID(const st_TMLanguage& rso)
{
  return CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub);
}

// Sets a side of the record to the plain text (UTF-8).
void sv_SetPlain(CT_TURecord* pco_Record, std::string_view o_Utf8, const st_TMLanguage& rso_Language)
{
  CT_CString o_Stored;
  CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Utf8), sn_LanguageID(rso_Language), &o_Stored);
  pco_Record->v_SetSegment(o_Stored.qccz_GetString(), rso_Language.n_Primary, rso_Language.n_Sub, true);
}

// The plain text of a parsed side, on one line.
std::string so_Plain(const CT_RTF_Text* pcco_Text)
{
  if (pcco_Text == nullptr)
    return std::string();
  CT_UString o;
  CT_RTF_Text2Plain().v_Emit(pcco_Text, 1, 0, &o, 0, 0);
  std::string o_Text = so_Utf8(o.o_GetText());
  std::replace_if(
    o_Text.begin(), o_Text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return o_Text;
}

// One lookup as the match controller makes it: exact, then (nothing found
// and a minimum below 100) fuzzy. The hits stay in the list.
// With b_IndexOnly (a probe of the fuzzy index): the index's own candidates
// for the query, as many and above the threshold the fuzzy lookup asks for,
// in the index's order with its scores; no exact lookup, no comparison.
struct st_Lookup
{
  unsigned n_Minimum = 70;
  unsigned n_Maximum = 5;
  unsigned n_Length = 255;
  bool b_IndexOnly = false;

  // *pb_Fuzzy tells whether the fuzzy index was asked.
  unsigned n_Find(CT_TranslationMemory* pco_TM, CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, bool* pb_Fuzzy) const
  {
    *pb_Fuzzy = true;
    if (b_IndexOnly)
      return n_FindCandidates(pco_TM, pco_Match, pco_Hits);
    unsigned n = pco_TM->n_FindExact(pco_Match, pco_Hits, n_Minimum, n_Maximum);
    *pb_Fuzzy = n == 0 && n_Minimum < 100 && !CT_ErrorManager::spco_ErrorManager->b_IsPending();
    if (*pb_Fuzzy)
      n = pco_TM->n_FindFuzzy(pco_Match, pco_Hits, n_Minimum, n_Maximum, n_Length);
    return n;
  }

  unsigned n_FindCandidates(CT_TranslationMemory* pco_TM, CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits) const
  {
    const CT_TokenArray* pcco_Tokens = pco_Match->pco_GetDocument()->pcco_GetSourceTokens();
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return 0;
    pco_TM->vv_Lock(CT_DatabaseFile::et_LockRead, 1, 0);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return 0;
    const unsigned n = pco_TM->vn_Find(pcco_Tokens, pco_Hits,
                                       CT_TranslationMemory::sn_FuzzyCandidates(n_Maximum, pco_Hits->n_GetMaxHits()),
                                       CT_TranslationMemory::sn_FuzzyThreshold(n_Minimum), CT_KVTMatrix::et_ScoreDice);
    pco_TM->vv_Unlock(1, 0);
    return n;
  }
};

// A match of a new document TU for the query.
std::unique_ptr<CT_TUMatch> spo_Query(CT_TranslationMemory* pco_TM, std::string_view o_Query)
{
  auto* pco_Document = new CT_TURecord(pco_TM);
  sv_SetPlain(pco_Document, o_Query, pco_TM->pcso_GetSetup()->so_Source);
  return std::make_unique<CT_TUMatch>(pco_Document, new CT_TURecord(pco_TM));
}

// Reads hit n into the found TU and evaluates it: the document TU's target
// is the adapted target.
void sv_Evaluate(CT_TranslationMemory* pco_TM, CT_TUMatch* pco_Match, const CT_MatrixHits* pcco_Hits, unsigned n)
{
  pco_TM->vv_GetRecordAt(pco_Match->pco_GetFound(), pcco_Hits, n);
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    pco_Match->pco_GetDocument()->n_EvaluateMatch(nullptr, 0, 0, pco_Match);
}

// A fuzzy index behind its data file (an import killed before its
// rebuild) lacks rows for the newest units, so fuzzy lookups miss them. An
// open that may write has given them their rows already; a reader cannot:
// it says so on standard error before it answers, and a lookup that asked
// the fuzzy index calls its answer incomplete and ends with status 1
// (sn_Incomplete). *pn_Behind gets the count. A damaged identity index,
// answered for by the data file, is named there too.
int sn_WarnIfBehind(CT_TranslationMemory* pco_TM, const std::string& o_Path, unsigned* pn_Behind)
{
  *pn_Behind = 0;
  if (const std::string o_Identity = so_IdentityDamage(pco_TM, o_Path); !o_Identity.empty())
    std::fprintf(stderr, "qlx-tm: warning: %s: %s\n", o_Path.c_str(), o_Identity.c_str());
  // A damaged fuzzy index is refused by the fuzzy lookup itself.
  if (pco_TM->b_IsIndexDamaged())
    return si_Done;
  const unsigned n_Behind = pco_TM->n_GetRowsBehind();
  if (const int i = sn_ReportError(o_Path))
    return i;
  *pn_Behind = n_Behind;
  if (n_Behind != 0)
    std::fprintf(
      stderr,
      "qlx-tm: warning: %s: the fuzzy index is %s behind the data file (an import is "
      "running or was stopped): fuzzy lookups do not find those units until an open at --level 3 or above, or "
      "`qlx-tm check`, gives them their rows\n",
      o_Path.c_str(), so_Counted(n_Behind, "unit").c_str());
  return si_Done;
}

// The end of a lookup whose fuzzy answers (n_Fuzzy of them) came from an
// index n_Behind units behind: si_Failed with the reason, else si_Done.
int sn_Incomplete(const std::string& o_Path, unsigned n_Behind, unsigned n_Fuzzy)
{
  if (n_Behind == 0 || n_Fuzzy == 0)
    return si_Done;
  std::fprintf(stderr,
               "qlx-tm: %s: incomplete: %s asked an index %s behind the data file, so hits "
               "among those units may be missing\n",
               o_Path.c_str(), so_Counted(n_Fuzzy, "fuzzy lookup").c_str(), so_Counted(n_Behind, "unit").c_str());
  return si_Failed;
}

double sr_PeakRssMB()
{
  rusage so{};
  getrusage(RUSAGE_SELF, &so);
  return static_cast<double>(so.ru_maxrss) / 1024.0;
}

int sn_Batch(CT_TranslationMemory* pco_TM, const st_Lookup& so_Lookup, const st_Arguments& so, double r_OpenSeconds,
             unsigned n_Behind)
{
  std::ifstream o_InFile;
  std::ofstream o_OutFile;
  if (so.o_Last("batch") != "-")
    o_InFile.open(so.o_Last("batch"));
  if (so.o_Last("out") != "-")
    o_OutFile.open(so.o_Last("out"));
  std::istream& o_In = so.o_Last("batch") == "-" ? static_cast<std::istream&>(std::cin) : o_InFile;
  std::ostream& o_Out = so.o_Last("out") == "-" ? static_cast<std::ostream&>(std::cout) : o_OutFile;
  if (!o_In || !o_Out)
  {
    std::fprintf(stderr, "qlx-tm: cannot read %s or write %s\n", so.o_Last("batch").c_str(), so.o_Last("out").c_str());
    return si_Failed;
  }
  o_Out << "qno\tquery\tbest_source\tbest_target\tscore\tn_matches\tms\n";
  std::vector<double> ar_Ms;
  CT_MatrixHits o_Hits(so_Lookup.n_Maximum + 30);
  std::string o_Query;
  unsigned n_Failed = 0, n_Fuzzy = 0;
  while (std::getline(o_In, o_Query))
  {
    if (!o_Query.empty() && o_Query.back() == '\r')
      o_Query.pop_back();
    const t_Clock::time_point o_Start = t_Clock::now();
    auto po_Match = spo_Query(pco_TM, o_Query);
    bool b_Fuzzy = false;
    const unsigned n = so_Lookup.n_Find(pco_TM, po_Match.get(), &o_Hits, &b_Fuzzy);
    n_Fuzzy += b_Fuzzy ? 1 : 0;
    std::string o_Source, o_Target;
    unsigned n_Score = 0;
    if (n != 0 && so_Lookup.b_IndexOnly)
    {
      n_Score = o_Hits.n_GetScoreAt(1);
      pco_TM->vv_GetRecordAt(po_Match->pco_GetFound(), &o_Hits, 1);
      o_Source = so_Plain(po_Match->pco_GetFound()->pco_GetSourceText());
      o_Target = so_Plain(po_Match->pco_GetFound()->pco_GetTargetText());
    }
    else if (n != 0)
    {
      n_Score = o_Hits.n_GetScoreAt(1);
      sv_Evaluate(pco_TM, po_Match.get(), &o_Hits, 1);
      o_Source = so_Plain(po_Match->pco_GetFound()->pco_GetSourceText());
      o_Target = so_Plain(po_Match->pco_GetDocument()->pco_GetTargetText());
    }
    const double r_Ms = sr_Seconds(o_Start) * 1000.0;
    // A query that fails is reported on standard error and its row says
    // "error" in place of the score and the count: it is no answer of 0
    // hits, and the batch ends with status 1.
    const bool b_Failed = sn_ReportError("query " + std::to_string(ar_Ms.size() + 1)) != si_Done;
    n_Failed += b_Failed ? 1 : 0;
    ar_Ms.push_back(r_Ms);
    std::string o_Shown = o_Query;
    std::replace(o_Shown.begin(), o_Shown.end(), '\t', ' ');
    char ac_Ms[32];
    std::snprintf(ac_Ms, sizeof ac_Ms, "%.3f", r_Ms);
    o_Out << ar_Ms.size() << '\t' << o_Shown << '\t';
    if (b_Failed)
      o_Out << "\t\terror\terror";
    else
      o_Out << o_Source << '\t' << o_Target << '\t' << n_Score << '\t' << n;
    o_Out << '\t' << ac_Ms << '\n';
  }
  std::vector<double> ar_Sorted = ar_Ms;
  std::sort(ar_Sorted.begin(), ar_Sorted.end());
  const size_t n_Queries = ar_Sorted.size();
  const double r_Median = n_Queries == 0  ? 0.0
                          : n_Queries % 2 ? ar_Sorted[n_Queries / 2]
                                          : (ar_Sorted[n_Queries / 2 - 1] + ar_Sorted[n_Queries / 2]) / 2.0;
  const double r_Mean = n_Queries == 0 ? 0.0 : std::accumulate(ar_Sorted.begin(), ar_Sorted.end(), 0.0) / n_Queries;
  const double r_P99 = n_Queries == 0 ? 0.0 : ar_Sorted[std::min(n_Queries - 1, (n_Queries * 99 + 99) / 100 - 1)];
  o_Out.flush();
  std::fprintf(
    so.o_Last("out") == "-" ? stderr : stdout,
    "QLX_LOOKUP tm_units=%u queries=%zu open_s=%.3f median_ms=%.3f mean_ms=%.3f p99_ms=%.3f "
    "peak_rss_mb=%.1f%s\n",
    pco_TM->pcco_GetDataFile()->vn_GetRecordCount(), n_Queries, r_OpenSeconds, r_Median, r_Mean, r_P99, sr_PeakRssMB(),
    n_Behind != 0 && n_Fuzzy != 0 ? (" incomplete fuzzy_index_behind=" + std::to_string(n_Behind)).c_str() : "");
  if (n_Failed != 0)
  {
    std::fprintf(stderr, "qlx-tm: %u of %zu queries failed (their rows say \"error\")\n", n_Failed, n_Queries);
    return si_Failed;
  }
  return sn_Incomplete(so.o_Last("batch"), n_Behind, n_Fuzzy);
}
}  // namespace

int sn_Lookup(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"password", "user", "minimum", "maximum", "length", "batch", "out", "level", "index"},
                {}, &so))
    return si_Usage;
  const bool b_Batch = so.b_Has("batch");
  if (so.ao_Positional.size() != (b_Batch ? 1u : 2u) || (b_Batch && !so.b_Has("out")))
    return si_Usage;
  if (so.b_Has("index") && so.o_Last("index") != "only")
  {
    std::fprintf(stderr, "qlx-tm: --index %s: the one value is \"only\"\n", so.o_Last("index").c_str());
    return si_Usage;
  }
  st_Lookup so_Lookup;
  unsigned n_Level = 0;
  // A batch holds the TM for itself (as the analysis does): no locks per
  // lookup. A single lookup shares it.
  if (!sb_Number(so, "minimum", 70, 0, 100, &so_Lookup.n_Minimum) ||
      !sb_Number(so, "maximum", 5, 1, 1000, &so_Lookup.n_Maximum) ||
      !sb_Number(so, "length", 255, 1, 65535, &so_Lookup.n_Length) ||
      !sb_Number(so, "level",
                 b_Batch ? CT_TranslationMemory::si_LevelExclusive : CT_TranslationMemory::si_LevelReadOnly,
                 CT_TranslationMemory::si_LevelReadOnlyFile, CT_TranslationMemory::si_LevelSuperuser, &n_Level))
    return si_Usage;
  so_Lookup.b_IndexOnly = so.b_Has("index");
  const int i_Level = static_cast<int>(n_Level);

  const t_Clock::time_point o_Open = t_Clock::now();
  CT_Watch o_Watch(false);
  auto po = spo_Open(so, i_Level, &o_Watch);
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  const double r_OpenSeconds = sr_Seconds(o_Open);
  unsigned n_Behind = 0;
  if (const int i = sn_WarnIfBehind(po.get(), so.ao_Positional[0], &n_Behind))
    return i;
  if (b_Batch)
  {
    const int i = sn_Batch(po.get(), so_Lookup, so, r_OpenSeconds, n_Behind);
    sv_WarnIfWordListWorn(po.get());
    po->vv_Close();
    return i != 0 ? i : sn_ReportError(so.ao_Positional[0]);
  }

  const t_Clock::time_point o_Start = t_Clock::now();
  auto po_Match = spo_Query(po.get(), so.ao_Positional[1]);
  CT_MatrixHits o_Hits(so_Lookup.n_Maximum + 30);
  bool b_Fuzzy = false;
  const unsigned n = so_Lookup.n_Find(po.get(), po_Match.get(), &o_Hits, &b_Fuzzy);
  const double r_Ms = sr_Seconds(o_Start) * 1000.0;
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  // A word list read past damage answers without the words it lost.
  sv_WarnIfWordListWorn(po.get());
  // An answer from an index that lacks units says so in its first line.
  const bool b_Incomplete = b_Fuzzy && n_Behind != 0;
  std::printf("%s in %.2f ms (minimum %u, maximum %u)%s\n", so_Counted(n, "hit").c_str(), r_Ms, so_Lookup.n_Minimum,
              so_Lookup.n_Maximum,
              b_Incomplete ? ("; incomplete: the fuzzy index is " + so_Counted(n_Behind, "unit") + " behind").c_str()
                           : "");
  for (unsigned i = 1; i <= n && so_Lookup.b_IndexOnly; ++i)
  {
    po->vv_GetRecordAt(po_Match->pco_GetFound(), &o_Hits, i);
    if (const int i_Error = sn_ReportError("hit " + std::to_string(i)))
      return i_Error;
    std::printf("%u. index %u, row %u\n   source: %s\n", i, o_Hits.n_GetScoreAt(i), o_Hits.n_GetRowAt(i),
                so_Plain(po_Match->pco_GetFound()->pco_GetSourceText()).c_str());
  }
  for (unsigned i = 1; i <= n && !so_Lookup.b_IndexOnly; ++i)
  {
    sv_Evaluate(po.get(), po_Match.get(), &o_Hits, i);
    if (const int i_Error = sn_ReportError("hit " + std::to_string(i)))
      return i_Error;
    CT_UString o_Description;
    po_Match->v_MakeDescription(&o_Description, 0);
    std::printf("%u. net %d, raw %d, lookup %u: %s\n   source: %s\n   target: %s\n", i, po_Match->n_GetScore(),
                po_Match->i_GetValue(), o_Hits.n_GetScoreAt(i), so_Utf8(o_Description.o_GetText()).c_str(),
                so_Plain(po_Match->pco_GetFound()->pco_GetSourceText()).c_str(),
                so_Plain(po_Match->pco_GetDocument()->pco_GetTargetText()).c_str());
  }
  po->vv_Close();
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  return sn_Incomplete(so.ao_Positional[0], n_Behind, b_Fuzzy ? 1 : 0);
}
}  // namespace tm_tool
