#include "Foundation/Lingua/Stemmer/StemmingErrors.h"

#include "Platform/Basis/ErrorManager.h"

void v_SetStemmingError(et_StemmingError eo_Code, const char* qccz_File, unsigned n_Line)
{
  const char16_t* qcuz_Text = u"";
  switch (eo_Code)
  {
  case es_AffixTooLong:
    qcuz_Text = u"Stemming Rule: affix length exceeded";
    break;
  case es_ReplacementTooLong:
    qcuz_Text = u"Stemming Rule: replacement length exceeded";
    break;
  case es_BadSettingLine:
    qcuz_Text = u"Stemming Rule: error in variable-type rule";
    break;
  case es_BadRuleLine:
    qcuz_Text = u"Stemming Rule: error in standard-type rule";
    break;
  }
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_SetErrorText(eo_Code, qcuz_Text);
  pco_Errors->v_AddLocation(qccz_File, n_Line);
}

void v_SetDataError(const char* qccz_File, unsigned n_Line)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_SetErrorText(13, u"The data is invalid.");
  pco_Errors->v_AddLocation(qccz_File, n_Line);
}
