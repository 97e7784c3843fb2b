// CT_PersistentFeatureArray: the spill file of a combined rebuild.
//
// During a rebuild of the fuzzy index the walk over the records both counts
// the features and writes every record's feature vector and user record
// here; the learning pass then reads them back instead of walking and
// encoding the records a second time. A sequential file of variable-length
// records in the temporary folder that never has a name there
// (CT_File::v_OpenUnnamed; messages call it "$QLX.pfa"): the file lives on
// its descriptor only, for one rebuild, and the system frees it when the
// descriptor closes, whether by v_Close or by the death of the process (a
// kill at any moment leaves nothing in the temporary folder).
//
// Record layout (little-endian, no header, records back to back; format in
// docs/formats/spill-file.md):
//   offset 0       u32   n, the number of features, at least 1
//   offset 4       4 n   the features, in the order given
//   offset 4 + 4n  U     the user record, copied as given
//
// Life: closed -> v_Open (writing) -> reading (the first b_Read or
// v_Rewind) -> closed and freed (v_Close or destruction).
//
// Writes are gathered in a 16 KB buffer and reach the file when it fills, at
// v_Rewind and at v_Close; a failing write is reported by the call that made
// it reach the file. Reads go through the file's own buffer of the same
// size. Every failure sets the sticky error with this file's path and
// location, and the call reports false; a record cut short or with no
// features reads as damaged (31005). Cost: linear in the bytes; one thread.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdint>
#include <vector>

class QLX_DATABASE_API CT_PersistentFeatureArray : public CT_WinFile
{
public:
  static constexpr unsigned sn_BufferSize = 0x4000;

  CT_PersistentFeatureArray() { v_Init(); }
  ~CT_PersistentFeatureArray() override;
  CT_PersistentFeatureArray(const CT_PersistentFeatureArray&) = delete;
  CT_PersistentFeatureArray& operator=(const CT_PersistentFeatureArray&) = delete;

  // Closes (and frees) a file still open, makes a new temporary file, opens
  // it for writing and removes its name; records will carry n_UserRecordSize bytes of user
  // record. False, with the error pending, when the file cannot be made.
  bool b_Open(unsigned n_UserRecordSize);
  // Writes a record of n features and its user record. n = 0 writes
  // nothing and succeeds; either way n counts for the shortest and longest
  // lengths.
  bool b_Write(unsigned n, const uint32_t* pn_Features, const void* pv_UserRecord);
  // Reads the next record (rewinding first on the first call). False at the
  // end (b_IsAtEnd), on a failure (error pending), and for a record of more
  // than n_Max features, which is skipped with *pn = 0.
  bool b_Read(unsigned* pn, uint32_t* pn_Features, unsigned n_Max, void* pv_UserRecord);
  // True when the last b_Read stopped at the end of the records.
  bool b_IsAtEnd() const { return m_b_AtEnd; }
  // Writes what is gathered and reads on from the file's start.
  bool b_Rewind();
  // Closes the file when it is open, which frees it.
  void v_Close();
  // v_Close, and every count back to its start.
  void v_Set()
  {
    v_Exit();
    v_Init();
  }

  unsigned n_GetCount() const { return m_n_Count; }
  unsigned n_GetMinFeatureVectorLength() const { return m_n_Shortest; }
  unsigned n_GetMaxFeatureVectorLength() const { return m_n_Longest; }
  // The bytes of every record written so far.
  uint64_t n_GetSize() const { return m_n_Bytes; }
  const CT_WinFile* pcco_GetFile() const { return this; }

private:
  void v_Init();
  void v_Exit() { v_Close(); }
  bool b_WriteGathered();
  // Reads exactly n_Length bytes; false (damaged or failed) otherwise.
  bool b_ReadAll(void* pv_Out, unsigned n_Length);
  void v_SetDamaged();

  unsigned m_n_Count = 0;
  unsigned m_n_Shortest = 0xFFFFFFFF;
  unsigned m_n_Longest = 0;
  bool m_b_Reading = false;
  bool m_b_AtEnd = false;
  unsigned m_n_UserRecordSize = 0;
  uint64_t m_n_Bytes = 0;
  std::vector<uint8_t> m_ab_Gathered;
};
