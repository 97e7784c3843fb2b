// The file caches of the fuzzy index: budgets, reads and writes past the
// end, write-back, sharing between opens and the lock retries.
#include "Foundation/Database/tests/MatrixTestSupport.h"
#include "Platform/Basis/Time/Clock.h"

#include <filesystem>

class MatrixCacheTest : public FileTestFolder
{
protected:
  std::u16string Name() const { return o_Path16("cache.mdf"); }
  std::string Bytes() const { return so_ReadFile(o_Path("cache.mdf")); }
};

TEST_F(MatrixCacheTest, PageBudget)
{
  sv_WriteFile(o_Path("cache.mdf"), "");
  EXPECT_EQ(sn_CodeOf([&] { CT_FileIO(Name(), 1, 2075, true); }), 4402u);
  EXPECT_EQ(sn_CodeOf([&] { CT_FileIO(u"", 1, 65536, true); }), 4402u);
  EXPECT_EQ(sn_CodeOf([&] { CT_MemIO(u"", 1); }), 4402u);

  // One page: touching a second page writes the changed first one back.
  {
    CT_FileIO o_Cache(Name(), 1, 2076, true);
    o_Cache.pv_Write(10)[0] = 0x5A;
    EXPECT_EQ(Bytes(), "");
    EXPECT_EQ(o_Cache.pv_Read(2048)[0], 0);
    ASSERT_EQ(Bytes().size(), 2048u);
    EXPECT_EQ(Bytes()[10], 0x5A);
    EXPECT_EQ(o_Cache.pv_Read(10)[0], 0x5A);  // read again from the file
    EXPECT_EQ(o_Cache.vn_GetSize(), 2048u);
  }
  // Two pages from 4125 bytes on: nothing is written before the flush.
  {
    CT_FileIO o_Cache(Name(), 1, 4125, true);
    o_Cache.pv_Write(2048)[0] = 1;
    o_Cache.pv_Read(0);
    o_Cache.pv_Read(2048);
    EXPECT_EQ(Bytes().size(), 2048u);
    o_Cache.v_Close();
    EXPECT_EQ(Bytes().size(), 4096u);
  }
}

TEST_F(MatrixCacheTest, EverySourceReadsAndWritesAlike)
{
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    for (unsigned n_Mode : {0u, 1u})
    {
      SCOPED_TRACE(n_Mode);
      // Reads past the end give zeros and leave the file as it is.
      sv_WriteFile(o_Path("cache.mdf"), std::string(2048, '\xAA'));
      {
        auto pco_Cache = spco_MakeCache(eo_Source, Name(), n_Mode);
        EXPECT_EQ(pco_Cache->pv_Read(2047)[0], 0xAA);
        EXPECT_EQ(pco_Cache->pv_Read(4096)[0], 0);
        EXPECT_EQ(pco_Cache->pv_Read(0x100005)[0], 0);
        EXPECT_EQ(pco_Cache->pv_Read(0x7FFFFFFF)[0], 0);
        EXPECT_EQ(sn_CodeOf([&] { pco_Cache->pv_Read(0x80000000u); }), 87u);
        // The inline read is pv_Read by a shorter road: the same pointer
        // inside the file and past it, the same refusal.
        for (uint32_t n_Offset : {0u, 2047u, 2048u, 4096u, 0x100005u, 0x7FFFFFFFu})
          EXPECT_EQ(pco_Cache->pv_ReadInline(n_Offset), pco_Cache->pv_Read(n_Offset)) << n_Offset;
        EXPECT_EQ(sn_CodeOf([&] { pco_Cache->pv_ReadInline(0x80000000u); }), 87u);
        EXPECT_EQ(pco_Cache->vn_GetSize(), 2048u);
        if (n_Mode == 0)
        {
          EXPECT_EQ(sn_CodeOf([&] { pco_Cache->pv_Write(0); }), 5u);
          EXPECT_EQ(sn_CodeOf([&] { pco_Cache->v_Reset(); }), 5u);
        }
        pco_Cache->v_Close();
      }
      EXPECT_EQ(Bytes(), std::string(2048, '\xAA'));
    }
    // A write at 4096 makes the file 6144 bytes long.
    sv_WriteFile(o_Path("cache.mdf"), "");
    {
      auto pco_Cache = spco_MakeCache(eo_Source, Name(), CT_Cache::et_Create);
      pco_Cache->pv_Write(4096)[1] = 7;
      // Every source counts the page written before it reaches the file.
      EXPECT_EQ(pco_Cache->vn_GetSize(), 6144u);
      // A range across pages, and one far out that grows a mapping or an image.
      pco_Cache->v_WriteBytes(2040, "0123456789abcdef", 16);
      char ac_Back[16];
      pco_Cache->v_ReadBytes(2040, ac_Back, 16);
      EXPECT_EQ(std::string(ac_Back, 16), "0123456789abcdef");
      pco_Cache->v_Close();
    }
    std::string o_Expected(6144, '\0');
    o_Expected[4097] = 7;
    o_Expected.replace(2040, 16, "0123456789abcdef");
    EXPECT_EQ(Bytes(), o_Expected);
  }
}

