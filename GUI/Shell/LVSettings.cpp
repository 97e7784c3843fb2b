// The user settings (LVSettings.h): the table of keys, reading, writing.
#include "GUI/Shell/LVSettings.h"

#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <type_traits>
#include <unistd.h>

namespace
{

// Holds the user settings in memory and moves them to and from the user's profile. Tables name the
// section, key and accessors of each stored number and text, and setting defaults, reading,
// writing and describing walk or search these tables. A settings object first takes its defaults,
// then reads stored values over them, and writes everything back when it is destroyed, unless it
// is read-only. Reading also notes for each key whether its value was stored, refused or absent,
// which ao_Describe reports later. The last folders, last filters and the WordBasic flag bypass
// the object and go straight to the profile.
constexpr const char* sqccz_LastSession = "Last Session";
constexpr const char* sqccz_Options = "Options";
constexpr const char* sqccz_Tools = "Tools";
constexpr const char* sqccz_TM = "TranslationMemory";
constexpr const char* sqccz_LastDirectories = "Last Directories";
constexpr const char* sqccz_LastFilter = "Last Filter";

constexpr size_t sn_MaxPicture = 63;  // date and time pictures

// ---- number keys

template <auto pm_Field>
uint32_t sn_Get(const CT_LV_Settings& o)
{
  using T = std::remove_cvref_t<decltype(o.*pm_Field)>;
  // Where char is signed, a direct cast would turn code 183 into 0xFFFFFFB7, which fails the 0 to
  // 255 range of the symbol keys at the next read.
  if constexpr (std::is_same_v<T, char>)
    return static_cast<unsigned char>(o.*pm_Field);  // a character is stored as its code
  else
    return static_cast<uint32_t>(o.*pm_Field);
}

// The inverse of sn_Get. Signed fields get their sign back from the bit pattern: 0xFFFFFFFD
// becomes -3 in an int.
template <auto pm_Field>
void sv_Set(CT_LV_Settings& o, uint32_t n)
{
  using T = std::remove_cvref_t<decltype(o.*pm_Field)>;
  o.*pm_Field = static_cast<T>(n);
}

// As the upper bound together with a lower bound of 0 it switches the range test off.
constexpr uint32_t sn_Any = UINT32_MAX;
constexpr uint32_t san_Zoom[] = {60, 80, 100, 150, 200};
constexpr uint32_t san_TranslateChanged[] = {0, 2, 3};

// One row of the number table. The macros below fill it by position, so the order of the members
// must stay as it is.
struct st_NumberKey
{
  const char* qccz_Section;
  const char* qccz_Key;
  uint32_t n_Default;
  // Plain function pointers, one pair per field, let a single table serve fields of different
  // types (int, unsigned, char).
  uint32_t (*pf_Get)(const CT_LV_Settings&);
  void (*pf_Set)(CT_LV_Settings&, uint32_t);
  uint32_t n_Min = 0;
  uint32_t n_Max = sn_Any;
  std::span<const uint32_t> an_Only = {};  // when not empty: the values allowed
  bool b_Signed = false;                   // a 32-bit signed number (window placement)

