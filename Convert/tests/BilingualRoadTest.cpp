// The bilingual road: a page goes to the working RTF, its units get
// targets, it is written as a bilingual TMX file, read back, cleaned up to
// its targets and written as the page again; and a TMX file of another
// origin walks as a document and is written with its units intact.
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/TMX/TMXEmitter.h"
#include "Convert/TMX/TMXReader.h"
#include "Convert/tests/EventRecorder.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Markup/TMXParser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace convert_test;

namespace
{
// Stands in for Translate: makes each paragraph's content a unit whose
// target is the source with "DE:" before each text and the tags kept, and
// value 100. Content outside paragraphs (external tags) passes.
class CT_Translator : public CT_Convert_Emitter
{
public:
  explicit CT_Translator(CT_Convert_Emitter* pco_Next) : m_pco_Next(pco_Next) {}

  void vv_BeginDocument(int32_t i, bool b) override { m_pco_Next->vv_BeginDocument(i, b); }
  void vv_Text(std::u16string_view o) override { m_ao_Content.push_back({0, std::u16string(o)}); }
  void vv_Tag(std::u16string_view o, et_TagKind eo) override
  {
    if (eo == es_Internal)
      m_ao_Content.push_back({1, std::u16string(o)});
    else if (m_ao_Content.empty())
      m_pco_Next->vv_Tag(o, eo);
    else
      m_ao_Content.push_back({2, std::u16string(o)});
  }
  void vv_LineBreak() override { m_ao_Content.push_back({3, u""}); }
  void vv_EndParagraph() override
  {
    m_pco_Next->vv_BeginUnit();
    v_Send(u"");
    m_pco_Next->vv_UnitTarget(100);
    v_Send(u"DE:");
    m_pco_Next->vv_EndUnit();
    m_pco_Next->vv_EndParagraph();
    m_ao_Content.clear();
  }
  void vv_BeginUnit() override {}
  void vv_UnitTarget(uint32_t) override {}
  void vv_EndUnit() override {}
  void vv_EndDocument() override { m_pco_Next->vv_EndDocument(); }

private:
  void v_Send(std::u16string_view o_Prefix)
  {
    for (const auto& [n_Kind, o] : m_ao_Content)
      if (n_Kind == 0)
        m_pco_Next->vv_Text(std::u16string(o_Prefix) + o);
      else if (n_Kind == 3)
        m_pco_Next->vv_LineBreak();
      else
        m_pco_Next->vv_Tag(o, es_Internal);
  }

  CT_Convert_Emitter* m_pco_Next;
  std::vector<std::pair<int, std::u16string>> m_ao_Content;
};

CT_Convert_SGMLSettings so_HTMLSettings()
{
  CT_Convert_SGMLSettings o;
  EXPECT_TRUE(
    CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o, QUELIX_CONVERT_HTML4_INI, 0, nullptr, 1, 1, 1))
    << so_TakeError();
  o.ro_GetReaderSettings().v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  o.ro_GetReaderSettings().v_SetCodePage(CT_Convert_ReaderSettings::es_Fallback, 1252);
  return o;
}

// The tags of a page as the HTML reader sees them, in order.
std::string so_Tags(const std::string& o_Page, const CT_Convert_ReaderSettings& ro_Settings)
{
  CT_EventRecorder o_Recorder;
  EXPECT_TRUE(CT_HTMLReader(&o_Recorder, "", &ro_Settings).b_ReadBytes(o_Page)) << so_TakeError();
  std::string o;
  const std::string& ro_Events = o_Recorder.o_Get();
  for (size_t n = 0; (n = ro_Events.find(" I(", n)) != std::string::npos; n += 3)
    o += ro_Events.substr(n, ro_Events.find(')', n) - n + 1);
  for (size_t n = 0; (n = ro_Events.find(" X(<", n)) != std::string::npos; n += 3)
    o += ro_Events.substr(n, ro_Events.find(')', n) - n + 1);
  return o;
}

