/*
 * Prints the failed check to standard error and flushes it before aborting the process.
 */
#include "Platform/Basis/Core/Assert.h"

#include <cstdio>
#include <cstdlib>

void v_AssertionFailed(const char* qccz_File, int n_Line, const char* qccz_Condition)
{
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", qccz_File, n_Line, qccz_Condition);
  std::fflush(stderr);
  std::abort();
}
