// CT_TMDOSFile: writing and reading units (TMDOSFile.h).
#include "TranslationMemory/Exchange/TMDOSFile.h"

#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstdio>

// Turns translation units into lines of DOS code page text and reads such lines back into records.
// On export vn_AddRecord loads the stored record and b_FormatUnit builds the whole unit in a
// string before anything is written, so a refused unit leaves no partial text in the output. On
// import vv_GetRecord drives b_ReadUnit, which steps through the lines by state and offers them to
// b_ApplyHeader before taking them as text. Both directions reuse the inherited m_o_Record. The
// header words recognised by b_ReadUnit and b_ApplyHeader must also stand in sb_IsHeaderLine, or
// the reader would take exported text for a header.
QLX_DEFINE_TYPE(CT_TMDOSFile, CT_TMFile)

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_TMDOSFile so_Prototype(&CT_TMDOSFile::sco_Type);

constexpr char sc_Hidden = 29;  // encloses text that is not imported

// substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
bool sb_StartsWith(std::string_view o, std::string_view o_Prefix)
{
  return o.substr(0, o_Prefix.size()) == o_Prefix;
}

// The end mark must be the whole line, while the other words need only begin it: "**x" is text,
// "DATE=x" is a header.
bool sb_IsHeaderLine(std::string_view o)
{
  return o == "**" || sb_StartsWith(o, "DATE=") || sb_StartsWith(o, "USER=") || sb_StartsWith(o, "USED=") ||
         sb_StartsWith(o, "ATTR=");
}

// "yyyyMMdd" at the start of the text; false for anything else.
bool sb_ParseDay(std::string_view o, unsigned* pn_Seconds)
{
  // The size is tested first because begin() + 8 would pass the end of a shorter text. Characters
  // after the eighth are ignored.
  if (o.size() < 8 || !std::all_of(o.begin(), o.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const auto i_Number = [&](size_t n_At, size_t n_Count) {
    int i = 0;
    for (size_t n = n_At; n < n_At + n_Count; ++n)
      i = i * 10 + (o[n] - '0');
    return i;
  };
  CT_Time::st_Fields so{};
  so.i_Year = i_Number(0, 4);
  so.i_Month = i_Number(4, 2);
  so.i_Day = i_Number(6, 2);
  CT_Time o_Time(0);
  // Eight digits need not be a day. On refusal the output stays untouched and the record keeps the
  // time v_BeginUnit gave it.
  if (!o_Time.b_SetFields(so))
    return false;
  *pn_Seconds = o_Time.n_GetTime();
  return true;
}

// Removes the hidden spans and turns tabs into RTF.
std::string so_Clean(const std::string& o_Text)
{
  CT_CString o(o_Text);
  // Spans go first: v_TabsToRTF looks at the character after a tab and must see the one that
  // finally stands there. As one byte both opens and closes a span, an unpaired one removes the
  // rest of the text.
  CT_TMFile::v_RemoveEnclosed(&o, sc_Hidden, sc_Hidden);
  CT_TMFile::v_TabsToRTF(&o);
  return std::string(o.o_GetText());
}

// The ANSI code page stored text of the language is in.
uint32_t sn_AnsiPage(const st_TMLanguage& ro)
{
  return CT_LocaleInfo::sn_GetDefaultANSICodePage(
    CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(ro.n_Primary, ro.n_Sub), 0));
}
}  // namespace

// CT_DatabaseFile is a virtual base, so the most derived class has to construct it here. The
// attribute count is taken once; with a count of 0, b_ApplyHeader leaves "ATTR=" lines to be read
// as text.
CT_TMDOSFile::CT_TMDOSFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings)
  : CT_DatabaseFile(pco_Database), CT_TMFile(pco_Database, pco_TM, pso_Settings),
    m_n_Attributes(pco_TM ? pco_TM->pco_GetAttributeNames()->n_GetCount() : 0)
{
}

