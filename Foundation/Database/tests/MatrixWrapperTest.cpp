// CT_Matrix: files and open levels, the engine's errors as the sticky
// error, the find's scale, and the combined rebuild with failures in it.
#include "Foundation/Database/Matrix/Matrix.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// A matrix named after "tm.tmq" in the test folder, with the temporary
// folder there too (spill files are looked for there and among this
// process's descriptors).
class MatrixWrapperTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    std::filesystem::create_directory(o_Path("temp"));
    const char* qccz_Old = std::getenv("TMPDIR");
    m_b_HadTemp = qccz_Old != nullptr;
    if (m_b_HadTemp)
      m_o_OldTemp = qccz_Old;
    ::setenv("TMPDIR", o_Path("temp").c_str(), 1);
    m_pco_Name = std::make_unique<CT_WinFile>(o_Path("tm.tmq").c_str());
    m_pco_Matrix = std::make_unique<CT_Matrix>(m_pco_Name.get());
  }
  void TearDown() override
  {
    m_pco_Matrix.reset();
    if (m_b_HadTemp)
      ::setenv("TMPDIR", m_o_OldTemp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    FileTestFolder::TearDown();
  }
  // The names in the temporary folder: none at any time, since the spill
  // file never has one.
  size_t TempNames() const { return size_t(std::distance(std::filesystem::directory_iterator(o_Path("temp")), {})); }
  // The descriptors of this process open on a spill file of the temporary
  // folder, which has no name there.
  std::vector<int> OpenSpills() const
  {
    std::vector<int> ah;
    const std::string o_Prefix = std::filesystem::canonical(o_Path("temp")).string() + "/";
    for (const auto& o_Entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
      std::error_code o_Error;
      const std::string o_Target = std::filesystem::read_symlink(o_Entry.path(), o_Error).string();
      if (!o_Error && o_Target.starts_with(o_Prefix) && o_Target.ends_with(" (deleted)"))
        ah.push_back(std::stoi(o_Entry.path().filename().string()));
    }
    return ah;
  }
  // A matrix of 32 columns and 4-byte user records, write-locked.
  CT_Matrix& Create(CT_Matrix::et_MatrixSource eo_Source = CT_Matrix::et_SourceRAM)
  {
    m_pco_Matrix->v_Create(eo_Source, 32, 65536, 65536, 4, 1);
    EXPECT_FALSE(o_Errors.b_IsPending());
    return *m_pco_Matrix;
  }
  static std::u16string ErrorText()
  {
    const st_Error* pso = o_Errors.pso_GetError();
    return pso ? pso->o_Text : u"";
  }
  std::u16string DataPath() const { return std::u16string(m_pco_Matrix->pcco_GetDataFile()->o_GetPath().o_GetText()); }

  std::unique_ptr<CT_WinFile> m_pco_Name;
  std::unique_ptr<CT_Matrix> m_pco_Matrix;
  bool m_b_HadTemp = false;
  std::string m_o_OldTemp;
};

uint32_t sn_Add(CT_Matrix& o_Matrix, std::vector<uint32_t> an_Features, uint32_t n_User)
{
  return o_Matrix.n_Add(an_Features.data(), unsigned(an_Features.size()), &n_User);
}
}  // namespace

