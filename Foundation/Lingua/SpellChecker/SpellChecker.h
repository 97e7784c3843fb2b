// CT_SpellChecker: the abstract spell checker, and CT_WinterTreeSpellChecker,
// the lexicon engine.
//
// A checker is opened for one language, checks single words, suggests
// corrections and takes custom dictionaries and options; a derived class is
// the engine behind it (the vb_/vv_ operations). The base reports nothing
// itself: every failure is the engine's answer 0 (and whatever sticky error
// the engine set).
//
// Custom dictionaries: the checker keeps its own list of paths, in the order
// added. b_AddCustomDictionary appends the path before asking the engine to
// open it (so the engine sees it in the list) and takes it off again when
// the engine refuses; a path already held is refused with 0.
// b_RemoveCustomDictionary takes the path off before asking the engine to
// close it; an unknown path answers 0.
//
// Destruction: the base destructor only frees the list. At that point the
// engine (the derived part) is already gone, so an engine that must close
// its dictionaries does so in its own destructor (v_CloseCustomDictionaries).
//
// Not thread-safe: one thread uses a checker.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <vector>

class QLX_LINGUA_API CT_SpellChecker
{
public:
  // The suggestions an engine delivers, one string each.
  class QLX_LINGUA_API ct_SpellSuggestions
  {
  public:
    size_t n_GetCount() const { return v_Words.size(); }
    const CT_UString& qco_Get(size_t n_Index) const { return v_Words[n_Index]; }
    void v_Add(std::u16string_view qcu_Word) { v_Words.emplace_back(qcu_Word); }
    void v_RemoveAll() { v_Words.clear(); }

  private:
    std::vector<CT_UString> v_Words;
  };

  CT_SpellChecker() = default;
  CT_SpellChecker(const CT_SpellChecker&) = delete;
  CT_SpellChecker& operator=(const CT_SpellChecker&) = delete;
  virtual ~CT_SpellChecker();

  // Stores the language and its ANSI code page, then opens the engine.
  int b_Open(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub, const CT_UString& qco_Folder);
  int b_Close() { return vb_DoClose(); }
  int b_IsReady() const { return vb_IsReady(); }
  void v_SetOptions(uint32_t n_Options) { vv_DoSetOptions(n_Options); }

  // Non-zero when the word is spelled correctly.
  int b_CheckWord(const char16_t* qcu_First, const char16_t* qcu_End) { return vb_DoCheck(qcu_First, qcu_End); }
  int b_CheckWord(const CT_UString* pco_Word);
  // Non-zero when suggestions were delivered.
  int b_SuggestWord(const char16_t* qcu_First, const char16_t* qcu_End, ct_SpellSuggestions* pco_Suggestions)
  {
    return vb_DoSuggest(qcu_First, qcu_End, pco_Suggestions);
  }
  int b_SuggestWord(const CT_UString* pco_Word, ct_SpellSuggestions* pco_Suggestions);

  int b_AddCustomDictionary(const CT_UString& qco_Path);
  int b_RemoveCustomDictionary(const CT_UString& qco_Path);

  CT_Language::et_Primary eo_GetPrimary() const { return eo_Primary; }
  CT_Language::et_Sub eo_GetSub() const { return eo_Sub; }
  uint32_t n_GetCodePage() const { return n_CodePage; }
  const std::vector<CT_UString>& qcv_GetCustomDictionaries() const { return v_CustomDictionaries; }

protected:
  virtual int vb_DoOpen(const CT_UString& qco_Folder) = 0;
  virtual int vb_DoClose() = 0;
  virtual int vb_IsReady() const = 0;
  virtual void vv_DoSetOptions(uint32_t n_Options) = 0;
  virtual int vb_OpenCustomDictionary(const CT_UString& qco_Path) = 0;
  virtual int vb_CloseCustomDictionary(const CT_UString& qco_Path) = 0;
  virtual int vb_DoCheck(const char16_t* qcu_First, const char16_t* qcu_End) = 0;
  virtual int vb_DoSuggest(const char16_t* qcu_First, const char16_t* qcu_End,
                           ct_SpellSuggestions* pco_Suggestions) = 0;

  // Closes the custom dictionaries from the last to the first as
  // b_RemoveCustomDictionary does; an engine's destructor calls it.
  void v_CloseCustomDictionaries();

private:
  std::vector<CT_UString> v_CustomDictionaries;
  CT_Language::et_Primary eo_Primary{};
  CT_Language::et_Sub eo_Sub{};
  uint32_t n_CodePage = 0;
};

// The lexicon engine: its engine operations do nothing and answer 0, so it
// never opens, checks, suggests or takes a dictionary. It is ready only
// when its three lexicon identifiers are 0 or more; they start at -1 (not
// open) and nothing sets them.
class QLX_LINGUA_API CT_WinterTreeSpellChecker : public CT_SpellChecker
{
public:
  CT_WinterTreeSpellChecker() = default;
  ~CT_WinterTreeSpellChecker() override;

  // The base name of a language's lexicon files: "<language>_<country>"
  // ("en_US"); present in a folder when both ".tlx" and ".clx" exist there.
  static std::u16string su_GetLexiconName(unsigned n_Primary, unsigned n_Sub);
  static bool sb_HasLexicon(std::u16string_view qcu_Folder, unsigned n_Primary, unsigned n_Sub);

protected:
  int vb_DoOpen(const CT_UString&) override { return 0; }
  int vb_DoClose() override { return 0; }
  int vb_IsReady() const override;
  void vv_DoSetOptions(uint32_t) override {}
  int vb_OpenCustomDictionary(const CT_UString&) override { return 0; }
  int vb_CloseCustomDictionary(const CT_UString&) override { return 0; }
  int vb_DoCheck(const char16_t*, const char16_t*) override { return 0; }
  int vb_DoSuggest(const char16_t*, const char16_t*, ct_SpellSuggestions*) override { return 0; }

private:
  int16_t an_Lexicons[3] = {-1, -1, -1};
};