TEST_F(MatrixCacheTest, MappingAndImageGrowPastTheirFirstMegabyte)
{
  for (et_Source eo_Source : {et_Source::Mapped, et_Source::RAM})
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    sv_WriteFile(o_Path("cache.mdf"), std::string(4096, 'x'));
    {
      auto pco_Cache = spco_MakeCache(eo_Source, Name(), CT_Cache::et_ReadWrite);
      const uint8_t* pcb_Before = pco_Cache->pv_Read(0);
      EXPECT_EQ(pcb_Before[4095], 'x');
      pco_Cache->v_Reserve(0x300000, 2048);
      pco_Cache->pv_Write(0x300000)[0] = 'y';
      EXPECT_EQ(pco_Cache->pv_Read(4095)[0], 'x');
      EXPECT_EQ(pco_Cache->pv_Read(0x200000)[0], 0);  // grown bytes are zero
      EXPECT_EQ(pco_Cache->vn_GetSize(), 0x300800u);
    }  // the destructor closes and writes back
    const std::string o_Bytes = Bytes();
    ASSERT_EQ(o_Bytes.size(), 0x300800u);
    EXPECT_EQ(o_Bytes[0x300000], 'y');
    EXPECT_EQ(o_Bytes.find_first_not_of('\0', 4096), 0x300000u);
  }
}

TEST_F(MatrixCacheTest, LockRetriesOnTheFakeClock)
{
  CT_FakeClock o_Clock;
  CT_ScopedClock o_UseClock(&o_Clock);
  sv_WriteFile(o_Path("cache.mdf"), std::string(4096, '\0'));
  CT_FileIO o_Writer(Name(), 1, 65536, false);
  CT_FileIO o_Reader(Name(), 0, 65536, false);
  // A closed file cache serves the pages it holds and nothing else.
  EXPECT_EQ(sn_CodeOf([&] { o_Reader.pv_Read(2048); }), 6u);
  o_Reader.v_LockRead(10);
  EXPECT_EQ(o_Reader.pv_Read(2048)[0], 0);
  o_Reader.v_Unlock();

  o_Writer.v_LockWrite(10);
  o_Writer.pv_Write(0)[0] = 1;
  o_Writer.pv_Write(2048)[0] = 2;
  EXPECT_EQ(sn_CodeOf([&] { o_Reader.v_LockRead(10); }), 32u);
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 9u * 500);
  EXPECT_FALSE(o_Reader.b_IsOpen());
  // The other ways of holding a file open once, without retries.
  EXPECT_EQ(sn_CodeOf([&] { CT_MemIO(Name(), 0); }), 32u);
  EXPECT_EQ(sn_CodeOf([&] { CT_RAMIO(Name(), 0); }), 32u);
  // Creating takes its unshared open before it empties the file.
  EXPECT_EQ(sn_CodeOf([&] { CT_FileIO(Name(), 2, 65536, false); }), 32u);
  EXPECT_EQ(Bytes().size(), 4096u);
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 2u * 9 * 500);

  o_Writer.v_Unlock();
  o_Reader.v_LockRead(10);
  EXPECT_EQ(o_Reader.pv_Read(0)[0], 1);     // page 0 is read again at every lock
  EXPECT_EQ(o_Reader.pv_Read(2048)[0], 0);  // other pages wait for v_Invalidate
  o_Reader.v_Invalidate();
  EXPECT_EQ(o_Reader.pv_Read(2048)[0], 2);
  // Readers share.
  CT_MemIO o_Mapped(Name(), 0);
  EXPECT_EQ(o_Mapped.pv_Read(2048)[0], 2);
}

