// Coarse segmentation: the document TU markers of a text read, checked and
// turned into coarse segments (CoarseSegment.h).
//
// The word processor's macros delimit every translation unit (TU) of a
// document with markers in hidden text (docs/formats/tu-markers.md):
//   {0>  source  <}V{>  target  <0}        V: the match value, decimal
// and inside a source or a target a numbered pair {N> ... <N} (N > 0) may
// enclose a sub-segment. Numbers are one or more ASCII digits (leading zeros
// allowed); a number that does not fit 32 bits makes no marker. A marker is
// recognised by its characters alone, whatever their formatting: it may be
// spread over consecutive string items, with position items between its
// characters; any other item (a group, a control item, a special character)
// between two of its characters breaks it.
//
// CT_RTF_BuildCoarseSegments does all its work in its constructor, over the
// items first .. last - 1 of the text (In-indices, resolved once against the
// item count at the start; the item at `last` bounds the scan and is not
// scanned; when `last` lies past the last item a bare CT_RTF_Item is
// appended as the bound and stays in the text). It scans the characters in
// one pass with a fixed state; at every main end it builds the TU at once:
// each marker's characters are removed and a position takes its place, the
// positions are tied into a source (similarity = the delimiter's value), a
// target and their sub-segments; the source's end position is a position of
// its own, right before the target's start. Lone positions (no mark, or
// not a coarse segment's, such as a cursor) right before a marker fall
// inside the segment that marker bounds: a position that opens a segment
// (start marker, the target's start at the delimiter) goes before them,
// never before the first scanned item; an end position stays after them,
// so a cursor at the very end of a target is still in the target. After a
// clean scan outside any TU, every stretch of items between TUs that does
// not start with a unit group (paragraph or section marker) becomes a
// virgin segment.
//
// Start type: 0 for a document text, which must hold whole TUs; 2 (source)
// or 3 (target) for a text that is one side of a TU (a stored segment, a
// fragment of the clipboard): a segment of that type with number 0 is made
// over the whole text (after a paragraph marker at its head) and only
// sub-segment markers may stand in it; its sub-segments get the same type.
//
// Errors (sticky error, first wins; the codes, texts and the place of the
// mark put into the text):
//   33200 sn_NoEndOfSubsegment    a sub-segment still open at the end of
//         the range, at a delimiter or at a main end: » after its start
//   33201 sn_NoEndOfMainsegment   a target still open at the end: » after
//         the delimiter; a second delimiter in one TU: « before it
//   33202 sn_NoStartOfSubsegment  a sub-segment end whose number is not the
//         open one's: « before it
//   33203 sn_NoStartOfMainsegment a sub-segment start, delimiter or main
//         end outside a TU, or a delimiter or main end in a text with a
//         start type: « before it
//   33204 sn_SubsegmentAlreadyOpen  a sub-segment start while one is open:
//         « before it
//   33205 sn_MainsegmentAlreadyOpen a main start inside a TU or in a text
//         with a start type: « before it
//   33206 sn_NoSourceTargetDelimiter  a main end while the source is open:
//         « before it; a source still open at the end: » after its main start
// At the end of the range 33200 comes before 33206 and 33201. The marks are
// string items holding « (U+00AB) or » (U+00BB) in the error formatting (none
// when it is null); a string item is split so that the mark stands right at
// the marker. An error ends the build: TUs finished before keep their
// segments, the markers of the unfinished TU stay as characters, and no
// virgin segment is made. With an error already pending on entry nothing
// is done (the location is added).
//
// The builder owns nothing after the constructor; the segments belong to
// the text. Costs: one pass over the range's characters; a TU's markers are
// removed from the last to the first, so no offset needs recomputing.
// Threads: as for the document model.
#pragma once

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"

#include <cstdint>
#include <vector>

class CT_RTF_StringItem;

class QLX_TEXT_API CT_RTF_BuildCoarseSegments
{
public:
  static constexpr unsigned sn_NoEndOfSubsegment = 33200;
  static constexpr unsigned sn_NoEndOfMainsegment = 33201;
  static constexpr unsigned sn_NoStartOfSubsegment = 33202;
  static constexpr unsigned sn_NoStartOfMainsegment = 33203;
  static constexpr unsigned sn_SubsegmentAlreadyOpen = 33204;
  static constexpr unsigned sn_MainsegmentAlreadyOpen = 33205;
  static constexpr unsigned sn_NoSourceTargetDelimiter = 33206;

