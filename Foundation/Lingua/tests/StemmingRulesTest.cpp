/*
 * Checks the three forms in which stemming rules are kept: lines of text, a binary block and
 * files. Text is read into a rule set, written back in one fixed spelling, stored as bytes and
 * read again, and every route has to end in the same text or bytes. The two readers differ on
 * faulty input: a damaged binary block leaves the set as it was, while a faulty text keeps what
 * was read before the fault. Errors are reported through one shared error manager and stay pending
 * until cleared, so the fixture clears them around each test and loops over faulty cases clear
 * them after each one.
 */
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleText.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

class StemmingRules : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override { o_Errors.v_ClearError(); }
};

// Returns a copy, so the bytes remain valid when the buffer is filled again, and two results can
// be compared with ==.
std::vector<unsigned char> ab_Bytes(const CT_Buffer& o_Buffer)
{
  const unsigned char* pb = static_cast<const unsigned char*>(o_Buffer.pcv_GetData());
  return std::vector<unsigned char>(pb, pb + o_Buffer.n_GetSize());
}

// Untidy on purpose: mixed case, leading blanks, words after a semicolon, one line ending in \n
// alone, a last line without an ending, and rules out of priority order. It holds two settings and
// six rules. One affix has 15 letters, the longest that is allowed.
const char16_t* const sqcuz_SetText = u"# English endings\r\n"
                                      u"set MinWordLength 4;\r\n"
                                      u"  set maxruleapplications 20 ; trailing words are ignored\r\n"
                                      u"tolower priority 100 and continue;\r\n"
                                      u"REPLACE SUFFIX \"ing\" with \"\" priority 10 and stop;\r\n"
                                      u"replace suffix \"ies\" with \"y\" priority 10 and restart at 5;\r\n"
                                      u"replace circumfix \"ge|t\" with \"\" priority 8 and stop;\r\n"
                                      u"replace prefixedinfix \"abcdefghijklmno\" with \"x\" priority 1 and continue;\n"
                                      u"testonbaseword priority 50 and stop;";

// Puts the byte order mark FE FF first and then the high byte of each unit, so é (U+00E9) becomes
// 00 E9. The result contains zero bytes and must be handled by its length, not as a C string.
std::string so_Utf16BigEndian(std::u16string_view o_Text)
{
  std::string o_Bytes("\xFE\xFF");
  for (char16_t u : o_Text)
  {
    o_Bytes.push_back(static_cast<char>(u >> 8));
    o_Bytes.push_back(static_cast<char>(u & 0xFF));
  }
  return o_Bytes;
}

// Returns an owned string because the text it is taken from ends with this function.
std::u16string so_Write(const CT_StemmingRuleSet& o_Set)
{
  CT_UString o_Text;
  CT_StemmingRuleIOAsText::sv_Write(&o_Set, &o_Text);
  return std::u16string(o_Text.o_GetText());
}
}  // namespace

