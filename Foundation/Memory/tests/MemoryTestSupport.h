// Test support: a memory error handler that records what it is told, and
// the fixture of the memory tests.
#pragma once

#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolWalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// Records every reported code; answers "retry" while si_Retries is above 0
// and then runs sv_OnRetry (when set) so that the retry can succeed.
struct st_ErrorLog
{
  static inline std::vector<uint32_t> sao_Codes;
  static inline std::vector<void*> sapv_Subjects;
  static inline int si_Retries = 0;
  static inline void (*spf_OnRetry)() = nullptr;

  static int si_Handler(st_MemError* pso_Error)
  {
    sao_Codes.push_back(pso_Error->n_Code);
    sapv_Subjects.push_back(pso_Error->pv_Subject);
    if (si_Retries > 0)
    {
      --si_Retries;
      if (spf_OnRetry)
        spf_OnRetry();
      return 1;
    }
    return 0;
  }
};

// The one fixture of the memory tests. It installs the recording handler for
// the test and restores the default after; options add what several tests
// need:
//   eo_OwnPool       a private pool (pso_Own) for the test, destroyed after it;
//   eo_SoundAtEnd    that pool must check sound when the test ends;
//   eo_OneProcessor  the default pools run in the one-processor mode.
enum : unsigned
{
  eo_OwnPool = 1,
  eo_SoundAtEnd = 2,
  eo_OneProcessor = 4,
};

template <unsigned n_Options>
class MemoryTestWith : public ::testing::Test
{
protected:
  void SetUp() override
  {
    st_ErrorLog::sao_Codes.clear();
    st_ErrorLog::sapv_Subjects.clear();
    st_ErrorLog::si_Retries = 0;
    st_ErrorLog::spf_OnRetry = nullptr;
    CT_MemError::spf_SetMemErrorHandler(&st_ErrorLog::si_Handler);
    if (n_Options & eo_OneProcessor)
      CT_Heap::sv_TestingOnlyForceOneProcessor(true);
    if (n_Options & eo_OwnPool)
    {
      pso_Own = CT_MemPool::spso_CreatePool(0);
      ASSERT_NE(pso_Own, nullptr);
    }
  }
  void TearDown() override
  {
    if (pso_Own)
    {
      if (n_Options & eo_SoundAtEnd)
      {
        EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Own));
      }
      CT_MemPool::sb_DestroyPool(pso_Own);
    }
    if (n_Options & eo_OneProcessor)
      CT_Heap::sv_TestingOnlyForceOneProcessor(false);
    CT_MemError::spf_SetMemErrorHandler(&CT_MemError::si_DefaultMemErrorHandler);
  }

  static std::vector<uint32_t> Codes() { return st_ErrorLog::sao_Codes; }
  static void ClearCodes() { st_ErrorLog::sao_Codes.clear(); }
  // A block of the test's own pool.
  uint8_t* Alloc(size_t n, unsigned n_Flags = 0)
  {
    return static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, n, n_Flags));
  }

  st_MemPool* pso_Own = nullptr;
};

using MemoryTest = MemoryTestWith<0>;
