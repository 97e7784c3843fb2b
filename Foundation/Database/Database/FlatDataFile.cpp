/*
 * Stores length-prefixed records in one file, appending at its end and reading back by offset. The
 * database supplies the file name at construction; vv_Open or vv_Create must then succeed before
 * records are added or read. Each step checks the pending error before the next one runs, so a
 * failure stops the method at that point.
 */
#include "Foundation/Database/Database/FlatDataFile.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"

QLX_DEFINE_TYPE(CT_FlatDataFile, CT_DatabaseDataFile)

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

void v_SetDamaged(const CT_WinFile& o_File)
{
  o_Errors.v_SetErrorText(CT_DatabaseError::sn_Damaged,
                          CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, o_File.o_GetPath().o_GetText()));
  QLX_ADD_LOCATION();
}
}  // namespace

CT_FlatFileDatabase::CT_FlatFileDatabase(const CT_WinFile* pcco_Name, unsigned n_Value, int i_Value)
  : CT_Database(pcco_Name, n_Value, i_Value)
{
}

CT_FlatFileDatabase::~CT_FlatFileDatabase() = default;

// CT_DatabaseFile is a virtual base, so the most derived class constructs it: a class derived from
// this one must pass the database to it as well.
CT_FlatDataFile::CT_FlatDataFile(CT_Database* pco_Database)
  : CT_DatabaseFile(pco_Database), CT_DatabaseDataFile(pco_Database)
{
  m_o_File = *pco_Database->pcco_GetFile();
}

// A prototype has no database and so no file name. The cast gives the null its type, which selects
// the base constructor taking a CT_Database pointer.
CT_FlatDataFile::CT_FlatDataFile(CT_Type* pco_Type)
  : CT_DatabaseFile(nullptr), CT_DatabaseDataFile(static_cast<CT_Database*>(nullptr)), m_b_Prototype(true)
{
  pco_Type->v_SetPrototype(this);
}

CT_FlatDataFile::~CT_FlatDataFile()
{
  // In a destructor the virtual call reaches this class's vv_Close, not an override in a derived
  // class, whose part is already gone.
  if (!m_b_Prototype && m_o_File.b_IsOpen())
    vv_Close(0);
}

void CT_FlatDataFile::vv_Open(et_Lock eo_Level, int)
{
  if (eo_Level == et_LockRead)
    m_o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, CT_File::sn_HintSequential);
  else
    m_o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, CT_File::et_ShareNone, 1,
                     CT_File::sn_HintSequential);
  QLX_RETURN_IF_ERROR();
}

void CT_FlatDataFile::vv_Create(unsigned, unsigned, unsigned)
{
  m_o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone, 1,
                   CT_File::sn_HintSequential);
  QLX_RETURN_IF_ERROR();
}

void CT_FlatDataFile::vv_Close(int)
{
  // A closed file asks nothing of the error manager: the prototypes of the
  // derived exchange files are destroyed at the program's end, after the
  // thread's error record.
  if (!m_o_File.b_IsOpen())
    return;
  m_o_File.vv_Close();
  QLX_RETURN_IF_ERROR();
}

void CT_FlatDataFile::vv_Flush()
{
  if (m_o_File.b_IsOpen())
    m_o_File.vv_Flush();
  QLX_RETURN_IF_ERROR();
}

void CT_FlatDataFile::vv_Delete()
{
  m_o_File.vv_Remove();
  QLX_RETURN_IF_ERROR();
}

void CT_FlatDataFile::vv_Rename(const CT_String* pcco_Name)
{
  CT_WinFile o_Name(*pcco_Name);
  CT_UString o_Part;
  o_Name.v_GetName(&o_Part);
  CT_WinFile o_Target(m_o_File);
  o_Target.v_SetName(o_Part);
  m_o_File.vv_Rename(&o_Target.o_GetPath());
  QLX_RETURN_IF_ERROR();
}

unsigned CT_FlatDataFile::vn_AddRecord(const CT_Buffer* pcco_Record)
{
  // The end offset becomes the id. After records of 5 and 3 bytes, with ids 0 and 9, the next one
  // gets 9 + 4 + 3 = 16.
  const uint64_t n_End = m_o_File.vn_Seek(0, CT_File::et_End);
  QLX_RETURN_IF_ERROR(0);
  // Ids are 32-bit offsets: a record must start below 4 GiB, or its id
  // would name another record.
  if (n_End > 0xFFFFFFFFu)
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, m_o_File.o_GetSystemPath());
    QLX_ADD_LOCATION();
    return 0;
  }
  const uint32_t n_Length = pcco_Record->n_GetSize();
  unsigned char ab_Length[4];
  v_WriteU32(ab_Length, n_Length);
  m_o_File.vn_Write(ab_Length, 4);
  QLX_RETURN_IF_ERROR(0);
  // An empty record is just its four length bytes, and still has an id of its own.
  if (n_Length != 0)
  {
    m_o_File.vn_Write(pcco_Record->pcv_GetData(), n_Length);
    QLX_RETURN_IF_ERROR(0);
  }
  return static_cast<unsigned>(n_End);
}

void CT_FlatDataFile::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Out)
{
  const uint64_t n_Size = m_o_File.n_GetSize();
  QLX_RETURN_IF_ERROR();
  m_o_File.vn_Seek(n_Id);
  QLX_RETURN_IF_ERROR();
  unsigned char ab[4] = {};
  const unsigned n_Read = m_o_File.vn_Read(ab, 4);
  QLX_RETURN_IF_ERROR();
  const uint32_t n_Length = n_ReadU32(ab);
  // The short-read test comes first: with all 4 bytes read, n_Id + 4 is within the file and the
  // subtraction cannot wrap. In a 20-byte file, a record at 8 may hold at most 20 - 12 = 8 bytes.
  if (n_Read != 4 || n_Length > n_Size - (uint64_t(n_Id) + 4))
  {
    v_SetDamaged(m_o_File);
    return;
  }
  pco_Out->v_SetSize(n_Length);
  QLX_RETURN_IF_ERROR();
  if (n_Length != 0 && m_o_File.vn_Read(pco_Out->pv_GetData(), n_Length) != n_Length)
  {
    // A read that failed keeps its own error; only a short read without one is reported as damage.
    QLX_RETURN_IF_ERROR();
    v_SetDamaged(m_o_File);  // the file shrank under us
  }
}

void CT_FlatDataFile::sv_Init()
{
  // The static is built on the first call and registers itself with the type; later calls do
  // nothing.
  static CT_FlatDataFile so_Prototype(&sco_Type);
}
