// Dialogs made from a module's compiled DIALOG resources: the record is read
// and checked, turned into the in-memory template, and made as the indirect
// calls make it.
#include "Platform/Win32/Dialog/DialogInt.h"

#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/WindowTable.h"

#include <vector>

namespace qlx_win32
{
// Fills *pso_Out in two steps: the record is read into o_Dialog, then items and template are built
// with pointers into it. It expects a fresh object, since the items are appended.
bool b_LoadDialogResource(HINSTANCE h_Instance, const WCHAR* qcuz_Name, st_ResourceTemplate* pso_Out)
{
  if (qcuz_Name == nullptr)
  {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const HRSRC h_Found = FindResourceW(h_Instance, qcuz_Name, RT_DIALOG);
  if (h_Found == nullptr)
  {
    // A module without any dialogs reports a missing type; callers are promised one error for a
    // dialog that is not there.
    if (GetLastError() == ERROR_RESOURCE_TYPE_NOT_FOUND)
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const auto* qcb = static_cast<const unsigned char*>(LockResource(LoadResource(h_Instance, h_Found)));
  st_ResourceDialog& ro = pso_Out->o_Dialog;
  // The resource's size goes along as the bound for the reader; a result other than 0 means a
  // damaged record.
  if (qcb == nullptr || n_ReadResourceDialog(qcb, SizeofResource(h_Instance, h_Found), &ro) != 0)
  {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  pso_Out->ao_Items.reserve(ro.ao_Controls.size());
  // Taken by reference because the items keep c_str() pointers to the texts; a copy in the loop
  // would leave them dangling after each round.
  for (const st_ResourceControl& o : ro.ao_Controls)
    pso_Out->ao_Items.push_back(
      DLGITEMTEMPLATE{o.n_Style, 0, o.n_X, o.n_Y, o.n_Cx, o.n_Cy, o.n_Id, o.o_Class.c_str(), o.o_Text.c_str()});
  // A font in the record is the dialog's font, whatever the style says.
  const DWORD n_Font = ro.n_FontPoints != 0 ? DS_SETFONT : 0;
  // Points alone decide DS_SETFONT: a record with 8 points gets it even if its style lacks it, and
  // one with 0 points loses it. The items' address is taken here, after the last push_back, as a
  // growing vector could still move them.
  pso_Out->so_Template = DLGTEMPLATE{(ro.n_Style & ~DS_SETFONT) | n_Font,
                                     0,
                                     ro.n_X,
                                     ro.n_Y,
                                     ro.n_Cx,
                                     ro.n_Cy,
                                     ro.o_Caption.c_str(),
                                     ro.n_FontPoints,
                                     ro.o_Face.c_str(),
                                     pso_Out->ao_Items.data(),
                                     static_cast<WORD>(pso_Out->ao_Items.size())};
  return true;
}

namespace
{
// An ANSI name: a number passes as it is, a text is converted.
struct st_AnsiName
{
  // A null name counts as a number and passes on as null, which the loader refuses as a name that
  // was not found.
  explicit st_AnsiName(const char* qccz_Name)
    : o_Text(IS_INTRESOURCE(qccz_Name) ? std::u16string() : o_FromAnsi(qccz_Name)),
      qcuz_Name(IS_INTRESOURCE(qccz_Name) ? reinterpret_cast<const WCHAR*>(qccz_Name) : o_Text.c_str())
  {
  }
  // Must stay declared before qcuz_Name: members are initialised in this order, and the pointer is
  // taken from this text.
  std::u16string o_Text;
  // Either the number itself or a pointer into o_Text, so it is good only as long as this object
  // lives.
  const WCHAR* qcuz_Name;
};
}  // namespace
}  // namespace qlx_win32

using namespace qlx_win32;

INT_PTR DialogBoxParamW(HINSTANCE h_Instance, const WCHAR* qcuz_Name, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init)
{
  // Lives on this stack frame through the whole modal loop, so the texts and items stay in place
  // while the dialog runs.
  st_ResourceTemplate o_Template;
  if (!b_LoadDialogResource(h_Instance, qcuz_Name, &o_Template))
    return -1;
  return DialogBoxIndirectParamW(h_Instance, &o_Template.so_Template, h_Owner, pf_Proc, l_Init);
}

HWND CreateDialogParamW(HINSTANCE h_Instance, const WCHAR* qcuz_Name, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init)
{
  // Gone when this call returns, while the window lives on; nothing made from the template may
  // point into it afterwards.
  st_ResourceTemplate o_Template;
  if (!b_LoadDialogResource(h_Instance, qcuz_Name, &o_Template))
    return nullptr;
  return CreateDialogIndirectParamW(h_Instance, &o_Template.so_Template, h_Owner, pf_Proc, l_Init);
}

INT_PTR DialogBoxParamA(HINSTANCE h_Instance, const char* qccz_Name, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init)
{
  // Kept in a local because the wide name may point into it until the call below is done.
  const st_AnsiName o_Name(qccz_Name);
  return DialogBoxParamW(h_Instance, o_Name.qcuz_Name, h_Owner, pf_Proc, l_Init);
}

HWND CreateDialogParamA(HINSTANCE h_Instance, const char* qccz_Name, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init)
{
  const st_AnsiName o_Name(qccz_Name);
  return CreateDialogParamW(h_Instance, o_Name.qcuz_Name, h_Owner, pf_Proc, l_Init);
}
