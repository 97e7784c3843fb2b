/*
 * Checks CT_WinFile against real files in the fixture's private folder: lines, open modes,
 * seeking, buffered reads, appending, unnamed files, renaming and removal. Test bytes are mostly
 * put in place and read back with plain streams, so what the class reports is compared with what
 * is on disk. Failures show up as an error code in the shared error manager; it stays pending
 * until cleared, so a test that provokes several failures calls sv_Clear between them.
 * CT_FileOutput is tested here too, as a writer on top of a file object that is already open.
 */
#include "Platform/Basis/Files/File.h"

#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Streams/Output.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using File = FileTestFolder;

// One expected call of a line reader. The result counts characters with the line end but without
// the byte order mark, so "ab\r\n" gives text "ab" and result 4, and in UTF-16 a count is of
// units, not bytes.
struct st_Line
{
  std::u16string o_Text;
  unsigned n_Result;
};

struct st_LineCase
{
  const char* qccz_Label;
  std::string o_Bytes;
  bool b_Wide;
  std::vector<st_Line> aso_Lines;  // before the final 0
};

std::string o_Repeat(char c, size_t n)
{
  return std::string(n, c);
}

std::u16string o_Repeat16(char16_t u, size_t n)
{
  return std::u16string(n, u);
}

// A call returns at most 1024 characters of text. A line of exactly 1024 therefore comes back as
// 1024 and then as an empty text with result 2 for its CR LF, while 1025 characters and LF give
// 1024 and then "a" with 2. Since an empty line has a result of 1 or 2, only 0 means that nothing
// is left.
TEST_F(File, ReadsLinesInPiecesWithTheirLineEnds)
{
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes of the UTF-16 cases. Without it the conversion to
  // std::string would stop at the first one.
  const std::vector<st_LineCase> aso_Cases = {
    {"crlf", "ab\r\ncd\r\n", false, {{u"ab", 4}, {u"cd", 4}}},
    {"lf and cr", "a\nb\rc", false, {{u"a", 2}, {u"b", 2}, {u"c", 1}}},
    {"empty lines", "\r\n\na\r\n\r", false, {{u"", 2}, {u"", 1}, {u"a", 3}, {u"", 1}}},
    {"ctrl-z kept", "\x1a\r\n", false, {{u"\x1a", 3}}},
    {"8-bit bytes", "\xe9t\xe9\n", false, {{u"\u00e9t\u00e9", 4}}},
    {"1024 and line end", o_Repeat('a', 1024) + "\r\nb", false, {{o_Repeat16(u'a', 1024), 1024}, {u"", 2}, {u"b", 1}}},
    {"1025", o_Repeat('a', 1025) + "\n", false, {{o_Repeat16(u'a', 1024), 1024}, {u"a", 2}}},
    {"1024 at the end", o_Repeat('a', 1024), false, {{o_Repeat16(u'a', 1024), 1024}}},
    {"cr lf split over a refill", o_Repeat('a', 511) + "\r\nb", false, {{o_Repeat16(u'a', 511), 513}, {u"b", 1}}},
    {"utf-16 le", "\xff\xfeh\0i\0\r\0\n\0\xe9\0"s, true, {{u"hi", 4}, {u"\u00e9", 1}}},
    {"utf-16 be", "\xfe\xff\0h\0i\0\n\x20\xac"s, true, {{u"hi", 3}, {u"\u20ac", 1}}},
    {"utf-16 without mark", "o\0k\0\r\0"s, true, {{u"ok", 3}}},
    {"utf-16 empty lines", "\xff\xfe\n\0\n\0"s, true, {{u"", 1}, {u"", 1}}},
    {"utf-16 odd last byte", "\xff\xfex\0y"s, true, {{u"x", 1}}},
    {"empty file", "", false, {}},
  };
  for (const st_LineCase& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Label);
    sv_WriteFile(o_Path("lines.txt"), so_Case.o_Bytes);
    // The buffer of 512 bytes matters for the refill case: 511 letters and the CR fill it exactly,
    // so the LF is found only after the next fill and must still count to the same line, 511 + 2 =
    // 513.
    CT_WinFile o_File(o_Path16("lines.txt"), 512);
    o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, CT_File::sn_HintSequential);
    ASSERT_FALSE(sb_Pending());
    for (const st_Line& so_Line : so_Case.aso_Lines)
    {
      if (so_Case.b_Wide)
      {
        CT_UString o_Line;
        EXPECT_EQ(o_File.n_ReadLineUSequential(&o_Line), so_Line.n_Result);
        EXPECT_EQ(o_Line, so_Line.o_Text);
      }
      else
      {
        // The line starts with old text, so a reader that appended to it would be noticed. Its
        // code page 1252 is what lets the byte E9 compare equal to U+00E9 below.
        CT_CString o_Line("junk", CT_String::sn_ToEnd, 1252);
        EXPECT_EQ(o_File.n_ReadLineCSequential(&o_Line), so_Line.n_Result);
        EXPECT_EQ(CT_UString(o_Line), so_Line.o_Text);
      }
    }
    // After the listed pieces a further read must return 0 and also empty the string it was given.
    CT_UString o_Last(u"junk");
    EXPECT_EQ(o_File.n_ReadLineU(&o_Last), 0u);
    EXPECT_TRUE(o_Last.vb_IsEmpty());
    // In the odd UTF-16 case the file has 5 bytes: the mark, one character and a single byte. That
    // byte can't form a character, so reading returns 0 although the end of the file isn't
    // reached.
    EXPECT_EQ(o_File.b_IsEndOfFile(), so_Case.o_Bytes.size() % 2 == 0 || !so_Case.b_Wide);
    EXPECT_FALSE(sb_Pending());
  }
}

