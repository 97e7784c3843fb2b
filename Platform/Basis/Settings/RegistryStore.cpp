/*
 * Keeps the registry in memory as an ordered map from case-folded key path to key data, and
 * converts that map to and from its text form. v_Parse splits each line into tokens and feeds them
 * through b_CreateKey and b_SetValue, the same calls that serve later changes, while o_Write walks
 * the map and picks for each value the most readable form that loses no byte. Look-ups fold the
 * path or name first, so the map order and the folding must stay in step. Nothing here opens a
 * file or takes a lock, so callers have to do both, and pointers handed out last only until the
 * store changes.
 */
#include "Platform/Basis/Settings/RegistryStoreInt.h"

#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Text/HexDigit.h"

#include <unicode/utf8.h>

#include <charconv>

namespace
{
// These names count as existing keys even when the map has no entry for them.
constexpr std::u16string_view sao_Roots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                             u"HKEY_USERS"};
// The version number follows the final blank directly, so the blank is part of what v_Parse
// matches.
constexpr std::string_view so_Header = "Quelix registry ";

bool sb_IsString(uint32_t n_Type)
{
  // REG_SZ and REG_EXPAND_SZ. REG_MULTI_SZ is left out because it has terminators inside its data,
  // which the quoted form does not carry; it is written as hex.
  return n_Type == 1 || n_Type == 2;
}

// ---- Quoted text: UTF-8 with the escapes \\ \" \n \r \t and \uXXXX.

void v_AppendQuoted(std::string& o_Out, std::u16string_view o_Text)
{
  static constexpr char sac_Hex[] = "0123456789ABCDEF";
  o_Out += '"';
  // Runs of units that need no escape go out as UTF-8 in one conversion.
  size_t n_Run = 0;
  // Writes the pending run, from n_Run up to but not including n_End; an empty run adds nothing of
  // its own.
  const auto v_Flush = [&](size_t n_End) {
    CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data() + n_Run, n_End - n_Run, o_Out);
  };
  for (size_t i = 0; i < o_Text.size(); ++i)
  {
    const char16_t u = o_Text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < o_Text.size() && o_Text[i + 1] >= 0xDC00 && o_Text[i + 1] < 0xE000)
    {
      ++i;  // a surrogate pair is one character of the run
      continue;
    }
    const bool b_Plain = u != '\\' && u != '"' && u >= 0x20 && u != 0x7F && (u < 0xD800 || u >= 0xE000);
    if (b_Plain)
      continue;
    v_Flush(i);
    // The next run starts after the escaped unit, otherwise that unit would be written twice.
    n_Run = i + 1;
    if (u == '\\' || u == '"')
    {
      o_Out += '\\';
      o_Out += static_cast<char>(u);
    }
    else if (u == '\n')
      o_Out += "\\n";
    else if (u == '\r')
      o_Out += "\\r";
    else if (u == '\t')
      o_Out += "\\t";
    else
    {
      o_Out += "\\u";
      for (int n_Shift = 12; n_Shift >= 0; n_Shift -= 4)
        o_Out += sac_Hex[(u >> n_Shift) & 0xF];
    }
  }
  v_Flush(o_Text.size());
  o_Out += '"';
}

// Reads one UTF-8 character at o_Text[n_Pos]; false for a malformed one
// (overlong forms, surrogates and values past U+10FFFF included).
bool b_ReadUtf8(std::string_view o_Text, size_t& n_Pos, uint32_t& n_Char)
{
  UChar32 i_Char = 0;
  // U8_NEXT moves n_Pos past the character and sets a negative value for a malformed one. n_Pos
  // has moved in that case too, so a caller cannot retry from it.
  U8_NEXT(o_Text.data(), n_Pos, o_Text.size(), i_Char);
  if (i_Char < 0)
    return false;
  n_Char = static_cast<uint32_t>(i_Char);
  return true;
}

// One token of a line: a quoted text (decoded) or a bare word.
struct st_Token
{
  bool b_Quoted = false;
  std::u16string o_Text;
  // A view into the line being parsed, so a token must not outlive the text given to v_Parse.
  // Quoted text is decoded and therefore owns its copy.
  std::string_view o_Word;
};

