// Message maps and command routing: the base of every framework class that
// handles messages or commands.
//
// A class with handlers declares DECLARE_MESSAGE_MAP() and lists them once,
// in a static table:
//
//   BEGIN_MESSAGE_MAP(CT_MainFrame, CFrameWnd)
//     ON_WM_CREATE()
//     ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//     ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
//   END_MESSAGE_MAP()
//
// Each entry holds a small thunk that calls the handler on the class that
// listed it with the message's arguments, so no member-function pointer is
// ever cast. A message is looked for in the object's own table first and
// then in each base's, derived to base; the first entry that fits answers.
//
// Commands (WM_COMMAND; menu, accelerator and BN_CLICKED share code 0) are
// routed by OnCmdMsg: a window asks its own tables, a frame then the
// application. CN_UPDATE_COMMAND_UI asks the ON_UPDATE_COMMAND_UI entries
// with a CCmdUI; with a st_CmdHandlerInfo the walk only tells whether a
// handler exists and calls nothing.
#pragma once

#include "Platform/MFC/MFCExport.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"

#include <string>

// Ties messages and commands to member functions through static tables that macros build.
// BEGIN_MESSAGE_MAP opens a class's table, the ON_ macros add rows that each carry a thunk, and
// END_MESSAGE_MAP closes the table and links it to the base class's map. pso_FindEntry follows
// those links, and OnCmdMsg runs the thunk it finds. The tables are shared by all objects of a
// class, so the target object is handed to the thunk at each call. For an update request a CCmdUI
// travels as the extra pointer, and the handler changes the menu item through it.
class CCmdTarget;
class CCmdUI;

// The code of an update request through OnCmdMsg; a command's is CN_COMMAND.
constexpr UINT CN_COMMAND = 0;
// All bits set, so it cannot be taken for the command code 0. DoUpdate casts it to int for
// OnCmdMsg, which casts it back to UINT before the search, and the value compares equal again.
constexpr UINT CN_UPDATE_COMMAND_UI = static_cast<UINT>(-1);

// Calls one handler: the target, the command id or message, wParam, lParam
// and the extra (a CCmdUI* for updates, an NMHDR* for notifications, the
// LRESULT* answer of a notification).
using PF_AfxThunk = LRESULT (*)(CCmdTarget* pco_Target, UINT n_Id, WPARAM w, LPARAM l, void* pv_Extra);

// One row of a table. Rows are tried in the order they are listed, so where two id ranges overlap
// the earlier row answers.
struct AFX_MSGMAP_ENTRY
{
  UINT nMessage;  // WM_COMMAND and WM_NOTIFY entries match on code and id
  // Zero in the rows for window messages, where the search does not look at it.
  UINT nCode;
  // First id of a range that includes both ends. The macros for a single id store it here and in
  // nLastID.
  UINT nID;
  UINT nLastID;
  PF_AfxThunk pfn;  // null ends the table
};

// One class's link in the chain that a search follows.
struct AFX_MSGMAP
{
  // Holds the base's function and not its map, because the map is a local static that can only be
  // reached by calling that function.
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root
  // The first row. No count is kept, so the array must end with a row whose pfn is null.
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Asks whether a handler exists without calling it.
struct st_CmdHandlerInfo
{
  // CCmdTarget::OnCmdMsg stores the object whose maps hold the handler; it stays null when the
  // search finds none.
  CCmdTarget* pco_Target = nullptr;
};

// The thunks receive a CCmdTarget* and static_cast it to the listing class. A class with a message
// map must therefore derive from this one, and not virtually, since such a cast from a virtual
// base does not compile.
class QLX_MFC_API CCmdTarget
{
public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  // Declaring the copy operations deleted also keeps the compiler from adding moves, so a target
  // stays at one address for its whole life.
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // True when a handler took the command (or, with pso_Info, exists).
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, st_CmdHandlerInfo* pso_Info);

