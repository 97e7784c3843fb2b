#include "Foundation/Text/TextDLLMain.h"
#include "Platform/Basis/String.h"

#include <gtest/gtest.h>

TEST(TextModule, Placeholder)
{
  EXPECT_EQ(CT_TextDLLMain::sn_GetVersion(), 2u);
}
