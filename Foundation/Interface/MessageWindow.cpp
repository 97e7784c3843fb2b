// The status strip and its fields: window classes and procedures, the show
// rules, the timer and the layout (MessageWindow.h).
#include "Foundation/Interface/MessageWindow.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Timer.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

// Runs a status strip: a child window that lays out and frames a row of fields, each a child
// window showing one message. A call on the strip turns a field number into a field and passes the
// message on; the field decides whether to take it, then updates its view, its copy of the text
// and its countdown together. Both kinds of window find their object through a pointer stored in
// the window at WM_CREATE, handed over in a static that is set only around CreateWindowExW. The
// strip needs its own window before fields are added, since it is their parent.
QLX_DEFINE_TYPE(CT_MessageWindow, CT_Forum)

HINSTANCE CT_MessageWindow::sh_Instance = nullptr;
HINSTANCE CT_MessageWindow::sh_Resource = nullptr;
bool CT_MessageWindow::sb_InstanceSet = false;
CT_MessageWindow* CT_MessageWindow::spco_CreatedObject = nullptr;
CT_MessageField* CT_MessageField::spco_CreatedObject = nullptr;

namespace
{
CT_MessageWindow so_Prototype(&CT_MessageWindow::sco_Type);

const WCHAR sqcz_StripClass[] = u"MessageWindowClass";
const WCHAR sqcz_FieldClass[] = u"MessageFieldClass";
constexpr UINT_PTR sn_TimerId = 1;
constexpr UINT sn_TimerPeriod = 1000;
// The field's window sits 4 pixels below the strip's top and 3 above its bottom.
constexpr int sn_FieldTop = 4;
constexpr int sn_FieldRoom = 7;

int si_HalfThumb()
{
  return GetSystemMetrics(SM_CXHTHUMB) / 2;
}

// Succeeds at once when the instance already has the class, so later strips and fields share the
// first registration. On failure the pending error is set and the caller makes no window.
bool sb_Register(const WCHAR* qcuz_Class, UINT n_Style, WNDPROC pf_Proc, HCURSOR h_Cursor, HBRUSH h_Background)
{
  WNDCLASSEXW so_Existing{};
  so_Existing.cbSize = sizeof(so_Existing);
  if (GetClassInfoExW(CT_MessageWindow::sh_GetInstance(), qcuz_Class, &so_Existing))
    return true;
  WNDCLASSW so_Class{};
  so_Class.style = n_Style;
  so_Class.lpfnWndProc = pf_Proc;
  so_Class.cbWndExtra = sizeof(LONG_PTR);
  so_Class.hInstance = CT_MessageWindow::sh_GetInstance();
  so_Class.hCursor = h_Cursor;
  so_Class.hbrBackground = h_Background;
  so_Class.lpszClassName = qcuz_Class;
  if (RegisterClassW(&so_Class))
    return true;
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(),
                                                     u"The status strip's window class cannot be registered");
  QLX_ADD_LOCATION();
  return false;
}

// FillRect leaves out the right and bottom edges, so 0, 0, w, 1 paints exactly the top row of
// pixels.
void sv_Line(HDC h_DC, HBRUSH h_Brush, int x1, int y1, int x2, int y2)
{
  const RECT so{x1, y1, x2, y2};
  FillRect(h_DC, &so, h_Brush);
}
}  // namespace

// ---------------------------------------------------------------- field

CT_MessageField::CT_MessageField() = default;

// The window may be gone already, when its parent took it down and WM_NCDESTROY reset the handle.
// Otherwise it is destroyed here in the destructor's body, while the view still exists for
// messages that arrive during DestroyWindow.
CT_MessageField::~CT_MessageField()
{
  if (m_h_Window)
  {
    v_StopTimer();
    HWND h = m_h_Window;
    DestroyWindow(h);
    m_h_Window = nullptr;
  }
}

