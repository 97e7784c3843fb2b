// Markup settings and the DTD settings file reader (SGMLSettings.h).
//
// The file is read with the profile rules of Basis (IniFile.h): "[section]"
// headers and "key=value" lines, names compared case-blind, names and
// values trimmed of blanks, a value in a pair of quotes unquoted, ';'
// comments, only the first section of a name read and the first value of
// a key kept; the file is 8-bit in the system ANSI page unless it starts
// with a UTF-8 or UTF-16 byte-order mark. This reader checks the lines
// themselves too, so a line the profile calls would skip in silence is
// an error naming its line.
#include "Convert/Settings/SGMLSettings.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Text/CodePage.h"

#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{
using uview = std::u16string_view;

// Changes only the ASCII letters A to Z, so the result doesn't depend on a locale; a letter such
// as 'É' comes back unchanged and still differs from 'é' in a comparison.
char16_t sc_Lower(char16_t c)
{
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string so_Lower(uview o)
{
  std::u16string o_Out(o);
  for (char16_t& c : o_Out)
    c = sc_Lower(c);
  return o_Out;
}

// '\n' is left out because sb_Parse has already split the text on it. '\r' is in the list so that
// a line ending in CR LF loses its CR when it is trimmed.
bool sb_IsBlank(char16_t c)
{
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

uview so_Trim(uview o)
{
  while (!o.empty() && sb_IsBlank(o.front()))
    o.remove_prefix(1);
  while (!o.empty() && sb_IsBlank(o.back()))
    o.remove_suffix(1);
  return o;
}

// Takes off one pair of equal quotes. The size test keeps a lone quote character, which is both
// front and back of its text, from being taken for a pair. The caller trims before this call and
// not after it, so blanks inside the quotes survive: `" x "` gives a space, x and a space.
uview so_Unquote(uview o)
{
  if (o.size() >= 2 && (o.front() == u'"' || o.front() == u'\'') && o.back() == o.front())
    return o.substr(1, o.size() - 2);
  return o;
}

// The file's lines of one section, as the profile rules give them.
struct st_Entry
{
  std::u16string o_Key;  // as written
  std::u16string o_Value;
  unsigned n_Line = 0;
};

// The header's line number is kept so that an error about something absent from the section, such
// as a missing Version, can still point at a line.
struct st_Section
{
  unsigned n_Line = 0;
  std::vector<st_Entry> ao_Entries;  // first value of each key only
};

// The parsed file: sections by lower-case name, first section of a name only.
struct st_IniFile
{
  std::unordered_map<std::u16string, st_Section> o_Sections;
};

void sv_Fail(const std::string& o_File, unsigned n_Line, const char16_t* qcuz_Reason, uview o_Detail = {})
{
  const std::u16string o_Name = CT_WinFile::so_FromUtf8(o_File);
  // The detail is a view into a longer text and need not end in a null character, while the %s in
  // the format needs one; the copy supplies it and stays alive through the call.
  const std::u16string o_Detail16(o_Detail);
  CT_ErrorManager::spco_ErrorManager->v_SetError(CT_Convert_SGMLSettingsFunctions::sn_SettingsError,
                                                 u"DTD settings file %s, line %u: %s%s", o_Name.c_str(), n_Line,
                                                 qcuz_Reason, o_Detail16.c_str());
}

// The file's text in UTF-16 by its byte-order mark.
std::u16string so_Decode(const std::string& o_Bytes)
{
  std::u16string o_Text;
  // The mark itself is skipped in both marked forms. In the two-byte form the low byte comes
  // first, so 41 00 gives 0x0041, and an odd byte left at the end is dropped. The casts to uint8_t
  // keep a byte of 0x80 or more from being sign-extended into the high half.
  if (o_Bytes.size() >= 3 && o_Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o_Bytes.data() + 3, o_Bytes.size() - 3, o_Text);
  else if (o_Bytes.size() >= 2 && o_Bytes.compare(0, 2, "\xFF\xFE") == 0)
    for (size_t n = 2; n + 1 < o_Bytes.size(); n += 2)
      o_Text.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(o_Bytes[n]) | static_cast<uint8_t>(o_Bytes[n + 1]) << 8));
  else
    CT_CodePage::sb_ToUnicode(CT_CodePage::sn_AnsiCodePage, o_Bytes.data(), o_Bytes.size(), o_Text);
  return o_Text;
}

