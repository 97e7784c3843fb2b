// CT_VoidHashTable / CT_HashTable<K, V>: keys to values by hashing.
//
// Keys and values are pointer-sized slots (pointers or numbers). The hash
// function and the compare function given at construction receive pointers
// to key slots: for a table of `CT_Name*` keys, a `CT_Name* const*` each, so
// one function pair can hash and compare the objects the keys point at. The
// compare function returns 0 for equal keys. Without functions (null) keys
// are hashed and compared by their own bits.
//
// The table does not own what the slots point at. Keys are unique: b_Insert
// refuses a key that is already held.
//
// Layout: entries lie in one dense array (positions 1..count) chained into
// buckets. The bucket count given at construction (13 is common) is the
// start; when the entries outnumber the buckets, the bucket array grows to
// twice plus one and the chains are rebuilt, so b_Insert, b_Remove and
// pv_Get cost O(1) on average (amortised for b_Insert).
//
// Iteration: positions 1..n_GetCount() with pv_GetKeyAt / pv_GetValueAt, in
// no particular order. b_Remove moves the last entry into the freed
// position, so removing while iterating walks from the end.
//
// Thread-safety: const members may run on several threads at once; any
// change needs the table to itself. Allocation failure ends the process.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class QLX_BASIS_API CT_VoidHashTable
{
public:
  using pf_Hash = unsigned (*)(const void* pv_KeySlot);
  using pf_Compare = int (*)(const void* pv_FirstKeySlot, const void* pv_SecondKeySlot);

  explicit CT_VoidHashTable(pf_Hash pf_HashKey = nullptr, pf_Compare pf_CompareKeys = nullptr, unsigned n_Buckets = 13);

  // Adds the pair; false (table unchanged) when the key is already held.
  bool b_Insert(void* pv_Key, void* pv_Value);
  // Removes the key's pair; false when the key is not held.
  bool b_Remove(void* pv_Key);
  // The key's value, or null when the key is not held.
  void* pv_Get(void* pv_Key) const;
  // True when the key is held; its value goes to *ppv_Value when given.
  bool b_Find(void* pv_Key, void** ppv_Value) const;
  // Gives a held key a new value; false when the key is not held.
  bool b_SetValue(void* pv_Key, void* pv_Value);

  unsigned n_GetCount() const { return static_cast<unsigned>(m_ao_Entries.size()); }
  bool b_IsEmpty() const { return m_ao_Entries.empty(); }
  unsigned n_GetBucketCount() const { return static_cast<unsigned>(m_an_Buckets.size()); }
  // Removes every pair; the bucket count stays.
  void v_RemoveAll();

  // The key and value at position 1..count; null outside.
  void* pv_GetKeyAt(unsigned n_Position) const;
  void* pv_GetValueAt(unsigned n_Position) const;

  // Checks the whole structure: no more entries than buckets, every entry
  // on exactly one chain, the chain of its bucket, with the hash its key
  // has now, and no two keys equal. A table whose keys point at objects
  // that changed after insertion fails here. O(count x chain length).
  bool b_IsValid() const;

private:
  struct st_Entry
  {
    void* pv_Key;
    void* pv_Value;
    unsigned n_Hash;
    unsigned n_Next;  // index + 1 of the next entry in the chain, 0 at its end
  };

  unsigned n_Hash(void* const* ppv_Key) const;
  bool b_Equal(void* const* ppv_First, void* const* ppv_Second) const;
  // Index + 1 of the key's entry, 0 when absent.
  unsigned n_Locate(void* pv_Key, unsigned n_Hash) const;
  // One bucket's chain as b_IsValid checks it: links in range and without
  // a cycle, every entry of the bucket and with its key's hash, each key
  // found as its own entry. O(chain length squared): an insert's check.
  bool b_IsValidBucket(unsigned n_Bucket) const;
  // The link (bucket head or n_Next) that holds index + 1 `n_Target`.
  unsigned* pn_LinkTo(unsigned n_Target);
  void v_Rehash(unsigned n_Buckets);

  std::vector<st_Entry> m_ao_Entries;
  std::vector<unsigned> m_an_Buckets;  // index + 1 of a chain's first entry, 0 when empty
  pf_Hash m_pf_Hash;
  pf_Compare m_pf_Compare;
};

// K and V: pointers or integral numbers no wider than a pointer. The hash and
// compare functions receive `const K*` as `const void*`.
template <class K, class V>
class CT_HashTable : private CT_VoidHashTable
{
  static_assert((std::is_pointer_v<K> || std::is_integral_v<K>)&&sizeof(K) <= sizeof(void*));
  static_assert((std::is_pointer_v<V> || std::is_integral_v<V>)&&sizeof(V) <= sizeof(void*));

public:
  explicit CT_HashTable(pf_Hash pf_HashKey = nullptr, pf_Compare pf_CompareKeys = nullptr, unsigned n_Buckets = 13)
    : CT_VoidHashTable(pf_HashKey, pf_CompareKeys, n_Buckets)
  {
  }

  using CT_VoidHashTable::b_IsEmpty;
  using CT_VoidHashTable::b_IsValid;
  using CT_VoidHashTable::n_GetBucketCount;
  using CT_VoidHashTable::n_GetCount;
  using CT_VoidHashTable::v_RemoveAll;

  bool b_Insert(K o_Key, V o_Value) { return CT_VoidHashTable::b_Insert(spv_Slot(o_Key), spv_Slot(o_Value)); }
  bool b_Remove(K o_Key) { return CT_VoidHashTable::b_Remove(spv_Slot(o_Key)); }
  // The key's value, or V{} (null, 0) when the key is not held.
  V o_Get(K o_Key) const { return so_From<V>(CT_VoidHashTable::pv_Get(spv_Slot(o_Key))); }
  bool b_Find(K o_Key, V* po_Value) const
  {
    void* pv_Value = nullptr;
    if (!CT_VoidHashTable::b_Find(spv_Slot(o_Key), &pv_Value))
      return false;
    if (po_Value)
      *po_Value = so_From<V>(pv_Value);
    return true;
  }
  bool b_SetValue(K o_Key, V o_Value) { return CT_VoidHashTable::b_SetValue(spv_Slot(o_Key), spv_Slot(o_Value)); }

  K o_GetKeyAt(unsigned n_Position) const { return so_From<K>(pv_GetKeyAt(n_Position)); }
  V o_GetValueAt(unsigned n_Position) const { return so_From<V>(pv_GetValueAt(n_Position)); }

private:
  // A slot holds the value's bits in its low-order bytes and zeros elsewhere,
  // so equal values give equal slots.
  template <class X>
  static void* spv_Slot(X o_Value)
  {
    void* pv_Slot = nullptr;
    std::memcpy(&pv_Slot, &o_Value, sizeof(X));
    return pv_Slot;
  }
  template <class X>
  static X so_From(void* pv_Slot)
  {
    X o_Value;
    std::memcpy(&o_Value, &pv_Slot, sizeof(X));
    return o_Value;
  }
};
