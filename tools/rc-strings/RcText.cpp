/*
 * Turns the line-based UTF-8 input of the resource compilers into decoded texts and puts the
 * generated source on disk. v_ForEachLine filters the lines and hands the kept ones to a callback,
 * which can pass quoted texts on to v_ReadQuoted; that calls n_ReadQuotedPart part by part, with a
 * byte position moving forward through the line. An input fault leaves as a thrown st_Fault
 * carrying the line number, while i_WriteGenerated reports through its result instead.
 */
#include "tools/rc-strings/RcText.h"

#include "Platform/Basis/Text/HexDigit.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace
{
// Decodes one UTF-8 character at o_Line[n_Pos]; throws on a malformed one.
char32_t c_ReadUtf8(const std::string& o_Line, size_t& n_Pos, size_t n_LineNo)
{
  const auto n_Lead = static_cast<unsigned char>(o_Line[n_Pos]);
  int n_More = 0;
  char32_t c = 0;
  char32_t c_Min = 0;
  if (n_Lead < 0x80)
  {
    ++n_Pos;
    return n_Lead;
  }
  if ((n_Lead & 0xE0) == 0xC0)
    n_More = 1, c = n_Lead & 0x1F, c_Min = 0x80;
  else if ((n_Lead & 0xF0) == 0xE0)
    n_More = 2, c = n_Lead & 0x0F, c_Min = 0x800;
  else if ((n_Lead & 0xF8) == 0xF0)
    n_More = 3, c = n_Lead & 0x07, c_Min = 0x10000;
  else
    throw st_Fault{n_LineNo, "malformed UTF-8"};
  for (int i = 1; i <= n_More; ++i)
  {
    if (n_Pos + static_cast<size_t>(i) >= o_Line.size() ||
        (static_cast<unsigned char>(o_Line[n_Pos + static_cast<size_t>(i)]) & 0xC0) != 0x80)
      throw st_Fault{n_LineNo, "malformed UTF-8"};
    c = (c << 6) | (static_cast<unsigned char>(o_Line[n_Pos + static_cast<size_t>(i)]) & 0x3F);
  }
  // c_Min turns away overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates are
  // refused as well, so o_Text holds whole characters only.
  if (c < c_Min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
    throw st_Fault{n_LineNo, "malformed UTF-8"};
  n_Pos += static_cast<size_t>(n_More) + 1;
  return c;
}

char32_t c_ReadHex(const std::string& o_Line, size_t& n_Pos, int n_Digits, size_t n_LineNo)
{
  char32_t c = 0;
  for (int i = 0; i < n_Digits; ++i, ++n_Pos)
  {
    const int d = n_Pos < o_Line.size() ? i_HexDigit(o_Line[n_Pos]) : -1;
    if (d < 0)
      throw st_Fault{n_LineNo, "bad hexadecimal escape"};
    c = c * 16 + static_cast<char32_t>(d);
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
    throw st_Fault{n_LineNo, "escape names no character"};
  return c;
}

}  // namespace

void v_ForEachLine(std::istream& o_In, const char* qccz_Header,
                   const std::function<void(const std::string&, size_t, size_t)>& fn)
{
  std::string o_Line;
  size_t n_LineNo = 0;
  bool b_SawHeader = false;
  while (std::getline(o_In, o_Line))
  {
    // Skipped lines count too, so a fault names the line an editor shows.
    ++n_LineNo;
    if (!o_Line.empty() && o_Line.back() == '\r')
      o_Line.pop_back();
    if (n_LineNo == 1 && o_Line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      o_Line.erase(0, 3);
    const size_t n_First = o_Line.find_first_not_of(" \t");
    if (n_First == std::string::npos || o_Line[n_First] == '#')
      continue;
    // The whole line must match: blanks before or after the header are a fault, though comments
    // may precede it.
    if (!b_SawHeader && o_Line != qccz_Header)
      throw st_Fault{n_LineNo, std::string("the first line must be \"") + qccz_Header + "\""};
    if (b_SawHeader)
      fn(o_Line, n_LineNo, n_First);
    b_SawHeader = true;
  }
  if (!b_SawHeader)
    throw st_Fault{n_LineNo, std::string("the first line must be \"") + qccz_Header + "\""};
}

size_t n_ReadQuotedPart(const std::string& o_Line, size_t n_Pos, std::u32string& o_Text, size_t n_LineNo)
{
  ++n_Pos;
  while (true)
  {
    if (n_Pos >= o_Line.size())
      throw st_Fault{n_LineNo, "missing closing quote"};
    const char c = o_Line[n_Pos];
    if (c == '"')
      return n_Pos + 1;
    if (c != '\\')
    {
      const char32_t u = c_ReadUtf8(o_Line, n_Pos, n_LineNo);
      // Tests raw characters only; the escapes below append theirs without passing here.
      if (u < 0x20)
        throw st_Fault{n_LineNo, "control character in text (use an escape)"};
      o_Text += u;
      continue;
    }
    if (n_Pos + 1 >= o_Line.size())
      throw st_Fault{n_LineNo, "escape at end of line"};
    const char e = o_Line[n_Pos + 1];
    n_Pos += 2;
    switch (e)
    {
    case 'n':
      o_Text += U'\n';
      break;
    case 'r':
      o_Text += U'\r';
      break;
    case 't':
      o_Text += U'\t';
      break;
    // Takes one digit: \012 gives a NUL followed by the text 12.
    case '0':
      o_Text += U'\0';
      break;
    case '\\':
      o_Text += U'\\';
      break;
    case '"':
      o_Text += U'"';
      break;
    case 'u':
      o_Text += c_ReadHex(o_Line, n_Pos, 4, n_LineNo);
      break;
    case 'U':
      o_Text += c_ReadHex(o_Line, n_Pos, 8, n_LineNo);
      break;
    default:
      throw st_Fault{n_LineNo, std::string("unknown escape \\") + e};
    }
  }
}

void v_ReadQuoted(const std::string& o_Line, size_t n_Pos, std::u32string& o_Text, size_t n_LineNo)
{
  // Set by an empty pair of quotes too, so "" is a valid, empty text. Parts join with nothing
  // between them: "ab" "cd" gives abcd.
  bool b_Any = false;
  while (true)
  {
    while (n_Pos < o_Line.size() && (o_Line[n_Pos] == ' ' || o_Line[n_Pos] == '\t'))
      ++n_Pos;
    if (n_Pos == o_Line.size())
      break;
    if (o_Line[n_Pos] != '"')
      throw st_Fault{n_LineNo, "text must be in double quotes"};
    n_Pos = n_ReadQuotedPart(o_Line, n_Pos, o_Text, n_LineNo);
    b_Any = true;
  }
  if (!b_Any)
    throw st_Fault{n_LineNo, "an id needs a text"};
}

std::string o_CppEscaped(const std::string& o_Text)
{
  std::string o_Out;
  for (char c : o_Text)
  {
    if (c == '"' || c == '\\')
      o_Out += '\\';
    o_Out += c;
  }
  return o_Out;
}

int i_WriteGenerated(const std::string& o_Path, const std::string& o_Code)
{
  const std::string o_Temp = o_Path + ".tmp";
  {
    std::ofstream o_Out(o_Temp, std::ios::binary | std::ios::trunc);
    o_Out << o_Code;
    // Also catches a failed open, because the stream then stays in its failed state. The enclosing
    // block closes the file before the rename.
    if (!o_Out.flush())
    {
      std::cerr << o_Path << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(o_Temp.c_str(), o_Path.c_str()) != 0)
  {
    std::cerr << o_Path << ": cannot write\n";
    return 1;
  }
  return 0;
}
