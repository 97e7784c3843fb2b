// The header parsers: colour, font, style and file tables alone and inside
// a header, where the header stops, code pages of names, errors, and the
// headers of the document fixtures.
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/tests/RtfParseFixture.h"
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace rtf_read_test;

namespace
{
using RTFParseHeaderTest = RTFParseFixture;

// Takes the word without its backslash and gives the handle a header stores for it, so a test can
// compare h("mac") with h_GetCharacterSet().
unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

// A scanner over its own copy of the RTF.
struct st_Reader
{
  // The text is copied first because o_Input points into the copy, not into the caller's view. A
  // reader built from a temporary string therefore stays valid.
  explicit st_Reader(std::string_view o) : o_Rtf(o), o_Input(o_Rtf.data(), o_Rtf.size())
  {
    // The scanner holds a pointer to a member of this same object, so a copied or moved reader
    // would still scan the old one's input. The tests build each reader in place.
    o_Scanner.v_SetInput(&o_Input);
  }
  // The next token described, or "" at the end.
  std::string o_Next()
  {
    const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken();
    // A null token ends the input and becomes "", so expecting "" from o_Next() means that nothing
    // is left to read.
    return pcso ? o_Describe(*pcso) : "";
  }
  // Must stay declared before o_Input: members are built in declaration order, and o_Input takes
  // its pointer and size from this string.
  std::string o_Rtf;
  CT_MemoryInput o_Input;
  CT_RTF_Scanner o_Scanner;
};

unsigned n_Error()
{
  // 0 stands for no pending error, so a test can check for success and for a given code with the
  // same comparison.
  return CT_ErrorManager::spco_ErrorManager->b_IsPending() ? CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() : 0;
}

// Writes "number:red,green,blue" for each colour, parted by blanks; an empty table gives "".
std::string o_Colors(const CT_RTF_ColorTable& o_Table)
{
  std::string o;
  // Positions run from 1 to the count inclusive, while colour numbers start at 0: the entry at
  // position 1 of a freshly read table prints as "0:...".
  for (unsigned n = 1; n <= o_Table.n_GetColors(); ++n)
  {
    const CT_RTF_Color* pcco = o_Table.pco_AtGetColor(n);
    if (n > 1)
      o += ' ';
    o += std::to_string(pcco->i_GetNumber()) + ":" + std::to_string(pcco->i_GetRed()) + "," +
         std::to_string(pcco->i_GetGreen()) + "," + std::to_string(pcco->i_GetBlue());
  }
  return o;
}

// "number:name/charset/codepage" per font.
std::string o_Fonts(const CT_RTF_FontTable& o_Table)
{
  std::string o;
  for (unsigned n = 1; n <= o_Table.n_GetFonts(); ++n)
  {
    // Goes by position, not by number, so two fonts that share a number both show up in the
    // result.
    const CT_RTF_Font* pcco = o_Table.pco_AtGetFont(n);
    o += (n > 1 ? " | " : "") + std::to_string(pcco->i_GetNumber()) + ":" + o_Utf8(pcco->qcuz_GetName()) + "/" +
         std::to_string(pcco->i_GetCharacterSet()) + "/" + std::to_string(pcco->i_GetCodePage());
  }
  return o;
}

std::string o_Styles(const CT_RTF_StyleSheet& o_Sheet)
{
  std::string o;
  for (unsigned n = 1; n <= o_Sheet.n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco = o_Sheet.pco_AtGetStyle(n);
    // The control handle tells paragraph from character styles, so the entries print as \s1 or
    // \cs10, in the order of the sheet and not of the numbers.
    o += (n > 1 ? " | " : "") + o_Word(pcco->h_GetControl(), true, pcco->i_GetNumber()) + ":" +
         o_Utf8(pcco->qcuz_GetName());
  }
  return o;
}

// A header that wants all four tables.
std::unique_ptr<CT_RTF_Header> po_FullHeader()
{
  auto po = std::make_unique<CT_RTF_Header>();
  // Which tables a header has decides what the parser does with their groups: with a table the
  // content goes there, without one it stays in the header's text. The tables are handed over as
  // raw pointers and nothing here deletes them.
  po->v_TakeColorTable(new CT_RTF_ColorTable);
  po->v_TakeFontTable(new CT_RTF_FontTable);
  po->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  po->v_TakeFileTable(new CT_RTF_FileTable);
  return po;
}

std::string o_ReadFile(const std::filesystem::path& o_Path)
{
  // Binary mode keeps line ends and bytes above 127 as they are in the file. A file that can't be
  // opened gives an empty string, which the header parser refuses with an error.
  std::ifstream o_File(o_Path, std::ios::binary);
  std::ostringstream o;
  o << o_File.rdbuf();
  return o.str();
}
}  // namespace