// The wide writer puts the mark FF FE in front of the first line only, and the narrow one writes
// none. The last argument decides about the line end: 1 adds CR LF, 0 adds nothing, and the narrow
// writer adds it when the argument is left out.
TEST_F(File, WritesLinesWithCrLfAndTheMarkAtTheStart)
{
  using namespace std::string_literals;
  CT_WinFile o_File(o_Path16("out.txt"));
  o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  o_File.v_WriteLineU(CT_UString(u"h\u00e9"), 1);
  o_File.v_WriteLineU(CT_UString(u""), 1);
  // 8-bit text given to the wide writer must arrive as UTF-16 too; further down the narrow writer
  // gets the opposite mix.
  o_File.v_WriteLineU(CT_CString("z"), 0);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("out.txt")), "\xff\xfeh\0\xe9\0\r\0\n\0\r\0\n\0z\0"s);
  EXPECT_TRUE(o_File.b_IsUnicode());

  o_File.vn_Seek(0);
  CT_UString o_Line;
  EXPECT_EQ(o_File.n_ReadLineUSequential(&o_Line), 4u);
  EXPECT_EQ(o_Line, u"h\u00e9");

  CT_WinFile o_Text(o_Path16("out8.txt"));
  o_Text.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  o_Text.v_WriteLineC(CT_CString("line"));
  o_Text.v_WriteLineC(CT_UString(u"\u00e9"), 0);
  o_Text.vv_Close();
  EXPECT_EQ(so_ReadFile(o_Path("out8.txt")), "line\r\n\xe9");
  EXPECT_FALSE(o_Text.b_IsUnicode());
}

// The question is put to a file object that was never opened. It must look into the file by
// itself, leave the object closed and raise no error, even for an empty file that has no two bytes
// to look at. The UTF-8 mark doesn't count as Unicode here.
TEST_F(File, UnicodeTestLooksForEitherMark)
{
  using namespace std::string_literals;
  const std::pair<std::string, bool> ao_Cases[] = {
    {"\xff\xfe", true}, {"\xfe\xff", true}, {"\xef\xbb\xbf", false}, {"a", false}, {"", false}};
  for (const auto& [o_Bytes, b_Unicode] : ao_Cases)
  {
    sv_WriteFile(o_Path("u.txt"), o_Bytes);
    CT_WinFile o_File(o_Path16("u.txt"));
    EXPECT_EQ(o_File.b_IsUnicode(), b_Unicode);
    EXPECT_FALSE(o_File.b_IsOpen());
  }
  EXPECT_FALSE(sb_Pending());
}

