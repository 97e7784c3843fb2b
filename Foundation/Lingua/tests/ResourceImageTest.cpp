// The stored form of the linguistic resource file: what the writer makes
// reads back, the bytes do not depend on the order resources were added in,
// and every kind of damage is refused as a whole with error 13; read from
// its head alone, a damaged resource is found when it is read.
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

std::vector<unsigned char> sab_Image(const std::vector<std::pair<uint32_t, std::string>>& ao_Resources)
{
  CT_ResourceImageWriter o_Writer;
  for (const auto& [n_Number, o_Bytes] : ao_Resources)
    EXPECT_TRUE(o_Writer.b_Add(n_Number, o_Bytes.data(), o_Bytes.size()));
  std::vector<unsigned char> ab;
  EXPECT_TRUE(o_Writer.b_Write(&ab));
  return ab;
}

std::string so_Find(const CT_ResourceImage& o_Image, uint32_t n_Number)
{
  uint32_t n_Size = 0;
  const unsigned char* pcb = o_Image.pcb_Find(n_Number, &n_Size);
  return pcb ? std::string(reinterpret_cast<const char*>(pcb), n_Size) : std::string("<none>");
}

// Rewrites the directory's checksum after a change, so that a test reaches
// the check behind it.
void sv_Reseal(std::vector<unsigned char>* pab)
{
  const uint64_t n_Head = std::min<uint64_t>(CT_ResourceImage::sn_HeadSize(pab->data()), pab->size());
  v_WriteU32(pab->data() + 20, sn_Crc32(0, pab->data() + 32, n_Head - 32));
}
}  // namespace

TEST(ResourceImage, WrittenResourcesReadBackInAnyOrderOfAdding)
{
  const std::vector<unsigned char> ab_Image =
    sab_Image({{0x0A0407, "abbreviations"}, {0x020407, "rules"}, {0x100002, ""}, {0x104E4, std::string(256, 'x')}});
  EXPECT_EQ(
    ab_Image,
    sab_Image({{0x104E4, std::string(256, 'x')}, {0x100002, ""}, {0x0A0407, "abbreviations"}, {0x020407, "rules"}}));

  CT_ResourceImage o_Image;
  ASSERT_TRUE(o_Image.b_Set(ab_Image.data(), ab_Image.size()));
  EXPECT_EQ(o_Image.n_GetCount(), 4u);
  EXPECT_EQ(so_Find(o_Image, 0x0A0407), "abbreviations");
  EXPECT_EQ(so_Find(o_Image, 0x020407), "rules");
  EXPECT_EQ(so_Find(o_Image, 0x100002), "");
  EXPECT_EQ(so_Find(o_Image, 0x104E4), std::string(256, 'x'));
  EXPECT_EQ(so_Find(o_Image, 0x0A0409), "<none>");
  EXPECT_EQ(o_Image.n_GetNumberAt(1), 0x104E4u);
  EXPECT_EQ(o_Image.n_GetNumberAt(4), 0x100002u);
  EXPECT_EQ(o_Image.n_GetNumberAt(5), 0u);
  EXPECT_FALSE(o_Errors.b_IsPending());

  CT_ResourceImageWriter o_Writer;
  EXPECT_TRUE(o_Writer.b_Add(1, "a", 1));
  EXPECT_FALSE(o_Writer.b_Add(1, "b", 1));

  std::vector<unsigned char> ab_Empty;
  ASSERT_TRUE(CT_ResourceImageWriter().b_Write(&ab_Empty));
  EXPECT_EQ(ab_Empty.size(), CT_ResourceImage::sn_HeaderSize);
  EXPECT_TRUE(o_Image.b_Set(ab_Empty.data(), ab_Empty.size()));
  EXPECT_EQ(o_Image.n_GetCount(), 0u);
}

