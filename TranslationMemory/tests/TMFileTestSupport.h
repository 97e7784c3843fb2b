// Helpers of the tests that work on TM file sets: a private folder, a fake
// clock, TMs created English (US) -> German (Germany) with passwords, TUs
// added through the TM, TUs found and records counted, and the bytes of
// every file of the set.
#pragma once

#include "Platform/Basis/Time/Clock.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "TURecordTestSupport.h"
#include "TranslationMemory/TMOptions.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

// The four password slots of a setup; empty = none.
struct st_Passwords
{
  const char* qccz_Superuser = "";
  const char* qccz_Exclusive = "";
  const char* qccz_ReadOnly = "";
  const char* qccz_ReadWrite = "";
};

inline void sv_SetPasswords(st_TMSetup* pso, const st_Passwords& so)
{
  std::strncpy(pso->ac_SuperuserPassword, so.qccz_Superuser, 14);
  std::strncpy(pso->ac_ExclusivePassword, so.qccz_Exclusive, 14);
  std::strncpy(pso->ac_ReadOnlyPassword, so.qccz_ReadOnly, 14);
  std::strncpy(pso->ac_ReadWritePassword, so.qccz_ReadWrite, 14);
}

// Takes the write bits of a file away, or gives them back.
inline void sv_SetReadOnly(const std::string& o_File, bool b_ReadOnly)
{
  using std::filesystem::perms;
  std::filesystem::permissions(o_File, perms::owner_write | perms::group_write | perms::others_write,
                               b_ReadOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

class TMFileTest : public FileTestFolder
{
protected:
  // 2023-11-14 22:13:20 UTC.
  static constexpr int64_t si_Start = 1700000000000;

  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_po_ScopedClock = std::make_unique<CT_ScopedClock>(&m_o_Clock);
  }
  void TearDown() override
  {
    m_po_ScopedClock.reset();
    FileTestFolder::TearDown();
  }

  std::unique_ptr<CT_TranslationMemory> po_New(const std::u16string& o_User, const char* qccz_Name = "tm") const
  {
    const CT_WinFile o_Name(o_Path(qccz_Name).c_str());
    const CT_UString o_UserName(o_User);
    return std::make_unique<CT_TranslationMemory>(&o_Name, &o_UserName);
  }

  // Creates the TM (named "tm" in the folder unless named) as the user,
  // English (US) -> German (Germany), with the passwords and whatever
  // pf_Edit does to the object first; returns it open (level 5).
  std::unique_ptr<CT_TranslationMemory> po_Create(const std::u16string& o_User, const st_Passwords& so = {},
                                                  const std::function<void(CT_TranslationMemory*)>& pf_Edit = {},
                                                  const char* qccz_Name = "tm")
  {
    auto po = po_New(o_User, qccz_Name);
    st_TMSetup* pso = po->pso_GetSetup();
    pso->n_SystemFields = 0x3F;
    pso->n_Targets = 1;
    pso->aso_Targets[0].n_Primary = CT_Language::eo_German;
    pso->aso_Targets[0].n_Sub = CT_Language::eo_GermanGermany;
    sv_SetPasswords(pso, so);
    if (pf_Edit)
      pf_Edit(po.get());
    po->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    return po;
  }

  std::unique_ptr<CT_TranslationMemory> po_Open(const std::u16string& o_User, int i_Level, const char* qccz_Password)
  {
    auto po = po_New(o_User);
    const CT_CString o_Password(qccz_Password);
    po->v_Open(i_Level, &o_Password);
    return po;
  }

  // Adds a TU (source and target text) as the TM's user; its reference.
  static unsigned sn_AddTU(CT_TranslationMemory* pco_TM, const char* qccz_Source, const char* qccz_Target,
                           unsigned n_Attribute = 0, unsigned n_Value = 0)
  {
    CT_TURecord o(pco_TM);
    o.v_SetSourceSegment(qccz_Source);
    o.v_SetTargetSegment(qccz_Target);
    o.n_SetSystemField(CT_TURecord::es_CreationDate, CT_Time::sn_GetTime());
    o.n_SetSystemField(CT_TURecord::es_CreationUser, pco_TM->pcco_GetUserName());
    if (n_Attribute != 0)
      o.v_SetAttributeValue(n_Attribute, n_Value, true);
    pco_TM->vv_AddRecord(&o);
    return o.n_GetReference();
  }

  // The TUs an exact search finds under the source.
  static unsigned sn_Exact(CT_TranslationMemory* po, const char* qccz_Source)
  {
    CT_TURecord o(po);
    o.v_SetSourceSegment(qccz_Source);
    unsigned n_Hits = 0;
    po->po_SearchIdentity(o.vpcco_GetIdentityKey(), 8, &n_Hits);
    return n_Hits;
  }
  // The records the data file holds.
  static unsigned sn_Records(CT_TranslationMemory* po)
  {
    unsigned n = 0;
    CT_Buffer o_Bytes;
    for (unsigned n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
         n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0))
      ++n;
    return n;
  }

  // Every file of the folder with its bytes.
  std::map<std::string, std::string> o_Files() const
  {
    std::map<std::string, std::string> o;
    for (const auto& ro : std::filesystem::directory_iterator(m_o_Folder))
      o[ro.path().filename().string()] = so_ReadFile(ro.path().string());
    return o;
  }
  std::string o_DataFile() const { return o_Path("tm.tmq"); }

  CT_FakeClock m_o_Clock{si_Start};
  std::unique_ptr<CT_ScopedClock> m_po_ScopedClock;
};

// A fixture with a TM of class TM (a CT_TranslationMemory or a class made
// from it) on a file set in the test's folder, set up as spo_MakeTM sets a
// TM up with the system fields given, its tools and the default penalties
// loaded.
template <class TM, unsigned n_SystemFields>
class TMFileFixture : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    m_po_TM = std::make_unique<TM>(&o_Name, &o_User);
    *m_po_TM->pso_GetSetup() = *spo_MakeTM()->pso_GetSetup();
    m_po_TM->pso_GetSetup()->n_SystemFields = n_SystemFields;
    m_po_TM->vv_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS, CT_Matrix::et_SourceFile, 0, 56, 64, 512);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_po_TM->v_WriteNewSetup();
    m_po_TM->v_LoadSourceTools();
    m_po_TM->v_LoadTargetTools();
    CT_TMOptions().pso_GetPenalties(m_po_TM->pso_GetPenalties());
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  void TearDown() override
  {
    m_po_TM.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }

  // Adds the pair as a new TU; fails the test when the add leaves an error.
  void v_Add(const char* qccz_Source, const char* qccz_Target)
  {
    CT_TURecord o(m_po_TM.get());
    o.v_SetSourceSegment(qccz_Source);
    o.v_SetTargetSegment(qccz_Target);
    m_po_TM->vv_AddRecord(&o);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending())
      << qccz_Source << ": error " << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
  }

  std::unique_ptr<TM> m_po_TM;
};
