// CT_Tokenizer: cuts the text of a token stream into typed tokens.
//
// n_Tokenize reads the whole stream into an input of items (a character or
// a ready-made token, each with its stream position), then cuts it from the
// first item to the last:
//   - blanks (TAB, LF, VT, FF, CR and the space separators) are skipped and
//     never become tokens; a ready-made token is appended as it is;
//   - otherwise every recognising automaton of the parameters runs from
//     the item; the longest accepted run wins (on equal lengths the
//     automaton listed first), unless the token type mask forbids the type
//     of its final states; the token carries the class of those states (a
//     value below 15 is a token type, one from 33 up a user class; a value
//     between names nothing and leaves the token to the classifiers) and,
//     when the automaton is a transducer that wrote something, a formatted
//     token keeps that output as its value;
//   - when no automaton accepts (or there are no parameters or automata),
//     the fall-back rules take the characters up to the next blank,
//     ready-made token, script change or word terminator (apostrophe,
//     slash, single quote, hyphen, colon, the punctuation of Chinese and
//     Japanese such as 、 。 「 」; such a terminator becomes a token of its
//     own), or up to a placeholder opener (% { $) inside the run from which
//     an automaton accepts, and split leading and trailing punctuation off
//     them.
// Every step consumes at least one item, so the whole input is cut: the
// tokens' texts and the dropped blanks give back the input in order.
// Afterwards runs of untyped tokens that form a word-list entry are joined,
// the untyped tokens are classified (the parameters' classifiers, then the
// built-in default rules; an all-capitals input turns acronyms into words;
// what nothing types becomes UNKNOWN), and runs of tokens that the grouping
// automaton accepts become aggregates (never nested, never of one token),
// typed by the value of its final states as above (UNDEFINED for a value
// that names nothing).
//
// Ownership: the tokenizer owns its parameters. It takes over every
// position and ready-made token the stream delivers: they end up in the
// tokens of the array (which the caller owns) or are deleted when the call
// ends. A stream that hands out its plain text at once
// (CT_TokenStream::vb_TakePlainText) is read so, and asked only for the
// positions of the tokens' first and last characters; positions that are
// plain indexes, or that the stream's shared source makes, stay offsets in
// the tokens until a caller asks for them.
// The plain tokens the array held before the call are kept and reused for
// the new ones (a caller tokenizing into one array again and again makes
// no new token objects); the tokenizer deletes those it still keeps. In a
// long input, tokens of one short text share its block (copy-on-write), so
// that a running text of a megabyte holds its words' texts about once.
// Cost: linear in the input times the automata tried per item (a first-set
// test skips an automaton that cannot start at a character), plus the
// classifiers per untyped token (and one hash look-up per token of a long
// input, for the shared texts). The input array is kept between
// calls and shrinks back to 128 items after a long segment. An automaton
// whose every match holds a character of a small set (a digit, an @, a
// character outside [A-Za-z0-9]) is not run from a position where no such
// character comes before the first one it cannot read
// (RecogniserPrefilterInt.h): ordinary words run no such automaton. An
// automaton without a step table (anchors, several active states) steps
// through a cache of its interpreter's own steps (StepCacheInt.h), kept for
// the tokenizer's life; one with a step table is stepped by that table
// directly; a transducer's output is read by running the kept match once
// more on the interpreter.
// A tokenizer is used by one thread at a time. n_Tokenize reports no
// errors: text no rule understands still becomes tokens.
#pragma once

#include "Foundation/Lingua/FSA/BitSet.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/StepCacheInt.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Tokenizer/RecogniserPrefilterInt.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CT_DeterministicTable;
class CT_FSA;
class CT_TokenArray;
class CT_TokenPositionSource;
class CT_TokenStream;
class CT_TokenStreamPosition;
class CT_TokenizerParameters;

class QLX_LINGUA_API CT_Tokenizer
{
  QLX_CLASS_POOL
public:
  // Why the automata gave way to the fall-back rules.
  enum et_FallbackReason : uint32_t
  {
    er_PastInput = 1,   // the automata ran past the input
    er_ReadyMade = 2,   // they ran into a ready-made token
    er_NoMatch = 5,     // no automaton matched
    er_NoAutomata = 6,  // the parameters have no automata
  };

  // One step of the token stream.
  struct st_TokenStreamItem
  {
    CT_TokenStreamPosition* pco_Position;  // owned; null once a token took it
    char16_t u_Char;
    CT_Token* pco_Token;  // a ready-made token, owned until appended
  };

