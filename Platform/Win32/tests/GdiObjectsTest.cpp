// The handle table, selection rules and device context state.
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// Exercises the drawing layer's handles through its public calls: who holds an object, which
// handle a call refuses, what a saved state brings back, and the clip, mode and capability answers
// of a DC. Tests that draw take a white CT_TestCanvas and judge the result by GetPixel or by rows
// of letters. Order matters throughout: an object must leave its DC before DeleteObject succeeds,
// so the object a selection returned is kept and put back first.
TEST(GdiObjectsTest, ASelectedObjectIsNotDeletedAndStaysUsable)
{
  CT_TestCanvas o_Canvas(4, 4);
  HBRUSH h_Brush = CreateSolidBrush(sn_Red);
  HGDIOBJ h_Old = SelectObject(o_Canvas.h_Dc(), h_Brush);
  // The refusal must leave the brush whole. The PatBlt that follows fills with the selected brush,
  // so a red pixel at (1, 1) shows the failed delete did no harm.
  EXPECT_FALSE(DeleteObject(h_Brush));
  EXPECT_TRUE(PatBlt(o_Canvas.h_Dc(), 0, 0, 2, 2, PATCOPY));
  EXPECT_EQ(GetPixel(o_Canvas.h_Dc(), 1, 1), sn_Red);
  // Deselected, it goes; stock objects never do.
  SelectObject(o_Canvas.h_Dc(), h_Old);
  EXPECT_TRUE(DeleteObject(h_Brush));
  // Deleting a stock object reports success yet removes nothing; the FillRect with the same stock
  // brush proves it is still there.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  RECT so{0, 0, 1, 1};
  EXPECT_TRUE(FillRect(o_Canvas.h_Dc(), &so, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(GetPixel(o_Canvas.h_Dc(), 0, 0), sn_Black);

  // A bitmap is in one DC at a time, also when a restored state brings it back.
  HDC h_Other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(h_Other, o_Canvas.h_Bitmap()), nullptr);
  EXPECT_FALSE(DeleteObject(o_Canvas.h_Bitmap()));
  // The saved state remembers the canvas bitmap without holding it. Once h_Second takes its place
  // in the canvas, another DC may select the first bitmap.
  SaveDC(o_Canvas.h_Dc());
  HBITMAP h_Second = CreateCompatibleBitmap(nullptr, 2, 2);
  SelectObject(o_Canvas.h_Dc(), h_Second);
  EXPECT_NE(SelectObject(h_Other, o_Canvas.h_Bitmap()), nullptr);  // free while the other is selected
  // A refused selection must not disturb what the DC had: h_Other still holds the canvas bitmap
  // afterwards. It has to be deleted before RestoreDC, because the restored state needs that
  // bitmap free again.
  SelectObject(h_Other, h_Second);                                 // not: it is in the canvas
  EXPECT_EQ(GetCurrentObject(h_Other, OBJ_BITMAP), o_Canvas.h_Bitmap());
  DeleteDC(h_Other);  // lets the canvas bitmap go
  RestoreDC(o_Canvas.h_Dc(), -1);
  EXPECT_EQ(GetCurrentObject(o_Canvas.h_Dc(), OBJ_BITMAP), o_Canvas.h_Bitmap());
  HDC h_Third = CreateCompatibleDC(nullptr);
  // After the restore the two bitmaps have changed roles. The canvas bitmap is taken again, so
  // h_Third is refused it, while h_Second was let go by the restore and can be selected.
  EXPECT_EQ(SelectObject(h_Third, o_Canvas.h_Bitmap()), nullptr);
  EXPECT_NE(SelectObject(h_Third, h_Second), nullptr);
  DeleteDC(h_Third);
  EXPECT_TRUE(DeleteObject(h_Second));
}

TEST(GdiObjectsTest, AStaleHandleIsRefusedByEveryCall)
{
  CT_TestCanvas o_Canvas(4, 4);
  HDC h_Dc = o_Canvas.h_Dc();
  HBRUSH h_Brush = CreateSolidBrush(sn_Red);
  HPEN h_Pen = CreatePen(PS_SOLID, 1, sn_Red);
  HFONT h_Font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  HBITMAP h_Bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  HRGN h_Region = CreateRectRgn(0, 0, 1, 1);
  HDC h_StaleDc = CreateCompatibleDC(nullptr);
  // The variables keep their values after the deletes, which makes them the stale handles used
  // below. The ASSERT matters: were a delete refused, the later calls would meet a live object.
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(h_Brush), static_cast<HGDIOBJ>(h_Pen), static_cast<HGDIOBJ>(h_Font),
                    static_cast<HGDIOBJ>(h_Bitmap), static_cast<HGDIOBJ>(h_Region)})
    ASSERT_TRUE(DeleteObject(h));
  ASSERT_TRUE(DeleteDC(h_StaleDc));

  RECT so{0, 0, 2, 2};
  POINT aso[2] = {{0, 0}, {2, 2}};
  SIZE so_Size;
  TEXTMETRICW so_Metrics;
  BITMAP so_Bitmap;
  BITMAPINFO so_Info{};
  // Two by two pixels at 32 bits need four 32-bit values, the size of an_Bits. With a valid header
  // and buffer, the stale bitmap is the one thing GetDIBits can object to.
  so_Info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t an_Bits[4] = {};
  // Each entry returns true when its call gives that call's own failure value, which differs:
  // null, 0, FALSE, ERROR or CLR_INVALID. An entry has one stale handle and otherwise valid
  // arguments, so the error can come from nowhere else. For BitBlt that is the source DC, for
  // StretchBlt the destination.
  const std::pair<const char*, std::function<bool()>> aso_Calls[] = {
    {"SelectObject brush", [&] { return SelectObject(h_Dc, h_Brush) == nullptr; }},
    {"SelectObject font", [&] { return SelectObject(h_Dc, h_Font) == nullptr; }},
    {"DeleteObject", [&] { return !DeleteObject(h_Pen); }},
    {"FillRect", [&] { return FillRect(h_Dc, &so, h_Brush) == 0; }},
    {"FrameRect", [&] { return FrameRect(h_Dc, &so, h_Brush) == 0; }},
    {"CreatePatternBrush", [&] { return CreatePatternBrush(h_Bitmap) == nullptr; }},
    {"GetObject", [&] { return GetObjectW(h_Bitmap, sizeof so_Bitmap, &so_Bitmap) == 0; }},
    {"SelectClipRgn", [&] { return SelectClipRgn(h_Dc, h_Region) == ERROR; }},
    {"GetDIBits", [&] { return GetDIBits(h_Dc, h_Bitmap, 0, 2, an_Bits, &so_Info, DIB_RGB_COLORS) == 0; }},
    {"SetTextColor", [&] { return SetTextColor(h_StaleDc, 0) == CLR_INVALID; }},
    {"SaveDC", [&] { return SaveDC(h_StaleDc) == 0; }},
    {"Rectangle", [&] { return !Rectangle(h_StaleDc, 0, 0, 2, 2); }},
    {"LineTo", [&] { return !LineTo(h_StaleDc, 2, 2); }},
    {"Polyline", [&] { return !Polyline(h_StaleDc, aso, 2); }},
    {"BitBlt source", [&] { return !BitBlt(h_Dc, 0, 0, 2, 2, h_StaleDc, 0, 0, SRCCOPY); }},
    {"StretchBlt destination", [&] { return !StretchBlt(h_StaleDc, 0, 0, 2, 2, h_Dc, 0, 0, 1, 1, SRCCOPY); }},
    {"TextOutW", [&] { return !TextOutW(h_StaleDc, 0, 0, u"a", 1); }},
    {"GetTextExtentPoint32W", [&] { return !GetTextExtentPoint32W(h_StaleDc, u"a", 1, &so_Size); }},
    {"GetTextMetricsW", [&] { return !GetTextMetricsW(h_StaleDc, &so_Metrics); }},
    {"DrawTextW", [&] { return DrawTextW(h_StaleDc, u"a", 1, &so, 0) == 0; }},
    {"DeleteDC", [&] { return !DeleteDC(h_StaleDc); }},
  };
  for (const auto& [qccz_Name, f] : aso_Calls)
  {
    // Cleared before each call, so an error left by the entry before cannot pass for this one's.
    SetLastError(0);
    EXPECT_TRUE(f()) << qccz_Name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << qccz_Name;
  }
  // A handle of another kind is refused too.
  EXPECT_EQ(SelectObject(h_Dc, reinterpret_cast<HGDIOBJ>(h_Dc)), nullptr);
}

