// The TM's lifecycle on real file sets: the levels passwords grant, opening
// and creating made to fail at each step, record permissions, closing, and
// the reorganisation.
#include "TMFileTestSupport.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Matrix/Matrix.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "TranslationMemory/TMSetupBlock.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}
}  // namespace

class TMLifecycle : public TMFileTest
{
};

// Password slots x given password x read-only data file -> granted level.
TEST_F(TMLifecycle, AccessLevelTable)
{
  auto po = po_Create(u"anna");
  ASSERT_EQ(sn_Error(), 0u);
  po->vv_Close();
  const struct
  {
    st_Passwords so_Slots;
    const char* qccz_Given;
    bool b_ReadOnlyFile;
    int i_Level;
  } aso[] = {
    // No superuser password: 5 for every password, the empty one too.
    {{}, "", false, 5},
    {{"", "ex", "ro", "rw"}, "anything", false, 5},
    {{"su"}, "su", false, 5},
    // Superuser alone: a wrong password reads and writes.
    {{"su"}, "wrong", false, 3},
    // The exclusive password is never matched by the empty one.
    {{"su"}, "", false, 3},
    {{"su", "", "", "rw"}, "wrong", false, 2},
    {{"su", "", "", "rw"}, "rw", false, 3},
    {{"su", "ex", "ro", "rw"}, "wrong", false, 0},
    {{"su", "ex", "ro", "rw"}, "", false, 0},
    {{"su", "ex", "ro", "rw"}, "ro", false, 2},
    {{"su", "ex", "ro", "rw"}, "rw", false, 3},
    {{"su", "ex", "ro", "rw"}, "ex", false, 4},
    {{"su", "ex", "ro", "rw"}, "su", false, 5},
    // A read-only data file reads at most.
    {{}, "", true, 1},
    {{"su"}, "su", true, 1},
    {{"su", "ex", "", "rw"}, "wrong", true, 1},
    {{"su", "ex", "ro", "rw"}, "ro", true, 1},
    {{"su", "ex", "ro", "rw"}, "su", true, 0},
  };
  for (const auto& so : aso)
  {
    sv_SetReadOnly(o_DataFile(), so.b_ReadOnlyFile);
    sv_SetPasswords(po->pso_GetSetup(), so.so_Slots);
    const CT_CString o_Given(so.qccz_Given);
    EXPECT_EQ(po->n_GetAccessLevel(&o_Given), so.i_Level)
      << so.so_Slots.qccz_Superuser << "/" << so.so_Slots.qccz_Exclusive << "/" << so.so_Slots.qccz_ReadOnly << "/"
      << so.so_Slots.qccz_ReadWrite << " given '" << so.qccz_Given << "' read-only " << so.b_ReadOnlyFile;
  }
  sv_SetReadOnly(o_DataFile(), false);
}

TEST_F(TMLifecycle, CreateOpensAtLevelFiveAndCloseLogsOff)
{
  auto po = po_Create(u"anna", {"su", "ex", "ro", "rw"});
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->i_GetOpenedLevel(), 5);
  EXPECT_TRUE(po->b_IsExclusive());
  EXPECT_EQ(sn_AddTU(po.get(), "Hello world.", "Hallo Welt."), 1u);
  EXPECT_EQ(po->n_GetTUCount(), 1u);
  po->vv_Close();
  po->vv_Close();
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_FALSE(po->b_IsOpen());

  // Each level opens with its password and no lower one does.
  const struct
  {
    int i_Level;
    const char* qccz_Password;
    uint32_t n_Error;
    int i_Granted;
  } aso[] = {
    {2, "ro", 0, 2},     {3, "rw", 0, 3},     {4, "ex", 0, 4},        {5, "su", 0, 5},
    {3, "ro", 50000, 2}, {4, "rw", 50000, 3}, {2, "wrong", 50000, 0},
  };
  for (const auto& so : aso)
  {
    auto po_TM = po_Open(u"ben", so.i_Level, so.qccz_Password);
    EXPECT_EQ(sn_Error(), so.n_Error) << so.i_Level << " " << so.qccz_Password;
    EXPECT_EQ(po_TM->i_GetGrantedLevel(), so.i_Granted) << so.i_Level << " " << so.qccz_Password;
    EXPECT_EQ(po_TM->i_GetOpenedLevel(), so.n_Error ? 0 : so.i_Level);
    EXPECT_EQ(po_TM->b_IsExclusive(), so.n_Error == 0 && so.i_Level >= 4);
    if (so.n_Error == 0)
    {
      EXPECT_EQ(po_TM->n_GetTUCount(), 1u);
      EXPECT_STREQ(po_TM->pcso_GetSetup()->ac_SuperuserPassword, "su");
    }
    so_Errors.v_ClearError();
  }
}

