// The tool sets' tokenizers on the gettext catalogs installed under
// /usr/share/locale (those of the pinned list, sao_PinnedCatalogs), one
// test per language so that CTest runs them side by
// side: the translations of German, French, Spanish, Japanese and Chinese
// (zh_CN), and the English sources (the msgids of the German catalogs).
// Tokens cover the input; no printf placeholder is read as money, and the
// shares of placeholders cut into pieces and of UNKNOWN tokens are reported
// and stay under a ceiling. The test reads what is installed: it needs a floor
// of messages, never an exact count, and skips where msgunfmt or the
// catalogs are missing.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Foundation/Lingua/tests/TokenizerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct st_Language
{
  const char* qccz_Folder;  // under /usr/share/locale
  et_CatalogPart eo_Part;
  unsigned n_LanguageID;
  double r_MaxUnknown;  // the largest share of UNKNOWN tokens accepted
};

// The end of a printf placeholder starting at n (a '%' not doubled), in
// the forms the tokenizer rules know: %[n$][flags][width][.precision]
// [length]conversion; 0 when there is none.
size_t sn_PlaceholderEnd(std::u16string_view o, size_t n)
{
  auto b_Digit = [&](size_t k) { return k < o.size() && o[k] >= u'0' && o[k] <= u'9'; };
  size_t k = n + 1;
  if (k < o.size() && o[k] >= u'1' && o[k] <= u'9')
  {
    size_t m = k;
    while (b_Digit(m))
      ++m;
    if (m < o.size() && o[m] == u'$')
      k = m + 1;
  }
  while (k < o.size() && std::u16string_view(u"-+#0'").find(o[k]) != std::u16string_view::npos)
    ++k;
  if (k < o.size() && o[k] == u'*')
    ++k;
  else
    while (b_Digit(k))
      ++k;
  if (k + 1 < o.size() && o[k] == u'.' && (b_Digit(k + 1) || o[k + 1] == u'*'))
  {
    k += 2;
    while (b_Digit(k))
      ++k;
  }
  for (const std::u16string_view o_Length : {u"hh", u"ll", u"h", u"l", u"L", u"q", u"j", u"z", u"t"})
    if (o.substr(k, o_Length.size()) == o_Length)
    {
      k += o_Length.size();
      break;
    }
  if (k < o.size() && std::u16string_view(u"diouxXeEfFgGaAcspn").find(o[k]) != std::u16string_view::npos)
    return k + 1;
  return 0;
}

struct st_PlaceholderCount
{
  size_t n_Found = 0;  // placeholders in the texts
  size_t n_Cut = 0;    // not one PLACEHOLDER token
  size_t n_Money = 0;  // inside a MONEY token ("%1$s" read as "1$")
};

// Checks every placeholder of the text that starts a word against the
// tokens; returns the first one that is not one PLACEHOLDER token.
std::u16string so_CheckPlaceholders(std::u16string_view o_Text, const CT_TokenArray& o_Tokens,
                                    st_PlaceholderCount* pso_Count)
{
  std::u16string o_First;
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    if (o_Text[n] != u'%')
      continue;
    if (n + 1 < o_Text.size() && o_Text[n + 1] == u'%')
    {
      ++n;
      continue;
    }
    const size_t n_End = sn_PlaceholderEnd(o_Text, n);
    if (n_End == 0 || (n > 0 && CT_CharProperties::sb_IsAlDig(o_Text[n - 1])))
      continue;
    ++pso_Count->n_Found;
    bool b_Whole = false;
    for (unsigned k = 1; k <= o_Tokens.n_GetCount(); ++k)
    {
      const CT_Token* pcco = o_Tokens.pcco_GetAt(k);
      const auto* pcco_From = static_cast<const CT_StringTokenStreamPosition*>(pcco->vpcco_GetFrom());
      const auto* pcco_Into = static_cast<const CT_StringTokenStreamPosition*>(pcco->vpcco_GetInto());
      if (!pcco_From || !pcco_Into || pcco_Into->n_Get() < n || pcco_From->n_Get() >= n_End)
        continue;
      const char16_t* qcuz_Class = pcco->qcuz_GetClass();
      b_Whole = b_Whole || (pcco_From->n_Get() == n && pcco_Into->n_Get() + 1 == n_End && qcuz_Class &&
                            std::u16string_view(qcuz_Class) == u"PLACEHOLDER");
      pso_Count->n_Money += pcco->eo_GetType() == CT_Token::es_Money ? 1 : 0;
    }
    if (!b_Whole)
    {
      ++pso_Count->n_Cut;
      if (o_First.empty())
        o_First = o_Text.substr(n, n_End - n);
    }
  }
  return o_First;
}

