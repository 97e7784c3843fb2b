// Sentences of RTF documents read the way the file contexts read them: each
// paragraph parsed, cut into coarse segments by its TU markers, and every
// virgin segment cut into pieces and sentences under the default rules.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/FineSegmentFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// "|"-joined sentences of every virgin segment, a line per paragraph.
std::vector<std::string> ao_DocumentSentences(const std::string& o_Rtf, unsigned n_Language, unsigned* pn_Error)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  EXPECT_EQ(so.n_Error, 0u);
  const CT_RTF_Segmentator o_Rules(n_Language);
  std::vector<std::string> ao;
  *pn_Error = 0;
  for (const auto& po_Text : so.apo_Paragraphs)
  {
    CT_RTF_BuildCoarseSegments(nullptr, po_Text.get(), CT_RTF_CoarseSegment::es_None, 1, 0);
    std::string o_Line;
    for (CT_RTF_Mark* pco = po_Text->pco_OfGetMark(1, nullptr); pco; pco = po_Text->pco_OfGetMark(1, pco))
    {
      auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco);
      if (!pco_Segment || pco_Segment->eo_GetType() != CT_RTF_CoarseSegment::es_Virgin)
        continue;
      CT_RTF_BuildFineSegments o_Builder;
      o_Builder.v_SetDEFLANG(static_cast<int>(n_Language));
      o_Builder.v_SetStopCharacters(o_Rules.pcco_GetStopCharacters());
      o_Builder.pco_Build(po_Text.get(), nullptr, pco_Segment);
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      {
        *pn_Error = CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
        CT_ErrorManager::spco_ErrorManager->v_ClearError();
      }
      // The first piece of this segment follows its start position.
      CT_RTF_FineSegment* pco_First = nullptr;
      for (CT_RTF_Mark* pco_Next = po_Text->pco_OfGetMark(1, pco_Segment); pco_Next && !pco_First;
           pco_Next = po_Text->pco_OfGetMark(1, pco_Next))
        pco_First = pco_IsA<CT_RTF_FineSegment>(pco_Next);
      while (pco_First)
      {
        CT_RTF_FineSegment* pco_Last = o_Rules.pco_DetermineSegment(&pco_First, 0);
        if (!pco_Last)
          break;
        if (!o_Line.empty())
          o_Line += '|';
        o_Line += fine_test::o_Span(pco_First, pco_Last);
        pco_First = fine_test::pco_NextPiece(pco_Last);
      }
    }
    ao.push_back(o_Line);
  }
  return ao;
}
}  // namespace

TEST(DocumentSentences, VirginTextAroundUnitsAndTableCells)
{
  // A paragraph, a paragraph with a translated unit in the middle, and a
  // table cell as AbiWord writes it: after \cell two ignorable groups that
  // read as a paragraph of their own without a paragraph marker.
  const std::string o_Rtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
    "\\pard\\plain Ask Dr. Smith now. He knows.\\par\n"
    "\\pard\\plain Before it. {\\v\\{0>}Done.{\\v<\\}100\\{>}Fertig.{\\v<0\\}} After it. End\\par\n"
    "\\pard\\intbl In a cell. Two.\\cell{\\*\\abiendcell}{\\*\\abicellprops x}\\pard\\plain Last one.\\par}";
  unsigned n_Error = 0;
  const std::vector<std::string> ao = ao_DocumentSentences(o_Rtf, 0x0409, &n_Error);
  EXPECT_EQ(n_Error, 0u);
  ASSERT_GE(ao.size(), 3u);
  // The paragraph mark is passed over and stays after the last sentence.
  EXPECT_EQ(ao[0], "Ask Dr. Smith now.|He knows.");
  EXPECT_EQ(ao[1], "Before it.|After it.|End");
  EXPECT_EQ(ao[2], "In a cell.|Two.");
  std::string o_Rest;
  for (size_t n = 3; n < ao.size(); ++n)
    o_Rest += "[" + ao[n] + "]";
  EXPECT_EQ(o_Rest, "[][Last one.]") << "the cell groups make no sentence";
}

TEST(DocumentSentences, WhiteSpaceBeforeTheParagraphEndStaysOutsideTheLastSentence)
{
  // A last sentence that only the paragraph's end ends (a number and a
  // dot may be an ordinal, no stop at all) leaves its trailing blanks
  // outside, as a sentence a stop ends does: a translation put in its
  // place keeps them in the document.
  const struct
  {
    const char* qccz_Paragraph;
    const char* qccz_Sentences;
  } aso_Cases[] = {
    {"It had uid 37. ", "It had uid 37."},
    {"Four five. It had uid 37.  ", "Four five.|It had uid 37."},
    {"Open it now  ", "Open it now"},
    {"Four five. ", "Four five."},
  };
  for (const auto& so : aso_Cases)
  {
    unsigned n_Error = 0;
    const std::vector<std::string> ao = ao_DocumentSentences(
      std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain ") + so.qccz_Paragraph + "\\par}", 0x0409,
      &n_Error);
    EXPECT_EQ(n_Error, 0u) << so.qccz_Paragraph;
    ASSERT_FALSE(ao.empty()) << so.qccz_Paragraph;
    EXPECT_EQ(ao[0], so.qccz_Sentences) << so.qccz_Paragraph;
  }
}

TEST(DocumentSentences, ACommentAfterAStopEndsTheSentenceAndStandsApart)
{
  // A comment anchored right after a sentence's stop, as LibreOffice and
  // Word write it (Word marks the commented text with \atrfstart and
  // \atrfend as well): the sentence ends at its stop, so that it matches
  // the TM as it reads, and the comment is a unit of its own.
  const struct
  {
    const char* qccz_Paragraph;
    const char* qccz_Sentences;
  } aso_Cases[] = {
    {"Open the cover.{{\\*\\atnid }{\\*\\atnauthor Tina}\\chatn{\\*\\annotation{\\*\\atndate 7}Check this.}}"
     " Press the green button.",
     "Open the cover.|{AN}|Press the green button."},
    {"{\\*\\atrfstart 1}Open the cover.{\\*\\atrfend 1}{\\*\\atnid T}{\\*\\atnauthor Tina}\\chatn"
     "{\\*\\annotation{\\*\\atnref 1}Check this.} Press the green button.",
     "Open the cover.|{AN}|Press the green button."},
    {"Open the cover.{{\\*\\atnid }{\\*\\atnauthor Tina}\\chatn{\\*\\annotation{\\*\\atndate 7}Check this.}}",
     "Open the cover.|{AN}"},
  };
  for (const auto& so : aso_Cases)
  {
    unsigned n_Error = 0;
    const std::vector<std::string> ao = ao_DocumentSentences(
      std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain ") + so.qccz_Paragraph + "\\par}", 0x0409,
      &n_Error);
    EXPECT_EQ(n_Error, 0u) << so.qccz_Paragraph;
    ASSERT_FALSE(ao.empty()) << so.qccz_Paragraph;
    EXPECT_EQ(ao[0], so.qccz_Sentences) << so.qccz_Paragraph;
  }
}
