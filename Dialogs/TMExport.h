// CT_DialogTMExport: edits a TU filter as a list of constraint rows and,
// for an export, chooses the export file and its format (template
// "TMExport"). Two callers: the export (a slot for the exchange file is
// given; the caption reads "Export") and the maintenance dialog's
// constraints (no slot; "Constraints"). Either way the filter is rebuilt
// from the rows only on OK; Cancel leaves it as it was.
//
// Rows of the constraint list 1068: the field's name, a tab and the
// criterion: an optional operator ("<", "=", ">" on the numeric system
// fields, "!" for not on the others) and the value: a date in the
// program's date form, a number, a user-name pattern, a text pattern or
// an attribute value's name. An "[Or]" row is two tabs and "[Or]". Item
// data: number * 65536 + field code (1, 2, 4 dates; 8 usage count; 16, 32
// users; 64 attribute; 128 text field; 256 source, 512 target with the
// language id as number); 0 for an "[Or]" row. The field list 1026 carries
// the same data, 0 on headings and blank lines.
//
// Rows and conditions map one to one: "[Or]" is operator 1; "!" is 5 (not
// offered on numeric rows, where the filter ignores it); "<" 3, ">" 4, and
// "=" or a bare number or date 2 (equal). A stored condition comes back as
// the row that stores it again.
//
// Notification rules relied on: selecting a row writes its criterion into
// 1070 while 1070 is disabled, so the EN_CHANGE of that WM_SETTEXT
// rewrites nothing; only text typed while 1070 is enabled rewrites the row
// (checked: a date must parse, else 6017 with the input mask; a usage
// count must be a number, else 6012; user names go to capitals). Selecting
// an attribute row selects its value by code (LB_SETCURSEL, silent).
//
// OK in the export use opens the Save chooser (Cancel keeps the dialog
// open); a file that is one of the TM's own (its data file or an index)
// is refused with 6061 and the dialog stays open. The slot then owns the
// new exchange-file object (TM-WIN 2.x, TM-WIN 1.x, TM-DOS or TMX by the
// filter entry); the caller exports into it and deletes it.
//
// Result of b_Dialog: 1 after OK, 0 after Cancel. The TM and the filter
// are borrowed. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/User/Window.h"

#include <cstdint>
#include <memory>

class CT_TMFile;
class CT_TUFilter;
class CT_TranslationMemory;
class CT_WinFile;
struct st_FilterCondition;

class CT_DialogTMExport : public CT_Dialog
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2056;
  static constexpr unsigned sn_Constraints = 1068, sn_Fields = 1026, sn_Criterion = 1070, sn_Picklist = 1028,
                            sn_Add = 1017, sn_Delete = 1019, sn_Or = 1000, sn_Not = 1001;
  static constexpr unsigned sn_MaxCriterion = 36;
  static constexpr unsigned sn_OrText = 4107, sn_TitleExport = 4047, sn_TitleConstraints = 4160, sn_SaveTitle = 4032,
                            sn_SaveFilter = 4033, sn_OwnFileMessage = 6061;
  // 1 January 1998, 12:00:00: the date a new date row starts from.
  static constexpr unsigned sn_DefaultDate = 883656000;

  // Export use with a slot, constraints use with a null slot.
  CT_DialogTMExport(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM, CT_TUFilter* pco_Filter,
                    std::unique_ptr<CT_TMFile>* ppo_Export);
  ~CT_DialogTMExport() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The criterion text of a condition (operator character and value).
  CT_UString o_Criterion(const st_FilterCondition* pcso) const;
  // The condition a row stands for (item data and the text after the tab).
  void v_RowToCondition(uintptr_t n_Data, std::u16string_view o_Criterion, st_FilterCondition* pso) const;
  // True when the file is one of the TM's own files.
  bool b_IsOwnFile(const CT_WinFile* pcco_File) const;

protected:
  // The Save chooser; the 1-based filter entry in *pn_Entry. False on Cancel.
  virtual bool vb_ChooseFile(CT_WinFile* pco_File, unsigned* pn_Entry);

private:
  // The field's display name.
  CT_UString o_FieldName(unsigned n_Code, unsigned n_Number) const;
  void v_AddField(const CT_UString& o_Name, uintptr_t n_Data);
  void v_AddHeading(unsigned n_StringId);
  void v_SelectField(unsigned n_NotifyCode);
  void v_SelectConstraint();
  void v_Add();
  void v_Delete();
  void v_Or();
  void v_Not();
  void v_ChangeCriterion();
  void v_SelectValue();
  // Replaces the current row's text after the tab, keeping its data.
  void v_RewriteRow(std::u16string_view o_Criterion);
  void v_InsertRow(const CT_UString& o_Text, uintptr_t n_Data);
  CT_UString o_RowText(unsigned n_Index) const;
  int b_Store();
  bool b_MakeExportFile();

  HWND m_h_Add = nullptr, m_h_Delete = nullptr, m_h_Or = nullptr, m_h_Not = nullptr;
  HWND m_h_Constraints = nullptr, m_h_Picklist = nullptr, m_h_Fields = nullptr, m_h_Criterion = nullptr;
  CT_TranslationMemory* m_pco_TM;
  std::unique_ptr<CT_TMFile>* m_ppo_Export;
  CT_TUFilter* m_pco_Filter;
  unsigned m_n_Field = 0;       // index in the field list
  uintptr_t m_n_FieldCode = 0;  // its item data
  unsigned m_n_Constraint = 0;  // index in the constraint list
  uintptr_t m_n_ConstraintData = 0;
};
