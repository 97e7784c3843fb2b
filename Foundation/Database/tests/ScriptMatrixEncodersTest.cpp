// The script encoders of Japanese, Chinese, Thai and Korean: the class and
// code of the first and last character of every range, and the features of
// texts that cross every kind of boundary, as golden tables (the numbers
// are stored in fuzzy indexes). Then every message of the installed
// catalogs of the four languages.
#include "Foundation/Database/Matrix/Encoders/ScriptMatrixEncoders.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Features = std::vector<unsigned>;
using E = CT_ScriptEncoding;
using pf_GetScript = E::et_Script (*)(char16_t&, unsigned&);

// Unscoped, so a failed check can stream the value as a plain number: Ja 0, Zh 1, Th 2, Ko 3.
enum et_Encoder
{
  Ja,
  Zh,
  Th,
  Ko
};

// The caller owns the new encoder and reaches it only through the base class, so one loop can run
// cases of all four languages.
std::unique_ptr<CT_MatrixEncoder> spo_Make(et_Encoder eo)
{
  switch (eo)
  {
  case Ja:
    return std::make_unique<CT_JapaneseMatrixEncoder>();
  case Zh:
    return std::make_unique<CT_ChineseMatrixEncoder>();
  case Th:
    return std::make_unique<CT_ThaiMatrixEncoder>();
  case Ko:
    // Ko leaves the switch for the return below it, so each path returns an encoder. An enumerator
    // added without its own case would get the Korean one here, and likewise in spf_GetScript.
    break;
  }
  return std::make_unique<CT_KoreanMatrixEncoder>();
}

// The classifiers are static members, so a plain function pointer can hold each of them and the
// tests call them without an encoder object.
pf_GetScript spf_GetScript(et_Encoder eo)
{
  switch (eo)
  {
  case Ja:
    return &CT_JapaneseMatrixEncoder::seo_GetScript;
  case Zh:
    return &CT_ChineseMatrixEncoder::seo_GetScript;
  case Th:
    return &CT_ThaiMatrixEncoder::seo_GetScript;
  case Ko:
    break;
  }
  return &CT_KoreanMatrixEncoder::seo_GetScript;
}

// Returns the features in the order the walk produces them: the last argument of vn_ComputeKey is
// 0 here, while the tests that want sorted output pass 1. The buffer size and the character limit
// stand in the opposite order in that call and in this parameter list.
Features so_Encode(CT_MatrixEncoder* pco, std::u16string_view o_Text, unsigned n_Limit, unsigned n_Max)
{
  const CT_UString o_String(o_Text);
  // One element more than the encoder is told about. It holds a guard value, so a write just past
  // n_Max shows up in the check after the call; the resize then cuts guard and unused slots away.
  Features an(n_Max + 1, 0xDEADBEEF);
  const unsigned n = pco->vn_ComputeKey(&o_String, an.data(), n_Max, n_Limit, 0);
  EXPECT_EQ(an[n_Max], 0xDEADBEEF) << "written past maxFeatures";
  an.resize(n);
  return an;
}
}  // namespace

