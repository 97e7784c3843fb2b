// CT_TranslationMemory: exact and fuzzy lookup of a document TU, and the
// user penalties they charge (TranslationMemory.h).
//
// Both lookups score their candidates in the hit list itself: each score
// becomes the match value after penalties (0: dropped), then the list is
// sorted, counted and cut. The exact lookup holds the read lock through its
// scoring; the fuzzy lookup of a shared TM reads every candidate record
// under the lock and scores them after releasing it.
//
// A candidate whose record is missing or damaged (a stale index entry)
// scores 0 and the lookup goes on; every other error ends the lookup with
// the error pending.
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/FormatSubstitute.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
// An exact candidate is kept from this value on, whatever the minimum.
constexpr unsigned sn_ExactFloor = 92;
// The generation of a list merged from looks that met different ones: no
// set has it, so no record is read by its hits.
constexpr uint64_t sn_MixedGenerations = UINT64_MAX;

// True (and the error cleared) when the pending error says the record is
// missing or damaged.
bool sb_SkipBadRecord()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsPending())
    return false;
  const uint32_t n_Code = pco_Errors->n_GetErrorCode();
  if (n_Code != es_AppEmptySegment && n_Code != es_AppInconsistentData && n_Code != CT_DatabaseError::sn_NoRecord)
    return false;
  pco_Errors->v_ClearError();
  return true;
}

// v less the formatting penalty of the candidate: one penalty for each
// formatting difference between the document source and the found source
// that cannot be carried into the found target; 0 when that eats v.
unsigned sn_LessFormatting(unsigned v, unsigned n_Penalty, CT_TURecord* pco_Document, CT_TURecord* pco_Found)
{
  if (n_Penalty == 0)
    return v;
  const CT_RTF_Text* pcco_Document = pco_Document->pco_GetSourceText();
  const CT_RTF_Text* pcco_Source = pco_Found->pco_GetSourceText();
  // The found TU is read anew for the next candidate, so its parsed target
  // may take the carried formatting.
  auto* pco_Target = const_cast<CT_RTF_Text*>(pco_Found->pco_GetTargetText());
  QLX_RETURN_IF_ERROR(0);
  const uint64_t f = CT_RTF_FormatSubstitute().n_Substitute(pcco_Document, pcco_Source, pco_Target, nullptr);
  QLX_RETURN_IF_ERROR(0);
  const uint64_t n_Cost = f * n_Penalty;
  return n_Cost < v ? v - static_cast<unsigned>(n_Cost) : 0;
}

// How far an exact candidate's source is from the document's: the tokens
// that differ (variable values substituted), then the characters of the
// stored texts (Levenshtein, both texts cut to 256 bytes). Candidates of
// one value are ordered by it, so that the TU stored as the document
// writes it comes before those whose values had to be substituted, and
// before those that differ in what the tokens do not hold (blanks).
struct st_Distance
{
  unsigned n_Tokens = 0;
  unsigned n_Characters = 0;
  bool operator<(const st_Distance& o) const
  {
    return n_Tokens != o.n_Tokens ? n_Tokens < o.n_Tokens : n_Characters < o.n_Characters;
  }
};

