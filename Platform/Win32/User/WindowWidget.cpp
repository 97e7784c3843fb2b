// The Qt side of a window: a widget that shows the window's surface and its
// frame, and turns what the desktop does to a top-level window (the window
// manager moves, closes or activates it) into messages.
//
// The widget never calls a window procedure from inside a Qt event handler
// (the procedure could destroy the window, and with it the widget, under
// the handler's feet): it posts a message or queues the call for the loop.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

namespace qlx_win32
{
namespace
{
QColor o_Colour(int i_SysColour)
{
  const COLORREF n_Colour = GetSysColor(i_SysColour);
  return QColor(GetRValue(n_Colour), GetGValue(n_Colour), GetBValue(n_Colour));
}

// Runs pf_Call from the event loop, after the current Qt event is done.
template <typename F>
void v_Later(F pf_Call)
{
  QMetaObject::invokeMethod(QCoreApplication::instance(), pf_Call, Qt::QueuedConnection);
}

// The geometry the widget should have for the window's rectangle.
QRect o_WidgetGeometry(const st_Window& o_Window)
{
  const RECT& so_Rect = o_Window.so_Window;
  QRect o_Geometry(so_Rect.left, so_Rect.top, so_Rect.right - so_Rect.left, so_Rect.bottom - so_Rect.top);
  if (o_Window.b_IsChild())
  {
    if (st_Window* pso_Parent = pso_Peek(o_Window.h_Parent))
    {
      const st_Insets o_Parent = so_DrawnInsets(*pso_Parent);
      o_Geometry.translate(o_Parent.i_Left, o_Parent.i_Top);
    }
  }
  else
  {
    const st_Insets o_Manager = so_ManagerInsets(o_Window);
    o_Geometry.adjust(o_Manager.i_Left, o_Manager.i_Top, -o_Manager.i_Right, -o_Manager.i_Bottom);
  }
  return o_Geometry;
}

// A top-level window the desktop moved or sized: the window follows. What
// the layer itself asked for comes back the same way and changes nothing.
void v_FollowQt(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr || pso_Window->b_Minimized || pso_Window->b_Destroying || pso_Window->pco_Widget == nullptr)
    return;
  const QRect o_Geometry = pso_Window->pco_Widget->geometry();
  if (o_Geometry == o_WidgetGeometry(*pso_Window))
    return;
  const st_Insets o_Manager = so_ManagerInsets(*pso_Window);
  const RECT so_New{o_Geometry.left() - o_Manager.i_Left, o_Geometry.top() - o_Manager.i_Top,
                    o_Geometry.left() + o_Geometry.width() + o_Manager.i_Right,
                    o_Geometry.top() + o_Geometry.height() + o_Manager.i_Bottom};
  pso_Window->b_Maximized = false;
  v_ApplyRect(h_Window, so_New, SIZE_RESTORED);
}

// Qt says a top-level window became active or inactive.
void v_FollowQtActivation(HWND h_Window, bool b_Active)
{
  st_State& o_State = so_State();
  if (!b_RealDesktop() || pso_Peek(h_Window) == nullptr)
    return;
  if (o_State.h_ActivationAsked != nullptr && pso_Peek(o_State.h_ActivationAsked) != nullptr)
  {
    if (b_Active && h_Window == o_State.h_ActivationAsked)
      o_State.h_ActivationAsked = nullptr;
    return;
  }
  o_State.h_ActivationAsked = nullptr;
  if (b_Active)
    v_Activate(h_Window, true);
  else if (o_State.h_Active == h_Window)
    v_Activate(nullptr, true);
}

class CT_WindowWidget : public QWidget
{
public:
  CT_WindowWidget(HWND h_Window, QWidget* pco_Parent, Qt::WindowFlags n_Flags)
    : QWidget(pco_Parent, n_Flags), m_h_Window(h_Window)
  {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves without a button reach the window too, and text from an input
    // method comes as characters.
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
  }

protected:
  bool event(QEvent* pco_Event) override
  {
    // Keys and the mouse become messages before Qt's own handling (its
    // focus chain would eat Tab).
    if (b_OnQtInput(m_h_Window, pco_Event))
      return true;
    return QWidget::event(pco_Event);
  }