  bool b_Allows(uint32_t n) const
  {
    // A list of allowed values replaces the range test altogether. For "Zoom" 100 passes, while 90
    // is refused although it lies within 0 to sn_Any.
    if (!an_Only.empty())
      return std::find(an_Only.begin(), an_Only.end(), n) != an_Only.end();
    return n >= n_Min && n <= n_Max;
  }
};

// The arguments after the default fill n_Min, n_Max, an_Only and b_Signed in that order; those
// left out keep the initialisers of the struct.
#define QLX_NUMBER(section, key, field, dflt, ...)                                                                     \
  st_NumberKey                                                                                                         \
  {                                                                                                                    \
    section, key, dflt, &sn_Get<&CT_LV_Settings::field>, &sv_Set<&CT_LV_Settings::field>, __VA_ARGS__                  \
  }
// A stored flag other than 0 or 1 is refused, and the field takes the default.
#define QLX_FLAG(section, key, field, dflt) QLX_NUMBER(section, key, field, dflt, 0, 1)
// The range stays open because the test sees the unsigned bit pattern, in which -3 is a very large
// number. The sign mark matters only when the value is shown in ao_Describe.
#define QLX_SIGNED(section, key, field, dflt) QLX_NUMBER(section, key, field, dflt, 0, sn_Any, {}, true)

// The default of the new-TM target language is the user's (sn_DefaultOf).
constexpr uint32_t sn_ComputedDefault = 0;

// Every number with a key, in field order. The key spellings are those the
// stored profiles carry ("MeasurementSysten" included).
const st_NumberKey sao_NumberKeys[] = {
  QLX_SIGNED(sqccz_LastSession, "X", i_WindowLeft, 3),
  QLX_SIGNED(sqccz_LastSession, "Y", i_WindowTop, 3),
  QLX_SIGNED(sqccz_LastSession, "Width", i_WindowWidth, 630),
  QLX_SIGNED(sqccz_LastSession, "Height", i_WindowHeight, 240),
  QLX_NUMBER(sqccz_Options, "MinMatch", n_MinMatch, 70, 30, 100),
  QLX_NUMBER(sqccz_Options, "MaxHits", n_MaxHits, 5, 1, 50),
  QLX_NUMBER(sqccz_Options, "MaxFuzzySearchLength", n_MaxFuzzySearchLength, 255),
  QLX_NUMBER(sqccz_Options, "FormatMalus", n_FormatMalus, 1, 0, 20),
  QLX_NUMBER(sqccz_Options, "AttrMalus", n_AttrMalus, 2, 0, 20),
  QLX_NUMBER(sqccz_Options, "ParvolMalus", n_ParvolMalus, 3, 0, 30),
  QLX_NUMBER(sqccz_Options, "MTMalus", n_MTMalus, 15, 0, 30),
  QLX_NUMBER(sqccz_Options, "TagMalus", n_TagMalus, 2, 0, 20),
  QLX_FLAG(sqccz_Options, "TagDifferPenalty", n_TagDifferPenalty, 0),
  QLX_NUMBER(sqccz_Options, "AutoSubstitutionPenalty", n_AutoSubstitutionPenalty, 0),
  QLX_NUMBER(sqccz_Options, "TermMinMatch", n_TermMinMatch, 70, 30, 100),
  QLX_NUMBER(sqccz_Options, "TermSearchDepth", n_TermSearchDepth, 20, 10, 999),
  QLX_NUMBER(sqccz_Options, "ConcordanceMinMatch", n_ConcordanceMinMatch, 70, 30, 100),
  QLX_NUMBER(sqccz_Options, "ConcordanceMaxHits", n_ConcordanceMaxHits, 30, 1, 99),
  QLX_NUMBER(sqccz_Options, "Zoom", n_Zoom, 100, 0, sn_Any, san_Zoom),
  QLX_FLAG(sqccz_Options, "MachineTranslation", i_MachineTranslation, 0),
  QLX_FLAG(sqccz_Options, "TermRecognition", i_TermRecognition, 1),
  QLX_NUMBER(sqccz_Options, "SourceColor", n_SourceColor, 0),
  QLX_NUMBER(sqccz_Options, "ExactTargetColor", n_ExactTargetColor, 0),
  QLX_NUMBER(sqccz_Options, "FuzzyTargetColor", n_FuzzyTargetColor, 0),
  QLX_FLAG(sqccz_Options, "InsertBlankAfterTag", i_InsertBlankAfterTag, 1),
  QLX_FLAG(sqccz_Options, "PinOnTop", i_PinOnTop, 0),
  QLX_FLAG(sqccz_Options, "KeepBackup", i_KeepBackup, 1),
  QLX_NUMBER(sqccz_Options, "InfoVisibility", n_InfoVisibility, 1, 0, 2),
  QLX_NUMBER(sqccz_Options, "WhenChanged", n_WhenChanged, 1, 0, 2),
  QLX_NUMBER(sqccz_Options, "WhenUsed", n_WhenUsed, 0, 0, 2),
  QLX_FLAG(sqccz_Options, "DisplayTime", i_DisplayTime, 1),
  QLX_FLAG(sqccz_LastSession, "BigWindows", i_BigWindows, 0),
  QLX_FLAG(sqccz_LastSession, "ShowTranslation", i_ShowTranslation, 1),
  QLX_FLAG(sqccz_Options, "ShowSettings", i_ShowSettings, 0),
  QLX_NUMBER(sqccz_Options, "AccessMode", n_AccessMode, 3),
  QLX_FLAG(sqccz_LastSession, "ImportWithReorg", i_ImportWithReorg, 0),
  QLX_NUMBER(sqccz_LastSession, "ImportUpdateMode", n_ImportUpdateMode, 1),
  QLX_FLAG(sqccz_LastSession, "ImportIgnoreNewFields", i_ImportIgnoreNewFields, 0),
  QLX_FLAG(sqccz_LastSession, "ImportCheckMatchingSub", i_ImportCheckMatchingSub, 0),
  QLX_FLAG(sqccz_Tools, "StripUnusedFonts", i_StripUnusedFonts, 1),
  QLX_FLAG(sqccz_Tools, "StripUnusedStyles", i_StripUnusedStyles, 0),
  QLX_FLAG(sqccz_Tools, "StripQuelixStyles", i_StripQuelixStyles, 0),
  QLX_NUMBER(sqccz_Tools, "CleanupChangedTranslations", n_CleanupChangedTranslations, 0, 0, 3),
  QLX_NUMBER(sqccz_Tools, "TranslateMinMatch", n_TranslateMinMatch, 100),
  QLX_FLAG(sqccz_Tools, "TranslateSegmentUnknown", i_TranslateSegmentUnknown, 0),
  QLX_NUMBER(sqccz_Tools, "TranslateChangedTranslations", n_TranslateChangedTranslations, 0, 0, sn_Any,
             san_TranslateChanged),
  QLX_NUMBER(sqccz_Tools, "TranslateTerms", n_TranslateTerms, 0, 0, 2),
  QLX_FLAG(sqccz_Options, "CopySource", i_CopySource, 0),
  QLX_FLAG(sqccz_Options, "LocalizeDates", i_LocalizeDates, 1),
  QLX_FLAG(sqccz_Options, "LocalizeTimes", i_LocalizeTimes, 1),
  QLX_FLAG(sqccz_Options, "LocalizeNumbers", i_LocalizeNumbers, 1),
  QLX_FLAG(sqccz_Options, "LocalizeMeasurements", i_LocalizeMeasurements, 1),
  QLX_FLAG(sqccz_Options, "LocalizeNames", i_LocalizeNames, 0),
  QLX_FLAG(sqccz_Options, "MultiSegmentFootnotes", i_MultiSegmentFootnotes, 1),
  QLX_FLAG(sqccz_Options, "SearchFirstConcordanceTM", i_SearchFirstConcordanceTM, 0),
  QLX_NUMBER(sqccz_Options, "MeasurementSysten", i_MeasurementSystem, 0),
  QLX_NUMBER(sqccz_Options, "Calendar", i_Calendar, 0),
  QLX_NUMBER(sqccz_Options, "GroupingSymbol", c_GroupingSymbol, '.', 0, 255),
  QLX_NUMBER(sqccz_Options, "DecimalSymbol", c_DecimalSymbol, ',', 0, 255),
  QLX_NUMBER(sqccz_LastSession, "Language", n_DialogLanguage, 1033),
  QLX_NUMBER(sqccz_LastSession, "CreateSourceLanguage", n_CreateSourceLanguage, 1033),
  QLX_NUMBER(sqccz_LastSession, "CreateTargetLanguage", n_CreateTargetLanguage, sn_ComputedDefault),
  QLX_NUMBER(sqccz_LastSession, "CreateSystemFields", n_CreateSystemFields, 51),
};

#undef QLX_SIGNED
#undef QLX_FLAG
#undef QLX_NUMBER

// The user's own language as the default target of a new TM; US English
// users get German, since a TM from English into English is no use.
uint32_t sn_UserTargetLanguage()
{
  const unsigned n_Language = CT_LocaleInfo::sn_GetUserDefaultLangID();
  return n_Language == 1033 ? 1031 : n_Language;
}

uint32_t sn_DefaultOf(const st_NumberKey& so_Key)
{
  // The computed default is found by the key's name and asked for at each call, since a row can
  // hold only a constant.
  return std::string_view(so_Key.qccz_Key) == "CreateTargetLanguage" ? sn_UserTargetLanguage() : so_Key.n_Default;
}

// ---- text keys

struct st_TextKey
{
  const char* qccz_Section;
  const char* qccz_Key;
  // Gives the field's address for reading and writing alike. It needs a mutable object, so the
  // const methods v_Write and ao_Describe cast their constness away before calling it.
  CT_UString* (*pf_Field)(CT_LV_Settings&);
};

}  // namespace