// A fresh object judges the password on the stored setup, not on the
// empty block it starts with.
TEST_F(TMLifecycle, OpenJudgesTheStoredPasswords)
{
  po_Create(u"anna", {"su", "ex", "ro", "rw"})->vv_Close();
  auto po = po_Open(u"ben", 5, "");
  EXPECT_EQ(sn_Error(), 50000u);
  EXPECT_EQ(po->i_GetGrantedLevel(), 0);
  so_Errors.v_ClearError();
  // vv_Open takes the stored superuser password, whatever it is given.
  po->vv_Open(CT_DatabaseFile::et_LockNone, CT_Language::eo_PrimaryNeutral, CT_Language::eo_SubNeutral);
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->i_GetOpenedLevel(), 4);
  po->vv_Close();
  // ... and fails on a read-only data file (where only the read-only
  // password, set here, reads).
  sv_SetReadOnly(o_DataFile(), true);
  po->vv_Open(CT_DatabaseFile::et_LockNone, CT_Language::eo_PrimaryNeutral, CT_Language::eo_SubNeutral);
  EXPECT_EQ(sn_Error(), 50000u);
  EXPECT_EQ(po->i_GetGrantedLevel(), 0);
  EXPECT_FALSE(po->b_IsOpen());
  so_Errors.v_ClearError();
  sv_SetReadOnly(o_DataFile(), false);
}

// Opening that fails at any step leaves the TM closed, the user logged off
// and the files free for an exclusive open.
TEST_F(TMLifecycle, OpenFailsAtEachStepAndStaysClosed)
{
  po_Create(u"anna", {"su"})->vv_Close();
  const struct
  {
    const char* qccz_Step;
    int i_Level;
    const char* qccz_Password;
    std::function<void()> pf_Damage;
    uint32_t n_Error;
  } aso[] = {
    {"password", 5, "wrong", nullptr, 50000},
    {"useable-until passed", 3, "wrong",
     [this] {
       auto po = po_Open(u"anna", 5, "su");
       po->pso_GetSetup()->n_UseableUntil = CT_Time::sn_GetTime() - 86400;
       po->v_WriteSetup(0);
       po->vv_Close();
     },
     50005},
    {"damaged setup block", 5, "su",
     [this] {
       auto po = po_New(u"anna");
       const CT_Buffer o_Short("\x01\x02\x03", 3);
       po->vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
       po->pco_GetDataFile()->vv_UpdateResource(1, &o_Short);
       po->vv_Unlock(0, 0);
     },
     50052},
  };
  for (const auto& so : aso)
  {
    // A fresh set for each step.
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    po_Create(u"anna", {"su"})->vv_Close();
    ASSERT_EQ(sn_Error(), 0u);
    if (so.pf_Damage)
      so.pf_Damage();
    ASSERT_EQ(sn_Error(), 0u) << so.qccz_Step;
    auto po = po_Open(u"ben", so.i_Level, so.qccz_Password);
    EXPECT_TRUE(so_Errors.b_IsPending()) << so.qccz_Step;
    if (so.n_Error != 0)
    {
      EXPECT_EQ(sn_Error(), so.n_Error) << so.qccz_Step;
    }
    EXPECT_FALSE(po->b_IsOpen()) << so.qccz_Step;
    EXPECT_FALSE(po->b_IsExclusive()) << so.qccz_Step;
    so_Errors.v_ClearError();
    // Nobody is left logged on, and the set is free.
    auto po_Other = po_New(u"carl");
    EXPECT_FALSE(po_Other->b_IsUsedByOthers()) << so.qccz_Step;
    EXPECT_EQ(sn_Error(), 0u) << so.qccz_Step;
  }
}

// Up to the useable-until day the TM opens; level 5 ignores the day.
TEST_F(TMLifecycle, UseableUntilCountsWholeDays)
{
  po_Create(u"anna", {"su"}, [](CT_TranslationMemory* po) {
    po->pso_GetSetup()->n_UseableUntil = CT_Time::sn_GetTime() / 86400 * 86400 + 86399;
  })->vv_Close();
  EXPECT_TRUE(po_Open(u"ben", 3, "")->b_IsOpen());
  m_o_Clock.v_Advance(86400 * 1000ull);
  EXPECT_FALSE(po_Open(u"ben", 3, "")->b_IsOpen());
  EXPECT_EQ(sn_Error(), 50005u);
  so_Errors.v_ClearError();
  EXPECT_TRUE(po_Open(u"ben", 5, "su")->b_IsOpen());
  EXPECT_EQ(sn_Error(), 0u);
}

