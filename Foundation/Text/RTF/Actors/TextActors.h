// Text actors: operations on RTF text as a whole that many parts of the
// system share. A class of static members; it has no instances.
//
// Built-in defaults (each answers the one process-wide object, never null;
// filled on first use, read-only afterwards; callers that change one take
// a copy):
//   - the font table of sacz_DefaultFontTable: f1 Courier New, f2 Arial;
//   - the style sheet of sacz_DefaultStyleSheet: paragraph style 0 Normal
//     and the system's character styles
//       cs1 quelixMark      \v\f1\fs24\sub\cf12  the TU markers' formatting
//       cs2 quelixError     \cf4\fs40\f1        error marks of the file walk
//       cs3 quelixPopup     \f1\cf11\lang1024   POPUP pattern groups
//       cs4 quelixJump      \f1\cf10\lang1024   JUMP pattern groups
//       cs5 quelixExternal  \f1\cf15\lang1024   the EXTERNAL pattern group
//       cs6 quelixInternal  \f1\cf6\lang1024    the TAG pattern group
//       cs7 quelixTerm      \cf2                recognised terms
//     (colour numbers index the default colour table, Defaults.h);
//   - a header holding copies of those two tables (no colour or file table);
//   - the group patterns of that style sheet (sv_LoadLumivarGroupPatterns).
// A TM that has no font table or style sheet of its own starts from these.
//
// Double-byte quoting (8-bit RTF that keeps its characters in their code
// page, as stored segment text and machine-translation text do):
//   - sv_QuoteConflictingDBCSChars writes every double-byte character whose
//     trail byte is '\', '{' or '}' as the two escapes "\'ll\'tt" (lower-case
//     hex), so a reader does not take the trail byte for RTF syntax. Lead
//     bytes are those of the string's own code page (n_GetCodePage, 0 for
//     the system ANSI page), not the system's: a Japanese segment on a
//     Western system is quoted all the same. Other double-byte characters
//     are stepped over as pairs; a lead byte at the end of the string ends
//     the walk.
//   - sv_UnQuoteChars turns each "\'hh" (two hex digits, either case) back
//     into its byte and goes on after it; an escape without two hex digits
//     stays as it is, and so does an escaped backslash "\\" (text, so the
//     "'hh" after it is text too). "\'00" stays as it is too: a 0 byte
//     would cut the 8-bit string for every reader that takes it up to its
//     terminator.
//
// Sub-segment text: the translatable content of a group that alone forms a
// sub-segment (CoarseSegment.h): a contents entry's level, an index entry's
// levels (first level's start to last level's end; an entry without levels
// gives its whole content with the range 0..0), a note's body. Read out in
// stored segment form (EmitDatabase.h) and replaced by items of a text.
//
// Plain length (sb_Segment, sn_ResizeSegment): a string counts its UTF-16
// units, a special item its display text, a plain group (exact class) the
// sum over its content; every other item 0. Offsets are plain-text offsets
// from the start of the parsed string.
//
// Errors: the sticky error (CT_ErrorManager). Parsing and segment building
// leave their errors pending with a location added and answer their
// failure value (0, null or nothing). sv_ParseRTF also reads RTF that does
// not open with a header: a header it fails to read is cleared, and the
// body is read as a fragment; an error pending on entry stops it before it
// reads anything. The quoting, font and pattern operations raise none.
//
// Threads: the defaults are filled on first use without a lock; use them
// from one thread (or fill them before others start).
#pragma once

#include "Foundation/Text/TextExport.h"

class CT_CString;
class CT_Input;
class CT_RTF_Font;
class CT_RTF_FontTable;
class CT_RTF_GroupPatterns;
class CT_RTF_Header;
class CT_RTF_Item;
class CT_RTF_Segmentator;
class CT_RTF_StyleSheet;
class CT_RTF_Text;
class CT_UString;

class QLX_TEXT_API CT_TextActors
{
public:
  CT_TextActors() = delete;

  // What sv_CleanText keeps of each unit.
  enum et_CleanMode : unsigned
  {
    es_KeepSources = 0,  // sources stay, shown and uncoloured; targets go
    es_KeepTargets = 1,  // targets stay, uncoloured; sources go
  };

  static const char sacz_DefaultFontTable[];
  static const char sacz_DefaultStyleSheet[];

  // ---- defaults ----
  static const CT_RTF_FontTable* spcco_GetDefaultFontTable();
  static const CT_RTF_StyleSheet* spcco_GetDefaultStyleSheet();
  static const CT_RTF_Header* spcco_GetDefaultHeader();
  static const CT_RTF_GroupPatterns* spcco_GetDefaultPatterns();

  // ---- tables from RTF strings ----
  // Empties the table and reads the string's \fonttbl (\stylesheet) group
  // into it; parse errors stay pending.
  static void sv_BuildFontTable(CT_RTF_FontTable* pco_Table, const CT_CString* pcco_Rtf);
  static void sv_BuildStyleSheet(CT_RTF_StyleSheet* pco_Sheet, const CT_CString* pcco_Rtf);

