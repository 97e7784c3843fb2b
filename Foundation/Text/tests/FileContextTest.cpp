// The file contexts and the generic context: documents walked paragraph by
// paragraph and unit by unit, and written back.
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/tests/FileContextFixture.h"
#include "Foundation/Text/tests/FileContextWalk.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

#include <regex>

using namespace file_context_test;

namespace
{
const std::string so_Head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";

std::string o_Fixture(const char* qccz_Name)
{
  return o_ReadFile(std::string(QUELIX_TEXT_TEST_DATA) + "/documents/file-walk/" + qccz_Name);
}

// The text of a flat ODF file as make-file-walk.py takes it: the master
// styles and the body, one line per paragraph or heading without the
// blanks at its ends, tabs "\t", text:s blanks.
std::string o_FodtText(const std::string& o_Xml)
{
  std::string o_Parts;
  for (const char* qccz_Tag : {"office:master-styles", "office:body"})
  {
    const size_t n_Start = o_Xml.find(std::string("<") + qccz_Tag);
    const size_t n_End = o_Xml.find(std::string("</") + qccz_Tag + ">");
    if (n_Start != std::string::npos && n_End != std::string::npos && n_End > n_Start)
      o_Parts += o_Xml.substr(n_Start, n_End - n_Start);
  }
  std::string o = std::regex_replace(o_Parts, std::regex("<text:tab/>"), "\\t");
  std::string o_Spaced;
  std::smatch o_Match;
  const std::regex o_Space("<text:s text:c=\"(\\d+)\"/>");
  while (std::regex_search(o, o_Match, o_Space))
  {
    o_Spaced += o_Match.prefix().str() + std::string(std::stoul(o_Match[1].str()), ' ');
    o = o_Match.suffix().str();
  }
  o = o_Spaced + o;
  o = std::regex_replace(o, std::regex("<text:s/>"), " ");
  o = std::regex_replace(o, std::regex("</text:(p|h)>"), "\n");
  o = std::regex_replace(o, std::regex("<[^>]*>"), "");
  for (const auto& [qccz_Entity, qccz_Char] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
    o = std::regex_replace(o, std::regex(qccz_Entity), qccz_Char);
  std::string o_Out;
  std::istringstream o_Lines(o);
  for (std::string o_Line; std::getline(o_Lines, o_Line);)
  {
    const size_t n_First = o_Line.find_first_not_of(" \t\r");
    if (n_First == std::string::npos)
      continue;
    o_Out += o_Line.substr(n_First, o_Line.find_last_not_of(" \t\r") - n_First + 1) + "\n";
  }
  return o_Out;
}

// LibreOffice's reading of an RTF file as flat ODF; empty without soffice.
std::string o_SofficeFodt(const CT_Folder& o_Folder, const std::string& o_Name)
{
  if (std::system("command -v soffice > /dev/null 2>&1") != 0)
    return "";
  const std::string o_Command = "cd " + o_Folder.o_Path("") + " && HOME=" + o_Folder.o_Path("") +
                                " soffice --headless --convert-to fodt --outdir " + o_Folder.o_Path("fodt") + " " +
                                o_Name + " > /dev/null 2>&1";
  if (std::system(o_Command.c_str()) != 0)
    return "";
  return o_ReadFile(o_Folder.o_Path("fodt/" + o_Name.substr(0, o_Name.rfind('.')) + ".fodt"));
}

// The units of file-walk.rtf with footnotes on, in the order listed by hand.
const std::vector<std::string> sao_FixtureUnits = {
  "H:The page header.",
  "H:The page footer.",
  "The first sentence.",
  "The second sentence.",
  "A unit with a note{FN} inside it.",
  "N:The note body.",
  "N:Its second sentence.",
  "The unit after the note.",
  // the paragraph that is only a footnote reference: just its body
  "N:Only a reference stands before me.",
  "The second section starts here.",
  "It has an endnote{FN} too.",
  "N:The endnote body.",
  "Left cell.",
  "Right cell.",
  "The anchor paragraph of the box.",
  "B:Text in the box.",
  "The last paragraph.",
};

// The source's items upper-cased, as a target; the target's text kept.
void v_UpperTarget(CT_RTFFileContext* pco, std::vector<std::string>* pao_Targets)
{
  v_UpperCaseTarget(pco);
  pao_Targets->push_back(o_SegmentText(pco->pco_GetTarget()));
}
}  // namespace

// A LibreOffice document with a header and a footer, two sections, a table,
// a footnote, an endnote and a text box.
TEST(FileContextWalk, LibreOfficeDocumentUnitsComeOnceInOrder)
{
  CT_Folder o_Folder;
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Fixture("file-walk.rtf"));
  const st_Walk so = so_Walk(o_Folder.o_Path("in.rtf"), "", 1);
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_EQ(so.ao_Units, sao_FixtureUnits);
  EXPECT_EQ(o_Folder.ao_Names(), std::vector<std::string>{"in.rtf"}) << "no body file without an output";
  // The progress offsets rise to near the end of the file.
  EXPECT_TRUE(so.b_OffsetsRise);
  EXPECT_GT(so.n_Offset, o_Fixture("file-walk.rtf").size() - 100);
  EXPECT_LE(so.n_Offset, o_Fixture("file-walk.rtf").size());
}

