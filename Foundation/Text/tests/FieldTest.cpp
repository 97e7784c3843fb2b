// Index and contents entries, fields and black boxes: how each kind sorts
// its content, the ranges and groups it gives, similarity and copies.
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/tests/ItemLayout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

using namespace item_layout;

namespace
{
// Builds a text from the shorthand and hands it to `vv_SetContent`, where the type under test
// sorts it. The scratch text dies on return, so the checks that follow rely on the object holding
// its own content.
template <class T>
std::unique_ptr<T> po_Make(const std::string& o_Content)
{
  auto po = std::make_unique<T>();
  CT_RTF_Text o;
  v_Build(&o, o_Content);
  po->vv_SetContent(&o);
  return po;
}

// The null test decides alone: without a text the numbers are ignored and the result is "-".
// Otherwise 1 and 2 give "1..2", both ends included.
std::string o_Range(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To)
{
  return pcco_Text ? std::to_string(n_From) + ".." + std::to_string(n_To) : "-";
}

// Flattens an entry to one line so that a table row can hold it. Levels are counted from 1, and a
// null level prints as "empty" but keeps its place: "<Subentry>|Sub" has nothing before the
// separator and gives "empty 2..2".
std::string o_Levels(const CT_RTF_IndexEntry& o)
{
  std::string o_Out;
  for (unsigned n = 1; n <= o.n_GetLevels(); ++n)
  {
    unsigned n_From = 0, n_To = 0;
    const CT_RTF_Text* pcco = o.pcco_AtGetLevel(n, &n_From, &n_To);
    if (n > 1)
      o_Out += ' ';
    o_Out += pcco ? o_Range(pcco, n_From, n_To) : "empty";
  }
  // The reference range counts inside the text of the reference group, not in the entry. With
  // {txe:p} standing as item 4 of the entry, the result is still "ref p 1..1".
  unsigned n_From = 0, n_To = 0;
  if (const CT_RTF_Text* pcco = o.pcco_GetReference(&n_From, &n_To))
    o_Out += " ref " + o_Describe(*pcco) + " " + o_Range(pcco, n_From, n_To);
  return o_Out;
}

// Item positions start at 1, which leaves 0 free to mean a null item in the tables.
unsigned n_Index(const CT_RTF_Item* pcco)
{
  return pcco ? pcco->n_GetTextItem() : 0;
}
}  // namespace

// Sorting moves control words into one item at the end and puts the last txe group before it;
// earlier txe groups and the rxe groups a later one replaces are dropped. Strings that were
// neighbours from the start stay separate, so "Ma|in" spans 1..2, while A, B and C become one
// string once the items between them leave. A paragraph marker stays first and outside the level,
// so the first range is then 2..2. An empty {txe} stays in the content but yields no reference.
TEST(IndexEntryGroup, LevelsReferenceAndControls)
{
  const struct
  {
    const char* qccz_Content;
    const char* qccz_After;
    const char* qccz_Levels;
  } ast_Cases[] = {
    {"[bxe]|Main|<Subentry>|Sub", "Main|<Subentry>|Sub|[bxe]", "1..1 3..3"},
    {"<Subentry>|Sub", "<Subentry>|Sub", "empty 2..2"},
    {"Main|<Subentry>", "Main|<Subentry>", "1..1 empty"},
    {"{txe:see page}|Main", "Main|{txe:see page}", "1..1 ref see page 1..1"},
    {"[bxe]|{rxe:bm}|Ma|in|[ixe]|{txe:p}|{rxe:bm2}", "Ma|in|{txe:p}|{rxe:bm2}|[bxe ixe]", "1..2 ref p 1..1"},
    {"{txe:old}|Main|{txe:new}", "Main|{txe:new}", "1..1 ref new 1..1"},
    {"Main|{txe}", "Main|{txe}", "1..1"},
    {"^|A|<Subentry>|B|<Subentry>|C", "^|A|<Subentry>|B|<Subentry>|C", "2..2 4..4 6..6"},
    {"[bxe]", "[bxe]", "empty"},
    {"", "", "empty"},
    {"A|[bxe]|<Subentry>|B", "A|<Subentry>|B|[bxe]", "1..1 3..3"},
    // Strings that met where words or groups were taken out are joined.
    {"A|[bxe]|B|{txe:p}|C|<Subentry>|D|[ixe]|E", "ABC|<Subentry>|DE|{txe:p}|[bxe ixe]", "1..1 3..3 ref p 1..1"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Content);
    const auto po = po_Make<CT_RTF_IndexEntry>(so.qccz_Content);
    EXPECT_EQ(o_Describe(*po->pcco_GetContent()), so.qccz_After);
    EXPECT_EQ(o_Levels(*po), so.qccz_Levels);
    EXPECT_EQ(po->h_GetControl(), h("xe"));
    EXPECT_STREQ(po->qccz_GetID(), "XE");
    // The controls item stands last in the content.
    if (po->pco_GetControls())
    {
      EXPECT_EQ(n_Index(po->pco_GetControls()), po->pcco_GetContent()->n_GetItems());
    }

    // Copies, and setting the sorted content again, find the same.
    std::unique_ptr<CT_RTF_IndexEntry> po_Copy(static_cast<CT_RTF_IndexEntry*>(po->vpco_Copy()));
    CT_RTF_IndexEntry o_Assigned;
    o_Assigned.v_Copy(po.get());
    // The setter is given the object's own content, so source and destination are the same entry.
    // It has to survive that without losing items or moving levels.
    po->vv_SetContent(po->pcco_GetContent());
    for (const CT_RTF_IndexEntry* pcco :
         std::initializer_list<const CT_RTF_IndexEntry*>{po.get(), po_Copy.get(), &o_Assigned})
    {
      EXPECT_EQ(o_Describe(*pcco->pcco_GetContent()), so.qccz_After);
      EXPECT_EQ(o_Levels(*pcco), so.qccz_Levels);
    }
    EXPECT_TRUE(po_Copy->vb_IsSimilar(po.get(), CT_RTF_Text::es_CompareAll));
  }
}

