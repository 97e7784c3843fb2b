// The clipboard contexts: the word processor's paragraph read from the
// clipboard, the unit at its cursor found or cut, and the paragraph written
// back with the unit's answer.
//
// The word processor's macro puts the paragraph that holds the cursor on the
// clipboard as "Rich Text Format", a whole document with the cursor marked
// by the three items "\_", "\{\}", "\_" (non-breaking hyphen, the string
// "{}", non-breaking hyphen). One request, in this order:
//   1. configure the context once (text colours, languages, segmentator,
//      group patterns);
//   2. vv_Open(null) reads the clipboard (vv_Open(buffer) takes the bytes
//      given) and its header: state 1;
//   3. the caller maps fonts and styles on the new header;
//   4. vb_GetNextUnit reads the paragraph and makes the unit at the cursor
//      current: state 2; further calls walk the paragraph's next units;
//   5. the caller edits the unit and places the cursor (v_SetCurrent);
//   6. vv_Close(a, b) writes the paragraph to the clipboard (or to the
//      output file): a and b not 0 show the unit at the cursor open, with
//      boxes in those pattern colours (EmitClipboard.h); 0 and 0 close it:
//      an empty target turns the unit back into plain text, a target gets
//      its language, the text colours and (Arabic, Hebrew) no \ltrch baked
//      into its items. State 0.
//   7. vv_Emit writes any other text the same way.
//
// Reading the paragraph: the whole body becomes one paragraph text. It must
// end with a \par or \cell item (a table cell's last paragraph ends with
// \cell); bytes from the clipboard that do not fail with 33353, given bytes
// get a \par appended. The cursor marker is searched in the paragraph and
// in every group (fields and their results, notes, index and contents
// entries, plain groups) and its position goes before the top-level group
// that holds it; from the clipboard a paragraph without a marker fails
// with 33352, given bytes get the cursor before the first content item.
// The paragraph's bookmarks are moved out of the units to the ends of the
// paragraph's content (TextContext::v_SkipMoveBookmarks), never deleted;
// then the TU markers become coarse segments (errors 33200-33206 pass
// through).
//
// The unit at the cursor:
//   - a unit the previous paste showed open (its source or target stands
//     next to a paragraph break the writer made) is closed again: the extra
//     paragraphs and their boxes go, the cursor must be in that unit
//     (33352 otherwise);
//   - a cursor in a source or target (a sub-segment's: its main segment)
//     makes that unit current;
//   - a cursor right before a unit or between its source and target
//     belongs to that unit;
//   - a cursor in virgin text: from the clipboard the sentence at the cursor
//     becomes the unit (33350 when the text has no sentence; a stretch
//     without a sentence end moves on to the next segment, 33351 when none
//     is left); from given bytes the whole virgin segment is one unit.
// The source then has no \lang, and a unit tagged before no hidden source.
//
// Errors: the sticky error (CT_ErrorManager): 33350 empty paragraph, 33351
// nothing to translate, 33352 cursor not in unit, 33353 end of paragraph
// not found; the clipboard's (1168 no "Rich Text Format" on it), the
// readers' and writers' pass through. A failed step answers 0 and leaves
// the state where it was; vv_Close on a context without a unit (after a
// failed open or read) only resets it and writes nothing.
//
// Ownership: the context owns its buffer, reading equipment and the three
// texts; the current position belongs to the paragraph text.
// Threads: one context on one thread.
#pragma once

#include "Foundation/Text/RTF/Contexts/TextContext.h"
#include "Foundation/Text/RTF/Contexts/TextContextReader.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <memory>

class CT_MemoryInput;
class CT_RTF_Paragraph;

class QLX_TEXT_API CT_ClipboardContext : public CT_TextContext
{
public:
  enum et_State : uint32_t
  {
    es_Closed = 0,
    es_Opened = 1,  // header read
    es_Unit = 2,    // paragraph built, a unit current
  };

