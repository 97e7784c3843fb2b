// The SGML/XML reader's events, its encodings, and markup written back by
// the SGML emitter: tags byte for byte, text escaped and encoded.
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/tests/EventRecorder.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace convert_test;

namespace
{
// Elements not named here, such as p, td and hr, come out as external tags and so break
// paragraphs; the listed ones stay inside them. Both tables of inputs below rest on this split.
CT_Convert_ReaderSettings so_Settings(et_Convert_Markup eo_Markup)
{
  CT_Convert_ReaderSettings o;
  o.v_SetMarkup(eo_Markup);
  // With 1252 as both pages, input that declares nothing and input that declares an unsupported
  // page both start with B(1252,0), and byte 0x80 reads as €.
  o.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  o.v_SetCodePage(CT_Convert_ReaderSettings::es_Fallback, 1252);
  for (const char16_t* qcuz : {u"b", u"i", u"a", u"br", u"key", u"em"})
    o.v_SetClass(qcuz, et_Convert_ElementClass::es_Internal);
  // A protected element arrives as one external event, from its start tag through its end tag, so
  // the '<' and '</p>' inside the script are not taken for markup.
  o.v_SetClass(u"script", et_Convert_ElementClass::es_Protected);
  o.v_SetEntity(u"product", u"Quelix");
  return o;
}

std::string so_Events(std::string_view o_Bytes, et_Convert_Markup eo_Markup = et_Convert_Markup::es_HTML)
{
  const CT_Convert_ReaderSettings o_Settings = so_Settings(eo_Markup);
  CT_EventRecorder o_Recorder;
  CT_SGMLReader o_Reader(&o_Recorder, "", &o_Settings);
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros work only in functions that
  // return void. After a failure the trace gathered so far is still returned and compared.
  EXPECT_TRUE(o_Reader.b_ReadBytes(o_Bytes)) << so_TakeError();
  return o_Recorder.o_Get();
}

// A row compares the complete trace, so an extra, lost or reordered event fails it. P appears once
// a paragraph has had text or an inline tag. For "<p>  a  b\n</p>" the two leading blanks go out
// as X, the inner ones stay in T(a  b), then comes P, and the line end is X again.
TEST(SGMLReader, EventsOfMarkup)
{
  const struct
  {
    const char* qccz_Name;
    et_Convert_Markup eo_Markup;
    // Input is raw bytes, not characters: in the row with "\xFF" the single byte is ÿ in page
    // 1252. In "&#66&bogus;" the number ends at the next '&' and gives B, while the unknown name
    // closed by ';' is kept as an internal tag.
    std::string_view o_Input;
    // The trace is UTF-8 whatever page the input was in, so é and © stand here as plain literals.
    const char* qccz_Events;
  } aso_Cases[] = {
    {"paragraphs and inline tags", et_Convert_Markup::es_HTML, "<p>Hello <b>world</b></p>\n<p>Two",
     "B(1252,0) X(<p>) T(Hello ) I(<b>) T(world) I(</b>) P X(</p>) X(\n) X(<p>) T(Two) P E"},
    {"white space at paragraph edges is external", et_Convert_Markup::es_HTML, "<p>  a  b\n</p>",
     "B(1252,0) X(<p>) X(  ) T(a  b) P X(\n) X(</p>) E"},
    {"an inline tag opens the paragraph", et_Convert_Markup::es_HTML, "<td> <br>x</td>",
     "B(1252,0) X(<td>) X( ) I(<br>) T(x) P X(</td>) E"},
    {"references", et_Convert_Markup::es_HTML, "<p>&eacute;&amp;&#x41;&#66&bogus;&#0;& &product;",
     "B(1252,0) X(<p>) T(é&AB) I(&bogus;) I(&#0;) T(& Quelix) P E"},
    {"an unknown reference without ';' is text", et_Convert_Markup::es_HTML, "&nb&#0&copy&\xFF;x",
     "B(1252,0) T(&nb&#0©&ÿ;x) P E"},
    {"XML knows only its own five", et_Convert_Markup::es_XML, "<p>&apos;&eacute;</p>",
     "B(-1,1) X(<p>) T(') I(&eacute;) P X(</p>) E"},
    {"protected content as written", et_Convert_Markup::es_HTML, "<script>if (a<b) w('</p>');</SCRIPT><p>x",
     "B(1252,0) X(<script>if (a<b) w('</p>');</SCRIPT>) X(<p>) T(x) P E"},
    {"protected without its end", et_Convert_Markup::es_HTML, "<script>a<b", "B(1252,0) X(<script>a<b) E"},
    {"comments, declarations, instructions", et_Convert_Markup::es_SGML, "<!-- <p> --><?pi x><!ELEMENT x - - ANY>t",
     "B(1252,0) X(<!-- <p> -->) X(<?pi x>) X(<!ELEMENT x - - ANY>) T(t) P E"},
    {"quoted '>' and unquoted attributes", et_Convert_Markup::es_HTML, "<a href=x.htm title=\"a>b\" alt='c>d'>L</a>",
     "B(1252,0) I(<a href=x.htm title=\"a>b\" alt='c>d'>) T(L) I(</a>) P E"},
    {"an open quote ends at the first '>'", et_Convert_Markup::es_HTML, "<a title=\"x>L",
     "B(1252,0) I(<a title=\"x>) T(L) P E"},
    {"stray '<' is text", et_Convert_Markup::es_HTML, "a < b <3 <", "B(1252,0) T(a < b <3 <) P E"},
    {"CDATA is text; other marked sections external", et_Convert_Markup::es_XML,
     "<p><![CDATA[a<b]]> <![IGNORE[<p>]]></p>", "B(-1,1) X(<p>) T(a<b) P X( ) X(<![IGNORE[<p>]]>) X(</p>) E"},
    {"empty-element tags", et_Convert_Markup::es_XML, "<p>a<br/>b<hr/></p>",
     "B(-1,1) X(<p>) T(a) I(<br/>) T(b) P X(<hr/>) X(</p>) E"},
    {"subset entities", et_Convert_Markup::es_SGML,
     "<!DOCTYPE d [<!ENTITY co 'Q Inc.'><!ENTITY x SYSTEM \"x\"><!ENTITY % p \"\">]><d>&co; &x;</d>",
     "B(1252,0) X(<!DOCTYPE d [<!ENTITY co 'Q Inc.'><!ENTITY x SYSTEM \"x\"><!ENTITY % p \"\">]>) X(<d>) T(Q Inc. ) "
     "I(&x;) P X(</d>) E"},
    {"the subset cannot take the writer's escapes", et_Convert_Markup::es_SGML,
     "<!DOCTYPE d [<!ENTITY amp SYSTEM 'a'><!ENTITY lt 'x'>]>&amp;&lt;",
     "B(1252,0) X(<!DOCTYPE d [<!ENTITY amp SYSTEM 'a'><!ENTITY lt 'x'>]>) T(&<) P E"},
  };
  for (const auto& ro : aso_Cases)
    EXPECT_EQ(so_Events(ro.o_Input, ro.eo_Markup), ro.qccz_Events) << ro.qccz_Name;
}

// Shows where the page comes from: a byte order mark, a meta tag or XML declaration, or else the
// settings. In the little-endian row the last unit is 0xD800, half of a surrogate pair, which
// becomes U+FFFD, the bytes EF BF BD in the trace. In the big-endian row 04 14 is U+0414, Д.
TEST(SGMLReader, EncodingByMarkDeclarationOrSettings)
{
  const struct
  {
    const char* qccz_Name;
    et_Convert_Markup eo_Markup;
    // The UTF-16 rows give their length (6 and 10 bytes) because they hold zero bytes; built from
    // the bare literal, the view would end at the first of them.
    std::string_view o_Input;
    const char* qccz_Events;
  } aso_Cases[] = {
    {"settings page", et_Convert_Markup::es_HTML, "\x80", "B(1252,0) T(€) P E"},
    {"meta charset", et_Convert_Markup::es_HTML, "<meta charset=\"windows-1251\">\xC4",
     "B(1251,0) X(<meta charset=\"windows-1251\">) T(Д) P E"},
    {"http-equiv charset", et_Convert_Markup::es_HTML,
     "<meta http-equiv=Content-Type content='text/html; charset=utf-8'>\xC3\xA9",
     "B(-1,1) X(<meta http-equiv=Content-Type content='text/html; charset=utf-8'>) T(é) P E"},
    {"unsupported page falls back", et_Convert_Markup::es_HTML, "<meta charset=koi8-r>\x80",
     "B(1252,0) X(<meta charset=koi8-r>) T(€) P E"},
    {"XML declaration", et_Convert_Markup::es_XML, "<?xml version='1.0' encoding='Shift_JIS'?><p>\x93\xFA</p>",
     "B(932,0) X(<?xml version='1.0' encoding='Shift_JIS'?>) X(<p>) T(日) P X(</p>) E"},
    {"UTF-8 mark", et_Convert_Markup::es_HTML, "\xEF\xBB\xBFz\xC3\xA9", "B(-1,1) T(zé) P E"},
    {"UTF-16 LE mark, lone surrogate", et_Convert_Markup::es_HTML, std::string_view("\xFF\xFEz\0\x00\xD8", 6),
     "B(-1,1) T(z\xEF\xBF\xBD) P E"},
    {"UTF-16 BE mark", et_Convert_Markup::es_SGML, std::string_view("\xFE\xFF\0<\0p\0>\x04\x14", 10),
     "B(-1,1) X(<p>) T(Д) P E"},
  };
  for (const auto& ro : aso_Cases)
    EXPECT_EQ(so_Events(ro.o_Input, ro.eo_Markup), ro.qccz_Events) << ro.qccz_Name;
  // A title whose characters a writer turned into references can push the
  // declaration past byte 1024; the whole head is read for it.
  const std::string o_LongHead =
    "<head><title>" + std::string(1100, 'x') + "</title><meta charset=windows-1251></head><p>\xC4";
  // "B(1251,0)" is nine characters long, so the page alone is compared and the long title stays
  // out of the check.
  EXPECT_EQ(so_Events(o_LongHead).substr(0, 9), "B(1251,0)");
  // Here a paragraph has begun and the meta tag starts at byte 1103, outside any head, so it no
  // longer counts and the settings' page stands.
  EXPECT_EQ(so_Events("<p>" + std::string(1100, 'x') + "<meta charset=windows-1251>").substr(0, 9), "B(1252,0)");
}

// b_Read takes its input from the path given to the constructor, which the tests using b_ReadBytes
// leave empty. The error must name that path and the system's reason.
TEST(SGMLReader, MissingFileFails)
{
  const CT_Convert_ReaderSettings o_Settings = so_Settings(et_Convert_Markup::es_HTML);
  CT_EventRecorder o_Recorder;
  CT_SGMLReader o_Reader(&o_Recorder, "/nonexistent/page.htm", &o_Settings);
  EXPECT_FALSE(o_Reader.b_Read());
  EXPECT_EQ(so_TakeError(), "/nonexistent/page.htm: No such file or directory");
  // Not even B may be sent when the file cannot be opened, so a listener never sees a document
  // begin that has no end.
  EXPECT_EQ(o_Recorder.o_Get(), "");
}

// Writes the events of a reader back as markup in the given page.
std::string so_Rewrite(const std::string& o_Bytes, const CT_Convert_ReaderSettings& ro_Settings, int32_t i_CodePage)
{
  // Declared in the order output, emitter, reader: each is pointed to by the next, and destruction
  // runs the other way round.
  CT_MemoryOutput o_Output;
  // The emitter takes the place the recorder has in so_Events and receives the same events. A page
  // of -1 writes UTF-8; 0 takes the page from the settings' es_Write entry.
  CT_SGMLEmitter o_Emitter(&o_Output, &ro_Settings, i_CodePage);
  CT_SGMLReader o_Reader(&o_Emitter, "", &ro_Settings);
  EXPECT_TRUE(o_Reader.b_ReadBytes(o_Bytes)) << so_TakeError();
  return std::string(o_Output.o_GetBytes());
}

std::string so_TagsOnly(const std::string& o_Events)
{
  std::string o;
  for (size_t n = 0; (n = o_Events.find_first_of("XI", n)) != std::string::npos; ++n)
    if (n > 0 && o_Events[n - 1] == ' ' && o_Events[n + 1] == '(')
      o += o_Events.substr(n, o_Events.find(") ", n) - n + 1);
  return o;
}

// Round trip through reader and emitter, then a second reading of the result. Equal traces also
// mean an equal B event, so each fixture has to be written in the page it is read in.
TEST(SGMLEmitter, FixturesComeBackWithEveryTag)
{
  const struct
  {
    const char* qccz_File;
    // Null takes the installed HTML4 settings instead of a file from the test data.
    const char* qccz_Settings;
    int32_t i_CodePage;
    bool b_SameBytes;  // no reference in the text: the bytes come back unchanged
  } aso_Cases[] = {
    {"page-1252.html", nullptr, 1252, false},
    {"manual.sgm", "manual.ini", 1252, false},
    {"notes.xml", "notes.ini", -1, true},
  };
  for (const auto& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_File);
    CT_Convert_SGMLSettings o_Settings;
    const std::string o_Ini =
      ro.qccz_Settings ? std::string(QUELIX_CONVERT_TEST_DATA "/") + ro.qccz_Settings : QUELIX_CONVERT_HTML4_INI;
    // ASSERT leaves the whole test, not just this row, since the readings below would mean nothing
    // without the settings.
    ASSERT_TRUE(
      CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, o_Ini.c_str(), 0, nullptr, 1, 1, 1))
      << so_TakeError();
    CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
    ro_Reader.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
    const std::string o_Original = so_ReadFile(std::string(QUELIX_CONVERT_TEST_DATA "/") + ro.qccz_File);
    const std::string o_Written = so_Rewrite(o_Original, ro_Reader, ro.i_CodePage);
    if (ro.b_SameBytes)
    {
      // Bytes can match only where the text has no references: "&#66;" is read as B and written as
      // B, not as the reference.
      EXPECT_EQ(o_Written, o_Original);
    }
    // Read again, the written document gives the same events: the same
    // tags, as written, and the same text.
    CT_EventRecorder o_First, o_Second;
    CT_SGMLReader(&o_First, "", &ro_Reader).b_ReadBytes(o_Original);
    CT_SGMLReader(&o_Second, "", &ro_Reader).b_ReadBytes(o_Written);
    EXPECT_EQ(o_Second.o_Get(), o_First.o_Get());
    // Two empty traces would be equal as well; this makes sure the fixture gave tags to compare.
    EXPECT_FALSE(so_TagsOnly(o_First.o_Get()).empty());
  }
}

