/*
 * Translates between the system's (primary, sub-language) pairs, Windows language ids, codes and
 * English names by linear search in two constant tables. One table has a row for each primary
 * language, the other a row for each variant of the languages that have several. Most conversions
 * look for an exact variant first and fall back to the primary language's row or default variant
 * only when there is none. The primary number 54 needs its own branches, because it covers two
 * languages whose Windows ids do not contain 54. The overloads for other text and pointer types
 * convert their arguments and pass on to one implementation.
 */
#include "Platform/Basis/Locale/Language.h"

#include "Platform/Basis/Strings/String.h"

#include <utility>

namespace
{
// An empty qccz_Region marks a language whose variants have rows in sao_Variants; such a language
// never matches by region in b_Parse.
struct st_Primary
{
  unsigned n_Primary;
  const char* qccz_Code;    // ISO 639-1
  const char* qccz_Name;    // English
  const char* qccz_Region;  // of a language with a single variant: Windows' country of its locale
};

// Every primary language the system knows: Windows primary ids, 54 standing
// for Galician and Welsh.
constexpr st_Primary sao_Primaries[] = {
  {1, "ar", "Arabic", ""},        {2, "bg", "Bulgarian", "BG"},
  {3, "ca", "Catalan", "ES"},     {4, "zh", "Chinese", ""},
  {5, "cs", "Czech", "CZ"},       {6, "da", "Danish", "DK"},
  {7, "de", "German", ""},        {8, "el", "Greek", "GR"},
  {9, "en", "English", ""},       {10, "es", "Spanish", ""},
  {11, "fi", "Finnish", "FI"},    {12, "fr", "French", ""},
  {13, "he", "Hebrew", "IL"},     {14, "hu", "Hungarian", "HU"},
  {15, "is", "Icelandic", "IS"},  {16, "it", "Italian", ""},
  {17, "ja", "Japanese", "JP"},   {18, "ko", "Korean", ""},
  {19, "nl", "Dutch", ""},        {20, "no", "Norwegian", ""},
  {21, "pl", "Polish", "PL"},     {22, "pt", "Portuguese", ""},
  {23, "rm", "Romansh", "CH"},    {24, "ro", "Romanian", ""},
  {25, "ru", "Russian", ""},      {26, "hr", "Croatian", ""},
  {27, "sk", "Slovak", "SK"},     {28, "sq", "Albanian", "AL"},
  {29, "sv", "Swedish", ""},      {30, "th", "Thai", "TH"},
  {31, "tr", "Turkish", "TR"},    {32, "ur", "Urdu", "PK"},
  {33, "id", "Indonesian", "ID"}, {34, "uk", "Ukrainian", "UA"},
  {35, "be", "Belarusian", "BY"}, {36, "sl", "Slovenian", "SI"},
  {37, "et", "Estonian", "EE"},   {38, "lv", "Latvian", "LV"},
  {39, "lt", "Lithuanian", "LT"}, {41, "fa", "Farsi", "IR"},
  {42, "vi", "Vietnamese", "VN"}, {43, "hy", "Armenian", "AM"},
  {44, "az", "Azeri", "AZ"},      {45, "eu", "Basque", "ES"},
  {47, "mk", "Macedonian", "MK"}, {54, "gl", "Galician and Welsh", ""},
  {55, "ka", "Georgian", "GE"},   {56, "fo", "Faroese", "FO"},
  {57, "hi", "Hindi", "IN"},      {62, "ms", "Malay", "MY"},
  {63, "kk", "Kazakh", "KZ"},     {65, "sw", "Swahili", "KE"},
  {67, "uz", "Uzbek", "UZ"},
};

// n_Sub is unique across the whole table, not just within a language, and starts at 3, so 0, 1 and
// 2 never match a row. The name is UTF-16 because one of them contains a non-ASCII letter.
struct st_Variant
{
  unsigned n_Sub;
  unsigned n_Primary;
  unsigned n_LanguageID;  // Windows
  const char* qccz_Code;
  const char* qccz_Country;
  const char16_t* qcuz_Name;
};

// The variants of the languages that have several, in the order of the
// system's numbering (which follows Windows' primary and sub-language order,
// except Portuguese: Portugal first). Croatian joined later and so comes last.
constexpr st_Variant sao_Variants[] = {
  {3, 1, 0x0401, "ar-SA", "SA", u"Arabic (Saudi Arabia)"},
  {4, 1, 0x0801, "ar-IQ", "IQ", u"Arabic (Iraq)"},
  {5, 1, 0x0C01, "ar-EG", "EG", u"Arabic (Egypt)"},
  {6, 1, 0x1001, "ar-LY", "LY", u"Arabic (Libya)"},
  {7, 1, 0x1401, "ar-DZ", "DZ", u"Arabic (Algeria)"},
  {8, 1, 0x1801, "ar-MA", "MA", u"Arabic (Morocco)"},
  {9, 1, 0x1C01, "ar-TN", "TN", u"Arabic (Tunisia)"},
  {10, 1, 0x2001, "ar-OM", "OM", u"Arabic (Oman)"},
  {11, 1, 0x2401, "ar-YE", "YE", u"Arabic (Yemen)"},
  {12, 1, 0x2801, "ar-SY", "SY", u"Arabic (Syria)"},
  {13, 1, 0x2C01, "ar-JO", "JO", u"Arabic (Jordan)"},
  {14, 1, 0x3001, "ar-LB", "LB", u"Arabic (Lebanon)"},
  {15, 1, 0x3401, "ar-KW", "KW", u"Arabic (Kuwait)"},
  {16, 1, 0x3801, "ar-AE", "AE", u"Arabic (U.A.E.)"},
  {17, 1, 0x3C01, "ar-BH", "BH", u"Arabic (Bahrain)"},
  {18, 1, 0x4001, "ar-QA", "QA", u"Arabic (Qatar)"},
  {19, 4, 0x0404, "zh-TW", "TW", u"Chinese (Taiwan)"},
  {20, 4, 0x0804, "zh-CN", "CN", u"Chinese (PRC)"},
  {21, 4, 0x0C04, "zh-HK", "HK", u"Chinese (Hong Kong)"},
  {22, 4, 0x1004, "zh-SG", "SG", u"Chinese (Singapore)"},
  {23, 7, 0x0407, "de-DE", "DE", u"German (Germany)"},
  {24, 7, 0x0807, "de-CH", "CH", u"German (Switzerland)"},
  {25, 7, 0x0C07, "de-AT", "AT", u"German (Austria)"},
  {26, 7, 0x1007, "de-LU", "LU", u"German (Luxembourg)"},
  {27, 7, 0x1407, "de-LI", "LI", u"German (Liechtenstein)"},
  {28, 9, 0x0409, "en-US", "US", u"English (United States)"},
  {29, 9, 0x0809, "en-GB", "GB", u"English (United Kingdom)"},
  {30, 9, 0x0C09, "en-AU", "AU", u"English (Australia)"},
  {31, 9, 0x1009, "en-CA", "CA", u"English (Canada)"},
  {32, 9, 0x1409, "en-NZ", "NZ", u"English (New Zealand)"},
  {33, 9, 0x1809, "en-IE", "IE", u"English (Ireland)"},
  {34, 9, 0x1C09, "en-ZA", "ZA", u"English (South Africa)"},
  {35, 9, 0x2009, "en-JM", "JM", u"English (Jamaica)"},
  {36, 9, 0x2409, "en-029", "029", u"English (Caribbean)"},
  {37, 9, 0x2809, "en-BZ", "BZ", u"English (Belize)"},
  {38, 9, 0x2C09, "en-TT", "TT", u"English (Trinidad)"},
  {39, 10, 0x040A, "es-ES-tradnl", "ES", u"Spanish (Traditional Sort)"},
  {40, 10, 0x080A, "es-MX", "MX", u"Spanish (Mexico)"},
  {41, 10, 0x0C0A, "es-ES", "ES", u"Spanish (Spain)"},
  {42, 10, 0x100A, "es-GT", "GT", u"Spanish (Guatemala)"},
  {43, 10, 0x140A, "es-CR", "CR", u"Spanish (Costa Rica)"},
  {44, 10, 0x180A, "es-PA", "PA", u"Spanish (Panama)"},
  {45, 10, 0x1C0A, "es-DO", "DO", u"Spanish (Dominican Republic)"},
  {46, 10, 0x200A, "es-VE", "VE", u"Spanish (Venezuela)"},
  {47, 10, 0x240A, "es-CO", "CO", u"Spanish (Colombia)"},
  {48, 10, 0x280A, "es-PE", "PE", u"Spanish (Peru)"},
  {49, 10, 0x2C0A, "es-AR", "AR", u"Spanish (Argentina)"},
  {50, 10, 0x300A, "es-EC", "EC", u"Spanish (Ecuador)"},
  {51, 10, 0x340A, "es-CL", "CL", u"Spanish (Chile)"},
  {52, 10, 0x380A, "es-UY", "UY", u"Spanish (Uruguay)"},
  {53, 10, 0x3C0A, "es-PY", "PY", u"Spanish (Paraguay)"},
  {54, 10, 0x400A, "es-BO", "BO", u"Spanish (Bolivia)"},
  {55, 10, 0x440A, "es-SV", "SV", u"Spanish (El Salvador)"},
  {56, 10, 0x480A, "es-HN", "HN", u"Spanish (Honduras)"},
  {57, 10, 0x4C0A, "es-NI", "NI", u"Spanish (Nicaragua)"},
  {58, 10, 0x500A, "es-PR", "PR", u"Spanish (Puerto Rico)"},
  {59, 12, 0x040C, "fr-FR", "FR", u"French (France)"},
  {60, 12, 0x080C, "fr-BE", "BE", u"French (Belgium)"},
  {61, 12, 0x0C0C, "fr-CA", "CA", u"French (Canada)"},
  {62, 12, 0x100C, "fr-CH", "CH", u"French (Switzerland)"},
  {63, 12, 0x140C, "fr-LU", "LU", u"French (Luxembourg)"},
  {64, 16, 0x0410, "it-IT", "IT", u"Italian (Italy)"},
  {65, 16, 0x0810, "it-CH", "CH", u"Italian (Switzerland)"},
  {66, 18, 0x0412, "ko-KR", "KR", u"Korean (Korea)"},
  {67, 18, 0x0812, "ko-KR-x-johab", "KR", u"Korean (Johab)"},
  {68, 19, 0x0413, "nl-NL", "NL", u"Dutch (Netherlands)"},
  {69, 19, 0x0813, "nl-BE", "BE", u"Dutch (Belgium)"},
  {70, 20, 0x0414, "nb-NO", "NO", u"Norwegian (Bokm\u00E5l)"},
  {71, 20, 0x0814, "nn-NO", "NO", u"Norwegian (Nynorsk)"},
  {72, 22, 0x0816, "pt-PT", "PT", u"Portuguese (Portugal)"},
  {73, 22, 0x0416, "pt-BR", "BR", u"Portuguese (Brazil)"},
  {74, 24, 0x0418, "ro-RO", "RO", u"Romanian (Romania)"},
  {75, 24, 0x0818, "ro-MD", "MD", u"Romanian (Moldova)"},
  {76, 25, 0x0419, "ru-RU", "RU", u"Russian (Russia)"},
  {77, 25, 0x0819, "ru-MD", "MD", u"Russian (Moldova)"},
  {78, 26, 0x081A, "sr-Latn-RS", "RS", u"Serbian (Latin)"},
  {79, 26, 0x0C1A, "sr-Cyrl-RS", "RS", u"Serbian (Cyrillic)"},
  {80, 29, 0x041D, "sv-SE", "SE", u"Swedish (Sweden)"},
  {81, 29, 0x081D, "sv-FI", "FI", u"Swedish (Finland)"},
  {82, 54, 0x0456, "gl-ES", "ES", u"Galician"},
  {83, 54, 0x0452, "cy-GB", "GB", u"Welsh"},
  {84, 26, 0x041A, "hr-HR", "HR", u"Croatian (Croatia)"},
};

// The primary languages above in Windows terms: 54 is not Windows' 54
// (Afrikaans, which the system does not know).
constexpr unsigned kn_GalicianWelsh = 54;
// The highest primary number, not the number of rows: 40 and 46, for instance, have none. It is
// not derived from the table, so a row with a higher number needs it raised too.
constexpr unsigned kn_PrimaryCount = 67;

// Null for 0, for the gaps in the numbering and for anything beyond the table; callers use that as
// the test for an unknown language.
const st_Primary* pco_FindPrimary(unsigned n_Primary)
{
  for (const st_Primary& o : sao_Primaries)
    if (o.n_Primary == n_Primary)
      return &o;
  return nullptr;
}

// The sub-language alone is enough to find the row, since the numbering runs on through all
// languages.
const st_Variant* pco_FindVariant(unsigned n_Sub)
{
  for (const st_Variant& o : sao_Variants)
    if (o.n_Sub == n_Sub)
      return &o;
  return nullptr;
}

// Also checks that the variant belongs to the language: (7, 24) finds German (Switzerland), while
// (7, 28) gives null because 28 is an English variant.
const st_Variant* pco_FindVariant(unsigned n_Primary, unsigned n_Sub)
{
  const st_Variant* pco = pco_FindVariant(n_Sub);
  return pco && pco->n_Primary == n_Primary ? pco : nullptr;
}

// Windows' default sub-language of a primary language is its sub-language 1;
// the system's default variant is the one carrying that id.
const st_Variant* pco_DefaultVariant(unsigned n_Primary)
{
  // For German this is 0x0400 | 7 = 0x0407, sub-language 23. The match is by id and not by first
  // row: Portuguese gives 0x0416, which is 73 (Brazil), although 72 stands first. 54 would give
  // Afrikaans' 0x0436, so Galician's id is set directly. A single-variant language has no rows and
  // ends in null.
  const unsigned n_Wanted = n_Primary == kn_GalicianWelsh ? 0x0456u : (1u << 10) | n_Primary;
  for (const st_Variant& o : sao_Variants)
    if (o.n_Primary == n_Primary && o.n_LanguageID == n_Wanted)
      return &o;
  return nullptr;
}

// Folds A to Z only and does not depend on the C locale.
char c_Lower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-blind (ASCII) comparison of a UTF-16 text with an ASCII or UTF-16 name.
bool b_EqualsNoCase(std::u16string_view qcu_Text, std::u16string_view qcu_Name)
{
  if (qcu_Text.size() != qcu_Name.size())
    return false;
  for (size_t i = 0; i < qcu_Text.size(); ++i)
  {
    char16_t a = qcu_Text[i], b = qcu_Name[i];
    if (a < 0x80 && b < 0x80)
    {
      if (c_Lower(static_cast<char>(a)) != c_Lower(static_cast<char>(b)))
        return false;
    }
    else if (a != b)
      return false;
  }
  return true;
}

// One UTF-16 unit per byte, which is right for the ASCII codes and names of the tables. The step
// through unsigned char keeps a high byte from being sign-extended.
std::u16string o_Widen(const char* qccz)
{
  std::u16string o;
  for (; *qccz; ++qccz)
    o += static_cast<char16_t>(static_cast<unsigned char>(*qccz));
  return o;
}

// A code: ASCII letters, digits and separators "-" or "_"; compared with
// '-' standing for both.
bool b_CodeEquals(std::u16string_view qcu_Text, const char* qccz_Code)
{
  // Only the caller's text is normalised; the codes in the tables are already written with '-'.
  std::u16string o_Text(qcu_Text);
  for (char16_t& u : o_Text)
    if (u == u'_')
      u = u'-';
  return b_EqualsNoCase(o_Text, o_Widen(qccz_Code));
}

// Tries variants, then primary languages, then Galician and Welsh, then language plus region. Both
// pointers must be valid; they are written only on a match.
bool b_Parse(std::u16string_view qcu_Text, unsigned* pn_Primary, unsigned* pn_Sub)
{
  if (qcu_Text.empty())
    return false;
  // Returns true so that a match can store the pair and leave in one statement.
  auto v_Set = [&](unsigned n_Primary, unsigned n_Sub) {
    *pn_Primary = n_Primary;
    *pn_Sub = n_Sub;
    return true;
  };
  // Codes and names of the variants ("de-CH", "German (Switzerland)").
  for (const st_Variant& o : sao_Variants)
    if (b_CodeEquals(qcu_Text, o.qccz_Code) || b_EqualsNoCase(qcu_Text, o.qcuz_Name))
      return v_Set(o.n_Primary, o.n_Sub);
  for (const st_Primary& o : sao_Primaries)
  {
    if (o.n_Primary == kn_GalicianWelsh)
      continue;  // its code and name belong to its two variants
    // A bare code or name gives sub-language 1, whether or not the language has variants: "de"
    // gives (7, 1).
    if (b_CodeEquals(qcu_Text, o.qccz_Code) || b_EqualsNoCase(qcu_Text, o_Widen(o.qccz_Name)))
      return v_Set(o.n_Primary, 1);
  }
  // Galician and Welsh give their variant number instead of 1, because (54, 1) would not tell them
  // apart.
  if (b_CodeEquals(qcu_Text, "gl") || b_EqualsNoCase(qcu_Text, u"Galician"))
    return v_Set(kn_GalicianWelsh, 82);
  if (b_CodeEquals(qcu_Text, "cy") || b_EqualsNoCase(qcu_Text, u"Welsh"))
    return v_Set(kn_GalicianWelsh, 83);
  // A single-variant language with its own region ("cs-CZ").
  if (qcu_Text.size() == 5 && (qcu_Text[2] == u'-' || qcu_Text[2] == u'_'))
    for (const st_Primary& o : sao_Primaries)
      if (*o.qccz_Region && b_CodeEquals(qcu_Text.substr(0, 2), o.qccz_Code) &&
          b_CodeEquals(qcu_Text.substr(3), o.qccz_Region))
        return v_Set(o.n_Primary, 1);
  // Also reached by a known language with an unlisted region: "de-XX" matches no variant, and
  // German's own region is empty. "cs_CZ" is accepted just above as (5, 1).
  return false;
}
}  // namespace

