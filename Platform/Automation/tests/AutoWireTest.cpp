#include "Platform/Automation/AutoWire.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

using qlx_auto::tp_Json;

namespace
{
class CT_Plain final : public CT_AutoObject
{
public:
  CT_Plain() : CT_AutoObject({}) {}
};

bool b_Decode(const char* qccz_Json, qlx_auto::st_WireArg* po_Arg, CT_AutoObject* pco_Known = nullptr)
{
  const qlx_auto::pf_Import pf_Import = [&](uint32_t n) -> CT_AutoObject* {
    if (n != 1 || pco_Known == nullptr)
      return nullptr;
    pco_Known->n_AddRef();
    return pco_Known;
  };
  // A text the parser refuses (a lone surrogate escape) is refused too.
  const tp_Json o_Json = tp_Json::parse(qccz_Json, nullptr, false);
  return !o_Json.is_discarded() && qlx_auto::b_DecodeVariant(o_Json, pf_Import, po_Arg);
}

TEST(AutoWire, ValuesOfEveryTypeTravelBothWays)
{
  CT_Plain o_Object;
  const qlx_auto::pf_Export pf_Export = [&](CT_AutoObject* pco) -> uint32_t { return pco == &o_Object ? 1 : 0; };
  const qlx_auto::pf_Import pf_Import = [&](uint32_t n) -> CT_AutoObject* {
    if (n != 1)
      return nullptr;
    o_Object.n_AddRef();
    return &o_Object;
  };
  CT_Variant o_Target = CT_Variant::so_I4(-7);
  {  // the cases hold references of their own while they live
    const struct
    {
      CT_Variant o_Value;
      const char* qccz_Json;
    } ao_Cases[] = {
      {CT_Variant(), R"({"t":0})"},
      {CT_Variant::so_Null(), R"({"t":1})"},
      {CT_Variant::so_I2(-32768), R"({"t":2,"v":-32768})"},
      {CT_Variant::so_I4(2147483647), R"({"t":3,"v":2147483647})"},
      {CT_Variant::so_R8(0.5), R"({"t":5,"v":0.5})"},
      {CT_Variant::so_R8(-HUGE_VAL), R"({"t":5,"v":"-Infinity"})"},
      {CT_Variant::so_Text(u"Zoë \U0001F600"), "{\"t\":8,\"v\":\"Zo\xC3\xAB \xF0\x9F\x98\x80\"}"},
      {CT_Variant::so_Dispatch(&o_Object), R"({"t":9,"v":1})"},
      {CT_Variant::so_Dispatch(nullptr), R"({"t":9,"v":0})"},
      {CT_Variant::so_Missing(), R"({"t":10,"v":-2147352572})"},
      {CT_Variant::so_Bool(true), R"({"t":11,"v":true})"},
      {CT_Variant::so_Bytes({0, 1, 2, 0xFF, 0xFE}), R"({"t":8209,"v":"AAEC//4="})"},
      {CT_Variant::so_ByRef(&o_Target), R"({"t":16387,"v":-7})"},
    };
    for (const auto& qco_Case : ao_Cases)
    {
      SCOPED_TRACE(qco_Case.qccz_Json);
      tp_Json o_Json;
      ASSERT_TRUE(qlx_auto::b_EncodeVariant(qco_Case.o_Value, pf_Export, &o_Json));
      EXPECT_EQ(o_Json.dump(), qco_Case.qccz_Json);
      qlx_auto::st_WireArg o_Arg;
      ASSERT_TRUE(qlx_auto::b_DecodeVariant(o_Json, pf_Import, &o_Arg));
      const bool b_ByRef = (qco_Case.o_Value.n_Type() & VT_BYREF) != 0;
      EXPECT_EQ(o_Arg.b_ByRef, b_ByRef);
      EXPECT_EQ(o_Arg.o_Value, b_ByRef ? *qco_Case.o_Value.po_Target() : qco_Case.o_Value);
    }
  }
  EXPECT_EQ(o_Object.n_RefCount(), 1u) << "every reference taken was given back";

  // An object the connection cannot name does not travel.
  CT_Plain o_Stranger;
  tp_Json o_Json;
  EXPECT_FALSE(qlx_auto::b_EncodeVariant(CT_Variant::so_Dispatch(&o_Stranger), pf_Export, &o_Json));
}

TEST(AutoWire, DamagedValuesAreRefused)
{
  CT_Plain o_Object;
  const char* const apcz_Bad[] = {
    R"([3,5])",                     // not an object
    R"({"v":5})",                   // no type
    R"({"t":4,"v":5})",             // no such type
    R"({"t":3,"v":5,"w":1})",       // a stray member
    R"({"t":2,"v":32768})",         // out of range
    R"({"t":3,"v":1.5})",           // no whole number
    R"({"t":3,"v":"5"})",           // text for a number
    R"({"t":3})",                   // no value
    R"({"t":0,"v":1})",             // a value for empty
    R"({"t":5,"v":"nan"})",         // not one of the three words
    R"({"t":11,"v":1})",            // a number for a boolean
    R"({"t":8209,"v":"AA="})",      // base64 cut short
    R"({"t":8209,"v":"AB=="})",     // bits left over
    R"({"t":8209,"v":"A*=="})",     // no base64 digit
    R"({"t":9,"v":2})",             // an object the connection does not hold
    R"({"t":16384})",               // byref empty
    R"({"t":16396,"v":1})",         // byref of a variant
    "{\"t\":8,\"v\":\"\\udc00\"}",  // a lone surrogate
  };
  for (const char* qccz : apcz_Bad)
  {
    SCOPED_TRACE(qccz);
    qlx_auto::st_WireArg o_Arg;
    EXPECT_FALSE(b_Decode(qccz, &o_Arg, &o_Object));
  }
  EXPECT_EQ(o_Object.n_RefCount(), 1u);
}

TEST(AutoWire, TextsConvertStrictly)
{
  std::u16string u;
  EXPECT_TRUE(qlx_auto::b_FromUtf8("a\xC3\xA9\xF0\x9F\x98\x80", &u));
  EXPECT_EQ(u, u"a\u00E9\U0001F600");
  for (const char* qccz : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82"})
    EXPECT_FALSE(qlx_auto::b_FromUtf8(qccz, &u)) << qccz;
  // Every unit is written, a NUL too; a pair is one character and a lone
  // surrogate (lead or trail, also at the end) becomes U+FFFD.
  const struct
  {
    std::u16string_view u;
    std::string_view o;
  } aso_Encoded[] = {
    {u"", ""},
    {u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
    {std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3)},
    {u"\U0001F600", "\xF0\x9F\x98\x80"},
    {u"x\xD800y", "x\xEF\xBF\xBDy"},
    {u"x\xDC00", "x\xEF\xBF\xBD"},
    {u"\xD83D", "\xEF\xBF\xBD"},
  };
  for (const auto& ro : aso_Encoded)
    EXPECT_EQ(qlx_auto::o_ToUtf8(ro.u), ro.o) << ro.o;

  EXPECT_FALSE(qlx_auto::so_ParseObject("[1]").has_value());
  EXPECT_FALSE(qlx_auto::so_ParseObject("{\"a\":").has_value());
  EXPECT_FALSE(qlx_auto::so_ParseObject(std::string(100000, '[')).has_value()) << "deep nesting is refused";
  EXPECT_TRUE(qlx_auto::so_ParseObject(R"({"a":[[{"b":"[[[["}]]})").has_value());
}

TEST(AutoWire, GoldenInvokeFrame)
{
  tp_Json o_Arg;
  ASSERT_TRUE(qlx_auto::b_EncodeVariant(CT_Variant::so_I4(5), nullptr, &o_Arg));
  const tp_Json o_Request{{"op", "invoke"}, {"object", 1}, {"id", 3}, {"kind", 1}, {"args", tp_Json::array({o_Arg})}};
  qlx_link::st_Message so_Message;
  so_Message.e_Kind = qlx_link::et_Kind::et_Auto;
  so_Message.n_Sequence = 2;
  so_Message.o_Data = o_Request.dump();
  std::string o_Frame;
  qlx_link::v_EncodeFrame(so_Message, &o_Frame);
  const std::string o_Json = R"({"args":[{"t":3,"v":5}],"id":3,"kind":1,"object":1,"op":"invoke"})";
  EXPECT_EQ(o_Frame, std::string("\x4B\0\0\0\x01\x0B\x02\0\0\0\x41\0\0\0", 14) + o_Json);
  qlx_link::st_Message so_Back;
  ASSERT_TRUE(qlx_link::b_DecodePayload(reinterpret_cast<const unsigned char*>(o_Frame.data() + 4), o_Frame.size() - 4,
                                        &so_Back));
  EXPECT_EQ(so_Back.o_Data, o_Json);
}
}  // namespace
