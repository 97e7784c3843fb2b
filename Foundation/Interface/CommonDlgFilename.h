// CT_CommonDlgFilename: the program's Open and Save dialogs. Title and
// filter list come from the string table or as text; an optional extra
// check box (the dialog's read-only box with its own text), a Help button
// that opens the help file at a fixed topic, multiple selection, and the
// chosen filter's extension for a name typed without one.
//
// A filter list is a text whose last character is its separator,
// alternating description and pattern(s), the separator also at the end:
// "Log File (*.log)|*.log|" or "Word (*.rtf, *.doc)|*.rtf;*.doc|All Files (*.*)|*.*|".
//
// The result: one full path, or for a multiple selection the folder and the
// names, each on its own line ("\n"); v_GetFilenameAt joins folder and name
// with "/". A name without an extension gets the chosen filter's first
// pattern from its second character ("*.rtf;*.doc" gives ".rtf"); a
// pattern with a wildcard there ("*.*") gives nothing. When saving, a name so
// completed that names an existing file is asked about again (Yes/No
// through the message-box service): No answers false, as a cancel does.
//
// A cancelled or failed dialog answers false and records no error. The help
// file, topic and check-box text are shared by all objects and belong to the
// dialog being shown. GUI thread only.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/CommonDialog/FileDialog.h"

#include <string>

class QLX_INTERFACE_API CT_CommonDlgFilename
{
public:
  // The program passes its help file, topic 7001 and 32767.
  CT_CommonDlgFilename(HINSTANCE h_Instance, const char* qccz_HelpFile, unsigned n_HelpTopic, unsigned n_BufferSize);
  CT_CommonDlgFilename(const CT_CommonDlgFilename&) = delete;
  CT_CommonDlgFilename& operator=(const CT_CommonDlgFilename&) = delete;

  // Runs the dialog; true when the user confirmed. A null check-box text
  // shows no extra box; filter index 0 means 1.
  int b_GetFilename(HWND h_Owner, int b_Save, const CT_String* pcco_Title, const CT_String* pcco_Filter,
                    const char* qccz_DefaultExtension, unsigned n_ExtraFlags, const CT_String* pcco_InitialDir,
                    const CT_String* pcco_CheckBoxText, int b_BoxChecked, unsigned n_FilterIndex);
  // The same with title, filter and check-box text (when its id is not 0)
  // from the string table of the object's instance.
  int b_GetFilename(HWND h_Owner, int b_Save, unsigned n_TitleId, unsigned n_FilterId,
                    const char* qccz_DefaultExtension, unsigned n_ExtraFlags, const CT_String* pcco_InitialDir,
                    unsigned n_CheckBoxTextId, int b_BoxChecked, unsigned n_FilterIndex);

  void v_GetFilename(CT_String* pco_Out) const;
  // 0 when nothing was chosen, 1 for one path, else the number of names.
  unsigned n_GetSelectedFileCount() const;
  // The full path of the n-th chosen file (from 1); empty when there is none.
  void v_GetFilenameAt(CT_String* pco_Out, unsigned n) const;
  unsigned n_GetFilterIndex() const { return m_so_Record.nFilterIndex; }
  // The extra check box's state after the dialog.
  int b_IsBoxChecked() const { return (m_so_Record.Flags & OFN_READONLY) != 0 ? 1 : 0; }

private:
  static UINT_PTR CALLBACK sn_FileOpenHookProc(HWND h_Hook, UINT n_Message, WPARAM w, LPARAM l);
  // Step after a confirmed dialog: the buffer into the result.
  bool b_TakeResult(HWND h_Owner, bool b_Save, const std::u16string& o_Filter, const CT_String* pcco_Title);

  HINSTANCE m_h_Instance;
  OPENFILENAMEW m_so_Record{};
  std::u16string m_o_Buffer;  // the dialog's buffer, its capacity fixed
  CT_UString m_o_Result;      // one path, or the folder and names by lines

  static const char* sqccz_HelpFilename;
  static unsigned sn_HelpTopic;
  static CT_UString sco_CheckBoxText;
};