TEST(BilingualRoad, PageToBilingualFileAndBackWithTargets)
{
  const CT_Convert_SGMLSettings o_Settings = so_HTMLSettings();
  const CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  const std::string o_Page = so_ReadFile(QUELIX_CONVERT_TEST_DATA "/page-1252.html");
  CT_ScratchFolder o_Folder;

  // To the working RTF, as Translate's preparation makes it.
  CT_MemoryOutput o_Working;
  {
    CT_RTFEmitter o_Rtf(&o_Working, 1, 1, 1);
    Filter::CT_CRLFFilter o_Filter(&o_Rtf, 2, &ro_Reader);
    ASSERT_TRUE(CT_HTMLReader(&o_Filter, "", &ro_Reader).b_ReadBytes(o_Page)) << so_TakeError();
  }
  // Translated: every paragraph a unit with its target.
  CT_MemoryOutput o_Translated;
  {
    CT_RTFEmitter o_Rtf(&o_Translated, 1, 1, 1);
    CT_Translator o_Translator(&o_Rtf);
    ASSERT_TRUE(CT_RTFFileReader(&o_Translator, "").b_ReadBytes(o_Working.o_GetBytes())) << so_TakeError();
  }
  // Written as the bilingual file.
  const std::string o_Bif = o_Folder.o_Path("page.htm.bif");
  {
    CT_FileOutput o_File(o_Bif);
    ASSERT_TRUE(o_File.vb_Open());
    CT_TMXEmitter o_Tmx(&o_File, 0x0409, 0x0407, o_Settings.ro_GetTagFormat(), o_Settings.ro_GetTagFormat(),
                        "/some/folder/page.htm", "HTML4.ini");
    o_Tmx.ro_GetHeader().o_CreationToolVersion = u"1";
    ASSERT_TRUE(CT_RTFFileReader(&o_Tmx, "").b_ReadBytes(o_Translated.o_GetBytes())) << so_TakeError();
    o_File.vv_Close();
  }
  const std::string o_BifBytes = so_ReadFile(o_Bif);
  EXPECT_NE(o_BifBytes.find("datatype=\"html\""), std::string::npos);
  EXPECT_NE(o_BifBytes.find("<prop type=\"x-quelix-file\">page.htm</prop>"), std::string::npos);
  EXPECT_NE(o_BifBytes.find("<prop type=\"x-quelix-match\">100</prop>"), std::string::npos);
  EXPECT_NE(o_BifBytes.find("<ph>&lt;b&gt;</ph>"), std::string::npos);

  // Clean up: the bilingual file read as a document, to RTF and back as the page.
  CT_MemoryOutput o_CleanWorking;
  CT_RTFEmitter o_CleanRtf(&o_CleanWorking, 1, 1, 1);
  CT_TMXReader o_TmxReader(&o_CleanRtf, o_Bif);
  ASSERT_TRUE(o_TmxReader.b_Read()) << so_TakeError();
  EXPECT_EQ(o_TmxReader.pcco_GetHeader()->n_DataType, CT_TMXHeader::eo_DataHTML);
  EXPECT_EQ(so_U8(o_TmxReader.o_GetExtension()), "htm");
  CT_MemoryOutput o_Result;
  {
    CT_SGMLEmitter o_Markup(&o_Result, &ro_Reader, 1252);
    ASSERT_TRUE(CT_RTFFileReader(&o_Markup, "").b_ReadBytes(o_CleanWorking.o_GetBytes())) << so_TakeError();
  }
  const std::string o_Written(o_Result.o_GetBytes());
  EXPECT_EQ(so_Tags(o_Written, ro_Reader), so_Tags(o_Page, ro_Reader));
  EXPECT_NE(o_Written.find("<h1>DE:Prices &amp; terms</h1>"), std::string::npos) << o_Written;
  EXPECT_NE(o_Written.find("<title>DE:Price list</title>"), std::string::npos) << o_Written;
  EXPECT_NE(o_Written.find("DE:line one\nDE:  line two</pre>"), std::string::npos) << o_Written;
  EXPECT_EQ(o_Written.find("Prices &amp; terms"), o_Written.find("DE:Prices &amp; terms") + 3);
}

