// The calling thread's last-error code, as every call of the layer that
// fails sets it (GetLastError after a refused handle answers
// ERROR_INVALID_WINDOW_HANDLE, and so on).
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

QLX_WIN32_API DWORD GetLastError();
QLX_WIN32_API void SetLastError(DWORD n_Error);
