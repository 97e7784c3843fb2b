/*
 * Checks the conversions between a language's pair of numbers (primary and sub-language), its
 * Windows language id, its code such as de-CH and its display name. A table pins exact values for
 * known languages, while two loops take whatever CT_Language enumerates and check the round trips
 * and the names. The sub-language numbers are not the Windows ones: English (United Kingdom) is
 * 9/29 here, but its id 0x0809 holds Windows sub-language 2. Several tests seed the outputs with
 * numbers no answer uses, so that an output left unwritten, or wrongly written, shows up.
 */
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// Reduces text to ASCII for comparison with plain literals and for failure messages. Each UTF-16
// unit from 0x80 up becomes one question mark, which is why the table below spells a name Bokm?l.
std::string s_Narrow(const std::u16string& o)
{
  std::string s;
  for (char16_t u : o)
    s += u < 0x80 ? static_cast<char>(u) : '?';
  return s;
}

// The languages the translation memories and exchange files name, with the
// numbers stored in them and the Windows values they stand for.
struct st_Row
{
  // A Windows id keeps its primary language in the low ten bits and its sub-language above them:
  // 0x0C0C is 12 and 3, while n_Sub says 61. The primaries can differ as well: the low bits of
  // 0x0456 are 0x56, that is 86, but n_Primary is 54.
  unsigned n_Primary, n_Sub, n_LanguageID, n_AnsiCodePage, n_Charset;
  const char* qccz_Code;
  const char* qccz_Name;
};

// In these rows sub-language 1 goes with a code that has no region, such as cs. Galician and Welsh
// share primary 54, so their sub-languages 82 and 83 alone tell them apart, although their Windows
// ids have different primaries.
const st_Row sao_Rows[] = {
  {1, 3, 0x0401, 1256, 178, "ar-SA", "Arabic (Saudi Arabia)"},
  {3, 1, 0x0403, 1252, 0, "ca", "Catalan"},
  {4, 19, 0x0404, 950, 136, "zh-TW", "Chinese (Taiwan)"},
  {4, 20, 0x0804, 936, 134, "zh-CN", "Chinese (PRC)"},
  {5, 1, 0x0405, 1250, 238, "cs", "Czech"},
  {6, 1, 0x0406, 1252, 0, "da", "Danish"},
  {7, 23, 0x0407, 1252, 0, "de-DE", "German (Germany)"},
  {8, 1, 0x0408, 1253, 161, "el", "Greek"},
  {9, 28, 0x0409, 1252, 0, "en-US", "English (United States)"},
  {9, 29, 0x0809, 1252, 0, "en-GB", "English (United Kingdom)"},
  {10, 39, 0x040A, 1252, 0, "es-ES-tradnl", "Spanish (Traditional Sort)"},
  {10, 40, 0x080A, 1252, 0, "es-MX", "Spanish (Mexico)"},
  {11, 1, 0x040B, 1252, 0, "fi", "Finnish"},
  {12, 59, 0x040C, 1252, 0, "fr-FR", "French (France)"},
  {12, 61, 0x0C0C, 1252, 0, "fr-CA", "French (Canada)"},
  {13, 1, 0x040D, 1255, 177, "he", "Hebrew"},
  {14, 1, 0x040E, 1250, 238, "hu", "Hungarian"},
  {16, 64, 0x0410, 1252, 0, "it-IT", "Italian (Italy)"},
  {17, 1, 0x0411, 932, 128, "ja", "Japanese"},
  {18, 66, 0x0412, 949, 129, "ko-KR", "Korean (Korea)"},
  {19, 68, 0x0413, 1252, 0, "nl-NL", "Dutch (Netherlands)"},
  {20, 70, 0x0414, 1252, 0, "nb-NO", "Norwegian (Bokm?l)"},
  {21, 1, 0x0415, 1250, 238, "pl", "Polish"},
  {22, 72, 0x0816, 1252, 0, "pt-PT", "Portuguese (Portugal)"},
  {22, 73, 0x0416, 1252, 0, "pt-BR", "Portuguese (Brazil)"},
  {25, 76, 0x0419, 1251, 204, "ru-RU", "Russian (Russia)"},
  {29, 80, 0x041D, 1252, 0, "sv-SE", "Swedish (Sweden)"},
  {54, 82, 0x0456, 1252, 0, "gl-ES", "Galician"},
  {54, 83, 0x0452, 1252, 0, "cy-GB", "Welsh"},
};