unsigned sn_EditDistance(std::string_view a, std::string_view b)
{
  a = a.substr(0, 256);
  b = b.substr(0, 256);
  // A prefix or suffix both share changes no distance: only the middles are compared.
  const size_t n_Prefix = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  a.remove_prefix(n_Prefix);
  b.remove_prefix(n_Prefix);
  const size_t n_Suffix =
    static_cast<size_t>(std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());
  a.remove_suffix(n_Suffix);
  b.remove_suffix(n_Suffix);
  std::vector<unsigned> an(b.size() + 1);
  for (unsigned j = 0; j <= b.size(); ++j)
    an[j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
  {
    unsigned n_Diagonal = an[0];
    an[0] = static_cast<unsigned>(i);
    for (size_t j = 1; j <= b.size(); ++j)
    {
      const unsigned n = std::min({an[j] + 1, an[j - 1] + 1, n_Diagonal + (a[i - 1] != b[j - 1] ? 1u : 0u)});
      n_Diagonal = an[j];
      an[j] = n;
    }
  }
  return an[b.size()];
}

// The edit distance of many texts from one: Myers' bit-parallel
// Levenshtein, one 64-bit step per character of the other text, when the
// one is at most 64 bytes long (a short sentence's stored source); else
// sn_EditDistance. Both texts are cut to 256 bytes, as there.
class ct_NearText
{
public:
  explicit ct_NearText(std::string_view o_Text) : m_o_Text(o_Text.substr(0, 256))
  {
    if (m_o_Text.size() > 64)
      return;
    for (size_t i = 0; i < m_o_Text.size(); ++i)
      m_an_Positions[static_cast<unsigned char>(m_o_Text[i])] |= uint64_t{1} << i;
  }

  unsigned n_Distance(std::string_view o_Other) const
  {
    o_Other = o_Other.substr(0, 256);
    const size_t m = m_o_Text.size();
    if (m > 64)
      return sn_EditDistance(m_o_Text, o_Other);
    if (m == 0)
      return static_cast<unsigned>(o_Other.size());
    // Pv/Mv: the vertical differences +1/-1 of the column, a bit a row.
    uint64_t n_Pv = ~uint64_t{0}, n_Mv = 0;
    const uint64_t n_Last = uint64_t{1} << (m - 1);
    unsigned n = static_cast<unsigned>(m);
    for (const char c : o_Other)
    {
      const uint64_t n_Eq = m_an_Positions[static_cast<unsigned char>(c)];
      const uint64_t n_Xv = n_Eq | n_Mv;
      const uint64_t n_Xh = (((n_Eq & n_Pv) + n_Pv) ^ n_Pv) | n_Eq;
      uint64_t n_Ph = n_Mv | ~(n_Xh | n_Pv);
      uint64_t n_Mh = n_Pv & n_Xh;
      if (n_Ph & n_Last)
        ++n;
      else if (n_Mh & n_Last)
        --n;
      // The top row steps by +1: the distance from the empty prefix.
      n_Ph = (n_Ph << 1) | 1;
      n_Mh <<= 1;
      n_Pv = n_Mh | ~(n_Xv | n_Ph);
      n_Mv = n_Ph & n_Xv;
    }
    return n;
  }

private:
  std::string_view m_o_Text;
  uint64_t m_an_Positions[256] = {};
};

// How many characters the found source differs from the document's
// (stored texts, cut as sn_EditDistance cuts them).
unsigned sn_CharacterDistance(const CT_TURecord* pcco_Document, const CT_TURecord* pcco_Found)
{
  const char* pcc_A = pcco_Document->pc_GetSourceSegment();
  const char* pcc_B = pcco_Found->pc_GetSourceSegment();
  return pcc_A != nullptr && pcc_B != nullptr ? sn_EditDistance(pcc_A, pcc_B) : 0;
}

// The character distances of hits 1..n from the document whose score
// another of them shares (0 for the rest: a distance only orders equal
// scores). ao_Sources[i] holds hit i's stored source, or nothing for a hit
// without one.
std::vector<unsigned> san_TieDistances(const CT_MatrixHits* pcco_Hits, unsigned n,
                                       const std::vector<std::optional<std::string>>& ao_Sources,
                                       const CT_TURecord* pcco_Document)
{
  std::vector<unsigned> an_Distances(n + 1);
  const char* pcc_Document = pcco_Document->pc_GetSourceSegment();
  if (pcc_Document == nullptr)
    return an_Distances;
  std::map<unsigned, unsigned> an_Count;
  for (unsigned i = 1; i <= n; ++i)
    ++an_Count[pcco_Hits->n_GetScoreAt(i)];
  for (unsigned i = 1; i <= n; ++i)
    if (ao_Sources[i] && an_Count[pcco_Hits->n_GetScoreAt(i)] > 1)
      an_Distances[i] = sn_EditDistance(pcc_Document, *ao_Sources[i]);
  return an_Distances;
}

st_Distance so_Distance(const CT_TURecord* pcco_Document, const CT_TURecord* pcco_Found)
{
  st_Distance so;
  const CT_TokenArray* pcco_A = pcco_Document->pcco_GetSourceTokens();
  const CT_TokenArray* pcco_B = pcco_Found->pcco_GetSourceTokens();
  for (unsigned n = 1; n <= std::min(pcco_A->n_GetCount(), pcco_B->n_GetCount()); ++n)
    so.n_Tokens += pcco_A->pcco_GetAt(n)->vb_IsEqual(pcco_B->pcco_GetAt(n)) ? 0 : 1;
  so.n_Characters = sn_CharacterDistance(pcco_Document, pcco_Found);
  return so;
}

// Sorts hits 1..n by score, highest first, and hits of one score by their
// distance from the document (ad_Distance[i] for hit i), nearest first.
template <typename t_Distance>
void sv_SortNearestFirst(CT_MatrixHits* pco_Hits, unsigned n, const std::vector<t_Distance>& ad_Distance)
{
  std::vector<unsigned> an_Order(n);
  std::iota(an_Order.begin(), an_Order.end(), 1u);
  const st_MatrixHit* pcso_Hits = pco_Hits->paso_GetHits();
  std::stable_sort(an_Order.begin(), an_Order.end(), [&](unsigned a, unsigned b) {
    if (pcso_Hits[a - 1].n_Score != pcso_Hits[b - 1].n_Score)
      return pcso_Hits[a - 1].n_Score > pcso_Hits[b - 1].n_Score;
    return ad_Distance[a] < ad_Distance[b];
  });
  std::vector<st_MatrixHit> aso_Sorted;
  aso_Sorted.reserve(n);
  for (unsigned i : an_Order)
    aso_Sorted.push_back(pcso_Hits[i - 1]);
  std::copy(aso_Sorted.begin(), aso_Sorted.end(), pco_Hits->paso_GetHits());
}

// For each token of a source after the first, whether white space stands
// between it and the token before in the segment's plain text (how much
// does not count, nor what stands before the first). Tokens hold no
// blanks: two sources of equal tokens may still differ in where their
// blanks stand ("rgb(255, 0, 0)" and "rgb(255, 0 ,0)"), and then neither
// translation is the other's.
std::vector<bool> sab_BlankBefore(const CT_TokenArray* pcco_Tokens)
{
  const std::u16string_view o_Plain = pcco_Tokens->pcco_GetString()->o_GetText();
  std::vector<bool> ab(pcco_Tokens->n_GetCount());
  size_t n_At = 0;
  for (unsigned t = 1; t <= pcco_Tokens->n_GetCount(); ++t)
  {
    const std::u16string_view o_Token = pcco_Tokens->pcco_GetAt(t)->vpcco_GetString()->o_GetText();
    const size_t n_Found = o_Token.empty() ? std::u16string_view::npos : o_Plain.find(o_Token, n_At);
    if (n_Found == std::u16string_view::npos)
      continue;
    const std::u16string_view o_Gap = o_Plain.substr(n_At, n_Found - n_At);
    ab[t - 1] = t > 1 && std::any_of(o_Gap.begin(), o_Gap.end(), CT_CharProperties::sb_IsSpace);
    n_At = n_Found + o_Token.size();
  }
  return ab;
}

// True when the found source has the document's tokens but white space
// between other tokens.
bool sb_BlanksDiffer(const CT_TURecord* pcco_Document, const CT_TURecord* pcco_Found)
{
  const CT_TokenArray* pcco_A = pcco_Document->pcco_GetSourceTokens();
  const CT_TokenArray* pcco_B = pcco_Found->pcco_GetSourceTokens();
  return pcco_A->n_GetCount() == pcco_B->n_GetCount() && sab_BlankBefore(pcco_A) != sab_BlankBefore(pcco_B);
}

// The match's document TU (null when it has none), its found TU made
// first when the match has none.
// A TM made without a file name has no data file and no indexes: it holds
// no TU, and a lookup in it finds nothing.
bool sb_HasFiles(const CT_TranslationMemory* pcco_TM)
{
  return pcco_TM->pcco_GetDataFile() != nullptr && pcco_TM->pcco_GetIdentityMap() != nullptr &&
         pcco_TM->pcco_GetMatrix() != nullptr;
}

CT_TURecord* spco_Prepare(CT_TranslationMemory* pco_TM, CT_TUMatch* pco_Match)
{
  CT_TURecord* pco_Document = pco_Match->pco_GetDocument();
  if (pco_Document != nullptr && pco_Match->pco_GetFound() == nullptr)
    pco_Match->v_SetRecords(pco_Document, new CT_TURecord(pco_TM));
  return pco_Document;
}

// The sort, count and cut both lookups end with.
unsigned sn_Finish(CT_MatrixHits* pco_Hits, unsigned n_Maximum)
{
  pco_Hits->v_Sort();
  unsigned n = pco_Hits->n_ComputeHits();
  if (n > n_Maximum)
  {
    n = n_Maximum;
    pco_Hits->v_SetHits(n);
  }
  return n;
}

// Sorts hits 1..n of a list of the lookup's own as sv_SortNearestFirst
// does and ends the caller's list with the best of them: as many as it has
// room for, sorted, counted and cut.
template <typename t_Distance>
unsigned sn_KeepNearestFirst(CT_MatrixHits* pco_All, unsigned n, const std::vector<t_Distance>& ad_Distance,
                             CT_MatrixHits* pco_Hits, unsigned n_Maximum)
{
  sv_SortNearestFirst(pco_All, n, ad_Distance);
  const unsigned n_Kept = std::min(pco_All->n_ComputeHits(), pco_Hits->n_GetMaxHits());
  pco_Hits->v_Set();
  std::copy_n(pco_All->paso_GetHits(), n_Kept, pco_Hits->paso_GetHits());
  return sn_Finish(pco_Hits, n_Maximum);
}

// Keeps of the records read (the empty ones are not) the n_Nearest whose
// sources are nearest the document's by characters, and empties the rest.
// The sources are read from the bytes as the document's record would read
// them (no record is set up for that); bytes that are not a TU are emptied.
void sv_KeepNearest(const CT_TURecord* pcco_Document, std::vector<CT_Buffer>* pao_Records, unsigned n_Nearest)
{
  const char* pcc_Document = pcco_Document->pc_GetSourceSegment();
  if (pcc_Document == nullptr)
    return;
  const ct_NearText o_Near(pcc_Document);
  std::vector<std::pair<unsigned, unsigned>> aso_Distances;  // distance, index
  for (unsigned i = 0; i < pao_Records->size(); ++i)
  {
    const CT_Buffer& o_Bytes = (*pao_Records)[i];
    if (o_Bytes.n_GetSize() == 0)
      continue;
    if (!pcco_Document->b_TakesRecord(&o_Bytes))
    {
      (*pao_Records)[i].v_SetSize(0);
      continue;
    }
    const char* pcc_Source = pcco_Document->pc_GetSourceSegmentOf(&o_Bytes);
    aso_Distances.emplace_back(pcc_Source != nullptr ? o_Near.n_Distance(pcc_Source) : ~0u, i);
  }
  if (aso_Distances.size() <= n_Nearest)
    return;
  std::nth_element(aso_Distances.begin(), aso_Distances.begin() + n_Nearest, aso_Distances.end());
  for (auto it = aso_Distances.begin() + n_Nearest; it != aso_Distances.end(); ++it)
    (*pao_Records)[it->second].v_SetSize(0);
}
}  // namespace

