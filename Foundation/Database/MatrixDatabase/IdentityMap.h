// CT_IdentityMap: the exact-match candidates of a translation memory.
//
// Every record is entered under the 32-bit hash of its identity key (the
// text an exact match must equal) in a key index of 4-byte keys with
// several references per key: key = the hash in the machine's byte order,
// reference = the record's id in the data file. A search hashes the text
// and returns every record stored under that hash, in the order they were
// added; the caller reads the records and compares their texts, since
// different texts can share a hash.
//
// Hash: a CT_CString hashes its bytes (CT_HashFunction::sn_HashCaseQCZ), any
// other text its UTF-16 units (sn_HashCaseQUZ), both up to the first 0; so
// one TM uses one kind of string for all its keys. An index is only valid
// with the hash that filled it (Platform/Basis/Containers/HashFunction.h
// fixes it for good).
//
// n_Search holds a read lock around its whole walk (the index reopens, and
// forgets its place, on every lock that is not already held). Errors: the
// index's (31102, 31104, 31105, 31106, 31001, the file layer's) stay
// pending; n_Search adds its location and returns 0, keeping the hits it
// stored. Ownership: the map owns its index file object. One thread at a
// time.
#pragma once

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/Matrix/MatrixHits.h"

#include <cstdint>
#include <memory>
#include <vector>

class QLX_DATABASE_API CT_IdentityMap
{
public:
  // Takes ownership of the index; nothing is opened. The index should
  // compare with si_Compare.
  explicit CT_IdentityMap(CT_DatabaseIndexFile* pco_Index);
  ~CT_IdentityMap();
  CT_IdentityMap(const CT_IdentityMap&) = delete;
  CT_IdentityMap& operator=(const CT_IdentityMap&) = delete;

  // Both keys as unsigned 32-bit numbers: 1, -1 or 0.
  static int si_Compare(const void* pv_First, const void* pv_Second);
  // The hash under which a text is entered.
  static uint32_t sn_Hash(const CT_String* pcco_Text);

  // Creates the index (4-byte keys, duplicates), left open exclusively.
  void v_Create();
  void v_Open(CT_DatabaseFile::et_Lock eo_Level);
  void v_Close();
  void v_Flush();
  void v_Lock(CT_DatabaseFile::et_Lock eo_Level);
  void v_Unlock();

  void v_AddReference(const CT_String* pcco_Text, unsigned n_Reference);
  // The same for a text whose hash (sn_Hash) is given.
  void v_AddHashReference(uint32_t n_Hash, unsigned n_Reference);
  // The adds and deletes between the two calls reach the index together
  // (CT_DatabaseIndexFile::vv_BeginGroup), under the caller's write lock.
  void v_BeginGroup() { m_pco_Index->vv_BeginGroup(); }
  void v_EndGroup() { m_pco_Index->vv_EndGroup(); }
  // Fails with 31105 when the reference is not stored under the text's hash.
  void v_DeleteReference(const CT_String* pcco_Text, unsigned n_Reference);
  // Clears the list and fills it with score 100, row 0 and the reference of
  // each record under the text's hash, at most its capacity; the number stored.
  unsigned n_Search(CT_MatrixHits* pco_Hits, const CT_String* pcco_Text);
  // Every entry of the index as hash << 32 | reference, in the index's
  // order, read in one walk under one read lock (a whole-index question
  // costs one walk, not a search per record). Errors as n_Search's: pending
  // with the location added; the list then holds what was read.
  void v_GetEntries(std::vector<uint64_t>* pan_Entries);

  void v_Delete();
  void v_Rename(const CT_String* pcco_Name);
  bool b_IsOpen() const { return m_pco_Index->vb_IsOpen(); }
  const CT_WinFile* pcco_GetFile() const { return m_pco_Index->vpcco_GetFile(); }
  CT_DatabaseIndexFile* pcco_GetIndexFile() const { return m_pco_Index.get(); }

private:
  // The text's hash into the key buffer; the hash.
  uint32_t n_MakeKey(const CT_String* pcco_Text);
  void v_SetKey(uint32_t n_Hash);

  std::unique_ptr<CT_DatabaseIndexFile> m_pco_Index;
  CT_Buffer m_o_Key;
};
