/*
 * Checks how a variant converts to other types, how a by-reference variant follows its target, and
 * how a left-out argument is represented. The conversions run from a table of cases, each
 * comparing both the returned code and the value left in the output. The other tests build single
 * variants and look at their type and content directly.
 */
#include "Platform/Automation/Variant.h"

#include <gtest/gtest.h>

namespace
{
// One conversion to try; rows that expect a failure expect an empty variant as output.
struct st_Conversion
{
  const char* qccz_Case;
  CT_Variant o_From;
  VARTYPE n_To;
  HRESULT hr_Expected;
  CT_Variant o_Expected;
};

TEST(Variant, ConvertsAsAutomationDoes)
{
  // The overflow rows lie just outside the target ranges: 40000 is above 32767 and 3e9 above
  // 2147483647. True becomes -1, all bits set, as VT_I2.
  const st_Conversion ao_Cases[] = {
    {"i4 to text", CT_Variant::so_I4(-42), VT_BSTR, S_OK, CT_Variant::so_Text(u"-42")},
    {"text to i4", CT_Variant::so_Text(u" 17 "), VT_I4, S_OK, CT_Variant::so_I4(17)},
    {"text to r8", CT_Variant::so_Text(u"2.5"), VT_R8, S_OK, CT_Variant::so_R8(2.5)},
    {"r8 rounds half to even", CT_Variant::so_R8(2.5), VT_I4, S_OK, CT_Variant::so_I4(2)},
    {"bool to i2", CT_Variant::so_Bool(true), VT_I2, S_OK, CT_Variant::so_I2(-1)},
    {"i4 to bool", CT_Variant::so_I4(7), VT_BOOL, S_OK, CT_Variant::so_Bool(true)},
    {"text to bool by word", CT_Variant::so_Text(u"FALSE"), VT_BOOL, S_OK, CT_Variant::so_Bool(false)},
    {"bool to text", CT_Variant::so_Bool(true), VT_BSTR, S_OK, CT_Variant::so_Text(u"True")},
    {"empty to i4", CT_Variant(), VT_I4, S_OK, CT_Variant::so_I4(0)},
    {"empty to text", CT_Variant(), VT_BSTR, S_OK, CT_Variant::so_Text(u"")},
    {"i4 too big for i2", CT_Variant::so_I4(40000), VT_I2, DISP_E_OVERFLOW, CT_Variant()},
    {"r8 too big for i4", CT_Variant::so_R8(3e9), VT_I4, DISP_E_OVERFLOW, CT_Variant()},
    {"text no number", CT_Variant::so_Text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, CT_Variant()},
    {"text not ascii", CT_Variant::so_Text(u"\u0661"), VT_I4, DISP_E_TYPEMISMATCH, CT_Variant()},
    {"null to i4", CT_Variant::so_Null(), VT_I4, DISP_E_TYPEMISMATCH, CT_Variant()},
    {"missing to text", CT_Variant::so_Missing(), VT_BSTR, DISP_E_TYPEMISMATCH, CT_Variant()},
    {"bytes to text", CT_Variant::so_Bytes({1, 2}), VT_BSTR, DISP_E_TYPEMISMATCH, CT_Variant()},
    {"object to i4", CT_Variant::so_Dispatch(nullptr), VT_I4, DISP_E_TYPEMISMATCH, CT_Variant()},
  };
  for (const st_Conversion& qco_Case : ao_Cases)
  {
    SCOPED_TRACE(qco_Case.qccz_Case);
    // Starts with a value no row expects, so an output left untouched by a failed conversion is
    // noticed.
    CT_Variant o_Out = CT_Variant::so_I4(99);
    EXPECT_EQ(qco_Case.o_From.hr_ChangeType(qco_Case.n_To, &o_Out), qco_Case.hr_Expected);
    EXPECT_TRUE(o_Out == qco_Case.o_Expected);
  }
}

TEST(Variant, ByRefReadsAndWritesItsTarget)
{
  CT_Variant o_Target = CT_Variant::so_Text(u"5");
  CT_Variant o_Ref = CT_Variant::so_ByRef(&o_Target);
  // The type combines the by-reference flag with the type the target holds.
  EXPECT_EQ(o_Ref.n_Type(), VT_BYREF | VT_BSTR);
  CT_Variant o_Out;
  ASSERT_EQ(o_Ref.hr_ChangeType(VT_I4, &o_Out), S_OK);
  EXPECT_EQ(o_Out.n_I4(), 5);
  *o_Ref.po_Target() = CT_Variant::so_Text(u"changed");
  EXPECT_EQ(o_Target.qcu_Text(), u"changed");
  CT_Variant o_Copy = o_Ref;
  // A copy refers to the same target; the value itself is not duplicated.
  EXPECT_EQ(o_Copy.po_Target(), &o_Target);
}

TEST(Variant, MissingIsTheParamNotFoundError)
{
  CT_Variant o_Missing = CT_Variant::so_Missing();
  EXPECT_EQ(o_Missing.n_Type(), VT_ERROR);
  // Cast because the code is negative as a signed HRESULT.
  EXPECT_EQ(static_cast<uint32_t>(o_Missing.hr_Error()), 0x80020004u);
  EXPECT_TRUE(o_Missing.b_IsMissing());
  EXPECT_FALSE(CT_Variant::so_Error(DISP_E_TYPEMISMATCH).b_IsMissing());
}
}  // namespace