unsigned CT_Language::sn_MakeLanguageID(unsigned n_Primary, unsigned n_Sub)
{
  // An exact variant wins: (7, 24) gives 0x0807.
  if (const st_Variant* pco = pco_FindVariant(n_Primary, n_Sub))
    return pco->n_LanguageID;
  // A neutral id is the bare primary number. 54 becomes Galician's 0x56, since 0x36 is Afrikaans
  // in Windows.
  if (n_Sub == 0)
    return n_Primary == kn_GalicianWelsh ? 0x0056u : n_Primary;
  // Reached by sub-languages 1 and 2 and by one that is not this language's: (9, 1) gives 0x0409,
  // and (7, 28) gives 0x0407.
  if (const st_Variant* pco = pco_DefaultVariant(n_Primary))
    return pco->n_LanguageID;
  // Single-variant languages end here, (5, 1) giving 0x0405, as do primary numbers the table
  // lacks.
  return (1u << 10) | n_Primary;
}

void CT_Language::sv_GetLanguages(unsigned n_LanguageID, unsigned* pn_Primary, unsigned* pn_Sub)
{
  // Drops the sort bits, which would otherwise keep an id from matching a row.
  n_LanguageID &= 0xFFFFu;
  // Splits the id into ten bits of primary language and the Windows sub-language above them. n_Sub
  // stays 0 until a row matches, which works as a "not found" mark because the table's numbers
  // start at 3.
  unsigned n_Primary = n_LanguageID & 0x3FFu, n_WinSub = n_LanguageID >> 10, n_Sub = 0;
  for (const st_Variant& o : sao_Variants)
    if (o.n_LanguageID == n_LanguageID)
    {
      // The primary number comes from the row as well, since 0x0456 splits into 0x56 but belongs
      // to 54.
      n_Primary = o.n_Primary;
      n_Sub = o.n_Sub;
      break;
    }
  // No row has this id: it is neutral, of a single-variant language, of an unlisted region or of
  // an unknown language. 0x0007 gives (7, 0), 0x5007 gives (7, 1), 0x0405 gives (5, 1), and 0x0436
  // gives (0, 0) because its 54 is Afrikaans.
  if (n_Sub == 0)
  {
    if (n_Primary == 0x56 || n_Primary == 0x52)  // Galician and Welsh, neutral or unknown region
    {
      // 0x0056 and 0x0052 both become (54, 0); with an unlisted region, 0x0856 gives 82 and 0x0852
      // gives 83.
      n_Sub = n_WinSub == 0 ? 0 : n_Primary == 0x56 ? 82 : 83;
      n_Primary = kn_GalicianWelsh;
    }
    else if (n_Primary == kn_GalicianWelsh || !pco_FindPrimary(n_Primary))
      n_Primary = 0;
    else
      n_Sub = n_WinSub == 0 ? 0 : 1;
  }
  if (pn_Primary)
    *pn_Primary = n_Primary;
  if (pn_Sub)
    *pn_Sub = n_Sub;
}

