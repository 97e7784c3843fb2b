// The user settings: defaults, the stored keys, reading back, the lists and
// the values written at once.
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/tests/ShellTestSupport.h"

#include "TranslationMemory/TranslationMemory.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Settings/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
using Settings = ShellSettingsFolder;

// One expected line of ao_Describe(), with the value as text even for numbers. The round-trip test
// also uses section and key to look the value up in the store.
struct st_Expected
{
  const char* qccz_Section;
  const char* qccz_Key;
  std::u16string o_Value;
};

// Keeps the low byte of each UTF-16 unit. Beyond ASCII that loses information: U+7530 would become
// 0x30, the digit 0, so such texts are compared as UTF-16 instead.
std::string so_Narrow(const std::u16string& o)
{
  return std::string(o.begin(), o.end());  // the tests compare ASCII here
}

// Compares by position, so the order of ao_Describe() is part of what is tested and a new setting
// must be added to the expected lists at the same place.
void sv_ExpectLines(const CT_LV_Settings& o_Settings, const std::vector<st_Expected>& ao_Expected)
{
  const std::vector<CT_LV_Settings::st_Line> ao_Lines = o_Settings.ao_Describe();
  // A fatal failure here leaves this function alone, not the calling test; it keeps the loop from
  // indexing past the shorter list.
  ASSERT_EQ(ao_Lines.size(), ao_Expected.size());
  for (size_t n = 0; n < ao_Lines.size(); ++n)
  {
    SCOPED_TRACE(ao_Expected[n].qccz_Key);
    EXPECT_EQ(ao_Lines[n].o_Section, ao_Expected[n].qccz_Section);
    EXPECT_EQ(ao_Lines[n].o_Key, ao_Expected[n].qccz_Key);
    EXPECT_EQ(so_Narrow(ao_Lines[n].o_Value), so_Narrow(ao_Expected[n].o_Value));
  }
}

// The line of a key.
CT_LV_Settings::st_Line so_Line(const CT_LV_Settings& o, const std::string& o_Key)
{
  // Looks at the key and not the section, which works as long as no two sections share a key. The
  // line is copied out, since the list lives no longer than the loop.
  for (CT_LV_Settings::st_Line& so : o.ao_Describe())
    if (so.o_Key == o_Key)
      return so;
  // ASSERT macros return without a value and so cannot be used here. The failure is recorded and
  // the caller goes on with an empty line.
  ADD_FAILURE() << "no setting " << o_Key;
  return {};
}

// The default is HTML4.ini beside the running executable, here the test binary. It depends on the
// build folder, so it is worked out through /proc/self/exe, which ties the helper to Linux.
std::u16string so_HTMLDefault()
{
  const std::string o = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "HTML4.ini").string();
  return std::u16string(o.begin(), o.end());
}

// Every setting at its default, in field order, written out by hand.
std::vector<st_Expected> sao_Defaults()
{
  // The two symbols appear as character codes: 46 is the full stop, 44 the comma. The language ids
  // are decimal, so 1033 is 0x409. Keys are spelled exactly as they are stored.
  return {
    {"Last Session", "X", u"3"},
    {"Last Session", "Y", u"3"},
    {"Last Session", "Width", u"630"},
    {"Last Session", "Height", u"240"},
    {"Options", "MinMatch", u"70"},
    {"Options", "MaxHits", u"5"},
    {"Options", "MaxFuzzySearchLength", u"255"},
    {"Options", "FormatMalus", u"1"},
    {"Options", "AttrMalus", u"2"},
    {"Options", "ParvolMalus", u"3"},
    {"Options", "MTMalus", u"15"},
    {"Options", "TagMalus", u"2"},
    {"Options", "TagDifferPenalty", u"0"},
    {"Options", "AutoSubstitutionPenalty", u"0"},
    {"Options", "TermMinMatch", u"70"},
    {"Options", "TermSearchDepth", u"20"},
    {"Options", "ConcordanceMinMatch", u"70"},
    {"Options", "ConcordanceMaxHits", u"30"},
    {"Options", "Zoom", u"100"},
    {"Options", "MachineTranslation", u"0"},
    {"Options", "TermRecognition", u"1"},
    {"Options", "SourceColor", u"0"},
    {"Options", "ExactTargetColor", u"0"},
    {"Options", "FuzzyTargetColor", u"0"},
    {"Options", "InsertBlankAfterTag", u"1"},
    {"Options", "PinOnTop", u"0"},
    {"Options", "KeepBackup", u"1"},
    {"Options", "InfoVisibility", u"1"},
    {"Options", "WhenChanged", u"1"},
    {"Options", "WhenUsed", u"0"},
    {"Options", "DisplayTime", u"1"},
    {"Last Session", "BigWindows", u"0"},
    {"Last Session", "ShowTranslation", u"1"},
    {"Options", "ShowSettings", u"0"},
    {"Options", "AccessMode", u"3"},
    {"Last Session", "ImportWithReorg", u"0"},
    {"Last Session", "ImportUpdateMode", u"1"},
    {"Last Session", "ImportIgnoreNewFields", u"0"},
    {"Last Session", "ImportCheckMatchingSub", u"0"},
    {"Tools", "StripUnusedFonts", u"1"},
    {"Tools", "StripUnusedStyles", u"0"},
    {"Tools", "StripQuelixStyles", u"0"},
    {"Tools", "CleanupChangedTranslations", u"0"},
    {"Tools", "TranslateMinMatch", u"100"},
    {"Tools", "TranslateSegmentUnknown", u"0"},
    {"Tools", "TranslateChangedTranslations", u"0"},
    {"Tools", "TranslateTerms", u"0"},
    {"Options", "CopySource", u"0"},
    {"Options", "LocalizeDates", u"1"},
    {"Options", "LocalizeTimes", u"1"},
    {"Options", "LocalizeNumbers", u"1"},
    {"Options", "LocalizeMeasurements", u"1"},
    {"Options", "LocalizeNames", u"0"},
    {"Options", "MultiSegmentFootnotes", u"1"},
    {"Options", "SearchFirstConcordanceTM", u"0"},
    {"Options", "MeasurementSysten", u"0"},
    {"Options", "Calendar", u"0"},
    {"Options", "GroupingSymbol", u"46"},
    {"Options", "DecimalSymbol", u"44"},
    {"Last Session", "Language", u"1033"},
    {"Last Session", "CreateSourceLanguage", u"1033"},
    {"Last Session", "CreateTargetLanguage", u"1031"},
    {"Last Session", "CreateSystemFields", u"51"},
    {"Options", "Userid", u""},
    {"Options", "ShortDate", u"dd.MM.yy"},
    {"Options", "LongDate", u"dd.MM.yy"},
    {"Options", "TimeStyle", u"HH:mm:ss"},
    {"Tools", "LogFile", u""},
    {"Options", "ConcordanceTM", u""},
    {"Tools", "HTMLSettingsFile", so_HTMLDefault()},
    {"Tools", "SGMLSettingsFile", u""},
    {"TranslationMemory", "MT!", u"MT!"},
    {"TranslationMemory", "ALIGN!", u"ALIGN!;PARVOL!"},
    {"TranslationMemory", "SourceLanguages", u""},
    {"TranslationMemory", "TargetLanguages", u""},
    {"Tools", "AddSpaceLanguages", u""},
    {"Tools", "RemoveSpaceLanguages", u""},
  };
}

