/*
 * Exercises the error manager through one shared object that keeps a separate record for each
 * thread. Setting an error makes it pending, and further errors are dropped while locations still
 * gather on the first. Holding it keeps code and message readable but lets the next error replace
 * it; clearing removes it, and taking and putting back move the whole record out and in. Further
 * tests cover message mapping, copied arguments, errno, the early-return macro and running out of
 * memory.
 */
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Bound when the program's globals are initialised, so the pointer must already be set by then.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The manager outlives each test, so an error or map function left behind would leak into the next
// one. Clearing on both sides also covers errors set before the first test here.
class ErrorManager : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override
  {
    o_Errors.v_ClearError();
    o_Errors.v_SetMapFunction(nullptr);
  }
};
}  // namespace

TEST_F(ErrorManager, FirstErrorWinsAndLocationsAccumulate)
{
  EXPECT_EQ(o_Errors.pso_GetError(), nullptr);
  o_Errors.v_AddLocation("ignored.cpp", 1);  // nothing pending: no record appears
  EXPECT_EQ(o_Errors.pso_GetError(), nullptr);

  o_Errors.v_SetErrorText(31001, u"first");
  o_Errors.v_AddLocation("inner.cpp", 10);
  // Dropped, since an error is already pending. The location added next therefore belongs to
  // 31001, whose list becomes inner.cpp:10, outer.cpp:20.
  o_Errors.v_SetErrorText(31002, u"second");
  o_Errors.v_AddLocation("outer.cpp", 20);

  const st_Error* pso_Error = o_Errors.pso_GetError();
  ASSERT_NE(pso_Error, nullptr);
  EXPECT_EQ(pso_Error->n_Code, 31001u);
  EXPECT_EQ(pso_Error->o_Text, u"first");
  ASSERT_EQ(pso_Error->ao_Locations.size(), 2u);
  EXPECT_EQ(pso_Error->ao_Locations[0].o_File, "inner.cpp");
  EXPECT_EQ(pso_Error->ao_Locations[1].n_Line, 20u);
}

TEST_F(ErrorManager, HoldKeepsTheErrorReadableButNotPending)
{
  o_Errors.v_SetErrorText(32000, u"held");
  o_Errors.v_HoldError();
  EXPECT_EQ(o_Errors.pso_GetError(), nullptr);
  EXPECT_TRUE(o_Errors.b_IsHoldError());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 32000u);
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()), u"held");

  o_Errors.v_AddLocation("after-hold.cpp", 1);  // a held error gathers no locations
  // Unlike a pending error, a held one gives way to the next. The new record starts with an empty
  // location list.
  o_Errors.v_SetErrorText(32001, u"replaces the held one");
  ASSERT_NE(o_Errors.pso_GetError(), nullptr);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 32001u);
  EXPECT_FALSE(o_Errors.b_IsHoldError());
  EXPECT_TRUE(o_Errors.pso_GetError()->ao_Locations.empty());

  o_Errors.v_ClearError();
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 0u);
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()), u"");
}

TEST_F(ErrorManager, OneRecordPerThread)
{
  o_Errors.v_SetErrorText(1, u"main thread");
  // Starts at 99 so that the 0 expected later must come from the manager and not from the initial
  // value.
  uint32_t n_OtherBefore = 99, n_OtherAfter = 0;
  std::thread o_Other([&] {
    n_OtherBefore = o_Errors.n_GetErrorCode();
    o_Errors.v_SetErrorText(2, u"other thread");
    n_OtherAfter = o_Errors.n_GetErrorCode();
  });
  // Joining first makes the plain variables readable here without a lock.
  o_Other.join();
  EXPECT_EQ(n_OtherBefore, 0u);
  EXPECT_EQ(n_OtherAfter, 2u);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 1u);
}

TEST_F(ErrorManager, MapFunctionGivesTheMessageOfKnownCodes)
{
  // Returning false leaves the message to the record's own text, as code 50002 shows below.
  o_Errors.v_SetMapFunction([](std::u16string& o_Message, uint32_t n_Code, CT_ArgList o_Args) {
    if (n_Code != 50001)
      return false;
    o_Message = u"mapped: " + std::u16string(o_Args.qcuz_GetText16(0));
    return true;
  });
  o_Errors.v_SetError(50001, u"own text %s", u"file.tmq");
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()), u"mapped: file.tmq");
  // Mapping changes the message handed out, not the text stored in the record.
  EXPECT_EQ(o_Errors.pso_GetError()->o_Text, u"own text file.tmq");
  o_Errors.v_ClearError();
  o_Errors.v_SetErrorText(50002, u"unmapped");
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()), u"unmapped");
}