// Goes through plain unsigned locals and casts afterwards. Numbers without an enumerator, such as
// 24, pass through unchanged, as the enums have unsigned as their underlying type.
void CT_Language::sv_GetLanguages(unsigned n_LanguageID, et_Primary* peo_Primary, et_Sub* peo_Sub)
{
  unsigned n_Primary = 0, n_Sub = 0;
  sv_GetLanguages(n_LanguageID, &n_Primary, &n_Sub);
  if (peo_Primary)
    *peo_Primary = static_cast<et_Primary>(n_Primary);
  if (peo_Sub)
    *peo_Sub = static_cast<et_Sub>(n_Sub);
}

bool CT_Language::sb_GetLanguages(std::u16string_view qcu_Text, unsigned* pn_Primary, unsigned* pn_Sub)
{
  // b_Parse writes through its pointers unchecked, so locals take the result and either output may
  // be null here.
  unsigned n_Primary = 0, n_Sub = 0;
  if (!b_Parse(qcu_Text, &n_Primary, &n_Sub))
    return false;
  if (pn_Primary)
    *pn_Primary = n_Primary;
  if (pn_Sub)
    *pn_Sub = n_Sub;
  return true;
}

// Widens the text and uses the UTF-16 overload.
bool CT_Language::sb_GetLanguages(std::string_view qcc_Text, unsigned* pn_Primary, unsigned* pn_Sub)
{
  std::u16string o_Text;
  for (char c : qcc_Text)
  {
    // A high byte's encoding is unknown here, so the text is refused, not guessed at. The one
    // non-ASCII display name can therefore be read only from UTF-16.
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;  // codes and English names are ASCII
    o_Text += static_cast<char16_t>(c);
  }
  return sb_GetLanguages(std::u16string_view(o_Text), pn_Primary, pn_Sub);
}

