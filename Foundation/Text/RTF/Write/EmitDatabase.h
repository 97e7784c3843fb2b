// Stored segment text: the RTF a translation memory keeps for the source
// and the target of every unit.
//
// CT_RTF_EmitDatabase writes the items from..to of a segment in a compact
// 8-bit form, without header, so that equal segments give equal bytes and
// stored text stays short. It differs from the base writer (Emit.h) in:
//   - strings (and a note's mark with the text after it): the stored text form (Emit.h: bytes in the item's code page,
//     '\', '{', '}' after a backslash, conflicting double-byte characters
//     quoted, control characters and characters the page lacks escaped);
//     characters above 0x7F go as \uN when the reader would decode their
//     bytes in another page than the string's: when no font word stands
//     before the string (its font was the paragraph's, left out of the
//     segment; the reader then takes the page of the string's language),
//     or when a Western (1252) font holds text of a language with another
//     page (stored text is read in that language's page);
//   - a tab with a number: "\tabN " (no formatting switch);
//   - positions: only those of coarse sub-segments write anything: the
//     open formatting closed, then "\{N>" at the start and "<N\}" at the
//     end, which the coarse segmentation with a start type reads back;
//   - groups: a data field nothing; a plain group with a word other than
//     txe only "{" and its word (its content left out: a bookmark without
//     its name); a picture "{\pict}"; others by the base rule;
//   - paragraphs inside a note or an annotation: nothing;
//   - fields: "{\field {\fldinst TYPE}}" with the upper-cased type word,
//     except hyperlinks, written whole (instruction and result);
//   - notes: with notes-as-placeholders set, "{\chftn {\footnote \chftn fn}}"
//     (the note's text is kept elsewhere, as a sub-segment); else in full.
// When the range holds a group made by the internal-style pattern (ID
// "TAG"), strings outside such groups get no formatting switch; the text
// inside them keeps its formatting groups.
//
// A string item marked as a note placeholder (CT_RTF_StringItem::
// b_IsNotePlaceholder, set by the code that replaced a note by it) is
// written as "{\chftn {\footnote \chftn fn}}" and nothing else; a string
// whose text merely is "fn" or "en" is text like any other.
//
// The writer works in its constructor. Errors: none of its own (the
// output's sticky error is the output's). Threads: one writer per thread.
#pragma once

#include "Foundation/Text/RTF/Write/Emit.h"

class QLX_TEXT_API CT_RTF_EmitDatabase : public CT_RTF_Emit
{
public:
  CT_RTF_EmitDatabase(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                      int b_NotesAsPlaceholders);

protected:
  void vv_EmitPosition(const CT_RTF_Position* pcco_Position) override;
  void vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item) override;
  void vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item) override;
  void vv_EmitGroup(const CT_RTF_Group* pcco_Group) override;
  void vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph) override;
  void vv_EmitField(const CT_RTF_Field* pcco_Field) override;
  void vv_EmitNote(const CT_RTF_Note* pcco_Note) override;
  void vv_EmitCharacters(const CT_RTF_StringItem* pcco_Item, size_t n_From, size_t n_Length) override;

private:
  bool m_b_NotesAsPlaceholders;
  bool m_b_TagGroup = false;
};
