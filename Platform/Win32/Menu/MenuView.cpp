// Menus on screen: a window's bar as a Qt menu bar, pop-ups as Qt menus, the
// system menu, tracked pop-ups with their nested loop, and the messages a
// menu sends its owner while open (Menu.h).
//
// A Qt menu is built from the model when it is about to show, after the
// owner heard WM_INITMENUPOPUP, so what the procedure changed there shows.
// One menu is open at a time (a session); it ends when no Qt pop-up is
// left, checked after the Qt event that closed the last one.
#include "Platform/Win32/Menu/MenuInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>

#include <algorithm>
#include <map>
#include <memory>

namespace qlx_win32
{
namespace
{
struct st_WindowMenus
{
  HMENU h_Bar = nullptr;
  HMENU h_System = nullptr;
  QPointer<QMenuBar> pco_Bar;
};

enum e_SessionKind
{
  e_Bar,
  e_System,
  e_Track,
};

struct st_Session
{
  bool b_Open = false;
  e_SessionKind e_Kind = e_Bar;
  HWND h_Owner = nullptr;
  bool b_Notify = true;
  bool b_ReturnCmd = false;
  bool b_Cancel = false;
  bool b_Chose = false;
  UINT n_Chosen = 0;
};

std::map<HWND, st_WindowMenus>& so_Windows()
{
  static std::map<HWND, st_WindowMenus> so;
  return so;
}

st_Session& so_Session()
{
  static st_Session so;
  return so;
}

template <typename F>
void v_Later(F pf_Call)
{
  QMetaObject::invokeMethod(QCoreApplication::instance(), pf_Call, Qt::QueuedConnection);
}

// Grey items are highlighted as the pointer or the arrows cross them, as
// the owner's WM_MENUSELECT expects; Qt still never chooses them.
class CT_MenuStyle : public QProxyStyle
{
public:
  int styleHint(StyleHint e_Hint, const QStyleOption* pso_Option, const QWidget* pco_Widget,
                QStyleHintReturn* pso_Return) const override
  {
    if (e_Hint == SH_Menu_AllowActiveAndDisabled)
      return 1;
    return QProxyStyle::styleHint(e_Hint, pso_Option, pco_Widget, pso_Return);
  }
};

QStyle* pco_MenuStyle()
{
  static QPointer<CT_MenuStyle> spco;
  if (spco.isNull())
  {
    spco = new CT_MenuStyle;
    spco->setParent(QCoreApplication::instance());
  }
  return spco.data();
}

void v_Send(HWND h_Owner, UINT n_Message, WPARAM w, LPARAM l)
{
  if (so_Session().b_Notify && pso_Peek(h_Owner) != nullptr)
    SendMessageW(h_Owner, n_Message, w, l);
}

void v_BeginSession(e_SessionKind e_Kind, HWND h_Owner, HMENU h_Root, bool b_Notify)
{
  st_Session& o = so_Session();
  o = st_Session{true, e_Kind, h_Owner, b_Notify, false, false, false, 0};
  v_Send(h_Owner, WM_ENTERMENULOOP, e_Kind == e_Track ? TRUE : FALSE, 0);
  v_Send(h_Owner, WM_INITMENU, reinterpret_cast<WPARAM>(h_Root), 0);
}

// The choice is posted after the close, as the menu's loop ends first.
void v_EndSession()
{
  st_Session& o = so_Session();
  if (!o.b_Open)
    return;
  // Ended before the owner hears of it, so it may open another menu then.
  const st_Session so_Was = o;
  o = st_Session{};
  if (so_Was.b_Notify && pso_Peek(so_Was.h_Owner) != nullptr)
  {
    SendMessageW(so_Was.h_Owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (pso_Peek(so_Was.h_Owner) != nullptr)
      SendMessageW(so_Was.h_Owner, WM_EXITMENULOOP, so_Was.e_Kind == e_Track ? TRUE : FALSE, 0);
  }
  if (!so_Was.b_Chose || so_Was.b_ReturnCmd || pso_Peek(so_Was.h_Owner) == nullptr)
    return;
  if (so_Was.e_Kind == e_System)
    PostMessageW(so_Was.h_Owner, WM_SYSCOMMAND, so_Was.n_Chosen, 0);
  else
    PostMessageW(so_Was.h_Owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(so_Was.n_Chosen), 0), 0);
}

// A bar or system session ends once Qt shows no pop-up any more.
void v_EndIfClosed()
{
  const st_Session& o = so_Session();
  if (o.b_Open && o.e_Kind != e_Track && QApplication::activePopupWidget() == nullptr)
    v_EndSession();
}

void v_Select(HMENU h_Menu, int i_Position)
{
  st_Session& o = so_Session();
  const st_Menu* pso_Menu = pso_PeekMenu(h_Menu);
  if (!o.b_Open || pso_Menu == nullptr || i_Position < 0 ||
      static_cast<size_t>(i_Position) >= pso_Menu->ao_Items.size())
    return;
  const st_MenuItem& o_Item = pso_Menu->ao_Items[static_cast<size_t>(i_Position)];
  UINT n_Flags = (o_Item.n_Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) | MF_HILITE;
  if (o.e_Kind == e_System)
    n_Flags |= MF_SYSMENU;
  const WORD n_Id = o_Item.h_Sub != nullptr ? static_cast<WORD>(i_Position) : static_cast<WORD>(o_Item.n_Id);
  v_Send(o.h_Owner, WM_MENUSELECT, MAKEWPARAM(n_Id, static_cast<WORD>(n_Flags)), reinterpret_cast<LPARAM>(h_Menu));
}

void v_Choose(UINT n_Id)
{
  st_Session& o = so_Session();
  if (!o.b_Open)
    return;
  o.b_Chose = true;
  o.n_Chosen = n_Id;
}

QString o_QtText(const std::u16string& o_Text)
{
  return QString::fromUtf16(o_Text.data(), static_cast<qsizetype>(o_Text.size()));
}

void v_Fill(QMenu* pco_Menu, HMENU h_Menu);

// Before a pop-up shows: the owner hears of it, then the view is built.
void v_PopupShows(QMenu* pco_Menu, HMENU h_Menu, HMENU h_Parent, int i_Position)
{
  const st_Session& o = so_Session();
  if (o.b_Open)
  {
    const bool b_System = o.e_Kind == e_System && h_Parent == nullptr;
    v_Send(o.h_Owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h_Menu),
           MAKELPARAM(static_cast<WORD>(i_Position), b_System ? TRUE : FALSE));
    // The owner ended the menu (or went) meanwhile: Qt shows the pop-up
    // when this returns, so it is closed right after.
    if (!o.b_Open || o.b_Cancel)
    {
      QPointer<QMenu> pco_Gone(pco_Menu);
      v_Later([pco_Gone] {
        if (pco_Gone != nullptr)
          pco_Gone->close();
      });
      return;
    }
  }
  v_Fill(pco_Menu, h_Menu);
}

// Closes every Qt pop-up open.
void v_CloseQtPopups()
{
  for (int n = 0; n < 16; ++n)
  {
    QWidget* pco_Popup = QApplication::activePopupWidget();
    if (pco_Popup == nullptr)
      break;
    pco_Popup->close();
  }
}

// A Qt menu for h_Menu; its hovered items become WM_MENUSELECT (Qt also
// reports a sub-menu's items to the menus above it: those are its own).
QMenu* pco_NewMenu(const QString& o_Title, QWidget* pco_Parent, HMENU h_Menu)
{
  auto* pco = new QMenu(o_Title, pco_Parent);
  pco->setStyle(pco_MenuStyle());
  QObject::connect(pco, &QMenu::hovered, pco, [pco, h_Menu](QAction* pco_Action) {
    if (pco->actions().contains(pco_Action))
      v_Select(h_Menu, pco_Action->data().toInt());
  });
  return pco;
}

// The actions of a Qt menu from the model, replacing what it showed.
void v_Fill(QMenu* pco_Menu, HMENU h_Menu)
{
  for (QMenu* pco_Old : pco_Menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
  {
    pco_Old->hide();
    pco_Old->deleteLater();
  }
  pco_Menu->clear();
  const st_Menu* pso_Menu = pso_PeekMenu(h_Menu);
  if (pso_Menu == nullptr)
    return;
  for (size_t n = 0; n < pso_Menu->ao_Items.size(); ++n)
  {
    const st_MenuItem& o_Item = pso_Menu->ao_Items[n];
    const int i_Position = static_cast<int>(n);
    QAction* pco_Action = nullptr;
    if ((o_Item.n_Flags & MF_SEPARATOR) != 0)
      pco_Action = pco_Menu->addSeparator();
    else if (o_Item.h_Sub != nullptr)
    {
      const HMENU h_Sub = o_Item.h_Sub;
      QMenu* pco_Sub = pco_NewMenu(o_QtText(o_Item.o_Text), pco_Menu, h_Sub);
      QObject::connect(pco_Sub, &QMenu::aboutToShow, pco_Sub,
                       [pco_Sub, h_Sub, h_Menu, i_Position] { v_PopupShows(pco_Sub, h_Sub, h_Menu, i_Position); });
      pco_Action = pco_Menu->addMenu(pco_Sub);
    }
    else
    {
      pco_Action = pco_Menu->addAction(o_QtText(o_Item.o_Text));
      pco_Action->setCheckable((o_Item.n_Flags & MF_CHECKED) != 0);
      pco_Action->setChecked((o_Item.n_Flags & MF_CHECKED) != 0);
      const UINT n_Id = static_cast<UINT>(o_Item.n_Id);
      QObject::connect(pco_Action, &QAction::triggered, pco_Menu, [n_Id] { v_Choose(n_Id); });
    }
    pco_Action->setEnabled((o_Item.n_Flags & (MF_GRAYED | MF_DISABLED)) == 0);
    pco_Action->setData(i_Position);
  }
}

// The bar across the top of the window's client area, inside the frame.
void v_PlaceBar(HWND h_Window, QMenuBar* pco_Bar)
{
  const st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return;
  const st_Insets o_Frame = so_FrameInsets(*pso_Window);
  const int i_Width = pco_Bar->parentWidget()->width() - o_Frame.i_Left - o_Frame.i_Right;
  pco_Bar->setGeometry(o_Frame.i_Left, o_Frame.i_Top, std::max(0, i_Width), GetSystemMetrics(SM_CYMENU));
}

// Keeps the bar in place as the window is sized.
class CT_BarKeeper : public QObject
{
public:
  CT_BarKeeper(HWND h_Window, QMenuBar* pco_Bar) : QObject(pco_Bar), m_h_Window(h_Window), m_pco_Bar(pco_Bar)
  {
    pco_Bar->parentWidget()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* pco_Watched, QEvent* pco_Event) override
  {
    if (pco_Watched == m_pco_Bar->parentWidget() && pco_Event->type() == QEvent::Resize)
      v_PlaceBar(m_h_Window, m_pco_Bar);
    return false;
  }

private:
  HWND m_h_Window;
  QMenuBar* m_pco_Bar;
};

void v_BuildBar(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  st_WindowMenus& o_Menus = so_Windows()[h_Window];
  if (pso_Window == nullptr || pso_Window->pco_Widget == nullptr)
    return;
  if (pso_PeekMenu(o_Menus.h_Bar) == nullptr)
  {
    // Off the screen now: the deletion waits for an event loop that a
    // program running its own message loop may reach only much later.
    if (o_Menus.pco_Bar != nullptr)
    {
      o_Menus.pco_Bar->hide();
      o_Menus.pco_Bar->deleteLater();
    }
    o_Menus.pco_Bar = nullptr;
    return;
  }
  if (o_Menus.pco_Bar == nullptr)
  {
    o_Menus.pco_Bar = new QMenuBar(pso_Window->pco_Widget);
    o_Menus.pco_Bar->setNativeMenuBar(false);
    o_Menus.pco_Bar->setStyle(pco_MenuStyle());
    new CT_BarKeeper(h_Window, o_Menus.pco_Bar);
    QMenuBar* pco_New = o_Menus.pco_Bar;
    QObject::connect(pco_New, &QMenuBar::hovered, pco_New, [h_Window, pco_New](QAction* pco_Action) {
      if (pco_New->actions().contains(pco_Action))
        v_Select(h_BarOf(h_Window), pco_Action->data().toInt());
    });
  }
  QMenuBar* pco_Bar = o_Menus.pco_Bar;
  for (QMenu* pco_Old : pco_Bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
  {
    pco_Old->hide();
    pco_Old->deleteLater();
  }
  pco_Bar->clear();
  const HMENU h_Bar = o_Menus.h_Bar;
  const st_Menu* pso_Bar = pso_PeekMenu(h_Bar);
  for (size_t n = 0; n < pso_Bar->ao_Items.size(); ++n)
  {
    const st_MenuItem& o_Item = pso_Bar->ao_Items[n];
    const int i_Position = static_cast<int>(n);
    QAction* pco_Action = nullptr;
    if ((o_Item.n_Flags & MF_SEPARATOR) != 0)
      pco_Action = pco_Bar->addSeparator();
    else if (o_Item.h_Sub != nullptr)
    {
      const HMENU h_Sub = o_Item.h_Sub;
      QMenu* pco_Sub = pco_NewMenu(o_QtText(o_Item.o_Text), pco_Bar, h_Sub);
      QObject::connect(pco_Sub, &QMenu::aboutToShow, pco_Sub, [pco_Sub, h_Window, h_Bar, h_Sub, i_Position] {
        if (!so_Session().b_Open)
          v_BeginSession(e_Bar, h_Window, h_Bar, true);
        v_PopupShows(pco_Sub, h_Sub, h_Bar, i_Position);
      });
      QObject::connect(pco_Sub, &QMenu::aboutToHide, pco_Sub, [] { v_Later(v_EndIfClosed); });
      pco_Action = pco_Bar->addMenu(pco_Sub);
    }
    else
    {
      // A command on the bar itself is chosen at once.
      pco_Action = pco_Bar->addAction(o_QtText(o_Item.o_Text));
      const UINT n_Id = static_cast<UINT>(o_Item.n_Id);
      QObject::connect(pco_Action, &QAction::triggered, pco_Bar, [h_Window, n_Id] {
        PostMessageW(h_Window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(n_Id), 0), 0);
      });
    }
    pco_Action->setEnabled((o_Item.n_Flags & (MF_GRAYED | MF_DISABLED)) == 0);
    pco_Action->setData(i_Position);
  }
  v_PlaceBar(h_Window, pco_Bar);
  pco_Bar->show();
}

// The letter after the single "&" of a text (0 for none).
char16_t n_Mnemonic(const std::u16string& o_Text)
{
  for (size_t n = 0; n + 1 < o_Text.size(); ++n)
  {
    if (o_Text[n] != u'&')
      continue;
    if (o_Text[n + 1] != u'&')
      return o_Text[n + 1];
    ++n;
  }
  return 0;
}

char16_t n_Fold(char16_t n)
{
  return n >= u'a' && n <= u'z' ? static_cast<char16_t>(n - u'a' + u'A') : n;
}

HMENU h_StockSystemMenu(HWND h_Window)
{
  const HMENU h = CreatePopupMenu();
  AppendMenuW(h, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(h, MF_STRING, SC_MOVE, u"&Move");
  AppendMenuW(h, MF_STRING, SC_SIZE, u"&Size");
  AppendMenuW(h, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(h, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
  AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(h, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  st_Menu* pso = pso_PeekMenu(h);
  pso->b_System = true;
  pso->h_Window = h_Window;
  return h;
}

// Where a pop-up goes for the TPM_ alignment flags.
QPoint o_PopupPoint(const QMenu& o_Menu, UINT n_Flags, int x, int y)
{
  const QSize o_Size = o_Menu.sizeHint();
  if ((n_Flags & TPM_RIGHTALIGN) != 0)
    x -= o_Size.width();
  else if ((n_Flags & TPM_CENTERALIGN) != 0)
    x -= o_Size.width() / 2;
  if ((n_Flags & TPM_BOTTOMALIGN) != 0)
    y -= o_Size.height();
  else if ((n_Flags & TPM_VCENTERALIGN) != 0)
    y -= o_Size.height() / 2;
  return QPoint(x, y);
}

// The system menu at the top left of the window's client area; it runs
// as the bar's pop-ups do, without a loop of its own.
void v_ShowSystemMenu(HWND h_Window)
{
  const HMENU h_System = GetSystemMenu(h_Window, FALSE);
  if (h_System == nullptr || so_Session().b_Open)
    return;
  QMenu* pco_Menu = pco_NewMenu(QString(), nullptr, h_System);
  pco_Menu->setAttribute(Qt::WA_DeleteOnClose);
  v_BeginSession(e_System, h_Window, h_System, true);
  v_PopupShows(pco_Menu, h_System, nullptr, 0);
  QObject::connect(pco_Menu, &QMenu::aboutToHide, pco_Menu, [pco_Menu] {
    pco_Menu->deleteLater();
    v_Later(v_EndIfClosed);
  });
  const POINT so_Origin = so_ClientOrigin(h_Window);
  pco_Menu->popup(QPoint(so_Origin.x, so_Origin.y));
}
}  // namespace

HMENU h_BarOf(HWND h_Window)
{
  const auto& o_Windows = so_Windows();
  const auto it = o_Windows.find(h_Window);
  return it != o_Windows.end() && pso_PeekMenu(it->second.h_Bar) != nullptr ? it->second.h_Bar : nullptr;
}

int i_MenuBarHeight(HWND h_Window)
{
  return h_BarOf(h_Window) != nullptr ? GetSystemMetrics(SM_CYMENU) : 0;
}

void v_AdoptMenu(HWND h_Window, HMENU h_Menu)
{
  st_Menu* pso_Menu = pso_PeekMenu(h_Menu);
  if (pso_Menu == nullptr)
    return;
  so_Windows()[h_Window].h_Bar = h_Menu;
  pso_Menu->h_Window = h_Window;
  v_BuildBar(h_Window);
}

void v_ForgetMenuWindow(HWND h_Window)
{
  auto& o_Windows = so_Windows();
  const auto it = o_Windows.find(h_Window);
  // Its menu ends without a word: the window hears nothing more.
  if (so_Session().b_Open && so_Session().h_Owner == h_Window)
  {
    so_Session() = st_Session{};
    v_CloseQtPopups();
  }
  if (it == o_Windows.end())
    return;
  const st_WindowMenus o_Menus = it->second;
  o_Windows.erase(it);
  // The window may go while Qt opens one of its bar's pop-ups (its
  // procedure destroyed it at WM_INITMENUPOPUP): the Qt bar leaves the
  // widget, which goes now, and is deleted once Qt is done with it.
  if (QMenuBar* pco_Bar = o_Menus.pco_Bar.data())
  {
    pco_Bar->hide();
    pco_Bar->setParent(nullptr);
    pco_Bar->deleteLater();
  }
  for (HMENU h : {o_Menus.h_Bar, o_Menus.h_System})
    if (pso_PeekMenu(h) != nullptr)
      DestroyMenu(h);
}

void v_ShowBar(HWND h_Window)
{
  // A bar rebuilt while one of its pop-ups runs would delete the Qt menu
  // under its own signal: it is rebuilt once the menu has closed.
  if (so_Session().b_Open && so_Session().h_Owner == h_Window)
  {
    v_Later([h_Window] {
      if (pso_Peek(h_Window) != nullptr)
        v_ShowBar(h_Window);
    });
    return;
  }
  v_BuildBar(h_Window);
}

void v_KeyMenu(HWND h_Window, WCHAR n_Key)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr || so_Session().b_Open)
    return;
  if (n_Key == u' ')
  {
    if ((pso_Window->n_Style & WS_SYSMENU) != 0)
      v_ShowSystemMenu(h_Window);
    return;
  }
  const HMENU h_Bar = h_BarOf(h_Window);
  const st_WindowMenus& o_Menus = so_Windows()[h_Window];
  if (h_Bar == nullptr || o_Menus.pco_Bar == nullptr)
    return;
  const st_Menu* pso_Bar = pso_PeekMenu(h_Bar);
  int i_Found = -1;
  for (size_t n = 0; n < pso_Bar->ao_Items.size() && i_Found < 0; ++n)
  {
    const st_MenuItem& o_Item = pso_Bar->ao_Items[n];
    if ((o_Item.n_Flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) != 0)
      continue;
    if (n_Key == 0 ? o_Item.h_Sub != nullptr : n_Fold(n_Mnemonic(o_Item.o_Text)) == n_Fold(n_Key))
      i_Found = static_cast<int>(n);
  }
  if (i_Found < 0)
    return;
  const QList<QAction*> apco_Actions = o_Menus.pco_Bar->actions();
  if (i_Found >= apco_Actions.size())
    return;
  QAction* pco_Action = apco_Actions[i_Found];
  if (pco_Action->menu() != nullptr)
    o_Menus.pco_Bar->setActiveAction(pco_Action);
  else
    pco_Action->trigger();
}
}  // namespace qlx_win32

using namespace qlx_win32;

BOOL SetMenu(HWND h_Window, HMENU h_Menu)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  if (pso_Window->b_IsChild())
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  st_Menu* pso_Menu = nullptr;
  if (h_Menu != nullptr && (pso_Menu = pso_FindMenu(h_Menu)) == nullptr)
    return FALSE;
  const RECT so_OldClient = so_ClientRect(*pso_Window);
  const POINT so_OldOrigin = so_ClientOrigin(h_Window);
  st_WindowMenus& o_Menus = so_Windows()[h_Window];
  if (st_Menu* pso_Old = pso_PeekMenu(o_Menus.h_Bar); pso_Old != nullptr && pso_Old != pso_Menu)
    pso_Old->h_Window = nullptr;
  o_Menus.h_Bar = h_Menu;
  if (pso_Menu != nullptr)
    pso_Menu->h_Window = h_Window;
  v_ShowBar(h_Window);
  v_FrameChanged(h_Window, so_OldClient, so_OldOrigin);
  return TRUE;
}

HMENU GetMenu(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Window->b_IsChild())
    return nullptr;
  return h_BarOf(h_Window);
}

