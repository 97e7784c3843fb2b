/*
 * Sends calls by id to one small automation object and checks what the shared dispatch does around
 * a handler. CT_Probe hands its static member table to the base class. hr_Invoke picks the row by
 * id, checks the call kind and the arguments against that row, and only then runs the static
 * handler, which reads o_Call.v_Args and either fills o_Call.o_Result or raises an error. The
 * fixture owns the creating reference and gives it back after each test. That must be the last
 * release, which the probe reports through a flag, so a leaked reference fails the test.
 */
#include "Platform/Automation/AutoObject.h"

#include <gtest/gtest.h>

namespace
{
// One member of each kind: a read-only property, a read-write property, a
// method with an optional parameter, a method with a byref parameter, and a
// method that raises an error.
class CT_Probe : public CT_AutoObject
{
public:
  explicit CT_Probe(bool* pb_Gone) : CT_AutoObject(sao_Members), pb_Released(pb_Gone) {}

  int32_t i_Count = 3;
  // Keeps the second argument of Add exactly as the handler received it, so a test can tell a
  // filled-in missing value from a number.
  CT_Variant o_LastSecond;

private:
  // The flag is set first, while the probe's own members are still alive; the base call ends the
  // object's life and so comes last.
  void vv_OnFinalRelease() override
  {
    *pb_Released = true;
    CT_AutoObject::vv_OnFinalRelease();
  }

  // Handlers are static functions that get the object as its base class. The cast holds because
  // the table is private and only this class's constructor passes it on.
  static CT_Probe& so_Self(CT_AutoObject& o) { return static_cast<CT_Probe&>(o); }

  static HRESULT shr_Name(CT_AutoObject&, st_AutoCall& o_Call)
  {
    o_Call.o_Result = CT_Variant::so_Text(u"probe");
    return S_OK;
  }
  static HRESULT shr_Count(CT_AutoObject& o, st_AutoCall& o_Call)
  {
    // One handler serves both kinds of the Count row. A put brings the new value as its argument,
    // already converted to the row's VT_I4, so the text "12" is read here as 12.
    if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
      so_Self(o).i_Count = o_Call.v_Args[0].n_I4();
    else
      o_Call.o_Result = CT_Variant::so_I4(so_Self(o).i_Count);
    return S_OK;
  }
  static HRESULT shr_Add(CT_AutoObject& o, st_AutoCall& o_Call)
  {
    so_Self(o).o_LastSecond = o_Call.v_Args[1];
    // The second place exists even when the caller gave one argument, because the missing value
    // fills it. Without this test n_I4 would read 0 from that error value, and Add(2) would give 2
    // instead of 3.
    int32_t i_Second = o_Call.v_Args[1].b_IsMissing() ? 1 : o_Call.v_Args[1].n_I4();
    o_Call.o_Result = CT_Variant::so_I4(o_Call.v_Args[0].n_I4() + i_Second);
    return S_OK;
  }
  static HRESULT shr_Double(CT_AutoObject&, st_AutoCall& o_Call)
  {
    // The row demands a byref, so a plain value is refused before it gets here and the target can
    // be used directly. Writing through it changes the caller's own variant.
    CT_Variant* po_Value = o_Call.v_Args[0].po_Target();
    *po_Value = CT_Variant::so_I4(po_Value->n_I4() * 2);
    return S_OK;
  }
  static HRESULT shr_Fail(CT_AutoObject&, st_AutoCall& o_Call)
  {
    return o_Call.hr_Raise(1004, u"Cannot do that", 4711);
  }

  static constexpr VARTYPE san_Add[] = {VT_I4, VT_I4 | sn_Optional};
  static constexpr VARTYPE san_Double[] = {VT_I4 | VT_BYREF};
  // The order of the rows fixes the ids, starting at 1. Moving or inserting a row changes the
  // numbers the tests below pass.
  static constexpr st_Member sao_Members[] = {
    {"Name", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Name},
    {"Count", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_I4, shr_Count},
    {"Add", DISPATCH_METHOD, san_Add, VT_I4, shr_Add},
    {"Double", DISPATCH_METHOD, san_Double, VT_EMPTY, shr_Double},
    {"Fail", DISPATCH_METHOD, {}, VT_EMPTY, shr_Fail},
  };

