// The General page of the TM setup sheet.
#include "Dialogs/SheetTMSetupGeneral.h"

#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/StatusLine.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstring>

namespace
{
// Shows the TM's descriptive texts, dates, system fields and languages, and writes back the texts,
// an edited useable-until date and the selected target languages. Typed dates pass through
// so_ProgramDate and sb_ReadDate both when the page is validated and in OnOK, so the two agree on
// what a date is. Target rows carry a language ID as item data, from which the selection code and
// OnOK recover the primary and sub language. Targets can be added but not removed:
// v_TargetsChanged selects a deselected one again, and OnOK only adds.
constexpr unsigned sn_Arabic = 1, sn_Hebrew = 13, sn_AlwaysOffered = 54;
// Rows with a sub language below this match a target by primary language alone; see
// sb_EntryMatches.
constexpr unsigned sn_AnySubBelow = 3;
constexpr unsigned sn_DateLength = 63;

// The date forms people type besides the program's own: "31.12.2027"
// (day first, dots) and, with slashes, "12/31/2027" or "31/12/2027", each
// number of one or two digits and a four-digit year, as "2027-12-31"; any
// other text unchanged. Slashes are written month first in some countries
// and day first in others, so a slash date is read only where the numbers
// say which is the day (one above 12, or both equal): "05/06/2027" stays
// as typed and is refused as no date, never taken for the wrong month.
std::u16string so_ProgramDate(std::u16string_view o_Text)
{
  while (!o_Text.empty() && o_Text.front() == u' ')
    o_Text.remove_prefix(1);
  while (!o_Text.empty() && o_Text.back() == u' ')
    o_Text.remove_suffix(1);
  // Tries the text once per separator. The other separator is no digit and fails the pass, so
  // mixed forms such as "31.12/2027" are not converted.
  for (const char16_t u_Separator : {u'.', u'/'})
  {
    std::u16string ao_Parts[3];
    size_t n_Part = 0;
    bool b_Digits = true;
    for (const char16_t u : o_Text)
    {
      // A third separator falls through to the last branch and fails the pass, which also keeps
      // n_Part within the three parts.
      if (u == u_Separator && n_Part < 2)
        ++n_Part;
      else if (u >= u'0' && u <= u'9')
        ao_Parts[n_Part] += u;
      else
        b_Digits = false;
    }
    if (!b_Digits || n_Part != 2 || ao_Parts[0].empty() || ao_Parts[0].size() > 2 || ao_Parts[1].empty() ||
        ao_Parts[1].size() > 2 || ao_Parts[2].size() != 4)
      continue;
    bool b_DayFirst = u_Separator == u'.';
    if (u_Separator == u'/')
    {
      // The parts have at most two digits here, so the value cannot exceed 99.
      const auto si_Number = [](const std::u16string& ro) {
        int i = 0;
        for (const char16_t u : ro)
          i = i * 10 + (u - u'0');
        return i;
      };
      const int i_First = si_Number(ao_Parts[0]), i_Second = si_Number(ao_Parts[1]);
      // Ambiguous, as in "05/06/2027": leaves the loop and returns the text as typed, apart from
      // the trimmed spaces.
      if (i_First != i_Second && i_First <= 12 && i_Second <= 12)
        break;
      // "31/12/2027" is day first because 31 is above 12; "12/31/2027" is month first. With equal
      // numbers either order gives the same date.
      b_DayFirst = i_First > 12;
    }
    const std::u16string& ro_Day = b_DayFirst ? ao_Parts[0] : ao_Parts[1];
    const std::u16string& ro_Month = b_DayFirst ? ao_Parts[1] : ao_Parts[0];
    // The numbers are neither padded nor checked against the calendar: "1.2.2027" becomes
    // "2027-2-1". Whether the result is a date is decided by CT_Time::b_Set.
    return ao_Parts[2] + u'-' + ro_Month + u'-' + ro_Day;
  }
  return std::u16string(o_Text);
}

// Reads the useable-until text into the time; false when it is no date.
bool sb_ReadDate(const std::u16string& o_Text, CT_Time* pco_Time)
{
  const CT_UString o_Date(so_ProgramDate(o_Text));
  return pco_Time->b_Set(&o_Date);
}

// The setup's texts are fixed-width byte fields. strnlen stops at the field's width, so a field
// filled to its last byte without a terminator is not read beyond its end.
std::u16string so_Narrow(const char* pcc, size_t n_Width)
{
  const CT_UString o(std::string_view(pcc, strnlen(pcc, n_Width)));
  return std::u16string(o.o_GetText());
}

std::u16string so_LanguageName(unsigned n_Primary, unsigned n_Sub)
{
  std::u16string o;
  CT_LanguageNames::sv_MakeName(o, n_Primary, n_Sub);
  return o;
}
}  // namespace