// Takes each row through id, code and name, and then asks the locale table for its code page and
// charset, so the two classes are held to the same language ids.
TEST(LanguageTest, KnownLanguagesAnswerIdsCodesNamesAndCodePages)
{
  for (const st_Row& o : sao_Rows)
  {
    SCOPED_TRACE(o.qccz_Code);
    EXPECT_EQ(CT_Language::sn_MakeLanguageID(o.n_Primary, o.n_Sub), o.n_LanguageID);
    // 99 is in no row, so an output the call fails to set cannot pass for a right answer.
    unsigned n_Primary = 99, n_Sub = 99;
    CT_Language::sv_GetLanguages(o.n_LanguageID, &n_Primary, &n_Sub);
    EXPECT_EQ(n_Primary, o.n_Primary);
    EXPECT_EQ(n_Sub, o.n_Sub);

    std::u16string o_Text;
    CT_Language::sv_MakeLanguageCode(o_Text, o.n_Primary, o.n_Sub);
    EXPECT_EQ(s_Narrow(o_Text), o.qccz_Code);
    n_Primary = n_Sub = 99;
    // Parses the code just written, so writer and parser must agree. The test stops here on
    // failure, since the numbers would then mean nothing.
    ASSERT_TRUE(CT_Language::sb_GetLanguages(std::u16string_view(o_Text), &n_Primary, &n_Sub));
    EXPECT_EQ(n_Primary, o.n_Primary);
    EXPECT_EQ(n_Sub, o.n_Sub);

    CT_Language::sv_MakeLanguageString(o_Text, o.n_Primary, o.n_Sub);
    EXPECT_EQ(s_Narrow(o_Text), o.qccz_Name);

    // Sort id 0 adds nothing to the language id; the locale functions take the combined locale id.
    const unsigned n_Locale = CT_LocaleInfo::sn_MakeLocaleID(o.n_LanguageID, 0);
    EXPECT_TRUE(CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale));
    EXPECT_EQ(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Locale), o.n_AnsiCodePage);
    EXPECT_EQ(CT_LocaleInfo::sn_GetDefaultCharset(n_Locale), o.n_Charset);
  }
}

// Covers the languages the table above leaves out: each enumerated pair must survive the way to an
// id and back, and to a code and back.
TEST(LanguageTest, EveryLanguageRoundTripsThroughItsWindowsIdAndCode)
{
  std::set<unsigned> ao_Ids;
  // Primary numbers start at 1 and the count itself is the last one. Numbers in between may be
  // unused; their name is empty and they are skipped.
  for (unsigned n_Primary = 1; n_Primary <= CT_Language::sn_GetPrimaryCount(); ++n_Primary)
  {
    if (!*CT_Language::sqccz_GetLanguage(n_Primary))
      continue;
    const unsigned n_Count = CT_Language::sn_GetSubCount(n_Primary);
    // A language without listed variants has count 0 and is visited once, at position 0, where
    // seo_GetSubAt gives its single sub-language (Czech: 1). With listed variants the positions
    // run from 1 to the count, so English takes 1 to 11.
    for (unsigned i = n_Count ? 1 : 0; i <= n_Count; ++i)
    {
      const unsigned n_Sub = CT_Language::seo_GetSubAt(n_Primary, i);
      SCOPED_TRACE(testing::Message() << n_Primary << "/" << n_Sub);
      // 0 is what seo_GetSubAt gives past the end, so it would mean that count and positions
      // disagree.
      ASSERT_NE(n_Sub, 0u);
      const unsigned n_Id = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
      // insert reports false for an id already in the set. Two languages with one id could not
      // both be found again from it.
      EXPECT_TRUE(ao_Ids.insert(n_Id).second) << "two languages share an id";
      EXPECT_TRUE(CT_LocaleInfo::sb_LocaleIsInstalled(n_Id));
      unsigned n_P = 0, n_S = 0;
      CT_Language::sv_GetLanguages(n_Id, &n_P, &n_S);
      EXPECT_EQ(n_P, n_Primary);
      EXPECT_EQ(n_S, n_Sub);
      std::u16string o_Code;
      CT_Language::sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
      ASSERT_TRUE(CT_Language::sb_GetLanguages(std::u16string_view(o_Code), &n_P, &n_S));
      EXPECT_EQ(n_P, n_Primary);
      EXPECT_EQ(n_S, n_Sub);
    }
  }
}