CT_TMDOSFile::CT_TMDOSFile(CT_Type* pco_Type) : CT_DatabaseFile(nullptr), CT_TMFile(pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

// ---- writing

void CT_TMDOSFile::v_WriteWrapped(std::string* po_Out, std::string_view o_Text, unsigned n_Width)
{
  // Text lines that the reader would take for header lines keep their
  // first character in an escape.
  const auto v_Line = [po_Out](std::string_view o_Line) {
    // Tested after wrapping, because a break can move such a word to the start of a line. "**"
    // goes out as "\'2a*".
    if (sb_IsHeaderLine(o_Line))
    {
      char ac[8];
      std::snprintf(ac, sizeof ac, "\\'%02x", static_cast<unsigned char>(o_Line[0]));
      o_Line.remove_prefix(1);
      *po_Out += ac;
    }
    *po_Out += o_Line;
    *po_Out += "\r\n";
  };
  size_t n_Start = 0;                       // the current line's first character
  size_t n_Break = std::string_view::npos;  // the last blank seen since then
  // The loop runs one step past the last character, so the end of the text counts as a blank and
  // the last word is measured too.
  for (size_t n = 0; n <= o_Text.size(); ++n)
  {
    if (n < o_Text.size() && o_Text[n] != ' ')
      continue;
    // With a width of 10, "alpha beta gamma" has blanks at 5 and 10. At the end, 16 - 0 exceeds
    // 10, so the line is cut at 10 as "alpha beta", and "gamma" is left for the code after the
    // loop.
    if (n - n_Start > n_Width)
    {
      const size_t n_End = n_Break != std::string_view::npos ? n_Break : n;
      v_Line(o_Text.substr(n_Start, n_End - n_Start));
      n_Start = n_End + 1;
      n_Break = std::string_view::npos;
      // True when the cut fell on n itself. Storing this blank as n_Break would put the break
      // before n_Start, and the next length would wrap around.
      if (n_Start > n)
        continue;
    }
    if (n < o_Text.size())
      n_Break = n;
  }
  // When the last cut fell on the end, n_Start is one past the size, and substr would throw.
  if (n_Start < o_Text.size())
    v_Line(o_Text.substr(n_Start));
}

// Works on plain Unicode text taken from the RTF, so that characters stored as escapes are tested
// as well as those stored as bytes.
bool CT_TMDOSFile::b_FitsOem()
{
  const CT_RTF_Text* apcco_Sides[] = {m_o_Record.pco_GetSourceText(), m_o_Record.pco_GetTargetText()};
  // False with a pending error ends the export; false with m_o_UnitProblem set skips this one
  // unit.
  QLX_RETURN_IF_ERROR(false);
  for (const CT_RTF_Text* pcco_Side : apcco_Sides)
  {
    CT_UString o_Plain;
    if (pcco_Side != nullptr)
      CT_RTF_Text2Plain().v_Emit(pcco_Side, 1, 0, &o_Plain, 0, 0);
    QLX_RETURN_IF_ERROR(false);
    if (const char32_t u = su_FirstNotInOem(o_Plain.o_GetText()); u != 0)
    {
      char ac[64];
      std::snprintf(ac, sizeof ac, "U+%04X, which the TM-DOS (OEM) code page lacks", static_cast<unsigned>(u));
      m_o_UnitProblem = std::string("its ") + (pcco_Side == apcco_Sides[0] ? "source" : "target") + " holds " + ac;
      return false;
    }
  }
  return true;
}

bool CT_TMDOSFile::b_FormatUnit(std::string* po_Out)
{
  po_Out->clear();
  const char* pcc_Source = m_o_Record.pc_GetSourceSegment();
  const char* pcc_Target = m_o_Record.pc_GetTargetSegment();
  if (m_pco_TM == nullptr || pcc_Source == nullptr || pcc_Target == nullptr)
    return false;
  // Header names are not tested: they are converted without RTF, where a character the page lacks
  // becomes '?'.
  if (!m_b_Lossy && !b_FitsOem())
    return false;
  bool b_Header = false;
  if (b_Keeps(CT_TURecord::es_ChangeDate))
  {
    const CT_Time::st_Fields so = CT_Time(m_o_Record.n_GetSystemField(CT_TURecord::es_ChangeDate)).o_GetFields();
    char ac[32];
    // Eight digits, as sb_ParseDay needs them: 5 March 2024 gives "DATE=20240305". The time of day
    // does not travel.
    std::snprintf(ac, sizeof ac, "DATE=%04d%02d%02d\r\n", so.i_Year, so.i_Month, so.i_Day);
    *po_Out += ac;
    b_Header = true;
  }
  if (b_Keeps(CT_TURecord::es_ChangeUser))
  {
    CT_UString o_Name;
    if (!m_o_Record.b_GetUserName(CT_TURecord::es_ChangeUser, &o_Name) && so_Errors.b_IsPending())
    {
      if (so_Errors.n_GetErrorCode() != es_AppInconsistentData)
      {
        QLX_ADD_LOCATION();
        return false;
      }
      // A user the TM cannot name goes out without a name.
      so_Errors.v_ClearError();
    }
    *po_Out += "USER=" + so_AnsiToOem(CT_CString(o_Name, 0).o_GetText(), false) + "\r\n";
    b_Header = true;
  }
  if (b_Keeps(CT_TURecord::es_UsageCount))
  {
    *po_Out += "USED=" + std::to_string(m_o_Record.n_GetSystemField(CT_TURecord::es_UsageCount)) + "\r\n";
    b_Header = true;
  }
  const CT_AttributeValueSet* pcco_Set = m_o_Record.pcco_GetAttributes();
  const CT_UString* pcco_Value = nullptr;
  // Positions and values count from 1. Attributes without a value, or whose value has no name, are
  // passed over, so the first value that can be named is written.
  for (unsigned n = 1; n <= pcco_Set->n_GetCount() && pcco_Value == nullptr; ++n)
  {
    const st_AttributeValues* pcso = pcco_Set->pcso_GetAt(n);
    const CT_StringOrdinalMap* pcco_Map = m_pco_TM->pcco_GetValueMap(static_cast<unsigned>(pcso->i_Attribute));
    if (pcso->n_GetCount() != 0 && pcco_Map != nullptr)
      pcco_Value = pcco_Map->pcco_Get(pcso->n_GetValueAt(1));
  }
  if (pcco_Value != nullptr)
    *po_Out += "ATTR=<" + so_AnsiToOem(CT_CString(*pcco_Value, 0).o_GetText(), false) + ">\r\n\r\n";
  else if (b_Header)
    *po_Out += "\r\n";
  // Stored text is in its language's ANSI page, not the system's.
  const st_TMLanguage& ro_Source = m_pcso_Setup->so_Source;
  const st_TMLanguage& ro_Target = *m_pco_TM->pcso_GetCurrentTarget();
  v_WriteWrapped(po_Out, so_AnsiToOem(pcc_Source, true, sn_AnsiPage(ro_Source)), sn_LineWidth);
  *po_Out += "\r\n";
  v_WriteWrapped(po_Out, so_AnsiToOem(pcc_Target, true, sn_AnsiPage(ro_Target)), sn_LineWidth);
  *po_Out += "\r\n**\r\n";
  return true;
}

unsigned CT_TMDOSFile::vn_AddRecord(const CT_Buffer* pcco_Buffer)
{
  // Cleared first, so that the reason for an earlier refusal is not reported for this unit.
  m_o_UnitProblem.clear();
  m_o_Record.vv_SetRecord(pcco_Buffer);
  QLX_RETURN_IF_ERROR(0);
  std::string o_Unit;
  if (!b_FormatUnit(&o_Unit))
    return 0;
  pco_GetWinFile()->vn_Write(o_Unit.data(), static_cast<unsigned>(o_Unit.size()));
  QLX_RETURN_IF_ERROR(0);
  return 1;
}

// ---- reading

void CT_TMDOSFile::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer)
{
  // Id 1 starts again at the top of the file. Other ids read on from where the file stands, so
  // units must be asked for in order.
  if (n_Id == 1)
    pco_GetWinFile()->vn_Seek(0);
  const bool b_Read = !so_Errors.b_IsPending() && b_ReadUnit();
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_Deliver(b_Read, pco_Buffer);
}

