// CT_TranslationMemory: one TM file set and everything the TM keeps about
// itself: the setup block, users, attribute and text-field names, the
// linguistic tools and tokenizers of its languages, its font table, style
// sheet and default formattings.
//
// This header holds the class with its members and the operations its TU
// records use: the name lists (TMNames.cpp), the language tests and the
// user list (TMLanguages.cpp), the tools, tokenizers and placeable switches
// (TMTools.cpp), and the parsing of stored segment text (TMText.cpp).
//
// The database part: the TM is a matrix database (record database with the
// identity map, sentence matrix); its records and resources live in the
// data file, and its locks are the database's (vv_Lock returns nothing: a
// failed lock leaves its error pending). A TM made without a file name
// makes no file objects: its locks succeed at once and nothing is stored
// (TMs built in memory). Its source language is the setup's.
//
// Errors: the sticky error of CT_ErrorManager; a failing operation adds its
// location and returns its neutral value. Ownership: the TM owns every map,
// set, tokenizer, header and formatting it holds; the tools are hired from
// the process's tools manager and fired by the destructor; the data file is
// owned by the database part. One thread at a time.
#pragma once

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/TMSetup.h"

#include <cstdint>

class CT_AttributeValueSet;
class CT_DatabaseDataFile;
struct st_TMExchangeSettings;
class CT_LinguisticTools;
class CT_RTF_FontTable;
class CT_RTF_GroupPatterns;
class CT_RTF_Formatting;
class CT_RTF_Header;
class CT_RTF_StyleSheet;
class CT_RTF_Text;
class CT_TURecord;
class CT_Tokenizer;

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

  // ---- members the shell and the dialogs read and write directly
  st_TMSetup* pso_GetSetup() { return &m_so_Setup; }
  const st_TMSetup* pcso_GetSetup() const { return &m_so_Setup; }
  const CT_UString* pcco_GetUserName() const { return &m_o_User; }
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
  // Display text of a set's attributes. Entry 1..n: that entry's name, and
  // with a value index ": " and its values. Entry -1: every entry as name
  // (with value index nonzero, ": " and values), joined by a tab and a
  // blank. Entry 0: every entry's values, joined by ", " (nothing with
  // value index 0).
  void v_AppendAttributes(CT_String* pco_Out, const CT_AttributeValueSet* pcco_Set, int i_Entry, int i_Value) const;
  // The value names of entry i_Entry (1..n): the one at place i_Value, or
  // for -1 all of them joined by ", ".
  void v_AppendAttributeValues(CT_String* pco_Out, const CT_AttributeValueSet* pcco_Set, int i_Entry, int i_Value) const;

  // ---- languages and users (TMLanguages.cpp)
  // True when the primary is the source's (target's) and the sub-language
  // is below 3 or equal; the entry's sub-language is then written back.
  bool b_IsSourceLanguage(unsigned n_Primary, unsigned* pn_Sub) const;
  bool b_IsTargetLanguage(unsigned n_Primary, unsigned* pn_Sub) const;
  // The current target language entry (index clamped to the entries).
  const st_TMLanguage* pcso_GetCurrentTarget() const;
  // Reloads the user list from resource 5 under a read lock.
  void v_ReadUserList();

  // ---- the setup block and the resources (TMResources.cpp)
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
  // added, the others replaced. The database is flushed.
  void v_WriteSetup(unsigned n_KnownAttributes);
  // Scrambles (and unscrambles) a stored setup block or password buffer.
  static void sv_Scramble(CT_Buffer* pco_Buffer);

  // ---- tools, tokenizers and placeables (TMTools.cpp)
  // Fire the side's old tools, hire those of the source (current target)
  // language and set up the side's tokenizer. A hire error stays pending.
  void v_LoadSourceTools();
  void v_LoadTargetTools();
  // Gives the tokenizer a copy of its side's tokenizer parameters (or empty
  // ones with the side's language).
  void v_SetupTokenizer(CT_Tokenizer* pco_Tokenizer);
  // Whether the placeable switches make tokens of the type placeables.
  bool b_IsPlaceableType(unsigned n_Type) const;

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
  // end; a unit counts as exported when the file took it. An exchange file
  // (CT_TMFile) is written under a temporary name and put in place only
  // when complete; a failure leaves the error pending, speaks no 5010 and
  // leaves the target as it was.
  void v_Export(CT_DatabaseDataFile* pco_File);
  // Exports into the settings' file in the format of its code: 0 TM-DOS, 1
  // and 2 the machine-translation variants, 4 TM-WIN 1.x, 5 TM-WIN 2.x, 6 TMX;
  // another code is refused with 50008 and nothing is created.
  void v_ExportFile(const st_TMExchangeSettings* pcso_Settings);

