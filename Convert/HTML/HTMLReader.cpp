// The HTML reader on gumbo (HTMLReader.h).
#include "Convert/HTML/HTMLReader.h"

#include "Convert/Events/Emitter.h"
#include "Convert/Events/ParagraphBuilder.h"
#include "Convert/Files/DocumentFile.h"
#include "Convert/SGML/DocumentDecoder.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace
{
// A parse tree, destroyed with the reader's options.
struct st_GumboDeleter
{
  void operator()(GumboOutput* pso) const { gumbo_destroy_output(&kGumboDefaultOptions, pso); }
};
using tp_GumboOutput = std::unique_ptr<GumboOutput, st_GumboDeleter>;

tp_GumboOutput spo_Parse(std::string_view o_Utf8)
{
  GumboOptions so_Options = kGumboDefaultOptions;
  so_Options.max_errors = 0;  // the reader uses none, and a broken page makes many
  return tp_GumboOutput(gumbo_parse_with_options(&so_Options, o_Utf8.data(), o_Utf8.size()));
}

enum class et_Piece : uint8_t
{
  es_Tag,    // a start or end tag
  es_Whole,  // external material as written (a comment, a protected element)
  es_Text,   // a text node: its decoded text is the node's
};

struct st_Piece
{
  size_t n_Start;  // byte offsets into the UTF-8 page
  size_t n_End;
  et_Piece eo_Kind;
  const GumboNode* pcso_Node;  // es_Text: the node
};

// Elements whose content the parser reads raw, with no references and no
// markup: a writer could not escape text in them, so they are protected
// whatever the settings say.
bool sb_IsRawText(GumboTag eo_Tag)
{
  return eo_Tag == GUMBO_TAG_SCRIPT || eo_Tag == GUMBO_TAG_STYLE || eo_Tag == GUMBO_TAG_XMP ||
         eo_Tag == GUMBO_TAG_IFRAME || eo_Tag == GUMBO_TAG_NOEMBED || eo_Tag == GUMBO_TAG_NOFRAMES ||
         eo_Tag == GUMBO_TAG_PLAINTEXT;
}

// Whether the parser changes the character (one, or a surrogate pair) in
// text: CR (line ends become LF), controls other than tab, LF and form
// feed, and noncharacters (to U+FFFD).
bool sb_ParserChanges(std::u16string_view o_Char)
{
  char32_t c = o_Char[0];
  if (o_Char.size() == 2)
    c = 0x10000 + ((c - 0xD800) << 10) + (o_Char[1] - 0xDC00u);
  return c == u'\r' || (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f') || (c >= 0x7F && c <= 0x9F) ||
         (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || (c >= 0xD800 && c <= 0xDFFF);
}

bool sb_AnyParserChanges(std::string_view o_Utf8)
{
  const std::u16string o = CT_WinFile::so_FromUtf8(o_Utf8);
  for (size_t n = 0; n < o.size(); ++n)
  {
    const size_t n_Units = n + 1 < o.size() && o[n] >= 0xD800 && o[n] <= 0xDBFF ? 2 : 1;
    if (sb_ParserChanges(std::u16string_view(o).substr(n, n_Units)))
      return true;
    n += n_Units - 1;
  }
  return false;
}

bool sb_IsAsciiAlpha(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool sb_IsHtmlSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool sb_IsOneOf(std::string_view o_Name, std::span<const std::string_view> ao_Sorted)
{
  return std::binary_search(ao_Sorted.begin(), ao_Sorted.end(), o_Name);
}

// Elements that never nest: void ones, and those their neighbours close (p,
// li, td and the like).
constexpr std::string_view sao_Loose[] = {"area", "base",  "br",    "col",   "colgroup", "dd",    "dt",       "embed",
                                          "hr",   "img",   "input", "li",    "link",     "meta",  "optgroup", "option",
                                          "p",    "param", "rp",    "rt",    "source",   "tbody", "td",       "tfoot",
                                          "th",   "thead", "tr",    "track", "wbr"};
// Elements whose content the tokenizer reads as text up to their end tag.
constexpr std::string_view sao_Raw[] = {"iframe", "noembed", "noframes", "script", "style", "textarea", "title", "xmp"};
// Start tags that leave SVG or MathML content for HTML (where "/>" closes
// nothing).
constexpr std::string_view sao_Breakout[] = {
  "b",      "big",     "blockquote", "body", "br",    "center", "code", "dd",  "div",  "dl", "dt",    "em",
  "embed",  "font",    "h1",         "h2",   "h3",    "h4",     "h5",   "h6",  "head", "hr", "i",     "img",
  "li",     "listing", "menu",       "meta", "nobr",  "ol",     "p",    "pre", "ruby", "s",  "small", "span",
  "strike", "strong",  "sub",        "sup",  "table", "tt",     "u",    "ul",  "var"};

// Whether o holds at n the tag start o_Tag ("</title", letters compared
// case-blind) ended by a space, '/' or '>', as an end tag of raw text is.
bool sb_TagAt(std::string_view o, size_t n, std::string_view o_Tag)
{
  if (o.size() - n <= o_Tag.size())
    return false;
  for (size_t i = 0; i < o_Tag.size(); ++i)
  {
    const char c = o[n + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c) != o_Tag[i])
      return false;
  }
  const char c = o[n + o_Tag.size()];
  return sb_IsHtmlSpace(c) || c == '/' || c == '>';
}

// Where a comment whose text starts at n ends: after its first "-->" or
// "--!>", or at the end of the page.
size_t sn_CommentEnd(std::string_view o, size_t n)
{
  for (; (n = o.find("--", n)) != std::string_view::npos; ++n)
    if (o.substr(n + 2, 1) == ">" || o.substr(n + 2, 2) == "!>")
      return n + (o[n + 2] == '>' ? 3 : 4);
  return o.size();
}

// Where the text of a raw element starting at n ends: at its end tag
// o_EndTag ("</title"), or at the end of the page.
size_t sn_RawEnd(std::string_view o, size_t n, const std::string& o_EndTag)
{
  for (; (n = o.find('<', n)) != std::string_view::npos; ++n)
    if (sb_TagAt(o, n, o_EndTag))
      return n;
  return o.size();
}

// The same for script text, whose end tag an escaped "<!--" holding a
// "<script" hides until its own "</script" or the "-->".
size_t sn_ScriptEnd(std::string_view o, size_t n)
{
  enum class et_State : uint8_t
  {
    es_Data,
    es_Escaped,
    es_DoubleEscaped
  } eo = et_State::es_Data;
  for (; n < o.size(); ++n)
  {
    if (o[n] == '-' && eo != et_State::es_Data && o.substr(n, 3) == "-->")
      eo = et_State::es_Data;
    else if (o[n] != '<')
      continue;
    else if (eo == et_State::es_Data && o.substr(n, 4) == "<!--")
      eo = et_State::es_Escaped;
    else if (sb_TagAt(o, n, "</script"))
    {
      if (eo != et_State::es_DoubleEscaped)
        return n;
      eo = et_State::es_Escaped;
    }
    else if (eo == et_State::es_Escaped && sb_TagAt(o, n, "<script"))
      eo = et_State::es_DoubleEscaped;
  }
  return o.size();
}

// What the parser will have to do with a page, read as an HTML5 tokenizer
// reads it (comments, quoted attribute values and the text of raw elements
// hold no tags; "<div/>" opens a div), in one pass: how deep its elements
// could nest and the most attributes one tag has. The parser checks its
// stack of open elements at every tag, so its time grows with the square of
// the depth (40,000 nested elements take it seconds, 200,000 minutes), and
// it compares each attribute with the tag's others, so with the square of
// their number too.
//
// The nesting is an upper bound: an end tag closes only an element open
// under its name (a stray one closes nothing), and closes everything opened
// after it, as the parser does; elements that never nest are not counted.
// Inside a raw element every tag-like "<name" counts as a start and no end
// tag closes anything (in SVG a style element is no raw one).
struct st_PageCost
{
  size_t n_Nesting = 0;
  size_t n_Attributes = 0;  // of the tag with the most
};

class CT_PageScan
{
public:
  explicit CT_PageScan(std::string_view o_Page) : m_o(o_Page) {}
  st_PageCost so_Run();

private:
  // Reads the tag starting at m_n ('<' and a letter, or "</" and a letter).
  void v_Tag(bool b_End);
  // Skips the text of the raw element o_Name, counting what could be tags.
  void v_RawText(const std::string& o_Name);
  void v_Open(const std::string& o_Name);
  void v_Close(const std::string& o_Name);
  size_t n_Find(std::string_view o_What, size_t n_From) const
  {
    const size_t n = m_o.find(o_What, n_From);
    return n == std::string_view::npos ? m_o.size() : n;
  }

  std::string_view m_o;
  size_t m_n = 0;
  st_PageCost m_so_Cost;
  std::vector<std::string> m_ao_Open;
  std::unordered_map<std::string, size_t> m_o_OpenCount;  // name: how often in m_ao_Open
  std::string m_o_Name;
};

st_PageCost CT_PageScan::so_Run()
{
  while ((m_n = m_o.find('<', m_n)) != std::string_view::npos)
  {
    const char c = m_n + 1 < m_o.size() ? m_o[m_n + 1] : '\0';
    if (sb_IsAsciiAlpha(c))
      v_Tag(false);
    else if (c == '/' && m_n + 2 < m_o.size() && sb_IsAsciiAlpha(m_o[m_n + 2]))
      v_Tag(true);
    else if (m_o.substr(m_n, 4) == "<!--")
    {
      // "<!-->" and "<!--->" are empty comments; else through "-->" or "--!>".
      if (m_o.substr(m_n + 4, 1) == ">")
        m_n += 5;
      else if (m_o.substr(m_n + 4, 2) == "->")
        m_n += 6;
      else
        m_n = sn_CommentEnd(m_o, m_n + 4);
    }
    else if (c == '!' || c == '?' || c == '/')
      m_n = n_Find(">", m_n + 2);  // a declaration or a bogus comment, up to its '>'
    else
      ++m_n;
  }
  return m_so_Cost;
}

void CT_PageScan::v_Tag(bool b_End)
{
  size_t n = m_n + (b_End ? 2 : 1);
  m_o_Name.clear();
  for (; n < m_o.size() && !sb_IsHtmlSpace(m_o[n]) && m_o[n] != '/' && m_o[n] != '>'; ++n)
    m_o_Name.push_back(m_o[n] >= 'A' && m_o[n] <= 'Z' ? static_cast<char>(m_o[n] | 0x20) : m_o[n]);
  // Attributes: a name up to a space, '/', '>' or '='; after '=' a value
  // quoted or up to a space or '>'.
  size_t n_Attributes = 0;
  bool b_SelfClosing = false;
  while (n < m_o.size() && m_o[n] != '>')
  {
    const char c = m_o[n];
    if (sb_IsHtmlSpace(c))
    {
      ++n;
      continue;
    }
    if (c == '/')
    {
      b_SelfClosing = n + 1 < m_o.size() && m_o[n + 1] == '>';
      ++n;
      continue;
    }
    ++n_Attributes;
    ++n;  // the name's first character may be '=' or a quote
    while (n < m_o.size() && !sb_IsHtmlSpace(m_o[n]) && m_o[n] != '/' && m_o[n] != '>' && m_o[n] != '=')
      ++n;
    while (n < m_o.size() && sb_IsHtmlSpace(m_o[n]))
      ++n;
    if (n >= m_o.size() || m_o[n] != '=')
      continue;
    for (++n; n < m_o.size() && sb_IsHtmlSpace(m_o[n]);)
      ++n;
    if (n < m_o.size() && (m_o[n] == '"' || m_o[n] == '\''))
      n = n_Find(std::string_view(&m_o[n], 1), n + 1) + 1;
    else
      while (n < m_o.size() && !sb_IsHtmlSpace(m_o[n]) && m_o[n] != '>')
        ++n;
  }
  m_n = n;
  m_so_Cost.n_Attributes = std::max(m_so_Cost.n_Attributes, n_Attributes);
  if (n >= m_o.size())
    return;  // a tag the page ends in is no tag
  if (sb_IsOneOf(m_o_Name, sao_Loose) || ((m_o_Name == "svg" || m_o_Name == "math") && b_SelfClosing))
    return;
  if (b_End)
  {
    v_Close(m_o_Name);
    return;
  }
  const bool b_Foreign = m_o_OpenCount["svg"] + m_o_OpenCount["math"] > 0;
  if (b_Foreign && b_SelfClosing && !sb_IsOneOf(m_o_Name, sao_Breakout))
    return;
  if (!b_Foreign && sb_IsOneOf(m_o_Name, sao_Raw))
  {
    v_RawText(m_o_Name);
    return;
  }
  v_Open(m_o_Name);
}

void CT_PageScan::v_RawText(const std::string& o_Name)
{
  const size_t n_End = o_Name == "script" ? sn_ScriptEnd(m_o, m_n) : sn_RawEnd(m_o, m_n, "</" + o_Name);
  size_t n_Starts = 1;  // the element's own
  for (size_t n = m_n; (n = m_o.find('<', n)) < n_End; ++n)
    n_Starts += n + 1 < m_o.size() && sb_IsAsciiAlpha(m_o[n + 1]) ? 1 : 0;
  m_so_Cost.n_Nesting = std::max(m_so_Cost.n_Nesting, m_ao_Open.size() + n_Starts);
  // The end tag, read next, closes nothing: the element was not counted
  // as open.
  m_n = n_End;
}

void CT_PageScan::v_Open(const std::string& o_Name)
{
  m_ao_Open.push_back(o_Name);
  ++m_o_OpenCount[o_Name];
  m_so_Cost.n_Nesting = std::max(m_so_Cost.n_Nesting, m_ao_Open.size());
}

void CT_PageScan::v_Close(const std::string& o_Name)
{
  const auto it = m_o_OpenCount.find(o_Name);
  if (it == m_o_OpenCount.end() || it->second == 0)
    return;
  for (bool b_Found = false; !b_Found;)
  {
    b_Found = m_ao_Open.back() == o_Name;
    --m_o_OpenCount[m_ao_Open.back()];
    m_ao_Open.pop_back();
  }
}

// The element name of a tag's text ("<b ...>", "</b>"); empty when none.
std::u16string so_TagName(std::string_view o_Tag)
{
  size_t n = o_Tag.size() > 1 && o_Tag[1] == '/' ? 2 : 1;
  const size_t n_Start = n;
  while (n < o_Tag.size() && o_Tag[n] != '>' && o_Tag[n] != '/' && o_Tag[n] != ' ' && o_Tag[n] != '\t' &&
         o_Tag[n] != '\n' && o_Tag[n] != '\r' && o_Tag[n] != '\f')
    ++n;
  return CT_WinFile::so_FromUtf8(o_Tag.substr(n_Start, n - n_Start));
}

// Where markup the tree does not hold, starting at n ('<'), ends: after the
// first '>' outside quotes (a comment: after "-->"); the end when none.
size_t sn_MarkupEnd(std::string_view o, size_t n)
{
  if (o.substr(n, 4) == "<!--")
  {
    const size_t n_Close = o.find("-->", n + 4);
    return n_Close == std::string_view::npos ? o.size() : n_Close + 3;
  }
  char c_Quote = 0;
  const bool b_Tag = sb_IsAsciiAlpha(o[n + 1]) || o[n + 1] == '/';
  for (++n; n < o.size(); ++n)
  {
    const char c = o[n];
    if (c_Quote)
      c_Quote = c == c_Quote ? 0 : c_Quote;
    else if (b_Tag && (c == '"' || c == '\''))
      c_Quote = c;
    else if (c == '>')
      return n + 1;
  }
  return o.size();
}

// Whether a '<' at n starts markup, as an HTML5 tokenizer reads it.
bool sb_StartsMarkup(std::string_view o, size_t n)
{
  if (n + 1 >= o.size())
    return false;
  const char c = o[n + 1];
  return sb_IsAsciiAlpha(c) || c == '!' || c == '?' || (c == '/' && n + 2 < o.size() && sb_IsAsciiAlpha(o[n + 2]));
}

class CT_PageWalk
{
public:
  CT_PageWalk(std::string_view o_Page, const CT_Convert_ReaderSettings& ro_Settings, CT_Convert_Emitter* pco_Emitter)
    : m_o_Page(o_Page), m_ro_Settings(ro_Settings), m_pco_Emitter(pco_Emitter), m_o_Builder(pco_Emitter)
  {
  }

  void v_Run(const GumboNode* pcso_Document);

private:
  void v_Collect(const GumboNode* pcso_Document);
  void v_Tag(std::string_view o_Tag);
  // Bytes between the pieces: text, and markup the parser ignored.
  void v_Between(size_t n_Start, size_t n_End, const st_Piece* pcso_Text);
  void v_LooseText(std::string_view o_Text);
  size_t n_Offset(const char* qcc) const { return static_cast<size_t>(qcc - m_o_Page.data()); }

  std::string_view m_o_Page;
  const CT_Convert_ReaderSettings& m_ro_Settings;
  CT_Convert_Emitter* m_pco_Emitter;
  CT_Convert_ParagraphBuilder m_o_Builder;
  std::vector<st_Piece> m_aso_Pieces;
};

void CT_PageWalk::v_Collect(const GumboNode* pcso_Document)
{
  const auto sb_Holds = [&](const GumboStringPiece& ro) {
    return ro.data != nullptr && ro.length > 0 && ro.data >= m_o_Page.data() &&
           ro.data + ro.length <= m_o_Page.data() + m_o_Page.size();
  };
  std::vector<const GumboNode*> apcso_Stack{pcso_Document};
  while (!apcso_Stack.empty())
  {
    const GumboNode* pcso = apcso_Stack.back();
    apcso_Stack.pop_back();
    const GumboVector* pcso_Children = nullptr;
    switch (pcso->type)
    {
    case GUMBO_NODE_DOCUMENT:
      pcso_Children = &pcso->v.document.children;
      break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
    {
      const GumboElement& ro = pcso->v.element;
      pcso_Children = &ro.children;
      if (!sb_Holds(ro.original_tag))
        break;
      const size_t n_Start = n_Offset(ro.original_tag.data);
      const std::string_view o_Tag(ro.original_tag.data, ro.original_tag.length);
      const bool b_SelfClosing = o_Tag.size() >= 2 && o_Tag[o_Tag.size() - 2] == '/';
      const bool b_Protected = m_ro_Settings.eo_GetClass(so_TagName(o_Tag)) == et_Convert_ElementClass::es_Protected ||
                               (ro.tag_namespace == GUMBO_NAMESPACE_HTML && sb_IsRawText(ro.tag));
      if (!b_Protected || b_SelfClosing)
      {
        m_aso_Pieces.push_back({n_Start, n_Start + o_Tag.size(), et_Piece::es_Tag, nullptr});
        break;
      }
      // The element whole: through its end tag, or its content without one.
      size_t n_End = n_Start + o_Tag.size();
      if (sb_Holds(ro.original_end_tag))
        n_End = n_Offset(ro.original_end_tag.data) + ro.original_end_tag.length;
      else
        for (unsigned n = 0; n < ro.children.length; ++n)
        {
          const GumboNode* pcso_Child = static_cast<const GumboNode*>(ro.children.data[n]);
          if (pcso_Child->type != GUMBO_NODE_ELEMENT && pcso_Child->type != GUMBO_NODE_TEMPLATE &&
              sb_Holds(pcso_Child->v.text.original_text))
            n_End = std::max(n_End,
                             n_Offset(pcso_Child->v.text.original_text.data) + pcso_Child->v.text.original_text.length);
        }
      m_aso_Pieces.push_back({n_Start, n_End, et_Piece::es_Whole, nullptr});
      continue;  // its content is in the piece
    }
    case GUMBO_NODE_COMMENT:
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
    {
      const GumboStringPiece& ro = pcso->v.text.original_text;
      if (sb_Holds(ro))
        m_aso_Pieces.push_back({n_Offset(ro.data), n_Offset(ro.data) + ro.length,
                                pcso->type == GUMBO_NODE_COMMENT ? et_Piece::es_Whole : et_Piece::es_Text, pcso});
      break;
    }
    }
    if (pcso->type == GUMBO_NODE_ELEMENT || pcso->type == GUMBO_NODE_TEMPLATE)
    {
      const GumboStringPiece& ro = pcso->v.element.original_end_tag;
      if (sb_Holds(ro))
        m_aso_Pieces.push_back({n_Offset(ro.data), n_Offset(ro.data) + ro.length, et_Piece::es_Tag, nullptr});
    }
    if (pcso_Children != nullptr)
      for (unsigned n = 0; n < pcso_Children->length; ++n)
        apcso_Stack.push_back(static_cast<const GumboNode*>(pcso_Children->data[n]));
  }
  // Source order; at one offset the longer piece first, so that a text
  // node spanning markup the parser skipped loses to nothing it holds.
  std::sort(m_aso_Pieces.begin(), m_aso_Pieces.end(), [](const st_Piece& ro1, const st_Piece& ro2) {
    return ro1.n_Start != ro2.n_Start ? ro1.n_Start < ro2.n_Start : ro1.n_End > ro2.n_End;
  });
}

void CT_PageWalk::v_Run(const GumboNode* pcso_Document)
{
  v_Collect(pcso_Document);
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  size_t n_Pos = 0;
  for (size_t n = 0; n < m_aso_Pieces.size() && !pco_Errors->b_IsPending(); ++n)
  {
    const st_Piece& ro = m_aso_Pieces[n];
    if (ro.n_Start < n_Pos)
      continue;  // held by a piece before it (a shared end tag, a protected element's content)
    // A text node's range may run over markup the parser skipped and over
    // pieces of its own (a comment); what lies in it is read here.
    size_t n_TextEnd = ro.n_End;
    if (ro.eo_Kind == et_Piece::es_Text && n + 1 < m_aso_Pieces.size())
      n_TextEnd = std::min(n_TextEnd, std::max(ro.n_Start, m_aso_Pieces[n + 1].n_Start));
    v_Between(n_Pos, ro.n_Start, nullptr);
    const std::string_view o_Bytes = m_o_Page.substr(ro.n_Start, ro.n_End - ro.n_Start);
    switch (ro.eo_Kind)
    {
    case et_Piece::es_Tag:
      v_Tag(o_Bytes);
      break;
    case et_Piece::es_Whole:
      m_o_Builder.v_External(CT_WinFile::so_FromUtf8(o_Bytes));
      break;
    case et_Piece::es_Text:
      v_Between(ro.n_Start, n_TextEnd, n_TextEnd == ro.n_End ? &ro : nullptr);
      n_Pos = n_TextEnd;
      continue;
    }
    n_Pos = ro.n_End;
  }
  v_Between(n_Pos, m_o_Page.size(), nullptr);
  m_o_Builder.v_Finish();
}

void CT_PageWalk::v_Tag(std::string_view o_Tag)
{
  const std::u16string o_Text = CT_WinFile::so_FromUtf8(o_Tag);
  if (o_Tag.size() > 1 && (sb_IsAsciiAlpha(o_Tag[1]) || o_Tag[1] == '/') &&
      m_ro_Settings.eo_GetClass(so_TagName(o_Tag)) == et_Convert_ElementClass::es_Internal)
    m_o_Builder.v_Internal(o_Text);
  else
    m_o_Builder.v_External(o_Text);
}

void CT_PageWalk::v_Between(size_t n_Start, size_t n_End, const st_Piece* pcso_Text)
{
  if (n_Start >= n_End)
    return;
  const std::string_view o = m_o_Page.substr(0, n_End);
  size_t n = n_Start;
  while (n < n_End)
  {
    size_t n_Markup = n;
    while (n_Markup < n_End && !(o[n_Markup] == '<' && sb_StartsMarkup(o, n_Markup)))
      ++n_Markup;
    if (n_Markup > n)
    {
      // The node's own text when the range is exactly the node's and the
      // parser changed nothing but references in it.
      const std::string_view o_Source = o.substr(n, n_Markup - n);
      if (pcso_Text != nullptr && n == n_Start && n_Markup == n_End && o_Source.find('&') != std::string_view::npos &&
          !sb_AnyParserChanges(o_Source))
        m_o_Builder.v_Text(CT_WinFile::so_FromUtf8(pcso_Text->pcso_Node->v.text.text));
      else
        v_LooseText(o_Source);
    }
    if (n_Markup >= n_End)
      break;
    const size_t n_Close = sn_MarkupEnd(o, n_Markup);
    v_Tag(o.substr(n_Markup, n_Close - n_Markup));
    n = n_Close;
  }
}

// Text as its source is, with its references resolved by parsing it alone.
// Characters the parser would change (CR LF to LF, controls and
// noncharacters to U+FFFD) stay as written, so that text reads the same
// whether a node holds it or not: each goes through the parser as a
// private-use character the text does not hold, which the parser keeps.
void CT_PageWalk::v_LooseText(std::string_view o_Text)
{
  std::u16string o_Text16 = CT_WinFile::so_FromUtf8(o_Text);
  if (o_Text.find('&') == std::string_view::npos)
  {
    m_o_Builder.v_Text(o_Text16);
    return;
  }
  std::vector<std::pair<char16_t, std::u16string>> ao_Kept;  // stand-in, character
  char16_t c_Free = 0xE000;
  std::u16string o_Page16 = u"<body>";
  for (size_t n = 0; n < o_Text16.size();)
  {
    const size_t n_Units = n + 1 < o_Text16.size() && o_Text16[n] >= 0xD800 && o_Text16[n] <= 0xDBFF ? 2 : 1;
    const std::u16string o_Char = o_Text16.substr(n, n_Units);
    n += n_Units;
    if (!sb_ParserChanges(o_Char))
    {
      o_Page16 += o_Char;
      continue;
    }
    auto it = std::find_if(ao_Kept.begin(), ao_Kept.end(), [&](const auto& ro) { return ro.second == o_Char; });
    if (it == ao_Kept.end())
    {
      while (o_Text16.find(c_Free) != std::u16string::npos)
        ++c_Free;
      it = ao_Kept.insert(ao_Kept.end(), {c_Free++, o_Char});
    }
    o_Page16 += it->first;
  }
  const std::string o_Page = CT_WinFile::so_ToUtf8(o_Page16);
  const tp_GumboOutput po_Output = spo_Parse(o_Page);
  std::string o_Decoded;
  const GumboVector& ro_Html = po_Output->root->v.element.children;
  for (unsigned n = 0; n < ro_Html.length; ++n)
  {
    const GumboNode* pcso_Body = static_cast<const GumboNode*>(ro_Html.data[n]);
    if (pcso_Body->type != GUMBO_NODE_ELEMENT || pcso_Body->v.element.tag != GUMBO_TAG_BODY)
      continue;
    for (unsigned i = 0; i < pcso_Body->v.element.children.length; ++i)
    {
      const GumboNode* pcso_Text = static_cast<const GumboNode*>(pcso_Body->v.element.children.data[i]);
      if (pcso_Text->type == GUMBO_NODE_TEXT || pcso_Text->type == GUMBO_NODE_WHITESPACE)
        o_Decoded += pcso_Text->v.text.text;
    }
  }
  std::u16string o_Result;
  for (const char16_t c : CT_WinFile::so_FromUtf8(o_Decoded))
  {
    const auto it = std::find_if(ao_Kept.begin(), ao_Kept.end(), [&](const auto& ro) { return ro.first == c; });
    if (it == ao_Kept.end())
      o_Result.push_back(c);
    else
      o_Result += it->second;
  }
  m_o_Builder.v_Text(o_Result);
}
}  // namespace

CT_HTMLReader::CT_HTMLReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path,
                             const CT_Convert_ReaderSettings* pcco_Settings)
  : m_pco_Emitter(pco_Emitter), m_o_Path(std::move(o_Path)), m_pcco_Settings(pcco_Settings)
{
}

bool CT_HTMLReader::b_Read()
{
  std::string o_Bytes;
  if (!sb_Convert_ReadDocumentFile(m_o_Path, UINT64_MAX, &o_Bytes))
    return false;
  return b_ReadBytes(o_Bytes);
}

bool CT_HTMLReader::b_ReadBytes(std::string_view o_Bytes)
{
  QLX_RETURN_IF_ERROR(false);
  st_Convert_DecodedDocument so;
  sv_Convert_DecodeDocument(o_Bytes, *m_pcco_Settings, false, &so);
  // NUL characters mean nothing in a page (a browser drops or replaces
  // them, depending on where they stand); read alike everywhere, they go.
  // Byte-order marks they leave at the start are no text either: written
  // back there the first would be read as the mark.
  std::erase(so.o_Text, u'\0');
  so.o_Text.erase(0, std::min(so.o_Text.find_first_not_of(u'\uFEFF'), so.o_Text.size()));
  const std::string o_Page = CT_WinFile::so_ToUtf8(so.o_Text);
  so.o_Text.clear();
  // A page nested deeper than any real one would keep the parser busy for
  // minutes; the tokenizer reads it in one pass, keeping every byte too.
  const st_PageCost so_Cost = CT_PageScan(o_Page).so_Run();
  if (so_Cost.n_Nesting > sn_MaxNesting || so_Cost.n_Attributes > sn_MaxAttributes)
    return CT_SGMLReader(m_pco_Emitter, m_o_Path, m_pcco_Settings).b_ReadBytes(o_Bytes);
  m_pco_Emitter->vv_BeginDocument(so.i_CodePage, so.b_Unicode);
  QLX_RETURN_IF_ERROR(false);
  CT_PageWalk(o_Page, *m_pcco_Settings, m_pco_Emitter).v_Run(spo_Parse(o_Page)->document);
  QLX_RETURN_IF_ERROR(false);
  m_pco_Emitter->vv_EndDocument();
  QLX_RETURN_IF_ERROR(false);
  return true;
}
