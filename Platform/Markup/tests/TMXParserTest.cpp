/*
 * Tests the TMX parser on documents held in memory, plus one path that does not exist, and the
 * parsing and formatting of TMX dates. Most tests feed a table of documents through one helper,
 * which turns each unit into a line of text and adds a pending error as the last line, so a whole
 * reading is compared as a list of strings. Errors live in one global error manager, which
 * therefore has to be cleared between readings. The cases cover languages and source marking,
 * encodings, block sizes, size limits and the line numbers in error messages.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Markup/TMXParser.h"
#include "Platform/Markup/tests/TMXTestDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
class TMXParserTest : public ::testing::Test
{
protected:
  // The error manager outlives a test. An error left pending, as by the file that cannot be
  // opened, would otherwise show up in the next test.
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
};

// Every unit of a document, dumped; "ERROR <code>: <text>" ends the list
// when the parser stopped on an error.
std::vector<std::string> ao_ReadAll(const std::string& o_Bytes, size_t n_Block = 0, unsigned n_Primary = 0,
                                    unsigned n_Sub = 0)
{
  // n_Block is the block size of the memory input, which lets a test cut the document at arbitrary
  // places.
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size(), n_Block);
  CT_TMXParser o_Parser(&o_Input);
  // Set before the first unit is read. The values are a Windows primary language and sublanguage,
  // such as 9 and 1 for US English.
  o_Parser.v_SetSourceLanguage(n_Primary, n_Sub);
  std::vector<std::string> ao;
  // Each unit is dumped before the next is asked for, so the result does not depend on how long
  // the parser keeps a unit.
  while (const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU())
    ao.push_back(so_DumpUnit(*pcco_Unit));
  // The loop ends with null both at the end of the document and on an error; the error manager
  // tells which it was.
  if (const st_Error* pcso_Error = CT_ErrorManager::spco_ErrorManager->pso_GetError())
  {
    ao.push_back("ERROR " + std::to_string(pcso_Error->n_Code) + ": " + so_Utf8(pcso_Error->o_Text));
    // Without this, the next case of a table would report this error as its own.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  return ao;
}

std::string o_Document(const std::string& o_Body, const std::string& o_SrcLang = "en-US")
{
  return "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<header creationtool=\"t\" creationtoolversion=\"1\" "
         "segtype=\"sentence\" o-tmf=\"x\" adminlang=\"en-US\" srclang=\"" +
         o_SrcLang + "\" datatype=\"plaintext\"/>\n<body>\n" + o_Body + "</body>\n</tmx>\n";
}
}  // namespace

TEST_F(TMXParserTest, ReadsTheHeaderWithItsProps)
{
  const std::string o_Bytes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n<tmx version=\"1.4\">\n"
    "<header creationtool=\"Tool &amp; Co\" creationtoolversion=\"2.1\" segtype=\"paragraph\" o-tmf=\"abc\"\n"
    " adminlang=\"en-US\" srclang=\"de-CH\" datatype=\"plaintext\" creationdate=\"20240305T143000Z\"\n"
    " creationid=\"Anna\">\n<note>read over</note><prop type=\"Name\">Law</prop><ude name=\"x\"/>"
    "<prop type=\"Description\">a &lt;b&gt;</prop></header><body></body></tmx>";
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  CT_TMXParser o_Parser(&o_Input);
  const CT_TMXHeader* pcco = o_Parser.pcco_GetTMXHeader();
  ASSERT_NE(pcco, nullptr);
  EXPECT_EQ(so_Utf8(pcco->o_CreationTool.o_GetText()), "Tool & Co");
  EXPECT_EQ(so_Utf8(pcco->o_CreationToolVersion.o_GetText()), "2.1");
  EXPECT_EQ(pcco->n_SegType, CT_TMXHeader::eo_SegParagraph);
  EXPECT_EQ(so_Utf8(pcco->o_OTmf.o_GetText()), "abc");
  EXPECT_EQ(pcco->n_AdminLang, 0x0409u);
  // The region is kept: 0x0807 is sublanguage 2 (0x0800) plus primary language 7, German as used
  // in Switzerland.
  EXPECT_EQ(pcco->n_SrcLang, 0x0807u);
  EXPECT_EQ(pcco->n_DataType, CT_TMXHeader::eo_DataPlainText);
  EXPECT_EQ(CT_TMXValues::so_FormatDate(pcco->o_CreationDate), "20240305T143000Z");
  EXPECT_EQ(so_Utf8(pcco->o_CreationID.o_GetText()), "Anna");
  // The note and the ude element around the props are skipped, so two props remain, in document
  // order.
  ASSERT_EQ(pcco->ao_Props.size(), 2u);
  EXPECT_EQ(so_Utf8(pcco->ao_Props[1].o_Type.o_GetText()), "Description");
  EXPECT_EQ(so_Utf8(pcco->ao_Props[1].o_Value.o_GetText()), "a <b>");
  // An empty body gives null at once, and the next check shows that this is an end and not a
  // failure.
  EXPECT_EQ(o_Parser.pcco_GetNextTU(), nullptr);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(TMXParserTest, DocumentWithoutHeaderGivesNoHeaderButItsUnits)
{
  const std::string o_Bytes = "<tmx><body><tu><tuv xml:lang=\"en\"><seg>a</seg></tuv></tu></body></tmx>";
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  CT_TMXParser o_Parser(&o_Input);
  // A missing header is not an error, so a caller has to ask the error manager before treating
  // null as a failure.
  EXPECT_EQ(o_Parser.pcco_GetTMXHeader(), nullptr);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // Looking for the header must not use up the first unit.
  ASSERT_NE(o_Parser.pcco_GetNextTU(), nullptr);
}

// Units as other tools write them: each case one unit in a document whose
// header has the given srclang, the parser's fallback source English.
TEST_F(TMXParserTest, ReadsUnitsAndMarksTheSource)
{
  struct st_Case
  {
    const char* qccz_SrcLang;
    const char* qccz_Unit;
    // In a dump, S marks a source variant, a question mark stands before a language code that was
    // not recognised, and bars separate text from inline parts. Codes without a region come out
    // with one, such as fr as fr-FR.
    const char* qccz_Dump;
  } ao_Cases[] = {
    {"en-US",
     "<tu creationdate=\"20240101T120000Z\" creationid=\"ann\" changedate=\"20240202T000102Z\" changeid=\"bob\" "
     "lastusagedate=\"20240303T235959Z\" usagecount=\"7\"><note>n</note><prop type=\"Att::Domain\">Law, Tax</prop>"
     "<tuv xml:lang=\"en-US\"><prop type=\"x\">y</prop><seg>Hello</seg></tuv>"
     "<tuv xml:lang=\"de-DE\"><seg>Hallo</seg></tuv></tu>",
     "created=20240101T120000Z by=ann changed=20240202T000102Z changedby=bob used=20240303T235959Z count=7 "
     "[Att::Domain=Law, Tax] {S en-US:Hello} {de-DE:Hallo}"},
    // <hi> is text; inline elements keep their own text, nested ones included.
    {"en-US",
     "<tu><tuv xml:lang=\"en\"><seg>A <hi type=\"b\">bold</hi> <bpt i=\"1\">{b<sub>x</sub>}</bpt>word"
     "<ept i=\"1\">{/b}</ept><ph>&lt;br/&gt;</ph><it pos=\"begin\">[</it><ut>u</ut>.</seg></tuv></tu>",
     "{S en-US:A bold |bpt({bx})|word|ept({/b})|ph(<br/>)|it([)|ut(u)|.}"},
    // Character references, CDATA, and the older lang attribute.
    {"en-US", "<tu><tuv lang=\"en\"><seg>&#x2192; &#233;<![CDATA[<raw> & ]]>x</seg></tuv></tu>",
     "{S en-US:\u2192 \u00e9<raw> & x}"},
    // The unit's srclang wins over the header's.
    {"en-US",
     "<tu srclang=\"de\"><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de-AT\"><seg>b</seg></tuv></tu>",
     "{en-US:a} {S de-AT:b}"},
    // "*all*": the fallback (English) is the source; a variant of another
    // English (en-GB against the header's en-US) is not.
    {"*all*", "<tu><tuv xml:lang=\"fr\"><seg>a</seg></tuv><tuv xml:lang=\"en-GB\"><seg>b</seg></tuv></tu>",
     "{fr-FR:a} {S en-GB:b}"},
    {"en-US", "<tu><tuv xml:lang=\"en-GB\"><seg>b</seg></tuv></tu>", "{en-GB:b}"},
    // Two source variants: both marked; the reader takes the first.
    {"en-US", "<tu><tuv xml:lang=\"en\"><seg>one</seg></tuv><tuv xml:lang=\"en-US\"><seg>two</seg></tuv></tu>",
     "{S en-US:one} {S en-US:two}"},
    // A language the foundation does not know keeps its code; empty segments
    // and a unit without variants come through as they are.
    {"en-US", "<tu><tuv xml:lang=\"tlh\"><seg>Qapla'</seg></tuv><tuv xml:lang=\"en\"><seg/></tuv></tu>",
     "{?tlh:Qapla'} {S en-US:}"},
    {"en-US", "<tu usagecount=\"x\" creationdate=\"2024-01-01\"></tu>", ""},
    // Unknown elements in a segment are dropped with their content.
    {"en-US", "<tu><tuv xml:lang=\"en\"><seg>a<b>gone</b>c</seg></tuv></tu>", "{S en-US:ac}"},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Unit);
    // The fallback is US English, yet under a srclang of *all* it marks the en-GB variant as
    // source, so its region does not count there. A srclang of en-US in the header does not match
    // en-GB.
    const std::vector<std::string> ao = ao_ReadAll(o_Document(o.qccz_Unit, o.qccz_SrcLang), 0, 9, 1);
    // A unit with nothing to show still gives one entry, an empty string. That is how the case
    // with the bad date and usage count passes: the values are dropped, the unit is not. An error
    // would add a second entry.
    ASSERT_EQ(ao.size(), 1u);
    EXPECT_EQ(ao[0], o.qccz_Dump);
  }
}

// The same document read in every block size gives the same units, and the
// parser has read little more than the first unit when it hands it out.
TEST_F(TMXParserTest, StreamsUnitByUnit)
{
  // Each unit holds an entity, so blocks of 1 and 7 bytes cut through references as well as tags,
  // and text has to be joined across blocks.
  std::string o_Body;
  std::vector<std::string> ao_Expected;
  for (int n = 0; n < 300; ++n)
  {
    const std::string o_N = std::to_string(n);
    o_Body += "<tu><tuv xml:lang=\"en\"><seg>unit " + o_N + " &amp; more</seg></tuv></tu>\n";
    ao_Expected.push_back("{S en-US:unit " + o_N + " & more}");
  }
  const std::string o_Bytes = o_Document(o_Body);
  for (size_t n_Block : {size_t{1}, size_t{7}, size_t{4096}, size_t{0}})
  {
    SCOPED_TRACE(n_Block);
    EXPECT_EQ(ao_ReadAll(o_Bytes, n_Block), ao_Expected);
  }
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size(), 64);
  CT_TMXParser o_Parser(&o_Input);
  ASSERT_NE(o_Parser.pcco_GetNextTU(), nullptr);
  // The lines before the body's content and the first unit take about 250 bytes, which four blocks
  // of 64 cover. The whole document has more than 19000, so a parser that read it all first would
  // fail here.
  EXPECT_LT(o_Input.vn_GetOffset(), 512u);
}

TEST_F(TMXParserTest, ReadsTheEncodings)
{
  // Puts any encoding name and any raw bytes into the same small document. The caller has to make
  // sure that the bytes fit the name.
  const auto o_Latin = [](const std::string& o_Encoding, const std::string& o_Text) {
    return "<?xml version=\"1.0\" encoding=\"" + o_Encoding +
           "\"?><tmx><header srclang=\"de\"/><body><tu><tuv xml:lang=\"de\"><seg>" + o_Text +
           "</seg></tuv></tu></body></tmx>";
  };
  // The letter e is written as \x65 because a hex escape takes in all hex digits that follow; a
  // plain e after \x9F would become part of the number.
  const std::string o_Utf8 = o_Latin("UTF-8", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC");
  // Declares UTF-16 but is still UTF-8 here; the next lambda converts it.
  const std::string o_Wide = o_Latin("UTF-16", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC");
  const auto o_Utf16 = [&o_Wide](bool b_Big) {
    std::u16string o;
    CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o_Wide.data(), o_Wide.size(), o);
    // The byte order mark comes first: FE FF for big endian, FF FE for little endian.
    std::string o_Bytes = b_Big ? "\xFE\xFF" : "\xFF\xFE";
    // Each code unit becomes two bytes. The opening angle bracket, U+003C, is written as 3C 00 in
    // little endian and 00 3C in big endian.
    for (char16_t u : o)
    {
      const char c_Low = static_cast<char>(u & 0xFF), c_High = static_cast<char>(u >> 8);
      o_Bytes += b_Big ? c_High : c_Low;
      o_Bytes += b_Big ? c_Low : c_High;
    }
    return o_Bytes;
  };
  struct st_Case
  {
    // The same byte can mean different characters, so each code page case uses one that tells
    // pages apart: 0x80 is the euro sign in windows-1252, and 0x81 is ü in code page 850.
    std::string o_Bytes;
    std::string o_Dump;
  } ao_Cases[] = {
    {o_Utf8, "{S de-DE:Grüße €}"},
    {o_Utf16(false), "{S de-DE:Grüße €}"},
    {o_Utf16(true), "{S de-DE:Grüße €}"},
    {o_Latin("windows-1252", "Gr\xFC\xDF\x65 \x80"), "{S de-DE:Grüße €}"},
    {o_Latin("CP1252", "\x80"), "{S de-DE:€}"},
    {o_Latin("ISO-8859-1", "Gr\xFC\xDF\x65"), "{S de-DE:Grüße}"},
    {o_Latin("windows-1250", "\x8A"), "{S de-DE:Š}"},
    {o_Latin("ibm850", "\x81"), "{S de-DE:ü}"},
    {o_Latin("Shift_JIS", "x"), "ERROR 35000: TMX input error in line 1: unknown encoding"},
    {o_Latin("windows-99999", "x"), "ERROR 35000: TMX input error in line 1: unknown encoding"},
  };
  for (const st_Case& o : ao_Cases)
  {
    // In the single-byte cases 50 bytes reach past the encoding name, which is what tells these
    // cases apart.
    SCOPED_TRACE(o.o_Bytes.substr(0, 50));
    const std::vector<std::string> ao = ao_ReadAll(o.o_Bytes);
    // An unknown encoding also gives exactly one entry, the error, because no unit comes before
    // it.
    ASSERT_EQ(ao.size(), 1u);
    EXPECT_EQ(ao[0], o.o_Dump);
  }
}

// Malformed input stops the parser with 35000 and the line; the units
// before the fault were handed out.
TEST_F(TMXParserTest, ReportsMalformedInputWithItsLine)
{
  const std::string o_Unit = "<tu><tuv xml:lang=\"en\"><seg>ok</seg></tuv></tu>\n";
  struct st_Case
  {
    std::string o_Bytes;
    std::vector<std::string> ao_Dumps;
  } ao_Cases[] = {
    {o_Document(o_Unit + "<tu>\n<tuv xml:lang=\"en\"><seg>x</tuv></tu>\n"),
     {"{S en-US:ok}", "ERROR 35000: TMX input error in line 7: mismatched tag"}},
    {"", {"ERROR 35000: TMX input error in line 1: no element found"}},
    {"\n\n<html><body/></html>", {"ERROR 35000: TMX input error in line 3: the root element is not <tmx>"}},
    {o_Document(o_Unit).substr(0, o_Document(o_Unit).find("</body>")),
     {"{S en-US:ok}", "ERROR 35000: TMX input error in line 6: no element found"}},
    {o_Document("<tu><tuv xml:lang=\"en\"><seg>a\x01</seg></tuv></tu>"),
     {"ERROR 35000: TMX input error in line 5: not well-formed (invalid token)"}},
    {o_Document("<tu><tuv xml:lang=\"en\"><seg>&#1;</seg></tuv></tu>"),
     {"ERROR 35000: TMX input error in line 5: reference to invalid character number"}},
    {o_Document("<tu><tuv xml:lang=\"en\"><seg>&nbsp;</seg></tuv></tu>"),
     {"ERROR 35000: TMX input error in line 5: undefined entity"}},
    {o_Document(o_Unit) + "<tmx/>",
     {"{S en-US:ok}", "ERROR 35000: TMX input error in line 8: junk after document element"}},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.o_Bytes);
    EXPECT_EQ(ao_ReadAll(o.o_Bytes), o.ao_Dumps);
  }
}

// A unit beyond the size limits is handed out empty with the reason, and
// the units after it are read as usual; a header or a piece of markup
// beyond its limit stops the file. Text counts after entities are replaced.
TEST_F(TMXParserTest, RefusesWhatIsBeyondTheLimits)
{
  const size_t n_Seg = CT_TMXParser::sn_MaxSegmentBytes;
  // Two halves fill a segment exactly, so in the case that mixes text, hi and ph, it is the single
  // x in the ph element that goes over the limit. This shows that all three count together.
  const std::string o_Full(n_Seg, 'a'), o_Half(n_Seg / 2, 'h');
  const auto o_Variant = [](const std::string& o_Lang, const std::string& o_Seg) {
    return "<tuv xml:lang=\"" + o_Lang + "\"><seg>" + o_Seg + "</seg></tuv>";
  };
  // Follows the unit under test, to show that the parser goes on after a refusal.
  const std::string o_After = "<tu>" + o_Variant("en", "after") + "</tu>\n";
  std::string o_Entities;
  // Five bytes of input for each character of text: the segment takes 5 MiB in the file but counts
  // as 1 MiB. Counting raw bytes would refuse it.
  for (size_t n = 0; n < n_Seg; ++n)
    o_Entities += "&amp;";
  // No single segment or prop here is over 1 MiB, but five of them make 5 MiB, which is over the 4
  // MiB allowed for a unit. The props serve for the header case as well.
  std::string o_FiveVariants, o_BigProps;
  for (const char* qccz : {"en", "de", "fr", "it", "es"})
    o_FiveVariants += o_Variant(qccz, o_Full);
  for (int n = 0; n < 5; ++n)
    o_BigProps += "<prop type=\"p\">" + o_Full + "</prop>";
  const std::string o_Segment = "REFUSED a segment holds more than 1 MiB of text";
  const std::string o_Unit = "REFUSED the unit holds more than 4 MiB of text";
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Bytes;
    // The unit after the overlong comment must not appear, because that error ends the file, while
    // a refused unit is followed by the next one.
    std::vector<std::string> ao_Seen;
  } ao_Cases[] = {
    {"a segment at the limit",
     o_Document("<tu>" + o_Variant("en", o_Full) + "</tu>" + o_After),
     {"kept, 1048576 bytes", "{S en-US:after}"}},
    {"entities at the limit",
     o_Document("<tu>" + o_Variant("en", o_Entities) + "</tu>" + o_After),
     {"kept, 1048576 bytes", "{S en-US:after}"}},
    {"a byte more",
     o_Document("<tu>" + o_Variant("en", o_Full + "b") + "</tu>" + o_After),
     {o_Segment, "{S en-US:after}"}},
    {"text, hi and an inline part together",
     o_Document("<tu>" + o_Variant("en", o_Half + "<hi>" + o_Half + "</hi><ph>x</ph>") + "</tu>" + o_After),
     {o_Segment, "{S en-US:after}"}},
    {"a refused unit read over to its end",
     o_Document("<tu>" + o_Variant("en", o_Full + "b") + "<prop type=\"p\">v</prop>" + o_Variant("de", "d") + "</tu>" +
                o_After),
     {o_Segment, "{S en-US:after}"}},
    {"five full segments", o_Document("<tu>" + o_FiveVariants + "</tu>" + o_After), {o_Unit, "{S en-US:after}"}},
    {"five full props",
     o_Document("<tu>" + o_BigProps + o_Variant("en", "x") + "</tu>" + o_After),
     {o_Unit, "{S en-US:after}"}},
    {"a header beyond the limit",
     "<tmx><header srclang=\"en\">" + o_BigProps + "</header><body>" + o_After + "</body></tmx>",
     {"ERROR 35000: TMX input error in line 1: the header holds more than 4 MiB of text"}},
    {"a comment beyond the markup limit",
     o_Document(o_After + "<!--" + std::string(CT_TMXParser::sn_MaxMarkupBytes + n_Seg, 'c') + "-->" + o_After),
     {"{S en-US:after}", "ERROR 35000: TMX input error in line 6: a tag, comment or declaration longer than 16 MiB"}},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    CT_MemoryInput o_Input(o.o_Bytes.data(), o.o_Bytes.size());
    CT_TMXParser o_Parser(&o_Input);
    std::vector<std::string> ao;
    while (const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU())
    {
      // A long dump is replaced by its length less ten, the characters around the text in {S
      // en-US:...}. At the limit that is 1048586 - 10 = 1048576.
      const std::string o_Dump = so_DumpUnit(*pcco_Unit);
      // The refusal belongs to the unit just returned, so it is asked for before the next call. A
      // refused unit that still had variants would get an extra suffix and fail the comparison.
      if (const char* qccz = o_Parser.qccz_GetRefusal())
        ao.push_back(std::string("REFUSED ") + qccz + (pcco_Unit->apco_Variants.empty() ? "" : ", not empty"));
      else
        ao.push_back(o_Dump.size() > 1000 ? "kept, " + std::to_string(o_Dump.size() - 10) + " bytes" : o_Dump);
    }
    if (const st_Error* pcso_Error = CT_ErrorManager::spco_ErrorManager->pso_GetError())
    {
      ao.push_back("ERROR " + std::to_string(pcso_Error->n_Code) + ": " + so_Utf8(pcso_Error->o_Text));
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
    EXPECT_EQ(ao, o.ao_Seen);
  }
}

// No file named by the document is read, and entity expansion is bounded.
TEST_F(TMXParserTest, LoadsNoExternalEntityAndRefusesAmplification)
{
  // The process ID keeps two runs that share the folder from using the same file.
  const std::string o_Secret = ::testing::TempDir() + "tmx_parser_secret_" + std::to_string(::getpid()) + ".txt";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the parser runs. The file has to exist, or the test would pass even if the parser tried to
  // load it.
  std::ofstream(o_Secret) << "SECRET";
  const std::string o_External =
    "<?xml version=\"1.0\"?><!DOCTYPE tmx [<!ENTITY x SYSTEM \"file://" + o_Secret +
    "\">]><tmx><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>a&x;b</seg></tuv></tu></body></tmx>";
  // The reference is dropped without an error, and the text on both sides of it is joined.
  EXPECT_EQ(ao_ReadAll(o_External), std::vector<std::string>{"{S en-US:ab}"});
  std::remove(o_Secret.c_str());

  std::string o_Laughs = "<?xml version=\"1.0\"?><!DOCTYPE tmx [<!ENTITY l0 \"lollollollollollollollollollol\">";
  // Declares l1 to l9 with ten ampersands each as a placeholder, which the next loop replaces.
  for (int n = 1; n < 10; ++n)
    o_Laughs += "<!ENTITY l" + std::to_string(n) + " \"" + std::string(10, '&') + "\">";
  for (int n = 1; n < 10; ++n)
  {
    // Each entity becomes ten references to the one before: l1 stands for 10 copies of l0, l2 for
    // 100, and l9 for 1000000000.
    const std::string o_Ref = "&l" + std::to_string(n - 1) + ";";
    std::string o_Value;
    for (int k = 0; k < 10; ++k)
      o_Value += o_Ref;
    const std::string o_Key = "<!ENTITY l" + std::to_string(n) + " \"";
    // The position just after the opening quote. The key ends with that quote, so it finds the
    // declaration and not a reference.
    const size_t n_At = o_Laughs.find(o_Key) + o_Key.size();
    o_Laughs.replace(n_At, 10, o_Value);
  }
  o_Laughs += "]><tmx><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>&l9;</seg></tuv></tu></body></tmx>";
  const std::vector<std::string> ao = ao_ReadAll(o_Laughs);
  ASSERT_EQ(ao.size(), 1u);
  // Only the start is compared, which leaves the wording of the reason open. The line is 1 because
  // the document has no line feeds.
  EXPECT_TRUE(ao[0].starts_with("ERROR 35000: TMX input error in line 1: ")) << ao[0];
}

TEST_F(TMXParserTest, ReportsAFileThatCannotBeOpened)
{
  CT_TMXParser o_Parser(CT_CString("/nonexistent/quelix.tmx"));
  EXPECT_EQ(o_Parser.pcco_GetTMXHeader(), nullptr);
  // Code 2 is the system's ENOENT, passed on as it is instead of the 35000 used for bad input.
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 2u);
  // After the failure the parser can still be asked for a unit and gives null.
  EXPECT_EQ(o_Parser.pcco_GetNextTU(), nullptr);
}

TEST(TMXValuesTest, ReadsAndWritesDates)
{
  // The valid cases include both ends of an unsigned 32-bit count of seconds: 19700101T000000Z is
  // 0 and 21060207T062815Z is 4294967295. One second beyond either end is refused, as are 29
  // February 2023, hour 24, a missing Z and a letter l among the digits.
  struct st_Case
  {
    const char* qccz_Text;
    bool b_Valid;
  } ao_Cases[] = {
    {"19700101T000000Z", true},      {"20240229T235959Z", true},  {"21060207T062815Z", true},
    {"20230229T000000Z", false},     {"20240101T240000Z", false}, {"20240101T000000", false},
    {"2024-01-01T00:00:00Z", false}, {"19691231T235959Z", false}, {"21060207T062816Z", false},
    {"2024010lT000000Z", false},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Text);
    // A known value to start from, so the last check can show that a refused date leaves the
    // target unchanged.
    CT_Time o_Date(12345);
    EXPECT_EQ(CT_TMXValues::sb_ParseDate(o.qccz_Text, &o_Date), o.b_Valid);
    // A valid date has to give the same text again when formatted, which checks both directions at
    // once.
    if (o.b_Valid)
      EXPECT_EQ(CT_TMXValues::so_FormatDate(o_Date), o.qccz_Text);
    else
      EXPECT_EQ(o_Date.n_GetTime(), 12345u);
  }
}
