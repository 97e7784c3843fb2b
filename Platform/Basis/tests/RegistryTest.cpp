/*
 * Checks a registry kept in a text file, both through the profile calls, which address a value by
 * section and entry, and through the raw Reg calls on key handles. The fixture points the registry
 * at its own folder before each test and resets it afterwards, so a test can write registry.txt by
 * hand, call the registry, and compare the file with what the calls return. Settings must outlive
 * the process, so one test reads what a spawned copy of this program wrote, and another forks
 * several writers onto one store. The damage tests pin down when the store may be rewritten and
 * when a write has to be refused.
 */
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable; i_RunChild copies its entries for the
// child.
extern char** environ;

namespace
{
// The test's folder is the settings folder.
class Registry : public FileTestFolder
{
protected:
  // The base runs first because m_o_Folder, which it provides, is passed on in the next step.
  void SetUp() override
  {
    FileTestFolder::SetUp();
    CT_Registry::sv_SetConfigFolder(m_o_Folder.c_str());
  }
  // Undoes SetUp in reverse: the registry lets go of the folder before the base class does its own
  // cleanup. The setting is static, so it would otherwise outlive this test object.
  void TearDown() override
  {
    CT_Registry::sv_SetConfigFolder(nullptr);
    FileTestFolder::TearDown();
  }

  // Returns the raw bytes of the store. A file that cannot be opened gives an empty string, so a
  // comparison with expected text fails instead of passing by accident.
  std::string o_StoreText() const
  {
    std::ifstream o_In(m_o_Folder / "registry.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(o_In), std::istreambuf_iterator<char>()};
  }
  void v_WriteStore(const std::string& o_Text) const
  {
    // The stream is a temporary: it truncates the file, writes, and is closed at the end of the
    // statement, so the text is in the file before the next registry call.
    std::ofstream(m_o_Folder / "registry.txt", std::ios::binary) << o_Text;
  }
};

std::u16string so_ProfileString(const char* qccz_Section, const char* qccz_Entry, const char16_t* qcuz_Default)
{
  CT_UString o_Out;
  CT_AppProfile::sv_GetProfileString(&o_Out, qccz_Section, qccz_Entry, qcuz_Default);
  return std::u16string(o_Out.o_GetText());
}

// Asks for the size first, then reads into a buffer of that size. Null as the name reads the key's
// default value. A value that is absent or of another type gives "<missing>", which no test
// stores. The data must hold a zero character, because the text is cut at the first one.
std::u16string so_QueryString(HKEY h_Key, const char16_t* qcuz_Name)
{
  uint32_t n_Type = 0;
  uint32_t n_Size = 0;
  if (RegQueryValueExW(h_Key, qcuz_Name, nullptr, &n_Type, nullptr, &n_Size) != ERROR_SUCCESS || n_Type != REG_SZ)
    return u"<missing>";
  // The size is in bytes and counts the terminator: "plain" reports 12, giving 6 units, and the
  // resize below cuts them to 5. An empty text reports 2 and ends up with length 0.
  std::u16string o_Text(n_Size / 2, u'\0');
  EXPECT_EQ(RegQueryValueExW(h_Key, qcuz_Name, nullptr, nullptr, reinterpret_cast<uint8_t*>(o_Text.data()), &n_Size),
            ERROR_SUCCESS);
  o_Text.resize(o_Text.find(u'\0'));
  return o_Text;
}

// Runs this test program again with only `test` selected and extra
// environment entries; returns its exit status.
int i_RunChild(const std::string& o_Test, const std::vector<std::string>& ao_Environment)
{
  // The extra entries go in front of the inherited ones, so where a name occurs twice, a lookup
  // that takes the first match, as glibc's getenv does, finds the extra one.
  std::vector<std::string> ao_Env(ao_Environment);
  for (char** pp = environ; *pp != nullptr; ++pp)
    ao_Env.emplace_back(*pp);
  // The pointers are collected only once ao_Env is complete. Adding a string can move the earlier
  // ones, and pointers taken before that would dangle.
  std::vector<char*> apc_Env;
  for (std::string& o : ao_Env)
    apc_Env.push_back(o.data());
  // posix_spawn takes no count; the null pointer ends the list, as it does in apc_Args.
  apc_Env.push_back(nullptr);
  // The link is resolved in the new process before it changes its image, when it still names this
  // same test program.
  std::string o_Program = "/proc/self/exe";
  std::string o_Filter = "--gtest_filter=" + o_Test;
  char* apc_Args[] = {o_Program.data(), o_Filter.data(), nullptr};
  pid_t n_Pid = 0;
  if (posix_spawn(&n_Pid, o_Program.c_str(), nullptr, nullptr, apc_Args, apc_Env.data()) != 0)
    return -1;
  int i_Status = 0;
  waitpid(n_Pid, &i_Status, 0);
  // A child ended by a signal has no exit status; -1 keeps a crash apart from the statuses 0 to
  // 255.
  return WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : -1;
}
}  // namespace

// The writing half of ValuesSurviveARestartOfTheProcess: runs only as its child.
TEST(RegistryChild, WritesSettings)
{
  // An ordinary run of all tests arrives here without the variable and skips, so the user's real
  // settings are not written to. A skip also exits with 0, so the parent relies on reading the
  // values back and not on the status alone.
  if (getenv("QLX_REGISTRY_CHILD") == nullptr)
    GTEST_SKIP() << "runs as the child of Registry.ValuesSurviveARestartOfTheProcess";
  // The text ends in a backslash followed by the letter n, not in a line end. It comes back whole
  // only if the store escapes backslashes as well as quotes.
  const CT_UString o_User(u"anna \"the\" translator\\n");
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileInt("Last Session", "Width", 630));
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileString("Options", "Userid", &o_User));
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Spelling\\1033", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h_Key, nullptr),
            ERROR_SUCCESS);
  // The zero in front and the bytes above 0x7F would be lost or changed if the data were handled
  // as text.
  const uint8_t ab_Blob[] = {0, 1, 0xFE, 0xFF};
  ASSERT_EQ(RegSetValueExA(h_Key, "Blob", 0, REG_BINARY, ab_Blob, sizeof ab_Blob), ERROR_SUCCESS);
  RegCloseKey(h_Key);
}

