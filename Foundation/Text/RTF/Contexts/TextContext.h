// CT_TextContext: the walk of an RTF document translation unit by
// translation unit, and the edits of the unit it stands on.
//
// A unit is a source coarse segment followed by its target (CoarseSegment.h);
// virgin text is a coarse segment of type virgin, text not yet in a unit; a
// sub-segment is a coarse segment with a number above 0 around one note,
// annotation, index or contents entry inside a main segment; sentences are
// fine segments (FineSegment.h), and the segmentator (Segmentator.h) decides
// how many of them form one unit.
//
// The context is the base of the clipboard, file and generic contexts. It
// holds what the caller configures (the document's old and new headers,
// the segmentation rules, the group patterns, the languages, the text
// colours, the markers' tag formatting, an output file), the paragraph text
// being walked (not owned), the current unit (source and target, in that
// text) and its own position item in that text (owned by the text).
//
// The walk inside one paragraph (b_NextUnit): the marks of the current text
// are visited in position order after the current target. A source found
// there is the next unit. A virgin segment is cut: its sentences are built
// (unless built before), the segmentator chooses the last sentence of the
// unit, and the sentences become a source with a new empty target right
// after it; the virgin text before and after becomes two new virgin
// segments (either may be empty) with the old one's formatting, and the
// old one goes. A virgin segment of blanks only is skipped. Then the
// external formattings are built: each side's common character formatting
// moves out of its items into the segment's formatting (the writers open it
// at the segment's start), a colour that an earlier write gave the side is
// taken out, and a source tagged before loses \v.
//
// Editing the current unit: a side's items are replaced by a copy of a
// text's items; whole sentences move between the source and the virgin
// text after the target (b_AlterSourceFineSegments: it checks the sentence
// counts first, and a refused move changes nothing); footnote bodies move
// from the source's note sub-segments into the target's, leaving a
// superscript "fn" or "en" placeholder in the source, marked so that the
// stored-segment writer stores it as the note placeholder
// (CT_RTF_StringItem::b_IsNotePlaceholder), and back; the fonts and character styles that
// inserted text uses are added to the new header.
//
// Errors: the sticky error (CT_ErrorManager). The failing step sets its
// code unless one is pending; every function on the way adds its location
// and answers its failure value (0 or nothing). b_NextUnit answers 0 both
// when the paragraph holds no further unit and when a sentence build
// failed: the caller tells them apart by the sticky error. The codes of
// the contexts (sn_EmptyParagraph .. sn_ParagraphTooLong) are raised by the
// derived contexts' paragraph reading.
//
// The paragraph bound: before a paragraph is segmented, the file and
// clipboard contexts measure it (sb_CheckParagraphSize): its characters and
// the places where a unit may end (each stop character of the segmentation
// rules, each tab and each item that is no text). A paragraph beyond
// sn_MaxParagraphCharacters or sn_MaxParagraphEnds is refused whole, untouched,
// with sn_ParagraphTooLong: the batch tools skip it with a line in the log
// and go on, the link's Open shows the message (docs/limits.md); the
// clipboard context refuses a run of text longer than the whole bound while
// it reads it. Within the bound, the segmentation is linear in the
// paragraph's length, and cutting its units one by one renumbers nothing
// after each unit (Text.h).
//
// Preconditions the callers keep: the unit operations need a current text,
// source and target; v_GetCurrent a current position.
//
// Ownership: the context owns its tag formatting, group patterns and output
// file; the headers and segmentator are members. The current text and its
// marks belong to whoever holds the text; the current position item belongs
// to the text it stands in (v_SetCurrent(null, 0) deletes it).
//
// Costs: every walk step is linear in the current text's items and marks.
// Threads: one context on one thread at a time.
#pragma once

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/TextExport.h"

#include <cstdint>

class CT_Input;
class CT_RTF_FineSegment;
class CT_RTF_GroupPattern;
class CT_RTF_GroupPatterns;
class CT_RTF_StringItem;
class CT_WinFile;

class QLX_TEXT_API CT_TextContext
{
public:
  // What eo_IsBookmark answers.
  enum et_Bookmark : unsigned
  {
    es_NoBookmark = 0,
    es_BookmarkStart = 1,  // \bkmkstart or \atrfstart group
    es_BookmarkEnd = 2,    // \bkmkend or \atrfend group
  };

  static constexpr unsigned sn_EmptyParagraph = 33350;
  static constexpr unsigned sn_NothingToTranslate = 33351;
  static constexpr unsigned sn_CursorNotInTU = 33352;
  static constexpr unsigned sn_NoEndingPar = 33353;
  static constexpr unsigned sn_ParagraphTooLong = 33354;
  static const char16_t sauz_EmptyParagraph[];
  static const char16_t sauz_NothingToTranslate[];
  static const char16_t sauz_CursorNotInTU[];
  static const char16_t sauz_NoEndingPar[];

