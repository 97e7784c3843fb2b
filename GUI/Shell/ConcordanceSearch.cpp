// The concordance search (ConcordanceSearch.h).
#include "GUI/Shell/ConcordanceSearch.h"

#include "GUI/Shell/TMSet.h"

#include "Foundation/Database/Matrix/DatabaseMatrix.h"
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <filesystem>

namespace
{
// Reads the shared error manager through its static pointer, so that object has to exist before a
// search runs.
CT_ErrorManager& so_Errors()
{
  return *CT_ErrorManager::spco_ErrorManager;
}

// The path a TM's data file resolves to, for telling whether two TM
// objects are bound to one file set (names differ in case or form).
std::string so_ResolvedPath(const CT_TranslationMemory* pcco_TM)
{
  const CT_WinFile* pcco_File = pcco_TM->pcco_GetFile();
  // A TM without a file object gives an empty path. Two such TMs compare equal in
  // b_PrepareBackground, which then skips the background TM.
  if (!pcco_File)
    return {};
  CT_UString o_Name;
  pcco_File->v_GetName(&o_Name);
  std::error_code o_Error;
  const std::string o_Path = CT_WinFile::so_Resolve(CT_WinFile::so_GetSystemPath(o_Name));
  // The error_code form reports failure without throwing, and the path resolved so far is then
  // used.
  const std::filesystem::path o_Canonical = std::filesystem::weakly_canonical(o_Path, o_Error);
  return o_Error ? o_Path : o_Canonical.string();
}
}  // namespace

CT_ConcordanceSearch::CT_ConcordanceSearch(CT_TMSet* pco_TMSet, int b_BackgroundFirst)
  : m_pco_TMSet(pco_TMSet), m_b_BackgroundFirst(b_BackgroundFirst)
{
}

CT_ConcordanceSearch::~CT_ConcordanceSearch()
{
  v_Clear();
}

void CT_ConcordanceSearch::v_Clear()
{
  // The two vectors run in parallel: hit n and table n belong together, so both shrink in one
  // step.
  while (!m_apo_Hits.empty())
  {
    m_apo_Hits.pop_back();
    m_apo_Tables.pop_back();
  }
}

const CT_TURecord* CT_ConcordanceSearch::pcco_GetHit(unsigned n) const
{
  // Numbers start at 1, so 1 reads index 0, while 0 and anything past the count give null.
  return n >= 1 && n <= m_apo_Hits.size() ? m_apo_Hits[n - 1].get() : nullptr;
}

const CT_Array<unsigned>* CT_ConcordanceSearch::pcco_GetMatchTable(unsigned n) const
{
  return n >= 1 && n <= m_apo_Tables.size() ? m_apo_Tables[n - 1].get() : nullptr;
}

unsigned CT_ConcordanceSearch::n_Search(const CT_UString* pcco_Text, unsigned n_MinimumSimilarity,
                                        unsigned n_MaximumHits)
{
  v_Clear();
  // Reset before the early returns below, so a search that never reaches a TM does not leave the
  // previous one's TM behind.
  m_pco_Searched = nullptr;
  m_n_Minimum = n_MinimumSimilarity;
  m_o_Text.v_Set(pcco_Text);
  m_o_Tokens.v_Set(u' ');
  if (!m_pco_TMSet || n_MaximumHits == 0)
    return 0;
  CT_TranslationMemory* pco_Main = m_pco_TMSet->pco_GetMainTM();
  CT_TranslationMemory* pco_Background = m_pco_TMSet->pco_GetBackgroundTM();
  // Either entry can be null, which the loop skips.
  CT_TranslationMemory* const apco_Order[2] = {m_b_BackgroundFirst ? pco_Background : pco_Main,
                                               m_b_BackgroundFirst ? pco_Main : pco_Background};
  for (CT_TranslationMemory* pco_TM : apco_Order)
  {
    if (!pco_TM)
      continue;
    if (pco_TM == pco_Background && !b_PrepareBackground(pco_TM))
    {
      // A false from b_PrepareBackground means two things: with an error pending the whole search
      // ends, without one just this TM is passed over.
      if (so_Errors().b_IsPending())
        return 0;
      continue;
    }
    // A main TM that is not open has nothing to search.
    if (!pco_TM->b_IsOpen())
      continue;
    if (b_SearchTM(pco_TM, n_MaximumHits))
      return so_Errors().b_IsPending() ? 0 : n_GetHits();
  }
  return 0;
}

bool CT_ConcordanceSearch::b_PrepareBackground(CT_TranslationMemory* pco_TM)
{
  if (pco_TM->b_IsOpen())
    return true;
  const CT_TranslationMemory* pcco_Main = m_pco_TMSet->pco_GetMainTM();
  // Reached only while the background TM is closed: a second object on the main TM's file set
  // would search the same records again, so it is not opened.
  if (pcco_Main && so_ResolvedPath(pcco_Main) == so_ResolvedPath(pco_TM))
    return false;
  const CT_UString o_NoPassword;
  pco_TM->v_Open(1, &o_NoPassword);
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (const st_TMLanguage* pcso = pcco_Main ? pcco_Main->pcso_GetCurrentTarget() : nullptr)
  {
    if (!pco_TM->b_SetCurrentTarget(pcso->n_Primary, pcso->n_Sub))
    {
      if (so_Errors().b_IsPending())
        QLX_ADD_LOCATION();
      return false;
    }
  }
  return true;
}

