// The drawing layer's inside: the handle table, the objects it holds and
// the state of a device context.
//
// Every object and DC is a CT_GdiObject in one table keyed by its handle
// value. Values come from a counter and are never reused, so a stale handle
// is never mistaken for a newer object. Lookups check the kind: spo_Find
// answers null (and sets ERROR_INVALID_HANDLE) for a handle of another kind.
//
// Selections: an object counts the DCs that have it selected (a bitmap can
// be in one DC only); such an object is not deleted. Saved DC states hold
// handles, not counts: restoring a state whose object was deleted since
// selects the stock default of that kind instead.
#pragma once

#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Win32/GDI/DrawLog.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/LastError.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum class et_GdiKind : uint8_t
{
  et_Pen,
  et_Brush,
  et_Font,
  et_Bitmap,
  et_Palette,
  et_Region,
  et_Dc,
  et_Icon,
};

class CT_GdiObject
{
public:
  explicit CT_GdiObject(et_GdiKind eo_Kind) : m_eo_Kind(eo_Kind) {}
  virtual ~CT_GdiObject();
  CT_GdiObject(const CT_GdiObject&) = delete;
  CT_GdiObject& operator=(const CT_GdiObject&) = delete;

  const et_GdiKind m_eo_Kind;
  bool m_b_Stock = false;
  int m_i_Selections = 0;  // DCs that have it selected now
};

class CT_GdiPen : public CT_GdiObject
{
public:
  CT_GdiPen() : CT_GdiObject(et_GdiKind::et_Pen) {}
  int m_i_Style = PS_SOLID;
  int m_i_Width = 1;
  COLORREF m_n_Colour = 0;
};

class CT_GdiBrush : public CT_GdiObject
{
public:
  enum et_Style
  {
    et_Solid,
    et_Null,
    et_Pattern,  // m_o_Pattern; monochrome ones take the DC's colours
    et_Hatch,    // m_o_Pattern holds the hatch as a monochrome pattern
  };
  CT_GdiBrush() : CT_GdiObject(et_GdiKind::et_Brush) {}
  et_Style m_eo_Style = et_Solid;
  COLORREF m_n_Colour = 0;
  QImage m_o_Pattern;  // RGB32; for monochrome patterns black and white only
  bool m_b_Monochrome = false;
};

class CT_GdiFont : public CT_GdiObject
{
public:
  CT_GdiFont() : CT_GdiObject(et_GdiKind::et_Font) {}
  LOGFONTW m_so_LogFont{};

  // The face the installed font backend opened for the LOGFONT; opened
  // again when another backend has been installed since.
  const CT_FontFace& ro_Face() const;
  const st_FontMetrics& ro_Metrics() const { return ro_Face().vrco_GetMetrics(); }
  int i_GetAdvance(char32_t c) const { return ro_Face().vi_GetAdvance(c); }
  // The font glyphs are drawn in; null when the backend draws nothing.
  const QFont* pcco_GetQFont() const;

private:
  mutable const CT_FontBackend* m_pcco_Backend = nullptr;
  mutable std::unique_ptr<CT_FontFace> m_pco_Face;
};

class CT_GdiBitmap : public CT_GdiObject
{
public:
  CT_GdiBitmap() : CT_GdiObject(et_GdiKind::et_Bitmap) {}
  // The pixels (RGB32). A DIB section keeps its caller-visible bits too:
  // vo_Image loads them before a use, v_Changed stores drawing back.
  QImage& ro_Image();
  void v_Changed();

  QImage m_o_Image;
  int m_i_BitsPixel = 32;  // 1 or 32 (a DIB section: its header's depth)
  HDC m_h_SelectedInto = nullptr;
  // DIB section only.
  std::vector<uint8_t> m_ao_DibBits;
  std::vector<uint8_t> m_ao_DibInfo;  // BITMAPINFOHEADER + colour table
};

class CT_GdiPalette : public CT_GdiObject
{
public:
  CT_GdiPalette() : CT_GdiObject(et_GdiKind::et_Palette) {}
  std::vector<PALETTEENTRY> m_aso_Entries;
};

class CT_GdiRegion : public CT_GdiObject
{
public:
  CT_GdiRegion() : CT_GdiObject(et_GdiKind::et_Region) {}
  QRegion m_o_Region;
};

class CT_GdiIcon : public CT_GdiObject
{
public:
  CT_GdiIcon() : CT_GdiObject(et_GdiKind::et_Icon) {}
  QImage m_o_Colour;  // RGB32
  QImage m_o_Mask;    // RGB32, black and white: white keeps the destination
};

struct st_DcState
{
  HPEN h_Pen = nullptr;
  HBRUSH h_Brush = nullptr;
  HFONT h_Font = nullptr;
  HBITMAP h_Bitmap = nullptr;  // memory DCs only
  HPALETTE h_Palette = nullptr;
  COLORREF n_TextColour = RGB(0, 0, 0);
  COLORREF n_BkColour = RGB(255, 255, 255);
  int i_BkMode = OPAQUE;
  UINT n_TextAlign = TA_LEFT | TA_TOP;
  POINT so_BrushOrigin{0, 0};
  POINT so_Position{0, 0};
  bool b_Clipped = false;  // false: the whole surface
  QRegion o_Clip;
};

class CT_GdiDc : public CT_GdiObject
{
public:
  CT_GdiDc() : CT_GdiObject(et_GdiKind::et_Dc) {}
  ~CT_GdiDc() override;
  // The image drawn into: the selected bitmap's, or a window's surface
  // (null when the window is gone). b_Monochrome for a 1-bit bitmap.
  QImage* pco_GetSurface(bool* pb_Monochrome);
  // The DC's own bitmap changed (a DIB section stores its bits).
  void v_SurfaceChanged(const QRect& ro_Changed);

