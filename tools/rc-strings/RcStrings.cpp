// qlx-rc-strings: compiles a string-table text file into a C++ source.
//
//   qlx-rc-strings <input.str> <output.cpp>
//
// The input format is docs/formats/string-table.md. The output defines the
// table and an object that registers it with CT_LoadString when the module
// that links it starts (Platform/Basis/Services/LoadString.h). On a fault in the
// input the program names the file, line and fault on standard error, writes
// nothing and exits with 1, so the build stops there.
#include "Platform/Basis/Text/HexDigit.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace
{
constexpr const char* sqccz_Header = "quelix-strings 1";
constexpr uint32_t sn_MaxId = 65535;

struct st_Fault
{
  size_t n_Line;
  std::string o_What;
};

struct st_Entry
{
  std::u32string o_Text;
  size_t n_Line = 0;
};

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

// Reads the quoted parts from n_Pos to the end of the line into o_Text.
void v_ReadQuoted(const std::string& o_Line, size_t n_Pos, std::u32string& o_Text, size_t n_LineNo)
{
  bool b_Any = false;
  while (true)
  {
    while (n_Pos < o_Line.size() && (o_Line[n_Pos] == ' ' || o_Line[n_Pos] == '\t'))
      ++n_Pos;
    if (n_Pos == o_Line.size())
      break;
    if (o_Line[n_Pos] != '"')
      throw st_Fault{n_LineNo, "text must be in double quotes"};
    ++n_Pos;
    b_Any = true;
    while (true)
    {
      if (n_Pos >= o_Line.size())
        throw st_Fault{n_LineNo, "missing closing quote"};
      const char c = o_Line[n_Pos];
      if (c == '"')
      {
        ++n_Pos;
        break;
      }
      if (c != '\\')
      {
        const char32_t u = c_ReadUtf8(o_Line, n_Pos, n_LineNo);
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
      case 'n': o_Text += U'\n'; break;
      case 'r': o_Text += U'\r'; break;
      case 't': o_Text += U'\t'; break;
      case '0': o_Text += U'\0'; break;
      case '\\': o_Text += U'\\'; break;
      case '"': o_Text += U'"'; break;
      case 'u': o_Text += c_ReadHex(o_Line, n_Pos, 4, n_LineNo); break;
      case 'U': o_Text += c_ReadHex(o_Line, n_Pos, 8, n_LineNo); break;
      default: throw st_Fault{n_LineNo, std::string("unknown escape \\") + e};
      }
    }
  }
  if (!b_Any)
    throw st_Fault{n_LineNo, "an id needs a text"};
}

std::map<uint32_t, st_Entry> ao_Parse(std::istream& o_In)
{
  std::map<uint32_t, st_Entry> ao_Entries;
  std::string o_Line;
  size_t n_LineNo = 0;
  bool b_SawHeader = false;
  st_Entry* pso_Last = nullptr;
  while (std::getline(o_In, o_Line))
  {
    ++n_LineNo;
    if (!o_Line.empty() && o_Line.back() == '\r')
      o_Line.pop_back();
    if (n_LineNo == 1 && o_Line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      o_Line.erase(0, 3);
    const size_t n_First = o_Line.find_first_not_of(" \t");
    if (n_First == std::string::npos || o_Line[n_First] == '#')
      continue;
    if (!b_SawHeader)
    {
      if (o_Line != sqccz_Header)
        throw st_Fault{n_LineNo, std::string("the first line must be \"") + sqccz_Header + "\""};
      b_SawHeader = true;
      continue;
    }
    if (o_Line[n_First] == '"')
    {
      if (n_First == 0 || pso_Last == nullptr)
        throw st_Fault{n_LineNo, "a continuation line starts with blanks and follows an entry"};
      v_ReadQuoted(o_Line, n_First, pso_Last->o_Text, n_LineNo);
      continue;
    }
    if (n_First != 0)
      throw st_Fault{n_LineNo, "an entry starts at the beginning of the line"};
    size_t n_Pos = 0;
    uint64_t n_Id = 0;
    while (n_Pos < o_Line.size() && o_Line[n_Pos] >= '0' && o_Line[n_Pos] <= '9' && n_Id <= sn_MaxId)
      n_Id = n_Id * 10 + static_cast<uint64_t>(o_Line[n_Pos++] - '0');
    if (n_Pos == 0 || n_Id > sn_MaxId || (n_Pos < o_Line.size() && o_Line[n_Pos] != ' ' && o_Line[n_Pos] != '\t'))
      throw st_Fault{n_LineNo, "an entry starts with an id from 0 to 65535"};
    auto [it, b_New] = ao_Entries.try_emplace(static_cast<uint32_t>(n_Id));
    if (!b_New)
      throw st_Fault{n_LineNo, "id " + std::to_string(n_Id) + " already given on line " +
                                 std::to_string(it->second.n_Line)};
    it->second.n_Line = n_LineNo;
    v_ReadQuoted(o_Line, n_Pos, it->second.o_Text, n_LineNo);
    pso_Last = &it->second;
  }
  if (!b_SawHeader)
    throw st_Fault{n_LineNo, std::string("the first line must be \"") + sqccz_Header + "\""};
  return ao_Entries;
}

// A UTF-16 literal body: printable ASCII as is, everything else escaped so
// that no escape can swallow the character after it.
std::string o_Literal(const std::u32string& o_Text, size_t& n_Units)
{
  std::string o_Out;
  n_Units = 0;
  char ac_Buffer[16];
  for (char32_t c : o_Text)
  {
    n_Units += c >= 0x10000 ? 2 : 1;
    if (c == '"' || c == '\\')
    {
      o_Out += '\\';
      o_Out += static_cast<char>(c);
    }
    else if (c >= 0x20 && c < 0x7F)
      o_Out += static_cast<char>(c);
    else if (c < 0xA0)
    {
      // Three octal digits always: a longer run would not extend the escape.
      std::snprintf(ac_Buffer, sizeof ac_Buffer, "\\%03o", static_cast<unsigned>(c));
      o_Out += ac_Buffer;
    }
    else if (c < 0x10000)
    {
      std::snprintf(ac_Buffer, sizeof ac_Buffer, "\\u%04X", static_cast<unsigned>(c));
      o_Out += ac_Buffer;
    }
    else
    {
      std::snprintf(ac_Buffer, sizeof ac_Buffer, "\\U%08X", static_cast<unsigned>(c));
      o_Out += ac_Buffer;
    }
  }
  return o_Out;
}

std::string o_Generate(const std::map<uint32_t, st_Entry>& ao_Entries, const std::string& o_Source)
{
  std::ostringstream o_Out;
  std::string o_SourceLiteral;
  for (char c : o_Source)
  {
    if (c == '"' || c == '\\')
      o_SourceLiteral += '\\';
    o_SourceLiteral += c;
  }
  o_Out << "// Compiled by qlx-rc-strings from " << o_Source << "; do not edit.\n"
        << "#include \"Platform/Basis/Services/LoadString.h\"\n\nnamespace\n{\n";
  o_Out << "const st_StringTableEntry sao_Entries[] = {\n";
  for (const auto& [n_Id, o_Entry] : ao_Entries)
  {
    size_t n_Units = 0;
    const std::string o_Body = o_Literal(o_Entry.o_Text, n_Units);
    o_Out << "  {" << n_Id << ", " << n_Units << ", u\"" << o_Body << "\"},\n";
  }
  if (ao_Entries.empty())
    o_Out << "  {0, 0, nullptr},\n";  // keeps the array valid; the count below is 0
  o_Out << "};\n\n"
        << "const st_StringTable so_Table = {sao_Entries, " << ao_Entries.size() << ", \"" << o_SourceLiteral
        << "\"};\n\n"
        << "struct st_Registrar\n{\n"
        << "  st_Registrar() { CT_LoadString::sv_RegisterTable(&so_Table); }\n"
        << "  ~st_Registrar() { CT_LoadString::sv_UnregisterTable(&so_Table); }\n"
        << "  st_Registrar(const st_Registrar&) = delete;\n"
        << "  st_Registrar& operator=(const st_Registrar&) = delete;\n"
        << "} so_Registrar;\n"
        << "}  // namespace\n";
  return o_Out.str();
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::cerr << "usage: qlx-rc-strings <input.str> <output.cpp>\n";
    return 2;
  }
  std::ifstream o_In(argv[1], std::ios::binary);
  if (!o_In)
  {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::string o_Code;
  try
  {
    o_Code = o_Generate(ao_Parse(o_In), argv[1]);
  }
  catch (const st_Fault& o_Fault)
  {
    std::cerr << argv[1] << ":" << o_Fault.n_Line << ": " << o_Fault.o_What << "\n";
    return 1;
  }
  const std::string o_Temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream o_Out(o_Temp, std::ios::binary | std::ios::trunc);
    o_Out << o_Code;
    if (!o_Out.flush())
    {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(o_Temp.c_str(), argv[2]) != 0)
  {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
