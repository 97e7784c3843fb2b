// The pane base (LVWindow.h).
#include "GUI/Panes/LVWindow.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Panes/TUList.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/User/Window.h"

QLX_DEFINE_TYPE(CT_LV_Window, CT_Forum)

namespace
{
// The prototype only enters itself in the type record. It never creates a control, so both owning
// pointers stay null.
CT_LV_Window so_Prototype(&CT_LV_Window::sco_Type);
}  // namespace

CT_LV_Window::CT_LV_Window() = default;

CT_LV_Window::CT_LV_Window(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

// The list and the control are deleted after this body, when the members go, so the pane has to be
// unhooked here.
CT_LV_Window::~CT_LV_Window()
{
  // The control's window goes first, while the pane still listens; nothing
  // it says while it goes is passed on.
  if (m_pco_Control)
    m_pco_Control->vv_RemoveListener(this);
  if (m_po_TUList)
    m_po_TUList->vv_RemoveListener(this);
}

CT_MultiFontControl* CT_LV_Window::pco_GetControl() const
{
  // At most one owner is expected to be set; a pane with a list leaves m_pco_Control null.
  return m_po_TUList ? m_po_TUList->pco_GetControl() : m_pco_Control.get();
}

void CT_LV_Window::v_SetTM(CT_TranslationMemory* pco_TM)
{
  // Stored even without a list, so a TM set before v_CreateWithTUList still reaches the list
  // there.
  m_pco_TM = pco_TM;
  if (m_po_TUList)
    m_po_TUList->v_SetTM(pco_TM);
}

void CT_LV_Window::v_CreateWithTUList(HWND h_Parent, bool b_ScrollBar, bool b_Interactive, DWORD n_ExtraStyles,
                                      COLORREF n_Background)
{
  m_h_Parent = h_Parent;
  m_po_TUList = std::make_unique<CT_TUList>();
  m_po_TUList->v_Create(h_Parent, 0, 0, 0, 0, b_ScrollBar, b_Interactive, n_ExtraStyles, n_Background);
  // The list object stays after a failure, only without a window and without the pane as listener.
  if (!m_po_TUList->pco_GetControl()->h_GetWindow())
  {
    QLX_ADD_LOCATION();
    return;
  }
  m_po_TUList->v_SetTM(m_pco_TM);
  m_po_TUList->vv_AddListener(this);
}

void CT_LV_Window::v_Create(HWND h_Parent, bool b_ScrollBar, bool b_Interactive, DWORD n_ExtraStyles,
                            COLORREF n_Background)
{
  m_h_Parent = h_Parent;
  m_pco_Control = std::make_unique<CT_MultiFontControl>(CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle());
  m_pco_Control->v_Create(h_Parent, 0, 0, 0, 0, b_ScrollBar, b_Interactive, n_ExtraStyles, n_Background);
  if (!m_pco_Control->h_GetWindow())
  {
    QLX_ADD_LOCATION();
    return;
  }
  // Hooked up last, so nothing the control says while it is being created is passed on.
  m_pco_Control->vv_AddListener(this);
}

void CT_LV_Window::vv_Clear()
{
  if (m_po_TUList)
  {
    m_po_TUList->v_Clear();
    m_po_TUList->v_Refresh();
    return;
  }
  if (!m_pco_Control)
    return;
  m_pco_Control->v_Set(true);
  // After a failed v_Create the control object exists without a window; its content is still
  // reset, but there is nothing to redraw.
  if (m_pco_Control->h_GetWindow())
    m_pco_Control->v_Refresh();
}

void CT_LV_Window::v_SetWindowPos(int x, int y, int i_Width, int i_Height, UINT n_Flags)
{
  CT_MultiFontControl* pco = pco_GetControl();
  // Covers both cases: no control before creation, and a control without a window after a failed
  // one.
  if (pco && pco->h_GetWindow())
    SetWindowPos(pco->h_GetWindow(), nullptr, x, y, i_Width, i_Height, n_Flags);
}

void CT_LV_Window::vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args)
{
  // Each create method hooks the pane to a single object, so the speaker needs no check.
  vv_SpeakVA(nullptr, n_Code, o_Args);
}
