// Fuzz target for the formatted tokens' reading of value texts.
//
// A rule file may attach any transducer to a date, time, number, measure or
// money type, so a token must cope with any value text and any surface.
// The first byte picks the token class (low three bits) and the locale
// (high bits); the rest is split at the first 0xFF into surface and value
// text, each byte a character of a small alphabet of digits, separators,
// signs, field symbols, unit and currency letters. A valid number must have
// a canonical value ("-"? digits ("." digits)?), every token must be
// similar to itself, and writing it for each locale must not fail.
#include "FuzzSupport.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr std::u16string_view so_Alphabet =
  u"0123456789.,' -+\u2212\u2013\u00A0\u2019dMyhHmstgLeEnNkKcgVl%\u00B0C#$DF:/'a";
constexpr unsigned san_Locales[] = {0x0409, 0x0407, 0x040C, 0x0807, 0x0411, 0x0401, 0x7777, 0};

std::u16string so_Decode(const uint8_t* pn_Data, size_t n_Size)
{
  std::u16string o_Text;
  for (size_t n = 0; n < n_Size; ++n)
    o_Text += so_Alphabet[pn_Data[n] % so_Alphabet.size()];
  return o_Text;
}

bool sb_IsCanonical(std::u16string_view o_Value)
{
  size_t n = o_Value.starts_with(u'-') ? 1 : 0;
  const size_t n_Digits = n;
  while (n < o_Value.size() && o_Value[n] >= u'0' && o_Value[n] <= u'9')
    ++n;
  if (n == n_Digits)
    return false;
  if (n == o_Value.size())
    return true;
  if (o_Value[n++] != u'.' || n == o_Value.size())
    return false;
  while (n < o_Value.size() && o_Value[n] >= u'0' && o_Value[n] <= u'9')
    ++n;
  return n == o_Value.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pn_Data, size_t n_Size)
{
  if (n_Size < 1 || n_Size > 512)
    return 0;
  const unsigned n_Kind = pn_Data[0] % 5;
  const unsigned n_Locale = san_Locales[(pn_Data[0] >> 3) % 8];
  size_t n_Split = 1;
  while (n_Split < n_Size && pn_Data[n_Split] != 0xFF)
    ++n_Split;
  const CT_UString o_Surface(so_Decode(pn_Data + 1, n_Split - 1));
  const CT_UString o_Value(n_Split < n_Size ? so_Decode(pn_Data + n_Split + 1, n_Size - n_Split - 1)
                                            : std::u16string(o_Surface.o_GetText()));
  std::unique_ptr<CT_FormattedToken> po_Token;
  switch (n_Kind)
  {
  case 0:
    po_Token.reset(new CT_DateToken(&o_Surface, nullptr, nullptr));
    break;
  case 1:
    po_Token.reset(new CT_TimeToken(&o_Surface, nullptr, nullptr));
    break;
  case 2:
    po_Token.reset(new CT_NumericToken(&o_Surface, nullptr, nullptr));
    break;
  case 3:
    po_Token.reset(new CT_MeasureToken(&o_Surface, nullptr, nullptr));
    break;
  default:
    po_Token.reset(new CT_MoneyToken(&o_Surface, nullptr, nullptr));
    break;
  }
  po_Token->vv_SetValue(&o_Value, n_Locale);
  sv_Check(po_Token->vb_IsSimilar(po_Token.get()));
  if (const auto* pcco_Number =
        static_cast<const CT_NumericToken*>(po_Token->vpv_IsKindOf(CT_NumericToken::spcco_GetType())))
  {
    sv_Check(!pcco_Number->b_IsValid() || sb_IsCanonical(pcco_Number->pcco_GetCanonicalValue()->o_GetText()));
    for (unsigned n_Target : san_Locales)
    {
      CT_UString o_Out;
      pcco_Number->vv_Format(n_Target, u'\u2019', u',', &o_Out);
      sv_Check(pcco_Number->b_IsValid() || o_Out == o_Surface.o_GetText());
    }
    if (const auto* pcco_Measure =
          static_cast<const CT_MeasureToken*>(po_Token->vpv_IsKindOf(CT_MeasureToken::spcco_GetType())))
    {
      CT_UString o_Out;
      pcco_Measure->v_FormatToSystem(0x0409, u',', u'.', CT_PhysicalUnit::es_British, &o_Out);
      pcco_Measure->v_FormatKeepUnit(0x0407, 0, 0, &o_Out);
    }
  }
  return 0;
}
