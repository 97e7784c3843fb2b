// The style-list editor of the non-translatable text page and paragraphs
// dialog (StyleList.h).
#include "Dialogs/StyleList.h"

#include "Dialogs/StyleListDocument.h"

#include "Foundation/Interface/Dialog.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "GUI/Panes/LVUI.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

namespace
{
// Edits a list of style names straight in a dialog's list box: no copy is held in members, so
// queries and insertions read the names and kinds back from the control. b_Command sends
// notifications and clicks to the private steps; Add, Copy and the filling in v_Open meet in
// i_Insert, which keeps the order and refuses duplicates. Every edit sets m_b_Changed, and v_Open
// clears it once the list is filled. m_eo_Active remembers which of the two lists was selected
// last and so decides what Delete does. v_SetDocumentContext has to come before b_OpenDocument for
// its settings and TM to be used.
constexpr std::u16string_view so_External = u"ex\t", so_Internal = u"in\t";
// The stored form marks the kind with one character, the list box with the three-character
// prefixes above; v_Open translates the first into the second and ao_GetEntries goes back.
constexpr char16_t su_External = u'1';
}  // namespace

// The control word is turned into its handle once here, because b_ReadDocumentStyles selects
// styles by comparing handles.
CT_StyleListEditor::CT_StyleListEditor(CT_Dialog* pco_Dialog, CT_StyleListReports* pco_Reports,
                                       const char* qccz_Control, bool b_Kinds)
  : m_pco_Dialog(pco_Dialog), m_pco_Reports(pco_Reports), m_h_Kind(CT_RTF_Control::sh_GetControl(qccz_Control)),
    m_b_Kinds(b_Kinds)
{
}

void CT_StyleListEditor::v_SetDocumentContext(const CT_LV_Settings* pcco_Settings, CT_TranslationMemory* pco_TM)
{
  m_pcco_Settings = pcco_Settings;
  m_pco_TM = pco_TM;
}

// Walks the names and stops at the first one not less than o_Name, which is right only while the
// names are ascending. With "Body", "Note", "note", the name "Note" gives 1 and listed, "Code"
// gives 1 and not listed, and "zeta" gives 3, the end.
size_t CT_StyleListEditor::sn_InsertPosition(const std::vector<std::u16string>& ao_Names, std::u16string_view o_Name,
                                             bool* pb_Listed)
{
  *pb_Listed = false;
  for (size_t n = 0; n < ao_Names.size(); ++n)
  {
    const int i = std::u16string_view(ao_Names[n]).compare(o_Name);
    if (i == 0)
      *pb_Listed = true;
    if (i >= 0)
      return n;
  }
  return ao_Names.size();
}

std::u16string CT_StyleListEditor::o_NameAt(int i_Index) const
{
  CT_UString o_Text;
  m_pco_Dialog->v_GetListText(&o_Text, si_Styles, static_cast<unsigned>(i_Index));
  std::u16string_view o = o_Text.o_GetText();
  // The prefix is cut by length without looking at it, so both prefixes must stay equally long:
  // "ex\tNote" and "in\tNote" both give "Note". The minimum matters because removing more than the
  // view holds is undefined.
  if (m_b_Kinds)
    o.remove_prefix(std::min(o.size(), so_External.size()));
  return std::u16string(o);
}

std::u16string CT_StyleListEditor::o_Entry(std::u16string_view o_Name, bool b_External) const
{
  if (!m_b_Kinds)
    return std::u16string(o_Name);
  return std::u16string(b_External ? so_External : so_Internal) + std::u16string(o_Name);
}

// Without kinds this is false, which keeps the item data of plain entries at 0.
bool CT_StyleListEditor::b_ExternalChecked() const
{
  return m_b_Kinds && m_pco_Dialog->n_Send(si_External, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Reads back all names for every insertion, so filling a list of n names costs in the order of n *
// n list box messages.
int CT_StyleListEditor::i_Insert(std::u16string_view o_Name, bool b_External)
{
  std::vector<std::u16string> ao_Names;
  const int i_Count = static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
    ao_Names.push_back(o_NameAt(i));
  bool b_Listed = false;
  const size_t n_At = sn_InsertPosition(ao_Names, o_Name, &b_Listed);
  // Leaving here does not touch m_b_Changed: adding a name that is already listed is no edit.
  if (b_Listed)
    return static_cast<int>(n_At);
  const std::u16string o_Text = o_Entry(o_Name, b_External);
  // LB_INSERTSTRING puts the text at the given index without sorting; LB_ADDSTRING in a sorted box
  // would apply the control's own order instead of the one sn_InsertPosition relies on.
  const auto i_At =
    static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_INSERTSTRING, n_At, reinterpret_cast<LPARAM>(o_Text.c_str())));
  // The kind is later read from this item data, not from the "ex" or "in" of the text, so the two
  // must be written together.
  m_pco_Dialog->n_Send(si_Styles, LB_SETITEMDATA, static_cast<WPARAM>(i_At), b_External ? 1 : 0);
  m_b_Changed = true;
  return i_At;
}

