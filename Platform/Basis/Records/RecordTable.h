// CT_RecordTable: the record manager's in-memory table of record ids and
// the file offsets of their put entries.
//
// Record ids are given from 1 upwards and never twice, so the table is an
// array indexed by id: 8 bytes per id given so far (a deleted id leaves a
// hole of 8 bytes until the file is rewritten), where an ordered map would
// take about 48 per record. Offset 0 marks a missing id (no entry lies at
// offset 0: the file header does). The caller bounds the ids it sets (a
// record file's header bounds them by the entries its log can hold).
//
// Costs: find, set and erase O(1); n_GetNext walks over the holes after
// the id; n_GetLast O(1).
#pragma once

#include <cstdint>
#include <vector>

class CT_RecordTable
{
public:
  void clear()
  {
    m_ao_Offsets.clear();
    m_ao_Offsets.shrink_to_fit();
    m_n_Count = 0;
  }
  size_t size() const { return m_n_Count; }
  bool empty() const { return m_n_Count == 0; }

  // The offset stored for the id (writable), or null when it has none.
  uint64_t* pn_Find(uint32_t n_Id)
  {
    return n_Id < m_ao_Offsets.size() && m_ao_Offsets[n_Id] != 0 ? &m_ao_Offsets[n_Id] : nullptr;
  }
  // Stores the id's offset (nonzero), adding the id or replacing its offset.
  void v_Set(uint32_t n_Id, uint64_t n_Offset)
  {
    if (n_Id >= m_ao_Offsets.size())
    {
      // ids arrive in ascending order: appending is the common case
      if (n_Id > m_ao_Offsets.size())
        m_ao_Offsets.resize(n_Id, 0);
      m_ao_Offsets.push_back(n_Offset);
      ++m_n_Count;
      return;
    }
    m_n_Count += m_ao_Offsets[n_Id] == 0;
    m_ao_Offsets[n_Id] = n_Offset;
  }
  // Removes the id; false when it had no offset.
  bool b_Erase(uint32_t n_Id)
  {
    if (!pn_Find(n_Id))
      return false;
    m_ao_Offsets[n_Id] = 0;
    --m_n_Count;
    while (!m_ao_Offsets.empty() && m_ao_Offsets.back() == 0)
      m_ao_Offsets.pop_back();
    return true;
  }
  // The greatest id held, 0 when none.
  uint32_t n_GetLast() const { return m_ao_Offsets.empty() ? 0 : static_cast<uint32_t>(m_ao_Offsets.size() - 1); }
  // The smallest id held greater than n_Id, 0 when none.
  uint32_t n_GetNext(uint32_t n_Id) const
  {
    for (size_t n = size_t(n_Id) + 1; n < m_ao_Offsets.size(); ++n)
      if (m_ao_Offsets[n] != 0)
        return static_cast<uint32_t>(n);
    return 0;
  }
  uint64_t n_GetOffset(uint32_t n_Id) const { return m_ao_Offsets[n_Id]; }
  // Calls f(id, offset) for every id held, in ascending order.
  template <class F> void v_ForEach(F&& f) const
  {
    for (size_t n = 1; n < m_ao_Offsets.size(); ++n)
      if (m_ao_Offsets[n] != 0)
        f(static_cast<uint32_t>(n), m_ao_Offsets[n]);
  }
  // Room for ids up to n_Id without growing again.
  void v_Reserve(uint32_t n_Id) { m_ao_Offsets.reserve(size_t(n_Id) + 1); }
  // Filling an empty table in one pass: the slots of ids 0 to n_End - 1,
  // all empty, to store offsets into by id; then v_EndFill with the number
  // of ids stored.
  uint64_t* pn_BeginFill(uint32_t n_End)
  {
    m_ao_Offsets.assign(n_End, 0);
    return m_ao_Offsets.data();
  }
  void v_EndFill(size_t n_Count)
  {
    m_n_Count = n_Count;
    while (!m_ao_Offsets.empty() && m_ao_Offsets.back() == 0)
      m_ao_Offsets.pop_back();
  }

private:
  std::vector<uint64_t> m_ao_Offsets;  // index: id; [0] unused
  size_t m_n_Count = 0;
};
