// The tokenizers of the tool sets: what the built resource file's rules cut
// and classify in each language, rules that cannot be read, and the global
// automata that loading appends after the language's own.
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using M = CT_LinguisticToolsManager;

// Brings UTF-16 text into UTF-8, so that the expected values can be plain char literals and a
// failed comparison prints readable text.
std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

// The tokens of a sentence as "TYPE text" joined by " | ".
std::string so_Tokens(const CT_LinguisticTools& o_Tools, std::u16string_view o_Sentence)
{
  // The tokenizer belongs to the caller. A set without rules hands one out as well, so this helper
  // also serves the fall-back case.
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(o_Tools.pco_CreateTokenizer());
  const CT_UString o_Text(o_Sentence);
  // The stream gets the address of the text, so the text is declared first and outlives it.
  CT_StringTokenStream o_Stream(&o_Text);
  CT_TokenArray o_Tokens;
  po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
  std::string o_Out;
  // Positions in a token array run from 1 up to and including the count.
  for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
  {
    const CT_Token* pcco = o_Tokens.pcco_GetAt(n);
    // A type without a built-in name shows as "?"; building a string view from the null pointer
    // would be undefined behaviour.
    const char16_t* qcuz_Type = CT_TokenClass::sqcuz_BuiltinGetName(pcco->eo_GetType());
    o_Out += (n > 1 ? " | " : "") + so_Utf8(qcuz_Type ? qcuz_Type : u"?") + " " +
             so_Utf8(pcco->vpcco_GetString()->o_GetText());
  }
  return o_Out;
}

// Gives each test a folder for its own resource file and a fresh manager with an empty cache, so a
// set built from one test's file is not handed out in another. A test that wants its own resources
// calls v_Use before its first hire; the others run on the built data.
class ToolSetTokenizer : public FileTestFolder
{
protected:
  void TearDown() override
  {
    // The choice of resource file is static in the manager class and outlives the fixture, so it
    // is taken back here, before the base class tears down.
    M::sv_UseResourceFile(nullptr);
    FileTestFolder::TearDown();
  }
  // Writes a resource file of the given resources and uses it.
  void v_Use(const std::vector<std::pair<uint32_t, std::string>>& ao_Resources)
  {
    CT_ResourceImageWriter o_Writer;
    for (const auto& [n_Number, o_Bytes] : ao_Resources)
      o_Writer.b_Add(n_Number, o_Bytes.data(), o_Bytes.size());
    std::vector<unsigned char> ab;
    // A failed ASSERT leaves v_Use but not the test that called it, which would run on without the
    // file.
    ASSERT_TRUE(o_Writer.b_Write(&ab));
    sv_WriteFile(o_Path("MORVEX32.LRC"), std::string(ab.begin(), ab.end()));
    M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  }
  CT_LinguisticTools* pco_Hire(CT_Language::et_Primary eo_Primary)
  {
    return m_o_Manager.pco_Hire(eo_Primary, CT_Language::eo_SubDefault);
  }
  CT_LinguisticToolsManager m_o_Manager;
};

// Takes the length from the buffer instead of looking for a terminator, so zero bytes inside a
// binary image are kept.
std::string so_Bytes(const CT_Buffer& o_Buffer)
{
  return std::string(static_cast<const char*>(o_Buffer.pcv_GetData()), o_Buffer.n_GetSize());
}
}  // namespace

// Dates and amounts in the language's own notation, abbreviations cut
// whole, and what the languages' rule files keep together.
TEST_F(ToolSetTokenizer, BuiltRulesCutEachLanguage)
{
  // The same day is written 24.12.2003 in German and 12/24/2003 in English, and each must come out
  // as one DATE under its own language's rules. A period goes with the token where it belongs to
  // an abbreviation ("Dr.", "z.B.") and is a PUNCT of its own at the end of a sentence. The
  // apostrophe splits French "L'homme" after "L'" but leaves English "isn't" and Dutch "auto's"
  // whole.
  const struct
  {
    CT_Language::et_Primary eo_Language;
    std::u16string_view o_Sentence;
    const char* qccz_Tokens;
  } ao_Cases[] = {
    {CT_Language::eo_German, u"Am 24.12.2003 kostet es 12,50 DM.",
     "WORD Am | DATE 24.12.2003 | WORD kostet | WORD es | MONEY 12,50 DM | PUNCT ."},
    {CT_Language::eo_English, u"On 12/24/2003 it costs $12.50.",
     "WORD On | DATE 12/24/2003 | WORD it | WORD costs | MONEY $12.50 | PUNCT ."},
    {CT_Language::eo_English, u"Dr. Smith arrived.", "ABBR Dr. | WORD Smith | WORD arrived | PUNCT ."},
    {CT_Language::eo_English, u"DR. Smith isn't here...", "ABBR DR. | WORD Smith | WORD isn't | WORD here | PUNCT ..."},
    {CT_Language::eo_German, u"Siehe z.B. Nr. 3", "WORD Siehe | ABBR z.B. | ABBR Nr. | NUM 3"},
    {CT_Language::eo_French, u"L'homme qu'il voit", "WORD L' | WORD homme | WORD qu' | WORD il | WORD voit"},
    {CT_Language::eo_Dutch, u"De auto's rijden", "WORD De | WORD auto's | WORD rijden"},
  };
  for (const auto& o : ao_Cases)
  {
    CT_LinguisticTools* pco_Tools = pco_Hire(o.eo_Language);
    // A set without rules would still cut the sentence by the fall-back rules, so missing rules
    // are reported here and not as a puzzling difference in tokens.
    ASSERT_NE(pco_Tools->pcco_GetTokenizerParameters(), nullptr);
    EXPECT_EQ(so_Tokens(*pco_Tools, o.o_Sentence), o.qccz_Tokens) << so_Utf8(o.o_Sentence);
    m_o_Manager.v_Fire(pco_Tools);
  }
  EXPECT_FALSE(sb_Pending());
}

