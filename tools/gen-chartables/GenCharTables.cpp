// qlx-gen-chartables: writes the frozen character tables of the foundation
// library from ICU.
//
//   qlx-gen-chartables <source root>
//
// writes <root>/Platform/Basis/Text/CharTables.cpp (the property, mapping and block
// tables) and <root>/Platform/Basis/Text/CharBlocks.inc (the block enumerators).
// The build compiles this program but never runs it: the tables are checked
// in so that the library answers the same whatever ICU is installed. Run it
// by hand with ICU 72 only, and review the difference like code: stored data
// (indexes, word lists) depends on these tables.
//
// The definitions of the tests and mappings are documented in
// CharProperties.h and CharMappings.h; this program implements them on ICU.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kCodeUnits = 0x10000;

// Layout of a property entry; must match CharProperties.h.
constexpr uint16_t kAlpha = 1u << 5;
constexpr uint16_t kUpper = 1u << 6;
constexpr uint16_t kLower = 1u << 7;
constexpr uint16_t kBlank = 1u << 8;
constexpr uint16_t kSpace = 1u << 9;
constexpr uint16_t kXDigit = 1u << 10;
constexpr uint16_t kGraph = 1u << 11;
constexpr uint16_t kPrint = 1u << 12;
constexpr uint16_t kVowel = 1u << 13;

// Our category numbers (CT_CharProperties::et_UnicodeProperty).
enum Category : uint16_t
{
  Mn,
  Mc,
  Me,
  Nd,
  Nl,
  No,
  Zs,
  Zl,
  Zp,
  Cc,
  Cf,
  Cs,
  Co,
  Cn,
  Lu,
  Ll,
  Lt,
  Lm,
  Lo,
  Pc,
  Pd,
  Ps,
  Pe,
  Po,
  Sm,
  Sc,
  Sk,
  So,
};

uint16_t CategoryOf(UChar32 c)
{
  switch (static_cast<UCharCategory>(u_charType(c)))
  {
  case U_NON_SPACING_MARK:
    return Mn;
  case U_COMBINING_SPACING_MARK:
    return Mc;
  case U_ENCLOSING_MARK:
    return Me;
  case U_DECIMAL_DIGIT_NUMBER:
    return Nd;
  case U_LETTER_NUMBER:
    return Nl;
  case U_OTHER_NUMBER:
    return No;
  case U_SPACE_SEPARATOR:
    return Zs;
  case U_LINE_SEPARATOR:
    return Zl;
  case U_PARAGRAPH_SEPARATOR:
    return Zp;
  case U_CONTROL_CHAR:
    return Cc;
  case U_FORMAT_CHAR:
    return Cf;
  case U_SURROGATE:
    return Cs;
  case U_PRIVATE_USE_CHAR:
    return Co;
  case U_UPPERCASE_LETTER:
    return Lu;
  case U_LOWERCASE_LETTER:
    return Ll;
  case U_TITLECASE_LETTER:
    return Lt;
  case U_MODIFIER_LETTER:
    return Lm;
  case U_OTHER_LETTER:
    return Lo;
  case U_CONNECTOR_PUNCTUATION:
    return Pc;
  case U_DASH_PUNCTUATION:
    return Pd;
  case U_START_PUNCTUATION:
  case U_INITIAL_PUNCTUATION:
    return Ps;
  case U_END_PUNCTUATION:
  case U_FINAL_PUNCTUATION:
    return Pe;
  case U_OTHER_PUNCTUATION:
    return Po;
  case U_MATH_SYMBOL:
    return Sm;
  case U_CURRENCY_SYMBOL:
    return Sc;
  case U_MODIFIER_SYMBOL:
    return Sk;
  case U_OTHER_SYMBOL:
    return So;
  default:
    return Cn;
  }
}