// A contents entry has a single level: the items left after the control words go last. When
// nothing but controls or a paragraph marker remains, there is no level and the range prints as
// "-".
TEST(ContentsEntryGroup, LevelAndControls)
{
  const struct
  {
    const char* qccz_Content;
    const char* qccz_After;
    const char* qccz_Level;
  } ast_Cases[] = {
    {"[tcl2]|Chapter 1", "Chapter 1|[tcl2]", "1..1"},
    {"Chapter|[tcf67]| 1|[tcl2]", "Chapter 1|[tcf67 tcl2]", "1..1"},
    {"[tcl2]|[tcf67]", "[tcl2 tcf67]", "-"},
    {"^|Chapter", "^|Chapter", "2..2"},
    {"^", "^", "-"},
    {"", "", "-"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Content);
    const auto po = po_Make<CT_RTF_ContentsEntry>(so.qccz_Content);
    EXPECT_EQ(o_Describe(*po->pcco_GetContent()), so.qccz_After);
    // 99 is a position none of these short contents reaches, so finding it afterwards proves that
    // a null return wrote nothing.
    unsigned n_From = 99, n_To = 99;
    const CT_RTF_Text* pcco = po->pcco_GetLevel(&n_From, &n_To);
    EXPECT_EQ(o_Range(pcco, n_From, n_To), so.qccz_Level);
    if (!pcco)
    {
      EXPECT_EQ(n_From, 99u) << "outputs untouched";
    }
    EXPECT_EQ(po->h_GetControl(), h("tc"));
    EXPECT_STREQ(po->qccz_GetID(), "TC");
    std::unique_ptr<CT_RTF_ContentsEntry> po_Copy(static_cast<CT_RTF_ContentsEntry*>(po->vpco_Copy()));
    EXPECT_EQ(o_Describe(*po_Copy->pcco_GetContent()), so.qccz_After);
    n_From = n_To = 99;
    pcco = po_Copy->pcco_GetLevel(&n_From, &n_To);
    EXPECT_EQ(o_Range(pcco, n_From, n_To), so.qccz_Level);
  }
  CT_RTF_ContentsEntry o;
  // The temporary entry lives until the end of this statement, long enough for its content pointer
  // to be read by the call.
  o.vv_SetContent(po_Make<CT_RTF_ContentsEntry>("[tcl2]|x")->pcco_GetContent());
  o.vv_SetID("ZZ", 2);
  o.vv_SetControl(h("b"));
  // The reset drops the content together with what was found in it, so neither the controls item
  // nor the level may be returned any more. Control and ID come back as "tc" and "TC", whatever
  // the two setters before were given.
  o.vv_Set();
  EXPECT_EQ(o.h_GetControl(), h("tc"));
  EXPECT_STREQ(o.qccz_GetID(), "TC");
  EXPECT_EQ(o.pco_GetControls(), nullptr);
  unsigned n_From = 0, n_To = 0;
  EXPECT_EQ(o.pcco_GetLevel(&n_From, &n_To), nullptr);
}

