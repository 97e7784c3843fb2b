// Update regions, WM_PAINT and the window's surface.
#include "Harness.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Surface.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// Passed to b_Paint as its void pointer: a test sets the flags before it pumps and reads the
// vectors afterwards. ab_Erase grows only on the BeginPaint path, so its indices match those of
// ao_Rects only while both flags are off.
struct st_Painted
{
  std::vector<RECT> ao_Rects;  // rcPaint of every WM_PAINT
  std::vector<BOOL> ab_Erase;
  bool b_ValidateInside = false;
  bool b_Ignore = false;  // answers WM_PAINT without validating
};

// Claims WM_PAINT alone. Every other message, WM_ERASEBKGND included, gets false and is left to
// whoever called the handler.
bool b_Paint(HWND h, UINT n, WPARAM, LPARAM, LRESULT* pi_Result, void* pv)
{
  auto& o_Painted = *static_cast<st_Painted*>(pv);
  if (n != WM_PAINT)
    return false;
  *pi_Result = 0;
  if (o_Painted.b_Ignore)
  {
    // The empty rectangle is a placeholder, so that the size of ao_Rects still counts this
    // WM_PAINT.
    o_Painted.ao_Rects.push_back(RECT{});
    return true;
  }
  if (o_Painted.b_ValidateInside)
  {
    RECT so_Update;
    // The rectangle has to be read before ValidateRect, which empties the update region.
    GetUpdateRect(h, &so_Update, FALSE);
    o_Painted.ao_Rects.push_back(so_Update);
    ValidateRect(h, nullptr);
    return true;
  }
  PAINTSTRUCT so_Paint;
  BeginPaint(h, &so_Paint);
  o_Painted.ao_Rects.push_back(so_Paint.rcPaint);
  // BeginPaint has already asked for the erase by now; a nonzero fErase means that the background
  // is still not erased.
  o_Painted.ab_Erase.push_back(so_Paint.fErase);
  EndPaint(h, &so_Paint);
  return true;
}

class Paint : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // Installed before the window exists, so the messages of its creation already pass through
    // b_Paint.
    m_o_Log.v_SetHandler(b_Paint, &m_o_Painted);
    m_h_Window = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    // The window is created visible and owes a first paint. Pumping it out before the records are
    // cleared lets every test count from zero.
    CT_Win32TestApp::sv_PumpUntilIdle();
    m_o_Painted = st_Painted{};
    m_o_Log.v_Clear();
  }
  void TearDown() override
  {
    // The window goes while the log and the record its handler points to are still alive.
    DestroyWindow(m_h_Window);
    Win32Test::TearDown();
  }

  CT_MessageLog m_o_Log;
  st_Painted m_o_Painted;
  HWND m_h_Window = nullptr;
};
}  // namespace

