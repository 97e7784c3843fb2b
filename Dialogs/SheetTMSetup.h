// CT_SheetTMSetup: the modal property sheet in which the owner of the open
// main TM edits its setup, one page per tab:
//
//   General, Fields, Fonts, Substitutions, Segmentation Rules,
//   Non Xlatable Text, Access Rights.
//
// Each tab's page is made by the maker registered for it
// (sv_SetPageMaker); every tab's page is registered from the start, and a
// tab without a maker would be left out. The sheet has no Apply button and
// has a Help button. The framework makes a page's window only when its tab
// is first shown; only pages that were shown take part in OK, so a page
// never opened changes nothing.
//
// Validity: a page tells the sheet whether its fields are valid
// (CT_SheetTMSetupPage::v_SetValid), and the sheet's OK is enabled exactly
// while every page made so far is valid. Pages never touch OK themselves.
// A page checks its fields again when it is shown and before OK; OK with
// any page invalid (Enter on a field, say) is refused before any page has
// written anything.
//
// On OK the pages write into the TM object in memory; b_ApplyTMSetup
// stores the result in the TM's files (what the main frame does after the
// sheet). The sheet and its pages live for one run. GUI thread only.
#pragma once

#include "Foundation/Interface/FrameworkDialog.h"
#include "GUI/Shell/LVError.h"
#include "Platform/MFC/PropertySheet.h"
#include "Platform/Basis/Strings/String.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CT_LV_Settings;
class CT_LumivarServer;
class CT_RTF_Segmentator;
class CT_SheetTMSetup;
class CT_TMSet;
class CT_TranslationMemory;

// What the sheet hands its pages. The main frame fills it from the
// component registry; tests fill it themselves.
struct st_TMSetupContext
{
  CT_TranslationMemory* pco_TM = nullptr;         // borrowed; the TM being set up
  CT_UString* pco_Rules = nullptr;                // the segmentation rules text, in and out
  const CT_LV_Settings* pcco_Settings = nullptr;  // languages allowed as targets; null: every one
  CT_LV_Error* pco_Reporter = nullptr;            // the status line; null: messages are dropped
  int i_Client = 0;                               // the connected word processor (1: WordPerfect)
  // The font families the font lists offer; null: the installed families.
  std::function<std::vector<std::u16string>()> f_FontFamilies;
};

// The base of every page of the sheet: a framework property page with the
// dialog base, the TM and the context, the validity report and the status
// line. A page reports through the status line, never a strip of its own.
class CT_SheetTMSetupPage : public CT_FrameworkDialog<CPropertyPage>
{
public:
  explicit CT_SheetTMSetupPage(UINT n_Template);

  // Given by the sheet before the page is shown.
  void v_Attach(CT_SheetTMSetup* pco_Sheet, const st_TMSetupContext* pcso_Context);
  bool b_IsMade() const { return this->m_hWnd != nullptr; }
  bool b_IsValid() const { return m_b_Valid; }
  // Checks the page's fields from its controls and reports the result.
  virtual void vv_Validate() {}

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Help shows the topic of the page's template.
  BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* pi_Result) override;
  // Refused while any made page is invalid; else OnOK.
  BOOL OnApply() override;
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override;

protected:
  // Once the dialog base is attached: fill the controls from the TM.
  virtual void vv_Open() = 0;
  void v_SetValid(bool b_Valid);
  // Status line: a string-table text with its arguments, mode and seconds
  // (0xFFFFFFFF: no limit), or an empty field 1. The text comes from the
  // dialog language, else the program, else the window utilities' own
  // table (the numeric-field messages), as the dialogs' strip finds it.
  template <class... A>
  void v_Status(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, const A&... args)
  {
    v_StatusVA(n_StringID, n_Mode, n_Duration, CT_ArgPack<A...>(args...));
  }
  void v_StatusVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args);
  void v_ClearStatus();
  // The text of a control, at most n_Maximum characters.
  std::u16string o_GetText(int i_Id, unsigned n_Maximum) const;
  void v_SetText(int i_Id, std::u16string_view o_Text);
  void v_Enable(int i_Id, bool b_Enable);
  std::u16string o_GetListText(int i_Id, int i_Index) const;

  CT_TranslationMemory* m_pco_TM = nullptr;
  const st_TMSetupContext* m_pcso_Context = nullptr;
  CT_SheetTMSetup* m_pco_Sheet = nullptr;

private:
  UINT m_n_Template;
  bool m_b_Valid = true;
};

class CT_SheetTMSetup : public CPropertySheet
{
public:
  enum et_Tab : unsigned
  {
    es_General,
    es_Fields,
    es_Fonts,
    es_Substitutions,
    es_SegmentationRules,
    es_NonXlatableText,
    es_AccessRights,
    es_TabCount
  };
  using pf_MakePage = std::unique_ptr<CT_SheetTMSetupPage> (*)();
  // The caption the main frame gives: "Setup %s" with the TM's path.
  static constexpr unsigned sn_CaptionMessage = 4027;
  static constexpr unsigned sn_CaptionPathLength = 64;

  // Registers the maker of a tab's page (null: the tab is left out). Sheets
  // built afterwards use it.
  static void sv_SetPageMaker(et_Tab eo_Tab, pf_MakePage pf_Make);

  // Builds the sheet and its pages; the context must outlive the sheet.
  CT_SheetTMSetup(const st_TMSetupContext* pcso_Context, const WCHAR* qcuz_Caption, CWnd* pco_Parent, UINT n_StartPage);
  // The caption from a string id, formatted with the TM's path shortened to
  // sn_CaptionPathLength characters.
  CT_SheetTMSetup(const st_TMSetupContext* pcso_Context, UINT n_CaptionID, CWnd* pco_Parent, UINT n_StartPage);
  ~CT_SheetTMSetup() override;

  // The page of a tab; null when the tab was left out.
  CT_SheetTMSetupPage* pco_GetTab(et_Tab eo_Tab) const { return m_apo_Pages[eo_Tab].get(); }
  // Enables OK exactly while every made page is valid.
  void v_UpdateOk();
  // Checks every made page again; true when all are valid.
  bool b_CheckAll();

  // Test hook: run once from inside the sheet's loop, after the first page
  // is made.
  std::function<void(CT_SheetTMSetup&)> TESTING_ONLY_f_Script;

private:
  void v_Build(const st_TMSetupContext* pcso_Context);
  std::array<std::unique_ptr<CT_SheetTMSetupPage>, es_TabCount> m_apo_Pages;
};

// What the main frame does after the sheet ended with OK: loads the rules
// into the segmentator and the TM (skipped without a segmentator), writes
// the whole setup (value lists of attributes above n_KnownAttributes, the
// count before the sheet ran, are added) and hands the TM set to the
// command server again (when both are given). A failed write stores
// nothing; its error is shown by the reporter (when given, else held) and
// the TM is closed and opened again at its level, so that the TM in memory
// equals its files. True when everything was stored.
bool b_ApplyTMSetup(CT_TranslationMemory* pco_TM, const CT_UString* pcco_Rules, unsigned n_KnownAttributes,
                    CT_RTF_Segmentator* pco_Segmentator, CT_LumivarServer* pco_Server, CT_TMSet* pco_Set,
                    CT_LV_Error* pco_Reporter);
