// CT_SpellCheckerDictionaries: which languages a kind of spell checker can
// serve.
//
// One instance per kind, made on first request and kept until the library
// is unloaded; later requests get the same instance whatever folder they
// pass. The list is built once, when the instance is made:
// - kind 0 (and 2, served as 0), the lexicon checker: every "<name>.tlx" in
//   the given folder (or, with none, in "scl" beside the running program)
//   whose "<name>.clx" twin exists and whose <name> is a language code
//   ("en_US", "de"; CT_Language::sb_GetLanguages);
// - kind 1, the word processor: the subkeys of the proofing-tools key
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\Proofing Tools\Spelling,
//   each a decimal Windows language id (primary = id & 0x3FF, sub = id >> 10;
//   names that read as 0 are skipped), opened for reading only.
// Nothing reports an error: an unreadable folder or key gives an empty list.
//
// Handing out: GetFirstSupportedLanguage starts at the first entry,
// GetNextSupportedLanguage moves on and, past the last, answers 0 and
// starts again, so the next call gives the first entry. Cost: O(1) per
// query; building lists one folder or key. Not thread-safe: the instances
// are shared, so one thread at a time asks them.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Locale/Language.h"

#include <memory>
#include <string>
#include <vector>

class CT_UString;

class QLX_LINGUA_API CT_SpellCheckerDictionaries
{
public:
  enum et_SpellCheckerType : int
  {
    eo_WinterTree = 0,
    eo_Word = 1,
    eo_Default = 2,  // served as eo_WinterTree
  };

  // The instance of a kind, made with pco_Folder (null or empty: the
  // default place) on first request. Null for an unknown kind.
  static CT_SpellCheckerDictionaries* pco_GetInstance(const CT_UString* pco_Folder, et_SpellCheckerType eo_Kind);

  // 1 with the first entry's languages; 0 for an empty list (outputs kept).
  int GetFirstSupportedLanguage(CT_Language::et_Primary* peo_Primary, CT_Language::et_Sub* peo_Sub);
  // 1 with the next entry's languages; 0 after the last (outputs kept).
  int GetNextSupportedLanguage(CT_Language::et_Primary* peo_Primary, CT_Language::et_Sub* peo_Sub);
  // The folder given at creation (empty when none was).
  void v_GetPath(CT_UString* pco_Out) const;

  // Drops every instance, as unloading the library does; for tests only.
  static void TESTING_ONLY_sv_DropInstances();

  ~CT_SpellCheckerDictionaries();

private:
  struct st_Entry
  {
    unsigned n_Primary;
    unsigned n_Sub;
    std::u16string u_Name;  // the lexicon's file name; empty for the word processor
  };

  CT_SpellCheckerDictionaries(const CT_UString* pco_Folder, et_SpellCheckerType eo_Kind);
  void v_Keep();
  void v_FindLexicons();
  void v_ReadProofingTools();
  int i_Hand(int i_Index, CT_Language::et_Primary* peo_Primary, CT_Language::et_Sub* peo_Sub);

  et_SpellCheckerType eo_Kind;
  std::u16string u_Folder;
  std::vector<st_Entry> v_Entries;
  int i_Cursor = -1;
};
