// Run-time checks of the system's own invariants.
//
// A failed assertion is a bug in this code, never a reaction to input: data
// read from a file or handed in by a caller is checked and refused through
// the sticky error (ErrorManager.h), and the code must cope with it whether
// or not assertions are on. An assertion states what the code around it has
// already made true.
//
//   QLX_ASSERT(condition)            cheap checks (a bound, a state, a count);
//                                    on in Debug builds, which include the
//                                    sanitizer builds of the tests, off where
//                                    NDEBUG is defined (release builds).
//   QLX_ASSERT_EXPENSIVE(condition)  whole-structure checks, typically a call
//                                    of a structure's b_IsValid(); on only
//                                    when the tree is configured with
//                                    -DQUELIX_EXPENSIVE_ASSERTS=ON (the
//                                    default of the sanitizer builds, which
//                                    scripts/test.sh also asks for; the run
//                                    command's release build turns it off).
//
// A failed check writes the file, line and condition to standard error and
// aborts the process. When a check is off its condition is not evaluated
// (but still compiled), so it must have no effect the code relies on.
//
// Thread-safety: any thread may assert.
#pragma once

#include "Platform/Basis/Core/Export.h"

// Reports a failed check and aborts. Called through the macros only.
[[noreturn]] QLX_BASIS_API void v_AssertionFailed(const char* qccz_File, int n_Line, const char* qccz_Condition);

#if !defined(NDEBUG)
#define QLX_ASSERTS_ON 1
#else
#define QLX_ASSERTS_ON 0
#endif

#if defined(QLX_EXPENSIVE_ASSERTS)
#define QLX_EXPENSIVE_ASSERTS_ON 1
#else
#define QLX_EXPENSIVE_ASSERTS_ON 0
#endif

#define QLX_ASSERT(condition)                                                                                          \
  do                                                                                                                   \
  {                                                                                                                    \
    if (QLX_ASSERTS_ON && !(condition))                                                                                \
      v_AssertionFailed(__FILE__, __LINE__, #condition);                                                               \
  } while (false)

#define QLX_ASSERT_EXPENSIVE(condition)                                                                                \
  do                                                                                                                   \
  {                                                                                                                    \
    if (QLX_EXPENSIVE_ASSERTS_ON && !(condition))                                                                      \
      v_AssertionFailed(__FILE__, __LINE__, #condition);                                                               \
  } while (false)