private:
  void v_Init();
  // Copies the other TM's setup into the members made by v_Init.
  void v_CopyFrom(const CT_TranslationMemory* pcco_Other);
  void v_Exit();
  // The name as the maps hold it, or false when it cannot be a name.
  static bool sb_IsName(const CT_String* pcco_Name, unsigned n_MaxLength);
  CT_Tokenizer** ppco_SideTokenizer(bool b_Source) { return b_Source ? &m_pco_SourceTokenizer : &m_pco_TargetTokenizer; }
  void v_LoadTools(bool b_Source);
  // The resources, without locks (TMResources.cpp).
  void v_ReadSetupRecordLocked();
  void v_ReadPasswords();
  void v_ReadResources();
  void v_WriteResources(unsigned n_KnownAttributes, bool b_New);
  void v_PutResource(unsigned n_Resource, const CT_Buffer* pcco_Bytes, bool b_Add);
  template <class S>
  void v_GetList(unsigned n_Resource, CT_StringOrdinalMap* pco_Map);
  template <class S>
  void v_PutList(unsigned n_Resource, const CT_StringOrdinalMap* pcco_Map, bool b_Add);

  CT_TURecord* m_pco_WorkRecord = nullptr;            // owned; user records
  CT_Array<uint32_t> m_an_ProtectedValues;            // attribute | value << 16
  int m_i_OpenedLevel = 0;
  int m_i_GrantedLevel = 0;
  int m_i_ProjectPassword = 0;
  CT_UString m_o_User;
  int m_i_CurrentTarget = 0;                          // 0-based target entry
  int m_i_UserPenaltySwitch = 0;
  st_TMSetup m_so_Setup{};
  CT_UString m_o_Rules;
  CT_StringOrdinalMap* m_pco_Users = nullptr;
  CT_StringOrdinalMap* m_pco_TextFields = nullptr;
  CT_StringOrdinalMap* m_pco_Attributes = nullptr;
  CT_Array<CT_StringOrdinalMap*> m_apco_ValueMaps;    // owned; place a = attribute a
  CT_StringOrdinalMap* m_pco_VariableLists = nullptr;
  CT_StringNumberMap* m_pco_ProjectPasswords = nullptr;
  CT_AttributeValueSet* m_pco_ProjectValues = nullptr;
  CT_AttributeValueSet* m_pco_FilterValues = nullptr;
  CT_StringNumberMap* m_pco_ProjectTextFields = nullptr;
  CT_StringOrdinalMap* m_pco_NonXlatableParagraphStyles = nullptr;
  CT_StringOrdinalMap* m_pco_NonXlatableCharStyles = nullptr;
  CT_StringOrdinalMap* m_pco_SourceFonts = nullptr;
  CT_StringOrdinalMap* m_pco_TargetFonts = nullptr;
  CT_LinguisticTools* m_pco_SourceTools = nullptr;    // hired
  CT_LinguisticTools* m_pco_TargetTools = nullptr;    // hired
  CT_Tokenizer* m_pco_SourceTokenizer = nullptr;
  CT_Tokenizer* m_pco_TargetTokenizer = nullptr;
  CT_RTF_StyleSheet* m_pco_StyleSheet = nullptr;      // owned by m_pco_Header
  CT_RTF_FontTable* m_pco_FontTable = nullptr;        // owned by m_pco_Header
  CT_RTF_GroupPatterns* m_pco_GroupPatterns = nullptr;
  CT_StringNumberMap* m_pco_PenaltyUsers = nullptr;   // user name -> 1 MT, 2 alignment
  CT_RTF_Header* m_pco_Header = nullptr;
  CT_RTF_Formatting* m_pco_DefaultSource = nullptr;
  CT_RTF_Formatting* m_pco_DefaultTarget = nullptr;
  st_MatchPenalties m_so_Penalties{};
  CT_CString m_o_ScratchC;
  CT_UString m_o_ScratchU;
};
