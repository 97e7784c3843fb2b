// The spill file: its bytes, reading back, skipping, damage, and that it
// leaves no name in the temporary folder once open.
#include "Foundation/Database/Matrix/PersistentFeatureArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Temporary files go into the test's own folder.
class PersistentFeatureArrayTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    const char* qccz_Old = std::getenv("TMPDIR");
    m_b_HadTemp = qccz_Old != nullptr;
    if (m_b_HadTemp)
      m_o_OldTemp = qccz_Old;
    ::setenv("TMPDIR", o_Path("").c_str(), 1);
  }
  void TearDown() override
  {
    if (m_b_HadTemp)
      ::setenv("TMPDIR", m_o_OldTemp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    FileTestFolder::TearDown();
  }
  // The spill files in the folder.
  std::vector<std::string> Files() const
  {
    std::vector<std::string> ao_Names;
    for (const auto& o_Entry : std::filesystem::directory_iterator(o_Path("")))
      ao_Names.push_back(o_Entry.path().filename().string());
    return ao_Names;
  }
  // The whole content of the open (nameless) spill file.
  static std::string so_ReadSpill(const CT_PersistentFeatureArray& o_Spill)
  {
    struct stat so_Stat;
    EXPECT_EQ(::fstat(o_Spill.h_GetHandle(), &so_Stat), 0);
    std::string o_Bytes(static_cast<size_t>(so_Stat.st_size), '\0');
    EXPECT_EQ(::pread(o_Spill.h_GetHandle(), o_Bytes.data(), o_Bytes.size(), 0), so_Stat.st_size);
    return o_Bytes;
  }
  // Appends bytes to the open spill file, behind what it holds.
  static void sv_AppendSpill(const CT_PersistentFeatureArray& o_Spill, const std::string& o_Bytes)
  {
    struct stat so_Stat;
    ASSERT_EQ(::fstat(o_Spill.h_GetHandle(), &so_Stat), 0);
    ASSERT_EQ(::pwrite(o_Spill.h_GetHandle(), o_Bytes.data(), o_Bytes.size(), so_Stat.st_size),
              static_cast<ssize_t>(o_Bytes.size()));
  }
  bool m_b_HadTemp = false;
  std::string m_o_OldTemp;
};
}  // namespace

TEST_F(PersistentFeatureArrayTest, RecordsAndTheirBytes)
{
  CT_PersistentFeatureArray o_Spill;
  ASSERT_TRUE(o_Spill.b_Open(4));
  // The file is in the temporary folder without a name there.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(o_Spill.o_GetSystemPath()).parent_path(), o_Path("")));
  EXPECT_TRUE(Files().empty());

  const uint32_t an_Three[] = {7, 0x01020304, 9};
  const uint32_t an_Five[] = {1, 2, 3, 4, 0xFFFFFFFF};
  EXPECT_TRUE(o_Spill.b_Write(3, an_Three, "abcd"));
  EXPECT_TRUE(o_Spill.b_Write(0, nullptr, "efgh"));
  EXPECT_TRUE(o_Spill.b_Write(5, an_Five, "ijkl"));
  EXPECT_EQ(o_Spill.n_GetCount(), 2u);
  EXPECT_EQ(o_Spill.n_GetMinFeatureVectorLength(), 0u);
  EXPECT_EQ(o_Spill.n_GetMaxFeatureVectorLength(), 5u);
  EXPECT_EQ(o_Spill.n_GetSize(), 20u + 28u);
  ASSERT_TRUE(o_Spill.b_Rewind());
  const std::string o_Golden = std::string("\x03\0\0\0"
                                           "\x07\0\0\0"
                                           "\x04\x03\x02\x01"
                                           "\x09\0\0\0"
                                           "abcd"
                                           "\x05\0\0\0"
                                           "\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0"
                                           "\xFF\xFF\xFF\xFF"
                                           "ijkl",
                                           48);
  EXPECT_EQ(so_ReadSpill(o_Spill), o_Golden);

  unsigned n = 0;
  uint32_t an_Features[8];
  char ac_User[5] = {};
  ASSERT_TRUE(o_Spill.b_Read(&n, an_Features, 8, ac_User));
  EXPECT_EQ(std::vector<uint32_t>(an_Features, an_Features + n), std::vector<uint32_t>(an_Three, an_Three + 3));
  EXPECT_STREQ(ac_User, "abcd");
  ASSERT_TRUE(o_Spill.b_Read(&n, an_Features, 8, ac_User));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(ac_User, "ijkl");
  EXPECT_FALSE(o_Spill.b_Read(&n, an_Features, 8, ac_User));
  EXPECT_TRUE(o_Spill.b_IsAtEnd());
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  o_Spill.v_Close();
  EXPECT_TRUE(Files().empty());
}

