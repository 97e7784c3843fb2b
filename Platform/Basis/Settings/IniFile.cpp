#include "Platform/Basis/Settings/IniFile.h"

#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Settings/SettingsFileInt.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CodePage.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace
{
enum class et_Encoding
{
  et_Ansi,
  et_Utf8,
  et_Utf16,
};

struct st_Line
{
  enum et_Kind
  {
    et_Other,    // blank, comment or unreadable
    et_Section,  // o_Name
    et_Key,      // o_Name, o_Value
  };

  std::string o_Bytes;  // as in the file, line end included
  et_Kind eo_Kind = et_Other;
  std::u16string o_Name;
  std::u16string o_Value;
};

bool sb_IsBlank(char16_t u)
{
  return u == ' ' || u == '\t' || u == '\r' || u == '\v' || u == '\f';
}

std::u16string_view so_Trim(std::u16string_view o_Text)
{
  while (!o_Text.empty() && sb_IsBlank(o_Text.front()))
    o_Text.remove_prefix(1);
  while (!o_Text.empty() && sb_IsBlank(o_Text.back()))
    o_Text.remove_suffix(1);
  return o_Text;
}

bool sb_SameName(std::u16string_view a, std::u16string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (CT_CharMappings::su_ToLower(a[i]) != CT_CharMappings::su_ToLower(b[i]))
      return false;
  return true;
}

void v_Classify(st_Line& o_Line, std::u16string_view o_Text)
{
  // Names and values travel as terminated texts: a NUL ends the line's content.
  o_Text = so_Trim(o_Text.substr(0, o_Text.find(u'\0')));
  if (o_Text.empty() || o_Text.front() == u';')
    return;
  if (o_Text.front() == u'[')
  {
    const size_t n_Close = o_Text.find(u']');
    o_Line.eo_Kind = st_Line::et_Section;
    o_Line.o_Name = so_Trim(o_Text.substr(1, n_Close == std::u16string_view::npos ? n_Close : n_Close - 1));
    return;
  }
  const size_t n_Equal = o_Text.find(u'=');
  const std::u16string_view o_Name = so_Trim(o_Text.substr(0, n_Equal));
  if (o_Name.empty())
    return;
  o_Line.eo_Kind = st_Line::et_Key;
  o_Line.o_Name = o_Name;
  if (n_Equal == std::u16string_view::npos)
    return;
  std::u16string_view o_Value = so_Trim(o_Text.substr(n_Equal + 1));
  if (o_Value.size() >= 2 && (o_Value.front() == u'"' || o_Value.front() == u'\'') && o_Value.back() == o_Value.front())
    o_Value = o_Value.substr(1, o_Value.size() - 2);
  o_Line.o_Value = o_Value;
}

// The encoding a file's first bytes announce, and the length of the mark.
et_Encoding seo_Encoding(std::string_view o_Bytes, std::string* po_Bom)
{
  if (o_Bytes.substr(0, 2) == "\xFF\xFE")
  {
    *po_Bom = "\xFF\xFE";
    return et_Encoding::et_Utf16;
  }
  if (o_Bytes.substr(0, 3) == "\xEF\xBB\xBF")
  {
    *po_Bom = "\xEF\xBB\xBF";
    return et_Encoding::et_Utf8;
  }
  po_Bom->clear();
  return et_Encoding::et_Ansi;
}

size_t sn_UnitSize(et_Encoding eo_Encoding)
{
  return eo_Encoding == et_Encoding::et_Utf16 ? 2 : 1;
}

// Cuts the text after the mark into lines, each with its line end, and calls
// f_Line(line, has a line end) for each until it returns false.
template <class F>
void sv_ForEachLine(std::string_view o_Rest, size_t n_Unit, F f_Line)
{
  while (!o_Rest.empty())
  {
    size_t n_End = 0;  // bytes of this line, its line end included
    while (n_End + n_Unit <= o_Rest.size() && !(o_Rest[n_End] == '\n' && (n_Unit == 1 || o_Rest[n_End + 1] == 0)))
      n_End += n_Unit;
    const bool b_HasEnd = n_End + n_Unit <= o_Rest.size();
    n_End = b_HasEnd ? n_End + n_Unit : o_Rest.size();
    if (!f_Line(o_Rest.substr(0, n_End), b_HasEnd))
      return;
    o_Rest.remove_prefix(n_End);
  }
}

// The text of a line without its line end.
std::u16string so_DecodeLine(std::string_view o_Bytes, et_Encoding eo_Encoding)
{
  std::u16string o_Text;
  if (eo_Encoding == et_Encoding::et_Utf16)
  {
    for (size_t i = 0; i + 1 < o_Bytes.size(); i += 2)
      o_Text += static_cast<char16_t>(static_cast<unsigned char>(o_Bytes[i]) |
                                      (static_cast<unsigned char>(o_Bytes[i + 1]) << 8));
  }
  else
    CT_CodePage::sb_ToUnicode(eo_Encoding == et_Encoding::et_Utf8 ? CT_CodePage::sn_Utf8 : 0, o_Bytes.data(),
                              o_Bytes.size(), o_Text);
  // Line end off: the classification must not see it.
  while (!o_Text.empty() && (o_Text.back() == u'\n' || o_Text.back() == u'\r'))
    o_Text.pop_back();
  return o_Text;
}

// Can the line be a section header: is its first unit after blanks '['?
// Other lines need not be decoded when only headers matter. Blanks and '['
// are the same bytes in every code page a file may be in.
bool sb_MayBeHeader(std::string_view o_Bytes, size_t n_Unit)
{
  for (size_t i = 0; i + n_Unit <= o_Bytes.size(); i += n_Unit)
  {
    if (n_Unit == 2 && o_Bytes[i + 1] != 0)
      return false;
    const char16_t u = static_cast<unsigned char>(o_Bytes[i]);
    if (u == u'[')
      return true;
    if (!sb_IsBlank(u))
      return false;
  }
  return false;
}

// Reads a file without keeping its lines: only the lines a read needs are
// decoded (the section headers, and the lines of the section asked for), so
// a read costs one pass over the bytes.
class CT_IniReader
{
public:
  // A missing file reads as empty; false when it exists but cannot be read.
  bool b_Load(const std::string& o_Path)
  {
    bool b_Missing = false;
    if (!CT_SettingsFile::sb_Read(o_Path, m_o_Bytes, &b_Missing))
      return false;
    std::string o_Bom;
    m_eo_Encoding = seo_Encoding(m_o_Bytes, &o_Bom);
    m_n_Bom = o_Bom.size();
    return true;
  }

  std::optional<std::u16string> o_GetValue(std::u16string_view o_Section, std::u16string_view o_Key) const
  {
    std::optional<std::u16string> o_Value;
    v_ScanSection(&o_Section, [&](const st_Line& o_Line) {
      if (o_Line.eo_Kind != st_Line::et_Key || !sb_SameName(o_Line.o_Name, o_Key))
        return true;
      o_Value = o_Line.o_Value;
      return false;
    });
    return o_Value;
  }

  // Section names (null section) or the key names of a section, each once
  // (case-blind, the first spelling), until their length with a terminator
  // each reaches n_Limit.
  std::vector<std::u16string> ao_ListNames(const std::optional<std::u16string_view>& o_Section, size_t n_Limit) const
  {
    std::vector<std::u16string> ao_Names;
    std::unordered_set<std::u16string> o_Seen;  // the names folded to lower case
    size_t n_Length = 0;
    const auto b_Take = [&](const st_Line& o_Line) {
      std::u16string o_Folded = o_Line.o_Name;
      for (char16_t& u : o_Folded)
        u = CT_CharMappings::su_ToLower(u);
      if (o_Seen.insert(std::move(o_Folded)).second)
      {
        ao_Names.push_back(o_Line.o_Name);
        n_Length += o_Line.o_Name.size() + 1;
      }
      return n_Length < n_Limit;
    };
    if (n_Limit == 0)
      return ao_Names;
    if (o_Section)
      v_ScanSection(&*o_Section,
                    [&](const st_Line& o_Line) { return o_Line.eo_Kind != st_Line::et_Key || b_Take(o_Line); });
    else
      v_ScanSection(nullptr,
                    [&](const st_Line& o_Line) { return o_Line.eo_Kind != st_Line::et_Section || b_Take(o_Line); });
    return ao_Names;
  }

private:
  // With a section: calls f_Line for each line of its first occurrence
  // after the header, until f_Line returns false. Without: for each
  // section header.
  template <class F>
  void v_ScanSection(const std::u16string_view* pco_Section, F f_Line) const
  {
    const size_t n_Unit = sn_UnitSize(m_eo_Encoding);
    bool b_Inside = false;
    sv_ForEachLine(std::string_view(m_o_Bytes).substr(m_n_Bom), n_Unit, [&](std::string_view o_Bytes, bool) {
      const bool b_MayBeHeader = sb_MayBeHeader(o_Bytes, n_Unit);
      if (!b_Inside && !b_MayBeHeader)
        return true;
      st_Line o_Line;
      v_Classify(o_Line, so_DecodeLine(o_Bytes, m_eo_Encoding));
      if (!pco_Section)
        return o_Line.eo_Kind != st_Line::et_Section || f_Line(o_Line);
      if (o_Line.eo_Kind == st_Line::et_Section)
      {
        if (b_Inside)
          return false;
        b_Inside = sb_SameName(o_Line.o_Name, *pco_Section);
        return true;
      }
      return !b_Inside || f_Line(o_Line);
    });
  }

  std::string m_o_Bytes;
  et_Encoding m_eo_Encoding = et_Encoding::et_Ansi;
  size_t m_n_Bom = 0;
};

// A profile file's lines and how to write new ones.
class CT_IniDocument
{
public:
  // Reads the file; a missing file is an empty document. False when it
  // exists but cannot be read.
  bool b_Load(const std::string& o_Path)
  {
    bool b_Missing = false;
    std::string o_Bytes;
    if (!CT_SettingsFile::sb_Read(o_Path, o_Bytes, &b_Missing))
      return false;
    v_Parse(o_Bytes);
    return true;
  }

  std::string o_Serialise() const
  {
    std::string o_Out = m_o_Bom;
    for (const st_Line& o_Line : m_ao_Lines)
      o_Out += o_Line.o_Bytes;
    return o_Out;
  }

  // Index of the first line of every section of the name (case-blind).
  std::vector<size_t> an_FindSections(std::u16string_view o_Section) const
  {
    std::vector<size_t> an_Found;
    for (size_t i = 0; i < m_ao_Lines.size(); ++i)
      if (m_ao_Lines[i].eo_Kind == st_Line::et_Section && sb_SameName(m_ao_Lines[i].o_Name, o_Section))
        an_Found.push_back(i);
    return an_Found;
  }

  // One past the last line of the section that starts at n_Header.
  size_t n_SectionEnd(size_t n_Header) const
  {
    size_t i = n_Header + 1;
    while (i < m_ao_Lines.size() && m_ao_Lines[i].eo_Kind != st_Line::et_Section)
      ++i;
    return i;
  }

  // The changes; each returns true when the document changed.
  bool b_DeleteSection(std::u16string_view o_Section)
  {
    const std::vector<size_t> an_Sections = an_FindSections(o_Section);
    for (auto it = an_Sections.rbegin(); it != an_Sections.rend(); ++it)
      m_ao_Lines.erase(m_ao_Lines.begin() + static_cast<ptrdiff_t>(*it),
                       m_ao_Lines.begin() + static_cast<ptrdiff_t>(n_SectionEnd(*it)));
    return !an_Sections.empty();
  }

  bool b_DeleteKey(std::u16string_view o_Section, std::u16string_view o_Key)
  {
    bool b_Changed = false;
    for (size_t i = 0; i < m_ao_Lines.size(); ++i)
    {
      if (m_ao_Lines[i].eo_Kind != st_Line::et_Section || !sb_SameName(m_ao_Lines[i].o_Name, o_Section))
        continue;
      for (size_t j = i + 1; j < m_ao_Lines.size() && m_ao_Lines[j].eo_Kind != st_Line::et_Section;)
      {
        if (m_ao_Lines[j].eo_Kind == st_Line::et_Key && sb_SameName(m_ao_Lines[j].o_Name, o_Key))
        {
          m_ao_Lines.erase(m_ao_Lines.begin() + static_cast<ptrdiff_t>(j));
          b_Changed = true;
        }
        else
          ++j;
      }
    }
    return b_Changed;
  }

  void v_SetValue(std::u16string_view o_Section, std::u16string_view o_Key, std::u16string_view o_Value)
  {
    const std::vector<size_t> an_Sections = an_FindSections(o_Section);
    if (an_Sections.empty())
    {
      v_EndLastLine();
      if (!m_ao_Lines.empty() && m_ao_Lines.back().eo_Kind != st_Line::et_Other)
        m_ao_Lines.push_back(o_MakeLine(u""));
      m_ao_Lines.push_back(o_MakeLine(u"[" + std::u16string(o_Section) + u"]"));
      m_ao_Lines.push_back(o_MakeLine(std::u16string(o_Key) + u"=" + std::u16string(o_Value)));
      return;
    }
    const size_t n_End = n_SectionEnd(an_Sections[0]);
    size_t n_After = an_Sections[0] + 1;  // after the section's last key
    for (size_t i = an_Sections[0] + 1; i < n_End; ++i)
    {
      st_Line& o_Line = m_ao_Lines[i];
      if (o_Line.eo_Kind != st_Line::et_Key)
        continue;
      if (sb_SameName(o_Line.o_Name, o_Key))
      {
        o_Line = o_MakeLine(o_Line.o_Name + u"=" + std::u16string(o_Value));
        return;
      }
      n_After = i + 1;
    }
    if (n_After == m_ao_Lines.size())
      v_EndLastLine();
    m_ao_Lines.insert(m_ao_Lines.begin() + static_cast<ptrdiff_t>(n_After),
                      o_MakeLine(std::u16string(o_Key) + u"=" + std::u16string(o_Value)));
  }

  // Re-encodes an 8-bit document as UTF-8 with a byte-order mark; true when
  // it changed.
  bool b_MakeUtf8()
  {
    if (m_eo_Encoding != et_Encoding::et_Ansi)
      return false;
    for (st_Line& o_Line : m_ao_Lines)
    {
      std::u16string o_Text;
      CT_CodePage::sb_ToUnicode(0, o_Line.o_Bytes.data(), o_Line.o_Bytes.size(), o_Text);
      o_Line.o_Bytes.clear();
      CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Line.o_Bytes);
    }
    m_eo_Encoding = et_Encoding::et_Utf8;
    m_o_Bom = "\xEF\xBB\xBF";
    return true;
  }

private:
  void v_Parse(const std::string& o_Bytes)
  {
    m_eo_Encoding = seo_Encoding(o_Bytes, &m_o_Bom);
    const size_t n_Unit = sn_UnitSize(m_eo_Encoding);
    bool b_SawLineEnd = false;
    sv_ForEachLine(std::string_view(o_Bytes).substr(m_o_Bom.size()), n_Unit,
                   [&](std::string_view o_Line, bool b_HasEnd) {
                     // The first line end tells the file's kind: CR LF or LF.
                     if (b_HasEnd && !b_SawLineEnd)
                     {
                       b_SawLineEnd = true;
                       const size_t n = o_Line.size();
                       m_b_CrLf = n >= 2 * n_Unit && o_Line[n - 2 * n_Unit] == '\r' &&
                                  (n_Unit == 1 || o_Line[n - 2 * n_Unit + 1] == 0);
                     }
                     st_Line o_Parsed;
                     o_Parsed.o_Bytes = o_Line;
                     v_Classify(o_Parsed, so_DecodeLine(o_Line, m_eo_Encoding));
                     m_ao_Lines.push_back(std::move(o_Parsed));
                     return true;
                   });
  }

  std::string so_Encode(std::u16string_view o_Text) const
  {
    std::string o_Bytes;
    if (m_eo_Encoding == et_Encoding::et_Utf16)
    {
      for (char16_t u : o_Text)
      {
        o_Bytes += static_cast<char>(u & 0xFF);
        o_Bytes += static_cast<char>(u >> 8);
      }
    }
    else
      CT_CodePage::sb_FromUnicode(m_eo_Encoding == et_Encoding::et_Utf8 ? CT_CodePage::sn_Utf8 : 0, o_Text.data(),
                                  o_Text.size(), o_Bytes);
    return o_Bytes;
  }

  st_Line o_MakeLine(std::u16string_view o_Text) const
  {
    st_Line o_Line;
    o_Line.o_Bytes = so_Encode(std::u16string(o_Text) + (m_b_CrLf ? u"\r\n" : u"\n"));
    v_Classify(o_Line, o_Text);
    return o_Line;
  }

  // Gives the last line its line end before a line is added after it.
  void v_EndLastLine()
  {
    if (m_ao_Lines.empty())
      return;
    std::string& o_Bytes = m_ao_Lines.back().o_Bytes;
    // A stray odd byte at the end of a UTF-16 file is no text (every read
    // leaves it out) and goes, so that what follows stays in step with the
    // units. Made a whole unit it would join the line's text: after a lone
    // CR it turned "x" into "x\r" and that character.
    if (m_eo_Encoding == et_Encoding::et_Utf16 && o_Bytes.size() % 2 != 0)
      o_Bytes.pop_back();
    const std::string o_End = so_Encode(u"\n");
    if (o_Bytes.size() < o_End.size() || o_Bytes.compare(o_Bytes.size() - o_End.size(), o_End.size(), o_End) != 0)
      o_Bytes += so_Encode(m_b_CrLf ? u"\r\n" : u"\n");
  }

  std::vector<st_Line> m_ao_Lines;
  et_Encoding m_eo_Encoding = et_Encoding::et_Ansi;
  std::string m_o_Bom;
  bool m_b_CrLf = true;
};

