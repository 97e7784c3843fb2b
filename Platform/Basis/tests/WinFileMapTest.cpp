/*
 * Checks memory views of a file, first one open for writing and then one open for reading. Errors
 * are held as pending rather than returned, so the tests ask for them after a group of calls. The
 * size given when a map is made or closed can change the length of the writable file, but not of
 * the read-only one.
 */
#include "Platform/Basis/Files/WinFile.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
using WinFileMap = FileTestFolder;

TEST_F(WinFileMap, ViewFollowsWritesAndCloseCutsTheFile)
{
  CT_WinFile o_File(o_Path("index.iix").c_str());
  o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  o_File.vn_Write("head", 4);
  o_File.v_CreateMap(64);
  ASSERT_FALSE(sb_Pending());
  ASSERT_EQ(o_File.n_GetMapSize(), 64u);  // extended for room
  EXPECT_EQ(std::filesystem::file_size(o_Path("index.iix")), 64u);
  auto* pc = static_cast<char*>(o_File.pv_GetMap());
  EXPECT_EQ(std::string(pc, 4), "head");
  std::memcpy(pc + 4, "view", 4);

  // A write past the view grows it; both sides see each other's bytes.
  const std::string o_Far(5000, 'x');
  // The write ends at 100 + 5000 = 5100, far past the 64 bytes mapped, so file and view must both
  // grow.
  o_File.vn_Seek(100);
  o_File.vn_Write(o_Far.data(), static_cast<unsigned>(o_Far.size()));
  ASSERT_FALSE(sb_Pending());
  ASSERT_EQ(o_File.n_GetMapSize(), 5100u);
  // Fetched again, so the test doesn't rely on a grown view keeping its address.
  pc = static_cast<char*>(o_File.pv_GetMap());
  EXPECT_EQ(std::string(pc + 100, 5000), o_Far);
  char ac[8] = {};
  o_File.vn_Seek(0);
  o_File.vn_Read(ac, 8);
  EXPECT_EQ(std::string(ac, 8), "headview");

  o_File.v_FlushMap();
  // The size given is the final file length: 8 keeps "headview" and drops the rest.
  o_File.v_CloseMap(8);
  EXPECT_FALSE(o_File.b_IsMapped());
  o_File.vv_Close();
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("index.iix")), "headview");
}

TEST_F(WinFileMap, ReadOnlyViewLeavesTheSize)
{
  sv_WriteFile(o_Path("index.iix"), "0123456789");
  CT_WinFile o_File(o_Path("index.iix").c_str());
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  // Asks for far more than the 10 bytes present; the view stops at the end of the file.
  o_File.v_CreateMap(0xFFFFF);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(o_File.n_GetMapSize(), 10u);
  EXPECT_EQ(std::string(static_cast<const char*>(o_File.pv_GetMap()), 10), "0123456789");
  o_File.v_CloseMap(4);
  o_File.vv_Close();
  EXPECT_EQ(so_ReadFile(o_Path("index.iix")), "0123456789");

  CT_WinFile o_Closed(o_Path("index.iix").c_str());
  // The file was never opened, so the request fails with code 6.
  o_Closed.v_CreateMap(16);
  EXPECT_EQ(sn_Code(), 6u);
}
}  // namespace