TEST_F(RTFParseHeaderTest, ColourTables)
{
  // A component that is not given counts as 0, and a repeated one closes the colour before it. In
  // the second row \red4 comes after a full 1,2,3, so it opens colour 1, which ends as 4,0,0 at
  // the closing brace.
  const struct
  {
    const char* qccz_Rtf;
    const char* qccz_Colors;
    // The first token after the table, or "" where the RTF ends with it.
    const char* qccz_Next;
  } aso_Cases[] = {
    {R"({\colortbl;\red255\green0\blue0;}x)", "0:0,0,0 1:255,0,0", "<x>"},
    // Without semicolons a second component starts the next colour.
    {R"({\colortbl\red1\green2\blue3\red4})", "0:1,2,3 1:4,0,0", ""},
    // Several colours in one run of text; blanks and other words ignored.
    {R"({\colortbl; ;\red9 \foo ;}{\next)", "0:0,0,0 1:0,0,0 2:9,0,0", "{"},
    // Trailing text without ";" or component is no colour.
    {R"({\colortbl;\red7;  })", "0:0,0,0 1:7,0,0", ""},
    {R"({\colortbl})", "", ""},
  };
  for (const auto& so : aso_Cases)
  {
    // The call is static and so reaches beyond this row's reader. It comes before any scanning, so
    // that words such as \foo or \next in one row have no bearing on the next.
    CT_RTF_Control::sv_ResetRunTimeWords();
    st_Reader o_Reader(so.qccz_Rtf);
    CT_RTF_ColorTable o_Table;
    EXPECT_TRUE(CT_RTF_ParseColorTable().b_Parse(&o_Reader.o_Scanner, &o_Table)) << so.qccz_Rtf;
    EXPECT_EQ(o_Colors(o_Table), so.qccz_Colors) << so.qccz_Rtf;
    // In the first row this is the text x, which shows that the parser took the table's closing
    // brace as well.
    EXPECT_EQ(o_Reader.o_Next(), so.qccz_Next) << so.qccz_Rtf;
  }

  // Not a colour table: the token is consumed, nothing is read.
  st_Reader o_Reader(R"({\fonttbl;}x)");
  CT_RTF_ColorTable o_Table;
  // On false the opening token is gone, so the caller can't offer it to another table parser. The
  // file table parser, tested further down, leaves it in place.
  EXPECT_FALSE(CT_RTF_ParseColorTable().b_Parse(&o_Reader.o_Scanner, &o_Table));
  EXPECT_EQ(o_Table.n_GetColors(), 0u);
  EXPECT_EQ(o_Reader.o_Next(), "<;>");
}