TEST(LanguageTest, DefaultNeutralAndUnknownSubLanguages)
{
  // Sub-languages 1 and 2 stand for the language's default Windows variant, 0 for neutral.
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(9, 1), 0x0409u);
  // The default variant of English is sub-language 28, so 9/1, 9/2 and 9/28 all make 0x0409.
  // Several pairs may thus lead to one id, but the id leads back to 28.
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(9, 2), 0x0409u);
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(9, 0), 0x0009u);
  // The default of Portuguese is Brazil (73), not Portugal (72), although 72 is the lower number.
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(22, 1), 0x0416u);
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(5, 1), 0x0405u);
  // Primary 54 stands for two languages; its default is Galician, so Welsh must be asked for by
  // its own sub-language 83.
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(54, 1), 0x0456u);
  // A variant number of another language is not taken for this one.
  EXPECT_EQ(CT_Language::sn_MakeLanguageID(7, 28), 0x0407u);

  // A language with several variants names one of them as default, a language with one gives
  // eo_SubDefault, and an unknown primary such as 40 gives eo_SubNeutral.
  EXPECT_EQ(CT_Language::seo_GetDefaultSub(9), CT_Language::eo_EnglishUS);
  EXPECT_EQ(CT_Language::seo_GetDefaultSub(22), 73u);
  EXPECT_EQ(CT_Language::seo_GetDefaultSub(26), 84u);
  EXPECT_EQ(CT_Language::seo_GetDefaultSub(5), CT_Language::eo_SubDefault);
  EXPECT_EQ(CT_Language::seo_GetDefaultSub(54), CT_Language::eo_Galician);
  EXPECT_EQ(CT_Language::seo_GetDefaultSub(40), CT_Language::eo_SubNeutral);

  struct
  {
    // The reverse direction for ids without an exact entry. An unknown variant of a known language
    // keeps the language with sub-language 1, while an unknown language gives 0/0.
    unsigned n_Id, n_Primary, n_Sub;
  } const ao_Cases[] = {
    {0x0009, 9, 0},    // neutral
    {0x3009, 9, 1},    // a Windows variant the table lacks (Zimbabwe)
    {0x0405, 5, 1},    // single-variant language
    {0x10407, 7, 23},  // a sort id is ignored
    {0x0436, 0, 0},    // Afrikaans: Windows' 54 is not the system's 54
    {0x0056, 54, 0},   // neutral Galician
    {0x0028, 0, 0},    // a primary language the system does not know
  };
  for (const auto& o : ao_Cases)
  {
    unsigned n_Primary = 99, n_Sub = 99;
    CT_Language::sv_GetLanguages(o.n_Id, &n_Primary, &n_Sub);
    EXPECT_EQ(n_Primary, o.n_Primary) << std::hex << o.n_Id;
    EXPECT_EQ(n_Sub, o.n_Sub) << std::hex << o.n_Id;
  }
}

