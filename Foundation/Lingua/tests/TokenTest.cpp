/*
 * Checks the token layer from the bottom up: the class table and its stored form, single tokens,
 * token arrays, aggregates and the string stream. Most tokens come from the helpers spco_MakeToken
 * and sv_FillTokens; where ownership matters, CT_CountedPosition raises a counter in the test each
 * time a position is destroyed. Such a test keeps the tokens in an inner block and reads the
 * counter after it, when their destructors have run. Arrays count their tokens from 1, while
 * stream positions count characters from 0.
 */
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/TokenTestSupport.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::u16string so_Text(const char16_t* qcuz)
{
  // A std::u16string must not be built from a null pointer, so null becomes a visible text and a
  // missing name shows up as an ordinary failed comparison.
  return qcuz ? std::u16string(qcuz) : std::u16string(u"(null)");
}
}  // namespace

// Each row is checked both ways, number to names and name to number. The find result 0 is
// ambiguous: it is the number of UNDEFINED and also the answer for a name that is not in the
// table.
TEST(TokenClass, BuiltinNumbersNamesAndExchangeNames)
{
  struct st_Case
  {
    unsigned n_Number;
    const char16_t* qcuz_Name;
    const char16_t* qcuz_Exchange;
  };
  const st_Case ao_Cases[] = {
    {0, u"UNDEFINED", u"xtkudf"}, {1, u"PREDEFINED", u"xtkpdf"}, {2, u"WORD", u"xtkwrd"},
    {3, u"ABBR", u"xtkabr"},      {4, u"ACR", u"xtkacr"},        {5, u"ALNUM", u"xtkanu"},
    {6, u"NUM", u"xtknum"},       {7, u"NRNG", u"xtkrng"},       {8, u"PUNCT", u"xtkpun"},
    {9, u"DATE", u"xtkdte"},      {10, u"TIME", u"xtktme"},      {11, u"MEASURE", u"xtkmes"},
    {12, u"PN", u"xtkprn"},       {13, u"MONEY", u"xtkmon"},     {14, u"UNKNOWN", u"xtkukn"},
  };
  const CT_TokenClass o_Classes;
  for (const st_Case& o_Case : ao_Cases)
  {
    EXPECT_EQ(so_Text(CT_TokenClass::sqcuz_BuiltinGetName(o_Case.n_Number)), o_Case.qcuz_Name);
    EXPECT_EQ(so_Text(CT_TokenClass::sqcuz_BuiltinGetTransmemName(o_Case.n_Number)), o_Case.qcuz_Exchange);
    EXPECT_EQ(o_Classes.n_FindClass(o_Case.qcuz_Name), o_Case.n_Number);
  }
  // 15 is the first number after the built-in classes, 32 the last one before the user range, and
  // 33 the first user number, which is still free in a new table. All three give null and not an
  // empty name.
  for (unsigned n : {15u, 32u, 33u})
  {
    EXPECT_EQ(o_Classes.qcuz_GetName(n), nullptr) << n;
    EXPECT_EQ(o_Classes.qcuz_GetTransmemName(n), nullptr) << n;
  }
  EXPECT_EQ(o_Classes.n_FindClass(u"word"), 0u);  // exact comparison
}

TEST(TokenClass, UserClassesAreNumberedFrom33AndNeverShadowBuiltins)
{
  CT_TokenClass o_Classes;
  // A built-in name is answered with its own number and adds no row, so the user count stays 0 and
  // the next new class still gets 33.
  EXPECT_EQ(o_Classes.n_AddClass(u"WORD", u"xyz"), 2u);
  EXPECT_EQ(o_Classes.n_UserDefinedClasses(), 0u);
  EXPECT_EQ(o_Classes.n_AddClass(u"COLOUR", nullptr), 33u);
  EXPECT_EQ(o_Classes.n_AddClass(u"SIZE", u""), 34u);
  EXPECT_EQ(o_Classes.n_AddClass(u"UNIT", u"xunit"), 35u);
  // Adding a known user class again gives back its first number; the count below stays at 3.
  EXPECT_EQ(o_Classes.n_AddClass(u"COLOUR", u"other"), 33u);
  EXPECT_EQ(o_Classes.n_UserDefinedClasses(), 3u);
  // A null or empty exchange name is replaced by "xtku" and the class's place among the user
  // classes: 33 gives xtku1, 34 gives xtku2. Class 35 brought its own name and keeps it.
  EXPECT_EQ(so_Text(o_Classes.qcuz_GetTransmemName(33)), u"xtku1");
  EXPECT_EQ(so_Text(o_Classes.qcuz_GetTransmemName(34)), u"xtku2");
  EXPECT_EQ(so_Text(o_Classes.qcuz_GetTransmemName(35)), u"xunit");
  EXPECT_EQ(so_Text(o_Classes.qcuz_GetName(34)), u"SIZE");
  EXPECT_EQ(o_Classes.qcuz_GetName(36), nullptr);
  const CT_UString o_Size(u"SIZE");
  EXPECT_EQ(o_Classes.n_FindClass(&o_Size), 34u);
  // v_Set without arguments drops the user classes, so SIZE is unknown again and the find gives 0.
  o_Classes.v_Set();
  EXPECT_EQ(o_Classes.n_FindClass(&o_Size), 0u);
}

