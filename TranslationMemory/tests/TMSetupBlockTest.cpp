// The stored setup block: golden bytes written by hand from the offsets of
// docs/formats/tm-setup.md, the scrambler's key stream, and the refusals of
// the checked reader.
#include "Platform/Basis/Containers/Buffer.h"
#include "TranslationMemory/TMSetupBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using t_Bytes = std::vector<uint8_t>;

// Stores n with its lowest byte first: 0x5F5E1000 at offset 1304 becomes 00 10 5E 5F. The caller
// keeps n_Offset + 4 within the vector; nothing is checked here.
void sv_PutLe(t_Bytes* pao, size_t n_Offset, uint32_t n)
{
  for (unsigned k = 0; k < 4; ++k)
    (*pao)[n_Offset + k] = static_cast<uint8_t>(n >> (8 * k));
}

// Copies no terminator: the zeros so_SampleBytes fills the block with end the text.
void sv_PutText(t_Bytes* pao, size_t n_Offset, const char* qccz)
{
  std::memcpy(pao->data() + n_Offset, qccz, std::strlen(qccz));
}

// Widens ASCII to 16-bit units by writing only the low bytes: "anna" at 1308 goes to 1308, 1310,
// 1312 and 1314, and the high bytes stay 0 from the fill.
void sv_PutText16(t_Bytes* pao, size_t n_Offset, const char* qccz)
{
  for (size_t k = 0; qccz[k] != 0; ++k)
    (*pao)[n_Offset + 2 * k] = static_cast<uint8_t>(qccz[k]);
}

// Copies up to and including the terminator; pu must have room for both.
void sv_Copy16(char16_t* pu, const char16_t* qcuz)
{
  while ((*pu++ = *qcuz++) != 0)
  {
  }
}

// A new TM en-US -> de-DE, fr-FR with every kind of field set.
st_TMSetup so_Sample()
{
  st_TMSetup so{};
  so.n_SystemFields = 0xF3;
  so.n_Placeables = 0x1D;
  so.n_Targets = 2;
  so.n_TextFields = 1;
  so.n_Attributes = 3;
  std::strcpy(so.ac_SuperuserPassword, "boss");
  std::strcpy(so.ac_ExclusivePassword, "excl");
  std::strcpy(so.ac_ReadOnlyPassword, "read");
  std::strcpy(so.ac_ReadWritePassword, "write");
  so.so_Source = {9, 1, {}};
  sv_Copy16(so.so_Source.au_Font, u"Arial");
  so.aso_Targets[0] = {7, 1, {}};
  sv_Copy16(so.aso_Targets[0].au_Font, u"Times");
  so.aso_Targets[1] = {12, 1, {}};
  so.n_CreationTime = 0x5F5E1000;
  sv_Copy16(so.au_Creator, u"anna");
  so.n_DatabaseVersion = 200;
  // Four different bytes, so that a wrong byte order shows: stored as 04 03 02 01.
  so.n_UseableUntil = 0x01020304;
  so.n_SourceFont = 2;
  so.n_TargetFont = 3;
  std::strcpy(so.ac_Name, "Manuals");
  std::strcpy(so.ac_Copyright, "(c) Q");
  std::strcpy(so.ac_Description, "Printer manuals");
  return so;
}

