#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/tests/TokenTestSupport.h"
#include "Foundation/Lingua/tests/TokenizerTestSupport.h"
#include "Platform/Basis/Locale/Language.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace
{
using pf_Build = CT_TokenizerParameters* (*)();

CT_TokenizerParameters* spco_NoRules()
{
  return nullptr;
}

CT_TokenizerParameters* spco_Numbers()
{
  auto* pco = new CT_TokenizerParameters;
  sv_AddRecogniser(pco, u"[0-9]+(\\.[0-9]+)?", CT_Token::es_Num);
  return pco;
}

// Numbers only when an x follows: it never accepts "12" alone.
CT_TokenizerParameters* spco_NumbersBeforeX()
{
  auto* pco = new CT_TokenizerParameters;
  sv_AddRecogniser(pco, u"[0-9]+x", CT_Token::es_Num);
  return pco;
}

// Two automata accept "ab": the first as PN, the second as ABBR.
CT_TokenizerParameters* spco_Tie()
{
  auto* pco = new CT_TokenizerParameters;
  sv_AddRecogniser(pco, u"ab", CT_Token::es_Pn);
  sv_AddRecogniser(pco, u"ab", CT_Token::es_Abbr);
  return pco;
}

// Numbers and slashes; the grouping automaton accepts NUM PUNCT NUM (and a
// lone NUM, which must never become a group) as NRNG.
CT_TokenizerParameters* spco_Fractions()
{
  auto* pco = new CT_TokenizerParameters;
  sv_AddRecogniser(pco, u"[0-9]+", CT_Token::es_Num);
  sv_AddRecogniser(pco, u"/", CT_Token::es_Punct);
  pco->v_TakeGroupingAutomaton(spco_Automaton(u"U+0006(U+0008U+0006)?", CT_Token::es_Nrng));
  return pco;
}

// Eight user classes (33 to 40); the automaton's final states carry 40.
CT_TokenizerParameters* spco_Colour()
{
  auto* pco = new CT_TokenizerParameters;
  for (const char16_t* qcuz : {u"C1", u"C2", u"C3", u"C4", u"C5", u"C6", u"C7", u"COLOUR"})
    pco->n_AddClass(qcuz, nullptr);
  sv_AddRecogniser(pco, u"colou?r", CT_Token::es_UserDefined, 40);
  return pco;
}

// Final values that name neither a token type nor a user class (16 to 32):
// a recogniser of lower-case words and a grouping automaton of two of them.
CT_TokenizerParameters* spco_ValuesOfNoType()
{
  auto* pco = new CT_TokenizerParameters;
  pco->v_TakeAutomaton(spco_Automaton(u"[a-z]+", 20), 0);
  pco->v_TakeAutomaton(spco_Automaton(u"[0-9]+", 32), 0);
  pco->v_TakeGroupingAutomaton(spco_Automaton(u"U+0002U+0002", 31));
  return pco;
}

// Word lists and a classifying automaton.
CT_TokenizerParameters* spco_Lexicon()
{
  auto* pco = new CT_TokenizerParameters;
  const unsigned n_City = pco->n_AddClass(u"CITY", u"xcity");
  pco->v_TakeClassifier(spco_List({u"New York City", u"Paris"}), CT_Token::es_Pn, 0);
  pco->v_TakeClassifier(spco_List({u"Paris", u"etc."}), CT_Token::es_Abbr, 0);
  pco->v_TakeClassifier(spco_List({u"Rome"}), CT_Token::es_UserDefined, n_City);
  const CT_UString o_Digits(u"[0-9]+");
  pco->v_AddClassifier(&o_Digits, CT_Token::es_Num, 0, 0, 0, 0, 1);
  return pco;
}

// Tokens "@name" of user class 33; two in a row group into class 34.
CT_TokenizerParameters* spco_Handles()
{
  auto* pco = new CT_TokenizerParameters;
  const unsigned n_Handle = pco->n_AddClass(u"HANDLE", nullptr);
  const unsigned n_Pair = pco->n_AddClass(u"PAIR", nullptr);
  sv_AddRecogniser(pco, u"@[a-z]+", CT_Token::es_UserDefined, n_Handle);
  // The grouping automaton reads a user-class token as its number + 47.
  pco->v_TakeGroupingAutomaton(spco_Automaton(u"U+0050U+0050", n_Pair));
  return pco;
}

// The language's number, date, time, measure and money recognisers.
template <CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub>
CT_TokenizerParameters* spco_Locale()
{
  auto* pco = new CT_TokenizerParameters;
  pco->v_SetPrimaryLanguage(eo_Primary);
  pco->v_SetSubLanguage(eo_Sub);
  const unsigned n_Language = CT_Language::sn_MakeLanguageID(eo_Primary, eo_Sub);
  for (CT_Token::et_Type eo :
       {CT_Token::es_Num, CT_Token::es_Date, CT_Token::es_Time, CT_Token::es_Measure, CT_Token::es_Money})
    pco->b_AddDefaultClassifier(n_Language, eo, 0, 1);
  return pco;
}
constexpr pf_Build spco_German = spco_Locale<CT_Language::eo_German, CT_Language::eo_GermanGermany>;
constexpr pf_Build spco_English = spco_Locale<CT_Language::eo_English, CT_Language::eo_EnglishUS>;

std::string s_Utf8(const CT_UString& o_Text)
{
  return std::string(CT_CString(o_Text, 65001).o_GetText());
}

// The values of the formatted tokens, joined by " | ": a date as
// yyyy-mm-dd, a time as hh:mm:ss, a number canonically, money with its
// currency and a measure with its unit after a blank; "invalid" for a
// token that could not read its value.
std::string so_DescribeValues(const CT_TokenArray* pcco_Tokens)
{
  std::string o_Out;
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n);
    const auto* pcco_Formatted =
      static_cast<const CT_FormattedToken*>(pcco->vpv_IsKindOf(CT_FormattedToken::spcco_GetType()));
    if (!pcco_Formatted)
      continue;
    if (!o_Out.empty())
      o_Out += " | ";
    CT_UString o_Text;
    if (!pcco_Formatted->b_IsValid())
      o_Out += "invalid";
    else if (const auto* pcco_Date = static_cast<const CT_DateToken*>(pcco->vpv_IsA(CT_DateToken::spcco_GetType())))
    {
      CT_Time::sv_Format(&o_Text, pcco_Date->pcco_GetDate()->n_GetTime(), nullptr, CT_Time::sn_FORMAT_DATE);
      o_Out += s_Utf8(o_Text);
    }
    else if (const auto* pcco_Time = static_cast<const CT_TimeToken*>(pcco->vpv_IsA(CT_TimeToken::spcco_GetType())))
    {
      CT_Time::sv_Format(&o_Text, pcco_Time->pcco_GetTime()->n_GetTime(), " ",
                         CT_Time::sn_FORMAT_TIME | CT_Time::sn_FORMAT_SECONDS);
      o_Out += s_Utf8(o_Text);
    }
    else if (const auto* pcco_Number =
               static_cast<const CT_NumericToken*>(pcco->vpv_IsKindOf(CT_NumericToken::spcco_GetType())))
    {
      o_Out += s_Utf8(*pcco_Number->pcco_GetCanonicalValue());
      if (const auto* pcco_Money = static_cast<const CT_MoneyToken*>(pcco->vpv_IsA(CT_MoneyToken::spcco_GetType())))
      {
        o_Out += ' ';
        o_Out += s_Utf8(*pcco_Money->pcco_GetCurrency());
      }
      if (const auto* pcco_Measure =
            static_cast<const CT_MeasureToken*>(pcco->vpv_IsA(CT_MeasureToken::spcco_GetType())))
      {
        const char16_t* qcuz_Unit = pcco_Measure->qcuz_GetUnitString();
        if (!qcuz_Unit)
          qcuz_Unit = CT_PhysicalUnit::sqcuz_GetName(pcco_Measure->eo_GetUnit());
        o_Out += ' ';
        o_Out += qcuz_Unit ? s_Utf8(CT_UString(qcuz_Unit)) : std::string("?");
      }
    }
    else
      o_Out += "no value";
  }
  return o_Out;
}

