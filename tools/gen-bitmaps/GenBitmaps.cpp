// qlx-gen-bitmaps: draws the library's flags and small pictures from their
// text tables and writes them as PNG files beside a resource file that
// names each one as a BITMAP.
//
//   qlx-gen-bitmaps <flags.txt> <pictures.txt> <output folder> <resources.rc>
//
// The two table formats are described at the top of each table
// (data/bitmaps). Flags are 20 x 13 pixels. A fault in a table stops the
// tool with "file:line: fault" on standard error and exit status 1; nothing
// is written then. The PNG files are 8-bit RGB, stored without compression
// (a few hundred bytes each, so nothing is gained by deflating).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int sn_FlagWidth = 20;
constexpr int sn_FlagHeight = 13;

struct st_Picture
{
  std::string o_Name;
  int i_Width = 0, i_Height = 0;
  std::vector<uint32_t> an_Pixels;  // 0xRRGGBB, row by row

  void v_Set(int x, int y, uint32_t n)
  {
    if (x >= 0 && y >= 0 && x < i_Width && y < i_Height)
      an_Pixels[static_cast<size_t>(y * i_Width + x)] = n;
  }
};

[[noreturn]] void sv_Fail(const std::string& o_File, int i_Line, const std::string& o_What)
{
  std::fprintf(stderr, "%s:%d: %s\n", o_File.c_str(), i_Line, o_What.c_str());
  std::exit(1);
}

bool sb_Colour(const std::string& o, uint32_t* pn)
{
  if (o.size() != 6 || o.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  *pn = static_cast<uint32_t>(std::stoul(o, nullptr, 16));
  return true;
}

bool sb_IsName(const std::string& o)
{
  return !o.empty() && o.size() <= 64 &&
         o.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
}

// ---------------------------------------------------------------- PNG

std::array<uint32_t, 256> sao_CrcTable()
{
  std::array<uint32_t, 256> a{};
  for (uint32_t n = 0; n < 256; ++n)
  {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    a[n] = c;
  }
  return a;
}

void sv_Put32(std::string& o, uint32_t n)
{
  for (int i = 3; i >= 0; --i)
    o += static_cast<char>((n >> (8 * i)) & 0xFF);
}

void sv_Chunk(std::string& o_Out, const char* qccz_Type, const std::string& o_Data)
{
  static const std::array<uint32_t, 256> sao_Crc = sao_CrcTable();
  sv_Put32(o_Out, static_cast<uint32_t>(o_Data.size()));
  const std::string o_Body = std::string(qccz_Type, 4) + o_Data;
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : o_Body)
    c = sao_Crc[(c ^ b) & 0xFF] ^ (c >> 8);
  o_Out += o_Body;
  sv_Put32(o_Out, c ^ 0xFFFFFFFFu);
}

