// Segmentation rules: the rules text read and written, the default rules,
// editing the rule list, and one rule checked against stop properties.
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One rule as plain values, so that a whole rule list can be compared and printed with the
// standard containers. The numbers and flags are what a rule stores, before any check is made with
// them.
struct st_RuleRow
{
  // The order of the fields is their order in the rules text; the row tables below fill them by
  // position, so a moved field would shift every row.
  std::u16string o_Name;
  std::u16string o_Stops;
  // The first three are minimum counts. With one leading word and one trailing white space, a
  // piece without a word, or a stop without a blank or tab after it, does not satisfy the rule.
  unsigned n_LeadingCharacters, n_LeadingWords, n_TrailingWhiteSpace, n_Dots;
  // Nine digits: first 0 for an end rule or 1 for a skip rule, then one digit for each condition.
  // A 2 leaves the condition untested; in u"022222202" only condition 7 is tested.
  std::u16string o_Flags;
};

// A rules text written out field by field.
std::u16string o_RulesText(const std::u16string& o_Files, const std::vector<st_RuleRow>& ao_Rows)
{
  // The caller supplies the CRs of the first record itself: u"\r\r" stands for two empty file
  // names. Only the FF that closes the record is added here.
  std::u16string o = o_Files + u"\f";
  // The standard library has no number conversion to UTF-16, so the digits are made as narrow
  // characters and widened one by one, which keeps ASCII digits unchanged.
  const auto o_Number = [](unsigned n) {
    const std::string o_Digits = std::to_string(n);
    return std::u16string(o_Digits.begin(), o_Digits.end());
  };
  // Seven fields with a CR between them and an FF, not a CR, after the flags. The standard Colon
  // row becomes "Colon\r:\r0\r1\r1\r0\r022222222\f".
  for (const st_RuleRow& so : ao_Rows)
    o += so.o_Name + u"\r" + so.o_Stops + u"\r" + o_Number(so.n_LeadingCharacters) + u"\r" +
         o_Number(so.n_LeadingWords) + u"\r" + o_Number(so.n_TrailingWhiteSpace) + u"\r" + o_Number(so.n_Dots) + u"\r" +
         so.o_Flags + u"\f";
  return o;
}

// The rule's fields in the row's form.
st_RuleRow so_Row(const CT_RTF_Segmentator::st_Rule* pcco)
{
  // Adding to u'0' gives a proper digit only for values 0 to 9, which holds for the 0, 1 and 2
  // used here. The pointer is not checked, so the caller must name an existing rule.
  std::u16string o_Flags(1, static_cast<char16_t>(u'0' + pcco->i_Exception));
  // Conditions are numbered from 1, because index 0 of the flags string is the exception digit.
  // Condition n therefore lands at index n.
  for (unsigned n = 1; n <= CT_RTF_Segmentator::sn_Conditions; ++n)
    o_Flags += static_cast<char16_t>(u'0' + pcco->n_GetCondition(n));
  return {std::u16string(pcco->o_Name.o_GetText()),
          std::u16string(pcco->o_StopCharacters.o_GetText()),
          pcco->n_LeadingCharacters,
          pcco->n_LeadingWords,
          pcco->n_TrailingWhiteSpace,
          pcco->n_NumberOfDots,
          o_Flags};
}

// Reads the list back through its public positions, in order, so comparing the result checks the
// number and the sequence of the rules as well as their fields.
std::vector<st_RuleRow> ao_Rows(const CT_RTF_Segmentator& o)
{
  std::vector<st_RuleRow> ao;
  // Positions start at 1. They are signed, since negative ones count from the end, hence the cast.
  for (unsigned n = 1; n <= o.n_GetRules(); ++n)
    ao.push_back(so_Row(o.pso_GetRuleAt(static_cast<int>(n))));
  return ao;
}

// Found by argument-dependent lookup when GoogleTest compares rows and when std::vector compares
// its elements. A field added to the row must be added here too, or differences in it go
// unnoticed.
bool operator==(const st_RuleRow& a, const st_RuleRow& b)
{
  return a.o_Name == b.o_Name && a.o_Stops == b.o_Stops && a.n_LeadingCharacters == b.n_LeadingCharacters &&
         a.n_LeadingWords == b.n_LeadingWords && a.n_TrailingWhiteSpace == b.n_TrailingWhiteSpace &&
         a.n_Dots == b.n_Dots && a.o_Flags == b.o_Flags;
}

