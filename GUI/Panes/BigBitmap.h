// CT_BigBitmap: a child window that shows one bitmap of a module's
// resources at its natural size (the splash picture and other large ones).
//
// Two resource ids are given: one for displays that report exactly 16
// colours (GetDeviceCaps NUMCOLORS), one for every other display; the window
// picks one when it is created, reads it once (CT_DibReader: every size is
// checked against the resource) and keeps it for its life. A palette is
// built from the picture's colour table for palette displays; the window
// layer is true colour, so it is kept and never needed.
//
// Placement at creation:
//   - an empty rectangle (no width or no height): at (position, position),
//     the picture's size;
//   - else, with a source rectangle that has width and height: a source
//     higher than the picture is cut to the picture's height and the window
//     keeps its bottom edge, shrinking to that height; wider likewise, the
//     window keeping its right edge;
//   - else the rectangle as given.
// The source rectangle is in picture pixels from the top-left corner; all 0
// shows the whole picture.
//
// Failure: Create answers FALSE when the window cannot be made, or when the
// chosen bitmap is missing (sticky error 1813/1814, "The picture %u is not
// among the program's resources.") or damaged (1812, naming what is wrong);
// then no window is left behind and nothing is drawn.
//
// The class is registered on the first construction (styles 0x400B:
// CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, no cursor, brush or
// icon); its name lives until the exit hook. GUI thread only; the owner
// deletes the object after (or by) destroying the window.
#pragma once

#include "GUI/Panes/BigBitmapDib.h"

#include "Platform/MFC/Wnd.h"

class CT_BigBitmap : public CWnd
{
public:
  // pso_Source null (or all 0): the whole picture.
  CT_BigBitmap(HINSTANCE h_Module, UINT n_Id16Colours, UINT n_IdOther, int i_Position, const RECT* pso_Source);
  ~CT_BigBitmap() override;
  CT_BigBitmap(const CT_BigBitmap&) = delete;
  CT_BigBitmap& operator=(const CT_BigBitmap&) = delete;

  // The window class's name, to pass to Create.
  static const WCHAR* sqcuz_GetClassName();

  BOOL Create(const WCHAR* lpszClassName, const WCHAR* lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr);

  // The picture's size (0 until created).
  int i_GetWidth() const { return m_i_Width; }
  int i_GetHeight() const { return m_i_Height; }
  // The palette made from the colour table (null when the table is empty).
  HPALETTE h_GetPalette() const { return m_h_Palette; }
  UINT n_GetShownId() const { return m_n_ShownId; }

  static void sv_Exit();

  void OnPaint();

protected:
  DECLARE_MESSAGE_MAP()

private:
  bool b_Load(UINT n_Id);
  void v_Place(const RECT& ro_Given);

  UINT m_n_Id16Colours;
  UINT m_n_IdOther;
  HINSTANCE m_h_Module;
  int m_i_Position;
  int m_i_Height = 0;
  int m_i_Width = 0;
  HPALETTE m_h_Palette = nullptr;  // owned
  CT_DibReader m_o_Dib;            // the header and bits the paint draws
  RECT m_so_Source;
  UINT m_n_ShownId = 0;
};
