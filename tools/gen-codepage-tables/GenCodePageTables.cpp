// qlx-gen-codepage-tables: writes Platform/Basis/Text/CodePageTables.cpp, the
// byte-to-UTF-16 tables of the single-byte code pages, from ICU's converters
// patched to what Windows does.
//
// Usage: qlx-gen-codepage-tables > Platform/Basis/Text/CodePageTables.cpp
//
// Where ICU's table and Windows differ:
//   - ICU's IBM tables of the OEM pages swap 0x1A, 0x1C and 0x7F (0x1A is
//     U+001C there); Windows keeps 0x00-0x7F as ASCII.
//   - Page 852 lacks 0xAA (NOT SIGN) in ICU.
//   - A byte that a Windows (ANSI) page leaves undefined still decodes, so
//     every byte round-trips: in 0x80-0x9F to the C1 control of the same
//     value, elsewhere to the Private Use code point Windows gives it. ICU
//     already does the first for every page and the second for 874; the
//     others are listed in s_aoPatches. ICU's 1253 table gives 0xAA the
//     FEMININE ORDINAL INDICATOR, a byte Windows leaves undefined.
// A byte still undefined after that (OEM pages only) decodes to U+FFFD and no
// character encodes to it.
//
// The program checks that each table is one-to-one (no two bytes share a code
// point) and that the Windows pages define all 256 bytes; it fails otherwise.
#include <unicode/ucnv.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace
{
enum class et_Kind
{
  Oem,    // DOS pages: ASCII below 0x80
  Ansi,   // Windows pages: every byte defined
  Plain,  // US-ASCII, ISO 8859-1: as ICU has them
};

struct st_Page
{
  uint32_t n_CodePage;
  const char* qccz_Converter;
  et_Kind eo_Kind;
};

const st_Page s_aoPages[] = {
  {437, "ibm-437_P100-1995", et_Kind::Oem},    {850, "ibm-850_P100-1995", et_Kind::Oem},
  {852, "ibm-852_P100-1995", et_Kind::Oem},    {855, "ibm-855_P100-1995", et_Kind::Oem},
  {857, "ibm-857_P100-1995", et_Kind::Oem},    {860, "ibm-860_P100-1995", et_Kind::Oem},
  {861, "ibm-861_P100-1995", et_Kind::Oem},    {862, "ibm-862_P100-1995", et_Kind::Oem},
  {863, "ibm-863_P100-1995", et_Kind::Oem},    {864, "ibm-864_X110-1999", et_Kind::Oem},
  {865, "ibm-865_P100-1995", et_Kind::Oem},    {866, "ibm-866_P100-1995", et_Kind::Oem},
  {869, "ibm-869_P100-1995", et_Kind::Oem},    {874, "windows-874-2000", et_Kind::Ansi},
  {1250, "ibm-5346_P100-1998", et_Kind::Ansi}, {1251, "ibm-5347_P100-1998", et_Kind::Ansi},
  {1252, "ibm-5348_P100-1997", et_Kind::Ansi}, {1253, "ibm-5349_P100-1998", et_Kind::Ansi},
  {1254, "ibm-5350_P100-1998", et_Kind::Ansi}, {1255, "ibm-9447_P100-2002", et_Kind::Ansi},
  {1256, "ibm-9448_X100-2005", et_Kind::Ansi}, {1257, "ibm-9449_P100-2002", et_Kind::Ansi},
  {1258, "ibm-5354_P100-1998", et_Kind::Ansi}, {20127, "US-ASCII", et_Kind::Plain},
  {28591, "ISO-8859-1", et_Kind::Plain},
};

struct st_Patch
{
  uint32_t n_CodePage;
  uint8_t n_Byte;
  char16_t u_Char;
};

const st_Patch s_aoPatches[] = {
  {852, 0xAA, 0x00AC},  {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB}, {1255, 0xCA, 0x05BA},
  {1255, 0xD9, 0xF88D}, {1255, 0xDA, 0xF88E}, {1255, 0xDB, 0xF88F}, {1255, 0xDC, 0xF890}, {1255, 0xDD, 0xF891},
  {1255, 0xDE, 0xF892}, {1255, 0xDF, 0xF893}, {1255, 0xFB, 0xF894}, {1255, 0xFC, 0xF895}, {1255, 0xFF, 0xF896},
  {1257, 0xA1, 0xF8FC}, {1257, 0xA5, 0xF8FD},
};

constexpr char16_t su_Undefined = 0xFFFD;

bool sb_Decode(const st_Page& o_Page, std::vector<char16_t>& au_Table)
{
  UErrorCode i_Status = U_ZERO_ERROR;
  UConverter* h_Converter = ucnv_open(o_Page.qccz_Converter, &i_Status);
  if (U_FAILURE(i_Status))
  {
    std::fprintf(stderr, "cannot open %s: %s\n", o_Page.qccz_Converter, u_errorName(i_Status));
    return false;
  }
  ucnv_setToUCallBack(h_Converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &i_Status);
  au_Table.assign(256, su_Undefined);
  for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
  {
    const char c_Byte = static_cast<char>(n_Byte);
    UChar au_Out[2];
    i_Status = U_ZERO_ERROR;
    ucnv_reset(h_Converter);
    const int32_t i_Length = ucnv_toUChars(h_Converter, au_Out, 2, &c_Byte, 1, &i_Status);
    if (U_SUCCESS(i_Status) && i_Length == 1)
      au_Table[n_Byte] = au_Out[0];
  }
  ucnv_close(h_Converter);

  if (o_Page.eo_Kind == et_Kind::Oem)
    for (unsigned n_Byte = 0; n_Byte < 0x80; ++n_Byte)
      au_Table[n_Byte] = static_cast<char16_t>(n_Byte);
  if (o_Page.eo_Kind == et_Kind::Ansi)
    for (unsigned n_Byte = 0x80; n_Byte < 0xA0; ++n_Byte)
      if (au_Table[n_Byte] == su_Undefined)
        au_Table[n_Byte] = static_cast<char16_t>(n_Byte);
  for (const st_Patch& o_Patch : s_aoPatches)
    if (o_Patch.n_CodePage == o_Page.n_CodePage)
      au_Table[o_Patch.n_Byte] = o_Patch.u_Char;

  std::set<char16_t> o_Seen;
  for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
  {
    const char16_t u_Char = au_Table[n_Byte];
    if (u_Char == su_Undefined)
    {
      if (o_Page.eo_Kind == et_Kind::Ansi)
      {
        std::fprintf(stderr, "page %u: byte 0x%02X undefined\n", o_Page.n_CodePage, n_Byte);
        return false;
      }
      continue;
    }
    if (!o_Seen.insert(u_Char).second)
    {
      std::fprintf(stderr, "page %u: U+%04X twice\n", o_Page.n_CodePage, static_cast<unsigned>(u_Char));
      return false;
    }
  }
  return true;
}
}  // namespace

