// CT_TMXParser: reads a TMX document one unit at a time.
//
//   CT_TMXParser o_Parser(o_FileName);
//   const CT_TMXHeader* pcco_Header = o_Parser.pcco_GetTMXHeader();
//   while (const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU()) ... use it ...
//   // null: the end, or malformed input with the error pending
//
// Streaming: the parser reads its input in blocks and stops after each unit,
// so memory is bounded by the input block and the largest unit, not by the
// file. The header is read by the first call of either getter.
//
// Limits (text counted in UTF-8 bytes after entities are replaced):
//   - a segment (a variant's <seg>: its text, <hi> and inline parts) holds at
//     most sn_MaxSegmentBytes (1 MiB), a unit (its segments and props) at
//     most sn_MaxUnitBytes (4 MiB). A unit beyond either is refused, not
//     the file: it is read over to its </tu> keeping nothing more, handed
//     out empty, and qccz_GetRefusal() says why. Reading goes on with the
//     next unit.
//   - the header's props hold at most sn_MaxUnitBytes, and a tag, comment or
//     declaration at most about sn_MaxMarkupBytes (16 MiB, counted by input
//     blocks of 64 KiB: expat keeps such a piece whole); beyond either the
//     file is refused with error 35000.
// So a hostile file costs a few MiB of memory whatever its size.
//
// Input: XML 1.0 in UTF-8 or UTF-16 (by byte-order mark or declaration),
// ISO-8859-1, US-ASCII, and the single-byte Windows and OEM code pages the
// foundation knows, named "windows-1252", "cp1252", "ibm850", "cp850" and so
// on. No external entity and no DTD is ever loaded (a document type line is
// read over); expat's limits against entity amplification stay on.
//
// What is kept (TMXModel.h): header attributes and props; unit attributes
// and props; each variant's language (xml:lang, or the older "lang") and its
// segment. Text inside <hi> is text; bpt, ept, it, ph, ut and sub become
// inline parts holding their text and everything nested in them. Notes,
// udes, variant props and unknown elements are read over with their content;
// a unit keeps its tuid, the number of its own notes and its line.
//
// The source mark: a variant is the source when its language is the unit's
// srclang, else the header's; when that is "*all*" or missing, when it is the
// language given by v_SetSourceLanguage (none by default). Languages match
// when their primary languages are equal and, where both name a variant
// ("en-US" and "en-GB"), their variants too. Every variant of that language
// is marked; the reader decides which one it takes.
//
// Failure: malformed input (bad XML, a root element other than <tmx>, an
// unsupported encoding) sets error 35000 "TMX input error in line %u: %S"
// with the line and the reason; an unreadable file sets the input's system
// error. Either way the getters return null from then on. Dates and numbers
// that cannot be read are left unset; a language the foundation does not
// know gives locale 0 with the code kept.
//
// Ownership: the header and the unit handed out are the parser's; a unit is
// valid until the next pcco_GetNextTU() or the parser's destruction. A parser
// built on a CT_Input does not own it. One thread at a time.
#pragma once

#include "Platform/Basis/Strings/String.h"
#include "Platform/Markup/MarkupExport.h"
#include "Platform/Markup/TMXModel.h"

#include <cstddef>
#include <memory>

class CT_Input;
struct XML_ParserStruct;

class QLX_MARKUP_API CT_TMXParser
{
public:
  static constexpr uint32_t sn_InputError = 35000;
  static constexpr size_t sn_MaxSegmentBytes = size_t{1} << 20;
  static constexpr size_t sn_MaxUnitBytes = size_t{4} << 20;
  static constexpr size_t sn_MaxMarkupBytes = size_t{16} << 20;

  // Reads the named file (opened at the first getter call).
  explicit CT_TMXParser(const CT_CString& o_FileName);
  // Reads from an input the caller owns and keeps alive.
  explicit CT_TMXParser(CT_Input* pco_Input);
  ~CT_TMXParser();
  CT_TMXParser(const CT_TMXParser&) = delete;
  CT_TMXParser& operator=(const CT_TMXParser&) = delete;

  // The source language of units whose srclang is "*all*" or missing
  // (CT_Language pairs); (0, 0) marks no variant of such units.
  void v_SetSourceLanguage(unsigned n_Primary, unsigned n_Sub);

  // The header, or null when the document has none or cannot be read.
  const CT_TMXHeader* pcco_GetTMXHeader();
  // The next unit, or null after the last one or on an error.
  const CT_TMXTU* pcco_GetNextTU();
  // Why the unit last handed out was refused (a static text), or null when
  // it was not (then it holds what the file gave).
  const char* qccz_GetRefusal() const;

  // The line the parser has reached (for messages).
  unsigned n_GetLine() const;

  class CT_State;  // the expat handlers' state (TMXParser.cpp)

private:
  // Feeds the parser until it stops after a header or a unit; false at the
  // end of the document or on an error.
  bool b_Step();
  void v_Fail();

  std::unique_ptr<CT_Input> m_pco_OwnInput;
  CT_Input* m_pco_Input;
  XML_ParserStruct* m_p_Parser = nullptr;
  std::unique_ptr<CT_State> m_pco_State;
  const uint8_t* m_pb_Pending = nullptr;  // input not yet fed to expat
  size_t m_n_Pending = 0;
  unsigned m_n_SourcePrimary = 0;  // v_SetSourceLanguage
  unsigned m_n_SourceSub = 0;
  bool m_b_Started = false;
  bool m_b_Suspended = false;
  bool m_b_Final = false;
  bool m_b_Failed = false;
  bool m_b_HandedOut = false;  // the first ready unit was handed out
};