TEST_F(RTFParseHeaderTest, FontTables)
{
  const struct
  {
    const char* qccz_Rtf;
    // As written by o_Fonts. A font without \fcharset shows character set 0 and code page 1252.
    const char* qccz_Fonts;
  } aso_Cases[] = {
    // With and without braces; an entry without a name is dropped.
    {R"({\fonttbl{\f0\froman Times;}\f1\fswiss Arial;{\f2\fnil;}{\f3\fnil}})", "0:Times/0/1252 | 1:Arial/0/1252"},
    // Braces without ";" end the entry; groups inside it stay in its text.
    {R"({\fonttbl{\f4\fswiss\fcharset0{\*\panose 020b}{\*\falt Helv;} Arial Narrow}})", "4:Arial Narrow/0/1252"},
    // Two fonts of one number: both kept, lookups find the later.
    {R"({\fonttbl{\f1 A;}{\f1 B;}})", "1:A/0/1252 | 1:B/0/1252"},
    // The largest number.
    {R"({\fonttbl{\f2147483648 Big;}})", "2147483647:Big/0/1252"},
  };
  for (const auto& so : aso_Cases)
  {
    st_Reader o_Reader(so.qccz_Rtf);
    CT_RTF_FontTable o_Table;
    EXPECT_TRUE(CT_RTF_ParseFontTable().b_Parse(&o_Reader.o_Scanner, &o_Table)) << so.qccz_Rtf;
    EXPECT_EQ(o_Fonts(o_Table), so.qccz_Fonts) << so.qccz_Rtf;
    EXPECT_EQ(o_Reader.o_Next(), "") << so.qccz_Rtf;
    // n_GetFont gives a position, and 0 means that no font has the number. The last row is the
    // hard case: its font holds 2147483647, the largest int, so a free number can't be found by
    // adding one to the highest.
    EXPECT_EQ(o_Table.n_GetFont(o_Table.i_GetFreeNumber()), 0u);
  }

  {
    st_Reader o_Twice(R"({\fonttbl{\f1 A;}{\f1 B;}})");
    CT_RTF_FontTable o_Table;
    CT_RTF_ParseFontTable().b_Parse(&o_Twice.o_Scanner, &o_Table);
    // pco_GetFont looks up by number and pco_AtGetFont by position. Both fonts here have number 1,
    // and the lookup must find B at position 2.
    EXPECT_EQ(o_Utf8(o_Table.pco_GetFont(1)->qcuz_GetName()), "B");
  }
  st_Reader o_Reader(R"({\fonttbl{\f4\fswiss\fcharset0\fprq2{\*\panose 020b}{\*\falt Helv;} Arial;}})");
  CT_RTF_FontTable o_Table;
  CT_RTF_ParseFontTable().b_Parse(&o_Reader.o_Scanner, &o_Table);
  ASSERT_EQ(o_Table.n_GetFonts(), 1u);
  // The font's text keeps what has no field of its own: \fswiss, \fprq2 and the inner groups. The
  // number, the character set and the name are left out. The semicolon in "Helv;" belongs to the
  // inner group and does not end the entry.
  EXPECT_EQ(o_Describe(*o_Table.pco_AtGetFont(1)->pcco_GetText()),
            R"([?:\fswiss0 \fprq2] {\panose *: "020b"} {\falt *: "Helv;"})");
}