BOOL DrawMenuBar(HWND h_Window)
{
  if (pso_Find(h_Window) == nullptr)
    return FALSE;
  v_ShowBar(h_Window);
  return TRUE;
}

HMENU GetSystemMenu(HWND h_Window, BOOL b_Revert)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return nullptr;
  st_WindowMenus& o_Menus = so_Windows()[h_Window];
  if (b_Revert)
  {
    if (pso_PeekMenu(o_Menus.h_System) != nullptr)
      DestroyMenu(o_Menus.h_System);
    o_Menus.h_System = nullptr;
    return nullptr;
  }
  if (pso_PeekMenu(o_Menus.h_System) == nullptr)
    o_Menus.h_System = h_StockSystemMenu(h_Window);
  return o_Menus.h_System;
}

// While a pop-up is tracked, the keys its menus take still count as held
// for GetKeyState (an owner tests F1 at WM_ENTERIDLE, say).
class CT_MenuKeyNote : public QObject
{
public:
  CT_MenuKeyNote() { qApp->installEventFilter(this); }
  ~CT_MenuKeyNote() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* pco_Watched, QEvent* pco_Event) override
  {
    const QEvent::Type e_Type = pco_Event->type();
    if ((e_Type == QEvent::KeyPress || e_Type == QEvent::KeyRelease) && qobject_cast<QMenu*>(pco_Watched) != nullptr)
    {
      const auto* pco_Key = static_cast<const QKeyEvent*>(pco_Event);
      if (e_Type == QEvent::KeyPress || !pco_Key->isAutoRepeat())
        v_NoteMenuKey(pco_Key->key(), e_Type == QEvent::KeyPress, pco_Key->modifiers());
    }
    return false;
  }
};

