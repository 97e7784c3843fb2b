// Editing across items: find, replace and format over runs of strings,
// special items and positions; merging strings; the outside formatting of a
// stretch (with a random round trip); removing words by handle and task.
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/ItemLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace item_layout;

namespace
{
struct st_Found
{
  bool b_Found = false;
  unsigned n_First = 0;  // item indices
  unsigned n_FirstOffset = 0;
  unsigned n_Last = 0;
  unsigned n_LastOffset = 0;
  CT_RTF_Item* pco_First = nullptr;
  CT_RTF_Item* pco_Last = nullptr;
};

st_Found so_Find(const CT_RTF_Text& o_Text, const std::u16string& o_Wanted, int i_From = 1, int i_To = -1)
{
  st_Found so;
  const CT_UString o(o_Wanted);
  so.b_Found = o_Text.b_Find(&o, i_From, i_To, &so.pco_First, &so.n_FirstOffset, &so.pco_Last, &so.n_LastOffset);
  if (so.b_Found)
  {
    so.n_First = so.pco_First->n_GetTextItem();
    so.n_Last = so.pco_Last->n_GetTextItem();
  }
  return so;
}

unsigned n_Marks(const CT_RTF_Text& o_Text)
{
  unsigned n = 0;
  for (const CT_RTF_Mark* pcco = o_Text.pco_OfGetMark(1, nullptr); pcco; pcco = o_Text.pco_OfGetMark(1, pcco))
    ++n;
  return n;
}

CT_RTF_FormattingItem* pco_FormattingItem(const CT_RTF_Text& o_Text, unsigned n)
{
  return static_cast<CT_RTF_FormattingItem*>(
    o_Text.pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
}
}  // namespace

TEST(TextFind, OccurrencesAcrossItems)
{
  const struct
  {
    const char* qccz_Layout;
    std::u16string o_Wanted;
    int i_From, i_To;
    bool b_Found;
    unsigned n_First, n_FirstOffset, n_Last, n_LastOffset;
  } ast_Cases[] = {
    {"xa|by", u"ab", 1, -1, true, 1, 1, 2, 1},
    {"abc", u"c", 1, -1, true, 1, 2, 1, 3},
    {"a|<Tab>|b", u"a\tb", 1, -1, true, 1, 0, 3, 1},
    {"inter|<OptionalHyphen>|national", u"international", 1, -1, true, 1, 0, 3, 8},
    {"ab|@|cd", u"bc", 1, -1, true, 1, 1, 3, 1},
    {"a|[b]|b", u"ab", 1, -1, false, 0, 0, 0, 0},
    {"a|{}|b", u"ab", 1, -1, false, 0, 0, 0, 0},
    {"ab|ab", u"ab", 2, -1, true, 2, 0, 2, 2},
    {"a|b", u"ab", 1, 1, false, 0, 0, 0, 0},
    {"aB", u"ab", 1, -1, false, 0, 0, 0, 0},
    // An empty search text finds nothing.
    {"abc", u"", 1, -1, false, 0, 0, 0, 0},
    // A special item of several characters is matched whole or not at all:
    // the occurrence ending inside the em space is refused, the next found.
    {"a|<EmSpace>|xa b", u"a ", 1, -1, true, 3, 1, 3, 3},
    // ... and so is one starting inside it.
    {"x|<EmSpace>|b|y b", u" b", 1, -1, true, 4, 1, 4, 3},
    {"a|<EmSpace>|b", u"a   b", 1, -1, true, 1, 0, 3, 1},
    {"<AnnotationReference>|x", u"nx", 1, -1, false, 0, 0, 0, 0},
    {"<EnSpace>|x", u"  x", 1, -1, true, 1, 0, 2, 1},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Layout);
    CT_RTF_Text o_Text;
    v_Build(&o_Text, so.qccz_Layout);
    const st_Found so_Got = so_Find(o_Text, so.o_Wanted, so.i_From, so.i_To);
    EXPECT_EQ(so_Got.b_Found, so.b_Found);
    if (!so.b_Found || !so_Got.b_Found)
      continue;
    EXPECT_EQ(so_Got.n_First, so.n_First);
    EXPECT_EQ(so_Got.n_FirstOffset, so.n_FirstOffset);
    EXPECT_EQ(so_Got.n_Last, so.n_Last);
    EXPECT_EQ(so_Got.n_LastOffset, so.n_LastOffset);
  }
}

