// The DDX routines over the controls' messages.
#include "Platform/MFC/DataExchange.h"

#include "Platform/Basis/Services/MessageBox.h"

#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/User/Input.h"

#include <algorithm>
#include <vector>

// Moves values between a dialog's controls and its variables, in the direction m_bSaveAndValidate
// gives. The value routines start with PrepareCtrl, which finds the control and remembers it, so
// that Fail can send the user back to it. Both report trouble by throwing, which ends the exchange
// before the later routines run.
void AfxThrowResourceException()
{
  throw CResourceException();
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
  m_h_Last = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (m_h_Last == nullptr)
    throw CUserException();
  return m_h_Last;
}

void CDataExchange::Fail()
{
  if (m_bSaveAndValidate && m_h_Last != nullptr)
  {
    ::SetFocus(m_h_Last);
    SendMessageW(m_h_Last, EM_SETSEL, 0, -1);
  }
  throw CUserException();
}

namespace
{
std::u16string o_Text(HWND h)
{
  const int i_Length = GetWindowTextLengthW(h);
  // One extra unit holds the terminating null: a text of 5 needs 6, and the string is then cut to
  // the 5 that were copied.
  std::u16string o(static_cast<size_t>(i_Length > 0 ? i_Length : 0) + 1, u'\0');
  const int i_Got = GetWindowTextW(h, o.data(), static_cast<int>(o.size()));
  o.resize(i_Got > 0 ? static_cast<size_t>(i_Got) : 0);
  return o;
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::u16string& value)
{
  const HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = o_Text(h);
  else
    SetWindowTextW(h, value.c_str());
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
  // The handle is not needed here, but Fail focuses the control remembered by this call.
  pDX->PrepareCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate)
  {
    SetDlgItemInt(pDX->m_pDlgWnd->m_hWnd, nIDC, static_cast<UINT>(value), TRUE);
    return;
  }
  BOOL b_Number = FALSE;
  const int i = static_cast<int>(GetDlgItemInt(pDX->m_pDlgWnd->m_hWnd, nIDC, &b_Number, TRUE));
  // A return of 0 may be a real 0 or a failure, so only b_Number decides. Fail throws, which
  // leaves value unchanged.
  if (!b_Number)
  {
    MessageBoxW(pDX->m_pDlgWnd->m_hWnd, u"Please enter a whole number.", pDX->m_pDlgWnd->GetWindowText().c_str(),
                MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
  }
  value = i;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
  const HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageW(h, BM_GETCHECK, 0, 0));
  else
    SendMessageW(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
  // The group: the button of the id (the group's first) and the dialog's
  // controls after it up to the next WS_GROUP, hidden ones included.
  const HWND h_First = pDX->PrepareCtrl(nIDC);
  std::vector<HWND> ah_All;
  EnumChildWindows(
    pDX->m_pDlgWnd->m_hWnd,
    [](HWND h, LPARAM l) -> BOOL {
      reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
      return TRUE;
    },
    reinterpret_cast<LPARAM>(&ah_All));
  auto it = std::find(ah_All.begin(), ah_All.end(), h_First);
  if (pDX->m_bSaveAndValidate)
    value = -1;
  for (int i = 0; it != ah_All.end(); ++it, ++i)
  {
    // The first button usually carries WS_GROUP itself, so the test starts with the control after
    // it.
    if (i > 0 && (GetWindowLongPtrW(*it, GWL_STYLE) & WS_GROUP) != 0)
      break;
    // EnumChildWindows also lists children of children, which must not use up a number. The
    // decrement cancels the loop's increment: after button 0, a nested window takes i from 1 to 0,
    // and the next button gets 1.
    if (::GetParent(*it) != pDX->m_pDlgWnd->m_hWnd)
    {
      --i;
      continue;
    }
    if (pDX->m_bSaveAndValidate)
    {
      if (SendMessageW(*it, BM_GETCHECK, 0, 0) == BST_CHECKED)
        value = i;
    }
    else
      SendMessageW(*it, BM_SETCHECK, i == value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  const HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageW(h, LB_GETCURSEL, 0, 0));
  else
    SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  const HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
  else
    SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, std::u16string& value)
{
  const HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
  {
    value = o_Text(h);
    return;
  }
  // The match is by prefix, so writing "Ari" can select "Arial", and reading back then gives
  // "Arial".
  if (SendMessageW(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
    SetWindowTextW(h, value.c_str());
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
  // The exchange runs many times over a dialog's life, so a control that is already attached is
  // left alone.
  if (rControl.m_hWnd == nullptr)
    rControl.Attach(pDX->PrepareCtrl(nIDC));
}
