// Damage of the fuzzy index's files. The table file ("mtf"): a fuzzy
// lookup either reports the damage or answers rightly, never a silent "no
// match"; the checks a repair runs find every damage, and the rebuild
// mends it. The word list ("mwf"): damage costs its words, not the TM.
// The identity index ("iix"): a shared open answers exact lookups and the
// count from the data file, says so, and changes nothing.
#include "TMFileTestSupport.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "TranslationMemory/TUMatch.h"

#include <filesystem>
#include <functional>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

const char* const saqccz_Sources[] = {"The printer prints every page quickly.", "Open the folder in the editor now.",
                                      "Close the window before you save.", "The cable connects the screen."};

// Row n's record in the table file: 16 bytes at 16 n (weight sum, then the
// unit's reference, its token count and two reserved bytes, then the row's
// check).
constexpr size_t sn_Row2 = 2 * 16;

void sv_Patch(std::string& o, size_t n_At, uint32_t n_Value, unsigned n_Bytes)
{
  for (unsigned i = 0; i < n_Bytes; ++i)
    o[n_At + i] = static_cast<char>(n_Value >> (8 * i));
}

class TMDamage : public TMFileTest
{
protected:
  void SetUp() override
  {
    TMFileTest::SetUp();
    auto po = po_Create(u"anna", {"su"});
    for (const char* qccz : saqccz_Sources)
      sn_AddTU(po.get(), qccz, "Ziel.");
    ASSERT_EQ(sn_Error(), 0u);
    po->vv_Close();
  }

  // The fuzzy lookup of the second unit with one word changed: whether it
  // found the unit; the error it left in *pn_Error.
  static bool sb_FindsSecond(CT_TranslationMemory* po, uint32_t* pn_Error)
  {
    auto* pco_Document = new CT_TURecord(po);
    pco_Document->v_SetSourceSegment("Open the folder in the browser now.");
    CT_TUMatch o_Match(pco_Document, new CT_TURecord(po));
    CT_MatrixHits o_Hits(10);
    const unsigned n = po->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
    *pn_Error = sn_Error();
    so_Errors.v_ClearError();
    for (unsigned i = 1; i <= n; ++i)
      if (o_Hits.n_GetReferenceAt(i) == 2)
        return true;
    return false;
  }
};
}  // namespace

