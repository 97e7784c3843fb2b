// The application all window tests of this program share, made on first use
// and ended after the last test.
#pragma once

#include "Platform/Win32/Testing/TestApp.h"

#include <gtest/gtest.h>

#include <ostream>

inline bool operator==(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& so_Rect, std::ostream* pco_Out)
{
  *pco_Out << "{" << so_Rect.left << ", " << so_Rect.top << ", " << so_Rect.right << ", " << so_Rect.bottom << "}";
}

CT_Win32TestApp& o_TestApp();

// Every window test starts with the application made and an empty queue,
// and leaves nothing queued (a quit included) to the next one.
class Win32Test : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
};
