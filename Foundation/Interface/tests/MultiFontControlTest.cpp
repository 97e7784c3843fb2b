// The multi-font control driven by real input offscreen: which gesture
// speaks which notification, double clicks across controls, focus by click,
// keys and the non-interactive control.
#include "Foundation/Interface/MultiFont/LayoutDump.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Core/OS.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// One notification as it arrived, kept with its speaker so that tests with two controls can tell
// them apart.
struct st_Heard
{
  CT_Forum* pco_Speaker;
  unsigned n_Code;
  // Argument 0 is stored twice, here as a pointer and in ai_Values[0] as a number. Which reading
  // makes sense depends on the code.
  const void* pv_Handle;  // the first argument as a handle
  // For the right button notifications, values 1 and 2 are the client x and y.
  int64_t ai_Values[3];
};

// Records what the controls speak.
class CT_Ear : public CT_Forum
{
public:
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    ao_Heard.push_back({pco_Speaker,
                        n_Code,
                        o_Args.pv_GetPointer(0),
                        {o_Args.i_GetInteger(0), o_Args.i_GetInteger(1), o_Args.i_GetInteger(2)}});
  }
  // The codes heard, without the focus and size reports.
  std::vector<unsigned> an_Codes() const
  {
    // The hover codes are left out as well, because moving the pointer to the place of a click
    // speaks them too. What remains is the sequence of clicks, button events and keys.
    std::vector<unsigned> an;
    for (const st_Heard& ro : ao_Heard)
      if (ro.n_Code != CT_MultiFontControl::sn_NotifyFocus && ro.n_Code != CT_MultiFontControl::sn_NotifySize &&
          ro.n_Code != CT_MultiFontControl::sn_NotifyOverField &&
          ro.n_Code != CT_MultiFontControl::sn_NotifyOverBracket0 &&
          ro.n_Code != CT_MultiFontControl::sn_NotifyOverBracket1)
        an.push_back(ro.n_Code);
    return an;
  }
  // Grows until a test empties it, so a test clears it before each gesture whose codes it wants to
  // see alone.
  std::vector<st_Heard> ao_Heard;
};

