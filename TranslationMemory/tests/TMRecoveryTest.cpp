// What a TM's next open mends after a killed process, at every level: the
// add a kill left unfinished, the units a killed import left without
// fuzzy-index rows, reserved names and export part files left behind.
#include "TMFileTestSupport.h"

#include "Foundation/Database/Database/UndoJournal.h"
#include "TranslationMemory/Exchange/TMFile.h"

#include <map>
#include <string>
#include <vector>

namespace
{
uint32_t sn_Error()
{
  const CT_ErrorManager& ro = *CT_ErrorManager::spco_ErrorManager;
  return ro.b_IsPending() ? ro.n_GetErrorCode() : 0;
}

class TMRecovery : public TMFileTest
{
protected:
  // Three units, then the record an add killed before its identity key
  // leaves: the data file holds it with the next row, and the fuzzy index
  // that row when the kill came after it.
  void v_MakeTMWithUnfinishedAdd(bool b_RowAdded)
  {
    auto po = po_Create(u"anna", {"su"});
    sn_AddTU(po.get(), "The first sentence is here.", "Der erste Satz ist hier.");
    sn_AddTU(po.get(), "The second sentence is there.", "Der zweite Satz ist dort.");
    sn_AddTU(po.get(), "The third sentence is long.", "Der dritte Satz ist lang.");
    CT_TURecord o(po.get());
    o.v_SetSourceSegment("A sentence a kill cut short.");
    o.v_SetTargetSegment("Ein Satz, den ein Kill abbrach.");
    const unsigned n_Reference = o.vn_Add(po->n_GetRows() + 1);
    if (b_RowAdded)
    {
      if (const CT_TokenArray* pcco_Tokens = o.vpcco_GetMatrixTokens())
        po->pcco_GetMatrix()->vn_Add(pcco_Tokens, n_Reference);
      else
        po->pcco_GetMatrix()->vn_Add(o.vpcco_GetMatrixString(), n_Reference);
    }
    ASSERT_EQ(sn_Error(), 0u);
    po->vv_Close();
  }
  static unsigned sn_Records(CT_TranslationMemory* po)
  {
    unsigned n = 0;
    CT_Buffer o_Bytes;
    for (unsigned n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
         n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0))
      ++n;
    return n;
  }
};

// The count and an export agree after the open, whatever its level: the
// record, whole in the data file, is keyed.
TEST_F(TMRecovery, OpenKeysTheRecordAKillLeftWithoutItsKey)
{
  for (const bool b_RowAdded : {false, true})
    for (const int i_Level : {2, 3, 5})
    {
      std::filesystem::remove_all(m_o_Folder);
      std::filesystem::create_directory(m_o_Folder);
      v_MakeTMWithUnfinishedAdd(b_RowAdded);
      auto po = po_Open(u"ben", i_Level, "su");
      ASSERT_EQ(sn_Error(), 0u) << i_Level << b_RowAdded;
      EXPECT_EQ(po->n_GetTUCount(), 4u) << i_Level << b_RowAdded;
      EXPECT_EQ(sn_Records(po.get()), 4u) << i_Level << b_RowAdded;
      if (i_Level >= 3)
      {
        EXPECT_EQ(po->n_GetRowsBehind(), 0u) << i_Level << b_RowAdded;
      }
      EXPECT_EQ(sn_Error(), 0u) << i_Level << b_RowAdded;
    }
}

