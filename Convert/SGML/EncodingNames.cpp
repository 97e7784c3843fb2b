// Encoding names (EncodingNames.h).
#include "Convert/SGML/EncodingNames.h"

#include <algorithm>
#include <cstddef>

namespace
{
struct st_Name
{
  const char* qccz_Name;
  uint32_t n_Page;       // read in
  uint32_t n_WritePage;  // written in
};

// The first name of a page is the one written. ISO 8859-1 and US-ASCII are
// read as windows-1252 (as browsers read them: their bytes 0x80-0x9F are
// that page's characters in practice) and written as what they are.
constexpr st_Name saso_Names[] = {
  {"utf-8", 65001, 65001}, {"utf8", 65001, 65001},       {"shift_jis", 932, 932}, {"shift-jis", 932, 932},
  {"sjis", 932, 932},      {"x-sjis", 932, 932},         {"gb2312", 936, 936},    {"gbk", 936, 936},
  {"euc-kr", 949, 949},    {"ks_c_5601-1987", 949, 949}, {"big5", 950, 950},      {"iso-8859-1", 1252, 28591},
  {"latin1", 1252, 28591}, {"us-ascii", 1252, 20127},    {"ascii", 1252, 20127},
};

// The entry of a name (lower case), or null.
const st_Name* pcso_Find(const std::string& o_Lower)
{
  for (const st_Name& ro : saso_Names)
    if (o_Lower == ro.qccz_Name)
      return &ro;
  return nullptr;
}

char sc_Lower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char16_t sc_Lower16(char16_t c)
{
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The first place of the ASCII word in the text, case-blind, from n_From.
size_t sn_FindNoCase(std::u16string_view o_Text, std::string_view o_Word, size_t n_From)
{
  for (size_t n = n_From; n + o_Word.size() <= o_Text.size(); ++n)
    if (std::equal(o_Word.begin(), o_Word.end(), o_Text.begin() + static_cast<ptrdiff_t>(n),
                   [](char c, char16_t u) { return static_cast<char16_t>(c) == sc_Lower16(u); }))
      return n;
  return std::u16string_view::npos;
}
}  // namespace

uint32_t sn_Convert_CodePageOfName(std::string o_Name)
{
  std::transform(o_Name.begin(), o_Name.end(), o_Name.begin(), sc_Lower);
  if (const st_Name* pcso = pcso_Find(o_Name))
    return pcso->n_Page;
  const size_t n_Prefix = o_Name.rfind("windows-", 0) == 0 ? 8 : o_Name.rfind("cp", 0) == 0 ? 2 : 0;
  const std::string o_Digits = o_Name.substr(n_Prefix);
  if (n_Prefix == 0 || o_Digits.empty() || o_Digits.size() > 5 ||
      !std::all_of(o_Digits.begin(), o_Digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<uint32_t>(std::stoul(o_Digits));
}

uint32_t sn_Convert_WritePageOfName(std::string o_Name)
{
  std::transform(o_Name.begin(), o_Name.end(), o_Name.begin(), sc_Lower);
  const st_Name* pcso = pcso_Find(o_Name);
  return pcso ? pcso->n_WritePage : sn_Convert_CodePageOfName(o_Name);
}

std::string so_Convert_NameOfCodePage(uint32_t n_CodePage)
{
  if (n_CodePage == 1252)
    return "windows-1252";
  for (const st_Name& ro : saso_Names)
    if (ro.n_WritePage == n_CodePage)
      return ro.qccz_Name;
  return (n_CodePage >= 1250 && n_CodePage <= 1258 ? "windows-" : "cp") + std::to_string(n_CodePage);
}

namespace
{
// One tag (starting at its '<'), rewritten when it declares another page.
std::u16string so_DeclareInTag(std::u16string_view o_Tag, uint32_t n_CodePage, uint32_t* pn_Narrowed)
{
  size_t n_Key = std::u16string_view::npos;
  if (sn_FindNoCase(o_Tag, "<?xml", 0) == 0)
    n_Key = sn_FindNoCase(o_Tag, "encoding", 5);
  else if (sn_FindNoCase(o_Tag, "<meta", 0) == 0)
    n_Key = sn_FindNoCase(o_Tag, "charset", 5);
  if (n_Key == std::u16string_view::npos)
    return std::u16string(o_Tag);
  const size_t n_Equal = o_Tag.find_first_not_of(u" \t\r\n", n_Key + (o_Tag[1] == u'?' ? 8 : 7));
  if (n_Equal == std::u16string_view::npos || o_Tag[n_Equal] != u'=')
    return std::u16string(o_Tag);
  const size_t n_Start = o_Tag.find_first_not_of(u" \t\r\n\"'", n_Equal + 1);
  if (n_Start == std::u16string_view::npos)
    return std::u16string(o_Tag);
  size_t n_End = o_Tag.find_first_of(u" \t\r\n\"';>/?", n_Start);
  n_End = n_End == std::u16string_view::npos ? o_Tag.size() : n_End;
  std::string o_Declared;
  for (char16_t c : o_Tag.substr(n_Start, n_End - n_Start))
    o_Declared.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  const uint32_t n_Write = sn_Convert_WritePageOfName(o_Declared);
  if (n_Write == n_CodePage)
    return std::u16string(o_Tag);
  if (sn_Convert_CodePageOfName(o_Declared) == n_CodePage)
  {
    // Declared narrower than the page it is read as: the declaration
    // stays, and the caller that asks writes in it.
    if (pn_Narrowed)
      *pn_Narrowed = n_Write;
    return std::u16string(o_Tag);
  }
  const std::string o_Name = so_Convert_NameOfCodePage(n_CodePage);
  std::u16string o(o_Tag.substr(0, n_Start));
  o.append(o_Name.begin(), o_Name.end());
  o += o_Tag.substr(n_End);
  return o;
}
}  // namespace

std::u16string so_Convert_DeclareEncoding(std::u16string_view o_Material, uint32_t n_CodePage, uint32_t* pn_Narrowed)
{
  // The material may hold several tags (a writer of the working file may
  // join neighbouring tag groups): its leading run of tags, comments,
  // marked sections and white space is walked, and each declaring tag in
  // it is rewritten alone. The walk stops at anything else (the content of
  // a protected element, text), where a "<meta" is no tag.
  const std::u16string_view o = o_Material;
  std::u16string o_Out;
  size_t n_Done = 0;
  for (size_t n = 0; n < o.size();)
  {
    const char16_t c = o[n];
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f')
    {
      ++n;
      continue;
    }
    if (c != u'<')
      break;
    const std::u16string_view o_Close = o.substr(n, 4) == u"<!--" ? u"-->" : o.substr(n, 3) == u"<![" ? u"]]>" : u">";
    const size_t n_Close = o.find(o_Close, n + 1);
    if (n_Close == std::u16string_view::npos)
      break;
    size_t n_End = n_Close + o_Close.size();
    // A script's or style sheet's content is no markup (a "<meta" in it is
    // text): the walk goes on after its end tag, where the head's tags do.
    for (const std::string_view o_Raw : {"script", "style"})
    {
      const size_t n_Name = o_Raw.size();
      if (sn_FindNoCase(o.substr(n + 1, n_Name), o_Raw, 0) == 0 && n + 1 + n_Name < o.size() &&
          std::u16string_view(u" \t\r\n/>").find(o[n + 1 + n_Name]) != std::u16string_view::npos)
      {
        const size_t n_EndTag = sn_FindNoCase(o, std::string("</").append(o_Raw), n_End);
        const size_t n_EndClose = n_EndTag == std::u16string_view::npos ? n_EndTag : o.find(u'>', n_EndTag);
        n_End = n_EndClose == std::u16string_view::npos ? o.size() : n_EndClose + 1;
      }
    }
    const bool b_Meta = sn_FindNoCase(o.substr(n, 5), "<meta", 0) == 0 && n + 5 < o.size() &&
                        std::u16string_view(u" \t\r\n/>").find(o[n + 5]) != std::u16string_view::npos;
    if (b_Meta || sn_FindNoCase(o.substr(n, 5), "<?xml", 0) == 0)
    {
      o_Out += o.substr(n_Done, n - n_Done);
      o_Out += so_DeclareInTag(o.substr(n, n_End - n), n_CodePage, pn_Narrowed);
      n_Done = n_End;
    }
    n = n_End;
  }
  o_Out += o.substr(n_Done);
  return o_Out;
}
