// Attribute, value and text-field names of a TM: limits and display texts.
#include "TURecordTestSupport.h"

#include "TranslationMemory/AttributeValueSet.h"

namespace
{
// Widens each char to one UTF-16 unit without decoding, so it gives the right name only for ASCII
// text, which is what these tests pass.
CT_UString so_Name(const std::string& o)
{
  return CT_UString(std::u16string(o.begin(), o.end()));
}
}  // namespace

// The add methods return a number counted from 1, the existing number when the name is already
// there, and 0 when they refuse. The limits are checked by filling each table to its last place
// and then adding both a new and a known name.
TEST(TMNames, Boundaries)
{
  auto po_TM = spo_MakeTM();
  const std::string o_36(36, 'a');
  const CT_UString o_Name36 = so_Name(o_36), o_Name37 = so_Name(o_36 + "a");
  EXPECT_EQ(po_TM->n_AddAttribute(&o_Name36), 1u);
  EXPECT_EQ(po_TM->n_GetAttributeNumber(&o_Name36), 1u);
  EXPECT_EQ(po_TM->n_AddAttribute(&o_Name37), 0u);
  EXPECT_EQ(po_TM->n_GetAttributeNumber(&o_Name37), 0u);

  // Names with the list separator, empty or null names are refused everywhere.
  const CT_UString o_Separator(u"a\x000B"
                               u"b"),
    o_Empty;
  EXPECT_EQ(po_TM->n_AddAttribute(&o_Separator), 0u);
  EXPECT_EQ(po_TM->n_AddAttribute(&o_Empty), 0u);
  EXPECT_EQ(po_TM->n_AddAttribute(nullptr), 0u);
  EXPECT_EQ(po_TM->n_AddTextField(&o_Separator), 0u);
  // Attribute 1 exists by now, so the 0 here is due to the separator and not to the attribute
  // number.
  EXPECT_EQ(po_TM->n_AddAttributeValue(1, &o_Separator), 0u);

  // Starts at 2 because the name of 36 characters holds number 1. The refused names above must not
  // have used up a number, or the first add here would not return 2.
  for (unsigned n = 2; n <= 90; ++n)
  {
    const CT_UString o = so_Name("attr" + std::to_string(n));
    ASSERT_EQ(po_TM->n_AddAttribute(&o), n);
  }
  const CT_UString o_91(u"attr91");
  EXPECT_EQ(po_TM->n_AddAttribute(&o_91), 0u);
  // A full table still answers for a name it holds: only a new name meets the limit.
  EXPECT_EQ(po_TM->n_AddAttribute(&o_Name36), 1u);
  EXPECT_EQ(po_TM->pcso_GetSetup()->n_Attributes, 90u);
  // Each attribute has its value map from the start, though no value has been added yet.
  EXPECT_EQ(po_TM->n_GetValueMapCount(), 90u);

  for (unsigned n = 1; n <= 255; ++n)
  {
    const CT_UString o = so_Name(std::string("v").append(std::to_string(n)));
    ASSERT_EQ(po_TM->n_AddAttributeValue(2, &o), n);
  }
  const CT_UString o_V256(u"v256"), o_V7(u"v7");
  EXPECT_EQ(po_TM->n_AddAttributeValue(2, &o_V256), 0u);
  EXPECT_EQ(po_TM->n_AddAttributeValue(2, &o_V7), 7u);
  EXPECT_EQ(po_TM->n_GetAttributeValueNumber(2, &o_V7), 7u);
  // Valid attribute numbers run from 1 to 90 here, so 0 and 91 test both sides of the range.
  EXPECT_EQ(po_TM->n_GetAttributeValueNumber(0, &o_V7), 0u);
  EXPECT_EQ(po_TM->n_GetAttributeValueNumber(91, &o_V7), 0u);
  EXPECT_EQ(po_TM->n_AddAttributeValue(91, &o_V7), 0u);

  // Text fields: 49 at most, so that no field item carries the segment tag.
  for (unsigned n = 1; n <= 49; ++n)
  {
    const CT_UString o = so_Name("field" + std::to_string(n));
    ASSERT_EQ(po_TM->n_AddTextField(&o), n);
  }
  const CT_UString o_F50(u"field50"), o_F3(u"field3");
  EXPECT_EQ(po_TM->n_AddTextField(&o_F50), 0u);
  EXPECT_EQ(po_TM->n_AddTextField(&o_F3), 3u);
  EXPECT_EQ(po_TM->pcso_GetSetup()->n_TextFields, 49u);
}

