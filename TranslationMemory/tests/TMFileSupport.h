// Helpers of the tests that keep a TM on disk: an English (US) -> German
// TM created with its setup written, and the same file set opened again.
#pragma once

#include "TURecordTestSupport.h"

#include <string>

// A new TM of the file name, created by anna with every resource written;
// it stays open (exclusively, as a created TM is). n_Resources limits the
// resources its data file can hold. Errors stay pending.
inline std::unique_ptr<CT_TranslationMemory> spo_CreateTM(const std::string& o_Name, unsigned n_Resources = 512)
{
  const CT_WinFile o_File(o_Name.c_str());
  const CT_UString o_User(u"anna");
  auto po = std::make_unique<CT_TranslationMemory>(&o_File, &o_User);
  *po->pso_GetSetup() = *spo_MakeTM()->pso_GetSetup();
  po->vv_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS, CT_Matrix::et_SourceFile, 0, 56, 64,
                n_Resources);
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    po->v_WriteNewSetup();
  return po;
}

// The TM opened again by ben, shared or exclusively, with its setup read
// and, when asked, its source and target tools loaded. Errors stay pending.
inline std::unique_ptr<CT_TranslationMemory> spo_OpenTM(const std::string& o_Name, bool b_Exclusive = false,
                                                        bool b_Tools = false)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const CT_WinFile o_File(o_Name.c_str());
  const CT_UString o_User(u"ben");
  auto po = std::make_unique<CT_TranslationMemory>(&o_File, &o_User);
  po->v_SetExclusive(b_Exclusive);
  po->CT_MatrixDatabase::vv_Open(b_Exclusive ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockNone,
                                 CT_Language::eo_English, CT_Language::eo_EnglishUS);
  if (!pco_Errors->b_IsPending())
    po->v_ReadSetup();
  if (b_Tools && !pco_Errors->b_IsPending())
    po->v_LoadSourceTools();
  if (b_Tools && !pco_Errors->b_IsPending())
    po->v_LoadTargetTools();
  return po;
}
