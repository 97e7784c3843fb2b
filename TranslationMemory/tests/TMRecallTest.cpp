// Lookup on real data: the English -> German (and Japanese -> English)
// message pairs of the gettext catalogs installed under /usr/share/locale
// make a TM, and sources of it are looked up as the match controller does
// (exact, then fuzzy; minimum 70, maximum 5), unchanged and in edited
// variants. The top hit must be the source the query came from, or a TM
// source at least as close under character Levenshtein; held-out sentences
// must not draw hits that share little with them. The test reads a fixed
// list of catalogs, those of it that are installed, and fails below a floor
// of pairs, not on exact counts.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

using t_Pair = std::pair<std::u16string, std::u16string>;

uint32_t sn_Read32(const std::string& o, size_t n_At, bool b_Swap)
{
  if (n_At + 4 > o.size())
    return 0;
  uint32_t n;
  std::memcpy(&n, o.data() + n_At, 4);
  return b_Swap ? __builtin_bswap32(n) : n;
}

// The (original, translation) pairs of a compiled catalog: plural and
// context entries and the header left out; every offset checked.
void sv_ReadCatalog(const std::filesystem::path& o_Path, std::vector<t_Pair>* pao_Pairs)
{
  std::ifstream o_File(o_Path, std::ios::binary);
  const std::string o((std::istreambuf_iterator<char>(o_File)), std::istreambuf_iterator<char>());
  const uint32_t n_Magic = sn_Read32(o, 0, false);
  if (n_Magic != 0x950412de && n_Magic != 0xde120495)
    return;
  const bool b_Swap = n_Magic == 0xde120495;
  const uint32_t n_Count = sn_Read32(o, 8, b_Swap), n_Originals = sn_Read32(o, 12, b_Swap),
                 n_Translations = sn_Read32(o, 16, b_Swap);
  const auto o_String = [&](uint32_t n_Table, uint32_t n, std::string* po_Out) {
    const uint32_t n_Length = sn_Read32(o, n_Table + 8 * n, b_Swap),
                   n_Offset = sn_Read32(o, n_Table + 8 * n + 4, b_Swap);
    if (n_Offset > o.size() || n_Length > o.size() - n_Offset)
      return false;
    po_Out->assign(o.data() + n_Offset, n_Length);
    return true;
  };
  for (uint32_t n = 0; n < n_Count && n < 1000000; ++n)
  {
    std::string o_Source, o_Target;
    if (!o_String(n_Originals, n, &o_Source) || !o_String(n_Translations, n, &o_Target) || o_Source.empty() ||
        o_Target.empty() || o_Source.find('\0') != std::string::npos || o_Source.find('\x04') != std::string::npos ||
        o_Target.find('\0') != std::string::npos || o_Source.find('\n') != std::string::npos || o_Source == o_Target)
      continue;
    std::u16string o_S = CT_WinFile::so_FromUtf8(o_Source), o_T = CT_WinFile::so_FromUtf8(o_Target);
    if (!o_S.empty() && !o_T.empty())
      pao_Pairs->emplace_back(std::move(o_S), std::move(o_T));
  }
}

// Every pair of the locale's pinned catalogs (sao_PinnedCatalogs: what
// else is installed does not count), each source once (the first wins), in
// the order of the file names.
std::vector<t_Pair> sao_InstalledPairs(const char* qccz_Locale, bool b_Reverse)
{
  std::vector<std::filesystem::path> ao_Files = sao_PinnedCatalogs(qccz_Locale);
  std::sort(ao_Files.begin(), ao_Files.end());
  std::vector<t_Pair> ao_All;
  for (const auto& o_Path : ao_Files)
    sv_ReadCatalog(o_Path, &ao_All);
  std::vector<t_Pair> ao;
  std::set<std::u16string> ao_Seen;
  for (auto& o_Pair : ao_All)
  {
    if (b_Reverse)
      std::swap(o_Pair.first, o_Pair.second);
    if (o_Pair.first.find(u'\n') == std::u16string::npos && ao_Seen.insert(o_Pair.first).second)
      ao.push_back(std::move(o_Pair));
  }
  return ao;
}

