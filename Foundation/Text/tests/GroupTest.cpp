// Groups and the paragraph and section markers: similarity, the path search,
// deep copies with the content's owner, and the style number of markers.
#include "Foundation/Text/RTF/Model/Unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace
{
unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

CT_RTF_StringItem* pco_String(const char16_t* qcuz_Text, bool b_Bold = false)
{
  auto* pco = new CT_RTF_StringItem;
  *pco->pco_GetString() = qcuz_Text;
  if (b_Bold)
    pco->pco_GetFormatting()->n_TakeItem(h("b"), 1, nullptr);
  return pco;
}

// A group with a destination word ("" none), value (has value when not 0),
// ID and content.
CT_RTF_Group* pco_Group(const char* qccz_Word, int i_Value, const char* qccz_ID,
                        std::initializer_list<CT_RTF_Item*> ao_Content)
{
  // A new group on the heap, which the caller has to delete or hand on to a text. A value of 0 is
  // not set at all, so b_GetValue stays false for it.
  auto* pco = new CT_RTF_Group;
  if (*qccz_Word)
    pco->vv_SetControl(h(qccz_Word));
  if (i_Value)
    pco->vv_SetValue(i_Value);
  pco->vv_SetID(qccz_ID, static_cast<unsigned>(strlen(qccz_ID)));
  // Position 0 appends, so the content keeps the order of the list.
  for (CT_RTF_Item* pco_Item : ao_Content)
    pco->pcco_GetContent()->v_InTakeItem(0, pco_Item);
  return pco;
}

// Content layout for markers: items separated by "|"; an item of words is a
// control item ("pard s3"), "X" a string item.
void v_BuildControls(CT_RTF_Text* pco_Text, const std::string& o_Layout)
{
  // Tokens are split at blanks, so a bar needs a blank on both sides. "pard s3 | X" gives one
  // control item with two pairs, then a string item.
  std::istringstream o_In(o_Layout);
  CT_RTF_ControlItem* pco_Controls = nullptr;
  for (std::string o; o_In >> o;)
  {
    if (o == "|")
    {
      // Ends the current control item; the next word opens a new one.
      pco_Controls = nullptr;
      continue;
    }
    if (o == "X")
    {
      // pco_Controls is left as it is, so a word after an X needs a bar before it, or it would
      // join the control item that stands before the X.
      pco_Text->v_InTakeItem(0, pco_String(u"x"));
      continue;
    }
    if (!pco_Controls)
    {
      pco_Controls = new CT_RTF_ControlItem;
      pco_Text->v_InTakeItem(0, pco_Controls);
    }
    // The word ends at the first digit: "s3" becomes s with 3. Without a digit n_Digit is npos, so
    // substr takes the whole token and the value is 0.
    const size_t n_Digit = o.find_first_of("0123456789");
    const int i_Value = n_Digit == std::string::npos ? 0 : std::stoi(o.substr(n_Digit));
    pco_Controls->pco_GetControls()->v_AtTakeItem(0, h(o.substr(0, n_Digit).c_str()), i_Value);
  }
}

// The reverse of v_BuildControls, so that a content can be compared with a layout string. An item
// that is no control item shows as X whatever its text, and a value of 0 is not written: "pard"
// stands for the pair pard 0.
std::string o_DescribeControls(const CT_RTF_Text& o_Text)
{
  std::string o_Out;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    if (n > 1)
      o_Out += " | ";
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    const auto* pcco_Controls =
      static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
    if (!pcco_Controls)
    {
      o_Out += "X";
      continue;
    }
    for (unsigned k = 1; k <= pcco_Controls->pco_GetControls()->n_GetItems(); ++k)
    {
      unsigned h_Word = 0;
      int i_Value = 0;
      pcco_Controls->pco_GetControls()->v_AtGetItem(k, &h_Word, &i_Value);
      if (k > 1)
        o_Out += ' ';
      o_Out += CT_RTF_Control::spcco_GetControl(h_Word)->qccz_GetText();
      if (i_Value)
        o_Out += std::to_string(i_Value);
    }
  }
  return o_Out;
}