// A bare name ("quelix.ini") lies in the settings folder; a name with a
// folder part, in either separator or with a drive, names the file there,
// converted and found case-blind as every other file name.
bool sb_IsBareName(const std::string& o_File)
{
  return o_File.find_first_of("/\\") == std::string::npos && !(o_File.size() >= 2 && o_File[1] == ':');
}

std::string so_ResolvePath(const std::string& o_File)
{
  if (!sb_IsBareName(o_File))
    return CT_WinFile::so_Resolve(CT_WinFile::so_ToUtf8(CT_WinFile::so_ToSystemPath(CT_WinFile::so_FromUtf8(o_File))));
  return CT_SettingsFile::so_GetConfigFolder() + "/" + o_File;
}

std::optional<std::u16string> so_FromAnsi(const char* qccz_Text)
{
  if (qccz_Text == nullptr)
    return std::nullopt;
  std::u16string o_Text;
  CT_CodePage::sb_ToUnicode(0, qccz_Text, SIZE_MAX, o_Text);
  return o_Text;
}

std::optional<std::u16string> so_FromWide(const char16_t* qcuz_Text)
{
  if (qcuz_Text == nullptr)
    return std::nullopt;
  return std::u16string(qcuz_Text);
}

std::string so_PathFromWide(const char16_t* qcuz_File)
{
  std::string o_Path;
  if (qcuz_File != nullptr)
    CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, qcuz_File, SIZE_MAX, o_Path);
  return o_Path;
}