// The user id and the concordance TM are private (their setters cut and
// check); the text table reaches them through this friend.
struct st_LVSettingsAccess
{
  static CT_UString* spco_UserID(CT_LV_Settings& o) { return &o.m_o_UserID; }
  static CT_UString* spco_ConcordanceTM(CT_LV_Settings& o) { return &o.m_o_ConcordanceTM; }
};

namespace
{

// Makes one function per public text field, so that the table can hold its address.
template <auto pm_Field>
CT_UString* spco_Text(CT_LV_Settings& o)
{
  return &(o.*pm_Field);
}

// Texts in field order.
const st_TextKey sao_TextKeys[] = {
  {sqccz_Options, "Userid", &st_LVSettingsAccess::spco_UserID},
  {sqccz_Options, "ShortDate", &spco_Text<&CT_LV_Settings::o_ShortDate>},
  {sqccz_Options, "LongDate", &spco_Text<&CT_LV_Settings::o_LongDate>},
  {sqccz_Options, "TimeStyle", &spco_Text<&CT_LV_Settings::o_TimeStyle>},
  {sqccz_Tools, "LogFile", &spco_Text<&CT_LV_Settings::o_LogFile>},
  {sqccz_Options, "ConcordanceTM", &st_LVSettingsAccess::spco_ConcordanceTM},
  {sqccz_Tools, "HTMLSettingsFile", &spco_Text<&CT_LV_Settings::o_HTMLSettingsFile>},
  {sqccz_Tools, "SGMLSettingsFile", &spco_Text<&CT_LV_Settings::o_SGMLSettingsFile>},
  {sqccz_TM, "MT!", &spco_Text<&CT_LV_Settings::o_MTUsers>},
  {sqccz_TM, "ALIGN!", &spco_Text<&CT_LV_Settings::o_AlignUsers>},
};

// Searches by key alone, without the section, so a key name may occur only once in the text table.
// A new text key also has to be named in v_Read and v_Write, which list their text keys one by
// one.
const st_TextKey& so_TextKey(std::string_view o_Key)
{
  for (const st_TextKey& so : sao_TextKeys)
    if (o_Key == so.qccz_Key)
      return so;
  return sao_TextKeys[0];  // not reached: every caller names a key of the table
}

// The language lists, in field order (read only).
struct st_ListKey
{
  const char* qccz_Section;
  const char* qccz_Key;
};
// The positions count: v_Read picks the rows by index 0 to 3, and ao_Describe pairs them with an
// array of lists in the same order.
constexpr st_ListKey sao_ListKeys[] = {
  {sqccz_TM, "SourceLanguages"},
  {sqccz_TM, "TargetLanguages"},
  {sqccz_Tools, "AddSpaceLanguages"},
  {sqccz_Tools, "RemoveSpaceLanguages"},
};

// Builds the name under which v_Read files an origin and ao_Describe finds it again, for example
// Options\MinMatch.
std::string so_OriginKey(const char* qccz_Section, const char* qccz_Key)
{
  return std::string(qccz_Section) + '\\' + qccz_Key;
}

// The stored value's type, REG_NONE when there is none. The profile lives
// under the key the program gives the framework (CT_AppProfile's default).
uint32_t sn_StoredType(const char* qccz_Section, const char* qccz_Key)
{
  const std::string o_Path = std::string("Software\\MORVEX\\Quelix\\") + qccz_Section;
  HKEY h_Key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, o_Path.c_str(), 0, KEY_READ, &h_Key) != ERROR_SUCCESS)
    return REG_NONE;
  uint32_t n_Type = REG_NONE;
  uint32_t n_Size = 0;
  // Without a data buffer the query yields just the type and size, which is enough to tell an
  // absent value from one of the wrong type.
  if (RegQueryValueExA(h_Key, qccz_Key, nullptr, &n_Type, nullptr, &n_Size) != ERROR_SUCCESS)
    n_Type = REG_NONE;
  RegCloseKey(h_Key);
  return n_Type;
}

