// The whole-string forms of CT_CharMappings.
//
// A UTF-16 string is mapped in place (unshared first). An 8-bit string is
// mapped character by character through its code page: a character whose
// mapping has no form in the page, or that does not change, keeps its
// original bytes, so the mapping never loses text (for example 'ÿ' stays
// when a page has no capital for it).
#include "Platform/Basis/Text/CharMappings.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <string>

namespace
{
using pf_MapRun = void (*)(char16_t*, size_t);
using pf_Writable = char16_t* (*)(CT_String*);

// Bytes of the character that starts at n_Index.
size_t n_CharBytes(uint32_t n_Page, std::string_view o_Bytes, size_t n_Index)
{
  const auto c = static_cast<unsigned char>(o_Bytes[n_Index]);
  size_t n = 1;
  if (n_Page == CT_CodePage::sn_Utf8)
    n = c >= 0xF0 && c <= 0xF7 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC0 && c <= 0xDF ? 2 : 1;
  else if (CT_CodePage::sb_IsLeadByte(n_Page, c))
    n = 2;
  return std::min(n, o_Bytes.size() - n_Index);
}

void v_MapBytes(CT_String* pco_Text, pf_MapRun pf_Map)
{
  const st_TextView o_View = pco_Text->vo_GetView();
  const std::string_view o_Bytes = o_View.o_Bytes();
  const uint32_t n_Page = CT_CodePage::sn_Resolve(o_View.n_CodePage);
  std::string o_Out;
  o_Out.reserve(o_Bytes.size());
  bool b_Changed = false;
  for (size_t i = 0; i < o_Bytes.size();)
  {
    const size_t n = n_CharBytes(n_Page, o_Bytes, i);
    const auto c = static_cast<unsigned char>(o_Bytes[i]);
    if (c < 0x80 && n == 1)
    {
      char16_t u = c;
      pf_Map(&u, 1);
      if (u < 0x80)
      {
        o_Out.push_back(static_cast<char>(u));
        b_Changed = b_Changed || u != c;
        ++i;
        continue;
      }
    }
    std::u16string o_Wide;
    if (!CT_CodePage::sb_ToUnicode(n_Page, o_Bytes.data() + i, n, o_Wide))
      return;  // unsupported page: error pending, text unchanged
    std::u16string o_Mapped = o_Wide;
    pf_Map(o_Mapped.data(), o_Mapped.size());
    std::string o_Encoded;
    bool b_Default = false;
    if (o_Mapped != o_Wide &&
        CT_CodePage::sb_FromUnicode(n_Page, o_Mapped.data(), o_Mapped.size(), o_Encoded, &b_Default) && !b_Default)
    {
      o_Out += o_Encoded;
      b_Changed = true;
    }
    else
      o_Out.append(o_Bytes.substr(i, n));
    i += n;
  }
  if (b_Changed)
    pco_Text->v_Set(o_Out.data(), o_Out.size(), CT_String::si_OwnCodePage);
}

void v_MapString(CT_String* pco_Text, pf_MapRun pf_Map, pf_Writable pf_GetWritable)
{
  if (!pco_Text)
    return;
  const st_TextView o_View = pco_Text->vo_GetView();
  if (o_View.n_Length == 0)
    return;
  if (!o_View.b_Wide)
  {
    v_MapBytes(pco_Text, pf_Map);
    return;
  }
  if (char16_t* p = pf_GetWritable(pco_Text))
    pf_Map(p, o_View.n_Length);
}
}  // namespace

// The lambdas are written inside the members so that they share the
// members' access to the string's storage primitives.
void CT_CharMappings::sv_ToLower(CT_String* pco_Text)
{
  v_MapString(pco_Text, &CT_CharMappings::sv_ToLower,
              [](CT_String* pco) { return static_cast<char16_t*>(pco->vpv_GetWritable()); });
}

void CT_CharMappings::sv_ToUpper(CT_String* pco_Text)
{
  v_MapString(pco_Text, &CT_CharMappings::sv_ToUpper,
              [](CT_String* pco) { return static_cast<char16_t*>(pco->vpv_GetWritable()); });
}

void CT_CharMappings::sv_ToBase(CT_String* pco_Text)
{
  v_MapString(pco_Text, &CT_CharMappings::sv_ToBase,
              [](CT_String* pco) { return static_cast<char16_t*>(pco->vpv_GetWritable()); });
}
