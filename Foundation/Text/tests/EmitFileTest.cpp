// The transfer-file writer: a closed TU with sub-segments as bytes (CR LF
// places, markers in the tag formatting, the source hidden), and texts with
// TUs written, read and segmented again into the same units.
#include "Foundation/Text/RTF/Write/EmitFile.h"
#include "Foundation/Text/tests/DocumentUnits.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using namespace rtf_paragraph_test;

namespace
{
CT_RTF_Formatting o_Words(std::initializer_list<std::pair<const char*, int>> ao)
{
  CT_RTF_Formatting o;
  for (const auto& [qccz, i] : ao)
    o.n_TakeItem(CT_RTF_Control::sh_GetKnownControl(qccz), i, nullptr);
  return o;
}

// The fragment read and segmented as a document paragraph; its units one a
// line, or the marker error.
std::string o_Segment(std::string_view o_Rtf, CT_RTF_Text* pco_Text)
{
  o_Read(o_Rtf, pco_Text);
  rtf_units::st_Units so;
  rtf_units::v_SegmentParagraph(pco_Text, 1, &so);
  std::string o;
  if (so.n_Error != 0)
  {
    o += 'E';
    o += std::to_string(so.n_Error);
    o += '\n';
  }
  for (const rtf_units::st_Segment& so_Segment : so.aso_Segments)
    o += rtf_units::o_Line(so_Segment) + "\n";
  return o;
}

std::string o_Written(const CT_RTF_Text* pcco_Text, const CT_RTF_Formatting* pcco_Tag)
{
  CT_MemoryOutput o_Out;
  CT_RTF_EmitFile(o_Out, pcco_Text, 1, pcco_Text->n_GetItems(), pcco_Tag);
  return std::string(o_Out.o_GetBytes());
}
}  // namespace

TEST(RTFEmitFileTest, WritesAClosedUnitWithItsSubSegments)
{
  CT_RTF_Text o_Text;
  const std::string o_Units =
    o_Segment("In \\{0>{\\b Hallo}\\{1>{\\i x}<1\\}<\\}87\\{>Hello \\{1>y<1\\}<0\\} out", &o_Text);
  EXPECT_EQ(o_Units, "virgin 0 In \nsource 0 (87) Hallox\nsource 1 x\ntarget 0 Hello y\ntarget 1 y\nvirgin 0  out\n");
  const CT_RTF_Formatting o_Tag = o_Words({{"cs", 20}, {"v", 1}});
  const std::string o_File = o_Written(&o_Text, &o_Tag);
  EXPECT_EQ(o_File, "\r\n\\plain "
                    "\r\nIn "
                    "\r\n{\\plain \\cs20\\v \\{0>}{\\v "
                    // A sub-segment's tag leaves the open group open around it.
                    "\r\n{\\b Hallo"
                    "\r\n{\\plain \\cs20\\v \\{1>}"
                    "\r\n}{\\i x"
                    "\r\n{\\plain \\cs20\\v <1\\}}}}"
                    "\r\n{\\plain \\cs20\\v <\\}87\\{>}\r\n"
                    "{"
                    "\r\nHello "
                    "\r\n{\\plain \\cs20\\v \\{1>}"
                    "\r\ny"
                    "\r\n{\\plain \\cs20\\v <1\\}}}"
                    "\r\n{\\plain \\cs20\\v <0\\}}"
                    "\r\n out");
  // Read and segmented again: the same units.
  CT_RTF_Text o_Again;
  EXPECT_EQ(o_Segment(o_File, &o_Again), o_Units) << o_File;

  // Formatting given to the segments opens their groups; virgin text gets
  // a group of its own only with words and at least one item.
  const CT_RTF_Formatting o_None;
  for (unsigned n = 1; n <= o_Text.n_GetPositions(); ++n)
  {
    auto* pco = CT_RTF_CoarseSegment::spco_OfPosition(o_Text.pco_AtGetPosition(n));
    if (pco != nullptr && pco->n_GetNumber() == 0)
      pco->v_SetFormatting(pco->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin ? &o_Tag : &o_None);
  }
  const CT_RTF_Formatting o_Font = o_Words({{"f", 1}});
  CT_RTF_CoarseSegment::spco_OfPosition(o_Text.pco_AtGetPosition(3))->v_SetFormatting(&o_Font);
  const std::string o_Formatted = o_Written(&o_Text, nullptr);
  EXPECT_EQ(o_Formatted.substr(0, 60),
            "\r\n\\plain \r\n{\\cs20\\v \r\nIn }\r\n\r\n{\\plain \\{0>}{\\v \\f1 \r\n{\\b Hal")
    << o_Formatted;
  EXPECT_NE(o_Formatted.find("\r\n{\\cs20\\v \r\n out}\r\n"), std::string::npos) << o_Formatted;
}