TEST_F(StemmingRules, RuleLines)
{
  // The defaults let a refused line be given by its text and false alone; the other fields are not
  // looked at then.
  struct st_Case
  {
    std::u16string_view o_Line;
    bool b_Read;
    CT_StemmingRule::et_AffixType eo_Type = CT_StemmingRule::es_Prefix;
    unsigned n_Priority = 0;
    CT_StemmingRule::et_Continuation eo_Success = CT_StemmingRule::es_Continue;
    unsigned n_ContinuationPriority = 0;
    std::u16string_view o_Written = {};
  };
  using R = CT_StemmingRule;
  // Accepted lines may use any case and come back in the fixed spelling. The refused ones fail in
  // turn for an affix of 16 letters, a continuation priority after stop, a missing semicolon, a
  // missing replacement, a circumfix without a bar, an unknown kind, a priority too large for 32
  // bits, a negative priority, and an empty line.
  const st_Case ao_Cases[] = {
    {u"replace suffix \"ing\" with \"\" priority 10 and stop;", true, R::es_Suffix, 10, R::es_Stop, 0,
     u"Replace Suffix \"ing\" with \"\" priority 10 and stop;"},
    {u"Replace ProperInfix \"a\" with \"b\" Priority 3 AND Continue at 5;", true, R::es_ProperInfix, 3, R::es_Continue,
     5, u"Replace ProperInfix \"a\" with \"b\" priority 3 and continue at 5;"},
    {u"stripdiacritics priority 7 and restart;", true, R::es_StripDiacritics, 7, R::es_Restart, 0,
     u"StripDiacritics priority 7 and restart;"},
    {u"replace form \"abcdefghijklmno\" with \"x\" priority 1 and stop;", true, R::es_Form, 1, R::es_Stop, 0,
     u"Replace Form \"abcdefghijklmno\" with \"x\" priority 1 and stop;"},
    {u"replace form \"abcdefghijklmnop\" with \"x\" priority 1 and stop;", false},
    {u"replace suffix \"ing\" with \"\" priority 10 and stop at 5;", false},
    {u"replace suffix \"ing\" with \"\" priority 10 and stop", false},
    {u"replace suffix \"ing\" priority 10 and stop;", false},
    {u"replace circumfix \"get\" with \"\" priority 1 and stop;", false},
    {u"replace sideways \"a\" with \"b\" priority 1 and stop;", false},
    {u"tolower priority 99999999999 and stop;", false},
    {u"tolower priority -1 and stop;", false},
    {u"", false},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    // Cutting each unit down to a char is enough here, as the lines are plain ASCII and the result
    // only labels failures.
    const std::string o_What(o_Case.o_Line.begin(), o_Case.o_Line.end());
    CT_StemmingRule o_Rule;
    const CT_UString o_Line(o_Case.o_Line);
    ASSERT_EQ(CT_StemmingRuleIOAsText::sb_Read(&o_Rule, &o_Line), o_Case.b_Read) << o_What;
    if (!o_Case.b_Read)
    {
      // A refused line must also leave the rule marked invalid, not just return false.
      EXPECT_FALSE(o_Rule.b_IsValid()) << o_What;
      continue;
    }
    EXPECT_EQ(o_Rule.eo_GetType(), o_Case.eo_Type) << o_What;
    EXPECT_EQ(o_Rule.n_GetPriority(), o_Case.n_Priority) << o_What;
    EXPECT_EQ(o_Rule.eo_GetSuccessContinuation(), o_Case.eo_Success) << o_What;
    // The text form has no words for what happens when a rule fails, so a rule read from text
    // always goes on to the next one.
    EXPECT_EQ(o_Rule.eo_GetFailContinuation(), CT_StemmingRule::es_Continue) << o_What;
    EXPECT_EQ(o_Rule.n_GetContinuationPriority(), o_Case.n_ContinuationPriority) << o_What;
    CT_UString o_Written;
    CT_StemmingRuleIOAsText::sv_Write(&o_Rule, &o_Written);
    EXPECT_EQ(o_Written.o_GetText(), o_Case.o_Written) << o_What;
  }
}

