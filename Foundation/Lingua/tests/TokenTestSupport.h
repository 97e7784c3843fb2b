// Helpers shared by the token tests.
#pragma once

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"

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
