// Regular expressions: the parser's errors and trees, escaping, and the
// automata the builder makes of them.
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Widens each char to one UTF-16 unit without decoding, so the texts passed in must be plain
// ASCII; a UTF-8 sequence would come out as several unrelated units.
std::u16string so_U(std::string_view o)
{
  return {o.begin(), o.end()};
}

// A compact dump of a tree: characters as themselves, symbols by name, sets
// as "set1", concatenation "cat(l,r)", alternation "alt(l,r)", repetition
// "rep(x,min,max)" with "*" for no upper bound, and "in:out" for a character
// whose output is not the default of the parse.
std::string so_Label(uint32_t n)
{
  switch (n)
  {
  case CT_FSA::es_Epsilon:
    return "eps";
  case CT_FSA::es_Any:
    return "any";
  case CT_FSA::es_Identity:
    return "id";
  case CT_FSA::es_BeginOfWord:
    return "bow";
  case CT_FSA::es_EndOfWord:
    return "eow";
  case CT_FSA::es_BeginOfLine:
    return "bol";
  case CT_FSA::es_EndOfLine:
    return "eol";
  default:
    break;
  }
  // Sets count from 1, so a set's label is the base plus its number and the base itself names no
  // set: base + 2 prints as "set2".
  if (n > CT_FSA::es_CharSetBase)
    return "set" + std::to_string(n - CT_FSA::es_CharSetBase);
  // Labels from 128 up are written as "U" and the decimal value, 200 as "U200", which differs from
  // the hexadecimal "U+hhhh" of the patterns.
  return n < 128 ? std::string(1, static_cast<char>(n)) : std::string("U").append(std::to_string(n));
}

// Walks the tree depth first, choosing each static_cast by the node's own type. The flag must be
// the one the tree was parsed with: it decides which output counts as the default, and with the
// wrong one ordinary characters would be dumped with an output they were never given.
std::string so_Dump(const CT_RXNode* pcco, bool b_Transducer)
{
  switch (pcco->eo_GetType())
  {
  case CT_RXNode::en_Char:
  {
    const auto* pcco_Char = static_cast<const CT_RXCharNode*>(pcco);
    const uint32_t n_Label = pcco_Char->n_GetLabel();
    const uint32_t n_Output = pcco_Char->n_GetOutput();
    const bool b_Anchor = CT_FSA::sb_IsAnchor(n_Label);
    // An anchor consumes no character that could be copied, so its default output stays epsilon
    // even with transducer symbols on. That is why "^a" dumps as "cat(bol,a)" in that mode, while
    // "<^:x>" shows its output as "bol:x".
    const uint32_t n_Default = b_Transducer && !b_Anchor ? CT_FSA::es_Identity : CT_FSA::es_Epsilon;
    return n_Output == n_Default ? so_Label(n_Label) : so_Label(n_Label) + ":" + so_Label(n_Output);
  }
  case CT_RXNode::en_Concatenation:
  case CT_RXNode::en_Alternation:
  {
    const auto* pcco_Binary = static_cast<const CT_RXBinaryNode*>(pcco);
    return std::string(pcco->eo_GetType() == CT_RXNode::en_Concatenation ? "cat(" : "alt(") +
           so_Dump(pcco_Binary->pcco_GetLeft(), b_Transducer) + "," +
           so_Dump(pcco_Binary->pcco_GetRight(), b_Transducer) + ")";
  }
  case CT_RXNode::en_Repetition:
  {
    const auto* pcco_Rep = static_cast<const CT_RXRepetitiveNode*>(pcco);
    const uint32_t n_Max = pcco_Rep->n_GetMax();
    return "rep(" + so_Dump(pcco_Rep->pcco_GetNode(), b_Transducer) + "," + std::to_string(pcco_Rep->n_GetMin()) + "," +
           (n_Max == CT_RXRepetitiveNode::sn_Unbounded ? "*" : std::to_string(n_Max)) + ")";
  }
  }
  // Reached only by a node type with no case above; the "?" then makes the comparison fail
  // visibly.
  return "?";
}

