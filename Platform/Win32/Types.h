// The base types of the Win32-shaped layer, shared by its window, message
// and drawing calls.
//
// Handles are opaque: each kind is a pointer to a distinct incomplete struct,
// so handles of different kinds do not convert into each other, and the
// layer looks every handle up in its own table before using it (a stale or
// foreign handle is refused, never dereferenced). Sizes follow the 64-bit
// Win32 model: WPARAM, LPARAM and LRESULT are pointer-sized, so a message
// can carry an object pointer.
#pragma once

#include "Platform/Basis/Core/ModuleHandle.h"

#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using WCHAR = char16_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A resource named by number rather than by text.
#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<const WCHAR*>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#endif
#define IS_INTRESOURCE(p) (reinterpret_cast<uintptr_t>(p) < 0x10000)

struct HWND__;
struct HDC__;
struct HGDIOBJ__;
struct HMENU__;
struct HICON__;
struct HCURSOR__;
struct HACCEL__;
using HWND = HWND__*;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HMENU = HMENU__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HACCEL = HACCEL__*;

struct POINT
{
  LONG x;
  LONG y;
};

struct SIZE
{
  LONG cx;
  LONG cy;
};

struct RECT
{
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// A colour as 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
  return static_cast<BYTE>(c);
}
constexpr BYTE GetGValue(COLORREF c)
{
  return static_cast<BYTE>(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c)
{
  return static_cast<BYTE>(c >> 16);
}

constexpr WORD LOWORD(uintptr_t n)
{
  return static_cast<WORD>(n & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t n)
{
  return static_cast<WORD>((n >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi)
{
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// The brush a class erases with (the module handle is Basis's, above).
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

// Calling-convention markers of window and timer procedures; nothing on
// this platform.
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

// A generic handle (window properties hold one).
using HANDLE = void*;

using ULONG_PTR = uintptr_t;

// Drawing objects. Every kind of GDI object converts to HGDIOBJ, as the
// drawing calls that take any object (SelectObject, DeleteObject) expect.
struct HGDIOBJ__
{
};
struct HPEN__ : HGDIOBJ__
{
};
struct HBRUSH__ : HGDIOBJ__
{
};
struct HFONT__ : HGDIOBJ__
{
};
struct HBITMAP__ : HGDIOBJ__
{
};
struct HPALETTE__ : HGDIOBJ__
{
};
struct HRGN__ : HGDIOBJ__
{
};
using HPEN = HPEN__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HPALETTE = HPALETTE__*;
using HRGN = HRGN__*;