// The writer has to be a separate process, so that nothing held in memory can answer the reads. It
// is a plain TEST without this fixture, so no SetUp chooses its folder and the environment
// decides.
TEST_F(Registry, ValuesSurviveARestartOfTheProcess)
{
  // The child finds its folder through XDG_CONFIG_HOME, as the program does.
  const std::filesystem::path o_Home = m_o_Folder / "home";
  ASSERT_EQ(i_RunChild("RegistryChild.WritesSettings", {"QLX_REGISTRY_CHILD=1", "XDG_CONFIG_HOME=" + o_Home.string()}),
            0);
  // Until now this process used the fixture's folder itself; from here on it reads the store the
  // child made below XDG_CONFIG_HOME.
  CT_Registry::sv_SetConfigFolder((o_Home / "MORVEX" / "Quelix").c_str());

  // The default of 1 differs from the stored 630, so a value that was not found cannot pass.
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Last Session", "Width", 1), 630u);
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("last session", "WIDTH", 1), 630u) << "names are case-blind";
  EXPECT_EQ(so_ProfileString("Options", "Userid", u""), u"anna \"the\" translator\\n");
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\test\\spelling\\1033", 0, KEY_READ, &h_Key), ERROR_SUCCESS);
  uint8_t ab_Blob[8] = {};
  // The size goes in as the capacity, 8, and comes back as the number of bytes stored, 4, which
  // bounds the comparison below.
  uint32_t n_Size = sizeof ab_Blob;
  uint32_t n_Type = 0;
  ASSERT_EQ(RegQueryValueExW(h_Key, u"blob", nullptr, &n_Type, ab_Blob, &n_Size), ERROR_SUCCESS);
  EXPECT_EQ(n_Type, REG_BINARY);
  EXPECT_EQ(std::vector<uint8_t>(ab_Blob, ab_Blob + n_Size), (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
  RegCloseKey(h_Key);
}

// Writes one number and one text, then reads each entry both ways. The later steps depend on these
// two values, so the order matters: refused writes first, then deleting one entry, then the
// section.
TEST_F(Registry, ProfileGivesDefaultsForMissingOrMistypedValues)
{
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileInt("Options", "MinMatch", 70));
  const CT_UString o_Date(u"dd.MM.yy");
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileString("Options", "ShortDate", &o_Date));

  struct st_Case
  {
    const char* qccz_Section;
    const char* qccz_Entry;
    uint32_t n_Int;             // sn_GetProfileInt with default 7
    const char16_t* qcuz_Text;  // sv_GetProfileString with default "def"
  } ao_Cases[] = {
    {"Options", "MinMatch", 70, u"def"},       // a number is not a text
    {"Options", "ShortDate", 7, u"dd.MM.yy"},  // a text is not a number
    {"Options", "Missing", 7, u"def"},
    {"No Section", "MinMatch", 7, u"def"},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(std::string(o.qccz_Section) + "/" + o.qccz_Entry);
    EXPECT_EQ(CT_AppProfile::sn_GetProfileInt(o.qccz_Section, o.qccz_Entry, 7), o.n_Int);
    EXPECT_EQ(so_ProfileString(o.qccz_Section, o.qccz_Entry, u"def"), o.qcuz_Text);
  }
  // An 8-bit output string gets the text in its own code page.
  CT_CString o_Eight;
  CT_AppProfile::sv_GetProfileString(&o_Eight, "Options", "ShortDate");
  EXPECT_EQ(o_Eight, "dd.MM.yy");

  // Without a section nothing is written or deleted.
  for (const char* qccz_Section : {static_cast<const char*>(nullptr), ""})
  {
    // With a null entry this would delete a whole section if one were named, so a missing section
    // has to be refused. The read after the loop shows that MinMatch still holds 70.
    EXPECT_FALSE(CT_AppProfile::sb_WriteProfileString(qccz_Section, nullptr, nullptr));
    EXPECT_FALSE(CT_AppProfile::sb_WriteProfileInt(qccz_Section, "MinMatch", 1));
  }
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 7), 70u);

  // A null value deletes the entry, a null entry the whole section.
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileString("Options", "ShortDate", nullptr));
  EXPECT_EQ(so_ProfileString("Options", "ShortDate", u"gone"), u"gone");
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 7), 70u);
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileString("Options", nullptr, nullptr));
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 7), 7u);
  // The profile reads give the default for an empty section as well as for a missing one. Only
  // opening the key shows that the section itself is gone.
  HKEY h_Key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\MORVEX\\Quelix\\Options", 0, KEY_READ, &h_Key),
            ERROR_FILE_NOT_FOUND);

  // Another company and application move the whole profile.
  CT_AppProfile::sv_SetRegistryKey("MORVEX", "Sylvaro");
  EXPECT_EQ(so_ProfileString("Options", "Last DTD Settings", u""), u"");
  // The names are static state, so they are put back for the tests that follow. The check before
  // this is an EXPECT, which does not leave the test, so this line is reached even when it fails.
  CT_AppProfile::sv_SetRegistryKey("MORVEX", "Quelix");
}