// Cuts a text to at most n_Max UTF-16 units without splitting a surrogate
// pair.
void sv_Cut(CT_UString& o_Text, size_t n_Max)
{
  if (o_Text.vn_GetLength() <= n_Max)
    return;
  size_t n_Length = n_Max;
  // If the last unit kept would be the first half of a pair, it goes too: with n_Max 63 and such a
  // unit at index 62, the text ends up 62 units long.
  if (n_Length > 0 && o_Text[n_Length - 1] >= 0xD800 && o_Text[n_Length - 1] < 0xDC00)
    --n_Length;
  o_Text.vv_Truncate(n_Length);
}

void sv_ReadText(CT_UString& o_Out, const char* qccz_Section, const char* qccz_Key, const char16_t* qcuz_Default)
{
  CT_AppProfile::sv_GetProfileString(&o_Out, qccz_Section, qccz_Key, qcuz_Default);
}

bool sb_Contains(const std::vector<unsigned>& an_List, unsigned n_Language)
{
  return std::find(an_List.begin(), an_List.end(), n_Language) != an_List.end();
}

// A whole word as a number in C's notation (0x hexadecimal, leading 0
// octal, else decimal); false when it is not one or does not fit 32 bits.
bool sb_ParseNumber(std::u16string_view o_Word, unsigned* pn_Out)
{
  unsigned n_Base = 10;
  // At least one character must follow the prefix. A bare "0x" falls through to octal, where the x
  // is refused.
  if (o_Word.size() > 2 && o_Word[0] == u'0' && (o_Word[1] == u'x' || o_Word[1] == u'X'))
  {
    n_Base = 16;
    o_Word.remove_prefix(2);
  }
  else if (o_Word.size() > 1 && o_Word[0] == u'0')
    n_Base = 8;
  if (o_Word.empty())
    return false;
  uint64_t n_Value = 0;
  for (char16_t u : o_Word)
  {
    unsigned n_Digit;
    if (u >= u'0' && u <= u'9')
      n_Digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
      n_Digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
      n_Digit = u - u'A' + 10;
    else
      return false;
    // The base is checked digit by digit: "0x409" gives 1033, but "0409" counts as octal and fails
    // at the 9.
    if (n_Digit >= n_Base)
      return false;
    // The sum is kept in 64 bits and tested after each digit. It is at most UINT32_MAX before a
    // step, so the multiplication cannot wrap before the test sees it.
    n_Value = n_Value * n_Base + n_Digit;
    if (n_Value > UINT32_MAX)
      return false;
  }
  *pn_Out = static_cast<unsigned>(n_Value);
  return true;
}

}  // namespace

// Defaults come first in every case, because v_Read takes the default of the HTML settings file
// from the field itself.
CT_LV_Settings::CT_LV_Settings(et_Use eo_Use) : m_eo_Use(eo_Use)
{
  v_SetDefaults();
  if (eo_Use != es_Defaults)
    v_Read();
}

// Any use but es_ReadOnly writes the values back, including an es_Defaults object, which never
// read the stored ones.
CT_LV_Settings::~CT_LV_Settings()
{
  if (m_eo_Use != es_ReadOnly)
    v_Write();
}

