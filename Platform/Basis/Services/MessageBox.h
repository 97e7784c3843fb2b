// The message-box service: every modal question of the system goes through
// it, whether the program's windows ask it or a library deep below them.
//
// MessageBoxW/MessageBoxA take the owner, text, caption and type flags of the
// system the program was written for (MB_* below, same values) and return
// the button chosen (IDOK ...), or 0 when no box could be shown.
//
// Who answers:
//   - the interactive hook, once the program has installed one (it shows a
//     real box and waits for the person);
//   - otherwise the headless policy, which never waits and never reads
//     standard input: the next scripted answer when tests have queued some,
//     else the answer of the box's default button (MB_DEFBUTTON1..4 among the
//     buttons its type shows; a default past the last button is the first).
// Every box asked (text, caption, type, answer) and every MessageBeep is
// recorded, whoever answers, so tests can check what the system asked. The
// record keeps the latest sn_MaxRecords entries.
//
// Thread-safe: any thread may ask; the hook is called outside the service's
// lock (it may take long, and may itself ask). Nothing sets the sticky error.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <vector>

// Buttons (the low four bits of the type).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_CANCELTRYCONTINUE = 0x6;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons (also the sounds of MessageBeep).
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONSTOP = 0x10;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// Default button.
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFBUTTON4 = 0x300;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
// Modality and placement.
inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_HELP = 0x4000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// One box or beep as the record keeps it.
struct st_MessageBoxRecord
{
  bool b_Beep = false;  // a MessageBeep: only n_Type is set
  const void* pv_Owner = nullptr;
  std::u16string o_Text;
  std::u16string o_Caption;  // empty for a null caption
  uint32_t n_Type = 0;
  int i_Answer = 0;
};

// What the program installs to show real boxes.
class QLX_BASIS_API CT_MessageBoxHook
{
public:
  virtual ~CT_MessageBoxHook();
  // Shows the box and waits for the answer; 0 when it cannot be shown.
  virtual int vi_Show(const void* pv_Owner, const std::u16string& o_Text, const std::u16string& o_Caption,
                      uint32_t n_Type) = 0;
  virtual void vv_Beep(uint32_t n_Type) = 0;
};

class QLX_BASIS_API CT_MessageBox
{
public:
  static constexpr size_t sn_MaxRecords = 1024;

  // Installs the interactive hook (null returns to the headless policy);
  // returns the previous one. The hook is not owned.
  static CT_MessageBoxHook* spco_SetHook(CT_MessageBoxHook* pco_Hook);

  // Headless policy: answers to give, in order, to the next boxes.
  static void sv_QueueAnswers(const std::vector<int>& ai_Answers);
  static void sv_ClearAnswers();
  // The answer the default button of a box of this type gives.
  static int si_GetDefaultAnswer(uint32_t n_Type);

  // The record, oldest first.
  static std::vector<st_MessageBoxRecord> sao_GetRecords();
  static void sv_ClearRecords();
};

// Texts: UTF-16 for the W form, the system ANSI code page for the A form.
// A null text or caption reads as empty.
QLX_BASIS_API int MessageBoxW(const void* pv_Owner, const char16_t* qcuz_Text, const char16_t* qcuz_Caption,
                              uint32_t n_Type);
QLX_BASIS_API int MessageBoxA(const void* pv_Owner, const char* qccz_Text, const char* qccz_Caption, uint32_t n_Type);
// Sounds the type's sound (0 and 0xFFFFFFFF: the simple beep) through the
// hook; headless it is only recorded. Always true.
QLX_BASIS_API bool MessageBeep(uint32_t n_Type);
