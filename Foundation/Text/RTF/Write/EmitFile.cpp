// Document text with closed TU markers (EmitFile.h).
#include "Foundation/Text/RTF/Write/EmitFile.h"

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <string>

// Writes a range of text as document RTF in which the positions of coarse segments turn into unit
// markers, all from within the constructor. The walk started by vv_Emit calls back into the
// overrides here, which add line breaks or markers and leave string items and groups to the base
// rules. The style map and the document-run setting have to be in place before that walk, since it
// writes as it goes.
CT_RTF_EmitFile::CT_RTF_EmitFile(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                                 const CT_RTF_Formatting* pcco_TagFormatting, CT_RTF_StyleNumbers* pco_StyleNumbers)
  : CT_RTF_Emit(o_Output), m_pcco_TagFormatting(pcco_TagFormatting)
{
  v_SetStyleNumbers(pco_StyleNumbers);
  v_SetDocumentRuns(true);
  v_Append("\r\n", 2);
  vv_Emit(pcco_Text, n_From, n_To);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_RTF_EmitFile::vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item)
{
  v_Append("\r\n", 2);
  CT_RTF_Emit::vv_EmitStringItem(pcco_Item);
}

void CT_RTF_EmitFile::vv_EmitGroup(const CT_RTF_Group* pcco_Group)
{
  v_Append("\r\n", 2);
  CT_RTF_Emit::vv_EmitGroup(pcco_Group);
}

void CT_RTF_EmitFile::vv_EmitPosition(const CT_RTF_Position* pcco_Position)
{
  const CT_RTF_CoarseSegment* pcco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position);
  if (pcco_Segment == nullptr)
    return;
  // Mark position 1 is the segment's start; any other is taken as its end.
  const bool b_Start = pcco_Position->n_GetMarkPosition() == 1;
  const CT_RTF_Controls* pcco_Words = pcco_Segment->pco_GetFormatting()->pcco_GetControls();
  // A number other than 0 decides alone, whatever the type: number 3 gives \{3> and <3\}.
  if (pcco_Segment->n_GetNumber() != 0)
  {
    const std::string o_Number = std::to_string(pcco_Segment->n_GetNumber());
    v_EmitTag((b_Start ? "\\{" + o_Number + ">" : "<" + o_Number + "\\}").c_str(), m_pcco_TagFormatting);
    return;
  }
  switch (pcco_Segment->eo_GetType())
  {
  case CT_RTF_CoarseSegment::es_Source:
    v_CloseFormatting();
    if (b_Start)
    {
      v_EmitTag("\\{0>", m_pcco_TagFormatting);
      v_Append("{\\v ");
      v_EmitControls(pcco_Words);
      return;
    }
    v_Append("}", 1);
    v_EmitTag(("<\\}" + std::to_string(pcco_Segment->n_GetSimilarity()) + "\\{>").c_str(), m_pcco_TagFormatting);
    v_Append("\r\n", 2);
    return;
  case CT_RTF_CoarseSegment::es_Target:
    if (b_Start)
    {
      v_Append("{", 1);
      v_EmitControls(pcco_Words);
      return;
    }
    v_CloseFormatting();
    v_Append("}", 1);
    v_EmitTag("<0\\}", m_pcco_TagFormatting);
    return;
  // Start and end run the same test, so a brace that is opened is also closed. Positions 5 and 6
  // have nothing between them (5 + 1 >= 6) and are skipped; 5 and 7 hold one item and pass.
  case CT_RTF_CoarseSegment::es_Virgin:
  {
    // Only a stretch with formatting and at least one item gets a group.
    if (pcco_Words->n_GetItems() == 0 || pcco_Segment->n_InGetPosition(1) + 1 >= pcco_Segment->n_InGetPosition(2))
      return;
    v_CloseFormatting();
    v_Append(b_Start ? "\r\n{" : "}\r\n");
    if (b_Start)
      v_EmitControls(pcco_Words);
    return;
  }
  default:
    return;
  }
}