bool CT_ConcordanceSearch::b_SearchTM(CT_TranslationMemory* pco_TM, unsigned n_Maximum)
{
  CT_Tokenizer* pco_Tokenizer = pco_TM->pco_GetSourceTokenizer();
  // The tokenizer belongs to the TM, so the tokens are built anew for each TM tried. Without a
  // tokenizer the array stays as reset here.
  m_o_Tokens.v_Set(u' ');
  if (pco_Tokenizer)
  {
    CT_StringTokenStream o_Stream(&m_o_Text);
    pco_Tokenizer->n_Tokenize(&m_o_Tokens, &o_Stream);
  }
  CT_MatrixHits o_Candidates(n_Maximum, &m_o_Text);
  // The lock covers the find and the record reads. After it succeeds, every way out of this method
  // has to pass through vv_Unlock; a failed lock returns without one.
  pco_TM->vv_Lock(CT_TranslationMemory::et_Lock::et_LockRead, 1, 0);
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    return true;
  }
  // An unsigned "minimum - margin" below the margin would ask from about
  // four billion and find nothing.
  const unsigned n_Threshold = m_n_Minimum > sn_FindMargin ? m_n_Minimum - sn_FindMargin : 0;
  // A minimum of 70 asks the index from 50, and a minimum of 15 asks from 0. The real minimum is
  // applied to the match value further down.
  const unsigned n_Candidates =
    pco_TM->vn_Find(&m_o_Tokens, &o_Candidates, n_Maximum, n_Threshold, CT_KVTMatrix::et_ScoreQuery);
  if (n_Candidates == 0)
  {
    // The unlock must not hide the find's error.
    auto po_Error = so_Errors().po_TakeError();
    pco_TM->vv_Unlock(1, 0);
    if (po_Error)
    {
      so_Errors().v_PutError(std::move(po_Error));
      QLX_ADD_LOCATION();
      return true;
    }
    // False, when nothing was found and the unlock went well, lets n_Search go on to the next TM.
    return so_Errors().b_IsPending();
  }
  m_pco_Searched = pco_TM;
  std::vector<unsigned> an_Scores;
  for (unsigned j = 1; j <= n_Candidates; ++j)
  {
    auto po_Record = std::make_unique<CT_TURecord>(pco_TM);
    pco_TM->vv_GetRecordAt(po_Record.get(), &o_Candidates, j);
    if (so_Errors().b_IsPending())
    {
      QLX_ADD_LOCATION();
      // One unreadable record gives up the whole search, so the hits kept so far go too. The error
      // is taken out before the unlock and put back after it.
      v_Clear();
      auto po_Error = so_Errors().po_TakeError();
      pco_TM->vv_Unlock(1, 0);
      so_Errors().v_PutError(std::move(po_Error));
      return true;
    }
    auto po_Table = std::make_unique<CT_Array<unsigned>>();
    // The match table's similarity can pass 100 when a word of the text
    // repeats; a score is a match value.
    unsigned n_Score = std::min(100u, pco_TM->pcco_GetMatrix()->vn_MakeMatchTable(
                                        po_Table.get(), m_n_Minimum, &m_o_Text, po_Record->pcco_GetSourceTokens()));
    CT_UString o_User;
    // The score is unsigned, so the penalty is capped at the score: 10 less a penalty of 25 gives
    // 0 instead of wrapping to a huge value.
    if (po_Record->b_GetUser(&o_User))
      n_Score -= std::min(n_Score, pco_TM->n_GetUserPenalty(&o_User));
    // The test for 0 matters when the minimum itself is 0, as no unsigned score lies below that.
    if (n_Score < m_n_Minimum || n_Score == 0)
      continue;
    po_Record->v_ResetFormatting();
    // After the last hit scoring at least as much: ties keep the index's order.
    const auto it = std::find_if(an_Scores.begin(), an_Scores.end(), [n_Score](unsigned n) { return n < n_Score; });
    // The position is kept as a number because the insert invalidates the iterator, and the same
    // place is needed in all three vectors. With scores 90, 80, 70 a new 80 stops at the 70, so it
    // goes in at index 2.
    const auto n_At = it - an_Scores.begin();
    an_Scores.insert(it, n_Score);
    m_apo_Hits.insert(m_apo_Hits.begin() + n_At, std::move(po_Record));
    m_apo_Tables.insert(m_apo_Tables.begin() + n_At, std::move(po_Table));
  }
  pco_TM->vv_Unlock(1, 0);
  if (so_Errors().b_IsPending())
    QLX_ADD_LOCATION();
  return true;
}
