// The TU record's bytes: golden bytes written by hand from the record layout
// (docs/formats/tu-record.md), and the refusals that keep a record sound.
#include "TURecordTestSupport.h"

#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/tests/FileTestFolder.h"

namespace
{
// The two bytes that follow a segment's tag: EN and DE are primary languages, US and GE the
// sublanguages of the test TM's source and target. As constants of type uint8_t they can stand in
// the braces of a byte list without a narrowing error.
constexpr uint8_t EN = 9, DE = 7, US = CT_Language::eo_EnglishUS, GE = CT_Language::eo_GermanGermany;
}  // namespace

// The 57 bytes are the 56 of the header and the single 0 that opens the item area. Without a
// source segment the stored text is null, but the parsed text and the tokens are still objects,
// only empty.
TEST_F(TURecordErrors, NewRecordIsFiftySevenZeroBytes)
{
  const auto po_TM = spo_MakeTM();
  CT_TURecord o_Record(po_TM.get());
  EXPECT_EQ(so_BytesOf(o_Record), t_Bytes(57, 0));
  EXPECT_EQ(o_Record.pc_GetSourceSegment(), nullptr);
  ASSERT_NE(o_Record.pco_GetSourceText(), nullptr);
  EXPECT_EQ(o_Record.pco_GetSourceText()->n_GetItems(), 0u);
  EXPECT_EQ(o_Record.pcco_GetSourceTokens()->n_GetCount(), 0u);
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TURecordErrors, TheLayoutExample)
{
  // Set in an order unlike the stored one: the items still come out as
  // attributes, text fields, then segments in the order first set.
  CT_TURecord o_Record;
  o_Record.v_SetSegment("en", EN, 1, true);
  o_Record.v_SetSegment("de", DE, 1, true);
  const CT_UString o_Ab(u"ab");
  EXPECT_TRUE(o_Record.b_SetTextField(&o_Ab, 1));
  // Value 4 is set before 1, and the stored item has them ascending.
  o_Record.v_SetAttributeValue(3, 4, true);
  o_Record.v_SetAttributeValue(3, 1, true);
  // The tags in hex: 0x65 is 101, text field 1, and 0x96 is 150, a segment, followed by its two
  // language bytes and the text. The 0 at the start of each piece closes the item before it, and
  // the last 0 closes the record.
  const t_Bytes ao_Expected = so_Record(t_Bytes{0, 3, 1, 4, 0, 0x65, 'a', 'b', 0, 0x96, 9, 1} + so_Text("en") +
                                        t_Bytes{0, 0x96, 7, 1} + so_Text("de") + t_Bytes{0});
  EXPECT_EQ(so_BytesOf(o_Record), ao_Expected);

  // Read back through the bytes alone.
  CT_TURecord o_Read;
  sv_SetBytes(&o_Read, ao_Expected);
  EXPECT_TRUE(o_Read.b_HasAttributeValue(3, 1));
  EXPECT_TRUE(o_Read.b_HasAttributeValue(3, 4));
  EXPECT_FALSE(o_Read.b_HasAttributeValue(3, 2));
  CT_UString o_Field;
  EXPECT_TRUE(o_Read.b_GetTextField(&o_Field, 1));
  EXPECT_EQ(o_Field, u"ab");
  EXPECT_STREQ(o_Read.pc_GetSegment(EN, 1), "en");
  EXPECT_STREQ(o_Read.pc_GetSegment(DE, 1), "de");
  EXPECT_EQ(sn_Error(), 0u);
}