// Gives either the dump or "error N", N being the numeric value of the error, so one string
// comparison covers both outcomes. "error 1", for example, is the error whose message is "Bad
// pattern".
std::string so_Parse(std::string_view o_Pattern, int b_Transducer = 0)
{
  CT_RX o_RX;
  const CT_UString o_Text(so_U(o_Pattern));
  const CT_RX::et_Error eo = o_RX.eo_Set(&o_Text, nullptr, b_Transducer);
  if (eo != CT_RX::es_OK)
    return "error " + std::to_string(eo);
  return so_Dump(o_RX.pcco_GetTree(), b_Transducer != 0);
}

std::u16string so_Members(const CT_UncompiledCharSet* pcco_Set)
{
  CT_UString o;
  pcco_Set->v_GetMembers(&o);
  return std::u16string(o.o_GetText());
}

// True only if the automaton takes the whole text: callers rely on "abb" being refused by the
// automaton of "ab".
bool sb_Accepts(const CT_FSA& o_Fsa, std::u16string_view o_Text)
{
  const CT_UString o(o_Text);
  return CT_FSAMatcher::sb_Match(&o_Fsa, &o, nullptr, nullptr, 0, nullptr);
}
}  // namespace

TEST(RX, MessagesOfEveryError)
{
  // The position in this table is the numeric value of the error, so the order must follow the
  // enumeration. An enumerator inserted in the middle shifts every later text and also changes the
  // bounds used below.
  const char* const aqccz_Texts[] = {
    "OK",
    "Bad pattern",
    "Empty pattern",
    "Illegal character class",
    "Trailing backslash",
    "Invalid back reference",
    "Unmatched left parenthesis",
    "Unmatched left bracket",
    "Unmatched left angle bracket",
    "Imbalanced parenthesis",
    "Unmatched brace",
    "Invalid brace",
    "Invalid transducer upper symbol",
    "Invalid transducer lower symbol",
    "Invalid transducer symbol syntax",
    "Transducer symbols disabled in RX compiler",
    "Invalid range end",
    "Dangling repetition",
    "Premature end of expression",
    "Trailing garbage",
    "Feature not yet implemented",
  };
  for (uint32_t n = 0; n <= 20; ++n)
  {
    const char16_t* qcuz = CT_RX::sqcuz_GetMessage(static_cast<CT_RX::et_Error>(n));
    // Must stop the test on null, since building a std::u16string from a null pointer on the next
    // line is undefined.
    ASSERT_NE(qcuz, nullptr) << n;
    EXPECT_EQ(std::u16string(qcuz), so_U(aqccz_Texts[n])) << n;
  }
  EXPECT_EQ(CT_RX::sqcuz_GetMessage(static_cast<CT_RX::et_Error>(21)), nullptr);
}

