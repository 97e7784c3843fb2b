// The coarse segments of a document read with rtf_document::v_Read: every
// paragraph and, below it, the content of every group (a footnote's text,
// a hyperlink's result, a text box) segmented each on its own, the way the
// file contexts walk a document. Shared by the tests and rtf-probe.
//
// Segmenting changes the texts (markers become positions, a bare item
// bounds each). Groups are walked with an explicit stack, never by
// recursion.
#pragma once

#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rtf_units
{
struct st_Segment
{
  unsigned n_Paragraph;  // 1-based
  std::string o_Groups;  // the IDs (or destination words) of the groups it lies in: "FN", "HYPERLINK/fldrslt"
  CT_RTF_CoarseSegment::et_Type eo_Type;
  unsigned n_Number;
  unsigned n_Similarity;
  std::u16string o_Text;  // its plain text; a group as "{ID}"
};

struct st_Units
{
  std::vector<st_Segment> aso_Segments;
  unsigned n_Error = 0;  // the first marker error, 0 none
  unsigned n_ErrorParagraph = 0;
};

inline std::string o_GroupName(const CT_RTF_Group* pcco)
{
  if (*pcco->qccz_GetID())
    return pcco->qccz_GetID();
  const CT_RTF_Control* pcco_Control = CT_RTF_Control::spcco_GetControl(pcco->h_GetControl());
  return pcco_Control ? pcco_Control->qccz_GetText() : "{}";
}

// The plain text between the segment's two positions (CT_RTF_Text2Plain,
// groups as "{ID}").
inline std::u16string o_SegmentText(const CT_RTF_CoarseSegment* pcco)
{
  const unsigned n_From = pcco->n_InGetPosition(1) + 1;
  const unsigned n_To = pcco->n_InGetPosition(2) - 1;
  if (n_To < n_From)
    return u"";
  CT_UString o;
  CT_RTF_Text2Plain().v_Emit(pcco->pco_GetText(), n_From, n_To, &o, 1, 0);
  return std::u16string(o.o_GetText());
}

// Segments one paragraph and the contents of its groups, then adds their
// coarse segments in walk order (a text's own before those of its groups).
// The texts are listed only after every one is segmented, so that a
// segment's text shows its groups' contents without markers.
inline void v_SegmentParagraph(CT_RTF_Text* pco_Paragraph, unsigned n_Paragraph, st_Units* pso)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  std::vector<std::pair<CT_RTF_Text*, std::string>> ao_Texts;
  std::vector<std::pair<CT_RTF_Text*, std::string>> ao_Stack = {{pco_Paragraph, ""}};
  while (!ao_Stack.empty())
  {
    auto [pco_Text, o_Groups] = ao_Stack.back();
    ao_Stack.pop_back();
    ao_Texts.push_back({pco_Text, o_Groups});
    pco_Errors->v_ClearError();
    CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_None, 1, 0);
    if (pco_Errors->b_IsPending() && pso->n_Error == 0)
    {
      pso->n_Error = pco_Errors->n_GetErrorCode();
      pso->n_ErrorParagraph = n_Paragraph;
    }
    pco_Errors->v_ClearError();
    // The groups' contents next, in text order.
    for (unsigned n = pco_Text->n_GetItems(); n > 0; --n)
      if (auto* pco_Group =
            static_cast<CT_RTF_Group*>(pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
        if (!pco_Group->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
          ao_Stack.push_back(
            {pco_Group->pcco_GetContent(), (o_Groups.empty() ? "" : o_Groups + "/") + o_GroupName(pco_Group)});
  }
  for (const auto& [pcco_Text, o_Groups] : ao_Texts)
    for (const CT_RTF_Mark* pcco = pcco_Text->pco_OfGetMark(1, nullptr); pcco; pcco = pcco_Text->pco_OfGetMark(1, pcco))
      if (const auto* pcco_Segment =
            static_cast<const CT_RTF_CoarseSegment*>(pcco->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType())))
        pso->aso_Segments.push_back({n_Paragraph, o_Groups, pcco_Segment->eo_GetType(), pcco_Segment->n_GetNumber(),
                                     pcco_Segment->n_GetSimilarity(), o_SegmentText(pcco_Segment)});
}

// Every paragraph of a document read with rtf_document::v_Read.
inline st_Units so_Segment(std::vector<std::unique_ptr<CT_RTF_Text>>* papo_Paragraphs)
{
  st_Units so;
  for (size_t n = 0; n < papo_Paragraphs->size(); ++n)
    v_SegmentParagraph((*papo_Paragraphs)[n].get(), static_cast<unsigned>(n + 1), &so);
  return so;
}

inline std::string o_Utf8(std::u16string_view o)
{
  return std::string(CT_CString(o, 65001).o_GetText());
}

// One line: "source 0 (87) Hallo", "target 1 Fußnote".
inline std::string o_Line(const st_Segment& so)
{
  std::string o = std::string(CT_RTF_CoarseSegment::sqccz_GetTypeName(so.eo_Type)) + " " + std::to_string(so.n_Number);
  if (so.eo_Type == CT_RTF_CoarseSegment::es_Source && so.n_Number == 0)
    o += " (" + std::to_string(so.n_Similarity) + ")";
  return o + " " + o_Utf8(so.o_Text);
}
}  // namespace rtf_units
