// CT_LV_FramePanes: the main window's real panes and what the word-processor
// link, the match controller and the layout ask of them.
//
// One object serves the main frame as
//   - the layout's pane maker (CT_LV_PaneMaker): the source pane
//     (CT_LV_OriginalWindow), the TM pane (CT_LV_MemoryWindow, with this
//     object as its neighbours' display) and the term pane
//     (CT_LV_TermWindow, reporting to the status line);
//   - the command server's display (CT_LV_ServerDisplay) over the layout:
//     the panes, the info pane, the match buttons, the menu bar and the
//     status line (status calls go to the strip unchanged);
//   - the link's host (CT_LV_LinkHost): posting to the main window, the
//     warning beep and the wait cursor;
//   - the layout's dialog-language modules (CT_LV_LanguageModules) over
//     CT_Localize: a language has a module when a usable record lists it;
//     installing switches the framework's and the registry's resource module
//     and reloads the main window's menu (the program's own menu 130 when
//     no module has one) and answers the module in force (the program's
//     own when none).
//
// The layout is borrowed and must outlive the object's use; before the
// layout has its panes every display call does nothing. v_SetLink gives
// the term pane the terminology link (null after the link is gone). GUI
// thread only; nothing fails except the panes' creation (pending error).
#pragma once

#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LinkHost.h"
#include "GUI/Shell/ServerDisplay.h"

#include <memory>

class CT_GlossariaInterface;
class CT_LV_MemoryWindow;
class CT_LV_OriginalWindow;
class CT_LV_StatusStrip;
class CT_LV_TermWindow;
class CT_LV_UI;

class CT_LV_FramePanes final : public CT_LV_PaneMaker,
                               public CT_LV_ServerDisplay,
                               public CT_LV_LinkHost,
                               public CT_LV_LanguageModules
{
public:
  explicit CT_LV_FramePanes(CT_LV_UI* pco_UI);
  ~CT_LV_FramePanes() override;
  CT_LV_FramePanes(const CT_LV_FramePanes&) = delete;
  CT_LV_FramePanes& operator=(const CT_LV_FramePanes&) = delete;

  void v_SetLink(CT_GlossariaInterface* pco_Link);

  // ---- CT_LV_PaneMaker
  std::unique_ptr<CT_LV_Window> po_MakeSourcePane(HWND h_Parent) override;
  std::unique_ptr<CT_LV_Window> po_MakeTMPane(HWND h_Parent, CT_MessageWindow* pco_StatusLine,
                                              bool b_ShowTranslation) override;
  std::unique_ptr<CT_LV_Window> po_MakeTermPane(HWND h_Parent, CT_MessageWindow* pco_StatusLine) override;
  void vv_SelectPlaceable(CT_LV_Window* pco_SourcePane, unsigned n_Placeable) override;
  void vv_SelectTermMark(CT_LV_Window* pco_SourcePane, unsigned n_Term) override;
  void vv_SelectTerm(CT_LV_Window* pco_TermPane, unsigned n_Term) override;

  // ---- CT_LV_ServerDisplay
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration) override;
  void vv_ShowSource(CT_TUMatch* pco_Match) override;
  void vv_ShowDifferences(CT_TUMatch* pco_Match) override;
  void vv_ShowTM(CT_TUMatch* pco_Match) override;
  void vv_ShowInfo(const CT_TURecord* pcco_TU, bool b_Time) override;
  void vv_ClearInfo(unsigned n_SystemFields) override;
  void vv_ShowMatchValues(const CT_MatrixHits* pcco_Hits) override;
  void vv_ClearPanes(unsigned n_SystemFields) override;
  void vv_EnableMenuItem(unsigned n_Item, bool b_Enable) override;
  bool vb_IsActiveApplication() const override;
  int vi_GetTerm(int i_Step, CT_String* pco_Text) override;
  void vv_ClearTerms() override;
  void vv_ShowRecognizedTerms() override;
  void vv_SelectPlaceable(unsigned n_Placeable) override;
  bool vb_ShowConcordance(const CT_ConcordanceSearch* pcco_Search) override;

  // ---- CT_LV_LinkHost
  void vv_PostMessage(unsigned n_Message, uintptr_t n_WParam) override;
  void vv_Beep() override;
  void vv_SetWaitCursor(bool b_Wait) override;

  // ---- CT_LV_LanguageModules
  bool vb_HasModule(unsigned n_Language) override;
  HINSTANCE vh_Install(unsigned n_Language, HWND h_MainWindow) override;

private:
  CT_LV_OriginalWindow* pco_Source() const;
  CT_LV_MemoryWindow* pco_TM() const;
  CT_LV_TermWindow* pco_Term() const;

  CT_LV_UI* m_pco_UI;
  CT_GlossariaInterface* m_pco_Link = nullptr;
  std::unique_ptr<CT_LV_StatusStrip> m_po_Status;      // over the layout's status line
  std::unique_ptr<CT_LV_StatusStrip> m_po_TermStatus;  // the term pane's
  HCURSOR m_h_SavedCursor = nullptr;
};
