// Several processes on one TM: an exclusive open keeps the others out,
// users opening at once get distinct numbers, logon stamps show who is on
// (also after a kill -9), TUs added at once name their own users, and a
// data file without write bits grants reading only.
#include "TMFileTestSupport.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Foundation/Database/tests/LockWaitListener.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <memory>
#include <set>
#include <string_view>

#include <unistd.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

std::vector<unsigned> san_Rounds(unsigned n_From, unsigned n_To)
{
  std::vector<unsigned> an;
  for (unsigned n = n_From; n <= n_To; ++n)
    an.push_back(n);
  return an;
}

// A user working on the TM in a process of its own, one command at a time:
//   'o' opens at level 3, 'x' opens at level 4 with the superuser password
//   "su", 'c' closes, 'u' answers b_IsUsedByOthers ('1' or '0'), 'n' its
//   user number, 'l' logs the others off, 'a' adds three TUs whose change
//   user is "<user>-import", 'q' ends the process.
// Every command but 'u' and 'n' answers 'k', or 'e' with an error pending
// (cleared then).
class CT_Actor
{
public:
  CT_Actor(const std::string& o_Path, const std::u16string& o_User)
  {
    int ah_In[2];
    EXPECT_EQ(::pipe(ah_In), 0);
    m_po_Child = std::make_unique<kill_test::CT_KillChild>([&](kill_test::CT_Reporter& o_Answers) {
      ::close(ah_In[1]);
      sv_Serve(o_Path, o_User, ah_In[0], o_Answers);
    });
    ::close(ah_In[0]);
    m_h_To = ah_In[1];
  }
  ~CT_Actor()
  {
    if (!m_b_Killed)
    {
      v_Send('q');
      m_po_Child->so_Wait();
    }
    ::close(m_h_To);
  }
  CT_Actor(const CT_Actor&) = delete;
  CT_Actor& operator=(const CT_Actor&) = delete;

  void v_Send(char c) { EXPECT_EQ(::write(m_h_To, &c, 1), 1); }
  char c_Receive()
  {
    char c = 0;
    return m_po_Child->b_Receive(&c) ? c : '\0';
  }
  char c_Ask(char c)
  {
    v_Send(c);
    return c_Receive();
  }
  void v_Kill()
  {
    m_po_Child->v_Kill();
    m_po_Child->so_Wait();
    m_b_Killed = true;
  }

private:
  static void sv_Serve(const std::string& o_Path, const std::u16string& o_User, int h_In,
                       const kill_test::CT_Reporter& o_Answers)
  {
    // Real waits: a fake clock would give up a lock another actor holds
    // for a few real milliseconds.
    CT_Clock::spco_SetClock(nullptr);
    const CT_WinFile o_Name(o_Path.c_str());
    const CT_UString o_UserName(o_User);
    CT_TranslationMemory o_TM(&o_Name, &o_UserName);
    const CT_CString o_Empty, o_Superuser("su");
    const CT_UString o_Import(o_User + u"-import");
    const std::string o_Narrow(o_User.begin(), o_User.end());
    char c = 0;
    while (::read(h_In, &c, 1) == 1 && c != 'q')
    {
      char c_Answer = 'k';
      switch (c)
      {
      case 'o':
        o_TM.v_Open(3, &o_Empty);
        break;
      case 'x':
        o_TM.v_Open(4, &o_Superuser);
        break;
      case 'c':
        o_TM.vv_Close();
        break;
      case 'l':
        o_TM.v_LogOffOtherUsers();
        break;
      case 'u':
        c_Answer = o_TM.b_IsUsedByOthers() ? '1' : '0';
        break;
      case 'n':
        c_Answer = static_cast<char>(o_TM.pco_GetUsers()->n_Get(&o_UserName));
        break;
      case 'a':
        for (int k = 1; k <= 3 && !so_Errors.b_IsPending(); ++k)
        {
          CT_TURecord o(&o_TM);
          o.v_SetSourceSegment(("Sentence " + std::to_string(k) + " from " + o_Narrow + ".").c_str());
          o.v_SetTargetSegment(("Satz " + std::to_string(k) + " von " + o_Narrow + ".").c_str());
          o.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Import);
          o_TM.vv_AddRecord(&o);
        }
        break;
      default:
        break;
      }
      if (so_Errors.b_IsPending())
      {
        c_Answer = 'e';
        so_Errors.v_ClearError();
      }
      if (!o_Answers.b_Send(c_Answer))
        break;
    }
    o_TM.vv_Close();
  }

  std::unique_ptr<kill_test::CT_KillChild> m_po_Child;
  int m_h_To = -1;
  bool m_b_Killed = false;
};
}  // namespace

