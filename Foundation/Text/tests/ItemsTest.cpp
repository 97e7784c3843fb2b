// Content items: the special-character table, the special item's setters,
// similarity of each kind and splitting a string item.
#include "Foundation/Text/RTF/Model/Items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
using CT_Special = CT_RTF_SpecialItem;

// Checks the items that make up RTF text: the fixed table behind special characters, the setters
// that read it, the similarity test of each item class, and splitting a string item. The table
// links an ID, a name, a control word, a character code and a display text, and can be searched by
// several of these. The setters start from one key and look up the others, so the table test
// underlies the setter test. The last two tests work on string, special and control items, alone
// or inside a text that owns them.
unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

// The caller owns the item until a text takes it. The optional word is added to the formatting
// with value 1; without it the formatting stays empty.
CT_RTF_StringItem* pco_String(const char16_t* qcuz_Text, const char* qccz_Bold = nullptr)
{
  auto* pco = new CT_RTF_StringItem;
  *pco->pco_GetString() = qcuz_Text;
  if (qccz_Bold)
    pco->pco_GetFormatting()->n_TakeItem(h(qccz_Bold), 1, nullptr);
  return pco;
}
}  // namespace

TEST(SpecialItem, TableRowByRow)
{
  const struct
  {
    CT_Special::et_ID eo_ID;
    const char* qccz_Name;
    const char* qccz_Control;  // "" none
    int i_Code;
    const char16_t* qcuz_Display;
  } ast_Rows[] = {
    {CT_Special::es_None, "", "", 0, u""},
    {CT_Special::es_AnnotationReference, "AnnotationReference", "chatn", 0, u"an"},
    {CT_Special::es_Backslash, "Backslash", "", 92, u"\\"},
    {CT_Special::es_Bullet, "Bullet", "bullet", 149, u"\u2022"},
    {CT_Special::es_ClosingBrace, "ClosingBrace", "", 125, u"}"},
    {CT_Special::es_ColumnBreak, "ColumnBreak", "column", 0, u" "},
    {CT_Special::es_EmDash, "EmDash", "emdash", 151, u"\u2014"},
    {CT_Special::es_EmSpace, "EmSpace", "emspace", 0, u"   "},
    {CT_Special::es_EnDash, "EnDash", "endash", 150, u"\u2013"},
    {CT_Special::es_EnSpace, "EnSpace", "enspace", 0, u"  "},
    {CT_Special::es_EndNoteReference, "EndNoteReference", "", 0, u"e"},
    {CT_Special::es_LeftDoubleQuote, "LeftDoubleQuote", "ldblquote", 147, u"\""},
    {CT_Special::es_LeftSingleQuote, "LeftSingleQuote", "lquote", 145, u"'"},
    {CT_Special::es_LineBreak, "LineBreak", "line", 0, u" "},
    {CT_Special::es_NonBreakingHyphen, "NonBreakingHyphen", "", 95, u"-"},
    {CT_Special::es_NonBreakingSpace, "NonBreakingSpace", "", 126, u" "},
    {CT_Special::es_NoteReference, "NoteReference", "chftn", 0, u"n"},
    {CT_Special::es_OpeningBrace, "OpeningBrace", "", 123, u"{"},
    {CT_Special::es_OptionalHyphen, "OptionalHyphen", "", 45, u"\u00AC"},
    {CT_Special::es_PageBreak, "PageBreak", "page", 0, u" "},
    {CT_Special::es_ParagraphBreak, "ParagraphBreak", "par", 0, u"\u00B6"},
    {CT_Special::es_RightDoubleQuote, "RightDoubleQuote", "rdblquote", 148, u"\""},
    {CT_Special::es_RightSingleQuote, "RightSingleQuote", "rquote", 146, u"'"},
    {CT_Special::es_SectionBreak, "SectionBreak", "", 0, u" "},
    {CT_Special::es_Subentry, "Subentry", "", 58, u":"},
    {CT_Special::es_Tab, "Tab", "tab", 9, u"\t"},
  };
  // Stops the test if a row is missing or extra, since the loop below indexes the rows up to
  // sn_IDs.
  ASSERT_EQ(std::size(ast_Rows), CT_Special::sn_IDs);
  for (unsigned n = 0; n < CT_Special::sn_IDs; ++n)
  {
    const auto& so = ast_Rows[n];
    SCOPED_TRACE(so.qccz_Name);
    // An ID doubles as its row's index, so the rows have to stand in enumerator order.
    EXPECT_EQ(so.eo_ID, n);
    EXPECT_STREQ(CT_Special::sqccz_GetText(so.eo_ID), so.qccz_Name);
    const unsigned h_Control = *so.qccz_Control ? h(so.qccz_Control) : 0;
    // An unknown word would give handle 0, the same as a row without a control, and the comparison
    // below could then pass by accident.
    EXPECT_TRUE(!*so.qccz_Control || h_Control != 0) << "a known word";
    EXPECT_EQ(CT_Special::sh_GetControl(so.eo_ID), h_Control);
    EXPECT_EQ(CT_Special::si_GetCharacterCode(so.eo_ID), so.i_Code);
    EXPECT_EQ(std::u16string(CT_Special::sqcuz_GetDisplay(so.eo_ID)), so.qcuz_Display);
    // The binary search by name finds every row, so the names are in byte order.
    EXPECT_EQ(CT_Special::seo_GetID(so.qccz_Name), so.eo_ID);
    if (n > 0)
    {
      // Strictly less also rules out two rows with the same name.
      EXPECT_LT(strcmp(ast_Rows[n - 1].qccz_Name, so.qccz_Name), 0);
    }
    // Several rows have no control word and share handle 0, so it could not lead back to a single
    // row.
    if (h_Control)
    {
      EXPECT_EQ(CT_Special::seo_GetID(h_Control), so.eo_ID);
    }
  }
  // These two names miss at the ends of the search: "Tabs" sorts after the last row, "Aardvark"
  // between the empty row and the first named one.
  EXPECT_EQ(CT_Special::seo_GetID("Tabs"), CT_Special::es_None);
  EXPECT_EQ(CT_Special::seo_GetID("Aardvark"), CT_Special::es_None);
  EXPECT_EQ(CT_Special::seo_GetID(static_cast<const char*>(nullptr)), CT_Special::es_None);
  // A known control word that has no row in the table.
  EXPECT_EQ(CT_Special::seo_GetID(h("b")), CT_Special::es_None);
  EXPECT_EQ(CT_Special::seo_GetID(0), CT_Special::es_None) << "code 0: the empty row";
  EXPECT_STREQ(CT_Special::sqccz_GetText(static_cast<CT_Special::et_ID>(99)), "") << "outside the table";
}

