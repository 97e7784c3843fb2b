// The property-sheet engine: the sheet's own dialog, pages made on first
// show, the PSN_* conversation with the pages and the PSM_* messages.
#include "Platform/Win32/Dialog/PropertySheet.h"

#include "Platform/Win32/Dialog/DialogInt.h"
#include "Platform/Win32/OwnTexts.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Runs tabbed dialogs: PropertySheetW gathers the pages, and a CT_Sheet builds a dialog with a tab
// control and a row of buttons around them. Each page is a child dialog made when it is first
// shown; tab clicks, keys and PSM_* messages all end in v_Show, mostly after the current page has
// agreed to be left. OK and Apply ask the pages in turn, and one refusal keeps the sheet open. The
// sheet object lives in the window's DWLP_USER word and dies with the window, so code outside it
// must test the window before using the object. The struct here is what a page handle points to.
struct st_PropSheetPage
{
  // The page's own copy of the caller's record; callbacks and the page's WM_INITDIALOG get its
  // address.
  PROPSHEETPAGEW o_Record{};
  std::u16string o_Title;
  // The page's template: the record's own, or the one read from the module.
  const DLGTEMPLATE* pso_Template = nullptr;
  // Null for PSP_DLGINDIRECT. Held by pointer because the template points into itself and cannot
  // be moved.
  std::unique_ptr<qlx_win32::st_ResourceTemplate> pso_FromResource;
};

