// qlx-gen-splash: draws the splash pictures and writes them as BMP files
// beside a resource file that names them.
//
//   qlx-gen-splash <output folder> <resources.rc>
//
// Two pictures of the same drawing, the program's name in large block
// letters on a plain field: bitmap 10301 in 24 bits for every display, and
// bitmap 10300 in 4 bits with the 16 standard colours for 16-colour
// displays. They are BMP files (the splash window reads device-independent
// bitmaps), written bottom-up with rows padded to 4 bytes. A file that
// cannot be written stops the tool with exit status 1.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int sn_Width = 360;
constexpr int sn_Height = 120;
constexpr int sn_Scale = 8;    // screen pixels per glyph cell
constexpr int sn_Advance = 6;  // cells from one letter to the next

// "Quelix" in a 5 x 7 cell font, top row first.
const char* const sqcaz_Glyphs[6][7] = {
  {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},
  {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"},
  {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."},
  {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},
  {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."},
  {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"},
};

// True where the picture shows a letter.
bool sb_Ink(int x, int y)
{
  const int i_TextWidth = (6 * sn_Advance - 1) * sn_Scale;
  const int x0 = (sn_Width - i_TextWidth) / 2, y0 = (sn_Height - 7 * sn_Scale) / 2;
  if (x < x0 || y < y0 || y >= y0 + 7 * sn_Scale)
    return false;
  const int i_Cell = (x - x0) / sn_Scale, i_Row = (y - y0) / sn_Scale;
  const int i_Letter = i_Cell / sn_Advance, i_Column = i_Cell % sn_Advance;
  return i_Letter < 6 && i_Column < 5 && sqcaz_Glyphs[i_Letter][i_Row][i_Column] == '#';
}

void sv_U16(std::string& o, uint32_t n)
{
  o += static_cast<char>(n & 0xFF);
  o += static_cast<char>((n >> 8) & 0xFF);
}
void sv_U32(std::string& o, uint32_t n)
{
  sv_U16(o, n & 0xFFFF);
  sv_U16(o, n >> 16);
}

// A BMP file: file header, 40-byte info header, colour table, rows.
std::string so_Bmp(int i_Bits, const std::vector<uint32_t>& an_Table, const std::vector<uint32_t>& an_Pixels)
{
  const uint32_t n_Stride = (static_cast<uint32_t>(sn_Width) * static_cast<uint32_t>(i_Bits) + 31) / 32 * 4;
  const uint32_t n_BitsAt = 14 + 40 + 4 * static_cast<uint32_t>(an_Table.size());
  std::string o;
  o += "BM";
  sv_U32(o, n_BitsAt + n_Stride * sn_Height);
  sv_U32(o, 0);
  sv_U32(o, n_BitsAt);
  sv_U32(o, 40);
  sv_U32(o, sn_Width);
  sv_U32(o, sn_Height);
  sv_U16(o, 1);
  sv_U16(o, static_cast<uint32_t>(i_Bits));
  sv_U32(o, 0);  // BI_RGB
  sv_U32(o, n_Stride * sn_Height);
  sv_U32(o, 3780);  // 96 dpi
  sv_U32(o, 3780);
  sv_U32(o, static_cast<uint32_t>(an_Table.size()));
  sv_U32(o, 0);
  for (uint32_t n : an_Table)
    sv_U32(o, n);  // 0x00RRGGBB is blue, green, red, 0 in bytes
  for (int y = sn_Height - 1; y >= 0; --y)
  {
    std::string o_Row(n_Stride, '\0');
    for (int x = 0; x < sn_Width; ++x)
    {
      const uint32_t n = an_Pixels[static_cast<size_t>(y * sn_Width + x)];
      if (i_Bits == 24)
      {
        o_Row[3 * x] = static_cast<char>(n & 0xFF);
        o_Row[3 * x + 1] = static_cast<char>((n >> 8) & 0xFF);
        o_Row[3 * x + 2] = static_cast<char>((n >> 16) & 0xFF);
      }
      else
        o_Row[x / 2] = static_cast<char>(o_Row[x / 2] | (x % 2 ? n : n << 4));
    }
    o += o_Row;
  }
  return o;
}

bool sb_Write(const std::string& o_Path, const std::string& o_Bytes)
{
  std::ofstream o_Out(o_Path, std::ios::binary);
  o_Out << o_Bytes;
  o_Out.close();
  if (!o_Out)
    std::fprintf(stderr, "qlx-gen-splash: cannot write %s\n", o_Path.c_str());
  return static_cast<bool>(o_Out);
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: qlx-gen-splash <output folder> <resources.rc>\n");
    return 2;
  }
  const std::string o_Folder = argv[1];
  // True colour: white letters on a deep blue field.
  std::vector<uint32_t> an_True, an_Index;
  // 16 colours: the standard table; white (15) on navy (4).
  const std::vector<uint32_t> an_Standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int y = 0; y < sn_Height; ++y)
    for (int x = 0; x < sn_Width; ++x)
    {
      const bool b = sb_Ink(x, y);
      an_True.push_back(b ? 0xFFFFFF : 0x1F3A5F);
      an_Index.push_back(b ? 15 : 4);
    }
  const std::string o_Rc = "quelix-resources 1\n"
                           "# Drawn by qlx-gen-splash; do not edit.\n"
                           "BITMAP 10300 \"Splash16.bmp\"\n"
                           "BITMAP 10301 \"Splash.bmp\"\n";
  if (!sb_Write(o_Folder + "/Splash.bmp", so_Bmp(24, {}, an_True)) ||
      !sb_Write(o_Folder + "/Splash16.bmp", so_Bmp(4, an_Standard, an_Index)) || !sb_Write(argv[2], o_Rc))
    return 1;
  return 0;
}
