#include "Foundation/Database/DatabaseDLLMain.h"

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Foundation/Database/Matrix/Matrix.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/ModuleData.h"
#include "Platform/Basis/Strings/String.h"

namespace
{
// The module data: written once by the start-up, read by anyone after (also
// by exit hooks while statics are torn down, so it is never destroyed).
CT_ModuleData& so_Module()
{
  static CT_ModuleData* const spco = new CT_ModuleData;
  return *spco;
}

// The library's start-up hooks, in the order they must run.
const st_StartupHook sast_Hooks[] = {
  {"CT_DatabaseDataFile", &CT_DatabaseDataFile::sv_Init, nullptr},
  {"CT_MorvexDataFile", &CT_MorvexDataFile::sv_Init, nullptr},
  {"CT_FlatDataFile", &CT_FlatDataFile::sv_Init, nullptr},
  {"CT_MorvexIndexFile", &CT_MorvexIndexFile::sv_Init, nullptr},
  {"CT_Matrix", &CT_Matrix::sv_Init, nullptr},
  {"CT_DatabaseMatrix", &CT_DatabaseMatrix::sv_Init, nullptr},
  {"CT_SentenceMatrix", &CT_SentenceMatrix::sv_Init, nullptr},
  {"CT_MatrixDatabase", &CT_MatrixDatabase::sv_Init, nullptr},
  {"CT_DatabaseDLLMain", &CT_DatabaseDLLMain::sv_Attach, nullptr},
};
CT_ModuleStartup so_Startup("QuelixDatabase", sast_Hooks);
}  // namespace

const void* CT_DatabaseDLLMain::sh_GetInstance()
{
  return so_Module().h_GetInstance();
}

void CT_DatabaseDLLMain::sv_SetInstance(const void* h_Instance)
{
  so_Module().v_SetInstance(h_Instance);
}

const CT_CString* CT_DatabaseDLLMain::spcco_GetModuleName()
{
  return so_Module().pcco_GetName();
}

const char* CT_DatabaseDLLMain::sqccz_GetModuleName()
{
  return so_Module().pcco_GetName()->qccz_GetString();
}

void CT_DatabaseDLLMain::sv_SetModuleName(const char* qccz_Path)
{
  so_Module().v_SetName(qccz_Path);
}

unsigned CT_DatabaseDLLMain::sn_GetVersion()
{
  return so_Module().n_GetVersion();
}

unsigned CT_DatabaseDLLMain::sn_GetBuild()
{
  return so_Module().n_GetBuild();
}

void CT_DatabaseDLLMain::sv_Attach()
{
  so_Module().v_Attach(reinterpret_cast<const void*>(&CT_DatabaseDLLMain::sv_Attach));
}
