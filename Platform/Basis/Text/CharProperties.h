// Character properties of UTF-16 code units: Unicode general category, the
// classic character tests, Unicode block and a script class per block.
//
// Every answer comes from frozen tables (CharTables.cpp, generated from ICU 72,
// Unicode 15.0), so results never change with the ICU installed at run time.
// Only the Basic Multilingual Plane is covered: an argument is one UTF-16
// code unit, and a surrogate is simply a character of category Cs.
//
// Cost: each query is one or two array reads (a page index, then a 256-entry
// page), inline, with no branch. The tables are constant data: every member is
// thread-safe and none can fail.
//
// The tests, defined over the Unicode character database:
//   Alpha   the Unicode Alphabetic property: letters (L*), letter numbers (Nl,
//           e.g. Roman numeral U+2160) and the combining vowel signs that belong
//           inside words of Indic and South-East Asian scripts. Wider than the
//           L* categories so that a word of those scripts is one run of letters.
//   Digit   decimal digits of any script (Nd): '0'..'9', U+0660..U+0669, U+FF10...
//   XDigit  the Unicode Hex_Digit property: 0-9, A-F, a-f and their full-width
//           forms; decimal digits of other scripts are not hexadecimal.
//   AlNum   Alpha or any number (Nd, Nl, No: also U+00B2 '²' and U+00BD '½').
//   AlDig   Alpha or Digit: a letter or a decimal digit, nothing else numeric.
//   Upper   the Unicode Uppercase property: Lu plus a few others with a
//   Lower   lower-case partner (circled letters U+24B6.., Roman numerals);
//           Lowercase likewise (Ll, ª, º, modifier letters such as U+02B0).
//           Title-case letters (Lt, e.g. U+01C5) are neither.
//   Blank   TAB, LF, VT, FF, CR and the space separators (Zs: U+0020, U+00A0,
//           U+1680, U+2000..U+200A, U+202F, U+205F, U+3000).
//   Space   Blank plus NEL (U+0085), LINE SEPARATOR (U+2028) and PARAGRAPH
//           SEPARATOR (U+2029): exactly the Unicode White_Space property.
//   Punct   punctuation (Pc, Pd, Ps, Pe, Po; the quotation marks of the
//           Pi and Pf categories count as Ps and Pe, see below).
//   Cntrl   the control characters (Cc): U+0000..U+001F, U+007F..U+009F.
//   Graph   neither Space, Cc, Cs nor Cn: a character that shows ink
//           (format characters Cf and private-use characters count).
//   Print   Graph or Zs.
//   Vowel   a letter whose base letter (CT_CharMappings::su_ToBase),
//           lower-cased, is one of
//             Latin     a e i o u y æ œ ø
//             Greek     α ε η ι ο υ ω
//             Cyrillic  а е и о у ы э ю я і є (so also ё, ї, ӓ...)
//           except Cyrillic й and ў, which are semivowels. Both cases count;
//           letters of other scripts are never vowels.
//
// General categories are numbered in the order of the first Unicode character
// database, which had no Pi/Pf: an initial quotation mark (Pi, e.g. « “ ‘)
// reports Ps and a final one (Pf, e.g. » ” ’) reports Pe.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>

class QLX_BASIS_API CT_CharProperties
{
public:
  enum et_UnicodeProperty : uint8_t
  {
    es_Mn,
    es_Mc,
    es_Me,  // 0..2 marks: non-spacing, spacing, enclosing
    es_Nd,
    es_Nl,
    es_No,  // 3..5 numbers: decimal digit, letter, other
    es_Zs,
    es_Zl,
    es_Zp,  // 6..8 separators: space, line, paragraph
    es_Cc,
    es_Cf,
    es_Cs,  // 9..11 control, format, surrogate
    es_Co,
    es_Cn,  // 12, 13 private use, unassigned
    es_Lu,
    es_Ll,
    es_Lt,  // 14..16 letters: upper, lower, title case
    es_Lm,
    es_Lo,  // 17, 18 letters: modifier, other
    es_Pc,
    es_Pd,
    es_Ps,
    es_Pe,  // 19..22 punctuation: connector, dash, open, close
    es_Po,  // 23 other punctuation
    es_Sm,
    es_Sc,
    es_Sk,
    es_So,  // 24..27 symbols: math, currency, modifier, other
  };