// The variants of a TMX file as text, inline codes in brackets: "[<b>]".
std::vector<std::string> sao_Units(std::string_view o_Bytes)
{
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  CT_TMXParser o_Parser(&o_Input);
  std::vector<std::string> ao;
  while (const CT_TMXTU* pcco = o_Parser.pcco_GetNextTU())
  {
    std::string o;
    for (const auto& pco_Variant : pcco->apco_Variants)
    {
      o += "|";
      for (const auto& pco_Part : pco_Variant->apco_Content)
        o += pco_Part->vpv_IsA(CT_TMXText::spcco_GetType()) ? so_U8(pco_Part->o_Text.o_GetText())
                                                            : "[" + so_U8(pco_Part->o_Text.o_GetText()) + "]";
    }
    ao.push_back(o);
  }
  EXPECT_EQ(so_TakeError(), "");
  return ao;
}

TEST(BilingualRoad, TMXOfAnotherOriginKeepsItsUnits)
{
  const std::string o_Export =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n<tmx version=\"1.4\">\n"
    "<header creationtool=\"t\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"t\" adminlang=\"en-US\" "
    "srclang=\"en-US\" datatype=\"plaintext\"/>\n<body>\n"
    "<tu><tuv xml:lang=\"de-DE\"><seg>Hallo <bpt i=\"1\">&lt;b&gt;</bpt>Welt<ept i=\"1\">&lt;/b&gt;</ept></seg></tuv>"
    "<tuv xml:lang=\"en-US\"><seg>Hello <bpt i=\"1\">&lt;b&gt;</bpt>world<ept i=\"1\">&lt;/b&gt;</ept></seg></tuv></tu>\n"
    "<tu><tuv xml:lang=\"en-US\"><seg>Line<ph/>one\nand &amp; two</seg></tuv>"
    "<tuv xml:lang=\"fr-FR\"><seg>Ligne<ph x=\"1\">{1}</ph></seg></tuv></tu>\n"
    "<tu><tuv xml:lang=\"en-US\"><seg>Only a source</seg></tuv></tu>\n"
    "</body>\n</tmx>\n";
  // As a document: source first whatever the order, a unit without a
  // target as untranslated text.
  CT_EventRecorder o_Recorder;
  CT_MemoryInput o_Input(o_Export.data(), o_Export.size());
  CT_TMXReader o_Reader(&o_Recorder, "");
  ASSERT_TRUE(o_Reader.b_ReadInput(&o_Input)) << so_TakeError();
  EXPECT_EQ(o_Recorder.o_Get(), "B(-1,1) U[ T(Hello ) I(<b>) T(world) I(</b>) U|0 T(Hallo ) I(<b>) T(Welt) I(</b>) U] P"
                                " U[ T(Line) T(one) L T(and & two) U|0 T(Ligne) I({1}) U] P T(Only a source) P E");
  EXPECT_EQ(so_U8(o_Reader.o_GetFileName()), "");
  EXPECT_EQ(so_U8(o_Reader.o_GetExtension()), "");

  // Through the bilingual writer: units, texts and inline codes kept.
  CT_MemoryOutput o_Output;
  CT_TMXEmitter o_Emitter(&o_Output, 0x0409, 0x0407, CT_3StTagFormat(), CT_3StTagFormat(), "x.tmx", "");
  CT_MemoryInput o_Again(o_Export.data(), o_Export.size());
  ASSERT_TRUE(CT_TMXReader(&o_Emitter, "").b_ReadInput(&o_Again)) << so_TakeError();
  EXPECT_EQ(sao_Units(o_Output.o_GetBytes()),
            (std::vector<std::string>{"|Hello [<b>]world[</b>]|Hallo [<b>]Welt[</b>]", "|Lineone\nand & two|Ligne[{1}]",
                                      "|Only a source"}));
}

