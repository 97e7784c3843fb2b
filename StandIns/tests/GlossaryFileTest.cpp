// The glossary file reader and the terminology service's answers.
#include "StandIns/Glossary/GlossaryService.h"

#include "Platform/Basis/IPC/tests/PrivateRuntime.h"

#include <gtest/gtest.h>

// Reads one well-formed text into a glossary and checks its order, lookup and defaults, then feeds
// the same object broken texts. The later counts only hold because a refused read leaves the first
// one's entries in place.
TEST(GlossaryFile, ReadsEntriesAndRefusesBrokenLines)
{
  CT_Glossary o;
  std::string o_Error;
  ASSERT_TRUE(
    o.b_Read("\xEF\xBB\xBF# comment\r\n\n#codepage 1251\n1\tBank\tbank\t1\t0\towner\tA\tArial\tDef\tcontent\r\n"
             "1\tb-a-n-k\tx\t0\t1\t\n1\tApfel\tapple\t1\t1\t\n3\tDrei\t\t1\t1\t\n#index 3 Trade Marks\n",
             &o_Error))
    << o_Error;
  EXPECT_EQ(o.n_GetCodePage(), 1251u);
  EXPECT_EQ(o.n_GetEntryCount(), 4u);
  // ASSERT rather than EXPECT, since the subscripts below would run past the end of a shorter
  // index.
  ASSERT_EQ(o.ao_GetIndex(1).size(), 3u);
  EXPECT_EQ(o.ao_GetIndex(1)[0].o_Text, u"Apfel");
  // Letter-equal entries lie side by side, and a lookup lands on their run.
  EXPECT_EQ(o.ao_GetIndex(1)[1].o_Text, u"Bank");
  EXPECT_EQ(o.ao_GetIndex(1)[2].o_Text, u"b-a-n-k");
  // Case and punctuation do not count in a lookup: "BANK!" matches the run at positions 1 and 2
  // and gets its first position.
  EXPECT_EQ(o.n_FindNearest(1, u"BANK!"), 1u);
  EXPECT_EQ(o.ao_GetIndex(1)[1].ao_Fields.size(), 1u);
  EXPECT_FALSE(o.ao_GetIndex(1)[1].b_Access);
  // Index 2 has neither an entry nor a name line, while index 3 exists through "Drei".
  EXPECT_FALSE(o.b_HasIndex(2));
  EXPECT_TRUE(o.b_HasIndex(3));
  EXPECT_EQ(o.o_GetIndexName(3), u"Trade Marks");
  // An index without an "#index" line gets a name made from its number.
  EXPECT_EQ(o.o_GetIndexName(1), u"Index 1");

  struct st_Case
  {
    const char* qccz_Text;
    const char* qccz_Error;
  } aso_Cases[] = {
    {"1\tBank\tbank\t1\t1\n", "line 1: expected 6 columns and then 4 per field, found 5"},
    {"\n1\tBank\tbank\t1\t1\t\tA\tArial\tDef\n", "line 2: expected 6 columns and then 4 per field, found 9"},
    {"0\tBank\tbank\t1\t1\t\n", "line 1: the index is not a number from 1 to 999"},
    {"1x\tBank\tbank\t1\t1\t\n", "line 1: the index is not a number from 1 to 999"},
    {"1\t\tbank\t1\t1\t\n", "line 1: the entry text is empty or not UTF-8 text"},
    {"1\tBa\xFFnk\tbank\t1\t1\t\n", "line 1: the entry text is empty or not UTF-8 text"},
    {"1\tBank\tbank\tyes\t1\t\n", "line 1: the filter flag is not 0 or 1"},
    {"1\tBank\tbank\t1\t2\t\n", "line 1: the access flag is not 0 or 1"},
    {"1\tBank\tbank\t1\t1\t\tX\tArial\tDef\tc\n", "line 1: a field kind is not A, T, D or I"},
    {"1\tBank\tbank\t1\t1\t\tA\tAr:ial\tDef\tc\n", "line 1: a field's typeface is not UTF-8 text without \":\""},
    {"1\tBank\tbank\t1\t1\t\n#codepage 1251\n", "line 2: the code page must come before the first entry"},
    {"#codepage 4\n", "line 1: the code page is not a supported code page number"},
    {"#index 0 Zero\n", "line 1: an index name needs an index number from 1 to 999 and a name"},
    {"#index 2\n", "line 1: an index name needs an index number from 1 to 999 and a name"},
    {"#index 2 \n", "line 1: the index name is empty or not UTF-8 text"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Text);
    EXPECT_FALSE(o.b_Read(so.qccz_Text, &o_Error));
    EXPECT_EQ(o_Error, so.qccz_Error);
    EXPECT_EQ(o.n_GetEntryCount(), 4u);  // nothing changed
  }
  // Still the line number from the first read: the refused texts have not touched the stored
  // entries.
  EXPECT_EQ(o.ao_GetIndex(1)[0].n_Line, 6u);
}

