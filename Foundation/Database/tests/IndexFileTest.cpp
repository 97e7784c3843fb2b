/*
 * Pins down the bytes of the key index file and its behaviour at page edges, on damage, with bad
 * keys, under a collator, when the page table is full and when its journal vanishes. Several tests
 * use 1020-byte keys, so that page counts and offsets can be worked out by hand. The tables of
 * cases make or overwrite keys.iix for each case and then compare error codes, walks or raw file
 * bytes. The pending error is shared by the whole process, so a case that expects one clears it
 * before the next check.
 */
#include "Foundation/Database/IndexFile/IndexFile.h"

#include "Foundation/Database/Database/UndoJournal.h"

#include "Foundation/Database/tests/IndexTestSupport.h"

#include <functional>
#include <memory>

namespace
{
using namespace qlx_index;

// Turns pairs of hex digits into bytes, so "61 62" gives "ab". Spaces may stand between pairs but
// not inside one, and a single character left at the end is ignored.
std::string o_Hex(const std::string& o_Text)
{
  std::string o;
  for (size_t n = 0; n + 1 < o_Text.size();)
  {
    if (o_Text[n] == ' ')
    {
      ++n;
      continue;
    }
    o += static_cast<char>(std::stoi(o_Text.substr(n, 2), nullptr, 16));
    n += 2;
  }
  return o;
}

// Helpers for indexes with 1020-byte keys. An entry is the key and a 4-byte reference, 1024 bytes
// in all. A page of 16384 bytes starts with a 4-byte used count, so 15 entries need 15364 bytes
// and fit, while 16 would need 16388.
class IndexFileTest : public IndexTestFolder
{
public:
  // A binary index of 1020-byte keys: 15 entries of 1024 bytes fill a page.
  std::unique_ptr<CT_IndexFile> po_Wide1020(unsigned n_Keys, int i_Duplicates = 0)
  {
    const CT_WinFile o_File = o_Name();
    auto po = std::make_unique<CT_IndexFile>(&o_File);
    po->v_Create(1020, nullptr, i_Duplicates);
    for (unsigned n = 1; n <= n_Keys; ++n)
    {
      const CT_Buffer o = o_NumberKey(n, 1020);
      po->v_AddKey(&o, n);
    }
    return po;
  }
  // The file written with the bytes and opened for writing.
  std::unique_ptr<CT_IndexFile> po_OpenBytes(const std::string& o_Bytes)
  {
    sv_WriteFile(o_Path("keys.iix"), o_Bytes);
    const CT_WinFile o_File = o_Name();
    auto po = std::make_unique<CT_IndexFile>(&o_File);
    // An open that fails leaves its error pending, so the caller has to check before using the
    // index.
    po->v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    return po;
  }
  static void sv_Add(CT_IndexFile& o, uint32_t n_Key, unsigned n_Ref)
  {
    const CT_Buffer o_Key = o_NumberKey(n_Key, 1020);
    o.v_AddKey(&o_Key, n_Ref);
  }
  static void sv_Delete(CT_IndexFile& o, uint32_t n_Key, unsigned n_Ref)
  {
    const CT_Buffer o_Key = o_NumberKey(n_Key, 1020);
    o.v_DeleteKey(&o_Key, n_Ref);
  }
  // The references of a walk from the first key.
  static std::vector<unsigned> san_Walk(CT_IndexFile& o)
  {
    std::vector<unsigned> an;
    CT_Buffer o_Key;
    // The walk stops at the first 0, which stands for no key. References alone are collected, so
    // the cases give keys distinct references to make the order visible.
    for (unsigned n = o.n_GetFirstKey(&o_Key); n != 0; n = o.n_GetNextKey(&o_Key))
      an.push_back(n);
    return an;
  }
};

// The entry of one key on page 1, after the page's used count.
TEST_F(IndexFileTest, EntryBytes)
{
  struct st_Case
  {
    CT_IndexFile::et_KeyType eo_Type;
    CT_Buffer o_Key;
    unsigned n_Ref;
    const char* qcc_Entry;
  };
  // A narrow entry is the text with its terminator, zero padding, and a 3-byte little-endian
  // reference, in a multiple of 4 bytes: "abc" takes 4 + 1 + 3 = 8, the empty key 1 + 3 = 4. A
  // wide entry pads the text to a multiple of 6 bytes, then adds a 2-byte terminator and a 4-byte
  // reference: "a" takes 6 + 6 = 12, "abcd" 12 + 6 = 18, the empty key 6.
  const st_Case aso[] = {
    {CT_IndexFile::et_KeyNarrow, o_NarrowKey("abc"), 0x123456, "61 62 63 00  00 56 34 12"},
    {CT_IndexFile::et_KeyNarrow, o_NarrowKey(""), 5, "00 05 00 00"},
    {CT_IndexFile::et_KeyWide, o_WideKey(u"a"), 0x01020304, "6100 0000 0000  0000 04030201"},
    {CT_IndexFile::et_KeyWide, o_WideKey(u"abc"), 7, "6100 6200 6300  0000 07000000"},
    {CT_IndexFile::et_KeyWide, o_WideKey(u"abcd"), 7, "6100 6200 6300  6400 0000 0000  0000 07000000"},
    {CT_IndexFile::et_KeyWide, o_WideKey(u""), 9, "0000 09000000"},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Entry);
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Create(so.eo_Type, 0x0409, 0);
    o.v_AddKey(&so.o_Key, so.n_Ref);
    o.v_Close();
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    const std::string o_Bytes = so_ReadFile(o_Path("keys.iix"));
    const std::string o_Entry = o_Hex(so.qcc_Entry);
    ASSERT_EQ(o_Bytes.size(), sn_FirstPage + sn_PageSize);
    // The used count at the start of the page covers the entries only, not its own 4 bytes.
    EXPECT_EQ(n_Word(o_Bytes, sn_FirstPage), o_Entry.size());
    EXPECT_EQ(o_Bytes.substr(sn_FirstPage + 4, o_Entry.size()), o_Entry);
  }
}

