// The Trademark check dialog (ToolsTrademark.h).
#include "Dialogs/ToolsTrademark.h"

#include "GUI/Batch/TrademarkCheck.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <string>

namespace
{
// Offers the terminology program's indexes in two combo boxes and runs the check with the chosen
// pair. b_ListIndexes fills both boxes in the program's own numbering, so a selection can be
// turned back into an index number by its position alone. That must happen before a job file's
// section is read, since vb_JobSelectIndex looks names up in the boxes. Both the start button and
// the posted start end in v_Check, which passes the choices to the job and runs it.
constexpr unsigned sn_Caption = 4092;
constexpr unsigned sn_MessageSeconds = 8;

// Compares one char16_t at a time. The size check comes first because std::equal reads as many
// characters from b as a has.
bool sb_SameNoCase(std::u16string_view a, std::u16string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return CT_CharMappings::su_ToLower(x) == CT_CharMappings::su_ToLower(y);
         });
}
}  // namespace

CT_DialogTrademarkCheck::CT_DialogTrademarkCheck(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error,
                                                 CT_TMSet* pco_TMSet, CT_GlossariaInterface* pco_Glossaria,
                                                 const CT_JobFile* pcco_JobFile)
  : CT_DialogTools("TrademarkChecker", h_Instance, h_Parent, pco_TMSet->pco_GetMainTM(), pcco_JobFile),
    m_po_Job(std::make_unique<CT_LV_TrademarkCheck>(pco_Error, m_pco_Settings, pco_TMSet, pco_Glossaria)),
    m_pco_Glossaria(pco_Glossaria)
{
  v_SetJob(m_po_Job.get());
  v_SetStrings(4091, 4110, 4093, 4094);
}

CT_DialogTrademarkCheck::~CT_DialogTrademarkCheck()
{
  // Cleared first, as the base still exists after the job is gone.
  m_pco_Job = nullptr;
  m_po_Job.reset();
}

int CT_DialogTrademarkCheck::vb_InitDialog()
{
  CT_DialogTools::vb_InitDialog();
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // Without a TM there is no source language to name, and the title stays as it is.
  if (m_pco_TM != nullptr)
  {
    const std::u16string o_Language = CT_LanguageNames::so_GetLanguage(m_pco_TM->n_GetSourcePrimary());
    SetWindowTextW(m_h_Dialog, o_Format(sn_Caption, o_Language.c_str()).c_str());
  }
  // Both boxes start checked; a job file's section sets them anew further down.
  CheckDlgButton(m_h_Dialog, sn_PerFile, BST_CHECKED);
  CheckDlgButton(m_h_Dialog, sn_PerJob, BST_CHECKED);

  if (!b_ListIndexes())
  {
    // Unattended, nobody would read the message: the caller gets the error.
    if (m_pcco_JobFile != nullptr)
      EndDialog(m_h_Dialog, 0);
    else
      v_DisplayError(sn_MessageSeconds);
    return 1;
  }
  n_Send(sn_Trademarks, CB_SETCURSEL, 0, 0);
  // Position 1 is the second index. If only one is listed, CB_SETCURSEL clears the selection and
  // i_SelectedIndex then gives 0.
  n_Send(sn_ApprovedWords, CB_SETCURSEL, 1, 0);
  if (m_pcco_JobFile == nullptr)
    return 1;
  st_TrademarkJob so_Job;
  if (!m_pcco_JobFile->b_CheckReadable() || !sb_ReadTrademarkSection(*m_pcco_JobFile, this, &so_Job))
  {
    EndDialog(m_h_Dialog, 0);
    return 1;
  }
  CheckDlgButton(m_h_Dialog, sn_PerFile, so_Job.b_PerFile ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_h_Dialog, sn_PerJob, so_Job.b_PerJob ? BST_CHECKED : BST_UNCHECKED);
  v_PostStart();
  return 1;
}

