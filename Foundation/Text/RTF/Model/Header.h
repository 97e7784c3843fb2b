// The document header and its font table.
//
// An RTF document opens with a header: the RTF version, the character set,
// the ANSI code page, the default font and language, and tables the body
// refers to by number. This file holds the fonts and the header object the
// readers fill; the colour and file tables are in HeaderTables.h, the style
// sheet in Style.h.
//
// CT_RTF_Font        one entry of \fonttbl: number (\fN), name, character
//                    set (\fcharsetN) with the code page that belongs to it,
//                    a use count kept by clients, and the rest of the entry
//                    (family word, \fprq, \*\panose, ...) as a text.
// CT_RTF_FontTable   the fonts in table order; owns them. Positions are
//                    1-based and unchecked ("At" rule of Text.h); lookups
//                    search from the last position to the first, so when a
//                    number or name repeats the later entry wins.
// CT_RTF_Header      \rtfN, the character-set word, \ansicpgN, \deffN, a
//                    default size, \deflangN, every other header item as a
//                    text, and the colour table, font table, style sheet
//                    and file table that the client wants read (a null one
//                    leaves its destination in the text as a plain group).
//                    The header owns the tables it holds.
//
// Copies (the copying constructors and v_Set(other)) are deep. Nothing here
// reports an error; lookups answer 0 or null when nothing is found.
//
// Costs: tables are short vectors searched linearly. Fonts come from a class
// pool; tables and headers from the general heap.
//
// Threads: one thread at a time per object.
#pragma once

#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <utility>

class QLX_TEXT_API CT_RTF_Font
{
  QLX_CLASS_POOL
public:
  // Empty: number, character set, code page and use 0, no name, no text.
  CT_RTF_Font() : CT_RTF_Font(static_cast<const CT_RTF_Font*>(nullptr)) {}
  // A deep copy of the other font (null: empty).
  explicit CT_RTF_Font(const CT_RTF_Font* pcco_Other);
  ~CT_RTF_Font();
  CT_RTF_Font(const CT_RTF_Font&) = delete;
  CT_RTF_Font& operator=(const CT_RTF_Font&) = delete;

  // Takes over text, number, name, character set, code page and use of the
  // other; with null only the numbers become 0.
  void v_Set(const CT_RTF_Font* pcco_Other) { v_Init(pcco_Other); }
  // Builds the font from the items of one \fonttbl entry: the text becomes a
  // copy of them (unless it is the font's own text), then the \f and
  // \fcharset words are taken out of it into number and character set (a
  // control item left empty is deleted), the name is taken from the string
  // items (the run before the last ";" that follows the previous ";" or the
  // start, blanks stripped; those string items leave the text) and the use
  // becomes 0. So "\f1\froman\fcharset238 Times New Roman CE;" gives 1,
  // 238, code page 1250 and "Times New Roman CE", with \froman left.
  void v_Set(const CT_RTF_Text* pcco_Text) { v_Init(pcco_Text); }
  void v_Init(const CT_RTF_Font* pcco_Other);
  void v_Init(const CT_RTF_Text* pcco_Text);
  // Empties the text.
  void v_Exit() { m_o_Text.v_Set(); }

  const CT_RTF_Text* pcco_GetText() const { return &m_o_Text; }
  CT_RTF_Text* pco_GetText() { return &m_o_Text; }
  int i_GetNumber() const { return m_i_Number; }
  void v_SetNumber(int i_Number) { m_i_Number = i_Number; }
  const CT_UString* pcco_GetName() const { return &m_o_Name; }
  // Never null: "" when the name is empty.
  const char16_t* qcuz_GetName() const { return m_o_Name.qcuz_GetString(); }
  // Assign the name, then strip blanks from both ends.
  void v_SetName(const char16_t* qcu_Characters, unsigned n_Length);
  void v_SetName(const CT_UString* pcco_Name);
  int i_GetCharacterSet() const { return m_i_CharacterSet; }
  // Also sets the code page of the set (CT_FontManager).
  void v_SetCharacterSet(int i_CharacterSet);
  int i_GetCodePage() const { return m_i_CodePage; }
  int i_GetUse() const { return m_i_Use; }
  void v_SetUse(int i_Use) { m_i_Use = i_Use; }
  void v_ChangeUse(int i_Delta) { m_i_Use += i_Delta; }