void CT_MessageField::v_Create(HWND h_Parent, unsigned, int x, int y, unsigned n_Width, unsigned n_Height,
                               unsigned n_LeftGap, bool b_ClearOnClick, HBRUSH h_Background)
{
  m_n_Width = n_Width;
  m_n_Height = n_Height;
  m_n_LeftGap = n_LeftGap != 0 ? n_LeftGap : static_cast<unsigned>(si_HalfThumb());
  m_b_ClearOnClick = b_ClearOnClick;
  m_b_Enabled = true;
  m_b_ErrorHeld = false;
  m_b_TimerRunning = false;
  m_n_Remaining = 0;
  m_n_TextColor = 0;
  m_n_BackgroundColor = GetSysColor(COLOR_MENU);
  if (!sb_Register(sqcz_FieldClass, CS_OWNDC | CS_HREDRAW | CS_VREDRAW, &sl_WindowProc, nullptr, h_Background))
    return;
  spco_CreatedObject = this;
  HWND h = CreateWindowExW(0, sqcz_FieldClass, nullptr, WS_CHILD, x, y, 0, 0, h_Parent, nullptr,
                           CT_MessageWindow::sh_GetInstance(), nullptr);
  // Cleared on failure too, or every later message to a field would be taken for part of a
  // creation.
  spco_CreatedObject = nullptr;
  if (!h)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), u"A status field's window cannot be made");
    QLX_ADD_LOCATION();
    return;
  }
  m_h_Window = h;
  m_o_View.v_InitWindow(h, false, false);
  m_o_View.v_SetDefaultBackgroundColor(m_n_BackgroundColor);
  m_o_View.v_SetBackgroundColor(m_n_BackgroundColor);
  CT_UString o_Face;
  int i_Points = 0;
  CT_FontManager::sv_GetSystemDefaultFont(&o_Face, &i_Points);
  m_o_View.v_SetTypeface(&o_Face);
  m_o_View.v_SetPoints(static_cast<unsigned>(i_Points));
  ShowWindow(h, SW_SHOWNA);
}

void CT_MessageField::v_SetColors(COLORREF n_Text, COLORREF n_Background)
{
  m_n_TextColor = n_Text;
  m_n_BackgroundColor = n_Background == 0xFFFFFFFFu ? GetSysColor(COLOR_MENU) : n_Background;
  m_o_View.v_SetTextColor(m_n_TextColor);
  m_o_View.v_SetBackgroundColor(m_n_BackgroundColor);
  // The whole field takes the background, not only the text on it.
  m_o_View.v_SetDefaultBackgroundColor(m_n_BackgroundColor);
}

