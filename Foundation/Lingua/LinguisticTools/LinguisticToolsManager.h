// CT_LinguisticToolsManager: hands out the per-language tool sets
// (CT_LinguisticTools) from a small cache shared by every thread, and owns
// what all tool sets share: the linguistic resource file "MORVEX32.LRC"
// beside the library and the sixteen global automata loaded from it.
//
// Hire and fire: pco_Hire returns a tool set of the language, built and
// loaded on the first hire (outside the cache lock, so a slow load never
// blocks hires of cached languages) and locked for the caller; v_Fire gives
// it back. The cache keeps the most recently hired sets first; when it is
// full a new set evicts the least recently hired set that nobody holds, and
// when every set is held the maximum grows by one instead. A held set is
// never evicted or deleted. Firing a set more often than it was hired, or
// firing a pointer the manager never handed out, is refused with error 87
// and changes nothing.
//
// Resource numbers: per-language resources live under language id +
// (kind << 16) (et_Resource), fuzzy-index alphabets under 0x10000 + code
// page, the global automaton of token type t under 0x100000 + t. A tool set
// that misses a resource of its sub-language reads that of sub-language 1.
//
// Life: the library's start-up runs sv_Init (opens the file, loads the
// automata, installs the word-terminator provider of the automaton
// interpreter) and its unload runs sv_Exit, in this order: the provider is
// removed, every cached set that nobody holds is deleted, then the shared
// automata and reader are let go. A set still held at that point stays
// valid, with the automata it was built on, until its last fire deletes it.
// A missing resource file is silent at start-up; every tool-set load then
// shows the message box "Couldn't open MORVEX32.LRC" and leaves its error
// pending for the hiring caller, with an empty tool set.
//
// Thread-safety: every member may be called from any thread; one lock
// guards the cache, the hire counts and the shared state. Costs: a cached
// hire or a fire O(cache size); a miss loads the language's resources.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/LinguisticTools/Grammar.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticResourcesInt.h"
#include "Platform/Basis/Locale/Language.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CT_FSA;
class CT_LinguisticTools;

class QLX_LINGUA_API CT_LinguisticToolsManager
{
public:
  enum et_Resource : unsigned
  {
    eo_StemmingRules = 2,
    eo_TokenizerRules = 5,
    eo_Abbreviations = 10,
    eo_FrequentWords = 11,
    eo_BaseVocabulary = 12,
    eo_Suffixes = 13,
    eo_Prefixes = 14,
    eo_OrdinalFollowers = 15,
  };
  static constexpr uint32_t sn_AlphabetBase = 0x10000;
  static constexpr uint32_t sn_AutomatonBase = CT_LinguisticResources::sn_AutomatonBase;
  static constexpr unsigned sn_Automata = CT_LinguisticResources::sn_Automata;
  static constexpr const char* sqccz_FileName = "MORVEX32.LRC";
  static constexpr unsigned sn_DefaultCacheSize = 8;

  explicit CT_LinguisticToolsManager(unsigned n_CacheSize = sn_DefaultCacheSize);
  // Deletes every cached set, held or not.
  ~CT_LinguisticToolsManager();
  CT_LinguisticToolsManager(const CT_LinguisticToolsManager&) = delete;
  CT_LinguisticToolsManager& operator=(const CT_LinguisticToolsManager&) = delete;

  // The process-wide manager (cache size 8). It lives until the process
  // ends; sv_Exit empties it.
  static CT_LinguisticToolsManager* spco_GetLinguisticToolsManager();

  // A locked tool set of the language; give it back with v_Fire. Never
  // null. When its resources could not be loaded the error stays pending
  // and the set is cached and returned all the same. A set built while the
  // calling thread already had an error pending is returned but not cached
  // (it goes with its last fire), so that error cannot leave an empty set
  // in the cache for every thread.
  CT_LinguisticTools* pco_Hire(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  // The same for a Windows language id (split with CT_Language::sv_GetLanguages).
  CT_LinguisticTools* pco_Hire(unsigned n_LanguageID);
  // Unlocks a hired set; null is ignored. The set stays cached.
  void v_Fire(const CT_LinguisticTools* pcco_Tools);

  // The cache as it stands: the maximum number of sets, the sets held, and
  // the language id at a 1-based position (1 the most recently hired; 0
  // past the end).
  unsigned n_GetMaximum() const;
  unsigned n_GetCount() const;
  unsigned n_GetLanguageAt(unsigned n_Position) const;
  // Deletes every cached set that nobody holds.
  void v_Flush();

  // Start-up and unload of the library (see above).
  static void sv_Init();
  static void sv_Exit();
  // Uses the resource file at the path from now on (the file beside the
  // library when null): the automata are loaded anew and the process-wide
  // manager is flushed; sets still held, and the sets of other managers,
  // keep the data they were built on.
  // For tools and tests that bring their own file.
  static void sv_UseResourceFile(const char* qccz_Path);
  // The path of the resource file beside the library.
  static std::string so_GetDefaultPath();

  // The resource number of a per-language resource. Primary language 54
  // reads the resources of primary 9 with sub-language 29, whatever
  // sub-language is asked.
  static uint32_t sn_MakeResourceNumber(unsigned n_Primary, unsigned n_Sub, et_Resource eo_Kind);
  // The global automaton of a token type 0..15, null when none was loaded.
  // Valid until sv_Exit or sv_UseResourceFile.
  static const CT_FSA* spcco_GetFSA(unsigned n_Type);
  // What every tool set built from now on shares (null after sv_Exit).
  static CT_SharedResources spo_GetResources();

  // Does the character end a word? Every character does in Chinese,
  // Japanese, Korean and Thai (4, 17, 18, 30); elsewhere 0, blanks, spaces
  // and punctuation do. The sub-language does not matter.
  static bool sb_IsWordTerminator(char16_t u, unsigned n_Primary, unsigned n_Sub);
  // A noun's gender guessed from its ending (German, Spanish and French;
  // masculine for every other language and for short words).
  static CT_Grammar::et_Gender seo_GuessGender(unsigned n_Primary, const char16_t* qcuz_Word);

private:
  struct st_Entry
  {
    unsigned n_LanguageID;
    CT_LinguisticTools* pco_Tools;
  };
  // The entry holding the set among the cached and the orphaned sets
  // (lock held); null when the manager never handed it out.
  CT_LinguisticTools* pco_Find(const CT_LinguisticTools* pcco_Tools, bool* pb_Orphan) const;
  // Takes every unheld set out of the cache into the list; held ones become
  // orphans (deleted on their last fire). Lock held.
  void v_TakeAll(std::vector<CT_LinguisticTools*>* papco_Delete);

  mutable std::mutex m_o_Lock;
  std::vector<st_Entry> m_ao_Cache;                 // most recently hired first
  std::vector<CT_LinguisticTools*> m_apco_Orphans;  // held sets no longer cached
  unsigned m_n_Maximum;
};