// Makes control and non-ASCII characters visible in failure messages: a tab shows as <9>, U+3002
// as <3002>. It works on single UTF-16 units, so a surrogate pair shows as two numbers.
std::string o_Show(std::u16string_view o)
{
  std::string o_Out;
  for (char16_t u : o)
    if (u >= 0x20 && u < 0x7F)
      o_Out += static_cast<char>(u);
    else
    {
      // The longest result, "<FFFF>", takes six characters and the terminating NUL, which fits in
      // eight.
      char ac[8];
      std::snprintf(ac, sizeof ac, "<%X>", static_cast<unsigned>(u));
      o_Out += ac;
    }
  return o_Out;
}

// GoogleTest calls a function of this name and signature to print a value; without it a failed
// comparison would show the row as raw bytes.
void PrintTo(const st_RuleRow& so, std::ostream* po)
{
  *po << o_Show(so.o_Name) << "|" << o_Show(so.o_Stops) << "|" << so.n_LeadingCharacters << "|" << so.n_LeadingWords
      << "|" << so.n_TrailingWhiteSpace << "|" << so.n_Dots << "|" << o_Show(so.o_Flags);
}

// The order matters: the tests address these rules by position, 1 to 6, and the expected stop
// characters follow it. Full Stop tests every condition but the sixth; Semicolon is the only skip
// rule.
const std::vector<st_RuleRow> sao_Standard = {
  {u"Full Stop", u".", 0, 1, 1, 1, u"000000200"},
  {u"Tabulator", u"\t", 0, 1, 0, 0, u"022222222"},
  {u"Colon", u":", 0, 1, 1, 0, u"022222222"},
  {u"Marks", u"?!", 0, 1, 1, 0, u"022222202"},
  {u"End of Paragraph", u"\n", 0, 1, 0, 0, u"022222222"},
  {u"Semicolon", u";", 0, 0, 0, 0, u"122222222"},
};
// The ideographic full stop needs no white space after it and tests no condition, unlike the '.'
// of the standard rules. Colon, Marks and Semicolon list the full-width form before the ASCII one.
const std::vector<st_RuleRow> sao_FarEastern = {
  {u"Full Stop", u"\u3002", 0, 1, 0, 1, u"022222222"},     {u"Colon", u"\uFF1A:", 0, 1, 1, 1, u"022222222"},
  {u"Marks", u"\uFF1F\uFF01?!", 0, 1, 1, 1, u"022222222"}, {u"Tabulator", u"\t", 0, 1, 0, 0, u"022222222"},
  {u"End of Paragraph", u"\n", 0, 1, 0, 0, u"022222222"},  {u"Semicolon", u"\uFF1B;", 0, 0, 0, 0, u"122222222"},
};
}  // namespace

// The two default texts, written here from the rule tables, read into six
// rules each, give the stop characters of their end rules only, and are
// written back to the very same text; the library's own texts are these.
TEST(SegmentationRules, DefaultTextsReadAndWriteBackIdentically)
{
  // The expected stops are the stop fields of the end rules joined in rule order. The semicolons
  // are absent from both because their rule has 1 as its first flag.
  struct
  {
    const std::vector<st_RuleRow>* pao_Rows;
    const char16_t* qcuz_Library;
    std::u16string o_Stops;
  } const ao_Cases[] = {
    {&sao_Standard, CT_RTF_Segmentator::sauz_DefaultSegmentationRules, u".\t:?!\n"},
    {&sao_FarEastern, CT_RTF_Segmentator::sauz_DefaultSegmentationRulesFE, u"\u3002\uFF1A:\uFF1F\uFF01?!\t\n"},
  };
  for (const auto& so : ao_Cases)
  {
    const CT_UString o_Text(o_RulesText(u"\r\r", *so.pao_Rows));
    EXPECT_EQ(o_Text.o_GetText(), std::u16string_view(so.qcuz_Library));
    CT_RTF_Segmentator o;
    o.v_ReadRules(&o_Text);
    EXPECT_EQ(ao_Rows(o), *so.pao_Rows);
    EXPECT_EQ(o.pcco_GetStopCharacters()->o_GetText(), so.o_Stops) << o_Show(o.pcco_GetStopCharacters()->o_GetText());
    // Starts with other text in the string, so the comparison below also shows that writing
    // replaces the contents and does not append to them.
    CT_UString o_Written(u"old contents");
    o.v_EmitRules(&o_Written);
    EXPECT_EQ(o_Written.o_GetText(), o_Text.o_GetText());
  }
}