bool IsLetter(UChar32 c)
{
  return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

bool IsSurrogate(UChar32 c)
{
  return c >= 0xD800 && c <= 0xDFFF;
}

void Fail(const std::string& message)
{
  std::fprintf(stderr, "qlx-gen-chartables: %s\n", message.c_str());
  std::exit(1);
}

// The normalisation of one code unit; empty when ICU fails.
std::u16string Normalize(const UNormalizer2* normalizer, UChar32 c)
{
  UChar source = static_cast<UChar>(c);
  UChar result[32];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = unorm2_normalize(normalizer, &source, 1, result, 32, &status);
  if (U_FAILURE(status))
    Fail("normalisation failed");
  return std::u16string(reinterpret_cast<const char16_t*>(result), static_cast<size_t>(length));
}

bool IsSingleUnit(const std::u16string& text)
{
  return text.size() == 1 && !IsSurrogate(text[0]);
}

UChar32 SimpleCase(UChar32 c, UChar32 mapped)
{
  return mapped > 0xFFFF ? c : mapped;
}

UChar32 BaseOf(const UNormalizer2* nfd, UChar32 c)
{
  if (IsSurrogate(c) || (c >= 0xAC00 && c <= 0xD7A3))
    return c;
  std::u16string decomposed = Normalize(nfd, c);
  if (decomposed.empty() || IsSurrogate(decomposed[0]) || !IsLetter(decomposed[0]))
    return c;
  return decomposed[0];
}

UChar32 FoldOf(const UNormalizer2* nfkc, const UNormalizer2* nfkd, UChar32 c)
{
  if (c == 0x3000)
    return 0x20;
  if (c < 0xF900)
    return c;
  std::u16string composed = Normalize(nfkc, c);
  if (IsSingleUnit(composed))
    return composed[0];
  UChar raw[32];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = unorm2_getRawDecomposition(nfkd, c, raw, 32, &status);
  if (U_SUCCESS(status) && length == 1 && !IsSurrogate(raw[0]))
    return raw[0];
  return c;
}

bool IsVowel(UChar32 c, UChar32 lowerBase, UChar32 lower)
{
  static const std::u16string latin = u"aeiouyæœø";
  static const std::u16string greek = u"αεηιουω";
  static const std::u16string cyrillic = u"аеиоуыэюяіє";
  if (!IsLetter(c))
    return false;
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(c, &status);
  char16_t b = static_cast<char16_t>(lowerBase);
  switch (script)
  {
  case USCRIPT_LATIN:
    return latin.find(b) != std::u16string::npos;
  case USCRIPT_GREEK:
    return greek.find(b) != std::u16string::npos;
  case USCRIPT_CYRILLIC:
    return cyrillic.find(b) != std::u16string::npos && lower != 0x0439 && lower != 0x045E;  // й, ў
  default:
    return false;
  }
}

// Our script names for ICU's scripts (CT_CharProperties::et_Script).
const std::map<int, const char*>& ScriptNames()
{
  static const std::map<int, const char*> names = {
    {USCRIPT_LATIN, "es_Latin"},
    {USCRIPT_GREEK, "es_Greek"},
    {USCRIPT_CYRILLIC, "es_Cyrillic"},
    {USCRIPT_ARMENIAN, "es_Armenian"},
    {USCRIPT_HEBREW, "es_Hebrew"},
    {USCRIPT_ARABIC, "es_Arabic"},
    {USCRIPT_SYRIAC, "es_Syriac"},
    {USCRIPT_THAANA, "es_Thaana"},
    {USCRIPT_NKO, "es_Nko"},
    {USCRIPT_SAMARITAN, "es_Samaritan"},
    {USCRIPT_MANDAIC, "es_Mandaic"},
    {USCRIPT_DEVANAGARI, "es_Devanagari"},
    {USCRIPT_BENGALI, "es_Bengali"},
    {USCRIPT_GURMUKHI, "es_Gurmukhi"},
    {USCRIPT_GUJARATI, "es_Gujarati"},
    {USCRIPT_ORIYA, "es_Oriya"},
    {USCRIPT_TAMIL, "es_Tamil"},
    {USCRIPT_TELUGU, "es_Telugu"},
    {USCRIPT_KANNADA, "es_Kannada"},
    {USCRIPT_MALAYALAM, "es_Malayalam"},
    {USCRIPT_SINHALA, "es_Sinhala"},
    {USCRIPT_THAI, "es_Thai"},
    {USCRIPT_LAO, "es_Lao"},
    {USCRIPT_TIBETAN, "es_Tibetan"},
    {USCRIPT_MYANMAR, "es_Myanmar"},
    {USCRIPT_GEORGIAN, "es_Georgian"},
    {USCRIPT_HANGUL, "es_Hangul"},
    {USCRIPT_ETHIOPIC, "es_Ethiopic"},
    {USCRIPT_CHEROKEE, "es_Cherokee"},
    {USCRIPT_CANADIAN_ABORIGINAL, "es_CanadianAboriginal"},
    {USCRIPT_OGHAM, "es_Ogham"},
    {USCRIPT_RUNIC, "es_Runic"},
    {USCRIPT_TAGALOG, "es_Tagalog"},
    {USCRIPT_HANUNOO, "es_Hanunoo"},
    {USCRIPT_BUHID, "es_Buhid"},
    {USCRIPT_TAGBANWA, "es_Tagbanwa"},
    {USCRIPT_KHMER, "es_Khmer"},
    {USCRIPT_MONGOLIAN, "es_Mongolian"},
    {USCRIPT_LIMBU, "es_Limbu"},
    {USCRIPT_TAI_LE, "es_TaiLe"},
    {USCRIPT_NEW_TAI_LUE, "es_NewTaiLue"},
    {USCRIPT_BUGINESE, "es_Buginese"},
    {USCRIPT_LANNA, "es_TaiTham"},
    {USCRIPT_BALINESE, "es_Balinese"},
    {USCRIPT_SUNDANESE, "es_Sundanese"},
    {USCRIPT_BATAK, "es_Batak"},
    {USCRIPT_LEPCHA, "es_Lepcha"},
    {USCRIPT_OL_CHIKI, "es_OlChiki"},
    {USCRIPT_BRAILLE, "es_Braille"},
    {USCRIPT_GLAGOLITIC, "es_Glagolitic"},
    {USCRIPT_COPTIC, "es_Coptic"},
    {USCRIPT_TIFINAGH, "es_Tifinagh"},
    {USCRIPT_HAN, "es_Han"},
    {USCRIPT_HIRAGANA, "es_Hiragana"},
    {USCRIPT_KATAKANA, "es_Katakana"},
    {USCRIPT_BOPOMOFO, "es_Bopomofo"},
    {USCRIPT_YI, "es_Yi"},
    {USCRIPT_LISU, "es_Lisu"},
    {USCRIPT_VAI, "es_Vai"},
    {USCRIPT_BAMUM, "es_Bamum"},
    {USCRIPT_SYLOTI_NAGRI, "es_SylotiNagri"},
    {USCRIPT_PHAGS_PA, "es_PhagsPa"},
    {USCRIPT_SAURASHTRA, "es_Saurashtra"},
    {USCRIPT_KAYAH_LI, "es_KayahLi"},
    {USCRIPT_REJANG, "es_Rejang"},
    {USCRIPT_JAVANESE, "es_Javanese"},
    {USCRIPT_CHAM, "es_Cham"},
    {USCRIPT_TAI_VIET, "es_TaiViet"},
    {USCRIPT_MEITEI_MAYEK, "es_MeeteiMayek"},
  };
  return names;
}

// Blocks whose script is set by rule rather than by the majority of their
// letters (the reasons are in CharProperties.h).
const char* ScriptOverride(int block)
{
  switch (block)
  {
  case UBLOCK_COMBINING_DIACRITICAL_MARKS:
  case UBLOCK_COMBINING_DIACRITICAL_MARKS_EXTENDED:
  case UBLOCK_COMBINING_DIACRITICAL_MARKS_SUPPLEMENT:
  case UBLOCK_COMBINING_HALF_MARKS:
  case UBLOCK_MODIFIER_TONE_LETTERS:
  case UBLOCK_ALPHABETIC_PRESENTATION_FORMS:
    return "es_Latin";
  case UBLOCK_VEDIC_EXTENSIONS:
    return "es_Devanagari";
  case UBLOCK_CJK_SYMBOLS_AND_PUNCTUATION:
  case UBLOCK_IDEOGRAPHIC_DESCRIPTION_CHARACTERS:
  case UBLOCK_KANBUN:
  case UBLOCK_CJK_STROKES:
    return "es_Han";
  case UBLOCK_ENCLOSED_CJK_LETTERS_AND_MONTHS:
  case UBLOCK_CJK_COMPATIBILITY:
    return "es_Symbol";
  case UBLOCK_HIGH_SURROGATES:
  case UBLOCK_HIGH_PRIVATE_USE_SURROGATES:
  case UBLOCK_LOW_SURROGATES:
    return "es_Surrogate";
  default:
    return nullptr;
  }
}

struct Block
{
  int code;  // ICU's block code
  UChar32 first, last;
  std::string name;  // our enumerator
  const char* script;
};

// The script class of a block: by rule, else the script most of its
// assigned characters have (Common, Inherited and Unknown not counted), else
// es_Symbol.
const char* ScriptOf(const Block& block)
{
  if (const char* script = ScriptOverride(block.code))
    return script;
  std::map<int, int> counts;
  for (UChar32 c = block.first; c <= block.last; ++c)
  {
    UErrorCode status = U_ZERO_ERROR;
    int script = uscript_getScript(c, &status);
    if (u_charType(c) != U_UNASSIGNED && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
        script != USCRIPT_UNKNOWN)
      ++counts[script];
  }
  int best = -1, most = 0;
  for (auto [script, count] : counts)
    if (count > most)
      best = script, most = count;
  if (best < 0)
    return "es_Symbol";
  auto found = ScriptNames().find(best);
  if (found == ScriptNames().end())
    Fail("no script class for " + block.name + ": " + uscript_getName(static_cast<UScriptCode>(best)));
  return found->second;
}

std::vector<Block> CollectBlocks()
{
  std::vector<Block> blocks;
  int previous = UBLOCK_NO_BLOCK;
  for (UChar32 c = 0; c < kCodeUnits; ++c)
  {
    int code = ublock_getCode(c);
    if (code != UBLOCK_NO_BLOCK && code == previous)
      blocks.back().last = c;
    else if (code != UBLOCK_NO_BLOCK)
    {
      std::string name = "es_Block";
      for (const char* p = u_getPropertyValueName(UCHAR_BLOCK, code, U_LONG_PROPERTY_NAME); *p; ++p)
        if (*p != '_')
          name += *p;
      blocks.push_back({code, c, c, name, nullptr});
    }
    previous = code;
  }
  if (blocks.size() > 255)
    Fail("too many blocks for 8-bit block numbers");
  for (Block& block : blocks)
    block.script = ScriptOf(block);
  return blocks;
}

// A two-stage table: page index by high byte, deduplicated 256-entry pages.
template <class T>
struct TwoStage
{
  std::array<uint8_t, 256> index{};
  std::vector<T> data;
};

template <class T>
TwoStage<T> Compress(const std::vector<T>& values, const char* what)
{
  TwoStage<T> table;
  // Pages are keyed by a fixed-size array: its comparison has a constant
  // length, where g++ 12 at -O3 misreads a vector's as possibly too large.
  std::map<std::array<T, 256>, uint8_t> seen;
  for (int page = 0; page < 256; ++page)
  {
    std::array<T, 256> slice;
    std::copy(values.begin() + page * 256, values.begin() + page * 256 + 256, slice.begin());
    auto found = seen.find(slice);
    if (found == seen.end())
    {
      if (seen.size() == 256)
        Fail(std::string("too many distinct pages in ") + what);
      found = seen.emplace(slice, static_cast<uint8_t>(seen.size())).first;
      table.data.insert(table.data.end(), slice.begin(), slice.end());
    }
    table.index[static_cast<size_t>(page)] = found->second;
  }
  return table;
}

template <class T>
void WriteNumbers(std::ostream& out, const T* values, size_t count)
{
  char buffer[16];
  for (size_t i = 0; i < count; ++i)
  {
    if (i % 16 == 0)
      out << "  ";
    std::snprintf(buffer, sizeof buffer, sizeof(T) == 1 ? "0x%02X," : "0x%04X,", static_cast<unsigned>(values[i]));
    out << buffer << (i % 16 == 15 || i + 1 == count ? "\n" : " ");
  }
}

template <class T>
void WriteTable(std::ostream& out, const char* owner, const char* pageName, const char* dataName,
                const TwoStage<T>& table)
{
  const char* type = sizeof(T) == 1 ? "uint8_t" : "uint16_t";
  out << "\nconst uint8_t " << owner << "::" << pageName << "[256] = {\n";
  WriteNumbers(out, table.index.data(), table.index.size());
  out << "};\n\nconst " << type << " " << owner << "::" << dataName << "[" << table.data.size() << "] = {\n";
  WriteNumbers(out, table.data.data(), table.data.size());
  out << "};\n";
}

std::vector<uint16_t> Deltas(const std::vector<UChar32>& mapped)
{
  std::vector<uint16_t> deltas(kCodeUnits);
  for (UChar32 c = 0; c < kCodeUnits; ++c)
    deltas[static_cast<size_t>(c)] = static_cast<uint16_t>((mapped[static_cast<size_t>(c)] - c) & 0xFFFF);
  return deltas;
}

void WriteFile(const std::string& path, const std::string& text)
{
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file.flush())
    Fail("cannot write " + path);
}

