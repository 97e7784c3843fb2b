// Merging a document's font table and style sheet into a target's: fonts by
// name, styles by name with their font references, based-on and next-style
// references through the old numbering, and the list-separator check.
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Xlate.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
std::string so_Fonts(const CT_RTF_FontTable* pcco)
{
  std::string o;
  for (unsigned n = 1; n <= pcco->n_GetFonts(); ++n)
  {
    const CT_RTF_Font* pcco_Font = pcco->pco_AtGetFont(n);
    if (n > 1)
      o += ' ';
    o += std::to_string(pcco_Font->i_GetNumber()) + ":" + o_Utf8(pcco_Font->pcco_GetName()->o_GetText()) + "/" +
         std::to_string(pcco_Font->i_GetCharacterSet());
  }
  return o;
}

std::string so_Sheet(const CT_RTF_StyleSheet* pcco)
{
  CT_MemoryOutput o_Out;
  CT_RTF_EmitStyleSheet(o_Out, pcco, 0, 0);
  std::string o(o_Out.o_GetBytes());
  std::erase(o, '\r');
  std::erase(o, '\n');
  return o;
}
}  // namespace

class RTFXlate : public ::testing::Test
{
protected:
  void SetUp() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  void TearDown() override
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409);
  }
};

TEST_F(RTFXlate, FontsByName)
{
  auto po_Doc = po_Header("{\\rtf1{\\fonttbl{\\f5\\fcharset0 Arial;}{\\f6\\fcharset0 Gill Sans;}}}");
  auto po_Target = po_Header("{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial;}{\\f3\\fcharset0 Courier New;}}}");
  CT_RTF_Xlate::sv_MakeXlateFontTable(po_Doc->pco_GetFontTable(), po_Target->pco_GetFontTable());
  EXPECT_EQ(so_Fonts(po_Doc->pco_GetFontTable()), "0:Arial/238 4:Gill Sans/0");
  EXPECT_EQ(so_Fonts(po_Target->pco_GetFontTable()), "0:Arial/238 3:Courier New/0 4:Gill Sans/0");

  // The font at the same place in the other table.
  auto po_Old = po_Header("{\\rtf1{\\fonttbl{\\f5 Arial;}{\\f6 Gill Sans;}}}");
  const CT_RTF_FontTable* pcco_New = po_Doc->pco_GetFontTable();
  EXPECT_EQ(CT_RTF_Xlate::si_XlateFont(6, po_Old->pco_GetFontTable(), pcco_New), 4);
  EXPECT_EQ(CT_RTF_Xlate::si_XlateFont(9, po_Old->pco_GetFontTable(), pcco_New), 9);

  // Adding a font the target has: a copy with the target's number, used once.
  CT_RTF_FontTable o_Document;
  CT_RTF_Xlate::sv_AddFont(&o_Document, po_Target->pco_GetFontTable(), u"Courier New");
  CT_RTF_Xlate::sv_AddFont(&o_Document, po_Target->pco_GetFontTable(), u"Courier New");
  CT_RTF_Xlate::sv_AddFont(&o_Document, po_Target->pco_GetFontTable(), u"Missing");
  ASSERT_EQ(o_Document.n_GetFonts(), 1u);
  EXPECT_EQ(o_Document.pco_AtGetFont(1)->i_GetNumber(), 3);
  EXPECT_EQ(o_Document.pco_AtGetFont(1)->i_GetUse(), 2);
}

// Many fonts merge in one pass, numbered as the table's own free number
// would number them one by one: past the largest number, the lowest unused
// from 0 up. Repeated names in the document take one target font.
TEST_F(RTFXlate, ManyFontsTakeFreeNumbersInOrder)
{
  std::string o_Rtf = "{\\rtf1{\\fonttbl{\\f7 Arial;}{\\f8 Courier;}";
  for (int i = 0; i < 100000; ++i)
    o_Rtf += "{\\f" + std::to_string(i) + " F" + std::to_string(i % 50000) + ";}";
  auto po_Doc = po_Header(o_Rtf + "}}");
  auto po_Target = po_Header("{\\rtf1{\\fonttbl{\\f0 Times;}{\\f2147483646 F1;}}}");
  CT_RTF_FontTable* pco_Target = po_Target->pco_GetFontTable();
  CT_RTF_Xlate::sv_MakeXlateFontTable(po_Doc->pco_GetFontTable(), pco_Target);
  // Times, F1, then Arial (the largest number), Courier (1), F0 (2), F2 (3),
  // ..., F49999 (50000).
  ASSERT_EQ(pco_Target->n_GetFonts(), 2u + 2u + 49999u);
  const auto so_At = [&](unsigned n) {
    const CT_RTF_Font* pcco = pco_Target->pco_AtGetFont(n);
    return std::to_string(pcco->i_GetNumber()) + ":" + o_Utf8(pcco->pcco_GetName()->o_GetText());
  };
  EXPECT_EQ(so_At(3), "2147483647:Arial");
  EXPECT_EQ(so_At(4), "1:Courier");
  EXPECT_EQ(so_At(5), "2:F0");
  EXPECT_EQ(so_At(6), "3:F2");
  EXPECT_EQ(so_At(pco_Target->n_GetFonts()), "50000:F49999");
  EXPECT_EQ(pco_Target->i_GetFreeNumber(), 50001);
  // Each document font carries its target font's number, a repeated name
  // too.
  const CT_RTF_FontTable* pcco_Doc = po_Doc->pco_GetFontTable();
  EXPECT_EQ(pcco_Doc->pco_AtGetFont(4)->i_GetNumber(), 2147483646);      // F1
  EXPECT_EQ(pcco_Doc->pco_AtGetFont(50004)->i_GetNumber(), 2147483646);  // F1 again
  EXPECT_EQ(pcco_Doc->pco_AtGetFont(50003)->i_GetNumber(), 2);           // F0 again
}

