// Shared by the automation tests: a private link folder and registry per
// test, handed to started servers through the environment, so tests never
// meet the user's classes and endpoints or each other's.
#pragma once

#include "Platform/Basis/Settings/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
    for (const char* qccz : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
      if (const char* qccz_Value = getenv(qccz))
        m_ao_Saved.emplace_back(qccz, qccz_Value);
    setenv("XDG_RUNTIME_DIR", (m_o_Root + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_o_Root + "/config").c_str(), 1);
    CT_Registry::sv_SetConfigFolder((m_o_Root + "/config/MORVEX/Quelix").c_str());
  }
  void TearDown() override
  {
    CT_Registry::sv_SetConfigFolder(nullptr);
    // The process's own folders come back: without them the settings
    // would fall back to the user's.
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& [o_Name, o_Value] : m_ao_Saved)
      setenv(o_Name.c_str(), o_Value.c_str(), 1);
    std::error_code o_Ignored;
    std::filesystem::remove_all(m_o_Root, o_Ignored);
  }

  std::string m_o_Root;
  std::vector<std::pair<std::string, std::string>> m_ao_Saved;
};
