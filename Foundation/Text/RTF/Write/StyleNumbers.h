// The style numbers a document is written back with.
//
// While the tools work on a document, its text speaks the numbers of a
// working sheet: the document's own sheet renumbered onto a translation
// memory's (character styles take the memory's numbers, paragraph and
// section styles move past them), plus the styles the tools add. Written
// back, a document must keep its own numbers: i_Written gives, for a number
// of the working sheet,
//   - the document's own number, for a working style whose kind and name a
//     style of the document's sheet has;
//   - the number itself, for an added style whose number neither the
//     document's sheet nor an earlier answer uses (and for a number no
//     working style has);
//   - otherwise a number above every number of both sheets and of every
//     earlier answer.
// Each answer is fixed when it is first given, so a body written in parts
// and the sheet written after it agree even when the working sheet gains
// styles in between, and no two working numbers share an answer.
//
// CT_RTF_Emit applies the answers to \s, \cs, \ds, \sbasedon and \snext,
// and the style sheet writer to each style's own number.
//
// The sheets are those of the two headers, looked up at each first answer
// (a header without a sheet counts as an empty one); the headers are
// borrowed and must outlive the object. Costs: a first
// answer searches both sheets; a repeated one is a map lookup. Errors: none.
// Threads: one thread at a time.
#pragma once

#include "Foundation/Text/TextExport.h"

#include <map>
#include <set>

class CT_RTF_Header;
class CT_RTF_StyleSheet;

class QLX_TEXT_API CT_RTF_StyleNumbers
{
public:
  CT_RTF_StyleNumbers(const CT_RTF_Header* pcco_Document, const CT_RTF_Header* pcco_Working)
    : m_pcco_Document(pcco_Document), m_pcco_Working(pcco_Working)
  {
  }

  int i_Written(int i_Working);
  // Whether a text written so far has named the working number.
  bool b_IsWritten(int i_Working) const { return m_mi_Written.count(i_Working) != 0; }
  // Whether the control word names a style by number.
  static bool sb_IsStyleWord(unsigned h_Control);

private:
  int i_Answer(int i_Working) const;

  const CT_RTF_Header* m_pcco_Document;
  const CT_RTF_Header* m_pcco_Working;
  std::map<int, int> m_mi_Written;
  std::set<int> m_si_Given;
};