// Runs in a fixed order: the rules that drop a message, then colours, paragraph, sound, content,
// drawing and timer. The rules return before anything has changed, so a dropped message leaves no
// trace. Without a window the text and the remaining time are still recorded, but no timer starts.
void CT_MessageField::v_Message(unsigned n_StringID, const CT_String* pcco_Text, HBITMAP h_Bitmap, unsigned n_Mode,
                                unsigned n_Duration, CT_ArgList o_Args)
{
  using M = CT_MessageWindow;
  constexpr unsigned sn_Held = M::sn_Held;
  // With an error held, es_Normal (1) is dropped but es_Normal with es_Urgent (9) gets through.
  // The urgent message does not end the hold, and it is added in the colours then in force.
  if (m_b_ErrorHeld && (n_Mode & (M::es_Urgent | M::es_Clear | M::es_Error)) == 0)
    return;
  // The comparison is on the number, not on a bit: modes up to 7 are dropped, while any beep bit,
  // such as es_Normal with es_BeepAsterisk (33), is enough to replace the held message.
  if (m_n_Remaining == sn_Held && n_Duration != 0 && n_Duration != sn_Held && n_Mode < M::es_Urgent)
    return;
  // A click or a caller cannot cut a countdown short with es_Clear. v_OnTimer gets its own clear
  // past this test because it has brought m_n_Remaining to 0 first.
  if ((n_Mode & M::es_Clear) != 0 && m_n_Remaining != 0 && m_n_Remaining != sn_Held)
    return;

  // An error takes its colours before its paragraph, so the whole line
  // shows the error's background, not only the text.
  if ((n_Mode & M::es_Error) != 0)
  {
    m_b_ErrorHeld = true;
    v_SetColors(M::sn_ErrorText, M::sn_ErrorBackground);
  }
  else if ((n_Mode & M::es_Clear) != 0)
  {
    v_SetColors(0, 0xFFFFFFFFu);
    m_b_ErrorHeld = false;
  }

  HDC h_DC = m_h_Window ? GetDC(m_h_Window) : nullptr;
  if ((n_Mode & M::es_Append) == 0)
  {
    // The view and m_o_Text are emptied together, as the text must match what is shown. With
    // es_Append both are kept: " 12 files" after "Saved" leaves "Saved 12 files".
    m_o_View.v_Set(h_DC, false);
    m_o_Text.vv_Clear();
    const auto e_Align = (n_Mode & M::es_Right) != 0 ? CT_MFL_Field::es_Right : CT_MFL_Field::es_Left;
    m_o_View.pv_AddParagraph(h_DC, 1, 0, 1, 1, 0, 0, 1, nullptr, e_Align, m_n_TextColor, m_n_BackgroundColor);
  }

  for (unsigned n_Beep : {unsigned{M::es_BeepAsterisk}, unsigned{M::es_BeepExclamation}, unsigned{M::es_BeepQuestion},
                          unsigned{M::es_BeepOk}})
    if ((n_Mode & n_Beep) != 0)
    {
      const uint32_t n_Sound = n_Beep == M::es_BeepAsterisk      ? MB_ICONASTERISK
                               : n_Beep == M::es_BeepExclamation ? MB_ICONEXCLAMATION
                               : n_Beep == M::es_BeepQuestion    ? MB_ICONQUESTION
                                                                 : MB_OK;
      MessageBeep(n_Sound);
      break;
    }
  if ((n_Mode & M::es_Error) != 0)
    MessageBeep(MB_ICONEXCLAMATION);

  if ((n_Mode & M::es_Clear) == 0)
  {
    if (n_StringID != 0 || pcco_Text != nullptr)
    {
      CT_UString o_Text;
      if (n_StringID != 0)
        CT_LoadString::sv_LoadStringVaList(&o_Text, CT_MessageWindow::sh_GetResource(), n_StringID, o_Args);
      else
        o_Text.v_Set(pcco_Text);
      m_o_View.pv_AddText(h_DC, &o_Text, nullptr, nullptr, m_n_TextColor, m_n_BackgroundColor, false);
      m_o_Text.v_Append(o_Text.o_GetText());
    }
    else if (h_Bitmap != nullptr)
    {
      BITMAP so_Bitmap{};
      GetObjectW(h_Bitmap, sizeof(so_Bitmap), &so_Bitmap);
      m_o_View.pv_AddGraphic(h_DC, h_Bitmap, static_cast<unsigned>(so_Bitmap.bmWidth),
                             static_cast<unsigned>(so_Bitmap.bmHeight), nullptr, nullptr,
                             static_cast<CT_MFL_Field::et_Alignment>(1), m_n_BackgroundColor, false);
    }
  }
  if (h_DC)
  {
    m_o_View.v_Refresh(h_DC);
    ReleaseDC(m_h_Window, h_DC);
  }

  if (n_Duration != 0 && n_Duration != sn_Held)
  {
    // A running timer is not restarted, so the first second can be short: a duration of 3 set half
    // a second after a tick ends after about 2.5 seconds.
    if (!m_b_TimerRunning && m_h_Window && SetTimer(m_h_Window, sn_TimerId, sn_TimerPeriod, nullptr) != 0)
      m_b_TimerRunning = true;
  }
  else
    v_StopTimer();
  // Stored last, because the rules at the top need the previous message's value.
  m_n_Remaining = n_Duration;
}

// A field without text is not cut, whatever bitmap it shows. There is room for one line, so a
// second line or too much height means cut; otherwise the line's right end is compared with the
// client width: offset 4 and width 120 reach 124, which is cut in a field 110 wide.
bool CT_MessageField::b_IsCut() const
{
  if (m_o_Text.o_GetText().empty() || m_h_Window == nullptr)
    return false;
  RECT so_Client{};
  GetClientRect(m_h_Window, &so_Client);
  const auto n_Width = static_cast<unsigned>(std::max(0, static_cast<int>(so_Client.right - so_Client.left)));
  const auto n_Height = static_cast<unsigned>(std::max(0, static_cast<int>(so_Client.bottom - so_Client.top)));
  const unsigned n_Lines = m_o_View.n_GetLineCount();
  if (n_Lines > 1 || m_o_View.n_GetYTotal() > n_Height || n_Width == 0)
    return true;
  const CT_MFL_Line* pcco_Line = n_Lines == 1 ? m_o_View.pcco_GetLine(1) : nullptr;
  return pcco_Line != nullptr && pcco_Line->n_XOffset + pcco_Line->n_Width > n_Width;
}

