// CT_TURecord: evaluation of this record (the document TU) against a TU
// found in the TM, and the localisation of variable values (TURecord.h).
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/FormatSubstitute.h"
#include "TranslationMemory/FormatWords.h"
#include "TranslationMemory/TMOptions.h"
#include "TranslationMemory/ShellServices.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TextTokenStream.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <vector>

namespace
{
// The language identifier of the TM's current target.
unsigned sn_TargetLanguage(const CT_TranslationMemory* pcco_TM)
{
  const st_TMLanguage* pcso = pcco_TM->pcso_GetCurrentTarget();
  return CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub);
}

// The first target token not yet taken that the found source token is
// similar to; 0 for none.
unsigned sn_FindSimilarTarget(const CT_Token* pcco_Source, const CT_TokenArray* pcco_Target,
                              const std::vector<bool>& ab_Taken)
{
  // Token numbers start at 1, so ab_Taken needs one entry more than there are tokens, and 0 is
  // free to mean none.
  for (unsigned t = 1; t <= pcco_Target->n_GetCount(); ++t)
    if (!ab_Taken[t] && pcco_Source->vb_IsSimilar(pcco_Target->pcco_GetAt(t)))
      return t;
  return 0;
}
}  // namespace

// Gives 0 when the sources are not an exact match, otherwise 100 less one point for each differing
// placeable whose counterpart is not found in the found target. Three changed numbers of which one
// has no similar target token give 99.
unsigned CT_TURecord::n_ExactValue(const CT_TURecord* pcco_Found, CT_TokenDiff* pco_Diff) const
{
  const CT_TokenArray* pcco_Mine = pcco_GetSourceTokens();
  const CT_TokenArray* pcco_Theirs = pcco_Found->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR(0);
  if (pcco_Mine->n_GetCount() != pcco_Theirs->n_GetCount())
    return 0;
  const CT_String* pcco_MyKey = vpcco_GetIdentityKey();
  const CT_String* pcco_TheirKey = pcco_Found->vpcco_GetIdentityKey();
  QLX_RETURN_IF_ERROR(0);
  if (pcco_MyKey == nullptr || pcco_TheirKey == nullptr || pcco_MyKey->vi_Compare(*pcco_TheirKey) != 0)
    return 0;
  const unsigned n_Count = pcco_Mine->n_GetCount();
  // Without a diff the test for moved tokens is left out; with one, a single moved token rules out
  // an exact match.
  if (pco_Diff != nullptr)
    for (unsigned p = 1; p <= n_Count; ++p)
      if (pco_Diff->eo_GetDiff1At(p) == CT_TokenDiff::es_Moved)
        return 0;
  unsigned r = 100;
  const CT_TokenArray* pcco_Target = nullptr;
  std::vector<bool> ab_Taken;
  for (unsigned j = 1; j <= n_Count; ++j)
  {
    const CT_Token* pcco_A = pcco_Mine->pcco_GetAt(j);
    const CT_Token* pcco_B = pcco_Theirs->pcco_GetAt(j);
    if (pcco_A->vb_IsEqual(pcco_B))
      continue;
    // Two tokens may differ only if they have the same type and the TM counts that type as
    // placeable. Without a TM any difference ends the exact match.
    if (pcco_A->eo_GetType() != pcco_B->eo_GetType() || m_pco_TM == nullptr ||
        !m_pco_TM->b_IsPlaceableType(pcco_A->eo_GetType()))
      return 0;
    // The target tokens are fetched at the first difference, so sources with equal tokens never
    // ask for them.
    if (pcco_Target == nullptr)
    {
      pcco_Target = pcco_Found->pcco_GetTargetTokens();
      QLX_RETURN_IF_ERROR(0);
      ab_Taken.assign(pcco_Target->n_GetCount() + 1, false);
    }
    // A target token serves one source token only. If the source holds the same number twice and
    // the target once, the second costs a point.
    if (const unsigned t = sn_FindSimilarTarget(pcco_B, pcco_Target, ab_Taken))
      ab_Taken[t] = true;
    else
      --r;
  }
  return r;
}