// Splits the text into sections; false with the error pending on a line
// that is neither blank, a comment, a header nor an entry of a section.
bool sb_Parse(const std::string& o_File, const std::u16string& o_Text, st_IniFile* pso_File)
{
  st_Section* pso_Section = nullptr;  // null: before the first header, or in a repeated section
  // Kept apart from pso_Section because a null pointer there has two meanings: before the first
  // header an entry is an error, while in a repeated section it is checked and then dropped.
  bool b_InSection = false;
  std::set<std::u16string> o_Keys;
  unsigned n_Line = 0;
  size_t n_Start = 0;
  // The comparison is <= so that a last line without '\n' needs no special case. After it n_Start
  // is size + 1 and the loop ends; a text that ends in '\n' just gives one more empty line, which
  // is skipped.
  while (n_Start <= o_Text.size())
  {
    size_t n_End = o_Text.find(u'\n', n_Start);
    if (n_End == std::u16string::npos)
      n_End = o_Text.size();
    ++n_Line;
    const uview o_Line = so_Trim(uview(o_Text).substr(n_Start, n_End - n_Start));
    n_Start = n_End + 1;
    // ';' opens a comment only as the first character after trimming; further along an entry it is
    // part of the name or value.
    if (o_Line.empty() || o_Line.front() == u';')
      continue;
    if (o_Line.front() == u'[')
    {
      // What follows the first ']' on a header line is ignored.
      const size_t n_Close = o_Line.find(u']');
      if (n_Close == uview::npos)
        return sv_Fail(o_File, n_Line, u"a section header without ']'"), false;
      const std::u16string o_Name = so_Lower(so_Trim(o_Line.substr(1, n_Close - 1)));
      if (o_Name.empty())
        return sv_Fail(o_File, n_Line, u"a section header without a name"), false;
      b_InSection = true;
      // Keys are unique within a section, so the set starts afresh at each header.
      o_Keys.clear();
      // try_emplace leaves an existing section untouched, and b_New is then false, which is how
      // the first section of a name wins. The pointer kept here stays valid while other sections
      // are added, since unordered_map doesn't move its elements when it grows.
      const auto [it, b_New] = pso_File->o_Sections.try_emplace(o_Name);
      pso_Section = b_New ? &it->second : nullptr;
      if (b_New)
        it->second.n_Line = n_Line;
      continue;
    }
    // The first '=' divides the line, so a value may hold more of them: "a=b=c" gives the name "a"
    // and the value "b=c".
    const size_t n_Equal = o_Line.find(u'=');
    if (n_Equal == uview::npos)
      return sv_Fail(o_File, n_Line, u"no '=' in the line"), false;
    const uview o_Key = so_Trim(o_Line.substr(0, n_Equal));
    if (o_Key.empty())
      return sv_Fail(o_File, n_Line, u"no name before '='"), false;
    if (!b_InSection)
      return sv_Fail(o_File, n_Line, u"an entry before the first section"), false;
    // With pso_Section null the entry is dropped, though its form has been checked above. insert()
    // reports false for a name already seen in this section, compared in lower case, so the first
    // value stays.
    if (pso_Section && o_Keys.insert(so_Lower(o_Key)).second)
      pso_Section->ao_Entries.push_back(
        {std::u16string(o_Key), std::u16string(so_Unquote(so_Trim(o_Line.substr(n_Equal + 1)))), n_Line});
  }
  return true;
}

// The folder of the running program, with a trailing '/'.
std::string so_ProgramFolder()
{
  char ac[4096];
  const ssize_t n = readlink("/proc/self/exe", ac, sizeof ac - 1);
  // readlink writes no terminating null, so the string below is built from the returned length. On
  // failure the folder is empty and a bare name goes on without one.
  if (n <= 0)
    return {};
  const std::string o(ac, static_cast<size_t>(n));
  return o.substr(0, o.rfind('/') + 1);
}

// Gives the resolved path through po_Path, which the caller uses in later error messages, and the
// parsed sections through pso_File. A null or empty name fails like a file that can't be opened.
bool sb_ReadFile(const char* qccz_File, std::string* po_Path, st_IniFile* pso_File)
{
  std::string o_Name = qccz_File ? qccz_File : "";
  // Either kind of slash makes the name a path and keeps it out of the program's folder. An empty
  // name is left empty here so that the test below still catches it, rather than turning into the
  // folder itself.
  if (o_Name.find_first_of("/\\") == std::string::npos && !o_Name.empty())
    o_Name = so_ProgramFolder() + o_Name;
  *po_Path = CT_WinFile::so_Resolve(o_Name);
  std::ifstream o_In(*po_Path, std::ios::binary);
  if (o_Name.empty() || !o_In)
    return sv_Fail(o_Name, 0, u"the file cannot be opened"), false;
  const std::string o_Bytes{std::istreambuf_iterator<char>(o_In), std::istreambuf_iterator<char>()};
  return sb_Parse(*po_Path, so_Decode(o_Bytes), pso_File);
}

