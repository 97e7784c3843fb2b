// CT_ConcordanceSearch: the TUs whose source holds the words of a search
// text, ranked by similarity, from the main TM or the background TM of the
// set of open TMs.
//
// n_Search tokenizes the text with the searched TM's source tokenizer, asks
// the fuzzy index for candidates 20 points below the minimum (never below
// 0), and scores each candidate by the sentence matrix's match table of the
// text against the TU's source tokens, less the machine-translation or
// alignment penalty of the TU's user. TUs below the minimum go; the rest
// are kept best first, ties in the fuzzy index's order. The TMs are tried
// in order (main then background, or background first): the first TM that
// gives candidates ends the search, even when none of them reaches the
// minimum. A background TM is opened read-only on first use and stays open;
// it is skipped when it is the main TM's file or lacks the main TM's current
// target language.
//
// The hits are TU records of the searched TM, each with the 1-based
// positions of its source tokens that match the text (its match table).
// The search owns them until the next search, v_Clear or its end; the set
// and its TMs are borrowed and must outlive it.
//
// Costs: one fuzzy find and, per candidate, one record read and one match
// table; the TM is read-locked (data file and fuzzy index) while the
// candidates are read. Failure: opening the background TM, the lock or a
// record read leaves the error pending with its location and the search
// answers 0; nothing found is 0 without an error. One thread (the GUI
// thread); no window.
#pragma once

#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <vector>

class CT_TMSet;
class CT_TranslationMemory;
class CT_TURecord;
template <class T>
class CT_Array;

class CT_ConcordanceSearch
{
public:
  // The fuzzy index is asked this far below the minimum: the match table
  // scores words alone, the index scores features, and a TU the index
  // rates a little lower may still hold every word.
  static constexpr unsigned sn_FindMargin = 20;

  CT_ConcordanceSearch(CT_TMSet* pco_TMSet, int b_BackgroundFirst);
  ~CT_ConcordanceSearch();
  CT_ConcordanceSearch(const CT_ConcordanceSearch&) = delete;
  CT_ConcordanceSearch& operator=(const CT_ConcordanceSearch&) = delete;

  // Deletes every hit and match table.
  void v_Clear();

  // Runs the search (see above); the number of hits kept, at most
  // n_MaximumHits.
  unsigned n_Search(const CT_UString* pcco_Text, unsigned n_MinimumSimilarity, unsigned n_MaximumHits);

  // The TM the hits come from; null before a search and when none was searched.
  CT_TranslationMemory* pco_GetSearchedTM() const { return m_pco_Searched; }
  unsigned n_GetHits() const { return static_cast<unsigned>(m_apo_Hits.size()); }
  // Hit n (1..count) and its match table; null outside.
  const CT_TURecord* pcco_GetHit(unsigned n) const;
  const CT_Array<unsigned>* pcco_GetMatchTable(unsigned n) const;
  // The text of the last search and its tokens.
  const CT_UString* pcco_GetText() const { return &m_o_Text; }
  const CT_TokenArray* pcco_GetTokens() const { return &m_o_Tokens; }
  unsigned n_GetMinimumSimilarity() const { return m_n_Minimum; }

private:
  // Searches one TM; true when it gave candidates (or failed: error
  // pending), which ends the search.
  bool b_SearchTM(CT_TranslationMemory* pco_TM, unsigned n_Maximum);
  // Opens the background TM when it must be; false when it is to be
  // skipped or failed (error pending).
  bool b_PrepareBackground(CT_TranslationMemory* pco_TM);

  CT_TMSet* m_pco_TMSet;  // borrowed
  int m_b_BackgroundFirst;
  CT_TranslationMemory* m_pco_Searched = nullptr;  // borrowed
  std::vector<std::unique_ptr<CT_TURecord>> m_apo_Hits;
  std::vector<std::unique_ptr<CT_Array<unsigned>>> m_apo_Tables;
  CT_TokenArray m_o_Tokens{u' '};
  CT_UString m_o_Text;
  unsigned m_n_Minimum = 0;
};