void CT_LV_Settings::v_SetDefaults()
{
  // The base class goes first, so that the defaults of the number table win wherever both set a
  // field.
  CT_TMOptions::v_SetDefaults();
  for (const st_NumberKey& so_Key : sao_NumberKeys)
    so_Key.pf_Set(*this, sn_DefaultOf(so_Key));
  i_InteractionEnabled = 1;
  m_o_UserID.vv_Clear();
  m_o_ConcordanceTM.vv_Clear();
  o_LogFile.vv_Clear();
  // The folder ends in a slash or is empty; when it is empty, the bare file name remains.
  o_HTMLSettingsFile.v_Set((so_GetProgramFolder() + u"HTML4.ini").c_str());
  o_SGMLSettingsFile.vv_Clear();
  o_MTUsers.v_Set(u"MT!");
  o_AlignUsers.v_Set(u"ALIGN!;PARVOL!");
  m_an_SourceLanguages.clear();
  m_an_TargetLanguages.clear();
  m_an_AddSpaceLanguages.clear();
  m_an_RemoveSpaceLanguages.clear();
  m_ao_ConcordanceHistory.clear();
  m_b_TermRecognitionSuspended = false;
  // With no origins on record, ao_Describe reports every key as es_Default until v_Read has run.
  m_ao_Origins.clear();
}

// Reads each key, checks it and notes where its value came from. The steps depend on their order:
// the pictures and the user id are cut after they are read, and the HTML file is settled before
// the SGML fallback is compared with it.
void CT_LV_Settings::v_Read()
{
  auto v_NoteOrigin = [this](const char* qccz_Section, const char* qccz_Key, uint32_t n_Type, bool b_Taken) {
    const uint32_t n_Stored = sn_StoredType(qccz_Section, qccz_Key);
    // A value counts as stored only if it has the expected type and was accepted. A "MinMatch" of
    // 20 is a proper REG_DWORD but below 30, so the field gets 70 and the origin is es_Refused.
    const et_Origin eo = n_Stored == REG_NONE ? es_Default : (n_Stored == n_Type && b_Taken ? es_Stored : es_Refused);
    m_ao_Origins.emplace_back(so_OriginKey(qccz_Section, qccz_Key), eo);
  };

  // Numbers: "Options", then "Tools", then "Last Session".
  for (const char* qccz_Section : {sqccz_Options, sqccz_Tools, sqccz_LastSession})
    for (const st_NumberKey& so_Key : sao_NumberKeys)
    {
      if (std::string_view(so_Key.qccz_Section) != qccz_Section)
        continue;
      const uint32_t n_Default = sn_DefaultOf(so_Key);
      const uint32_t n_Value = CT_AppProfile::sn_GetProfileInt(qccz_Section, so_Key.qccz_Key, n_Default);
      const bool b_Allowed = so_Key.b_Allows(n_Value);
      // A value out of range is replaced by the default, not moved to the nearest limit: "MaxHits"
      // 80 becomes 5, not 50.
      so_Key.pf_Set(*this, b_Allowed ? n_Value : n_Default);
      v_NoteOrigin(qccz_Section, so_Key.qccz_Key, REG_DWORD, b_Allowed);
    }

  // Texts have no range to fail, so one is noted as refused only when its stored type is not
  // REG_SZ.
  auto v_ReadKey = [&](std::string_view o_Key, const char16_t* qcuz_Default) {
    const st_TextKey& so = so_TextKey(o_Key);
    sv_ReadText(*so.pf_Field(*this), so.qccz_Section, so.qccz_Key, qcuz_Default);
    v_NoteOrigin(so.qccz_Section, so.qccz_Key, REG_SZ, true);
  };
  v_ReadKey("ShortDate", u"dd.MM.yy");
  v_ReadKey("LongDate", u"dd.MM.yy");
  v_ReadKey("TimeStyle", u"HH:mm:ss");
  for (CT_UString* pco_Picture : {&o_ShortDate, &o_LongDate, &o_TimeStyle})
    sv_Cut(*pco_Picture, sn_MaxPicture);
  v_ReadKey("Userid", nullptr);
  sv_Cut(m_o_UserID, sn_MaxUserID);
  v_ReadKey("ConcordanceTM", nullptr);
  v_ReadKey("LogFile", nullptr);

  // An absent list gives empty text and so an empty vector; what that means is up to the query
  // methods further down.
  auto v_ReadList = [&](std::vector<unsigned>& an_Out, const st_ListKey& so_Key) {
    CT_UString o_Text;
    sv_ReadText(o_Text, so_Key.qccz_Section, so_Key.qccz_Key, nullptr);
    an_Out = san_ParseLanguageList(o_Text.o_GetText());
    v_NoteOrigin(so_Key.qccz_Section, so_Key.qccz_Key, REG_SZ, true);
  };
  v_ReadList(m_an_AddSpaceLanguages, sao_ListKeys[2]);
  v_ReadList(m_an_RemoveSpaceLanguages, sao_ListKeys[3]);

  // The read below writes into the very field that holds the default, so the default is copied
  // first. The copy also comes back when an empty text was stored.
  const CT_UString o_HTMLDefault(o_HTMLSettingsFile);
  v_ReadKey("HTMLSettingsFile", o_HTMLDefault.qcuz_GetString());
  if (o_HTMLSettingsFile.vb_IsEmpty())
    o_HTMLSettingsFile = o_HTMLDefault;

  v_ReadKey("SGMLSettingsFile", nullptr);
  if (o_SGMLSettingsFile.vb_IsEmpty())
  {
    // The tag editor's last DTD settings, when it has any; they are no
    // default when they name the HTML settings file.
    HKEY h_Key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\MORVEX\\Sylvaro\\Options", 0, KEY_READ, &h_Key) == ERROR_SUCCESS)
    {
      uint32_t n_Type = REG_NONE;
      uint32_t n_Size = 0;
      // The size is in bytes, so 2 is the least that can hold one UTF-16 unit.
      if (RegQueryValueExW(h_Key, u"Last DTD Settings", nullptr, &n_Type, nullptr, &n_Size) == ERROR_SUCCESS &&
          n_Type == REG_SZ && n_Size >= 2)
      {
        std::u16string o_Data(n_Size / 2, u'\0');
        if (RegQueryValueExW(h_Key, u"Last DTD Settings", nullptr, &n_Type, reinterpret_cast<uint8_t*>(o_Data.data()),
                             &n_Size) == ERROR_SUCCESS)
        {
          // The data read may include its terminator, which would otherwise count as part of the
          // text. "a.ini" stored with its terminator takes 12 bytes, makes 6 units and is cut back
          // to 5 here.
          o_Data.resize(std::u16string_view(o_Data.c_str()).size());
          const CT_UString o_Stored(o_Data);
          if (o_Stored.vi_Compare(o_HTMLSettingsFile, 0, -1, CT_String::sn_IgnoreCase) != 0)
            o_SGMLSettingsFile.v_Set(o_Data.c_str());
        }
      }
      RegCloseKey(h_Key);
    }
  }

  v_ReadKey("MT!", u"MT!");
  v_ReadKey("ALIGN!", u"ALIGN!;PARVOL!");
  v_ReadList(m_an_SourceLanguages, sao_ListKeys[0]);
  v_ReadList(m_an_TargetLanguages, sao_ListKeys[1]);
}

