/*
 * Checks a file that stores each record as a four-byte little-endian length followed by its bytes,
 * and names a record by the offset of its length field. The tests work on real files in the
 * fixture's folder and compare raw bytes. Failures are read from the process-wide pending error,
 * because a refused add returns 0 just as the first record does.
 */
#include "Foundation/Database/Database/FlatDataFile.h"

#include "Foundation/Database/Database/DatabaseError.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <string>

namespace
{
// A buffer for calls that take a const CT_Buffer*, alive for the full expression.
struct st_Bytes
{
  st_Bytes() = default;
  st_Bytes(const char* qcc, unsigned n) : o(qcc, n) {}
  const CT_Buffer* pco() const { return &o; }
  CT_Buffer o;
};
using FlatDataFile = FileTestFolder;

std::string o_Str(const CT_Buffer& o)
{
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

TEST_F(FlatDataFile, StoresLengthAndBytesWithOffsetsAsIds)
{
  const CT_WinFile o_Name(o_Path("export.txt").c_str());
  CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
  CT_FlatDataFile o_File(&o_Database);
  o_File.vv_Create(0, 0, 0);
  ASSERT_TRUE(o_File.vb_IsOpen());
  EXPECT_EQ(o_File.vn_AddRecord(st_Bytes("abc", 3).pco()), 0u);
  EXPECT_FALSE(sb_Pending());  // id 0 is a success here
  // The first record took 4 length bytes and 3 of text, so the next one starts at 7.
  EXPECT_EQ(o_File.vn_AddRecord(st_Bytes().pco()), 7u);
  o_File.vv_Close(0);
  // The explicit size 11 (4 + 3 + 4) keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(so_ReadFile(o_Path("export.txt")), std::string("\x03\0\0\0abc\0\0\0\0", 11));

  o_File.vv_Open(CT_DatabaseFile::et_LockRead, 1);
  // Filled beforehand, so reading an empty record has to empty the buffer and not just leave it
  // alone.
  CT_Buffer o("stale", 5);
  o_File.vv_GetRecord(7, &o);
  EXPECT_EQ(o_Str(o), "");
  o_File.vv_GetRecord(0, &o);
  EXPECT_EQ(o_Str(o), "abc");
  EXPECT_FALSE(sb_Pending());

  // The add of an exchange export fails on a file open for reading: the
  // id is 0 as for a first record, and only the pending error tells.
  EXPECT_EQ(o_File.vn_AddRecord(st_Bytes("x", 1).pco()), 0u);
  EXPECT_TRUE(sb_Pending());
  EXPECT_EQ(sn_Code(), 5u);
}

TEST_F(FlatDataFile, RefusesALengthPastTheEnd)
{
  struct st_Case
  {
    const char* qccz_What;
    std::string o_Bytes;
    unsigned n_Id;
  };
  // The first two lengths claim 0xFFFFFFF0 and 4 bytes where 3 follow. The third file has only 2
  // of the 4 length bytes at offset 5, and the last id lies past a 5-byte file.
  const st_Case aso_Cases[] = {
    {"a huge length",
     std::string("\xF0\xFF\xFF\xFF"
                 "abc",
                 7),
     0},
    {"one byte too long", std::string("\x04\0\0\0abc", 7), 0},
    {"a cut length field", std::string("\x01\0\0\0a\x05\0", 7), 5},
    {"an id past the end", std::string("\x01\0\0\0a", 5), 9},
  };
  for (const st_Case& so : aso_Cases)
  {
    sv_WriteFile(o_Path("in.txt"), so.o_Bytes);
    const CT_WinFile o_Name(o_Path("in.txt").c_str());
    CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
    CT_FlatDataFile o_File(&o_Database);
    o_File.vv_Open(CT_DatabaseFile::et_LockRead, 1);
    CT_Buffer o;
    o_File.vv_GetRecord(so.n_Id, &o);
    EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_Damaged) << so.qccz_What;
    EXPECT_EQ(o.n_GetCapacity(), 0u) << so.qccz_What;  // nothing allocated
    sv_Clear();
  }
}

TEST_F(FlatDataFile, RenameKeepsFolderAndExtension)
{
  sv_WriteFile(o_Path("export.txt"), std::string("\0\0\0\0", 4));
  const CT_WinFile o_Name(o_Path("export.txt").c_str());
  CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
  CT_FlatDataFile o_File(&o_Database);
  // Only the stem is taken from this path: its folder and its .doc extension are dropped.
  const CT_UString o_New(u"/elsewhere/renamed.doc");
  o_File.vv_Rename(&o_New);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("renamed.txt")).size(), 4u);
}
}  // namespace