void CT_Language::sv_MakeLanguageCode(std::string& o_Out, unsigned n_Primary, unsigned n_Sub)
{
  // Clearing first leaves the result empty for an unknown language, for which no branch below
  // assigns anything.
  o_Out.clear();
  // A variant gives its full code. Otherwise sub-languages 0 to 2 give the bare code, "gl" for 54,
  // and a higher number counts as unknown if the language has variants: (7, 28) gives "". A
  // single-variant language ignores the number, so (5, 9) still gives "cs".
  if (const st_Variant* pco = pco_FindVariant(n_Primary, n_Sub))
    o_Out = pco->qccz_Code;
  else if (n_Primary == kn_GalicianWelsh)
    o_Out = n_Sub < 3 ? "gl" : "";
  else if (const st_Primary* pco_Primary = pco_FindPrimary(n_Primary))
    o_Out = n_Sub < 3 || sn_GetSubCount(n_Primary) == 0 ? pco_Primary->qccz_Code : "";
}

void CT_Language::sv_MakeLanguageCode(std::u16string& o_Out, unsigned n_Primary, unsigned n_Sub)
{
  std::string o_Code;
  sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
  o_Out = o_Widen(o_Code.c_str());
}

// Returns a pointer to constant data, never null. 54 gives "gl", which does not stand for Welsh.
const char* CT_Language::sqccz_GetLanguageCode(unsigned n_Primary)
{
  const st_Primary* pco = pco_FindPrimary(n_Primary);
  return pco ? pco->qccz_Code : "";
}