TEST(FileContextWalk, LibreOfficeDocumentWrittenBackUnchanged)
{
  CT_Folder o_Folder;
  const std::string o_Original = o_Fixture("file-walk.rtf");
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Original);
  const st_Walk so = so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1);
  ASSERT_EQ(so.n_Error, 0u);
  EXPECT_EQ(so.ao_Units, sao_FixtureUnits);
  EXPECT_EQ(o_Folder.ao_Names(), (std::vector<std::string>{"in.rtf", "out.rtf"})) << "temporary files removed";
  const std::string o_Written = o_ReadFile(o_Folder.o_Path("out.rtf"));
  EXPECT_EQ(o_DocumentText(o_Written), o_DocumentText(o_Original));
  // The expected text is LibreOffice's reading of the original.
  const std::string o_Expected = o_Fixture("file-walk.text");
  EXPECT_EQ(o_FodtText(o_Fixture("file-walk.fodt")), o_Expected);
  const std::string o_Fodt = o_SofficeFodt(o_Folder, "out.rtf");
  if (o_Fodt.empty())
    GTEST_SKIP() << "soffice is not installed: LibreOffice's reading not compared";
  EXPECT_EQ(o_FodtText(o_Fodt), o_Expected);
}

TEST(FileContextWalk, EveryTargetSetReadsBackTagged)
{
  CT_Folder o_Folder;
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Fixture("file-walk.rtf"));
  std::vector<std::string> ao_Targets;
  const st_Walk so_Write = so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1,
                                   [&](CT_RTFFileContext* pco) { v_UpperTarget(pco, &ao_Targets); });
  ASSERT_EQ(so_Write.n_Error, 0u);
  EXPECT_EQ(so_Write.ao_Units, sao_FixtureUnits);
  std::vector<std::string> ao_Read;
  const st_Walk so_Read = so_Walk(o_Folder.o_Path("out.rtf"), "", 1, [&](CT_RTFFileContext* pco) {
    EXPECT_FALSE(pco->b_IsVirginSource()) << o_SegmentText(pco->pco_GetSource());
    ao_Read.push_back(o_SegmentText(pco->pco_GetTarget()));
  });
  EXPECT_EQ(so_Read.n_Error, 0u);
  EXPECT_EQ(so_Read.ao_Units.size(), sao_FixtureUnits.size());
  EXPECT_EQ(ao_Read, ao_Targets);
}

