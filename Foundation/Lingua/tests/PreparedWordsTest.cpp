#include "Foundation/Lingua/Compare/PreparedWords.h"
#include "Foundation/Lingua/tests/WordToolsDouble.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Words are prepared once and found again by text, also after the table has
// grown past its first size within one diff; a hash shared by two texts, or
// one text with and without the tools, never hands out the other's word.
TEST(PreparedWords, FindsEachWordAgainAcrossGrowthAndSharedHashes)
{
  const CT_WordToolsDouble o_Tools({{u"houses", u"hous"}}, {});
  CT_PreparedWords o_Words;
  o_Words.v_Begin(&o_Tools);
  // More words than the table keeps between diffs: it grows during this one.
  std::vector<CT_UString> ao_Texts;
  for (unsigned n = 0; n < CT_PreparedWords::sn_MaxWords + 500; ++n)
  {
    std::u16string o_Text(u"w");
    o_Text += static_cast<char16_t>(u'a' + n % 26);
    o_Text += static_cast<char16_t>(0x4E00 + n);
    ao_Texts.emplace_back(o_Text);
  }
  std::vector<const CT_WordCompare::st_Prepared*> apcso;
  // Every third word shares hash 7, as a collision of the caller's hash would.
  auto n_Hash = [](unsigned n) { return n % 3 == 0 ? 7u : 1000u + n; };
  for (unsigned n = 0; n < ao_Texts.size(); ++n)
    apcso.push_back(&o_Words.cso_Get(&ao_Texts[n], n_Hash(n), true));
  const unsigned n_Stems = o_Tools.n_GetStemCalls();
  EXPECT_EQ(n_Stems, ao_Texts.size());
  for (unsigned n = 0; n < ao_Texts.size(); ++n)
  {
    const CT_WordCompare::st_Prepared& cso = o_Words.cso_Get(&ao_Texts[n], n_Hash(n), true);
    ASSERT_EQ(&cso, apcso[n]) << n;
    ASSERT_EQ(cso.o_Word, ao_Texts[n].o_GetText()) << n;
  }
  EXPECT_EQ(o_Tools.n_GetStemCalls(), n_Stems);

  // The same text without the tools is a word of its own, not stemmed.
  const CT_UString o_Houses(u"houses");
  const CT_WordCompare::st_Prepared& cso_With = o_Words.cso_Get(&o_Houses, 42, true);
  const CT_WordCompare::st_Prepared& cso_Without = o_Words.cso_Get(&o_Houses, 42, false);
  EXPECT_TRUE(cso_With.b_Stemmed);
  EXPECT_EQ(cso_With.o_Stem, u"hous");
  EXPECT_FALSE(cso_Without.b_Stemmed);

  // Past the bound the next diff starts empty; the same tools keep a small table.
  o_Words.v_Begin(&o_Tools);
  o_Words.cso_Get(&ao_Texts[0], n_Hash(0), true);
  EXPECT_EQ(o_Tools.n_GetStemCalls(), n_Stems + 2);
  o_Words.v_Begin(&o_Tools);
  o_Words.cso_Get(&ao_Texts[0], n_Hash(0), true);
  EXPECT_EQ(o_Tools.n_GetStemCalls(), n_Stems + 2);
}