// Both ways to the defaults must agree for each language: the text fetched by the static method
// and the rules a segmentator holds when constructed with that language. Language 0 takes the
// standard set.
TEST(SegmentationRules, DefaultRulesByLanguage)
{
  struct
  {
    unsigned n_Language;
    bool b_FarEastern;
  } const ao_Cases[] = {
    {0x0411, true},  {0x0804, true},  {0x0404, true},  {0x0412, true},
    {0x0409, false}, {0x0407, false}, {0x040C, false}, {0, false},
  };
  for (const auto& so : ao_Cases)
  {
    CT_UString o;
    CT_RTF_Segmentator::sv_GetDefaultRules(&o, so.n_Language);
    EXPECT_EQ(o.o_GetText(), std::u16string_view(so.b_FarEastern ? CT_RTF_Segmentator::sauz_DefaultSegmentationRulesFE
                                                                 : CT_RTF_Segmentator::sauz_DefaultSegmentationRules))
      << std::hex << so.n_Language;
    const CT_RTF_Segmentator o_Segmentator(so.n_Language);
    EXPECT_EQ(ao_Rows(o_Segmentator), so.b_FarEastern ? sao_FarEastern : sao_Standard);
  }
}

// Texts not in the format read as far as they go, and what was read writes
// back in the full format.
TEST(SegmentationRules, ShortAndDamagedRecords)
{
  // Each case pairs a text with the rules and the two file names it should yield. The expected
  // text written back is built from these, not from the input.
  struct
  {
    const char16_t* qcuz_Text;
    std::vector<st_RuleRow> ao_Rules;
    const char16_t* qcuz_Abbreviations;
    const char16_t* qcuz_OrdinalFollowers;
  } const ao_Cases[] = {
    // A flags field shorter than nine: an end rule, no further condition.
    {u"\r\r\fA\r.\r0\r1\r1\r1\r01\f", {{u"A", u".", 0, 1, 1, 1, u"012222222"}}, u"", u""},
    {u"\r\r\fA\r.\r0\r1\r1\r1\r\f", {{u"A", u".", 0, 1, 1, 1, u"022222222"}}, u"", u""},
    // Fields missing: empty strings and zeros.
    {u"a.txt\ro.txt\r\fOnly a name\f", {{u"Only a name", u"", 0, 0, 0, 0, u"022222222"}}, u"a.txt", u"o.txt"},
    // Numbers from their leading digits; more than nine flags are ignored.
    {u"\r\r\fN\r!\r12x\rx\r3 4\r07\r1000000001\f", {{u"N", u"!", 12, 0, 3, 7, u"100000000"}}, u"", u""},
    // No FF after the last record; an empty record ends the list.
    {u"\r\r\fA\r:\r0\r0\r0\r0\r022222222\f\fB\r.\r0\r0\r0\r0\r022222222\f",
     {{u"A", u":", 0, 0, 0, 0, u"022222222"}},
     u"",
     u""},
    {u"\r\r\fA\r:", {{u"A", u":", 0, 0, 0, 0, u"022222222"}}, u"", u""},
    // A first record without its CRs is all file name; no rule goes into it.
    {u"list\fA\r.\r0\r0\r0\r0\r022222222\f", {{u"A", u".", 0, 0, 0, 0, u"022222222"}}, u"list", u""},
    {u"", {}, u"", u""},
  };
  for (const auto& so : ao_Cases)
  {
    const CT_UString o_Text(so.qcuz_Text);
    CT_RTF_Segmentator o;
    o.v_ReadRules(&o_Text);
    EXPECT_EQ(ao_Rows(o), so.ao_Rules) << o_Show(so.qcuz_Text);
    CT_UString o_Abbreviations, o_Followers;
    // The first record holds both names, the abbreviations before the ordinal followers. A name
    // that the text does not give comes back empty.
    o.v_GetRuleFiles(&o_Abbreviations, &o_Followers);
    EXPECT_EQ(o_Abbreviations.o_GetText(), std::u16string_view(so.qcuz_Abbreviations));
    EXPECT_EQ(o_Followers.o_GetText(), std::u16string_view(so.qcuz_OrdinalFollowers));

    CT_UString o_Written;
    o.v_EmitRules(&o_Written);
    // Written text has both CRs even where the input had none. "list\f" comes back as
    // "list\r\r\f", and the empty input as "\r\r\f" with no rules after it.
    const std::u16string o_Files = std::u16string(so.qcuz_Abbreviations) + u"\r" + so.qcuz_OrdinalFollowers + u"\r";
    EXPECT_EQ(o_Written.o_GetText(), o_RulesText(o_Files, so.ao_Rules));
  }
}

