// The dialog base's list, font, help, position and drop helpers (Dialog.h).
#include "Foundation/Interface/Dialog.h"

#include "Foundation/Interface/DialogInt.h"

#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

namespace dialog_int
{
// The sign is stepped over first, then digits are gathered up to the first other character:
// "-12ab" gives 1, then 12, and -12 at the end. A text without leading digits, such as "abc" or a
// lone "-", gives 0.
st_Number so_ParseLeading(std::u16string_view o_Text)
{
  st_Number so;
  // Compared before the cut to 15 characters. The flag is what tells a typed 0 from a text without
  // a number, since both leave i_Value at 0; "00" does not set it.
  so.b_IsZeroText = o_Text == u"0";
  o_Text = o_Text.substr(0, 15);
  size_t n = 0;
  const bool b_Negative = !o_Text.empty() && o_Text[0] == u'-';
  if (!o_Text.empty() && (o_Text[0] == u'-' || o_Text[0] == u'+'))
    n = 1;
  for (; n < o_Text.size() && o_Text[n] >= u'0' && o_Text[n] <= u'9'; ++n)
    so.i_Value = so.i_Value * 10 + (o_Text[n] - u'0');
  if (b_Negative)
    so.i_Value = -so.i_Value;
  return so;
}

std::u16string so_ControlText(HWND h_Dialog, int i_Id)
{
  // Room for 15 characters and the closing NUL; GetDlgItemTextW cuts a longer text to fit. The
  // zeroed array makes a failed read come out as an empty text.
  WCHAR au_Text[16] = {};
  GetDlgItemTextW(h_Dialog, i_Id, au_Text, 16);
  return std::u16string(reinterpret_cast<const char16_t*>(au_Text));
}

std::u16string so_ListText(HWND h_Dialog, int i_Id, unsigned n_Index)
{
  // LB_ERR is negative, so a bad index ends here and never becomes a huge size_t below.
  const LRESULT i_Length = SendDlgItemMessageW(h_Dialog, i_Id, LB_GETTEXTLEN, n_Index, 0);
  if (i_Length < 0)
    return {};
  // LB_GETTEXT also writes a closing NUL, which lands on the string's own terminator just past its
  // last character.
  std::u16string o_Text(static_cast<size_t>(i_Length), u'\0');
  const LRESULT i_Got =
    SendDlgItemMessageW(h_Dialog, i_Id, LB_GETTEXT, n_Index, reinterpret_cast<LPARAM>(o_Text.data()));
  // LB_GETTEXTLEN may report more than the text's real length, so the string is cut to what
  // LB_GETTEXT copied.
  o_Text.resize(i_Got < 0 ? 0 : std::min(o_Text.size(), static_cast<size_t>(i_Got)));
  return o_Text;
}

// Items are read and compared one by one because LB_FINDSTRINGEXACT ignores case. A failed count
// is negative and gives false.
bool sb_ListHolds(HWND h_Dialog, int i_Id, std::u16string_view o_Text)
{
  const LRESULT i_Count = SendDlgItemMessageW(h_Dialog, i_Id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
    if (so_ListText(h_Dialog, i_Id, static_cast<unsigned>(i)) == o_Text)
      return true;
  return false;
}
}  // namespace dialog_int

LRESULT CT_Dialog::n_Send(int i_Id, UINT n_Message, WPARAM w, LPARAM l) const
{
  return SendDlgItemMessageW(m_h_Dialog, i_Id, n_Message, w, l);
}

LRESULT CT_Dialog::n_Command(unsigned n_Id, unsigned n_NotifyCode)
{
  // SendMessageW returns only after the dialog has handled the command. Both numbers are cut to 16
  // bits to fit one WPARAM.
  return SendMessageW(m_h_Dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(n_Id), static_cast<WORD>(n_NotifyCode)),
                      reinterpret_cast<LPARAM>(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id))));
}

