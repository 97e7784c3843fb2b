// CT_NGramMatrixEncoder: the matrix encoder of character n-grams
// (MatrixCharSet.h has the encoding and its constants).
//
// The text is taken as 8-bit characters: a CT_CString as it is, any other
// string converted into one (code page 0, the system ANSI page) first. The
// features are the character set's n-grams with the encoder's two switches:
// a leading boundary symbol, and overlapping n-grams (a new one at every
// symbol) or adjacent ones. The character limit of a key is ignored. It has
// no files and keeps the base's match table and key forms.
//
// The encoder owns its character set; copies of an encoder are not made.
// One thread per encoder. Nothing fails but the conversion of the text.
#pragma once

#include "Foundation/Database/Matrix/Encoders/MatrixCharSet.h"
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"

class QLX_DATABASE_API CT_NGramMatrixEncoder : public virtual CT_MatrixEncoder
{
  QLX_TYPE(CT_NGramMatrixEncoder)
public:
  // n-gram size n (1..3, MatrixCharSet.h), the two switches, no mapping yet
  // (every byte a gap until v_SetMapping).
  explicit CT_NGramMatrixEncoder(unsigned n_Size = 3, int i_LeadingBoundary = 1, int i_StepOne = 1);
  ~CT_NGramMatrixEncoder() override;
  CT_NGramMatrixEncoder(const CT_NGramMatrixEncoder&) = delete;
  CT_NGramMatrixEncoder& operator=(const CT_NGramMatrixEncoder&) = delete;

  // Maps every byte b to the one symbol pc_Alphabet[b] (a 256-byte table),
  // or, with a null table, to the built-in symbol b AND 31 (case-blind for
  // ASCII letters, 31 symbols). A symbol 0 drops the byte.
  void v_SetMapping(const char* pc_Alphabet);
  // Writes the built-in table into 256 bytes.
  static void sv_GetBuiltInMapping(char* pc_Alphabet);
  const CT_MatrixCharSet* pcco_GetCharSet() const { return &m_o_CharSet; }

  // The character set's feature count.
  unsigned vn_GetUsedFeatures() override { return m_o_CharSet.n_GetNrFeatures(); }

protected:
  unsigned vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures, unsigned n_Limit,
                     bool b_NewFeatures) override;

private:
  CT_MatrixCharSet m_o_CharSet;
  int m_i_StepOne;
  int m_i_LeadingBoundary;
};