TEST_F(RTFParseHeaderTest, StyleSheetsAndFileTables)
{
  // The first entry names no style number and reads as \s0. The entries come with braces, with \*,
  // without braces, and in the \St form, where the name and the description stand in groups of
  // their own.
  st_Reader o_Reader(R"({\stylesheet{\ql \li0\f0\fs22\lang1033 \snext0 \sqformat Normal;})"
                     R"({\*\cs10 \additive \ssemihidden Default Paragraph Font;})"
                     R"({\s1\sbasedon0 \b heading 1;}\cs2 Bare;)"
                     R"({\St \cs7 {\StB \cf2 }{\StD term; marked}{\StN quelixTerm;}}})");
  CT_RTF_StyleSheet o_Sheet;
  EXPECT_TRUE(CT_RTF_ParseStyleSheet().b_Parse(&o_Reader.o_Scanner, &o_Sheet));
  EXPECT_EQ(o_Styles(o_Sheet),
            R"(\s0:Normal | \cs10:Default Paragraph Font | \s1:heading 1 | \cs2:Bare | \cs7:quelixTerm)");
  ASSERT_EQ(o_Sheet.n_GetStyles(), 5u);
  // The semicolon inside the \StD group is part of the description; it ends neither the entry nor
  // the name.
  EXPECT_EQ(o_Utf8(o_Sheet.pco_AtGetStyle(5)->qcuz_GetDescription()), "term; marked");
  // A sheet read alone has no header to take a code page from, so it stays 0. Inside a header the
  // style gets the \ansicpg value, as a later test checks.
  EXPECT_EQ(o_Sheet.pco_AtGetStyle(1)->i_GetCodePage(), 0);
  EXPECT_EQ(o_Reader.o_Next(), "");

  // The doubled backslashes are RTF escapes for single ones, since the literal is raw. The stray x
  // after the second entry makes no file.
  st_Reader o_Files(R"({\filetbl{\file\fid1\frelative2 C:\\docs\\a.doc}{\file\fid7 sub{\*\x y}.doc}x}{\rest)");
  CT_RTF_FileTable o_Table;
  EXPECT_TRUE(CT_RTF_ParseFileTable().b_Parse(&o_Files.o_Scanner, &o_Table));
  ASSERT_EQ(o_Table.n_GetFiles(), 2u);
  EXPECT_EQ(o_Table.pco_AtGetFile(1)->i_GetFID(), 1);
  EXPECT_EQ(o_Table.pco_AtGetFile(1)->i_GetFRELATIVE(), 2);
  EXPECT_EQ(o_Table.pco_AtGetFile(1)->pcco_GetFile()->o_GetText(), R"(C:\docs\a.doc)");
  EXPECT_EQ(o_Describe(*o_Table.pco_AtGetFile(1)->pcco_GetText()), R"([?:\fid1 \frelative2] "C:\docs\a.doc")");
  // The name is joined across the inner group: "sub", "y" and ".doc" give "suby.doc".
  EXPECT_EQ(o_Table.pco_AtGetFile(2)->pcco_GetFile()->o_GetText(), "suby.doc");
  EXPECT_EQ(o_Files.o_Next(), "{");

  // Not a file table: the token stays for the next reader.
  st_Reader o_Other(R"({\colortbl;})");
  // A caller can try this parser first and, on false, pass the same scanner to another one.
  EXPECT_FALSE(CT_RTF_ParseFileTable().b_Parse(&o_Other.o_Scanner, &o_Table));
  EXPECT_EQ(o_Other.o_Next(), R"({\colortbl)");
}

TEST_F(RTFParseHeaderTest, HeaderStopsAtTheBody)
{
  const struct
  {
    const char* qccz_Rtf;
    // Table groups appear empty here, as their content went into the table objects. They only mark
    // where each table stood.
    const char* qccz_Text;  // the header's text
    // The parser has to look at this token to know that the header is over, and must hand it back.
    // In the last row there is no body, and the closing of \rtf1 itself is left for the caller.
    const char* qccz_Next;  // the first token of the body
  } aso_Cases[] = {
    {R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\*\generator G;}{\info{\title T}}\pard x})",
     R"({\fonttbl:} {\generator *: "G;"})", R"({\info)"},
    // Document words before the first group stay in the header; after it
    // they begin the body.
    {R"({\rtf1\ansi\themelang1033\deflangfe1031{\colortbl;}\paperw100 x})",
     R"([d:\themelang1033] [h:\deflangfe1031] {\colortbl:})", R"(\paperw100)"},
    {R"({\rtf1{\stylesheet{\s0 N;}}\plain x})", R"({\stylesheet:})", R"(\plain)"},
    {R"({\rtf1\ansi{\filetbl{\file\fid1 a}}\sectd})", R"({\filetbl:})", R"(\sectd)"},
    {R"({\rtf1\ansi{\fonttbl;}{\b bold}})", R"({\fonttbl:})", "{"},
    {R"({\rtf1\ansi Text})", "", "<Text>"},
    {R"({\rtf1\ansi\~})", "", R"(\~)"},
    {R"({\rtf1\ansi})", "", R"(\rtf1})"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_RTF_Control::sv_ResetRunTimeWords();
    st_Reader o_Reader(so.qccz_Rtf);
    const auto po_Header = po_FullHeader();
    EXPECT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get())) << so.qccz_Rtf;
    EXPECT_EQ(o_Describe(*po_Header->pcco_GetText()), so.qccz_Text) << so.qccz_Rtf;
    EXPECT_EQ(o_Reader.o_Next(), so.qccz_Next) << so.qccz_Rtf;
    EXPECT_EQ(po_Header->i_GetRTF(), 1);
    // Stopping at the body is the normal end, even where no table was read, so no error may be
    // pending.
    EXPECT_EQ(n_Error(), 0u);
  }
}

