// Users of a TM on real file sets: the creator's record, the stored bytes
// of the user record and of the list resources, read-only logons, logon
// stamps, project passwords and penalty users.
#include "TMFileTestSupport.h"

#include <cstdio>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

t_Bytes so_Resource(CT_TranslationMemory* pco_TM, unsigned n_Resource)
{
  CT_Buffer o;
  pco_TM->pco_GetDataFile()->vv_GetResource(n_Resource, &o);
  const auto* pcb = static_cast<const uint8_t*>(o.pcv_GetData());
  return t_Bytes(pcb, pcb + o.n_GetSize());
}

t_Bytes so_U32(uint32_t n)
{
  return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
}

t_Bytes so_Zeros(size_t n)
{
  return t_Bytes(n, 0);
}

// Bytes as hex pairs, so that a failure shows where they differ.
std::string so_Hex(const t_Bytes& ao)
{
  std::string o;
  char ac[4];
  for (uint8_t n : ao)
  {
    std::snprintf(ac, sizeof ac, "%02x ", n);
    o += ac;
  }
  return o;
}
}  // namespace

class TMUsers : public TMFileTest
{
};

// The creator is user 1; his record holds "DO NOT TRANSLATE" as a style not
// to translate, and he is logged on until the TM closes.
TEST_F(TMUsers, CreatorRecordBytes)
{
  auto po = po_Create(u"anna");
  ASSERT_EQ(sn_Error(), 0u);
  const uint32_t n_Now = CT_Time::sn_GetTime();
  EXPECT_EQ(po->pco_GetUsers()->n_GetCount(), 1u);
  EXPECT_EQ(std::u16string(po->pco_GetUsers()->pcco_Get(1)->o_GetText()), u"anna");
  EXPECT_EQ(po->pcso_GetSetup()->n_CreationTime, n_Now);
  EXPECT_EQ(std::u16string(po->pcso_GetSetup()->au_Creator), u"anna");
  EXPECT_EQ(po->pco_GetNonXlatableParagraphStyles()->n_Get(u"DO NOT TRANSLATE"), 1u);

  // Logged on: the stamp is the time of the logon.
  const t_Bytes o_Part1 = so_U32(77) + so_U32(n_Now) + so_U32(n_Now) + so_Zeros(44) + t_Bytes{0, 0x96, 9, 28} +
                          so_Text("DO NOT TRANSLATE") + t_Bytes{0};
  EXPECT_EQ(so_Hex(so_Resource(po.get(), 0x60001)), so_Hex(o_Part1 + so_Zeros(57)));
  m_o_Clock.v_Advance(5000);
  po->vv_Close();
  // The close saves the record with stamp 0 and the time of the save.
  auto po_Read = po_New(u"anna");
  po_Read->vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  const t_Bytes o_Saved = so_U32(77) + so_U32(0) + so_U32(n_Now + 5) + so_Zeros(44) + t_Bytes{0, 0x96, 9, 28} +
                          so_Text("DO NOT TRANSLATE") + t_Bytes{0};
  EXPECT_EQ(so_Hex(so_Resource(po_Read.get(), 0x60001)), so_Hex(o_Saved + so_Zeros(57)));
  po_Read->vv_Unlock(0, 0);
  EXPECT_EQ(sn_Error(), 0u);
}