TEST_F(StemmingRules, SetTextToBinaryToTextIsStable)
{
  CT_StemmingRuleSet o_Set;
  const CT_UString o_Text(sqcuz_SetText);
  ASSERT_TRUE(CT_StemmingRuleIOAsText::sb_Read(&o_Set, &o_Text));
  // The comment line does not count as a rule. The minimum stem length of 2 below is the default,
  // as the text does not set it.
  EXPECT_EQ(o_Set.n_GetCount(), 6u);
  EXPECT_EQ(o_Set.n_GetMinWordLength(), 4u);
  EXPECT_EQ(o_Set.n_GetMaxRuleApplications(), 20u);
  EXPECT_EQ(o_Set.n_GetMinStemLength(), 2u);

  // The dump lists all four settings, defaults included, and the rules from the highest priority
  // down: testonbaseword, last in the input, comes second with 50. "ing" and "ies" tie in priority
  // and length and keep their input order.
  const std::u16string o_Written = so_Write(o_Set);
  EXPECT_EQ(o_Written,
            u"# Stemmer Rule dump\r\nset MinWordLength 4;\r\nset MinStemLength 2;\r\nset MinStemPercentage 30;\r\n"
            u"set MaxRuleApplications 20;\r\n"
            u"Tolower priority 100 and continue;\r\n"
            u"TestOnBaseWord priority 50 and stop;\r\n"
            u"Replace Suffix \"ing\" with \"\" priority 10 and stop;\r\n"
            u"Replace Suffix \"ies\" with \"y\" priority 10 and restart at 5;\r\n"
            u"Replace Circumfix \"ge|t\" with \"\" priority 8 and stop;\r\n"
            u"Replace PrefixedInfix \"abcdefghijklmno\" with \"x\" priority 1 and continue;\r\n"
            u"# End of Rule Dump\r\n");

  CT_Buffer o_Binary;
  o_Set.v_Get(&o_Binary);
  // The header takes 24 bytes and each rule 96: a 4-byte entry size and the 92 bytes it announces.
  // Six rules give 600 bytes.
  EXPECT_EQ(o_Binary.n_GetSize(), 24u + 6 * 96);
  CT_StemmingRuleSet o_FromBinary;
  o_FromBinary.v_Set(&o_Binary);
  // v_Set returns nothing, so a refusal would show only as a pending error.
  ASSERT_FALSE(o_Errors.b_IsPending());
  EXPECT_EQ(so_Write(o_FromBinary), o_Written);
  CT_Buffer o_Again;
  o_FromBinary.v_Get(&o_Again);
  EXPECT_EQ(ab_Bytes(o_Again), ab_Bytes(o_Binary));

  CT_StemmingRuleSet o_FromText;
  const CT_UString o_WrittenText(o_Written);
  // Reading the dump back works because its first and last lines begin with # and are skipped.
  // Comparing the stored bytes then covers every stored field, not only those that the text shows.
  ASSERT_TRUE(CT_StemmingRuleIOAsText::sb_Read(&o_FromText, &o_WrittenText));
  o_FromText.v_Get(&o_Again);
  EXPECT_EQ(ab_Bytes(o_Again), ab_Bytes(o_Binary));
}

TEST_F(StemmingRules, StoredBytes)
{
  CT_StemmingRuleSet o_Set;
  o_Set.v_SetMinWordLength(4);
  const CT_UString o_Affix(u"ing");
  const CT_UString o_None;
  // The set takes over the rule created here; nothing in the test deletes it.
  o_Set.v_TakeRule(new CT_StemmingRule(CT_StemmingRule::es_Suffix, CT_StemmingRule::es_Stop,
                                       CT_StemmingRule::es_Continue, &o_Affix, &o_None, 10, 0));
  CT_Buffer o_Binary;
  o_Set.v_Get(&o_Binary);
  std::vector<unsigned char> ab_Expected = {
    0xDC, 0xB9, 0x30, 0x01, 4,    0, 0, 0, 2, 0, 0, 0, 30, 0, 0, 0, 100, 0, 0, 0, 1, 0,   0, 0,   92, 0,   0,
    0,    0xDB, 0xB9, 0x30, 0x01, 2, 0, 0, 0, 3, 0, 0, 0,  1, 0, 0, 0,   3, 0, 0, 0, 'i', 0, 'n', 0,  'g', 0};
  // Each text field has 30 bytes, room for 15 letters of two bytes. "ing" uses 6, so 24 zeros
  // complete the affix, and 30 more stand for the empty replacement. An affix of 15 letters fills
  // its field with no zero after it, so a reader cannot rely on a terminator.
  ab_Expected.resize(ab_Expected.size() + 24 + 30, 0);  // rest of the affix field, the replacement field
  for (unsigned char b : {10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})
    ab_Expected.push_back(b);
  EXPECT_EQ(ab_Bytes(o_Binary), ab_Expected);

  // An empty set is 24 bytes and reads back valid and empty.
  CT_StemmingRuleSet o_Empty;
  o_Empty.v_Get(&o_Binary);
  CT_StemmingRuleSet o_Read;
  // A cleared set is invalid, so the check below proves that v_Set makes it valid again, even from
  // a block without rules.
  o_Read.v_Clear();
  o_Read.v_Set(&o_Binary);
  EXPECT_TRUE(o_Read.b_IsValid());
  EXPECT_EQ(o_Read.n_GetCount(), 0u);

  // A stored rule marked invalid is dropped.
  ab_Expected[24 + 8 + 84] = 0;
  const CT_Buffer o_Dropped(ab_Expected.data(), static_cast<unsigned>(ab_Expected.size()));
  o_Read.v_Set(&o_Dropped);
  // Dropping the rule is not an error, and the settings of the block still apply. Only a flag of 0
  // is treated this way: the next test puts 2 at the same place and the whole block is refused.
  EXPECT_FALSE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Read.n_GetCount(), 0u);
  EXPECT_EQ(o_Read.n_GetMinWordLength(), 4u);
}

