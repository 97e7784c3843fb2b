// CT_WordListDB: the word list of a translation memory (the "mwf" file). It
// gives every distinct word a permanent number, 1, 2, 3, ... in the order
// the words arrive; a number is never given twice and never changes. The
// word encoders use these numbers as features.
//
// The file is a record file (CT_RecordManager) whose resources hold a
// 300-byte header, a user segment for the owner, and one CT_CompList per
// lexicon: a default lexicon (seed words from creation), a fallback
// lexicon (words whose first unit lies outside the letter range, stored
// whole) and one lexicon per letter low..high (the words that start with
// it, stored without it). Byte layout and the commit protocol:
// docs/formats/word-list.md.
//
// Sharing. Several processes may use one list. A non-resident list holds
// the file only inside an operation or a bulk run (reading shared, writing
// shared with no one; a lock held by another process is waited for,
// sn_LockTries x sn_LockWaitMs in all, in short pauses first, then 31001);
// it reads the header at every lock and reloads a lexicon only when the header's change counter of that
// lexicon is ahead of the one it has, and writes back only what it
// changed, header last. A resident list (lock 3) reads the header, the
// user segment and every lexicon that reads sound at open (a damaged one at
// its first use, below), and keeps the file to itself until it is closed.
//
// Numbers and failures. A change that is not yet in the file is announced
// by a pending-changes mark (a resource of its own) before anything else is
// written, and the mark is removed after the header: a resident list puts
// it before it hands out its first new number, a non-resident one before
// the first write of a flush. A mark left behind (a process killed, a
// flush stopped half-way) makes the list worn (below) for every other
// open: it is read, but nothing is added, so no number handed out before
// the stop can be handed out again; the list must be rebuilt. A resident list also keeps in its mark the
// words it handed out since it last wrote its changes, as far as
// b_SecureNumbers has put them there: the next write open of a list whose
// resident writer is gone (it held the file to itself, so a write open
// means it is) enters those words with their numbers, writes the list and
// removes the mark. A number handed out after the last b_SecureNumbers of
// a killed writer is lost; the caller secures numbers before it lets them
// out of the process (the fuzzy index before it stores a row with them). A failed read or write leaves its error
// pending (the operation returns 0) and is tried again by the next
// operation: an unread lexicon is read again, unwritten changes are
// written at the next flush while the mark is this object's.
//
// Damage and dead writers stay local. A list whose file is damaged (a
// record-file entry that does not check), or that carries a mark no live
// writer can hold (any mark an open meets, unless it is this object's own
// or a dead resident writer's that a write open takes over), opens worn:
// read as far as it goes, each resource from its newest sound entry (an
// older version when the newest is damaged), a lexicon that cannot be read
// at all as empty. Its words look up as they read; a word in a lost entry
// is unknown. A worn list adds nothing (31005 at the first new word, as a
// number given from it might be given twice) until its TM is rebuilt; a
// header that reads nowhere still fails the open with 31005.
//
// Long words. A word longer than sn_EntryUnits is held by its entry (a
// prefix and a digest of the rest, below), the same for look-up and
// insert, so it still finds itself and costs the list a bounded amount.
// A list written before this rule may hold such a word whole: a look-up
// that misses the entry tries the whole word, so its old number stays.
// Two long words with the same prefix and the same digest share a number.
//
// Look-ups and inserts return the word's number plus the offset (0: not
// there, or it could not be added, with the reason pending). Each public
// operation does nothing and returns 0/false while an error is pending
// (export clears one first).
//
// Costs: a look-up is a trie search (CT_CompList) plus, non-resident, the
// open of the file and the read of the header, and the read of the word's
// lexicon when another process changed it. An insert adds the writes of
// the mark, that lexicon and the header, unless a bulk run or a resident
// list holds the lock.
//
// Ownership: the list owns its lexicons and its record manager. One thread
// per object. Errors: the sticky error of CT_ErrorManager.
#pragma once

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Records/RecordManager.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CT_File;

class QLX_DATABASE_API CT_WordListDB
{
public:
  using et_Lock = CT_DatabaseFile::et_Lock;