// The name must be given in lower case, because sb_Parse stores the sections under lower-case
// names. Null means that the file has no such section; each caller decides whether that is an
// error.
const st_Section* pcso_Section(const st_IniFile& ro_File, const char16_t* qcuz_Name)
{
  const auto it = ro_File.o_Sections.find(qcuz_Name);
  return it == ro_File.o_Sections.end() ? nullptr : &it->second;
}

// "#N" or "#xH" gives that character; any other value is the text itself.
bool sb_EntityText(uview o_Value, std::u16string* po_Text)
{
  if (o_Value.empty())
    return false;
  // A lone "#" is ordinary text. A longer value starting with '#' must be a valid number, or the
  // entity is refused.
  if (o_Value.front() != u'#' || o_Value.size() == 1)
  {
    *po_Text = o_Value;
    return true;
  }
  const bool b_Hex = o_Value[1] == u'x' || o_Value[1] == u'X';
  const uview o_Digits = o_Value.substr(b_Hex ? 2 : 1);
  // Eight digits are the most that can't overflow 32 bits in either base: FFFFFFFF just fits, and
  // so does 99999999. The range check after the loop can therefore trust n_Code.
  if (o_Digits.empty() || o_Digits.size() > 8)
    return false;
  uint32_t n_Code = 0;
  for (char16_t c : o_Digits)
  {
    const int i = c >= u'0' && c <= u'9'                                ? c - u'0'
                  : b_Hex && sc_Lower(c) >= u'a' && sc_Lower(c) <= u'f' ? sc_Lower(c) - u'a' + 10
                                                                        : -1;
    if (i < 0)
      return false;
    n_Code = n_Code * (b_Hex ? 16 : 10) + static_cast<uint32_t>(i);
  }
  // Refuses zero, values past the end of Unicode and the surrogate range, whose values are no
  // characters by themselves.
  if (n_Code == 0 || n_Code > 0x10FFFF || (n_Code >= 0xD800 && n_Code <= 0xDFFF))
    return false;
  po_Text->clear();
  // A character above 0xFFFF takes two UTF-16 units. For "#x1F600" the offset is 0xF600: its upper
  // bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
  if (n_Code >= 0x10000)
  {
    po_Text->push_back(static_cast<char16_t>(0xD800 + ((n_Code - 0x10000) >> 10)));
    po_Text->push_back(static_cast<char16_t>(0xDC00 + ((n_Code - 0x10000) & 0x3FF)));
  }
  else
    po_Text->push_back(static_cast<char16_t>(n_Code));
  return true;
}

// "RRGGBB" in hexadecimal.
bool sb_Colour(uview o_Value, uint32_t* pn_Colour)
{
  // With exactly six digits the value fits in 24 bits, so "0080FF" gives 0x0080FF. The output is
  // written only on success, so a bad value leaves the earlier colour in place.
  if (o_Value.size() != 6)
    return false;
  uint32_t n = 0;
  for (char16_t c : o_Value)
  {
    const char16_t cl = sc_Lower(c);
    const int i = cl >= u'0' && cl <= u'9' ? cl - u'0' : cl >= u'a' && cl <= u'f' ? cl - u'a' + 10 : -1;
    if (i < 0)
      return false;
    n = n << 4 | static_cast<uint32_t>(i);
  }
  *pn_Colour = n;
  return true;
}