unsigned CT_TranslationMemory::n_GetUserPenaltyKind(const CT_String* pcco_User) const
{
  return m_pco_PenaltyUsers != nullptr ? m_pco_PenaltyUsers->n_Get(pcco_User) : 0;
}

unsigned CT_TranslationMemory::sn_FuzzyCandidates(unsigned n_Maximum, unsigned n_Capacity)
{
  unsigned n = n_Maximum;
  if (n_Maximum <= 2)
    n = 5;
  else if (n_Maximum <= 5)
    n = 10;
  else if (n_Maximum <= 10)
    n = 20;
  else if (n_Maximum <= 29)
    n = 30;
  return std::min(n, n_Capacity);
}

unsigned CT_TranslationMemory::sn_FuzzyThreshold(unsigned n_Minimum)
{
  const unsigned n = n_Minimum - n_Minimum / 5;
  return std::max(n, 30u);
}

std::unique_ptr<CT_MatrixHits> CT_TranslationMemory::po_SearchIdentity(const CT_String* pcco_Key, unsigned n_Capacity,
                                                                       unsigned* pn_Count)
{
  std::unique_ptr<CT_MatrixHits> po_Hits;
  for (;;)
  {
    po_Hits = std::make_unique<CT_MatrixHits>(n_Capacity);
    *pn_Count = pcco_Key != nullptr && sb_HasFiles(this) ? n_SearchIdentity(po_Hits.get(), pcco_Key) : 0;
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      *pn_Count = 0;
      return po_Hits;
    }
    if (*pn_Count < n_Capacity || n_Capacity >= sn_IdentityMaxCapacity)
      return po_Hits;
    n_Capacity *= 4;
  }
}

