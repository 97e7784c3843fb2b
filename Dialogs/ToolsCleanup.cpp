// The Clean up dialog (ToolsCleanup.h).
#include "Dialogs/ToolsCleanup.h"

#include "GUI/Batch/FileCleanup.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

namespace
{
// Moves the chosen update mode between settings, radio buttons and job. Initialisation checks the
// stored choice, and a job file's section then overrides it and posts the start. The start reads
// the mode back from the buttons, so both ways of working share v_CleanUp, which stores the mode,
// runs the job and, with a job file, ends the dialog.
constexpr unsigned sn_Caption = 4090;
}  // namespace

CT_TranslationMemory* CT_DialogCleanup::spco_MainTM(CT_TMSet* pco_TMSet)
{
  return pco_TMSet->pco_GetMainTM();
}

// Base and inherited settings are ready before the job member is built, so the job can take
// m_pco_Settings.
CT_DialogCleanup::CT_DialogCleanup(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                                   const CT_JobFile* pcco_JobFile)
  : CT_DialogTools(sqccz_Template, h_Instance, h_Parent, spco_MainTM(pco_TMSet), pcco_JobFile),
    m_po_Job(std::make_unique<CT_LV_FileCleanup>(pco_Error, m_pco_Settings, pco_TMSet))
{
  v_SetJob(m_po_Job.get());
  v_SetStrings(4089, 4154, 4087, 4088);
}

CT_DialogCleanup::~CT_DialogCleanup()
{
  // The base outlives this body, so it must let go of the job before the job is destroyed.
  m_pco_Job = nullptr;
  m_po_Job.reset();
}

// Here 0 and anything above 3 mean sn_DontUpdate, whereas a stored setting above 3 checks no
// button.
unsigned CT_DialogCleanup::sn_JobFileButton(uint32_t n_WhenChanged)
{
  switch (n_WhenChanged)
  {
  case 1:
    return sn_DontCleanUp;
  case 2:
    return sn_UpdateTM;
  case 3:
    return sn_UpdateDocument;
  default:
    return sn_DontUpdate;
  }
}

unsigned CT_DialogCleanup::n_CheckedMode() const
{
  if (IsDlgButtonChecked(m_h_Dialog, sn_DontUpdate) == BST_CHECKED)
    return CT_LV_FileCleanup::es_UpdateNone;
  if (IsDlgButtonChecked(m_h_Dialog, sn_UpdateTM) == BST_CHECKED)
    return CT_LV_FileCleanup::es_UpdateTM;
  if (IsDlgButtonChecked(m_h_Dialog, sn_UpdateDocument) == BST_CHECKED)
    return CT_LV_FileCleanup::es_UpdateDocument;
  return CT_LV_FileCleanup::es_NoCleanup;
}

int CT_DialogCleanup::vb_InitDialog()
{
  CT_DialogTools::vb_InitDialog();
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // A stored value outside 0..3 names no button: none is checked.
  const uint32_t n_Stored = m_pco_Settings != nullptr ? m_pco_Settings->n_CleanupChangedTranslations : 0;
  // The four button numbers follow the modes: a stored 2 checks 1179. Number 0 matches none of
  // them, so CheckRadioButton clears the whole group.
  CheckRadioButton(m_h_Dialog, sn_DontUpdate, sn_UpdateDocument,
                   n_Stored <= 3 ? static_cast<int>(sn_DontUpdate + n_Stored) : 0);
  v_SetCaption(sn_Caption, m_pco_TM);
  if (m_pcco_JobFile == nullptr)
    return 1;
  st_CleanupJob so_Job;
  if (!m_pcco_JobFile->b_CheckReadable() || !sb_ReadCleanupSection(*m_pcco_JobFile, this, &so_Job))
  {
    EndDialog(m_h_Dialog, 0);
    return 1;
  }
  // Must come before the posted start is handled, because v_CleanUp takes the mode from the
  // buttons.
  CheckRadioButton(m_h_Dialog, sn_DontUpdate, sn_UpdateDocument,
                   static_cast<int>(sn_JobFileButton(so_Job.n_WhenChanged)));
  v_PostStart();
  return 1;
}

int CT_DialogCleanup::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  switch (n_Id)
  {
  case sn_Start:
    v_CleanUp();
    return 1;
  case sn_Help:
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_HelpContext);
    return 1;
  default:
    return CT_DialogTools::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

void CT_DialogCleanup::v_CleanUp()
{
  const unsigned n_Mode = n_CheckedMode();
  // Also happens in a job file run, so the file's choice becomes the stored one.
  if (m_pco_Settings != nullptr)
    m_pco_Settings->n_CleanupChangedTranslations = n_Mode;
  m_po_Job->v_SetOptions(n_Mode);
  v_Run();
  if (m_pcco_JobFile != nullptr)
    v_EndJobFile();
}

void CT_DialogCleanup::vv_ShowCounts(const CT_LV_Counter* pcco_Counter)
{
  const auto* pcco = dynamic_cast<const CT_LV_CleanupCounter*>(pcco_Counter);
  // A null counter, or one of another kind, is passed on as three null entries.
  if (pcco == nullptr)
    v_ShowSegmentsAndWords(sn_FirstCount, {nullptr, nullptr, nullptr});
  else
    v_ShowSegmentsAndWords(sn_FirstCount, {&pcco->m_o_JobCleaned, &pcco->m_o_JobUpdated, &pcco->m_o_Job});
}

void CT_DialogCleanup::vv_EnableControls(int b_Enable)
{
  CT_DialogTools::vv_EnableControls(b_Enable);
  // Relies on the four radio buttons having consecutive numbers, 1177 to 1180.
  for (unsigned n = sn_DontUpdate; n <= sn_UpdateDocument; ++n)
    v_Enable(n, b_Enable != 0);
}
