// The paragraph, section and document parsers: RTF body text into
// paragraphs of the document model.
//
// CT_RTF_ParseParagraph reads one paragraph per b_Parse call and appends its
// items to a text. On top of the text parser (ParseText.h) it
//   - keeps the running character formatting, scoped by groups (push and
//     pop stacks), and gives every string, special and group item the
//     formatting, font, code page and language in force; character words
//     build no item (\b0 where the paragraph style does not set bold only
//     removes \b; \plain brings \f of the default font and \fs24 back);
//   - keeps the paragraph style (\sN, scoped by groups) and the list level
//     (\ls, \ilvl, \pnlvl);
//   - makes the group kinds: \xe index entry, \tc contents entry, \field
//     field, \footnote note, \annotation annotation;
//   - reads destinations by their content letter: "p" (footnotes, headers,
//     annotations, text boxes, \upr) as paragraphs of their own with a
//     nested parser; "c" (field instructions, entries, list texts) as a
//     text finished on its own at its closing; "m" (fields, results) as
//     text that continues the paragraph, whose shared formatting goes into
//     the group; a plain group in these contents is only a formatting
//     scope and makes no item;
//   - ends a paragraph after \par, \cell or \sect where they end one (not in
//     a field result or an entry), or before a \pard that follows text;
//   - wraps the control words and bookmark groups at the head of the
//     paragraph into a CT_RTF_Paragraph item (Unit.h) and finishes the text
//     after it (below);
//   - translates colour, font and style numbers from the old header (the
//     one the input was written with) to the new one by table position: the
//     entry at position p of the old table becomes the entry at position p
//     of the new one. A number either table lacks stays as it is, so equal
//     headers change nothing. The new header is also the text parser's.
//
// Finishing (a paragraph after its paragraph item, or a "c" destination):
//   - paragraph words that stand after the first text (\qc after some
//     words, \ilvl) go into the paragraph item; in a "c" destination, which
//     has none, they stay where they stand; list-numbering groups (\pn,
//     \pntext, \listtext) after the first text are removed;
//   - a \upr group is replaced by the first group with a word in its \ud
//     part, or, when \ud offers none, by its own first part;
//   - footnotes take the mark before them (\chftn, or the last character
//     of a string, and strings after the note in the mark's character
//     style, up to 10 characters) as their text reference; annotations the
//     \atnid, \atnauthor, \atntime, \atnicn groups and \chatn before them;
//   - \shppict with the \nonshppict next to it become one "PICT" group
//     (value 4); the formatting shared by an object's content goes into the
//     object group;
//   - every group re-reads its content (fields find their type, entries
//     their levels);
//   - runs of formatting that match a group pattern (GroupPatterns.h)
//     become named groups;
//   - the formatting shared by all items goes into the paragraph item's (or
//     the destination group's) formatting, and each item keeps only where
//     it differs.
//
// CT_RTF_ParseDocument reads only the document preamble and CT_RTF_ParseSection
// only a section preamble: each stops, pushing the token back, where a
// section (document parser) or paragraph begins. The caller runs the
// header parser, then these two, then the paragraph parser until it
// answers false, all on one scanner.
//
// Errors: the scanner's and the text parser's end the parse with the error
// pending and false; a closing of a formatting scope this parser did not
// open is handed back. Missing headers, tables, styles or patterns never
// fail.
//
// Depth: a "p" destination is read by a nested parser, so parsers nest as
// deep as those groups, which the scanner bounds at 256.
//
// Ownership: headers, patterns, scanner and texts are the caller's.
// Threads: one parse on one thread.
#pragma once

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Read/ParseText.h"

#include <cstdint>
#include <string_view>

class CT_RTF_ColorTable;
class CT_RTF_FontTable;
class CT_RTF_FormattingItem;
class CT_RTF_Group;
class CT_RTF_GroupPatterns;
class CT_RTF_Header;
class CT_RTF_Paragraph;
class CT_RTF_StyleSheet;

class QLX_TEXT_API CT_RTF_ParseParagraph : public CT_RTF_ParseText
{
public:
  // No scanner, no headers, no patterns, style -1, empty formatting.
  CT_RTF_ParseParagraph();
  ~CT_RTF_ParseParagraph() override = default;