// The offsets follow from the widths: four passwords of 15 bytes from 20 reach 80, and the source
// takes 4 + 4 + 64 = 72 bytes. So the targets start at 152, the second lies at 224, and 16 of them
// end at 1304. Bytes not set here are expected to be 0.
t_Bytes so_SampleBytes()
{
  t_Bytes ao(CT_TMSetupBlock::sn_SetupBlockSize, 0);
  sv_PutLe(&ao, 0, 0xF3);
  sv_PutLe(&ao, 4, 0x1D);
  sv_PutLe(&ao, 8, 2);
  sv_PutLe(&ao, 12, 1);
  sv_PutLe(&ao, 16, 3);
  sv_PutText(&ao, 20, "boss");
  sv_PutText(&ao, 35, "excl");
  sv_PutText(&ao, 50, "read");
  sv_PutText(&ao, 65, "write");
  sv_PutLe(&ao, 80, 9);
  sv_PutLe(&ao, 84, 1);
  sv_PutText16(&ao, 88, "Arial");
  sv_PutLe(&ao, 152, 7);
  sv_PutLe(&ao, 156, 1);
  sv_PutText16(&ao, 160, "Times");
  sv_PutLe(&ao, 224, 12);
  sv_PutLe(&ao, 228, 1);
  sv_PutLe(&ao, 1304, 0x5F5E1000);
  sv_PutText16(&ao, 1308, "anna");
  sv_PutLe(&ao, 1360, 200);
  sv_PutLe(&ao, 1364, 0x01020304);
  sv_PutLe(&ao, 1372, 2);
  sv_PutLe(&ao, 1376, 3);
  sv_PutText(&ao, 1896, "Manuals");
  sv_PutText(&ao, 1976, "(c) Q");
  sv_PutText(&ao, 2056, "Printer manuals");
  return ao;
}

t_Bytes so_Written(const st_TMSetup& so)
{
  // Filled with 0xEE, not 0, so that a byte sv_Write leaves untouched differs from the expected
  // block.
  t_Bytes ao(CT_TMSetupBlock::sn_SetupBlockSize, 0xEE);
  CT_TMSetupBlock::sv_Write(&so, ao.data());
  return ao;
}
}  // namespace

TEST(TMSetupBlock, WritesTheStoredBytesAndReadsThemBack)
{
  const st_TMSetup so = so_Sample();
  const t_Bytes ao = so_Written(so);
  EXPECT_EQ(ao, so_SampleBytes());

  st_TMSetup so_Read{};
  ASSERT_TRUE(CT_TMSetupBlock::sb_Read(ao.data(), ao.size(), &so_Read));
  EXPECT_EQ(so_Written(so_Read), ao);
  EXPECT_STREQ(so_Read.ac_ReadWritePassword, "write");
  EXPECT_EQ(so_Read.aso_Targets[1].n_Primary, 12u);
  EXPECT_EQ(std::u16string(so_Read.au_Creator), u"anna");
}

TEST(TMSetupBlock, ScramblerKeyStreamAndInverse)
{
  // Zeros show the key stream; byte 0 is never touched.
  t_Bytes ao(13, 0);
  CT_TMSetupBlock::sv_Scramble(ao.data(), ao.size());
  EXPECT_EQ(ao, (t_Bytes{0x00, 0xa1, 0x96, 0x1e, 0x81, 0xd3, 0x1c, 0x74, 0x04, 0xf8, 0xe0, 0xd3, 0x2b}));

  // The stored sample: its first bytes scrambled, byte 0 in the clear.
  t_Bytes ao_Block = so_SampleBytes();
  CT_Buffer o(ao_Block.data(), static_cast<unsigned>(ao_Block.size()));
  CT_TMSetupBlock::sv_Scramble(&o);
  const auto* pcb = static_cast<const uint8_t*>(o.pcv_GetData());
  // Bytes are xored with the key stream above: 0x1D at 4 gives 0x1D ^ 0x81 = 0x9c, and 2 at 8
  // gives 2 ^ 0x04 = 0x06.
  EXPECT_EQ(t_Bytes(pcb, pcb + 10), (t_Bytes{0xF3, 0xa1, 0x96, 0x1e, 0x9c, 0xd3, 0x1c, 0x74, 0x06, 0xf8}));
  CT_TMSetupBlock::sv_Scramble(&o);
  // A second pass undoes the first, as xor with the same key does. pcb was taken before it, so the
  // scrambler has to work in place.
  EXPECT_EQ(t_Bytes(pcb, pcb + o.n_GetSize()), ao_Block);

  CT_Buffer o_Empty;
  CT_TMSetupBlock::sv_Scramble(&o_Empty);
  EXPECT_EQ(o_Empty.n_GetSize(), 0u);
}

