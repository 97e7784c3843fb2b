/*
 * Checks how class ids are read and written as text, and how a class is registered, found by
 * program id and removed again. The registry tests run against a settings folder of their own, so
 * they neither see nor change the user's classes. One test goes through the full cycle; another
 * plants a damaged entry through the raw registry calls to see the look-up refuse it.
 */
#include "Platform/Automation/ClassRegistry.h"

#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

namespace
{
class ClassRegistry : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    CT_Registry::sv_SetConfigFolder(m_o_Folder.c_str());
  }
  void TearDown() override
  {
    // The registry lets go of the folder before the base class finishes with it.
    CT_Registry::sv_SetConfigFolder(nullptr);
    FileTestFolder::TearDown();
  }
};

TEST(ClassId, ReadsOnlyTheBracedFormAndWritesItBack)
{
  CLSID o_Id;
  // The lower-case "c000" is accepted on reading and comes back as "C000" when written.
  ASSERT_EQ(CLSIDFromString(u"{00020970-0000-0000-c000-000000000046}", &o_Id), S_OK);
  EXPECT_EQ(o_Id.Data1, 0x00020970u);
  EXPECT_EQ(o_Id.Data4[0], 0xC0);
  EXPECT_EQ(o_Id.Data4[7], 0x46);
  EXPECT_EQ(u_StringFromCLSID(o_Id), u"{00020970-0000-0000-C000-000000000046}");

  // In turn: empty, no braces, a digit short, a letter that is no hex digit, a plus for a hyphen,
  // and a program id.
  const char16_t* aqcu_Bad[] = {u"",
                                u"00020970-0000-0000-C000-000000000046",
                                u"{00020970-0000-0000-C000-00000000004}",
                                u"{00020970-0000-0000-C000-0000000000G6}",
                                u"{00020970+0000-0000-C000-000000000046}",
                                u"Word.Application"};
  for (const char16_t* qcu_Bad : aqcu_Bad)
  {
    // Starts as a good id, so the comparison below shows that a failed parse leaves the output
    // untouched.
    CLSID o_Kept = o_Id;
    EXPECT_EQ(CLSIDFromString(qcu_Bad, &o_Kept), CO_E_CLASSSTRING);
    EXPECT_TRUE(o_Kept == o_Id);
  }
}

TEST_F(ClassRegistry, RegisteredClassIsFoundByProgramIdAndGone)
{
  CLSID o_Id;
  ASSERT_EQ(CLSIDFromString(u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", &o_Id), S_OK);
  CLSID o_Found;
  EXPECT_EQ(CLSIDFromProgID(u"Quelix.Probe", &o_Found), CO_E_CLASSSTRING);
  EXPECT_EQ(CT_ClassRegistry::shr_RegisterLocalServer(u"", o_Id, u"/bin/x", u""), E_INVALIDARG);

  ASSERT_EQ(CT_ClassRegistry::shr_RegisterLocalServer(u"Quelix.Probe", o_Id, u"/opt/q/quelix", u"/Automation"), S_OK);
  ASSERT_EQ(CLSIDFromProgID(u"quelix.probe", &o_Found), S_OK);
  EXPECT_TRUE(o_Found == o_Id);
  std::u16string u_Command;
  ASSERT_EQ(CT_ClassRegistry::shr_GetLocalServer(o_Id, &u_Command), S_OK);
  EXPECT_EQ(u_Command, u"/opt/q/quelix /Automation");

  ASSERT_EQ(CT_ClassRegistry::shr_Unregister(u"Quelix.Probe", o_Id), S_OK);
  EXPECT_EQ(CLSIDFromProgID(u"Quelix.Probe", &o_Found), CO_E_CLASSSTRING);
  EXPECT_EQ(CT_ClassRegistry::shr_GetLocalServer(o_Id, &u_Command), REGDB_E_CLASSNOTREG);
  // Removing a class that is already gone counts as success, so unregistering can be repeated.
  EXPECT_EQ(CT_ClassRegistry::shr_Unregister(u"Quelix.Probe", o_Id), S_OK);
}

TEST_F(ClassRegistry, ProgramIdPointingAtNoClassIdIsRefused)
{
  HKEY h_Key = nullptr;
  ASSERT_EQ(
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Broken.App\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_Key, nullptr),
    ERROR_SUCCESS);
  const std::u16string u_Junk = u"not a class";
  // The null name sets the key's default value. The size is in bytes and includes the closing NUL:
  // (11 + 1) * 2 = 24.
  RegSetValueExW(h_Key, nullptr, 0, REG_SZ, reinterpret_cast<const uint8_t*>(u_Junk.c_str()),
                 static_cast<uint32_t>((u_Junk.size() + 1) * 2));
  RegCloseKey(h_Key);
  CLSID o_Found;
  EXPECT_EQ(CLSIDFromProgID(u"Broken.App", &o_Found), CO_E_CLASSSTRING);
}
}  // namespace