  // Without parameters: the fall-back rules and the default classifier only.
  CT_Tokenizer();
  // Takes the parameters (null allowed).
  explicit CT_Tokenizer(CT_TokenizerParameters* pco_Parameters);
  ~CT_Tokenizer();
  CT_Tokenizer(const CT_Tokenizer&) = delete;
  CT_Tokenizer& operator=(const CT_Tokenizer&) = delete;

  // Drops the parameters and the mask and takes these (null allowed).
  void v_Take(CT_TokenizerParameters* pco_Parameters);
  // v_Take of a deep copy (null: none).
  void v_Set(const CT_TokenizerParameters* pcco_Parameters);
  const CT_TokenizerParameters* pcco_GetParameters() const { return m_pco_Parameters; }
  // Hands the parameters to the caller; the tokenizer has none afterwards.
  CT_TokenizerParameters* pco_GiveParameters();

  // Bit t set: no recognising automaton may make a token of type t (< 15).
  void v_SetTokenTypeMask(unsigned n_Mask) { m_n_TypeMask = n_Mask; }
  unsigned n_GetTokenTypeMask() const { return m_n_TypeMask; }

  // Empties the array, tokenizes the whole stream into it (the array's
  // separator becomes the blank and its text the stream's text) and
  // returns the number of tokens.
  unsigned n_Tokenize(CT_TokenArray* pco_Tokens, CT_TokenStream* pco_Stream);
  // Deletes what the input still holds and cuts it back to 128 items.
  void v_Reset();
  // The plain tokens of an input of more than this many items share one
  // block per distinct short text (and class name) instead of one block
  // each; the tokens are the same either way. 0: every input; UINT_MAX:
  // none.
  void v_SetShareFrom(unsigned n_Items) { m_n_ShareFrom = n_Items; }
  // The tokens of a text of more than this many characters taken at once
  // go into a compact array (CT_TokenArray::v_StartCompact): about 8
  // bytes a token instead of 64, each made when asked for, for callers
  // that read the tokens in forward scans. UINT_MAX (the default): never.
  void v_SetCompactFrom(unsigned n_Items) { m_n_CompactFrom = n_Items; }

  // The type the built-in rules give a text (0 when none applies).
  static CT_Token::et_Type eo_DefaultClassifier(const CT_UString* pcco_Text);

private:
  // A recognising automaton with its own interpreter, bound once.
  struct st_Runner
  {
    const CT_FSA* pcco_Fsa = nullptr;
    CT_FSAInterpreter* pco_Interpreter = nullptr;       // owned
    bool b_Output = false;                              // some record writes output
    CT_RecogniserPrefilter o_Filter;                    // where it cannot accept
    CT_StepCache o_Steps;                               // bound when it has no step table
    const CT_DeterministicTable* pcco_Table = nullptr;  // its step table, read directly
    // With b_Output: the output of recent matches, keyed by the match's
    // characters and the one after it.
    std::unordered_map<std::u16string, CT_UString> ao_Outputs;
  };
  static constexpr size_t sn_MaxOutputs = 1024;