TEST(SpecialItem, SettersFollowTheTable)
{
  // Codes 33, 45 and 123 replace the ID and control too, while 9, 32 and 149 leave both as they
  // were. Setting a control looks up the ID but keeps the old code 9, and a word without a row,
  // such as b, is kept with ID es_None. Setting an ID fills in control and code from its row.
  const struct
  {
    const char* qccz_Name;
    void (*pf_Set)(CT_Special*);
    CT_Special::et_ID eo_ID;
    const char* qccz_Control;  // "" none
    int i_Code;
  } ast_Cases[] = {
    {"code 123", [](CT_Special* p) { p->v_SetCharacterCode(123); }, CT_Special::es_OpeningBrace, "", 123},
    {"code 149 sets only the code", [](CT_Special* p) { p->v_SetCharacterCode(149); }, CT_Special::es_Tab, "tab", 149},
    {"code 32 sets only the code", [](CT_Special* p) { p->v_SetCharacterCode(32); }, CT_Special::es_Tab, "tab", 32},
    {"code 9 sets only the code", [](CT_Special* p) { p->v_SetCharacterCode(9); }, CT_Special::es_Tab, "tab", 9},
    {"code 33 without a row", [](CT_Special* p) { p->v_SetCharacterCode(33); }, CT_Special::es_None, "", 33},
    {"code 45", [](CT_Special* p) { p->v_SetCharacterCode(45); }, CT_Special::es_OptionalHyphen, "", 45},
    {"control enspace", [](CT_Special* p) { p->v_SetControl(h("enspace")); }, CT_Special::es_EnSpace, "enspace", 9},
    {"control par", [](CT_Special* p) { p->v_SetControl(h("par")); }, CT_Special::es_ParagraphBreak, "par", 9},
    {"control b", [](CT_Special* p) { p->v_SetControl(h("b")); }, CT_Special::es_None, "b", 9},
    {"ID bullet", [](CT_Special* p) { p->v_SetID(CT_Special::es_Bullet); }, CT_Special::es_Bullet, "bullet", 149},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    // Each starts from a tab with a value and the character flag set.
    CT_Special o;
    // The ID has to be set first, because v_SetID clears the value and the character flag that are
    // set next.
    o.v_SetID(CT_Special::es_Tab);
    EXPECT_EQ(o.h_GetControl(), h("tab"));
    EXPECT_EQ(o.i_GetCharacterCode(), 9);
    o.v_SetValue(3);
    o.v_SetCharacter(1);
    so.pf_Set(&o);
    EXPECT_EQ(o.eo_GetID(), so.eo_ID);
    EXPECT_EQ(o.h_GetControl(), *so.qccz_Control ? h(so.qccz_Control) : 0u);
    EXPECT_EQ(o.i_GetCharacterCode(), so.i_Code);
    // The expectations depend on the row's name: it must begin with "code", "control" or "ID"
    // according to the setter it calls.
    const bool b_Code = std::string(so.qccz_Name).starts_with("code");
    EXPECT_EQ(o.i_GetValue(), b_Code ? 3 : 0) << "the code keeps the value, the others clear it";
    EXPECT_EQ(o.b_GetCharacter(), so.qccz_Name[0] != 'I') << "only v_SetID clears the character flag";
  }
}

