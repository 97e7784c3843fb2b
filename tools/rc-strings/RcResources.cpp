// qlx-rc: compiles a resource text file into a C++ source.
//
//   qlx-rc <input.rc> <output.cpp> [<output.d>]
//
// The input format and the compiled bytes are docs/formats/resources.md. The
// output defines each resource's bytes and an object that registers them with
// CT_Resources when the module that links it starts
// (Platform/Basis/Services/Resources.h); the optional third file lists the
// picture files read, for the build's dependencies. On a fault the program
// names the file, line and fault on standard error, writes nothing and exits
// with 1, so the build stops there.
#include "tools/rc-strings/RcText.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* sqccz_Header = "quelix-resources 1";
constexpr size_t sn_MaxNameLength = 255;
constexpr int sn_MaxMenuDepth = 8;

enum : uint8_t
{
  n_KindCursor = 1,
  n_KindBitmap = 2,
  n_KindIcon = 3,
  n_KindMenu = 4,
  n_KindDialog = 5,
  n_KindAccelerators = 9
};

struct st_Word
{
  std::string o_Plain;  // upper-cased, for words outside quotes
  std::u32string o_Quoted;
  bool b_Quoted = false;
};

struct st_Line
{
  size_t n_LineNo = 0;
  std::vector<st_Word> ao_Words;
};

struct st_Resource
{
  uint8_t n_Kind = 0;
  uint16_t n_Id = 0;
  std::string o_Name;  // upper-case; empty when numbered
  uint16_t n_Language = 0;
  std::vector<unsigned char> acb_Bytes;
};

std::string o_Upper(std::string o)
{
  for (char& c : o)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return o;
}

st_Line o_SplitLine(const std::string& o_Line, size_t n_LineNo)
{
  st_Line o_Out{n_LineNo, {}};
  size_t n_Pos = 0;
  while (true)
  {
    while (n_Pos < o_Line.size() && (o_Line[n_Pos] == ' ' || o_Line[n_Pos] == '\t'))
      ++n_Pos;
    if (n_Pos == o_Line.size())
      return o_Out;
    st_Word& ro = o_Out.ao_Words.emplace_back();
    if (o_Line[n_Pos] == '"')
    {
      ro.b_Quoted = true;
      n_Pos = n_ReadQuotedPart(o_Line, n_Pos, ro.o_Quoted, n_LineNo);
      if (n_Pos < o_Line.size() && o_Line[n_Pos] != ' ' && o_Line[n_Pos] != '\t')
        throw st_Fault{n_LineNo, "a blank must follow a quoted text"};
      continue;
    }
    const size_t n_End = o_Line.find_first_of(" \t\"", n_Pos);
    ro.o_Plain = o_Upper(o_Line.substr(n_Pos, n_End == std::string::npos ? std::string::npos : n_End - n_Pos));
    n_Pos = n_End == std::string::npos ? o_Line.size() : n_End;
  }
}

// The significant lines of the file, split into words, after the header.
std::vector<st_Line> ao_ReadLines(std::istream& o_In)
{
  std::vector<st_Line> ao_Lines;
  v_ForEachLine(o_In, sqccz_Header, [&](const std::string& o_Line, size_t n_LineNo, size_t) {
    ao_Lines.push_back(o_SplitLine(o_Line, n_LineNo));
  });
  return ao_Lines;
}

// Reads the words of one line in order, each checked for what it must be.
class CT_Words
{
public:
  explicit CT_Words(const st_Line& ro) : m_ro(ro) {}

  size_t n_Line() const { return m_ro.n_LineNo; }
  bool b_More() const { return m_n < m_ro.ao_Words.size(); }

  [[noreturn]] void v_Fault(const std::string& o_What) const { throw st_Fault{m_ro.n_LineNo, o_What}; }

  const st_Word& ro_Next(const char* qccz_What)
  {
    if (!b_More())
      v_Fault(std::string("missing ") + qccz_What);
    return m_ro.ao_Words[m_n++];
  }

  std::string o_Keyword(const char* qccz_What)
  {
    const st_Word& ro = ro_Next(qccz_What);
    if (ro.b_Quoted)
      v_Fault(std::string("expected ") + qccz_What + ", found a quoted text");
    return ro.o_Plain;
  }

  std::u32string o_Text(const char* qccz_What)
  {
    const st_Word& ro = ro_Next(qccz_What);
    if (!ro.b_Quoted)
      v_Fault(std::string(qccz_What) + " must be in double quotes");
    return ro.o_Quoted;
  }