// Splits a line into tokens; false when a quoted text is malformed.
bool b_Tokenise(std::string_view o_Line, std::vector<st_Token>& ao_Tokens)
{
  size_t n_Pos = 0;
  while (true)
  {
    while (n_Pos < o_Line.size() && (o_Line[n_Pos] == ' ' || o_Line[n_Pos] == '\t'))
      ++n_Pos;
    if (n_Pos == o_Line.size())
      return true;
    st_Token o_Token;
    if (o_Line[n_Pos] != '"')
    {
      const size_t n_Start = n_Pos;
      while (n_Pos < o_Line.size() && o_Line[n_Pos] != ' ' && o_Line[n_Pos] != '\t')
        ++n_Pos;
      o_Token.o_Word = o_Line.substr(n_Start, n_Pos - n_Start);
      ao_Tokens.push_back(std::move(o_Token));
      continue;
    }
    o_Token.b_Quoted = true;
    ++n_Pos;
    while (true)
    {
      if (n_Pos >= o_Line.size())
        return false;  // no closing quote
      const char c = o_Line[n_Pos];
      if (c == '"')
      {
        ++n_Pos;
        break;
      }
      if (c != '\\')
      {
        uint32_t n_Char = 0;
        // Raw control characters below 0x20 make the line malformed, since v_AppendQuoted writes
        // them as escapes.
        if (!b_ReadUtf8(o_Line, n_Pos, n_Char) || n_Char < 0x20)
          return false;
        if (n_Char >= 0x10000)
        {
          // Characters past U+FFFF take two units. For U+1F600 the offset is 0xF600, its upper
          // bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
          o_Token.o_Text += static_cast<char16_t>(0xD800 + ((n_Char - 0x10000) >> 10));
          o_Token.o_Text += static_cast<char16_t>(0xDC00 + ((n_Char - 0x10000) & 0x3FF));
        }
        else
          o_Token.o_Text += static_cast<char16_t>(n_Char);
        continue;
      }
      if (n_Pos + 1 >= o_Line.size())
        return false;
      const char e = o_Line[n_Pos + 1];
      n_Pos += 2;
      if (e == '\\' || e == '"')
        o_Token.o_Text += static_cast<char16_t>(e);
      else if (e == 'n')
        o_Token.o_Text += u'\n';
      else if (e == 'r')
        o_Token.o_Text += u'\r';
      else if (e == 't')
        o_Token.o_Text += u'\t';
      else if (e == 'u' && n_Pos + 4 <= o_Line.size())
      {
        // The unit is taken as it stands, even half of a surrogate pair, because the writer uses
        // this escape for exactly such units.
        unsigned n_Unit = 0;
        for (size_t i = 0; i < 4; ++i)
        {
          const int d = i_HexDigit(o_Line[n_Pos + i]);
          if (d < 0)
            return false;
          n_Unit = n_Unit * 16 + static_cast<unsigned>(d);
        }
        n_Pos += 4;
        o_Token.o_Text += static_cast<char16_t>(n_Unit);
      }
      else
        return false;
    }
    // A quoted text ends at a blank or the end of the line.
    if (n_Pos < o_Line.size() && o_Line[n_Pos] != ' ' && o_Line[n_Pos] != '\t')
      return false;
    ao_Tokens.push_back(std::move(o_Token));
  }
}

// Joins bytes in pairs, low byte first: 41 00 becomes 'A'. An odd last byte would be dropped, so
// sb_IsPlainText checks the length before calling this. A terminator in the data stays in the
// text.
std::u16string so_TextOfData(const std::string& o_Data)
{
  std::u16string o_Text(o_Data.size() / 2, u'\0');
  for (size_t i = 0; i < o_Text.size(); ++i)
    o_Text[i] = static_cast<char16_t>(static_cast<unsigned char>(o_Data[2 * i]) |
                                      (static_cast<unsigned char>(o_Data[2 * i + 1]) << 8));
  return o_Text;
}

