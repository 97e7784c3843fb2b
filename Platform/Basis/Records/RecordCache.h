// CT_RecordCache: the payloads of records read before, kept by the record
// manager for the next read of the same records, within a budget of bytes.
//
// A fuzzy lookup reads its candidates' records, and the lookups of one
// document meet the same records again and again (an analysis of 2,300
// sentences against 10,000 TUs reads 119,000 records, 9,200 of them
// distinct); each read is a trip through the kernel.
//
// An entry is the payload of one record as it stood at one offset of the
// record file, kept after its checks passed. The file is a log that is only
// appended to, so the bytes at an offset stay what they were while the
// owner's table of offsets stands; the owner empties the cache whenever it
// forgets or rebuilds that table (another file, a dropped group, damage),
// and asks by the offset its table gives now, so a record replaced since
// (it has a new offset) or deleted (it has none) is never served from here.
//
// Memory: the payloads lie one after another in one block reserved at the
// first entry; an entry costs its payload plus sn_EntryCost for its index.
// An entry that would pass the budget empties the cache first (a lookup's
// candidates are few against the budget, so the records in use come back
// within the next lookups); a payload over an eighth of the budget is not
// kept. A budget of 0 (the default) keeps nothing.
//
// Costs: find and put O(1); emptying O(entries).
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

class CT_RecordCache
{
public:
  // What an entry's index costs besides its payload (the hash node and its
  // bucket, rounded up).
  static constexpr size_t sn_EntryCost = 64;

  // Empties the cache and sets its budget in bytes (0: keeps nothing).
  void v_SetBudget(size_t n_Bytes)
  {
    v_Clear();
    m_n_Budget = n_Bytes;
    m_ab_Bytes = std::vector<unsigned char>();
  }
  // The bytes the entries take now (payloads and their index).
  size_t n_GetBytes() const { return m_ab_Bytes.size() + m_ao_Entries.size() * sn_EntryCost; }

  // The payload kept for record n_Id as it stood at n_Offset, its length in
  // *pn_Length; null when none is kept. Valid until the next put or clear.
  const unsigned char* pcb_Find(uint32_t n_Id, uint64_t n_Offset, uint32_t* pn_Length) const
  {
    const auto it = m_ao_Entries.find(n_Id);
    if (it == m_ao_Entries.end() || it->second.n_Offset != n_Offset)
      return nullptr;
    *pn_Length = it->second.n_Length;
    return m_ab_Bytes.data() + it->second.n_At;
  }

  // Keeps the payload of record n_Id read at n_Offset, in place of any
  // payload kept for the id before.
  void v_Put(uint32_t n_Id, uint64_t n_Offset, const unsigned char* pcb, uint32_t n_Length)
  {
    const size_t n_Cost = size_t(n_Length) + sn_EntryCost;
    if (n_Cost > m_n_Budget / 8)
      return;
    if (n_GetBytes() + n_Cost > m_n_Budget)
      v_Clear();
    if (m_ab_Bytes.capacity() == 0)
      m_ab_Bytes.reserve(m_n_Budget);
    const size_t n_At = m_ab_Bytes.size();
    m_ab_Bytes.resize(n_At + n_Length);
    if (n_Length != 0)
      std::memcpy(m_ab_Bytes.data() + n_At, pcb, n_Length);
    m_ao_Entries[n_Id] = {n_Offset, n_At, n_Length};
  }

  // Forgets every entry (the block stays reserved).
  void v_Clear()
  {
    m_ao_Entries.clear();
    m_ab_Bytes.clear();
  }

private:
  struct st_Entry
  {
    uint64_t n_Offset;
    size_t n_At;  // where the payload starts in m_ab_Bytes
    uint32_t n_Length;
  };
  std::unordered_map<uint32_t, st_Entry> m_ao_Entries;
  std::vector<unsigned char> m_ab_Bytes;
  size_t m_n_Budget = 0;
};
