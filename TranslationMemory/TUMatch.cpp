// CT_TUMatch: the pair of a document TU and a found TU, its values and
// penalties (TUMatch.h).
#include "TranslationMemory/TUMatch.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "TranslationMemory/ShellServices.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TextTokenStream.h"

#include <algorithm>
#include <utility>

namespace
{
// Ids of the description texts in the engine's string table (TMStrings.str).
constexpr unsigned sn_TextProject = 4130;
constexpr unsigned sn_TextFilter = 4131;
constexpr unsigned sn_TextFuzzy = 4134;
constexpr unsigned sn_TextExact = 4135;
constexpr unsigned sn_TextFormatting = 4136;
constexpr unsigned sn_TextAttributes = 4137;
constexpr unsigned sn_TextMachineTranslation = 4138;
constexpr unsigned sn_TextAlignment = 4139;
constexpr unsigned sn_TextSubSegmentMismatch = 4140;
constexpr unsigned sn_TextSubSegmentMatch = 4141;
constexpr unsigned sn_TextPlaceables = 4149;
constexpr unsigned sn_TextAutoSubstitution = 4201;

// Appends ", " and the formatted text.
template <class A>
void v_AppendPart(CT_String* pco_Out, unsigned n_Id, A o_Value)
{
  CT_UString o_Part;
  CT_LoadString::sv_LoadStringVA(&o_Part, CT_TMShellServices::spcco_Get()->h_GetResourceHandle(), n_Id, o_Value);
  pco_Out->vv_Append(CT_UString(u", "));
  pco_Out->vv_Append(o_Part);
}

// Appends three blanks, the label, a blank and the set, when the set holds
// anything.
void v_AppendSet(CT_String* pco_Out, const CT_TranslationMemory* pcco_TM, const CT_AttributeValueSet* pcco_Set,
                 unsigned n_Label)
{
  if (pcco_Set == nullptr || pcco_Set->n_GetCount() == 0)
    return;
  CT_UString o_Label;
  CT_LoadString::sv_LoadString(&o_Label, CT_TMShellServices::spcco_Get()->h_GetResourceHandle(), n_Label);
  pco_Out->vv_Append(CT_UString(u"   "));
  pco_Out->vv_Append(o_Label);
  pco_Out->vv_Append(CT_UString(u" "));
  pcco_TM->v_AppendAttributes(pco_Out, pcco_Set, -1, -1);
}
}  // namespace

CT_TUMatch::CT_TUMatch(CT_TURecord* pco_Document, CT_TURecord* pco_Found)
  : m_pco_Document(pco_Document), m_pco_Found(pco_Found)
{
}

CT_TUMatch::~CT_TUMatch()
{
  // Members are destroyed after this body has run, so without this call the alignment would still
  // refer to the token arrays of TUs that are already deleted.
  m_o_Diff.v_Set();
  delete m_pco_Document;
  delete m_pco_Found;
}

void CT_TUMatch::v_Clear()
{
  m_o_Diff.v_Set();
  delete m_pco_Document;
  delete m_pco_Found;
  // Null pointers here keep the destructor or a later v_SetRecords from deleting the same TUs
  // again.
  m_pco_Document = nullptr;
  m_pco_Found = nullptr;
  m_so_Penalties = {};
  m_o_Placeables.v_Set();
  m_i_Value = 0;
  m_i_SubSegmentDelta = 0;
  m_i_AutoSubstitutions = 0;
  m_i_CurrentPlaceable = 0;
}