// The reverse, with a two-byte terminator added: "A" becomes 41 00 00 00 and empty text becomes 00
// 00.
std::string so_DataOfText(std::u16string_view o_Text)
{
  std::string o_Data;
  o_Data.reserve(o_Text.size() * 2 + 2);
  for (char16_t u : o_Text)
  {
    o_Data += static_cast<char>(u & 0xFF);
    o_Data += static_cast<char>(u >> 8);
  }
  o_Data.append(2, '\0');
  return o_Data;
}

// String data that the quoted form can carry: whole units, one terminator at the end, none inside.
bool sb_IsPlainText(const std::string& o_Data)
{
  // Empty data fails here too: it lacks the terminator that reading the quoted form would add, so
  // it would come back two bytes longer.
  if (o_Data.size() < 2 || o_Data.size() % 2 != 0)
    return false;
  const std::u16string o_Text = so_TextOfData(o_Data);
  // The first null must also be the last unit. This rejects both a missing terminator and an
  // embedded or doubled one.
  return o_Text.find(u'\0') == o_Text.size() - 1;
}
}  // namespace

// The folded form serves only for comparing and for map keys. The spelling to show or write is
// kept in ao_Path and o_Name.
std::u16string CT_RegistryStore::so_Fold(std::u16string_view o_Name)
{
  std::u16string o_Folded(o_Name);
  CT_CharMappings::sv_ToLower(o_Folded.data(), o_Folded.size());
  return o_Folded;
}

// Gives the map key, such as hkey_current_user\software for the two names HKEY_CURRENT_USER and
// Software. A name must not contain a backslash, or two different paths could give the same key;
// v_Parse refuses such names.
std::u16string CT_RegistryStore::so_FoldPath(const t_RegistryPath& ao_Path)
{
  std::u16string o_Key;
  for (const std::u16string& o_Name : ao_Path)
  {
    if (!o_Key.empty())
      o_Key += u'\\';
    o_Key += so_Fold(o_Name);
  }
  return o_Key;
}

bool CT_RegistryStore::sb_IsRootName(std::u16string_view o_Name)
{
  const std::u16string o_Folded = so_Fold(o_Name);
  for (std::u16string_view o_Root : sao_Roots)
    if (so_Fold(o_Root) == o_Folded)
      return true;
  return false;
}

void CT_RegistryStore::v_Clear()
{
  m_ao_Keys.clear();
  m_n_Damaged = 0;
  m_b_Newer = false;
}