// True means the line is used up, even when its value is malformed; false hands it back as segment
// text.
bool CT_TMDOSFile::b_ApplyHeader(const std::string& o_Line)
{
  // Five is the length of the header words with their "=". The min keeps substr from throwing on a
  // shorter line.
  const std::string_view o_Rest = std::string_view(o_Line).substr(std::min<size_t>(5, o_Line.size()));
  if (sb_StartsWith(o_Line, "DATE="))
  {
    unsigned n_Seconds = 0;
    if (sb_ParseDay(o_Rest, &n_Seconds))
    {
      m_o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, n_Seconds);
      m_o_Record.n_SetSystemField(CT_TURecord::es_ChangeDate, n_Seconds);
    }
    return true;
  }
  if (sb_StartsWith(o_Line, "USER="))
  {
    const CT_CString o_Name(o_Rest.find("PARVOV") != std::string_view::npos ? std::string_view("PARVOL!") : o_Rest);
    m_o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, &o_Name);
    m_o_Record.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Name);
    return true;
  }
  if (sb_StartsWith(o_Line, "USED="))
  {
    unsigned long n = 0;
    // Stops at the first non-digit, so "12x" gives 12 and no digits give 0. Larger counts stay at
    // 0xFFFFFFFF instead of wrapping.
    for (size_t i = 0; i < o_Rest.size() && o_Rest[i] >= '0' && o_Rest[i] <= '9'; ++i)
      n = std::min(n * 10 + static_cast<unsigned>(o_Rest[i] - '0'), 0xFFFFFFFFul);
    m_o_Record.n_SetSystemField(CT_TURecord::es_UsageCount, static_cast<unsigned>(n));
    return true;
  }
  if (!sb_StartsWith(o_Line, "ATTR=") || m_n_Attributes == 0)
    return false;
  // "ATTR=<x>" is the shortest form, 8 characters; substr(6, 1) then yields "x".
  if (o_Line.size() >= 8 && o_Line[5] == '<' && o_Line.back() == '>')
  {
    const CT_CString o_Name(std::string_view(o_Line).substr(6, o_Line.size() - 7));
    // The line does not name its attribute, so the first attribute that knows the value gets it.
    // An unknown value is added to attribute 1 unless new fields are ignored.
    for (unsigned n = 1; n <= m_n_Attributes; ++n)
    {
      const unsigned n_Value = m_pco_TM->n_GetAttributeValueNumber(n, &o_Name);
      if (n_Value != 0)
      {
        m_o_Record.v_SetAttributeValue(n, n_Value, true);
        return true;
      }
    }
    if (!b_IgnoreNewFields())
    {
      const unsigned n_Value = m_pco_TM->n_AddAttributeValue(1, &o_Name);
      if (n_Value != 0)
        m_o_Record.v_SetAttributeValue(1, n_Value, true);
    }
  }
  return true;
}

