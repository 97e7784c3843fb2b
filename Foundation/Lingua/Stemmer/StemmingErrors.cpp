/*
 * Hands stemming errors to the global error manager, as a code with its text and then the place
 * that raised it; the macros in the header supply that file and line.
 */
#include "Foundation/Lingua/Stemmer/StemmingErrorsInt.h"

#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Core/ErrorManager.h"

void v_SetStemmingError(et_StemmingError eo_Code, const char* qccz_File, unsigned n_Line)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_SetErrorText(eo_Code, CT_LinguaError::sqcuz_GetErrorMessage(eo_Code, 0));
  pco_Errors->v_AddLocation(qccz_File, n_Line);
}

void v_SetDataError(const char* qccz_File, unsigned n_Line)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_SetErrorText(13, u"The data is invalid.");
  pco_Errors->v_AddLocation(qccz_File, n_Line);
}