// Drives the emitter by hand, without a reader, in the order a document would: begin, tags and
// text, a unit with its target, then the ends.
TEST(SGMLEmitter, EscapesEncodesAndWritesTargets)
{
  CT_Convert_ReaderSettings o_Settings;
  o_Settings.v_SetCodePage(CT_Convert_ReaderSettings::es_Write, 1251);
  CT_MemoryOutput o_Output;
  CT_SGMLEmitter o_Emitter(&o_Output, &o_Settings, 0);
  // The constructor was given 0, so the page is the 1251 set for writing. The 1252 passed to
  // vv_BeginDocument next is the source's page and does not change it.
  EXPECT_EQ(o_Emitter.n_GetCodePage(), 1251u);
  o_Emitter.vv_BeginDocument(1252, false);
  o_Emitter.vv_Tag(u"<p title=\"a&b\">", CT_Convert_Emitter::es_External);
  // In 1251 the euro is 0x88 and Д is 0xC4. U+1F600 has no byte there and goes out as &#128512;.
  // '<' and '&' are escaped, '>' is not, and the '&' in the tag before stays as it is.
  o_Emitter.vv_Text(u"5 € < 6 & Д \U0001F600>");
  o_Emitter.vv_LineBreak();
  o_Emitter.vv_BeginUnit();
  o_Emitter.vv_Text(u"Quelle");
  o_Emitter.vv_Tag(u"<b>", CT_Convert_Emitter::es_Internal);
  // What came since vv_BeginUnit was the source, "Quelle" and its <b>, and none of it is written.
  // What follows up to vv_EndUnit is the target, so the output has one <b>.
  o_Emitter.vv_UnitTarget(87);
  o_Emitter.vv_Tag(u"<b>", CT_Convert_Emitter::es_Internal);
  o_Emitter.vv_Text(u"Цель");
  o_Emitter.vv_EndUnit();
  o_Emitter.vv_EndParagraph();
  o_Emitter.vv_EndDocument();
  EXPECT_EQ(o_Output.o_GetBytes(), "<p title=\"a&b\">5 \x88 &lt; 6 &amp; \xC4 &#128512;>\n<b>\xD6\xE5\xEB\xFC");
}
}  // namespace