// Writes every number and text of the tables, those still at their defaults included, so a refused
// value is replaced in the profile by the one the object holds. The language lists are not
// written.
void CT_LV_Settings::v_Write() const
{
  // The numbers of "Last Session" first, then "Options", then "Tools".
  for (const char* qccz_Section : {sqccz_LastSession, sqccz_Options, sqccz_Tools})
    for (const st_NumberKey& so_Key : sao_NumberKeys)
    {
      if (std::string_view(so_Key.qccz_Section) != qccz_Section)
        continue;
      // The replacement below needs the value to be 0 still. If recognition was switched on again
      // after the suspension, the 1 is written as it stands.
      uint32_t n_Value = so_Key.pf_Get(*this);
      // Recognition switched off only because the link failed at start-up
      // keeps its stored value.
      if (m_b_TermRecognitionSuspended && std::string_view(so_Key.qccz_Key) == "TermRecognition" && n_Value == 0)
        n_Value = static_cast<uint32_t>(m_i_StoredTermRecognition);
      CT_AppProfile::sb_WriteProfileInt(qccz_Section, so_Key.qccz_Key, n_Value);
    }
  // The user id is written as UTF-16 text, so every name reads back as it was.
  CT_LV_Settings& o_This = const_cast<CT_LV_Settings&>(*this);
  for (const char* qccz_Key : {"ShortDate", "LongDate", "TimeStyle", "ConcordanceTM", "LogFile", "HTMLSettingsFile",
                               "SGMLSettingsFile", "Userid", "MT!", "ALIGN!"})
  {
    const st_TextKey& so = so_TextKey(qccz_Key);
    CT_AppProfile::sb_WriteProfileString(so.qccz_Section, so.qccz_Key, so.pf_Field(o_This));
  }
}

// Turns a list such as "0x409; 1031" into language ids. The words are handled from last to first,
// so this text gives 1031, 1033. Duplicates are kept, and words that name no language are dropped
// without an error.
std::vector<unsigned> CT_LV_Settings::san_ParseLanguageList(std::u16string_view o_Text)
{
  std::vector<std::u16string_view> ao_Words;
  size_t n_Start = 0;
  // The loop runs one step past the end, which acts as a final separator and closes the last word.
  for (size_t n = 0; n <= o_Text.size(); ++n)
    if (n == o_Text.size() || o_Text[n] == u' ' || o_Text[n] == u',' || o_Text[n] == u';')
    {
      // Separators in a row, as in "; ", leave no empty word between them.
      if (n > n_Start)
        ao_Words.push_back(o_Text.substr(n_Start, n - n_Start));
      n_Start = n + 1;
    }
  std::vector<unsigned> an_Ids;
  for (auto it = ao_Words.rbegin(); it != ao_Words.rend(); ++it)
  {
    unsigned n_Id = 0;
    // A word that fails as a number is tried as a language name; n_Id is still 0 then, because the
    // parser writes its result only on success.
    if (!sb_ParseNumber(*it, &n_Id))
    {
      unsigned n_Primary = 0, n_Sub = 0;
      if (CT_Language::sb_GetLanguages(*it, &n_Primary, &n_Sub))
        n_Id = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
    }
    // Zero stands for "not recognised", so a literal 0 in the list is dropped as well.
    if (n_Id != 0)
      an_Ids.push_back(n_Id);
  }
  return an_Ids;
}