TEST_F(MatrixWrapperTest, FilesAndOpenLevels)
{
  EXPECT_EQ(DataPath(), std::u16string(o_Path16("tm.mdf")));
  EXPECT_EQ(std::u16string(m_pco_Matrix->pcco_GetTableFile()->o_GetPath().o_GetText()),
            std::u16string(o_Path16("tm.mtf")));
  CT_Matrix& o_Matrix = Create(CT_Matrix::et_SourceFile);
  EXPECT_TRUE(o_Matrix.b_IsOpen());
  EXPECT_EQ(o_Matrix.eo_GetLock(), CT_DatabaseFile::et_LockExclusive);
  EXPECT_EQ(sn_Add(o_Matrix, {1, 2}, 9), 1u);
  o_Matrix.vv_Close();
  EXPECT_FALSE(o_Matrix.b_IsOpen());

  struct st_Level
  {
    CT_DatabaseFile::et_Lock eo_Lock;
    CT_DatabaseFile::et_Lock eo_Held;
    bool b_Writable;
  };
  for (const st_Level& so : {st_Level{CT_DatabaseFile::et_LockRead, CT_DatabaseFile::et_LockNone, false},
                             st_Level{CT_DatabaseFile::et_LockWrite, CT_DatabaseFile::et_LockNone, true},
                             st_Level{CT_DatabaseFile::et_LockExclusive, CT_DatabaseFile::et_LockExclusive, true}})
  {
    SCOPED_TRACE(so.eo_Lock);
    o_Errors.v_ClearError();
    o_Matrix.vv_Open(so.eo_Lock, CT_Matrix::et_SourceFile, 65536, 65536);
    ASSERT_TRUE(o_Matrix.b_IsOpen());
    EXPECT_EQ(o_Matrix.eo_GetLock(), so.eo_Held);
    o_Matrix.v_Lock(CT_DatabaseFile::et_LockWrite, 1);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), so.b_Writable ? 0u : 22u);
    o_Matrix.vv_Close();
  }

  // The new name's extension is ignored.
  std::filesystem::create_directory(o_Path("moved"));
  const CT_UString o_NewName(o_Path16("moved/other.tmq"));
  o_Errors.v_ClearError();
  o_Matrix.vv_RenameMatrixFiles(&o_NewName);
  EXPECT_FALSE(o_Errors.b_IsPending());
  EXPECT_TRUE(std::filesystem::exists(o_Path("moved/other.mdf")));
  EXPECT_TRUE(std::filesystem::exists(o_Path("moved/other.mtf")));
  EXPECT_FALSE(std::filesystem::exists(o_Path("tm.mdf")));
  o_Matrix.vv_Open(CT_DatabaseFile::et_LockRead, CT_Matrix::et_SourceRAM, 0, 0);
  o_Matrix.v_Lock(CT_DatabaseFile::et_LockRead, 1);
  EXPECT_EQ(o_Matrix.n_GetRows(), 1u);
  o_Matrix.vv_Close();
  o_Matrix.vv_DeleteMatrixFiles();
  EXPECT_FALSE(o_Errors.b_IsPending());
  EXPECT_FALSE(std::filesystem::exists(o_Path("moved/other.mdf")));
  EXPECT_FALSE(std::filesystem::exists(o_Path("moved/other.mtf")));
}

// The engine's exceptions become the sticky error with the data file and the
// operation; a feature outside the matrix never reaches the engine.
TEST_F(MatrixWrapperTest, ErrorsAtTheBorder)
{
  CT_Matrix& o_Matrix = Create();
  const std::u16string o_Data = DataPath();
  uint32_t an_Rows[4] = {7, 7, 7, 7}, an_Scores[4] = {7, 7, 7, 7};
  const uint32_t an_Outside[] = {3, 32};
  EXPECT_EQ(o_Matrix.n_Find(an_Outside, nullptr, 2, CT_KVTMatrix::et_ScoreQuery, 0, an_Rows, an_Scores, nullptr, 4),
            0u);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 32014u);
  EXPECT_EQ(ErrorText(),
            u"Matrix Error: a feature lies outside the fuzzy index " + o_Data + u", data file " + o_Data + u": Find");
  EXPECT_EQ(an_Rows[0], 7u);
  EXPECT_EQ(an_Scores[0], 7u);

  struct st_Case
  {
    const char* qccz_Name;
    std::function<void()> f;
    uint32_t n_Code;
    std::u16string o_Ending;
  };
  const st_Case aso_Cases[] = {
    {"add outside", [&] { sn_Add(o_Matrix, {32}, 1); }, 32014, u": Add"},
    {"read a missing row",
     [&] {
       uint32_t n;
       o_Matrix.v_Read(5, &n, 4);
     },
     32003, u": Read"},
    {"learn before statistics", [&] { o_Matrix.n_AddLearn(an_Outside, 1, an_Rows); }, 32005, u": AddLearn"},
    {"end a rebuild never started", [&] { o_Matrix.n_EndCombined(); }, 32005, u": EndLearn"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    o_Errors.v_ClearError();
    so.f();
    EXPECT_EQ(o_Errors.n_GetErrorCode(), so.n_Code);
    EXPECT_TRUE(ErrorText().starts_with(u"Matrix Error: "));
    EXPECT_TRUE(ErrorText().ends_with(u", data file " + o_Data + so.o_Ending));
  }
  // A pending error is not replaced.
  o_Errors.v_ClearError();
  sn_Add(o_Matrix, {32}, 1);
  uint32_t n;
  o_Matrix.v_Read(5, &n, 4);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 32014u);

  // A matrix that cannot be opened: the file system's code.
  o_Errors.v_ClearError();
  o_Matrix.vv_Close();
  std::filesystem::remove(o_Path("tm.mtf"));
  o_Matrix.vv_Open(CT_DatabaseFile::et_LockWrite, CT_Matrix::et_SourceFile, 65536, 65536);
  EXPECT_FALSE(o_Matrix.b_IsOpen());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 2u);
  EXPECT_TRUE(ErrorText().ends_with(u": Open"));
}

