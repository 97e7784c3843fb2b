// The dialog base (Dialog.h): construction, the dialog procedure and its
// registry, messages and numeric fields. The list, font, help and position
// helpers are in DialogHelpers.cpp, the slider in SliderEditBox.cpp.
#include "Foundation/Interface/Dialog.h"

#include "Foundation/Interface/DialogInt.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

// Connects dialog windows with C++ objects and gives them message display and checked numeric
// input. b_Dialog runs a modal dialog; its WM_INITDIALOG brings the object, which is entered in a
// static registry, and later messages find it there by window and go to the virtual handlers.
// Registered numeric fields are checked again on each EN_CHANGE that reaches vb_Command, which
// shows or clears a message and switches a button. The registry, creation flag, text module and
// message ids are shared by all dialogs, without locking.
QLX_DEFINE_TYPE(CT_Dialog, CT_Forum)

bool CT_Dialog::sb_InCreation = false;
// The object pointers are not owned. An object has to be checked out before it dies, or
// sb_DialogProc would call into freed memory.
std::vector<std::pair<HWND, CT_Dialog*>> CT_Dialog::sao_Registry;
HINSTANCE CT_Dialog::sh_Resource = nullptr;
CT_UString CT_Dialog::sco_HelpFileName;
unsigned CT_Dialog::sn_NotNumericMessage = CT_Dialog::sn_DefaultNotNumericMessage;
unsigned CT_Dialog::sn_InvalidRangeMessage = CT_Dialog::sn_DefaultInvalidRangeMessage;

// After the registry, so that it is destroyed before the registry its
// destructor checks out of.
namespace
{
CT_Dialog so_Prototype(&CT_Dialog::sco_Type);
}  // namespace

CT_Dialog::CT_Dialog(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent, int b_WithMessageWindow)
  : m_h_Instance(h_Instance), m_h_Parent(h_Parent), m_qccz_TemplateName(qccz_TemplateName),
    m_b_WithMessageWindow(b_WithMessageWindow)
{
  // The first instance given here stays the module that message texts are looked up in, also for
  // dialogs constructed later with another one.
  if (sh_Resource == nullptr)
    sh_Resource = h_Instance;
}

CT_Dialog::CT_Dialog(int b_WithMessageWindow) : m_b_WithMessageWindow(b_WithMessageWindow) {}

