#include "Platform/Basis/Settings/IniFile.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace
{
// A job file in the test's folder, and a settings folder of its own.
class IniFile : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_o_File = (m_o_Folder / "job.ini").string();
    CT_Registry::sv_SetConfigFolder((m_o_Folder / "config").c_str());
  }
  void TearDown() override
  {
    CT_Registry::sv_SetConfigFolder(nullptr);
    FileTestFolder::TearDown();
  }

  void v_Write(const std::string& o_Bytes) const { sv_WriteFile(m_o_File, o_Bytes); }
  std::string o_Read() const { return so_ReadFile(m_o_File); }
  std::string o_Get(const char* qccz_Section, const char* qccz_Key, const char* qccz_Default = "",
                    uint32_t n_Size = 512, uint32_t* pn_Result = nullptr) const
  {
    std::string o_Buffer(n_Size + 1, '#');  // one guard byte past the size
    const uint32_t n =
      GetPrivateProfileStringA(qccz_Section, qccz_Key, qccz_Default, o_Buffer.data(), n_Size, m_o_File.c_str());
    EXPECT_EQ(o_Buffer[n_Size], '#') << "wrote past the buffer";
    if (pn_Result != nullptr)
      *pn_Result = n;
    return o_Buffer.substr(0, n);
  }

  std::string m_o_File;
};

constexpr const char* sqccz_Job = "; a job file\r\n"
                                  "[Settings]\r\n"
                                  "  HTMLSettingsFile =  html4.ini  \r\n"
                                  "Quoted=\"  kept blanks  \"\r\n"
                                  "Single='x'\r\n"
                                  "Half=\"open\r\n"
                                  "Empty=\r\n"
                                  "NoEquals\r\n"
                                  "Dup=first\r\n"
                                  "dup=second\r\n"
                                  "[ Analyze ]\r\n"
                                  "Tasks=2\r\n"
                                  "Task=analyze\r\n"
                                  "[settings]\r\n"
                                  "Late=hidden\r\n";
}  // namespace

TEST_F(IniFile, ReadsValuesAsTheProfileCallsDo)
{
  v_Write(sqccz_Job);
  struct st_Case
  {
    const char* qccz_Section;
    const char* qccz_Key;
    const char* qccz_Expected;
  } ao_Cases[] = {
    {"Settings", "HTMLSettingsFile", "html4.ini"},  // blanks around name and value go
    {"SETTINGS", "htmlsettingsfile", "html4.ini"},  // names are case-blind
    {"Settings", "Quoted", "  kept blanks  "},      // one pair of quotes goes, blanks inside stay
    {"Settings", "Single", "x"},
    {"Settings", "Half", "\"open"},  // a lone quote stays
    {"Settings", "Empty", ""},
    {"Settings", "NoEquals", ""},
    {"Settings", "Dup", "first"},    // the first of a repeated key
    {"Settings", "Late", "dflt"},    // only the first section of a name is read
    {"Analyze", "Task", "analyze"},  // blanks inside the brackets go; values keep their case
    {"Analyze", "Missing", "dflt"},
    {"Missing", "Task", "dflt"},
    {"Settings", "; a job file", "dflt"},  // comments are no keys
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(std::string(o.qccz_Section) + "/" + o.qccz_Key);
    EXPECT_EQ(o_Get(o.qccz_Section, o.qccz_Key, "dflt"), o.qccz_Expected);
  }
  // A null default is empty; a default loses its trailing blanks.
  EXPECT_EQ(o_Get("Missing", "Task", nullptr), "");
  EXPECT_EQ(o_Get("Missing", "Task", " spaced  "), " spaced");
  // A missing file reads as empty.
  char ac_Buffer[8];
  EXPECT_EQ(GetPrivateProfileStringA("Settings", "Quoted", "d", ac_Buffer, 8, (m_o_Folder / "none.ini").c_str()), 1u);
  EXPECT_STREQ(ac_Buffer, "d");
}

