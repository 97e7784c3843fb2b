/*
 * Reduces each text to feature numbers in the one buffer m_an_Features and passes buffer and count
 * to the CT_Matrix form that takes features. Every text operation refills the buffer through n_Key
 * first, so no key outlives the next call.
 */
#include "Foundation/Database/Matrix/TrigramMatrix.h"

#include "Platform/Basis/Strings/String.h"

QLX_DEFINE_TYPE(CT_TrigramMatrix, CT_Matrix)

CT_TrigramMatrix::CT_TrigramMatrix(const CT_WinFile* pcco_File, const char* pc_Alphabet, int i_LeadingBoundary,
                                   int i_StepOne)
  : CT_Matrix(pcco_File), m_o_Encoder(3, i_LeadingBoundary, i_StepOne)
{
  v_SetMapping(pc_Alphabet);
}

CT_TrigramMatrix::~CT_TrigramMatrix() = default;

void CT_TrigramMatrix::v_SetMapping(const char* pc_Alphabet)
{
  m_o_Encoder.v_SetMapping(pc_Alphabet);
}

unsigned CT_TrigramMatrix::n_Key(const CT_CString* pcco_Text)
{
  // The count returned describes m_an_Features only until the next text operation overwrites it.
  return m_o_Encoder.vn_ComputeKey(pcco_Text, m_an_Features, sn_MaxFeatures, CT_MatrixEncoder::sn_NoLimit, 1);
}

uint32_t CT_TrigramMatrix::n_Add(const CT_CString* pcco_Text, const void* pv_UserRecord)
{
  const unsigned n = n_Key(pcco_Text);
  // A failed add returns 0 too; only the pending error tells it from a text without features.
  return n == 0 ? 0 : CT_Matrix::n_Add(m_an_Features, n, pv_UserRecord);
}

void CT_TrigramMatrix::v_Delete(const CT_CString* pcco_Text, uint32_t n_Row)
{
  // The key is computed anew with the present mapping, so after v_SetMapping the same text can
  // yield other features than its row was stored with.
  if (const unsigned n = n_Key(pcco_Text))
    CT_Matrix::v_Delete(m_an_Features, n, n_Row);
}

void CT_TrigramMatrix::v_AddStatistic(const CT_CString* pcco_Text)
{
  if (const unsigned n = n_Key(pcco_Text))
    CT_Matrix::v_AddStatistic(m_an_Features, n);
}

uint32_t CT_TrigramMatrix::n_AddLearn(const CT_CString* pcco_Text, const void* pv_UserRecord)
{
  const unsigned n = n_Key(pcco_Text);
  return n == 0 ? 0 : CT_Matrix::n_AddLearn(m_an_Features, n, pv_UserRecord);
}

uint32_t CT_TrigramMatrix::n_Find(const CT_CString* pcco_Text, CT_KVTMatrix::et_ScoringMode eo_Mode,
                                  uint32_t n_Threshold, uint32_t* pn_Rows, uint32_t* pn_Scores, void* pv_UserRecords,
                                  unsigned n_MaxHits)
{
  const unsigned n = n_Key(pcco_Text);
  // Without features the output arrays stay unwritten; only the returned count says how many
  // entries to read.
  return n == 0 ? 0
                : CT_Matrix::n_Find(m_an_Features, nullptr, n, eo_Mode, n_Threshold, pn_Rows, pn_Scores, pv_UserRecords,
                                    n_MaxHits);
}