TEST_F(StemmingRules, DamagedSetsAreRefusedAndLeaveTheSetAlone)
{
  CT_StemmingRuleSet o_Source;
  const CT_UString o_Affix(u"s");
  o_Source.v_TakeRule(new CT_StemmingRule(CT_StemmingRule::es_Suffix, CT_StemmingRule::es_Stop,
                                          CT_StemmingRule::es_Continue, &o_Affix, nullptr, 1, 0));
  o_Source.v_TakeRule(new CT_StemmingRule(CT_StemmingRule::es_Suffix, CT_StemmingRule::es_Stop,
                                          CT_StemmingRule::es_Continue, &o_Affix, nullptr, 2, 0));
  CT_Buffer o_Binary;
  o_Source.v_Get(&o_Binary);
  // The intact block is 24 + 2 * 96 = 216 bytes. Each case below damages a new copy of it in a
  // single way.
  const std::vector<unsigned char> ab_Good = ab_Bytes(o_Binary);

  struct st_Case
  {
    const char* qccz_What;
    size_t n_Offset;  // byte changed (to n_Value) or, for a size change, the new size
    int i_Value;      // -1: resize to n_Offset
  };
  // The offsets of rule fields point into the first rule, which starts at byte 24. A count of 3
  // asks for 96 bytes more than there are, while a count of 1 leaves 96 unread; both are refused,
  // as is a single extra byte. The affix is "s", so a stored length of 2 contradicts it.
  const st_Case ao_Cases[] = {
    {"set magic", 0, 0xDD},
    {"rule magic", 24 + 4, 0xDC},
    {"entry size 91", 24, 91},
    {"count past the data", 20, 3},
    {"count short of the data", 20, 1},
    {"valid flag 2", 24 + 8 + 84, 2},
    {"length not the affix's", 24 + 8 + 12, 2},
    {"cut inside a rule", 24 + 50, -1},
    {"one byte more", ab_Good.size() + 1, -1},
    {"header cut", 23, -1},
    {"empty", 0, -1},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    std::vector<unsigned char> ab = ab_Good;
    if (o_Case.i_Value < 0)
      ab.resize(o_Case.n_Offset);
    else
      ab[o_Case.n_Offset] = static_cast<unsigned char>(o_Case.i_Value);
    const CT_Buffer o_Damaged(ab.data(), static_cast<unsigned>(ab.size()));
    CT_StemmingRuleSet o_Set;
    // The target differs from the source in its settings and its number of rules, so even a partly
    // applied block would show: 7 is not the source's minimum word length, and one rule is not
    // two.
    o_Set.v_SetMinWordLength(7);
    o_Set.v_TakeRule(new CT_StemmingRule(CT_StemmingRule::es_ToLower, CT_StemmingRule::es_Stop,
                                         CT_StemmingRule::es_Continue, nullptr, nullptr, 1, 0));
    o_Set.v_Set(&o_Damaged);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u) << o_Case.qccz_What;
    EXPECT_EQ(o_Set.n_GetCount(), 1u) << o_Case.qccz_What;
    EXPECT_EQ(o_Set.n_GetMinWordLength(), 7u) << o_Case.qccz_What;
    // Without this the next case could pass on the error left by this one.
    o_Errors.v_ClearError();
  }
}

