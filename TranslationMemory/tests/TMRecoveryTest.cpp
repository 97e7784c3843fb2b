// What a TM's next open mends after a killed process, at every level: the
// add a kill left unfinished, the units a killed import left without
// fuzzy-index rows, reserved names and export part files left behind.
#include "TMFileTestSupport.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/UndoJournal.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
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

// A source change (the old TU replaced by the new one) or a delete that a
// kill stopped after each of its steps, made here step by step as the
// writer makes them: the next open leaves every TU once, under its old
// source or its new one, with its key and its row and nothing of the other
// (no key, no row naming a record that is gone), and no pending delete. A
// reader (level 2) files the keys as the data file has the records and
// leaves the rows and the pending delete to the next writer.
TEST_F(TMRecovery, OpenFinishesASourceChangeOrADeleteAKillStopped)
{
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Replace;
    int i_Steps;
  };
  // A replace: 1 the data file's commit (new record in, old one out, the
  // pending delete), 2 the keys, 3 the old row out, 4 the new row in. A
  // delete: 1 the pending delete, 2 the key out, 3 the row out.
  const st_Case aso_Cases[] = {
    {"replace, committed", true, 1},  {"replace, keyed", true, 2},        {"replace, old row out", true, 3},
    {"replace, new row in", true, 4}, {"delete, written down", false, 1}, {"delete, key out", false, 2},
    {"delete, row out", false, 3},
  };
  const char* const qccz_Old = "The second sentence is there.";
  const char* const qccz_New = "The second sentence was edited.";
  const auto v_Row = [](CT_TranslationMemory* po, const CT_TURecord& ro, unsigned n_Reference, bool b_Add) {
    CT_DatabaseMatrix* pco = po->pcco_GetMatrix();
    if (const CT_TokenArray* pcco_Tokens = ro.vpcco_GetMatrixTokens())
      b_Add ? void(pco->vn_Add(pcco_Tokens, n_Reference)) : pco->vv_Delete(pcco_Tokens, ro.vn_GetMatrixRow());
    else
      b_Add ? void(pco->vn_Add(ro.vpcco_GetMatrixString(), n_Reference))
            : pco->vv_Delete(ro.vpcco_GetMatrixString(), ro.vn_GetMatrixRow());
  };
  for (const st_Case& so : aso_Cases)
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    std::map<std::string, std::string> o_Killed;
    {
      auto po = po_Create(u"anna", {"su"});
      sn_AddTU(po.get(), "The first sentence is here.", "Der erste Satz ist hier.");
      const unsigned n_Old = sn_AddTU(po.get(), qccz_Old, "Der zweite Satz ist dort.");
      sn_AddTU(po.get(), "The third sentence is long.", "Der dritte Satz ist lang.");
      CT_TURecord o_Old(po.get()), o_New(po.get());
      o_Old.vv_Get(n_Old);
      o_New.vv_SetRecord(o_Old.pcco_GetRecord());
      o_New.v_SetSourceSegment(qccz_New);
      // The pending delete, byte for byte: the old id and the new one
      // (little-endian), then the old record's bytes.
      const auto o_Pending = [&](unsigned n_New) {
        std::string o(8, '\0');
        for (unsigned n = 0; n < 4; ++n)
        {
          o[n] = static_cast<char>(n_Old >> 8 * n);
          o[4 + n] = static_cast<char>(n_New >> 8 * n);
        }
        o.append(static_cast<const char*>(o_Old.pcco_GetRecord()->pcv_GetData()), o_Old.n_GetLength());
        CT_Buffer o_Bytes;
        o_Bytes.v_Set(o.data(), static_cast<unsigned>(o.size()), 32);
        return o_Bytes;
      };
      CT_DatabaseDataFile* pco_Data = po->pcco_GetDataFile();
      CT_IdentityMap* pco_Keys = po->pcco_GetIdentityMap();
      if (so.b_Replace)
      {
        pco_Data->vv_BeginGroup();
        const unsigned n_New = o_New.vn_Add(po->n_GetRows() + 1);
        pco_Data->vv_DeleteRecord(n_Old);
        const CT_Buffer o_Bytes = o_Pending(n_New);
        pco_Data->vv_AddResource(CT_MatrixDatabase::sn_PendingDeleteResource, &o_Bytes);
        pco_Data->vv_EndGroup();
        if (so.i_Steps >= 2)
        {
          pco_Keys->v_DeleteReference(o_Old.vpcco_GetIdentityKey(), n_Old);
          pco_Keys->v_AddReference(o_New.vpcco_GetIdentityKey(), n_New);
        }
        if (so.i_Steps >= 3)
          v_Row(po.get(), o_Old, n_Old, false);
        if (so.i_Steps >= 4)
          v_Row(po.get(), o_New, n_New, true);
      }
      else
      {
        const CT_Buffer o_Bytes = o_Pending(0);
        pco_Data->vv_AddResource(CT_MatrixDatabase::sn_PendingDeleteResource, &o_Bytes);
        if (so.i_Steps >= 2)
          pco_Keys->v_DeleteReference(o_Old.vpcco_GetIdentityKey(), n_Old);
        if (so.i_Steps >= 3)
          v_Row(po.get(), o_Old, n_Old, false);
      }
      ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name;
      po->vv_Close();
      o_Killed = o_Files();
    }
    const unsigned n_TUs = so.b_Replace ? 3 : 2;
    for (const int i_Level : {2, 3, 4})
    {
      std::filesystem::remove_all(m_o_Folder);
      std::filesystem::create_directory(m_o_Folder);
      for (const auto& [o_Name, o_Bytes] : o_Killed)
        sv_WriteFile(o_Path(o_Name.c_str()), o_Bytes);
      auto po = po_Open(u"ben", i_Level, "su");
      ASSERT_EQ(sn_Error(), 0u) << so.qccz_Name << " " << i_Level;
      EXPECT_FALSE(po->b_IsIdentityDamaged()) << so.qccz_Name << " " << i_Level;
      EXPECT_EQ(sn_Exact(po.get(), qccz_New), so.b_Replace ? 1u : 0u) << so.qccz_Name << " " << i_Level;
      if (i_Level == 2)
      {
        // The reader's view: the records as the data file has them, each
        // under its key (a delete waits for a writer and keeps its TU).
        EXPECT_EQ(po->n_GetTUCount(), sn_Records(po.get())) << so.qccz_Name;
        EXPECT_EQ(sn_Exact(po.get(), qccz_Old), so.b_Replace ? 0u : 1u) << so.qccz_Name;
        EXPECT_EQ(sn_Error(), 0u) << so.qccz_Name;
        continue;
      }
      EXPECT_EQ(sn_Exact(po.get(), qccz_Old), 0u) << so.qccz_Name << " " << i_Level;
      EXPECT_EQ(po->n_GetTUCount(), n_TUs) << so.qccz_Name << " " << i_Level;
      EXPECT_EQ(sn_Records(po.get()), n_TUs) << so.qccz_Name << " " << i_Level;
      EXPECT_EQ(po->n_CountStrayRows(), 0u) << so.qccz_Name << " " << i_Level;
      EXPECT_EQ(po->n_GetRowsBehind(), 0u) << so.qccz_Name << " " << i_Level;
      CT_Buffer o_Bytes;
      po->pcco_GetDataFile()->vv_GetResource(CT_MatrixDatabase::sn_PendingDeleteResource, &o_Bytes);
      EXPECT_EQ(sn_Error(), CT_DatabaseError::sn_NoRecord) << so.qccz_Name << " " << i_Level;
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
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