// A create that fails at any point (the data file may not grow past a
// limit) removes every file it made.
TEST_F(TMLifecycle, CreateFailsAtEachStepAndLeavesNoFile)
{
  po_Create(u"anna")->vv_Close();
  const uint64_t n_Full = std::filesystem::file_size(o_DataFile());
  std::filesystem::remove_all(m_o_Folder);
  std::filesystem::create_directory(m_o_Folder);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit so_Old{};
  ::getrlimit(RLIMIT_FSIZE, &so_Old);
  unsigned n_Failed = 0;
  for (uint64_t n_Limit = 0; n_Limit < n_Full; n_Limit += 256)
  {
    rlimit so = so_Old;
    so.rlim_cur = n_Limit;
    ::setrlimit(RLIMIT_FSIZE, &so);
    auto po = po_Create(u"anna");
    ::setrlimit(RLIMIT_FSIZE, &so_Old);
    ASSERT_TRUE(so_Errors.b_IsPending()) << "limit " << n_Limit;
    so_Errors.v_ClearError();
    ++n_Failed;
    EXPECT_FALSE(po->b_IsOpen());
    EXPECT_TRUE(o_Files().empty()) << "limit " << n_Limit << ": " << o_Files().begin()->first;
  }
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_GE(n_Failed, 4u);
  EXPECT_TRUE(po_Create(u"anna")->b_IsOpen());
}

// Adding below level 3 and changing protected TUs below level 5 are refused.
TEST_F(TMLifecycle, RecordPermissionsByLevel)
{
  const CT_UString o_Client(u"Client"), o_Acme(u"ACME"), o_Other(u"Other");
  {
    auto po = po_Create(u"anna", {"su", "ex", "", ""}, [&](CT_TranslationMemory* pco) {
      pco->n_AddAttribute(&o_Client);
      pco->n_AddAttributeValue(1, &o_Acme);
      pco->n_AddAttributeValue(1, &o_Other);
      pco->pco_GetProjectPasswords()->v_Insert(u"a\nb", 1 | 1 << 16);
    });
    ASSERT_EQ(sn_Error(), 0u);
    sn_AddTU(po.get(), "Protected text.", "Geschuetzter Text.", 1, 1);
    sn_AddTU(po.get(), "Free text.", "Freier Text.", 1, 2);
    ASSERT_EQ(sn_Error(), 0u);
  }
  const struct
  {
    int i_Level;
    const char* qccz_Password;
    bool b_MayAdd, b_MayChangeProtected, b_MayChangeFree;
  } aso[] = {
    {2, "x", false, false, false}, {3, "x", true, false, true},
    {3, "a", true, true, true},  // either password of the entry unlocks it
    {3, "b", true, true, true},    {4, "ex", true, false, true},
    {5, "su", true, true, true},
  };
  for (const auto& so : aso)
  {
    auto po = po_Open(u"ben", so.i_Level, so.qccz_Password);
    ASSERT_EQ(sn_Error(), 0u) << so.i_Level << so.qccz_Password;
    CT_TURecord o_Protected(po.get()), o_Free(po.get());
    o_Protected.vv_Get(1);
    o_Free.vv_Get(2);
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_EQ(po->b_IsChangeAllowed(&o_Protected), so.b_MayChangeProtected) << so.i_Level << so.qccz_Password;
    EXPECT_EQ(po->b_IsChangeAllowed(&o_Free), so.b_MayChangeFree) << so.i_Level << so.qccz_Password;
    po->vv_UpdateRecord(&o_Protected);
    EXPECT_EQ(sn_Error(), so.b_MayChangeProtected ? 0u : 50001u) << so.i_Level << so.qccz_Password;
    so_Errors.v_ClearError();
    sn_AddTU(po.get(), "New text.", "Neuer Text.");
    EXPECT_EQ(sn_Error(), so.b_MayAdd ? 0u : 50001u) << so.i_Level << so.qccz_Password;
    so_Errors.v_ClearError();
  }
  // Deleting the protected TU: refused at 3 and 4, done at 5.
  for (const auto& [i_Level, qccz_Password, n_Error] :
       {std::tuple{3, "x", 50001u}, std::tuple{4, "ex", 50001u}, std::tuple{5, "su", 0u}})
  {
    auto po = po_Open(u"ben", i_Level, qccz_Password);
    CT_TURecord o(po.get());
    o.vv_Get(1);
    po->vv_DeleteRecord(&o);
    EXPECT_EQ(sn_Error(), n_Error) << i_Level;
    so_Errors.v_ClearError();
  }
}