struct st_Example
{
  const char* qccz_Name;
  pf_Build pf_Rules;
  std::u16string o_Input;
  std::u16string o_Expected;  // so_Describe of the tokens
  unsigned n_Mask = 0;
  bool b_Copy = false;           // the tokenizer gets a copy of the rules (v_Set)
  const char* qccz_Values = "";  // so_DescribeValues of the tokens
};

// Gives the tokenizer the example's rules (a copy or the rules themselves)
// and token type mask.
void sv_SetRules(const st_Example& o, CT_Tokenizer* pco_Tokenizer)
{
  std::unique_ptr<CT_TokenizerParameters> po_Rules(o.pf_Rules());
  if (o.b_Copy)
    pco_Tokenizer->v_Set(po_Rules.get());
  else
    pco_Tokenizer->v_Take(po_Rules.release());
  pco_Tokenizer->v_SetTokenTypeMask(o.n_Mask);
}

std::unique_ptr<CT_TokenArray> spo_Tokenize(const st_Example& o)
{
  CT_Tokenizer o_Tokenizer;
  sv_SetRules(o, &o_Tokenizer);
  auto po_Tokens = std::make_unique<CT_TokenArray>();
  CT_MarkupStream o_Stream(o.o_Input);
  o_Tokenizer.n_Tokenize(po_Tokens.get(), &o_Stream);
  return po_Tokens;
}

