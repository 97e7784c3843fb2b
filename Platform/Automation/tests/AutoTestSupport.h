// Shared by the automation tests: a private link folder and registry per
// test, handed to started servers through the environment, so tests never
// meet the user's classes and endpoints or each other's.
#pragma once

#include "Platform/Basis/Settings/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class CT_PrivateFoldersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string o_Template = (std::filesystem::temp_directory_path() / "auto-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(o_Template.data()), nullptr);
    m_o_Root = o_Template;
    std::filesystem::create_directories(m_o_Root + "/config/MORVEX/Quelix");
    std::filesystem::create_directories(m_o_Root + "/run");
    std::filesystem::permissions(m_o_Root + "/run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (m_o_Root + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_o_Root + "/config").c_str(), 1);
    CT_Registry::sv_SetConfigFolder((m_o_Root + "/config/MORVEX/Quelix").c_str());
  }
  void TearDown() override
  {
    CT_Registry::sv_SetConfigFolder(nullptr);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
    std::error_code o_Ignored;
    std::filesystem::remove_all(m_o_Root, o_Ignored);
  }

  std::string m_o_Root;
};