TEST(RTFEmitFileTest, UnitsInGroupsAndAroundFieldsReadBack)
{
  const char* const aqccz[] = {
    "a\\chftn{\\footnote \\chftn \\{0>Fu\\'dfnote<\\}0\\{>Footnote<0\\}}b",
    "See {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt \\{0>die Seite<\\}95\\{>the site<0\\}}}.",
    "\\{0>Eins.<\\}100\\{>One.<0\\}\\tab \\{0>Zwei.<\\}75\\{>Two.<0\\}",
  };
  const CT_RTF_Formatting o_Tag = o_Words({{"v", 1}});
  for (const char* qccz : aqccz)
  {
    CT_RTF_Text o_Text, o_Again;
    const std::string o_Units = o_Segment(qccz, &o_Text);
    EXPECT_NE(o_Units.find("source 0"), std::string::npos) << qccz;
    const std::string o_File = o_Written(&o_Text, &o_Tag);
    EXPECT_EQ(o_Segment(o_File, &o_Again), o_Units) << qccz << "\n" << o_File;
  }
}

TEST(RTFEmitFileTest, GeneratedUnitLayoutsReadBack)
{
  // Paragraphs of virgin text and TUs with random match values, formatted
  // runs and footnote sub-segments, written with closed markers and
  // segmented again: the same units, numbers and match values.
  static const char* const saqccz_Text[] = {"Text ", "{\\b bold} ", "{\\i x}", "a\\{b\\}", "\\'e4 ", "\\tab "};
  std::mt19937 o_Random(3636);
  const CT_RTF_Formatting o_Tag = o_Words({{"v", 1}});
  const auto o_Some = [&] { return std::string(saqccz_Text[o_Random() % std::size(saqccz_Text)]); };
  for (int i = 0; i < 150; ++i)
  {
    std::string o_Rtf;
    for (unsigned n_Unit = 1 + o_Random() % 4; n_Unit > 0; --n_Unit)
    {
      if (o_Random() % 2 == 0)
        o_Rtf += o_Some();
      std::string ao_Sides[2];
      for (std::string& o_Side : ao_Sides)
      {
        o_Side = o_Some();
        unsigned n_Sub = 0;
        while (o_Random() % 3 == 0)
        {
          const std::string o_Number = std::to_string(++n_Sub);
          const std::string o_Note = o_Some();
          o_Side += "\\{" + o_Number + ">\\chftn{\\footnote \\chftn " + o_Note + "}<" + o_Number + "\\}";
          o_Side += o_Some();
        }
      }
      o_Rtf += "\\{0>" + ao_Sides[0] + "<\\}" + std::to_string(o_Random() % 101) + "\\{>" + ao_Sides[1] + "<0\\}";
    }
    o_Rtf += o_Some();
    CT_RTF_Text o_Text, o_Again;
    const std::string o_Units = o_Segment(o_Rtf, &o_Text);
    ASSERT_EQ(o_Units.find('E'), std::string::npos) << o_Rtf << "\n" << o_Units;
    const std::string o_File = o_Written(&o_Text, &o_Tag);
    ASSERT_EQ(o_Segment(o_File, &o_Again), o_Units) << o_Rtf << "\n" << o_File;
  }
}