TEST(TMNames, ValueMapsAndDisplayText)
{
  auto po_TM = spo_MakeTM();
  const CT_UString o_Colour(u"Colour"), o_Size(u"Size"), o_Unknown(u"Weight");
  ASSERT_EQ(po_TM->n_AddAttribute(&o_Colour), 1u);
  ASSERT_EQ(po_TM->n_AddAttribute(&o_Size), 2u);
  // The order of adding sets the value numbers the cases below rely on: red 1, green 2, blue 3.
  for (const char16_t* qcuz : {u"red", u"green", u"blue"})
  {
    const CT_UString o(qcuz);
    po_TM->n_AddAttributeValue(1, &o);
  }
  auto* po_Sizes = new CT_StringOrdinalMap(8);
  po_Sizes->v_Insert(u"S");
  po_Sizes->v_Insert(u"XL");
  po_TM->v_SetAttributeValueMap(&o_Size, po_Sizes);
  // The same pointer comes back: the TM keeps the map itself, not a copy, so the test must not
  // delete it.
  EXPECT_EQ(po_TM->pco_GetAttributeValueMap(&o_Size), po_Sizes);
  // An unknown name: the map given is deleted (ASan would see a leak).
  po_TM->v_SetAttributeValueMap(&o_Unknown, new CT_StringOrdinalMap(8));
  EXPECT_EQ(po_TM->pco_GetAttributeValueMap(&o_Unknown), nullptr);

  CT_AttributeValueSet o_Set;
  // Added as 3 then 1, yet the expected text is "red, blue": values are listed by number, not in
  // the order they were added.
  o_Set.v_AddValue(1, 3);
  o_Set.v_AddValue(1, 1);
  o_Set.v_AddValue(2, 2);
  // Entry -1 gives all attributes with their names, 0 the values alone, and n the nth attribute.
  // Value -1 gives all values, 0 the name alone, and n the nth value the set holds: {1, 2} is
  // blue, the second value held, not green, which has number 2.
  const struct
  {
    int i_Entry;
    int i_Value;
    const char16_t* qcuz_Text;
  } aso_Cases[] = {
    {-1, -1, u"Colour: red, blue\t Size: XL"},
    {-1, 0, u"Colour\t Size"},
    {0, -1, u"red, blue, XL"},
    {0, 0, u""},
    {1, 0, u"Colour"},
    {1, -1, u"Colour: red, blue"},
    {1, 2, u"Colour: blue"},
    {2, -1, u"Size: XL"},
    {3, -1, u""},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(testing::Message() << so.i_Entry << "," << so.i_Value);
    // The text starts as ">" to show that the method appends and keeps what is there; the cases
    // with empty text must leave just that.
    CT_UString o_Out(u">");
    po_TM->v_AppendAttributes(&o_Out, &o_Set, so.i_Entry, so.i_Value);
    EXPECT_EQ(o_Out, u">" + std::u16string(so.qcuz_Text));
  }

  // Clearing drops the value maps only; the attribute names keep their numbers.
  po_TM->v_ClearAttributeValueMaps();
  EXPECT_EQ(po_TM->pco_GetAttributeValueMap(&o_Size), nullptr);
  EXPECT_EQ(po_TM->n_GetAttributeNumber(&o_Size), 2u);
}

TEST(TMNames, CopiedTMKeepsNamesAndSetup)
{
  auto po_TM = spo_MakeTM();
  const CT_UString o_A(u"a"), o_V(u"v");
  po_TM->n_AddAttribute(&o_A);
  po_TM->n_AddAttributeValue(1, &o_V);
  CT_TranslationMemory o_Copy(nullptr, po_TM.get());
  EXPECT_EQ(o_Copy.n_GetAttributeValueNumber(1, &o_V), 1u);
  // This and the setup values below are not set in this test, so they must stay in step with the
  // TM that spo_MakeTM builds.
  EXPECT_EQ(*o_Copy.pcco_GetUserName(), u"anna");
  EXPECT_EQ(o_Copy.pcso_GetSetup()->aso_Targets[0].n_Primary, 7u);
  EXPECT_EQ(o_Copy.pcso_GetSetup()->n_Placeables, 0x1Du);
  EXPECT_TRUE(o_Copy.vpv_IsKindOf(CT_MatrixDatabase::spcco_GetType()) != nullptr);
  EXPECT_STREQ(CT_TranslationMemory::spcco_GetType()->qccz_GetName(), "CT_TranslationMemory");
  EXPECT_NE(CT_TranslationMemory::spcco_GetType()->pv_GetPrototype(), nullptr);
}
