/*
 * Mapping bytes to symbols only records them and marks the derived tables stale; the next count
 * query or encoding renumbers. Encoding then reads one flat ordinal table instead of the mapping
 * strings. A symbol added later can shift ordinals and the base, so features computed before and
 * after it are not comparable.
 */
#include "Foundation/Database/Matrix/Encoders/MatrixCharSet.h"

#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"

#include <algorithm>

CT_MatrixCharSet::CT_MatrixCharSet(unsigned n_Size) : m_n_Size(std::clamp(n_Size, 1u, sn_MaxSize)) {}

void CT_MatrixCharSet::v_AddChar(char c_Byte, const char* qccz_Symbols)
{
  const unsigned char n_Byte = static_cast<unsigned char>(c_Byte);
  m_ao_Mapping[n_Byte] = qccz_Symbols ? qccz_Symbols : "";
  m_o_Mapped.set(n_Byte);
  for (const char c : m_ao_Mapping[n_Byte])
    m_o_Symbols.set(static_cast<unsigned char>(c));
  m_b_Numbered = false;
}

unsigned CT_MatrixCharSet::n_GetNrSymbols()
{
  if (!m_b_Numbered)
    v_Number();
  return m_n_Symbols;
}

unsigned CT_MatrixCharSet::n_GetNrFeatures()
{
  if (!m_b_Numbered)
    v_Number();
  return m_n_Features;
}

void CT_MatrixCharSet::v_Number()
{
  uint8_t ab_Ordinal[256] = {};
  m_n_Symbols = 0;
  for (unsigned n = 1; n < 256; ++n)
    if (m_o_Symbols.test(n))
      ab_Ordinal[n] = static_cast<uint8_t>(++m_n_Symbols);
  m_n_Features = 1;
  for (unsigned n = 0; n < m_n_Size; ++n)
    m_n_Features *= m_n_Symbols + 1;

  m_ab_Ordinals.clear();
  // The extra entry 256 gives byte 255 an end offset too. A byte mapped to an empty string gets
  // equal start and end, so it adds nothing.
  m_an_Start.assign(257, 0);
  for (unsigned n = 0; n < 256; ++n)
  {
    m_an_Start[n] = static_cast<uint32_t>(m_ab_Ordinals.size());
    if (!m_o_Mapped.test(n))
      m_ab_Ordinals.push_back(0);
    else
      for (const char c : m_ao_Mapping[n])
        m_ab_Ordinals.push_back(ab_Ordinal[static_cast<unsigned char>(c)]);
  }
  m_an_Start[256] = static_cast<uint32_t>(m_ab_Ordinals.size());
  m_b_Numbered = true;
}

unsigned CT_MatrixCharSet::n_Encode(const char* qccz_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                    int i_SortUnique, int i_LeadingBoundary, int i_StepOne)
{
  if (!qccz_Text || !pn_Features || n_MaxFeatures == 0)
    return 0;
  if (!m_b_Numbered)
    v_Number();

  // The symbol string, with room for an n-gram that starts at the last
  // symbol and runs past the end into zeros.
  uint8_t ab_String[sn_MaxSymbols + sn_MaxSize] = {};
  unsigned n_Length = 0;
  if (i_LeadingBoundary)
    ab_String[n_Length++] = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(qccz_Text); *p && n_Length < sn_MaxSymbols; ++p)
  {
    // The sum is wider than a byte, so 255 + 1 reads entry 256 and does not wrap to 0.
    const uint32_t n_End = m_an_Start[*p + 1u];
    for (uint32_t n = m_an_Start[*p]; n < n_End && n_Length < sn_MaxSymbols; ++n)
      ab_String[n_Length++] = m_ab_Ordinals[n];
  }
  if (n_Length < 2)
    return 0;

  const unsigned n_Last = n_Length - 1;
  const unsigned n_Base = m_n_Symbols + 1;
  const unsigned n_Step = i_StepOne ? 1 : m_n_Size;
  unsigned n_Count = 0;
  // Without overlap, 0 x y z with n = 3 yields only p = 0, since p = 3 is already the last symbol.
  for (unsigned p = 0; p < n_Last && n_Count < n_MaxFeatures; p += n_Step)
  {
    if (ab_String[p + 1] == 0)
      continue;
    unsigned n_Feature = 0;
    // Builds the number digit by digit: ordinals 1, 2, 3 in base 4 give 1, 6, 27.
    for (unsigned k = 0; k < m_n_Size; ++k)
      n_Feature = n_Feature * n_Base + ab_String[p + k];
    pn_Features[n_Count++] = n_Feature;
  }
  // The limit applies before repeats collapse, so a full buffer can return fewer features than
  // n_MaxFeatures.
  return i_SortUnique ? CT_MatrixEncoder::sn_SortAndUniqueKey(pn_Features, n_Count) : n_Count;
}