void CT_MessageField::v_ShowWholeText() const
{
  if (!b_IsCut())
    return;
  HWND h_Top = m_h_Window;
  // GetParent returns the owner for a popup window, so the style is tested as well and the climb
  // ends at the first window that is not a child.
  while (GetParent(h_Top) != nullptr && (GetWindowLongPtrW(h_Top, GWL_STYLE) & WS_CHILD) != 0)
    h_Top = GetParent(h_Top);
  WCHAR au_Caption[256] = {};
  GetWindowTextW(h_Top, au_Caption, 256);
  MessageBoxW(h_Top, m_o_Text.qcuz_GetString(), au_Caption, MB_OK | MB_ICONINFORMATION);
}

void CT_MessageField::v_OnTimer()
{
  // With a duration of 2, the first tick finds 2, leaves 1 and returns; the second finds 1, leaves
  // 0 and clears. At 0 the decrement is skipped, since it would wrap to sn_Held.
  if (m_n_Remaining != 0 && m_n_Remaining-- > 1)
    return;
  v_Message(0, nullptr, nullptr, CT_MessageWindow::es_Clear, 0, CT_ArgList());
  v_StopTimer();
}

void CT_MessageField::v_StopTimer()
{
  if (m_b_TimerRunning && m_h_Window)
    KillTimer(m_h_Window, sn_TimerId);
  m_b_TimerRunning = false;
}

void CT_MessageField::v_Refresh()
{
  if (!m_h_Window)
    return;
  HDC h_DC = GetDC(m_h_Window);
  m_o_View.v_Refresh(h_DC);
  ReleaseDC(m_h_Window, h_DC);
}

LRESULT CALLBACK CT_MessageField::sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  // Messages sent before WM_CREATE find no object stored yet, so the whole creation is left to the
  // default handling.
  if (spco_CreatedObject)
  {
    if (n_Message == WM_CREATE)
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(spco_CreatedObject));
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  auto* pco = reinterpret_cast<CT_MessageField*>(GetWindowLongPtrW(h_Window, 0));
  if (!pco || pco->m_h_Window != h_Window)
    return DefWindowProcW(h_Window, n_Message, w, l);
  switch (n_Message)
  {
  case WM_SIZE:
  {
    HDC h_DC = GetDC(h_Window);
    pco->m_o_View.v_Size(h_DC, LOWORD(l), HIWORD(l));
    ReleaseDC(h_Window, h_DC);
    return 0;
  }
  case WM_PAINT:
  {
    PAINTSTRUCT so_Paint;
    HDC h_DC = BeginPaint(h_Window, &so_Paint);
    // A disabled field draws nothing, but BeginPaint and EndPaint still run; without them the area
    // would stay invalid and WM_PAINT would keep coming.
    if (pco->m_b_Enabled)
      pco->m_o_View.v_Update(h_DC, &so_Paint.rcPaint);
    EndPaint(h_Window, &so_Paint);
    return 0;
  }
  case WM_TIMER:
    if (w == sn_TimerId)
      pco->v_OnTimer();
    return 0;
  case WM_NCDESTROY:
    // Timers go with the window.
    pco->m_b_TimerRunning = false;
    pco->m_h_Window = nullptr;
    return DefWindowProcW(h_Window, n_Message, w, l);
  case WM_LBUTTONDOWN:
    pco->v_ShowWholeText();
    if (pco->m_b_ClearOnClick)
      pco->v_Message(0, nullptr, nullptr, CT_MessageWindow::es_Clear, 0, CT_ArgList());
    return DefWindowProcW(h_Window, n_Message, w, l);
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}