void CT_TUMatch::v_SetRecords(CT_TURecord* pco_Document, CT_TURecord* pco_Found)
{
  // The alignment refers to the old TUs' token arrays: let go of them first.
  m_o_Diff.v_Set();
  // A TU changed in place can be handed in again: the same pointer is not deleted and the
  // placeable text stays, while the alignment is still set anew below.
  if (pco_Document != m_pco_Document)
  {
    delete m_pco_Document;
    m_pco_Document = pco_Document;
    // Groups in the placeable text carry pointers to tokens of the old document TU as their data
    // (set in v_BuildDocumentSegment), so they must go with it.
    m_o_Placeables.v_Set();
    m_i_CurrentPlaceable = 0;
  }
  if (pco_Found != m_pco_Found)
  {
    delete m_pco_Found;
    m_pco_Found = pco_Found;
  }
  m_so_Penalties = {};
  if (m_pco_Document != nullptr && m_pco_Found != nullptr)
    m_o_Diff.v_Set(m_pco_Document->pcco_GetSourceTokens(), m_pco_Found->pcco_GetSourceTokens(), nullptr);
  m_i_Value = 0;
  m_i_AutoSubstitutions = 0;
}

void CT_TUMatch::v_SwapDocuments(CT_TUMatch* pco_Other)
{
  for (CT_TUMatch* pco : {this, pco_Other})
  {
    // Nothing is rebuilt here. v_SetRecords called with a match's own two TUs deletes neither,
    // sets the alignment again and zeroes the value and penalties left from the old pair.
    pco->m_o_Diff.v_Set();
    pco->m_o_Placeables.v_Set();
    pco->m_i_CurrentPlaceable = 0;
  }
  std::swap(m_pco_Document, pco_Other->m_pco_Document);
}

void CT_TUMatch::v_Reset()
{
  if (m_pco_Document != nullptr)
    m_pco_Document->v_Clear();
  if (m_pco_Found != nullptr)
    m_pco_Found->v_Clear();
  m_o_Placeables.v_Set();
  m_i_CurrentPlaceable = 0;
  m_i_Value = 0;
  m_i_AutoSubstitutions = 0;
}

CT_TranslationMemory* CT_TUMatch::pco_TM() const
{
  if (m_pco_Found != nullptr && m_pco_Found->pco_GetTM() != nullptr)
    return m_pco_Found->pco_GetTM();
  return m_pco_Document != nullptr ? m_pco_Document->pco_GetTM() : nullptr;
}

int CT_TUMatch::n_GetScore() const
{
  if (m_i_Value == 0)
    return 0;
  const st_MatchPenalties& r = m_so_Penalties;
  // The signed 64-bit sum goes below 0 instead of wrapping when the penalties exceed the value: 85
  // less 3 for formatting and 2 for placeables gives 80, while 2 less 5 gives -3 and so 0. The
  // sub-segment delta has no part in it.
  const int64_t n_Net = int64_t{m_i_Value} - r.n_Alignment - r.n_MachineTranslation - r.n_Attribute - r.n_Formatting -
                        r.n_Placeable - r.n_Unused - r.n_AutoSubstitution;
  return n_Net > 0 ? static_cast<int>(n_Net) : 0;
}

bool CT_TUMatch::b_IsExactMatch() const
{
  // The alignment, machine translation and attribute penalties are not taken off here, so a raw
  // 100 charged 5 for its user is still exact although n_GetScore gives 95. A formatting penalty
  // of 1 makes it 99 and not exact.
  const int64_t n_Value =
    int64_t{m_i_Value} - m_so_Penalties.n_Formatting - m_so_Penalties.n_Placeable - m_so_Penalties.n_AutoSubstitution;
  return n_Value == 100 && m_i_SubSegmentDelta == 0 && m_pco_Found != nullptr;
}

bool CT_TUMatch::b_HasFoundSource() const
{
  return m_pco_Found != nullptr && m_pco_Found->pc_GetSourceSegment() != nullptr;
}

