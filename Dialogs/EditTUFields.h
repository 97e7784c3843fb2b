// CT_DialogEditTUFields: the common base of the dialogs that edit the field
// values of a TU or of a TU-like record (Edit TU, the filter and project
// settings). It shows and edits, against the field definitions of one TM:
//
//   - the system fields of the TU header: creation, change and last-usage
//     date (1008, 1009, 1011), usage count (1010), creation and change user
//     (1013, 1012); each with its label 4098..4103;
//   - the text fields: list 1024 of the TM's fields, content edit 1021
//     (at most 36 characters) of the selected one;
//   - the attributes: list 1025 of the TM's attributes, multiple-selection
//     picklist 1028 of the selected attribute's values.
//
// A template may lack any of these controls; every step tests for the
// control first. The base keeps its own copies of all values; the derived
// dialog loads them (v_SetRecord, or its own loading) before calling
// vb_InitDialog and writes them back on OK.
//
// Usage count as kept here: the record's value, or after an edit -1 for an
// empty field or a typed 0, else the number typed. A kept -1 shows as "0",
// a kept 0 leaves the field empty; the derived dialogs turn -1 into 0 when
// they write the count back.
//
// Notification rules of the window layer: writing a single-line edit sends
// EN_CHANGE, so initialisation parses every date and the usage count back
// at once; a date reads back to the very second it was shown as, so this
// changes nothing. LB_SETSEL by code is silent: values already held are
// selected without the permission check; a user's click (LBN_SELCHANGE)
// runs it.
//
// Messages (field 1 of the dialog's strip, held): 6017 an invalid date
// with the input mask, 6012 a usage count that is not numeric (both
// disable the start button, id 1, until the entry is valid), 4180 a
// protected attribute value selected (only that value is deselected).
//
// Summary: a derived dialog may have the base make a view below the
// picklist (v_CreateSummaryView); it then lists, for each text-field value in map order and after them for
// each attribute of the set in set order, a heading with the field's name
// and ": ", and an indented paragraph with the value (an attribute's value
// names joined by ", "). It is redrawn after every change of a value.
//
// The TM is borrowed and not changed here. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AttributeValueSet.h"

#include <cstdint>
#include <memory>

class CT_MultiFontControl;
class CT_TranslationMemory;
class CT_TURecord;

class CT_DialogEditTUFields : public CT_Dialog
{
public:
  // Control ids the base serves.
  static constexpr unsigned sn_CreationDate = 1008, sn_ChangeDate = 1009, sn_UsageDate = 1011, sn_UsageCount = 1010,
                            sn_CreationUser = 1013, sn_ChangeUser = 1012;
  static constexpr unsigned sn_TextFieldList = 1024, sn_TextFieldContent = 1021, sn_AttributeList = 1025,
                            sn_Picklist = 1028;
  static constexpr unsigned sn_MaxTextFieldContent = 36;
  // Message ids.
  static constexpr unsigned sn_InvalidDateMessage = 6017, sn_NotNumericMessage = 6012, sn_NoPermissionMessage = 4180,
                            sn_UnknownUserMessage = 4195;

  CT_DialogEditTUFields(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent,
                        CT_TranslationMemory* pco_TM, int b_WithMessageWindow);
  ~CT_DialogEditTUFields() override;

  // Copies the record's header, its user names (empty when the TM does not
  // keep the field, or when its number names nobody in the TM's user list:
  // that error, 50052, is cleared), its text fields and its attribute-value
  // set.
  void v_SetRecord(const CT_TURecord* pcco_Record);

  int vb_InitDialog() override;
  // 1 when the id is one of the base's controls and was handled; OK,
  // Cancel and Help are left to the derived dialog.
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  // Redraws the summary view; nothing without one.
  void v_RefreshSummary();
  CT_MultiFontControl* pco_GetSummaryView() const { return m_po_Summary.get(); }

  // The values as edited.
  unsigned n_GetDate(unsigned n_Code) const;
  int i_GetUsageCount() const { return m_i_UsageCount; }
  const CT_UString* pcco_GetCreationUser() const { return &m_o_CreationUser; }
  const CT_UString* pcco_GetChangeUser() const { return &m_o_ChangeUser; }
  const CT_StringNumberMap* pcco_GetTextFields() const { return &m_o_TextFields; }
  const CT_AttributeValueSet* pcco_GetAttributes() const { return &m_o_Attributes; }
  CT_StringNumberMap* pco_GetTextFields() { return &m_o_TextFields; }
  CT_AttributeValueSet* pco_GetAttributes() { return &m_o_Attributes; }

protected:
  void v_SetPermissionCheck(int b_Check) { m_b_PermissionCheck = b_Check; }
  // Makes the summary view: from the left edge of the attribute list
  // 1025, 10 pixels below the picklist 1028, to 5 pixels short of the
  // picklist's right edge, down to the room left at the bottom; grey,
  // bordered, with a scroll bar, in the system default font.
  void v_CreateSummaryView(int i_BottomRoom);
  CT_TranslationMemory* pco_FieldsTM() const { return m_pco_TM; }
  // A window of the dialog's controls, null when the template lacks it.
  HWND h_Control(unsigned n_Id) const { return GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)); }
  // The control's whole text.
  CT_UString o_ControlText(unsigned n_Id) const;
  // Whether the name is in the TM's user list.
  bool b_IsKnownUser(const CT_UString* pcco_Name) const;
  // Refuses the name in the user field: its text selected, 4195 shown.
  void v_SelectUser(unsigned n_Id);

private:
  // The first 128 characters of a date or user field, as far as one is read.
  CT_UString o_FieldText(unsigned n_Id) const;
  void v_ShowSystemField(unsigned n_Bit, unsigned n_Id, unsigned n_LabelId);
  void v_ChangeDate(unsigned n_Id);
  void v_ChangeUsageCount();
  void v_ChangeUser(unsigned n_Id);
  void v_SelectTextField();
  void v_ChangeTextField();
  void v_SelectAttribute();
  void v_SelectValues();
  void v_EnableStart(bool b_Enable) const;

  HWND m_h_Start = nullptr;
  int m_b_PermissionCheck = 1;
  unsigned m_n_Attribute = 0;  // 1-based, 0 none
  unsigned m_n_TextField = 0;  // 1-based, 0 none
  CT_TranslationMemory* m_pco_TM;
  CT_StringNumberMap m_o_TextFields;
  CT_AttributeValueSet m_o_Attributes;
  st_AttributeValues* m_pso_Attribute = nullptr;
  std::unique_ptr<CT_MultiFontControl> m_po_Summary;
  unsigned m_n_CreationDate = 0, m_n_ChangeDate = 0, m_n_UsageDate = 0;
  int m_i_UsageCount = 0;
  CT_UString m_o_CreationUser;
  CT_UString m_o_ChangeUser;
};
