// Thin accessors over the standard controls: each call is the control's
// message, answered as the control answers it. A control object is tied to
// its window by DDX_Control (or Attach) and does not take its messages.
#pragma once

#include "Platform/MFC/Wnd.h"

#include <string>
#include <vector>

// Gives buttons, edits, list boxes and combo boxes typed calls that each send one message to the
// attached window. The classes add no state of their own, so an answer reflects the control at the
// time of the call, and the object must be attached before use. List and combo box failures come
// back as negative codes such as LB_ERR (-1), so test a result before using it as an index.
class QLX_MFC_API CButton : public CWnd
{
public:
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
};

class QLX_MFC_API CEdit : public CWnd
{
public:
  // The end is exclusive: 2 and 5 select three characters. 0 and -1 select the whole text.
  void SetSel(int nStart, int nEnd) { SendMessage(EM_SETSEL, static_cast<WPARAM>(nStart), nEnd); }
  void LimitText(int nChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
  // TRUE lets the user undo the replacement.
  void ReplaceSel(const WCHAR* lpszNew) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(lpszNew)); }
};

class QLX_MFC_API CListBox : public CWnd
{
public:
  int AddString(const WCHAR* s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  // Position -1 appends. Unlike AddString, this does not sort, even in a sorted list box.
  int InsertString(int n, const WCHAR* s)
  {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(s)));
  }
  // Later items move down by one, so delete several from the last to the first.
  int DeleteString(int n) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(n))); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int n) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(n))); }
  std::u16string GetText(int n) const;
  ULONG_PTR GetItemData(int n) const
  {
    return static_cast<ULONG_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(n)));
  }
  int SetItemData(int n, ULONG_PTR d)
  {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(d)));
  }
};

class QLX_MFC_API CComboBox : public CWnd
{
public:
  int AddString(const WCHAR* s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int n) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(n))); }
  // Matches the beginning of an item, starting after nStartAfter and wrapping round; -1 searches
  // from the first item.
  int SelectString(int nStartAfter, const WCHAR* s)
  {
    return static_cast<int>(
      SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(s)));
  }
  int FindStringExact(int nStartAfter, const WCHAR* s) const
  {
    return static_cast<int>(
      SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(s)));
  }
  std::u16string GetLBText(int n) const;
};
