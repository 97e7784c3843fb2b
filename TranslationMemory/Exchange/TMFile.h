// Exchange files: a TM goes out to, and comes back from, text files of
// other tools through objects that look like one more data file of the
// database. CT_TMFile is their base; each format derives from it and
// replaces the two record operations:
//
//   vv_GetRecord(id, buffer)  reads the next unit of the file into the
//                             member record and copies its TU bytes into
//                             the buffer; an empty buffer means "no more
//                             units". Id 1 starts again at the beginning of
//                             the file; any other id only asks for the next
//                             unit. Callers ask for 1, 2, 3, ... in order.
//   vn_AddRecord(buffer)      takes the buffer as TU bytes and writes the
//                             unit; 1 when written, 0 when not (the
//                             format's own refusal, or a pending error).
//
// The base itself reads nothing and writes nothing. Every other operation
// (open, close, flush, the file object) is the flat data file's, except
// that a file made by vv_Create is written under a temporary name in the
// target's folder ("<target>.<pid>@<host>.qlxpart"): v_CommitOutput closes it and
// renames it over the target, and a vv_Close before that removes it. So a
// failed export never leaves a file that looks complete, and an older file
// of the target's name stays as it was. A part file whose process is gone
// (a killed export on this machine) is removed by the next vv_Create of a
// target in its folder, whatever that target's name, and by the next open
// of a TM in its folder (sv_RemoveDeadParts). An export of a TM into
// another folder also leaves a note beside the TM while it writes
// ("<TM data file>.<pid>@<host>.qlxexport", holding the part file's path),
// gone with the part file; the TM's next open removes a dead process's
// note and the part file it names (sv_RemoveDeadExports). The name is ours
// alone: a user's "report.2024.part" is never taken for one, and a part
// file another machine writes into a shared folder stays.
//
// The helpers shared by the readers: v_BeginUnit stamps a fresh unit with
// the time and the import's user; b_SetAttributeValues and
// b_AddTextFieldValue apply an attribute line and collect a text-field
// value (v_EndUnit puts the collected fields into the record);
// v_RemoveEnclosed and v_TabsToRTF clean plain text.
//
// Bounds of the line-based readers (TSV, TM-DOS, TM/2): a reader holds at
// most sn_MaxLineBytes of one line, and of one segment's text joined from
// lines. Nine times the stored segment's limit: text that long cannot be
// stored (no character's stored form takes fewer than a ninth of the bytes
// these formats write it in), so the unit is refused with 50053 as
// CT_TURecord refuses a segment past its limit, and read over to its end
// without being held; the units before and after it are read on.
//
// The export (CT_TranslationMemory::v_Export) creates the file, calls
// vv_WriteHead, hands each unit to vn_AddRecord, calls vv_WriteTail and
// commits; the import opens the file and asks for records 1, 2, ... until
// an empty one.
//
// Errors: the sticky error; a failing step adds its location. A reader
// whose input does not fit its format skips or ignores what it cannot
// read: foreign data is never trusted and never read past its end.
// Ownership: the TM and the settings are borrowed (settings are null for
// an export); the record is the object's own. One thread at a time.
#pragma once

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/TURecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CT_TranslationMemory;
class CT_TUFilter;
struct st_TMSetup;

// Exchange format codes, one numbering for import and export.
enum et_ExchangeFormat : int
{
  es_FormatTMDOS = 0,
  es_FormatLogos = 1,    // TM-WIN 2.x, machine-translation variant
  es_FormatSystran = 2,  // TM-WIN 2.x, machine-translation variant
  es_FormatTM2 = 3,      // import only
  es_FormatTMWIN1 = 4,   // export only
  es_FormatTMWIN = 5,    // TM-WIN 2.x
  es_FormatTMX = 6,
  es_FormatNone = 7,
  es_FormatTSV = 8,  // import only: plain-text pairs (TSVFile.h)
};

