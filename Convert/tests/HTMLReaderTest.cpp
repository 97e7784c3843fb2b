// The HTML reader's events: tags as written and classed by the settings,
// bytes the parser's tree does not hold kept, text with references
// resolved; and the line-end filter between a reader and a writer.
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/tests/EventRecorder.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace convert_test;

namespace
{
// The expected strings in the tests below rest on these settings: code page 1252 opens them with
// B(1252,0), and the element classes decide between X and I. A change here alters the expected
// events of several tests at once.
CT_Convert_ReaderSettings so_Settings()
{
  CT_Convert_ReaderSettings o;
  o.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  // With 1252 in both slots, another page in a B event can only come from the input itself, such
  // as a meta charset or a byte order mark.
  o.v_SetCodePage(CT_Convert_ReaderSettings::es_Fallback, 1252);
  // These five give I(...) events. An element not classed here, such as p or table, comes out as
  // X(...).
  for (const char16_t* qcuz : {u"b", u"i", u"a", u"br", u"span"})
    o.v_SetClass(qcuz, et_Convert_ElementClass::es_Internal);
  // A protected element goes out with its content as one external tag: <style>p{} gives
  // X(<style>p{}) and no T event.
  o.v_SetClass(u"script", et_Convert_ElementClass::es_Protected);
  o.v_SetClass(u"style", et_Convert_ElementClass::es_Protected);
  // The class matters to the line-end filter, which keeps line breaks inside pre in the mode that
  // turns other line ends into blanks.
  o.v_SetClass(u"pre", et_Convert_ElementClass::es_PreserveSpace);
  return o;
}

// Feeds the bytes straight to the reader, so the path stays empty. The check is EXPECT and not
// ASSERT because ASSERT needs a function returning void; after a failed read the caller still
// compares whatever was recorded.
std::string so_Events(std::string_view o_Bytes)
{
  const CT_Convert_ReaderSettings o_Settings = so_Settings();
  CT_EventRecorder o_Recorder;
  CT_HTMLReader o_Reader(&o_Recorder, "", &o_Settings);
  EXPECT_TRUE(o_Reader.b_ReadBytes(o_Bytes)) << so_TakeError();
  return o_Recorder.o_Get();
}

TEST(HTMLReader, EventsOfPages)
{
  // The expected strings also fix what must not be sent. In the first case the newline between the
  // blocks travels as X(\n) and not as text, and the unclosed last paragraph gets its P but no
  // invented X(</p>).
  const struct
  {
    const char* qccz_Name;
    std::string_view o_Input;
    const char* qccz_Events;
  } aso_Cases[] = {
    {"paragraphs and inline tags", "<p>Hello <b>world</b></p>\n<p>Two",
     "B(1252,0) X(<p>) T(Hello ) I(<b>) T(world) I(</b>) P X(</p>) X(\n) X(<p>) T(Two) P E"},
    {"document type line and implied elements", "<!DOCTYPE html>\n<html><p>x</html>",
     "B(1252,0) X(<!DOCTYPE html>) X(\n) X(<html>) X(<p>) T(x) P X(</html>) E"},
    {"unclosed paragraphs", "<p>one<p>two", "B(1252,0) X(<p>) T(one) P X(<p>) T(two) P E"},
    {"an end tag shared by implied elements, once", "<ul><li>One<li>Two</ul>",
     "B(1252,0) X(<ul>) X(<li>) T(One) P X(<li>) T(Two) P X(</ul>) E"},
    {"misnested inline tags as written", "<p>a <b>b <i>c</b> d</i>",
     "B(1252,0) X(<p>) T(a ) I(<b>) T(b ) I(<i>) T(c) I(</b>) T( d) I(</i>) P E"},
    {"a stray end tag in text stays in place", "<p>a</span>b</p>", "B(1252,0) X(<p>) T(a) I(</span>) T(b) P X(</p>) E"},
    {"protected content as written", "<script>if (a<b) w('</p>');</SCRIPT><p>x",
     "B(1252,0) X(<script>if (a<b) w('</p>');</SCRIPT>) X(<p>) T(x) P E"},
    {"protected without its end", "<style>p{}", "B(1252,0) X(<style>p{}) E"},
    {"comments", "<p>a<!-- <p> -->b", "B(1252,0) X(<p>) T(a) P X(<!-- <p> -->) T(b) P E"},
    {"references", "<p>&eacute;&amp;&#x41;&copy &bogus;", "B(1252,0) X(<p>) T(é&A© &bogus;) P E"},
    {"attributes with '>' in quotes", "<a href=x title=\"a>b\">L</a>",
     "B(1252,0) I(<a href=x title=\"a>b\">) T(L) I(</a>) P E"},
    {"text moved out of a table keeps its place", "<table><tr><td>a</td>x</tr></table>",
     "B(1252,0) X(<table>) X(<tr>) X(<td>) T(a) P X(</td>) T(x) P X(</tr>) X(</table>) E"},
    {"a second body tag the tree ignores", "<body>a<body class=x>b",
     "B(1252,0) X(<body>) T(a) P X(<body class=x>) T(b) P E"},
    {"stray '<' is text", "a < b <3", "B(1252,0) T(a < b <3) P E"},
  };
  for (const auto& ro : aso_Cases)
    EXPECT_EQ(so_Events(ro.o_Input), ro.qccz_Events) << ro.qccz_Name;
}

TEST(HTMLReader, EncodingAndMissingFile)
{
  // Byte C4 is Д in windows-1251 but Ä in 1252, so T(Д) shows that the page's own charset beat the
  // 1252 of the settings.
  EXPECT_EQ(so_Events("<meta charset=windows-1251><p>\xC4"),
            "B(1251,0) X(<meta charset=windows-1251>) X(<p>) T(Д) P E");
  // The byte order mark gives page -1 with the Unicode flag set and leaves no text of its own; C3
  // A9 is then read as the single letter é.
  EXPECT_EQ(so_Events("\xEF\xBB\xBF<p>\xC3\xA9"), "B(-1,1) X(<p>) T(é) P E");
  const CT_Convert_ReaderSettings o_Settings = so_Settings();
  CT_EventRecorder o_Recorder;
  EXPECT_FALSE(CT_HTMLReader(&o_Recorder, "/nonexistent/page.htm", &o_Settings).b_Read());
  EXPECT_EQ(so_TakeError(), "/nonexistent/page.htm: No such file or directory");
  // Not even a B event may precede the failure, so an emitter never starts a document for a file
  // that could not be opened.
  EXPECT_EQ(o_Recorder.o_Get(), "");
}

// A page the parser would take seconds or minutes over (nested deeper than
// any real one, as the parser nests it, or a tag with thousands of
// attributes) goes to the tokenizer; pages that only look so to a count of
// tags in the text stay with the parser.
TEST(HTMLReader, CostlyPagesGoToTheTokenizer)
{
  const CT_Convert_ReaderSettings o_Settings = so_Settings();
  const auto so_Repeat = [](std::string_view o, size_t n) {
    std::string o_All;
    o_All.reserve(o.size() * n);
    while (n-- > 0)
      o_All += o;
    return o_All;
  };
  // One past the bound, so a page that leaves one element open per repetition just crosses it.
  const size_t n_Deep = CT_HTMLReader::sn_MaxNesting + 1;
  std::string o_Attributes = "<div";
  // The <= makes one attribute more than the bound. The names differ (a0, a1 and so on) because
  // HTML keeps only the first of several attributes with the same name.
  for (size_t n = 0; n <= CT_HTMLReader::sn_MaxAttributes; ++n)
    o_Attributes += " a" + std::to_string(n) + "=x";
  const struct
  {
    const char* qccz_Name;
    std::string o_Page;
    // True when the HTML reader is expected to send the same events as CT_SGMLReader for this
    // page.
    bool b_Tokenizer;
  } aso_Cases[] = {
    {"nested divs", so_Repeat("<div>", n_Deep), true},
    {"200,000 self-closed divs (HTML opens them)", so_Repeat("<div/>", 200000), true},
    {"end tags in attribute values", so_Repeat("<div title=\"</div>\" alt='</div>'>", n_Deep), true},
    {"end tags in comments", so_Repeat("<div><!-- </div> --><!--- </div> -->", n_Deep), true},
    {"end tags of elements not open", so_Repeat("<span></div>", n_Deep), true},
    {"end tags in script text", so_Repeat("<div><script>'</div>'</script>", n_Deep), true},
    {"one tag with too many attributes", o_Attributes + ">a</div>", true},
    // With the xmp element below, at the bound.
    {"just below the bound", so_Repeat("<div>", CT_HTMLReader::sn_MaxNesting - 1), false},
    {"paragraphs and list items need no end tag", "<ul>" + so_Repeat("<p>a<li>b", n_Deep) + "</ul>", false},
    {"closed elements", so_Repeat("<div><b>a</b></div>", n_Deep), false},
    {"SVG paths close themselves", "<svg>" + so_Repeat("<path d='M0'/>", n_Deep) + "</svg>", false},
    {"tags in script text", so_Repeat("<script>'<div>'</script>", n_Deep), false},
  };
  for (const auto& ro : aso_Cases)
  {
    // The parser keeps an xmp element whole, the tokenizer reads its text,
    // so equal events show who read the page.
    const std::string o_Page = ro.o_Page + "<xmp>a&amp;b</xmp>";
    CT_EventRecorder o_Html, o_Sgml;
    EXPECT_TRUE(CT_HTMLReader(&o_Html, "", &o_Settings).b_ReadBytes(o_Page)) << so_TakeError();
    EXPECT_TRUE(CT_SGMLReader(&o_Sgml, "", &o_Settings).b_ReadBytes(o_Page)) << so_TakeError();
    // Only equality is compared, so no expected events need writing out for these long pages. A
    // false case relies on the xmp ending to make the two recordings differ; without it both
    // readers could agree and the check would say nothing.
    EXPECT_EQ(o_Html.o_Get() == o_Sgml.o_Get(), ro.b_Tokenizer) << ro.qccz_Name;
  }
}

TEST(CRLFFilter, LineEndsByModeAndElement)
{
  const CT_Convert_ReaderSettings o_Settings = so_Settings();
  // One page holds all three line ends (CR LF, LF and a lone CR), in ordinary paragraphs and in
  // pre, so each mode is seen against both kinds of element.
  const std::string_view o_Page = "<p>one\r\ntwo\nthree</p><pre>a\r\nb\rc</pre><p>x\ny";
  const struct
  {
    // Mode 0 passes line ends on as text, 1 makes each a line break, and 2 makes each a blank
    // except in pre, where it stays a line break. CR LF counts as one end: in mode 2 "one\r\ntwo"
    // becomes "one two" with a single blank.
    int32_t i_Mode;
    const char* qccz_Events;
  } aso_Cases[] = {
    {0, "B(1252,0) X(<p>) T(one\r\ntwo\nthree) P X(</p>) X(<pre>) T(a\r\nb\rc) P X(</pre>) X(<p>) T(x\ny) P E"},
    {1, "B(1252,0) X(<p>) T(one) L T(two) L T(three) P X(</p>) X(<pre>) T(a) L T(b) L T(c) P X(</pre>) X(<p>) T(x) L "
        "T(y) P E"},
    {2, "B(1252,0) X(<p>) T(one two three) P X(</p>) X(<pre>) T(a) L T(b) L T(c) P X(</pre>) X(<p>) T(x y) P E"},
  };
  for (const auto& ro : aso_Cases)
  {
    CT_EventRecorder o_Recorder;
    // The filter stands between reader and recorder and gets the same settings as the reader,
    // since it has to know which elements preserve space.
    Filter::CT_CRLFFilter o_Filter(&o_Recorder, ro.i_Mode, &o_Settings);
    ASSERT_TRUE(CT_HTMLReader(&o_Filter, "", &o_Settings).b_ReadBytes(o_Page)) << so_TakeError();
    EXPECT_EQ(o_Recorder.o_Get(), ro.qccz_Events) << "mode " << ro.i_Mode;
  }
}
}  // namespace

