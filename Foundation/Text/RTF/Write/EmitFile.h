// Writing document text with its translation units (TUs) closed: the
// transfer file that goes back to the word processor, and the documents the
// batch tools write.
//
// CT_RTF_EmitFile writes CR LF, then the items from..to of the text by the
// base rules (Emit.h) as document RTF (Emit.h: a run's associated words
// after a \rtlch), with these differences:
//   - a CR LF before every string item and every group (fields, index and
//     contents entries included), which keeps the lines short;
//   - the positions of coarse segments (CoarseSegment.h) become the TU
//     markers, each a tag (Emit.h: CR LF, "{\plain ", the tag formatting's
//     words, the marker, "}"):
//       source start    open group closed; tag "\{0>"; "{\v " and the
//                       source's formatting words (the source is hidden);
//       source end      open group closed; "}"; tag "<\}NN\{>" with the
//                       source's match value; CR LF;
//       target start    "{" and the target's formatting words;
//       target end      open group closed; "}"; tag "<0\}";
//       sub-segment N   tag "\{N>" at its start, "<N\}" at its end;
//       virgin text     only when its formatting has words and it holds at
//                       least one item: open group closed, CR LF, "{" and
//                       the words at the start; open group closed, "}",
//                       CR LF at the end.
//     So a TU reads: {0> {\v source} <}NN{> {target} <0}. Other positions
//     write nothing.
// The groups opened at a segment's start are closed at its end, so the
// range must hold both positions of every segment it starts.
//
// The writer works in its constructor. Errors: none of its own; when the
// output leaves a sticky error, the writer adds its location. Threads: one
// writer per thread.
#pragma once

#include "Foundation/Text/RTF/Write/Emit.h"

class QLX_TEXT_API CT_RTF_EmitFile : public CT_RTF_Emit
{
public:
  // pcco_TagFormatting: the words every marker stands in (null: none);
  // pco_StyleNumbers: the style numbers to write (StyleNumbers.h; null: as
  // the items have them). The caller keeps both.
  CT_RTF_EmitFile(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                  const CT_RTF_Formatting* pcco_TagFormatting, CT_RTF_StyleNumbers* pco_StyleNumbers = nullptr);

protected:
  void vv_EmitPosition(const CT_RTF_Position* pcco_Position) override;
  void vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item) override;
  void vv_EmitGroup(const CT_RTF_Group* pcco_Group) override;

private:
  const CT_RTF_Formatting* m_pcco_TagFormatting;
};
