// CT_LV_TMHold: the TM held across translation units (TMHold.h).
#include "GUI/Batch/TMHold.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/LockQueue.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/TranslationMemory.h"

#include <sys/stat.h>
#include <utility>

void CT_LV_TMHold::v_BeforeUnit(CT_TranslationMemory* pco_TM, bool b_Store)
{
  if (m_pco_TM != nullptr || pco_TM == nullptr || pco_TM->pcco_GetDataFile() == nullptr)
    return;
  QLX_RETURN_IF_ERROR();
  // A damaged fuzzy index is read without it: the lookups then do without
  // fuzzy hits, as they do unheld.
  const bool b_Matrix = pco_TM->pcco_GetMatrix() != nullptr && !pco_TM->b_IsIndexDamaged();
  // A TM that may not be written refuses each store itself (50001), as
  // without the hold: it is held for reading.
  b_Store = b_Store && pco_TM->i_GetOpenedLevel() > CT_TranslationMemory::si_LevelReadOnly;
  if (b_Store)
    pco_TM->v_BeginStoreGroup();
  else
    pco_TM->vv_Lock(CT_DatabaseFile::et_LockRead, b_Matrix ? 1 : 0, 1);
  QLX_RETURN_IF_ERROR();
  m_pco_TM = pco_TM;
  m_b_Store = b_Store;
  m_b_Matrix = b_Matrix;
  m_n_Units = 0;
  ++m_n_Takes;
  m_o_Taken = m_o_Looked = CT_Clock::now();
  if (m_o_Queue.empty())
    m_o_Queue = CT_LockQueue::so_QueuePath(
      CT_WinFile::so_GetSystemPath(pco_TM->pcco_GetDataFile()->vpcco_GetFile()->o_GetPath()));
}

bool CT_LV_TMHold::b_AfterUnit()
{
  if (m_pco_TM == nullptr)
    return true;
  ++m_n_Units;
  const bool b_GroupDone =
    m_b_Store && (m_n_Units >= sn_GroupUnits || CT_Clock::now() - m_o_Taken >= std::chrono::milliseconds(sn_GroupMs));
  return !(b_GroupDone || b_SomeoneWaits()) || b_Release();
}

bool CT_LV_TMHold::b_Release()
{
  CT_TranslationMemory* pco_TM = std::exchange(m_pco_TM, nullptr);
  if (pco_TM == nullptr)
    return true;
  const CT_SavedError o_Saved;
  if (m_b_Store)
  {
    pco_TM->v_EndStoreGroup();
    // The commit failed: none of the group's units is stored, and that is
    // the error told, over a unit's own.
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return false;
  }
  else
    pco_TM->vv_Unlock(m_b_Matrix ? 1 : 0, 1);
  // The unit's failure, when there was one, is the error told; else the
  // unlock's.
  o_Saved.v_Restore();
  return true;
}

bool CT_LV_TMHold::b_SomeoneWaits()
{
  const CT_Clock::time_point o_Now = CT_Clock::now();
  if (o_Now - m_o_Looked < std::chrono::milliseconds(sn_LookEveryMs))
    return false;
  m_o_Looked = o_Now;
  struct stat so_Stat;
  return ::stat(m_o_Queue.c_str(), &so_Stat) == 0;
}
