// Machine-translation text: segment text for the exchange file read by an
// outside machine-translation system, in which every field and every group
// stands between a pair of tags the system passes over untranslated.
//
// A tag is "<LGS-INTR>" or "<LGS-INTL>" when it opens a pair and
// "</LGS-INTR>" or "</LGS-INTL>" when it closes one: R when the text written
// before it ended with a blank (the blank-before flag), L otherwise.
// CT_RTF_EmitLogos writes the items from..to of the text by the base rules
// (Emit.h), except:
//   - positions and paragraph items: nothing;
//   - strings: the stored text form (Emit.h: 8-bit in their code page,
//     syntax characters after a backslash); formatting groups only while a
//     tag is open (closed again after the string), so the running text
//     stands bare; the blank-before flag becomes whether the string ends
//     with a blank;
//   - special items: their display text (a tab as a tab, a bullet as a
//     bullet) in the same stored form, so a brace or a backslash stays
//     escaped; the flag becomes whether it ends with a blank;
//   - groups (index and contents entries too): a tag; a plain group with a
//     control word as "{", its word and value, "}" (its content left out),
//     any other by the base group rule with the flag kept across it; the
//     open formatting closed; the closing tag; the flag cleared;
//   - fields: a tag, "{\field ", then "{\fldinst TYPE}" with the upper-case
//     type word, except hyperlinks, written whole: the instruction group,
//     then "{\fldrslt ", a closing tag, the result's items (the visible
//     link text stands outside the tags, to be translated), an opening tag,
//     "}"; then "}" and the closing tag; the flag cleared.
//
// The writer works in its constructor. Errors: none of its own. Threads:
// one writer per thread.
#pragma once

#include "Foundation/Text/RTF/Write/Emit.h"

#include <string_view>

class QLX_TEXT_API CT_RTF_EmitLogos : public CT_RTF_Emit
{
public:
  CT_RTF_EmitLogos(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To);

protected:
  void vv_EmitPosition(const CT_RTF_Position*) override {}
  void vv_EmitParagraph(const CT_RTF_Paragraph*) override {}
  void vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item) override;
  void vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item) override;
  void vv_EmitGroup(const CT_RTF_Group* pcco_Group) override;
  void vv_EmitField(const CT_RTF_Field* pcco_Field) override;

private:
  // Writes the next tag and flips the tag-open flag.
  void v_Tag();
  // The characters in stored form; the blank-before flag follows the last.
  void v_EmitStored(std::u16string_view o_Text, int i_CodePage);
  // The base group rule with the blank-before flag kept across it.
  void v_EmitBaseGroup(const CT_RTF_Group* pcco_Group);

  bool m_b_BlankBefore = false;
  bool m_b_TagOpen = false;
};