TEST_F(IniFile, LongValuesAreCutToTheBuffer)
{
  const std::string o_Long(600, 'v');
  v_Write("[Task1]\nFile=" + o_Long + "\n");
  struct st_Case
  {
    uint32_t n_Size;
    uint32_t n_Result;
  } ao_Cases[] = {{512, 511}, {601, 600}, {602, 600}, {2, 1}, {1, 0}};
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.n_Size);
    uint32_t n_Result = 0;
    EXPECT_EQ(o_Get("Task1", "File", "", o.n_Size, &n_Result), o_Long.substr(0, o.n_Result));
    EXPECT_EQ(n_Result, o.n_Result);
  }
  char c_Untouched = '#';
  EXPECT_EQ(GetPrivateProfileStringA("Task1", "File", "", &c_Untouched, 0, m_o_File.c_str()), 0u);
  EXPECT_EQ(c_Untouched, '#');
}

TEST_F(IniFile, EnumeratesSectionsAndKeysAsDoubleTerminatedLists)
{
  v_Write(sqccz_Job);
  using namespace std::string_literals;
  struct st_Case
  {
    const char* qccz_Section;
    uint32_t n_Size;
    std::string o_Expected;  // the buffer up to and including the second terminator
    uint32_t n_Result;
  } ao_Cases[] = {
    {nullptr, 100, "Settings\0Analyze\0\0"s, 17},  // one name per section, first spelling
    {"analyze", 100, "Tasks\0Task\0\0"s, 11},
    {"Settings", 100, "HTMLSettingsFile\0Quoted\0Single\0Half\0Empty\0NoEquals\0Dup\0\0"s, 55},
    {nullptr, 12, "Settings\0A\0\0"s, 10},  // cut: the last name shortened, two terminators
    {nullptr, 2, "\0\0"s, 0},
    {"Missing", 100, "\0\0"s, 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Section == nullptr ? "sections" : o.qccz_Section);
    std::string o_Buffer(o.n_Size, '#');
    const uint32_t n =
      GetPrivateProfileStringA(o.qccz_Section, nullptr, "ignored", o_Buffer.data(), o.n_Size, m_o_File.c_str());
    EXPECT_EQ(n, o.n_Result);
    EXPECT_EQ(o_Buffer.substr(0, o.o_Expected.size()), o.o_Expected);
  }
}

// Reads look only at the lines that can be headers until they reach the
// section asked for; what counts as a header must not change by that.
TEST_F(IniFile, ReadsFindTheHeadersTheWriterSees)
{
  using namespace std::string_literals;
  v_Write("\t[ Alpha ]\r\nk=1\r\n\0[Hidden]\r\nk=2\r\n x[No]\r\n[alpha]\r\nk=3\r\n[Beta\r\nx=[y]\r\n  ;[c]\r\n"s);
  struct st_Case
  {
    const char* qccz_Section;
    const char* qccz_Key;
    const char* qccz_Expected;
  } ao_Cases[] = {
    {"alpha", "k", "1"},      // a blank before the bracket, the first of two spellings
    {"Hidden", "k", "dflt"},  // a NUL ends the line's content: no header
    {"Alpha", "x[No]", ""},   // a key with a bracket inside
    {"Beta", "x", "[y]"},     // a header without its closing bracket
    {"c", "x", "dflt"},       // a comment
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(o_Get(o.qccz_Section, o.qccz_Key, "dflt"), o.qccz_Expected) << o.qccz_Section << "/" << o.qccz_Key;
  std::string o_Buffer(32, '#');
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", o_Buffer.data(), 32, m_o_File.c_str()), 11u);
  EXPECT_EQ(o_Buffer.substr(0, 12), "Alpha\0Beta\0\0"s);
  // A write adds to the first "alpha", and reads find it there.
  ASSERT_TRUE(WritePrivateProfileStringA("ALPHA", "new", "4", m_o_File.c_str()));
  EXPECT_EQ(o_Get("alpha", "new"), "4");
}

// Thousands of names listed into a few characters: the list is cut, in
// either width, after the names that fill the buffer.
TEST_F(IniFile, ManyNamesIntoASmallBuffer)
{
  using namespace std::string_literals;
  std::string o_File;
  for (int i = 1; i <= 5000; ++i)
    o_File += "[S" + std::to_string(i) + "]\nK" + std::to_string(i) + "=v\nk" + std::to_string(i) + "=w\n";
  o_File += "[Keys]\n";
  for (int i = 1; i <= 5000; ++i)
  {
    o_File += 'K';
    o_File += std::to_string(i % 2500);
    o_File += "=v\n";
  }
  v_Write(o_File);
  std::string o_Buffer(8, '#');
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", o_Buffer.data(), 8, m_o_File.c_str()), 6u);
  EXPECT_EQ(o_Buffer, "S1\0S2\0\0\0"s);
  const std::u16string o_Path(m_o_File.begin(), m_o_File.end());
  char16_t au_Buffer[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"keys", nullptr, u"", au_Buffer, 8, o_Path.c_str()), 6u);
  EXPECT_EQ(std::u16string(au_Buffer, 8), std::u16string(u"K1\0K2\0\0\0", 8));
  // Every name once, case-blind, in an ample buffer.
  std::string o_All(40000, '#');
  const uint32_t n = GetPrivateProfileStringA("Keys", nullptr, "", o_All.data(), 40000, m_o_File.c_str());
  EXPECT_EQ(std::count(o_All.begin(), o_All.begin() + n, '\0'), 2500);
  EXPECT_EQ(o_All.substr(0, 6), "K1\0K2\0"s);
}