// An empty list sets no limit and allows every language. That also holds for a stored list in
// which no word was recognised.
bool CT_LV_Settings::b_IsLanguageAllowed(unsigned n_LanguageID, bool b_Source) const
{
  const std::vector<unsigned>& an_List = b_Source ? m_an_SourceLanguages : m_an_TargetLanguages;
  return an_List.empty() || sb_Contains(an_List, n_LanguageID);
}

// Here an empty list matches no language, unlike in b_IsLanguageAllowed.
bool CT_LV_Settings::b_IsAddSpaceLanguage(unsigned n_LanguageID) const
{
  return sb_Contains(m_an_AddSpaceLanguages, n_LanguageID);
}

bool CT_LV_Settings::b_IsRemoveSpaceLanguage(unsigned n_LanguageID) const
{
  return sb_Contains(m_an_RemoveSpaceLanguages, n_LanguageID);
}

// Asks the profile at each call, with the number in decimal as the key name; the object keeps no
// copy.
void CT_LV_Settings::v_GetLastDirectory(CT_String* pco_Out, unsigned n_Key) const
{
  CT_AppProfile::sv_GetProfileString(pco_Out, sqccz_LastDirectories, std::to_string(n_Key).c_str());
}

// Stores the folder part of a file path, at once and not at destruction.
void CT_LV_Settings::v_SetLastDirectory(const CT_String& o_Path, unsigned n_Key)
{
  CT_UString o_Folder;
  o_Folder.v_Set(&o_Path);
  const size_t n_Slash = o_Folder.o_GetText().rfind(u'/');
  // The last slash stays: "/data/tm/a.txt" is stored as "/data/tm/". A path without a slash is
  // stored as an empty text.
  o_Folder.vv_Truncate(n_Slash == std::u16string_view::npos ? 0 : n_Slash + 1);
  CT_AppProfile::sb_WriteProfileString(sqccz_LastDirectories, std::to_string(n_Key).c_str(), &o_Folder);
}

// A filter never stored reads as 0. Negative values survive the trip through the unsigned profile
// number: -1 is stored as 0xFFFFFFFF and cast back to -1.
int CT_LV_Settings::i_GetLastFilter(unsigned n_Key) const
{
  return static_cast<int>(CT_AppProfile::sn_GetProfileInt(sqccz_LastFilter, std::to_string(n_Key).c_str(), 0));
}

void CT_LV_Settings::v_SetLastFilter(unsigned n_Key, int i_Value)
{
  CT_AppProfile::sb_WriteProfileInt(sqccz_LastFilter, std::to_string(n_Key).c_str(), static_cast<uint32_t>(i_Value));
}

// Any non-zero argument is stored as 1, directly in the profile, so no settings object has to
// exist when it is read back.
void CT_LV_Settings::v_SetLocalizedWordBasic(int b_Localized)
{
  CT_AppProfile::sb_WriteProfileInt(sqccz_LastSession, "LocalizedWordBasic", b_Localized != 0 ? 1 : 0);
}

int CT_LV_Settings::sb_GetLocalizedWordBasic()
{
  return CT_AppProfile::sn_GetProfileInt(sqccz_LastSession, "LocalizedWordBasic", 0) != 0 ? 1 : 0;
}

// An empty path clears the setting. A path that does not exist raises error 50009 and leaves the
// earlier choice in place, so the caller has to look at the error manager to learn of it.
void CT_LV_Settings::v_SetConcordanceTM(const CT_String& o_Path)
{
  if (o_Path.vb_IsEmpty())
  {
    m_o_ConcordanceTM.vv_Clear();
    return;
  }
  if (!CT_FileSystem::sb_IsExistent(o_Path))
  {
    CT_UString o_Shown;
    o_Shown.v_Set(&o_Path);
    sv_RaiseAppError(50009, o_Shown.qcuz_GetString());
    QLX_ADD_LOCATION();
    return;
  }
  m_o_ConcordanceTM.v_Set(&o_Path);
}

// Keeps the searched texts newest first and without repeats. The comparison is exact, so texts
// that differ in case are separate entries.
void CT_LV_Settings::v_AddConcordanceString(const CT_String& o_Text)
{
  CT_UString o_New;
  o_New.v_Set(&o_Text);
  auto it = std::find_if(m_ao_ConcordanceHistory.begin(), m_ao_ConcordanceHistory.end(),
                         [&](const CT_UString& o) { return o.o_GetText() == o_New.o_GetText(); });
  // The old copy goes before the size is tested; otherwise repeating a text in a full history
  // would also push out the oldest entry.
  if (it != m_ao_ConcordanceHistory.end())
    m_ao_ConcordanceHistory.erase(it);
  // Makes room for one: a full history shrinks to the limit less one, and the insertion below
  // brings it back to the limit.
  if (m_ao_ConcordanceHistory.size() >= sn_MaxConcordanceHistory)
    m_ao_ConcordanceHistory.resize(sn_MaxConcordanceHistory - 1);
  m_ao_ConcordanceHistory.insert(m_ao_ConcordanceHistory.begin(), std::move(o_New));
}

// Applies the same cut as v_Read, so an id that has been set is no longer than one that has been
// read.
void CT_LV_Settings::v_SetUserID(const CT_String& o_UserID)
{
  m_o_UserID.v_Set(&o_UserID);
  sv_Cut(m_o_UserID, sn_MaxUserID);
}

