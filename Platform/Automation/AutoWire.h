// The automation wire: requests and answers between an automation client
// and the program that serves its objects, as JSON texts carried by the
// link transport's AUTO message (docs/formats/automation-wire.md).
//
// Variants travel as {"t": VARTYPE, "v": value}; an object travels as the
// number the serving side gave it on that connection (0 for null), so a
// codec call takes the connection's object map. Decoding checks every
// field: a value of the wrong JSON kind, out of range for its type, text
// that is no valid UTF-8, bytes that are no valid base64, or an object
// number the map does not know answers false (the caller answers the
// request DISP_E_TYPEMISMATCH or drops the frame). Pure functions apart
// from the maps: thread-safe when the maps are.
#pragma once

#include "Platform/Automation/AutoObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace qlx_auto
{
using tp_Json = nlohmann::json;

inline constexpr int sn_WireVersion = 1;

// Gives the number an object travels under (0 when it cannot travel).
using pf_Export = std::function<uint32_t(CT_AutoObject* pco_Object)>;
// The object of a number (with a new reference), or null when unknown.
using pf_Import = std::function<CT_AutoObject*(uint32_t n_Object)>;

// A decoded argument: the value, and whether the caller passed it by
// reference (then o_Value is the target's value and the answer carries it
// back).
struct st_WireArg
{
  CT_Variant o_Value;
  bool b_ByRef = false;
};

// A variant as JSON; a byref is written with its flag and the target's
// value. False for an object the map cannot export.
QLX_AUTOMATION_API bool b_EncodeVariant(const CT_Variant& qco_Value, const pf_Export& pf_Map, tp_Json* po_Json);
// A JSON value as a variant; false as described above.
QLX_AUTOMATION_API bool b_DecodeVariant(const tp_Json& qco_Json, const pf_Import& pf_Map, st_WireArg* po_Arg);

// Parses a JSON text that must be an object; nullopt for anything else.
QLX_AUTOMATION_API std::optional<tp_Json> so_ParseObject(const std::string& qco_Text);

// UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD) and back (false for
// text that is not valid UTF-8).
QLX_AUTOMATION_API std::string o_ToUtf8(std::u16string_view qcu_Text);
QLX_AUTOMATION_API bool b_FromUtf8(std::string_view qcc_Text, std::u16string* pu_Out);

// A whole number field of an object within [i_Min, i_Max].
QLX_AUTOMATION_API bool b_GetInt(const tp_Json& qco_Object, const char* qccz_Field, int64_t i_Min, int64_t i_Max,
                                 int64_t* pi_Value);
}  // namespace qlx_auto
