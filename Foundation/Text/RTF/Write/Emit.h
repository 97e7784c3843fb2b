// Writing RTF: the item model back into bytes, and the control words,
// control lists and text it is made of.
//
// CT_RTF_Emit is a visitor: vv_Emit(text, from, to) hands the items from..to
// (1-based, to included; from > to writes nothing) one by one to the
// dispatcher, which calls one operation per item kind (exact classes first:
// string, special, position, control item, paragraph, section, field, index
// entry, contents entry, note, annotation; then any other group; then any
// other formatting item; then anything else). The base writer writes:
//   - strings: the formatting switch, then the text in document form;
//   - special items: the formatting switch, then the word with value 0 (an
//     inline destination as "{\word  }"), a character as itself or as a
//     control symbol, or its code as "\'hh";
//   - control items: their control list; positions, sections and other
//     items: nothing;
//   - groups: one made by a group pattern (no word, an ID) contributes its
//     content only, into the enclosing formatting; any other group is the
//     formatting switch, "{", "\*" when unknown words are to be ignored, its
//     word and value ("\v" after xe and tc: index and contents entries are
//     hidden), a blank, its content as a text, "}". Fields, index and
//     contents entries go through the group operation;
//   - paragraphs: the open formatting closed, the paragraph's control items,
//     "\plain " and the paragraph's own character formatting;
//   - notes: the mark of the text reference, "{\footnote" ("\ftnalt" for an
//     endnote), a blank, the body, "}", then the text that followed the mark;
//   - annotations: the reference items, then "{\annotation ", the atnref
//     group set aside from the reference, the content, "}".
// Formatting groups: character formatting is written as groups. Items of
// equal formatting share one group; an item without formatting closes the
// open one and stands outside any group. A range starts and ends with no
// group open, so a nested text (a group's content) keeps its groups
// balanced and the enclosing one stays open around it. The content of a
// drawing object's destinations (\shp, \shpgrp, \shpinst, \sp, \sn, \sv,
// \shppict, \nonshppict) gets no formatting groups at all: readers take
// those destinations as names and values, and a group there loses the
// object; a destination of text inside them (\shptxt) has its groups again.
//
// Document RTF (the transfer file, the batch tools' documents, the
// clipboard; v_SetDocumentRuns) goes to word processors that read a run's
// \af, \afs, \ab, \ai and the other words of the complex script's
// ("associated") formatting by the direction word before them: after
// \ltrch, or with none, as the western font's. A control list of character
// words with an associated word that does not stand after a \rtlch of its
// own (a run's words stand after the paragraph's, often ending in \ltrch) is
// written there as "\rtlch", its associated words, "\ltrch", its other
// words, then "\rtlch" again when the run is right-to-left: by its own last
// direction word, else by the paragraph's (its character formatting's last
// direction word). A "\ltrch" and the other words are left out when there
// are none and the run is right-to-left. Every other list is written as it
// stands; so are all lists of other writers (the stored text a translation
// memory keeps, the header).
//
// Control words (sv_EmitControlWord) are written by their type:
//   - destination: "\name" when the value is the word's default, else
//     "\name<value>";
//   - flag and symbol: "\name";
//   - toggle: "\name0" when the value is 0, else "\name";
//   - value and every other type: "\name<value>".
// Values are decimal with a minus sign when negative; no blank follows. An
// unknown handle writes nothing. A writer given a style map (StyleNumbers.h)
// writes the style numbers of its items as the map gives them.
// A control list (sv_EmitControls) is every pair in its order as a control
// word, then one blank; an empty list writes nothing, not even the blank.
// The fonts of the scripts (the parser's "hich\af", "dbch\af", "loch\af")
// are written in document RTF only (stored segment text, clipboard text and
// the static writers leave them out, so a segment reads the same whatever
// fonts its runs had): after the other words, in that order, and a \loch
// follows a \hich\af that comes last, since a reader takes \b, \fs and
// the like after \hich for the complex script's.
// sv_EmitCharacterCode writes "\'hh" (low 8 bits, lower-case hex);
// sv_EmitControlSymbol writes "\c" (low 8 bits).
//
// Text comes in two forms:
//   - document text (sv_EmitText) is 7-bit: printable ASCII other than
//     '\', '{' and '}' stands as it is, in runs; every other character is
//     converted to the code page and written as one "\'hh" per byte. A
//     character the page cannot hold is written "\uN?" (N the signed
//     16-bit unit, '?' the one fallback byte a reader under \uc1 skips), so
//     it is not lost to a bare '?'.
//   - stored text (sv_EmitStoredText), the compact 8-bit form kept in a
//     translation memory: runs are converted to the code page and written
//     as bytes, '\', '{' and '}' get a backslash before them, a double-byte
//     character whose trail byte is one of those three is written as two
//     escapes (QuoteDBCS.h), and a
//     character the page cannot hold is written "\uN?", as is a control
//     character below 0x20 (U+0000 included): as bytes a terminator or a
//     line break would take them, and as "\'hh" a reader makes them special
//     characters, no longer part of the string. With b_HighAsUnicode every
//     character above 0x7F is written "\uN?" as well: for text whose bytes
//     a reader would decode in another page than the one they were
//     converted in.
//
// Errors: a sticky error of the output is the output's; these writers add
// none and write to the end in every case. Threads: any; nothing shared.
#pragma once

