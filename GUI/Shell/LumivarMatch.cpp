// CT_LumivarMatch: segments, lookups, hits and what is shown of them
// (LumivarMatch.h). Storing is in LumivarMatchStore.cpp.
#include "GUI/Shell/LumivarMatch.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/MatchDisplay.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"

#include <algorithm>
#include <string_view>

namespace
{
// Finds translations for the current segment in the main TM and passes them to the display, with
// one match for the segment and further slots for its subsegments. Setting a segment empties the
// hit list; v_Search fills it, reads the first hit and evaluates it, and scrolling or replacing
// then works on that list. The selected slot, or the main match when none is selected, supplies
// the document and found records everywhere. Failures travel through the shared error manager, so
// a false result may or may not have an error pending. Without a display the same work is done
// silently.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The error a record read gives when the TU was deleted meanwhile.
constexpr uint32_t sn_RecordGone = 31051;
// The error a record read gives when another program rebuilt the TM since
// the search.
constexpr uint32_t sn_HitsStale = 31011;
// The error of a scroll or store without a segment searched.
constexpr uint32_t sn_NoSearch = 50300;
}  // namespace

// Makes no match yet: the main match first appears in v_SetTMSet, which v_Clear and
// v_SelectSubSegment call when it is still absent.
CT_LumivarMatch::CT_LumivarMatch(CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet, CT_LV_Settings* pco_Settings,
                                 CT_LV_MatchDisplay* pco_Display)
  : m_pco_Display(pco_Display), m_pco_TMSet(pco_TMSet), m_pco_Error(pco_Error), m_pco_Settings(pco_Settings)
{
}

// Defined here, where CT_TUMatch is a complete type, as std::unique_ptr needs that to delete the
// matches.
CT_LumivarMatch::~CT_LumivarMatch() = default;

// Compares the content of A, from its third item on, with the items i_From to i_To of B. A missing
// text is similar to nothing.
bool CT_LumivarMatch::sb_SegmentsSimilar(const CT_RTF_Text* pcco_A, const CT_RTF_Text* pcco_B, int i_From, int i_To,
                                         bool b_Notes)
{
  if (pcco_A == nullptr || pcco_B == nullptr)
    return false;
  unsigned n_Flags = CT_RTF_Text::es_CompareAll;
  // One TAG group in A is enough to ignore formatting for the whole comparison. Items are numbered
  // from 1, so the loop includes the count itself.
  for (unsigned n = 1; n <= pcco_A->n_GetItems(); ++n)
  {
    const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco_A->pco_AtGetItem(n));
    if (pcco_Group != nullptr && std::string_view(pcco_Group->qccz_GetID()) == "TAG")
    {
      n_Flags |= CT_RTF_Text::es_IgnoreFormatting;
      break;
    }
  }
  if (b_Notes)
    n_Flags |= CT_RTF_Text::es_IgnoreNoteContent;
  // The segment's closing position, when A keeps its own mark, is no part
  // of the translation.
  const unsigned n_Count = pcco_A->n_GetItems();
  // Negative ends count from the back. With 10 items and a position as item 9, -3 ends the range
  // at item 8; without that position, -2 ends it at item 9.
  const int i_Last = n_Count >= 2 && pco_IsA<const CT_RTF_Position>(pcco_A->pco_AtGetItem(n_Count - 1)) ? -3 : -2;
  return pcco_A->b_ItemsSimilar(3, i_Last, pcco_B, i_From, i_To, static_cast<CT_RTF_Text::et_CompareFlags>(n_Flags));
}

// Also gives a main match when there is no TM, with records bound to none, so the code after it
// can use m_po_Main without a null test.
void CT_LumivarMatch::v_SetTMSet(CT_TMSet* pco_TMSet)
{
  // The records of every match are bound to the TM they were made for,
  // which may be gone now: the slots and hits go with the main match.
  for (auto& rpo : m_apo_Slots)
    rpo.reset();
  m_n_Selected = 0;
  m_o_Hits.v_Set();
  m_pco_TMSet = pco_TMSet;
  CT_TranslationMemory* pco_TM = pco_TMSet != nullptr ? pco_TMSet->pco_GetMainTM() : nullptr;
  if (pco_TM != nullptr)
    m_po_Main = std::make_unique<CT_TUMatch>(new CT_TURecord(pco_TM), new CT_TURecord(pco_TM));
  else
    m_po_Main = std::make_unique<CT_TUMatch>(new CT_TURecord(), new CT_TURecord());
}

