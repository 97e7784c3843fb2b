/*
 * Keeps one error code per thread, unchanged until the next SetLastError.
 */
#include "Platform/Win32/LastError.h"

namespace
{
thread_local DWORD tn_LastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
  return tn_LastError;
}

void SetLastError(DWORD n_Error)
{
  tn_LastError = n_Error;
}