  // The Unicode blocks of the BMP in code point order, numbered from 1
  // (es_BlockBasicLatin = 1 ... es_BlockSpecials = 164). 0 is for a code
  // point outside every block (the few gaps between blocks).
  enum et_UnicodeBlock : uint8_t
  {
    es_NoBlock = 0,
#include "Platform/Basis/Text/CharBlocks.inc"
  };

  // A script class per block, used to find where the writing system changes
  // in a text: two neighbouring characters of different blocks belong to
  // different words when the scripts of their blocks differ, or when the new
  // block's script is es_Symbol (6), which therefore "always changes".
  // Rules (besides a block's script being the majority script of its letters):
  //   - punctuation, symbol, arrow, technical, box drawing, private-use and
  //     specials blocks are es_Symbol, so "x→∀" or "10€" are separate tokens;
  //   - the blocks of combining diacritical marks count as Latin, their chief
  //     user, so a decomposed accent does not split a Latin word; the
  //     alphabetic presentation forms (ligatures ﬁ ﬂ...) count as Latin too;
  //   - CJK symbols and punctuation, strokes, kanbun and ideographic
  //     description characters count as Han; enclosed CJK letters and the
  //     CJK compatibility squares count as es_Symbol;
  //   - the three surrogate blocks share es_Surrogate (not es_Symbol), so
  //     the two halves of one supplementary character are never torn apart;
  //   - the half-width and full-width forms count as Katakana, the majority
  //     of their letters; fold them (CT_CharMappings::su_FoldCZone) first
  //     where full-width Latin matters.
  // The numbers are fixed: stored data and rules may refer to them.
  enum et_Script : uint8_t
  {
    es_NoScript = 0,  // only for es_NoBlock
    es_Latin = 1,
    es_Greek = 2,
    es_Cyrillic = 3,
    es_Armenian = 4,
    es_Hebrew = 5,
    es_Symbol = 6,  // always a change
    es_Arabic = 7,
    es_Syriac = 8,
    es_Thaana = 9,
    es_Nko = 10,
    es_Samaritan = 11,
    es_Mandaic = 12,
    es_Devanagari = 13,
    es_Bengali = 14,
    es_Gurmukhi = 15,
    es_Gujarati = 16,
    es_Oriya = 17,
    es_Tamil = 18,
    es_Telugu = 19,
    es_Kannada = 20,
    es_Malayalam = 21,
    es_Sinhala = 22,
    es_Thai = 23,
    es_Lao = 24,
    es_Tibetan = 25,
    es_Myanmar = 26,
    es_Georgian = 27,
    es_Hangul = 28,
    es_Ethiopic = 29,
    es_Cherokee = 30,
    es_CanadianAboriginal = 31,
    es_Ogham = 32,
    es_Runic = 33,
    es_Tagalog = 34,
    es_Hanunoo = 35,
    es_Buhid = 36,
    es_Tagbanwa = 37,
    es_Khmer = 38,
    es_Mongolian = 39,
    es_Limbu = 40,
    es_TaiLe = 41,
    es_NewTaiLue = 42,
    es_Buginese = 43,
    es_TaiTham = 44,
    es_Balinese = 45,
    es_Sundanese = 46,
    es_Batak = 47,
    es_Lepcha = 48,
    es_OlChiki = 49,
    es_Braille = 50,
    es_Glagolitic = 51,
    es_Coptic = 52,
    es_Tifinagh = 53,
    es_Han = 54,
    es_Hiragana = 55,
    es_Katakana = 56,
    es_Bopomofo = 57,
    es_Yi = 58,
    es_Lisu = 59,
    es_Vai = 60,
    es_Bamum = 61,
    es_SylotiNagri = 62,
    es_PhagsPa = 63,
    es_Saurashtra = 64,
    es_KayahLi = 65,
    es_Rejang = 66,
    es_Javanese = 67,
    es_Cham = 68,
    es_TaiViet = 69,
    es_MeeteiMayek = 70,
    es_Surrogate = 71,
  };

  static et_UnicodeProperty seo_GetUnicodeProperty(char16_t u)
  {
    return static_cast<et_UnicodeProperty>(sn_Entry(u) & sn_CategoryMask);
  }

