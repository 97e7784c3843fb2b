// The key index against a plain std::multimap under the same order: random
// adds, finds, walks both ways and deletes for each key type, with and
// without duplicates, closing and reopening and reading through a second
// handle between rounds, and the whole-file check after each round.
#include "Foundation/Database/IndexFile/IndexFile.h"

#include "Foundation/Database/tests/IndexTestSupport.h"
#include "Platform/Basis/Locale/Collator.h"
#include "Platform/Basis/Text/CodePage.h"

#include <map>
#include <memory>
#include <random>

namespace
{
// One parameter set of the suite: the key type, and whether equal keys may be stored. i_Duplicates
// also enters the random seed.
struct st_Config
{
  CT_IndexFile::et_KeyType eo_Type;
  int i_Duplicates;
};

// The model's collator and the index both use this locale. With two different ones the orders
// could differ and the comparison would fail.
constexpr unsigned sn_Locale = 0x0409;
// Binary keys: six random bytes of five values, then filler, so equal keys
// meet often and pages still fill.
constexpr unsigned sn_KeySize = 40;

// The order the index must keep, over keys without their terminator.
struct st_Order
{
  CT_IndexFile::et_KeyType eo_Type;
  // Shared, because std::multimap keeps its own copy of the comparator.
  std::shared_ptr<CT_Collator> po_Collator;

  // Brings a key to UTF-16 for the collator: narrow bytes go through code page 1252, wide bytes
  // are taken in pairs as they lie in memory.
  std::u16string o_Text(const std::string& o) const
  {
    std::u16string o_Out;
    if (eo_Type == CT_IndexFile::et_KeyNarrow)
      CT_CodePage::sb_ToUnicode(1252, o.data(), o.size(), o_Out);
    else
      o_Out.assign(reinterpret_cast<const char16_t*>(o.data()), o.size() / 2);
    return o_Out;
  }
  bool operator()(const std::string& a, const std::string& b) const
  {
    // std::string compares its chars as unsigned, so 0x80 and 0xFF sort after 0x7F here and must
    // do so in the index.
    if (eo_Type == CT_IndexFile::et_KeyBinary)
      return a < b;
    // Texts the collator calls equal, such as two that differ only in a hyphen, count as one key
    // here although their bytes differ.
    const std::u16string o_A = o_Text(a), o_B = o_Text(b);
    return po_Collator->i_Compare(o_A.data(), o_A.size(), o_B.data(), o_B.size()) < 0;
  }
};
using t_Model = std::multimap<std::string, unsigned, st_Order>;

// Runs one random sequence against the index and a multimap. The model keeps keys without a
// terminator: o_Key adds it on the way into the index and o_Plain takes it off on the way back.
// The check helpers use ASSERT macros, which leave only the helper itself, so the test looks at
// HasFatalFailure after calling them.
class IndexFileModel : public IndexTestFolder, public ::testing::WithParamInterface<st_Config>
{
public:
  // The seed is fixed for a configuration, so a failing run repeats with the same keys and steps.
  IndexFileModel() : m_o_Random(4711 + GetParam().eo_Type * 2 + GetParam().i_Duplicates) {}