// "N" for a marker with style N, "-" without a style.
std::string o_Style(const CT_RTF_Group& o)
{
  return o.b_GetValue() ? std::to_string(o.i_GetValue()) : "-";
}

// Every group of the text and below owns its content, and every text is sound.
bool b_OwnersRight(const CT_RTF_Text& o_Text)
{
  // Looks at each group's link back to itself before going down into its content. The text passed
  // in is not checked for an owner of its own, so the tests compare that one separately.
  if (!o_Text.b_IsValid())
    return false;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const auto* pcco =
          static_cast<const CT_RTF_Group*>(o_Text.pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
      if (pcco->pcco_GetContent()->pco_GetGroup() != pcco || !b_OwnersRight(*pcco->pcco_GetContent()))
        return false;
  return true;
}
}  // namespace

TEST(Group, Similarity)
{
  const auto eo_All = CT_RTF_Text::es_CompareAll;
  const auto eo_Ignore = CT_RTF_Text::es_IgnoreFormatting;
  // The rows hold raw pointers to new groups. The comparison leaves them with the test, which
  // deletes both after each row. The pict IDs P and PX differ only in length, so a comparison that
  // stopped at the shorter one would fail there.
  const struct
  {
    const char* qccz_Name;
    CT_RTF_Group* pco_First;
    CT_RTF_Group* pco_Second;
    CT_RTF_Text::et_CompareFlags eo_Flags;
    bool b_Similar;
  } ast_Cases[] = {
    {"field instructions differing only in a trailing data field",
     pco_Group("fldinst", 0, "", {pco_String(u"HYPERLINK"), pco_Group("datafield", 0, "", {pco_String(u"1")})}),
     pco_Group("fldinst", 0, "", {pco_String(u"HYPERLINK"), pco_Group("datafield", 0, "", {pco_String(u"2")})}), eo_All,
     true},
    {"field instruction against one without its data field",
     pco_Group("fldinst", 0, "", {pco_String(u"HYPERLINK"), pco_Group("datafield", 0, "", {})}),
     pco_Group("fldinst", 0, "", {pco_String(u"HYPERLINK")}), eo_All, true},
    {"field instructions differing before the data field",
     pco_Group("fldinst", 0, "", {pco_String(u"A"), pco_Group("datafield", 0, "", {})}),
     pco_Group("fldinst", 0, "", {pco_String(u"B"), pco_Group("datafield", 0, "", {})}), eo_All, false},
    {"field instruction formatting is ignored", pco_Group("fldinst", 0, "", {pco_String(u"A", true)}),
     pco_Group("fldinst", 0, "", {pco_String(u"A")}), eo_All, true},
    {"empty field instruction against a filled one", pco_Group("fldinst", 0, "", {}),
     pco_Group("fldinst", 0, "", {pco_String(u"A")}), eo_All, false},
    {"plain groups ignore formatting", pco_Group("", 0, "", {pco_String(u"abc", true)}),
     pco_Group("", 0, "", {pco_String(u"abc")}), eo_All, true},
    {"destination groups compare formatting", pco_Group("fldrslt", 0, "", {pco_String(u"abc", true)}),
     pco_Group("fldrslt", 0, "", {pco_String(u"abc")}), eo_All, false},
    {"unless the caller ignores it", pco_Group("fldrslt", 0, "", {pco_String(u"abc", true)}),
     pco_Group("fldrslt", 0, "", {pco_String(u"abc")}), eo_Ignore, true},
    {"pict groups by value and ID only", pco_Group("pict", 3, "P", {pco_String(u"0a0b")}),
     pco_Group("pict", 3, "P", {}), eo_All, true},
    {"pict groups with other values", pco_Group("pict", 3, "P", {}), pco_Group("pict", 4, "P", {}), eo_All, false},
    {"pict groups with other IDs", pco_Group("pict", 3, "P", {}), pco_Group("pict", 3, "PX", {}), eo_All, false},
    {"object groups ignore content", pco_Group("object", 0, "", {pco_String(u"a")}),
     pco_Group("object", 0, "", {pco_String(u"b")}), eo_All, true},
    {"other controls", pco_Group("fldrslt", 0, "", {}), pco_Group("fldinst", 0, "", {}), eo_All, false},
    {"a group against a paragraph marker", pco_Group("s", 0, "S", {}), new CT_RTF_Paragraph, eo_All, false},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    EXPECT_EQ(so.pco_First->vb_IsSimilar(so.pco_Second, so.eo_Flags), so.b_Similar);
    delete so.pco_First;
    delete so.pco_Second;
  }

  // The mark of an ignorable destination counts; the group's own formatting not.
  std::unique_ptr<CT_RTF_Group> po_First(pco_Group("fldrslt", 0, "", {}));
  std::unique_ptr<CT_RTF_Group> po_Second(pco_Group("fldrslt", 0, "", {}));
  // The bold is on the group itself here, not on a string in its content as in the fldrslt rows
  // above, where it does count under es_CompareAll.
  po_First->pco_GetFormatting()->n_TakeItem(h("b"), 1, nullptr);
  EXPECT_TRUE(po_First->vb_IsSimilar(po_Second.get(), eo_All));
  po_Second->v_SetIgnoreUnknown(1);
  EXPECT_FALSE(po_First->vb_IsSimilar(po_Second.get(), eo_All));
}

