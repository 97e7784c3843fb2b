// CFrameWnd: the program's main window, with a menu bar, accelerators,
// command routing to the application, command user-interface updates and
// the status prompt.
//
// LoadFrame(nIDResource) loads the MENU and ACCELERATORS resources of that
// number from the resource handle (AfxGetResourceHandle) and makes the
// window, titled with the string nIDResource (up to its first "\n") when
// the module has one. A missing menu is no fault (the frame has none);
// Create names the menu resource itself.
//
// Routing: a command goes to the frame's own maps and then to the
// application's. Before a pop-up opens, each of its commands is asked of
// its ON_UPDATE_COMMAND_UI handler (CCmdUI: Enable, SetCheck, SetText); an
// item with neither an update nor a command handler is greyed while
// m_bAutoMenuEnable holds. A command whose update handler disables it does
// not run, whether it came from the menu or an accelerator.
//
// Status prompt: hovering a command item shows the first line of the
// string resource of its id through SetMessageText; when the menu closes
// the idle prompt (string AFX_IDS_IDLEMESSAGE) shows again. The default
// SetMessageText writes into the child with id AFX_IDW_STATUS_BAR when the
// frame has one. The id hovered last stays in m_nIDLastHelp for help.
//
// The application's main frame ends the program when it is destroyed
// (WM_QUIT); a frame deletes itself after its window is gone.
#pragma once

#include "Platform/MFC/Wnd.h"
#include "Platform/Win32/Menu/Menu.h"

#include <string>

constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr int AFX_IDW_STATUS_BAR = 0xE801;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class QLX_MFC_API CFrameWnd : public CWnd
{
public:
  CFrameWnd() = default;
  ~CFrameWnd() override;

  // The default position and size.
  static const RECT rectDefault;

  BOOL Create(const WCHAR* lpszClassName, const WCHAR* lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, const WCHAR* lpszMenuName = nullptr,
              DWORD dwExStyle = 0);
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, st_CmdHandlerInfo* pso_Info) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The status prompt.
  virtual void GetMessageString(UINT nID, std::u16string& rMessage) const;
  virtual void SetMessageText(const WCHAR* lpszText);
  void SetMessageText(UINT nID);

  // Asks the update handlers of the menu bar's top-level commands (the idle
  // update); the pop-ups are asked when they open.
  virtual void OnIdleUpdateCmdUI();

  HACCEL m_hAccelTable = nullptr;
  BOOL m_bAutoMenuEnable = TRUE;
  UINT m_nIDLastHelp = 0;

protected:
  void PostNcDestroy() override;
  void OnInitMenuPopup(HMENU hPopupMenu, UINT nIndex, BOOL bSysMenu);
  void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

private:
  HMENU m_h_Menu = nullptr;  // loaded by the frame, destroyed with it
};