TEST_F(RTFXlate, StylesWithTheirFontsAndReferences)
{
  auto po_Doc =
    po_Header("{\\rtf1{\\fonttbl{\\f5 Arial;}{\\f6 Gill Sans;}}{\\stylesheet{\\s0 Normal;}{\\s2\\f5 Heading;}"
              "{\\s3\\sbasedon2\\snext0\\f6 Body;}{\\*\\cs4\\f5\\lang1031 Strong;}}}");
  auto po_Target = po_Header("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s9 Heading;}"
                             "{\\*\\cs10 Strong;}}}");
  const CT_RTF_StyleSheet o_Old(po_Doc->pco_GetStyleSheet());
  CT_RTF_Xlate::sv_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), &o_Old, po_Target->pco_GetStyleSheet(),
                                       po_Doc->pco_GetFontTable(), po_Target->pco_GetFontTable());
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // \f5 is Arial, \f0 in the target; Gill Sans is not there, so Body loses
  // its font; Body, based on the old 2 (Heading), is now based on 9.
  EXPECT_EQ(so_Sheet(po_Doc->pco_GetStyleSheet()),
            "{\\stylesheet {\\s0 Normal;}{\\s9 \\f0 Heading;}{\\s11 \\sbasedon9\\snext0 Body;}"
            "{\\cs10 \\f0\\lang1031 Strong;}}");
  // The target's empty Heading and Strong took the document's on text
  // without \lang; Body was added with the next free number.
  EXPECT_EQ(so_Sheet(po_Target->pco_GetStyleSheet()).substr(0, 69),
            "{\\stylesheet {\\s0 Normal;}{\\s9 \\f0 Heading;}{\\cs10 \\f0 Strong;}{\\s11 ");
  EXPECT_EQ(po_Target->pco_GetStyleSheet()->n_GetStyles(), 4u);
}

TEST_F(RTFXlate, SemicolonListSeparatorRefusesACommaInAStyleName)
{
  // Styles before and after the refused one, fonts to renumber, based-on
  // and next references: a refused merge changes none of them.
  auto po_Doc = po_Header("{\\rtf1{\\fonttbl{\\f5 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s4\\f5 Heading;}"
                          "{\\*\\cs1 Code,Tag;}{\\s2\\sbasedon4\\snext0 Late;}}}");
  auto po_Target = po_Header("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s7 Heading;}}}");
  const std::string o_DocumentBefore = so_Sheet(po_Doc->pco_GetStyleSheet());
  const std::string o_TargetBefore = so_Sheet(po_Target->pco_GetStyleSheet());
  const CT_RTF_StyleSheet o_Old(po_Doc->pco_GetStyleSheet());
  ASSERT_TRUE(CT_LocaleInfo::sb_SetUserDefaultLCID(0x0407));
  ASSERT_TRUE(CT_RTF_Xlate::sb_IsSemicolonListSeparator());
  CT_RTF_Xlate::sv_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), &o_Old, po_Target->pco_GetStyleSheet(),
                                       po_Doc->pco_GetFontTable(), po_Target->pco_GetFontTable());
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_RTF_Xlate::sn_ListSeparatorError);
  EXPECT_EQ(so_Sheet(po_Doc->pco_GetStyleSheet()), o_DocumentBefore);
  EXPECT_EQ(so_Sheet(po_Target->pco_GetStyleSheet()), o_TargetBefore);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  // An empty target stays empty; under a comma the same merge goes through.
  CT_RTF_StyleSheet o_Target;
  CT_RTF_Xlate::sv_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), nullptr, &o_Target, nullptr, nullptr);
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_RTF_Xlate::sn_ListSeparatorError);
  EXPECT_EQ(o_Target.n_GetStyles(), 0u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  ASSERT_TRUE(CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409));
  CT_RTF_Xlate::sv_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), nullptr, &o_Target, nullptr, nullptr);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(o_Target.n_GetStyles(), 4u);
}

// \snext is re-pointed for paragraph styles only; a character style keeps
// what it holds.
TEST_F(RTFXlate, NextStyleOfParagraphStylesOnly)
{
  auto po_Doc = po_Header("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s2\\snext3 Heading;}{\\s3\\snext3 Body;}"
                          "{\\*\\cs4\\snext3 Strong;}}}");
  auto po_Target = po_Header("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s8 Body;}{\\s9 Heading;}}}");
  const CT_RTF_StyleSheet o_Old(po_Doc->pco_GetStyleSheet());
  CT_RTF_Xlate::sv_MakeXlateStyleSheet(po_Doc->pco_GetStyleSheet(), &o_Old, po_Target->pco_GetStyleSheet(), nullptr,
                                       nullptr);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(so_Sheet(po_Doc->pco_GetStyleSheet()),
            "{\\stylesheet {\\s0 Normal;}{\\s9 \\snext8 Heading;}{\\s8 \\snext8 Body;}{\\cs10 \\snext3 Strong;}}");
}
