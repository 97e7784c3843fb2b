// CT_MatrixDatabase: a translation memory's file set, kept in step. Every
// record lives in the data file ("tmq"), is entered in the identity map
// ("iix") under the hash of its identity key, and has one row of the fuzzy
// index (the sentence matrix: "mdf", "mtf" and its word list "mwf") whose
// user data is the record's reference and whose number the record keeps in
// its own bytes. The engine's translation memory derives from this class.
//
// States and the calls that move between them:
//
//   constructed --vv_Open(level)--> open (exclusive at level 3; vv_Open is
//                                   the one way into an open set)
//   constructed --vv_Create-------> created (always exclusive)
//   open/created --vv_Close-------> closed (also first in create, delete
//                                   and rename)
//   closed --vv_Delete / vv_Rename--> files gone / under the new name
//
// Lock levels of an open set (CT_DatabaseFile::et_Lock):
//   0     nothing is held; every operation opens the data file and the
//         index for its own duration;
//   1, 2  the data file and the index stay open at that level until an
//         operation's stronger lock replaces it (the file then closes after
//         that operation);
//   3     exclusive: every file stays open (the fuzzy index mapped when the
//         exclusive flag was set before the open), vv_Lock and vv_Unlock
//         return at once, the fuzzy-index locks of the operations are
//         skipped, and the data-file and index locks only count.
//
// The data-file lock with waiting (b_Lock): rounds of sn_LockAttempts tries
// sn_LockAttemptMs apart on the process clock. After a round that met
// 31001 the error is held and notification 5011 is asked of the listeners
// (vn_Speak, origin null, the round number as the one argument); the answer
// 2 starts the count again, 3 gives up with 31001 and the lock text without
// its tag word, anything else (1, or 0 when nobody answers) goes on. The
// 60th failed round ends with 31001 pending, so listeners that always answer
// 1 hear rounds 1 to 59 (sn_GetLockRounds: a test may bound it shorter).
// The 31001 text names the program that holds the set alone, when one has
// left its note (CT_HolderNote).
//
// Another program may change a set open in shared mode in ways its own
// tables cannot follow: a rebuild (reorganisation, salvage, a new TM)
// replaces its files, and a copy may be put back over them. The outermost
// lock of such a set first finishes a rebuild's switch that a stop left
// (ReorganizeMarker.h; while a rebuild runs in the folder the marker is
// waited for in the lock wait's rounds, heard and given up as above), then, when the data file was read whole again (its
// renewals, CT_DatabaseDataFile::vn_GetRenewals), opens the fuzzy index and
// its word list anew and forgets the keys read from the data file; the
// record table and the read cache went with the data file's renewal, and
// the identity index is read anew at every lock. So its answers are those
// of a fresh open. The cost per lock: one look-up of the marker before the
// lock and one after it. Hits of a find made before such a renewal name
// records of the files replaced (a rebuild numbers them anew): they carry
// the generation they were found in, and no record is read by them after
// it (31011: the search is made again).
//
// Record operations hold the data-file lock for their whole run (every
// writer needs it, so writers of all processes take turns); inside it they
// lock the fuzzy index and the identity map each only around its own step,
// so a writer killed outside a row change leaves the fuzzy index sound.
// Finds take only the fuzzy index's read lock. Adding writes the record
// (carrying its row: the row count + 1, since rows are never reused), then
// the fuzzy-index row, then the identity entry, and undoes in reverse order
// when a later step fails: the set is as before except that a row number
// may have been used. Deleting first writes the pending delete into the
// data file (the record's id and bytes, docs/formats/pending-delete.md),
// then removes the identity entry and the fuzzy-index row, then the record
// and the pending delete in one commit; a failure before that commit (not
// a kill) puts back the identity entry and removes the pending delete, so
// a failed delete leaves the record fully indexed. A record whose row is
// already gone still loses its identity entry and its record (either
// missing is no error) and the delete reports 31150. Replacing (a record
// whose identity key and features change) stores the new record, deletes
// the old one and writes the pending delete in one commit, then moves the
// key and the row. A kill inside either leaves the pending delete, which
// the next writer finishes before it changes anything (and the next open
// that may write): so the record is there once, under its old or its new
// content, with its key and row, and no key or row names a record that is
// gone.
//
// A writer killed inside an add leaves its record without an identity entry
// (and maybe without its row): the record added last. Before it adds, every
// add looks at the record added last and, when it carries the last row or
// one past it and its identity key is not filed, takes it back (its row,
// then the record); so a unit added again after a kill is there once, and
// no two records carry one row. When the record added last is past the
// rows (or has row 0, a partial add no row was asked for) and filed, a
// large import was killed before its rebuild: the add first gives every
// such record its row (once; a walk over the records), so that the new
// record's row is its own. The check needs a record object
// to read with (vpo_NewRecord) and the identity map; without either it is
// skipped.
//
// Create, delete and rename work on all five names: before anything is
// created, removed or renamed, each existing file of the set must be free of
// other users (error 32 otherwise) and writable (5), so a set that someone
// holds is refused with its files untouched. Create moves the set there was
// aside (to "<file>.<process id>.replaced") and removes it only once the
// new set stands; a failed create removes what it made and moves the old
// set back. Delete needs the fuzzy-index pair (a set without it keeps every
// file); a rename that stops half-way renames back what it renamed.
//
// Errors: the sticky error of CT_ErrorManager; every failing step adds its
// location. At level 3, a damaged fuzzy index or identity index leaves the
// set open exclusively with the error pending, so that it can be rebuilt
// from its data file.
//
// A fuzzy index that cannot be opened (a file of it missing, emptied, not
// of this program or damaged; not one that others hold) can instead be
// taken as the set's index damage (b_TakeIndexDamage): the set stays open
// for reading its records and exact candidates, and until it is closed
// every fuzzy find, every lock of the fuzzy index, every write lock and
// every change (records, partial adds, imports, a reorganisation) is
// refused with 32002, naming the fuzzy index and the cause. So nothing is
// written into a set whose index is damaged; a rebuild opens it for
// repair instead.
//
// A damaged identity index is found by a shared open (v_CheckIdentity: an
// index that does not open or does not read whole, then, once what a
// killed writer left is settled, one whose key count is not the data
// file's record count). The data file then
// answers for it: each record's identity key is made again from its
// source in one walk, hashed into a list in memory (walked anew when the
// data file's record count changes), and exact searches and the count
// come from that list (n_SearchIdentity, n_CountIdentity); the damage is
// kept for the caller to report (b_IsIdentityDamaged), and a write lock
// that takes the identity index (every record change) is refused with
// 31005 naming it. A repair's open rebuilds it. Ownership: the set owns the record database, data
// file, identity map and fuzzy index objects. One thread per object; other
// processes are kept apart by the file locks.
#pragma once

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/Matrix/DatabaseMatrix.h"
#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Locale/Language.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CT_MorvexDatabase;
class CT_TokenArray;

