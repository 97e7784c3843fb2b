// CT_LumivarMatch: storing the translator's target text (LumivarMatch.h).
//
// The main segment first: an unchanged translation of an exact hit (also
// one that is exact but for formatting) only counts the use of the found TU; a changed one rewrites it (or adds a new
// TU when the found one lacks the project's attribute values); anything
// else becomes a new TU. Then, unless nothing changed, the sub-segments of
// the source (notes and entries, at most sn_MaxSubSegment, from the last to
// the first) are stored the same way against the TUs that hold their texts
// exactly.
#include "GUI/Shell/LumivarMatch.h"

#include "GUI/Shell/LVSettings.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"

#include <algorithm>
#include <cstring>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr uint32_t sn_RecordGone = 31051;
constexpr uint32_t sn_NoSearch = 50300;
// The exact lookup of a sub-segment text keeps this many hits.
constexpr unsigned sn_SubSegmentHits = 10;

// Attribute policies of the settings WhenChanged and WhenUsed.
constexpr uint32_t sn_MergeAttributes = 1;
constexpr uint32_t sn_ReplaceAttributes = 2;

// Two parsed segment texts hold similar items between their leading
// paragraph items and their closing item.
bool sb_SameTranslation(const CT_RTF_Text* pcco_A, const CT_RTF_Text* pcco_B)
{
  return pcco_A != nullptr && pcco_B != nullptr &&
         pcco_A->b_ItemsSimilar(3, -2, pcco_B, 3, -2, CT_RTF_Text::es_CompareAll);
}

CT_RTF_CoarseSegment* spco_MainSegment(const CT_RTF_Text* pcco_Text)
{
  CT_RTF_Mark* pco_Mark = pcco_Text != nullptr ? pcco_Text->pco_OfGetMark(1, nullptr) : nullptr;
  return pco_Mark != nullptr ? pco_IsA<CT_RTF_CoarseSegment>(pco_Mark) : nullptr;
}

// The found TU holds the document's source word for word: an exact match,
// or one that is not exact only for the formatting its target could not
// take. Its pair is updated, never stored a second time beside it.
bool sb_SameSource(const CT_TUMatch* pcco_Match)
{
  if (pcco_Match->b_IsExactMatch())
    return true;
  const st_MatchPenalties* pcso = pcco_Match->pcso_GetPenalties();
  return pcco_Match->pco_GetFound() != nullptr && pcco_Match->i_GetSubSegmentDelta() == 0 &&
         int64_t{pcco_Match->i_GetValue()} - pcso->n_Placeable - pcso->n_AutoSubstitution == 100;
}

bool sb_LacksProjectValues(const CT_TranslationMemory* pcco_TM, const CT_TURecord* pcco_Record)
{
  const CT_AttributeValueSet* pcco_Project = pcco_TM->pco_GetProjectValues();
  return pcco_Project != nullptr && pcco_Record->pcco_GetAttributes()->n_CountMissing(pcco_Project) > 0;
}
}  // namespace