TEST_F(StemmingRules, FaultyLinesStopTheReading)
{
  struct st_Case
  {
    std::u16string_view o_Text;
    uint32_t n_Error;
    unsigned n_Rules;  // rules read before the fault
    unsigned n_MinWordLength;
  };
  const st_Case ao_Cases[] = {
    {u"tolower priority 1 and stop;\n\ntolower priority 2 and stop;\n", 34103, 1, 3},
    {u"set MinWordLength 5\ntolower priority 2 and stop;\n", 34102, 0, 5},  // stored before the ";" is missed
    {u"set minwordlength x;\n", 34102, 0, 3},
    {u"Set minwordlength 5;\n", 34103, 0, 3},  // the setting prefix is lower case
    {u"set colour 5;\n", 34102, 0, 3},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const std::string o_What(o_Case.o_Text.begin(), o_Case.o_Text.end());
    CT_StemmingRuleSet o_Set;
    const CT_UString o_Text(o_Case.o_Text);
    EXPECT_FALSE(CT_StemmingRuleIOAsText::sb_Read(&o_Set, &o_Text)) << o_What;
    EXPECT_EQ(o_Errors.n_GetErrorCode(), o_Case.n_Error) << o_What;
    // Nothing is rolled back: rules and settings read before the fault stay in the set.
    EXPECT_EQ(o_Set.n_GetCount(), o_Case.n_Rules) << o_What;
    EXPECT_EQ(o_Set.n_GetMinWordLength(), o_Case.n_MinWordLength) << o_What;
    o_Errors.v_ClearError();
  }
}

TEST_F(StemmingRules, FilesInUtf16AndUtf8)
{
  // The process id keeps this file apart from the one of the same test run
  // by a parallel copy of the test program.
  const std::string o_Path = ::testing::TempDir() + "stemming_rules_test." + std::to_string(::getpid()) + ".txt";
  CT_StemmingRuleSet o_Set;
  const CT_UString o_Text(sqcuz_SetText);
  ASSERT_TRUE(CT_StemmingRuleIOAsText::sb_Read(&o_Set, &o_Text));
  CT_StemmingRuleIOAsText::sv_WriteFile(&o_Set, o_Path.c_str());
  ASSERT_FALSE(o_Errors.b_IsPending());
  CT_StemmingRuleSet o_Read;
  ASSERT_TRUE(CT_StemmingRuleIOAsText::sb_ReadFile(&o_Read, o_Path.c_str()));
  EXPECT_EQ(so_Write(o_Read), so_Write(o_Set));

  // The same rule in UTF-8 with a byte order mark, in UTF-8 without one and in big-endian UTF-16.
  // é is C3 A9 in UTF-8. A hex escape takes in every hex digit that follows, so the text right
  // after one must not begin with a digit or a letter from a to f; "r" and "s" end it.
  const std::string ao_Files[] = {
    std::string("\xEF\xBB\xBFreplace suffix \"\xC3\xA9s\" with \"\" priority 3 and stop;\r\n"),
    std::string("replace suffix \"\xC3\xA9s\" with \"\" priority 3 and stop;"),
    so_Utf16BigEndian(u"replace suffix \"\u00E9s\" with \"\" priority 3 and stop;"),
  };
  for (const std::string& o_File : ao_Files)
  {
    // Binary mode keeps the bytes as they are, and the temporary stream closes the file before it
    // is read. Each round replaces the content of the round before.
    std::ofstream(o_Path, std::ios::binary) << o_File;
    CT_StemmingRuleSet o_One;
    ASSERT_TRUE(CT_StemmingRuleIOAsText::sb_ReadFile(&o_One, o_Path.c_str()));
    ASSERT_EQ(o_One.n_GetCount(), 1u);
    // Rules are counted from 1, so this is the first and only one.
    EXPECT_EQ(std::u16string_view(o_One.pcco_GetRule(1)->qcuz_GetAffix()), u"és");
  }
  // Cleans up and also sets the stage for the last check: reading a missing file fails, and the
  // system's own error number becomes the error code.
  std::remove(o_Path.c_str());
  EXPECT_FALSE(CT_StemmingRuleIOAsText::sb_ReadFile(&o_Set, o_Path.c_str()));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(ENOENT));
}