// Keeps the main match and its TM binding and only resets it; the subsegment slots are dropped.
// With a null source the document record is left without a new source segment.
void CT_LumivarMatch::v_Clear(const CT_String* pcco_Source)
{
  for (auto& rpo : m_apo_Slots)
    rpo.reset();
  m_n_Selected = 0;
  m_i_DifferentTarget = 0;
  m_o_Hits.v_Set();
  if (m_po_Main)
    m_po_Main->v_Reset();
  else
    v_SetTMSet(m_pco_TMSet);
  if (pcco_Source != nullptr)
    m_po_Main->pco_GetDocument()->v_SetSourceSegment(pcco_Source);
}

// Formatting is taken over only when both coarse segments are given; otherwise both records go
// back to none, so nothing of the previous segment's formatting stays behind.
void CT_LumivarMatch::v_SetSegment(const CT_String* pcco_Source, const CT_RTF_CoarseSegment* pcco_SourceSegment,
                                   const CT_RTF_CoarseSegment* pcco_TargetSegment, CT_RTF_FontTable* pco_DocumentFonts)
{
  v_Clear(pcco_Source);
  QLX_RETURN_IF_ERROR();
  if (pcco_SourceSegment != nullptr && pcco_TargetSegment != nullptr)
  {
    m_po_Main->v_SetFormatting(pcco_SourceSegment->pco_GetFormatting());
    m_po_Main->v_BuildDocumentSegment(pcco_SourceSegment, pcco_TargetSegment, pco_DocumentFonts,
                                      m_pco_Settings->i_InsertBlankAfterTag != 0);
  }
  else
  {
    m_po_Main->pco_GetDocument()->v_ResetFormatting();
    m_po_Main->pco_GetFound()->v_ResetFormatting();
  }
  v_ShowSegment(m_po_Main.get());
}

// Slot 0 is refused because m_n_Selected 0 stands for the main match. A number out of range shows
// a brief message and leaves the selection and the hits as they were.
void CT_LumivarMatch::v_SelectSubSegment(const CT_String* pcco_Text, unsigned n)
{
  // A paragraph may number more notes and entries than there are slots.
  if (n == 0 || n > sn_MaxSubSegment)
  {
    m_pco_Error->v_MessageBrief(sn_TextNoSubSegment);
    return;
  }
  if (!m_po_Main)
    v_SetTMSet(m_pco_TMSet);
  std::unique_ptr<CT_TUMatch>& rpo_Slot = m_apo_Slots[n];
  // A new slot builds its records from those of the main match, so the main match must exist
  // first. A slot used before is reset instead.
  if (!rpo_Slot)
    rpo_Slot = std::make_unique<CT_TUMatch>(new CT_TURecord(m_po_Main->pco_GetDocument()),
                                            new CT_TURecord(m_po_Main->pco_GetFound()));
  else
    rpo_Slot->v_Reset();
  rpo_Slot->pco_GetDocument()->v_SetSourceSegment(pcco_Text);
  m_n_Selected = n;
  // The old hits belong to the match selected before; b_ReadHit would otherwise read them into
  // this slot.
  m_o_Hits.v_Set();
  v_ShowSegment(rpo_Slot.get());
}

// ---- lookup