TEST(Group, PathSearchDescendsThroughContents)
{
  CT_RTF_Text o;
  o.v_InTakeItem(0, pco_String(u"a"));
  // This field is item 2 and has no fldinst, so a search that gave up at the first matching field
  // would find nothing.
  o.v_InTakeItem(0, pco_Group("field", 0, "", {pco_Group("fldrslt", 0, "", {})}));
  CT_RTF_Group* pco_Instruction = pco_Group("fldinst", 0, "", {pco_String(u"PAGE")});
  // The instruction is the second item of item 3, behind a string, so the search within a content
  // has to pass over items that are no match.
  o.v_InTakeItem(0, pco_Group("field", 0, "", {pco_String(u"b"), pco_Instruction, pco_Group("fldrslt", 0, "", {})}));
  CT_RTF_Group* pco_Later = pco_Group("fldinst", 0, "", {});
  o.v_InTakeItem(0, pco_Group("field", 0, "", {pco_Later}));

  EXPECT_EQ(o.pco_GetGroup(1, -1, {h("field"), h("fldinst")}), pco_Instruction)
    << "the first field has no instruction and is passed over";
  // Starting at item 4 skips the instruction in item 3. An end of -1 means the last item.
  EXPECT_EQ(o.pco_GetGroup(4, -1, {h("field"), h("fldinst")}), pco_Later);
  // Items 1 to 2 hold just the string and the field without an instruction.
  EXPECT_EQ(o.pco_GetGroup(1, 2, {h("field"), h("fldinst")}), nullptr) << "outside the range";
  EXPECT_EQ(o.pco_GetGroup(1, -1, {h("field")}), o.pco_AtGetItem(2));
  EXPECT_EQ(o.pco_GetGroup(1, -1, {h("field"), h("datafield")}), nullptr);
  EXPECT_EQ(o.pco_GetGroup(1, -1, {h("fldinst")}), nullptr) << "only the top level is searched for the first word";
  EXPECT_EQ(o.pco_GetGroup(1, -1, {}), nullptr);
  // As a start, -1 is item 4, which lies after item 1. The result is null even though the text has
  // three fields.
  EXPECT_EQ(o.pco_GetGroup(-1, 1, {h("field")}), nullptr) << "from after to: empty";
}

