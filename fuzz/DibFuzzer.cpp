// Reads arbitrary bytes as the bitmap window's picture (a BMP file) and,
// when they are accepted, draws the result through the window layer. An
// accepted picture must have a sane size and colour table, and neither the
// reader nor the drawing may read outside the given bytes (the sanitizer
// sees the input buffer's exact end).
#include "FuzzSupport.h"

#include "GUI/Panes/BigBitmapDib.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CT_DibReader o_Reader;
  std::u16string o_Why;
  if (!o_Reader.b_Read(data, size, &o_Why))
  {
    sv_Check(!o_Why.empty() && o_Reader.pcv_GetBits() == nullptr);
    return 0;
  }
  const int i_Width = o_Reader.i_GetWidth(), i_Height = o_Reader.i_GetHeight();
  sv_Check(i_Width > 0 && i_Height > 0 && i_Width <= 0x8000 && i_Height <= 0x8000);
  sv_Check(o_Reader.n_GetColours() <= 256 && o_Reader.pcso_GetInfo()->bmiHeader.biClrUsed == o_Reader.n_GetColours());
  // Large pictures are checked by the reader alone: drawing them only costs time.
  if (static_cast<int64_t>(i_Width) * i_Height > 256 * 256)
    return 0;
  HDC h_Dc = CreateCompatibleDC(nullptr);
  HBITMAP h_Target = CreateCompatibleBitmap(h_Dc, 16, 16);
  HGDIOBJ h_Old = SelectObject(h_Dc, h_Target);
  sv_Check(SetDIBitsToDevice(h_Dc, 0, 0, static_cast<DWORD>(i_Width), static_cast<DWORD>(i_Height), 0, 0, 0,
                             static_cast<UINT>(i_Height), o_Reader.pcv_GetBits(), o_Reader.pcso_GetInfo(),
                             DIB_RGB_COLORS) == i_Height);
  SelectObject(h_Dc, h_Old);
  DeleteObject(h_Target);
  DeleteDC(h_Dc);
  return 0;
}
