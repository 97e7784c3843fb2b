// Fuzz target for the readers of RTF strings that walk units: the sentence
// offsets of the text actors and the unit walk and sentence moves of the
// text context, over RTF from outside (an automation client's string, a
// document paragraph).
//
// Input: the first two bytes are a plain-text offset (little-endian), the
// rest RTF.
//
// Invariants:
//   - a sentence found at the offset has start <= end; a resize answers 0
//     or an end on the asked side of the offset;
//   - the walk ends (at most one unit per item), keeps the model's
//     invariants and the paragraph's characters (sentence moves too), and
//     each unit's target follows its source;
//   - a refused sentence move changes neither the items nor the positions;
//   - cleaning either side keeps the invariants.
#include "FuzzSupport.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContext.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

std::u16string o_Characters(const CT_RTF_Text& o_Text)
{
  std::u16string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<const CT_RTF_StringItem>(o_Text.pco_AtGetItem(n)))
      o += pcco->pco_GetString()->o_GetText();
  return o;
}

class CT_FuzzContext : public CT_TextContext
{
public:
  CT_FuzzContext(CT_RTF_Text* pco_Text)
  {
    pco_GetSegmentator()->v_Set(1033u);
    v_SetSourceDEFLANG(1033);
    v_SetTargetDEFLANG(1031);
    v_SetTextColors(5, 6, 7);
    v_SetText(pco_Text);
  }
};

void v_CheckMove(CT_FuzzContext* pco_Context, CT_RTF_Text* pco_Text, int n)
{
  const unsigned n_Items = pco_Text->n_GetItems();
  const unsigned n_Positions = pco_Text->n_GetPositions();
  const int b_Done = pco_Context->b_AlterSourceFineSegments(n);
  const bool b_Error = o_Errors.b_IsPending();
  o_Errors.v_ClearError();
  sv_Check(pco_Text->b_IsValid());
  if (!b_Done && !b_Error)
    sv_Check(pco_Text->n_GetItems() == n_Items && pco_Text->n_GetPositions() == n_Positions);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 2 || n_Size > 4096)
    return 0;
  o_Errors.v_ClearError();
  const unsigned n_Offset = pb_Data[0] | (pb_Data[1] << 8);
  const CT_CString o_Rtf(reinterpret_cast<const char*>(pb_Data + 2), n_Size - 2);
  const CT_RTF_Segmentator o_Rules(1033);

  unsigned n_Start = 0, n_End = 0;
  if (CT_TextActors::sb_Segment(&o_Rtf, n_Offset, &o_Rules, 1033, &n_Start, &n_End))
    sv_Check(n_Start <= n_End);
  o_Errors.v_ClearError();
  for (int i_Direction : {-1, 1})
  {
    const unsigned n = CT_TextActors::sn_ResizeSegment(i_Direction, &o_Rtf, n_Offset, &o_Rules, 1033);
    sv_Check(n == 0 || (i_Direction < 0 ? n < n_Offset : n > n_Offset));
    o_Errors.v_ClearError();
  }

  // The whole walk, then sentence moves on the first unit of a fresh read
  // (a move reorders characters: the source grows from after the target).
  for (bool b_Moves : {false, true})
  {
    CT_RTF_Text o_Text;
    CT_MemoryInput o_Input(pb_Data + 2, n_Size - 2);
    CT_TextActors::sv_ParseRTF(&o_Input, &o_Text, 1033, nullptr, nullptr);
    if (o_Errors.b_IsPending())
      break;
    const std::u16string o_Before = o_Characters(o_Text);
    CT_FuzzContext o_Context(&o_Text);
    unsigned n_Units = 0;
    while (o_Context.b_NextUnit(CT_RTF_CoarseSegment::es_None))
    {
      sv_Check(++n_Units <= o_Text.n_GetItems());
      sv_Check(o_Text.b_IsValid());
      sv_Check(o_Context.pco_GetSource()->n_InGetPosition(2) < o_Context.pco_GetTarget()->n_InGetPosition(1));
      if (b_Moves)
      {
        for (int n : {1, -1, 0})
          v_CheckMove(&o_Context, &o_Text, n);
        break;
      }
    }
    if (!b_Moves)
      sv_Check(o_Characters(o_Text) == o_Before);
    o_Context.v_SetCurrent(nullptr, 0);
  }
  o_Errors.v_ClearError();

  for (CT_TextActors::et_CleanMode eo_Mode : {CT_TextActors::es_KeepSources, CT_TextActors::es_KeepTargets})
  {
    CT_RTF_Text o_Clean;
    const std::string_view o_Bytes(reinterpret_cast<const char*>(pb_Data + 2), n_Size - 2);
    if (CT_RTF_ParseParagraph::sb_ParseFragment(o_Bytes, &o_Clean, 1033, nullptr, nullptr, nullptr, 0))
      CT_TextActors::sv_CleanText(&o_Clean, eo_Mode, 5);
    o_Errors.v_ClearError();
    sv_Check(o_Clean.b_IsValid());
  }
  return 0;
}
