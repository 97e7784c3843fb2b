/*
 * Checks how memory errors are reported: the text for a code, the default handler's output on
 * standard error, the rules for installing a handler, and what its answer does to a failed
 * allocation. Errors are provoked by freeing a stack address, by arming page allocations to fail,
 * or by calling the report function directly. The fixture's st_ErrorLog records the codes; tests
 * that must act inside the handler replace it with st_Scripted, whose state is static and is reset
 * at each install. The fixture puts the default handler back when a test ends.
 */
#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PageMemoryInt.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <cstring>
#include <string>
#include <thread>

namespace
{
using MemoryErrorHandler = MemoryTest;

// Data, not code: its address plays the part of a handler that must be refused.
int si_NotCode = 0;

// A handler whose behaviour each test chooses.
struct st_Scripted
{
  static inline int si_Calls = 0;
  static inline std::vector<uint32_t> sao_Seen;
  // A plain function pointer takes only lambdas without captures, so an action reaches a test's
  // data through statics.
  static inline void (*spf_Action)(uint32_t) = nullptr;
  static inline int si_Answer = 0;

  static int si_Handler(st_MemError* pso)
  {
    ++si_Calls;
    // Recorded before the action runs, so an error raised by the action is listed after the one
    // that caused it.
    sao_Seen.push_back(pso->n_Code);
    if (spf_Action)
      spf_Action(pso->n_Code);
    return si_Answer;
  }
  static void sv_Install(void (*pf)(uint32_t), int i_Answer)
  {
    // Reset before the handler goes in, so codes from an earlier script do not count in the next;
    // one test installs three scripts in a row.
    si_Calls = 0;
    sao_Seen.clear();
    spf_Action = pf;
    si_Answer = i_Answer;
    CT_MemError::spf_SetMemErrorHandler(&si_Handler);
  }
};
}  // namespace

// Codes without a text of their own, such as 0, 15 and 1000, fall back to the text of code 1.
TEST_F(MemoryErrorHandler, CodesAndTheirTexts)
{
  struct
  {
    uint32_t n_Code;
    const char* qccz_Text;
  } ao_Cases[] = {
    {0, "MEM_INTERNAL_ERROR"},
    {1, "MEM_INTERNAL_ERROR"},
    {2, "Out of memory.  Please free some memory, then choose retry."},
    {3, "MEM_BLOCK_TOO_BIG"},
    {4, "MEM_ALLOC_ZERO"},
    {5, "MEM_RESIZE_FAILED"},
    {7, "MEM_EXCEEDED_CEILING"},
    {10, "MEM_BAD_MEM_POOL"},
    {11, "MEM_BAD_BLOCK"},
    {12, "MEM_BAD_FREE_BLOCK"},
    {14, "MEM_BAD_POINTER"},
    {15, "MEM_INTERNAL_ERROR"},
    {17, "MEM_INTERNAL_ERROR"},
    {1000, "MEM_INTERNAL_ERROR"},
  };
  for (const auto& o_Case : ao_Cases)
    EXPECT_STREQ(CT_MemError::sqccz_GetMemErrorText(o_Case.n_Code), o_Case.qccz_Text) << o_Case.n_Code;
}

TEST_F(MemoryErrorHandler, DefaultHandlerReportsOnStandardErrorAndFails)
{
  CT_MemError::spf_SetMemErrorHandler(&CT_MemError::si_DefaultMemErrorHandler);
  testing::internal::CaptureStderr();
  int i_BadAddress = 0;
  // The address of a local is no block, so the free fails with a bad pointer error, which the
  // default handler prints.
  EXPECT_FALSE(CT_MemPool::sb_FreeBlock(&i_BadAddress));
  EXPECT_EQ(CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_OutOfMemory), 0) << "never retries by itself";
  std::string o_Err = testing::internal::GetCapturedStderr();
  EXPECT_NE(o_Err.find("Tamberlux Library: MEM_BAD_POINTER"), std::string::npos) << o_Err;
  EXPECT_NE(o_Err.find("Out of memory."), std::string::npos) << o_Err;
}

TEST_F(MemoryErrorHandler, InstallingRefusesNonCodeAndNullSilences)
{
  // The detour through an integer turns an object pointer into a function pointer.
  auto pf_Bogus = reinterpret_cast<CT_MemError::pf_Handler>(reinterpret_cast<uintptr_t>(&si_NotCode));
  // Null has two meanings here: the handler was refused, or, as in the last line of this test,
  // none was installed before.
  EXPECT_EQ(CT_MemError::spf_SetMemErrorHandler(pf_Bogus), nullptr);
  EXPECT_EQ(CT_MemError::spf_SetMemErrorHandler(nullptr), &st_ErrorLog::si_Handler) << "the old one had stayed";
  // With no handler the report itself answers 0, so the failed operation is not retried.
  EXPECT_EQ(CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_BadPool), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(CT_MemError::spf_SetMemErrorHandler(&st_ErrorLog::si_Handler), nullptr);
}