unsigned CT_TranslationMemory::n_FindExact(CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, unsigned n_Minimum,
                                           unsigned n_Maximum)
{
  const std::lock_guard o_Turn(m_o_LookupMutex);
  if (!sb_HasFiles(this))
  {
    pco_Hits->v_Set();
    return 0;
  }
  CT_TURecord* pco_Document = spco_Prepare(this, pco_Match);
  if (pco_Document == nullptr)
    return 0;
  CT_TURecord* pco_Found = pco_Match->pco_GetFound();
  const CT_String* pcco_Key = pco_Document->vpcco_GetIdentityKey();
  const CT_TokenArray* pcco_Tokens = pco_Document->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR(0);
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 1);
  QLX_RETURN_IF_ERROR(0);
  const uint64_t n_Generation = n_GetRecordGeneration();
  n_Minimum = std::max(n_Minimum, sn_ExactFloor);

  // Every TU stored under the key, however many: a sentence stored in many
  // variants must not hide the one that matches exactly.
  unsigned n_Candidates = 0;
  const std::unique_ptr<CT_MatrixHits> po_All =
    po_SearchIdentity(pcco_Key, std::max(sn_IdentityFirstCapacity, pco_Hits->n_GetMaxHits()), &n_Candidates);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    vv_Unlock(0, 1);
    pco_Hits->v_Set();
    return 0;
  }
  if (n_Candidates == 0)
  {
    vv_Unlock(0, 1);
    pco_Hits->v_Set();
    return 0;
  }

  CT_TokenDiff* pco_Diff = pco_Match->pco_GetDiff();
  pco_Diff->v_Set(pcco_Tokens, pcco_Tokens, m_pco_SourceTools);
  const unsigned n_Tokens = pcco_Tokens->n_GetCount();
  std::vector<st_Distance> aso_Distances(n_Candidates + 1);
  for (unsigned i = 1; i <= n_Candidates; ++i)
  {
    for (unsigned p = n_Tokens; p >= 1; --p)
    {
      pco_Diff->v_SetDiff1At(CT_TokenDiff::es_Aligned, p, p);
      pco_Diff->v_SetDiff2At(CT_TokenDiff::es_Aligned, p, p);
    }
    vv_GetRecordAt(pco_Found, po_All.get(), i);
    unsigned v = 0;
    if (!sb_SkipBadRecord())
    {
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        break;
      v = pco_Document->n_ExactValue(pco_Found, pco_Diff);
      // A source whose blanks stand elsewhere is no exact match: one point
      // less, so that a translation at 100 does not take it and a source
      // written as the document's comes first.
      if (v != 0 && sb_BlanksDiffer(pco_Document, pco_Found))
        --v;
      if (v != 0 && pco_Found->pc_GetTargetSegment() != nullptr)
      {
        v = pco_Match->n_ApplyPenalties(v, n_Minimum, &m_so_Penalties, m_i_UserPenaltySwitch != 0);
        if (v < n_Minimum)
          v = 0;
        else
        {
          v = sn_LessFormatting(v, m_so_Penalties.n_Formatting, pco_Document, pco_Found);
          if (v < n_Minimum)
            v = 0;
          else
            aso_Distances[i] = so_Distance(pco_Document, pco_Found);
        }
      }
      else
        v = 0;
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        break;
    }
    po_All->v_SetScoreAt(v, i);
  }
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    vv_Unlock(0, 1);
    pco_Hits->v_Set();
    return 0;
  }
  vv_Unlock(0, 1);

  // Best value first; among equal values the candidate nearest the
  // document; the best ones go into the caller's list.
  const unsigned n_Kept = sn_KeepNearestFirst(po_All.get(), n_Candidates, aso_Distances, pco_Hits, n_Maximum);
  pco_Hits->v_SetGeneration(n_Generation);
  return n_Kept;
}

