/*
 * Turns the bytes of a BMP file into a plain header, a colour table and a pointer to pixel rows
 * ready for drawing. b_Read works from front to back through file header, info header, masks,
 * table and rows, and compares each range with the given size before reading it. The first check
 * that fails leaves through b_Refuse, which stores the reason and empties the reader. The result
 * members are filled only after the last check. Masked pixels are converted through st_Channel,
 * while other formats stay in the caller's bytes.
 */
#include "GUI/Panes/BigBitmapDib.h"

#include <bit>
#include <cstring>

namespace
{
constexpr size_t sn_FileHeaderSize = 14;
constexpr uint32_t sn_MaxSide = 0x8000;  // the window layer's largest bitmap side
constexpr uint32_t sn_MaxColours = 256;

// Built byte by byte because the info header starts 14 bytes into the file and its fields may be
// unaligned. The caller must have checked that four bytes are there.
uint32_t sn_U32(const unsigned char* qcb)
{
  return uint32_t{qcb[0]} | uint32_t{qcb[1]} << 8 | uint32_t{qcb[2]} << 16 | uint32_t{qcb[3]} << 24;
}

uint16_t sn_U16(const unsigned char* qcb)
{
  return static_cast<uint16_t>(qcb[0] | qcb[1] << 8);
}

// One colour channel of a masked pixel, widened to 8 bits by repeating its
// bits (5 bits abcde give abcdeabc), so that full is 255 and none is 0.
struct st_Channel
{
  uint32_t n_Mask = 0;
  int i_Shift = 0;
  int i_Width = 0;

  explicit st_Channel(uint32_t n) : n_Mask(n)
  {
    // An empty mask keeps width 0, since its shift would be 32, too far for a 32-bit value. The
    // mask 0x03E0 gives shift 5 and width 5.
    if (n != 0)
    {
      i_Shift = std::countr_zero(n);
      i_Width = std::bit_width(n >> i_Shift);
    }
  }
  unsigned char c_Value(uint32_t n_Pixel) const
  {
    // Without this exit a width of 0 would keep the loop below from ever ending.
    if (i_Width == 0)
      return 0;
    const uint64_t n_Value = (n_Pixel & n_Mask) >> i_Shift;
    uint64_t n_Repeated = 0;
    int i_Filled = 0;
    // Five bits 10011 become 1001110011 after two passes, and dropping the lowest two leaves
    // 10011100. A channel wider than 8 bits takes one pass and keeps its top 8 bits. The 64-bit
    // type allows a shift by a full 32.
    for (; i_Filled < 8; i_Filled += i_Width)
      n_Repeated = n_Repeated << i_Width | n_Value;
    return static_cast<unsigned char>(n_Repeated >> (i_Filled - 8));
  }
};
}  // namespace

// The answer is false in every case, so b_Read can refuse and return in one statement. po_Why may
// be null.
bool CT_DibReader::b_Refuse(std::u16string* po_Why, const char16_t* qcuz_Why)
{
  if (po_Why != nullptr)
    *po_Why = qcuz_Why;
  m_an_Info.clear();
  m_acb_Bits.clear();
  m_pcv_Bits = nullptr;
  m_i_Width = m_i_Height = 0;
  m_n_Colours = 0;
  return false;
}

