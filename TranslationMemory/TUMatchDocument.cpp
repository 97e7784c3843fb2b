// CT_TUMatch: the document's side of a match: the placeable text built from
// the segment under the cursor, the evaluation over a document range, and
// the paragraph formatting of both TUs (TUMatch.h).
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TextTokenStream.h"

#include <cstring>
#include <string_view>

namespace
{
// A group the placeable of a token may stand for: any field; else a group
// with an identifier that has no destination word, or is a picture, an
// object or a drawing object.
bool sb_IsPlaceableGroup(const CT_RTF_Group* pcco_Group)
{
  if (pcco_Group->vpv_IsKindOf(CT_RTF_Field::spcco_GetType()) != nullptr)
    return true;
  const std::string_view o_ID(pcco_Group->qccz_GetID());
  return !o_ID.empty() && (pcco_Group->h_GetControl() == 0 || o_ID == "PICT" || o_ID == "OBJECT" || o_ID == "DO");
}

// The token's class name is the identifier of the group it was read from.
bool sb_IsTokenGroup(const CT_Token* pcco_Token, const CT_RTF_Group* pcco_Group)
{
  const char16_t* qcuz_Class = pcco_Token->qcuz_GetClass();
  const char* qccz_ID = pcco_Group->qccz_GetID();
  if (qcuz_Class == nullptr)
    return false;
  size_t n = 0;
  for (; qcuz_Class[n] != 0 && qccz_ID[n] != 0; ++n)
    if (qcuz_Class[n] != static_cast<unsigned char>(qccz_ID[n]))
      return false;
  return qcuz_Class[n] == 0 && qccz_ID[n] == 0;
}
}  // namespace

void CT_TUMatch::v_SetFormatting(const CT_RTF_Formatting* pcco_Formatting)
{
  const bool b_Given = pcco_Formatting != nullptr && pcco_Formatting->pcco_GetControls()->n_GetItems() != 0;
  for (CT_TURecord* pco : {m_pco_Document, m_pco_Found})
  {
    if (pco == nullptr)
      continue;
    if (b_Given)
      pco->v_SetFormatting(pcco_Formatting);
    else
      pco->v_ResetFormatting();
  }
}

void CT_TUMatch::n_Evaluate(const CT_RTF_Mark* pcco_Segment)
{
  if (m_pco_Document == nullptr)
    return;
  if (pcco_Segment == nullptr || pcco_Segment->pco_GetText() == nullptr)
  {
    m_pco_Document->n_EvaluateMatch(&m_o_Placeables, 1, static_cast<int>(m_o_Placeables.n_GetItems()), this);
    return;
  }
  m_pco_Document->n_EvaluateMatch(pcco_Segment->pco_GetText(), static_cast<int>(pcco_Segment->n_InGetPosition(1)) + 1,
                                  static_cast<int>(pcco_Segment->n_InGetPosition(2)), this);
}