std::string so_Png(const st_Picture& ro)
{
  std::string o_Raw;
  for (int y = 0; y < ro.i_Height; ++y)
  {
    o_Raw += '\0';  // filter: none
    for (int x = 0; x < ro.i_Width; ++x)
    {
      const uint32_t n = ro.an_Pixels[static_cast<size_t>(y * ro.i_Width + x)];
      o_Raw += static_cast<char>(n >> 16);
      o_Raw += static_cast<char>((n >> 8) & 0xFF);
      o_Raw += static_cast<char>(n & 0xFF);
    }
  }
  // A zlib stream of stored blocks (at most 65535 bytes each).
  std::string o_Z = "\x78\x01";
  size_t n_At = 0;
  do
  {
    const size_t n_Len = std::min<size_t>(65535, o_Raw.size() - n_At);
    const bool b_Last = n_At + n_Len == o_Raw.size();
    o_Z += static_cast<char>(b_Last ? 1 : 0);
    o_Z += static_cast<char>(n_Len & 0xFF);
    o_Z += static_cast<char>(n_Len >> 8);
    o_Z += static_cast<char>(~n_Len & 0xFF);
    o_Z += static_cast<char>((~n_Len >> 8) & 0xFF);
    o_Z.append(o_Raw, n_At, n_Len);
    n_At += n_Len;
  } while (n_At < o_Raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char ch : o_Raw)
  {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  sv_Put32(o_Z, (b << 16) | a);

  std::string o_Header;
  sv_Put32(o_Header, static_cast<uint32_t>(ro.i_Width));
  sv_Put32(o_Header, static_cast<uint32_t>(ro.i_Height));
  o_Header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
  std::string o_Png = "\x89PNG\r\n\x1a\n";
  sv_Chunk(o_Png, "IHDR", o_Header);
  sv_Chunk(o_Png, "IDAT", o_Z);
  sv_Chunk(o_Png, "IEND", "");
  return o_Png;
}

// ---------------------------------------------------------------- flags

void sv_Stripes(st_Picture& ro, const std::vector<uint32_t>& an, bool b_Horizontal)
{
  const int n = static_cast<int>(an.size());
  const int i_Length = b_Horizontal ? ro.i_Height : ro.i_Width;
  for (int i = 0; i < n; ++i)
    for (int p = i * i_Length / n; p < (i + 1) * i_Length / n; ++p)
      for (int q = 0; q < (b_Horizontal ? ro.i_Width : ro.i_Height); ++q)
        b_Horizontal ? ro.v_Set(q, p, an[static_cast<size_t>(i)]) : ro.v_Set(p, q, an[static_cast<size_t>(i)]);
}

void sv_Rect(st_Picture& ro, int x1, int y1, int x2, int y2, uint32_t c)
{
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      ro.v_Set(x, y, c);
}

// Draws one ornament; false for an unknown word.
bool sb_Ornament(st_Picture& ro, const std::string& o_Word, const std::vector<uint32_t>& an)
{
  const int w = ro.i_Width, h = ro.i_Height;
  const uint32_t c = an[0];
  // Centre at (9.5, 6) in pixel centres.
  const auto f_Distance2 = [](int x, int y, double cx, double cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
  if (o_Word == "disc" || o_Word == "ring" || o_Word == "dot")
  {
    const double r = o_Word == "dot" ? 1.6 : 3.6;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
      {
        const double d = f_Distance2(x, y, 9.5, 6.0);
        if (d <= r * r && (o_Word != "ring" || d >= (r - 1.2) * (r - 1.2)))
          ro.v_Set(x, y, c);
      }
  }
  else if (o_Word == "yinyang")
  {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (f_Distance2(x, y, 9.5, 6.0) <= 3.6 * 3.6)
          ro.v_Set(x, y, y < 6 ? an[0] : an[1]);
  }
  else if (o_Word == "star")
  {
    sv_Rect(ro, 3, 3, 6, 4, c);
    sv_Rect(ro, 4, 2, 5, 5, c);
  }
  else if (o_Word == "swiss")
  {
    sv_Rect(ro, 7, 5, 13, 8, c);
    sv_Rect(ro, 9, 3, 11, 10, c);
  }
  else if (o_Word == "diamond")
  {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::abs(2 * x - 19) * h / 2 + std::abs(2 * y - 12) * w / 2 <= w * h / 2 - 12)
          ro.v_Set(x, y, c);
  }
  else if (o_Word == "canton")
    sv_Rect(ro, 0, 0, 9, 7, c);
  else if (o_Word == "hoist")
    sv_Rect(ro, 0, 0, 5, h, c);
  else if (o_Word == "triangle")
  {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x <= 7 - 7 * std::abs(2 * y - (h - 1)) / (h - 1); ++x)
        ro.v_Set(x, y, c);
  }
  else if (o_Word == "cross")
  {
    sv_Rect(ro, 5, 0, 8, h, c);
    sv_Rect(ro, 0, 5, w, 8, c);
  }
  else if (o_Word == "thincross")
  {
    sv_Rect(ro, 6, 0, 7, h, c);
    sv_Rect(ro, 0, 6, w, 7, c);
  }
  else if (o_Word == "plus")
  {
    sv_Rect(ro, 9, 0, 11, h, c);
    sv_Rect(ro, 0, 5, w, 8, c);
  }
  else if (o_Word == "saltire")
  {
    for (int x = 0; x < w; ++x)
    {
      const int y = x * (h - 1) / (w - 1);
      for (int d = 0; d < 2; ++d)
      {
        ro.v_Set(x, y + d, c);
        ro.v_Set(x, h - 1 - y - d, c);
      }
    }
  }
  else
    return false;
  return true;
}