// Runs for each settings file, so a second file needs its own [Settings] section with a Version
// too. Without a Markup key and with i_DTDType 0, the markup stays as pco_Reader already had it.
bool sb_ApplySettings(const std::string& o_Path, const st_IniFile& ro_File, int32_t i_DTDType, bool b_Strict,
                      CT_Convert_ReaderSettings* pco_Reader)
{
  const st_Section* pcso = pcso_Section(ro_File, u"settings");
  if (!pcso)
    return sv_Fail(o_Path, 0, u"no [Settings] section"), false;
  bool b_Version = false;
  for (const st_Entry& ro : pcso->ao_Entries)
  {
    const std::u16string o_Key = so_Lower(ro.o_Key);
    if (o_Key == u"version")
    {
      if (ro.o_Value.empty())
        return sv_Fail(o_Path, ro.n_Line, u"an empty Version"), false;
      pco_Reader->v_SetVersion(ro.o_Value);
      b_Version = true;
    }
    else if (o_Key == u"markup")
    {
      const std::u16string o_Markup = so_Lower(ro.o_Value);
      if (o_Markup == u"html")
        pco_Reader->v_SetMarkup(et_Convert_Markup::es_HTML);
      else if (o_Markup == u"sgml")
        pco_Reader->v_SetMarkup(et_Convert_Markup::es_SGML);
      else if (o_Markup == u"xml")
        pco_Reader->v_SetMarkup(et_Convert_Markup::es_XML);
      else
        return sv_Fail(o_Path, ro.n_Line, u"unknown Markup ", ro.o_Value), false;
    }
    else if (b_Strict)
      return sv_Fail(o_Path, ro.n_Line, u"unknown key ", ro.o_Key), false;
  }
  if (!b_Version)
    return sv_Fail(o_Path, pcso->n_Line, u"no Version in [Settings]"), false;
  // Comes after the entries so that an imposed type overrides the file's Markup. That key's value
  // must still be a known one, since the loop above has already checked it.
  if (i_DTDType == CT_Convert_SGMLSettingsFunctions::es_DTDHTML)
    pco_Reader->v_SetMarkup(et_Convert_Markup::es_HTML);
  else if (i_DTDType == CT_Convert_SGMLSettingsFunctions::es_DTDSGML)
    pco_Reader->v_SetMarkup(et_Convert_Markup::es_SGML);
  else if (i_DTDType == CT_Convert_SGMLSettingsFunctions::es_DTDXML)
    pco_Reader->v_SetMarkup(et_Convert_Markup::es_XML);
  return true;
}

// Only the entry names count here; their values are not looked at. sb_Parse still requires the '='
// on each line.
void sv_ApplyClasses(const st_IniFile& ro_File, CT_Convert_ReaderSettings* pco_Reader)
{
  // The order matters for an element listed in more than one section: each v_SetClass replaces the
  // one before, so a name under both [External] and [PreserveSpace] ends as es_PreserveSpace.
  static const struct
  {
    const char16_t* qcuz_Section;
    et_Convert_ElementClass eo_Class;
  } aso[] = {{u"external", et_Convert_ElementClass::es_External},
             {u"internal", et_Convert_ElementClass::es_Internal},
             {u"protected", et_Convert_ElementClass::es_Protected},
             {u"preservespace", et_Convert_ElementClass::es_PreserveSpace}};
  for (const auto& ro_Class : aso)
    if (const st_Section* pcso = pcso_Section(ro_File, ro_Class.qcuz_Section))
      for (const st_Entry& ro : pcso->ao_Entries)
        pco_Reader->v_SetClass(ro.o_Key, ro_Class.eo_Class);
}

// The section may be absent. An entry with an empty value is an error, because sb_EntityText
// refuses it.
bool sb_ApplyEntities(const std::string& o_Path, const st_IniFile& ro_File, CT_Convert_ReaderSettings* pco_Reader)
{
  if (const st_Section* pcso = pcso_Section(ro_File, u"entities"))
    for (const st_Entry& ro : pcso->ao_Entries)
    {
      std::u16string o_Text;
      if (!sb_EntityText(ro.o_Value, &o_Text))
        return sv_Fail(o_Path, ro.n_Line, u"not an entity's text: ", ro.o_Value), false;
      pco_Reader->v_SetEntity(ro.o_Key, std::move(o_Text));
    }
  return true;
}

bool sb_ApplyTagFormat(const std::string& o_Path, const st_IniFile& ro_File, bool b_Strict, CT_3StTagFormat* pco_Format)
{
  const st_Section* pcso = pcso_Section(ro_File, u"tagformat");
  if (!pcso)
    return true;
  for (const st_Entry& ro : pcso->ao_Entries)
  {
    const std::u16string o_Key = so_Lower(ro.o_Key);
    // Points at the look to change inside pco_Format, or is null when the key is no colour key;
    // "face" and unknown keys are then told apart below. The text's face has no key here and is
    // left as it was.
    st_Convert_TagLook* pso = o_Key == u"externalcolor"   ? &pco_Format->ro_External()
                              : o_Key == u"internalcolor" ? &pco_Format->ro_Internal()
                              : o_Key == u"textcolor"     ? &pco_Format->ro_Text()
                                                          : nullptr;
    if (pso)
    {
      if (!sb_Colour(ro.o_Value, &pso->n_Colour))
        return sv_Fail(o_Path, ro.n_Line, u"not a colour RRGGBB: ", ro.o_Value), false;
    }
    else if (o_Key == u"face")
      pco_Format->v_SetFace(ro.o_Value, CT_3StTagFormat::es_External | CT_3StTagFormat::es_Internal);
    else if (b_Strict)
      return sv_Fail(o_Path, ro.n_Line, u"unknown key ", ro.o_Key), false;
  }
  return true;
}
}  // namespace

