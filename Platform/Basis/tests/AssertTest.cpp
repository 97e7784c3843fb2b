#include "Platform/Basis/Core/Assert.h"

#include <gtest/gtest.h>

// A check that is off does not evaluate its condition.
TEST(Assert, ACheckThatIsOffDoesNotEvaluateItsCondition)
{
  int n_Calls = 0;
  if (!QLX_ASSERTS_ON)
    QLX_ASSERT(++n_Calls == 0);
  if (!QLX_EXPENSIVE_ASSERTS_ON)
    QLX_ASSERT_EXPENSIVE(++n_Calls == 0);
  EXPECT_EQ(n_Calls, 0);
}

// Where checks are on (Debug builds, which include the sanitizer builds), a
// failed one stops the process with the place and the condition.
TEST(AssertDeathTest, AFailedCheckAbortsWithItsPlaceAndCondition)
{
  if (!QLX_ASSERTS_ON && !QLX_EXPENSIVE_ASSERTS_ON)
    GTEST_SKIP() << "checks are off in this build";
  int n_Calls = 0;
  if (QLX_ASSERTS_ON)
  {
    QLX_ASSERT(++n_Calls == 1);
    EXPECT_EQ(n_Calls, 1);
    EXPECT_DEATH(QLX_ASSERT(n_Calls == 2), "AssertTest.cpp:[0-9]+: assertion failed: n_Calls == 2");
  }
  if (QLX_EXPENSIVE_ASSERTS_ON)
  {
    EXPECT_DEATH(QLX_ASSERT_EXPENSIVE(n_Calls == 2), "AssertTest.cpp:[0-9]+: assertion failed: n_Calls == 2");
  }
}
