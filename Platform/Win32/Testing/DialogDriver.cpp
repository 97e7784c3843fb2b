#include "Platform/Win32/Testing/DialogDriver.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Window.h"

#include <QCoreApplication>

#include <algorithm>

namespace
{
bool b_IsClass(HWND h_Window, const WCHAR* qcuz_Class)
{
  WCHAR au_Name[32] = {};
  GetClassNameW(h_Window, au_Name, 32);
  return std::u16string(au_Name) == qcuz_Class;
}
}  // namespace

HWND CT_DialogDriver::h_Control(int i_Id) const
{
  return GetDlgItem(m_h_Dialog, i_Id);
}

void CT_DialogDriver::v_Pump() const
{
  // Qt may post more while the messages are handled (a repaint, a timer at
  // zero): a few rounds let it settle.
  for (int i = 0; i < 3; ++i)
  {
    QCoreApplication::processEvents();
    MSG so_Msg;
    while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
      if (!IsWindow(m_h_Dialog) || !IsDialogMessageW(m_h_Dialog, &so_Msg))
      {
        TranslateMessage(&so_Msg);
        DispatchMessageW(&so_Msg);
      }
  }
}

void CT_DialogDriver::v_Key(int i_QtKey, Qt::KeyboardModifiers n_Modifiers) const
{
  CT_TestInput::sv_Key(i_QtKey, n_Modifiers);
  v_Pump();
}

bool CT_DialogDriver::b_Click(int i_Id) const
{
  if (h_Control(i_Id) == nullptr)
    return false;
  CT_TestInput::sv_ClickControl(m_h_Dialog, i_Id);
  v_Pump();
  return true;
}

bool CT_DialogDriver::b_Type(int i_Id, const QString& o_Text) const
{
  const HWND h = h_Control(i_Id);
  if (h == nullptr)
    return false;
  SendMessageW(m_h_Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
  CT_TestInput::sv_Type(o_Text);
  v_Pump();
  return true;
}

bool CT_DialogDriver::b_Choose(int i_Id, const std::u16string& o_Item) const
{
  const HWND h = h_Control(i_Id);
  if (h == nullptr)
    return false;
  const auto l_Item = reinterpret_cast<LPARAM>(o_Item.c_str());
  if (b_IsClass(h, WC_LISTBOX))
  {
    // The item is scrolled to the top first, so it is there to click.
    const LRESULT i_Index = SendMessageW(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), l_Item);
    RECT so_Item{};
    if (i_Index < 0 || SendMessageW(h, LB_SETTOPINDEX, static_cast<WPARAM>(i_Index), 0) != 0 ||
        SendMessageW(h, LB_GETITEMRECT, static_cast<WPARAM>(i_Index), reinterpret_cast<LPARAM>(&so_Item)) != TRUE)
      return false;
    // The middle of the part shown: scrolled across, the item starts left
    // of the view.
    RECT so_Client{};
    GetClientRect(h, &so_Client);
    CT_TestInput::sv_Click(h, (std::max(so_Item.left, so_Client.left) + std::min(so_Item.right, so_Client.right)) / 2,
                           (so_Item.top + so_Item.bottom) / 2);
    v_Pump();
    return true;
  }
  if (!b_IsClass(h, WC_COMBOBOX))
    return false;
  const LRESULT i_Index = SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), l_Item);
  if (i_Index < 0)
    return false;
  SendMessageW(m_h_Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
  v_Key(Qt::Key_F4);
  // Each arrow moves the choice by one; no more presses than items.
  const LRESULT i_Count = SendMessageW(h, CB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k <= i_Count; ++k)
  {
    const LRESULT i_At = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (i_At == i_Index)
      break;
    v_Key(i_At < i_Index ? Qt::Key_Down : Qt::Key_Up);
  }
  v_Key(Qt::Key_Return);
  return SendMessageW(h, CB_GETCURSEL, 0, 0) == i_Index;
}
