// The text parser: tokens into the items of a CT_RTF_Text.
//
// CT_RTF_ParseText builds, into the text it is given:
//   - a group item (CT_RTF_Group) for each group, whose content receives the
//     group's items; a group that builds no item is skipped whole;
//   - control items for control words, one per run of words of one scope;
//     \f and \lang also set the parser's font and language; \af, \loch,
//     \hich, \dbch and the editing-session ids (\insrsid, \charrsid,
//     \delrsid, \pararsid, \sectrsid, \tblrsid, \styrsid) are dropped
//     (a style entry keeps the four script-font words, ParseHeader.h; a
//     paragraph parser asked to keeps the fonts, ParseParagraph.h);
//   - special-character items for symbols, symbol words, inline destinations
//     ({\emspace}) and character codes below 32 (\'09 is a tab);
//   - string items for text: data, \'hh, \\, \{, \}, a backslash before a
//     byte above 0x7F (that byte) and \uN, converted to
//     UTF-16 and merged with a string item before them where the content of
//     the destination allows (text and data always; paragraph and closed
//     content only with equal formatting; at most 32767 characters).
//
// Code pages: bytes are decoded in the code page of the current font (its
// character set, Header.h); without a font (or with one whose set has no
// page of its own) in the document's \ansicpg when the header names one,
// else in the system ANSI page. Stored segment text was written under an
// older rule that a parser can be asked to follow (v_SetLanguageCodePage):
// while the code page is 1252 the text is decoded in the ANSI page of the
// current language instead, until the next font word.
//
// Unicode: \uN puts the character N (65536 + N when N < 0) into the string;
// the \ucN fallback characters after it are skipped: a byte, a \'hh, a
// control word or a control symbol counts one, and skipping stops at a
// brace. \ucN holds to the end of its group (1 unless set). Neither word
// builds an item.
//
// The list-level text (the leveltext destination) is kept verbatim: words
// go into control items, bytes and symbols into special items, one each;
// braces there open and close groups as anywhere else.
//
// Errors (the sticky error): 60001 "excess RTF group closing" when a
// closing comes while the current text is the root; the scanner's errors
// (60017 for a bad \bin, 60001 for groups nested too deeply). The text keeps
// what was built.
//
// Derived parsers (the header tables, paragraphs) override the build
// operations. Ownership: the header and the texts are the caller's.
// Threads: one parse on one thread.
#pragma once

#include "Foundation/Text/RTF/Read/Parse.h"

#include <cstdint>
#include <string>

class CT_RTF_FontTable;
class CT_RTF_Header;
class CT_RTF_Item;
class CT_RTF_Text;

class QLX_TEXT_API CT_RTF_ParseText : public CT_RTF_Parse
{
public:
  using st_Token = CT_RTF_Scanner::st_Token;

  // No scanner, no header: font 0, code page 0, language 1024.
  CT_RTF_ParseText() = default;
  ~CT_RTF_ParseText() override = default;

  // The base set-up, then: the header and its font table (both may be
  // null), no text, the header's default font and language (1024 without a
  // header); the default code page is the one the default font gives.
  void v_Set(CT_RTF_Scanner* pco_Scanner, int i_Level, const CT_RTF_Header* pcco_Header);
  // Parses into the text (null: reads the tokens up to the end of the level
  // and builds nothing). False when nothing was taken or an error is pending.
  bool b_Parse(CT_RTF_Text* pco_Text);
  // A bound on the characters of one string built straight into the root
  // text (0, the default: none). A string that passes it ends the parse
  // without an error before its characters go into the item (which stays
  // empty), and b_PassedStringBound tells so until the bound is set again.
  // A reader that refuses such a text anyway is spared decoding and copying
  // the rest.
  void v_SetStringBound(size_t n_Characters)
  {
    m_n_StringBound = n_Characters;
    m_b_PassedStringBound = false;
  }
  bool b_PassedStringBound() const { return m_b_PassedStringBound; }

  // Makes the font current when the font table holds it (with its code
  // page); otherwise font 0 and the document's page (see above).
  void v_SetFont(int i_Number);
  int i_GetFont() const { return m_i_Font; }
  void v_SetCodePage(int i_CodePage) { m_i_CodePage = i_CodePage; }
  int i_GetCodePage() const { return m_i_CodePage; }
  // Sets both the code page and the default code page.
  void v_SetDefCodePage(int i_CodePage) { m_i_CodePage = m_i_DefCodePage = i_CodePage; }
  int i_GetDefCodePage() const { return m_i_DefCodePage; }
  void v_SetLanguage(int i_Language) { m_i_Language = i_Language; }
  int i_GetLanguage() const { return m_i_Language; }
  // Sets both the language and the default language.
  void v_SetDefLanguage(int i_Language) { m_i_Language = m_i_DefLanguage = i_Language; }
  int i_GetDefLanguage() const { return m_i_DefLanguage; }
  // On: text in code page 1252 is decoded in the current language's ANSI
  // page (stored segment text). Off unless set; v_Set keeps it.
  void v_SetLanguageCodePage(int b_On) { m_b_LanguageCodePage = b_On != 0; }
  bool b_GetLanguageCodePage() const { return m_b_LanguageCodePage; }