namespace
{
// Just the encoding's name is replaced; quotes, blanks and letter case around it stay. The page
// decides the name: 1251 gives windows-1251, 932 shift_jis and -1 utf-8. A tag without a
// declaration gets none added.
TEST(SGMLEmitter, DeclaresTheEncodingItWrites)
{
  const struct
  {
    const char16_t* qcuz_Tag;
    int32_t i_CodePage;
    const char* qccz_Written;
  } aso_Cases[] = {
    {u"<meta charset=\"windows-1252\">", 1251, "<meta charset=\"windows-1251\">"},
    {u"<META HTTP-EQUIV=Content-Type CONTENT='text/html; Charset=ISO-8859-1'>", -1,
     "<META HTTP-EQUIV=Content-Type CONTENT='text/html; Charset=utf-8'>"},
    {u"<?xml version=\"1.0\" encoding = 'UTF-8'?>", 932, "<?xml version=\"1.0\" encoding = 'shift_jis'?>"},
    {u"<?xml version=\"1.0\"?>", 932, "<?xml version=\"1.0\"?>"},
    // Declarations that already name the page written stay as written.
    {u"<meta charset=UTF-8>", -1, "<meta charset=UTF-8>"},
    {u"<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">", 1252,
     "<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">"},
    {u"<meta name=charset content=x>", 1251, "<meta name=charset content=x>"},
    {u"<p title=\"charset=x\">", 1251, "<p title=\"charset=x\">"},
    // Material joined from several tag groups: each declaring tag alone,
    // up to the first content; nothing in comments and marked sections.
    {u"\n\t<meta charset=utf-8/>\n\t<!-- <meta charset=x> --><![CDATA[<meta charset=y>]]><metadata charset=y>"
     u"<meta\tcharset=koi8-r><title>x<meta charset=z>",
     1251,
     "\n\t<meta charset=windows-1251/>\n\t<!-- <meta charset=x> --><![CDATA[<meta charset=y>]]><metadata charset=y>"
     "<meta\tcharset=windows-1251><title>x<meta charset=z>"},
    {u"<script>w('<meta charset=x>')</script>", 1251, "<script>w('<meta charset=x>')</script>"},
    // A declaration after a script or a style sheet is the head's still.
    {u"<script src=a.js></script>\n<meta charset=windows-1252>", -1,
     "<script src=a.js></script>\n<meta charset=utf-8>"},
    {u"<SCRIPT>if (a<b) w('<meta charset=x>')</SCRIPT><style>p{}</style><meta charset=windows-1252>", -1,
     "<SCRIPT>if (a<b) w('<meta charset=x>')</SCRIPT><style>p{}</style><meta charset=utf-8>"},
    {u"<scripts><meta charset=windows-1252>", -1, "<scripts><meta charset=utf-8>"},
  };
  CT_Convert_ReaderSettings o_Settings;
  for (const auto& ro : aso_Cases)
  {
    CT_MemoryOutput o_Output;
    // A new emitter and output for each row, so that neither bytes nor how far one document had
    // got carries over to the next.
    CT_SGMLEmitter o_Emitter(&o_Output, &o_Settings, ro.i_CodePage);
    o_Emitter.vv_Tag(ro.qcuz_Tag, CT_Convert_Emitter::es_External);
    EXPECT_EQ(o_Output.o_GetBytes(), ro.qccz_Written);
  }
}

TEST(SGMLEmitter, PageTranslatedIntoAnotherCodePageReadsAsWritten)
{
  CT_Convert_SGMLSettings o_Settings;
  ASSERT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, QUELIX_CONVERT_HTML4_INI, 0, nullptr,
                                                                      1, 1, 1));
  const CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  // é does not exist in page 1251, so the added paragraph forces a numeric reference, &#233;,
  // which reads back as é.
  const std::string o_Original = so_ReadFile(QUELIX_CONVERT_TEST_DATA "/page-1252.html") + "<p>Caf\xE9";
  const std::string o_Written = so_Rewrite(o_Original, ro_Reader, 1251);
  EXPECT_NE(o_Written.find("charset=windows-1251\">"), std::string::npos);
  EXPECT_NE(o_Written.find("Caf&#233;"), std::string::npos);
  // Read back it declares the page it is in, so its text is the original's.
  CT_EventRecorder o_First, o_Second;
  CT_SGMLReader(&o_First, "", &ro_Reader).b_ReadBytes(o_Original);
  CT_SGMLReader(&o_Second, "", &ro_Reader).b_ReadBytes(o_Written);
  std::string o_Expected = o_First.o_Get();
  // The two traces may differ in two places: the nine characters of the B event and the declared
  // name in the meta tag.
  o_Expected.replace(0, 9, "B(1251,0)");
  // "charset=windows-1252" is 20 characters. The fixture must contain exactly this spelling, or
  // find returns npos and replace throws.
  o_Expected.replace(o_Expected.find("charset=windows-1252"), 20, "charset=windows-1251");
  EXPECT_EQ(o_Second.o_Get(), o_Expected);
}
}  // namespace
