// Mapping a document's fonts and styles onto a TM: what the TM gains and
// stores (once, under its lock), what the document gains, paragraph style
// numbers, the list-separator check, a document parsed into the TM's
// numbering, and two processes mapping at the same moment.
#include "TMFileTestSupport.h"

#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Xlate.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "TranslationMemory/XlateTM.h"

#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

using rtf_paragraph_test::po_Header;

namespace
{
std::string so_Names(const CT_RTF_FontTable* pcco)
{
  std::string o;
  for (unsigned n = 1; n <= pcco->n_GetFonts(); ++n)
  {
    if (n > 1)
      o += ',';
    o += rtf_read_test::o_Utf8(pcco->pco_AtGetFont(n)->pcco_GetName()->o_GetText());
  }
  return o;
}

std::string so_ReadFixture(const char* qccz_Name)
{
  std::ifstream o_In(std::string(QUELIX_TM_TEST_DATA) + "/" + qccz_Name, std::ios::binary);
  std::stringstream o;
  o << o_In.rdbuf();
  return o.str();
}
}  // namespace

class XlateTM : public TMFileTest
{
protected:
  void TearDown() override
  {
    CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409);
    TMFileTest::TearDown();
  }
  // The TM on disk (made first when asked, with Arial as the source's and
  // Courier New as the target's default font) opened by ben to read and
  // write, with a spy counting the resources it stores.
  std::unique_ptr<CT_TranslationMemory> po_TM(bool b_Create)
  {
    if (b_Create)
      po_Create(u"anna", {}, [](CT_TranslationMemory* pco) {
        std::u16string_view o_Arial(u"Arial"), o_Courier(u"Courier New");
        std::copy(o_Arial.begin(), o_Arial.end(), pco->pso_GetSetup()->so_Source.au_Font);
        std::copy(o_Courier.begin(), o_Courier.end(), pco->pso_GetSetup()->aso_Targets[0].au_Font);
      }).reset();
    auto po = po_Open(u"ben", 3, "");
    po->TESTING_ONLY_v_SetResourceSpy([](void* pv, bool, unsigned) { ++*static_cast<unsigned*>(pv); }, &m_n_Writes);
    return po;
  }
  unsigned m_n_Writes = 0;
};

TEST_F(XlateTM, KnownFontsNeitherReloadNorWrite)
{
  auto po = po_TM(true);
  ASSERT_FALSE(sb_Pending());
  const CT_UString o_Tahoma(u"Tahoma"), o_Verdana(u"Verdana");
  po->b_AddFont(&o_Tahoma, 0x0409);
  po->b_AddFont(&o_Verdana, 0x0409);
  po->pco_GetSourceFonts()->v_Insert(u"Tahoma");
  po->pco_GetTargetFonts()->v_Insert(u"Verdana");
  // Fonts only in memory: a reload would drop them.
  const unsigned n_Writes = m_n_Writes;
  auto po_Doc = po_Header("{\\rtf1{\\fonttbl{\\f7 Tahoma;}{\\f9 Arial;}}}");
  CT_RTF_XlateTM().v_MakeXlateFontTable(po_Doc->pco_GetFontTable(), po.get());
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(m_n_Writes, n_Writes);
  EXPECT_EQ(so_Names(po_Doc->pco_GetFontTable()), "Tahoma,Arial,Courier New,Verdana");
  EXPECT_EQ(po_Doc->pco_GetFontTable()->pco_GetFont(u"Tahoma")->i_GetNumber(),
            po->pco_GetFontTable()->pco_GetFont(u"Tahoma")->i_GetNumber());
  // Arial (the source default) and Tahoma (a listed source font) were
  // there: each counts one more use.
  EXPECT_EQ(po_Doc->pco_GetFontTable()->pco_GetFont(u"Arial")->i_GetUse(), 1);
  EXPECT_EQ(po_Doc->pco_GetFontTable()->pco_GetFont(u"Tahoma")->i_GetUse(), 1);
}

