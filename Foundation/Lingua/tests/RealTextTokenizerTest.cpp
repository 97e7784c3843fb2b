// The tool sets' tokenizers on what real software and documentation text
// is made of, one row per form, in the language variants whose formats
// differ: placeholders, addresses, file names, versions, ISO dates, the
// marks the fall-back cuts off, contractions and quotes, abbreviations in
// parts, CJK punctuation, and each variant's own numbers, dates and money.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

// "TYPE text" for each token, joined by " | "; a user class by its name; a
// valid number, measure or amount of money with "=value".
std::string so_Tokens(unsigned n_LanguageID, std::u16string_view o_Sentence)
{
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(n_LanguageID);
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
  pco_Manager->v_Fire(pco_Tools);
  const CT_UString o_Text(o_Sentence);
  CT_StringTokenStream o_Stream(&o_Text);
  CT_TokenArray o_Tokens;
  po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
  std::string o_Out;
  for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
  {
    const CT_Token* pcco = o_Tokens.pcco_GetAt(n);
    const char16_t* qcuz_Type = pcco->eo_GetType() == CT_Token::es_UserDefined
                                  ? pcco->qcuz_GetClass()
                                  : CT_TokenClass::sqcuz_BuiltinGetName(pcco->eo_GetType());
    o_Out += (n > 1 ? " | " : "") + so_Utf8(qcuz_Type ? qcuz_Type : u"?") + " " +
             so_Utf8(pcco->vpcco_GetString()->o_GetText());
    const auto* pcco_Number = static_cast<const CT_NumericToken*>(pcco->vpv_IsKindOf(CT_NumericToken::spcco_GetType()));
    if (pcco_Number && pcco_Number->b_IsValid())
    {
      char ac[32];
      std::snprintf(ac, sizeof ac, "=%g", pcco_Number->r_GetValue());
      o_Out += ac;
    }
  }
  return o_Out;
}

struct st_Row
{
  const char* qccz_Language;
  std::u16string_view o_Input;
  const char* qccz_Expected;
};

class RealText : public ::testing::TestWithParam<st_Row>
{
};
}  // namespace

TEST_P(RealText, TokensTypesAndValues)
{
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  ASSERT_TRUE(CT_Language::sb_GetLanguages(std::string_view(GetParam().qccz_Language), &n_Primary, &n_Sub));
  EXPECT_EQ(so_Tokens(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), GetParam().o_Input), GetParam().qccz_Expected)
    << so_Utf8(GetParam().o_Input);
}