size_t sn_Levenshtein(const std::u16string& a, const std::u16string& b)
{
  std::vector<size_t> an(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    an[j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
  {
    size_t n_Diagonal = an[0];
    an[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
    {
      const size_t n = std::min({an[j] + 1, an[j - 1] + 1, n_Diagonal + (a[i - 1] != b[j - 1])});
      n_Diagonal = an[j];
      an[j] = n;
    }
  }
  return an[b.size()];
}

std::vector<std::u16string> sao_Words(const std::u16string& o)
{
  std::vector<std::u16string> ao;
  size_t n = 0;
  while (n < o.size())
  {
    const size_t n_End = o.find(u' ', n);
    ao.push_back(o.substr(n, n_End - n));
    if (n_End == std::u16string::npos)
      break;
    n = n_End + 1;
  }
  return ao;
}

// How many of the words are not empty (blanks in a row give empty words).
size_t sn_Words(const std::vector<std::u16string>& ao)
{
  return static_cast<size_t>(std::count_if(ao.begin(), ao.end(), [](const std::u16string& o) { return !o.empty(); }));
}

std::u16string so_Join(const std::vector<std::u16string>& ao)
{
  std::u16string o;
  for (const auto& o_Word : ao)
    o += (o.empty() ? u"" : u" ") + o_Word;
  return o;
}

bool sb_IsWord(const std::u16string& o)
{
  return o.size() >= 3 &&
         std::all_of(o.begin(), o.end(), [](char16_t u) { return (u | 0x20) >= u'a' && (u | 0x20) <= u'z'; });
}

struct st_Hit
{
  unsigned n_Score = 0;
  std::u16string o_Source;
};
}  // namespace

class TMRecall : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    so_Errors.v_ClearError();
  }
  void TearDown() override
  {
    m_po_TM.reset();
    so_Errors.v_ClearError();
  }

  // A TM of the pairs in this folder, added as a large import does.
  void v_Build(const std::vector<t_Pair>& ao_Pairs, const char* qccz_Source, const char* qccz_Target)
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"recall");
    m_po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    unsigned n_SP = 0, n_SS = 0, n_TP = 0, n_TS = 0;
    ASSERT_TRUE(CT_Language::sb_GetLanguages(std::string_view(qccz_Source), &n_SP, &n_SS));
    ASSERT_TRUE(CT_Language::sb_GetLanguages(std::string_view(qccz_Target), &n_TP, &n_TS));
    m_po_TM->b_SetSourceLanguage(n_SP, n_SS, nullptr);
    m_po_TM->b_AddTargetLanguage(n_TP, n_TS, nullptr, 1);
    m_po_TM->v_Create(static_cast<CT_Language::et_Primary>(n_SP), static_cast<CT_Language::et_Sub>(n_SS));
    ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
    const st_TMLanguage& rso_Source = m_po_TM->pcso_GetSetup()->so_Source;
    const st_TMLanguage& rso_Target = *m_po_TM->pcso_GetCurrentTarget();
    CT_TURecord o_Record(m_po_TM.get());
    for (const t_Pair& o_Pair : ao_Pairs)
    {
      o_Record.v_Clear();
      v_SetPlain(&o_Record, o_Pair.first, rso_Source);
      v_SetPlain(&o_Record, o_Pair.second, rso_Target);
      m_po_TM->v_PartialAdd(&o_Record);
      ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
    }
    m_po_TM->v_FinishPartialAdds();
    ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  }

  static void v_SetPlain(CT_TURecord* pco, const std::u16string& o, const st_TMLanguage& rso)
  {
    CT_CString o_Stored;
    CT_TranslationMemory::sv_PlainToStored(o, CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o_Stored);
    pco->v_SetSegment(o_Stored.qccz_GetString(), rso.n_Primary, rso.n_Sub, true);
  }

  // The top hit of the query (exact, then fuzzy), with the plain source.
  st_Hit so_Lookup(const std::u16string& o_Query)
  {
    auto* pco_Document = new CT_TURecord(m_po_TM.get());
    v_SetPlain(pco_Document, o_Query, m_po_TM->pcso_GetSetup()->so_Source);
    CT_TUMatch o_Match(pco_Document, new CT_TURecord(m_po_TM.get()));
    CT_MatrixHits o_Hits(35);
    unsigned n = m_po_TM->n_FindExact(&o_Match, &o_Hits, 70, 5);
    if (n == 0)
      n = m_po_TM->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
    st_Hit so;
    if (n == 0)
      return so;
    so.n_Score = o_Hits.n_GetScoreAt(1);
    m_po_TM->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, 1);
    const CT_RTF_Text* pcco_Text = o_Match.pco_GetFound()->pco_GetSourceText();
    for (unsigned i = 1; pcco_Text != nullptr && i <= pcco_Text->n_GetItems(); ++i)
      if (const auto* pcco = pco_IsA<CT_RTF_StringItem>(pcco_Text->pco_AtGetItem(i)))
        so.o_Source += pcco->pco_GetString()->o_GetText();
    return so;
  }

  // The share of the queries whose top hit is the expected source or one
  // at least as close to the query.
  double r_TopHit(const std::vector<std::pair<std::u16string, std::u16string>>& ao_Queries)
  {
    size_t n_Right = 0;
    for (const auto& [o_Query, o_Expected] : ao_Queries)
    {
      const st_Hit so = so_Lookup(o_Query);
      if (!so.o_Source.empty() &&
          (so.o_Source == o_Expected || sn_Levenshtein(o_Query, so.o_Source) <= sn_Levenshtein(o_Query, o_Expected)))
        ++n_Right;
    }
    EXPECT_FALSE(so_Errors.b_IsPending());
    return ao_Queries.empty() ? 1.0 : static_cast<double>(n_Right) / static_cast<double>(ao_Queries.size());
  }

  std::unique_ptr<CT_TranslationMemory> m_po_TM;
};

