// The file dialog itself: its template, folder navigation, the name
// field's meaning, the checks before a choice is accepted, and the hook.
#include "Platform/Win32/CommonDialog/FileDialogInt.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/OwnTexts.h"
#include "Platform/Win32/User/Window.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace qlx_win32
{
namespace
{
// Runs one modal open or save dialog from an st_FileRequest and hands the accepted choice to the
// request's pf_Write. i_RunFileDialog puts a CT_FileDialogRun on the stack, and si_Proc finds it
// again through DWLP_USER and passes commands and CDM messages to it. Folder changes go through
// v_Navigate, which sets m_o_Folder, rebuilds the look-in chain and calls v_Relist to refill the
// list. List rows and m_o_Listing are matched by position, so the two must change together. v_Ok
// interprets the name field, then runs b_Check, pf_Write and the hook's CDN_FILEOK in that order
// before it ends the dialog.
constexpr const WCHAR* kqcuz_RunProp = u"QlxFileDialogRun";
constexpr UINT kn_InitDone = WM_USER + 90;  // posted: the hook hears CDN_INITDONE once the dialog runs

// The list and the look-in combo carry no sort style, because their rows are mapped back to
// m_o_Listing and m_ao_Chain by index. A sorted control would open the wrong folder or name the
// wrong file.
const DLGITEMTEMPLATE kao_Items[] = {
  {WS_VISIBLE, 0, 7, 8, 45, 10, stc4, WC_STATIC, nullptr},
  {WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 55, 6, 160, 100, cmb2, WC_COMBOBOX, nullptr},
  {WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 7, 24, 266, 88, lst1, WC_LISTBOX, nullptr},
  {WS_VISIBLE, 0, 7, 120, 50, 10, stc3, WC_STATIC, nullptr},
  {WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 118, 155, 12, edt1, WC_EDIT, nullptr},
  {WS_VISIBLE, 0, 7, 136, 50, 10, stc2, WC_STATIC, nullptr},
  {WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 60, 134, 155, 100, cmb1, WC_COMBOBOX, nullptr},
  {WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 60, 152, 155, 10, chx1, WC_BUTTON, nullptr},
  {WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 223, 117, 50, 14, IDOK, WC_BUTTON, nullptr},
  {WS_VISIBLE | WS_TABSTOP, 0, 223, 133, 50, 14, IDCANCEL, WC_BUTTON, nullptr},
  {WS_VISIBLE | WS_TABSTOP, 0, 223, 149, 50, 14, pshHelp, WC_BUTTON, nullptr},
};

std::u16string o_Text(HWND h_Window)
{
  // The extra character is room for the terminator, which GetWindowTextW writes and counts in its
  // limit. For "abc" the buffer is 4, the call answers 3, and the resize cuts the terminator off
  // again.
  std::u16string o(static_cast<size_t>(GetWindowTextLengthW(h_Window)) + 1, u'\0');
  o.resize(static_cast<size_t>(GetWindowTextW(h_Window, o.data(), static_cast<int>(o.size()))));
  return o;
}

// Copies for a CDM_GET* message: the length needed with its terminator.
LRESULT i_CopyOut(const std::u16string& o, WPARAM n_Max, LPARAM l_Out)
{
  // A null buffer or a zero size makes this a pure size query. Otherwise the text is cut to fit
  // and still terminated: "abc" with room for 3 copies "ab" and a NUL and answers 4, so the caller
  // can tell it was cut.
  if (l_Out != 0 && n_Max > 0)
  {
    const size_t n = std::min<size_t>(o.size(), n_Max - 1);
    auto* qu_Out = reinterpret_cast<WCHAR*>(l_Out);
    std::copy_n(o.begin(), n, qu_Out);
    qu_Out[n] = 0;
  }
  return static_cast<LRESULT>(o.size() + 1);
}

// The names of a multiple choice: each in double quotes, or one bare name.
std::vector<std::u16string> ao_QuotedNames(const std::u16string& o_Field)
{
  // The field "a b" c, with the first name in quotes, gives a b and then c: the quoted name runs
  // from index 1 to the quote at 4, the scan resumes at 5, skips the space and takes the bare
  // name. An empty pair of quotes adds nothing.
  std::vector<std::u16string> ao;
  size_t i = 0;
  while (i < o_Field.size())
  {
    if (o_Field[i] == u' ')
    {
      ++i;
      continue;
    }
    const bool b_Quoted = o_Field[i] == u'"';
    const size_t n_Start = b_Quoted ? i + 1 : i;
    size_t n_End = o_Field.find(b_Quoted ? u'"' : u' ', n_Start);
    // A name without its closing quote or a following space takes the rest of the field. The
    // replacement also ends the loop, since npos + 1 would wrap to 0 and start the scan again.
    if (n_End == std::u16string::npos)
      n_End = o_Field.size();
    if (n_End > n_Start)
      ao.push_back(o_Field.substr(n_Start, n_End - n_Start));
    i = n_End + 1;
  }
  return ao;
}

// The object must outlive its windows, as the dialog and the hook window both hold a plain pointer
// to it. The request is kept by reference and must live as long.
class CT_FileDialogRun
{
public:
  explicit CT_FileDialogRun(const st_FileRequest& ro_Request) : m_ro_Request(ro_Request) {}

  static INT_PTR CALLBACK si_Proc(HWND h_Dialog, UINT n_Message, WPARAM w, LPARAM l);
  static INT_PTR CALLBACK si_HookProc(HWND h_Hook, UINT n_Message, WPARAM w, LPARAM l);
  DWORD n_Error() const { return m_n_Error; }

private:
  void v_Init(HWND h_Dialog);
  INT_PTR i_Command(WORD n_Id, WORD n_Code);
  LRESULT i_DialogMessage(UINT n_Message, WPARAM w, LPARAM l);
  void v_Navigate(const std::u16string& o_Folder);
  void v_Relist();
  void v_SelectionToName();
  void v_Ok();
  bool b_Check(const std::u16string& o_Folder, const std::vector<std::u16string>& ao_Names);
  int i_Ask(const std::u16string& o_Message, uint32_t n_Type) const;
  LRESULT i_Notify(UINT n_Code);
  std::u16string o_Resolve(const std::u16string& o_Name) const;
  DWORD n_FilterIndex() const;
  std::vector<std::u16string> ao_Patterns() const;
  bool b_FolderItem(LRESULT i_Item) const { return i_Item >= 0 && i_Item < m_i_FolderItems; }
  std::u16string o_ItemFolder(LRESULT i_Item) const;

  const st_FileRequest& m_ro_Request;
  HWND m_h_Dialog = nullptr;
  // Null without a hook, and also while the hook window is still being created; i_Notify then
  // answers 0.
  HWND m_h_Hook = nullptr;
  // An absolute, cleaned path once v_Navigate has run; empty before that.
  std::u16string m_o_Folder;
  std::vector<std::u16string> m_ao_Chain;          // the look-in list's folders, root first
  std::vector<std::u16string> m_ao_TypedPatterns;  // a pattern typed in the name field
  st_Listing m_o_Listing;
  LRESULT m_i_FolderItems = 0;  // the list's first items are folders ("../" included)
  // The error pf_Write gave, kept here because the dialog itself ends with 0, the same answer as a
  // cancel.
  DWORD m_n_Error = 0;
};

INT_PTR CT_FileDialogRun::si_Proc(HWND h_Dialog, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_INITDIALOG)
  {
    // The pointer is stored before v_Init runs, because the hook is created in there and may
    // already send CDM messages from its WM_INITDIALOG.
    SetWindowLongPtrW(h_Dialog, DWLP_USER, l);
    reinterpret_cast<CT_FileDialogRun*>(l)->v_Init(h_Dialog);
    return FALSE;  // the focus is set already
  }
  auto* pco_Run = reinterpret_cast<CT_FileDialogRun*>(GetWindowLongPtrW(h_Dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object yet and get the default handling.
  if (pco_Run == nullptr)
    return FALSE;
  if (n_Message == WM_COMMAND)
    return pco_Run->i_Command(LOWORD(w), HIWORD(w));
  if (n_Message == kn_InitDone)
  {
    pco_Run->i_Notify(CDN_INITDONE);
    return TRUE;
  }
  // The answer has to go through DWLP_MSGRESULT, since a dialog procedure's own return value only
  // says whether the message was handled. The init message, WM_USER + 90, lies below this range,
  // which starts at WM_USER + 100.
  if (n_Message >= CDM_GETSPEC && n_Message <= CDM_HIDECONTROL)
  {
    SetWindowLongPtrW(h_Dialog, DWLP_MSGRESULT, pco_Run->i_DialogMessage(n_Message, w, l));
    return TRUE;
  }
  return FALSE;
}

// The hook's own dialog: the hook gets the caller's record at
// WM_INITDIALOG and everything after it as it comes.
INT_PTR CT_FileDialogRun::si_HookProc(HWND h_Hook, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_INITDIALOG)
  {
    auto* pco_Run = reinterpret_cast<CT_FileDialogRun*>(l);
    // The object is kept in a window property, which leaves DWLP_USER of the hook's dialog free
    // for the caller's procedure.
    SetPropW(h_Hook, kqcuz_RunProp, pco_Run);
    l = reinterpret_cast<LPARAM>(pco_Run->m_ro_Request.pv_Record);
  }
  const auto* pco_Run = static_cast<const CT_FileDialogRun*>(GetPropW(h_Hook, kqcuz_RunProp));
  // Messages sent before WM_INITDIALOG are not passed on, so the hook's first message is the one
  // that carries the caller's record.
  if (pco_Run == nullptr)
    return FALSE;
  return static_cast<INT_PTR>(pco_Run->m_ro_Request.pf_Hook(h_Hook, n_Message, w, l));
}

void CT_FileDialogRun::v_Init(HWND h_Dialog)
{
  m_h_Dialog = h_Dialog;
  const st_FileRequest& ro = m_ro_Request;
  // The dialog's own texts speak the language of the caller's module.
  const HINSTANCE h_Texts = ro.h_Texts;
  const std::u16string o_Title =
    !ro.o_Title.empty() ? ro.o_Title : o_OwnText(h_Texts, ro.b_Save ? es_TextFileSaveTitle : es_TextFileOpenTitle);
  SetWindowTextW(h_Dialog, o_Title.c_str());
  const std::pair<int, et_OwnText> ao_Texts[] = {
    {stc4, es_TextFileLookIn},
    {stc3, es_TextFileName},
    {stc2, es_TextFileType},
    {chx1, es_TextFileReadOnly},
    {IDOK, ro.b_Save ? es_TextFileSave : es_TextFileOpen},
    {IDCANCEL, es_TextFileCancel},
    {pshHelp, es_TextFileHelp},
  };
  for (const auto& [i_Id, e_Text] : ao_Texts)
    SetDlgItemTextW(h_Dialog, i_Id, o_OwnText(h_Texts, e_Text).c_str());
  for (const st_FilterItem& ro_Item : ro.ao_Filters)
    SendDlgItemMessageW(h_Dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ro_Item.o_Description.c_str()));
  // The record counts filters from 1 and the combo from 0, so index 2 selects row 1. Zero or an
  // index past the last filter falls back to the first.
  const DWORD n_Index = ro.n_FilterIndex >= 1 && ro.n_FilterIndex <= ro.ao_Filters.size() ? ro.n_FilterIndex : 1;
  SendDlgItemMessageW(h_Dialog, cmb1, CB_SETCURSEL, n_Index - 1, 0);
  if ((ro.n_Flags & OFN_HIDEREADONLY) != 0)
    ShowWindow(GetDlgItem(h_Dialog, chx1), SW_HIDE);
  CheckDlgButton(h_Dialog, chx1, (ro.n_Flags & OFN_READONLY) != 0 ? BST_CHECKED : BST_UNCHECKED);
  if ((ro.n_Flags & OFN_SHOWHELP) == 0)
    ShowWindow(GetDlgItem(h_Dialog, pshHelp), SW_HIDE);

  // The folder: the initial file's own, else the initial folder, else the
  // current one.
  std::u16string o_Folder;
  std::u16string o_Name = ro.o_InitialFile;
  if (o_Name.find(u'/') != std::u16string::npos)
  {
    const QFileInfo o_Info(QString::fromStdU16String(o_Resolve(o_Name)));
    // When the folder of the initial file does not exist, the name field keeps the whole path as
    // given and the folder comes from the fallbacks below.
    if (o_Info.dir().exists())
    {
      o_Folder = o_Info.absolutePath().toStdU16String();
      o_Name = o_Info.fileName().toStdU16String();
    }
  }
  if (o_Folder.empty() && !ro.o_InitialDir.empty() &&
      QFileInfo(QString::fromStdU16String(o_Resolve(ro.o_InitialDir))).isDir())
    o_Folder = o_Resolve(ro.o_InitialDir);
  if (o_Folder.empty())
    o_Folder = QDir::currentPath().toStdU16String();
  SetDlgItemTextW(h_Dialog, edt1, o_Name.c_str());
  if (ro.pf_Hook != nullptr)
  {
    static const DLGTEMPLATE kso_Hook{WS_CHILD | DS_SETFONT, 0, 0, 0, 0, 0, nullptr, 8, u"DejaVu Sans", nullptr, 0};
    // The hook is created before the first v_Navigate so that it hears that CDN_FOLDERCHANGE too.
    // CDN_INITDONE is posted and therefore reaches it later, after the list has been filled.
    m_h_Hook = CreateDialogIndirectParamW(nullptr, &kso_Hook, h_Dialog, si_HookProc, reinterpret_cast<LPARAM>(this));
  }
  v_Navigate(o_Folder);
  PostMessageW(h_Dialog, kn_InitDone, 0, 0);
  SendMessageW(h_Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h_Dialog, edt1)), TRUE);
}

