// A TU record with headers of its own (a foreign font table and style sheet
// mapped onto the TM): parsing gives the TM's numbers and stores them, once;
// a record without own headers keeps its stored text.
#include "TMFileTestSupport.h"

#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "TranslationMemory/XlateTM.h"
#include "TranslationMemory/TURecord.h"

#include <string>

class TURecordHeaders : public TMFileTest
{
protected:
  std::unique_ptr<CT_TranslationMemory> po_TM()
  {
    po_Create(u"anna", {}).reset();
    return po_Open(u"anna", 3, "");
  }
};

TEST_F(TURecordHeaders, ForeignNumbersAreStoredInTheTMsNumbering)
{
  auto po = po_TM();
  ASSERT_FALSE(sb_Pending());
  // The document numbers Gill Sans 9 and its character style 15.
  auto po_Document = rtf_paragraph_test::po_Header(
    "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f9 Gill Sans;}}{\\stylesheet{\\s0 Normal;}{\\*\\cs15\\i Product;}}}");
  auto* pco_Mapped = new CT_RTF_Header(po_Document.get());
  CT_RTF_XlateTM o_Xlate;
  o_Xlate.v_MakeXlateFontTable(pco_Mapped->pco_GetFontTable(), po.get());
  o_Xlate.v_MakeXlateStyleSheet(pco_Mapped->pco_GetStyleSheet(), po_Document->pco_GetStyleSheet(), po.get(),
                                po_Document->pco_GetFontTable());
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  const int i_Font = po->pco_GetFontTable()->pco_GetFont(u"Gill Sans")->i_GetNumber();
  const int i_Style = po->pco_GetStyleSheet()->pco_GetStyle(u"Product")->i_GetNumber();
  ASSERT_NE(i_Font, 9);
  ASSERT_NE(i_Style, 15);

  const char* qccz_Source = "Use {\\cs15\\f9\\i\\lang1031 Quorvane} now";
  CT_TURecord o_Plain(po.get());
  o_Plain.v_SetSourceSegment(qccz_Source);
  ASSERT_NE(o_Plain.pco_GetSourceText(), nullptr);
  EXPECT_STREQ(o_Plain.pc_GetSourceSegment(), qccz_Source);

  CT_TURecord o_Record(po.get());
  o_Record.v_SetHeaders(po_Document.release(), pco_Mapped);
  o_Record.v_SetSourceSegment(qccz_Source);
  const CT_RTF_Text* pcco_Text = o_Record.pco_GetSourceText();
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  ASSERT_NE(pcco_Text, nullptr);
  const std::string o_Parsed = rtf_paragraph_test::o_Formatted(*pcco_Text);
  const std::string o_Stored(o_Record.pc_GetSourceSegment());
  for (const std::string& o : {o_Parsed, o_Stored})
  {
    EXPECT_NE(o.find("\\f" + std::to_string(i_Font)), std::string::npos) << o;
    EXPECT_NE(o.find("\\cs" + std::to_string(i_Style)), std::string::npos) << o;
    EXPECT_EQ(o.find("\\f9"), std::string::npos) << o;
    EXPECT_EQ(o.find("\\cs15"), std::string::npos) << o;
    EXPECT_EQ(o.find("\\lang"), std::string::npos) << o;
    EXPECT_NE(o.find("Quorvane"), std::string::npos) << o;
  }
  // The stored text is the TM's now: a record without own headers reads it
  // to the same text.
  CT_TURecord o_Again(po.get());
  o_Again.v_SetSourceSegment(o_Stored.c_str());
  ASSERT_NE(o_Again.pco_GetSourceText(), nullptr);
  EXPECT_EQ(rtf_paragraph_test::o_Formatted(*o_Again.pco_GetSourceText()), o_Parsed);
  EXPECT_STREQ(o_Again.pc_GetSourceSegment(), o_Stored.c_str());
}