// Tells whether a list row stands for a target. The row's sub language decides how strict the
// match is: row (9, 1) matches target (9, 2), but row (9, 3) matches only target (9, 3). Several
// rows can thus match one target.
bool CT_PageGeneral::sb_EntryMatches(unsigned n_Primary, unsigned n_Sub, unsigned n_TargetPrimary, unsigned n_TargetSub)
{
  return n_Primary == n_TargetPrimary && (n_Sub < sn_AnySubBelow || n_Sub == n_TargetSub);
}

// Fills the page from the setup; the target list comes last.
void CT_PageGeneral::vv_Open()
{
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  v_SetText(si_Name, so_Narrow(pcso->ac_Name, sizeof pcso->ac_Name));
  v_SetText(si_Copyright, so_Narrow(pcso->ac_Copyright, sizeof pcso->ac_Copyright));
  v_SetText(si_Description, so_Narrow(pcso->ac_Description, sizeof pcso->ac_Description));
  n_Send(si_Name, EM_LIMITTEXT, sizeof pcso->ac_Name, 0);
  n_Send(si_Copyright, EM_LIMITTEXT, sizeof pcso->ac_Copyright, 0);
  n_Send(si_Description, EM_LIMITTEXT, sizeof pcso->ac_Description, 0);
  // The two arrays run in parallel: the same index names a check box and its bit in
  // n_SystemFields.
  for (size_t n = 0; n < std::size(sai_SystemFields); ++n)
    n_Send(sai_SystemFields[n], BM_SETCHECK, (pcso->n_SystemFields & san_SystemFieldBits[n]) != 0 ? BST_CHECKED : 0, 0);
  v_SetText(si_Creator, std::u16string_view(pcso->au_Creator, std::char_traits<char16_t>::length(pcso->au_Creator)));
  CT_UString o_Time;
  CT_Time::sv_Format(&o_Time, pcso->n_CreationTime, ", ", CT_Time::sn_FORMAT_STANDARD);
  v_SetText(si_Created, o_Time.o_GetText());
  o_Time.v_Set(u"");
  // Zero means no end date and is shown as an empty field instead of being formatted as a time.
  if (pcso->n_UseableUntil != 0)
    CT_Time::sv_Format(&o_Time, pcso->n_UseableUntil, nullptr, CT_Time::sn_FORMAT_STANDARD);
  v_SetText(si_UseableUntil, o_Time.o_GetText());
  // Read back from the field with the same length limit as in OnOK, so an untouched date compares
  // equal there.
  m_o_ShownDate = o_GetText(si_UseableUntil, sn_DateLength);
  v_SetText(si_Source, so_LanguageName(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub));
  v_FillTargets();
}

// First adds the languages on offer, then selects those the TM already has as targets. A target
// whose language is not offered has no row but stays in the TM, as OnOK removes nothing.
void CT_PageGeneral::v_FillTargets()
{
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  const CT_LV_Settings* pcco_Settings = m_pcso_Context->pcco_Settings;
  for (unsigned n_Primary = 1; n_Primary <= CT_Language::sn_GetPrimaryCount(); ++n_Primary)
  {
    if (n_Primary == sn_Arabic || n_Primary == sn_Hebrew || *CT_Language::sqccz_GetLanguage(n_Primary) == '\0')
      continue;
    const unsigned n_Subs = CT_Language::sn_GetSubCount(n_Primary);
    // A language with sub languages gets a row for each, from index 1; one without gets a single
    // pass with index 0.
    for (unsigned n_Index = n_Subs == 0 ? 0 : 1; n_Index <= n_Subs; ++n_Index)
    {
      const unsigned n_Sub = CT_Language::seo_GetSubAt(n_Primary, n_Index);
      const unsigned n_Id = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
      // sn_AlwaysOffered needs no installed locale, but the settings below can still exclude it.
      // Without settings no language is excluded.
      if (n_Primary != sn_AlwaysOffered && !CT_LocaleInfo::sb_LocaleIsInstalled(n_Id))
        continue;
      if (pcco_Settings != nullptr && !pcco_Settings->b_IsLanguageAllowed(n_Id, false))
        continue;
      const CT_UString o_Name(so_LanguageName(n_Primary, n_Sub));
      n_LBAddString(si_Targets, &o_Name, n_Id);
    }
  }
  // A separate pass over the finished list, reading each row's language from its item data, so it
  // does not depend on where the rows were placed.
  const int i_Count = static_cast<int>(n_Send(si_Targets, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
  {
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(static_cast<unsigned>(n_Send(si_Targets, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)),
                                 &n_Primary, &n_Sub);
    // The source language's own row is skipped before matching; otherwise a target with the same
    // primary language could select it.
    if (n_Primary == pcso->so_Source.n_Primary && n_Sub == pcso->so_Source.n_Sub)
      continue;
    for (unsigned t = 0; t < pcso->n_Targets; ++t)
      if (sb_EntryMatches(n_Primary, n_Sub, pcso->aso_Targets[t].n_Primary, pcso->aso_Targets[t].n_Sub))
      {
        // LB_SETSEL raises no LBN_SELCHANGE, so v_TargetsChanged does not run for these
        // selections.
        n_Send(si_Targets, LB_SETSEL, TRUE, i);
        break;
      }
  }
}

// Corrects the selection after each change by the user: the TM's targets stay selected and the
// source language stays deselected. Rows are found by the name they were added under; a target
// without a row is passed over.
void CT_PageGeneral::v_TargetsChanged()
{
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  for (unsigned t = 0; t < pcso->n_Targets; ++t)
  {
    const std::u16string o_Name = so_LanguageName(pcso->aso_Targets[t].n_Primary, pcso->aso_Targets[t].n_Sub);
    const LRESULT i =
      n_Send(si_Targets, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Name.c_str()));
    if (i != LB_ERR && n_Send(si_Targets, LB_GETSEL, static_cast<WPARAM>(i), 0) == 0)
    {
      n_Send(si_Targets, LB_SETSEL, TRUE, i);
      v_Status(sn_CannotDeselect, CT_LV_StatusLine::es_ModeUrgent, 5);
    }
  }
  const std::u16string o_Source = so_LanguageName(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub);
  const LRESULT i =
    n_Send(si_Targets, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Source.c_str()));
  // Comes after the targets, so the source row ends up deselected whatever the loop above
  // selected.
  if (i != LB_ERR)
    n_Send(si_Targets, LB_SETSEL, FALSE, i);
}