TEST(RX, ParserErrors)
{
  struct st_Case
  {
    const char* qccz_Pattern;
    int b_Transducer;
    CT_RX::et_Error eo_Error;
  };
  // The error depends on where the text gives out. "(" ends where an expression must begin and is
  // a premature end, while "(a" holds a whole expression and lacks only its parenthesis. Braces
  // fail on a minimum above the maximum ("a{2,1}"), on a maximum of zero ("a{0}", "a{,0}") and on
  // numbers too large. In "(a{300}){300}" each bound is small, but together they ask for 90,000
  // copies, more than the 65,536 a single bound may reach.
  const st_Case aso_Cases[] = {
    {"", 0, CT_RX::es_EmptyPattern},
    {"a|", 0, CT_RX::es_PrematureEnd},
    {"(", 0, CT_RX::es_PrematureEnd},
    {"[[", 0, CT_RX::es_PrematureEnd},
    {"(a", 0, CT_RX::es_UnmatchedLeftParenthesis},
    {"(a|b", 0, CT_RX::es_UnmatchedLeftParenthesis},
    {"a{2,1}", 0, CT_RX::es_InvalidBrace},
    {"a{0}", 0, CT_RX::es_InvalidBrace},
    {"a{}", 0, CT_RX::es_InvalidBrace},
    {"a{,0}", 0, CT_RX::es_InvalidBrace},
    {"a{2", 0, CT_RX::es_InvalidBrace},
    {"a{x}", 0, CT_RX::es_InvalidBrace},
    {"a{99999999999}", 0, CT_RX::es_InvalidBrace},
    {"[abc", 0, CT_RX::es_UnmatchedLeftBracket},
    {"[a-", 0, CT_RX::es_UnmatchedLeftBracket},
    {"[^", 0, CT_RX::es_UnmatchedLeftBracket},
    {"[[:nosuch:]]", 0, CT_RX::es_IllegalCharClass},
    {"[[::]]", 0, CT_RX::es_IllegalCharClass},
    {"[[:digit]]", 0, CT_RX::es_IllegalCharClass},
    {"[[:digit:x]", 0, CT_RX::es_BadPattern},
    {"ab\\", 0, CT_RX::es_TrailingBackslash},
    {"a)", 0, CT_RX::es_TrailingGarbage},
    {"a)b", 0, CT_RX::es_TrailingGarbage},
    {"a**", 0, CT_RX::es_TrailingGarbage},
    {"[]]", 0, CT_RX::es_TrailingGarbage},
    {")a", 0, CT_RX::es_BadPattern},
    {"*a", 0, CT_RX::es_BadPattern},
    {"a|*", 0, CT_RX::es_BadPattern},
    {"()", 0, CT_RX::es_BadPattern},
    {"<a", 1, CT_RX::es_InvalidTransducerSymbolSyntax},
    {"<ab>", 1, CT_RX::es_InvalidTransducerSymbolSyntax},
    {"<", 1, CT_RX::es_InvalidTransducerSymbolSyntax},
    {"<a:b", 1, CT_RX::es_UnmatchedLeftAngleBracket},
    {"<a:", 1, CT_RX::es_UnmatchedLeftAngleBracket},
    {"<a:bc>", 1, CT_RX::es_UnmatchedLeftAngleBracket},
    {"<[a:b>", 1, CT_RX::es_UnmatchedLeftBracket},
    // Limits on what a foreign pattern may cost.
    {"(a{300}){300}", 0, CT_RX::es_InvalidBrace},
    {"a{65537}", 0, CT_RX::es_InvalidBrace},
  };
  for (const st_Case& so : aso_Cases)
  {
    CT_RX o_RX;
    const CT_UString o_Text(so_U(so.qccz_Pattern));
    EXPECT_EQ(o_RX.eo_Set(&o_Text, nullptr, so.b_Transducer), so.eo_Error) << so.qccz_Pattern;
    // No partial tree survives an error, not even for "a)", where "a" was already a complete
    // expression.
    EXPECT_EQ(o_RX.pcco_GetTree(), nullptr) << so.qccz_Pattern;
  }
  // Parentheses nest at most 256 deep.
  const std::string o_Deep = std::string(256, '(') + "a" + std::string(256, ')');
  // Parentheses only group and leave no node of their own, so 256 pairs around "a" still dump as
  // "a".
  EXPECT_EQ(so_Parse(o_Deep), "a");
  EXPECT_EQ(so_Parse("(" + o_Deep + ")"), "error 1");
  // The largest bound allowed; "a{65537}" is among the failing patterns of ParserErrors.
  EXPECT_EQ(so_Parse("a{65536}").substr(0, 4), "rep(");
}