TEST(Group, CopiesAreDeepAndKeepTheContentsOwner)
{
  // A group holding a marked stretch and a nested group with a mark of its own.
  std::unique_ptr<CT_RTF_Group> po(pco_Group("fldrslt", 2, "ID", {}));
  CT_RTF_Text* pco_Content = po->pcco_GetContent();
  auto* pco_Mark = new CT_RTF_Mark(2u);
  // The positions go into the text first, because the mark is tied to them through
  // pco_AtGetPosition. That call counts positions and not items: position 2 is the third item
  // here.
  pco_Content->v_InTakeItem(0, new CT_RTF_Position);
  pco_Content->v_InTakeItem(0, pco_String(u"abc"));
  pco_Content->v_InTakeItem(0, new CT_RTF_Position);
  pco_Mark->v_AtTakePosition(1, pco_Content->pco_AtGetPosition(1));
  pco_Mark->v_AtTakePosition(2, pco_Content->pco_AtGetPosition(2));
  CT_RTF_Group* pco_Nested = pco_Group("", 0, "", {new CT_RTF_Position, pco_String(u"d")});
  (new CT_RTF_Mark(0u))->v_TakePosition(pco_Nested->pcco_GetContent()->pco_AtGetPosition(1));
  pco_Content->v_InTakeItem(0, pco_Nested);
  EXPECT_TRUE(b_OwnersRight(*pco_Content));

  std::unique_ptr<CT_RTF_Group> po_Copy(static_cast<CT_RTF_Group*>(po->vpco_Copy()));
  EXPECT_TRUE(po_Copy->vb_IsSimilar(po.get(), CT_RTF_Text::es_CompareAll));
  EXPECT_STREQ(po_Copy->qccz_GetID(), "ID");
  EXPECT_TRUE(po_Copy->b_GetValue());
  EXPECT_EQ(po_Copy->pcco_GetContent()->pco_GetGroup(), po_Copy.get());
  EXPECT_TRUE(b_OwnersRight(*po_Copy->pcco_GetContent()));
  // A mark shared between the copy and the source would tie positions in two separate texts
  // together, and deleting either text would affect the other.
  EXPECT_NE(po_Copy->pcco_GetContent()->pco_AtGetPosition(1)->pco_GetMark(), pco_Mark) << "a mark of its own";

  // v_Copy into another group, and copying the content into a group.
  CT_RTF_Group o_Other;
  o_Other.v_Copy(po.get());
  EXPECT_TRUE(o_Other.vb_IsSimilar(po.get(), CT_RTF_Text::es_CompareAll));
  EXPECT_EQ(o_Other.pcco_GetContent()->pco_GetGroup(), &o_Other);
  EXPECT_TRUE(b_OwnersRight(*o_Other.pcco_GetContent()));
  // An implementation that emptied the target before reading the source would lose everything
  // here. The four items are a position, the string, a position and the nested group.
  o_Other.v_Copy(&o_Other);
  EXPECT_EQ(o_Other.pcco_GetContent()->n_GetItems(), 4u) << "a copy from itself changes nothing";
  CT_RTF_Group o_Third;
  // Sets the content from a text that another group owns. The items must arrive as similar ones,
  // with the owner links pointing at o_Third and its nested groups, not at the group they came
  // from.
  o_Third.vv_SetContent(pco_Content);
  EXPECT_TRUE(o_Third.pcco_GetContent()->b_IsSimilar(pco_Content, CT_RTF_Text::es_CompareAll));
  EXPECT_TRUE(b_OwnersRight(*o_Third.pcco_GetContent()));
  EXPECT_EQ(o_Third.pcco_GetContent()->pco_GetGroup(), &o_Third);

  // vv_Set empties it all and keeps the owner.
  o_Other.vv_Set();
  EXPECT_EQ(o_Other.pcco_GetContent()->n_GetItems(), 0u);
  EXPECT_STREQ(o_Other.qccz_GetID(), "");
  EXPECT_EQ(o_Other.h_GetControl(), 0u);
  EXPECT_FALSE(o_Other.b_GetValue());
  EXPECT_EQ(o_Other.pcco_GetContent()->pco_GetGroup(), &o_Other);

  // The ID takes the length given; null empties it.
  o_Other.vv_SetID("FNX", 2);
  EXPECT_STREQ(o_Other.qccz_GetID(), "FN");
  o_Other.vv_SetID(nullptr, 5);
  EXPECT_STREQ(o_Other.qccz_GetID(), "");
}