// The walk of the items accepts the layout and refuses each way of breaking
// it; a change of a record read broken still goes through (the check after
// a change holds a change only to what it found).
TEST_F(TURecordErrors, ItemWalkRefusesBrokenItems)
{
  // Has no closing 0, so that a case can go on with another item, whose leading 0 closes this one,
  // or end the record with a 0 of its own.
  const t_Bytes ao_En = t_Bytes{0, 0x96, EN, 1} + so_Text("en");
  struct st_Case
  {
    const char* qcc_Name;
    t_Bytes ao_Record;
    bool b_Valid;
  };
  // The broken rows each offend against one rule: tags must ascend and appear once, values must
  // ascend without repeats, fields follow attributes and segments follow fields. A text field may
  // be empty, but an attribute needs a value and a segment needs text. In "values not ascending",
  // for instance, attribute 3 carries 4 and then 1.
  const st_Case aso[] = {
    {"empty", {}, true},
    {"bare header", so_Record({}), true},
    {"new record", so_Record({0}), true},
    {"the layout example", so_Record(t_Bytes{0, 3, 1, 4, 0, 0x65, 'a', 'b'} + ao_En + t_Bytes{0}), true},
    {"an empty text field", so_Record(t_Bytes{0, 0x65} + ao_En + t_Bytes{0}), true},
    {"attributes descending", so_Record({0, 4, 1, 0, 3, 1, 0}), false},
    {"an attribute twice", so_Record({0, 3, 1, 0, 3, 2, 0}), false},
    {"an attribute without values", so_Record({0, 3, 0, 0x65, 'a', 0}), false},
    {"values not ascending", so_Record({0, 3, 4, 1, 0}), false},
    {"a value twice", so_Record({0, 3, 4, 4, 0}), false},
    {"a field before an attribute", so_Record({0, 0x65, 'a', 0, 3, 1, 0}), false},
    {"fields descending", so_Record({0, 0x66, 'a', 0, 0x65, 'b', 0}), false},
    {"a field after a segment", so_Record(ao_En + t_Bytes{0, 0x65, 'a', 0}), false},
    {"a segment twice", so_Record(ao_En + ao_En + t_Bytes{0}), false},
    {"a segment without text", so_Record({0, 0x96, EN, 1, 0}), false},
    {"an unknown tag", so_Record({0, 0x97, 'x', 0}), false},
    {"an item of tag 0", so_Record({0, 0, 0}), false},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Name);
    CT_TURecord o_Record;
    sv_SetBytes(&o_Record, so.ao_Record);
    // Loading does not look at the order of the items: even the broken rows are taken without an
    // error and kept byte for byte. Only b_HasValidItems tells them apart, so code that depends on
    // a sound layout has to ask.
    ASSERT_EQ(sn_Error(), 0u);
    ASSERT_EQ(so_BytesOf(o_Record), so.ao_Record);
    EXPECT_EQ(o_Record.b_HasValidItems(), so.b_Valid);
    // Both changes are made on every row, including the empty record and the broken ones, and the
    // new segment must be readable afterwards.
    const CT_UString o_Text(u"z");
    o_Record.b_SetTextField(&o_Text, 2);
    o_Record.v_SetSegment("de", DE, 1, false);
    EXPECT_EQ(sn_Error(), 0u);
    EXPECT_STREQ(o_Record.pc_GetSegment(DE, 1), "de");
  }
}

TEST_F(TURecordErrors, SettingASegmentAgainChangesOnlyItsText)
{
  const auto po_TM = spo_MakeTM();
  CT_TURecord o_Record(po_TM.get());
  o_Record.v_SetSourceSegment("one");
  // The language bytes come from the TM the record is bound to, English (US) for the source and
  // German (Germany) for the target.
  EXPECT_EQ(so_BytesOf(o_Record), so_Record(t_Bytes{0, 0x96, EN, US} + so_Text("one") + t_Bytes{0}));
  o_Record.v_SetTargetSegment("eins");
  // "three" is two bytes longer than "one", so the target item behind it has to move. The source
  // keeps its place in front instead of being removed and added at the end.
  o_Record.v_SetSourceSegment("three");
  EXPECT_EQ(so_BytesOf(o_Record), so_Record(t_Bytes{0, 0x96, EN, US} + so_Text("three") + t_Bytes{0, 0x96, DE, GE} +
                                            so_Text("eins") + t_Bytes{0}));
  EXPECT_STREQ(o_Record.pc_GetSourceSegment(), "three");
  EXPECT_STREQ(o_Record.pc_GetTargetSegment(), "eins");
}