TEST(RX, Trees)
{
  // Concatenation and alternation lean to the left, and repetition binds tighter than
  // concatenation, which binds tighter than alternation. "U+" and four hexadecimal digits are one
  // character; in "U+00G1" the G breaks that form, so the plus becomes a repetition of U. "#<" and
  // "#>" are word anchors, but "#" before another character is itself. Sets with equal members
  // share one number whatever their order: "[ab][ba]" uses set1 twice.
  const std::pair<const char*, const char*> ao_Cases[] = {
    {"a", "a"},
    {"abc", "cat(cat(a,b),c)"},
    {"a|b|c", "alt(alt(a,b),c)"},
    {"ab|c", "alt(cat(a,b),c)"},
    {"a(b|c)d", "cat(cat(a,alt(b,c)),d)"},
    {"a*b+c?", "cat(cat(rep(a,0,*),rep(b,1,*)),rep(c,0,1))"},
    {"a{3}b{2,}c{,4}d{1,5}", "cat(cat(cat(rep(a,3,3),rep(b,2,*)),rep(c,0,4)),rep(d,1,5))"},
    {"(ab){2}", "rep(cat(a,b),2,2)"},
    {".^$#<#>", "cat(cat(cat(cat(any,bol),eol),bow),eow)"},
    {"#a,-<>", "cat(cat(cat(cat(cat(#,a),,),-),<),>)"},
    {"\\*\\\\\\[", "cat(cat(*,\\),[)"},
    {"U+0041", "A"},
    {"U+004a", "J"},
    {"U+00G1", "cat(cat(cat(cat(rep(U,1,*),0),0),G),1)"},
    {"\\U+0041", "cat(cat(cat(cat(rep(U,1,*),0),0),4),1)"},
    {"[ab][ba]", "cat(set1,set1)"},
    {"[ab]|[^ab]", "alt(set1,set2)"},
  };
  for (const auto& [qccz_Pattern, qccz_Tree] : ao_Cases)
    EXPECT_EQ(so_Parse(qccz_Pattern), qccz_Tree) << qccz_Pattern;

  // The final position is the index after the last token read.
  CT_RX o_RX;
  // Starts at a value the parse cannot yield for this text, so a position left unwritten would be
  // noticed.
  unsigned n_Position = 99;
  const CT_UString o_Text(u"ab)cd");
  EXPECT_EQ(o_RX.eo_Set(&o_Text, &n_Position, 0), CT_RX::es_TrailingGarbage);
  // The parenthesis at index 2 is the last token read, which puts the position at 3.
  EXPECT_EQ(n_Position, 3u);
}

TEST(RX, TransducerSymbols)
{
  // A side left out of a pair is epsilon: "<:b>" writes b without reading, "<a:>" reads a without
  // writing. Inside a pair parentheses are plain characters, as in "<(:)>", and outside one a lone
  // ">" is too.
  const std::pair<const char*, const char*> ao_Cases[] = {
    {"<a:b>", "a:b"},     {"<:b>", "eps:b"},          {"<a:>", "a:eps"},
    {"a", "a"},           {"<.:x>", "any:x"},         {"<[ab]:x>", "set1:x"},
    {"<^:x>", "bol:x"},   {"<(:)>", "(:)"},           {"<a:b>c<d:e>", "cat(cat(a:b,c),d:e)"},
    {"^a", "cat(bol,a)"}, {"a>b", "cat(cat(a,>),b)"},
  };
  for (const auto& [qccz_Pattern, qccz_Tree] : ao_Cases)
    EXPECT_EQ(so_Parse(qccz_Pattern, 1), qccz_Tree) << qccz_Pattern;
  // Without transducer symbols "<" is a character and every output eps.
  EXPECT_EQ(so_Parse("<a:b>"), "cat(cat(cat(cat(<,a),:),b),>)");
}