// The reorganisation keeps the setup, users and user records, stamps its
// time and row count, and leaves the TM open at its level.
TEST_F(TMLifecycle, ReorganisationKeepsSetupAndUsers)
{
  {
    auto po = po_Create(u"anna", {"su"},
                        [](CT_TranslationMemory* pco) { std::strcpy(pco->pso_GetSetup()->ac_Name, "Manuals"); });
    sn_AddTU(po.get(), "One sentence here.", "Ein Satz hier.");
    sn_AddTU(po.get(), "Another sentence there.", "Ein anderer Satz dort.");
    CT_TURecord o(po.get());
    o.vv_Get(1);
    po->vv_DeleteRecord(&o);
    ASSERT_EQ(sn_Error(), 0u);
  }
  po_Open(u"ben", 3, "")->vv_Close();
  m_o_Clock.v_Advance(3600 * 1000);
  auto po = po_Open(u"anna", 5, "su");
  ASSERT_EQ(sn_Error(), 0u);
  const unsigned n_Creation = po->pcso_GetSetup()->n_CreationTime;
  {
    const CT_WinFile o_Into(o_Path("into").c_str());
    CT_TranslationMemory o_Target(&o_Into, po.get());
    po->vv_ReOrganize(&o_Target, nullptr);
  }
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->i_GetOpenedLevel(), 5);
  EXPECT_TRUE(po->b_IsExclusive());
  EXPECT_EQ(po->n_GetTUCount(), 1u);
  po->vv_Close();

  auto po_Again = po_Open(u"carl", 5, "su");
  ASSERT_EQ(sn_Error(), 0u);
  const st_TMSetup* pcso = po_Again->pcso_GetSetup();
  EXPECT_STREQ(pcso->ac_Name, "Manuals");
  EXPECT_EQ(pcso->n_CreationTime, n_Creation);
  EXPECT_EQ(pcso->n_ReorganisationTime, static_cast<uint32_t>(CT_Time::sn_GetTime()));
  EXPECT_EQ(pcso->n_ReorganisationRows, 1u);
  EXPECT_EQ(po_Again->pco_GetUsers()->n_GetCount(), 3u);
  for (unsigned u = 1; u <= 2; ++u)
  {
    CT_UString o_Name;
    unsigned n_Saved = 0, n_Stamp = 0;
    po_Again->v_GetUserInfo(&o_Name, &n_Saved, &n_Stamp, u);
    EXPECT_NE(n_Saved, 0u) << u;
  }
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_FALSE(std::filesystem::exists(o_Path("into.tmq")));
}

// An exclusive open of a TM whose identity index is damaged stays open with
// the error pending; the reorganisation makes it whole.
TEST_F(TMLifecycle, DamagedIdentityIndexOpensExclusivelyForRepair)
{
  {
    auto po = po_Create(u"anna", {"su"});
    sn_AddTU(po.get(), "A sentence to find.", "Ein Satz zum Finden.");
    ASSERT_EQ(sn_Error(), 0u);
  }
  sv_WriteFile(o_Path("tm.iix"), std::string(64, '\x7f'));
  auto po = po_Open(u"anna", 5, "su");
  EXPECT_TRUE(so_Errors.b_IsPending());
  EXPECT_TRUE(po->b_IsOpen());
  EXPECT_TRUE(po->b_IsExclusive());
  so_Errors.v_ClearError();
  {
    const CT_WinFile o_Into(o_Path("into").c_str());
    CT_TranslationMemory o_Target(&o_Into, po.get());
    po->vv_ReOrganize(&o_Target, nullptr);
  }
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->n_GetTUCount(), 1u);
  po->vv_Close();
  EXPECT_TRUE(po_Open(u"anna", 3, "")->b_IsOpen());
  EXPECT_EQ(sn_Error(), 0u);
}

