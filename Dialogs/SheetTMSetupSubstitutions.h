// CT_PageSubstitutions: the Substitutions page of the TM setup sheet
// (template 140). It chooses the token kinds the TM substitutes when it
// offers a fuzzy match (the placeable switches of the setup: numbers 1,
// acronyms 2, dates 4, times 8, measurements 16, names 32, variables 64)
// and keeps the list of text files that define the variables.
//
// "Names" shows its stored switch and is always disabled; OK writes every
// switch back, names' as it was. The list controls are enabled exactly
// while "Variables" is checked (Delete also needs an entry); unchecking it
// keeps the list and the files.
//
// The list shows a file of the TM's own folder by its name, any other by
// its full path. Add File... appends the chosen file unless an entry
// equals its text (whole and case-sensitively: two names differing in case
// are two files). Add File... and Delete mark the lists changed; Reload,
// and OK when they changed, hand the entries in list order to
// CT_TranslationMemory::v_SetVariableLists, which writes the TM's file at
// once (a Cancel afterwards does not undo it).
//
// Failure: an error of the reload, or a listed file the TM could not read
// (it leaves such a file out), is shown at once in the status line and
// cleared, so a later error is not hidden behind it; the lists stay marked
// changed, so OK tries again. GUI thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"

class CT_PageSubstitutions : public CT_SheetTMSetupPage
{
public:
  static constexpr UINT sn_Template = 140;
  static constexpr int si_Numbers = 1093, si_Acronyms = 1095, si_Dates = 1101, si_Times = 1098, si_Measurements = 1243,
                       si_Names = 1103, si_Variables = 1104, si_ListLabel = 1037, si_Lists = 1026, si_AddFile = 1017,
                       si_Delete = 1019, si_Reload = 1020;
  // The check boxes and the switch each shows.
  static constexpr int sai_Switches[7] = {si_Numbers,      si_Acronyms, si_Dates,    si_Times,
                                          si_Measurements, si_Names,    si_Variables};
  static constexpr unsigned san_SwitchBits[7] = {1, 2, 4, 8, 16, 32, 64};
  static constexpr unsigned sn_FileTitle = 4172, sn_FileFilter = 4173;

  CT_PageSubstitutions() : CT_SheetTMSetupPage(sn_Template) {}

  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The entry text of a chosen file: its name when its folder is the
  // TM's, else the path as given.
  static std::u16string so_EntryText(const CT_UString& ro_Path, const CT_UString& ro_TMFolder);
  bool b_IsChanged() const { return m_b_Changed; }

protected:
  void vv_Open() override;

private:
  void v_EnableLists();
  void v_AddFile();
  void v_Delete();
  void v_Reload();
  std::u16string o_TMFolder() const;

  bool m_b_Changed = false;  // a file added or deleted since the last reload
};