void CT_Dialog::v_SetDefaultButton(int i_Id)
{
  // The old default button gets its plain style back before the new one is set; otherwise two
  // buttons could show the default border. Restyling first also keeps the call right when i_Id is
  // already the default.
  const LRESULT i_Old = SendMessageW(m_h_Dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(static_cast<uintptr_t>(i_Old)) == DC_HASDEFID)
    n_Send(LOWORD(static_cast<uintptr_t>(i_Old)), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageW(m_h_Dialog, DM_SETDEFID, static_cast<WPARAM>(i_Id), 0);
  n_Send(i_Id, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void CT_Dialog::v_SetFocus(unsigned n_Id)
{
  SetFocus(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)));
}

void CT_Dialog::v_Select(unsigned n_Id)
{
  n_Send(static_cast<int>(n_Id), EM_SETSEL, 0, -1);
  v_SetFocus(n_Id);
}

void CT_Dialog::v_SetCurSel(unsigned n_Id, unsigned n_Index)
{
  const LRESULT i_Count = n_Send(static_cast<int>(n_Id), LB_GETCOUNT, 0, 0);
  // With three items an index of 9 becomes 2. An empty list or a failed count gives 0, and the
  // notification below is still sent.
  const unsigned n_Last = i_Count > 0 ? static_cast<unsigned>(i_Count - 1) : 0;
  n_Send(static_cast<int>(n_Id), LB_SETCURSEL, std::min(n_Index, n_Last), 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE by itself, so the dialog is told here.
  n_Command(n_Id, LBN_SELCHANGE);
}

unsigned CT_Dialog::n_LBAddString(unsigned n_Id, const CT_String* pcco_Text, uintptr_t n_Data)
{
  CT_UString o_Text;
  o_Text.v_Set(pcco_Text);
  // In a sorted list box the new item may land anywhere, so the data must go to the index returned
  // here, not to the last item.
  const LRESULT i_Index =
    n_Send(static_cast<int>(n_Id), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Text.qcuz_GetString()));
  if (i_Index >= 0)
    n_Send(static_cast<int>(n_Id), LB_SETITEMDATA, static_cast<WPARAM>(i_Index), static_cast<LPARAM>(n_Data));
  // A failed add returns the negative list-box code as a large unsigned number: LB_ERR becomes
  // 0xFFFFFFFF.
  return static_cast<unsigned>(i_Index);
}

void CT_Dialog::v_GetListText(CT_UString* pco_Out, int i_Id, unsigned n_Index) const
{
  *pco_Out = dialog_int::so_ListText(m_h_Dialog, i_Id, n_Index);
}

void CT_Dialog::v_Map2ListBox(const CT_StringOrdinalMap* pcco_Map, int i_Id)
{
  n_Send(i_Id, LB_RESETCONTENT, 0, 0);
  // Ordinals start at 1. The item data ties each text to its ordinal even where the list box
  // sorts; only the low 16 bits are stored.
  for (unsigned n = 1; n <= pcco_Map->n_GetCount(); ++n)
    n_LBAddString(static_cast<unsigned>(i_Id), pcco_Map->pcco_Get(n), n & 0xFFFF);
}

void CT_Dialog::v_ListBox2Map(CT_StringOrdinalMap* pco_Map, int i_Id) const
{
  pco_Map->v_Set(8);
  const LRESULT i_Count = n_Send(i_Id, LB_GETCOUNT, 0, 0);
  // Only the texts are read, in list order; the ordinals that v_Map2ListBox put in the item data
  // are not used.
  for (LRESULT i = 0; i < i_Count; ++i)
    pco_Map->v_Insert(dialog_int::so_ListText(m_h_Dialog, i_Id, static_cast<unsigned>(i)));
}

uint64_t CT_Dialog::n_GetFilesSize(unsigned n_ListId) const
{
  uint64_t n_Sum = 0;
  const int i_Id = static_cast<int>(n_ListId);
  const LRESULT i_Count = n_Send(i_Id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    const CT_UString o_Path(dialog_int::so_ListText(m_h_Dialog, i_Id, static_cast<unsigned>(i)));
    uint64_t n_Size = 0;
    // A pending error counts as failure even when the size was read, and the partial sum is
    // dropped. An empty list gives 0 as well, so only the error manager tells the two apart.
    if (!CT_FileSystem::sb_GetSize(o_Path, &n_Size) || CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return 0;
    }
    n_Sum += n_Size;
  }
  return n_Sum;
}

void CT_Dialog::sv_SetHelpFileName(const char* qccz_Name)
{
  sco_HelpFileName = CT_UString(qccz_Name != nullptr ? qccz_Name : "");
}

void CT_Dialog::v_Help(unsigned n_Context) const
{
  QLX_ShowHelp(m_h_Dialog, reinterpret_cast<const WCHAR*>(sco_HelpFileName.qcuz_GetString()), HELP_CONTEXT, n_Context);
}

void CT_Dialog::v_SetFont(HFONT h_Font)
{
  sv_SetFont(m_h_Dialog, h_Font);
}

void CT_Dialog::sv_SetFont(HWND h_Window, HFONT h_Font)
{
  // The enumeration also reaches children of children, but h_Window itself gets no message.
  // Controls do not take ownership of the font, so the caller must keep it alive while they use
  // it.
  EnumChildWindows(
    h_Window,
    [](HWND h_Child, LPARAM l) -> BOOL {
      SendMessageW(h_Child, WM_SETFONT, static_cast<WPARAM>(l), TRUE);
      return TRUE;
    },
    reinterpret_cast<LPARAM>(h_Font));
}

// The target must outlive the enumeration, as only its address travels in i_Param. Returning 1
// asks for the next font; 0 would stop.
int CT_Dialog::sb_FillFontListBox(const LOGFONTW* pso_Font, const TEXTMETRICW*, DWORD, LPARAM i_Param)
{
  const auto* pso = reinterpret_cast<const st_FontListTarget*>(i_Param);
  SendDlgItemMessageW(pso->h_Dialog, pso->i_Id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pso_Font->lfFaceName));
  return 1;
}

