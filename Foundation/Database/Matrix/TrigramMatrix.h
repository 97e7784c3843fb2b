// CT_TrigramMatrix: a self-contained fuzzy index over short 8-bit texts. A
// text's key is its character trigrams (CT_NGramMatrixEncoder of size 3,
// MatrixCharSet.h), at most sn_MaxFeatures of them, sorted and distinct;
// each key is one row of the matrix, with the caller's user record.
//
// Files, create, open, locks and the learning passes are CT_Matrix's
// (Matrix.h), called on the trigram matrix itself. The caller chooses the
// column count at create; it must be at least the encoder's feature count
// (n_GetFeatureCount(): 32^3 = 32768 with the built-in mapping), or rows
// are refused with 32014.
//
// Every text operation computes the key first; a text without features
// (empty, or only bytes the mapping drops) does nothing, sets no error and
// returns 0. Otherwise it is the CT_Matrix operation of the same name on the
// key (a find without required features) with its results and errors.
//
// Key computation never allocates: it uses the object's feature buffer.
// Nothing in the system makes one; it is offered beside the sentence
// matrix. One thread per object.
#pragma once

#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Foundation/Database/Matrix/Matrix.h"

class CT_CString;

class QLX_DATABASE_API CT_TrigramMatrix : public virtual CT_Matrix
{
  QLX_TYPE(CT_TrigramMatrix)
public:
  static constexpr unsigned sn_MaxFeatures = 1024;

  // The matrix named after the file (Matrix.h) and a trigram encoder with
  // the two switches (a leading boundary symbol; overlapping trigrams) over
  // the alphabet: 256 bytes, one symbol per input byte, or null for the
  // built-in mapping (byte AND 31).
  explicit CT_TrigramMatrix(const CT_WinFile* pcco_File, const char* pc_Alphabet = nullptr, int i_LeadingBoundary = 1,
                            int i_StepOne = 1);
  ~CT_TrigramMatrix() override;

  // Replaces the encoder's mapping (null: the built-in one). Rows already
  // stored keep the features of the old mapping.
  void v_SetMapping(const char* pc_Alphabet);
  const CT_MatrixCharSet* pcco_GetCharSet() const { return m_o_Encoder.pcco_GetCharSet(); }
  // The encoder's feature count: the least column count of the matrix.
  unsigned n_GetFeatureCount() { return m_o_Encoder.vn_GetUsedFeatures(); }

  // ---- Rows by text (0 or nothing for a text without features)
  // The new row, 0 on failure.
  uint32_t n_Add(const CT_CString* pcco_Text, const void* pv_UserRecord);
  // The text must be the one added with the row.
  void v_Delete(const CT_CString* pcco_Text, uint32_t n_Row);
  void v_AddStatistic(const CT_CString* pcco_Text);
  uint32_t n_AddLearn(const CT_CString* pcco_Text, const void* pv_UserRecord);
  // At most n_MaxHits rows scoring at least n_Threshold (0 to 100), best
  // first, with their scores (0 to 100) and user records one after another.
  uint32_t n_Find(const CT_CString* pcco_Text, CT_KVTMatrix::et_ScoringMode eo_Mode, uint32_t n_Threshold,
                  uint32_t* pn_Rows, uint32_t* pn_Scores, void* pv_UserRecords, unsigned n_MaxHits);

  // The feature-vector forms stay reachable beside the text forms.
  using CT_Matrix::n_Add;
  using CT_Matrix::n_AddLearn;
  using CT_Matrix::n_Find;
  using CT_Matrix::v_AddStatistic;
  using CT_Matrix::v_Delete;

private:
  // The text's key in m_an_Features; its length.
  unsigned n_Key(const CT_CString* pcco_Text);

  CT_NGramMatrixEncoder m_o_Encoder;
  unsigned m_an_Features[sn_MaxFeatures] = {};
};