  // Appends the patterns of the system's character styles the sheet holds
  // (GroupPatterns.h: TAG, EXTERNAL, three POPUP, two JUMP); a missing
  // style adds nothing.
  static void sv_LoadLumivarGroupPatterns(CT_RTF_GroupPatterns* pco_List, const CT_RTF_StyleSheet* pcco_Sheet);

  // ---- double-byte quoting ----
  static void sv_QuoteConflictingDBCSChars(CT_CString* pco_String);
  static void sv_UnQuoteChars(CT_CString* pco_String);

  // ---- sub-segments ----
  // The content that holds the item's sub-segment text with its range
  // (see above); null for any other item, and then nothing is touched.
  // With a text given and a content found, the text is emptied and, for a
  // range with from > 0 and to >= from, receives those items in stored
  // segment form.
  static const CT_RTF_Text* spco_GetSubSegmentText(const CT_RTF_Item* pcco_Item, unsigned* pn_From, unsigned* pn_To,
                                                   CT_CString* pco_Text);
  // Replaces the item's sub-segment text by the text's items from..to
  // (In-indices of the text): the old range is deleted, the copies go in at
  // its start. A null or empty text leaves an index entry one blank, so the
  // entry keeps a text, and a note an empty body. The group then reads its
  // content again. 0 when the item has no sub-segment text, else 1.
  static int sb_SetSubSegmentText(CT_RTF_Item* pco_Item, const CT_RTF_Text* pcco_Text, int i_From, int i_To);
  // 1 when the first mark of the text is a coarse segment with at least one
  // sub-segment; else 0 (also for a text without marks).
  static int sb_HasSubSegments(const CT_RTF_Text* pcco_Text);

  // ---- fonts and styles ----
  // Copies into the used tables (either may be null) every font (\f) and
  // character style (\cs) that the formatting of the text's items names,
  // nested groups included, and that the used table lacks and the given
  // table has. Copies keep their use counts.
  static void sv_GetUsedFontsStyles(const CT_RTF_Text* pcco_Text, const CT_RTF_FontTable* pcco_Fonts,
                                    const CT_RTF_StyleSheet* pcco_Styles, CT_RTF_FontTable* pco_UsedFonts,
                                    CT_RTF_StyleSheet* pco_UsedStyles);
  // Appends a new font with the name and the table's next free number; its
  // character set is the one the face name tells (CT_FontManager), else
  // the given one (pass the default set of the text's language). The table
  // owns the font; the pointer is lent.
  static CT_RTF_Font* spco_AddFont(CT_RTF_FontTable* pco_Table, const CT_UString* pcco_Name, int i_CharacterSet);

  // ---- cleaning, parsing, sentences ----
  // Removes the unit markers of a text: the kept side of each unit loses
  // the colour (\cf with that value) and, keeping sources, \v, which the
  // markers' formatting gave it; the other side goes with its content.
  // Virgin text and sub-segments only lose their marks. A text whose
  // markers are damaged is left with the error pending.
  static void sv_CleanText(CT_RTF_Text* pco_Text, et_CleanMode eo_Mode, unsigned n_Colour);
  // Reads RTF from the input into the text (emptied first) and builds its
  // coarse segments (a text without markers becomes virgin text).
  //   header null: the default header, nothing of the input read as one;
  //   header without a style sheet: it gets four new empty tables and is
  //     read from the input with the document and section preambles;
  //   header with a style sheet: used as it is.
  // Empty patterns are filled from the header's style sheet; null patterns
  // use the defaults. A language other than 0 is the default language, with
  // its ANSI page as the default code page.
  static void sv_ParseRTF(CT_Input* pco_Input, CT_RTF_Text* pco_Text, unsigned n_Language, CT_RTF_Header* pco_Header,
                          CT_RTF_GroupPatterns* pco_Patterns);
  // The sentence (as the segmentator cuts it) at a plain-text offset of an
  // RTF string: 1 with its start and end offsets; 0 when the offset lies
  // beyond the text, when there is no sentence there, or on error.
  static int sb_Segment(const CT_CString* pcco_Rtf, unsigned n_Offset, const CT_RTF_Segmentator* pcco_Segmentator,
                        unsigned n_Language, unsigned* pn_Start, unsigned* pn_End);
  // The next candidate sentence end after the offset (direction > 0) or the
  // last one before it (direction < 0); direction 0 answers the offset
  // unparsed. 0 when there is no other end, or on error.
  static unsigned sn_ResizeSegment(int i_Direction, const CT_CString* pcco_Rtf, unsigned n_Offset,
                                   const CT_RTF_Segmentator* pcco_Segmentator, unsigned n_Language);

  // The plain length of one item (see above).
  static unsigned sn_GetItemPlainLength(const CT_RTF_Item* pcco_Item);

private:
  // The content and range of the item's sub-segment text; null for none.
  static CT_RTF_Text* spco_FindSubSegmentText(const CT_RTF_Item* pcco_Item, unsigned* pn_From, unsigned* pn_To);
};
