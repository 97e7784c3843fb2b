// Attribute sets and text fields of a record, to bytes and back.
#include "TURecordTestSupport.h"

#include "Platform/Basis/Containers/StringMaps.h"

#include <functional>

namespace
{
// A set as "a:v,v a:v" for comparisons.
std::string so_Describe(const CT_AttributeValueSet& o)
{
  // Positions count from 1, in the set and in each entry's values. An entry left without values
  // still prints its number and colon, so a set holding attribute 9 with no value reads "9:".
  std::string o_Out;
  for (unsigned n = 1; n <= o.n_GetCount(); ++n)
  {
    const st_AttributeValues* pcso = o.pcso_GetAt(n);
    if (n > 1)
      o_Out += ' ';
    o_Out += std::to_string(pcso->i_Attribute) + ":";
    for (unsigned k = 1; k <= pcso->n_GetCount(); ++k)
    {
      if (k > 1)
        o_Out += ',';
      o_Out += std::to_string(pcso->n_GetValueAt(k));
    }
  }
  return o_Out;
}

CT_UString so_U(const char16_t* qcuz)
{
  return CT_UString(qcuz);
}
}  // namespace

// Each case loads ao_Items behind a header, runs one change and compares the whole record, so a
// stray change to the header would fail too. An item is a tag byte and its body between zeros, and
// the 0 that closes one item also opens the next.
TEST_F(TURecordErrors, AttributeAndFieldChangesToBytesAndBack)
{
  using t_Change = std::function<void(CT_TURecord*)>;
  const struct
  {
    const char* qccz_Name;
    t_Bytes ao_Items;  // after the header
    // The lambdas also check the return values of the calls they make, which the bytes alone would
    // not show.
    t_Change f_Change;
    t_Bytes ao_Expected;
    const char* qccz_Set;  // the set read back from the new bytes
  } aso_Cases[] = {
    {"two attributes",
     {0},
     [](CT_TURecord* pco) {
       // Set as 7, then 3 with 4, then 3 with 1, yet stored sorted: tags ascend, and so do the
       // values inside a tag, giving 3:1,4 before 7:2.
       pco->v_SetAttributeValue(7, 2, true);
       pco->v_SetAttributeValue(3, 4, true);
       pco->v_SetAttributeValue(3, 1, true);
     },
     {0, 3, 1, 4, 0, 7, 2, 0},
     "3:1,4 7:2"},
    {"attribute 5 between 2 and 9",
     {0, 2, 1, 0, 9, 1, 0},
     [](CT_TURecord* pco) { pco->v_SetAttributeValue(5, 1, true); },
     {0, 2, 1, 0, 5, 1, 0, 9, 1, 0},
     "2:1 5:1 9:1"},
    {"removing the last value drops the item", t_Bytes{0, 3, 1, 0, 0x96, 9, 1, 'x', 0},
     [](CT_TURecord* pco) { pco->v_SetAttributeValue(3, 1, false); }, t_Bytes{0, 0x96, 9, 1, 'x', 0}, ""},
    {"value 0 and attribute 100 never enter",
     {0},
     [](CT_TURecord* pco) {
       // A value byte 0 would read as the end of the item. Attribute tags run from 1 to 99, so
       // neither 0 nor 100 is one, and all three calls leave the bytes as they were without
       // raising an error.
       pco->v_SetAttributeValue(3, 0u, true);
       pco->v_SetAttributeValue(100, 1, true);
       pco->v_SetAttributeValue(0, 1, true);
     },
     {0},
     ""},
    {"attributes go before fields and segments", t_Bytes{0, 0x65, 'a', 0, 0x96, 9, 1, 'x', 0},
     [](CT_TURecord* pco) { pco->v_SetAttributeValue(99, 255, true); },
     t_Bytes{0, 99, 255, 0, 0x65, 'a', 0, 0x96, 9, 1, 'x', 0}, "99:255"},
    {"field 3 between 1 and 5", t_Bytes{0, 2, 1, 0, 101, 'a', 0, 105, 'e', 0, 0x96, 9, 1, 'x', 0},
     [](CT_TURecord* pco) {
       // Field n is stored under tag 100 + n, so field 3 becomes 103 and belongs between 101 and
       // 105. The second call replaces "c" with the longer "dd" instead of adding an item, and
       // what follows has to move up by one byte.
       const CT_UString o_C = so_U(u"c");
       const CT_UString o_D = so_U(u"dd");
       pco->b_SetTextField(&o_C, 3);
       pco->b_SetTextField(&o_D, 3);
     },
     t_Bytes{0, 2, 1, 0, 101, 'a', 0, 103, 'd', 'd', 0, 105, 'e', 0, 0x96, 9, 1, 'x', 0}, "2:1"},
    {"appending to a field and to an absent one", t_Bytes{0, 102, 'a', 0},
     [](CT_TURecord* pco) {
       // Text appended to a field that exists is joined with a comma and a blank, "a" and "b"
       // giving "a, b". An absent field is created with the bare text, without a separator in
       // front.
       const CT_UString o_B = so_U(u"b");
       pco->b_AppendTextField(&o_B, 2);
       pco->b_AppendTextField(&o_B, 4);
     },
     t_Bytes{0, 102, 'a', ',', ' ', 'b', 0, 104, 'b', 0}, ""},
    {"removing all fields keeps the closing 0", t_Bytes{0, 101, 'a', 0, 102, 'b', 0},
     [](CT_TURecord* pco) { EXPECT_TRUE(pco->b_RemoveTextFields()); }, t_Bytes{0}, ""},
    {"removing all fields before a segment", t_Bytes{0, 1, 1, 0, 101, 'a', 0, 102, 'b', 0, 0x96, 9, 1, 'x', 0},
     [](CT_TURecord* pco) {
       // The result tells whether anything was removed, so the second call, which finds no field
       // left, returns false. The attribute before the fields and the segment after them stay.
       EXPECT_TRUE(pco->b_RemoveTextFields());
       EXPECT_FALSE(pco->b_RemoveTextFields());
     },
     t_Bytes{0, 1, 1, 0, 0x96, 9, 1, 'x', 0}, "1:1"},
    {"one field removed", t_Bytes{0, 101, 'a', 0, 102, 'b', 0},
     [](CT_TURecord* pco) {
       EXPECT_TRUE(pco->b_RemoveTextField(1));
       EXPECT_FALSE(pco->b_RemoveTextField(1));
     },
     t_Bytes{0, 102, 'b', 0}, ""},
    {"fields 0 and 50 are refused", t_Bytes{0},
     [](CT_TURecord* pco) {
       // Field 50 would need tag 150, which is 0x96, the tag of a segment. That makes 49, stored
       // as 149, the highest field, and 1, stored as 101, the lowest.
       const CT_UString o_X = so_U(u"x");
       EXPECT_FALSE(pco->b_SetTextField(&o_X, 50));
       EXPECT_FALSE(pco->b_SetTextField(&o_X, 0));
       EXPECT_TRUE(pco->b_SetTextField(&o_X, 49));
     },
     t_Bytes{0, 149, 'x', 0}, ""},
    {"text fields replaced from a map", t_Bytes{0, 101, 'a', 0},
     [](CT_TURecord* pco) {
       // Two texts with the same number end up in one field, joined as "p, q". Field 1, which the
       // map does not name, is gone afterwards.
       CT_StringNumberMap o_Map;
       o_Map.v_Insert(u"p", 3);
       o_Map.v_Insert(u"q", 3);
       pco->v_SetTextFields(&o_Map, false);
     },
     t_Bytes{0, 103, 'p', ',', ' ', 'q', 0}, ""},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_TURecord o_Record;
    sv_SetBytes(&o_Record, so_Record(so.ao_Items));
    so.f_Change(&o_Record);
    EXPECT_EQ(so_BytesOf(o_Record), so_Record(so.ao_Expected));
    // A second record reads the new bytes, so the set compared comes from the bytes and not from
    // anything o_Record may still hold in memory.
    CT_TURecord o_Read;
    sv_SetBytes(&o_Read, so_BytesOf(o_Record));
    EXPECT_EQ(so_Describe(*o_Read.pcco_GetAttributes()), so.qccz_Set);
    EXPECT_EQ(sn_Error(), 0u);
  }
}

