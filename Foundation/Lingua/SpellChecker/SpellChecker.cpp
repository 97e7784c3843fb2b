/*
 * Implements the part of spell checking that does not depend on the engine: the entry points turn
 * a word into the character range the vb_ operations take, and keep the list of custom
 * dictionaries. That list changes before the engine is asked, for adding and removing alike, so an
 * engine that reads it during the call sees the new state. The lexicon engine at the end adds a
 * readiness test and a lookup of lexicon files by language.
 */
#include "Foundation/Lingua/SpellChecker/SpellChecker.h"

#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>

CT_SpellChecker::~CT_SpellChecker() = default;

int CT_SpellChecker::b_Open(CT_Language::et_Primary eo_NewPrimary, CT_Language::et_Sub eo_NewSub,
                            const CT_UString& qco_Folder)
{
  eo_Primary = eo_NewPrimary;
  eo_Sub = eo_NewSub;
  // All three fields are set before vb_DoOpen runs, so the engine can read them while opening;
  // they keep the new values even when it answers 0.
  n_CodePage = CT_LocaleInfo::sn_GetDefaultANSICodePage(
    CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(eo_Primary, eo_Sub), 0));
  return vb_DoOpen(qco_Folder);
}

int CT_SpellChecker::b_CheckWord(const CT_UString* pco_Word)
{
  // A null word becomes an empty range with both pointers equal, so the engine still decides the
  // answer.
  std::u16string_view qcu_Word = pco_Word != nullptr ? pco_Word->o_GetText() : std::u16string_view();
  return vb_DoCheck(qcu_Word.data(), qcu_Word.data() + qcu_Word.size());
}

int CT_SpellChecker::b_SuggestWord(const CT_UString* pco_Word, ct_SpellSuggestions* pco_Suggestions)
{
  std::u16string_view qcu_Word = pco_Word != nullptr ? pco_Word->o_GetText() : std::u16string_view();
  return vb_DoSuggest(qcu_Word.data(), qcu_Word.data() + qcu_Word.size(), pco_Suggestions);
}

int CT_SpellChecker::b_AddCustomDictionary(const CT_UString& qco_Path)
{
  // Paths are compared as exact text, so two spellings of one file count as two dictionaries.
  auto o_Same = [&](const CT_UString& qco_Held) { return qco_Held.o_GetText() == qco_Path.o_GetText(); };
  if (std::any_of(v_CustomDictionaries.begin(), v_CustomDictionaries.end(), o_Same))
    return 0;
  v_CustomDictionaries.push_back(qco_Path);
  int b_Opened = vb_OpenCustomDictionary(qco_Path);
  if (b_Opened == 0)
    v_CustomDictionaries.pop_back();
  return b_Opened;
}

int CT_SpellChecker::b_RemoveCustomDictionary(const CT_UString& qco_Path)
{
  auto o_Found = std::find_if(v_CustomDictionaries.begin(), v_CustomDictionaries.end(),
                              [&](const CT_UString& qco_Held) { return qco_Held.o_GetText() == qco_Path.o_GetText(); });
  if (o_Found == v_CustomDictionaries.end())
    return 0;
  // The engine gets a copy: the held one is gone before it is asked.
  CT_UString o_Path = *o_Found;
  v_CustomDictionaries.erase(o_Found);
  // The path stays off the list whatever the engine answers.
  return vb_CloseCustomDictionary(o_Path);
}

void CT_SpellChecker::v_CloseCustomDictionaries()
{
  while (!v_CustomDictionaries.empty())
  {
    // Taking the path off before the call lets the loop end even when the engine answers 0.
    CT_UString o_Path = v_CustomDictionaries.back();
    v_CustomDictionaries.pop_back();
    vb_CloseCustomDictionary(o_Path);
  }
}

CT_WinterTreeSpellChecker::~CT_WinterTreeSpellChecker()
{
  v_CloseCustomDictionaries();
}

int CT_WinterTreeSpellChecker::vb_IsReady() const
{
  return an_Lexicons[0] >= 0 && an_Lexicons[1] >= 0 && an_Lexicons[2] >= 0 ? 1 : 0;
}

std::u16string CT_WinterTreeSpellChecker::su_GetLexiconName(unsigned n_Primary, unsigned n_Sub)
{
  std::string s_Name =
    std::string(CT_Language::sqccz_GetLanguageCode(n_Primary)) + "_" + CT_Language::sqccz_GetCountryCode(n_Sub);
  return std::u16string(s_Name.begin(), s_Name.end());
}

bool CT_WinterTreeSpellChecker::sb_HasLexicon(std::u16string_view qcu_Folder, unsigned n_Primary, unsigned n_Sub)
{
  std::u16string u_Base(qcu_Folder);
  // An empty folder gets no slash, which keeps the lookup relative instead of turning it to the
  // root.
  if (!u_Base.empty() && u_Base.back() != u'/')
    u_Base.push_back(u'/');
  u_Base += su_GetLexiconName(n_Primary, n_Sub);
  return CT_FileSystem::sb_IsExistent(CT_UString(u_Base + u".tlx")) &&
         CT_FileSystem::sb_IsExistent(CT_UString(u_Base + u".clx"));
}