et_Convert_ElementClass CT_Convert_ReaderSettings::eo_GetClass(std::u16string_view o_Element) const
{
  const auto it = m_o_Classes.find(o_Key(o_Element));
  return it == m_o_Classes.end() ? et_Convert_ElementClass::es_External : it->second;
}

// The key is formed with the markup in force at this moment, and v_SetMarkup doesn't rework stored
// keys. The markup must therefore be set first: "P" is stored as "p" under HTML but as "P" under
// XML.
void CT_Convert_ReaderSettings::v_SetClass(std::u16string_view o_Element, et_Convert_ElementClass eo_Class)
{
  m_o_Classes[o_Key(o_Element)] = eo_Class;
}

// Entity names are matched exactly in every markup, unlike element names, so this doesn't go
// through o_Key. The pointer refers to the stored text: a later v_SetEntity for the same name
// changes what it shows.
const std::u16string* CT_Convert_ReaderSettings::pco_GetEntity(std::u16string_view o_Name) const
{
  const auto it = m_o_Entities.find(std::u16string(o_Name));
  return it == m_o_Entities.end() ? nullptr : &it->second;
}

void CT_Convert_ReaderSettings::v_SetEntity(std::u16string_view o_Name, std::u16string o_Text)
{
  m_o_Entities[std::u16string(o_Name)] = std::move(o_Text);
}

std::u16string CT_Convert_ReaderSettings::o_Key(std::u16string_view o_Name) const
{
  return m_eo_Markup == et_Convert_Markup::es_XML ? std::u16string(o_Name) : so_Lower(o_Name);
}

// The text look is not set here and keeps colour 0 and an empty face.
CT_3StTagFormat::CT_3StTagFormat()
{
  // The colours of the default style sheet's tag styles.
  m_so_External.n_Colour = 0x808080;
  m_so_Internal.n_Colour = 0xFF0000;
}

// The selector's bits are tested one by one, so one call can set several kinds; kinds not named
// keep their face.
void CT_3StTagFormat::v_SetFace(std::u16string_view o_Face, uint32_t n_Which)
{
  if (n_Which & es_Text)
    m_so_Text.o_Face = o_Face;
  if (n_Which & es_Internal)
    m_so_Internal.o_Face = o_Face;
  if (n_Which & es_External)
    m_so_External.o_Face = o_Face;
}

// Everything is collected in o_New and moved to the caller's object at the end, so a failure
// halfway never leaves it with part of a file.
bool CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(CT_Convert_SGMLSettings* pco_Settings,
                                                             const char* qccz_File, int32_t i_DTDType,
                                                             const char* qccz_SecondFile, int32_t b_Entities,
                                                             int32_t b_TagFormat, int32_t b_Strict)
{
  CT_Convert_SGMLSettings o_New;
  for (const char* qccz : {qccz_File, qccz_SecondFile})
  {
    // Only a null second file ends the loop quietly. A null first file goes on to sb_ReadFile,
    // which reports it as an error.
    if (qccz != qccz_File && !qccz)
      break;
    std::string o_Path;
    st_IniFile so_File;
    if (!sb_ReadFile(qccz, &o_Path, &so_File) ||
        !sb_ApplySettings(o_Path, so_File, i_DTDType, b_Strict != 0, &o_New.ro_GetReaderSettings()))
      break;
    // The markup is known before the names are keyed.
    sv_ApplyClasses(so_File, &o_New.ro_GetReaderSettings());
    // Sections that aren't asked for are not examined, so a bad colour in [TagFormat] is no error
    // while b_TagFormat is 0.
    if ((b_Entities && !sb_ApplyEntities(o_Path, so_File, &o_New.ro_GetReaderSettings())) ||
        (b_TagFormat && !sb_ApplyTagFormat(o_Path, so_File, b_Strict != 0, &o_New.ro_GetTagFormat())))
      break;
    // The settings carry the first file's path even when a second one adds to them.
    if (qccz == qccz_File)
      o_New.v_SetFileName(o_Path);
  }
  // The loop is left by break on failure as well as on normal ends, and the pending error is what
  // tells them apart. A new step that can fail must therefore set an error before it breaks. An
  // error already pending at the call also leads here, so the caller should start with none.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    *pco_Settings = CT_Convert_SGMLSettings();
    return false;
  }
  *pco_Settings = std::move(o_New);
  return true;
}