TEST_F(IniFile, NumbersFollowTheProfileRules)
{
  v_Write("[Analyze]\nTasks=12\nSigned=-5\nPlus=+7\nTrail=12ab\nWord=abc\nEmpty=\nSpaced= 42 \nQuoted=\"9\"\n");
  struct st_Case
  {
    const char* qccz_Key;
    uint32_t n_Expected;
  } ao_Cases[] = {
    {"Tasks", 12}, {"Signed", 0xFFFFFFFBu}, {"Plus", 7},   {"Trail", 12},   {"Word", 0},
    {"Empty", 33}, {"Spaced", 42},          {"Quoted", 9}, {"Missing", 33},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Key);
    EXPECT_EQ(GetPrivateProfileIntA("Analyze", o.qccz_Key, 33, m_o_File.c_str()), o.n_Expected);
  }
  EXPECT_EQ(GetPrivateProfileIntA("Analyze", "Tasks", -1, (m_o_Folder / "none.ini").c_str()), 0xFFFFFFFFu);
}

TEST_F(IniFile, WritesChangeOnlyWhatTheyName)
{
  v_Write("; keep me\r\n[RTF Conversion]\r\nInput=old\r\nOther=1\r\n\r\n[Second]\r\nA=1\r\n");
  struct st_Step
  {
    const char* qccz_Section;
    const char* qccz_Key;
    const char* qccz_Value;
    const char* qccz_File;  // the whole file afterwards
  } ao_Steps[] = {
    // A value is replaced in place under the key's own spelling.
    {"rtf conversion", "INPUT", "/tmp/in.rtf",
     "; keep me\r\n[RTF Conversion]\r\nInput=/tmp/in.rtf\r\nOther=1\r\n\r\n[Second]\r\nA=1\r\n"},
    // A new key goes after the section's last key.
    {"RTF Conversion", "Output", "/tmp/out.rtf",
     "; keep me\r\n[RTF Conversion]\r\nInput=/tmp/in.rtf\r\nOther=1\r\nOutput=/tmp/out.rtf\r\n\r\n[Second]\r\nA=1\r\n"},
    // A null value deletes the key; a null key deletes the section.
    {"RTF Conversion", "other", nullptr,
     "; keep me\r\n[RTF Conversion]\r\nInput=/tmp/in.rtf\r\nOutput=/tmp/out.rtf\r\n\r\n[Second]\r\nA=1\r\n"},
    {"second", nullptr, nullptr, "; keep me\r\n[RTF Conversion]\r\nInput=/tmp/in.rtf\r\nOutput=/tmp/out.rtf\r\n\r\n"},
    // A new section goes at the end.
    {"Third", "B", "2",
     "; keep me\r\n[RTF Conversion]\r\nInput=/tmp/in.rtf\r\nOutput=/tmp/out.rtf\r\n\r\n[Third]\r\nB=2\r\n"},
    // Deleting what is not there changes nothing.
    {"Fourth", nullptr, nullptr,
     "; keep me\r\n[RTF Conversion]\r\nInput=/tmp/in.rtf\r\nOutput=/tmp/out.rtf\r\n\r\n[Third]\r\nB=2\r\n"},
  };
  for (const st_Step& o : ao_Steps)
  {
    SCOPED_TRACE(std::string(o.qccz_Section) + "/" + (o.qccz_Key != nullptr ? o.qccz_Key : "(null)"));
    EXPECT_TRUE(WritePrivateProfileStringA(o.qccz_Section, o.qccz_Key, o.qccz_Value, m_o_File.c_str()));
    EXPECT_EQ(o_Read(), o.qccz_File);
  }
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "Key", "x", m_o_File.c_str()));

  // A file with LF line ends and no final line end keeps its style.
  v_Write("[A]\nx=1");
  EXPECT_TRUE(WritePrivateProfileStringA("A", "y", "2", m_o_File.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("B", "z", "3", m_o_File.c_str()));
  EXPECT_EQ(o_Read(), "[A]\nx=1\ny=2\n\n[B]\nz=3\n");

  // A read-only file is refused and kept, even for a process that could write it.
  std::filesystem::permissions(m_o_File, std::filesystem::perms::owner_read);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "changed", m_o_File.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("A", nullptr, nullptr, m_o_File.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("Absent", nullptr, nullptr, m_o_File.c_str()));
  EXPECT_EQ(o_Read(), "[A]\nx=1\ny=2\n\n[B]\nz=3\n");
}