int CT_Dialog::sb_FillFontComboBox(const LOGFONTW* pso_Font, const TEXTMETRICW*, DWORD, LPARAM i_Param)
{
  const auto* pso = reinterpret_cast<const st_FontListTarget*>(i_Param);
  SendDlgItemMessageW(pso->h_Dialog, pso->i_Id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pso_Font->lfFaceName));
  return 1;
}

void CT_Dialog::sv_CenterDialog(HWND h_Window, HWND h_Over)
{
  RECT so_Window{}, so_Over{}, so_Desktop{};
  GetWindowRect(h_Window, &so_Window);
  GetWindowRect(GetDesktopWindow(), &so_Desktop);
  // Without a usable window to centre over, the desktop takes its place.
  if (h_Over == nullptr || !GetWindowRect(h_Over, &so_Over))
    so_Over = so_Desktop;
  const int i_Width = so_Window.right - so_Window.left;
  const int i_Height = so_Window.bottom - so_Window.top;
  // Half of the spare width is added to the left edge: over a window from 100 to 900, a dialog 300
  // wide starts at 100 + (800 - 300) / 2 = 350.
  int x = std::max(0, so_Over.left + (so_Over.right - so_Over.left - i_Width) / 2);
  int y = std::max(0, so_Over.top + (so_Over.bottom - so_Over.top - i_Height) / 2);
  if (x + i_Width > so_Desktop.right)
    x = so_Desktop.right - i_Width;
  if (y + i_Height > so_Desktop.bottom)
    y = so_Desktop.bottom - i_Height;
  // The flags leave size, stacking order and activation alone, so the two zeros are ignored.
  SetWindowPos(h_Window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CT_Dialog::v_EnableDragAndDrop(unsigned n_ListId)
{
  // One list at a time: a later call replaces the earlier id. The dialog window is what accepts
  // files, so WM_DROPFILES arrives there and not at the list box.
  m_n_DropListId = n_ListId;
  DragAcceptFiles(m_h_Dialog, TRUE);
}
