/*
 * Exercises the process-wide side of automation: the initialise count, the application locks,
 * calls by name, and the tables of class factories and active objects. These counts and tables
 * outlive a single test, so each test undoes what it registered or locked; otherwise the next one
 * would start from the wrong state.
 */
#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Automation/tests/AutoTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class CT_Plain : public CT_AutoObject
{
public:
  CT_Plain() : CT_AutoObject({}) {}
};

TEST(Creation, InitialiseCountsAndBalances)
{
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE is still a success and counts, so it needs its own CoUninitialize. Only after both
  // does the next call answer S_OK again.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

// The app lock is counted; while any is held the program may not exit.
TEST(Creation, AppLocksAreCountedAndHoldTheProgram)
{
  ASSERT_TRUE(AfxOleCanExitApp());
  AfxOleLockApp();
  AfxOleLockApp();
  EXPECT_EQ(CT_AutoServer::so_Get().n_GetAppLocks(), 2u);
  AfxOleUnlockApp();
  EXPECT_FALSE(AfxOleCanExitApp()) << "one lock is still held";
  AfxOleUnlockApp();
  EXPECT_TRUE(AfxOleCanExitApp());
  AfxOleUnlockApp();
  EXPECT_EQ(CT_AutoServer::so_Get().n_GetAppLocks(), 0u) << "an unlock without a lock does nothing";
  // A single lock holds the program again, which shows that the surplus unlock above left no debt
  // behind.
  AfxOleLockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
  AfxOleUnlockApp();
}

// A call by name of a member the object lacks is "member not found"; the
// id look-up alone answers "unknown name".
TEST(Creation, CallByNameOfAMissingMemberIsMemberNotFound)
{
  CT_Plain o_Plain;
  DISPID n_Id = 0;
  EXPECT_EQ(o_Plain.hr_GetIDOfName(u"NoSuchMember", &n_Id), DISP_E_UNKNOWNNAME);
  CT_Variant o_Result;
  for (uint16_t n_Kind : {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT})
    EXPECT_EQ(hr_CallByName(&o_Plain, u"NoSuchMember", n_Kind, {}, &o_Result), DISP_E_MEMBERNOTFOUND) << n_Kind;
  // Once disconnected, the object reports that state rather than the missing name.
  o_Plain.v_Disconnect();
  EXPECT_EQ(hr_CallByName(&o_Plain, u"NoSuchMember", DISPATCH_METHOD, {}, &o_Result), RPC_E_DISCONNECTED);
}

// Private folders: a class without a factory is looked for in the
// registry, an active object at the link folder's endpoint.
using CreationTables = CT_PrivateFoldersTest;

TEST_F(CreationTables, FactoriesAndActiveObjectsAreFoundByClassAndRevoked)
{
  CLSID o_Clsid;
  ASSERT_EQ(CLSIDFromString(u"{12345678-1234-1234-1234-123456789ABC}", &o_Clsid), S_OK);
  // A deliberately invalid non-null value, never dereferenced, so the null check below proves that
  // a failed creation clears the output.
  CT_AutoObject* pco_Found = reinterpret_cast<CT_AutoObject*>(1);
  EXPECT_EQ(CoCreateInstance(o_Clsid, &pco_Found), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(pco_Found, nullptr);
  EXPECT_EQ(GetActiveObject(o_Clsid, &pco_Found), MK_E_UNAVAILABLE);

  uint32_t n_Factory = 0;
  // The comma expression stores the new object, whose creating reference passes to the caller, and
  // then returns S_OK.
  ASSERT_EQ(CoRegisterClassObject(
              o_Clsid, [](CT_AutoObject** ppco) { return *ppco = new CT_Plain, S_OK; }, &n_Factory),
            S_OK);
  ASSERT_EQ(CoCreateInstance(o_Clsid, &pco_Found), S_OK);
  EXPECT_EQ(pco_Found->n_RefCount(), 1u);

  uint32_t n_Active = 0;
  ASSERT_EQ(RegisterActiveObject(pco_Found, o_Clsid, &n_Active), S_OK);
  CT_AutoObject* pco_Again = nullptr;
  ASSERT_EQ(GetActiveObject(o_Clsid, &pco_Again), S_OK);
  EXPECT_EQ(pco_Again, pco_Found);
  // One reference from creation, one held by the active object table and one handed out by
  // GetActiveObject.
  EXPECT_EQ(pco_Found->n_RefCount(), 3u);
  pco_Again->n_Release();

  EXPECT_EQ(RevokeActiveObject(n_Active), S_OK);
  // A token is good for one revocation only.
  EXPECT_EQ(RevokeActiveObject(n_Active), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(o_Clsid, &pco_Again), MK_E_UNAVAILABLE);
  // Reaching 0 here shows that revoking gave back the table's reference.
  EXPECT_EQ(pco_Found->n_Release(), 0u);
  EXPECT_EQ(CoRevokeClassObject(n_Factory), S_OK);
  EXPECT_EQ(CoCreateInstance(o_Clsid, &pco_Found), REGDB_E_CLASSNOTREG);
}
}  // namespace