// Header and page table of a file of two pages, written by hand.
TEST_F(IndexFileTest, TwoPageFileBytes)
{
  // Fifteen keys fill the first page, so the sixteenth opens the second.
  po_Wide1020(16)->v_Close();
  ASSERT_FALSE(sb_Pending());
  const std::string o_Bytes = so_ReadFile(o_Path("keys.iix"));
  // 256 header bytes and 4000 table entries of 4 bytes put the first page at 16256. Two pages of
  // 16384 bytes end at 49024, the value the header holds as 80BF0000.
  ASSERT_EQ(o_Bytes.size(), 49024u);
  const std::string o_Header = o_Hex(
    "4D4F5256 45582049 6E646578 46696C65  1A000000 00000000 00000000 00000000"  // magic text
    "B2A1D4C3 01000000 00400000 A00F0000  00040000 FC030000 03000000 00000000"  // magic, 1, 0x4000, 4000, 1024, 1020, 3, 0
    "00000000 00000000 02000000 11000000  10000000 00000000 80BF0000 00000000"  // locale, cp, 2 pages, 17 changes, 16 keys, free, end
  );
  EXPECT_EQ(o_Bytes.substr(0, o_Header.size()), o_Header);
  EXPECT_EQ(o_Bytes.substr(o_Header.size(), 256 - o_Header.size()), std::string(256 - o_Header.size(), '\0'));
  // The page table follows the header: 0x3F80 is 16256 and 0x7F80 is 32640, one page size further
  // on.
  EXPECT_EQ(o_Bytes.substr(256, 8), o_Hex("803F0000 807F0000"));
  EXPECT_EQ(n_Word(o_Bytes, 16256), 15u * 1024);
  EXPECT_EQ(n_Word(o_Bytes, 32640), 1024u);
  // Key 16 (big-endian in its last bytes), then reference 16.
  EXPECT_EQ(o_Bytes.substr(32640 + 4 + 1016, 8), o_Hex("00000010 10000000"));
}

