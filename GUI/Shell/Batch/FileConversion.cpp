/*
 * Classifies a document from its extension and first bytes, and refuses the one unsupported type,
 * reporting through the shared error manager.
 */
#include "GUI/Shell/Batch/FileConversion.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <vector>

unsigned CT_LV_FileConversion::n_GetFileType(const CT_String& o_File, uint64_t* pn_Size)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_WinFile o_Input(o_File);
  o_Input.vv_Open(1, CT_File::et_OpenExisting, CT_File::et_ShareRead | CT_File::et_ShareWrite);
  QLX_RETURN_IF_ERROR(0);
  const uint64_t n_Size = o_Input.n_GetSize();
  std::vector<unsigned char> ab_Head(size_t(std::min<uint64_t>(n_Size, QuelixBatch::sn_HeadBytes)));
  // An empty file skips the read; the type is then decided with a head length of 0.
  const unsigned n_Read = ab_Head.empty() ? 0 : o_Input.vn_Read(ab_Head.data(), unsigned(ab_Head.size()));
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  // The head is already in memory, so a failed close doesn't spoil the result.
  o_Input.vv_Close();
  if (pco_Errors->b_IsPending())
    pco_Errors->v_ClearError();
  CT_UString o_Extension;
  o_Input.v_GetExtension(&o_Extension);
  // Reached only without a pending error: after a failure the caller's variable keeps its old
  // value.
  if (pn_Size)
    *pn_Size = n_Size;
  return QuelixBatch::sn_DocumentType(o_Extension.o_GetText(), ab_Head.data(), n_Read);
}

bool CT_LV_FileConversion::sb_IsSupported(unsigned n_Type)
{
  if (n_Type != QuelixBatch::et_TypeWordPerfect)
    return true;
  CT_ErrorManager::spco_ErrorManager->v_SetError(1, u"WordPerfect not yet supported");
  return false;
}
