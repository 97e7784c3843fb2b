// Languages: the system's language numbers, Windows language ids, codes and
// English names.
//
// A language is a pair (primary language, sub-language). Both numbers are
// stored in translation memories, rule files and lexicons, so they never
// change (docs/languages.md lists them):
//   - the primary language is the Windows primary language id (7 German,
//     9 English ...), except 54, which holds Galician and Welsh;
//   - sub-language 0 is neutral, 1 the language's default, 2 the system
//     default; from 3 on one running numbering covers the variants of every
//     language that has several (28 English (United States), 29 English
//     (United Kingdom), 23 German (Germany) ...). A language with a single
//     variant uses 1. Below 3 a sub-language stands for any variant.
//
// Codes: sv_MakeLanguageCode writes an RFC 3066 style code ("de", "de-CH",
// "es-ES-tradnl"); sb_GetLanguages reads those codes back, ISO 639-1 codes
// with or without a region, and English names. Three-letter codes are never
// accepted, so callers can give them their own meaning.
//
// Cost: every call searches a small constant table (about 140 rows) or is
// constant time. Thread-safe: nothing changes after start-up. Nothing fails
// with an error; unknown numbers give empty texts, 0 or false as each member says.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

class CT_String;

class QLX_BASIS_API CT_Language
{
public:
  // Windows primary language ids (a selection; any number 1..sn_GetPrimaryCount() may be asked).
  enum et_Primary : unsigned
  {
    eo_PrimaryNeutral = 0,
    eo_Arabic = 1,
    eo_Chinese = 4,
    eo_German = 7,
    eo_English = 9,
    eo_Spanish = 10,
    eo_French = 12,
    eo_Hebrew = 13,
    eo_Italian = 16,
    eo_Japanese = 17,
    eo_Korean = 18,
    eo_Dutch = 19,
    eo_Portuguese = 22,
    eo_Russian = 25,
    eo_Thai = 30,
    eo_GalicianWelsh = 54,
  };
  // The system's sub-language numbers (the three fixed ones and a few named variants).
  enum et_Sub : unsigned
  {
    eo_SubNeutral = 0,
    eo_SubDefault = 1,
    eo_SubSystemDefault = 2,
    eo_ChineseTaiwan = 19,
    eo_ChinesePRC = 20,
    eo_GermanGermany = 23,
    eo_EnglishUS = 28,
    eo_EnglishUK = 29,
    eo_FrenchFrance = 59,
    eo_Galician = 82,
    eo_Welsh = 83,
  };

  // Windows language id of a pair. Sub-languages 1 and 2 give the language's
  // default Windows sub-language ((9, 1) -> 0x0409), 0 the neutral id
  // ((9, 0) -> 0x0009). Galician is 0x0456, Welsh 0x0452. An unknown primary
  // language is combined as it is with Windows sub-language 1; an unknown
  // sub-language of a known primary gives its default.
  static unsigned sn_MakeLanguageID(unsigned n_Primary, unsigned n_Sub);
  // The pair of a Windows language id (the sort part above bit 15 is
  // ignored). A Windows sub-language the table does not know gives sub 1, a
  // neutral id sub 0; an id whose primary language the system does not know
  // (Afrikaans' 0x36 among them) gives (0, 0).
  static void sv_GetLanguages(unsigned n_LanguageID, unsigned* pn_Primary, unsigned* pn_Sub);
  static void sv_GetLanguages(unsigned n_LanguageID, et_Primary* peo_Primary, et_Sub* peo_Sub);

  // Parses a code or English name (ASCII case does not matter): "de", "DE-ch",
  // "de_CH", "es-ES-tradnl", "German", "German (Switzerland)". A bare language
  // code or name gives sub-language 1. False, with *pn_Primary and *pn_Sub
  // left alone, for anything else, three-letter codes included.
  static bool sb_GetLanguages(std::u16string_view qcu_Text, unsigned* pn_Primary, unsigned* pn_Sub);
  static bool sb_GetLanguages(std::string_view qcc_Text, unsigned* pn_Primary, unsigned* pn_Sub);
  static bool sb_GetLanguages(const CT_String& o_Text, unsigned* pn_Primary, unsigned* pn_Sub);

  // The code of a pair: the language code for sub-languages 0..2 and for
  // languages with a single variant ("de", "cs"), the full code of a variant
  // ("de-CH", "nb-NO", "sr-Latn-RS"). Empty for an unknown language. The
  // result replaces the contents of o_Out.
  static void sv_MakeLanguageCode(std::u16string& o_Out, unsigned n_Primary, unsigned n_Sub);
  static void sv_MakeLanguageCode(std::string& o_Out, unsigned n_Primary, unsigned n_Sub);
  static void sv_MakeLanguageCode(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub);

  // ISO 639-1 code of a primary language ("de"); "" when unknown.
  static const char* sqccz_GetLanguageCode(unsigned n_Primary);
  // Country code of a variant sub-language ("CH" for 24); "00" for 0..2; "" when unknown.
  static const char* sqccz_GetCountryCode(unsigned n_Sub);
  // The default variant of a primary language (28 for English); 1 for a
  // language with a single variant, 0 for an unknown one.
  static et_Sub seo_GetDefaultSub(unsigned n_Primary);
  // English name of a primary language ("German"); "" when unknown.
  static const char* sqccz_GetLanguage(unsigned n_Primary);
  // English display name of a pair: "German (Switzerland)" for a variant, the
  // language's name for sub-languages 0..2 and for single-variant languages.
  // No display name of a variant is the beginning of another one. Empty for
  // an unknown language. Replaces the contents of o_Out.
  static void sv_MakeLanguageString(std::u16string& o_Out, unsigned n_Primary, unsigned n_Sub);
  static void sv_MakeLanguageString(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub);

  // Enumeration: primary languages are 1..sn_GetPrimaryCount(), with gaps
  // (ask sqccz_GetLanguage for "" to skip them). A language with several
  // variants has sn_GetSubCount() of them at 1..count in Windows order; one
  // with a single variant has count 0, and seo_GetSubAt(primary, 0) gives its
  // sub-language (1). Index 0 gives the default sub-language of any
  // language; an index past the count gives 0.
  static unsigned sn_GetPrimaryCount();
  static unsigned sn_GetSubCount(unsigned n_Primary);
  static et_Sub seo_GetSubAt(unsigned n_Primary, unsigned n_Index);

  // True for Chinese, Japanese and Korean (any sub-language).
  static bool sb_IsFarEastLanguage(unsigned n_Primary, unsigned n_Sub);
};