void CT_LV_Settings::v_SuspendTermRecognition()
{
  // A second call would find the 0 set by the first and save that as the user's choice, so the
  // value is kept on the first call only.
  if (!m_b_TermRecognitionSuspended)
    m_i_StoredTermRecognition = i_TermRecognition;
  m_b_TermRecognitionSuspended = true;
  i_TermRecognition = 0;
}

// Returns the folder of the running executable with its final slash, or an empty text when it
// cannot be found, so a file name can be appended directly.
std::u16string CT_LV_Settings::so_GetProgramFolder()
{
  char ac_Path[PATH_MAX];
  const ssize_t i_Length = readlink("/proc/self/exe", ac_Path, sizeof ac_Path);
  // readlink adds no terminator and cuts a long path silently. A result that fills the whole
  // buffer may be such a cut path and is given up.
  if (i_Length <= 0 || static_cast<size_t>(i_Length) >= sizeof ac_Path)
    return u"";
  std::string_view o_Path(ac_Path, static_cast<size_t>(i_Length));
  // Without a slash, rfind returns npos, and adding 1 wraps to 0, which leaves an empty folder.
  o_Path = o_Path.substr(0, o_Path.rfind('/') + 1);
  const CT_UString o_Folder(o_Path, CT_CodePage::sn_Utf8);
  return std::u16string(o_Folder.o_GetText());
}

// Lists every key with its present value as text and the origin noted by v_Read: numbers first,
// then texts, then language lists. A value changed since the read still shows its old origin.
std::vector<CT_LV_Settings::st_Line> CT_LV_Settings::ao_Describe() const
{
  auto eo_Origin = [this](const char* qccz_Section, const char* qccz_Key) {
    const std::string o_Key = so_OriginKey(qccz_Section, qccz_Key);
    for (const auto& [o, eo] : m_ao_Origins)
      if (o == o_Key)
        return eo;
    return es_Default;
  };
  auto o_Digits = [](uint64_t n) {
    const std::string o = std::to_string(n);
    return std::u16string(o.begin(), o.end());
  };
  std::vector<st_Line> ao_Lines;
  for (const st_NumberKey& so_Key : sao_NumberKeys)
  {
    const uint32_t n_Value = so_Key.pf_Get(*this);
    // The fields come back as unsigned bit patterns, so only the rows marked as signed are
    // examined for a minus: 0xFFFFFFFD in "X" is shown as -3.
    const bool b_Negative = so_Key.b_Signed && static_cast<int32_t>(n_Value) < 0;
    std::u16string o_Value(b_Negative ? u"-" : u"");
    // Negating in 64 bits matters for the smallest 32-bit number, whose positive counterpart
    // 2147483648 does not fit an int32_t.
    o_Value +=
      o_Digits(b_Negative ? static_cast<uint64_t>(-static_cast<int64_t>(static_cast<int32_t>(n_Value))) : n_Value);
    ao_Lines.push_back(
      {so_Key.qccz_Section, so_Key.qccz_Key, o_Value, eo_Origin(so_Key.qccz_Section, so_Key.qccz_Key)});
  }
  CT_LV_Settings& o_This = const_cast<CT_LV_Settings&>(*this);
  for (const st_TextKey& so : sao_TextKeys)
    ao_Lines.push_back({so.qccz_Section, so.qccz_Key, std::u16string(so.pf_Field(o_This)->o_GetText()),
                        eo_Origin(so.qccz_Section, so.qccz_Key)});
  // Must follow the order of sao_ListKeys, since the loop below pairs the two by index.
  const std::vector<unsigned>* aan_Lists[] = {&m_an_SourceLanguages, &m_an_TargetLanguages, &m_an_AddSpaceLanguages,
                                              &m_an_RemoveSpaceLanguages};
  for (size_t n = 0; n < std::size(sao_ListKeys); ++n)
  {
    std::u16string o_Value;
    for (unsigned n_Id : *aan_Lists[n])
    {
      if (!o_Value.empty())
        o_Value += u',';
      // The ids appear in decimal and in the order of the parsed vector, which is the reverse of
      // the stored text.
      o_Value += o_Digits(n_Id);
    }
    ao_Lines.push_back({sao_ListKeys[n].qccz_Section, sao_ListKeys[n].qccz_Key, o_Value,
                        eo_Origin(sao_ListKeys[n].qccz_Section, sao_ListKeys[n].qccz_Key)});
  }
  return ao_Lines;
}

// Hands a TM the penalties and the user names they apply to. The TM must not be null. The names
// are split at semicolons, so the default "ALIGN!;PARVOL!" names two alignment users.
void CT_LV_Settings::v_GivePenalties(CT_TranslationMemory* pco_TM) const
{
  pso_GetPenalties(pco_TM->pso_GetPenalties());
  pco_TM->v_SetPenaltyUsers(&o_MTUsers, CT_TranslationMemory::sn_PenaltyMachineTranslation, 1, u';');
  pco_TM->v_SetPenaltyUsers(&o_AlignUsers, CT_TranslationMemory::sn_PenaltyAlignment, 0, u';');
}