struct st_OpenCase
{
  const char* qccz_Label;
  const char* qccz_Name;
  unsigned n_Access, n_Mode;
  // The codes are those of Windows: 2 for a missing file, 3 for a missing folder, 5 for refused
  // access, 80 for a name already taken and 87 for invalid arguments.
  uint32_t n_Code;            // 0: opens
  // Null skips the check, for names that have no file to read. For a refused open the old contents
  // are given, which shows that the failure didn't truncate the file.
  const char* qccz_Contents;  // afterwards
};

TEST_F(File, OpenModesCreateTruncateAndRefuse)
{
  std::filesystem::create_directory(m_o_Folder / "dir");
  sv_WriteFile(o_Path("ro.txt"), "keep");
  ::chmod(o_Path("ro.txt").c_str(), 0444);
  const st_OpenCase aso_Cases[] = {
    {"existing", "old.txt", 1, CT_File::et_OpenExisting, 0, "old"},
    {"missing", "none.txt", 1, CT_File::et_OpenExisting, 2, nullptr},
    {"missing folder", "nodir/x.txt", 1, CT_File::et_OpenExisting, 3, nullptr},
    {"create anew", "old.txt", 2, CT_File::et_CreateAlways, 0, ""},
    {"create new, exists", "old.txt", 3, CT_File::et_CreateNew, 80, "old"},
    {"create new", "new.txt", 3, CT_File::et_CreateNew, 0, ""},
    {"append creates", "app.txt", 2, CT_File::et_Append, 0, ""},
    {"read-only file", "ro.txt", 2, CT_File::et_OpenAlways, 5, "keep"},
    {"read-only file, read", "ro.txt", 1, CT_File::et_OpenExisting, 0, "keep"},
    {"folder", "dir", 1, CT_File::et_OpenExisting, 5, nullptr},
    {"bad access", "old.txt", 4, CT_File::et_OpenExisting, 87, "old"},
    {"bad mode", "old.txt", 1, 6, 87, "old"},
  };
  for (const st_OpenCase& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Label);
    // An expected failure of the case before is still pending and would be taken for this one's
    // result.
    sv_Clear();
    // Written anew for each case, since "create anew" empties the file that later cases expect to
    // hold "old".
    sv_WriteFile(o_Path("old.txt"), "old");
    CT_WinFile o_File(o_Path16(so_Case.qccz_Name));
    o_File.vv_Open(so_Case.n_Access, so_Case.n_Mode, CT_File::et_ShareNone);
    EXPECT_EQ(sn_Code(), so_Case.n_Code);
    EXPECT_EQ(o_File.b_IsOpen(), so_Case.n_Code == 0);
    // Runs after refused opens as well, so closing a file that isn't open is part of what is
    // tested.
    o_File.vv_Close();
    if (so_Case.qccz_Contents != nullptr)
    {
      EXPECT_EQ(so_ReadFile(o_Path(so_Case.qccz_Name)), so_Case.qccz_Contents);
    }
  }
}

// Reads, writes and seeks move a single position. It goes from 10 after the first write to 2, to 5
// after reading "234", to 7 after writing "xy", and back to 3 by the relative seek.
TEST_F(File, ReadWriteSeekAndSizeShareOnePosition)
{
  CT_WinFile o_File(o_Path16("data.bin"), 512);
  o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  EXPECT_EQ(o_File.vn_Write("0123456789", 10), 10u);
  EXPECT_EQ(o_File.n_GetSize(), 10u);
  EXPECT_TRUE(o_File.b_IsEndOfFile());

  char ac_Bytes[8] = {};
  EXPECT_EQ(o_File.vn_Seek(2), 2u);
  EXPECT_EQ(o_File.vn_Read(ac_Bytes, 3), 3u);
  EXPECT_EQ(std::string(ac_Bytes, 3), "234");
  // The read filled the buffer; a write into its range must not leave stale bytes.
  EXPECT_EQ(o_File.vn_Write("xy", 2), 2u);
  EXPECT_EQ(o_File.vn_Seek(-4, CT_File::et_Current), 3u);
  // Eight bytes are asked for at position 3 of 10, so 7 arrive. The next read, at the very end,
  // gives 0 and is not an error.
  EXPECT_EQ(o_File.vn_Read(ac_Bytes, 8), 7u);
  EXPECT_EQ(std::string(ac_Bytes, 7), "34xy789");
  EXPECT_EQ(o_File.vn_Read(ac_Bytes, 8), 0u);
  EXPECT_FALSE(sb_Pending());

  // 10 - 11 would be position -1. The seek is refused and returns the position that still holds,
  // 10, so the return value alone doesn't tell a failure; the error code does.
  EXPECT_EQ(o_File.vn_Seek(-11, CT_File::et_End), 10u);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_NegativeSeek);
  sv_Clear();
  // An offset that would overflow the position is refused, the position kept.
  EXPECT_EQ(o_File.vn_Seek(INT64_MAX, CT_File::et_End), 10u);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_InvalidParameter);
  sv_Clear();

  // Writing past the end leaves a hole of zeros.
  o_File.vn_Seek(12);
  // One byte at offset 12 makes the size 13 and leaves bytes 10 and 11 as the hole.
  o_File.vn_Write("!", 1);
  EXPECT_EQ(o_File.n_GetSize(), 13u);
  // Shrinking to 4 cuts off the hole and the "xy" at offset 5, so the first four digits remain.
  o_File.v_SetSize(4);
  EXPECT_EQ(o_File.n_GetSize(), 4u);
  o_File.vv_Close();
  EXPECT_EQ(so_ReadFile(o_Path("data.bin")), "0123");
}

