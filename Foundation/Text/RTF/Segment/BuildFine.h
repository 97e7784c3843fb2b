// CT_RTF_BuildFineSegments: cuts one coarse segment into pieces at every
// place where a sentence could end, and records for each piece the stop
// properties that the segmentation rules test (FineSegment.h,
// Segmentator.h).
//
// A piece ends after a sure stop character (a stop of the rules other than
// '.', '!', '?', ':' and TAB, such as LF or a full-width full stop), at the
// white space after a possible stop ('.', '!', '?', ':' followed by a blank
// or a tab; a ':' inside a '(' of the piece not closed yet is none), at
// any tab, around every item that is no text (a field, a
// note, a picture, a pattern group: each a piece of its own; paragraph and
// section markers are passed over) and at the end of the segment, where one
// empty piece with stop LF stands for the paragraph end. A drawing object
// (a shape, a group of shapes, an old drawing object, a SHAPE field) first
// in the segment or after a piece that ended at a stop is paragraph-like,
// as a picture is: it stands between sentences, not in one (its text box
// is walked apart); inside a sentence it stays a piece of that sentence. The pieces stay in
// the text as fine segment marks; string items are split where a piece
// starts or ends inside them.
//
// The language: the default language when one is set, else the \lang of
// the last paragraph marker at or before the segment (none: no language).
// The linguistic tools of that language (CT_LinguisticToolsManager) answer
// whether a word is a listed abbreviation or ordinal follower; without
// tools (no language, or tools that could not be loaded, whose error is
// cleared once the manager has told the user) both answers are no.
//
// Use: one builder per build. Set the language and the stop characters
// (CT_RTF_Segmentator::pcco_GetStopCharacters), then pco_Build.
//
// Cost: one pass over the characters, linear in the segment's length in
// time and memory. A piece inside a string item takes its characters into
// an item of its own before the rest, and the rest drops them once the walk
// leaves the item, so no piece copies the rest of a long string. An item
// inserted shifts the items after it in the text's list but renumbers none
// of them (Text.h). The items and their texts come out as if the string
// were split piece by piece (an item keeps its first characters).
//
// Failure: a sticky error pending before the build, or after a text item,
// ends it with a null result (the pieces built so far stay); the location
// is added. A null from the memory manager (a piece, a position, a split
// string) is error 8 "Not enough memory" on the same road; the text stays
// whole and valid.
// Threads: one thread per builder and text.
#pragma once

#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class CT_LinguisticTools;
class CT_RTF_CoarseSegment;
class CT_RTF_FineSegment;
class CT_RTF_Item;
class CT_RTF_StringItem;
class CT_RTF_Text;

class QLX_TEXT_API CT_RTF_BuildFineSegments
{
public:
  // No language, no stops, no tools.
  CT_RTF_BuildFineSegments() = default;
  // Deletes an unfinished piece and gives the tools back.
  ~CT_RTF_BuildFineSegments();
  CT_RTF_BuildFineSegments(const CT_RTF_BuildFineSegments&) = delete;
  CT_RTF_BuildFineSegments& operator=(const CT_RTF_BuildFineSegments&) = delete;

  // The language id of the text; 0 reads the paragraph's \lang.
  void v_SetDEFLANG(int i_Language) { m_i_DefaultLanguage = i_Language; }
  // The stop characters of the rules; before pco_Build.
  void v_SetStopCharacters(const CT_UString* pcco_Stops);

  // Builds the pieces of the items strictly between the coarse segment's
  // two positions. Answers the piece whose end comes first after the
  // cursor item (the sentence at the cursor starts there); null when the
  // cursor is null or after the last piece, or on error.
  CT_RTF_FineSegment* pco_Build(CT_RTF_Text* pco_Text, CT_RTF_Item* pco_Cursor, CT_RTF_CoarseSegment* pco_Segment);

  // For the tests: answers word questions with these tools (not hired, not
  // fired) whatever the language.
  void TESTING_ONLY_v_SetTools(const CT_LinguisticTools* pcco_Tools) { m_pcco_TestTools = pcco_Tools; }
  // For the tests: after n_Count more objects (pieces, positions, split
  // strings) every request answers null, as an exhausted memory manager does.
  void TESTING_ONLY_v_SetAllocations(unsigned n_Count) { m_i_TestAllocations = static_cast<int>(n_Count); }

private:
  enum et_WordState : uint8_t
  {
    ew_None,
    ew_Word,           // letters
    ew_WordDot,        // a word and '.'
    ew_WordDotHyphen,  // "word.-"
    ew_WordDotBlank,   // "word." and a blank: a chain of them may go on
    ew_WordDotQuote,   // a word, '.', and a surrounder such as a closing quote
    ew_Number,         // digits
    ew_NumberDot,      // digits and '.'
    ew_NumberMore,     // digits after number-dot ("3.5")
    ew_Mixed,          // letters and digits mixed
  };

