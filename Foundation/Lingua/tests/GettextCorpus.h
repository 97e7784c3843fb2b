// The committed extract of gettext catalogs that tokenizer tests and
// benchmarks run on (data/gettext-corpus.README.md): one message a line,
// "<language> TAB <text escaped as in a C string>".
#pragma once

#include "Platform/Basis/Strings/String.h"

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The text of a C-escaped string (\n, \t, octal and the other escapes);
// an unknown escape gives the character itself.
inline std::string so_Unescape(std::string_view o)
{
  std::string o_Out;
  for (size_t n = 0; n < o.size(); ++n)
  {
    if (o[n] != '\\' || n + 1 == o.size())
    {
      o_Out += o[n];
      continue;
    }
    const char c = o[++n];
    switch (c)
    {
    case 'n': o_Out += '\n'; break;
    case 't': o_Out += '\t'; break;
    case 'r': o_Out += '\r'; break;
    case 'a': o_Out += '\a'; break;
    case 'b': o_Out += '\b'; break;
    case 'f': o_Out += '\f'; break;
    case 'v': o_Out += '\v'; break;
    default:
      if (c >= '0' && c <= '7')
      {
        int i_Value = 0;
        size_t n_Digits = 0;
        for (; n_Digits < 3 && n < o.size() && o[n] >= '0' && o[n] <= '7'; ++n_Digits, ++n)
          i_Value = i_Value * 8 + (o[n] - '0');
        --n;
        o_Out += static_cast<char>(i_Value);
      }
      else
        o_Out += c;
    }
  }
  return o_Out;
}

// The messages of the extract at o_Path, or none when it cannot be read.
inline std::vector<std::u16string> sao_ReadGettextExtract(const std::string& o_Path)
{
  std::ifstream o_File(o_Path);
  std::vector<std::u16string> ao_Texts;
  for (std::string o_Line; std::getline(o_File, o_Line);)
  {
    const size_t n_Tab = o_Line.find('\t');
    if (n_Tab != std::string::npos)
      ao_Texts.emplace_back(CT_UString(so_Unescape(std::string_view(o_Line).substr(n_Tab + 1)), 65001).o_GetText());
  }
  return ao_Texts;
}
