/*
 * Holds one stemming rule and converts it to and from a fixed little-endian record, alone or
 * behind a magic number in a buffer. Affix and replacement lie in zero-filled arrays with room for
 * a closing zero. The rule length is derived from type and affix, so whatever changes either has
 * to compute it again, and a record whose stored length disagrees is refused. The full v_Set also
 * decides whether the rule is valid, while the setters for single fields leave that flag alone.
 */
#include "Foundation/Lingua/Stemmer/StemmingRule.h"

#include "Foundation/Lingua/Stemmer/StemmingErrorsInt.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>
#include <string_view>

namespace
{
// Offsets in the 88-byte record.
constexpr unsigned sn_AtType = 0;
constexpr unsigned sn_AtSuccess = 4;
constexpr unsigned sn_AtFail = 8;
constexpr unsigned sn_AtLength = 12;
constexpr unsigned sn_AtAffix = 16;
// The affix takes 15 units of 2 bytes from offset 16, so this starts at 46 and the priority at 76.
constexpr unsigned sn_AtReplacement = 46;
constexpr unsigned sn_AtPriority = 76;
constexpr unsigned sn_AtContinuationPriority = 80;
constexpr unsigned sn_AtValid = 84;
// These checks stop the build if the offsets no longer fit the record size or the text limit;
// stored rules depend on this layout.
static_assert(sn_AtValid + 4 == CT_StemmingRule::sn_RecordSize);
static_assert(sn_AtReplacement - sn_AtAffix == 2 * CT_StemmingRule::sn_MaxText);

void sv_WriteText(unsigned char* pb, const char16_t* pu_Field)
{
  // Writes the full field without its closing zero, so a text of 15 units leaves no zero in the
  // record.
  for (unsigned n = 0; n < CT_StemmingRule::sn_MaxText; ++n)
    v_WriteU16(pb + 2 * n, pu_Field[n]);
}

void sv_ReadText(const unsigned char* pb, char16_t* pu_Field)
{
  for (unsigned n = 0; n < CT_StemmingRule::sn_MaxText; ++n)
    pu_Field[n] = u_ReadU16(pb + 2 * n);
  // The record need not hold a zero, so one is put behind the last unit; the views made from the
  // array rely on it to find the end.
  pu_Field[CT_StemmingRule::sn_MaxText] = 0;
}

// False for the two types that work on the whole word; they carry no affix or replacement and have
// length 0.
bool sb_HasText(CT_StemmingRule::et_AffixType eo_Type)
{
  return eo_Type != CT_StemmingRule::es_ToLower && eo_Type != CT_StemmingRule::es_StripDiacritics;
}
}  // namespace

CT_StemmingRule::CT_StemmingRule()
  : m_eo_Type(et_AffixType{0}), m_eo_Success(et_Continuation{0}), m_eo_Fail(et_Continuation{0}),
    m_n_Length(0), m_au_Affix{}, m_au_Replacement{}, m_n_Priority(0), m_n_ContinuationPriority(0), m_n_Valid(0)
{
}

CT_StemmingRule::CT_StemmingRule(et_AffixType eo_Type, et_Continuation eo_Success, et_Continuation eo_Fail,
                                 const CT_UString* pcco_Affix, const CT_UString* pcco_Replacement, unsigned n_Priority,
                                 unsigned n_ContinuationPriority)
  : CT_StemmingRule()
{
  v_Set(eo_Type, eo_Success, eo_Fail, pcco_Affix, pcco_Replacement, n_Priority, n_ContinuationPriority);
}

bool CT_StemmingRule::sb_SetText(char16_t* pu_Field, const char16_t* qcu_Text, unsigned n_Length)
{
  // Refused before the field is touched, so a text that is too long leaves the old one in place.
  if (n_Length > sn_MaxText)
    return false;
  // Clears the whole field, closing zero included, so that no remains of a longer earlier text get
  // into the record.
  std::memset(pu_Field, 0, (sn_MaxText + 1) * sizeof(char16_t));
  // The source may be null when the length is 0, and memcpy must not be given a null pointer.
  if (n_Length > 0)
    std::memcpy(pu_Field, qcu_Text, n_Length * sizeof(char16_t));
  return true;
}

bool CT_StemmingRule::b_HasBar() const
{
  return std::u16string_view(m_au_Affix).find(u'|') != std::u16string_view::npos;
}

