// CT_DibReader: reads the bytes of a bitmap resource (a BMP file: the
// 14-byte file header, an info header, optional colour masks, a colour table
// and the pixel rows) into a form the window layer's SetDIBitsToDevice draws,
// checking every field against the bytes it has.
//
// What is read: info headers of 40, 52, 56, 108 and 124 bytes; 1, 4 and 8
// bits per pixel with a colour table; 24 and 32 bits uncompressed; 16 and 32
// bits with colour masks (BI_BITFIELDS, or 16 bits as 5-5-5 without). Rows
// bottom-up or top-down (negative height). Run-length compressed, JPEG and
// PNG inside BMP, and the 12-byte OS/2 header are refused.
//
// Where things are:
//   colours  biClrUsed when set, else 1 << bits for 1, 4 and 8 bits, else 0
//            (a true-colour picture has no table unless biClrUsed says so);
//   table    after the info header, and after the three masks when a 40-byte
//            header says BI_BITFIELDS (larger headers carry the masks inside);
//   bits     after the table, or at the file header's offset when that is
//            further on (never before the table's end).
// Any of these that runs past the end of the bytes is refused with a text
// naming it; nothing is kept then.
//
// The result: an aligned copy of a plain 40-byte header (BI_RGB) with its
// colour table, and the bits: a pointer into the given bytes when the
// window layer reads them as they are, or a converted 32-bit copy of the
// masked formats. The given bytes must outlive the reader when they are
// pointed into (a locked resource does: it lives as long as its module).
//
// Cost: one pass over the header and table; masked pictures one pass over
// every pixel. Not thread-safe: one reader per picture.
#pragma once

#include "Platform/Win32/GDI/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr DWORD BI_BITFIELDS = 3;

class CT_DibReader
{
public:
  // Reads the BMP bytes; false with *po_Why set (a sentence without the
  // picture's name) when they are refused. A reader reads once.
  bool b_Read(const unsigned char* qcb_Bytes, size_t n_Size, std::u16string* po_Why);

  // Valid after a successful read.
  const BITMAPINFO* pcso_GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(m_an_Info.data()); }
  const void* pcv_GetBits() const { return m_pcv_Bits; }
  int i_GetWidth() const { return m_i_Width; }
  int i_GetHeight() const { return m_i_Height; }  // rows, positive
  // The colour table as stored (blue, green, red, reserved), n_GetColours() entries.
  const RGBQUAD* pcso_GetColours() const { return pcso_GetInfo()->bmiColors; }
  uint32_t n_GetColours() const { return m_n_Colours; }

private:
  bool b_Refuse(std::u16string* po_Why, const char16_t* qcuz_Why);

  std::vector<uint32_t> m_an_Info;        // the normalised header and table, 4-byte aligned
  std::vector<unsigned char> m_acb_Bits;  // converted bits of the masked formats
  const void* m_pcv_Bits = nullptr;
  int m_i_Width = 0;
  int m_i_Height = 0;
  uint32_t m_n_Colours = 0;
};