BOOL TrackPopupMenuEx(HMENU h_Menu, UINT n_Flags, int x, int y, HWND h_Owner, const TPMPARAMS*)
{
  if (pso_FindMenu(h_Menu) == nullptr || pso_Find(h_Owner) == nullptr)
    return FALSE;
  if (so_Session().b_Open)
  {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  v_BeginSession(e_Track, h_Owner, h_Menu, (n_Flags & TPM_NONOTIFY) == 0);
  so_Session().b_ReturnCmd = (n_Flags & TPM_RETURNCMD) != 0;
  const CT_MenuKeyNote o_KeyNote;
  std::unique_ptr<QMenu> pco_Menu(pco_NewMenu(QString(), nullptr, h_Menu));
  v_PopupShows(pco_Menu.get(), h_Menu, nullptr, 0);
  pco_Menu->popup(o_PopupPoint(*pco_Menu, n_Flags, x, y));

  bool b_Idle = false;
  MSG so_Msg;
  while (pco_Menu->isVisible() && !so_Session().b_Cancel && pso_Peek(h_Owner) != nullptr)
  {
    if (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
    {
      b_Idle = false;
      if (so_Msg.message == WM_QUIT)
      {
        PostQuitMessage(static_cast<int>(so_Msg.wParam));
        break;
      }
      // Esc posted to the owner closes the menu, as a pressed Esc does.
      if (so_Msg.message == WM_KEYDOWN && so_Msg.wParam == VK_ESCAPE && so_Msg.hwnd == h_Owner)
        break;
      TranslateMessage(&so_Msg);
      DispatchMessageW(&so_Msg);
    }
    else if (!b_Idle)
    {
      b_Idle = true;
      v_Send(h_Owner, WM_ENTERIDLE, MSGF_MENU, 0);
    }
    else
      WaitMessage();
  }
  // Closed without a choice unless the menu itself reported one.
  pco_Menu->hide();
  pco_Menu.reset();
  const bool b_Chose = so_Session().b_Chose;
  const UINT n_Chosen = so_Session().n_Chosen;
  v_EndSession();
  if ((n_Flags & TPM_RETURNCMD) != 0)
    return b_Chose ? static_cast<BOOL>(n_Chosen) : 0;
  return b_Chose ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU h_Menu, UINT n_Flags, int x, int y, int, HWND h_Owner, const RECT*)
{
  return TrackPopupMenuEx(h_Menu, n_Flags, x, y, h_Owner, nullptr);
}

BOOL EndMenu()
{
  st_Session& o = so_Session();
  if (!o.b_Open)
    return FALSE;
  o.b_Cancel = true;
  // Every Qt pop-up closes; a bar's or system session then ends by itself,
  // a tracked one when its loop sees the cancel.
  v_CloseQtPopups();
  return TRUE;
}
