#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

class CompList : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override { o_Errors.v_ClearError(); }
};

std::vector<unsigned char> ab_Image(const CT_CompList& o_List)
{
  CT_Buffer o_Buffer;
  o_List.v_GetImage(&o_Buffer);
  const unsigned char* pb = static_cast<const unsigned char*>(o_Buffer.pcv_GetData());
  return std::vector<unsigned char>(pb, pb + o_Buffer.n_GetSize());
}

CT_Buffer o_Buffer(const std::vector<unsigned char>& ab)
{
  return CT_Buffer(ab.data(), static_cast<unsigned>(ab.size()));
}

// Words with their numbers, in the list's order.
template <class S>
std::map<S, unsigned> o_Entries(const CT_CompList& o_List)
{
  std::map<S, unsigned> o_Result;
  for (CT_CompList::CT_Iterator o_It(&o_List); o_It.b_Next();)
  {
    S o_Word;
    for (unsigned n = 0; n < o_It.n_GetLength(); ++n)
      o_Word.push_back(static_cast<typename S::value_type>(o_It.pcu_GetElements()[n]));
    o_Result.emplace(o_Word, o_It.n_GetNumber());
  }
  return o_Result;
}

// What b_Search must report, computed the slow way.
template <class S>
unsigned sn_ReferenceMatched(const std::map<S, unsigned>& o_Reference, const S& o_Query)
{
  const auto o_At = o_Reference.lower_bound(o_Query);
  if (o_At != o_Reference.end() && o_At->first.compare(0, o_Query.size(), o_Query) == 0)
    return static_cast<unsigned>(o_Query.size());  // held, or the start of a held word
  for (size_t n = o_Query.size(); n-- > 0;)
    if (o_Reference.count(o_Query.substr(0, n)))
      return static_cast<unsigned>(n);
  return 0;
}
}  // namespace

// Reaches into a list to damage it.
struct st_CompListTestAccess
{
  static auto& ao_Nodes(CT_CompList& o) { return o.m_ao_Nodes; }
  static auto& au_Labels(CT_CompList& o) { return o.m_au_Labels; }
  static auto& an_Children(CT_CompList& o) { return o.m_an_Children; }
  static auto& n_Count(CT_CompList& o) { return o.m_n_Count; }
};

// Where the root's edges ("a" and "b" in the test below) begin.
static size_t sn_Root(CT_CompList& o)
{
  return st_CompListTestAccess::ao_Nodes(o)[0].n_FirstEdge;
}

TEST_F(CompList, SearchReportsHowFarTheWordGoes)
{
  CT_CompList o_List(2, 0, 1, 0, 128, 0);
  for (const char16_t* qcuz : {u"un", u"under", u"house", u"housing", u"new york"})
    EXPECT_TRUE(o_List.b_Add(qcuz, 7));
  struct st_Case
  {
    const char16_t* qcuz_Query;
    bool b_Held;
    unsigned n_Matched;
  };
  const st_Case ast_Cases[] = {
    {u"under", true, 5},                          // held
    {u"und", false, 3},                           // the start of "under": may still grow into it
    {u"new", false, 3},                           // a multi-word entry reached part way
    {u"undo", false, 2},                          // leaves the paths after "und"; "un" is the longest held start
    {u"unhappy", false, 2},                       // a word with a held prefix
    {u"houses", false, 5},                        // a stem that is a held word
    {u"housix", false, 0},                        // leaves the paths without passing a held word
    {u"x", false, 0},           {u"", false, 0},  // the empty word is not held here
    {u"underground", false, 5},
  };
  for (const st_Case& o_Case : ast_Cases)
  {
    SCOPED_TRACE(std::u16string(o_Case.qcuz_Query).size());
    unsigned n_Matched = 99;
    EXPECT_EQ(o_List.b_Search(o_Case.qcuz_Query, &n_Matched), o_Case.b_Held);
    EXPECT_EQ(n_Matched, o_Case.n_Matched);
    EXPECT_EQ(o_List.n_Search(o_Case.qcuz_Query), o_Case.b_Held ? 7u : CT_CompList::sn_Absent);
  }
  // An explicit length searches only that many elements.
  EXPECT_TRUE(o_List.b_Search(u"housing estate", nullptr, 7));
}

