// The Translate dialog (ToolsTranslate.h).
#include "Dialogs/ToolsTranslate.h"

#include "GUI/Batch/FileTranslate.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

namespace
{
// Carries the Translate options between the stored settings or a job file, the dialog's controls
// and the job object. Initialisation fills the controls from the settings; a job file then
// overwrites them and posts the start. The start command reads the controls back, stores the
// values and hands them to the job before it runs. The controls are thus the one source of a run's
// options, and interactive and job-file runs share the same path.
constexpr unsigned sn_Caption = 4084;
}  // namespace

// The base is constructed before the members, so its m_pco_Settings can already be passed to the
// job here. pco_TMSet is dereferenced at once for the main TM and must not be null.
CT_DialogTranslate::CT_DialogTranslate(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                                       CT_GlossariaInterface* pco_Glossaria, const CT_JobFile* pcco_JobFile)
  : CT_DialogTools("Translate", h_Instance, h_Parent, pco_TMSet->pco_GetMainTM(), pcco_JobFile),
    m_po_Job(std::make_unique<CT_LV_FileTranslate>(pco_Error, m_pco_Settings, pco_TMSet, pco_Glossaria))
{
  v_SetJob(m_po_Job.get());
  v_SetStrings(4082, 4153, 4085, 4086);
}

CT_DialogTranslate::~CT_DialogTranslate()
{
  // The base holds a plain pointer to the job that m_po_Job owns. Members are destroyed before the
  // base destructor runs, so the pointer is cleared first and the base cannot reach a deleted job.
  m_pco_Job = nullptr;
  m_po_Job.reset();
}

unsigned CT_DialogTranslate::sn_UpdateButton(uint32_t n_Mode)
{
  switch (n_Mode)
  {
  case CT_LV_FileTranslate::es_UpdateTM:
    return sn_UpdateTM;
  case CT_LV_FileTranslate::es_UpdateDocument:
    return sn_UpdateDocument;
  default:
    return sn_DontUpdate;
  }
}

unsigned CT_DialogTranslate::sn_TermButton(uint32_t n_Mode)
{
  switch (n_Mode)
  {
  case CT_LV_FileTranslate::es_TermsReplace:
    return sn_TermsReplace;
  case CT_LV_FileTranslate::es_TermsAnnotate:
    return sn_TermsInsert;
  default:
    return sn_TermsNone;
  }
}

// Job files number the choices differently from the settings: 2 means "Update &Document" here, but
// "&Update TM" in sn_UpdateButton. The two mappings are not interchangeable.
unsigned CT_DialogTranslate::sn_JobFileUpdateButton(uint32_t n_WhenChanged)
{
  switch (n_WhenChanged)
  {
  case 1:
    return sn_UpdateTM;
  case 2:
    return sn_UpdateDocument;
  default:
    return sn_DontUpdate;
  }
}

unsigned CT_DialogTranslate::n_CheckedUpdateMode() const
{
  if (IsDlgButtonChecked(m_h_Dialog, sn_DontUpdate) == BST_CHECKED)
    return CT_LV_FileTranslate::es_UpdateNone;
  if (IsDlgButtonChecked(m_h_Dialog, sn_UpdateTM) == BST_CHECKED)
    return CT_LV_FileTranslate::es_UpdateTM;
  // The third button needs no test: initialisation checks exactly one button of the group, so when
  // the first two are clear it is this one.
  return CT_LV_FileTranslate::es_UpdateDocument;
}

unsigned CT_DialogTranslate::n_CheckedTermMode() const
{
  if (IsDlgButtonChecked(m_h_Dialog, sn_TermsNone) == BST_CHECKED)
    return CT_LV_FileTranslate::es_TermsNone;
  if (IsDlgButtonChecked(m_h_Dialog, sn_TermsReplace) == BST_CHECKED)
    return CT_LV_FileTranslate::es_TermsReplace;
  return CT_LV_FileTranslate::es_TermsAnnotate;
}