  // A random key (bytes without terminator): short keys from a small
  // alphabet meet each other often; long ones fill pages fast.
  std::string o_RandomKey()
  {
    const CT_IndexFile::et_KeyType eo = GetParam().eo_Type;
    if (eo == CT_IndexFile::et_KeyBinary)
    {
      std::string o(sn_KeySize, '\x55');
      for (unsigned n = 0; n < 6; ++n)
        o[n] = "\x00\x01\x7F\x80\xFF"[m_o_Random() % 5];
      return o;
    }
    static const char16_t sau_Alphabet[] = u"aAbB-'c\u00E9 ";
    // About a quarter of the keys have 100 to 499 characters, the rest 0 to 6, so empty keys occur
    // too. A wide key of 499 characters takes 1000 bytes with its terminator.
    const unsigned n_Length =
      m_o_Random() % 4 == 0 ? 100 + m_o_Random() % 400 : m_o_Random() % 7;  // wide keys stay below 512
    std::u16string o_Text;
    for (unsigned n = 0; n < n_Length; ++n)
      o_Text += sau_Alphabet[m_o_Random() % 9];
    if (eo == CT_IndexFile::et_KeyWide)
      return std::string(reinterpret_cast<const char*>(o_Text.data()), 2 * o_Text.size());
    std::string o;
    CT_CodePage::sb_FromUnicode(1252, o_Text.data(), o_Text.size(), o);
    return o;
  }
  CT_Buffer o_Key(const std::string& o) const
  {
    std::string o_Terminated = o;
    if (GetParam().eo_Type == CT_IndexFile::et_KeyNarrow)
      o_Terminated += '\0';
    else if (GetParam().eo_Type == CT_IndexFile::et_KeyWide)
      o_Terminated += std::string(2, '\0');
    return o_BinaryKey(o_Terminated);
  }
  std::string o_Plain(const CT_Buffer& o) const
  {
    std::string o_Text = o_Bytes(o);
    const size_t n_Zero = GetParam().eo_Type == CT_IndexFile::et_KeyNarrow ? 1
                          : GetParam().eo_Type == CT_IndexFile::et_KeyWide ? 2
                                                                           : 0;
    return o_Text.substr(0, o_Text.size() - n_Zero);
  }
  // Searches the entries that the order calls equal for the reference, so the key found may be
  // spelled differently from the one sought. Gives end() when there is none.
  t_Model::iterator it_Exact(t_Model& ao, const std::string& o, unsigned n_Ref)
  {
    auto [it, it_End] = ao.equal_range(o);
    for (; it != it_End; ++it)
      if (it->second == n_Ref)
        return it;
    return ao.end();
  }
  // From the cursor on `it`, steps forward and then back past where it
  // started, comparing each key with the model.
  void v_CheckWalk(CT_IndexFile& o, t_Model& ao, t_Model::iterator it)
  {
    CT_Buffer o_Out;
    for (unsigned n = 0; n < 6 && std::next(it) != ao.end(); ++n)
    {
      ++it;
      ASSERT_EQ(o.n_GetNextKey(&o_Out), it->second);
      ASSERT_EQ(o_Plain(o_Out), it->first);
    }
    // At most six steps went forward, so twelve back also pass the starting entry. Before the
    // first key the index has to answer 0.
    for (unsigned n = 0; n < 12; ++n)
    {
      if (it == ao.begin())
      {
        ASSERT_EQ(o.n_GetPreviousKey(&o_Out), 0u);
        break;
      }
      --it;
      ASSERT_EQ(o.n_GetPreviousKey(&o_Out), it->second);
      ASSERT_EQ(o_Plain(o_Out), it->first);
    }
  }
  void v_CheckAll(CT_IndexFile& o, t_Model& ao)
  {
    CT_Buffer o_Out;
    auto it = ao.begin();
    // References start at 1, so 0 ends the walk. A key too many fails inside the loop, a missing
    // one right after it.
    for (unsigned n = o.n_GetFirstKey(&o_Out); n != 0; n = o.n_GetNextKey(&o_Out), ++it)
    {
      ASSERT_NE(it, ao.end());
      ASSERT_EQ(n, it->second);
      ASSERT_EQ(o_Plain(o_Out), it->first);
    }
    ASSERT_EQ(it, ao.end());
    auto it_Back = ao.end();
    for (unsigned n = o.n_GetLastKey(&o_Out); n != 0; n = o.n_GetPreviousKey(&o_Out))
    {
      ASSERT_NE(it_Back, ao.begin());
      --it_Back;
      ASSERT_EQ(n, it_Back->second);
    }
    ASSERT_EQ(it_Back, ao.begin());
    ASSERT_EQ(o.n_GetKeyCount(), ao.size());
  }