TEST_F(RTFParseHeaderTest, HeaderNumbersTablesAndUse)
{
  st_Reader o_Reader(R"({\rtf1\mac\ansicpg1250\deff2\deflang1029{\fonttbl{\f0 A;}{\f2 B;}{\f3 C;}})"
                     R"({\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}}{\info})");
  const auto po_Header = po_FullHeader();
  ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get()));
  EXPECT_EQ(po_Header->h_GetCharacterSet(), h("mac"));
  EXPECT_EQ(po_Header->i_GetANSICPG(), 1250);
  EXPECT_EQ(po_Header->i_GetDEFF(), 2);
  EXPECT_EQ(po_Header->i_GetDEFLANG(), 1029);
  const CT_RTF_FontTable* pcco_Fonts = po_Header->pco_GetFontTable();
  // \deff2 stands before the font table in the input, yet the use must be counted on the font that
  // the table later gives this number.
  EXPECT_EQ(pcco_Fonts->pco_GetFont(2)->i_GetUse(), 1);  // the default font
  EXPECT_EQ(pcco_Fonts->pco_GetFont(0)->i_GetUse(), 0);
  EXPECT_EQ(o_Colors(*po_Header->pco_GetColorTable()), "0:0,0,0 1:1,2,3");
  EXPECT_EQ(o_Styles(*po_Header->pco_GetStyleSheet()), R"(\s0:Normal)");
  EXPECT_EQ(po_Header->pco_GetStyleSheet()->pco_AtGetStyle(1)->i_GetCodePage(), 1250);
  EXPECT_EQ(o_Describe(*po_Header->pcco_GetText()), R"({\fonttbl:} {\colortbl:} {\stylesheet:})");

  // A header without tables keeps the destinations as ordinary groups; a
  // null header reads to the same place and keeps nothing.
  st_Reader o_Plain(R"({\rtf1{\fonttbl{\f0 A;}}{\colortbl;}\pard)");
  // Built without any table, unlike the headers from po_FullHeader().
  CT_RTF_Header o_Plain_Header;
  ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Plain.o_Scanner, &o_Plain_Header));
  EXPECT_EQ(o_Describe(*o_Plain_Header.pcco_GetText()), R"({\fonttbl: {: [c:\f0] "A;"}} {\colortbl: ";"})");
  EXPECT_EQ(o_Plain.o_Next(), R"(\pard)");
  st_Reader o_Null(R"({\rtf1{\fonttbl{\f0 A;}}{\colortbl;}\pard)");
  // With null the header is skipped, but the scanner must still stop at \pard so that the body can
  // be read.
  ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Null.o_Scanner, nullptr));
  EXPECT_EQ(o_Null.o_Next(), R"(\pard)");
}