TEST(ContentItems, SimilarityOfEachKind)
{
  CT_RTF_StringItem* pco_Plain = pco_String(u"abc");
  CT_RTF_StringItem* pco_Bold = pco_String(u"abc", "b");
  CT_RTF_StringItem* pco_Other = pco_String(u"abd");
  const auto eo_Ignore = CT_RTF_Text::es_IgnoreFormatting;
  const auto eo_All = CT_RTF_Text::es_CompareAll;
  // Both items hold "abc" and differ only in bold, so the flag alone decides the result.
  EXPECT_TRUE(pco_Plain->vb_IsSimilar(pco_Bold, eo_Ignore));
  EXPECT_FALSE(pco_Plain->vb_IsSimilar(pco_Bold, eo_All));
  EXPECT_FALSE(pco_Plain->vb_IsSimilar(pco_Other, eo_Ignore));
  // Font, code page and language never count.
  pco_Other->pco_GetString()->v_SetAt(2, u'c');
  // The text is now "abc" as well, which leaves only the font and language to differ.
  pco_Other->v_SetFont(3);
  pco_Other->v_SetLanguage(1031);
  EXPECT_TRUE(pco_Plain->vb_IsSimilar(pco_Other, eo_All));

  // A special item: ID, control, value and code count, the character flag not.
  CT_RTF_SpecialItem o_Tab, o_Other;
  o_Tab.v_SetID(CT_RTF_SpecialItem::es_Tab);
  o_Other.v_SetID(CT_RTF_SpecialItem::es_Tab);
  o_Other.v_SetCharacter(1);
  EXPECT_TRUE(o_Tab.vb_IsSimilar(&o_Other, eo_All));
  o_Other.v_SetValue(1);
  EXPECT_FALSE(o_Tab.vb_IsSimilar(&o_Other, eo_All));
  EXPECT_FALSE(o_Tab.vb_IsSimilar(pco_Plain, eo_Ignore)) << "another class";

  // Control items compare their pairs in any order, whatever the flags.
  CT_RTF_ControlItem o_First, o_Second;
  o_First.pco_GetControls()->v_AtTakeItem(0, h("pard"), 0);
  o_First.pco_GetControls()->v_AtTakeItem(0, h("ql"), 0);
  o_Second.pco_GetControls()->v_AtTakeItem(0, h("ql"), 0);
  o_Second.pco_GetControls()->v_AtTakeItem(0, h("pard"), 0);
  EXPECT_TRUE(o_First.vb_IsSimilar(&o_Second, eo_All));
  // A control item's pairs are its content, so the extra pair counts even when formatting is
  // ignored.
  o_Second.pco_GetControls()->v_AtTakeItem(0, h("li"), 360);
  EXPECT_FALSE(o_First.vb_IsSimilar(&o_Second, eo_Ignore));

  // Copies keep every field; vv_Set clears them but font and the like.
  o_Second.v_SetScope(CT_RTF_Control::es_ScopeParagraph);
  // The copy comes back as a base pointer that the caller owns; it has the class of its source,
  // which makes the casts below valid.
  std::unique_ptr<CT_RTF_Item> po_Copy(o_Second.vpco_Copy());
  EXPECT_TRUE(po_Copy->vb_IsSimilar(&o_Second, eo_All));
  EXPECT_EQ(static_cast<CT_RTF_ControlItem*>(po_Copy.get())->eo_GetScope(), CT_RTF_Control::es_ScopeParagraph);
  std::unique_ptr<CT_RTF_Item> po_StringCopy(pco_Other->vpco_Copy());
  auto* pco_StringCopy = static_cast<CT_RTF_StringItem*>(po_StringCopy.get());
  EXPECT_EQ(pco_StringCopy->i_GetLanguage(), 1031);
  // The copied string has no formatting, so some is added to give vv_Set something to clear.
  pco_StringCopy->pco_GetFormatting()->n_TakeItem(h("i"), 1, nullptr);
  pco_StringCopy->vv_Set();
  EXPECT_TRUE(pco_StringCopy->pco_GetString()->vb_IsEmpty());
  EXPECT_EQ(pco_StringCopy->pco_GetFormatting()->pcco_GetControls()->n_GetItems(), 0u);
  EXPECT_EQ(pco_StringCopy->i_GetFont(), 3);
  // These three were not put into a text, so the test has to free them itself.
  delete pco_Plain;
  delete pco_Bold;
  delete pco_Other;
}