#include "Foundation/Text/TextExport.h"

#include <cstddef>
#include <cstdint>

class CT_Output;
class CT_RTF_Annotation;
class CT_RTF_ContentsEntry;
class CT_RTF_ControlItem;
class CT_RTF_Controls;
class CT_RTF_Field;
class CT_RTF_Formatting;
class CT_RTF_FormattingItem;
class CT_RTF_Group;
class CT_RTF_IndexEntry;
class CT_RTF_Item;
class CT_RTF_Note;
class CT_RTF_Paragraph;
class CT_RTF_Position;
class CT_RTF_Section;
class CT_RTF_SpecialItem;
class CT_RTF_StyleNumbers;
class CT_RTF_StringItem;
class CT_RTF_Text;

class QLX_TEXT_API CT_RTF_Emit
{
public:
  explicit CT_RTF_Emit(CT_Output& o_Output) : m_pco_Output(&o_Output) {}
  virtual ~CT_RTF_Emit() = default;
  CT_RTF_Emit(const CT_RTF_Emit&) = delete;
  CT_RTF_Emit& operator=(const CT_RTF_Emit&) = delete;

  // Writes the items from..to of the text (see above).
  virtual void vv_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To);

  static void sv_EmitControls(CT_Output* pco_Output, const CT_RTF_Controls* pcco_Controls);
  static void sv_EmitControlWord(CT_Output* pco_Output, unsigned h_Control, int i_Value);
  // The fonts of the scripts: true for their words; sv_EmitScriptFonts
  // writes those of the list (see above).
  static bool sb_IsScriptFontWord(unsigned h_Control);
  static void sv_EmitScriptFonts(CT_Output* pco_Output, const CT_RTF_Controls* pcco_Controls);
  static void sv_EmitCharacterCode(CT_Output* pco_Output, int i_Code);
  static void sv_EmitControlSymbol(CT_Output* pco_Output, int i_Character);

  static void sv_EmitText(CT_Output* pco_Output, const char16_t* qcu_Text, size_t n_Length, uint32_t n_CodePage);
  static void sv_EmitStoredText(CT_Output* pco_Output, const char16_t* qcu_Text, size_t n_Length, uint32_t n_CodePage,
                                bool b_HighAsUnicode = false);