std::vector<std::u16string> CT_StyleListEditor::ao_GetEntries() const
{
  std::vector<std::u16string> ao;
  const int i_Count = static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
  {
    if (!m_b_Kinds)
    {
      ao.push_back(o_NameAt(i));
      continue;
    }
    const bool b_External = m_pco_Dialog->n_Send(si_Styles, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1;
    // An entry shown as "ex\tNote" with data 1 becomes "1Note", one shown as "in\tBody" with data
    // 0 becomes "0Body".
    ao.push_back((b_External ? u"1" : u"0") + o_NameAt(i));
  }
  return ao;
}

bool CT_StyleListEditor::b_Equals(const CT_StringOrdinalMap* pcco_Entries) const
{
  const std::vector<std::u16string> ao = ao_GetEntries();
  if (ao.size() != pcco_Entries->n_GetCount())
    return false;
  // The map counts from 1 and the vector from 0. The comparison goes position by position, so a
  // map holding the same entries in another order counts as different.
  for (unsigned n = 1; n <= pcco_Entries->n_GetCount(); ++n)
    if (pcco_Entries->pcco_Get(n)->o_GetText() != ao[n - 1])
      return false;
  return true;
}

void CT_StyleListEditor::v_Open(const CT_StringOrdinalMap* pcco_Entries)
{
  SetDlgItemTextW(m_pco_Dialog->h_GetWindow(), si_Title, u"");
  m_pco_Dialog->n_Send(si_Name, EM_LIMITTEXT, sn_NameLength, 0);
  if (m_b_Kinds)
  {
    const int ai_Stops[] = {12};
    m_pco_Dialog->n_Send(si_Styles, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(ai_Stops));
  }
  // A null map is taken as an empty one. The entries need not arrive sorted or unique, since
  // i_Insert places them.
  for (unsigned n = 1; pcco_Entries != nullptr && n <= pcco_Entries->n_GetCount(); ++n)
  {
    std::u16string_view o = pcco_Entries->pcco_Get(n)->o_GetText();
    bool b_External = false;
    if (m_b_Kinds)
    {
      // An entry without its kind character cannot be split, and front() on an empty view is
      // undefined.
      if (o.empty())
        continue;
      b_External = o.front() == su_External;
      o.remove_prefix(1);
    }
    i_Insert(o, b_External);
  }
  // The insertions above have set the flag; it is cleared after them so that it reports later
  // edits alone.
  m_b_Changed = false;
  if (m_b_Kinds)
    CheckRadioButton(m_pco_Dialog->h_GetWindow(), si_External, si_Internal, si_Internal);
  // Selecting the first style sets the radio buttons to that style's kind, so the "Internal"
  // checked just before lasts only when the list is empty.
  if (m_pco_Dialog->n_Send(si_Styles, LB_GETCOUNT, 0, 0) > 0)
    v_SelectStyle(0);
  else
    v_EnableDelete(false);
  m_pco_Dialog->v_SetFocus(si_Styles);
}

void CT_StyleListEditor::v_EnableDelete(bool b_Enable)
{
  EnableWindow(GetDlgItem(m_pco_Dialog->h_GetWindow(), si_Delete), b_Enable ? TRUE : FALSE);
}

// LB_SETCURSEL sent by the program raises no LBN_SELCHANGE, hence the direct call to
// v_StyleSelected.
void CT_StyleListEditor::v_SelectStyle(int i_Index)
{
  m_pco_Dialog->n_Send(si_Styles, LB_SETCURSEL, static_cast<WPARAM>(i_Index), 0);
  v_StyleSelected();
}

void CT_StyleListEditor::v_StyleSelected()
{
  m_eo_Active = es_StylesActive;
  const auto i = static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_GETCURSEL, 0, 0));
  // Without a selection the name field and the kind stay as they are; only Delete is disabled.
  if (i != LB_ERR)
  {
    const std::u16string o_Name = o_NameAt(i);
    SetDlgItemTextW(m_pco_Dialog->h_GetWindow(), si_Name, o_Name.c_str());
    if (m_b_Kinds)
    {
      const bool b_External = m_pco_Dialog->n_Send(si_Styles, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1;
      CheckRadioButton(m_pco_Dialog->h_GetWindow(), si_External, si_Internal, b_External ? si_External : si_Internal);
    }
  }
  v_EnableDelete(i != LB_ERR);
  // Index -1 with FALSE clears the whole selection of a multiple-selection list.
  m_pco_Dialog->n_Send(si_Document, LB_SETSEL, FALSE, -1);
}

