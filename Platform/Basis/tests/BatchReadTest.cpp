#include "Platform/Basis/Files/BatchRead.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class BatchRead : public FileTestFolder
{
public:
  struct st_Case
  {
    uint64_t n_Offset;
    unsigned n_Length;
    int64_t i_Result;  // the bytes the file has there
  };

protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    for (unsigned n = 0; n < 10000; ++n)
      m_o_Bytes.push_back(static_cast<char>(n * 7 + n / 256));
    sv_WriteFile(o_Path("data"), m_o_Bytes);
    m_h_File = ::open(o_Path("data").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(m_h_File, 0);
  }
  void TearDown() override
  {
    ::close(m_h_File);
    CT_BatchRead::sv_TESTING_ONLY_AllowRing(true);
    FileTestFolder::TearDown();
  }

  // Reads the cases n_Times over in one batch (the file's descriptor, or
  // h_File) and expects each result and the file's bytes.
  void v_Expect(const std::vector<st_Case>& aso_Cases, unsigned n_Times, int h_File = -1)
  {
    std::vector<std::string> ao;
    std::vector<CT_BatchRead::st_Piece> aso;
    for (unsigned n = 0; n < n_Times; ++n)
      for (const st_Case& so : aso_Cases)
        ao.emplace_back(so.n_Length, '?');
    for (unsigned n = 0, k = 0; n < n_Times; ++n)
      for (const st_Case& so : aso_Cases)
        aso.push_back({so.n_Offset, ao[k++].data(), so.n_Length, 12345});
    CT_BatchRead::sv_Read(h_File < 0 ? m_h_File : h_File, aso.data(), static_cast<unsigned>(aso.size()));
    for (size_t k = 0; k < aso.size(); ++k)
    {
      const st_Case& so = aso_Cases[k % aso_Cases.size()];
      ASSERT_EQ(aso[k].i_Result, so.i_Result) << "piece " << k;
      if (so.i_Result > 0)
      {
        EXPECT_EQ(ao[k].substr(0, so.i_Result), m_o_Bytes.substr(so.n_Offset, so.i_Result)) << "piece " << k;
      }
    }
  }

  std::string m_o_Bytes;
  int m_h_File = -1;
};

const std::vector<BatchRead::st_Case> saso_Cases = {
  {0, 512, 512},  {4321, 100, 100}, {9990, 512, 10},  // short at the end
  {10000, 50, 0}, {20000, 10, 0},   {5, 0, 0},       {8000, 2000, 2000},
};

TEST_F(BatchRead, ThroughTheRingAndByPreadAlike)
{
  for (bool b_Ring : {true, false})
  {
    CT_BatchRead::sv_TESTING_ONLY_AllowRing(b_Ring);
    v_Expect(saso_Cases, 1);
    v_Expect(saso_Cases, 100);  // more pieces than the ring takes at once
    v_Expect({{0, 10, -EBADF}, {10, 10, -EBADF}}, 1, 1000000);
    v_Expect({{7, 10, 10}}, 1);  // a lone piece
  }
}

// A child made by fork reads through a ring of its own, and the parent's
// stays its own.
TEST_F(BatchRead, AForkedChildReadsOnItsOwn)
{
  v_Expect(saso_Cases, 3);
  const bool b_Ring = CT_BatchRead::sb_UsesRing();
  const pid_t i_Child = ::fork();
  ASSERT_GE(i_Child, 0);
  if (i_Child == 0)
  {
    v_Expect(saso_Cases, 3);
    ::_exit(::testing::Test::HasFailure() || CT_BatchRead::sb_UsesRing() != b_Ring ? 1 : 0);
  }
  v_Expect(saso_Cases, 3);
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
  v_Expect(saso_Cases, 3);
  EXPECT_EQ(CT_BatchRead::sb_UsesRing(), b_Ring);
}
}  // namespace
