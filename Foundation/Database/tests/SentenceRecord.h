// A matrix record of one sentence, for tests and benchmarks of the matrix
// database (no test framework needed).
#pragma once

#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <cstring>
#include <string>

// Bytes: u32 row, then the sentence in UTF-16. The sentence is both the
// fuzzy index's text and the identity key.
class CT_SentenceRecord : public CT_MatrixRecord
{
public:
  explicit CT_SentenceRecord(CT_DatabaseDataFile* pco_File) : CT_MatrixRecord(pco_File, pco_File) {}

  void v_SetText(const std::u16string& o_Text)
  {
    std::string o_Bytes(4, '\0');
    o_Bytes.append(reinterpret_cast<const char*>(o_Text.data()), o_Text.size() * 2);
    CT_Buffer o;
    o.v_Set(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()), 32);
    vv_SetRecord(&o);
  }
  std::u16string o_GetText() const { return m_o_Text.qcuz_GetString(); }

  // A fuzzy-index text other than the identity key (empty: the same).
  void v_SetMatrixText(const std::u16string& o_Text) { m_o_MatrixText = CT_UString(o_Text); }
  const CT_String* vpcco_GetMatrixString() const override
  {
    return m_o_MatrixText.vb_IsEmpty() ? &m_o_Text : &m_o_MatrixText;
  }
  const CT_TokenArray* vpcco_GetMatrixTokens() const override { return nullptr; }
  const CT_String* vpcco_GetIdentityKey() const override { return &m_o_Text; }
  void vv_Get(unsigned n_Id) override
  {
    CT_MatrixRecord::vv_Get(n_Id);
    v_Parse();
  }
  void vv_SetRecord(const CT_Buffer* pcco_Record) override
  {
    CT_MatrixRecord::vv_SetRecord(pcco_Record);
    v_Parse();
  }
  unsigned vn_GetMatrixRow() const override
  {
    uint32_t n = 0;
    if (n_GetLength() >= 4)
      std::memcpy(&n, pcco_GetRecord()->pcv_GetData(), 4);
    return n;
  }
  void vv_SetMatrixRow(unsigned n_Row) override
  {
    if (n_GetLength() >= 4)
      std::memcpy(pco_GetRecordBytes()->pv_GetData(), &n_Row, 4);
  }

private:
  void v_Parse()
  {
    const unsigned n = n_GetLength();
    std::u16string o;
    if (n > 4)
    {
      o.resize((n - 4) / 2);
      std::memcpy(o.data(), static_cast<const char*>(pcco_GetRecord()->pcv_GetData()) + 4, o.size() * 2);
    }
    m_o_Text = CT_UString(o);
  }

  CT_UString m_o_Text;
  CT_UString m_o_MatrixText;
};