TEST_F(XlateTM, NewFontsAndStylesAreStoredOnce)
{
  auto po = po_TM(true);
  ASSERT_FALSE(sb_Pending());
  const unsigned n_Writes = m_n_Writes;
  const int i_Free = po->pco_GetStyleSheet()->i_GetFreeNumber();
  auto po_Doc = po_Header("{\\rtf1{\\fonttbl{\\f3 Gill Sans;}{\\f4 Optima;}}{\\stylesheet{\\s0 Normal;}"
                          "{\\*\\cs5\\f3\\lang1031 Product;}{\\*\\cs6\\i Term;}{\\*\\cs9 quelixMark;}}}");
  const CT_RTF_StyleSheet o_Old(po_Doc->pco_GetStyleSheet());
  const CT_RTF_FontTable o_OldFonts(po_Doc->pco_GetFontTable());
  CT_RTF_XlateTM o_Xlate;
  o_Xlate.v_MakeXlateFontTable(po_Doc->pco_GetFontTable(), po.get());
  o_Xlate.v_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), &o_Old, po.get(), &o_OldFonts);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(m_n_Writes, n_Writes + 2);  // the font table and the style sheet, once each
  const CT_RTF_StyleSheet* pcco_Sheet = po->pco_GetStyleSheet();
  const CT_RTF_Style* pcco_Product = pcco_Sheet->pco_GetStyle(u"Product");
  ASSERT_NE(pcco_Product, nullptr);
  EXPECT_EQ(pcco_Product->i_GetNumber(), i_Free);
  EXPECT_EQ(pcco_Sheet->pco_GetStyle(u"Term")->i_GetNumber(), i_Free + 1);
  // The document's character styles carry the TM's numbers.
  EXPECT_EQ(po_Doc->pco_GetStyleSheet()->pco_GetStyle(u"Product")->i_GetNumber(), i_Free);
  EXPECT_EQ(po_Doc->pco_GetStyleSheet()->pco_GetStyle(u"quelixMark")->i_GetNumber(),
            pcco_Sheet->pco_GetStyle(u"quelixMark")->i_GetNumber());
  // Stored: another user reads the same numbers; the TM's style lost \lang
  // and refers to the TM's Gill Sans.
  auto po_Other = po_TM(false);
  ASSERT_FALSE(sb_Pending());
  const CT_RTF_Style* pcco_Stored = po_Other->pco_GetStyleSheet()->pco_GetStyle(u"Product");
  ASSERT_NE(pcco_Stored, nullptr);
  EXPECT_EQ(pcco_Stored->i_GetNumber(), i_Free);
  EXPECT_EQ(rtf_paragraph_test::o_Formatted(*pcco_Stored->pcco_GetOnText()),
            "[c:\\f" + std::to_string(po_Other->pco_GetFontTable()->pco_GetFont(u"Gill Sans")->i_GetNumber()) + "]");
  // Mapped again: nothing more to store.
  auto po_Again = po_Header("{\\rtf1{\\fonttbl{\\f3 Gill Sans;}}{\\stylesheet{\\*\\cs5 Product;}}}");
  const unsigned n_After = m_n_Writes;
  o_Xlate.v_MakeXlateFontTable(po_Again->pco_GetFontTable(), po.get());
  o_Xlate.v_MakeXlateStyleSheet(po_Again->pco_GetStyleSheet(), nullptr, po.get(), nullptr);
  EXPECT_EQ(m_n_Writes, n_After);
}