TEST_F(IndexFileTest, PageEdgeCases)
{
  struct st_Case
  {
    const char* qcc_Name;
    std::function<void(IndexFileTest&)> f;
  };
  const st_Case aso[] = {
    {"ascending keys fill pages and move nothing",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(15);
       ASSERT_EQ(po->n_GetPageCount(), 1u);
       EXPECT_EQ(po->n_GetPageOffset(1), sn_FirstPage);
       // A copy, because the map shows the live file. Key 16 sorts after everything on the full
       // page and so starts a page of its own, and page 1 must keep its bytes.
       const std::string o_Page(static_cast<const char*>(po->pcco_GetFile()->pv_GetMap()) + sn_FirstPage, sn_PageSize);
       sv_Add(*po, 16, 16);
       ASSERT_EQ(po->n_GetPageCount(), 2u);
       EXPECT_EQ(po->n_GetPageOffset(2), sn_FirstPage + sn_PageSize);
       EXPECT_EQ(po->n_GetPageUsed(2), 1024u);
       EXPECT_EQ(std::string(static_cast<const char*>(po->pcco_GetFile()->pv_GetMap()) + sn_FirstPage, sn_PageSize),
                 o_Page);
     }},
    {"a freed page is taken again",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(16);
       sv_Delete(*po, 16, 16);
       ASSERT_EQ(po->n_GetPageCount(), 1u);
       // Page 2 held only key 16. Losing its last entry takes the page out of the table and puts
       // its offset at the head of the free list.
       EXPECT_EQ(po->n_GetFreeHead(), sn_FirstPage + sn_PageSize);
       sv_Add(*po, 17, 17);
       ASSERT_EQ(po->n_GetPageCount(), 2u);
       EXPECT_EQ(po->n_GetPageOffset(2), sn_FirstPage + sn_PageSize);
       EXPECT_EQ(po->n_GetFreeHead(), 0u);
       // Still two pages: the freed one was used again, so the file didn't grow.
       EXPECT_EQ(po->n_GetSize(), sn_FirstPage + 2 * sn_PageSize);
     }},
    {"a page below half merges with the next when both fit",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(16);
       for (uint32_t n = 1; n <= 7; ++n)
         sv_Delete(*po, n, n);
       EXPECT_EQ(po->n_GetPageCount(), 2u);  // 8 entries: 8192 bytes, half a page
       // This leaves 7 entries, 7168 bytes, which is below half of 16384. The next page holds one
       // entry, so all 8 fit together and the pages merge.
       sv_Delete(*po, 8, 8);
       ASSERT_EQ(po->n_GetPageCount(), 1u);
       EXPECT_EQ(po->n_GetPageUsed(1), 8u * 1024);
       EXPECT_EQ(san_Walk(*po), (std::vector<unsigned>{9, 10, 11, 12, 13, 14, 15, 16}));
     }},
    {"a page below half takes entries from a next page too full to merge",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(30);
       ASSERT_EQ(po->n_GetPageCount(), 2u);
       // Page 1 drops to 7 entries while page 2 has 15. Together 22 don't fit on a page that takes
       // 15, so three entries move over instead, giving 10 and 12.
       for (uint32_t n = 1; n <= 8; ++n)
         sv_Delete(*po, n, n);
       ASSERT_EQ(po->n_GetPageCount(), 2u);
       EXPECT_EQ(po->n_GetPageUsed(1), 10u * 1024);
       EXPECT_EQ(po->n_GetPageUsed(2), 12u * 1024);
       EXPECT_EQ(san_Walk(*po).size(), 22u);
       EXPECT_TRUE(po->b_IsValid());
     }},
    {"a split of a full page keeps the order",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(0);
       for (uint32_t n = 1; n <= 15; ++n)
         sv_Add(*po, 2 * n, n);
       // The page holds the even keys 2 to 30 and is full. Key 3 belongs between the first two, so
       // the page has to split, and reference 99 shows where the key went.
       sv_Add(*po, 3, 99);
       ASSERT_EQ(po->n_GetPageCount(), 2u);
       EXPECT_TRUE(po->b_IsValid());
       EXPECT_EQ(san_Walk(*po), (std::vector<unsigned>{1, 99, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
     }},
    {"duplicates: one key, two references; the same pair again is refused",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(0, 1);
       sv_Add(*po, 5, 1);
       sv_Add(*po, 5, 2);
       sv_Add(*po, 4, 3);
       // Key 4 comes first although it was added last. The two references of key 5 stay in the
       // order they were added.
       EXPECT_EQ(san_Walk(*po), (std::vector<unsigned>{3, 1, 2}));
       sv_Add(*po, 5, 1);
       EXPECT_EQ(sn_Code(), 31104u);
       sv_Clear();
       sv_Delete(*po, 5, 7);
       EXPECT_EQ(sn_Code(), 31105u);
       sv_Clear();
       // Neither the refused add nor the delete of a pair that isn't stored changed the count.
       EXPECT_EQ(po->n_GetKeyCount(), 3u);
     }},
    {"without duplicates a key takes one reference",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(0);
       sv_Add(*po, 5, 1);
       sv_Add(*po, 5, 2);
       EXPECT_EQ(sn_Code(), 31104u);
       sv_Clear();
       EXPECT_EQ(san_Walk(*po), (std::vector<unsigned>{1}));
     }},
    {"a second handle opened after another added keys sees them",
     [](IndexFileTest& t) {
       t.po_Wide1020(3)->v_Close();
       const CT_WinFile o_File = t.o_Name();
       CT_IndexFile o_Reader(&o_File);
       o_Reader.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
       EXPECT_EQ(san_Walk(o_Reader).size(), 3u);
       o_Reader.v_Close();
       auto po = std::make_unique<CT_IndexFile>(&o_File);
       po->v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
       for (uint32_t n = 4; n <= 40; ++n)
         sv_Add(*po, n, n);
       po->v_Close();
       // The same object opens again, so it must not answer from what it read at its first open.
       // The 40 keys lie on three pages: 15, 15 and 10.
       o_Reader.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
       EXPECT_EQ(san_Walk(o_Reader).size(), 40u);
       EXPECT_EQ(o_Reader.n_GetPageCount(), 3u);
     }},
    {"the cursor starts before the first key and stops at both ends",
     [](IndexFileTest& t) {
       auto po = t.po_Wide1020(3);
       po->v_Close();
       const CT_WinFile o_File = t.o_Name();
       CT_IndexFile o(&o_File);
       o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
       CT_Buffer o_Key;
       // After opening, the cursor stands before the first key, so a step back gives 0 and a step
       // forward gives key 1.
       EXPECT_EQ(o.n_GetPreviousKey(&o_Key), 0u);
       EXPECT_EQ(o.n_GetNextKey(&o_Key), 1u);
       EXPECT_EQ(o.n_GetPreviousKey(&o_Key), 0u);
       EXPECT_EQ(o.n_GetLastKey(&o_Key), 3u);
       EXPECT_EQ(o.n_GetNextKey(&o_Key), 0u);
       // A second step past the end doesn't move the cursor further, so a single step back reaches
       // key 3 again.
       EXPECT_EQ(o.n_GetNextKey(&o_Key), 0u);
       EXPECT_EQ(o.n_GetPreviousKey(&o_Key), 3u);
       EXPECT_EQ(o.n_GetPreviousKey(&o_Key), 2u);
       o_Key = o_NumberKey(9, 1020);
       EXPECT_EQ(o.n_GetKey(&o_Key), 0u);  // above every key: at the end
       EXPECT_EQ(o.n_GetPreviousKey(&o_Key), 3u);
       EXPECT_EQ(o_Bytes(o_Key), o_Bytes(o_NumberKey(3, 1020)));
     }},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Name);
    so.f(*this);
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    sv_Clear();
  }
}