const char* const kStamp = "// generated by tools/gen-chartables from ICU 72 — do not edit\n";
}  // namespace

int main(int argc, char** argv)
{
  UVersionInfo version;
  u_getVersion(version);
  if (argc != 2)
    Fail("usage: qlx-gen-chartables <source root>");
  if (version[0] != 72)
    Fail("ICU 72 is required at run time");

  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  if (U_FAILURE(status))
    Fail("no normalisation data");

  std::vector<UChar32> lower(kCodeUnits), upper(kCodeUnits), base(kCodeUnits), fold(kCodeUnits);
  for (UChar32 c = 0; c < kCodeUnits; ++c)
  {
    size_t i = static_cast<size_t>(c);
    lower[i] = SimpleCase(c, u_tolower(c));
    upper[i] = SimpleCase(c, u_toupper(c));
    base[i] = BaseOf(nfd, c);
    fold[i] = FoldOf(nfkc, nfkd, c);
  }

  std::vector<uint16_t> properties(kCodeUnits);
  for (UChar32 c = 0; c < kCodeUnits; ++c)
  {
    size_t i = static_cast<size_t>(c);
    uint16_t category = CategoryOf(c);
    uint16_t entry = category;
    bool space = u_isUWhiteSpace(c);
    bool graph = !space && category != Cc && category != Cs && category != Cn;
    if (u_isUAlphabetic(c))
      entry |= kAlpha;
    if (u_isUUppercase(c))
      entry |= kUpper;
    if (u_isULowercase(c))
      entry |= kLower;
    if (space)
      entry |= kSpace;
    if (space && c != 0x85 && c != 0x2028 && c != 0x2029)
      entry |= kBlank;
    if (u_hasBinaryProperty(c, UCHAR_HEX_DIGIT))
      entry |= kXDigit;
    if (graph)
      entry |= kGraph;
    if (graph || category == Zs)
      entry |= kPrint;
    if (IsVowel(c, lower[static_cast<size_t>(base[i])], lower[i]))
      entry |= kVowel;
    properties[i] = entry;
  }

  std::vector<Block> blocks = CollectBlocks();
  std::vector<uint8_t> blockNumbers(kCodeUnits, 0);
  for (size_t b = 0; b < blocks.size(); ++b)
    for (UChar32 c = blocks[b].first; c <= blocks[b].last; ++c)
      blockNumbers[static_cast<size_t>(c)] = static_cast<uint8_t>(b + 1);

  std::ostringstream enums;
  enums << kStamp
        << "// The BMP's Unicode blocks in code point order; included in CT_CharProperties::et_UnicodeBlock.\n";
  char range[32];
  for (size_t b = 0; b < blocks.size(); ++b)
  {
    std::snprintf(range, sizeof range, "U+%04X..U+%04X", static_cast<unsigned>(blocks[b].first),
                  static_cast<unsigned>(blocks[b].last));
    enums << blocks[b].name << " = " << b + 1 << ",  // " << range << "\n";
  }

  std::ostringstream tables;
  tables << kStamp << "// The character property, mapping and block tables (see CharProperties.h and CharMappings.h).\n"
         << "#include \"Platform/Basis/Text/CharMappings.h\"\n"
         << "#include \"Platform/Basis/Text/CharProperties.h\"\n";
  WriteTable(tables, "CT_CharProperties", "sab_PropertyPage", "san_PropertyData", Compress(properties, "properties"));
  WriteTable(tables, "CT_CharProperties", "sab_BlockPage", "sab_BlockData", Compress(blockNumbers, "blocks"));
  tables << "\nconst size_t CT_CharProperties::sn_BlockCount = " << blocks.size() << ";\n"
         << "\nconst uint8_t CT_CharProperties::sab_BlockScript[" << blocks.size() + 1 << "] = {\n"
         << "  CT_CharProperties::es_NoScript,  // es_NoBlock\n";
  for (const Block& block : blocks)
    tables << "  CT_CharProperties::" << block.script << ",  // " << block.name << "\n";
  tables << "};\n";
  WriteTable(tables, "CT_CharMappings", "sab_LowerPage", "san_LowerData", Compress(Deltas(lower), "lower"));
  WriteTable(tables, "CT_CharMappings", "sab_UpperPage", "san_UpperData", Compress(Deltas(upper), "upper"));
  WriteTable(tables, "CT_CharMappings", "sab_BasePage", "san_BaseData", Compress(Deltas(base), "base"));
  WriteTable(tables, "CT_CharMappings", "sab_FoldPage", "san_FoldData", Compress(Deltas(fold), "fold"));

  std::string root = argv[1];
  WriteFile(root + "/Platform/Basis/Text/CharBlocks.inc", enums.str());
  WriteFile(root + "/Platform/Basis/Text/CharTables.cpp", tables.str());
  return 0;
}