void CT_LumivarMatch::v_StoreTranslation(const CT_String* pcco_Target, bool b_RealNotes)
{
  CT_TranslationMemory* pco_TM = b_HasSourceSegment() ? m_po_Main->pco_GetDocument()->pco_GetTM() : nullptr;
  if (pco_TM == nullptr)
  {
    sv_RaiseAppError(sn_NoSearch);
    QLX_ADD_LOCATION();
    return;
  }
  CT_TURecord* pco_Document = m_po_Main->pco_GetDocument();
  CT_TURecord* pco_Found = m_po_Main->pco_GetFound();
  CT_TURecord o_Scratch(pco_TM);
  o_Scratch.v_SetTargetSegment(pcco_Target);
  QLX_RETURN_IF_ERROR();

  CT_TURecord* pco_TargetSide = pco_Document;
  bool b_AsNew = true;
  if (sb_SameSource(m_po_Main.get()))
  {
    bool b_Changed = !sb_SameTranslation(o_Scratch.pco_GetTargetText(), pco_Document->pco_GetTargetText());
    if (b_Changed && pco_Found->pc_GetSourceSegment() != nullptr)
      b_Changed = !sb_SameTranslation(o_Scratch.pco_GetTargetText(), pco_Found->pco_GetTargetText());
    QLX_RETURN_IF_ERROR();
    if (!b_Changed || !sb_LacksProjectValues(pco_TM, pco_Found))
    {
      b_AsNew = false;
      if (b_Changed)
      {
        pco_Found->v_SetSourceSegment(pco_Document->pc_GetSourceSegment());
        pco_Found->v_SetTargetSegment(o_Scratch.pc_GetTargetSegment());
      }
      if (!b_UpdateOrAdd(pco_TM, pco_Found, b_Changed))
      {
        QLX_ADD_LOCATION();
        return;
      }
      if (!b_Changed)
        return;
      pco_TargetSide = pco_Found;
    }
  }
  if (b_AsNew)
  {
    pco_Document->v_SetTargetSegment(pcco_Target);
    if (!so_Errors.b_IsPending())
      v_AddTU(pco_TM, pco_Document);
    QLX_RETURN_IF_ERROR();
  }
  v_StoreSubSegments(pco_TM, pco_TargetSide, b_RealNotes);
}

void CT_LumivarMatch::v_StoreSubSegments(CT_TranslationMemory* pco_TM, CT_TURecord* pco_TargetSide, bool b_RealNotes)
{
  const CT_RTF_CoarseSegment* pcco_Source = spco_MainSegment(m_po_Main->pco_GetDocument()->pco_GetSourceText());
  const CT_RTF_CoarseSegment* pcco_Target = spco_MainSegment(pco_TargetSide->pco_GetTargetText());
  QLX_RETURN_IF_ERROR();
  if (pcco_Source == nullptr || pcco_Target == nullptr)
    return;
  CT_CString o_SourceText, o_TargetText;
  for (unsigned c = std::min(pcco_Source->n_GetSubSegments(), sn_MaxSubSegment); c >= 1; --c)
  {
    const unsigned n_Number = pcco_Source->pco_GetSubSegmentAt(c)->n_GetNumber();
    const CT_RTF_Group* pcco_SourceItem = pcco_Source->pco_GetSubSegmentTextItemAt(c);
    const CT_RTF_Group* pcco_TargetItem = pcco_Target->pco_GetSubSegmentTextItem(n_Number);
    if (pcco_SourceItem == nullptr || pcco_TargetItem == nullptr ||
        (b_RealNotes && pco_IsA<CT_RTF_Note>(pcco_SourceItem) != nullptr) ||
        pcco_SourceItem->vpcco_GetType() != pcco_TargetItem->vpcco_GetType())
      continue;
    unsigned n_From = 0, n_To = 0;
    if (CT_TextActors::spco_GetSubSegmentText(pcco_SourceItem, &n_From, &n_To, &o_SourceText) == nullptr ||
        CT_TextActors::spco_GetSubSegmentText(pcco_TargetItem, &n_From, &n_To, &o_TargetText) == nullptr ||
        o_SourceText.vn_GetLength() == 0 || o_TargetText.vn_GetLength() == 0)
      continue;
    if (!b_StoreSubSegment(pco_TM, n_Number, o_SourceText, o_TargetText))
    {
      QLX_ADD_LOCATION();
      return;
    }
  }
}

