// Filter::CT_CRLFFilter: stands between a reader and a writer
// (Emitter.h) and decides what a line end in the text becomes.
//
// In markup a line end in the text is mostly where the author's editor
// wrapped the line: a blank to the reader of the page, and a sentence must
// not break there. Inside a preserve-space element (pre, textarea) it is a
// real line end.
//
// Modes (the second constructor argument):
//   0  everything passes unchanged;
//   1  every line end in the text becomes a line break (vv_LineBreak);
//   2  a line end in the text becomes one blank, except inside a
//      preserve-space element, where it becomes a line break; a tab or
//      form feed becomes one blank too (HTML renders its source's white
//      space so), except inside a preserve-space element, where it stays.
// A line end is CR LF, CR or LF. Only text is changed; tags (external
// material included) pass as they are. The preserve-space elements are
// those the settings class so (none without settings); the filter follows
// their start and end tags among the external tags it passes.
//
// Errors: the next emitter's (sticky). Ownership: neither the next emitter
// nor the settings are owned. Threads: one.
#pragma once

#include "Convert/Events/Emitter.h"

#include <string>

class CT_Convert_ReaderSettings;

namespace Filter
{
class QLX_CONVERT_API CT_CRLFFilter : public CT_Convert_Emitter
{
public:
  enum : int32_t
  {
    es_PassThrough = 0,
    es_LineBreaks = 1,
    es_Blanks = 2,
  };

  CT_CRLFFilter(CT_Convert_Emitter* pco_Next, int32_t i_Mode, const CT_Convert_ReaderSettings* pcco_Settings = nullptr);

  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override;
  void vv_Text(std::u16string_view o_Text) override;
  void vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind) override;
  void vv_LineBreak() override { m_pco_Next->vv_LineBreak(); }
  void vv_EndParagraph() override { m_pco_Next->vv_EndParagraph(); }
  void vv_BeginUnit() override { m_pco_Next->vv_BeginUnit(); }
  void vv_UnitTarget(uint32_t n_Value) override { m_pco_Next->vv_UnitTarget(n_Value); }
  void vv_EndUnit() override { m_pco_Next->vv_EndUnit(); }
  void vv_EndDocument() override { m_pco_Next->vv_EndDocument(); }

private:
  CT_Convert_Emitter* m_pco_Next;
  int32_t m_i_Mode;
  const CT_Convert_ReaderSettings* m_pcco_Settings;
  uint32_t m_n_PreserveDepth = 0;  // open preserve-space elements
  std::u16string m_o_Text;         // scratch
};
}  // namespace Filter