TEST_F(Settings, AFreshProfileGivesEveryDefaultAndTheFieldsNotStored)
{
  const CT_LV_Settings o_Settings;
  sv_ExpectLines(o_Settings, sao_Defaults());
  // The origin is checked as well as the value, since a stored number equal to the default would
  // look the same in the list.
  for (const CT_LV_Settings::st_Line& so : o_Settings.ao_Describe())
    EXPECT_EQ(so.eo_Origin, CT_LV_Settings::es_Default) << so.o_Key;
  // This flag and the concordance history have no line in ao_Describe(), so they are read
  // directly.
  EXPECT_EQ(o_Settings.i_InteractionEnabled, 1);
  EXPECT_TRUE(o_Settings.ao_GetConcordanceHistory().empty());
  // The engine's own defaults are the same object's.
  st_MatchPenalties so{};
  // The nonzero numbers are those of the malus settings in sao_Defaults(): 3, 15, 2, 1 and 2. They
  // are in the order of the struct's fields, not in that of the settings.
  const st_MatchPenalties so_Expected{3, 15, 2, 1, 2, 0, 0, 0};
  o_Settings.pso_GetPenalties(&so);
  // memcmp looks at the whole struct; it was zeroed first, so a field the call left alone would
  // compare as 0 and not as chance.
  EXPECT_EQ(std::memcmp(&so, &so_Expected, sizeof so), 0);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(Settings, TheNewTMTargetDefaultsToTheUsersLanguageExceptUSEnglish)
{
  // 0x0409 is 1033, US English, and gives 1031 instead of itself. 0x0809 is English too but keeps
  // its own id, which shows that the exception is one locale and not the language.
  const struct
  {
    unsigned n_Locale;
    uint32_t n_Expected;
  } aso_Cases[] = {{0x0409, 1031}, {0x040C, 0x040C}, {0x0809, 0x0809}, {0x0407, 0x0407}};
  for (const auto& so : aso_Cases)
  {
    // The locale must be set before the object is built, since the default is worked out then. The
    // object is read-only, so no case stores its result and the next one again finds no stored
    // value.
    ASSERT_TRUE(CT_LocaleInfo::sb_SetUserDefaultLCID(so.n_Locale));
    EXPECT_EQ(CT_LV_Settings(CT_LV_Settings::es_ReadOnly).n_CreateTargetLanguage, so.n_Expected) << so.n_Locale;
  }
}

// Each field set here gets a value other than its default, so one that is never written, or is
// read from a wrong key, comes back visibly wrong. The check is made twice: on the raw store and
// through a second settings object.
TEST_F(Settings, EveryFieldRoundTripsUnderItsOwnKey)
{
  {
    // Nothing needs to be saved by hand: the values reach the store when o goes out of scope at
    // the end of this block.
    CT_LV_Settings o;
    o.i_WindowLeft = -20;
    o.i_WindowTop = 40;
    o.i_WindowWidth = 800;
    o.i_WindowHeight = 600;
    o.n_MinMatch = 31;
    o.n_MaxHits = 50;
    o.n_MaxFuzzySearchLength = 1000;
    o.n_FormatMalus = 20;
    o.n_AttrMalus = 19;
    o.n_ParvolMalus = 30;
    o.n_MTMalus = 29;
    o.n_TagMalus = 18;
    o.n_TagDifferPenalty = 1;
    o.n_AutoSubstitutionPenalty = 7;
    o.n_TermMinMatch = 99;
    o.n_TermSearchDepth = 999;
    o.n_ConcordanceMinMatch = 30;
    o.n_ConcordanceMaxHits = 99;
    o.n_Zoom = 150;
    o.i_MachineTranslation = 1;
    o.i_TermRecognition = 0;
    o.n_SourceColor = 4;
    o.n_ExactTargetColor = 5;
    o.n_FuzzyTargetColor = 6;
    o.i_InsertBlankAfterTag = 0;
    o.i_PinOnTop = 1;
    o.i_InteractionEnabled = 0;  // not stored
    o.i_KeepBackup = 0;
    o.n_InfoVisibility = 2;
    o.n_WhenChanged = 0;
    o.n_WhenUsed = 2;
    o.i_DisplayTime = 0;
    o.i_BigWindows = 1;
    o.i_ShowTranslation = 0;
    o.i_ShowSettings = 1;
    o.n_AccessMode = 4;
    o.i_ImportWithReorg = 1;
    o.n_ImportUpdateMode = 3;
    o.i_ImportIgnoreNewFields = 1;
    o.i_ImportCheckMatchingSub = 1;
    o.i_StripUnusedFonts = 0;
    o.i_StripUnusedStyles = 1;
    o.i_StripQuelixStyles = 1;
    o.n_CleanupChangedTranslations = 3;
    o.n_TranslateMinMatch = 85;
    o.i_TranslateSegmentUnknown = 1;
    o.n_TranslateChangedTranslations = 2;
    o.n_TranslateTerms = 2;
    o.i_CopySource = 1;
    o.i_LocalizeDates = 0;
    o.i_LocalizeTimes = 0;
    o.i_LocalizeNumbers = 0;
    o.i_LocalizeMeasurements = 0;
    o.i_LocalizeNames = 1;
    o.i_MultiSegmentFootnotes = 0;
    o.i_SearchFirstConcordanceTM = 1;
    o.i_MeasurementSystem = 2;
    o.i_Calendar = 1;
    o.c_GroupingSymbol = '\'';
    // As a signed char this is -73. The expected value is 183, so the code must pass through
    // unsigned char on its way to the store; widened directly it would become 4294967223.
    o.c_DecimalSymbol = '\xB7';  // a code above 127 stays the same code
    o.n_DialogLanguage = 1031;
    o.n_CreateSourceLanguage = 1036;
    o.n_CreateTargetLanguage = 1040;
    o.n_CreateSystemFields = 255;
    o.v_SetUserID(CT_UString(u"anna"));
    o.o_ShortDate.v_Set(u"d.M.yyyy");
    o.o_LongDate.v_Set(u"dddd, d. MMMM yyyy");
    o.o_TimeStyle.v_Set(u"H:mm");
    o.o_LogFile.v_Set(u"/tmp/batch.log");
    // The file has to exist before the next call, because v_SetConcordanceTM refuses a path it
    // cannot find and would leave the setting unchanged.
    std::ofstream(o_Path("c.tmq")) << "x";
    o.v_SetConcordanceTM(CT_UString(o_Path16("c.tmq")));
    o.o_HTMLSettingsFile.v_Set(u"/etc/html.ini");
    o.o_SGMLSettingsFile.v_Set(u"/etc/sgml.ini");
    o.o_MTUsers.v_Set(u"MT!;SYS");
    o.o_AlignUsers.v_Set(u"ALIGN!");
  }
  // Same order as sao_Defaults(), since sv_ExpectLines goes by position. The apostrophe set above
  // shows up as its code, 39.
  const std::vector<st_Expected> ao_Expected = {
    {"Last Session", "X", u"-20"},
    {"Last Session", "Y", u"40"},
    {"Last Session", "Width", u"800"},
    {"Last Session", "Height", u"600"},
    {"Options", "MinMatch", u"31"},
    {"Options", "MaxHits", u"50"},
    {"Options", "MaxFuzzySearchLength", u"1000"},
    {"Options", "FormatMalus", u"20"},
    {"Options", "AttrMalus", u"19"},
    {"Options", "ParvolMalus", u"30"},
    {"Options", "MTMalus", u"29"},
    {"Options", "TagMalus", u"18"},
    {"Options", "TagDifferPenalty", u"1"},
    {"Options", "AutoSubstitutionPenalty", u"7"},
    {"Options", "TermMinMatch", u"99"},
    {"Options", "TermSearchDepth", u"999"},
    {"Options", "ConcordanceMinMatch", u"30"},
    {"Options", "ConcordanceMaxHits", u"99"},
    {"Options", "Zoom", u"150"},
    {"Options", "MachineTranslation", u"1"},
    {"Options", "TermRecognition", u"0"},
    {"Options", "SourceColor", u"4"},
    {"Options", "ExactTargetColor", u"5"},
    {"Options", "FuzzyTargetColor", u"6"},
    {"Options", "InsertBlankAfterTag", u"0"},
    {"Options", "PinOnTop", u"1"},
    {"Options", "KeepBackup", u"0"},
    {"Options", "InfoVisibility", u"2"},
    {"Options", "WhenChanged", u"0"},
    {"Options", "WhenUsed", u"2"},
    {"Options", "DisplayTime", u"0"},
    {"Last Session", "BigWindows", u"1"},
    {"Last Session", "ShowTranslation", u"0"},
    {"Options", "ShowSettings", u"1"},
    {"Options", "AccessMode", u"4"},
    {"Last Session", "ImportWithReorg", u"1"},
    {"Last Session", "ImportUpdateMode", u"3"},
    {"Last Session", "ImportIgnoreNewFields", u"1"},
    {"Last Session", "ImportCheckMatchingSub", u"1"},
    {"Tools", "StripUnusedFonts", u"0"},
    {"Tools", "StripUnusedStyles", u"1"},
    {"Tools", "StripQuelixStyles", u"1"},
    {"Tools", "CleanupChangedTranslations", u"3"},
    {"Tools", "TranslateMinMatch", u"85"},
    {"Tools", "TranslateSegmentUnknown", u"1"},
    {"Tools", "TranslateChangedTranslations", u"2"},
    {"Tools", "TranslateTerms", u"2"},
    {"Options", "CopySource", u"1"},
    {"Options", "LocalizeDates", u"0"},
    {"Options", "LocalizeTimes", u"0"},
    {"Options", "LocalizeNumbers", u"0"},
    {"Options", "LocalizeMeasurements", u"0"},
    {"Options", "LocalizeNames", u"1"},
    {"Options", "MultiSegmentFootnotes", u"0"},
    {"Options", "SearchFirstConcordanceTM", u"1"},
    {"Options", "MeasurementSysten", u"2"},
    {"Options", "Calendar", u"1"},
    {"Options", "GroupingSymbol", u"39"},
    {"Options", "DecimalSymbol", u"183"},
    {"Last Session", "Language", u"1031"},
    {"Last Session", "CreateSourceLanguage", u"1036"},
    {"Last Session", "CreateTargetLanguage", u"1040"},
    {"Last Session", "CreateSystemFields", u"255"},
    {"Options", "Userid", u"anna"},
    {"Options", "ShortDate", u"d.M.yyyy"},
    {"Options", "LongDate", u"dddd, d. MMMM yyyy"},
    {"Options", "TimeStyle", u"H:mm"},
    {"Tools", "LogFile", u"/tmp/batch.log"},
    {"Options", "ConcordanceTM", o_Path16("c.tmq")},
    {"Tools", "HTMLSettingsFile", u"/etc/html.ini"},
    {"Tools", "SGMLSettingsFile", u"/etc/sgml.ini"},
    {"TranslationMemory", "MT!", u"MT!;SYS"},
    {"TranslationMemory", "ALIGN!", u"ALIGN!"},
    {"TranslationMemory", "SourceLanguages", u""},
    {"TranslationMemory", "TargetLanguages", u""},
    {"Tools", "AddSpaceLanguages", u""},
    {"Tools", "RemoveSpaceLanguages", u""},
  };

  // The store holds every key under its own spelling, numbers as DWORDs and
  // texts as strings, and nothing else of the profile: the language lists
  // are never written and the interaction flag is not stored.
  const auto ao_Stored = ao_StoredValues();
  // Keys listed here must be stored as strings; a key left out is expected to be a DWORD, so a new
  // text setting has to be added.
  const std::set<std::string> ao_TextKeys = {"Userid",  "ShortDate",     "LongDate",         "TimeStyle",
                                             "LogFile", "ConcordanceTM", "HTMLSettingsFile", "SGMLSettingsFile",
                                             "MT!",     "ALIGN!"};
  size_t n_Keys = 0;
  for (const st_Expected& so : ao_Expected)
  {
    const auto it = ao_Stored.find({so.qccz_Section, so.qccz_Key});
    // The plural ending picks out the four lists. Language, CreateSourceLanguage and
    // CreateTargetLanguage end without the s and are still checked as numbers.
    if (std::string(so.qccz_Key).ends_with("Languages"))
    {
      EXPECT_EQ(it, ao_Stored.end()) << so.qccz_Key;
      continue;
    }
    ++n_Keys;
    ASSERT_NE(it, ao_Stored.end()) << so.qccz_Section << "\\" << so.qccz_Key;
    // Negative numbers are stored in two's complement: X = -20 is expected as dword 4294967276,
    // which is what the cast to uint32_t gives.
    if (ao_TextKeys.count(so.qccz_Key) != 0)
      EXPECT_EQ(it->second, "sz \"" + so_Narrow(so.o_Value) + "\"") << so.qccz_Key;
    else
      EXPECT_EQ(it->second, "dword " + std::to_string(static_cast<uint32_t>(std::stol(so_Narrow(so.o_Value)))))
        << so.qccz_Key;
  }
  // The loop finds missing keys; equal counts also rule out extra ones that no expected line
  // names.
  EXPECT_EQ(ao_Stored.size(), n_Keys);

  const CT_LV_Settings o_Again;
  sv_ExpectLines(o_Again, ao_Expected);
  // It was set to 0 above, but a flag that is not stored starts at 1 again in every new object.
  EXPECT_EQ(o_Again.i_InteractionEnabled, 1);
}

// The key lists are samples, not complete sections. They fix the relative order in the store's
// text, which differs from that of ao_Describe(): Userid is described before ShortDate but written
// after ConcordanceTM.
TEST_F(Settings, EachSectionListsItsNumbersFirstThenItsTextsInWritingOrder)
{
  {
    // An unchanged object is enough: on ending it writes its defaults to the store.
    const CT_LV_Settings o;
  }
  const std::string o_Text = o_StoreText();
  // A section's values appear in the order they were first written.
  const std::vector<std::vector<const char*>> aaqccz_Sections = {
    {"X", "Y", "Width", "Height", "BigWindows", "ImportCheckMatchingSub", "Language", "CreateSystemFields"},
    {"MinMatch", "MaxHits", "TermRecognition", "DisplayTime", "ShowSettings", "AccessMode", "CopySource",
     "MeasurementSysten", "DecimalSymbol", "ShortDate", "LongDate", "TimeStyle", "ConcordanceTM", "Userid"},
    {"StripUnusedFonts", "StripQuelixStyles", "TranslateTerms", "LogFile", "HTMLSettingsFile", "SGMLSettingsFile"},
    {"MT!", "ALIGN!"},
  };
  for (const auto& aqccz_Keys : aaqccz_Sections)
  {
    // Starts again for each section, as the order is checked within a section and not between
    // them.
    size_t n_Last = 0;
    for (const char* qccz : aqccz_Keys)
    {
      // The closing quote belongs to the search text, so that X or MT! cannot match the start of a
      // longer name.
      const size_t n_At = o_Text.find(std::string("value \"") + qccz + "\"");
      ASSERT_NE(n_At, std::string::npos) << qccz;
      EXPECT_GT(n_At, n_Last) << qccz;
      n_Last = n_At;
    }
  }
}

TEST_F(Settings, StoredValuesOutsideTheirRangeOrOfAnotherTypeReadAsTheDefault)
{
  // The pairs sit on the limits: MaxHits takes 50 and refuses 51 and 0. Zoom takes 60 and has 100
  // as default but refuses 90, so it accepts certain steps and not a whole range;
  // TranslateChangedTranslations likewise takes 3 but not 1. The last case reads 0xFFFFFFF6 back
  // as -10.
  const struct
  {
    const char* qccz_Section;
    const char* qccz_Key;
    uint32_t n_Stored;
    const char16_t* qcuz_Read;
    CT_LV_Settings::et_Origin eo_Origin;
  } aso_Cases[] = {
    {"Options", "MaxHits", 0, u"5", CT_LV_Settings::es_Refused},
    {"Options", "MaxHits", 51, u"5", CT_LV_Settings::es_Refused},
    {"Options", "MaxHits", 50, u"50", CT_LV_Settings::es_Stored},
    {"Options", "MinMatch", 29, u"70", CT_LV_Settings::es_Refused},
    {"Options", "Zoom", 90, u"100", CT_LV_Settings::es_Refused},
    {"Options", "Zoom", 60, u"60", CT_LV_Settings::es_Stored},
    {"Tools", "TranslateChangedTranslations", 1, u"0", CT_LV_Settings::es_Refused},
    {"Tools", "TranslateChangedTranslations", 3, u"3", CT_LV_Settings::es_Stored},
    {"Options", "GroupingSymbol", 300, u"46", CT_LV_Settings::es_Refused},
    {"Options", "TermRecognition", 2, u"1", CT_LV_Settings::es_Refused},
    {"Last Session", "X", 0xFFFFFFF6u, u"-10", CT_LV_Settings::es_Stored},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(std::string(so.qccz_Key) + " " + std::to_string(so.n_Stored));
    ASSERT_TRUE(CT_AppProfile::sb_WriteProfileInt(so.qccz_Section, so.qccz_Key, so.n_Stored));
    // Read-only, or the object would write the default over the refused number on ending and the
    // store would no longer hold what the case put there.
    const CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
    EXPECT_EQ(so_Narrow(so_Line(o, so.qccz_Key).o_Value), so_Narrow(so.qcuz_Read));
    EXPECT_EQ(so_Line(o, so.qccz_Key).eo_Origin, so.eo_Origin);
  }
  // A text where a number belongs.
  const CT_UString o_Text(u"7");
  // 7 would be a valid count if it were parsed. It is refused for its type, so a string is not
  // converted to a number.
  ASSERT_TRUE(CT_AppProfile::sb_WriteProfileString("Options", "MaxHits", &o_Text));
  const CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  EXPECT_EQ(o.n_MaxHits, 5u);
  EXPECT_EQ(so_Line(o, "MaxHits").eo_Origin, CT_LV_Settings::es_Refused);
}

// The ids come out in reverse: the last word of the text is first in the result. Code that
// compares or shows the list must not expect the order in which it was typed.
TEST_F(Settings, LanguageListsTakeNumbersAndNamesFromTheLastWordToTheFirst)
{
  // Numbers follow the C prefixes: 0x is hexadecimal and a leading 0 octal, so 01031 is 512 + 3 *
  // 8 + 1 = 537. For the same reason 08 is no number, and it is skipped instead of being read as
  // 8. Commas, semicolons and blanks all separate words, and a text of separators alone gives an
  // empty list.
  const struct
  {
    const char16_t* qcuz_Text;
    std::vector<unsigned> an_Ids;
  } aso_Cases[] = {
    {u"1031, 0x409;fr", {1036, 1033, 1031}},
    {u"01031", {537}},  // octal
    {u"0x40c 1031", {1031, 1036}},
    {u"1031 Klingon 1033", {1033, 1031}},  // neither number nor language: skipped
    {u"0 1031 0x0", {1031}},               // id 0 is skipped
    {u"08 1031", {1031}},                  // not octal, not a name
    {u"99999999999 1033", {1033}},         // beyond 32 bits
    {u" ,; ", {}},
    {u"", {}},
    {u"German;en-US", {1033, 1031}},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(CT_LV_Settings::san_ParseLanguageList(so.qcuz_Text), so.an_Ids) << so_Narrow(so.qcuz_Text);
}

TEST_F(Settings, TheLanguageListsDecideWhatIsAllowed)
{
  const CT_UString o_Source(u"1031, 0x409;fr"), o_AddSpace(u"1041");
  CT_AppProfile::sb_WriteProfileString("TranslationMemory", "SourceLanguages", &o_Source);
  CT_AppProfile::sb_WriteProfileString("Tools", "AddSpaceLanguages", &o_AddSpace);
  // The lists are read while the object is built, so both values have to be in the store before
  // this line.
  const CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  // The second argument picks the list: true asks for source languages, false for target
  // languages. 1036 is allowed because the stored text names it as fr.
  EXPECT_TRUE(o.b_IsLanguageAllowed(1031, true));
  EXPECT_TRUE(o.b_IsLanguageAllowed(1036, true));
  EXPECT_FALSE(o.b_IsLanguageAllowed(1040, true));
  EXPECT_TRUE(o.b_IsLanguageAllowed(1040, false));  // an empty list allows every language
  EXPECT_TRUE(o.b_IsAddSpaceLanguage(1041));
  // 1031 is in the source list, but that has no bearing on the spacing lists.
  EXPECT_FALSE(o.b_IsAddSpaceLanguage(1031));
  EXPECT_FALSE(o.b_IsRemoveSpaceLanguage(1041));  // an empty list matches none
}

// The history runs from newest to oldest, and its length is limited by dropping the oldest entry
// at the back.
TEST_F(Settings, TheConcordanceHistoryKeepsTheTwentyMostRecentTextsOnce)
{
  CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  // n = 1 gives the letter B and n = 21 the letter V, so 21 different texts go into 20 places and
  // one has to leave.
  for (int n = 1; n <= 21; ++n)
    o.v_AddConcordanceString(CT_UString(u"text " + std::u16string(1, u'A' + n)));
  ASSERT_EQ(o.ao_GetConcordanceHistory().size(), 20u);
  EXPECT_EQ(o.ao_GetConcordanceHistory().front().o_GetText(), u"text V");  // the 21st
  EXPECT_EQ(o.ao_GetConcordanceHistory().back().o_GetText(), u"text C");   // the 1st (B) dropped

  // A repeated text takes no new place, so nothing is dropped: the size stays 20 and C is still
  // the last.
  o.v_AddConcordanceString(CT_UString(u"text K"));  // already there: moves to the front
  ASSERT_EQ(o.ao_GetConcordanceHistory().size(), 20u);
  EXPECT_EQ(o.ao_GetConcordanceHistory()[0].o_GetText(), u"text K");
  EXPECT_EQ(o.ao_GetConcordanceHistory()[1].o_GetText(), u"text V");
  EXPECT_EQ(o.ao_GetConcordanceHistory().back().o_GetText(), u"text C");
  // The small k is a different text from K and therefore a new entry. It pushes C out, which
  // leaves D at the end.
  o.v_AddConcordanceString(CT_UString(u"text k"));  // compared exactly
  EXPECT_EQ(o.ao_GetConcordanceHistory()[0].o_GetText(), u"text k");
  EXPECT_EQ(o.ao_GetConcordanceHistory().back().o_GetText(), u"text D");
}

TEST_F(Settings, AConcordanceTMThatDoesNotExistIsRefusedWithItsPath)
{
  CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  const std::string o_TM = o_Path("legal.tmq");
  std::ofstream(o_TM) << "x";
  // Given as a narrow string here and as UTF-16 below; the getter returns the same UTF-16 text
  // either way.
  o.v_SetConcordanceTM(CT_CString(o_TM));
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(o.o_GetConcordanceTM().o_GetText(), o_Path16("legal.tmq"));

  const std::u16string o_Missing = o_Path16("gone.tmq");
  o.v_SetConcordanceTM(CT_UString(o_Missing));
  // ASSERT on the pointer, since the checks after it read through it.
  const st_Error* pso = CT_ErrorManager::spco_ErrorManager->pso_GetError();
  ASSERT_NE(pso, nullptr);
  EXPECT_EQ(pso->n_Code, 50009u);
  EXPECT_EQ(pso->o_Text, u"File not found: " + o_Missing);
  EXPECT_FALSE(pso->ao_Locations.empty());
  // A refused path leaves the earlier setting in place and does not empty it.
  EXPECT_EQ(o.o_GetConcordanceTM().o_GetText(), o_Path16("legal.tmq"));

  // A pending error is not replaced.
  o.v_SetConcordanceTM(CT_UString(o_Path16("other.tmq")));
  // other.tmq does not exist either, yet the message still names gone.tmq: the first error stays
  // until it is cleared.
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->pso_GetError()->o_Text, u"File not found: " + o_Missing);
  // The error manager is shared by the whole process, so a pending error would also hide the next
  // one.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  // An empty text is the way to take the setting away. Were it refused like a missing file,
  // legal.tmq would still be there.
  o.v_SetConcordanceTM(CT_UString());
  EXPECT_TRUE(o.o_GetConcordanceTM().vb_IsEmpty());
}

TEST_F(Settings, TheHTMLSettingsDefaultIsWrittenBackAndThenStored)
{
  {
    // Building and ending the object is enough to store the path it worked out.
    const CT_LV_Settings o;
  }
  EXPECT_EQ(o_StoredValue("Tools", "HTMLSettingsFile"), "sz \"" + so_Narrow(so_HTMLDefault()) + "\"");
  const CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  // Same path as before but another origin: it now comes from the store and is no longer the
  // computed default.
  EXPECT_EQ(so_Line(o, "HTMLSettingsFile").eo_Origin, CT_LV_Settings::es_Stored);
}

TEST_F(Settings, TheSGMLDefaultComesFromTheTagEditorUnlessItIsTheHTMLFile)
{
  const struct
  {
    // A missing value and an empty one are separate cases, and both must leave the setting empty
    // without an error.
    const char16_t* qcuz_TagEditor;  // null: no such value
    std::u16string o_Expected;
  } aso_Cases[] = {
    {nullptr, u""},
    {u"/opt/dtd/book.ini", u"/opt/dtd/book.ini"},
    {u"", u""},
  };
  for (const auto& so : aso_Cases)
  {
    HKEY h_Key = nullptr;
    // Creates the key in the first round and opens it in the later ones.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\MORVEX\\Sylvaro\\Options", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h_Key, nullptr),
              ERROR_SUCCESS);
    // Removes what the previous case left. In the first round there is nothing to delete, so the
    // result is not checked.
    RegDeleteValueW(h_Key, u"Last DTD Settings");
    if (so.qcuz_TagEditor != nullptr)
    {
      const std::u16string o_Value(so.qcuz_TagEditor);
      // The size is in bytes and includes the closing null: /opt/dtd/book.ini has 17 characters
      // and needs (17 + 1) * 2 = 36.
      RegSetValueExW(h_Key, u"Last DTD Settings", 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Value.c_str()),
                     static_cast<uint32_t>((o_Value.size() + 1) * 2));
    }
    RegCloseKey(h_Key);
    // A writing object would store this default as the SGML setting, and the next case would then
    // read that instead of the tag editor's value.
    const CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
    EXPECT_EQ(o.o_SGMLSettingsFile.o_GetText(), so.o_Expected);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  // The HTML file, in other case, is no SGML default.
  std::u16string o_Upper = so_HTMLDefault();
  // Raises ASCII letters in the whole path, folders included. On Linux that may name a different
  // file, but the comparison ignores case and still takes it for the HTML one.
  for (char16_t& u : o_Upper)
    u = u >= u'a' && u <= u'z' ? u - 32 : u;
  HKEY h_Key = nullptr;
  // Opening is enough here, since the loop above has created the key.
  RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\MORVEX\\Sylvaro\\Options", 0, KEY_ALL_ACCESS, &h_Key);
  RegSetValueExW(h_Key, u"Last DTD Settings", 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Upper.c_str()),
                 static_cast<uint32_t>((o_Upper.size() + 1) * 2));
  RegCloseKey(h_Key);
  EXPECT_TRUE(CT_LV_Settings(CT_LV_Settings::es_ReadOnly).o_SGMLSettingsFile.vb_IsEmpty());
}