TEST(ScriptMatrixEncoders, ClassesAndCodesOfEveryRange)
{
  struct st_Case
  {
    et_Encoder eo_Encoder;
    char16_t u_Char;
    E::et_Script eo_Script;
    unsigned n_Code;
    // The character after the call, since the classifier writes its folded form back through the
    // reference. Digits all fold to 0, half-width katakana to the full-width letter.
    char16_t u_Folded;
  };
  // Codes below the base B of a language can form pairs, first * B + second; larger ones stand
  // alone. For Japanese B is 202, so the largest pair code is 201 * 202 + 201 = 40803 and
  // ideographs start at 40804. U+9FFF lies 20991 further, at 61795, and the digit takes 61796.
  // Rows just outside a range, such as U+30FB after U+30FA, pin its end.
  const st_Case ao_Cases[] = {
    {Ja, u'\u4E00', E::eo_Ideograph, 40804, u'\u4E00'},
    {Ja, u'\u9FFF', E::eo_Ideograph, 61795, u'\u9FFF'},
    {Ja, u'\u30A1', E::eo_Katakana, 112, u'\u30A1'},
    {Ja, u'\u30FA', E::eo_Katakana, 201, u'\u30FA'},
    {Ja, u'\u30FB', E::eo_Other, 0, u'\u30FB'},
    {Ja, u'\u3041', E::eo_Hiragana, 28, u'\u3041'},
    {Ja, u'\u3094', E::eo_Hiragana, 111, u'\u3094'},
    {Ja, u'\u3095', E::eo_Other, 0, u'\u3095'},
    {Ja, u'\uFF76', E::eo_Katakana, 122, u'\u30AB'},     // half-width KA
    {Ja, u'\uF900', E::eo_Ideograph, 56748, u'\u8C48'},  // compatibility ideograph
    {Ja, u'0', E::eo_Digit, 61796, u'0'},
    {Ja, u'9', E::eo_Digit, 61796, u'0'},
    {Ja, u'\uFF19', E::eo_Digit, 61796, u'0'},  // full-width 9
    {Zh, u'\u4E00', E::eo_Ideograph, 784, u'\u4E00'},
    {Zh, u'\u9FFF', E::eo_Ideograph, 21775, u'\u9FFF'},
    {Zh, u'\u3042', E::eo_Other, 0, u'\u3042'},
    {Zh, u'5', E::eo_Digit, 21776, u'0'},
    {Th, u'\u0E00', E::eo_Thai, 28, u'\u0E00'},
    {Th, u'\u0E7F', E::eo_Thai, 155, u'\u0E7F'},
    {Th, u'\u0DFF', E::eo_Other, 0, u'\u0DFF'},
    {Th, u'\u0E80', E::eo_Other, 0, u'\u0E80'},
    {Th, u'7', E::eo_Digit, 24336, u'0'},
    {Ko, u'\u1100', E::eo_Jamo, 28, u'\u1100'},
    {Ko, u'\u11F9', E::eo_Jamo, 277, u'\u11F9'},
    {Ko, u'\u11FA', E::eo_Other, 0, u'\u11FA'},
    {Ko, u'\u4E00', E::eo_Ideograph, 77284, u'\u4E00'},
    {Ko, u'\u9FFF', E::eo_Ideograph, 98275, u'\u9FFF'},
    {Ko, u'\uAC00', E::eo_Syllable, 98276, u'\uAC00'},
    {Ko, u'\uD7A3', E::eo_Syllable, 109447, u'\uD7A3'},
    {Ko, u'\uD7A4', E::eo_Other, 0, u'\uD7A4'},
    {Ko, u'3', E::eo_Digit, 109447, u'0'},
  };
  for (const st_Case& o : ao_Cases)
  {
    // A copy, because the call overwrites it and the messages still need the character that went
    // in.
    char16_t u = o.u_Char;
    // A value that no row expects, so a classifier that leaves the code unset for eo_Other fails
    // instead of passing with a leftover 0.
    unsigned n_Code = 12345;
    EXPECT_EQ(spf_GetScript(o.eo_Encoder)(u, n_Code), o.eo_Script) << std::hex << unsigned{o.u_Char};
    EXPECT_EQ(n_Code, o.n_Code) << std::hex << unsigned{o.u_Char};
    EXPECT_EQ(u, o.u_Folded) << std::hex << unsigned{o.u_Char};
  }

  // Shared by all four: the end, Latin letters folded to a..z, the rest.
  for (et_Encoder eo : {Ja, Zh, Th, Ko})
  {
    // Latin letters take 2 to 27 in each language, so É folds to E and gives 6. Codes 0 and 1 stay
    // free of letters, as pairs use them for the edges of a run. The folded character is not
    // checked in this table.
    const struct
    {
      char16_t u_Char;
      E::et_Script eo_Script;
      unsigned n_Code;
    } ao_Shared[] = {
      {u'\0', E::eo_End, 0},       {u'a', E::eo_Latin, 2},  {u'z', E::eo_Latin, 27},
      {u'A', E::eo_Latin, 2},      {u'Z', E::eo_Latin, 27}, {u'\u00C9', E::eo_Latin, 6},  // É
      {u'\uFF41', E::eo_Latin, 2}, {u' ', E::eo_Other, 0},  {u'\u3000', E::eo_Other, 0},
      {u'\u00DF', E::eo_Other, 0}, {u'.', E::eo_Other, 0},
    };
    for (const auto& o : ao_Shared)
    {
      char16_t u = o.u_Char;
      unsigned n_Code = 12345;
      EXPECT_EQ(spf_GetScript(eo)(u, n_Code), o.eo_Script) << eo << " " << std::hex << unsigned{o.u_Char};
      EXPECT_EQ(n_Code, o.n_Code) << eo << " " << std::hex << unsigned{o.u_Char};
    }
  }
}