  HDC m_h_Self = nullptr;  // its own handle (set when it enters the table)
  st_DcState m_so_State;
  std::vector<st_DcState> m_aso_Saved;
  bool m_b_Memory = true;
  HWND m_h_Window = nullptr;              // a window DC's window (null: the screen)
  bool m_b_Own = false;                   // the DC of a CS_OWNDC window, kept between uses
  QRegion m_o_WindowClip;                 // a window DC's fixed clip (the paint update area); empty: none
  HBITMAP m_h_OwnedBitmap = nullptr;      // deleted with the DC (recording and counting DCs)
  std::unique_ptr<CT_DrawLog> m_pco_Log;  // recording and counting DCs
};

// ---- The table
HGDIOBJ sh_AddObject(std::unique_ptr<CT_GdiObject> pco_Object);
HDC sh_AddDc(std::unique_ptr<CT_GdiDc> pco_Dc);
// The object of the handle and kind, or null with ERROR_INVALID_HANDLE.
CT_GdiObject* spco_FindObject(const void* pv_Handle, et_GdiKind eo_Kind);
// Any object of the handle (no kind check), or null with ERROR_INVALID_HANDLE.
CT_GdiObject* spco_FindAny(const void* pv_Handle);
void sv_RemoveObject(const void* pv_Handle);

template <class T>
T* spo_Find(const void* pv_Handle);
template <>
inline CT_GdiPen* spo_Find<CT_GdiPen>(const void* pv)
{
  return static_cast<CT_GdiPen*>(spco_FindObject(pv, et_GdiKind::et_Pen));
}
template <>
inline CT_GdiBrush* spo_Find<CT_GdiBrush>(const void* pv)
{
  return static_cast<CT_GdiBrush*>(spco_FindObject(pv, et_GdiKind::et_Brush));
}
template <>
inline CT_GdiFont* spo_Find<CT_GdiFont>(const void* pv)
{
  return static_cast<CT_GdiFont*>(spco_FindObject(pv, et_GdiKind::et_Font));
}
template <>
inline CT_GdiBitmap* spo_Find<CT_GdiBitmap>(const void* pv)
{
  return static_cast<CT_GdiBitmap*>(spco_FindObject(pv, et_GdiKind::et_Bitmap));
}
template <>
inline CT_GdiPalette* spo_Find<CT_GdiPalette>(const void* pv)
{
  return static_cast<CT_GdiPalette*>(spco_FindObject(pv, et_GdiKind::et_Palette));
}
template <>
inline CT_GdiRegion* spo_Find<CT_GdiRegion>(const void* pv)
{
  return static_cast<CT_GdiRegion*>(spco_FindObject(pv, et_GdiKind::et_Region));
}
template <>
inline CT_GdiDc* spo_Find<CT_GdiDc>(const void* pv)
{
  return static_cast<CT_GdiDc*>(spco_FindObject(pv, et_GdiKind::et_Dc));
}
template <>
inline CT_GdiIcon* spo_Find<CT_GdiIcon>(const void* pv)
{
  return static_cast<CT_GdiIcon*>(spco_FindObject(pv, et_GdiKind::et_Icon));
}

// The stock default objects a new DC starts with.
HPEN sh_DefaultPen();
HBRUSH sh_DefaultBrush();
HFONT sh_DefaultFont();
HBITMAP sh_DefaultBitmap();  // 1 x 1 monochrome
HPALETTE sh_DefaultPalette();

// Makes the state current: counts the selections of the new objects and
// releases those of the old; an object that no longer exists becomes the
// stock default of its kind (a bitmap already selected elsewhere too).
void sv_AdoptState(CT_GdiDc& ro_Dc, st_DcState so_New);
// Releases every selection of the DC (before it is deleted).
void sv_ReleaseSelections(CT_GdiDc& ro_Dc);

// ---- Fonts
// A font object for a LOGFONT.
std::unique_ptr<CT_GdiFont> spco_MakeFont(const LOGFONTW& ro_LogFont);
// Makes sure the window system is up (fonts need it).
void sv_EnsureGuiApplication();

// ---- Rectangles: RECT excludes its right and bottom edges, QRect includes them.
inline QRect so_ToQRectOf(int i_Left, int i_Top, int i_Right, int i_Bottom)
{
  return QRect(QPoint(i_Left, i_Top), QPoint(i_Right - 1, i_Bottom - 1));
}
inline QRect so_ToQRect(const RECT& r)
{
  return so_ToQRectOf(r.left, r.top, r.right, r.bottom);
}

// Text for the recording DC's lines.
inline std::string so_ToUtf8(std::u16string_view o)
{
  return QString(reinterpret_cast<const QChar*>(o.data()), static_cast<qsizetype>(o.size())).toUtf8().toStdString();
}

// ---- Colours
inline QRgb sn_ToRgb(COLORREF n)
{
  return qRgb(GetRValue(n), GetGValue(n), GetBValue(n));
}
inline COLORREF sn_ToColorRef(QRgb n)
{
  return RGB(static_cast<BYTE>(qRed(n)), static_cast<BYTE>(qGreen(n)), static_cast<BYTE>(qBlue(n)));
}
// The colour a monochrome bitmap keeps of a colour: white or black.
inline COLORREF sn_ToMonochrome(COLORREF n)
{
  return GetRValue(n) + GetGValue(n) + GetBValue(n) >= 384 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}
