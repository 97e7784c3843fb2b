// CT_DlgSessionSettings: the choice of the user interface's language, from
// lines the caller prepares (one per dialog-language module, positions 1
// to n). A framework dialog on template 161: the list 1113 shows the lines
// sorted (case-blind, by the user's locale), each carrying its position,
// so the choice handed back is the line's position in the caller's list,
// never its place in the sorted list.
//
// The caller sets the lines and the preselected position, runs DoModal
// and, after IDOK, reads the chosen position. A position that names no
// line preselects nothing; while nothing is selected (an empty list, for
// one) OK is disabled, so OK always hands back a valid position. Help (9)
// shows topic 161. GUI thread only.
#pragma once

#include "Platform/Basis/Strings/String.h"
#include "Platform/MFC/Controls.h"
#include "Platform/MFC/Dialog.h"

#include <vector>

class CT_DlgSessionSettings : public CDialog
{
public:
  static constexpr UINT sn_Template = 161;
  static constexpr int si_List = 1113, si_Help = 9;
  static constexpr unsigned sn_HelpContext = 161;

  explicit CT_DlgSessionSettings(CWnd* pco_Parent);

  // The lines (borrowed; they must outlive the dialog), line n at index n-1.
  void v_SetLines(const std::vector<CT_UString>* pcco_Lines) { m_pcco_Lines = pcco_Lines; }
  void v_SetSelection(unsigned n_Position) { m_n_Selection = n_Position; }
  unsigned n_GetSelection() const { return m_n_Selection; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

private:
  void OnHelp();
  void OnSelChange();
  void v_EnableOK();

  CComboBox m_o_List;
  const std::vector<CT_UString>* m_pcco_Lines = nullptr;
  unsigned m_n_Selection = 0;

  DECLARE_MESSAGE_MAP()
};
