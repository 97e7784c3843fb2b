// Recall of the sentence matrix's find on real text: the messages of the
// installed catalogs are stored, then sentences edited by one word (English)
// or one character (Japanese) must find their original among the first five
// hits of the engine's usual query (Dice scores, threshold 56, 10 hits), and
// every stored sentence finds itself at 100. Skipped when too few catalogs
// are installed.
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Hit = CT_DatabaseMatrix::st_MatrixHit;
constexpr unsigned sn_Queries = 500;

// Messages as single-line sentences, trimmed, without repeats, in the
// order read. Messages of catalogs that did not decode (replacement
// characters) are left out.
std::vector<std::u16string> sao_Sentences(const char* qccz_Locale, et_CatalogPart eo_Part)
{
  std::vector<std::u16string> ao_Texts;
  sn_ReadInstalledCatalogs(qccz_Locale, &ao_Texts, eo_Part);
  std::set<std::u16string> ao_Seen;
  std::vector<std::u16string> ao_Out;
  for (std::u16string o : ao_Texts)
  {
    for (char16_t& u : o)
      if (u == u'\n' || u == u'\t' || u == u'\r')
        u = u' ';
    const size_t n_First = o.find_first_not_of(u' ');
    if (n_First == std::u16string::npos || o.find(u'\uFFFD') != std::u16string::npos)
      continue;
    o = o.substr(n_First, o.find_last_not_of(u' ') - n_First + 1);
    if (ao_Seen.insert(o).second)
      ao_Out.push_back(std::move(o));
  }
  return ao_Out;
}

std::vector<std::u16string> sao_Words(const std::u16string& o)
{
  std::vector<std::u16string> ao;
  size_t n = 0;
  while (n < o.size())
  {
    const size_t n_End = std::min(o.find(u' ', n), o.size());
    if (n_End > n)
      ao.push_back(o.substr(n, n_End - n));
    n = n_End + 1;
  }
  return ao;
}

// A word: an item with a letter (placeholders and numbers are not words).
bool sb_IsWord(const std::u16string& o)
{
  return std::any_of(o.begin(), o.end(), [](char16_t u) { return (u | 0x20) >= u'a' && (u | 0x20) <= u'z'; });
}

std::vector<size_t> san_WordPositions(const std::vector<std::u16string>& ao_Items)
{
  std::vector<size_t> an;
  for (size_t n = 0; n < ao_Items.size(); ++n)
    if (sb_IsWord(ao_Items[n]))
      an.push_back(n);
  return an;
}

std::u16string so_Join(const std::vector<std::u16string>& ao)
{
  std::u16string o;
  for (const std::u16string& o_Word : ao)
    o += (o.empty() ? u"" : u" ") + o_Word;
  return o;
}

