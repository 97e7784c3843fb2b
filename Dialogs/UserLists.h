// CT_DialogUserLists: the User Lists dialog (template 174), opened from the
// Segmentation Rules page. It names the user's list of abbreviations and
// list of ordinal followers that the segmentation rules use; the page
// keeps both names and writes them into the rules text on its OK.
//
// A name without a folder stands for a file in the TM's folder. Browse...
// fills the field that last had the focus (the abbreviation field at
// first) with the chosen file: its name when it lies in the TM's folder,
// else its full path; OK becomes the default button.
//
// OK checks the abbreviation field, then the ordinal-follower field: an
// empty field means no list; any other must name a file that opens for
// reading. The first that does not keeps the dialog open with the error in
// the dialog's message strip (the error is cleared after it is shown, so a
// later one is not hidden behind it), its text selected and focused. When
// both pass, each name is written back in the stored form (bare in the
// TM's folder, else the full path) and the dialog ends with IDOK. Cancel
// writes nothing; Help shows the dialog's page (its template number, as
// the other framework dialogs ask).
//
// The two names are borrowed from the caller and written only on IDOK.
// GUI thread only.
#pragma once

#include "Foundation/Interface/FrameworkDialog.h"

#include "Platform/Basis/Strings/String.h"

#include <string>

class CT_DialogUserLists : public CT_FrameworkDialog<CDialog>
{
public:
  static constexpr UINT sn_Template = 174;
  static constexpr int si_Abbreviations = 1097, si_OrdinalFollowers = 1099, si_Browse = 1001, si_Help = 1005;
  static constexpr unsigned sn_MaxName = 255;
  // The file dialogs' titles (also the keys of their remembered folders)
  // and filters.
  static constexpr unsigned sn_AbbreviationTitle = 4037, sn_AbbreviationFilter = 4038, sn_OrdinalTitle = 4042,
                            sn_OrdinalFilter = 4043;

  CT_DialogUserLists(CT_UString* pco_Abbreviations, CT_UString* pco_OrdinalFollowers, const CT_UString& ro_TMPath,
                     CWnd* pco_Parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The path a field's name stands for.
  static std::u16string so_FullPath(std::u16string_view o_Name, std::u16string_view o_TMFolder);

private:
  // The stored form of the field's name into *po_Stored; false (and the
  // error shown) when the file does not open for reading.
  bool b_Accept(int i_Id, std::u16string* po_Stored);
  void v_Browse();

  CT_UString* m_pco_Abbreviations;
  CT_UString* m_pco_OrdinalFollowers;
  std::u16string m_o_TMFolder;       // with its closing '/'; empty without a TM file
  int m_i_Focus = si_Abbreviations;  // the field Browse... fills
};
