// CT_SGMLReader: reads an SGML, XML or HTML document instance with its own
// tokenizer and drives an emitter (Events/Emitter.h).
//
// What it reads: start tags with quoted or unquoted attributes, end tags,
// empty-element tags, comments, processing instructions, marked sections
// (CDATA and RCDATA content becomes text; any other marked section is
// external material as written) and the document type declaration with
// its internal subset. It validates nothing and infers no omitted tag: the
// settings' element classes decide what each tag is.
//   - external (and preserve-space) elements: their tags are external tags;
//     the text between them forms paragraphs;
//   - internal elements: their tags are internal tags inside the paragraph;
//   - protected elements: the start tag, the content up to the matching end
//     tag and the end tag are external material, as written;
//   - the document type declaration, comments, processing instructions and
//     the white space at the edges of a paragraph are external.
// References: "&#N;" and "&#xH;" become their character; "&name;" becomes
// the text of an entity of the internal subset, of the settings' [Entities],
// of HTML's named references (HTML markup) or of XML's five predefined
// ones (names are ASCII); "amp" and "lt" always stand for '&' and '<' (a
// writer escapes text with them), whatever the subset declares. A
// reference to an undefined or external entity, or to no valid character,
// stays as written in an internal tag when it ends with ';'; without it,
// and a "&" that starts no reference, is text.
//
// Encoding: as DocumentDecoder.h decides. UTF-8 and UTF-16 documents are
// reported as Unicode with code page -1.
//
// Line ends are text; what they become is a filter's business.
//
// Entities are bounded as an amplification limit bounds them: the text an
// entity of the internal subset or of the settings stands for holds at most
// sn_MaxEntityChars characters, and all references together add at most
// sn_MaxExpansionChars characters or sn_MaxAmplification times the
// document's length, whichever is more, and never more than
// sn_MaxExpansionCap characters, however long the document: the bound
// does not grow with the input. A document past either is refused
// (sn_InputError, with the entity and the line): a page of a megabyte must
// not become a gigabyte of RTF. References to characters and to HTML's or
// XML's named ones are no longer than what they stand for and count for
// nothing.
//
// Errors: a file that cannot be read (the system error pending with the
// path; a path that is no regular file, Files/DocumentFile.h) and the
// entity bounds above; malformed markup never fails: what cannot be read
// as markup is text. Costs: the document is held whole in UTF-16, and read in
// one pass; no recursion. Ownership: the reader owns neither its emitter
// nor its settings; both outlive it. Threads: one.
#pragma once

#include "Convert/ConvertExport.h"
#include "Convert/Events/ParagraphBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class CT_Convert_Emitter;
class CT_Convert_ReaderSettings;

class QLX_CONVERT_API CT_SGMLReader
{
public:
  static constexpr uint32_t sn_InputError = 36004;
  static constexpr size_t sn_MaxEntityChars = size_t(1) << 20;
  static constexpr size_t sn_MaxExpansionChars = size_t(8) << 20;
  static constexpr size_t sn_MaxAmplification = 16;
  static constexpr size_t sn_MaxExpansionCap = size_t(32) << 20;

  CT_SGMLReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path, const CT_Convert_ReaderSettings* pcco_Settings);

  // Reads the file and sends its events; false with the error pending.
  bool b_Read();
  // Reads the document from memory instead of the file.
  bool b_ReadBytes(std::string_view o_Bytes);

private:
  void v_Tokenize();
  // Each handles the markup starting at m_n_Pos ('<' or '&'); false when
  // the character there is text.
  bool b_Markup();
  bool b_Reference();
  void v_Element(size_t n_End, bool b_EndTag);
  void v_ReadSubset(std::u16string_view o_Declaration);
  // Sends the text an entity stands for, or sets sn_InputError when it
  // passes a bound (the pending error ends the pass).
  void v_Expand(std::u16string_view o_Name, std::u16string_view o_Replacement);

  CT_Convert_Emitter* m_pco_Emitter;
  std::string m_o_Path;
  const CT_Convert_ReaderSettings* m_pcco_Settings;

  std::u16string m_o_Text;  // the document, decoded
  size_t m_n_Pos = 0;
  size_t m_n_Expanded = 0;  // characters the entity references added so far
  bool m_b_XML = false;
  std::unordered_map<std::u16string, std::u16string> m_o_SubsetEntities;
  std::unordered_map<std::u16string, bool> m_o_ExternalEntities;
  CT_Convert_ParagraphBuilder m_o_Builder;
};