// The ID is the first word of the instruction in upper case, found past blanks and backslashes
// even when they fill several strings; if only those are present it is empty. Control words taken
// from the top level and fldalt from instructions gather in one item ahead of the groups, with
// repeats kept: fldalt, flddirty and a second fldalt give "[fldalt flddirty fldalt]".
TEST(FieldGroup, InstructionResultAndControls)
{
  const struct
  {
    const char* qccz_Content;
    const char* qccz_After;
    const char* qccz_ID;
    // These are item positions after sorting, not counts. In
    // "^|[fldalt]|{fldinst:PAGE}|{fldrslt:2}" they are 2, 3 and 4; a part that is missing is 0.
    unsigned n_Controls, n_Instruction, n_Result;
  } ast_Cases[] = {
    {"{fldinst: hyperlink \"x\"}|{fldrslt:Link}", "{fldinst: hyperlink \"x\"}|{fldrslt:Link}", "HYPERLINK", 0, 1, 2},
    {"{fldinst: \\\\ |  |PAGE}|{fldrslt:3}", "{fldinst: \\\\ |  |PAGE}|{fldrslt:3}", "PAGE", 0, 1, 2},
    {"{fldinst: \\\\ |  }", "{fldinst: \\\\ |  }", "", 0, 1, 0},
    {"{fldinst:\\toc}", "{fldinst:\\toc}", "TOC", 0, 1, 0},
    // The later instruction wins; the earlier one goes.
    {"{fldinst:PAGE}|{fldinst:REF x}|{fldrslt:3}", "{fldinst:REF x}|{fldrslt:3}", "REF", 0, 1, 2},
    {"{fldrslt:1}|{fldinst:PAGE}|{fldrslt:2}", "{fldinst:PAGE}|{fldrslt:2}", "PAGE", 0, 1, 2},
    // \fldalt in the instruction moves into a new controls item, first (after
    // a paragraph marker).
    {"{fldinst:PAGE|[fldalt]}|{fldrslt:2}", "[fldalt]|{fldinst:PAGE}|{fldrslt:2}", "PAGE", 1, 2, 3},
    {"^|{fldinst:PAGE|[fldalt]}|{fldrslt:2}", "^|[fldalt]|{fldinst:PAGE}|{fldrslt:2}", "PAGE", 2, 3, 4},
    {"{fldinst:PAGE|[fldalt fldpriv]}", "[fldalt]|{fldinst:PAGE|[fldpriv]}", "PAGE", 1, 2, 0},
    // The first control item moves first, later ones merge into it.
    {"{fldinst:PAGE}|[flddirty]|{fldrslt:1}|[fldlock]", "[flddirty fldlock]|{fldinst:PAGE}|{fldrslt:1}", "PAGE", 1, 2,
     3},
    {"^|{fldinst:PAGE|[fldalt]}|[flddirty]", "^|[fldalt flddirty]|{fldinst:PAGE}", "PAGE", 2, 3, 0},
    {"^|{fldinst:PAGE}|[flddirty]", "^|[flddirty]|{fldinst:PAGE}", "PAGE", 2, 3, 0},
    {"%|^|{fldinst:PAGE|[fldalt]}", "%|^|[fldalt]|{fldinst:PAGE}", "PAGE", 3, 4, 0},
    {"{fldinst:PAGE|[fldalt]}|[flddirty]|{fldinst:DATE|[fldalt]}", "[fldalt flddirty fldalt]|{fldinst:DATE}", "DATE", 1,
     2, 0},
    {"{fldrslt}|{}", "{fldrslt}|{}", "", 0, 0, 1},
    {"", "", "", 0, 0, 0},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Content);
    const auto po = po_Make<CT_RTF_Field>(so.qccz_Content);
    EXPECT_EQ(o_Describe(*po->pcco_GetContent()), so.qccz_After);
    EXPECT_STREQ(po->qccz_GetID(), so.qccz_ID);
    EXPECT_EQ(n_Index(po->pco_GetControls()), so.n_Controls);
    EXPECT_EQ(n_Index(po->pcco_GetInstruction()), so.n_Instruction);
    EXPECT_EQ(n_Index(po->pcco_GetResult()), so.n_Result);
    EXPECT_EQ(po->h_GetControl(), h("field"));

    std::unique_ptr<CT_RTF_Field> po_Copy(static_cast<CT_RTF_Field*>(po->vpco_Copy()));
    EXPECT_EQ(o_Describe(*po_Copy->pcco_GetContent()), so.qccz_After);
    EXPECT_STREQ(po_Copy->qccz_GetID(), so.qccz_ID);
    EXPECT_EQ(n_Index(po_Copy->pcco_GetInstruction()), so.n_Instruction);
    EXPECT_EQ(n_Index(po_Copy->pcco_GetResult()), so.n_Result);
    if (po->pcco_GetResult())
    {
      // The copy must find its result group in its own content. A pointer carried over from the
      // original would dangle once the original is destroyed.
      EXPECT_EQ(po_Copy->pcco_GetResult()->pco_GetText(), po_Copy->pcco_GetContent());
    }
    EXPECT_TRUE(po_Copy->vb_IsSimilar(po.get(), CT_RTF_Text::es_CompareAll));
  }

  // The texts of instruction and result; null for a missing or empty group.
  const auto po = po_Make<CT_RTF_Field>("{fldinst:PAGE|x}|{fldrslt}");
  unsigned n_From = 0, n_To = 0;
  const CT_RTF_Text* pcco = po->pcco_GetInstruction(&n_From, &n_To);
  EXPECT_EQ(o_Range(pcco, n_From, n_To), "1..2");
  n_From = n_To = 99;
  // The form with a range looks at the text inside the group, so an empty {fldrslt} gives null
  // here, although the form without arguments still finds such a group as an item.
  EXPECT_EQ(po->pcco_GetResult(&n_From, &n_To), nullptr);
  EXPECT_EQ(n_From, 99u);
  // A field takes its ID from the instruction, so the setter leaves "PAGE" standing. Only the
  // reset, which also drops the instruction, empties it.
  po->vv_SetID("X", 1);
  po->vv_SetControl(h("b"));
  EXPECT_STREQ(po->qccz_GetID(), "PAGE");
  po->vv_Set();
  EXPECT_STREQ(po->qccz_GetID(), "");
  EXPECT_EQ(po->h_GetControl(), h("field"));
  EXPECT_EQ(po->pcco_GetInstruction(), nullptr);
}