// Thresholds reach the engine times 100; scores come back divided by 100.
TEST_F(MatrixWrapperTest, FindScale)
{
  uint32_t an_Scores[] = {8399, 0, 100, 10000};
  CT_Matrix::sv_ConvertScores(an_Scores, 4);
  EXPECT_EQ(std::vector<uint32_t>(an_Scores, an_Scores + 4), (std::vector<uint32_t>{83, 0, 1, 100}));
  CT_Matrix::sv_ConvertScores(nullptr, 0);

  CT_Matrix& o_Matrix = Create();
  // Four query features of width 8, the row has three: 7500 exactly.
  sn_Add(o_Matrix, {1, 2, 3}, 11);
  sn_Add(o_Matrix, {4}, 12);
  const uint32_t an_Query[] = {1, 2, 3, 4};
  uint32_t an_Rows[2], an_Found[2], an_Users[2];
  EXPECT_EQ(o_Matrix.n_Find(an_Query, nullptr, 4, CT_KVTMatrix::et_ScoreQuery, 75, an_Rows, an_Found, an_Users, 2), 1u);
  EXPECT_EQ(an_Rows[0], 1u);
  EXPECT_EQ(an_Found[0], 75u);
  EXPECT_EQ(an_Users[0], 11u);
  EXPECT_EQ(o_Matrix.n_Find(an_Query, nullptr, 4, CT_KVTMatrix::et_ScoreQuery, 76, an_Rows, an_Found, an_Users, 2), 0u);
  EXPECT_FALSE(o_Errors.b_IsPending());
}

// A combined rebuild learns the records in the order written and leaves no
// spill file; starting twice leaves none running.
TEST_F(MatrixWrapperTest, CombinedRebuild)
{
  for (CT_Matrix::et_MatrixSource eo_Source :
       {CT_Matrix::et_SourceFile, CT_Matrix::et_SourceMapped, CT_Matrix::et_SourceRAM})
  {
    SCOPED_TRACE(eo_Source);
    CT_Matrix& o_Matrix = Create(eo_Source);
    sn_Add(o_Matrix, {9}, 1);
    o_Matrix.v_StartCombined();
    EXPECT_TRUE(o_Matrix.b_IsCombining());
    EXPECT_EQ(OpenSpills().size(), 1u);
    EXPECT_EQ(TempNames(), 0u);
    const std::vector<std::vector<uint32_t>> aan_Records = {{5, 6}, {6}, {}, {7, 5, 6}};
    uint32_t n_User = 100;
    for (const auto& an : aan_Records)
      o_Matrix.n_AddCombined(an.data(), unsigned(an.size()), &++n_User);
    EXPECT_EQ(o_Matrix.n_EndCombined(), 3u);
    EXPECT_FALSE(o_Errors.b_IsPending());
    EXPECT_FALSE(o_Matrix.b_IsCombining());
    EXPECT_EQ(OpenSpills().size(), 0u);
    EXPECT_EQ(o_Matrix.n_GetRows(), 3u);
    EXPECT_EQ(o_Matrix.n_GetUsedColumns(), 3u);
    uint32_t n = 0;
    o_Matrix.v_Read(3, &n, 4);
    EXPECT_EQ(n, 104u);  // the empty record was not spilled
    EXPECT_TRUE(o_Matrix.b_Verify());

    o_Matrix.v_StartCombined();
    o_Matrix.v_StartCombined();
    EXPECT_FALSE(o_Matrix.b_IsCombining());
    EXPECT_EQ(OpenSpills().size(), 0u);
    EXPECT_EQ(sn_Add(o_Matrix, {5}, 1), 4u);
    EXPECT_FALSE(o_Errors.b_IsPending());
    m_pco_Matrix->vv_Close();
  }
}

