// CT_Convert_ParagraphBuilder: turns what a markup reader finds (text,
// internal tags, external material) into paragraphs of emitter events
// (Emitter.h), so that every markup reader forms paragraphs alike.
//
//   - text is gathered and sent when a tag or the end comes;
//   - an internal tag stays in the paragraph (and starts one);
//   - external material ends the paragraph that is open; the white space
//     at a paragraph's edges goes out as external material, so that no
//     paragraph starts or ends in a blank and nothing is lost.
//
// Costs: the pending text is copied once. Ownership: the emitter is the
// caller's. Errors: the emitter's (sticky); the builder only forwards.
// Threads: one.
#pragma once

#include "Convert/ConvertExport.h"

#include <string>
#include <string_view>

class CT_Convert_Emitter;

class QLX_CONVERT_API CT_Convert_ParagraphBuilder
{
public:
  explicit CT_Convert_ParagraphBuilder(CT_Convert_Emitter* pco_Emitter) : m_pco_Emitter(pco_Emitter) {}

  void v_Text(std::u16string_view o_Text) { m_o_Pending += o_Text; }
  void v_Internal(std::u16string_view o_Tag);
  void v_External(std::u16string_view o_Tag);
  // Sends the pending text and ends the open paragraph (the document ends).
  void v_Finish();

  static bool sb_IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

private:
  void v_Flush(bool b_ParagraphEnds);

  CT_Convert_Emitter* m_pco_Emitter;
  std::u16string m_o_Pending;    // text not yet sent
  bool m_b_InParagraph = false;  // content sent since the last paragraph end
};
