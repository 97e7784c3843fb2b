// CT_TMDOSFile: the line-oriented exchange format in the DOS (OEM) code
// page (docs/formats/tm-dos.md). A unit:
//
//   DATE=yyyyMMdd        when the TM keeps change dates
//   USER=name            when the TM keeps change users
//   USED=count           when the TM keeps usage counts
//   ATTR=<value>         the first value of the first attribute, then an
//                        empty line (an empty line alone when the unit has
//                        no value but a header line was written)
//   source text          wrapped at blanks into lines of at most 79
//                        characters, then an empty line
//   target text          the current target language, the same way
//   **
//
// Only one target language travels; text fields and further attributes do
// not. Every line is OEM text: the writer converts names and texts from
// their language's ANSI page to the system OEM page. A unit with a
// character the OEM page lacks is not written (it is refused, see
// CT_TMFile::o_GetUnitProblem) unless the export is lossy; then the character
// goes into the segment text as "\uN?". The reader converts every line back,
// segment lines into their language's ANSI page.
//
// Writing keeps what the reader would misread out of the text: a text line
// that would begin with "DATE=", "USER=", "USED=", "ATTR=" or be "**" has
// its first character written as an RTF escape ("\'44" for "D"), which
// parses as the same character.
//
// Reading: header lines count wherever they stand; other non-empty lines
// are text, joined with single blanks (the pieces of a line longer than
// the line reader's 1024 characters without one); the empty line after the
// source ends it, and "**" or the end of the file ends the target. A unit
// without target text is delivered as a record without items (the import
// counts it invalid); at the end of the file no unit is delivered. A unit
// with a line or a segment text past sn_MaxLineBytes, or a segment past the
// stored limit, is read over to its "**" and refused (50053, TMFile.h).
//
// Errors: the sticky error of the file or of setting a segment, with the
// location added.
#pragma once

#include "TranslationMemory/Exchange/TMFile.h"

#include <string>

class CT_TMDOSFile : public CT_TMFile
{
  QLX_TYPE(CT_TMDOSFile)
public:
  static constexpr unsigned sn_LineWidth = 79;

  CT_TMDOSFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings);
  explicit CT_TMDOSFile(CT_Type* pco_Type);

  unsigned vn_AddRecord(const CT_Buffer* pcco_Buffer) override;
  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer) override;
  bool vb_NeedsTarget() const override { return true; }

  // Reads the next unit into the record; false at the end of the file.
  bool b_ReadUnit();
  // The text as lines of at most n_Width characters, broken at blanks (the
  // blank at a break is dropped; a longer word stands alone), each ending
  // in CR LF, appended to the output.
  static void v_WriteWrapped(std::string* po_Out, std::string_view o_Text, unsigned n_Width);

private:
  // The unit text; false when the unit is not written.
  bool b_FormatUnit(std::string* po_Out);
  // Whether every character of the unit's source and target is in the OEM
  // page; else false with the reason in o_GetUnitProblem.
  bool b_FitsOem();
  bool b_ApplyHeader(const std::string& o_Line);

  unsigned m_n_Attributes = 0;  // the TM's attributes when the object was made
};