// Codes and display names go through the same call, and letter case does not matter in either.
TEST(LanguageTest, ParsesCodesAndNamesAndRefusesEverythingElse)
{
  struct
  {
    // A bare code gives sub-language 1, except for gl and cy, which need 82 and 83 because they
    // share primary 54. A region is also accepted where the written code has none: cs-CZ reads as
    // 5/1, which is written back as cs.
    const char* qccz_Text;
    unsigned n_Primary, n_Sub;
  } const ao_Good[] = {
    {"fr", 12, 1},
    {"FR", 12, 1},
    {"en-US", 9, 28},
    {"EN_us", 9, 28},
    {"de-CH", 7, 24},
    {"es-ES", 10, 41},
    {"es-ES-tradnl", 10, 39},
    {"cs-CZ", 5, 1},
    {"nn-NO", 20, 71},
    {"no", 20, 1},
    {"sr-Latn-RS", 26, 78},
    {"gl", 54, 82},
    {"cy", 54, 83},
    {"German", 7, 1},
    {"german (switzerland)", 7, 24},
    {"Welsh", 54, 83},
    {"Chinese (PRC)", 4, 20},
  };
  for (const auto& o : ao_Good)
  {
    unsigned n_Primary = 0, n_Sub = 0;
    EXPECT_TRUE(CT_Language::sb_GetLanguages(std::string_view(o.qccz_Text), &n_Primary, &n_Sub)) << o.qccz_Text;
    EXPECT_EQ(n_Primary, o.n_Primary) << o.qccz_Text;
    EXPECT_EQ(n_Sub, o.n_Sub) << o.qccz_Text;
  }
  // Three-letter codes belong to the callers' own tables; "cs-DE" pairs a
  // language with a region it has no variant for.
  for (const char* qccz : {"CAT", "FIN", "GER", "USE", "UKE", "SPA", "FRE", "EUR", "deu", "", "d", "de-", "-DE",
                           "de-XX", "cs-DE", "xx", "German (Mars)", "German ", "en-US-x"})
  {
    // A refused text must leave both outputs as they were, so a caller can set its fallback before
    // the call.
    unsigned n_Primary = 77, n_Sub = 77;
    EXPECT_FALSE(CT_Language::sb_GetLanguages(std::string_view(qccz), &n_Primary, &n_Sub)) << qccz;
    EXPECT_EQ(n_Primary, 77u);
    EXPECT_EQ(n_Sub, 77u);
  }
}

TEST(LanguageTest, CodesAndNamesOfParts)
{
  EXPECT_STREQ(CT_Language::sqccz_GetLanguageCode(7), "de");
  EXPECT_STREQ(CT_Language::sqccz_GetLanguageCode(40), "");
  EXPECT_STREQ(CT_Language::sqccz_GetCountryCode(24), "CH");
  // Sub-language 1 names no country and gives 00, while a number outside the table gives an empty
  // text.
  EXPECT_STREQ(CT_Language::sqccz_GetCountryCode(1), "00");
  EXPECT_STREQ(CT_Language::sqccz_GetCountryCode(200), "");
  EXPECT_STREQ(CT_Language::sqccz_GetLanguage(9), "English");
  EXPECT_STREQ(CT_Language::sqccz_GetLanguage(0), "");

  // One string serves all calls, so each must replace the text before it; the unknown primary 99
  // must clear it.
  std::u16string o;
  CT_Language::sv_MakeLanguageString(o, 9, 1);
  EXPECT_EQ(o, u"English");
  CT_Language::sv_MakeLanguageString(o, 5, 1);
  EXPECT_EQ(o, u"Czech");
  CT_Language::sv_MakeLanguageString(o, 99, 1);
  EXPECT_EQ(o, u"");
  // Sub-languages 1 and 2 add no region to the code.
  CT_Language::sv_MakeLanguageCode(o, 7, 2);
  EXPECT_EQ(o, u"de");
  CT_Language::sv_MakeLanguageCode(o, 99, 1);
  EXPECT_EQ(o, u"");

  EXPECT_TRUE(CT_Language::sb_IsFarEastLanguage(4, 20));
  EXPECT_TRUE(CT_Language::sb_IsFarEastLanguage(17, 1));
  EXPECT_TRUE(CT_Language::sb_IsFarEastLanguage(18, 66));
  EXPECT_FALSE(CT_Language::sb_IsFarEastLanguage(30, 1));
}

