// Shared by the tests of the exchange dialogs: a dialog whose file chooser
// is a script (the path and filter entry it answers, or a cancel), and
// helpers that drive radio buttons and read the stored TUs.
#pragma once

#include "Dialogs/tests/EditTUTestSupport.h"

#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/Exchange/TMFile.h"

#include <functional>
#include <string>

// D with its chooser answered by the test: each call is counted; an empty
// path answers Cancel.
template <class D>
class CT_WithChooser : public D
{
public:
  using D::D;
  std::string m_o_ChosenPath;
  unsigned m_n_ChosenEntry = 1;
  unsigned m_n_Chooser = 0;

protected:
  bool vb_ChooseFile(CT_WinFile* pco_File, unsigned* pn_Entry) override
  {
    ++m_n_Chooser;
    if (m_o_ChosenPath.empty())
      return false;
    *pco_File = CT_WinFile(m_o_ChosenPath.c_str());
    *pn_Entry = m_n_ChosenEntry;
    return true;
  }
};

inline bool sb_Checked(HWND h_Dialog, unsigned n_Id)
{
  return IsDlgButtonChecked(h_Dialog, static_cast<int>(n_Id)) == BST_CHECKED;
}

// A report that only counts.
class CT_CountingReport : public CT_ExchangeReport
{
public:
  void vv_Note(et_Note, unsigned, unsigned, std::u16string_view, std::string_view) override {}
  bool vb_WantsSources() const override { return false; }
};