// The steps build on one another: each edit works on the list left by the one before, so the
// positions and stop characters expected further down depend on all earlier edits.
TEST(SegmentationRules, EditingTheRuleList)
{
  CT_RTF_Segmentator o(0x0409);
  // Positive positions count from the first rule and negative ones from the last. With six rules,
  // 1 to 6 and -1 to -6 are valid, and anything else gives null.
  EXPECT_EQ(so_Row(o.pso_GetRuleAt(-1)).o_Name, u"Semicolon");
  EXPECT_EQ(so_Row(o.pso_GetRuleAt(1)).o_Name, u"Full Stop");
  EXPECT_EQ(o.pso_GetRuleAt(0), nullptr) << "0 is past the last rule";
  EXPECT_EQ(o.pso_GetRuleAt(7), nullptr);
  EXPECT_EQ(o.pso_GetRuleAt(-7), nullptr);

  // A new end rule appended with 0 adds its new stops at the end.
  auto* pso_Rule = new CT_RTF_Segmentator::st_Rule;
  // A fresh rule is an end rule that wants one white space and one dot and tests no condition.
  EXPECT_EQ(so_Row(pso_Rule), (st_RuleRow{u"", u"", 0, 0, 1, 1, u"022222222"}));
  pso_Rule->o_Name = u"Bullet";
  pso_Rule->o_StopCharacters = u"\u2022.";
  // From here the list holds this very object, as the pointer comparison below shows, and the test
  // does not delete it.
  o.v_TakeRuleAt(pso_Rule, 0);
  EXPECT_EQ(o.n_GetRules(), 7u);
  EXPECT_EQ(o.pso_GetRuleAt(-1), pso_Rule);
  // Only the bullet is new. The '.' in the same rule is already listed for Full Stop and is not
  // added twice.
  EXPECT_EQ(o.pcco_GetStopCharacters()->o_GetText(), u".\t:?!\n\u2022");

  // A skip rule's stops are no stops; taking the Full Stop rule out removes '.'.
  auto* pso_Skip = new CT_RTF_Segmentator::st_Rule;
  pso_Skip->o_StopCharacters = u"#";
  pso_Skip->i_Exception = 1;
  // Inserting at 1 puts the rule in front and moves the others up by one, so Full Stop is now at
  // 2.
  o.v_TakeRuleAt(pso_Skip, 1);
  EXPECT_EQ(o.pso_GetRuleAt(1), pso_Skip);
  EXPECT_EQ(o.pcco_GetStopCharacters()->o_GetText(), u".\t:?!\n\u2022");
  // Giving a rule out passes it to the caller, who has to delete it; the unique_ptr does so here.
  std::unique_ptr<CT_RTF_Segmentator::st_Rule> po_FullStop(o.pso_GiveRuleAt(2));
  EXPECT_EQ(po_FullStop->o_Name.o_GetText(), u"Full Stop");
  // The '.' is still a stop because the Bullet rule lists it too. It now stands last, where that
  // rule's characters come, instead of first.
  EXPECT_EQ(o.pcco_GetStopCharacters()->o_GetText(), u"\t:?!\n\u2022.");
  EXPECT_EQ(o.pso_GiveRuleAt(0), nullptr);

  // -2 inserts before the last rule; far positions clamp to the ends.
  auto* pso_Second = new CT_RTF_Segmentator::st_Rule;
  // Position -1 names the last rule, and the new one goes in before it. The old last rule stays at
  // -1 and the new one is found at -2.
  o.v_TakeRuleAt(pso_Second, -1);
  EXPECT_EQ(o.pso_GetRuleAt(-2), pso_Second);
  auto* pso_Far = new CT_RTF_Segmentator::st_Rule;
  o.v_TakeRuleAt(pso_Far, 100);
  EXPECT_EQ(o.pso_GetRuleAt(-1), pso_Far);

  // A copy is deep and carries the file names.
  const CT_UString o_Abbreviations(u"abbr.txt");
  o.v_SetRuleFiles(&o_Abbreviations, nullptr);
  CT_RTF_Segmentator o_Copy(&o);
  ASSERT_EQ(o_Copy.n_GetRules(), o.n_GetRules());
  // Different addresses with equal fields: the copy has rule objects of its own, so editing one
  // list leaves the other as it was.
  EXPECT_NE(o_Copy.pso_GetRuleAt(1), o.pso_GetRuleAt(1));
  EXPECT_EQ(ao_Rows(o_Copy), ao_Rows(o));
  EXPECT_EQ(o_Copy.pcco_GetStopCharacters()->o_GetText(), o.pcco_GetStopCharacters()->o_GetText());
  CT_UString o_A, o_B;
  o_Copy.v_EmitRules(&o_A);
  o.v_EmitRules(&o_B);
  EXPECT_EQ(o_A.o_GetText(), o_B.o_GetText());
  EXPECT_TRUE(o_A.o_GetText().starts_with(u"abbr.txt\r\r\f"));

  // Without arguments this empties everything at once: rules, stop characters and file names.
  o.v_Set();
  EXPECT_EQ(o.n_GetRules(), 0u);
  EXPECT_TRUE(o.pcco_GetStopCharacters()->o_GetText().empty());
  // Null stands for a name the caller does not want. The string still holds the text written
  // above, so finding it empty shows that it was overwritten.
  o.v_GetRuleFiles(&o_A, nullptr);
  EXPECT_TRUE(o_A.o_GetText().empty());
}