INT_PTR CT_FileDialogRun::i_Command(WORD n_Id, WORD n_Code)
{
  switch (n_Id)
  {
  case IDOK:
    v_Ok();
    return TRUE;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return TRUE;
  case pshHelp:
    i_Notify(CDN_HELP);
    return TRUE;
  case lst1:
  {
    // With extended selection several rows can be selected at once, so the caret, not the
    // selection, tells which row was double-clicked.
    const LRESULT i_Caret = SendDlgItemMessageW(m_h_Dialog, lst1, LB_GETCARETINDEX, 0, 0);
    if (n_Code == LBN_DBLCLK && b_FolderItem(i_Caret))
      v_Navigate(o_ItemFolder(i_Caret));
    else if (n_Code == LBN_DBLCLK)
      v_Ok();
    else if (n_Code == LBN_SELCHANGE)
    {
      v_SelectionToName();
      i_Notify(CDN_SELCHANGE);
    }
    return TRUE;
  }
  case cmb1:
    if (n_Code == CBN_SELCHANGE)
    {
      // A typed pattern takes precedence in ao_Patterns, so it must be dropped before relisting or
      // the newly chosen type would have no effect.
      m_ao_TypedPatterns.clear();
      v_Relist();
      i_Notify(CDN_TYPECHANGE);
    }
    return TRUE;
  case cmb2:
    if (n_Code == CBN_SELCHANGE)
    {
      const LRESULT i = SendDlgItemMessageW(m_h_Dialog, cmb2, CB_GETCURSEL, 0, 0);
      // The combo answers a negative index when nothing is selected. Rows were added in the order
      // of m_ao_Chain, so the row number is the index there.
      if (i >= 0 && static_cast<size_t>(i) < m_ao_Chain.size())
        v_Navigate(m_ao_Chain[static_cast<size_t>(i)]);
    }
    return TRUE;
  default:
    return FALSE;
  }
}