  // The paragraph bound (see the head of this file).
  static constexpr unsigned sn_MaxParagraphCharacters = 1u << 20;
  static constexpr unsigned sn_MaxParagraphEnds = 1u << 13;
  // Whether the items n_First .. n_Last - 1 of the text stay within the
  // bound, with the given stop characters; else false with error
  // sn_ParagraphTooLong set (its text names the bound passed). Stops
  // counting at the first bound passed: linear in the paragraph, and
  // quick on a huge one.
  static bool sb_CheckParagraphSize(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last,
                                    const CT_UString* pcco_Stops);
  // Sets sn_ParagraphTooLong, its text naming the bound passed: the places
  // where a unit may end, else the characters.
  static void sv_SetParagraphTooLong(bool b_Ends);

  // Languages 1024, colours 0, the old header with four empty tables, an
  // empty new header and segmentator, an empty pattern list; nothing else.
  CT_TextContext();
  // The other's headers, segmentator, languages, colours and (deep copies)
  // group patterns and tag formatting; no input, text, unit, position or
  // output file.
  explicit CT_TextContext(const CT_TextContext* pcco_Other);
  // Deletes tag formatting, patterns and output file. The current position
  // stays with its text.
  virtual ~CT_TextContext();
  // Contexts own objects: copy with the copying constructor or v_Set.
  CT_TextContext(const CT_TextContext&) = delete;
  CT_TextContext& operator=(const CT_TextContext&) = delete;

  // Back to the state of the default constructor (the headers and the
  // segmentator emptied).
  void v_Set();
  // Releases the same, then takes what the copying constructor takes.
  void v_Set(const CT_TextContext* pcco_Other);

  // How far the input has been read: its offset; 0 without input.
  virtual uint64_t vn_GetOffset() const;
  // Whether the walk stands in a document or section preamble: 0 here.
  virtual int vb_IsInDocument() const { return 0; }
  virtual int vb_IsInSection() const { return 0; }

  // ---- accessors ----
  CT_RTF_Text* pco_GetText() const { return m_pco_Text; }
  CT_RTF_CoarseSegment* pco_GetSource() const { return m_pco_Source; }
  CT_RTF_CoarseSegment* pco_GetTarget() const { return m_pco_Target; }
  // 1 when the current unit was cut from virgin text by this context.
  int b_IsVirginSource() const { return m_b_VirginSource; }
  CT_RTF_Header* pco_GetOldHeader() { return &m_o_OldHeader; }
  CT_RTF_Header* pco_GetNewHeader() { return &m_o_NewHeader; }
  CT_RTF_Segmentator* pco_GetSegmentator() { return &m_o_Segmentator; }
  CT_RTF_GroupPatterns* pco_GetGroupPatterns() const { return m_pco_Patterns; }
  unsigned n_GetGroupPatterns() const;
  const CT_RTF_Formatting* pcco_GetTagFormatting() const { return m_pco_TagFormatting; }
  const CT_WinFile* pcco_GetOutputFile() const { return m_pco_OutputFile; }
  // The text and the 1-based index of the current position item, which
  // must exist.
  void v_GetCurrent(CT_RTF_Text** ppco_Text, unsigned* pn_Index) const;
  CT_RTF_Position* pco_GetCurrentPosition() const { return m_pco_Current; }
  int i_GetSourceDEFLANG() const { return m_i_SourceLanguage; }
  int i_GetTargetDEFLANG() const { return m_i_TargetLanguage; }
  void v_SetSourceDEFLANG(int i_Language) { m_i_SourceLanguage = i_Language; }
  void v_SetTargetDEFLANG(int i_Language) { m_i_TargetLanguage = i_Language; }
  // Colour numbers of the document's colour table; 0 none.
  void v_SetTextColors(unsigned n_Source, unsigned n_Exact, unsigned n_Fuzzy)
  {
    m_n_SourceColor = n_Source;
    m_n_ExactColor = n_Exact;
    m_n_FuzzyColor = n_Fuzzy;
  }
  unsigned n_GetSourceTextColor() const { return m_n_SourceColor; }
  unsigned n_GetExactTargetTextColor() const { return m_n_ExactColor; }
  unsigned n_GetFuzzyTargetTextColor() const { return m_n_FuzzyColor; }