// What a read produces: one text or a list of names.
struct st_Result
{
  bool b_List = false;
  std::u16string o_Text;
  std::vector<std::u16string> ao_Names;
};

// A list stops once its names with their terminators reach n_Limit units:
// the rest could not go into the caller's buffer.
st_Result so_Read(const std::optional<std::u16string>& o_Section, const std::optional<std::u16string>& o_Key,
                  const std::optional<std::u16string>& o_Default, const std::string& o_File, size_t n_Limit)
{
  st_Result o_Result;
  CT_IniReader o_Document;
  const bool b_Loaded = !o_File.empty() && o_Document.b_Load(so_ResolvePath(o_File));
  if (!o_Section || !o_Key)
  {
    o_Result.b_List = true;
    if (b_Loaded)
      o_Result.ao_Names = o_Document.ao_ListNames(o_Section, n_Limit);
    return o_Result;
  }
  std::optional<std::u16string> o_Value;
  if (b_Loaded)
    o_Value = o_Document.o_GetValue(*o_Section, *o_Key);
  if (o_Value)
    o_Result.o_Text = *o_Value;
  else if (o_Default)
  {
    // The default loses its trailing blanks, as a value does.
    std::u16string_view o_Text = *o_Default;
    while (!o_Text.empty() && sb_IsBlank(o_Text.back()))
      o_Text.remove_suffix(1);
    o_Result.o_Text = o_Text;
  }
  return o_Result;
}