TEST_F(Settings, TheLastFolderAndFilterAreWrittenAtOnce)
{
  // Read-only on purpose: such an object writes nothing when it ends, so whatever is found in the
  // store below was written by the calls themselves.
  CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  // The number is the slot and becomes the key. The text is cut after its last slash, so the file
  // name is not kept.
  o.v_SetLastDirectory(CT_UString(u"/home/anna/tm/legal.tmq"), 3);
  o.v_SetLastDirectory(CT_UString(u"notes.txt"), 4);
  o.v_SetLastFilter(7, 2);
  // Before the object ends, and seen by another reader.
  EXPECT_EQ(o_StoredValue("Last Directories", "3"), "sz \"/home/anna/tm/\"");
  // notes.txt has no folder part, so an empty text is stored.
  EXPECT_EQ(o_StoredValue("Last Directories", "4"), "sz \"\"");
  EXPECT_EQ(o_StoredValue("Last Filter", "7"), "dword 2");
  CT_UString o_Folder;
  CT_LV_Settings(CT_LV_Settings::es_ReadOnly).v_GetLastDirectory(&o_Folder, 3);
  EXPECT_EQ(o_Folder.o_GetText(), u"/home/anna/tm/");
  // Slot 5 was never written. o_Folder still holds the folder of slot 3, so the call has to empty
  // it and may not just leave it alone.
  o.v_GetLastDirectory(&o_Folder, 5);
  EXPECT_TRUE(o_Folder.vb_IsEmpty());
  EXPECT_EQ(o.i_GetLastFilter(7), 2);
  // A filter that was never stored reads as 0.
  EXPECT_EQ(o.i_GetLastFilter(8), 0);
}

