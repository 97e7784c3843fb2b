// Helpers shared by the token tests.
#pragma once

#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Strings/String.h"

#include <string>

// A position that counts how often positions of its kind are destroyed, so
// a test can see that each is deleted exactly once.
class CT_CountedPosition : public CT_TokenStreamPosition
{
public:
  explicit CT_CountedPosition(int* pi_Deleted) : m_pi_Deleted(pi_Deleted) {}
  ~CT_CountedPosition() override { ++*m_pi_Deleted; }

private:
  int* m_pi_Deleted;
};

inline CT_Token* spco_MakeToken(std::u16string_view o_Text, CT_Token::et_Type eo_Type = CT_Token::es_Word)
{
  const CT_UString o_String(o_Text);
  CT_Token* pco_Token = new CT_Token(&o_String, nullptr, nullptr);
  pco_Token->v_SetType(eo_Type);
  return pco_Token;
}

// Fills an array from a compact description: words separated by blanks; a
// token that is a single punctuation character is PUNCT, one of digits NUM,
// "<TAG>" a predefined TAG placeable, anything else WORD.
inline void sv_FillTokens(CT_TokenArray* pco_Array, std::u16string_view o_Text)
{
  size_t n_Start = 0;
  while (n_Start < o_Text.size())
  {
    size_t n_End = o_Text.find(u' ', n_Start);
    if (n_End == std::u16string_view::npos)
      n_End = o_Text.size();
    const std::u16string_view o_Word = o_Text.substr(n_Start, n_End - n_Start);
    n_Start = n_End + 1;
    if (o_Word.empty())
      continue;
    if (o_Word == u"<TAG>")
    {
      const CT_UString o_Surface(o_Word);
      const CT_UString o_Class(u"TAG");
      pco_Array->v_Take(new CT_PredefinedToken(&o_Surface, nullptr, nullptr, &o_Class, 0));
      continue;
    }
    CT_Token::et_Type eo_Type = CT_Token::es_Word;
    if (o_Word.size() == 1 && (o_Word[0] == u'.' || o_Word[0] == u',' || o_Word[0] == u'!' || o_Word[0] == u'?'))
      eo_Type = CT_Token::es_Punct;
    else if (o_Word.find_first_not_of(u"0123456789") == std::u16string_view::npos)
      eo_Type = CT_Token::es_Num;
    pco_Array->v_Take(spco_MakeToken(o_Word, eo_Type));
  }
}

// Everything a later stage reads of the tokens, one line per token (the
// parts of an aggregate indented after it): text, type, class number,
// class name, both methods and the positions' indexes. Offsets not made
// into positions yet are read as they are (string indexes without a
// source), so that describing makes none.
inline void sv_DescribeTokens(const CT_TokenArray* pcco_Tokens, const std::string& o_Indent, std::string* po_Out)
{
  const auto n_At = [](const CT_TokenStreamPosition* pcco) {
    const auto* pcco_Index = dynamic_cast<const CT_StringTokenStreamPosition*>(pcco);
    return pcco_Index ? std::to_string(pcco_Index->n_Get()) : std::string(pcco ? "?" : "-");
  };
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n);
    const char16_t* qcuz_Class = pcco->qcuz_GetClass();
    uint32_t n_From = 0, n_Into = 0;
    const CT_TokenPositionSource* pcco_Source = nullptr;
    const std::string o_Positions = pcco->b_GetIndexes(&n_From, &n_Into, &pcco_Source) && !pcco_Source
                                      ? std::to_string(n_From) + ":" + std::to_string(n_Into)
                                      : n_At(pcco->vpcco_GetFrom()) + ":" + n_At(pcco->vpcco_GetInto());
    *po_Out += o_Indent + std::string(CT_CString(*pcco->vpcco_GetString(), 65001).o_GetText()) + " " +
               std::to_string(pcco->eo_GetType()) + "/" + std::to_string(pcco->n_GetUserType()) + " " +
               (qcuz_Class ? std::string(CT_CString(CT_UString(qcuz_Class), 65001).o_GetText()) : "-") + " " +
               std::to_string(pcco->eo_GetClassificationMethod()) + std::to_string(pcco->eo_GetTokenizationMethod()) +
               " " + o_Positions + " " + pcco->vpcco_GetType()->qccz_GetName() + "\n";
    if (pcco->vpcco_GetType() == CT_AggregateToken::spcco_GetType())
      sv_DescribeTokens(static_cast<const CT_AggregateToken*>(pcco), o_Indent + "  ", po_Out);
  }
}
