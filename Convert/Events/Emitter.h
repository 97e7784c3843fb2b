// The emitter interface: what a reader of a document tells the writer of
// another form of it. Every reader of this library (markup, working RTF)
// drives one; every writer (RTF, markup) is one, and so is a filter that
// stands between the two. docs/formats/convert-events.md gives the events,
// their order and the meaning of each number.
//
// Events of one document, in order:
//   vv_BeginDocument  once, first: the code page the document was read in
//                     and whether it was a Unicode file;
//   content           text, tags, line breaks and paragraph ends in document
//                     order; units (vv_BeginUnit, vv_UnitTarget, vv_EndUnit)
//                     enclose content of one paragraph: the source, then
//                     the target;
//   vv_EndDocument    once, last.
// Text and tag texts are UTF-16; a tag's text is the tag as the document
// wrote it (angle brackets included), so a markup writer gives it back byte
// for byte.
//
// Errors: the sticky error (ErrorManager.h). An emitter that fails sets it
// and ignores the rest; a reader tests for it after each event it sends and
// stops. Ownership: a reader does not own its emitter. Threads: one.
#pragma once

#include "Convert/ConvertExport.h"

#include <cstdint>
#include <string_view>

class QLX_CONVERT_API CT_Convert_Emitter
{
public:
  // The two kinds of tag.
  enum et_TagKind : uint32_t
  {
    es_External = 0,  // stands between paragraphs: no sentence crosses it
    es_Internal = 1,  // stays in the sentence as a protected tag
  };

  // The code page a writer uses for text in Unicode (UTF-8).
  static constexpr int32_t si_Unicode = -1;

  CT_Convert_Emitter() = default;
  virtual ~CT_Convert_Emitter();
  CT_Convert_Emitter(const CT_Convert_Emitter&) = delete;
  CT_Convert_Emitter& operator=(const CT_Convert_Emitter&) = delete;

  // i_CodePage: the Windows code page the document's bytes were in, or
  // si_Unicode; b_Unicode: the document was a Unicode file (UTF-8 or UTF-16).
  virtual void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) = 0;
  virtual void vv_Text(std::u16string_view o_Text) = 0;
  virtual void vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind) = 0;
  // A line end that is part of the text (preformatted content).
  virtual void vv_LineBreak() = 0;
  // Ends the paragraph that the content since the last end formed.
  virtual void vv_EndParagraph() = 0;
  // A unit: its source follows vv_BeginUnit, its target vv_UnitTarget, with
  // the match value of the target (0..100; 0 without a match).
  virtual void vv_BeginUnit() = 0;
  virtual void vv_UnitTarget(uint32_t n_Value) = 0;
  virtual void vv_EndUnit() = 0;
  virtual void vv_EndDocument() = 0;
};
