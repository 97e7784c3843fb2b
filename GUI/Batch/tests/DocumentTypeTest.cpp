// Document type detection: by extension, by the head of the file, and the
// name a document from a TMX file is written back under.
#include "GUI/Batch/DocumentType.h"
#include "GUI/Batch/FileConversion.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace QuelixBatch;

// Puts the byte order mark FF FE in front and a zero byte after each character, so "<b" becomes FF
// FE 3C 00 62 00. The input has to be plain ASCII, since a byte is widened, not decoded.
std::string o_Utf16LE(const std::string& o_Ascii)
{
  std::string o_Bytes = "\xFF\xFE";
  for (char c : o_Ascii)
    o_Bytes += std::string{c, '\0'};
  return o_Bytes;
}

struct st_TypeCase
{
  const char* qccz_Name;
  // Held as a std::string, not a C string, because the UTF-16 and WordPerfect heads contain zero
  // bytes.
  std::string o_Bytes;
  unsigned n_Type;
};

class DocumentType : public FileTestFolder
{
protected:
  // Writes the bytes under the given name and detects the type with a new converter, so no state
  // passes from one case to the next. A null pn_Size means the caller does not ask for the size.
  unsigned n_TypeOf(const std::string& o_Name, const std::string& o_Bytes, uint64_t* pn_Size = nullptr)
  {
    sv_WriteFile(o_Path(o_Name), o_Bytes);
    CT_LV_FileConversion o_Conversion;
    return o_Conversion.n_GetFileType(CT_UString(o_Path16(o_Name)), pn_Size);
  }
};

