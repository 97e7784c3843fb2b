// The header parsers: {\rtfN ...} up to the body, and the four header
// tables, each alone or inside a header.
//
// CT_RTF_ParseHeader::b_Parse reads "{\rtfN", then the header: \ansicpg,
// \deff, \deflang and the character-set word (\ansi, \mac, \pc, \pca) go
// into the header's numbers; a \colortbl, \fonttbl, \stylesheet or \filetbl
// destination for which the header holds a table is read into it and leaves
// an empty group of its word in the header's text as a placeholder (a
// destination without a table stays in the text as an ordinary group). A
// repeated destination is read into the same table (its colours numbered
// on after the first's, its fonts and styles by their own numbers) and
// leaves no second placeholder: the table is written once, where the first
// stood, so a document read and written again keeps its tables' size.
// Everything else becomes items of the header's text. The header ends at
// the first token standing directly in the rtf group that has no word
// (text, a plain group, a symbol), that is a word or a group of character,
// paragraph or section scope, or that is a group of document scope ({\info)
// or a document-scope word after the first group of the header (writers
// put document words such as \themelang before the font table). That token
// stays pushed back for the next reader; the rtf group's closing is not
// read. With a null header the tokens are read and nothing is kept.
// Input that does not open with {\rtf is error 60001 "invalid RTF format",
// and its first token stays pushed back.
//
// The table parsers read the next token, which must open their destination,
// then the destination whole including its closing, appending one entry per
// entry read (the table takes ownership):
//   - colours: numbered 0, 1, 2, ... in reading order; a colour ends at its
//     ";" or at a second \red, \green or \blue (semicolons may be missing);
//     a colour with neither ends the table;
//   - fonts and styles: an entry starts at a control word and ends at a ";"
//     in its own text (not in a group inside it) or at the closing of the
//     group it started in; fonts without a name are dropped; a style
//     keeps its \af, \loch, \hich and \dbch words where they stand among
//     its words (the fonts of other scripts; Style.h leaves them out of
//     its formatting);
//   - files: one entry per {\file ...} group.
// Font entries are decoded in the code page of their \fcharset (its name is
// written in it); without one, and for style entries, in the code page the
// table parser is given (a header gives its \ansicpg), else in the system
// ANSI code page. A style's code page is the one its entry was decoded in.
//
// Errors: the sticky error; the scanner's (60017 for a bad \bin, 60001 for
// groups nested too deeply) end every parse, which then answers false. What
// was read stays in the tables and the header.
//
// Depth: the parsers nest at most three deep (header, table, entry); groups
// inside entries and the header are followed by the text parser without
// recursion. Every parser is a local object used once. Threads: one parse
// on one thread.
#pragma once

#include "Foundation/Text/RTF/Read/Parse.h"
#include "Foundation/Text/RTF/Read/ParseText.h"

#include <cstdint>
#include <string>

class CT_RTF_Color;
class CT_RTF_ColorTable;
class CT_RTF_File;
class CT_RTF_FileTable;
class CT_RTF_Font;
class CT_RTF_FontTable;
class CT_RTF_Header;
class CT_RTF_Style;
class CT_RTF_StyleSheet;

// One colour of a colour table, at the scanner's current level.
class QLX_TEXT_API CT_RTF_ParseColor : public CT_RTF_Parse
{
public:
  // True when a ";" or a component was read.
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Color* pco_Color);
  bool vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token) override;

private:
  CT_RTF_Color* m_pco_Color = nullptr;  // not owned
  bool m_b_Red = false;
  bool m_b_Green = false;
  bool m_b_Blue = false;
  bool m_b_Semicolon = false;
};

class QLX_TEXT_API CT_RTF_ParseColorTable : public CT_RTF_Parse
{
public:
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_ColorTable* pco_Table);
  bool vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token) override;

private:
  CT_RTF_ColorTable* m_pco_Table = nullptr;  // not owned
};