// A failure at each step stops the rebuild: the failure stays pending, no
// spill file is left, and the matrix takes adds and finds again.
TEST_F(MatrixWrapperTest, FailuresStopTheRebuild)
{
  struct st_Case
  {
    const char* qccz_Name;
    // Runs the rebuild up to its failure.
    std::function<void(CT_Matrix&)> f;
    uint32_t n_Code;
  };
  const auto v_Spill = [](CT_Matrix& o_Matrix) {
    for (uint32_t n = 1; n <= 50; ++n)
    {
      const uint32_t an[] = {n % 7, 10 + n % 3};
      o_Matrix.n_AddCombined(an, 2, &n);
    }
  };
  const st_Case aso_Cases[] = {
    {"no temporary folder",
     [&](CT_Matrix& o_Matrix) {
       ::setenv("TMPDIR", o_Path("missing").c_str(), 1);
       o_Matrix.v_StartCombined();
       ::setenv("TMPDIR", o_Path("temp").c_str(), 1);
     },
     3},
    {"a feature outside",
     [&](CT_Matrix& o_Matrix) {
       o_Matrix.v_StartCombined();
       v_Spill(o_Matrix);
       const uint32_t an[] = {32};
       uint32_t n = 0;
       EXPECT_EQ(o_Matrix.n_AddCombined(an, 1, &n), 0u);
     },
     32014},
    {"the spill file cannot grow",
     [&](CT_Matrix& o_Matrix) {
       o_Matrix.v_StartCombined();
       // Files may not grow past 8 KB: the first 16 KB of records fail.
       ::signal(SIGXFSZ, SIG_IGN);
       rlimit so_Old;
       ::getrlimit(RLIMIT_FSIZE, &so_Old);
       rlimit so_Small = so_Old;
       so_Small.rlim_cur = 8192;
       ::setrlimit(RLIMIT_FSIZE, &so_Small);
       uint32_t n_Spilled = 1;
       for (uint32_t n = 1; n <= 2000 && n_Spilled != 0; ++n)
       {
         const uint32_t an[] = {n % 7, 10 + n % 3};
         n_Spilled = o_Matrix.n_AddCombined(an, 2, &n);
       }
       ::setrlimit(RLIMIT_FSIZE, &so_Old);
       ::signal(SIGXFSZ, SIG_DFL);
       EXPECT_EQ(n_Spilled, 0u);
     },
     27},  // EFBIG, as the file layer passes it on
    {"a damaged spill file",
     [&](CT_Matrix& o_Matrix) {
       o_Matrix.v_StartCombined();
       v_Spill(o_Matrix);
       const uint32_t an[] = {1};
       uint32_t n = 0;
       o_Matrix.n_AddCombined(an, 1, &n);
       // A record cut short behind the 51 written, which are still
       // gathered in memory: 50 of 4 + 8 + 4 bytes and one of 4 + 4 + 4.
       const std::vector<int> ah_Spills = OpenSpills();
       ASSERT_EQ(ah_Spills.size(), 1u);
       ASSERT_EQ(::pwrite(ah_Spills[0], "\x01\0", 2, 50 * 16 + 12), 2);
       EXPECT_EQ(o_Matrix.n_EndCombined(), 0u);
     },
     31005},
    {"a feature twice in a record",
     [&](CT_Matrix& o_Matrix) {
       o_Matrix.v_StartCombined();
       v_Spill(o_Matrix);
       const uint32_t an[] = {4, 4};
       uint32_t n = 0;
       o_Matrix.n_AddCombined(an, 2, &n);
       EXPECT_EQ(o_Matrix.n_EndCombined(), 0u);
     },
     22},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    o_Errors.v_ClearError();
    CT_Matrix& o_Matrix = Create(CT_Matrix::et_SourceFile);
    sn_Add(o_Matrix, {1, 2}, 1);
    so.f(o_Matrix);
    EXPECT_TRUE(o_Errors.b_IsPending());
    EXPECT_EQ(o_Errors.n_GetErrorCode(), so.n_Code);
    EXPECT_FALSE(o_Matrix.b_IsCombining());
    EXPECT_EQ(OpenSpills().size(), 0u);
    EXPECT_EQ(TempNames(), 0u);
    o_Errors.v_ClearError();
    const uint32_t n_Row = sn_Add(o_Matrix, {1, 3}, 2);
    EXPECT_NE(n_Row, 0u);
    const uint32_t an_Query[] = {1, 3};
    uint32_t an_Rows[4], an_Scores[4];
    EXPECT_GE(o_Matrix.n_Find(an_Query, nullptr, 2, CT_KVTMatrix::et_ScoreQuery, 100, an_Rows, an_Scores, nullptr, 4),
              1u);
    EXPECT_EQ(an_Rows[0], n_Row);
    EXPECT_TRUE(o_Matrix.b_Verify());
    EXPECT_FALSE(o_Errors.b_IsPending());
    o_Matrix.vv_Close();
  }
}

TEST(MatrixDebug, Settings)
{
  CT_MatrixDebug::sv_SetLog(3);
  EXPECT_EQ(CT_MatrixDebug::sn_GetLog(), 3u);
  CT_MatrixDebug::sv_SetFile("/var/log/m.log");
  CT_MatrixDebug::sv_SetFile(nullptr);
  EXPECT_STREQ(CT_MatrixDebug::qccz_GetFile(), "/var/log/m.log");
  const std::string o_Long(3000, 'x');
  CT_MatrixDebug::sv_SetFile(o_Long.c_str());
  EXPECT_EQ(std::string(CT_MatrixDebug::qccz_GetFile()), o_Long.substr(0, 1023));
  CT_MatrixDebug::sv_SetLog(0);
}