// Small documents: what is walked, and what is written back.
TEST(FileContextWalk, SmallDocuments)
{
  const struct
  {
    const char* qccz_Case;
    std::string o_Body;
    std::vector<std::string> ao_Units;
    std::vector<unsigned> an_Errors;
  } aso[] = {
    {"last paragraph without \\par",
     "\\pard One. Two.\\par\n\\pard Last one. Really.}",
     {"One.", "Two.", "Last one.", "Really."},
     {}},
    {"a marker error leaves the context open",
     "\\pard Good one.\\par\n\\pard Broken {\\v\\{0>}here.\\par\n\\pard After it.\\par}",
     {"Good one.", "After it."},
     {CT_RTF_BuildCoarseSegments::sn_NoSourceTargetDelimiter}},
    {"a unit tagged before",
     "\\pard {\\v\\{0>}Done.{\\v<\\}100\\{>}Fertig.{\\v<0\\}} Then new.\\par}",
     {"Done.", "Then new."},
     {}},
    {"text after a picture inside a sentence",
     "\\pard The sentence{\\*\\shppict{\\pict\\pngblip 0011}}{\\nonshppict{\\pict\\wmetafile8 0011}} here. "
     "Next one.\\par}",
     {"The sentence", "here.", "Next one."},
     {}},
    {"a header before the body",
     "\\sectd{\\header\\pard In the header.\\par}\\pard Body text.\\par\\sect\\sectd\\pard Second section.\\par}",
     {"H:In the header.", "Body text.", "Second section."},
     {}},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    CT_Folder o_Folder;
    const std::string o_Rtf = so_Head + so.o_Body;
    v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
    const st_Walk so_Walked = so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1);
    EXPECT_EQ(so_Walked.n_Error, 0u);
    EXPECT_EQ(so_Walked.ao_Units, so.ao_Units);
    EXPECT_EQ(so_Walked.an_Errors, so.an_Errors);
    const std::string o_Written = o_ReadFile(o_Folder.o_Path("out.rtf"));
    if (so.an_Errors.empty())
    {
      EXPECT_EQ(o_DocumentText(o_Written), o_DocumentText(o_Rtf));
      continue;
    }
    // The paragraph in error is written with its error mark, the rest as read.
    const std::string o_Text = o_DocumentText(o_Written);
    EXPECT_NE(o_Text.find("Good one.\n"), std::string::npos) << o_Text;
    EXPECT_NE(o_Text.find("\u00BB"), std::string::npos) << o_Text;
    EXPECT_NE(o_Text.find("here.\nAfter it.\n"), std::string::npos) << o_Text;
  }
}

// A paragraph past the bound is refused whole: the walk holds the error,
// writes the paragraph back as it was read and goes on with the next.
TEST(FileContextWalk, ParagraphPastTheBoundIsSkipped)
{
  std::string o_Long;
  for (unsigned n = 0; n < CT_TextContext::sn_MaxParagraphEnds; ++n)
    o_Long += "Go. ";
  CT_Folder o_Folder;
  const std::string o_Rtf = so_Head + "\\pard Good one.\\par\n\\pard Long: " + o_Long + "\\par\n\\pard After it.\\par}";
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
  const st_Walk so = so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1);
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_EQ(so.an_Errors, std::vector<unsigned>{CT_TextContext::sn_ParagraphTooLong});
  EXPECT_EQ(so.ao_Units, (std::vector<std::string>{"Good one.", "After it."}));
  EXPECT_EQ(o_DocumentText(o_ReadFile(o_Folder.o_Path("out.rtf"))), o_DocumentText(o_Rtf));
}

// A footnote body that ends without \par is walked and written back
// without one.
TEST(FileContextWalk, FootnoteBodyWithoutParagraphEnd)
{
  CT_Folder o_Folder;
  const std::string o_Rtf =
    so_Head + "\\pard Text{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Body one. Body two.} ends here.\\par}";
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
  const st_Walk so = so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1);
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_EQ(so.ao_Units, (std::vector<std::string>{"Text{FN} ends here.", "N:Body one.", "N:Body two."}));
  const std::string o_Written = o_ReadFile(o_Folder.o_Path("out.rtf"));
  EXPECT_EQ(o_DocumentText(o_Written), o_DocumentText(o_Rtf));
  const std::regex o_Par("\\\\par[^a-z]");
  EXPECT_EQ(std::distance(std::sregex_iterator(o_Written.begin(), o_Written.end(), o_Par), std::sregex_iterator()), 1)
    << "only the paragraph's own \\par: " << o_Written;
}

