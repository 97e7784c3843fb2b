/*
 * Moves one record's bytes between an in-memory buffer and the borrowed data files, reading
 * through the input file and writing through the output file. Updates and deletes act on the
 * stored reference, so a read, an add or v_SetReference has to come before them.
 */
#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"

#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"

CT_MatrixRecord::CT_MatrixRecord(CT_DatabaseDataFile* pco_Input, CT_DatabaseDataFile* pco_Output)
  : m_pco_Input(pco_Input), m_pco_Output(pco_Output)
{
}

CT_MatrixRecord::~CT_MatrixRecord() = default;

bool CT_MatrixRecord::vb_CountMatrixTokens(unsigned* pn_Count) const
{
  const CT_TokenArray* pcco_Tokens = vpcco_GetMatrixTokens();
  // Without tokens the count is left untouched; an empty token array still gives true, with 0.
  if (pcco_Tokens == nullptr)
    return false;
  *pn_Count = pcco_Tokens->n_GetCount();
  return true;
}

CT_DatabaseDataFile* CT_MatrixRecord::spco_Need(CT_DatabaseDataFile* pco)
{
  if (pco == nullptr)
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, std::string());
    QLX_ADD_LOCATION();
  }
  return pco;
}

CT_MatrixRecord::CT_Views::~CT_Views() = default;
CT_MatrixRecord::CT_ViewBuilder::~CT_ViewBuilder() = default;

void CT_MatrixRecord::vv_Get(unsigned n_Id)
{
  CT_DatabaseDataFile* pco = spco_Need(m_pco_Input);
  if (pco == nullptr)
    return;
  // Reading into a local buffer keeps the old bytes and reference paired when the read fails.
  CT_Buffer o_Read;
  pco->vv_GetRecord(n_Id, &o_Read);
  QLX_RETURN_IF_ERROR();
  m_o_Record = o_Read;
  m_n_Reference = n_Id;
}

void CT_MatrixRecord::vv_Update()
{
  if (CT_DatabaseDataFile* pco = spco_Need(m_pco_Output))
  {
    pco->vv_UpdateRecord(m_n_Reference, &m_o_Record);
    QLX_RETURN_IF_ERROR();
  }
}

void CT_MatrixRecord::vv_UpdateHeader()
{
  if (CT_DatabaseDataFile* pco = spco_Need(m_pco_Output))
  {
    pco->vv_UpdateRecordHeader(m_n_Reference, &m_o_Record);
    QLX_RETURN_IF_ERROR();
  }
}

unsigned CT_MatrixRecord::vn_Add(unsigned n_Row)
{
  CT_DatabaseDataFile* pco = spco_Need(m_pco_Output);
  if (pco == nullptr)
    return 0;
  // A failed add leaves the new row in the bytes while the reference stays the old one.
  vv_SetMatrixRow(n_Row);
  const unsigned n_Id = pco->vn_AddRecord(&m_o_Record);
  QLX_RETURN_IF_ERROR(0);
  m_n_Reference = n_Id;
  return n_Id;
}

void CT_MatrixRecord::vv_Delete()
{
  CT_DatabaseDataFile* pco = spco_Need(m_pco_Output);
  // Copied first because the member is cleared before the delete, which still needs the id.
  const unsigned n_Reference = m_n_Reference;
  m_n_Reference = 0;
  if (pco == nullptr)
    return;
  pco->vv_DeleteRecord(n_Reference);
  QLX_RETURN_IF_ERROR();
}

void CT_MatrixRecord::vv_SetRecord(const CT_Buffer* pcco_Record)
{
  // Skips copying the buffer onto itself; the reference is not changed here.
  if (pcco_Record != &m_o_Record)
    m_o_Record.v_Set(pcco_Record);
}