TEST_F(TMDamage, TableFileDamageIsReportedOrHarmlessFoundByTheCheckAndRebuilt)
{
  const struct
  {
    const char* qccz_Name;
    std::function<void(std::string&)> f_Damage;
  } aso_Cases[] = {
    {"emptied", [](std::string& o) { o.clear(); }},
    {"cut inside row 2", [](std::string& o) { o.resize(sn_Row2 + 6); }},
    {"first page zeroed", [](std::string& o) { o.assign(o.size(), '\0'); }},
    {"weight sum of row 2 zero", [](std::string& o) { sv_Patch(o, sn_Row2, 0, 4); }},
    {"row 2 names unit 3", [](std::string& o) { sv_Patch(o, sn_Row2 + 4, 3, 4); }},
    {"row 2 names no unit", [](std::string& o) { sv_Patch(o, sn_Row2 + 4, 77, 4); }},
    {"row 2 reads as deleted", [](std::string& o) { sv_Patch(o, sn_Row2 + 4, 0xFFFFFFFF, 4); }},
    {"reserved bytes of row 2 set", [](std::string& o) { sv_Patch(o, sn_Row2 + 10, 0x100, 2); }},
    // Before the row checks these two changed only a score or a rank.
    {"weight sum of row 2 raised", [](std::string& o) { sv_Patch(o, sn_Row2 + 1, 8, 1); }},
    {"token count of row 2 raised", [](std::string& o) { sv_Patch(o, sn_Row2 + 8, 90, 2); }},
    {"one bit of row 2's check", [](std::string& o) { o[sn_Row2 + 13] = static_cast<char>(o[sn_Row2 + 13] ^ 0x10); }},
  };
  const std::string o_Table = o_Path("tm.mtf");
  const std::map<std::string, std::string> o_Set = o_Files();
  const std::string o_Sound = so_ReadFile(o_Table);
  ASSERT_GE(o_Sound.size(), 5 * 16u);
  for (const auto& so : aso_Cases)
  {
    std::string o_Bytes = o_Sound;
    so.f_Damage(o_Bytes);
    sv_WriteFile(o_Table, o_Bytes);
    for (const int i_Level : {2, 5})
    {
      auto po = po_Open(u"ben", i_Level, "su");
      ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
      uint32_t n_Error = 0;
      const bool b_Found = sb_FindsSecond(po.get(), &n_Error);
      EXPECT_TRUE(b_Found || n_Error == CT_ExcBase::sn_Corrupt) << so.qccz_Name << " level " << i_Level;
      EXPECT_TRUE(n_Error == 0 || n_Error == CT_ExcBase::sn_Corrupt) << so.qccz_Name << ": " << n_Error;
    }
    {
      // What check does: the whole-index checks find it, the rebuild mends.
      auto po = po_New(u"ben");
      const CT_CString o_Password("su");
      po->v_OpenForRepair(5, &o_Password);
      ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
      const unsigned n_BadRow = po->n_FindDamagedRowRecord();
      EXPECT_EQ(sn_Error(), 0u) << so.qccz_Name;
      const bool b_Whole = po->pcco_GetMatrix()->b_Verify();
      so_Errors.v_ClearError();
      const unsigned n_Stray = po->n_CountStrayRows();
      // The rows' walk meets a record that fails its check as damage.
      EXPECT_TRUE(sn_Error() == 0 || sn_Error() == CT_ExcBase::sn_Corrupt) << so.qccz_Name;
      const bool b_StrayRefused = sn_Error() == CT_ExcBase::sn_Corrupt;
      so_Errors.v_ClearError();
      EXPECT_TRUE(n_BadRow != 0 || !b_Whole || n_Stray != 0 || b_StrayRefused) << so.qccz_Name;
      po->v_FinishPartialAdds();
      ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
      EXPECT_TRUE(po->pcco_GetMatrix()->b_Verify()) << so.qccz_Name;
      EXPECT_EQ(po->n_CountStrayRows(), 0u) << so.qccz_Name;
      uint32_t n_Error = 0;
      EXPECT_TRUE(sb_FindsSecond(po.get(), &n_Error)) << so.qccz_Name;
      EXPECT_EQ(n_Error, 0u) << so.qccz_Name;
      po->vv_Close();
    }
    // The rebuilt set is the starting point of no other case.
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    for (const auto& [o_Name, o_Content] : o_Set)
      sv_WriteFile(o_Path(o_Name.c_str()), o_Content);
  }
}

// A damaged identity index neither fails a shared open nor lies: the
// exact lookup and the count come from the data file, the damage is named,
// and a change is refused with every file left as it was.
TEST_F(TMDamage, DamagedIdentityIndexIsAnsweredForByTheDataFile)
{
  // The index of four keys: a 256-byte header, the page table, then the
  // one page of keys at 16256 (its used count, then key and reference).
  const struct
  {
    const char* qccz_Name;
    std::function<void(std::string&)> f_Damage;
  } aso_Cases[] = {
    {"none", [](std::string&) {}},
    {"header zeroed", [](std::string& o) { std::fill_n(o.begin(), 256, '\0'); }},
    {"key page zeroed", [](std::string& o) { std::fill(o.begin() + 16256, o.end(), '\0'); }},
    {"key count raised", [](std::string& o) { sv_Patch(o, 80, 5, 4); }},
    {"page table emptied", [](std::string& o) { std::fill_n(o.begin() + 256, 16, '\0'); }},
  };
  const std::string o_Index = o_Path("tm.iix");
  const std::string o_Sound = so_ReadFile(o_Index);
  ASSERT_GT(o_Sound.size(), 16256u);
  for (const auto& so : aso_Cases)
  {
    std::string o_Bytes = o_Sound;
    so.f_Damage(o_Bytes);
    sv_WriteFile(o_Index, o_Bytes);
    const std::map<std::string, std::string> o_Before = o_Files();
    for (const int i_Level : {1, 2, 3})
    {
      const std::string o_Where = std::string(so.qccz_Name) + ", level " + std::to_string(i_Level);
      auto po = po_Open(u"ben", i_Level, "su");
      ASSERT_EQ(sn_Error(), 0u) << o_Where;
      EXPECT_EQ(po->b_IsIdentityDamaged(), !o_Bytes.empty() && o_Bytes != o_Sound) << o_Where;
      EXPECT_EQ(po->n_GetTUCount(), 4u) << o_Where;
      EXPECT_EQ(sn_Error(), 0u) << o_Where;
      for (unsigned n = 0; n < 4; ++n)
      {
        auto* pco_Document = new CT_TURecord(po.get());
        pco_Document->v_SetSourceSegment(saqccz_Sources[n]);
        CT_TUMatch o_Match(pco_Document, new CT_TURecord(po.get()));
        CT_MatrixHits o_Hits(10);
        ASSERT_EQ(po->n_FindExact(&o_Match, &o_Hits, 100, 5), 1u) << o_Where << ", unit " << n + 1;
        EXPECT_EQ(o_Hits.n_GetReferenceAt(1), n + 1) << o_Where;
        EXPECT_EQ(sn_Error(), 0u) << o_Where;
      }
      if (i_Level == 3 && po->b_IsIdentityDamaged())
      {
        sn_AddTU(po.get(), "A unit the damaged index must not take.", "Ziel.");
        EXPECT_EQ(sn_Error(), CT_DatabaseError::sn_Damaged) << o_Where;
        so_Errors.v_ClearError();
      }
      po->vv_Close();
      so_Errors.v_ClearError();
    }
    if (o_Bytes != o_Sound)
    {
      std::map<std::string, std::string> o_After = o_Files();
      // A reader's logon stamp is the one change allowed: in the data file.
      o_After.erase("tm.tmq");
      for (const auto& [o_Name, o_Content] : o_After)
        EXPECT_EQ(o_Content, o_Before.at(o_Name)) << so.qccz_Name << ": " << o_Name;
    }
  }
  sv_WriteFile(o_Index, o_Sound);
}

