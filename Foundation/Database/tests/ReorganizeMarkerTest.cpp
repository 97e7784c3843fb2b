// CT_ReorganizeMarker on plain files: the marker's bytes, the recovery as a
// table (marker absent, building or switching x the files renamed so far),
// a damaged marker, targets refused, a failure at every step and a kill at
// every step and at random moments of a switch.
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace
{
using Marker = CT_ReorganizeMarker;
constexpr unsigned sn_Kinds = Marker::sn_FileKinds;
constexpr uint8_t sn_AllFiles = (1u << sn_Kinds) - 1;

// The folder's files and their bytes.
using Folder = std::map<std::string, std::string>;

class ReorganizeMarkerTest : public FileTestFolder
{
protected:
  void TearDown() override
  {
    Marker::TESTING_ONLY_sv_SetStepHook(nullptr);
    FileTestFolder::TearDown();
  }
  CT_UString Name(const std::string& o_Leaf) const { return CT_UString(o_Path16(o_Leaf)); }
  // A set "<base>.<ext>" of the kinds in the mask, each holding "<tag> <ext>".
  void WriteSet(const std::string& o_Base, uint8_t n_Mask, const std::string& o_Tag, bool b_Upper = false) const
  {
    for (unsigned k = 0; k < sn_Kinds; ++k)
      if (n_Mask & (1u << k))
      {
        std::string o_Ext = Marker::sapcc_Extensions[k];
        if (b_Upper)
          for (char& c : o_Ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        sv_WriteFile(o_Path(o_Base + "." + o_Ext), o_Tag + " " + Marker::sapcc_Extensions[k]);
      }
  }
  Folder Files() const
  {
    Folder ao;
    for (const auto& o_Entry : std::filesystem::directory_iterator(m_o_Folder))
      if (o_Entry.is_regular_file())
        ao[o_Entry.path().filename().string()] = so_ReadFile(o_Entry.path().string());
    return ao;
  }
  // The TM "tm" of the kinds in the mask with the tag.
  Folder SetOf(uint8_t n_Mask, const std::string& o_Tag) const
  {
    Folder ao;
    for (unsigned k = 0; k < sn_Kinds; ++k)
      if (n_Mask & (1u << k))
        ao[std::string("tm.") + Marker::sapcc_Extensions[k]] = o_Tag + " " + Marker::sapcc_Extensions[k];
    return ao;
  }
  void WriteMarker(Marker::et_State eo_State, uint8_t n_Files, const std::string& o_Target = "~QLX00000001") const
  {
    const auto ab = Marker::sab_Encode({eo_State, n_Files, o_Target});
    sv_WriteFile(o_Path("tm.reorg"), std::string(ab.begin(), ab.end()));
  }
  // The plain rebuild: marker, target files, commit, switch. False where a
  // step failed; the caller then abandons, as a rebuild does.
  bool Rebuild(uint8_t n_Mask = sn_AllFiles)
  {
    const CT_UString o_TM = Name("tm.tmq");
    const CT_UString o_Target = Name("~QLX00000001.tmq");
    if (!Marker::sb_BeginBuild(o_TM, o_Target))
      return false;
    for (unsigned k = 0; k < sn_Kinds; ++k)
      if (n_Mask & (1u << k))
      {
        if (!Marker::sb_Step("create"))
          return false;
        WriteSet("~QLX00000001", uint8_t(1u << k), "new");
      }
    return Marker::sb_Commit(o_TM, o_Target) && Marker::sb_Switch(o_TM);
  }
};

// ---- Bytes

TEST_F(ReorganizeMarkerTest, GoldenBytes)
{
  const Marker::st_Marker so = {Marker::et_Switching, 0x0D, "~QLX0000ABCD"};
  const auto ab = Marker::sab_Encode(so);
  const std::vector<unsigned char> ab_Golden = {0x51, 0x4C, 0x58, 0x52, 0x45, 0x4F, 0x52, 0x47, 0x01, 0x00,
                                                0x02, 0x0D, 0x0C, 0x00, 0x7E, 0x51, 0x4C, 0x58, 0x30, 0x30,
                                                0x30, 0x30, 0x41, 0x42, 0x43, 0x44, 0xBC, 0x0D, 0x6B, 0xFC};
  EXPECT_EQ(ab, ab_Golden);
  Marker::st_Marker so_Read;
  ASSERT_TRUE(Marker::sb_Decode(ab.data(), ab.size(), &so_Read));
  EXPECT_EQ(so_Read, so);
}

// Every damage is refused: fields sealed with a valid checksum, so each
// check is reached on its own, and flipped or cut bytes.
TEST_F(ReorganizeMarkerTest, DamagedBytesAreRefused)
{
  const auto ab_Good = Marker::sab_Encode({Marker::et_Switching, 0x1F, "target"});
  struct st_Case
  {
    const char* qccz_What;
    Marker::st_Marker so_Marker;
    size_t n_At;   // a byte to flip after sealing (SIZE_MAX: none)
    int i_Resize;  // bytes to add (cut when negative)
  };
  const st_Case aso_Cases[] = {
    {"building with files", {Marker::et_Building, 1, "t"}, SIZE_MAX, 0},
    {"switching without data file", {Marker::et_Switching, 0x1E, "t"}, SIZE_MAX, 0},
    {"a sixth file kind", {Marker::et_Switching, 0x21, "t"}, SIZE_MAX, 0},
    {"state 3", {Marker::et_State(3), 1, "t"}, SIZE_MAX, 0},
    {"empty name", {Marker::et_Switching, 1, ""}, SIZE_MAX, 0},
    {"folder in the name", {Marker::et_Switching, 1, "../tm"}, SIZE_MAX, 0},
    {"backslash in the name", {Marker::et_Switching, 1, "a\\b"}, SIZE_MAX, 0},
    {"zero byte in the name", {Marker::et_Switching, 1, std::string("a\0b", 3)}, SIZE_MAX, 0},
    {"dot dot", {Marker::et_Switching, 1, ".."}, SIZE_MAX, 0},
    {"magic", {Marker::et_Switching, 1, "t"}, 0, 0},
    {"version", {Marker::et_Switching, 1, "t"}, 8, 0},
    {"checksum", {Marker::et_Switching, 1, "target"}, 14, 0},
    {"cut short", {Marker::et_Switching, 1, "target"}, SIZE_MAX, -1},
    {"a byte too many", {Marker::et_Switching, 1, "target"}, SIZE_MAX, 1},
  };
  for (const st_Case& so : aso_Cases)
  {
    auto ab = Marker::sab_Encode(so.so_Marker);
    if (so.n_At != SIZE_MAX)
      ab[so.n_At] ^= 0x01;
    ab.resize(size_t(int(ab.size()) + so.i_Resize));
    Marker::st_Marker so_Read;
    EXPECT_FALSE(Marker::sb_Decode(ab.data(), ab.size(), &so_Read)) << so.qccz_What;
  }
  Marker::st_Marker so_Read;
  EXPECT_TRUE(Marker::sb_Decode(ab_Good.data(), ab_Good.size(), &so_Read));
  EXPECT_FALSE(Marker::sb_Decode(nullptr, 0, &so_Read));
}

// ---- Recovery

// Switching: whichever files were renamed already, recovery gives the new
// set whole (a kind the new set lacks is removed), no target, no marker.
TEST_F(ReorganizeMarkerTest, RecoverSwitchingFromEveryPoint)
{
  for (const uint8_t n_NewSet : {sn_AllFiles, uint8_t(0x0D)})
    for (unsigned n_Renamed = 0; n_Renamed <= sn_AllFiles; ++n_Renamed)
    {
      if ((n_Renamed & ~n_NewSet) != 0)
        continue;
      SCOPED_TRACE(testing::Message() << "set " << int(n_NewSet) << " renamed " << n_Renamed);
      std::filesystem::remove_all(m_o_Folder);
      std::filesystem::create_directory(m_o_Folder);
      WriteSet("tm", sn_AllFiles & ~n_Renamed, "old");
      WriteSet("tm", uint8_t(n_Renamed), "new");
      WriteSet("~QLX00000001", uint8_t(n_NewSet & ~n_Renamed), "new");
      WriteMarker(Marker::et_Switching, n_NewSet);
      ASSERT_TRUE(Marker::sb_Recover(Name("tm.tmq")));
      EXPECT_EQ(Files(), SetOf(n_NewSet, "new"));
    }
}

// Building, or no marker: the old set stays byte for byte; a building
// marker's target goes, whatever of it was written; a stray new marker goes.
TEST_F(ReorganizeMarkerTest, RecoverBuildingOrNoMarker)
{
  for (unsigned n_Written = 0; n_Written <= sn_AllFiles; ++n_Written)
  {
    SCOPED_TRACE(n_Written);
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    WriteSet("tm", sn_AllFiles, "old");
    WriteSet("~QLX00000001", uint8_t(n_Written), "new", true);  // found case-blind
    WriteMarker(Marker::et_Building, 0);
    sv_WriteFile(o_Path("tm.reorg.new"), "torn");
    ASSERT_TRUE(Marker::sb_Recover(Name("tm.tmq")));
    EXPECT_EQ(Files(), SetOf(sn_AllFiles, "old"));
  }
  // No marker: nothing but the stray new marker is touched.
  sv_WriteFile(o_Path("tm.reorg.new"), "torn");
  ASSERT_TRUE(Marker::sb_Recover(Name("tm.tmq")));
  EXPECT_EQ(Files(), SetOf(sn_AllFiles, "old"));
  EXPECT_FALSE(sb_Pending());
}

// A marker that cannot be read: 31005 and not a file touched.
TEST_F(ReorganizeMarkerTest, DamagedMarkerTouchesNothing)
{
  WriteSet("tm", sn_AllFiles, "old");
  WriteSet("~QLX00000001", 0x0D, "new");
  for (const std::string& o_Bytes : {std::string("QLXREORG"), std::string(300, 'x'), std::string()})
  {
    sv_WriteFile(o_Path("tm.reorg"), o_Bytes);
    sv_WriteFile(o_Path("tm.reorg.new"), "torn");
    const Folder ao_Before = Files();
    sv_Clear();
    EXPECT_FALSE(Marker::sb_Recover(Name("tm.tmq")));
    EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_Damaged);
    EXPECT_EQ(Files(), ao_Before);
  }
  // A marker naming the TM itself is damage too.
  WriteMarker(Marker::et_Switching, 0x0D, "TM");
  sv_Clear();
  EXPECT_FALSE(Marker::sb_Recover(Name("tm.tmq")));
  EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_Damaged);
}

