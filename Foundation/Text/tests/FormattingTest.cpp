// Character formatting: the side effects of the exclusive words, applied
// through take and melt and read back as pairs and kind slots.
#include "Foundation/Text/RTF/Model/Formatting.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

const char* qccz_Word(unsigned h_Control)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Control);
  return pcco ? pcco->qccz_GetText() : "?";
}

// Applies steps "T:word:value" (take) or "M:word:value" (melt), blank-separated.
void v_Apply(CT_RTF_Formatting* pco, const std::string& o_Steps)
{
  std::istringstream o_In(o_Steps);
  for (std::string o; o_In >> o;)
  {
    const size_t n_Colon = o.find(':', 2);
    const std::string o_Word = o.substr(2, n_Colon - 2);
    unsigned h_Word = h(o_Word.c_str());
    if (!h_Word)
      h_Word = CT_RTF_Control::sh_TakeControl(o_Word.c_str());
    const int i_Value = std::stoi(o.substr(n_Colon + 1));
    if (o[0] == 'T')
      pco->n_TakeItem(h_Word, i_Value, nullptr);
    else
      pco->n_MeltItem(h_Word, i_Value, nullptr);
  }
}

// "word value" for every pair, in order.
std::string o_Pairs(const CT_RTF_Formatting& o)
{
  std::string o_Out;
  const CT_RTF_Controls* pcco = o.pcco_GetControls();
  for (unsigned n = 1; n <= pcco->n_GetItems(); ++n)
  {
    unsigned h_Word = 0;
    int i_Value = 0;
    pcco->v_AtGetItem(n, &h_Word, &i_Value);
    if (!o_Out.empty())
      o_Out += ' ';
    o_Out += std::string(qccz_Word(h_Word)) + " " + std::to_string(i_Value);
  }
  return o_Out;
}

// "kind=word" for every set slot.
std::string o_Slots(const CT_RTF_Formatting& o)
{
  const struct
  {
    const char* qccz_Kind;
    unsigned h_Slot;
  } ast[] = {{"pos", o.h_GetPosition()},  {"apos", o.h_GetAssociatedPosition()},
             {"script", o.h_GetScript()}, {"spacing", o.h_GetSpacing()},
             {"caps", o.h_GetCapitals()}, {"acaps", o.h_GetAssociatedCapitals()},
             {"ul", o.h_GetUnderline()},  {"aul", o.h_GetAssociatedUnderline()}};
  std::string o_Out;
  for (const auto& so : ast)
    if (so.h_Slot)
    {
      if (!o_Out.empty())
        o_Out += ' ';
      o_Out += std::string(so.qccz_Kind) + "=" + qccz_Word(so.h_Slot);
    }
  return o_Out;
}
}  // namespace

