// Writing a paragraph for the clipboard, with the translation unit (TU)
// under edit laid open.
//
// The word processor's macro pastes what this writer makes over the
// paragraph it sent: a whole document, "{\rtf1", the header (fonts and
// styles in use only; see the colours below), CR LF, the optional texts,
// each written whole and followed by CR LF, the body items from..to, and
// "}" CR LF. Every TU carries its markers; the TU that holds the cursor
// position (the TU under edit) is shown open, every other one closed:
//
//   closed   [{0>] {\v source} [<}NN{>] {target} [<0}]
//   open     [visible break when a segment other than an empty virgin one
//            comes first] [{0>] [hidden break] paragraph, box in the
//            source colour, {source} [hidden \par}] paragraph [<}NN{>]
//            visible break, paragraph, box in the target colour, {target}
//            [hidden \par}] paragraph [<0}] [hidden break when a segment
//            other than an empty virgin one comes last]
//
// with the markers as tags in the tag formatting (Emit.h: CR LF,
// "{\plain ", its words, the marker, "}"), sub-segments tagged "{N>" and
// "<N}", and:
//   - the cursor position written "\_\{\}\_" (non-breaking hyphen, braces,
//     non-breaking hyphen) for the macro to find; without a cursor no TU is
//     open and no box or break is written;
//   - a virgin segment in a group of its formatting: CR LF "{" words ... "}"
//     CR LF;
//   - a break: "{\v1" (hidden) or "{\v0" (visible), the paragraph's closing
//     mark (the text's last item when it is a special item) by the base rule
//     without its own \v, "}"; without a closing mark a plain "\par ";
//   - "paragraph": the head paragraph's control words without \sa, \sb,
//     \sl and \slmult (its bookmarks and list texts stand once, in the
//     head), then "\plain " and its character formatting. The head
//     paragraph item itself is written the same way (with its groups); its
//     \sa is written once, right before the closing mark, so the spacing
//     after stays with the whole paragraph and not with the source;
//   - a box: the 97 bytes "\box\brdrs\brdrw15\brsp20\brdrcf16\brdrbtw\brdrs
//     \brdrw15\brsp20\brdrcf16\shading2500\cbpat8\cfpat" and the colour
//     with a blank: a border in colour 16 and 25 % shading on colour 8;
//   - the top-level \par item, while both colours are set and the last main
//     segment is the target under edit or empty, written as a hidden break;
//   - a paragraph inside a group: its controls as they stand; inside a note
//     or annotation standing in the body within an open side, followed by
//     that side's box while no sub-segment or the cursor's own is open.
// The unit at the cursor is laid open when a colour is set (both 0 close
// it); the colours shade the boxes, and a colour 0 keeps the closing \par
// a plain paragraph mark.
//
// The header written holds colours 0 to 16: a number the document's table
// lacks gets the built-in default entry (Defaults.h), so the boxes' colours
// 8 and 16 always exist; the document's own entries stay.
//
// Character words are written as document RTF (Emit.h: a run's associated
// words after a \rtlch).
//
// The writer changes nothing in the text or header it is given: writing
// twice gives the same bytes.
//
// Errors: an error pending after the header stops the writing (the location
// added); the output's sticky error is the output's. Threads: one writer per
// thread.
#pragma once

#include "Foundation/Text/RTF/Write/Emit.h"

class CT_RTF_CoarseSegment;
class CT_RTF_Header;

class QLX_TEXT_API CT_RTF_EmitClipboard : public CT_RTF_Emit
{
public:
  explicit CT_RTF_EmitClipboard(CT_Output& o_Output) : CT_RTF_Emit(o_Output) { v_SetDocumentRuns(true); }

  // Writes the document (see above). pcco_First and pcco_Second: texts
  // written whole before the body (null: none); pcco_Cursor: the cursor's
  // position item in the body (null: none); the colours: the pattern colours
  // of the open source and target boxes.
  void v_Emit(const CT_RTF_Header* pcco_Header, const CT_RTF_Text* pcco_First, const CT_RTF_Text* pcco_Second,
              const CT_RTF_Text* pcco_Body, unsigned n_From, unsigned n_To, const CT_RTF_Position* pcco_Cursor,
              unsigned n_SourceColor, unsigned n_TargetColor, const CT_RTF_Formatting* pcco_TagFormatting);

  // The colour table the header is written with: the header's own, with the
  // default entry for every number 0..16 it lacks.
  static void sv_CompleteColors(CT_RTF_Header* pco_Header);

protected:
  void vv_EmitPosition(const CT_RTF_Position* pcco_Position) override;
  void vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item) override;
  void vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph) override;

private:
  void v_DetermineSegments(const CT_RTF_Position* pcco_Cursor);
  void v_EmitMainPosition(const CT_RTF_CoarseSegment* pcco_Segment, bool b_Start);
  // A break of the paragraph: hidden "{\v1 ...}" or visible "{\v0 ...}".
  void v_EmitParagraphBreak(bool b_Visible);
  void v_EmitUnit(unsigned n_Color);
  // The head paragraph by the base rule, without the spacing words.
  void v_EmitKeptParagraph();
  // The paragraph's content without the spacing words (only its control
  // items with b_ControlsOnly); *pi_After: its \sa (untouched without one).
  bool b_EmitControlsWithoutSpacing(const CT_RTF_Paragraph* pcco_Paragraph, bool b_ControlsOnly, int* pi_After);
  // The first (b_Last: last) main coarse segment of the text being written
  // when it is not an empty virgin segment; null otherwise.
  const CT_RTF_CoarseSegment* pcco_GetEdgeSegment(bool b_Last) const;

  const CT_RTF_Formatting* m_pcco_TagFormatting = nullptr;
  const CT_RTF_Position* m_pcco_Cursor = nullptr;
  const CT_RTF_CoarseSegment* m_pcco_SourceUnderEdit = nullptr;
  unsigned m_n_SourceColor = 0;
  const CT_RTF_CoarseSegment* m_pcco_TargetUnderEdit = nullptr;
  unsigned m_n_TargetColor = 0;
  unsigned m_n_CursorSubSegment = 0;
  const CT_RTF_CoarseSegment* m_pcco_OpenMain = nullptr;
  const CT_RTF_CoarseSegment* m_pcco_OpenSub = nullptr;
  const CT_RTF_Paragraph* m_pcco_Paragraph = nullptr;
  const CT_RTF_SpecialItem* m_pcco_ClosingMark = nullptr;
  bool m_b_SpaceAfter = false;
  int m_i_SpaceAfter = 0;
};