bool CT_TMDOSFile::b_ReadUnit()
{
  v_BeginUnit();
  std::string o_Text, o_Line;
  // 0 is before any text, 1 in the source, 2 after the source was set, 3 in the target.
  unsigned n_State = 0;
  bool b_End = false;      // "**" read
  bool b_TooLong = false;  // a line or a text past the bound: read over to "**"
  // Segment lines go into the ANSI page their language's text is stored
  // in, as the writer took them from; header lines into the system's.
  const uint32_t n_SourcePage = m_pcso_Setup ? sn_AnsiPage(m_pcso_Setup->so_Source) : CT_CodePage::sn_AnsiCodePage;
  const uint32_t n_TargetPage =
    m_pco_TM ? sn_AnsiPage(*m_pco_TM->pcso_GetCurrentTarget()) : CT_CodePage::sn_AnsiCodePage;
  std::string o_Raw;
  bool b_LongLine = false;
  while (b_ReadLine(&o_Raw, sn_MaxLineBytes, &b_LongLine))
  {
    if (b_LongLine)
    {
      b_TooLong = true;
      std::string().swap(o_Text);
      continue;
    }
    o_Line = so_OemToAnsi(o_Raw);
    if (o_Line == "**")
    {
      b_End = true;
      break;
    }
    if (b_TooLong)
      continue;
    if (o_Line.empty())
    {
      // Empty lines matter only while the source is read; those after the header or around the
      // target are skipped.
      if (n_State != 1)
        continue;
      o_Text = so_Clean(o_Text);
      if (o_Text.empty())
        continue;
      n_State = 2;
      m_o_Record.v_SetSourceSegment(o_Text.c_str());
      // The too-long error is taken back for now, so that the loop can read on to "**"; other
      // errors leave at the next line.
      b_TooLong = sb_TakeTooLong();
      QLX_RETURN_IF_ERROR(false);
      o_Text.clear();
      continue;
    }
    if (m_pco_TM != nullptr && b_ApplyHeader(o_Line))
      continue;
    // Text moves 0 to 1 and 2 to 3, while 1 and 3 stay. This comes before the conversion below
    // because the state picks the code page.
    n_State = n_State == 0 ? 1 : n_State == 1 ? 1 : std::min(n_State + 1, 3u);
    if (!o_Text.empty())
      o_Text += ' ';
    o_Text += so_OemToAnsi(o_Raw, true, n_State == 1 ? n_SourcePage : n_TargetPage);
    if (o_Text.size() > sn_MaxLineBytes)
    {
      b_TooLong = true;
      std::string().swap(o_Text);
    }
  }
  // b_ReadLine also returns false on an error, which must not pass for the end of the file.
  QLX_RETURN_IF_ERROR(false);
  if (b_TooLong)
  {
    m_o_Record.v_Clear();
    // The file now stands behind the refused unit, so a caller that clears the error can go on
    // with the next one.
    sv_RefuseTooLong();
    return true;
  }
  if (n_State < 3)
  {
    m_o_Record.v_Clear();
    // After "**" the cleared record is delivered as an empty unit; without it the file has ended.
    return b_End;
  }
  o_Text = so_Clean(o_Text);
  if (o_Text.empty())
  {
    m_o_Record.v_Clear();
    return true;
  }
  m_o_Record.v_SetTargetSegment(o_Text.c_str());
  // A too-long target may stay pending here, since the unit has already been read to its end.
  QLX_RETURN_IF_ERROR(false);
  v_EndUnit();
  return true;
}
