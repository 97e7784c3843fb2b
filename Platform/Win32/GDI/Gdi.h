// The drawing calls of the Win32-shaped layer: device contexts, drawing
// objects, bitmaps, lines and fills, blits, text and fonts, drawn into 32-bit
// images at a fixed 96 dpi.
//
// Handles: every object and device context lives in one table; a call given
// a handle the table does not hold (stale, deleted, of another kind) fails
// with ERROR_INVALID_HANDLE and changes nothing. Handles are never reused
// while the process lives. Stock objects are never deleted; an object
// selected into a device context is not deleted (DeleteObject fails and the
// object stays usable).
//
// Pixels are exact: no antialiasing of lines or text, no hinting, no
// kerning; the extent of a string is the sum of its characters' advances,
// and text is drawn character by character at those advances. Colours are
// COLORREF (0x00BBGGRR); every device is true colour, palettes do nothing.
// Monochrome bitmaps hold black and white only; a monochrome source
// blitted into colour takes the destination's text colour for its 0 bits
// and background colour for its 1 bits, as monochrome pattern brushes do.
//
// Coordinates are device pixels (MM_TEXT only); rectangles exclude their
// right and bottom edges; lines exclude their end point.
//
// Threads: the GUI thread only.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <cstddef>

// ---- Constants
constexpr int OPAQUE = 2, TRANSPARENT = 1;
constexpr UINT TA_LEFT = 0, TA_NOUPDATECP = 0, TA_TOP = 0, TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8,
               TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr int MM_TEXT = 1;

constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88,
              LOGPIXELSY = 90, SIZEPALETTE = 104;
constexpr int RC_BITBLT = 1, RC_BITMAP64 = 8, RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200,
              RC_STRETCHBLT = 0x800;

// Region results and clip combination.
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;

constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
              DEFAULT_PALETTE = 15, DEFAULT_GUI_FONT = 17;
constexpr UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8,
               OBJ_MEMDC = 10;

// Raster operations of the blits and of PatBlt.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                NOTSRCCOPY = 0x00330008, PATCOPY = 0x00F00021, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009,
                BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

// DrawEdge.
constexpr UINT BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8;
constexpr UINT EDGE_RAISED = 5, EDGE_SUNKEN = 10, EDGE_ETCHED = 6, EDGE_BUMP = 9;
constexpr UINT BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15, BF_MIDDLE = 0x800,
               BF_ADJUST = 0x2000;

// ExtTextOut.
constexpr UINT ETO_OPAQUE = 2, ETO_CLIPPED = 4;

// DrawText.
constexpr UINT DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10,
               DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
               DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000;

// Fonts.
constexpr int FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128, HANGUL_CHARSET = 129,
               GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136;
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 0x10,
               FF_SWISS = 0x20, FF_MODERN = 0x30;
constexpr DWORD RASTER_FONTTYPE = 1, TRUETYPE_FONTTYPE = 4;
constexpr int LF_FACESIZE = 32, LF_FULLFACESIZE = 64;

// Bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// ---- Records
struct LOGFONTW
{
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

struct LOGFONTA
{
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct ENUMLOGFONTEXW
{
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};

struct TEXTMETRICW
{
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct BITMAP
{
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // a row padded to 16 bits, as device-dependent bitmaps are
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;  // the pixels of a DIB section; null otherwise
};

struct BITMAPINFOHEADER
{
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD
{
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO
{
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // biClrUsed entries (1 << biBitCount when 0) for 1, 4 and 8 bits
};

struct PALETTEENTRY
{
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE
{
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

struct ICONINFO
{
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;  // monochrome: 0 draws the colour pixel, 1 keeps the destination
  HBITMAP hbmColor;
};

// ---- Window device contexts
// A window DC draws into the window's client area (client coordinates). A
// window of a CS_OWNDC class has one DC of its own: GetDC gives it every
// time, its state lasts from call to call, and ReleaseDC leaves it be. Every
// other GetDC (and GetDCEx with DCX_CACHE, even for CS_OWNDC) gives a fresh
// DC in the default state, which ReleaseDC deletes. A null window gives a
// DC of the screen: it measures, and draws nothing. BeginPaint's DC is made
// the same way and clipped to the update rectangle.
constexpr DWORD DCX_WINDOW = 0x1, DCX_CACHE = 0x2, DCX_CLIPCHILDREN = 0x8, DCX_CLIPSIBLINGS = 0x10,
                DCX_PARENTCLIP = 0x20, DCX_EXCLUDERGN = 0x40, DCX_INTERSECTRGN = 0x80;
// Null with ERROR_INVALID_WINDOW_HANDLE for a stale window.
QLX_WIN32_API HDC GetDC(HWND h_Window);
// DCX_INTERSECTRGN or DCX_EXCLUDERGN clip the DC to h_Region or outside it;
// the other flags change nothing (the client area is always drawn).
QLX_WIN32_API HDC GetDCEx(HWND h_Window, HRGN h_Region, DWORD n_Flags);
// 1 when the DC was the window's and is released, else 0.
QLX_WIN32_API int ReleaseDC(HWND h_Window, HDC h_Dc);

// ---- Device contexts
// A memory DC with a 1 x 1 monochrome bitmap selected; h_Dc is ignored
// (every device is the same true-colour screen).
QLX_WIN32_API HDC CreateCompatibleDC(HDC h_Dc);
// Deletes a memory DC; its selected objects are deselected, not deleted.
// A window's DC is refused (ReleaseDC gives it back).
QLX_WIN32_API BOOL DeleteDC(HDC h_Dc);
// Pushes the DC's whole state; answers the new depth (>= 1), 0 on failure.
QLX_WIN32_API int SaveDC(HDC h_Dc);
// Pops to the given depth (negative: relative to the top); FALSE when there is no such state.
QLX_WIN32_API BOOL RestoreDC(HDC h_Dc, int i_SavedDc);
// Answers the object of that kind it replaces; null on failure (a stale
// object, or a bitmap already selected into another DC). For a region the
// answer is the region kind (SIMPLEREGION ...) cast to a handle, as Win32 does.
QLX_WIN32_API HGDIOBJ SelectObject(HDC h_Dc, HGDIOBJ h_Object);
QLX_WIN32_API HGDIOBJ GetCurrentObject(HDC h_Dc, UINT n_Type);
QLX_WIN32_API COLORREF SetTextColor(HDC h_Dc, COLORREF n_Colour);
QLX_WIN32_API COLORREF GetTextColor(HDC h_Dc);
QLX_WIN32_API COLORREF SetBkColor(HDC h_Dc, COLORREF n_Colour);
QLX_WIN32_API COLORREF GetBkColor(HDC h_Dc);
QLX_WIN32_API int SetBkMode(HDC h_Dc, int i_Mode);
QLX_WIN32_API int GetBkMode(HDC h_Dc);
QLX_WIN32_API UINT SetTextAlign(HDC h_Dc, UINT n_Align);
QLX_WIN32_API UINT GetTextAlign(HDC h_Dc);
QLX_WIN32_API BOOL SetBrushOrgEx(HDC h_Dc, int x, int y, POINT* pso_Old);
QLX_WIN32_API BOOL GetBrushOrgEx(HDC h_Dc, POINT* pso_Origin);
// Only MM_TEXT: any other mode fails and answers 0.
QLX_WIN32_API int SetMapMode(HDC h_Dc, int i_Mode);
QLX_WIN32_API int GetMapMode(HDC h_Dc);
// Only 0 is accepted; answers the previous value (always 0), 0x80000000 on failure.
QLX_WIN32_API int SetTextCharacterExtra(HDC h_Dc, int i_Extra);
QLX_WIN32_API int GetTextCharacterExtra(HDC h_Dc);
QLX_WIN32_API BOOL MoveToEx(HDC h_Dc, int x, int y, POINT* pso_Old);
QLX_WIN32_API BOOL GetCurrentPositionEx(HDC h_Dc, POINT* pso_Position);
QLX_WIN32_API int GetDeviceCaps(HDC h_Dc, int i_Index);
// Test hook: makes GetDeviceCaps(NUMCOLORS) answer i_Colours for every DC,
// as a palette display would (16 for the old 16-colour displays); 0 goes
// back to -1, the answer of a true-colour device. Pictures stay true colour.
QLX_WIN32_API void QLX_TESTING_ONLY_SetNumColors(int i_Colours);

// ---- Clipping (rectangle regions)
QLX_WIN32_API HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
QLX_WIN32_API HRGN CreateRectRgnIndirect(const RECT* pso_Rect);
// Sets the clip to a copy of the region (null: no clip). Answers the region kind or ERROR.
QLX_WIN32_API int SelectClipRgn(HDC h_Dc, HRGN h_Region);
QLX_WIN32_API int IntersectClipRect(HDC h_Dc, int x1, int y1, int x2, int y2);
QLX_WIN32_API int ExcludeClipRect(HDC h_Dc, int x1, int y1, int x2, int y2);
// The bounding rectangle of the drawable area (the clip within the surface).
QLX_WIN32_API int GetClipBox(HDC h_Dc, RECT* pso_Rect);

// ---- Objects
QLX_WIN32_API HPEN CreatePen(int i_Style, int i_Width, COLORREF n_Colour);
QLX_WIN32_API HBRUSH CreateSolidBrush(COLORREF n_Colour);
// The bitmap's pixels are copied (the brush does not keep the bitmap). A
// monochrome pattern paints its 0 bits in the DC's text colour and its 1 bits
// in its background colour, tiled from the brush origin.
QLX_WIN32_API HBRUSH CreatePatternBrush(HBITMAP h_Bitmap);
// Hatch lines in the colour; between them the background colour when the
// background mode is OPAQUE, else nothing.
QLX_WIN32_API HBRUSH CreateHatchBrush(int i_Hatch, COLORREF n_Colour);
QLX_WIN32_API HGDIOBJ GetStockObject(int i_Object);
QLX_WIN32_API BOOL DeleteObject(HGDIOBJ h_Object);
// Makes a brush take the DC's brush origin again at its next use; a no-op
// here, since brushes are always tiled from the current origin.
QLX_WIN32_API BOOL UnrealizeObject(HGDIOBJ h_Object);
// Fills a BITMAP of a bitmap or a LOGFONTW of a font; answers the bytes
// written (the size needed when pv_Out is null), 0 on failure.
QLX_WIN32_API int GetObjectW(HGDIOBJ h_Object, int i_Size, void* pv_Out);
QLX_WIN32_API UINT GetObjectType(HGDIOBJ h_Object);

// ---- Palettes: kept, and without effect on a true-colour device.
QLX_WIN32_API HPALETTE CreatePalette(const LOGPALETTE* pso_Palette);
QLX_WIN32_API HPALETTE SelectPalette(HDC h_Dc, HPALETTE h_Palette, BOOL b_ForceBackground);
QLX_WIN32_API UINT RealizePalette(HDC h_Dc);

// ---- Bitmaps
// 1 or 32 bits per pixel, one plane. pv_Bits (may be null: black) holds rows
// padded to 16 bits, top row first; 32-bit pixels are 0x00RRGGBB.
QLX_WIN32_API HBITMAP CreateBitmap(int i_Width, int i_Height, UINT n_Planes, UINT n_BitsPerPixel, const void* pv_Bits);
// A 32-bit bitmap, black, whatever the DC.
QLX_WIN32_API HBITMAP CreateCompatibleBitmap(HDC h_Dc, int i_Width, int i_Height);
// A bitmap whose pixels the caller reaches through *ppv_Bits, in the DIB
// layout of the header (1, 4, 8, 24 or 32 bits, rows padded to 32 bits,
// bottom-up for a positive height). Drawing into it and writing its bits are
// both seen by the next call that uses it.
QLX_WIN32_API HBITMAP CreateDIBSection(HDC h_Dc, const BITMAPINFO* pso_Info, UINT n_Usage, void** ppv_Bits,
                                       void* h_Section, DWORD n_Offset);
// Copies scan lines of a DIB (1, 4, 8, 24 or 32 bits, with colour table)
// to the DC; answers the number of lines set, 0 on failure.
QLX_WIN32_API int SetDIBitsToDevice(HDC h_Dc, int x_Dest, int y_Dest, DWORD n_Width, DWORD n_Height, int x_Src,
                                    int y_Src, UINT n_StartScan, UINT n_Lines, const void* pv_Bits,
                                    const BITMAPINFO* pso_Info, UINT n_Usage);
// Reads lines of a bitmap in the header's format (pv_Bits null: fills in
// the header, biSizeImage included). The bitmap must not be selected into
// a DC other than h_Dc. Answers the lines copied, 0 on failure.
QLX_WIN32_API int GetDIBits(HDC h_Dc, HBITMAP h_Bitmap, UINT n_StartScan, UINT n_Lines, void* pv_Bits,
                            BITMAPINFO* pso_Info, UINT n_Usage);
// A 32-bit bitmap decoded from BMP (a file or a resource's BITMAPINFO
// without the file header) or PNG bytes; null with ERROR_INVALID_PARAMETER
// for bytes that are neither.
QLX_WIN32_API HBITMAP QLX_CreateBitmapFromBytes(const void* pv_Bytes, size_t n_Length);

// ---- Icons: a colour bitmap with a monochrome mask.
QLX_WIN32_API HICON CreateIconIndirect(const ICONINFO* pso_Info);
QLX_WIN32_API BOOL DestroyIcon(HICON h_Icon);
QLX_WIN32_API BOOL DrawIcon(HDC h_Dc, int x, int y, HICON h_Icon);

// ---- Drawing
// Fills with the brush (also a system colour brush or COLOR_* + 1); the DC's
// own brush is not used.
QLX_WIN32_API int FillRect(HDC h_Dc, const RECT* pso_Rect, HBRUSH h_Brush);
// A one-pixel border in the brush.
QLX_WIN32_API int FrameRect(HDC h_Dc, const RECT* pso_Rect, HBRUSH h_Brush);
// The border in the selected pen, the inside in the selected brush.
QLX_WIN32_API BOOL Rectangle(HDC h_Dc, int i_Left, int i_Top, int i_Right, int i_Bottom);
QLX_WIN32_API BOOL LineTo(HDC h_Dc, int x, int y);
QLX_WIN32_API BOOL Polyline(HDC h_Dc, const POINT* pso_Points, int i_Count);
QLX_WIN32_API BOOL DrawEdge(HDC h_Dc, RECT* pso_Rect, UINT n_Edge, UINT n_Flags);
// Inverts every other pixel of the border (drawing it twice removes it).
QLX_WIN32_API BOOL DrawFocusRect(HDC h_Dc, const RECT* pso_Rect);
QLX_WIN32_API BOOL InvertRect(HDC h_Dc, const RECT* pso_Rect);
QLX_WIN32_API BOOL PatBlt(HDC h_Dc, int x, int y, int i_Width, int i_Height, DWORD n_Rop);
QLX_WIN32_API BOOL BitBlt(HDC h_Dest, int x, int y, int i_Width, int i_Height, HDC h_Src, int x_Src, int y_Src,
                          DWORD n_Rop);
// Nearest pixel; a negative width or height mirrors.
QLX_WIN32_API BOOL StretchBlt(HDC h_Dest, int x, int y, int i_Width, int i_Height, HDC h_Src, int x_Src, int y_Src,
                              int i_SrcWidth, int i_SrcHeight, DWORD n_Rop);
QLX_WIN32_API COLORREF GetPixel(HDC h_Dc, int x, int y);
QLX_WIN32_API COLORREF SetPixel(HDC h_Dc, int x, int y, COLORREF n_Colour);

// ---- Fonts
// Height: pixels, negative the character height (em), positive the cell
// height, 0 the default (11-pixel em). Faces resolve to the installed
// families: "Arial" and "Helvetica" to Liberation Sans, "Times New Roman"
// to Liberation Serif, "Courier New" to Liberation Mono, an installed family
// to itself, anything else to DejaVu Sans. Characters the family lacks that
// IPAGothic holds (Japanese, CJK ideographs) are drawn in IPAGothic.
QLX_WIN32_API HFONT CreateFontIndirectW(const LOGFONTW* pso_Font);
QLX_WIN32_API HFONT CreateFontIndirectA(const LOGFONTA* pso_Font);
QLX_WIN32_API HFONT CreateFontW(int i_Height, int i_Width, int i_Escapement, int i_Orientation, int i_Weight,
                                DWORD n_Italic, DWORD n_Underline, DWORD n_StrikeOut, DWORD n_Charset,
                                DWORD n_OutPrecision, DWORD n_ClipPrecision, DWORD n_Quality, DWORD n_PitchAndFamily,
                                const WCHAR* qcuz_Face);
using FONTENUMPROCW = int (*)(const LOGFONTW* pso_Font, const TEXTMETRICW* pso_Metrics, DWORD n_FontType,
                              LPARAM i_Param);
// Calls the procedure once per installed family (as the installed font
// backend lists them; pso_Font->lfFaceName empty) or for the named family
// only; the procedure's 0 stops. The LOGFONTW is an ENUMLOGFONTEXW. Answers
// the procedure's last answer (1 when there was none).
QLX_WIN32_API int EnumFontFamiliesExW(HDC h_Dc, const LOGFONTW* pso_Font, FONTENUMPROCW pf_Proc, LPARAM i_Param,
                                      DWORD n_Flags);

// ---- Text
// The "A" forms decode 8-bit text in the code page of the selected font's
// character set. ETO_OPAQUE fills its rectangle with the background colour
// first; ETO_CLIPPED clips the text to it. pi_Dx, when given, holds the
// advance of each character (in the "A" forms one entry per byte; a
// two-byte character advances by the sum of its two).
QLX_WIN32_API BOOL TextOutW(HDC h_Dc, int x, int y, const WCHAR* qcu_Text, int i_Length);
QLX_WIN32_API BOOL TextOutA(HDC h_Dc, int x, int y, const char* qcc_Text, int i_Length);
QLX_WIN32_API BOOL ExtTextOutW(HDC h_Dc, int x, int y, UINT n_Options, const RECT* pso_Rect, const WCHAR* qcu_Text,
                               UINT n_Length, const int* pi_Dx);
QLX_WIN32_API BOOL ExtTextOutA(HDC h_Dc, int x, int y, UINT n_Options, const RECT* pso_Rect, const char* qcc_Text,
                               UINT n_Length, const int* pi_Dx);
QLX_WIN32_API BOOL GetTextExtentPoint32W(HDC h_Dc, const WCHAR* qcu_Text, int i_Length, SIZE* pso_Size);
QLX_WIN32_API BOOL GetTextExtentPoint32A(HDC h_Dc, const char* qcc_Text, int i_Length, SIZE* pso_Size);
// How many characters fit into i_MaxExtent (pi_Fit, when given) and the
// extent of each prefix (pi_Dx, when given, one entry per character).
QLX_WIN32_API BOOL GetTextExtentExPointW(HDC h_Dc, const WCHAR* qcu_Text, int i_Length, int i_MaxExtent, int* pi_Fit,
                                         int* pi_Dx, SIZE* pso_Size);
QLX_WIN32_API BOOL GetCharWidth32W(HDC h_Dc, UINT n_First, UINT n_Last, int* pi_Widths);
QLX_WIN32_API BOOL GetTextMetricsW(HDC h_Dc, TEXTMETRICW* pso_Metrics);
// The resolved family name; answers its length (without the 0), or the
// size needed when qu_Face is null.
QLX_WIN32_API int GetTextFaceW(HDC h_Dc, int i_Count, WCHAR* qu_Face);
// Text in a rectangle; answers the height of the text (with DT_CALCRECT the
// rectangle is set to the text's bounds instead of drawing).
QLX_WIN32_API int DrawTextW(HDC h_Dc, const WCHAR* qcu_Text, int i_Length, RECT* pso_Rect, UINT n_Format);
// True when c starts a two-byte character of the code page (932, 936, 949,
// 950; 0 is the system ANSI page); false for single-byte pages.
QLX_WIN32_API BOOL IsDBCSLeadByteEx(UINT n_CodePage, BYTE c);