  // ---- settings ----
  // Replaces the output file object by one for the path (null: none). The
  // file is not opened.
  void v_SetOutputFile(const char16_t* qcuz_Path);
  // The markers' formatting becomes \cs with the style's number, then the
  // style's on formatting.
  void v_SetTagFormatting(const CT_RTF_Style* pcco_Style);
  // Inserts the pattern at the 1-based position (0 appends); the list owns it.
  void v_AtTakeGroupPattern(unsigned n_Position, CT_RTF_GroupPattern* pco_Pattern);
  // Removes the pattern at the position and hands it to the caller.
  CT_RTF_GroupPattern* pco_AtGiveGroupPattern(unsigned n_Position);
  const CT_RTF_GroupPattern* pcco_AtGetGroupPattern(unsigned n_Position) const;
  // Deletes every pattern.
  virtual void vv_RemoveGroupPatterns();
  // Appends the EXTERNAL pattern of the sheet's quelixExternal style and the
  // TAG pattern of its quelixInternal style; a style the sheet lacks adds
  // no pattern.
  void v_AddTagSupportPatterns(const CT_RTF_StyleSheet* pcco_Sheet);

  // Places the context's position item in the text before item index (In
  // rule), made the first time and moved from wherever it stood afterwards.
  // With a null text the item is deleted and the strings on both sides of
  // its place are merged; nothing when there is none.
  void v_SetCurrent(CT_RTF_Text* pco_Text, unsigned n_Index);

  // ---- the walk ----
  // Moves to the next unit after the current target (from the text's start
  // without one); type 0 takes any segment, another only segments of that
  // type. 1 with source and target set; 0 when there is none, or with an
  // error pending.
  int b_NextUnit(CT_RTF_CoarseSegment::et_Type eo_Type);
  // Puts a sub-segment of the main segment's type, numbered 1, 2, ... in
  // text order, around each note, annotation, index or contents entry
  // between its positions; a main segment that holds nothing but one such
  // group keeps none.
  void v_TagSubSegments(CT_RTF_CoarseSegment* pco_Main);
  // Deletes the sub-segments that follow the main segment.
  void v_UntagSubSegments(CT_RTF_CoarseSegment* pco_Main);

  // ---- editing the current unit ----
  // Replaces the items between the target's (source's) positions by copies
  // of the text's items from..to (In-indices; marks wholly in the range are
  // copied too); a null text leaves the side empty.
  void v_SetTargetText(int i_From, int i_To, const CT_RTF_Text* pcco_Text);
  void v_SetSourceText(int i_From, int i_To, const CT_RTF_Text* pcco_Text);
  // n > 0 moves the first n sentences of the virgin text after the target
  // into the end of the source; n <= 0 moves all but the first s - 1 + n of
  // the source's s sentences to the start of that virgin text (made empty
  // when there is none). The source always keeps a sentence and the
  // virgin text keeps its end. 1 when done; 0 with nothing changed when
  // the sentences are not there, or with the error pending when a
  // sentence build failed.
  int b_AlterSourceFineSegments(int n);
  // Moves the body of each note that alone makes up a source sub-segment
  // into the note of the target sub-segment with the same number, and puts
  // a superscript "fn" ("en" for an endnote) placeholder in its place.
  void v_PlaceFootnotes();
  // Moves each note of the target's sub-segments back into the source
  // sub-segment of its number, in place of what stands there; with clean
  // set, the note's body then loses its unit markers (sources kept).
  void v_RestoreFootnotes(int b_Clean);
  // Gives every note of the target the paragraph marker of the source's
  // first note.
  void v_CopyFootnoteStyle();
  // Adds to the new header each font (\f, else \af) and character style
  // (\cs) that the formatting items from..to of the text name and the new
  // header lacks, copied from the given tables with their use counts
  // raised by one.
  void v_AddUsedFontsStyles(const CT_RTF_FontTable* pcco_Fonts, const CT_RTF_StyleSheet* pcco_Styles,
                            const CT_RTF_Text* pcco_Text, int i_From, int i_To);

protected:
  // ---- for the derived contexts ----
  void v_SetInput(CT_Input* pco_Input) { m_pco_Input = pco_Input; }
  CT_Input* pco_GetInput() const { return m_pco_Input; }
  // A new paragraph: the current text, no unit.
  void v_SetText(CT_RTF_Text* pco_Text);
  void v_SetUnit(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target, int b_VirginSource);