TEST_F(MemoryErrorHandler, OutOfMemoryIsRetriedWhileTheHandlerSaysSo)
{
  st_MemPool* pso = CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise);
  // Fails twice; the handler answers retry once, then the second failure makes
  // the allocation fail.
  st_ErrorLog::si_Retries = 1;
  // Both attempts fail: the first reports 2 and uses up the single retry, the second reports 2 and
  // is answered 0. 100000 bytes are too many for a shared page, so each attempt has to ask for
  // page memory.
  CT_PageMemory::sv_TestingOnlyFailAllocations(2);
  EXPECT_EQ(CT_MemPool::spv_AllocFromPool(pso, 100000, 0), nullptr);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{2, 2}));

  ClearCodes();
  st_ErrorLog::si_Retries = 1;
  CT_PageMemory::sv_TestingOnlyFailAllocations(1);
  void* pv = CT_MemPool::spv_AllocFromPool(pso, 100000, 0);
  EXPECT_NE(pv, nullptr) << "the retry succeeded";
  EXPECT_EQ(Codes(), std::vector<uint32_t>{2});

  // Pool creation and fixed-size pages retry the same way.
  ClearCodes();
  st_ErrorLog::si_Retries = 1;
  CT_PageMemory::sv_TestingOnlyFailAllocations(1);
  // The codes are not cleared between this creation and the allocation below, so the two entries
  // of 2 expected at the end are one from each.
  st_MemPool* pso_Fixed = CT_MemPool::spso_CreateMemPool(64, 0, 0);
  ASSERT_NE(pso_Fixed, nullptr);
  st_ErrorLog::si_Retries = 1;
  CT_PageMemory::sv_TestingOnlyFailAllocations(1);
  // The pool was created with a count of 0, so its first block still needs a page, and that page
  // request meets the armed failure.
  EXPECT_NE(CT_MemPool::spv_AllocFromMemPool(pso_Fixed), nullptr);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{2, 2}));
  // Disarms any failure still pending, so that none leaks into a later test.
  CT_PageMemory::sv_TestingOnlyFailAllocations(0);
  CT_MemPool::sb_DestroyPool(pso_Fixed);
  CT_MemPool::sb_DestroyPool(pso);
}

TEST_F(MemoryErrorHandler, HandlerRunsWithoutThePoolsLock)
{
  // Static because the action below cannot capture it.
  static st_MemPool* spso;
  spso = CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise);
  st_Scripted::sv_Install(
    [](uint32_t) {
      // Another thread could not get the pool if this thread still held it.
      void* pv = nullptr;
      // Joining inside the handler makes this strict: were the lock still held, the thread would
      // wait for it and the join would not return. The one armed failure is already spent, so this
      // allocation can get a page.
      std::thread([&] { pv = CT_MemPool::spv_AllocFromPool(spso, 50, 0); }).join();
      EXPECT_NE(pv, nullptr);
    },
    0);
  ASSERT_TRUE(CT_MemPool::sb_LockPool(spso));  // a caller's own holds are given back too
  CT_PageMemory::sv_TestingOnlyFailAllocations(1);
  EXPECT_EQ(CT_MemPool::spv_AllocFromPool(spso, 100000, 0), nullptr);
  EXPECT_EQ(st_Scripted::si_Calls, 1);
  // Exactly one hold was taken above, so the first unlock succeeds and the second is refused.
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(spso)) << "the holds are restored after the handler";
  EXPECT_FALSE(CT_MemPool::sb_UnlockPool(spso));
  CT_MemPool::sb_DestroyPool(spso);
}

TEST_F(MemoryErrorHandler, NestedErrorsInsideTheHandler)
{
  // Another error inside the handler is not handed to it.
  st_Scripted::sv_Install(
    [](uint32_t n_Code) {
      // The test on the code keeps the action to the outer error. Only 14 is recorded; the inner
      // code 10 shows up as a message on standard error instead.
      if (n_Code == CT_MemError::sn_BadPointer)
        CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_BadPool);
    },
    0);
  testing::internal::CaptureStderr();
  int i = 0;
  CT_MemPool::sb_FreeBlock(&i);
  std::string o_Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(st_Scripted::sao_Seen, std::vector<uint32_t>{14});
  EXPECT_NE(o_Err.find("recursively re-entered"), std::string::npos);

  // Out of memory inside an out-of-memory handler is handed to it once more.
  st_Scripted::sv_Install(
    [](uint32_t n_Code) {
      // This action has no stop of its own; the library's limit ends it. The outer report calls
      // the handler, the nested one calls it again, and the third is only written to standard
      // error, which leaves {2, 2}.
      if (n_Code == CT_MemError::sn_OutOfMemory)
        CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_OutOfMemory);
    },
    0);
  testing::internal::CaptureStderr();
  CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_OutOfMemory);
  o_Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(st_Scripted::sao_Seen, (std::vector<uint32_t>{2, 2}));
  EXPECT_NE(o_Err.find("recursively re-entered"), std::string::npos);

  // The depth is lowered again: a later error reaches the handler.
  st_Scripted::sv_Install(nullptr, 0);
  CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_BadPool);
  EXPECT_EQ(st_Scripted::sao_Seen, std::vector<uint32_t>{10});
}
