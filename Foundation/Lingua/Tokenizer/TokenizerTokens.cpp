// CT_Tokenizer: making tokens from input items, classifying them and
// grouping them into aggregates.
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"

#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerDebug.h"
#include "Foundation/Lingua/Tokenizer/TokenizerLocale.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"

#include <string>

namespace
{
// The grouping automaton reads a token of a user class as its number + 47.
constexpr unsigned sn_UserClassSymbolOffset = 47;

// The type a final-state value gives a token: values below 15 are token
// types, values from the first user class up give USERDEFINED with that
// class. The values between name nothing; such a token stays UNDEFINED (a
// plain token is then classified like a fall-back one) rather than carry
// a type outside the token types.
CT_Token::et_Type seo_TypeOfValue(unsigned n_Value)
{
  // A value of 7 becomes token type 7, while 15 fails this test and is judged by the user-class
  // bound below.
  if (n_Value < CT_Token::es_UserDefined)
    return static_cast<CT_Token::et_Type>(n_Value);
  return n_Value >= CT_TokenClass::sn_FirstUserClass ? CT_Token::es_UserDefined : CT_Token::es_Undefined;
}
}  // namespace

// Visits the set bits and keeps the value of the last final state found, so with several final
// states the later one in iteration order wins. Bits count from 0 and states from 1, hence the +
// 1: bit 4 stands for state 5. Without a final state the result is 0.
unsigned CT_Tokenizer::n_DetermineTokenClass(const CT_FSA* pcco_Fsa, const CT_BitSet* pcco_States)
{
  unsigned n_Class = 0;
  CT_BitSetIterator o_It(pcco_States);
  for (unsigned n_Bit = o_It.n_Next(); n_Bit != CT_BitSetIterator::sn_End; n_Bit = o_It.n_Next())
    if (pcco_Fsa->vb_IsFinalState(n_Bit + 1))
      n_Class = pcco_Fsa->vn_GetFinalStateUserValue(n_Bit + 1);
  return n_Class;
}

CT_Token* CT_Tokenizer::pco_CreateToken(unsigned n_From, unsigned n_To, const CT_FSA* pcco_Fsa,
                                        const CT_BitSet* pcco_States, CT_Token::et_TokenizationMethod eo_Method,
                                        const CT_UString* pcco_Value)
{
  // The automaton's value is turned into a type first, and the overload that takes a type builds
  // the token; only user-class tokens need the extra steps below.
  const unsigned n_Class = n_DetermineTokenClass(pcco_Fsa, pcco_States);
  const CT_Token::et_Type eo_Type = seo_TypeOfValue(n_Class);
  CT_Token* pco_Token = pco_CreateToken(n_From, n_To, eo_Type, eo_Method, pcco_Value);
  if (eo_Type != CT_Token::es_UserDefined)
    return pco_Token;
  // The type says only USERDEFINED, so the class number is kept separately; grouping reads it
  // later to form its symbol.
  pco_Token->v_SetUserType(n_Class);
  // The class name, as a classifier gives it: tokens of one user class
  // (placeholders, addresses) then compare as one kind.
  if (const char16_t* qcuz_Name = m_pco_Parameters ? m_pco_Parameters->qcuz_FindName(n_Class) : nullptr)
    v_SetClassName(pco_Token, qcuz_Name);
  return pco_Token;
}

void CT_Tokenizer::v_CreateTokenString(CT_UString* pco_Text, unsigned n_From, unsigned n_To)
{
  *pco_Text = o_ItemText(n_From, n_To);
}

