// The block decoders against bit-by-bit decoding: random lists of every
// width and block size, and hand-made streams at the awkward places.
#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/tests/MatrixTestSupport.h"

#include <cstring>
#include <random>

using KVTMatrix::ct_FastTab;
using KVTMatrix::pco_CreateFastTab;

namespace
{
// Every row the code stream of a list's blocks defines, read one bit at a
// time from the format's definition, through the last bit of the last block.
std::vector<uint32_t> sao_DecodeBits(CT_Cache& o_Data, uint32_t n_First)
{
  const uint8_t* pcb = o_Data.pv_Read(n_First);
  const unsigned n_Width = pcb[MatrixFormat::sn_ListWidth];
  const uint32_t n_BlockBits = uint32_t(1) << pcb[MatrixFormat::sn_ListBlockCode];
  const uint32_t n_Advance = (uint32_t(1) << n_Width) - 1;
  std::vector<uint32_t> an_Rows;
  uint32_t n_Base = 0, n_Value = 0;
  unsigned n_Pending = 0;  // value bits still to read; 0 at a code boundary
  for (uint32_t n_Block = n_First, n_Start = 152; n_Block != 0; n_Start = 32)
  {
    std::vector<uint8_t> ab(n_BlockBits / 8);
    o_Data.v_ReadBytes(n_Block, ab.data(), n_BlockBits / 8);
    for (uint32_t n_Bit = n_Start; n_Bit < n_BlockBits; ++n_Bit)
    {
      const unsigned n = ab[n_Bit / 8] >> (n_Bit % 8) & 1;
      if (n_Pending != 0)
      {
        n_Value |= n << (n_Width - n_Pending);
        if (--n_Pending == 0 && n_Value != 0)
          an_Rows.push_back(n_Base + n_Value - 1);
      }
      else if (n == 0)
        n_Base += n_Advance;
      else
      {
        n_Pending = n_Width;
        n_Value = 0;
      }
    }
    n_Block = ab[0] | ab[1] << 8 | ab[2] << 16 | uint32_t(ab[3]) << 24;
  }
  return an_Rows;
}

// Every row a decoder gives, block after block.
std::vector<uint32_t> sao_DecodeBlocks(ct_FastTab& o_Tab, CT_Cache& o_Data)
{
  std::vector<uint32_t> an_Rows;
  do
    an_Rows.insert(an_Rows.end(), o_Tab.pn_Begin(), o_Tab.pn_End());
  while (o_Tab.b_NextBlock(o_Data));
  return an_Rows;
}
}  // namespace

