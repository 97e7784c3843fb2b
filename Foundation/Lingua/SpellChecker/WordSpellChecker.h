// CT_WordSpellChecker: the spell-checker engine that asks the word
// processor, through automation, whether a word is right and what to write
// instead.
//
// Creating the checker attaches to a running "Word.Application" or starts
// one, and opens a blank scratch document in it; without an application
// the checker sets the sticky error 34300 ("Spell Checker not ready") and
// stays not ready. It checks and suggests in the word processor's language
// (the folder given to b_Open is not used), rebuilds the word processor's
// custom dictionaries from its own list whenever that list changes (the
// last one active), and switches three spelling options from its option
// bits:
//   0x00001  IgnoreUppercase
//   0x00004  IgnoreMixedDigits
//   0x40000  SuggestFromMainDictionaryOnly
// A failed automation call sets the sticky error with the call's HRESULT
// as the code and the text "COM Error" (unless one is pending) and the
// operation answers 0; when not ready, every engine call fails so with
// E_POINTER before calling out.
//
// Destruction closes the custom dictionaries, then, only when the checker
// started the word processor itself, closes the scratch document and quits
// it without saving; a word processor that was already running stays
// running. Every reference is released before the automation library is
// uninitialised. One thread creates, uses and destroys a checker.
#pragma once

#include "Foundation/Lingua/SpellChecker/SpellChecker.h"

#include <string_view>
#include <vector>

class CT_AutoObject;
class CT_Variant;

class QLX_LINGUA_API CT_WordSpellChecker : public CT_SpellChecker
{
public:
  CT_WordSpellChecker();
  ~CT_WordSpellChecker() override;

protected:
  int vb_DoOpen(const CT_UString&) override { return 1; }
  int vb_DoClose() override { return 1; }
  int vb_IsReady() const override;
  void vv_DoSetOptions(uint32_t n_Options) override;
  int vb_OpenCustomDictionary(const CT_UString&) override { return b_RebuildCustomDictionaries(); }
  int vb_CloseCustomDictionary(const CT_UString&) override { return b_RebuildCustomDictionaries(); }
  int vb_DoCheck(const char16_t* qcu_First, const char16_t* qcu_End) override;
  int vb_DoSuggest(const char16_t* qcu_First, const char16_t* qcu_End, ct_SpellSuggestions* pco_Suggestions) override;

private:
  void v_Init();
  void v_Exit();
  int b_RebuildCustomDictionaries();
  // True when ready; otherwise sets the sticky error (E_POINTER) as a
  // failed call would.
  bool b_Ready(unsigned n_Line);
  // Calls a member; a failure sets the sticky error and answers false.
  bool b_Call(CT_AutoObject* pco_Object, std::u16string_view qcu_Name, uint16_t n_Kind, std::vector<CT_Variant> v_Args,
              CT_Variant* po_Result, unsigned n_Line);
  // The object a call answered, with a reference of its own; null (and the
  // sticky error) when the answer was no object.
  CT_AutoObject* pco_Object(CT_AutoObject* pco_From, std::u16string_view qcu_Name, uint16_t n_Kind,
                            std::vector<CT_Variant> v_Args, unsigned n_Line);

  CT_AutoObject* pco_Application = nullptr;
  CT_AutoObject* pco_Document = nullptr;
  bool b_Started = false;
  bool b_Initialised = false;
};