LRESULT CT_FileDialogRun::i_DialogMessage(UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case CDM_GETSPEC:
    return i_CopyOut(o_Text(GetDlgItem(m_h_Dialog, edt1)), w, l);
  case CDM_GETFILEPATH:
    return i_CopyOut(o_Resolve(o_Text(GetDlgItem(m_h_Dialog, edt1))), w, l);
  case CDM_GETFOLDERPATH:
    return i_CopyOut(m_o_Folder, w, l);
  case CDM_SETCONTROLTEXT:
    return SetDlgItemTextW(m_h_Dialog, static_cast<int>(w), reinterpret_cast<const WCHAR*>(l));
  case CDM_HIDECONTROL:
    if (const HWND h = GetDlgItem(m_h_Dialog, static_cast<int>(w)); h != nullptr)
      ShowWindow(h, SW_HIDE);
    return TRUE;
  default:
    return 0;
  }
}

// Turns a typed name into an absolute path by text alone, without asking whether it exists. In
// /usr, "share/../lib" becomes /usr/lib, "~/x" goes below the home folder, and a leading "/"
// ignores the current folder. At the root the join gives "//x", which cleanPath reduces to "/x".
std::u16string CT_FileDialogRun::o_Resolve(const std::u16string& o_Name) const
{
  QString o = QString::fromStdU16String(o_Name);
  if (o == u"~" || o.startsWith(u"~/"))
    o = QDir::homePath() + o.mid(1);
  else if (!o.startsWith(u'/'))
    o = QString::fromStdU16String(m_o_Folder) + u'/' + o;
  return QDir::cleanPath(o).toStdU16String();
}

