// Fuzz target for the reader of document TU markers (the coarse
// segmentation).
//
// The first byte chooses the start type (bits 0-1: 0 none, 2 source, 3
// target, 1 none with a range that starts at the second item) and whether
// the error marks get a formatting (bit 2). Every further byte is one item
// part:
//   0x00-0xDF  a character of "{}<>0123456789a " (the byte modulo 16); a
//              byte with bit 6 set starts a new string item
//   0xE0-0xEF  a position without mark (a cursor)
//   0xF0-0xF7  a group (a field result)
//   0xF8-0xFB  a paragraph marker
//   0xFC-0xFD  a tab
//   0xFE-0xFF  a control item
//
// Invariants:
//   - the text keeps the document model's invariants and its copy is
//     similar to it;
//   - the only errors are 33200-33206, and each adds exactly one « or »;
//   - every coarse segment holds its two positions in order; sub-segments
//     lie inside the main segment before them; after a clean document
//     build every TU is a source whose end position stands right before
//     its target's start position;
//   - with a start type the text is one main segment of that type;
//   - the segment found for an item encloses it.
#include "FuzzSupport.h"
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

void v_Build(const uint8_t* pb, size_t n, CT_RTF_Text* pco_Text)
{
  static const char16_t sau_Alphabet[] = u"{}<>0123456789a ";
  CT_RTF_StringItem* pco_String = nullptr;
  for (size_t k = 0; k < n; ++k)
  {
    const uint8_t b = pb[k];
    if (b < 0xE0)
    {
      if (!pco_String || (b & 0x40) != 0)
      {
        pco_String = new CT_RTF_StringItem;
        pco_Text->v_InTakeItem(0, pco_String);
      }
      pco_String->pco_GetString()->v_Append(sau_Alphabet[b % 16]);
      continue;
    }
    pco_String = nullptr;
    CT_RTF_Item* pco = nullptr;
    if (b < 0xF0)
      pco = new CT_RTF_Position;
    else if (b < 0xF8)
    {
      auto* pco_Group = new CT_RTF_Group;
      pco_Group->vv_SetControl(CT_RTF_Control::sh_GetControl("fldrslt"));
      pco = pco_Group;
    }
    else if (b < 0xFC)
      pco = new CT_RTF_Paragraph;
    else if (b < 0xFE)
    {
      auto* pco_Tab = new CT_RTF_SpecialItem;
      pco_Tab->v_SetID(CT_RTF_SpecialItem::es_Tab);
      pco = pco_Tab;
    }
    else
    {
      auto* pco_Controls = new CT_RTF_ControlItem;
      pco_Controls->pco_GetControls()->v_AtTakeItem(0, CT_RTF_Control::sh_GetControl("pard"), 0);
      pco = pco_Controls;
    }
    pco_Text->v_InTakeItem(0, pco);
  }
}

