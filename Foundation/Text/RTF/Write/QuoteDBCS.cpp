// Double-byte quoting of 8-bit RTF text (QuoteDBCS.h).
#include "Foundation/Text/RTF/Write/QuoteDBCS.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <string>

namespace
{
constexpr char sac_Hex[] = "0123456789abcdef";

bool sb_IsRtfSyntax(unsigned char c)
{
  return c == '\\' || c == '{' || c == '}';
}

void sv_AppendEscape(std::string& o_Out, unsigned char c)
{
  o_Out += "\\'";
  o_Out += sac_Hex[c >> 4];
  o_Out += sac_Hex[c & 0x0F];
}

}  // namespace

void v_QuoteConflictingDBCSChars(CT_CString* pco_String)
{
  const uint32_t n_CodePage = CT_CodePage::sn_Resolve(pco_String->n_GetCodePage());
  // Without lead bytes there are no pairs to protect.
  if (CT_CodePage::sb_IsSingleByte(n_CodePage))
    return;
  // A view into the string itself, so the result is built aside and the string is assigned after
  // the walk.
  const std::string_view o_In = pco_String->o_GetText();
  std::string o_Out;
  bool b_Changed = false;
  for (size_t n = 0; n < o_In.size(); ++n)
  {
    const unsigned char c = static_cast<unsigned char>(o_In[n]);
    // A backslash or brace standing outside a pair passes through here unescaped and keeps its
    // meaning as syntax.
    if (!CT_CodePage::sb_IsLeadByte(n_CodePage, c))
    {
      o_Out += static_cast<char>(c);
      continue;
    }
    if (n + 1 == o_In.size())
    {
      // A lead byte without its trail byte: kept, and the walk ends.
      o_Out += static_cast<char>(c);
      break;
    }
    const unsigned char c_Trail = static_cast<unsigned char>(o_In[n + 1]);
    if (sb_IsRtfSyntax(c_Trail))
    {
      // Both bytes are escaped, so the pair stays together: 95 5c becomes \'95\'5c.
      sv_AppendEscape(o_Out, c);
      sv_AppendEscape(o_Out, c_Trail);
      b_Changed = true;
    }
    else
    {
      o_Out += static_cast<char>(c);
      o_Out += static_cast<char>(c_Trail);
    }
    // Steps over the trail byte, which may itself lie in the lead-byte range and would shift the
    // pairing of all that follows.
    ++n;
  }
  if (b_Changed)
    *pco_String = std::string_view(o_Out);
}