  void v_Drop();
  void v_ReadInput(CT_TokenStream* pco_Stream);
  // v_ReadInput of a text taken at once.
  void v_ReadPlain(CT_TokenStream* pco_Stream, std::u16string_view o_Text);
  // The start and end positions of a token of items from .. to - 1.
  void v_TakePositions(unsigned n_From, unsigned n_To, CT_TokenStreamPosition** ppco_From,
                       CT_TokenStreamPosition** ppco_Into);
  unsigned n_Items() const { return m_n_Items; }
  // The character of item q as the cutting reads it: 0 past the input and
  // for a ready-made token; blanks as 0x20.
  char16_t u_GetCharacterAt(unsigned n_Item) const { return n_Item > m_n_Items ? 0 : m_au_Items[n_Item]; }
  // Is item q (1 .. n_Items()) a ready-made token? Every other item holds a
  // character, a blank read as 0x20.
  bool b_IsReadyMade(unsigned n_Item) const { return m_au_Items[n_Item] == 0; }
  void v_SkipWhiteSpace(unsigned& n_Pos) const
  {
    while (n_Pos <= n_Items() && m_au_Items[n_Pos] == u' ')
      ++n_Pos;
  }
  unsigned n_LongestMatch(unsigned& n_Pos);
  // The longest accepted run from the item (0: none) by the automaton
  // *pn_BestIndex, with its final states and output kept in m_o_BestStates
  // and m_o_BestOutput; *pn_Greatest the most items any automaton took.
  unsigned n_Match(unsigned n_Start, unsigned* pn_BestIndex, unsigned* pn_Greatest);
  // The output of the transducer's match of n_Length items from n_Start
  // into m_o_BestOutput (empty when it wrote none).
  void v_ReadOutput(st_Runner* pso, unsigned n_Start, unsigned n_Length);
  // n_Match's run of one automaton from the item, by its interpreter or
  // through its step cache: a longer accepted run than *pn_Best becomes the
  // best (its final states in m_o_BestStates, *pn_BestIndex n_Index);
  // *pn_Greatest grows to the most items taken.
  void v_MatchByInterpreter(st_Runner* pso, unsigned n_Index, unsigned n_Start, unsigned* pn_Best,
                            unsigned* pn_BestIndex, unsigned* pn_Greatest);
  void v_MatchByCache(st_Runner* pso, unsigned n_Index, unsigned n_Start, unsigned* pn_Best, unsigned* pn_BestIndex,
                      unsigned* pn_Greatest);
  void v_MatchByTable(st_Runner* pso, unsigned n_Index, unsigned n_Start, unsigned* pn_Best, unsigned* pn_BestIndex,
                      unsigned* pn_Greatest);
  unsigned n_LongestMatchFallback(unsigned n_Start, unsigned& n_Pos, et_FallbackReason eo_Reason);
  bool b_SeparatePunctuation(unsigned n_From, unsigned n_To);
  unsigned n_SeparatePunctuation(unsigned n_From, unsigned n_To);
  // Is there an item strictly between from and to whose character passes?
  bool b_LookFor(unsigned n_From, unsigned n_To, bool (*pf_Test)(char16_t)) const;
  bool b_LookFor(unsigned n_From, unsigned n_To, CT_CharProperties::et_UnicodeProperty eo_Category) const;
  // Appends the ready-made token of an item (which gives it up).
  void v_AppendReadyMade(unsigned n_Item);
  // The runner of automaton n_Index, bound on first use (null when the
  // parameters have no such automaton). A bound runner holds until the
  // parameters' revision changes, which unbinds every runner
  // (v_FollowParameters).
  st_Runner* pso_GetRunner(unsigned n_Index)
  {
    if (n_Index <= m_aso_Runners.size() && m_aso_Runners[n_Index - 1].pcco_Fsa)
      return &m_aso_Runners[n_Index - 1];
    return pso_BindRunner(n_Index);
  }
  st_Runner* pso_BindRunner(unsigned n_Index);
  // The automata (bit index - 1) that may start with u (not 0) when there
  // are at most sn_MaxStarters; worked out on the first ask.
  static constexpr unsigned sn_MaxStarters = 32;
  static constexpr unsigned sn_StarterPage = 0x100;
  uint64_t n_StartersOf(char16_t u)
  {
    if (!m_apn_Starters.empty())
      if (const uint64_t* pcn_Page = m_apn_Starters[u / sn_StarterPage].get())
        if ((pcn_Page[u % sn_StarterPage] & sn_StartersKnown) != 0)
          return pcn_Page[u % sn_StarterPage] & 0xFFFFFFFFu;
    return n_FindStartersOf(u);
  }
  // n_StartersOf the first time a character is asked for.
  uint64_t n_FindStartersOf(char16_t u);
  static constexpr uint64_t sn_StartersKnown = uint64_t{1} << 63;

  // ---- token creation, classification and grouping
  CT_Token* pco_CreateToken(unsigned n_From, unsigned n_To, const CT_FSA* pcco_Fsa, const CT_BitSet* pcco_States,
                            CT_Token::et_TokenizationMethod eo_Method, const CT_UString* pcco_Value);
  CT_Token* pco_CreateToken(unsigned n_From, unsigned n_To, CT_Token::et_Type eo_Type,
                            CT_Token::et_TokenizationMethod eo_Method, const CT_UString* pcco_Value);
  static unsigned n_DetermineTokenClass(const CT_FSA* pcco_Fsa, const CT_BitSet* pcco_States);
  // The text of the items from .. to - 1, as the automata read them.
  std::u16string_view o_ItemText(unsigned n_From, unsigned n_To) const
  {
    // The items as the automata read them (blanks as spaces).
    n_To = std::min(n_To, n_Items() + 1);
    return n_From < n_To ? std::u16string_view(m_au_Items.data() + n_From, n_To - n_From) : std::u16string_view();
  }
  void v_CreateTokenString(CT_UString* pco_Text, unsigned n_From, unsigned n_To);
  // The one string of this text that the tokens of a long input share
  // (their token texts and class names); null for a short input, a text
  // longer than sn_MaxSharedLength or once sn_MaxShared texts are kept.
  const CT_UString* pcco_Shared(std::u16string_view o_Text);
  // Sets the class name of a token, shared as above.
  void v_SetClassName(CT_Token* pco_Token, const char16_t* qcuz_Name);
  void v_AddToken(CT_Token* pco_Token);
  void v_Classify(CT_TokenArray* pco_Tokens);
  void v_Classify(CT_Token* pco_Token);
  void v_CombineComplexTokens(CT_TokenArray* pco_Tokens);
  unsigned n_GroupingLongestMatch(const CT_TokenArray* pcco_Tokens, unsigned n_Start, unsigned* pn_Class);
  void v_FollowParameters();
  // May a token of this type be made under the mask?
  bool b_AssignClass(unsigned n_Type) const
  {
    return n_Type >= CT_Token::es_UserDefined || (m_n_TypeMask & (1u << n_Type)) == 0;
  }

