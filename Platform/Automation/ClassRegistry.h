// Class ids and the registration of automation classes in the registry.
//
// A class that a program serves is found by its program id ("Word.Application")
// through the registry, as on the system these programs were written for:
//   HKEY_CLASSES_ROOT\<ProgID>\CLSID            default value "{clsid}"
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID      default value "<ProgID>"
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32
//                                               default value "<program> <switches>"
//                                               (the program in quotes when it holds a blank)
// (the file-backed registry of Platform/Basis/Settings/Registry.h). A
// program writes its classes at every start, so the entries follow it when
// it moves.
//
// Every function answers an HRESULT and leaves the sticky error alone; all
// are thread-safe as the registry is.
#pragma once

#include "Platform/Automation/Variant.h"

#include <string>
#include <string_view>

struct GUID
{
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  bool operator==(const GUID&) const = default;
};
using CLSID = GUID;
using IID = GUID;

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hex digits of either case, the
// braces required) into *po_Clsid; CO_E_CLASSSTRING for anything else.
QLX_AUTOMATION_API HRESULT CLSIDFromString(std::u16string_view qcu_Text, CLSID* po_Clsid);
// The class registered for a program id; CO_E_CLASSSTRING when the id is
// not registered or its entry is no class id.
QLX_AUTOMATION_API HRESULT CLSIDFromProgID(std::u16string_view qcu_ProgID, CLSID* po_Clsid);
// The braced upper-case form CLSIDFromString reads.
QLX_AUTOMATION_API std::u16string u_StringFromCLSID(const CLSID& qco_Clsid);

class QLX_AUTOMATION_API CT_ClassRegistry
{
public:
  // Writes the three entries above. E_INVALIDARG for an empty program id
  // or program; a registry failure as 0x8007xxxx with its error code.
  static HRESULT shr_RegisterLocalServer(std::u16string_view qcu_ProgID, const CLSID& qco_Clsid,
                                         std::u16string_view qcu_Program, std::u16string_view qcu_Switches);
  // Removes them (entries already gone are no error).
  static HRESULT shr_Unregister(std::u16string_view qcu_ProgID, const CLSID& qco_Clsid);
  // The command line registered to serve the class; REGDB_E_CLASSNOTREG
  // when there is none.
  static HRESULT shr_GetLocalServer(const CLSID& qco_Clsid, std::u16string* pu_Command);
};