unsigned n_ParItems(const CT_RTF_Text& o_Text)
{
  static const unsigned sh_PAR = CT_RTF_Control::sh_GetControl("par");
  unsigned n_Count = 0;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<const CT_RTF_SpecialItem>(o_Text.pco_AtGetItem(n)))
      n_Count += pcco->h_GetControl() == sh_PAR ? 1 : 0;
  return n_Count;
}

// Marker errors are marked in the error style, in footnote bodies too, and
// the walk goes on.
TEST(FileContextWalk, MarkerErrorsInTheErrorStyle)
{
  CT_Folder o_Folder;
  const std::string o_Rtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\*\\cs30\\cf6 quelixError;}}\n"
    "\\pard Text{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Body <0\\} broken.\\par} goes on.\\par\n"
    "\\pard Broken {\\v\\{0>}here.\\par\n\\pard After it.\\par}";
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
  const st_Walk so =
    so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1, v_Leave, [](CT_RTFFileContext* pco) {
      pco->v_SetErrorFormatting(pco->pco_GetNewHeader()->pco_GetStyleSheet()->pco_GetStyle(u"quelixError"));
    });
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_EQ(so.an_Errors, (std::vector<unsigned>{CT_RTF_BuildCoarseSegments::sn_NoStartOfMainsegment,
                                                 CT_RTF_BuildCoarseSegments::sn_NoSourceTargetDelimiter}));
  EXPECT_EQ(so.ao_Units, (std::vector<std::string>{"Text{FN} goes on.", "After it."}));
  const std::string o_Written = o_ReadFile(o_Folder.o_Path("out.rtf"));
  const std::regex o_Mark("\\\\cs30\\\\cf6 \\\\'(ab|bb)");
  EXPECT_EQ(std::distance(std::sregex_iterator(o_Written.begin(), o_Written.end(), o_Mark), std::sregex_iterator()), 2)
    << o_Written;
}

// A document whose styles were renumbered while it was worked on (as a
// memory's style sheet does: character styles take its numbers, paragraph
// styles move past them) and which gained a style under a number the
// document uses is written back with its own numbers; the gained style gets
// a free one. A paragraph after \plain keeps its style's font and size.
TEST(FileContextWalk, StylesWrittenBackWithTheDocumentsNumbers)
{
  CT_Folder o_Folder;
  const std::string o_Rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}"
                            "{\\stylesheet{\\s0\\fs20 Normal;}{\\s1\\sbasedon0\\snext0\\f1\\fs32 Heading;}"
                            "{\\*\\cs2\\b Strong;}}\n"
                            "\\pard\\plain \\s1 Title\\par\n\\pard\\plain Body {\\cs2\\b word} here.\\par}";
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
  const st_Walk so =
    so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1, v_Leave, [](CT_RTFFileContext* pco) {
      const unsigned h_S = CT_RTF_Control::sh_GetKnownControl("s");
      const unsigned h_CS = CT_RTF_Control::sh_GetKnownControl("cs");
      CT_RTF_StyleSheet* pco_Sheet = pco->pco_GetNewHeader()->pco_GetStyleSheet();
      pco_Sheet->pco_GetStyle(u"Heading")->v_SetStyleControlValue(h_S, 9);
      pco_Sheet->pco_GetStyle(u"Strong")->v_SetStyleControlValue(h_CS, 7);
      auto* pco_Added = new CT_RTF_Style;
      pco_Added->v_SetName(u"Added", 5);
      pco_Added->v_SetStyleControlValue(h_CS, 1);
      pco_Sheet->v_AtTakeStyle(0, pco_Added);
    });
  ASSERT_EQ(so.n_Error, 0u);
  const std::string o_Written = o_ReadFile(o_Folder.o_Path("out.rtf"));
  EXPECT_EQ(o_Written, "{\\rtf1 \\ansi\\deff0\\deflang0 \r\n{\\fonttbl \r\n{\\f0 \\fcharset0 Times;}\r\n"
                       "{\\f1 \\fcharset0 Arial;}}\r\n{\\stylesheet \r\n{\\s0 \\fs20 Normal;}\r\n"
                       "{\\s1 \\sbasedon0\\snext0 \\f1\\fs32 Heading;}\r\n{\\cs2 \\b Strong;}\r\n{\\cs10 Added;}}\r\n"
                       "\r\n\r\n\\pard\\s1 \\plain \\f1\\fs32 \r\nTitle\\par \r\n\\pard \\plain \\fs20 \r\nBody \r\n"
                       "{\\cs2\\b word\r\n} here.\\par }");
}