// ---------------------------------------------------------------- strip

CT_MessageWindow::CT_MessageWindow(HINSTANCE h_Instance)
{
  // The instances given to later strips are ignored. A resource module chosen before the first
  // strip is built is overwritten here, so sv_SetResource belongs after it.
  if (!sb_InstanceSet)
  {
    sb_InstanceSet = true;
    sh_Instance = sh_Resource = h_Instance;
  }
}

CT_MessageWindow::CT_MessageWindow(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_MessageWindow::~CT_MessageWindow()
{
  m_apco_Fields.clear();
  if (m_h_Window)
  {
    HWND h = m_h_Window;
    // Reset before DestroyWindow, so the procedure leaves the closing messages to the default
    // handling instead of working on a strip half taken down.
    m_h_Window = nullptr;
    DestroyWindow(h);
  }
  for (HBRUSH h : {m_h_Background, m_h_Highlight, m_h_Shadow})
    if (h)
      DeleteObject(h);
}

void CT_MessageWindow::v_Create(HWND h_Parent, int x, int y, unsigned n_Width)
{
  m_h_Parent = h_Parent;
  m_i_Height = static_cast<int>(CT_FontManager::spcco_GetSystemDefaultFont()->n_GetHeight()) + 10;
  m_i_Width = static_cast<int>(n_Width);
  if (!m_h_Background)
  {
    m_h_Background = CreateSolidBrush(GetSysColor(COLOR_MENU));
    m_h_Highlight = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    m_h_Shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  }
  if (!sb_Register(sqcz_StripClass, CS_HREDRAW | CS_VREDRAW, &sl_WindowProc, LoadCursorW(nullptr, IDC_ARROW),
                   m_h_Background))
    return;
  spco_CreatedObject = this;
  // WS_CLIPCHILDREN keeps the background that v_OnPaint fills over the whole strip from wiping out
  // the fields.
  HWND h = CreateWindowExW(0, sqcz_StripClass, nullptr, WS_CHILD | WS_CLIPCHILDREN, x, y, m_i_Width, m_i_Height,
                           h_Parent, nullptr, sh_Instance, nullptr);
  spco_CreatedObject = nullptr;
  if (!h)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), u"The status strip's window cannot be made");
    QLX_ADD_LOCATION();
    return;
  }
  m_h_Window = h;
  ShowWindow(h, SW_SHOWNA);
}

void CT_MessageWindow::v_AddMessageField(unsigned n_Id, unsigned n_Width, unsigned n_LeftGap, bool b_ClearOnClick)
{
  // The pointer owns the field until it joins the list, so the early return on a pending error
  // destroys it and the numbers of the other fields stay as they were.
  auto po = std::make_unique<CT_MessageField>();
  po->v_Create(m_h_Window, n_Id, 0, 0, n_Width, static_cast<unsigned>(std::max(0, m_i_Height - sn_FieldRoom)),
               n_LeftGap, b_ClearOnClick, m_h_Background);
  QLX_RETURN_IF_ERROR();
  m_apco_Fields.push_back(std::move(po));
  // Laid out at once, so a strip whose size does not change still shows it.
  if (m_h_Window)
    v_OnSize(m_i_Width, m_i_Height);
}

// The one place where field numbers, which start at 1, become indices. Null for 0 or a number past
// the end lets each caller do nothing.
CT_MessageField* CT_MessageWindow::pco_Field(unsigned n_Field) const
{
  return n_Field >= 1 && n_Field <= m_apco_Fields.size() ? m_apco_Fields[n_Field - 1].get() : nullptr;
}

const CT_MessageField* CT_MessageWindow::pcco_GetField(unsigned n_Field) const
{
  return pco_Field(n_Field);
}

// Sets the flag only. Painting of the field and its frame heeds it from the next WM_PAINT, but the
// neighbours keep their places until v_OnSize runs.
void CT_MessageWindow::v_EnableMessageField(unsigned n_Field, bool b_Enable)
{
  if (CT_MessageField* pco = pco_Field(n_Field))
    pco->v_Enable(b_Enable);
}

