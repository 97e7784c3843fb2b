// The fixture of the RTF parse tests: fresh run-time control words and no
// pending error around each test, since a parse may add words and a failed
// one leaves its error behind.
#pragma once

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

class RTFParseFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CT_RTF_Control::sv_ResetRunTimeWords();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_RTF_Control::sv_ResetRunTimeWords();
  }
};
