// A module's compiled resources, found and loaded as Win32 does it, over the
// resource table of Platform/Basis/Services/Resources.h.
//
// A null module means the program. Names are numbers (MAKEINTRESOURCEW) or
// texts compared without case; kinds are the RT_ numbers. Every failure
// answers null or 0 and sets the last error: ERROR_RESOURCE_TYPE_NOT_FOUND
// (the module has no resource of the kind), ERROR_RESOURCE_NAME_NOT_FOUND,
// ERROR_RESOURCE_DATA_NOT_FOUND (the compiled bytes are damaged; they are
// checked once, when found, and never read past their end).
//
// Handles and bytes belong to the module and stay valid while it is loaded;
// nothing is freed. Thread-safe, as the table below is.
#pragma once

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <cstdint>

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// Called with each name of the kind: a number as MAKEINTRESOURCEW or the
// upper-cased text (valid during the call); FALSE stops.
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE h_Module, const WCHAR* qcuz_Type, WCHAR* quz_Name, LONG_PTR n_Param);

QLX_WIN32_API HRSRC FindResourceW(HMODULE h_Module, const WCHAR* qcuz_Name, const WCHAR* qcuz_Type);
// The bytes of a found resource (LockResource answers the same address).
QLX_WIN32_API HGLOBAL LoadResource(HMODULE h_Module, HRSRC h_Resource);
QLX_WIN32_API void* LockResource(HGLOBAL h_Data);
QLX_WIN32_API DWORD SizeofResource(HMODULE h_Module, HRSRC h_Resource);
// FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND when the module has none of the kind.
QLX_WIN32_API BOOL EnumResourceNamesW(HMODULE h_Module, const WCHAR* qcuz_Type, ENUMRESNAMEPROCW pfn, LONG_PTR n_Param);

// Called with each language of the kind and name; FALSE stops.
using ENUMRESLANGPROCW = BOOL (*)(HMODULE h_Module, const WCHAR* qcuz_Type, const WCHAR* qcuz_Name, WORD n_Language,
                                  LONG_PTR n_Param);
// FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND
// when the module holds no resource of that kind and name.
QLX_WIN32_API BOOL EnumResourceLanguagesW(HMODULE h_Module, const WCHAR* qcuz_Type, const WCHAR* qcuz_Name,
                                          ENUMRESLANGPROCW pfn, LONG_PTR n_Param);

// A new bitmap from the module's BITMAP resource; the caller deletes it
// (DeleteObject).
QLX_WIN32_API HBITMAP LoadBitmapW(HINSTANCE h_Instance, const WCHAR* qcuz_Name);

inline HRSRC FindResource(HMODULE h, const WCHAR* qcuz_Name, const WCHAR* qcuz_Type)
{
  return FindResourceW(h, qcuz_Name, qcuz_Type);
}
inline HBITMAP LoadBitmap(HINSTANCE h, const WCHAR* qcuz_Name)
{
  return LoadBitmapW(h, qcuz_Name);
}