// Two 200 x 100 controls side by side in a top-level window. Each shows
// four lines (20 px each at 15 points, 10-px characters): plain text, a
// selectable field, a word under a top bracket and one over a bottom one.
class MultiFontControlTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_WindowTestApp();
    // The fake backend must be in place before the first control is made, since the positions in
    // these tests rely on its 10-pixel characters.
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Backend);
    CT_MultiFontControl::sv_Init(nullptr);
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 440, 200, nullptr,
                              nullptr, nullptr, nullptr);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // The order counts: the controls go first, then their parent window, then the fonts nobody uses
  // any more. These are freed while the fake backend is still set, and only then does the previous
  // one return.
  void TearDown() override
  {
    for (auto& rpco : m_apco_Controls)
      rpco.reset();
    DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
    // Undoes the change of system that one of the tests makes, so that later tests do not inherit
    // it.
    CT_OS::sv_Reset();
  }

  CT_MultiFontControl& ro_Add(bool b_Interactive = true)
  {
    // The control is added before x is worked out, so size() - 1 is its own index: the first
    // stands at 10 and the second at 220. The vector holds pointers, so references returned
    // earlier stay valid when it grows.
    auto& rpco = m_apco_Controls.emplace_back(new CT_MultiFontControl(nullptr));
    const int x = 10 + 210 * static_cast<int>(m_apco_Controls.size() - 1);
    rpco->v_Create(m_h_Top, x, 10, 200, 100, true, b_Interactive, 0, RGB(255, 255, 255));
    EXPECT_NE(rpco->h_GetWindow(), nullptr);
    rpco->vv_AddListener(&m_o_Ear);
    v_Fill(*rpco);
    return *rpco;
  }
  // Fills a control and stores the handles of its link and brackets in the fixture. With two
  // controls the handles are those of the one filled last.
  void v_Fill(CT_MultiFontControl& ro)
  {
    HDC h_DC = ro.h_GetDC();
    ro.v_Set(h_DC, true);
    std::string o_Error;
    // The description makes the first line. The other lines are added by calls, because the tests
    // need the handles these return.
    ASSERT_TRUE(CT_LayoutDescription::sb_Build("font points=15\nparagraph\ntext plain words\n", &ro, &o_Error))
      << o_Error;
    const CT_UString o_Link(u"link"), o_Boxed(u"boxed");
    // As a COLORREF this is 0xFFFFFFFF, a value RGB cannot produce, so it cannot be mistaken for a
    // real colour.
    const auto n_Current = static_cast<COLORREF>(-1);
    ro.pv_AddBreak(h_DC, nullptr);
    m_pv_Link = ro.pv_AddText(h_DC, &o_Link, nullptr, nullptr, n_Current, n_Current, true);
    ro.pv_AddBreak(h_DC, nullptr);
    void* pv_Boxed = ro.pv_AddText(h_DC, &o_Boxed, nullptr, nullptr, n_Current, n_Current, false);
    m_pv_Bracket = ro.pv_AddBracketMark(nullptr, 0, CT_MFL_Mark::es_Top);
    // The bracket begins and ends in the same field. From 0 to the largest unsigned value covers
    // the whole word, whatever its length.
    ro.v_SetMark(h_DC, m_pv_Bracket, pv_Boxed, 0, pv_Boxed, static_cast<unsigned>(-1));
    ro.pv_AddBreak(h_DC, nullptr);
    const CT_UString o_Closed(u"closed");
    void* pv_Closed = ro.pv_AddText(h_DC, &o_Closed, nullptr, nullptr, n_Current, n_Current, false);
    // Without es_Top in the attributes the bracket is a bottom one.
    m_pv_BottomBracket = ro.pv_AddBracketMark(nullptr, 0, 0);
    ro.v_SetMark(h_DC, m_pv_BottomBracket, pv_Closed, 0, pv_Closed, static_cast<unsigned>(-1));
    // Lays the finished text out at the control's present size, so that the line offsets the tests
    // ask for are up to date.
    ro.v_Size(h_DC, ro.n_GetWidth(), ro.n_GetHeight());
    ro.v_ReleaseDC(h_DC);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // The middle of a line (1-based) at x; where the brackets' lines are hit.
  static POINT so_Line(const CT_MultiFontControl& ro, unsigned n_Line, int x = 15)
  {
    const CT_MFL_Line* pcco = ro.pcco_GetLine(n_Line);
    return POINT{x, static_cast<int>(ro.n_GetLineYOffset(pcco) + ro.n_GetLineHeight(pcco) / 2)};
  }
  static POINT so_BracketTop(const CT_MultiFontControl& ro)
  {
    return POINT{15, static_cast<int>(ro.n_GetLineYOffset(ro.pcco_GetLine(3)))};
  }
  static POINT so_BracketBottom(const CT_MultiFontControl& ro)
  {
    const CT_MFL_Line* pcco = ro.pcco_GetLine(4);
    return POINT{15, static_cast<int>(ro.n_GetLineYOffset(pcco) + ro.n_GetLineHeight(pcco))};
  }
  static void sv_Click(const CT_MultiFontControl& ro, POINT so, Qt::MouseButton e = Qt::LeftButton)
  {
    CT_TestInput::sv_Click(ro.h_GetWindow(), so.x, so.y, e);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // Tests call this before clicking, because the first left click into an unfocused control is
  // used up by the focus change.
  static void sv_Focus(const CT_MultiFontControl& ro)
  {
    SetFocus(ro.h_GetWindow());
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // Moves the fake clock on. Tests wait 1000 ms between gestures, so that a press does not pair
  // with the one before it into a double click.
  static void sv_Wait(unsigned n_Milliseconds) { ro_WindowTestApp().o_GetClock().v_Advance(n_Milliseconds); }

  CT_FakeFontBackend m_o_Backend;
  CT_FontBackend* m_pco_Previous = nullptr;
  CT_MessageLog m_o_Log{u"QlxMultiFontControlTest"};
  HWND m_h_Top = nullptr;
  // Declared before the controls that speak to it, so it is destroyed after them.
  CT_Ear m_o_Ear;
  std::vector<std::unique_ptr<CT_MultiFontControl>> m_apco_Controls;
  void* m_pv_Link = nullptr;
  void* m_pv_Bracket = nullptr;
  void* m_pv_BottomBracket = nullptr;
};

using CN = CT_MultiFontControl;

TEST_F(MultiFontControlTest, GesturesSpeakTheirNotifications)
{
  CT_MultiFontControl& ro = ro_Add();
  sv_Focus(ro);
  // The table is built once the control is filled, since so_Line and so_BracketTop measure its
  // real lines. A double click on the field speaks the single click first; one on plain text
  // speaks a single release notification.
  struct
  {
    const char* qccz_Case;
    POINT so_At;
    bool b_Double;
    std::vector<unsigned> an_Codes;
  } ao_Cases[] = {
    {"click on plain text starts a drag, its release ends it", so_Line(ro, 1), false, {CN::sn_NotifyLButtonUp}},
    {"click on a selectable field", so_Line(ro, 2), false, {CN::sn_NotifyClickField}},
    {"click on a bracket", so_BracketTop(ro), false, {CN::sn_NotifyClickBracket}},
    {"double click on a selectable field",
     so_Line(ro, 2),
     true,
     {CN::sn_NotifyClickField, CN::sn_NotifyDoubleClickField}},
    {"double click on plain text marks the word", so_Line(ro, 1), true, {CN::sn_NotifyLButtonUp}},
  };
  for (const auto& ro_Case : ao_Cases)
  {
    SCOPED_TRACE(ro_Case.qccz_Case);
    m_o_Ear.ao_Heard.clear();
    sv_Wait(1000);
    if (ro_Case.b_Double)
      CT_TestInput::sv_DoubleClick(ro.h_GetWindow(), ro_Case.so_At.x, ro_Case.so_At.y);
    else
      CT_TestInput::sv_Click(ro.h_GetWindow(), ro_Case.so_At.x, ro_Case.so_At.y);
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(m_o_Ear.an_Codes(), ro_Case.an_Codes);
    // This looks at the full record, so the focus and hover reports must name the control as their
    // speaker too.
    for (const st_Heard& ro_Heard : m_o_Ear.ao_Heard)
      EXPECT_EQ(ro_Heard.pco_Speaker, static_cast<CT_Forum*>(&ro));
  }
  CT_UString o_Word;
  // The last row of the table was the double click on plain text, and its selection still stands.
  // A marked word includes the blank after it.
  ro.v_GetSelection(&o_Word);
  EXPECT_EQ(std::u16string(o_Word.qcuz_GetString(), o_Word.vn_GetLength()), u"plain ");

  // A drag over plain text selects silently and speaks 1008 at the release.
  m_o_Ear.ao_Heard.clear();
  sv_Wait(1000);
  // With 10-pixel characters, "plain " fills x 0 to 60 and "words" 60 to 110. The drag runs from
  // 62 to 109, near these two borders, and so selects exactly "words".
  CT_TestInput::sv_Drag(ro.h_GetWindow(), so_Line(ro, 1, 62), so_Line(ro, 1, 109));
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_o_Ear.an_Codes(), std::vector<unsigned>{CN::sn_NotifyLButtonUp});
  ro.v_GetSelection(&o_Word);
  EXPECT_EQ(std::u16string(o_Word.qcuz_GetString(), o_Word.vn_GetLength()), u"words");

  m_o_Ear.ao_Heard.clear();
  sv_Click(ro, so_Line(ro, 1), Qt::RightButton);
  ASSERT_EQ(m_o_Ear.an_Codes(), (std::vector<unsigned>{CN::sn_NotifyRButtonDown, CN::sn_NotifyRButtonUp}));
  // The last notification is the release, and its second and third arguments give the place of the
  // click in client coordinates.
  EXPECT_EQ(m_o_Ear.ao_Heard.back().ai_Values[1], so_Line(ro, 1).x);
  EXPECT_EQ(m_o_Ear.ao_Heard.back().ai_Values[2], so_Line(ro, 1).y);
}

TEST_F(MultiFontControlTest, HoverOverFieldsAndBrackets)
{
  // Without the library's cursors the control draws its own hands.
  ASSERT_NE(CT_MultiFontControl::sh_GetHandUp(), nullptr);
  ASSERT_NE(CT_MultiFontControl::sh_GetHandDown(), nullptr);
  EXPECT_NE(CT_MultiFontControl::sh_GetHandUp(), CT_MultiFontControl::sh_GetHandDown());
  CT_MultiFontControl& ro = ro_Add();
  // Built after ro_Add, because the handles in it are set while the control is filled. The test
  // does not set the focus, so hovering must be spoken without it.
  const struct
  {
    const char* qccz_Case;
    POINT so_At;
    unsigned n_Code;  // 0: nothing spoken
    const void* pv_Handle;
  } ao_Cases[] = {
    {"selectable field", so_Line(ro, 2), CN::sn_NotifyOverField, m_pv_Link},
    {"top bracket (attribute bit 1)", so_BracketTop(ro), CN::sn_NotifyOverBracket1, m_pv_Bracket},
    {"bottom bracket", so_BracketBottom(ro), CN::sn_NotifyOverBracket0, m_pv_BottomBracket},
    {"plain text", so_Line(ro, 1), 0, nullptr},
  };
  for (const auto& ro_Case : ao_Cases)
  {
    SCOPED_TRACE(ro_Case.qccz_Case);
    m_o_Ear.ao_Heard.clear();
    CT_TestInput::sv_MouseMove(ro.h_GetWindow(), ro_Case.so_At.x, ro_Case.so_At.y);
    CT_Win32TestApp::sv_PumpUntilIdle();
    // Over plain text nothing at all may be spoken, not even the codes that an_Codes hides, and
    // the pointer is the text cursor instead of the hand.
    if (ro_Case.n_Code == 0)
    {
      EXPECT_TRUE(m_o_Ear.ao_Heard.empty());
      EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
      continue;
    }
    // Stops here if nothing was heard, as back() must not be called on an empty vector.
    ASSERT_FALSE(m_o_Ear.ao_Heard.empty());
    EXPECT_EQ(m_o_Ear.ao_Heard.back().n_Code, ro_Case.n_Code);
    EXPECT_EQ(m_o_Ear.ao_Heard.back().pv_Handle, ro_Case.pv_Handle);
    EXPECT_EQ(GetCursor(), CT_MultiFontControl::sh_GetHandUp());
  }
}

TEST_F(MultiFontControlTest, DoubleClicksNeedTheSameControlAndEndWithTheSecondPress)
{
  CT_MultiFontControl& ro_A = ro_Add();
  CT_MultiFontControl& ro_B = ro_Add();
  // Measured on A but used for B as well. Both have the same size and text, so the link lies at
  // the same place.
  const POINT so_Link = so_Line(ro_A, 2);

  // Three quick presses: single, double (from the window class), single.
  sv_Focus(ro_A);
  sv_Wait(1000);
  // The clock stands still between the presses, so they are as quick as can be. The second pairs
  // with the first, and the third must not pair with the second.
  for (int n = 0; n < 3; ++n)
    sv_Click(ro_A, so_Link);
  EXPECT_EQ(m_o_Ear.an_Codes(),
            (std::vector<unsigned>{CN::sn_NotifyClickField, CN::sn_NotifyDoubleClickField, CN::sn_NotifyClickField}));

  // A quick click on one control and then on another are two single clicks:
  // the click that focuses B is eaten (its release speaks 1008), and the
  // next quick one is still no double click of A's.
  m_o_Ear.ao_Heard.clear();
  sv_Wait(1000);
  sv_Click(ro_A, so_Link);
  sv_Click(ro_B, so_Link);
  sv_Click(ro_B, so_Link);
  // an_Codes would lose the speaker, which is the point here, so the pairs are collected by hand.
  // The clicks all land on a link, so besides focus only the field's hover code has to be left
  // out.
  std::vector<std::pair<CT_Forum*, unsigned>> ao_Heard;
  for (const st_Heard& ro : m_o_Ear.ao_Heard)
    if (ro.n_Code != CN::sn_NotifyFocus && ro.n_Code != CN::sn_NotifyOverField)
      ao_Heard.emplace_back(ro.pco_Speaker, ro.n_Code);
  EXPECT_EQ(ao_Heard,
            (std::vector<std::pair<CT_Forum*, unsigned>>{
              {&ro_A, CN::sn_NotifyClickField}, {&ro_B, CN::sn_NotifyLButtonUp}, {&ro_B, CN::sn_NotifyClickField}}));
}

TEST_F(MultiFontControlTest, ClickIntoAnUnfocusedControlOnlyFocusesIt)
{
  CT_MultiFontControl& ro = ro_Add();
  // The caret's place before the click. At x = 45 an ordinary click would move it into the word,
  // so an unchanged place shows that the click was eaten.
  const unsigned n_Offset = ro.n_GetCurrentOffset();
  void* pv_Field = ro.pv_GetCurrentField();
  sv_Click(ro, so_Line(ro, 1, 45));
  EXPECT_TRUE(ro.b_HasFocus());
  EXPECT_EQ(GetFocus(), ro.h_GetWindow());
  EXPECT_EQ(ro.pv_GetCurrentField(), pv_Field);
  EXPECT_EQ(ro.n_GetCurrentOffset(), n_Offset);
  EXPECT_EQ(m_o_Ear.an_Codes(), std::vector<unsigned>{CN::sn_NotifyLButtonUp});
  // The next click is an ordinary one.
  m_o_Ear.ao_Heard.clear();
  sv_Wait(1000);
  sv_Click(ro, so_Line(ro, 2));
  EXPECT_EQ(m_o_Ear.an_Codes(), std::vector<unsigned>{CN::sn_NotifyClickField});
}

TEST_F(MultiFontControlTest, RightClickIntoAnUnfocusedControlLeavesTheNextLeftClickAlone)
{
  CT_MultiFontControl& ro = ro_Add();
  // Unlike the left button, the right one is not eaten: it gives the focus and still speaks its
  // press and release. The left click below must then count as an ordinary one.
  sv_Click(ro, so_Line(ro, 1), Qt::RightButton);
  EXPECT_TRUE(ro.b_HasFocus());
  EXPECT_EQ(m_o_Ear.an_Codes(), (std::vector<unsigned>{CN::sn_NotifyRButtonDown, CN::sn_NotifyRButtonUp}));
  m_o_Ear.ao_Heard.clear();
  sv_Wait(1000);
  sv_Click(ro, so_Line(ro, 2));
  EXPECT_EQ(m_o_Ear.an_Codes(), std::vector<unsigned>{CN::sn_NotifyClickField});
}

TEST_F(MultiFontControlTest, Keys)
{
  CT_MultiFontControl& ro = ro_Add();
  sv_Focus(ro);
  sv_Wait(1000);
  // Puts the caret into the link, because Return acts on the field at the caret. The check below
  // makes sure of this.
  sv_Click(ro, so_Line(ro, 2, 25));
  ASSERT_EQ(ro.pv_GetCurrentField(), m_pv_Link);
  m_o_Ear.ao_Heard.clear();

  CT_TestInput::sv_Key(Qt::Key_Return);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // The Return key still types its character.
  EXPECT_EQ(m_o_Ear.an_Codes(), (std::vector<unsigned>{CN::sn_NotifyClickField, CN::sn_NotifyChar}));
  EXPECT_EQ(m_o_Ear.ao_Heard.front().pv_Handle, m_pv_Link);

  m_o_Ear.ao_Heard.clear();
  CT_TestInput::sv_Key(Qt::Key_A, Qt::NoModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // A letter speaks the key and then its character. For Return on a selectable field, the field's
  // click notification came in place of the key.
  EXPECT_EQ(m_o_Ear.an_Codes(), (std::vector<unsigned>{CN::sn_NotifyKey, CN::sn_NotifyChar}));

  // Shift+F10: the context-menu key, at the caret, with the pointer moved there.
  m_o_Ear.ao_Heard.clear();
  CT_TestInput::sv_Key(Qt::Key_F10, Qt::ShiftModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const POINT so_Caret = ro.so_GetCursor();
  // Looks for the press instead of taking the first record, as moving the pointer to the caret may
  // speak hover codes as well.
  auto it = std::find_if(m_o_Ear.ao_Heard.begin(), m_o_Ear.ao_Heard.end(),
                         [](const st_Heard& r) { return r.n_Code == CN::sn_NotifyRButtonDown; });
  ASSERT_NE(it, m_o_Ear.ao_Heard.end());
  EXPECT_EQ(it->ai_Values[0], 0);
  EXPECT_EQ(it->ai_Values[1], so_Caret.x);
  EXPECT_EQ(it->ai_Values[2], so_Caret.y);
  POINT so_Pointer{};
  GetCursorPos(&so_Pointer);
  // GetCursorPos answers in screen coordinates, while so_GetCursor and the notification use those
  // of the client.
  ScreenToClient(ro.h_GetWindow(), &so_Pointer);
  EXPECT_EQ(so_Pointer.x, so_Caret.x);
  EXPECT_EQ(so_Pointer.y, so_Caret.y);
}

TEST_F(MultiFontControlTest, NonInteractiveControlSpeaksNoHoverOrClicks)
{
  CT_MultiFontControl& ro = ro_Add(false);
  sv_Focus(ro);
  sv_Wait(1000);
  CT_TestInput::sv_MouseMove(ro.h_GetWindow(), so_Line(ro, 2).x, so_Line(ro, 2).y);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // The plain arrow even over the selectable field, where an interactive control shows the hand.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  sv_Click(ro, so_Line(ro, 2));
  sv_Click(ro, so_BracketTop(ro));
  sv_Wait(1000);
  CT_TestInput::sv_DoubleClick(ro.h_GetWindow(), so_Line(ro, 2).x, so_Line(ro, 2).y);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Checks by range: no code from sn_NotifyOverField to sn_NotifyClickBracket may appear. This
  // relies on the hover and click codes lying between those two. Codes outside, such as focus
  // reports, are allowed.
  for (const st_Heard& ro_Heard : m_o_Ear.ao_Heard)
    EXPECT_TRUE(ro_Heard.n_Code < CN::sn_NotifyOverField || ro_Heard.n_Code > CN::sn_NotifyClickBracket)
      << ro_Heard.n_Code;
}

TEST_F(MultiFontControlTest, ControlOutlivingItsWindowDrawsNothingAndSpeaksNothing)
{
  CT_MultiFontControl& ro = ro_Add();
  HWND h_Window = ro.h_GetWindow();
  // Only the window goes here. The control object still belongs to m_apco_Controls, and its handle
  // and DC must then read null.
  DestroyWindow(h_Window);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(ro.h_GetWindow(), nullptr);
  EXPECT_EQ(ro.h_GetDC(), nullptr);
  // Whatever was spoken while the window was being destroyed does not count. From here on, changes
  // to the control must stay silent.
  m_o_Ear.ao_Heard.clear();
  ro.v_Set(true);
  ro.v_Refresh();
  EXPECT_TRUE(m_o_Ear.ao_Heard.empty());
}

TEST_F(MultiFontControlTest, ControlsBeyondTenOnAnOldSystemTakeACacheDC)
{
  CT_OS::sv_SetIsWindowsNT(false);
  // Initialised again after the switch, as SetUp has already done it for the other system.
  CT_MultiFontControl::sv_Init(nullptr);
  // A control whose window is gone (as with its parent) does not count.
  for (int n = 0; n < 12; ++n)
  {
    m_apco_Controls.emplace_back(new CT_MultiFontControl(nullptr));
    m_apco_Controls.back()->v_Create(m_h_Top, 0, 0, 200, 80, false, true, 0, RGB(255, 255, 255));
    // The window at index 0 is gone, so indexes 1 to 10 are the ten living controls. Index 10
    // still gets its own DC, and index 11, the eleventh living one, does not.
    if (n == 0)
      DestroyWindow(m_apco_Controls.back()->h_GetWindow());
  }
  WCHAR au[64] = {};
  GetClassNameW(m_apco_Controls[10]->h_GetWindow(), au, 64);
  EXPECT_EQ(std::u16string(au), u"MORVEX_MultiFontControl1");
  EXPECT_TRUE(m_apco_Controls[10]->b_HasOwnDC());
  CT_MultiFontControl& ro = *m_apco_Controls[11];
  GetClassNameW(ro.h_GetWindow(), au, 64);
  EXPECT_EQ(std::u16string(au), u"MORVEX_MultiFontControl2");
  EXPECT_FALSE(ro.b_HasOwnDC());
  // Each operation takes its own DC: the state set on one does not carry over.
  HDC h_First = ro.h_GetDC();
  ASSERT_NE(h_First, nullptr);
  // A fresh DC aligns text at the top, so the baseline setting shows that the control prepares
  // each DC it takes.
  EXPECT_EQ(GetTextAlign(h_First), static_cast<UINT>(TA_BASELINE));
  ro.v_ReleaseDC(h_First);
  // It still works as a control.
  ro.vv_AddListener(&m_o_Ear);
  v_Fill(ro);
  sv_Focus(ro);
  sv_Wait(1000);
  sv_Click(ro, so_Line(ro, 2));
  EXPECT_EQ(m_o_Ear.an_Codes(), std::vector<unsigned>{CN::sn_NotifyClickField});
}
}  // namespace
