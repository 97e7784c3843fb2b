// The working RTF: what CT_RTFEmitter writes, what CT_RTFFileReader reads
// back, and documents in markup taken to RTF and back unchanged.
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
// Sends one small document with every kind of event.
void sv_SendDocument(CT_Convert_Emitter* pco, int32_t i_CodePage)
{
  // The order and content of these calls are mirrored in sacz_Events and in the fragments the
  // emitter test looks for; a change here needs the same change there.
  pco->vv_BeginDocument(i_CodePage, false);
  pco->vv_Tag(u"<p class=\"{x}\">", CT_Convert_Emitter::es_External);
  // The first escape is a tab followed by "here". The rest covers characters RTF must escape,
  // letters inside and outside code page 1251, and one character that takes two UTF-16 units.
  pco->vv_Text(u"Tab\there, braces {\\}, Д é € \U0001F600 ");
  pco->vv_Tag(u"<b>", CT_Convert_Emitter::es_Internal);
  pco->vv_Text(u"bold");
  pco->vv_Tag(u"</b>", CT_Convert_Emitter::es_Internal);
  pco->vv_LineBreak();
  // CR LF inside text is a different thing from the line break event before it: it is written as
  // \'0d\'0a, the event as \line, and both must come back as they were.
  pco->vv_Text(u"line\r\n");
  pco->vv_EndParagraph();
  pco->vv_Tag(u"</p>\r\n", CT_Convert_Emitter::es_External);
  pco->vv_BeginUnit();
  pco->vv_Text(u"Hallo ");
  pco->vv_Tag(u"<i>", CT_Convert_Emitter::es_Internal);
  // Text before this call is the unit's source, text after it the target. The number ends up in
  // the delimiter between them, <}87{>.
  pco->vv_UnitTarget(87);
  pco->vv_Text(u"Hello ");
  pco->vv_Tag(u"<i>", CT_Convert_Emitter::es_Internal);
  pco->vv_EndUnit();
  pco->vv_EndParagraph();
  pco->vv_EndDocument();
}

// Begins after the B event, because the page number there varies; the test puts its own B(page,0)
// in front.
const char sacz_Events[] =
  " X(<p class=\"{x}\">) T(Tab\there, braces {\\}, Д é € \U0001F600 ) I(<b>) T(bold) I(</b>) L T(line\r\n) P"
  " X(</p>\r\n) U[ T(Hallo ) I(<i>) U|87 T(Hello ) I(<i>) U] P E";

std::string so_ToRTF(int32_t i_CodePage, int32_t n_Header, int32_t n_HideSource, int32_t n_CodePageBytes)
{
  CT_MemoryOutput o_Output;
  CT_RTFEmitter o_Emitter(&o_Output, n_Header, n_HideSource, n_CodePageBytes);
  sv_SendDocument(&o_Emitter, i_CodePage);
  return std::string(o_Output.o_GetBytes());
}

TEST(RTFEmitter, WritesTheDefaultSheetTagGroupsAndMarkers)
{
  const std::string o = so_ToRTF(1251, 1, 1, 1);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(
    o.rfind("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset204\\fprq2 Times New Roman;}"
            "{\\f1",
            0),
    0u)
    << o;
  for (const char* qccz : {"{\\cs5\\f1\\cf15\\lang1024 quelixExternal;}{\\cs6\\f1\\cf6\\lang1024 quelixInternal;}",
                           "{\\colortbl", "{\\cs5\\f1\\cf15\\lang1024 <p class=\"\\{x\\}\">}",
                           "Tab\\tab here, braces \\{\\\\\\}, \\'c4 \\u233? \\'88 "
                           "\\u-10179?\\u-8704? {\\cs6\\f1\\cf6\\lang1024 <b>}bold",
                           "\\line line\\'0d\\'0a\\par\r\n{\\cs5\\f1\\cf15\\lang1024 </p>\\'0d\\'0a}",
                           "\r\n{\\plain\\cs1\\v\\f1\\fs24\\sub\\cf12 \\{0>}{\\v Hallo {\\cs6\\f1\\cf6\\lang1024 <i>}}"
                           "\r\n{\\plain\\cs1\\v\\f1\\fs24\\sub\\cf12 <\\}87\\{>}Hello ",
                           "\r\n{\\plain\\cs1\\v\\f1\\fs24\\sub\\cf12 <0\\}}\\par\r\n}\r\n"})
    EXPECT_NE(o.find(qccz), std::string::npos) << qccz << "\nin\n" << o;
  // The switches: the body alone, the source visible, no code-page bytes.
  const std::string o_Bare = so_ToRTF(1251, 0, 0, 0);
  EXPECT_EQ(o_Bare.find("\\rtf1"), std::string::npos);
  // The blank after \v matters: the unit markers are hidden too, but their groups begin with
  // \plain, so this finds only a hidden source text.
  EXPECT_EQ(o_Bare.find("{\\v "), std::string::npos);
  EXPECT_NE(o_Bare.find("\\u1044? \\u233? \\u8364?"), std::string::npos) << o_Bare;
}

