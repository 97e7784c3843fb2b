// Helpers shared by the tokenizer tests: building rules from regular
// expressions and word lists, a stream with ready-made tokens, a compact
// description of a token array and the check that tokens cover their input.
#pragma once

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <initializer_list>
#include <memory>
#include <string>

// A compiled deterministic automaton of the pattern with the value on its
// final states; the caller owns it.
inline CT_CompiledFSA* spco_Automaton(std::u16string_view o_Pattern, uint32_t n_Value)
{
  const CT_UString o_Text(o_Pattern);
  std::unique_ptr<CT_UncompiledFSA> po_Fsa(CT_RX2NFA::spco_CompileDFA(&o_Text, 0, 0));
  if (!po_Fsa)
    return nullptr;
  po_Fsa->v_SetFinalStatesUserValue(n_Value);
  CT_CompiledFSA* pco_Compiled = new CT_CompiledFSA;
  pco_Compiled->b_Compile(po_Fsa.get());
  return pco_Compiled;
}

// A recognising automaton of the pattern (value: the type, or the class for 15).
inline void sv_AddRecogniser(CT_TokenizerParameters* pco, std::u16string_view o_Pattern, CT_Token::et_Type eo_Type,
                             unsigned n_Class = 0)
{
  const CT_UString o_Text(o_Pattern);
  pco->v_AddClassifier(&o_Text, eo_Type, n_Class, 0, 1, 0, 1);
}

inline CT_CompList* spco_List(std::initializer_list<std::u16string_view> ao_Words)
{
  CT_CompList* pco_List = new CT_CompList(2, 0, 0, 0, 128, 0);
  for (std::u16string_view o : ao_Words)
    pco_List->b_Add(o.data(), 0, o.size());
  return pco_List;
}

// Streams a text; "{...}" becomes a ready-made predefined token with that
// text, "<...>" a ready-made aggregate of type NUM holding one NUM token.
class CT_MarkupStream : public CT_TokenStream
{
public:
  explicit CT_MarkupStream(std::u16string o_Text) : m_o_Text(std::move(o_Text)) {}

  CT_TokenStreamPosition* vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token) override
  {
    if (m_n_Next >= m_o_Text.size())
      return nullptr;
    const char16_t u = m_o_Text[m_n_Next];
    const size_t n_Close = u == u'{'   ? m_o_Text.find(u'}', m_n_Next)
                           : u == u'<' ? m_o_Text.find(u'>', m_n_Next)
                                       : std::u16string::npos;
    CT_TokenStreamPosition* pco_Position = new CT_StringTokenStreamPosition(static_cast<unsigned>(m_n_Next));
    if (n_Close == std::u16string::npos)
    {
      *pu_Char = u;
      *ppco_Token = nullptr;
      ++m_n_Next;
      return pco_Position;
    }
    *pu_Char = 0;
    if (u == u'{')
    {
      const CT_UString o_Surface(std::u16string_view(m_o_Text).substr(m_n_Next, n_Close - m_n_Next + 1));
      *ppco_Token = new CT_PredefinedToken(&o_Surface, nullptr, nullptr);
    }
    else
    {
      const CT_UString o_Surface(std::u16string_view(m_o_Text).substr(m_n_Next + 1, n_Close - m_n_Next - 1));
      CT_AggregateToken* pco_Group = new CT_AggregateToken;
      CT_Token* pco_Part = new CT_Token(&o_Surface, nullptr, nullptr);
      pco_Part->v_SetType(CT_Token::es_Num);
      pco_Group->v_Take(pco_Part);
      pco_Group->v_SetType(CT_Token::es_Num);
      *ppco_Token = pco_Group;
    }
    m_n_Next = n_Close + 1;
    return pco_Position;
  }

private:
  std::u16string m_o_Text;
  size_t m_n_Next = 0;
};

// "text:type" per token ("text:15/class" for a user class), aggregates as
// "(part part):type", joined by " | ".
inline std::u16string so_Describe(const CT_TokenArray* pcco_Tokens)
{
  std::u16string o_Out;
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n);
    if (n > 1)
      o_Out += u" | ";
    if (pcco->vpcco_GetType() == CT_AggregateToken::spcco_GetType())
    {
      const CT_AggregateToken* pcco_Group = static_cast<const CT_AggregateToken*>(pcco);
      std::u16string o_Parts = so_Describe(pcco_Group);
      for (size_t n_At = o_Parts.find(u" | "); n_At != std::u16string::npos; n_At = o_Parts.find(u" | "))
        o_Parts.erase(n_At + 1, 2);
      o_Out += u"(" + o_Parts + u")";
    }
    else
      o_Out += pcco->vpcco_GetString()->o_GetText();
    o_Out += u":";
    for (char c : std::to_string(pcco->eo_GetType()))
      o_Out += static_cast<char16_t>(c);
    if (pcco->n_GetUserType() != 0)
    {
      o_Out += u"/";
      for (char c : std::to_string(pcco->n_GetUserType()))
        o_Out += static_cast<char16_t>(c);
    }
  }
  return o_Out;
}

// Tokens of a string stream (no ready-made tokens, no melted runs): in
// order, each token's text is its stretch of the input with blanks read as
// spaces, and only blanks lie between and around them. Returns an empty
// text when that holds, else what went wrong.
inline std::string so_CheckCoverage(std::u16string_view o_Input, const CT_TokenArray* pcco_Tokens)
{
  if (!pcco_Tokens->b_IsValid())
    return "the token array fails its own check";
  size_t n_Next = 0;
  auto b_Blanks = [&o_Input](size_t n_From, size_t n_To) {
    for (size_t n = n_From; n < n_To; ++n)
      if (!CT_CharProperties::sb_IsBlank(o_Input[n]))
        return false;
    return true;
  };
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n);
    const auto* pcco_From = static_cast<const CT_StringTokenStreamPosition*>(pcco->vpcco_GetFrom());
    const auto* pcco_Into = static_cast<const CT_StringTokenStreamPosition*>(pcco->vpcco_GetInto());
    if (!pcco_From || !pcco_Into)
      return "token " + std::to_string(n) + " without positions";
    const size_t n_From = pcco_From->n_Get();
    const size_t n_Into = pcco_Into->n_Get();
    if (n_From < n_Next || n_Into < n_From || n_Into >= o_Input.size())
      return "token " + std::to_string(n) + " out of order";
    if (!b_Blanks(n_Next, n_From))
      return "text dropped before token " + std::to_string(n);
    std::u16string o_Expected(o_Input.substr(n_From, n_Into - n_From + 1));
    for (char16_t& u : o_Expected)
      if (CT_CharProperties::sb_IsBlank(u))
        u = u' ';
    if (pcco->vpcco_GetString()->o_GetText() != o_Expected)
      return "token " + std::to_string(n) + " differs from its input";
    n_Next = n_Into + 1;
  }
  if (!b_Blanks(n_Next, o_Input.size()))
    return "text dropped at the end";
  return {};
}