// A read far from the last fill takes a short fill; a read going on past it
// a whole buffer. Every read must see the file's bytes, across both kinds
// of fill and the file's end.
TEST_F(File, ReadsAtJumpsAndOnwardSeeTheFilesBytes)
{
  // The letters alone would repeat every 26 bytes, and data from a wrong offset could pass
  // unnoticed. The term i / 251 shifts the pattern by one letter every 251 bytes: byte 251 is 'q'
  // where it would otherwise be 'p'.
  std::string o_Bytes(40000, '\0');
  for (size_t i = 0; i < o_Bytes.size(); ++i)
    o_Bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  {
    // The block ends the writer's life before the same file is opened for reading.
    CT_WinFile o_Out(o_Path16("jumps.bin"));
    o_Out.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
    ASSERT_EQ(o_Out.vn_Write(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size())), o_Bytes.size());
  }
  struct st_Read
  {
    uint64_t n_At;  // ~0: where the last read ended
    unsigned n_Length;
  };
  // The largest 64-bit value can't be an offset in this file, so it can stand for "no seek".
  const uint64_t n_On = ~uint64_t{0};
  const st_Read aso_Reads[] = {
    {30000, 16},                       // a jump: a short fill
    {n_On, 300},                       // within it
    {n_On, 5000},                      // past its end: the rest of it, then a fill of what is left
    {n_On, 20000},                     // across several buffers to near the end
    {100, CT_File::sn_JumpFill + 10},  // a jump longer than its fill
    {39990, 100},                      // the end of the file cuts the read
    {4095, 2},                         // a jump onto a page's last byte
    {0, 40000},                        // the whole file in one read
    {20000, 700},                      // a jump needing more than its fill: one fill of what it needs
    {n_On, 900},                       // onward fills, each twice the last one
    {n_On, 1500},
    {n_On, 3000},
    {n_On, 7},
    {33001, 3},  // short reads at a jump and on from it
    {n_On, 509},
    {n_On, 2},
  };
  // The same reads run with a small and with the default buffer, since the places where a fill
  // begins and ends differ while the bytes returned must not.
  for (const unsigned n_Buffer : {512u, CT_File::sn_DefaultBufferSize})
  {
    SCOPED_TRACE(n_Buffer);
    CT_WinFile o_File(o_Path16("jumps.bin"), n_Buffer);
    o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
    uint64_t n_Position = 0;
    for (const st_Read& so : aso_Reads)
    {
      // Without a seek the file goes on from its own position, and n_Position only follows it. If
      // the two parted, the next comparison would fail.
      if (so.n_At != n_On)
        n_Position = o_File.vn_Seek(static_cast<int64_t>(so.n_At));
      std::string o_Read(so.n_Length, '\0');
      const unsigned n_Read = o_File.vn_Read(o_Read.data(), so.n_Length);
      // A read is cut only by the end of the file. The fourth one starts at 35316 and asks for
      // 20000, of which 40000 - 35316 = 4684 exist.
      const size_t n_Expected = std::min<size_t>(so.n_Length, o_Bytes.size() - n_Position);
      // Stops the test at a wrong count, because the reads after it continue from where this one
      // ended.
      ASSERT_EQ(n_Read, n_Expected) << "at " << n_Position;
      EXPECT_EQ(o_Read.substr(0, n_Read), o_Bytes.substr(n_Position, n_Expected)) << "at " << n_Position;
      n_Position += n_Read;
    }
    EXPECT_FALSE(sb_Pending());
  }
}
// A read without an open file and a write to a file opened for reading return 0, and only the
// error code tells them from an end of file or an empty write.
TEST_F(File, MisuseFailsWithWindowsCodes)
{
  CT_WinFile o_File(o_Path16("x.txt"));
  char c;
  EXPECT_EQ(o_File.vn_Read(&c, 1), 0u);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_InvalidHandle);
  sv_Clear();

  // Creates the file, so that the open for reading that follows finds one.
  o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  o_File.vv_Close();
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone);
  EXPECT_EQ(o_File.vn_Write("a", 1), 0u);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_AccessDenied);
  // The error object must also have recorded at least one location besides its code.
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->pso_GetError()->ao_Locations.empty());
}

