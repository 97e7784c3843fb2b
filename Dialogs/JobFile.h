// CT_JobFile: the batch job file, an INI file that runs a batch tool
// dialog without a user. Every tool dialog reads its section through it:
//
//   [Settings]         SGMLSettingsFile, HTMLSettingsFile (every tool)
//   [Analyze]          Tasks, LogFile; then [Task1] .. [Task<Tasks>], each
//                      with Task = Analyze | CreateProjectTM | ExportUnknown
//                      | ExportFrequent and that task's keys
//   [Cleanup]          Files, LogFile, File1.., WhenChanged
//   [Trademark Check]  Files, File1.., Trademarks, ApprovedWords, PerJob,
//                      PerFile, LogFile
//   [Translate]        Files, LogFile, File1.., WhenChanged, TranslateTerms,
//                      MinMatch, SegmentUnknown
// docs/formats/batch-job-file.md gives every key, its default and range,
// and the order in which each section is read.
//
// The file is read with the profile reader (IniFile.h): section and key
// names case-blind, values trimmed, the first of a repeated key, numbers
// from their leading digits. The value of "Task" is compared exactly
// ("analyze" is not a task). A text value holds at most 511 characters; a
// longer one is invalid rather than cut (a cut path names another file).
// A number given outside its field's range is invalid; an absent or empty
// key takes its default, which is used even when it lies outside the range.
//
// Errors: every "invalid" case sets 50100 "Invalid parameter file %s" with
// the file's path (the sticky error; nothing is set while one is pending)
// and the reader answers false. A file that cannot be opened leaves the
// file system's error pending, its location added. The section readers
// hand what they read to a CT_JobFileTarget (the dialog) in the section's
// reading order, so what was handed over before an invalid entry stays
// done, as it does for the dialog.
//
// Cost: every value read reads the file once (the profile reader keeps no
// cache). GUI thread of the dialog; the object holds only the path.
#pragma once

#include <cstdint>
#include <string>

class CT_JobFileTarget;

class CT_JobFile
{
public:
  // Characters a text value may hold (the readers' 512-character buffer
  // less its terminator).
  static constexpr unsigned sn_MaxValue = 511;
  // Characters kept of a settings file's path ("Settings" section).
  static constexpr unsigned sn_MaxSettingsPath = 259;
  static constexpr uint32_t sn_InvalidJobFile = 50100;

  // A relative path is taken from the current folder (the profile reader
  // would look for a bare name in the settings folder).
  explicit CT_JobFile(std::u16string_view o_Path);

  const std::u16string& o_GetPath() const { return m_o_Path; }

  // Opens the file for reading and closes it again; false with the file
  // system's error pending and this location added.
  bool b_CheckReadable() const;

  // The key's value (empty when absent); false with 50100 when it is longer
  // than sn_MaxValue.
  bool b_GetText(const char16_t* qcuz_Section, const char16_t* qcuz_Key, std::u16string* po_Value) const;
  // The key's number: n_Default when the key is absent or empty, else its
  // leading integer, which must lie in n_Minimum..n_Maximum (false with
  // 50100 otherwise).
  bool b_GetNumber(const char16_t* qcuz_Section, const char16_t* qcuz_Key, uint32_t n_Default, uint32_t n_Minimum,
                   uint32_t n_Maximum, uint32_t* pn_Value) const;
  // "Files" (absent or 0 is invalid) and "File1" to "File<Files>", each
  // handed to the target's vv_JobDocument as it is read; an empty or
  // missing one is invalid (the documents before it were handed over).
  bool b_ReadDocuments(const char16_t* qcuz_Section, CT_JobFileTarget* pco_Target) const;
  // "LogFile" of the section, handed to the target (also when empty).
  bool b_ReadLogFile(const char16_t* qcuz_Section, CT_JobFileTarget* pco_Target) const;
  // The "Settings" section: checks that the file opens (an error there is
  // cleared and the section not read) and hands the two paths, each cut to
  // sn_MaxSettingsPath characters, to vv_JobSettings (empty: not given).
  void v_ReadSettingsSection(CT_JobFileTarget* pco_Target) const;