// The TM's files keep their own case; the target's are found whatever theirs.
TEST_F(ReorganizeMarkerTest, SwitchKeepsTheCaseOfTheTMsNames)
{
  WriteSet("TM", sn_AllFiles, "old", true);
  WriteSet("~qlx00000001", sn_AllFiles, "new", true);
  WriteMarker(Marker::et_Switching, sn_AllFiles, "~QLX00000001");
  ASSERT_TRUE(Marker::sb_Recover(Name("tm.tmq")));
  Folder ao_Expected;
  for (unsigned k = 0; k < sn_Kinds; ++k)
  {
    std::string o_Ext = Marker::sapcc_Extensions[k];
    const std::string o_Tag = "new " + o_Ext;
    for (char& c : o_Ext)
      c = char(std::toupper(static_cast<unsigned char>(c)));
    ao_Expected["TM." + o_Ext] = o_Tag;
  }
  EXPECT_EQ(Files(), ao_Expected);
}

// ---- The steps

// A target must lie in the TM's folder under another name: refused with 22
// before anything is written.
TEST_F(ReorganizeMarkerTest, TargetsElsewhereAreRefused)
{
  std::filesystem::create_directory(o_Path("sub"));
  WriteSet("tm", 1, "old");
  const Folder ao_Before = Files();
  for (const char* qccz : {"sub/~QLX1.tmq", "TM.tmq", "tm.TMP", "nowhere/~QLX1.tmq"})
  {
    sv_Clear();
    EXPECT_FALSE(Marker::sb_BeginBuild(Name("tm.tmq"), Name(qccz))) << qccz;
    EXPECT_EQ(sn_Code(), Marker::sn_ErrorTarget) << qccz;
    EXPECT_EQ(Files(), ao_Before);
  }
  sv_Clear();
  // Another spelling of the same folder is the same folder.
  EXPECT_TRUE(Marker::sb_CheckTarget(Name("tm.tmq"), Name("sub/../~QLX1.tmq")));
  // A commit needs the target's data file.
  ASSERT_TRUE(Marker::sb_BeginBuild(Name("tm.tmq"), Name("~QLX1.tmq")));
  WriteSet("~QLX1", 0x0C, "new");
  EXPECT_FALSE(Marker::sb_Commit(Name("tm.tmq"), Name("~QLX1.tmq")));
  EXPECT_EQ(sn_Code(), 2u);
  sv_Clear();
  ASSERT_TRUE(Marker::sb_Abandon(Name("tm.tmq")));
  EXPECT_EQ(Files(), ao_Before);
}

