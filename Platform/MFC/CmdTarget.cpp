// Message-map walks, command routing and the command user interface.
#include "Platform/MFC/CmdTarget.h"

#include "Platform/Win32/Menu/Menu.h"

// Finds the handler for a message or command by walking message maps from the object's own class
// to the root, and lets handlers set a menu item's state. DoUpdate passes its CCmdUI through
// OnCmdMsg as the extra pointer; the update handler calls Enable, SetCheck or SetText on it, and
// m_bEnableChanged tells DoUpdate whether the enabling was decided. The root map here holds only
// the end row and no base, so a walk stops there.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
  static const AFX_MSGMAP_ENTRY kao_Entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP kso_Map = {nullptr, &kao_Entries[0]};
  return &kso_Map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
  return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::pso_FindEntry(UINT nMessage, UINT nCode, UINT nID) const
{
  const bool b_Keyed = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
  for (const AFX_MSGMAP* pso_Map = GetMessageMap(); pso_Map != nullptr;
       pso_Map = pso_Map->pfnGetBaseMap != nullptr ? pso_Map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* pso = pso_Map->lpEntries; pso->pfn != nullptr; ++pso)
    {
      if (pso->nMessage != nMessage)
        continue;
      // A window message fits on its number alone. For a command row with ids 100 to 105 and code
      // 0, id 103 fits and id 106 moves on.
      if (!b_Keyed || (pso->nCode == nCode && nID >= pso->nID && nID <= pso->nLastID))
        return pso;
    }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, st_CmdHandlerInfo* pso_Info)
{
  const AFX_MSGMAP_ENTRY* pso = pso_FindEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (pso == nullptr)
    return FALSE;
  if (pso_Info != nullptr)
  {
    pso_Info->pco_Target = this;
    return TRUE;
  }
  pso->pfn(this, nID, 0, 0, pExtra);
  return TRUE;
}

void CCmdUI::Enable(BOOL bOn)
{
  m_bEnableChanged = TRUE;
  if (m_pMenu != nullptr)
    EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CCmdUI::SetCheck(int nCheck)
{
  if (m_pMenu != nullptr)
    CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (nCheck != 0 ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const WCHAR* lpszText)
{
  if (m_pMenu == nullptr || lpszText == nullptr)
    return;
  // ModifyMenuW replaces the item's state along with its text, so the present grey and check flags
  // are read first and passed back.
  const UINT n_State = GetMenuState(m_pMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  ModifyMenuW(m_pMenu, m_nIndex, MF_BYPOSITION | MF_STRING | n_State, m_nID, lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  m_bEnableChanged = FALSE;
  const BOOL b_Handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged)
  {
    // Reached when no handler called Enable, even if one set the check or text. Passing so_Info
    // finds the command handler without running it.
    st_CmdHandlerInfo so_Info;
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &so_Info));
  }
  return b_Handled;
}

void CTestCmdUI::Enable(BOOL bOn)
{
  m_bEnableChanged = TRUE;
  m_bEnabled = bOn;
}
