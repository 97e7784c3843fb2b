// The memory error handler: every failure inside the memory manager is
// reported here, with its code and the pool (or, for code 14, the address)
// concerned, to one installable handler whose answer decides whether an
// out-of-memory condition (code 2) is retried. Other codes fail either way.
//
// Codes: 1 internal, 2 out of memory, 3 block size out of range, 4 zero-size
// or fixed-size request without a fixed size, 5 resize in place impossible,
// 7 a page would exceed the pool's ceiling, 10 bad pool, 11 damaged block,
// 12 damaged free list, 14 not a block of this manager, 17 region memory
// asked for without its pool (6, 8, 9, 13, 15 are never raised).
//
// The default handler never waits for a person and never ends the process: it
// writes the error's text to standard error and answers "fail". The program
// installs an interactive handler that may ask the user to retry.
//
// Threads: the handler runs with none of the memory manager's locks held by
// the calling thread, so it may allocate and free. A handler that fails again
// is not called again for the nested error (once more for a nested out of
// memory inside an out-of-memory handler); at most 25 threads may be inside
// the handler at once. Installing a handler is thread-safe.
#pragma once

#include <cstdint>

struct st_MemPool;

struct st_MemError
{
  uint32_t n_Code;
  void* pv_Subject;  // the pool concerned; for code 14 the bad address; may be null
};

class CT_MemError
{
public:
  // Non-zero answer: retry (for code 2).
  using pf_Handler = int (*)(st_MemError* pso_Error);

  static constexpr uint32_t sn_Internal = 1;
  static constexpr uint32_t sn_OutOfMemory = 2;
  static constexpr uint32_t sn_BlockTooBig = 3;
  static constexpr uint32_t sn_AllocZero = 4;
  static constexpr uint32_t sn_ResizeFailed = 5;
  static constexpr uint32_t sn_ExceededCeiling = 7;
  static constexpr uint32_t sn_BadPool = 10;
  static constexpr uint32_t sn_BadBlock = 11;
  static constexpr uint32_t sn_BadFreeBlock = 12;
  static constexpr uint32_t sn_BadPointer = 14;
  static constexpr uint32_t sn_NoRegionPool = 17;

  // Reports an error and answers the handler's answer (0 when no handler
  // ran). pv_Subject is a pool, or for code 14 the bad address, or null.
  static int si_ReportMemError(void* pv_Subject, uint32_t n_Code);

  // Installs a handler and answers the previous one. Null switches reporting
  // off. A handler that does not point into executable code is refused: the
  // old one stays and the answer is null.
  static pf_Handler spf_SetMemErrorHandler(pf_Handler pf_New);

  // The default handler: the error's text on standard error, answer 0.
  static int si_DefaultMemErrorHandler(st_MemError* pso_Error);

  // The text an interactive handler shows: the code's name ("MEM_BAD_POINTER"),
  // the out-of-memory request for code 2, "MEM_INTERNAL_ERROR" for codes
  // without a name.
  static const char* sqccz_GetMemErrorText(uint32_t n_Code);
  // Caption of the handler's messages.
  static const char* sqccz_GetMemErrorCaption() { return "Tamberlux Library"; }
};
