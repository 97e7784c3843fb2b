/*
 * Keeps key and value pairs in a dense array and finds them through chains that start in a bucket
 * array. Links are positions counted from 1, so 0 can end a chain and links survive a reallocation
 * of the array. Look-ups hash the key, pick a bucket by remainder and walk its chain; insertion
 * and removal must keep both arrays in step. Each entry stores its key's hash, so a key must not
 * change its hash or equality while it is held.
 */
#include "Platform/Basis/Containers/HashTable.h"

#include "Platform/Basis/Core/Assert.h"

// At least one bucket is needed, since every look-up takes a remainder by the bucket count.
CT_VoidHashTable::CT_VoidHashTable(pf_Hash pf_HashKey, pf_Compare pf_CompareKeys, unsigned n_Buckets)
  : m_an_Buckets(n_Buckets == 0 ? 1 : n_Buckets, 0), m_pf_Hash(pf_HashKey), m_pf_Compare(pf_CompareKeys)
{
}

unsigned CT_VoidHashTable::n_Hash(void* const* ppv_Key) const
{
  if (m_pf_Hash)
    return m_pf_Hash(ppv_Key);
  // Pointer bits: the low ones are mostly alignment, so mix the word.
  uint64_t n_Bits = reinterpret_cast<uintptr_t>(*ppv_Key);
  // Only the low 32 bits are returned, so the high bits are folded down before and after the
  // product to influence them.
  n_Bits ^= n_Bits >> 33;
  n_Bits *= 0xFF51AFD7ED558CCDull;
  n_Bits ^= n_Bits >> 33;
  return static_cast<unsigned>(n_Bits);
}

bool CT_VoidHashTable::b_Equal(void* const* ppv_First, void* const* ppv_Second) const
{
  return m_pf_Compare ? m_pf_Compare(ppv_First, ppv_Second) == 0 : *ppv_First == *ppv_Second;
}

unsigned CT_VoidHashTable::n_Locate(void* pv_Key, unsigned n_KeyHash) const
{
  for (unsigned n = m_an_Buckets[n_KeyHash % m_an_Buckets.size()]; n != 0; n = m_ao_Entries[n - 1].n_Next)
  {
    const st_Entry& o_Entry = m_ao_Entries[n - 1];
    // The stored hash is compared first, which spares most calls of the compare function; keys
    // that compare equal must therefore hash equally.
    if (o_Entry.n_Hash == n_KeyHash && b_Equal(&o_Entry.pv_Key, &pv_Key))
      return n;
  }
  return 0;
}

// Returns the address of the link itself, so a caller can redirect a bucket head and a link inside
// a chain in the same way. The pointer holds only until either array is resized.
unsigned* CT_VoidHashTable::pn_LinkTo(unsigned n_Target)
{
  unsigned* pn_Link = &m_an_Buckets[m_ao_Entries[n_Target - 1].n_Hash % m_an_Buckets.size()];
  while (*pn_Link != n_Target)
  {
    QLX_ASSERT(*pn_Link != 0);  // every entry is on the chain of its bucket
    pn_Link = &m_ao_Entries[*pn_Link - 1].n_Next;
  }
  return pn_Link;
}

void CT_VoidHashTable::v_Rehash(unsigned n_Buckets)
{
  m_an_Buckets.assign(n_Buckets, 0);
  for (unsigned n = 1; n <= m_ao_Entries.size(); ++n)
  {
    // Stored hashes are reused, so no key is hashed again. Hash 20 moves from bucket 7 of 13 to
    // bucket 20 of 27.
    unsigned& n_Head = m_an_Buckets[m_ao_Entries[n - 1].n_Hash % n_Buckets];
    m_ao_Entries[n - 1].n_Next = n_Head;
    n_Head = n;
  }
}

bool CT_VoidHashTable::b_Insert(void* pv_Key, void* pv_Value)
{
  const unsigned n_KeyHash = n_Hash(&pv_Key);
  if (n_Locate(pv_Key, n_KeyHash) != 0)
    return false;
  unsigned& n_Head = m_an_Buckets[n_KeyHash % m_an_Buckets.size()];
  // The new entry takes the old head as its next link before the head is redirected to it. n_Head
  // refers into the bucket array, so it must not be used after v_Rehash.
  m_ao_Entries.push_back({pv_Key, pv_Value, n_KeyHash, n_Head});
  n_Head = static_cast<unsigned>(m_ao_Entries.size());
  // With 13 buckets, the 14th entry triggers growth to 27.
  const bool b_Rehash = m_ao_Entries.size() > m_an_Buckets.size();
  if (b_Rehash)
    v_Rehash(static_cast<unsigned>(m_an_Buckets.size() * 2 + 1));
  // The whole table after a rehash (as often as the table doubles), else
  // the chain that took the entry.
  QLX_ASSERT_EXPENSIVE(b_Rehash ? b_IsValid()
                                : b_IsValidBucket(static_cast<unsigned>(n_KeyHash % m_an_Buckets.size())));
  return true;
}