class QLX_DATABASE_API CT_MatrixDatabase : public CT_Forum
{
  QLX_TYPE(CT_MatrixDatabase)
public:
  using et_Lock = CT_DatabaseFile::et_Lock;

  // The lock wait: notification, rounds, tries per round and their spacing.
  static constexpr unsigned sn_NotifyLockWait = 5011;
  static constexpr unsigned sn_LockRounds = 60;
  static constexpr unsigned sn_LockAttempts = 5;
  static constexpr unsigned sn_LockAttemptMs = 100;
  // The environment variable that bounds the lock wait in seconds instead
  // of the sn_LockRounds rounds (for tests that meet a held TM; 1 to 3600,
  // anything else is not looked at).
  static constexpr const char* sqccz_LockWaitVariable = "QUELIX_LOCK_WAIT_SECONDS";
  // The rounds a lock waits at most in this process: sn_LockRounds, or the
  // variable's seconds in rounds (at least 1). Read once.
  static unsigned sn_GetLockRounds();
  // For a repair that must judge a TM (its setup, its passwords) before it
  // deals with a damaged reorganisation marker, which every lock would
  // refuse: this set's locks then take the files as they are and never
  // finish or refuse a stopped switch. Only for a set that is read, never
  // opened for writing.
  void v_LeaveMarkerAlone() { m_b_LeaveMarker = true; }
  // Answers to sn_NotifyLockWait.
  static constexpr unsigned sn_AnswerGoOn = 1;
  static constexpr unsigned sn_AnswerRestart = 2;
  static constexpr unsigned sn_AnswerGiveUp = 3;
  // The tries of a fuzzy-index lock.
  static constexpr unsigned sn_MatrixLockTries = 10;
  // A delete met a record whose fuzzy-index row is gone.
  static constexpr unsigned sn_RowDeleted = 31150;

