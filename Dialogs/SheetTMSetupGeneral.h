// CT_PageGeneral: the General page of the TM setup sheet (template 134). It
// edits the TM's name, copyright notice and description, its useable-until
// date and its target languages, and shows what cannot change after
// creation: the system fields, the source language, the creator and the
// creation time.
//
// Target languages: every language whose locale is installed (or primary
// 54) and which the user settings allow as a target, Arabic and Hebrew
// excepted, sorted by display name. The TM's targets are selected, and an
// entry whose sub-language is below 3 is selected with any target of its
// primary language (German (Germany) and German (Switzerland) for German
// (Austria)); the source is never selected. Targets can be added, never
// removed: deselecting a present one is undone with 6011, and the source
// entry is deselected again.
//
// Useable until: an empty field, a date as CT_Time reads it, or a date typed
// as 31.12.2027 (day first) or 12/31/2027 (month first); anything else
// shows 6017 with the input mask and makes the page invalid. The time
// is written at OK only when the field's text differs from the text shown
// at opening, so a stored time of day survives an OK without an edit.
//
// OK: the name and copyright notice (79 characters) and the description
// (511), the useable-until time as above, and every selected entry in list
// order offered to the TM as a new target with the font "Arial" (the TM
// refuses languages it already has, by the sub-language rule above, and a
// seventeenth). GUI thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"

class CT_PageGeneral : public CT_SheetTMSetupPage
{
public:
  static constexpr UINT sn_Template = 134;
  static constexpr int si_Name = 1000, si_Copyright = 1255, si_Description = 1254, si_Source = 1006, si_Creator = 1017,
                       si_Created = 1018, si_UseableUntil = 1014, si_Targets = 1007;
  // The system-field boxes and the switch each shows.
  static constexpr int sai_SystemFields[6] = {1008, 1013, 1009, 1012, 1011, 1010};
  static constexpr unsigned san_SystemFieldBits[6] = {1, 16, 2, 32, 4, 8};
  static constexpr unsigned sn_CannotDeselect = 6011, sn_InvalidDate = 6017;

  CT_PageGeneral() : CT_SheetTMSetupPage(sn_Template) {}

  void vv_Validate() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // Whether a list entry stands for the TM's target language (tp, ts).
  static bool sb_EntryMatches(unsigned n_Primary, unsigned n_Sub, unsigned n_TargetPrimary, unsigned n_TargetSub);

protected:
  void vv_Open() override;

private:
  void v_FillTargets();
  void v_TargetsChanged();
  bool b_DateIsValid() const;

  std::u16string m_o_ShownDate;  // the useable-until text at opening
};