  // The first entry of the maps, derived to base, for a message (nCode and
  // the id range are matched for WM_COMMAND and WM_NOTIFY); null for none.
  const AFX_MSGMAP_ENTRY* pso_FindEntry(UINT nMessage, UINT nCode, UINT nID) const;

protected:
  // Static, so that a derived class's map can store its address as the base link. It gives the map
  // of the class it is named on, whatever the object's real type.
  static const AFX_MSGMAP* GetThisMessageMap();
  // Virtual, so a search started in CCmdTarget begins at the object's most derived map. A class
  // without DECLARE_MESSAGE_MAP() begins at the nearest base that has one. While a base class's
  // constructor runs, the search sees only that base's map and those above it.
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state of one command's user interface (a menu item) asked of its
// handlers; m_bEnableChanged says whether any handler answered.
class QLX_MFC_API CCmdUI
{
public:
  virtual ~CCmdUI() = default;
  // Sets m_bEnableChanged even when there is no menu, which stops DoUpdate from choosing the state
  // itself. An override has to set the flag too, as CTestCmdUI does.
  virtual void Enable(BOOL bOn = TRUE);
  // Any nonzero value shows the check mark. The call leaves m_bEnableChanged alone, so a handler
  // that only checks the item still leaves the enabling to DoUpdate.
  virtual void SetCheck(int nCheck = 1);
  // Null text or a missing menu leaves everything as it was.
  virtual void SetText(const WCHAR* lpszText);
  // Asks the target's handlers; with no update handler and no command
  // handler the item is greyed when bDisableIfNoHndler says so.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  // The command asked about. Set it, and for a real menu m_nIndex and m_pMenu, before DoUpdate,
  // which resets only m_bEnableChanged.
  UINT m_nID = 0;
  // The item's 0-based position in m_pMenu, not its id, because the menu calls use MF_BYPOSITION.
  // Inserting or removing an item above it makes the index stale.
  UINT m_nIndex = 0;
  HMENU m_pMenu = nullptr;  // the pop-up holding the item, or null
  // DoUpdate clears it before asking, so one object can serve several items in turn without
  // carrying over the last answer.
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};

// Asks an update handler whether a command is enabled, without a menu.
class QLX_MFC_API CTestCmdUI : public CCmdUI
{
public:
  // Stores the answer where the base would change a menu. The default argument belongs to the
  // base's declaration: a handler calling Enable() through a CCmdUI* passes TRUE, while a call on
  // a CTestCmdUI must give the value.
  void Enable(BOOL bOn) override;
  // With no menu there is nothing to check or rename. The empty overrides let the same update
  // handler run here unchanged.
  void SetCheck(int) override {}
  void SetText(const WCHAR*) override {}
  // Read it after DoUpdate. It ends FALSE when bDisableIfNoHndler is set, no update handler called
  // Enable and no command handler exists. DoUpdate does not reset it to TRUE, so take a new object
  // for each command.
  BOOL m_bEnabled = TRUE;
};

// Leaves the class in protected access, so members declared after it need their own access label.
// It only declares the two functions; one BEGIN_MESSAGE_MAP block in a source file must define
// them, or the program does not link.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
  static const AFX_MSGMAP* GetThisMessageMap();                                                                        \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens the table's initialiser and leaves it open, so only rows may stand before
// END_MESSAGE_MAP(). baseClass must be the nearest base with a map: naming a higher one drops the
// handlers of the class between them from the search. Since the table stands inside a member
// function, its handlers may be protected or private. ThisClass goes unused in a table without
// rows, hence maybe_unused.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const                                                                    \
  {                                                                                                                    \
    return GetThisMessageMap();                                                                                        \
  }                                                                                                                    \
  const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                      \
  {                                                                                                                    \
    using ThisClass [[maybe_unused]] = theClass;                                                                       \
    using TheBaseClass = baseClass;                                                                                    \
    static const AFX_MSGMAP_ENTRY kao_Entries[] = {
// Adds the null row that stops the search; without it the loop would read past the array. It then
// links the table to the base's map function and closes the function that BEGIN_MESSAGE_MAP
// opened.
#define END_MESSAGE_MAP()                                                                                              \
  {                                                                                                                    \
    0, 0, 0, 0, nullptr                                                                                                \
  }                                                                                                                    \
  }                                                                                                                    \
  ;                                                                                                                    \
  static const AFX_MSGMAP kso_Map = {&TheBaseClass::GetThisMessageMap, &kao_Entries[0]};                               \
  return &kso_Map;                                                                                                     \
  }

// Turns a statement into a row's thunk. The lambda captures nothing, which is what lets it convert
// to the plain pointer PF_AfxThunk. The body may use t, the target as the listing class, along
// with n_Id, w, l and pv; the void casts quiet warnings about those it leaves unused. The cast to
// ThisClass holds because a search only meets rows of the object's own class and its bases. A
// comma in the body must stand inside parentheses, or the preprocessor splits the argument there.
#define QLX_AFX_THUNK(body)                                                                                            \
  [](CCmdTarget* p, UINT n_Id, WPARAM w, LPARAM l, void* pv) -> LRESULT {                                              \
    static_cast<void>(n_Id);                                                                                           \
    static_cast<void>(w);                                                                                              \
    static_cast<void>(l);                                                                                              \
    static_cast<void>(pv);                                                                                             \
    auto* t = static_cast<ThisClass*>(p);                                                                              \
    body;                                                                                                              \
  }

// Commands and control notifications.
#define ON_COMMAND(id, fn)                                                                                             \
  {                                                                                                                    \
    WM_COMMAND, CN_COMMAND, (id), (id), QLX_AFX_THUNK(t->fn(); return 0)                                               \
  }                                                                                                                    \
  ,
// The handler receives the id, since one function serves them all. With first 100 and last 103 it
// is called for 100, 101, 102 and 103.
#define ON_COMMAND_RANGE(first, last, fn)                                                                              \
  {                                                                                                                    \
    WM_COMMAND, CN_COMMAND, (first), (last), QLX_AFX_THUNK(t->fn(n_Id); return 0)                                      \
  }                                                                                                                    \
  ,
// Differs from an ON_COMMAND row only in its code, so one id can have both. The extra pointer is
// cast back to CCmdUI*, so code that sends this request must pass exactly that type, as DoUpdate
// does.
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                                   \
  {                                                                                                                    \
    WM_COMMAND, CN_UPDATE_COMMAND_UI, (id), (id), QLX_AFX_THUNK(t->fn(static_cast<CCmdUI*>(pv)); return 0)             \
  }                                                                                                                    \
  ,
// For the notifications a control sends its parent as WM_COMMAND. The handler gets neither the id
// nor the code, so handlers that must tell controls apart need one function for each.
#define ON_CONTROL(code, id, fn)                                                                                       \
  {                                                                                                                    \
    WM_COMMAND, (code), (id), (id), QLX_AFX_THUNK(t->fn(); return 0)                                                   \
  }                                                                                                                    \
  ,
// The row is the same as ON_COMMAND would make for this id. If a table lists both, the first one
// answers and the other is not reached.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// Win32 list boxes send this only with the LBS_NOTIFY style, and for a choice by the user, not for
// one made by LB_SETCURSEL.
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
// Also sent only for the user's choice. After CB_SETCURSEL the program itself must refresh
// whatever depends on the selection.
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
// The handler gets the NMHDR and the answer to fill.
#define ON_NOTIFY(code, id, fn)                                                                                        \
  {                                                                                                                    \
    WM_NOTIFY, static_cast<UINT>(code), (id), (id),                                                                    \
      QLX_AFX_THUNK(t->fn(reinterpret_cast<NMHDR*>(l), static_cast<LRESULT*>(pv)); return 0)                           \
  }                                                                                                                    \
  ,
// The handler gets both parameters raw, and its return value becomes the message's answer.
#define ON_MESSAGE(message, fn) {(message), 0, 0, 0, QLX_AFX_THUNK(return t->fn(w, l))},

// Window messages, cracked as the handlers of CWnd take them.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, QLX_AFX_THUNK(return t->OnCreate(reinterpret_cast<CREATESTRUCTW*>(l)))},
// lParam packs the client width in the low word and the height in the high word: 0x00C80140 gives
// 320 by 200. The 0 returned is what Win32 expects for a handled WM_SIZE.
#define ON_WM_SIZE()                                                                                                   \
  {                                                                                                                    \
    WM_SIZE, 0, 0, 0, QLX_AFX_THUNK(t->OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); return 0)                   \
  }                                                                                                                    \
  ,
