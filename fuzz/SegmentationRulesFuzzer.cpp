// Fuzz target for the segmentation rules text.
//
// The input is read as UTF-16 (byte pairs, low byte first). Whatever it
// holds, the rules read from it must write a text that reads back to the
// same rules, stop characters and file names, and that text must write
// back unchanged.
//
// The same input then makes a paragraph (its units 1 to 4 stand for a TAG,
// an EXTERNAL, a POPUP and a picture group, the rest is text), which is cut
// into pieces with the rules' stops and into sentences by the rules: the
// text must stay sound, every sentence must run forward and the walk must
// end.
#include "FuzzSupport.h"
#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool sb_SameRule(const CT_RTF_Segmentator::st_Rule* a, const CT_RTF_Segmentator::st_Rule* b)
{
  return a->o_Name.o_GetText() == b->o_Name.o_GetText() &&
         a->o_StopCharacters.o_GetText() == b->o_StopCharacters.o_GetText() && a->i_Exception == b->i_Exception &&
         a->n_LeadingCharacters == b->n_LeadingCharacters && a->n_LeadingWords == b->n_LeadingWords &&
         a->n_TrailingWhiteSpace == b->n_TrailingWhiteSpace && a->n_NumberOfDots == b->n_NumberOfDots &&
         std::memcmp(a->an_Conditions, b->an_Conditions, sizeof a->an_Conditions) == 0;
}
void sv_TakePosition(CT_RTF_Text* pco_Text, CT_RTF_Mark* pco_Mark, unsigned n_Slot)
{
  auto* pco = new CT_RTF_Position;
  pco_Text->v_InTakeItem(0, pco);
  pco_Mark->v_AtTakePosition(n_Slot, pco);
}

CT_RTF_FineSegment* spco_NextPiece(const CT_RTF_Text* pcco_Text, const CT_RTF_Mark* pcco_Mark)
{
  for (CT_RTF_Mark* pco = pcco_Text->pco_OfGetMark(1, pcco_Mark); pco; pco = pcco_Text->pco_OfGetMark(1, pco))
    if (auto* pco_Fine = pco_IsA<CT_RTF_FineSegment>(pco))
      return pco_Fine;
  return nullptr;
}

void sv_CutSentences(const CT_RTF_Segmentator& o_Rules, std::u16string_view o_Input)
{
  CT_RTF_Text o_Text;
  o_Text.v_InTakeItem(0, new CT_RTF_Paragraph);
  auto* pco_Segment = new CT_RTF_CoarseSegment;
  pco_Segment->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  sv_TakePosition(&o_Text, pco_Segment, 1);
  std::u16string o_Run;
  const auto v_Flush = [&] {
    if (o_Run.empty())
      return;
    auto* pco = new CT_RTF_StringItem;
    pco->pco_GetString()->v_Set(o_Run.data(), o_Run.size());
    o_Text.v_InTakeItem(0, pco);
    o_Run.clear();
  };
  for (char16_t u : o_Input.substr(0, 1024))
  {
    if (u < 1 || u > 4)
    {
      o_Run += u;
      continue;
    }
    v_Flush();
    auto* pco = new CT_RTF_Group;
    static const char* const sapcc_IDs[] = {"TAG", "EXTERNAL", "POPUP"};
    static const int sai_Values[] = {3, 0, 1};
    if (u == 4)
      pco->vv_SetControl(CT_RTF_Control::sh_GetControl("pict"));
    else
    {
      pco->vv_SetID(sapcc_IDs[u - 1], static_cast<unsigned>(std::strlen(sapcc_IDs[u - 1])));
      pco->vv_SetValue(sai_Values[u - 1]);
    }
    o_Text.v_InTakeItem(0, pco);
  }
  v_Flush();
  sv_TakePosition(&o_Text, pco_Segment, 2);

  CT_RTF_BuildFineSegments o_Builder;
  o_Builder.v_SetStopCharacters(o_Rules.pcco_GetStopCharacters());
  o_Builder.pco_Build(&o_Text, nullptr, pco_Segment);
  sv_Check(!CT_ErrorManager::spco_ErrorManager->b_IsPending());
  sv_Check(o_Text.b_IsValid());

  unsigned n_Pieces = 0;
  for (CT_RTF_FineSegment* pco = spco_NextPiece(&o_Text, nullptr); pco; pco = spco_NextPiece(&o_Text, pco))
    ++n_Pieces;
  CT_RTF_FineSegment* pco_First = spco_NextPiece(&o_Text, nullptr);
  unsigned n_Start = 0;  // the item index the walk has passed
  for (unsigned n_Pull = 1; pco_First; n_Pull = 0)
  {
    sv_Check(n_Pieces-- > 0);
    CT_RTF_FineSegment* pco_Last = o_Rules.pco_DetermineSegment(&pco_First, static_cast<int>(n_Pull));
    if (!pco_Last)
      break;
    sv_Check(pco_First->n_InGetPosition(1) < pco_Last->n_InGetPosition(2));
    sv_Check(pco_Last->n_InGetPosition(2) > n_Start);
    n_Start = pco_Last->n_InGetPosition(2);
    pco_First = spco_NextPiece(&o_Text, pco_Last);
  }
  sv_Check(o_Text.b_IsValid());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  std::u16string o_Input(size / 2, u'\0');
  for (size_t n = 0; n < o_Input.size(); ++n)
    o_Input[n] = static_cast<char16_t>(data[2 * n] | data[2 * n + 1] << 8);

  const CT_UString o_Text(o_Input);
  CT_RTF_Segmentator o_Read;
  o_Read.v_ReadRules(&o_Text);
  CT_UString o_Written;
  o_Read.v_EmitRules(&o_Written);

  CT_RTF_Segmentator o_Again;
  o_Again.v_ReadRules(&o_Written);
  sv_Check(o_Again.n_GetRules() == o_Read.n_GetRules());
  for (unsigned n = 1; n <= o_Read.n_GetRules(); ++n)
    sv_Check(sb_SameRule(o_Again.pso_GetRuleAt(static_cast<int>(n)), o_Read.pso_GetRuleAt(static_cast<int>(n))));
  sv_Check(o_Again.pcco_GetStopCharacters()->o_GetText() == o_Read.pcco_GetStopCharacters()->o_GetText());
  CT_UString o_FilesA, o_FilesB, o_FollowersA, o_FollowersB;
  o_Read.v_GetRuleFiles(&o_FilesA, &o_FollowersA);
  o_Again.v_GetRuleFiles(&o_FilesB, &o_FollowersB);
  sv_Check(o_FilesA.o_GetText() == o_FilesB.o_GetText() && o_FollowersA.o_GetText() == o_FollowersB.o_GetText());

  CT_UString o_Rewritten;
  o_Again.v_EmitRules(&o_Rewritten);
  sv_Check(o_Rewritten.o_GetText() == o_Written.o_GetText());

  // A copy writes the same text.
  const CT_RTF_Segmentator o_Copy(&o_Read);
  CT_UString o_Copied;
  o_Copy.v_EmitRules(&o_Copied);
  sv_Check(o_Copied.o_GetText() == o_Written.o_GetText());

  sv_CutSentences(o_Read, o_Input);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return 0;
}
