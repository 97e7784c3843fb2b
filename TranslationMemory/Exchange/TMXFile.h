// CT_TMXFile: TMs in TMX 1.4, read and written through the markup library
// (Platform/Markup) and the TU record converter (TMXConvert.h).
//
// Reading (vv_GetRecord): id 1 makes a new parser over the file, which
// parses the units ahead on a thread of its own (TMXParseAhead.h; the TM's
// source language decides the source variant of units whose srclang is
// "*all*" or missing) and takes its header: none is 50400 "Error in TMX
// Header". Each call then stamps a fresh unit (v_BeginUnit), converts the
// parser's next unit into the record and applies its "Att::" and "Txt::"
// props through the shared helpers, so attributes and text fields survive
// a round trip. What a unit loses is noted for the import's report (TMFile.h):
// variants in languages the TM does not hold, inline markup (dropped with
// its content), Att:: and Txt:: props the TM may not take, other props,
// its tuid and its notes; the unit's line is its <tu> tag's. After the last unit the parser goes (with what it
// held of the last units; the header is kept), the buffer is emptied and 50403 "TMX File EOF" raised: the import
// takes it as the end. Malformed input is the
// parser's 35000 with the line.
//
// Writing: the export's head (v_OpenOutput) writes the XML declaration and
// the header made from the TM's setup; each vn_AddRecord writes one unit;
// the tail (v_CloseOutput) ends the document. A TU that gives no variant
// is not written (TMX requires one) and answers 0, so the export does not
// count it.
//
// Errors: the sticky error, with the location added. The header, parser,
// writer and its output are owned and freed by v_Release (and the
// destructor). One thread at a time.
#pragma once

#include "TranslationMemory/Exchange/TMFile.h"

#include <memory>
#include <vector>

class CT_FileOutput;
class CT_TMXHeader;
class CT_TMXOutput;
class CT_TMXParseAhead;
class CT_TMXTU;
class CT_TMXTUV;

class CT_TMXFile : public CT_TMFile
{
  QLX_TYPE(CT_TMXFile)
public:
  CT_TMXFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings);
  explicit CT_TMXFile(CT_Type* pco_Type);
  ~CT_TMXFile() override;

  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer) override;
  unsigned vn_AddRecord(const CT_Buffer* pcco_Buffer) override;
  void vv_WriteHead() override { v_OpenOutput(); }
  void vv_WriteTail() override { v_CloseOutput(); }

  // Makes the header from the TM and writes the document's start and the
  // header onto the exchange file.
  void v_OpenOutput();
  // Writes the document's end and frees writer, output and header.
  void v_CloseOutput();
  // Frees whatever is held.
  void v_Release();

  // The header read or written; null before.
  const CT_TMXHeader* pcco_GetHeader() const { return m_pcco_Header; }
  // The value of the header's prop typed exactly "FontTable" ("StyleSheet"),
  // or null. The program's own headers type theirs "RTFFontTable" and
  // "RTFStyleSheet"; segments travel as plain text, so no import maps them.
  const CT_UString* pco_FindHeaderFontTable() const;
  const CT_UString* pco_FindHeaderStyleSheet() const;

private:
  const CT_UString* pcco_FindHeaderProp(std::u16string_view o_Type) const;
  // Reads the next unit into the record; false at the end (50403) or on an error.
  bool b_ReadUnit(unsigned n_Id);
  // Notes what the unit loses: variants in languages the TM lacks, inline
  // markup of the variants taken, its tuid and notes.
  void v_NoteLosses(const CT_TMXTU* pcco_Unit, const std::vector<const CT_TMXTUV*>& apcco_Skipped);

  const CT_TMXHeader* m_pcco_Header = nullptr;  // m_pco_OwnHeader (export) or the parser's (import)
  std::unique_ptr<CT_TMXHeader> m_pco_OwnHeader;
  std::unique_ptr<CT_TMXParseAhead> m_pco_Parser;  // units parsed ahead on a thread of its own
  std::unique_ptr<CT_TMXOutput> m_pco_Writer;
  std::unique_ptr<CT_FileOutput> m_pco_Output;
};