TEST_F(IniFile, BareNamesLiveInTheSettingsFolder)
{
  ASSERT_TRUE(WritePrivateProfileStringA("RTF Conversion", "Input", "/tmp/a.rtf", "Quelix.INI"));
  EXPECT_EQ(so_ReadFile(m_o_Folder / "config" / "Quelix.INI"), "[RTF Conversion]\r\nInput=/tmp/a.rtf\r\n");
  char ac_Buffer[32];
  EXPECT_EQ(GetPrivateProfileStringA("rtf conversion", "input", "", ac_Buffer, 32, "Quelix.INI"), 10u);
  EXPECT_STREQ(ac_Buffer, "/tmp/a.rtf");

  // A name in Windows form (drive, backslashes, another case) names the file
  // in its folder, like every other file call, not a file in the settings
  // folder.
  std::ofstream(m_o_Folder / "job.ini", std::ios::binary) << "[Settings]\r\nTasks=2\r\n";
  std::string o_Windows = "C:" + (m_o_Folder / "JOB.INI").string();
  std::replace(o_Windows.begin(), o_Windows.end(), '/', '\\');
  EXPECT_EQ(GetPrivateProfileIntA("settings", "tasks", 0, o_Windows.c_str()), 2u);
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Tasks", "3", o_Windows.c_str()));
  EXPECT_EQ(so_ReadFile(m_o_Folder / "job.ini"), "[Settings]\r\nTasks=3\r\n");
}