void CT_StyleListEditor::v_DocumentSelected()
{
  m_eo_Active = es_DocumentActive;
  // Depends on the list having entries, not on how many of them are selected.
  v_EnableDelete(m_pco_Dialog->n_Send(si_Document, LB_GETCOUNT, 0, 0) > 0);
  m_pco_Dialog->n_Send(si_Styles, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void CT_StyleListEditor::v_Add()
{
  const HWND h_Name = GetDlgItem(m_pco_Dialog->h_GetWindow(), si_Name);
  // One character more than the limit, because the size given to GetWindowTextW includes the
  // terminating null; a full 64-character name is kept whole.
  std::u16string o_Name(sn_NameLength + 1, u'\0');
  const int i_Length = GetWindowTextW(h_Name, o_Name.data(), static_cast<int>(sn_NameLength + 1));
  o_Name.resize(static_cast<size_t>(std::max(i_Length, 0)));
  if (o_Name.empty())
    return;
  // For a name already listed, i_Insert returns the old entry, and selecting it sets the radio
  // buttons back to that entry's kind.
  v_SelectStyle(i_Insert(o_Name, b_ExternalChecked()));
}

void CT_StyleListEditor::v_Copy()
{
  const auto i_Count = static_cast<int>(m_pco_Dialog->n_Send(si_Document, LB_GETSELCOUNT, 0, 0));
  // LB_ERR is negative, so this covers a failed query as well as an empty selection.
  if (i_Count <= 0)
    return;
  std::vector<int> ai_Selected(static_cast<size_t>(i_Count));
  m_pco_Dialog->n_Send(si_Document, LB_GETSELITEMS, static_cast<WPARAM>(i_Count),
                       reinterpret_cast<LPARAM>(ai_Selected.data()));
  const bool b_External = b_ExternalChecked();
  for (const int i : ai_Selected)
  {
    CT_UString o_Name;
    m_pco_Dialog->v_GetListText(&o_Name, si_Document, static_cast<unsigned>(i));
    i_Insert(o_Name.o_GetText(), b_External);
  }
}

void CT_StyleListEditor::v_Delete()
{
  if (m_eo_Active == es_StylesActive)
  {
    const auto i = static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_GETCURSEL, 0, 0));
    if (i == LB_ERR)
      return;
    m_pco_Dialog->n_Send(si_Styles, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
    m_b_Changed = true;
    const auto i_Count = static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_GETCOUNT, 0, 0));
    // The entry after the deleted one moves up to its index. Deleting index 2 of three entries
    // leaves two, and min(2, 1) selects index 1, the new last one.
    if (i_Count > 0)
      v_SelectStyle(std::min(i, i_Count - 1));
    else
      v_EnableDelete(false);
    return;
  }
  const auto i_Count = static_cast<int>(m_pco_Dialog->n_Send(si_Document, LB_GETSELCOUNT, 0, 0));
  if (i_Count > 0)
  {
    std::vector<int> ai_Selected(static_cast<size_t>(i_Count));
    m_pco_Dialog->n_Send(si_Document, LB_GETSELITEMS, static_cast<WPARAM>(i_Count),
                         reinterpret_cast<LPARAM>(ai_Selected.data()));
    // From the end, so that the indexes still to come stay valid.
    for (auto it = ai_Selected.rbegin(); it != ai_Selected.rend(); ++it)
      m_pco_Dialog->n_Send(si_Document, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
  }
  // m_b_Changed is left alone on this path: the document list is a source to copy from and no part
  // of ao_GetEntries.
  v_EnableDelete(m_pco_Dialog->n_Send(si_Document, LB_GETCOUNT, 0, 0) > 0);
}

