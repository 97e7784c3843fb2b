// The SGML/XML tokenizer (SGMLReader.h).
#include "Convert/SGML/SGMLReader.h"

#include "Convert/Events/Emitter.h"
#include "Convert/Events/ParagraphBuilder.h"
#include "Convert/Files/DocumentFile.h"
#include "Convert/SGML/DocumentDecoder.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <iterator>

namespace
{
using uview = std::u16string_view;

// b_Reference finds a name by binary search, so the table's entries must stand in ascending byte
// order of o_Name; an entry out of order could be missed.
struct st_NamedReference
{
  std::string_view o_Name;
  uint32_t n_Code;
};

constexpr st_NamedReference saso_HTMLReferences[] = {
#include "Convert/SGML/HTMLEntities.inc"
};

// Every unit from 0x80 up counts as a name start, surrogate halves included, so element names in
// other scripts are read whole.
bool sb_IsNameStart(char16_t c)
{
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool sb_IsAsciiNameStart(char16_t c)
{
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
}

bool sb_IsNameChar(char16_t c)
{
  return sb_IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

char sc_Lower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// n_Pos must not exceed the text's size: the subtraction is unsigned and would wrap. A unit from
// 0x80 up is refused before the cast, which would otherwise cut it down to some other char.
bool sb_StartsWithNoCase(uview o_Text, size_t n_Pos, std::string_view o_Prefix)
{
  if (o_Text.size() - n_Pos < o_Prefix.size())
    return false;
  for (size_t n = 0; n < o_Prefix.size(); ++n)
  {
    const char16_t c = o_Text[n_Pos + n];
    if (c >= 0x80 || sc_Lower(static_cast<char>(c)) != sc_Lower(o_Prefix[n]))
      return false;
  }
  return true;
}

// The code must be at most 0x10FFFF and no surrogate; b_Reference checks this for numeric
// references. 0x1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits
// 0x200 give DE00.
void sv_AppendCode(uint32_t n_Code, std::u16string* po)
{
  if (n_Code >= 0x10000)
  {
    po->push_back(static_cast<char16_t>(0xD800 + ((n_Code - 0x10000) >> 10)));
    po->push_back(static_cast<char16_t>(0xDC00 + ((n_Code - 0x10000) & 0x3FF)));
  }
  else
    po->push_back(static_cast<char16_t>(n_Code));
}

}  // namespace

CT_SGMLReader::CT_SGMLReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path,
                             const CT_Convert_ReaderSettings* pcco_Settings)
  : m_pco_Emitter(pco_Emitter), m_o_Path(std::move(o_Path)), m_pcco_Settings(pcco_Settings), m_o_Builder(pco_Emitter)
{
}

bool CT_SGMLReader::b_Read()
{
  std::string o_Bytes;
  if (!sb_Convert_ReadDocumentFile(m_o_Path, UINT64_MAX, &o_Bytes))
    return false;
  return b_ReadBytes(o_Bytes);
}

// Clears what an earlier document left behind, so one reader can read several in turn. The builder
// is finished before the document end is sent, so that what it still holds comes first. After an
// error the emitter gets no document end.
bool CT_SGMLReader::b_ReadBytes(std::string_view o_Bytes)
{
  QLX_RETURN_IF_ERROR(false);
  m_o_SubsetEntities.clear();
  m_o_ExternalEntities.clear();
  m_n_Pos = 0;
  m_n_Expanded = 0;
  m_o_Builder = CT_Convert_ParagraphBuilder(m_pco_Emitter);
  m_b_XML = m_pcco_Settings->eo_GetMarkup() == et_Convert_Markup::es_XML;
  st_Convert_DecodedDocument so;
  sv_Convert_DecodeDocument(o_Bytes, *m_pcco_Settings, m_b_XML, &so);
  m_o_Text = std::move(so.o_Text);
  m_pco_Emitter->vv_BeginDocument(so.i_CodePage, so.b_Unicode);
  QLX_RETURN_IF_ERROR(false);
  v_Tokenize();
  QLX_RETURN_IF_ERROR(false);
  m_o_Builder.v_Finish();
  m_pco_Emitter->vv_EndDocument();
  QLX_RETURN_IF_ERROR(false);
  return true;
}

// b_Markup and b_Reference return true once they have consumed input and moved m_n_Pos, and false
// with m_n_Pos still on the '<' or '&', which then starts a run of text. The search for the run's
// end begins one unit further on, so each turn advances: in "a < b" the runs are "a " and "< b".
void CT_SGMLReader::v_Tokenize()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  while (m_n_Pos < m_o_Text.size() && !pco_Errors->b_IsPending())
  {
    const char16_t c = m_o_Text[m_n_Pos];
    if ((c == u'<' && b_Markup()) || (c == u'&' && b_Reference()))
      continue;
    // A run of text up to the next markup character.
    size_t n_End = m_o_Text.find_first_of(u"<&", m_n_Pos + 1);
    if (n_End == std::u16string::npos)
      n_End = m_o_Text.size();
    m_o_Builder.v_Text(uview(m_o_Text).substr(m_n_Pos, n_End - m_n_Pos));
    m_n_Pos = n_End;
  }
}