DWORD CT_FileDialogRun::n_FilterIndex() const
{
  const LRESULT i = SendDlgItemMessageW(m_h_Dialog, cmb1, CB_GETCURSEL, 0, 0);
  // Answers the 1-based index the record uses; a combo without a selection, as with an empty
  // filter list, counts as 1.
  return i >= 0 ? static_cast<DWORD>(i + 1) : 1;
}

std::vector<std::u16string> CT_FileDialogRun::ao_Patterns() const
{
  // Typed patterns stay in force across folder changes until a type is chosen from the combo.
  if (!m_ao_TypedPatterns.empty())
    return m_ao_TypedPatterns;
  // The index is at least 1, so the subtraction below cannot wrap; the comparison covers a request
  // without filters, which yields an empty pattern list.
  const DWORD n = n_FilterIndex();
  return n <= m_ro_Request.ao_Filters.size() ? m_ro_Request.ao_Filters[n - 1].ao_Patterns
                                             : std::vector<std::u16string>();
}

std::u16string CT_FileDialogRun::o_ItemFolder(LRESULT i_Item) const
{
  // Valid for folder rows only, so callers test b_FolderItem first. Below the root, row 0 is "../"
  // and shifts the rest by one: in /usr row 1 is ao_Folders[0], while at the root row 0 is.
  const bool b_Up = m_o_Folder != u"/" && i_Item == 0;
  if (b_Up)
    return QFileInfo(QString::fromStdU16String(m_o_Folder)).absolutePath().toStdU16String();
  const size_t n = static_cast<size_t>(i_Item) - (m_o_Folder != u"/" ? 1 : 0);
  return o_Resolve(m_o_Listing.ao_Folders[n]);
}

