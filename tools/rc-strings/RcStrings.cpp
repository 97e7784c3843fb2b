// qlx-rc-strings: compiles a string-table text file into a C++ source.
//
//   qlx-rc-strings <input.str> <output.cpp>
//
// The input format is docs/formats/string-table.md. The output defines the
// table and an object that registers it with CT_LoadString when the module
// that links it starts (Platform/Basis/Services/LoadString.h). On a fault in the
// input the program names the file, line and fault on standard error, writes
// nothing and exits with 1, so the build stops there.
#include "tools/rc-strings/RcText.h"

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

struct st_Entry
{
  std::u32string o_Text;
  size_t n_Line = 0;
};

std::map<uint32_t, st_Entry> ao_Parse(std::istream& o_In)
{
  std::map<uint32_t, st_Entry> ao_Entries;
  st_Entry* pso_Last = nullptr;
  v_ForEachLine(o_In, sqccz_Header, [&](const std::string& o_Line, size_t n_LineNo, size_t n_First) {
    if (o_Line[n_First] == '"')
    {
      if (n_First == 0 || pso_Last == nullptr)
        throw st_Fault{n_LineNo, "a continuation line starts with blanks and follows an entry"};
      v_ReadQuoted(o_Line, n_First, pso_Last->o_Text, n_LineNo);
      return;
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
      throw st_Fault{n_LineNo,
                     "id " + std::to_string(n_Id) + " already given on line " + std::to_string(it->second.n_Line)};
    it->second.n_Line = n_LineNo;
    v_ReadQuoted(o_Line, n_Pos, it->second.o_Text, n_LineNo);
    pso_Last = &it->second;
  });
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
  const std::string o_SourceLiteral = o_CppEscaped(o_Source);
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
  return i_WriteGenerated(argv[2], o_Code);
}
