// The TM properties and target language dialogs (TMProperties.h).
#include "Dialogs/TMProperties.h"

#include "Dialogs/StatusReport.h"
#include "Dialogs/TMUsers.h"
#include "Dialogs/Viewers.h"

#include "GUI/Shell/LVText.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Text/FormatNumber.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Converts a byte field of the setup to text. strnlen stops at the first zero byte or at n_Size,
// so a field filled to its last byte, with no terminator, is not read past its end.
CT_UString so_SetupText(const char* pc_Field, size_t n_Size)
{
  const CT_CString o_Bytes(pc_Field, strnlen(pc_Field, n_Size));
  CT_UString o;
  o.v_Set(&o_Bytes);
  return o;
}
}  // namespace

// ---------------------------------------------------------------- properties

CT_DialogTMProperties::CT_DialogTMProperties(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_Dialog("TMProperties", h_Instance, h_Parent, 0), m_pco_TM(pco_TM)
{
}

// The comparison comes before the subtraction because the values are unsigned: 900 TUs after 1000
// would wrap to 4294967196 instead of giving 0.
uint32_t CT_DialogTMProperties::sn_Growth(uint32_t n_Units, uint32_t n_AtReorganisation)
{
  return n_Units > n_AtReorganisation ? n_Units - n_AtReorganisation : 0;
}

// The stricter pair of tests must come first, since whatever passes it passes the second pair too.
// With 8000 rows and a growth of 1100, 15% is 1200, so the first growth test fails; 7% is 560, so
// the second holds and the answer is "Soon", unless the columns already gave "Yes".
unsigned CT_DialogTMProperties::sn_Advice(bool b_FarEastSource, uint32_t n_Rows, uint32_t n_UsedColumns,
                                          uint32_t n_Columns, uint32_t n_Growth)
{
  // Widened to 64 bits because n_Rows * 15 would overflow 32 bits above 286331153 rows. The
  // divisions round down; 1000 columns give the limits 950 and 900.
  const uint64_t n_R = n_Rows, n_G = n_Growth, n_K = n_Columns;
  if ((!b_FarEastSource && n_UsedColumns >= n_K - n_K * 5 / 100) || (n_G > 1000 && n_G > n_R * 15 / 100))
    return sn_AdviceYes;
  if ((!b_FarEastSource && n_UsedColumns >= n_K - n_K * 10 / 100) || (n_G > 500 && n_G > n_R * 7 / 100))
    return sn_AdviceSoon;
  return sn_AdviceNo;
}

void CT_DialogTMProperties::v_SetText(unsigned n_Id, const CT_String& o_Text)
{
  // SetDlgItemTextW needs a zero-terminated UTF-16 string, whatever kind of CT_String came in. The
  // converted copy has to live until the call returns.
  CT_UString o;
  o.v_Set(&o_Text);
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Id), reinterpret_cast<const WCHAR*>(o.qcuz_GetString()));
}

void CT_DialogTMProperties::v_SetNumber(unsigned n_Id, uint64_t n_Value)
{
  std::u16string o;
  CT_FormatString::sb_FormatNumber(o, static_cast<int64_t>(n_Value), 0, 0, 3);
  v_SetText(n_Id, CT_UString(o));
}