void CT_LumivarMatch::v_Search(const CT_RTF_Mark* pcco_Mark, unsigned n_Minimum)
{
  CT_TUMatch* pco_Match = pco_GetCurrentMatch();
  CT_TranslationMemory* pco_TM = m_pco_TMSet != nullptr ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  // Nothing to look up in, or nothing to look up.
  if (pco_Match == nullptr || pco_TM == nullptr)
  {
    m_o_Hits.v_Set();
    return;
  }
  // A value of 0 makes b_HasMatch false, so an earlier match no longer counts if this search finds
  // nothing or fails.
  pco_Match->v_SetValue(0);
  if (m_pco_Display != nullptr)
  {
    m_pco_Display->vv_ShowTM(nullptr);
    if (m_pco_TMSet->b_IsMainTMLarge())
    {
      CT_UString o_Text;
      CT_LoadString::sv_LoadString(&o_Text, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), sn_TextSearching);
      m_pco_Display->vv_Message(sn_FieldCount, o_Text, CT_LV_StatusLine::es_ModeNormal, 0);
    }
  }
  // 0 asks for the user's own limit.
  if (n_Minimum == 0)
    n_Minimum = m_pco_Settings->n_MinMatch;

  // Before any segment was set there is nothing to look up: it finds
  // nothing, and the TM (whose lock another process may hold) is not asked.
  const bool b_HasSegment = pco_Match->pco_GetDocument()->pc_GetSourceSegment() != nullptr;
  // Hits that another program's rebuild made stale between the find and
  // the read (31011) are found once more: the rebuild is followed by then.
  for (unsigned n_Try = 1;; ++n_Try)
  {
    unsigned n_Hits =
      b_HasSegment ? pco_TM->n_FindExact(pco_Match, &m_o_Hits, n_Minimum, m_pco_Settings->n_MaxHits) : 0;
    // The fuzzy search runs only when the exact one found nothing and the limit leaves room for
    // it: with a minimum of 100 it is skipped. A pending error skips it too, so that the error is
    // reported below.
    if (n_Hits == 0 && b_HasSegment && n_Minimum < 100 && !so_Errors.b_IsPending())
      n_Hits = pco_TM->n_FindFuzzy(pco_Match, &m_o_Hits, n_Minimum, m_pco_Settings->n_MaxHits,
                                   m_pco_Settings->n_MaxFuzzySearchLength);
    if (so_Errors.b_IsPending())
    {
      QLX_ADD_LOCATION();
      v_ShowNoHits();
      return;
    }
    if (n_Hits == 0)
    {
      v_ShowNoHits();
      if (m_pco_Display != nullptr)
      {
        v_ShowDescription(sn_TextNoMatch);
        m_pco_Display->vv_Message(sn_FieldCount, CT_UString(), CT_LV_StatusLine::es_ModeClear, 0);
      }
      return;
    }
    m_o_Hits.v_SetCurrent(1);
    pco_TM->vv_GetRecordAt(pco_Match->pco_GetFound(), &m_o_Hits, 1);
    // Only stale hits on the first try lead to another round. If the second read is stale as well,
    // the loop ends with the error still pending and the search fails below.
    if (n_Try > 1 || !so_Errors.b_IsPending() || so_Errors.n_GetErrorCode() != sn_HitsStale)
      break;
    so_Errors.v_ClearError();
  }
  // The found record is evaluated only if it was read; the test after it catches a failure of
  // either step.
  if (!so_Errors.b_IsPending())
    pco_Match->n_Evaluate(pcco_Mark);
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_ShowNoHits();
    return;
  }
  v_ShowMatch();
}

bool CT_LumivarMatch::b_ScrollMatch(int i_Step, const CT_RTF_Mark* pcco_Mark)
{
  if (!b_HasSourceSegment())
  {
    sv_RaiseAppError(sn_NoSearch);
    QLX_ADD_LOCATION();
    return false;
  }
  // Worked out in signed 64 bits, so a step back cannot wrap: from hit 1 a step of -2 gives -1,
  // which the range test refuses. With 3 hits, a step of 1 from hit 3 gives 4 and is refused too.
  const int64_t i_Target = int64_t{m_o_Hits.n_GetCurrent()} + i_Step;
  // Past either end (or no hits at all): nothing changes.
  if (m_o_Hits.n_GetHits() == 0 || i_Target < 1 || i_Target > int64_t{m_o_Hits.n_GetHits()})
    return false;
  return b_ReadHit(static_cast<unsigned>(i_Target), pcco_Mark);
}