namespace
{
// A page's events split into what must come back byte for byte (tags of
// both kinds, line breaks as text, paragraph ends) and its text with white
// space collapsed, which need only read the same.
struct st_Reading
{
  // Each tag is stored with its X or I, so a tag that comes back with the other class counts as a
  // difference even if its bytes agree.
  std::string o_Tags;
  std::string o_Text;
};

// Only the handlers overridden here fill the reading. The other events still go to the base
// class's string, which so_Get leaves out, so the code page and the document's end play no part in
// the comparison.
class CT_Splitter : public CT_EventRecorder
{
public:
  void vv_Tag(std::u16string_view o, et_TagKind eo) override
  {
    m_so.o_Tags += (eo == es_External ? "X(" : "I(") + so_U8(o) + ")";
    // The blank keeps words on either side of a tag apart; so_Get later merges it with any white
    // space around it.
    m_so.o_Text += ' ';
  }
  // Pieces are joined without a separator, so it makes no difference how a reader cuts a run of
  // text into events.
  void vv_Text(std::u16string_view o) override { m_so.o_Text += so_U8(o); }
  // A line break weighs the same as a blank, because the trip through the filter turns line ends
  // into blanks.
  void vv_LineBreak() override { m_so.o_Text += ' '; }
  void vv_EndParagraph() override { m_so.o_Text += " | "; }

