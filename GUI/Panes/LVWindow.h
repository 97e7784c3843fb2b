// CT_LV_Window: the base of the main window's panes (source, TM, term and
// info pane).
//
// A pane is not a window of its own: it owns one child control in the main
// window, listens to it and speaks every notification it hears again, same
// code, same arguments, with itself as the speaker, so that whoever listens
// to the panes knows which pane a click or key came from. Nothing is
// filtered.
//
// The control is a bare multi-font control, created by v_Create; panes
// that show lists of TUs are made by v_CreateWithTUList instead and own a
// TU list, whose control is then the pane's control. The pane listens to
// the list, which speaks on what its control says and its own requests.
//
// Device context: the pane keeps none; every drawing call takes the
// control's own DC, or a cache DC that goes back at once.
//
// Life: constructed empty, created once, deleted with the main window's
// layout; deleting the pane deletes its control and window. The TM is
// borrowed. Failure: a control that cannot be created leaves the pending
// error with the location added, and the pane without a listening control;
// the caller reports it. GUI thread only.
#pragma once

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Win32/Types.h"

#include <memory>

class CT_MultiFontControl;
class CT_TranslationMemory;
class CT_TUList;

class CT_LV_Window : public virtual CT_Forum
{
  QLX_TYPE(CT_LV_Window)
public:
  CT_LV_Window();
  // The prototype object of the type record.
  explicit CT_LV_Window(CT_Type* pco_Type);
  ~CT_LV_Window() override;
  CT_LV_Window(const CT_LV_Window&) = delete;
  CT_LV_Window& operator=(const CT_LV_Window&) = delete;

  // Creates the bare control in the parent, at position and size 0, with
  // the program instance, and listens to it. The panes pass a scroll bar,
  // interaction, WS_BORDER and background -1 (the system colour).
  void v_Create(HWND h_Parent, bool b_ScrollBar, bool b_Interactive, DWORD n_ExtraStyles, COLORREF n_Background);

  // The same with a TU list, which passes the values to its control. The
  // pane's TM goes to the list as well.
  void v_CreateWithTUList(HWND h_Parent, bool b_ScrollBar, bool b_Interactive, DWORD n_ExtraStyles,
                          COLORREF n_Background);

  // Empties the control's layout (formatting reset) and redraws it. Panes
  // that hold a current match drop it as well.
  virtual void vv_Clear();

  // The pane's current TM (borrowed; null at start).
  void v_SetTM(CT_TranslationMemory* pco_TM);
  CT_TranslationMemory* pco_GetTM() const { return m_pco_TM; }

  // Places the control window (SetWindowPos flags); nothing before v_Create succeeded.
  void v_SetWindowPos(int x, int y, int i_Width, int i_Height, UINT n_Flags);

  // Speaks what the control said again, as the pane.
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

  HWND h_GetParent() const { return m_h_Parent; }
  // Null before v_Create.
  CT_MultiFontControl* pco_GetControl() const;
  // Null unless made by v_CreateWithTUList.
  CT_TUList* pco_GetTUList() const { return m_po_TUList.get(); }

private:
  HWND m_h_Parent = nullptr;
  std::unique_ptr<CT_MultiFontControl> m_pco_Control;  // owned
  std::unique_ptr<CT_TUList> m_po_TUList;              // owned; holds the control instead
  CT_TranslationMemory* m_pco_TM = nullptr;            // borrowed
};