// Damage in a sound two-page file, each refused on opening (or, for a page,
// when it is read) and never changing the file.
TEST_F(IndexFileTest, DamageIsRefused)
{
  po_Wide1020(16)->v_Close();
  const std::string o_Sound = so_ReadFile(o_Path("keys.iix"));
  struct st_Case
  {
    const char* qcc_Name;
    std::function<void(std::string&)> f;
    uint32_t n_Code;
    CT_IndexFile::et_OpenMode eo_Mode = CT_IndexFile::et_ModeWrite;
  };
  // Code 31100 stands for a file whose magic bytes don't match or are cut off, 31005 for an index
  // whose fields contradict each other. The sound file has its page table at 256, so the word at
  // 260 is the entry of page 2. Its right value is 32640; 16256 would name page 1 twice, and 32640
  // + 4 lies off a page start. The end must be 49024, and the area holds two pages, so a count of
  // 3 is too many.
  const st_Case aso[] = {
    {"magic number", [](std::string& o) { o[33] ^= 1; }, 31100},
    {"magic text", [](std::string& o) { o[3] = 'v'; }, 31100},
    {"shorter than the magic", [](std::string& o) { o.resize(20); }, 31100},
    {"empty", [](std::string& o) { o.clear(); }, 31100},
    {"version", [](std::string& o) { v_SetWord(o, sn_AtVersion, 2); }, 31005},
    {"page size", [](std::string& o) { v_SetWord(o, sn_AtPageSize, 0x2000); }, 31005},
    {"table capacity", [](std::string& o) { v_SetWord(o, sn_AtCapacity, 4001); }, 31005},
    {"key maximum", [](std::string& o) { v_SetWord(o, sn_AtMaxKey, 2048); }, 31005},
    {"key type", [](std::string& o) { v_SetWord(o, sn_AtKeyType, 4); }, 31005},
    {"key size 0", [](std::string& o) { v_SetWord(o, sn_AtKeySize, 0); }, 31005},
    {"key size 1025", [](std::string& o) { v_SetWord(o, sn_AtKeySize, 1025); }, 31005},
    {"locale of binary keys", [](std::string& o) { v_SetWord(o, sn_AtLocale, 0x0409); }, 31005},
    {"more pages than the area holds", [](std::string& o) { v_SetWord(o, sn_AtPages, 3); }, 31005},
    {"pages past the table", [](std::string& o) { v_SetWord(o, sn_AtPages, 4001); }, 31005},
    {"keys without pages", [](std::string& o) { v_SetWord(o, sn_AtKeys, 0); }, 31005},
    {"end not on a page", [](std::string& o) { v_SetWord(o, sn_AtEnd, 49024 - 8); }, 31005},
    {"end past the file", [](std::string& o) { v_SetWord(o, sn_AtEnd, 49024 + sn_PageSize); }, 31005},
    {"truncated", [](std::string& o) { o.resize(o.size() - 100); }, 31005},
    {"truncated in the table", [](std::string& o) { o.resize(1000); }, 31005},
    {"change mark", [](std::string& o) { v_SetWord(o, sn_AtMark, 1); }, 31005},
    {"change mark, reading", [](std::string& o) { v_SetWord(o, sn_AtMark, 1); }, 31005, CT_IndexFile::et_ModeRead},
    {"zero area", [](std::string& o) { o[200] = 1; }, 31005},
    {"table entry off a page", [](std::string& o) { v_SetWord(o, 260, 32640 + 4); }, 31005},
    {"table entry before the pages", [](std::string& o) { v_SetWord(o, 260, 256); }, 31005},
    {"one page twice", [](std::string& o) { v_SetWord(o, 260, 16256); }, 31005},
    {"free head off a page", [](std::string& o) { v_SetWord(o, sn_AtFreeHead, 100); }, 31005},
    {"free list into a used page", [](std::string& o) { v_SetWord(o, sn_AtFreeHead, 32640); }, 31005},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Name);
    std::string o_Damaged = o_Sound;
    so.f(o_Damaged);
    sv_WriteFile(o_Path("keys.iix"), o_Damaged);
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(so.eo_Mode, nullptr, 0);
    EXPECT_EQ(sn_Code(), so.n_Code);
    EXPECT_FALSE(o.b_IsOpen());
    sv_Clear();
    // A refused open must leave the file as it was, in write mode too.
    EXPECT_EQ(so_ReadFile(o_Path("keys.iix")), o_Damaged);
  }

  // Damaged pages open and fail where they are read.
  const st_Case aso_Pages[] = {
    {"used count 0", [](std::string& o) { v_SetWord(o, 32640, 0); }, 31005},
    {"used count past the page", [](std::string& o) { v_SetWord(o, 32640, 16384); }, 31005},
    {"used count off an entry", [](std::string& o) { v_SetWord(o, 32640, 1000); }, 31005},
  };
  // Opening doesn't look inside the pages, so these files open and fail later. The damaged count
  // is that of page 2: 1000 is no multiple of the 1024-byte entry, and 16384 leaves no room for
  // the count itself. Both the last key and a new key 99 lead to that page.
  for (const st_Case& so : aso_Pages)
  {
    SCOPED_TRACE(so.qcc_Name);
    std::string o_Damaged = o_Sound;
    so.f(o_Damaged);
    const auto po = po_OpenBytes(o_Damaged);
    CT_IndexFile& o = *po;
    ASSERT_FALSE(sb_Pending());
    EXPECT_FALSE(o.b_IsValid());
    CT_Buffer o_Key;
    EXPECT_EQ(o.n_GetLastKey(&o_Key), 0u);
    EXPECT_EQ(sn_Code(), so.n_Code);
    sv_Clear();
    sv_Add(o, 99, 99);  // lands on the damaged page
    EXPECT_EQ(sn_Code(), so.n_Code);
    sv_Clear();
    o.v_Close();
    EXPECT_EQ(so_ReadFile(o_Path("keys.iix")), o_Damaged);
  }
}