TEST_F(RTFParseHeaderTest, RepeatedTablesJoinTheFirstAndKeepOnePlace)
{
  // Each table read again would otherwise be written once per placeholder
  // and grow with every reading and writing of the document.
  st_Reader o_Reader(R"({\rtf1{\fonttbl{\f0 A;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}})"
                     R"({\colortbl;\red0\green0\blue255;}{\fonttbl{\f1 B;}}{\stylesheet{\*\cs10 Mark;}}\pard})");
  const auto po_Header = po_FullHeader();
  ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get()));
  // The second table starts with a semicolon too, which adds a black entry of its own. Its two
  // colours therefore become numbers 2 and 3, after 0 and 1 of the first table.
  EXPECT_EQ(o_Colors(*po_Header->pco_GetColorTable()), "0:0,0,0 1:255,0,0 2:0,0,0 3:0,0,255");
  EXPECT_EQ(o_Fonts(*po_Header->pco_GetFontTable()), "0:A/0/1252 | 1:B/0/1252");
  EXPECT_EQ(o_Styles(*po_Header->pco_GetStyleSheet()), R"(\s0:Normal | \cs10:Mark)");
  // The order is that of the first appearances; the repeats came as colour, font, style and leave
  // no trace here.
  EXPECT_EQ(o_Describe(*po_Header->pcco_GetText()), R"({\fonttbl:} {\colortbl:} {\stylesheet:})");
  EXPECT_EQ(o_Reader.o_Next(), R"(\pard)");
}

TEST_F(RTFParseHeaderTest, Errors)
{
  // Not RTF: 60001, and the first token stays for the next reader.
  for (const auto& [qccz, qccz_First] :
       {std::pair{"Plain text", "<Plain text>"}, std::pair{"{\\fonttbl}", "{\\fonttbl"}, std::pair{"", ""}})
  {
    // The error manager is shared by all parsers, so an error left by an earlier row would be
    // taken for this row's.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    st_Reader o_Reader(qccz);
    CT_RTF_Header o_Header;
    EXPECT_FALSE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, &o_Header)) << qccz;
    EXPECT_EQ(n_Error(), 60001u) << qccz;
    // The code has been checked by now; clearing it lets the scanner go on with no error pending.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    EXPECT_EQ(o_Reader.o_Next(), qccz_First) << qccz;
  }
  // A bad \bin inside a table ends every parse with the scanner's error;
  // what was read stays.
  st_Reader o_Reader(R"({\rtf1{\fonttbl{\f0 A;}{\f1 \bin-1 B;}}})");
  const auto po_Header = po_FullHeader();
  EXPECT_FALSE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get()));
  EXPECT_EQ(n_Error(), 60017u);
  EXPECT_EQ(o_Fonts(*po_Header->pco_GetFontTable()), "0:A/0/1252");
  // Groups nested past the cap inside a style entry: error, no crash.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // The braces are balanced, 300 each way, so the depth alone causes the error and not an unclosed
  // group.
  const std::string o_Deep = R"({\rtf1{\stylesheet{\s1 )" + std::string(300, '{') + "x" + std::string(300, '}') + "}}}";
  st_Reader o_DeepReader(o_Deep);
  const auto po_Deep = po_FullHeader();
  EXPECT_FALSE(CT_RTF_ParseHeader().b_Parse(&o_DeepReader.o_Scanner, po_Deep.get()));
  EXPECT_EQ(n_Error(), 60001u);
}

