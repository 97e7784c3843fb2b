// CT_TranslationMemory: one TM file set and everything the TM keeps about
// itself: the setup block, users, attribute and text-field names, the
// linguistic tools and tokenizers of its languages, its font table, style
// sheet and default formattings.
//
// Files: the TM is a matrix database (data file "tmq" with records and
// resources, identity index "iix", fuzzy index "mdf"/"mtf"/"mwf"). A TM
// made without a file name makes no file objects: its locks succeed at once
// and nothing is stored (TMs built in memory for tests).
//
// Lifecycle (TMLifecycle.cpp):
//
//   constructed/closed --vv_Create--------> open at level 5, exclusive
//   constructed/closed --v_Open(level, pw)-> open at that level
//   open --vv_Close------------------------> closed (user record saved
//                                            unless the level was 1)
//   open (exclusive) --vv_ReOrganize-------> open on the rebuilt files at
//                                            the level it had
//
// Access levels (n_GetAccessLevel, from the four passwords of the setup):
//   0 nothing; 1 reading a data file whose mode bits forbid writing; 2
//   reading; 3 adding TUs, changing those no project password protects; 4
//   as 3 and the files held exclusively while open; 5 everything (no
//   protected values, no useable-until time). An open asks for a level and
//   needs a password that grants at least that much; it judges the
//   password on the setup block read from the file, not on the one in
//   memory. The granted level stays readable after a failed open.
//
// Locks: levels 4 and 5 (and a created TM) hold the data file exclusively
// until closed and every lock is skipped. Levels 2 and 3 write-lock the
// data file only while opening, then every operation takes its own lock: a
// read lock to read resources, a write lock to write them; level 1 takes
// read locks only and writes nothing. In shared mode the data file is
// open only while a lock is held; the fuzzy index stays open from the open
// on. A lock that waits speaks notification 5011 with the round number
// (CT_MatrixDatabase); a lock that fails leaves 31001 pending. A TM
// opened alone (levels 4 and 5) leaves its holder note (CT_HolderNote)
// until it is closed, so that those who wait for it learn who holds it.
//
// Failure: every operation that meets an error leaves it pending and adds
// its location. v_Open and vv_Create leave the TM closed (opened level 0)
// after any error, with one exception: an exclusive open whose identity
// index is damaged stays open exclusively with the error pending, so that
// the caller can rebuild the TM by vv_ReOrganize. A failed vv_Create
// removes the files it made. A failed open logs the user off again.
//
// A fuzzy index that cannot be opened (a file of it missing, emptied, not
// of this program or damaged) does not fail the open (a repair's open
// excepted, v_OpenForRepair): the TM opens at the level asked for, with
// b_IsIndexDamaged true, and is only read. Exact lookups, the TU count,
// the setup and the records (export) work; fuzzy lookups and every change
// (TUs, imports, resources, users, a reorganisation) answer 32002 with
// the fuzzy index's name and the cause (CT_MatrixDatabase::
// b_RefuseForIndexDamage). The logon is as at level 1 and the close saves
// no user record, so no file of the TM changes; a repair (qlx-tm check)
// rebuilds the indexes from the data file.
//
// Users (TMUsers.cpp): the user list (resource 5) only grows; a user's
// number is his 1-based place in it. Every name enters the stored list
// under the write lock after a fresh read of it, so two processes never
// give one number to two names. Each user has a record (resource 0x60000 +
// number: docs/formats/tm-user-record.md) with his project settings and a
// logon stamp, set by the logon and cleared by the close.
//
// Errors: the sticky error of CT_ErrorManager; 50000 (password below the
// level asked), 50001 (no write permission), 50005 (useable-until time
// passed), 50006 (an operation that needs the TM alone), 50052 (damaged
// stored data). Ownership: the TM owns every map, set, tokenizer, header
// and formatting it holds; the tools are hired from the process's tools
// manager and fired by the destructor; the data file is owned by the
// database part. One thread at a time; processes share a TM through the
// locks.
#pragma once

#include "Foundation/Database/Database/HolderNote.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/TMSetup.h"

#include <cstdint>
#include <string_view>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CT_AttributeValueSet;
class CT_MatrixHits;
class CT_DatabaseDataFile;
class CT_TUFilter;
struct st_TMExchangeSettings;
class CT_LinguisticTools;
class CT_LogicalFont;
class CT_RTF_FontTable;
class CT_RTF_GroupPatterns;
class CT_RTF_Formatting;
class CT_RTF_Header;
class CT_RTF_Mark;
class CT_RTF_Segmentator;
class CT_RTF_StyleSheet;
class CT_RTF_Text;
class CT_TUMatch;
class CT_TURecord;
class CT_Tokenizer;
class CT_TokenizerParameters;

// The penalties of a lookup, in their stored slot order.
struct st_MatchPenalties
{
  uint32_t n_Alignment;
  uint32_t n_MachineTranslation;
  uint32_t n_Attribute;
  uint32_t n_Formatting;
  uint32_t n_Placeable;
  uint32_t n_PlaceableDifference;
  uint32_t n_Unused;
  uint32_t n_AutoSubstitution;
};
static_assert(sizeof(st_MatchPenalties) == 32);

class CT_TranslationMemory : public CT_MatrixDatabase
{
  QLX_TYPE(CT_TranslationMemory)
public:
  // Name limits.
  static constexpr unsigned sn_MaxNameLength = 36;
  static constexpr unsigned sn_MaxAttributes = 90;
  static constexpr unsigned sn_MaxValues = 255;
  // A record can hold text fields 1..49: the tag of field 50 would be the
  // segment tag.
  static constexpr unsigned sn_MaxTextFields = 49;
  // The separator of the stored name lists; no name may hold it.
  static constexpr char16_t su_ListSeparator = 11;

  // A TM for the file set named by the file and the user; opens nothing.
  CT_TranslationMemory(const CT_WinFile* pcco_File, const CT_String* pcco_User);
  // A TM for a new file set with a copy of the other's setup (see the .cpp).
  CT_TranslationMemory(const CT_WinFile* pcco_File, const CT_TranslationMemory* pcco_Other);
  // The type's prototype: members empty, nothing owned.
  explicit CT_TranslationMemory(CT_Type* pco_Type);
  ~CT_TranslationMemory() override;