// What an import did, for a caller that shows or lists it
// (st_TMExchangeSettings::pco_Report). Every unit read ends in exactly one
// of the first six counts, so read = added + updated + same + left alone +
// invalid + filtered; the others count what a unit lost on its way in.
struct st_ImportCounts
{
  unsigned n_Read = 0;
  unsigned n_Added = 0;
  unsigned n_Updated = 0;    // a stored TU took something of the unit
  unsigned n_Same = 0;       // the same sentence and translation were stored: merged, nothing changed
  unsigned n_LeftAlone = 0;  // the sentence was stored with another translation and kept it
  unsigned n_Invalid = 0;
  unsigned n_Filtered = 0;          // refused by the settings' filter
  unsigned n_LostMarkup = 0;        // units whose inline markup was dropped
  unsigned n_SkippedLanguages = 0;  // variants in languages the TM does not hold
  unsigned n_DroppedNames = 0;      // attribute and text-field items the TM could not take
  unsigned n_NotKept = 0;           // ids, notes and other props of units, not kept
};

// The listener of an import or an export. An import calls vv_Note once
// per unit that was not simply added or updated, and for what a unit lost,
// with the unit's number, its line in the file (0 when the format has
// none), its source as plain text (may be empty) and the reason; so_Counts
// holds the counts when the import has ended (also after an error, up to
// the failing unit). An export calls it (es_NotExported, line 0) for each
// TU the format could not carry, and counts them in n_NotExported.
class CT_ExchangeReport
{
public:
  enum et_Note
  {
    es_Invalid,
    es_Same,
    es_LeftAlone,
    es_LostMarkup,
    es_Dropped,
    es_NotKept,
    es_SkippedLanguage,
    es_NotExported,
  };
  virtual ~CT_ExchangeReport() = default;
  virtual void vv_Note(et_Note e_Note, unsigned n_Unit, unsigned n_Line, std::u16string_view o_Source,
                       std::string_view o_Reason) = 0;
  // Whether vv_Note is to be given the sources: a listener that only counts
  // says no, and an import then gives empty ones instead of making each
  // unit's plain text (a parse of the source per note).
  virtual bool vb_WantsSources() const { return true; }
  st_ImportCounts so_Counts;
  unsigned n_NotExported = 0;
  // Damaged stretches of the TM's data file an export stepped over (each
  // noted as not exported, its unit the count of records before it + 1).
  unsigned n_Damaged = 0;
  // A dry run (st_TMExchangeSettings::b_DryRun) met a unit that would
  // change the TM.
  bool b_WouldWrite = false;
};

// One import or export run.
struct st_TMExchangeSettings
{
  // What an import does with a unit whose source the TM holds: 0 leave, 1
  // merge, 2 overwrite, 3 keep the most recent, 4 keep the oldest.
  int i_ExistingTUMode = 1;
  // 1: add units to the data file only and rebuild the fuzzy index at the end.
  int i_LargeImport = 0;
  // 1: attribute names, values and text-field names the TM lacks are ignored;
  // 0: they are added to the TM.
  int i_IgnoreNewFields = 0;
  // 1: an imported segment's sub-language must match the TM's; 0: any
  // variant of a TM language is taken as that language.
  int i_CheckSubLanguages = 0;
  // Every read unit is stamped with this user before the file's own items.
  CT_UString o_UserName;
  int i_Format = es_FormatNone;
  CT_WinFile o_File;
  // An export writes only the TUs it passes; an import adds as new only
  // the units it passes (merges and replacements are not filtered). Not
  // owned; null for none.
  CT_TUFilter* pco_Filter = nullptr;
  // An import or export tells it what it did (null: nobody listens). Not owned.
  CT_ExchangeReport* pco_Report = nullptr;
  // 1: an export writes a unit whose text the format cannot carry with a
  // substitute or an escape; 0: such a unit is reported and left out.
  int i_Lossy = 0;
  // An import that only looks (it needs a report): it reads and decides
  // every unit as it would and writes nothing; it stops at the first unit
  // that would change the TM (a unit added, a TU changed, names stored)
  // and sets the report's b_WouldWrite. The counts are the whole run's
  // when it did not stop.
  bool b_DryRun = false;
};

class CT_TMFile : public CT_FlatDataFile
{
  QLX_TYPE(CT_TMFile)
public:
  static constexpr size_t sn_MaxLineBytes = 9 * CT_TURecord::sn_MaxSegmentBytes;