  static constexpr uint32_t sn_Magic = 0x0130958Cu;
  static constexpr unsigned sn_HeaderSize = 300;
  static constexpr unsigned sn_Counters = 68;    // resources 1..68
  static constexpr unsigned sn_MaxLetters = 64;  // sn_Counters - 4
  static constexpr unsigned sn_RecordHeaderSize = 56;
  static constexpr unsigned sn_BlockSize = 64;
  static constexpr unsigned sn_LexiconBlockSize = 1024;
  // Resources.
  static constexpr unsigned sn_HeaderResource = 1;
  static constexpr unsigned sn_UserSegment = 2;
  static constexpr unsigned sn_DefaultLexicon = 3;
  static constexpr unsigned sn_FallbackLexicon = 4;
  static constexpr unsigned sn_FirstLetterLexicon = 5;
  static constexpr unsigned sn_PendingMark = 0;
  // Waiting for another process's lock.
  static constexpr unsigned sn_LockTries = 200;
  static constexpr unsigned sn_LockWaitMs = 10;
  // Error: a letter range that is empty or wider than sn_MaxLetters.
  static constexpr unsigned sn_ErrorBadRange = 22;

  // A word enters the lexicons as its entry: itself when it has at most
  // sn_EntryUnits units (bytes of an 8-bit list, UTF-16 units of a wide
  // one), else its first sn_KeptUnits units and 16 lowercase hex digits of
  // the 64-bit FNV-1a of the rest. A megabyte without a blank would
  // otherwise cost a trie node per unit. The entry of an entry is itself,
  // so the text form reads back unchanged.
  static constexpr size_t sn_KeptUnits = 256;
  static constexpr size_t sn_EntryUnits = sn_KeptUnits + 16;
  static std::u16string so_EntryOf(std::u16string_view o_Word);

  // The header, decoded (docs/formats/word-list.md).
  struct st_Header
  {
    uint32_t n_Magic = 0;
    uint32_t an_Counters[sn_Counters + 1] = {};  // [r] for resource r; [0] unused
    uint32_t n_Letters = 0;
    uint32_t n_SeedCount = 0;
    uint32_t n_WordCount = 0;
    uint32_t n_CodePage = 0;
    uint32_t n_ListParameter = 0;
    uint8_t n_Wide = 0;
    uint8_t n_ListFlag = 0;
    uint8_t n_Low = 0;
    uint8_t n_High = 0;
  };
  // The 300 bytes of a header, and back (false when they are not the bytes
  // of a sound header: size, magic, range, flags, counts, counters).
  static void sv_EncodeHeader(const st_Header& so, CT_Buffer* pco_Out);
  static bool sb_DecodeHeader(const void* pv_Bytes, unsigned n_Size, st_Header* pso);

  // A test hook: called before every resource read (b_Write false) and
  // write of the file, the mark included; a false answer makes that read or
  // write fail, and the hook must then set the error it stands for.
  using pf_ResourceSpy = bool (*)(void* pv_Context, bool b_Write, unsigned n_Resource);
  void v_SetResourceSpyForTesting(pf_ResourceSpy pf, void* pv_Context)
  {
    m_pf_Spy = pf;
    m_pv_SpyContext = pv_Context;
  }

  // Closed, no lexicons, offset 0; the file is named as given.
  explicit CT_WordListDB(const CT_WinFile* pcco_File);
  // Closes (which writes what is not yet written).
  virtual ~CT_WordListDB();
  CT_WordListDB(const CT_WordListDB&) = delete;
  CT_WordListDB& operator=(const CT_WordListDB&) = delete;