// The order of the tests matters: comments, marked sections and the document type also begin with
// "<!", and the general "<!" case would cut them at their first '>'.
bool CT_SGMLReader::b_Markup()
{
  const uview o_Text(m_o_Text);
  const size_t n_Start = m_n_Pos;
  // The search starts two units in, so "<!-->" is a complete comment. A construct that is not
  // closed runs to the end of the text.
  auto sv_Through = [&](uview o_Close) {
    const size_t n = o_Text.find(o_Close, n_Start + 2);
    return n == uview::npos ? o_Text.size() : n + o_Close.size();
  };
  if (o_Text.substr(n_Start, 4) == u"<!--")
  {
    const size_t n_End = sv_Through(u"-->");
    m_o_Builder.v_External(o_Text.substr(n_Start, n_End - n_Start));
    m_n_Pos = n_End;
    return true;
  }
  if (o_Text.substr(n_Start, 3) == u"<![")
  {
    const size_t n_End = sv_Through(u"]]>");
    // With no second '[' n_Open is npos, the keyword stays empty and the section goes out as
    // external. Spaces are dropped and letters raised, so "<![ cdata [" is also recognised.
    const size_t n_Open = o_Text.find(u'[', n_Start + 3);
    const uview o_Keyword = n_Open < n_End ? o_Text.substr(n_Start + 3, n_Open - n_Start - 3) : uview();
    std::u16string o_Key;
    for (char16_t c : o_Keyword)
      if (!CT_Convert_ParagraphBuilder::sb_IsSpace(c))
        o_Key.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
    // The length test keeps the closing "]]>" behind the opening bracket. In "<![CDATA[a]]>"
    // n_Open is 8 and n_End 13, so one unit from offset 9 is sent as text; a section left open to
    // the end stays external.
    if ((o_Key == u"CDATA" || o_Key == u"RCDATA") && n_End >= n_Open + 1 + 3 && o_Text.substr(n_End - 3, 3) == u"]]>")
    {
      m_o_Builder.v_Text(o_Text.substr(n_Open + 1, n_End - 3 - n_Open - 1));
    }
    else
      m_o_Builder.v_External(o_Text.substr(n_Start, n_End - n_Start));
    m_n_Pos = n_End;
    return true;
  }
  if (sb_StartsWithNoCase(o_Text, n_Start, "<!doctype"))
  {
    // Up to the '>' outside quotes and outside the internal subset.
    size_t n = n_Start + 9;
    // Bracket depth: a '>' inside the subset ends a declaration there, not the document type.
    int i_Subset = 0;
    char16_t c_Quote = 0;
    for (; n < o_Text.size(); ++n)
    {
      const char16_t c = o_Text[n];
      if (c_Quote)
      {
        if (c == c_Quote)
          c_Quote = 0;
      }
      else if (c == u'"' || c == u'\'')
        c_Quote = c;
      else if (c == u'[')
        ++i_Subset;
      else if (c == u']' && i_Subset > 0)
        --i_Subset;
      else if (c == u'<' && o_Text.substr(n, 4) == u"<!--")
      {
        // Comments are jumped over because an apostrophe in one would open a quote and hide the
        // real end. n is left on the comment's last unit, and the loop's ++n steps past it.
        const size_t n_Close = o_Text.find(u"-->", n + 4);
        n = n_Close == uview::npos ? o_Text.size() - 1 : n_Close + 2;
      }
      else if (c == u'>' && i_Subset == 0)
        break;
    }
    // With no closing '>' n already equals the size, and n + 1 would lie beyond the text.
    const size_t n_End = std::min(n + 1, o_Text.size());
    // The entities are recorded here, before tokenizing goes on, so that references in the rest of
    // the document find them.
    v_ReadSubset(o_Text.substr(n_Start, n_End - n_Start));
    m_o_Builder.v_External(o_Text.substr(n_Start, n_End - n_Start));
    m_n_Pos = n_End;
    return true;
  }
  if (o_Text.substr(n_Start, 2) == u"<?")
  {
    // An XML instruction may contain a '>', so it ends at "?>"; in the other markups the first '>'
    // ends it.
    const size_t n_End = m_b_XML ? sv_Through(u"?>") : sv_Through(u">");
    m_o_Builder.v_External(o_Text.substr(n_Start, n_End - n_Start));
    m_n_Pos = n_End;
    return true;
  }
  if (o_Text.substr(n_Start, 2) == u"<!")
  {
    const size_t n_End = sv_Through(u">");
    m_o_Builder.v_External(o_Text.substr(n_Start, n_End - n_Start));
    m_n_Pos = n_End;
    return true;
  }
  // What is left is a start or end tag, if a name follows directly. In "a < 5" the space after '<'
  // is no name start, and the '<' becomes text.
  const bool b_EndTag = n_Start + 1 < o_Text.size() && o_Text[n_Start + 1] == u'/';
  const size_t n_Name = n_Start + (b_EndTag ? 2 : 1);
  if (n_Name >= o_Text.size() || !sb_IsNameStart(o_Text[n_Name]))
    return false;
  // The tag ends at the first '>' outside quotes; with a quote left open,
  // at the first '>' after the name; with no '>' the '<' is text.
  size_t n = n_Name;
  // A '>' inside a quoted attribute value does not end the tag: <a title="x>y"> is one tag.
  char16_t c_Quote = 0;
  for (; n < o_Text.size(); ++n)
  {
    const char16_t c = o_Text[n];
    if (c_Quote)
      c_Quote = c == c_Quote ? 0 : c_Quote;
    else if (c == u'"' || c == u'\'')
      c_Quote = c;
    else if (c == u'>')
      break;
  }
  if (n >= o_Text.size())
  {
    n = o_Text.find(u'>', n_Name);
    if (n == uview::npos)
      return false;
  }
  v_Element(n + 1, b_EndTag);
  return true;
}