#define ON_WM_CLOSE()                                                                                                  \
  {                                                                                                                    \
    WM_CLOSE, 0, 0, 0, QLX_AFX_THUNK(t->OnClose(); return 0)                                                           \
  }                                                                                                                    \
  ,
// Win32 sends this while the child windows still exist, so OnDestroy can still read the controls.
#define ON_WM_DESTROY()                                                                                                \
  {                                                                                                                    \
    WM_DESTROY, 0, 0, 0, QLX_AFX_THUNK(t->OnDestroy(); return 0)                                                       \
  }                                                                                                                    \
  ,
// wParam is the timer's id, so one OnTimer serves several timers by comparing it.
#define ON_WM_TIMER()                                                                                                  \
  {                                                                                                                    \
    WM_TIMER, 0, 0, 0, QLX_AFX_THUNK(t->OnTimer(static_cast<UINT_PTR>(w)); return 0)                                   \
  }                                                                                                                    \
  ,
// Comes before the pop-up is shown, which makes it the moment to run DoUpdate on its items. The
// low word of lParam is the pop-up's position in its parent, and the high word is nonzero for the
// window menu.
#define ON_WM_INITMENUPOPUP()                                                                                          \
  {                                                                                                                    \
    WM_INITMENUPOPUP, 0, 0, 0,                                                                                         \
      QLX_AFX_THUNK(t->OnInitMenuPopup(reinterpret_cast<HMENU>(w), LOWORD(l), HIWORD(l)); return 0)                    \
  }                                                                                                                    \
  ,