// The number of letters the affix takes up in a word. The bar of a circumfix is not counted:
// "ge|t" has 4 units and length 3. The test for an empty affix keeps the subtraction from
// wrapping.
void CT_StemmingRule::v_ComputeLength()
{
  const unsigned n_Affix = static_cast<unsigned>(std::u16string_view(m_au_Affix).size());
  if (!sb_HasText(m_eo_Type))
    m_n_Length = 0;
  else if (m_eo_Type == es_Circumfix && n_Affix > 0)
    m_n_Length = n_Affix - 1;
  else
    m_n_Length = n_Affix;
}

void CT_StemmingRule::v_Set(et_AffixType eo_Type, et_Continuation eo_Success, et_Continuation eo_Fail,
                            const CT_UString* pcco_Affix, const CT_UString* pcco_Replacement, unsigned n_Priority,
                            unsigned n_ContinuationPriority)
{
  // Cleared first, so that each early return for a bad text leaves the rule marked invalid.
  m_n_Valid = 0;
  m_eo_Type = eo_Type;
  m_eo_Success = eo_Success;
  m_eo_Fail = eo_Fail;
  m_n_Priority = n_Priority;
  m_n_ContinuationPriority = n_ContinuationPriority;
  // Texts given for these types are ignored, so even one that is too long raises no error.
  if (!sb_HasText(eo_Type))
  {
    sb_SetText(m_au_Affix, nullptr, 0);
    sb_SetText(m_au_Replacement, nullptr, 0);
    m_n_Length = 0;
    m_n_Valid = 1;
    return;
  }
  const std::u16string_view o_Affix = pcco_Affix ? pcco_Affix->o_GetText() : std::u16string_view();
  const std::u16string_view o_Replacement = pcco_Replacement ? pcco_Replacement->o_GetText() : std::u16string_view();
  if (o_Affix.size() > sn_MaxText)
  {
    QLX_STEMMING_ERROR(es_AffixTooLong);
    return;
  }
  if (o_Replacement.size() > sn_MaxText)
  {
    QLX_STEMMING_ERROR(es_ReplacementTooLong);
    return;
  }
  sb_SetText(m_au_Affix, o_Affix.data(), static_cast<unsigned>(o_Affix.size()));
  sb_SetText(m_au_Replacement, o_Replacement.data(), static_cast<unsigned>(o_Replacement.size()));
  v_ComputeLength();
  // Without a bar there is no telling the beginning from the end. The rule keeps its texts but
  // stays invalid, and no error is set.
  if (eo_Type == es_Circumfix && !b_HasBar())
    return;
  m_n_Valid = 1;
}

void CT_StemmingRule::v_Set(const CT_StemmingRule* pcco_Other)
{
  *this = *pcco_Other;
  m_n_Valid = 1;
}

void CT_StemmingRule::v_GetRecord(unsigned char* pb) const
{
  v_WriteU32(pb + sn_AtType, m_eo_Type);
  v_WriteU32(pb + sn_AtSuccess, m_eo_Success);
  v_WriteU32(pb + sn_AtFail, m_eo_Fail);
  v_WriteU32(pb + sn_AtLength, m_n_Length);
  sv_WriteText(pb + sn_AtAffix, m_au_Affix);
  sv_WriteText(pb + sn_AtReplacement, m_au_Replacement);
  v_WriteU32(pb + sn_AtPriority, m_n_Priority);
  v_WriteU32(pb + sn_AtContinuationPriority, m_n_ContinuationPriority);
  v_WriteU32(pb + sn_AtValid, m_n_Valid);
}

// Reads into a rule of its own and copies that over only when all checks pass, so a refused record
// leaves this rule unchanged.
bool CT_StemmingRule::b_SetRecord(const unsigned char* pb)
{
  CT_StemmingRule o_Read;
  // Numbers outside the enums are not refused here. The stemmer lets a rule of unknown type fail,
  // and an unknown continuation ends its loop.
  o_Read.m_eo_Type = static_cast<et_AffixType>(n_ReadU32(pb + sn_AtType));
  o_Read.m_eo_Success = static_cast<et_Continuation>(n_ReadU32(pb + sn_AtSuccess));
  o_Read.m_eo_Fail = static_cast<et_Continuation>(n_ReadU32(pb + sn_AtFail));
  sv_ReadText(pb + sn_AtAffix, o_Read.m_au_Affix);
  sv_ReadText(pb + sn_AtReplacement, o_Read.m_au_Replacement);
  o_Read.m_n_Priority = n_ReadU32(pb + sn_AtPriority);
  o_Read.m_n_ContinuationPriority = n_ReadU32(pb + sn_AtContinuationPriority);
  o_Read.m_n_Valid = n_ReadU32(pb + sn_AtValid);
  // The length follows from type and affix; a stored one that does not is
  // damage (it would misplace the rule in its set and mislead the stemmer).
  o_Read.v_ComputeLength();
  // A suffix rule "ing" must have length 3 stored; a record that says 4 is refused, as is a valid
  // flag other than 0 or 1.
  if (o_Read.m_n_Valid > 1 || o_Read.m_n_Length != n_ReadU32(pb + sn_AtLength))
    return false;
  *this = o_Read;
  return true;
}

