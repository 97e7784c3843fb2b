// Edit TU's source saves killed at random points: a second process saves
// source edits through the dialog in a loop and is killed with SIGKILL;
// the TM it leaves opens and holds every TU once, under its old or its new
// source (a source change stores the new TU and deletes the old one in one
// commit of the data file, and the next open finishes the indexes), with
// no key or fuzzy-index row of a TU that is gone.
//
// The saving process is this test program started afresh on the one test
// that saves (a forked copy of a process whose window toolkit has started
// its threads would wait for ever on them when it paints).
#include "Dialogs/EditTU.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Platform/Win32/Testing/SpawnSelf.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The saver: started by the test below with the TM's path, the TUs'
// references and the report pipe in its environment; never run otherwise.
TEST(EditTUKillSaver, DISABLED_SavesSourcesUntilKilled)
{
  const char* qccz_TM = std::getenv("QLX_KILL_TM");
  const char* qccz_Refs = std::getenv("QLX_KILL_REFS");
  const char* qccz_Fd = std::getenv("QLX_KILL_FD");
  ASSERT_TRUE(qccz_TM && qccz_Refs && qccz_Fd);
  const int h_Reports = std::atoi(qccz_Fd);
  ro_DialogsTestApp();
  const CT_WinFile o_Name(qccz_TM);
  const CT_UString o_User(u"anna"), o_NoPassword;
  CT_TranslationMemory o_TM(&o_Name, &o_User);
  o_TM.v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  std::vector<std::unique_ptr<CT_TURecord>> apo;
  for (const char* pc = qccz_Refs; *pc;)
  {
    char* pc_End = nullptr;
    const unsigned long n = std::strtoul(pc, &pc_End, 10);
    apo.push_back(std::make_unique<CT_TURecord>(&o_TM));
    apo.back()->vv_Get(static_cast<unsigned>(n));
    pc = *pc_End ? pc_End + 1 : pc_End;
  }
  ASSERT_EQ(apo.size(), static_cast<size_t>(si_TUs));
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
    ASSERT_TRUE(b_Saved);
    const char c = 'S';
    ASSERT_EQ(write(h_Reports, &c, 1), 1);
  }
}

class EditTUKillTest : public DialogsTMTest
{
protected:
  // Starts the saver on the TM with the references; its pid, and the read
  // end of its report pipe in *ph_Reports.
  pid_t i_StartSaver(const std::vector<unsigned>& an_References, int* ph_Reports) const
  {
    std::string o_Refs;
    for (const unsigned n : an_References)
      o_Refs += (o_Refs.empty() ? "" : ",") + std::to_string(n);
    setenv("QLX_KILL_TM", o_Path("tm").c_str(), 1);
    setenv("QLX_KILL_REFS", o_Refs.c_str(), 1);
    return si_SpawnSelfTest("EditTUKillSaver.DISABLED_SavesSourcesUntilKilled", ph_Reports);
  }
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

    // The saver saves TU 0, 1, ... in turn, each time under the other source.
    int h_Reports = -1;
    const pid_t i_Pid = i_StartSaver(an_References, &h_Reports);
    ASSERT_GT(i_Pid, 0);
    char c = 0;
    unsigned n_Saves = 0;
    while (n_Saves < n_Wait && read(h_Reports, &c, 1) == 1)
      ++n_Saves;
    std::this_thread::sleep_for(std::chrono::microseconds(n_DelayMicroseconds));
    kill(i_Pid, SIGKILL);
    while (read(h_Reports, &c, 1) == 1)
      ++n_Saves;
    close(h_Reports);
    int i_Status = 0;
    ASSERT_EQ(waitpid(i_Pid, &i_Status, 0), i_Pid);
    ASSERT_TRUE(WIFSIGNALED(i_Status) && WTERMSIG(i_Status) == SIGKILL) << "the saver stopped by itself";

    // Reopened: each TU once, under the source of its last reported save or
    // of the save in flight.
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna"), o_NoPassword;
    m_po_TM = std::make_unique<CT_SpyTM>(&o_Name, &o_User);
    m_po_TM->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    EXPECT_EQ(m_po_TM->n_GetTUCount(), static_cast<unsigned>(si_TUs));
    EXPECT_FALSE(m_po_TM->b_IsIdentityDamaged());
    EXPECT_EQ(m_po_TM->n_CountStrayRows(), 0u);
    EXPECT_EQ(m_po_TM->n_GetRowsBehind(), 0u);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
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