class TMProcesses : public TMFileTest
{
};

// An exclusive open keeps another user out: 31001 after the lock-wait
// notifications, whose rounds the listener hears and may restart or end.
TEST_F(TMProcesses, ExclusiveOpenKeepsOthersOut)
{
  po_Create(u"anna", {"su"})->vv_Close();
  ASSERT_EQ(sn_Error(), 0u);
  CT_Actor o_Holder(o_Path("tm"), u"ben");
  ASSERT_EQ(o_Holder.c_Ask('x'), 'k');
  std::vector<unsigned> an_Restarted = san_Rounds(1, 3);
  const std::vector<unsigned> an_Rest = san_Rounds(1, 59);
  an_Restarted.insert(an_Restarted.end(), an_Rest.begin(), an_Rest.end());
  const struct
  {
    const char* qccz_Case;
    std::function<unsigned(unsigned)> pf_Answer;
    std::vector<unsigned> an_Heard;
  } aso[] = {
    {"always 1", [](unsigned) { return 1u; }, san_Rounds(1, 59)},
    {"3 in round 2", [](unsigned n) { return n == 2 ? 3u : 1u; }, san_Rounds(1, 2)},
    {"2 once in round 3", [n_Calls = 0](unsigned n) mutable { return n == 3 && n_Calls++ == 0 ? 2u : 1u; },
     an_Restarted},
  };
  for (const auto& so : aso)
  {
    auto po = po_New(u"carl");
    CT_WaitListener o_Listener(so.pf_Answer);
    po->vv_AddListener(&o_Listener);
    const CT_CString o_Password;
    po->v_Open(3, &o_Password);
    EXPECT_EQ(sn_Error(), 31001u) << so.qccz_Case;
    EXPECT_EQ(o_Listener.m_an_Rounds, so.an_Heard) << so.qccz_Case;
    EXPECT_FALSE(po->b_IsOpen()) << so.qccz_Case;
    po->vv_RemoveListener(&o_Listener);
    so_Errors.v_ClearError();
  }
  ASSERT_EQ(o_Holder.c_Ask('c'), 'k');
  EXPECT_TRUE(po_Open(u"carl", 3, "")->b_IsOpen());
  EXPECT_EQ(sn_Error(), 0u);
}

// Two TMs created in one folder at the same moment: a create that is in the
// middle of building its set (held there by the step hook in a process of
// its own) keeps the other create out of nothing, and both TMs open.
TEST_F(TMProcesses, TwoTMsAreCreatedInOneFolderAtOnce)
{
  int ah_Go[2];
  ASSERT_EQ(::pipe(ah_Go), 0);
  static int sh_Go = -1;
  sh_Go = ah_Go[0];
  kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
    ::close(ah_Go[1]);
    static kill_test::CT_Reporter* spo_Reports = &o_Reports;
    CT_ReorganizeMarker::TESTING_ONLY_sv_SetStepHook([](const char* qccz_Step) {
      // Holds its create inside the build (at the first marker it writes)
      // until the parent has made its own.
      static bool sb_Held = false;
      if (sb_Held || std::string_view(qccz_Step) != "write marker")
        return true;
      sb_Held = true;
      char c = 0;
      spo_Reports->b_Send('b');
      return ::read(sh_Go, &c, 1) == 1;
    });
    po_Create(u"anna", {}, {}, "one")->vv_Close();
    return sn_Error() == 0 ? 0 : 3;
  });
  ::close(ah_Go[0]);
  char c = 0;
  ASSERT_TRUE(o_Child.b_Receive(&c) && c == 'b');
  po_Create(u"ben", {}, {}, "two")->vv_Close();
  EXPECT_EQ(sn_Error(), 0u) << "the other create keeps this one out";
  so_Errors.v_ClearError();
  EXPECT_EQ(::write(ah_Go[1], "g", 1), 1);
  ::close(ah_Go[1]);
  EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  for (const char* qccz_Name : {"one", "two"})
  {
    auto po = po_New(u"carl", qccz_Name);
    const CT_CString o_Password;
    po->v_Open(3, &o_Password);
    EXPECT_TRUE(po->b_IsOpen()) << qccz_Name;
    EXPECT_EQ(sn_Error(), 0u) << qccz_Name;
    so_Errors.v_ClearError();
  }
}