// Expects n between 1 and the number of hits, which b_ScrollMatch has checked. False means that
// hit n did not become the current one.
bool CT_LumivarMatch::b_ReadHit(unsigned n, const CT_RTF_Mark* pcco_Mark)
{
  CT_TUMatch* pco_Match = pco_GetCurrentMatch();
  CT_TranslationMemory* pco_TM = pco_GetTM();
  // Reading into a fresh record keeps the present found record whole if the read fails.
  auto po_Record = std::make_unique<CT_TURecord>(pco_Match->pco_GetFound());
  pco_TM->vv_GetRecordAt(po_Record.get(), &m_o_Hits, n);
  if (so_Errors.b_IsPending())
  {
    if (so_Errors.n_GetErrorCode() == sn_RecordGone)
    {
      // Another user deleted the TU since the search: its hit goes.
      so_Errors.v_ClearError();
      m_pco_Error->v_Message(sn_TextTUGone);
      m_o_Hits.v_DeleteHit(n);
      if (m_pco_Display != nullptr)
      {
        v_ShowCount(m_o_Hits.n_GetCurrent());
        m_pco_Display->vv_ShowMatchValues(&m_o_Hits);
      }
    }
    else
      m_pco_Error->v_ShowError();
    return false;
  }
  // The match takes over the new record and keeps its document record.
  pco_Match->v_SetRecords(pco_Match->pco_GetDocument(), po_Record.release());
  pco_Match->n_Evaluate(pcco_Mark);
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // The position moves only after the record was read and evaluated.
  m_o_Hits.v_SetCurrent(n);
  if (m_pco_Display != nullptr)
  {
    m_pco_Display->vv_ShowDifferences(pco_Match);
    m_pco_Display->vv_ShowTM(pco_Match);
    m_pco_Display->vv_ShowInfo(pco_Match->pco_GetFound(), m_pco_Settings->i_DisplayTime != 0);
    v_ShowDescription(0);
    v_ShowCount(n);
    m_pco_Display->vv_ShowMatchValues(&m_o_Hits);
  }
  return true;
}

void CT_LumivarMatch::v_DeleteCurrentHit()
{
  if (m_o_Hits.n_GetCurrent() != 0)
    m_o_Hits.v_DeleteHit(m_o_Hits.n_GetCurrent());
}

// Takes ownership of the record in every case: it is deleted when there is no current hit, and
// false is then returned without an error.
bool CT_LumivarMatch::b_ReplaceFoundTU(CT_TURecord* po_Record, const CT_RTF_Mark* pcco_Mark)
{
  std::unique_ptr<CT_TURecord> po(po_Record);
  const unsigned n = m_o_Hits.n_GetCurrent();
  CT_TUMatch* pco_Match = pco_GetCurrentMatch();
  if (n == 0 || pco_Match == nullptr)
    return false;
  pco_Match->v_SetRecords(pco_Match->pco_GetDocument(), po.release());
  pco_Match->n_Evaluate(pcco_Mark);
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  const CT_TURecord* pcco_Found = pco_Match->pco_GetFound();
  // The list entry must follow the new record, since later reads and the value display go by the
  // list.
  m_o_Hits.v_SetReferenceAt(pcco_Found->n_GetReference(), n);
  m_o_Hits.v_SetRowAt(pcco_Found->vn_GetMatrixRow(), n);
  // A negative score is stored as 0; the cast would turn -1 into 4294967295.
  m_o_Hits.v_SetScoreAt(static_cast<unsigned>(std::max(0, pco_Match->n_GetScore())), n);
  if (m_pco_Display != nullptr)
  {
    m_pco_Display->vv_ShowInfo(pcco_Found, m_pco_Settings->i_DisplayTime != 0);
    m_pco_Display->vv_ShowDifferences(pco_Match);
    m_pco_Display->vv_ShowTM(pco_Match);
    v_ShowDescription(0);
    v_ShowCount(n);
    m_pco_Display->vv_ShowMatchValues(&m_o_Hits);
  }
  return true;
}

// ---- queries

CT_TUMatch* CT_LumivarMatch::pco_GetCurrentMatch() const
{
  // Falls back to the main match if the selected slot is empty. The result is null until a main
  // match has been made.
  return m_n_Selected != 0 && m_apo_Slots[m_n_Selected] ? m_apo_Slots[m_n_Selected].get() : m_po_Main.get();
}

// Takes the TM from the document record, not from the TM set, so hits are read from the TM the
// match is bound to.
CT_TranslationMemory* CT_LumivarMatch::pco_GetTM() const
{
  const CT_TUMatch* pcco_Match = pco_GetCurrentMatch();
  return pcco_Match != nullptr ? pcco_Match->pco_GetDocument()->pco_GetTM() : nullptr;
}

// Looks at the main match even while a subsegment is selected.
bool CT_LumivarMatch::b_HasSourceSegment() const
{
  return m_po_Main && m_po_Main->pco_GetDocument()->pc_GetSourceSegment() != nullptr;
}

