// CT_Dialog: the base of the program's dialogs. Two roads lead to it:
//
//   - b_Dialog runs a dialog from a named template (DialogBoxParam) with the
//     class's own procedure: after WM_INITDIALOG every message reaches one of
//     the five handlers below (vb_InitDialog, vb_Command, vb_Scroll,
//     vb_DropFiles, vb_OtherMessage), whose answer is the procedure's;
//   - a dialog whose window is made elsewhere (a property page, a framework
//     dialog) builds its base with the integer constructor, attaches the
//     window with v_InitDialog and forwards the messages it wants handled.
//
// Services: a status strip (CT_MessageWindow) along the bottom with field 1
// for validation and error messages, numeric edit fields checked against a
// range, list-box and font-list helpers, the default push button, context
// help (WinHelp on the help file set by sv_SetHelpFileName), centring and
// files dropped on a list box.
//
// Numeric fields: the leading decimal number of the control's text (at most
// 15 characters) is the field's value. A text without one (but "0") shows
// message sn_NotNumericMessage; a value outside the range, a negative one or
// one with more than 32 bits shows sn_InvalidRangeMessage with minimum and
// maximum; either disables the guarding button (id 1 when none is given)
// until the entry is valid again, which clears the message.
//
// Message texts: a string id is loaded from the resource module
// (sh_GetResource); an id that module lacks comes from this library's own
// table, which holds 6012 and 6013, the default numeric-field messages.
// sh_GetTextModule makes that choice, also for texts shown elsewhere (a
// property page's status line).
//
// Dropped files: every path of a WM_DROPFILES drop is appended whole to the
// list box enabled by v_EnableDragAndDrop unless the list holds exactly that
// path already (compared case-sensitively); the drop is freed.
//
// Registry: a dialog run by b_Dialog is found by its window from its
// WM_INITDIALOG until b_Dialog returns; dialogs may nest. While b_Dialog is
// creating a dialog, every message to the dialogs it runs gets the default
// handling; the flag ends when DialogBoxParam returns, also when the template
// could not be loaded (-1).
//
// Nothing here raises an error of its own; n_GetFilesSize passes on the file
// system's. GUI thread only: the registry and the statics have no lock.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"
#include "Foundation/Interface/MessageWindow.h"

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/Format.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/DropFiles.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CT_StringOrdinalMap;

class QLX_INTERFACE_API CT_Dialog : public virtual CT_Forum
{
  QLX_TYPE(CT_Dialog)
public:
  struct st_NumericEditField
  {
    unsigned n_Id = 0;
    unsigned n_ButtonId = 0;  // 0: the button with id 1
    unsigned n_Minimum = 0;
    unsigned n_Maximum = 0;
    unsigned n_Value = 0;  // as last read, valid or not
  };

  // What the font-enumeration callbacks fill: a list or combo box of a dialog.
  struct st_FontListTarget
  {
    HWND h_Dialog = nullptr;
    int i_Id = 0;
  };

  // A dialog run by b_Dialog from the template of this name in h_Instance.
  // The first dialog built with an instance sets sh_GetResource when it is
  // still null.
  CT_Dialog(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent, int b_WithMessageWindow);
  // A dialog whose window is made elsewhere; see v_InitDialog.
  explicit CT_Dialog(int b_WithMessageWindow);
  // The prototype object of the type record.
  explicit CT_Dialog(CT_Type* pco_Type);
  CT_Dialog(const CT_Dialog&) = delete;
  CT_Dialog& operator=(const CT_Dialog&) = delete;
  // Deletes the strip when the message-window flag is set.
  ~CT_Dialog() override;

  // Runs the dialog modally; the value given to EndDialog, or -1 when the
  // dialog could not be made.
  INT_PTR b_Dialog();
  // Attaches a window made elsewhere: the instance, the window, its parent,
  // and the strip when one is given (owned only with the message-window flag).
  void v_InitDialog(HINSTANCE h_Instance, HWND h_Dialog, CT_MessageWindow* pco_MessageWindow);

