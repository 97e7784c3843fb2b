// The frame window: making it from resources, routing and updating its
// commands, and the status prompt.
#include "Platform/MFC/FrameWnd.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/MFC/DataExchange.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Menu/Accelerator.h"

// Makes a self-deleting window and ties its menu, accelerators and status prompt to command
// routing. Accelerator keys are taken in PreTranslateMessage before dispatch; OnCmdMsg tries the
// window's own maps and then the application's. Menu items are updated when a pop-up opens or, for
// those directly on the bar, at idle. Destroying the application's main frame posts WM_QUIT, which
// ends CWinApp::Run.
const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
  // The frame owns the table, even one assigned to m_hAccelTable from outside.
  if (m_hAccelTable != nullptr)
    DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::Create(const WCHAR* lpszClassName, const WCHAR* lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, const WCHAR* lpszMenuName, DWORD dwExStyle)
{
  HMENU h_Menu = nullptr;
  if (lpszMenuName != nullptr)
  {
    h_Menu = LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
    if (h_Menu == nullptr)
    {
      // No window will come to trigger the deletion, so it happens here; the caller must not touch
      // the frame after this FALSE.
      PostNcDestroy();
      return FALSE;
    }
  }
  // CW_USEDEFAULT is the lowest int, so right - left would overflow; the size is passed as
  // CW_USEDEFAULT instead. A rect of {10, 20, 310, 220} gives 300 by 200.
  const bool b_Default = rect.left == CW_USEDEFAULT;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                b_Default ? CW_USEDEFAULT : rect.right - rect.left, b_Default ? CW_USEDEFAULT : rect.bottom - rect.top,
                pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, h_Menu))
  {
    if (h_Menu != nullptr)
      DestroyMenu(h_Menu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd)
{
  const HINSTANCE h_Module = AfxGetResourceHandle();
  const WCHAR* qcuz_Name = MAKEINTRESOURCEW(nIDResource);
  std::u16string o_Title;
  GetMessageString(nIDResource, o_Title);
  if (o_Title.empty())
    o_Title = u"Quelix";
  const HMENU h_Menu = LoadMenuW(h_Module, qcuz_Name);
  // A table set before the call is kept.
  if (m_hAccelTable == nullptr)
    m_hAccelTable = LoadAcceleratorsW(h_Module, qcuz_Name);
  if (!CreateEx(0, nullptr, o_Title.c_str(), dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, h_Menu))
  {
    if (h_Menu != nullptr)
      DestroyMenu(h_Menu);
    return FALSE;
  }
  return TRUE;
}

// Frames must be created with new, and nothing may use the object after this call.
void CFrameWnd::PostNcDestroy()
{
  delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, st_CmdHandlerInfo* pso_Info)
{
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pso_Info))
    return TRUE;
  CWinApp* pco_App = AfxGetApp();
  return pco_App != nullptr && pco_App->OnCmdMsg(nID, nCode, pExtra, pso_Info);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
  // Only keyboard messages are tried. TRUE means the key was translated into a command, and Run
  // must not dispatch it as well.
  return m_hAccelTable != nullptr && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
         TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg);
}

void CFrameWnd::OnInitMenuPopup(HMENU hPopupMenu, UINT, BOOL bSysMenu)
{
  if (bSysMenu)
    return;
  CCmdUI o_State;
  o_State.m_pMenu = hPopupMenu;
  const int i_Count = GetMenuItemCount(hPopupMenu);
  for (int i = 0; i < i_Count; ++i)
  {
    const UINT n_Id = GetMenuItemID(hPopupMenu, i);
    // Separators and pop-ups have no command of their own.
    if (n_Id == 0 || n_Id == static_cast<UINT>(-1))
      continue;
    o_State.m_nID = n_Id;
    o_State.m_nIndex = static_cast<UINT>(i);
    o_State.DoUpdate(this, m_bAutoMenuEnable);
  }
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
  const HMENU h_Bar = GetMenu(m_hWnd);
  if (h_Bar == nullptr)
    return;
  bool b_Changed = false;
  CCmdUI o_State;
  o_State.m_pMenu = h_Bar;
  const int i_Count = GetMenuItemCount(h_Bar);
  for (int i = 0; i < i_Count; ++i)
  {
    const UINT n_Id = GetMenuItemID(h_Bar, i);
    if (n_Id == 0 || n_Id == static_cast<UINT>(-1))
      continue;
    const UINT n_Before = GetMenuState(h_Bar, static_cast<UINT>(i), MF_BYPOSITION);
    o_State.m_nID = n_Id;
    o_State.m_nIndex = static_cast<UINT>(i);
    o_State.DoUpdate(this, m_bAutoMenuEnable);
    // DoUpdate has already run for this item, so the short circuit skips only the comparison; the
    // bar is redrawn at most once per pass.
    b_Changed = b_Changed || GetMenuState(h_Bar, static_cast<UINT>(i), MF_BYPOSITION) != n_Before;
  }
  if (b_Changed)
    DrawMenuBar(m_hWnd);
}

// Looks in the resource module first, then in the null module. "Open a file\nOpen" yields "Open a
// file", and an id found in neither yields an empty text. LoadFrame takes its title from here too,
// so an override affects both.
void CFrameWnd::GetMessageString(UINT nID, std::u16string& rMessage) const
{
  uint32_t n_Length = 0;
  const char16_t* qcu = CT_LoadString::sqcuz_FindString(AfxGetResourceHandle(), nID, &n_Length);
  if (qcu == nullptr && AfxGetResourceHandle() != nullptr)
    qcu = CT_LoadString::sqcuz_FindString(nullptr, nID, &n_Length);
  if (qcu == nullptr)
  {
    rMessage.clear();
    return;
  }
  rMessage.assign(qcu, n_Length);
  // The prompt is the first line; a tool tip may follow.
  const size_t n_Line = rMessage.find(u'\n');
  if (n_Line != std::u16string::npos)
    rMessage.resize(n_Line);
}

void CFrameWnd::SetMessageText(const WCHAR* lpszText)
{
  const HWND h_Bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
  if (h_Bar != nullptr)
    SetWindowTextW(h_Bar, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
  std::u16string o;
  GetMessageString(nID, o);
  SetMessageText(o.c_str());
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
  // This pair means the menu closed. It must be tested first: 0xFFFF contains the MF_POPUP bit, so
  // the next test would return without restoring the idle prompt.
  if (nFlags == 0xFFFF && hSysMenu == nullptr)
  {
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    return;
  }
  if ((nFlags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU)) != 0 || nItemID == 0)
    return;
  m_nIDLastHelp = nItemID;
  SetMessageText(nItemID);
}

void CFrameWnd::OnDestroy()
{
  CWinApp* pco_App = AfxGetApp();
  if (pco_App != nullptr && pco_App->m_pMainWnd == this)
  {
    // Cleared now because the frame deletes itself after its window is gone, while the application
    // object lives on.
    pco_App->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  Default();
}
