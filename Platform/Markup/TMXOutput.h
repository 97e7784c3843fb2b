// CT_TMXOutput: writes a TMX 1.4 document onto a CT_Output.
//
//   CT_TMXOutput o_Writer(&o_FileOutput);
//   o_Writer.v_EmitTMXOpen();  o_Writer.v_EmitHeader(&o_Header);
//   for each unit: o_Writer.v_EmitTU(&o_Unit);
//   o_Writer.v_EmitTMXClose();
//
// The document is UTF-8 with an XML declaration; a header whose flags hold
// CT_TMXHeader::sn_FLAG_DOCTYPE adds the document type line naming
// "tmx14.dtd". Text and attribute values are escaped (& < > always, quotes
// and line ends in attributes, a carriage return everywhere as a character
// reference, so that it survives line-end normalisation). Characters that
// XML 1.0 cannot carry (controls other than tab, line feed and carriage
// return, U+FFFE, U+FFFF, unpaired surrogates) are left out.
//
// Languages: a variant's xml:lang and the header's srclang are their codes
// when the model holds them, else the codes of their locale and language
// ids (the header's "*all*" for 0).
//
// Units: dates that are 0 and empty ids are left out, as is a usage count of
// 0. A unit without variants is not written, since TMX requires at least one.
// Inline parts are written as <ph> holding their text (the model keeps no
// pairing numbers, so a bpt/ept pair could not be written validly); the
// unit's text parts are written as they are.
//
// Failure: the output's own (its sticky error). Nothing is buffered beyond
// one element: each call appends what it wrote. The output is not owned. One
// thread at a time.
#pragma once

#include "Platform/Markup/MarkupExport.h"
#include "Platform/Markup/TMXModel.h"

#include <string>
#include <string_view>

class CT_Output;

class QLX_MARKUP_API CT_TMXOutput
{
public:
  explicit CT_TMXOutput(CT_Output* pco_Output) : m_pco_Output(pco_Output) {}
  CT_TMXOutput(const CT_TMXOutput&) = delete;
  CT_TMXOutput& operator=(const CT_TMXOutput&) = delete;

  // The XML declaration (the document type line comes with the header).
  void v_EmitTMXOpen();
  // The document type line when flagged, <tmx version="1.4">, the header and <body>.
  void v_EmitHeader(const CT_TMXHeader* pcco_Header);
  void v_EmitTU(const CT_TMXTU* pcco_Unit);
  // </body></tmx>.
  void v_EmitTMXClose();

  // Appends the UTF-8 form of the text to o_Out escaped for element content
  // (b_Attribute off) or for a quoted attribute value (on).
  static void sv_Escape(std::string& o_Out, std::u16string_view o_Text, bool b_Attribute);

private:
  void v_Write(const std::string& o_Text);

  CT_Output* m_pco_Output;
};
