/*
 * Loads the shared automata from the resource file within one open and close, and frees them on
 * destruction.
 */
#include "Foundation/Lingua/LinguisticTools/LinguisticResourcesInt.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"

CT_LinguisticResources::CT_LinguisticResources(std::string o_Path)
  : m_po_File(std::make_unique<CT_ResourceFile>(std::move(o_Path)))
{
  CT_ErrorManager* const pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!m_po_File->b_Open())
  {
    pco_Errors->v_ClearError();
    return;
  }
  for (unsigned t = 0; t < sn_Automata; ++t)
  {
    CT_Buffer o_Buffer;
    // An unreadable or empty entry skips only its own slot, which stays null; slot 3, for
    // instance, is read from 0x100003.
    if (!m_po_File->b_Read(sn_AutomatonBase + t, &o_Buffer) || o_Buffer.b_IsEmpty())
      continue;
    CT_CompiledFSA* pco_FSA = new CT_CompiledFSA;
    if (pco_FSA && pco_FSA->b_SetBuffer(&o_Buffer))
    {
      m_apco_FSAs[t] = pco_FSA;
      continue;
    }
    // A rejected automaton was never stored in its slot, so the destructor would not free it.
    delete pco_FSA;
    pco_Errors->v_ClearError();
  }
  m_po_File->v_Close();
}

CT_LinguisticResources::~CT_LinguisticResources()
{
  for (CT_FSA*& pco_FSA : m_apco_FSAs)
  {
    delete pco_FSA;
    pco_FSA = nullptr;
  }
}
