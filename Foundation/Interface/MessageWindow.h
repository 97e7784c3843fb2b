// CT_MessageWindow: a status strip, a child window divided into message
// fields numbered from 1 in the order they were added. Each field
// (CT_MessageField) shows a string-table text, a given text or a bitmap in a
// multi-font view, with mode bits and a duration in seconds after which the
// field empties itself.
//
// Show rules of a field, in order (a rule that applies drops the message):
//   1. an error is held and the mode has none of es_Urgent, es_Clear, es_Error;
//   2. the field holds a message for good (sn_Held) and the new one is timed
//      (neither 0 nor sn_Held) with a mode below es_Urgent;
//   3. a clear while a timed message counts down.
// Otherwise, without es_Append the field is emptied and a new paragraph
// begins (right-aligned with es_Right); the first beep bit of es_BeepAsterisk,
// es_BeepExclamation, es_BeepQuestion, es_BeepOk in that order sounds
// (MessageBeep); es_Error shows white on dark red from then on, beeps the
// exclamation too and holds the error; es_Clear shows nothing and resets
// the colours to black on the menu colour and ends a held error. A duration
// n (1..sn_Held-1) starts a one-second timer and the field clears at the
// n-th tick; 0 and sn_Held stop it.
//
// Layout (at every WM_SIZE): with g = SM_CXHTHUMB / 2 the fields are placed
// from the right edge leftwards, each ending its own left gap before the
// next; field 1 takes what is left from g. A disabled field gets 0 x 0.
// Widths never wrap: a strip too narrow gives fields of width 0.
//
// A message cut by its field (wrapped past the field's one line, or wider
// than the field) is read whole by a click on the field: a box over the
// top-level window shows its text, before a clear-on-click field clears.
//
// A field number the strip does not have is ignored by every call.
// Failures to register a class or create a window set the pending error
// (with the location) and leave the strip or field without window;
// v_AddMessageField adds no field then. GUI thread only: the created-object
// statics assume windows are created one at a time.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"
#include "Foundation/Interface/MultiFont/MultiFontWindow.h"

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Text/Format.h"

#include <memory>
#include <vector>

class QLX_INTERFACE_API CT_MessageField
{
public:
  CT_MessageField();
  CT_MessageField(const CT_MessageField&) = delete;
  CT_MessageField& operator=(const CT_MessageField&) = delete;
  // Stops a running timer and destroys the window.
  ~CT_MessageField();

  // Makes the window (0 x 0 until the strip lays it out); a left gap of 0
  // means SM_CXHTHUMB / 2.
  void v_Create(HWND h_Parent, unsigned n_Id, int x, int y, unsigned n_Width, unsigned n_Height, unsigned n_LeftGap,
                bool b_ClearOnClick, HBRUSH h_Background);
  // Colours of what is added next; background 0xFFFFFFFF is the menu colour.
  void v_SetColors(COLORREF n_Text, COLORREF n_Background);
  // Shows a message by the rules above: the string id when not 0, else the
  // text when not null, else the bitmap (not owned; it must outlive the message).
  void v_Message(unsigned n_StringID, const CT_String* pcco_Text, HBITMAP h_Bitmap, unsigned n_Mode,
                 unsigned n_Duration, CT_ArgList o_Args);
  void v_Refresh();
  void v_Enable(bool b_Enable) { m_b_Enabled = b_Enable; }
  bool b_IsEnabled() const { return m_b_Enabled; }
  HWND h_GetWindow() const { return m_h_Window; }
  unsigned n_GetWidth() const { return m_n_Width; }
  unsigned n_GetHeight() const { return m_n_Height; }
  unsigned n_GetLeftGap() const { return m_n_LeftGap; }
  bool b_IsErrorHeld() const { return m_b_ErrorHeld; }
  // Seconds left of a timed message; 0 none, 0xFFFFFFFF held.
  unsigned n_GetRemaining() const { return m_n_Remaining; }
  const CT_MultiFontWindow& rcco_GetView() const { return m_o_View; }
  // The text of the message shown (appended parts included); empty for a
  // bitmap or none.
  const CT_UString& rcco_GetText() const { return m_o_Text; }
  // Whether the field shows less than the message's whole text.
  bool b_IsCut() const;

private:
  static LRESULT CALLBACK sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
  void v_OnTimer();
  void v_StopTimer();
  // The box with the whole text, when the field cuts it.
  void v_ShowWholeText() const;

