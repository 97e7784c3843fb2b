/*
 * Turns text into character n-gram numbers by passing its bytes to a character set, which
 * v_SetMapping has to fill before an encoding finds any symbols.
 */
#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"

#include "Platform/Basis/Strings/String.h"

QLX_DEFINE_TYPE(CT_NGramMatrixEncoder, CT_MatrixEncoder)

CT_NGramMatrixEncoder::CT_NGramMatrixEncoder(unsigned n_Size, int i_LeadingBoundary, int i_StepOne)
  : m_o_CharSet(n_Size), m_i_StepOne(i_StepOne), m_i_LeadingBoundary(i_LeadingBoundary)
{
}

CT_NGramMatrixEncoder::~CT_NGramMatrixEncoder() = default;

void CT_NGramMatrixEncoder::sv_GetBuiltInMapping(char* pc_Alphabet)
{
  // Keeps the low five bits: 'A' (65) and 'a' (97) both give 1, as does '!' (33), while '@' (64)
  // and the space (32) give 0.
  for (unsigned n = 0; n < 256; ++n)
    pc_Alphabet[n] = static_cast<char>(n & 31u);
}

void CT_NGramMatrixEncoder::v_SetMapping(const char* pc_Alphabet)
{
  // Declared outside the if because pc_Alphabet may point into it until the loop below ends.
  char ac_BuiltIn[256];
  if (!pc_Alphabet)
  {
    sv_GetBuiltInMapping(ac_BuiltIn);
    pc_Alphabet = ac_BuiltIn;
  }
  for (unsigned n = 0; n < 256; ++n)
  {
    const char ac_Symbol[2] = {pc_Alphabet[n], '\0'};
    m_o_CharSet.v_AddChar(static_cast<char>(n), ac_Symbol);
  }
}

unsigned CT_NGramMatrixEncoder::vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                          unsigned n_Limit, bool)
{
  (void)n_Limit;
  if (!pcco_Text)
    return 0;
  if (const auto* pcco_Bytes = static_cast<const CT_CString*>(pcco_Text->vpv_IsA(CT_CString::spcco_GetType())))
    return m_o_CharSet.n_Encode(pcco_Bytes->qccz_GetString(), pn_Features, n_MaxFeatures, 0, m_i_LeadingBoundary,
                                m_i_StepOne);
  // Has to live until n_Encode returns, since that call reads its buffer.
  CT_CString o_Bytes;
  o_Bytes.v_Set(pcco_Text);
  return m_o_CharSet.n_Encode(o_Bytes.qccz_GetString(), pn_Features, n_MaxFeatures, 0, m_i_LeadingBoundary,
                              m_i_StepOne);
}