TEST(ContentItems, SplittingAStringKeepsItsFormattingInBothPieces)
{
  CT_RTF_Text o_Text;
  CT_RTF_StringItem* pco = pco_String(u"abcdef", "b");
  pco->v_SetFont(2);
  pco->v_SetCodePage(1252);
  pco->v_SetLanguage(1033);
  // Neighbours on both sides show that the new piece goes directly after the one being split, not
  // at the end of the text.
  o_Text.v_InTakeItem(0, pco_String(u"x"));
  o_Text.v_InTakeItem(0, pco);
  o_Text.v_InTakeItem(0, pco_String(u"y"));

  // The argument is the number of characters the original keeps: "abcdef" split at 2 leaves "ab"
  // in pco and puts "cdef" in a new item at position 3, moving "y" to 4. The text owns the new
  // item.
  CT_RTF_StringItem* pco_Split = pco->pco_CreateSplitOf(2);
  ASSERT_NE(pco_Split, nullptr);
  ASSERT_EQ(o_Text.n_GetItems(), 4u);
  EXPECT_EQ(o_Text.pco_AtGetItem(3), pco_Split);
  EXPECT_EQ(pco->pco_GetString()->o_GetText(), u"ab");
  EXPECT_EQ(pco_Split->pco_GetString()->o_GetText(), u"cdef");
  // A result of 0 means the two formattings do not differ.
  EXPECT_EQ(pco_Split->pco_GetFormatting()->n_Compare(pco->pco_GetFormatting(), 0), 0u);
  EXPECT_EQ(pco_Split->i_GetFont(), 2);
  EXPECT_EQ(pco_Split->i_GetCodePage(), 1252);
  EXPECT_EQ(pco_Split->i_GetLanguage(), 1033);
  EXPECT_TRUE(o_Text.b_IsValid());

  // At the end: an empty second piece; outside a text nothing happens.
  EXPECT_TRUE(pco_Split->pco_CreateSplitOf(4)->pco_GetString()->vb_IsEmpty());
  // An item on its own has no text to receive the second piece, so the call returns null and the
  // string stays whole.
  CT_RTF_StringItem o_Free;
  *o_Free.pco_GetString() = u"free";
  EXPECT_EQ(o_Free.pco_CreateSplitOf(2), nullptr);
  EXPECT_EQ(o_Free.pco_GetString()->o_GetText(), u"free");
}