TEST_F(RTFParseHeaderTest, NamesReadInTheirCodePages)
{
  // Font names in their \fcharset's page, as escapes, as raw bytes and as
  // \u with fallbacks; without \fcharset in the document's \ansicpg. Style
  // names in the document's \ansicpg.
  const struct
  {
    const char* qccz_Rtf;
    // The code page shown is the font's own, not the one its name was read in. In the last row the
    // name is decoded with 1251 from \ansicpg, but the font, having no \fcharset, still reports
    // 1252.
    const char* qccz_Fonts;
    const char* qccz_Styles;
  } aso_Cases[] = {
    {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Tahoma \\'8apeci\\'e1ln\\'ed;}"
     "{\\f1\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}{\\f2\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"
     "{\\f3\\fcharset128 \x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e;}}}",
     "0:Tahoma Špeciální/238/1250 | 1:Ариал/204/1251 | 2:ＭＳ 明朝/128/932 | 3:ＭＳ ゴシック/128/932", ""},
    // As LibreOffice writes them: \uN with a fallback in the font's page.
    {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset204 \\u1040\\'c0\\u1088\\'f0\\u1080\\'e8\\u1072\\'e0\\u1083\\'eb;}"
     "{\\f1\\fnil\\fprq2\\fcharset128 \\uc2\\u65325\\'82\\'6c\\u65331\\'82\\'72;}}}",
     "0:Ариал/204/1251 | 1:ＭＳ/128/932", ""},
    {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 \\'c0\\'f0\\'e8\\'e0\\'eb;}}"
     "{\\stylesheet{\\s0\\f0 \\'ce\\'e1\\'fb\\'f7\\'ed\\'fb\\'e9;}{\\*\\cs10 \\additive \\'d1\\'e8\\'eb\\'fc\\'ed\\'fb\\'e9;}}}",
     "0:Ариал/0/1252", "\\s0:Обычный | \\cs10:Сильный"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_RTF_Control::sv_ResetRunTimeWords();
    st_Reader o_Reader(so.qccz_Rtf);
    const auto po_Header = po_FullHeader();
    ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get())) << so.qccz_Rtf;
    EXPECT_EQ(o_Fonts(*po_Header->pco_GetFontTable()), so.qccz_Fonts) << so.qccz_Rtf;
    EXPECT_EQ(o_Styles(*po_Header->pco_GetStyleSheet()), so.qccz_Styles) << so.qccz_Rtf;
  }
}

TEST_F(RTFParseHeaderTest, DocumentFixtureHeaders)
{
  // What the generating script declares for each document.
  const struct
  {
    const char* qccz_File;
    // Expected \ansicpg; the fonts beside it may have other code pages through their own
    // \fcharset.
    int i_ANSICPG;
    const char* qccz_Fonts;
  } aso_Cases[] = {
    {"desktop-dialect.rtf", 1252,
     "0:Times New Roman/0/1252 | 1:Arial/0/1252 | 2:Arial Cyr/204/1251 | 3:ＭＳ 明朝/128/932"},
    {"czech-cp1250.rtf", 1250, "0:Arial CE/238/1250 | 1:Times New Roman/0/1252"},
    {"russian-cp1251.rtf", 1251, "0:Arial Cyr/204/1251 | 1:Times New Roman/0/1252"},
    {"japanese-cp932.rtf", 932, "0:ＭＳ ゴシック/128/932 | 1:Century/0/1252"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_RTF_Control::sv_ResetRunTimeWords();
    // The macro has to expand to a string literal, since it is joined with "/documents" by literal
    // concatenation.
    const std::string o_Rtf = o_ReadFile(std::filesystem::path(QUELIX_TEXT_TEST_DATA "/documents") / so.qccz_File);
    st_Reader o_Reader(o_Rtf);
    const auto po_Header = po_FullHeader();
    ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get())) << so.qccz_File;
    EXPECT_EQ(po_Header->i_GetANSICPG(), so.i_ANSICPG) << so.qccz_File;
    EXPECT_EQ(o_Fonts(*po_Header->pco_GetFontTable()), so.qccz_Fonts) << so.qccz_File;
    // The same colours and styles are expected of every document; only the code page and the fonts
    // differ by row.
    EXPECT_EQ(o_Colors(*po_Header->pco_GetColorTable()), "0:0,0,0 1:0,0,0 2:0,0,255") << so.qccz_File;
    EXPECT_EQ(o_Styles(*po_Header->pco_GetStyleSheet()), R"(\s0:Normal | \cs10:Default Paragraph Font)")
      << so.qccz_File;
    // The body has not been read yet, so this one use comes from the header alone.
    EXPECT_EQ(po_Header->pco_GetFontTable()->pco_GetFont(0)->i_GetUse(), 1);
    EXPECT_EQ(o_Reader.o_Next(), R"({\info)") << so.qccz_File;
  }
}