CT_Dialog::CT_Dialog(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_Dialog::~CT_Dialog()
{
  sv_CheckOut(this);
  // The flag also decides ownership: without it, a message window handed in through v_InitDialog
  // is left to whoever made it.
  if (m_b_WithMessageWindow)
    delete m_pco_MessageWindow;
}

INT_PTR CT_Dialog::b_Dialog()
{
  // Tells sb_DialogProc that the next WM_INITDIALOG carries an object in its LPARAM.
  sb_InCreation = true;
  const INT_PTR i_Result = DialogBoxParamA(m_h_Instance, m_qccz_TemplateName, m_h_Parent, &CT_Dialog::sb_DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  // A dialog that could not be made never saw WM_INITDIALOG: the flag would
  // otherwise stay set and leave every dialog run here deaf.
  sb_InCreation = false;
  // The window is gone by now, and Windows may give its handle to another window. The destructor
  // checks out again, which does nothing when no entry is left.
  sv_CheckOut(this);
  return i_Result;
}

// Attaches the object to an existing dialog window. It does not check in, so this call alone does
// not make sb_DialogProc route messages here. A null message window keeps the present one.
void CT_Dialog::v_InitDialog(HINSTANCE h_Instance, HWND h_Dialog, CT_MessageWindow* pco_MessageWindow)
{
  m_h_Instance = h_Instance;
  m_h_Dialog = h_Dialog;
  m_h_Parent = GetParent(h_Dialog);
  if (pco_MessageWindow != nullptr)
    m_pco_MessageWindow = pco_MessageWindow;
}

INT_PTR CALLBACK CT_Dialog::sb_DialogProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_INITDIALOG && sb_InCreation)
  {
    // Cleared before any handler runs; otherwise messages caused by vb_InitDialog would be dropped
    // by the test below, and so would those of a dialog opened from it.
    sb_InCreation = false;
    CT_Dialog* pco = reinterpret_cast<CT_Dialog*>(l);
    // Registry entry, handle and message window are ready before vb_InitDialog, so that it can
    // fill controls, receive their notifications and show messages.
    sv_CheckIn(h_Window, pco);
    pco->m_h_Dialog = h_Window;
    if (pco->m_b_WithMessageWindow)
      pco->vv_CreateMessageWindow();
    const int b_Result = pco->vb_InitDialog();
    // Comes after vb_InitDialog, so a size set there is already in force when the dialog is
    // positioned.
    pco->vv_PositionDialogWindow();
    return b_Result;
  }
  // A dialog gets some messages, such as WM_SETFONT, before WM_INITDIALOG. No object is known for
  // it yet, so they are left to the default handling.
  if (sb_InCreation)
    return 0;
  CT_Dialog* pco = spco_GetDialog(h_Window);
  if (pco == nullptr)
    return 0;
  switch (n_Message)
  {
  case WM_COMMAND:
    return pco->vb_Command(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
  case WM_HSCROLL:
  case WM_VSCROLL:
    // The low word is the scroll request, the high word the thumb position; the handle is null
    // when the bar belongs to the dialog itself.
    return pco->vb_Scroll(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
  case WM_DROPFILES:
    return pco->vb_DropFiles(w, l);
  default:
    return pco->vb_OtherMessage(n_Message, w, l);
  }
}

void CT_Dialog::sv_CheckIn(HWND h_Window, CT_Dialog* pco_Dialog)
{
  sao_Registry.emplace_back(h_Window, pco_Dialog);
}

void CT_Dialog::sv_CheckOut(CT_Dialog* pco_Dialog)
{
  auto it = std::find_if(sao_Registry.begin(), sao_Registry.end(),
                         [pco_Dialog](const auto& ro) { return ro.second == pco_Dialog; });
  if (it != sao_Registry.end())
    sao_Registry.erase(it);
}

CT_Dialog* CT_Dialog::spco_GetDialog(HWND h_Window)
{
  for (const auto& ro : sao_Registry)
    if (ro.first == h_Window)
      return ro.second;
  return nullptr;
}

int CT_Dialog::vb_InitDialog()
{
  // A nonzero answer to WM_INITDIALOG lets Windows set the focus to the default control. An
  // override that sets the focus itself returns 0.
  return 1;
}

int CT_Dialog::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  if (n_Id == IDOK || n_Id == IDCANCEL)
  {
    // OK and Cancel both end with 0, so b_Dialog's result does not tell them apart; a dialog that
    // needs the difference has to override this.
    EndDialog(m_h_Dialog, 0);
    return 1;
  }
  // Searched from the back, as in n_GetValue, so that a field registered twice under one id uses
  // its latest limits in both places.
  if (n_NotifyCode == EN_CHANGE)
    for (auto it = m_apso_Fields.rbegin(); it != m_apso_Fields.rend(); ++it)
      if ((*it)->n_Id == n_Id)
      {
        v_HandleNumericEditFieldChange(it->get());
        return 1;
      }
  return 0;
}

int CT_Dialog::vb_Scroll(unsigned, unsigned, HWND)
{
  return 0;
}

int CT_Dialog::vb_DropFiles(WPARAM w_Drop, LPARAM)
{
  HDROP h_Drop = reinterpret_cast<HDROP>(w_Drop);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT n_Count = DragQueryFileW(h_Drop, 0xFFFFFFFFu, nullptr, 0);
  if (m_n_DropListId == 0 || n_Count == 0)
  {
    // DragFinish frees the memory of the drop and is needed on both ways out.
    DragFinish(h_Drop);
    return 0;
  }
  const int i_List = static_cast<int>(m_n_DropListId);
  for (UINT n = 0; n < n_Count; ++n)
  {
    // The first call gives the length without the terminator, the second needs room for it: a path
    // of 8 characters is fetched with size 9, the extra one being the string's own terminator.
    std::u16string o_Path(DragQueryFileW(h_Drop, n, nullptr, 0), u'\0');
    DragQueryFileW(h_Drop, n, reinterpret_cast<WCHAR*>(o_Path.data()), static_cast<UINT>(o_Path.size() + 1));
    // Paths already in the list are skipped. Index -1 appends at the end, and LB_INSERTSTRING does
    // not sort even in a sorted list box.
    if (!dialog_int::sb_ListHolds(m_h_Dialog, i_List, o_Path))
      n_Send(i_List, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Path.c_str()));
  }
  DragFinish(h_Drop);
  return 1;
}

int CT_Dialog::vb_OtherMessage(UINT n_Message, WPARAM, LPARAM l)
{
  if (n_Message == WM_SIZE && m_b_WithMessageWindow)
    v_PlaceMessageWindow(LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l)));
  // Answering 0 leaves the message to the default dialog handling, also after the strip has been
  // moved.
  return 0;
}