// A large import's add group whose records reached the data file and whose
// keys a kill cut off (the data file commits first; the identity index was
// marked, its journal beside it): the next open, at any level, takes the
// index's group back and keys every record of the group, and an exact
// search finds each.
TEST_F(TMRecovery, OpenKeysEveryRecordOfAnAddGroupAKillCutOffFromItsKeys)
{
  const std::vector<std::string> ao_Sources = {"Printers print pages quickly.", "Scanners scan pages slowly.",
                                               "Copiers copy pages daily.", "Monitors show pages brightly."};
  std::vector<unsigned> an_References;
  std::map<std::string, std::string> o_Killed;
  {
    auto po = po_Create(u"anna", {"su"});
    sn_AddTU(po.get(), "A sentence filed before.", "Ein Satz von vorher.");
    po->v_BeginAddGroup();
    for (const std::string& o_Source : ao_Sources)
    {
      CT_TURecord o(po.get());
      o.v_SetSourceSegment(o_Source.c_str());
      o.v_SetTargetSegment("Ziel.");
      po->v_PartialAdd(&o);
      an_References.push_back(o.n_GetReference());
    }
    po->pcco_GetDataFile()->vv_EndGroup();
    ASSERT_EQ(sn_Error(), 0u);
    o_Killed = o_Files();
    ASSERT_TRUE(o_Killed.count("tm.iix.jnl") || CT_UndoJournal::so_BootId().empty());
    po->pcco_GetIdentityMap()->v_EndGroup();
    po->vv_Close();
  }
  for (const int i_Level : {2, 3, 5})
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    for (const auto& [o_Name, o_Bytes] : o_Killed)
      sv_WriteFile(o_Path(o_Name.c_str()), o_Bytes);
    auto po = po_Open(u"ben", i_Level, "su");
    ASSERT_EQ(sn_Error(), 0u) << i_Level;
    EXPECT_EQ(po->n_GetTUCount(), 1 + ao_Sources.size()) << i_Level;
    for (size_t k = 0; k < ao_Sources.size(); ++k)
    {
      CT_TURecord o(po.get());
      o.v_SetSourceSegment(ao_Sources[k].c_str());
      unsigned n_Hits = 0;
      const auto po_Hits = po->po_SearchIdentity(o.vpcco_GetIdentityKey(), 8, &n_Hits);
      ASSERT_EQ(sn_Error(), 0u) << i_Level << " " << k;
      ASSERT_EQ(n_Hits, 1u) << i_Level << " " << k;
      EXPECT_EQ(po_Hits->n_GetReferenceAt(1), an_References[k]) << i_Level << " " << k;
    }
  }
}

// Units a killed import filed without rows: a reader sees the lag, and the
// next write-level open (shared: row by row; exclusive: one rebuild) gives
// them rows (the kill campaign looks such units up fuzzily).
TEST_F(TMRecovery, WriteLevelOpenBringsALaggingFuzzyIndexUpToDate)
{
  for (const int i_Level : {3, 5})
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    {
      auto po = po_Create(u"anna", {"su"});
      sn_AddTU(po.get(), "A sentence indexed before.", "Ein Satz von vorher.");
      for (const char* qccz :
           {"Printers print pages quickly.", "Scanners scan pages slowly.", "Copiers copy pages daily."})
      {
        CT_TURecord o(po.get());
        o.v_SetSourceSegment(qccz);
        o.v_SetTargetSegment("Ziel.");
        po->v_PartialAdd(&o);
      }
      ASSERT_EQ(sn_Error(), 0u);
      po->vv_Close();
    }
    {
      auto po = po_Open(u"ben", 2, "su");
      ASSERT_EQ(sn_Error(), 0u);
      EXPECT_EQ(po->n_GetRowsBehind(), 3u);
      EXPECT_EQ(po->n_GetTUCount(), 4u);
    }
    po_Open(u"ben", i_Level, "su")->vv_Close();
    ASSERT_EQ(sn_Error(), 0u) << i_Level;
    auto po = po_Open(u"ben", 2, "su");
    EXPECT_EQ(po->n_GetRowsBehind(), 0u) << i_Level;
    EXPECT_EQ(po->n_GetRows(), 4u) << i_Level;
    EXPECT_EQ(po->n_GetTUCount(), 4u) << i_Level;
    EXPECT_EQ(sn_Error(), 0u) << i_Level;
  }
}

