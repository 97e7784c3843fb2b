// The TM setup sheet, its page base and the apply step after OK.
#include "Dialogs/SheetTMSetup.h"

#include "Dialogs/SheetTMSetupAccess.h"
#include "Dialogs/SheetTMSetupFields.h"
#include "Dialogs/SheetTMSetupFonts.h"
#include "Dialogs/SheetTMSetupGeneral.h"
#include "Dialogs/SheetTMSetupNonTranslatable.h"
#include "Dialogs/SheetTMSetupSegmentation.h"
#include "Dialogs/SheetTMSetupSubstitutions.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Shell/LumivarServer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstring>
#include <string>

namespace
{
// Taken from the WM_APP range, which Windows leaves to applications, so it does not clash with
// system or common control messages.
constexpr UINT sn_RunScript = WM_APP + 41;

// Gives each page class a function of one and the same type, so that makers of different classes
// fit into one array.
template <class T>
std::unique_ptr<CT_SheetTMSetupPage> spo_Make()
{
  return std::make_unique<T>();
}

// The order must be that of et_Tab, since the index is both the tab number and the place in
// m_apo_Pages. The array is not const because sv_SetPageMaker replaces entries, which affects the
// sheets built afterwards.
std::array<CT_SheetTMSetup::pf_MakePage, CT_SheetTMSetup::es_TabCount> sapf_Makers = {
  &spo_Make<CT_PageGeneral>,       &spo_Make<CT_PageTMFields>,          &spo_Make<CT_PageTMFonts>,
  &spo_Make<CT_PageSubstitutions>, &spo_Make<CT_PageSegmentationRules>, &spo_Make<CT_PageNonXlatableText>,
  &spo_Make<CT_PageAccessRights>};
}  // namespace

// ---- the page base

CT_SheetTMSetupPage::CT_SheetTMSetupPage(UINT n_Template)
  : CT_FrameworkDialog<CPropertyPage>(0, n_Template), m_n_Template(n_Template)
{
  m_psp.dwFlags |= PSP_HASHELP;
}

// The template number doubles as the help topic, so each page has its own topic without further
// code.
BOOL CT_SheetTMSetupPage::OnNotify(WPARAM w, LPARAM l, LRESULT* pi_Result)
{
  const auto* pcso = reinterpret_cast<const NMHDR*>(l);
  if (pcso->code == PSN_HELP)
  {
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(m_n_Template);
    return TRUE;
  }
  return CT_FrameworkDialog<CPropertyPage>::OnNotify(w, l, pi_Result);
}

// Keeps pointers and copies nothing: the sheet and the context must outlive the page's use.
// v_Build calls this before any window exists, so vv_Open can already rely on the TM.
void CT_SheetTMSetupPage::v_Attach(CT_SheetTMSetup* pco_Sheet, const st_TMSetupContext* pcso_Context)
{
  m_pco_Sheet = pco_Sheet;
  m_pcso_Context = pcso_Context;
  m_pco_TM = pcso_Context->pco_TM;
}

BOOL CT_SheetTMSetupPage::OnInitDialog()
{
  const BOOL b = CT_FrameworkDialog<CPropertyPage>::OnInitDialog();
  vv_Open();
  vv_Validate();
  // Posted and not called, so that the script starts from the message loop, after the
  // initialisation has returned.
  if (m_pco_Sheet != nullptr && m_pco_Sheet->TESTING_ONLY_f_Script)
    PostMessageW(m_hWnd, sn_RunScript, 0, 0);
  return b;
}

BOOL CT_SheetTMSetupPage::OnSetActive()
{
  const BOOL b = CT_FrameworkDialog<CPropertyPage>::OnSetActive();
  vv_Validate();
  return b;
}

// Checks all pages and not just this one. The sheet asks its pages in turn, so with a check of its
// own page alone an earlier page would already have stored its edits when a later one refuses.
// FALSE keeps the sheet open.
BOOL CT_SheetTMSetupPage::OnApply()
{
  if (m_pco_Sheet != nullptr && !m_pco_Sheet->b_CheckAll())
    return FALSE;
  return CT_FrameworkDialog<CPropertyPage>::OnApply();
}

int CT_SheetTMSetupPage::vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message != sn_RunScript || m_pco_Sheet == nullptr || !m_pco_Sheet->TESTING_ONLY_f_Script)
    return CT_Dialog::vb_OtherMessage(n_Message, w, l);
  // Taken out and cleared before the run, as pages first shown by the script itself go through
  // OnInitDialog and would otherwise post it again. Moving alone need not leave the source empty,
  // hence the explicit null.
  const auto f_Script = std::move(m_pco_Sheet->TESTING_ONLY_f_Script);
  m_pco_Sheet->TESTING_ONLY_f_Script = nullptr;
  f_Script(*m_pco_Sheet);
  return 1;
}

