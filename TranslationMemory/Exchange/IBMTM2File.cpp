// CT_IBMTM2File: reading units (IBMTM2File.h).
#include "TranslationMemory/Exchange/IBMTM2File.h"

#include "Foundation/Text/RTF/Write/Emit.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/TranslationMemory.h"

QLX_DEFINE_TYPE(CT_IBMTM2File, CT_TMFile)

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Constructing this object registers it as the type's prototype; it has no database.
CT_IBMTM2File so_Prototype(&CT_IBMTM2File::sco_Type);

bool sb_StartsWith(std::string_view o, std::string_view o_Prefix)
{
  // substr stops at the end of the text, so a line shorter than the prefix simply compares
  // unequal.
  return o.substr(0, o_Prefix.size()) == o_Prefix;
}

template <class C>
std::basic_string_view<C> so_Trim(std::basic_string_view<C> o, bool b_Tabs)
{
  const auto b_Trim = [b_Tabs](C c) { return c == ' ' || (b_Tabs && c == '\t'); };
  while (!o.empty() && b_Trim(o.front()))
    o.remove_prefix(1);
  while (!o.empty() && b_Trim(o.back()))
    o.remove_suffix(1);
  return o;
}

// Decimal seconds since 1970; false when the text holds no number.
bool sb_ParseSeconds(std::string_view o, int64_t* pi_Seconds)
{
  o = so_Trim(o, true);
  // Twelve digits at most keep the sum below far within 64 bits.
  if (o.empty() || o.size() > 12)
    return false;
  int64_t i = 0;
  for (char c : o)
  {
    if (c < '0' || c > '9')
      return false;
    i = i * 10 + (c - '0');
  }
  *pi_Seconds = i;
  return true;
}
}  // namespace

CT_IBMTM2File::CT_IBMTM2File(CT_Database* pco_Database, CT_TranslationMemory* pco_TM,
                             st_TMExchangeSettings* pso_Settings)
  : CT_DatabaseFile(pco_Database), CT_TMFile(pco_Database, pco_TM, pso_Settings)
{
}

CT_IBMTM2File::CT_IBMTM2File(CT_Type* pco_Type) : CT_DatabaseFile(nullptr), CT_TMFile(pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

// Number 1 rewinds the file and other numbers read on from the current position, so units must be
// asked for in order, starting at 1.
void CT_IBMTM2File::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer)
{
  if (n_Id == 1)
    pco_GetWinFile()->vn_Seek(0);
  // A pending error stops the reading, yet v_Deliver is still called, with false.
  const bool b_Read = !so_Errors.b_IsPending() && b_ReadUnit();
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_Deliver(b_Read, pco_Buffer);
}

// Collects lines up to the closing segment tag or the end of the file. False means no unit or an
// error; a unit that is too long gives true with an emptied record, so that it isn't taken for the
// end of the file.
bool CT_IBMTM2File::b_ReadUnit()
{
  v_BeginUnit();
  if (m_pco_TM == nullptr)
    return false;
  unsigned n_State = 0;  // 1 control, 2 source, 3 target
  bool b_Unit = false;
  m_b_TooLong = false;
  std::string o_Whole;
  bool b_LongLine = false;
  while (b_ReadLine(&o_Whole, sn_MaxLineBytes, &b_LongLine))
  {
    if (b_LongLine)
    {
      // Read over to the unit's end, whatever the line held.
      m_b_TooLong = b_Unit = true;
      // The swap gives the memory back, which clear() need not do.
      std::string().swap(m_o_Text);
      continue;
    }
    // A view into o_Whole, valid only until the next line is read into it.
    const std::string_view o_Line = so_Trim(std::string_view(o_Whole), true);
    if (sb_StartsWith(o_Line, "<Control>"))
      n_State = 1;
    else if (sb_StartsWith(o_Line, "</Control>"))
      n_State = 0;
    else if (sb_StartsWith(o_Line, "<Source>") || sb_StartsWith(o_Line, "<Target>"))
    {
      // The character after the bracket tells the tags apart. Both are 8 characters long, which is
      // why the text starts at offset 8.
      n_State = o_Line[1] == 'S' ? 2 : 3;
      b_Unit = true;
      // Drops whatever was gathered after the previous closing tag, since n_State stays on until
      // another tag changes it.
      m_o_Text.clear();
      std::string_view o_Rest = o_Line.substr(8);
      while (!o_Rest.empty() && o_Rest.front() == ' ')
        o_Rest.remove_prefix(1);
      if (!b_AddText(o_Rest, n_State == 2))
        return false;
    }
    else if (sb_StartsWith(o_Line, "</Segment>"))
      break;
    else if (n_State == 1)
      v_ApplyControlLine(o_Line);
    else if (n_State >= 2 && !b_AddText(o_Line, n_State == 2))
      return false;
  }
  // The loop also ends when reading fails, so an error must be told from the end of the file
  // before the unit is judged.
  QLX_RETURN_IF_ERROR(false);
  if (m_b_TooLong)
  {
    m_o_Record.v_Clear();
    sv_RefuseTooLong();
    return true;
  }
  v_EndUnit();
  // b_Unit is still false when the lines held neither opening tag, as with blank lines at the end
  // of the file.
  return b_Unit && !so_Errors.b_IsPending();
}