  bool vb_Parse(const st_Token* pcso_Token) override;

protected:
  // False when the token was consumed here (\uc, the leveltext destination);
  // true lets it go on to the dispatch.
  virtual bool vb_ParseToken(const st_Token* pcso_Token);
  // The text parser's handling of a token that vb_ParseToken let through.
  bool b_Dispatch(const st_Token* pcso_Token);
  // A group opening: a group item (vb_BuildGroup) whose content becomes the
  // current text; a closing: back to the enclosing text. False ends the
  // parse (a closing handed back, or an error).
  bool b_ParseGroupOpening(const st_Token* pcso_Token);
  bool b_ParseGroupClosing(const st_Token* pcso_Token);
  // True for the words dropped without an item (\af, \loch, \hich, \dbch
  // and the editing-session ids).
  static bool sb_IsDropped(unsigned h_Control);
  // Build operations; false ends the parse.
  virtual bool vb_BuildGroup(const st_Token* pcso_Token);
  virtual bool vb_BuildControl(const st_Token* pcso_Token);
  // The control item part of vb_BuildControl: the word appended to the
  // text's last control item of its scope, or to a new one.
  bool b_BuildControlItem(const st_Token* pcso_Token);
  virtual bool vb_BuildSpecial(const st_Token* pcso_Token);
  // Collects the run of text tokens that starts with the token into one new
  // string item.
  virtual bool vb_BuildString(const st_Token* pcso_Token);
  // Appends bytes of text to the string being collected.
  virtual void vv_AppendString(const char* qcc_Bytes, unsigned n_Length);

  CT_RTF_Text* pco_GetRoot() const { return m_pco_Root; }
  CT_RTF_Text* pco_GetText() const { return m_pco_Text; }
  // The last item of the current text, or null.
  CT_RTF_Item* pco_GetItem() const;
  const CT_RTF_Header* pcco_GetHeader() const { return m_pcco_Header; }
  const CT_RTF_FontTable* pcco_GetFontTable() const { return m_pcco_FontTable; }

private:
  bool b_ParseControlWord(const st_Token* pcso_Token);
  // A string, then the merge with the string item before it.
  bool b_ParseText(const st_Token* pcso_Token);
  // The leveltext destination: one verbatim item per word, byte or symbol
  // (braces are not taken here).
  void v_BuildVerbatim(const st_Token* pcso_Token);
  // Takes one token into the string being collected; false when it is no
  // text (it then ends the run). n_Fallback counts the \u fallback left.
  bool b_TakeText(const st_Token* pcso_Token, unsigned* pn_Fallback);
  // Decodes the bytes collected so far and appends them to m_o_Wide.
  void v_FlushBytes();
  // Merges the last two string items of the current text when the content
  // letter allows it.
  void v_MergeString(CT_RTF_Control::et_Content eo_Content);
  // The document's ANSI page when the header names one, else 0.
  int i_DocumentCodePage() const;

  const CT_RTF_Header* m_pcco_Header = nullptr;        // not owned; may be null
  const CT_RTF_FontTable* m_pcco_FontTable = nullptr;  // the header's; may be null
  CT_RTF_Text* m_pco_Root = nullptr;                   // not owned; null builds nothing
  CT_RTF_Text* m_pco_Text = nullptr;                   // the root or the content of the innermost group
  bool m_b_Skip = false;                               // a group that built nothing is being skipped
  int32_t m_i_Font = 0;
  int32_t m_i_CodePage = 0;
  int32_t m_i_Language = 1024;
  int32_t m_i_DefCodePage = 0;
  int32_t m_i_DefLanguage = 1024;
  bool m_b_LanguageCodePage = false;
  // The working buffers keep at most this capacity (units) between strings.
  static constexpr size_t sn_KeptBuffer = 65536;
  std::string m_o_Bytes;       // bytes of the string being collected
  std::u16string m_o_Wide;     // its characters decoded so far
  int32_t m_i_StringPage = 0;  // the page m_o_Bytes is decoded in
  size_t m_n_StringBound = 0;  // see v_SetStringBound; 0 none
  bool m_b_PassedStringBound = false;
};