TEST(TextFind, ReplaceWhatWasFound)
{
  const struct
  {
    const char* qccz_Layout;
    std::u16string o_Wanted;
    std::u16string o_Replacement;
    const char* qccz_After;
  } ast_Cases[] = {
    {"xa/b|by", u"ab", u"Q", "xQ/b|y"},
    {"abcdef", u"cd", u"XY", "abXYef"},
    {"abcdef", u"cd", u"", "abef"},
    {"inter|<OptionalHyphen>|national", u"international", u"global", "global|\"\""},
    // A stretch that starts in a special item: a new string item without
    // formatting takes its place.
    {"a|<EmDash>/b|b", u"\u2014b", u"X", "a|X|\"\""},
    {"a|<Tab>/i|b", u"\t", u"T", "a|T|b"},
    {"ab|<Tab>", u"b\t", u"Z", "aZ"},
    {"a|<EmSpace>|xa b", u"a ", u"A_", "a|<EmSpace>|xA_b"},
    // Across three items with a position inside: the position leaves its
    // mark, which goes when left empty; a mark with a position outside stays.
    {"@A1|xa|@A2|b|@b1|cy", u"abc", u"Q", "@A1|xQ|y"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Layout);
    CT_RTF_Text o_Text;
    v_Build(&o_Text, so.qccz_Layout);
    const st_Found so_Got = so_Find(o_Text, so.o_Wanted);
    ASSERT_TRUE(so_Got.b_Found);
    const CT_UString o_Replacement(so.o_Replacement);
    o_Text.v_Replace(&o_Replacement, so_Got.pco_First, so_Got.n_FirstOffset, so_Got.pco_Last, so_Got.n_LastOffset);
    EXPECT_EQ(o_Describe(o_Text), so.qccz_After);
  }

  CT_RTF_Text o_Text;
  v_Build(&o_Text, "@A1|xa|@A2|b|@b1|cy");
  const st_Found so = so_Find(o_Text, u"abc");
  const CT_UString o_Q(u"Q");
  o_Text.v_Replace(&o_Q, so.pco_First, so.n_FirstOffset, so.pco_Last, so.n_LastOffset);
  EXPECT_EQ(n_Marks(o_Text), 1u) << "the emptied mark was deleted";

  // Arguments that are no stretch of the text change nothing.
  CT_RTF_Text o_Other;
  v_Build(&o_Other, "ab|cd");
  o_Text.v_Replace(&o_Q, o_Other.pco_AtGetItem(1), 0, o_Other.pco_AtGetItem(2), 1);
  o_Other.v_Replace(&o_Q, o_Other.pco_AtGetItem(2), 0, o_Other.pco_AtGetItem(1), 1);
  EXPECT_EQ(o_Describe(o_Other), "ab|cd");
  EXPECT_EQ(o_Describe(o_Text), "@A1|xQ|y");
}

TEST(TextFind, FormatWhatWasFound)
{
  const struct
  {
    const char* qccz_Layout;
    std::u16string o_Wanted;
    const char* qccz_After;
  } ast_Cases[] = {
    {"abcdef", u"cd", "ab|cd/b|ef"},
    {"abc", u"abc", "abc/b"},
    {"xa|by", u"ab", "x|a/b|b/b|y"},
    {"a/i|<Tab>|b", u"a\tb", "a/i,b|<Tab>/b|b/b"},
    {"ab|@|cd", u"bc", "a|b/b|@|c/b|d"},
    {"inter|<OptionalHyphen>|nationals", u"international", "inter/b|<OptionalHyphen>/b|national/b|s"},
  };
  CT_RTF_Formatting o_Bold;
  o_Bold.n_TakeItem(h("b"), 1, nullptr);
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Layout);
    CT_RTF_Text o_Text;
    v_Build(&o_Text, so.qccz_Layout);
    const st_Found so_Got = so_Find(o_Text, so.o_Wanted);
    ASSERT_TRUE(so_Got.b_Found);
    o_Text.v_Format(&o_Bold, so_Got.pco_First, so_Got.n_FirstOffset, so_Got.pco_Last, so_Got.n_LastOffset);
    EXPECT_EQ(o_Describe(o_Text), so.qccz_After);
  }
}