// Copies a result into the caller's buffer with the rules of IniFile.h.
template <class T>
uint32_t n_CopyOut(const std::basic_string<T>& o_Text, bool b_List, T* q_Buffer, uint32_t n_Size)
{
  if (q_Buffer == nullptr || n_Size == 0)
    return 0;
  if (!b_List)
  {
    const size_t n = std::min<size_t>(o_Text.size(), n_Size - 1);
    o_Text.copy(q_Buffer, n);
    q_Buffer[n] = T(0);
    return static_cast<uint32_t>(n);
  }
  // o_Text holds the names each followed by its terminator.
  if (o_Text.empty())
  {
    q_Buffer[0] = T(0);
    if (n_Size >= 2)
      q_Buffer[1] = T(0);
    return 0;
  }
  if (o_Text.size() + 1 <= n_Size)
  {
    o_Text.copy(q_Buffer, o_Text.size());
    q_Buffer[o_Text.size()] = T(0);
    return static_cast<uint32_t>(o_Text.size());
  }
  if (n_Size < 2)
  {
    q_Buffer[0] = T(0);
    return 0;
  }
  o_Text.copy(q_Buffer, n_Size - 2);
  q_Buffer[n_Size - 2] = T(0);
  q_Buffer[n_Size - 1] = T(0);
  return n_Size - 2;
}