// Lists of every width and block size with random gaps (long ones give runs
// of advances), codes cut at block ends, postings deleted, and random bits
// left after the append position.
TEST_F(MatrixPairTest, FastTabEqualsBitwiseReading)
{
  std::mt19937 o_Random(22);
  for (unsigned n_Width = 2; n_Width <= 16; ++n_Width)
  {
    SCOPED_TRACE("width " + std::to_string(n_Width));
    auto pco_Imp = Create(et_Source::RAM, 8, 4);
    CT_Cache& o_Data = pco_Imp->o_GetDataCache();
    for (unsigned n_Code = 8; n_Code <= 14; ++n_Code)
    {
      SCOPED_TRACE("block bytes " + std::to_string(1u << (n_Code - 3)));
      const uint32_t n_Column = n_Code - 8;
      st_ColumnCursor so_Cursor;
      pco_Imp->v_StartList(so_Cursor, n_Column, n_Width, n_Code);
      const uint32_t n_Advance = (uint32_t(1) << n_Width) - 1;
      std::uniform_int_distribution<uint32_t> o_Gap(1, n_Advance * 3);
      std::vector<uint32_t> an_Rows;
      uint32_t n_Row = 0;
      for (unsigned n = 0; n < 400; ++n)
      {
        n_Row += n % 5 == 0 ? o_Gap(o_Random) : 1;
        pco_Imp->v_AppendRow(so_Cursor, n_Row);
        an_Rows.push_back(n_Row);
      }
      so_Cursor.n_Count = static_cast<uint32_t>(an_Rows.size());
      pco_Imp->v_StoreCursor(so_Cursor, n_Column);
      for (size_t n = 3; n < an_Rows.size(); n += 7)
        pco_Imp->v_RemovePosting(n_Column, an_Rows[n]);

      // Leftover bits after the append position, up to the block's end.
      const uint32_t n_First = pco_Imp->n_GetListStart(n_Column);
      pco_Imp->n_OpenCursor(so_Cursor, n_First, 2, 0);
      uint8_t* pb_Block = o_Data.pv_Write(so_Cursor.n_Block);
      for (uint32_t n_Bit = so_Cursor.n_BitPosition; n_Bit < (1u << n_Code); ++n_Bit)
        if (o_Random() % 2 != 0)
          pb_Block[n_Bit / 8] |= static_cast<uint8_t>(1u << (n_Bit % 8));

      const std::vector<uint32_t> an_Bits = sao_DecodeBits(o_Data, n_First);
      auto pco_Tab = pco_CreateFastTab(o_Data, n_First, pco_Imp->n_GetBlockSpaceStart(), pco_Imp->n_GetSlot(11));
      EXPECT_EQ(pco_Tab->n_GetWidth(), n_Width);
      const std::vector<uint32_t> an_Decoded = sao_DecodeBlocks(*pco_Tab, o_Data);
      ASSERT_EQ(an_Decoded, an_Bits);
      // The live rows, by the posting count, are the bitwise reader's.
      const std::vector<uint32_t> an_Live = sao_ReadList(*pco_Imp, n_Column);
      ASSERT_EQ(pco_Tab->n_Remaining(), an_Live.size());
      ASSERT_GE(an_Decoded.size(), an_Live.size());
      EXPECT_TRUE(std::equal(an_Live.begin(), an_Live.end(), an_Decoded.begin()));
    }
    pco_Imp->v_Close();
  }
}

namespace
{
// A list written by hand into a bare block space at 4096: a first block
// with the header and the bits from bit 152, and optionally a second block
// right after it with the bits from bit 32.
struct st_StreamCase
{
  const char* qccz_Name;
  unsigned n_Width;
  unsigned n_BlockCode;
  const char* qccz_FirstBits;   // from bit 152; "@" puts the rest at the block's last bits
  const char* qccz_SecondBits;  // nullptr: no second block
  std::vector<uint32_t> an_FirstRows;
  std::vector<uint32_t> an_SecondRows;
};

void sv_PutBits(uint8_t* pb, uint32_t n_Bit, const std::string& o_Bits)
{
  for (char c : o_Bits)
  {
    if (c == '1')
      pb[n_Bit / 8] |= static_cast<uint8_t>(1u << (n_Bit % 8));
    ++n_Bit;
  }
}

constexpr uint32_t sn_Space = 4096;

void sv_WriteList(CT_Cache& o_Data, const st_StreamCase& so_Case)
{
  const uint32_t n_BlockBytes = 1u << (so_Case.n_BlockCode - 3);
  o_Data.v_Reserve(sn_Space, 2 * n_BlockBytes);
  uint8_t* pb = o_Data.pv_Write(sn_Space);
  std::memset(pb, 0, 2 * n_BlockBytes);
  pb[MatrixFormat::sn_ListWidth] = static_cast<uint8_t>(so_Case.n_Width);
  pb[MatrixFormat::sn_ListBlockCode] = static_cast<uint8_t>(so_Case.n_BlockCode);
  pb[MatrixFormat::sn_ListCount] = 1;
  std::string o_First = so_Case.qccz_FirstBits;
  uint32_t n_At = 152;
  if (!o_First.empty() && o_First[0] == '@')
  {
    o_First.erase(0, 1);
    n_At = n_BlockBytes * 8 - static_cast<uint32_t>(o_First.size());
  }
  sv_PutBits(pb, n_At, o_First);
  if (so_Case.qccz_SecondBits != nullptr)
  {
    const uint32_t n_Second = sn_Space + n_BlockBytes;
    std::memcpy(pb, &n_Second, 4);
    sv_PutBits(pb + n_BlockBytes, 32, so_Case.qccz_SecondBits);
  }
}
}  // namespace