  // The target of a source, the source of a target; null for other types.
  CT_RTF_CoarseSegment* pco_GetMatchingCoarseSegment(const CT_RTF_CoarseSegment* pcco_Segment) const;
  // A source or target and its partner become the unit; false (nothing
  // set) when the partner is missing.
  bool b_SetUnitOf(CT_RTF_CoarseSegment* pco_Segment);
  // A new segment (type none, number 0) around the current text's items
  // first..last: its start position goes before `first`, its end position
  // after `last` (last = first - 1: an empty segment at first).
  CT_RTF_CoarseSegment* pco_CreateCoarseSegment(unsigned n_First, unsigned n_Last);
  void v_CreateMarkPositions(CT_RTF_Mark* pco_Mark, unsigned n_First, unsigned n_Last);
  // Turns the sentences first..last of the virgin segment into a unit.
  void v_TagSentence();
  // Builds the external formatting of source and target (see above); with
  // keep 0 the source starts from the paragraph's formatting.
  void v_BuildExternalFormattings(int b_Keep);
  // The first main coarse segment after the target when it is virgin.
  CT_RTF_CoarseSegment* pco_GetVirginAfterTarget() const;

  // The position item (in a text; null: none) becomes the current
  // position, as the clipboard context finds it at the cursor.
  void v_TakeCurrentPosition(CT_RTF_Position* pco_Position) { m_pco_Current = pco_Position; }
  // The sentences first..last of the virgin segment that v_TagSentence
  // turns into a unit.
  void v_SetSentences(CT_RTF_CoarseSegment* pco_Virgin, CT_RTF_FineSegment* pco_First, CT_RTF_FineSegment* pco_Last)
  {
    m_pco_Virgin = pco_Virgin;
    m_pco_FirstSentence = pco_First;
    m_pco_LastSentence = pco_Last;
  }

  // The virgin segment b_NextUnit meets: cuts a unit from it; true when a
  // unit was made, false to go on (an error left pending).
  bool b_CutUnit(CT_RTF_CoarseSegment* pco_Virgin);

  et_Bookmark eo_IsBookmark(const CT_RTF_Item* pcco_Item) const;
  // Deletes the bookmarks among the items first..last - 1.
  void v_ZapBookmarks(CT_RTF_Text* pco_Text, unsigned* pn_First, unsigned* pn_Last);
  // Narrows first..last - 1 so that it neither starts with paragraph items
  // or bookmarks nor ends with bookmarks, and moves the bookmarks inside
  // it out: starts before it, ends after it.
  void v_SkipMoveBookmarks(CT_RTF_Text* pco_Text, unsigned* pn_First, unsigned* pn_Last);

private:
  // The state of the default constructor, over released members.
  void v_Init();
  // Deletes tag formatting, patterns and output file.
  void v_Release();
  // Takes the configuration the copying constructor takes.
  void v_CopyConfiguration(const CT_TextContext* pcco_Other);
  // Replaces the items of a side of the unit (v_SetTargetText).
  void v_SetSideText(CT_RTF_CoarseSegment* pco_Side, int i_From, int i_To, const CT_RTF_Text* pcco_Text);
  // Builds the segment's sentences (from the cursor, null: all);
  // answers the sentence at the cursor (null with an error pending, the
  // location added).
  CT_RTF_FineSegment* pco_BuildSentences(CT_RTF_CoarseSegment* pco_Segment, CT_RTF_Item* pco_Cursor);
  // The number of sentences the segment has or would have once built,
  // without building them in the current text; false with an error pending.
  bool b_CountSentences(CT_RTF_CoarseSegment* pco_Segment, unsigned* pn_Count);

  CT_Input* m_pco_Input = nullptr;               // the derived context's; not owned
  CT_RTF_Text* m_pco_Text = nullptr;             // not owned
  CT_RTF_CoarseSegment* m_pco_Source = nullptr;  // in the current text
  CT_RTF_CoarseSegment* m_pco_Target = nullptr;
  CT_RTF_CoarseSegment* m_pco_Virgin = nullptr;  // being cut; null outside that step
  int32_t m_b_VirginSource = 0;
  int32_t m_i_SourceLanguage = 1024;
  int32_t m_i_TargetLanguage = 1024;
  uint32_t m_n_SourceColor = 0;  // colour numbers; 0 none
  uint32_t m_n_ExactColor = 0;
  uint32_t m_n_FuzzyColor = 0;
  CT_RTF_Header m_o_OldHeader;
  CT_RTF_Header m_o_NewHeader;
  CT_RTF_FineSegment* m_pco_FirstSentence = nullptr;
  CT_RTF_FineSegment* m_pco_LastSentence = nullptr;
  CT_RTF_Segmentator m_o_Segmentator;
  CT_RTF_Position* m_pco_Current = nullptr;          // owned by its text
  CT_RTF_Formatting* m_pco_TagFormatting = nullptr;  // owned; may be null
  CT_WinFile* m_pco_OutputFile = nullptr;            // owned; may be null
  CT_RTF_GroupPatterns* m_pco_Patterns = nullptr;    // owned; never null after construction
};