  std::mt19937 m_o_Random;
};

TEST_P(IndexFileModel, AgreesWithMultimap)
{
  const st_Config so_Config = GetParam();
  auto po_Collator = std::make_shared<CT_Collator>();
  ASSERT_TRUE(po_Collator->b_Open(sn_Locale));
  t_Model ao(st_Order{so_Config.eo_Type, po_Collator});
  const CT_WinFile o_File = o_Name();
  CT_IndexFile o(&o_File);
  if (so_Config.eo_Type == CT_IndexFile::et_KeyBinary)
    o.v_Create(sn_KeySize, nullptr, so_Config.i_Duplicates);
  else
    o.v_Create(so_Config.eo_Type, sn_Locale, so_Config.i_Duplicates);
  ASSERT_FALSE(sb_Pending());
  // 100,000 operations over the six configurations.
  constexpr unsigned sn_Rounds = 17, sn_Steps = 1000;
  unsigned n_MostPages = 0;
  for (unsigned n_Round = 0; n_Round < sn_Rounds; ++n_Round)
  {
    for (unsigned n_Step = 0; n_Step < sn_Steps; ++n_Step)
    {
      const unsigned n_Op = m_o_Random() % 100;
      // Usually about 50% adds, 30% deletes and 20% finds. In rounds 3, 7, 11 and 15 adds fall to
      // 20% and deletes rise to 60%, so the index can shrink and merge pages.
      if (n_Op < 50 + (n_Round % 4 == 3 ? -30 : 0))
      {
        const std::string o_New = o_RandomKey();
        // With duplicates only references 1 to 4 are drawn, so the same pair of key and reference
        // comes up again. 0 is left out because it means no key.
        const unsigned n_Ref = 1 + m_o_Random() % (so_Config.i_Duplicates ? 4 : 0xFFFFFF);
        const bool b_Taken =
          so_Config.i_Duplicates ? it_Exact(ao, o_New, n_Ref) != ao.end() : ao.find(o_New) != ao.end();
        const CT_Buffer o_In = o_Key(o_New);
        o.v_AddKey(&o_In, n_Ref);
        ASSERT_EQ(sn_Code(), b_Taken ? 31104u : 0u);
        sv_Clear();
        // emplace puts an equal key behind those already there, so the index has to keep
        // duplicates in the order they were added.
        if (!b_Taken)
          ao.emplace(o_New, n_Ref);
      }
      else if (n_Op < 80)
      {
        std::string o_Old = o_RandomKey();
        unsigned n_Ref = 1 + m_o_Random() % 4;
        // About three deletes in four aim at a stored entry. The others use a random pair, and one
        // that isn't stored must give 31105.
        if (!ao.empty() && m_o_Random() % 4 != 0)
        {
          auto it = std::next(ao.begin(), static_cast<long>(m_o_Random() % ao.size()));
          o_Old = it->first;
          n_Ref = it->second;
        }
        const auto it = it_Exact(ao, o_Old, n_Ref);
        const CT_Buffer o_In = o_Key(o_Old);
        o.v_DeleteKey(&o_In, n_Ref);
        ASSERT_EQ(sn_Code(), it == ao.end() ? 31105u : 0u);
        sv_Clear();
        if (it != ao.end())
          ao.erase(it);
      }
      else
      {
        const std::string o_Sought = o_RandomKey();
        // The buffer carries the sought key in and the found one out. That is the first key not
        // below it, as with lower_bound, or 0 when all are smaller.
        CT_Buffer o_Out = o_Key(o_Sought);
        const unsigned n_Ref = o.n_GetKey(&o_Out);
        ASSERT_FALSE(sb_Pending());
        const auto it = ao.lower_bound(o_Sought);
        if (it == ao.end())
        {
          ASSERT_EQ(n_Ref, 0u);
          continue;
        }
        ASSERT_EQ(n_Ref, it->second);
        ASSERT_EQ(o_Plain(o_Out), it->first);
        v_CheckWalk(o, ao, it);
        ASSERT_FALSE(HasFatalFailure());
      }
    }
    n_MostPages = std::max(n_MostPages, o.n_GetPageCount());
    ASSERT_TRUE(o.b_IsValid()) << "round " << n_Round;
    v_CheckAll(o, ao);
    ASSERT_FALSE(HasFatalFailure());
    // Close, read through a second handle, reopen.
    o.v_Close(n_Round % 2);
    // The first handle is closed by now, so this one shows what really reached the file.
    CT_IndexFile o_Second(&o_File);
    o_Second.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
    ASSERT_FALSE(sb_Pending());
    ASSERT_TRUE(o_Second.b_IsValid());
    v_CheckAll(o_Second, ao);
    ASSERT_FALSE(HasFatalFailure());
    o_Second.v_Close();
    o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    ASSERT_FALSE(sb_Pending());
  }
  // The rounds went through splits, merges and page reuse.
  EXPECT_GE(n_MostPages, 3u);
}

INSTANTIATE_TEST_SUITE_P(
  KeyTypes, IndexFileModel,
  ::testing::Values(st_Config{CT_IndexFile::et_KeyNarrow, 0}, st_Config{CT_IndexFile::et_KeyNarrow, 1},
                    st_Config{CT_IndexFile::et_KeyWide, 0}, st_Config{CT_IndexFile::et_KeyWide, 1},
                    st_Config{CT_IndexFile::et_KeyBinary, 0}, st_Config{CT_IndexFile::et_KeyBinary, 1}),
  [](const ::testing::TestParamInfo<st_Config>& so) {
    // GoogleTest needs a different name for each parameter set, here for example WideDuplicates or
    // BinaryUnique.
    return std::string(so.param.eo_Type == CT_IndexFile::et_KeyNarrow ? "Narrow"
                       : so.param.eo_Type == CT_IndexFile::et_KeyWide ? "Wide"
                                                                      : "Binary") +
           (so.param.i_Duplicates ? "Duplicates" : "Unique");
  });
}  // namespace
