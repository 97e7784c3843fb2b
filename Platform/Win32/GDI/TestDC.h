// Test doubles behind the ordinary HDC calls, and the picture of a DC.
//
// A recording DC keeps every drawing call made on it as one line of text:
// the call's name and its arguments with colours resolved ("FillRect
// 0,0,10,4 solid:0000FF"; colours as BBGGRR hexadecimal), so a test
// can say "drawn in this order with these colours". A counting DC counts how
// many times each pixel was written. Both are memory DCs with their own
// white 32-bit bitmap of the given size, which they draw into as any memory
// DC does; DeleteDC deletes that bitmap with them.
//
// sv_SaveDC writes the bitmap of a DC (a memory DC's selected bitmap, a
// window DC's surface) as a PNG file; on failure GetLastError tells why
// (ERROR_INVALID_HANDLE, or ERROR_WRITE_FAULT when the file cannot be
// written).
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr DWORD ERROR_WRITE_FAULT = 29;

QLX_WIN32_API HDC QLX_CreateRecordingDC(int i_Width, int i_Height);
// The calls recorded so far (empty for a DC that does not record).
QLX_WIN32_API std::vector<std::string> QLX_GetRecordedCalls(HDC h_Dc);
QLX_WIN32_API void QLX_ClearRecordedCalls(HDC h_Dc);

QLX_WIN32_API HDC QLX_CreateCountingDC(int i_Width, int i_Height);
// How many times the pixel was written; -1 outside or for a DC that does not count.
QLX_WIN32_API int QLX_GetWriteCount(HDC h_Dc, int x, int y);

QLX_WIN32_API void sv_SaveDC(HDC h_Dc, const char* qccz_Path);

// The number of objects and DCs in the handle table, stock objects excluded.
QLX_WIN32_API size_t QLX_GetGdiObjectCount();