int CT_DialogTranslate::vb_InitDialog()
{
  CT_DialogTools::vb_InitDialog();
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  const CT_LV_Settings* pcco = m_pco_Settings;
  // Without settings the field starts at the maximum, 100, so only full matches would count until
  // the user lowers it.
  v_RegisterNumericEditField(sn_MinMatch, sn_MinMatchMinimum, sn_MinMatchMaximum,
                             pcco != nullptr ? pcco->n_TranslateMinMatch : sn_MinMatchMaximum, sn_Start);
  // A valid value enables the guarded button; there is nothing to start yet.
  v_Enable(sn_Start, false);
  CheckDlgButton(m_h_Dialog, sn_SegmentUnknown,
                 pcco != nullptr && pcco->i_TranslateSegmentUnknown != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(m_h_Dialog, sn_TermsNone, sn_TermsInsert,
                   static_cast<int>(sn_TermButton(pcco != nullptr ? pcco->n_TranslateTerms : 0)));
  // CheckRadioButton clears the other buttons in the id range as it checks one: a stored 3 checks
  // 1180 and clears 1177 and 1179.
  CheckRadioButton(m_h_Dialog, sn_DontUpdate, sn_UpdateDocument,
                   static_cast<int>(sn_UpdateButton(pcco != nullptr ? pcco->n_TranslateChangedTranslations : 0)));
  v_SetCaption(sn_Caption, m_pco_TM);
  if (m_pcco_JobFile == nullptr)
    return 1;
  st_TranslateJob so_Job;
  // The section is read only when the file is readable. Either failure ends the dialog before a
  // start is posted, so no run begins with settings values in place of the file's.
  if (!m_pcco_JobFile->b_CheckReadable() || !sb_ReadTranslateSection(*m_pcco_JobFile, this, &so_Job))
  {
    EndDialog(m_h_Dialog, 0);
    return 1;
  }
  CheckRadioButton(m_h_Dialog, sn_DontUpdate, sn_UpdateDocument,
                   static_cast<int>(sn_JobFileUpdateButton(so_Job.n_WhenChanged)));
  CheckRadioButton(m_h_Dialog, sn_TermsNone, sn_TermsInsert, static_cast<int>(sn_TermButton(so_Job.n_TranslateTerms)));
  // Written as typed: the field checks it and guards the start button.
  SetDlgItemInt(m_h_Dialog, sn_MinMatch, so_Job.n_MinMatch, FALSE);
  CheckDlgButton(m_h_Dialog, sn_SegmentUnknown, so_Job.b_SegmentUnknown ? BST_CHECKED : BST_UNCHECKED);
  // Posted last, because the start command takes its options from the controls filled above.
  v_PostStart();
  return 1;
}

int CT_DialogTranslate::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  switch (n_Id)
  {
  case sn_Start:
    v_Translate();
    return 1;
  case sn_Help:
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_HelpContext);
    return 1;
  default:
    return CT_DialogTools::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

void CT_DialogTranslate::v_Translate()
{
  const unsigned n_MinMatch = n_GetValue(sn_MinMatch);
  const bool b_SegmentUnknown = IsDlgButtonChecked(m_h_Dialog, sn_SegmentUnknown) == BST_CHECKED;
  const unsigned n_Update = n_CheckedUpdateMode(), n_Terms = n_CheckedTermMode();
  if (m_pco_Settings != nullptr)
  {
    // This also happens in a job-file run, so the file's choices replace the stored ones and fill
    // the controls of a later dialog on the same settings.
    m_pco_Settings->n_TranslateMinMatch = n_MinMatch;
    m_pco_Settings->i_TranslateSegmentUnknown = b_SegmentUnknown ? 1 : 0;
    m_pco_Settings->n_TranslateChangedTranslations = n_Update;
    m_pco_Settings->n_TranslateTerms = n_Terms;
  }
  m_po_Job->v_SetOptions(n_Update, n_Terms, n_MinMatch, b_SegmentUnknown);
  v_Run();
  // An interactive dialog stays open after the run so that its counts can be read; only a job-file
  // run closes it.
  if (m_pcco_JobFile != nullptr)
    v_EndJobFile();
}

void CT_DialogTranslate::vv_ShowCounts(const CT_LV_Counter* pcco_Counter)
{
  // The cast gives null both for a null counter and for one of another type; the fields are then
  // shown without counts and the terms as 0.
  const auto* pcco = dynamic_cast<const CT_LV_TranslateCounter*>(pcco_Counter);
  if (pcco == nullptr)
    v_ShowSegmentsAndWords(sn_FirstCount, {nullptr, nullptr, nullptr});
  else
    v_ShowSegmentsAndWords(sn_FirstCount, {&pcco->m_o_JobTranslated, &pcco->m_o_JobUpdated, &pcco->m_o_Job});
  v_SetText(sn_Terms, so_Decimal(pcco != nullptr ? pcco->m_n_JobTerms : 0));
}

void CT_DialogTranslate::vv_EnableControls(int b_Enable)
{
  CT_DialogTools::vv_EnableControls(b_Enable);
  // Lists the controls this dialog adds to the base's own. A new option control must be added here
  // too, or it will not follow the enabling and disabling.
  for (const unsigned n : {sn_MinMatch, sn_SegmentUnknown, sn_TermsNone, sn_TermsReplace, sn_TermsInsert, sn_DontUpdate,
                           sn_UpdateTM, sn_UpdateDocument})
    v_Enable(n, b_Enable != 0);
}
