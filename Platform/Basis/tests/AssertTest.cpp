#include "Platform/Basis/Core/Assert.h"

#include <gtest/gtest.h>

// The test build is a Debug build: cheap checks are on there, and a failed
// one stops the process with the place and the condition.
TEST(AssertDeathTest, AFailedCheckAbortsWithItsPlaceAndCondition)
{
  ASSERT_TRUE(QLX_ASSERTS_ON);
  int n_Calls = 0;
  QLX_ASSERT(++n_Calls == 1);
  EXPECT_EQ(n_Calls, 1);
  EXPECT_DEATH(QLX_ASSERT(n_Calls == 2), "AssertTest.cpp:[0-9]+: assertion failed: n_Calls == 2");
  // Whole-structure checks cost time and are asked for; when off, their
  // condition is not evaluated.
  if (!QLX_EXPENSIVE_ASSERTS_ON)
  {
    QLX_ASSERT_EXPENSIVE(++n_Calls == 0);
    EXPECT_EQ(n_Calls, 1);
  }
  else
    EXPECT_DEATH(QLX_ASSERT_EXPENSIVE(n_Calls == 2), "assertion failed: n_Calls == 2");
}