void CT_SheetTMSetupPage::v_SetValid(bool b_Valid)
{
  m_b_Valid = b_Valid;
  if (m_pco_Sheet != nullptr)
    m_pco_Sheet->v_UpdateOk();
}

void CT_SheetTMSetupPage::v_StatusVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args)
{
  // Without a context or reporter the message is dropped before any text is loaded.
  if (m_pcso_Context == nullptr || m_pcso_Context->pco_Reporter == nullptr)
    return;
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVaList(&o_Text, CT_Dialog::sh_GetTextModule(sh_LV_TextModule(n_StringID), n_StringID),
                                     n_StringID, o_Args);
  m_pcso_Context->pco_Reporter->v_ShowText(n_StringID, o_Text, n_Mode, n_Duration);
}

void CT_SheetTMSetupPage::v_ClearStatus()
{
  if (m_pcso_Context != nullptr && m_pcso_Context->pco_Reporter != nullptr)
    m_pcso_Context->pco_Reporter->v_ClearMessage();
}

std::u16string CT_SheetTMSetupPage::o_GetText(int i_Id, unsigned n_Maximum) const
{
  const HWND h = ::GetDlgItem(m_hWnd, i_Id);
  const int i_Length = GetWindowTextLengthW(h);
  std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
  GetWindowTextW(h, reinterpret_cast<WCHAR*>(o.data()), i_Length + 1);
  // GetWindowTextLengthW may report more than the text really has, so the length is counted again
  // up to the null and then limited: of 14 characters with n_Maximum 10, the first 10 remain.
  o.resize(std::min<size_t>(std::char_traits<char16_t>::length(o.c_str()), n_Maximum));
  return o;
}

void CT_SheetTMSetupPage::v_SetText(int i_Id, std::u16string_view o_Text)
{
  // A string_view need not end in a null, which SetDlgItemTextW requires, so the text is copied
  // first.
  const std::u16string o(o_Text);
  SetDlgItemTextW(m_hWnd, i_Id, reinterpret_cast<const WCHAR*>(o.c_str()));
}

void CT_SheetTMSetupPage::v_Enable(int i_Id, bool b_Enable)
{
  ::EnableWindow(::GetDlgItem(m_hWnd, i_Id), b_Enable ? TRUE : FALSE);
}

std::u16string CT_SheetTMSetupPage::o_GetListText(int i_Id, int i_Index) const
{
  const LRESULT i_Length = n_Send(i_Id, LB_GETTEXTLEN, static_cast<WPARAM>(i_Index), 0);
  // An index outside the list gives LB_ERR, which would otherwise be taken as a length; the caller
  // gets an empty text.
  if (i_Length == LB_ERR)
    return {};
  std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
  n_Send(i_Id, LB_GETTEXT, static_cast<WPARAM>(i_Index), reinterpret_cast<LPARAM>(o.data()));
  o.resize(static_cast<size_t>(i_Length));
  return o;
}

// ---- the sheet

void CT_SheetTMSetup::sv_SetPageMaker(et_Tab eo_Tab, pf_MakePage pf_Make)
{
  // at() throws for a tab outside the array. A null maker leaves the tab out of the sheet.
  sapf_Makers.at(eo_Tab) = pf_Make;
}

CT_SheetTMSetup::CT_SheetTMSetup(const st_TMSetupContext* pcso_Context, const WCHAR* qcuz_Caption, CWnd* pco_Parent,
                                 UINT n_StartPage)
  : CPropertySheet(qcuz_Caption, pco_Parent, n_StartPage)
{
  v_Build(pcso_Context);
}

namespace
{
// A TM without a file yields an empty path in the caption. The context and its TM must be set,
// since both are used before the sheet exists.
std::u16string so_Caption(const st_TMSetupContext* pcso_Context, UINT n_CaptionID)
{
  CT_UString o_Path;
  if (const CT_WinFile* pcco_File = pcso_Context->pco_TM->pcco_GetFile())
    CT_FileSystem::sv_MakeDisplayString(&o_Path, pcco_File->o_GetPath(), CT_SheetTMSetup::sn_CaptionPathLength);
  CT_UString o_Caption;
  CT_LoadString::sv_LoadStringVA(&o_Caption, CT_Dialog::sh_GetResource(), n_CaptionID, o_Path.qcuz_GetString());
  return std::u16string(o_Caption.o_GetText());
}
}  // namespace