CT_Token* CT_Tokenizer::pco_CreateToken(unsigned n_From, unsigned n_To, CT_Token::et_Type eo_Type,
                                        CT_Token::et_TokenizationMethod eo_Method, const CT_UString* pcco_Value)
{
  // Items count from 1 and n_To is one past the last: 3 and 6 cover items 3, 4 and 5.
  const std::u16string_view o_Units = o_ItemText(n_From, n_To);
  // Both stay null when the token will carry plain indexes, which are then set near the end for
  // either kind of token.
  CT_TokenStreamPosition* pco_From = nullptr;
  CT_TokenStreamPosition* pco_Into = nullptr;
  CT_Token* pco_Token = nullptr;
  // Positions that are plain indexes stay so in the token.
  const bool b_Indexes = m_b_Indexes && n_From < n_To && n_To - 1 <= n_Items();
  if (pcco_Value && !pcco_Value->vb_IsEmpty())
  {
    const CT_UString o_Text(o_Units);
    if (!b_Indexes)
      v_TakePositions(n_From, n_To, &pco_From, &pco_Into);
    pco_Token = CT_TokenizerLocale::spco_CreateToken(eo_Type, &o_Text, pco_From, pco_Into, pcco_Value,
                                                     m_pco_Parameters != nullptr,
                                                     m_pco_Parameters ? m_pco_Parameters->eo_GetPrimaryLanguage() : 0u,
                                                     m_pco_Parameters ? m_pco_Parameters->eo_GetSubLanguage() : 0u);
  }
  else
  {
    // A plain token: a kept one when there is one, its text written into
    // its own block, or the block its text shares in a long input.
    const CT_UString* pcco_Text = pcco_Shared(o_Units);
    // When the text is shared the token starts out empty, so the characters are not written a
    // first time only to be replaced by v_SetString.
    const std::u16string_view o_Own = pcco_Text ? std::u16string_view() : o_Units;
    if (m_apco_Spare.empty())
      pco_Token = new CT_Token(o_Own);
    else
    {
      // Taken off the spare list before reuse, so the same object cannot be handed out twice.
      // v_Reuse stands in for the constructor, and type and method are set again below for new and
      // reused tokens alike.
      pco_Token = m_apco_Spare.back();
      m_apco_Spare.pop_back();
      pco_Token->v_Reuse(o_Own);
    }
    if (pcco_Text)
      pco_Token->v_SetString(pcco_Text);
    if (!b_Indexes)
    {
      v_TakePositions(n_From, n_To, &pco_From, &pco_Into);
      pco_Token->v_TakeFrom(pco_From);
      pco_Token->v_TakeInto(pco_Into);
    }
  }
  // Turns the 1-based, end-exclusive range into inclusive indexes: with base 0, items 3 to 6 give
  // 2 and 4. The n_From < n_To test in b_Indexes keeps the last index from falling below the
  // first.
  if (b_Indexes)
    pco_Token->v_SetIndexes(m_n_IndexBase + n_From - 1, m_n_IndexBase + n_To - 2, m_pcco_Source);
  pco_Token->v_SetType(eo_Type);
  pco_Token->v_SetTokenizationMethod(eo_Method);
  return pco_Token;
}

const CT_UString* CT_Tokenizer::pcco_Shared(std::u16string_view o_Text)
{
  // Null means that the text is not shared and the caller must store it itself; this covers
  // sharing switched off, empty text and text that is too long.
  if (!m_b_Share || o_Text.empty() || o_Text.size() > sn_MaxSharedLength)
    return nullptr;
  if (const auto it = m_ao_Shared.find(o_Text); it != m_ao_Shared.end())
    return &*it;
  // Tested after the lookup, so a full pool still serves the texts it holds and only turns new
  // ones away.
  if (m_ao_Shared.size() >= sn_MaxShared)
    return nullptr;
  // The pointer refers to the entry inside m_ao_Shared and is good only while that entry stays
  // there.
  return &*m_ao_Shared.emplace(o_Text).first;
}

void CT_Tokenizer::v_SetClassName(CT_Token* pco_Token, const char16_t* qcuz_Name)
{
  // Falls back to the plain name when the pool gives null, so the token gets its class name either
  // way.
  if (const CT_UString* pcco_Name = pcco_Shared(qcuz_Name))
    pco_Token->v_SetClass(pcco_Name);
  else
    pco_Token->v_SetClass(qcuz_Name);
}

void CT_Tokenizer::v_AddToken(CT_Token* pco_Token)
{
  // The conversion for printing runs only when logging is on, and before v_Take hands the token to
  // the array.
  if (CT_TokenizerDebug::sn_GetLog() != 0)
    CT_TokenizerDebug::sv_Print("Adding token: >>%s<<\n",
                                std::string(CT_CString(*pco_Token->vpcco_GetString(), 65001).o_GetText()).c_str());
  m_pco_Tokens->v_Take(pco_Token);
}

// ---- classification