// A run of letters gives its first character alone, then each neighbouring pair as first * B +
// second, then a closing pair. The closing second code is 0 before a digit or the end and 1 before
// another script; before a space or mark there is no closing pair. A run that directly follows
// another script opens with the pair 1 * B + code instead of the single character. An ideograph or
// Korean syllable gives one feature, and so does a whole run of digits.
TEST(ScriptMatrixEncoders, FeaturesGoldenTable)
{
  constexpr unsigned None = CT_MatrixEncoder::sn_NoLimit;
  struct st_Case
  {
    const char* qccz_Name;
    et_Encoder eo_Encoder;
    // A string with its own length, not a pointer, so that the case with a 0 inside keeps the
    // characters behind it.
    std::u16string o_Text;
    unsigned n_Limit;
    unsigned n_Max;
    // In text order. The first case has codes 29 and 31 before an ideograph: 29, then 29 * 202 +
    // 31 = 5889, then 31 * 202 + 1 = 6263, then 40804 + 6117 = 46921.
    Features an_Expected;
  };
  // Japanese B = 202, digit 61796; Chinese 28, 21776; Thai 156, 24336;
  // Korean 278, 109447.
  const st_Case ao_Cases[] = {
    {"worked example: two hiragana meet an ideograph", Ja, u"\u3042\u3044\u65E5", None, 512, {29, 5889, 6263, 46921}},
    {"two ideographs", Ja, u"\u65E5\u672C", None, 512, {46921, 47248}},
    {"Latin after an ideograph, closed by the end", Ja, u"\u65E5AB", None, 512, {46921, 204, 407, 606}},
    {"lower case gives the same", Ja, u"\u65E5ab", None, 512, {46921, 204, 407, 606}},
    {"accents fold to the base letter", Ja, u"\u65E5\u00C1b", None, 512, {46921, 204, 407, 606}},
    {"full-width letters and digits fold", Ja, u"\uFF21\uFF22\uFF11", None, 512, {2, 407, 606, 61796}},
    {"the same in ASCII", Ja, u"AB1", None, 512, {2, 407, 606, 61796}},
    {"half-width katakana fold", Ja, u"\uFF76", None, 512, {122, 24644}},
    {"hiragana meets katakana", Ja, u"\u3042\u30A2", None, 512, {29, 5859, 315, 22826}},
    {"a run ending in a mark gets no closing bigram", Ja, u"\u3042\u3002", None, 512, {29}},
    {"a 0 inside the text ends it", Ja, std::u16string(u"\u3042\0\u3044", 3), None, 512, {29, 5858}},
    {"two digit runs", Ja, u"12 34", None, 512, {61796, 61796}},
    {"one digit run", Ja, u"1234", None, 512, {61796}},
    {"a digit after an ideograph", Ja, u"\u65E51", None, 512, {46921, 61796}},
    {"hiragana after a digit", Ja, u"1\u3042", None, 512, {61796, 29, 5858}},
    {"all four characters", Ja, u"\u3042\u3044\u3046\u3048", None, 512, {29, 5889, 6295, 6701, 7070}},
    {"a limit of 3 characters, then the end", Ja, u"\u3042\u3044\u3046\u3048", 3, 512, {29, 5889, 6295, 6666}},
    {"limit 0", Ja, u"\u3042", 0, 512, {}},
    {"the buffer fills in the middle of a character", Ja, u"\u3042\u65E5\u3044", None, 2, {29, 5859}},
    {"a full buffer stops the walk", Ja, u"\u3042\u65E5\u3044", None, 3, {29, 5859, 46921}},
    {"empty text", Ja, u"", None, 512, {}},
    {"Chinese ideographs", Zh, u"\u4E2D\u6587", None, 512, {829, 6807}},
    {"Chinese Latin", Zh, u"ab", None, 512, {2, 59, 84}},
    {"Chinese Latin meets an ideograph", Zh, u"a\u4E2D", None, 512, {2, 57, 829}},
    {"Chinese ideograph before Latin", Zh, u"\u4E2Da", None, 512, {829, 30, 56}},
    {"kana are other in Chinese", Zh, u"\u3042", None, 512, {}},
    {"a Thai run meets a Latin word", Th, u"\u0E01\u0E02ab", None, 512, {29, 4554, 4681, 158, 315, 468}},
    {"a Thai run meets a digit", Th, u"\u0E011", None, 512, {29, 4524, 24336}},
    {"a space between: no closing bigram", Th, u"\u0E01 1", None, 512, {29, 24336}},
    {"Korean jamo", Ko, u"\u1100\u1161", None, 512, {28, 7909, 34750}},
    {"Korean syllables", Ko, u"\uD55C\uAD6D", None, 512, {108864, 98641}},
    {"jamo meet a syllable", Ko, u"\u1100\uD55C", None, 512, {28, 7785, 108864}},
    {"the last syllable", Ko, u"\uD7A3", None, 512, {109447}},
    {"a digit: the same feature", Ko, u"5", None, 512, {109447}},
  };
  for (const st_Case& o : ao_Cases)
  {
    // A new encoder for each case, so no result can depend on the text encoded before it.
    const auto po = spo_Make(o.eo_Encoder);
    EXPECT_EQ(so_Encode(po.get(), o.o_Text, o.n_Limit, o.n_Max), o.an_Expected) << o.qccz_Name;
  }

  // With the last argument 1 the features come back ascending. In text order this example gives
  // 31, 6291, 5859, 46921, 231, 5858; the 231 is 1 * 202 + 29, the hiragana that follows the
  // ideograph.
  CT_JapaneseMatrixEncoder o_Japanese;
  const CT_UString o_Example(u"\u3044\u3042\u65E5\u3042");
  Features an(16);
  an.resize(o_Japanese.vn_ComputeKey(&o_Example, an.data(), 16, CT_MatrixEncoder::sn_NoLimit, 1));
  EXPECT_EQ(an, (Features{31, 231, 5858, 5859, 6291, 46921})) << "sorted";
}