// A sublanguage byte of 0 would end the item early, so 0 is stored as 0xFF. It is no wildcard in a
// lookup: asking for 0 does not find a US segment, and asking for US does not find the 0xFF one.
TEST_F(TURecordErrors, SubLanguageZeroIsAnySubLanguageByteAndMatchesOnlyItself)
{
  CT_TURecord o_Record;
  o_Record.v_SetSegment("any", EN, 0, false);
  EXPECT_EQ(so_BytesOf(o_Record), so_Record(t_Bytes{0, 0x96, EN, 0xFF} + so_Text("any") + t_Bytes{0}));
  EXPECT_STREQ(o_Record.pc_GetSegment(EN, 0), "any");
  EXPECT_EQ(o_Record.pc_GetSegment(EN, US), nullptr);

  CT_TURecord o_Exact;
  o_Exact.v_SetSegment("us", EN, US, false);
  EXPECT_EQ(o_Exact.pc_GetSegment(EN, 0), nullptr);
  EXPECT_STREQ(o_Exact.pc_GetSegment(EN, US), "us");
}

TEST_F(TURecordErrors, BareHeaderGainsItsZeroBeforeTheFirstSegment)
{
  CT_TURecord o_Record;
  // Exactly 56 bytes, a header without the 0 that opens the item area. That is a valid record
  // without segments, and the first segment set must add the missing 0, or its tag would directly
  // follow the header.
  sv_SetBytes(&o_Record, t_Bytes(56, 0));
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_EQ(o_Record.pc_GetSegment(EN, 1), nullptr);
  o_Record.v_SetSegment("x", EN, 1, false);
  EXPECT_EQ(so_BytesOf(o_Record), so_Record(t_Bytes{0, 0x96, EN, 1, 'x', 0}));
}

TEST_F(TURecordErrors, RefusedSegmentsLeaveTheRecordUnchanged)
{
  // The limit itself is still allowed: a text of exactly this length is taken at the end of the
  // test, and one byte more is refused with 50053.
  const std::string o_AtLimit(CT_TURecord::sn_MaxSegmentBytes, 'x');
  const std::string o_BeyondLimit = o_AtLimit + "x";
  const struct
  {
    const char* qccz_Text;
    unsigned n_Primary;
    unsigned n_Sub;
    // 50051 stands for a text that is empty or null, 50052 for a language number that does not fit
    // its byte, 50053 for a text that is too long.
    uint32_t n_Error;
  } aso_Cases[] = {
    {"", EN, 1, 50051},
    {nullptr, EN, 1, 50051},
    // Its language byte would stand as a 0 inside the item.
    {"x", 0, 1, 50052},
    {"x", 256, 1, 50052},
    {"x", EN, 256, 50052},
    // Beyond the limit of a segment's stored text.
    {o_BeyondLimit.c_str(), EN, 1, 50053},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.n_Primary);
    // The case before left its error set, so it is cleared here for the code checked below to
    // belong to this case.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_TURecord o_Record;
    // Most cases aim at this same language pair, so a call that dropped the old text before
    // checking the new one would show in the bytes.
    o_Record.v_SetSegment("old", EN, 1, false);
    const t_Bytes ao_Before = so_BytesOf(o_Record);
    o_Record.v_SetSegment(so.qccz_Text, so.n_Primary, so.n_Sub, false);
    EXPECT_EQ(sn_Error(), so.n_Error);
    EXPECT_EQ(so_BytesOf(o_Record), ao_Before);
  }
  // At the limit the text is taken.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_TURecord o_Record;
  o_Record.v_SetSegment(o_AtLimit.c_str(), EN, 1, false);
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_EQ(std::strlen(o_Record.pc_GetSegment(EN, 1)), o_AtLimit.size());
}

TEST_F(TURecordErrors, DamagedBytesAreRefusedAndTheRecordKept)
{
  // A record must hold the full 56 byte header, and if anything follows it, the last byte must be
  // 0. The first two rows are too short and the other two end inside an item.
  const t_Bytes ao_Damaged[] = {
    t_Bytes{0},
    t_Bytes(55, 0),
    so_Record(t_Bytes{0, 0x96, EN, 1, 'x'}),  // the last item runs to the end
    so_Record(t_Bytes{0, 3, 1}),
  };
  for (const t_Bytes& ao : ao_Damaged)
  {
    SCOPED_TRACE(ao.size());
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_TURecord o_Record;
    o_Record.v_SetSegment("kept", EN, 1, false);
    // The new bytes must be checked before the old ones are given up: after a refusal the record
    // still holds "kept".
    const t_Bytes ao_Before = so_BytesOf(o_Record);
    sv_SetBytes(&o_Record, ao);
    EXPECT_EQ(sn_Error(), 50052u);
    EXPECT_EQ(so_BytesOf(o_Record), ao_Before);
  }
}

