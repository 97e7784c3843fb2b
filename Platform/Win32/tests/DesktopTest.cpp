// The desktop services of the start-up (clipboard, message boxes) and the
// fixed tables.
#include "Harness.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Desktop/MessageBoxHook.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <string>

namespace
{
CT_Buffer o_Bytes(const void* pv_Data, size_t n_Size)
{
  return CT_Buffer(pv_Data, static_cast<unsigned>(n_Size));
}

std::string o_Read(uint32_t n_Format)
{
  CT_Buffer o_Out;
  CT_Clipboard::sv_Get(&o_Out, n_Format);
  return std::string(static_cast<const char*>(o_Out.pcv_GetData()), o_Out.n_GetSize());
}
}  // namespace

using Desktop = Win32Test;

TEST_F(Desktop, TheClipboardCarriesTextRtfAndPrivateFormats)
{
  const char16_t au_Text[] = u"Gr\u00fc\u00dfe \u65e5";
  const char ac_Rtf[] = "{\\rtf1 Gr\\'fc\\'dfe}";
  const char ac_Private[] = {1, 0, 2, 0, 3};
  const uint32_t n_Rtf = CT_Clipboard::sn_RegisterFormat("Rich Text Format");
  const uint32_t n_Private = CT_Clipboard::sn_RegisterFormat("Quelix Test Unit");
  const uint32_t n_Locale = 0x0407;
  const CT_Buffer o_Text = o_Bytes(au_Text, sizeof au_Text);  // with its terminator
  const CT_Buffer o_Rtf = o_Bytes(ac_Rtf, sizeof ac_Rtf - 1);
  const CT_Buffer o_Private = o_Bytes(ac_Private, sizeof ac_Private);
  const CT_Buffer o_LocaleId = o_Bytes(&n_Locale, sizeof n_Locale);
  const st_ClipboardItem ao_Items[] = {
    {CF_UNICODETEXT, &o_Text}, {n_Rtf, &o_Rtf}, {n_Private, &o_Private}, {CF_LOCALE, &o_LocaleId}};
  CT_Clipboard::sv_Set(ao_Items, 4);

  EXPECT_EQ(o_Read(CF_UNICODETEXT), std::string(reinterpret_cast<const char*>(au_Text), sizeof au_Text));
  EXPECT_EQ(o_Read(n_Rtf), std::string(ac_Rtf));
  EXPECT_EQ(o_Read(n_Private), std::string(ac_Private, sizeof ac_Private));
  EXPECT_EQ(o_Read(CF_LOCALE), std::string(reinterpret_cast<const char*>(&n_Locale), sizeof n_Locale));
  // The 8-bit text comes in the system code page, with its terminator; a
  // character the page lacks becomes a stand-in.
  const std::string o_Ansi = o_Read(CF_TEXT);
  ASSERT_GE(o_Ansi.size(), 7u);
  EXPECT_EQ(o_Ansi.substr(0, 6), "Gr\xfc\xdf"
                                 "e ");
  EXPECT_EQ(o_Ansi.back(), '\0');

  // Other programs see them under their MIME types.
  const QMimeData* pco_Data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(pco_Data, nullptr);
  EXPECT_EQ(pco_Data->text(), QString::fromUtf16(au_Text));
  EXPECT_EQ(pco_Data->data("text/rtf"), QByteArray(ac_Rtf));
  EXPECT_TRUE(pco_Data->hasFormat("application/x-quelix-quelix%20test%20unit"));

  // Replacing the contents leaves nothing of the old ones.
  const char ac_Plain[] = "plain";
  const CT_Buffer o_Plain = o_Bytes(ac_Plain, sizeof ac_Plain);
  CT_Clipboard::sv_Set(&o_Plain, CF_TEXT);
  EXPECT_EQ(o_Read(CF_TEXT), std::string(ac_Plain, sizeof ac_Plain));
  EXPECT_EQ(o_Read(n_Rtf), "");
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_Clipboard::sn_ErrorMissingFormat);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

