/*
 * Registers the start-up work of the database library: a table lists the static initialisers of
 * the data file, index file and matrix classes, with the module's own attach step as its last row,
 * and one static object passes that table on.
 */
#include "Foundation/Database/DatabaseDLLMain.h"

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Foundation/Database/Matrix/Matrix.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/LibraryMainInt.h"

namespace
{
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
// Must stay below the table: statics of one source file are initialised in order of definition.
CT_ModuleStartup so_Startup("QuelixDatabase", sast_Hooks);
}  // namespace

void CT_DatabaseDLLMain::sv_Attach()
{
  sv_AttachModule();
}

// The header's extern declaration suppresses implicit instantiation in including files, so the
// template's members are emitted here; without this line they could fail to link.
template class CT_LibraryMain<CT_DatabaseDLLMain>;