bool CT_PageGeneral::b_DateIsValid() const
{
  const std::u16string o_Text = o_GetText(si_UseableUntil, sn_DateLength);
  CT_Time o_Time(0);
  // An empty field is valid and means no end date. The time read here is discarded; OnOK reads the
  // text again.
  return o_Text.empty() || sb_ReadDate(o_Text, &o_Time);
}

void CT_PageGeneral::vv_Validate()
{
  v_SetValid(b_DateIsValid());
}

int CT_PageGeneral::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (static_cast<int>(n_Id) == si_Targets && n_NotifyCode == LBN_SELCHANGE)
  {
    v_TargetsChanged();
    return 1;
  }
  if (static_cast<int>(n_Id) == si_UseableUntil && n_NotifyCode == EN_CHANGE)
  {
    // An invalid date holds a status message with the expected input mask until the text becomes
    // valid, and the page stays invalid for as long.
    const bool b_Valid = b_DateIsValid();
    if (b_Valid)
      v_ClearStatus();
    else
    {
      CT_UString o_Mask;
      CT_Time::sv_GetInputMask(&o_Mask);
      v_Status(sn_InvalidDate, CT_LV_StatusLine::es_ModeUrgent, CT_LV_StatusLine::sn_Held, o_Mask.qcuz_GetString());
    }
    v_SetValid(b_Valid);
    return 1;
  }
  return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
}

void CT_PageGeneral::OnOK()
{
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  // One byte less than the field leaves room for the terminator.
  const CT_UString o_Name(o_GetText(si_Name, sizeof pcso->ac_Name - 1));
  const CT_UString o_Copyright(o_GetText(si_Copyright, sizeof pcso->ac_Copyright - 1));
  const CT_UString o_Description(o_GetText(si_Description, sizeof pcso->ac_Description - 1));
  m_pco_TM->b_SetSetupText(CT_TranslationMemory::es_Name, &o_Name);
  m_pco_TM->b_SetSetupText(CT_TranslationMemory::es_Copyright, &o_Copyright);
  m_pco_TM->b_SetSetupText(CT_TranslationMemory::es_Description, &o_Description);
  const std::u16string o_Date = o_GetText(si_UseableUntil, sn_DateLength);
  // An unchanged text is not parsed again, so the stored time stays exactly as it was.
  if (o_Date != m_o_ShownDate)
  {
    CT_Time o_Time(0);
    // An emptied or unreadable date is stored as 0, which vv_Open shows as an empty field.
    m_pco_TM->pso_GetSetup()->n_UseableUntil = !o_Date.empty() && sb_ReadDate(o_Date, &o_Time) ? o_Time.n_GetTime() : 0;
  }
  const CT_UString o_Arial(u"Arial");
  const int i_Count = static_cast<int>(n_Send(si_Targets, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
  {
    // Deselected rows are skipped, not removed from the TM. Rows selected at opening for existing
    // targets are passed on like newly selected ones.
    if (n_Send(si_Targets, LB_GETSEL, static_cast<WPARAM>(i), 0) == 0)
      continue;
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(static_cast<unsigned>(n_Send(si_Targets, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)),
                                 &n_Primary, &n_Sub);
    m_pco_TM->b_AddTargetLanguage(n_Primary, n_Sub, &o_Arial, 1);
  }
}