  CT_ClipboardContext() = default;
  ~CT_ClipboardContext() override = default;

  // Nothing here; the RTF context reads.
  virtual void vv_Open(const CT_Buffer*) {}
  virtual int vb_GetNextUnit() { return 0; }
  // Closes the unit (see above); writes nothing here.
  virtual void vv_Close(unsigned n_SourceColor, unsigned n_TargetColor);
  virtual void vv_Emit(const CT_RTF_Text*, unsigned, unsigned, CT_RTF_Position*, unsigned, unsigned) {}

  et_State eo_GetState() const { return m_eo_State; }

  // The name of the clipboard format read and written.
  static constexpr char sacc_Format[] = "Rich Text Format";

protected:
  // Finds the cursor marker in the text or any group in it, replaces it by
  // a position item in the text (before the top-level group that held it)
  // and answers that item; null without a marker.
  virtual CT_RTF_Position* vpco_DetermineCurrent(CT_RTF_Text* pco_Text);
  // Builds the paragraph (the current text) and finds the unit at the
  // cursor (see above); the error pending on failure.
  void v_BuildParagraphs();

  // A unit the writer showed open: source and target set, 1; else 0.
  int b_GetOpenSegments();
  // Item i is a paragraph break followed by a paragraph item.
  bool b_ParagraphBreakParagraph(unsigned n) const;
  // Removes the paragraphs and breaks of the unit shown open.
  void v_CloseSegments();
  // Removes borders and shading from the paragraph items of the text.
  static void v_GiveBordersShading(CT_RTF_Text* pco_Text);
  static void sv_GiveBordersShading(CT_RTF_Paragraph* pco_Paragraph);

  void v_SetState(et_State eo_State) { m_eo_State = eo_State; }
  CT_Buffer* pco_GetBuffer() { return &m_o_Buffer; }
  void v_SetFromClipboard(bool b) { m_b_FromClipboard = b; }

private:
  // The segment of the cursor, the main one of a sub-segment; null without
  // one. (A cursor the macro put right before a source, between a source
  // and its target or at the very end of a target stands inside the unit:
  // the marker reader puts a lone position right before a marker inside
  // the segment that marker bounds.)
  CT_RTF_CoarseSegment* pco_GetCursorSegment() const;
  // Turns the virgin segment into the unit at the cursor (see above); false
  // with the error pending.
  bool b_CutAtCursor(CT_RTF_CoarseSegment* pco_Virgin);

  CT_Buffer m_o_Buffer{32};
  et_State m_eo_State = es_Closed;
  bool m_b_FromClipboard = false;
};

class QLX_TEXT_API CT_RTFClipboardContext : public CT_ClipboardContext
{
public:
  CT_RTFClipboardContext();
  ~CT_RTFClipboardContext() override;

  void vv_Open(const CT_Buffer* pcco_Buffer) override;
  int vb_GetNextUnit() override;
  void vv_Close(unsigned n_SourceColor, unsigned n_TargetColor) override;
  // Ends the request without writing anything back (a refused command):
  // state 0, no document held.
  void v_Drop() { v_Reset(); }
  // Writes the items from..to of the text as a whole document: to the
  // output file when one is set, else onto the clipboard. The output file is
  // made anew, private (mode 0600) and never through a symbolic link: a file
  // or link already at its name fails the write (the caller removes a stale
  // one first).
  void vv_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, CT_RTF_Position* pco_Position,
               unsigned n_SourceColor, unsigned n_TargetColor) override;

  const CT_RTF_Text* pcco_GetDocumentText() const { return m_o_Reader.pcco_GetDocumentText(); }

private:
  // Reads the preambles and the body; false with the error pending.
  bool b_ReadParagraph();
  void v_ReleaseInput();
  // Back to state 0 with nothing read.
  void v_Reset();

  CT_RTFContext m_o_Reader;
  std::unique_ptr<CT_MemoryInput> m_po_Input;
};