// The number of colours each word takes.
int si_ColourCount(const std::string& o_Word)
{
  if (o_Word == "h" || o_Word == "v")
    return -1;  // one or more
  if (o_Word == "q")
    return 4;
  if (o_Word == "yinyang")
    return 2;
  return 1;
}

std::vector<st_Picture> sao_ReadFlags(const std::string& o_File)
{
  std::ifstream o_In(o_File);
  if (!o_In)
    sv_Fail(o_File, 0, "cannot be read");
  std::vector<st_Picture> ao;
  std::string o_Line;
  for (int i_Line = 1; std::getline(o_In, o_Line); ++i_Line)
  {
    std::istringstream o_Words(o_Line);
    std::vector<std::string> ao_Words;
    for (std::string o; o_Words >> o;)
      ao_Words.push_back(o);
    if (ao_Words.empty() || ao_Words[0][0] == '#')
      continue;
    st_Picture o_Flag;
    o_Flag.o_Name = ao_Words[0];
    if (!sb_IsName(o_Flag.o_Name))
      sv_Fail(o_File, i_Line, "bad name \"" + o_Flag.o_Name + "\"");
    o_Flag.i_Width = sn_FlagWidth;
    o_Flag.i_Height = sn_FlagHeight;
    o_Flag.an_Pixels.assign(sn_FlagWidth * sn_FlagHeight, 0xFFFFFF);
    for (size_t n = 1; n < ao_Words.size();)
    {
      const std::string& ro_Word = ao_Words[n++];
      std::vector<uint32_t> an_Colours;
      uint32_t c = 0;
      while (n < ao_Words.size() && sb_Colour(ao_Words[n], &c))
      {
        an_Colours.push_back(c);
        ++n;
      }
      const int i_Wanted = si_ColourCount(ro_Word);
      if (an_Colours.empty() || (i_Wanted > 0 && static_cast<int>(an_Colours.size()) != i_Wanted) ||
          (i_Wanted < 0 && an_Colours.size() > sn_FlagHeight))
        sv_Fail(o_File, i_Line, "\"" + ro_Word + "\" has a wrong number of colours");
      if (n == 1 + 1 + an_Colours.size())  // the base comes first
      {
        if (ro_Word == "h" || ro_Word == "v")
          sv_Stripes(o_Flag, an_Colours, ro_Word == "h");
        else if (ro_Word == "q")
        {
          sv_Rect(o_Flag, 0, 0, 10, 6, an_Colours[0]);
          sv_Rect(o_Flag, 10, 0, 20, 6, an_Colours[1]);
          sv_Rect(o_Flag, 0, 6, 10, 13, an_Colours[2]);
          sv_Rect(o_Flag, 10, 6, 20, 13, an_Colours[3]);
        }
        else
          sv_Fail(o_File, i_Line, "a flag begins with h, v or q, not \"" + ro_Word + "\"");
      }
      else if (!sb_Ornament(o_Flag, ro_Word, an_Colours))
        sv_Fail(o_File, i_Line, "unknown ornament \"" + ro_Word + "\"");
    }
    if (ao_Words.size() < 3)
      sv_Fail(o_File, i_Line, "a flag needs a base with its colours");
    ao.push_back(std::move(o_Flag));
  }
  return ao;
}

// ---------------------------------------------------------------- pictures