class InstalledCatalogs : public ::testing::TestWithParam<st_Language>
{
};
}  // namespace

TEST_P(InstalledCatalogs, AreCoveredWithPlaceholdersWhole)
{
  const st_Language& o_Language = GetParam();
  if (std::system("msgunfmt --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "msgunfmt is not installed";
  std::vector<std::u16string> ao_Texts;
  sn_ReadInstalledCatalogs(o_Language.qccz_Folder, &ao_Texts, o_Language.eo_Part);
  if (ao_Texts.empty())
    GTEST_SKIP() << "no catalogs of " << o_Language.qccz_Folder << " are installed";
  // A language with catalogs at all has a good many messages.
  EXPECT_GE(ao_Texts.size(), 1000u);

  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(o_Language.n_LanguageID);
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
  pco_Manager->v_Fire(pco_Tools);
  CT_TokenArray o_Tokens;
  CT_StringTokenStream o_Stream;
  size_t n_Tokens = 0;
  size_t n_Unknown = 0;
  size_t n_Uncovered = 0;
  st_PlaceholderCount so_Placeholders;
  for (const std::u16string& o_Text : ao_Texts)
  {
    const CT_UString o_String(o_Text);
    o_Stream.v_Set(&o_String);
    po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
    n_Tokens += o_Tokens.n_GetCount();
    for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
      n_Unknown += o_Tokens.pcco_GetAt(n)->eo_GetType() == CT_Token::es_Unknown ? 1 : 0;
    const std::string o_Coverage = so_CheckCoverage(o_Text, &o_Tokens);
    if (!o_Coverage.empty() && ++n_Uncovered <= 5)
      ADD_FAILURE() << o_Coverage << " in: " << CT_CString(o_String, 65001).o_GetText();
    const size_t n_Money = so_Placeholders.n_Money;
    const std::u16string o_Cut = so_CheckPlaceholders(o_Text, o_Tokens, &so_Placeholders);
    if (so_Placeholders.n_Money > n_Money)
      ADD_FAILURE() << "placeholder read as money in: " << CT_CString(o_String, 65001).o_GetText();
  }
  const double r_Unknown = n_Tokens ? static_cast<double>(n_Unknown) / static_cast<double>(n_Tokens) : 0.0;
  const double r_Cut = so_Placeholders.n_Found
                         ? static_cast<double>(so_Placeholders.n_Cut) / static_cast<double>(so_Placeholders.n_Found)
                         : 0.0;
  RecordProperty("unknown_share_percent", std::to_string(100.0 * r_Unknown));
  RecordProperty("cut_placeholder_percent", std::to_string(100.0 * r_Cut));
  std::printf("%s: %zu messages, %zu tokens, %.2f %% UNKNOWN; %zu placeholders, %.2f %% cut\n", o_Language.qccz_Folder,
              ao_Texts.size(), n_Tokens, 100.0 * r_Unknown, so_Placeholders.n_Found, 100.0 * r_Cut);
  EXPECT_EQ(n_Uncovered, 0u);
  EXPECT_EQ(so_Placeholders.n_Money, 0u);
  EXPECT_LE(r_Unknown, o_Language.r_MaxUnknown);
  // Placeholders that start a word, alone or glued to marks ("%s"(%s),
  // e=%ld), are whole; what is left are forms the rules do not know.
  EXPECT_LE(r_Cut, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Languages, InstalledCatalogs,
                         ::testing::Values(st_Language{"de", ek_Originals, 0x0409, 0.05},
                                           st_Language{"de", ek_Translations, 0x0407, 0.05},
                                           st_Language{"fr", ek_Translations, 0x040C, 0.05},
                                           st_Language{"es", ek_Translations, 0x0C0A, 0.05},
                                           st_Language{"ja", ek_Translations, 0x0411, 0.05},
                                           st_Language{"zh_CN", ek_Translations, 0x0804, 0.05}),
                         [](const ::testing::TestParamInfo<st_Language>& o_Info) {
                           return std::string(o_Info.param.eo_Part == ek_Originals ? "en" : o_Info.param.qccz_Folder);
                         });