TEST_F(IndexFileTest, BadKeysAndParametersAreRefused)
{
  const CT_WinFile o_File = o_Name();
  CT_IndexFile o(&o_File);
  // The smallest and largest refused sizes: a binary key has 1 to 1024 bytes.
  for (unsigned n_Size : {0u, 1025u})
  {
    o.v_Create(n_Size, nullptr, 0);
    EXPECT_EQ(sn_Code(), 87u) << n_Size;
    EXPECT_FALSE(o.b_IsOpen());
    sv_Clear();
  }
  o.v_Create(CT_IndexFile::et_KeyWide, 0x0999, 0);
  EXPECT_EQ(sn_Code(), 31106u);
  sv_Clear();

  struct st_Case
  {
    CT_IndexFile::et_KeyType eo_Type;
    CT_Buffer o_Key;
    uint32_t n_Code;
  };
  // The limit of 1024 bytes includes the terminator: 1023 narrow characters and one zero byte just
  // fit, as do 511 wide ones with two zero bytes. String keys without a terminator are refused,
  // which the empty buffer shows for wide keys. A binary key must bring at least the 8 bytes of
  // the index, and what goes beyond them is ignored.
  const st_Case aso[] = {
    {CT_IndexFile::et_KeyBinary, o_BinaryKey(std::string(7, 'k')), 31102},
    {CT_IndexFile::et_KeyBinary, o_BinaryKey(std::string(9, 'k')), 0},  // its first 8 bytes
    {CT_IndexFile::et_KeyNarrow, o_BinaryKey("abc"), 31102},
    {CT_IndexFile::et_KeyNarrow, o_NarrowKey(std::string(1023, 'a')), 0},
    {CT_IndexFile::et_KeyNarrow, o_NarrowKey(std::string(1024, 'a')), 31102},
    {CT_IndexFile::et_KeyWide, o_BinaryKey(std::string("a\0b", 3)), 31102},
    {CT_IndexFile::et_KeyWide, o_WideKey(std::u16string(511, u'a')), 0},
    {CT_IndexFile::et_KeyWide, o_WideKey(std::u16string(512, u'a')), 31102},
    {CT_IndexFile::et_KeyWide, CT_Buffer(), 31102},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(o_Bytes(so.o_Key).size());
    if (so.eo_Type == CT_IndexFile::et_KeyBinary)
      o.v_Create(8, nullptr, 0);
    else
      o.v_Create(so.eo_Type, 0x0409, 0);
    ASSERT_FALSE(sb_Pending());
    o.v_AddKey(&so.o_Key, 1);
    EXPECT_EQ(sn_Code(), so.n_Code);
    sv_Clear();
    // n_GetKey writes the found key into its buffer, so it gets a copy and the case keeps its own
    // key for the delete.
    CT_Buffer o_Copy = so.o_Key;
    o.n_GetKey(&o_Copy);
    EXPECT_EQ(sn_Code(), so.n_Code);
    sv_Clear();
    o.v_DeleteKey(&so.o_Key, 1);
    EXPECT_EQ(sn_Code(), so.n_Code == 0 ? 0u : so.n_Code);
    sv_Clear();
    // A valid key was added and deleted again, a refused one was never stored, so the count is 0
    // either way.
    EXPECT_EQ(o.n_GetKeyCount(), 0u);
  }
  o.v_Create(CT_IndexFile::et_KeyNarrow, 0x0409, 0);
  const CT_Buffer o_Key = o_NarrowKey("x");
  // A narrow entry has 3 bytes for the reference, so 0xFFFFFF is the largest that fits and
  // 0x1000000 is refused.
  o.v_AddKey(&o_Key, 0x1000000);
  EXPECT_EQ(sn_Code(), 31101u);
  sv_Clear();
  o.v_AddKey(&o_Key, 0xFFFFFF);
  EXPECT_FALSE(sb_Pending());
  CT_Buffer o_Out = o_Key;
  EXPECT_EQ(o.n_GetKey(&o_Out), 0xFFFFFFu);

  // Opened for reading, or closed, the index takes no change.
  o.v_Close();
  const std::string o_Before = so_ReadFile(o_Path("keys.iix"));
  // An index opened for reading answers 5, a closed one 6. In the second pass v_Close runs on an
  // index that is already closed.
  for (bool b_Open : {true, false})
  {
    if (b_Open)
      o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
    o.v_AddKey(&o_Key, 5);
    EXPECT_EQ(sn_Code(), b_Open ? 5u : 6u);
    sv_Clear();
    o.v_DeleteKey(&o_Key, 0xFFFFFF);
    EXPECT_EQ(sn_Code(), b_Open ? 5u : 6u);
    sv_Clear();
    o.v_Close();
  }
  EXPECT_EQ(so_ReadFile(o_Path("keys.iix")), o_Before);
}

