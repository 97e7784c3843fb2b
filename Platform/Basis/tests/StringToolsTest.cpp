/*
 * Checks the scanner and the string helpers with tables of inputs and expected texts, mostly
 * through both 16-bit and 8-bit strings, since each side may have its own code path. Receivers
 * usually start with old content, so a call that forgets to write its result shows up even where
 * the expected text is empty. The fixture clears the shared error manager around each test,
 * because one format case ends with an error set on purpose.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Strings/StringScanner.h"
#include "Platform/Basis/Strings/StringTools.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class StringToolsTest : public ::testing::Test
{
protected:
  void SetUp() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  // Needed after FormatNumber, which ends with error 87 still set in the shared manager.
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
};

TEST_F(StringToolsTest, ScannerItems)
{
  struct st_Case
  {
    const char16_t* qcuz_Text;
    char16_t u_Separator;
    // Items count from 1: item 2 of "a,,c" is the empty text between the commas. Item 0 and
    // numbers past the last item give an empty text and no failure.
    unsigned n_Item;
    const char16_t* qcuz_Expected;
  } const ao_Cases[] = {
    {u"a,bb,ccc", u',', 1, u"a"},
    {u"a,bb,ccc", u',', 2, u"bb"},
    {u"a,bb,ccc", u',', 3, u"ccc"},
    {u"a,bb,ccc", u',', 4, u""},
    {u"a,bb,ccc", u',', 0, u""},
    {u"a,,c", u',', 2, u""},
    {u"a,,c", u',', 3, u"c"},
    {u",a", u',', 1, u""},
    {u"a,", u',', 2, u""},
    {u"", u',', 1, u""},
    {u"one", u',', 1, u"one"},
    {u"r1\fr2\fr3", u'\f', 3, u"r3"},
    {u"pw1\npw2\n", u'\n', 2, u"pw2"},
    {u"pw1\npw2\n", u'\n', 3, u""},
  };
  const CT_StringScanner o_Scanner;
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.n_Item);
    CT_UString o_Out(u"stale");
    o_Scanner.v_Item(&o_Out, CT_UString(o.qcuz_Text), o.u_Separator, o.n_Item);
    EXPECT_TRUE(o_Out == o.qcuz_Expected) << std::string(CT_CString(o.qcuz_Text));
    // The same items from 8-bit text into an 8-bit receiver.
    CT_CString o_Narrow("stale");
    o_Scanner.v_Item(&o_Narrow, CT_CString(o.qcuz_Text), o.u_Separator, o.n_Item);
    EXPECT_TRUE(CT_UString(o_Narrow) == o.qcuz_Expected);
  }
  CT_UString o_Out;
  // In code page 1252 the byte E9 is é, so the 8-bit source must be converted by its own code page
  // on the way into the 16-bit receiver.
  o_Scanner.v_Item(&o_Out, CT_CString("x#caf\xE9#y", CT_String::sn_ToEnd, 1252), u'#', 2);
  EXPECT_TRUE(o_Out == u"café");
}

TEST_F(StringToolsTest, FindAnyAndNotAny)
{
  const CT_UString o_Text(u"  key = value;");
  const CT_CString o_Narrow("  key = value;");
  const CT_CString o_Stops(";=");
  const CT_UString o_Blanks(u" \t");
  for (const CT_String* pcco : {static_cast<const CT_String*>(&o_Text), static_cast<const CT_String*>(&o_Narrow)})
  {
    EXPECT_EQ(CT_StringTools::sn_FindAny(*pcco, o_Stops), 6);
    // The start index is inclusive and results count from the start of the text, not from the
    // index: from 7 the next stop is the semicolon at 13. Index 14 is the text's length and finds
    // nothing.
    EXPECT_EQ(CT_StringTools::sn_FindAny(*pcco, o_Stops, 7), 13);
    EXPECT_EQ(CT_StringTools::sn_FindAny(*pcco, o_Stops, 14), -1);
    EXPECT_EQ(CT_StringTools::sn_FindAny(*pcco, CT_UString()), -1);
    EXPECT_EQ(CT_StringTools::sn_FindNotAny(*pcco, o_Blanks), 2);
    EXPECT_EQ(CT_StringTools::sn_FindNotAny(*pcco, o_Blanks, 5), 6);
    EXPECT_EQ(CT_StringTools::sn_FindNotAny(*pcco, CT_UString(u" ;aekluvy=")), -1);
  }
}

TEST_F(StringToolsTest, FormatNumber)
{
  struct st_Case
  {
    int64_t i_Value;
    unsigned n_Width;
    // Here 0 to 2 is the number of decimals, with grouping; 3 means two decimals without grouping,
    // so 123456 becomes 1234.56.
    unsigned n_Format;
    char16_t u_Grouping;
    char16_t u_Decimal;
    const char16_t* qcuz_Expected;
  } const ao_Cases[] = {
    {0, 0, 0, u',', u'.', u"0"},
    {999, 0, 0, u',', u'.', u"999"},
    {1000, 0, 0, u',', u'.', u"1,000"},
    {1234567, 10, 0, u',', u'.', u" 1,234,567"},
    {-1234567, 0, 0, u',', u'.', u"-1,234,567"},
    {123456789, 0, 2, u'.', u',', u"1.234.567,89"},
    {123456789, 0, 2, u' ', u',', u"1 234 567,89"},
    {523, 13, 2, u',', u'.', u"         5.23"},
    {5, 0, 2, u',', u'.', u"0.05"},
    {-5, 0, 1, u',', u'.', u"-0.5"},
    {523, 11, 3, u',', u'.', u"       5.23"},
    {123456, 0, 3, u',', u'.', u"1234.56"},
    {1234567, 0, 0, 0, u'.', u"1234567"},
    {12, 0, 2, u',', 0, u"0.12"},
    {INT64_MIN, 0, 0, 0, 0, u"-9223372036854775808"},
    {12345, 3, 0, u',', u'.', u"12,345"},  // never cut to the width
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.i_Value);
    CT_UString o_Out;
    CT_StringTools::sv_FormatNumber(&o_Out, o.i_Value, o.n_Width, o.n_Format, o.u_Grouping, o.u_Decimal);
    EXPECT_TRUE(o_Out == o.qcuz_Expected) << std::string(CT_CString(o_Out));
  }
  CT_CString o_Narrow("x", CT_String::sn_ToEnd, 1252);
  CT_StringTools::sv_FormatNumber(&o_Narrow, 1234, 0, 0, u'\u00A0', u',');
  // The literal is split because a hex escape takes in all hex digits that follow: unsplit, 234
  // would become part of the escape.
  EXPECT_TRUE(o_Narrow == "1\xA0"
                          "234");
  // Format 9 is refused with error 87, and the receiver is emptied instead of keeping the previous
  // number.
  CT_StringTools::sv_FormatNumber(&o_Narrow, 1, 0, 9, u',', u'.');
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 87u);
  EXPECT_TRUE(o_Narrow.vb_IsEmpty());
}
}  // namespace