void CT_FileDialogRun::v_Navigate(const std::u16string& o_Folder)
{
  // The argument may refer to an element of m_ao_Chain, as it does when a look-in row is chosen,
  // so it must be copied before the chain is cleared and not read afterwards.
  m_o_Folder = QDir::cleanPath(QString::fromStdU16String(o_Folder)).toStdU16String();
  // The look-in list: the root, then each folder down to this one, by name.
  m_ao_Chain.clear();
  const HWND h_LookIn = GetDlgItem(m_h_Dialog, cmb2);
  SendMessageW(h_LookIn, CB_RESETCONTENT, 0, 0);
  std::u16string o_Path;
  // For /usr/share the parts are "", "usr" and "share": the chain becomes "/", "/usr",
  // "/usr/share" and the combo shows "/", "usr", "share". The root alone splits into two empty
  // parts, and the second is skipped.
  for (const QString& o_Part : QString::fromStdU16String(m_o_Folder).split(u'/'))
  {
    if (!m_ao_Chain.empty() && o_Part.isEmpty())
      continue;
    o_Path = m_ao_Chain.empty() ? u"/" : (o_Path == u"/" ? o_Path : o_Path + u"/") + o_Part.toStdU16String();
    m_ao_Chain.push_back(o_Path);
    const std::u16string o_Shown = m_ao_Chain.size() == 1 ? u"/" : o_Part.toStdU16String();
    SendMessageW(h_LookIn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Shown.c_str()));
  }
  SendMessageW(h_LookIn, CB_SETCURSEL, m_ao_Chain.size() - 1, 0);
  // The list is refilled before the hook is told, so a hook that reads the folder or the list on
  // CDN_FOLDERCHANGE sees the new state.
  v_Relist();
  i_Notify(CDN_FOLDERCHANGE);
}

