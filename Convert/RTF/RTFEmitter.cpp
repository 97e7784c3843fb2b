// The working-RTF writer (RTFEmitter.h).
#include "Convert/RTF/RTFEmitter.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Read/Defaults.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cstdio>

namespace
{
// The styles' numbers and formatting in the default style sheet.
constexpr const char* sqccz_ExternalGroup = "{\\cs5\\f1\\cf15\\lang1024 ";
constexpr const char* sqccz_InternalGroup = "{\\cs6\\f1\\cf6\\lang1024 ";
// The leading line end is not text in RTF, so it only breaks the file into lines. The group stays
// open here; v_Marker adds the marker and the closing brace.
constexpr const char* sqccz_MarkGroup = "\r\n{\\plain\\cs1\\v\\f1\\fs24\\sub\\cf12 ";

// The font character set of a code page.
int si_Charset(uint32_t n_CodePage)
{
  // A page that is not listed, such as 1252, gets character set 0; 1251 gets 204.
  static const struct
  {
    uint32_t n_Page;
    int i_Charset;
  } aso[] = {{1250, 238}, {1251, 204}, {1253, 161}, {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186},
             {1258, 163}, {874, 222},  {932, 128},  {936, 134},  {949, 129},  {950, 136}};
  for (const auto& ro : aso)
    if (ro.n_Page == n_CodePage)
      return ro.i_Charset;
  return 0;
}

void sv_Hex(std::string* po, uint8_t b)
{
  // The byte 0xE9 becomes \'e9: the high four bits pick the first digit, the low four the second.
  static const char sac[] = "0123456789abcdef";
  *po += "\\'";
  po->push_back(sac[b >> 4]);
  po->push_back(sac[b & 15]);
}
}  // namespace

CT_RTFEmitter::CT_RTFEmitter(CT_Output* pco_Output, int32_t n_Header, int32_t n_HideSource, int32_t n_CodePage)
  : m_pco_Output(pco_Output), m_b_Header(n_Header != 0), m_b_HideSource(n_HideSource != 0),
    m_b_CodePageBytes(n_CodePage != 0)
{
}

void CT_RTFEmitter::v_Append(std::string_view o_Bytes)
{
  // Once an error is pending nothing more is written, so the event methods need no checks of their
  // own.
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    m_pco_Output->vv_Append(o_Bytes.data(), o_Bytes.size());
}

void CT_RTFEmitter::vv_BeginDocument(int32_t i_CodePage, bool)
{
  // The page is settled even when no header is written, because v_Escape encodes with it. UTF-8
  // and unsupported pages give 1252.
  uint32_t n_Page = i_CodePage == si_Unicode ? CT_CodePage::sn_AnsiCodePage : static_cast<uint32_t>(i_CodePage);
  n_Page = CT_CodePage::sn_Resolve(n_Page);
  m_n_CodePage = CT_CodePage::sb_IsSupported(n_Page) && n_Page != CT_CodePage::sn_Utf8 ? n_Page : 1252;
  if (!m_b_Header)
    return;
  // The default font table with the text's font put first.
  std::string o_Fonts = CT_TextActors::sacz_DefaultFontTable;
  const std::string o_Text =
    "{\\f0\\froman\\fcharset" + std::to_string(si_Charset(m_n_CodePage)) + "\\fprq2 Times New Roman;}";
  // The search starts at 1 to pass the table's own opening brace, so the new entry lands before
  // the first font.
  o_Fonts.insert(o_Fonts.find('{', 1), o_Text);
  v_Append("{\\rtf1\\ansi\\ansicpg" + std::to_string(m_n_CodePage) + "\\deff0\\uc1" + o_Fonts + "\r\n" +
           CT_RTF_Defaults::sqccz_GetColorTable() + "\r\n" + CT_TextActors::sacz_DefaultStyleSheet +
           "\r\n\\pard\\plain ");
}

void CT_RTFEmitter::v_Escape(std::u16string_view o_Text)
{
  m_o_Bytes.clear();
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    const char16_t c = o_Text[n];
    if (c == u'\\' || c == u'{' || c == u'}')
    {
      m_o_Bytes.push_back('\\');
      m_o_Bytes.push_back(static_cast<char>(c));
    }
    else if (c == u'\t')
      m_o_Bytes += "\\tab ";
    else if (c < 0x20)
      sv_Hex(&m_o_Bytes, static_cast<uint8_t>(c));
    else if (c < 0x80)
      m_o_Bytes.push_back(static_cast<char>(c));
    else
    {
      std::string o_Encoded;
      bool b_Lacks = true;
      const bool b_Surrogate = c >= 0xD800 && c <= 0xDFFF;
      if (m_b_CodePageBytes && !b_Surrogate)
        CT_CodePage::sb_FromUnicode(m_n_CodePage, &c, 1, o_Encoded, &b_Lacks);
      // A double-byte page can give two bytes for one character, each written as its own \'hh.
      if (!b_Lacks)
        for (char b : o_Encoded)
          sv_Hex(&m_o_Bytes, static_cast<uint8_t>(b));
      else
        m_o_Bytes += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
  }
  v_Append(m_o_Bytes);
}

void CT_RTFEmitter::vv_Text(std::u16string_view o_Text)
{
  v_Escape(o_Text);
}

void CT_RTFEmitter::vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind)
{
  v_Append(eo_Kind == es_External ? sqccz_ExternalGroup : sqccz_InternalGroup);
  v_Escape(o_Tag);
  v_Append("}");
}

void CT_RTFEmitter::vv_LineBreak()
{
  // The space ends the control word and is not text; without it, following letters would join the
  // word.
  v_Append("\\line ");
}

void CT_RTFEmitter::vv_EndParagraph()
{
  v_Append("\\par\r\n");
}

void CT_RTFEmitter::v_Marker(const std::string& o_Marker)
{
  // The marker goes out unescaped, so callers must write its braces as \{ and \}.
  v_Append(sqccz_MarkGroup + o_Marker + "}");
}

void CT_RTFEmitter::vv_BeginUnit()
{
  v_Marker("\\{0>");
  // This hidden group is closed by vv_UnitTarget; a unit without that call would leave the braces
  // unbalanced.
  if (m_b_HideSource)
    v_Append("{\\v ");
}

void CT_RTFEmitter::vv_UnitTarget(uint32_t n_Value)
{
  if (m_b_HideSource)
    v_Append("}");
  // A value of 87 reads back as <}87{>.
  v_Marker("<\\}" + std::to_string(n_Value) + "\\{>");
}

void CT_RTFEmitter::vv_EndUnit()
{
  v_Marker("<0\\}");
}

void CT_RTFEmitter::vv_EndDocument()
{
  // Closes the group that vv_BeginDocument opened under the same switch.
  if (m_b_Header)
    v_Append("}\r\n");
}