TEST(Formatting, SideEffectsOfTheExclusiveWords)
{
  const struct
  {
    const char* qccz_Steps;
    const char* qccz_Pairs;
    const char* qccz_Slots;
  } ast_Cases[] = {
    // plain removes everything and is not stored
    {"T:b:1 T:up:6 T:super:1 T:caps:1 T:ul:1 T:aul:1 T:expnd:4 T:plain:0", "", ""},
    {"M:b:1 M:dn:2 M:plain:0 M:i:1", "i 1", ""},
    // script: take replaces, melting nosupersub ends it, taking records it
    {"T:super:1 T:sub:1", "sub 1", "script=sub"},
    {"T:sub:1 M:nosupersub:1", "", ""},
    {"T:super:1 T:nosupersub:1", "nosupersub 1", "script=nosupersub"},
    {"M:super:0", "super 1", "script=super"},
    {"T:sub:1 T:b:1 T:sub:1", "sub 1 b 1", "script=sub"},
    // character styles: several at once, -N removes N, no duplicates
    {"T:cs:5 T:cs:7", "cs 5 cs 7", ""},
    {"T:cs:5 T:cs:7 T:cs:-5", "cs 7", ""},
    {"T:cs:5 M:cs:5", "cs 5", ""},
    {"T:cs:5 T:cs:0", "cs 5", ""},
    // capitals
    {"T:caps:1 T:scaps:1", "caps 1", "caps=caps"},
    {"T:caps:0 T:scaps:1", "scaps 1", "caps=scaps"},
    {"T:caps:1 T:caps:2", "caps 2", "caps=caps"},
    {"T:acaps:1 T:ascaps:1", "acaps 1", "acaps=acaps"},
    // toggles without side effect: melt 0 removes, take 0 records
    {"T:b:1 M:b:0", "", ""},
    {"T:b:1 T:i:1 T:b:0", "i 1 b 0", ""},
    // positions and spacing replace the kind's word
    {"T:up:6 T:dn:4", "dn 4", "pos=dn"},
    {"T:up:6 T:up:3", "up 3", "pos=up"},
    {"T:aup:2 T:fs:20 T:adn:3", "fs 20 adn 3", "apos=adn"},
    {"T:expnd:4 T:expndtw:20", "expndtw 20", "spacing=expndtw"},
    // underline: a new style replaces, value 0 is the kind's none word
    {"T:ul:1 T:uldb:1", "uldb 1", "ul=uldb"},
    {"T:ul:0", "ulnone 1", "ul=ulnone"},
    {"T:ul:1 M:ul:0", "", ""},
    {"T:uldb:1 T:ul:0 T:ulnone:0", "ulnone 1", "ul=ulnone"},
    {"T:aul:0", "aulnone 1", "aul=aulnone"},
    {"T:auldb:1 M:aul:0", "", ""},
    {"T:ul:1 T:auld:1", "ul 1 auld 1", "ul=ul aul=auld"},
    // a run-time word replaces its pair like any word without side effect
    {"T:xqlxword:1 T:fs:24 T:xqlxword:2", "fs 24 xqlxword 2", ""},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Steps);
    CT_RTF_Formatting o;
    v_Apply(&o, so.qccz_Steps);
    EXPECT_EQ(o_Pairs(o), so.qccz_Pairs);
    EXPECT_EQ(o_Slots(o), so.qccz_Slots);
  }
  EXPECT_EQ(CT_RTF_Formatting::spmfeo_GetSideEffects(h("xqlxword")), nullptr);
  CT_RTF_Control::sv_ResetRunTimeWords();
}

TEST(Formatting, TakeAndMeltOfAnotherFormatting)
{
  CT_RTF_Formatting o_Into, o_Other;
  v_Apply(&o_Into, "T:fs:24 T:dn:4");
  v_Apply(&o_Other, "T:fs:20 T:up:6");
  o_Into.v_Take(&o_Other);
  EXPECT_EQ(o_Pairs(o_Into), "fs 20 up 6");
  EXPECT_EQ(o_Slots(o_Into), "pos=up");

  // Melting the other's \b0 removes b; taking a formatting into itself keeps it.
  CT_RTF_Formatting o_Off;
  v_Apply(&o_Off, "T:b:0");
  v_Apply(&o_Into, "T:b:1");
  o_Into.v_Melt(&o_Off);
  EXPECT_EQ(o_Pairs(o_Into), "fs 20 up 6");
  o_Into.v_Take(&o_Into);
  EXPECT_EQ(o_Pairs(o_Into), "fs 20 up 6");
}