void CT_MessageWindow::v_SetColors(unsigned n_Field, COLORREF n_Text, COLORREF n_Background)
{
  if (CT_MessageField* pco = pco_Field(n_Field))
    pco->v_SetColors(n_Text, n_Background);
}

void CT_MessageWindow::v_MessageVA(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration,
                                   CT_ArgList o_Args)
{
  if (CT_MessageField* pco = pco_Field(n_Field))
    pco->v_Message(n_StringID, nullptr, nullptr, n_Mode, n_Duration, o_Args);
}

void CT_MessageWindow::v_Message(unsigned n_Field, const CT_String* pcco_Text, unsigned n_Mode, unsigned n_Duration)
{
  static const CT_UString so_Empty;
  if (CT_MessageField* pco = pco_Field(n_Field))
    pco->v_Message(0, pcco_Text != nullptr ? pcco_Text : &so_Empty, nullptr, n_Mode, n_Duration, CT_ArgList());
}

void CT_MessageWindow::v_Message(unsigned n_Field, HBITMAP h_Bitmap, unsigned n_Mode, unsigned n_Duration)
{
  if (CT_MessageField* pco = pco_Field(n_Field))
    pco->v_Message(0, nullptr, h_Bitmap, n_Mode, n_Duration, CT_ArgList());
}

void CT_MessageWindow::v_Refresh()
{
  for (auto it = m_apco_Fields.rbegin(); it != m_apco_Fields.rend(); ++it)
    (*it)->v_Refresh();
}