std::u16string so_JoinList(const st_Result& o_Result)
{
  if (!o_Result.b_List)
    return o_Result.o_Text;
  std::u16string o_List;
  for (const std::u16string& o_Name : o_Result.ao_Names)
  {
    o_List += o_Name;
    o_List += u'\0';
  }
  return o_List;
}

uint32_t n_ParseInt(std::u16string_view o_Text)
{
  size_t i = 0;
  bool b_Negative = false;
  if (!o_Text.empty() && (o_Text[0] == u'-' || o_Text[0] == u'+'))
    b_Negative = o_Text[i++] == u'-';
  uint32_t n_Value = 0;
  for (; i < o_Text.size() && o_Text[i] >= u'0' && o_Text[i] <= u'9'; ++i)
    n_Value = n_Value * 10 + static_cast<uint32_t>(o_Text[i] - u'0');
  return b_Negative ? 0u - n_Value : n_Value;
}

uint32_t n_GetInt(const std::optional<std::u16string>& o_Section, const std::optional<std::u16string>& o_Key,
                  int32_t i_Default, const std::string& o_File)
{
  if (!o_Section || !o_Key || o_File.empty())
    return static_cast<uint32_t>(i_Default);
  CT_IniReader o_Document;
  if (!o_Document.b_Load(so_ResolvePath(o_File)))
    return static_cast<uint32_t>(i_Default);
  const std::optional<std::u16string> o_Value = o_Document.o_GetValue(*o_Section, *o_Key);
  if (!o_Value || o_Value->empty())
    return static_cast<uint32_t>(i_Default);
  return n_ParseInt(*o_Value);
}