  // "[f:number "name" cs:set cp:page]", then the text one level down.
  void v_Print(unsigned n_Level) const;

  // The name of a table entry (fonts and styles): the last string item that
  // is not made of ";" only gives the run of characters that ends at its
  // last character other than ";" and starts after the ";" before that run
  // (or at the string's start). Answers that item's position, 0 when there
  // is none; the run (unstripped) goes to *po_Name.
  static unsigned sn_FindName(const CT_RTF_Text* pcco_Text, std::u16string_view* po_Name);
  // Deletes the string items an entry's name was taken from: every one at
  // or before n_At, and the ";" only ones after it.
  static void sv_DeleteNameStrings(CT_RTF_Text* pco_Text, unsigned n_At);

private:
  CT_RTF_Text m_o_Text;    // the entry's other items
  int32_t m_i_Number = 0;  // \fN; 0 without \f
  CT_UString m_o_Name;
  int32_t m_i_CharacterSet = 0;
  int32_t m_i_CodePage = 0;  // of the character set; 0 the system ANSI page
  int32_t m_i_Use = 0;       // references counted by clients
};

class QLX_TEXT_API CT_RTF_FontTable
{
public:
  CT_RTF_FontTable() = default;
  // Deep copies of the other's fonts.
  explicit CT_RTF_FontTable(const CT_RTF_FontTable* pcco_Other) { v_Set(pcco_Other); }
  CT_RTF_FontTable(const CT_RTF_FontTable&) = delete;
  CT_RTF_FontTable& operator=(const CT_RTF_FontTable&) = delete;

  // Deletes every font, last first.
  void v_Set() { m_o_Fonts.v_Clear(); }
  // The same, then appends deep copies of the other's fonts in order.
  void v_Set(const CT_RTF_FontTable* pcco_Other);

  unsigned n_GetFonts() const { return m_o_Fonts.n_Get(); }
  CT_RTF_Font* pco_AtGetFont(unsigned n_At) const { return m_o_Fonts.pco_AtGet(n_At); }
  // Removes the font and hands it to the caller.
  CT_RTF_Font* pco_AtGiveFont(unsigned n_At) { return m_o_Fonts.pco_AtGive(n_At); }
  // Inserts before n_At (0 appends); the table owns the font.
  void v_AtTakeFont(unsigned n_At, CT_RTF_Font* pco_Font) { m_o_Fonts.v_AtTake(n_At, pco_Font); }

  // The position of the last font with the number, or with the whole name;
  // 0 when none.
  unsigned n_GetFont(int i_Number) const { return n_GetFont(i_Number, nullptr); }
  unsigned n_GetFont(const char16_t* qcuz_Name) const { return n_GetFont(0, qcuz_Name ? qcuz_Name : u""); }
  CT_RTF_Font* pco_GetFont(int i_Number) const { return m_o_Fonts.pco_Get(n_GetFont(i_Number)); }
  CT_RTF_Font* pco_GetFont(const char16_t* qcuz_Name) const { return m_o_Fonts.pco_Get(n_GetFont(qcuz_Name)); }
  // A number no font has: the highest plus 1 (numbers below 0 count as 0;
  // 1 when empty); when the highest is the largest number, the lowest
  // number from 0 up that is not in use.
  int i_GetFreeNumber() const;

  // "[fonttbl]", every font one level down, then a line break.
  void v_Print(unsigned n_Level) const;

private:
  // By name when one is given, else by number.
  unsigned n_GetFont(int i_Number, const char16_t* qcuz_Name) const;

  CT_RTF_OwnedTable<CT_RTF_Font> m_o_Fonts;
};

class QLX_TEXT_API CT_RTF_Header
{
public:
  // rtf 0, no character set, ANSI code page 1, default font, size and
  // language 0, empty text, no table.
  CT_RTF_Header() = default;
  // Numbers, text and a deep copy of each table the other has (a table it
  // lacks stays null).
  explicit CT_RTF_Header(const CT_RTF_Header* pcco_Other) { v_Set(pcco_Other); }
  ~CT_RTF_Header() { v_DeleteTables(); }
  CT_RTF_Header(const CT_RTF_Header&) = delete;
  CT_RTF_Header& operator=(const CT_RTF_Header&) = delete;

