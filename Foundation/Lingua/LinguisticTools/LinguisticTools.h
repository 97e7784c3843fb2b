// CT_LinguisticTools: everything the system knows about one language, its
// word lists (frequent words, abbreviations, prefixes, suffixes, ordinal
// followers, base vocabulary) and the user's own abbreviation and
// ordinal-follower lists, the stemming rules with a cache of stems, and the
// 256-byte fuzzy-index alphabet of its ANSI code page, and its tokenizer
// rules with the global automata of the resource file appended after them.
//
// Life: made and loaded by the tools manager on the first hire of its
// language, then shared by every user of the language until it is evicted
// while nobody holds it (CT_LinguisticToolsManager). Users get it through
// pco_Hire and give it back through v_Fire; they never delete it.
//
// Word tests search the language's list, then the user's list where there
// is one; a missing list never matches; search is exact (CT_CompList). An
// 8-bit word is converted with the set's default ANSI code page first.
//
// Stemming: a Chinese, Japanese or Korean word is its own stem; any other is
// stemmed with the language's rule set (CT_Stemmer; its heuristic when the
// language has none) through a cache of stems (CT_StringCache, 1000 pairs in
// sets of 4; size 0 turns it off). A word longer than sn_MaxCachedWord units
// is stemmed every time: the cache lives as long as the set, and one huge
// token would otherwise be held there twice (word and stem) until then.
//
// Thread-safety: a shared set may be used by several threads at once. The
// language's lists and rules do not change after loading; the stem cache has
// a lock of its own, and the user lists a reader-writer lock (a pointer
// handed out by pcco_GetUserAbbreviations stays valid only until the user
// list changes). Failure: see each member; the sticky error of the caller's
// thread carries it.
#pragma once

#include "Foundation/Lingua/Compare/WordTools.h"
#include "Foundation/Lingua/FSA/WordTerminators.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/LinguisticTools/Grammar.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticResourcesInt.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/StringCache.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

class CT_Buffer;
class CT_CompList;
class CT_SpellChecker;
class CT_StemmingRuleSet;
class CT_String;
class CT_Tokenizer;
class CT_TokenizerParameters;
class CT_UString;

class QLX_LINGUA_API CT_LinguisticTools : public CT_WordTools, public CT_WordTerminators
{
public:
  static constexpr unsigned sn_StemCacheSize = 1000;
  static constexpr unsigned sn_StemCacheWays = 4;
  static constexpr unsigned sn_MaxCachedWord = 256;

