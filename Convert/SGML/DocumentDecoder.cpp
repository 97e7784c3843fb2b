// The decoding of markup documents (DocumentDecoder.h).
#include "Convert/SGML/DocumentDecoder.h"

#include "Convert/Events/Emitter.h"
#include "Convert/SGML/EncodingNames.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <iterator>

namespace
{
char sc_Lower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The part of the document the charset prescan reads, lower-cased.
std::string so_PrescanHead(std::string_view o_Bytes)
{
  // Both marks are sought in lower case, which is why the whole text is folded first. The fold
  // changes ASCII letters one for one, so offsets stay those of the document.
  constexpr size_t n_Prescan = 1024;
  std::string o_Head(o_Bytes);
  std::transform(o_Head.begin(), o_Head.end(), o_Head.begin(), sc_Lower);
  // A missing mark gives npos, the largest size_t, so the minimum is the first mark present. A
  // head ending at 3000 gives a window of 3000 bytes, one ending at 200 still gives 1024, and with
  // neither mark it is 1024.
  const size_t n_HeadEnd = std::min(o_Head.find("</head"), o_Head.find("<body"));
  o_Head.resize(std::min(o_Head.size(), n_HeadEnd == std::string::npos ? n_Prescan : std::max(n_Prescan, n_HeadEnd)));
  return o_Head;
}

// The encoding an 8-bit document declares (see the header); empty: none.
std::string so_DeclaredEncoding(std::string_view o_Bytes)
{
  const std::string o_Head = so_PrescanHead(o_Bytes);
  size_t n = std::string::npos;
  // From here n is the offset of the '=' before the name, npos while none is found. An "encoding"
  // after the first "?>" is outside the declaration, and the charset search below still runs.
  if (o_Head.rfind("<?xml", 0) == 0)
  {
    const size_t n_End = o_Head.find("?>");
    const size_t n_Enc = o_Head.find("encoding", 0);
    if (n_Enc != std::string::npos && n_Enc < n_End)
      n = o_Head.find('=', n_Enc);
  }
  // A "charset" without '=' after it is passed over and the search resumes behind it. At the end
  // of the head n_At becomes npos, the next find fails and the loop ends.
  for (size_t n_At = 0; n == std::string::npos && (n_At = o_Head.find("charset", n_At)) != std::string::npos;)
  {
    n_At = o_Head.find_first_not_of(" \t\r\n", n_At + 7);
    if (n_At != std::string::npos && o_Head[n_At] == '=')
      n = n_At;
  }
  if (n == std::string::npos)
    return {};
  n = o_Head.find_first_not_of(" \t\r\n\"'", n + 1);
  if (n == std::string::npos)
    return {};
  const size_t n_End = o_Head.find_first_of(" \t\r\n\"';>/?", n);
  return o_Head.substr(n, n_End == std::string::npos ? std::string::npos : n_End - n);
}

// An odd last byte is dropped. With b_Big the bytes 20 AC give U+20AC, without it AC 20 do.
void sv_DecodeUtf16(std::string_view o_Bytes, bool b_Big, std::u16string* po)
{
  std::u16string& ro = *po;
  for (size_t n = 0; n + 1 < o_Bytes.size(); n += 2)
  {
    const uint8_t b0 = static_cast<uint8_t>(o_Bytes[n]), b1 = static_cast<uint8_t>(o_Bytes[n + 1]);
    ro.push_back(static_cast<char16_t>(b_Big ? b0 << 8 | b1 : b1 << 8 | b0));
  }
  for (size_t n = 0; n < ro.size(); ++n)
  {
    const bool b_High = ro[n] >= 0xD800 && ro[n] <= 0xDBFF;
    const bool b_Low = ro[n] >= 0xDC00 && ro[n] <= 0xDFFF;
    // The extra step passes over the low half of a pair, which the next turn would otherwise take
    // for a lone surrogate.
    if (b_High && n + 1 < ro.size() && ro[n + 1] >= 0xDC00 && ro[n + 1] <= 0xDFFF)
      ++n;
    else if (b_High || b_Low)
      ro[n] = 0xFFFD;
  }
}
}  // namespace

void sv_Convert_DecodeDocument(std::string_view o_Bytes, const CT_Convert_ReaderSettings& ro_Settings, bool b_XML,
                               st_Convert_DecodedDocument* pso)
{
  pso->o_Text.clear();
  pso->b_Unicode = true;
  pso->i_CodePage = CT_Convert_Emitter::si_Unicode;
  // The mark is cut off before decoding, or it would enter the text as U+FEFF. The values set
  // above already describe this case and the UTF-16 one.
  if (o_Bytes.substr(0, 3) == "\xEF\xBB\xBF")
    CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o_Bytes.data() + 3, o_Bytes.size() - 3, pso->o_Text);
  else if (o_Bytes.substr(0, 2) == "\xFF\xFE" || o_Bytes.substr(0, 2) == "\xFE\xFF")
    sv_DecodeUtf16(o_Bytes.substr(2), o_Bytes[0] == '\xFE', &pso->o_Text);
  else
  {
    const std::string o_Declared = so_DeclaredEncoding(o_Bytes);
    uint32_t n_Page = o_Declared.empty() ? (b_XML ? CT_CodePage::sn_Utf8
                                                  : ro_Settings.n_GetCodePage(CT_Convert_ReaderSettings::es_Document))
                                         : sn_Convert_CodePageOfName(o_Declared);
    // A declared name the table lacks, such as utf-16, gives page 0 and ends up here.
    if (!o_Declared.empty() && (n_Page == 0 || !CT_CodePage::sb_IsSupported(n_Page)))
      n_Page = ro_Settings.n_GetCodePage(CT_Convert_ReaderSettings::es_Fallback);
    n_Page = CT_CodePage::sn_Resolve(n_Page);
    if (!CT_CodePage::sb_IsSupported(n_Page))
      n_Page = CT_CodePage::sn_Resolve(CT_CodePage::sn_AnsiCodePage);
    CT_CodePage::sb_ToUnicode(n_Page, o_Bytes.data(), o_Bytes.size(), pso->o_Text);
    // Set from the page finally used, after all replacements, so the caller learns how the bytes
    // were read and not what was declared.
    pso->b_Unicode = n_Page == CT_CodePage::sn_Utf8;
    pso->i_CodePage = pso->b_Unicode ? CT_Convert_Emitter::si_Unicode : static_cast<int32_t>(n_Page);
  }
}