// Puts this record's changed placeables into its own target in place of the found TU's values and
// returns how many pairs were made. It expects the found target to be this record's target
// already, as n_EvaluateMatch arranges, and a filled diff, which must not be null.
unsigned CT_TURecord::n_AutoSubstitute(const CT_TURecord* pcco_Found, CT_TokenDiff* pco_Diff)
{
  if (m_pco_TM == nullptr)
    return 0;
  const CT_TokenArray* pcco_Mine = pcco_GetSourceTokens();
  const CT_TokenArray* pcco_Theirs = pcco_Found->pcco_GetSourceTokens();
  const CT_TokenArray* pcco_Target = pcco_GetTargetTokens();
  QLX_RETURN_IF_ERROR(0);
  struct st_Pair
  {
    unsigned i, d, t;
  };
  std::vector<st_Pair> aso_Pairs;
  std::vector<bool> ab_Taken(pcco_Target->n_GetCount() + 1, false);
  for (unsigned i = 1; i <= pcco_Mine->n_GetCount(); ++i)
  {
    unsigned d = 0;
    // Here d receives the number of the partner token in the found source; 0 means that there is
    // none, and such a token is skipped below.
    if (pco_Diff->eo_GetDiff1At(i, &d) != CT_TokenDiff::es_Changed)
      continue;
    const CT_Token* pcco_Token = pcco_Mine->pcco_GetAt(i);
    if (!m_pco_TM->b_IsPlaceableType(pcco_Token->eo_GetType()) || d == 0 || d > pcco_Theirs->n_GetCount())
      continue;
    const CT_Token* pcco_Partner = pcco_Theirs->pcco_GetAt(d);
    if (pcco_Partner->eo_GetType() != pcco_Token->eo_GetType())
      continue;
    const unsigned t = sn_FindSimilarTarget(pcco_Partner, pcco_Target, ab_Taken);
    if (t == 0)
      continue;
    ab_Taken[t] = true;
    // The pairs are kept in ascending order of target token, whatever the source order. Tokens
    // found at 5, 2 and 7 are stored as 2, 5, 7 and replaced as 7, 5, 2.
    aso_Pairs.insert(
      std::upper_bound(aso_Pairs.begin(), aso_Pairs.end(), t, [](unsigned n, const st_Pair& so) { return n < so.t; }),
      st_Pair{i, d, t});
    // Both sides of the diff are marked, because n_MatchPlaceables and i_MatchSubSegments run
    // later on the same diff and look for aligned pairs.
    pco_Diff->v_SetDiff1At(CT_TokenDiff::es_Aligned, i, d);
    pco_Diff->v_SetDiff2At(CT_TokenDiff::es_Aligned, d, i);
  }
  if (aso_Pairs.empty())
    return 0;
  // From the last target token to the first, so that the positions of
  // those still to come stay where they were.
  const unsigned n_Language = sn_TargetLanguage(m_pco_TM);
  CT_UString o_Value;
  for (auto it = aso_Pairs.rbegin(); it != aso_Pairs.rend(); ++it)
  {
    const CT_Token* pcco_Slot = pcco_Target->pcco_GetAt(it->t);
    const CT_TextTokenStreamPosition* pcco_From = CT_TextTokenStreamPosition::spcco_Of(pcco_Slot->vpcco_GetFrom());
    const CT_TextTokenStreamPosition* pcco_Into = CT_TextTokenStreamPosition::spcco_Of(pcco_Slot->vpcco_GetInto());
    if (pcco_From == nullptr || pcco_Into == nullptr)
      continue;
    sb_LocalizeToken(&o_Value, pcco_Mine->pcco_GetAt(it->i), n_Language);
    // The token's end is its last character; the replaced stretch ends
    // behind it.
    auto* pco_Last = const_cast<CT_RTF_Item*>(pcco_Into->pcco_Get());
    // Only a string item is measured in characters, so for another item the end is not moved on.
    const unsigned n_End = pcco_Into->n_Get() + (pco_IsA<CT_RTF_StringItem>(pco_Last) != nullptr ? 1 : 0);
    m_o_TargetText.v_Replace(&o_Value, const_cast<CT_RTF_Item*>(pcco_From->pcco_Get()), pcco_From->n_Get(), pco_Last,
                             n_End);
  }
  // The adapted target becomes the stored target; its tokens are made anew
  // from the new bytes when next asked for.
  CT_MemoryOutput o_Out;
  // As elsewhere, emitting starts at item 2. A text with fewer items gives no bytes, and the
  // target is then set to an empty string.
  if (m_o_TargetText.n_GetItems() >= 2)
    CT_RTF_EmitDatabase(o_Out, &m_o_TargetText, 2, m_o_TargetText.n_GetItems(), 0);
  const std::string o_Bytes(o_Out.o_GetBytes());
  v_SetTargetSegment(o_Bytes.c_str());
  QLX_RETURN_IF_ERROR(0);
  return static_cast<unsigned>(aso_Pairs.size());
}