// The generic context over texts in memory.
TEST(GenericContextWalk, ParagraphsOfAText)
{
  const struct
  {
    const char* qccz_Case;
    const char* qccz_Rtf;
    unsigned n_Paragraphs;
    std::vector<std::string> ao_Units;
  } aso[] = {
    {"terminators only", "\\par\\par\\cell\\par", 0, {}},
    {"consecutive \\par", "One.\\par\\par\\par Two.\\par", 2, {"One.", "Two."}},
    {"no \\par at the end", "One. Two.", 1, {"One.", "Two."}},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_RTF_Text o_Text;
    ASSERT_TRUE(CT_RTF_ParseParagraph::sb_ParseFragment(so.qccz_Rtf, &o_Text, 1033, nullptr, nullptr, nullptr, 0));
    const unsigned n_Pars = n_ParItems(o_Text);
    CT_GenericContext o_Context;
    o_Context.pco_GetSegmentator()->v_Set(1033u);
    o_Context.v_SetSourceDEFLANG(1033);
    o_Context.v_Open(&o_Text, 1);
    unsigned n_Paragraphs = 0;
    std::vector<std::string> ao_Units;
    while (o_Context.vb_GetNextParagraph(1))
    {
      ++n_Paragraphs;
      while (o_Context.vb_GetNextUnit())
        ao_Units.push_back(o_SegmentText(o_Context.pco_GetSource()));
    }
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    EXPECT_EQ(n_Paragraphs, so.n_Paragraphs);
    EXPECT_EQ(ao_Units, so.ao_Units);
    o_Context.v_Close();
    // The \par appended for the last paragraph is gone again.
    EXPECT_EQ(n_ParItems(o_Text), n_Pars);
    EXPECT_TRUE(o_Text.b_IsValid());
  }
}

// A table as AbiWord writes it (two ignorable groups after every cell, which
// read as a paragraph without a paragraph marker) is walked to its end.
TEST(FileContextWalk, AbiWordTableToTheEnd)
{
  CT_Folder o_Folder;
  const std::string o_Rtf = so_Head + "\\pard\\plain Before the table.\\par\n"
                                      "\\trowd\\cellx3000\\cellx6000\n"
                                      "\\pard\\intbl In a cell. Two.\\cell{\\*\\abiendcell}{\\*\\abicellprops x}\n"
                                      "\\pard\\intbl Second cell.\\cell{\\*\\abiendcell}{\\*\\abicellprops y}\\row\n"
                                      "\\pard\\plain Last one.\\par}";
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
  const st_Walk so = so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1);
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_EQ(so.ao_Units,
            (std::vector<std::string>{"Before the table.", "In a cell.", "Two.", "Second cell.", "Last one."}));
  EXPECT_EQ(o_DocumentText(o_ReadFile(o_Folder.o_Path("out.rtf"))), o_DocumentText(o_Rtf));
}