TEST_F(Settings, PathsAreKeptWholeAndPicturesCutTo63Characters)
{
  // The folder name adds 31 characters a turn, so the loop stops at 1 + 10 * 31 = 311, and with
  // legal.tmq the path has 320. That is beyond the classic Windows limit of 260, so a buffer of
  // that size would show.
  std::u16string o_Long = u"/";
  while (o_Long.size() < 300)
    o_Long += u"folder-of-translation-memories/";
  o_Long += u"legal.tmq";
  const std::u16string o_Picture(70, u'd');
  const CT_UString o_LongText(o_Long), o_PictureText(o_Picture);
  for (const char* qccz_Key : {"ConcordanceTM", "ShortDate"})
    CT_AppProfile::sb_WriteProfileString("Options", qccz_Key,
                                         std::string(qccz_Key) == "ShortDate" ? &o_PictureText : &o_LongText);
  CT_AppProfile::sb_WriteProfileString("Tools", "LogFile", &o_LongText);
  {
    const CT_LV_Settings o;
    // No such file exists, yet the path is kept: existence is checked by v_SetConcordanceTM, not
    // when a stored value is read.
    EXPECT_EQ(o.o_GetConcordanceTM().o_GetText(), o_Long);
    EXPECT_EQ(o.o_LogFile.o_GetText(), o_Long);
    EXPECT_EQ(o.o_ShortDate.o_GetText(), o_Picture.substr(0, 63));
  }
  // The first object wrote its values back on ending. Reading once more shows that the long path
  // survived the writing as well as the reading.
  const CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
  EXPECT_EQ(o.o_GetConcordanceTM().o_GetText(), o_Long);
}