// pc_GetSourceSegmentOf finds the source in bytes the record has not taken over. The test holds it
// to what the same record returns once those bytes are set, so the two ways of reading cannot
// drift apart.
TEST_F(TURecordErrors, SourceOfBytesIsWhatTheRecordWouldRead)
{
  const auto po_TM = spo_MakeTM();
  const uint8_t US_ = static_cast<uint8_t>(US), GE_ = static_cast<uint8_t>(GE);
  struct
  {
    const char* qccz_Name;
    t_Bytes ao;
    // Null also covers a segment in English with another sublanguage: both language bytes must
    // equal the TM's source. Damaged and cut off bytes give null as well.
    const char* qccz_Source;  // null: none
  } const aso_Cases[] = {
    {"source and target",
     so_Record(t_Bytes{0, 0x96, EN, US_} + so_Text("Hello") + t_Bytes{0, 0x96, DE, GE_} + so_Text("Hallo") +
               t_Bytes{0}),
     "Hello"},
    {"target only", so_Record(t_Bytes{0, 0x96, DE, GE_} + so_Text("Hallo") + t_Bytes{0}), nullptr},
    {"another English", so_Record(t_Bytes{0, 0x96, EN, 1} + so_Text("Hi") + t_Bytes{0}), nullptr},
    {"bare header", t_Bytes(56, 0), nullptr},
    {"empty", t_Bytes{}, nullptr},
    {"damaged", so_Record(t_Bytes{0, 0x96, EN, US_, 'x'}), nullptr},
    {"cut short", t_Bytes(55, 0), nullptr},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    const CT_Buffer o_Bytes(so.ao.data(), static_cast<unsigned>(so.ao.size()));
    CT_TURecord o_Record(po_TM.get());
    // Must go through the record bound to the TM, which supplies the source language to look for.
    const char* pcc = o_Record.pc_GetSourceSegmentOf(&o_Bytes);
    EXPECT_EQ(pcc == nullptr, so.qccz_Source == nullptr);
    if (pcc != nullptr && so.qccz_Source != nullptr)
    {
      EXPECT_STREQ(pcc, so.qccz_Source);
    }
    // The record itself is left alone; set up with the bytes, it reads the same.
    EXPECT_EQ(so_BytesOf(o_Record), t_Bytes(57, 0));
    o_Record.vv_SetRecord(&o_Bytes);
    // b_TakesRecord has to agree with vv_SetRecord: true just when setting the same bytes raised
    // no error.
    EXPECT_EQ(o_Record.b_TakesRecord(&o_Bytes), sn_Error() == 0);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    // After a refusal the record still has its 57 zero bytes and therefore no source, which
    // matches the null found for the damaged bytes.
    const char* pcc_Set = o_Record.pc_GetSourceSegment();
    EXPECT_EQ(pcc_Set == nullptr, pcc == nullptr);
    if (pcc_Set != nullptr && pcc != nullptr)
    {
      EXPECT_STREQ(pcc_Set, pcc);
    }
  }
}