TEST(GdiObjectsTest, CreateAndDeleteCyclesLeaveTheTableAsItWas)
{
  // The count is compared with itself later, not with zero, since other handles may exist already.
  // One handle lost per cycle would show as a difference of 10000.
  size_t n_Before = QLX_GetGdiObjectCount();
  for (int i = 0; i < 10000; ++i)
  {
    HDC h_Dc = CreateCompatibleDC(nullptr);
    HBITMAP h_Bitmap = CreateCompatibleBitmap(h_Dc, 8, 8);
    HBRUSH h_Brush = CreatePatternBrush(h_Bitmap);
    HPEN h_Pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    HGDIOBJ h_OldBitmap = SelectObject(h_Dc, h_Bitmap);
    HGDIOBJ h_OldBrush = SelectObject(h_Dc, h_Brush);
    SelectObject(h_Dc, h_Pen);
    // The state is saved with the pattern brush selected, so RestoreDC selects that brush again
    // after it had been replaced. This is why h_OldBrush is selected a second time below; without
    // it the brush would still be in the DC.
    SaveDC(h_Dc);
    SelectObject(h_Dc, h_OldBrush);
    RestoreDC(h_Dc, -1);
    SelectObject(h_Dc, h_OldBitmap);
    SelectObject(h_Dc, h_OldBrush);
    DeleteDC(h_Dc);  // the pen is deselected with it
    ASSERT_TRUE(DeleteObject(h_Pen));
    ASSERT_TRUE(DeleteObject(h_Brush));
    ASSERT_TRUE(DeleteObject(h_Bitmap));
  }
  EXPECT_EQ(QLX_GetGdiObjectCount(), n_Before);
}