// A catch-up longer than one batch of row writes, with a unit without
// features early in the first batch: that unit goes, every other one gets
// the row after the one before it, across the batches' seams.
TEST_F(TMRecovery, SharedCatchUpOverSeveralBatches)
{
  const unsigned n_Units = static_cast<unsigned>(CT_MatrixDatabase::sn_CatchUpBatch) + 40;
  {
    auto po = po_Create(u"anna", {"su"});
    sn_AddTU(po.get(), "A sentence indexed before.", "Ein Satz von vorher.");
    for (unsigned n = 0; n < n_Units; ++n)
    {
      CT_TURecord o(po.get());
      const std::string o_Source = n == 5 ? std::string("...") : "Printer " + std::to_string(n) + " prints pages.";
      o.v_SetSourceSegment(o_Source.c_str());
      o.v_SetTargetSegment("Ziel.");
      po->v_PartialAdd(&o);
    }
    ASSERT_EQ(sn_Error(), 0u);
    po->vv_Close();
  }
  po_Open(u"ben", 3, "su")->vv_Close();
  ASSERT_EQ(sn_Error(), 0u);
  auto po = po_Open(u"ben", 2, "su");
  EXPECT_EQ(po->n_GetRowsBehind(), 0u);
  EXPECT_EQ(po->n_GetRows(), n_Units);
  EXPECT_EQ(po->n_GetTUCount(), n_Units);
  EXPECT_EQ(sn_Records(po.get()), n_Units);
  // Every record carries a row of its own, in the order of the records.
  CT_TURecord o(po.get());
  CT_Buffer o_Bytes;
  unsigned n_Last = 0;
  for (unsigned n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
       n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0))
  {
    o.vv_SetRecord(&o_Bytes);
    EXPECT_EQ(o.vn_GetMatrixRow(), n_Last + 1) << n_Id;
    n_Last = o.vn_GetMatrixRow();
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// An empty reserved name nobody's rebuild names goes at the next open;
// a file of that shape with bytes in it is nobody's to remove.
TEST_F(TMRecovery, OpenRemovesStrayReservedNames)
{
  po_Create(u"anna", {"su"})->vv_Close();
  sv_WriteFile(o_Path("$QLX0A1B2C3D.TMQ"), "");
  sv_WriteFile(o_Path("$QLX0A1B2C3E.tmq"), "");
  sv_WriteFile(o_Path("$QLX0A1B2C3F.TMQ"), "data");
  auto po = po_Open(u"ben", 2, "");
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_FALSE(std::filesystem::exists(o_Path("$QLX0A1B2C3D.TMQ")));
  EXPECT_FALSE(std::filesystem::exists(o_Path("$QLX0A1B2C3E.tmq")));
  EXPECT_TRUE(std::filesystem::exists(o_Path("$QLX0A1B2C3F.TMQ")));
}

// A killed export's part file goes when the target is exported again; a
// part file of a live process stays.
TEST_F(TMRecovery, ExportRemovesTheDeadExportsPartFiles)
{
  auto po = po_Create(u"anna", {"su"});
  sn_AddTU(po.get(), "Export me.", "Exportiere mich.");
  const std::string o_Dead = CT_TMFile::so_PartName(o_Path("out.tmx"), 99999999);
  const std::string o_Live = CT_TMFile::so_PartName(o_Path("out.tmx"), 1);
  sv_WriteFile(o_Dead, "<tmx");
  sv_WriteFile(o_Live, "<tmx");
  st_TMExchangeSettings so;
  so.i_Format = es_FormatTMX;
  so.o_File = CT_WinFile(o_Path("out.tmx").c_str());
  po->v_ExportFile(&so);
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_TRUE(std::filesystem::exists(o_Path("out.tmx")));
  EXPECT_FALSE(std::filesystem::exists(o_Dead));
  EXPECT_TRUE(std::filesystem::exists(o_Live));
}

// The next open of a TM sweeps the dead part files of its folder too, of
// any target name, so that a killed export's part does not wait for the
// next export to the same folder. Only part files are touched: a user's
// file that merely ends in a number and ".part", and a part file another
// machine is writing into a shared folder, stay.
TEST_F(TMRecovery, OpenRemovesTheDeadExportsPartFilesOfItsFolder)
{
  po_Create(u"anna", {"su"})->vv_Close();
  const std::string o_Dead = CT_TMFile::so_PartName(o_Path("report.tmx"), 99999999);
  const std::string ao_Kept[] = {
    CT_TMFile::so_PartName(o_Path("out.tmx"), 1),         // a live process's
    o_Path("report.99999999.part"),                       // the user's own
    o_Path("out.tmx.99999999@another-host.qlxpart"),      // another machine's
    o_Path("out.tmx.99999999@another-host.qlxpart.txt"),  // not a part file at all
  };
  sv_WriteFile(o_Dead, "<tmx");
  for (const std::string& o : ao_Kept)
    sv_WriteFile(o, "<tmx");
  auto po = po_Open(u"ben", 2, "");
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_FALSE(std::filesystem::exists(o_Dead));
  for (const std::string& o : ao_Kept)
    EXPECT_TRUE(std::filesystem::exists(o)) << o;
}
}  // namespace
