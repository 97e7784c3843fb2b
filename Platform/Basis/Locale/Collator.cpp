/*
 * Orders UTF-16 texts by a locale's ICU collation after dropping hyphens and apostrophes. b_Open
 * keeps the ICU collator only when opening it and setting both attributes succeeded, so a failed
 * open leaves the object closed, and i_Compare needs a successful open first. i_Compare strips
 * both texts into scratch strings that the object keeps between calls, so even this const method
 * writes to it.
 */
#include "Platform/Basis/Locale/Collator.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>

namespace
{
bool sb_Ignored(char16_t u)
{
  return u == u'-' || u == u'\'';
}

// The text without the ignored characters, or the text itself when it has none.
const char16_t* qcu_Strip(const char16_t* qcu, size_t& n_Length, std::u16string& o_Scratch)
{
  if (std::none_of(qcu, qcu + n_Length, sb_Ignored))
    return qcu;
  o_Scratch.clear();
  std::copy_if(qcu, qcu + n_Length, std::back_inserter(o_Scratch), [](char16_t u) { return !sb_Ignored(u); });
  n_Length = o_Scratch.size();
  // The result points into o_Scratch, so i_Compare gives each text a scratch string of its own;
  // with a shared one the second text would overwrite the first.
  return o_Scratch.data();
}
}  // namespace

CT_Collator::~CT_Collator()
{
  v_Close();
}

void CT_Collator::v_Close()
{
  if (m_pv_Collator != nullptr)
    ucol_close(static_cast<UCollator*>(m_pv_Collator));
  m_pv_Collator = nullptr;
}

bool CT_Collator::b_Open(unsigned n_Locale)
{
  v_Close();
  if (!CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale))
    return false;
  char ac_Name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode eo_Status = U_ZERO_ERROR;
  uloc_getLocaleForLCID(n_Locale & 0xFFFF, ac_Name, sizeof ac_Name, &eo_Status);
  if (U_FAILURE(eo_Status))
    ac_Name[0] = 0;  // the root order
  // ICU calls return at once when handed a failed status, so a failed name lookup must be cleared
  // before ucol_open.
  eo_Status = U_ZERO_ERROR;
  UCollator* pso = ucol_open(ac_Name, &eo_Status);
  if (U_FAILURE(eo_Status))
    return false;
  ucol_setAttribute(pso, UCOL_STRENGTH, UCOL_TERTIARY, &eo_Status);
  ucol_setAttribute(pso, UCOL_NORMALIZATION_MODE, UCOL_ON, &eo_Status);
  if (U_FAILURE(eo_Status))
  {
    ucol_close(pso);
    return false;
  }
  m_pv_Collator = pso;
  return true;
}

int CT_Collator::i_Compare(const char16_t* qcu_First, size_t n_First, const char16_t* qcu_Second, size_t n_Second) const
{
  qcu_First = qcu_Strip(qcu_First, n_First, m_o_First);
  qcu_Second = qcu_Strip(qcu_Second, n_Second, m_o_Second);
  const UCollationResult eo = ucol_strcoll(static_cast<const UCollator*>(m_pv_Collator), qcu_First,
                                           static_cast<int32_t>(n_First), qcu_Second, static_cast<int32_t>(n_Second));
  return eo == UCOL_LESS ? -1 : eo == UCOL_GREATER ? 1 : 0;
}