// Expects m_n_Pos still on the '<' and n_End just behind the '>'. It moves m_n_Pos past the tag
// or, for a protected element, past its end tag.
void CT_SGMLReader::v_Element(size_t n_End, bool b_EndTag)
{
  const uview o_Text(m_o_Text);
  const size_t n_Start = m_n_Pos;
  size_t n_NameEnd = n_Start + (b_EndTag ? 2 : 1);
  const size_t n_Name = n_NameEnd;
  while (n_NameEnd < n_End && sb_IsNameChar(o_Text[n_NameEnd]))
    ++n_NameEnd;
  const uview o_Name = o_Text.substr(n_Name, n_NameEnd - n_Name);
  const uview o_Tag = o_Text.substr(n_Start, n_End - n_Start);
  m_n_Pos = n_End;
  switch (m_pcco_Settings->eo_GetClass(o_Name))
  {
  case et_Convert_ElementClass::es_Internal:
    m_o_Builder.v_Internal(o_Tag);
    return;
  case et_Convert_ElementClass::es_Protected:
    // A protected end tag met alone, or a start tag closed by "/>", has no content to keep and
    // falls through to a plain external tag.
    if (!b_EndTag && !(o_Tag.size() >= 2 && o_Tag[o_Tag.size() - 2] == u'/'))
    {
      // The content and the end tag stay with the start tag, as written.
      const std::u16string o_Key = m_pcco_Settings->o_Key(o_Name);
      size_t n = n_End;
      // The whole name after "</" is compared, in the settings' key form, so "</scripted>" does
      // not end a script element. The first end tag of that name closes the element, with no count
      // of nesting.
      for (; (n = o_Text.find(u"</", n)) != uview::npos; n += 2)
      {
        size_t n_Stop = n + 2;
        while (n_Stop < o_Text.size() && sb_IsNameChar(o_Text[n_Stop]))
          ++n_Stop;
        if (m_pcco_Settings->o_Key(o_Text.substr(n + 2, n_Stop - n - 2)) == o_Key)
          break;
      }
      // Without an end tag, or without its '>', the rest of the document goes out as one external
      // tag.
      size_t n_Close = n == uview::npos ? o_Text.size() : o_Text.find(u'>', n);
      n_Close = n_Close == uview::npos ? o_Text.size() : n_Close + 1;
      m_o_Builder.v_External(o_Text.substr(n_Start, n_Close - n_Start));
      m_n_Pos = n_Close;
      return;
    }
    [[fallthrough]];
  default:
    m_o_Builder.v_External(o_Tag);
  }
}