  HWND m_h_Window = nullptr;
  bool m_b_TimerRunning = false;
  unsigned m_n_Width = 0, m_n_Height = 0, m_n_LeftGap = 0;
  bool m_b_ClearOnClick = false;
  bool m_b_Enabled = false;
  bool m_b_ErrorHeld = false;
  COLORREF m_n_TextColor = 0, m_n_BackgroundColor = 0;
  CT_MultiFontWindow m_o_View;
  CT_UString m_o_Text;
  unsigned m_n_Remaining = 0;  // seconds; 0 none, 0xFFFFFFFF held

  static CT_MessageField* spco_CreatedObject;
};

class QLX_INTERFACE_API CT_MessageWindow : public virtual CT_Forum
{
  QLX_TYPE(CT_MessageWindow)
public:
  enum et_Mode : unsigned
  {
    es_Normal = 1,
    es_Right = 2,
    es_Append = 4,
    es_Urgent = 8,
    es_Clear = 16,
    es_BeepAsterisk = 32,
    es_BeepExclamation = 64,
    es_BeepQuestion = 256,
    es_BeepOk = 512,
    es_Error = 1024,
  };
  static constexpr unsigned sn_Held = 0xFFFFFFFFu;
  static constexpr COLORREF sn_ErrorText = 0xFFFFFF;        // white
  static constexpr COLORREF sn_ErrorBackground = 0x00007F;  // RGB(127, 0, 0)

  // An empty strip; the first one built sets the instance of the window
  // classes and the module texts are loaded from.
  explicit CT_MessageWindow(HINSTANCE h_Instance);
  // The prototype object of the type record.
  explicit CT_MessageWindow(CT_Type* pco_Type);
  CT_MessageWindow(const CT_MessageWindow&) = delete;
  CT_MessageWindow& operator=(const CT_MessageWindow&) = delete;
  ~CT_MessageWindow() override;

  // Makes the strip window at (x, y), width wide and as tall as the system
  // default font + 10.
  void v_Create(HWND h_Parent, int x, int y, unsigned n_Width);
  // Appends a field; width 0 only for field 1 (the rest of the strip).
  void v_AddMessageField(unsigned n_Id, unsigned n_Width, unsigned n_LeftGap, bool b_ClearOnClick);
  // Takes effect at the next layout.
  void v_EnableMessageField(unsigned n_Field, bool b_Enable);
  void v_SetColors(unsigned n_Field, COLORREF n_Text, COLORREF n_Background);

  template <class... A>
  void v_Message(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, const A&... args)
  {
    v_MessageVA(n_Field, n_StringID, n_Mode, n_Duration, CT_ArgPack<A...>(args...));
  }
  void v_MessageVA(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args);
  void v_Message(unsigned n_Field, const CT_String* pcco_Text, unsigned n_Mode, unsigned n_Duration);
  void v_Message(unsigned n_Field, HBITMAP h_Bitmap, unsigned n_Mode, unsigned n_Duration);
  // Redraws every field, the last first.
  void v_Refresh();

  HWND h_GetWindow() const { return m_h_Window; }
  unsigned n_GetHeight() const { return static_cast<unsigned>(m_i_Height); }
  unsigned n_GetFieldCount() const { return static_cast<unsigned>(m_apco_Fields.size()); }
  // Field n (from 1), or null.
  const CT_MessageField* pcco_GetField(unsigned n_Field) const;

  static void sv_SetResource(HINSTANCE h) { sh_Resource = h; }
  static HINSTANCE sh_GetResource() { return sh_Resource; }
  static HINSTANCE sh_GetInstance() { return sh_Instance; }
  // A message box with both texts from the resource module (empty when
  // missing), in front; the button chosen.
  static int si_MessageBox(HWND h_Owner, unsigned n_TextID, unsigned n_CaptionID, unsigned n_Type);
  static int si_MessageBox(HWND h_Owner, const CT_String* pcco_Text, unsigned n_CaptionID, unsigned n_Type);

private:
  friend class CT_MessageField;
  static LRESULT CALLBACK sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
  CT_MessageField* pco_Field(unsigned n_Field) const;
  void v_OnSize(int i_Width, int i_Height);
  void v_OnPaint(HDC h_DC);

  HWND m_h_Window = nullptr, m_h_Parent = nullptr;
  HBRUSH m_h_Background = nullptr, m_h_Highlight = nullptr, m_h_Shadow = nullptr;
  std::vector<std::unique_ptr<CT_MessageField>> m_apco_Fields;
  int m_i_Width = 0, m_i_Height = 0;

  static HINSTANCE sh_Instance;
  static HINSTANCE sh_Resource;
  static bool sb_InstanceSet;
  static CT_MessageWindow* spco_CreatedObject;
};