TEST_F(XlateTM, ParagraphStylesFollowTheTMsNumbers)
{
  auto po = spo_MakeTM();
  CT_RTF_StyleSheet* pco_Sheet = po->pco_GetStyleSheet();
  auto* pco_High = new CT_RTF_Style;
  const CT_UString o_Name(u"High");
  pco_High->v_SetName(&o_Name);
  pco_High->v_SetStyleControlValue(CT_RTF_Control::sh_GetControl("cs"), 30);
  pco_Sheet->v_AtTakeStyle(0, pco_High);
  auto po_Doc = po_Header("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s7\\sbasedon0\\snext7 Body;}"
                          "{\\s8\\sbasedon7\\snext0 Body Two;}}}");
  const CT_RTF_StyleSheet o_Old(po_Doc->pco_GetStyleSheet());
  CT_RTF_XlateTM().v_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), &o_Old, po.get(), nullptr);
  ASSERT_FALSE(sb_Pending());
  const CT_RTF_StyleSheet* pcco_Doc = po_Doc->pco_GetStyleSheet();
  EXPECT_EQ(pcco_Doc->pco_GetStyle(u"Normal")->i_GetNumber(), 0);
  EXPECT_EQ(pcco_Doc->pco_GetStyle(u"Body")->i_GetNumber(), 31);
  EXPECT_EQ(pcco_Doc->pco_GetStyle(u"Body Two")->i_GetNumber(), 32);
  // References follow; the TM gains no paragraph style.
  EXPECT_EQ(rtf_paragraph_test::o_Formatted(*pcco_Doc->pco_GetStyle(u"Body Two")->pcco_GetOtherText()),
            "[h:\\sbasedon31 \\snext0]");
  EXPECT_EQ(pco_Sheet->pco_GetStyle(u"Body"), nullptr);
}

TEST_F(XlateTM, SemicolonListSeparatorStopsBeforeAnyChange)
{
  auto po = spo_MakeTM();
  const unsigned n_Styles = po->pco_GetStyleSheet()->n_GetStyles();
  auto po_Doc = po_Header("{\\rtf1{\\stylesheet{\\*\\cs1 New;}{\\*\\cs2 Code,Tag;}}}");
  ASSERT_TRUE(CT_LocaleInfo::sb_SetUserDefaultLCID(0x0407));
  CT_RTF_XlateTM().v_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), nullptr, po.get(), nullptr);
  EXPECT_EQ(sn_Code(), 60001u);
  EXPECT_EQ(po->pco_GetStyleSheet()->n_GetStyles(), n_Styles);
}

TEST_F(XlateTM, DocumentParsedIntoTheTMsNumbering)
{
  auto po = po_TM(true);
  ASSERT_FALSE(sb_Pending());
  const unsigned n_Writes = m_n_Writes;
  const CT_CString o_Rtf(so_ReadFixture("xlate-document.rtf").c_str());
  CT_RTF_Text o_Text;
  CT_CString o_Stored;
  const CT_RTF_Mark* pcco_Segment = po->pco_ParseText(&o_Text, &o_Rtf, 0x0409, &o_Stored);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  ASSERT_NE(pcco_Segment, nullptr) << rtf_paragraph_test::o_Formatted(o_Text);
  EXPECT_EQ(m_n_Writes, n_Writes + 2);
  const CT_RTF_FontTable* pcco_Fonts = po->pco_GetFontTable();
  const int i_Mono = pcco_Fonts->pco_GetFont(u"DejaVu Sans Mono")->i_GetNumber();
  const int i_Sans = pcco_Fonts->pco_GetFont(u"Liberation Sans")->i_GetNumber();
  const int i_Style = po->pco_GetStyleSheet()->pco_GetStyle(u"ProductName")->i_GetNumber();
  const std::string o(o_Stored.o_GetText());
  EXPECT_NE(o.find("\\cs" + std::to_string(i_Style)), std::string::npos) << o;
  EXPECT_NE(o.find("\\f" + std::to_string(i_Mono)), std::string::npos) << o;
  EXPECT_NE(o.find("\\f" + std::to_string(i_Sans)), std::string::npos) << o;
  EXPECT_NE(o.find("Quorvane"), std::string::npos) << o;
  // The document's own numbers are gone.
  EXPECT_EQ(o.find("\\cs15"), std::string::npos) << o;

  // The same document again: the style is there once, nothing is stored.
  const unsigned n_Styles = po->pco_GetStyleSheet()->n_GetStyles();
  po->pco_ParseText(&o_Text, &o_Rtf, 0x0409, &o_Stored);
  EXPECT_EQ(m_n_Writes, n_Writes + 2);
  EXPECT_EQ(po->pco_GetStyleSheet()->n_GetStyles(), n_Styles);
}