// Writes the token as the target language and the settings want it, and returns true only if the
// result differs from the token's own text. A type that is not handled, or whose localisation is
// switched off, ends at the bottom with its text unchanged.
bool CT_TURecord::sb_LocalizeToken(CT_UString* pco_Out, const CT_Token* pcco_Token, unsigned n_LanguageID)
{
  const CT_TMOptions* pcco_Settings = CT_TMShellServices::spcco_Get()->pcco_GetSettings();
  // The step through unsigned char matters where char is signed: a symbol 0xA0 would otherwise
  // widen to 0xFFA0.
  const char16_t u_Group = static_cast<unsigned char>(pcco_Settings->c_GroupingSymbol);
  const char16_t u_Decimal = static_cast<unsigned char>(pcco_Settings->c_DecimalSymbol);
  const CT_UString* pcco_Text = pcco_Token->vpcco_GetString();
  switch (pcco_Token->eo_GetType())
  {
  case CT_Token::es_Num:
  case CT_Token::es_Money:
    if (pcco_Settings->i_LocalizeNumbers != 0)
      if (const auto* pcco_Number =
            static_cast<const CT_NumericToken*>(pcco_Token->vpv_IsKindOf(CT_NumericToken::spcco_GetType())))
      {
        // A recognised number carries its value without the separators it
        // was written with; read from its text, it keeps its grouping.
        if (pco_IsA<CT_NumericToken>(pcco_Token) != nullptr && pcco_Number->u_GetGroupSeparator() == 0)
        {
          CT_NumericToken o_Written(pcco_Text, nullptr, nullptr);
          o_Written.vv_SetValue(pcco_Text, 0);
          // If the written text cannot be read as a number again, the token's own value is
          // formatted below instead.
          if (o_Written.b_IsValid())
          {
            o_Written.vv_Format(n_LanguageID, u_Group, u_Decimal, pco_Out);
            return pco_Out->vi_Compare(*pcco_Text) != 0;
          }
        }
        pcco_Number->vv_Format(n_LanguageID, u_Group, u_Decimal, pco_Out);
        return pco_Out->vi_Compare(*pcco_Text) != 0;
      }
    break;
  case CT_Token::es_Measure:
    if (pcco_Settings->i_LocalizeMeasurements != 0)
      if (const auto* pcco_Measure = pco_IsA<CT_MeasureToken>(pcco_Token))
      {
        // The measure is also converted to the chosen system: any setting but 0 selects British
        // units, 0 metric ones.
        pcco_Measure->v_FormatToSystem(
          n_LanguageID, u_Group, u_Decimal,
          pcco_Settings->i_MeasurementSystem != 0 ? CT_PhysicalUnit::es_British : CT_PhysicalUnit::es_Metric, pco_Out);
        return pco_Out->vi_Compare(*pcco_Text) != 0;
      }
    break;
  case CT_Token::es_Date:
    if (const auto* pcco_Date = pco_IsA<CT_DateToken>(pcco_Token))
    {
      // Unlike numbers, a date is formatted even when localisation is off. It then keeps its own
      // picture but is still written in the target language, so its text can change all the same.
      const CT_UString* pcco_Picture = pcco_Date->pcco_GetFormat();
      if (pcco_Settings->i_LocalizeDates != 0)
        pcco_Picture = pcco_Date->b_GetLong() ? &pcco_Settings->o_LongDate : &pcco_Settings->o_ShortDate;
      pcco_Date->pcco_GetDate()->v_GetDate(pco_Out, pcco_Picture, n_LanguageID,
                                           pcco_Settings->i_Calendar != 0 ? CT_Time::sn_DATE_USE_ALT_CALENDAR : 0);
      return pco_Out->vi_Compare(*pcco_Text) != 0;
    }
    break;
  case CT_Token::es_Time:
    if (const auto* pcco_Time = pco_IsA<CT_TimeToken>(pcco_Token))
    {
      // As with dates, the setting chooses only the picture; the time is formatted in either case.
      const CT_UString* pcco_Picture =
        pcco_Settings->i_LocalizeTimes != 0 ? &pcco_Settings->o_TimeStyle : pcco_Time->pcco_GetFormat();
      pcco_Time->pcco_GetTime()->v_GetTime(pco_Out, pcco_Picture, n_LanguageID);
      // Only a time written differently counts as substituted.
      return pco_Out->vi_Compare(*pcco_Text) != 0;
    }
    break;
  default:
    break;
  }
  pco_Out->v_Set(pcco_Text);
  return false;
}