// One rule against the properties of the piece that ends at a stop.
TEST(SegmentationRules, CheckRuleAgainstStopProperties)
{
  using st_Properties = CT_RTF_FineSegment::st_StopProperties;
  // The rule pointers below point into this segmentator, which must therefore outlive the cases
  // that use them.
  const CT_RTF_Segmentator o(0x0409);
  const auto* pcco_FullStop = o.pso_GetRuleAt(1);
  const auto* pcco_Tab = o.pso_GetRuleAt(2);
  const auto* pcco_Marks = o.pso_GetRuleAt(4);
  const auto* pcco_Paragraph = o.pso_GetRuleAt(5);

  // The piece that satisfies the Full Stop rule exactly: one dot and one blank, with no property
  // set that the rule excludes. The cases vary it.
  st_Properties so_Sentence{};
  so_Sentence.u_StopCharacter = u'.';
  so_Sentence.n_Dots = 1;
  so_Sentence.n_BlanksAfter = 1;
  // Works on a copy, so a change made for one case does not reach the next, and each case differs
  // from the base only in what it names.
  const auto so_With = [&](auto pf_Change) {
    st_Properties so = so_Sentence;
    pf_Change(so);
    return so;
  };
  struct
  {
    const char* qccz_Case;
    const CT_RTF_Segmentator::st_Rule* pcco_Rule;
    st_Properties so_Properties;
    unsigned n_Words;
    bool b_Holds;
  } const ao_Cases[] = {
    {"a plain full stop", pcco_FullStop, so_Sentence, 1, true},
    {"no word yet", pcco_FullStop, so_Sentence, 0, false},
    {"no blank after it", pcco_FullStop, so_With([](st_Properties& so) { so.n_BlanksAfter = 0; }), 1, false},
    {"a tab after it counts as white space", pcco_FullStop,
     so_With([](st_Properties& so) { so.n_BlanksAfter = 0, so.n_TabsAfter = 1; }), 1, true},
    {"after a number", pcco_FullStop, so_With([](st_Properties& so) { so.b_NumberStop = 1; }), 1, false},
    {"after a listed abbreviation", pcco_FullStop, so_With([](st_Properties& so) { so.b_ListAbbreviation = 1; }), 1,
     false},
    {"after a guessed abbreviation", pcco_FullStop, so_With([](st_Properties& so) { so.b_GuessedAbbreviation = 1; }), 1,
     false},
    {"after a single letter", pcco_FullStop, so_With([](st_Properties& so) { so.b_SingleLetterDot = 1; }), 1, false},
    {"before lower case", pcco_FullStop, so_With([](st_Properties& so) { so.b_FollowedByLowerCase = 1; }), 1, false},
    {"before an ordinal follower", pcco_FullStop, so_With([](st_Properties& so) { so.b_OrdinalFollower = 1; }), 1,
     false},
    {"a question mark is no full stop", pcco_FullStop, so_With([](st_Properties& so) { so.u_StopCharacter = u'?'; }), 1,
     false},
    {"a question mark", pcco_Marks, so_With([](st_Properties& so) { so.u_StopCharacter = u'?'; }), 1, true},
    {"a question mark after an abbreviation", pcco_Marks,
     so_With([](st_Properties& so) { so.u_StopCharacter = u'?', so.b_ListAbbreviation = 1; }), 1, true},
    {"a question mark before lower case", pcco_Marks,
     so_With([](st_Properties& so) { so.u_StopCharacter = u'?', so.b_FollowedByLowerCase = 1; }), 1, false},
    {"a tab stop needs no white space after it", pcco_Tab,
     so_With([](st_Properties& so) { so.u_StopCharacter = u'\t', so.n_BlanksAfter = 0; }), 1, true},
    {"no stop character at all", pcco_Paragraph, so_With([](st_Properties& so) { so.u_StopCharacter = 0; }), 1, false},
    {"the paragraph end", pcco_Paragraph, so_With([](st_Properties& so) { so.u_StopCharacter = u'\n'; }), 1, true},
  };
  for (const auto& so : ao_Cases)
  {
    CT_RTF_FineSegment o_Segment;
    *o_Segment.pso_GetStopProperties() = so.so_Properties;
    // The first argument is the count of leading characters. The default rules ask for 0, so the
    // 10 never decides a case; words, white space, stop character and conditions do.
    EXPECT_EQ(CT_RTF_Segmentator::b_CheckRule(10, so.n_Words, so.pcco_Rule, &o_Segment), so.b_Holds) << so.qccz_Case;
  }

  // The unused third condition is kept but tested nowhere.
  CT_RTF_Segmentator::st_Rule so_Rule;
  // Copies the rule, since the one in the segmentator is const. The condition can then be changed
  // from 0 to 1 without touching the default.
  so_Rule.v_Set(pcco_FullStop);
  so_Rule.v_SetCondition(CT_RTF_Segmentator::ec_Unused, 1);
  CT_RTF_FineSegment o_Segment;
  *o_Segment.pso_GetStopProperties() = so_Sentence;
  EXPECT_TRUE(CT_RTF_Segmentator::b_CheckRule(1, 1, &so_Rule, &o_Segment));
  // Leading characters count too.
  so_Rule.n_LeadingCharacters = 5;
  // The count is an inclusive minimum: with 5 required, 4 characters fail and 5 pass, although
  // everything else about the piece is unchanged.
  EXPECT_FALSE(CT_RTF_Segmentator::b_CheckRule(4, 1, &so_Rule, &o_Segment));
  EXPECT_TRUE(CT_RTF_Segmentator::b_CheckRule(5, 1, &so_Rule, &o_Segment));
}