namespace qlx_win32
{
namespace
{
// Layout in dialog units: the pages sit in the tab control's body, the
// buttons in a row under it at the right.
constexpr short kn_Margin = 4;
// Height allowed for one row of tabs; v_MakeRoomForTabs corrects it when the tabs need more.
constexpr short kn_TabHead = 14;
constexpr short kn_ButtonCx = 50;
constexpr short kn_ButtonCy = 14;

// Null with the last error set for a record without a usable template.
HPROPSHEETPAGE h_Copy(const PROPSHEETPAGEW& ro_Page)
{
  // With PSP_DLGINDIRECT only the pointer to the template is kept, so the caller's template must
  // outlive the page.
  const bool b_Indirect = (ro_Page.dwFlags & PSP_DLGINDIRECT) != 0;
  if ((b_Indirect ? static_cast<const void*>(ro_Page.pResource) : ro_Page.pszTemplate) == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pso = std::make_unique<st_PropSheetPage>();
  pso->o_Record = ro_Page;
  if (b_Indirect)
    pso->pso_Template = ro_Page.pResource;
  else
  {
    pso->pso_FromResource = std::make_unique<st_ResourceTemplate>();
    // The error is the one the loader set; the half-made page is freed by its unique_ptr.
    if (!b_LoadDialogResource(ro_Page.hInstance, ro_Page.pszTemplate, pso->pso_FromResource.get()))
      return nullptr;
    pso->pso_Template = &pso->pso_FromResource->so_Template;
    // The name is the caller's; the record keeps no pointer to it.
    pso->o_Record.pszTemplate = nullptr;
  }
  // The tab's text is the record's title if PSP_USETITLE asks for it, else the template's caption,
  // else empty. It is copied, so the tab does not depend on the caller's memory.
  if ((ro_Page.dwFlags & PSP_USETITLE) != 0 && ro_Page.pszTitle != nullptr)
    pso->o_Title = ro_Page.pszTitle;
  else if (pso->pso_Template->title != nullptr)
    pso->o_Title = pso->pso_Template->title;
  // From here the caller owns the page, until DestroyPropertySheetPage or a sheet deletes it.
  return pso.release();
}

// One running sheet: its pages, its window and the page shown. It is made on the heap and handed
// to its dialog through WM_INITDIALOG; si_Proc deletes it at WM_NCDESTROY.
class CT_Sheet
{
public:
  struct st_Page
  {
    HPROPSHEETPAGE h_Page = nullptr;
    // Null until the page is first shown. Such a page gets no notifications, and i_Notify answers
    // 0 for it.
    HWND h_Window = nullptr;
    // Set and cleared by PSM_CHANGED and PSM_UNCHANGED, cleared for all pages by a successful
    // apply; Apply is enabled while any page has it.
    bool b_Changed = false;
  };

  // The header is copied as it is, so its pointers are still the caller's; the caption is read
  // only in h_Create. The page handles belong to the sheet from now on.
  CT_Sheet(const PROPSHEETHEADERW& ro_Header, std::vector<HPROPSHEETPAGE> ah_Pages) : m_o_Header(ro_Header)
  {
    for (HPROPSHEETPAGE h : ah_Pages)
      m_ao_Pages.push_back(st_Page{h, nullptr, false});
  }
  ~CT_Sheet()
  {
    for (st_Page& ro : m_ao_Pages)
    {
      // The release callback runs before the delete, as it gets the address of the record inside
      // the page. It also runs for pages that were never shown.
      PROPSHEETPAGEW& ro_Record = ro.h_Page->o_Record;
      if ((ro_Record.dwFlags & PSP_USECALLBACK) != 0 && ro_Record.pfnCallback != nullptr)
        ro_Record.pfnCallback(nullptr, PSPCB_RELEASE, &ro_Record);
      delete ro.h_Page;
    }
  }

  HWND h_Create();
  bool b_Ended() const { return m_b_Ended; }
  // 1 once any apply went through, even if the sheet was cancelled later.
  INT_PTR i_Result() const { return m_b_Applied ? 1 : 0; }
  static INT_PTR CALLBACK si_Proc(HWND h_Sheet, UINT n_Message, WPARAM w, LPARAM l);
  bool b_Message(MSG* pso_Msg);
  void v_FocusPage() const;

private:
  void v_Init(HWND h_Sheet);
  void v_MakeRoomForTabs();
  INT_PTR i_Command(int i_Id);
  LRESULT i_SheetMessage(UINT n_Message, WPARAM w, LPARAM l);
  LRESULT i_Notify(size_t n_Page, UINT n_Code, LPARAM l = 0) const;
  bool b_Make(size_t n_Page);
  void v_Show(size_t n_Page);
  bool b_Leave() const;
  bool b_Select(size_t n_Page);
  bool b_Apply(bool b_Ok);
  void v_UpdateApply() const;
  st_Page* pso_PageOf(HWND h_Page);

  PROPSHEETHEADERW m_o_Header;
  std::vector<st_Page> m_ao_Pages;
  HWND m_h_Sheet = nullptr;
  HWND m_h_Tab = nullptr;
  // SIZE_MAX stands for no page yet; it fails every "less than size" test, so no separate flag is
  // needed.
  size_t m_n_Current = SIZE_MAX;
  // Top left corner of the pages in pixels, in the sheet's client area.
  POINT m_so_PageAt{};
  // Set when OK or Cancel ends the sheet; the modal loop watches it, since the window itself is
  // still there then.
  bool m_b_Ended = false;
  bool m_b_Applied = false;
};

// Works out the layout in dialog units, builds a template in memory and makes the dialog from it.
// The pages must not be empty, as the first one gives the font.
HWND CT_Sheet::h_Create()
{
  // The sheet is as large as its largest page, in the first page's font.
  const DLGTEMPLATE& ro_First = *m_ao_Pages.front().h_Page->pso_Template;
  short n_Cx = 0;
  short n_Cy = 0;
  for (const st_Page& ro : m_ao_Pages)
  {
    n_Cx = std::max(n_Cx, ro.h_Page->pso_Template->cx);
    n_Cy = std::max(n_Cy, ro.h_Page->pso_Template->cy);
  }
  const bool b_Apply = (m_o_Header.dwFlags & PSH_NOAPPLYNOW) == 0;
  const bool b_Help = (m_o_Header.dwFlags & PSH_HASHELP) != 0;
  const short n_Buttons = static_cast<short>(2 + (b_Apply ? 1 : 0) + (b_Help ? 1 : 0));
  const short n_TabCx = static_cast<short>(n_Cx + 2 * kn_Margin);
  const short n_TabCy = static_cast<short>(n_Cy + kn_TabHead + 2 * kn_Margin);
  // Wide enough for the tabs and for the buttons. A 200 by 100 page with three buttons gives a tab
  // control of 208 by 122, a width of max(216, 166) = 216, buttons at y 130 and a height of 148.
  const short n_SheetCx =
    static_cast<short>(std::max<int>(n_TabCx + 2 * kn_Margin, n_Buttons * (kn_ButtonCx + kn_Margin) + kn_Margin));
  const short n_ButtonY = static_cast<short>(kn_Margin + n_TabCy + kn_Margin);
  const short n_SheetCy = static_cast<short>(n_ButtonY + kn_ButtonCy + kn_Margin);
  std::vector<DLGITEMTEMPLATE> ao_Items;
  ao_Items.push_back({WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, kn_Margin, kn_Margin, n_TabCx, n_TabCy,
                      static_cast<WORD>(ID_PSTAB), WC_TABCONTROLW, nullptr});
  // Buttons run from here to the right and end one margin before the edge: with width 216 and
  // three buttons they start at 54, 108 and 162, and the last ends at 212.
  short n_X = static_cast<short>(n_SheetCx - n_Buttons * (kn_ButtonCx + kn_Margin));
  // The buttons speak the language of the module the sheet comes from.
  std::vector<std::u16string> ao_Texts;
  // Room for all four possible buttons up front. The items keep c_str() pointers into these
  // strings, and a vector that grew would move them.
  ao_Texts.reserve(4);
  auto v_Button = [&](int i_Id, et_OwnText e_Text, DWORD n_Style) {
    ao_Texts.push_back(o_OwnText(m_o_Header.hInstance, e_Text));
    ao_Items.push_back({WS_VISIBLE | WS_TABSTOP | n_Style, 0, n_X, n_ButtonY, kn_ButtonCx, kn_ButtonCy,
                        static_cast<WORD>(i_Id), WC_BUTTON, ao_Texts.back().c_str()});
    n_X = static_cast<short>(n_X + kn_ButtonCx + kn_Margin);
  };
  // The order of these calls is both the order on the screen and the Tab order.
  v_Button(IDOK, es_TextSheetOk, BS_DEFPUSHBUTTON);
  v_Button(IDCANCEL, es_TextSheetCancel, BS_PUSHBUTTON);
  // Apply starts disabled, as no page has reported a change yet.
  if (b_Apply)
    v_Button(ID_APPLY_NOW, es_TextSheetApply, BS_PUSHBUTTON | WS_DISABLED);
  if (b_Help)
    v_Button(IDHELP, es_TextSheetHelp, BS_PUSHBUTTON);
  std::u16string o_Caption = m_o_Header.pszCaption != nullptr ? m_o_Header.pszCaption : u"";
  if ((m_o_Header.dwFlags & PSH_PROPTITLE) != 0)
    o_Caption = u"Properties for " + o_Caption;
  // Point size and typeface mean something only with DS_SETFONT, so the flag is taken over from
  // the first page together with them.
  const bool b_Font = (ro_First.style & DS_SETFONT) != 0;
  const DLGTEMPLATE so_Template{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER |
                                  (b_Font ? DS_SETFONT : 0),
                                WS_EX_CONTROLPARENT,
                                0,
                                0,
                                n_SheetCx,
                                n_SheetCy,
                                o_Caption.c_str(),
                                ro_First.pointsize,
                                ro_First.typeface,
                                ao_Items.data(),
                                static_cast<WORD>(ao_Items.size())};
  // This object travels as the init parameter and reaches si_Proc as lParam of WM_INITDIALOG.
  return CreateDialogIndirectParamW(m_o_Header.hInstance, &so_Template, m_o_Header.hwndParent, si_Proc,
                                    reinterpret_cast<LPARAM>(this));
}

INT_PTR CT_Sheet::si_Proc(HWND h_Sheet, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_INITDIALOG)
  {
    // Stored before v_Init, because making and showing the first page can already send messages
    // that come back to this procedure.
    SetWindowLongPtrW(h_Sheet, DWLP_USER, l);
    reinterpret_cast<CT_Sheet*>(l)->v_Init(h_Sheet);
    // FALSE keeps the dialog manager from focusing the first tab stop, the tab control; the focus
    // belongs in the page.
    return FALSE;
  }
  // Null before WM_INITDIALOG and again after WM_NCDESTROY; such messages are left to the dialog
  // manager.
  auto* pco = reinterpret_cast<CT_Sheet*>(GetWindowLongPtrW(h_Sheet, DWLP_USER));
  if (pco == nullptr)
    return FALSE;
  switch (n_Message)
  {
  case WM_COMMAND:
    return HIWORD(w) == BN_CLICKED ? pco->i_Command(LOWORD(w)) : FALSE;
  case WM_NOTIFY:
  {
    const auto* pso_Header = reinterpret_cast<const NMHDR*>(l);
    if (pso_Header->hwndFrom != pco->m_h_Tab)
      return FALSE;
    // TRUE as the result forbids the change of tab, so the page's consent is turned round. The
    // result goes through DWLP_MSGRESULT, as the return value only says that the message was
    // handled.
    if (pso_Header->code == TCN_SELCHANGING)
      SetWindowLongPtrW(h_Sheet, DWLP_MSGRESULT, pco->b_Leave() ? FALSE : TRUE);
    else if (pso_Header->code == TCN_SELCHANGE)
      if (const LRESULT i = SendMessageW(pco->m_h_Tab, TCM_GETCURSEL, 0, 0); i >= 0)
        pco->v_Show(static_cast<size_t>(i));
    return TRUE;
  }
  case WM_NCDESTROY:
    // The word is cleared before the delete, so that a later message cannot reach the dead object.
    SetWindowLongPtrW(h_Sheet, DWLP_USER, 0);
    delete pco;
    return FALSE;
  default:
    if (n_Message >= PSM_SETCURSEL && n_Message <= PSM_SETTITLEW)
    {
      SetWindowLongPtrW(h_Sheet, DWLP_MSGRESULT, pco->i_SheetMessage(n_Message, w, l));
      return TRUE;
    }
    return FALSE;
  }
}

// The order matters: the tabs go in before their rows are measured, and the page position is
// settled before v_Show makes the first page there.
void CT_Sheet::v_Init(HWND h_Sheet)
{
  m_h_Sheet = h_Sheet;
  m_h_Tab = GetDlgItem(h_Sheet, ID_PSTAB);
  for (size_t i = 0; i < m_ao_Pages.size(); ++i)
  {
    TCITEMW so_Item{};
    so_Item.mask = TCIF_TEXT;
    so_Item.pszText = m_ao_Pages[i].h_Page->o_Title.data();
    SendMessageW(m_h_Tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&so_Item));
  }
  // The corner of the tab body, 8 by 22 dialog units. With base units of 8 and 16 this maps to 8 *
  // 8 / 4 = 16 and 22 * 16 / 8 = 44 pixels.
  RECT so_Page{2 * kn_Margin, kn_Margin + kn_TabHead + kn_Margin, 0, 0};
  MapDialogRect(h_Sheet, &so_Page);
  m_so_PageAt = POINT{so_Page.left, so_Page.top};
  v_MakeRoomForTabs();
  // The callback sees the finished sheet with its tabs, but before any page exists.
  if ((m_o_Header.dwFlags & PSH_USECALLBACK) != 0 && m_o_Header.pfnCallback != nullptr)
    m_o_Header.pfnCallback(h_Sheet, PSCB_INITIALIZED, 0);
  // A start page beyond the last one falls back to the first.
  v_Show(m_o_Header.nStartPage < m_ao_Pages.size() ? m_o_Header.nStartPage : 0);
}

// Tabs that wrap into more rows than the head was made for push the pages,
// the buttons and the sheet's bottom down by what the rows take more; the
// sheet moves up by as much as it can without leaving the work area.
void CT_Sheet::v_MakeRoomForTabs()
{
  RECT so_Tab{};
  GetWindowRect(m_h_Tab, &so_Tab);
  POINT so_TabAt{so_Tab.left, so_Tab.top};
  ScreenToClient(m_h_Sheet, &so_TabAt);
  // The tab control's whole area goes in, and TCM_ADJUSTRECT with FALSE shrinks it to the part
  // left for pages, below however many rows there are.
  RECT so_Area{0, 0, so_Tab.right - so_Tab.left, so_Tab.bottom - so_Tab.top};
  SendMessageW(m_h_Tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&so_Area));
  // With the tab control at y 8, its body starting 48 pixels down and the pages planned at 44, 8 +
  // 48 - 44 = 12 pixels are missing. Zero or less means the planned head is enough, and nothing
  // shrinks.
  const int i_More = so_TabAt.y + so_Area.top - m_so_PageAt.y;
  if (i_More <= 0)
    return;
  m_so_PageAt.y += i_More;
  SetWindowPos(m_h_Tab, nullptr, 0, 0, so_Tab.right - so_Tab.left, so_Tab.bottom - so_Tab.top + i_More,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Apply and Help may not exist, so each id is looked up and a missing one skipped.
  for (const int i_Id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
    if (const HWND h_Button = GetDlgItem(m_h_Sheet, i_Id); h_Button != nullptr)
    {
      RECT so{};
      GetWindowRect(h_Button, &so);
      POINT so_At{so.left, so.top};
      ScreenToClient(m_h_Sheet, &so_At);
      SetWindowPos(h_Button, nullptr, so_At.x, so_At.y + i_More, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  RECT so_Sheet{};
  GetWindowRect(m_h_Sheet, &so_Sheet);
  RECT so_Work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Work, 0);
  const int i_Height = so_Sheet.bottom - so_Sheet.top + i_More;
  // With a work area from 0 to 1000, a sheet at 700 that is now 320 high moves up to 680. One
  // higher than the work area starts at its top, so the caption stays in reach.
  const int i_Top = std::max<int>(so_Work.top, std::min<int>(so_Sheet.top, so_Work.bottom - i_Height));
  SetWindowPos(m_h_Sheet, nullptr, so_Sheet.left, i_Top, so_Sheet.right - so_Sheet.left, i_Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CT_Sheet::i_Notify(size_t n_Page, UINT n_Code, LPARAM l) const
{
  // A page that was never made, or an index with no page, answers 0, which the callers read as no
  // objection.
  const HWND h_Page = n_Page < m_ao_Pages.size() ? m_ao_Pages[n_Page].h_Window : nullptr;
  if (h_Page == nullptr)
    return 0;
  // The notification comes from the sheet's window; l carries the extra value, for PSN_APPLY
  // whether OK was pressed. The page's answer is what SendMessageW returns.
  PSHNOTIFY so_Notify{NMHDR{m_h_Sheet, 0, n_Code}, l};
  return SendMessageW(h_Page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&so_Notify));
}

// Makes the page's window on first use and reports whether it exists. After a failure h_Window
// stays null, so the next attempt to show the page tries again.
bool CT_Sheet::b_Make(size_t n_Page)
{
  st_Page& ro = m_ao_Pages[n_Page];
  if (ro.h_Window != nullptr)
    return true;
  PROPSHEETPAGEW& ro_Record = ro.h_Page->o_Record;
  // A callback that answers 0 refuses the page, and no window is made.
  if ((ro_Record.dwFlags & PSP_USECALLBACK) != 0 && ro_Record.pfnCallback != nullptr &&
      ro_Record.pfnCallback(nullptr, PSPCB_CREATE, &ro_Record) == 0)
    return false;
  // The page's template as a child of the sheet: no frame, no caption.
  DLGTEMPLATE so_Child = *ro.h_Page->pso_Template;
  // WS_VISIBLE goes too: the page appears only when v_Show shows it, after it has been moved into
  // place and told that it is active. DS_CENTER would move it away from the tab body.
  so_Child.style = (so_Child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                       DS_MODALFRAME | DS_CENTER)) |
                   WS_CHILD;
  so_Child.dwExtendedStyle |= WS_EX_CONTROLPARENT;
  so_Child.x = 0;
  so_Child.y = 0;
  // The page's dialog procedure gets the address of the sheet's copy of the record, which stays
  // put until the sheet is deleted.
  ro.h_Window = CreateDialogIndirectParamW(ro_Record.hInstance, &so_Child, m_h_Sheet, ro_Record.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&ro_Record));
  if (ro.h_Window == nullptr)
    return false;
  // Placed in pixels afterwards, as the position may include the room made for extra rows of tabs,
  // which the template's dialog units do not know.
  SetWindowPos(ro.h_Window, nullptr, m_so_PageAt.x, m_so_PageAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Switches pages without asking the old one; callers that need its consent get it first through
// b_Leave.
void CT_Sheet::v_Show(size_t n_Page)
{
  if (n_Page >= m_ao_Pages.size() || n_Page == m_n_Current || !b_Make(n_Page))
  {
    // The tab shows the page that is shown.
    SendMessageW(m_h_Tab, TCM_SETCURSEL, m_n_Current, 0);
    return;
  }
  const size_t n_Old = m_n_Current;
  // Changed before PSN_SETACTIVE goes out, so a page that asks for the current page during it gets
  // its own window.
  m_n_Current = n_Page;
  i_Notify(n_Page, PSN_SETACTIVE);
  if (n_Old < m_ao_Pages.size() && m_ao_Pages[n_Old].h_Window != nullptr)
    ShowWindow(m_ao_Pages[n_Old].h_Window, SW_HIDE);
  ShowWindow(m_ao_Pages[n_Page].h_Window, SW_SHOW);
  // Brings the tab in line when the change came from a key or a message; TCM_SETCURSEL sends no
  // notifications, so this does not start another change.
  SendMessageW(m_h_Tab, TCM_SETCURSEL, n_Page, 0);
  // Help follows the page shown and is enabled only for one with PSP_HASHELP.
  if (const HWND h_Help = GetDlgItem(m_h_Sheet, IDHELP); h_Help != nullptr)
    EnableWindow(h_Help, (m_ao_Pages[n_Page].h_Page->o_Record.dwFlags & PSP_HASHELP) != 0);
  // While the sheet is still hidden the focus is left alone; PropertySheetW sets it once the sheet
  // is made.
  if (IsWindowVisible(m_h_Sheet))
    v_FocusPage();
}

void CT_Sheet::v_FocusPage() const
{
  if (m_n_Current >= m_ao_Pages.size())
    return;
  const HWND h_Page = m_ao_Pages[m_n_Current].h_Window;
  // A null control makes the walk begin at the page's first tab stop. WM_NEXTDLGCTL leaves the
  // focus change to the page's own dialog handling.
  if (const HWND h_First = GetNextDlgTabItem(h_Page, nullptr, FALSE); h_First != nullptr)
    SendMessageW(h_Page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h_First), TRUE);
}

bool CT_Sheet::b_Leave() const
{
  // Any answer but 0 to PSN_KILLACTIVE keeps the page; with no current page there is nobody to
  // object.
  return m_n_Current >= m_ao_Pages.size() || i_Notify(m_n_Current, PSN_KILLACTIVE) == 0;
}

bool CT_Sheet::b_Select(size_t n_Page)
{
  if (n_Page >= m_ao_Pages.size())
    return false;
  // Choosing the page already shown succeeds without bothering it with PSN_KILLACTIVE.
  if (n_Page == m_n_Current)
    return true;
  if (!b_Leave())
    return false;
  v_Show(n_Page);
  // Compared again because v_Show stays on the old page when the new one cannot be made.
  return m_n_Current == n_Page;
}

bool CT_Sheet::b_Apply(bool b_Ok)
{
  // The current page checks its input first; if it refuses, no page is told to apply.
  if (!b_Leave())
    return false;
  // Pages are asked in tab order and the first refusal ends the round. Pages before it have
  // applied by then and keep their change marks, as those are cleared only after a full round.
  for (size_t i = 0; i < m_ao_Pages.size(); ++i)
  {
    const LRESULT i_Answer = i_Notify(i, PSN_APPLY, b_Ok ? TRUE : FALSE);
    if (i_Answer == PSNRET_INVALID_NOCHANGEPAGE)
      v_Show(i);
    if (i_Answer == PSNRET_INVALID || i_Answer == PSNRET_INVALID_NOCHANGEPAGE)
      return false;
  }
  // Never reset, so a later Cancel still reports that something was applied.
  m_b_Applied = true;
  for (st_Page& ro : m_ao_Pages)
    ro.b_Changed = false;
  v_UpdateApply();
  return true;
}

void CT_Sheet::v_UpdateApply() const
{
  const bool b_Any = std::any_of(m_ao_Pages.begin(), m_ao_Pages.end(), [](const st_Page& ro) { return ro.b_Changed; });
  if (const HWND h_Apply = GetDlgItem(m_h_Sheet, ID_APPLY_NOW); h_Apply != nullptr)
    EnableWindow(h_Apply, b_Any);
}

INT_PTR CT_Sheet::i_Command(int i_Id)
{
  switch (i_Id)
  {
  case IDOK:
    // A refused apply leaves the sheet open, but the command still counts as handled.
    if (b_Apply(true))
    {
      m_b_Ended = true;
      EndDialog(m_h_Sheet, i_Result());
    }
    return TRUE;
  case ID_APPLY_NOW:
    b_Apply(false);
    return TRUE;
  case IDCANCEL:
    // The current page may veto the cancel with any answer but 0; only after that are all made
    // pages told to drop their changes.
    if (i_Notify(m_n_Current, PSN_QUERYCANCEL) != 0)
      return TRUE;
    for (size_t i = 0; i < m_ao_Pages.size(); ++i)
      i_Notify(i, PSN_RESET);
    m_b_Ended = true;
    // The result is still 1 here if Apply succeeded earlier.
    EndDialog(m_h_Sheet, i_Result());
    return TRUE;
  case IDHELP:
    i_Notify(m_n_Current, PSN_HELP);
    return TRUE;
  default:
    return FALSE;
  }
}

CT_Sheet::st_Page* CT_Sheet::pso_PageOf(HWND h_Page)
{
  for (st_Page& ro : m_ao_Pages)
    if (ro.h_Window != nullptr && ro.h_Window == h_Page)
      return &ro;
  return nullptr;
}

LRESULT CT_Sheet::i_SheetMessage(UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case PSM_SETCURSEL:
  {
    // wParam is the page's index; a page handle in lParam takes its place. An unknown handle gives
    // the number of pages as index, which b_Select refuses.
    size_t n_Page = w;
    if (l != 0)
    {
      const auto it = std::find_if(m_ao_Pages.begin(), m_ao_Pages.end(),
                                   [&](const st_Page& ro) { return ro.h_Page == reinterpret_cast<HPROPSHEETPAGE>(l); });
      n_Page = static_cast<size_t>(it - m_ao_Pages.begin());
    }
    return b_Select(n_Page) ? TRUE : FALSE;
  }
  case PSM_CHANGED:
  case PSM_UNCHANGED:
    if (st_Page* pso = pso_PageOf(reinterpret_cast<HWND>(w)); pso != nullptr)
      pso->b_Changed = n_Message == PSM_CHANGED;
    v_UpdateApply();
    return TRUE;
  case PSM_CANCELTOCLOSE:
    SetDlgItemTextW(m_h_Sheet, IDCANCEL, u"Close");
    if (const HWND h_Apply = GetDlgItem(m_h_Sheet, ID_APPLY_NOW); h_Apply != nullptr)
      EnableWindow(h_Apply, FALSE);
    return TRUE;
  case PSM_PRESSBUTTON:
  {
    const int i_Id = w == PSBTN_OK         ? IDOK
                     : w == PSBTN_APPLYNOW ? ID_APPLY_NOW
                     : w == PSBTN_CANCEL   ? IDCANCEL
                     : w == PSBTN_HELP     ? IDHELP
                                           : 0;
    const HWND h_Button = GetDlgItem(m_h_Sheet, i_Id);
    // A button the sheet was made without, such as Apply with PSH_NOAPPLYNOW, cannot be pressed.
    if (h_Button == nullptr)
      return FALSE;
    // After the message returns: a page may press OK while it is notified.
    PostMessageW(m_h_Sheet, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(i_Id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(h_Button));
    return TRUE;
  }
  case PSM_SETTITLEW:
  {
    // Only a real text is taken; a string resource's number is refused before it could be read as
    // a pointer.
    if (l == 0 || IS_INTRESOURCE(reinterpret_cast<const WCHAR*>(l)))
      return FALSE;
    std::u16string o_Caption = reinterpret_cast<const WCHAR*>(l);
    if ((w & PSH_PROPTITLE) != 0)
      o_Caption = u"Properties for " + o_Caption;
    return SetWindowTextW(m_h_Sheet, o_Caption.c_str());
  }
  case PSM_GETTABCONTROL:
    return reinterpret_cast<LRESULT>(m_h_Tab);
  case PSM_ISDIALOGMESSAGE:
    return b_Message(reinterpret_cast<MSG*>(l)) ? TRUE : FALSE;
  case PSM_GETCURRENTPAGEHWND:
    // Null once the sheet has ended: the sign for the owner of a modeless sheet that it is time to
    // destroy the window.
    return m_b_Ended || m_n_Current >= m_ao_Pages.size() ? 0
                                                         : reinterpret_cast<LRESULT>(m_ao_Pages[m_n_Current].h_Window);
  default:
    return 0;
  }
}

// The sheet's keys: Ctrl with Tab, PgUp or PgDn changes the page; Enter and
// Esc are the sheet's; the other keys in a page belong to the page.
bool CT_Sheet::b_Message(MSG* pso_Msg)
{
  if (pso_Msg == nullptr || (pso_Msg->hwnd != m_h_Sheet && !IsChild(m_h_Sheet, pso_Msg->hwnd)))
    return false;
  if (pso_Msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 && !m_ao_Pages.empty())
  {
    const size_t n = m_ao_Pages.size();
    const size_t n_At = m_n_Current < n ? m_n_Current : 0;
    // PgUp goes back, and so does Tab with Shift; PgDn and plain Tab go forward.
    const bool b_Back = pso_Msg->wParam == VK_PRIOR || (pso_Msg->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
    if (pso_Msg->wParam == VK_TAB || pso_Msg->wParam == VK_PRIOR || pso_Msg->wParam == VK_NEXT)
    {
      // Goes round at both ends: with three pages, back from 0 is (0 + 3 - 1) % 3 = 2 and forward
      // from 2 is 0.
      if (b_Select(b_Back ? (n_At + n - 1) % n : (n_At + 1) % n))
        v_FocusPage();
      // The key is used up even if the page refused to be left, so the focus control never sees
      // it.
      return true;
    }
  }
  const HWND h_Page = m_n_Current < m_ao_Pages.size() ? m_ao_Pages[m_n_Current].h_Window : nullptr;
  const bool b_SheetKey =
    pso_Msg->message == WM_KEYDOWN && (pso_Msg->wParam == VK_RETURN || pso_Msg->wParam == VK_ESCAPE);
  // The page walks its own controls with Tab and arrows. Enter and Esc skip this, since OK and
  // Cancel are controls of the sheet and the page would not find them.
  if (h_Page != nullptr && !b_SheetKey && IsChild(h_Page, pso_Msg->hwnd))
    return IsDialogMessageW(h_Page, pso_Msg) != FALSE;
  return IsDialogMessageW(m_h_Sheet, pso_Msg) != FALSE;
}

INT_PTR i_RunModal(HWND h_Sheet, HWND h_Owner)
{
  // Only an owner that was enabled is disabled here and enabled again at the end; one disabled by
  // someone else stays so.
  const bool b_Disable = h_Owner != nullptr && IsWindowEnabled(h_Owner);
  if (b_Disable)
    EnableWindow(h_Owner, FALSE);
  auto* pco = reinterpret_cast<CT_Sheet*>(GetWindowLongPtrW(h_Sheet, DWLP_USER));
  MSG so_Msg;
  // The window is tested first, as the object is deleted with it and must not be touched
  // afterwards.
  while (IsWindow(h_Sheet) && !pco->b_Ended())
  {
    const BOOL b_Got = GetMessageW(&so_Msg, nullptr, 0, 0);
    if (b_Got == 0)
    {
      // WM_QUIT was meant for an outer loop, so it is posted again with its exit code before this
      // loop ends.
      PostQuitMessage(static_cast<int>(so_Msg.wParam));
      break;
    }
    if (b_Got > 0 && !pco->b_Message(&so_Msg))
    {
      TranslateMessage(&so_Msg);
      DispatchMessageW(&so_Msg);
    }
  }
  // Read before DestroyWindow, which deletes the object; a sheet destroyed from elsewhere counts
  // as 0.
  const INT_PTR i_Result = IsWindow(h_Sheet) ? pco->i_Result() : 0;
  if (b_Disable && IsWindow(h_Owner))
  {
    // The owner is enabled before the sheet goes away. Otherwise the system could not activate it
    // and would bring another window to the front.
    EnableWindow(h_Owner, TRUE);
    SetForegroundWindow(h_Owner);
  }
  if (IsWindow(h_Sheet))
    DestroyWindow(h_Sheet);
  return i_Result;
}
}  // namespace
}  // namespace qlx_win32

using namespace qlx_win32;

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* pso_Page)
{
  if (pso_Page == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return h_Copy(*pso_Page);
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE h_Page)
{
  if (h_Page == nullptr)
    return FALSE;
  // Only for a page not given to a sheet, as a sheet deletes its own pages. The release callback
  // is not called here.
  delete h_Page;
  return TRUE;
}

INT_PTR PropertySheetW(const PROPSHEETHEADERW* pso_Header)
{
  if (pso_Header == nullptr || pso_Header->dwSize == 0 || pso_Header->nPages == 0 ||
      ((pso_Header->dwFlags & PSH_PROPSHEETPAGE) != 0 ? pso_Header->ppsp == nullptr : pso_Header->phpage == nullptr))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The sheet owns its pages: copies of the records, or the handles given.
  std::vector<HPROPSHEETPAGE> ah_Pages;
  bool b_Bad = false;
  for (UINT i = 0; i < pso_Header->nPages; ++i)
  {
    if ((pso_Header->dwFlags & PSH_PROPSHEETPAGE) != 0)
    {
      // The records lie dwSize bytes apart, as told by the first one, so that longer records are
      // stepped over correctly: with 120 bytes the third one starts at byte 240. Size 0 stands for
      // PROPSHEETPAGEW's own.
      const auto* pso_Page = reinterpret_cast<const PROPSHEETPAGEW*>(
        reinterpret_cast<const char*>(pso_Header->ppsp) +
        static_cast<size_t>(i) * (pso_Header->ppsp->dwSize != 0 ? pso_Header->ppsp->dwSize : sizeof(PROPSHEETPAGEW)));
      ah_Pages.push_back(h_Copy(*pso_Page));
    }
    else if ((ah_Pages.push_back(pso_Header->phpage[i]), ah_Pages.back() == nullptr))
      SetLastError(ERROR_INVALID_PARAMETER);
    // The loop goes on after a bad page and the failure is dealt with once, below.
    b_Bad = b_Bad || ah_Pages.back() == nullptr;
  }
  if (b_Bad)
  {
    // Copies made above are deleted again; handles passed in stay the caller's when the call
    // fails.
    if ((pso_Header->dwFlags & PSH_PROPSHEETPAGE) != 0)
      for (HPROPSHEETPAGE h : ah_Pages)
        delete h;
    return -1;
  }
  // Deleted with the sheet's window.
  auto* pco_Sheet = new CT_Sheet(*pso_Header, std::move(ah_Pages));
  const HWND h_Sheet = pco_Sheet->h_Create();
  if (h_Sheet == nullptr)
  {
    delete pco_Sheet;
    return -1;
  }
  SetForegroundWindow(h_Sheet);
  pco_Sheet->v_FocusPage();
  // A modeless sheet returns its window at once. The caller's own loop then has to pass messages
  // through PSM_ISDIALOGMESSAGE and destroy the window at the end.
  if ((pso_Header->dwFlags & PSH_MODELESS) != 0)
    return reinterpret_cast<INT_PTR>(h_Sheet);
  return i_RunModal(h_Sheet, pso_Header->hwndParent);
}