// A sound TM passes both checks, and they hold after units are deleted.
TEST_F(TMDamage, SoundTableFilePassesTheChecks)
{
  auto po = po_Open(u"ben", 5, "su");
  ASSERT_EQ(sn_Error(), 0u);
  CT_TURecord o(po.get());
  o.vv_Get(3);
  po->vv_DeleteRecord(&o);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_TRUE(po->pcco_GetMatrix()->b_Verify());
  EXPECT_EQ(po->n_CountStrayRows(), 0u);
  uint32_t n_Error = 0;
  EXPECT_TRUE(sb_FindsSecond(po.get(), &n_Error));
  EXPECT_EQ(n_Error, 0u);
}

// A damaged word list costs the words of its damaged entries: the TM opens
// at every level, counts, exports and looks up; a new word is refused
// (31005) rather than numbered from a list that may lack numbers it gave;
// check's rebuild makes the list whole.
TEST_F(TMDamage, DamagedWordListCostsItsWordsNotTheTM)
{
  const std::string o_Words = o_Path("tm.mwf");
  std::string o_Bytes = so_ReadFile(o_Words);
  o_Bytes.resize(o_Bytes.size() * 3 / 4);
  sv_WriteFile(o_Words, o_Bytes);
  const auto sb_Worn = [](CT_TranslationMemory* po) {
    const auto* pcco_Matrix = dynamic_cast<const CT_SentenceMatrix*>(po->pcco_GetMatrix());
    const auto* pcco_Encoder =
      pcco_Matrix ? dynamic_cast<const CT_WordMatrixEncoder*>(pcco_Matrix->pco_GetEncoder()) : nullptr;
    return pcco_Encoder && pcco_Encoder->pcco_GetWordListDB()->b_IsWorn();
  };
  for (const int i_Level : {2, 3, 5})
  {
    auto po = po_Open(u"ben", i_Level, "su");
    ASSERT_EQ(sn_Error(), 0u) << i_Level;
    EXPECT_TRUE(sb_Worn(po.get())) << i_Level;
    EXPECT_EQ(po->n_GetTUCount(), 4u);
    uint32_t n_Error = 0;
    sb_FindsSecond(po.get(), &n_Error);
    EXPECT_EQ(n_Error, 0u) << i_Level;
    if (i_Level >= 3)
    {
      sn_AddTU(po.get(), "Quokkas juggle xylophones.", "Ziel.");
      EXPECT_EQ(sn_Error(), CT_DatabaseError::sn_Damaged) << i_Level;
      so_Errors.v_ClearError();
    }
    po->vv_Close();
    so_Errors.v_ClearError();
  }
  auto po = po_New(u"ben");
  const CT_CString o_Password("su");
  po->v_OpenForRepair(5, &o_Password);
  ASSERT_EQ(sn_Error(), 0u);
  ASSERT_TRUE(sb_Worn(po.get()));
  po->v_FinishPartialAdds();
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_FALSE(sb_Worn(po.get()));
  EXPECT_EQ(po->n_GetTUCount(), 4u);
  uint32_t n_Error = 0;
  EXPECT_TRUE(sb_FindsSecond(po.get(), &n_Error));
  EXPECT_EQ(n_Error, 0u);
  sn_AddTU(po.get(), "Quokkas juggle xylophones.", "Ziel.");
  EXPECT_EQ(sn_Error(), 0u);
}