// Gathers a segment over several lines and stores it once its closing tag comes. "ab" followed by
// "cd</Source>" gives "ab cd"; text behind the tag on the same line is dropped. False means an
// error that ends the unit.
bool CT_IBMTM2File::b_AddText(std::string_view o_Rest, bool b_Source)
{
  // The rest of an overlong unit is skipped while b_ReadUnit goes on looking for its end, so the
  // next unit starts at the right line.
  if (m_b_TooLong)
    return true;
  const std::string_view o_Close = b_Source ? "</Source>" : "</Target>";
  const size_t n_Close = o_Rest.find(o_Close);
  m_o_Text += o_Rest.substr(0, n_Close);
  // Measures the text gathered so far, as many short lines can pass the limit that b_ReadLine sets
  // for one.
  if (m_o_Text.size() > sn_MaxLineBytes)
  {
    m_b_TooLong = true;
    std::string().swap(m_o_Text);
    return true;
  }
  if (n_Close == std::string_view::npos)
  {
    m_o_Text += ' ';
    return true;
  }
  if (b_SetSegment(b_Source))
    return true;
  // A failure that sb_TakeTooLong accepts marks the unit as too long and lets reading go on;
  // another failure is passed up.
  m_b_TooLong = sb_TakeTooLong();
  return m_b_TooLong;
}

// Turns the gathered bytes into stored text in this order: to Unicode, bracketed parts out, blanks
// trimmed, then written in the page of the segment's language.
bool CT_IBMTM2File::b_SetSegment(bool b_Source)
{
  unsigned n_Primary = m_pco_TM->n_GetSourcePrimary(), n_Sub = m_pco_TM->n_GetSourceSub();
  if (!b_Source)
  {
    n_Primary = m_pco_TM->pcso_GetCurrentTarget()->n_Primary;
    n_Sub = m_pco_TM->pcso_GetCurrentTarget()->n_Sub;
  }
  const bool b_FarEast = CT_Language::sb_IsFarEastLanguage(n_Primary, n_Sub);
  // Far-east texts are in their language's page, others in the OEM page;
  // the stored text is in the language's page, else the system ANSI page.
  const uint32_t n_Page =
    b_FarEast ? CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub)) : 0;
  std::u16string o_Wide;
  CT_CodePage::sb_ToUnicode(b_FarEast ? n_Page : CT_CodePage::sn_OemCodePage, m_o_Text.data(), m_o_Text.size(), o_Wide);
  m_o_Text.clear();
  CT_UString o_Text(o_Wide);
  CT_TMFile::v_RemoveEnclosed(&o_Text, u'[', u']');
  // A source keeps a leading tab, a target loses it.
  const std::u16string_view o_Trimmed = so_Trim(o_Text.o_GetText(), !b_Source);
  CT_CString o_Stored;
  o_Stored.v_SetCodePage(n_Page);
  CT_StringOutput o_Out(&o_Stored);
  size_t n_Start = 0;
  // Runs one step past the end so that the last piece is written too. "a", tab, "b" gives a, the
  // tab command, then b.
  for (size_t n = 0; n <= o_Trimmed.size(); ++n)
  {
    if (n < o_Trimmed.size() && o_Trimmed[n] != u'\t')
      continue;
    CT_RTF_Emit::sv_EmitStoredText(&o_Out, o_Trimmed.data() + n_Start, n - n_Start, n_Page);
    if (n < o_Trimmed.size())
      o_Out.vv_Append("\\tab ", 5);
    n_Start = n + 1;
  }
  if (b_FarEast)
    CT_TextActors::sv_QuoteConflictingDBCSChars(&o_Stored);
  m_o_Record.v_SetSegment(o_Stored.qccz_GetString(), n_Primary, n_Sub, true);
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// Reads the machine mark and the time from one of two layouts: items between separators, or fixed
// columns. A line that fits neither changes nothing.
void CT_IBMTM2File::v_ApplyControlLine(std::string_view o_Line)
{
  bool b_Machine = false;
  int64_t i_Seconds = 0;
  bool b_Time = false;
  if (o_Line.size() > 6 && o_Line[6] == sc_Separator)
  {
    // Items 1, 2, 3 ... between separators.
    std::string_view ao_Items[3];
    // With | for the separator, "000001|1|5000" splits into 000001, 1 and 5000: a machine unit
    // with time 5000. Missing items come out empty, and an empty time is not stored.
    std::string_view o_Rest = o_Line;
    for (std::string_view& o_Item : ao_Items)
    {
      const size_t n = o_Rest.find(sc_Separator);
      o_Item = o_Rest.substr(0, n);
      o_Rest = n == std::string_view::npos ? std::string_view() : o_Rest.substr(n + 1);
    }
    b_Machine = !ao_Items[1].empty() && ao_Items[1][0] == '1';
    b_Time = sb_ParseSeconds(ao_Items[2], &i_Seconds);
  }
  else if (o_Line.size() >= 24)
  {
    b_Machine = o_Line[7] == 1;
    // Columns 8 to 23, which the length test of 24 guarantees.
    b_Time = sb_ParseSeconds(o_Line.substr(8, 16), &i_Seconds);
  }
  else
    return;
  if (b_Machine)
  {
    const CT_CString o_User(sqccz_MachineUser);
    m_o_Record.n_SetSystemField(
      b_Keeps(CT_TURecord::es_CreationUser) ? CT_TURecord::es_CreationUser : CT_TURecord::es_ChangeUser, &o_User);
  }
  // Stored times are local seconds; the file's are UTC.
  const int64_t i_Local = i_Seconds - CT_Time::si_GetStandardOffset();
  // Checked in 64 bits before the cast: time 3000 with an offset of 3600 gives -600, which would
  // turn into a huge unsigned date, so it is left out.
  if (b_Time && i_Local >= 0 && i_Local <= int64_t(CT_Time::sn_Max))
    m_o_Record.n_SetSystemField(b_Keeps(CT_TURecord::es_CreationDate) ? CT_TURecord::es_CreationDate
                                                                      : CT_TURecord::es_ChangeDate,
                                static_cast<unsigned>(i_Local));
}