TEST(ScriptMatrixEncoders, UsedFeaturesAndOtherStringClasses)
{
  // One more than the largest feature, so it is the exclusive upper bound that the catalog test
  // checks against: the Japanese digit 61796 gives 61797.
  EXPECT_EQ(spo_Make(Ja)->vn_GetUsedFeatures(), 61797u);
  EXPECT_EQ(spo_Make(Zh)->vn_GetUsedFeatures(), 21777u);
  EXPECT_EQ(spo_Make(Th)->vn_GetUsedFeatures(), 24337u);
  EXPECT_EQ(spo_Make(Ko)->vn_GetUsedFeatures(), 109448u);

  // 8-bit text is converted from its code page first.
  const CT_CString o_ShiftJis(std::string_view("\x82\xA0\x82\xA2\x93\xFA"), 932);
  CT_JapaneseMatrixEncoder o_Japanese;
  Features an(8);
  // The same four features as the worked example of the golden table, so the 8-bit and the 16-bit
  // form of a text get equal keys.
  an.resize(o_Japanese.vn_ComputeKey(&o_ShiftJis, an.data(), 8, CT_MatrixEncoder::sn_NoLimit, 0));
  EXPECT_EQ(an, (Features{29, 5889, 6263, 46921}));
}

// Every message of the installed catalogs of the four languages encodes
// into sorted, distinct features inside the encoder's feature space. One
// test per language, so that CTest runs them side by side.
struct st_CatalogLanguage
{
  et_Encoder eo_Encoder;
  // Must not be empty: the first entry is read without a check and names the test, the skip
  // message and the printed parameter.
  std::vector<const char*> ao_Locales;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the struct.
// Without it a parameter would be printed as raw bytes.
void PrintTo(const st_CatalogLanguage& o, std::ostream* po_Out)
{
  *po_Out << o.ao_Locales[0];
}

class ScriptEncoderCatalogs : public ::testing::TestWithParam<st_CatalogLanguage>
{
};

TEST_P(ScriptEncoderCatalogs, EveryMessageEncodes)
{
  // The shell returns nonzero when the tool is absent, and the test is then skipped, as a machine
  // without gettext says nothing about the encoders.
  if (std::system("msgunfmt --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "msgunfmt is not installed";
  const st_CatalogLanguage& o = GetParam();
  std::vector<std::u16string> ao_Texts;
  size_t n_Catalogs = 0;
  for (const char* qccz : o.ao_Locales)
    n_Catalogs += sn_ReadInstalledCatalogs(qccz, &ao_Texts);
  if (n_Catalogs == 0)
    GTEST_SKIP() << "no catalogs of " << o.ao_Locales[0] << " are installed";
  std::cout << "[          ] " << o.ao_Locales[0] << ": " << ao_Texts.size() << " strings in " << n_Catalogs
            << " catalogs\n";
  // Keeps the loop below from passing on next to no text once a catalog was found. Being an
  // EXPECT, it still lets the strings that were read be checked.
  EXPECT_GE(ao_Texts.size(), 1000u);

  constexpr unsigned n_Max = 512;
  const auto po = spo_Make(o.eo_Encoder);
  const unsigned n_Used = po->vn_GetUsedFeatures();
  std::vector<unsigned> an(n_Max);
  size_t n_Faults = 0;
  for (const std::u16string& o_Text : ao_Texts)
  {
    const CT_UString o_String(o_Text);
    const unsigned n = po->vn_ComputeKey(&o_String, an.data(), n_Max, CT_MatrixEncoder::sn_NoLimit, 1);
    // The count is tested first, so the loop never reads past the buffer. The strict comparison
    // demands order and distinctness at once: 29, 5889 passes, 29, 29 does not. The first element
    // has no predecessor and is only held against n_Used.
    bool b_Sound = n <= n_Max;
    for (unsigned k = 0; b_Sound && k < n; ++k)
      b_Sound = an[k] < n_Used && (k == 0 || an[k - 1] < an[k]);
    // The counter moves only for an unsound text, since && stops before it otherwise. The first
    // three are printed as UTF-8 (code page 65001), and the check after the loop reports the
    // total.
    if (!b_Sound && ++n_Faults <= 3)
      ADD_FAILURE() << CT_CString(o_String, 65001).o_GetText();
  }
  EXPECT_EQ(n_Faults, 0u);
}

// The last argument makes the test name suffix from the first locale, so Chinese runs as zh_CN
// though it covers zh_TW too. GoogleTest wants these suffixes unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, ScriptEncoderCatalogs,
                         ::testing::Values(st_CatalogLanguage{Ja, {"ja"}}, st_CatalogLanguage{Zh, {"zh_CN", "zh_TW"}},
                                           st_CatalogLanguage{Ko, {"ko"}}, st_CatalogLanguage{Th, {"th"}}),
                         [](const auto& o_Info) { return std::string(o_Info.param.ao_Locales[0]); });