// The worked example of docs/formats/lrc.md, byte for byte: one empty German
// abbreviation list.
TEST(ResourceImage, WorkedExampleBytes)
{
  CT_Buffer o_List;
  CT_CompList().v_GetImage(&o_List);
  const std::string o_ListBytes(static_cast<const char*>(o_List.pcv_GetData()), o_List.n_GetSize());
  const std::vector<unsigned char> ab_Expected = {
    0x51, 0x4C, 0x58, 0x2D, 0x4C, 0x52, 0x43, 0x1A, 0x02, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00,  // magic, version, flags, N
    0x4C, 0x00, 0x00, 0x00, 0x1F, 0x0B, 0xA8, 0xED, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,  // size, CRC-32, reserved
    0x07, 0x04, 0x0A, 0x00, 0x30, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00,
    0x93, 0x43, 0x2E, 0x60,  // directory entry
    0x51, 0x58, 0x43, 0x4C, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x80, 0x00, 0x00, 0x00,  // the word list
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  EXPECT_EQ(sab_Image({{0x0A0407, o_ListBytes}}), ab_Expected);
  CT_ResourceImage o_Image;
  ASSERT_TRUE(o_Image.b_Set(ab_Expected.data(), ab_Expected.size()));
  EXPECT_EQ(so_Find(o_Image, 0x0A0407), o_ListBytes);
}

TEST(ResourceImage, RefusesEveryKindOfDamage)
{
  const std::vector<unsigned char> ab_Good = sab_Image({{0x0A0407, "first"}, {0x0B0407, "second"}});
  struct st_Case
  {
    const char* qccz_Name;
    std::function<void(std::vector<unsigned char>*)> pf_Damage;
  };
  const st_Case ao_Cases[] = {
    {"empty", [](auto* pab) { pab->clear(); }},
    {"cut header", [](auto* pab) { pab->resize(31); }},
    {"magic", [](auto* pab) { (*pab)[3] = 'x'; }},
    {"version", [](auto* pab) { (*pab)[8] = 1; }},
    {"flags", [](auto* pab) { (*pab)[10] = 1; }},
    {"reserved header", [](auto* pab) { (*pab)[28] = 1; }},
    {"size", [](auto* pab) { pab->push_back(0); }},
    {"cut end", [](auto* pab) { pab->pop_back(); }},
    {"directory checksum", [](auto* pab) { (*pab)[32 + 4] ^= 1; }},
    {"resource checksum", [](auto* pab) { pab->back() ^= 1; }},
    {"count past end", [](auto* pab) { v_WriteU32(pab->data() + 12, 0x10000000); }},
    {"order",
     [](auto* pab) {
       (*pab)[32 + 16 + 2] = 0x09;  // second entry's kind below the first's
       sv_Reseal(pab);
     }},
    {"offset",
     [](auto* pab) {
       v_WriteU32(pab->data() + 32 + 16 + 4, n_ReadU32(pab->data() + 32 + 16 + 4) + 1);
       sv_Reseal(pab);
     }},
    {"resource size",
     [](auto* pab) {
       v_WriteU32(pab->data() + 32 + 16 + 8, 0xFFFFFFF0);
       sv_Reseal(pab);
     }},
    {"entry checksum",
     [](auto* pab) {
       (*pab)[32 + 12] ^= 1;
       sv_Reseal(pab);
     }},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    std::vector<unsigned char> ab = ab_Good;
    o_Case.pf_Damage(&ab);
    CT_ResourceImage o_Image;
    ASSERT_TRUE(o_Image.b_Set(ab_Good.data(), ab_Good.size()));
    EXPECT_FALSE(o_Image.b_Set(ab.data(), ab.size())) << o_Case.qccz_Name;
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u) << o_Case.qccz_Name;
    EXPECT_EQ(o_Image.n_GetCount(), 0u) << o_Case.qccz_Name;
    EXPECT_EQ(o_Image.pcb_Find(0x0A0407, nullptr), nullptr) << o_Case.qccz_Name;
    o_Errors.v_ClearError();
  }
}

// Read from its head, an image refuses a damaged head at once and a damaged
// resource only when that resource is checked; the others stay readable.
TEST(ResourceImage, DirectoryAloneChecksResourcesWhenRead)
{
  std::vector<unsigned char> ab = sab_Image({{0x0A0407, "first"}, {0x0B0407, "second"}});
  ab.back() ^= 1;  // the last byte of "second"
  const size_t n_Head = static_cast<size_t>(CT_ResourceImage::sn_HeadSize(ab.data()));
  ASSERT_EQ(n_Head, 32u + 2 * 16);
  CT_ResourceImage o_Image;
  ASSERT_TRUE(o_Image.b_SetDirectory(ab.data(), n_Head, ab.size()));
  EXPECT_EQ(o_Image.n_GetCount(), 2u);
  EXPECT_EQ(o_Image.pcb_Find(0x0A0407, nullptr), nullptr) << "no bytes held";
  uint32_t n_Offset = 0, n_Size = 0, n_Checksum = 0;
  ASSERT_TRUE(o_Image.b_Locate(0x0A0407, &n_Offset, &n_Size, &n_Checksum));
  EXPECT_TRUE(CT_ResourceImage::sb_CheckResource(ab.data() + n_Offset, n_Size, n_Checksum));
  ASSERT_TRUE(o_Image.b_Locate(0x0B0407, &n_Offset, &n_Size, &n_Checksum));
  EXPECT_FALSE(CT_ResourceImage::sb_CheckResource(ab.data() + n_Offset, n_Size, n_Checksum));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u);
  o_Errors.v_ClearError();
  EXPECT_FALSE(o_Image.b_Locate(0x0C0407, &n_Offset, &n_Size, &n_Checksum));

  // A head cut short, or a size that is not the file's, is refused.
  EXPECT_FALSE(o_Image.b_SetDirectory(ab.data(), n_Head - 1, ab.size()));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u);
  o_Errors.v_ClearError();
  EXPECT_FALSE(o_Image.b_SetDirectory(ab.data(), n_Head, ab.size() + 1));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u);
  o_Errors.v_ClearError();
  EXPECT_EQ(o_Image.n_GetCount(), 0u);
}
