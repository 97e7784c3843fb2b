// CT_RTF_Xlate: merges the font table and the style sheet of one document
// into those of another (the target), so that text taken from the first
// can be written into the second. A class of static operations.
//
// Fonts (sv_MakeXlateFontTable): every document font gets the number of
// the target's font of the same name (taking that font's character set);
// a font the target lacks is appended to it with the target's first free
// number. Styles (sv_MakeXlateStyleSheet): every document style gets the
// number of the target's style of the same name; a missing style is
// appended to the target (its kind kept; number 0 stays 0, any other gets
// the target's first free number; "lang" taken out of its on text); a
// target style with an empty on text takes the document style's (without
// "lang"). With both font tables the \f and \af references in the styles'
// on and off texts are renumbered first (a font the target lacks loses its
// reference). With the old sheet (an unchanged copy of the document sheet)
// the \sbasedon and, for paragraph styles, \snext references are re-pointed
// to the new numbers of the styles they named; a reference to a style the
// old sheet lacks is dropped. Lookups by name or number search from the end.
//
// The one failure: when the user's list separator is ";", a style name
// holding "," would be cut when the word processor lists styles, so the
// style merge is refused with error 60001. Every name is checked first: a
// refused merge changes neither the document's sheet nor the target's.
//
// Costs: fonts merge in time linear in the fonts of both tables (hashed
// names); styles take O(styles x target styles) name lookups. Ownership: fonts and styles appended to a target are the
// target's; nothing else is kept. Threads: one caller at a time per table.
#pragma once

#include "Foundation/Text/TextExport.h"

class CT_RTF_Font;
class CT_RTF_FontTable;
class CT_RTF_Style;
class CT_RTF_StyleSheet;
class CT_RTF_Text;

class QLX_TEXT_API CT_RTF_Xlate
{
public:
  // The error of a style name holding "," under the list separator ";".
  static constexpr unsigned sn_ListSeparatorError = 60001;

  static void sv_MakeXlateFontTable(CT_RTF_FontTable* pco_Document, CT_RTF_FontTable* pco_Target);
  static void sv_MakeXlateStyleSheet(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet,
                                     CT_RTF_StyleSheet* pco_Target, const CT_RTF_FontTable* pcco_DocumentFonts,
                                     const CT_RTF_FontTable* pcco_TargetFonts);
  // The number of the font at the same place in the to table as the font
  // of the number in the from table; the number itself when the from table
  // lacks it or the to table is shorter.
  static int si_XlateFont(int i_Number, const CT_RTF_FontTable* pcco_From, const CT_RTF_FontTable* pcco_To);

  // ---- steps the translation memory's variant shares
  // Makes sure the document table holds the named font: one more use when
  // it does; else a copy of the target's font of that name (its number
  // kept), used once; nothing when the target lacks it too.
  static void sv_AddFont(CT_RTF_FontTable* pco_Document, const CT_RTF_FontTable* pcco_Target,
                         const char16_t* qcuz_Name);
  // Renumbers the \f and \af words of the character-scope control items of
  // the text from the from table's fonts to the to table's fonts of the
  // same names; a font the to table lacks loses its word.
  static void sv_XlateStyleFonts(CT_RTF_Text* pco_Text, const CT_RTF_FontTable* pcco_From,
                                 const CT_RTF_FontTable* pcco_To);
  // The style's on and off texts renumbered (sv_XlateStyleFonts).
  static void sv_XlateStyleTexts(CT_RTF_Style* pco_Style, const CT_RTF_FontTable* pcco_From,
                                 const CT_RTF_FontTable* pcco_To);
  // Whether the user's list separator is ";".
  static bool sb_IsSemicolonListSeparator();
  // The style's on text becomes the given text without "lang".
  static void sv_SetOnTextWithoutLanguage(CT_RTF_Style* pco_Style, const CT_RTF_Text* pcco_OnText);
  // Re-points \sbasedon (and \snext of paragraph styles) through the old
  // sheet to the document's new numbers (see above).
  static void sv_RepointReferences(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet);
};