// Replaces the whole content. A bad line after the header is counted in m_n_Damaged and skipped,
// so the rest still loads; a bad header ends the parse with an empty store. Empty input has no
// lines and leaves an empty, undamaged store.
void CT_RegistryStore::v_Parse(std::string_view o_Text)
{
  v_Clear();
  bool b_SawHeader = false;
  t_RegistryPath ao_Current;
  bool b_HaveKey = false;
  std::vector<st_Token> ao_Tokens;
  while (!o_Text.empty())
  {
    const size_t n_End = o_Text.find('\n');
    std::string_view o_Line = o_Text.substr(0, n_End);
    // The line is consumed before any check, so every continue below moves on. The last line may
    // lack its newline.
    o_Text.remove_prefix(n_End == std::string_view::npos ? o_Text.size() : n_End + 1);
    if (!o_Line.empty() && o_Line.back() == '\r')
      o_Line.remove_suffix(1);
    if (!b_SawHeader)
    {
      unsigned n_Version = 0;
      const char* qcc_End = o_Line.data() + o_Line.size();
      // The prefix test comes first so that the pointer after it stays inside the line. The number
      // must run to the end of the line. A missing or overflowing number leaves n_Version at 0,
      // which the last test refuses.
      if (o_Line.substr(0, so_Header.size()) != so_Header ||
          std::from_chars(o_Line.data() + so_Header.size(), qcc_End, n_Version).ptr != qcc_End || n_Version == 0)
      {
        ++m_n_Damaged;  // not a store of ours: nothing in it is trusted
        return;
      }
      // A newer store is still parsed as far as its lines are understood; the flag lets the caller
      // refuse to overwrite it.
      m_b_Newer = n_Version > sn_Version;
      b_SawHeader = true;
      continue;
    }
    const size_t n_First = o_Line.find_first_not_of(" \t");
    if (n_First == std::string_view::npos || o_Line[n_First] == '#')
      continue;

    ao_Tokens.clear();
    // The line has a character that is not blank, so a successful split yields at least one token
    // and index 0 is valid.
    if (!b_Tokenise(o_Line, ao_Tokens) || ao_Tokens[0].b_Quoted)
    {
      ++m_n_Damaged;
      continue;
    }
    const std::string_view o_Kind = ao_Tokens[0].o_Word;
    if (o_Kind == "key")
    {
      t_RegistryPath ao_Path;
      bool b_Good = ao_Tokens.size() >= 2;
      for (size_t i = 1; b_Good && i < ao_Tokens.size(); ++i)
      {
        b_Good = ao_Tokens[i].b_Quoted && !ao_Tokens[i].o_Text.empty() &&
                 ao_Tokens[i].o_Text.find(u'\\') == std::u16string::npos;
        if (b_Good)
          ao_Path.push_back(ao_Tokens[i].o_Text);
      }
      // b_Good is tested first because ao_Path may be empty when an earlier check failed.
      b_Good = b_Good && sb_IsRootName(ao_Path[0]);
      // A damaged key line also ends the previous key. Without this, the values below it would be
      // put into the wrong key.
      b_HaveKey = b_Good;
      if (!b_Good)
      {
        ++m_n_Damaged;
        continue;
      }
      // Adds missing parents as well. A key line that repeats an earlier key continues it, keeping
      // the values already read.
      b_CreateKey(ao_Path);
      ao_Current = std::move(ao_Path);
      continue;
    }
    if (o_Kind != "value" || !b_HaveKey || ao_Tokens.size() < 3 || !ao_Tokens[1].b_Quoted || ao_Tokens[2].b_Quoted)
    {
      ++m_n_Damaged;
      continue;
    }
    const std::string_view o_Type = ao_Tokens[2].o_Word;
    uint32_t n_Type = 0;
    std::string o_Data;
    bool b_Good = false;
    if ((o_Type == "sz" || o_Type == "expand-sz") && ao_Tokens.size() == 4 && ao_Tokens[3].b_Quoted)
    {
      n_Type = o_Type == "sz" ? 1 : 2;
      o_Data = so_DataOfText(ao_Tokens[3].o_Text);
      b_Good = true;
    }
    else if (o_Type == "dword" && ao_Tokens.size() == 4 && !ao_Tokens[3].b_Quoted)
    {
      const std::string_view o_Number = ao_Tokens[3].o_Word;
      uint32_t n_Value = 0;
      const char* qcc_End = o_Number.data() + o_Number.size();
      b_Good = std::from_chars(o_Number.data(), qcc_End, n_Value).ptr == qcc_End;
      n_Type = 4;
      // Stores the number low byte first, as REG_DWORD data is kept: 258 becomes 02 01 00 00.
      for (int i = 0; i < 4; ++i)
        o_Data += static_cast<char>((n_Value >> (8 * i)) & 0xFF);
    }
    else if (o_Type == "hex" && (ao_Tokens.size() == 4 || ao_Tokens.size() == 5) && !ao_Tokens[3].b_Quoted)
    {
      const std::string_view o_Number = ao_Tokens[3].o_Word;
      const char* qcc_End = o_Number.data() + o_Number.size();
      b_Good = std::from_chars(o_Number.data(), qcc_End, n_Type).ptr == qcc_End;
      // Without a fifth token the value has its type and no data, which is how o_Write puts an
      // empty value.
      if (b_Good && ao_Tokens.size() == 5)
      {
        const std::string_view o_Hex = ao_Tokens[4].o_Word;
        b_Good = !ao_Tokens[4].b_Quoted && o_Hex.size() % 2 == 0;
        for (size_t i = 0; b_Good && i < o_Hex.size(); i += 2)
        {
          const int h = i_HexDigit(o_Hex[i]);
          const int l = i_HexDigit(o_Hex[i + 1]);
          b_Good = h >= 0 && l >= 0;
          o_Data += static_cast<char>(h * 16 + l);
        }
      }
    }
    if (!b_Good)
    {
      ++m_n_Damaged;
      continue;
    }
    // When a name occurs twice under one key, the later line wins, because b_SetValue replaces the
    // data in place.
    b_SetValue(ao_Current, ao_Tokens[1].o_Text, n_Type, std::move(o_Data));
  }
}