// Every language of the data has rules; they name their language.
TEST_F(ToolSetTokenizer, EveryLanguageHasRules)
{
  for (const CT_Language::et_Primary eo :
       {CT_Language::eo_German, CT_Language::eo_English, CT_Language::eo_French, CT_Language::eo_Spanish,
        CT_Language::eo_Italian, CT_Language::eo_Dutch, CT_Language::eo_Portuguese, CT_Language::eo_Russian,
        CT_Language::eo_Japanese, CT_Language::eo_Chinese})
  {
    CT_LinguisticTools* pco_Tools = pco_Hire(eo);
    const CT_TokenizerParameters* pcco = pco_Tools->pcco_GetTokenizerParameters();
    ASSERT_NE(pcco, nullptr) << eo;
    // The language is read from the rules themselves, so rules stored under another language's
    // number would show up here.
    EXPECT_EQ(pcco->eo_GetPrimaryLanguage(), eo);
    EXPECT_GT(pcco->n_NrAutomata(), 0u) << eo;
    m_o_Manager.v_Fire(pco_Tools);
  }
}

// Damaged rules leave the set without rules and no error; its tokenizer
// cuts by the fall-back rules. Readable rules get the file's global
// automata after their own.
TEST_F(ToolSetTokenizer, DamagedRulesAreDroppedGlobalAutomataComeLast)
{
  // Sub-language 1 is the number under which a hire with eo_SubDefault finds its resources.
  const uint32_t n_German = M::sn_MakeResourceNumber(CT_Language::eo_German, 1, M::eo_TokenizerRules);
  const uint32_t n_English = M::sn_MakeResourceNumber(CT_Language::eo_English, 1, M::eo_TokenizerRules);

  // The readable rules hold a single automaton of their own, digits followed by "x" as ALNUM. They
  // are compiled before they are written out as an image.
  CT_TokenizerParameters o_Rules;
  const CT_UString o_Own(u"[0-9]+x");
  o_Rules.v_AddClassifier(&o_Own, CT_Token::es_Alnum, 0, 0, 1, 0, 1);
  o_Rules.v_CompileFSAs();
  CT_Buffer o_RulesImage;
  ASSERT_TRUE(CT_TokenizerParameterBinaryIO::sb_Emit(&o_Rules, &o_RulesImage));

  const CT_UString o_Global(u"@[a-z]+");
  std::unique_ptr<CT_UncompiledFSA> po_Global(CT_RX2NFA::spco_CompileDFA(&o_Global, 0, 0));
  // The value on the final states is the token type that a match gets, which is why "@tag" comes
  // out as WORD below.
  po_Global->v_SetFinalStatesUserValue(CT_Token::es_Word);
  CT_CompiledFSA o_Compiled;
  ASSERT_TRUE(o_Compiled.b_Compile(po_Global.get()));

  // German gets bytes that are no rule image and English the good one. The global automaton is
  // filed under the automaton base plus its token type, the number by which loading finds it.
  v_Use({{n_German, "not a rule image"},
         {n_English, so_Bytes(o_RulesImage)},
         {M::sn_AutomatonBase + CT_Token::es_Word, so_Bytes(*o_Compiled.pcco_GetBuffer())}});

  CT_LinguisticTools* pco_German = pco_Hire(CT_Language::eo_German);
  EXPECT_EQ(pco_German->pcco_GetTokenizerParameters(), nullptr);
  EXPECT_FALSE(sb_Pending());
  // Without rules, runs of letters still become words, the comma stands alone and the blank is
  // dropped.
  EXPECT_EQ(so_Tokens(*pco_German, u"ab, cd"), "WORD ab | PUNCT , | WORD cd");
  // None of the three resources is spelling data, so there is no checker to hand out.
  EXPECT_EQ(pco_German->pco_GetSpellChecker(nullptr), nullptr);
  m_o_Manager.v_Fire(pco_German);

  CT_LinguisticTools* pco_English = pco_Hire(CT_Language::eo_English);
  const CT_TokenizerParameters* pcco = pco_English->pcco_GetTokenizerParameters();
  ASSERT_NE(pcco, nullptr);
  // One automaton of the rules' own plus the global one. The check must stop the test on failure
  // because the next line asks for number 2, counted from 1.
  ASSERT_EQ(pcco->n_NrAutomata(), 2u);
  // The pointers are equal: the rules refer to the manager's shared automaton and hold no copy of
  // it.
  EXPECT_EQ(pcco->pcco_GetAutomaton(2), M::spcco_GetFSA(CT_Token::es_Word));
  // "12x" can be matched by the English rule and "@tag" by the appended automaton, so both are
  // seen at work.
  EXPECT_EQ(so_Tokens(*pco_English, u"12x @tag"), "ALNUM 12x | WORD @tag");
  m_o_Manager.v_Fire(pco_English);
}
