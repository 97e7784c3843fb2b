// Decodes arbitrary bytes as a bitmap resource (a packed DIB, a BMP file or
// a PNG), then draws it into a memory DC and reads it back in the three DIB
// depths the layer writes. A decoded bitmap must have a sane size, and
// nothing may read or write outside its buffers.
#include "FuzzSupport.h"

#include "Platform/Win32/GDI/Gdi.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  HBITMAP h_Bitmap = QLX_CreateBitmapFromBytes(data, size);
  if (h_Bitmap == nullptr)
    return 0;
  BITMAP so{};
  sv_Check(GetObjectW(h_Bitmap, sizeof so, &so) == static_cast<int>(sizeof so));
  sv_Check(so.bmWidth > 0 && so.bmHeight > 0 && so.bmWidth <= 0x8000 && so.bmHeight <= 0x8000);
  HDC h_Dc = CreateCompatibleDC(nullptr);
  HBITMAP h_Target = CreateCompatibleBitmap(h_Dc, 16, 16);
  HGDIOBJ h_Old = SelectObject(h_Dc, h_Target);
  HDC h_Source = CreateCompatibleDC(nullptr);
  HGDIOBJ h_OldSource = SelectObject(h_Source, h_Bitmap);
  sv_Check(StretchBlt(h_Dc, 0, 0, 16, 16, h_Source, 0, 0, so.bmWidth, so.bmHeight, SRCCOPY) != 0);
  SelectObject(h_Source, h_OldSource);
  DeleteDC(h_Source);
  for (WORD n_Bits : {1, 24, 32})
  {
    std::vector<uint8_t> ac_Info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    auto* pso_Info = reinterpret_cast<BITMAPINFO*>(ac_Info.data());
    pso_Info->bmiHeader = {sizeof(BITMAPINFOHEADER), so.bmWidth, so.bmHeight, 1, n_Bits, BI_RGB, 0, 0, 0, 0, 0};
    sv_Check(GetDIBits(h_Dc, h_Bitmap, 0, 0, nullptr, pso_Info, DIB_RGB_COLORS) == so.bmHeight);
    std::vector<uint8_t> ac_Bits(pso_Info->bmiHeader.biSizeImage);
    sv_Check(GetDIBits(h_Dc, h_Bitmap, 0, static_cast<UINT>(so.bmHeight), ac_Bits.data(), pso_Info, DIB_RGB_COLORS) ==
             so.bmHeight);
  }
  SelectObject(h_Dc, h_Old);
  DeleteObject(h_Target);
  DeleteDC(h_Dc);
  DeleteObject(h_Bitmap);
  return 0;
}
