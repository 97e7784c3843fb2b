/*
 * Answers the Win32 resource calls from the program's resource table. A resource handle is the
 * address of a table entry cast to HRSRC, so the later calls read the bytes and the size straight
 * from it and need no module. FindResourceW therefore comes first, and its handle goes to
 * LoadResource and SizeofResource. LoadBitmapW runs that path itself and turns the picture into a
 * bitmap.
 */
#include "Platform/Win32/Resource.h"

#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Basis/Services/Resources.h"

#include <string>

namespace
{
// Undoes the cast made in FindResourceW. A null handle passes through, so callers test it before
// they dereference.
const st_ResourceEntry* pso_Entry(HRSRC h)
{
  return reinterpret_cast<const st_ResourceEntry*>(h);
}

// Only numbered kinds exist; a kind given as text has no resources.
uint16_t n_Kind(const WCHAR* qcuz_Type)
{
  return IS_INTRESOURCE(qcuz_Type) ? static_cast<uint16_t>(reinterpret_cast<uintptr_t>(qcuz_Type)) : 0;
}
}  // namespace

HRSRC FindResourceW(HMODULE h_Module, const WCHAR* qcuz_Name, const WCHAR* qcuz_Type)
{
  uint32_t n_Error = 0;
  const st_ResourceEntry* pso = CT_Resources::spso_Find(h_Module, n_Kind(qcuz_Type), qcuz_Name, &n_Error);
  if (pso == nullptr)
    SetLastError(n_Error);
  return reinterpret_cast<HRSRC>(const_cast<st_ResourceEntry*>(pso));
}

HGLOBAL LoadResource(HMODULE, HRSRC h_Resource)
{
  if (h_Resource == nullptr)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // HGLOBAL has no const, hence the cast; the pointer is the table's own bytes, not a copy to
  // write to or free.
  return const_cast<unsigned char*>(pso_Entry(h_Resource)->qcb_Bytes);
}

void* LockResource(HGLOBAL h_Data)
{
  return h_Data;
}

DWORD SizeofResource(HMODULE, HRSRC h_Resource)
{
  if (h_Resource == nullptr)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return pso_Entry(h_Resource)->n_Size;
}

BOOL EnumResourceNamesW(HMODULE h_Module, const WCHAR* qcuz_Type, ENUMRESNAMEPROCW pfn, LONG_PTR n_Param)
{
  if (pfn == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool b_Any = CT_Resources::sb_EnumNames(h_Module, n_Kind(qcuz_Type), [&](const st_ResourceEntry& o) {
    // An entry without a text name goes out as its number in pointer form, so the callback must
    // test IS_INTRESOURCE before reading it as text.
    if (o.qccz_Name == nullptr)
      return pfn(h_Module, qcuz_Type, const_cast<WCHAR*>(MAKEINTRESOURCEW(o.n_Id)), n_Param) != FALSE;
    // The callback takes a writable UTF-16 pointer, so the char name is widened, one unit per
    // char, into a local string that dies when the callback returns.
    std::u16string o_Name(o.qccz_Name, o.qccz_Name + std::char_traits<char>::length(o.qccz_Name));
    return pfn(h_Module, qcuz_Type, o_Name.data(), n_Param) != FALSE;
  });
  if (!b_Any)
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return b_Any ? TRUE : FALSE;
}

BOOL EnumResourceLanguagesW(HMODULE h_Module, const WCHAR* qcuz_Type, const WCHAR* qcuz_Name, ENUMRESLANGPROCW pfn,
                            LONG_PTR n_Param)
{
  if (pfn == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint32_t n_Error = 0;
  const bool b_Any = CT_Resources::sb_EnumLanguages(
    h_Module, n_Kind(qcuz_Type), qcuz_Name,
    [&](uint16_t n_Language) { return pfn(h_Module, qcuz_Type, qcuz_Name, n_Language, n_Param) != FALSE; }, &n_Error);
  if (!b_Any)
    SetLastError(n_Error);
  return b_Any ? TRUE : FALSE;
}

HBITMAP LoadBitmapW(HINSTANCE h_Instance, const WCHAR* qcuz_Name)
{
  const HRSRC h = FindResourceW(h_Instance, qcuz_Name, RT_BITMAP);
  // FindResourceW has already set the last error, so it must not be overwritten here.
  if (h == nullptr)
    return nullptr;
  st_ResourcePicture o_Picture;
  n_ReadResourcePicture(sn_ResourceBitmap, pso_Entry(h)->qcb_Bytes, pso_Entry(h)->n_Size, &o_Picture);
  const HBITMAP h_Bitmap = QLX_CreateBitmapFromBytes(o_Picture.qcb_File, o_Picture.n_Size);
  // The signature was checked, but the picture inside may still be damaged.
  if (h_Bitmap == nullptr)
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return h_Bitmap;
}