std::vector<st_Picture> sao_ReadPictures(const std::string& o_File)
{
  std::ifstream o_In(o_File);
  if (!o_In)
    sv_Fail(o_File, 0, "cannot be read");
  std::map<char, uint32_t> ao_Palette;
  std::vector<st_Picture> ao;
  st_Picture* pso_Open = nullptr;
  std::string o_Line;
  int i_Line = 1;
  for (; std::getline(o_In, o_Line); ++i_Line)
  {
    if (pso_Open != nullptr)
    {
      if (o_Line.empty())
      {
        pso_Open = nullptr;
        continue;
      }
      if (pso_Open->i_Width == 0)
        pso_Open->i_Width = static_cast<int>(o_Line.size());
      if (static_cast<int>(o_Line.size()) != pso_Open->i_Width || pso_Open->i_Height >= 64)
        sv_Fail(o_File, i_Line, "rows of one picture must have one length (at most 64 rows)");
      for (char ch : o_Line)
      {
        const auto it = ao_Palette.find(ch);
        if (it == ao_Palette.end())
          sv_Fail(o_File, i_Line, std::string("no colour for '") + ch + "'");
        pso_Open->an_Pixels.push_back(it->second);
      }
      ++pso_Open->i_Height;
      continue;
    }
    if (o_Line.empty() || o_Line[0] == '#')
      continue;
    std::istringstream o_Words(o_Line);
    std::string o_First, o_Char, o_Colour;
    o_Words >> o_First;
    uint32_t c = 0;
    if (o_First == "palette")
    {
      if (!(o_Words >> o_Char >> o_Colour) || o_Char.size() != 1 || !sb_Colour(o_Colour, &c))
        sv_Fail(o_File, i_Line, "palette takes one character and a colour RRGGBB");
      ao_Palette[o_Char[0]] = c;
    }
    else if (sb_IsName(o_First) && o_First == o_Line)
    {
      ao.emplace_back();
      ao.back().o_Name = o_First;
      pso_Open = &ao.back();
    }
    else
      sv_Fail(o_File, i_Line, "expected a palette line or a picture's name, got \"" + o_Line + "\"");
  }
  for (const st_Picture& ro : ao)
    if (ro.i_Height == 0)
      sv_Fail(o_File, i_Line, "picture " + ro.o_Name + " has no rows");
  return ao;
}
}  // namespace

int main(int i_Argc, char** apcz_Argv)
{
  if (i_Argc != 5)
  {
    std::fprintf(stderr, "usage: qlx-gen-bitmaps <flags.txt> <pictures.txt> <output folder> <resources.rc>\n");
    return 2;
  }
  std::vector<st_Picture> ao_All = sao_ReadFlags(apcz_Argv[1]);
  for (st_Picture& ro : sao_ReadPictures(apcz_Argv[2]))
    ao_All.push_back(std::move(ro));

  std::set<std::string> ao_Seen;
  std::string o_Rc = "quelix-resources 1\n# Written by qlx-gen-bitmaps from data/bitmaps; do not edit.\n";
  for (const st_Picture& ro : ao_All)
  {
    if (!ao_Seen.insert(ro.o_Name).second)
      sv_Fail(apcz_Argv[1], 0, "the name " + ro.o_Name + " is given twice");
    const std::string o_Path = std::string(apcz_Argv[3]) + "/" + ro.o_Name + ".png";
    std::ofstream o_Out(o_Path, std::ios::binary);
    o_Out << so_Png(ro);
    if (!o_Out)
      sv_Fail(o_Path, 0, "cannot be written");
    o_Rc += "BITMAP " + ro.o_Name + " \"" + ro.o_Name + ".png\"\n";
  }
  std::ofstream o_Rc_Out(apcz_Argv[4]);
  o_Rc_Out << o_Rc;
  if (!o_Rc_Out)
    sv_Fail(apcz_Argv[4], 0, "cannot be written");
  return 0;
}