class SentenceMatrixRecall : public FileTestFolder
{
protected:
  // Stores every sentence (reference = its index), then runs the queries
  // made by f_Edit from the chosen sentences. Returns the share of edited
  // queries whose original is among the first five hits.
  double Recall(CT_Language::et_Primary eo_Language, const std::vector<std::u16string>& ao_Sentences,
                const std::vector<size_t>& an_Chosen, const std::function<std::u16string(size_t)>& f_Edit)
  {
    const CT_WinFile o_Name(o_Path("tm.tmq").c_str());
    CT_SentenceMatrix o(&o_Name);
    o.vv_Create(1, eo_Language, CT_Language::eo_SubDefault, CT_Matrix::et_SourceRAM, 0);
    EXPECT_FALSE(sb_Pending());
    std::vector<bool> ab_Stored(ao_Sentences.size());
    for (size_t n = 0; n < ao_Sentences.size(); ++n)
    {
      const CT_UString o_Text(ao_Sentences[n]);
      ab_Stored[n] = o.vn_Add(&o_Text, static_cast<uint32_t>(n)) != 0;
      // Sentences of punctuation or numbers alone give no features.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
    unsigned n_Found = 0, n_Asked = 0;
    Hit aso[10];
    for (size_t n : an_Chosen)
    {
      if (!ab_Stored[n])
        continue;
      const CT_UString o_Self(ao_Sentences[n]);
      const unsigned n_Self = o.vn_Find(&o_Self, aso, 10, 56, CT_KVTMatrix::et_ScoreDice);
      // Found at 100, unless more sentences than the hits have the same
      // features ("error code 113" and its siblings with other numbers).
      bool b_Self = n_Self == 10 && aso[9].n_Score == 100;
      for (unsigned k = 0; k < n_Self; ++k)
        b_Self |= aso[k].n_Reference == n && aso[k].n_Score == 100;
      EXPECT_TRUE(b_Self) << "not found at 100: " << CT_WinFile::so_ToUtf8(ao_Sentences[n]);

      const std::u16string o_Edited = f_Edit(n);
      const CT_UString o_Query(o_Edited);
      const unsigned n_Hits = o.vn_Find(&o_Query, aso, 10, 56, CT_KVTMatrix::et_ScoreDice);
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      ++n_Asked;
      bool b_Found = false;
      for (unsigned k = 0; k < std::min(n_Hits, 5u); ++k)
        b_Found |= aso[k].n_Reference == n;
      n_Found += b_Found;
      if (!b_Found && std::getenv("QLX_RECALL_MISSES"))
      {
        std::cout << "miss: " << CT_WinFile::so_ToUtf8(ao_Sentences[n])
                  << "\n  query: " << CT_WinFile::so_ToUtf8(o_Edited) << "\n";
        for (unsigned k = 0; k < n_Hits; ++k)
          std::cout << "  " << aso[k].n_Score << " " << CT_WinFile::so_ToUtf8(ao_Sentences[aso[k].n_Reference]) << "\n";
      }
    }
    std::cout << "stored " << ao_Sentences.size() << " sentences, " << n_Found << " of " << n_Asked
              << " edited queries found their original among the first five\n";
    return n_Asked ? static_cast<double>(n_Found) / n_Asked : 0;
  }
};

// Every k-th index of the sentences that pass the test, up to the query count.
std::vector<size_t> san_Choose(const std::vector<std::u16string>& ao,
                               const std::function<bool(const std::u16string&)>& f)
{
  std::vector<size_t> an_All;
  for (size_t n = 0; n < ao.size(); ++n)
    if (f(ao[n]))
      an_All.push_back(n);
  std::vector<size_t> an;
  const size_t n_Step = std::max<size_t>(an_All.size() / sn_Queries, 1);
  for (size_t n = 0; n < an_All.size() && an.size() < sn_Queries; n += n_Step)
    an.push_back(an_All[n]);
  return an;
}

TEST_F(SentenceMatrixRecall, EnglishSourcesWithOneWordEdited)
{
  const std::vector<std::u16string> ao = sao_Sentences("de", ek_Originals);
  std::cout << ao.size() << " distinct English sources of the German catalogs\n";
  if (ao.size() < 5000)
    GTEST_SKIP() << "fewer than 5000 English sources of German catalogs are installed";
  const std::vector<size_t> an = san_Choose(ao, [](const std::u16string& o) {
    const size_t n = san_WordPositions(sao_Words(o)).size();
    return n >= 3 && n <= 40;
  });
  ASSERT_EQ(an.size(), sn_Queries);
  // Cycles through the middle word replaced (by the first word of a later
  // sentence that differs from it), a word inserted before it, and the
  // middle word deleted.
  unsigned n_Kind = 0;
  const double d = Recall(CT_Language::eo_English, ao, an, [&](size_t n) {
    std::vector<std::u16string> ao_Items = sao_Words(ao[n]);
    const std::vector<size_t> an_Words = san_WordPositions(ao_Items);
    const size_t n_Middle = an_Words[an_Words.size() / 2];
    switch (n_Kind++ % 3)
    {
    case 0:
    {
      std::u16string o_Other;
      for (size_t k = n + 1; o_Other.empty() || o_Other == ao_Items[n_Middle]; ++k)
      {
        const std::vector<std::u16string> ao_Next = sao_Words(ao[k % ao.size()]);
        const std::vector<size_t> an_Next = san_WordPositions(ao_Next);
        o_Other = an_Next.empty() ? u"" : ao_Next[an_Next[0]];
      }
      ao_Items[n_Middle] = o_Other;
      break;
    }
    case 1:
      ao_Items.insert(ao_Items.begin() + static_cast<std::ptrdiff_t>(n_Middle), u"additional");
      break;
    default:
      ao_Items.erase(ao_Items.begin() + static_cast<std::ptrdiff_t>(n_Middle));
      break;
    }
    return so_Join(ao_Items);
  });
  EXPECT_GE(d, 0.95);
}

TEST_F(SentenceMatrixRecall, JapaneseWithOneCharacterChanged)
{
  const std::vector<std::u16string> ao = sao_Sentences("ja", ek_Translations);
  std::cout << ao.size() << " distinct Japanese messages\n";
  if (ao.size() < 2000)
    GTEST_SKIP() << "fewer than 2000 Japanese messages are installed";
  const std::vector<size_t> an =
    san_Choose(ao, [](const std::u16string& o) { return o.size() >= 5 && o.size() <= 120; });
  const double d = Recall(CT_Language::eo_Japanese, ao, an, [&](size_t n) {
    std::u16string o = ao[n];
    char16_t& u = o[o.size() / 2];
    u = u == u'の' ? u'を' : u'の';
    return o;
  });
  EXPECT_GE(d, 0.90);
}
}  // namespace