// Evaluates one found TU and turns this record's target into the adapted translation. The diff
// comes first, then the value, then the changes to the target: formatting, changed values,
// placeables and sub-segments. What each step could not carry over, or what it cost, is entered in
// the match's penalties.
unsigned CT_TURecord::n_EvaluateMatch(const CT_RTF_Text* pco_DocumentText, int i_First, int i_Last,
                                      CT_TUMatch* pco_Match)
{
  CT_TURecord* pco_Found = pco_Match->pco_GetFound();
  pco_Match->v_SetRecords(this, pco_Found);
  // The match already knows both records at this point, but its value and penalties have not been
  // set.
  if (pco_Found == nullptr || m_pco_TM == nullptr)
    return 0;
  if (const char* pcc_Target = pco_Found->pc_GetTargetSegment())
  {
    // This record takes over the found target as its own, so the steps below adapt it here and
    // leave the found record's target as it was.
    v_SetTargetSegment(pcc_Target);
    QLX_RETURN_IF_ERROR(0);
  }
  const CT_TokenArray* pcco_Mine = pcco_GetSourceTokens();
  const CT_TokenArray* pcco_Theirs = pco_Found->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR(0);
  CT_TokenDiff* pco_Diff = pco_Match->pco_GetDiff();
  pco_Diff->v_Set(pcco_Mine, pcco_Theirs, m_pco_TM->pcco_GetSourceTools());
  const unsigned n_Similarity = pco_Diff->n_Diff();
  const st_MatchPenalties* pcso_TM = m_pco_TM->pso_GetPenalties();
  st_MatchPenalties* pso_Match = pco_Match->pso_GetPenalties();

  const unsigned e = n_ExactValue(pco_Found, pco_Diff);
  QLX_RETURN_IF_ERROR(0);
  // An exact value wins over the similarity, so a pair that differs only in placeables is valued
  // near 100 however the diff rates it.
  pco_Match->v_SetValue(static_cast<int>(e != 0 ? e : n_Similarity));
  if (e != 0)
  {
    // The document's formatting is carried into the adapted target; what
    // cannot be carried costs the formatting penalty.
    const CT_RTF_Text* pcco_Source = pco_GetSourceText();
    const CT_RTF_Text* pcco_FoundSource = pco_Found->pco_GetSourceText();
    // The result is not used: the call makes sure that m_o_TargetText holds the parsed target,
    // which the next step edits directly.
    pco_GetTargetText();
    QLX_RETURN_IF_ERROR(0);
    const unsigned f = CT_RTF_FormatSubstitute().n_Substitute(pcco_Source, pcco_FoundSource, &m_o_TargetText, m_pco_TM);
    QLX_RETURN_IF_ERROR(0);
    // The penalty grows with the number of formattings not carried: 2 of them at 3 points each
    // cost 6.
    pso_Match->n_Formatting = f * pcso_TM->n_Formatting;
  }
  else if (pco_Found->pc_GetTargetSegment() != nullptr)
  {
    // A fuzzy match carries the formatted words its target shares with the
    // document source; it pays no formatting penalty, its value shows the
    // difference already.
    const CT_RTF_Text* pcco_Source = pco_GetSourceText();
    const CT_RTF_Text* pcco_FoundSource = pco_Found->pco_GetSourceText();
    pco_GetTargetText();
    QLX_RETURN_IF_ERROR(0);
    // Formatted words are carried only if the found source is plain, and the result of the
    // carrying does not affect the match.
    if (CT_RTF_FormatWords::sb_IsPlain(pcco_FoundSource))
      CT_RTF_FormatWords::sn_Carry(pcco_Source, pcco_FoundSource, &m_o_TargetText, m_pco_TM);
  }

  // This comes after the formatting, because n_AutoSubstitute emits m_o_TargetText as the new
  // target bytes, and before the placeables, because it marks the pairs it has filled as aligned.
  const unsigned a = n_AutoSubstitute(pco_Found, pco_Diff);
  QLX_RETURN_IF_ERROR(0);
  pco_Match->v_SetAutoSubstitutions(static_cast<int>(a));
  // The entry is a flag and not a product: three substitutions give 1 just as one does, and a TM
  // penalty of 0 gives 0.
  pso_Match->n_AutoSubstitution = pcso_TM->n_AutoSubstitution != 0 && a > 0 ? 1 : 0;

  // The document's placeables and sub-segments go into the adapted target.
  pco_Match->v_SetSubSegmentDelta(0);
  // A null document text leaves out placeables and sub-segments. i_MatchSubSegments calls this
  // method again in that way for the text of a sub-segment, which keeps the recursion from going
  // deeper.
  if (pco_DocumentText != nullptr)
  {
    const unsigned p = n_MatchPlaceables(pco_DocumentText, i_First, i_Last, pco_Found, pco_Diff);
    QLX_RETURN_IF_ERROR(0);
    pso_Match->n_Placeable = p * pcso_TM->n_Placeable;
    const CT_RTF_Text* pcco_FoundSource = pco_Found->pco_GetSourceText();
    const CT_RTF_Text* pcco_Source = pco_GetSourceText();
    QLX_RETURN_IF_ERROR(0);
    // Sub-segments on one side are enough, since a note that only the found TU has must be dropped
    // from the target too.
    if ((pcco_Source != nullptr && CT_TextActors::sb_HasSubSegments(pcco_Source) != 0) ||
        (pcco_FoundSource != nullptr && CT_TextActors::sb_HasSubSegments(pcco_FoundSource) != 0))
    {
      const int d = i_MatchSubSegments(pco_Found, pco_Match, true);
      QLX_RETURN_IF_ERROR(0);
      pco_Match->v_SetSubSegmentDelta(d);
    }
  }

  CT_UString o_User;
  if (pco_Found->b_GetUser(&o_User))
  {
    // The user's kind in the TM's penalty-user map names the penalty.
    const unsigned n_Kind = m_pco_TM->n_GetUserPenaltyKind(&o_User);
    if (n_Kind == CT_TranslationMemory::sn_PenaltyMachineTranslation)
      pso_Match->n_MachineTranslation = pcso_TM->n_MachineTranslation;
    else if (n_Kind == CT_TranslationMemory::sn_PenaltyAlignment)
      pso_Match->n_Alignment = pcso_TM->n_Alignment;
  }
  QLX_RETURN_IF_ERROR(0);
  const CT_AttributeValueSet* pcco_Filter = m_pco_TM->pco_GetFilterValues();
  // An empty filter costs nothing. Otherwise each filter value that the found TU lacks adds the
  // TM's attribute penalty once, so 2 missing values at 5 points cost 10.
  if (pcco_Filter->n_GetCount() != 0)
    pso_Match->n_Attribute = pco_Found->pcco_GetAttributes()->n_CountMissing(pcco_Filter) * pcso_TM->n_Attribute;
  return static_cast<unsigned>(pco_Match->i_GetValue());
}