// One key, Software\Test, is used throughout, and later steps count on earlier ones: the value
// indexes follow from the order of the sets, and the deletions use the sub-keys made at the start.
TEST_F(Registry, RawCallsFollowTheRegistryRules)
{
  HKEY h_Key = nullptr;
  uint32_t n_Disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_Key,
                            &n_Disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(n_Disposition, REG_CREATED_NEW_KEY);
  HKEY h_Again = nullptr;
  // The same path in other case must reach the existing key, which the disposition shows.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\TEST", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_Again,
                            &n_Disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(n_Disposition, REG_OPENED_EXISTING_KEY);

  // Sub-keys come in case-blind name order with the case they were made with.
  for (const char16_t* qcuz_Name : {u"beta", u"Alpha", u"gamma\\deep"})
  {
    HKEY h_Sub = nullptr;
    // For "gamma\deep" the missing parent is created too. The enumeration below lists only direct
    // sub-keys, so it shows gamma and not deep.
    ASSERT_EQ(RegCreateKeyExW(h_Key, qcuz_Name, 0, nullptr, 0, 0, nullptr, &h_Sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(h_Sub);
  }
  std::vector<std::u16string> ao_Names;
  char16_t au_Name[256];
  for (uint32_t i = 0;; ++i)
  {
    // The length goes in as the capacity and comes back as the name's length without terminator,
    // so it is set anew each time. Left alone it would be 5 after "Alpha" and 4 after "beta", too
    // small for "gamma", which needs 6.
    uint32_t n_Length = 256;
    const int32_t i_Result = RegEnumKeyExW(h_Key, i, au_Name, &n_Length, nullptr, nullptr, nullptr, nullptr);
    if (i_Result == ERROR_NO_MORE_ITEMS)
      break;
    ASSERT_EQ(i_Result, ERROR_SUCCESS);
    ao_Names.emplace_back(au_Name, n_Length);
  }
  EXPECT_EQ(ao_Names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
  uint32_t n_Short = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExW(h_Key, 0, au_Name, &n_Short, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  // Sizes: a size query, a short buffer, the 8-bit form converting text.
  const char16_t au_Text[] = u"Grüße";
  // Five letters and the terminator make 6 units, so 12 bytes are stored; the size checks below
  // expect that number.
  ASSERT_EQ(RegSetValueExW(h_Key, u"Text", 0, REG_SZ, reinterpret_cast<const uint8_t*>(au_Text), sizeof au_Text),
            ERROR_SUCCESS);
  uint32_t n_Size = 0;
  // With no data pointer the call only reports the size, and that counts as success.
  EXPECT_EQ(RegQueryValueExW(h_Key, u"TEXT", nullptr, nullptr, nullptr, &n_Size), ERROR_SUCCESS);
  EXPECT_EQ(n_Size, sizeof au_Text);
  uint8_t ab_Small[4] = {1, 2, 3, 4};
  n_Size = sizeof ab_Small;
  // Four bytes cannot hold 12. The call fails but still sets the size to 12, so a caller can
  // allocate that much and try again.
  EXPECT_EQ(RegQueryValueExW(h_Key, u"Text", nullptr, nullptr, ab_Small, &n_Size), ERROR_MORE_DATA);
  EXPECT_EQ(n_Size, sizeof au_Text);
  char ac_Ansi[16] = {};
  n_Size = sizeof ac_Ansi;
  EXPECT_EQ(RegQueryValueExA(h_Key, "text", nullptr, nullptr, reinterpret_cast<uint8_t*>(ac_Ansi), &n_Size),
            ERROR_SUCCESS);
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // "\xDFe" would be a single escape. The length of 6 takes in the terminator, which the returned
  // size counts as well.
  EXPECT_EQ(std::string(ac_Ansi, n_Size), std::string("Gr\xFC\xDF"
                                                      "e",
                                                      6))
    << "1252 bytes with the terminator";
  EXPECT_EQ(RegQueryValueExW(h_Key, u"Nothing", nullptr, nullptr, nullptr, &n_Size), ERROR_FILE_NOT_FOUND);

  // Values enumerate in creation order.
  const uint32_t n_Number = 51;
  ASSERT_EQ(RegSetValueExA(h_Key, "Number", 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&n_Number), 4),
            ERROR_SUCCESS);
  uint32_t n_Type = 0;
  uint32_t n_Value = 0;
  uint32_t n_NameLength = 256;
  n_Size = 4;
  // Index 1 is Number, since Text was set first and holds index 0.
  ASSERT_EQ(
    RegEnumValueW(h_Key, 1, au_Name, &n_NameLength, nullptr, &n_Type, reinterpret_cast<uint8_t*>(&n_Value), &n_Size),
    ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(au_Name, n_NameLength), u"Number");
  EXPECT_EQ(n_Type, REG_DWORD);
  EXPECT_EQ(n_Value, 51u);
  // The call above left the length of "Number", 6, here, so the capacity is restored before the
  // next one.
  n_NameLength = 256;
  EXPECT_EQ(RegEnumValueW(h_Key, 2, au_Name, &n_NameLength, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // A key with sub-keys is not deleted; a handle to a deleted key says so.
  EXPECT_EQ(RegDeleteKeyW(h_Key, u"gamma"), ERROR_ACCESS_DENIED);
  HKEY h_Beta = nullptr;
  // The handle is opened before the key is deleted, so that it outlives the key. Using it then
  // reports the deletion, while closing it still succeeds once.
  ASSERT_EQ(RegOpenKeyExW(h_Key, u"BETA", 0, KEY_READ, &h_Beta), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(h_Key, u"beta"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(h_Beta, u"x", 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&n_Number), 4),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(h_Beta), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h_Beta), ERROR_INVALID_HANDLE) << "a closed handle is refused, not used";
  EXPECT_EQ(RegDeleteValueW(h_Key, u"text"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(h_Key, u"text"), ERROR_FILE_NOT_FOUND);

  // The old form sets a sub-key's default value.
  ASSERT_EQ(RegSetValueA(h_Key, "Server\\LocalServer", REG_SZ, "/opt/quelix/term-server", 0), ERROR_SUCCESS);
  HKEY h_Server = nullptr;
  ASSERT_EQ(RegOpenKeyExW(h_Key, u"server\\localserver", 0, KEY_READ, &h_Server), ERROR_SUCCESS);
  EXPECT_EQ(so_QueryString(h_Server, nullptr), u"/opt/quelix/term-server");
  RegCloseKey(h_Server);

  // Both handles name the same key, but each was opened separately and is closed separately.
  RegCloseKey(h_Again);
  RegCloseKey(h_Key);
}

TEST_F(Registry, TextsOfEveryKindSurviveTheFile)
{
  // Quotes, backslashes, line ends, a character beyond the BMP, a lone
  // surrogate and a control character go through the escapes of the file.
  const std::u16string ao_Texts[] = {u"plain",
                                     u"",
                                     u"\"quoted\" \\ back\\slash",
                                     u"line\nend\r\ttab",
                                     u"\U0001F600 smile",
                                     std::u16string(u"lone \xD800 half"),
                                     u"bell \x07"};
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Text \"Key\"", 0, nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_SUCCESS);
  for (size_t i = 0; i < std::size(ao_Texts); ++i)
  {
    // The text is made part of the value's name too, so names pass through the same escapes as
    // data, and each text gets a name of its own.
    const std::u16string o_Name = u"name " + ao_Texts[i];
    // The size is in bytes with the terminator: "plain" gives (5 + 1) * 2 = 12, and the empty text
    // gives 2.
    ASSERT_EQ(RegSetValueExW(h_Key, o_Name.c_str(), 0, REG_SZ, reinterpret_cast<const uint8_t*>(ao_Texts[i].c_str()),
                             static_cast<uint32_t>(ao_Texts[i].size() + 1) * 2),
              ERROR_SUCCESS);
  }
  // Data that is not a terminated text stays bytes of its type.
  ASSERT_EQ(RegSetValueExW(h_Key, u"odd", 0, REG_SZ, reinterpret_cast<const uint8_t*>("abc"), 3), ERROR_SUCCESS);
  RegCloseKey(h_Key);

  // Read back from the file alone: another process sees exactly this.
  const std::string o_Text = o_StoreText();
  // Searching backwards from position 0 can match only at the start, so this checks that the file
  // begins with the header line.
  ASSERT_EQ(o_Text.rfind("Quelix registry 1\n", 0), 0u);
  // Removing the file first makes v_WriteStore create a new one with the same bytes instead of
  // truncating the old one.
  std::filesystem::remove(m_o_Folder / "registry.txt");
  v_WriteStore(o_Text);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Text \"Key\"", 0, 0, &h_Key), ERROR_SUCCESS);
  for (const std::u16string& o_Expected : ao_Texts)
    EXPECT_EQ(so_QueryString(h_Key, (u"name " + o_Expected).c_str()), o_Expected);
  // Read directly because so_QueryString counts in 16-bit units: 3 / 2 would give one unit for
  // three bytes, and "abc" has no zero to cut at.
  uint8_t ab_Odd[8] = {};
  uint32_t n_Size = sizeof ab_Odd;
  ASSERT_EQ(RegQueryValueExW(h_Key, u"odd", nullptr, nullptr, ab_Odd, &n_Size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ab_Odd), n_Size), "abc");
  RegCloseKey(h_Key);
}

TEST_F(Registry, DamagedLinesAreSkippedAndTheOldFileIsKept)
{
  // One good value stands among several kinds of damage: a number that does not parse, a quote
  // left open, an unknown root with a value under it, and a line of no known form.
  const std::string o_Damaged = "Quelix registry 1\n"
                                "key \"HKEY_CURRENT_USER\" \"Software\" \"MORVEX\" \"Quelix\" \"Options\"\n"
                                "value \"MinMatch\" dword 70\n"
                                "value \"Broken\" dword seventy\n"
                                "value \"Open quote\" sz \"no end\n"
                                "key \"NOT_A_ROOT\" \"x\"\n"
                                "value \"Orphan\" dword 1\n"
                                "garbage line\n";
  v_WriteStore(o_Damaged);
  // Damage costs only the lines it is in: MinMatch, between the header and the first bad line, is
  // still read, while Broken gives the default.
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 0), 70u);
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "Broken", 5), 5u);

  // The first change rewrites the store, and the lines that could not be read are not carried
  // over. The old file therefore has to be kept, byte for byte, as registry.damaged.
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileInt("Options", "MaxHits", 5));
  std::ifstream o_Kept(m_o_Folder / "registry.damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(o_Kept), std::istreambuf_iterator<char>()), o_Damaged);
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 0), 70u);
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MaxHits", 0), 5u);
  EXPECT_EQ(o_StoreText().find("Broken"), std::string::npos);

  // A file that is not a store at all reads as empty.
  v_WriteStore("[Options]\nMinMatch=70\n");
  // The entry is there in another format, but without the header line nothing is taken from it, so
  // the default of 1 comes back and not 70.
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 1), 1u);
}

