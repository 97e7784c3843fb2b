// Source changes and deletes killed (SIGKILL) at random points: a writer
// that shares the TM changes the sources of its TUs, and now and then
// deletes a TU and adds it again, until it is killed. The TM it leaves opens
// shared without damage and holds every TU once: under its old or its new
// source for a source change in flight, once or not at all for a delete or
// an add in flight, else as the last step that returned left it; each with
// its key and its row, and no key or row of a TU that is gone.
#include "TMFileTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr unsigned sn_TUs = 6;

// The source of TU k in its n-th version. (Words, not numbers: numbers are
// placeables, and an exact lookup would find every TU that differs only in
// one.)
std::string so_Source(unsigned k, unsigned n_Version)
{
  static const char* const sapc_Names[sn_TUs] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
  static const char* const sapc_Verbs[4] = {"stands here", "was edited", "moved away", "came back"};
  return std::string("The ") + sapc_Names[k] + " " + sapc_Verbs[n_Version % 4] + ".";
}

// What the writer reports: a step on TU k that begins, or that returned.
struct st_Step
{
  enum : uint32_t
  {
    et_Replace = 0,  // the next version in the place of the current one
    et_Delete = 1,
    et_Add = 2,  // the next version, after a delete
  };
  uint32_t n_Kind;
  uint32_t n_TU;
  uint32_t b_Done;
};

using TMChangeKill = TMFileTest;

TEST_F(TMChangeKill, AKilledWriterLeavesEveryTUOnce)
{
  std::mt19937 o_Random(29);
  for (unsigned n_Kill = 0; n_Kill < 10; ++n_Kill)
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    {
      auto po = po_Create(u"anna", {"su"});
      for (unsigned k = 0; k < sn_TUs; ++k)
        sn_AddTU(po.get(), so_Source(k, 0).c_str(), "Ein Satz.");
      ASSERT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 0u);
    }
    const unsigned n_Seed = o_Random();
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      std::mt19937 o_Work(n_Seed);
      auto po = po_Open(u"anna", CT_TranslationMemory::si_LevelReadWrite, "su");
      std::vector<unsigned> an_References, an_Versions(sn_TUs, 0);
      for (unsigned k = 0; k < sn_TUs; ++k)
      {
        CT_TURecord o(po.get());
        o.v_SetSourceSegment(so_Source(k, 0).c_str());
        unsigned n_Hits = 0;
        const auto po_Hits = po->po_SearchIdentity(o.vpcco_GetIdentityKey(), 8, &n_Hits);
        an_References.push_back(n_Hits == 1 ? po_Hits->n_GetReferenceAt(1) : 0);
      }
      const auto b_Step = [&](st_Step so, const auto& f) {
        so.b_Done = 0;
        if (!o_Reports.b_Send(so))
          return false;
        f();
        so.b_Done = 1;
        return !CT_ErrorManager::spco_ErrorManager->b_IsPending() && o_Reports.b_Send(so);
      };
      for (unsigned n = 0;; ++n)
      {
        const unsigned k = n % sn_TUs;
        CT_TURecord o_Old(po.get());
        o_Old.vv_Get(an_References[k]);
        const std::string o_Next = so_Source(k, an_Versions[k] + 1);
        bool b_Going = true;
        if (o_Work() % 4 != 0)
          b_Going = b_Step({st_Step::et_Replace, k, 0}, [&] {
            CT_TURecord o_New(po.get());
            o_New.vv_SetRecord(o_Old.pcco_GetRecord());
            o_New.v_SetSourceSegment(o_Next.c_str());
            po->vv_ReplaceRecord(&o_Old, &o_New);
            an_References[k] = o_New.n_GetReference();
          });
        else
          b_Going = b_Step({st_Step::et_Delete, k, 0}, [&] { po->vv_DeleteRecord(&o_Old); }) &&
                    b_Step({st_Step::et_Add, k, 0},
                           [&] { an_References[k] = sn_AddTU(po.get(), o_Next.c_str(), "Ein Satz."); });
        if (!b_Going)
          return 1;
        ++an_Versions[k];
      }
    });
    // The parent's account: each TU's version and whether it is there, and
    // the step in flight.
    std::vector<unsigned> an_Versions(sn_TUs, 0);
    std::vector<bool> ab_There(sn_TUs, true);
    st_Step so_InFlight{0, 0, 1};
    const auto v_Take = [&](const st_Step& so) {
      so_InFlight = so;
      if (!so.b_Done)
        return;
      if (so.n_Kind == st_Step::et_Delete)
        ab_There[so.n_TU] = false;
      else
      {
        ab_There[so.n_TU] = true;
        ++an_Versions[so.n_TU];
      }
    };
    st_Step so;
    const unsigned n_Wait = o_Random() % 30;
    for (unsigned n_Steps = 0; n_Steps < n_Wait && o_Child.b_Receive(&so); ++n_Steps)
      v_Take(so);
    o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 8000));
    while (o_Child.b_Receive(&so))
      v_Take(so);
    ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the writer stopped by itself";

    SCOPED_TRACE("kill " + std::to_string(n_Kill) + " in step " + std::to_string(so_InFlight.n_Kind) + " of TU " +
                 std::to_string(so_InFlight.n_TU) + (so_InFlight.b_Done ? " (returned)" : ""));
    auto po = po_Open(u"ben", CT_TranslationMemory::si_LevelReadWrite, "su");
    ASSERT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 0u);
    EXPECT_FALSE(po->b_IsIdentityDamaged());
    unsigned n_Found = 0;
    for (unsigned k = 0; k < sn_TUs; ++k)
    {
      const unsigned n_Old = sn_Exact(po.get(), so_Source(k, an_Versions[k]).c_str());
      const unsigned n_New = sn_Exact(po.get(), so_Source(k, an_Versions[k] + 1).c_str());
      n_Found += n_Old + n_New;
      const bool b_InFlight = !so_InFlight.b_Done && so_InFlight.n_TU == k;
      if (!b_InFlight)
      {
        EXPECT_EQ(n_Old, ab_There[k] ? 1u : 0u) << "TU " << k;
        EXPECT_EQ(n_New, 0u) << "TU " << k;
      }
      else if (so_InFlight.n_Kind == st_Step::et_Replace)
        EXPECT_EQ(n_Old + n_New, 1u) << "TU " << k;
      else if (so_InFlight.n_Kind == st_Step::et_Delete)
      {
        EXPECT_LE(n_Old, 1u) << "TU " << k;
        EXPECT_EQ(n_New, 0u) << "TU " << k;
      }
      else
      {
        EXPECT_EQ(n_Old, 0u) << "TU " << k;
        EXPECT_LE(n_New, 1u) << "TU " << k;
      }
    }
    EXPECT_EQ(po->n_GetTUCount(), n_Found);
    EXPECT_EQ(sn_Records(po.get()), n_Found);
    EXPECT_EQ(po->n_CountStrayRows(), 0u);
    EXPECT_EQ(po->n_GetRowsBehind(), 0u);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 0u);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
}
}  // namespace
