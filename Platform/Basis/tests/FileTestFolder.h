// A private folder for the files of one test, removed afterwards, with
// helpers to put bytes into files and read them back.
#pragma once

#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

// Tests derive their fixture names from this class by alias. The error helpers read the one global
// error manager, so its state is shared by all code of the process and is reset around each test.
class FileTestFolder : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    // mkdtemp overwrites the six X in place, so it needs a writable buffer, and the string then
    // holds the real path.
    std::string o_Template = ::testing::TempDir() + "files-XXXXXX";
    ASSERT_NE(::mkdtemp(o_Template.data()), nullptr);
    m_o_Folder = o_Template;
  }
  void TearDown() override
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    // A test may have taken rights from the folder; without them its entries couldn't be deleted.
    std::filesystem::permissions(m_o_Folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(m_o_Folder);
  }

  std::string o_Path(const std::string& o_Name) const { return (m_o_Folder / o_Name).string(); }
  std::u16string o_Path16(const std::string& o_Name) const
  {
    const std::string o_Text = o_Path(o_Name);
    return std::u16string(o_Text.begin(), o_Text.end());  // test folders are ASCII
  }

  static std::string so_ReadFile(const std::string& o_File)
  {
    // Binary mode keeps line ends as they are. A file that can't be opened reads as empty.
    std::ifstream o_In(o_File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(o_In), {});
  }
  static void sv_WriteFile(const std::string& o_File, const std::string& o_Bytes)
  {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when the helper returns. Earlier contents are replaced.
    std::ofstream(o_File, std::ios::binary) << o_Bytes;
  }
  static uint32_t sn_Code() { return CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(); }
  static bool sb_Pending() { return CT_ErrorManager::spco_ErrorManager->b_IsPending(); }
  static void sv_Clear() { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }

  std::filesystem::path m_o_Folder;
};
