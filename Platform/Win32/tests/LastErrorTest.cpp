#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <thread>

// Each thread keeps its own last error.
TEST(Win32LastError, IsPerThread)
{
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  DWORD n_Other = 1;
  std::thread([&] { n_Other = GetLastError(); }).join();
  EXPECT_EQ(n_Other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}
