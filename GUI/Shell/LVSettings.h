// CT_LV_Settings: the user's options and the state of the last run, kept
// between sessions in the application profile (CT_AppProfile, the registry
// store under HKEY_CURRENT_USER\Software\MORVEX\Quelix).
//
// One object exists while the program runs: the main frame makes it first,
// the constructor reads every value, and the destructor writes every stored
// value back. In between, the program reads and changes the fields directly
// (the option dialogs change them in memory only). The options the
// translation-memory engine reads live in the base CT_TMOptions, which the
// engine owns; the shell hands this object to the engine through the
// component registry.
//
// Sections and keys (numbers are REG_DWORD, texts REG_SZ):
//   "Last Session"       window placement, view switches, import choices,
//                        dialog language, new-TM languages and fields
//   "Options"            match limits and penalties, term recognition,
//                        concordance, colours, localisation, user id, ...
//   "Tools"              batch-tool switches and settings files
//   "TranslationMemory"  the machine-translation and alignment user lists,
//                        and the language lists (read, never written)
//   "Last Directories", "Last Filter"
//                        read and written at once, by key number
// LVSettings.cpp holds the table of every key with its default and range.
// A value that is missing, of another type or outside its range reads as
// its default.
//
// Texts keep every character: the user id and the paths are UTF-16 in the
// store, so a name such as "Łukasz" reads back unchanged. Paths are kept
// whole; the user id is cut to 20 characters and the date and time pictures
// to 63, which the program's formats rely on.
//
// Failures: reading never fails (defaults); writing ignores failures, as a
// closing program cannot do anything about them. v_SetConcordanceTM is the
// one call that reports an error (50009, sticky). One thread: the GUI thread.
#pragma once

#include "TranslationMemory/TMOptions.h"

#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string>
#include <vector>

class CT_TranslationMemory;

class CT_LV_Settings final : public CT_TMOptions
{
public:
  // How an object starts and ends.
  enum et_Use
  {
    es_ReadWrite,  // reads every value; the destructor writes them back
    es_Defaults,   // every field at its default, nothing read; the
                   // destructor writes, which restores the defaults
    es_ReadOnly,   // reads every value and never writes (diagnostics)
  };
  explicit CT_LV_Settings(et_Use eo_Use = es_ReadWrite);
  // Writes every stored value back, unless read-only.
  ~CT_LV_Settings();
  CT_LV_Settings(const CT_LV_Settings&) = delete;
  CT_LV_Settings& operator=(const CT_LV_Settings&) = delete;

  // Writes every stored value now (the destructor does the same).
  void v_Write() const;
  // Gives an opened TM the user's match penalties and the users whose TUs
  // count as machine translations or alignments, so its lookups score as
  // the user set them.
  void v_GivePenalties(CT_TranslationMemory* pco_TM) const;

  // ---- language lists
  // True when the list (source list with the flag, else target list) is
  // empty or holds the id.
  bool b_IsLanguageAllowed(unsigned n_LanguageID, bool b_Source) const;
  // Membership in the add-space and remove-space lists (false when empty).
  bool b_IsAddSpaceLanguage(unsigned n_LanguageID) const;
  bool b_IsRemoveSpaceLanguage(unsigned n_LanguageID) const;
  // The ids of a list text: words split at blanks, commas and semicolons,
  // each a number (decimal, 0x hexadecimal, 0 octal) or a language name;
  // other words and 0 are skipped. Taken from the last word to the first.
  static std::vector<unsigned> san_ParseLanguageList(std::u16string_view o_Text);
  const std::vector<unsigned>& an_GetSourceLanguages() const { return m_an_SourceLanguages; }
  const std::vector<unsigned>& an_GetTargetLanguages() const { return m_an_TargetLanguages; }
  const std::vector<unsigned>& an_GetAddSpaceLanguages() const { return m_an_AddSpaceLanguages; }
  const std::vector<unsigned>& an_GetRemoveSpaceLanguages() const { return m_an_RemoveSpaceLanguages; }

  // ---- recent folders and filter choices, read and written at once
  // The folder stored under the key number's digits in "Last Directories";
  // empty when none.
  void v_GetLastDirectory(CT_String* pco_Out, unsigned n_Key) const;
  // Stores the folder part of the path, ending in '/' (empty for a bare
  // name).
  void v_SetLastDirectory(const CT_String& o_Path, unsigned n_Key);
  // The number under the key number's digits in "Last Filter"; 0 when none.
  int i_GetLastFilter(unsigned n_Key) const;
  void v_SetLastFilter(unsigned n_Key, int i_Value);
  // "LocalizedWordBasic" in "Last Session", written at once: 1 when the
  // connected word processor's macro runs a localised Basic (Word6 or
  // Word7 in another language than English), else 0. Read: 0 when none.
  void v_SetLocalizedWordBasic(int b_Localized);
  static int sb_GetLocalizedWordBasic();