// The base of the font and style entry parsers: a text parser that decodes
// in a given page and ends at a ";" of the entry's own text.
class QLX_TEXT_API CT_RTF_ParseEntry : public CT_RTF_ParseText
{
public:
  bool vb_Parse(const st_Token* pcso_Token) override;

protected:
  // Set up at the scanner's level with no header, decoding in the page.
  void v_SetEntry(CT_RTF_Scanner* pco_Scanner, int i_CodePage);
  bool vb_BuildString(const st_Token* pcso_Token) override;
  void vv_AppendString(const char* qcc_Bytes, unsigned n_Length) override;
  int i_GetEntryPage() const { return m_i_EntryPage; }

private:
  int32_t m_i_EntryPage = 0;
  bool m_b_Semicolon = false;  // the string being collected has a ";"
  bool m_b_End = false;        // the entry's ";" was read
};

class QLX_TEXT_API CT_RTF_ParseFont : public CT_RTF_ParseEntry
{
public:
  // Reads one entry into the font's text and builds the font from it; the
  // entry is decoded in its \fcharset's page, else in i_CodePage.
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Font* pco_Font, int i_CodePage);

protected:
  bool vb_BuildControl(const st_Token* pcso_Token) override;

private:
  int32_t m_i_CharsetPage = 0;  // of the entry's \fcharset; 0 none
};

class QLX_TEXT_API CT_RTF_ParseStyle : public CT_RTF_ParseEntry
{
public:
  // Reads one entry, decoded in i_CodePage, and builds the style from it.
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Style* pco_Style, int i_CodePage);

protected:
  bool vb_BuildControl(const st_Token* pcso_Token) override;
};

class QLX_TEXT_API CT_RTF_ParseFile : public CT_RTF_ParseText
{
public:
  // Reads the content of one {\file ...} group (the scanner stands inside
  // it) into the file's text; \fid, \frelative and the name's bytes also go
  // into the file's fields.
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_File* pco_File);

protected:
  bool vb_BuildControl(const st_Token* pcso_Token) override;
  void vv_AppendString(const char* qcc_Bytes, unsigned n_Length) override;

private:
  CT_RTF_File* m_pco_File = nullptr;  // not owned
  std::string m_o_Name;               // the bytes of the name
};

class QLX_TEXT_API CT_RTF_ParseFontTable : public CT_RTF_Parse
{
public:
  // Entries without \fcharset are decoded in the page (0: system ANSI).
  void v_SetCodePage(int i_CodePage) { m_i_CodePage = i_CodePage; }
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_FontTable* pco_Table);
  bool vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token) override;

private:
  CT_RTF_FontTable* m_pco_Table = nullptr;  // not owned
  int32_t m_i_CodePage = 0;
};

class QLX_TEXT_API CT_RTF_ParseStyleSheet : public CT_RTF_Parse
{
public:
  // Entries are decoded in the page (0: system ANSI).
  void v_SetCodePage(int i_CodePage) { m_i_CodePage = i_CodePage; }
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_StyleSheet* pco_Sheet);
  bool vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token) override;

private:
  CT_RTF_StyleSheet* m_pco_Sheet = nullptr;  // not owned
  int32_t m_i_CodePage = 0;
};

class QLX_TEXT_API CT_RTF_ParseFileTable : public CT_RTF_Parse
{
public:
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_FileTable* pco_Table);
  bool vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token) override;

private:
  CT_RTF_FileTable* m_pco_Table = nullptr;  // not owned
};

class QLX_TEXT_API CT_RTF_ParseHeader : public CT_RTF_ParseText
{
public:
  // Reads "{\rtfN" and the header (see above); the header may be null.
  bool b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Header* pco_Header);
  bool vb_Parse(const st_Token* pcso_Token) override;

private:
  // True when the token, standing directly in the rtf group, begins the
  // body.
  bool b_IsBody(const st_Token* pcso_Token) const;
  // Reads the table destination the token opens into the header's table;
  // false when the header holds no table for it (the token is untouched).
  bool b_ParseTable(const st_Token* pcso_Token, bool* pb_Result);
  // Appends an empty group of the word to the header's text.
  void v_CreateGroup(unsigned h_Control);

  CT_RTF_Header* m_pco_Header = nullptr;  // not owned; may be null
  bool m_b_SeenGroup = false;             // a group stood directly in the rtf group
};