TEST(GdiObjectsTest, SaveAndRestoreTheWholeState)
{
  CT_TestCanvas o_Canvas(4, 4);
  HDC h_Dc = o_Canvas.h_Dc();
  HBRUSH h_Brush = CreateSolidBrush(sn_Red);
  SetTextColor(h_Dc, sn_Blue);
  // Level i_First holds the blue text colour and the defaults; the next SaveDC, one level up,
  // holds red and all the changes between. The green set last is in no saved state.
  int i_First = SaveDC(h_Dc);
  SelectObject(h_Dc, h_Brush);
  SetTextColor(h_Dc, sn_Red);
  SetBkMode(h_Dc, TRANSPARENT);
  SetTextAlign(h_Dc, TA_BASELINE);
  SetBrushOrgEx(h_Dc, 3, 7, nullptr);
  IntersectClipRect(h_Dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(h_Dc), i_First + 1);
  SetTextColor(h_Dc, sn_Green);

  // -1 means the newest saved state, which is used up by it. The second restore names its level by
  // the number SaveDC returned.
  EXPECT_TRUE(RestoreDC(h_Dc, -1));
  EXPECT_EQ(GetTextColor(h_Dc), sn_Red);
  EXPECT_EQ(GetCurrentObject(h_Dc, OBJ_BRUSH), h_Brush);
  EXPECT_TRUE(RestoreDC(h_Dc, i_First));
  EXPECT_EQ(GetTextColor(h_Dc), sn_Blue);
  EXPECT_EQ(GetBkMode(h_Dc), OPAQUE);
  EXPECT_EQ(GetTextAlign(h_Dc), TA_LEFT | TA_TOP);
  POINT so_Origin;
  GetBrushOrgEx(h_Dc, &so_Origin);
  EXPECT_EQ(so_Origin.x, 0);
  RECT so_Box;
  EXPECT_EQ(GetClipBox(h_Dc, &so_Box), SIMPLEREGION);
  // The clip had been cut to one pixel; a right edge of 4 is the full canvas width again.
  EXPECT_EQ(so_Box.right, 4);
  // Restored, the brush is no longer selected: it can be deleted.
  EXPECT_TRUE(DeleteObject(h_Brush));
  // Both states have been taken off the stack, so level 1 no longer names one and the call fails.
  EXPECT_FALSE(RestoreDC(h_Dc, 1));
}