TEST_F(Registry, ADamagedStoreIsNotRewrittenWhenItsCopyCannotBeKept)
{
  // The copy is the only place the unreadable settings survive: when it
  // cannot be written (here a folder holds its name) the store stays as it is.
  const std::string o_Damaged = "Quelix registry 1\n"
                                "key \"HKEY_CURRENT_USER\" \"Software\" \"MORVEX\" \"Quelix\" \"Options\"\n"
                                "value \"Broken\" dword seventy\n";
  v_WriteStore(o_Damaged);
  // A folder cannot be opened for writing as a file, so this blocks the copy even for root, whom
  // permissions would not stop.
  std::filesystem::create_directory(m_o_Folder / "registry.damaged");
  EXPECT_FALSE(CT_AppProfile::sb_WriteProfileInt("Options", "MaxHits", 5));
  HKEY h_Key = nullptr;
  // The profile call can only say false; the raw call gives the reason, here a failed write, as
  // against the failed read in AStoreThatCannotBeReadIsNeverOverwritten.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_CANTWRITE);
  EXPECT_EQ(o_StoreText(), o_Damaged);
  // Nor does the refused change show in this process.
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MaxHits", 1), 1u);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, 0, &h_Key), ERROR_FILE_NOT_FOUND);
}

// The first line carries the version. With a higher one the lines that are understood can still be
// read, here 80, but a write is refused and the file keeps its bytes, since rewriting it could
// drop what this version does not know.
TEST_F(Registry, AStoreOfANewerVersionIsNeverOverwritten)
{
  const std::string o_Newer = "Quelix registry 2\n"
                              "key \"HKEY_CURRENT_USER\" \"Software\" \"MORVEX\" \"Quelix\" \"Options\"\n"
                              "value \"MinMatch\" dword 80\n";
  v_WriteStore(o_Newer);
  EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Options", "MinMatch", 0), 80u);
  EXPECT_FALSE(CT_AppProfile::sb_WriteProfileInt("Options", "MinMatch", 70));
  EXPECT_EQ(o_StoreText(), o_Newer);
}

