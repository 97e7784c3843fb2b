// The line-end filter (CRLFFilter.h).
#include "Convert/Events/CRLFFilter.h"

#include "Convert/Settings/SGMLSettings.h"

namespace Filter
{
// Sits in a chain of emitters and rewrites only the text events. The tag handler counts open
// preserve-space elements and the text handler consults that count, so events must arrive in
// document order. The pointers are stored as given, and both objects must outlive the filter.
CT_CRLFFilter::CT_CRLFFilter(CT_Convert_Emitter* pco_Next, int32_t i_Mode,
                             const CT_Convert_ReaderSettings* pcco_Settings)
  : m_pco_Next(pco_Next), m_i_Mode(i_Mode), m_pcco_Settings(pcco_Settings)
{
}

void CT_CRLFFilter::vv_BeginDocument(int32_t i_CodePage, bool b_Unicode)
{
  // An element left open in one document must not affect the next one sent through the same
  // filter.
  m_n_PreserveDepth = 0;
  m_pco_Next->vv_BeginDocument(i_CodePage, b_Unicode);
}

void CT_CRLFFilter::vv_Text(std::u16string_view o_Text)
{
  const bool b_Breaks = m_i_Mode == es_LineBreaks || m_n_PreserveDepth > 0;
  // Outside a preserve-space element a tab or form feed of the source is a
  // blank as the page renders it; passed on, it would be a tab stop.
  const bool b_Blanks = m_i_Mode == es_Blanks && m_n_PreserveDepth == 0;
  if (m_i_Mode == es_PassThrough || o_Text.find_first_of(b_Blanks ? u"\r\n\t\f" : u"\r\n") == std::u16string_view::npos)
  {
    m_pco_Next->vv_Text(o_Text);
    return;
  }
  m_o_Text.clear();
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    const char16_t c = o_Text[n];
    if (c != u'\r' && c != u'\n')
    {
      m_o_Text.push_back(b_Blanks && (c == u'\t' || c == u'\f') ? u' ' : c);
      continue;
    }
    // CR LF counts as one line end: "a\r\nb" gives one break, not two. The pair is joined only
    // within a single call.
    if (c == u'\r' && n + 1 < o_Text.size() && o_Text[n + 1] == u'\n')
      ++n;
    if (!b_Breaks)
    {
      m_o_Text.push_back(u' ');
      continue;
    }
    // Text gathered so far goes out before the break to keep document order; "a\n\nb" sends a, two
    // breaks, then b, with no empty text event.
    if (!m_o_Text.empty())
      m_pco_Next->vv_Text(m_o_Text);
    m_o_Text.clear();
    m_pco_Next->vv_LineBreak();
  }
  if (!m_o_Text.empty())
    m_pco_Next->vv_Text(m_o_Text);
}

void CT_CRLFFilter::vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind)
{
  if (m_pcco_Settings != nullptr && o_Tag.size() > 2 && o_Tag[0] == u'<')
  {
    const bool b_End = o_Tag[1] == u'/';
    size_t n = b_End ? 2 : 1;
    const size_t n_Name = n;
    while (n < o_Tag.size() && o_Tag[n] != u'>' && o_Tag[n] != u'/' && o_Tag[n] != u' ' && o_Tag[n] != u'\t' &&
           o_Tag[n] != u'\r' && o_Tag[n] != u'\n')
      ++n;
    // The size test above keeps this index valid. A tag such as "<pre/>" has no end tag to follow,
    // so it must not raise the depth.
    const bool b_Empty = o_Tag[o_Tag.size() - 2] == u'/';
    if (n > n_Name && !b_Empty &&
        m_pcco_Settings->eo_GetClass(o_Tag.substr(n_Name, n - n_Name)) == et_Convert_ElementClass::es_PreserveSpace)
    {
      // A stray end tag leaves the unsigned depth at 0 instead of wrapping it.
      if (!b_End)
        ++m_n_PreserveDepth;
      else if (m_n_PreserveDepth > 0)
        --m_n_PreserveDepth;
    }
  }
  m_pco_Next->vv_Tag(o_Tag, eo_Kind);
}
}  // namespace Filter