// The TM knows two attributes, while the bytes hold 1, 5 and 2 in that order. Reading ends at 5,
// so attribute 2 behind it is lost to the set as well, although the TM knows it.
TEST_F(TURecordErrors, ReadingStopsAtAnAttributeAboveTheTMsCount)
{
  const auto po_TM = spo_MakeTM();
  const CT_UString o_A(u"a"), o_B(u"b");
  po_TM->n_AddAttribute(&o_A);
  po_TM->n_AddAttribute(&o_B);
  CT_TURecord o_Record(po_TM.get());
  sv_SetBytes(&o_Record, so_Record(t_Bytes{0, 1, 1, 0, 5, 1, 0, 2, 1, 0}));
  EXPECT_EQ(so_Describe(*o_Record.pcco_GetAttributes()), "1:1");
  // Without a TM every attribute 1..99 is read.
  CT_TURecord o_Free;
  // The limit affects only what is read: o_Record's bytes still carry all three items. The free
  // record reads them all and sorts them, 2 before 5.
  sv_SetBytes(&o_Free, so_BytesOf(o_Record));
  EXPECT_EQ(so_Describe(*o_Free.pcco_GetAttributes()), "1:1 2:1 5:1");
}

TEST_F(TURecordErrors, TextFieldWalkAndLookups)
{
  const auto po_TM = spo_MakeTM();
  for (const char16_t* qcuz : {u"f1", u"f2", u"f3"})
  {
    const CT_UString o(qcuz);
    po_TM->n_AddTextField(&o);
  }
  CT_TURecord o_Record(po_TM.get());
  sv_SetBytes(&o_Record,
              so_Record(t_Bytes{0, 4, 1, 0, 101, 'a', 0, 103, 'c', 'c', 0, 104, 'd', 0, 0x96, 9, 1, 'x', 0}));
  std::vector<std::pair<unsigned, std::string>> ao_Seen;
  unsigned n_Number = 0;
  // A null cursor starts the walk. Each successful call leaves the cursor on the text of the field
  // found, ending at its 0, and the next call goes on from there.
  const char* pcc_Cursor = nullptr;
  while (o_Record.b_GetNextTextField(&n_Number, &pcc_Cursor))
    ao_Seen.emplace_back(n_Number, pcc_Cursor);
  // Field 4 is beyond the TM's three names: the walk ends there.
  const std::vector<std::pair<unsigned, std::string>> ao_Expected = {{1, "a"}, {3, "cc"}};
  EXPECT_EQ(ao_Seen, ao_Expected);

  // A failed lookup empties the output, so a caller never sees the text of an earlier call.
  CT_UString o_Text(u"stale");
  EXPECT_FALSE(o_Record.b_GetTextField(&o_Text, 2));
  EXPECT_TRUE(o_Text.vb_IsEmpty());
  // A null output only asks whether the field is there. Field 4 is found this way although the
  // walk above stops before it.
  EXPECT_TRUE(o_Record.b_GetTextField(nullptr, 4));
}

