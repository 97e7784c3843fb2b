// What the dialog manager's files share: the state behind a dialog window
// (kept in the extra word after DWLP_USER) and the walks over its controls.
#pragma once

#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/User/Window.h"

#include <vector>

namespace qlx_win32
{
struct st_DialogState
{
  HFONT h_Font = nullptr;
  bool b_OwnFont = false;
  bool b_Ended = false;
  INT_PTR i_Result = 0;
  WORD n_DefId = IDOK;
  HWND h_LastFocus = nullptr;
  int i_BaseX = 0;
  int i_BaseY = 0;
};

constexpr int ki_StateWord = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));
constexpr int ki_DialogExtra = ki_StateWord + static_cast<int>(sizeof(void*));

// A template over a module's DIALOG resource; its texts and items point
// into the object itself, so it is neither copied nor moved.
struct st_ResourceTemplate
{
  st_ResourceTemplate() = default;
  st_ResourceTemplate(const st_ResourceTemplate&) = delete;
  st_ResourceTemplate& operator=(const st_ResourceTemplate&) = delete;
  st_ResourceDialog o_Dialog;
  std::vector<DLGITEMTEMPLATE> ao_Items;
  DLGTEMPLATE so_Template{};
};
// Reads the DIALOG resource of that name from the module (null: the
// program). False with the last error set: a missing dialog is
// ERROR_RESOURCE_NAME_NOT_FOUND, damaged bytes ERROR_RESOURCE_DATA_NOT_FOUND.
bool b_LoadDialogResource(HINSTANCE h_Instance, const WCHAR* qcuz_Name, st_ResourceTemplate* pso_Out);

// Null for a window that is not a live dialog.
st_DialogState* pso_DialogState(HWND h_Dialog);
// The dialog's own controls, first made first.
std::vector<HWND> ah_Controls(HWND h_Dialog);
// Focuses a control as the keyboard does: an edit selects all its text.
void v_FocusControl(HWND h_Control);
}  // namespace qlx_win32
