// The HTML reader on gumbo (HTMLReader.h).
#include "Convert/HTML/HTMLReader.h"

#include "Convert/Events/Emitter.h"
#include "Convert/Events/ParagraphBuilder.h"
#include "Convert/SGML/DocumentDecoder.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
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
  es_Tag,      // a start or end tag
  es_Whole,    // external material as written (a comment, a protected element)
  es_Text,     // a text node: its decoded text is the node's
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

// How deep the elements of the page could nest at most: start tags less
// end tags, counting only elements that need an end tag (neither void nor
// closed by their neighbours, as p, li and td are). The parser checks its
// stack of open elements at every tag, so its time grows with the square
// of the depth: 40,000 nested elements take it seconds, 200,000 minutes.
size_t sn_NestingBound(std::string_view o)
{
  static const std::string_view sao_Loose[] = {
    "area", "base", "br", "col", "colgroup", "dd", "dt", "embed", "hr", "img", "input", "li", "link", "meta",
    "optgroup", "option", "p", "param", "rp", "rt", "source", "tbody", "td", "tfoot", "th", "thead", "tr", "track",
    "wbr"};
  size_t n_Depth = 0, n_Max = 0;
  std::string o_Name;
  for (size_t n = o.find('<'); n != std::string_view::npos; n = o.find('<', n + 1))
  {
    const bool b_End = n + 1 < o.size() && o[n + 1] == '/';
    size_t n_Name = n + (b_End ? 2 : 1);
    o_Name.clear();
    for (; n_Name < o.size() && (sb_IsAsciiAlpha(o[n_Name]) || (o[n_Name] >= '0' && o[n_Name] <= '9')); ++n_Name)
      o_Name.push_back(static_cast<char>(o[n_Name] | 0x20));
    if (o_Name.empty() || std::binary_search(std::begin(sao_Loose), std::end(sao_Loose), o_Name))
      continue;
    if (b_End)
      n_Depth -= n_Depth > 0 ? 1 : 0;
    else if (const size_t n_Close = o.find('>', n_Name); n_Close == std::string_view::npos || o[n_Close - 1] != '/')
      n_Max = std::max(n_Max, ++n_Depth);
  }
  return n_Max;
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
            n_End = std::max(n_End, n_Offset(pcso_Child->v.text.original_text.data) +
                                      pcso_Child->v.text.original_text.length);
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
      if (pcso_Text != nullptr && n == n_Start && n_Markup == n_End &&
          o_Source.find('&') != std::string_view::npos && !sb_AnyParserChanges(o_Source))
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
  if (!sb_Convert_ReadDocument(m_o_Path, &o_Bytes))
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
  if (sn_NestingBound(o_Page) > sn_MaxNesting)
    return CT_SGMLReader(m_pco_Emitter, m_o_Path, m_pcco_Settings).b_ReadBytes(o_Bytes);
  m_pco_Emitter->vv_BeginDocument(so.i_CodePage, so.b_Unicode);
  QLX_RETURN_IF_ERROR(false);
  CT_PageWalk(o_Page, *m_pcco_Settings, m_pco_Emitter).v_Run(spo_Parse(o_Page)->document);
  QLX_RETURN_IF_ERROR(false);
  m_pco_Emitter->vv_EndDocument();
  QLX_RETURN_IF_ERROR(false);
  return true;
}
