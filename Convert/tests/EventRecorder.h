// An emitter that records the events it is given as one line of text, for
// comparing what a reader sent with what a test expects:
//   B(page,unicode) T(text) X(external tag) I(internal tag) L P
//   U[ (unit) U|value (target) U] E
// Texts are UTF-8.
#pragma once

#include "Convert/Events/Emitter.h"
#include "Convert/tests/ConvertTestSupport.h"

#include <string>

namespace convert_test
{
class CT_EventRecorder : public CT_Convert_Emitter
{
public:
  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override
  {
    m_o += "B(" + std::to_string(i_CodePage) + "," + std::to_string(b_Unicode) + ")";
  }
  void vv_Text(std::u16string_view o) override { m_o += " T(" + so_U8(o) + ")"; }
  void vv_Tag(std::u16string_view o, et_TagKind eo) override
  {
    m_o += (eo == es_External ? " X(" : " I(") + so_U8(o) + ")";
  }
  void vv_LineBreak() override { m_o += " L"; }
  void vv_EndParagraph() override { m_o += " P"; }
  void vv_BeginUnit() override { m_o += " U["; }
  void vv_UnitTarget(uint32_t n) override { m_o += " U|" + std::to_string(n); }
  void vv_EndUnit() override { m_o += " U]"; }
  void vv_EndDocument() override { m_o += " E"; }

  const std::string& o_Get() const { return m_o; }

private:
  std::string m_o;
};
}  // namespace convert_test