// A drawing object's destinations are names and values: written without a
// formatting group inside them, whatever formatting the run around them
// has, so a reader still finds the object; the text of a text box inside
// one keeps its formatting.
TEST(RTFEmitFileTest, DrawingObjectsGetNoFormattingGroupsInside)
{
  CT_RTF_Text o_Text;
  o_Read("\\pard\\plain \\f1\\fs20 {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 75}}"
         "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip 89504e}}}}}Logo.\\par "
         "\\pard\\plain \\b {\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard\\plain \\i Box.\\par}}}"
         "{\\*\\shppict{\\pict\\pngblip 0a}}{\\nonshppict{\\pict\\wmetafile8 0b}}Text.\\par ",
         &o_Text);
  EXPECT_EQ(
    o_Written(&o_Text, nullptr),
    "\r\n\\pard \\plain \\f1\\fs20 \r\n{\\shp \r\n{\\*\\shpinst \\shpleft0 \r\n{\\sp \r\n{\\sn \r\nshapeType}"
    "\r\n{\\sv \r\n75}}\r\n{\\sp \r\n{\\sn \r\npib}\r\n{\\sv \r\n{\\pict \\pngblip \r\n89504e}}}}}\r\nLogo.\\par "
    "\\pard \\plain \\b \r\n{\\shp \r\n{\\*\\shpinst \r\n{\\sp \r\n{\\sn \r\nshapeType}\r\n{\\sv \r\n202}}"
    "\r\n{\\shptxt \\pard \\plain \\i \r\nBox.\\par }}}\r\n"
    "\r\n{\\*\\shppict \r\n{\\pict \\pngblip \r\n0a}}\r\n{\\nonshppict \r\n{\\pict \\wmetafile8 \r\n0b}}\r\nText.\\par ");
}

// Word processors read a run's associated words (\afs, \ab ...) by the
// direction word before them: after the paragraph's \ltrch, a bare \afs24
// is taken for the western size. The document writer puts them after a
// \rtlch of the run's own and goes back with \ltrch before the western
// words; the run keeps its direction. Read back, the words are the same.
TEST(RTFEmitFileTest, AssociatedWordsStandAfterARightToLeftWord)
{
  const std::pair<const char*, const char*> aao[] = {
    // A heading as Writer writes it: the runs differ only in \afs. The
    // reader puts the paragraph's \afs36 before its direction words and
    // leaves \afs24 in the second run without one.
    {"\\pard\\plain \\rtlch\\afs36\\ltrch\\f2\\fs36 Head{\\rtlch\\afs24\\ltrch\\f2\\fs36 er}",
     "\r\n\\pard \\plain \\rtlch\\afs36\\ltrch\\f2\\fs36 \r\nHead\r\n{\\rtlch\\afs24\\ltrch er}"},
    // Western words go after the \ltrch.
    {"\\pard\\plain \\rtlch\\afs36\\ltrch\\fs36 A{\\afs24\\b b}{\\rtlch\\afs20\\ltrch\\i c}",
     "\r\n\\pard \\plain \\rtlch\\afs36\\ltrch\\fs36 \r\nA\r\n{\\rtlch\\afs24\\ltrch\\b b\r\n}"
     "{\\rtlch\\afs20\\ltrch\\i c}"},
    // A right-to-left paragraph: its runs stay right-to-left.
    {"\\pard\\plain \\ltrch\\fs24\\rtlch\\afs24 A{\\afs28 b}{\\afs28\\b c}",
     "\r\n\\pard \\plain \\rtlch\\afs24\\ltrch\\fs24\\rtlch \r\nA\r\n{\\rtlch\\afs28 b\r\n}"
     "{\\rtlch\\afs28\\ltrch\\b\\rtlch c}"},
    // The paragraph's own words as well.
    {"\\pard\\plain \\afs36\\fs36 A", "\r\n\\pard \\plain \\rtlch\\afs36\\ltrch\\fs36 \r\nA"},
  };
  for (const auto& [qccz_Rtf, qccz_Written] : aao)
  {
    CT_RTF_Text o_Text, o_Again;
    o_Read(qccz_Rtf, &o_Text);
    const std::string o_File = o_Written(&o_Text, nullptr);
    EXPECT_EQ(o_File, qccz_Written) << qccz_Rtf;
    o_Read(o_File, &o_Again);
    EXPECT_TRUE(o_Text.b_IsSimilar(&o_Again, CT_RTF_Text::es_CompareAll)) << qccz_Rtf << "\n" << o_File;
  }
  // Other writers (the stored text of a translation memory) keep the words
  // as the text has them.
  CT_RTF_Text o_Text;
  o_Read(aao[0].first, &o_Text);
  CT_MemoryOutput o_Out;
  CT_RTF_Emit(o_Out).vv_Emit(&o_Text, 1, o_Text.n_GetItems());
  EXPECT_EQ(o_Out.o_GetBytes(), "\\pard \\plain \\afs36\\rtlch\\ltrch\\f2\\fs36 Head{\\afs24 er}");
}