  // The text parser's set-up with the new header, then: empty formatting
  // and paragraph controls, the headers, patterns and style (-1 none), list
  // level 0. Level -1 is the scanner's current level.
  void v_Set(CT_RTF_Scanner* pco_Scanner, int i_Level, int i_Style, CT_RTF_Header* pco_OldHeader,
             CT_RTF_Header* pco_NewHeader, const CT_RTF_GroupPatterns* pcco_Patterns);
  // With b_Keep, the fonts of the scripts (\af after \loch, \hich or
  // \dbch, and \af itself) go into the running formatting (see
  // b_BuildScriptFont), for documents written back whole; otherwise they
  // are dropped with \loch, \hich and \dbch. Off unless set; v_Set keeps
  // it; nested parsers take it.
  void v_KeepScriptFonts(bool b_Keep) { m_b_ScriptFonts = b_Keep; }
  // Reads one paragraph into the text (null: reads and discards). True when
  // a paragraph was read; false when nothing was, when the text is empty
  // afterwards or when an error is pending.
  bool b_Parse(CT_RTF_Text* pco_Text);

  // Parses an RTF fragment without header (a stored segment, a clipboard
  // paragraph) into the text, which is emptied first: paragraphs up to the
  // end. Language 0 keeps the headers' default; another one becomes the
  // default language, with its ANSI page as the default code page. With
  // b_StoredText set, text in code page 1252 is read in the language's page
  // (the rule stored segments were written under). False with an error
  // pending (its location added).
  static bool sb_ParseFragment(std::string_view o_Rtf, CT_RTF_Text* pco_Text, int i_Language,
                               CT_RTF_Header* pco_OldHeader, CT_RTF_Header* pco_NewHeader,
                               const CT_RTF_GroupPatterns* pcco_Patterns, int b_StoredText);

  void v_SetGroupPatterns(const CT_RTF_GroupPatterns* pcco_Patterns) { m_pcco_Patterns = pcco_Patterns; }
  const CT_RTF_GroupPatterns* pcco_GetGroupPatterns() const { return m_pcco_Patterns; }
  CT_RTF_Header* pco_GetOldHeader() const { return m_pco_OldHeader; }
  CT_RTF_Header* pco_GetNewHeader() const { return m_pco_NewHeader; }
  // The header's table; null without header or table.
  CT_RTF_ColorTable* pco_GetOldColorTable() const;
  CT_RTF_ColorTable* pco_GetNewColorTable() const;
  CT_RTF_FontTable* pco_GetOldFontTable() const;
  CT_RTF_FontTable* pco_GetNewFontTable() const;
  CT_RTF_StyleSheet* pco_GetOldStyleSheet() const;
  CT_RTF_StyleSheet* pco_GetNewStyleSheet() const;
  int i_GetStyle() const { return m_i_Style; }
  const CT_RTF_Formatting* pcco_GetFormatting() const { return &m_o_Formatting; }

  bool vb_Parse(const st_Token* pcso_Token) override;

protected:
  bool vb_BuildGroup(const st_Token* pcso_Token) override;
  bool vb_BuildControl(const st_Token* pcso_Token) override;
  bool vb_BuildSpecial(const st_Token* pcso_Token) override;
  bool vb_BuildString(const st_Token* pcso_Token) override;

private:
  bool b_ParseGroupOpening(const st_Token* pcso_Token, CT_RTF_Control::et_Content eo_Content);
  bool b_ParseGroupClosing(const st_Token* pcso_Token, CT_RTF_Control::et_Content eo_Content);
  // Reads a "p" destination's content with a nested parser.
  bool b_ParseNested(CT_RTF_Text* pco_Content);
  void v_PushScope();
  void v_PopScope();
  // The last item of the current text takes the running formatting, font,
  // code page and language, when the token stands in content c, m or p.
  void v_BuildFormatting(const st_Token* pcso_Token);
  void v_BuildFormatting(CT_RTF_Control::et_Content eo_Content);
  // A group kind (not a plain group or unit) re-reads its own content.
  static void sv_ReadKindContent(CT_RTF_Group* pco_Group);
  bool b_BuildCharacterControl(const st_Token* pcso_Token);
  // \loch, \hich and \dbch select the script a following \af gives its
  // font; \af goes into the running formatting as the word of that script
  // ("dbch\af" and the others, ParagraphWords.h), its font translated.
  bool b_BuildScriptFont(const st_Token* pcso_Token);
  // The paragraph defaults after a \pard inside a group.
  void v_SetPARDFormatting();
  // The on formatting of paragraph style N (new header's sheet, else the
  // old one's); null when there is none.
  const CT_RTF_Formatting* pcco_GetStyleFormatting(int i_Number) const;
  int i_TranslateColor(int i_Number) const;
  int i_TranslateFont(int i_Number) const;
  int i_TranslateStyle(unsigned h_Kind, int i_Number) const;
  CT_RTF_Paragraph* pco_BuildParagraph(CT_RTF_Text* pco_Text, unsigned n_Start);

