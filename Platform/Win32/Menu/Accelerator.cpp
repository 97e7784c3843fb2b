// Accelerator tables and their translation in the message loop.
#include "Platform/Win32/Menu/Accelerator.h"

#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Win32/Menu/MenuInt.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/WindowTable.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace qlx_win32;

namespace
{
// Keeps accelerator tables by handle and turns a matching key message into a command for a window.
// CreateAcceleratorTableW and the resource loaders both end in h_Add, which stores a table under a
// fresh handle; later calls reach it through pao_Find. TranslateAcceleratorW walks the entries in
// order, tests each with b_Matches and gives the first hit to v_Run, which consults the menu bar,
// then the system menu, before sending the command. The tables live in one static object used
// without a lock, so calls belong on one thread.
struct st_AccelTable
{
  std::map<uintptr_t, std::vector<ACCEL>> o_Tables;
  // Counts down and is not wound back when a table is destroyed, so a stale handle does not come
  // to name a newer table: the first is 0x7E000000, the next 0x7DFFFFFF.
  uintptr_t n_Next = 0x7E000000;
};

st_AccelTable& so_Accels()
{
  static st_AccelTable so;
  return so;
}

std::vector<ACCEL>* pao_Find(HACCEL h_Accel)
{
  auto& o_Tables = so_Accels().o_Tables;
  const auto it = o_Tables.find(reinterpret_cast<uintptr_t>(h_Accel));
  if (it == o_Tables.end())
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

HACCEL h_Add(std::vector<ACCEL> ao_Entries)
{
  st_AccelTable& o = so_Accels();
  const uintptr_t n = o.n_Next--;
  o.o_Tables.emplace(n, std::move(ao_Entries));
  return reinterpret_cast<HACCEL>(n);
}

bool b_Held(int i_Vk)
{
  // GetKeyState sets the top bit of its SHORT while the key is down, which makes the value
  // negative.
  return GetKeyState(i_Vk) < 0;
}

// Whether the message is the entry's key with its modifiers.
bool b_Matches(const ACCEL& so_Entry, const MSG& so_Msg)
{
  // Bit 29 of a key message's lParam says Alt was down when the key was pressed.
  const bool b_Alt = (so_Msg.lParam & (LPARAM{1} << 29)) != 0 || b_Held(VK_MENU);
  if ((so_Entry.fVirt & FVIRTKEY) != 0)
  {
    if (so_Msg.message != WM_KEYDOWN && so_Msg.message != WM_SYSKEYDOWN)
      return false;
    // Each modifier must equal its flag, so a Ctrl+S entry does not match Ctrl+Shift+S.
    return so_Msg.wParam == so_Entry.key && b_Held(VK_SHIFT) == ((so_Entry.fVirt & FSHIFT) != 0) &&
           b_Held(VK_CONTROL) == ((so_Entry.fVirt & FCONTROL) != 0) && b_Alt == ((so_Entry.fVirt & FALT) != 0);
  }
  if (so_Msg.message != WM_CHAR && so_Msg.message != WM_SYSCHAR)
    return false;
  WPARAM n_Char = so_Entry.key;
  if ((so_Entry.fVirt & FCONTROL) != 0)
  {
    // With FCONTROL the key is folded to its control character: 'c' (0x63) becomes 'C' (0x43),
    // then 0x43 - 0x40 = 3, the WM_CHAR value of Ctrl+C.
    if (n_Char >= u'a' && n_Char <= u'z')
      n_Char -= u'a' - u'A';
    if (n_Char >= u'@' && n_Char <= u'_')
      n_Char -= u'@';
  }
  return so_Msg.wParam == n_Char && b_Alt == ((so_Entry.fVirt & FALT) != 0);
}

// The command of a matched entry, as the window's menu allows it.
void v_Run(HWND h_Window, WORD n_Command)
{
  const HMENU h_Bar = h_BarOf(h_TopLevelOf(h_Window));
  st_Menu* pso_Holder = nullptr;
  if (h_Bar != nullptr && pso_FindItem(h_Bar, n_Command, MF_BYCOMMAND, &pso_Holder) != nullptr)
  {
    // Copied out now, because the window procedure may destroy the menu during the messages below
    // and leave pso_Holder dangling.
    const HMENU h_Holder = pso_Holder->h_Self;
    SendMessageW(h_Window, WM_INITMENU, reinterpret_cast<WPARAM>(h_Bar), 0);
    size_t n_Position = 0;
    // A pop-up item is found by its sub-menu's handle, which gives the pop-up's position for
    // lParam. A command directly on the bar has no pop-up to announce.
    if (h_Holder != h_Bar && pso_FindItem(h_Bar, static_cast<UINT>(reinterpret_cast<UINT_PTR>(h_Holder)), MF_BYCOMMAND,
                                          nullptr, &n_Position) != nullptr)
      SendMessageW(h_Window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h_Holder),
                   MAKELPARAM(static_cast<WORD>(n_Position), FALSE));
    // What the window decided while it heard of the menu counts.
    const UINT n_State = GetMenuState(h_Bar, n_Command, MF_BYCOMMAND);
    // -1 means the item or the whole bar went away during the messages; the window itself may be
    // gone too.
    if (n_State == static_cast<UINT>(-1) || (n_State & (MF_GRAYED | MF_DISABLED)) != 0 || pso_Peek(h_Window) == nullptr)
      return;
    SendMessageW(h_Window, WM_COMMAND, MAKEWPARAM(n_Command, 1), 0);
    return;
  }
  const UINT n_System = GetMenuState(GetSystemMenu(h_TopLevelOf(h_Window), FALSE), n_Command, MF_BYCOMMAND);
  if (n_System != static_cast<UINT>(-1))
  {
    if ((n_System & (MF_GRAYED | MF_DISABLED)) == 0)
      SendMessageW(h_Window, WM_SYSCOMMAND, n_Command, 0);
    return;
  }
  SendMessageW(h_Window, WM_COMMAND, MAKEWPARAM(n_Command, 1), 0);
}
}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* pso_Entries, int i_Count)
{
  if (pso_Entries == nullptr || i_Count <= 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return h_Add(std::vector<ACCEL>(pso_Entries, pso_Entries + i_Count));
}

HACCEL LoadAcceleratorsW(HINSTANCE h_Instance, const WCHAR* qcuz_Name)
{
  const HRSRC h_Resource = FindResourceW(h_Instance, qcuz_Name, RT_ACCELERATOR);
  if (h_Resource == nullptr)
    return nullptr;
  const auto* qcb = static_cast<const unsigned char*>(LockResource(LoadResource(h_Instance, h_Resource)));
  std::vector<st_ResourceAccelerator> ao_Read;
  // The reader answers 0 or an error code that is passed on as the last error; no table is made on
  // failure.
  if (const uint32_t n_Error = n_ReadResourceAccelerators(qcb, SizeofResource(h_Instance, h_Resource), &ao_Read);
      n_Error != 0)
  {
    SetLastError(n_Error);
    return nullptr;
  }
  // The stored flags are the ACCEL bits.
  std::vector<ACCEL> ao_Entries;
  for (const st_ResourceAccelerator& o : ao_Read)
    ao_Entries.push_back(ACCEL{o.n_Flags, o.n_Key, o.n_Command});
  return h_Add(std::move(ao_Entries));
}

HACCEL LoadAcceleratorsA(HINSTANCE h_Instance, const char* qccz_Name)
{
  // An integer id travels in the pointer value itself and must not be read as a string.
  if (IS_INTRESOURCE(qccz_Name))
    return LoadAcceleratorsW(h_Instance, reinterpret_cast<const WCHAR*>(qccz_Name));
  return LoadAcceleratorsW(h_Instance, o_FromAnsi(qccz_Name).c_str());
}

BOOL DestroyAcceleratorTable(HACCEL h_Accel)
{
  if (pao_Find(h_Accel) == nullptr)
    return FALSE;
  so_Accels().o_Tables.erase(reinterpret_cast<uintptr_t>(h_Accel));
  return TRUE;
}

int CopyAcceleratorTableW(HACCEL h_Accel, ACCEL* pso_Entries, int i_Max)
{
  const std::vector<ACCEL>* pao = pao_Find(h_Accel);
  if (pao == nullptr)
    return 0;
  if (pso_Entries == nullptr)
    return static_cast<int>(pao->size());
  // A negative i_Max copies nothing and is answered as 0; with 5 entries and i_Max 3, three are
  // copied.
  const int i_Count = std::min(i_Max, static_cast<int>(pao->size()));
  for (int n = 0; n < i_Count; ++n)
    pso_Entries[n] = (*pao)[static_cast<size_t>(n)];
  return std::max(i_Count, 0);
}

int TranslateAcceleratorW(HWND h_Window, HACCEL h_Accel, const MSG* pso_Msg)
{
  if (pso_Msg == nullptr || pso_Find(h_Window) == nullptr)
    return 0;
  const std::vector<ACCEL>* pao = pao_Find(h_Accel);
  if (pao == nullptr)
    return 0;
  // The loop returns straight after v_Run and touches the table no more, since a window procedure
  // may destroy it while handling the command.
  for (const ACCEL& so_Entry : *pao)
    if (b_Matches(so_Entry, *pso_Msg))
    {
      // A disabled window (under a modal dialog) takes no commands.
      if (IsWindowEnabled(h_Window))
        v_Run(h_Window, so_Entry.cmd);
      return TRUE;
    }
  return 0;
}