bool b_Write(const std::optional<std::u16string>& o_Section, const std::optional<std::u16string>& o_Key,
             const std::optional<std::u16string>& o_Value, const std::string& o_File, bool b_Unicode = false)
{
  if (!o_Section)
    return !o_Key && !o_Value;
  if (o_File.empty())
    return false;
  const std::string o_Path = so_ResolvePath(o_File);
  const std::string o_Folder = CT_SettingsFile::so_GetFolder(o_Path);
  if (sb_IsBareName(o_File) && !CT_SettingsFile::sb_MakeFolders(o_Folder))
    return false;
  CT_FolderLock o_Lock(o_Folder);
  CT_IniDocument o_Document;
  if (!o_Document.b_Load(o_Path))
    return false;
  bool b_Changed = true;
  const bool b_Reencoded = b_Unicode && o_Document.b_MakeUtf8();
  if (!o_Key)
    b_Changed = o_Document.b_DeleteSection(*o_Section);
  else if (!o_Value)
    b_Changed = o_Document.b_DeleteKey(*o_Section, *o_Key);
  else
    o_Document.v_SetValue(*o_Section, *o_Key, *o_Value);
  if (!b_Changed && !b_Reencoded)
    return true;
  // The rename that puts a rewrite into place needs no write permission on
  // the file, so a file its owner made read-only is refused here.
  struct stat so_Stat;
  if (::stat(o_Path.c_str(), &so_Stat) == 0 &&
      CT_FileSystem::sb_IsReadOnlyMode(so_Stat.st_mode, so_Stat.st_uid, so_Stat.st_gid))
    return false;
  return CT_SettingsFile::sb_Replace(o_Path, o_Document.o_Serialise());
}
}  // namespace