TEST_F(XlateTM, TwoProcessesAddStylesAtOnce)
{
  // The processes wait for each other's locks on the real clock.
  m_po_ScopedClock.reset();
  po_TM(true).reset();
  ASSERT_FALSE(sb_Pending());
  // Both children open the TM and report ready; then both are let go.
  int an_Barrier[2], an_Ready[2];
  ASSERT_EQ(::pipe(an_Barrier), 0);
  ASSERT_EQ(::pipe(an_Ready), 0);
  const char* const aqccz_Styles[] = {"StyleA", "StyleB"};
  const char* const aqccz_Words[] = {"Alpha", "Beta"};
  pid_t ai_Child[2];
  for (int k = 0; k < 2; ++k)
  {
    ai_Child[k] = ::fork();
    ASSERT_GE(ai_Child[k], 0);
    if (ai_Child[k] != 0)
      continue;
    // The child: open, wait for the start, map a document with its own new
    // character style and store a TU of it.
    ::close(an_Barrier[1]);
    ::close(an_Ready[0]);
    auto po = po_Open(k == 0 ? u"carl" : u"dora", 3, "");
    char c = 0;
    if (sb_Pending() || ::write(an_Ready[1], "r", 1) != 1 || ::read(an_Barrier[0], &c, 1) != 1)
      ::_exit(1);
    const std::string o_Rtf = std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\*\\cs3 ") +
                              aqccz_Styles[k] + ";}}\\pard\\plain Start {\\cs3 " + aqccz_Words[k] +
                              "} the engine now.\\par}";
    const CT_CString o_Document(o_Rtf.c_str());
    CT_RTF_Text o_Text;
    CT_CString o_Stored;
    if (po->pco_ParseText(&o_Text, &o_Document, 0x0409, &o_Stored) == nullptr)
      ::_exit(2);
    CT_TURecord o_Record(po.get());
    o_Record.v_SetSourceSegment(&o_Stored);
    o_Record.v_SetTargetSegment("x");
    po->vv_AddRecord(&o_Record);
    ::_exit(sb_Pending() ? 3 : 0);
  }
  ::close(an_Barrier[0]);
  ::close(an_Ready[1]);
  char ac[2];
  for (int n = 0; n < 2;)
  {
    const ssize_t i = ::read(an_Ready[0], ac, 2);
    ASSERT_GT(i, 0);
    n += static_cast<int>(i);
  }
  ::close(an_Ready[0]);
  ASSERT_EQ(::write(an_Barrier[1], "gg", 2), 2);
  ::close(an_Barrier[1]);
  for (pid_t i_Pid : ai_Child)
  {
    int i_Status = 0;
    ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
    ASSERT_TRUE(WIFEXITED(i_Status));
    EXPECT_EQ(WEXITSTATUS(i_Status), 0);
  }

  auto po = po_TM(false);
  ASSERT_FALSE(sb_Pending());
  const CT_RTF_Style* apcco[2] = {po->pco_GetStyleSheet()->pco_GetStyle(u"StyleA"),
                                  po->pco_GetStyleSheet()->pco_GetStyle(u"StyleB")};
  ASSERT_NE(apcco[0], nullptr);
  ASSERT_NE(apcco[1], nullptr);
  EXPECT_NE(apcco[0]->i_GetNumber(), apcco[1]->i_GetNumber());
  // Each stored TU names its own style by the TM's number.
  unsigned n_Found = 0;
  CT_Buffer o_Bytes;
  for (unsigned n_Ref = po->pco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n_Ref != 0;
       n_Ref = po->pco_GetDataFile()->vn_GetNextRecord(n_Ref, &o_Bytes, 0))
  {
    CT_TURecord o_Record(po.get());
    o_Record.vv_SetRecord(&o_Bytes);
    const std::string o_Source(o_Record.pc_GetSourceSegment());
    for (int k = 0; k < 2; ++k)
      if (o_Source.find(aqccz_Words[k]) != std::string::npos)
      {
        ++n_Found;
        EXPECT_NE(o_Source.find("\\cs" + std::to_string(apcco[k]->i_GetNumber()) + " "), std::string::npos) << o_Source;
      }
  }
  EXPECT_EQ(n_Found, 2u);
  ASSERT_FALSE(sb_Pending());
}