CT_Token::et_Type CT_Tokenizer::eo_DefaultClassifier(const CT_UString* pcco_Text)
{
  using CP = CT_CharProperties;
  // Later tests read the first and last character, so empty text has to leave here.
  if (!pcco_Text || pcco_Text->vb_IsEmpty())
    return CT_Token::es_Undefined;
  const std::u16string_view o = pcco_Text->o_GetText();
  const size_t n_Length = o.size();
  // Tests the first n_End characters and is true for n_End 0, which is why the trailing-dot case
  // below asks for a length above 1: a lone "." must not count as a number.
  auto b_All = [&o](size_t n_End, bool (*pf_Test)(char16_t)) {
    for (size_t n = 0; n < n_End; ++n)
      if (!pf_Test(o[n]))
        return false;
    return true;
  };
  // The tests run from narrow to wide and the first hit decides, so their order matters: "2024"
  // and "12." give ALNUM, "NATO" an acronym, "house" a word and "x86" ALNUM.
  if (b_All(n_Length, &CP::sb_IsDigit))
    return CT_Token::es_Alnum;
  if (n_Length > 1 && o[n_Length - 1] == u'.' && b_All(n_Length - 1, &CP::sb_IsDigit))
    return CT_Token::es_Alnum;
  // Has to precede the letter test, which capitals pass as well. A single capital such as "I" is
  // too short here and becomes a word.
  if (n_Length > 1 && b_All(n_Length, &CP::sb_IsUpper))
    return CT_Token::es_Acr;
  if (b_All(n_Length, &CP::sb_IsAlpha))
    return CT_Token::es_Word;
  if (b_All(n_Length, &CP::sb_IsAlNum))
    return CT_Token::es_Alnum;
  if (!CP::sb_IsAlpha(o[0]))
    return CT_Token::es_Undefined;
  // What remains must be letters and dots, starting with a letter. "e.g." has two dots and ends in
  // one, so it is an abbreviation; "etc." has one dot and "a.b.c" ends in a letter, so both stay
  // undefined.
  size_t n_Dots = 0;
  for (const char16_t u : o)
  {
    if (u == u'.')
      ++n_Dots;
    else if (!CP::sb_IsAlpha(u))
      return CT_Token::es_Undefined;
  }
  return n_Dots >= 2 && o[n_Length - 1] == u'.' ? CT_Token::es_Abbr : CT_Token::es_Undefined;
}

void CT_Tokenizer::v_Classify(CT_TokenArray* pco_Tokens)
{
  for (unsigned n = 1; n <= pco_Tokens->n_GetCount(); ++n)
  {
    CT_Token* pco_Token = const_cast<CT_Token*>(pco_Tokens->pcco_GetAt(n));
    // Tokens that already have a type, for instance from the recognising automaton, keep it.
    if (pco_Token->eo_GetType() == CT_Token::es_Undefined)
      v_Classify(pco_Token);
  }
}

// Asks the classifiers of the parameters first and the default rules only when those give nothing,
// then adjusts the result. Type, user class and method are written together at the end, whichever
// path was taken.
void CT_Tokenizer::v_Classify(CT_Token* pco_Token)
{
  unsigned n_UserClass = 0;
  CT_Token::et_Type eo_Result = CT_Token::es_Undefined;
  CT_Token::et_ClassificationMethod eo_Method = CT_Token::es_NotClassified;
  if (m_pco_Parameters)
  {
    eo_Result = m_pco_Parameters->eo_Classify(pco_Token, &n_UserClass);
    if (eo_Result != CT_Token::es_Undefined)
      eo_Method = CT_Token::es_ByClassifier;
  }
  if (eo_Result == CT_Token::es_Undefined)
  {
    eo_Result = eo_DefaultClassifier(pco_Token->vpcco_GetString());
    if (eo_Result != CT_Token::es_Undefined)
      eo_Method = CT_Token::es_ByDefault;
  }
  // Applies to acronyms from either source. With 20 lower and 50 upper, 50 > 40 makes the token a
  // word; with 40 upper it stays an acronym.
  if (eo_Result == CT_Token::es_Acr && m_n_Upper > 2 * m_n_Lower)
  {
    // In a text written in capitals an acronym cannot be told from a word.
    eo_Result = CT_Token::es_Word;
    eo_Method = CT_Token::es_ByDefault;
  }
  else if (eo_Result == CT_Token::es_Undefined)
  {
    // Unknown replaces undefined, so a later pass over the array does not classify this token
    // again.
    eo_Result = CT_Token::es_Unknown;
    eo_Method = CT_Token::es_NotClassified;
  }
  else if (eo_Result == CT_Token::es_UserDefined && m_pco_Parameters)
  {
    if (const char16_t* qcuz_Name = m_pco_Parameters->qcuz_FindName(n_UserClass))
      v_SetClassName(pco_Token, qcuz_Name);
  }
  pco_Token->v_SetType(eo_Result);
  pco_Token->v_SetUserType(n_UserClass);
  pco_Token->v_SetClassificationMethod(eo_Method);
}