TEST(GlossaryService, AnswersEveryItem)
{
  CT_Glossary o;
  ASSERT_TRUE(o.b_Read("1\tBank\tbank\t1\t1\t\tA\tArial\tDefinition\tmoney\tI\tArial\tEnd\t-\n1\tBank\t\t0\t1\t\n"
                       "1\tBankrott\tbankruptcy\t1\t0\t\n2\tZwei\ttwo\t1\t1\t\n",
                       nullptr));
  // The service registers its endpoint: in a link folder of the test's own,
  // not the user's, where another run's service may be.
  link_test::CT_PrivateRuntime o_Runtime;
  // Declared after the glossary and the private runtime, so it is destroyed before both of them.
  CT_GlossaryService o_Service(&o);
  // The steps are one script and their order matters, as replies depend on the entry and field
  // reached so far. "gl_next_field" answers the current field's content and moves on, so
  // "gl_field_info" gives "A Arial:Definition" before it and "I Arial:End" after it.
  struct st_Step
  {
    const char16_t* qcuz_Item;
    const char16_t* qcuz_Reply;
  } aso_Steps[] = {
    {u"gl_target", u"gl_no"},  // no current entry yet
    {u"bank", u"Bank"},
    {u"gl_match_entry", u"gl_ok"},
    {u"gl_field_info", u"A Arial:Definition"},
    {u"gl_next_field", u"money"},
    {u"gl_field_info", u"I Arial:End"},
    {u"gl_next_field", u"-"},
    {u"gl_next_field", u"gl_no"},
    {u"gl_field_info", u"I"},
    // After "gl_sort" each field's content comes before its description.
    {u"gl_sort", u"gl_ok"},
    {u"gl_field_info", u"I"},
    {u"gl_next_field", u"money"},
    {u"gl_field_info", u"A Arial:Definition"},
    {u"gl_next_field", u"-"},
    {u"gl_field_info", u"I Arial:End"},
    {u"gl_next_field", u"gl_no"},
    {u"gl_target", u"bank"},
    {u"gl_next_entry", u"Bank"},
    {u"gl_match_entry", u"gl_no"},
    {u"gl_target", u"gl_no"},
    {u"gl_next_entry", u"Bankrott"},
    {u"gl_target", u"gl_access_denied"},
    {u"gl_next_entry", u""},
    {u"gl_next_entry", u""},
    {u"#Bankr", u"Bankrott"},
    {u"zzz", u"Bankrott"},  // past the last: the last entry
    {u"gl_popup", u"gl_ok"},
    {u"gl_sort", u"gl_ok"},
    {u"gl_setindex#3", u"gl_no"},
    {u"gl_setindex#x", u"gl_no"},
    {u"gl_settarget#2", u"gl_ok"},
    {u"gl_setindex#2", u"gl_ok"},
    {u"gl_getindexname", u"Index 2"},
    {u"gl_target", u"gl_no"},  // a new index has no current entry
    {u"Zwei", u"Zwei"},
    {u"gl_target", u"two"},
  };
  for (const st_Step& so : aso_Steps)
  {
    // The items are plain ASCII, so narrowing them to char for the trace loses nothing.
    SCOPED_TRACE(std::string(so.qcuz_Item, so.qcuz_Item + std::char_traits<char16_t>::length(so.qcuz_Item)));
    EXPECT_EQ(o_Service.o_Answer(1, so.qcuz_Item), so.qcuz_Reply);
  }
  // Asked after the whole script, so the steps behind "gl_popup", a change of index among them,
  // must leave it shown.
  EXPECT_TRUE(o_Service.b_IsShown());
}
