// Edit TU's source saves killed at random points: a second process saves
// source edits through the dialog in a loop and is killed with SIGKILL;
// the TM it leaves opens and holds every TU once, under its old or its new
// source (a source change adds the new TU before it deletes the old one).
#include "Dialogs/EditTU.h"
#include "Dialogs/tests/EditTUTestSupport.h"

#include "Platform/Basis/tests/KillHarness.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
using CT_EditTU = CT_Scripted<CT_DialogEditTU>;
using D = CT_DialogEditTU;

constexpr int si_TUs = 6;

// The source of TU k after n saves of it: it alternates between two texts.
// (Words, not numbers: numbers are placeables, and an exact lookup would
// find every TU that differs only in one.)
std::string so_Source(int k, unsigned n_Saves)
{
  static const char* const sapc_Names[si_TUs] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
  return std::string("The ") + sapc_Names[k] + (n_Saves % 2 ? " was edited." : " stands here.");
}

class EditTUKillTest : public DialogsTMTest
{
};

TEST_F(EditTUKillTest, AKilledSourceSaveLeavesEveryTUOnceUnderItsOldOrNewSource)
{
  std::mt19937 o_Points(83);
  for (int i_Try = 0; i_Try < 8; ++i_Try)
  {
    const unsigned n_Wait = o_Points() % 12;
    const unsigned n_DelayMicroseconds = o_Points() % 20000;
    SCOPED_TRACE("kill " + std::to_string(n_DelayMicroseconds) + " us after save " + std::to_string(n_Wait));
    v_MakeTM();
    std::vector<unsigned> an_References;
    for (int k = 0; k < si_TUs; ++k)
      an_References.push_back(n_Add(so_Source(k, 0).c_str(), "Ein Satz."));
    m_po_TM.reset();

    // The child saves TU 0, 1, ... in turn, each time under the other source.
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) -> int {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      const CT_WinFile o_Name(o_Path("tm").c_str());
      const CT_UString o_User(u"anna"), o_NoPassword;
      CT_TranslationMemory o_TM(&o_Name, &o_User);
      o_TM.v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        return 2;
      std::vector<std::unique_ptr<CT_TURecord>> apo;
      for (const unsigned n : an_References)
      {
        apo.push_back(std::make_unique<CT_TURecord>(&o_TM));
        apo.back()->vv_Get(n);
      }
      for (unsigned n_Save = 0;; ++n_Save)
      {
        const int k = static_cast<int>(n_Save % si_TUs);
        const std::string o_New = so_Source(k, n_Save / si_TUs + 1);
        bool b_Saved = false;
        CT_EditTU o_Dialog(
          [&](CT_EditTU& ro) {
            ro.v_Type(D::sn_Source, std::u16string(o_New.begin(), o_New.end()));
            b_Saved = ro.b_Press(IDOK);
          },
          nullptr, nullptr, apo[static_cast<size_t>(k)].get(), &o_User);
        o_Dialog.b_Dialog();
        if (!b_Saved)
          return 3;
        if (!o_Reports.b_Send('S'))
          return 4;
      }
    });
    char c = 0;
    unsigned n_Saves = 0;
    while (n_Saves < n_Wait && o_Child.b_Receive(&c))
      ++n_Saves;
    o_Child.v_KillAfter(std::chrono::microseconds(n_DelayMicroseconds));
    while (o_Child.b_Receive(&c))
      ++n_Saves;
    const kill_test::st_End so_End = o_Child.so_Wait();
    ASSERT_TRUE(so_End.b_Killed) << "the child stopped by itself with " << so_End.i_Exit;

    // Reopened: each TU once, under the source of its last reported save or
    // of the save in flight.
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna"), o_NoPassword;
    m_po_TM = std::make_unique<CT_SpyTM>(&o_Name, &o_User);
    m_po_TM->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    EXPECT_EQ(m_po_TM->n_GetTUCount(), static_cast<unsigned>(si_TUs));
    for (int k = 0; k < si_TUs; ++k)
    {
      const unsigned n_Done = n_Saves / si_TUs + (static_cast<unsigned>(k) < n_Saves % si_TUs ? 1 : 0);
      const unsigned n_Old = n_Exact(so_Source(k, n_Done).c_str());
      const unsigned n_New = n_Exact(so_Source(k, n_Done + 1).c_str());
      const bool b_InFlight = static_cast<unsigned>(k) == n_Saves % si_TUs;
      EXPECT_EQ(n_Old + n_New, 1u) << "TU " << k;
      if (!b_InFlight)
      {
        EXPECT_EQ(n_Old, 1u) << "TU " << k << " keeps its reported save";
      }
    }
    m_po_TM.reset();
  }
}
}  // namespace