// Another program that takes the clipboard back each time we set it, as an
// X server does when it refuses our takeover: for the first n_Times sets,
// or for every set.
TEST_F(Desktop, AClipboardTakeoverRefusedForGoodIsAFailure)
{
  const struct st_Case
  {
    const char* qccz_Name;
    unsigned n_Times;  // how many of our sets the other program undoes
    bool b_Ours;       // our text is on the clipboard in the end
  } aso_Cases[] = {
    {"refused once, then taken", 1, true},
    {"refused every time", 1000, false},
  };
  QClipboard* pco_Clipboard = QGuiApplication::clipboard();
  const char16_t au_Ours[] = u"ours";
  const CT_Buffer o_Ours = o_Bytes(au_Ours, sizeof au_Ours);
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    unsigned n_Taken = 0;
    bool b_Taking = false;
    const QMetaObject::Connection o_Other = QObject::connect(pco_Clipboard, &QClipboard::dataChanged, [&] {
      if (b_Taking || n_Taken >= so.n_Times)
        return;
      b_Taking = true;
      ++n_Taken;
      pco_Clipboard->setText(QStringLiteral("theirs"));
      b_Taking = false;
    });
    CT_Clipboard::sv_Set(&o_Ours, CF_UNICODETEXT);
    QObject::disconnect(o_Other);
    if (so.b_Ours)
    {
      EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
      EXPECT_EQ(pco_Clipboard->text(), QStringLiteral("ours"));
    }
    else
    {
      EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_Clipboard::sn_ErrorUnavailable);
      EXPECT_EQ(pco_Clipboard->text(), QStringLiteral("theirs"));
    }
    EXPECT_GE(n_Taken, 1u);
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