TEST(Marker, StyleNumberReadFromTheContent)
{
  // "0" and "-" are different results: 0 is a style set by a reset word, "-" means that no word
  // named a style. Within an item the last naming word wins, so "s3 s6" gives 6. In "pard s4 | X |
  // ql" the last item names none, so the search goes on back to s4.
  const struct
  {
    const char* qccz_Content;
    const char* qccz_Style;
  } ast_Cases[] = {
    {"pard s3 ql", "3"},
    {"s3 pard", "0"},  // a reset after the style word cancels it
    {"ql", "-"},
    {"", "-"},
    {"s2 | X | pard", "0"},  // the search from the end stops at the last naming item
    {"pard s4 | X | ql", "4"},
    {"pard s3 pard", "0"},
    {"pard s3 s6", "6"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Content);
    CT_RTF_Text o_Content;
    v_BuildControls(&o_Content, so.qccz_Content);
    CT_RTF_Paragraph o;
    o.vv_SetContent(&o_Content);
    EXPECT_EQ(o_Style(o), so.qccz_Style);
    // The copy has to report the same style as the marker it was made from, including the rows
    // without one.
    std::unique_ptr<CT_RTF_Item> po_Copy(o.vpco_Copy());
    EXPECT_EQ(o_Style(*static_cast<CT_RTF_Group*>(po_Copy.get())), so.qccz_Style);
  }
  CT_RTF_Text o_Content;
  // A section reads its style from ds, where a paragraph reads it from s.
  v_BuildControls(&o_Content, "sectd ds2 sbknone");
  CT_RTF_Section o_Section;
  o_Section.vv_SetContent(&o_Content);
  EXPECT_EQ(o_Style(o_Section), "2");
}