// The low word of wParam is a command id, or a position when the flags in the high word include
// MF_POPUP. When the menu closes, the flags are 0xFFFF and the menu handle is null.
#define ON_WM_MENUSELECT()                                                                                             \
  {                                                                                                                    \
    WM_MENUSELECT, 0, 0, 0, QLX_AFX_THUNK(t->OnMenuSelect(LOWORD(w), HIWORD(w), reinterpret_cast<HMENU>(l)); return 0) \
  }                                                                                                                    \
  ,
// wParam is passed on whole, and Win32 uses its four low bits internally. Mask it before
// comparing: 0xF063 & 0xFFF0 gives 0xF060, SC_CLOSE.
#define ON_WM_SYSCOMMAND()                                                                                             \
  {                                                                                                                    \
    WM_SYSCOMMAND, 0, 0, 0, QLX_AFX_THUNK(t->OnSysCommand(static_cast<UINT>(w), l); return 0)                          \
  }                                                                                                                    \
  ,
// wParam tells whether the application is gaining or losing activation; lParam is the id of the
// other application's thread, hence the cast to DWORD.
#define ON_WM_ACTIVATEAPP()                                                                                            \
  {                                                                                                                    \
    WM_ACTIVATEAPP, 0, 0, 0, QLX_AFX_THUNK(t->OnActivateApp(static_cast<BOOL>(w), static_cast<DWORD>(l)); return 0)    \
  }                                                                                                                    \
  ,
// The thunk does not release the drop handle, so OnDropFiles must call DragFinish once it has read
// the names.
#define ON_WM_DROPFILES()                                                                                              \
  {                                                                                                                    \
    WM_DROPFILES, 0, 0, 0, QLX_AFX_THUNK(t->OnDropFiles(reinterpret_cast<HDROP>(w)); return 0)                         \
  }                                                                                                                    \
  ,
// OnPaint must validate the window, usually with BeginPaint and EndPaint, or Win32 keeps sending
// WM_PAINT.
#define ON_WM_PAINT()                                                                                                  \
  {                                                                                                                    \
    WM_PAINT, 0, 0, 0, QLX_AFX_THUNK(t->OnPaint(); return 0)                                                           \
  }                                                                                                                    \
  ,
// wParam is the window that lost the focus and may be null. CWnd is looked up where the macro is
// used, so that source file must include its declaration.
#define ON_WM_SETFOCUS()                                                                                               \
  {                                                                                                                    \
    WM_SETFOCUS, 0, 0, 0, QLX_AFX_THUNK(t->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); return 0)          \
  }                                                                                                                    \
  ,
// The low word of lParam is the repeat count. In the flags, bit 0x4000 is set when the key was
// already down, which separates auto-repeat from a first press.
#define ON_WM_KEYDOWN()                                                                                                \
  {                                                                                                                    \
    WM_KEYDOWN, 0, 0, 0,                                                                                               \
      QLX_AFX_THUNK(t->OnKeyDown(static_cast<UINT>(w), LOWORD(l), static_cast<UINT>(HIWORD(l))); return 0)             \
  }                                                                                                                    \
  ,
// wParam is a UTF-16 code unit and not a virtual key, so a character outside the basic plane
// arrives as two messages.
#define ON_WM_CHAR()                                                                                                   \
  {                                                                                                                    \
    WM_CHAR, 0, 0, 0,                                                                                                  \
      QLX_AFX_THUNK(t->OnChar(static_cast<UINT>(w), LOWORD(l), static_cast<UINT>(HIWORD(l))); return 0)                \
  }                                                                                                                    \
  ,
// The position in the high word counts only for SB_THUMBPOSITION and SB_THUMBTRACK, and its 16
// bits end at 65535. lParam is null when the window's own scroll bar moved and names the control
// otherwise.
#define ON_WM_HSCROLL()                                                                                                \
  {                                                                                                                    \
    WM_HSCROLL, 0, 0, 0,                                                                                               \
      QLX_AFX_THUNK(t->OnHScroll(LOWORD(w), HIWORD(w), CWnd::FromHandle(reinterpret_cast<HWND>(l))); return 0)         \
  }                                                                                                                    \
  ,
// Packed like ON_WM_HSCROLL, with the same limits on the position.
#define ON_WM_VSCROLL()                                                                                                \
  {                                                                                                                    \
    WM_VSCROLL, 0, 0, 0,                                                                                               \
      QLX_AFX_THUNK(t->OnVScroll(LOWORD(w), HIWORD(w), CWnd::FromHandle(reinterpret_cast<HWND>(l))); return 0)         \
  }                                                                                                                    \
  ,