class TokenizerExamples : public testing::TestWithParam<st_Example>
{
};

const st_Example sao_Examples[] = {
  // Cutting without rules.
  {"BlanksOnly", spco_NoRules, u" \t\n\u00A0\u3000 ", u""},
  {"ApostropheIsItsOwnToken", spco_NoRules, u"don't stop.", u"don:2 | ':14 | t:2 | stop:2 | .:8"},
  {"BracketsSplitOff", spco_NoRules, u"(abc)", u"(:8 | abc:2 | ):8"},
  {"BracketInsideWordStays", spco_NoRules, u"word(s)", u"word(s):14"},
  {"DotsBecomeOneToken", spco_NoRules, u"word...", u"word:2 | ...:8"},
  {"QuotesAroundWord", spco_NoRules, u"\"abc\" \u00ABdef\u00BB", u"\":8 | abc:2 | \":8 | \u00AB:8 | def:2 | \u00BB:8"},
  {"ScriptChangeStartsToken", spco_NoRules, u"abc\u0430\u0431\u0432", u"abc:2 | \u0430\u0431\u0432:2"},
  {"SymbolBlockAlwaysChanges", spco_NoRules, u"10\u20AC", u"10:5 | \u20AC:8"},
  {"LineFeedDoesNotEndSegment", spco_NoRules, u"first\nsecond\r\n\tthird", u"first:2 | second:2 | third:2"},
  {"ReadyMadeWithoutRules", spco_NoRules, u"see {x} and{y}z", u"see:2 | {x}:1 | and:2 | {y}:1 | z:2"},
  {"HyphenAndSlashEndWords", spco_NoRules, u"well-known a/b", u"well:2 | -:14 | known:2 | a:2 | /:14 | b:2"},
  // Classification.
  {"CapitalsMakeAcronymsWords", spco_NoRules, u"THE UN MET", u"THE:2 | UN:2 | MET:2"},
  {"AcronymInMixedText", spco_NoRules, u"The UN met", u"The:2 | UN:4 | met:2"},
  {"NothingTypesIt", spco_NoRules, u"a#b", u"a#b:14"},
  // Longest match.
  {"LongestMatchThenFallback", spco_Numbers, u"pi is 3.14.", u"pi:2 | is:2 | 3.14:6 | .:8"},
  {"ReadyMadeBetweenMatches", spco_Numbers, u"7{x}3.5", u"7:6 | {x}:1 | 3.5:6"},
  {"AutomatonRunsIntoReadyMade", spco_NumbersBeforeX, u"12{x}", u"12:5 | {x}:1"},
  {"TieFirstListedWins", spco_Tie, u"ab", u"ab:12"},
  {"TieMaskedTypeGivesWay", spco_Tie, u"ab", u"ab:3", 1u << CT_Token::es_Pn},
  {"TieCopyListsAutomataReversed", spco_Tie, u"ab", u"ab:3", 0, true},
  {"FinalValueIsUserClass", spco_Colour, u"colour", u"colour:15/40"},
  {"FinalValueOfNoTypeIsClassified", spco_ValuesOfNoType, u"abc de 12", u"(abc:2 de:2):0 | 12:5"},
  // Classifiers and multi-word lexemes.
  {"MultiWordLexeme", spco_Lexicon, u"New York City", u"New York City:12"},
  {"MultiWordAcrossLineFeed", spco_Lexicon, u"New\nYork  City", u"New York City:12"},
  {"NoEntryNoMelt", spco_Lexicon, u"New York Town", u"New:2 | York:2 | Town:2"},
  {"FirstListedListWins", spco_Lexicon, u"Paris", u"Paris:12"},
  {"AbbreviationKeepsDot", spco_Lexicon, u"etc.", u"etc.:3"},
  {"UnknownAbbreviationLosesDot", spco_Numbers, u"etc.", u"etc:2 | .:8"},
  {"UserClassFromList", spco_Lexicon, u"Rome", u"Rome:15/33"},
  {"ClassifyingAutomaton", spco_Lexicon, u"123", u"123:6"},
  // Grouping.
  {"GroupNumPunctNum", spco_Fractions, u"3/4 and 5", u"(3:6 /:8 4:6):7 | and:2 | 5:6"},
  {"AggregateStopsGroup", spco_Fractions, u"<1>/2", u"(1:6):6 | /:8 | 2:6"},
  {"UserClassesGroupAsNumberPlus47", spco_Handles, u"@a @b", u"(@a:15/33 @b:15/33):15/34"},
  // The locale's recognisers: the transducer's output becomes the token's value.
  {"GermanDateAndMoney", spco_German, u"Am 24.12.2003 kostet es 12,50 DM.",
   u"Am:2 | 24.12.2003:9 | kostet:2 | es:2 | 12,50 DM:13 | .:8", 0, false, "2003-12-24 | 12.50 DM"},
  {"GermanTimeMeasureNumber", spco_German, u"Um 12:30 Uhr 5 km und 1.234,5 mehr",
   u"Um:2 | 12:30:10 | Uhr:2 | 5 km:11 | und:2 | 1.234,5:6 | mehr:2", 0, false, "12:30:00 | 5 kilometer | 1234.5"},
  {"DateMonthNameInAnyCase", spco_German, u"seit 24. DEZEMBER 2003", u"seit:2 | 24. DEZEMBER 2003:9", 0, false,
   "2003-12-24"},
  {"EnglishDateAndMoney", spco_English, u"On 12/24/2003 it costs $12.50.",
   u"On:2 | 12/24/2003:9 | it:2 | costs:2 | $12.50:13 | .:8", 0, false, "2003-12-24 | 12.50 $"},
  {"CopiedRecognisersKeepValues", spco_English, u"$3 on 1/2/2004", u"$3:13 | on:2 | 1/2/2004:9", 0, true,
   "3 $ | 2004-01-02"},
};

