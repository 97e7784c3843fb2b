// Opening a TM at an access level: whatever level is asked and whatever
// password is given, an open grants no more than the password's level, a
// refused open leaves every byte of the TM's files as it was, and passwords
// meet their slots as the same characters in whatever form they are given.
#include "TMFileTestSupport.h"

#include "TranslationMemory/TMSetupBlock.h"

#include <climits>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}
}  // namespace

class TMAccess : public TMFileTest
{
protected:
  // Every file of the folder with a digest of its bytes (a difference
  // names the file without printing it).
  std::map<std::string, size_t> o_Digests() const
  {
    std::map<std::string, size_t> o;
    for (const auto& [o_Name, o_Bytes] : o_Files())
      o[o_Name] = std::hash<std::string>()(o_Bytes);
    return o;
  }
  // The level the password grants on the stored setup, as a fresh object
  // judges it.
  int i_Granted(const char* qccz_Password)
  {
    auto po = po_New(u"intruder");
    po->v_ReadSetupRecord();
    const CT_CString o_Password(qccz_Password);
    const int i = po->n_GetAccessLevel(&o_Password);
    EXPECT_EQ(sn_Error(), 0u);
    return i;
  }
};

// Every combination of set password slots, every kind of given password and
// every level, also on a read-only data file: an open succeeds exactly when
// the level is one of 1..5 and the password grants it; it then allows no
// more than that level; a refused open, and any level-1 open, writes
// nothing (the intruder never joins the user list).
TEST_F(TMAccess, NothingOpensBeyondItsGrant)
{
  const char* const aqccz_Given[] = {"su", "ex", "ro", "rw", "wrong", ""};
  // -1 is also what the level 4294967295 becomes.
  const int ai_Levels[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, INT_MAX};
  for (unsigned n_Slots = 0; n_Slots < 16; ++n_Slots)
  {
    const st_Passwords so_Slots{n_Slots & 1 ? "su" : "", n_Slots & 2 ? "ex" : "", n_Slots & 4 ? "ro" : "",
                                n_Slots & 8 ? "rw" : ""};
    po_Create(u"anna", so_Slots)->vv_Close();
    ASSERT_EQ(sn_Error(), 0u);
    // A read-only data file for a few combinations: all slots, none, and
    // the read-only password alone or with the superuser's.
    const bool b_TryReadOnly = n_Slots == 0 || n_Slots == 15 || n_Slots == 4 || n_Slots == 5;
    for (const bool b_ReadOnly : {false, true})
    {
      if (b_ReadOnly && !b_TryReadOnly)
        continue;
      sv_SetReadOnly(o_DataFile(), b_ReadOnly);
      for (const char* qccz_Given : aqccz_Given)
      {
        const int i_Grant = i_Granted(qccz_Given);
        for (const int i_Level : ai_Levels)
        {
          const std::string o_Case = "slots " + std::to_string(n_Slots) + ", given '" + qccz_Given + "', level " +
                                     std::to_string(i_Level) + (b_ReadOnly ? ", read-only file" : "");
          const auto o_Before = o_Digests();
          const bool b_Opens = i_Level >= 1 && i_Level <= 5 && i_Level <= i_Grant;
          auto po = po_Open(u"intruder", i_Level, qccz_Given);
          if (!b_Opens)
          {
            EXPECT_EQ(sn_Error(), 50000u) << o_Case;
            so_Errors.v_ClearError();
            EXPECT_FALSE(po->b_IsOpen()) << o_Case;
            EXPECT_EQ(po->i_GetOpenedLevel(), 0) << o_Case;
            po.reset();
            EXPECT_EQ(o_Digests(), o_Before) << o_Case;
            continue;
          }
          ASSERT_EQ(sn_Error(), 0u) << o_Case;
          EXPECT_EQ(po->i_GetOpenedLevel(), i_Level) << o_Case;
          EXPECT_EQ(po->b_IsExclusive(), i_Level >= 4) << o_Case;
          CT_TURecord o_Unit(po.get());
          EXPECT_EQ(po->b_IsChangeAllowed(&o_Unit), i_Level >= 3) << o_Case;
          if (i_Level <= 2)
          {
            sn_AddTU(po.get(), "Not for readers.", "Nicht für Leser.");
            EXPECT_EQ(sn_Error(), 50001u) << o_Case;
            so_Errors.v_ClearError();
          }
          po->vv_Close();
          EXPECT_EQ(sn_Error(), 0u) << o_Case;
          if (i_Level == 1)
          {
            EXPECT_EQ(o_Digests(), o_Before) << o_Case;
          }
        }
      }
    }
    sv_SetReadOnly(o_DataFile(), false);
  }
}