// The installed catalogs give far more pairs than a test can import in
// reasonable time under the sanitizers: the TM takes at most this many.
constexpr size_t sn_MaxPairs = 12000;
constexpr size_t sn_Queries = 500;

TEST_F(TMRecall, EnglishGermanCatalogs)
{
  std::vector<t_Pair> ao_Pairs = sao_InstalledPairs("de", false);
  ASSERT_GE(ao_Pairs.size(), 5000u) << "too few English -> German catalog pairs installed";
  std::mt19937 o_Random(44);
  std::shuffle(ao_Pairs.begin(), ao_Pairs.end(), o_Random);
  // Held out: sentences of 6 to 30 words in no TU.
  std::vector<std::u16string> ao_Held;
  std::vector<t_Pair> ao_TM;
  for (t_Pair& o : ao_Pairs)
  {
    const size_t n_Words = sn_Words(sao_Words(o.first));
    if (ao_Held.size() < sn_Queries && n_Words >= 6 && n_Words <= 30)
      ao_Held.push_back(o.first);
    else if (ao_TM.size() < sn_MaxPairs)
      ao_TM.push_back(std::move(o));
  }
  v_Build(ao_TM, "en-US", "de-DE");
  // Queried sources: 6 to 30 words.
  std::vector<const t_Pair*> apso_Sources;
  std::vector<std::u16string> ao_Vocabulary;
  for (const t_Pair& o : ao_TM)
  {
    const auto ao_Words = sao_Words(o.first);
    if (apso_Sources.size() < sn_Queries && sn_Words(ao_Words) >= 6 && sn_Words(ao_Words) <= 30)
      apso_Sources.push_back(&o);
    for (const auto& o_Word : ao_Words)
      if (sb_IsWord(o_Word) && ao_Vocabulary.size() < 5000)
        ao_Vocabulary.push_back(o_Word);
  }
  ASSERT_GE(apso_Sources.size(), 100u);

  // Unchanged: at 100, the source itself on top.
  size_t n_Exact = 0;
  for (const t_Pair* pso : apso_Sources)
  {
    const st_Hit so = so_Lookup(pso->first);
    const bool b_Right = so.n_Score == 100 && so.o_Source == pso->first;
    n_Exact += b_Right;
    if (!b_Right)
      std::printf("unchanged, not on top at 100 (%u): %s -> %s\n", so.n_Score,
                  CT_WinFile::so_ToUtf8(pso->first).c_str(), CT_WinFile::so_ToUtf8(so.o_Source).c_str());
  }
  EXPECT_EQ(n_Exact, apso_Sources.size());

  // The edited kinds.
  std::map<std::string, std::vector<std::pair<std::u16string, std::u16string>>> o_Kinds;
  size_t n_NumberQueries = 0, n_NumberAt100 = 0;
  for (const t_Pair* pso : apso_Sources)
  {
    const std::u16string& o_Source = pso->first;
    std::vector<std::u16string> ao_Words = sao_Words(o_Source);
    std::vector<size_t> an_Words;
    for (size_t n = 0; n < ao_Words.size(); ++n)
      if (sb_IsWord(ao_Words[n]))
        an_Words.push_back(n);
    const std::u16string& o_Other = ao_Vocabulary[o_Random() % ao_Vocabulary.size()];
    if (!an_Words.empty())
    {
      const size_t n = an_Words[o_Random() % an_Words.size()];
      auto ao = ao_Words;
      if (ao[n] != o_Other)
      {
        ao[n] = o_Other;
        o_Kinds["word changed"].emplace_back(so_Join(ao), o_Source);
      }
      ao = ao_Words;
      ao.erase(ao.begin() + static_cast<long>(n));
      o_Kinds["word deleted"].emplace_back(so_Join(ao), o_Source);
      ao = ao_Words;
      ao[n][0] = ao[n][0] >= u'a' ? static_cast<char16_t>(ao[n][0] - 32) : static_cast<char16_t>(ao[n][0] + 32);
      o_Kinds["case changed"].emplace_back(so_Join(ao), o_Source);
    }
    auto ao = ao_Words;
    ao.insert(ao.begin() + static_cast<long>(o_Random() % (ao.size() + 1)), o_Other);
    o_Kinds["word inserted"].emplace_back(so_Join(ao), o_Source);
    const char16_t u_Last = o_Source.back();
    o_Kinds["punctuation changed"].emplace_back(u_Last == u'.' || u_Last == u':' || u_Last == u'?' || u_Last == u'!'
                                                  ? o_Source.substr(0, o_Source.size() - 1)
                                                  : o_Source + u".",
                                                o_Source);
    // A number changed: the first number standing as a word of its own
    // (not a digit of "UTF-8" or "%1$s"), plus one.
    const size_t n_Digit = o_Source.find_first_of(u"0123456789");
    size_t n_End = n_Digit;
    while (n_End < o_Source.size() && o_Source[n_End] >= u'0' && o_Source[n_End] <= u'9')
      ++n_End;
    const auto b_Apart = [](const std::u16string& o_Text, size_t n_At, bool b_Before) {
      if (b_Before ? n_At == 0 : n_At >= o_Text.size())
        return true;
      const char16_t u = o_Text[b_Before ? n_At - 1 : n_At];
      return u == u' ' || (!b_Before && (u == u')' || u == u',' || u == u':' || u == u';' ||
                                         (u == u'.' && (n_At + 1 == o_Text.size() || o_Text[n_At + 1] == u' '))));
    };
    if (n_Digit != std::u16string::npos && b_Apart(o_Source, n_Digit, true) && b_Apart(o_Source, n_End, false))
    {
      const std::u16string o_Number = o_Source.substr(n_Digit, n_End - n_Digit);
      if (o_Number.size() <= 6)
      {
        const std::string o_New = std::to_string(std::stoul(std::string(o_Number.begin(), o_Number.end())) + 1);
        std::u16string o_Query = o_Source;
        o_Query.replace(n_Digit, n_End - n_Digit, std::u16string(o_New.begin(), o_New.end()));
        o_Kinds["number changed"].emplace_back(o_Query, o_Source);
        // The TU's target holds the number as a word of its own: it is
        // substituted, at 100.
        bool b_InTarget = false;
        for (size_t n_At = pso->second.find(o_Number); n_At != std::u16string::npos && !b_InTarget;
             n_At = pso->second.find(o_Number, n_At + 1))
          b_InTarget = b_Apart(pso->second, n_At, true) && b_Apart(pso->second, n_At + o_Number.size(), false);
        if (b_InTarget)
        {
          ++n_NumberQueries;
          const unsigned n_Score = so_Lookup(o_Query).n_Score;
          n_NumberAt100 += n_Score == 100;
          if (n_Score != 100)
            std::printf("number changed below 100 (%u): %s\n", n_Score, CT_WinFile::so_ToUtf8(o_Query).c_str());
        }
      }
    }
  }
  for (const auto& [o_Kind, ao_Queries] : o_Kinds)
  {
    const double r = r_TopHit(ao_Queries);
    std::printf("%s: %zu queries, top hit right %.1f%%\n", o_Kind.c_str(), ao_Queries.size(), 100.0 * r);
    EXPECT_GE(r, 0.95) << o_Kind;
  }
  std::printf("number changed, target holds the number: %zu of %zu at 100\n", n_NumberAt100, n_NumberQueries);
  EXPECT_EQ(n_NumberAt100, n_NumberQueries);

  // Held out: a hit of 70 or more shares at least half its characters.
  size_t n_Hits = 0, n_Close = 0;
  for (const std::u16string& o_Query : ao_Held)
  {
    const st_Hit so = so_Lookup(o_Query);
    if (so.n_Score < 70 || so.o_Source.empty())
      continue;
    ++n_Hits;
    const double r_Similarity = 1.0 - static_cast<double>(sn_Levenshtein(o_Query, so.o_Source)) /
                                        static_cast<double>(std::max(o_Query.size(), so.o_Source.size()));
    n_Close += r_Similarity >= 0.5;
  }
  std::printf("held out: %zu of %zu queries hit at 70 or more, %zu of them close\n", n_Hits, ao_Held.size(), n_Close);
  EXPECT_GE(static_cast<double>(n_Close), 0.98 * static_cast<double>(n_Hits));
}