std::string so_Name(const testing::TestParamInfo<st_Example>& o)
{
  return o.param.qccz_Name;
}
}  // namespace

TEST_P(TokenizerExamples, TokensTypesClassesAndText)
{
  const st_Example& o = GetParam();
  const std::unique_ptr<CT_TokenArray> po_Tokens = spo_Tokenize(o);
  EXPECT_EQ(so_Describe(po_Tokens.get()), o.o_Expected);
  EXPECT_EQ(so_DescribeValues(po_Tokens.get()), o.qccz_Values);
  // The array's text is the stream's text, ready-made tokens by their surface.
  std::u16string o_Text;
  for (char16_t u : o.o_Input)
    if (u != u'<' && u != u'>')
      o_Text += u;
  EXPECT_EQ(po_Tokens->pcco_GetString()->o_GetText(), o_Text);
}

INSTANTIATE_TEST_SUITE_P(Tokenizer, TokenizerExamples, testing::ValuesIn(sao_Examples), so_Name);

// Every example's rules over a long text of its input after runs of 1 to
// 70 words (each rule at every distance from the edge of a compact array's
// slots): the compact array gives the tokens of the plain one, groups,
// melts, user classes and formatted tokens included.
TEST(Tokenizer, CompactTokensAreThoseOfThePlainArray)
{
  for (const st_Example& o : sao_Examples)
  {
    if (o.o_Input.find(u'<') != std::u16string::npos)
      continue;  // ready-made tokens come item by item: never compact
    SCOPED_TRACE(o.qccz_Name);
    std::u16string o_Long;
    for (unsigned n_Run = 1; n_Run <= 70; ++n_Run)
    {
      for (unsigned n = 0; n < n_Run; ++n)
        o_Long += u"w ";
      o_Long += o.o_Input + u" ";
    }
    const CT_UString o_Text(o_Long);
    std::string ao_Described[2];
    for (int k = 0; k < 2; ++k)
    {
      CT_Tokenizer o_Tokenizer;
      sv_SetRules(o, &o_Tokenizer);
      o_Tokenizer.v_SetCompactFrom(k == 0 ? 0 : UINT_MAX);
      CT_TokenArray o_Tokens;
      CT_StringTokenStream o_Stream(&o_Text);
      o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream);
      ASSERT_EQ(o_Tokens.b_IsCompact(), k == 0);
      ASSERT_TRUE(o_Tokens.b_IsValid());
      sv_DescribeTokens(&o_Tokens, "", &ao_Described[k]);
    }
    EXPECT_EQ(ao_Described[0], ao_Described[1]);
  }
}

