/*
 * Checks the UTF-16 and 8-bit string classes: shared copies, editing, conversion through code
 * pages, comparing, searching, matching, formatting and case mapping. Strings share a block until
 * one of them is written, so many cases hold a second string and check that it did not change.
 * Tables run the same cases over both classes where the results must agree. Failures are read from
 * a shared error manager, which has to be cleared before a test can look for a second error.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Strings/StringConvert.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
class StringTest : public ::testing::Test
{
protected:
  void SetUp() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  static uint32_t n_Error() { return CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(); }
};

// Comparison results are tested by sign only, so the tests do not depend on how large a difference
// is returned.
int i_Sign(int n)
{
  return n < 0 ? -1 : n > 0 ? 1 : 0;
}

TEST_F(StringTest, ClassesAnswerTheirTypeThroughTheBase)
{
  CT_UString o_Wide(u"x");
  CT_CString o_Narrow("x");
  // Both objects are asked through base pointers. vpv_IsA answers null for a different class,
  // while vpv_IsKindOf also accepts a base class.
  const CT_String* apcco[] = {&o_Wide, &o_Narrow};
  EXPECT_NE(apcco[0]->vpv_IsA(CT_UString::spcco_GetType()), nullptr);
  EXPECT_EQ(apcco[1]->vpv_IsA(CT_UString::spcco_GetType()), nullptr);
  EXPECT_NE(apcco[1]->vpv_IsKindOf(CT_String::spcco_GetType()), nullptr);
  // The size is in bytes and includes the terminator: one UTF-16 unit plus its terminator takes 4,
  // and the empty text still takes 2.
  EXPECT_EQ(o_Wide.vn_GetSize(), 4u);
  EXPECT_EQ(o_Narrow.vn_GetSize(), 2u);
  EXPECT_EQ(CT_UString().vn_GetSize(), 2u);
}

// Every write to one of two sharing strings leaves the other as it was.
TEST_F(StringTest, CopiesAreIndependentAfterAnyWrite)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::function<void(CT_UString&)> f_Write;
    std::u16string_view o_Expected;
  };
  const CT_UString o_Other(u"xy");
  // Each write starts from " abc ", five units with a blank at both ends. Replacing three units at
  // position 1 by "xy", for example, takes out "abc" and leaves " xy ".
  const std::vector<st_Case> ao_Cases = {
    {"append text", [&](CT_UString& o) { o.v_Append(o_Other); }, u" abc xy"},
    {"append unit", [](CT_UString& o) { o.v_Append(u'!'); }, u" abc !"},
    {"insert", [](CT_UString& o) { o.v_Insert(1, u"--"); }, u" --abc "},
    {"replace by text", [&](CT_UString& o) { o.vv_Replace(1, 3, o_Other); }, u" xy "},
    {"replace by repeats", [](CT_UString& o) { o.vv_Replace(0, 1, u'=', 3); }, u"===abc "},
    {"remove", [](CT_UString& o) { o.vv_Remove(1, 2); }, u" c "},
    {"truncate", [](CT_UString& o) { o.vv_Truncate(2); }, u" a"},
    {"strip", [](CT_UString& o) { o.vv_Strip(); }, u"abc"},
    {"set unit", [](CT_UString& o) { o.v_SetAt(1, u'A'); }, u" Abc "},
    {"assign", [](CT_UString& o) { o = u"new"; }, u"new"},
    {"assign units", [](CT_UString& o) { o = std::u16string_view(u"units"); }, u"units"},
    {"assign in place", [](CT_UString& o) { o.v_Assign(u"ab"); }, u"ab"},
    {"assign no units", [](CT_UString& o) { o.v_Assign(std::u16string_view()); }, u""},
    {"clear", [](CT_UString& o) { o.vv_Clear(); }, u""},
    {"format", [](CT_UString& o) { o.v_Format(u"%d", 7); }, u"7"},
    {"upper case", [](CT_UString& o) { CT_CharMappings::sv_ToUpper(&o); }, u" ABC "},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    // Either holder of the shared block may be the one that writes, so the copy and the original
    // each take that part once.
    for (const bool b_WriteCopy : {true, false})
    {
      CT_UString o_Original(u" abc ");
      CT_UString o_Copy(o_Original);
      EXPECT_EQ(o_Original.n_GetUses(), 2u);
      // Equal addresses show that the copy really shares the block; without that, the checks after
      // the write would prove nothing.
      EXPECT_EQ(o_Original.qcuz_GetString(), o_Copy.qcuz_GetString());
      CT_UString& o_Written = b_WriteCopy ? o_Copy : o_Original;
      const CT_UString& o_Kept = b_WriteCopy ? o_Original : o_Copy;
      o_Case.f_Write(o_Written);
      EXPECT_TRUE(o_Written == o_Case.o_Expected);
      EXPECT_TRUE(o_Kept == u" abc ");
      // The writer must have let go of the old block, or the use count would never fall to zero
      // and the block would leak.
      EXPECT_EQ(o_Kept.n_GetUses(), 1u);
      EXPECT_EQ(o_Written.qcuz_GetString()[o_Written.vn_GetLength()], u'\0');
    }
  }
  // The 8-bit class shares the same way, its code page going with the copy.
  CT_CString o_Narrow("abc", CT_String::sn_ToEnd, 1252);
  CT_CString o_NarrowCopy = o_Narrow;
  o_NarrowCopy.v_Append('d');
  EXPECT_TRUE(o_Narrow == "abc");
  EXPECT_TRUE(o_NarrowCopy == "abcd");
  EXPECT_EQ(o_NarrowCopy.n_GetCodePage(), 1252u);
}

TEST_F(StringTest, EditsTakingTheirOwnTextWork)
{
  CT_UString o(u"abc");
  o.v_Append(o);
  EXPECT_TRUE(o == u"abcabc");
  // From "abcabc" the unit at position 1 is replaced by the whole text: "a", then "abcabc", then
  // the remaining "cabc".
  o.vv_Replace(1, 1, o);  // the insert is read before the text moves
  EXPECT_TRUE(o == u"aabcabccabc");
  CT_UString o_Long(std::u16string(100, u'x'));
  o_Long.v_Insert(50, o_Long);
  EXPECT_EQ(o_Long.vn_GetLength(), 200u);
  o.v_Set(&o, 2);
  EXPECT_TRUE(o == u"aa");
  CT_UString o_Own(u"abcdef");
  // The source view points into the text being assigned, so the units must be taken before the
  // block is overwritten or released.
  o_Own = o_Own.o_GetText().substr(2, 3);  // a view into its own block
  EXPECT_TRUE(o_Own == u"cde");
  o_Own.v_Assign(o_Own.o_GetText().substr(1));  // moved within the block
  EXPECT_TRUE(o_Own == u"de");
}

TEST_F(StringTest, AssignKeepsABlockOnlyThisStringHolds)
{
  // The operator goes through the general splice, v_Assign tries the block
  // inline first: both keep it.
  static const std::pair<const char*, void (*)(CT_UString&, std::u16string_view)> sao_Ways[] = {
    {"operator", [](CT_UString& o, std::u16string_view o_Text) { o = o_Text; }},
    {"v_Assign", [](CT_UString& o, std::u16string_view o_Text) { o.v_Assign(o_Text); }},
  };
  for (const auto& [qccz_Way, pf_Assign] : sao_Ways)
  {
    SCOPED_TRACE(qccz_Way);
    CT_UString o(u"a longer first text");
    const char16_t* qcu_Block = o.qcuz_GetString();
    pf_Assign(o, u"short");
    EXPECT_EQ(o.qcuz_GetString(), qcu_Block);
    EXPECT_TRUE(o == u"short");
    // The shorter text needs its own terminator at index 5, or a reader would run on into the
    // remains of the longer one.
    EXPECT_EQ(o.qcuz_GetString()[5], u'\0');
    pf_Assign(o, std::u16string(200, u'x'));  // too long for the block: a new one
    EXPECT_EQ(o.vn_GetLength(), 200u);
    pf_Assign(o, std::u16string_view());
    EXPECT_TRUE(o.vb_IsEmpty());
    CT_UString o_Empty;  // the shared empty text is never written
    pf_Assign(o_Empty, u"filled");
    EXPECT_TRUE(o_Empty == u"filled");
    // A newly made empty string would show "filled" here if the assignment above had written into
    // the shared empty block.
    EXPECT_TRUE(CT_UString().vb_IsEmpty());
  }
}

TEST_F(StringTest, AppendsGrowGeometrically)
{
  CT_UString o;
  std::vector<const char16_t*> ap_Blocks;
  for (int i = 0; i < 10000; ++i)
  {
    o.v_Append(u'x');
    // Notes an address only when the block has changed, so the list's length is the number of
    // blocks used while growing.
    if (ap_Blocks.empty() || ap_Blocks.back() != o.qcuz_GetString())
      ap_Blocks.push_back(o.qcuz_GetString());
  }
  EXPECT_EQ(o.vn_GetLength(), 10000u);
  // Growing by a fixed 32 units each time would need over 300 blocks for this text and copy it
  // each time.
  EXPECT_LT(ap_Blocks.size(), 25u);  // 1.5x steps from 32 units: about 20 moves
}

TEST_F(StringTest, LengthsAndPositionsAreClampedAndMinusOneMeansToTheEnd)
{
  CT_CString o("hello world", 5);
  EXPECT_TRUE(o == "hello");
  // A given length counts past the NUL inside the text, so all seven bytes are taken.
  o.v_Set("abc\0def", 7, CT_String::si_OwnCodePage);
  EXPECT_EQ(o.vn_GetLength(), 7u);
  o.v_Set("abc", static_cast<unsigned>(-1), CT_String::si_OwnCodePage);  // an unsigned -1 is "to the terminator" too
  EXPECT_TRUE(o == "abc");
  // Position 99 is cut back to the end at 3, and nothing is left there to remove, so the call just
  // appends.
  o.vv_Replace(99, 5, u'!', 1);
  EXPECT_TRUE(o == "abc!");
  o.vv_Remove(2, CT_String::sn_ToEnd);
  EXPECT_TRUE(o == "ab");
  // Reading past the end answers NUL, and writing there below is ignored and does not lengthen the
  // text.
  EXPECT_EQ(o[7], '\0');
  o.v_SetAt(7, 'x');
  EXPECT_TRUE(o == "ab");
}

TEST_F(StringTest, OversizedResultsFailWithTheTextUnchanged)
{
  CT_UString o(u"keep");
  o.vv_Replace(0, 0, u'x', SIZE_MAX / 2);
  EXPECT_EQ(n_Error(), 8u);
  EXPECT_TRUE(o == u"keep");
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // The repeats alone reach the maximum length, and the four units that stay push the result past
  // it. The sum has to be checked, not just the count.
  o.vv_Replace(4, 0, u'x', CT_String::sn_MaxLength);
  EXPECT_EQ(n_Error(), 8u);
  EXPECT_TRUE(o == u"keep");
}

// Conversions between the classes go through the 8-bit side's code page.
TEST_F(StringTest, ConversionGoesThroughTheCodePage)
{
  const CT_CString o_Narrow("caf\xE9", CT_String::sn_ToEnd, 1252);
  CT_UString o_Wide(o_Narrow);
  EXPECT_TRUE(o_Wide == u"café");
  o_Wide = u"né";
  CT_CString o_Target;
  o_Target.v_SetCodePage(1252);
  // Assigning converts into the page the target already has, which is why the page is set first.
  o_Target = o_Wide;
  EXPECT_TRUE(o_Target == "n\xE9");
  EXPECT_EQ(o_Target.n_GetCodePage(), 1252u);
  // Only the first three units are taken, so the exclamation mark is left out.
  o_Target.vv_Init(u"été!", 3);
  EXPECT_TRUE(o_Target == "\xE9t\xE9");

  // Code page 0 is the system ANSI page.
  const CT_CString o_Default(CT_UString(u"é"));
  EXPECT_EQ(o_Default.n_GetCodePage(), 0u);
  EXPECT_TRUE(o_Default == "\xE9");
  EXPECT_TRUE(CT_UString(std::string_view("\xE9")) == u"é");

  // Appending 8-bit text of the same page keeps the bytes.
  CT_CString o_Joined("a\xE9", CT_String::sn_ToEnd, 1252);
  // Page 0 and page 1252 are treated as the same page here, so the byte is joined on without a
  // change.
  o_Joined.v_Append(CT_CString("\xE9", CT_String::sn_ToEnd, 0));
  EXPECT_TRUE(o_Joined == "a\xE9\xE9");

  CT_UString o_Scratch;
  // A length of -1 reads up to the terminator, and the result is the number of units written. The
  // call below converts just the first two units.
  EXPECT_EQ(CT_StringConvert::si_MultiToWide(1252, "d\xE9j\xE0", -1, &o_Scratch), 4);
  EXPECT_TRUE(o_Scratch == u"déjà");
  CT_CString o_Back;
  EXPECT_EQ(CT_StringConvert::si_WideToMulti(1252, u"déjà", 2, &o_Back), 2);
  EXPECT_TRUE(o_Back == "d\xE9");
  EXPECT_EQ(o_Back.n_GetCodePage(), 1252u);
}

TEST_F(StringTest, UnsupportedCodePageFailsAndKeepsTheText)
{
  CT_UString o_Wide(u"keep");
  CT_CString o_Bad("x\xE9", CT_String::sn_ToEnd, 4242);
  // The whole assignment fails, although "x" alone would be plain ASCII, and the target keeps its
  // text.
  o_Wide = o_Bad;
  EXPECT_EQ(n_Error(), 87u);
  EXPECT_TRUE(o_Wide == u"keep");
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_UString o_Scratch(u"keep");
  // Here the failure also shows in the return value, -1, and the scratch string is not emptied.
  EXPECT_EQ(CT_StringConvert::si_MultiToWide(4242, "x", -1, &o_Scratch), -1);
  EXPECT_TRUE(o_Scratch == u"keep");
}

// The third argument of v_Set names the page on the receiving 8-bit side.
TEST_F(StringTest, SetWithCodePageArgument)
{
  CT_CString o_Id("old", CT_String::sn_ToEnd, 1250);
  // Keeping the string's own page leaves 1250 in place and copies six bytes as they are. Naming a
  // page, as the next call does, changes the page of the string too.
  o_Id.v_Set("field\xE9xyz", 6, CT_String::si_OwnCodePage);
  EXPECT_TRUE(o_Id == "field\xE9");
  EXPECT_EQ(o_Id.n_GetCodePage(), 1250u);
  o_Id.v_Set("\xE9", CT_String::sn_ToEnd, 1252);
  EXPECT_EQ(o_Id.n_GetCodePage(), 1252u);
  EXPECT_TRUE(o_Id == "\xE9");
  // A null source gives the empty text, whatever length comes with it.
  o_Id.v_Set(static_cast<const char*>(nullptr), 3, CT_String::si_OwnCodePage);
  EXPECT_TRUE(o_Id.vb_IsEmpty());

  const CT_UString o_Source(u"été");
  CT_CString o_Narrow;
  o_Narrow.v_Set(&o_Source, 2, 1252);
  EXPECT_TRUE(o_Narrow == "\xE9t");
  EXPECT_EQ(o_Narrow.n_GetCodePage(), 1252u);
  CT_UString o_Wide;
  // A UTF-16 string has no page to keep, so the argument tells how the source bytes are decoded.
  o_Wide.v_Set("\xE9", CT_String::sn_ToEnd, 1252);
  EXPECT_TRUE(o_Wide == u"é");
  o_Wide.v_Set(&o_Narrow);
  EXPECT_TRUE(o_Wide == u"ét");
}

TEST_F(StringTest, Compare)
{
  struct st_Case
  {
    // The table holds references, so the strings must be declared before it and outlive it.
    const CT_String& o_This;
    const CT_String& o_Other;
    int i_Start;
    int i_Length;
    unsigned n_Flags;
    int i_Expected;
  };
  const CT_UString o_Apple(u"Apple"), o_apple(u"apple"), o_App(u"App"), o_Pie(u"pie"), o_Empty;
  const CT_UString o_Alpha(u"ΑΛΦΑ"), o_alpha(u"αλφα"), o_Ecole(u"École");
  const CT_CString o_nApple("Apple"), o_nEcole("\xC9"
                                               "cole",
                                               CT_String::sn_ToEnd, 1252);
  const CT_CString o_necole("\xE9"
                            "cole",
                            CT_String::sn_ToEnd, 1252);
  // The start applies to the first string only: from 2, "Apple" gives "ple", which is compared
  // with "pie" from its beginning. The length limits both sides, so 3 makes "Apple" and "App"
  // equal. A start at or past the end leaves the empty text.
  const st_Case ao_Cases[] = {
    {o_Apple, o_Apple, 0, -1, 0, 0},
    {o_Apple, o_apple, 0, -1, 0, -1},  // by code unit: 'A' < 'a'
    {o_Apple, o_apple, 0, -1, CT_String::sn_IgnoreCase, 0},
    {o_App, o_Apple, 0, -1, 0, -1},  // a proper prefix first
    {o_Apple, o_App, 0, -1, 0, 1},
    {o_Apple, o_App, 0, 3, 0, 0},  // over the identifier's length
    {o_apple, o_App, 0, 3, CT_String::sn_IgnoreCase, 0},
    {o_Apple, o_Pie, 2, -1, 0, 1},    // "ple" against "pie"
    {o_Apple, o_Pie, 2, 2, 0, 1},     // "pl" against "pi"
    {o_Apple, o_Empty, 5, -1, 0, 0},  // start at the end: empty
    {o_Apple, o_Empty, 99, -1, 0, 0},
    {o_Empty, o_Empty, 0, -1, 0, 0},
    {o_Alpha, o_alpha, 0, -1, CT_String::sn_IgnoreCase, 0},
    {o_Alpha, o_alpha, 0, -1, 0, -1},
    {o_nApple, o_Apple, 0, -1, 0, 0},  // mixed classes compare in UTF-16
    {o_Apple, o_nApple, 0, -1, 0, 0},
    {o_Ecole, o_nEcole, 0, -1, 0, 0},
    {o_Ecole, o_necole, 0, -1, CT_String::sn_IgnoreCase, 0},
    {o_nEcole, o_necole, 0, -1, 0, -1},  // bytes 0xC9 < 0xE9
    {o_nEcole, o_necole, 0, -1, CT_String::sn_IgnoreCase, 0},
    {o_nApple, o_necole, 0, -1, CT_String::sn_IgnoreCase, -1},
  };
  for (size_t i = 0; i < std::size(ao_Cases); ++i)
  {
    SCOPED_TRACE(i);
    const st_Case& o = ao_Cases[i];
    // Called through the base class, so each string's own class picks the comparison, also when
    // the two classes differ.
    EXPECT_EQ(i_Sign(o.o_This.vi_Compare(o.o_Other, o.i_Start, o.i_Length, o.n_Flags)), o.i_Expected);
  }
}

TEST_F(StringTest, Find)
{
  const CT_UString o_Text(u"abcabc");
  const CT_CString o_Narrow("abcabc");
  // A negative start counts as 0. The empty text is found at every start up to the length, so 6
  // answers 6 in a text of six units, and 7 answers -1.
  struct st_Case
  {
    const CT_String& o_Text;
    const char16_t* qcuz_What;
    int i_Start;
    int i_Expected;
  } const ao_Cases[] = {
    {o_Text, u"bc", 0, 1},   {o_Text, u"bc", 2, 4},   {o_Text, u"bc", 5, -1}, {o_Text, u"x", 0, -1},
    {o_Text, u"", 3, 3},     {o_Text, u"", 6, 6},     {o_Text, u"", 7, -1},   {o_Text, u"abc", -4, 0},
    {o_Narrow, u"ca", 0, 2}, {o_Narrow, u"€", 0, -1},  // a character the page lacks is not found as '?'
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(o.o_Text.vn_Find(CT_UString(o.qcuz_What), o.i_Start), o.i_Expected) << static_cast<int>(o.qcuz_What[0]);
  // If the missing character were turned into a question mark for the search, it would wrongly be
  // found at position 1.
  CT_CString o_Question("a?b");
  EXPECT_EQ(o_Question.vn_Find(CT_UString(u"Ω")), -1);
}

TEST_F(StringTest, Strip)
{
  struct st_Case
  {
    const char16_t* qcuz_Text;
    // The set lists single characters in no order, so "xy" strips "xyx" down to nothing.
    // Characters between kept ones stay, as in "a-b".
    const char16_t* qcuz_Set;  // null: blanks
    const char16_t* qcuz_Expected;
  } const ao_Cases[] = {
    {u"  a b \t\r\n", nullptr, u"a b"}, {u"\v\f", nullptr, u""},    {u"ab", nullptr, u"ab"}, {u"", nullptr, u""},
    {u"--a-b--", u"-", u"a-b"},         {u" \tx\t ", u" \t", u"x"}, {u"xyx", u"xy", u""},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_UString o_Wide(o.qcuz_Text);
    CT_CString o_Narrow(o.qcuz_Text);
    const CT_CString o_Set(o.qcuz_Set ? o.qcuz_Set : u"");
    // Null asks for blanks to be stripped, so the empty o_Set made for that case is not passed on.
    o_Wide.vv_Strip(o.qcuz_Set ? &o_Set : nullptr);
    o_Narrow.vv_Strip(o.qcuz_Set ? &o_Set : nullptr);
    EXPECT_TRUE(o_Wide == o.qcuz_Expected) << std::string(CT_CString(o.qcuz_Text));
    EXPECT_TRUE(CT_UString(o_Narrow) == o.qcuz_Expected);
  }
}

TEST_F(StringTest, ReplaceBuildsASeparatorLine)
{
  CT_CString o_Line("\r\n");
  // Replacing nothing at position 2 is an insertion, so the 80 signs follow the line break already
  // there.
  o_Line.vv_Replace(2, 0, u'=', 80);
  EXPECT_EQ(o_Line.o_GetText(), "\r\n" + std::string(80, '='));
  CT_UString o_Text(u"one two three");
  o_Text.vv_Replace(4, 3, CT_CString("2"));
  EXPECT_TRUE(o_Text == u"one 2 three");
  o_Text.vv_Replace(4, CT_String::sn_ToEnd, CT_UString(u"end"));
  EXPECT_TRUE(o_Text == u"one end");
  o_Text.v_Insert(0, u'>', 2);
  EXPECT_TRUE(o_Text == u">>one end");
}

TEST_F(StringTest, WildcardMatch)
{
  // The length is given because the text has NULs inside and would otherwise end at the first one.
  const std::string o_WordPerfect("\xFFWPC\x10\x00\x00\x00\x01\x0A\x02\x01", 12);
  struct st_Case
  {
    std::string_view o_Text;
    // The pattern must cover the whole text. A question mark takes exactly one character, a star
    // any run, and an at sign a run of control bytes that may be empty but does not take a tab.
    // For "aXb", the pattern "*X*X*" fails because there is no second X.
    const char* qccz_Pattern;
    bool b_Expected;
  } const ao_Cases[] = {
    {"abc", "abc", true},
    {"abc", "ab", false},
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"abc", "*", true},
    {"", "*", true},
    {"", "?", false},
    {"{\\rtf1\\ansi", "{\\rtf*", true},
    {"x{\\rtf1", "{\\rtf*", false},
    {"<head><html lang=en>", "*<html*", true},
    {"<!doctype tmx sys>", "*<!doctype tmx*", true},
    {"<!doctype html>", "*<!doctype tmx*", false},
    {"aXbXc", "*X*X*", true},
    {"aXb", "*X*X*", false},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},  // no exponential backtracking
    {o_WordPerfect, "WPC@*", true},
    {std::string_view(o_WordPerfect).substr(0, 4), "WPC@*", true},
    {"WPCtext", "WPC@*", true},    // @ may be empty
    {"xWPC\x10", "WPC@*", false},  // only a marker run may come before
    {"ab\x01\x02"
     "cd",
     "ab@cd", true},
    {"abxcd", "ab@cd", false},
    {"ab\tcd", "ab@cd", false},  // tab is text
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Pattern);
    SCOPED_TRACE(std::string(o.o_Text));
    const CT_CString o_Narrow(o.o_Text, 1252);
    EXPECT_EQ(o_Narrow.vb_Match(CT_CString(o.qccz_Pattern)), o.b_Expected);
    // The UTF-16 form of the same text must give the same answer, so both implementations are held
    // to one table.
    EXPECT_EQ(CT_UString(o_Narrow).vb_Match(CT_CString(o.qccz_Pattern)), o.b_Expected);
  }
}

TEST_F(StringTest, FormatProducesTheStringsOwnWidth)
{
  const CT_UString o_Path(u"C:\\TM\\Café.tmq");
  CT_CString o_Line("", CT_String::sn_ToEnd, 1252);
  o_Line.v_Format("Translation Memory: %S (%d)\r\n", o_Path, 3);
  EXPECT_TRUE(o_Line == "Translation Memory: C:\\TM\\Caf\xE9.tmq (3)\r\n");
  EXPECT_EQ(o_Line.n_GetCodePage(), 1252u);

  const CT_CString o_Word("\xE9t\xE9", CT_String::sn_ToEnd, 1252);
  CT_UString o_Text;
  // In a format, %s takes a string of the format's own width and %S one of the other width; the
  // 8-bit word is decoded by its own page on the way.
  o_Text.v_Format(u"%s|%S|%u%%", o_Path, o_Word, 42u);
  EXPECT_TRUE(o_Text == u"C:\\TM\\Café.tmq|été|42%");

  // A string may format from its own text.
  o_Text.v_Format(u"<%s>", o_Text);
  // The argument is the target itself, so its text has to be read in full before the result
  // replaces it.
  EXPECT_TRUE(o_Text == u"<C:\\TM\\Café.tmq|été|42%>");

  // The polymorphic argument keeps the width and page of the object.
  const CT_String& o_Any = o_Word;
  // The static type says nothing of the width here, so the formatter must ask the object.
  o_Text.v_Format(u"%S", o_Any);
  EXPECT_TRUE(o_Text == u"été");
}

TEST_F(StringTest, CaseMappingOfWholeStrings)
{
  CT_UString o_Wide(u"ÀbC ΑΒΓ");
  const CT_UString o_Shared = o_Wide;
  // The mapping writes into the text, so it must first part from o_Shared, which still uses the
  // same block.
  CT_CharMappings::sv_ToLower(&o_Wide);
  EXPECT_TRUE(o_Wide == u"àbc αβγ");
  EXPECT_TRUE(o_Shared == u"ÀbC ΑΒΓ");
  CT_CharMappings::sv_ToUpper(&o_Wide);
  EXPECT_TRUE(o_Wide == u"ÀBC ΑΒΓ");

  CT_CString o_Narrow("\xC9"
                      "cole",
                      CT_String::sn_ToEnd, 1252);
  CT_CharMappings::sv_ToLower(&o_Narrow);
  EXPECT_TRUE(o_Narrow == "\xE9"
                          "cole");
  CT_CharMappings::sv_ToUpper(&o_Narrow);
  EXPECT_TRUE(o_Narrow == "\xC9"
                          "COLE");
  // Mapping to base letters drops the accent and keeps the case, so the byte 0xC9 becomes a plain
  // E.
  CT_CharMappings::sv_ToBase(&o_Narrow);
  EXPECT_TRUE(o_Narrow == "ECOLE");

  // A byte that the page cannot represent mapped stays as it was.
  CT_CString o_Latin("\xFF", CT_String::sn_ToEnd, 28591);  // y with diaeresis has no capital in ISO 8859-1
  CT_CharMappings::sv_ToUpper(&o_Latin);
  EXPECT_TRUE(o_Latin == "\xFF");
}

// Copies made and dropped on many threads at once: the use count must stay
// exact (a lost update leaks or frees too early, which ASan reports).
TEST_F(StringTest, ManyThreadsCopyOneString)
{
  const CT_UString o_Shared(u"shared across threads");
  // The threads use o_Shared by reference, so all of them must be joined before it goes out of
  // scope.
  std::vector<std::thread> ao_Threads;
  for (int t = 0; t < 8; ++t)
    ao_Threads.emplace_back([&o_Shared] {
      for (int i = 0; i < 20000; ++i)
      {
        // Each pass holds up to two more uses of the one block, so eight threads raise and lower
        // the same count at the same time.
        CT_UString o_Copy(o_Shared);
        CT_UString o_Second = o_Copy;
        if (i % 1000 == 0)
          o_Second.v_Append(u'!');  // a private copy on this thread
        // The append above must not reach o_Copy, whose length stays 21. A failed assertion leaves
        // only this thread's function, so the joins below still run.
        ASSERT_EQ(o_Copy.vn_GetLength(), 21u);
      }
    });
  for (std::thread& o : ao_Threads)
    o.join();
  // The count is read only after all threads have ended; by then every copy is gone and the
  // original is the sole holder.
  EXPECT_EQ(o_Shared.n_GetUses(), 1u);
  EXPECT_TRUE(o_Shared == u"shared across threads");
}
}  // namespace
