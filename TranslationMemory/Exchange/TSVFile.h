// CT_TSVFile: pairs of plain text, one a line, in UTF-8 (import only).
//
//   source TAB target            or
//   id TAB source TAB target     (the id is not stored)
//
// A byte-order mark at the start is passed over; lines end at LF, CR LF or
// CR. Each non-blank line is one unit: the source in the TM's source
// language and the target in its current target language, both as plain
// text (CT_TMFile::sv_SetPlainSegment, as the TMX reader stores its
// variants), stamped by v_BeginUnit. Blank lines are no units. A line of
// another number of columns, or with an empty source or target, is
// delivered as a record without items (the import counts it invalid) with
// the reason in o_GetUnitProblem; n_GetUnitLine is the line's number.
//
// A line whose source or target is not well-formed UTF-8 is reported as
// invalid (a replacement character written as such is text). A line of
// more than sn_MaxLineBytes (TMFile.h) cannot hold a source and a target
// within the stored segment's limit (a character's stored form takes at
// least a third of its UTF-8 bytes): it is refused as a segment past that
// limit (50053) while it is read, keeping at most sn_MaxLineBytes of it in
// memory, and the lines after it are read on. Nothing is written:
// vn_AddRecord is the base's refusal.
//
// Errors: the sticky error of the file, with the location added. One
// thread at a time.
#pragma once

#include "TranslationMemory/Exchange/TMFile.h"

class CT_TSVFile : public CT_TMFile
{
  QLX_TYPE(CT_TSVFile)
public:
  CT_TSVFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings);
  explicit CT_TSVFile(CT_Type* pco_Type);

  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer) override;

  // Lines read so far and lines that had 2 or 3 columns with both sides.
  unsigned n_GetLines() const { return m_n_Line; }
  unsigned n_GetPairLines() const { return m_n_PairLines; }

private:
  // Reads up to the next non-blank line into the record; false at the end.
  bool b_ReadUnit();

  unsigned m_n_Line = 0;
  unsigned m_n_PairLines = 0;
};