TEST_F(IniFile, Utf16FilesAreReadAndWrittenAsUtf16)
{
  // FF FE, then "[Ω]\r\nname=Grüße\r\n" in UTF-16LE.
  const std::u16string o_Text = u"[Ω]\r\nname=Grüße\r\n";
  std::string o_Bytes = "\xFF\xFE";
  for (char16_t u : o_Text)
    o_Bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  v_Write(o_Bytes);
  const std::u16string o_File(m_o_File.begin(), m_o_File.end());
  char16_t au_Buffer[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"ω", u"NAME", u"", au_Buffer, 16, o_File.c_str()), 5u)
    << "case-blind beyond ASCII";
  EXPECT_EQ(std::u16string(au_Buffer), u"Grüße");

  ASSERT_TRUE(WritePrivateProfileStringW(u"Ω", u"more", u"日本", o_File.c_str()));
  const std::u16string o_After = o_Text + u"more=日本\r\n";
  std::string o_Expected = "\xFF\xFE";
  for (char16_t u : o_After)
    o_Expected += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  EXPECT_EQ(o_Read(), o_Expected);
  EXPECT_EQ(GetPrivateProfileStringW(u"Ω", u"more", u"", au_Buffer, 16, o_File.c_str()), 2u);

  // A stray odd byte at the end must not put what is written after it out
  // of step with the units.
  v_Write(o_Bytes + "x");
  ASSERT_TRUE(WritePrivateProfileStringW(u"Next", u"key", u"value", o_File.c_str()));
  EXPECT_EQ(GetPrivateProfileStringW(u"Next", u"key", u"", au_Buffer, 16, o_File.c_str()), 5u);
  EXPECT_EQ(std::u16string(au_Buffer), u"value");
  EXPECT_EQ(GetPrivateProfileStringW(u"Ω", u"name", u"", au_Buffer, 16, o_File.c_str()), 5u);

  // Nor join the text of the line before it, which after a lone CR it would.
  std::string o_LoneCr = "\xFF\xFE";
  for (char16_t u : std::u16string_view(u"[S]\r\nme=x\r"))
    o_LoneCr += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  v_Write(o_LoneCr + "y");
  ASSERT_TRUE(WritePrivateProfileStringW(u"Next", u"key", u"value", o_File.c_str()));
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"me", u"", au_Buffer, 16, o_File.c_str()), 1u);
  EXPECT_EQ(std::u16string(au_Buffer), u"x");
}

TEST_F(IniFile, EightBitFilesKeepBytesOutsideTheChangedLine)
{
  // The untouched line comes back byte for byte.
  v_Write("[A]\r\nraw=\x81\xE9\r\nkey=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "key", "\xE9t\xE9", m_o_File.c_str()));
  EXPECT_EQ(o_Read(), "[A]\r\nraw=\x81\xE9\r\nkey=\xE9t\xE9\r\n");
  char ac_Buffer[8];
  EXPECT_EQ(GetPrivateProfileStringA("a", "KEY", "", ac_Buffer, 8, m_o_File.c_str()), 3u);
  EXPECT_STREQ(ac_Buffer, "\xE9t\xE9");
}

TEST_F(IniFile, UnicodeWritesKeepTextTheCodePageCannotHold)
{
  const std::u16string o_File(m_o_File.begin(), m_o_File.end());
  char16_t au_Buffer[32];
  // A new file is made UTF-8 with its mark.
  ASSERT_TRUE(WriteUnicodeProfileString(u"RTF Conversion", u"Input", u"/tmp/Отчёт.docx", o_File.c_str()));
  EXPECT_EQ(o_Read(), "\xEF\xBB\xBF[RTF Conversion]\r\nInput=/tmp/\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.docx\r\n");
  EXPECT_EQ(GetPrivateProfileStringW(u"RTF Conversion", u"Input", u"", au_Buffer, 32, o_File.c_str()), 15u);
  EXPECT_EQ(std::u16string(au_Buffer), u"/tmp/Отчёт.docx");

  // An 8-bit file keeps the text of every line, now in UTF-8.
  v_Write("[A]\r\nraw=\xE9t\xE9\r\n");
  ASSERT_TRUE(WriteUnicodeProfileString(u"A", u"name", u"日本", o_File.c_str()));
  EXPECT_EQ(o_Read(), "\xEF\xBB\xBF[A]\r\nraw=\xC3\xA9t\xC3\xA9\r\nname=\xE6\x97\xA5\xE6\x9C\xAC\r\n");
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"raw", u"", au_Buffer, 32, o_File.c_str()), 3u);
  EXPECT_EQ(std::u16string(au_Buffer), u"été");

  // The plain call on the same 8-bit file would have lost the characters.
  v_Write("[A]\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"name", u"日本", o_File.c_str()));
  EXPECT_EQ(o_Read(), "[A]\r\nname=??\r\n");
}
