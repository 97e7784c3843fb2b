/*
 * Checks a table of 104 currency rows by locale, by currency and by row index, and then the
 * expression built from its symbols. A lookup that finds no row answers with null, zero or
 * es_None. Several expectations depend on the order of the rows: which row answers for a currency,
 * what stands at the two ends, and how the expression begins.
 */
#include "Foundation/Lingua/Locale/Currency.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::u16string so_Text(const char16_t* qcuz)
{
  // Null is a possible answer of the lookups, and a string cannot be built from it. The marker
  // makes such an answer show up as a readable mismatch.
  return qcuz ? std::u16string(qcuz) : std::u16string(u"<null>");
}

size_t sn_Count(std::u16string_view o_Text, std::u16string_view o_Part)
{
  size_t n_Count = 0;
  // The search goes on one character after each hit, not after its end, so that hits sharing a bar
  // both count: "|CHF|CHF|" holds "|CHF|" twice.
  for (size_t n = o_Text.find(o_Part); n != std::u16string_view::npos; n = o_Text.find(o_Part, n + 1))
    ++n_Count;
  return n_Count;
}
}  // namespace

TEST(Currency, LooksUpRowsByLocaleAndByCurrency)
{
  EXPECT_EQ(so_Text(CT_Currency::sqcuz_GetLocalSymbol(0x0407)), u"DM");
  EXPECT_EQ(so_Text(CT_Currency::sqcuz_GetInternationalSymbol(0x0807)), u"CHF");
  EXPECT_EQ(CT_Currency::seo_GetCurrency(0x0407), CT_Currency::es_DEM);
  EXPECT_EQ(CT_Currency::seo_GetCurrency(0x0804), CT_Currency::es_CNY);
  EXPECT_EQ(so_Text(CT_Currency::sqcuz_GetLocalSymbol(0x0804)), u"\uFFE5");
  EXPECT_EQ(so_Text(CT_Currency::sqcuz_GetLocalSymbol(0x0401)), u"\u0631.\u0633.\u200F");
  for (unsigned n_Missing : {0x0000u, 0x0439u})
  {
    EXPECT_EQ(CT_Currency::sqcuz_GetLocalSymbol(n_Missing), nullptr);
    EXPECT_EQ(CT_Currency::sqcuz_GetInternationalSymbol(n_Missing), nullptr);
    EXPECT_EQ(CT_Currency::seo_GetCurrency(n_Missing), CT_Currency::es_None);
  }
  // The first row of a currency answers for it.
  EXPECT_EQ(CT_Currency::sn_GetLocale(CT_Currency::es_USD), 0x0409u);
  EXPECT_EQ(so_Text(CT_Currency::sqcuz_GetLocalSymbol(CT_Currency::es_USD)), u"$");
  EXPECT_EQ(CT_Currency::sn_GetLocale(CT_Currency::es_CHF), 0x0807u);
  EXPECT_EQ(CT_Currency::sn_GetLocale(CT_Currency::es_XEU), 0xFFFFFFFFu);
  EXPECT_EQ(so_Text(CT_Currency::sqcuz_GetInternationalSymbol(CT_Currency::es_ZAR)), u"ZAR");
  EXPECT_EQ(CT_Currency::sn_GetLocale(CT_Currency::es_None), 0u);
  EXPECT_EQ(CT_Currency::sqcuz_GetLocalSymbol(CT_Currency::es_None), nullptr);
}

TEST(Currency, RowsByIndex)
{
  ASSERT_EQ(CT_Currency::sn_NrCurrencies(), 104u);
  unsigned n_Locale = 1;
  const char16_t* qcuz_International = u"x";
  const char16_t* qcuz_Local = u"x";
  CT_Currency::sv_GetAt(104, &n_Locale, &qcuz_International, &qcuz_Local);
  EXPECT_EQ(n_Locale, 0x042Au);
  EXPECT_EQ(so_Text(qcuz_International), u"VND");
  EXPECT_EQ(so_Text(qcuz_Local), u"\u20AB");
  // An output that is not wanted may be null. Row 1 gives 0xFFFFFFFF as its locale, the same value
  // that es_XEU answers with.
  CT_Currency::sv_GetAt(1, &n_Locale, nullptr, &qcuz_Local);
  EXPECT_EQ(n_Locale, 0xFFFFFFFFu);
  EXPECT_EQ(so_Text(qcuz_Local), u"\u20AC");
  // Rows run from 1 to 104. Just outside, the outputs must be reset: on the call with 0 they still
  // hold what the earlier calls wrote.
  for (unsigned n_Index : {0u, 105u})
  {
    CT_Currency::sv_GetAt(n_Index, &n_Locale, &qcuz_International, &qcuz_Local);
    EXPECT_EQ(n_Locale, 0u);
    EXPECT_EQ(qcuz_International, nullptr);
    EXPECT_EQ(qcuz_Local, nullptr);
  }
  // Every locale stands in one row only.
  for (unsigned n = 1; n <= 104; ++n)
  {
    CT_Currency::sv_GetAt(n, &n_Locale, nullptr, nullptr);
    // Compares each pair once, 104 * 103 / 2 = 5356 in all. A locale standing in two rows would
    // make the lookup by locale depend on their order.
    for (unsigned n_Other = n + 1; n_Other <= 104; ++n_Other)
    {
      unsigned n_OtherLocale = 0;
      CT_Currency::sv_GetAt(n_Other, &n_OtherLocale, nullptr, nullptr);
      EXPECT_NE(n_Locale, n_OtherLocale) << "rows " << n << " and " << n_Other;
    }
  }
}

TEST(Currency, SymbolExpression)
{
  // The old text shows that the call replaces the contents even when there is nothing to write.
  CT_UString o_Pattern(u"old");
  CT_Currency::sv_GetSymbolsRX(&o_Pattern, false, false);
  EXPECT_EQ(o_Pattern, u"");

  CT_Currency::sv_GetSymbolsRX(&o_Pattern, true, true);
  // This is a view of o_Pattern's text, so it has to be read before the next call rewrites the
  // pattern.
  const std::u16string_view o_Both = o_Pattern.o_GetText();
  // Code and local symbol of a row stand side by side, as in USD and the escaped dollar. AUD, CAD
  // and NZD have no symbol after them, since the dollar is already written.
  EXPECT_EQ(o_Both.find(u"(XEU|\u20AC|USD|\\$|GBP|\u00A3|AUD|CAD|NZD|IEP|IR\u00A3|ZAR|R|J\\$|BZE|"), 0u);
  EXPECT_EQ(o_Both.back(), u')');
  // A code that is also a local symbol stands once per kind.
  EXPECT_EQ(sn_Count(o_Both, u"|CHF|"), 2u);
  EXPECT_EQ(sn_Count(o_Both, u"|SIT|"), 2u);

  CT_Currency::sv_GetSymbolsRX(&o_Pattern, true, false);
  const std::u16string_view o_Local = o_Pattern.o_GetText();
  EXPECT_EQ(o_Local.find(u"(\u20AC|\\$|\u00A3|IR\u00A3|R|J\\$|"), 0u);
  // Ten rows have the dollar sign; it is written once.
  EXPECT_EQ(sn_Count(o_Local, u"|\\$|"), 1u);
  EXPECT_EQ(sn_Count(o_Local, u"|SFr\\.|"), 1u);
  EXPECT_EQ(sn_Count(o_Local, u"USD"), 0u);
}