TEST_F(Settings, TheUserIDIsCutTo20CharactersAndReadsBackUnchanged)
{
  const CT_UString o_Forty(std::u16string(40, u'u'));
  CT_AppProfile::sb_WriteProfileString("Options", "Userid", &o_Forty);
  {
    const CT_LV_Settings o;
    EXPECT_EQ(o.o_GetUserID().o_GetText(), std::u16string(20, u'u'));
  }
  // The object above never changed the id, but on ending it wrote back the cut one, so the 40
  // characters are gone from the store too.
  EXPECT_EQ(o_StoredValue("Options", "Userid"), "sz \"" + std::string(20, 'u') + "\"");

  // The limit counts UTF-16 units. The emoji takes two, which makes 19 + 2 = 21; cutting at 20
  // would leave half a surrogate pair, so the whole character goes and 19 units remain.
  const struct
  {
    std::u16string o_Given;
    std::u16string o_Kept;
  } aso_Cases[] = {
    {u"田中", u"田中"},
    {u"Łukasz", u"Łukasz"},
    {std::u16string(41, u'a'), std::u16string(20, u'a')},                  // as automation may hand it in
    {std::u16string(19, u'a') + u"\U0001F600", std::u16string(19, u'a')},  // no half character
  };
  for (const auto& so : aso_Cases)
  {
    {
      CT_LV_Settings o;
      o.v_SetUserID(CT_UString(so.o_Given));
      EXPECT_EQ(o.o_GetUserID().o_GetText(), so.o_Kept);
    }
    // Reads after the inner block has ended, since the new id is not in the store before that.
    EXPECT_EQ(CT_LV_Settings(CT_LV_Settings::es_ReadOnly).o_GetUserID().o_GetText(), so.o_Kept);
  }
  // A name stored as 8-bit text reads as before.
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\MORVEX\\Quelix\\Options", 0, KEY_ALL_ACCESS, &h_Key),
            ERROR_SUCCESS);
  // 0xFC is the u with diaeresis in the Western 8-bit code page. The 7 bytes are the six letters
  // and the closing null.
  RegSetValueExA(h_Key, "Userid", 0, REG_SZ, reinterpret_cast<const uint8_t*>("M\xFCller"), 7);
  RegCloseKey(h_Key);
  EXPECT_EQ(CT_LV_Settings(CT_LV_Settings::es_ReadOnly).o_GetUserID().o_GetText(), u"Müller");
}