void CT_FileDialogRun::v_Relist()
{
  m_o_Listing = o_ListFolder(m_o_Folder, ao_Patterns());
  const HWND h_List = GetDlgItem(m_h_Dialog, lst1);
  SendMessageW(h_List, LB_RESETCONTENT, 0, 0);
  auto v_Add = [&](const std::u16string& o) {
    SendMessageW(h_List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
  };
  if (m_o_Folder != u"/")
    v_Add(u"../");
  for (const std::u16string& o : m_o_Listing.ao_Folders)
    v_Add(o + u"/");
  // Counted after the folders and before the files, this is the border b_FolderItem tests and the
  // offset that turns a row into an index of ao_Files.
  m_i_FolderItems = SendMessageW(h_List, LB_GETCOUNT, 0, 0);
  for (const std::u16string& o : m_o_Listing.ao_Files)
    v_Add(o);
}

void CT_FileDialogRun::v_SelectionToName()
{
  const HWND h_List = GetDlgItem(m_h_Dialog, lst1);
  std::vector<int> ai_Chosen;
  if ((m_ro_Request.n_Flags & OFN_ALLOWMULTISELECT) != 0)
  {
    // The count is an error value below zero if the list refuses the question, and the clamp keeps
    // that from becoming a huge size.
    ai_Chosen.resize(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(h_List, LB_GETSELCOUNT, 0, 0))));
    SendMessageW(h_List, LB_GETSELITEMS, ai_Chosen.size(), reinterpret_cast<LPARAM>(ai_Chosen.data()));
  }
  else if (const LRESULT i = SendMessageW(h_List, LB_GETCURSEL, 0, 0); i >= 0)
    ai_Chosen.push_back(static_cast<int>(i));
  std::vector<std::u16string> ao_Files;
  // Selected folders are passed over. With 3 folder rows, row 5 is ao_Files[2].
  for (int i : ai_Chosen)
    if (!b_FolderItem(i))
      ao_Files.push_back(m_o_Listing.ao_Files[static_cast<size_t>(i - m_i_FolderItems)]);
  // A selection of folders alone leaves the name field as it is, so a name typed for saving
  // survives browsing.
  if (ao_Files.empty())
    return;
  std::u16string o_Field = ao_Files.size() == 1 ? ao_Files[0] : std::u16string();
  // Several names are written as "a.txt" "b.txt", the form ao_QuotedNames takes apart again in
  // v_Ok.
  if (ao_Files.size() > 1)
    for (const std::u16string& o : ao_Files)
      o_Field += (o_Field.empty() ? u"\"" : u" \"") + o + u"\"";
  SetDlgItemTextW(m_h_Dialog, edt1, o_Field.c_str());
}