bool CT_LumivarMatch::b_StoreSubSegment(CT_TranslationMemory* pco_TM, unsigned n_Number, const CT_CString& o_Source,
                                        const CT_CString& o_Target)
{
  // A number beyond the slots is looked up every time and never kept.
  const bool b_Slot = n_Number >= 1 && n_Number <= sn_MaxSubSegment;
  std::unique_ptr<CT_TUMatch> po_Unkept;
  CT_TUMatch* pco_Match = b_Slot ? m_apo_Slots[n_Number].get() : nullptr;
  if (pco_Match == nullptr)
  {
    auto po = std::make_unique<CT_TUMatch>(new CT_TURecord(pco_TM), new CT_TURecord(pco_TM));
    po->pco_GetDocument()->v_SetSourceSegment(&o_Source);
    CT_MatrixHits o_Hits(sn_SubSegmentHits);
    if (!so_Errors.b_IsPending() && pco_TM->n_FindExact(po.get(), &o_Hits, 100, sn_SubSegmentHits) != 0)
    {
      pco_TM->vv_GetRecordAt(po->pco_GetFound(), &o_Hits, 1);
      po->v_SetValue(100);
      pco_Match = po.get();
      if (b_Slot)
        m_apo_Slots[n_Number] = std::move(po);
      else
        po_Unkept = std::move(po);
    }
    QLX_RETURN_IF_ERROR(false);
  }
  if (pco_Match != nullptr && pco_Match->b_IsExactMatch())
  {
    CT_TURecord* pco_Found = pco_Match->pco_GetFound();
    const char* pc_Stored = pco_Found->pc_GetTargetSegment();
    const bool b_Changed = pc_Stored == nullptr || std::strcmp(pc_Stored, o_Target.qccz_GetString()) != 0;
    if (!b_Changed || !sb_LacksProjectValues(pco_TM, pco_Found))
    {
      if (b_Changed)
      {
        pco_Found->v_SetSourceSegment(&o_Source);
        pco_Found->v_SetTargetSegment(&o_Target);
      }
      return b_UpdateOrAdd(pco_TM, pco_Found, b_Changed);
    }
  }
  CT_TURecord o_New(pco_TM);
  o_New.v_SetSourceSegment(&o_Source);
  o_New.v_SetTargetSegment(&o_Target);
  if (!so_Errors.b_IsPending())
    v_AddTU(pco_TM, &o_New);
  return !so_Errors.b_IsPending();
}

// ---- writing one TU

void CT_LumivarMatch::v_AddTU(CT_TranslationMemory* pco_TM, CT_TURecord* pco_Record) const
{
  const uint32_t n_Keeps = pco_TM->pcso_GetSetup()->n_SystemFields;
  const unsigned n_Now = CT_Time::sn_GetTime();
  pco_Record->n_SetSystemField(
    (n_Keeps & CT_TURecord::es_CreationDate) != 0 ? CT_TURecord::es_CreationDate : CT_TURecord::es_ChangeDate, n_Now);
  pco_Record->n_SetSystemField((n_Keeps & CT_TURecord::es_CreationUser) != 0 ? CT_TURecord::es_CreationUser
                                                                             : CT_TURecord::es_ChangeUser,
                               &m_pco_Settings->o_GetUserID());
  QLX_RETURN_IF_ERROR();
  CT_AttributeValueSet o_None;
  const CT_AttributeValueSet* pcco_Project = pco_TM->pco_GetProjectValues();
  pco_Record->v_SetAttributes(pcco_Project != nullptr ? pcco_Project : &o_None);
  pco_Record->v_SetTextFields(pco_TM->pco_GetProjectTextFields(), false);
  pco_TM->vv_AddRecord(pco_Record);
}