// v_Append leaves the target as it found it: a closed target is closed again afterwards, an open
// one stays open. The source is taken whole in both states.
TEST_F(File, AppendsAnotherFileWhetherOpenOrNot)
{
  sv_WriteFile(o_Path("body.$"), o_Repeat('b', 5000));
  CT_WinFile o_Out(o_Path16("out.rtf"));
  CT_WinFile o_Body(o_Path16("body.$"), 0x4000);

  o_Out.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  o_Out.vn_Write("{\\rtf1 ", 7);
  o_Out.vv_Close();
  // The second argument is smaller than the 5000 bytes of the source, and still all of them must
  // arrive.
  o_Out.v_Append(&o_Body, 4096);
  EXPECT_FALSE(o_Out.b_IsOpen());
  o_Out.vv_Open(CT_File::et_Write, CT_File::et_Append, CT_File::et_ShareNone);
  o_Out.vn_Write("}", 1);
  o_Out.vv_Close();
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("out.rtf")), "{\\rtf1 " + o_Repeat('b', 5000) + "}");

  // An open source is read from its start, an open target written at its end.
  o_Body.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  // The position near the end must not shorten the copy: the size below counts the full 5000 bytes
  // a second time, 7 + 5000 + 1 + 5000 = 10008.
  o_Body.vn_Seek(4990);
  o_Out.vv_Open(CT_File::et_Write, CT_File::et_OpenExisting, CT_File::et_ShareNone);
  o_Out.v_Append(&o_Body, 1000);
  EXPECT_TRUE(o_Out.b_IsOpen());
  o_Out.vv_Close();
  EXPECT_EQ(so_ReadFile(o_Path("out.rtf")).size(), 7u + 5000 + 1 + 5000);

  // A file appended to itself is doubled, not copied without end.
  sv_WriteFile(o_Path("twice.txt"), "abc");
  CT_WinFile o_Twice(o_Path16("twice.txt"));
  o_Twice.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  // With "abc" the end of the source moves while it is being written to, so the length to copy has
  // to be settled by the old size of 3.
  o_Twice.v_Append(&o_Twice, 2);
  o_Twice.vv_Close();
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("twice.txt")), "abcabc");

  // A source that doesn't exist fails with the code for a missing file.
  CT_WinFile o_Missing(o_Path16("missing"));
  o_Out.v_Append(&o_Missing);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileNotFound);
}