int CT_DialogTMProperties::vb_InitDialog()
{
  // Held until vv_Unlock at the end, which must get the same 1 and 0. Failure is read from the
  // pending error, and that path returns without unlocking.
  m_pco_TM->vv_Lock(CT_MatrixDatabase::et_Lock::et_LockRead, 1, 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    sv_ReportAndClearError();
    return 1;
  }
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // The TM is named by its file set; its data file carries "tmq".
  CT_WinFile o_DataFile(*m_pco_TM->pcco_GetFile());
  // The extension is set on a local copy, so the file object of the TM keeps its name.
  if (!o_DataFile.b_HasExtension())
    o_DataFile.v_SetExtension(CT_UString(u"tmq"));
  CT_UString o_Text;
  o_DataFile.v_GetFileName(&o_Text);
  v_SetText(sn_File, o_Text);
  o_DataFile.v_GetFolder(&o_Text);
  v_SetText(sn_Location, o_Text);

  std::u16string o_Number;
  // Whole kilobytes, rounded down: 2047 bytes count as 1. The formatted number is then put into
  // the text of message sn_KBMessage.
  CT_FormatString::sb_FormatNumber(o_Number, static_cast<int64_t>(m_pco_TM->vn_GetOccupiedDiskSpace() / 1024), 0, 0, 3);
  CT_LoadString::sv_LoadStringVA(&o_Text, sh_LV_TextModule(sn_KBMessage), sn_KBMessage, o_Number.c_str());
  v_SetText(sn_Size, o_Text);
  const unsigned n_Units = m_pco_TM->n_GetTUCount();
  v_SetNumber(sn_Units, n_Units);

  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  // The version is stored in hundredths, so 305 has to read "3.05". The extra zero is for
  // remainders below 10; without it 305 would come out as "3.5".
  const std::string o_Hundredths = std::to_string(pcso->n_DatabaseVersion / 100) + "." +
                                   (pcso->n_DatabaseVersion % 100 < 10 ? "0" : "") +
                                   std::to_string(pcso->n_DatabaseVersion % 100);
  // Digits and a point are plain ASCII, so widening each char gives correct UTF-16.
  const std::u16string o_Version(o_Hundredths.begin(), o_Hundredths.end());
  CT_FormatString::sb_FormatNumber(o_Number, o_Version, 2, 1033, 3);
  v_SetText(sn_Version, CT_UString(o_Number));

  v_SetText(sn_Creator,
            CT_UString(std::u16string_view(pcso->au_Creator, std::char_traits<char16_t>::length(pcso->au_Creator))));
  CT_Time::sv_Format(&o_Text, pcso->n_CreationTime, ", ", 14);
  v_SetText(sn_Created, o_Text);
  // 0 stands for no expiry and gets its own message instead of being formatted as a date.
  if (pcso->n_UseableUntil == 0)
    sv_LV_LoadText(&o_Text, sn_NoLimitMessage);
  else
    CT_Time::sv_Format(&o_Text, pcso->n_UseableUntil, nullptr, 14);
  v_SetText(sn_Useable, o_Text);
  v_SetNumber(sn_Users, m_pco_TM->pco_GetUsers()->n_GetCount());
  // 0 means no reorganisation is recorded. The field is emptied explicitly because o_Text still
  // holds the text of an earlier field.
  if (pcso->n_ReorganisationTime == 0)
    o_Text = u"";
  else
    CT_Time::sv_Format(&o_Text, pcso->n_ReorganisationTime, ", ", 14);
  v_SetText(sn_LastReorg, o_Text);
  const uint32_t n_Growth = sn_Growth(n_Units, pcso->n_ReorganisationRows);
  v_SetNumber(sn_GrowthField, n_Growth);

  const CT_DatabaseMatrix* pcco_Matrix = m_pco_TM->pcco_GetMatrix();
  // Without a matrix the used columns count as 0. The const_cast is there only because
  // vn_GetUsedColumns cannot be called through the const pointer.
  const uint32_t n_Used = pcco_Matrix != nullptr ? const_cast<CT_DatabaseMatrix*>(pcco_Matrix)->vn_GetUsedColumns() : 0;
  // sn_Advice returns a string id, which goes straight to the text loader.
  sv_LV_LoadText(
    &o_Text, sn_Advice(m_pco_TM->b_IsSourceDBCS(), m_pco_TM->n_GetRows(), n_Used, m_pco_TM->n_GetColumns(), n_Growth));
  v_SetText(sn_AdviceField, o_Text);

  v_SetText(sn_Name, so_SetupText(pcso->ac_Name, sizeof pcso->ac_Name));
  v_SetText(sn_Copyright, so_SetupText(pcso->ac_Copyright, sizeof pcso->ac_Copyright));
  v_SetText(sn_Description, so_SetupText(pcso->ac_Description, sizeof pcso->ac_Description));
  // Unlocks only after the last read through pcso, which belongs to the TM. The report that
  // follows also takes up an error left by the reads or by the unlocking, so none stays pending
  // when the dialog shows.
  m_pco_TM->vv_Unlock(1, 0);
  sv_ReportAndClearError();
  return 1;
}