TEST_F(CompList, NumbersDuplicatesWidthsAndTheEmptyWord)
{
  CT_CompList o_Numbers(1, 4, 1, 1, 1024, 1252);
  EXPECT_TRUE(o_Numbers.b_Add("", 1));  // a one-letter word stored without its letter
  EXPECT_TRUE(o_Numbers.b_Add("pple", 2));
  EXPECT_FALSE(o_Numbers.b_Add("pple", 3));   // held: keeps its first number
  EXPECT_FALSE(o_Numbers.b_Add(u"pple", 4));  // wrong width
  EXPECT_TRUE(o_Numbers.b_Add("\xE9t\xE9", 5));
  EXPECT_EQ(o_Numbers.n_Search(""), 1u);
  EXPECT_EQ(o_Numbers.n_Search("pple"), 2u);
  EXPECT_EQ(o_Numbers.n_Search("\xE9t\xE9"), 5u);
  EXPECT_EQ(o_Numbers.n_Search(u"pple"), CT_CompList::sn_Absent);
  EXPECT_EQ(o_Numbers.n_GetCount(), 3u);
  unsigned n_Matched = 0;
  EXPECT_FALSE(o_Numbers.b_Search("zebra", &n_Matched));
  EXPECT_EQ(n_Matched, 0u);  // the held empty word is the longest held start: length 0
  // The words' numbers are 1, 2 and 5: within 1..5, not within 2..5 nor 1..4.
  EXPECT_TRUE(o_Numbers.b_NumbersWithin(1, 5));
  EXPECT_FALSE(o_Numbers.b_NumbersWithin(2, 5));
  EXPECT_FALSE(o_Numbers.b_NumbersWithin(1, 4));

  CT_CompList o_Plain(2, 0, 0, 0, 128, 0);
  EXPECT_TRUE(o_Plain.b_Add(u"Mr.", 77));
  EXPECT_EQ(o_Plain.n_Search(u"Mr."), 0u);  // no numbers kept
  EXPECT_FALSE(o_Plain.b_KeepsNumbers());

  // Iteration: the list's order, unsigned elements, a word before its extensions.
  CT_CompList::CT_Iterator o_It(&o_Numbers);
  std::vector<std::string> ao_Words;
  while (o_It.b_Next())
    ao_Words.emplace_back(o_It.qccz_GetWord());
  EXPECT_EQ(ao_Words, (std::vector<std::string>{"", "pple", "\xE9t\xE9"}));
  EXPECT_FALSE(o_It.b_Next());
  EXPECT_EQ(o_It.qcuz_GetWord(), nullptr);
}

TEST_F(CompList, CopiesAreIndependent)
{
  CT_CompList o_List(2, 0, 1, 0, 128, 0);
  o_List.b_Add(u"a", 1);
  CT_CompList o_Copy(1);
  o_Copy.v_Set(&o_List);
  o_Copy.v_Set(&o_Copy);
  o_Copy.b_Add(u"b", 2);
  EXPECT_EQ(o_List.n_Search(u"b"), CT_CompList::sn_Absent);
  EXPECT_EQ(o_Copy.n_Search(u"a"), 1u);
  EXPECT_EQ(o_Copy.n_GetElementSize(), 2u);
  o_Copy.v_Set(static_cast<const CT_CompList*>(nullptr));
  EXPECT_TRUE(o_Copy.b_IsEmpty());
}