// Gets the whole document type declaration. try_emplace keeps the first declaration of a name
// within each map, as XML prescribes. The replacement text is stored as written, with references
// in it unresolved.
void CT_SGMLReader::v_ReadSubset(uview o_Declaration)
{
  // <!ENTITY name "text"> or 'text'; SYSTEM or PUBLIC makes it external.
  // Parameter entities (<!ENTITY % name ...>) are the DTD's business.
  for (size_t n = 0; (n = o_Declaration.find(u"<!ENTITY", n)) != uview::npos;)
  {
    n += 8;
    while (n < o_Declaration.size() && CT_Convert_ParagraphBuilder::sb_IsSpace(o_Declaration[n]))
      ++n;
    // The search position is already past the keyword, so leaving early here still advances to the
    // next declaration.
    if (n >= o_Declaration.size() || o_Declaration[n] == u'%')
      continue;
    const size_t n_Name = n;
    while (n < o_Declaration.size() && sb_IsNameChar(o_Declaration[n]))
      ++n;
    const std::u16string o_Name(o_Declaration.substr(n_Name, n - n_Name));
    while (n < o_Declaration.size() && CT_Convert_ParagraphBuilder::sb_IsSpace(o_Declaration[n]))
      ++n;
    // "&amp;" and "&lt;" are how a writer escapes text: a document cannot
    // make them mean anything else.
    if (o_Name.empty() || n >= o_Declaration.size() || o_Name == u"amp" || o_Name == u"lt")
      continue;
    const char16_t c = o_Declaration[n];
    if (c == u'"' || c == u'\'')
    {
      // A literal without its closing quote is not recorded.
      const size_t n_Close = o_Declaration.find(c, n + 1);
      if (n_Close != uview::npos)
        m_o_SubsetEntities.try_emplace(o_Name, o_Declaration.substr(n + 1, n_Close - n - 1));
    }
    else
      m_o_ExternalEntities.try_emplace(o_Name, true);
  }
}

