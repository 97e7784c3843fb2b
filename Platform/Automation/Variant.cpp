/*
 * Implements a tagged value whose type tag n_Vt decides which alternative of o_Value is in use;
 * the accessors check the tag before they read the storage. An object pointer is a counted
 * reference, taken on construction or copy, handed over on a move and dropped in v_Clear, which
 * the destructor and move assignment both use. hr_ChangeType converts scalars by way of a double,
 * after following a by-reference variant to its target.
 */
#include "Platform/Automation/Variant.h"

#include "Platform/Automation/AutoObject.h"

#include <charconv>
#include <cmath>
#include <limits>

// Construction from a pointer adds a reference of its own and leaves the caller's alone; the copy
// constructor gets its reference by delegating here.
CT_Variant::CT_Variant(VARTYPE n_Type, tp_Storage o_Stored) : n_Vt(n_Type), o_Value(std::move(o_Stored))
{
  if (n_Vt == VT_DISPATCH && pco_Dispatch() != nullptr)
    pco_Dispatch()->n_AddRef();
}

CT_Variant::CT_Variant(const CT_Variant& o_Other) : CT_Variant(o_Other.n_Vt, o_Other.o_Value) {}

CT_Variant::CT_Variant(CT_Variant&& o_Other) noexcept : n_Vt(o_Other.n_Vt), o_Value(std::move(o_Other.o_Value))
{
  // A moved-from std::variant still holds its old pointer, so the source must be emptied or its
  // destructor would release the reference a second time.
  o_Other.n_Vt = VT_EMPTY;
  o_Other.o_Value = std::monostate{};
}

CT_Variant& CT_Variant::operator=(const CT_Variant& o_Other)
{
  // The copy takes its reference before the old value is released, so an object held by both sides
  // does not drop to zero in between.
  if (this != &o_Other)
    *this = CT_Variant(o_Other);
  return *this;
}

CT_Variant& CT_Variant::operator=(CT_Variant&& o_Other) noexcept
{
  if (this != &o_Other)
  {
    v_Clear();
    n_Vt = o_Other.n_Vt;
    o_Value = std::move(o_Other.o_Value);
    o_Other.n_Vt = VT_EMPTY;
    o_Other.o_Value = std::monostate{};
  }
  return *this;
}

CT_Variant::~CT_Variant()
{
  v_Clear();
}

void CT_Variant::v_Clear()
{
  CT_AutoObject* pco_Held = n_Vt == VT_DISPATCH ? pco_Dispatch() : nullptr;
  n_Vt = VT_EMPTY;
  o_Value = std::monostate{};
  // Released last: the final release may run code that looks at this variant.
  if (pco_Held != nullptr)
    pco_Held->n_Release();
}

CT_Variant CT_Variant::so_Null()
{
  return CT_Variant(VT_NULL, std::monostate{});
}
CT_Variant CT_Variant::so_I2(int16_t n)
{
  return CT_Variant(VT_I2, int32_t{n});
}
CT_Variant CT_Variant::so_I4(int32_t n)
{
  return CT_Variant(VT_I4, n);
}
CT_Variant CT_Variant::so_R8(double d)
{
  return CT_Variant(VT_R8, d);
}
CT_Variant CT_Variant::so_Bool(bool b)
{
  // VARIANT_TRUE is -1, so a true value converted to a number gives -1, not 1.
  return CT_Variant(VT_BOOL, int32_t{b ? VARIANT_TRUE : VARIANT_FALSE});
}
CT_Variant CT_Variant::so_Error(HRESULT hr)
{
  return CT_Variant(VT_ERROR, int32_t{hr});
}
CT_Variant CT_Variant::so_Text(std::u16string s)
{
  return CT_Variant(VT_BSTR, std::move(s));
}
CT_Variant CT_Variant::so_Dispatch(CT_AutoObject* pco_Object)
{
  return CT_Variant(VT_DISPATCH, pco_Object);
}
CT_Variant CT_Variant::so_Bytes(std::vector<uint8_t> v)
{
  return CT_Variant(VT_ARRAY | VT_UI1, std::move(v));
}