// A damaged data file opens for a repair: read past its damage (the setup
// and every record whose own entry checks), written to by nobody; the
// rebuild then makes a sound TM of the records that read.
TEST_F(TMDamage, DamagedDataFileOpensForRepairAndIsRebuilt)
{
  // Record entries of the log (docs/formats/record-file.md): kind 1, key
  // the record's id; the file header is the first 72 bytes.
  const std::string o_Sound = so_ReadFile(o_DataFile());
  size_t n_Second = 0;
  for (size_t n_At = 72; n_At + 16 <= o_Sound.size();)
  {
    const uint32_t n_Length = uint8_t(o_Sound[n_At + 8]) | uint32_t(uint8_t(o_Sound[n_At + 9])) << 8;
    if (o_Sound[n_At + 2] == 1 && o_Sound[n_At + 4] == 2 && o_Sound[n_At + 5] == 0)
      n_Second = n_At;
    n_At += (16 + n_Length + 7) / 8 * 8;
  }
  ASSERT_NE(n_Second, 0u);
  const struct
  {
    const char* qccz_Name;
    size_t n_At;
    unsigned n_Readable;
  } aso_Cases[] = {{"a record's entry", n_Second + 20, 3}, {"the file header", 30, 4}};
  const std::map<std::string, std::string> o_Set = o_Files();
  for (const auto& so : aso_Cases)
  {
    std::string o_Bytes = o_Sound;
    o_Bytes[so.n_At] ^= 0x04;
    sv_WriteFile(o_DataFile(), o_Bytes);
    {
      auto po = po_Open(u"ben", 2, "su");
      EXPECT_EQ(sn_Error(), CT_DatabaseError::sn_Damaged) << so.qccz_Name;
      so_Errors.v_ClearError();
    }
    auto po = po_New(u"ben");
    const CT_CString o_Password("su");
    po->v_OpenForRepair(5, &o_Password);
    ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
    unsigned n_Readable = 0;
    CT_Buffer o_Record;
    for (unsigned n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Record, 1); n_Id != 0;
         n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Record, 1))
      ++n_Readable;
    EXPECT_EQ(n_Readable, so.n_Readable) << so.qccz_Name;
    EXPECT_EQ(so_ReadFile(o_DataFile()), o_Bytes) << so.qccz_Name;  // nothing written
    po->v_FinishPartialAdds();
    ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
    po->vv_Close();
    auto po_After = po_Open(u"ben", 2, "su");
    ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
    EXPECT_EQ(po_After->n_GetTUCount(), so.n_Readable) << so.qccz_Name;
    po_After->vv_Close();
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    for (const auto& [o_Name, o_Content] : o_Set)
      sv_WriteFile(o_Path(o_Name.c_str()), o_Content);
  }
}