bool CT_DialogTrademarkCheck::b_ListIndexes()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (m_pco_Glossaria == nullptr)
  {
    sv_RaiseAppError(CT_GlossariaInterface::es_NotLoaded);
    QLX_ADD_LOCATION();
    return false;
  }
  // A failed connection shows only as a pending error, so that is checked before the first
  // request.
  m_pco_Glossaria->v_Connect();
  if (pco_Errors->b_IsPending())
    return false;
  // The terminology program numbers its indexes from 1 without gaps; the
  // walk ends at the first number it does not know.
  for (unsigned n = 1; n <= sn_MaxIndexes; ++n)
  {
    std::u16string o_Reply;
    // Two requests per index: the first selects number n, the second asks for the selected one's
    // name. A failed request or the reply "gl_no" ends the walk, and sn_MaxIndexes bounds it in
    // any case.
    if (!m_pco_Glossaria->b_RequestText(u"gl_setindex#" + so_Decimal(n), &o_Reply) || o_Reply == u"gl_no")
      break;
    if (!m_pco_Glossaria->b_RequestText(u"gl_getindexname", &o_Reply))
      break;
    // Each name goes into both boxes, so index n is added as their nth entry.
    for (const unsigned n_List : {sn_Trademarks, sn_ApprovedWords})
      n_Send(static_cast<int>(n_List), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Reply.c_str()));
  }
  m_pco_Glossaria->v_Disconnect();
  // Running out of indexes is the normal end; only a pending error makes the listing fail. Empty
  // boxes alone do not.
  return !pco_Errors->b_IsPending();
}

// Selects the first entry that equals the name regardless of case. If none does, the selection is
// left alone and the result is false.
bool CT_DialogTrademarkCheck::vb_JobSelectIndex(bool b_Approved, const std::u16string& o_Name)
{
  const int i_List = static_cast<int>(b_Approved ? sn_ApprovedWords : sn_Trademarks);
  const LRESULT i_Count = n_Send(i_List, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    const LRESULT i_Length = n_Send(i_List, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // One extra character for the terminating null that CB_GETLBTEXT writes: a name of 5 needs 6.
    // An error length of -1 counts as 0. The resize below drops the null again, or the comparison
    // by size would never match.
    std::u16string o_Entry(static_cast<size_t>(std::max<LRESULT>(i_Length, 0)) + 1, u'\0');
    n_Send(i_List, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o_Entry.data()));
    o_Entry.resize(static_cast<size_t>(std::max<LRESULT>(i_Length, 0)));
    if (sb_SameNoCase(o_Entry, o_Name))
    {
      n_Send(i_List, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  return false;
}

int CT_DialogTrademarkCheck::i_SelectedIndex(unsigned n_List) const
{
  // Turns the box's position from 0 into the program's number from 1: the first entry gives 1.
  // With nothing selected CB_GETCURSEL returns -1, so the result is 0.
  return static_cast<int>(n_Send(static_cast<int>(n_List), CB_GETCURSEL, 0, 0)) + 1;
}

int CT_DialogTrademarkCheck::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  switch (n_Id)
  {
  case sn_Start:
    v_Check();
    return 1;
  case sn_Help:
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_HelpContext);
    return 1;
  default:
    return CT_DialogTools::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

void CT_DialogTrademarkCheck::v_Check()
{
  // The options are read at the start, so the job gets the boxes as they stand now, whether a user
  // or the job file set them.
  m_po_Job->v_SetOptions(i_SelectedIndex(sn_Trademarks), i_SelectedIndex(sn_ApprovedWords),
                         IsDlgButtonChecked(m_h_Dialog, sn_PerFile) == BST_CHECKED,
                         IsDlgButtonChecked(m_h_Dialog, sn_PerJob) == BST_CHECKED);
  v_Run();
  if (m_pcco_JobFile != nullptr)
    v_EndJobFile();
}

void CT_DialogTrademarkCheck::vv_ShowCounts(const CT_LV_Counter* pcco_Counter)
{
  const auto* pcco = dynamic_cast<const CT_LV_TrademarkCheckCounter*>(pcco_Counter);
  // Each kind has its own control, numbered from sn_FirstCount in the order of m_an_Job. A null
  // counter or one of another kind shows zeros.
  for (unsigned n = 0; n < CT_LV_TrademarkCheckCounter::es_Kinds; ++n)
    v_SetText(sn_FirstCount + n, so_Decimal(pcco != nullptr ? pcco->m_an_Job[n] : 0));
}

void CT_DialogTrademarkCheck::vv_EnableControls(int b_Enable)
{
  CT_DialogTools::vv_EnableControls(b_Enable);
  v_Enable(sn_Trademarks, b_Enable != 0);
  v_Enable(sn_ApprovedWords, b_Enable != 0);
}