TEST_F(MatrixPairTest, FastTabStreams)
{
  const st_StreamCase aso_Cases[] = {
    {"1 0 11 1 11 0 0 1 01 gives 1, 2, 7", 2, 8, "10111100101", nullptr, {1, 2, 7}, {}},
    // The flag is the first block's last bit, preceded by 103 advances of 15.
    {"flag ends the block", 4, 8, "@1", "1010", {}, {103 * 15 + 4}},
    {"value cut by the block end", 5, 8, "@110", "011", {}, {101 * 31 + 24}},
    {"width 16, one posting, then advances", 16, 11, "11010000000000000", nullptr, {4}, {}},
    {"deleted posting is skipped",
     3,
     9,
     "1000"
     "1101",
     nullptr,
     {4},
     {}},
  };
  for (const st_StreamCase& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    CT_RAMIO o_Data(DataName(), CT_Cache::et_Create);
    sv_WriteList(o_Data, so_Case);
    auto pco_Tab = pco_CreateFastTab(o_Data, sn_Space, sn_Space, sn_Space + 4096);
    EXPECT_EQ(std::vector<uint32_t>(pco_Tab->pn_Begin(), pco_Tab->pn_End()), so_Case.an_FirstRows);
    EXPECT_EQ(pco_Tab->b_NextBlock(o_Data), so_Case.qccz_SecondBits != nullptr);
    if (so_Case.qccz_SecondBits != nullptr)
    {
      EXPECT_EQ(std::vector<uint32_t>(pco_Tab->pn_Begin(), pco_Tab->pn_End()), so_Case.an_SecondRows);
      EXPECT_FALSE(pco_Tab->b_NextBlock(o_Data));
    }
    // On the last block nothing changes.
    const std::vector<uint32_t> an_Last(pco_Tab->pn_Begin(), pco_Tab->pn_End());
    EXPECT_FALSE(pco_Tab->b_NextBlock(o_Data));
    EXPECT_EQ(std::vector<uint32_t>(pco_Tab->pn_Begin(), pco_Tab->pn_End()), an_Last);
    o_Data.v_Close();
  }
}

// Damaged list headers and links are refused, never followed.
TEST_F(MatrixPairTest, FastTabRefusesDamage)
{
  struct st_Damage
  {
    const char* qccz_Name;
    unsigned n_Width;
    unsigned n_BlockCode;
    uint32_t n_Link;
    uint32_t n_First;
  };
  const st_Damage aso_Cases[] = {
    {"width 1", 1, 8, 0, sn_Space},
    {"width 17", 17, 8, 0, sn_Space},
    {"block code 15", 8, 15, 0, sn_Space},
    {"misaligned first block", 8, 8, 0, sn_Space + 16},
    {"first block outside the space", 8, 8, 0, sn_Space + 4096},
    {"misaligned link", 8, 8, sn_Space + 40, sn_Space},
    {"link past the space", 8, 8, sn_Space + 4096, sn_Space},
    {"link below the space", 8, 8, 2048, sn_Space},
    {"link to itself, forever", 8, 8, sn_Space, sn_Space},
  };
  for (const st_Damage& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    CT_RAMIO o_Data(DataName(), CT_Cache::et_Create);
    sv_WriteList(o_Data, {"", so_Case.n_Width, so_Case.n_BlockCode, "", nullptr, {}, {}});
    uint8_t* pb = o_Data.pv_Write(sn_Space);
    std::memcpy(pb, &so_Case.n_Link, 4);
    EXPECT_EQ(sn_CodeOf([&] {
                auto pco_Tab = pco_CreateFastTab(o_Data, so_Case.n_First, sn_Space, sn_Space + 4096);
                while (pco_Tab->b_NextBlock(o_Data))
                {
                }
              }),
              CT_ExcBase::sn_Corrupt);
    o_Data.v_Close();
  }
}