// A failure at each step in turn: the failing rebuild abandons; the next
// open's recovery then gives the old set byte for byte or the new one, and
// no file of the rebuild remains.
TEST_F(ReorganizeMarkerTest, FailureAtEveryStep)
{
  static unsigned sn_Step, sn_FailAt;
  Marker::TESTING_ONLY_sv_SetStepHook([](const char*) { return ++sn_Step != sn_FailAt; });
  // A run without failure counts the steps.
  sn_Step = 0;
  sn_FailAt = 0;
  WriteSet("tm", sn_AllFiles, "old");
  ASSERT_TRUE(Rebuild());
  const unsigned n_Steps = sn_Step;
  ASSERT_GT(n_Steps, 15u);
  unsigned n_New = 0;
  for (sn_FailAt = 1; sn_FailAt <= n_Steps; ++sn_FailAt)
  {
    SCOPED_TRACE(sn_FailAt);
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    WriteSet("tm", sn_AllFiles, "old");
    sv_Clear();
    sn_Step = 0;
    if (!Rebuild())
    {
      EXPECT_EQ(sn_Code(), CT_FileSystem::sn_DiskFull);
      sv_Clear();
      Marker::sb_Abandon(Name("tm.tmq"));
      sv_Clear();
    }
    ASSERT_TRUE(Marker::sb_Recover(Name("tm.tmq")));
    const Folder ao = Files();
    n_New += ao == SetOf(sn_AllFiles, "new");
    EXPECT_TRUE(ao == SetOf(sn_AllFiles, "old") || ao == SetOf(sn_AllFiles, "new"));
  }
  // Failures after the commit marker leave the switch to the recovery.
  EXPECT_GT(n_New, 0u);
  EXPECT_LT(n_New, n_Steps);
}