  // Makes the file anew. The letter range low..high (bytes as unsigned)
  // must hold 1 to 64 values, else error 22 and no file. The seed words
  // (null: none) fill the default lexicon with numbers from 1. The
  // lexicons hold UTF-16 words when i_Wide is nonzero, else 8-bit words in
  // the code page; list parameter and flag are kept in every lexicon. A
  // resident list stays open at level 3; any other is closed.
  void v_Create(char c_Low, char c_High, const CT_CompList* pcco_Seed, int i_Resident, int i_Wide,
                unsigned n_ListParameter, int i_ListFlag, unsigned n_CodePage);
  // Opens the file: lock 3 keeps the file (resident) and reads the header,
  // the user segment and the lexicons (one that does not read sound at its
  // first use); any other reads the header and closes the file again (the
  // lexicons at their first use). A file that is
  // not a sound word list, or that carries a mark, fails (31005, or the
  // record manager's error) and leaves the list uninitialised.
  void v_Open(et_Lock eo_Lock);
  // Releases every lock (writing what is not yet written), then forgets
  // the lexicons.
  void v_Close();
  // Forgets everything without touching the file.
  void v_Set();
  // Writes every changed resource (mark first, header last, then the mark
  // removed) and flushes the file; false with the error pending.
  bool b_Flush();
  // A resident list: the numbers handed out since the last call survive a
  // kill of this process (they go into the mark, or every change is written
  // when the mark would grow past sn_LogLimit words); without waiting for
  // the disk. Nothing to do for a list that is not resident.
  bool b_SecureNumbers();
  static constexpr unsigned sn_LogLimit = 256;
  // Scratch: b_SecureNumbers does nothing, and the file commits its writes
  // at a flush or close only, never forcing them to the device
  // (CT_RecordManager::v_SetScratch). For a list thrown away when its
  // writer stops: a kill leaves it without the numbers given since. Off by
  // default; holds over opens.
  void v_SetScratch(bool b_Scratch);
  // Forgets everything and removes the file.
  void v_DeleteFile();
  // Closes the list (writing what is not yet written), gives the file the
  // new name with its own extension and, when the list was open, opens it
  // again there (resident when it was; the lexicons are read on use).
  void v_RenameFile(const CT_String* pcco_NewName);

  // ---- One word (8-bit forms in the header's code page, UTF-16 forms
  // converted to the lexicons' width). 0: not there / not added.
  unsigned n_Lookup(const char* qccz_Word);
  unsigned n_Lookup(const CT_CString& o_Word) { return n_Lookup(o_Word.qccz_GetString()); }
  unsigned n_Lookup(const char16_t* qcuz_Word);
  unsigned n_Lookup(const CT_UString& o_Word) { return n_Lookup(o_Word.qcuz_GetString()); }
  // The number of the word, added first when it is new.
  unsigned n_LookupInsert(const char* qccz_Word);
  unsigned n_LookupInsert(const CT_CString& o_Word) { return n_LookupInsert(o_Word.qccz_GetString()); }
  unsigned n_LookupInsert(const char16_t* qcuz_Word);
  unsigned n_LookupInsert(const CT_UString& o_Word) { return n_LookupInsert(o_Word.qcuz_GetString()); }
  // Adds the word; a word that is there already (another process may have
  // added it since this one looked) gives its number.
  unsigned n_Insert(const char* qccz_Word) { return vn_Insert(qccz_Word); }
  unsigned n_Insert(const CT_CString& o_Word) { return vn_Insert(o_Word.qccz_GetString()); }
  unsigned n_Insert(const char16_t* qcuz_Word);
  unsigned n_Insert(const CT_UString& o_Word) { return n_Insert(o_Word.qcuz_GetString()); }
  virtual unsigned vn_Insert(const char* qccz_Word);

  // ---- Many words under one lock.
  // The numbers of the known words, in order, unknown ones skipped, at
  // most n_Max; returns how many were written.
  unsigned n_Lookup(const CT_Array<CT_CString*>* pcco_Words, unsigned* pn_Numbers, unsigned n_Max);
  // One number per word for the first n_Max words (0 for a word that could
  // not be added); the write lock is taken at the first new word and kept
  // to the end. Returns how many were written (fewer when an error stops
  // the run).
  unsigned n_LookupInsert(const CT_Array<CT_CString*>* pcco_Words, unsigned* pn_Numbers, unsigned n_Max);

  // Holds a lock over a run of calls (nothing to do for a resident or held
  // list); false when a run is going already or the lock cannot be had.
  bool b_StartBulkProcessing(et_Lock eo_Lock);
  // Gives the lock back to where it was (writing the run's changes); false
  // when no run is going or the write failed.
  bool b_EndBulkProcessing();
  bool b_ObtainLock(et_Lock eo_Lock);
  bool b_ReleaseLock(et_Lock eo_Lock);
  // Holds the file for writing over many inserts and treats the numbers as
  // a resident list does: they are handed out at once, b_SecureNumbers puts
  // them into the mark (no wait for the disk), and b_EndHolding writes the
  // changes and lets the file go, so a run of rows that add words writes
  // and syncs the list once instead of once per word. A kill meanwhile
  // leaves the mark with the secured words, which the next write open
  // takes over. Runs inside (b_StartBulkProcessing) pass through. Nothing
  // to do for a resident list; false when a run or hold is going, or when
  // the lock cannot be had (with its error pending).
  bool b_StartHolding();
  bool b_EndHolding();
  // Holds the file for reading over many look-ups (a fuzzy index held for
  // reading across a job's finds): opened and its header read once, its
  // lexicons kept, where each look-up would open the file and read the
  // header again. Writers wait meanwhile, as they wait for the index. A
  // run, a hold or a write inside passes through as it would without it
  // (a write takes the write lock and comes back to reading). Nothing to
  // do when the list is held already (resident, a run, a hold, a lock);
  // b_EndReading lets the file go only when b_StartReading took it. False
  // with the error pending when the file cannot be read.
  bool b_StartReading();
  bool b_EndReading();

