// CT_HTMLReader: reads an HTML page with an HTML5 parser (gumbo) and drives
// an emitter (Events/Emitter.h), keeping every byte of the page.
//
// The parser gives every start tag, end tag, comment and text it built a
// node of with its exact source bytes. The reader splits the source at
// those ranges, in source order:
//   - a tag is classed by its element's name in the settings: internal
//     elements' tags are internal tags, every other tag is external (so
//     block tags stand between paragraphs);
//   - a protected element (script, style) goes out whole, its start tag,
//     content and end tag, as one piece of external material; so does an
//     element the parser reads raw (script, style, xmp, iframe, noembed,
//     noframes, plaintext) whatever its class, since text in it could not
//     be escaped;
//   - comments are external material;
//   - text goes to the paragraph with its references resolved (as the
//     parser resolved them); white space at paragraph edges is external;
//   - bytes no node holds (the document type line, stray end tags, a
//     second <body>) go out as they are: markup the parser ignored as a tag
//     of its element's class, anything else as external material. A tag
//     the parser implied has no bytes and sends nothing; an end tag shared
//     by several implied elements is sent once.
// Line ends are text; what they become is a filter's business
// (CRLFFilter.h). Nothing is lost: the texts of the tags plus the source of
// the text are the page, except NUL characters, which mean nothing in a page
// and are dropped.
//
// Encoding: as DocumentDecoder.h decides (byte-order mark, meta prescan,
// the settings' page); the page is decoded to UTF-8 for the parser. UTF-8
// and UTF-16 pages are reported as Unicode with code page -1.
//
// A page whose elements could nest deeper than sn_MaxNesting, or with a
// tag of more than sn_MaxAttributes attributes, is read by the SGML
// tokenizer (SGMLReader.h) instead: the parser's time grows with the square
// of the nesting (40,000 nested elements take it seconds) and with the
// square of one tag's attributes, the tokenizer's with neither; it too
// keeps every byte. The nesting is counted as the parser's tokenizer reads
// the page, as an upper bound: "<div/>" opens a div, tags inside comments,
// quoted attribute values and raw text (script, style) are no tags, an end
// tag closes only an element open under its name, and elements that need
// no end tag (void ones, p, li, td) are left out. One pass, linear.
//
// Errors: a file that cannot be read (the system error pending with the
// path; a path that is no regular file, Files/DocumentFile.h) and, for a
// page the tokenizer reads, its entity bounds; no page is malformed to an
// HTML5 parser. Costs: the page is held three times (bytes, UTF-8, the
// tree); one parse and one pass over its nodes, no recursion in the
// reader. Ownership: neither the emitter nor the settings are owned; both
// outlive the reader. Threads: one.
#pragma once

#include "Convert/ConvertExport.h"

#include <cstddef>
#include <string>
#include <string_view>

class CT_Convert_Emitter;
class CT_Convert_ReaderSettings;

class QLX_CONVERT_API CT_HTMLReader
{
public:
  // 10,000 nested elements take the parser about 0.2 s, and so do 1,000
  // attributes of one tag.
  static constexpr size_t sn_MaxNesting = 10000;
  static constexpr size_t sn_MaxAttributes = 1000;

  CT_HTMLReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path, const CT_Convert_ReaderSettings* pcco_Settings);

  // Reads the file and sends its events; false with the error pending.
  bool b_Read();
  // Reads the page from memory instead of the file.
  bool b_ReadBytes(std::string_view o_Bytes);

private:
  CT_Convert_Emitter* m_pco_Emitter;
  std::string m_o_Path;
  const CT_Convert_ReaderSettings* m_pcco_Settings;
};