void CT_Dialog::vv_CreateMessageWindow()
{
  if (!m_b_WithMessageWindow)
    return;
  RECT so_Client{};
  GetClientRect(m_h_Dialog, &so_Client);
  // A repeated call replaces the earlier window instead of leaking it.
  delete m_pco_MessageWindow;
  m_pco_MessageWindow = new CT_MessageWindow(m_h_Instance);
  m_pco_MessageWindow->v_Create(m_h_Dialog, 0, 0, static_cast<unsigned>(so_Client.right));
  // Field 1 is the one that vv_MessageVA, v_DisplayError and v_ClearMessage write to.
  m_pco_MessageWindow->v_AddMessageField(1, 0, 0, true);
  v_PlaceMessageWindow(so_Client.right, so_Client.bottom);
}

void CT_Dialog::v_PlaceMessageWindow(int i_Width, int i_Height)
{
  if (m_pco_MessageWindow == nullptr || m_pco_MessageWindow->h_GetWindow() == nullptr)
    return;
  const int i_StripHeight = static_cast<int>(m_pco_MessageWindow->n_GetHeight());
  // Keeps the strip at the bottom over the full width: in a client area 200 high, a strip of 20
  // starts at 180.
  SetWindowPos(m_pco_MessageWindow->h_GetWindow(), nullptr, 0, i_Height - i_StripHeight, i_Width, i_StripHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CT_Dialog::vv_PositionDialogWindow()
{
  sv_CenterDialog(m_h_Dialog, m_h_Parent);
}

void CT_Dialog::vv_MessageVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args)
{
  if (m_pco_MessageWindow == nullptr)
    return;
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVaList(&o_Text, sh_GetTextModule(sh_Resource, n_StringID), n_StringID, o_Args);
  m_pco_MessageWindow->v_Message(1, &o_Text, n_Mode, n_Duration);
}

HINSTANCE CT_Dialog::sh_GetTextModule(HINSTANCE h_Resource, unsigned n_StringID)
{
  if (CT_LoadString::sqcuz_FindString(h_Resource, n_StringID) != nullptr)
    return h_Resource;
  // Falls back to the module that contains this function, found by its address, so texts missing
  // in the program's resources can come from here.
  return CT_LoadString::sh_GetModuleOfAddress(reinterpret_cast<const void*>(&CT_Dialog::sh_GetTextModule));
}

void CT_Dialog::vv_ErrorMessage(unsigned n_StringID)
{
  vv_Message(n_StringID, CT_MessageWindow::es_Error, CT_MessageWindow::sn_Held);
}

void CT_Dialog::v_DisplayError(unsigned n_Duration)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Done before the window test, so the error is held even in a dialog that cannot show it.
  if (!pco_Errors->b_IsHoldError())
    pco_Errors->v_HoldError();
  if (m_pco_MessageWindow == nullptr)
    return;
  const CT_UString o_Text(pco_Errors->qcuz_GetErrorMessage());
  m_pco_MessageWindow->v_Message(1, &o_Text, CT_MessageWindow::es_Error, n_Duration);
}

void CT_Dialog::v_ClearMessage()
{
  if (m_pco_MessageWindow == nullptr)
    return;
  const CT_UString o_Empty;
  m_pco_MessageWindow->v_Message(1, &o_Empty, CT_MessageWindow::es_Clear, 0);
}

void CT_Dialog::v_RegisterNumericEditField(unsigned n_Id, unsigned n_Minimum, unsigned n_Maximum, unsigned n_Value,
                                           unsigned n_ButtonId)
{
  // Each field is allocated separately, so pointers to it stay valid when the vector grows.
  auto po = std::make_unique<st_NumericEditField>();
  *po = {n_Id, n_ButtonId, n_Minimum, n_Maximum, n_Value};
  // The record has to be in the list before the text is set: SetDlgItemInt triggers EN_CHANGE, and
  // vb_Command looks the field up to check the initial value.
  m_apso_Fields.push_back(std::move(po));
  SetDlgItemInt(m_h_Dialog, static_cast<int>(n_Id), n_Value, FALSE);
  // Limits typing to the digits of the maximum: 250 is divided to 25 and then 2, which gives 3. A
  // maximum below 10 gives 1.
  unsigned n_Digits = 1;
  for (unsigned n = n_Maximum; n >= 10; n /= 10)
    ++n_Digits;
  n_Send(static_cast<int>(n_Id), EM_LIMITTEXT, n_Digits, 0);
}

// Gives the last parsed value even if it was rejected, and 0 for an unknown id, so the number
// alone does not prove valid input.
unsigned CT_Dialog::n_GetValue(unsigned n_Id) const
{
  for (auto it = m_apso_Fields.rbegin(); it != m_apso_Fields.rend(); ++it)
    if ((*it)->n_Id == n_Id)
      return (*it)->n_Value;
  return 0;
}