// The user, attribute, sub-segment and placeable steps run in this order, each behind v >=
// n_Minimum, so a value that has dropped too low skips the comparisons that follow and is not
// turned into 0. From 95 with a minimum of 70, a user penalty of 30 leaves 65, and a positive
// sub-segment delta can no longer lift it.
unsigned CT_TUMatch::n_ApplyPenalties(unsigned v, unsigned n_Minimum, const st_MatchPenalties* pcso_Penalties,
                                      bool b_SkipUserPenalty)
{
  CT_TranslationMemory* pco_Memory = pco_TM();
  // The user's penalty: the TM names each user's kind (MT or alignment).
  if (!b_SkipUserPenalty && v >= n_Minimum && m_pco_Found != nullptr && pco_Memory != nullptr &&
      (pcso_Penalties->n_Alignment != 0 || pcso_Penalties->n_MachineTranslation != 0))
  {
    CT_UString o_User;
    if (m_pco_Found->b_GetUser(&o_User))
    {
      // The penalty record only decides whether this step runs; the amount comes from the TM by
      // the user's name. The comparison keeps the unsigned value from wrapping: 10 less 25 is 0.
      const unsigned u = pco_Memory->n_GetUserPenalty(&o_User);
      v = v > u ? v - u : 0;
    }
    QLX_RETURN_IF_ERROR(0);
  }
  // The filter values the found TU lacks.
  if (v >= n_Minimum && pcso_Penalties->n_Attribute != 0 && m_pco_Found != nullptr && pco_Memory != nullptr &&
      pco_Memory->pco_GetFilterValues()->n_GetCount() != 0)
  {
    const unsigned k = m_pco_Found->pcco_GetAttributes()->n_CountMissing(pco_Memory->pco_GetFilterValues());
    // Each missing value costs the full penalty: 3 missing at 2 points take 90 to 84.
    const uint64_t n_Cost = uint64_t{k} * pcso_Penalties->n_Attribute;
    v = v > n_Cost ? v - static_cast<unsigned>(n_Cost) : 0;
  }
  // The sub-segments: texts the TM knows are worth more, unknown ones less.
  if (v >= n_Minimum && m_pco_Document != nullptr && m_pco_Found != nullptr && b_HasSubSegments())
  {
    const int d = m_pco_Document->i_MatchSubSegments(m_pco_Found, this, false);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return 0;
    }
    // A loss greater than v must be caught before the sum, which would turn negative, become a
    // huge unsigned number and be cut to 100. So 10 with -25 gives 0, and 95 with 10 gives 100.
    if (d < 0 && static_cast<unsigned>(-d) > v)
      v = 0;
    else
      v = std::min(100u, static_cast<unsigned>(static_cast<int>(v) + d));
  }
  // The placeables the target cannot take from the document.
  if (v >= n_Minimum && pcso_Penalties->n_Placeable != 0 && m_pco_Document != nullptr && m_pco_Found != nullptr &&
      b_HasPlaceables())
  {
    // The document TU keeps this target after the call. The text lies in the found TU's bytes, so
    // rewriting the document's bytes does not disturb it.
    if (const char* pcc_Target = m_pco_Found->pc_GetTargetSegment())
      m_pco_Document->v_SetTargetSegment(pcc_Target);
    const CT_RTF_Text* pcco_Source = m_pco_Document->pco_GetSourceText();
    unsigned p = 0;
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending() && pcco_Source != nullptr)
      p = m_pco_Document->n_MatchPlaceables(pcco_Source, 1, -1, m_pco_Found, &m_o_Diff);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return 0;
    }
    const uint64_t n_Cost = uint64_t{p} * pcso_Penalties->n_Placeable;
    // Testing the 64-bit cost first keeps the cast and the subtraction in range: 4 placeables at 2
    // points take 88 to 80.
    if (n_Cost >= v)
      return 0;
    v -= static_cast<unsigned>(n_Cost);
  }
  // One point goes whatever the number of auto-substitutions or the size of the penalty, so 100
  // with three of them becomes 99. A value of 0 is left alone, as the decrement would wrap.
  if (v != 0 && pcso_Penalties->n_AutoSubstitution != 0 && m_i_AutoSubstitutions != 0)
    --v;
  return v;
}