int CT_FileDialogRun::i_Ask(const std::u16string& o_Message, uint32_t n_Type) const
{
  return MessageBoxW(m_h_Dialog, o_Message.c_str(), o_Text(m_h_Dialog).c_str(), n_Type);
}

void CT_FileDialogRun::v_Ok()
{
  const st_FileRequest& ro = m_ro_Request;
  const std::u16string o_Field =
    QString::fromStdU16String(o_Text(GetDlgItem(m_h_Dialog, edt1))).trimmed().toStdU16String();
  // With no name given, Open acts on the list's caret row: a folder there is entered, and anything
  // else leaves the dialog open.
  if (o_Field.empty())
  {
    const LRESULT i_Caret = SendDlgItemMessageW(m_h_Dialog, lst1, LB_GETCARETINDEX, 0, 0);
    if (b_FolderItem(i_Caret))
      v_Navigate(o_ItemFolder(i_Caret));
    return;
  }
  // The field is split only if it contains a quote, so a single unquoted name with spaces, such as
  // my file.txt, stays one name even when several are allowed.
  const bool b_Multi = (ro.n_Flags & OFN_ALLOWMULTISELECT) != 0 && o_Field.find(u'"') != std::u16string::npos;
  std::vector<std::u16string> ao_Names = b_Multi ? ao_QuotedNames(o_Field) : std::vector<std::u16string>{o_Field};
  std::u16string o_Folder = m_o_Folder;
  if (ao_Names.size() == 1)
  {
    const QFileInfo o_Info(QString::fromStdU16String(o_Resolve(ao_Names[0])));
    if (o_Info.isDir())
    {
      // The field is emptied first, so the folder's name is not left to be resolved again inside
      // that folder on the next Open.
      SetDlgItemTextW(m_h_Dialog, edt1, u"");
      v_Navigate(o_Info.absoluteFilePath().toStdU16String());
      return;
    }
    std::u16string o_Name = o_Info.fileName().toStdU16String();
    o_Folder = o_Info.absolutePath().toStdU16String();
    if (o_Name.find_first_of(u"*?") != std::u16string::npos)
    {
      m_ao_TypedPatterns = ao_SplitPatterns(o_Name);
      if (QFileInfo(QString::fromStdU16String(o_Folder)).isDir())
        v_Navigate(o_Folder);
      else
        v_Relist();
      return;
    }
    // The name is the last path component, so a dot in a folder's name does not count as an
    // extension. With "*.log" chosen, "report" becomes "report.log" and "report.txt" is left
    // alone. An empty default extension still allows the pattern's one, but a null one turns this
    // step off.
    if (ro.b_HasDefExt && o_Name.find(u'.') == std::u16string::npos)
    {
      const std::vector<std::u16string> ao_Now = ao_Patterns();
      std::u16string o_Extension = ao_Now.empty() ? std::u16string() : o_PatternExtension(ao_Now[0]);
      if (o_Extension.empty())
        o_Extension = ro.o_DefExt;
      if (!o_Extension.empty())
        o_Name += u"." + o_Extension;
    }
    ao_Names = {o_Name};
  }
  else
    for (const std::u16string& o : ao_Names)
      if (o.find(u'/') != std::u16string::npos)
      {
        i_Ask(o + u"\nA name of several must be one in this folder.", MB_OK | MB_ICONWARNING);
        return;
      }
  if (!b_Check(o_Folder, ao_Names))
    return;
  // The record is written before CDN_FILEOK is sent, so the hook can read the finished result from
  // it.
  const DWORD n_Error = ro.pf_Write(
    st_FileChoice{o_Folder, ao_Names, n_FilterIndex(), IsDlgButtonChecked(m_h_Dialog, chx1) == BST_CHECKED});
  if (n_Error != 0)
  {
    // A failed write closes the dialog instead of asking again; i_RunFileDialog tells it from a
    // cancel by this stored error.
    m_n_Error = n_Error;
    EndDialog(m_h_Dialog, 0);
    return;
  }
  if (i_Notify(CDN_FILEOK) != 0)
    return;
  EndDialog(m_h_Dialog, 1);
}

