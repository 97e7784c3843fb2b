// CT_SheetTMOptions: the property sheet "Translation Memory Options" in
// which the user edits the options of lookup and processing that the user
// settings keep. Five pages, made when their tab is first shown
// (SheetTMOptionsPages.h): General, Penalties, Substitution Localisation,
// Concordance, Tools. No Apply button; Help on the sheet and on every page.
//
// OK stores what the shown pages hold into the settings (pages never shown
// store nothing); Cancel stores nothing. The settings act on the next
// lookup; the caller copies the penalties into an open TM and opens or
// drops the background concordance TM afterwards.
//
// b_RunTMOptions is the whole run for the main frame: the sheet with the
// caption 4030, the open TM given to every page, run modally over the
// parent; true after OK. GUI thread only; the settings must be in the
// component registry.
#pragma once

#include "Dialogs/SheetTMOptionsPages.h"

#include <memory>

class CT_SheetTMOptions : public CPropertySheet
{
public:
  static constexpr unsigned sn_Caption = 4030;
  static constexpr unsigned sn_HelpContext = 2129;
  CT_SheetTMOptions(const char* qccz_Caption, CWnd* pco_Parent, unsigned n_StartPage);
  CT_SheetTMOptions(unsigned n_CaptionID, CWnd* pco_Parent, unsigned n_StartPage);
  ~CT_SheetTMOptions() override;

  // Gives every page the open TM (null: none).
  void v_SetTM(CT_TranslationMemory* pco_TM);

  CT_PageTMOptionsGeneral* pco_GetGeneral() const { return m_po_General.get(); }
  CT_PageTMOptionsPenalties* pco_GetPenalties() const { return m_po_Penalties.get(); }
  CT_PageTMOptionsSubstitutions* pco_GetSubstitutions() const { return m_po_Substitutions.get(); }
  CT_PageTMOptionsConcordance* pco_GetConcordance() const { return m_po_Concordance.get(); }
  CT_PageTMOptionsTools* pco_GetTools() const { return m_po_Tools.get(); }

private:
  void v_AddPages();

  std::unique_ptr<CT_PageTMOptionsGeneral> m_po_General;
  std::unique_ptr<CT_PageTMOptionsPenalties> m_po_Penalties;
  std::unique_ptr<CT_PageTMOptionsSubstitutions> m_po_Substitutions;
  std::unique_ptr<CT_PageTMOptionsConcordance> m_po_Concordance;
  std::unique_ptr<CT_PageTMOptionsTools> m_po_Tools;
};

// Runs the sheet over the parent window with the open TM (null: none);
// true when it ended with OK.
bool b_RunTMOptions(HWND h_Parent, CT_TranslationMemory* pco_TM);