TEST(GdiObjectsTest, ClippingModesAndDeviceCapabilities)
{
  CT_TestCanvas o_Canvas(6, 1);
  HDC h_Dc = o_Canvas.h_Dc();
  // Columns 1 to 4 remain, one rectangle. Taking out column 2 leaves 1 to 2 and 3 to 5, right
  // edges excluded, which no single rectangle can describe. The fill then gives ".#.##.".
  EXPECT_EQ(IntersectClipRect(h_Dc, 1, 0, 5, 1), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(h_Dc, 2, 0, 3, 1), COMPLEXREGION);
  RECT so{0, 0, 6, 1};
  FillRect(h_Dc, &so, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(o_Canvas.ao_Rows(so_Legend)[0], ".#.##.");
  SelectClipRgn(h_Dc, nullptr);
  FillRect(h_Dc, &so, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(o_Canvas.ao_Rows(so_Legend)[0], "######");

  // A mode other than MM_TEXT is refused with 0 and leaves the current mode alone.
  EXPECT_EQ(SetMapMode(h_Dc, 2), 0);
  EXPECT_EQ(GetMapMode(h_Dc), MM_TEXT);
  EXPECT_EQ(SetMapMode(h_Dc, MM_TEXT), MM_TEXT);
  EXPECT_EQ(SetTextCharacterExtra(h_Dc, 0), 0);
  // Extra spacing of 0 is accepted and returns the former value, 0; any real spacing is refused
  // here with the smallest int as the failure value.
  EXPECT_EQ(SetTextCharacterExtra(h_Dc, 2), static_cast<int>(0x80000000u));
  const std::pair<int, int> aso_Caps[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {BITSPIXEL, 32}, {NUMCOLORS, -1}};
  for (auto [i_Index, i_Value] : aso_Caps)
    EXPECT_EQ(GetDeviceCaps(h_Dc, i_Index), i_Value) << i_Index;
  EXPECT_EQ(GetDeviceCaps(h_Dc, RASTERCAPS) & RC_PALETTE, 0);

  BITMAP so_Bitmap;
  // GetObjectW returns the number of bytes it filled in, so success is the size of the structure.
  ASSERT_EQ(GetObjectW(o_Canvas.h_Bitmap(), sizeof so_Bitmap, &so_Bitmap), static_cast<int>(sizeof so_Bitmap));
  EXPECT_EQ(so_Bitmap.bmWidth, 6);
  EXPECT_EQ(so_Bitmap.bmBitsPixel, 32);
  LOGFONTW so_Font;
  ASSERT_GT(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof so_Font, &so_Font), 0);
  EXPECT_EQ(so_Font.lfHeight, -11);
  EXPECT_EQ(std::u16string_view(so_Font.lfFaceName), u"DejaVu Sans");

  // Palettes exist and change nothing.
  LOGPALETTE so_Palette{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE h_Palette = CreatePalette(&so_Palette);
  HPALETTE h_Old = SelectPalette(h_Dc, h_Palette, FALSE);
  EXPECT_NE(h_Old, nullptr);
  EXPECT_EQ(RealizePalette(h_Dc), 0u);
  // The old palette goes back first, so that the new one is out of the DC when it is deleted.
  SelectPalette(h_Dc, h_Old, FALSE);
  EXPECT_TRUE(DeleteObject(h_Palette));
}
