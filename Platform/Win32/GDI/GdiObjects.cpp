// The handle table, the stock objects and the calls on objects of any kind.
#include "Platform/Win32/GDI/DrawLog.h"
#include "Platform/Win32/GDI/GdiInt.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/User/SystemTables.h"

#include <cstring>

namespace
{
// Owns each pen, brush, font, bitmap, palette, DC and icon of the drawing layer and hands out
// handles to them. The create calls build an object and pass it to sh_AddObject, which picks the
// key; later calls come back through spco_FindAny, or spco_FindObject when the kind matters. The
// stock objects sit in the same table, built once at first need, and serve as fallbacks when
// sv_AdoptState meets a handle that is gone. Selection counts kept by sv_AdoptState and
// sv_ReleaseSelections decide whether DeleteObject may remove an object.
struct st_Table
{
  std::unordered_map<uintptr_t, std::unique_ptr<CT_GdiObject>> o_Objects;
  // Above the small numbers that stand for system colour brushes (COLOR_* + 1).
  uintptr_t n_Next = 0x10000;
  // Entries of o_Objects marked as stock. It must rise with each stock entry added, because
  // QLX_GetGdiObjectCount subtracts it from the table size.
  size_t n_Stock = 0;
};

st_Table& sro_Table()
{
  // Never destroyed: handles may be deleted while the process exits.
  static st_Table* spso_Table = new st_Table;
  return *spso_Table;
}

uintptr_t sn_Key(const void* pv)
{
  return reinterpret_cast<uintptr_t>(pv);
}

// Marks the object as stock and counts it before it enters the table, so DeleteObject will leave
// it alone. It goes straight to the table and not through sro_Stock, whose initializer is still
// running when this is called.
template <class H>
H sh_Stock(std::unique_ptr<CT_GdiObject> pco)
{
  pco->m_b_Stock = true;
  ++sro_Table().n_Stock;
  return static_cast<H>(sh_AddObject(std::move(pco)));
}

HBRUSH sh_StockBrush(CT_GdiBrush::et_Style eo_Style, COLORREF n_Colour)
{
  auto pco = std::make_unique<CT_GdiBrush>();
  pco->m_eo_Style = eo_Style;
  pco->m_n_Colour = n_Colour;
  return sh_Stock<HBRUSH>(std::move(pco));
}

HPEN sh_StockPen(int i_Style, COLORREF n_Colour)
{
  auto pco = std::make_unique<CT_GdiPen>();
  pco->m_i_Style = i_Style;
  pco->m_n_Colour = n_Colour;
  return sh_Stock<HPEN>(std::move(pco));
}

// A negative height asks for the em size, not the cell height. The zeroed LOGFONTW supplies the
// terminator after the copied name; the copy has no length check, so a face name must leave room
// for it in lfFaceName.
HFONT sh_StockFont(const char16_t* qcuz_Face, int i_Height, int i_Weight)
{
  LOGFONTW so{};
  so.lfHeight = i_Height;
  so.lfWeight = i_Weight;
  std::u16string_view o_Face(qcuz_Face);
  std::copy(o_Face.begin(), o_Face.end(), so.lfFaceName);
  return sh_Stock<HFONT>(spco_MakeFont(so));
}

struct st_Stock
{
  HBRUSH ah_Brushes[6];
  HPEN h_WhitePen, h_BlackPen, h_NullPen;
  HFONT h_SystemFont, h_GuiFont, h_AnsiVarFont;
  HBITMAP h_Bitmap;
  HPALETTE h_Palette;
};

// Builds the whole set on the first call and returns the same handles from then on. Nothing called
// inside the initializer may ask for a default or stock object, since that would enter this
// function again before the static is ready.
const st_Stock& sro_Stock()
{
  static const st_Stock* spcso_Stock = [] {
    auto* pso = new st_Stock;
    pso->ah_Brushes[WHITE_BRUSH] = sh_StockBrush(CT_GdiBrush::et_Solid, RGB(255, 255, 255));
    pso->ah_Brushes[LTGRAY_BRUSH] = sh_StockBrush(CT_GdiBrush::et_Solid, RGB(192, 192, 192));
    pso->ah_Brushes[GRAY_BRUSH] = sh_StockBrush(CT_GdiBrush::et_Solid, RGB(128, 128, 128));
    pso->ah_Brushes[DKGRAY_BRUSH] = sh_StockBrush(CT_GdiBrush::et_Solid, RGB(64, 64, 64));
    pso->ah_Brushes[BLACK_BRUSH] = sh_StockBrush(CT_GdiBrush::et_Solid, RGB(0, 0, 0));
    pso->ah_Brushes[NULL_BRUSH] = sh_StockBrush(CT_GdiBrush::et_Null, 0);
    pso->h_WhitePen = sh_StockPen(PS_SOLID, RGB(255, 255, 255));
    pso->h_BlackPen = sh_StockPen(PS_SOLID, RGB(0, 0, 0));
    pso->h_NullPen = sh_StockPen(PS_NULL, 0);
    // The system and dialog font: DejaVu Sans at 8 points (an 11-pixel em).
    pso->h_SystemFont = sh_StockFont(u"DejaVu Sans", -11, FW_NORMAL);
    pso->h_GuiFont = sh_StockFont(u"DejaVu Sans", -11, FW_NORMAL);
    pso->h_AnsiVarFont = sh_StockFont(u"DejaVu Sans", -11, FW_NORMAL);
    auto pco_Bitmap = std::make_unique<CT_GdiBitmap>();
    pco_Bitmap->m_o_Image = QImage(1, 1, QImage::Format_RGB32);
    pco_Bitmap->m_o_Image.fill(Qt::black);
    // The pixels are stored as RGB32 even for a 1-bit bitmap; this number alone makes it
    // monochrome for GetObjectW and CreatePatternBrush.
    pco_Bitmap->m_i_BitsPixel = 1;
    pso->h_Bitmap = sh_Stock<HBITMAP>(std::move(pco_Bitmap));
    pso->h_Palette = sh_Stock<HPALETTE>(std::make_unique<CT_GdiPalette>());
    return pso;
  }();
  return *spcso_Stock;
}

// Moves one selection from the old object to the new and returns the handle really selected. A
// null, deleted or wrong-kind h_New gives h_Default, which must exist because its object is used
// unchecked. A non-null handle that fails the lookup also leaves ERROR_INVALID_HANDLE set,
// although the selection goes on.
template <class H>
H sh_Select(H h_Old, H h_New, H h_Default, et_GdiKind eo_Kind)
{
  CT_GdiObject* pco_New = h_New ? spco_FindObject(h_New, eo_Kind) : nullptr;
  if (pco_New == nullptr)
    h_New = h_Default, pco_New = spco_FindObject(h_Default, eo_Kind);
  // When old and new are the same object, the count goes up and down again and ends unchanged.
  ++pco_New->m_i_Selections;
  if (CT_GdiObject* pco_Old = h_Old ? spco_FindAny(h_Old) : nullptr)
    --pco_Old->m_i_Selections;
  return h_New;
}
}  // namespace