// The worked example of the format description.
TEST_F(CompList, ImageBytesAreStable)
{
  CT_CompList o_List(2, 4, 1, 1, 1024, 0);
  o_List.b_Add(u"ab", 1);
  o_List.b_Add(u"abc", 300);
  o_List.b_Add(u"b", 2);
  const std::vector<unsigned char> ab_Expected = {
    'Q', 'X', 'C', 'L', 1,    0,    2, 3,  // magic, version 1, element size 2, flags: numbers + list flag
    4,   0,   0,   0,                      // list parameter
    0,   4,   0,   0,                      // block size 1024
    0,   0,   0,   0,                      // code page
    3,   0,   0,   0,                      // entries
    18,  0,   0,   0,                      // data bytes
    0,   2,   'a', 0,   'b',  0,    1,     // "ab": shares 0, 2 more, number 1
    2,   1,   'c', 0,   0xAC, 0x02,        // "abc": shares 2, 1 more, number 300
    0,   1,   'b', 0,   2,                 // "b": shares 0, 1 more, number 2
  };
  EXPECT_EQ(ab_Image(o_List), ab_Expected);
  CT_Buffer o_Stored = o_Buffer(ab_Expected);
  CT_CompList o_Read(&o_Stored);
  EXPECT_FALSE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Read.n_Search(u"abc"), 300u);
  EXPECT_EQ(o_Read.n_GetParameter(), 4u);
  EXPECT_TRUE(o_Read.b_GetFlag());
  EXPECT_EQ(o_Read.n_GetBlockSize(), 1024u);
}

// Random lists of both widths against std::map, then through their image.
TEST_F(CompList, MatchesTheReferenceAndSurvivesItsImage)
{
  for (unsigned n_ElementSize : {1u, 2u})
  {
    SCOPED_TRACE(n_ElementSize);
    std::mt19937 o_Random(n_ElementSize);
    // Few letters and short words give many shared starts and prefixes.
    const auto o_Word = [&] {
      std::u16string o;
      const unsigned n_Length = o_Random() % 7;
      for (unsigned n = 0; n < n_Length; ++n)
        o.push_back(static_cast<char16_t>(n_ElementSize == 1 ? 0xFC + o_Random() % 4 : 0xFFFC + o_Random() % 4));
      return o;
    };
    const auto o_Narrow = [](const std::u16string& o) {
      std::string o_Result;
      for (char16_t u : o)
        o_Result.push_back(static_cast<char>(u & 0xFF));
      return o_Result;
    };
    CT_CompList o_List(n_ElementSize, 0, 1, 0, 128, 0);
    std::map<std::u16string, unsigned> o_Reference;
    for (unsigned i = 0; i < 2000; ++i)
    {
      const std::u16string o_New = o_Word();
      const bool b_Added = n_ElementSize == 2 ? o_List.b_Add(o_New.data(), i, o_New.size())
                                              : o_List.b_Add(o_Narrow(o_New).data(), i, o_New.size());
      EXPECT_EQ(b_Added, o_Reference.emplace(o_New, i).second);
    }
    // The 8-bit words are the low bytes of the reference's words, which
    // order alike, so one reference serves both widths.
    const auto v_Check = [&](const CT_CompList& o_Checked) {
      for (unsigned i = 0; i < 500; ++i)
      {
        const std::u16string o_Query = o_Word();
        unsigned n_Matched = 0;
        const bool b_Held = n_ElementSize == 2
                              ? o_Checked.b_Search(o_Query.data(), &n_Matched, o_Query.size())
                              : o_Checked.b_Search(o_Narrow(o_Query).data(), &n_Matched, o_Query.size());
        const auto o_At = o_Reference.find(o_Query);
        ASSERT_EQ(b_Held, o_At != o_Reference.end());
        ASSERT_EQ(n_Matched, sn_ReferenceMatched(o_Reference, o_Query));
        if (b_Held && n_ElementSize == 2)
        {
          ASSERT_EQ(o_Checked.n_Search(o_Query.data(), o_Query.size()), o_At->second);
        }
      }
      // Iteration gives the elements widened, unsigned: the reference's own words.
      ASSERT_EQ(o_Entries<std::u16string>(o_Checked), o_Reference);
    };
    v_Check(o_List);
    EXPECT_EQ(o_List.n_GetCount(), o_Reference.size());
    EXPECT_TRUE(o_List.b_IsValid());

    const std::vector<unsigned char> ab_First = ab_Image(o_List);
    CT_Buffer o_Stored = o_Buffer(ab_First);
    CT_CompList o_Restored(&o_Stored);
    EXPECT_FALSE(o_Errors.b_IsPending());
    EXPECT_EQ(o_Restored.n_GetElementSize(), n_ElementSize);
    v_Check(o_Restored);
    EXPECT_TRUE(o_Restored.b_IsValid());
    EXPECT_EQ(ab_Image(o_Restored), ab_First);  // byte for byte
  }
}