TEST(RTFFileReader, ReadsBackWhatTheEmitterWrote)
{
  for (const int32_t i_Page : {1251, 1252, 932, -1})
    for (const int32_t n_Switches : {0, 1})
    {
      SCOPED_TRACE(std::to_string(i_Page) + " " + std::to_string(n_Switches));
      const std::string o_Rtf = so_ToRTF(i_Page, 1, n_Switches, n_Switches);
      CT_EventRecorder o_Recorder;
      ASSERT_TRUE(CT_RTFFileReader(&o_Recorder, "").b_ReadBytes(o_Rtf)) << so_TakeError();
      // A document written with page -1 reads back as 1252.
      const std::string o_Page = i_Page == -1 ? "1252" : std::to_string(i_Page);
      EXPECT_EQ(o_Recorder.o_Get(), "B(" + o_Page + ",0)" + sacz_Events);
    }
}

TEST(RTFFileReader, MapsStylesByNameAndSkipsHeaderDestinations)
{
  // Another sheet numbers the styles otherwise; a \cs5 that is not a tag
  // style there is formatting, and the skipped destinations hold no text.
  const char sacz_Rtf[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title T}}{\\stylesheet{Normal;}{\\*\\cs21\\cf6 quelixInternal;}"
    "{\\*\\cs22 quelixExternal;}{\\*\\cs5 Emphasis;}}"
    "{\\cs22 <p>}a{\\cs5 b}{\\cs21 <br>}\\emdash{\\*\\bkmkstart x}\\~\\uc2\\u8364\\'80\\'80 c\\par}";
  CT_EventRecorder o_Recorder;
  ASSERT_TRUE(CT_RTFFileReader(&o_Recorder, "").b_ReadBytes(sacz_Rtf)) << so_TakeError();
  EXPECT_EQ(o_Recorder.o_Get(), "B(1252,0) X(<p>) T(ab) I(<br>) T(—\u00A0€ c) P E");
}

// Sub-segment markers are a unit's structure: inside a unit they are
// dropped with their text kept, outside one they are text.
TEST(RTFFileReader, SubSegmentMarkersInUnitsAreNoText)
{
  // Outside a unit {1> and <1} stay in the text; inside one, both the source form {1> and the
  // target form {01> disappear. \'df takes exactly two hex digits, so it is ß followed by "note".
  const char sacz_Rtf[] =
    "{\\rtf1 a\\{1>b<1\\} \\{0>Hallo\\{1>Fu\\'dfnote<1\\}<\\}87\\{>Hello\\{01>footnote<01\\}<0\\}\\par}";
  CT_EventRecorder o_Recorder;
  ASSERT_TRUE(CT_RTFFileReader(&o_Recorder, "").b_ReadBytes(sacz_Rtf)) << so_TakeError();
  EXPECT_EQ(o_Recorder.o_Get(), "B(1252,0) T(a{1>b<1} ) U[ T(HalloFußnote) U|87 T(Hellofootnote) U] P E");
}