// A reorganisation whose switch fails after its commit (a rename refused)
// tries it once more; failing again, it leaves the TM closed and says that
// the rebuild is committed, and the next open finishes the switch first and
// opens the rebuilt files.
TEST_F(TMLifecycle, OpenFinishesAStoppedReorganisation)
{
  static int si_Renames;
  static bool sb_Once;
  for (const bool b_Once : {true, false})
  {
    SCOPED_TRACE(b_Once ? "one rename refused" : "every rename refused from the second on");
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    {
      auto po = po_Create(u"anna", {"su"});
      sn_AddTU(po.get(), "First sentence here.", "Erster Satz hier.");
      sn_AddTU(po.get(), "Second sentence there.", "Zweiter Satz dort.");
      CT_TURecord o(po.get());
      o.vv_Get(1);
      po->vv_DeleteRecord(&o);
      ASSERT_EQ(sn_Error(), 0u);
    }
    {
      auto po = po_Open(u"anna", 5, "su");
      si_Renames = 0;
      sb_Once = b_Once;
      CT_ReorganizeMarker::TESTING_ONLY_sv_SetStepHook([](const char* qccz_Step) {
        if (std::strcmp(qccz_Step, "rename file") != 0)
          return true;
        ++si_Renames;
        return sb_Once ? si_Renames != 2 : si_Renames < 2;
      });
      const CT_WinFile o_Into(o_Path("into").c_str());
      CT_TranslationMemory o_Target(&o_Into, po.get());
      po->vv_ReOrganize(&o_Target, nullptr);
      CT_ReorganizeMarker::TESTING_ONLY_sv_SetStepHook(nullptr);
      if (b_Once)
      {
        EXPECT_EQ(sn_Error(), 0u);
        EXPECT_TRUE(po->b_IsOpen() && po->b_IsExclusive());
        EXPECT_EQ(po->n_GetTUCount(), 1u);
        continue;
      }
      EXPECT_EQ(sn_Error(), CT_DatabaseError::sn_SwitchPending);
      EXPECT_NE(std::u16string_view(so_Errors.qcuz_GetErrorMessage()).find(u"committed"), std::u16string_view::npos);
      EXPECT_FALSE(po->b_IsOpen() && po->b_IsExclusive() && po->pcco_GetDataFile()->vb_IsOpen());
      so_Errors.v_ClearError();
    }
    EXPECT_TRUE(std::filesystem::exists(o_Path("tm.reorg")));
    auto po = po_Open(u"ben", 3, "");
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_FALSE(std::filesystem::exists(o_Path("tm.reorg")));
    EXPECT_EQ(po->n_GetTUCount(), 1u);
    EXPECT_EQ(po->pco_GetUsers()->n_GetCount(), 2u);
    // The stamp went with the rebuilt files, whoever put them in place.
    EXPECT_EQ(po->pcso_GetSetup()->n_ReorganisationTime, static_cast<uint32_t>(CT_Time::sn_GetTime()));
    EXPECT_EQ(po->pcso_GetSetup()->n_ReorganisationRows, 1u);
  }
}

// A TM that a kill stopped in a change keeps, beside its fuzzy index and its
// key index, the journals that mend them at the next open: a rename takes
// them along to the new name, a delete removes them with the TM. Both work
// through an object that never opened the TM.
TEST_F(TMLifecycle, RenameAndDeleteTakeTheJournalsAlong)
{
  {
    auto po = po_Create(u"anna");
    sn_AddTU(po.get(), "A sentence to find.", "Ein Satz zum Finden.");
    ASSERT_EQ(sn_Error(), 0u);
  }
  const std::string ao_Stores[] = {"mdf", "iix"};
  for (const std::string& o : ao_Stores)
    sv_WriteFile(o_Path("tm." + o + ".jnl"), "journal of " + o);

  const CT_UString o_NewName(CT_WinFile::so_GetText(CT_CString(o_Path("moved").c_str())));
  po_New(u"anna")->vv_Rename(&o_NewName);
  ASSERT_EQ(sn_Error(), 0u);
  for (const std::string& o : ao_Stores)
    EXPECT_EQ(so_ReadFile(o_Path("moved." + o + ".jnl")), "journal of " + o);
  // Every file moved, the word list of a TM this object never opened too.
  for (const auto& [o_Name, o_Bytes] : o_Files())
    EXPECT_EQ(o_Name.rfind("moved.", 0), 0u) << o_Name;

  po_New(u"anna", "moved")->vv_Delete();
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(o_Files(), (std::map<std::string, std::string>{}));
}
