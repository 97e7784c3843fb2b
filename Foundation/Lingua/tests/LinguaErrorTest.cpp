/*
 * Checks the Lingua error texts: lookup by code, the length of the table behind it, and formatting
 * into a buffer of limited size.
 */
#include "Foundation/Lingua/LinguaError.h"

#include <gtest/gtest.h>

#include <string>

TEST(LinguaError, LooksUpTexts)
{
  const struct
  {
    unsigned n_Code;
    const char16_t* qcuz_Text;
  } aso_Cases[] = {
    {34000, u"Error in regular expression"},
    {34205, u"Tokenizer Rule: syntax error (<class> expected after <define>)"},
    {34220, u"Tokenizer Rule: corrupt data (CFSA)"},
    {34300, u"Spell Checker not ready"},
    {34208, nullptr},
    {0, nullptr},
    {1, nullptr},
  };
  for (const auto& so : aso_Cases)
  {
    const char16_t* qcuz = CT_LinguaError::sqcuz_GetErrorMessage(so.n_Code, 0);
    // A null expected text means the code has no entry; it is compared as a pointer because a
    // std::u16string can't be built from null.
    if (!so.qcuz_Text)
      EXPECT_EQ(qcuz, nullptr) << so.n_Code;
    else
      EXPECT_EQ(std::u16string(qcuz), std::u16string(so.qcuz_Text)) << so.n_Code;
  }
  unsigned n_Rows = 0;
  // The table ends at a row with code 0, so 0 can't serve as a real error code.
  while (CT_LinguaError::saso_ErrorMessage[n_Rows].n_Code != 0)
    ++n_Rows;
  EXPECT_EQ(n_Rows, 36u);
}

TEST(LinguaError, FormatsIntoABoundedBuffer)
{
  // Code 1 has no text of its own, so the general message is written.
  char16_t au_Buffer[64];
  CT_LinguaError::sv_FormatError(au_Buffer, 64, 1);
  EXPECT_EQ(std::u16string(au_Buffer), u"Unspecified Lingua Error");

  // Cut at the capacity: a full buffer has no terminator.
  char16_t au_Small[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
  CT_LinguaError::sv_FormatError(au_Small, 5, 34300);
  EXPECT_EQ(std::u16string(au_Small, 6), u"Spell#");
  CT_LinguaError::sv_FormatError(au_Small, 6, 34300);
  EXPECT_EQ(std::u16string(au_Small, 6), u"Spell ");
}