  // The owner's bytes (the single byte 0xFF after creation).
  bool b_SetUserSegment(const CT_Buffer* pcco_Segment);
  bool b_GetUserSegment(CT_Buffer* pco_Segment);
  bool b_SetCP(unsigned n_CodePage);

  // Text forms (docs/formats/word-list.md). Export: a heading line per
  // 8-bit lexicon, then "word TAB number" per entry; returns the entries
  // written. Import: the first field of every line (heading lines
  // skipped) through n_LookupInsert; returns the lines that gave a number.
  // A closed file is opened (export: created anew) and closed again.
  unsigned n_Export(CT_File* pco_File);
  unsigned n_Import(CT_File* pco_File);

  // ---- State
  bool b_IsCorrupt() const { return m_n_Corrupt != 0; }
  // Read past damage or another writer's mark (see above): lookups only.
  bool b_IsWorn() const { return m_b_Worn; }
  bool b_IsInitialized() const { return m_so_Header.n_Magic == sn_Magic; }
  unsigned n_GetNrEntries() const { return b_IsInitialized() ? m_so_Header.n_WordCount : 0; }
  unsigned n_GetCP() const { return b_IsInitialized() ? m_so_Header.n_CodePage : 0; }
  const st_Header& so_GetHeader() const { return m_so_Header; }
  bool b_IsResident() const { return m_b_Resident; }
  et_Lock eo_GetLockLevel() const { return m_eo_Level; }
  const CT_WinFile* pcco_GetFile() const { return m_po_Records.get(); }
  void v_SetOffset(unsigned n_Offset) { m_n_Offset = n_Offset; }
  unsigned n_GetOffset() const { return m_n_Offset; }

private:
  // A word in the lexicons' width: bytes, or UTF-16 units.
  using t_Word = std::u16string;

  unsigned n_Resources() const { return m_so_Header.n_Letters + 4; }
  bool b_Wide() const { return m_so_Header.n_Wide != 0; }
  CT_CompList* pco_NewCL() const;
  // The lexicon resource of a word and the part of it stored there.
  unsigned n_LexiconOf(std::u16string_view o_Word, std::u16string_view* po_Key) const;
  CT_CompList* pco_Lexicon(unsigned n_Resource) const { return m_apo_Lexicons[n_Resource - 3].get(); }
  // Conversions of the public forms into the lexicons' width.
  t_Word o_FromBytes(const char* qccz_Word) const;
  t_Word o_FromWide(const char16_t* qcuz_Word) const;
  unsigned n_Search(const CT_CompList* pco_List, std::u16string_view o_Key) const;
  bool b_Add(CT_CompList* pco_List, std::u16string_view o_Key, unsigned n_Number) const;

  unsigned n_LookupWord(const t_Word& o_Word);
  unsigned n_InsertWord(const t_Word& o_Word);
  // n_Lookup (b_Insert false) and n_LookupInsert over one list of words.
  unsigned n_NumberWords(const CT_Array<CT_CString*>* pcco_Words, unsigned* pn_Numbers, unsigned n_Max, bool b_Insert);
  // Finds the word with the lock held (0 when absent; false on failure):
  // its entry, and a long word also whole.
  bool b_Find(const t_Word& o_Word, unsigned* pn_Number);
  bool b_FindForm(std::u16string_view o_Form, unsigned* pn_Number);
  // Adds a word that b_Find did not find (its entry), with the write lock
  // held.
  bool b_Add(const t_Word& o_Word, unsigned* pn_Number);
  bool b_AddEntry(const t_Word& o_Entry, unsigned* pn_Number);