TEST_F(TMRecall, JapaneseEnglishCatalogs)
{
  std::vector<t_Pair> ao_Pairs = sao_InstalledPairs("ja", true);
  ASSERT_GE(ao_Pairs.size(), 2000u) << "too few Japanese catalog pairs installed";
  std::mt19937 o_Random(44);
  std::shuffle(ao_Pairs.begin(), ao_Pairs.end(), o_Random);
  if (ao_Pairs.size() > sn_MaxPairs / 2)
    ao_Pairs.resize(sn_MaxPairs / 2);
  v_Build(ao_Pairs, "ja", "en-US");
  std::vector<std::pair<std::u16string, std::u16string>> ao_Unchanged, ao_Edited;
  for (const t_Pair& o : ao_Pairs)
  {
    const std::u16string& o_Source = o.first;
    if (o_Source.size() < 12 || o_Source.size() > 60 || ao_Unchanged.size() >= 200)
      continue;
    ao_Unchanged.emplace_back(o_Source, o_Source);
    // One character deleted from the middle.
    std::u16string o_Query = o_Source;
    o_Query.erase(o_Query.size() / 2, 1);
    ao_Edited.emplace_back(o_Query, o_Source);
  }
  for (const auto* pao : {&ao_Unchanged, &ao_Edited})
  {
    const double r = r_TopHit(*pao);
    std::printf("Japanese %s: %zu queries, top hit right %.1f%%\n", pao == &ao_Unchanged ? "unchanged" : "one edit",
                pao->size(), 100.0 * r);
    EXPECT_GE(r, 0.90);
  }
}