// Resources 2, 3 and 5: the lists with the separator 11 and the
// terminator; 8-bit for the names, UTF-16 little-endian for the users.
TEST_F(TMUsers, ListResourceBytes)
{
  const CT_UString o_Client(u"Client"), o_Project(u"Project"), o_Note(u"Note"), o_Acme(u"ACME"), o_Beta(u"Beta");
  auto po = po_Create(u"anna", {}, [&](CT_TranslationMemory* pco) {
    pco->n_AddAttribute(&o_Client);
    pco->n_AddAttribute(&o_Project);
    pco->n_AddAttributeValue(1, &o_Acme);
    pco->n_AddAttributeValue(1, &o_Beta);
    pco->n_AddTextField(&o_Note);
  });
  const CT_UString o_Bjorn(u"bj\u00F6rn");
  EXPECT_EQ(po->n_AddUser(&o_Bjorn), 2u);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(so_Resource(po.get(), 2), so_Text("Note") + t_Bytes{0});
  EXPECT_EQ(so_Resource(po.get(), 3), so_Text("Client\x0BProject") + t_Bytes{0});
  EXPECT_EQ(so_Resource(po.get(), 0x40001), so_Text("ACME\x0B"
                                                    "Beta") +
                                              t_Bytes{0});
  EXPECT_EQ(so_Resource(po.get(), 0x40002), t_Bytes{0});
  EXPECT_EQ(so_Resource(po.get(), 5),
            (t_Bytes{'a', 0, 'n', 0, 'n', 0, 'a', 0, 11, 0, 'b', 0, 'j', 0, 0xF6, 0, 'r', 0, 'n', 0, 0, 0}));
}