TEST(Tokenizer, DefaultClassifier)
{
  const struct
  {
    const char16_t* qcuz_Text;
    CT_Token::et_Type eo_Type;
  } ao_Cases[] = {
    {u"2024", CT_Token::es_Alnum}, {u"12.", CT_Token::es_Alnum},     {u"UN", CT_Token::es_Acr},
    {u"U", CT_Token::es_Word},     {u"word", CT_Token::es_Word},     {u"abc123", CT_Token::es_Alnum},
    {u"e.g.", CT_Token::es_Abbr},  {u"a.b", CT_Token::es_Undefined}, {u"-x", CT_Token::es_Undefined},
    {u"", CT_Token::es_Undefined},
  };
  for (const auto& o : ao_Cases)
  {
    const CT_UString o_Text(o.qcuz_Text);
    EXPECT_EQ(CT_Tokenizer::eo_DefaultClassifier(&o_Text), o.eo_Type) << std::string(CT_CString(o_Text, 65001));
  }
}

TEST(Tokenizer, ClassificationMethodsAndClassNames)
{
  CT_Tokenizer o_Tokenizer(spco_Lexicon());
  CT_TokenArray o_Tokens;
  CT_MarkupStream o_Stream(u"Rome word #");
  ASSERT_EQ(o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream), 3u);
  const CT_Token* pcco_Rome = o_Tokens.pcco_GetAt(1);
  EXPECT_EQ(pcco_Rome->eo_GetClassificationMethod(), CT_Token::es_ByClassifier);
  EXPECT_EQ(std::u16string_view(pcco_Rome->qcuz_GetClass()), u"CITY");
  EXPECT_EQ(o_Tokens.pcco_GetAt(2)->eo_GetClassificationMethod(), CT_Token::es_ByDefault);
  EXPECT_EQ(o_Tokens.pcco_GetAt(2)->eo_GetTokenizationMethod(), CT_Token::es_FallBack);
  EXPECT_EQ(o_Tokens.pcco_GetAt(3)->eo_GetType(), CT_Token::es_Punct);  // split off, never classified
  EXPECT_EQ(o_Tokens.pcco_GetAt(3)->eo_GetClassificationMethod(), CT_Token::es_NotClassified);

  CT_Tokenizer o_Capitals;
  CT_MarkupStream o_Shouting(u"THE UN MET ?");
  o_Capitals.n_Tokenize(&o_Tokens, &o_Shouting);
  EXPECT_EQ(o_Tokens.pcco_GetAt(2)->eo_GetClassificationMethod(), CT_Token::es_ByDefault);
}

