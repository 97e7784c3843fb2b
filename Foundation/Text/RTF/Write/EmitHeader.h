// Writing a document header and its tables.
//
// Each writer works in its constructor, onto the output it is given, and
// owns nothing; it may be destroyed right after. All output is 7-bit RTF:
// names and descriptions are document text (Emit.h), so a character is
// "\'hh" in the entry's code page, or "\uN?" when that page lacks it.
//
// CT_RTF_EmitHeader       the header without "{\rtf1" (the caller writes it
//                         before, and the body after):
//                           the character-set word ("\ansi"), when one was
//                           read; "\ansicpgN" when a code page was read (a
//                           reader decodes entries and text of fonts
//                           without \fcharset in it, so leaving it out would
//                           misread them); "\deffN\deflangN "; then the
//                           header's text. No item of the header gets a
//                           formatting group. A \colortbl, \fonttbl,
//                           \stylesheet or \filetbl group is written from
//                           the header's table object when the header holds
//                           that table (fonts and styles used-only as asked,
//                           styles in RTF notation); without the object it
//                           is written as any other group.
// CT_RTF_EmitColorTable   CR LF, "{\colortbl ", then the colours by number
//                         from 0 to the highest: "\redR\greenG\blueB;" for a
//                         number the table has (colour 0 too), ";" alone for
//                         a gap or an automatic colour; then "}". Colours
//                         with a number below 0 are not written (no
//                         reference can name them).
// CT_RTF_EmitFontTable    CR LF, "{\fonttbl ", then per font in table order
//                         (with used-only, fonts whose use count is not 0
//                         or that a style of the header's sheet names with
//                         \f or \af):
//                         CR LF, "{\fN ", the font's other items, "\fcharsetN ",
//                         the name in the font's own code page, ";}"; then
//                         "}". So a table with no used font is
//                         CR LF "{\fonttbl }".
// CT_RTF_EmitStyleSheet   CR LF, "{\stylesheet ", then per style in sheet
//                         order (with used-only, styles in use):
//                           RTF notation: CR LF, "{", "\sN " / "\csN " /
//                           "\dsN " when the style has a kind, its other
//                           items, its on items, the name, ";}";
//                           own notation (how a translation memory keeps its
//                           sheet): CR LF, "{\St ", the kind word and number,
//                           the other items, "{\StB " on items "}" and
//                           "{\StE " off items "}" when not empty,
//                           "{\StD " description "}" when not empty,
//                           "{\StN " name "}", "}";
//                         then "}". Name and description are in the style's
//                         code page. Given a style map (StyleNumbers.h), the
//                         header and sheet writers write every style number
//                         as the map gives it.
// CT_RTF_EmitFileTable    CR LF, "{\filetbl ", then per file CR LF,
//                         "{\file ", the entry's items, "}"; then "}".
//
// The readers of ParseHeader.h read every one of these back into equal
// tables (fonts and styles by number, name, code page and items; a name
// holding ";" is cut at it, as the reader takes the run after the last
// one).
//
// Errors: none of their own (an output's sticky error is the output's);
// every writer writes to the end. Threads: one writer per thread.
#pragma once

#include "Foundation/Text/RTF/Write/Emit.h"

class CT_RTF_ColorTable;
class CT_RTF_FileTable;
class CT_RTF_FontTable;
class CT_RTF_Header;
class CT_RTF_Style;
class CT_RTF_StyleSheet;

class QLX_TEXT_API CT_RTF_EmitHeader : public CT_RTF_Emit
{
public:
  // pco_StyleNumbers: the style numbers to write (StyleNumbers.h; null: as
  // the sheet has them); the caller keeps it.
  CT_RTF_EmitHeader(CT_Output& o_Output, const CT_RTF_Header* pcco_Header, int b_UsedFontsOnly, int b_UsedStylesOnly,
                    CT_RTF_StyleNumbers* pco_StyleNumbers = nullptr);

protected:
  void vv_EmitFormattingItem(const CT_RTF_FormattingItem*) override {}
  void vv_EmitGroup(const CT_RTF_Group* pcco_Group) override;

private:
  const CT_RTF_Header* m_pcco_Header;
  bool m_b_UsedFontsOnly;
  bool m_b_UsedStylesOnly;
  CT_RTF_StyleNumbers* m_pco_StyleNumbers;
};

class QLX_TEXT_API CT_RTF_EmitColorTable : public CT_RTF_Emit
{
public:
  CT_RTF_EmitColorTable(CT_Output& o_Output, const CT_RTF_ColorTable* pcco_Table);
};

class QLX_TEXT_API CT_RTF_EmitFontTable : public CT_RTF_Emit
{
public:
  // With used-only and a sheet, the fonts its styles name (\f, \af) are
  // in use too.
  CT_RTF_EmitFontTable(CT_Output& o_Output, const CT_RTF_FontTable* pcco_Table, int b_UsedOnly,
                       const CT_RTF_StyleSheet* pcco_Sheet = nullptr);

protected:
  void vv_EmitFormattingItem(const CT_RTF_FormattingItem*) override {}
};

class QLX_TEXT_API CT_RTF_EmitStyleSheet : public CT_RTF_Emit
{
public:
  CT_RTF_EmitStyleSheet(CT_Output& o_Output, const CT_RTF_StyleSheet* pcco_Sheet, int b_OwnNotation, int b_UsedOnly,
                        CT_RTF_StyleNumbers* pco_StyleNumbers = nullptr);

private:
  void v_EmitRTF(const CT_RTF_Style* pcco_Style);
  void v_EmitOwn(const CT_RTF_Style* pcco_Style);
  // "{\word " the text's items "}", or nothing for an empty text.
  void v_EmitPart(const char* qccz_Open, const CT_RTF_Text* pcco_Text);
};

class QLX_TEXT_API CT_RTF_EmitFileTable : public CT_RTF_Emit
{
public:
  CT_RTF_EmitFileTable(CT_Output& o_Output, const CT_RTF_FileTable* pcco_Table);
};