TEST(TextMerge, NeighbouringStringsOfEqualFormatting)
{
  const struct
  {
    const char* qccz_Layout;
    int i_From, i_To;
    const char* qccz_After;
  } ast_Cases[] = {
    {"a|b|c|d", 2, 3, "a|bc|d"},
    {"a|b|c|d", 1, -1, "abcd"},
    {"a|b/b|c|d", 1, -1, "a|b/b|cd"},
    {"a|@|b", 1, -1, "a|@|b"},
    {"a|<Tab>|b|c", 1, -1, "a|<Tab>|bc"},
    {"a/b,i|b/i,b", 1, -1, "ab/b,i"},  // formattings compare as multisets
    {"a|b", 3, 5, "a|b"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Layout);
    CT_RTF_Text o_Text;
    v_Build(&o_Text, so.qccz_Layout);
    o_Text.v_MergeStringItems(so.i_From, so.i_To);
    EXPECT_EQ(o_Describe(o_Text), so.qccz_After);
  }
}

TEST(ExternalFormatting, BuildAndUnbuild)
{
  // The shared pair goes out, the others stay; unbuilding restores it.
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "a/b,fs20|b/b,i");
  CT_RTF_Formatting o_External;
  o_Text.v_BuildExternalFormatting(1, -1, &o_External);
  EXPECT_EQ(o_DescribePairs(o_External.pcco_GetControls(), ","), "b");
  EXPECT_EQ(o_Describe(o_Text), "a/fs20|b/i");
  o_Text.v_UnbuildExternalFormatting(1, -1, &o_External);
  EXPECT_EQ(o_Describe(o_Text), "a/fs20,b|b/i,b");

  // The outside words come back in their order: \rtlch then \ltrch is a
  // left-to-right run whose \f and \fs are the western font's; the other
  // way round a word processor gives the run the default western font.
  CT_RTF_Text o_Runs;
  v_Build(&o_Runs, "a/rtlch,afs20,ltrch,f6,fs20|b/rtlch,afs20,ltrch,f6,fs20,lang1031");
  CT_RTF_Formatting o_Shared;
  o_Runs.v_BuildExternalFormatting(1, -1, &o_Shared);
  EXPECT_EQ(o_DescribePairs(o_Shared.pcco_GetControls(), ","), "rtlch,afs20,ltrch,f6,fs20");
  o_Runs.v_UnbuildExternalFormatting(1, -1, &o_Shared);
  EXPECT_EQ(o_Describe(o_Runs), "a/rtlch,afs20,ltrch,f6,fs20|b/lang1031,rtlch,afs20,ltrch,f6,fs20");

  // Pict groups and empty groups do not take part; a pict group loses its
  // own formatting. Items that are no formatting items do not count.
  CT_RTF_Text o_Mixed;
  v_Build(&o_Mixed, "[pard]|a/b,i|{pict:0a0b}|{}|@|{fldrslt:x}|b/b");
  pco_FormattingItem(o_Mixed, 3)->pco_GetFormatting()->n_TakeItem(h("i"), 1, nullptr);
  pco_FormattingItem(o_Mixed, 6)->pco_GetFormatting()->n_TakeItem(h("b"), 1, nullptr);
  CT_RTF_Formatting o_Common;
  o_Mixed.v_BuildExternalFormatting(1, -1, &o_Common);
  EXPECT_EQ(o_DescribePairs(o_Common.pcco_GetControls(), ","), "b");
  EXPECT_EQ(pco_FormattingItem(o_Mixed, 3)->pco_GetFormatting()->pcco_GetControls()->n_GetItems(), 0u);
  EXPECT_EQ(pco_FormattingItem(o_Mixed, 6)->pco_GetFormatting()->pcco_GetControls()->n_GetItems(), 0u);
  EXPECT_EQ(o_Describe(o_Mixed), "[pard]|a/i|{pict:0a0b}|{}|@|{fldrslt:x}|b");

  // No formatting item in the range empties the outside formatting; a range
  // outside the text changes nothing.
  CT_RTF_Text o_Controls;
  v_Build(&o_Controls, "[pard]|@|a/b");
  o_Controls.v_BuildExternalFormatting(1, 2, &o_Common);
  EXPECT_EQ(o_Common.pcco_GetControls()->n_GetItems(), 0u);
  o_Common.n_TakeItem(h("i"), 1, nullptr);
  o_Controls.v_BuildExternalFormatting(3, 4, &o_Common);
  o_Controls.v_BuildExternalFormatting(-4, -1, &o_Common);  // from resolves to 0
  EXPECT_EQ(o_DescribePairs(o_Common.pcco_GetControls(), ","), "i");
  EXPECT_EQ(o_Describe(o_Controls), "[pard]|@|a/b");
}