void CT_StemmingRule::v_Set(const CT_Buffer* pcco_Buffer)
{
  const unsigned char* pb = pcco_Buffer ? static_cast<const unsigned char*>(pcco_Buffer->pcv_GetData()) : nullptr;
  // The order matters: the size is checked before the magic number and the record are read, so a
  // short buffer is not read past its end. On failure the rule keeps its values.
  if (!pb || pcco_Buffer->n_GetSize() != sn_StoredSize || n_ReadU32(pb) != sn_Magic || !b_SetRecord(pb + 4))
    QLX_DATA_ERROR();
}

void CT_StemmingRule::v_Get(CT_Buffer* pco_Buffer) const
{
  unsigned char ab[sn_StoredSize];
  v_WriteU32(ab, sn_Magic);
  v_GetRecord(ab + 4);
  // Passes the buffer's own growth back in, so only its content is replaced.
  pco_Buffer->v_Set(ab, sn_StoredSize, pco_Buffer->n_GetGrowth());
}

void CT_StemmingRule::v_GetAffix(CT_UString* pco_Affix) const
{
  *pco_Affix = m_au_Affix;
}

void CT_StemmingRule::v_GetReplacement(CT_UString* pco_Replacement) const
{
  *pco_Replacement = m_au_Replacement;
}

// The text stays but its length may change: "ge|t" counts 4 as a prefix and 3 as a circumfix.
void CT_StemmingRule::v_SetType(et_AffixType eo_Type)
{
  m_eo_Type = eo_Type;
  v_ComputeLength();
}

// Null empties the affix. One that is too long sets the error and leaves both the affix and the
// length as they were.
void CT_StemmingRule::v_SetAffix(const char16_t* qcuz_Affix)
{
  const std::u16string_view o_Affix = qcuz_Affix ? std::u16string_view(qcuz_Affix) : std::u16string_view();
  if (!sb_SetText(m_au_Affix, o_Affix.data(), static_cast<unsigned>(o_Affix.size())))
  {
    QLX_STEMMING_ERROR(es_AffixTooLong);
    return;
  }
  v_ComputeLength();
}

void CT_StemmingRule::v_SetAffix(const CT_UString* pcco_Affix)
{
  v_SetAffix(pcco_Affix ? pcco_Affix->qcuz_GetString() : nullptr);
}

// Null empties the replacement. The length is not computed again, since it depends only on type
// and affix.
void CT_StemmingRule::v_SetReplacement(const char16_t* qcuz_Replacement)
{
  const std::u16string_view o_Text = qcuz_Replacement ? std::u16string_view(qcuz_Replacement) : std::u16string_view();
  if (!sb_SetText(m_au_Replacement, o_Text.data(), static_cast<unsigned>(o_Text.size())))
    QLX_STEMMING_ERROR(es_ReplacementTooLong);
}

void CT_StemmingRule::v_SetReplacement(const CT_UString* pcco_Replacement)
{
  v_SetReplacement(pcco_Replacement ? pcco_Replacement->qcuz_GetString() : nullptr);
}

// Takes pointers to array elements that are themselves pointers, as qsort passes them. Higher
// priority comes first, then greater length, so at equal priority "ing" is placed before "s".
int CT_StemmingRule::si_CompareRules(const CT_StemmingRule* const* ppcco_First,
                                     const CT_StemmingRule* const* ppcco_Second)
{
  const CT_StemmingRule* pcco_1 = *ppcco_First;
  const CT_StemmingRule* pcco_2 = *ppcco_Second;
  // Compared instead of subtracted, because a difference of unsigned values would wrap.
  if (pcco_1->m_n_Priority != pcco_2->m_n_Priority)
    return pcco_1->m_n_Priority > pcco_2->m_n_Priority ? -1 : 1;
  if (pcco_1->m_n_Length != pcco_2->m_n_Length)
    return pcco_1->m_n_Length > pcco_2->m_n_Length ? -1 : 1;
  // The continuation priority is not looked at; rules equal in priority and length count as equal,
  // whatever their texts.
  return 0;
}
