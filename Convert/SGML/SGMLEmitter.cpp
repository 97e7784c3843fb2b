// The markup writer (SGMLEmitter.h).
#include "Convert/SGML/SGMLEmitter.h"

#include "Convert/SGML/EncodingNames.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"

CT_SGMLEmitter::CT_SGMLEmitter(CT_Output* pco_Output, const CT_Convert_ReaderSettings* pcco_Settings,
                               int32_t i_CodePage)
  : m_pco_Output(pco_Output)
{
  const uint32_t n_Page = i_CodePage == si_Unicode ? CT_CodePage::sn_Utf8
                          : i_CodePage == 0        ? pcco_Settings->n_GetCodePage(CT_Convert_ReaderSettings::es_Write)
                                                   : static_cast<uint32_t>(i_CodePage);
  m_n_CodePage = CT_CodePage::sn_Resolve(n_Page);
}

void CT_SGMLEmitter::vv_BeginDocument(int32_t, bool)
{
  m_b_InSource = false;
}

void CT_SGMLEmitter::v_Write(std::u16string_view o_Text, bool b_Escape)
{
  if (m_b_InSource || CT_ErrorManager::spco_ErrorManager->b_IsPending())
    return;
  m_o_Bytes.clear();
  // ASCII goes straight; any other character is encoded alone, so that
  // one the page lacks becomes a reference and nothing else does.
  for (size_t n = 0; n < o_Text.size();)
  {
    const char16_t c = o_Text[n];
    const size_t n_Units =
      c >= 0xD800 && c <= 0xDBFF && n + 1 < o_Text.size() && o_Text[n + 1] >= 0xDC00 && o_Text[n + 1] <= 0xDFFF ? 2 : 1;
    if (b_Escape && (c == u'&' || c == u'<'))
      m_o_Bytes += c == u'&' ? "&amp;" : "&lt;";
    else if (c < 0x80)
      m_o_Bytes.push_back(static_cast<char>(c));
    else
    {
      const size_t n_Before = m_o_Bytes.size();
      bool b_Lacks = false;
      if (!CT_CodePage::sb_FromUnicode(m_n_CodePage, o_Text.data() + n, n_Units, m_o_Bytes, &b_Lacks))
      {
        QLX_ADD_LOCATION();
        return;
      }
      if (b_Lacks)
      {
        m_o_Bytes.resize(n_Before);
        const uint32_t n_Code = n_Units == 2 ? 0x10000 + ((c - 0xD800u) << 10) + (o_Text[n + 1] - 0xDC00u) : c;
        m_o_Bytes += "&#" + std::to_string(n_Code) + ";";
      }
    }
    n += n_Units;
  }
  m_pco_Output->vv_Append(m_o_Bytes.data(), m_o_Bytes.size());
}

void CT_SGMLEmitter::vv_Text(std::u16string_view o_Text)
{
  v_Write(o_Text, true);
}

void CT_SGMLEmitter::vv_Tag(std::u16string_view o_Tag, et_TagKind)
{
  // A page written in another encoding than it declared would be read
  // as garbage: the declaration follows the bytes, or, where it declares
  // a narrower page than the one written (ISO-8859-1 for windows-1252),
  // the bytes follow the declaration from here on.
  uint32_t n_Declared = 0;
  const std::u16string o_Written = so_Convert_DeclareEncoding(o_Tag, m_n_CodePage, &n_Declared);
  if (n_Declared != 0)
    m_n_CodePage = n_Declared;
  v_Write(o_Written, false);
}

void CT_SGMLEmitter::vv_LineBreak()
{
  v_Write(u"\n", false);
}

void CT_SGMLEmitter::vv_EndParagraph() {}

void CT_SGMLEmitter::vv_BeginUnit()
{
  m_b_InSource = true;
}

void CT_SGMLEmitter::vv_UnitTarget(uint32_t)
{
  m_b_InSource = false;
}

void CT_SGMLEmitter::vv_EndUnit()
{
  m_b_InSource = false;
}

void CT_SGMLEmitter::vv_EndDocument() {}