TEST(RTFFileReader, RefusedInputSendsNothing)
{
  const struct
  {
    const char* qccz_Name;
    std::string o_Rtf;
    // Only a part of the message, searched for within the whole error text.
    const char* qccz_Error;
  } aso_Cases[] = {
    {"no RTF", "<html>", "offset 0: not an RTF document"},
    {"cut short", "{\\rtf1 a{\\b b}", "the document ends inside a group"},
    {"nested too deeply", "{\\rtf1 " + std::string(300, '{'), "nested too deeply"},
    {"\\bin past the end", "{\\rtf1 \\bin99 ab}", "RTF input refused at offset"},
    {"unit open at a paragraph end", "{\\rtf1 \\{0>a\\par}", "a unit open at a paragraph end"},
    {"unit open at the end", "{\\rtf1 \\{0>a<\\}5\\{>b}", "a unit open at the end"},
    {"delimiter outside a unit", "{\\rtf1 a<\\}5\\{>b}", "a unit delimiter outside a unit's source"},
    {"end in the source", "{\\rtf1 \\{0>a<0\\}}", "a unit end outside a unit's target"},
    {"unit in a unit", "{\\rtf1 \\{0>a\\{0>}", "a unit start inside a unit"},
  };
  for (const auto& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    CT_EventRecorder o_Recorder;
    EXPECT_FALSE(CT_RTFFileReader(&o_Recorder, "").b_ReadBytes(ro.o_Rtf));
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_RTFFileReader::sn_InputError);
    EXPECT_NE(so_TakeError().find(ro.qccz_Error), std::string::npos);
    // Some faults show only after good text, as in "unit open at the end", where a and b come
    // first. Still no event may arrive, so an emitter is never left with half a document.
    EXPECT_EQ(o_Recorder.o_Get(), "");
  }
  // Marker-like text that is no marker stays text.
  CT_EventRecorder o_Recorder;
  // Digits alone do not make a marker: {1> needs a unit around it, <} lacks its number and {x> has
  // a letter. There is no \par, so no P comes before E.
  ASSERT_TRUE(CT_RTFFileReader(&o_Recorder, "").b_ReadBytes("{\\rtf1 \\{1>x<1\\} <\\} \\{x> <x\\}}")) << so_TakeError();
  EXPECT_EQ(o_Recorder.o_Get(), "B(1252,0) T({1>x<1} <} {x> <x}) E");
}

TEST(RTFRoundTrip, MarkupThroughRTFComesBackUnchanged)
{
  const struct
  {
    const char* qccz_File;
    // Null selects the HTML 4 settings; otherwise the name is taken from the test data folder.
    const char* qccz_Settings;
    int32_t i_CodePage;
  } aso_Cases[] = {
    {"page-1252.html", nullptr, 1252},
    {"manual.sgm", "manual.ini", 1252},
    {"notes.xml", "notes.ini", -1},
  };
  for (const auto& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_File);
    CT_Convert_SGMLSettings o_Settings;
    const std::string o_Ini =
      ro.qccz_Settings ? std::string(QUELIX_CONVERT_TEST_DATA "/") + ro.qccz_Settings : QUELIX_CONVERT_HTML4_INI;
    ASSERT_TRUE(
      CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, o_Ini.c_str(), 0, nullptr, 1, 1, 1))
      << so_TakeError();
    CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
    ro_Reader.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
    const std::string o_Path = std::string(QUELIX_CONVERT_TEST_DATA "/") + ro.qccz_File;

    // Directly, and through a working RTF file.
    CT_MemoryOutput o_Direct;
    // The yardstick is the same reader writing straight to markup. Whatever reader and emitter
    // change by themselves is in both results, so a difference can only come from the RTF step.
    CT_SGMLEmitter o_DirectEmitter(&o_Direct, &ro_Reader, ro.i_CodePage);
    ASSERT_TRUE(CT_SGMLReader(&o_DirectEmitter, o_Path, &ro_Reader).b_Read()) << so_TakeError();

    CT_ScratchFolder o_Folder;
    const std::string o_Working = o_Folder.o_Path("working.rtf");
    {
      CT_FileOutput o_File(o_Working);
      ASSERT_TRUE(o_File.vb_Open());
      CT_RTFEmitter o_Rtf(&o_File, 1, 1, 1);
      // No line-end filter stands in between, so line ends in the text cross the RTF as characters
      // and must survive it.
      ASSERT_TRUE(CT_SGMLReader(&o_Rtf, o_Path, &ro_Reader).b_Read()) << so_TakeError();
      // Closed before the reader below opens the same path, so that it finds the complete file.
      o_File.vv_Close();
    }
    CT_MemoryOutput o_Back;
    CT_SGMLEmitter o_BackEmitter(&o_Back, &ro_Reader, ro.i_CodePage);
    ASSERT_TRUE(CT_RTFFileReader(&o_BackEmitter, o_Working).b_Read()) << so_TakeError();
    EXPECT_EQ(o_Back.o_GetBytes(), o_Direct.o_GetBytes());
    if (ro.i_CodePage == -1)
    {
      // For the document written with page -1 the result must also equal the source file byte for
      // byte, which the comparison of two outputs alone would not show.
      EXPECT_EQ(std::string(o_Back.o_GetBytes()), so_ReadFile(o_Path));
    }
  }
}
}  // namespace