// Returns 1 for a command it handled and 0 for others. OK and Cancel both end with 1, as the
// dialog itself changes nothing. The three cases that open another dialog leave the switch by
// break to reach the shared end.
int CT_DialogTMProperties::vb_Command(unsigned n_Id, unsigned, HWND)
{
  switch (n_Id)
  {
  case IDOK:
  case IDCANCEL:
    EndDialog(m_h_Dialog, 1);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  case sn_UserList:
  {
    CT_DialogTMUsers o_Users(m_h_Instance, m_h_Dialog, m_pco_TM);
    o_Users.b_Dialog();
    break;
  }
  case sn_StyleSheet:
  {
    CT_DialogStyleSheet o_Viewer(m_h_Instance, m_h_Dialog, m_pco_TM);
    o_Viewer.b_Dialog();
    break;
  }
  case sn_FontTable:
  {
    CT_DialogFontTable o_Viewer(m_h_Instance, m_h_Dialog, m_pco_TM);
    o_Viewer.b_Dialog();
    break;
  }
  default:
    return 0;
  }
  // Reached only after a child dialog has closed; it makes Cancel the default button again.
  v_SetDefaultButton(IDCANCEL);
  return 1;
}

// ---------------------------------------------------------------- target language

CT_DialogTargetLanguage::CT_DialogTargetLanguage(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_Dialog("TargetLanguage", h_Instance, h_Parent, 0), m_pco_TM(pco_TM)
{
}

int CT_DialogTargetLanguage::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  const st_TMLanguage* pcso_Current = m_pco_TM->pcso_GetCurrentTarget();
  const unsigned n_Current = CT_Language::sn_MakeLanguageID(pcso_Current->n_Primary, pcso_Current->n_Sub);
  // The count comes from the setup, so it is capped at the array size; a larger value would read
  // past aso_Targets.
  for (unsigned n = 0; n < std::min<unsigned>(pcso->n_Targets, st_TMSetup::sn_MaxTargets); ++n)
  {
    const st_TMLanguage& ro = pcso->aso_Targets[n];
    CT_UString o_Name;
    CT_LanguageNames::sv_MakeName(&o_Name, ro.n_Primary, ro.n_Sub);
    const unsigned n_ID = CT_Language::sn_MakeLanguageID(ro.n_Primary, ro.n_Sub);
    // The language id goes in with the name, and OK reads it back as item data. The selection uses
    // the returned index, not n, so it stays right wherever the list box puts the entry.
    const unsigned n_Index = n_LBAddString(sn_List, &o_Name, n_ID);
    // By id: one language's name may begin another's.
    if (n_ID == n_Current)
      n_Send(sn_List, LB_SETCURSEL, n_Index, 0);
  }
  v_SetFocus(sn_List);
  // 0 goes with the focus set just above, following the WM_INITDIALOG convention; 1 would let
  // Windows choose the focus.
  return 0;
}

int CT_DialogTargetLanguage::vb_Command(unsigned n_Id, unsigned, HWND)
{
  switch (n_Id)
  {
  case IDOK:
  {
    // LB_GETCURSEL gives -1 when nothing is selected. OK then leaves the current target alone and
    // still ends with 1.
    const LRESULT i = n_Send(sn_List, LB_GETCURSEL, 0, 0);
    if (i >= 0)
    {
      unsigned n_Primary = 0, n_Sub = 0;
      // Splits the id back into the two parts that sn_MakeLanguageID joined in vb_InitDialog.
      CT_Language::sv_GetLanguages(static_cast<unsigned>(n_Send(sn_List, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)),
                                   &n_Primary, &n_Sub);
      m_pco_TM->b_SetCurrentTarget(n_Primary, n_Sub);
    }
    EndDialog(m_h_Dialog, 1);
    return 1;
  }
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return 0;
  }
}
