/*
 * Walks a range of a parsed text's items and appends their plain form to a UTF-16 string. The
 * public method empties the output and leaves the work to the private one, which appends, so that
 * it can call itself for the text nested in a group. Each item is tried as a string, then as a
 * special item, then as a group; what matches none of these adds nothing. The nested call has both
 * flags off, which drops the groups inside and ends the recursion there.
 */
#include "Foundation/Text/RTF/Write/Text2Plain.h"

#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>

void CT_RTF_Text2Plain::v_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, CT_UString* pco_Out,
                               int b_Groups, int b_Contents) const
{
  *pco_Out = u"";
  v_Text2Plain(pcco_Text, n_From, n_To, pco_Out, b_Groups, b_Contents);
}

void CT_RTF_Text2Plain::v_Text2Plain(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, CT_UString* pco_Out,
                                     int b_Groups, int b_Contents) const
{
  if (!pcco_Text)
    return;
  // An empty text leaves n_To at 0, so the loop does not run; neither does it when n_From lies
  // past the end.
  if (n_To == 0 || n_To > pcco_Text->n_GetItems())
    n_To = pcco_Text->n_GetItems();
  for (unsigned n = n_From < 1 ? 1 : n_From; n <= n_To; ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    if (const auto* pcco_String =
          static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
    {
      pco_Out->v_Append(pcco_String->pco_GetString()->o_GetText());
      continue;
    }
    if (const auto* pcco_Special =
          static_cast<const CT_RTF_SpecialItem*>(pcco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
    {
      switch (pcco_Special->eo_GetID())
      {
      case CT_RTF_SpecialItem::es_LeftDoubleQuote:
      case CT_RTF_SpecialItem::es_RightDoubleQuote:
        pco_Out->v_Append(u'"');
        break;
      case CT_RTF_SpecialItem::es_LeftSingleQuote:
      case CT_RTF_SpecialItem::es_RightSingleQuote:
        pco_Out->v_Append(u'\'');
        break;
      case CT_RTF_SpecialItem::es_OptionalHyphen:
        break;
      default:
        // A special item without a display text adds nothing.
        if (const char16_t* qcuz = CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID()))
          pco_Out->v_Append(std::u16string_view(qcuz));
        break;
      }
      continue;
    }
    const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
    if (!pcco_Group || !b_Groups)
      continue;
    pco_Out->v_Append(u'{');
    pco_Out->v_Append(CT_UString(*pcco_Group->pcco_GetID()).o_GetText());
    unsigned n_First = 0, n_Last = 0;
    const CT_RTF_Text* pcco_Nested = nullptr;
    // The result of a hyperlink is shown even when b_Contents is off; the other nested texts below
    // need that flag.
    if (std::strcmp(pcco_Group->qccz_GetID(), "HYPERLINK") == 0)
      if (const auto* pcco_Field = static_cast<const CT_RTF_Field*>(pcco->vpv_IsKindOf(CT_RTF_Field::spcco_GetType())))
        pcco_Nested = pcco_Field->pcco_GetResult(&n_First, &n_Last);
    if (!pcco_Nested && b_Contents)
    {
      if (const auto* pcco_Entry =
            static_cast<const CT_RTF_ContentsEntry*>(pcco->vpv_IsA(CT_RTF_ContentsEntry::spcco_GetType())))
        pcco_Nested = pcco_Entry->pcco_GetLevel(&n_First, &n_Last);
      else if (const auto* pcco_Index =
                 static_cast<const CT_RTF_IndexEntry*>(pcco->vpv_IsKindOf(CT_RTF_IndexEntry::spcco_GetType()));
               pcco_Index && pcco_Index->n_GetLevels())
      {
        // From the start of level 1 to the end of the last level.
        unsigned n_Unused = 0;
        // Each call supplies one end of the range and n_Unused takes the other. With a single
        // level both calls ask for level 1. The level count was tested above, so level 1 exists.
        pcco_Index->pcco_AtGetLevel(1, &n_First, &n_Unused);
        pcco_Index->pcco_AtGetLevel(pcco_Index->n_GetLevels(), &n_Unused, &n_Last);
        pcco_Nested = pcco_Index->pcco_GetContent();
      }
      else if (const auto* pcco_Note =
                 static_cast<const CT_RTF_Note*>(pcco->vpv_IsKindOf(CT_RTF_Note::spcco_GetType())))
      {
        pcco_Nested = pcco_Note->pcco_GetBodyContent(&n_First, &n_Last);
      }
    }
    // The range must be checked before the call: v_Text2Plain takes an end of 0 as "to the last
    // item", so an empty range passed on as it is could write the whole nested text.
    if (pcco_Nested && n_First >= 1 && n_First <= n_Last)
    {
      pco_Out->v_Append(u' ');
      v_Text2Plain(pcco_Nested, n_First, n_Last, pco_Out, 0, 0);
    }
    // Closes the group with or without nested text: a hyperlink with the result "site" gives
    // {HYPERLINK site}, a group with nothing to show just its ID in braces.
    pco_Out->v_Append(u'}');
  }
}