uint32_t GetPrivateProfileStringW(const char16_t* qcuz_Section, const char16_t* qcuz_Key, const char16_t* qcuz_Default,
                                  char16_t* qu_Buffer, uint32_t n_Size, const char16_t* qcuz_File)
{
  const st_Result o_Result = so_Read(so_FromWide(qcuz_Section), so_FromWide(qcuz_Key), so_FromWide(qcuz_Default),
                                     so_PathFromWide(qcuz_File), qu_Buffer != nullptr ? n_Size : 0);
  return n_CopyOut(so_JoinList(o_Result), o_Result.b_List, qu_Buffer, n_Size);
}

uint32_t GetPrivateProfileStringA(const char* qccz_Section, const char* qccz_Key, const char* qccz_Default,
                                  char* qc_Buffer, uint32_t n_Size, const char* qccz_File)
{
  // A character of the list takes at least one byte in the code page, and a
  // surrogate pair (two units) may take one: twice the size always fills it.
  const st_Result o_Result =
    so_Read(so_FromAnsi(qccz_Section), so_FromAnsi(qccz_Key), so_FromAnsi(qccz_Default),
            qccz_File != nullptr ? qccz_File : "", qc_Buffer != nullptr ? size_t{n_Size} * 2 + 2 : 0);
  const std::u16string o_Text = so_JoinList(o_Result);
  std::string o_Ansi;
  CT_CodePage::sb_FromUnicode(0, o_Text.data(), o_Text.size(), o_Ansi);
  return n_CopyOut(o_Ansi, o_Result.b_List, qc_Buffer, n_Size);
}

uint32_t GetPrivateProfileIntW(const char16_t* qcuz_Section, const char16_t* qcuz_Key, int32_t i_Default,
                               const char16_t* qcuz_File)
{
  return n_GetInt(so_FromWide(qcuz_Section), so_FromWide(qcuz_Key), i_Default, so_PathFromWide(qcuz_File));
}

uint32_t GetPrivateProfileIntA(const char* qccz_Section, const char* qccz_Key, int32_t i_Default, const char* qccz_File)
{
  return n_GetInt(so_FromAnsi(qccz_Section), so_FromAnsi(qccz_Key), i_Default, qccz_File != nullptr ? qccz_File : "");
}

bool WritePrivateProfileStringW(const char16_t* qcuz_Section, const char16_t* qcuz_Key, const char16_t* qcuz_Value,
                                const char16_t* qcuz_File)
{
  return b_Write(so_FromWide(qcuz_Section), so_FromWide(qcuz_Key), so_FromWide(qcuz_Value), so_PathFromWide(qcuz_File));
}

bool WritePrivateProfileStringA(const char* qccz_Section, const char* qccz_Key, const char* qccz_Value,
                                const char* qccz_File)
{
  return b_Write(so_FromAnsi(qccz_Section), so_FromAnsi(qccz_Key), so_FromAnsi(qccz_Value),
                 qccz_File != nullptr ? qccz_File : "");
}

std::string so_GetProfilePath(const char16_t* qcuz_File)
{
  return so_ResolvePath(so_PathFromWide(qcuz_File));
}

bool WriteUnicodeProfileString(const char16_t* qcuz_Section, const char16_t* qcuz_Key, const char16_t* qcuz_Value,
                               const char16_t* qcuz_File)
{
  return b_Write(so_FromWide(qcuz_Section), so_FromWide(qcuz_Key), so_FromWide(qcuz_Value), so_PathFromWide(qcuz_File),
                 true);
}