  // Collapses each run of white space to one blank and drops a leading run: "\r\n a \t b " becomes
  // "a b ", with one blank left at the end.
  st_Reading so_Get() const
  {
    st_Reading so{m_so.o_Tags, ""};
    // Starting as if a blank had just been written is what drops white space at the very
    // beginning.
    bool b_Space = true;
    for (const char c : m_so.o_Text)
    {
      // Only these four ASCII characters collapse. A no-break space is two other bytes in UTF-8,
      // so it counts as text and has to come back.
      const bool b = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      if (!b)
        so.o_Text.push_back(c);
      else if (!b_Space)
        so.o_Text.push_back(' ');
      b_Space = b;
    }
    return so;
  }

private:
  st_Reading m_so;
};

st_Reading so_Read(const std::string& o_Page, const CT_Convert_ReaderSettings& ro_Settings)
{
  CT_Splitter o_Splitter;
  EXPECT_TRUE(CT_HTMLReader(&o_Splitter, "", &ro_Settings).b_ReadBytes(o_Page)) << so_TakeError();
  return o_Splitter.so_Get();
}

// Every HTML fixture (LibreOffice's pages and a hand-made HTML 4 page)
// goes to the working RTF as the batch tools make it (line ends in text as
// blanks) and back: its tags, external material and protected content come
// back byte for byte, its text reads the same.
TEST(HTMLRoundTrip, FixturesComeBackThroughTheWorkingRTF)
{
  CT_Convert_SGMLSettings o_Settings;
  ASSERT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, QUELIX_CONVERT_HTML4_INI, 0, nullptr,
                                                                      1, 1, 1));
  CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  ro_Reader.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  for (const char* qccz_File :
       {"page-1252.html", "libreoffice/libreoffice-writer.html", "libreoffice/file-walk.html",
        "libreoffice/desktop-dialect.html", "libreoffice/japanese-cp932.html", "libreoffice/russian-cp1251.html"})
  {
    SCOPED_TRACE(qccz_File);
    const std::string o_Page = so_ReadFile(std::string(QUELIX_CONVERT_TEST_DATA "/") + qccz_File);
    ASSERT_FALSE(o_Page.empty());
    CT_MemoryOutput o_Working;
    int32_t i_CodePage = 0;
    {
      // Declared before the filter that points to it, so it is destroyed after the filter.
      CT_RTFEmitter o_Rtf(&o_Working, 1, 1, 1);
      Filter::CT_CRLFFilter o_Filter(&o_Rtf, Filter::CT_CRLFFilter::es_Blanks, &ro_Reader);
      CT_EventRecorder o_Probe;
      ASSERT_TRUE(CT_HTMLReader(&o_Probe, "", &ro_Reader).b_ReadBytes(o_Page));
      // The recording starts like "B(1251,0)", so from its third character std::stoi reads 1251
      // and stops at the comma. This depends on the recorder's format and on B being the first
      // event.
      i_CodePage = std::stoi(o_Probe.o_Get().substr(2));
      ASSERT_TRUE(CT_HTMLReader(&o_Filter, "", &ro_Reader).b_ReadBytes(o_Page)) << so_TakeError();
    }
    CT_MemoryOutput o_Back;
    {
      // The markup is written in the page's own code page, as the probe found it, so that the
      // second reading can decode it as it did the original.
      CT_SGMLEmitter o_Markup(&o_Back, &ro_Reader, i_CodePage);
      ASSERT_TRUE(CT_RTFFileReader(&o_Markup, "").b_ReadBytes(o_Working.o_GetBytes())) << so_TakeError();
    }
    const st_Reading so_Original = so_Read(o_Page, ro_Reader);
    // Both sides go through the same reader and settings. The bytes themselves are not compared,
    // as line ends in text have become blanks on the way.
    const st_Reading so_Back = so_Read(std::string(o_Back.o_GetBytes()), ro_Reader);
    // Guards against an empty success: two readings without tags would also be equal.
    EXPECT_NE(so_Original.o_Tags.find("X(<body"), std::string::npos);
    EXPECT_EQ(so_Back.o_Tags, so_Original.o_Tags);
    EXPECT_EQ(so_Back.o_Text, so_Original.o_Text);
  }
}
}  // namespace