  CT_MessageWindow* pco_GetMessageWindow() const { return m_pco_MessageWindow; }
  HWND h_GetWindow() const { return m_h_Dialog; }
  HWND h_GetParent() const { return m_h_Parent; }

  // ---- The handlers, in the order of their slots. The first five answer
  // the dialog procedure (nonzero: handled).
  // WM_INITDIALOG; nonzero lets the dialog manager set the focus.
  virtual int vb_InitDialog();
  // WM_COMMAND: OK and Cancel end the dialog with 0; EN_CHANGE of a
  // registered numeric field checks it.
  virtual int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control);
  // WM_HSCROLL and WM_VSCROLL.
  virtual int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control);
  // WM_DROPFILES (the drop is freed here).
  virtual int vb_DropFiles(WPARAM w_Drop, LPARAM l);
  // Any other message; WM_SIZE keeps the strip at the bottom.
  virtual int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l);
  // Makes the strip with field 1 across the dialog's bottom (flag set only).
  virtual void vv_CreateMessageWindow();
  // Centres the dialog over its parent.
  virtual void vv_PositionDialogWindow();
  // Shows a string-table text formatted with the arguments in field 1;
  // nothing without a strip.
  template <class... A>
  void vv_Message(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, const A&... args)
  {
    vv_MessageVA(n_StringID, n_Mode, n_Duration, CT_ArgPack<A...>(args...));
  }
  virtual void vv_MessageVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args);
  // The text in error mode, held.
  virtual void vv_ErrorMessage(unsigned n_StringID);

  // Holds the pending error and shows its message in error mode.
  void v_DisplayError(unsigned n_Duration);
  void v_ClearMessage();

  // ---- Numeric fields
  void v_RegisterNumericEditField(unsigned n_Id, unsigned n_Minimum, unsigned n_Maximum, unsigned n_Value,
                                  unsigned n_ButtonId);
  // The value of the field registered last with this id; 0 when none.
  unsigned n_GetValue(unsigned n_Id) const;
  void v_HandleNumericEditFieldChange(st_NumericEditField* pso_Field);
  // Checks a text as a signed number in minimum..maximum; on success stores
  // it, clears the message, enables the button (may be null) and answers 1.
  int b_GetValueFromEditField(int* pi_Out, const CT_String* pcco_Text, int i_Minimum, int i_Maximum, HWND h_Button);
  void v_SetNumber(int i_Id, int i_Value);
  // The control's leading number (saturated past 32 bits); true when it is
  // nonzero or the text is exactly "0".
  int b_GetNumber(int i_Id, int* pi_Out) const;

  // ---- Controls and lists
  LRESULT n_Send(int i_Id, UINT n_Message, WPARAM w, LPARAM l) const;
  // WM_COMMAND to the dialog itself, as the control would send it.
  LRESULT n_Command(unsigned n_Id, unsigned n_NotifyCode);
  void v_SetDefaultButton(int i_Id);
  void v_SetFocus(unsigned n_Id);
  void v_Select(unsigned n_Id);
  // Selects the item (clamped to the last) and tells the dialog LBN_SELCHANGE.
  void v_SetCurSel(unsigned n_Id, unsigned n_Index);
  unsigned n_LBAddString(unsigned n_Id, const CT_String* pcco_Text, uintptr_t n_Data);
  // The whole text of a list-box item; empty for a bad index.
  void v_GetListText(CT_UString* pco_Out, int i_Id, unsigned n_Index) const;
  // The list gets the map's texts in order, the item data their ordinals.
  void v_Map2ListBox(const CT_StringOrdinalMap* pcco_Map, int i_Id);
  void v_ListBox2Map(CT_StringOrdinalMap* pco_Map, int i_Id) const;
  // The summed sizes of the files the list names; 0 with the file system's
  // error pending when one cannot be examined.
  uint64_t n_GetFilesSize(unsigned n_ListId) const;

  // ---- Help, fonts, position, drops
  static void sv_SetHelpFileName(const char* qccz_Name);
  void v_Help(unsigned n_Context) const;
  void v_SetFont(HFONT h_Font);
  static void sv_SetFont(HWND h_Window, HFONT h_Font);
  // Font-enumeration callbacks: add the face name to the list box or combo
  // box named by the st_FontListTarget whose address is i_Param.
  static int sb_FillFontListBox(const LOGFONTW* pso_Font, const TEXTMETRICW* pso_Metrics, DWORD n_Type, LPARAM i_Param);
  static int sb_FillFontComboBox(const LOGFONTW* pso_Font, const TEXTMETRICW* pso_Metrics, DWORD n_Type,
                                 LPARAM i_Param);
  // Centres the window over another, kept on the desktop.
  static void sv_CenterDialog(HWND h_Window, HWND h_Over);
  void v_EnableDragAndDrop(unsigned n_ListId);

  static void sv_SetResource(HINSTANCE h) { sh_Resource = h; }
  static HINSTANCE sh_GetResource() { return sh_Resource; }
  // The module a text loads from: h_Resource when its tables hold the id,
  // else this library's own table (which may lack it too: the text is then
  // empty).
  static HINSTANCE sh_GetTextModule(HINSTANCE h_Resource, unsigned n_StringID);
  static void sv_SetNumericFieldMessages(unsigned n_NotNumeric, unsigned n_InvalidRange);
  static unsigned sn_GetNotNumericMessage() { return sn_NotNumericMessage; }
  static unsigned sn_GetInvalidRangeMessage() { return sn_InvalidRangeMessage; }

  // ---- The dialog procedure of b_Dialog and its registry.
  static INT_PTR CALLBACK sb_DialogProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
  static void sv_CheckIn(HWND h_Window, CT_Dialog* pco_Dialog);
  static void sv_CheckOut(CT_Dialog* pco_Dialog);
  static CT_Dialog* spco_GetDialog(HWND h_Window);
  static bool sb_IsInCreation() { return sb_InCreation; }

  static constexpr unsigned sn_DefaultNotNumericMessage = 6012;
  static constexpr unsigned sn_DefaultInvalidRangeMessage = 6013;

