// CT_Variant: the typed value that automation calls pass and return.
//
// A variant holds one of: nothing (VT_EMPTY), null (VT_NULL), a 16- or
// 32-bit integer, a double, a 16-bit boolean (VARIANT_TRUE is -1), an error
// code (VT_ERROR; the argument a caller left out is the error
// DISP_E_PARAMNOTFOUND), UTF-16 text (VT_BSTR), a counted reference to an
// automation object (VT_DISPATCH, null allowed), a one-dimensional array of
// bytes (VT_ARRAY | VT_UI1), or a reference (VT_BYREF | type) to another
// variant that the caller owns and that must outlive this one.
//
// Copies are deep for text and bytes and take a reference for objects; a
// byref copy points at the same target. Every operation is O(size of the
// value); nothing is thread-safe beyond what the held object offers.
//
// Conversions (hr_ChangeType) follow the automation rules the callers test:
// a byref is read through; numbers convert among themselves and to and from
// text; out of range gives DISP_E_OVERFLOW; anything else (null, an error,
// an object, bytes, text that is no number) gives DISP_E_TYPEMISMATCH and
// leaves the result empty.
#pragma once

#include "Platform/Automation/AutomationExport.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using HRESULT = int32_t;
using VARTYPE = uint16_t;
using DISPID = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
inline constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011Fu);

inline constexpr bool FAILED(HRESULT hr)
{
  return hr < 0;
}
inline constexpr bool SUCCEEDED(HRESULT hr)
{
  return hr >= 0;
}

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;  // a parameter type only: any variant, unconverted
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;

inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

class CT_AutoObject;

class QLX_AUTOMATION_API CT_Variant
{
public:
  CT_Variant() = default;
  CT_Variant(const CT_Variant& o_Other);
  CT_Variant(CT_Variant&& o_Other) noexcept;
  CT_Variant& operator=(const CT_Variant& o_Other);
  CT_Variant& operator=(CT_Variant&& o_Other) noexcept;
  ~CT_Variant();

  static CT_Variant so_Null();
  static CT_Variant so_I2(int16_t n);
  static CT_Variant so_I4(int32_t n);
  static CT_Variant so_R8(double d);
  static CT_Variant so_Bool(bool b);
  static CT_Variant so_Error(HRESULT hr);
  // The value of an argument left out.
  static CT_Variant so_Missing() { return so_Error(DISP_E_PARAMNOTFOUND); }
  static CT_Variant so_Text(std::u16string s);
  // Takes a new reference on the object (null allowed).
  static CT_Variant so_Dispatch(CT_AutoObject* pco_Object);
  static CT_Variant so_Bytes(std::vector<uint8_t> v);
  // A reference to po_Target, which must not itself be a reference.
  static CT_Variant so_ByRef(CT_Variant* po_Target);

  VARTYPE n_Type() const { return n_Vt; }
  bool b_IsMissing() const { return n_Vt == VT_ERROR && hr_Error() == DISP_E_PARAMNOTFOUND; }

  // Readers: each answers the stored value of its own type only (0, empty
  // or null for any other type); use hr_ChangeType to convert.
  int16_t n_I2() const;
  int32_t n_I4() const;
  double d_R8() const;
  bool b_Bool() const;
  HRESULT hr_Error() const;
  const std::u16string& qcu_Text() const;
  CT_AutoObject* pco_Dispatch() const;
  const std::vector<uint8_t>& qcv_Bytes() const;
  CT_Variant* po_Target() const;

  // The value converted to n_To (a plain type, not byref) in *po_Out.
  // S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW (then *po_Out is empty).
  HRESULT hr_ChangeType(VARTYPE n_To, CT_Variant* po_Out) const;

  // Same type and value (byref compares targets' identity).
  bool operator==(const CT_Variant& o_Other) const;

  void v_Clear();

private:
  using tp_Storage =
    std::variant<std::monostate, int32_t, double, std::u16string, CT_AutoObject*, std::vector<uint8_t>, CT_Variant*>;
  CT_Variant(VARTYPE n_Vt, tp_Storage o_Value);

  VARTYPE n_Vt = VT_EMPTY;
  tp_Storage o_Value;
};