protected:
  virtual void vv_Emit(const CT_RTF_Item* pcco_Item);
  virtual void vv_EmitItem(const CT_RTF_Item*) {}
  virtual void vv_EmitPosition(const CT_RTF_Position*) {}
  virtual void vv_EmitControlItem(const CT_RTF_ControlItem* pcco_Item);
  // The formatting switch for the item.
  virtual void vv_EmitFormattingItem(const CT_RTF_FormattingItem* pcco_Item);
  virtual void vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item);
  virtual void vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item);
  virtual void vv_EmitGroup(const CT_RTF_Group* pcco_Group);
  virtual void vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph);
  virtual void vv_EmitSection(const CT_RTF_Section*) {}
  virtual void vv_EmitField(const CT_RTF_Field* pcco_Field);
  virtual void vv_EmitIndexEntry(const CT_RTF_IndexEntry* pcco_Entry);
  virtual void vv_EmitContentsEntry(const CT_RTF_ContentsEntry* pcco_Entry);
  virtual void vv_EmitNote(const CT_RTF_Note* pcco_Note);
  virtual void vv_EmitAnnotation(const CT_RTF_Annotation* pcco_Annotation);

  // Characters of a string item (a whole string, or a note's mark and the
  // text after it) in the writer's text form: document text here, the
  // stored form in the stored-segment writer.
  virtual void vv_EmitCharacters(const CT_RTF_StringItem* pcco_Item, size_t n_From, size_t n_Length);

  void v_Append(const char* qcc_Bytes, size_t n_Length);
  void v_Append(const char* qccz_Bytes);
  // The control words as the static writers write them, with the style
  // numbers the writer's style map gives (StyleNumbers.h) when it has one.
  // In document RTF, character words with their associated words after a
  // \rtlch (see above).
  void v_EmitControls(const CT_RTF_Controls* pcco_Controls);
  void v_EmitControlWord(unsigned h_Control, int i_Value);
  // Document RTF from now on (see above); off unless set.
  void v_SetDocumentRuns(bool b_On) { m_b_DocumentRuns = b_On; }
  // "\plain " and a paragraph's character formatting; its last direction
  // word is the one the paragraph's runs are read in.
  void v_EmitParagraphFormatting(const CT_RTF_Formatting* pcco_Formatting);
  // Style numbers from now on written as the map gives them (null: as they
  // stand); the caller keeps the map.
  void v_SetStyleNumbers(CT_RTF_StyleNumbers* pco_StyleNumbers) { m_pco_StyleNumbers = pco_StyleNumbers; }
  int i_StyleNumber(int i_Number) const;
  void v_EmitText(const char16_t* qcu_Text, size_t n_Length, uint32_t n_CodePage)
  {
    sv_EmitText(m_pco_Output, qcu_Text, n_Length, n_CodePage);
  }
  // An 8-bit word (a field's type word, taken from its instruction text,
  // which may hold anything) made safe in RTF: '\', '{' and '}' after a
  // backslash, bytes above 0x7F as "\'hh", control bytes left out (read
  // back, they would become special characters, not part of the word).
  void v_EmitEscaped(const char* qccz_Bytes);
  // Closes the open formatting group, if any.
  void v_CloseFormatting();
  // A marker in a group of its own: CR LF, "{\plain ", the formatting's
  // control list (none for null), the tag's bytes as given, "}".
  void v_EmitTag(const char* qccz_Tag, const CT_RTF_Formatting* pcco_Formatting);
  // A group's content as a text of its own.
  void v_EmitContent(const CT_RTF_Group* pcco_Group);
  // A special item without its formatting switch: its word, or its
  // character as a symbol or character code.
  void v_EmitSpecial(const CT_RTF_SpecialItem* pcco_Item);

  CT_Output& ro_GetOutput() const { return *m_pco_Output; }
  const CT_RTF_Text* pcco_GetText() const { return m_pcco_Text; }
  const CT_RTF_Formatting* pcco_GetOpenFormatting() const { return m_pcco_Open; }
  void v_SetOpenFormatting(const CT_RTF_Formatting* pcco_Open) { m_pcco_Open = pcco_Open; }

private:
  CT_Output* m_pco_Output;
  const CT_RTF_Text* m_pcco_Text = nullptr;
  const CT_RTF_Formatting* m_pcco_Open = nullptr;
  CT_RTF_StyleNumbers* m_pco_StyleNumbers = nullptr;
  bool m_b_Bare = false;  // inside a drawing object's property destinations
  bool m_b_DocumentRuns = false;
  bool m_b_RightToLeft = false;  // the current paragraph's runs are right-to-left

  // A list whose associated words need a \rtlch before them (see above).
  void v_EmitDirectedControls(const CT_RTF_Controls* pcco_Controls);
};