TEST_F(Registry, AStoreThatCannotBeReadIsNeverOverwritten)
{
  // A store that exists but cannot be read must not be replaced by one made
  // from nothing: that would wipe every setting the user has.
  const std::filesystem::path o_Store = m_o_Folder / "registry.txt";
  // The relative target is looked up in the link's own folder, so the link points to itself and
  // following it never ends.
  std::filesystem::create_symlink("registry.txt", o_Store);  // reading fails with ELOOP
  EXPECT_FALSE(CT_AppProfile::sb_WriteProfileInt("Options", "MinMatch", 70));
  HKEY h_Key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\MORVEX", 0, nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_CANTREAD);
  // Putting a new file in place by renaming would replace the link without following it, so the
  // link's survival shows that this did not happen either.
  EXPECT_TRUE(std::filesystem::is_symlink(o_Store));

  if (::geteuid() != 0)  // permissions bind everyone but root
  {
    // Removes the link itself. Left in place, it would make v_WriteStore fail with the same loop.
    std::filesystem::remove(o_Store);
    v_WriteStore("Quelix registry 1\n");
    std::filesystem::permissions(o_Store, std::filesystem::perms::none);
    EXPECT_FALSE(CT_AppProfile::sb_WriteProfileInt("Options", "MinMatch", 70));
    // Read permission has to come back before o_StoreText can show that the content is unchanged.
    std::filesystem::permissions(o_Store, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(o_StoreText(), "Quelix registry 1\n");
  }
}

// All writers change the same file at once. Each write has to keep what the others stored in the
// meantime; a process that wrote back an older state would drop their values, and the reads at the
// end would find the default.
TEST_F(Registry, ConcurrentWriterProcessesLoseNothing)
{
  constexpr int sn_Writers = 4;
  constexpr int sn_Values = 20;
  std::vector<pid_t> an_Pids;
  for (int i_Writer = 0; i_Writer < sn_Writers; ++i_Writer)
  {
    // The child inherits the folder set in SetUp, so it needs no environment of its own, unlike
    // the one in i_RunChild.
    const pid_t n_Pid = fork();
    ASSERT_GE(n_Pid, 0);
    if (n_Pid == 0)
    {
      bool b_Ok = true;
      // The write stands to the left of &&, so it is still made after an earlier one failed, and
      // one failure keeps b_Ok false. Names do not collide, because a writer has fewer than 100
      // values: writer 2 stores value 7 as "207".
      for (int i = 0; i < sn_Values; ++i)
        b_Ok = CT_AppProfile::sb_WriteProfileInt("Concurrent", std::to_string(i_Writer * 100 + i).c_str(),
                                                 static_cast<uint32_t>(i)) &&
               b_Ok;
      // Leaves at once, without returning into the test runner. Otherwise the child would go on to
      // TearDown and the remaining tests as a second copy of the parent.
      _exit(b_Ok ? 0 : 1);
    }
    an_Pids.push_back(n_Pid);
  }
  for (pid_t n_Pid : an_Pids)
  {
    int i_Status = 0;
    // All writers are waited for before the first read, so the checks below see the final store.
    ASSERT_EQ(waitpid(n_Pid, &i_Status, 0), n_Pid);
    EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
  }
  for (int i_Writer = 0; i_Writer < sn_Writers; ++i_Writer)
    for (int i = 0; i < sn_Values; ++i)
      EXPECT_EQ(CT_AppProfile::sn_GetProfileInt("Concurrent", std::to_string(i_Writer * 100 + i).c_str(), 999),
                static_cast<uint32_t>(i))
        << "writer " << i_Writer << " value " << i;
}