  // Settings are null when the object serves an export.
  CT_TMFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings);
  // The type's prototype.
  explicit CT_TMFile(CT_Type* pco_Type);
  ~CT_TMFile() override;

  unsigned vn_AddRecord(const CT_Buffer*) override { return 0; }
  void vv_GetRecord(unsigned, CT_Buffer*) override {}

  // The export calls these after creating the file and after the last
  // unit (what a format writes around its units); a failure leaves its
  // error pending. The base writes nothing.
  virtual void vv_WriteHead() {}
  virtual void vv_WriteTail() {}
  // True for a format that carries only units with a segment in the TM's
  // current target language.
  virtual bool vb_NeedsTarget() const { return false; }
  // Asked before the file is created: false (with the error pending) when
  // the format cannot carry this TM.
  virtual bool vb_CanWrite() { return true; }
  // What an export does with a unit the format cannot carry (see
  // st_TMExchangeSettings::i_Lossy), and who hears of one left out.
  void v_SetExportChoices(bool b_Lossy, CT_ExchangeReport* pco_Report)
  {
    m_b_Lossy = b_Lossy;
    m_pco_Report = pco_Report;
  }
  CT_ExchangeReport* pco_GetReport() const { return m_pco_Report; }

  // Makes the file empty for writing under the temporary name (above).
  void vv_Create(unsigned n_Size, unsigned n_Block, unsigned n_Flags) override;
  // Closes; a file made by vv_Create and not committed is removed.
  void vv_Close(int i) override;
  // Closes the written file and renames it over the target.
  void v_CommitOutput();
  // Removes the part files of the folder of o_InFolder (a system path of a
  // file in it) written on this machine by a process that is gone; a live
  // process's stay, and so do another machine's.
  static void sv_RemoveDeadParts(const std::string& o_InFolder);
  // Removes the notes beside the TM whose data file is o_DataFile (a
  // system path) left by exports of this machine whose process is gone,
  // each with the part file it names: only a regular file whose name is
  // that process's part name and that no open holds.
  static void sv_RemoveDeadExports(const std::string& o_DataFile);
  // The part file's name for a target written by process i_Pid here.
  static std::string so_PartName(const std::string& o_Target, long i_Pid);
  // The file the export writes to or the import reads (the target's name).
  const CT_WinFile* pcco_GetTarget() const { return &m_o_Target; }

  CT_TURecord* pco_GetUnit() { return &m_o_Record; }

  // What the reader noticed about the unit it delivered last: where it
  // starts in the file (its line, 0 when unknown), why it is unusable
  // (empty when it is not), and what it lost on the way (notes, one a
  // line, kind and reason). v_BeginUnit empties them.
  struct st_UnitNote
  {
    CT_ExchangeReport::et_Note e_Note;
    std::string o_Reason;
  };
  unsigned n_GetUnitLine() const { return m_n_UnitLine; }
  const std::string& o_GetUnitProblem() const { return m_o_UnitProblem; }
  const std::vector<st_UnitNote>& ao_GetUnitNotes() const { return m_ao_UnitNotes; }
  // Languages of the file's variants that the TM does not hold, by code,
  // with how often they were met; kept over the whole file.
  const std::map<std::string, unsigned>& o_GetSkippedLanguages() const { return m_o_SkippedLanguages; }
  // Sets the segment of the language in the record from plain text, in the
  // stored form in that language's ANSI code page (backslashes and braces
  // escaped, characters the page lacks as \uN). Every reader of plain text
  // goes through here, so the same text gives the same stored bytes
  // whatever the format.
  static void sv_SetPlainSegment(CT_TURecord* pco_Record, std::u16string_view o_Text, unsigned n_Primary,
                                 unsigned n_Sub);

  // ---- helpers of the readers
  // Empties the record and the collected text fields, then stamps the time
  // (creation date when the TM keeps it, else change date) and the
  // settings' user (creation user when kept, else change user).
  void v_BeginUnit();
  // Puts the collected text-field values into the record.
  void v_EndUnit();
  // An attribute line: the attribute by name (added unless new fields are
  // ignored), then its comma-separated values up to the first empty one,
  // each found or added and set in the record. False when the attribute is
  // unknown and may not be added.
  bool b_SetAttributeValues(const CT_String* pcco_Name, const CT_String* pcco_Values);
  // Collects a text-field value under the field's number (the field added
  // unless new fields are ignored). False when it may not be added.
  bool b_AddTextFieldValue(const CT_String* pcco_Name, const CT_String* pcco_Text);
  // Deletes every span from an opening to the next closing character, both
  // included; an unclosed span runs to the end. Open and close may be equal.
  static void v_RemoveEnclosed(CT_CString* pco_Text, char c_Open, char c_Close);
  static void v_RemoveEnclosed(CT_UString* pco_Text, char16_t u_Open, char16_t u_Close);
  // Every tab becomes "\tab" followed by exactly one blank before the text
  // after it.
  static void v_TabsToRTF(CT_CString* pco_Text);
  // Text in the system OEM page as ANSI text in the code page given (the
  // system's by default). A character that page lacks becomes '?', or with
  // b_RTF (the text is RTF) the escape "\uN?" that parses as it.
  static std::string so_OemToAnsi(std::string_view o_Text, bool b_RTF = false,
                                  uint32_t n_CodePage = CT_CodePage::sn_AnsiCodePage);
  // ANSI text (in the code page given, the system's by default) in the OEM
  // page. A character the OEM page lacks becomes '?', or with b_RTF (the
  // text is RTF) the escape "\uN?" that parses as it.
  static std::string so_AnsiToOem(std::string_view o_Text, bool b_RTF,
                                  uint32_t n_CodePage = CT_CodePage::sn_AnsiCodePage);
  // The first character of the text the OEM page lacks, or 0.
  static char32_t su_FirstNotInOem(std::u16string_view o_Text);