// ---- grouping

void CT_Tokenizer::v_CombineComplexTokens(CT_TokenArray* pco_Tokens)
{
  // Stops before the last token, since a group needs at least two. The count is read anew each
  // time because every group shortens the array.
  for (unsigned n_Start = 1; n_Start < pco_Tokens->n_GetCount(); ++n_Start)
  {
    unsigned n_Class = 0;
    const unsigned n_Length = n_GroupingLongestMatch(pco_Tokens, n_Start, &n_Class);
    if (n_Length <= 1)
      continue;
    CT_AggregateToken* pco_Group = new CT_AggregateToken;
    // The group goes in front of its members, and each removal moves the next one up, so all are
    // taken from n_Start + 1. For start 2 and length 3 the members stand at 3 to 5 and each is
    // taken from 3. The loop then moves past the group, so groups never overlap.
    pco_Tokens->v_TakeAt(pco_Group, n_Start);
    for (unsigned n = 0; n < n_Length; ++n)
      pco_Group->v_Take(pco_Tokens->pco_GiveAt(n_Start + 1));
    pco_Group->v_SetType(seo_TypeOfValue(n_Class));
    if (pco_Group->eo_GetType() == CT_Token::es_UserDefined)
      pco_Group->v_SetUserType(n_Class);
  }
}

// Returns how many tokens from n_Start on form the longest group, or 0 and an untouched *pn_Class
// when there is none. Parameters and interpreter must be set, as both are used without a test.
unsigned CT_Tokenizer::n_GroupingLongestMatch(const CT_TokenArray* pcco_Tokens, unsigned n_Start, unsigned* pn_Class)
{
  const CT_FSA* pcco_Fsa = m_pco_Parameters->pcco_GetGroupingAutomaton();
  CT_FSAInterpreter* pco_Run = m_pco_Interpreter;
  // The interpreter outlives the call and may hold another automaton, so it is reloaded only when
  // it differs; vv_Start below begins a fresh run in either case.
  if (pco_Run->pcco_GetAutomaton() != pcco_Fsa)
    pco_Run->v_Set(pcco_Fsa);
  pco_Run->v_SetTrace(false);
  pco_Run->vv_Start();
  unsigned n_Best = 0;
  CT_BitSet o_States;
  for (unsigned n = n_Start; pco_Run->n_ActiveStates() > 0; ++n)
  {
    const CT_Token* pcco_Token = pcco_Tokens->pcco_GetAt(n);
    // Ends the match where there is no further token, and at an existing aggregate, so groups are
    // not nested.
    if (!pcco_Token || pcco_Token->vpcco_GetType() == CT_AggregateToken::spcco_GetType())
      break;
    // Token types serve as input symbols directly. User classes are shifted to their own range:
    // class 100 is read as 147.
    uint32_t n_Symbol = pcco_Token->eo_GetType();
    if (n_Symbol == CT_Token::es_UserDefined)
      n_Symbol = pcco_Token->n_GetUserType() + sn_UserClassSymbolOffset;
    // Transitions take 16-bit symbols. Without the range test the cast would cut 0x10005 down to 5
    // and match a different type.
    if (n_Symbol > 0xFFFF || pco_Run->vb_MakeTransition(static_cast<char16_t>(n_Symbol), 0) == 0)
      break;
    // The run goes on past a final state in search of a longer match. If tokens 2 and 4 end in
    // final states and the fifth fails, the result is 4.
    if (pco_Run->b_IsInFinalState(nullptr))
    {
      n_Best = n - n_Start + 1;
      // Saved at each hit, because the run may move on and lose these states before the class is
      // determined.
      pco_Run->v_GetFinalStates(&o_States);
    }
  }
  if (n_Best == 0)
    return 0;
  *pn_Class = n_DetermineTokenClass(pcco_Fsa, &o_States);
  return n_Best;
}
