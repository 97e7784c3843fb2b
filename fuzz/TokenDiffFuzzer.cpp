// Fuzz target for token diff and word compare on random token arrays.
//
// The first byte splits the rest into two arrays; each byte picks a token
// (its low five bits a text, its high three bits a type). Both runs, with
// and without word tools, must rate within 0..100, identical arrays 100,
// and the statuses must pass the result's own check (CT_TokenDiff::b_IsValid:
// every token decided, only equal tokens aligned, partners named both ways).
// One diff object kept across all inputs (its kept words and word pair
// scores warm) must give what a fresh object gives: value, penalty sum,
// statuses and partners.
#include "FuzzSupport.h"
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/Compare/WordTools.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
const char16_t* const saqcuz_Texts[32] = {
  u"a",    u"of", u"the", u"cat",  u"house", u"houses", u"housing", u"House", u"Tree", u"tree",       u"12",
  u"12.5", u".",  u",",   u"!",    u"abc",   u"xabc",   u"unhappy", u"happy", u"Été",  u"été",        u"running",
  u"run",  u"in", u"New", u"York", u"<b>",   u"</b>",   u"",        u"ab",    u"ba",   u"aaaaaaaaaa",
};

// Stems by cutting a final "s" or "ing"; "un" is a prefix.
class CT_SimpleTools : public CT_WordTools
{
public:
  CT_UString* vpco_Stem(const CT_UString* pcco_Word) const override
  {
    std::u16string_view o = pcco_Word->o_GetText();
    if (o.ends_with(u"ing") && o.size() > 4)
      o.remove_suffix(3);
    else if (o.ends_with(u"s") && o.size() > 2)
      o.remove_suffix(1);
    return new CT_UString(o);
  }
  unsigned vn_HasPrefix(const CT_UString* pcco_Word) const override
  {
    return pcco_Word->o_GetText().starts_with(u"un") && pcco_Word->vn_GetLength() > 2 ? 2 : 0;
  }
};

CT_Token* spco_Token(uint8_t b)
{
  const CT_UString o_Text(saqcuz_Texts[b & 31]);
  static const CT_Token::et_Type saeo_Types[8] = {CT_Token::es_Word,    CT_Token::es_Word,      CT_Token::es_Word,
                                                  CT_Token::es_Punct,   CT_Token::es_Num,       CT_Token::es_Alnum,
                                                  CT_Token::es_Unknown, CT_Token::es_Predefined};
  if (b >> 5 == 7)
  {
    const CT_UString o_Class(b & 1 ? u"TAG" : u"FIELD");
    return new CT_PredefinedToken(&o_Text, nullptr, nullptr, &o_Class, b & 2);
  }
  CT_Token* pco_Token = new CT_Token(&o_Text, nullptr, nullptr);
  pco_Token->v_SetType(saeo_Types[b >> 5]);
  return pco_Token;
}

void sv_CheckDiff(const CT_TokenArray& o_1, const CT_TokenArray& o_2, const CT_WordTools* pcco_Tools, bool b_Same)
{
  CT_TokenDiff o_Diff(&o_1, &o_2, pcco_Tools);
  const unsigned n_Value = o_Diff.n_Diff();
  sv_Check(n_Value <= 100);
  if (b_Same)
    sv_Check(n_Value == 100);
  sv_Check(o_Diff.b_IsValid());

  static CT_TokenDiff so_Kept;
  so_Kept.v_Set(&o_1, &o_2, pcco_Tools);
  sv_Check(so_Kept.n_Diff() == n_Value);
  sv_Check(so_Kept.n_GetPenaltySum() == o_Diff.n_GetPenaltySum());
  for (unsigned n = 1; n <= o_1.n_GetCount(); ++n)
  {
    unsigned n_Fresh = 0;
    unsigned n_Warm = 0;
    sv_Check(so_Kept.eo_GetDiff1At(n, &n_Warm) == o_Diff.eo_GetDiff1At(n, &n_Fresh) && n_Warm == n_Fresh);
  }
  for (unsigned n = 1; n <= o_2.n_GetCount(); ++n)
  {
    unsigned n_Fresh = 0;
    unsigned n_Warm = 0;
    sv_Check(so_Kept.eo_GetDiff2At(n, &n_Warm) == o_Diff.eo_GetDiff2At(n, &n_Fresh) && n_Warm == n_Fresh);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > 4096)
    return 0;
  const size_t n_Split = 1 + data[0] % size;
  CT_TokenArray o_1;
  CT_TokenArray o_2;
  CT_TokenArray o_Copy;
  for (size_t n = 1; n < size; ++n)
  {
    (n < n_Split ? o_1 : o_2).v_Take(spco_Token(data[n]));
    if (n < n_Split)
      o_Copy.v_Take(spco_Token(data[n]));
  }
  // Kept across inputs, so that the kept diff object keeps its words.
  static const CT_SimpleTools o_Tools;
  sv_CheckDiff(o_1, o_2, nullptr, false);
  sv_CheckDiff(o_1, o_2, &o_Tools, false);
  sv_CheckDiff(o_1, o_Copy, nullptr, true);

  for (unsigned n = 1; n < o_1.n_GetCount() && n < 16; ++n)
  {
    const CT_UString* pcco_1 = o_1.pcco_GetAt(n)->vpcco_GetString();
    const CT_UString* pcco_2 = o_1.pcco_GetAt(n + 1)->vpcco_GetString();
    sv_Check(CT_WordCompare::sn_Diff(pcco_1, pcco_2, nullptr) <= 100);
    sv_Check(CT_WordCompare::sn_Diff(pcco_1, pcco_2, &o_Tools) <= 100);
    sv_Check(CT_WordCompare::sn_Diff(pcco_1, pcco_1, &o_Tools) == 100);
  }
  return 0;
}