TEST_F(MatrixCacheTest, FailedWriteBackKeepsTheChanges)
{
  sv_WriteFile(o_Path("cache.mdf"), std::string(4096, '\0'));
  CT_FileIO o_Cache(Name(), 1, 65536, true);
  o_Cache.pv_Write(2048)[0] = 9;
  CT_FileIO::TESTING_ONLY_sv_FailPageWritesAfter(0);
  EXPECT_EQ(sn_CodeOf([&] { o_Cache.v_Flush(); }), 112u);
  CT_FileIO::TESTING_ONLY_sv_FailPageWritesAfter(-1);
  // Dropping the pages now would lose the change without a word.
  EXPECT_EQ(sn_CodeOf([&] { o_Cache.v_Invalidate(); }), 1117u);
  EXPECT_EQ(o_Cache.pv_Read(2048)[0], 9);
  o_Cache.v_Flush();
  EXPECT_EQ(Bytes()[2048], 9);
  o_Cache.v_Invalidate();
  EXPECT_EQ(o_Cache.pv_Read(2048)[0], 9);
}

TEST_F(MatrixCacheTest, NamesStayUtf8)
{
  const std::u16string o_Name = o_Path16("") + u"m\u00e4trix\u65e5\u672c.mdf";
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    auto pco_Cache = spco_MakeCache(eo_Source, o_Name, CT_Cache::et_Create);
    pco_Cache->pv_Write(0)[0] = 1;
    pco_Cache->v_Close();
    EXPECT_TRUE(std::filesystem::exists(m_o_Folder / "m\xc3\xa4trix\xe6\x97\xa5\xe6\x9c\xac.mdf"));
    std::filesystem::remove(m_o_Folder / "m\xc3\xa4trix\xe6\x97\xa5\xe6\x9c\xac.mdf");
  }
}

// An error an earlier step left pending (a find that met damage) is not
// the unlock's: the file closes, the lock goes, and the error stays.
TEST_F(MatrixCacheTest, UnlockLeavesAnEarlierErrorAlone)
{
  sv_WriteFile(o_Path("cache.mdf"), std::string(4096, '\0'));
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  CT_FileIO o_Reader(Name(), 0, 65536, false);
  o_Reader.v_LockRead(10);
  ro_Errors.v_SetErrorText(32002, u"damage met before the unlock");
  EXPECT_EQ(sn_CodeOf([&] { o_Reader.v_Unlock(); }), 0u);
  EXPECT_FALSE(o_Reader.b_IsOpen());
  ASSERT_TRUE(ro_Errors.b_IsPending());
  EXPECT_EQ(ro_Errors.n_GetErrorCode(), 32002u);
  ro_Errors.v_ClearError();
  CT_FileIO o_Writer(Name(), 1, 65536, false);
  EXPECT_EQ(sn_CodeOf([&] { o_Writer.v_LockWrite(1); }), 0u);
}
