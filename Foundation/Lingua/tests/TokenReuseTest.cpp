// Tokens that keep their positions as string indexes, and tokens a
// tokenizer reuses from the array it fills: what a caller holds stays what
// it was.
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
unsigned sn_Index(const CT_TokenStreamPosition* pcco)
{
  return pcco ? static_cast<const CT_StringTokenStreamPosition*>(pcco)->n_Get() : ~0u;
}

// Text and positions of every token, "text@from-into" joined by blanks.
std::string so_Tokens(const CT_TokenArray& o)
{
  std::string o_Out;
  for (unsigned n = 1; n <= o.n_GetCount(); ++n)
  {
    const CT_Token* pcco = o.pcco_GetAt(n);
    for (const char16_t u : pcco->vpcco_GetString()->o_GetText())
      o_Out += static_cast<char>(u);
    o_Out += '@';
    o_Out += std::to_string(sn_Index(pcco->vpcco_GetFrom()));
    o_Out += '-';
    o_Out += std::to_string(sn_Index(pcco->vpcco_GetInto()));
    o_Out += ' ';
  }
  return o_Out;
}
}  // namespace

TEST(TokenIndexes, PositionsAreMadeWhenFirstNeeded)
{
  // One character: one object for both ends, as a one-item token has.
  CT_Token o_One(u"x");
  o_One.v_SetIndexes(4, 4);
  const CT_TokenStreamPosition* pcco_From = o_One.vpcco_GetFrom();
  EXPECT_EQ(sn_Index(pcco_From), 4u);
  EXPECT_EQ(o_One.vpcco_GetInto(), pcco_From);
  EXPECT_EQ(o_One.vpcco_GetFrom(), pcco_From) << "made once";

  // Giving an end away before anyone asked: the shared object goes, both
  // ends are empty, nothing is deleted twice.
  CT_Token o_Given(u"y");
  o_Given.v_SetIndexes(7, 7);
  std::unique_ptr<CT_TokenStreamPosition> po_Given(o_Given.pco_GiveInto());
  EXPECT_EQ(sn_Index(po_Given.get()), 7u);
  EXPECT_EQ(o_Given.vpcco_GetFrom(), nullptr);

  // Two characters: two objects; replacing one end keeps the other.
  CT_Token o_Two(u"ab");
  o_Two.v_SetIndexes(2, 3);
  o_Two.v_TakeInto(new CT_StringTokenStreamPosition(9));
  EXPECT_EQ(sn_Index(o_Two.vpcco_GetFrom()), 2u);
  EXPECT_EQ(sn_Index(o_Two.vpcco_GetInto()), 9u);

  // Indexes replace positions held, and reuse drops them with the rest.
  o_Two.v_SetIndexes(5, 6);
  EXPECT_EQ(sn_Index(o_Two.vpcco_GetInto()), 6u);
  o_Two.v_SetType(CT_Token::es_Word);
  o_Two.v_SetClass(u"NAME");
  o_Two.v_SetClassificationMethod(CT_Token::es_ByDefault);
  o_Two.v_Reuse(u"cd");
  EXPECT_TRUE(*o_Two.vpcco_GetString() == u"cd");
  EXPECT_EQ(o_Two.vpcco_GetFrom(), nullptr);
  EXPECT_EQ(o_Two.vpcco_GetInto(), nullptr);
  EXPECT_EQ(o_Two.eo_GetType(), CT_Token::es_Undefined);
  EXPECT_EQ(o_Two.eo_GetClassificationMethod(), CT_Token::es_NotClassified);
  EXPECT_EQ(o_Two.qcuz_GetClass(), CT_Token(u"").qcuz_GetClass());
}

TEST(TokenReuse, ReusedArrayLeavesWhatTheCallerHoldsAlone)
{
  CT_Tokenizer o_Tokenizer;
  CT_TokenArray o_Tokens;
  const CT_UString o_First(u"alpha, beta gamma");
  CT_StringTokenStream o_Stream(&o_First);
  ASSERT_EQ(o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream), 4u);
  EXPECT_EQ(so_Tokens(o_Tokens), "alpha@0-4 ,@5-5 beta@7-10 gamma@12-16 ");
  // A copy of a token's text, and a token taken out of the array.
  const CT_UString o_Copy(*o_Tokens.pcco_GetAt(1)->vpcco_GetString());
  const std::unique_ptr<CT_Token> po_Taken(o_Tokens.pco_GiveAt(3));

  // Shorter and longer texts than before, into the same array.
  const CT_UString o_Second(u"x  delta-epsilonzeta");
  o_Stream.v_Set(&o_Second);
  ASSERT_EQ(o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream), 4u);
  EXPECT_EQ(so_Tokens(o_Tokens), "x@0-0 delta@3-7 -@8-8 epsilonzeta@9-19 ");
  EXPECT_TRUE(*o_Tokens.pcco_GetString() == u"x  delta-epsilonzeta");
  EXPECT_TRUE(o_Copy == u"alpha");
  EXPECT_TRUE(*po_Taken->vpcco_GetString() == u"beta");
  EXPECT_EQ(sn_Index(po_Taken->vpcco_GetFrom()), 7u);

  // The same as a new array gets.
  CT_TokenArray o_Fresh;
  o_Stream.v_Set(&o_Second);
  o_Tokenizer.n_Tokenize(&o_Fresh, &o_Stream);
  EXPECT_EQ(so_Tokens(o_Fresh), so_Tokens(o_Tokens));
}
