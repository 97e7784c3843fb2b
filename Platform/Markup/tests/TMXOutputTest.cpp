/*
 * Tests the TMX writer in two ways: against the exact text expected, and by handing its output to
 * the parser and comparing what comes back. The written documents go to a memory output in the
 * order open tag, header, units, close tag. Two helpers build the header and the language variants
 * that the tests share. The escaping rules are also tested alone, through the static method, one
 * string at a time.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Markup/TMXOutput.h"
#include "Platform/Markup/TMXParser.h"
#include "Platform/Markup/tests/TMXTestDump.h"

#include <gtest/gtest.h>

namespace
{
// The expected strings below depend on these values. The date 86400 + 3661 is one day, one hour,
// one minute and one second after the epoch, so it is written as 19700102T010101Z. The quotes in
// the creation ID need attribute escaping, the ampersand and angle brackets in the prop need text
// escaping.
CT_TMXHeader o_MakeHeader()
{
  CT_TMXHeader o;
  o.o_CreationTool = u"Tool";
  o.o_CreationToolVersion = u"1.0";
  o.o_OTmf = u"Fmt";
  o.n_AdminLang = 0x0409;
  o.n_SrcLang = 0x0409;
  o.n_Flags = CT_TMXHeader::sn_FLAG_DOCTYPE;
  o.o_CreationDate = CT_Time(86400 + 3661);
  o.o_CreationID = u"Ann \"A\"";
  o.ao_Props.emplace_back(u"Name", u"R&D <main>");
  return o;
}

// n_Source is 1 for the source variant and 0 for a target. n_Locale is a Windows language ID, such
// as 0x0409 for en-US.
CT_TMXTUV o_MakeVariant(int n_Source, unsigned n_Locale, std::u16string_view o_Text)
{
  CT_TMXTUV o;
  o.n_Source = n_Source;
  o.n_Locale = n_Locale;
  o.v_AddText(o_Text);
  return o;
}
}  // namespace

TEST(TMXOutputTest, WritesTheDocument)
{
  CT_MemoryOutput o_Output;
  CT_TMXOutput o_Writer(&o_Output);
  const CT_TMXHeader o_Header = o_MakeHeader();
  CT_TMXTU o_Unit;
  o_Unit.o_CreationDate = CT_Time(1);
  o_Unit.o_ChangeID = u"bob";
  o_Unit.n_UsageCount = 3;
  const CT_TMXProp o_Prop(u"Att::Domain", u"Law, Tax");
  o_Unit.v_AddProp(&o_Prop);
  // Quotes stay bare in segment text, unlike those in the header's attribute. The carriage return
  // must go out as a character reference, because an XML parser turns a literal CR LF into a
  // single LF.
  const CT_TMXTUV o_Source = o_MakeVariant(1, 0x0409, u"a < b & c > d \"q\"\r\n");
  o_Unit.v_AddVariant(&o_Source);
  const CT_TMXTUV o_Target = o_MakeVariant(0, 0x0411, u"\u65e5\u672c \u2192");
  o_Unit.v_AddVariant(&o_Target);
  // A unit without variants leaves no trace: the expected text holds one tu element, not two.
  CT_TMXTU o_Empty;
  o_Writer.v_EmitTMXOpen();
  o_Writer.v_EmitHeader(&o_Header);
  o_Writer.v_EmitTU(&o_Unit);
  o_Writer.v_EmitTU(&o_Empty);
  o_Writer.v_EmitTMXClose();
  // Attributes that were not set, such as the unit's creationid and changedate, are left out.
  // Japanese (0x0411) is written as the bare code ja, while 0x0409 keeps its region.
  EXPECT_EQ(o_Output.o_GetBytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n"
            "<tmx version=\"1.4\">\n"
            "  <header creationtool=\"Tool\" creationtoolversion=\"1.0\" segtype=\"sentence\" o-tmf=\"Fmt\" "
            "adminlang=\"en-US\" srclang=\"en-US\" datatype=\"plaintext\" creationdate=\"19700102T010101Z\" "
            "creationid=\"Ann &quot;A&quot;\">\n"
            "    <prop type=\"Name\">R&amp;D &lt;main&gt;</prop>\n"
            "  </header>\n"
            "  <body>\n"
            "    <tu creationdate=\"19700101T000001Z\" changeid=\"bob\" usagecount=\"3\">\n"
            "      <prop type=\"Att::Domain\">Law, Tax</prop>\n"
            "      <tuv xml:lang=\"en-US\"><seg>a &lt; b &amp; c &gt; d \"q\"&#xD;\n</seg></tuv>\n"
            "      <tuv xml:lang=\"ja\"><seg>\xE6\x97\xA5\xE6\x9C\xAC \xE2\x86\x92</seg></tuv>\n"
            "    </tu>\n"
            "  </body>\n"
            "</tmx>\n");
}

TEST(TMXOutputTest, EscapesAndLeavesOutWhatXmlCannotCarry)
{
  struct st_Case
  {
    // Holds its length, so the case with an embedded NUL keeps all nine code units; built from a
    // plain literal it would end after the first letter.
    std::u16string o_Text;
    // In an attribute, double quotes, tabs and line feeds are escaped as well, since a parser
    // would turn literal tabs and line feeds there into spaces.
    bool b_Attribute;
    const char* qccz_Out;
  } ao_Cases[] = {
    {u"&<>\"'", false, "&amp;&lt;&gt;\"'"},
    {u"&<>\"'", true, "&amp;&lt;&gt;&quot;'"},
    {u"a\tb\nc\rd", false, "a\tb\nc&#xD;d"},
    {u"a\tb\nc\rd", true, "a&#x9;b&#xA;c&#xD;d"},
    {std::u16string(u"a\u0000b\u0001c\u001F\uFFFEd\uFFFF", 9), false, "abcd"},
    {u"x\xD800y\xDC00z", false, "xyz"},
    {u"\xD83D\xDE00", false, "\xF0\x9F\x98\x80"},
    {u"\u00e9\u20ac", false, "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const st_Case& o : ao_Cases)
  {
    std::string o_Out;
    CT_TMXOutput::sv_Escape(o_Out, o.o_Text, o.b_Attribute);
    EXPECT_EQ(o_Out, o.qccz_Out) << so_Utf8(o.o_Text);
  }
}

// What the writer writes, the parser reads back as it was given, inline
// parts and characters outside the BMP included.
TEST(TMXOutputTest, ParserReadsBackWhatTheWriterWrote)
{
  // The three dates differ, so a mix-up between creation, change and last usage would show in the
  // dumps.
  CT_TMXTU o_Unit;
  o_Unit.o_CreationDate = CT_Time(1700000000);
  o_Unit.o_CreationID = u"ann";
  o_Unit.o_ChangeDate = CT_Time(1700000100);
  o_Unit.o_ChangeID = u"bob";
  o_Unit.o_LastUsageDate = CT_Time(1700000200);
  o_Unit.n_UsageCount = 12;
  const CT_TMXProp o_Prop(u"Txt::Note", u"line 1\nline 2 & <3>");
  o_Unit.v_AddProp(&o_Prop);
  CT_TMXTUV o_Source = o_MakeVariant(1, 0x0409, u"Press \U0001F600 ");
  CT_TMXPh o_Ph;
  o_Ph.o_Text = u"<br/>";
  o_Source.v_AddContent(&o_Ph);
  // The CR LF comes back whole only if the writer escapes the carriage return.
  o_Source.v_AddText(u" now\r\n");
  o_Unit.v_AddVariant(&o_Source);
  const CT_TMXTUV o_Target = o_MakeVariant(0, 0x0407, u"Dr\u00fccken");
  o_Unit.v_AddVariant(&o_Target);

  CT_MemoryOutput o_Output;
  CT_TMXOutput o_Writer(&o_Output);
  const CT_TMXHeader o_Header = o_MakeHeader();
  o_Writer.v_EmitTMXOpen();
  o_Writer.v_EmitHeader(&o_Header);
  o_Writer.v_EmitTU(&o_Unit);
  o_Writer.v_EmitTMXClose();

  // The view does not own the bytes, so o_Output has to stay alive while the parser reads.
  const std::string_view o_Bytes = o_Output.o_GetBytes();
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  CT_TMXParser o_Parser(&o_Input);
  const CT_TMXHeader* pcco_Header = o_Parser.pcco_GetTMXHeader();
  ASSERT_NE(pcco_Header, nullptr);
  EXPECT_EQ(so_Utf8(pcco_Header->o_CreationID.o_GetText()), "Ann \"A\"");
  EXPECT_EQ(pcco_Header->o_CreationDate, o_Header.o_CreationDate);
  const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU();
  ASSERT_NE(pcco_Unit, nullptr);
  EXPECT_EQ(so_DumpUnit(*pcco_Unit), so_DumpUnit(o_Unit));
  // A null unit can mean the end or an error, so the check for a pending error belongs with it.
  EXPECT_EQ(o_Parser.pcco_GetNextTU(), nullptr);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

// The data types of markup documents and a Unicode original's o-encoding
// are written and read back; other o-encodings are not kept.
TEST(TMXOutputTest, MarkupDataTypesAndUnicodeEncodingRoundTrip)
{
  const struct
  {
    unsigned n_DataType;
    unsigned n_OEncoding;
    // Where n_OEncoding is 0, the text runs from datatype straight to creationdate, which shows
    // that no o-encoding was written between them.
    const char* qccz_Written;
  } aso_Cases[] = {
    {CT_TMXHeader::eo_DataHTML, CT_TMXHeader::eo_EncodingUnicode, "datatype=\"html\" o-encoding=\"UTF-8\""},
    {CT_TMXHeader::eo_DataSGML, 0, "datatype=\"sgml\" creationdate"},
    {CT_TMXHeader::eo_DataOther, 0, "datatype=\"unknown\" creationdate"},
  };
  for (const auto& ro : aso_Cases)
  {
    CT_TMXHeader o_Header = o_MakeHeader();
    o_Header.n_DataType = ro.n_DataType;
    o_Header.n_OEncoding = ro.n_OEncoding;
    CT_MemoryOutput o_Output;
    CT_TMXOutput o_Writer(&o_Output);
    o_Writer.v_EmitTMXOpen();
    o_Writer.v_EmitHeader(&o_Header);
    o_Writer.v_EmitTMXClose();
    const std::string o_Bytes(o_Output.o_GetBytes());
    EXPECT_NE(o_Bytes.find(ro.qccz_Written), std::string::npos) << o_Bytes;
    CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
    CT_TMXParser o_Parser(&o_Input);
    const CT_TMXHeader* pcco = o_Parser.pcco_GetTMXHeader();
    ASSERT_NE(pcco, nullptr);
    EXPECT_EQ(pcco->n_DataType, ro.n_DataType);
    EXPECT_EQ(pcco->n_OEncoding, ro.n_OEncoding);
  }
  const std::string o_Other = "<tmx version=\"1.4\"><header o-encoding=\"iso-8859-1\" datatype=\"html\"/><body/></tmx>";
  CT_MemoryInput o_Input(o_Other.data(), o_Other.size());
  CT_TMXParser o_Parser(&o_Input);
  ASSERT_NE(o_Parser.pcco_GetTMXHeader(), nullptr);
  // Asking for the header a second time gives it again.
  EXPECT_EQ(o_Parser.pcco_GetTMXHeader()->n_OEncoding, 0u);
}
