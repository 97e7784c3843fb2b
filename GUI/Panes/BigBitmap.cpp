/*
 * Shows one picture from a module's resources in a child window. Create makes the window, chooses
 * the resource from the display's colour count, and lets b_Load decode it before v_Place sets the
 * final position and size. That order matters, because v_Place needs the width and height b_Load
 * stores. v_Place may also trim the source rectangle, which OnPaint then uses to select the part
 * to draw. The window class name is shared by all instances, from the first construction until
 * sv_Exit.
 */
#include "GUI/Panes/BigBitmap.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Basis/Services/Resources.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/Paint.h"

#include <memory>
#include <string>

namespace
{
constexpr UINT sn_ClassStyles = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
// The class name registered below ends in the same digits, so a change of styles stops the build
// here before the two can differ.
static_assert(sn_ClassStyles == 0x400B);

std::u16string* spo_ClassName = nullptr;  // registered by the first construction, freed by sv_Exit

CT_Exit so_Exit("CT_BigBitmap", "sv_Exit", &CT_BigBitmap::sv_Exit);

// Only a zero side counts as no area: {5, 5, 5, 20} has no width, so the answer is false.
bool sb_HasArea(const RECT& ro)
{
  return ro.right - ro.left != 0 && ro.bottom - ro.top != 0;
}
}  // namespace

BEGIN_MESSAGE_MAP(CT_BigBitmap, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CT_BigBitmap::CT_BigBitmap(HINSTANCE h_Module, UINT n_Id16Colours, UINT n_IdOther, int i_Position,
                           const RECT* pso_Source)
  : m_n_Id16Colours(n_Id16Colours), m_n_IdOther(n_IdOther), m_h_Module(h_Module), m_i_Position(i_Position),
    m_so_Source(pso_Source != nullptr ? *pso_Source : RECT{0, 0, 0, 0})
{
  // The pointer doubles as the mark that the class is registered, so later constructions skip this
  // block.
  if (spo_ClassName == nullptr)
  {
    auto po_Name = std::make_unique<std::u16string>(u"QlxAfx:400B");
    WNDCLASSW so_Class{};
    so_Class.style = sn_ClassStyles;
    so_Class.lpfnWndProc = &CWnd::AfxWndProc;
    so_Class.lpszClassName = po_Name->c_str();
    // A second registration (the name outlived an exit hook) is no fault: the class stays as it was.
    RegisterClassW(&so_Class);
    spo_ClassName = po_Name.release();
  }
}

CT_BigBitmap::~CT_BigBitmap()
{
  // The window goes first, while the palette and pixels that OnPaint uses still exist.
  if (m_hWnd != nullptr)
    DestroyWindow();
  if (m_h_Palette != nullptr)
    DeleteObject(m_h_Palette);
}

const WCHAR* CT_BigBitmap::sqcuz_GetClassName()
{
  // Null before the first construction and after sv_Exit, so construct an object before asking for
  // the name to pass to Create.
  return spo_ClassName != nullptr ? spo_ClassName->c_str() : nullptr;
}

void CT_BigBitmap::sv_Exit()
{
  // Clearing the pointer after the delete keeps sqcuz_GetClassName off freed memory and lets a
  // later construction register again.
  delete spo_ClassName;
  spo_ClassName = nullptr;
}

BOOL CT_BigBitmap::Create(const WCHAR* lpszClassName, const WCHAR* lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParentWnd, UINT nID, void* pContext)
{
  // CreateEx takes a width and height, not a right and bottom edge, and a child's control id
  // travels in the menu argument.
  if (!CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext))
    return FALSE;
  const HDC h_Dc = ::GetDC(m_hWnd);
  const int i_Colours = GetDeviceCaps(h_Dc, NUMCOLORS);
  ::ReleaseDC(m_hWnd, h_Dc);
  // NUMCOLORS is -1 on displays deeper than 8 bits per pixel, so those take the second id as well.
  if (!b_Load(i_Colours == 16 ? m_n_Id16Colours : m_n_IdOther))
  {
    QLX_ADD_LOCATION();
    DestroyWindow();
    return FALSE;
  }
  v_Place(rect);
  return TRUE;
}