unsigned CT_TranslationMemory::n_ScoreFuzzy(CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, unsigned n_Candidates,
                                            unsigned n_Threshold, unsigned n_Minimum, const CT_MatrixHits* pcco_Known,
                                            std::vector<std::optional<std::string>>* pao_Sources,
                                            CT_KVTMatrix::et_ScoringMode eo_Mode, unsigned n_Nearest, bool b_Found)
{
  CT_TURecord* pco_Document = pco_Match->pco_GetDocument();
  CT_TURecord* pco_Found = pco_Match->pco_GetFound();
  const CT_TokenArray* pcco_Tokens = pco_Document->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR(0);
  vv_Lock(CT_DatabaseFile::et_LockRead, 1, 0);
  QLX_RETURN_IF_ERROR(0);
  const uint64_t n_Generation = n_GetRecordGeneration();
  const unsigned g =
    b_Found ? pco_Hits->n_GetHits() : vn_Find(pcco_Tokens, pco_Hits, n_Candidates, n_Threshold, eo_Mode);
  pco_Hits->v_SetGeneration(n_Generation);
  // Candidates scored before are not read again; they score 0 here.
  const auto b_Known = [&](unsigned i) {
    return pcco_Known != nullptr && pcco_Known->n_GetHit(pco_Hits->n_GetReferenceAt(i)) != 0;
  };
  // Every candidate is read before any is judged: a shared TM then lets go
  // of the lock, a look that compares only the candidates nearest by
  // characters picks them, and one batch costs less than a read each (a
  // weak query reads a hundred or more).
  const bool b_Shared = !b_IsExclusive();
  std::vector<CT_Buffer> ao_Records;
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    // Every candidate not scored before is read in one batch; each is
    // then judged in list order as if read alone.
    ao_Records.resize(g);
    std::vector<unsigned> an_Hits, an_References;
    std::vector<CT_Buffer*> apco_Records;
    for (unsigned i = 1; i <= g; ++i)
      if (!b_Known(i))
      {
        an_Hits.push_back(i);
        an_References.push_back(pco_Hits->n_GetReferenceAt(i));
        apco_Records.push_back(&ao_Records[i - 1]);
      }
    pcco_GetDataFile()->vv_GetRecords(an_References.data(), static_cast<unsigned>(an_References.size()),
                                      apco_Records.data(), [&](unsigned k) {
                                        const unsigned i = an_Hits[k];
                                        // A hit whose unit is missing shows a damaged fuzzy index.
                                        if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
                                          v_CheckRowHit(pco_Hits, i, nullptr);
                                        if (sb_SkipBadRecord())
                                          ao_Records[i - 1].v_SetSize(0);
                                        return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
                                      });
  }
  if (b_Shared || CT_ErrorManager::spco_ErrorManager->b_IsPending())
    vv_Unlock(1, 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco_Hits->v_Set();
    return 0;
  }
  if (n_Nearest != 0)
    sv_KeepNearest(pco_Document, &ao_Records, n_Nearest);

  CT_TokenDiff* pco_Diff = pco_Match->pco_GetDiff();
  pao_Sources->assign(g + 1, std::nullopt);
  for (unsigned i = 1; i <= g; ++i)
  {
    bool b_Loaded = !b_Known(i) && ao_Records[i - 1].n_GetSize() != 0;
    if (b_Loaded)
    {
      pco_Found->v_SetReference(pco_Hits->n_GetReferenceAt(i));
      pco_Found->vv_SetRecord(&ao_Records[i - 1]);
      v_CheckRowHit(pco_Hits, i, pco_Found);
    }
    if (b_Loaded && sb_SkipBadRecord())
      b_Loaded = false;
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      break;
    unsigned v = 0;
    if (b_Loaded && pco_Found->pc_GetTargetSegment() != nullptr)
    {
      const CT_TokenArray* pcco_FoundTokens = pco_Found->pcco_GetSourceTokens();
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        break;
      pco_Diff->v_Set(pcco_Tokens, pcco_FoundTokens, m_pco_SourceTools);
      v = pco_Diff->n_Diff();
      // Only a token-identical candidate pays for its formatting.
      if (v == 100)
        v = sn_LessFormatting(v, m_so_Penalties.n_Formatting, pco_Document, pco_Found);
      if (v == 100 && sb_BlanksDiffer(pco_Document, pco_Found))
        v = 99;
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        break;
      v = pco_Match->n_ApplyPenalties(v, n_Minimum, &m_so_Penalties, m_i_UserPenaltySwitch != 0);
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        break;
      if (v < n_Minimum)
        v = 0;
      else if (const char* pcc_Source = pco_Found->pc_GetSourceSegment())
        (*pao_Sources)[i].emplace(pcc_Source);
    }
    pco_Hits->v_SetScoreAt(v, i);
  }
  if (!b_Shared)
    vv_Unlock(1, 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco_Hits->v_Set();
    return 0;
  }
  return g;
}