// Lists find a language by the first entry that begins with its display
// name, so no variant's name may begin another's.
TEST(LanguageTest, DisplayNamesOfVariantsArePrefixDistinct)
{
  std::vector<std::u16string> ao_Names;
  for (unsigned n_Primary = 1; n_Primary <= CT_Language::sn_GetPrimaryCount(); ++n_Primary)
  {
    const unsigned n_Count = CT_Language::sn_GetSubCount(n_Primary);
    for (unsigned i = n_Count ? 1 : 0; i <= n_Count; ++i)
    {
      std::u16string o;
      CT_Language::sv_MakeLanguageString(o, n_Primary, CT_Language::seo_GetSubAt(n_Primary, i));
      // An unused primary has no name. Its empty text would begin every other name and fail the
      // comparison below.
      if (!o.empty())
        ao_Names.push_back(o);
    }
  }
  // Keeps the test from passing on an empty or nearly empty list.
  ASSERT_GT(ao_Names.size(), 100u);
  for (const auto& a : ao_Names)
    for (const auto& b : ao_Names)
    {
      // Compares addresses, not texts, so an entry skips only itself and two variants with the
      // same name still fail.
      if (&a != &b)
      {
        // rfind with position 0 looks at the start of b only, so it gives 0 exactly when b begins
        // with a.
        EXPECT_NE(b.rfind(a, 0), 0u) << s_Narrow(a) << " begins " << s_Narrow(b);
      }
    }
}

// Positions count from 1, and one past the last gives 0. A language without listed variants is the
// exception: its count is 0 and position 0 holds its sub-language, as Czech shows below.
TEST(LanguageTest, EnumerationWalksVariantsInWindowsOrder)
{
  EXPECT_EQ(CT_Language::sn_GetSubCount(9), 11u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(9, 1), 28u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(9, 11), 38u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(9, 12), 0u);
  EXPECT_EQ(CT_Language::sn_GetSubCount(22), 2u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(22, 1), 73u);  // Windows' sub-language 1 is Brazil
  EXPECT_EQ(CT_Language::sn_GetSubCount(26), 3u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(26, 1), 84u);
  EXPECT_EQ(CT_Language::sn_GetSubCount(5), 0u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(5, 0), 1u);
  EXPECT_EQ(CT_Language::seo_GetSubAt(5, 1), 0u);
  EXPECT_EQ(CT_Language::sn_GetSubCount(54), 2u);
}
}  // namespace

TEST(LanguageTest, StringFormsGiveTheSameTextInEitherWidth)
{
  // The old text and the code page are set beforehand: the call must replace the first and write
  // in the second.
  CT_CString o_Narrow("to be replaced", SIZE_MAX, 1252);
  CT_UString o_Wide;
  CT_Language::sv_MakeLanguageString(&o_Narrow, 7, 24);
  CT_Language::sv_MakeLanguageString(&o_Wide, 7, 24);
  EXPECT_EQ(o_Narrow, "German (Switzerland)");
  EXPECT_EQ(o_Wide, u"German (Switzerland)");

  CT_Language::sv_MakeLanguageCode(&o_Wide, 9, 29);
  EXPECT_EQ(o_Wide, u"en-GB");
  unsigned n_Primary = 0, n_Sub = 0;
  ASSERT_TRUE(CT_Language::sb_GetLanguages(o_Wide, &n_Primary, &n_Sub));
  EXPECT_EQ(n_Primary, 9u);
  EXPECT_EQ(n_Sub, 29u);

  CT_CString o_Separator;
  ASSERT_TRUE(CT_LocaleInfo::sb_GetLocaleInfo(0x0407, CT_LocaleInfo::eo_SDECIMAL, &o_Separator));
  EXPECT_EQ(o_Separator, ",");
  EXPECT_FALSE(CT_LocaleInfo::sb_GetLocaleInfo(0x7777, CT_LocaleInfo::eo_SDECIMAL, &o_Separator));
}