TEST(Formatting, RemovingAndFindingWords)
{
  CT_RTF_Formatting o;
  v_Apply(&o, "T:b:1 T:up:6 T:cs:5 T:fs:20");
  int i_Old = -1;
  EXPECT_EQ(o.n_TakeItem(h("b"), 0, &i_Old), 1u) << "the place b had";
  EXPECT_EQ(i_Old, 1);
  EXPECT_EQ(o_Pairs(o), "up 6 cs 5 fs 20 b 0");

  // The kind of dn is the active position word up.
  unsigned h_Kind = 0;
  int i_Value = 0;
  EXPECT_EQ(o.n_GetKind(h("dn"), &h_Kind, &i_Value), 1u);
  EXPECT_EQ(h_Kind, h("up"));
  EXPECT_EQ(i_Value, 6);
  h_Kind = h("fs");
  EXPECT_EQ(o.n_GetKind(h("fs"), &h_Kind, &i_Value), 3u) << "a word without side effect is its own kind";
  EXPECT_EQ(o.n_GiveKind(h("up"), &h_Kind, &i_Value), 1u);
  EXPECT_EQ(o_Pairs(o), "cs 5 fs 20 b 0");
  EXPECT_EQ(o_Slots(o), "pos=up") << "giving the kind leaves the slot";

  // A character style goes only by its exact pair; plain is never given.
  EXPECT_EQ(o.n_GiveItem(h("cs"), &i_Value), 0u);
  EXPECT_EQ(o.n_GiveItem(h("plain"), &i_Value), 0u);
  EXPECT_EQ(o_Pairs(o), "cs 5 fs 20 b 0");
  EXPECT_EQ(o.n_GiveItem(h("cs"), 5), 1u);
  EXPECT_EQ(o.n_GiveItem(h("fs"), &i_Value), 1u);
  EXPECT_EQ(i_Value, 20);

  // Removing a pair clears its kind slot.
  v_Apply(&o, "T:super:1 T:ul:1");
  EXPECT_EQ(o_Slots(o), "pos=up script=super ul=ul");
  unsigned h_Given = 0;
  o.v_AtGiveItem(2, &h_Given, nullptr);
  EXPECT_EQ(h_Given, h("super"));
  EXPECT_EQ(o.n_GiveItem(h("ul"), nullptr), 2u);
  EXPECT_EQ(o_Slots(o), "pos=up");
  o.v_Give();
  EXPECT_EQ(o_Pairs(o) + o_Slots(o), "");
}

TEST(Formatting, SubsetAndComparisonIgnoreOrder)
{
  CT_RTF_Formatting o_Empty, o_Bold, o_NotBold, o_Both, o_Reversed;
  v_Apply(&o_Bold, "T:b:1");
  v_Apply(&o_NotBold, "T:b:0");
  v_Apply(&o_Both, "T:fs:20 T:b:1");
  v_Apply(&o_Reversed, "T:b:1 T:fs:20");
  EXPECT_TRUE(o_Empty.b_IsSubset(&o_NotBold));
  EXPECT_FALSE(o_Bold.b_IsSubset(&o_NotBold));
  EXPECT_TRUE(o_Bold.b_IsSubset(&o_Both));
  EXPECT_FALSE(o_Both.b_IsSubset(&o_Bold));
  EXPECT_EQ(o_Both.n_Compare(&o_Reversed, 0), 0u);
  EXPECT_EQ(o_Both.n_Compare(&o_Bold, 0), 2u);
}

TEST(Formatting, PushAndPopRestorePairsAndSlots)
{
  CT_RTF_Formatting o;
  v_Apply(&o, "T:b:1 T:up:6 T:caps:1");
  o.v_PushItems();
  v_Apply(&o, "T:dn:4 T:plain:0 T:i:1 T:scaps:1");
  EXPECT_EQ(o_Pairs(o), "i 1 scaps 1");
  o.v_PushItems();
  v_Apply(&o, "T:ul:1");

  // A copy takes the lowest saved levels asked for.
  CT_RTF_Formatting o_Copy(&o, 1);
  EXPECT_EQ(o_Copy.n_GetStacked(), 1u);
  EXPECT_EQ(o_Copy.n_Compare(&o, 0), 0u);
  o_Copy.v_PopItems();
  EXPECT_EQ(o_Pairs(o_Copy), "b 1 up 6 caps 1");

  o.v_PopItems();
  EXPECT_EQ(o_Pairs(o), "i 1 scaps 1");
  EXPECT_EQ(o_Slots(o), "caps=scaps");
  o.v_PopItems();
  EXPECT_EQ(o_Pairs(o), "b 1 up 6 caps 1");
  EXPECT_EQ(o_Slots(o), "pos=up caps=caps");
  // The restored slots rule again: scaps is ignored while caps is on.
  v_Apply(&o, "T:scaps:1 T:dn:2");
  EXPECT_EQ(o_Pairs(o), "b 1 caps 1 dn 2");
  o.v_PopItems();  // nothing saved: nothing changes
  EXPECT_EQ(o_Pairs(o), "b 1 caps 1 dn 2");
}