TEST_F(DocumentType, TypeTable)
{
  // For "page.HTM" and "help.hhk" the extension settles the type, whatever the content.
  // "letter.wpd" gives its length of 10, as the string would otherwise end at its first zero byte.
  // In "crlf.txt" CR LF has to count as one line end, or the declaration would fall on the third
  // line.
  const st_TypeCase aso_Cases[] = {
    {"page.HTM", "no markup at all", et_TypeHTML},
    {"help.hhk", "", et_TypeHTML},
    {"a.SGML", "plain", et_TypeSGML},
    {"a.sgm", "plain", et_TypeSGML},
    {"a.sgml", o_Utf16LE("<!DOCTYPE book>\r\n<book>"), et_TypeSGML | et_TypeUnicodeBit},
    {"a.htm.bif", "<?xml version=\"1.0\"?>", et_TypeTMX},
    {"a.TMX", "<?xml version=\"1.0\"?>\n<body>", et_TypeTMX},
    {"declared.txt", "<!DocType HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<p>", et_TypeHTML},
    {"tag.txt", "  <HTML><body>", et_TypeHTML},
    {"book.txt", "<!DOCTYPE book SYSTEM \"book.dtd\">\n<book>", et_TypeSGML},
    {"wide.txt", o_Utf16LE("<!doctype html>\r\n"), et_TypeHTML | et_TypeUnicodeBit},
    {"plain.txt", "Just some words.\nAnd more.", et_TypeWordProcessor},
    {"report.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", et_TypeWordProcessor},
    {"blank-first.rtf", "\r\n{\\rtf1\\ansi hello}", et_TypeRTF},
    {"rtf.dat", "   {\\rtf1}", et_TypeRTF},
    {"letter.wpd", std::string("\xFFWPC\x10\x00\x00\x00\x01\x0A", 10), et_TypeWordPerfect},
    {"not-wp.txt", "xWPC", et_TypeWordProcessor},
    // A TMX file is TMX with or without a document type declaration.
    {"memory.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">", et_TypeTMX},
    {"memory.xml", "<?xml version=\"1.0\"?>\n<TMX version=\"1.4\">", et_TypeTMX},
    {"memory.xml", o_Utf16LE("<?xml version=\"1.0\"?>\r\n<tmx version=\"1.4\">"), et_TypeTMX | et_TypeUnicodeBit},
    // Only the first two lines count: a declaration on the third is not seen.
    {"third.txt", "one\ntwo\n<!DOCTYPE html>", et_TypeWordProcessor},
    {"crlf.txt", "one\r\n<!DOCTYPE html>\r\nthree", et_TypeHTML},
    {"empty.txt", "", et_TypeWordProcessor},
  };
  for (const st_TypeCase& so_Case : aso_Cases)
  {
    EXPECT_EQ(n_TypeOf(so_Case.qccz_Name, so_Case.o_Bytes), so_Case.n_Type) << so_Case.qccz_Name;
    // Falling back to the word processor type, even for an empty file, is a normal answer and
    // leaves no error.
    EXPECT_FALSE(sb_Pending()) << so_Case.qccz_Name;
  }
}

TEST_F(DocumentType, ReadsOnlyTheHeadOfALargeFile)
{
  // 10 MB without a line end: the HTML tag past the first 4 KB is not read,
  // and the size is still the whole file's.
  std::string o_Bytes(10u << 20, '\x01');
  o_Bytes.replace(sn_HeadBytes + 100, 6, "<html>");
  uint64_t n_Size = 0;
  EXPECT_EQ(n_TypeOf("big.bin", o_Bytes, &n_Size), unsigned(et_TypeWordProcessor));
  EXPECT_EQ(n_Size, o_Bytes.size());
  // This tag lies wholly inside the head: with 4 KB it takes bytes 3896 to 3901. Both replacements
  // put six characters over six, so the file keeps its size.
  o_Bytes.replace(sn_HeadBytes - 200, 6, "<html>");
  EXPECT_EQ(n_TypeOf("big.bin", o_Bytes), unsigned(et_TypeHTML));
}

TEST_F(DocumentType, MissingFileLeavesTheErrorAndGivesZero)
{
  CT_LV_FileConversion o_Conversion;
  // A value no call would produce here, to show that a failed detection does not write the size.
  uint64_t n_Size = 77;
  EXPECT_EQ(o_Conversion.n_GetFileType(CT_UString(o_Path16("absent.doc")), &n_Size), 0u);
  EXPECT_TRUE(sb_Pending());
  EXPECT_EQ(n_Size, 77u);
}

TEST_F(DocumentType, WordPerfectIsRefused)
{
  // The accepted type is asked first, because the refusal below leaves an error pending.
  EXPECT_TRUE(CT_LV_FileConversion::sb_IsSupported(et_TypeWordProcessor));
  EXPECT_FALSE(sb_Pending());
  EXPECT_FALSE(CT_LV_FileConversion::sb_IsSupported(et_TypeWordPerfect));
  EXPECT_EQ(sn_Code(), 1u);
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->pso_GetError()->o_Text, u"WordPerfect not yet supported");
}

TEST(WrittenBackName, FromTheTMXExtension)
{
  struct st_Case
  {
    std::u16string_view o_Listed, o_Extension, o_Expected;
  };
  // ".tmx" is taken off first. A remaining extension that matches in any case keeps its spelling
  // (a.DOC), another is replaced (a.rtf becomes a.doc), and a dot in a folder name (/d.x) is not
  // taken for one.
  const st_Case aso_Cases[] = {
    {u"/d/a.doc.tmx", u"doc", u"/d/a.doc"}, {u"/d/a.tmx", u"doc", u"/d/a.doc"}, {u"/d/a.DOC.tmx", u"doc", u"/d/a.DOC"},
    {u"/d/a.rtf.tmx", u"doc", u"/d/a.doc"}, {u"/d.x/a.tmx", u"", u"/d.x/a"},    {u"/d.x/a", u"htm", u"/d.x/a.htm"},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    const std::u16string o_Got = o_WrittenBackName(so_Case.o_Listed, so_Case.o_Extension);
    EXPECT_EQ(o_Got, so_Case.o_Expected) << std::string(so_Case.o_Listed.begin(), so_Case.o_Listed.end());
  }
}
}  // namespace