// String keys sort under the locale's collator, which ignores hyphens and
// apostrophes: such keys collide without duplicates.
TEST_F(IndexFileTest, StringKeysFollowTheCollator)
{
  const CT_WinFile o_File = o_Name();
  CT_IndexFile o(&o_File);
  o.v_Create(CT_IndexFile::et_KeyNarrow, 0, 0);
  ASSERT_FALSE(sb_Pending());
  o.v_Close();
  // The default locale is recorded as the user's.
  EXPECT_EQ(n_Word(so_ReadFile(o_Path("keys.iix")), sn_AtLocale), 0x0409u);
  EXPECT_EQ(n_Word(so_ReadFile(o_Path("keys.iix")), sn_AtCodePage), 1252u);
  o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
  // Each key's reference is its place in this list, so the walk below spells out the order: 6 is
  // "a", 7 is "A", and so on.
  const char* aqcc_Keys[] = {"f", "coop", "B", "\xE9", "e", "a", "A"};
  for (unsigned n = 0; n < std::size(aqcc_Keys); ++n)
  {
    const CT_Buffer o_Key = o_NarrowKey(aqcc_Keys[n]);
    o.v_AddKey(&o_Key, n + 1);
  }
  ASSERT_FALSE(sb_Pending());
  // Their bytes differ from "coop", but the collator finds them equal, and without duplicates that
  // is enough to refuse them.
  for (const char* qcc : {"co-op", "c'oop"})
  {
    const CT_Buffer o_Key = o_NarrowKey(qcc);
    o.v_AddKey(&o_Key, 99);
    EXPECT_EQ(sn_Code(), 31104u) << qcc;
    sv_Clear();
  }
  // a, A, B, coop, e, e acute, f
  EXPECT_EQ(san_Walk(o), (std::vector<unsigned>{6, 7, 3, 2, 5, 4, 1}));
  CT_Buffer o_Key = o_NarrowKey("co-op");
  EXPECT_EQ(o.n_GetKey(&o_Key), 2u);
  // The buffer comes back with the stored spelling, not the one asked for. The size 5 takes in the
  // terminator.
  EXPECT_EQ(o_Bytes(o_Key), std::string("coop", 5));
  o.v_Close();

  std::string o_Bytes = so_ReadFile(o_Path("keys.iix"));
  // This locale was refused on creating an index as well. A file that names it can't be opened,
  // since its keys couldn't be compared.
  v_SetWord(o_Bytes, sn_AtLocale, 0x0999);
  sv_WriteFile(o_Path("keys.iix"), o_Bytes);
  o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
  EXPECT_EQ(sn_Code(), 31106u);
  EXPECT_FALSE(o.b_IsOpen());
}