std::string CT_RegistryStore::o_Write() const
{
  static constexpr char sac_Hex[] = "0123456789abcdef";
  std::string o_Out(so_Header);
  o_Out += std::to_string(sn_Version);
  o_Out += "\n# Keys and values of the registry; see docs/formats/registry.md.\n";
  // The map order puts a parent before its sub-keys and makes the output depend on the content
  // alone, apart from values, which keep their creation order.
  for (const auto& [o_Folded, o_Key] : m_ao_Keys)
  {
    o_Out += "\nkey";
    for (const std::u16string& o_Name : o_Key.ao_Path)
    {
      o_Out += ' ';
      v_AppendQuoted(o_Out, o_Name);
    }
    o_Out += '\n';
    for (const st_RegistryValue& o_Value : o_Key.ao_Values)
    {
      o_Out += "value ";
      v_AppendQuoted(o_Out, o_Value.o_Name);
      // String data with an odd length, no terminator or an inner null goes out as hex instead, so
      // that its bytes survive unchanged.
      if (sb_IsString(o_Value.n_Type) && sb_IsPlainText(o_Value.o_Data))
      {
        o_Out += o_Value.n_Type == 1 ? " sz " : " expand-sz ";
        std::u16string o_Text = so_TextOfData(o_Value.o_Data);
        // The terminator is dropped here because v_Parse adds it again through so_DataOfText.
        o_Text.pop_back();
        v_AppendQuoted(o_Out, o_Text);
      }
      else if (o_Value.n_Type == 4 && o_Value.o_Data.size() == 4)
      {
        uint32_t n_Value = 0;
        // Starts at the highest byte, so 02 01 00 00 gives 258.
        for (int i = 3; i >= 0; --i)
          n_Value = (n_Value << 8) | static_cast<unsigned char>(o_Value.o_Data[static_cast<size_t>(i)]);
        o_Out += " dword " + std::to_string(n_Value);
      }
      else
      {
        // The form for everything else, including a REG_DWORD whose data is not four bytes. The
        // type goes out as a number, so types unknown to this code are kept too.
        o_Out += " hex " + std::to_string(o_Value.n_Type);
        if (!o_Value.o_Data.empty())
          o_Out += ' ';
        for (unsigned char c : o_Value.o_Data)
        {
          o_Out += sac_Hex[c >> 4];
          o_Out += sac_Hex[c & 0xF];
        }
      }
      o_Out += '\n';
    }
  }
  return o_Out;
}

// The pointer leads into the map: deleting the key invalidates it. A root without an entry gives
// null, even though b_HasKey reports it as present.
st_RegistryKeyData* CT_RegistryStore::pso_FindKey(const t_RegistryPath& ao_Path)
{
  auto it = m_ao_Keys.find(so_FoldPath(ao_Path));
  return it == m_ao_Keys.end() ? nullptr : &it->second;
}

bool CT_RegistryStore::b_HasKey(const t_RegistryPath& ao_Path) const
{
  if (ao_Path.size() == 1 && sb_IsRootName(ao_Path[0]))
    return true;
  return pso_GetKey(ao_Path) != nullptr;
}

const st_RegistryKeyData* CT_RegistryStore::pso_GetKey(const t_RegistryPath& ao_Path) const
{
  // The cast is sound because pso_FindKey only looks up and changes nothing.
  return const_cast<CT_RegistryStore*>(this)->pso_FindKey(ao_Path);
}

// Walks from the root down and adds each missing level; existing levels keep their spelling and
// values. b_New is overwritten on each pass, so the result tells whether the last key is new, not
// whether a parent was.
bool CT_RegistryStore::b_CreateKey(const t_RegistryPath& ao_Path)
{
  bool b_New = false;
  t_RegistryPath ao_Prefix;
  for (const std::u16string& o_Name : ao_Path)
  {
    ao_Prefix.push_back(o_Name);
    auto [it, b_Inserted] = m_ao_Keys.try_emplace(so_FoldPath(ao_Prefix));
    if (b_Inserted)
      it->second.ao_Path = ao_Prefix;
    b_New = b_Inserted;
  }
  return b_New;
}

