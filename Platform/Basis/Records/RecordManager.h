// CT_RecordManager: a file of numbered records and numbered resources, the
// store behind a TM's data file.
//
// Records get ids from 1 upwards, in the order they are added, and an id is
// never given twice, not even after its record is deleted (a stale
// reference meets error 31051, never another record). Resources are side
// records under numbers the caller chooses (any 32-bit value, sparse); a
// file holds at most the resource count it was created with. Contents are
// bytes in CT_Buffers and come back byte for byte.
//
// The byte layout is docs/formats/record-file.md: a header and a log of
// entries that is only ever appended to (but for v_RewriteResource, which
// overwrites one entry in a single untearable write). A write appends its entry and then
// rewrites the header's log end, which commits it; so a process killed at
// any moment leaves a file that opens without repair, holding every write
// that returned, and the write in flight either whole or not at all. Space
// of replaced and deleted records is given back only by rewriting the file
// (a TM reorganisation). Writes that only make sense together (a setup
// spread over several resources) go into a group: they are appended as
// usual but committed by one header write at the group's end, so a kill
// inside the group leaves the file as it was before it.
//
// Opening: v_Open(1, flag) reads, sharing the file with other readers;
// v_Open(2, flag) reads and writes and shares the file with no one (a
// sharing conflict leaves error 32, as every open of the file layer does).
// The flag matters for writing only: 0 forces every committed write to the
// device before it returns (it survives a power cut, not only a crash of the
// process), nonzero leaves that to v_Flush and v_Close (a bulk session; a
// close after no write since the open forces nothing).
// v_Create makes the file anew and leaves it open for writing with flag 1.
//
// Costs: the object keeps a table of ids and resource numbers in memory
// (8 bytes per record id given, at most 16 per id held when the ids are
// sparse: it is sized from the entries read, never from the header's next
// id, see RecordTable.h; resources in a std::map; and the read cache, when
// one is set, up to its budget), so a lookup costs O(1) and
// n_GetNextRecord the holes of deleted ids it steps over, each plus the
// read of one entry. The table outlives v_Close: the next v_Open checks the
// header's file id, change counter and log end, and when the file only grew
// (the usual case for a TM that several users share and that is reopened
// for every operation) replays just the new entries. The file id changes
// with every commit (RecordFormatInt.h's sn_ChainFileId): the replay must
// end on the header's id, so that a file put back from a copy, or made
// anew, with the counter and log end the table last saw is read whole
// again, never served from the table or the read cache. A fresh object loads
// the last snapshot of the table that the file holds and replays the
// entries after it; snapshots are written after writes, when the entries
// after the last one outweigh the table four times, and when a writer that
// wrote a quarter of it closes the file, a quarter.
//
// Checks: every stored byte that is read is checked: header and entries
// carry CRC-32s, entries their kind, key and length, snapshots their order.
// A file that does not start with the magic of a record file (or whose
// sound header names a version this code does not read) is refused with
// 31050 and closed; a version field that fails the header's checksum is
// damage.
// Damage found on opening leaves the file open but damaged: every normal
// operation then fails with 31005 and writes nothing, while
// n_GetNextRecordRobust still returns every complete record it can find.
// A record id that is not in the file gives 31051, as does a missing
// resource. Errors are the sticky error of CT_ErrorManager with the path in
// the text; every failing call adds its location and returns 0 or nothing.
//
// Thread-safety: one object is used by one thread at a time; processes
// share a file through the open modes above.
//
// Serving windows: sv_SetThreadPump(f) gives the calling thread a pump (null:
// none, the default) that the long walks of any object it drives call every
// so often: the first robust read's walk over the whole file (every
// sn_PumpEntries entries or steps over damage) and a close's snapshot and
// flush (between the two). Per thread, so no other thread ever calls it.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Records/RecordCache.h"
#include "Platform/Basis/Records/RecordTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QLX_BASIS_API CT_RecordManager : public CT_WinFile
{
  QLX_TYPE(CT_RecordManager)
public:
  enum et_Mode : unsigned
  {
    et_ModeRead = 1,
    et_ModeWrite = 2,
  };
  static constexpr uint32_t sn_ErrorDamaged = 31005;
  static constexpr uint32_t sn_ErrorNotRecordFile = 31050;
  static constexpr uint32_t sn_ErrorNoRecord = 31051;
  static constexpr unsigned sn_PumpEntries = 256;
  using pf_Pump = void (*)();
  static void sv_SetThreadPump(pf_Pump pf);
  static pf_Pump spf_GetThreadPump();

  CT_RecordManager() = default;
  explicit CT_RecordManager(const CT_String& o_Name) : CT_WinFile(o_Name) {}
  explicit CT_RecordManager(const char* qccz_Name) : CT_WinFile(qccz_Name) {}
  ~CT_RecordManager() override;

  // The message format (one %s for the path) of the three codes above;
  // null for any other code.
  static const char16_t* sqcuz_GetErrorFormat(uint32_t n_Code);

  // ---- The file
  // Creates the file anew (an existing one is emptied, as the file layer's
  // create mode 2 does). The record-header size is the part of a record
  // that v_UpdateRecordHeader replaces; the block size is kept for the
  // callers (it must be 1 to 0x100000); the resource count is the most
  // resources the file will hold. Bad values: error 87, nothing created.
  void v_Create(unsigned n_RecordHeaderSize, unsigned n_BlockSize, unsigned n_ResourceMaxCount);
  // Opens the existing file (see the header comment); an open object is
  // closed first. A mode other than 1 or 2: error 87.
  void v_Open(unsigned n_Mode, int i_Flag);
  // Closes the file; a nonzero argument also forgets the table (the next
  // open reads it from the file again). Nothing when not open.
  void v_Close(int i_Forget = 0);
  // Forces every committed write to the device.
  void v_Flush();
  // A group of writes committed together (see the header comment). Calls
  // nest; the outermost end commits. Inside a group the object reads its
  // own writes as usual; another object sees none of them before the end
  // (the file is held for writing, so none can look). v_Close ends an open
  // group. A group that ends with an error pending (one of its writes
  // failed, or the caller's own step) is dropped: the file keeps its state
  // from before the group, and the object closes it and forgets its table.
  void v_BeginGroup();
  void v_EndGroup();
  // Scratch: a write is committed by the next v_Flush, v_Close or group end
  // instead of by its own header write, and nothing is forced to the device
  // (v_Flush only commits). A process killed in between leaves a sound
  // file without the writes since the last commit. For a file thrown away
  // when its writer stops. Off by default; holds over opens; turning it off
  // commits.
  void v_SetScratch(bool b_Scratch);
  bool b_IsScratch() const { return m_b_Scratch; }
  bool b_IsDamaged() const { return m_b_Damaged; }
  // How many times an open met a file its table could not follow (the file
  // replaced by a rebuild, made anew, put back from a copy, or damaged):
  // the table and the read cache were dropped and the file read whole
  // again. Whoever keeps more than this object of the file (the other files
  // of a set) knows by it when to read that again too.
  uint64_t n_GetRenewals() const { return m_n_Renewals; }
  // The memory the table of record ids takes, in bytes.
  size_t n_GetTableBytes() const { return m_ao_Records.n_GetBytes(); }
  // Salvage reading: while set (it is kept over opens), a damaged file
  // serves v_GetRecord and v_GetResource as the robust walk finds them
  // (each key's last sound put entry); walks and writes still fail with
  // 31005. For a repair that reads what it can into a new file.
  void v_SetReadPastDamage(bool b) { m_b_ReadPastDamage = b; }
  bool b_IsWritable() const { return b_IsOpen() && m_n_Mode == et_ModeWrite; }

  // ---- Records
  // Appends a record; its new id, 0 on failure.
  unsigned n_AddRecord(const CT_Buffer* pcco_Record);
  void v_GetRecord(unsigned n_Id, CT_Buffer* pco_Out);
  // Reads the records of n_Count ids into the buffers apco_Out[0 ..
  // n_Count) as as many calls of v_GetRecord would, one after another, and
  // gives each record that fails the error record its read met in
  // apo_Errors[i] (null for a record read soundly; a record that fails
  // leaves its buffer empty). Called with no error pending, it leaves none.
  // The records are read at once (CT_BatchRead): a few hundred records at
  // random cost about a third of reading them one by one. Only the table
  // and the read cache (below) are used, never the file buffer or position.
  void v_GetRecords(const unsigned* an_Ids, unsigned n_Count, CT_Buffer* const* apco_Out,
                    std::unique_ptr<st_Error>* apo_Errors);
  // Readies the calling thread for v_GetRecords (its ring and its scratch,
  // whose fresh pages are slow to fault in), so that the first batch, a
  // lookup's, costs what the later ones cost. Any thread, any time.
  static void sv_PrepareBatches();
  // Keeps the records v_GetRecord and v_GetRecords read soundly, up to
  // n_Bytes (payloads and their index; 0, the default, keeps none), and
  // serves the next reads of the same records from memory without the file
  // (CT_RecordCache: a record is served only while the table places it
  // where it was read, and everything kept is dropped with the table). For
  // a file read by many lookups; the records kept so far are dropped.
  void v_SetReadCache(size_t n_Bytes) { m_o_Cache.v_SetBudget(n_Bytes); }
  size_t n_GetReadCacheBytes() const { return m_o_Cache.n_GetBytes(); }
  void v_UpdateRecord(unsigned n_Id, const CT_Buffer* pcco_Record);
  // Replaces the first record-header-size bytes of the record with the
  // first as many bytes of the buffer; the rest of the record stays. A
  // buffer or record shorter than the record header: error 87.
  void v_UpdateRecordHeader(unsigned n_Id, const CT_Buffer* pcco_Header);
  void v_DeleteRecord(unsigned n_Id);
  // The record with the next greater id than n_Id (0: the first) into
  // pco_Out; its id, or 0 after the last (pco_Out emptied).
  unsigned n_GetNextRecord(unsigned n_Id, CT_Buffer* pco_Out);
  // As n_GetNextRecord, over every complete record found by walking the
  // entries themselves, past any damage, ignoring the table. The walk is
  // made once per open; it serves a damaged file too.
  unsigned n_GetNextRecordRobust(unsigned n_Id, CT_Buffer* pco_Out);

  // ---- Resources (a missing number gives 31051)
  // Adds the resource, or replaces it when the number is there already. A
  // new number past the file's resource count: error 87.
  void v_AddResource(unsigned n_Number, const CT_Buffer* pcco_Resource);
  void v_GetResource(unsigned n_Number, CT_Buffer* pco_Out);
  // The resource as the robust walk finds it: the bytes of its last sound
  // put entry that no sound delete follows, past any damage (an older
  // version when the newest entry is damaged); 31051 when there is none.
  // Serves a damaged file too.
  void v_GetResourceRobust(unsigned n_Number, CT_Buffer* pco_Out);
  void v_UpdateResource(unsigned n_Number, const CT_Buffer* pcco_Resource);
  // As v_UpdateResource for a resource rewritten often with bytes of one
  // length (a TM's logon stamps), so that the file does not grow with it:
  // bytes as long as the stored ones overwrite them where they lie when
  // the entry lies inside one 512-byte sector (a single write that no
  // crash tears) and no group is open; other bytes, or an entry across a
  // sector boundary, are appended as v_UpdateResource does (the next
  // rewrite may then find the new entry inside a sector). Bytes equal to
  // the stored ones write nothing. An entry rewritten in place keeps its
  // offset and the header stays: an object that holds the table reads the
  // new bytes on its next read. Not b_Durable: a rewrite in place is not
  // forced to the device even with flag 0 (a power cut may leave the
  // stored bytes as they were; an append is forced as always), for bytes
  // whose loss in a power cut costs nothing, as a logon stamp of a process
  // that the power cut ended.
  void v_RewriteResource(unsigned n_Number, const CT_Buffer* pcco_Resource, bool b_Durable = true);
  void v_DeleteResource(unsigned n_Number);

  // ---- Parameters and counts of the open file (0 when it never was open)
  unsigned n_GetRecordHeaderSize() const { return m_so_Header.n_RecordHeaderSize; }
  unsigned n_GetBlockSize() const { return m_so_Header.n_BlockSize; }
  unsigned n_GetResourceMaxCount() const { return m_so_Header.n_ResourceMax; }
  unsigned n_GetRecordCount() const { return static_cast<unsigned>(m_ao_Records.size()); }
  // The greatest id the file holds (the record added last unless it was
  // deleted); 0 when it holds none.
  unsigned n_GetLastRecordId() const { return m_ao_Records.n_GetLast(); }
  unsigned n_GetResourceCount() const { return static_cast<unsigned>(m_ao_Resources.size()); }
  // Whether the open file holds the resource (no error when it does not).
  bool b_HasResource(unsigned n_Number) const { return m_ao_Resources.count(n_Number) != 0; }

private:
  struct st_Header
  {
    uint32_t n_RecordHeaderSize = 0;
    uint32_t n_BlockSize = 0;
    uint32_t n_ResourceMax = 0;
    uint32_t n_NextId = 1;
    uint64_t n_FileId = 0;
    uint64_t n_ChangeCounter = 0;
    uint64_t n_LogEnd = 0;
    uint64_t n_Snapshot = 0;
  };
  using t_Table = std::map<uint32_t, uint64_t>;  // resource number -> offset of its put entry

  void v_SetError(uint32_t n_Code) const;
  bool b_CheckWritable();
  bool b_CheckReadable() const;
  // Reads exactly n_Length bytes at n_Offset; false (error pending) when the
  // file ends first or the file layer fails.
  bool b_ReadAt(uint64_t n_Offset, void* pv, unsigned n_Length);
  // Reads and checks the entry at n_Offset, which must end by n_Limit. Its
  // kind and key, and its payload into pco_Payload when given. False with
  // 31005 pending (unless b_Quiet) when it is not a sound entry.
  bool b_ReadEntry(uint64_t n_Offset, uint64_t n_Limit, uint8_t* pn_Kind, uint32_t* pn_Key, uint32_t* pn_Length,
                   std::vector<unsigned char>* pao_Payload, bool b_Quiet, uint32_t* pn_Crc = nullptr);
  // Reads the entry of a table hit; 31005 when it is not the put entry of
  // the key in n_Kind.
  bool b_ReadPut(uint64_t n_Offset, uint8_t n_Kind, uint32_t n_Key, CT_Buffer* pco_Out);
  bool b_ReadHeader();
  // Empties the table of records and resources and the records kept with
  // it.
  void v_ForgetTable();
  void v_EncodeHeader(unsigned char* pb) const;
  // Applies the entries from n_From to the log end to the table; false at
  // the first unsound one. With pn_FileId, each entry goes on into the file
  // id there (RecordFormat::sn_ChainFileId).
  bool b_Replay(uint64_t n_From, uint64_t* pn_FileId = nullptr);
  // Loads the table from the header's snapshot; the offset after its entry
  // (where the replay goes on) in *pn_End.
  bool b_LoadSnapshot(uint64_t* pn_End);
  bool b_Apply(uint8_t n_Kind, uint32_t n_Key, uint64_t n_Offset);
  // Appends one entry and commits it (inside a group: leaves the commit to
  // the group's end); its offset in *pn_Offset.
  bool b_Commit(uint8_t n_Kind, uint32_t n_Key, const void* pv_Payload, uint32_t n_Length, uint64_t* pn_Offset);
  // The bytes of an entry: head, payload, padding.
  static std::vector<unsigned char> sao_EncodeEntry(uint8_t n_Kind, uint32_t n_Key, const void* pv_Payload,
                                                    uint32_t n_Length);
  // The table's offset of n_Key; null with sn_ErrorNoRecord pending when it
  // has none. T is CT_RecordTable or t_Table (records or resources).
  template <class T>
  uint64_t* pn_FindEntry(T* pao_Table, unsigned n_Key) const;
  // Reads a record or a resource (n_Kind: the put entry it must be).
  template <class T>
  void v_GetEntry(T* pao_Table, uint8_t n_Kind, unsigned n_Key, CT_Buffer* pco_Out);
  // Deletes a record or a resource (n_Kind says which entry the log gets).
  template <class T>
  void v_DeleteEntry(T* pao_Table, uint8_t n_Kind, unsigned n_Key);
  // The bytes of a snapshot entry of the table as it stands.
  uint64_t n_SnapshotBytes() const;
  // Writes a snapshot when the log since the last one holds n_Quarters
  // quarters of its size (see RecordManager.cpp).
  void v_MaybeSnapshot(uint64_t n_Quarters);
  bool b_WriteAt(uint64_t n_Offset, const void* pv, size_t n_Length);
  // Writes the header, which commits every entry before its log end.
  bool b_WriteHeader();
  // A scratch file's writes not yet committed, outside a group: the header
  // commits them (nothing when an error is pending).
  void v_CommitScratch();
  void v_BuildRobustTable();
  // A key of a robust table (the next one after n_Key, or n_Key itself) read
  // from its put entry of the kind; false when there is none (31051 pending
  // for a missing key asked by itself) or the read fails.
  bool b_ReadRobust(const t_Table& ao_Table, bool b_Next, unsigned n_Key, uint8_t n_Kind, CT_Buffer* pco_Out,
                    unsigned* pn_Key);
  static uint64_t sn_NewFileId();

  st_Header m_so_Header;
  CT_RecordTable m_ao_Records;
  t_Table m_ao_Resources;
  CT_RecordCache m_o_Cache;     // records read at the offsets m_ao_Records gives
  bool m_b_TableValid = false;  // the table matches m_so_Header's file id, counter and log end
  bool m_b_Damaged = false;
  bool m_b_ReadPastDamage = false;
  unsigned m_n_Mode = 0;
  int m_i_Flag = 0;
  bool m_b_Written = false;  // written since the open: a close of flag 1 makes it durable
  t_Table m_ao_Robust;
  t_Table m_ao_RobustResources;
  bool m_b_RobustBuilt = false;
  uint64_t m_n_LogEndAtOpen = 0;  // the header's log end when the file was opened
  unsigned m_n_GroupDepth = 0;
  bool m_b_GroupWritten = false;  // the open group appended entries its header write will commit
  bool m_b_Scratch = false;       // v_SetScratch
  uint64_t m_n_Renewals = 0;      // n_GetRenewals
};