void CT_Dialog::v_Disable(unsigned n_ButtonId, bool b_Enable) const
{
  // Button id 0 stands for the OK button. Despite the method's name, a true b_Enable enables it.
  HWND h_Button = GetDlgItem(m_h_Dialog, n_ButtonId != 0 ? static_cast<int>(n_ButtonId) : IDOK);
  if (h_Button != nullptr)
    EnableWindow(h_Button, b_Enable ? TRUE : FALSE);
}

void CT_Dialog::v_HandleNumericEditFieldChange(st_NumericEditField* pso_Field)
{
  const std::u16string o_Text = dialog_int::so_ControlText(m_h_Dialog, static_cast<int>(pso_Field->n_Id));
  const dialog_int::st_Number so = dialog_int::so_ParseLeading(o_Text);
  // A negative number or one past 32 bits can never be in range.
  const bool b_Fits = so.i_Value >= 0 && so.i_Value <= static_cast<int64_t>(UINT32_MAX);
  // Stored before the checks. With limits 10 to 250, "300" is kept as 300 and reported as out of
  // range, while -5 is kept as UINT32_MAX.
  pso_Field->n_Value = b_Fits ? static_cast<unsigned>(so.i_Value) : UINT32_MAX;
  // A parsed 0 is ambiguous; b_IsZeroText separates a real zero from text without a number.
  if (so.i_Value == 0 && !so.b_IsZeroText)
  {
    vv_Message(sn_NotNumericMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
    v_Disable(pso_Field->n_ButtonId, false);
  }
  else if (!b_Fits || pso_Field->n_Value < pso_Field->n_Minimum || pso_Field->n_Value > pso_Field->n_Maximum)
  {
    vv_Message(sn_InvalidRangeMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held,
               static_cast<long>(pso_Field->n_Minimum), static_cast<long>(pso_Field->n_Maximum));
    v_Disable(pso_Field->n_ButtonId, false);
  }
  else
  {
    v_ClearMessage();
    v_Disable(pso_Field->n_ButtonId, true);
  }
}

// Checks a text against signed limits without a registered field. *pi_Out is written on success
// alone, so the caller's old value survives bad input. A null button is skipped and does not mean
// OK here.
int CT_Dialog::b_GetValueFromEditField(int* pi_Out, const CT_String* pcco_Text, int i_Minimum, int i_Maximum,
                                       HWND h_Button)
{
  CT_UString o_Text;
  o_Text.v_Set(pcco_Text);
  const dialog_int::st_Number so = dialog_int::so_ParseLeading(o_Text.o_GetText());
  bool b_Valid = false;
  if (so.i_Value == 0 && !so.b_IsZeroText)
    vv_Message(sn_NotNumericMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
  else if (so.i_Value < i_Minimum || so.i_Value > i_Maximum)
    vv_Message(sn_InvalidRangeMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held,
               static_cast<long>(i_Minimum), static_cast<long>(i_Maximum));
  else
    b_Valid = true;
  if (b_Valid)
  {
    *pi_Out = static_cast<int>(so.i_Value);
    v_ClearMessage();
  }
  if (h_Button != nullptr)
    EnableWindow(h_Button, b_Valid ? TRUE : FALSE);
  return b_Valid ? 1 : 0;
}

void CT_Dialog::v_SetNumber(int i_Id, int i_Value)
{
  // TRUE makes Windows read the value as signed, so -5 passes through the UINT cast and is still
  // shown as -5.
  SetDlgItemInt(m_h_Dialog, i_Id, static_cast<UINT>(i_Value), TRUE);
}

int CT_Dialog::b_GetNumber(int i_Id, int* pi_Out) const
{
  // Shows no message. The output is written in either case, 0 when there is no number, so the
  // return value must be tested. Large numbers are clamped: 3000000000 gives 2147483647 and still
  // counts as a number.
  const dialog_int::st_Number so = dialog_int::so_ParseLeading(dialog_int::so_ControlText(m_h_Dialog, i_Id));
  *pi_Out = static_cast<int>(std::clamp<int64_t>(so.i_Value, INT32_MIN, INT32_MAX));
  return so.i_Value != 0 || so.b_IsZeroText ? 1 : 0;
}

void CT_Dialog::sv_SetNumericFieldMessages(unsigned n_NotNumeric, unsigned n_InvalidRange)
{
  // Both ids apply to all dialogs from the next check on. The range text is formatted with two
  // long arguments, minimum first, and has to match them.
  sn_NotNumericMessage = n_NotNumeric;
  sn_InvalidRangeMessage = n_InvalidRange;
}