// Stores a bare pointer, so the target must outlive this variant. The tag is taken from the target
// once: for a VT_I4 target it is VT_BYREF | VT_I4, even if the target changes type later.
CT_Variant CT_Variant::so_ByRef(CT_Variant* po_Target)
{
  return CT_Variant(static_cast<VARTYPE>(VT_BYREF | po_Target->n_Vt), po_Target);
}

// The accessors do not convert: a VT_I4 of 5 read through n_I2 gives 0.
int16_t CT_Variant::n_I2() const
{
  return n_Vt == VT_I2 ? static_cast<int16_t>(std::get<int32_t>(o_Value)) : 0;
}
int32_t CT_Variant::n_I4() const
{
  return n_Vt == VT_I4 ? std::get<int32_t>(o_Value) : 0;
}
double CT_Variant::d_R8() const
{
  return n_Vt == VT_R8 ? std::get<double>(o_Value) : 0.0;
}
bool CT_Variant::b_Bool() const
{
  return n_Vt == VT_BOOL && std::get<int32_t>(o_Value) != 0;
}
HRESULT CT_Variant::hr_Error() const
{
  return n_Vt == VT_ERROR ? std::get<int32_t>(o_Value) : S_OK;
}

const std::u16string& CT_Variant::qcu_Text() const
{
  static const std::u16string so_None;
  return n_Vt == VT_BSTR ? std::get<std::u16string>(o_Value) : so_None;
}

CT_AutoObject* CT_Variant::pco_Dispatch() const
{
  return n_Vt == VT_DISPATCH ? std::get<CT_AutoObject*>(o_Value) : nullptr;
}

const std::vector<uint8_t>& CT_Variant::qcv_Bytes() const
{
  static const std::vector<uint8_t> so_None;
  return n_Vt == (VT_ARRAY | VT_UI1) ? std::get<std::vector<uint8_t>>(o_Value) : so_None;
}

CT_Variant* CT_Variant::po_Target() const
{
  return (n_Vt & VT_BYREF) != 0 ? std::get<CT_Variant*>(o_Value) : nullptr;
}

bool CT_Variant::operator==(const CT_Variant& o_Other) const
{
  // Objects and by-reference targets compare by address, and values of different types are never
  // equal: a VT_I2 of 5 differs from a VT_I4 of 5.
  return n_Vt == o_Other.n_Vt && o_Value == o_Other.o_Value;
}

namespace
{
// Text as a number: optional blanks around a decimal or floating literal.
bool b_ParseNumber(const std::u16string& qcu_Text, double* pd_Out)
{
  std::string s_Narrow;
  for (char16_t u : qcu_Text)
  {
    if (u > 0x7F)
      return false;
    s_Narrow.push_back(static_cast<char>(u));
  }
  size_t n_First = s_Narrow.find_first_not_of(" \t");
  size_t n_Last = s_Narrow.find_last_not_of(" \t");
  if (n_First == std::string::npos)
    return false;
  const char* qcc_Begin = s_Narrow.data() + n_First;
  const char* qcc_End = s_Narrow.data() + n_Last + 1;
  if (*qcc_Begin == '+')
    ++qcc_Begin;
  auto o_Result = std::from_chars(qcc_Begin, qcc_End, *pd_Out);
  // The whole text must be used up, so "12x" fails, and isfinite rejects the words inf and nan
  // that from_chars accepts.
  return o_Result.ec == std::errc() && o_Result.ptr == qcc_End && std::isfinite(*pd_Out);
}

std::u16string u_Widen(const std::string& s)
{
  return std::u16string(s.begin(), s.end());
}

bool b_EqualsBlind(const std::u16string& qcu_Text, const char* qcc_Word)
{
  size_t n = 0;
  for (; qcc_Word[n] != 0; ++n)
  {
    if (n >= qcu_Text.size())
      return false;
    char16_t u = qcu_Text[n];
    if (u >= u'A' && u <= u'Z')
      u = static_cast<char16_t>(u + 32);
    if (u != static_cast<char16_t>(qcc_Word[n]))
      return false;
  }
  return n == qcu_Text.size();
}
}  // namespace

