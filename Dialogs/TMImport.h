// CT_DialogTMImport: how the TUs of an exchange file are to come into the
// open TM, and which file in which format (template "TMImport").
//
// The caller fills an import settings record (st_TMExchangeSettings) from
// the user's defaults and runs the dialog on it; after OK it hands the
// record to CT_TranslationMemory::v_Import. The dialog only fills the
// record:
//
//   radio 1072 / 1073   small import (0) / large import with reorganisation (1)
//   radio 1059, 1062, 1063, 1060, 1061
//                       existing TUs: leave 0, merge 1, overwrite 2,
//                       keep most recent 3, keep oldest 4
//   radio 1069 / 1071   new fields ignored (1) / added to the setup (0)
//   check 1008          sub-languages must match
//
// The radio buttons set the working copies when clicked; buttons checked by
// code send nothing. OK opens the chooser; its filter entry gives the
// format code (1..7 -> TM-WIN 5, TM-DOS 0, IBM TM/2 3, Systran 2, Logos 1,
// TMX 6, tab-separated pairs 8). The record is written only then: Cancel in the chooser leaves it
// as it was and the dialog open. A stored update mode outside 0..4 is taken
// as 0 (leave) from the start, so what the dialog shows is what it gives.
//
// Result of b_Dialog: 1 when the record was filled, 0 after Cancel. The TM
// and the record are borrowed. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Platform/Win32/User/Window.h"

class CT_TranslationMemory;
class CT_WinFile;
struct st_TMExchangeSettings;

class CT_DialogTMImport : public CT_Dialog
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2055;
  static constexpr unsigned sn_Small = 1072, sn_Large = 1073;
  static constexpr unsigned sn_Leave = 1059, sn_Merge = 1062, sn_Overwrite = 1063, sn_KeepRecent = 1060,
                            sn_KeepOldest = 1061;
  static constexpr unsigned sn_IgnoreNew = 1069, sn_AddNew = 1071, sn_CheckSubLanguages = 1008;
  static constexpr unsigned sn_Title = 4016, sn_Filter = 4017;

  CT_DialogTMImport(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM,
                    st_TMExchangeSettings* pso_Settings);

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The format code of a filter entry of the chooser (1-based); 7 (none)
  // for any other entry.
  static int si_FormatOfEntry(unsigned n_Entry);

protected:
  // The Open chooser for the file; the 1-based filter entry in
  // *pn_Entry. False when the user cancelled.
  virtual bool vb_ChooseFile(CT_WinFile* pco_File, unsigned* pn_Entry);

private:
  bool b_ChooseFile();

  CT_TranslationMemory* m_pco_TM;
  st_TMExchangeSettings* m_pso_Settings;
  int m_i_UpdateMode;
  int m_i_Reorganise;
  int m_i_IgnoreNewFields;
};