TEST_F(CompList, NullOrEmptyImageGivesAnEmptyList)
{
  CT_CompList o_List(2, 0, 0, 1, 128, 0);
  o_List.b_Add(u"x", 0);
  const CT_Buffer o_Empty;
  o_List.v_Set(&o_Empty);
  EXPECT_TRUE(o_List.b_IsEmpty());
  EXPECT_TRUE(o_List.b_GetFlag());  // the parameters stay
  CT_CompList o_FromNull(static_cast<const CT_Buffer*>(nullptr));
  EXPECT_TRUE(o_FromNull.b_IsEmpty());
  EXPECT_EQ(o_FromNull.n_GetElementSize(), 2u);
  EXPECT_FALSE(o_Errors.b_IsPending());
  // An empty list still writes a header, which reads back to the same.
  const std::vector<unsigned char> ab = ab_Image(o_List);
  EXPECT_EQ(ab.size(), 28u);
  CT_Buffer o_Stored = o_Buffer(ab);
  EXPECT_EQ(ab_Image(CT_CompList(&o_Stored)), ab);
}

TEST_F(CompList, DamagedImagesAreRefusedAndChangeNothing)
{
  CT_CompList o_Source(2, 0, 1, 0, 128, 0);
  for (const char16_t* qcuz : {u"ab", u"abc", u"b"})
    o_Source.b_Add(qcuz, 300);
  const std::vector<unsigned char> ab_Good = ab_Image(o_Source);  // the layout of ImageBytesAreStable

  struct st_Case
  {
    const char* qccz_Name;
    void (*pf_Damage)(std::vector<unsigned char>&);
  };
  const st_Case ast_Cases[] = {
    {"bad magic", [](std::vector<unsigned char>& ab) { ab[0] = 'X'; }},
    {"newer version", [](std::vector<unsigned char>& ab) { ab[4] = 2; }},
    {"element size 3", [](std::vector<unsigned char>& ab) { ab[6] = 3; }},
    {"unknown flag", [](std::vector<unsigned char>& ab) { ab[7] |= 0x80; }},
    {"count past the end", [](std::vector<unsigned char>& ab) { ab[20] = 4; }},
    {"huge count", [](std::vector<unsigned char>& ab) { ab[23] = 0xFF; }},
    {"count short of the data", [](std::vector<unsigned char>& ab) { ab[20] = 2; }},
    {"data size too large", [](std::vector<unsigned char>& ab) { ab[24] += 1; }},
    {"trailing byte",
     [](std::vector<unsigned char>& ab) {
       ab.push_back(0);
       ab[24] += 1;
     }},
    {"shares more than it has", [](std::vector<unsigned char>& ab) { ab[28] = 1; }},
    {"suffix past the end", [](std::vector<unsigned char>& ab) { ab[29] = 0x7F; }},
    {"out of order", [](std::vector<unsigned char>& ab) { ab[44] = 'a'; }},  // "b" becomes "a" after "abc"
    {"repeated word", [](std::vector<unsigned char>& ab) { ab[37] = 0; }},   // "abc" becomes "ab" again
    {"overlong number",
     [](std::vector<unsigned char>& ab) {
       ab[34] = 0xAC;
       ab[35] = 0x82;
       ab.insert(ab.begin() + 36, 0x00);
       ab[24] += 1;  // 300 in three bytes
     }},
  };
  for (const st_Case& o_Case : ast_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    std::vector<unsigned char> ab = ab_Good;
    o_Case.pf_Damage(ab);
    CT_CompList o_List(1, 9, 1, 1, 64, 1250);
    o_List.b_Add("kept", 5);
    const std::vector<unsigned char> ab_Before = ab_Image(o_List);
    CT_Buffer o_Damaged = o_Buffer(ab);
    o_List.v_Set(&o_Damaged);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u);
    EXPECT_EQ(ab_Image(o_List), ab_Before);
    o_Errors.v_ClearError();
  }
  // Every cut-short image is refused too.
  for (size_t n = 1; n < ab_Good.size(); ++n)
  {
    CT_Buffer o_Cut(ab_Good.data(), static_cast<unsigned>(n));
    CT_CompList o_List(&o_Cut);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u) << n;
    EXPECT_TRUE(o_List.b_IsEmpty());
    o_Errors.v_ClearError();
  }
}

