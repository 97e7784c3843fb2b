// The term recognition result array: its bytes.
#include "GUI/Shell/GlossariaResult.h"

#include <gtest/gtest.h>

TEST(TermResult, WorkedExampleBytes)
{
  const std::vector<uint8_t> ab = {0x02, 0,   0,   0, 1, 0, 1, 0, 4,   0,   4,   0,   'B',
                                   'a',  'n', 'k', 0, 1, 0, 1, 0, 'B', 'a', 'n', 'k', 0};
  st_TermResult so;
  ASSERT_TRUE(sb_ParseTermResult(ab, &so));
  EXPECT_EQ(so.n_Request, 2u);
  // Asserted, not merely expected, because the next lines index the first term and an empty list
  // has none.
  ASSERT_EQ(so.aso_Terms.size(), 1u);
  EXPECT_EQ(so.aso_Terms[0].o_Text, "Bank");
  EXPECT_EQ(so.aso_Terms[0].an_Occurrences, (std::vector<uint16_t>{4, 4}));
  ASSERT_EQ(so.aso_Terms[0].aso_Entries.size(), 1u);
  EXPECT_EQ(so.aso_Terms[0].aso_Entries[0].n_Number, 1u);
  EXPECT_EQ(so_MakeTermResult(so), ab);
  // No terms: the error number follows.
  const std::vector<uint8_t> ab_Error = {0, 0, 0, 0, 0, 0, 0x67, 0x12, 0, 0};
  // The object still holds the term from the first parse, so the empty list expected below also
  // shows that a parse replaces earlier terms. The error number is read low byte first: 0x67, 0x12
  // gives 0x1267.
  ASSERT_TRUE(sb_ParseTermResult(ab_Error, &so));
  EXPECT_EQ(so.n_Error, 0x1267u);
  EXPECT_TRUE(so.aso_Terms.empty());
}