protected:
  // The next line of the file (without its line end), the pieces in which
  // the line reader delivers a line longer than 1024 characters joined;
  // false at the end of the file or on an error. A line longer than
  // n_MaxBytes keeps only its first n_MaxBytes or so, the rest is read over
  // to the line's end, and *pb_TooLong (when given) tells so: memory stays
  // bounded however long the line.
  bool b_ReadLine(std::string* po_Line, size_t n_MaxBytes = SIZE_MAX, bool* pb_TooLong = nullptr);
  // Raises 50053, a segment past the stored limit (a unit refused for its
  // size, see above), with the location added.
  static void sv_RefuseTooLong();
  // True when the pending error is 50053, which it then clears: the reader
  // reads the unit over to its end and refuses it then.
  static bool sb_TakeTooLong();
  // The record's bytes into the buffer when b_Read (an emptied record as a
  // record without items, 57 bytes), else an empty buffer (no more units).
  void v_Deliver(bool b_Read, CT_Buffer* pco_Buffer);
  bool b_IgnoreNewFields() const { return m_pso_Settings && m_pso_Settings->i_IgnoreNewFields != 0; }
  bool b_CheckSubLanguages() const { return m_pso_Settings && m_pso_Settings->i_CheckSubLanguages != 0; }
  bool b_Keeps(unsigned n_Field) const;
  // The note beside the TM of an export into another folder (above): made
  // by vv_Create, best effort; removed with the part file.
  void v_WriteNote();
  void v_RemoveNote();

  CT_TURecord m_o_Record;
  CT_TranslationMemory* m_pco_TM = nullptr;
  st_TMExchangeSettings* m_pso_Settings = nullptr;
  const st_TMSetup* m_pcso_Setup = nullptr;
  CT_StringNumberMap m_o_TextFields{8};
  unsigned m_n_UnitLine = 0;
  std::string m_o_UnitProblem;
  std::vector<st_UnitNote> m_ao_UnitNotes;
  std::map<std::string, unsigned> m_o_SkippedLanguages;
  bool m_b_Lossy = false;
  CT_ExchangeReport* m_pco_Report = nullptr;

private:
  CT_WinFile m_o_Target;
  bool m_b_Writing = false;  // made by vv_Create and not yet committed
  std::string m_o_Note;      // the note beside the TM while writing (system path), or empty
};
