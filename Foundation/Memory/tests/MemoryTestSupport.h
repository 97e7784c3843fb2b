// Test support: a memory error handler that records what it is told.
#pragma once

#include "Foundation/Memory/MemoryError.h"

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

// Installs the recording handler for the test and restores the default after.
class MemoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    st_ErrorLog::sao_Codes.clear();
    st_ErrorLog::sapv_Subjects.clear();
    st_ErrorLog::si_Retries = 0;
    st_ErrorLog::spf_OnRetry = nullptr;
    CT_MemError::spf_SetMemErrorHandler(&st_ErrorLog::si_Handler);
  }
  void TearDown() override { CT_MemError::spf_SetMemErrorHandler(&CT_MemError::si_DefaultMemErrorHandler); }

  static std::vector<uint32_t> Codes() { return st_ErrorLog::sao_Codes; }
  static void ClearCodes() { st_ErrorLog::sao_Codes.clear(); }
};