// po_Out must be another variant than this one, as it is emptied before the source is read; after
// a failure it stays empty. A by-reference source hands the whole conversion to its target.
HRESULT CT_Variant::hr_ChangeType(VARTYPE n_To, CT_Variant* po_Out) const
{
  if ((n_Vt & VT_BYREF) != 0)
    return po_Target()->hr_ChangeType(n_To, po_Out);
  po_Out->v_Clear();
  if (n_To == n_Vt || n_To == VT_VARIANT)
  {
    *po_Out = *this;
    return S_OK;
  }

  // Every numeric source first becomes a double (exact for 32-bit integers).
  double d_Value = 0;
  switch (n_Vt)
  {
  case VT_EMPTY:
    break;
  case VT_I2:
  case VT_I4:
  case VT_BOOL:
    d_Value = std::get<int32_t>(o_Value);
    break;
  case VT_R8:
    d_Value = std::get<double>(o_Value);
    break;
  case VT_BSTR:
    // The two words are tried only for VT_BOOL and without trimming; other text must be a number,
    // so "2" gives True.
    if (n_To == VT_BOOL && (b_EqualsBlind(qcu_Text(), "true") || b_EqualsBlind(qcu_Text(), "false")))
    {
      *po_Out = so_Bool(b_EqualsBlind(qcu_Text(), "true"));
      return S_OK;
    }
    if (!b_ParseNumber(qcu_Text(), &d_Value))
      return DISP_E_TYPEMISMATCH;
    break;
  default:
    return DISP_E_TYPEMISMATCH;
  }

  switch (n_To)
  {
  case VT_I2:
  case VT_I4:
  {
    // Fractions round half to even, as automation does.
    double d_Rounded = std::nearbyint(d_Value);
    // The range check follows the rounding: for VT_I2 32767.4 becomes 32767 and fits, while
    // 32767.5 rounds to 32768 and overflows.
    double d_Min = n_To == VT_I2 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
    double d_Max = n_To == VT_I2 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
    if (d_Rounded < d_Min || d_Rounded > d_Max)
      return DISP_E_OVERFLOW;
    *po_Out = n_To == VT_I2 ? so_I2(static_cast<int16_t>(d_Rounded)) : so_I4(static_cast<int32_t>(d_Rounded));
    return S_OK;
  }
  case VT_R8:
    *po_Out = so_R8(d_Value);
    return S_OK;
  case VT_BOOL:
    *po_Out = so_Bool(d_Value != 0);
    return S_OK;
  case VT_BSTR:
  {
    if (n_Vt == VT_EMPTY)
      *po_Out = so_Text(u"");
    else if (n_Vt == VT_BOOL)
      *po_Out = so_Text(d_Value != 0 ? u"True" : u"False");
    else if (n_Vt == VT_R8)
    {
      // to_chars writes the shortest digits that read back as the same double, at most 24
      // characters, so 32 suffice. It writes no terminator, hence the use of its end pointer.
      char ac_Digits[32];
      auto o_Result = std::to_chars(ac_Digits, ac_Digits + sizeof ac_Digits, d_Value);
      *po_Out = so_Text(u_Widen(std::string(ac_Digits, o_Result.ptr)));
    }
    else
      *po_Out = so_Text(u_Widen(std::to_string(std::get<int32_t>(o_Value))));
    return S_OK;
  }
  default:
    return DISP_E_TYPEMISMATCH;
  }
}