// Users sharing a TM at level 3: distinct numbers, stamps seen by the
// others, TUs naming their own users, a killed user's stamp until the
// others are logged off.
TEST_F(TMProcesses, UsersShareATM)
{
  po_Create(u"anna", {"su"})->vv_Close();
  ASSERT_EQ(sn_Error(), 0u);
  CT_Actor o_Ben(o_Path("tm"), u"ben"), o_Carl(o_Path("tm"), u"carl");
  // Both open at once.
  o_Ben.v_Send('o');
  o_Carl.v_Send('o');
  ASSERT_EQ(o_Ben.c_Receive(), 'k');
  ASSERT_EQ(o_Carl.c_Receive(), 'k');
  const std::set<char> o_Numbers = {o_Ben.c_Ask('n'), o_Carl.c_Ask('n')};
  EXPECT_EQ(o_Numbers, (std::set<char>{2, 3}));
  {
    auto po = po_New(u"dora");
    po->v_ReadUserList();
    EXPECT_EQ(po->pco_GetUsers()->n_GetCount(), 3u);
    EXPECT_NE(po->pco_GetUsers()->n_Get(u"ben"), 0u);
    EXPECT_NE(po->pco_GetUsers()->n_Get(u"carl"), 0u);
    EXPECT_TRUE(po->b_IsUsedByOthers());
  }
  // Each sees the other until he closes.
  EXPECT_EQ(o_Ben.c_Ask('u'), '1');
  EXPECT_EQ(o_Carl.c_Ask('c'), 'k');
  EXPECT_EQ(o_Ben.c_Ask('u'), '0');
  EXPECT_EQ(o_Carl.c_Ask('o'), 'k');

  // Both add TUs at once, each under a change user new to the TM.
  o_Ben.v_Send('a');
  o_Carl.v_Send('a');
  EXPECT_EQ(o_Ben.c_Receive(), 'k');
  EXPECT_EQ(o_Carl.c_Receive(), 'k');
  {
    auto po = po_Open(u"dora", 2, "");
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_EQ(po->n_GetTUCount(), 6u);
    CT_TURecord o(po.get());
    CT_Buffer o_Bytes;
    unsigned n_Seen = 0;
    po->vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
    for (unsigned n_Id = po->pco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
         n_Id = po->pco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0))
    {
      o.vv_SetRecord(&o_Bytes);
      const std::string o_Source(o.pc_GetSourceSegment());
      CT_UString o_User;
      EXPECT_TRUE(o.b_GetUser(&o_User));
      const std::string o_Narrow = CT_WinFile::so_ToUtf8(o_User.o_GetText());
      const std::string o_Author = o_Source.substr(o_Source.rfind(' ') + 1, o_Source.size() - o_Source.rfind(' ') - 2);
      EXPECT_EQ(o_Narrow, o_Author + "-import") << o_Source;
      ++n_Seen;
    }
    po->vv_Unlock(0, 0);
    EXPECT_EQ(n_Seen, 6u);
    EXPECT_EQ(po->pco_GetUsers()->n_GetCount(), 6u);
    EXPECT_EQ(sn_Error(), 0u);
  }

  // Killed while logged on: his stamp stays until the others are logged off,
  // and the survivor can then hold the TM alone.
  o_Ben.v_Kill();
  EXPECT_EQ(o_Carl.c_Ask('u'), '1');
  EXPECT_EQ(o_Carl.c_Ask('l'), 'k');
  EXPECT_EQ(o_Carl.c_Ask('u'), '0');
  EXPECT_EQ(o_Carl.c_Ask('c'), 'k');
  EXPECT_EQ(o_Carl.c_Ask('x'), 'k');
  EXPECT_EQ(o_Carl.c_Ask('c'), 'k');
}

// A data file without write bits grants level 1 to any password, and the
// reader writes nothing.
TEST_F(TMProcesses, ReadOnlyDataFileGrantsLevelOne)
{
  po_Create(u"anna")->vv_Close();
  ASSERT_EQ(::system(("chmod a-w '" + o_DataFile() + "'").c_str()), 0);
  const auto o_Before = o_Files();
  auto po = po_Open(u"ben", 1, "anything");
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->i_GetGrantedLevel(), 1);
  po->vv_Close();
  auto po_Write = po_Open(u"ben", 2, "");
  EXPECT_EQ(sn_Error(), 50000u);
  so_Errors.v_ClearError();
  EXPECT_EQ(o_Files(), o_Before);
}