// The units of a TMX file as the reader takes them: the source variant
// (marked, else the first) and the first other one, texts with inline
// codes in brackets, skeleton units left out.
std::vector<std::string> sao_SourceAndTarget(std::string_view o_Bytes)
{
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  CT_TMXParser o_Parser(&o_Input);
  std::vector<std::string> ao;
  while (const CT_TMXTU* pcco = o_Parser.pcco_GetNextTU())
  {
    bool b_Skeleton = false;
    for (const CT_TMXProp& ro : pcco->ao_Props)
      b_Skeleton = b_Skeleton || std::u16string_view(ro.o_Type.o_GetText()) == u"x-quelix-skeleton";
    if (b_Skeleton || pcco->apco_Variants.empty())
      continue;
    const CT_TMXTUV* pcco_Source = pcco->apco_Variants.front().get();
    for (const auto& pco : pcco->apco_Variants)
      if (pco->n_Source)
      {
        pcco_Source = pco.get();
        break;
      }
    std::string o;
    auto sv_Add = [&](const CT_TMXTUV& ro) {
      o += "|";
      for (const auto& pco_Part : ro.apco_Content)
        o += pco_Part->vpv_IsA(CT_TMXText::spcco_GetType()) ? so_U8(pco_Part->o_Text.o_GetText())
                                                            : "[" + so_U8(pco_Part->o_Text.o_GetText()) + "]";
    };
    sv_Add(*pcco_Source);
    for (const auto& pco : pcco->apco_Variants)
      if (pco.get() != pcco_Source)
      {
        sv_Add(*pco);
        break;
      }
    ao.push_back(o);
  }
  EXPECT_EQ(so_TakeError(), "");
  return ao;
}

// TM exports (with and without the document type line) and another tool's
// TMX, read as documents and written as bilingual files: every unit keeps
// its source, its target, its texts and its inline codes.
TEST(BilingualRoad, TMXFixturesKeepTheirUnits)
{
  for (const char* qccz_File : {"export.tmx", "export-doctype.tmx", "po2tmx.tmx"})
  {
    SCOPED_TRACE(qccz_File);
    const std::string o_Path = std::string(QUELIX_CONVERT_TEST_DATA "/") + qccz_File;
    CT_MemoryOutput o_Output;
    CT_TMXEmitter o_Emitter(&o_Output, 0x0409, 0x0407, CT_3StTagFormat(), CT_3StTagFormat(), o_Path, "");
    ASSERT_TRUE(CT_TMXReader(&o_Emitter, o_Path).b_Read()) << so_TakeError();
    const std::vector<std::string> ao_Original = sao_SourceAndTarget(so_ReadFile(o_Path));
    EXPECT_GE(ao_Original.size(), 2u);
    EXPECT_EQ(sao_SourceAndTarget(o_Output.o_GetBytes()), ao_Original);
  }
}

TEST(BilingualRoad, ReaderErrors)
{
  const struct
  {
    const char* qccz_Name;
    std::string o_Input;
    const char* qccz_Error;
  } aso_Cases[] = {
    {"malformed", "<tmx version=\"1.4\"><body><tu>", "TMX input error in line 1"},
    {"not TMX", "<html/>", "TMX input error in line 1"},
    {"a unit past the size limit",
     "<tmx version=\"1.4\"><body><tu><tuv xml:lang=\"en\"><seg>" +
       std::string(CT_TMXParser::sn_MaxSegmentBytes + 1, 'a') + "</seg></tuv></tu></body></tmx>",
     "TMX input error in line 1"},
  };
  for (const auto& ro : aso_Cases)
  {
    CT_EventRecorder o_Recorder;
    CT_MemoryInput o_Input(ro.o_Input.data(), ro.o_Input.size());
    EXPECT_FALSE(CT_TMXReader(&o_Recorder, "").b_ReadInput(&o_Input)) << ro.qccz_Name;
    const std::string o_Error = so_TakeError();
    EXPECT_EQ(o_Error.rfind(ro.qccz_Error, 0), 0u) << ro.qccz_Name << ": " << o_Error;
  }
  CT_EventRecorder o_Recorder;
  EXPECT_FALSE(CT_TMXReader(&o_Recorder, "/nonexistent/x.bif").b_Read());
  EXPECT_EQ(so_TakeError(), "/nonexistent/x.bif: No such file or directory");
}
}  // namespace