TEST(RX, BracketExpressions)
{
  struct st_Case
  {
    const char* qccz_Pattern;
    std::u16string o_Members;  // within the first 128 units
    bool b_Negated;
  };
  // A range may be written backwards, a "-" before the closing bracket is literal, and "^" negates
  // only in first place. Members are expected in code order, not pattern order: "[a^]" gives "^a"
  // because "^" is 94 and "a" is 97. "[]" is a valid set with no members, and "[^]" is its
  // negation.
  const st_Case aso_Cases[] = {
    {"[a-c-]", u"-abc", false},
    {"[c-a]", u"abc", false},
    {"[a-a]", u"a", false},
    {"[^ab]", u"ab", true},
    {"[\\^a]", u"a", true},
    {"[a^]", u"^a", false},
    {"[a\\-c]", u"-ac", false},
    {"[[a]", u"[a", false},
    {"[]", u"", false},
    {"[^]", u"", true},
    {"[#<]", u"#<", false},
    {"[U+0041-U+0043]", u"ABC", false},
    {"[[:digit:]x]", u"0123456789x", false},
  };
  for (const st_Case& so : aso_Cases)
  {
    CT_RX o_RX;
    const CT_UString o_Text(so_U(so.qccz_Pattern));
    ASSERT_EQ(o_RX.eo_Set(&o_Text, nullptr, 0), CT_RX::es_OK) << so.qccz_Pattern;
    ASSERT_EQ(o_RX.n_NrSets(), 1u) << so.qccz_Pattern;
    const CT_UncompiledCharSet* pcco = o_RX.pcco_GetSet(1);
    EXPECT_EQ(pcco->vb_IsNegated(), so.b_Negated) << so.qccz_Pattern;
    // Works on a copy with the negation cleared, so that "[^ab]" lists the a and b it was written
    // with, and the set held by the parse stays as it is.
    CT_UncompiledCharSet o_Plain(pcco);
    o_Plain.v_SetNegated(0);
    std::u16string o_Low;
    // A named class may hold members beyond ASCII; only the low ones are compared, so the rows can
    // stay short.
    for (char16_t u : so_Members(&o_Plain))
      if (u < 128)
        o_Low += u;
    EXPECT_EQ(o_Low, so.o_Members) << so.qccz_Pattern;
  }
  CT_RX o_RX;
  // Valid set numbers run from 1 to n_NrSets(), so 0 gives null at any time and 1 does before a
  // parse has made a set.
  EXPECT_EQ(o_RX.pcco_GetSet(0), nullptr);
  EXPECT_EQ(o_RX.pcco_GetSet(1), nullptr);
  // A failing parse keeps the sets made so far.
  const CT_UString o_Text(u"[ab](");
  EXPECT_EQ(o_RX.eo_Set(&o_Text, nullptr, 0), CT_RX::es_PrematureEnd);
  EXPECT_EQ(o_RX.n_NrSets(), 1u);
}

TEST(RX, EscapingSpecialCharacters)
{
  for (char16_t u : std::u16string_view(u"\\(){}[]<>|*+-?.^$#"))
    EXPECT_TRUE(CT_RX::sb_IsSpecial(u)) << char(u);
  // The comma and colon have a meaning inside braces and pairs only, so they need no escape in
  // literal text.
  for (char16_t u : std::u16string_view(u"aU,:0 "))
    EXPECT_FALSE(CT_RX::sb_IsSpecial(u)) << char(u);
  // Zero is tested apart because the string views above leave out their terminator, and a lookup
  // such as strchr in a zero-terminated list would find it there.
  EXPECT_FALSE(CT_RX::sb_IsSpecial(0));

  CT_UString o_Text(u"1.5+x");
  CT_RX::sv_EscapeSpecial(&o_Text);
  EXPECT_EQ(o_Text, u"1\\.5\\+x");
  // Escaped literal text matches itself and nothing else, "U+hhhh" included.
  for (std::u16string_view o_Literal : {u"a.b*(c)|[d]{2}#<", u"U+0041", u"x\\y^$"})
  {
    CT_UString o_Pattern(o_Literal);
    CT_RX::sv_EscapeSpecial(&o_Pattern);
    CT_RX o_RX;
    ASSERT_EQ(o_RX.eo_Set(&o_Pattern, nullptr, 0), CT_RX::es_OK);
    CT_UncompiledFSA o_Fsa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Fsa);
    EXPECT_TRUE(sb_Accepts(o_Fsa, o_Literal));
    // Matters most for "U+0041": were its plus not escaped, the pattern would be read as the
    // single character A and would accept this text.
    EXPECT_FALSE(sb_Accepts(o_Fsa, u"A"));
  }
}

