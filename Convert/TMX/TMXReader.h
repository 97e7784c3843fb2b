// CT_TMXReader: reads a TMX file (a document's bilingual file, a TM export
// or another tool's TMX) with Markup's CT_TMXParser and drives an emitter
// (Events/Emitter.h), so that its units walk as a document.
//
//   - The header becomes the document description (pcco_GetHeader; reset
//     when the file has none): its data type (13 sgml, 16 html) and
//     o-encoding (31 for a Unicode original) come from the file. The
//     document's file name is the header's "x-quelix-file" prop (empty
//     without it); o_GetExtension gives its extension.
//   - A unit with the prop "x-quelix-skeleton" is external material: the
//     text of its variant, markup as a writer of markup writes it back.
//   - Every other unit becomes a paragraph holding one unit: the source
//     variant (the one the parser marks as the source, else the first),
//     the first other variant as the target, with the value of the prop
//     "x-quelix-match" (0 without it). A unit with no other variant
//     becomes its source alone, untranslated text, so that a TM export or
//     another tool's TMX walks as a document.
//   - In a variant, text is text (a line feed a line break); bpt, ept, it,
//     ph, ut and sub become internal tags holding their text (an empty one
//     sends nothing).
// The document start reports UTF-8, Unicode.
//
// Errors: a file that cannot be read (the system error), a path that is
// no regular file (sn_Convert_FileRefused, Files/DocumentFile.h, refused
// without opening it), malformed TMX (35000 with the line), and a unit the
// parser refuses for its size (35000 too: its text would be lost). The events sent before the error stand;
// the caller discards what its writer made of them.
// Costs: one unit in memory at a time (the parser streams). Ownership:
// the emitter is the caller's. Threads: one.
#pragma once

#include "Convert/ConvertExport.h"
#include "Platform/Markup/TMXModel.h"

#include <string>

class CT_Convert_Emitter;
class CT_Input;
class CT_TMXParser;

class QLX_CONVERT_API CT_TMXReader
{
public:
  CT_TMXReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path);

  // Reads the file and sends its events; false with the error pending.
  bool b_Read();
  // Reads the TMX from an input the caller owns instead of the file.
  bool b_ReadInput(CT_Input* pco_Input);

  // The document description read (valid after a read).
  const CT_TMXHeader* pcco_GetHeader() const { return &m_o_Header; }
  // The "x-quelix-file" prop's file name, and its extension (without the
  // dot; empty when it has none).
  const std::u16string& o_GetFileName() const { return m_o_FileName; }
  std::u16string o_GetExtension() const;

private:
  bool b_Walk(CT_TMXParser* pco_Parser);

  CT_Convert_Emitter* m_pco_Emitter;
  std::string m_o_Path;
  CT_TMXHeader m_o_Header;
  std::u16string m_o_FileName;
};