  void paintEvent(QPaintEvent* pco_Event) override
  {
    st_Window* pso_Window = pso_Peek(m_h_Window);
    if (pso_Window == nullptr)
      return;
    QPainter o_Painter(this);
    const st_Insets o_Insets = so_DrawnInsets(*pso_Window);
    const QRect o_Client(o_Insets.i_Left, o_Insets.i_Top, width() - o_Insets.i_Left - o_Insets.i_Right,
                         height() - o_Insets.i_Top - o_Insets.i_Bottom);
    if (o_Insets.i_Left + o_Insets.i_Top + o_Insets.i_Right + o_Insets.i_Bottom > 0)
    {
      v_PaintFrame(o_Painter, *pso_Window);
      v_PaintScrollBars(o_Painter, *pso_Window, o_Insets.i_Left, o_Insets.i_Top);
    }
    if (pso_Window->pco_Surface != nullptr)
      o_Painter.drawImage(o_Client.topLeft(), *pso_Window->pco_Surface);
    else
      o_Painter.fillRect(o_Client.intersected(pco_Event->rect()), o_Colour(COLOR_WINDOW));
  }

  void resizeEvent(QResizeEvent*) override { v_GeometryChanged(); }
  void moveEvent(QMoveEvent*) override { v_GeometryChanged(); }