const char* CT_Language::sqccz_GetCountryCode(unsigned n_Sub)
{
  // 0 to 2 name no particular variant, hence no country. Above that no primary language is needed,
  // as the number identifies the row; 36 gives the region number "029".
  if (n_Sub < 3)
    return "00";
  const st_Variant* pco = pco_FindVariant(n_Sub);
  return pco ? pco->qccz_Country : "";
}

CT_Language::et_Sub CT_Language::seo_GetDefaultSub(unsigned n_Primary)
{
  // Separates an unknown language (0) from a known one without variant rows (1);
  // pco_DefaultVariant gives null for both.
  if (!pco_FindPrimary(n_Primary))
    return eo_SubNeutral;
  const st_Variant* pco = pco_DefaultVariant(n_Primary);
  return pco ? static_cast<et_Sub>(pco->n_Sub) : eo_SubDefault;
}

const char* CT_Language::sqccz_GetLanguage(unsigned n_Primary)
{
  const st_Primary* pco = pco_FindPrimary(n_Primary);
  return pco ? pco->qccz_Name : "";
}

// Unlike sv_MakeLanguageCode, this falls back to the language's name for any sub-language that is
// not its own: (7, 28) gives "German".
void CT_Language::sv_MakeLanguageString(std::u16string& o_Out, unsigned n_Primary, unsigned n_Sub)
{
  o_Out.clear();
  if (const st_Variant* pco = pco_FindVariant(n_Primary, n_Sub))
    o_Out = pco->qcuz_Name;
  else if (pco_FindPrimary(n_Primary))
    o_Out = o_Widen(sqccz_GetLanguage(n_Primary));
}