// A reference ends in one of three ways: its characters go out as text, it goes out as written in
// an internal tag, or the method returns false with m_n_Pos on the '&', which v_Tokenize then
// sends as text.
bool CT_SGMLReader::b_Reference()
{
  const uview o_Text(m_o_Text);
  const size_t n_Start = m_n_Pos;
  size_t n = n_Start + 1;
  std::u16string o_Resolved;
  if (n < o_Text.size() && o_Text[n] == u'#')
  {
    const bool b_Hex = n + 1 < o_Text.size() && (o_Text[n + 1] == u'x' || o_Text[n + 1] == u'X');
    n += b_Hex ? 2 : 1;
    const size_t n_Digits = n;
    uint64_t n_Code = 0;
    // At most eight digits are taken, so n_Code stays within 32 bits and cannot overflow.
    for (; n < o_Text.size() && n - n_Digits < 8; ++n)
    {
      const char16_t c = o_Text[n];
      const int i = c >= u'0' && c <= u'9'            ? c - u'0'
                    : b_Hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : b_Hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                      : -1;
      if (i < 0)
        break;
      n_Code = n_Code * (b_Hex ? 16 : 10) + static_cast<uint64_t>(i);
    }
    // "&#;" and "&#x;" have no digits and are text.
    if (n == n_Digits)
      return false;
    if (n < o_Text.size() && o_Text[n] == u';')
      ++n;
    // Zero, surrogates and codes above 0x10FFFF are no characters. "&#xD800;" is kept as a tag;
    // without its ';' it is text. "&#8364" gives the euro sign with or without the ';'.
    const bool b_Valid = n_Code > 0 && n_Code <= 0x10FFFF && (n_Code < 0xD800 || n_Code > 0xDFFF);
    if (b_Valid)
    {
      sv_AppendCode(static_cast<uint32_t>(n_Code), &o_Resolved);
      m_o_Builder.v_Text(o_Resolved);
    }
    else if (o_Text[n - 1] == u';')
      m_o_Builder.v_Internal(o_Text.substr(n_Start, n - n_Start));
    else
      return false;
    m_n_Pos = n;
    return true;
  }
  // Reference names are ASCII, so that a name never runs on into the text
  // after it once written back.
  if (n >= o_Text.size() || !sb_IsAsciiNameStart(o_Text[n]))
    return false;
  // The longest run of name characters is the name, and no shorter prefix is tried: "&amp b" gives
  // "& b", but "&ampx" asks for "ampx" and, if that is unknown, stays text.
  while (n < o_Text.size() && (sb_IsAsciiNameStart(o_Text[n]) || (o_Text[n] >= u'0' && o_Text[n] <= u'9') ||
                               o_Text[n] == u'-' || o_Text[n] == u'.'))
    ++n;
  const std::u16string o_Name(o_Text.substr(n_Start + 1, n - n_Start - 1));
  const bool b_Closed = n < o_Text.size() && o_Text[n] == u';';
  if (b_Closed)
    ++n;
  // Kept to undo the move below if the name turns out to be no reference. The move comes first
  // because v_Expand works out its line number from m_n_Pos.
  const size_t n_Next = m_n_Pos;
  m_n_Pos = n;
  // The document's own entities go before those of the settings, and these before the built-in
  // table.
  if (const auto it = m_o_SubsetEntities.find(o_Name); it != m_o_SubsetEntities.end())
    return v_Expand(o_Name, it->second), true;
  // A name declared external has its text elsewhere, so neither the settings nor the table may
  // supply one, and the reference is kept as a tag if it is closed.
  if (m_o_ExternalEntities.count(o_Name) == 0)
  {
    if (const std::u16string* pco = m_pcco_Settings->pco_GetEntity(o_Name))
      return v_Expand(o_Name, *pco), true;
    const bool b_HTML = m_pcco_Settings->eo_GetMarkup() == et_Convert_Markup::es_HTML;
    std::string o_Name8;
    for (char16_t c : o_Name)
      o_Name8.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const auto it = std::lower_bound(std::begin(saso_HTMLReferences), std::end(saso_HTMLReferences), o_Name8,
                                     [](const st_NamedReference& ro, const std::string& o) { return ro.o_Name < o; });
    // Outside HTML just these five names are taken from the table.
    const bool b_Predefined =
      o_Name8 == "amp" || o_Name8 == "lt" || o_Name8 == "gt" || o_Name8 == "quot" || o_Name8 == "apos";
    // lower_bound gives the first entry not below the name, which may be a different one, hence
    // the comparison.
    if (it != std::end(saso_HTMLReferences) && it->o_Name == o_Name8 && (b_HTML || b_Predefined))
    {
      sv_AppendCode(it->n_Code, &o_Resolved);
      return m_o_Builder.v_Text(o_Resolved), true;
    }
  }
  // An unknown reference stays as written in a tag; without its ';' it is
  // no reference at all but text.
  if (!b_Closed)
  {
    m_n_Pos = n_Next;
    return false;
  }
  m_o_Builder.v_Internal(o_Text.substr(n_Start, n - n_Start));
  return true;
}

// Sends the replacement as plain text without tokenizing it again, so markup or references in it
// have no effect and an entity cannot expand others. On refusal it sets an error and sends
// nothing; b_Reference still returns true, and the pending error stops v_Tokenize.
void CT_SGMLReader::v_Expand(uview o_Name, uview o_Replacement)
{
  // The sum runs over the whole document and includes the current replacement, so many small
  // entities meet the limit as one large one does.
  m_n_Expanded += o_Replacement.size();
  // The allowance grows with the document's length, but not below sn_MaxExpansionChars nor, above
  // all else, beyond sn_MaxExpansionCap.
  const size_t n_Allowed =
    std::min(sn_MaxExpansionCap, std::max(sn_MaxExpansionChars, sn_MaxAmplification * m_o_Text.size()));
  if (o_Replacement.size() <= sn_MaxEntityChars && m_n_Expanded <= n_Allowed)
  {
    m_o_Builder.v_Text(o_Replacement);
    return;
  }
  // Lines count from 1, by the line feeds before m_n_Pos, so CR LF counts once.
  const auto n_Line = static_cast<unsigned>(1 + std::count(m_o_Text.begin(), m_o_Text.begin() + m_n_Pos, u'\n'));
  // The copy supplies the terminating null that "%s" needs and a view does not promise.
  const std::u16string o_Name16(o_Name);
  if (o_Replacement.size() > sn_MaxEntityChars)
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      sn_InputError, u"Entity &%s; in line %u stands for %u characters, more than %u: the document is refused",
      o_Name16.c_str(), n_Line, static_cast<unsigned>(o_Replacement.size()), static_cast<unsigned>(sn_MaxEntityChars));
  else
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      sn_InputError,
      u"Entity references expand to more than %u characters (at &%s; in line %u): the document is refused",
      static_cast<unsigned>(n_Allowed), o_Name16.c_str(), n_Line);
  QLX_ADD_LOCATION();
}
