// CT_TranslationMemory: a global change applied to one TU with its index
// entries (TranslationMemory.h).
#include "Foundation/Database/Matrix/DatabaseMatrix.h"
#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

// Changes one TU and keeps the fuzzy index and the identity index in step with its source text.
// The record applies the changes itself and hands back a new source only when the source is
// affected; without one, storing the record is enough. With one, b_ReplaceSource swaps the index
// entries before the record is stored. Each path takes its own write lock and releases it after a
// failure as well.
bool CT_TranslationMemory::b_ApplyGlobalChanges(CT_TURecord* pco_TU, CT_TURecord* pco_Changes)
{
  if (!b_IsChangeAllowed(pco_TU))
  {
    sv_RaiseAppError(es_AppNoWritePermission);
    QLX_ADD_LOCATION();
    return false;
  }
  CT_CString o_NewSource;
  // False without a pending error is also possible, so a caller must look at the error state to
  // tell a failure from a TU that was not changed.
  if (!pco_TU->b_GlobalChange(pco_Changes, &o_NewSource))
  {
    QLX_RETURN_IF_ERROR(false);
    return false;
  }
  QLX_RETURN_IF_ERROR(false);
  // An empty new source means the text the indexes are built from is the same, so their entries
  // stay valid.
  if (o_NewSource.vn_GetLength() == 0)
  {
    vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
    QLX_RETURN_IF_ERROR(false);
    pco_TU->vv_Update();
    // The error state is read before the unlock, which has to run in either case.
    const bool b_Failed = CT_ErrorManager::spco_ErrorManager->b_IsPending();
    vv_Unlock(0, 0);
    if (b_Failed)
      QLX_ADD_LOCATION();
    return !b_Failed;
  }
  vv_Lock(CT_DatabaseFile::et_LockWrite, 1, 1);
  QLX_RETURN_IF_ERROR(false);
  const bool b_Done = b_ReplaceSource(pco_TU, &o_NewSource);
  vv_Unlock(1, 1);
  if (!b_Done)
    QLX_ADD_LOCATION();
  return b_Done && !CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

// Expects the caller to hold the write lock. Either index may be absent and is then skipped.
bool CT_TranslationMemory::b_ReplaceSource(CT_TURecord* pco_TU, const CT_String* pcco_NewSource)
{
  CT_DatabaseMatrix* pco_Matrix = pcco_GetMatrix();
  CT_IdentityMap* pco_Identity = pcco_GetIdentityMap();
  const unsigned n_Reference = pco_TU->n_GetReference();
  const unsigned n_OldRow = pco_TU->vn_GetMatrixRow();
  // These tokens and the row number belong to the old source and are needed to remove its row, so
  // the TU gets its new source only at the end.
  const CT_TokenArray* pcco_OldTokens = pco_TU->pcco_GetSourceTokens();
  // A copy of the key, taken while the TU still holds the old source; the identity entry is
  // deleted under it further down.
  const CT_UString o_OldKey(*static_cast<const CT_UString*>(pco_TU->vpcco_GetIdentityKey()));
  QLX_RETURN_IF_ERROR(false);
  // The new source is indexed first: a source that gives no features
  // (32013) leaves the TU as it was, under its old source and entries.
  CT_TURecord o_New(pco_TU);
  o_New.vv_SetRecord(pco_TU->pcco_GetRecord());
  o_New.v_SetSourceSegment(pcco_NewSource);
  QLX_RETURN_IF_ERROR(false);
  const uint32_t n_NewRow = pco_Matrix ? pco_Matrix->vn_Add(o_New.pcco_GetSourceTokens(), n_Reference) : 0;
  QLX_RETURN_IF_ERROR(false);
  if (pco_Matrix != nullptr)
  {
    // Both rows exist for a moment, under the same reference. The old one goes only now that the
    // new one is known to be filed.
    pco_Matrix->vv_Delete(pcco_OldTokens, n_OldRow);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      // Keep one row: the old one stays, the new one goes.
      CT_ErrorManager::spco_ErrorManager->v_HoldError();
      pco_Matrix->vv_Delete(o_New.pcco_GetSourceTokens(), n_NewRow);
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      sv_RaiseAppError(es_AppInconsistentData);
      QLX_ADD_LOCATION();
      return false;
    }
  }
  if (pco_Identity != nullptr)
  {
    // The reference number stays the same; it only moves from the old key to the new one.
    pco_Identity->v_DeleteReference(&o_OldKey, n_Reference);
    QLX_RETURN_IF_ERROR(false);
    pco_Identity->v_AddReference(o_New.vpcco_GetIdentityKey(), n_Reference);
    QLX_RETURN_IF_ERROR(false);
  }
  // The TU itself changes last, once the index steps have succeeded, and is stored with the new
  // row number so that a later deletion finds its row.
  pco_TU->v_SetSourceSegment(pcco_NewSource);
  pco_TU->vv_SetMatrixRow(n_NewRow);
  pco_TU->vv_Update();
  QLX_RETURN_IF_ERROR(false);
  return true;
}