std::vector<const st_RegistryKeyData*> CT_RegistryStore::apso_GetSubKeys(const t_RegistryPath& ao_Path) const
{
  std::vector<const st_RegistryKeyData*> apso_Keys;
  const std::u16string o_Prefix = so_FoldPath(ao_Path) + u'\\';
  for (auto it = m_ao_Keys.lower_bound(o_Prefix); it != m_ao_Keys.end(); ++it)
  {
    if (it->first.compare(0, o_Prefix.size(), o_Prefix) != 0)
      break;
    // A further backslash marks a deeper descendant: below a, the key a\b is listed and a\b\c is
    // passed over. The scan still visits the whole subtree.
    if (it->first.find(u'\\', o_Prefix.size()) == std::u16string::npos)
      apso_Keys.push_back(&it->second);
  }
  return apso_Keys;
}

void CT_RegistryStore::v_DeleteTree(const t_RegistryPath& ao_Path)
{
  const std::u16string o_Key = so_FoldPath(ao_Path);
  // The key is erased separately because it need not stand next to its descendants: a-b sorts
  // between a and a\b, as '-' comes before the backslash.
  m_ao_Keys.erase(o_Key);
  const std::u16string o_Prefix = o_Key + u'\\';
  auto it = m_ao_Keys.lower_bound(o_Prefix);
  while (it != m_ao_Keys.end() && it->first.compare(0, o_Prefix.size(), o_Prefix) == 0)
    it = m_ao_Keys.erase(it);
}

// Null means that either the key or the value is missing. The pointer is good only until the key's
// values change. An empty name is matched like any other and finds the default value.
const st_RegistryValue* CT_RegistryStore::pso_GetValue(const t_RegistryPath& ao_Path, std::u16string_view o_Name) const
{
  const st_RegistryKeyData* pso_Key = pso_GetKey(ao_Path);
  if (pso_Key == nullptr)
    return nullptr;
  const std::u16string o_Folded = so_Fold(o_Name);
  for (const st_RegistryValue& o_Value : pso_Key->ao_Values)
    if (so_Fold(o_Value.o_Name) == o_Folded)
      return &o_Value;
  return nullptr;
}

bool CT_RegistryStore::b_SetValue(const t_RegistryPath& ao_Path, std::u16string_view o_Name, uint32_t n_Type,
                                  std::string o_Data)
{
  st_RegistryKeyData* pso_Key = pso_FindKey(ao_Path);
  if (pso_Key == nullptr)
  {
    // Only a root can pass this test without having an entry. For any other missing key the call
    // fails and creates nothing.
    if (!b_HasKey(ao_Path))
      return false;
    b_CreateKey(ao_Path);  // a root gets its entry when it gets a value
    pso_Key = pso_FindKey(ao_Path);
  }
  const std::u16string o_Folded = so_Fold(o_Name);
  for (st_RegistryValue& o_Value : pso_Key->ao_Values)
  {
    if (so_Fold(o_Value.o_Name) == o_Folded)
    {
      // Replacing keeps the value's position and the spelling of its name, so enumeration indexes
      // do not shift.
      o_Value.n_Type = n_Type;
      o_Value.o_Data = std::move(o_Data);
      return true;
    }
  }
  // New values go to the end, which keeps them in creation order.
  pso_Key->ao_Values.push_back(st_RegistryValue{std::u16string(o_Name), n_Type, std::move(o_Data)});
  return true;
}

bool CT_RegistryStore::b_DeleteValue(const t_RegistryPath& ao_Path, std::u16string_view o_Name)
{
  st_RegistryKeyData* pso_Key = pso_FindKey(ao_Path);
  if (pso_Key == nullptr)
    return false;
  const std::u16string o_Folded = so_Fold(o_Name);
  for (auto it = pso_Key->ao_Values.begin(); it != pso_Key->ao_Values.end(); ++it)
  {
    if (so_Fold(it->o_Name) == o_Folded)
    {
      // The erase invalidates the iterator, so the loop must end here; names are unique within a
      // key, so there is no second match to look for.
      pso_Key->ao_Values.erase(it);
      return true;
    }
  }
  return false;
}