// A reader who is not in the list and finds no "GUEST" is served with the
// record of user 1, and writes nothing at all.
TEST_F(TMUsers, ReadOnlyLogonWritesNothing)
{
  const CT_UString o_Client(u"Client"), o_Acme(u"ACME");
  {
    auto po = po_Create(u"anna", {}, [&](CT_TranslationMemory* pco) {
      pco->n_AddAttribute(&o_Client);
      pco->n_AddAttributeValue(1, &o_Acme);
    });
    po->pco_GetProjectValues()->v_AddValue(1, 1);
    sn_AddTU(po.get(), "A sentence.", "Ein Satz.");
  }
  ASSERT_EQ(sn_Error(), 0u);
  std::filesystem::permissions(o_DataFile(),
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                 std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  const auto o_Before = o_Files();
  m_o_Clock.v_Advance(60000);
  {
    auto po = po_Open(u"zoe", 1, "");
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_EQ(po->i_GetOpenedLevel(), 1);
    EXPECT_EQ(po->pco_GetUsers()->n_GetCount(), 1u);
    EXPECT_TRUE(po->pco_GetProjectValues()->b_HasValue(1, 1));
    EXPECT_EQ(po->pco_GetNonXlatableParagraphStyles()->n_Get(u"DO NOT TRANSLATE"), 1u);
    EXPECT_EQ(po->n_GetTUCount(), 1u);
    CT_TURecord o(po.get());
    o.v_SetSourceSegment("Another.");
    po->vv_AddRecord(&o);
    EXPECT_EQ(sn_Error(), 50001u);
    so_Errors.v_ClearError();
  }
  EXPECT_EQ(o_Files(), o_Before);
}

// With a "GUEST" entry a reader is served as GUEST.
TEST_F(TMUsers, ReadOnlyLogonAsGuest)
{
  {
    auto po = po_Create(u"anna");
    const CT_UString o_Guest(u"GUEST");
    po->n_AddUser(&o_Guest);
  }
  // GUEST's record is made when he is first written: here by his own
  // read-write logon.
  {
    const CT_UString o_Note(u"Note");
    auto po = po_Open(u"GUEST", 5, "");
    po->n_AddTextField(&o_Note);
    po->v_WriteSetup(0);
    po->pco_GetProjectTextFields()->v_Insert(u"for guests", 1);
  }
  ASSERT_EQ(sn_Error(), 0u);
  std::filesystem::permissions(o_DataFile(),
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                 std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  auto po = po_Open(u"zoe", 1, "");
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->pco_GetProjectTextFields()->n_Get(u"for guests"), 1u);
}

// Stamps: logged on from the logon to the close; a stamp left behind by a
// crash stays until the others are logged off.
TEST_F(TMUsers, LogonStampsAndOtherUsers)
{
  po_Create(u"anna")->vv_Close();
  auto po_Anna = po_Open(u"anna", 3, "");
  auto po_Ben = po_Open(u"ben", 3, "");
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_TRUE(po_Anna->b_IsUsedByOthers());
  EXPECT_TRUE(po_Ben->b_IsUsedByOthers());
  CT_UString o_Name;
  unsigned n_Saved = 0, n_Stamp = 0;
  po_Anna->v_GetUserInfo(&o_Name, &n_Saved, &n_Stamp, 2);
  EXPECT_EQ(std::u16string(o_Name.o_GetText()), u"ben");
  EXPECT_EQ(n_Stamp, static_cast<unsigned>(CT_Time::sn_GetTime()));
  po_Ben->vv_Close();
  EXPECT_FALSE(po_Anna->b_IsUsedByOthers());
  // A pending error at the close leaves the stamp, as a crash would.
  po_Ben = po_Open(u"ben", 3, "");
  so_Errors.v_SetErrorText(1, u"crash");
  po_Ben.reset();
  so_Errors.v_ClearError();
  EXPECT_TRUE(po_Anna->b_IsUsedByOthers());
  po_Anna->v_LogOffOtherUsers();
  EXPECT_FALSE(po_Anna->b_IsUsedByOthers());
  // A record that cannot be read reports zeros and is skipped.
  po_Anna->v_GetUserInfo(&o_Name, &n_Saved, &n_Stamp, 9);
  EXPECT_EQ(n_Saved + n_Stamp, 0u);
  EXPECT_EQ(sn_Error(), 0u);
}

// A damaged user record (part-1 length outside the resource) is made anew
// by a read-write logon and refused to a reader.
TEST_F(TMUsers, DamagedUserRecord)
{
  po_Create(u"anna")->vv_Close();
  for (const t_Bytes& o_Damaged : {t_Bytes{}, so_U32(56) + so_Zeros(60), so_U32(500) + so_Zeros(60)})
  {
    {
      auto po = po_New(u"anna");
      const CT_Buffer o(o_Damaged.data(), static_cast<unsigned>(o_Damaged.size()));
      po->vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
      po->pco_GetDataFile()->vv_UpdateResource(0x60001, &o);
      po->vv_Unlock(0, 0);
    }
    {
      std::filesystem::permissions(o_DataFile(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
      auto po = po_Open(u"anna", 1, "");
      EXPECT_NE(sn_Error(), 0u) << o_Damaged.size();
      EXPECT_FALSE(po->b_IsOpen());
      so_Errors.v_ClearError();
      std::filesystem::permissions(o_DataFile(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
    }
    auto po = po_Open(u"anna", 3, "");
    EXPECT_EQ(sn_Error(), 0u) << o_Damaged.size();
    EXPECT_EQ(po->pco_GetNonXlatableParagraphStyles()->n_Get(u"DO NOT TRANSLATE"), 1u);
  }
}

// Project passwords: an entry's passwords are separated by LF; a password
// matching none of an entry's protects its value; a matching one grants 3.
TEST_F(TMUsers, ProjectPasswords)
{
  auto po = po_Create(u"anna", {"su", "", "", "rw"}, [](CT_TranslationMemory* pco) {
    pco->pco_GetProjectPasswords()->v_Insert(u"a\nb", 1 | 1 << 16);
    pco->pco_GetProjectPasswords()->v_Insert(u"c", 1 | 2 << 16);
    pco->pco_GetProjectPasswords()->v_Insert(u"\nd", 2 | 1 << 16);  // the empty first item ends it
  });
  po->vv_Close();
  ASSERT_EQ(sn_Error(), 0u);
  const auto an_Codes = [&] {
    std::vector<uint32_t> an;
    for (unsigned n = 1; n <= po->pcco_GetProtectedValues()->n_GetCount(); ++n)
      an.push_back(po->pcco_GetProtectedValues()->o_GetAt(n));
    return an;
  };
  po->v_ReadSetupRecord();
  const struct
  {
    const char* qccz_Password;
    int i_Level;
    bool b_Project;
    std::vector<uint32_t> an_Protected;
  } aso[] = {
    {"a", 3, true, {1 | 2 << 16, 2 | 1 << 16}},
    {"b", 3, true, {1 | 2 << 16, 2 | 1 << 16}},
    {"c", 3, true, {1 | 1 << 16, 2 | 1 << 16}},
    {"d", 2, false, {1 | 1 << 16, 1 | 2 << 16, 2 | 1 << 16}},
    {"x", 2, false, {1 | 1 << 16, 1 | 2 << 16, 2 | 1 << 16}},
    {"su", 5, false, {}},
  };
  for (const auto& so : aso)
  {
    const CT_CString o(so.qccz_Password);
    EXPECT_EQ(po->n_GetAccessLevel(&o), so.i_Level) << so.qccz_Password;
    EXPECT_EQ(po->b_HasProjectPassword(), so.b_Project) << so.qccz_Password;
    EXPECT_EQ(an_Codes(), so.an_Protected) << so.qccz_Password;
  }
}

TEST_F(TMUsers, PenaltyUsers)
{
  const CT_UString o_User(u"anna");
  CT_TranslationMemory o_TM(nullptr, &o_User);
  o_TM.pso_GetPenalties()->n_Alignment = 3;
  o_TM.pso_GetPenalties()->n_MachineTranslation = 15;
  const CT_UString o_MT(u"MT!"), o_Align(u"ALIGN!"), o_Parvol(u"PARVOL!"), o_A(u"a"), o_B(u"b"), o_C(u"c");
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_MT), 15u);
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_Parvol), 3u);
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_A), 0u);
  const CT_UString o_List(u"a;b;;c");
  o_TM.v_SetPenaltyUsers(&o_List, 1, 1, u';');
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_A), 15u);
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_B), 15u);
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_C), 0u);   // after the empty word
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_MT), 0u);  // cleared
  const CT_UString o_Aligners(u"c;");
  o_TM.v_SetPenaltyUsers(&o_Aligners, 2, 0, u';');
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_C), 3u);
  EXPECT_EQ(o_TM.n_GetUserPenalty(&o_A), 15u);
}