  // Sets 50100 with the file's path; answers false for the reader's return.
  bool b_Invalid() const;

private:
  std::u16string m_o_Path;
};

// The receiving side of the section readers: a tool dialog, or a fake in
// tests and the fuzz target. Every call but the two selections cannot fail.
class CT_JobFileTarget
{
public:
  virtual ~CT_JobFileTarget() = default;
  // The "Settings" section's paths; empty when the key is absent.
  virtual void vv_JobSettings(const std::u16string& o_SGMLSettingsFile, const std::u16string& o_HTMLSettingsFile) = 0;
  virtual void vv_JobLogFile(const std::u16string& o_Path) = 0;
  // A document for the list (the target skips one already listed).
  virtual void vv_JobDocument(const std::u16string& o_Path) = 0;
  // Trademark check: selects the entry of the trademark (b_Approved false)
  // or approved-words list whose whole name is the name, without regard to
  // case ("Trademarks" does not pick "Trademarks 2003"); false when none
  // is.
  virtual bool vb_JobSelectIndex(bool b_Approved, const std::u16string& o_Name)
  {
    (void)b_Approved;
    (void)o_Name;
    return false;
  }
};

// ---- Analyse: the header and the tasks, read one at a time (a task that
// follows an analysis is read only when the analysis has run).
struct st_AnalyzeJob
{
  uint32_t n_Tasks = 0;
};

struct st_AnalyzeTask
{
  enum et_Kind
  {
    es_Analyze,
    es_CreateProjectTM,
    es_ExportUnknown,
    es_ExportFrequent,
  };
  et_Kind eo_Kind = es_Analyze;
  bool b_UsePrevious = false;  // Analyze
  std::u16string o_File;       // the other three: the file to write
  bool b_Replace = false;      // CreateProjectTM: a TM there may be replaced
  uint32_t n_FileType = 1;     // the exports: 1..5 as in the export dialog's filter
  uint32_t n_Limit = 0;        // ExportUnknown: MaxMatch; ExportFrequent: Occurrences
};

// The "Analyze" section: "Tasks" (1 or more) and "LogFile", then the
// "Settings" section.
bool sb_ReadAnalyzeSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_AnalyzeJob* pso_Job);
// Section "Task<n_Task>": its kind and keys; an Analyze task's documents go
// to the target. n_DefaultMaxMatch is 100 minus the user's machine-
// translation penalty.
bool sb_ReadAnalyzeTask(const CT_JobFile& ro_File, unsigned n_Task, uint32_t n_DefaultMaxMatch,
                        CT_JobFileTarget* pco_Target, st_AnalyzeTask* pso_Task);

// The ranges of the Analyse dialog's numeric fields.
inline constexpr uint32_t sn_OccurrencesMinimum = 2, sn_OccurrencesMaximum = 999, sn_OccurrencesDefault = 5;
inline constexpr uint32_t sn_MaxMatchMinimum = 30, sn_MaxMatchMaximum = 99;

// ---- Clean up, section "Cleanup".
struct st_CleanupJob
{
  uint32_t n_WhenChanged = 0;  // 1 don't clean up, 2 update TM, 3 update document, other don't update
};
bool sb_ReadCleanupSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_CleanupJob* pso_Job);

// ---- Trademark check, section "Trademark Check".
struct st_TrademarkJob
{
  bool b_PerJob = true;
  bool b_PerFile = true;
};
bool sb_ReadTrademarkSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_TrademarkJob* pso_Job);

// ---- Translate, section "Translate".
struct st_TranslateJob
{
  uint32_t n_WhenChanged = 0;     // 1 update TM, 2 update document, other don't
  uint32_t n_TranslateTerms = 0;  // 1 replace, 2 insert, other don't
  uint32_t n_MinMatch = 100;      // 30..100
  bool b_SegmentUnknown = false;
};
inline constexpr uint32_t sn_MinMatchMinimum = 30, sn_MinMatchMaximum = 100;
bool sb_ReadTranslateSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_TranslateJob* pso_Job);