CT_GdiObject::~CT_GdiObject() = default;

CT_GdiDc::~CT_GdiDc() = default;

// Takes ownership and returns the key as the handle. The first handles are 0x10000, 0x10010 and
// 0x10020, so they are never null.
HGDIOBJ sh_AddObject(std::unique_ptr<CT_GdiObject> pco_Object)
{
  st_Table& ro = sro_Table();
  uintptr_t n_Key = ro.n_Next;
  ro.n_Next += 0x10;
  ro.o_Objects.emplace(n_Key, std::move(pco_Object));
  return reinterpret_cast<HGDIOBJ>(n_Key);
}

HDC sh_AddDc(std::unique_ptr<CT_GdiDc> pco_Dc)
{
  // The reference stays good after the move: only the ownership goes to the table, the DC itself
  // keeps its address.
  CT_GdiDc& ro_Dc = *pco_Dc;
  ro_Dc.m_h_Self = reinterpret_cast<HDC>(sh_AddObject(std::move(pco_Dc)));
  return ro_Dc.m_h_Self;
}

// A lookup can add an entry, for a system colour brush. Object pointers obtained earlier stay
// valid, as the map holds the objects through unique_ptr and a rehash does not move them.
CT_GdiObject* spco_FindAny(const void* pv_Handle)
{
  st_Table& ro = sro_Table();
  auto it = ro.o_Objects.find(sn_Key(pv_Handle));
  if (it != ro.o_Objects.end())
    return it->second.get();
  // The system colour brushes of the window layer become stock brushes here
  // at their first use.
  COLORREF n_Colour = 0;
  if (pv_Handle && QLX_GetSystemBrushColour(static_cast<HBRUSH>(const_cast<void*>(pv_Handle)), &n_Colour))
  {
    // Stored under the caller's own handle value instead of a new key, so the next lookup finds it
    // directly. Being stock, it survives DeleteObject and is left out of the object count.
    auto pco = std::make_unique<CT_GdiBrush>();
    pco->m_n_Colour = n_Colour;
    pco->m_b_Stock = true;
    ++ro.n_Stock;
    return ro.o_Objects.emplace(sn_Key(pv_Handle), std::move(pco)).first->second.get();
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

CT_GdiObject* spco_FindObject(const void* pv_Handle, et_GdiKind eo_Kind)
{
  CT_GdiObject* pco = spco_FindAny(pv_Handle);
  if (pco && pco->m_eo_Kind != eo_Kind)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return pco;
}

// Destroys the object at once, with no check of selections or of the stock mark; callers check
// first. Removing a stock object here would leave n_Stock too high. An unknown handle does
// nothing.
void sv_RemoveObject(const void* pv_Handle)
{
  sro_Table().o_Objects.erase(sn_Key(pv_Handle));
}

HPEN sh_DefaultPen()
{
  return sro_Stock().h_BlackPen;
}
HBRUSH sh_DefaultBrush()
{
  return sro_Stock().ah_Brushes[WHITE_BRUSH];
}
HFONT sh_DefaultFont()
{
  return sro_Stock().h_SystemFont;
}
HBITMAP sh_DefaultBitmap()
{
  return sro_Stock().h_Bitmap;
}
HPALETTE sh_DefaultPalette()
{
  return sro_Stock().h_Palette;
}

// The new state comes by value so that handles can be replaced by defaults before it is stored.
// The old state is read through a reference until the last line, so the assignment has to stay at
// the end.
void sv_AdoptState(CT_GdiDc& ro_Dc, st_DcState so_New)
{
  st_DcState& ro_Old = ro_Dc.m_so_State;
  so_New.h_Pen = sh_Select(ro_Old.h_Pen, so_New.h_Pen, sh_DefaultPen(), et_GdiKind::et_Pen);
  so_New.h_Brush = sh_Select(ro_Old.h_Brush, so_New.h_Brush, sh_DefaultBrush(), et_GdiKind::et_Brush);
  so_New.h_Font = sh_Select(ro_Old.h_Font, so_New.h_Font, sh_DefaultFont(), et_GdiKind::et_Font);
  so_New.h_Palette = sh_Select(ro_Old.h_Palette, so_New.h_Palette, sh_DefaultPalette(), et_GdiKind::et_Palette);
  if (ro_Dc.m_b_Memory)
  {
    const HDC h_Self = ro_Dc.m_h_Self;
    CT_GdiBitmap* pco_Old = ro_Old.h_Bitmap ? spo_Find<CT_GdiBitmap>(ro_Old.h_Bitmap) : nullptr;
    CT_GdiBitmap* pco_New = so_New.h_Bitmap ? spo_Find<CT_GdiBitmap>(so_New.h_Bitmap) : nullptr;
    // A bitmap may be in one DC only. If a saved state names a bitmap that another DC has selected
    // meanwhile, this DC gets the 1 x 1 default instead. The stock bitmap is exempt, as many DCs
    // share it.
    bool b_Taken = pco_New && !pco_New->m_b_Stock && pco_New->m_h_SelectedInto && pco_New->m_h_SelectedInto != h_Self &&
                   pco_New != pco_Old;
    if (pco_New == nullptr || b_Taken)
      so_New.h_Bitmap = sh_DefaultBitmap(), pco_New = spo_Find<CT_GdiBitmap>(so_New.h_Bitmap);
    // Reselecting the current bitmap must skip this block: the release of the old one would clear
    // m_h_SelectedInto just after it was set.
    if (pco_New != pco_Old)
    {
      ++pco_New->m_i_Selections;
      if (!pco_New->m_b_Stock)
        pco_New->m_h_SelectedInto = h_Self;
      if (pco_Old)
      {
        --pco_Old->m_i_Selections;
        if (!pco_Old->m_b_Stock)
          pco_Old->m_h_SelectedInto = nullptr;
      }
    }
  }
  ro_Old = std::move(so_New);
}

// Gives back one count per selected object, then frees the bitmap for other DCs. Saved states need
// no work because they hold no counts.
void sv_ReleaseSelections(CT_GdiDc& ro_Dc)
{
  st_DcState& ro = ro_Dc.m_so_State;
  for (const void* pv :
       {static_cast<const void*>(ro.h_Pen), static_cast<const void*>(ro.h_Brush), static_cast<const void*>(ro.h_Font),
        static_cast<const void*>(ro.h_Palette), static_cast<const void*>(ro.h_Bitmap)})
    if (CT_GdiObject* pco = pv ? spco_FindAny(pv) : nullptr)
      --pco->m_i_Selections;
  if (CT_GdiBitmap* pco = ro.h_Bitmap ? spo_Find<CT_GdiBitmap>(ro.h_Bitmap) : nullptr)
    if (!pco->m_b_Stock)
      pco->m_h_SelectedInto = nullptr;
  // With all handles null again, a second call releases nothing twice.
  ro = st_DcState();
}

HGDIOBJ GetStockObject(int i_Object)
{
  const st_Stock& ro = sro_Stock();
  switch (i_Object)
  {
  case WHITE_BRUSH:
  case LTGRAY_BRUSH:
  case GRAY_BRUSH:
  case DKGRAY_BRUSH:
  case BLACK_BRUSH:
  case NULL_BRUSH:
    // The six brush constants serve directly as indexes into the array; the case labels keep other
    // values out.
    return ro.ah_Brushes[i_Object];
  case WHITE_PEN:
    return ro.h_WhitePen;
  case BLACK_PEN:
    return ro.h_BlackPen;
  case NULL_PEN:
    return ro.h_NullPen;
  case SYSTEM_FONT:
    return ro.h_SystemFont;
  case DEFAULT_GUI_FONT:
    return ro.h_GuiFont;
  case ANSI_VAR_FONT:
    return ro.h_AnsiVarFont;
  case DEFAULT_PALETTE:
    return ro.h_Palette;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
}

HPEN CreatePen(int i_Style, int i_Width, COLORREF n_Colour)
{
  if (i_Style != PS_SOLID && i_Style != PS_DASH && i_Style != PS_DOT && i_Style != PS_NULL)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pco = std::make_unique<CT_GdiPen>();
  pco->m_i_Style = i_Style;
  // Zero and negative widths become 1.
  pco->m_i_Width = std::max(1, i_Width);
  // Keeps the three colour bytes and drops the top one: 0x020000FF becomes 0x0000FF, plain red.
  pco->m_n_Colour = n_Colour & 0xFFFFFF;
  return static_cast<HPEN>(sh_AddObject(std::move(pco)));
}

HBRUSH CreateSolidBrush(COLORREF n_Colour)
{
  auto pco = std::make_unique<CT_GdiBrush>();
  pco->m_n_Colour = n_Colour & 0xFFFFFF;
  return static_cast<HBRUSH>(sh_AddObject(std::move(pco)));
}

HBRUSH CreatePatternBrush(HBITMAP h_Bitmap)
{
  CT_GdiBitmap* pco_Bitmap = spo_Find<CT_GdiBitmap>(h_Bitmap);
  if (pco_Bitmap == nullptr)
    return nullptr;
  auto pco = std::make_unique<CT_GdiBrush>();
  pco->m_eo_Style = CT_GdiBrush::et_Pattern;
  // A deep copy, so the brush is unaffected when the bitmap is drawn on or deleted later.
  pco->m_o_Pattern = pco_Bitmap->ro_Image().copy();
  pco->m_b_Monochrome = pco_Bitmap->m_i_BitsPixel == 1;
  return static_cast<HBRUSH>(sh_AddObject(std::move(pco)));
}

HBRUSH CreateHatchBrush(int i_Hatch, COLORREF n_Colour)
{
  // One 8 x 8 tile per hatch style: the line pixels are set.
  static constexpr uint8_t sacn_Hatches[6][8] = {
    {0, 0, 0, 0xFF, 0, 0, 0, 0},                       // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
  };
  if (i_Hatch < HS_HORIZONTAL || i_Hatch > HS_DIAGCROSS)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pco = std::make_unique<CT_GdiBrush>();
  pco->m_eo_Style = CT_GdiBrush::et_Hatch;
  pco->m_n_Colour = n_Colour & 0xFFFFFF;
  pco->m_o_Pattern = QImage(8, 8, QImage::Format_RGB32);
  // Bit 7 is the leftmost pixel. For HS_FDIAGONAL row 0 is 0x80, which sets x = 0, and row 1 is
  // 0x40, which sets x = 1, so the line falls to the right. Line pixels are black and the rest
  // white; the hatch colour itself stays in m_n_Colour.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pco->m_o_Pattern.setPixel(x, y, (sacn_Hatches[i_Hatch][y] >> (7 - x)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return static_cast<HBRUSH>(sh_AddObject(std::move(pco)));
}

// Refuses DCs and icons as invalid handles. The stock test comes before the selection test, so
// deleting a stock object succeeds even while a DC has it selected.
BOOL DeleteObject(HGDIOBJ h_Object)
{
  CT_GdiObject* pco = spco_FindAny(h_Object);
  if (pco == nullptr || pco->m_eo_Kind == et_GdiKind::et_Dc || pco->m_eo_Kind == et_GdiKind::et_Icon)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stock objects stay; deleting one is harmless, as in Win32.
  if (pco->m_b_Stock)
    return TRUE;
  if (pco->m_i_Selections > 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  sv_RemoveObject(h_Object);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h_Object)
{
  return spco_FindAny(h_Object) ? TRUE : FALSE;
}

UINT GetObjectType(HGDIOBJ h_Object)
{
  CT_GdiObject* pco = spco_FindAny(h_Object);
  if (pco == nullptr)
    return 0;
  switch (pco->m_eo_Kind)
  {
  case et_GdiKind::et_Pen:
    return OBJ_PEN;
  case et_GdiKind::et_Brush:
    return OBJ_BRUSH;
  case et_GdiKind::et_Font:
    return OBJ_FONT;
  case et_GdiKind::et_Bitmap:
    return OBJ_BITMAP;
  case et_GdiKind::et_Palette:
    return OBJ_PAL;
  case et_GdiKind::et_Region:
    return OBJ_REGION;
  case et_GdiKind::et_Dc:
    // The cast is sound because the kind is fixed by the constructor of each class.
    return static_cast<CT_GdiDc*>(pco)->m_b_Memory ? OBJ_MEMDC : OBJ_DC;
  case et_GdiKind::et_Icon:
    return 0;
  }
  return 0;
}

int GetObjectW(HGDIOBJ h_Object, int i_Size, void* pv_Out)
{
  CT_GdiObject* pco = spco_FindAny(h_Object);
  if (pco == nullptr)
    return 0;
  // With no output buffer it returns the size needed. A buffer that is too small fails with 0, and
  // a larger one gets only the record's bytes.
  auto sv_Copy = [&](const auto& ro_Record) {
    constexpr int si_Size = static_cast<int>(sizeof(ro_Record));
    if (pv_Out == nullptr)
      return si_Size;
    if (i_Size < si_Size)
    {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::memcpy(pv_Out, &ro_Record, sizeof(ro_Record));
    return si_Size;
  };
  if (pco->m_eo_Kind == et_GdiKind::et_Bitmap)
  {
    auto* pco_Bitmap = static_cast<CT_GdiBitmap*>(pco);
    const QImage& ro_Image = pco_Bitmap->ro_Image();
    BITMAP so{};
    so.bmWidth = ro_Image.width();
    so.bmHeight = ro_Image.height();
    so.bmPlanes = 1;
    so.bmBitsPixel = static_cast<WORD>(pco_Bitmap->m_i_BitsPixel);
    // Rows of an ordinary bitmap are padded to 16 bits, those of a DIB section to 32. A 1-bit
    // bitmap 10 pixels wide gives 25 / 16 * 2 = 2 bytes here and 41 / 32 * 4 = 4 below.
    so.bmWidthBytes = (so.bmWidth * so.bmBitsPixel + 15) / 16 * 2;
    if (!pco_Bitmap->m_ao_DibBits.empty())
    {
      so.bmWidthBytes = (so.bmWidth * so.bmBitsPixel + 31) / 32 * 4;
      // Points into the bitmap object's own storage, so the caller must not use it after the
      // bitmap is deleted.
      so.bmBits = pco_Bitmap->m_ao_DibBits.data();
    }
    return sv_Copy(so);
  }
  if (pco->m_eo_Kind == et_GdiKind::et_Font)
    return sv_Copy(static_cast<CT_GdiFont*>(pco)->m_so_LogFont);
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

HPALETTE CreatePalette(const LOGPALETTE* pso_Palette)
{
  if (pso_Palette == nullptr || pso_Palette->palVersion != 0x300)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pco = std::make_unique<CT_GdiPalette>();
  // The entries are copied, so the caller may free its LOGPALETTE afterwards. Zero entries give an
  // empty palette.
  pco->m_aso_Entries.assign(pso_Palette->palPalEntry, pso_Palette->palPalEntry + pso_Palette->palNumEntries);
  return static_cast<HPALETTE>(sh_AddObject(std::move(pco)));
}

// Counts live objects that are not stock, DCs and icons included. With just the 14 objects of
// sro_Stock and one created pen, it returns 15 - 14 = 1.
size_t QLX_GetGdiObjectCount()
{
  sro_Stock();
  return sro_Table().o_Objects.size() - sro_Table().n_Stock;
}
