/*
 * Checks sb_FormatNumber, which turns a number, given as text or as an integer, into grouped text
 * with a fixed count of decimals in a locale's separators. Success is the return value; a failure
 * also empties the output and leaves code 87 in the shared error manager.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/FormatNumber.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// The input uses '.' as its decimal point whatever the locale. Halves round away from zero, and a
// carry may lengthen the number and add a separator: 999.995 with two decimals becomes 1,000.00.
TEST(FormatNumberTest, GroupsAndRoundsInTheLocalesSeparators)
{
  struct
  {
    const char16_t* qcuz_Number;
    unsigned n_Decimals, n_Locale, n_Group;
    const char16_t* qcuz_Expected;
  } const ao_Cases[] = {
    {u"1234567", 0, 0, 3, u"1,234,567"},
    {u"123", 0, 0, 3, u"123"},
    {u"123456", 0, 0, 3, u"123,456"},
    {u"1234567", 0, 0, 0, u"1234567"},
    {u"123456789", 2, 0x0407, 3, u"123.456.789,00"},
    {u"1234.5", 0, 0x040C, 3, u"1\u202F235"},
    {u"-1234.567", 2, 0x0409, 3, u"-1,234.57"},
    {u"999.995", 2, 0x0409, 3, u"1,000.00"},
    {u"0.004", 2, 0x0409, 3, u"0.00"},
    {u"-0.004", 2, 0x0409, 3, u"0.00"},  // no minus for a number that rounds to zero
    {u".5", 0, 0x0409, 3, u"1"},
    {u"007", 1, 0x0409, 3, u"7.0"},
    {u"12345678", 0, 0x0409, 4, u"1234,5678"},
  };
  for (const auto& o : ao_Cases)
  {
    std::u16string o_Out;
    EXPECT_TRUE(
      CT_FormatString::sb_FormatNumber(o_Out, std::u16string_view(o.qcuz_Number), o.n_Decimals, o.n_Locale, o.n_Group));
    EXPECT_EQ(o_Out, o.qcuz_Expected);
  }
}

TEST(FormatNumberTest, IntegerValuesIncludingTheExtremes)
{
  std::u16string o;
  ASSERT_TRUE(CT_FormatString::sb_FormatNumber(o, int64_t{1048576} / 1024, 0, 0, 3));
  EXPECT_EQ(o, u"1,024");
  // The smallest value has no positive counterpart in 64 bits, so its digits can't be had by
  // simply negating it.
  ASSERT_TRUE(CT_FormatString::sb_FormatNumber(o, INT64_MIN, 0, 0, 3));
  EXPECT_EQ(o, u"-9,223,372,036,854,775,808");
  ASSERT_TRUE(CT_FormatString::sb_FormatNumber(o, 0, 0, 0, 3));
  EXPECT_EQ(o, u"0");
}

TEST(FormatNumberTest, MalformedNumbersAndUnknownLocalesFail)
{
  for (const char16_t* qcuz : {u"", u"-", u".", u"1.2.3", u"12a", u"+5", u" 5", u"1,000"})
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    // Old text makes sure that a failed call clears the output and doesn't just leave it alone.
    std::u16string o = u"old";
    EXPECT_FALSE(CT_FormatString::sb_FormatNumber(o, std::u16string_view(qcuz), 0, 0, 3));
    EXPECT_EQ(o, u"");
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 87u);
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  std::u16string o;
  // The number is fine here, so the failure comes from the locale alone.
  EXPECT_FALSE(CT_FormatString::sb_FormatNumber(o, 5, 0, 0x0428, 3));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 87u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}
}  // namespace