  static const char16_t sauz_NoEndOfSubsegment[];
  static const char16_t sauz_NoEndOfMainsegment[];
  static const char16_t sauz_NoStartOfSubsegment[];
  static const char16_t sauz_NoStartOfMainsegment[];
  static const char16_t sauz_SubsegmentAlreadyOpen[];
  static const char16_t sauz_MainsegmentAlreadyOpen[];
  static const char16_t sauz_NoSourceTargetDelimiter[];

  // The error marks.
  static constexpr char16_t su_ErrorBefore = u'\u00AB';
  static constexpr char16_t su_ErrorAfter = u'\u00BB';

  // Segments the items first .. last - 1 of the text (see above); the
  // caller tests the sticky error afterwards.
  CT_RTF_BuildCoarseSegments(const CT_RTF_Formatting* pcco_ErrorFormatting, CT_RTF_Text* pco_Text,
                             CT_RTF_CoarseSegment::et_Type eo_StartType, int i_First, int i_Last);
  ~CT_RTF_BuildCoarseSegments() = default;
  CT_RTF_BuildCoarseSegments(const CT_RTF_BuildCoarseSegments&) = delete;
  CT_RTF_BuildCoarseSegments& operator=(const CT_RTF_BuildCoarseSegments&) = delete;

private:
  enum et_Tag : uint32_t
  {
    es_Start = 1,
    es_Delimiter = 2,
    es_End = 3,
  };
  // A marker met by the scan: its kind, number (N, or the match value) and
  // the string items and offsets of its first and last characters.
  struct st_Tag
  {
    et_Tag eo_Type = es_Start;
    uint32_t n_Number = 0;
    CT_RTF_StringItem* pco_FirstItem = nullptr;
    uint32_t n_FirstOffset = 0;
    CT_RTF_StringItem* pco_LastItem = nullptr;
    uint32_t n_LastOffset = 0;  // of the last character itself
  };
  // Which number a searched marker has.
  enum et_Number
  {
    es_AnyNumber,
    es_MainNumber,
    es_SubNumber,
  };

  // Finds the next marker from the scan place on; true with the marker in
  // m_so_Tag, false at the bound.
  bool b_SearchTag();
  // Checks the marker just pushed against the state; builds a TU at a main
  // end; sets an error with its mark.
  void v_CheckBuildSegments();
  // The checks at the end of the scan.
  void v_CheckEnd();
  // Puts the error mark at the newest stacked marker of the type and number
  // (« before it or » after it) and sets the error.
  void v_BuildError(unsigned n_Code, const char16_t* qcuz_Text, et_Tag eo_Type, et_Number eo_Number, bool b_Before);
  // Builds the segments of the stacked markers: a whole TU (start type 0),
  // or the sub-segments of a text with a start type.
  void v_BuildTagSegments();
  // Removes the marker's characters and puts a new position in their place;
  // returns it (in the text, in no mark).
  CT_RTF_Position* pco_BuildTagPosition(const st_Tag& so_Tag);
  // Inserts a new position before item index n (0 appends) and returns it.
  CT_RTF_Position* pco_NewPosition(unsigned n_At);
  // A sub-segment from the end marker just popped and its start marker
  // (popped here).
  void v_BuildSubSegment(const st_Tag& so_End, CT_RTF_CoarseSegment::et_Type eo_Type);
  void v_BuildVirginSegments();
  // Moves the scan place to item index n, before its first character.
  void v_SetScanPlace(unsigned n_Item);
  st_Tag so_Pop();

  const CT_RTF_Formatting* m_pcco_ErrorFormatting;
  CT_RTF_Text* m_pco_Text;
  CT_RTF_CoarseSegment::et_Type m_eo_StartType;
  unsigned m_n_First = 1;            // first item of the range, resolved
  CT_RTF_Item* m_pco_End = nullptr;  // the bound: its live index ends the scan

  // The scan place: the item and its characters, the next character.
  unsigned m_n_Item = 0;
  CT_RTF_StringItem* m_pco_String = nullptr;  // null: the item has no characters
  unsigned m_n_Char = 0;

  CT_RTF_CoarseSegment::et_Type m_eo_Main = CT_RTF_CoarseSegment::es_None;  // none, source or target open
  uint32_t m_n_OpenSub = 0;                                                 // the open sub-segment's number; 0 none
  std::vector<st_Tag> m_aso_Tags;  // the markers of the open TU, in the order met
  st_Tag m_so_Tag;                 // the marker being read
};
