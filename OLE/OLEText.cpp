#include "OLE/OLEText.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/TMSetup.h"

#include <cstring>

unsigned sn_LanguageIdOf(const st_TMLanguage& rcso_Language)
{
  return CT_Language::sn_MakeLanguageID(rcso_Language.n_Primary, rcso_Language.n_Sub);
}

uint32_t sn_CodePageOf(const st_TMLanguage& rcso_Language)
{
  return CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_LocaleInfo::sn_MakeLocaleID(sn_LanguageIdOf(rcso_Language), 0));
}

CT_CString so_ToRtfBytes(std::u16string_view o_Text, uint32_t n_CodePage, bool b_Escape)
{
  std::string o_Bytes;
  o_Bytes.reserve(o_Text.size());
  for (size_t n = 0; n < o_Text.size();)
  {
    const char16_t u = o_Text[n];
    if (b_Escape && (u == u'\\' || u == u'{' || u == u'}'))
    {
      o_Bytes += '\\';
      o_Bytes += static_cast<char>(u);
      ++n;
      continue;
    }
    // A surrogate pair is converted (or written as \u) as one character.
    const size_t n_Units =
      (u >= 0xD800 && u < 0xDC00 && n + 1 < o_Text.size() && o_Text[n + 1] >= 0xDC00 && o_Text[n + 1] < 0xE000) ? 2 : 1;
    std::string o_Char;
    bool b_Default = false;
    // One character per call, so b_Default speaks for this character alone and its neighbours stay
    // plain bytes.
    CT_CodePage::sb_FromUnicode(n_CodePage, o_Text.data() + n, n_Units, o_Char, &b_Default);
    if (!b_Default && !o_Char.empty())
      o_Bytes += o_Char;
    else
      for (size_t k = 0; k < n_Units; ++k)
        o_Bytes += "\\u" + std::to_string(static_cast<int16_t>(o_Text[n + k])) + "?";
    n += n_Units;
  }
  return CT_CString(o_Bytes, n_CodePage);
}

std::u16string so_FromStored(const char* qccz_Bytes, uint32_t n_CodePage)
{
  std::u16string o;
  if (qccz_Bytes != nullptr)
    CT_CodePage::sb_ToUnicode(n_CodePage, qccz_Bytes, std::strlen(qccz_Bytes), o);
  // Decoded after the conversion: a trail byte of a double-byte page may be
  // a backslash, a converted character never is.
  std::u16string o_Out;
  o_Out.reserve(o.size());
  for (size_t n = 0; n < o.size();)
  {
    if (o[n] != u'\\' || n + 1 >= o.size())
    {
      o_Out += o[n++];
      continue;
    }
    if (o[n + 1] != u'u')
    {
      o_Out.append(o, n, 2);  // an escape of its own ("\\" included)
      n += 2;
      continue;
    }
    size_t k = n + 2;
    const bool b_Negative = k < o.size() && o[k] == u'-';
    if (b_Negative)
      ++k;
    int32_t i_Value = 0;
    const size_t n_Digits = k;
    // Six digits at most keep the value below 1000000, so it cannot overflow.
    while (k < o.size() && o[k] >= u'0' && o[k] <= u'9' && k - n_Digits < 6)
      i_Value = i_Value * 10 + (o[k++] - u'0');
    if (k == n_Digits)
    {
      o_Out.append(o, n, 2);  // a control word such as \ul
      n += 2;
      continue;
    }
    // This space only ends the control word and is not the fallback.
    if (k < o.size() && o[k] == u' ')
      ++k;
    // The cast wraps modulo 65536: -10179 gives 55357, which is D83D again.
    o_Out += static_cast<char16_t>(static_cast<uint16_t>(b_Negative ? -i_Value : i_Value));
    // The one fallback character.
    if (k + 3 < o.size() && o[k] == u'\\' && o[k + 1] == u'\'')
      k += 4;
    else if (k < o.size() && o[k] != u'\\' && o[k] != u'{' && o[k] != u'}')
      ++k;
    n = k;
  }
  return o_Out;
}
