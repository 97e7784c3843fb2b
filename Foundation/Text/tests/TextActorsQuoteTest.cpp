// Double-byte quoting: trail bytes that look like RTF syntax, the string's
// own code page, and the unquoting back.
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

namespace
{
struct st_QuoteCase
{
  uint32_t n_CodePage;
  std::string_view o_In;
  std::string_view o_Quoted;
};

TEST(TextActorsQuoteTest, QuotesTrailBytesOfTheStringsOwnCodePage)
{
  const st_QuoteCase aso[] = {
    // Shift-JIS: trail bytes '\', '{' and '}' become two escapes each.
    {932, "\x95\x5c", "\\'95\\'5c"},
    {932,
     "a\x83\x7b"
     "b\x83\x7d",
     "a\\'83\\'7bb\\'83\\'7d"},
    // Other pairs are stepped over whole; bare syntax bytes are not touched.
    {932, "\x93\xfa\\{", "\x93\xfa\\{"},
    // A half-width katakana is one byte: the backslash after it is its own.
    {932, "\xb0\\", "\xb0\\"},
    // A lead byte at the end stays and ends the walk.
    {932, "x\x95", "x\x95"},
    {936, "\x81\x5c", "\\'81\\'5c"},
    // Single-byte pages have no lead bytes, whatever the system page.
    {1252, "\x95\x5c", "\x95\x5c"},
    {1251, "\xe4\x7b", "\xe4\x7b"},
  };
  for (const st_QuoteCase& o : aso)
  {
    CT_CString o_String(o.o_In, o.n_CodePage);
    CT_TextActors::sv_QuoteConflictingDBCSChars(&o_String);
    EXPECT_EQ(o_String.o_GetText(), o.o_Quoted) << o.n_CodePage << " " << o.o_In;
    EXPECT_EQ(o_String.n_GetCodePage(), o.n_CodePage);
    CT_TextActors::sv_UnQuoteChars(&o_String);
    EXPECT_EQ(o_String.o_GetText(), o.o_In) << "unquoted back";
  }
}

TEST(TextActorsQuoteTest, UnquotesHexEscapesOnly)
{
  const std::pair<std::string_view, std::string_view> aao[] = {
    {"\\'41\\'4a\\'4A", "AJJ"},
    // Not two hex digits: the escape stays.
    {"\\'zz\\'4", "\\'zz\\'4"},
    {"end\\'", "end\\'"},
    // \'00 stays: a 0 byte would cut the string.
    {"a\\'00b", "a\\'00b"},
    // A decoded backslash does not start a new escape.
    {"\\'5c'41", "\\'41"},
    // An escaped backslash is text, and so is what follows it.
    {"a\\\\'41", "a\\\\'41"},
    {"\\\\\\'41", "\\\\A"},
    {"plain", "plain"},
  };
  for (const auto& [o_In, o_Out] : aao)
  {
    CT_CString o_String(o_In, 1252);
    CT_TextActors::sv_UnQuoteChars(&o_String);
    EXPECT_EQ(o_String.o_GetText(), o_Out) << o_In;
  }
}
}  // namespace