CT_SheetTMSetup::CT_SheetTMSetup(const st_TMSetupContext* pcso_Context, UINT n_CaptionID, CWnd* pco_Parent,
                                 UINT n_StartPage)
  : CPropertySheet(reinterpret_cast<const WCHAR*>(so_Caption(pcso_Context, n_CaptionID).c_str()), pco_Parent,
                   n_StartPage)
{
  v_Build(pcso_Context);
}

CT_SheetTMSetup::~CT_SheetTMSetup() = default;

void CT_SheetTMSetup::v_Build(const st_TMSetupContext* pcso_Context)
{
  m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  for (unsigned n = 0; n < es_TabCount; ++n)
  {
    if (sapf_Makers[n] == nullptr)
      continue;
    m_apo_Pages[n] = sapf_Makers[n]();
    m_apo_Pages[n]->v_Attach(this, pcso_Context);
    // AddPage keeps the bare pointer; the page stays owned by m_apo_Pages and must live as long as
    // the sheet uses it.
    AddPage(m_apo_Pages[n].get());
  }
}

void CT_SheetTMSetup::v_UpdateOk()
{
  if (m_hWnd == nullptr)
    return;
  bool b_All = true;
  // Pages left out are null, and pages never shown hold no edits, so neither can block OK. One
  // invalid page among those made is enough to disable the button.
  for (const auto& po : m_apo_Pages)
    if (po && po->b_IsMade() && !po->b_IsValid())
      b_All = false;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), b_All ? TRUE : FALSE);
}

// Unlike v_UpdateOk, which goes by the last known state, this validates afresh. The loop does not
// stop at the first invalid page, so each made page is brought up to date.
bool CT_SheetTMSetup::b_CheckAll()
{
  bool b_All = true;
  for (const auto& po : m_apo_Pages)
    if (po && po->b_IsMade())
    {
      po->vv_Validate();
      b_All = b_All && po->b_IsValid();
    }
  return b_All;
}

// ---- after OK

bool b_ApplyTMSetup(CT_TranslationMemory* pco_TM, const CT_UString* pcco_Rules, unsigned n_KnownAttributes,
                    CT_RTF_Segmentator* pco_Segmentator, CT_LumivarServer* pco_Server, CT_TMSet* pco_Set,
                    CT_LV_Error* pco_Reporter)
{
  // Each step below runs only while no error is pending. An error already pending on entry
  // therefore skips the writing and leads straight to the reopening.
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  if (!ro_Errors.b_IsPending() && pco_Segmentator != nullptr)
    pco_TM->v_SetupSegmentator(pco_Segmentator, pcco_Rules);
  if (!ro_Errors.b_IsPending())
    pco_TM->v_WriteSetup(n_KnownAttributes);
  if (!ro_Errors.b_IsPending())
  {
    // The server is given the set only after the setup has been written without an error.
    if (pco_Server != nullptr && pco_Set != nullptr)
      pco_Server->v_SetTMSet(pco_Set);
    return !ro_Errors.b_IsPending();
  }
  // The edits live only in memory now, and the failed write group closed
  // the data file: report, then open the TM again as it was opened, so that
  // memory holds what the files hold and no later write (closing, a logon)
  // stores half of the edits. The file's own superuser password opens it.
  auto v_Report = [&] {
    if (pco_Reporter != nullptr)
      pco_Reporter->v_ShowError();
    else
      ro_Errors.v_HoldError();
  };
  v_Report();
  // Read before vv_Close, so that the TM can be reopened at the level it had.
  const int i_Level = pco_TM->i_GetOpenedLevel();
  pco_TM->vv_Close();
  // Cleared after it was reported: left pending, it would make the test below skip v_Open.
  ro_Errors.v_ClearError();
  // Replaces the edited setup in memory by the record of the file, so the password used below is
  // the stored one and not one just typed.
  pco_TM->v_ReadSetupRecord();
  if (!ro_Errors.b_IsPending())
  {
    const st_TMSetup* pcso = pco_TM->pcso_GetSetup();
    // The array may be filled to its last byte without a null, so the length is bounded by its
    // size.
    const CT_CString o_Password(
      std::string(pcso->ac_SuperuserPassword, strnlen(pcso->ac_SuperuserPassword, sizeof pcso->ac_SuperuserPassword)));
    pco_TM->v_Open(i_Level, &o_Password);
  }
  // A second report, this time for an error from reading the setup record or from opening.
  if (ro_Errors.b_IsPending())
    v_Report();
  // Also false after a successful reopening, because the edits were not stored.
  return false;
}