bool CT_LumivarMatch::b_HasMatch() const
{
  const CT_TUMatch* pcco_Match = pco_GetCurrentMatch();
  return pcco_Match != nullptr && pcco_Match->i_GetValue() != 0 &&
         pcco_Match->pco_GetFound()->pc_GetTargetSegment() != nullptr;
}

bool CT_LumivarMatch::b_IsExactMatch() const
{
  // The hit count is tested first, because without hits the match's records say nothing about a
  // found TU.
  return m_o_Hits.n_GetHits() != 0 && pco_GetCurrentMatch()->b_IsExactMatch();
}

// An exact match counts here only if the alignment, machine translation and attribute penalties
// are all 0.
bool CT_LumivarMatch::b_IsExactMatchWithoutPenalty() const
{
  if (!b_IsExactMatch())
    return false;
  const st_MatchPenalties* pcso = pco_GetCurrentMatch()->pcso_GetPenalties();
  return pcso->n_Alignment == 0 && pcso->n_MachineTranslation == 0 && pcso->n_Attribute == 0;
}

// Decided by the user stored in the found TU: the TM must class that user as machine translation,
// which depends on the user lists given to it.
bool CT_LumivarMatch::b_IsMTMatch() const
{
  if (m_o_Hits.n_GetHits() == 0)
    return false;
  const CT_TranslationMemory* pcco_TM = pco_GetTM();
  CT_UString o_User;
  return pcco_TM != nullptr && pco_GetCurrentMatch()->pco_GetFound()->b_GetUser(&o_User) &&
         pcco_TM->n_GetUserPenaltyKind(&o_User) == CT_TranslationMemory::sn_PenaltyMachineTranslation;
}

// ---- display

void CT_LumivarMatch::v_ShowSegment(CT_TUMatch* pco_Match)
{
  if (m_pco_Display == nullptr)
    return;
  m_pco_Display->vv_ShowSource(pco_Match);
  m_pco_Display->vv_ShowTM(nullptr);
  m_pco_Display->vv_ShowMatchValues(&m_o_Hits);
  m_pco_Display->vv_Message(sn_FieldCount, CT_UString(), CT_LV_StatusLine::es_ModeClear, 0);
}

// Shows the first hit after a search, hence the fixed position 1. Differences are passed on only
// for a match that is not exact.
void CT_LumivarMatch::v_ShowMatch()
{
  if (m_pco_Display == nullptr)
    return;
  CT_TUMatch* pco_Match = pco_GetCurrentMatch();
  m_pco_Display->vv_ShowInfo(pco_Match->pco_GetFound(), m_pco_Settings->i_DisplayTime != 0);
  if (!pco_Match->b_IsExactMatch())
    m_pco_Display->vv_ShowDifferences(pco_Match);
  m_pco_Display->vv_ShowTM(pco_Match);
  m_pco_Display->vv_ShowMatchValues(&m_o_Hits);
  v_ShowDescription(0);
  v_ShowCount(1);
}

// Empties the hit list before testing for a display, so the list is cleared without one too.
void CT_LumivarMatch::v_ShowNoHits()
{
  m_o_Hits.v_Set();
  if (m_pco_Display == nullptr)
    return;
  const CT_TranslationMemory* pcco_TM = pco_GetTM();
  m_pco_Display->vv_ClearInfo(pcco_TM != nullptr ? pcco_TM->pcso_GetSetup()->n_SystemFields : 0);
  m_pco_Display->vv_ShowMatchValues(&m_o_Hits);
}

// Uses the display without a null test, as v_ShowDescription does; callers check it first.
void CT_LumivarMatch::v_ShowCount(unsigned n_Position)
{
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVA(&o_Text, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), sn_TextMatchOf,
                                 n_Position, m_o_Hits.n_GetHits());
  m_pco_Display->vv_Message(sn_FieldCount, o_Text, CT_LV_StatusLine::es_ModeNormal, 0);
}

// An id of 0 gives no text of its own to the description; v_Search passes sn_TextNoMatch when
// nothing was found.
void CT_LumivarMatch::v_ShowDescription(unsigned n_StringId)
{
  m_o_Description.vv_Clear();
  pco_GetCurrentMatch()->v_MakeDescription(&m_o_Description, n_StringId);
  m_pco_Display->vv_Message(sn_FieldMessage, m_o_Description, CT_LV_StatusLine::es_ModeNormal, 0);
}
