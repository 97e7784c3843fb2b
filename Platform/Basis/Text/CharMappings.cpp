// The text forms of CT_CharMappings; the tables are in CharTables.cpp. The
// CT_String forms belong to the string classes.
#include "Platform/Basis/Text/CharMappings.h"

#include "Platform/Basis/Strings/TextLengthInt.h"

namespace
{
template <char16_t (*pf_Map)(char16_t)>
void v_MapText(char16_t* qu_Text, size_t n_Length)
{
  n_Length = sn_TextLength(qu_Text, n_Length);
  for (size_t n_At = 0; n_At < n_Length; ++n_At)
    qu_Text[n_At] = pf_Map(qu_Text[n_At]);
}
}  // namespace

void CT_CharMappings::sv_ToLower(char16_t* qu_Text, size_t n_Length)
{
  v_MapText<&su_ToLower>(qu_Text, n_Length);
}

void CT_CharMappings::sv_ToUpper(char16_t* qu_Text, size_t n_Length)
{
  v_MapText<&su_ToUpper>(qu_Text, n_Length);
}

void CT_CharMappings::sv_ToBase(char16_t* qu_Text, size_t n_Length)
{
  v_MapText<&su_ToBase>(qu_Text, n_Length);
}