unsigned CT_TranslationMemory::n_FindFuzzy(CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, unsigned n_Minimum,
                                           unsigned n_Maximum, unsigned, CT_KVTMatrix::et_ScoringMode eo_Mode)
{
  const std::lock_guard o_Turn(m_o_LookupMutex);
  if (!sb_HasFiles(this) || b_RefuseForIndexDamage())
  {
    pco_Hits->v_Set();
    return 0;
  }
  CT_TURecord* pco_Document = spco_Prepare(this, pco_Match);
  if (pco_Document == nullptr)
    return 0;
  const CT_TokenArray* pcco_Tokens = pco_Document->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR(0);
  // Every look finds by the document's tokens: its key is made once.
  const CT_QueryScope o_Query(this, pcco_Tokens);
  const unsigned n_Candidates = sn_FuzzyCandidates(n_Maximum, pco_Hits->n_GetMaxHits());
  const unsigned n_Threshold = sn_FuzzyThreshold(n_Minimum);

  // A short sentence whose candidates all came out weak asks the fuzzy
  // index for more: the index ranks rows by weighted shared words, and in a
  // sentence of a few words two rare words replaced leave the right TU
  // behind rows that share one of those rare words and little else. Still
  // weak, it asks once more with half the threshold: the right TU may share
  // with the query only light words (articles, prepositions, placeholders)
  // and score below the threshold in the index, while the comparison, which
  // counts every token, finds it the nearest.
  // A very short sentence still without a fair candidate, when the caller
  // takes weak ones, looks last by its text: the index gives the rows that
  // hold the largest share of the query's words, whatever else they hold
  // (its Dice score would rank the short rows first), those of the query's
  // length first; of these the ones nearest the document by characters are
  // compared. A right TU that shares with the query one content word and
  // its light words ("Insert at cursor position" for "refuse at flipping
  // position") is among them: its words stand where the query's stand.
  // Each look's rows are scored as the first ones (those scored already are
  // not read again), and the best of all go into the list.
  const unsigned n_Tokens = pcco_Tokens->n_GetCount();
  const bool b_Short = n_Tokens <= sn_ShortSentence;
  const bool b_ByText = n_Minimum < sn_SequenceValue && n_Tokens <= sn_SequenceTokens;
  struct st_Look
  {
    unsigned n_Candidates;
    unsigned n_Threshold;
    CT_KVTMatrix::et_ScoringMode eo_Mode;
    unsigned n_Nearest;  // 0: compare every row; else the n nearest by text
    unsigned n_Weak;     // the look is made while the best value is below it
  };
  // The wider looks are made only when the first one filled its list
  // (n_Weak set to 0 below otherwise).
  st_Look aso_Looks[] = {{n_Candidates * sn_WiderGather, n_Threshold, eo_Mode, 0, b_Short ? sn_WeakValue : 0},
                         {n_Candidates * sn_LowGather, n_Threshold / 2, eo_Mode, 0, b_Short ? sn_WeakValue : 0},
                         {sn_SequenceGather, sn_SequenceThreshold, CT_KVTMatrix::et_ScoreQuery, sn_SequenceNearest,
                          b_ByText ? sn_SequenceValue : 0}};
  constexpr unsigned sn_Looks = std::size(aso_Looks);
  const auto b_MayLook = [&](unsigned n_Best) {
    return std::any_of(std::begin(aso_Looks), std::end(aso_Looks),
                       [&](const st_Look& so) { return n_Best < so.n_Weak; });
  };

  // A TM held alone finds the first look's rows and those of the wider
  // looks that may follow in one pass over the index: a weak short
  // sentence, the slowest kind of lookup, reads the query's lists once for
  // them instead of twice, and a wider look that turns out not to be needed
  // costs the pass little (the lists are read once for all; each ask gets
  // exactly what it finds alone). The look by text asks alone, when it is
  // made: its low threshold has the pass read every list to its end, which
  // would slow every short sentence that finds a fair candidate first. A
  // shared TM asks at each look, under that look's lock: another writer may
  // change the TM between two looks.
  std::unique_ptr<CT_MatrixHits> apo_Found[sn_Looks];
  const bool b_FoundFirst = b_IsExclusive() && b_Short;
  if (b_FoundFirst)
  {
    CT_MatrixHits* apco_Lists[1 + sn_Looks] = {pco_Hits};
    unsigned an_Counts[1 + sn_Looks] = {n_Candidates}, an_Thresholds[1 + sn_Looks] = {n_Threshold};
    CT_KVTMatrix::et_ScoringMode aeo_Modes[1 + sn_Looks] = {eo_Mode};
    unsigned n_Finds = 1;
    for (unsigned k = 0; k < sn_Looks; ++k)
    {
      if (aso_Looks[k].n_Weak == 0 || aso_Looks[k].n_Nearest != 0)
        continue;  // not to be made, or the look by text
      apo_Found[k] = std::make_unique<CT_MatrixHits>(aso_Looks[k].n_Candidates);
      apco_Lists[n_Finds] = apo_Found[k].get();
      an_Counts[n_Finds] = aso_Looks[k].n_Candidates;
      an_Thresholds[n_Finds] = aso_Looks[k].n_Threshold;
      aeo_Modes[n_Finds++] = aso_Looks[k].eo_Mode;
    }
    vv_FindEach(pcco_Tokens, apco_Lists, an_Counts, an_Thresholds, aeo_Modes, n_Finds);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      pco_Hits->v_Set();
      return 0;
    }
  }

  // Candidates of one value are ordered by their characters' distance from
  // the document: the value counts tokens, and of two sources that differ
  // by as many tokens the one nearer in its text is the better proposal.
  // The sources of the candidates kept are held, and the distances worked
  // out for the values that more than one of them has.
  std::vector<std::optional<std::string>> ao_Sources;
  const unsigned g = n_ScoreFuzzy(pco_Match, pco_Hits, n_Candidates, n_Threshold, n_Minimum, nullptr, &ao_Sources,
                                  eo_Mode, 0, b_FoundFirst);
  QLX_RETURN_IF_ERROR(0);
  unsigned n_Best = 0;
  for (unsigned i = 1; i <= g; ++i)
    n_Best = std::max(n_Best, pco_Hits->n_GetScoreAt(i));
  if (g != n_Candidates)
    aso_Looks[0].n_Weak = aso_Looks[1].n_Weak = 0;
  if (!b_MayLook(n_Best))
  {
    sv_SortNearestFirst(pco_Hits, g, san_TieDistances(pco_Hits, g, ao_Sources, pco_Document));
    return sn_Finish(pco_Hits, n_Maximum);
  }
  unsigned n_Room = g;
  for (const st_Look& so : aso_Looks)
    n_Room += so.n_Candidates;
  CT_MatrixHits o_All(n_Room);
  std::copy_n(pco_Hits->paso_GetHits(), g, o_All.paso_GetHits());
  unsigned n_All = g;
  o_All.v_SetHits(n_All);
  // The looks' lists are stamped each under its own lock: hits of looks
  // made before and after another program rebuilt the TM are never read.
  uint64_t n_Generation = pco_Hits->n_GetGeneration();
  for (unsigned k = 0; k < sn_Looks; ++k)
  {
    const st_Look& so = aso_Looks[k];
    if (n_Best >= so.n_Weak)
      continue;
    CT_MatrixHits o_More(apo_Found[k] ? 0 : so.n_Candidates);
    CT_MatrixHits* pco_More = apo_Found[k] ? apo_Found[k].get() : &o_More;
    std::vector<std::optional<std::string>> ao_MoreSources;
    const unsigned n_More = n_ScoreFuzzy(pco_Match, pco_More, so.n_Candidates, so.n_Threshold, n_Minimum, &o_All,
                                         &ao_MoreSources, so.eo_Mode, so.n_Nearest, apo_Found[k] != nullptr);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      pco_Hits->v_Set();
      return 0;
    }
    if (pco_More->n_GetGeneration() != n_Generation)
      n_Generation = sn_MixedGenerations;
    std::copy_n(pco_More->paso_GetHits(), n_More, o_All.paso_GetHits() + n_All);
    for (unsigned i = 1; i <= n_More; ++i)
    {
      n_Best = std::max(n_Best, pco_More->n_GetScoreAt(i));
      ao_Sources.push_back(std::move(ao_MoreSources[i]));
    }
    n_All += n_More;
    o_All.v_SetHits(n_All);
  }
  const unsigned n_Kept =
    sn_KeepNearestFirst(&o_All, n_All, san_TieDistances(&o_All, n_All, ao_Sources, pco_Document), pco_Hits, n_Maximum);
  pco_Hits->v_SetGeneration(n_Generation);
  return n_Kept;
}