  // The items read one at a time, with their positions and ready-made
  // tokens; empty when the stream handed its plain text at once
  // (m_pco_Plain), whose positions are made only for the tokens' edges.
  std::vector<st_TokenStreamItem> m_aso_Input;
  CT_TokenStream* m_pco_Plain = nullptr;
  // The plain text's positions are indexes from m_n_IndexBase, or offsets
  // that the stream's shared source makes into positions: tokens keep them
  // as such (CT_Token::v_SetIndexes).
  bool m_b_Indexes = false;
  unsigned m_n_IndexBase = 0;
  const CT_TokenPositionSource* m_pcco_Source = nullptr;  // one use held; null without one
  // Plain tokens of the array's previous contents, reused for new tokens
  // (owned; at most sn_MaxSpare).
  std::vector<CT_Token*> m_apco_Spare;
  static constexpr size_t sn_MaxSpare = 4096;
  unsigned m_n_Items = 0;
  // By item (from 1): the character as the automata read it, 0 for a
  // ready-made token and after the last item; what the prefilters scan.
  std::vector<char16_t> m_au_Items;
  CT_RecogniserPrefilter::st_Index m_so_Index;  // the prefilters' index of m_au_Items
  std::u16string m_o_Read;                      // the text read, handed to the array at once
  unsigned m_n_TypeMask = 0;
  bool m_b_Automata = false;  // the parameters have automata (set per call)
  unsigned m_n_Upper = 0;
  unsigned m_n_Lower = 0;
  CT_TokenArray* m_pco_Tokens = nullptr;               // the array being filled
  CT_TokenizerParameters* m_pco_Parameters = nullptr;  // owned
  CT_FSAInterpreter* m_pco_Interpreter = nullptr;      // owned; the grouping runs
  std::vector<st_Runner> m_aso_Runners;                // by automaton index - 1
  // By first character, in pages of sn_StarterPage units made on the first
  // ask in them (a text of one script touches few): n_StartersOf's answers,
  // bit 63 set once known; emptied whenever the runners are bound again.
  std::vector<std::unique_ptr<uint64_t[]>> m_apn_Starters;
  uint32_t m_n_Revision = 0;  // of the parameters the runners were bound for
  // Scratch of the longest match.
  CT_BitSet m_o_States;
  CT_BitSet m_o_BestStates;
  CT_UString m_o_BestOutput;
  CT_UString m_o_Output;
  CT_UString m_o_Text;
  std::u16string m_o_OutputKey;
  // The texts shared in a long input: a running text repeats its words, so
  // its tokens hold few blocks of text between them instead of one each.
  // Emptied when the call ends.
  struct st_SharedHash
  {
    using is_transparent = void;
    size_t operator()(std::u16string_view o) const { return std::hash<std::u16string_view>()(o); }
    size_t operator()(const CT_UString& o) const { return (*this)(o.o_GetText()); }
  };
  struct st_SharedEqual
  {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
      return std::u16string_view(a) == std::u16string_view(b);
    }
  };
  std::unordered_set<CT_UString, st_SharedHash, st_SharedEqual> m_ao_Shared;
  bool m_b_Share = false;                           // the input is long enough to share texts
  unsigned m_n_ShareFrom = 4096;                    // items
  unsigned m_n_CompactFrom = UINT_MAX;              // items
  static constexpr size_t sn_MaxSharedLength = 32;  // units
  static constexpr size_t sn_MaxShared = 8192;      // texts
};