unsigned n_ErrorMarks(const CT_RTF_Text& o_Text)
{
  unsigned n = 0;
  for (unsigned k = 1; k <= o_Text.n_GetItems(); ++k)
    if (const auto* pcco =
          static_cast<const CT_RTF_StringItem*>(o_Text.pco_AtGetItem(k)->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      for (char16_t u : pcco->pco_GetString()->o_GetText())
        n += u == CT_RTF_BuildCoarseSegments::su_ErrorBefore || u == CT_RTF_BuildCoarseSegments::su_ErrorAfter;
  return n;
}

const CT_RTF_CoarseSegment* pcco_AsCoarse(const CT_RTF_Mark* pcco)
{
  return static_cast<const CT_RTF_CoarseSegment*>(pcco->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType()));
}

void v_CheckSegments(const CT_RTF_Text& o_Text, CT_RTF_CoarseSegment::et_Type eo_StartType, bool b_Clean)
{
  const CT_RTF_CoarseSegment* pcco_Main = nullptr;
  const CT_RTF_CoarseSegment* pcco_Source = nullptr;
  bool b_First = true;
  for (const CT_RTF_Mark* pcco_Mark = o_Text.pco_OfGetMark(1, nullptr); pcco_Mark;
       pcco_Mark = o_Text.pco_OfGetMark(1, pcco_Mark))
  {
    const CT_RTF_CoarseSegment* pcco = pcco_AsCoarse(pcco_Mark);
    sv_Check(pcco != nullptr);
    const unsigned n_Start = pcco->n_InGetPosition(1);
    const unsigned n_End = pcco->n_InGetPosition(2);
    sv_Check(n_Start != 0 && n_Start < n_End);
    if (b_First && eo_StartType != CT_RTF_CoarseSegment::es_None)
      sv_Check(pcco->eo_GetType() == eo_StartType && pcco->n_GetNumber() == 0 && n_End == o_Text.n_GetItems());
    b_First = false;
    if (pcco->n_GetNumber() != 0)
    {
      // A sub-segment inside its main segment, of the same type.
      sv_Check(pcco_Main && pcco->eo_GetType() == pcco_Main->eo_GetType());
      sv_Check(pcco_Main->n_InGetPosition(1) < n_Start && n_End < pcco_Main->n_InGetPosition(2));
      continue;
    }
    if (pcco_Main)
      sv_Check(pcco_Main->n_InGetPosition(2) < n_Start);
    if (pcco->eo_GetType() == CT_RTF_CoarseSegment::es_Target && eo_StartType == CT_RTF_CoarseSegment::es_None)
    {
      sv_Check(pcco_Source && pcco_Source->n_InGetPosition(2) + 1 == n_Start);
      pcco_Source = nullptr;
    }
    else if (pcco->eo_GetType() == CT_RTF_CoarseSegment::es_Source && eo_StartType == CT_RTF_CoarseSegment::es_None)
    {
      sv_Check(!pcco_Source);
      pcco_Source = pcco;
    }
    else
      sv_Check(pcco->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin ? b_Clean : pcco->eo_GetType() == eo_StartType);
    pcco_Main = pcco;
  }
  sv_Check(!pcco_Source);

  for (unsigned k = 1; k <= o_Text.n_GetItems(); ++k)
    if (const CT_RTF_CoarseSegment* pcco = CT_RTF_CoarseSegment::spco_GetCoarseSegment(o_Text.pco_AtGetItem(k)))
      sv_Check(pcco->n_InGetPosition(1) < k && k < pcco->n_InGetPosition(2));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 1 || n_Size > 4096)
    return 0;
  const unsigned n_Mode = pb_Data[0] & 3;
  const auto eo_StartType =
    n_Mode >= 2 ? static_cast<CT_RTF_CoarseSegment::et_Type>(n_Mode) : CT_RTF_CoarseSegment::es_None;
  CT_RTF_Formatting o_Hidden;
  o_Hidden.n_TakeItem(CT_RTF_Control::sh_GetControl("v"), 1, nullptr);

  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(pb_Data + 1, n_Size - 1, &o_Text);
  const unsigned n_MarksBefore = n_ErrorMarks(o_Text);
  CT_RTF_BuildCoarseSegments((pb_Data[0] & 4) ? &o_Hidden : nullptr, &o_Text, eo_StartType, n_Mode == 1 ? 2 : 1,
                             eo_StartType != CT_RTF_CoarseSegment::es_None ? -1 : 0);
  const unsigned n_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  o_Errors.v_ClearError();
  sv_Check(n_Error == 0 || (n_Error >= 33200 && n_Error <= 33206));
  sv_Check(o_Text.b_IsValid());
  sv_Check(n_ErrorMarks(o_Text) == n_MarksBefore + (n_Error != 0));
  v_CheckSegments(o_Text, eo_StartType, n_Error == 0);

  const std::unique_ptr<CT_RTF_Text> po_Copy(o_Text.pco_Copy());
  sv_Check(po_Copy->b_IsSimilar(&o_Text, CT_RTF_Text::es_CompareAll));
  return 0;
}
