// CT_IBMTM2File: reads the export files of IBM TranslationManager/2, a
// foreign format described here; it writes nothing (vn_AddRecord returns 0).
//
// A segment, tags at the start of a line, texts over as many lines as
// they need:
//
//   <Control>
//   control line: items separated by byte 21 (item 2 the machine-
//                 translation mark, item 3 the time in seconds since 1970
//                 UTC), or fixed columns (column 8 the mark, 9-24 the time)
//   </Control>
//   <Source>source text</Source>
//   <Target>target text</Target>
//   </Segment>
//
// The source goes to the TM's source language, the target to its current
// target language. Texts are OEM text (Chinese, Japanese and Korean texts
// in their language's page); markup between "[" and "]" is removed (an
// unclosed "[" removes the rest). Lines are joined with a blank; a line
// longer than the line reader's 1024-character pieces is one line. Plain text becomes stored segment text through the RTF writer, so
// backslashes, braces and characters the page lacks survive; a tab becomes
// "\tab " (a source keeps its leading tab, a target's is trimmed).
// A machine-translated segment gets the user "MT!"; the time becomes local
// seconds by the standard-time offset. The control line's document name is
// not kept.
//
// A unit without Source and Target tags is no unit (false). A unit with a
// line or a text past sn_MaxLineBytes, or a segment past the stored limit,
// is read over to its "</Segment>" and refused (50053, TMFile.h); errors
// stay pending with the location added.
#pragma once

#include "TranslationMemory/Exchange/TMFile.h"

#include <string>

class CT_IBMTM2File : public CT_TMFile
{
  QLX_TYPE(CT_IBMTM2File)
public:
  static constexpr char sc_Separator = 21;
  static constexpr const char* sqccz_MachineUser = "MT!";

  CT_IBMTM2File(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings);
  explicit CT_IBMTM2File(CT_Type* pco_Type);

  unsigned vn_AddRecord(const CT_Buffer*) override { return 0; }
  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer) override;

  // Reads the next unit into the record; false when none was read.
  bool b_ReadUnit();

private:
  // Appends the rest of a text line; at the part's closing tag the text is
  // cleaned and set as the segment. A text past the bound, or a segment
  // past the stored limit, sets m_b_TooLong. False on another error.
  bool b_AddText(std::string_view o_Rest, bool b_Source);
  bool b_SetSegment(bool b_Source);
  void v_ApplyControlLine(std::string_view o_Line);

  std::string m_o_Text;      // the accumulated text of the current part
  bool m_b_TooLong = false;  // the unit is read over to its end and refused
};