// The flags' checks, each with its own message; false keeps the dialog.
bool CT_FileDialogRun::b_Check(const std::u16string& o_Folder, const std::vector<std::u16string>& ao_Names)
{
  const DWORD n_Flags = m_ro_Request.n_Flags;
  // Either flag requires the folder, so a wrong path is reported as such and not as a missing
  // file. Without them a missing folder passes.
  if ((n_Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 &&
      !QFileInfo(QString::fromStdU16String(o_Folder)).isDir())
  {
    i_Ask(o_Folder + u"\nThe folder does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
    return false;
  }
  const QDir o_Dir(QString::fromStdU16String(o_Folder));
  for (const std::u16string& o_Name : ao_Names)
  {
    const bool b_Exists = QFileInfo::exists(o_Dir.filePath(QString::fromStdU16String(o_Name)));
    if ((n_Flags & OFN_FILEMUSTEXIST) != 0 && !b_Exists)
    {
      i_Ask(o_Name + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
      return false;
    }
    // Asked once for each existing file when saving. Comparing with IDYES makes closing the
    // message box count as a refusal, and the first refusal ends the check.
    if (m_ro_Request.b_Save && (n_Flags & OFN_OVERWRITEPROMPT) != 0 && b_Exists &&
        i_Ask(o_Name + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
      return false;
  }
  return true;
}

LRESULT CT_FileDialogRun::i_Notify(UINT n_Code)
{
  // Zero is also the answer that lets CDN_FILEOK proceed, so a dialog without a hook, or whose
  // hook window is gone, accepts the choice.
  if (m_h_Hook == nullptr || !IsWindow(m_h_Hook))
    return 0;
  OFNOTIFYW so_Notify{};
  so_Notify.hdr = NMHDR{m_h_Dialog, 0, n_Code};
  // For the A calls the record is really an OPENFILENAMEA; the pointer is only carried through
  // here, never read. The notification lives on the stack, which suffices because SendMessageW
  // returns after the hook has handled it.
  so_Notify.lpOFN = static_cast<OPENFILENAMEW*>(m_ro_Request.pv_Record);
  so_Notify.pszFile = static_cast<WCHAR*>(m_ro_Request.pv_File);
  return SendMessageW(m_h_Hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&so_Notify));
}
}  // namespace

int i_RunFileDialog(const st_FileRequest& ro_Request, DWORD* pn_Error)
{
  // The shared template is constant, so the multiple-selection style is added to a copy. The copy
  // and the run object must stay alive until the modal call returns.
  std::vector<DLGITEMTEMPLATE> ao_Items(std::begin(kao_Items), std::end(kao_Items));
  if ((ro_Request.n_Flags & OFN_ALLOWMULTISELECT) != 0)
    for (DLGITEMTEMPLATE& ro : ao_Items)
      if (ro.id == lst1)
        ro.style |= LBS_EXTENDEDSEL;
  const DLGTEMPLATE so_Template{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                                0,
                                0,
                                0,
                                280,
                                170,
                                nullptr,
                                8,
                                u"DejaVu Sans",
                                ao_Items.data(),
                                static_cast<WORD>(ao_Items.size())};
  CT_FileDialogRun o_Run(ro_Request);
  const INT_PTR i_Answer = DialogBoxIndirectParamW(nullptr, &so_Template, ro_Request.h_Owner, CT_FileDialogRun::si_Proc,
                                                   reinterpret_cast<LPARAM>(&o_Run));
  // Answers 1 for a choice, 0 for a cancel and -1 for a failure. The caller's error is written
  // only on -1, so after a cancel it keeps the value it had.
  if (i_Answer < 0 || o_Run.n_Error() != 0)
  {
    *pn_Error = i_Answer < 0 ? CDERR_DIALOGFAILURE : o_Run.n_Error();
    return -1;
  }
  return i_Answer > 0 ? 1 : 0;
}
}  // namespace qlx_win32
