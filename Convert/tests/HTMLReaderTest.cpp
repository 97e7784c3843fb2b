// The HTML reader's events: tags as written and classed by the settings,
// bytes the parser's tree does not hold kept, text with references
// resolved; and the line-end filter between a reader and a writer.
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/tests/EventRecorder.h"

#include <gtest/gtest.h>

using namespace convert_test;

namespace
{
CT_Convert_ReaderSettings so_Settings()
{
  CT_Convert_ReaderSettings o;
  o.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  o.v_SetCodePage(CT_Convert_ReaderSettings::es_Fallback, 1252);
  for (const char16_t* qcuz : {u"b", u"i", u"a", u"br", u"span"})
    o.v_SetClass(qcuz, et_Convert_ElementClass::es_Internal);
  o.v_SetClass(u"script", et_Convert_ElementClass::es_Protected);
  o.v_SetClass(u"style", et_Convert_ElementClass::es_Protected);
  o.v_SetClass(u"pre", et_Convert_ElementClass::es_PreserveSpace);
  return o;
}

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
    {"a stray end tag in text stays in place", "<p>a</span>b</p>",
     "B(1252,0) X(<p>) T(a) I(</span>) T(b) P X(</p>) E"},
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
  EXPECT_EQ(so_Events("<meta charset=windows-1251><p>\xC4"),
            "B(1251,0) X(<meta charset=windows-1251>) X(<p>) T(Д) P E");
  EXPECT_EQ(so_Events("\xEF\xBB\xBF<p>\xC3\xA9"), "B(-1,1) X(<p>) T(é) P E");
  const CT_Convert_ReaderSettings o_Settings = so_Settings();
  CT_EventRecorder o_Recorder;
  EXPECT_FALSE(CT_HTMLReader(&o_Recorder, "/nonexistent/page.htm", &o_Settings).b_Read());
  EXPECT_EQ(so_TakeError(), "No such file or directory");
  EXPECT_EQ(o_Recorder.o_Get(), "");
}

TEST(CRLFFilter, LineEndsByModeAndElement)
{
  const CT_Convert_ReaderSettings o_Settings = so_Settings();
  const std::string_view o_Page = "<p>one\r\ntwo\nthree</p><pre>a\r\nb\rc</pre><p>x\ny";
  const struct
  {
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
    Filter::CT_CRLFFilter o_Filter(&o_Recorder, ro.i_Mode, &o_Settings);
    ASSERT_TRUE(CT_HTMLReader(&o_Filter, "", &o_Settings).b_ReadBytes(o_Page)) << so_TakeError();
    EXPECT_EQ(o_Recorder.o_Get(), ro.qccz_Events) << "mode " << ro.i_Mode;
  }
}
}  // namespace