void CT_StyleListEditor::v_SetKind(bool b_External)
{
  const auto i = static_cast<int>(m_pco_Dialog->n_Send(si_Styles, LB_GETCURSEL, 0, 0));
  // With nothing selected, the radio buttons merely choose the kind for the next Add or Copy.
  if (i == LB_ERR || (m_pco_Dialog->n_Send(si_Styles, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1) == b_External)
    return;
  m_b_Changed = true;
  // Built before the deletion, since o_NameAt reads the name from the item about to go.
  const std::u16string o_Text = o_Entry(o_NameAt(i), b_External);
  // A list box has no message to replace an item's text, so the item is deleted and inserted
  // again. The name does not change, so the same index keeps the order; item data and selection
  // are lost with the old item and are set anew.
  m_pco_Dialog->n_Send(si_Styles, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  m_pco_Dialog->n_Send(si_Styles, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o_Text.c_str()));
  m_pco_Dialog->n_Send(si_Styles, LB_SETITEMDATA, static_cast<WPARAM>(i), b_External ? 1 : 0);
  m_pco_Dialog->n_Send(si_Styles, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

bool CT_StyleListEditor::b_OpenDocument(const CT_UString& ro_Path)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  std::vector<std::u16string> ao_Names;
  const bool b_Read = b_ReadDocumentStyles(
    ro_Path, m_h_Kind, m_pcco_Settings, m_pco_TM,
    [this](bool b_Show) {
      if (b_Show)
        m_pco_Reports->vv_ShowNote(sn_ConvertingMessage);
      else
        m_pco_Reports->vv_ClearNote();
    },
    &ao_Names);
  if (!b_Read || pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    m_pco_Reports->vv_ShowError();
    return false;
  }
  // The old entries go only after a successful read, which is what keeps them in place when the
  // read fails.
  m_pco_Dialog->n_Send(si_Document, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& o_Name : ao_Names)
    m_pco_Dialog->n_Send(si_Document, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Name.c_str()));
  CT_UString o_Shown, o_Title;
  CT_FileSystem::sv_MakeDisplayString(&o_Shown, ro_Path, sn_TitlePathLength);
  CT_LoadString::sv_LoadStringVA(&o_Title, CT_Dialog::sh_GetResource(), sn_TitleMessage, o_Shown.qcuz_GetString());
  SetDlgItemTextW(m_pco_Dialog->h_GetWindow(), si_Title, o_Title.qcuz_GetString());
  // While the style list is active, Delete depends on that list's selection and must not be
  // changed from here.
  if (m_eo_Active == es_DocumentActive)
    v_EnableDelete(!ao_Names.empty());
  return true;
}

void CT_StyleListEditor::v_OpenFile()
{
  CT_WinFile o_File;
  if (!CT_LV_UI::sb_GetFilename(m_pco_Dialog->h_GetWindow(), sn_FileTitle, false, sn_FileTitle, sn_FileFilter, "rtf",
                                &o_File))
    return;
  // The dialog repaints before the document is read.
  QLX_PumpPending();
  // The result can be dropped because b_OpenDocument has already reported a failure.
  b_OpenDocument(CT_UString(o_File.o_GetPath()));
}

bool CT_StyleListEditor::b_Command(unsigned n_Id, unsigned n_NotifyCode)
{
  switch (static_cast<int>(n_Id))
  {
  case si_Styles:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_StyleSelected();
    return n_NotifyCode == LBN_SELCHANGE;
  case si_Document:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_DocumentSelected();
    return n_NotifyCode == LBN_SELCHANGE;
  default:
    break;
  }
  // The list boxes are dealt with above since they notify with LBN_SELCHANGE; the ids below are
  // buttons and react to a click alone.
  if (n_NotifyCode != BN_CLICKED)
    return false;
  switch (static_cast<int>(n_Id))
  {
  case si_Add:
    v_Add();
    return true;
  case si_Copy:
    v_Copy();
    return true;
  case si_Delete:
    v_Delete();
    return true;
  case si_OpenFile:
    v_OpenFile();
    return true;
  case si_External:
  case si_Internal:
    // Without kinds these two ids are not the editor's, and false leaves them to the owner.
    if (!m_b_Kinds)
      return false;
    // As an automatic radio button does when clicked.
    CheckRadioButton(m_pco_Dialog->h_GetWindow(), si_External, si_Internal, static_cast<int>(n_Id));
    v_SetKind(n_Id == si_External);
    return true;
  default:
    return false;
  }
}
