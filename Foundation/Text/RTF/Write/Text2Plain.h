// The plain-text view of a parsed text.
//
// CT_RTF_Text2Plain writes the items from..to of a text (1-based, both
// included; to 0 means the last item) as UTF-16:
//   - a string item: its characters;
//   - a special item: its display text (ParagraphBreak U+00B6, Tab U+0009,
//     an em space three blanks, ...), the typographic double and single
//     quotes as U+0022 and U+0027, an optional hyphen as nothing;
//   - with `groups` set, a group as "{" and its ID, for a HYPERLINK field
//     a blank and the plain text of its result, "}"; with `contents` set as
//     well, after the ID a blank and the text of a note's body, of an index
//     entry's levels or of a contents entry's level (those nested texts with
//     both flags off);
//   - anything else (control items, positions, groups while `groups` is
//     off): nothing.
// Callers show the text of a paragraph from item 2, the one after the
// paragraph item.
//
// No state; nothing is reported. Nested texts are written at most one level
// down. Threads: any, one text at a time.
#pragma once

#include "Foundation/Text/TextExport.h"

class CT_RTF_Text;
class CT_UString;

class QLX_TEXT_API CT_RTF_Text2Plain
{
public:
  CT_RTF_Text2Plain() = default;
  ~CT_RTF_Text2Plain() = default;

  // Empties `out`, then appends the plain text of the items (see above).
  void v_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, CT_UString* pco_Out, int b_Groups,
              int b_Contents) const;

private:
  // Appends without emptying.
  void v_Text2Plain(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, CT_UString* pco_Out, int b_Groups,
                    int b_Contents) const;
};