// A password is kept in one form (8-bit, system ANSI page) and every given
// form of the same characters opens: UTF-16 text, 8-bit text in that page,
// or 8-bit text in UTF-8.
TEST_F(TMAccess, NonAsciiPasswordOpensInEveryForm)
{
  const std::u16string o_Password = u"Grüße-€";
  po_Create(u"anna", {}, [&](CT_TranslationMemory* pco) {
    st_TMSetup* pso = pco->pso_GetSetup();
    ASSERT_TRUE(CT_TMSetupBlock::sb_SetPassword(pso->ac_SuperuserPassword, o_Password));
    ASSERT_TRUE(CT_TMSetupBlock::sb_SetPassword(pso->ac_ExclusivePassword, u"ex"));
    ASSERT_TRUE(CT_TMSetupBlock::sb_SetPassword(pso->ac_ReadOnlyPassword, u"ro"));
    ASSERT_TRUE(CT_TMSetupBlock::sb_SetPassword(pso->ac_ReadWritePassword, u"rw"));
  })->vv_Close();
  ASSERT_EQ(sn_Error(), 0u);
  // Stored as the code-page bytes, not as UTF-8.
  auto po = po_New(u"anna");
  po->v_ReadSetupRecord();
  EXPECT_STREQ(po->pcso_GetSetup()->ac_SuperuserPassword, "Gr\xFC\xDF"
                                                          "e-\x80");

  const CT_UString o_Wide(o_Password);
  CT_CString o_Ansi;
  o_Ansi.v_Set(&o_Wide);
  CT_CString o_Utf8;
  o_Utf8.v_Set(&o_Wide, -1, 65001);
  ASSERT_EQ(sn_Error(), 0u);
  ASSERT_EQ(std::string(o_Utf8.qccz_GetString()), "Gr\xC3\xBC\xC3\x9F"
                                                  "e-\xE2\x82\xAC");
  for (const CT_String* pcco : std::initializer_list<const CT_String*>{&o_Wide, &o_Ansi, &o_Utf8})
  {
    po->v_Open(CT_TranslationMemory::si_LevelSuperuser, pcco);
    EXPECT_EQ(sn_Error(), 0u);
    EXPECT_EQ(po->i_GetOpenedLevel(), 5);
    po->vv_Close();
  }
  // A near miss is a wrong password.
  const CT_UString o_Near(u"Grusse-€");
  po->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_Near);
  EXPECT_EQ(sn_Error(), 50000u);
  so_Errors.v_ClearError();
}

// What a slot can keep: 14 bytes of the page, no character it lacks, no NUL.
TEST_F(TMAccess, PasswordSlotTakesOnlyWhatItCanKeep)
{
  const struct
  {
    std::u16string o_Password;
    bool b_Kept;
  } aso[] = {
    {u"", true},        {u"fourteen-chars", true},           {u"ÄÖÜäöüßéèêàçñ€", true}, {u"fifteen-letters", false},
    {u"日本語", false}, {std::u16string(u"a\0b", 3), false},
  };
  for (const auto& so : aso)
  {
    char ac_Slot[15];
    std::memset(ac_Slot, 'x', sizeof ac_Slot);
    EXPECT_EQ(CT_TMSetupBlock::sb_SetPassword(ac_Slot, so.o_Password), so.b_Kept);
    if (so.b_Kept)
    {
      EXPECT_EQ(CT_UString(ac_Slot).o_GetText(), so.o_Password);
    }
    else
    {
      EXPECT_EQ(std::string(ac_Slot, sizeof ac_Slot), std::string(15, 'x'));
    }
  }
  EXPECT_EQ(sn_Error(), 0u);
}
