// The two dialogs on the open TM:
//
//   CT_DialogTMProperties    template "TMProperties": the TM's file, size,
//                            TU count, database version, creator, dates,
//                            users, the last reorganisation with the growth
//                            since and an advice whether to reorganise,
//                            and its name, copyright notice and
//                            description; opens the users dialog and the
//                            style-sheet and font-table viewers. Result 1.
//                            Read under a read lock of the TM with its
//                            fuzzy index; a lock that fails is reported at
//                            once in the status line and the fields keep
//                            their template texts.
//   CT_DialogTargetLanguage  template "TargetLanguage": the TM's target
//                            languages in its order, the current one
//                            selected (found by language id). OK makes the
//                            chosen one current, which loads its linguistic
//                            tools (their error stays pending for the
//                            caller) and ends with 1; Cancel with 0.
//
// Growth is the TU count less the count at the last reorganisation, never
// below 0 (deleted TUs do not make a TM grow). The TM is borrowed. GUI
// thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include <cstdint>

class CT_TranslationMemory;

class CT_DialogTMProperties : public CT_Dialog
{
public:
  static constexpr unsigned sn_File = 1096, sn_Location = 1097, sn_Size = 1048, sn_Units = 1049, sn_Version = 1022;
  static constexpr unsigned sn_Creator = 1013, sn_Created = 1008, sn_Useable = 1009, sn_Users = 1020;
  static constexpr unsigned sn_LastReorg = 1015, sn_GrowthField = 1018, sn_AdviceField = 1050;
  static constexpr unsigned sn_Name = 1000, sn_Copyright = 1255, sn_Description = 1254;
  static constexpr unsigned sn_Help = 1005, sn_StyleSheet = 2003, sn_FontTable = 2004, sn_UserList = 1256;
  static constexpr unsigned sn_HelpContext = 32772;
  static constexpr unsigned sn_KBMessage = 4183, sn_NoLimitMessage = 4150;
  static constexpr unsigned sn_AdviceYes = 4056, sn_AdviceSoon = 4186, sn_AdviceNo = 4057;

  CT_DialogTMProperties(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The advice (its string id) for a fuzzy index of n_Rows rows with
  // n_UsedColumns of n_Columns columns used, after growth n_Growth: "Yes"
  // when the columns are 95% used (not for a Chinese, Japanese or Korean
  // source, whose columns fill by design) or the growth passes 1000 and
  // 15% of the rows; "Soon" at 90% of the columns, or past 500 and 7%;
  // else "No".
  static unsigned sn_Advice(bool b_FarEastSource, uint32_t n_Rows, uint32_t n_UsedColumns, uint32_t n_Columns,
                            uint32_t n_Growth);
  // The TU count less the count at the last reorganisation, 0 when below.
  static uint32_t sn_Growth(uint32_t n_Units, uint32_t n_AtReorganisation);

private:
  void v_SetText(unsigned n_Id, const CT_String& o_Text);
  void v_SetNumber(unsigned n_Id, uint64_t n_Value);

  CT_TranslationMemory* m_pco_TM;
};

class CT_DialogTargetLanguage : public CT_Dialog
{
public:
  static constexpr unsigned sn_List = 1007, sn_Help = 1005, sn_HelpContext = 2067;
  CT_DialogTargetLanguage(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

private:
  CT_TranslationMemory* m_pco_TM;
};