unsigned CT_Language::sn_GetPrimaryCount()
{
  return kn_PrimaryCount;
}

// Counts rows of sao_Variants, so 0 means either a single-variant language or an unknown one; 54
// has 2.
unsigned CT_Language::sn_GetSubCount(unsigned n_Primary)
{
  unsigned n = 0;
  for (const st_Variant& o : sao_Variants)
    n += o.n_Primary == n_Primary;
  return n;
}

CT_Language::et_Sub CT_Language::seo_GetSubAt(unsigned n_Primary, unsigned n_Index)
{
  // Handled first, which also keeps n_Index - 1 below from wrapping.
  if (n_Index == 0)
    return seo_GetDefaultSub(n_Primary);
  // Windows order: by the Windows sub-language of the id.
  const st_Variant* apco[32] = {};
  // The array has room for 32 variants and further rows would be left out; Spanish, the largest,
  // has 20.
  unsigned n = 0;
  for (const st_Variant& o : sao_Variants)
    if (o.n_Primary == n_Primary && n < 32)
      apco[n++] = &o;
  // Insertion sort by Windows sub-language. Portuguese rows 72 (0x0816) and 73 (0x0416) change
  // places, and Croatian's 84 moves ahead of 78 and 79. Galician and Welsh both have Windows
  // sub-language 1, and the strict comparison keeps them in table order; comparing whole ids would
  // put Welsh first.
  for (unsigned i = 1; i < n; ++i)
    for (unsigned j = i; j > 0 && (apco[j]->n_LanguageID >> 10) < (apco[j - 1]->n_LanguageID >> 10); --j)
      std::swap(apco[j], apco[j - 1]);
  // Indexes count from 1. A language without variant rows has n = 0, so any index but 0 gives
  // neutral.
  return n_Index <= n ? static_cast<et_Sub>(apco[n_Index - 1]->n_Sub) : eo_SubNeutral;
}

