/*
 * Holds the common ground of database files: flushing through the owning database, reporting a
 * failed lock, and reading records one by one. The lock loop in the header opens a file, asks here
 * whether the failure was a sharing violation, and tries again only then. When its attempts run
 * out, the lock error is built here with the path and, if known, the holder. Errors travel through
 * the one pending error of the error manager.
 */
#include "Foundation/Database/Database/Database.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/HolderNote.h"
#include "Platform/Basis/Time/Clock.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"

QLX_DEFINE_TYPE_ROOT(CT_DatabaseDataFile)

namespace
{
// Bound when the module is initialised, so the error manager must exist by then.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The 31001 text is cut to what a 256-unit message buffer holds.
constexpr size_t sn_LockTextMax = 255;

}  // namespace

CT_Database::CT_Database(const CT_WinFile* pcco_Name, unsigned n_Value, int i_Value)
  : m_n_Value(n_Value), m_i_Value(i_Value)
{
  if (pcco_Name)
    m_o_Name = *pcco_Name;
}

CT_Database::~CT_Database() = default;

void CT_Database::vv_Flush()
{
  if (m_o_Name.b_IsOpen())
    m_o_Name.vv_Flush();
}

CT_DatabaseFile::~CT_DatabaseFile() = default;

void CT_DatabaseFile::vv_Flush()
{
  if (vb_IsOpen() && m_pco_Database)
    m_pco_Database->vv_Flush();
}

void CT_DatabaseFile::v_SetLockError() const
{
  const CT_WinFile* pcco_File = vpcco_GetFile();
  std::u16string o_Text =
    CT_DatabaseError::so_Format(CT_DatabaseError::sn_LockFailed, pcco_File ? pcco_File->o_GetPath().o_GetText() : u"");
  // A program that holds the set alone has left a note of who it is.
  if (pcco_File != nullptr)
    if (const std::string o_Holder = CT_HolderNote::so_ReadHolder(CT_WinFile::so_GetSystemPath(pcco_File->o_GetPath()));
        !o_Holder.empty())
      o_Text += CT_WinFile::so_FromUtf8(" It is held by " + o_Holder + ".");
  if (o_Text.size() > sn_LockTextMax)
    o_Text.resize(sn_LockTextMax);
  o_Errors.v_SetErrorText(CT_DatabaseError::sn_LockFailed, std::move(o_Text));
  QLX_ADD_LOCATION();
}

bool CT_DatabaseFile::sb_TakeSharingViolation()
{
  const st_Error* pso = o_Errors.pso_GetError();
  if (!pso || pso->n_Code != CT_FileSystem::sn_SharingViolation)
    return false;
  // Cleared only for a sharing violation; another error stays pending for the lock's caller.
  o_Errors.v_ClearError();
  return true;
}

void CT_DatabaseFile::sv_Sleep(unsigned n_Milliseconds)
{
  CT_Clock::sv_Sleep(n_Milliseconds);
}

uint64_t CT_DatabaseFile::sn_GetTicks()
{
  return CT_Clock::sn_GetTicks();
}

CT_DatabaseDataFile::CT_DatabaseDataFile(CT_Type* pco_Type) : CT_DatabaseFile(nullptr)
{
  pco_Type->v_SetPrototype(this);
}

CT_DatabaseDataFile::~CT_DatabaseDataFile() = default;

void CT_DatabaseDataFile::vv_GetRecords(const unsigned* an_Ids, unsigned n_Count, CT_Buffer* const* apco_Out,
                                        const std::function<bool(unsigned)>& f_After)
{
  for (unsigned i = 0; i < n_Count; ++i)
  {
    // Cleared first, so no bytes of an earlier record remain if the read fails.
    apco_Out[i]->v_Clear();
    vv_GetRecord(an_Ids[i], apco_Out[i]);
    if (!f_After(i))
      return;
  }
}

CT_DatabaseIndexFile::~CT_DatabaseIndexFile() = default;

void CT_DatabaseDataFile::sv_Init()
{
  // A function-local static: later calls register nothing again.
  static CT_DatabaseDataFile so_Prototype(&sco_Type);
}
