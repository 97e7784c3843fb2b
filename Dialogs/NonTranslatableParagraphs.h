// CT_DialogSkippedParagraphs: the Non Translatable Paragraphs dialog
// (template 146), run modally by the main window's command on the main TM.
// It edits the TM's list of paragraph styles whose paragraphs are not
// processed, with the style-list editor (StyleList.h) on plain names and
// the "s" styles of a document opened in it. Its own message window shows
// the note while a document is converted and the errors of Open File...;
// the dialog stays open and its lists keep what they held.
//
// OK replaces the TM's list in memory by the entries in list order and
// ends with IDOK; the TM stores the list with the user's record when it
// closes. Cancel ends with IDCANCEL and changes nothing. Help shows the
// topic 146.
//
// The TM is borrowed and must outlive the dialog. GUI thread only.
#pragma once

#include "Dialogs/StyleList.h"
#include "Foundation/Interface/FrameworkDialog.h"

#include "Platform/MFC/Dialog.h"

class CT_TranslationMemory;

class CT_DialogSkippedParagraphs : public CT_FrameworkDialog<CDialog>, private CT_StyleListReports
{
public:
  static constexpr unsigned sn_Template = 146, sn_Help = 9;

  explicit CT_DialogSkippedParagraphs(CT_TranslationMemory* pco_TM, CWnd* pco_Parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  CT_StyleListEditor& ro_GetEditor() { return m_o_Editor; }

private:
  void vv_ShowNote(unsigned n_StringID) override;
  void vv_ClearNote() override;
  void vv_ShowError() override;

  CT_TranslationMemory* m_pco_TM;
  CT_StyleListEditor m_o_Editor;
};
