// Double-byte quoting of 8-bit RTF text (TextActors.h); the quoting itself is
// the writers' (QuoteDBCS.h).
#include "Foundation/Text/RTF/Actors/TextActors.h"

#include "Foundation/Text/RTF/Write/QuoteDBCS.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/HexDigit.h"

#include <string>

void CT_TextActors::sv_QuoteConflictingDBCSChars(CT_CString* pco_String)
{
  v_QuoteConflictingDBCSChars(pco_String);
}

void CT_TextActors::sv_UnQuoteChars(CT_CString* pco_String)
{
  const std::string_view o_In = pco_String->o_GetText();
  if (o_In.find("\\'") == std::string_view::npos)
    return;
  std::string o_Out;
  o_Out.reserve(o_In.size());
  size_t n = 0;
  while (n < o_In.size())
  {
    // An escaped backslash is text: what follows it starts no escape.
    if (o_In[n] == '\\' && n + 1 < o_In.size() && o_In[n + 1] == '\\')
    {
      o_Out += "\\\\";
      n += 2;
      continue;
    }
    if (o_In[n] == '\\' && n + 3 < o_In.size() && o_In[n + 1] == '\'')
    {
      const int i_High = i_HexDigit(o_In[n + 2]);
      const int i_Low = i_HexDigit(o_In[n + 3]);
      const int i_Byte = i_High < 0 || i_Low < 0 ? -1 : i_High * 16 + i_Low;
      if (i_Byte > 0)
      {
        o_Out += static_cast<char>(i_Byte);
        n += 4;
        continue;
      }
    }
    o_Out += o_In[n++];
  }
  *pco_String = std::string_view(o_Out);
}
