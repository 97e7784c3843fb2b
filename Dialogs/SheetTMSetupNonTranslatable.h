// CT_PageNonXlatableText: the Non Xlatable Text page of the TM setup sheet
// (template 138). It edits the TM's list of character styles whose text is
// not processed, each external ("ex", stored "1" before the name) or
// internal ("in", stored "0"), with the style-list editor (StyleList.h) on
// the "cs" styles of a document opened on the page.
//
// The page has no message window: the note while a document is converted
// and the errors of Open File... go to the main window's status line (an
// error is shown and cleared there at once); the document list keeps what
// it held.
//
// OK, when the list was edited and differs from the TM's (entries or
// order), replaces the TM's list by the page's entries in list order and
// calls
// CT_TranslationMemory::v_UpdateNonXlatableStyles, which adds the missing
// styles to the TM's style sheet and writes both into the TM's file at
// once. An untouched list writes nothing, also where the TM keeps its
// entries in another order than the page shows them. A failed write stays pending for
// the caller of the sheet (b_ApplyTMSetup then reports it and reads the TM
// again). GUI thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"
#include "Dialogs/StyleList.h"

class CT_PageNonXlatableText : public CT_SheetTMSetupPage, private CT_StyleListReports
{
public:
  static constexpr UINT sn_Template = 138;

  CT_PageNonXlatableText();

  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  CT_StyleListEditor& ro_GetEditor() { return m_o_Editor; }

protected:
  void vv_Open() override;

private:
  void vv_ShowNote(unsigned n_StringID) override;
  void vv_ClearNote() override;
  void vv_ShowError() override;

  CT_StyleListEditor m_o_Editor;
};