INSTANTIATE_TEST_SUITE_P(
  Findings, RealText,
  ::testing::Values(
    // Placeholders are one token of their class, never money or a cut word.
    st_Row{"en", u"Cannot open %s: %1$s, %-10.3lf or %(name)s",
           "WORD Cannot | WORD open | PLACEHOLDER %s | PUNCT : | PLACEHOLDER %1$s | PUNCT , | PLACEHOLDER %-10.3lf | "
           "WORD or | PLACEHOLDER %(name)s"},
    st_Row{"en", u"Set {0} to {name} in $(VAR)",
           "WORD Set | PLACEHOLDER {0} | WORD to | PLACEHOLDER {name} | WORD in | PLACEHOLDER $(VAR)"},
    st_Row{"ja", u"%1$s を開けません：「%s」",
           "PLACEHOLDER %1$s | WORD を | WORD 開 | WORD けません | PUNCT ： | PUNCT 「 | PLACEHOLDER %s | PUNCT 」"},
    st_Row{"zh-CN", u"无法打开 %s。", "WORD 无 | WORD 法 | WORD 打 | WORD 开 | PLACEHOLDER %s | PUNCT 。"},
    // Placeholders glued to the marks before them end the run the
    // fall-back rules would cut.
    st_Row{"en", u"\"%s\"(%s) e=%ld [%d,%d] U+%04X",
           "PUNCT \" | PLACEHOLDER %s | PUNCT \" | PUNCT ( | PLACEHOLDER %s | PUNCT ) | WORD e | PUNCT = | "
           "PLACEHOLDER %ld | PUNCT [ | PLACEHOLDER %d | PUNCT , | PLACEHOLDER %d | PUNCT ] | WORD U | PUNCT + | "
           "PLACEHOLDER %04X"},
    st_Row{"de", u"Datei »%s« (%s/{0})",
           "WORD Datei | PUNCT » | PLACEHOLDER %s | PUNCT « | PUNCT ( | "
           "PLACEHOLDER %s | PUNCT / | PLACEHOLDER {0} | PUNCT )"},
    // Addresses, paths, file names, versions, ISO dates.
    st_Row{
      "en", u"See http://www.gnu.org/licenses/. Mail <bug-coreutils@gnu.org>.",
      "WORD See | URL http://www.gnu.org/licenses/ | PUNCT . | WORD Mail | PUNCT < | EMAIL bug-coreutils@gnu.org | "
      "PUNCT > | PUNCT ."},
    st_Row{"en", u"Edit configure.ac and dir.c in /usr/share/locale",
           "WORD Edit | FILENAME configure.ac | WORD and | FILENAME dir.c | WORD in | FILENAME /usr/share/locale"},
    st_Row{"de", u"Version 2.35.1 vom 2003-12-24", "WORD Version | VERSION 2.35.1 | WORD vom | DATE 2003-12-24"},
    // The marks the fall-back cuts off are punctuation; contractions and
    // quotes.
    st_Row{"en", u"it's: don't - and/or ‘x’ — y",
           "WORD it's | PUNCT : | WORD don't | PUNCT - | WORD and | PUNCT / | WORD or | PUNCT ‘ | WORD x | PUNCT ’ | "
           "PUNCT — | WORD y"},
    st_Row{"en", u"you've, they're, we'll, I'd",
           "WORD you've | PUNCT , | WORD they're | PUNCT , | WORD we'll | PUNCT , | WORD I'd"},
    st_Row{"de", u"Die »Datei« und „Ordner“",
           "WORD Die | PUNCT » | WORD Datei | PUNCT « | WORD und | PUNCT „ | "
           "WORD Ordner | PUNCT “"},
    st_Row{"fr", u"aujourd'hui, p. ex. ici", "WORD aujourd'hui | PUNCT , | ABBR p. ex. | WORD ici"},
    st_Row{"fr-CA", u"C'est «fini»", "WORD C' | WORD est | PUNCT « | WORD fini | PUNCT »"},
    // Abbreviations in parts, and only where a word ends.
    st_Row{"de", u"z. B. fr.po", "ABBR z. B. | FILENAME fr.po"},
    st_Row{"de-CH", u"d. h. heute", "ABBR d. h. | WORD heute"}, st_Row{"es", u"p. ej. hoy", "ABBR p. ej. | WORD hoy"},
    // Chinese and Japanese punctuation ends a token; a Chinese ideograph is
    // a word of its own.
    st_Row{
      "zh-CN", u"打开文件、目录和链接。然后关闭它",
      "WORD 打 | WORD 开 | WORD 文 | WORD 件 | PUNCT 、 | WORD 目 | WORD 录 | WORD 和 | WORD 链 | WORD 接 | PUNCT 。 | "
      "WORD 然 | WORD 后 | WORD 关 | WORD 闭 | WORD 它"},
    st_Row{"ja", u"「保存」を押す。", "PUNCT 「 | WORD 保存 | PUNCT 」 | WORD を | WORD 押 | WORD す | PUNCT 。"},
    // A single letter beside a number is money only after it and a blank,
    // and units that are words of the text are not measures.
    st_Row{"en", u"C99 and R2, 4 in order, 64K",
           "ALNUM C99 | WORD and | ALNUM R2 | PUNCT , | NUM 4=4 | WORD in | WORD order | PUNCT , | ALNUM 64K"},
    st_Row{"es", u"de 1 a 3", "WORD de | NUM 1=1 | WORD a | NUM 3=3"},
    // Where "in" is no word, it is the inch.
    st_Row{"fr", u"Écran de 15 in", "WORD Écran | WORD de | MEASURE 15 in=15"},
    st_Row{"de", u"Absatz 3 a in 5 in", "WORD Absatz | NUM 3=3 | WORD a | WORD in | NUM 5=5 | WORD in"},
    st_Row{"en", u"It costs 12 R or 5 kg", "WORD It | WORD costs | MONEY 12 R=12 | WORD or | MEASURE 5 kg=5"},
    st_Row{"de", u"DM12 oder 12,50 DM", "MONEY DM12=12 | WORD oder | MONEY 12,50 DM=12.5"},
    // Each variant reads its own formats.
    st_Row{"en-GB", u"On 24/12/2003 it costs £12.50",
           "WORD On | DATE 24/12/2003 | WORD it | WORD costs | MONEY £12.50=12.5"},
    st_Row{"en", u"On 12/24/2003 it costs $1,234.50",
           "WORD On | DATE 12/24/2003 | WORD it | WORD costs | MONEY $1,234.50=1234.5"},
    st_Row{"es-MX", u"Cuesta $1,234.50", "WORD Cuesta | MONEY $1,234.50=1234.5"},
    st_Row{"es", u"Cuesta 1.234,50 €", "WORD Cuesta | MONEY 1.234,50 €=1234.5"},
    st_Row{"de-CH", u"Es kostet CHF 1'234.50", "WORD Es | WORD kostet | MONEY CHF 1'234.50=1234.5"},
    st_Row{"de", u"Am 24.12.2003 kostet es 12,50 EUR",
           "WORD Am | DATE 24.12.2003 | WORD kostet | WORD es | MONEY 12,50 EUR=12.5"},
    st_Row{"fr", u"le 24/12/2003", "WORD le | DATE 24/12/2003"},
    st_Row{"fr-CA", u"le 2003-12-24", "WORD le | DATE 2003-12-24"},
    st_Row{"pt-PT", u"em 24/12/2003", "WORD em | DATE 24/12/2003"}, st_Row{"zh-CN", u"2003/12/24", "DATE 2003/12/24"}));