// 4000 full pages: the next key that needs a page is refused and the file
// stays byte for byte as it was.
TEST_F(IndexFileTest, FullIndexRefusesAPageMore)
{
  const CT_WinFile o_File = o_Name();
  auto po = std::make_unique<CT_IndexFile>(&o_File);
  po->v_Create(1024, nullptr, 0);
  // With 1024-byte keys an entry takes 1028 bytes. Fifteen need 15420 and the 4-byte count, and a
  // sixteenth wouldn't fit in 16384. That makes 60,000 keys for the 4000 pages.
  const unsigned n_Keys = 15 * sn_TableCapacity;  // 15 entries of 1028 bytes fill a page
  for (uint32_t n = 1; n <= n_Keys; ++n)
  {
    // Only even numbers are stored, in ascending order, so the pages fill up completely and the
    // odd numbers stay free for the adds below.
    const CT_Buffer o_Key = o_NumberKey(2 * n, 1024);
    po->v_AddKey(&o_Key, n);
  }
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  ASSERT_EQ(po->n_GetPageCount(), sn_TableCapacity);
  po->v_Close();
  const std::string o_Before = so_ReadFile(o_Path("keys.iix"));
  po->v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
  for (uint32_t n_Key : {2 * n_Keys + 2, 1u, n_Keys + 1})  // after the last, before the first, in the middle
  {
    const CT_Buffer o_Key = o_NumberKey(n_Key, 1024);
    po->v_AddKey(&o_Key, 1);
    EXPECT_EQ(sn_Code(), 31103u) << n_Key;
    sv_Clear();
  }
  EXPECT_TRUE(po->b_IsValid());
  EXPECT_EQ(po->n_GetKeyCount(), n_Keys);
  po->v_Close();
  // Compared as a bool, so a mismatch doesn't print two files of about 65 MB each.
  EXPECT_EQ(so_ReadFile(o_Path("keys.iix")) == o_Before, true);
}
// A writer keeps its journal open between key operations, emptied to its
// header. When the file at the journal's path is removed or replaced under
// it, the next operation journals at the path again (a handle to the old
// file would save bytes nobody reads); close removes the journal, and a
// write open removes one a writer killed between operations left.
TEST_F(IndexFileTest, JournalFollowsItsPath)
{
  if (CT_UndoJournal::so_BootId().empty())
    GTEST_SKIP() << "no boot id: no journal is kept";
  const std::string o_Journal = o_Path("keys.iix.jnl");
  // True when the journal holds its header and nothing else, which is its state between two key
  // operations.
  const auto sb_IsBare = [&] {
    const std::string o = so_ReadFile(o_Journal);
    return o.size() == CT_UndoJournal::sn_HeaderSize && o.compare(0, 4, "QMJL") == 0;
  };
  struct st_Case
  {
    const char* qcc_Name;
    std::function<void()> f;
  };
  const st_Case aso[] = {
    {"removed", [&] { std::filesystem::remove(o_Journal); }},
    {"replaced",
     [&] {
       // Renaming over the path puts a different file there while an open handle still refers to
       // the old one. The index must notice that the two are no longer the same.
       sv_WriteFile(o_Journal + ".new", std::string(100, 'x'));
       std::filesystem::rename(o_Journal + ".new", o_Journal);
     }},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Name);
    auto po = po_Wide1020(3);
    ASSERT_TRUE(sb_IsBare());
    so.f();
    sv_Add(*po, 10, 10);
    ASSERT_FALSE(sb_Pending());
    EXPECT_TRUE(sb_IsBare());
    sv_Delete(*po, 2, 2);
    EXPECT_TRUE(sb_IsBare());
    // Read before the close, because closing removes the journal.
    const std::string o_Left = so_ReadFile(o_Journal);
    po->v_Close();
    EXPECT_FALSE(std::filesystem::exists(o_Journal));

    // Put back, the bare header looks like what a writer killed between two operations leaves.
    sv_WriteFile(o_Journal, o_Left);
    po->v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    ASSERT_FALSE(sb_Pending());
    EXPECT_FALSE(std::filesystem::exists(o_Journal));
    // The header alone holds nothing to undo, so the add of key 10 and the delete of key 2 both
    // remain.
    EXPECT_EQ(san_Walk(*po), (std::vector<unsigned>{1, 3, 10}));
  }
}
}  // namespace