  void closeEvent(QCloseEvent* pco_Event) override
  {
    // The window decides: its procedure gets the close command and
    // destroys it or not.
    pco_Event->ignore();
    PostMessageW(m_h_Window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }

  void changeEvent(QEvent* pco_Event) override
  {
    QWidget::changeEvent(pco_Event);
    if (pco_Event->type() != QEvent::ActivationChange || !isWindow())
      return;
    const HWND h_Window = m_h_Window;
    const bool b_Active = isActiveWindow();
    v_Later([h_Window, b_Active] { v_FollowQtActivation(h_Window, b_Active); });
  }

private:
  void v_GeometryChanged()
  {
    if (!isWindow())
      return;
    const HWND h_Window = m_h_Window;
    v_Later([h_Window] { v_FollowQt(h_Window); });
  }

  void v_PaintFrame(QPainter& o_Painter, const st_Window& o_Window)
  {
    QRect o_Outer = rect();
    const st_Insets o_Insets = so_FrameInsets(o_Window);
    const bool b_ClientEdge = (o_Window.n_ExStyle & WS_EX_CLIENTEDGE) != 0;
    const int i_Edge = b_ClientEdge ? GetSystemMetrics(SM_CXEDGE) : 0;
    const int i_Frame = o_Insets.i_Left - i_Edge;
    if (i_Frame > 0)
    {
      // A single line for a border, the face colour inside a wider frame.
      o_Painter.fillRect(o_Outer, o_Colour(i_Frame == 1 ? COLOR_WINDOWFRAME : COLOR_BTNFACE));
      if (i_Frame > 1)
      {
        o_Painter.setPen(o_Colour(COLOR_3DDKSHADOW));
        o_Painter.drawRect(o_Outer.adjusted(0, 0, -1, -1));
      }
      o_Outer.adjust(i_Frame, i_Frame, -i_Frame, -i_Frame);
    }
    if (b_ClientEdge)
    {
      // Sunken: shadow above and left, highlight below and right.
      o_Painter.fillRect(o_Outer, o_Colour(COLOR_BTNHIGHLIGHT));
      o_Painter.fillRect(QRect(o_Outer.topLeft(), QSize(o_Outer.width() - 1, o_Outer.height() - 1)),
                         o_Colour(COLOR_BTNSHADOW));
      o_Painter.fillRect(o_Outer.adjusted(1, 1, -1, -1), o_Colour(COLOR_3DLIGHT));
      o_Painter.fillRect(QRect(o_Outer.topLeft() + QPoint(1, 1), QSize(o_Outer.width() - 3, o_Outer.height() - 3)),
                         o_Colour(COLOR_3DDKSHADOW));
    }
  }

  HWND m_h_Window;
};

// The application's state follows Qt's on a real desktop.
void v_HookApplicationState()
{
  static bool sb_Hooked = false;
  auto* pco_App = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (sb_Hooked || pco_App == nullptr)
    return;
  sb_Hooked = true;
  if (!b_RealDesktop())
    return;
  so_State().b_ApplicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
  QObject::connect(pco_App, &QGuiApplication::applicationStateChanged, pco_App,
                   [](Qt::ApplicationState n_State) { v_SetApplicationActive(n_State == Qt::ApplicationActive); });
}
}  // namespace

void v_SetApplicationActive(bool b_Active)
{
  so_State().b_ApplicationActive = b_Active;
  std::vector<HWND> ah_TopLevels;
  for (const auto& [n_Key, pco_Window] : so_State().o_Windows)
    if (!pco_Window->b_IsChild() && !pco_Window->b_Desktop)
      ah_TopLevels.push_back(pco_Window->h_Self);
  v_Later([ah_TopLevels, b_Active] {
    for (HWND h_Window : ah_TopLevels)
      if (pso_Peek(h_Window) != nullptr)
        SendMessageW(h_Window, WM_ACTIVATEAPP, b_Active ? TRUE : FALSE, 0);
  });
}

void v_MakeWidget(st_Window& o_Window)
{
  v_HookApplicationState();
  QWidget* pco_Parent = nullptr;
  Qt::WindowFlags n_Flags = Qt::Widget;
  if (o_Window.b_IsChild())
    pco_Parent = pso_Peek(o_Window.h_Parent)->pco_Widget;
  else
    n_Flags = n_TopLevelFlags(o_Window, b_RealDesktop());
  o_Window.pco_Widget = new CT_WindowWidget(o_Window.h_Self, pco_Parent, n_Flags);
  if (!o_Window.b_IsChild())
    o_Window.pco_Widget->setWindowTitle(QString::fromStdU16String(o_Window.o_Text));
  v_SyncWidgetGeometry(o_Window);
  o_Window.pco_Widget->setVisible(false);
}

Qt::WindowFlags n_TopLevelFlags(const st_Window& o_Window, bool b_Desktop)
{
  const bool b_Captioned = (o_Window.n_Style & WS_CAPTION) == WS_CAPTION;
  Qt::WindowFlags n_Flags = b_Captioned ? Qt::WindowFlags{} : Qt::FramelessWindowHint;
  if ((o_Window.n_ExStyle & WS_EX_TOPMOST) != 0)
    n_Flags |= Qt::WindowStaysOnTopHint;
  // Without a desktop nobody stacks or frames the windows, and Qt raises
  // every tool window and tooltip it shows, which such a platform cannot
  // do: each is a plain window there.
  if (!b_Desktop)
    return n_Flags | Qt::Window;
  // A window never activated and without a caption is one the window
  // manager leaves alone (on X an override-redirect window): it shows
  // where it is put, above the others, even past the edges of the window
  // it belongs to, and it takes no keyboard (and none of Qt's pop-up
  // grabs: our capture routes the mouse). One with a caption keeps the
  // manager's frame, and the manager gives it no keyboard.
  if ((o_Window.n_ExStyle & WS_EX_NOACTIVATE) != 0)
  {
    if (!b_Captioned)
      return n_Flags | Qt::ToolTip;
    n_Flags |= Qt::WindowDoesNotAcceptFocus;
  }
  return n_Flags | ((o_Window.n_ExStyle & WS_EX_TOOLWINDOW) != 0 ? Qt::Tool : Qt::Window);
}

void v_SyncWidgetGeometry(st_Window& o_Window)
{
  if (o_Window.pco_Widget == nullptr || o_Window.b_Minimized)
    return;
  const QRect o_Geometry = o_WidgetGeometry(o_Window);
  if (o_Window.pco_Widget->geometry() != o_Geometry)
    o_Window.pco_Widget->setGeometry(o_Geometry);
}

void v_UpdateWidget(st_Window& o_Window, const QRect& o_Client)
{
  if (o_Window.pco_Widget == nullptr)
    return;
  const st_Insets o_Insets = so_DrawnInsets(o_Window);
  o_Window.pco_Widget->update(o_Client.translated(o_Insets.i_Left, o_Insets.i_Top));
}
}  // namespace qlx_win32

BOOL QLX_IsApplicationActive()
{
  return qlx_win32::so_State().b_ApplicationActive ? TRUE : FALSE;
}

QWidget* QLX_GetWindowWidget(HWND h_Window)
{
  qlx_win32::st_Window* pso_Window = qlx_win32::pso_Find(h_Window);
  return pso_Window != nullptr ? pso_Window->pco_Widget : nullptr;
}