protected:
  void v_PlaceMessageWindow(int i_Width, int i_Height);
  HINSTANCE m_h_Instance = nullptr;
  HWND m_h_Parent = nullptr;
  HWND m_h_Dialog = nullptr;

private:
  void v_Disable(unsigned n_ButtonId, bool b_Enable) const;

  const char* m_qccz_TemplateName = nullptr;
  int m_b_WithMessageWindow = 0;
  CT_MessageWindow* m_pco_MessageWindow = nullptr;
  std::vector<std::unique_ptr<st_NumericEditField>> m_apso_Fields;
  unsigned m_n_DropListId = 0;

  static bool sb_InCreation;
  static std::vector<std::pair<HWND, CT_Dialog*>> sao_Registry;
  static HINSTANCE sh_Resource;
  static CT_UString sco_HelpFileName;
  static unsigned sn_NotNumericMessage;
  static unsigned sn_InvalidRangeMessage;
};

// A trackbar coupled with an edit field of a dialog: moving one moves the
// other; an invalid entry shows the dialog's numeric messages and is undone
// when the edit loses the focus. The page step is a fifth of the maximum.
class QLX_INTERFACE_API CT_SliderEditBox
{
public:
  // The dialog's window must exist.
  CT_SliderEditBox(CT_Dialog* pco_Dialog, int i_EditId, int i_TrackbarId, int i_Value, int i_Minimum, int i_Maximum);
  // Writes the value into the edit and sets the trackbar's range and position.
  void v_InitDialog();
  // The edit's notifications (EN_CHANGE, EN_KILLFOCUS).
  void v_Command(unsigned n_NotifyCode);
  // The trackbar's scroll codes.
  void v_Scroll(unsigned n_Code, unsigned n_Position);
  // Stores the value and moves the trackbar; the edit is left as it is.
  void v_SetValue(int i_Value);
  int i_GetValue() const { return m_i_Value; }
  HWND h_GetWindow() const { return m_h_Trackbar; }

private:
  CT_Dialog* m_pco_Dialog;
  HWND m_h_Trackbar;
  int m_i_EditId;
  int m_i_Minimum, m_i_Maximum, m_i_Value;
};