// A fuzzy index that cannot be opened (a word list that does not read as
// a record file at all, or is gone; a data file that is not one) costs the
// fuzzy index, not the TM: the TM opens at every level for reading; exact
// lookups and the count answer; fuzzy lookups and every change are refused
// with the index's damage (32002), and no byte of the TM changes, the
// close's logoff included.
TEST_F(TMDamage, FuzzyIndexThatCannotOpenLeavesTheTMReadOnly)
{
  const std::string o_Words = o_Path("tm.mwf");
  const std::string o_Sound = so_ReadFile(o_Words);
  const std::map<std::string, std::string> o_Set = o_Files();
  const struct
  {
    const char* qccz_Name;
    std::function<void()> f_Damage;
  } aso_Cases[] = {
    {"emptied", [&] { sv_WriteFile(o_Words, ""); }},
    {"first page zeroed", [&] { sv_WriteFile(o_Words, std::string(o_Sound.size(), '\0')); }},
    {"missing", [&] { std::filesystem::remove(o_Words); }},
    {"fuzzy index's data file overwritten", [&] { sv_WriteFile(o_Path("tm.mdf"), std::string(100, 'x')); }},
  };
  const auto n_Refused = [](const std::function<void()>& f) {
    f();
    const uint32_t n = sn_Error();
    so_Errors.v_ClearError();
    return n;
  };
  for (const auto& so : aso_Cases)
  {
    so.f_Damage();
    const std::map<std::string, std::string> o_Damaged = o_Files();
    for (const int i_Level : {2, 3, 5})
    {
      const std::string o_Where = std::string(so.qccz_Name) + " level " + std::to_string(i_Level);
      auto po = po_Open(u"ben", i_Level, "su");
      ASSERT_EQ(sn_Error(), 0u) << o_Where;
      EXPECT_TRUE(po->b_IsIndexDamaged()) << o_Where;
      EXPECT_EQ(po->n_GetTUCount(), 4u) << o_Where;
      EXPECT_EQ(po->n_GetRows(), 0u) << o_Where;
      EXPECT_EQ(sn_Error(), 0u) << o_Where;
      {
        auto* pco_Document = new CT_TURecord(po.get());
        pco_Document->v_SetSourceSegment(saqccz_Sources[1]);
        CT_TUMatch o_Match(pco_Document, new CT_TURecord(po.get()));
        CT_MatrixHits o_Hits(10);
        EXPECT_EQ(po->n_FindExact(&o_Match, &o_Hits, 70, 5), 1u) << o_Where;
        EXPECT_EQ(o_Hits.n_GetReferenceAt(1), 2u) << o_Where;
        EXPECT_EQ(sn_Error(), 0u) << o_Where;
      }
      uint32_t n_Error = 0;
      EXPECT_FALSE(sb_FindsSecond(po.get(), &n_Error)) << o_Where;
      EXPECT_EQ(n_Error, CT_ExcBase::sn_Corrupt) << o_Where;
      {
        // The concordance asks the fuzzy index by text and by tokens: the
        // same refusal, not an empty answer.
        CT_MatrixHits o_Hits(10);
        const CT_UString o_Text(u"folder");
        EXPECT_EQ(po->vn_Find(&o_Text, &o_Hits, 10, 0, CT_KVTMatrix::et_ScoreQuery), 0u) << o_Where;
        EXPECT_EQ(n_Refused([] {}), CT_ExcBase::sn_Corrupt) << o_Where;
        CT_TokenArray o_Tokens;
        EXPECT_EQ(po->vn_Find(&o_Tokens, &o_Hits, 10, 0, CT_KVTMatrix::et_ScoreQuery), 0u) << o_Where;
        EXPECT_EQ(n_Refused([] {}), CT_ExcBase::sn_Corrupt) << o_Where;
      }
      if (i_Level >= 3)
      {
        EXPECT_EQ(n_Refused([&] { sn_AddTU(po.get(), "A new sentence.", "Ziel."); }), CT_ExcBase::sn_Corrupt)
          << o_Where;
        CT_TURecord o(po.get());
        o.vv_Get(3);
        EXPECT_EQ(n_Refused([&] { po->vv_DeleteRecord(&o); }), CT_ExcBase::sn_Corrupt) << o_Where;
        EXPECT_EQ(n_Refused([&] { po->vv_UpdateRecord(&o); }), CT_ExcBase::sn_Corrupt) << o_Where;
        EXPECT_EQ(n_Refused([&] { po->v_WriteSetup(0); }), CT_ExcBase::sn_Corrupt) << o_Where;
        EXPECT_EQ(n_Refused([&] { po->v_PartialAdd(&o); }), CT_ExcBase::sn_Corrupt) << o_Where;
      }
      if (i_Level >= 5)
      {
        EXPECT_EQ(n_Refused([&] { po->v_FinishPartialAdds(); }), CT_ExcBase::sn_Corrupt) << o_Where;
      }
      po->vv_Close();
      EXPECT_EQ(sn_Error(), 0u) << o_Where;
      EXPECT_TRUE(o_Files() == o_Damaged) << o_Where << ": a file of the TM changed";
    }
    for (const auto& [o_Name, o_Content] : o_Set)
      sv_WriteFile(o_Path(o_Name.c_str()), o_Content);
  }
}