TEST(Marker, SettingTheStyleNumber)
{
  // The new word goes right after the reset word or replaces the style word in force. Without
  // either, as for "X" or "ql", it gets a control item of its own at the front. In "s3 s1 pard ql"
  // both old style words are dropped, while in "s2 | X | pard" the s2 stays, as it is in another
  // item.
  const struct
  {
    const char* qccz_Content;
    int i_Set;  // -1: vv_SetValue()
    const char* qccz_After;
    const char* qccz_Style;
  } ast_Cases[] = {
    {"pard ql", 5, "pard s5 ql", "5"},
    {"", 5, "s5", "5"},
    {"X", 5, "s5 | X", "5"},
    {"ql", 5, "s5 | ql", "5"},
    {"pard s5 ql", 5, "pard s5 ql", "5"},
    {"pard s5 ql", 7, "pard s7 ql", "7"},
    {"pard s5", -1, "pard", "-"},
    {"ql", -1, "ql", "-"},
    {"s2 | X | pard", 4, "s2 | X | pard s4", "4"},
    // The style word before the reset is cancelled by it: the new one goes
    // after the reset, so a copy reads it back.
    {"s3 pard", 5, "pard s5", "5"},
    {"s3 s1 pard ql", 5, "pard s5 ql", "5"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(std::string(so.qccz_Content) + " / " + std::to_string(so.i_Set));
    CT_RTF_Text o_Content;
    v_BuildControls(&o_Content, so.qccz_Content);
    CT_RTF_Paragraph o;
    o.vv_SetContent(&o_Content);
    // The call without an argument removes the style; the call with one sets it.
    if (so.i_Set < 0)
      o.vv_SetValue();
    else
      o.vv_SetValue(so.i_Set);
    EXPECT_EQ(o_DescribeControls(*o.pcco_GetContent()), so.qccz_After);
    EXPECT_EQ(o_Style(o), so.qccz_Style);
    // Only a style that was set is compared with a copy. After a removal the content can be just
    // "pard", which the reading test takes as style 0, while the marker itself reports none.
    if (so.i_Set >= 0)
    {
      std::unique_ptr<CT_RTF_Item> po_Copy(o.vpco_Copy());
      EXPECT_EQ(o_Style(*static_cast<CT_RTF_Group*>(po_Copy.get())), so.qccz_Style) << "a copy reads it back";
    }
  }

  // A marker whose style was removed still holds its reset word: a new style
  // goes after it, where the next reading finds it.
  CT_RTF_Text o_Content;
  // The content goes from "pard s5" to "pard" and then to "pard s6". Put in front of pard, the s6
  // would be cancelled by the reset and a copy would read 0.
  v_BuildControls(&o_Content, "pard s5");
  CT_RTF_Paragraph o;
  o.vv_SetContent(&o_Content);
  o.vv_SetValue();
  o.vv_SetValue(6);
  EXPECT_EQ(o_DescribeControls(*o.pcco_GetContent()), "pard s6");
  std::unique_ptr<CT_RTF_Item> po_Copy(o.vpco_Copy());
  EXPECT_EQ(o_Style(*static_cast<CT_RTF_Group*>(po_Copy.get())), "6");
}

TEST(Marker, FixedWordsSimilarityAndCopies)
{
  CT_RTF_Paragraph o_First, o_Second;
  CT_RTF_Section o_Section;
  EXPECT_EQ(o_First.h_GetControl(), h("s"));
  EXPECT_STREQ(o_First.qccz_GetID(), "S");
  EXPECT_EQ(o_Section.h_GetControl(), h("ds"));
  EXPECT_STREQ(o_Section.qccz_GetID(), "DS");
  // Both setters can be called on a marker but must not change it, since its word and ID are fixed
  // by its type.
  o_First.vv_SetID("X", 1);
  o_First.vv_SetControl(h("b"));
  EXPECT_EQ(o_First.h_GetControl(), h("s"));
  EXPECT_STREQ(o_First.qccz_GetID(), "S");

  CT_RTF_Text o_Content;
  v_BuildControls(&o_Content, "pard s3 qc | X");
  o_Second.vv_SetContent(&o_Content);
  // The second marker now differs from the first in style, content and list level, and none of
  // these may count in the comparison.
  o_Second.v_SetListLevel(2);
  EXPECT_TRUE(o_First.vb_IsSimilar(&o_Second, CT_RTF_Text::es_CompareAll)) << "whatever style and content";
  EXPECT_FALSE(o_First.vb_IsSimilar(&o_Section, CT_RTF_Text::es_IgnoreFormatting));
  EXPECT_FALSE(o_Section.vb_IsSimilar(&o_First, CT_RTF_Text::es_IgnoreFormatting));

  std::unique_ptr<CT_RTF_Item> po_Copy(o_Second.vpco_Copy());
  // po_Copy keeps the ownership; this pointer is only a typed view of the same object. The
  // assertion stops the test on null because the lines below dereference it.
  auto* pco_Copy = static_cast<CT_RTF_Paragraph*>(po_Copy->vpv_IsA(CT_RTF_Paragraph::spcco_GetType()));
  ASSERT_NE(pco_Copy, nullptr);
  EXPECT_EQ(pco_Copy->n_GetListLevel(), 2u);
  EXPECT_EQ(o_Style(*pco_Copy), "3");
  EXPECT_EQ(pco_Copy->pcco_GetContent()->pco_GetGroup(), pco_Copy);
  EXPECT_EQ(o_DescribeControls(*pco_Copy->pcco_GetContent()), "pard s3 qc | X");

  // Emptied, a marker is still a marker of its kind.
  pco_Copy->vv_Set();
  o_Section.vv_Set();
  EXPECT_EQ(pco_Copy->pcco_GetContent()->n_GetItems(), 0u);
  EXPECT_EQ(o_Style(*pco_Copy), "-");
  EXPECT_EQ(pco_Copy->n_GetListLevel(), 0u);
  EXPECT_EQ(pco_Copy->h_GetControl(), h("s"));
  EXPECT_STREQ(pco_Copy->qccz_GetID(), "S");
  EXPECT_EQ(o_Section.h_GetControl(), h("ds"));
  EXPECT_STREQ(o_Section.qccz_GetID(), "DS");
}