TEST(RX2NFA, StateCountsOfTheConstruction)
{
  struct st_Case
  {
    const char* qccz_Pattern;
    unsigned n_States;
    unsigned n_Transitions;
    unsigned n_Eps;
  };
  // A character costs two states and one transition, and concatenation merges the end of one part
  // with the start of the next: "ab" has 3 states. Alternation and star each add an outer start
  // and end, joined by four epsilon transitions. "a{2,}" is two copies (3 states, 2 transitions)
  // and a star (4 states, 5 transitions) sharing one state, hence 6 and 7. The transition count
  // includes the epsilon ones.
  const st_Case aso_Cases[] = {
    {"a", 2, 1, 0},      {"a|b", 6, 6, 4},    {"a*", 4, 5, 4},  // loop and bypass
    {"a+", 4, 4, 3},                                            // loop only
    {"a?", 4, 4, 3},                                            // bypass only
    {"ab", 3, 2, 0},     {"a{1,1}", 2, 1, 0}, {"a{3}", 4, 3, 0},
    {"a{2,4}", 5, 6, 2},  // two copies, then two optional ones
    {"a{2,}", 6, 7, 4},   // two copies, then a star
    {"a{,2}", 3, 4, 2},
  };
  for (const st_Case& so : aso_Cases)
  {
    CT_RX o_RX;
    const CT_UString o_Text(so_U(so.qccz_Pattern));
    ASSERT_EQ(o_RX.eo_Set(&o_Text, nullptr, 0), CT_RX::es_OK);
    CT_UncompiledFSA o_Fsa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Fsa);
    EXPECT_EQ(o_Fsa.vn_NumberOfStates(), so.n_States) << so.qccz_Pattern;
    EXPECT_EQ(o_Fsa.vn_NumberOfTransitions(0), so.n_Transitions) << so.qccz_Pattern;
    EXPECT_EQ(o_Fsa.vn_NumberOfEpsTransitions(0), so.n_Eps) << so.qccz_Pattern;
    EXPECT_EQ(o_Fsa.vn_NumberOfStartStates(), 1u) << so.qccz_Pattern;
    EXPECT_EQ(o_Fsa.vn_NumberOfFinalStates(), 1u) << so.qccz_Pattern;
    // States are numbered from 1. Bounds are unrolled into copies of the repeated part, so no
    // state needs marks for counting.
    for (unsigned n = 1; n <= o_Fsa.vn_NumberOfStates(); ++n)
      EXPECT_FALSE(o_Fsa.vb_HasStateProperty(
        n, static_cast<CT_FSAState::et_Property>(CT_FSAState::ep_CountingStart | CT_FSAState::ep_CountingEnd)));
  }

  // One character: start 1 to end 2, output eps (identity with transducer symbols).
  for (int b_Transducer : {0, 1})
  {
    CT_RX o_RX;
    const CT_UString o_Text(u"a");
    ASSERT_EQ(o_RX.eo_Set(&o_Text, nullptr, b_Transducer), CT_RX::es_OK);
    CT_UncompiledFSA o_Fsa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Fsa);
    EXPECT_TRUE(o_Fsa.vb_IsInitialState(1u));
    EXPECT_TRUE(o_Fsa.vb_IsFinalState(2u));
    const CT_FSATransition o = o_Fsa.pco_GetState(1)->o_GetTransition(1);
    EXPECT_TRUE(o.b_IsEqual(u'a', 2, b_Transducer ? CT_FSA::es_Identity : CT_FSA::es_Epsilon));
  }
  // Every epsilon record writes the identity; the alternation's records run
  // from the outer start to each inner start and from each inner end out.
  CT_RX o_RX;
  const CT_UString o_Text(u"a|b");
  ASSERT_EQ(o_RX.eo_Set(&o_Text, nullptr, 0), CT_RX::es_OK);
  CT_UncompiledFSA o_Fsa;
  CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Fsa);
  // Numbers follow the order of construction: a takes states 1 and 2, b takes 3 and 4, and the
  // outer start and end come last as 5 and 6.
  EXPECT_TRUE(o_Fsa.vb_IsInitialState(5u));
  EXPECT_TRUE(o_Fsa.vb_IsFinalState(6u));
  EXPECT_TRUE(o_Fsa.pco_GetState(5)->b_HasTransition(CT_FSA::es_Epsilon, 1, CT_FSA::es_Identity));
  EXPECT_TRUE(o_Fsa.pco_GetState(5)->b_HasTransition(CT_FSA::es_Epsilon, 3, CT_FSA::es_Identity));
  EXPECT_TRUE(o_Fsa.pco_GetState(2)->b_HasTransition(CT_FSA::es_Epsilon, 6, CT_FSA::es_Identity));
  EXPECT_TRUE(o_Fsa.pco_GetState(4)->b_HasTransition(CT_FSA::es_Epsilon, 6, CT_FSA::es_Identity));
}