// Instructions are compared by their text with case kept and formatting ignored: "page" differs
// from "PAGE" although both yield the same ID. For fields other than hyperlinks the result counts
// too, including its formatting and whether it is there.
TEST(FieldGroup, Similarity)
{
  const auto eo_All = CT_RTF_Text::es_CompareAll;
  const struct
  {
    const char* qccz_First;
    const char* qccz_Second;
    bool b_Similar;
  } ast_Cases[] = {
    // A hyperlink is the same field whatever text shows it.
    {"{fldinst:HYPERLINK \"a\"}|{fldrslt:here}", "{fldinst:HYPERLINK \"a\"}|{fldrslt:there}", true},
    {"{fldinst:HYPERLINK \"a\"}|{fldrslt:here}", "{fldinst:HYPERLINK \"a\"}", true},
    {"{fldinst:HYPERLINK \"a\"}|{fldrslt:here}", "{fldinst:HYPERLINK \"b\"}|{fldrslt:here}", false},
    {"{fldinst:PAGE}|{fldrslt:1}", "{fldinst:PAGE}|{fldrslt:2}", false},
    {"{fldinst:PAGE}|{fldrslt:1}", "{fldinst:PAGE}|{fldrslt:1}", true},
    {"{fldinst:PAGE}|{fldrslt:1}", "{fldinst:PAGE}", false},
    {"{fldinst:PAGE/b}|{fldrslt:1}", "{fldinst:PAGE}|{fldrslt:1}", true},
    {"{fldinst:PAGE}|{fldrslt:1/b}", "{fldinst:PAGE}|{fldrslt:1}", false},
    {"{fldinst:PAGE}", "{fldinst:DATE}", false},
    {"{fldinst:PAGE}", "{fldinst:page}", false},
    {"{fldrslt:1}", "{fldrslt:1}", true},
    {"{fldrslt:1}", "{fldinst:x}|{fldrslt:1}", false},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(std::string(so.qccz_First) + " / " + so.qccz_Second);
    const auto po_First = po_Make<CT_RTF_Field>(so.qccz_First);
    const auto po_Second = po_Make<CT_RTF_Field>(so.qccz_Second);
    EXPECT_EQ(po_First->vb_IsSimilar(po_Second.get(), eo_All), so.b_Similar);
    // The question is asked from both sides, because a part present in only one field must give
    // the same answer whichever object is asked.
    EXPECT_EQ(po_Second->vb_IsSimilar(po_First.get(), eo_All), so.b_Similar);
  }
  // Instructions differing in formatting only, the field's own formatting,
  // and a plain group with the same content: the type decides.
  const auto po_Bold = po_Make<CT_RTF_Field>("{fldinst:PAGE}");
  po_Bold->pco_GetFormatting()->n_TakeItem(h("b"), 1, nullptr);
  const auto po_Plain = po_Make<CT_RTF_Field>("{fldinst:PAGE}");
  EXPECT_TRUE(po_Bold->vb_IsSimilar(po_Plain.get(), eo_All));
  // The group gets the same control, content and ID as the plain field, which leaves the type as
  // the only difference.
  CT_RTF_Group o_Group;
  o_Group.vv_SetControl(h("field"));
  o_Group.vv_SetContent(po_Plain->pcco_GetContent());
  o_Group.vv_SetID("PAGE", 4);
  EXPECT_FALSE(po_Plain->vb_IsSimilar(&o_Group, eo_All));
  EXPECT_FALSE(o_Group.vb_IsSimilar(po_Plain.get(), eo_All));
}