// A suspension sets the field to 0 for the running program, but on ending the object must store
// what was there before it. The field alone cannot tell this from a user's own 0, so the settings
// have to remember the suspension.
TEST_F(Settings, TermRecognitionSwitchedOffForAFailedLinkIsOnAgainAtTheNextStart)
{
  const struct
  {
    uint32_t n_Stored;
    bool b_SwitchedOnAgain;
    uint32_t n_Next;
  } aso_Cases[] = {{1, false, 1}, {0, false, 0}, {1, true, 1}, {0, true, 1}};
  // The second case keeps a stored 0: suspending must not turn on what the user had off. In the
  // fourth the user switches it on after the suspension, and that choice wins over the stored 0.
  for (const auto& so : aso_Cases)
  {
    CT_AppProfile::sb_WriteProfileInt("Options", "TermRecognition", so.n_Stored);
    {
      CT_LV_Settings o;
      o.v_SuspendTermRecognition();
      EXPECT_EQ(o.i_TermRecognition, 0);
      if (so.b_SwitchedOnAgain)
        o.i_TermRecognition = 1;
    }
    EXPECT_EQ(CT_LV_Settings(CT_LV_Settings::es_ReadOnly).i_TermRecognition, static_cast<int>(so.n_Next))
      << so.n_Stored << so.b_SwitchedOnAgain;
  }
  // Switched off by the user, it stays off.
  {
    // The store holds 1 from the last case, so the 0 read below can only come from this object,
    // which was never suspended.
    CT_LV_Settings o;
    o.i_TermRecognition = 0;
  }
  EXPECT_EQ(CT_LV_Settings(CT_LV_Settings::es_ReadOnly).i_TermRecognition, 0);
}

TEST_F(Settings, ResetWritesTheDefaultsAndReadOnlyWritesNothing)
{
  {
    CT_LV_Settings o;
    o.n_MaxHits = 9;
  }
  {
    // It reads the 9 like any other object and its fields can be changed, but the 11 is lost when
    // it ends.
    CT_LV_Settings o(CT_LV_Settings::es_ReadOnly);
    EXPECT_EQ(o.n_MaxHits, 9u);
    o.n_MaxHits = 11;
  }
  EXPECT_EQ(o_StoredValue("Options", "MaxHits"), "dword 9");
  {
    // Built with es_Defaults, the object passes over the stored 9 and on ending writes the default
    // 5 in its place.
    const CT_LV_Settings o(CT_LV_Settings::es_Defaults);
  }
  EXPECT_EQ(o_StoredValue("Options", "MaxHits"), "dword 5");
}
}  // namespace