  // Hires the tools of the segment's language.
  void v_SetLanguage(const CT_RTF_Item* pcco_Start);
  void v_FireTools();
  void v_BuildItems();
  // The characters of the current item (string or mapped special).
  void v_BuildCharacters();
  // The word after an ordinal number is complete: is it a follower?
  void v_ResolveOrdinalTarget();
  void v_BuildLetter(char16_t u);
  void v_BuildDigit();
  void v_BuildCouldStop(char16_t u);
  void v_BuildSureStop(char16_t u);
  void v_BuildSpace(char16_t u);
  // A non-text item: a piece of its own.
  void v_BuildItemPiece(CT_RTF_Item* pco_Item);

  // Error 8 (unless an error is pending); the build stops.
  void v_OutOfMemory();
  // Whether the next object may be asked for (the tests' budget).
  bool b_MayAllocate();
  // Splits the first n_At characters of the string in hand off into an item
  // of their own, answered (the first time the string itself, whose rest
  // moves into a new item after it); the walk goes on in the rest, whose
  // block still holds the cut characters until v_DropCut. Null on failure.
  CT_RTF_StringItem* pco_CutHead(unsigned n_At);
  // Drops the characters cut from the string in hand (the walk leaves it).
  void v_DropCut();
  // Opens a piece at character m_i_Index of the current item (splitting it
  // there).
  void v_StartPiece();
  // A closed piece from before the first item to after the last (null: up
  // to the segment's end).
  CT_RTF_FineSegment* pco_Enclose(CT_RTF_Item* pco_First, CT_RTF_Item* pco_Last);
  // Ends the open piece at the end place; with a pending stop taken as its
  // stop when it has none (after the last character or before an item).
  void v_EndOpenPiece();
  void v_EndPiece();
  // A new position before the item and back over plain positions.
  bool b_InsertStart(CT_RTF_FineSegment* pco_Segment, CT_RTF_Item* pco_Item);
  // A new position right after the item (null: right before the segment's
  // end).
  bool b_InsertEnd(CT_RTF_FineSegment* pco_Segment, CT_RTF_Item* pco_Item);
  // A new position at item index n_At into the segment's slot; false (error
  // 8) when none can be had.
  bool b_InsertPosition(CT_RTF_FineSegment* pco_Segment, unsigned n_Slot, unsigned n_At);
  void v_Close(CT_RTF_FineSegment* pco_Segment);

  bool b_IsCouldStop(char16_t u) const;
  bool b_IsSureStop(char16_t u) const;
  static bool b_IsSurrounder(char16_t u);
  // The character a special item reads as; 0 when it is passed over.
  static char16_t su_MapSpecial(const CT_RTF_Item* pcco_Item);

  // Settings.
  int32_t m_i_DefaultLanguage = 0;
  int32_t m_i_Language = 0;                              // of the build; 0 none
  const CT_LinguisticTools* m_pcco_Tools = nullptr;      // hired (or the test's)
  const CT_LinguisticTools* m_pcco_TestTools = nullptr;  // not owned
  bool m_b_Hired = false;
  CT_UString m_o_CouldStops;  // '.', '!', '?', ':' among the stops
  CT_UString m_o_SureStops;   // the other stops, TAB left out
  bool m_b_Dot = false, m_b_Exclamation = false, m_b_Question = false, m_b_Colon = false;

  // The build.
  CT_RTF_Text* m_pco_Text = nullptr;
  CT_RTF_CoarseSegment* m_pco_Segment = nullptr;
  CT_RTF_Item* m_pco_Cursor = nullptr;  // cleared once the result is found
  CT_RTF_FineSegment* m_pco_Result = nullptr;
  CT_RTF_FineSegment* m_pco_Open = nullptr;    // owned until its end position is in; null between pieces
  CT_RTF_FineSegment* m_pco_Closed = nullptr;  // the last piece built
  char16_t m_u_Previous = 0;

  // The current item and its characters (of a string: those not cut yet).
  CT_RTF_Item* m_pco_Item = nullptr;
  char16_t m_u_Special = 0;  // the character of a mapped special item
  const char16_t* m_qcu_Chars = nullptr;
  unsigned m_n_Chars = 0;
  int m_i_Index = 0;             // of the character in hand; -1 before the first
  unsigned m_n_Cut = 0;          // characters cut from the string in hand, still in it
  bool m_b_Failed = false;       // out of memory: the build stops
  int m_i_TestAllocations = -1;  // the tests' budget of objects; -1 none

  // Where the open piece ends if it ends now: after its last character
  // that is no white space.
  CT_RTF_Item* m_pco_EndItem = nullptr;
  unsigned m_n_EndOffset = 0;

  unsigned m_n_Chain = 0;  // "word." pieces in a row
  CT_RTF_FineSegment* m_pco_ChainStart = nullptr;
  et_WordState m_eo_State = ew_None;
  et_WordState m_eo_NextState = ew_None;  // after the white space that ends a piece
  CT_UString m_o_Word;                    // letters and dots of the current word
  char16_t m_u_PendingStop = 0;           // a possible stop not yet followed by white space
  bool m_b_AfterBracket = false;
  unsigned m_n_OpenBrackets = 0;  // '(' of the open piece not closed yet
  CT_RTF_FineSegment* m_pco_LowerCaseTarget = nullptr;
  CT_RTF_FineSegment* m_pco_OrdinalTarget = nullptr;
};
