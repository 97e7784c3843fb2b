/*
 * Runs hooks from constructors and destructors, skipping null ones. A module table is walked
 * forwards at construction and backwards at destruction, from the caller's array both times.
 */
#include "Platform/Basis/Core/Init.h"

CT_Init::CT_Init(pf_Hook pf_Init) : m_pf_Init(pf_Init)
{
  if (m_pf_Init != nullptr)
    m_pf_Init();
}

CT_Init::CT_Init(const char*, const char*, pf_Hook pf_Init) : CT_Init(pf_Init) {}

CT_Exit::CT_Exit(const char* qccz_ClassName, const char* qccz_FunctionName, pf_Hook pf_Exit)
  : m_qccz_ClassName(qccz_ClassName), m_qccz_FunctionName(qccz_FunctionName), m_pf_Exit(pf_Exit)
{
}

CT_Exit::~CT_Exit()
{
  if (m_pf_Exit != nullptr)
    m_pf_Exit();
}

CT_ModuleStartup::CT_ModuleStartup(const char* qccz_Module, const st_StartupHook* pst_Hooks, size_t n_Count)
  : m_qccz_Module(qccz_Module), m_pst_Hooks(pst_Hooks), m_n_Count(n_Count)
{
  for (size_t i = 0; i < m_n_Count; ++i)
    if (m_pst_Hooks[i].pf_Init != nullptr)
      m_pst_Hooks[i].pf_Init();
}

CT_ModuleStartup::~CT_ModuleStartup()
{
  // The old value is compared before it is lowered, so three hooks run as 2, 1, 0 and a zero count
  // skips the body.
  for (size_t i = m_n_Count; i-- > 0;)
    if (m_pst_Hooks[i].pf_Exit != nullptr)
      m_pst_Hooks[i].pf_Exit();
}