TEST_F(ErrorManager, KeepsCopiesOfTheArguments)
{
  {
    std::u16string o_Name = u"data.tmq";
    std::string o_Name8 = "user";
    // Here %s takes UTF-16 text and %S narrow text. Both strings are changed and then destroyed
    // before the checks, so a record that kept pointers would fail.
    o_Errors.v_SetError(31050, u"Not a v2 file: %s (%S, %d)", o_Name, o_Name8, -3);
    o_Name.assign(u"changed after the call");
    o_Name8.assign("changed too");
  }
  const st_Error* pso_Error = o_Errors.pso_GetError();
  ASSERT_NE(pso_Error, nullptr);
  EXPECT_EQ(pso_Error->o_Text, u"Not a v2 file: data.tmq (user, -3)");
  const CT_ArgList o_Args = pso_Error->o_GetArgs();
  ASSERT_EQ(o_Args.n_GetCount(), 3u);
  EXPECT_EQ(std::u16string(o_Args.qcuz_GetText16(0)), u"data.tmq");
  EXPECT_STREQ(o_Args.qccz_GetText8(1), "user");
  EXPECT_EQ(o_Args.i_GetInteger(2), -3);
}

TEST_F(ErrorManager, IgnoredErrorsAreNotSet)
{
  o_Errors.v_SetIgnoreError(true);
  o_Errors.v_SetErrorText(1, u"ignored");
  o_Errors.v_SetError(2, u"ignored %d", 2);
  o_Errors.v_SetIgnoreError(false);
  // Errors set while ignoring are lost, not postponed: turning it off brings none of them back.
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 0u);
  o_Errors.v_SetErrorText(3, u"counted");
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 3u);
}

TEST_F(ErrorManager, MapFunctionOfAnotherThreadIsNotUsed)
{
  // The second argument ties the function to the thread with that id, here the one running the
  // test.
  o_Errors.v_SetMapFunction(
    [](std::u16string& o_Message, uint32_t, CT_ArgList) {
      o_Message = u"mapped";
      return true;
    },
    static_cast<uint64_t>(gettid()));
  std::u16string o_Other;
  std::thread o_Thread([&] {
    o_Errors.v_SetErrorText(9, u"other thread");
    // Copied into a string before the clear, as the returned pointer must not be used once the
    // record is gone.
    o_Other = o_Errors.qcuz_GetErrorMessage();
    o_Errors.v_ClearError();
  });
  o_Thread.join();
  EXPECT_EQ(o_Other, u"other thread");
  o_Errors.v_SetErrorText(9, u"this thread");
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()), u"mapped");
}

TEST_F(ErrorManager, SystemErrorTakesErrno)
{
  // Set right before the call, because any library call in between could overwrite errno.
  errno = ENOENT;
  o_Errors.v_SetSystemError();
  ASSERT_NE(o_Errors.pso_GetError(), nullptr);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(o_Errors.pso_GetError()->o_Text, u"No such file or directory");
}

namespace
{
// With an error pending, the macro adds its own place to the record and returns the given value;
// otherwise execution goes on to return 1.
int i_Step(bool b_Fail)
{
  if (b_Fail)
    o_Errors.v_SetErrorText(7, u"step failed");
  QLX_RETURN_IF_ERROR(-1);
  return 1;
}
}  // namespace

TEST_F(ErrorManager, ReturnIfErrorAddsTheLocation)
{
  // The success case has to run first: an error left pending by the failing call would make this
  // one return -1 too.
  EXPECT_EQ(i_Step(false), 1);
  EXPECT_EQ(i_Step(true), -1);
  ASSERT_EQ(o_Errors.pso_GetError()->ao_Locations.size(), 1u);
  // Searches for the name within the path, since the compiler may record the file with leading
  // folders.
  EXPECT_NE(o_Errors.pso_GetError()->ao_Locations[0].o_File.find("ErrorManagerTest.cpp"), std::string::npos);
}

TEST_F(ErrorManager, ANewErrorMayQuoteTheHeldOne)
{
  o_Errors.v_SetError(31001, u"%s", u"data.tmq is busy");
  const char16_t* qcuz_Arg = o_Errors.pso_GetError()->o_GetArgs().qcuz_GetText16(0);
  o_Errors.v_HoldError();
  // The argument points into the held record that the new one replaces.
  o_Errors.v_SetError(31002, u"Lock failed: %s", qcuz_Arg);
  const st_Error* pso_Error = o_Errors.pso_GetError();
  ASSERT_NE(pso_Error, nullptr);
  EXPECT_EQ(pso_Error->o_Text, u"Lock failed: data.tmq is busy");
  EXPECT_EQ(std::u16string(pso_Error->o_GetArgs().qcuz_GetText16(0)), u"data.tmq is busy");
}