TEST(Tokenizer, AutomatonTokensKeepTheirMethodAndPositions)
{
  CT_Tokenizer o_Tokenizer(spco_Numbers());
  CT_TokenArray o_Tokens;
  const CT_UString o_Text(u"  3.14 \n pi ");
  CT_StringTokenStream o_Stream(&o_Text);
  ASSERT_EQ(o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream), 2u);
  EXPECT_EQ(o_Tokens.pcco_GetAt(1)->eo_GetTokenizationMethod(), CT_Token::es_LongestMatch);
  EXPECT_EQ(so_CheckCoverage(o_Text.o_GetText(), &o_Tokens), "");
  // The tokenizer is used again: nothing of the first call is left over.
  const CT_UString o_Second(u"42");
  o_Stream.v_Set(&o_Second);
  ASSERT_EQ(o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream), 1u);
  EXPECT_EQ(so_CheckCoverage(o_Second.o_GetText(), &o_Tokens), "");
}

TEST(Tokenizer, LongSegmentGrowsAndShrinksTheInput)
{
  std::u16string o_Long;
  for (int n = 0; n < 500; ++n)
    o_Long += u"word, ";
  CT_Tokenizer o_Tokenizer;
  CT_TokenArray o_Tokens;
  const CT_UString o_Text(o_Long);
  CT_StringTokenStream o_Stream(&o_Text);
  EXPECT_EQ(o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream), 1000u);
  EXPECT_EQ(so_CheckCoverage(o_Long, &o_Tokens), "");
}

TEST(Tokenizer, ParametersAreTakenGivenAndCopied)
{
  CT_TokenizerParameters* pco_Rules = spco_Numbers();
  CT_Tokenizer o_Tokenizer(pco_Rules);
  EXPECT_EQ(o_Tokenizer.pcco_GetParameters(), pco_Rules);
  o_Tokenizer.v_SetTokenTypeMask(4);
  std::unique_ptr<CT_TokenizerParameters> po_Given(o_Tokenizer.pco_GiveParameters());
  EXPECT_EQ(po_Given.get(), pco_Rules);
  EXPECT_EQ(o_Tokenizer.pcco_GetParameters(), nullptr);
  o_Tokenizer.v_Set(po_Given.get());
  ASSERT_NE(o_Tokenizer.pcco_GetParameters(), nullptr);
  EXPECT_NE(o_Tokenizer.pcco_GetParameters(), po_Given.get());
  EXPECT_EQ(o_Tokenizer.n_GetTokenTypeMask(), 0u);
  CT_TokenArray o_Tokens;
  CT_MarkupStream o_Stream(u"2.5");
  o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream);
  EXPECT_EQ(so_Describe(&o_Tokens), u"2.5:6");
}

// Parameters a tokenizer holds can still be changed through the pointer
// they were handed over by. A replaced automaton usually comes from the
// class pool at the very address of the one it replaces, and must be run as
// the new automaton, not through what was prepared for the old one.
TEST(Tokenizer, AReplacedAutomatonIsRunAsTheNewOne)
{
  auto* pco_Rules = new CT_TokenizerParameters;
  CT_CompiledFSA* pco_Old = spco_Automaton(u"ab", CT_Token::es_Word);
  pco_Old->vv_SetProperty(CT_FSA::ep_CaseIndependent, 1);
  pco_Rules->v_TakeAutomaton(pco_Old, 0);
  CT_Tokenizer o_Tokenizer(pco_Rules);
  CT_TokenArray o_Tokens;
  CT_MarkupStream o_First(u"AB");
  o_Tokenizer.n_Tokenize(&o_Tokens, &o_First);
  EXPECT_EQ(so_Describe(&o_Tokens), u"AB:2");

  pco_Rules->v_SetAutomaton(nullptr, 1);                                  // deletes the owned automaton
  CT_CompiledFSA* pco_New = spco_Automaton(u"xy", CT_Token::es_Measure);  // exact case
  pco_Rules->v_TakeAutomaton(pco_New, 1);
  CT_MarkupStream o_Second(u"XY xy");
  o_Tokenizer.n_Tokenize(&o_Tokens, &o_Second);
  EXPECT_EQ(so_Describe(&o_Tokens), u"XY:4 | xy:11");
}