TEST(ExternalFormatting, UnbuildLetsOwnValuesWinAndFillsPlainGroups)
{
  CT_RTF_Formatting o_External;
  o_External.n_TakeItem(h("fs"), 20, nullptr);
  o_External.n_TakeItem(h("b"), 1, nullptr);
  o_External.n_TakeItem(h("cs"), 3, nullptr);

  // An item's own value of a word wins; character styles stand together, so
  // an item with another style still gets the outside one.
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "a/fs24|b/cs1|{:c|{:d/b0}}|[pard]");
  pco_FormattingItem(o_Text, 3)->pco_GetFormatting()->n_TakeItem(h("i"), 1, nullptr);
  o_Text.v_UnbuildExternalFormatting(1, -1, &o_External);
  EXPECT_EQ(o_Describe(o_Text), "a/fs24,b,cs3|b/cs1,fs20,b,cs3|{:c/i,fs20,b,cs3|{:d/b0,i,fs20,cs3}}|[pard]");
  EXPECT_EQ(o_DescribePairs(pco_FormattingItem(o_Text, 3)->pco_GetFormatting()->pcco_GetControls(), ","),
            "i,fs20,b,cs3");

  // A range that ends before it starts changes nothing.
  CT_RTF_Text o_Other;
  v_Build(&o_Other, "a");
  o_Other.v_UnbuildExternalFormatting(2, 1, &o_External);
  EXPECT_EQ(o_Describe(o_Other), "a");
}

// Generated texts without pictures, empty groups or plain groups: unbuilding
// what was built gives every item its formatting back.
TEST(ExternalFormatting, RoundTripOnGeneratedTexts)
{
  const char* const aqccz_Words[] = {"b",     "b0",  "i",          "fs20", "fs24",  "ul",  "uld",     "ul0",
                                     "super", "sub", "nosupersub", "caps", "scaps", "up6", "dn4",     "expnd2",
                                     "cs1",   "cs2", "cs3",        "f1",   "f2",    "cf3", "lang1031"};
  std::mt19937 o_Random(31);
  const auto n_Pick = [&o_Random](unsigned n) { return static_cast<unsigned>(o_Random() % n); };
  for (int n_Round = 0; n_Round < 2000; ++n_Round)
  {
    SCOPED_TRACE(n_Round);
    CT_RTF_Text o_Text;
    const unsigned n_Items = 1 + n_Pick(7);
    for (unsigned n = 0; n < n_Items; ++n)
    {
      const unsigned n_Kind = n_Pick(10);
      if (n_Kind == 0)
      {
        v_Build(&o_Text, "[pard]");
        continue;
      }
      if (n_Kind == 1)
      {
        v_Build(&o_Text, "@");
        continue;
      }
      v_Build(&o_Text, n_Kind == 2 ? "<Tab>" : n_Kind == 3 ? "{fldrslt:x}" : "s");
      CT_RTF_Formatting* pco = pco_FormattingItem(o_Text, o_Text.n_GetItems())->pco_GetFormatting();
      // Mostly a shared base, so that something is common.
      for (const char* qccz : {"b", "fs20", "cs2"})
        if (n_Pick(4) != 0)
        {
          auto [h_Word, i_Value] = o_Word(qccz);
          pco->n_TakeItem(h_Word, std::string(qccz) == "b" ? 1 : i_Value, nullptr);
        }
      for (unsigned k = n_Pick(5); k > 0; --k)
      {
        auto [h_Word, i_Value] = o_Word(aqccz_Words[n_Pick(std::size(aqccz_Words))]);
        pco->n_TakeItem(h_Word, i_Value, nullptr);
      }
    }
    const int n_From = 1 + static_cast<int>(n_Pick(n_Items));
    const int n_To = n_From + static_cast<int>(n_Pick(n_Items - static_cast<unsigned>(n_From) + 1));
    std::vector<CT_RTF_Formatting> ao_Before;
    for (unsigned n = 1; n <= n_Items; ++n)
      if (const CT_RTF_FormattingItem* pcco = pco_FormattingItem(o_Text, n))
        ao_Before.emplace_back(pcco->pco_GetFormatting(), 0);
      else
        ao_Before.emplace_back();
    const std::string o_Layout = o_Describe(o_Text);
    CT_RTF_Formatting o_External;
    o_Text.v_BuildExternalFormatting(n_From, n_To, &o_External);
    o_Text.v_UnbuildExternalFormatting(n_From, n_To, &o_External);
    for (unsigned n = 1; n <= n_Items; ++n)
    {
      const CT_RTF_FormattingItem* pcco = pco_FormattingItem(o_Text, n);
      if (!pcco)
        continue;
      EXPECT_EQ(pcco->pco_GetFormatting()->n_Compare(&ao_Before[n - 1], 0), 0u)
        << o_Layout << " range " << n_From << ".." << n_To << " item " << n << " now " << o_Describe(o_Text);
    }
  }
}

