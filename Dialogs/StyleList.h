// CT_StyleListEditor: the editing of a list of style names shared by the
// Non Xlatable Text page of the TM setup sheet (character styles, each
// external or internal) and the Non Translatable Paragraphs dialog
// (paragraph styles, plain names). It drives the controls of its dialog by
// id; the owner forwards its commands (b_Command) and reports what the
// editor asks it to (CT_StyleListReports).
//
// The style list (si_Styles) is kept in ascending order of the names,
// compared code unit by code unit and case-sensitively ("Note" before
// "note"), without two entries of one name. With kinds an entry reads
// "ex" or "in", a tab and the name, and carries the item data 1
// (external) or 0 (internal); without kinds it is the name, data 0.
// Inserting a name that is listed already inserts nothing: the entry keeps
// its kind and its position is the result.
//
// The document list (si_Document, sorted, several selected at once) holds
// the styles of the kind (the RTF control word given, "cs" or "s") that
// Open File... read from a document (StyleListDocument.h); its title is
// "Styles in %s" with the file's path shortened to 32 characters. Copy
// inserts its selected styles with the checked kind; Delete on it removes
// only its selected entries, never a TM entry. A document that cannot be
// read leaves both lists and the title as they were; the owner shows the
// error (vv_ShowError) and clears it.
//
// The active list is the one that had the last selection; Delete works on
// it. Selecting a style puts its name into the name field, checks its kind
// and clears the document list's selection; selecting in the document list
// clears the style list's.
//
// GUI thread only. The dialog, the reports, the settings and the TM are
// borrowed and must outlive the editor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CT_Dialog;
class CT_LV_Settings;
class CT_StringOrdinalMap;
class CT_TranslationMemory;
class CT_UString;

// Where the editor's notes and errors go: the page's status line, the
// dialog's own message window.
class CT_StyleListReports
{
public:
  // The note of a string id in the urgent mode, until vv_ClearNote.
  virtual void vv_ShowNote(unsigned n_StringID) = 0;
  virtual void vv_ClearNote() = 0;
  // Shows the pending error and clears it from the error manager.
  virtual void vv_ShowError() = 0;

protected:
  ~CT_StyleListReports() = default;
};

class CT_StyleListEditor
{
public:
  static constexpr int si_Name = 1021, si_Styles = 1102, si_Add = 1017, si_Delete = 1019, si_Copy = 1056,
                       si_Title = 1016, si_Document = 1103, si_External = 1195, si_Internal = 1196, si_OpenFile = 1015;
  static constexpr unsigned sn_NameLength = 64;
  static constexpr unsigned sn_FileTitle = 4095, sn_FileFilter = 4065, sn_TitleMessage = 4096,
                            sn_ConvertingMessage = 4080, sn_TitlePathLength = 32;

  // b_Kinds: entries are external or internal (the page); qccz_Control:
  // the RTF control word of the listed styles' kind.
  CT_StyleListEditor(CT_Dialog* pco_Dialog, CT_StyleListReports* pco_Reports, const char* qccz_Control, bool b_Kinds);

  // For documents read through the conversion library (null settings: the
  // stored ones).
  void v_SetDocumentContext(const CT_LV_Settings* pcco_Settings, CT_TranslationMemory* pco_TM);

  // Fills the lists from the TM's entries (with kinds: "1" external or "0"
  // internal, then the name), empties the title, limits the name field,
  // checks "Internal", selects the first style and gives the list the
  // focus.
  void v_Open(const CT_StringOrdinalMap* pcco_Entries);
  // The list's commands; true when the command was one of them.
  bool b_Command(unsigned n_Id, unsigned n_NotifyCode);
  // Open File... on a chosen path; true when the document list was filled.
  bool b_OpenDocument(const CT_UString& ro_Path);

  // Inserts a name by the rule above; the entry's index.
  int i_Insert(std::u16string_view o_Name, bool b_External);
  // The entries in list order as the TM keeps them.
  std::vector<std::u16string> ao_GetEntries() const;
  // True when ao_GetEntries equals the map's entries in their order.
  bool b_Equals(const CT_StringOrdinalMap* pcco_Entries) const;
  // True once a style was added, deleted or given the other kind.
  bool b_IsChanged() const { return m_b_Changed; }

  // Where a name goes in names held in the list's order: *pb_Listed tells
  // whether it is there already (the index is then its own).
  static size_t sn_InsertPosition(const std::vector<std::u16string>& ao_Names, std::u16string_view o_Name,
                                  bool* pb_Listed);

private:
  enum et_Active
  {
    es_StylesActive,
    es_DocumentActive
  };
  std::u16string o_NameAt(int i_Index) const;
  std::u16string o_Entry(std::u16string_view o_Name, bool b_External) const;
  bool b_ExternalChecked() const;
  void v_SelectStyle(int i_Index);
  void v_StyleSelected();
  void v_DocumentSelected();
  void v_Add();
  void v_Copy();
  void v_Delete();
  void v_SetKind(bool b_External);
  void v_OpenFile();
  void v_EnableDelete(bool b_Enable);

  CT_Dialog* m_pco_Dialog;
  CT_StyleListReports* m_pco_Reports;
  unsigned m_h_Kind;
  bool m_b_Kinds;
  const CT_LV_Settings* m_pcco_Settings = nullptr;
  CT_TranslationMemory* m_pco_TM = nullptr;
  et_Active m_eo_Active = es_StylesActive;
  bool m_b_Changed = false;
};
