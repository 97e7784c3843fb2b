// The calls that reach a dialog's controls by id.
#include "Platform/Win32/Dialog/DialogInt.h"

#include "Platform/Win32/Controls/Controls.h"

#include <charconv>
#include <string>

namespace
{
HWND h_Item(HWND h_Dialog, int i_Id)
{
  return GetDlgItem(h_Dialog, i_Id);  // sets the error for a stale dialog or an unknown id
}
}  // namespace

BOOL SetDlgItemTextW(HWND h_Dialog, int i_Id, const WCHAR* qcuz_Text)
{
  const HWND h = h_Item(h_Dialog, i_Id);
  return h != nullptr ? SetWindowTextW(h, qcuz_Text) : FALSE;
}

UINT GetDlgItemTextW(HWND h_Dialog, int i_Id, WCHAR* qu_Text, int i_Max)
{
  const HWND h = h_Item(h_Dialog, i_Id);
  if (h == nullptr)
  {
    // The buffer becomes an empty text here, so a caller that reads it after a failure, as
    // GetDlgItemInt does, finds a terminated string.
    if (qu_Text != nullptr && i_Max > 0)
      qu_Text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(h, qu_Text, i_Max));
}

BOOL SetDlgItemInt(HWND h_Dialog, int i_Id, UINT n_Value, BOOL b_Signed)
{
  // The same bits give two texts: 0xFFFFFFFF is written as "-1" with b_Signed and as "4294967295"
  // without it.
  const std::string o_Digits = b_Signed ? std::to_string(static_cast<int>(n_Value)) : std::to_string(n_Value);
  const std::u16string o_Text(o_Digits.begin(), o_Digits.end());
  return SetDlgItemTextW(h_Dialog, i_Id, o_Text.c_str());
}

UINT GetDlgItemInt(HWND h_Dialog, int i_Id, BOOL* pb_Translated, BOOL b_Signed)
{
  // FALSE goes in first so that each early return below reports a failure; the returned 0 alone
  // could also be the number 0.
  if (pb_Translated != nullptr)
    *pb_Translated = FALSE;
  WCHAR au_Text[32] = {};
  GetDlgItemTextW(h_Dialog, i_Id, au_Text, 32);
  // Leading and trailing blanks are allowed around the number.
  std::string o_Text;
  for (const WCHAR* p = au_Text; *p != 0; ++p)
  {
    // Checked before the cast to char, which could turn a foreign character into a digit: U+0131
    // cut to eight bits is 0x31, "1".
    if (*p > 0x7F)
      return 0;
    o_Text.push_back(static_cast<char>(*p));
  }
  const size_t n_First = o_Text.find_first_not_of(' ');
  const size_t n_Last = o_Text.find_last_not_of(' ');
  // Reached for an empty or all-blank text, and for an unknown id, whose text was left empty.
  if (n_First == std::string::npos)
    return 0;
  const char* qcc_Begin = o_Text.data() + n_First;
  const char* qcc_End = o_Text.data() + n_Last + 1;
  // Wider than the result, so that a value such as 4294967296 is still parsed and then refused by
  // the range check.
  int64_t i_Value = 0;
  const auto so_Parsed = std::from_chars(qcc_Begin, qcc_End, i_Value);
  // The number must fill all the text between the blanks: "12a" stops at "a" and fails, and so
  // does "1 2".
  if (so_Parsed.ec != std::errc() || so_Parsed.ptr != qcc_End)
    return 0;
  const bool b_InRange =
    b_Signed ? (i_Value >= INT32_MIN && i_Value <= INT32_MAX) : (i_Value >= 0 && i_Value <= UINT32_MAX);
  if (!b_InRange)
    return 0;
  if (pb_Translated != nullptr)
    *pb_Translated = TRUE;
  // A negative number comes back as its bit pattern, -5 as 0xFFFFFFFB; the caller casts it to int.
  return static_cast<UINT>(i_Value);
}

BOOL CheckDlgButton(HWND h_Dialog, int i_Id, UINT n_Check)
{
  const HWND h = h_Item(h_Dialog, i_Id);
  if (h == nullptr)
    return FALSE;
  SendMessageW(h, BM_SETCHECK, n_Check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND h_Dialog, int i_Id)
{
  const HWND h = h_Item(h_Dialog, i_Id);
  return h != nullptr ? static_cast<UINT>(SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND h_Dialog, int i_First, int i_Last, int i_Check)
{
  if (!IsWindow(h_Dialog))
  {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (HWND h : qlx_win32::ah_Controls(h_Dialog))
  {
    const int i_Id = GetDlgCtrlID(h);
    // With i_Check outside the range, the whole range ends up unchecked.
    if (i_Id >= i_First && i_Id <= i_Last)
      SendMessageW(h, BM_SETCHECK, i_Id == i_Check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}
