/*
 * Exercises fixed standard classes, classes defined by a member string or a function, and a hash
 * set that finds named classes by their text. Membership tests carry a case flag: with 0 the
 * character must belong as it stands, with 1 it also belongs when its other case does.
 */
#include "Foundation/Lingua/FSA/CharClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using SC = CT_StandardCharClass;

TEST(CharClass, StandardNamesAndNumbers)
{
  // Names compare exactly, case included, and an unknown name gives es_None rather than an error.
  EXPECT_EQ(SC::seo_FindClass(u"Alpha"), SC::es_None);
  EXPECT_EQ(SC::seo_FindClass(u"alpha"), SC::es_Alpha);
  EXPECT_EQ(SC::seo_FindClass(u"so"), SC::es_So);
  EXPECT_EQ(SC::seo_FindClass(u"xdigits"), SC::es_None);
  EXPECT_EQ(std::u16string(SC::qcuz_ClassName(SC::es_None)), u"UNKNOWN");
  EXPECT_EQ(std::u16string(SC::qcuz_ClassName(SC::es_Lt)), u"lt");
  // Each number below es_None must survive the trip to its name and back, so no two of these
  // classes may share a name.
  for (unsigned n = 0; n < SC::es_None; ++n)
    EXPECT_EQ(SC::seo_FindClass(SC::qcuz_ClassName(static_cast<SC::et_Class>(n))), n);
}

TEST(CharClass, StandardMembership)
{
  const struct
  {
    SC::et_Class eo_Class;
    char16_t u;
    bool b_Plain, b_Folded;
  } aso_Cases[] = {
    {SC::es_Lower, u'a', true, true},  {SC::es_Lower, u'A', false, true},     {SC::es_Upper, u'a', false, true},
    {SC::es_Lu, u'A', true, true},     {SC::es_Lu, u'a', false, true},        {SC::es_Ll, u'A', false, true},
    {SC::es_Digit, u'7', true, true},  {SC::es_Digit, u'\u0663', true, true}, {SC::es_Digit, u'x', false, false},
    {SC::es_XDigit, u'f', true, true}, {SC::es_Space, u' ', true, true},      {SC::es_Punct, u'!', true, true},
    {SC::es_Alnum, u'q', true, true},  {SC::es_Cntrl, u'\n', true, true},     {SC::es_Zs, u' ', true, true},
    {SC::es_Nd, u'5', true, true},     {SC::es_Sc, u'$', true, true},         {SC::es_Alpha, u'1', false, false},
    {SC::es_None, u'a', false, false},
  };
  // b_Plain is checked through the static function with flag 0, b_Folded through an object with
  // flag 1. For es_Lower, 'A' fails the first and passes the second, because 'a' is a member.
  for (const auto& so : aso_Cases)
  {
    EXPECT_EQ(SC::sb_IsMember(so.eo_Class, so.u, 0), so.b_Plain) << so.eo_Class << " " << int(so.u);
    EXPECT_EQ(SC(so.eo_Class).vb_IsMember(so.u, 1), so.b_Folded) << so.eo_Class << " " << int(so.u);
  }
  // A number outside the enumeration answers false, even for a letter with case ignored.
  EXPECT_FALSE(SC::sb_IsMember(static_cast<SC::et_Class>(200), u'a', 1));
}

TEST(CharClass, UserDefinedMembersAndCase)
{
  const CT_UString o_AB(u"ab");
  CT_UserDefinedCharClass o_Class(&o_AB);
  EXPECT_TRUE(o_Class.vb_IsMember(u'a', 0));
  EXPECT_FALSE(o_Class.vb_IsMember(u'A', 0));
  EXPECT_TRUE(o_Class.vb_IsMember(u'A', 1));
  EXPECT_FALSE(o_Class.vb_IsMember(u'1', 0));
  EXPECT_FALSE(o_Class.vb_IsMember(u'1', 1));

  o_Class.v_AddMember(u'a');
  // Adding a single character skips one already present, while adding a string appends it
  // unchecked: "ab" plus "aa" becomes "abaa".
  EXPECT_EQ(o_Class.pcco_GetMembers()->o_GetText(), u"ab");
  const CT_UString o_AA(u"aa");
  o_Class.v_AddMembers(&o_AA);
  EXPECT_EQ(o_Class.pcco_GetMembers()->o_GetText(), u"abaa");

  o_Class.v_Set([](char16_t u) { return static_cast<int>(u == u'7'); });
  // A function alone counts as having members, with no member string set.
  EXPECT_TRUE(o_Class.b_HasMembers());
  EXPECT_TRUE(o_Class.vb_IsMember(u'7', 0));
  EXPECT_FALSE(o_Class.vb_IsMember(u'a', 0));  // the members went with the reset
  o_Class.v_Set();
  EXPECT_FALSE(o_Class.b_HasMembers());
}

TEST(CharClass, SetFindsClassesByName)
{
  const CT_UString o_Vowels(u"vowels"), o_Digits(u"digits"), o_Other(u"other");
  // The test owns the classes and hands the set bare pointers. The set is declared after them, so
  // it is destroyed first, while they still exist.
  std::unique_ptr<CT_NamedCharClass> pco_Vowels(new CT_NamedCharClass(&o_Vowels));
  std::unique_ptr<CT_NamedCharClass> pco_Digits(new CT_NamedCharClass(&o_Digits));
  const CT_UString o_Aeiou(u"aeiou");
  pco_Vowels->v_SetMembers(&o_Aeiou);

  CT_CharClassSet o_Set;
  EXPECT_EQ(o_Set.pcco_GetHashTable()->n_GetBucketCount(), 13u);
  EXPECT_TRUE(o_Set.b_Insert(pco_Vowels.get()));
  EXPECT_TRUE(o_Set.b_Insert(pco_Digits.get()));
  EXPECT_FALSE(o_Set.b_Insert(pco_Vowels.get()));
  const CT_UString o_Lookup(u"vowels");  // another string of the same text
  ASSERT_EQ(o_Set.pcco_Get(&o_Lookup), pco_Vowels.get());
  EXPECT_TRUE(o_Set.pcco_Get(&o_Lookup)->vb_IsMember(u'E', 1));
  EXPECT_EQ(o_Set.pcco_Get(&o_Other), nullptr);
  EXPECT_TRUE(o_Set.b_Remove(pco_Vowels.get()));
  EXPECT_EQ(o_Set.pcco_Get(&o_Lookup), nullptr);
  EXPECT_EQ(o_Set.pcco_Get(&o_Digits), pco_Digits.get());
}