// A name given to a TU record enters the stored list at once, under the
// lock, after a fresh read: two TM objects never number two names alike.
TEST_F(TMUsers, NamesFromRecordsEnterTheStoredList)
{
  po_Create(u"anna")->vv_Close();
  auto po_1 = po_Open(u"ben", 3, "");
  auto po_2 = po_Open(u"carl", 3, "");
  ASSERT_EQ(sn_Error(), 0u);
  const CT_UString o_X(u"import-x"), o_Y(u"import-y");
  CT_TURecord o_1(po_1.get()), o_2(po_2.get());
  EXPECT_EQ(o_1.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_X), 4u);
  EXPECT_EQ(o_2.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Y), 5u);
  EXPECT_EQ(o_1.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Y), 5u);
  po_1->v_ReadUserList();
  EXPECT_EQ(po_1->pco_GetUsers()->n_GetCount(), 5u);
  EXPECT_EQ(std::u16string(po_1->pco_GetUsers()->pcco_Get(4)->o_GetText()), u"import-x");
  EXPECT_EQ(sn_Error(), 0u);
}

// Writing the setup keeps the users another process stored meanwhile.
TEST_F(TMUsers, WriteSetupKeepsUsersStoredMeanwhile)
{
  po_Create(u"anna")->vv_Close();
  auto po_Ben = po_Open(u"ben", 3, "");
  auto po_Carl = po_Open(u"carl", 3, "");
  ASSERT_EQ(sn_Error(), 0u);
  std::strcpy(po_Ben->pso_GetSetup()->ac_Name, "Renamed");
  po_Ben->v_WriteSetup(0);
  ASSERT_EQ(sn_Error(), 0u);
  auto po = po_New(u"dora");
  po->v_ReadUserList();
  ASSERT_EQ(po->pco_GetUsers()->n_GetCount(), 3u);
  EXPECT_EQ(std::u16string(po->pco_GetUsers()->pcco_Get(3)->o_GetText()), u"carl");
  EXPECT_EQ(po_Ben->pco_GetUsers()->n_Get(u"carl"), 3u);
}