TEST(TextGive, ControlWordsByHandleAndTask)
{
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "[sa20 sb10]|x|[sa30]|[sl5 sa40 sa50]");
  int i_Value = 0;
  EXPECT_TRUE(o_Text.b_GetControl(h("sa"), &i_Value));
  EXPECT_EQ(i_Value, 50) << "the last item's last pair";
  EXPECT_TRUE(o_Text.b_GiveControl(h("sa"), &i_Value));
  EXPECT_EQ(i_Value, 20) << "the first in text order";
  EXPECT_EQ(o_Describe(o_Text), "[sb10]|x|[sl5]");
  EXPECT_FALSE(o_Text.b_GiveControl(h("sa"), &i_Value));
  EXPECT_FALSE(o_Text.b_GetControl(h("sa"), nullptr));
  EXPECT_TRUE(o_Text.b_GiveControl(h("sb"), nullptr));
  EXPECT_EQ(o_Describe(o_Text), "x|[sl5]");

  // Frame positioning leaves the head paragraph's control items; words
  // without a task letter match no task.
  CT_RTF_Text o_Paragraph;
  v_Build(&o_Paragraph, "^[pard absw100 faauto posx20]|text|[posy5]");
  o_Paragraph.v_GiveTask(CT_RTF_Control::es_TaskFrame);
  EXPECT_EQ(o_Describe(o_Paragraph), "^[pard faauto]|text|[posy5]");
  o_Paragraph.v_GiveTask(CT_RTF_Control::es_TaskNoLetter);
  EXPECT_EQ(o_Describe(o_Paragraph), "^[pard faauto]|text|[posy5]");
  std::unique_ptr<CT_RTF_ControlItem> po_Item(pco_Controls("posy5 ql"));
  o_Paragraph.v_GiveTask(po_Item.get(), CT_RTF_Control::es_TaskFrame);
  EXPECT_EQ(o_DescribePairs(po_Item->pco_GetControls(), " "), "ql");
  CT_RTF_Text o_NoParagraph;
  v_Build(&o_NoParagraph, "[absw100]|text");
  o_NoParagraph.v_GiveTask(CT_RTF_Control::es_TaskFrame);
  EXPECT_EQ(o_Describe(o_NoParagraph), "[absw100]|text");
}

TEST(TextGive, FormattingByHandleAndValue)
{
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "a/b,cf2|[pard]|b/i|c/b,cf3|d/cf2,cs4");
  EXPECT_TRUE(o_Text.b_GiveFormatting(1, 3, h("b")));
  EXPECT_EQ(o_Describe(o_Text), "a/cf2|[pard]|b/i|c/b,cf3|d/cf2,cs4");
  EXPECT_FALSE(o_Text.b_GiveFormatting(1, 3, h("b")));
  EXPECT_TRUE(o_Text.b_GiveFormatting(1, -1, h("cf"), 2));
  EXPECT_EQ(o_Describe(o_Text), "a|[pard]|b/i|c/b,cf3|d/cs4");
  EXPECT_FALSE(o_Text.b_GiveFormatting(1, -1, h("cf"), 2));
  // A character style goes by its exact pair.
  EXPECT_TRUE(o_Text.b_GiveFormatting(1, -1, h("cs"), 4));
  EXPECT_EQ(o_Describe(o_Text), "a|[pard]|b/i|c/b,cf3|d");
}

