// What the standard controls share: the object behind each control window,
// the procedure that routes messages to it, and the Qt widget that shows it.
//
// A control's object is made at WM_NCCREATE, kept in the window's first
// extra word and deleted at WM_NCDESTROY. Its widget is a child of the
// window's own widget, laid over the client area, and transparent for the
// mouse and never focused: input reaches the control only as messages.
#pragma once

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace qlx_win32
{
class CT_Control
{
public:
  explicit CT_Control(HWND h_Window) : m_h_Window(h_Window) {}
  virtual ~CT_Control() = default;
  CT_Control(const CT_Control&) = delete;
  CT_Control& operator=(const CT_Control&) = delete;

  // Answers a message; what a control leaves goes to DefWindowProc.
  virtual LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l);

  // The WM_CTLCOLOR* message a control asks its parent with, and the
  // system colour of its background when the parent answers no brush.
  virtual UINT n_CtlColorMessage() const = 0;
  virtual int i_DefaultBackground() const = 0;

protected:
  DWORD n_Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_h_Window, GWL_STYLE)); }
  void v_SetStyle(DWORD n_Style) { SetWindowLongPtrW(m_h_Window, GWL_STYLE, static_cast<LONG_PTR>(n_Style)); }
  // WM_COMMAND with the control's id and n_Code to the parent.
  void v_Notify(WORD n_Code) const;
  // Lays the widget over the client area; the window's widget owns it.
  void v_Adopt(QWidget* pco_Widget);
  // The widget's layout after a move or a size.
  void v_Place();
  QWidget* pco_Widget() const { return m_pco_Widget; }
  // The text DefWindowProc keeps for the window.
  std::u16string o_WindowText() const;

  HWND m_h_Window;

private:
  // Paints the background with the brush the parent answers and gives the
  // widget the text colour the parent set in the DC.
  void v_Paint();

  QPointer<QWidget> m_pco_Widget;
  HFONT m_h_Font = nullptr;
};

// One item of a list box or a combo box.
struct st_Item
{
  std::u16string o_Text;
  LPARAM i_Data = 0;
  bool b_Selected = false;
};
// The list search of list and combo boxes: case-blind, a prefix (or the
// whole text with b_Exact), starting after i_After (-1 or out of range: at
// the top) and wrapping round. -1 when no item matches.
intptr_t i_FindItem(const std::vector<st_Item>& ao_Items, intptr_t i_After, const WCHAR* qcuz_Text, bool b_Exact);
// Where a new item goes in a list kept in case-blind order (after its equals).
size_t n_SortedSlot(const std::vector<st_Item>& ao_Items, const WCHAR* qcuz_Text);

// Case-blind comparison and prefix test, by code unit as the system folds
// letters (upper case of each unit).
int i_CompareNoCase(const std::u16string& o_A, const std::u16string& o_B);
bool b_StartsNoCase(const std::u16string& o_Text, const std::u16string& o_Prefix);
// Qt's text for ours and back.
QString o_ToQt(const std::u16string& o_Text);

CT_Control* pco_NewButton(HWND h_Window, const CREATESTRUCTW& so_Create);
CT_Control* pco_NewEdit(HWND h_Window, const CREATESTRUCTW& so_Create);
CT_Control* pco_NewListBox(HWND h_Window, const CREATESTRUCTW& so_Create);
CT_Control* pco_NewStatic(HWND h_Window, const CREATESTRUCTW& so_Create);
CT_Control* pco_NewComboBox(HWND h_Window, const CREATESTRUCTW& so_Create);
CT_Control* pco_NewTrackbar(HWND h_Window, const CREATESTRUCTW& so_Create);
CT_Control* pco_NewTabControl(HWND h_Window, const CREATESTRUCTW& so_Create);
}  // namespace qlx_win32
