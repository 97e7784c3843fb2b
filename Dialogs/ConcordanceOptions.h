// The concordance options: the minimum match value and the number of hits
// of a concordance search, the background read-only TM searched besides
// the open TM (and whether it is searched first), and how TU information
// is shown in the concordance window.
//
// CT_ConcordanceOptionsBinder owns the behaviour of these controls, so the
// stand-alone dialog and the TM options sheet's Concordance page cannot
// drift apart:
//
//   1031 + 1040  slider ConcordanceMinMatch, 30..100
//   1032 + 1041  slider ConcordanceMaxHits, 1..99 (a page step is 19)
//   1076         ConcordanceTM, at most 259 characters; 1001 browses for it
//   1083         SearchFirstConcordanceTM
//   1050..1052   InfoVisibility 0, 1, 2
//
// CT_DialogConcordanceOptions is the modal dialog (template
// "ConcordanceOptions", with its own status strip). OK checks the path
// first: a path that does not exist shows 50009 "File not found: %s" in
// the strip, keeps the dialog open and stores nothing, so a Cancel after it
// leaves every setting as it was; otherwise every value is stored and the
// dialog ends with 1. An empty path clears the background TM. Cancel ends
// with 0 and stores nothing. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include <memory>
#include <string>

class CT_LV_Settings;

class CT_ConcordanceOptionsBinder
{
public:
  static constexpr int si_MinMatch = 1031, si_MinMatchTrackbar = 1040;
  static constexpr int si_MaxHits = 1032, si_MaxHitsTrackbar = 1041;
  static constexpr int si_Path = 1076, si_Browse = 1001, si_SearchFirst = 1083;
  static constexpr int si_InfoNo = 1050, si_InfoHidden = 1051, si_InfoVisible = 1052;
  static constexpr unsigned sn_MaxPath = 259;
  static constexpr unsigned sn_BrowseTitle = 4200, sn_TMFilter = 4002;

  // The dialog's window must exist; the binder lives no longer than it.
  explicit CT_ConcordanceOptionsBinder(CT_Dialog* pco_Dialog);
  ~CT_ConcordanceOptionsBinder();

  // Makes the sliders and fills every control from the settings.
  void v_Fill(const CT_LV_Settings& ro_Settings);
  // A command of the binder's controls (slider edits, Browse): true when
  // it was one.
  bool b_Command(unsigned n_Id, unsigned n_NotifyCode);
  // A trackbar's scroll message: true when it was one of the two.
  bool b_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Trackbar);
  // The file dialog for the background TM; Cancel leaves the edit alone.
  void v_Browse();

  // The path as typed, cut to 259 characters.
  std::u16string o_GetPath() const;
  // True when the path may be stored: empty, or a file that exists.
  bool b_PathIsUsable() const;
  // Stores the path (v_SetConcordanceTM: a missing file sets 50009 and
  // keeps the old path); true when it was taken.
  bool b_StorePath(CT_LV_Settings* pco_Settings) const;
  // Stores the two sliders, the check box and the radio group.
  void v_StoreOthers(CT_LV_Settings* pco_Settings) const;

private:
  CT_Dialog* m_pco_Dialog;
  std::unique_ptr<CT_SliderEditBox> m_po_MinMatch;
  std::unique_ptr<CT_SliderEditBox> m_po_MaxHits;
};

class CT_DialogConcordanceOptions : public CT_Dialog
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2150;
  CT_DialogConcordanceOptions(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Settings* pco_Settings);
  ~CT_DialogConcordanceOptions() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control) override;

private:
  CT_LV_Settings* m_pco_Settings = nullptr;
  std::unique_ptr<CT_ConcordanceOptionsBinder> m_po_Binder;
};