// The sub-language is accepted but has no influence.
bool CT_Language::sb_IsFarEastLanguage(unsigned n_Primary, unsigned)
{
  return n_Primary == eo_Chinese || n_Primary == eo_Japanese || n_Primary == eo_Korean;
}

// ---- The same through the foundation's strings (either width).

bool CT_Language::sb_GetLanguages(const CT_String& o_Text, unsigned* pn_Primary, unsigned* pn_Sub)
{
  // Brings a string of either width to UTF-16, so the text goes through the same parser as the
  // other overloads.
  CT_UString o_Wide;
  o_Wide.v_Set(&o_Text);
  return sb_GetLanguages(o_Wide.o_GetText(), pn_Primary, pn_Sub);
}

// pco_Out must not be null, unlike the number outputs of sv_GetLanguages. For an unknown language
// it is set to an empty text.
void CT_Language::sv_MakeLanguageCode(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub)
{
  std::u16string o_Code;
  sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
  pco_Out->v_Set(o_Code.c_str(), o_Code.size());
}

void CT_Language::sv_MakeLanguageString(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub)
{
  // Built in a local first, then handed over with its length; pco_Out must not be null here
  // either.
  std::u16string o_Name;
  sv_MakeLanguageString(o_Name, n_Primary, n_Sub);
  pco_Out->v_Set(o_Name.c_str(), o_Name.size());
}