// The trie's own check: a sound list passes, each kind of damage is caught.
TEST_F(CompList, ValidityCheckCatchesADamagedTrie)
{
  using A = st_CompListTestAccess;
  const auto o_Sound = [] {
    CT_CompList o_List(2, 0, 0, 0, 128, 0);
    for (const char16_t* qcuz : {u"", u"ab", u"ac", u"b"})
      o_List.b_Add(qcuz, 0);
    return o_List;
  };
  EXPECT_TRUE(o_Sound().b_IsValid());
  struct st_Damage
  {
    const char* qccz_What;
    void (*pf_Damage)(CT_CompList&);
  };
  const st_Damage ao_Damages[] = {
    {"edges out of order",
     [](CT_CompList& o) { std::swap(A::au_Labels(o)[sn_Root(o)], A::au_Labels(o)[sn_Root(o) + 1]); }},
    {"a child out of range", [](CT_CompList& o) { A::an_Children(o)[sn_Root(o)] = 99; }},
    {"a child reached twice",
     [](CT_CompList& o) { A::an_Children(o)[sn_Root(o) + 1] = A::an_Children(o)[sn_Root(o)]; }},
    {"a run past the edge arrays", [](CT_CompList& o) { A::ao_Nodes(o)[0].n_EdgeCapacity = 1000; }},
    {"a path that ends without a word", [](CT_CompList& o) { A::ao_Nodes(o).back().b_Terminal = false; }},
    {"a wrong count", [](CT_CompList& o) { ++A::n_Count(o); }},
    {"a number kept by a list without numbers", [](CT_CompList& o) { A::ao_Nodes(o).back().n_Number = 5; }},
  };
  for (const st_Damage& o_Damage : ao_Damages)
  {
    CT_CompList o_List = o_Sound();
    o_Damage.pf_Damage(o_List);
    EXPECT_FALSE(o_List.b_IsValid()) << o_Damage.qccz_What;
  }
}

// Long words, and words that leave them half-way: the list holds them all,
// and a word far longer than the list so far takes room for its own nodes
// and edges, not a growth step more.
TEST_F(CompList, LongWordsTakeTheRoomTheyNeed)
{
  const std::u16string o_Long(100000, u'a');
  CT_CompList o_List(2, 0, 1, 0, 128, 0);
  ASSERT_TRUE(o_List.b_Add(o_Long.data(), 1, o_Long.size()));
  EXPECT_LE(st_CompListTestAccess::ao_Nodes(o_List).capacity(), o_Long.size() + 1);
  EXPECT_LE(st_CompListTestAccess::au_Labels(o_List).capacity(), o_Long.size() + 1);

  std::map<std::u16string, unsigned> o_Reference{{o_Long, 1}};
  const struct
  {
    size_t n_Keep;  // elements of the long word the new one starts with
    size_t n_Tail;  // new elements after them
  } aso_Cases[] = {{50000, 30000}, {0, 70000}, {50000, 1}, {99999, 2}, {3, 0}, {100000, 5}};
  unsigned n_Number = 2;
  for (const auto& so : aso_Cases)
  {
    std::u16string o_Word = o_Long.substr(0, so.n_Keep) + std::u16string(so.n_Tail, u'b');
    ASSERT_TRUE(o_List.b_Add(o_Word.data(), n_Number, o_Word.size())) << so.n_Keep << "+" << so.n_Tail;
    o_Reference.emplace(o_Word, n_Number++);
  }
  EXPECT_TRUE(o_List.b_IsValid());
  EXPECT_EQ(o_Entries<std::u16string>(o_List), o_Reference);
  for (const auto& [o_Word, n] : o_Reference)
    EXPECT_EQ(o_List.n_Search(o_Word.data(), o_Word.size()), n);
}