  // Change counters.
  bool b_ResourceNeedsSaving(unsigned r) const { return m_an_Local[r] > m_so_Header.an_Counters[r]; }
  bool b_ResourceNeedsReload(unsigned r) const { return m_an_Local[r] < m_so_Header.an_Counters[r]; }
  bool b_AnyNeedsSaving() const;
  // Marks r (and the header) changed; a resident list puts its mark first.
  bool b_TouchResource(unsigned r);
  bool b_ReadResource(unsigned r);
  bool b_ReadResourceIfNecessary(unsigned r) { return !b_ResourceNeedsReload(r) || b_ReadResource(r); }
  bool b_WriteResource(unsigned r);
  bool b_Get(unsigned r, CT_Buffer* pco_Out);
  bool b_Put(unsigned r, const CT_Buffer* pcco_Bytes);
  bool b_PutMark();
  bool b_RemoveMark();
  // A write open meeting a resident writer's mark takes it over: the words
  // the mark holds (true, m_b_Marked set, the words in pao_Words). True with
  // nothing taken over when there is no mark or another kind of mark (that
  // one b_ReadHeader refuses); false when the mark cannot be read.
  bool b_TakeOverMark(std::vector<std::pair<t_Word, uint32_t>>* pao_Words);
  // Enters the taken-over words with their numbers and writes the list.
  bool b_Replay(const std::vector<std::pair<t_Word, uint32_t>>& ao_Words);
  // Whether the file still holds this object's own mark.
  bool b_OwnMarkStands();
  // Reads and checks the header (and the mark) after a lock; kept as it is
  // while this object has unwritten changes, and once the list is worn.
  bool b_ReadHeader();
  // The header check failed: the list becomes worn (above), its newest
  // sound header read; false (31005) when it holds changes of its own or
  // no header reads.
  bool b_Wear();
  // A lexicon read (or, worn, given up as empty) takes its place.
  bool b_KeepLexicon(unsigned r, std::unique_ptr<CT_CompList> po_List);
  // The lexicon the bytes hold, or null (no error pending) when they are
  // not a sound lexicon of this list.
  std::unique_ptr<CT_CompList> po_SoundLexicon(const CT_Buffer* pcco_Bytes) const;
  // At a resident open: reads every lexicon not yet read that reads sound,
  // and leaves the others (and the error of each) to their first use.
  void v_TryLexicons();
  // Opens the record file for reading or writing, waiting out another
  // process's lock.
  bool b_OpenFile(bool b_Write);
  void v_CloseFile();
  // The damage error (31005) for this file.
  void v_SetDamaged();
  // Forgets every change not yet written and every lexicon read.
  void v_DropChanges();
  bool b_WriteChanges();
  // Resident or held: the list has the file to itself and hands out
  // numbers before it writes them.
  bool b_HoldsFile() const { return m_b_Resident || m_b_Held; }

  std::unique_ptr<CT_RecordManager> m_po_Records;
  st_Header m_so_Header;
  // The word count the file's lexicons are bounded by: the header's as last
  // read or written (raised over a taken-over mark's numbers), where
  // m_so_Header's count runs ahead with the numbers handed out since.
  uint32_t m_n_FileWordCount = 0;
  uint32_t m_an_Local[sn_Counters + 1] = {};
  std::vector<std::unique_ptr<CT_CompList>> m_apo_Lexicons;  // resources 3.. letters + 4
  CT_Buffer m_o_UserSegment;
  unsigned m_n_Corrupt = 0;
  bool m_b_Worn = false;
  bool m_b_Resident = false;
  bool m_b_Held = false;     // b_StartHolding: the file held for writing
  bool m_b_Reading = false;  // b_StartReading took the read lock
  et_Lock m_eo_Level = CT_DatabaseFile::et_LockNone;
  bool m_b_Bulk = false;
  et_Lock m_eo_BulkLevel = CT_DatabaseFile::et_LockNone;
  bool m_b_Scratch = false;  // v_SetScratch
  bool m_b_Marked = false;   // this object's mark is in the file
  // A resident or held list: the words handed out since its changes were
  // last written, and how many of them its mark in the file holds.
  std::vector<std::pair<t_Word, uint32_t>> m_ao_Handed;
  size_t m_n_Logged = 0;
  uint64_t m_n_Owner;  // the mark's content: who wrote it
  unsigned m_n_Offset = 0;
  pf_ResourceSpy m_pf_Spy = nullptr;
  void* m_pv_SpyContext = nullptr;
};
