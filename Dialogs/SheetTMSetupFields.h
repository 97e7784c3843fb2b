// CT_PageTMFields: the Fields page of the TM setup sheet (template 137). It
// edits the TM's three name lists: text fields, attributes, and each
// attribute's values, through one field (1021) that names the current
// entry of the current list.
//
// TUs keep text fields and attributes by number and values by ordinal, so
// renaming is always allowed and deleting is allowed only where nothing
// can name the entry:
//   - an entry added since the page opened can always be deleted;
//   - in a TM without TUs a stored entry can be deleted while its list keeps
//     another entry, unless something stored names it or a later entry of
//     its list by number (a project-password key, any user's filter or
//     project values or project text fields, as stored in the TM's user
//     records when the page opened and as the open user holds them), which
//     would renumber under it; Delete then stays disabled and the status
//     line says why (6018);
//   - any other stored entry cannot be deleted.
//
// Names: 1..36 characters, unique within their list without regard to case
// (a change of case alone is allowed), without the TM's list separator.
// While any entry of any list breaks this, the page is invalid (the sheet's
// OK disabled); while the current entry is empty, Add and the lists are
// disabled too, so an unnamed entry cannot be left. Limits: 49 text fields
// (what a TU record can hold; 6014), 90 attributes (6015), 255 values per
// attribute (6016). A new attribute starts with the value "A Value".
//
// A TM without attributes opens with no current entry: the field and
// Delete disabled, Add enabled (adding to the attributes).
//
// OK rebuilds the TM's text-field and attribute name lists and hands it the
// page's value lists; writing them to the file is b_ApplyTMSetup's. GUI
// thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"

#include "Platform/Basis/Containers/StringMaps.h"

#include <memory>
#include <vector>

class CT_PageTMFields : public CT_SheetTMSetupPage
{
public:
  static constexpr UINT sn_Template = 137;
  static constexpr int si_Field = 1021, si_Add = 1017, si_Delete = 1019, si_TextFields = 1024, si_Attributes = 1025,
                       si_Values = 1028;
  static constexpr unsigned sn_MaxName = 36;
  static constexpr unsigned sn_TooManyTextFields = 6014, sn_TooManyAttributes = 6015, sn_TooManyValues = 6016,
                            sn_InUse = 6018;
  static constexpr const char16_t* sqcuz_NewValue = u"A Value";

  CT_PageTMFields() : CT_SheetTMSetupPage(sn_Template) {}

  void vv_Validate() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

protected:
  void vv_Open() override;

private:
  struct st_Attribute
  {
    std::unique_ptr<CT_StringOrdinalMap> po_Values;  // null until first selected (added attributes)
    unsigned n_StoredValues = 1;                     // values the TM holds for it (1 for an added attribute)
    unsigned n_UsedValues = 0;                       // highest value number something stored names
  };

  void v_Select(int i_List);
  void v_Add();
  void v_Delete();
  void v_FieldChanged();
  void v_UpdateDelete();
  // The list's count, stored count and the highest number something stored
  // names.
  unsigned n_Count(int i_List) const;
  unsigned n_Stored(int i_List) const;
  unsigned n_Used(int i_List) const;
  void v_SyncValues();
  bool b_ListIsValid(const std::vector<std::u16string>& ao_Names) const;
  std::vector<std::u16string> ao_ListNames(int i_List) const;
  void v_NoEntry();

  bool m_b_NoTUs = false;
  std::vector<st_Attribute> m_ao_Attributes;  // parallel to the attribute list
  int m_i_List = 0;                           // the current list (0: none)
  int m_i_Index = -1;                         // its current entry (-1: none)
  int m_i_Attribute = -1;                     // the attribute whose values are shown
  unsigned m_n_StoredTextFields = 0, m_n_StoredAttributes = 0;
  unsigned m_n_UsedTextFields = 0, m_n_UsedAttributes = 0;
};