// The page check refuses each kind of broken page and accepts the pages
// around it; a key operation on a file broken so still runs (the check
// after a change asserts only what the change itself could break).
TEST_F(IndexFileTest, PageCheckRefusesABrokenPage)
{
  po_Wide1020(16)->v_Close();
  const std::string o_Sound = so_ReadFile(o_Path("keys.iix"));
  // Page 1 at 16256 holds keys 1..15, page 2 at 32640 key 16; a key's
  // number stands big-endian in its last byte.
  const auto v_SetKey = [](std::string& o, unsigned n_PageAt, unsigned n_Entry, char c_Number) {
    // Skips the page's 4-byte count and the entries before this one; 1019 is the last byte of the
    // 1020-byte key.
    o[n_PageAt + 4 + n_Entry * 1024 + 1019] = c_Number;
  };
  struct st_Case
  {
    const char* qcc_Name;
    std::function<void(std::string&)> f;
    bool b_Page1, b_Page2, b_Both;
    uint32_t n_FreeKey = 0;  // a key page 1 lacks after the damage
  };
  // Setting the first key to 5 gives 5, 2, 3 and so on, which lacks key 1; setting the second to 1
  // gives 1, 1, 3, which lacks key 2. In the last case page 2 holds key 3 instead of 16: each page
  // is in order by itself, and only the check of both together sees that page 2 should start above
  // 15.
  const st_Case aso[] = {
    {"sound", [](std::string&) {}, true, true, true},
    {"keys out of order", [&](std::string& o) { v_SetKey(o, 16256, 0, 5); }, false, true, false, 1},
    {"a key twice without duplicates", [&](std::string& o) { v_SetKey(o, 16256, 1, 1); }, false, true, false, 2},
    {"used count off an entry", [](std::string& o) { v_SetWord(o, 32640, 1000); }, true, false, false},
    {"order across the pages", [&](std::string& o) { v_SetKey(o, 32640, 0, 3); }, true, true, false},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Name);
    std::string o_Damaged = o_Sound;
    so.f(o_Damaged);
    const auto po = po_OpenBytes(o_Damaged);
    CT_IndexFile& o = *po;
    ASSERT_TRUE(o.b_IsOpen());
    EXPECT_EQ(o.b_IsValidPage(1), so.b_Page1);
    EXPECT_EQ(o.b_IsValidPage(2), so.b_Page2);
    EXPECT_EQ(o.b_AreValidPages(1, 2), so.b_Both);
    EXPECT_FALSE(sb_Pending());
    // Only the cases that break page 1 go on to the key operations, using the number that the
    // damage took away from that page.
    if (so.b_Page1)
      continue;
    sv_Add(o, so.n_FreeKey, 99);
    EXPECT_FALSE(sb_Pending());
    // The header still counted 16 keys, so the add makes 17. The broken order elsewhere on the
    // page doesn't stop it, nor the delete after it.
    EXPECT_EQ(o.n_GetKeyCount(), 17u);
    sv_Delete(o, so.n_FreeKey, 99);
    EXPECT_FALSE(sb_Pending());
    sv_Clear();
  }
}