  // Progress of the bulk operations (MatrixDatabaseBulk.cpp), spoken with
  // vv_Speak, origin null: 5000 and 5002 a path text (empty for a
  // reorganisation), 5001 and 5009 a count every sn_NotifyEvery records,
  // 5004 the records reloaded, 5007 (read, 0, added, invalid), 5008 the
  // TM's data file, 5010 the records exported, 5011 a unit the import
  // refused (its number from 1, the error code, the error's text).
  static constexpr unsigned sn_NotifyAnalyseStart = 5000;
  static constexpr unsigned sn_NotifyAnalyseProgress = 5001;
  static constexpr unsigned sn_NotifyLoadStart = 5002;
  static constexpr unsigned sn_NotifyReorganizeDone = 5004;
  static constexpr unsigned sn_NotifyImportStart = 5005;
  static constexpr unsigned sn_NotifyImportProgress = 5006;
  static constexpr unsigned sn_NotifyImportDone = 5007;
  static constexpr unsigned sn_NotifyExportStart = 5008;
  static constexpr unsigned sn_NotifyExportProgress = 5009;
  static constexpr unsigned sn_NotifyExportDone = 5010;
  static constexpr unsigned sn_NotifyImportRefused = 5011;
  static constexpr unsigned sn_NotifyEvery = 50;
  // Above these record counts (German: primary language 7) a rebuild's
  // word list gets 0x10000 extra columns in place of 0x8000.
  static constexpr unsigned sn_LargeRecords = 100000;
  static constexpr unsigned sn_LargeGermanRecords = 50000;
  // The message pump the bulk operations call after each record, so that
  // the windows stay alive; the program sets it (null: none). They call it
  // too between the long steps of a set's open, flush and close, while they
  // wait for their helper threads and through a rebuild's record-file walks
  // (RecordManager.h's thread pump), always on the thread that runs the
  // operation, never on a helper.
  using pf_MessagePump = void (*)();  // the same pump as CT_Matrix's
  static void sv_SetMessagePump(pf_MessagePump pf_Pump);
  // Calls the message pump once (nothing when none is set); for the
  // engine's own long loops.
  static void sv_PumpMessages();
  // The threads a reorganisation's walk uses, the caller's included
  // (MatrixDatabaseRebuild.cpp): n, or with 0 (the default) one per
  // processor the process may run on. 1 keeps the walk on the caller's
  // thread alone. Process-wide; the result is the same with any number.
  static void sv_SetBulkThreads(unsigned n_Threads);
  static unsigned sn_GetBulkThreads();

  // Makes the objects of the set named by the file (nothing is opened): a
  // record database with its data file, the identity map when i_IdentityMap
  // is nonzero, and a sentence matrix. Other types make nothing.
  CT_MatrixDatabase(const CT_WinFile* pcco_Name, int i_IdentityMap, CT_Database::et_Type eo_DatabaseType,
                    CT_DatabaseMatrix::et_Type eo_MatrixType);
  // The same choices as the model, for a set of another name.
  CT_MatrixDatabase(const CT_WinFile* pcco_Name, const CT_MatrixDatabase* pcco_Model);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_MatrixDatabase(CT_Type* pco_Type);
  static void sv_Init();
  // Closes, then deletes the fuzzy index, data file, identity map and
  // record database.
  ~CT_MatrixDatabase() override;