  // ---- concordance
  // An empty path clears the concordance TM; an existing file is taken;
  // a missing one sets error 50009 with the path (unless an error is
  // pending) and keeps the old value.
  void v_SetConcordanceTM(const CT_String& o_Path);
  const CT_UString& o_GetConcordanceTM() const { return m_o_ConcordanceTM; }
  // Puts the text first in the history; an equal entry moves up instead of
  // doubling, and the history keeps the 20 most recent texts.
  void v_AddConcordanceString(const CT_String& o_Text);
  const std::vector<CT_UString>& ao_GetConcordanceHistory() const { return m_ao_ConcordanceHistory; }
  static constexpr size_t sn_MaxConcordanceHistory = 20;

  // ---- user id: at most sn_MaxUserID UTF-16 units; longer texts are cut
  // (never inside a surrogate pair).
  void v_SetUserID(const CT_String& o_UserID);
  const CT_UString& o_GetUserID() const { return m_o_UserID; }
  static constexpr size_t sn_MaxUserID = 20;

  // ---- term recognition switched off for this run only (the terminology
  // link failed at start-up): the field reads 0 now, and the stored value
  // stays what it was unless somebody switches it on again.
  void v_SuspendTermRecognition();

  // ---- what the settings were read from, for diagnostics (settings-dump)
  enum et_Origin
  {
    es_Default,  // nothing stored: the default
    es_Stored,   // the stored value
    es_Refused,  // a stored value of another type or outside the range: the default
  };
  struct st_Line
  {
    std::string o_Section;
    std::string o_Key;
    std::u16string o_Value;
    et_Origin eo_Origin;
  };
  // Every setting, in field order, with its current value as text and where
  // it came from when it was read (es_Default for an object that read
  // nothing).
  std::vector<st_Line> ao_Describe() const;

  // The program's folder, ending in '/' (from /proc/self/exe).
  static std::u16string so_GetProgramFolder();

  // ---- fields, in declaration order (the engine's options are in the base)
  int32_t i_WindowLeft;
  int32_t i_WindowTop;
  int32_t i_WindowWidth;
  int32_t i_WindowHeight;
  uint32_t n_MinMatch;
  uint32_t n_MaxHits;
  uint32_t n_MaxFuzzySearchLength;
  uint32_t n_TermMinMatch;
  uint32_t n_TermSearchDepth;
  uint32_t n_ConcordanceMinMatch;
  uint32_t n_ConcordanceMaxHits;
  uint32_t n_Zoom;
  int i_MachineTranslation;
  int i_TermRecognition;
  uint32_t n_SourceColor;
  uint32_t n_ExactTargetColor;
  uint32_t n_FuzzyTargetColor;
  int i_InsertBlankAfterTag;
  int i_PinOnTop;
  int i_InteractionEnabled;  // not stored
  int i_KeepBackup;
  uint32_t n_InfoVisibility;
  uint32_t n_WhenChanged;
  uint32_t n_WhenUsed;
  int i_DisplayTime;
  int i_BigWindows;
  int i_ShowTranslation;
  int i_ShowSettings;
  uint32_t n_AccessMode;
  int i_ImportWithReorg;
  uint32_t n_ImportUpdateMode;
  int i_ImportIgnoreNewFields;
  int i_ImportCheckMatchingSub;
  int i_StripUnusedFonts;
  int i_StripUnusedStyles;
  int i_StripQuelixStyles;
  uint32_t n_CleanupChangedTranslations;  // 0 do not update, 1 do not clean up, 2 update the TM, 3 update the document
  uint32_t n_TranslateMinMatch;
  int i_TranslateSegmentUnknown;
  uint32_t n_TranslateChangedTranslations;  // 0, 2 or 3 as above
  uint32_t n_TranslateTerms;                // 0 do not, 1 replace, 2 insert
  int i_CopySource;
  int i_LocalizeNames;
  int i_MultiSegmentFootnotes;
  int i_SearchFirstConcordanceTM;
  uint32_t n_DialogLanguage;
  uint32_t n_CreateSourceLanguage;
  uint32_t n_CreateTargetLanguage;
  uint32_t n_CreateSystemFields;
  CT_UString o_LogFile;
  CT_UString o_HTMLSettingsFile;
  CT_UString o_SGMLSettingsFile;
  CT_UString o_MTUsers;     // separated by ';'
  CT_UString o_AlignUsers;  // separated by ';'

private:
  friend struct st_LVSettingsAccess;

  void v_SetDefaults();
  void v_Read();

  CT_UString m_o_UserID;
  CT_UString m_o_ConcordanceTM;
  std::vector<unsigned> m_an_SourceLanguages;
  std::vector<unsigned> m_an_TargetLanguages;
  std::vector<unsigned> m_an_AddSpaceLanguages;
  std::vector<unsigned> m_an_RemoveSpaceLanguages;
  std::vector<CT_UString> m_ao_ConcordanceHistory;  // newest first

  et_Use m_eo_Use;
  bool m_b_TermRecognitionSuspended = false;
  int m_i_StoredTermRecognition = 1;

  // Where each keyed value came from, by "section\key".
  std::vector<std::pair<std::string, et_Origin>> m_ao_Origins;
};
