// Group patterns: validity, the default list built from a style sheet, and
// copies.
#include "Foundation/Text/tests/ParagraphFixture.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
unsigned h(const char* qccz)
{
  return CT_RTF_Control::sh_GetControl(qccz);
}

// Writes each pattern as ID:value:character style:prefix:group, so "TAG:3:22::\cs22" is the ID TAG
// with value 3, style 22, no prefix and the group formatting \cs22. The suffix is left out, so
// comparing two lists says nothing about suffixes.
std::string o_List(const CT_RTF_GroupPatterns& o)
{
  std::string o_Out;
  for (unsigned n = 1; n <= o.n_GetPatterns(); ++n)
  {
    const CT_RTF_GroupPattern* pcco = o.pcco_AtGetPattern(n);
    o_Out += std::string(n > 1 ? " " : "") + pcco->pco_GetID()->qccz_GetString() + ":" +
             std::to_string(pcco->i_GetValue()) + ":" + std::to_string(pcco->i_GetGroupCS()) + ":" +
             o_Pairs(pcco->pco_GetPrefix()->pcco_GetControls()) + ":" +
             o_Pairs(pcco->pco_GetGroup()->pcco_GetControls());
  }
  return o_Out;
}

TEST(RTFGroupPatternsTest, Validity)
{
  struct st_Case
  {
    std::vector<const char*> ao_Prefix, ao_Group, ao_Suffix;
    bool b_Valid;
  };
  const st_Case aso[] = {
    {{}, {}, {}, false},        // empty group formatting
    {{"v"}, {"v"}, {}, false},  // group equal to the prefix
    {{}, {"v"}, {"v"}, false},  // group equal to the suffix
    {{"ul"}, {"v"}, {}, true}, {{}, {"b"}, {}, true},
  };
  for (const st_Case& so : aso)
  {
    // A fresh pattern for each row, since the loops below only add words and would otherwise pile
    // them up from row to row.
    CT_RTF_GroupPattern o;
    for (const char* q : so.ao_Prefix)
      o.pco_GetPrefix()->n_MeltItem(h(q), 1, nullptr);
    for (const char* q : so.ao_Group)
      o.pco_GetGroup()->n_MeltItem(h(q), 1, nullptr);
    for (const char* q : so.ao_Suffix)
      o.pco_GetSuffix()->n_MeltItem(h(q), 1, nullptr);
    EXPECT_EQ(o.b_IsValid(), so.b_Valid);
  }
}

TEST(RTFGroupPatternsTest, DefaultListsFollowTheStyleSheet)
{
  struct st_Case
  {
    const char* qccz_Styles;
    const char* qccz_List;
  };
  const st_Case aso[] = {
    {"{\\*\\cs20 quelixPopup;}{\\*\\cs21 quelixJump;}{\\*\\cs22 quelixInternal;}{\\*\\cs23 quelixExternal;}",
     "TAG:3:22::\\cs22 EXTERNAL:0:23::\\cs23 POPUP:1:20:\\ul1:\\v1 POPUP:1:20:\\uld1:\\v1 POPUP:1:20:\\ulw1:\\v1 "
     "JUMP:1:21:\\strike1:\\v1 JUMP:1:21:\\uldb1:\\v1"},
    // Without quelixPopup: no POPUP patterns.
    {"{\\*\\cs21 quelixJump;}{\\*\\cs22 quelixInternal;}",
     "TAG:3:22::\\cs22 JUMP:1:21:\\strike1:\\v1 JUMP:1:21:\\uldb1:\\v1"},
    // None of the styles (a paragraph style of the name does not count).
    {"{\\s3 quelixPopup;}", ""},
  };
  for (const st_Case& so : aso)
  {
    // The fixed start opens the \rtf1 group and the style sheet, and the two closing braces end
    // both, so a row supplies only its style groups. Their numbers come back in the list: \cs22
    // gives the 22 and the \cs22 of TAG.
    const auto po = po_Header(std::string("{\\rtf1{\\stylesheet{Normal;}") + so.qccz_Styles + "}}");
    CT_RTF_GroupPatterns o;
    CT_RTF_GroupPatterns::sv_AppendDefaults(&o, po->pco_GetStyleSheet());
    EXPECT_EQ(o_List(o), so.qccz_List) << so.qccz_Styles;
    // Patterns count from 1. For the row with the empty list the loop body doesn't run.
    for (unsigned n = 1; n <= o.n_GetPatterns(); ++n)
      EXPECT_TRUE(o.pcco_AtGetPattern(n)->b_IsValid());
  }
}

TEST(RTFGroupPatternsTest, CopiesAreDeep)
{
  const auto po = po_Header("{\\rtf1{\\stylesheet{Normal;}{\\*\\cs20 quelixPopup;}{\\*\\cs22 quelixInternal;}}}");
  // Held by pointer so that the source can be destroyed while a copy of it is still to be read.
  auto po_Source = std::make_unique<CT_RTF_GroupPatterns>();
  CT_RTF_GroupPatterns::sv_AppendDefaults(po_Source.get(), po->pco_GetStyleSheet());
  const std::string o_Before = o_List(*po_Source);
  {
    // The copy is changed and then destroyed within this block. The check after it thus covers
    // both: neither the edits nor the destructor may reach the patterns of the source.
    CT_RTF_GroupPatterns o_Copy(po_Source.get());
    EXPECT_EQ(o_List(o_Copy), o_Before);
    // Giving a pattern hands it to the caller, who has to delete it; the next call puts a new one
    // in its place.
    delete o_Copy.pco_AtGivePattern(1);
    o_Copy.v_AtTakePattern(1, new CT_RTF_GroupPattern(po_Source->pcco_AtGetPattern(2)));
  }
  EXPECT_EQ(o_List(*po_Source), o_Before);
  CT_RTF_GroupPatterns o_Other;
  o_Other.v_Set(po_Source.get());
  // The source goes before the last comparison, so v_Set must have made patterns of its own:
  // pointers shared with the source would dangle here.
  po_Source.reset();
  EXPECT_EQ(o_List(o_Other), o_Before);
}
}  // namespace