// Kill -9 at every step and at random moments: the next recovery, in a
// fresh process, gives the old set or the new one and nothing else.
TEST_F(ReorganizeMarkerTest, KillAtEveryStepAndAtRandom)
{
  static unsigned sn_Step, sn_KillAt;
  sn_Step = 0;
  sn_KillAt = 0;
  Marker::TESTING_ONLY_sv_SetStepHook([](const char*) {
    if (++sn_Step == sn_KillAt)
      kill_test::sv_DieHere();
    return true;
  });
  WriteSet("tm", sn_AllFiles, "old");
  ASSERT_TRUE(Rebuild());
  const unsigned n_Steps = sn_Step;
  std::mt19937 o_Random(28);
  const unsigned n_RandomKills = 10;
  for (unsigned n_Run = 1; n_Run <= n_Steps + n_RandomKills; ++n_Run)
  {
    SCOPED_TRACE(n_Run);
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    WriteSet("tm", sn_AllFiles, "old");
    const bool b_AtStep = n_Run <= n_Steps;
    kill_test::CT_KillChild o_Child([&] {
      sn_Step = 0;
      sn_KillAt = b_AtStep ? n_Run : 0;
      // Random kills: rebuild again and again until killed.
      do
        Rebuild();
      while (!b_AtStep);
    });
    if (!b_AtStep)
      o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 20000));
    ASSERT_TRUE(o_Child.so_Wait().b_Killed);
    sv_Clear();
    ASSERT_TRUE(Marker::sb_Recover(Name("tm.tmq")));
    const Folder ao = Files();
    EXPECT_TRUE(ao == SetOf(sn_AllFiles, "old") || ao == SetOf(sn_AllFiles, "new"));
  }
}
}  // namespace