// Unlike a field, a black box accepts the control and ID it is given, and copies carry them along
// with the bytes. Similarity does not look at the other item, so even a string passes in both
// compare modes.
TEST(BlackBoxGroup, KeepsItsBytesAndIsSimilarToAnything)
{
  CT_RTF_BlackBox o;
  o.vv_SetControl(h("object"));
  o.vv_SetID("BB", 2);
  o.pco_GetBuffer()->v_Append("\x01\x02\x03", 3);
  CT_RTF_StringItem o_String;
  *o_String.pco_GetString() = u"x";
  EXPECT_TRUE(o.vb_IsSimilar(&o_String, CT_RTF_Text::es_CompareAll));
  EXPECT_TRUE(o.vb_IsSimilar(&o_String, CT_RTF_Text::es_IgnoreNoteContent));

  std::unique_ptr<CT_RTF_BlackBox> po_Copy(static_cast<CT_RTF_BlackBox*>(o.vpco_Copy()));
  EXPECT_EQ(po_Copy->pco_GetBuffer()->n_GetSize(), 3u);
  EXPECT_EQ(po_Copy->h_GetControl(), h("object"));
  EXPECT_STREQ(po_Copy->qccz_GetID(), "BB");
  // Growing the copy to 4 bytes while the original stays at 3 shows that the two buffers are
  // separate.
  po_Copy->pco_GetBuffer()->v_Append("\x04", 1);
  EXPECT_EQ(o.pco_GetBuffer()->n_GetSize(), 3u) << "the copy's bytes are its own";

  CT_RTF_BlackBox o_Assigned;
  o_Assigned.v_Copy(po_Copy.get());
  EXPECT_EQ(o_Assigned.pco_GetBuffer()->n_GetSize(), 4u);
  // The reset clears the control to 0 but leaves the buffer alone, so code that reuses a black box
  // cannot count on `vv_Set` to empty it.
  o_Assigned.vv_Set();
  EXPECT_EQ(o_Assigned.pco_GetBuffer()->n_GetSize(), 4u) << "the reset keeps the bytes";
  EXPECT_EQ(o_Assigned.h_GetControl(), 0u);
}