  // Points into the fixture, which must outlive the probe.
  bool* pb_Released;
};

class AutoObject : public ::testing::Test
{
protected:
  void TearDown() override
  {
    po_Probe->n_Release();
    EXPECT_TRUE(b_Gone);
  }
  bool b_Gone = false;
  CT_Probe* po_Probe = new CT_Probe(&b_Gone);
};

TEST_F(AutoObject, NamesAreCaseBlindAndIdsAreTablePositions)
{
  const std::pair<std::u16string, DISPID> ao_Names[] = {
    {u"name", 1}, {u"COUNT", 2}, {u"aDd", 3}, {u"Double", 4}, {u"fail", 5}};
  for (const auto& [u_Name, n_Id] : ao_Names)
  {
    DISPID n_Found = 0;
    EXPECT_EQ(po_Probe->hr_GetIDOfName(u_Name, &n_Found), S_OK);
    EXPECT_EQ(n_Found, n_Id);
  }
  DISPID n_Unknown = 0;
  // Neither a shortened nor a lengthened form of "Name" may match; the whole name counts.
  EXPECT_EQ(po_Probe->hr_GetIDOfName(u"Nam", &n_Unknown), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(po_Probe->hr_GetIDOfName(u"Names", &n_Unknown), DISP_E_UNKNOWNNAME);
}

struct st_CallCase
{
  const char* qccz_Case;
  DISPID n_Id;
  uint16_t n_Kind;
  std::vector<CT_Variant> v_Args;
  HRESULT hr_Expected;
  CT_Variant o_Result;
  // Index of the offending argument, counted from 0: in "wrong type" the text "x" is the second
  // argument, hence 1.
  uint32_t n_ArgError;
};

TEST_F(AutoObject, CallsAreCheckedAgainstTheTable)
{
  const CT_Variant o_None;
  std::vector<st_CallCase> ao_Cases = {
    {"get", 1, DISPATCH_PROPERTYGET, {}, S_OK, CT_Variant::so_Text(u"probe"), 0},
    {"get as method", 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, S_OK, CT_Variant::so_Text(u"probe"), 0},
    {"put on read-only", 1, DISPATCH_PROPERTYPUT, {CT_Variant::so_Text(u"x")}, DISP_E_MEMBERNOTFOUND, o_None, 0},
    {"method converts text",
     3,
     DISPATCH_METHOD,
     {CT_Variant::so_I4(2), CT_Variant::so_Text(u"5")},
     S_OK,
     CT_Variant::so_I4(7),
     0},
    {"optional left off", 3, DISPATCH_METHOD, {CT_Variant::so_I4(2)}, S_OK, CT_Variant::so_I4(3), 0},
    {"optional passed missing",
     3,
     DISPATCH_METHOD,
     {CT_Variant::so_I4(2), CT_Variant::so_Missing()},
     S_OK,
     CT_Variant::so_I4(3),
     0},
    {"required missing", 3, DISPATCH_METHOD, {CT_Variant::so_Missing()}, DISP_E_PARAMNOTOPTIONAL, o_None, 0},
    {"wrong type",
     3,
     DISPATCH_METHOD,
     {CT_Variant::so_I4(1), CT_Variant::so_Text(u"x")},
     DISP_E_TYPEMISMATCH,
     o_None,
     1},
    {"too few", 3, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, o_None, 0},
    {"too many",
     3,
     DISPATCH_METHOD,
     {CT_Variant::so_I4(1), CT_Variant::so_I4(1), CT_Variant::so_I4(1)},
     DISP_E_BADPARAMCOUNT,
     o_None,
     0},
    {"byref wants byref", 4, DISPATCH_METHOD, {CT_Variant::so_I4(1)}, DISP_E_TYPEMISMATCH, o_None, 0},
    {"unknown id", 6, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, o_None, 0},
    {"id zero", 0, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, o_None, 0},
  };
  for (st_CallCase& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Case);
    // Fresh for each case, so a result or index left by an earlier call cannot satisfy a later
    // one.
    CT_Variant o_Result;
    uint32_t n_ArgError = 0;
    EXPECT_EQ(po_Probe->hr_Invoke(o_Case.n_Id, o_Case.n_Kind, o_Case.v_Args, &o_Result, nullptr, &n_ArgError),
              o_Case.hr_Expected);
    // The comparison covers the type as well as the value, so a 16-bit 7 would not pass for the
    // 32-bit 7.
    EXPECT_TRUE(o_Result == o_Case.o_Result);
    EXPECT_EQ(n_ArgError, o_Case.n_ArgError);
  }
}

TEST_F(AutoObject, MissingArgumentReachesTheHandlerAsParamNotFound)
{
  std::vector<CT_Variant> v_Args = {CT_Variant::so_I4(1)};
  // The three out pointers may be null when the caller wants neither result, exception nor
  // argument index.
  ASSERT_EQ(po_Probe->hr_Invoke(3, DISPATCH_METHOD, v_Args, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(po_Probe->o_LastSecond.n_Type(), VT_ERROR);
  EXPECT_EQ(po_Probe->o_LastSecond.hr_Error(), DISP_E_PARAMNOTFOUND);
}

TEST_F(AutoObject, PutThenGetAndByRefComesBackChanged)
{
  std::vector<CT_Variant> v_Put = {CT_Variant::so_Text(u"12")};
  ASSERT_EQ(po_Probe->hr_Invoke(2, DISPATCH_PROPERTYPUT, v_Put, nullptr, nullptr, nullptr), S_OK);
  CT_Variant o_Count;
  ASSERT_EQ(po_Probe->hr_Invoke(2, DISPATCH_PROPERTYGET, {}, &o_Count, nullptr, nullptr), S_OK);
  EXPECT_EQ(o_Count.n_I4(), 12);

  CT_Variant o_Value = CT_Variant::so_I4(21);
  std::vector<CT_Variant> v_Ref = {CT_Variant::so_ByRef(&o_Value)};
  ASSERT_EQ(po_Probe->hr_Invoke(4, DISPATCH_METHOD, v_Ref, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(o_Value.n_I4(), 42);
}

TEST_F(AutoObject, RaisedErrorArrivesAsTheTripleUnchanged)
{
  st_AutoException o_Exception;
  EXPECT_EQ(po_Probe->hr_Invoke(5, DISPATCH_METHOD, {}, nullptr, &o_Exception, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(o_Exception.i_Code, 1004);
  EXPECT_EQ(o_Exception.u_Description, u"Cannot do that");
  EXPECT_EQ(o_Exception.n_HelpContext, 4711u);
}

TEST_F(AutoObject, ReferencesKeepItAliveAndDisconnectStopsCalls)
{
  {
    CT_Variant o_Held = CT_Variant::so_Dispatch(po_Probe);
    CT_Variant o_Copy = o_Held;
    // The creating reference, o_Held and its copy make 3; leaving the block gives two back.
    EXPECT_EQ(po_Probe->n_RefCount(), 3u);
  }
  EXPECT_EQ(po_Probe->n_RefCount(), 1u);
  EXPECT_FALSE(b_Gone);
  // Disconnecting does not destroy the object: calls by id and by slot are refused, yet the
  // fixture's reference stays valid and is still released afterwards.
  po_Probe->v_Disconnect();
  EXPECT_EQ(po_Probe->hr_Invoke(1, DISPATCH_PROPERTYGET, {}, nullptr, nullptr, nullptr), RPC_E_DISCONNECTED);
  EXPECT_EQ(po_Probe->hr_CallSlot("{x}", 3, {}, nullptr), RPC_E_DISCONNECTED);
}
}  // namespace