TEST_F(RTFParseHeaderTest, HeaderTrace)
{
  st_Reader o_Reader(
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times;}}{\colortbl;\red255\green0\blue0;})"
    R"({\stylesheet{\s0 Normal;}{\St \cs3 {\StB \b }{\StN Bold;}}}{\filetbl{\file\fid2\frelative1 a.doc}}\pard})");
  const auto po_Header = po_FullHeader();
  ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Reader.o_Scanner, po_Header.get()));
  // open_memstream allocates this buffer and updates the pointer and the size when its stream is
  // flushed or closed. Neither may be read before that.
  char* qc_Memory = nullptr;
  size_t n_Memory = 0;
  CT_RTF_Out::sv_Init(open_memstream(&qc_Memory, &n_Memory));
  po_Header->v_Print(0);
  // Has to come before the buffer is read, so that the whole trace is in it and the size is final.
  CT_RTF_Out::sv_Exit();
  const std::string o_Trace(qc_Memory, n_Memory);
  // The buffer belongs to the caller and comes from malloc, hence free and not delete. The string
  // above already holds its own copy.
  free(qc_Memory);
  // The placeholders are listed in input order, fonts first, but the tables print in a fixed
  // order: colours, fonts, styles, files. The comparison is exact, down to the \r\n that ends each
  // section and the \n used inside it.
  EXPECT_EQ(o_Trace, "\n"
                     "[header:1:ansi:0:0]\n"
                     "+ (1) \"\" {\\fonttbl} \n"
                     "+ + [content]\n"
                     "+ (2) \"\" {\\colortbl} \n"
                     "+ + [content]\n"
                     "+ (3) \"\" {\\stylesheet} \n"
                     "+ + [content]\n"
                     "+ (4) \"\" {\\filetbl} \n"
                     "+ + [content]\r\n"
                     "\n"
                     "+ [colortbl]\n"
                     "+ + [0] \\red0 \\green0 \\blue0 ;\n"
                     "+ + [1] \\red255 \\green0 \\blue0 ;\r\n"
                     "\n"
                     "+ [fonttbl]\n"
                     "+ + [f:0 \"Times\" cs:0 cp:1252]\n"
                     "+ + + (1) \\froman \r\n"
                     "\n"
                     "+ [stylesheet]\n"
                     "+ + [s:0:Normal]\n"
                     "+ + + [other]\n"
                     "+ + + [on]\n"
                     "+ + + + [formatting]\n"
                     "+ + + + + \n"
                     "+ + + + [text]\n"
                     "+ + + [off]\n"
                     "+ + + + [formatting]\n"
                     "+ + + + + \n"
                     "+ + + + [text]\n"
                     "+ + [cs:3:Bold]\n"
                     "+ + + [other]\n"
                     "+ + + [on]\n"
                     "+ + + + [formatting]\n"
                     "+ + + + + \\b \n"
                     "+ + + + [text]\n"
                     "+ + + + + (1) \\b \n"
                     "+ + + [off]\n"
                     "+ + + + [formatting]\n"
                     "+ + + + + \n"
                     "+ + + + [text]\r\n"
                     "\n"
                     "+ [filetbl]\n"
                     "+ + {\\file \\fid2 \\frelative1 a.doc}\n"
                     "+ + + [\n"
                     "+ + + (1) \\fid2\\frelative1 \n"
                     "+ + + (2) <\"a.doc\">\n"
                     "+ + + ]\r\n"
                     "\r\n");
}