// Many records across the gathering buffer; a record longer than the reader
// allows is skipped.
TEST_F(PersistentFeatureArrayTest, ManyRecordsAndSkipping)
{
  CT_PersistentFeatureArray o_Spill;
  ASSERT_TRUE(o_Spill.b_Open(8));
  std::vector<uint32_t> an_Features(40);
  for (uint32_t n_Record = 1; n_Record <= 2000; ++n_Record)
  {
    for (uint32_t n = 0; n < an_Features.size(); ++n)
      an_Features[n] = n_Record * 100 + n;
    const uint64_t n_User = n_Record;
    ASSERT_TRUE(o_Spill.b_Write(n_Record % 40 + 1, an_Features.data(), &n_User));
  }
  unsigned n = 0;
  uint64_t n_User = 0;
  for (uint32_t n_Record = 1; n_Record <= 2000; ++n_Record)
  {
    const bool b_Read = o_Spill.b_Read(&n, an_Features.data(), 30, &n_User);
    if (n_Record % 40 + 1 > 30)
    {
      ASSERT_FALSE(b_Read);
      ASSERT_EQ(n, 0u);
      ASSERT_FALSE(o_Spill.b_IsAtEnd());
      continue;
    }
    ASSERT_TRUE(b_Read);
    ASSERT_EQ(n, n_Record % 40 + 1);
    ASSERT_EQ(n_User, n_Record);
    ASSERT_EQ(an_Features[n - 1], n_Record * 100 + n - 1);
  }
  EXPECT_FALSE(o_Spill.b_Read(&n, an_Features.data(), 30, &n_User));
  EXPECT_TRUE(o_Spill.b_IsAtEnd());
}

// A record cut short, or one of no features, is damage: an error, not the end.
TEST_F(PersistentFeatureArrayTest, DamageIsNotTheEnd)
{
  for (const std::string& o_Tail :
       {std::string("\x02\0\0\0\x01\0\0\0", 8), std::string("\0\0\0\0", 4), std::string("\x01\0", 2)})
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_PersistentFeatureArray o_Spill;
    ASSERT_TRUE(o_Spill.b_Open(0));
    const uint32_t n_Feature = 5;
    ASSERT_TRUE(o_Spill.b_Write(1, &n_Feature, nullptr));
    ASSERT_TRUE(o_Spill.b_Rewind());
    sv_AppendSpill(o_Spill, o_Tail);
    unsigned n = 0;
    uint32_t an_Features[4];
    ASSERT_TRUE(o_Spill.b_Read(&n, an_Features, 4, nullptr));
    EXPECT_FALSE(o_Spill.b_Read(&n, an_Features, 4, nullptr));
    EXPECT_FALSE(o_Spill.b_IsAtEnd());
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 31005u);
  }
  EXPECT_TRUE(Files().empty());
}

// Nothing stays in the folder at any point of the file's life, and a
// second open frees the first file.
TEST_F(PersistentFeatureArrayTest, NothingStaysInTheFolder)
{
  CT_PersistentFeatureArray o_Spill;
  ASSERT_TRUE(o_Spill.b_Open(4));
  const uint32_t n_Feature = 5;
  ASSERT_TRUE(o_Spill.b_Write(1, &n_Feature, "abcd"));
  ASSERT_TRUE(o_Spill.b_Open(4));  // a second open replaces the first file
  EXPECT_TRUE(o_Spill.b_IsOpen());
  EXPECT_TRUE(so_ReadSpill(o_Spill).empty());
  ASSERT_TRUE(o_Spill.b_Write(1, &n_Feature, "abcd"));
  ASSERT_TRUE(o_Spill.b_Rewind());
  EXPECT_TRUE(Files().empty());
  o_Spill.v_Set();
  EXPECT_FALSE(o_Spill.b_IsOpen());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(o_Spill.n_GetMinFeatureVectorLength(), 0xFFFFFFFFu);

  // Nor when the process dies with the file open.
  const pid_t i_Pid = ::fork();
  ASSERT_GE(i_Pid, 0);
  if (i_Pid == 0)
  {
    CT_PersistentFeatureArray o_Held;
    if (o_Held.b_Open(4) && o_Held.b_Write(1, &n_Feature, "abcd") && o_Held.b_Rewind())
      ::raise(SIGKILL);
    ::_exit(1);
  }
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
  EXPECT_TRUE(WIFSIGNALED(i_Status));
  EXPECT_TRUE(Files().empty());
}