TEST_F(File, AnUnnamedFileIsWorkedThroughItsObjectAndLeavesNoName)
{
  // Counts the names in the test's folder. An unnamed file must not add to it, neither while it is
  // open nor after the process that holds it has died.
  const auto n_Entries = [this] {
    return std::distance(std::filesystem::directory_iterator(m_o_Folder), std::filesystem::directory_iterator());
  };
  CT_WinFile o_Scratch(o_Path16("scratch.pfa"));
  o_Scratch.v_OpenUnnamed();
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(n_Entries(), 0);
  o_Scratch.vn_Write(o_Repeat('s', 5000).data(), 5000);
  // Two bytes before the end of 5000, so a read of four returns 2.
  o_Scratch.vn_Seek(4998);
  char ac[4] = {};
  EXPECT_EQ(o_Scratch.vn_Read(ac, sizeof ac), 2u);
  EXPECT_EQ(std::string(ac, 2), "ss");
  // It is copied from its descriptor, never reopened by name.
  CT_WinFile o_Out(o_Path16("out.rtf"));
  // The target was never opened and has no file yet; appending creates it. It is then the one
  // entry counted below.
  o_Out.v_Append(&o_Scratch);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("out.rtf")), o_Repeat('s', 5000));
  o_Scratch.vv_Close();
  EXPECT_EQ(n_Entries(), 1);

  // A process killed while it holds one leaves nothing behind.
  const pid_t i_Pid = ::fork();
  ASSERT_GE(i_Pid, 0);
  // SIGKILL can't be caught, so the child runs no destructor and no cleanup, and it never reaches
  // the checks meant for the parent.
  if (i_Pid == 0)
  {
    CT_WinFile o_Held(o_Path16("held.$"));
    o_Held.v_OpenUnnamed();
    o_Held.vn_Write("x", 1);
    ::raise(SIGKILL);
  }
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
  // Makes sure that the child really died by the signal and didn't end in some other way, which
  // would prove nothing about cleanup.
  EXPECT_TRUE(WIFSIGNALED(i_Status));
  EXPECT_EQ(n_Entries(), 1);

  // Even without a name the file needs its folder, so a missing one is reported.
  CT_WinFile o_Nowhere(o_Path16("missing/scratch.pfa"));
  o_Nowhere.v_OpenUnnamed();
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_PathNotFound);
  EXPECT_FALSE(o_Nowhere.b_IsOpen());
}

// The output borrows the file object: it writes on from the file's position, and neither its
// vv_Close nor its end closes the file. The five pieces therefore join up in call order to
// "<tmx/>".
TEST_F(File, OutputWritesThroughAnOpenFileObject)
{
  CT_WinFile o_File(o_Path16("x.tmx"));
  o_File.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  o_File.vn_Write("<", 1);
  {
    CT_FileOutput o_Output(&o_File);
    ASSERT_TRUE(o_Output.vb_Open());
    o_Output.vv_Append("tmx", 3);
    o_Output.vv_Close();
    EXPECT_TRUE(o_File.b_IsOpen());
    // Written after the output was closed, and it still reaches the file, as the expected text
    // shows.
    o_Output.vv_Append("/", 1);
  }
  o_File.vn_Write(">", 1);
  o_File.vv_Close();
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("x.tmx")), "<tmx/>");

  // Over a closed file the output doesn't open the file itself; it fails and leaves an error.
  CT_FileOutput o_Closed(&o_File);
  EXPECT_FALSE(o_Closed.vb_Open());
  EXPECT_TRUE(sb_Pending());
}

TEST_F(File, RemoveAndRenameTheNamedFile)
{
  sv_WriteFile(o_Path("a.tmq"), "a");
  sv_WriteFile(o_Path("b.tmq"), "b");
  CT_WinFile o_File(o_Path16("a.tmq"));
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone);

  // Differs from the existing b.tmq only in case. The name must count as taken even on a file
  // system that tells the two apart, and the object keeps its old path.
  const CT_UString o_Taken(o_Path16("B.TMQ"));
  o_File.vv_Rename(&o_Taken);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileExists);
  EXPECT_EQ(o_File.o_GetPath(), o_Path16("a.tmq"));
  sv_Clear();

  const CT_UString o_Free(o_Path16("c.tmq"));
  // After a successful rename the object follows the file to its new path, so the vv_Remove below
  // deletes c.tmq. Removing it a second time reports a missing file.
  o_File.vv_Rename(&o_Free);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(o_File.o_GetPath(), o_Path16("c.tmq"));
  EXPECT_EQ(so_ReadFile(o_Path("c.tmq")), "a");

  o_File.vv_Remove();
  EXPECT_FALSE(std::filesystem::exists(m_o_Folder / "c.tmq"));
  o_File.vv_Remove();
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileNotFound);
}
}  // namespace
