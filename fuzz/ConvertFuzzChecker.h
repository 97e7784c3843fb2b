// The event checker of the markup readers' fuzz targets: checks the order
// of a reader's events (one document start first, one end last, no empty
// text or tag, no paragraph end without content, units in order where they
// are allowed) and keeps them as text for comparing two reads.
#pragma once

#include "FuzzSupport.h"
#include "Convert/Events/Emitter.h"
#include "Convert/SGML/EncodingNames.h"

#include <cstdint>
#include <string>

namespace convert_fuzz
{
// Checks the order of the events and keeps them as text.
class CT_Checker : public CT_Convert_Emitter
{
public:
  // A page the tags' encoding declarations are taken as declaring; 0: as read.
  uint32_t m_n_Declare = 0;

  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override
  {
    sv_Check(!m_b_Begun);
    m_b_Begun = true;
    m_i_CodePage = i_CodePage;
    m_b_Unicode = b_Unicode;
  }
  void vv_Text(std::u16string_view o) override { v_Content(u'T', o); }
  void vv_Tag(std::u16string_view o, et_TagKind eo) override
  {
    if (eo == es_External)
    {
      sv_Check(!o.empty() && m_b_Begun && !m_b_Ended);
      m_o += u'X';
      m_o += m_n_Declare ? so_Convert_DeclareEncoding(o, m_n_Declare) : std::u16string(o);
      m_o += u'\0';
    }
    else
      v_Content(u'I', m_n_Declare ? so_Convert_DeclareEncoding(o, m_n_Declare) : std::u16string(o));
  }
  void vv_LineBreak() override { v_Content(u'L', u"\n"); }
  void vv_EndParagraph() override
  {
    sv_Check(m_i_Unit == 0);
    sv_Check(m_b_Content);
    m_b_Content = false;
    m_o += u'P';
  }
  // Units: only where m_b_Units allows them, source, target and end in
  // order inside a paragraph.
  void vv_BeginUnit() override
  {
    sv_Check(m_b_Units && m_i_Unit == 0 && m_b_Begun && !m_b_Ended);
    m_i_Unit = 1;
    m_b_Content = true;
    m_o += u"U[";
  }
  void vv_UnitTarget(uint32_t n) override
  {
    sv_Check(m_i_Unit == 1 && n <= 100);
    m_i_Unit = 2;
    m_o += u"U|";
  }
  void vv_EndUnit() override
  {
    sv_Check(m_i_Unit == 2);
    m_i_Unit = 0;
    m_o += u"U]";
  }
  void vv_EndDocument() override
  {
    sv_Check(m_b_Begun && !m_b_Ended && !m_b_Content);
    m_b_Ended = true;
  }

  std::u16string m_o;
  int32_t m_i_CodePage = 0;
  bool m_b_Unicode = false;
  bool m_b_Ended = false;
  bool m_b_Units = false;

private:
  void v_Content(char16_t c, std::u16string_view o)
  {
    sv_Check(!o.empty() && m_b_Begun && !m_b_Ended);
    m_b_Content = true;
    m_o += c;
    m_o += o;
    m_o += u'\0';
  }
  bool m_b_Begun = false;
  bool m_b_Content = false;
  int m_i_Unit = 0;  // 0 outside a unit, 1 in its source, 2 in its target
};
}  // namespace convert_fuzz