  int64_t n_Number(const char* qccz_What, int64_t n_Min, int64_t n_Max)
  {
    return n_NumberOf(o_Keyword(qccz_What), qccz_What, n_Min, n_Max);
  }

  // A word already read (upper-cased) as a number in [n_Min, n_Max]:
  // decimal with an optional '-', or 0x hexadecimal.
  int64_t n_NumberOf(const std::string& o, const char* qccz_What, int64_t n_Min, int64_t n_Max) const
  {
    const bool b_Minus = !o.empty() && o[0] == '-';
    const bool b_Hex = o.size() > 2 && o[0] == '0' && o[1] == 'X';
    size_t i = b_Minus ? 1 : b_Hex ? 2 : 0;
    bool b_Ok = i < o.size();
    int64_t n = 0;
    for (; b_Ok && i < o.size(); ++i)
    {
      const char c = o[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : b_Hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      b_Ok = d >= 0 && n <= (int64_t{1} << 40);
      n = n * (b_Hex ? 16 : 10) + d;
    }
    if (b_Minus)
      n = -n;
    if (!b_Ok || n < n_Min || n > n_Max)
      v_Fault(std::string(qccz_What) + " must be a number from " + std::to_string(n_Min) + " to " +
              std::to_string(n_Max));
    return n;
  }

  void v_End() const
  {
    if (b_More())
      v_Fault("unexpected words at the end of the line");
  }

private:
  const st_Line& m_ro;
  size_t m_n = 0;
};

void v_U8(std::vector<unsigned char>& acb, uint32_t n)
{
  acb.push_back(static_cast<unsigned char>(n));
}
void v_U16(std::vector<unsigned char>& acb, uint32_t n)
{
  v_U8(acb, n & 0xFF);
  v_U8(acb, (n >> 8) & 0xFF);
}
void v_U32(std::vector<unsigned char>& acb, uint32_t n)
{
  v_U16(acb, n & 0xFFFF);
  v_U16(acb, n >> 16);
}
void v_Text(std::vector<unsigned char>& acb, const std::u32string& o, size_t n_LineNo)
{
  std::u16string o_Units;
  for (char32_t c : o)
  {
    if (c >= 0x10000)
    {
      o_Units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      o_Units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    else
      o_Units += static_cast<char16_t>(c);
  }
  if (o_Units.size() > 0xFFFF)
    throw st_Fault{n_LineNo, "text too long"};
  v_U16(acb, static_cast<uint32_t>(o_Units.size()));
  for (char16_t u : o_Units)
    v_U16(acb, u);
}
void v_Header(std::vector<unsigned char>& acb, uint8_t n_Kind)
{
  acb = {'Q', 'R', n_Kind, 1};
}

class CT_Compiler
{
public:
  CT_Compiler(std::vector<st_Line> ao_Lines, std::filesystem::path o_Folder)
    : m_aoLines(std::move(ao_Lines)), m_oFolder(std::move(o_Folder))
  {
  }

  void v_Compile()
  {
    while (m_nNext < m_aoLines.size())
    {
      CT_Words o(m_aoLines[m_nNext++]);
      const std::string o_Kind = o.o_Keyword("a resource kind");
      if (o_Kind == "LANGUAGE")
      {
        m_nLanguage = static_cast<uint16_t>(o.n_Number("the language id", 1, 0xFFFF));
        o.v_End();
        continue;
      }
      static const std::map<std::string, uint8_t> sao_Kinds = {
        {"DIALOG", n_KindDialog}, {"MENU", n_KindMenu}, {"ACCELERATORS", n_KindAccelerators},
        {"BITMAP", n_KindBitmap}, {"ICON", n_KindIcon}, {"CURSOR", n_KindCursor}};
      const auto it = sao_Kinds.find(o_Kind);
      if (it == sao_Kinds.end())
        o.v_Fault("unknown resource kind " + o_Kind);
      st_Resource& ro = m_aoResources.emplace_back();
      ro.n_Kind = it->second;
      ro.n_Language = m_nLanguage;
      v_ReadName(o, ro);
      v_Header(ro.acb_Bytes, ro.n_Kind);
      switch (ro.n_Kind)
      {
      case n_KindDialog:
        v_Dialog(o, ro.acb_Bytes);
        break;
      case n_KindMenu:
        o.v_End();
        v_MenuList(ro.acb_Bytes, 1, o.n_Line());
        break;
      case n_KindAccelerators:
        v_Accelerators(o, ro.acb_Bytes);
        break;
      default:
        v_Picture(o, ro);
        break;
      }
    }
  }

  const std::vector<st_Resource>& ao_Resources() const { return m_aoResources; }
  const std::vector<std::string>& ao_Files() const { return m_aoFiles; }

private:
  void v_ReadName(CT_Words& o, st_Resource& ro)
  {
    const std::string o_Name = o.o_Keyword("a name");
    if (!o_Name.empty() && o_Name[0] >= '0' && o_Name[0] <= '9')
    {
      ro.n_Id = static_cast<uint16_t>(o.n_NumberOf(o_Name, "a resource number", 1, 65535));
    }
    else
    {
      bool b_Ok = !o_Name.empty() && o_Name.size() <= sn_MaxNameLength;
      for (char c : o_Name)
        b_Ok = b_Ok && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
      if (!b_Ok)
        o.v_Fault("a name is a number from 1 to 65535 or letters, digits and _");
      ro.o_Name = o_Name;
    }
    std::string o_Key = std::to_string(ro.n_Kind);
    o_Key += ':';
    if (ro.o_Name.empty())
      o_Key.append(1, '#').append(std::to_string(ro.n_Id));
    else
      o_Key += ro.o_Name;
    o_Key.append(1, '@').append(std::to_string(ro.n_Language));
    const auto [it, b_New] = m_aoSeen.try_emplace(o_Key, o.n_Line());
    if (!b_New)
      o.v_Fault("name already given on line " + std::to_string(it->second));
  }

  // The next line of a block; a block's end of file is a fault of its first line.
  const st_Line& ro_BlockLine(size_t n_BlockLine)
  {
    if (m_nNext == m_aoLines.size())
      throw st_Fault{n_BlockLine, "END missing for the block starting here"};
    return m_aoLines[m_nNext++];
  }

  static bool b_IsEnd(const st_Line& ro)
  {
    return !ro.ao_Words.empty() && !ro.ao_Words[0].b_Quoted && ro.ao_Words[0].o_Plain == "END";
  }

  void v_Dialog(CT_Words& o, std::vector<unsigned char>& acb)
  {
    const size_t n_Line = o.n_Line();
    const int64_t n_X = o.n_Number("x", -32768, 32767), n_Y = o.n_Number("y", -32768, 32767);
    const int64_t n_Cx = o.n_Number("cx", 0, 32767), n_Cy = o.n_Number("cy", 0, 32767);
    o.v_End();
    uint32_t n_Style = 0, n_Points = 0;
    std::u32string o_Caption, o_Face;
    std::vector<unsigned char> acb_Controls;
    uint32_t n_Controls = 0;
    std::map<int64_t, size_t> ao_Ids;
    while (true)
    {
      const st_Line& ro_Line = ro_BlockLine(n_Line);
      if (b_IsEnd(ro_Line))
      {
        CT_Words o_End(ro_Line);
        o_End.ro_Next("END");
        o_End.v_End();
        break;
      }
      CT_Words w(ro_Line);
      const std::string o_Word = w.o_Keyword("a dialog statement");
      if (o_Word == "STYLE")
        n_Style = static_cast<uint32_t>(w.n_Number("the style", 0, 0xFFFFFFFF));
      else if (o_Word == "CAPTION")
        o_Caption = w.o_Text("the caption");
      else if (o_Word == "FONT")
      {
        n_Points = static_cast<uint32_t>(w.n_Number("the font size", 1, 255));
        o_Face = w.o_Text("the font face");
      }
      else if (o_Word == "CONTROL")
      {
        static const char* const sqcaz_Classes[] = {"BUTTON",
                                                    "EDIT",
                                                    "STATIC",
                                                    "LISTBOX",
                                                    "COMBOBOX",
                                                    "SCROLLBAR",
                                                    "msctls_trackbar32",
                                                    "msctls_progress32",
                                                    "msctls_updown32",
                                                    "SysListView32",
                                                    "SysTreeView32",
                                                    "SysTabControl32"};
        const std::string o_Class = w.o_Keyword("the control class");
        const char* qccz_Class = nullptr;
        for (const char* qcc : sqcaz_Classes)
          if (o_Upper(qcc) == o_Class)
            qccz_Class = qcc;
        if (qccz_Class == nullptr)
          w.v_Fault("unknown control class " + o_Class);
        const int64_t n_Id = w.n_Number("the control id", -1, 65534);
        const auto [it, b_New] = ao_Ids.try_emplace(n_Id, w.n_Line());
        if (!b_New && n_Id != -1)
          w.v_Fault("control id " + std::to_string(n_Id) + " already used on line " + std::to_string(it->second));
        const std::u32string o_Text = w.o_Text("the control text");
        const int64_t n_CStyle = w.n_Number("the control style", 0, 0xFFFFFFFF);
        const int64_t n_CX = w.n_Number("x", -32768, 32767), n_CY = w.n_Number("y", -32768, 32767);
        const int64_t n_CCx = w.n_Number("cx", 0, 32767), n_CCy = w.n_Number("cy", 0, 32767);
        v_Text(acb_Controls, std::u32string(qccz_Class, qccz_Class + std::char_traits<char>::length(qccz_Class)),
               w.n_Line());
        v_U16(acb_Controls, static_cast<uint32_t>(n_Id) & 0xFFFF);
        v_U32(acb_Controls, static_cast<uint32_t>(n_CStyle));
        for (int64_t n : {n_CX, n_CY, n_CCx, n_CCy})
          v_U16(acb_Controls, static_cast<uint32_t>(n) & 0xFFFF);
        v_Text(acb_Controls, o_Text, w.n_Line());
        if (++n_Controls > 0xFFFF)
          w.v_Fault("too many controls");
      }
      else
        w.v_Fault("unknown dialog statement " + o_Word);
      w.v_End();
    }
    v_U32(acb, n_Style);
    for (int64_t n : {n_X, n_Y, n_Cx, n_Cy})
      v_U16(acb, static_cast<uint32_t>(n) & 0xFFFF);
    v_U16(acb, n_Points);
    v_Text(acb, o_Caption, n_Line);
    v_Text(acb, o_Face, n_Line);
    v_U16(acb, n_Controls);
    acb.insert(acb.end(), acb_Controls.begin(), acb_Controls.end());
  }

  // The items up to the END that closes the list opened on n_OpenLine.
  void v_MenuList(std::vector<unsigned char>& acb, int n_Depth, size_t n_OpenLine)
  {
    if (n_Depth > sn_MaxMenuDepth)
      throw st_Fault{n_OpenLine, "menus nest at most " + std::to_string(sn_MaxMenuDepth) + " deep"};
    const size_t n_CountAt = acb.size();
    v_U16(acb, 0);
    uint32_t n_Count = 0;
    while (true)
    {
      const st_Line& ro_Line = ro_BlockLine(n_OpenLine);
      CT_Words w(ro_Line);
      const std::string o_Word = w.o_Keyword("a menu statement");
      if (o_Word == "END")
      {
        w.v_End();
        break;
      }
      uint32_t n_Flags = 0, n_Id = 0;
      std::u32string o_Text;
      if (o_Word == "POPUP")
        n_Flags = 0x0010, o_Text = w.o_Text("the pop-up text");
      else if (o_Word == "SEPARATOR")
        n_Flags = 0x0800;
      else if (o_Word == "ITEM")
      {
        n_Id = static_cast<uint32_t>(w.n_Number("the command id", 0, 65535));
        o_Text = w.o_Text("the item text");
        while (w.b_More())
        {
          const std::string o_Option = w.o_Keyword("an item option");
          if (o_Option == "GRAYED")
            n_Flags |= 0x0001;
          else if (o_Option == "CHECKED")
            n_Flags |= 0x0008;
          else
            w.v_Fault("unknown item option " + o_Option);
        }
      }
      else
        w.v_Fault("unknown menu statement " + o_Word);
      w.v_End();
      v_U16(acb, n_Flags);
      v_U16(acb, n_Id);
      v_Text(acb, o_Text, w.n_Line());
      if (n_Flags & 0x0010)
        v_MenuList(acb, n_Depth + 1, w.n_Line());
      if (++n_Count > 0xFFFF)
        w.v_Fault("too many items");
    }
    acb[n_CountAt] = static_cast<unsigned char>(n_Count & 0xFF);
    acb[n_CountAt + 1] = static_cast<unsigned char>(n_Count >> 8);
  }

  static uint32_t n_VirtualKey(const std::string& o)
  {
    static const std::map<std::string, uint32_t> sao_Keys = {
      {"BACK", 0x08},  {"TAB", 0x09},   {"RETURN", 0x0D}, {"ESCAPE", 0x1B}, {"SPACE", 0x20},
      {"PRIOR", 0x21}, {"NEXT", 0x22},  {"END", 0x23},    {"HOME", 0x24},   {"LEFT", 0x25},
      {"UP", 0x26},    {"RIGHT", 0x27}, {"DOWN", 0x28},   {"INSERT", 0x2D}, {"DELETE", 0x2E}};
    if (o.size() == 1 && ((o[0] >= 'A' && o[0] <= 'Z') || (o[0] >= '0' && o[0] <= '9')))
      return static_cast<unsigned char>(o[0]);
    if (o.size() >= 2 && o.size() <= 3 && o[0] == 'F' && o.find_first_not_of("0123456789", 1) == std::string::npos)
    {
      const int n = std::stoi(o.substr(1));
      return n >= 1 && n <= 24 ? static_cast<uint32_t>(0x70 + n - 1) : 0;
    }
    const auto it = sao_Keys.find(o);
    return it == sao_Keys.end() ? 0 : it->second;
  }

  void v_Accelerators(CT_Words& o, std::vector<unsigned char>& acb)
  {
    o.v_End();
    const size_t n_Line = o.n_Line();
    std::vector<unsigned char> acb_Entries;
    uint32_t n_Count = 0;
    while (true)
    {
      const st_Line& ro_Line = ro_BlockLine(n_Line);
      CT_Words w(ro_Line);
      const st_Word& ro_Key = w.ro_Next("a key");
      if (!ro_Key.b_Quoted && ro_Key.o_Plain == "END")
      {
        w.v_End();
        break;
      }
      uint32_t n_Flags = 0, n_Key = 0;
      if (ro_Key.b_Quoted)
      {
        if (ro_Key.o_Quoted.size() != 1 || ro_Key.o_Quoted[0] >= 0x10000 || ro_Key.o_Quoted[0] == 0)
          w.v_Fault("a character key is one character");
        n_Key = ro_Key.o_Quoted[0];
      }
      else if (ro_Key.o_Plain.compare(0, 3, "VK_") == 0)
      {
        n_Flags = 0x01;
        n_Key = n_VirtualKey(ro_Key.o_Plain.substr(3));
        if (n_Key == 0)
          w.v_Fault("unknown virtual key " + ro_Key.o_Plain);
      }
      else
      {
        n_Flags = 0x01;
        n_Key = static_cast<uint32_t>(w.n_NumberOf(ro_Key.o_Plain, "the key", 1, 254));
      }
      const uint32_t n_Command = static_cast<uint32_t>(w.n_Number("the command id", 0, 65535));
      while (w.b_More())
      {
        const std::string o_Option = w.o_Keyword("a modifier");
        n_Flags |= o_Option == "SHIFT" ? 0x04 : o_Option == "CTRL" ? 0x08 : o_Option == "ALT" ? 0x10 : 0;
        if (o_Option != "SHIFT" && o_Option != "CTRL" && o_Option != "ALT")
          w.v_Fault("unknown modifier " + o_Option);
      }
      v_U8(acb_Entries, n_Flags);
      v_U8(acb_Entries, 0);
      v_U16(acb_Entries, n_Key);
      v_U16(acb_Entries, n_Command);
      if (++n_Count > 0xFFFF)
        w.v_Fault("too many accelerators");
    }
    v_U16(acb, n_Count);
    acb.insert(acb.end(), acb_Entries.begin(), acb_Entries.end());
  }

  void v_Picture(CT_Words& o, st_Resource& ro)
  {
    const std::u32string o_File32 = o.o_Text("the picture file");
    std::string o_File;
    for (char32_t c : o_File32)
    {
      if (c >= 0x80)
        o.v_Fault("picture file names are ASCII");
      o_File += static_cast<char>(c);
    }
    if (ro.n_Kind == n_KindCursor)
    {
      v_U16(ro.acb_Bytes, static_cast<uint32_t>(o.n_Number("the hot spot x", 0, 255)));
      v_U16(ro.acb_Bytes, static_cast<uint32_t>(o.n_Number("the hot spot y", 0, 255)));
    }
    o.v_End();
    const std::filesystem::path o_Path = m_oFolder / o_File;
    std::ifstream o_In(o_Path, std::ios::binary);
    if (!o_In)
      o.v_Fault("cannot read picture file " + o_Path.string());
    const std::vector<unsigned char> acb_File((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
    static const unsigned char sacb_Png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool b_Png = acb_File.size() >= 8 && std::equal(sacb_Png, sacb_Png + 8, acb_File.begin());
    const bool b_Bmp = acb_File.size() >= 2 && acb_File[0] == 'B' && acb_File[1] == 'M';
    if (!b_Png && !b_Bmp)
      o.v_Fault("picture file is neither PNG nor BMP: " + o_Path.string());
    ro.acb_Bytes.insert(ro.acb_Bytes.end(), acb_File.begin(), acb_File.end());
    m_aoFiles.push_back(o_Path.string());
  }

  std::vector<st_Line> m_aoLines;
  size_t m_nNext = 0;
  std::filesystem::path m_oFolder;
  std::vector<st_Resource> m_aoResources;
  std::vector<std::string> m_aoFiles;
  std::map<std::string, size_t> m_aoSeen;
  uint16_t m_nLanguage = 0x0409;  // of the resources that follow
};

std::string o_Generate(const std::vector<st_Resource>& ao_Resources, const std::string& o_Source)
{
  std::ostringstream o_Out;
  o_Out << "// Compiled by qlx-rc from " << o_Source << "; do not edit.\n"
        << "#include \"Platform/Basis/Services/Resources.h\"\n\nnamespace\n{\n";
  for (size_t i = 0; i < ao_Resources.size(); ++i)
  {
    o_Out << "const unsigned char sacb_Resource" << i << "[] = {";
    const std::vector<unsigned char>& acb = ao_Resources[i].acb_Bytes;
    for (size_t j = 0; j < acb.size(); ++j)
      o_Out << (j % 24 == 0 ? "\n  " : "") << static_cast<unsigned>(acb[j]) << ",";
    o_Out << "\n};\n";
  }
  o_Out << "const st_ResourceEntry sao_Entries[] = {\n";
  for (size_t i = 0; i < ao_Resources.size(); ++i)
  {
    const st_Resource& ro = ao_Resources[i];
    o_Out << "  {" << unsigned{ro.n_Kind} << ", " << ro.n_Id << ", "
          << (ro.o_Name.empty() ? std::string("nullptr") : "\"" + ro.o_Name + "\"") << ", sacb_Resource" << i
          << ", sizeof sacb_Resource" << i << ", " << ro.n_Language << "},\n";
  }
  if (ao_Resources.empty())
    o_Out << "  {0, 0, nullptr, nullptr, 0, 0},\n";  // keeps the array valid; the count below is 0
  o_Out << "};\n\n"
        << "const st_ResourceTable so_Table = {sao_Entries, " << ao_Resources.size() << ", \"" << o_CppEscaped(o_Source)
        << "\"};\n\n"
        << "struct st_Registrar\n{\n"
        << "  st_Registrar() { CT_Resources::sv_RegisterTable(&so_Table); }\n"
        << "  ~st_Registrar() { CT_Resources::sv_UnregisterTable(&so_Table); }\n"
        << "  st_Registrar(const st_Registrar&) = delete;\n"
        << "  st_Registrar& operator=(const st_Registrar&) = delete;\n"
        << "} so_Registrar;\n"
        << "}  // namespace\n";
  return o_Out.str();
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3 && argc != 4)
  {
    std::cerr << "usage: qlx-rc <input.rc> <output.cpp> [<output.d>]\n";
    return 2;
  }
  std::ifstream o_In(argv[1], std::ios::binary);
  if (!o_In)
  {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::string o_Code, o_Depends;
  try
  {
    CT_Compiler o_Compiler(ao_ReadLines(o_In), std::filesystem::path(argv[1]).parent_path());
    o_Compiler.v_Compile();
    o_Code = o_Generate(o_Compiler.ao_Resources(), argv[1]);
    // The script itself first: a depfile without any input is read as
    // missing, which would compile the resources again on every build.
    o_Depends = std::string(argv[2]) + ": " + argv[1];
    for (const std::string& o_File : o_Compiler.ao_Files())
      o_Depends += " " + o_File;
    o_Depends += "\n";
  }
  catch (const st_Fault& o_Fault)
  {
    std::cerr << argv[1] << ":" << o_Fault.n_Line << ": " << o_Fault.o_What << "\n";
    return 1;
  }
  if (argc == 4 && i_WriteGenerated(argv[3], o_Depends) != 0)
    return 1;
  return i_WriteGenerated(argv[2], o_Code);
}