namespace
{
// What a text shows: strings, the display texts of special items (an
// optional hyphen shows nothing) and "|" for every other item but positions.
// For each item the offset where it starts in that text.
std::u16string o_Shown(const CT_RTF_Text& o_Text, std::vector<size_t>* pao_Starts = nullptr)
{
  std::u16string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    if (pao_Starts)
      pao_Starts->push_back(o.size());
    if (const auto* pcco_String =
          static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      o += pcco_String->pco_GetString()->o_GetText();
    else if (const auto* pcco_Special =
               static_cast<const CT_RTF_SpecialItem*>(pcco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
    {
      if (pcco_Special->eo_GetID() != CT_RTF_SpecialItem::es_OptionalHyphen)
        o += CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID());
    }
    else if (!pcco->vpv_IsA(CT_RTF_Position::spcco_GetType()))
      o += u'|';
  }
  return o;
}

// The search written the slow, obvious way: after each item of a run the
// whole run is searched from its start, and each occurrence is tested
// against the items it touches.
st_Found so_ReferenceFind(const CT_RTF_Text& o_Text, const std::u16string& o_Wanted)
{
  st_Found so;
  if (o_Wanted.empty())
    return so;
  std::vector<std::pair<CT_RTF_Item*, std::u16string>> ao_Run;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    CT_RTF_Item* pco = o_Text.pco_AtGetItem(n);
    std::u16string o_Item;
    if (auto* pcco_String = static_cast<CT_RTF_StringItem*>(pco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      o_Item = pcco_String->pco_GetString()->o_GetText();
    else if (auto* pcco_Special = static_cast<CT_RTF_SpecialItem*>(pco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
    {
      if (pcco_Special->eo_GetID() == CT_RTF_SpecialItem::es_OptionalHyphen)
        continue;
      o_Item = CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID());
    }
    else if (!pco->vpv_IsA(CT_RTF_Position::spcco_GetType()))
    {
      ao_Run.clear();
      continue;
    }
    ao_Run.emplace_back(pco, o_Item);
    std::u16string o_Run;
    for (const auto& o : ao_Run)
      o_Run += o.second;
    for (size_t d = o_Run.find(o_Wanted); d != std::u16string::npos; d = o_Run.find(o_Wanted, d + 1))
    {
      const size_t e = d + o_Wanted.size();
      bool b_Cut = false;
      size_t n_Start = 0;
      for (const auto& o : ao_Run)
      {
        const size_t n_End = n_Start + o.second.size();
        const bool b_Special = o.first->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType()) && o.second.size() > 1;
        if (b_Special && ((d > n_Start && d < n_End) || (e > n_Start && e < n_End)))
          b_Cut = true;
        if (!so.pco_First && n_End > d)
        {
          so.pco_First = o.first;
          so.n_FirstOffset = static_cast<unsigned>(d - n_Start);
        }
        if (!so.pco_Last && n_End >= e)
        {
          so.pco_Last = o.first;
          so.n_LastOffset = static_cast<unsigned>(e - n_Start);
        }
        n_Start = n_End;
      }
      if (!b_Cut)
      {
        so.b_Found = true;
        so.n_First = so.pco_First->n_GetTextItem();
        so.n_Last = so.pco_Last->n_GetTextItem();
        return so;
      }
      so = st_Found();
    }
  }
  return so;
}
}  // namespace

// Random texts over a small alphabet with special items of one and several
// characters, optional hyphens, positions and control items: the search
// agrees with the slow reference; replacing changes exactly the occurrence
// in what the text shows; formatting reaches exactly the occurrence.
TEST(TextFindRandom, FindReplaceAndFormatAgainstAReference)
{
  const char* const aqccz_Pieces[] = {
    "a", "b",      "ab", " a", "ba ", "<Tab>", "<EmSpace>", "<EnSpace>", "<OptionalHyphen>", "<AnnotationReference>",
    "@", "[pard]", "n"};
  const std::u16string ao_Alphabet[] = {u"a", u"b", u" ", u"\t", u"n"};
  std::mt19937 o_Random(106);
  const auto n_Pick = [&o_Random](size_t n) { return static_cast<size_t>(o_Random() % n); };
  CT_RTF_Formatting o_Bold;
  o_Bold.n_TakeItem(h("b"), 1, nullptr);
  unsigned n_Found = 0;
  for (int n_Round = 0; n_Round < 6000; ++n_Round)
  {
    std::string o_Layout;
    for (size_t n = 1 + n_Pick(8); n > 0; --n)
    {
      if (!o_Layout.empty())
        o_Layout += '|';
      o_Layout += aqccz_Pieces[n_Pick(std::size(aqccz_Pieces))];
    }
    std::u16string o_Wanted;
    for (size_t n = 1 + n_Pick(4); n > 0; --n)
      o_Wanted += ao_Alphabet[n_Pick(std::size(ao_Alphabet))];
    SCOPED_TRACE(o_Layout + " / " + std::string(CT_CString(o_Wanted, 0).o_GetText()));

    CT_RTF_Text o_Text;
    v_Build(&o_Text, o_Layout);
    const st_Found so = so_Find(o_Text, o_Wanted);
    const st_Found so_Expected = so_ReferenceFind(o_Text, o_Wanted);
    ASSERT_EQ(so.b_Found, so_Expected.b_Found);
    if (!so.b_Found)
      continue;
    ++n_Found;
    ASSERT_EQ(so.n_First, so_Expected.n_First);
    ASSERT_EQ(so.n_FirstOffset, so_Expected.n_FirstOffset);
    ASSERT_EQ(so.n_Last, so_Expected.n_Last);
    ASSERT_EQ(so.n_LastOffset, so_Expected.n_LastOffset);

    std::vector<size_t> ao_Starts;
    const std::u16string o_Before = o_Shown(o_Text, &ao_Starts);
    const size_t d = ao_Starts[so.n_First - 1] + so.n_FirstOffset;
    ASSERT_EQ(o_Before.substr(d, o_Wanted.size()), o_Wanted);

    CT_RTF_Text o_Formatted;
    v_Build(&o_Formatted, o_Layout);
    const st_Found so_Again = so_Find(o_Formatted, o_Wanted);
    o_Formatted.v_Format(&o_Bold, so_Again.pco_First, so_Again.n_FirstOffset, so_Again.pco_Last, so_Again.n_LastOffset);
    std::vector<size_t> ao_FormattedStarts;
    ASSERT_EQ(o_Shown(o_Formatted, &ao_FormattedStarts), o_Before);
    ASSERT_TRUE(o_Formatted.b_IsValid());
    for (unsigned n = 1; n <= o_Formatted.n_GetItems(); ++n)
    {
      const size_t n_Start = ao_FormattedStarts[n - 1];
      const size_t n_End = n < o_Formatted.n_GetItems() ? ao_FormattedStarts[n] : o_Before.size();
      const auto* pcco = pco_FormattingItem(o_Formatted, n);
      if (!pcco || n_End == n_Start)
        continue;
      const bool b_Inside = n_Start >= d && n_End <= d + o_Wanted.size();
      EXPECT_EQ(pcco->pco_GetFormatting()->pcco_GetControls()->n_GetItems() != 0, b_Inside) << "item " << n;
      if (!b_Inside)
      {
        EXPECT_TRUE(n_End <= d || n_Start >= d + o_Wanted.size()) << "item " << n << " cut";
      }
    }

    const CT_UString o_Replacement(u"XY");
    o_Text.v_Replace(&o_Replacement, so.pco_First, so.n_FirstOffset, so.pco_Last, so.n_LastOffset);
    ASSERT_TRUE(o_Text.b_IsValid());
    EXPECT_EQ(o_Shown(o_Text), o_Before.substr(0, d) + u"XY" + o_Before.substr(d + o_Wanted.size()));
  }
  EXPECT_GT(n_Found, 500u) << "the generator finds enough";
}