TEST(AttributeValueSet, MergeCountAndEntries)
{
  CT_AttributeValueSet o_Empty;
  CT_AttributeValueSet o_Other;
  o_Other.v_AddValue(1, 3);
  o_Other.v_AddValue(1, 2);
  // Counts the argument's values that the set itself lacks, so the direction matters: 2 one way, 0
  // the other.
  EXPECT_EQ(o_Empty.n_CountMissing(&o_Other), 2u);
  EXPECT_EQ(o_Other.n_CountMissing(&o_Empty), 0u);

  CT_AttributeValueSet o_Set;
  o_Set.v_AddValue(1, 2);
  o_Set.v_AddValue(9, 1);
  // Of the other set's 1:2 and 1:3 only 1:3 is missing here. Attribute 9, which only this set has,
  // does not count.
  EXPECT_EQ(o_Set.n_CountMissing(&o_Other), 1u);
  o_Set.v_MergeSet(&o_Other);
  EXPECT_EQ(so_Describe(o_Set), "1:2,3 9:1");
  // Value 0 asks for the attribute with whatever value; 9 is found through its value 1.
  EXPECT_TRUE(o_Set.b_HasValue(9, 0));
  EXPECT_FALSE(o_Set.b_HasValue(8, 0));

  // The copy must own its entries: the set is cut down below and then restored from it.
  const CT_AttributeValueSet o_Copy(o_Set);
  EXPECT_EQ(so_Describe(o_Copy), "1:2,3 9:1");
  // In a set the entry outlives its last value and stays as "9:", whereas taking the last value
  // from a record drops the whole item.
  o_Set.v_RemoveValue(9, 1);
  EXPECT_EQ(so_Describe(o_Set), "1:2,3 9:");
  CT_Buffer o_Item;
  // The entry is written with its leading 0 but no closing one, as the next item's 0 or the
  // record's last byte serves for that.
  o_Set.v_WriteEntry(&o_Item, 1);
  EXPECT_EQ(t_Bytes(static_cast<const uint8_t*>(o_Item.pcv_GetData()),
                    static_cast<const uint8_t*>(o_Item.pcv_GetData()) + o_Item.n_GetSize()),
            (t_Bytes{0, 1, 2, 3}));
  o_Set.v_RemoveAttribute(1);
  EXPECT_EQ(so_Describe(o_Set), "9:");
  o_Set.v_Assign(&o_Copy);
  EXPECT_EQ(so_Describe(o_Set), "1:2,3 9:1");
}