TEST(TMSetupBlock, RefusesShortOrDamagedBlocks)
{
  struct st_Case
  {
    const char* qccz_What;
    size_t n_Size;
    size_t n_Offset;  // a count to set, or 0
    uint32_t n_Value;
  };
  const st_Case aso_Cases[] = {
    {"one byte short", CT_TMSetupBlock::sn_SetupBlockSize - 1, 0, 0},
    {"empty", 0, 0, 0},
    {"17 targets", CT_TMSetupBlock::sn_SetupBlockSize, 8, 17},
    {"50 text fields", CT_TMSetupBlock::sn_SetupBlockSize, 12, 50},
    {"91 attributes", CT_TMSetupBlock::sn_SetupBlockSize, 16, 91},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    t_Bytes ao = so_SampleBytes();
    if (so_Case.n_Offset != 0)
      sv_PutLe(&ao, so_Case.n_Offset, so_Case.n_Value);
    st_TMSetup so = so_Sample();
    // 5 is neither the 2 of the sample bytes nor the 17 of a damaged block, so a count stored
    // before the refusal would show.
    so.n_Targets = 5;
    // The vector stays whole for the short cases, so the refusal has to come from the size passed.
    EXPECT_FALSE(CT_TMSetupBlock::sb_Read(ao.data(), so_Case.n_Size, &so)) << so_Case.qccz_What;
    EXPECT_EQ(so.n_Targets, 5u) << so_Case.qccz_What;
  }
  // The limits themselves are whole; a longer resource reads its first bytes.
  t_Bytes ao = so_SampleBytes();
  sv_PutLe(&ao, 8, 16);
  ao.push_back(0x55);
  st_TMSetup so{};
  EXPECT_TRUE(CT_TMSetupBlock::sb_Read(ao.data(), ao.size(), &so));
  EXPECT_EQ(so.n_Targets, 16u);
}

TEST(TMSetupBlock, TextFieldsStayWithinTheirWidth)
{
  // Unterminated stored fields end terminated in memory, one short.
  t_Bytes ao = so_SampleBytes();
  // 15 bytes fill 20 to 34 with no terminator, right up to the next password at 35. The reader has
  // to stop at the width and keep the last place for the terminator, which leaves 14; likewise 79
  // of 80 and 21 of 22 below.
  std::memset(ao.data() + 20, 'x', 15);
  std::memset(ao.data() + 1896, 'n', 80);
  for (size_t k = 0; k < 22; ++k)
    ao[1308 + 2 * k] = 'c';
  st_TMSetup so{};
  ASSERT_TRUE(CT_TMSetupBlock::sb_Read(ao.data(), ao.size(), &so));
  EXPECT_EQ(std::string(so.ac_SuperuserPassword), std::string(14, 'x'));
  EXPECT_STREQ(so.ac_ExclusivePassword, "excl");
  EXPECT_EQ(std::string(so.ac_Name), std::string(79, 'n'));
  EXPECT_EQ(std::u16string(so.au_Creator), std::u16string(21, u'c'));

  // Writing cuts an over-long text to the field with its terminator.
  std::memset(so.ac_ReadOnlyPassword, 'r', sizeof(so.ac_ReadOnlyPassword));
  const t_Bytes ao_Out = so_Written(so);
  // The field in memory is full, with no terminator to stop at. 14 characters go to bytes 50 to 63
  // and the terminator to 64, as the next password starts at 65.
  EXPECT_EQ(t_Bytes(ao_Out.begin() + 50, ao_Out.begin() + 64), t_Bytes(14, 'r'));
  EXPECT_EQ(ao_Out[64], 0);
}