  // ---- finishing (ParseFinish.cpp) ----
  // Finishes the items from n_From on and fills the formatting (null: the
  // items keep their formatting whole). The paragraph item, when there is
  // one, stands right before n_From.
  // pcco_Around is the formatting in force around the text (null: the
  // running formatting, as at the text's closing).
  void v_FinishText(CT_RTF_Text* pco_Text, unsigned n_From, int i_Style, CT_RTF_Formatting* pco_Formatting,
                    CT_RTF_Paragraph* pco_Paragraph, const CT_RTF_Formatting* pcco_Around = nullptr);
  // Finishes the groups among the items n_From..n_To that a \upr handed
  // into a "c" destination (see ParseFinish.cpp).
  void v_FinishHandedGroups(CT_RTF_Text* pco_Text, unsigned n_From, unsigned n_To, int i_Style);
  CT_RTF_Group* pco_GiveUDContent(CT_RTF_Group* pco_UPR);
  // The upr's own first part, when its ud part offers no alternative.
  void v_KeepUPRFirstPart(CT_RTF_Group* pco_UPR, CT_RTF_Text* pco_Text, unsigned n_At);
  void v_BuildNoteReference(CT_RTF_Group* pco_Note);
  void v_BuildAnnotationReference(CT_RTF_Group* pco_Annotation);
  // Wraps the shppict or nonshppict group at n (and its partner after it)
  // into a PICT group; returns that group's index.
  unsigned n_BuildPictureGroup(CT_RTF_Text* pco_Text, unsigned n);
  CT_RTF_Group* pco_BuildPatternGroup(CT_RTF_FormattingItem* pco_Item);
  CT_RTF_FormattingItem* pco_SkipFollowingSubsets(CT_RTF_FormattingItem* pco_Item, int i_CS,
                                                  const CT_RTF_Formatting* pcco_Formatting, unsigned* pn_First,
                                                  unsigned* pn_Last) const;
  // True for \par, \cell and \sect where they end a paragraph: in the
  // current text (the parse), or in the given one.
  bool b_IsParagraphTerminator(unsigned h_Control) const;
  static bool sb_IsParagraphTerminator(unsigned h_Control, const CT_RTF_Text* pcco_Text);
  // A special item whose word ends a paragraph in the text it stands in
  // (finishing may have removed the group the parse ended in).
  static bool sb_EndsParagraph(const CT_RTF_Item* pcco_Item);

  CT_RTF_Header* m_pco_OldHeader = nullptr;               // not owned; may be null
  CT_RTF_Header* m_pco_NewHeader = nullptr;               // not owned; may be null
  const CT_RTF_GroupPatterns* m_pcco_Patterns = nullptr;  // not owned; may be null
  int32_t m_i_Style = -1;                                 // paragraph style in force; -1 none
  uint32_t m_n_Start = 0;                                 // 1-based index of the current paragraph's first item
  CT_RTF_Formatting m_o_Formatting;                       // running character formatting
  CT_RTF_Controls m_o_ParagraphControls;                  // last pair: s with the style in force
  int32_t m_i_ListLevel = 0;                              // given to the next paragraph item; 0 none
  uint32_t m_h_Script = 0;                                // \loch, \hich or \dbch in effect for \af; 0 none
  bool m_b_ScriptFonts = false;                           // \af kept (v_KeepScriptFonts)
};

class QLX_TEXT_API CT_RTF_ParseDocument : public CT_RTF_ParseParagraph
{
public:
  // Stops before the first token directly in the rtf group that has no
  // word or a word of section, paragraph or character scope.
  bool vb_Parse(const st_Token* pcso_Token) override;
};

class QLX_TEXT_API CT_RTF_ParseSection : public CT_RTF_ParseParagraph
{
public:
  // Stops before the first token directly in the rtf group with a word of
  // paragraph or character scope, or without a word (closings excepted).
  bool vb_Parse(const st_Token* pcso_Token) override;
};