TEST_F(TURecordErrors, SystemFieldsAndMatrixRow)
{
  CT_TURecord o_Record;
  const struct
  {
    // Each code is a single bit, so several can be combined into the TM's n_SystemFields, as 16 |
    // 32 elsewhere in these tests.
    unsigned n_Code;
    unsigned n_Value;
    unsigned n_Offset;
    unsigned n_Width;
  } aso_Fields[] = {
    {1, 0x11223344, 0, 4}, {2, 0x01020304, 4, 4}, {4, 7, 8, 4},          {8, 5, 12, 4},
    {16, 0x12345, 16, 2},  {32, 3, 18, 2},        {1024, 0xAABB, 24, 4}, {2048, 9, 28, 4},
  };
  for (const auto& so : aso_Fields)
    o_Record.n_SetSystemField(so.n_Code, so.n_Value);
  // An unknown code is ignored without an error. Reading it gives 0, and the check of the
  // remaining bytes at the end shows that the 99 was not written there.
  o_Record.n_SetSystemField(64, 99);  // no such field
  o_Record.vv_SetMatrixRow(0x0A0B0C0D);
  const t_Bytes ao = so_BytesOf(o_Record);
  ASSERT_EQ(ao.size(), 57u);
  for (const auto& so : aso_Fields)
  {
    SCOPED_TRACE(so.n_Code);
    unsigned n_Stored = 0;
    // Numbers are stored with the low byte first: 0x11223344 lies as 44 33 22 11, and shifting
    // byte k by 8 * k puts it together again.
    for (unsigned k = 0; k < so.n_Width; ++k)
      n_Stored |= static_cast<unsigned>(ao[so.n_Offset + k]) << (8 * k);
    // The two user fields are 2 bytes wide and keep only the low 16 bits, so 0x12345 comes back as
    // 0x2345.
    const unsigned n_Expected = so.n_Width == 2 ? so.n_Value & 0xFFFF : so.n_Value;
    EXPECT_EQ(n_Stored, n_Expected);
    EXPECT_EQ(o_Record.n_GetSystemField(so.n_Code), n_Expected);
  }
  EXPECT_EQ(o_Record.n_GetSystemField(64), 0u);
  EXPECT_EQ((t_Bytes(ao.begin() + 20, ao.begin() + 24)), (t_Bytes{0x0D, 0x0C, 0x0B, 0x0A}));
  EXPECT_EQ(o_Record.vn_GetMatrixRow(), 0x0A0B0C0Du);
  // From offset 32 on there are 24 bytes of header and the opening 0, 25 in all, and no field may
  // spill into them.
  EXPECT_EQ(t_Bytes(ao.begin() + 32, ao.end()), t_Bytes(25, 0));
}

class TURecordFiles : public FileTestFolder
{
};

// Follows one record through a real data file: added under a matrix row, read into a second
// record, its user number turned into a name, and finally refused when the stored bytes are empty.
// Later steps use the id and the user list set up earlier, so their order matters.
TEST_F(TURecordFiles, ReadsAndWritesThroughTheDataFile)
{
  // This fixture is not TURecordErrors, so an error left by an earlier test is cleared here.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const CT_WinFile o_Name(o_Path("tm").c_str());
  const CT_UString o_Anna(u"anna");
  auto po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_Anna);
  *po_TM->pso_GetSetup() = *spo_MakeTM()->pso_GetSetup();
  po_TM->vv_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS, CT_Matrix::et_SourceFile, 0, 56, 64, 512);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  CT_DatabaseDataFile& o_File = *po_TM->pcco_GetDataFile();
  po_TM->pso_GetSetup()->n_SystemFields = 16 | 32;
  const CT_UString o_A(u"a"), o_B(u"b");
  po_TM->n_AddAttribute(&o_A);
  po_TM->n_AddAttribute(&o_B);
  // The user list as resource 5 (UTF-16, terminated): "anna", "ben".
  const std::u16string o_Users = u"anna\x000B"
                                 u"ben";
  // Names are separated by 0x000B. The literal above is in two parts because the "be" of "ben"
  // would otherwise be read as further hex digits of that escape.
  CT_Buffer o_Resource;
  // Adding u'\0' makes the loop write the terminator too. Each character goes out as two bytes,
  // low byte first, whatever the byte order of the machine.
  for (char16_t u : o_Users + u'\0')
  {
    const uint8_t an[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
    o_Resource.v_Append(an, 2);
  }
  o_File.vv_AddResource(5, &o_Resource);

  CT_TURecord o_Record(po_TM.get());
  o_Record.v_SetSourceSegment("Hello");
  o_Record.v_SetAttributeValue(2, 5, true);
  // Only the number 2 is stored. The TM has not loaded its user list yet, so the name must be
  // found later through resource 5.
  o_Record.n_SetSystemField(32, 2);
  const unsigned n_Id = o_Record.vn_Add(4);
  ASSERT_NE(n_Id, 0u);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());

  CT_TURecord o_Read(po_TM.get());
  o_Read.vv_Get(n_Id);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // Equal bytes include the matrix row, so vn_Add must have put the 4 into o_Record's own header
  // as well as into the file.
  EXPECT_EQ(so_BytesOf(o_Read), so_BytesOf(o_Record));
  EXPECT_EQ(o_Read.vn_GetMatrixRow(), 4u);
  EXPECT_TRUE(o_Read.b_HasAttributeValue(2, 5));

  // User 2 lies beyond the TM's (empty) list: the list is read again once.
  CT_UString o_User;
  // The TM keeps both user fields, and b_GetUser takes the change user: number 2 is the second
  // name of the list.
  EXPECT_TRUE(o_Read.b_GetUser(&o_User));
  EXPECT_EQ(o_User, u"ben");
  EXPECT_EQ(po_TM->pco_GetUsers()->n_GetCount(), 2u);
  // Still beyond it after the reload: 50052.
  o_Read.n_SetSystemField(32, 3);
  EXPECT_FALSE(o_Read.b_GetUser(&o_User));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 50052u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // A field the TM does not keep has no name.
  po_TM->pso_GetSetup()->n_SystemFields = 16;
  EXPECT_FALSE(o_Read.b_GetUserName(32, &o_User));
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());

  // A record read back empty is refused with 50050 and the old bytes kept.
  const CT_Buffer o_Empty;
  o_File.vv_UpdateRecord(n_Id, &o_Empty);
  const t_Bytes ao_Before = so_BytesOf(o_Read);
  // Empty bytes set directly on a record are accepted, as the item walk test shows, but not when
  // they come from the file.
  o_Read.vv_Get(n_Id);
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 50050u);
  EXPECT_EQ(so_BytesOf(o_Read), ao_Before);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