void CT_TUMatch::v_MakeDescription(CT_String* pco_Out, unsigned n_StringId) const
{
  const HINSTANCE h_Module = CT_TMShellServices::spcco_Get()->h_GetResourceHandle();
  if (m_i_Value == 0)
    CT_LoadString::sv_LoadString(pco_Out, h_Module, n_StringId);
  else
  {
    // The raw value picks the text, so a pair of 100 with penalties still reads as exact and its
    // penalties are listed after it.
    if (m_i_Value == 100)
      CT_LoadString::sv_LoadString(pco_Out, h_Module, sn_TextExact);
    else
      CT_LoadString::sv_LoadStringVA(pco_Out, h_Module, sn_TextFuzzy, static_cast<unsigned>(m_i_Value));
    const st_MatchPenalties& r = m_so_Penalties;
    if (r.n_Formatting != 0)
      v_AppendPart(pco_Out, sn_TextFormatting, r.n_Formatting);
    if (r.n_Attribute != 0)
      v_AppendPart(pco_Out, sn_TextAttributes, r.n_Attribute);
    if (r.n_Placeable != 0)
      v_AppendPart(pco_Out, sn_TextPlaceables, r.n_Placeable);
    if (r.n_AutoSubstitution != 0)
      v_AppendPart(pco_Out, sn_TextAutoSubstitution, 1u);
    if (r.n_Alignment != 0)
      v_AppendPart(pco_Out, sn_TextAlignment, r.n_Alignment);
    if (r.n_MachineTranslation != 0)
      v_AppendPart(pco_Out, sn_TextMachineTranslation, r.n_MachineTranslation);
    if (m_i_SubSegmentDelta > 0)
      v_AppendPart(pco_Out, sn_TextSubSegmentMatch, m_i_SubSegmentDelta);
    else if (m_i_SubSegmentDelta < 0)
      v_AppendPart(pco_Out, sn_TextSubSegmentMismatch, m_i_SubSegmentDelta);
  }
  if (const CT_TranslationMemory* pcco_TM = pco_TM())
  {
    v_AppendSet(pco_Out, pcco_TM, pcco_TM->pco_GetFilterValues(), sn_TextFilter);
    v_AppendSet(pco_Out, pcco_TM, pcco_TM->pco_GetProjectValues(), sn_TextProject);
  }
}

bool CT_TUMatch::b_HasSubSegments() const
{
  const CT_RTF_Text* pcco_Mine = m_pco_Document->pco_GetSourceText();
  const CT_RTF_Text* pcco_Theirs = m_pco_Found->pco_GetSourceText();
  return (pcco_Mine != nullptr && CT_TextActors::sb_HasSubSegments(pcco_Mine) != 0) ||
         (pcco_Theirs != nullptr && CT_TextActors::sb_HasSubSegments(pcco_Theirs) != 0);
}

bool CT_TUMatch::b_HasPlaceables() const
{
  const CT_TokenArray* pcco_Tokens = m_pco_Document->pcco_GetSourceTokens();
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
    if (sb_IsPlaceableToken(pcco_Tokens->pcco_GetAt(n)))
      return true;
  return false;
}

int CT_TUMatch::n_MovePlaceable(int i_Step)
{
  const int n_Count = static_cast<int>(m_o_Placeables.n_GetItems());
  if (i_Step == 0 || n_Count == 0)
    return m_i_CurrentPlaceable;
  // Just the sign of the step counts: 5 moves as far as 1. With 3 items, forward from 3 goes to 1
  // and back from 1 goes to 3; from 0 the first move lands on 1 or 3.
  if (i_Step > 0)
    m_i_CurrentPlaceable = m_i_CurrentPlaceable >= n_Count ? 1 : m_i_CurrentPlaceable + 1;
  else
    m_i_CurrentPlaceable = m_i_CurrentPlaceable <= 1 ? n_Count : m_i_CurrentPlaceable - 1;
  return m_i_CurrentPlaceable;
}

bool CT_TUMatch::sb_IsPlaceableToken(const CT_Token* pcco_Token)
{
  if (pcco_Token == nullptr || pcco_Token->eo_GetType() != CT_Token::es_Predefined)
    return false;
  const unsigned n_Kind = pcco_Token->n_GetUserType();
  // The range test relies on the order of the kinds: one placed between es_Group and es_PopupJump
  // counts as a placeable too.
  return n_Kind >= CT_TextTokenStream::es_Group && n_Kind <= CT_TextTokenStream::es_PopupJump;
}
