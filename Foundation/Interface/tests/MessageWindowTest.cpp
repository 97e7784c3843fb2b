// The status strip: which message a field shows by the show rules, the
// beeps, the timer on the fake clock, the layout of its fields and the
// frame it paints.
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/tests/ShownText.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using M = CT_MessageWindow;
// A duration that holds an ordinary message for good. The timed ordinary messages in these tests
// give plain seconds instead.
constexpr unsigned sn_Held = M::sn_Held;
// The background of a field while it holds an error. It is compared exactly with a pixel read back
// from the window.
const COLORREF sn_Red = RGB(127, 0, 0);

// The fixture makes the top-level window but no strip, since each test needs its own field widths
// and calls ro_Strip for them.
class MessageWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_WindowTestApp();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 640, 120, nullptr,
                              nullptr, nullptr, nullptr);
    // The records are static and outlive a test, so they are emptied here. Otherwise san_Beeps
    // would return the beeps of an earlier test too.
    CT_MessageBox::sv_ClearRecords();
  }
  void TearDown() override
  {
    // The strip goes before the window that is its parent. ParentDestroyedFirst runs the opposite
    // order on purpose.
    m_po_Strip.reset();
    DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }

  // A strip at (x, 60) with fields of the widths given (left gaps 0).
  M& ro_Strip(int x, int i_Width, std::vector<unsigned> an_Widths)
  {
    // A second call in the same test replaces the strip. The old one is deleted by this
    // assignment, before v_Create makes the new window under the same parent.
    m_po_Strip = std::make_unique<M>(HINSTANCE{});
    m_po_Strip->v_Create(m_h_Top, x, 60, static_cast<unsigned>(i_Width));
    // Field numbers start at 1, so field n has the width an_Widths[n - 1]. The widths {0, 61, 80}
    // make fields 1 to 3, and field 1, with width 0, gets the room the others leave.
    unsigned n_Id = 1;
    for (unsigned n : an_Widths)
      m_po_Strip->v_AddMessageField(n_Id++, n, 0, true);
    v_Resize(x, i_Width);
    return *m_po_Strip;
  }
  // Moves and sizes the strip at its own height, then pumps, so that the field rectangles read
  // afterwards belong to the new width.
  void v_Resize(int x, int i_Width)
  {
    SetWindowPos(m_po_Strip->h_GetWindow(), nullptr, x, 60, i_Width, static_cast<int>(m_po_Strip->n_GetHeight()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // Field n's rectangle in the strip's client coordinates.
  RECT so_FieldRect(unsigned n) const
  {
    RECT so{};
    GetWindowRect(m_po_Strip->pcco_GetField(n)->h_GetWindow(), &so);
    // GetWindowRect answers in screen coordinates, so both corners are converted one by one.
    // Coordinates left of the strip come out negative, which the layout test relies on.
    POINT ao[2] = {{so.left, so.top}, {so.right, so.bottom}};
    ScreenToClient(m_po_Strip->h_GetWindow(), &ao[0]);
    ScreenToClient(m_po_Strip->h_GetWindow(), &ao[1]);
    return RECT{ao[0].x, ao[0].y, ao[1].x, ao[1].y};
  }
  std::u16string o_Shown(unsigned n_Field) const
  {
    return so_ShownText(m_po_Strip->pcco_GetField(n_Field)->rcco_GetView());
  }
  // The colour at the right end of field n (the paragraph's background).
  COLORREF n_FieldBackground(unsigned n_Field) const
  {
    HWND h = m_po_Strip->pcco_GetField(n_Field)->h_GetWindow();
    RECT so{};
    GetClientRect(h, &so);
    HDC h_DC = GetDC(h);
    // The right edge of a client rectangle is exclusive, so this is the last column but one, at
    // half the height.
    const COLORREF n = GetPixel(h_DC, so.right - 2, so.bottom / 2);
    ReleaseDC(h, h_DC);
    return n;
  }
  // Returns the types of the recorded beeps in the order they sounded and leaves out real message
  // boxes. The order matters where one message beeps twice.
  static std::vector<uint32_t> san_Beeps()
  {
    std::vector<uint32_t> an;
    for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
      if (ro.b_Beep)
        an.push_back(ro.n_Type);
    return an;
  }
  // Lets one second pass for the timer. The pump after the step delivers what fell due, so tests
  // that need several seconds call this once for each.
  static void sv_Tick()
  {
    ro_WindowTestApp().o_GetClock().v_Advance(1000);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  void v_Say(const char16_t* qcuz, unsigned n_Mode, unsigned n_Duration)
  {
    const CT_UString o(qcuz);
    m_po_Strip->v_Message(1, &o, n_Mode, n_Duration);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }

  // Its window class serves for the top-level window. Being declared first, it is destroyed after
  // the strip.
  CT_MessageLog m_o_Log;
  // A test that destroys this window itself sets the handle to null, so that TearDown does not use
  // a stale one.
  HWND m_h_Top = nullptr;
  std::unique_ptr<M> m_po_Strip;
};

// Each row says "before" in the mode its first column picks, then "new" in the mode under test,
// and checks the text, the error state, the beeps and the background.
TEST_F(MessageWindowTest, ShowRules)
{
  // The values index ao_Before below, so the order here and the order of that table must stay the
  // same.
  enum et_Before
  {
    // The field shows "before" in this case too, as a normal message of duration 0 that gives way
    // to any other. This is why the append row expects "beforenew".
    e_Empty,
    e_Error,  // an error message, untimed
    e_Held,   // an ordinary message held for good
    e_Timed,  // an ordinary message of 5 seconds
  };
  // Rows that differ in one value show where a rule ends. Over a held message a normal one of 3
  // seconds is dropped, but the same message with duration 0 or sn_Held replaces it, and so does
  // an urgent one of 3 seconds. Of two beep flags in one mode a single beep sounds, while es_Error
  // adds its own after it.
  const struct
  {
    et_Before e_Before;
    // The duration is in seconds. 0 sets no time and sn_Held holds the message.
    unsigned n_Mode, n_Duration;
    const char16_t* qcuz_Shown;  // what field 1 shows afterwards
    bool b_ErrorHeld;
    std::vector<uint32_t> an_Beeps;
  } aso_Cases[] = {
    {e_Empty, M::es_Normal, 0, u"new", false, {}},
    {e_Empty, M::es_Normal | M::es_Right, 0, u"new", false, {}},
    {e_Error, M::es_Normal, 0, u"before", true, {}},  // rule 1
    {e_Error, M::es_Normal, 3, u"before", true, {}},
    {e_Error, M::es_Urgent, 0, u"new", true, {}},  // still white on red
    {e_Error, M::es_Error, 0, u"new", true, {MB_ICONEXCLAMATION}},
    {e_Error, M::es_Clear, 0, u"", false, {}},
    {e_Error, M::es_Clear | M::es_Append, 0, u"before", false, {}},  // colours reset, text kept
    {e_Held, M::es_Normal, 3, u"before", false, {}},                 // rule 2
    {e_Held, M::es_Normal, 0, u"new", false, {}},
    {e_Held, M::es_Normal, sn_Held, u"new", false, {}},
    {e_Held, M::es_Urgent, 3, u"new", false, {}},
    {e_Timed, M::es_Clear, 0, u"before", false, {}},  // rule 3
    {e_Timed, M::es_Normal, 0, u"new", false, {}},
    {e_Empty, M::es_Append, 0, u"beforenew", false, {}},
    {e_Empty, M::es_BeepExclamation | M::es_BeepAsterisk, 0, u"new", false, {MB_ICONASTERISK}},
    {e_Empty, M::es_BeepOk | M::es_BeepQuestion, 0, u"new", false, {MB_ICONQUESTION}},
    {e_Empty, M::es_BeepOk, 0, u"new", false, {MB_OK}},
    {e_Empty, M::es_Error | M::es_BeepAsterisk, 0, u"new", true, {MB_ICONASTERISK, MB_ICONEXCLAMATION}},
  };
  int i_Row = 0;
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(i_Row++);
    // A fresh strip for each row, so that an error or a held message from the row before cannot
    // block this one.
    ro_Strip(0, 600, {0});
    // Mode and duration of the first message, by et_Before. e_Timed has the value 3 and so picks
    // {es_Normal, 5}.
    const unsigned ao_Before[][2] = {{M::es_Normal, 0}, {M::es_Error, 0}, {M::es_Normal, sn_Held}, {M::es_Normal, 5}};
    v_Say(u"before", ao_Before[so.e_Before][0], ao_Before[so.e_Before][1]);
    // An error message beeps when it is said, so the beeps of "before" are dropped here and the
    // row counts those of "new" alone.
    CT_MessageBox::sv_ClearRecords();
    v_Say(u"new", so.n_Mode, so.n_Duration);
    EXPECT_EQ(o_Shown(1), so.qcuz_Shown);
    EXPECT_EQ(m_po_Strip->pcco_GetField(1)->b_IsErrorHeld(), so.b_ErrorHeld);
    EXPECT_EQ(san_Beeps(), so.an_Beeps);
    // The background is red while an error is held and the menu colour otherwise. One row reaches
    // neither check: after an error, es_Clear with es_Append makes the masked mode differ from
    // es_Clear, so its colour is left open.
    if (so.b_ErrorHeld)
    {
      EXPECT_EQ(n_FieldBackground(1), sn_Red);
    }
    else if (so.e_Before != e_Error || (so.n_Mode & (M::es_Clear | M::es_Append)) == M::es_Clear)
    {
      EXPECT_EQ(n_FieldBackground(1), GetSysColor(COLOR_MENU));
    }
  }
}

TEST_F(MessageWindowTest, TheTimerClearsAtTheNthSecond)
{
  ro_Strip(0, 600, {0});
  // A duration of 3 means that the third tick clears the field. After two ticks the text must
  // still be there.
  v_Say(u"three", M::es_Normal, 3);
  sv_Tick();
  sv_Tick();
  EXPECT_EQ(o_Shown(1), u"three");
  sv_Tick();
  EXPECT_EQ(o_Shown(1), u"");
  EXPECT_EQ(m_po_Strip->pcco_GetField(1)->n_GetRemaining(), 0u);

  // A clear while it counts down is dropped; the fifth tick clears.
  v_Say(u"five", M::es_Normal, 5);
  v_Say(u"", M::es_Clear, 0);
  // Four ticks leave one of the five seconds, so the text still shows. The dropped clear has
  // neither emptied the field nor changed the count.
  for (int n = 0; n < 4; ++n)
    sv_Tick();
  EXPECT_EQ(o_Shown(1), u"five");
  sv_Tick();
  EXPECT_EQ(o_Shown(1), u"");

  // A brief error clears itself and frees the field for ordinary messages.
  v_Say(u"brief", M::es_Error, 2);
  // The blocked message is dropped and not kept for later: once the error has run out, the field
  // is empty and does not show "blocked".
  v_Say(u"blocked", M::es_Normal, 0);
  EXPECT_EQ(o_Shown(1), u"brief");
  sv_Tick();
  sv_Tick();
  EXPECT_EQ(o_Shown(1), u"");
  v_Say(u"free", M::es_Normal, 0);
  EXPECT_EQ(o_Shown(1), u"free");
}

TEST_F(MessageWindowTest, LayoutFromTheRightWithoutWrapping)
{
  // The gap the layout leaves between fields and at both ends. It comes from a system metric, so
  // the expected numbers are built from it and not written out.
  const int g = GetSystemMetrics(SM_CXHTHUMB) / 2;
  M& ro = ro_Strip(0, 600, {0, 61, 80});
  // The fields start 4 pixels below the top of the strip and end 3 above its bottom, which makes
  // the 7.
  const int h = static_cast<int>(ro.n_GetHeight()) - 7;
  // Worked from the right edge leftwards. With a gap of 8, field 3 spans 512 to 592, field 2 spans
  // 443 to 504, and field 1 gets the rest from 8 to 435.
  const RECT so_Wide[] = {
    {g, 4, 600 - g - 80 - g - 61 - g, 4 + h},
    {600 - g - 80 - g - 61, 4, 600 - g - 80 - g, 4 + h},
    {600 - g - 80, 4, 600 - g, 4 + h},
  };
  for (unsigned n = 1; n <= 3; ++n)
  {
    const RECT so = so_FieldRect(n);
    // RECT has no comparison of its own. As vectors the four edges are compared at once, and a
    // failure prints them together.
    EXPECT_EQ(std::vector<long>({so.left, so.top, so.right, so.bottom}),
              std::vector<long>({so_Wide[n - 1].left, so_Wide[n - 1].top, so_Wide[n - 1].right, so_Wide[n - 1].bottom}))
      << "field " << n;
  }

  // 50 pixels: the fields keep their widths leftwards; field 1 has none left.
  v_Resize(0, 50);
  // With a gap of 8 this is 50 - 8 - 80 = -38, left of the strip. The position must be reckoned
  // with a sign, as an unsigned difference would wrap to a huge number.
  EXPECT_EQ(so_FieldRect(3).left, 50 - g - 80);
  EXPECT_EQ(so_FieldRect(3).right - so_FieldRect(3).left, 80);
  EXPECT_EQ(so_FieldRect(2).right - so_FieldRect(2).left, 61);
  // The room left for field 1 is negative here, and its width stops at 0 while its left edge stays
  // at the gap.
  EXPECT_EQ(so_FieldRect(1).right - so_FieldRect(1).left, 0);
  EXPECT_EQ(so_FieldRect(1).left, g);

  // A disabled field takes no room at the next layout; field 1 grows into it.
  ro.v_EnableMessageField(2, false);
  v_Resize(0, 600);
  EXPECT_EQ(so_FieldRect(2).right - so_FieldRect(2).left, 0);
  EXPECT_EQ(so_FieldRect(2).bottom - so_FieldRect(2).top, 0);
  // The gap beside the disabled field goes with it. With a gap of 8, field 1 now ends at 504
  // instead of 435, which is 61 + 8 pixels more.
  EXPECT_EQ(so_FieldRect(1).right, 600 - g - 80 - g);
}

TEST_F(MessageWindowTest, ThreeDimensionalFrame)
{
  // A strip that starts and ends inside its parent: shadow lines down both edges.
  ro_Strip(10, 500, {0, 80});
  HWND h = m_po_Strip->h_GetWindow();
  // Forces a full repaint, background included, and the pump carries it out before any pixel is
  // read.
  InvalidateRect(h, nullptr, TRUE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const COLORREF n_Shadow = GetSysColor(COLOR_BTNSHADOW), n_Light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const RECT so_Field = so_FieldRect(2);
  const int i_Bottom = static_cast<int>(m_po_Strip->n_GetHeight()) - 1;
  HDC h_DC = GetDC(h);
  // The frame of a field lies one pixel outside its window. Right and bottom are exclusive, so
  // they already name the first pixel outside, while on the left and top 1 is subtracted.
  const struct
  {
    int x, y;
    COLORREF n_Expected;
  } aso_Samples[] = {
    {100, 0, n_Light},                                // top edge
    {100, i_Bottom, n_Shadow},                        // bottom edge
    {0, 2, n_Shadow},                                 // left edge
    {499, 2, n_Shadow},                               // right edge
    {so_Field.left - 1, so_Field.top + 2, n_Shadow},  // the field's sunken frame
    {so_Field.left + 2, so_Field.top - 1, n_Shadow},
    {so_Field.right, so_Field.top + 2, n_Light},
    {so_Field.left + 2, so_Field.bottom, n_Light},
    {so_Field.left - 3, so_Field.top + 2, GetSysColor(COLOR_MENU)},  // the strip between fields
  };
  for (const auto& so : aso_Samples)
    EXPECT_EQ(GetPixel(h_DC, so.x, so.y), so.n_Expected) << so.x << "," << so.y;
  ReleaseDC(h, h_DC);
}

TEST_F(MessageWindowTest, TextAndAppendedBitmapShareOneLine)
{
  ro_Strip(0, 600, {0});
  uint32_t an_Pixels[6 * 6];
  for (uint32_t& n : an_Pixels)
    n = 0x0000FF;
  HBITMAP h_Bitmap = CreateBitmap(6, 6, 1, 32, an_Pixels);
  v_Say(u"with picture", M::es_Normal, 0);
  m_po_Strip->v_Message(1, h_Bitmap, M::es_Append, 0);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const CT_MultiFontWindow& ro_View = m_po_Strip->pcco_GetField(1)->rcco_GetView();
  // These are the fields of the layout inside the strip's field 1, not fields of the strip.
  EXPECT_EQ(ro_View.n_GetFieldsUsed(), 3u);  // paragraph, text, graphic
  EXPECT_EQ(ro_View.n_GetLineCount(), 1u);
  // The strip still shows the bitmap, so it must go before the bitmap is deleted.
  m_po_Strip.reset();
  DeleteObject(h_Bitmap);
}

TEST_F(MessageWindowTest, StringTextsAndFieldsTheStripDoesNotHave)
{
  M& ro = ro_Strip(0, 600, {0});
  // The text is string 7000 with the arguments after the duration put in: 3 and "/docs" give "3
  // files in /docs".
  ro.v_Message(1, 7000, M::es_Normal, 0, 3, u"/docs");
  EXPECT_EQ(o_Shown(1), u"3 files in /docs");
  // The one-field strip standing in for a three-field status line.
  ro.v_Message(3, 7000, M::es_Error, 0, 4, u"/x");
  const CT_UString o(u"x");
  // Numbers start at 1, so 0 names no field either. Calls for such fields must change nothing, as
  // the checks on field 1 below show.
  ro.v_Message(0, &o, M::es_Normal, 0);
  ro.v_SetColors(2, 0, 0);
  ro.v_EnableMessageField(4, false);
  EXPECT_EQ(o_Shown(1), u"3 files in /docs");
  EXPECT_FALSE(ro.pcco_GetField(1)->b_IsErrorHeld());
  // A missing field is answered with null. The fixture's own helpers use the pointer unchecked, so
  // they may be called for existing fields only.
  EXPECT_EQ(ro.pcco_GetField(3), nullptr);
}

TEST_F(MessageWindowTest, ParentDestroyedFirst)
{
  ro_Strip(0, 600, {0, 61});
  // Starts a countdown, so that a timer is still running when the window disappears.
  v_Say(u"counting", M::es_Normal, 4);
  DestroyWindow(m_h_Top);
  m_h_Top = nullptr;
  CT_Win32TestApp::sv_PumpUntilIdle();
  // The strip and its fields outlive their windows as objects, and their handles must read null
  // from then on.
  EXPECT_EQ(m_po_Strip->h_GetWindow(), nullptr);
  EXPECT_EQ(m_po_Strip->pcco_GetField(1)->h_GetWindow(), nullptr);
  // A second passes with the windows gone, and what is left of the countdown must do no harm.
  // After it the strip is deleted without a window.
  sv_Tick();
  m_po_Strip.reset();
}
}  // namespace

// A message the field cuts is read whole by a click on the field (a box over
// the top-level window, appended parts included); one that fits is only
// cleared by the click.
TEST_F(MessageWindowTest, AClickShowsACutMessageWholeInABox)
{
  // The box takes its caption from the title of the top-level window, so the window gets a title
  // to look for.
  SetWindowTextW(m_h_Top, u"Main");
  // At 200 pixels the first text fits and the two long ones are cut.
  ro_Strip(0, 200, {0});
  const struct
  {
    const char16_t* qcuz_Text;
    const char16_t* qcuz_Appended;
    bool b_Cut;
  } aso_Cases[] = {
    {u"Short.", nullptr, false},
    {u"The fuzzy index is missing: run qlx-tm check on the TM to rebuild it; until then lookups are refused.", nullptr,
     true},
    {u"Importing", u" pairs.tmx: 20,000 units read so far, and the rest is still to come.", true},
  };
  // The rows share one strip. Each ends with a click that empties field 1, so the next row starts
  // from an empty field.
  for (const auto& rso : aso_Cases)
  {
    // Names the row by the first five characters of its text, such as "Impor". Each text must
    // therefore have at least five, and plain ASCII ones.
    SCOPED_TRACE(std::string(rso.qcuz_Text, rso.qcuz_Text + 5));
    v_Say(rso.qcuz_Text, M::es_Normal, 0);
    if (rso.qcuz_Appended != nullptr)
      v_Say(rso.qcuz_Appended, M::es_Append, 0);
    const std::u16string o_Whole = std::u16string(rso.qcuz_Text) + (rso.qcuz_Appended ? rso.qcuz_Appended : u"");
    EXPECT_EQ(m_po_Strip->pcco_GetField(1)->b_IsCut(), rso.b_Cut);
    CT_MessageBox::sv_ClearRecords();
    CT_TestInput::sv_Click(m_po_Strip->pcco_GetField(1)->h_GetWindow(), 5, 5);
    CT_Win32TestApp::sv_PumpUntilIdle();
    // Beeps are kept in the same records as boxes, so they are sorted out before counting.
    std::vector<st_MessageBoxRecord> ao_Boxes;
    for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
      if (!ro.b_Beep)
        ao_Boxes.push_back(ro);
    if (rso.b_Cut)
    {
      // Stops the test if there is no box, because the next lines read the first element.
      ASSERT_EQ(ao_Boxes.size(), 1u);
      EXPECT_EQ(ao_Boxes[0].o_Text, o_Whole);
      EXPECT_EQ(ao_Boxes[0].o_Caption, u"Main");
      EXPECT_EQ(ao_Boxes[0].pv_Owner, m_h_Top);
    }
    else
      EXPECT_TRUE(ao_Boxes.empty());
    EXPECT_EQ(o_Shown(1), u"") << "the click clears the field as before";
  }
}