void CT_TUMatch::v_BuildDocumentSegment(const CT_RTF_CoarseSegment* pcco_Segment,
                                        const CT_RTF_CoarseSegment* pcco_FormattingSegment,
                                        CT_RTF_FontTable* pco_DocumentFonts, bool b_BlankAfterTag)
{
  m_o_Placeables.v_Set();
  m_i_AutoSubstitutions = 0;
  m_i_CurrentPlaceable = 0;
  CT_TranslationMemory* pco_Memory = pco_TM();
  if (m_pco_Document == nullptr || pcco_Segment == nullptr || pco_Memory == nullptr)
    return;

  // The range: a sub-segment that is one note or entry reads its text;
  // any other segment its items between its positions.
  const CT_RTF_Text* pcco_Text = pcco_Segment->pco_GetText();
  int i_From = static_cast<int>(pcco_Segment->n_InGetPosition(1));
  int i_To = static_cast<int>(pcco_Segment->n_InGetPosition(2));
  if (pcco_Segment->n_GetNumber() != 0)
    if (const CT_RTF_Group* pcco_Item = pcco_Segment->pco_GetSubSegmentTextItem())
    {
      unsigned n_From = 0, n_To = 0;
      if (const CT_RTF_Text* pcco_Own = CT_TextActors::spco_GetSubSegmentText(pcco_Item, &n_From, &n_To, nullptr))
      {
        pcco_Text = pcco_Own;
        i_From = static_cast<int>(n_From);
        i_To = static_cast<int>(n_To);
      }
    }
  if (pcco_Text == nullptr || i_From < 1 || i_To < i_From)
    return;

  static const unsigned sh_Lang = CT_RTF_Control::sh_GetControl("lang");
  const CT_RTF_Formatting* pcco_SegmentFormatting =
    pcco_FormattingSegment != nullptr ? pcco_FormattingSegment->pco_GetFormatting() : nullptr;
  const st_TMLanguage* pcso_Target = pco_Memory->pcso_GetCurrentTarget();
  const unsigned n_Language = CT_Language::sn_MakeLanguageID(pcso_Target->n_Primary, pcso_Target->n_Sub);
  const CT_TokenArray* pcco_Tokens = m_pco_Document->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR();
  int i_NextGroup = i_From;  // where the search for the next group goes on
  int i_NextValue = i_From;  // where the search for the next value goes on
  CT_UString o_Value;
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco_Token = pcco_Tokens->pcco_GetAt(n);
    if (!sb_IsPlaceableToken(pcco_Token) && !pco_Memory->b_IsPlaceableType(pcco_Token->eo_GetType()))
      continue;
    if (pcco_Token->eo_GetType() == CT_Token::es_Predefined)
    {
      // The token's group: the next placeable group of its identifier.
      const CT_RTF_Group* pcco_Group = nullptr;
      while (pcco_Group == nullptr && i_NextGroup <= i_To)
      {
        const auto* pcco_Candidate = static_cast<const CT_RTF_Group*>(
          pcco_Text->pco_InGetItem(i_NextGroup, i_To, 0, {CT_RTF_Group::spcco_GetType()}));
        if (pcco_Candidate == nullptr)
          i_NextGroup = i_To + 1;
        else
        {
          i_NextGroup = static_cast<int>(pcco_Candidate->n_GetTextItem()) + 1;
          if (sb_IsPlaceableGroup(pcco_Candidate) && sb_IsTokenGroup(pcco_Token, pcco_Candidate))
            pcco_Group = pcco_Candidate;
        }
      }
      if (pcco_Group == nullptr)
        continue;
      auto* pco_Copy = static_cast<CT_RTF_Group*>(pcco_Group->vpco_Copy());
      if (pcco_SegmentFormatting != nullptr)
        pco_Copy->v_SetFormatting(pcco_SegmentFormatting);
      pco_Copy->v_SetData(const_cast<CT_Token*>(pcco_Token));
      if (pcco_Token->n_GetUserType() != CT_TextTokenStream::es_Tag || b_BlankAfterTag)
      {
        auto* pco_Blank = new CT_RTF_StringItem;
        pco_Blank->pco_GetString()->v_Set(u" ");
        pco_Copy->pcco_GetContent()->v_InTakeItem(0, pco_Blank);
      }
      // Its content in the segment's formatting, each item's own over it.
      CT_RTF_Text* pco_Content = pco_Copy->pcco_GetContent();
      for (unsigned i = pco_Content->n_GetItems(); i >= 1; --i)
        if (auto* pco_Item = static_cast<CT_RTF_FormattingItem*>(
              pco_Content->pco_AtGetItem(i)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
        {
          CT_RTF_Formatting o_Formatting;
          if (pcco_SegmentFormatting != nullptr)
            o_Formatting.v_Set(pcco_SegmentFormatting, 0);
          o_Formatting.v_Melt(pco_Item->pco_GetFormatting());
          pco_Item->v_SetFormatting(&o_Formatting);
        }
      m_o_Placeables.v_InTakeItem(0, pco_Copy);
      continue;
    }
    // A variable value: where the document writes it, and as the target
    // language writes it.
    CT_RTF_Item* pco_First = nullptr;
    CT_RTF_Item* pco_Last = nullptr;
    unsigned n_FirstOffset = 0, n_LastOffset = 0;
    if (i_NextValue > i_To || !pcco_Text->b_Find(pcco_Token->vpcco_GetString(), i_NextValue, i_To, &pco_First,
                                                 &n_FirstOffset, &pco_Last, &n_LastOffset))
      continue;
    if (CT_TURecord::sb_LocalizeToken(&o_Value, pcco_Token, n_Language))
      ++m_i_AutoSubstitutions;
    i_NextValue = static_cast<int>(pco_First->n_GetTextItem());
    auto* pco_String = new CT_RTF_StringItem;
    pco_String->pco_GetString()->v_Set(&o_Value);
    CT_RTF_Formatting o_Formatting;
    if (pcco_SegmentFormatting != nullptr)
      o_Formatting.v_Set(pcco_SegmentFormatting, 0);
    if (const auto* pcco_Where =
          static_cast<const CT_RTF_FormattingItem*>(pco_First->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
      o_Formatting.v_Melt(pcco_Where->pco_GetFormatting());
    o_Formatting.n_TakeItem(sh_Lang, static_cast<int>(n_Language), nullptr);
    pco_Memory->v_MakeTargetFormatting(&o_Formatting, pco_DocumentFonts);
    QLX_RETURN_IF_ERROR();
    pco_String->v_SetFormatting(&o_Formatting);
    m_o_Placeables.v_InTakeItem(0, pco_String);
  }
  m_i_CurrentPlaceable = m_o_Placeables.n_GetItems() != 0 ? 1 : 0;
}