  // ---- the database part (see above)
  CT_DatabaseDataFile* pco_GetDataFile() const { return pcco_GetDataFile(); }
  unsigned n_GetSourcePrimary() const { return m_so_Setup.so_Source.n_Primary; }
  unsigned n_GetSourceSub() const { return m_so_Setup.so_Source.n_Sub; }

  // ---- lifecycle, access levels and record permissions (TMLifecycle.cpp)
  // The levels (see above).
  static constexpr int si_LevelReadOnlyFile = 1;
  static constexpr int si_LevelReadOnly = 2;
  static constexpr int si_LevelReadWrite = 3;
  static constexpr int si_LevelExclusive = 4;
  static constexpr int si_LevelSuperuser = 5;
  // The arguments the engine's TM data files are made with.
  static constexpr unsigned sn_RecordHeaderSize = 56;
  static constexpr unsigned sn_BlockSize = 64;
  static constexpr unsigned sn_ResourceCount = 512;

  // Creates the file set (an existing one is replaced), with the source
  // language (primary, sub); writes every resource; the creating user
  // becomes the first user (unless the setup copied from another TM names
  // him already) and is logged on; loads both linguistic tools. Leaves the
  // TM open at level 5, exclusively. On failure the new files are removed
  // and the TM is closed.
  void vv_Create(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub, CT_Matrix::et_MatrixSource eo_Source,
                 unsigned n_ExtraFeatures, unsigned n_RecordHeaderSize, unsigned n_BlockSize,
                 unsigned n_ResourceCount) override;
  // The same with the engine's data-file arguments, in one step a kill
  // cannot half-do (TMRecovery.cpp): the TM is made and closed under a
  // reserved name beside, then switched into place as a reorganisation is
  // (ReorganizeMarker.h), and opened again at level 5. A kill leaves the
  // TM there was (or none) or the new one; an existing TM that another
  // process uses is refused (32) untouched.
  void v_Create(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  // Opens at the level (1..5) with the password: closes first, finishes a
  // stopped reorganisation, locks (read for 1, write for 2 and 3, exclusive
  // for 4 and 5), judges the password (50000 when it grants less), reads
  // every resource, refuses a TM whose useable-until day has passed below
  // level 5 (50005), loads the tools, logs the user on and opens the
  // indexes (the identity index only when exclusive).
  void v_Open(int i_Level, const CT_String* pcco_Password);
  // Ignores its arguments: opens at level 4 with the stored superuser
  // password (so 50000 on a read-only data file).
  void vv_Open(et_Lock eo_Level, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub) override;
  // Saves the user record (which logs the user off) unless the level was 1
  // or an error is pending, then closes the files. Harmless when closed.
  void vv_Close() override;
  // The level the password grants on this TM's setup block (read it first
  // with v_ReadSetupRecord); fills the protected value codes.
  int n_GetAccessLevel(const CT_String* pcco_Password);
  // Whether the data file's mode bits forbid writing (a missing file counts
  // as read-only).
  bool b_IsFileReadOnly() const;
  // The number of TUs: the keys of the identity index, or the data file's
  // records that have a key when the index is damaged
  // (CT_MatrixDatabase::b_IsIdentityDamaged).
  unsigned n_GetTUCount() const;
  int i_GetOpenedLevel() const { return m_i_OpenedLevel; }
  int i_GetGrantedLevel() const { return m_i_GrantedLevel; }
  bool b_IsOpen() const { return m_i_OpenedLevel != 0; }
  // Whether the password given at opening matched a project password.
  bool b_HasProjectPassword() const { return m_i_ProjectPassword != 0; }
  // Attribute values guarded by project passwords the user did not give:
  // attribute number | value ordinal << 16.
  const CT_Array<uint32_t>* pcco_GetProtectedValues() const { return &m_an_ProtectedValues; }
  // Adds above level 2, else 50001.
  void vv_AddRecord(CT_MatrixRecord* pco_Record) override;
  // Delete and rewrite when b_IsChangeAllowed, else 50001.
  void vv_DeleteRecord(CT_MatrixRecord* pco_Record) override;
  // A TU in the place of another (a changed source): as an add and a
  // delete of the old TU would need, else 50001.
  void vv_ReplaceRecord(CT_MatrixRecord* pco_Old, CT_MatrixRecord* pco_New) override;
  using CT_MatrixDatabase::vv_UpdateRecord;
  void vv_UpdateRecord(CT_MatrixRecord* pco_Record) override;
  // False at level 2 and below; true at level 5 or without protected
  // values; else false when the TU holds a protected attribute value.
  bool b_IsChangeAllowed(const CT_TURecord* pcco_Record) const;
  // Rebuilds an exclusively open TM into the target (a TM made as a copy of
  // this one, beside it; null record: a working TU record of this TM). The
  // TM is open again at its level afterwards, with the time and fuzzy-index
  // row count of this reorganisation in its setup. 50006 when not held
  // exclusively.
  void vv_ReOrganize(CT_MatrixDatabase* pco_Target, CT_MatrixRecord* pco_Record) override;
  // Copies the user records of the source TM for every user of this one's
  // list (a record the source lacks is skipped).
  void vv_CopySetup(const CT_MatrixDatabase* pcco_Source) override;
  void vv_MarkRebuilt(unsigned n_Rows) override;
  // Moves the in-use mark to the data file that replaced the one marked.
  void vv_FilesReplaced() override;

  // ---- users, user records, project passwords (TMUsers.cpp)
  // Logs the current user on (see above); a user who opens at level 1 and
  // is not in the list is served as "GUEST" (or user 1) and nothing is
  // written. False with the error pending.
  bool b_LogOn();
  // Writes the current user's record with logon stamp 0 (nothing at level
  // 1 or for a user not in the list); a new record also marks the style
  // "DO NOT TRANSLATE" as not to translate.
  void v_SaveUserRecord(int i_New);
  // The user's number, entering the name into the stored list when new
  // (under the write lock, after re-reading the list; at the reading levels
  // 1 and 2 into the list in memory only); 0 for an empty name or with the
  // error pending.
  unsigned n_AddUser(const CT_String* pcco_Name);
  // Whether another user than the current one is logged on (the list
  // re-read first).
  bool b_IsUsedByOthers();
  // The user's name, and from his record the time of the last save and the
  // logon stamp (both 0 when the record cannot be read).
  void v_GetUserInfo(CT_String* pco_Name, unsigned* pn_LastSaved, unsigned* pn_LogonStamp, unsigned n_User);
  // Clears the logon stamp of every other user's record.
  void v_LogOffOtherUsers();
  // Penalty kinds of change users: 1 machine translation, 2 alignment.
  static constexpr unsigned sn_PenaltyMachineTranslation = 1;
  static constexpr unsigned sn_PenaltyAlignment = 2;
  // With i_Clear the map is emptied; then every word of the list (split at
  // the separator) enters with the kind, up to the first empty word.
  void v_SetPenaltyUsers(const CT_String* pcco_List, unsigned n_Kind, int i_Clear, char16_t u_Separator);
  // The penalty of the user's kind (its slot of the penalty record); 0 for
  // names not in the map.
  unsigned n_GetUserPenalty(const CT_String* pcco_User) const;
  CT_StringNumberMap* pco_GetPenaltyUsers() const { return m_pco_PenaltyUsers; }
  CT_StringNumberMap* pco_GetProjectPasswords() const { return m_pco_ProjectPasswords; }
  CT_AttributeValueSet* pco_GetProjectValues() const { return m_pco_ProjectValues; }
  CT_AttributeValueSet* pco_GetFilterValues() const { return m_pco_FilterValues; }
  CT_StringNumberMap* pco_GetProjectTextFields() const { return m_pco_ProjectTextFields; }
  CT_StringOrdinalMap* pco_GetNonXlatableParagraphStyles() const { return m_pco_NonXlatableParagraphStyles; }

  // ---- members the shell and the dialogs read and write directly
  st_TMSetup* pso_GetSetup() { return &m_so_Setup; }
  const st_TMSetup* pcso_GetSetup() const { return &m_so_Setup; }
  const CT_UString* pcco_GetUserName() const { return &m_o_User; }
  // The user the TM logs on as; an empty name is "GUEST". A TM made as a
  // copy of another takes the other's user until this names its own.
  void v_SetUserName(const CT_String* pcco_User);
  int i_GetCurrentTarget() const { return m_i_CurrentTarget; }
  void v_SetCurrentTargetIndex(int i_Index) { m_i_CurrentTarget = i_Index; }
  CT_StringOrdinalMap* pco_GetUsers() const { return m_pco_Users; }
  CT_StringOrdinalMap* pco_GetTextFieldNames() const { return m_pco_TextFields; }
  CT_StringOrdinalMap* pco_GetAttributeNames() const { return m_pco_Attributes; }
  unsigned n_GetValueMapCount() const { return m_apco_ValueMaps.n_GetCount(); }
  st_MatchPenalties* pso_GetPenalties() { return &m_so_Penalties; }
  const CT_StringNumberMap* pcco_GetPenaltyUsers() const { return m_pco_PenaltyUsers; }
  CT_RTF_Header* pco_GetHeader() const { return m_pco_Header; }
  const CT_LinguisticTools* pcco_GetSourceTools() const { return m_pco_SourceTools; }
  const CT_LinguisticTools* pcco_GetTargetTools() const { return m_pco_TargetTools; }
  CT_Tokenizer* pco_GetSourceTokenizer() const { return m_pco_SourceTokenizer; }
  CT_Tokenizer* pco_GetTargetTokenizer() const { return m_pco_TargetTokenizer; }
  const CT_RTF_Formatting* pcco_GetDefaultSourceFormatting() const { return m_pco_DefaultSource; }
  const CT_RTF_Formatting* pcco_GetDefaultTargetFormatting() const { return m_pco_DefaultTarget; }
  // While nonzero, lookups charge no MT or alignment penalty of a TU's user.
  int i_GetUserPenaltySwitch() const { return m_i_UserPenaltySwitch; }
  void v_SetUserPenaltySwitch(int i_Switch) { m_i_UserPenaltySwitch = i_Switch; }

  // The user's kind in the penalty-user map (sn_Penalty*); 0 for a name
  // not in it.
  unsigned n_GetUserPenaltyKind(const CT_String* pcco_User) const;

  // ---- adding many TUs (TMBulkAdd.cpp), as a large import does
  // Appends the TU with its identity key but without a fuzzy-index row;
  // the caller holds the TM exclusively. Exact lookups find it at once,
  // fuzzy lookups after v_FinishPartialAdds.
  void v_PartialAdd(CT_TURecord* pco_Record);
  // Learns the fuzzy index of every TU in one pass: the TM is reorganised
  // through a temporary set beside it ("$QLX" and 8 hex digits), and stays
  // open exclusively on the rebuilt files. Errors as the reorganisation's.
  void v_FinishPartialAdds();
  // Reserves a free name "$QLX<8 hex digits>" beside the TM for a set to
  // be built there (the reserving empty file is gone again); false with
  // the error pending.
  bool b_ReserveBeside(CT_UString* po_Name);
  // Plain text as stored segment text of the language: one string in the
  // language's code page, so that backslashes, braces and characters the
  // page lacks are escaped by the text library's writer.
  static void sv_PlainToStored(std::u16string_view o_Plain, unsigned n_LanguageID, CT_CString* pco_Out);

  // ---- exact and fuzzy lookup (TMLookup.cpp)
  // The match's document TU against the TUs stored under its identity key
  // (exact) or found by the fuzzy index (fuzzy): every candidate is scored
  // in the list with its value after penalties (0: dropped, also below the
  // minimum); the list is sorted, best first, and cut to n_Maximum. Returns
  // the hits kept; 0 with the error pending when a lock, the search or the
  // scoring fails. The fuzzy lookup of a short source whose candidates all
  // score weak asks the index once more, for sn_WiderGather times the
  // candidates, and when they are still weak a last time, for sn_LowGather
  // times the candidates at half the threshold; a very short one still
  // without a fair candidate looks last by its text (below). The values
  // stay what the comparison gives; only more TUs are compared. n_Length, the user's
  // maximum fuzzy search length, has no effect: the fuzzy index bounds its
  // search by the candidate count and the threshold alone, so it is not
  // handed on. The scoring mode is the fuzzy index's (CT_KVTMatrix): it
  // ranks and thresholds the candidates before they are compared; Dice
  // serves the match controller, the batch analysis asks with the mean of
  // the query's and the row's share. Lookups of one TM may run
  // from several threads; they take turns (a lookup mutex), and a lookup
  // changes nothing of the fuzzy index. Every other operation stays on one
  // thread at a time and not during a lookup.
  unsigned n_FindExact(CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, unsigned n_Minimum, unsigned n_Maximum);
  unsigned n_FindFuzzy(CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, unsigned n_Minimum, unsigned n_Maximum,
                       unsigned n_Length, CT_KVTMatrix::et_ScoringMode eo_Mode = CT_KVTMatrix::et_ScoreDice);
  // The candidates asked of the fuzzy index for a maximum, and its
  // threshold for a minimum.
  static unsigned sn_FuzzyCandidates(unsigned n_Maximum, unsigned n_Capacity);
  static unsigned sn_FuzzyThreshold(unsigned n_Minimum);
  // A source of at most sn_ShortSentence tokens whose candidates all score
  // below sn_WeakValue is looked up again with sn_WiderGather times the
  // candidates, then with sn_LowGather times the candidates at half the
  // threshold. A source of at most sn_SequenceTokens tokens whose best
  // value is then still below sn_SequenceValue, with a minimum below it, is
  // looked up by its text: the sn_SequenceGather rows of the largest share
  // of the query's words (at least sn_SequenceThreshold percent, the
  // query's length first) are read, and the sn_SequenceNearest of them
  // nearest the document by characters are compared (see n_FindFuzzy).
  static constexpr unsigned sn_ShortSentence = 10;
  static constexpr unsigned sn_WeakValue = 70;
  static constexpr unsigned sn_WiderGather = 3;
  static constexpr unsigned sn_LowGather = 5;
  static constexpr unsigned sn_SequenceTokens = 7;
  static constexpr unsigned sn_SequenceValue = 60;
  static constexpr unsigned sn_SequenceGather = 300;
  static constexpr unsigned sn_SequenceThreshold = 10;
  static constexpr unsigned sn_SequenceNearest = 30;

  // ---- attribute, value and text-field names (TMNames.cpp)
  // Names of 1..36 characters without the list separator. Lookups answer
  // 0 for a name they cannot hold; adds answer 0 when the name is refused
  // or the list is full (90 attributes, 255 values, 49 text fields).
  unsigned n_GetAttributeNumber(const CT_String* pcco_Name) const;
  unsigned n_AddAttribute(const CT_String* pcco_Name);
  unsigned n_GetAttributeValueNumber(unsigned n_Attribute, const CT_String* pcco_Value) const;
  unsigned n_AddAttributeValue(unsigned n_Attribute, const CT_String* pcco_Value);
  unsigned n_AddTextField(const CT_String* pcco_Name);
  // The value map of the named attribute; null for an unknown name.
  CT_StringOrdinalMap* pco_GetAttributeValueMap(const CT_String* pcco_Name) const;
  // The value map by attribute number (1..count); null outside.
  const CT_StringOrdinalMap* pcco_GetValueMap(unsigned n_Attribute) const;
  // Takes the map as the named attribute's value map, deleting the one it
  // replaces; for an unknown name the given map is deleted and nothing changes.
  void v_SetAttributeValueMap(const CT_String* pcco_Name, CT_StringOrdinalMap* pco_Map);
  // Deletes every value map (names and counts stay).
  void v_ClearAttributeValueMaps();
  // Takes the map as the value map of the next attribute (after
  // v_ClearAttributeValueMaps: attribute 1, then 2, ...).
  void v_AppendAttributeValueMap(CT_StringOrdinalMap* pco_Map);
  // The names that user records stored in the TM refer to by number,
  // read under a read lock: every attribute value of every user's project
  // and filter values into the set, and the numbers of every user's
  // project text fields into the vector. A record that cannot be read is
  // skipped. False with the error pending when the lock fails.
  bool b_GetUserRecordNames(CT_AttributeValueSet* pco_Values, std::vector<unsigned>* pan_TextFields);
  // Display text of a set's attributes. Entry 1..n: that entry's name, and
  // with a value index ": " and its values. Entry -1: every entry as name
  // (with value index nonzero, ": " and values), joined by a tab and a
  // blank. Entry 0: every entry's values, joined by ", " (nothing with
  // value index 0).
  void v_AppendAttributes(CT_String* pco_Out, const CT_AttributeValueSet* pcco_Set, int i_Entry, int i_Value) const;
  // The value names of entry i_Entry (1..n): the one at place i_Value, or
  // for -1 all of them joined by ", ".
  void v_AppendAttributeValues(CT_String* pco_Out, const CT_AttributeValueSet* pcco_Set, int i_Entry,
                               int i_Value) const;

  // ---- languages and their default fonts (TMLanguages.cpp)
  // Languages are CT_Language pairs; a sub-language below 3 given to a test
  // or a search matches any sub-language of the primary. Default font
  // names keep at most 31 characters. Chinese, Japanese and Korean (primary
  // 4, 17, 18) given no font get the system's default font for the
  // language and set the fixed-target-font flag; other languages get
  // "Arial".
  static constexpr unsigned sn_MaxFontName = 31;
  // Sets the source language and its default font (null or empty: chosen
  // as above). True.
  bool b_SetSourceLanguage(unsigned n_Primary, unsigned n_Sub, const CT_String* pcco_Font);
  void v_SetSourceFont(const CT_String* pcco_Font);
  // Appends a target language with its default font; false when 16 exist,
  // or with i_Refuse when b_FindLanguage knows the language already.
  bool b_AddTargetLanguage(unsigned n_Primary, unsigned n_Sub, const CT_String* pcco_Font, int i_Refuse);
  // No target languages (the entries keep their bytes).
  void v_ClearTargetLanguages();
  // The default font of target entry n_Index (0-based, below the count).
  void v_SetTargetFont(unsigned n_Index, const CT_String* pcco_Font);
  // The default font of the first target with exactly (primary, sub); that
  // entry's index + 1, 0 when there is none.
  unsigned n_SetTargetFontByLanguage(unsigned n_Primary, unsigned n_Sub, const CT_String* pcco_Font);
  // Makes current the first of the target languages that matches and loads
  // its tools and tokenizer; false when none matches or the tools fail.
  bool b_SetCurrentTarget(unsigned n_Primary, unsigned n_Sub);
  // True when the primary is the source's (target's) and the sub-language
  // matches; the entry's sub-language is then written back.
  bool b_IsSourceLanguage(unsigned n_Primary, unsigned* pn_Sub) const;
  bool b_IsTargetLanguage(unsigned n_Primary, unsigned* pn_Sub) const;
  // The source, else the first matching target language (sub written back).
  bool b_FindLanguage(unsigned n_Primary, unsigned* pn_Sub) const;
  // Whether the source (current target) language is Chinese, Japanese or
  // Korean.
  bool b_IsSourceDBCS() const;
  bool b_IsTargetDBCS() const;
  // The current target language entry (index clamped to the entries).
  const st_TMLanguage* pcso_GetCurrentTarget() const;
  // The display font of the source (i_Source nonzero) or the current
  // target language, for the panes and dialogs that show segments: the
  // TM's font of that language (the language's default face when the
  // setup names none), in the language's default character set, at 12
  // points for Chinese, Japanese and Korean and 10 otherwise. Hired from
  // the font manager; the caller gives it back (CT_FontManager::sv_Fire).
  // Never null.
  const CT_LogicalFont* pco_HireFont(int i_Source) const;
  // Reloads the user list from resource 5 under a read lock.
  void v_ReadUserList();

  // ---- the setup block and the resources (TMResources.cpp)
  // The texts of the setup, by kind (v_SetSetupText).
  enum et_SetupText : unsigned
  {
    es_ReadOnlyPassword = 0,
    es_ReadWritePassword = 1,
    es_MaintenancePassword = 2,
    es_SuperuserPassword = 3,
    es_Name = 4,
    es_Copyright = 5,
    es_Description = 6,
  };
  // Sets one text of the setup block in memory; null counts as empty. A
  // password keeps at most 14 characters in its slot, stored as
  // CT_TMSetupBlock::sb_SetPassword stores it; one with a character the
  // slot's code page lacks is refused (false, the slot as it was). The
  // name and the copyright notice keep at most 79 characters, the
  // description 511, as 8-bit text. False also for an unknown kind.
  bool b_SetSetupText(unsigned n_Kind, const CT_String* pcco_Text);
  void v_SetSetupText(unsigned n_Kind, const CT_String* pcco_Text) { b_SetSetupText(n_Kind, pcco_Text); }
  // Under a read lock: the setup block (resource 1; a short or damaged one
  // is refused with 50052 and the block kept) and the project passwords.
  // Works on a TM that is not open.
  void v_ReadSetupRecord();
  // Under a read lock: the setup record, the name lists, the value maps of
  // every attribute, users, variable-list names, rules, font lists and
  // styles; then the default formattings. A failing read ends it with the
  // error pending.
  void v_ReadSetup();
  // Adds every resource to a new data file.
  void v_WriteNewSetup();
  // Under a write lock, replaces every resource; value maps of attributes
  // above n_KnownAttributes (the count before the setup was edited) are
  // added, the others replaced, and those of attributes past the count
  // (deleted ones) removed. The database is flushed.
  void v_WriteSetup(unsigned n_KnownAttributes);
  // Scrambles (and unscrambles) a stored setup block or password buffer.
  static void v_Scramble(CT_Buffer* pco_Buffer);
  // Test hook: told of every resource the setup writers store, before it
  // is stored (b_Add: added, else replaced). Null: none.
  using pf_ResourceSpy = void (*)(void* pv_Context, bool b_Add, unsigned n_Resource);
  void TESTING_ONLY_v_SetResourceSpy(pf_ResourceSpy pf_Spy, void* pv_Context)
  {
    m_pf_ResourceSpy = pf_Spy;
    m_pv_ResourceSpyContext = pv_Context;
  }

  // ---- tools, tokenizers and placeables (TMTools.cpp)
  // Fire the side's old tools, hire those of the source (current target)
  // language and set up the side's tokenizer. A hire error stays pending.
  void v_LoadSourceTools();
  void v_LoadTargetTools();
  // Gives the tokenizer a copy of its side's tokenizer parameters (or empty
  // ones with the side's language).
  void v_SetupTokenizer(CT_Tokenizer* pco_Tokenizer);
  // A new tokenizer that cuts as the source tokenizer does, for a thread
  // of its own (the caller's); null with the error pending.
  std::unique_ptr<CT_Tokenizer> po_MakeSourceTokenizer();
  // Whether the placeable switches make tokens of the type placeables.
  bool b_IsPlaceableType(unsigned n_Type) const;

  // ---- variable lists and segmentation setup (TMLinguistic.cpp)
  // Compiled variable list v is stored as resource
  // tm_resources::sn_VariableListBase + v.
  CT_StringOrdinalMap* pco_GetVariableLists() const { return m_pco_VariableLists; }
  // Under a write lock: replaces the stored lists by those of the named
  // files (a name without a folder is looked for in the TM's folder), read
  // as 8-bit lines in the source language's ANSI code page: blank lines are
  // no entries, a line starting with Ctrl-Z ends a file, and a file that
  // cannot be opened is left out. The names of the lists stored (resource
  // 13) are rewritten after each list, so a failure leaves them naming
  // exactly the lists stored. Then both tokenizers are set up again.
  void v_SetVariableLists(const CT_StringOrdinalMap* pcco_Names);
  // Gives the segmentator the rules (null: the TM's own; given rules become
  // the TM's) and loads the user abbreviations and ordinal followers the
  // rules name into the source tools (a name without a folder: the TM's).
  void v_SetupSegmentator(CT_RTF_Segmentator* pco_Segmentator, const CT_UString* pcco_Rules);

  // ---- stored segment text (TMText.cpp)
  // Parses a stored segment (8-bit bytes in the stored form) into the text
  // with the paragraph parser: numbers translated from the source header to
  // the target header (null: the TM's header), the TM's group patterns, the
  // language's code pages.
  void v_ParseFragment(CT_RTF_Text* pco_Text, const CT_CString* pcco_Bytes, unsigned n_LanguageID,
                       CT_RTF_Header* pco_Source, CT_RTF_Header* pco_Target);
  // The same parse without a TM (headers may be null, no group patterns).
  static void sv_ParseStoredText(CT_RTF_Text* pco_Text, const CT_CString* pcco_Bytes, unsigned n_LanguageID,
                                 CT_RTF_Header* pco_Source, CT_RTF_Header* pco_Target,
                                 const CT_RTF_GroupPatterns* pcco_Patterns);
  // The default formattings: "f" the side's font number, "fs" 24 for
  // Chinese, Japanese and Korean, else 20.
  void v_SetDefaultFormattings();

  // ---- exchange files (Exchange/TMExport.cpp)
  // Writes every TU with a source segment into the exchange file (made
  // anew) under a read lock, speaking 5008 (the file's name), 5009
  // (exported, read) every 250 records and 5010 (exported, read) at the
  // end; a unit counts as exported when the file took it. A TU the filter
  // (null: none) refuses is read but not exported. An exchange file
  // (CT_TMFile) is written under a temporary name and put in place only
  // when complete; a failure leaves the error pending, speaks no 5010 and
  // leaves the target as it was.
  // With b_Salvage the walk steps over damaged records of the data file
  // (each unreadable record is left out, not the export).
  void v_Export(CT_DatabaseDataFile* pco_File, CT_TUFilter* pco_Filter = nullptr, bool b_Salvage = false);
  // Exports into the settings' file in the format of its code: 0 TM-DOS, 1
  // and 2 the machine-translation variants, 4 TM-WIN 1.x, 5 TM-WIN 2.x, 6 TMX,
  // under the settings' filter;
  // another code is refused with 50008 and nothing is created.
  void v_ExportFile(const st_TMExchangeSettings* pcso_Settings, bool b_Salvage = false);
  // Opens at the level (4 or 5, exclusive) for a repair: as v_Open, except
  // that a TM whose fuzzy index or identity index cannot be opened (damaged)
  // stays open with that error pending, so that its records can be read
  // and its indexes rebuilt (TMRecovery.cpp).
  void v_OpenForRepair(int i_Level, const CT_String* pcco_Password);
  // Opens at the level as v_Open does, but a data file damaged anywhere
  // (its newest records included) is read past its damage, every record
  // whose own entry checks, instead of being refused; b_IsDataDamaged then
  // says so, and the TM writes nothing (b_WritesNothing). For an export
  // that writes every readable unit.
  void v_OpenPastDamage(int i_Level, const CT_String* pcco_Password);
  bool b_IsDataDamaged() const;
  // Imports the settings' file in the format of its code (0, 1, 2, 3, 5,
  // 6, 8; another is refused with 50007 and nothing is opened) through
  // v_ImportRecords.
  void v_Import(const st_TMExchangeSettings* pcso_Settings);
  // Brings every unit of the exchange file into the TM by the settings'
  // mode (0 leave, 1 merge, 2 overwrite, 3 keep the most recent, 4 keep the
  // oldest); a unit the settings' filter refuses is not added as new (and
  // not counted), while it may still merge into or replace a TU. Speaks 5005 (the file's name), 5006 (updated + added, read)
  // before units 1, 51, 101, ... and 5007 (read, updated, added, invalid)
  // at the end (Exchange/TMImport.cpp tells the stages). A large import
  // adds without the fuzzy index and rebuilds it at the end; the TM must
  // then be held exclusively. On an error the file is closed, the error
  // stays pending, no 5007 is spoken and what was stored stays; a TMX
  // parse error becomes 50400 "Error in TMX input: " and the parser's text.
  void v_ImportRecords(CT_DatabaseDataFile* pco_File, const st_TMExchangeSettings* pcso_Settings);
  // Reads a TM-WIN file's preamble from the file's current position up to
  // the first "<TrU>" (or the end): its font table and style sheet are
  // mapped onto the TM's (fonts and styles the TM lacks are added and
  // stored) and handed to the record, which then parses every segment of
  // the file into the TM's numbering. A file without a complete preamble
  // leaves the record as it was. A mapping error stays pending.
  void v_ReadRTFPreamble(CT_TURecord* pco_Record, CT_WinFile* pco_File);
  // Every record stored under the key in a hit list grown from n_Capacity
  // (by fours, up to sn_IdentityMaxCapacity) until it holds them all; their
  // number in *pn_Count. A null key finds nothing. On an error the count is
  // 0 and the error pending.
  static constexpr unsigned sn_IdentityFirstCapacity = 64;
  static constexpr unsigned sn_IdentityMaxCapacity = 1u << 20;
  std::unique_ptr<CT_MatrixHits> po_SearchIdentity(const CT_String* pcco_Key, unsigned n_Capacity, unsigned* pn_Count);
  // One pass of the fuzzy lookup: asks the fuzzy index for n_Candidates
  // rows into the list and scores each with its value after penalties (0:
  // dropped, below the minimum, or a record listed in pcco_Known, which is
  // not read); (*pao_Sources)[i] is hit i's stored source when it scored
  // and has one (nothing otherwise). With n_Nearest, every row's record is
  // read and only the n_Nearest whose sources are nearest the document's
  // by characters are compared (the rest score 0). With b_Found the list
  // holds the rows already (found together with another look's) and the
  // index is not asked. Returns the rows found; 0 with the list emptied and
  // the error pending on a failure.
  unsigned n_ScoreFuzzy(CT_TUMatch* pco_Match, CT_MatrixHits* pco_Hits, unsigned n_Candidates, unsigned n_Threshold,
                        unsigned n_Minimum, const CT_MatrixHits* pcco_Known,
                        std::vector<std::optional<std::string>>* pao_Sources,
                        CT_KVTMatrix::et_ScoringMode eo_Mode = CT_KVTMatrix::et_ScoreDice, unsigned n_Nearest = 0,
                        bool b_Found = false);

  // ---- fonts and target formatting (TMFormatting.cpp)
  CT_RTF_FontTable* pco_GetFontTable() const { return m_pco_FontTable; }
  CT_RTF_StyleSheet* pco_GetStyleSheet() const { return m_pco_StyleSheet; }
  CT_StringOrdinalMap* pco_GetSourceFonts() const { return m_pco_SourceFonts; }
  CT_StringOrdinalMap* pco_GetTargetFonts() const { return m_pco_TargetFonts; }
  CT_StringOrdinalMap* pco_GetNonXlatableCharStyles() const { return m_pco_NonXlatableCharStyles; }
  // False when the TM's font table has the name; else adds it with the
  // language's default character set.
  bool b_AddFont(const CT_String* pcco_Name, unsigned n_LanguageID);
  // Enters into the font table, when missing: the source's default font,
  // then for a new TM the current target's, else every target's and the
  // pairs of the font lists; the setup's source and target font numbers
  // follow the table. True when a font was added.
  bool b_EnterSetupFonts(bool b_New);
  // Whether the paragraph style is one not to translate (case-blind).
  bool b_IsNonXlatableStyle(const CT_String* pcco_ParagraphStyle) const;
  // Adapts a source formatting to the current target language: "rtlch"
  // for Arabic and Hebrew; a font of the source-font list becomes its
  // paired target font when the TM has that font; else a fixed target font
  // becomes the setup's target font; else, between languages of different
  // ANSI code pages, the font becomes the regional variant of its face for
  // the target's character set ("Arial CE" for Polish): the TM's font of
  // that name, and with a document font table the document's (added when
  // missing, its use counted).
  void v_MakeTargetFormatting(CT_RTF_Formatting* pco_Formatting, CT_RTF_FontTable* pco_Document);

  // Parses a document segment (8-bit RTF; a whole document with its own
  // header is mapped onto the TM's fonts and styles first) in the
  // language, builds its coarse segments and returns the first, which takes
  // the paragraph's formatting; null when the text holds none or on an
  // error. The stored form of its content goes into the string when given.
  // (TMParseText.cpp)
  CT_RTF_Mark* pco_ParseText(CT_RTF_Text* pco_Text, const CT_CString* pcco_Rtf, unsigned n_LanguageID,
                             CT_String* pco_Stored);

  // ---- global change (TMGlobalChange.cpp)
  // Applies a global-change template to the TU and writes it (50001 when
  // the TU may not be changed); true when the TU was changed and written. A
  // changed source is indexed anew under the write lock with the fuzzy
  // index and the identity map: the new row is added first, so a new
  // source that cannot be indexed leaves the TU under its old source and
  // entries with the error pending. Every lock taken is released.
  bool b_ApplyGlobalChanges(CT_TURecord* pco_TU, CT_TURecord* pco_Changes);

  // ---- font table, style sheet and group patterns (TMStyles.cpp)
  // Resources 7 (the font table as RTF) and 8 (the style sheet in the own
  // style notation), each under its own lock; a read that fails keeps the
  // table in memory.
  void v_ReadFontTable();
  void v_ReadStyleSheet();
  void v_WriteFontTable();
  void v_WriteStyleSheet();
  // Counts one more use of the named style in the sheet, or appends a copy
  // of the TM's style of that name (an empty style when the TM has none)
  // used once.
  void v_AddStyle(CT_RTF_StyleSheet* pco_Sheet, const char16_t* qcuz_Name) const;
  // The marker, error and term styles; with i_All also the pattern styles.
  void v_AddOwnStyles(int i_All, CT_RTF_StyleSheet* pco_Sheet) const;
  // The built-in patterns of the program's styles the TM's sheet has, then
  // one per non-translatable character style the sheet has: an entry
  // "1Name" gives "EXTERNAL" value 0; any other kind the tag "NAME" (the
  // text after the first comma when more follows it) in upper case, value
  // 3; both marked by the style's \cs.
  void v_MakeGroupPatterns(CT_RTF_GroupPatterns* pco_List) const;
  void v_UpdateGroupPatterns();
  // Under a write lock: every non-translatable character style gets a
  // style in the TM's sheet (written when one was added), resource 12 is
  // rewritten and the group patterns renewed.
  void v_UpdateNonXlatableStyles();
  // A TU record of this TM, for the set's look at the record added last.
  std::unique_ptr<CT_MatrixRecord> vpo_NewRecord() override;

private:
  void v_Init();
  // Copies the other TM's setup into the members made by v_Init.
  void v_CopyFrom(const CT_TranslationMemory* pcco_Other);
  void v_Exit();
  // Sets a language entry's default font (see b_SetSourceLanguage).
  void v_SetLanguageFont(st_TMLanguage* pso_Entry, const CT_String* pcco_Font);
  // Lifecycle steps (TMLifecycle.cpp).
  void v_CreateSteps(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  void v_OpenSteps(int i_Level, const CT_String* pcco_Password, bool* pb_LoggedOn);
  // The last step of an open (TMRecovery.cpp): mends what a killed writer
  // left (CT_MatrixDatabase::v_SettleAfterKill); an exclusive open whose
  // fuzzy index lags behind its data file learns it in one rebuild.
  void v_SettleAfterOpen(int i_Level);
  // A TM that nothing may be written into: a repair's data file that is
  // damaged (read past its damage; the repair writes a new TM), or a TM
  // open with a damaged fuzzy index (b_IsIndexDamaged). The logon is as at
  // level 1, no user record is saved, nothing is settled.
  bool b_WritesNothing() const;
  // Closes after a failed open or create: the user logged off again when
  // he was logged on, the files closed (and removed after a create), the
  // first error kept.
  void v_Abandon(bool b_LoggedOn, bool b_RemoveFiles);
  // Lets go of the in-use mark (m_h_InUse) and the holder note, when held.
  void v_DropInUse();
  // Users (TMUsers.cpp), under a lock the caller holds.
  bool b_LogOnLocked(bool b_ReadOnly);
  // Not b_Durable: an in-place rewrite is left to the data file's
  // v_ForceRewrites (an added record is forced as always).
  void v_SaveUserRecordLocked(unsigned n_User, bool b_New, bool b_Durable = true);
  unsigned n_CurrentUser() const;
  // The user's record, checked; false (error pending) when it is missing
  // or damaged.
  bool b_ReadUserRecord(unsigned n_User, CT_Buffer* pco_Bytes, unsigned* pn_First);
  void v_LoadUserRecord(const CT_Buffer* pcco_Bytes, unsigned n_First);
  // The name as the maps hold it, or false when it cannot be a name.
  static bool sb_IsName(const CT_String* pcco_Name, unsigned n_MaxLength);
  CT_Tokenizer** ppco_SideTokenizer(bool b_Source)
  {
    return b_Source ? &m_pco_SourceTokenizer : &m_pco_TargetTokenizer;
  }
  void v_LoadTools(bool b_Source);
  // Hires the tools of the languages the setup read last names (the source
  // and the first target) and fires them when it ends: an open makes them
  // before it locks the data file, so that the loads under its lock find
  // them made (their making takes the most time of an open, and a lock
  // held meanwhile keeps every writer waiting). A hire that fails leaves
  // its error pending, as the load would.
  class CT_ToolsHold
  {
  public:
    explicit CT_ToolsHold(const CT_TranslationMemory* pcco_TM);
    ~CT_ToolsHold();
    CT_ToolsHold(const CT_ToolsHold&) = delete;
    CT_ToolsHold& operator=(const CT_ToolsHold&) = delete;

  private:
    CT_LinguisticTools* m_apco_Tools[2] = {};
  };
  // The variable lists as user classes and classifiers of the parameters;
  // the source tokenizer then goes to the fuzzy index (TMLinguistic.cpp).
  void v_AddVariableLists(CT_TokenizerParameters* pco_Parameters, bool b_Source);
  void v_SetupTokenizer(CT_Tokenizer* pco_Tokenizer, bool b_Source);
  // Compiles one list file into the resource; false when the file cannot be
  // read, false with the error pending when the resource cannot be added.
  bool b_CompileVariableList(const CT_String* pcco_Name, unsigned n_CodePage, unsigned n_Resource);
  void v_WriteVariableListNames();
  // The file named by the name, in the TM's folder when it names none.
  void v_NameInFolder(const CT_String* pcco_Name, CT_WinFile* pco_File) const;
  // Resources 7 and 8 without locks (TMStyles.cpp).
  void v_TableResource(unsigned n_Resource, bool b_Add);
  // The setup's fonts entered (b_EnterSetupFonts) into the stored font
  // table, reloaded first unless the TM is new.
  bool b_EnterSetupFontsLocked(bool b_New);
  void v_WriteTablesLocked(bool b_New, bool b_FontsAdded);
  void v_ReadTablesLocked();
  void v_ReadTableLocked(unsigned n_Resource);
  void v_WriteTableStep(unsigned n_Resource);
  void v_UnderLock(bool b_Write, void (CT_TranslationMemory::*pmf_Step)(unsigned), unsigned n_Argument);
  // The TU's source replaced and indexed anew; the caller holds the locks.
  bool b_ReplaceSource(CT_TURecord* pco_TU, const CT_String* pcco_NewSource);
  // The resources, without locks (TMResources.cpp).
  void v_ReadSetupRecordLocked();
  void v_ReadPasswords();
  void v_ReadResources();
  void v_WriteResources(unsigned n_KnownAttributes, bool b_New);
  void v_ReadUserListLocked();
  void v_WriteUserListLocked();
  // The stored list read again with the names only this object knows
  // appended, and stored when it grew.
  void v_MergeUserListLocked();
  void v_PutResource(unsigned n_Resource, const CT_Buffer* pcco_Bytes, bool b_Add);
  template <class S>
  void v_GetList(unsigned n_Resource, CT_StringOrdinalMap* pco_Map);
  template <class S>
  void v_PutList(unsigned n_Resource, const CT_StringOrdinalMap* pcco_Map, bool b_Add);

  CT_TURecord* m_pco_WorkRecord = nullptr;  // owned; user records
  CT_Array<uint32_t> m_an_ProtectedValues;  // attribute | value << 16
  bool m_b_ForRepair = false;               // v_OpenForRepair's open is under way
  // While open: the in-use mark on the data file (CT_ShareLock), so that
  // no other process replaces the TM under it, also between its locks.
  int m_h_InUse = -1;
  // While the TM is held alone: who holds it, for the programs that wait.
  CT_HolderNote m_o_HolderNote;
  int m_i_OpenedLevel = 0;
  int m_i_GrantedLevel = 0;
  int m_i_ProjectPassword = 0;
  CT_UString m_o_User;
  int m_i_CurrentTarget = 0;  // 0-based target entry
  int m_i_UserPenaltySwitch = 0;
  st_TMSetup m_so_Setup{};
  CT_UString m_o_Rules;
  CT_StringOrdinalMap* m_pco_Users = nullptr;
  CT_StringOrdinalMap* m_pco_TextFields = nullptr;
  CT_StringOrdinalMap* m_pco_Attributes = nullptr;
  CT_Array<CT_StringOrdinalMap*> m_apco_ValueMaps;  // owned; place a = attribute a
  CT_StringOrdinalMap* m_pco_VariableLists = nullptr;
  CT_StringNumberMap* m_pco_ProjectPasswords = nullptr;
  CT_AttributeValueSet* m_pco_ProjectValues = nullptr;
  CT_AttributeValueSet* m_pco_FilterValues = nullptr;
  CT_StringNumberMap* m_pco_ProjectTextFields = nullptr;
  CT_StringOrdinalMap* m_pco_NonXlatableParagraphStyles = nullptr;
  CT_StringOrdinalMap* m_pco_NonXlatableCharStyles = nullptr;
  CT_StringOrdinalMap* m_pco_SourceFonts = nullptr;
  CT_StringOrdinalMap* m_pco_TargetFonts = nullptr;
  CT_LinguisticTools* m_pco_SourceTools = nullptr;  // hired
  CT_LinguisticTools* m_pco_TargetTools = nullptr;  // hired
  CT_Tokenizer* m_pco_SourceTokenizer = nullptr;
  CT_Tokenizer* m_pco_TargetTokenizer = nullptr;
  CT_RTF_StyleSheet* m_pco_StyleSheet = nullptr;  // owned by m_pco_Header
  CT_RTF_FontTable* m_pco_FontTable = nullptr;    // owned by m_pco_Header
  CT_RTF_GroupPatterns* m_pco_GroupPatterns = nullptr;
  CT_StringNumberMap* m_pco_PenaltyUsers = nullptr;  // user name -> 1 MT, 2 alignment
  CT_RTF_Header* m_pco_Header = nullptr;
  CT_RTF_Formatting* m_pco_DefaultSource = nullptr;
  CT_RTF_Formatting* m_pco_DefaultTarget = nullptr;
  st_MatchPenalties m_so_Penalties{};
  CT_CString m_o_ScratchC;
  CT_UString m_o_ScratchU;
  pf_ResourceSpy m_pf_ResourceSpy = nullptr;
  void* m_pv_ResourceSpyContext = nullptr;
  // Lookups take turns (recursive: scoring a candidate looks its
  // sub-segments up).
  std::recursive_mutex m_o_LookupMutex;
};