bool CT_DibReader::b_Read(const unsigned char* qcb_Bytes, size_t n_Size, std::u16string* po_Why)
{
  // The size test must come before the two signature bytes are read.
  if (qcb_Bytes == nullptr || n_Size < sn_FileHeaderSize || qcb_Bytes[0] != 'B' || qcb_Bytes[1] != 'M')
    return b_Refuse(po_Why, u"the bytes are not a BMP picture");
  // This offset counts from the start of the file, while the table positions below count from the
  // info header, 14 bytes later.
  const uint32_t n_FileBitsAt = sn_U32(qcb_Bytes + 10);
  const unsigned char* qcb_Dib = qcb_Bytes + sn_FileHeaderSize;
  const size_t n_DibSize = n_Size - sn_FileHeaderSize;
  if (n_DibSize < 4)
    return b_Refuse(po_Why, u"the info header runs past the end of the picture");
  const uint32_t n_HeaderSize = sn_U32(qcb_Dib);
  if (n_HeaderSize != 40 && n_HeaderSize != 52 && n_HeaderSize != 56 && n_HeaderSize != 108 && n_HeaderSize != 124)
    return b_Refuse(po_Why, u"the info header has a size this program does not read");
  // The smallest accepted header has 40 bytes, so once this passes, the fields read below, which
  // end at byte 36, are all inside the data.
  if (n_HeaderSize > n_DibSize)
    return b_Refuse(po_Why, u"the info header runs past the end of the picture");

  const int32_t i_Width = static_cast<int32_t>(sn_U32(qcb_Dib + 4));
  const int32_t i_Height = static_cast<int32_t>(sn_U32(qcb_Dib + 8));
  const uint16_t n_Planes = sn_U16(qcb_Dib + 12);
  const uint16_t n_Bits = sn_U16(qcb_Dib + 14);
  const uint32_t n_Compression = sn_U32(qcb_Dib + 16);
  const uint32_t n_ClrUsed = sn_U32(qcb_Dib + 32);
  // The lower bound is compared directly because the most negative 32-bit height could not be
  // negated.
  if (i_Width <= 0 || static_cast<uint32_t>(i_Width) > sn_MaxSide || i_Height == 0 ||
      i_Height < -static_cast<int32_t>(sn_MaxSide) || i_Height > static_cast<int32_t>(sn_MaxSide))
    return b_Refuse(po_Why, u"the picture's width or height is out of range");
  if (n_Planes != 1)
    return b_Refuse(po_Why, u"the picture has more than one plane");

  // The masks of the masked formats, and where the colour table starts.
  bool b_Masked = false;
  uint32_t an_Masks[3] = {0, 0, 0};
  size_t n_TableAt = n_HeaderSize;
  if (n_Compression == BI_BITFIELDS)
  {
    if (n_Bits != 16 && n_Bits != 32)
      return b_Refuse(po_Why, u"colour masks are read only with 16 or 32 bits per pixel");
    // The masks are at byte 40 either way: behind a 40-byte header or inside a longer one. Only
    // the first case moves the table, to 52, and needs a bounds check of its own.
    const size_t n_MasksAt = 40;
    if (n_HeaderSize == 40)
    {
      n_TableAt += 12;
      if (n_TableAt > n_DibSize)
        return b_Refuse(po_Why, u"the colour masks run past the end of the picture");
    }
    for (size_t i = 0; i < 3; ++i)
      an_Masks[i] = sn_U32(qcb_Dib + n_MasksAt + 4 * i);
    b_Masked = true;
  }
  else if (n_Compression != BI_RGB)
    return b_Refuse(po_Why, u"compressed pictures are not read");
  else if (n_Bits == 16)
  {
    an_Masks[0] = 0x7C00, an_Masks[1] = 0x03E0, an_Masks[2] = 0x001F;
    b_Masked = true;
  }
  else if (n_Bits != 1 && n_Bits != 4 && n_Bits != 8 && n_Bits != 24 && n_Bits != 32)
    return b_Refuse(po_Why, u"the number of bits per pixel is not 1, 4, 8, 16, 24 or 32");

  // The colour count: biClrUsed, else a full table only for the indexed formats.
  const uint32_t n_Colours = n_ClrUsed != 0 ? n_ClrUsed : n_Bits <= 8 ? uint32_t{1} << n_Bits : 0;
  // A 4-bit picture may have at most 16 colours, so a count of 20 is refused. Testing n_Bits first
  // keeps the shift to small values.
  if (n_Colours > sn_MaxColours || (n_Bits <= 8 && n_Colours > (uint32_t{1} << n_Bits)))
    return b_Refuse(po_Why, u"the colour count is larger than the picture's format allows");
  const size_t n_TableEnd = n_TableAt + size_t{4} * n_Colours;
  if (n_TableEnd > n_DibSize)
    return b_Refuse(po_Why, u"the colour table runs past the end of the picture");

  const size_t n_Rows = static_cast<size_t>(i_Height < 0 ? -static_cast<int64_t>(i_Height) : i_Height);
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits need 30 bytes and take (240 + 31)
  // / 32 * 4 = 32.
  const size_t n_Stride = (static_cast<size_t>(i_Width) * n_Bits + 31) / 32 * 4;
  // With a 40-byte header and 256 colours the rows start at 14 + 40 + 1024 = 1078 at the earliest,
  // and a smaller file offset is ignored.
  size_t n_BitsAt = sn_FileHeaderSize + n_TableEnd;
  if (n_FileBitsAt > n_BitsAt)
    n_BitsAt = n_FileBitsAt;
  // The first comparison keeps the subtraction in the second from wrapping below 0.
  if (n_BitsAt > n_Size || n_Stride * n_Rows > n_Size - n_BitsAt)
    return b_Refuse(po_Why, u"the pixel rows run past the end of the picture");

  // The plain header and the indexed formats' table, aligned for the window layer.
  const uint32_t n_Kept = n_Bits <= 8 ? n_Colours : 0;
  m_an_Info.assign((sizeof(BITMAPINFOHEADER) + 4 * size_t{n_Kept}) / 4, 0);
  BITMAPINFOHEADER so_Header{};
  so_Header.biSize = sizeof(BITMAPINFOHEADER);
  so_Header.biWidth = i_Width;
  // The sign is kept because the rows are never reordered, and OnPaint reads the row direction
  // from it.
  so_Header.biHeight = i_Height;
  so_Header.biPlanes = 1;
  // Describes the rows as they will be drawn: masked pixels are rewritten below as 32 bits, even
  // from a 16-bit source.
  so_Header.biBitCount = b_Masked ? 32 : n_Bits;
  so_Header.biCompression = BI_RGB;
  so_Header.biClrUsed = n_Kept;
  std::memcpy(m_an_Info.data(), &so_Header, sizeof so_Header);
  std::memcpy(m_an_Info.data() + sizeof(BITMAPINFOHEADER) / 4, qcb_Dib + n_TableAt, 4 * size_t{n_Kept});

  const unsigned char* qcb_Bits = qcb_Bytes + n_BitsAt;
  if (b_Masked)
  {
    // Rewritten as plain 32-bit pixels, rows in the same order.
    const st_Channel ao_Channels[3] = {st_Channel(an_Masks[0]), st_Channel(an_Masks[1]), st_Channel(an_Masks[2])};
    // Four bytes per pixel make each row a multiple of 4, so no padding is needed.
    const size_t n_OutStride = static_cast<size_t>(i_Width) * 4;
    m_acb_Bits.assign(n_OutStride * n_Rows, 0);
    for (size_t y = 0; y < n_Rows; ++y)
    {
      const unsigned char* qcb_Row = qcb_Bits + y * n_Stride;
      unsigned char* pcb_Out = m_acb_Bits.data() + y * n_OutStride;
      for (size_t x = 0; x < static_cast<size_t>(i_Width); ++x, pcb_Out += 4)
      {
        const uint32_t n_Pixel = n_Bits == 16 ? sn_U16(qcb_Row + 2 * x) : sn_U32(qcb_Row + 4 * x);
        // Output order is blue, green, red, and the fourth byte stays 0. The 5-5-5 pixel 0x7C00
        // becomes 0, 0, 255, 0.
        pcb_Out[0] = ao_Channels[2].c_Value(n_Pixel);
        pcb_Out[1] = ao_Channels[1].c_Value(n_Pixel);
        pcb_Out[2] = ao_Channels[0].c_Value(n_Pixel);
      }
    }
    m_pcv_Bits = m_acb_Bits.data();
  }
  else
    m_pcv_Bits = qcb_Bits;
  m_i_Width = i_Width;
  m_i_Height = static_cast<int>(n_Rows);
  // A true-colour picture reports 0 even if its file has a table, because that table was skipped
  // and not copied.
  m_n_Colours = n_Colours <= n_Kept ? n_Colours : n_Kept;
  return true;
}