  static bool sb_IsAlpha(char16_t u)
  {
    return (sn_Entry(u) & sn_Alpha) != 0;
  }
  static bool sb_IsDigit(char16_t u)
  {
    return sb_InCategories(u, sn_Bit(es_Nd));
  }
  static bool sb_IsXDigit(char16_t u)
  {
    return (sn_Entry(u) & sn_XDigit) != 0;
  }
  static bool sb_IsAlNum(char16_t u)
  {
    return sb_IsAlpha(u) || sb_InCategories(u, sn_Bit(es_Nd) | sn_Bit(es_Nl) | sn_Bit(es_No));
  }
  static bool sb_IsAlDig(char16_t u)
  {
    return sb_IsAlpha(u) || sb_IsDigit(u);
  }
  static bool sb_IsUpper(char16_t u)
  {
    return (sn_Entry(u) & sn_Upper) != 0;
  }
  static bool sb_IsLower(char16_t u)
  {
    return (sn_Entry(u) & sn_Lower) != 0;
  }
  static bool sb_IsBlank(char16_t u)
  {
    return (sn_Entry(u) & sn_Blank) != 0;
  }
  static bool sb_IsSpace(char16_t u)
  {
    return (sn_Entry(u) & sn_Space) != 0;
  }
  static bool sb_IsPunct(char16_t u)
  {
    return sb_InCategories(u, sn_Bit(es_Pc) | sn_Bit(es_Pd) | sn_Bit(es_Ps) | sn_Bit(es_Pe) | sn_Bit(es_Po));
  }
  static bool sb_IsCntrl(char16_t u)
  {
    return sb_InCategories(u, sn_Bit(es_Cc));
  }
  static bool sb_IsGraph(char16_t u)
  {
    return (sn_Entry(u) & sn_Graph) != 0;
  }
  static bool sb_IsPrint(char16_t u)
  {
    return (sn_Entry(u) & sn_Print) != 0;
  }
  static bool sb_IsVowel(char16_t u)
  {
    return (sn_Entry(u) & sn_Vowel) != 0;
  }

  // True when the text is not empty and every one of its `n_Length` units
  // (SIZE_MAX, or any length from 2^31 up: up to the terminating 0) passes `pf_Test`. False for a null
  // text or test. Cost: one test per unit, stopping at the first failure.
  static bool sb_IsSequenceOf(const char16_t* qcu_Text, size_t n_Length, bool (*pf_Test)(char16_t));

  static et_UnicodeBlock seo_GetUnicodeBlock(char16_t u)
  {
    return static_cast<et_UnicodeBlock>(sab_BlockData[(size_t{sab_BlockPage[u >> 8]} << 8) | (u & 0xFFu)]);
  }
  // The script class of a block; es_NoScript for es_NoBlock or a number past
  // the last block.
  static et_Script seo_GetScript(et_UnicodeBlock eo_Block);

  // Layout of a property entry: the category in the low 5 bits, then one bit
  // per stored test. Categories are tested through a 32-bit mask indexed by
  // the category number, which keeps every test free of branches.
  static constexpr uint16_t sn_CategoryMask = 0x1F;
  static constexpr uint16_t sn_Alpha = 1u << 5;
  static constexpr uint16_t sn_Upper = 1u << 6;
  static constexpr uint16_t sn_Lower = 1u << 7;
  static constexpr uint16_t sn_Blank = 1u << 8;
  static constexpr uint16_t sn_Space = 1u << 9;
  static constexpr uint16_t sn_XDigit = 1u << 10;
  static constexpr uint16_t sn_Graph = 1u << 11;
  static constexpr uint16_t sn_Print = 1u << 12;
  static constexpr uint16_t sn_Vowel = 1u << 13;

private:
  // Two-stage tables (generated): the page index picks a 256-entry page of
  // the data array for the high byte of the code unit; equal pages are stored once.
  static const uint8_t sab_PropertyPage[256];
  static const uint16_t san_PropertyData[];
  static const uint8_t sab_BlockPage[256];
  static const uint8_t sab_BlockData[];
  static const uint8_t sab_BlockScript[];  // indexed by block number
  static const size_t sn_BlockCount;

  static uint16_t sn_Entry(char16_t u)
  {
    return san_PropertyData[(size_t{sab_PropertyPage[u >> 8]} << 8) | (u & 0xFFu)];
  }
  static constexpr uint32_t sn_Bit(et_UnicodeProperty eo_Category)
  {
    return uint32_t{1} << eo_Category;
  }
  static bool sb_InCategories(char16_t u, uint32_t n_Mask)
  {
    return ((uint32_t{1} << (sn_Entry(u) & sn_CategoryMask)) & n_Mask) != 0;
  }
};