  // Deletes the tables and resets the numbers; the text stays.
  void v_Set();
  // Deletes the tables and becomes a copy of the other header.
  void v_Set(const CT_RTF_Header* pcco_Other);

  int i_GetRTF() const { return m_i_RTF; }
  void v_SetRTF(int i) { m_i_RTF = i; }
  // The handle of \ansi, \mac, \pc or \pca; 0 when none was read.
  unsigned h_GetCharacterSet() const { return m_h_CharacterSet; }
  void v_SetCharacterSet(unsigned h) { m_h_CharacterSet = h; }
  int i_GetANSICPG() const { return m_i_ANSICPG; }
  void v_SetANSICPG(int i) { m_i_ANSICPG = i; }
  int i_GetDEFF() const { return m_i_DEFF; }
  void v_SetDEFF(int i) { m_i_DEFF = i; }
  int i_GetDEFSize() const { return m_i_DEFSize; }
  void v_SetDEFSize(int i) { m_i_DEFSize = i; }
  int i_GetDEFLANG() const { return m_i_DEFLANG; }
  void v_SetDEFLANG(int i) { m_i_DEFLANG = i; }
  const CT_RTF_Text* pcco_GetText() const { return &m_o_Text; }
  CT_RTF_Text* pco_GetText() { return &m_o_Text; }

  // The tables (may be null); the header keeps them. Take: the header owns
  // the table from now on; a table already held is not deleted, so give it
  // away first. Give: hands the table to the caller and holds none.
  CT_RTF_ColorTable* pco_GetColorTable() const { return m_pco_ColorTable; }
  void v_TakeColorTable(CT_RTF_ColorTable* pco_Table) { m_pco_ColorTable = pco_Table; }
  CT_RTF_ColorTable* pco_GiveColorTable() { return std::exchange(m_pco_ColorTable, nullptr); }
  CT_RTF_FontTable* pco_GetFontTable() const { return m_pco_FontTable; }
  void v_TakeFontTable(CT_RTF_FontTable* pco_Table) { m_pco_FontTable = pco_Table; }
  CT_RTF_FontTable* pco_GiveFontTable() { return std::exchange(m_pco_FontTable, nullptr); }
  CT_RTF_StyleSheet* pco_GetStyleSheet() const { return m_pco_StyleSheet; }
  void v_TakeStyleSheet(CT_RTF_StyleSheet* pco_Sheet) { m_pco_StyleSheet = pco_Sheet; }
  CT_RTF_StyleSheet* pco_GiveStyleSheet() { return std::exchange(m_pco_StyleSheet, nullptr); }
  CT_RTF_FileTable* pco_GetFileTable() const { return m_pco_FileTable; }
  void v_TakeFileTable(CT_RTF_FileTable* pco_Table) { m_pco_FileTable = pco_Table; }
  CT_RTF_FileTable* pco_GiveFileTable() { return std::exchange(m_pco_FileTable, nullptr); }

  // Renumbers every \f of the header's text (groups at any depth, each at
  // its place in its control list) and the default font from the numbering
  // of the old table to the header's own font table, matching fonts by
  // name. Without a font table (or an old one) nothing changes.
  void v_XlateFonts(const CT_RTF_FontTable* pcco_Old);
  // One number: the number of the header's font named as the old table's
  // font of that number; the number unchanged when either is missing.
  int i_XlateFont(const CT_RTF_FontTable* pcco_Old, int i_Number) const;

  // "[header:rtf:charset word:deff:deflang]", the text and the tables one
  // level down.
  void v_Print(unsigned n_Level) const;

private:
  void v_DeleteTables();

  int32_t m_i_RTF = 0;
  uint32_t m_h_CharacterSet = 0;
  int32_t m_i_ANSICPG = 1;  // 1 until \ansicpg is read
  int32_t m_i_DEFF = 0;
  int32_t m_i_DEFSize = 0;  // kept and copied; no reader sets it
  int32_t m_i_DEFLANG = 0;
  CT_RTF_Text m_o_Text;
  // Owned; null: not read into an object.
  CT_RTF_ColorTable* m_pco_ColorTable = nullptr;
  CT_RTF_FontTable* m_pco_FontTable = nullptr;
  CT_RTF_StyleSheet* m_pco_StyleSheet = nullptr;
  CT_RTF_FileTable* m_pco_FileTable = nullptr;
};