// Works from the last field to the first. With g = 8 and a strip 400 wide, a third field of width
// 60 and gap 8 gets x 332, a second of width 100 and gap 8 gets x 224, and the first spans 8 to
// 216, whatever width it was created with. Needs a strip window, as InvalidateRect given null
// would repaint every window on the screen.
void CT_MessageWindow::v_OnSize(int i_Width, int i_Height)
{
  m_i_Width = i_Width;
  m_i_Height = i_Height;
  const int g = si_HalfThumb();
  // Every difference is clamped at 0: a strip narrower than its fields gives
  // them no width rather than a wrapped one.
  int i_Right = std::max(0, i_Width - g);
  for (size_t n = m_apco_Fields.size(); n-- > 0;)
  {
    CT_MessageField& ro = *m_apco_Fields[n];
    if (!ro.b_IsEnabled())
    {
      // i_Right stays as it is, so neither the width nor the gap of a disabled field is kept free
      // and its neighbours close up.
      SetWindowPos(ro.h_GetWindow(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    const int x = n == 0 ? g : i_Right - static_cast<int>(ro.n_GetWidth());
    SetWindowPos(ro.h_GetWindow(), nullptr, x, sn_FieldTop, std::max(0, i_Right - x),
                 std::max(0, i_Height - sn_FieldRoom), SWP_NOZORDER | SWP_NOACTIVATE);
    i_Right = std::max(0, x - static_cast<int>(ro.n_GetLeftGap()));
  }
  InvalidateRect(m_h_Window, nullptr, FALSE);
}

void CT_MessageWindow::v_OnPaint(HDC h_DC)
{
  const int w = m_i_Width, h = m_i_Height;
  sv_Line(h_DC, m_h_Background, 0, 0, w, h);
  sv_Line(h_DC, m_h_Highlight, 0, 0, w, 1);
  sv_Line(h_DC, m_h_Shadow, 0, h - 1, w, h);
  RECT so_Strip{};
  GetWindowRect(m_h_Window, &so_Strip);
  POINT ao_Corners[2] = {{so_Strip.left, so_Strip.top}, {so_Strip.right, so_Strip.bottom}};
  RECT so_ParentClient{};
  if (m_h_Parent)
  {
    ScreenToClient(m_h_Parent, &ao_Corners[0]);
    ScreenToClient(m_h_Parent, &ao_Corners[1]);
    GetClientRect(m_h_Parent, &so_ParentClient);
  }
  // Side edges appear only where the strip stops short of its parent: in a client area from 0 to
  // 800, a strip from 0 to 800 has none and one from 10 to 790 has both.
  if (ao_Corners[0].x > so_ParentClient.left)
    sv_Line(h_DC, m_h_Shadow, 0, 0, 1, h);
  if (ao_Corners[1].x < so_ParentClient.right)
    sv_Line(h_DC, m_h_Shadow, w - 1, 0, w, h);
  for (const auto& rpco : m_apco_Fields)
  {
    if (!rpco->b_IsEnabled() || !rpco->h_GetWindow())
      continue;
    // The field's screen position is turned into strip coordinates for its frame. For a field from
    // 8, 4 to 208, 23 the shadow runs along y = 3 and x = 7, the highlight along y = 23 and x =
    // 208, so no line touches the field's own pixels.
    RECT so{};
    GetWindowRect(rpco->h_GetWindow(), &so);
    POINT ao[2] = {{so.left, so.top}, {so.right, so.bottom}};
    ScreenToClient(m_h_Window, &ao[0]);
    ScreenToClient(m_h_Window, &ao[1]);
    // A sunken frame just outside the field.
    sv_Line(h_DC, m_h_Shadow, ao[0].x - 1, ao[0].y - 1, ao[1].x + 1, ao[0].y);
    sv_Line(h_DC, m_h_Shadow, ao[0].x - 1, ao[0].y - 1, ao[0].x, ao[1].y + 1);
    sv_Line(h_DC, m_h_Highlight, ao[0].x, ao[1].y, ao[1].x + 1, ao[1].y + 1);
    sv_Line(h_DC, m_h_Highlight, ao[1].x, ao[0].y, ao[1].x + 1, ao[1].y + 1);
  }
}

LRESULT CALLBACK CT_MessageWindow::sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (spco_CreatedObject)
  {
    if (n_Message == WM_CREATE)
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(spco_CreatedObject));
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  auto* pco = reinterpret_cast<CT_MessageWindow*>(GetWindowLongPtrW(h_Window, 0));
  if (!pco || pco->m_h_Window != h_Window)
    return DefWindowProcW(h_Window, n_Message, w, l);
  switch (n_Message)
  {
  case WM_SIZE:
    pco->v_OnSize(LOWORD(l), HIWORD(l));
    return 0;
  case WM_PAINT:
  {
    PAINTSTRUCT so_Paint;
    HDC h_DC = BeginPaint(h_Window, &so_Paint);
    pco->v_OnPaint(h_DC);
    EndPaint(h_Window, &so_Paint);
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  case WM_NCDESTROY:
    pco->m_h_Window = nullptr;
    return DefWindowProcW(h_Window, n_Message, w, l);
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}

// Each id is looked up before it is loaded, so a text the module lacks stays empty and the box
// still appears. Only this overload adds MB_SETFOREGROUND.
int CT_MessageWindow::si_MessageBox(HWND h_Owner, unsigned n_TextID, unsigned n_CaptionID, unsigned n_Type)
{
  CT_UString o_Text, o_Caption;
  if (CT_LoadString::sqcuz_FindString(sh_Resource, n_TextID) != nullptr)
    CT_LoadString::sv_LoadString(&o_Text, sh_Resource, n_TextID);
  if (CT_LoadString::sqcuz_FindString(sh_Resource, n_CaptionID) != nullptr)
    CT_LoadString::sv_LoadString(&o_Caption, sh_Resource, n_CaptionID);
  return MessageBoxW(h_Owner, o_Text.qcuz_GetString(), o_Caption.qcuz_GetString(), n_Type | MB_SETFOREGROUND);
}

int CT_MessageWindow::si_MessageBox(HWND h_Owner, const CT_String* pcco_Text, unsigned n_CaptionID, unsigned n_Type)
{
  // The text stays UTF-16: through an 8-bit code page a name in another
  // script would come out as question marks.
  CT_UString o_Text, o_Caption;
  if (pcco_Text)
    o_Text.v_Set(pcco_Text);
  if (CT_LoadString::sqcuz_FindString(sh_Resource, n_CaptionID) != nullptr)
    CT_LoadString::sv_LoadString(&o_Caption, sh_Resource, n_CaptionID);
  return MessageBoxW(h_Owner, o_Text.qcuz_GetString(), o_Caption.qcuz_GetString(), n_Type);
}
