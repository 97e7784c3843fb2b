// Out-of-line members of CT_CharProperties; the tables are in CharTables.cpp.
#include "Platform/Basis/Text/CharProperties.h"

#include "Platform/Basis/Strings/TextLengthInt.h"

bool CT_CharProperties::sb_IsSequenceOf(const char16_t* qcu_Text, size_t n_Length, bool (*pf_Test)(char16_t))
{
  if (qcu_Text == nullptr || pf_Test == nullptr)
    return false;
  n_Length = sn_TextLength(qcu_Text, n_Length);
  size_t n_At = 0;
  for (; n_At < n_Length; ++n_At)
    if (!pf_Test(qcu_Text[n_At]))
      return false;
  // Still 0 here only for an empty text, which therefore fails.
  return n_At > 0;
}

CT_CharProperties::et_Script CT_CharProperties::seo_GetScript(et_UnicodeBlock eo_Block)
{
  // Blocks are numbered from 1, so the count is itself the last valid index; entry 0 of the table
  // must exist for es_NoBlock.
  return eo_Block <= sn_BlockCount ? static_cast<et_Script>(sab_BlockScript[eo_Block]) : es_NoScript;
}