TEST(RX2NFA, CountedRepetitionAcceptsExactlyItsBounds)
{
  struct st_Case
  {
    const char* qccz_Pattern;
    // Bounds on the length of the text, not on the repetition. "(a|aa){2}" takes 2 to 4 letters,
    // and "(a?){2,3}" takes none at all when every copy is empty.
    unsigned n_Min;
    unsigned n_Max;  // 9: unbounded within the texts tried
  };
  const st_Case aso_Cases[] = {
    {"a{2,3}", 2, 3}, {"a{3}", 3, 3},   {"a{2,}", 2, 9},     {"a{,2}", 0, 2},
    {"a{0,3}", 0, 3}, {"a{1,1}", 1, 1}, {"(a|aa){2}", 2, 4}, {"(a?){2,3}", 0, 3},
  };
  for (const st_Case& so : aso_Cases)
  {
    CT_RX o_RX;
    const CT_UString o_Text(so_U(so.qccz_Pattern));
    ASSERT_EQ(o_RX.eo_Set(&o_Text, nullptr, 0), CT_RX::es_OK);
    CT_UncompiledFSA o_Nfa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Nfa);
    // The same parse serves both builders, so a difference between the two results comes from the
    // construction and not from the pattern. The caller owns the automaton returned.
    std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_RX, 0));
    ASSERT_TRUE(po_Dfa);
    // Must not go past 9, the value that stands for no upper bound: at 10 the row for "a{2,}"
    // would expect a refusal although the automaton accepts.
    for (unsigned n = 0; n <= 9; ++n)
    {
      const std::u16string o_As(n, u'a');
      const bool b_Expected = n >= so.n_Min && n <= so.n_Max;
      EXPECT_EQ(sb_Accepts(o_Nfa, o_As), b_Expected) << so.qccz_Pattern << " " << n;
      EXPECT_EQ(sb_Accepts(*po_Dfa, o_As), b_Expected) << so.qccz_Pattern << " " << n;
    }
  }
}

TEST(RX2NFA, DeterministicAutomata)
{
  CT_UString o_Bad(u"a(");
  // Null is how a failed parse is reported here; the overload that takes a CT_RX gives null too
  // when that object holds no tree.
  EXPECT_EQ(CT_RX2NFA::spco_CompileDFA(&o_Bad, 0, 0), nullptr);
  CT_RX o_Empty;
  EXPECT_EQ(CT_RX2NFA::spco_CompileDFA(&o_Empty, 0), nullptr);

  // A set label becomes one record per member.
  CT_UString o_Set(u"[a-c]");
  std::unique_ptr<CT_UncompiledFSA> po(CT_RX2NFA::spco_CompileDFA(&o_Set, 0, 0));
  ASSERT_TRUE(po);
  EXPECT_EQ(po->n_NumberOfCharSets(), 0u);
  EXPECT_EQ(po->vn_NumberOfStates(), 2u);
  // One record each for a, b and c, all leaving the start; with only two states in the automaton
  // they share their target.
  EXPECT_EQ(po->vn_GetNrStateTransitions(1), 3u);
  EXPECT_TRUE(po->vb_IsDeterministic());
  EXPECT_FALSE(po->vb_HasEpsTransitions());

  // Case independence expands the labels: the result matches exactly.
  CT_UString o_Word(u"ab");
  po.reset(CT_RX2NFA::spco_CompileDFA(&o_Word, 1, 0));
  ASSERT_TRUE(po);
  EXPECT_TRUE(po->vb_HasProperty(CT_FSA::ep_CaseExpanded));
  // The letters of both cases are already in the records, so the automaton does not ask for case
  // to be ignored again while matching.
  EXPECT_FALSE(po->vb_GetCaseIndependent());
  for (std::u16string_view o : {u"ab", u"AB", u"aB", u"Ab"})
    EXPECT_TRUE(sb_Accepts(*po, o));
  EXPECT_FALSE(sb_Accepts(*po, u"abb"));
}