TEST(TokenClass, StoredListRoundTripsAndKeepsNumbersPastABuiltinName)
{
  CT_TokenClass o_Classes;
  o_Classes.n_AddClass(u"COLOUR", nullptr);
  o_Classes.n_AddClass(u"UNIT", u"xunit");
  CT_Buffer o_Stored;
  CT_TokenClassBinaryIO::sv_GetUserClasses(&o_Classes, &o_Stored);
  // The stored form is one text: name, tab, exchange name, tab for each class, then a closing zero
  // character. Here that is 24 characters and the zero, two bytes each, so 50 bytes. The generated
  // name xtku1 is written out like a given one.
  const std::u16string o_Expected = u"COLOUR\txtku1\tUNIT\txunit\t";
  ASSERT_EQ(o_Stored.n_GetSize(), (o_Expected.size() + 1) * 2);
  const unsigned char* pb = static_cast<const unsigned char*>(o_Stored.pcv_GetData());
  // The low byte of each character comes first: 'C' is stored as 0x43, 0x00.
  EXPECT_EQ(pb[0], 'C');
  EXPECT_EQ(pb[1], 0);
  EXPECT_EQ(pb[o_Stored.n_GetSize() - 2], 0);

  CT_TokenClass o_Read;
  CT_TokenClassBinaryIO::sv_SetUserClasses(&o_Read, &o_Stored);
  EXPECT_EQ(o_Read.n_FindClass(u"COLOUR"), 33u);
  EXPECT_EQ(o_Read.n_FindClass(u"UNIT"), 34u);
  EXPECT_EQ(so_Text(o_Read.qcuz_GetTransmemName(34)), u"xunit");

  // A list naming a built-in class keeps that row, so the later classes keep
  // the numbers stored automata refer to; an unfinished last pair is lost.
  auto o_Buffer = [](std::u16string_view o_Text) {
    // Builds the stored bytes by hand, low byte first whatever the byte order of the machine, and
    // ends them with the two zero bytes of the closing character.
    std::string o_Bytes;
    for (char16_t u : o_Text)
    {
      o_Bytes.push_back(static_cast<char>(u & 0xFF));
      o_Bytes.push_back(static_cast<char>(u >> 8));
    }
    o_Bytes.append(2, '\0');
    return CT_Buffer(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
  };
  // A takes 33, DATE occupies row 34 and B gets 35. C has no tab after its exchange name, so its
  // pair does not count as finished.
  const CT_Buffer o_WithBuiltin = o_Buffer(u"A\txa\tDATE\txtkdte\tB\txb\tC\txc");
  // Reading replaces what the table held: COLOUR and UNIT from above are gone and the numbering
  // starts at 33 again.
  CT_TokenClassBinaryIO::sv_SetUserClasses(&o_Read, &o_WithBuiltin);
  EXPECT_EQ(o_Read.n_FindClass(u"A"), 33u);
  // The name still resolves to the built-in number 9, not to row 34, yet the row is included in
  // the count of 3 below.
  EXPECT_EQ(o_Read.n_FindClass(u"DATE"), 9u);
  EXPECT_EQ(o_Read.n_FindClass(u"B"), 35u);
  EXPECT_EQ(o_Read.n_FindClass(u"C"), 0u);
  EXPECT_EQ(o_Read.n_UserDefinedClasses(), 3u);
  // Written again, the kept row still holds its place.
  CT_Buffer o_Again;
  CT_TokenClassBinaryIO::sv_GetUserClasses(&o_Read, &o_Again);
  CT_TokenClass o_Reread;
  CT_TokenClassBinaryIO::sv_SetUserClasses(&o_Reread, &o_Again);
  EXPECT_EQ(o_Reread.n_FindClass(u"B"), 35u);

  const CT_Buffer o_Empty;
  CT_TokenClassBinaryIO::sv_GetUserClasses(&o_Reread, &o_Again);
  // An empty buffer is valid input and means a list without classes.
  CT_TokenClassBinaryIO::sv_SetUserClasses(&o_Reread, &o_Empty);
  EXPECT_EQ(o_Reread.n_UserDefinedClasses(), 0u);
  CT_TokenClassBinaryIO::sv_GetUserClasses(&o_Reread, &o_Again);
  // Without user classes just the closing zero character is written, two bytes, and the longer
  // list that the buffer held before is replaced.
  EXPECT_EQ(o_Again.n_GetSize(), 2u);
}

TEST(Token, TypeRecordsAndPrototypesExistAfterLoad)
{
  struct st_Case
  {
    const CT_Type* pcco_Type;
    const char* qccz_Name;
  };
  const st_Case ao_Cases[] = {
    {CT_Token::spcco_GetType(), "CT_Token"},
    {CT_PredefinedToken::spcco_GetType(), "CT_PredefinedToken"},
    {CT_AggregateToken::spcco_GetType(), "CT_AggregateToken"},
    {CT_TokenStreamPosition::spcco_GetType(), "CT_TokenStreamPosition"},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    EXPECT_STREQ(o_Case.pcco_Type->qccz_GetName(), o_Case.qccz_Name);
    EXPECT_NE(o_Case.pcco_Type->pv_GetPrototype(), nullptr) << o_Case.qccz_Name;
  }
  const CT_StringTokenStreamPosition o_Position(4);
  // The string position reports the type record of its base class, so this record cannot tell the
  // two apart.
  EXPECT_EQ(o_Position.vpcco_GetType(), CT_TokenStreamPosition::spcco_GetType());
}

// Start and end may be the same object, so the token may delete a position only when its other end
// no longer holds it. Three positions are made in the first block, and the counter must end at
// exactly 3.
TEST(Token, SharedPositionIsDeletedOnceWhateverHappensToItsEnds)
{
  int i_Deleted = 0;
  {
    CT_Token o_Token(nullptr, new CT_CountedPosition(&i_Deleted), nullptr);
    CT_TokenStreamPosition* pco_Shared = new CT_CountedPosition(&i_Deleted);
    o_Token.v_TakeFrom(pco_Shared);  // the old start goes
    EXPECT_EQ(i_Deleted, 1);
    o_Token.v_TakeInto(pco_Shared);                          // start and end are one object now
    o_Token.v_TakeInto(new CT_CountedPosition(&i_Deleted));  // the start still holds the shared one
    EXPECT_EQ(i_Deleted, 1);
    // The end drops the third position, which nothing else holds (count 2), and shares the start's
    // object again. The destructor then deletes that shared object once (count 3).
    o_Token.v_TakeInto(pco_Shared);
    EXPECT_EQ(i_Deleted, 2);
  }
  EXPECT_EQ(i_Deleted, 3);

  i_Deleted = 0;
  CT_TokenStreamPosition* pco_Given;
  {
    CT_TokenStreamPosition* pco_Both = new CT_CountedPosition(&i_Deleted);
    CT_Token o_Token(nullptr, pco_Both, pco_Both);
    // Giving away one end of a shared position empties both ends. Otherwise the token would keep a
    // pointer to an object that now belongs to the caller, and its destructor would delete it a
    // second time.
    pco_Given = o_Token.pco_GiveFrom();
    EXPECT_EQ(pco_Given, pco_Both);
    EXPECT_EQ(o_Token.vpcco_GetFrom(), nullptr);
    EXPECT_EQ(o_Token.vpcco_GetInto(), nullptr);
  }
  EXPECT_EQ(i_Deleted, 0);
  delete pco_Given;
  EXPECT_EQ(i_Deleted, 1);
}

// A class text set on the token comes first. When it is empty or null, the exchange name of the
// token's type is used, as xtkwrd for a word. A user-defined type has no such name, so the result
// is null and callers must be ready for it.
TEST(Token, ClassNameFallsBackToTheBuiltinExchangeName)
{
  std::unique_ptr<CT_Token> pco_Token(spco_MakeToken(u"house"));
  EXPECT_EQ(so_Text(pco_Token->qcuz_GetClass()), u"xtkwrd");
  pco_Token->v_SetClass(u"COLOUR");
  EXPECT_EQ(so_Text(pco_Token->qcuz_GetClass()), u"COLOUR");
  pco_Token->v_SetClass(u"");
  EXPECT_EQ(so_Text(pco_Token->qcuz_GetClass()), u"xtkwrd");
  pco_Token->v_SetType(CT_Token::es_UserDefined);
  EXPECT_EQ(pco_Token->qcuz_GetClass(), nullptr);
  const CT_UString o_Class(u"SIZE");
  pco_Token->v_SetClass(&o_Class);
  EXPECT_EQ(so_Text(pco_Token->qcuz_GetClass()), u"SIZE");
  // The cast selects the overload that takes a CT_UString; a bare nullptr would not name one.
  pco_Token->v_SetClass(static_cast<const CT_UString*>(nullptr));
  EXPECT_EQ(pco_Token->qcuz_GetClass(), nullptr);
}

// For predefined tokens, similarity looks at the class name and number but not at the text: <a>
// and <b> of class TAG, number 3, are similar but not equal. Another number or name breaks both
// relations.
TEST(Token, EqualityAndSimilarity)
{
  const CT_UString o_Tag(u"TAG");
  const CT_UString o_Field(u"FIELD");
  const CT_UString o_A(u"<a>");
  const CT_UString o_B(u"<b>");
  auto pco_Predefined = [](const CT_UString* pcco_Text, const CT_UString* pcco_Class, unsigned n_Number) {
    return std::unique_ptr<CT_Token>(new CT_PredefinedToken(pcco_Text, nullptr, nullptr, pcco_Class, n_Number));
  };
  // Makes a predefined token whose class text really is null: with the user-defined type there is
  // no built-in name to fall back on. Comparing two such tokens must cope with null on either
  // side.
  auto pco_NullClass = [&](const CT_UString* pcco_Text, unsigned n_Number) {
    std::unique_ptr<CT_Token> pco = pco_Predefined(pcco_Text, nullptr, n_Number);
    pco->v_SetType(CT_Token::es_UserDefined);
    pco->v_SetUserType(n_Number);
    return pco;
  };
  struct st_Case
  {
    const char* qccz_What;
    std::unique_ptr<CT_Token> pco_1, pco_2;
    bool b_Equal, b_Similar;
  };
  st_Case ao_Cases[] = {
    {"same word", std::unique_ptr<CT_Token>(spco_MakeToken(u"house")),
     std::unique_ptr<CT_Token>(spco_MakeToken(u"house")), true, true},
    {"word and number", std::unique_ptr<CT_Token>(spco_MakeToken(u"12")),
     std::unique_ptr<CT_Token>(spco_MakeToken(u"12", CT_Token::es_Num)), false, false},
    {"token and predefined", std::unique_ptr<CT_Token>(spco_MakeToken(u"<a>", CT_Token::es_Predefined)),
     pco_Predefined(&o_A, nullptr, 0), false, false},
    {"same tag class, other text", pco_Predefined(&o_A, &o_Tag, 3), pco_Predefined(&o_B, &o_Tag, 3), false, true},
    {"other class number", pco_Predefined(&o_A, &o_Tag, 3), pco_Predefined(&o_A, &o_Tag, 4), false, false},
    {"other class name", pco_Predefined(&o_A, &o_Tag, 3), pco_Predefined(&o_A, &o_Field, 3), false, false},
    {"no class names", pco_Predefined(&o_A, nullptr, 0), pco_Predefined(&o_B, nullptr, 0), false, true},
    {"both class texts null", pco_NullClass(&o_A, 40), pco_NullClass(&o_A, 40), true, true},
    {"one class text null", pco_NullClass(&o_A, 40), pco_Predefined(&o_A, &o_Tag, 40), false, false},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    EXPECT_EQ(o_Case.pco_1->vb_IsEqual(o_Case.pco_2.get()), o_Case.b_Equal) << o_Case.qccz_What;
    EXPECT_EQ(o_Case.pco_1->vb_IsSimilar(o_Case.pco_2.get()), o_Case.b_Similar) << o_Case.qccz_What;
    // Equality is asked from the other side too, since the two tokens may be of different C++
    // classes with different overrides.
    EXPECT_EQ(o_Case.pco_2->vb_IsEqual(o_Case.pco_1.get()), o_Case.b_Equal) << o_Case.qccz_What;
  }
}

TEST(Token, Capitalized)
{
  // The first character decides: "3D" is not capitalized although a capital follows, an empty text
  // is not either, and the capital may lie outside ASCII.
  const std::pair<std::u16string_view, bool> ao_Cases[] = {
    {u"House", true}, {u"house", false}, {u"", false}, {u"3D", false}, {u"Ärger", true}};
  for (const auto& [o_Text, b_Expected] : ao_Cases)
    EXPECT_EQ(std::unique_ptr<CT_Token>(spco_MakeToken(o_Text))->b_IsCapitalized(), b_Expected);
}

// The array's text is what the last v_Update built from the tokens. The separator is a blank
// unless set otherwise, and 0 means that nothing is put between the texts.
TEST(TokenArray, UpdateJoinsTextsWithTheSeparator)
{
  CT_TokenArray o_Array;
  o_Array.v_Update();
  EXPECT_EQ(o_Array.pcco_GetString()->o_GetText(), u"");
  sv_FillTokens(&o_Array, u"New York");
  o_Array.v_Update();
  EXPECT_EQ(o_Array.pcco_GetString()->o_GetText(), u"New York");
  o_Array.v_SetTokenSeparator(0);
  o_Array.v_Update();
  EXPECT_EQ(o_Array.pcco_GetString()->o_GetText(), u"NewYork");

  // TakeAt inserts and moves the others back: the array becomes in, New, York. That is why York is
  // found at 3 below; replacing the first token would have left just two.
  o_Array.v_TakeAt(spco_MakeToken(u"in"), 1);
  EXPECT_EQ(o_Array.pcco_GetAt(1)->vpcco_GetString()->o_GetText(), u"in");
  std::unique_ptr<CT_Token> pco_Given(o_Array.pco_GiveAt(3));
  EXPECT_EQ(pco_Given->vpcco_GetString()->o_GetText(), u"York");
  o_Array.v_RemoveAt(1);
  EXPECT_EQ(o_Array.n_GetCount(), 1u);
  EXPECT_EQ(o_Array.pcco_GetAt(2), nullptr);
}

TEST(TokenArray, MeltJoinsTwoTokensAndKeepsTheirOuterPositions)
{
  int i_Deleted = 0;
  {
    CT_TokenArray o_Array;
    const CT_UString o_New(u"New");
    const CT_UString o_York(u"York");
    CT_TokenStreamPosition* pco_P1 = new CT_CountedPosition(&i_Deleted);
    CT_TokenStreamPosition* pco_P2 = new CT_CountedPosition(&i_Deleted);
    o_Array.v_Take(new CT_Token(&o_New, pco_P1, pco_P1));
    o_Array.v_Take(new CT_Token(&o_York, pco_P2, pco_P2));
    for (unsigned n = 1; n <= 2; ++n)
      const_cast<CT_Token*>(o_Array.pcco_GetAt(n))->v_SetType(CT_Token::es_Word);

    // b_Melt(n) joins token n with the one after it, so the last token has no partner and the call
    // is refused.
    EXPECT_FALSE(o_Array.b_Melt(2));
    ASSERT_TRUE(o_Array.b_Melt(1));
    // The melted token takes its start from the first token and its end from the second. Each
    // position was both ends of its old token, so a melt that deleted the old tokens with their
    // positions would show here.
    EXPECT_EQ(i_Deleted, 0);
    ASSERT_EQ(o_Array.n_GetCount(), 1u);
    const CT_Token* pcco_Melted = o_Array.pcco_GetAt(1);
    EXPECT_EQ(pcco_Melted->vpcco_GetString()->o_GetText(), u"New York");
    EXPECT_EQ(pcco_Melted->eo_GetType(), CT_Token::es_Word);
    EXPECT_EQ(pcco_Melted->vpcco_GetFrom(), pco_P1);
    EXPECT_EQ(pcco_Melted->vpcco_GetInto(), pco_P2);
    EXPECT_EQ(pcco_Melted->vpcco_GetType(), CT_Token::spcco_GetType());
    EXPECT_EQ(o_Array.pcco_GetString()->o_GetText(), u"");  // the array's text is not touched
  }
  EXPECT_EQ(i_Deleted, 2);

  // Refused next to placeables and user classes; dates melt into a plain token.
  CT_TokenArray o_Array(0);
  // The array is made with separator 0, so the melted dates read "12" and not "1 2". The tokens
  // are numbered a 1, <TAG> 2, b 3, c 4, d 5, "1" 6 and "2" 7.
  sv_FillTokens(&o_Array, u"a <TAG> b c d 1 2");
  const_cast<CT_Token*>(o_Array.pcco_GetAt(4))->v_SetType(CT_Token::es_UserDefined);
  // Each pair has a barred token on one side: <TAG> in pairs 1 and 2, the user-defined c in pairs
  // 3 and 4. The refused calls leave the array as it is, so the numbers 6 and 7 below still fit.
  for (unsigned n : {1u, 2u, 3u, 4u})
    EXPECT_FALSE(o_Array.b_Melt(n)) << n;
  const_cast<CT_Token*>(o_Array.pcco_GetAt(6))->v_SetType(CT_Token::es_Date);
  const_cast<CT_Token*>(o_Array.pcco_GetAt(7))->v_SetType(CT_Token::es_Date);
  ASSERT_TRUE(o_Array.b_Melt(6));
  EXPECT_EQ(o_Array.pcco_GetAt(6)->vpcco_GetString()->o_GetText(), u"12");
  EXPECT_EQ(o_Array.pcco_GetAt(6)->eo_GetType(), CT_Token::es_Date);
  EXPECT_EQ(so_Text(o_Array.pcco_GetAt(6)->qcuz_GetClass()), u"xtkdte");
}

TEST(TokenArray, SurfaceFormsCountInsideAggregates)
{
  CT_TokenArray o_Array;
  sv_FillTokens(&o_Array, u"one two");
  CT_AggregateToken* pco_Group = new CT_AggregateToken();
  sv_FillTokens(pco_Group, u"12 May 2024");
  o_Array.v_Take(pco_Group);
  // The aggregate counts through its parts and not as a form of its own: one, two, 12, May and
  // 2024 make 5.
  EXPECT_EQ(o_Array.n_SurfaceForms(), 5u);
}

// The array's own check: sound arrays (nested ones too) pass; a missing
// token, a token held twice, an aggregate inside itself and a type outside
// the list are caught. Each damage is undone before the arrays delete their
// tokens.
TEST(TokenArray, ValidityCheckCatchesDamagedArrays)
{
  CT_TokenArray o_Array;
  sv_FillTokens(&o_Array, u"one two");
  CT_AggregateToken* pco_Group = new CT_AggregateToken();
  sv_FillTokens(pco_Group, u"12 May");
  o_Array.v_Take(pco_Group);
  EXPECT_TRUE(o_Array.b_IsValid());

  CT_Token* pco_One = const_cast<CT_Token*>(o_Array.pcco_GetAt(1));
  pco_Group->v_Take(pco_One);
  EXPECT_FALSE(o_Array.b_IsValid()) << "a token held twice";
  // The returned pointer is dropped on purpose: the outer array still owns this token, and without
  // taking it out here both arrays would delete it.
  pco_Group->pco_GiveAt(pco_Group->n_GetCount());

  // The check has to notice the cycle while it walks down into aggregates, or it would never
  // return.
  pco_Group->v_Take(pco_Group);
  EXPECT_FALSE(o_Array.b_IsValid()) << "an aggregate inside itself";
  pco_Group->pco_GiveAt(pco_Group->n_GetCount());

  pco_One->v_SetType(static_cast<CT_Token::et_Type>(CT_Token::es_UserDefined + 1));
  EXPECT_FALSE(o_Array.b_IsValid()) << "a type outside the list";
  pco_One->v_SetType(CT_Token::es_Word);
  EXPECT_TRUE(o_Array.b_IsValid());

  // A slot without a token stays (nothing gives it back); the array is
  // destroyed with it.
  CT_TokenArray o_WithHole;
  o_WithHole.v_Take(nullptr);
  EXPECT_FALSE(o_WithHole.b_IsValid()) << "a slot without a token";
}

TEST(AggregateToken, PositionsTextAndEquality)
{
  CT_AggregateToken o_Empty;
  EXPECT_EQ(o_Empty.vpcco_GetFrom(), nullptr);
  EXPECT_EQ(o_Empty.vpcco_GetInto(), nullptr);
  EXPECT_EQ(o_Empty.vpcco_GetString()->o_GetText(), u"");
  EXPECT_EQ(o_Empty.eo_GetTokenizationMethod(), CT_Token::es_Grouped);

  int i_Deleted = 0;
  {
    CT_AggregateToken* pco_Group = new CT_AggregateToken();
    CT_TokenStreamPosition* pco_First = new CT_CountedPosition(&i_Deleted);
    CT_TokenStreamPosition* pco_Last = new CT_CountedPosition(&i_Deleted);
    const CT_UString o_Day(u"12");
    const CT_UString o_Month(u"May");
    pco_Group->v_Take(new CT_Token(&o_Day, pco_First, pco_First));
    pco_Group->v_Take(new CT_Token(&o_Month, pco_Last, pco_Last));
    pco_Group->v_SetType(CT_Token::es_Date);
    // An aggregate answers from its parts: the start of the first, the end of the last, and their
    // texts joined by a blank, here without a call to v_Update.
    EXPECT_EQ(pco_Group->vpcco_GetFrom(), pco_First);
    EXPECT_EQ(pco_Group->vpcco_GetInto(), pco_Last);
    EXPECT_EQ(pco_Group->vpcco_GetString()->o_GetText(), u"12 May");

    CT_AggregateToken o_Other;
    sv_FillTokens(&o_Other, u"12 May");
    o_Other.v_SetType(CT_Token::es_Date);
    // The parts of o_Other have no positions, so equality does not depend on them.
    EXPECT_TRUE(pco_Group->vb_IsEqual(&o_Other));
    o_Other.v_SetType(CT_Token::es_Time);
    EXPECT_FALSE(pco_Group->vb_IsSimilar(&o_Other));
    const CT_UString o_Text(u"12 May");
    CT_Token o_Plain(&o_Text, nullptr, nullptr);
    o_Plain.v_SetType(CT_Token::es_Date);
    // The same text and type are not enough: a plain token is not equal to an aggregate.
    EXPECT_FALSE(pco_Group->vb_IsEqual(&o_Plain));

    CT_Token* pco_AsToken = pco_Group;
    EXPECT_EQ(pco_AsToken->vpv_IsKindOf(CT_Token::spcco_GetType()), pco_AsToken);
    // Deleting through the base pointer must still run the aggregate's destructor, which deletes
    // the parts and with them both counted positions.
    delete pco_AsToken;
  }
  EXPECT_EQ(i_Deleted, 2);
}

TEST(StringTokenStream, StreamsCharactersWithTheirIndexes)
{
  CT_StringTokenStream o_Unset;
  char16_t u = u'x';
  CT_Token* pco_Token = nullptr;
  // A stream without a string is at its end from the start; it returns null and leaves the
  // character untouched.
  EXPECT_EQ(o_Unset.vpco_GetNext(&u, &pco_Token), nullptr);
  EXPECT_EQ(u, u'x');

  const CT_UString o_Empty;
  CT_StringTokenStream o_Stream(&o_Empty);
  EXPECT_EQ(o_Stream.vpco_GetNext(&u, &pco_Token), nullptr);

  const CT_UString o_Abc(u"abc");
  o_Stream.v_Set(&o_Abc);
  for (unsigned n = 0; n < 3; ++n)
  {
    pco_Token = spco_MakeToken(u"sentinel");
    // Takes ownership before the call, because vpco_GetNext overwrites pco_Token with null for a
    // plain character and the sentinel would otherwise be lost.
    std::unique_ptr<CT_Token> pco_Sentinel(pco_Token);
    std::unique_ptr<CT_TokenStreamPosition> pco_Position(o_Stream.vpco_GetNext(&u, &pco_Token));
    ASSERT_NE(pco_Position, nullptr);
    EXPECT_EQ(static_cast<CT_StringTokenStreamPosition*>(pco_Position.get())->n_Get(), n);
    EXPECT_EQ(u, o_Abc[n]);
    EXPECT_EQ(pco_Token, nullptr);
  }
  EXPECT_EQ(o_Stream.vpco_GetNext(&u, &pco_Token), nullptr);
  // The end is lasting: asking again gives null again, until v_Set starts the stream on a new
  // text.
  EXPECT_EQ(o_Stream.vpco_GetNext(&u, &pco_Token), nullptr);

  const CT_UString o_Z(u"z");
  o_Stream.v_Set(&o_Z);
  std::unique_ptr<CT_TokenStreamPosition> pco_Again(o_Stream.vpco_GetNext(&u, &pco_Token));
  ASSERT_NE(pco_Again, nullptr);
  EXPECT_EQ(u, u'z');
}
