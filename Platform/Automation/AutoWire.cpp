/*
 * Converts variants to and from small JSON objects for the wire and checks incoming text before it
 * is used. Outgoing values pass from b_EncodeVariant to b_EncodePlain. Incoming text passes
 * through so_ParseObject, and b_DecodeVariant then checks the fields and type before b_DecodePlain
 * builds the value. Objects become numbers through the caller's map functions, and no state is
 * kept between calls. Failures are reported by a false or empty result, and output parameters may
 * already have been changed by then.
 */
#include "Platform/Automation/AutoWire.h"

#include "Platform/Basis/Text/CodePage.h"

#include <cmath>
#include <limits>

namespace qlx_auto
{
namespace
{
constexpr char sac_Base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string o_ToBase64(const std::vector<uint8_t>& qcv_Bytes)
{
  std::string o_Out;
  // Each started group of three bytes yields four characters, so 2 bytes reserve (2 + 2) / 3 * 4 =
  // 4.
  o_Out.reserve((qcv_Bytes.size() + 2) / 3 * 4);
  for (size_t n = 0; n < qcv_Bytes.size(); n += 3)
  {
    const size_t n_Left = qcv_Bytes.size() - n;
    // Missing bytes of the last group stay zero. Bytes 4D 61 give the group 4D6100, whose six-bit
    // digits 19, 22 and 4 are written as "TWE=".
    uint32_t n_Group = static_cast<uint32_t>(qcv_Bytes[n]) << 16;
    if (n_Left > 1)
      n_Group |= static_cast<uint32_t>(qcv_Bytes[n + 1]) << 8;
    if (n_Left > 2)
      n_Group |= qcv_Bytes[n + 2];
    o_Out += sac_Base64[(n_Group >> 18) & 63];
    o_Out += sac_Base64[(n_Group >> 12) & 63];
    o_Out += n_Left > 1 ? sac_Base64[(n_Group >> 6) & 63] : '=';
    o_Out += n_Left > 2 ? sac_Base64[n_Group & 63] : '=';
  }
  return o_Out;
}

int i_Base64Digit(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

// Strict: padded groups of four, padding only at the end, unused bits zero.
bool b_FromBase64(const std::string& qco_Text, std::vector<uint8_t>* pv_Out)
{
  if (qco_Text.size() % 4 != 0)
    return false;
  pv_Out->clear();
  pv_Out->reserve(qco_Text.size() / 4 * 3);
  for (size_t n = 0; n < qco_Text.size(); n += 4)
  {
    const bool b_Last = n + 4 == qco_Text.size();
    size_t n_Pad = 0;
    // Only the last group may be padded. An '=' anywhere else reaches i_Base64Digit, which answers
    // -1, so the text is refused.
    if (b_Last && qco_Text[n + 3] == '=')
      n_Pad = qco_Text[n + 2] == '=' ? 2 : 1;
    uint32_t n_Group = 0;
    for (size_t k = 0; k < 4; ++k)
    {
      int i_Digit = k >= 4 - n_Pad ? 0 : i_Base64Digit(qco_Text[n + k]);
      if (i_Digit < 0)
        return false;
      n_Group = (n_Group << 6) | static_cast<uint32_t>(i_Digit);
    }
    // Refusing nonzero unused bits leaves one accepted spelling for each byte string: "TWE="
    // passes, but "TWF=" leaves 40 in the low byte and fails.
    if ((n_Pad == 1 && (n_Group & 0xFF) != 0) || (n_Pad == 2 && (n_Group & 0xFFFF) != 0))
      return false;
    pv_Out->push_back(static_cast<uint8_t>(n_Group >> 16));
    if (n_Pad < 2)
      pv_Out->push_back(static_cast<uint8_t>(n_Group >> 8));
    if (n_Pad < 1)
      pv_Out->push_back(static_cast<uint8_t>(n_Group));
  }
  return true;
}

// Expects the type with VT_BYREF already removed. The list must stay in step with the cases of
// b_EncodePlain and b_DecodePlain; the only array accepted is one of bytes.
bool b_PlainType(VARTYPE n_Type)
{
  switch (n_Type)
  {
  case VT_EMPTY:
  case VT_NULL:
  case VT_I2:
  case VT_I4:
  case VT_R8:
  case VT_BSTR:
  case VT_DISPATCH:
  case VT_ERROR:
  case VT_BOOL:
  case VT_ARRAY | VT_UI1:
    return true;
  default:
    return false;
  }
}

bool b_EncodePlain(const CT_Variant& qco_Value, const pf_Export& pf_Map, tp_Json* po_Value)
{
  switch (qco_Value.n_Type())
  {
  case VT_EMPTY:
  // Both become JSON null, which b_EncodeVariant leaves out, so the type number alone tells empty
  // from null on the other side.
  case VT_NULL:
    *po_Value = nullptr;
    return true;
  case VT_I2:
    *po_Value = qco_Value.n_I2();
    return true;
  case VT_I4:
    *po_Value = qco_Value.n_I4();
    return true;
  case VT_R8:
  {
    // JSON has no words for these three.
    const double d = qco_Value.d_R8();
    if (std::isnan(d))
      *po_Value = "NaN";
    else if (std::isinf(d))
      *po_Value = d > 0 ? "Infinity" : "-Infinity";
    else
      *po_Value = d;
    return true;
  }
  case VT_BSTR:
    *po_Value = o_ToUtf8(qco_Value.qcu_Text());
    return true;
  case VT_DISPATCH:
  {
    if (qco_Value.pco_Dispatch() == nullptr)
    {
      *po_Value = 0;
      return true;
    }
    // Zero is reserved for the null object, so a zero from the map, or an empty map function,
    // makes the encoding fail instead of turning a live object into null.
    const uint32_t n_Object = pf_Map ? pf_Map(qco_Value.pco_Dispatch()) : 0;
    *po_Value = n_Object;
    return n_Object != 0;
  }
  case VT_ERROR:
    *po_Value = qco_Value.hr_Error();
    return true;
  case VT_BOOL:
    *po_Value = qco_Value.b_Bool();
    return true;
  case VT_ARRAY | VT_UI1:
    *po_Value = o_ToBase64(qco_Value.qcv_Bytes());
    return true;
  default:
    return false;
  }
}

// Accepts only numbers stored as integers, so 1.0 is refused. Unsigned values are compared with
// i_Max before the cast, because one above the int64_t range would otherwise turn negative; i_Max
// itself must not be negative. The output may be written even when the answer is false.
bool b_Whole(const tp_Json& qco_Value, int64_t i_Min, int64_t i_Max, int64_t* pi_Out)
{
  if (qco_Value.is_number_unsigned())
  {
    const uint64_t n = qco_Value.get<uint64_t>();
    if (n > static_cast<uint64_t>(i_Max))
      return false;
    *pi_Out = static_cast<int64_t>(n);
    return i_Min <= *pi_Out;
  }
  if (!qco_Value.is_number_integer())
    return false;
  *pi_Out = qco_Value.get<int64_t>();
  return *pi_Out >= i_Min && *pi_Out <= i_Max;
}

bool b_DecodePlain(VARTYPE n_Type, const tp_Json* pco_Value, const pf_Import& pf_Map, CT_Variant* po_Out)
{
  int64_t i = 0;
  if (n_Type == VT_EMPTY || n_Type == VT_NULL)
  {
    // A missing value and an explicit JSON null are both accepted here, while the other types need
    // a value.
    if (pco_Value != nullptr && !pco_Value->is_null())
      return false;
    *po_Out = n_Type == VT_NULL ? CT_Variant::so_Null() : CT_Variant();
    return true;
  }
  if (pco_Value == nullptr)
    return false;
  const tp_Json& qco_Value = *pco_Value;
  switch (n_Type)
  {
  case VT_I2:
    if (!b_Whole(qco_Value, INT16_MIN, INT16_MAX, &i))
      return false;
    *po_Out = CT_Variant::so_I2(static_cast<int16_t>(i));
    return true;
  case VT_I4:
    if (!b_Whole(qco_Value, INT32_MIN, INT32_MAX, &i))
      return false;
    *po_Out = CT_Variant::so_I4(static_cast<int32_t>(i));
    return true;
  // 2147942405 and -2147024891 both end as 0x80070005, since the cast through uint32_t keeps the
  // same 32 bits.
  case VT_ERROR:
    // Either sign: a client may write an HRESULT as its unsigned number.
    if (!b_Whole(qco_Value, INT32_MIN, UINT32_MAX, &i))
      return false;
    *po_Out = CT_Variant::so_Error(static_cast<HRESULT>(static_cast<uint32_t>(i)));
    return true;
  case VT_R8:
    // JSON integers count as numbers too, so 3 is accepted and becomes 3.0. The strings tested
    // below are the ones b_EncodePlain writes.
    if (qco_Value.is_number())
    {
      *po_Out = CT_Variant::so_R8(qco_Value.get<double>());
      return true;
    }
    if (qco_Value == "NaN")
      *po_Out = CT_Variant::so_R8(std::numeric_limits<double>::quiet_NaN());
    else if (qco_Value == "Infinity" || qco_Value == "-Infinity")
      *po_Out = CT_Variant::so_R8(qco_Value == "Infinity" ? HUGE_VAL : -HUGE_VAL);
    else
      return false;
    return true;
  case VT_BOOL:
    if (!qco_Value.is_boolean())
      return false;
    *po_Out = CT_Variant::so_Bool(qco_Value.get<bool>());
    return true;
  case VT_BSTR:
  {
    std::u16string u_Text;
    if (!qco_Value.is_string() || !b_FromUtf8(qco_Value.get_ref<const std::string&>(), &u_Text))
      return false;
    *po_Out = CT_Variant::so_Text(std::move(u_Text));
    return true;
  }
  case VT_ARRAY | VT_UI1:
  {
    std::vector<uint8_t> v_Bytes;
    if (!qco_Value.is_string() || !b_FromBase64(qco_Value.get_ref<const std::string&>(), &v_Bytes))
      return false;
    *po_Out = CT_Variant::so_Bytes(std::move(v_Bytes));
    return true;
  }
  case VT_DISPATCH:
  {
    if (!b_Whole(qco_Value, 0, UINT32_MAX, &i))
      return false;
    if (i == 0)
    {
      *po_Out = CT_Variant::so_Dispatch(nullptr);
      return true;
    }
    // The import function returns a reference that belongs to this code, so it has to be given
    // back once the variant has taken its own.
    CT_AutoObject* pco_Object = pf_Map ? pf_Map(static_cast<uint32_t>(i)) : nullptr;
    if (pco_Object == nullptr)
      return false;
    *po_Out = CT_Variant::so_Dispatch(pco_Object);
    pco_Object->n_Release();  // the variant holds its own reference
    return true;
  }
  default:
    return false;
  }
}
}  // namespace

std::string o_ToUtf8(std::u16string_view qcu_Text)
{
  // The code page's encoder writes a lone surrogate as U+FFFD, as the wire wants.
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, qcu_Text.data(), qcu_Text.size(), o_Out);
  return o_Out;
}

bool b_FromUtf8(std::string_view qcc_Text, std::u16string* pu_Out)
{
  // Text decoded before an error stays in the output, so the result is usable only after true.
  pu_Out->clear();
  for (size_t n = 0; n < qcc_Text.size();)
  {
    const auto b0 = static_cast<unsigned char>(qcc_Text[n]);
    size_t n_More = 0;
    uint32_t c = 0;
    // The smallest code point that needs this sequence length. It catches overlong forms: C0 80
    // decodes to 0, which is below 0x80, and is refused.
    uint32_t n_Least = 0;
    if (b0 < 0x80)
      c = b0;
    else if ((b0 & 0xE0) == 0xC0)
    {
      n_More = 1;
      c = b0 & 0x1Fu;
      n_Least = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
      n_More = 2;
      c = b0 & 0x0Fu;
      n_Least = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
      n_More = 3;
      c = b0 & 0x07u;
      n_Least = 0x10000;
    }
    else
      return false;
    // The last continuation byte must lie inside the text. E2 82 at the end has n_More = 2 but
    // only one byte following, so it is refused before the loop could read past the end.
    if (n + n_More >= qcc_Text.size())
      return false;
    for (size_t k = 1; k <= n_More; ++k)
    {
      const auto b = static_cast<unsigned char>(qcc_Text[n + k]);
      if ((b & 0xC0) != 0x80)
        return false;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (c < n_Least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    // Code points beyond 16 bits become a surrogate pair. For U+1F600 the remainder is F600; its
    // upper bits give D83D and its lower ten bits give DE00.
    if (c >= 0x10000)
    {
      pu_Out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      pu_Out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
      pu_Out->push_back(static_cast<char16_t>(c));
    n += n_More + 1;
  }
  return true;
}

bool b_EncodeVariant(const CT_Variant& qco_Value, const pf_Export& pf_Map, tp_Json* po_Json)
{
  // A byref is flattened to its target's value, and only the flag in "t" records it: a VT_I4
  // passed by reference travels as 0x4000 + 3 = 16387.
  const bool b_ByRef = (qco_Value.n_Type() & VT_BYREF) != 0;
  const CT_Variant& qco_Plain = b_ByRef ? *qco_Value.po_Target() : qco_Value;
  tp_Json o_Value;
  if (!b_EncodePlain(qco_Plain, pf_Map, &o_Value))
    return false;
  *po_Json = tp_Json::object();
  (*po_Json)["t"] = qco_Plain.n_Type() | (b_ByRef ? VT_BYREF : 0);
  if (!o_Value.is_null())
    (*po_Json)["v"] = std::move(o_Value);
  return true;
}

bool b_DecodeVariant(const tp_Json& qco_Json, const pf_Import& pf_Map, st_WireArg* po_Arg)
{
  int64_t i_Type = 0;
  if (!qco_Json.is_object() || !b_GetInt(qco_Json, "t", 0, UINT16_MAX, &i_Type))
    return false;
  // Any field besides "t" and "v" makes the whole variant invalid.
  for (const auto& qco_Item : qco_Json.items())
    if (qco_Item.key() != "t" && qco_Item.key() != "v")
      return false;
  const auto n_Type = static_cast<VARTYPE>(i_Type);
  const VARTYPE n_Plain = n_Type & static_cast<VARTYPE>(~VT_BYREF);
  if (!b_PlainType(n_Plain))
    return false;
  po_Arg->b_ByRef = (n_Type & VT_BYREF) != 0;
  // A byref must point to a value with a real type, so empty and null targets are refused.
  if (po_Arg->b_ByRef && (n_Plain == VT_EMPTY || n_Plain == VT_NULL))
    return false;
  // An absent "v" is passed on as a null pointer, which b_DecodePlain accepts only for empty and
  // null.
  const auto it = qco_Json.find("v");
  return b_DecodePlain(n_Plain, it == qco_Json.end() ? nullptr : &*it, pf_Map, &po_Arg->o_Value);
}

std::optional<tp_Json> so_ParseObject(const std::string& qco_Text)
{
  // Nesting is shallow in every request; a deeper text is refused before
  // the recursive parser could run out of stack.
  size_t n_Depth = 0;
  // Brackets inside strings do not count as nesting. Skipping the character after a backslash
  // keeps an escaped quote from ending the string early.
  bool b_InString = false;
  for (size_t n = 0; n < qco_Text.size(); ++n)
  {
    const char c = qco_Text[n];
    if (b_InString)
    {
      if (c == '\\')
        ++n;
      else if (c == '"')
        b_InString = false;
    }
    else if (c == '"')
      b_InString = true;
    else if ((c == '[' || c == '{') && ++n_Depth > 16)
      return std::nullopt;
    else if ((c == ']' || c == '}') && n_Depth > 0)
      --n_Depth;
  }
  // With exceptions turned off, malformed text comes back as a discarded value. The scan above
  // only limits depth to 16 and leaves the syntax, such as unmatched brackets, to the parser.
  tp_Json o_Json = tp_Json::parse(qco_Text, nullptr, false);
  if (o_Json.is_discarded() || !o_Json.is_object())
    return std::nullopt;
  return o_Json;
}

bool b_GetInt(const tp_Json& qco_Object, const char* qccz_Field, int64_t i_Min, int64_t i_Max, int64_t* pi_Value)
{
  // A missing field fails just like one of the wrong kind or out of range, so callers cannot tell
  // these apart.
  const auto it = qco_Object.find(qccz_Field);
  return it != qco_Object.end() && b_Whole(*it, i_Min, i_Max, pi_Value);
}
}  // namespace qlx_auto
