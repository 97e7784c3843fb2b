// CT_DialogConcordance: the Tools command's concordance search. The user
// types a search string or takes one of the last 20 from the drop-down
// list, chooses whether the background TM is searched first, and searches
// the set of open TMs. With hits the dialog ends with 1 and a concordance
// window shows them (the window outlives the dialog); without hits it
// stays open with 6001 in its message window for 5 seconds and the text
// selected. Cancel ends with 0.
//
// Controls (template "Concordance", with a message window):
//   1084  drop-down combo box: the search string (at most 255 characters)
//         and the history, newest first, in the main TM's display font of
//         its source language
//   1083  "Search First in Background TM", enabled only while a
//         background TM path is set
//   1085  Search (default), enabled only while the text is not empty;
//         typing (CBN_EDITCHANGE) and picking a history entry
//         (CBN_SELCHANGE) both update it
//   1089  the concordance options; their background TM takes effect at
//         once (a new, unopened background TM in the TM set, or none)
//   1005  help 2149
//
// Search string and history are UTF-16 throughout, so a search in any
// script reaches the search unchanged. Every search moves its string to
// the front of the history, found or not.
//
// While the dialog lives, the notification hub (when there is one) writes
// into the dialog's message window; a guard member gives the hub its
// previous status line back however the dialog ends. Errors of the search
// or of the window's creation are shown in the message window without time
// limit and the dialog stays open. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Dialogs/SegmentFont.h"

#include <string>

class CT_LV_Forum;
class CT_LV_Settings;
class CT_MessageWindow;
class CT_TMSet;

class CT_DialogConcordance : public CT_Dialog
{
public:
  static constexpr unsigned sn_Search = 1085, sn_Text = 1084, sn_SearchFirst = 1083;
  static constexpr unsigned sn_Options = 1089, sn_Help = 1005, sn_HelpContext = 2149;
  static constexpr unsigned sn_MaxText = 255;
  static constexpr unsigned sn_TextSearching = 4014, sn_TextNotFound = 6001;
  static constexpr unsigned sn_NotFoundSeconds = 5;

  CT_DialogConcordance(HINSTANCE h_Instance, HWND h_Parent, CT_TMSet* pco_TMSet, CT_LV_Settings* pco_Settings);
  ~CT_DialogConcordance() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // Refills the list from the history; the newest entry becomes the text,
  // and Search is disabled when the history is empty.
  void v_FillHistory();
  // Searches the text; true when a concordance window was opened.
  bool b_Search();
  // Runs the concordance options and takes their background TM.
  void v_Options();

private:
  // Gives the hub the status line it had when the dialog was made.
  class CT_StatusLineGuard
  {
  public:
    explicit CT_StatusLineGuard(CT_LV_Forum* pco_Hub);
    ~CT_StatusLineGuard();
    CT_StatusLineGuard(const CT_StatusLineGuard&) = delete;
    CT_StatusLineGuard& operator=(const CT_StatusLineGuard&) = delete;
    void v_Borrow(CT_MessageWindow* pco_Window) const;
    CT_LV_Forum* pco_GetHub() const { return m_pco_Hub; }

  private:
    CT_LV_Forum* m_pco_Hub;
    CT_MessageWindow* m_pco_Saved;
  };

  std::u16string o_GetText() const;
  void v_SelectText();
  void v_EnableSearch(bool b_HasText);
  void v_SetSearchFirstFromSettings();
  void v_ShowPendingError();

  CT_TMSet* m_pco_TMSet;
  CT_LV_Settings* m_pco_Settings;
  CT_StatusLineGuard m_o_StatusLine;
  CT_HiredFont m_po_Font;  // the main TM's source font on 1084 (SegmentFont.h)
};