TEST_F(Paint, InvalidationsMergeIntoOnePaint)
{
  const RECT so_A{10, 10, 20, 20};
  const RECT so_B{50, 40, 60, 90};
  InvalidateRect(m_h_Window, &so_A, FALSE);
  InvalidateRect(m_h_Window, &so_B, FALSE);
  RECT so_Update;
  EXPECT_TRUE(GetUpdateRect(m_h_Window, &so_Update, FALSE));
  // The bounding box of both rectangles: left and top are the smaller values, 10 and 10, right and
  // bottom the larger ones, 60 and 90.
  EXPECT_EQ(so_Update, (RECT{10, 10, 60, 90}));
  CT_Win32TestApp::sv_PumpUntilIdle();
  ASSERT_EQ(m_o_Painted.ao_Rects.size(), 1u);
  EXPECT_EQ(m_o_Painted.ao_Rects[0], (RECT{10, 10, 60, 90}));
  // BeginPaint in the handler has validated the region, so there is no update rectangle left to
  // report.
  EXPECT_FALSE(GetUpdateRect(m_h_Window, &so_Update, FALSE));
  // Clipped to the client area; nothing left after.
  const RECT so_Outside{150, 50, 400, 400};
  InvalidateRect(m_h_Window, &so_Outside, FALSE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  ASSERT_EQ(m_o_Painted.ao_Rects.size(), 2u);
  // The 200 by 100 client area cuts right from 400 to 200 and bottom from 400 to 100; left and top
  // stay.
  EXPECT_EQ(m_o_Painted.ao_Rects[1], (RECT{150, 50, 200, 100}));
}

TEST_F(Paint, ValidatingInsideTheHandlerStopsAnotherPaint)
{
  // The handler now calls ValidateRect instead of BeginPaint, which must also end the request
  // after a single WM_PAINT.
  m_o_Painted.b_ValidateInside = true;
  InvalidateRect(m_h_Window, nullptr, FALSE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_o_Painted.ao_Rects.size(), 1u);
  // Validating part leaves the rest to paint.
  m_o_Painted.b_ValidateInside = false;
  InvalidateRect(m_h_Window, nullptr, FALSE);
  const RECT so_Left{0, 0, 100, 100};
  // Taking x 0 to 100 out of the 200 wide region leaves x 100 to 200. The record still holds the
  // earlier paint, so this one is entry 1.
  ValidateRect(m_h_Window, &so_Left);
  CT_Win32TestApp::sv_PumpUntilIdle();
  ASSERT_EQ(m_o_Painted.ao_Rects.size(), 2u);
  EXPECT_EQ(m_o_Painted.ao_Rects[1], (RECT{100, 0, 200, 100}));
}

// Windows itself repeats WM_PAINT for as long as the update region is not empty. Here a handler
// that never validates is asked once, and the region is gone afterwards, so that the pump can
// become idle.
TEST_F(Paint, AProcedureThatPaintsNothingIsNotAskedForever)
{
  m_o_Painted.b_Ignore = true;
  InvalidateRect(m_h_Window, nullptr, TRUE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_o_Painted.ao_Rects.size(), 1u);
  RECT so_Update;
  EXPECT_FALSE(GetUpdateRect(m_h_Window, &so_Update, FALSE));
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndHiddenWindowsWait)
{
  InvalidateRect(m_h_Window, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT directly, so the count is checked without pumping first.
  EXPECT_TRUE(UpdateWindow(m_h_Window));
  EXPECT_EQ(m_o_Painted.ao_Rects.size(), 1u);
  EXPECT_TRUE(UpdateWindow(m_h_Window));  // nothing invalid: no paint
  EXPECT_EQ(m_o_Painted.ao_Rects.size(), 1u);

  ShowWindow(m_h_Window, SW_HIDE);
  // The invalidation of a hidden window is not painted by the pump, and the count stays at 1 until
  // the window is shown again.
  InvalidateRect(m_h_Window, nullptr, FALSE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_o_Painted.ao_Rects.size(), 1u);
  ShowWindow(m_h_Window, SW_SHOWNOACTIVATE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_o_Painted.ao_Rects.size(), 2u);
}

TEST_F(Paint, EraseUsesTheClassBrushOnTheSurface)
{
  QImage* pco_Surface = QLX_GetWindowSurface(m_h_Window);
  ASSERT_NE(pco_Surface, nullptr);
  EXPECT_EQ(pco_Surface->size(), QSize(200, 100));
  EXPECT_EQ(pco_Surface->format(), QImage::Format_ARGB32_Premultiplied);
  // Black serves as the marker: pixels inside the invalid part must change to the window colour,
  // while those outside must keep it.
  pco_Surface->fill(Qt::black);
  const RECT so_Part{0, 0, 10, 10};
  // TRUE asks for the background to be erased, which is what makes BeginPaint send WM_ERASEBKGND.
  InvalidateRect(m_h_Window, &so_Part, TRUE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  ASSERT_EQ(m_o_Painted.ab_Erase.size(), 1u);
  EXPECT_FALSE(m_o_Painted.ab_Erase[0]);  // the default procedure erased
  const COLORREF n_Window = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(pco_Surface->pixelColor(5, 5), QColor(GetRValue(n_Window), GetGValue(n_Window), GetBValue(n_Window)));
  EXPECT_EQ(pco_Surface->pixelColor(15, 15), QColor(Qt::black));  // outside the update region
  // The erase comes second because BeginPaint sends it from inside the WM_PAINT handler.
  EXPECT_THAT(m_o_Log.an_Numbers(), ElementsAre(WM_PAINT, WM_ERASEBKGND));
}

TEST_F(Paint, TheSurfaceFollowsTheClientSize)
{
  QImage* pco_Surface = QLX_GetWindowSurface(m_h_Window);
  ASSERT_NE(pco_Surface, nullptr);
  pco_Surface->setPixelColor(3, 3, Qt::red);
  MoveWindow(m_h_Window, 0, 0, 300, 50, TRUE);
  // The pointer is fetched again after the resize instead of relying on the earlier one.
  pco_Surface = QLX_GetWindowSurface(m_h_Window);
  ASSERT_NE(pco_Surface, nullptr);
  EXPECT_EQ(pco_Surface->size(), QSize(300, 50));
  // Pixel (3, 3) lies in the 200 by 50 area that the old and new sizes share.
  EXPECT_EQ(pco_Surface->pixelColor(3, 3), QColor(Qt::red));  // kept where it still fits
  // Only the new strip is invalid for a class that does not redraw on size.
  RECT so_Update;
  GetUpdateRect(m_h_Window, &so_Update, FALSE);
  // Growing from 200 to 300 exposes x 200 to 300 over the new height of 50. Nothing has been
  // pumped since the move, so the region is still pending.
  EXPECT_EQ(so_Update, (RECT{200, 0, 300, 50}));
  MoveWindow(m_h_Window, 0, 0, 0, 0, TRUE);
  // An empty client area has no surface, so callers must be ready for null.
  EXPECT_EQ(QLX_GetWindowSurface(m_h_Window), nullptr);
}

namespace
{
// Counts the paints Qt gives a widget.
class CT_PaintCounter : public QObject
{
public:
  int m_i_Paints = 0;

protected:
  // Only watches: false lets the event go on to the widget, whereas true would swallow the paint.
  bool eventFilter(QObject*, QEvent* pco_Event) override
  {
    if (pco_Event->type() == QEvent::Paint)
      ++m_i_Paints;
    return false;
  }
};
}  // namespace

TEST_F(Paint, APaintOutsidePaintingReachesTheScreen)
{
  // The window is drawn by its widget from the surface: pixels written
  // directly and announced make Qt paint the widget again, and show.
  CT_PaintCounter o_Counter;
  QLX_GetWindowWidget(m_h_Window)->installEventFilter(&o_Counter);
  QImage* pco_Surface = QLX_GetWindowSurface(m_h_Window);
  ASSERT_NE(pco_Surface, nullptr);
  pco_Surface->fill(Qt::blue);
  // Any repaint caused by the fill would be delivered here, so a count of zero shows that writing
  // pixels alone schedules nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(o_Counter.m_i_Paints, 0);
  QLX_SurfaceChanged(m_h_Window, RECT{0, 0, 200, 100});
  CT_Win32TestApp::sv_PumpUntilIdle();
  // A lower bound, because Qt decides how many paint events it delivers for a change.
  EXPECT_GE(o_Counter.m_i_Paints, 1);
  QLX_GetWindowWidget(m_h_Window)->removeEventFilter(&o_Counter);
  const QImage o_Shown = QLX_GrabWindow(m_h_Window);
  ASSERT_FALSE(o_Shown.isNull());
  EXPECT_EQ(o_Shown.pixelColor(100, 50), QColor(Qt::blue));
}

namespace
{
// A stand-in for the drawing layer's hook: records what it was given.
std::vector<std::pair<RECT, bool>> sao_HookCalls;
// Called with b_Open true from BeginPaint and false from EndPaint. The handle is only a
// recognisable value to compare; the test does not draw through it.
HDC h_Hook(HWND, const RECT& so_Update, bool b_Open)
{
  sao_HookCalls.emplace_back(so_Update, b_Open);
  return b_Open ? reinterpret_cast<HDC>(static_cast<uintptr_t>(0xDC)) : nullptr;
}
}  // namespace

TEST_F(Paint, BeginPaintTakesItsContextFromTheDrawingLayer)
{
  sao_HookCalls.clear();
  // The hook is shared beyond this test, so the previous one is kept and put back at the end.
  const QLX_PaintDCHook pf_Before = QLX_GetPaintDCHook();
  QLX_SetPaintDCHook(h_Hook);
  const RECT so_Part{1, 2, 3, 4};
  InvalidateRect(m_h_Window, &so_Part, FALSE);
  PAINTSTRUCT so_Paint;
  EXPECT_EQ(BeginPaint(m_h_Window, &so_Paint), reinterpret_cast<HDC>(static_cast<uintptr_t>(0xDC)));
  EXPECT_EQ(so_Paint.hdc, reinterpret_cast<HDC>(static_cast<uintptr_t>(0xDC)));
  EndPaint(m_h_Window, &so_Paint);
  QLX_SetPaintDCHook(nullptr);
  // One BeginPaint and EndPaint pair gives two calls, opening first.
  ASSERT_EQ(sao_HookCalls.size(), 2u);
  EXPECT_EQ(sao_HookCalls[0].first, so_Part);
  EXPECT_TRUE(sao_HookCalls[0].second);
  EXPECT_FALSE(sao_HookCalls[1].second);
  EXPECT_EQ(BeginPaint(m_h_Window, &so_Paint), nullptr);  // no hook: no context
  EndPaint(m_h_Window, &so_Paint);
  QLX_SetPaintDCHook(pf_Before);
}

namespace
{
// Paints its update rectangle's left half red through the context the
// drawing layer gives BeginPaint.
LRESULT CALLBACK i_RedPainter(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message != WM_PAINT)
    return DefWindowProcW(h_Window, n_Message, w, l);
  PAINTSTRUCT so_Paint;
  HDC h_Dc = BeginPaint(h_Window, &so_Paint);
  RECT so_Half = so_Paint.rcPaint;
  // For a rectangle from 0 to 100 this gives 50, so the fill covers x 0 to 49 and the rest keeps
  // the erased background.
  so_Half.right = (so_Half.left + so_Half.right) / 2;
  HBRUSH h_Red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(h_Dc, &so_Half, h_Red);
  EndPaint(h_Window, &so_Paint);
  DeleteObject(h_Red);
  return 0;
}
}  // namespace

// With the drawing layer: the class's own brush erases, and what the paint
// handler draws lands on the window's surface.
TEST_F(Paint, PaintingThroughTheDrawingLayerReachesTheSurface)
{
  const HBRUSH h_Background = CreateSolidBrush(RGB(0, 0, 255));
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof(so_Class);
  so_Class.lpfnWndProc = i_RedPainter;
  so_Class.hbrBackground = h_Background;
  so_Class.lpszClassName = u"QlxRedPainter";
  ASSERT_NE(RegisterClassExW(&so_Class), 0);
  // No InvalidateRect is needed, since a window created visible is painted by the first pump.
  const HWND h_Window = CreateWindowExW(0, u"QlxRedPainter", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr,
                                        nullptr, nullptr, nullptr);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const QImage* pco_Surface = QLX_GetWindowSurface(h_Window);
  ASSERT_NE(pco_Surface, nullptr);
  // The middle is x = 50: 10 lies in the half painted red, 90 in the half that shows only the blue
  // class brush.
  EXPECT_EQ(pco_Surface->pixelColor(10, 25), QColor(Qt::red));
  EXPECT_EQ(pco_Surface->pixelColor(90, 25), QColor(Qt::blue));
  DestroyWindow(h_Window);
  UnregisterClassW(u"QlxRedPainter", nullptr);
  DeleteObject(h_Background);
}