bool CT_VoidHashTable::b_IsValidBucket(unsigned n_Bucket) const
{
  const size_t n_Count = m_ao_Entries.size();
  size_t n_Steps = 0;
  for (unsigned n = m_an_Buckets[n_Bucket]; n != 0; n = m_ao_Entries[n - 1].n_Next)
  {
    // The range test must come before the entry is read; more steps than entries means the chain
    // loops.
    if (n > n_Count || ++n_Steps > n_Count)
      return false;
    const st_Entry& o_Entry = m_ao_Entries[n - 1];
    if (o_Entry.n_Hash % m_an_Buckets.size() != n_Bucket || o_Entry.n_Hash != n_Hash(&o_Entry.pv_Key) ||
        n_Locate(o_Entry.pv_Key, o_Entry.n_Hash) != n)
      return false;
  }
  return true;
}

bool CT_VoidHashTable::b_Remove(void* pv_Key)
{
  const unsigned n_Found = n_Locate(pv_Key, n_Hash(&pv_Key));
  if (n_Found == 0)
    return false;
  *pn_LinkTo(n_Found) = m_ao_Entries[n_Found - 1].n_Next;
  const unsigned n_Last = static_cast<unsigned>(m_ao_Entries.size());
  if (n_Found != n_Last)
  {
    // The last entry fills the hole; whatever linked to it now links here.
    *pn_LinkTo(n_Last) = n_Found;
    // The copy comes after both relinks, because unlinking may have changed the last entry's
    // n_Next. Removing position 2 of 5 leaves the former entry 5 at position 2, with its chain
    // pointing there.
    m_ao_Entries[n_Found - 1] = m_ao_Entries[n_Last - 1];
  }
  m_ao_Entries.pop_back();
  return true;
}

void* CT_VoidHashTable::pv_Get(void* pv_Key) const
{
  // A held key whose value is null looks the same as an absent key here; b_Find tells them apart.
  void* pv_Value = nullptr;
  b_Find(pv_Key, &pv_Value);
  return pv_Value;
}

bool CT_VoidHashTable::b_Find(void* pv_Key, void** ppv_Value) const
{
  const unsigned n_Found = n_Locate(pv_Key, n_Hash(&pv_Key));
  // On a miss *ppv_Value is left as it was.
  if (n_Found == 0)
    return false;
  if (ppv_Value)
    *ppv_Value = m_ao_Entries[n_Found - 1].pv_Value;
  return true;
}

bool CT_VoidHashTable::b_SetValue(void* pv_Key, void* pv_Value)
{
  const unsigned n_Found = n_Locate(pv_Key, n_Hash(&pv_Key));
  if (n_Found == 0)
    return false;
  // The chain depends on the key alone, so no relinking is needed.
  m_ao_Entries[n_Found - 1].pv_Value = pv_Value;
  return true;
}

void CT_VoidHashTable::v_RemoveAll()
{
  m_ao_Entries.clear();
  m_an_Buckets.assign(m_an_Buckets.size(), 0);
}

void* CT_VoidHashTable::pv_GetKeyAt(unsigned n_Position) const
{
  return n_Position == 0 || n_Position > m_ao_Entries.size() ? nullptr : m_ao_Entries[n_Position - 1].pv_Key;
}

void* CT_VoidHashTable::pv_GetValueAt(unsigned n_Position) const
{
  return n_Position == 0 || n_Position > m_ao_Entries.size() ? nullptr : m_ao_Entries[n_Position - 1].pv_Value;
}

bool CT_VoidHashTable::b_IsValid() const
{
  const size_t n_Count = m_ao_Entries.size();
  if (m_an_Buckets.empty() || n_Count > m_an_Buckets.size())
    return false;
  std::vector<bool> ab_Seen(n_Count, false);
  size_t n_Seen = 0;
  for (size_t n_Bucket = 0; n_Bucket < m_an_Buckets.size(); ++n_Bucket)
    for (unsigned n = m_an_Buckets[n_Bucket]; n != 0; n = m_ao_Entries[n - 1].n_Next)
    {
      if (n > n_Count || ab_Seen[n - 1])
        return false;  // a link out of range, or a cycle or shared chain
      ab_Seen[n - 1] = true;
      ++n_Seen;
      const st_Entry& o_Entry = m_ao_Entries[n - 1];
      if (o_Entry.n_Hash % m_an_Buckets.size() != n_Bucket || o_Entry.n_Hash != n_Hash(&o_Entry.pv_Key))
        return false;
    }
  // Fewer entries seen than stored means some entry is on no chain and could not be found.
  if (n_Seen != n_Count)
    return false;
  // Unique keys: the first entry the look-up finds for a key is its own.
  for (unsigned n = 1; n <= n_Count; ++n)
    if (n_Locate(m_ao_Entries[n - 1].pv_Key, m_ao_Entries[n - 1].n_Hash) != n)
      return false;
  return true;
}