  // ---- The file set
  // Creates the fuzzy index, the data file and the identity index; the set
  // stays open exclusively with its languages kept. The engine's TM data
  // files take record-header size 56, block size 64 and 512 resources.
  virtual void vv_Create(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                         CT_Matrix::et_MatrixSource eo_Source, unsigned n_ExtraFeatures, unsigned n_RecordHeaderSize,
                         unsigned n_BlockSize, unsigned n_ResourceMaxCount);
  // Puts a set built beside this one in its place, in one step a kill
  // cannot half-do: this set is closed and recovered, its existing files
  // must be free of other users (32) and writable (5), the marker names
  // the target (a closed set's name in this folder, ReorganizeMarker.h)
  // before f_Build makes it, and once f_Build has made and closed it
  // without an error the target's files are renamed over this set's (a
  // file the new set lacks goes). A kill before the switch leaves this set
  // as it was, one in it the new set: the next open finishes either. False
  // with the error pending (the target removed, this set untouched).
  bool b_BuildInPlace(const CT_String& o_Target, const std::function<void()>& f_Build);
  // Whether no file of the set is open elsewhere: in another process at
  // any level (a shared open keeps files open between its locks), or
  // through another object of this process. False with 31001 naming the
  // data file pending. Create and b_BuildInPlace refuse such a set before
  // they touch it; a caller may ask first, without waiting for any lock.
  bool b_IsFree() const;
  virtual void vv_Open(et_Lock eo_Level, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  // Harmless on a closed set.
  virtual void vv_Close();
  virtual void vv_Flush();
  virtual void vv_Delete();
  // Every file takes the new name with its own extension.
  virtual void vv_Rename(const CT_String* pcco_Name);
  // For a set thrown away whole when its writer stops (a job's scratch
  // set): the fuzzy index and the identity index keep no undo journals from
  // now on, so a kill inside a change leaves the set refused. Saves a
  // journal write or more per changed place and per change.
  void v_KeepNoUndoJournals();
  // For such a set, of an open set: no undo journals (as above); the data
  // file and the word list commit their writes at a flush or close only and
  // never force them to the device (CT_RecordManager::v_SetScratch); the
  // word list no longer secures each add's new numbers; and an add no
  // longer looks for a killed writer's unfinished add (nobody but this
  // writer ever had the set, and it undoes its own failed adds). A kill
  // leaves the set to be deleted, not reopened. Saves a read and several
  // writes per add.
  void v_MakeScratch();
  bool b_IsScratch() const { return m_b_Scratch; }

  // ---- Records and find
  virtual void vv_AddRecord(CT_MatrixRecord* pco_Record);
  virtual void vv_DeleteRecord(CT_MatrixRecord* pco_Record);
  // Puts the new record in the place of the old one (as read: its bytes,
  // reference and row), where the two differ in what the indexes key them
  // by (a unit whose source changed), so that a kill at any point leaves
  // exactly one of them: the new record (carrying the next row) is
  // appended, the old one deleted and the pending delete (below) stored in
  // one commit of the data file; then the identity map drops the old key
  // and files the new one in one group, the fuzzy index drops the old row
  // (one that is gone already is no error) and adds the new one, and the
  // pending delete goes. A kill before the commit leaves the old record as
  // it was; after it, the next writer (or open) finishes the indexes from
  // the pending delete. A new record without features is refused (32013)
  // with nothing changed, as is any failure up to the commit; a failure
  // after it is reported with the new record stored and the rest left to
  // the next writer. Not inside a store group (87).
  virtual void vv_ReplaceRecord(CT_MatrixRecord* pco_Old, CT_MatrixRecord* pco_New);
  // The data-file resource that holds a pending delete: a record gone from
  // the data file whose identity entry and fuzzy-index row may still be
  // there, and the record that replaced it (docs/formats/pending-delete.md).
  // Every writer finishes one before it changes anything (and a reader that
  // can have the write lock at open files its keys), so there is one at
  // most.
  static constexpr unsigned sn_PendingDeleteResource = 0xF0000;
  // Sets the record's reference and row and rewrites its bytes there; the
  // indexes are not touched.
  virtual void vv_UpdateRecord(CT_MatrixRecord* pco_Record, unsigned n_Reference, unsigned n_Row);
  // Rewrites the record's bytes under its reference; the caller changes only
  // data that enters neither index.
  virtual void vv_UpdateRecord(CT_MatrixRecord* pco_Record);
  // Appends the record with the row and files its identity key; no locks,
  // no fuzzy-index row (the caller adds rows itself or needs none).
  virtual void vv_PartialAddRecord(CT_MatrixRecord* pco_Record, unsigned n_Row);
  // The partial adds and record updates made between the two calls form
  // one group (an import's batches on a set held exclusively, and the adds
  // of a store group on a shared one): the data file commits its
  // writes together (CT_DatabaseDataFile::vv_BeginGroup), and then the
  // identity map its keys (CT_IdentityMap::v_BeginGroup). So a kill inside
  // the group leaves none of its records, or, between the two commits, its
  // records without their keys, which the next open keys
  // (v_SettleAfterKill). A group that ends with an error pending is
  // dropped in both. An import's batches: a few thousand adds cost one
  // commit of each file instead of one each. Calls nest.
  void v_BeginAddGroup();
  void v_EndAddGroup();
  // A store group: the adds and record rewrites of a set shared with other
  // processes, stored as one. The begin takes the set's write lock with
  // waiting (vv_Lock: data file, fuzzy index and identity map, so that the
  // files stay open throughout), gives a killed writer's partial adds their
  // rows, and opens an add group; inside it vv_AddRecord refuses a record
  // without features (32013, as outside a group), else writes the record
  // with the next row and files its key, and leaves the fuzzy-index row for
  // the end. The end commits the records, then the keys (v_EndAddGroup),
  // then adds the rows of the group's records in the order they were
  // added, and releases the lock. A kill before the commits leaves nothing of the group; after
  // them, records past the rows, which the next add rows. A group that
  // ends with an error pending is dropped whole; an error while its rows
  // are added (after the commits) leaves the records not yet rowed past
  // the rows, for the next add or store group to row. Inside the group a find
  // sees the group's records by their keys (exact), not in the fuzzy
  // index. No nesting; the begin leaves nothing held on an error.
  void v_BeginStoreGroup();
  void v_EndStoreGroup();
  bool b_InStoreGroup() const { return m_b_StoreGroup; }
  // Which reading of the data file the record ids name (read under a lock;
  // 1 and up): it changes when the lock finds the files replaced by another
  // program, whose rebuild numbers the records anew. A find stamps its hits
  // with it (CT_MatrixHits::v_SetGeneration).
  uint64_t n_GetRecordGeneration() const;
  // Reads the record of hit n_Position (1-based) under a read lock, checked
  // as v_CheckRowHit does. Hits stamped with another generation than the
  // set's are refused (31011, the record not read): their ids may name
  // other units now.
  virtual void vv_GetRecordAt(CT_MatrixRecord* pco_Record, const CT_MatrixHits* pcco_Hits, unsigned n_Position);
  // After the record of hit n_Position was read (its read's error, if any,
  // pending): a fuzzy hit (a row) must name a record that exists and keeps
  // that row, else the fuzzy index's table file is damaged and 32002
  // replaces the pending error (a record missing under the reference
  // included, unless its row is gone too: a unit deleted since the find
  // keeps its 31051). A record the data file finds damaged keeps its own
  // error.
  void v_CheckRowHit(const CT_MatrixHits* pcco_Hits, unsigned n_Position, const CT_MatrixRecord* pcco_Record);

  // ---- Bulk operations (MatrixDatabaseBulk.cpp); the caller holds the set
  // exclusively, and each reports only through its last notification and
  // the pending error.
  // Fills an empty set from the record's input file (read one record after
  // another until an empty one) in one combined build of the fuzzy index;
  // records without a matrix string or without features are counted
  // invalid and left out. A set that holds records or is not exclusive is
  // refused (22) unchanged.
  virtual void vv_Import(CT_MatrixRecord* pco_Record);
  // Writes every record into the record's output file, made anew.
  virtual void vv_Export(CT_MatrixRecord* pco_Record);
  // Rebuilds the set into the target (a closed set of this configuration
  // under another name in this set's folder; 22 otherwise): the data file
  // compacted, rows renumbered from 1, the fuzzy index learnt anew; records
  // without features are dropped, and so are records the data file cannot
  // read (damaged: each costs itself, not the rebuild). The target then replaces this set's files
  // (ReorganizeMarker.h) and this set opens again exclusively. A failure
  // before the switch leaves this set as it was and removes the target; one
  // inside the switch leaves the set closed, and its next open finishes it.
  // A record past the fuzzy index's rows whose identity key is not filed is
  // an add that a kill stopped between the two (a partial add): it is left
  // out too, and counted in n_GetUnfinishedAdds.
  virtual void vv_ReOrganize(CT_MatrixDatabase* pco_Target, CT_MatrixRecord* pco_Record);
  // ---- Recovery after a kill (MatrixDatabaseRecovery.cpp)
  // Run by the engine once an open has succeeded: the records a dead
  // writer left at the end of the data file without their identity keys
  // (the last add's, or a whole add group's: every record after the last
  // filed one) are keyed (they are whole there), so that the TU count and
  // an export agree; with b_Write
  // (a write-level open, which may wait for the lock) the records that
  // lack their fuzzy-index rows (a killed add or import) also get them. A reader tries the write lock once and leaves everything as it
  // is when it cannot have it (no error then). Nothing with a damaged
  // index (b_TakeIndexDamage).
  void v_SettleAfterKill(bool b_Write);
  // How many records the fuzzy index lacks at the end of the data file
  // (records a killed import left past its rows): 0 when it is up to date.
  // Reads under a read lock; 0 with the error pending on failure.
  unsigned n_GetRowsBehind();
  // How many fuzzy-index rows disagree with the data file: a readable
  // record whose row (within the rows) has a user record other than the
  // add made (another reference, or another token count when the record
  // gives its tokens) or is claimed twice, and a live row that no readable
  // record keeps. A damaged table file shows here; a full walk of records
  // and rows, under read locks. 0 with the error pending on failure.
  unsigned n_CountStrayRows();
  // The first fuzzy-index row whose record in the table file fails its
  // check (one read of the table file under a read lock), 0 when none does
  // or the index has no row checks; 0 with the error pending on failure.
  unsigned n_FindDamagedRowRecord();
  // The fuzzy index's table file carries row checks.
  bool b_HasRowChecks() const;
  // A write open gives the records behind their rows in batches of this
  // many: each batch's records take their rows in one data-file commit.
  static constexpr size_t sn_CatchUpBatch = 512;
  // Records the last reorganisation left out as unfinished adds.
  unsigned n_GetUnfinishedAdds() const { return m_n_UnfinishedAdds; }
  // Records the last reorganisation dropped for giving no features (a
  // damaged record it stepped over is in neither count).
  unsigned n_GetFeaturelessDrops() const { return m_n_FeaturelessDrops; }
  // Copies the source's setup into this set: nothing here (the engine's
  // translation memory copies its resources).
  virtual void vv_CopySetup(const CT_MatrixDatabase* pcco_Source);
  // Called on the target of a rebuild once its n_Rows rows are learnt and
  // before it closes, so that what it records reaches the switch with the
  // files: nothing here (the engine's translation memory stamps the time
  // and the rows of the reorganisation into its setup).
  virtual void vv_MarkRebuilt(unsigned n_Rows);
  // Called by a lock of a shared set that found its files replaced, once
  // the fuzzy index is open anew, under the data-file lock: nothing here
  // (the engine's translation memory moves its in-use mark to the new
  // data file, so that the set is not taken for free while it is open).
  virtual void vv_FilesReplaced() {}
  // The extra columns a rebuild asks for: 0x10000 in place of a suggested
  // 0x8000 for large TMs, else the suggestion.
  static unsigned sn_ExtraFeatures(unsigned n_Suggested, unsigned n_Records, CT_Language::et_Primary eo_Primary);
  // The fuzzy candidates of the sentence: at most n_MaxHits (cut to the
  // list's capacity) scoring at least n_Threshold (0 to 100), in the list
  // in the matrix's order (for the sentence matrix its rank, which need
  // not follow the scores); returns their number. A sentence without features finds
  // nothing and leaves no error.
  virtual unsigned vn_Find(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* pco_Hits, unsigned n_MaxHits,
                           unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode);
  virtual unsigned vn_Find(const CT_String* pcco_Text, CT_MatrixHits* pco_Hits, unsigned n_MaxHits,
                           unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode);
  // Several finds of one sentence in one pass over the index: list k gets
  // what vn_Find(pcco_Tokens, apco_Hits[k], an_MaxHits[k], an_Thresholds[k],
  // aeo_Modes[k]) gives it.
  virtual void vv_FindEach(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* const* apco_Hits,
                           const unsigned* an_MaxHits, const unsigned* an_Thresholds,
                           const CT_KVTMatrix::et_ScoringMode* aeo_Modes, unsigned n_Finds);
  // The finds of one query. While a scope is open, the finds of its token
  // array in a set held alone make the query's key once and reuse it (no
  // other process can change the index or its word list between them); a
  // shared set makes it at every find, as another writer may add words
  // between two. The tokens must outlive the scope; one scope at a time.
  class QLX_DATABASE_API CT_QueryScope
  {
  public:
    CT_QueryScope(CT_MatrixDatabase* pco_Set, const CT_TokenArray* pcco_Tokens);
    ~CT_QueryScope();
    CT_QueryScope(const CT_QueryScope&) = delete;
    CT_QueryScope& operator=(const CT_QueryScope&) = delete;

  private:
    CT_MatrixDatabase* m_pco_Set;
  };

  // The bytes of the data file, the identity index and the fuzzy-index pair.
  virtual uint64_t vn_GetOccupiedDiskSpace();

  // ---- Locks for callers that run several operations under one
  // Nothing while exclusive. The data file with waiting, then the fuzzy
  // index and the identity map when asked; a failure releases what it took.
  virtual void vv_Lock(et_Lock eo_Level, int i_LockMatrix, int i_LockIdentityMap);
  virtual void vv_Unlock(int i_UnlockMatrix, int i_UnlockIdentityMap);

  // ---- A fuzzy index that cannot be opened (above)
  // Takes the pending error of a failed open of the fuzzy index as the
  // set's index damage, cleared, when it tells of damage and the fuzzy
  // index is closed; false (the error left pending) otherwise.
  bool b_TakeIndexDamage();
  bool b_IsIndexDamaged() const { return !m_o_IndexDamage.empty(); }
  // The cause the open met (its text without the tag word); empty when the
  // index is not damaged.
  const std::u16string& o_GetIndexDamage() const { return m_o_IndexDamage; }
  // Sets 32002 with the fuzzy index's name (the file of it that is gone,
  // when one is) and the cause, both also as the error's two arguments,
  // and returns true when the index is damaged; false (nothing set)
  // otherwise.
  bool b_RefuseForIndexDamage();
  // A damaged identity index (see the top): the check of a shared open, the
  // damage found (empty when none), and the searches and count that stand
  // in for the index's own. n_SearchIdentity works under the caller's read
  // lock, as CT_IdentityMap::n_Search does, and stores at most the list's
  // capacity.
  // b_Count false: whether the index opens and reads whole; true: whether
  // it holds a key for each record. Nothing once damage is found.
  void v_CheckIdentity(bool b_Count);
  bool b_IsIdentityDamaged() const { return !m_o_IdentityDamage.empty(); }
  const std::u16string& o_GetIdentityDamage() const { return m_o_IdentityDamage; }
  unsigned n_SearchIdentity(CT_MatrixHits* pco_Hits, const CT_String* pcco_Key);
  unsigned n_CountIdentity();
  // Sets 31005 naming the identity index and returns true when it is
  // damaged; false (nothing set) otherwise.
  bool b_RefuseForIdentityDamage();
  // Whether an error of an open means that the file is missing, not of
  // this program or damaged (rather than held by others, or out of reach).
  static bool sb_IsDamage(uint32_t n_Code);

  // ---- Accessors
  CT_MorvexDatabase* pcco_GetDatabase() const { return m_pco_Database.get(); }
  CT_DatabaseMatrix* pcco_GetMatrix() const { return m_pco_Matrix.get(); }
  CT_DatabaseDataFile* pcco_GetDataFile() const { return m_pco_DataFile.get(); }
  CT_IdentityMap* pcco_GetIdentityMap() const { return m_pco_IdentityMap.get(); }
  // The record database's name.
  const CT_WinFile* pcco_GetFile() const;
  unsigned n_GetRows() const;
  unsigned n_GetColumns() const;
  bool b_IsExclusive() const { return m_b_Exclusive; }
  // The engine sets it before an open that must be exclusive.
  void v_SetExclusive(bool b_Exclusive) { m_b_Exclusive = b_Exclusive; }
  CT_Language::et_Primary eo_GetPrimary() const { return m_eo_Primary; }
  CT_Language::et_Sub eo_GetSub() const { return m_eo_Sub; }
  CT_Database::et_Type eo_GetDatabaseType() const { return m_eo_DatabaseType; }
  CT_DatabaseMatrix::et_Type eo_GetMatrixType() const { return m_eo_MatrixType; }

protected:
  // The source language of the set, for a derived class that opens the
  // files itself.
  void v_SetLanguage(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
  {
    m_eo_Primary = eo_Primary;
    m_eo_Sub = eo_Sub;
  }
  // The first step of create and open: a reorganisation of this set that
  // stopped is finished or undone (ReorganizeMarker.h), then an identity
  // index a dead writer left marked is rolled back when it can be
  // (v_RollBackDeadWriter); false with the error pending (31005 for a
  // damaged marker, nothing touched).
  bool b_Recover();
  // The data-file lock with waiting (above); false with the error pending.
  // The outermost lock of a shared set first finishes a switch that a
  // stopped rebuild left (CT_ReorganizeMarker: a look-up of the marker,
  // then b_Recover), and after it reads
  // again what the set keeps when the data file was replaced or put back
  // (the data file's renewals: the fuzzy index and its word list are
  // opened anew).
  bool b_Lock(et_Lock eo_Level);
  void v_UnlockDataFile();
  // The fuzzy index's lock around one operation, skipped while exclusive;
  // a lock already held at that level or above is kept as it is. The
  // level to return to, through *peo_Previous; false with the error pending.
  bool b_LockMatrix(et_Lock eo_Level, et_Lock* peo_Previous);
  void v_UnlockMatrix(et_Lock eo_Previous);
  // vv_Unlock of the fuzzy index: back to the level before the matching
  // vv_Lock.
  void v_PopMatrixLock();
  // A record object of this set's kind to read stored records with; null
  // here (the set then does not look for an add a kill left unfinished).
  virtual std::unique_ptr<CT_MatrixRecord> vpo_NewRecord() { return nullptr; }

private:
  // b_Lock's waiting for the data file alone.
  bool b_LockWaiting(et_Lock eo_Level);
  // The end of a wait's round *pn_Round that met 31001 (pending): false
  // with it pending when the wait ends (its last round, or a listener gives
  // up); else the error is held, the listeners have heard the round, and
  // *pn_Round is the round to count on from (0 after a restart).
  bool b_WaitAnotherRound(unsigned* pn_Round);
  // Opens the fuzzy index again as it was opened and forgets the keys read
  // from the data file, under the caller's data-file lock; false with the
  // error pending.
  bool b_Renew();
  // The data file's renewals this set has followed, and the path of its
  // reorganisation marker (made at the first lock).
  uint64_t m_n_Renewals = 0;
  std::string m_o_MarkerPath;
  bool m_b_LeaveMarker = false;
  // Finishes the pending delete, when there is one, under the caller's
  // data-file write lock: the old record's identity entry is dropped and
  // the new one's filed, then with b_Rows the old row is dropped (when it
  // still names the old record) and the new record given its row, and the
  // resource goes. The records, when the caller has them at hand, else
  // read from the resource (a record object of vpo_NewRecord; without one
  // nothing is done). False with the error pending (the resource then
  // stays, for the next writer).
  bool b_FinishPendingDelete(bool b_Rows, const CT_MatrixRecord* pcco_Old = nullptr,
                             CT_MatrixRecord* pco_New = nullptr);
  // Stores the pending delete of the record (its reference and bytes) with
  // the record that replaces it (0: none), under the caller's data-file
  // write lock; false with the error pending.
  bool b_WritePendingDelete(const CT_MatrixRecord* pcco_Old, unsigned n_New);
  // The pending delete under the caller's lock: the old and the new
  // record's ids and (when asked) the old record's bytes; false when there
  // is none, or with the error pending (31005 for one too short to be one).
  bool b_ReadPendingDelete(unsigned* pn_Old, unsigned* pn_New, CT_Buffer* pco_Bytes);
  // Takes back the add a kill left unfinished (above), under the caller's
  // data-file write lock, and with b_RowPartials gives the partial adds of
  // a killed large import their rows; false with the error pending.
  bool b_TakeBackUnfinishedAdd(bool b_RowPartials);
  // The first part of the recovery after a kill (MatrixDatabaseRecovery.cpp):
  // an identity index or fuzzy index left marked by a dead writer is rolled
  // back from its journal, a journal left beside an unmarked one removed,
  // and a word list a dead resident writer left marked taken over, all
  // under the data-file write lock, when that lock is free at once and the
  // files may be written; otherwise left to the next writer (a reader
  // reads the identity index and the fuzzy index as before the unfinished
  // operation, and a word list marked by a dead writer worn).
  void v_RollBackDeadWriter();
  // Keys the records from n_Last down to the last filed one (not
  // included), in the order they were added, under the caller's write
  // lock; false with the error pending.
  bool b_KeyUnfiledTail(CT_MatrixRecord* pco, unsigned n_Last);
  // The last record as read under the caller's lock: its row in *pn_Row,
  // whether its identity key is filed, and its id (when asked); false when
  // there is none (or with the error pending).
  bool b_ReadLastRecord(CT_MatrixRecord* pco, unsigned* pn_Row, bool* pb_Filed, unsigned* pn_Id = nullptr);
  // Gives every record without a row or past the fuzzy index's rows (the
  // partial adds of a large import killed before its rebuild, the records
  // of a store group stopped before their rows) its row, in the order they
  // were added; one without features goes. Under the caller's data-file
  // write lock, with a record object to read with; b_RowPartialAdds takes
  // the fuzzy index's write lock itself, b_RowPartialAddsLocked runs under
  // the caller's. False with the error pending.
  bool b_RowPartialAdds(CT_MatrixRecord* pco);
  bool b_RowPartialAddsLocked(CT_MatrixRecord* pco);
  // vv_AddRecord inside a store group, under its data-file lock (released
  // here): a record without features refused (32013), else the record
  // with the next row, and its key; its fuzzy-index row comes at the
  // group's end.
  void v_AddToStoreGroup(CT_MatrixRecord* pco_Record);
  // Gives the record n_Id the row *pn_Rows + 1 (written into it first when
  // it carries another) and counts it, or deletes it when it has no
  // features; false with the error pending.
  bool b_GiveRow(CT_MatrixRecord* pco, unsigned n_Id, unsigned* pn_Rows);
  // Whether the identity map files the key under the reference; true also
  // when it cannot tell (the error pending), so that nothing is left out.
  bool b_IsFiled(const CT_String* pcco_Key, unsigned n_Reference);
  // Whether the pending error is a sentence's lack of features.
  static bool sb_IsNoFeatures();
  // Step 5 of a reorganisation: every readable record into the target, the
  // next row in *pn_Row, records past n_IndexedRows that were never filed
  // counted as unfinished adds; stops with the error pending.
  void v_RebuildWalk(CT_MatrixDatabase* pco_Target, CT_MatrixRecord* pco_Record, unsigned n_IndexedRows,
                     unsigned* pn_Row);
  unsigned m_n_UnfinishedAdds = 0;
  unsigned m_n_FeaturelessDrops = 0;
  // Each vv_Lock that holds the fuzzy index, innermost last: the index's
  // level before it, and whether it took the index's word list for reading
  // (a read lock taken from none: the finds under it read the list
  // without opening it each time).
  struct st_MatrixHold
  {
    et_Lock eo_Previous;
    bool b_Words;
  };
  std::vector<st_MatrixHold> m_aso_MatrixHolds;
  // The open store group: its records in the order added, and the row the
  // next one carries.
  bool m_b_StoreGroup = false;
  std::vector<unsigned> m_an_StoreIds;
  unsigned m_n_StoreNextRow = 0;
  void v_Make(const CT_WinFile* pcco_Name, int i_IdentityMap);
  // vv_FindEach's work, for it and vn_Find.
  void v_FindAll(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* const* apco_Hits, const unsigned* an_MaxHits,
                 const unsigned* an_Thresholds, const CT_KVTMatrix::et_ScoringMode* aeo_Modes, unsigned n_Finds);
  template <class T>
  unsigned n_FindIn(const T* pco_Sentence, CT_MatrixHits* pco_Hits, unsigned n_MaxHits, unsigned n_Threshold,
                    CT_KVTMatrix::et_ScoringMode eo_Mode);
  // The fuzzy-index row of the record: added with its tokens, else its text.
  uint32_t n_AddRow(const CT_MatrixRecord* pcco_Record, unsigned n_Reference);
  // Whether the record gives the key its row takes (CT_DatabaseMatrix::vb_HasKey),
  // under the caller's fuzzy-index write lock; false with 32013 (or
  // another error) pending.
  bool b_HasKey(const CT_MatrixRecord* pcco_Record);
  void v_DeleteRow(const CT_MatrixRecord* pcco_Record, unsigned n_Row);
  // Runs f under the fuzzy index's lock of that level; false with the
  // error pending when the lock or f failed.
  template <class F>
  bool b_UnderMatrixLock(et_Lock eo_Level, F&& f);

  std::unique_ptr<CT_MorvexDatabase> m_pco_Database;
  std::unique_ptr<CT_DatabaseMatrix> m_pco_Matrix;
  std::unique_ptr<CT_DatabaseDataFile> m_pco_DataFile;
  std::unique_ptr<CT_IdentityMap> m_pco_IdentityMap;
  bool m_b_Exclusive = false;
  bool m_b_Scratch = false;  // v_MakeScratch
  // The open query scope's tokens (null: none) and its key.
  const CT_TokenArray* m_pcco_QueryTokens = nullptr;
  CT_DatabaseMatrix::st_QueryKey m_so_QueryKey;
  std::u16string m_o_IndexDamage;
  // The identity index's damage, and the data file's keys standing in for
  // it (hash << 32 | record id, sorted) with the record count they were
  // read at.
  std::u16string m_o_IdentityDamage;
  std::vector<uint64_t> m_an_IdentityFromData;
  unsigned m_n_IdentityRecords = 0;
  // Reads the data file's keys into m_an_IdentityFromData, under the
  // caller's read lock.
  void v_ReadIdentityFromData();
  CT_Database::et_Type m_eo_DatabaseType = CT_Database::et_RecordDatabase;
  CT_DatabaseMatrix::et_Type m_eo_MatrixType = CT_DatabaseMatrix::et_SentenceMatrix;
  CT_Language::et_Primary m_eo_Primary{};
  CT_Language::et_Sub m_eo_Sub{};
};
