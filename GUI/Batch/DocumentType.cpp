/*
 * Classifies a document and works out the name it is written back under. The extension is tried
 * first; only when it settles nothing is the start of the content decoded, cut to two joined lines
 * and matched against patterns in a fixed order. The byte-order mark is looked for in either case,
 * as it decides both how the head is decoded and the low bit of some codes. Nothing is kept
 * between calls, and no file is opened: the caller passes the bytes in.
 */
#include "GUI/Batch/DocumentType.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>
#include <array>
#include <string>

namespace QuelixBatch
{
namespace
{
bool b_IsUnicodeHead(const unsigned char* qcb_Head, size_t n_Length)
{
  return n_Length >= 2 &&
         ((qcb_Head[0] == 0xFF && qcb_Head[1] == 0xFE) || (qcb_Head[0] == 0xFE && qcb_Head[1] == 0xFF));
}

// The head's characters: UTF-16 after its mark (a trailing odd byte is
// dropped), or each byte as one unit.
std::u16string o_DecodeHead(const unsigned char* qcb_Head, size_t n_Length, bool b_Unicode)
{
  std::u16string o_Text;
  if (b_Unicode)
  {
    const bool b_BigEndian = qcb_Head[0] == 0xFE;
    o_Text.reserve(n_Length / 2);
    // Starts behind the two mark bytes. Testing n + 1 keeps each pair inside the head: of 5 bytes,
    // only bytes 2 and 3 make a unit.
    for (size_t n = 2; n + 1 < n_Length; n += 2)
    {
      const unsigned n_First = qcb_Head[n], n_Second = qcb_Head[n + 1];
      o_Text.push_back(char16_t(b_BigEndian ? (n_First << 8) | n_Second : (n_Second << 8) | n_First));
    }
  }
  else
    o_Text.assign(qcb_Head, qcb_Head + n_Length);
  return o_Text;
}

// The first two lines joined; a line ends at CR LF, LF or CR.
std::u16string o_TwoLines(const std::u16string& o_Text)
{
  std::u16string o_Head;
  size_t n_Pos = 0;
  for (int i_Line = 0; i_Line < 2 && n_Pos < o_Text.size(); ++i_Line)
  {
    // With no line end left, find_first_of gives npos, which the minimum turns into the text's
    // size: the rest is taken whole and the loop then stops.
    const size_t n_End = std::min(o_Text.find_first_of(u"\r\n", n_Pos), o_Text.size());
    o_Head.append(o_Text, n_Pos, n_End - n_Pos);
    n_Pos = n_End;
    // CR LF has to count as one end. In "a\r\nb" a separately counted LF would make the second
    // line empty and lose "b".
    if (n_Pos < o_Text.size() && o_Text[n_Pos] == u'\r' && n_Pos + 1 < o_Text.size() && o_Text[n_Pos + 1] == u'\n')
      ++n_Pos;
    ++n_Pos;
  }
  return o_Head;
}

std::u16string o_Lower(std::u16string o_Text)
{
  CT_CharMappings::sv_ToLower(o_Text.data(), o_Text.size());
  return o_Text;
}

bool b_Matches(const CT_UString& o_Text, const char16_t* qcuz_Pattern)
{
  return o_Text.vb_Match(CT_UString(qcuz_Pattern));
}

unsigned n_TypeByExtension(std::u16string_view o_Extension)
{
  struct st_Rule
  {
    std::u16string_view o_Extension;
    unsigned n_Type;
  };
  // Entries must be lower case, since only the extension asked for is lowered before the
  // comparison.
  static constexpr std::array<st_Rule, 9> aso_Rules{{
    {u"sgm", et_TypeSGML},
    {u"sgml", et_TypeSGML},
    {u"htm", et_TypeHTML},
    {u"html", et_TypeHTML},
    {u"hhc", et_TypeHTML},
    {u"hhk", et_TypeHTML},
    {u"htx", et_TypeHTML},
    {u"bif", et_TypeTMX},
    {u"tmx", et_TypeTMX},
  }};
  const std::u16string o_Lowered = o_Lower(std::u16string(o_Extension));
  for (const st_Rule& so_Rule : aso_Rules)
    if (o_Lowered == so_Rule.o_Extension)
      return so_Rule.n_Type;
  return et_TypeNone;
}

unsigned n_TypeByHead(const std::u16string& o_HeadText)
{
  CT_UString o_Head(o_HeadText);
  // Tested before the strip, so a head with leading blanks is not of this kind.
  if (b_Matches(o_Head, u"WPC@*"))
    return et_TypeWordPerfect;
  o_Head.vv_Strip();
  // Case still counts here; the lowered copy is made only afterwards.
  if (b_Matches(o_Head, u"{\\rtf*"))
    return et_TypeRTF;
  const CT_UString o_Lowered(o_Lower(std::u16string(o_Head.o_GetText())));
  if (b_Matches(o_Lowered, u"*<html*") || b_Matches(o_Lowered, u"*<!doctype html*"))
    return et_TypeHTML;
  if (b_Matches(o_Lowered, u"*<!doctype tmx*") || b_Matches(o_Lowered, u"*<tmx*"))
    return et_TypeTMX;
  // Must stay behind the HTML and TMX tests, as their doctype heads match this wider pattern too.
  if (b_Matches(o_Lowered, u"*<!doctype*"))
    return et_TypeSGML;
  return et_TypeWordProcessor;
}
}  // namespace

unsigned sn_DocumentType(std::u16string_view o_Extension, const void* pv_Head, size_t n_Length)
{
  const auto* qcb_Head = static_cast<const unsigned char*>(pv_Head);
  n_Length = std::min(n_Length, sn_HeadBytes);
  const bool b_Unicode = b_IsUnicodeHead(qcb_Head, n_Length);
  const unsigned n_Unicode = b_Unicode ? unsigned(et_TypeUnicodeBit) : 0u;
  // et_TypeNone is 0, so an unlisted extension falls through to the head. A listed one wins
  // whatever the content: "tmx" with a head starting FF FE gives 64 | 1 = 65.
  if (const unsigned n_Type = n_TypeByExtension(o_Extension))
    return n_Type | n_Unicode;
  const unsigned n_Type = n_TypeByHead(o_TwoLines(o_DecodeHead(qcb_Head, n_Length, b_Unicode)));
  // WordPerfect, RTF and the word processor's documents have one code each.
  return n_Type >= et_TypeHTML ? n_Type | n_Unicode : n_Type;
}

namespace
{
// Position of the dot of the name's extension; npos when it has none.
size_t n_ExtensionDot(std::u16string_view o_Path)
{
  const size_t n_Slash = o_Path.rfind(u'/');
  const size_t n_NameStart = n_Slash == std::u16string_view::npos ? 0 : n_Slash + 1;
  const size_t n_Dot = o_Path.rfind(u'.');
  // In "dir.v1/file" the last dot is at 3 but the name starts at 7, so there is no extension.
  return n_Dot == std::u16string_view::npos || n_Dot < n_NameStart ? std::u16string_view::npos : n_Dot;
}
}  // namespace

std::u16string o_WrittenBackName(std::u16string_view o_Listed, std::u16string_view o_TMXExtension)
{
  std::u16string o_Name(o_Listed.substr(0, std::min(n_ExtensionDot(o_Listed), o_Listed.size())));
  const size_t n_Dot = n_ExtensionDot(o_Name);
  if (n_Dot != std::u16string::npos && o_Lower(o_Name.substr(n_Dot + 1)) == o_Lower(std::u16string(o_TMXExtension)))
    return o_Name;
  // A different inner extension is replaced, not kept: "a.txt.tmx" with "doc" is cut to "a" and
  // becomes "a.doc". With an empty TMX extension it stays "a".
  if (n_Dot != std::u16string::npos)
    o_Name.resize(n_Dot);
  if (!o_TMXExtension.empty())
    o_Name.append(u".").append(o_TMXExtension);
  return o_Name;
}
}  // namespace QuelixBatch
