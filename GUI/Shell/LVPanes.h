// CT_LV_PaneMaker: how the main window layout gets its source, TM and term
// panes, and what the notification hub asks of them beyond the pane base.
//
// The layout and the hub know the panes only as CT_LV_Window: they place
// them, zoom and clear them, and listen to them. The three panes' own
// classes are made elsewhere, so the main frame hands the layout a maker
// that builds them and carries the hub's few requests to them; tests give
// small panes of their own. The info pane is the layout's own
// (CT_LV_InfoWindow).
//
// A made pane has its control in the parent (at position and size 0), or,
// when the control could not be made, the pending error with its location;
// the layout then reports it. The maker is borrowed by the layout and must
// outlive it. None of the requests fails or sets an error. GUI thread only.
#pragma once

#include "Platform/Win32/Types.h"

#include <memory>

class CT_LV_Window;
class CT_MessageWindow;

class CT_LV_PaneMaker
{
public:
  // The source pane, bordered.
  virtual std::unique_ptr<CT_LV_Window> po_MakeSourcePane(HWND h_Parent) = 0;
  // The TM pane, bordered; its TU list reports to the status line and shows
  // targets with b_ShowTranslation.
  virtual std::unique_ptr<CT_LV_Window> po_MakeTMPane(HWND h_Parent, CT_MessageWindow* pco_StatusLine,
                                                      bool b_ShowTranslation) = 0;
  // The term pane, bordered, with its messages in the status line.
  virtual std::unique_ptr<CT_LV_Window> po_MakeTermPane(HWND h_Parent, CT_MessageWindow* pco_StatusLine) = 0;

  // Source pane: placeable n (from 1) becomes the selected one.
  virtual void vv_SelectPlaceable(CT_LV_Window* pco_SourcePane, unsigned n_Placeable) = 0;
  // Source pane: the marks of recognised term n (from 1) are selected.
  virtual void vv_SelectTermMark(CT_LV_Window* pco_SourcePane, unsigned n_Term) = 0;
  // Term pane: the entries of recognised term n (from 1) are shown.
  virtual void vv_SelectTerm(CT_LV_Window* pco_TermPane, unsigned n_Term) = 0;

protected:
  CT_LV_PaneMaker() = default;
  CT_LV_PaneMaker(const CT_LV_PaneMaker&) = default;
  CT_LV_PaneMaker& operator=(const CT_LV_PaneMaker&) = default;
  virtual ~CT_LV_PaneMaker() = default;
};

// The dialog-language modules as the layout chooses among them: whether a
// module exists for a language id, and installing the module of a language
// as the program's resource module together with its menu bar on the main
// window (the module handle, null when it could not be loaded: the error
// is pending then).
class CT_LV_LanguageModules
{
public:
  virtual bool vb_HasModule(unsigned n_Language) = 0;
  virtual HINSTANCE vh_Install(unsigned n_Language, HWND h_MainWindow) = 0;

protected:
  CT_LV_LanguageModules() = default;
  CT_LV_LanguageModules(const CT_LV_LanguageModules&) = default;
  CT_LV_LanguageModules& operator=(const CT_LV_LanguageModules&) = default;
  virtual ~CT_LV_LanguageModules() = default;
};
