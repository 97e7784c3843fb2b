/*
 * Checks the database library's error texts and what the library reports about its own module.
 * Texts are looked up by code, formatted with a file name, then stripped of their tag again. The
 * tests share no state and can run in any order.
 */
#include "Foundation/Database/Database/DatabaseError.h"

#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(DatabaseError, EveryCodeHasATaggedTextWithOneFileName)
{
  // Codes with gaps between them are listed singly; the two loops below add the unbroken runs,
  // both ends included.
  std::vector<unsigned> an_Codes = {22,    32,    4402,  31001, 31002, 31005, 31011,
                                    31050, 31051, 32009, 32010, 32011, 32013, 32014};
  for (unsigned n = 31100; n <= 31107; ++n)
    an_Codes.push_back(n);
  for (unsigned n = 32000; n <= 32006; ++n)
    an_Codes.push_back(n);
  for (unsigned n_Code : an_Codes)
  {
    const char16_t* qcuz = CT_DatabaseError::sqcuz_GetErrorMessage(n_Code, 0);
    // ASSERT, not EXPECT: building a string from a null pointer is undefined.
    ASSERT_NE(qcuz, nullptr) << n_Code;
    const std::u16string o_Text(qcuz);
    EXPECT_EQ(o_Text.substr(0, CT_DatabaseError::so_Tag.size()), CT_DatabaseError::so_Tag) << n_Code;
    const size_t n_At = o_Text.find(u'%');
    // Must stop here too, since substr at npos throws.
    ASSERT_NE(n_At, std::u16string::npos) << n_Code;
    EXPECT_EQ(o_Text.substr(n_At, 2), u"%s") << n_Code;
    // Even an escaped "%%" would fail: the file name's "%s" must be the sole percent sign.
    EXPECT_EQ(o_Text.find(u'%', n_At + 1), std::u16string::npos) << n_Code;
    const std::u16string o_Formatted = CT_DatabaseError::so_Format(n_Code, u"/tm/legal.tmq");
    EXPECT_NE(o_Formatted.find(u"/tm/legal.tmq"), std::u16string::npos) << n_Code;
  }
  // Codes without a text give null, including 32012, which lies between codes that have one.
  for (unsigned n_Code : {0u, 31003u, 32007u, 32012u, 34000u})
    EXPECT_EQ(CT_DatabaseError::sqcuz_GetErrorMessage(n_Code, 0), nullptr) << n_Code;
}

TEST(DatabaseError, DropsOnlyTheTag)
{
  struct st_Case
  {
    std::u16string o_Text, o_Expected;
  };
  // Only the first text carries the tag; the others, the empty one included, must come back
  // unchanged.
  const st_Case aso_Cases[] = {
    {CT_DatabaseError::so_Format(31001, u"/tm/a.tmq"),
     u"the file /tm/a.tmq is in use by another user. Please try again later."},
    {u"Lingua: the word list is damaged.", u"Lingua: the word list is damaged."},  // another layer's text
    {u"Access is denied.", u"Access is denied."},
    {u"Database:no blank", u"Database:no blank"},
    {u"", u""},
  };
  for (const st_Case& so : aso_Cases)
    EXPECT_EQ(CT_DatabaseError::so_DropTag(so.o_Text), so.o_Expected);
}

TEST(DatabaseDLLMain, KnowsItsLoadedFile)
{
  const std::string o_Name = CT_DatabaseDLLMain::sqccz_GetModuleName();
  EXPECT_NE(o_Name.find("libQuelixDatabase"), std::string::npos) << o_Name;
  // Compares characters, not pointers, because the left side is a std::string.
  EXPECT_EQ(o_Name, CT_DatabaseDLLMain::spcco_GetModuleName()->qccz_GetString());
  EXPECT_NE(CT_DatabaseDLLMain::sh_GetInstance(), nullptr);
  EXPECT_EQ(CT_DatabaseDLLMain::sn_GetVersion(), 2u);
  EXPECT_EQ(CT_DatabaseDLLMain::sn_GetBuild(), 78u);
  EXPECT_EQ(CT_DatabaseDLLMain::spcco_GetVersion(), nullptr);
  EXPECT_EQ(CT_DatabaseDLLMain::spcco_GetProductVersion(), nullptr);
}
}  // namespace
