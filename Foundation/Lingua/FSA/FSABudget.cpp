/*
 * Keeps a stage's account, where the first breach latches the failure and later size checks and
 * charges return false at once. The error is set once, as sn_StageError plus the stage:
 * compilation, 5, gives 34235.
 */
#include "Foundation/Lingua/FSA/FSABudget.h"

#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Core/ErrorManager.h"

const CT_FSABudget::st_Limits CT_FSABudget::so_Default{};

// Only the pointer to the limits is kept, so a caller's limits must outlive this object.
CT_FSABudget::CT_FSABudget(et_Stage eo_Stage, const st_Limits* pcso_Limits)
  : m_eo_Stage(eo_Stage), m_pcso_Limits(pcso_Limits ? pcso_Limits : &so_Default),
    m_b_ErrorBefore(CT_ErrorManager::spco_ErrorManager->b_IsPending())
{
}

bool CT_FSABudget::b_SetSize(uint64_t n_States, uint64_t n_Records)
{
  if (m_b_Failed)
    return false;
  if (n_States > m_pcso_Limits->n_MaxStates || n_Records > m_pcso_Limits->n_MaxRecords)
    return b_Fail();
  return true;
}

bool CT_FSABudget::b_Charge(uint64_t n_Bytes, uint64_t n_Work)
{
  if (m_b_Failed)
    return false;
  m_n_Bytes += n_Bytes;
  m_n_Work += n_Work;
  // A total equal to its limit still passes.
  if (m_n_Bytes > m_pcso_Limits->n_MaxBytes || m_n_Work > m_pcso_Limits->n_MaxWork)
    return b_Fail();
  return true;
}

bool CT_FSABudget::b_Fail()
{
  if (!m_b_Failed)
  {
    m_b_Failed = true;
    const unsigned n_Code = sn_StageError + m_eo_Stage;
    CT_ErrorManager::spco_ErrorManager->v_SetError(n_Code, CT_LinguaError::sqcuz_GetErrorMessage(n_Code, 0));
    QLX_ADD_LOCATION();
  }
  return false;
}

bool CT_FSABudget::b_Finish()
{
  // With an error already pending at the start, a new one cannot be told apart, so none is blamed
  // on this stage.
  if (!m_b_Failed && !m_b_ErrorBefore && CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    // An allocation failed inside the stage and was reported only to the
    // sticky error: the stage's result is not whole.
    m_b_Failed = true;
    QLX_ADD_LOCATION();
  }
  return !m_b_Failed;
}