  // An empty tool set of the language (nothing loaded).
  CT_LinguisticTools(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  ~CT_LinguisticTools() override;
  CT_LinguisticTools(const CT_LinguisticTools&) = delete;
  CT_LinguisticTools& operator=(const CT_LinguisticTools&) = delete;

  CT_Language::et_Primary eo_GetPrimaryLanguage() const { return m_eo_Primary; }
  CT_Language::et_Sub eo_GetSubLanguage() const { return m_eo_Sub; }
  unsigned n_GetLanguageID() const { return m_n_LanguageID; }
  unsigned n_GetDefaultCodePage() const { return m_n_CodePage; }

  const CT_CompList* pcco_GetFrequentWords() const { return m_apco_Lists[el_Frequent].get(); }
  const CT_CompList* pcco_GetAbbreviations() const { return m_apco_Lists[el_Abbreviations].get(); }
  const CT_CompList* pcco_GetPrefixes() const { return m_apco_Lists[el_Prefixes].get(); }
  const CT_CompList* pcco_GetSuffixes() const { return m_apco_Lists[el_Suffixes].get(); }
  const CT_CompList* pcco_GetOrdinalFollowers() const { return m_apco_Lists[el_OrdinalFollowers].get(); }
  const CT_CompList* pcco_GetBaseVocabulary() const { return m_apco_Lists[el_BaseVocabulary].get(); }
  const CT_CompList* pcco_GetUserAbbreviations() const;
  const CT_CompList* pcco_GetUserOrdinalFollowers() const;
  const CT_StemmingRuleSet* pcco_GetStemmingRules() const { return m_po_StemmingRules.get(); }
  // The tokenizer rules; null when the language has none or they could not
  // be read.
  const CT_TokenizerParameters* pcco_GetTokenizerParameters() const { return m_po_TokenizerParameters.get(); }
  // A new tokenizer, owned by the caller, with a deep copy of the rules (a
  // copy lists the recognising automata in reverse, so on matches of equal
  // length a global automaton wins); without rules it cuts by its
  // fall-back rules only. Only reads the set.
  CT_Tokenizer* pco_CreateTokenizer() const;

  // ---- Word tests (16-bit text; a null word never matches).
  bool b_IsFrequentWord(const char16_t* qcuz_Word) const
  {
    return b_FindInLists(qcuz_Word, pcco_GetFrequentWords(), nullptr, nullptr);
  }
  bool b_IsBasicWord(const char16_t* qcuz_Word) const
  {
    return b_FindInLists(qcuz_Word, pcco_GetBaseVocabulary(), nullptr, nullptr);
  }
  bool b_IsAbbreviation(const char16_t* qcuz_Word) const;
  bool b_IsPrefix(const char16_t* qcuz_Word) const
  {
    return b_FindInLists(qcuz_Word, pcco_GetPrefixes(), nullptr, nullptr);
  }
  bool b_IsSuffix(const char16_t* qcuz_Word) const
  {
    return b_FindInLists(qcuz_Word, pcco_GetSuffixes(), nullptr, nullptr);
  }
  bool b_IsOrdinalFollower(const char16_t* qcuz_Word) const;
  // The same for any string (8-bit text converted with the default code page).
  bool b_IsFrequentWord(const CT_String* pcco_Word) const
  {
    return b_FindInLists(pcco_Word, pcco_GetFrequentWords(), nullptr, nullptr);
  }
  bool b_IsBasicWord(const CT_String* pcco_Word) const
  {
    return b_FindInLists(pcco_Word, pcco_GetBaseVocabulary(), nullptr, nullptr);
  }
  bool b_IsAbbreviation(const CT_String* pcco_Word) const;
  bool b_IsPrefix(const CT_String* pcco_Word) const
  {
    return b_FindInLists(pcco_Word, pcco_GetPrefixes(), nullptr, nullptr);
  }
  bool b_IsSuffix(const CT_String* pcco_Word) const
  {
    return b_FindInLists(pcco_Word, pcco_GetSuffixes(), nullptr, nullptr);
  }
  bool b_IsOrdinalFollower(const CT_String* pcco_Word) const;
  bool b_IsWordTerminator(char16_t u) const;

  // True when the list (if any) holds the word, else when the user list (if
  // any) holds it; *pn_Matched (when given) as CT_CompList::b_Search says.
  bool b_FindInLists(const char16_t* qcuz_Word, const CT_CompList* pcco_List, const CT_CompList* pcco_UserList,
                     unsigned* pn_Matched) const;
  bool b_FindInLists(const CT_String* pcco_Word, const CT_CompList* pcco_List, const CT_CompList* pcco_UserList,
                     unsigned* pn_Matched) const;
  // The length of the longest listed prefix the word starts with, when it
  // is shorter than the word; else 0 (also without a prefix list).
  unsigned n_HasPrefix(const char16_t* qcuz_Word) const;
  unsigned n_HasPrefix(const CT_String* pcco_Word) const;

  // ---- User lists.
  // Reads a text file, one entry a line (UTF-16 with a byte-order mark, or
  // 8-bit text in the default code page; empty lines are skipped), into a
  // new user list that replaces the old one. A file that cannot be opened
  // leaves the old list and no error; an error while reading stays pending
  // (the list then holds the lines read before it).
  void v_LoadUserAbbreviations(const CT_String* pcco_FileName);
  void v_LoadUserOrdinalFollowers(const CT_String* pcco_FileName);
  // Copies the list into the user list (made when there is none); null
  // empties it.
  void v_SetUserAbbreviations(const CT_CompList* pcco_List);
  void v_SetUserOrdinalFollowers(const CT_CompList* pcco_List);
  // Drops the user list.
  void v_SetUserAbbreviations();
  void v_SetUserOrdinalFollowers();

  // ---- Stemming (see above); the word itself is never changed but in the
  // in-place form.
  void v_Stem(CT_UString* pco_Word) const;
  // A new string with the stem; the caller owns it.
  CT_UString* pco_Stem(const CT_UString* pcco_Word) const;
  void v_Stem(const CT_UString* pcco_Word, CT_UString* pco_Stem) const;
  // Reshapes the stem cache (CT_StringCache::v_Set); size 0 turns it off.
  void v_SetStemmerCache(unsigned n_Size, unsigned n_Ways);
  void v_ClearStemmerCache();
  unsigned n_GetStemmerCacheSize() const;
  // The pairs the stem cache holds.
  unsigned n_GetStemmerCacheCount() const;

  // ---- Other services.
  // Copies the 256-byte fuzzy-index alphabet of the default code page into
  // pc_Alphabet. Without the resource file the error stays pending; without
  // an alphabet of 256 bytes for the page the buffer stays as it was.
  void v_GetMatrixAlphabet(char* pc_Alphabet) const;
  // First and last lower-case base letter of the default code page.
  void v_GetLowerBaseCharRange(char* pc_First, char* pc_Last) const;
  CT_Grammar::et_Gender eo_GuessGender(const char16_t* qcuz_Word) const;
  // The library has no spell checker: always null, for any word.
  CT_SpellChecker* pco_GetSpellChecker(const CT_UString*) const { return nullptr; }

  // CT_WordTools and CT_WordTerminators.
  CT_UString* vpco_Stem(const CT_UString* pcco_Word) const override { return pco_Stem(pcco_Word); }
  unsigned vn_HasPrefix(const CT_UString* pcco_Word) const override;
  bool vb_IsWordTerminator(char16_t u) const override { return b_IsWordTerminator(u); }

private:
  friend class CT_LinguisticToolsManager;

  enum et_List : unsigned
  {
    el_Frequent,
    el_Abbreviations,
    el_Prefixes,
    el_Suffixes,
    el_OrdinalFollowers,
    el_BaseVocabulary,
    el_Lists,
  };

  // Loads every resource of the language from the shared resources (null:
  // as if the file were missing). Once, by the manager, before the set is
  // shared.
  void v_LoadResources(const CT_SharedResources& po_Resources);
  // Reads a resource of the language, falling back to sub-language 1.
  bool b_LoadResource(CT_Buffer* pco_Buffer, unsigned n_Kind) const;
  // Reads a list file into the user list (see v_LoadUserAbbreviations).
  void v_LoadWordList(std::unique_ptr<CT_CompList>* ppo_List, const CT_String* pcco_FileName);
  void v_SetWordList(std::unique_ptr<CT_CompList>* ppo_List, const CT_CompList* pcco_List);
  // Converts a string into 16-bit text with the default code page.
  void v_ToWide(const CT_String* pcco_Word, CT_UString* pco_Out) const;
  // The stem, through the cache.
  void v_StemInto(const CT_UString* pcco_Word, CT_UString* pco_Stem) const;

  const CT_Language::et_Primary m_eo_Primary;
  const CT_Language::et_Sub m_eo_Sub;
  const unsigned m_n_CodePage;
  const unsigned m_n_LanguageID;
  CT_SharedResources m_po_Resources;  // the file and automata the set was built on
  std::unique_ptr<CT_StemmingRuleSet> m_po_StemmingRules;
  std::unique_ptr<CT_TokenizerParameters> m_po_TokenizerParameters;
  std::unique_ptr<CT_CompList> m_apco_Lists[el_Lists];
  mutable std::shared_mutex m_o_UserLock;  // guards the two user lists
  std::unique_ptr<CT_CompList> m_po_UserAbbreviations;
  std::unique_ptr<CT_CompList> m_po_UserOrdinalFollowers;
  mutable std::mutex m_o_StemLock;  // guards the stem cache
  mutable CT_StringCache m_o_StemCache;

  // Hires minus fires; changed under the manager's lock only.
  int m_i_Uses = 0;
};
