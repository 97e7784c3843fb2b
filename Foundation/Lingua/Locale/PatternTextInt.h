// Writing literal text into regular expressions: the helpers the locale
// pattern builders share.
//
// A character is special when the expression notation gives it a meaning
// of its own (CT_RX::sb_IsSpecial); escaping puts a backslash before it.
// A transducer pair <x:y> reads one character x and writes y; its x is
// escaped the same way, so that a full stop in a month name reads a full
// stop and not any character, and each character of a name stays exactly
// one input symbol. Inside a pair a colon is escaped as well, since a bare
// one would end the input side.
//
// Header-only, stateless, thread-safe; nothing fails.
#pragma once

#include "Foundation/Lingua/Regex/RX.h"
#include "Platform/Basis/Strings/String.h"

#include <string_view>

class CT_PatternText
{
public:
  // Appends the character, with a backslash before it when it is special.
  static void sv_AppendEscaped(CT_UString* pco_Pattern, char16_t u)
  {
    if (CT_RX::sb_IsSpecial(u))
      pco_Pattern->v_Append(u'\\');
    pco_Pattern->v_Append(u);
  }
  static void sv_AppendEscaped(CT_UString* pco_Pattern, std::u16string_view o_Text)
  {
    for (char16_t u : o_Text)
      sv_AppendEscaped(pco_Pattern, u);
  }

  // Appends "<x:y>" reading the character (escaped) and writing u_Output
  // (escaped too; 0 writes nothing).
  static void sv_AppendPair(CT_UString* pco_Pattern, char16_t u_Input, char16_t u_Output)
  {
    pco_Pattern->v_Append(u'<');
    sv_AppendPairSide(pco_Pattern, u_Input);
    pco_Pattern->v_Append(u':');
    if (u_Output)
      sv_AppendPairSide(pco_Pattern, u_Output);
    pco_Pattern->v_Append(u'>');
  }
  static void sv_AppendPairSide(CT_UString* pco_Pattern, char16_t u)
  {
    if (u == u':')
      pco_Pattern->v_Append(u'\\');
    sv_AppendEscaped(pco_Pattern, u);
  }
  // Every character of the text as a pair writing u_Output.
  static void sv_AppendPairs(CT_UString* pco_Pattern, std::u16string_view o_Text, char16_t u_Output)
  {
    for (char16_t u : o_Text)
      sv_AppendPair(pco_Pattern, u, u_Output);
  }
};