int main()
{
  std::printf("// Generated by tools/gen-codepage-tables (qlx-gen-codepage-tables) from the\n"
              "// converters of ICU %s, patched to the Windows mapping as that program\n"
              "// describes. Do not edit; regenerate.\n"
              "//\n"
              "// Byte-to-UTF-16 tables of the single-byte code pages; U+FFFD marks a byte\n"
              "// the page leaves undefined.\n"
              "#include \"Platform/Basis/Text/CodePageTablesInt.h\"\n\n"
              "const st_SingleBytePage st_SingleBytePage::sao_Pages[] = {\n",
              U_ICU_VERSION);
  for (const st_Page& o_Page : s_aoPages)
  {
    std::vector<char16_t> au_Table;
    if (!sb_Decode(o_Page, au_Table))
      return 1;
    std::printf("  {%u,  // %s\n   {", o_Page.n_CodePage, o_Page.qccz_Converter);
    for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
    {
      const char* qccz_Gap = n_Byte == 0 ? "" : n_Byte % 8 == 0 ? ",\n    " : ", ";
      std::printf("%s0x%04X", qccz_Gap, static_cast<unsigned>(au_Table[n_Byte]));
    }
    std::printf("}},\n");
  }
  std::printf("};\n\nconst size_t st_SingleBytePage::sn_Pages = sizeof(sao_Pages) / sizeof(sao_Pages[0]);\n");
  return 0;
}
