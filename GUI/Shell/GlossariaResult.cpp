// The term recognition result array (GlossariaResult.h).
#include "GUI/Shell/GlossariaResult.h"

#include <cstring>

namespace
{
// A bounded reader: every read checks the bytes left first.
class CT_Reader
{
public:
  explicit CT_Reader(std::span<const uint8_t> o) : m_o(o) {}
  bool b_U16(uint16_t* pn)
  {
    if (m_o.size() < 2)
      return false;
    *pn = static_cast<uint16_t>(m_o[0] | (m_o[1] << 8));
    m_o = m_o.subspan(2);
    return true;
  }
  bool b_U32(uint32_t* pn)
  {
    uint16_t n_Low = 0, n_High = 0;
    if (m_o.size() < 4 || !b_U16(&n_Low) || !b_U16(&n_High))
      return false;
    *pn = n_Low | (static_cast<uint32_t>(n_High) << 16);
    return true;
  }
  bool b_Text(std::string* po)
  {
    const void* pv_End = std::memchr(m_o.data(), 0, m_o.size());
    if (pv_End == nullptr)
      return false;
    const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(pv_End) - m_o.data());
    po->assign(reinterpret_cast<const char*>(m_o.data()), n);
    m_o = m_o.subspan(n + 1);
    return true;
  }
  size_t n_Left() const { return m_o.size(); }

private:
  std::span<const uint8_t> m_o;
};

void v_U16(std::vector<uint8_t>& a, uint16_t n)
{
  a.push_back(static_cast<uint8_t>(n));
  a.push_back(static_cast<uint8_t>(n >> 8));
}
}  // namespace

bool sb_ParseTermResult(std::span<const uint8_t> o_Bytes, st_TermResult* pso)
{
  CT_Reader o(o_Bytes);
  uint16_t n_Terms = 0;
  pso->aso_Terms.clear();
  pso->n_Error = 0;
  if (!o.b_U32(&pso->n_Request) || !o.b_U16(&n_Terms))
    return false;
  if (n_Terms == 0)
    return o.b_U32(&pso->n_Error) && o.n_Left() == 0;
  // Each term needs at least 5 bytes, so a count beyond the bytes left is
  // refused before anything is reserved for it.
  if (n_Terms > o.n_Left() / 5)
    return false;
  pso->aso_Terms.resize(n_Terms);
  for (st_TermResultTerm& so : pso->aso_Terms)
  {
    uint16_t n_Count = 0;
    if (!o.b_U16(&n_Count) || n_Count > o.n_Left() / 4)
      return false;
    so.an_Occurrences.resize(2u * n_Count);
    for (uint16_t& n : so.an_Occurrences)
      if (!o.b_U16(&n))
        return false;
    if (!o.b_Text(&so.o_Text) || !o.b_U16(&n_Count) || n_Count > o.n_Left() / 3)
      return false;
    so.aso_Entries.resize(n_Count);
    for (st_TermResultEntry& so_Entry : so.aso_Entries)
      if (!o.b_U16(&so_Entry.n_Number) || !o.b_Text(&so_Entry.o_Text))
        return false;
  }
  return o.n_Left() == 0;
}

std::vector<uint8_t> so_MakeTermResult(const st_TermResult& so_Result)
{
  std::vector<uint8_t> a;
  v_U16(a, static_cast<uint16_t>(so_Result.n_Request));
  v_U16(a, static_cast<uint16_t>(so_Result.n_Request >> 16));
  v_U16(a, static_cast<uint16_t>(so_Result.aso_Terms.size()));
  if (so_Result.aso_Terms.empty())
  {
    v_U16(a, static_cast<uint16_t>(so_Result.n_Error));
    v_U16(a, static_cast<uint16_t>(so_Result.n_Error >> 16));
  }
  for (const st_TermResultTerm& so : so_Result.aso_Terms)
  {
    v_U16(a, static_cast<uint16_t>(so.an_Occurrences.size() / 2));
    for (size_t n = 0; n + 1 < so.an_Occurrences.size(); n += 2)
    {
      v_U16(a, so.an_Occurrences[n]);
      v_U16(a, so.an_Occurrences[n + 1]);
    }
    a.insert(a.end(), so.o_Text.begin(), so.o_Text.end());
    a.push_back(0);
    v_U16(a, static_cast<uint16_t>(so.aso_Entries.size()));
    for (const st_TermResultEntry& so_Entry : so.aso_Entries)
    {
      v_U16(a, so_Entry.n_Number);
      a.insert(a.end(), so_Entry.o_Text.begin(), so_Entry.o_Text.end());
      a.push_back(0);
    }
  }
  return a;
}