// A record taken away leaves nothing pending; put back, it is the error it
// was, arguments and locations included, and replaces what came between.
TEST_F(ErrorManager, ATakenRecordComesBackWhole)
{
  o_Errors.v_SetError(31050, u"Not a v2 file: %s (%d)", std::u16string(u"tm.tmq"), -3);
  o_Errors.v_AddLocation("reader.cpp", 12);
  // Ownership passes to the caller, so the record survives errors set in the meantime.
  std::unique_ptr<st_Error> po = o_Errors.po_TakeError();
  ASSERT_NE(po, nullptr);
  EXPECT_FALSE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 0u);
  o_Errors.v_SetError(2, u"meanwhile");
  // Putting back overrides the pending error 2, whereas setting an error would have been dropped.
  o_Errors.v_PutError(std::move(po));
  ASSERT_TRUE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 31050u);
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()), u"Not a v2 file: tm.tmq (-3)");
  ASSERT_EQ(o_Errors.pso_GetError()->ao_Locations.size(), 1u);
  EXPECT_EQ(o_Errors.pso_GetError()->ao_Locations[0].n_Line, 12u);
  EXPECT_EQ(o_Errors.pso_GetError()->o_GetArgs().n_GetCount(), 2u);
}

// An error set when memory runs out while its record is made (here the copy
// of a large argument) is the out-of-memory error, and no exception leaves
// the report; the next error finds its record again. Under a cap on the
// address space, in a child process: the sanitizers reserve their shadow
// memory up front and report a failed allocation instead of returning it,
// so the cap is tried in builds without them.
TEST_F(ErrorManager, RunningOutOfMemoryWhileReportingGivesTheOutOfMemoryError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space cap needs a build without sanitizers";
#else
  // The cap is set in a child because it would otherwise stay on the whole test process. Failures
  // there can't reach the parent's test results, so they travel in the exit status.
  const pid_t n_Child = ::fork();
  ASSERT_GE(n_Child, 0);
  if (n_Child == 0)
  {
    // Two errors first, so that the thread's reserve record is made.
    o_Errors.v_SetError(1, u"first");
    o_Errors.v_ClearError();
    // Made before the cap, so the 96 MiB argument itself exists; the record's copy needs as much
    // again, and the cap leaves room for 16 MiB.
    const std::string o_Large(size_t{96} << 20, 'x');
    unsigned long n_Pages = 0;
    if (std::FILE* pso = std::fopen("/proc/self/statm", "r"))
    {
      if (std::fscanf(pso, "%lu", &n_Pages) != 1)
        n_Pages = 0;
      std::fclose(pso);
    }
    // The first number in statm is the total program size in pages. Times the page size it gives
    // the bytes in use, to which 16 MiB are added.
    const rlim_t n_Cap = n_Pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{16} << 20);
    const struct rlimit so_Limit = {n_Cap, n_Cap};
    // 10 means the cap could not be set. The checks below add 1 for a wrong out-of-memory error
    // and 2 for a failed recovery, so 3 means both; 20 stands for an escaped exception.
    int i_Status = n_Pages != 0 && ::setrlimit(RLIMIT_AS, &so_Limit) == 0 ? 0 : 10;
    try
    {
      o_Errors.v_SetError(2, u"the text %s", o_Large.c_str());
      QLX_ADD_LOCATION();
    }
    catch (...)
    {
      ::_exit(20);
    }
    i_Status += o_Errors.b_IsPending() && o_Errors.n_GetErrorCode() == 8 ? 0 : 1;  // out of memory
    o_Errors.v_ClearError();
    o_Errors.v_SetError(3, u"small");
    i_Status += o_Errors.n_GetErrorCode() == 3 ? 0 : 2;
    ::_exit(i_Status);
  }
  int i_Status = 0;
  ASSERT_EQ(::waitpid(n_Child, &i_Status, 0), n_Child);
  // A child killed by a signal has no exit status to decode, so this comes before reading it.
  ASSERT_TRUE(WIFEXITED(i_Status)) << "the child died";
  EXPECT_EQ(WEXITSTATUS(i_Status), 0);
#endif
}
