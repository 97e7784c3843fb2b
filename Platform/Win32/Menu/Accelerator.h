// Keyboard accelerators: tables of keys that stand for commands, applied by
// the program's message loop before TranslateMessage:
//
//   while (GetMessage(&msg, nullptr, 0, 0))
//     if (!TranslateAccelerator(hwndFrame, hAccel, &msg))
//     {
//       TranslateMessage(&msg);
//       DispatchMessage(&msg);
//     }
//
// They are not Qt shortcuts: every key reaches the loop as a message first,
// so a control that wants a key gets it unless the loop decides otherwise.
//
// An entry with FVIRTKEY matches WM_KEYDOWN or WM_SYSKEYDOWN of that virtual
// key with exactly its Shift, Ctrl and Alt; one without matches WM_CHAR or
// WM_SYSCHAR of that character (with FCONTROL, a letter's control
// character) with its Alt. On a match for a command of h_Window's menu bar
// the window is sent WM_INITMENU and WM_INITMENUPOPUP for the pop-up that
// holds it, as if the menu were opened, and then WM_COMMAND
// MAKEWPARAM(id, 1) unless the item is grey or disabled; a command of the
// system menu is sent as WM_SYSCOMMAND; one in neither as WM_COMMAND. A
// matched key is used up (TRUE) even when the command is grey, so it never
// types into a control.
//
// An HACCEL is a key into the layer's table (a stale one is refused with
// ERROR_INVALID_HANDLE). Each LoadAccelerators makes a table of its own;
// DestroyAcceleratorTable frees any table. GUI thread only.
#pragma once

#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/Win32Export.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

// From an ACCELERATORS resource of the module (null: the program); null
// with the resource error on failure.
QLX_WIN32_API HACCEL LoadAcceleratorsW(HINSTANCE h_Instance, const WCHAR* qcuz_Name);
QLX_WIN32_API HACCEL LoadAcceleratorsA(HINSTANCE h_Instance, const char* qccz_Name);
QLX_WIN32_API HACCEL CreateAcceleratorTableW(const ACCEL* pso_Entries, int i_Count);
QLX_WIN32_API BOOL DestroyAcceleratorTable(HACCEL h_Accel);
// Copies at most i_Max entries; a null buffer answers the count.
QLX_WIN32_API int CopyAcceleratorTableW(HACCEL h_Accel, ACCEL* pso_Entries, int i_Max);
// TRUE when the message was an accelerator's key (used up); FALSE else.
QLX_WIN32_API int TranslateAcceleratorW(HWND h_Window, HACCEL h_Accel, const MSG* pso_Msg);

inline HACCEL LoadAccelerators(HINSTANCE h, const WCHAR* qcuz_Name)
{
  return LoadAcceleratorsW(h, qcuz_Name);
}
inline HACCEL CreateAcceleratorTable(const ACCEL* pso_Entries, int i_Count)
{
  return CreateAcceleratorTableW(pso_Entries, i_Count);
}
inline int TranslateAccelerator(HWND h_Window, HACCEL h_Accel, const MSG* pso_Msg)
{
  return TranslateAcceleratorW(h_Window, h_Accel, pso_Msg);
}