// A walk stopped early (a user's cancel): the output still holds the whole
// document, the rest written as it was read.
TEST(FileContextWalk, StoppedWalkWritesTheRestUnchanged)
{
  CT_Folder o_Folder;
  const std::string o_Rtf = o_Fixture("file-walk.rtf");
  v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
  CT_WinFile o_In(o_Folder.o_Path("in.rtf").c_str());
  CT_WinFile o_Out(o_Folder.o_Path("out.rtf").c_str());
  {
    CT_RTFFileContext o_Context;
    v_Configure(&o_Context);
    o_Context.vv_Open(&o_In, &o_Out, 1);
    for (int n = 0; n < 5 && o_Context.vb_GetNextParagraph(1); ++n)
      while (o_Context.vb_GetNextUnit())
        v_Leave(&o_Context);
    o_Context.vv_Close(0, 0);
  }
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(o_DocumentText(o_ReadFile(o_Folder.o_Path("out.rtf"))), o_DocumentText(o_Rtf));
  EXPECT_EQ(o_Folder.ao_Names(), (std::vector<std::string>{"in.rtf", "out.rtf"}));
}

// A drawing object (here a text box's anchor) where a sentence may end
// stands between sentences, as a picture does: the sentence before it is
// stored as it would be without it, so that it matches its translation,
// and the box's own text is walked after the paragraph's units. One inside
// a sentence stays in it. LibreOffice's RTF of the same boxes from a Word
// document (each in a SHAPE field at its paragraph's end) and from an
// OpenDocument text (each where it is anchored), written back unchanged.
TEST(FileContextWalk, DrawingObjectsStandBetweenSentences)
{
  const struct
  {
    const char* qccz_File;
    std::vector<std::string> ao_Units;
    const char* qccz_HoldsObject;  // the one unit that keeps its object, or null
  } aso[] = {
    {"box-anchors-docx.rtf",
     {"Open the cover of the printer.", "Then close the lid.", "B:Press the green button.",
      "Wait until the display shows the main menu.", "B:Box at the start.", "The light turns green.", "B:In line.",
      "The paper is out.", "B:Box at the end."},
     nullptr},
    {"box-anchors-odt.rtf",
     {"Open the cover of the printer.", "Then close the lid.", "B:Press the green button.",
      "Wait until the display shows the main menu.", "B:Box at the start.", "The light turns green.", "B:In line.",
      "The paper is out.", "B:Box at the end."},
     "The light turns"},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_File);
    CT_Folder o_Folder;
    const std::string o_Rtf = o_Fixture(so.qccz_File);
    v_WriteFile(o_Folder.o_Path("in.rtf"), o_Rtf);
    std::vector<std::string> ao_Stored;
    const st_Walk so_Walked =
      so_Walk(o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1, [&](CT_RTFFileContext* pco) {
        const CT_RTF_CoarseSegment* pcco = pco->pco_GetSource();
        CT_MemoryOutput o_Out;
        CT_RTF_EmitDatabase(o_Out, pcco->pco_GetText(), text_context::n_Start(pcco) + 1, text_context::n_End(pcco) - 1,
                            1);
        ao_Stored.emplace_back(o_Out.o_GetBytes());
        v_Leave(pco);
      });
    EXPECT_EQ(so_Walked.n_Error, 0u);
    EXPECT_EQ(so_Walked.ao_Units, so.ao_Units);
    ASSERT_EQ(ao_Stored.size(), so.ao_Units.size());
    for (size_t n = 0; n < ao_Stored.size(); ++n)
    {
      const bool b_Holds =
        ao_Stored[n].find("\\shp") != std::string::npos || ao_Stored[n].find("SHAPE") != std::string::npos;
      const bool b_Expected = so.qccz_HoldsObject && so.ao_Units[n].starts_with(so.qccz_HoldsObject);
      EXPECT_EQ(b_Holds, b_Expected) << ao_Stored[n];
    }
    EXPECT_EQ(o_DocumentText(o_ReadFile(o_Folder.o_Path("out.rtf"))), o_DocumentText(o_Rtf));
  }
}