bool CT_LumivarMatch::b_UpdateTU(CT_TranslationMemory* pco_TM, CT_TURecord* pco_Record, bool b_Changed) const
{
  const uint32_t n_Keeps = pco_TM->pcso_GetSetup()->n_SystemFields;
  const unsigned n_Now = CT_Time::sn_GetTime();
  const CT_UString& ro_UserID = m_pco_Settings->o_GetUserID();
  bool b_Header = false;
  if ((n_Keeps & CT_TURecord::es_UsageCount) != 0)
  {
    pco_Record->n_SetSystemField(CT_TURecord::es_UsageCount,
                                 pco_Record->n_GetSystemField(CT_TURecord::es_UsageCount) + 1);
    b_Header = true;
  }
  if ((n_Keeps & CT_TURecord::es_UsageDate) != 0)
  {
    pco_Record->n_SetSystemField(CT_TURecord::es_UsageDate, n_Now);
    b_Header = true;
  }
  CT_UString o_User;
  if (pco_Record->b_GetUser(&o_User) && pco_TM->n_GetUserPenaltyKind(&o_User) != 0)
  {
    // A machine translation or an alignment the translator uses becomes
    // the translator's: the name enters the user list first, as a new
    // translator's would.
    if (pco_TM->n_AddUser(&ro_UserID) == 0)
      QLX_RETURN_IF_ERROR(false);
    pco_Record->v_SetUser(&ro_UserID);
    if ((n_Keeps & CT_TURecord::es_ChangeDate) != 0)
      pco_Record->n_SetSystemField(CT_TURecord::es_ChangeDate, n_Now);
    else if ((n_Keeps & CT_TURecord::es_CreationDate) != 0)
      pco_Record->n_SetSystemField(CT_TURecord::es_CreationDate, n_Now);
    b_Header = true;
  }
  else if (b_Changed)
  {
    if ((n_Keeps & CT_TURecord::es_ChangeUser) != 0)
      pco_Record->n_SetSystemField(CT_TURecord::es_ChangeUser, &ro_UserID);
    if ((n_Keeps & CT_TURecord::es_ChangeDate) != 0)
      pco_Record->n_SetSystemField(CT_TURecord::es_ChangeDate, n_Now);
  }
  QLX_RETURN_IF_ERROR(false);

  const CT_AttributeValueSet* pcco_Project = pco_TM->pco_GetProjectValues();
  const CT_StringNumberMap* pcco_Fields = pco_TM->pco_GetProjectTextFields();
  const bool b_HasFields = pcco_Fields != nullptr && pcco_Fields->n_GetCount() != 0;
  bool b_Fields = false;
  switch (b_Changed ? m_pco_Settings->n_WhenChanged : m_pco_Settings->n_WhenUsed)
  {
  case sn_MergeAttributes:
    if (sb_LacksProjectValues(pco_TM, pco_Record))
    {
      CT_AttributeValueSet o_Merged;
      o_Merged.v_Assign(pco_Record->pcco_GetAttributes());
      o_Merged.v_MergeSet(pcco_Project);
      pco_Record->v_SetAttributes(&o_Merged);
      b_Fields = true;
    }
    if (b_HasFields)
    {
      pco_Record->v_SetTextFields(pcco_Fields, true);
      b_Fields = true;
    }
    break;
  case sn_ReplaceAttributes:
    if (pcco_Project != nullptr && pcco_Project->n_GetCount() != 0)
    {
      pco_Record->v_SetAttributes(pcco_Project);
      b_Fields = true;
    }
    if (b_HasFields)
    {
      pco_Record->v_SetTextFields(pcco_Fields, false);
      b_Fields = true;
    }
    break;
  default:
    break;
  }

  if (b_Changed || b_Fields)
    pco_TM->vv_UpdateRecord(pco_Record);
  else if (b_Header)
    pco_Record->vv_UpdateHeader();
  if (so_Errors.b_IsPending())
  {
    // The TU deleted meanwhile is the caller's to store again; whether the
    // whole record or only its header was to be written makes no
    // difference to that.
    if (so_Errors.n_GetErrorCode() == sn_RecordGone)
      so_Errors.v_ClearError();
    else
      QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_LumivarMatch::b_UpdateOrAdd(CT_TranslationMemory* pco_TM, CT_TURecord* pco_Record, bool b_Changed) const
{
  if (!b_UpdateTU(pco_TM, pco_Record, b_Changed) && !so_Errors.b_IsPending())
    v_AddTU(pco_TM, pco_Record);
  return !so_Errors.b_IsPending();
}