bool CT_BigBitmap::b_Load(UINT n_Id)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const HRSRC h_Found = FindResourceW(m_h_Module, MAKEINTRESOURCEW(n_Id), RT_BITMAP);
  if (h_Found == nullptr)
  {
    pco_Errors->v_SetError(GetLastError(), u"The picture %u is not among the program's resources.", n_Id);
    return false;
  }
  const auto* qcb_Resource = static_cast<const unsigned char*>(LockResource(LoadResource(m_h_Module, h_Found)));
  st_ResourcePicture so_Picture;
  // This text stands when n_ReadResourcePicture fails, since b_Read is then not called and cannot
  // put its own reason here.
  std::u16string o_Why = u"it is not a BMP picture";
  if (n_ReadResourcePicture(sn_ResourceBitmap, qcb_Resource, SizeofResource(m_h_Module, h_Found), &so_Picture) != 0 ||
      !m_o_Dib.b_Read(so_Picture.qcb_File, so_Picture.n_Size, &o_Why))
  {
    pco_Errors->v_SetError(ERROR_RESOURCE_DATA_NOT_FOUND, u"The picture %u cannot be shown: %s.", n_Id, o_Why.c_str());
    return false;
  }
  m_n_ShownId = n_Id;
  m_i_Width = m_o_Dib.i_GetWidth();
  m_i_Height = m_o_Dib.i_GetHeight();
  const uint32_t n_Colours = m_o_Dib.n_GetColours();
  // A count of 0 must not get in, as n_Colours - 1 would wrap. With 256 colours the buffer takes 8
  // + 255 * 4 = 1028 bytes.
  if (n_Colours != 0)
  {
    // LOGPALETTE holds one entry; the rest follow it.
    std::vector<unsigned char> acb(sizeof(LOGPALETTE) + (n_Colours - 1) * sizeof(PALETTEENTRY));
    auto* pso_Palette = reinterpret_cast<LOGPALETTE*>(acb.data());
    pso_Palette->palVersion = 0x300;
    pso_Palette->palNumEntries = static_cast<WORD>(n_Colours);
    const RGBQUAD* pcso_Table = m_o_Dib.pcso_GetColours();
    // The table stores blue first and a palette entry red first, so the channels are assigned by
    // name, not copied as a block.
    for (uint32_t i = 0; i < n_Colours; ++i)
      pso_Palette->palPalEntry[i] = {pcso_Table[i].rgbRed, pcso_Table[i].rgbGreen, pcso_Table[i].rgbBlue, 0};
    m_h_Palette = CreatePalette(pso_Palette);
  }
  return true;
}

void CT_BigBitmap::v_Place(const RECT& ro_Given)
{
  RECT so = ro_Given;
  // With position 20 and a 300 x 200 picture, an empty rectangle becomes {20, 20, 320, 220}.
  if (!sb_HasArea(ro_Given))
    so = {m_i_Position, m_i_Position, m_i_Position + m_i_Width, m_i_Position + m_i_Height};
  else if (sb_HasArea(m_so_Source))
  {
    if (m_so_Source.bottom - m_so_Source.top > m_i_Height)
    {
      // For a picture 200 high, a source from 0 to 300 ends at 200, and a window from 10 to 310
      // starts at 110 instead.
      m_so_Source.bottom = m_so_Source.top + m_i_Height;
      so.top = so.bottom - m_i_Height;
    }
    if (m_so_Source.right - m_so_Source.left > m_i_Width)
    {
      m_so_Source.right = m_so_Source.left + m_i_Width;
      so.left = so.right - m_i_Width;
    }
  }
  MoveWindow(m_hWnd, so.left, so.top, so.right - so.left, so.bottom - so.top, FALSE);
}

void CT_BigBitmap::OnPaint()
{
  PAINTSTRUCT so_Paint;
  const HDC h_Dc = BeginPaint(m_hWnd, &so_Paint);
  // The bits are null until b_Load has succeeded, so a paint that arrives earlier draws nothing
  // but still pairs BeginPaint with EndPaint.
  if (h_Dc == nullptr || m_o_Dib.pcv_GetBits() == nullptr)
  {
    EndPaint(m_hWnd, &so_Paint);
    return;
  }
  HPALETTE h_Previous = nullptr;
  const bool b_Palette = (GetDeviceCaps(h_Dc, RASTERCAPS) & RC_PALETTE) != 0 && m_h_Palette != nullptr;
  if (b_Palette)
  {
    h_Previous = SelectPalette(h_Dc, m_h_Palette, FALSE);
    RealizePalette(h_Dc);
  }
  int x = 0, y = 0, i_Width = m_i_Width, i_Height = m_i_Height;
  if (sb_HasArea(m_so_Source))
  {
    x = m_so_Source.left;
    y = m_so_Source.top;
    i_Width = m_so_Source.right - m_so_Source.left;
    i_Height = m_so_Source.bottom - m_so_Source.top;
  }
  // The source y of a bottom-up picture counts from its bottom row.
  if (m_o_Dib.pcso_GetInfo()->bmiHeader.biHeight > 0)
    y = m_i_Height - y - i_Height;
  // All rows are handed over, and x, y and the size select the part. In a bottom-up picture 200
  // high, a part at top 30 and 50 high gets y = 200 - 30 - 50 = 120.
  SetDIBitsToDevice(h_Dc, 0, 0, static_cast<DWORD>(i_Width), static_cast<DWORD>(i_Height), x, y, 0,
                    static_cast<UINT>(m_i_Height), m_o_Dib.pcv_GetBits(), m_o_Dib.pcso_GetInfo(), DIB_RGB_COLORS);
  // The earlier palette goes back before the device context is released, so ours is not left
  // selected when the destructor deletes it.
  if (b_Palette)
    SelectPalette(h_Dc, h_Previous, FALSE);
  EndPaint(m_hWnd, &so_Paint);
}