TEST_F(TURecordErrors, UsersByName)
{
  auto po_TM = spo_MakeTM();
  CT_TURecord o_Record(po_TM.get());
  const CT_UString o_Anna(u"anna"), o_Ben(u"ben"), o_Empty, o_Stranger(u"zoe");
  // Setting a user by name adds an unknown name to the TM's list and returns its number, counted
  // from 1.
  EXPECT_EQ(o_Record.n_SetSystemField(16, &o_Anna), 1u);
  EXPECT_EQ(o_Record.n_SetSystemField(16, &o_Ben), 2u);
  EXPECT_EQ(po_TM->pco_GetUsers()->n_GetCount(), 2u);
  // An empty name gives user 0 and adds nobody. Code 8 is not a user field, so a name set there
  // yields 0 as well.
  EXPECT_EQ(o_Record.n_SetSystemField(32, &o_Empty), 0u);
  EXPECT_EQ(o_Record.n_SetSystemField(8, &o_Anna), 0u);

  CT_UString o_Name(u"stale");
  // Only the creation user is kept now, and its last value was 2, so b_GetUser answers "ben".
  po_TM->pso_GetSetup()->n_SystemFields = 16;
  EXPECT_TRUE(o_Record.b_GetUser(&o_Name));
  EXPECT_EQ(o_Name, u"ben");
  // A field the TM does not keep has no name; user 0 has the empty one.
  EXPECT_FALSE(o_Record.b_GetUserName(32, &o_Name));
  po_TM->pso_GetSetup()->n_SystemFields = 16 | 32;
  EXPECT_TRUE(o_Record.b_GetUserName(32, &o_Name));
  EXPECT_TRUE(o_Name.vb_IsEmpty());

  // The change user when the TM keeps it, else the creation user; unknown names do nothing.
  o_Record.v_SetUser(&o_Anna);
  EXPECT_EQ(o_Record.n_GetSystemField(32), 1u);
  // Unlike n_SetSystemField, v_SetUser does not add a name it does not know, so the field keeps
  // anna's 1.
  o_Record.v_SetUser(&o_Stranger);
  EXPECT_EQ(o_Record.n_GetSystemField(32), 1u);
  po_TM->pso_GetSetup()->n_SystemFields = 16;
  // With the change user no longer kept, the creation user is overwritten, from ben's 2 to anna's
  // 1.
  o_Record.v_SetUser(&o_Anna);
  EXPECT_EQ(o_Record.n_GetSystemField(16), 1u);
  EXPECT_EQ(sn_Error(), 0u);

  // A copy is bound as the original, with empty bytes and its own formattings.
  o_Record.v_ResetFormatting();
  const CT_TURecord o_Copy(&o_Record);
  EXPECT_EQ(o_Copy.pco_GetTM(), po_TM.get());
  EXPECT_EQ(so_BytesOf(o_Copy), t_Bytes(57, 0));
  // Compares the pointers, as a copy that shared the original's formatting would pass a comparison
  // of contents.
  EXPECT_NE(o_Copy.pcco_GetSourceFormatting(), o_Record.pcco_GetSourceFormatting());
}