TEST_F(Desktop, HeadlessMessageBoxesAnswerFromTheScriptAndOpenNothing)
{
  // The start-up installed no hook here: setting one hands back none.
  EXPECT_EQ(CT_MessageBox::spco_SetHook(nullptr), nullptr);
  CT_MessageBox::sv_ClearRecords();
  CT_MessageBox::sv_QueueAnswers({IDNO});
  EXPECT_EQ(MessageBoxW(nullptr, u"Save?", u"Quelix", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const std::vector<st_MessageBoxRecord> ao_Records = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Records.size(), 1u);
  EXPECT_EQ(ao_Records[0].o_Text, u"Save?");
  EXPECT_EQ(ao_Records[0].i_Answer, IDNO);
}

namespace
{
// Answers the open box by pressing one of its buttons from a posted
// message: the box's loop must dispatch it.
bool b_PressButton(HWND, UINT n_Message, WPARAM w, LPARAM, LRESULT*, void* pv_Shown)
{
  if (n_Message != WM_USER)
    return false;
  auto* pco_Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (pco_Box == nullptr)
    return false;
  *static_cast<QString*>(pv_Shown) = pco_Box->windowTitle() + "|" + pco_Box->text() + "|" +
                                     QString::number(pco_Box->buttons().size()) + "|" +
                                     (pco_Box->defaultButton() ? pco_Box->defaultButton()->text() : QString());
  pco_Box->button(static_cast<QMessageBox::StandardButton>(w))->click();
  return true;
}
}  // namespace

TEST_F(Desktop, TheDesktopMessageBoxShowsTheTypeAndAnswersTheButton)
{
  CT_MessageLog o_Log;
  QString o_Shown;
  o_Log.v_SetHandler(b_PressButton, &o_Shown);
  const HWND h_Owner = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                       100, nullptr, nullptr, nullptr, nullptr);
  CT_QtMessageBoxHook o_Hook;
  struct st_Case
  {
    uint32_t n_Type;
    QMessageBox::StandardButton n_Press;
    int i_Answer;
  };
  for (const st_Case& o_Case : {st_Case{MB_YESNOCANCEL | MB_DEFBUTTON2, QMessageBox::No, IDNO},
                                st_Case{MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
                                st_Case{MB_ABORTRETRYIGNORE | MB_ICONSTOP, QMessageBox::Retry, IDRETRY}})
  {
    PostMessageW(h_Owner, WM_USER, o_Case.n_Press, 0);
    EXPECT_EQ(o_Hook.vi_Show(h_Owner, u"Text", u"Caption", o_Case.n_Type), o_Case.i_Answer);
    EXPECT_TRUE(IsWindowEnabled(h_Owner));      // disabled only while the box was open
    EXPECT_EQ(GetForegroundWindow(), h_Owner);  // active again
  }
  // A box without a caption, as a box of the first type: its text, three
  // buttons, the second one default.
  PostMessageW(h_Owner, WM_USER, QMessageBox::No, 0);
  o_Hook.vi_Show(h_Owner, u"Save?", u"", MB_YESNOCANCEL | MB_DEFBUTTON2);
  EXPECT_EQ(o_Shown, "Error|Save?|3|&No");
  DestroyWindow(h_Owner);
}

namespace
{
// Answers the open box by Enter sent where the keyboard goes, when the box
// holds the keyboard; else cancels it by its button, so the test ends.
bool b_PressEnter(HWND, UINT n_Message, WPARAM, LPARAM, LRESULT*, void* pv_Active)
{
  if (n_Message != WM_USER)
    return false;
  auto* pco_Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (pco_Box == nullptr)
    return false;
  QWidget* pco_Keyboard = QApplication::focusWidget();
  *static_cast<bool*>(pv_Active) =
    QApplication::activeWindow() == pco_Box && pco_Keyboard != nullptr && pco_Box->isAncestorOf(pco_Keyboard);
  if (!*static_cast<bool*>(pv_Active))
  {
    pco_Box->button(QMessageBox::Cancel)->click();
    return true;
  }
  for (QEvent::Type e_Type : {QEvent::KeyPress, QEvent::KeyRelease})
  {
    QKeyEvent o_Key(e_Type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(pco_Keyboard, &o_Key);
  }
  return true;
}
}  // namespace

// A box with no owner (as at start-up, before the program's windows) takes
// the keyboard from whatever window was active: Enter answers it.
TEST_F(Desktop, TheDesktopMessageBoxTakesTheKeyboard)
{
  CT_MessageLog o_Log;
  bool b_Active = false;
  o_Log.v_SetHandler(b_PressEnter, &b_Active);
  const HWND h_Other = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                       100, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(h_Other);
  CT_QtMessageBoxHook o_Hook;
  PostMessageW(h_Other, WM_USER, 0, 0);
  EXPECT_EQ(o_Hook.vi_Show(nullptr, u"Start-up failed.", u"Caption", MB_OKCANCEL), IDOK);
  EXPECT_TRUE(b_Active);
  DestroyWindow(h_Other);
}

namespace
{
// Notes whether the box's owner was enabled and asked to be active again
// when the box hid.
class CT_HideWatch final : public QObject
{
public:
  explicit CT_HideWatch(HWND h_Owner) : m_h_Owner(h_Owner) {}
  bool b_Seen = false;
  bool b_OwnerBack = false;

protected:
  bool eventFilter(QObject*, QEvent* pco_Event) override
  {
    if (pco_Event->type() == QEvent::Hide && !b_Seen)
    {
      b_Seen = true;
      b_OwnerBack = IsWindowEnabled(m_h_Owner) && GetForegroundWindow() == m_h_Owner;
    }
    return false;
  }

private:
  HWND m_h_Owner;
};

// Presses Enter in the open box, watching it hide.
bool b_WatchAndAnswer(HWND, UINT n_Message, WPARAM, LPARAM, LRESULT*, void* pv_Watch)
{
  if (n_Message != WM_USER)
    return false;
  auto* pco_Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (pco_Box == nullptr)
    return false;
  pco_Box->installEventFilter(static_cast<CT_HideWatch*>(pv_Watch));
  pco_Box->button(QMessageBox::Ok)->click();
  return true;
}
}  // namespace

// The owner gets the keyboard back before the box hides, so no moment is
// left in which no window of the program holds it (a desktop without a
// window manager gives it to the root window then, and keys are lost).
TEST_F(Desktop, TheOwnerIsActiveAgainBeforeTheMessageBoxHides)
{
  CT_MessageLog o_Log;
  const HWND h_Owner = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                       100, nullptr, nullptr, nullptr, nullptr);
  CT_HideWatch o_Watch(h_Owner);
  o_Log.v_SetHandler(b_WatchAndAnswer, &o_Watch);
  SetForegroundWindow(h_Owner);
  CT_Win32TestApp::sv_PumpUntilIdle();
  CT_QtMessageBoxHook o_Hook;
  PostMessageW(h_Owner, WM_USER, 0, 0);
  EXPECT_EQ(o_Hook.vi_Show(h_Owner, u"About", u"Caption", MB_OK), IDOK);
  EXPECT_TRUE(o_Watch.b_Seen);
  EXPECT_TRUE(o_Watch.b_OwnerBack);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(GetForegroundWindow(), h_Owner);
  EXPECT_EQ(QApplication::activeWindow(), QLX_GetWindowWidget(h_Owner));
  DestroyWindow(h_Owner);
}

namespace
{
// Notes a message dispatched while the box's caller has not got its answer.
bool b_NoteLate(HWND, UINT n_Message, WPARAM, LPARAM, LRESULT*, void* pv_Late)
{
  if (n_Message != WM_USER + 1)
    return false;
  *static_cast<bool*>(pv_Late) = true;
  return true;
}
}  // namespace

// A box answered by the user (a Qt event, not a message of the window
// layer) gives its answer at once: the next input, here a message posted a
// while later, is not dispatched inside the box's loop before the caller
// goes on (a click there could act on what the answer was about).
TEST_F(Desktop, TheAnswerOfAMessageBoxReachesTheCallerBeforeTheNextInput)
{
  CT_MessageLog o_Log;
  bool b_Late = false;
  o_Log.v_SetHandler(b_NoteLate, &b_Late);
  const HWND h_Owner = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                       100, nullptr, nullptr, nullptr, nullptr);
  CT_QtMessageBoxHook o_Hook;
  QTimer::singleShot(50, [] {
    if (auto* pco_Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      pco_Box->button(QMessageBox::Yes)->click();
  });
  QTimer o_Later;
  o_Later.setSingleShot(true);
  QObject::connect(&o_Later, &QTimer::timeout, [h_Owner] { PostMessageW(h_Owner, WM_USER + 1, 0, 0); });
  o_Later.start(1500);
  EXPECT_EQ(o_Hook.vi_Show(h_Owner, u"Delete?", u"Caption", MB_YESNO), IDYES);
  o_Later.stop();
  EXPECT_FALSE(b_Late);
  DestroyWindow(h_Owner);
}

TEST_F(Desktop, FixedTablesGiveTheClassicDesktop)
{
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(99), 0u);
  COLORREF n_Colour = 0;
  EXPECT_TRUE(QLX_GetSystemBrushColour(GetSysColorBrush(COLOR_HIGHLIGHT), &n_Colour));
  EXPECT_EQ(n_Colour, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(QLX_GetSystemBrushColour(reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)), &n_Colour));
  EXPECT_EQ(n_Colour, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  struct st_Metric
  {
    int i_Index;
    int i_Value;
  };
  for (const st_Metric& o_Metric :
       {st_Metric{SM_CXSCREEN, 1024}, st_Metric{SM_CYSCREEN, 768}, st_Metric{SM_CXVSCROLL, 16},
        st_Metric{SM_CYHSCROLL, 16}, st_Metric{SM_CXHTHUMB, 16}, st_Metric{SM_CXFRAME, 4}, st_Metric{SM_CYCAPTION, 19},
        st_Metric{SM_CYMENU, 19}, st_Metric{SM_CXSIZE, 18}, st_Metric{SM_CYFULLSCREEN, 749},
        st_Metric{SM_CXDOUBLECLK, 4}, st_Metric{-1, 0}})
  {
    SCOPED_TRACE(o_Metric.i_Index);
    EXPECT_EQ(GetSystemMetrics(o_Metric.i_Index), o_Metric.i_Value);
  }
}
