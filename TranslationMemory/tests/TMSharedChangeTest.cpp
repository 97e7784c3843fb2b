// A TM open in one process all along while other processes change it in
// ways its own tables cannot follow: units deleted and the TM reorganised
// (the units numbered anew), a reorganisation killed between its commit and
// its switch, the files put back from a copy. The open TM's answers must be
// those a fresh process gives, and a pair it stores must stay in the TM.
// The soak test at the end mixes all of it with kills of the writer.
#include "TMCommands.h"
#include "TMFileTestSupport.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/tests/KillHarness.h"
#include "TranslationMemory/TUMatch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>

#include <poll.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;
using tm_commands::so_Target;
using tm_commands::sv_SetPlain;

// One line of the protocol between the test and a TM process.
struct st_Line
{
  char ac[512] = {};
};

st_Line so_Line(const std::string& o)
{
  st_Line so;
  std::strncpy(so.ac, o.c_str(), sizeof so.ac - 1);
  return so;
}

std::string so_Sentence(unsigned n)
{
  static const char* const saqccz_Words[] = {"open",  "close", "the",  "file",     "window", "folder",
                                             "print", "page",  "save", "document", "copy",   "selected",
                                             "text",  "into",  "new",  "tab"};
  std::string o = "Please";
  for (unsigned i = 0; i < 7; ++i)
    o += std::string(" ") + saqccz_Words[(n * 7 + i * (n % 5 + 3)) % 16];
  return o + " item" + std::to_string(n) + ".";
}

// The record's target as text ("" without one).
std::string so_TargetOf(const CT_TURecord* pcco)
{
  const char* pcc = pcco->pc_GetTargetSegment();
  return pcc ? pcc : "";
}

// The sentence with a word more: a fuzzy match of it, not an exact one.
std::string so_Edited(unsigned n)
{
  std::string o = so_Sentence(n);
  return o.insert(o.find(' '), " now");
}

// A process with a TM object of its own, serving one command a line
// (TMCommands.h), "quit" ending it. With pf_Hook, the reorganisation
// marker's step hook is set in the process.
class CT_TMProcess
{
public:
  explicit CT_TMProcess(const std::string& o_Path, CT_ReorganizeMarker::pf_StepHook pf_Hook = nullptr)
  {
    int ah_In[2];
    EXPECT_EQ(::pipe(ah_In), 0);
    m_po_Child = std::make_unique<kill_test::CT_KillChild>([&](kill_test::CT_Reporter& o_Answers) {
      ::close(ah_In[1]);
      CT_ReorganizeMarker::TESTING_ONLY_sv_SetStepHook(pf_Hook);
      sv_Serve(o_Path, ah_In[0], o_Answers);
    });
    ::close(ah_In[0]);
    m_h_To = ah_In[1];
  }
  ~CT_TMProcess()
  {
    if (!m_b_Gone)
      v_Send("quit");
    m_po_Child->so_Wait();
    ::close(m_h_To);
  }
  CT_TMProcess(const CT_TMProcess&) = delete;
  CT_TMProcess& operator=(const CT_TMProcess&) = delete;

  void v_Send(const std::string& o)
  {
    const st_Line so = so_Line(o);
    m_b_Gone = m_b_Gone || ::write(m_h_To, &so, sizeof so) != static_cast<ssize_t>(sizeof so);
  }
  // The answer; "gone" when the process ended first.
  std::string o_Receive()
  {
    st_Line so;
    if (!m_po_Child->b_Receive(&so))
    {
      m_b_Gone = true;
      return "gone";
    }
    return so.ac;
  }
  std::string o_Ask(const std::string& o)
  {
    v_Send(o);
    return o_Receive();
  }
  kill_test::CT_KillChild& ro_Child() { return *m_po_Child; }
  void v_Kill()
  {
    m_po_Child->v_Kill();
    m_po_Child->so_Wait();
    m_b_Gone = true;
  }

  // What a fresh process answers to the command on the TM opened at level 2.
  static std::string so_Fresh(const std::string& o_Path, const std::string& o_Command)
  {
    CT_TMProcess o(o_Path);
    const std::string o_Open = o.o_Ask("open 2");
    return o_Open != "ok" ? o_Open : o.o_Ask(o_Command);
  }

private:
  static void sv_Serve(const std::string& o_Path, int h_In, const kill_test::CT_Reporter& o_Answers)
  {
    // Real waits: a fake clock would give up a lock another process holds
    // for a few real milliseconds.
    CT_Clock::spco_SetClock(nullptr);
    const CT_WinFile o_Name(o_Path.c_str());
    // One user for all: a logon then rewrites the user's stamps where they
    // lie, so the data file grows by the writers' changes alone.
    const CT_UString o_User(u"anna");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    st_Line so;
    while (::read(h_In, &so, sizeof so) == static_cast<ssize_t>(sizeof so))
    {
      const std::string o_Line(so.ac);
      if (o_Line == "quit")
        break;
      if (!o_Answers.b_Send(so_Line(tm_commands::so_Run(&o_TM, o_Line))))
        break;
    }
    o_TM.vv_Close();
    so_Errors.v_ClearError();
  }

  std::unique_ptr<kill_test::CT_KillChild> m_po_Child;
  int m_h_To = -1;
  bool m_b_Gone = false;
};
}  // namespace

class TMSharedChange : public TMFileTest
{
protected:
  // A TM of n_Units units, sentence n with target version 1.
  void v_MakeTM(unsigned n_Units)
  {
    auto po = po_Create(u"anna");
    for (unsigned n = 1; n <= n_Units && !so_Errors.b_IsPending(); ++n)
    {
      CT_TURecord o(po.get());
      sv_SetPlain(&o, so_Sentence(n), po->pcso_GetSetup()->so_Source);
      sv_SetPlain(&o, so_Target(n, 1), *po->pcso_GetCurrentTarget());
      po->vv_AddRecord(&o);
    }
    po->vv_Close();
    ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
  }
  std::string o_Fresh(const std::string& o_Command) const { return CT_TMProcess::so_Fresh(o_Path("tm"), o_Command); }
  // The reader's answers to the lookups of the units equal a fresh
  // process's; the number of them that differ.
  unsigned n_Differ(CT_TMProcess* pco_Reader, const std::vector<std::string>& ao_Commands)
  {
    unsigned n = 0;
    for (const std::string& o : ao_Commands)
    {
      const std::string o_Fresh = this->o_Fresh(o), o_Reader = pco_Reader->o_Ask(o);
      EXPECT_EQ(o_Reader, o_Fresh) << o;
      n += o_Reader != o_Fresh;
    }
    return n;
  }
};

// Units deleted and the TM reorganised by another process (the rows and
// records numbered anew), while a reader has it open: its lookups, exact
// and fuzzy, answer as a fresh process's do; so after an import that only
// adds.
TEST_F(TMSharedChange, ReaderFollowsAReorganisation)
{
  v_MakeTM(40);
  CT_TMProcess o_Reader(o_Path("tm"));
  ASSERT_EQ(o_Reader.o_Ask("open 3"), "ok");
  std::vector<std::string> ao_Lookups;
  for (unsigned n = 15; n <= 40; n += 5)
  {
    ao_Lookups.push_back("fuzzy " + so_Edited(n));
    ao_Lookups.push_back("exact " + so_Sentence(n));
  }
  EXPECT_EQ(n_Differ(&o_Reader, ao_Lookups), 0u) << "before";
  const struct
  {
    const char* qccz_Case;
    std::vector<std::string> ao_Steps;
  } aso[] = {
    {"delete and reorganise", {"open 4", "delete 1 12", "reorganise", "close"}},
    {"delete, store and reorganise", {"open 4", "delete 13 14", "store Another sentence.|Ein Satz.", "reorganise"}},
    {"reorganise again", {"open 4", "reorganise", "close"}},
  };
  for (const auto& so : aso)
  {
    {
      CT_TMProcess o_Writer(o_Path("tm"));
      for (const std::string& o_Step : so.ao_Steps)
        ASSERT_EQ(o_Writer.o_Ask(o_Step), "ok") << so.qccz_Case << ": " << o_Step;
    }
    EXPECT_EQ(n_Differ(&o_Reader, ao_Lookups), 0u) << so.qccz_Case;
    // The reader stores, and a fresh process finds the pair.
    const std::string o_Pair = std::string("store Stored after ") + so.qccz_Case + ".|Gespeichert.";
    ASSERT_EQ(o_Reader.o_Ask(o_Pair), "ok") << so.qccz_Case;
    EXPECT_EQ(o_Fresh(std::string("exact Stored after ") + so.qccz_Case + "."), "1 100:Gespeichert.") << so.qccz_Case;
  }
  // The reader still has the TM, on its new files, in use: making it anew
  // is refused.
  CT_TMProcess o_Writer(o_Path("tm"));
  ASSERT_EQ(o_Writer.o_Ask("salvage " + o_Path("salvage.tmx")), "ok");
  EXPECT_EQ(o_Writer.o_Ask("recreate " + o_Path("salvage.tmx")), "error 31001");
  EXPECT_EQ(o_Fresh("exact Stored after reorganise again."), "1 100:Gespeichert.");
}

// Hits found before another process deleted units and reorganised (the
// records numbered anew) are refused when a record is read by them (31011),
// never read as another unit; a find made again reads the right one. As
// the link's lookup does: the find, then the best hit's record read under
// a lock of its own.
TEST_F(TMSharedChange, HitsFoundBeforeAnotherProcessReorganisedAreRefused)
{
  for (const bool b_Exact : {true, false})
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    v_MakeTM(30);
    auto po = po_Open(u"anna", 3, "");
    ASSERT_FALSE(so_Errors.b_IsPending()) << so_Errors.n_GetErrorCode();
    const std::string o_Query = b_Exact ? so_Sentence(20) : so_Edited(20);
    CT_TUMatch o_Match(new CT_TURecord(po.get()), new CT_TURecord(po.get()));
    sv_SetPlain(o_Match.pco_GetDocument(), o_Query, po->pcso_GetSetup()->so_Source);
    CT_MatrixHits o_Hits(30);
    const auto n_Find = [&] {
      return b_Exact ? po->n_FindExact(&o_Match, &o_Hits, 70, 5) : po->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
    };
    ASSERT_GE(n_Find(), 1u) << b_Exact;
    {
      CT_TMProcess o_Writer(o_Path("tm"));
      for (const char* qccz_Step : {"open 4", "delete 1 10", "reorganise", "close"})
        ASSERT_EQ(o_Writer.o_Ask(qccz_Step), "ok") << b_Exact << ": " << qccz_Step;
    }
    po->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, 1);
    EXPECT_EQ(so_Errors.n_GetErrorCode(), CT_DatabaseError::sn_HitsStale)
      << b_Exact << ": read " << so_TargetOf(o_Match.pco_GetFound());
    so_Errors.v_ClearError();
    ASSERT_GE(n_Find(), 1u) << b_Exact;
    po->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, 1);
    ASSERT_FALSE(so_Errors.b_IsPending()) << b_Exact << ": " << so_Errors.n_GetErrorCode();
    EXPECT_STREQ(o_Match.pco_GetFound()->pc_GetTargetSegment(), so_Target(20, 1).c_str()) << b_Exact;
    po->vv_Close();
  }
}

namespace
{
// The step at which the writer of the next test dies, and how many times
// it passes the step first.
const char* sqccz_DieAt = "";
unsigned sn_PassesLeft = 0;

bool sb_DieAtStep(const char* qccz_Step)
{
  if (std::string_view(qccz_Step) == sqccz_DieAt && sn_PassesLeft-- == 0)
    kill_test::sv_DieHere();
  return true;
}
}  // namespace

// A reorganisation killed after its commit, at each step of its switch:
// the reader open all along stores a pair, which a fresh process then
// finds, and the reader's lookups answer as a fresh process's do.
TEST_F(TMSharedChange, StoreAfterAStoppedSwitchStays)
{
  const struct
  {
    const char* qccz_Step;
    unsigned n_Passes;
  } aso[] = {
    {"rename file", 0},    // committed, nothing switched
    {"rename file", 2},    // three files switched of five
    {"remove marker", 0},  // every file switched, the marker left
  };
  for (const auto& so : aso)
  {
    const std::string o_Case = std::string(so.qccz_Step) + " after " + std::to_string(so.n_Passes);
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    v_MakeTM(30);
    CT_TMProcess o_Reader(o_Path("tm"));
    ASSERT_EQ(o_Reader.o_Ask("open 3"), "ok") << o_Case;
    sqccz_DieAt = so.qccz_Step;
    sn_PassesLeft = so.n_Passes;
    {
      CT_TMProcess o_Writer(o_Path("tm"), sb_DieAtStep);
      ASSERT_EQ(o_Writer.o_Ask("open 4"), "ok") << o_Case;
      ASSERT_EQ(o_Writer.o_Ask("delete 1 10"), "ok") << o_Case;
      EXPECT_EQ(o_Writer.o_Ask("reorganise"), "gone") << o_Case;
      EXPECT_TRUE(o_Writer.ro_Child().so_Wait().b_Killed) << o_Case;
    }
    ASSERT_TRUE(CT_ReorganizeMarker::sb_IsMarked(CT_ReorganizeMarker::so_MarkerPath(CT_UString(o_Path16("tm")))))
      << o_Case;
    EXPECT_EQ(o_Reader.o_Ask("store Stored beside a stopped switch.|Neben einem Wechsel."), "ok") << o_Case;
    EXPECT_EQ(o_Fresh("exact Stored beside a stopped switch."), "1 100:Neben einem Wechsel.") << o_Case;
    EXPECT_EQ(n_Differ(&o_Reader, {"exact " + so_Sentence(5), "fuzzy " + so_Edited(5), "exact " + so_Sentence(20),
                                   "fuzzy " + so_Edited(20), "exact Stored beside a stopped switch."}),
              0u)
      << o_Case;
  }
}

// The TM's files put back from a copy while a reader has it open: the
// reader answers from the files as they are, never from what it read
// before, also when the TM was then changed to the same counter and log
// end as the reader last saw, or past them.
TEST_F(TMSharedChange, ReaderFollowsFilesPutBack)
{
  const struct
  {
    const char* qccz_Case;
    std::vector<std::string> ao_After;  // the writer's steps once the copy is back
    unsigned n_Version;                 // the targets then
  } aso[] = {
    {"put back", {}, 1},
    {"put back and changed alike", {"open 4", "update 1 20 3"}, 3},
    {"put back and changed more", {"open 4", "update 1 20 3", "update 1 20 4"}, 4},
  };
  for (const auto& so : aso)
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    v_MakeTM(20);
    std::vector<std::string> ao_Lookups;
    for (unsigned n = 2; n <= 20; n += 6)
    {
      ao_Lookups.push_back("exact " + so_Sentence(n));
      ao_Lookups.push_back("fuzzy " + so_Edited(n));
    }
    CT_TMProcess o_Reader(o_Path("tm"));
    ASSERT_EQ(o_Reader.o_Ask("open 3"), "ok") << so.qccz_Case;
    EXPECT_EQ(n_Differ(&o_Reader, ao_Lookups), 0u) << so.qccz_Case;
    // The copy, then a change the reader sees.
    const std::filesystem::path o_Copy = m_o_Folder / "copy";
    std::filesystem::create_directory(o_Copy);
    for (const char* qccz_Extension : CT_ReorganizeMarker::sapcc_Extensions)
      std::filesystem::copy_file(o_Path(std::string("tm.") + qccz_Extension),
                                 o_Copy / (std::string("tm.") + qccz_Extension));
    {
      CT_TMProcess o_Writer(o_Path("tm"));
      ASSERT_EQ(o_Writer.o_Ask("open 4"), "ok");
      ASSERT_EQ(o_Writer.o_Ask("update 1 20 2"), "ok");
    }
    EXPECT_EQ(o_Reader.o_Ask("exact " + so_Sentence(8)), "1 100:" + so_Target(8, 2)) << so.qccz_Case;
    EXPECT_EQ(n_Differ(&o_Reader, ao_Lookups), 0u) << so.qccz_Case;
    // The copy put back over the files (the same files, rewritten).
    for (const char* qccz_Extension : CT_ReorganizeMarker::sapcc_Extensions)
      std::filesystem::copy_file(o_Copy / (std::string("tm.") + qccz_Extension),
                                 o_Path(std::string("tm.") + qccz_Extension),
                                 std::filesystem::copy_options::overwrite_existing);
    if (!so.ao_After.empty())
    {
      CT_TMProcess o_Writer(o_Path("tm"));
      for (const std::string& o_Step : so.ao_After)
        ASSERT_EQ(o_Writer.o_Ask(o_Step), "ok") << so.qccz_Case << ": " << o_Step;
    }
    EXPECT_EQ(o_Reader.o_Ask("exact " + so_Sentence(8)), "1 100:" + so_Target(8, so.n_Version)) << so.qccz_Case;
    EXPECT_EQ(n_Differ(&o_Reader, ao_Lookups), 0u) << so.qccz_Case;
  }
}

// The soak: a reader open all along looks up and stores in a loop while
// another process imports, deletes, changes, reorganises, salvages and
// makes the TM anew, killed at random moments. After each round every
// answer of the reader equals a fresh process's (or is a refusal), and at
// the end every pair the reader stored is in a fresh process's export.
// QLX_SOAK_SECONDS sets the length (30 s by default).
TEST_F(TMSharedChange, SoakWithAKilledWriter)
{
  const char* qccz_Seconds = std::getenv("QLX_SOAK_SECONDS");
  const auto o_Length = std::chrono::seconds(qccz_Seconds ? std::atoi(qccz_Seconds) : 30);
  const char* qccz_Seed = std::getenv("QLX_SOAK_SEED");
  std::mt19937 o_Random(qccz_Seed ? static_cast<unsigned>(std::atoi(qccz_Seed)) : 7u);
  const auto n_Below = [&](unsigned n) { return static_cast<unsigned>(o_Random() % n); };
  constexpr unsigned sn_Units = 60;
  v_MakeTM(sn_Units);
  CT_TMProcess o_Reader(o_Path("tm"));
  ASSERT_EQ(o_Reader.o_Ask("open 3"), "ok");
  std::vector<std::string> ao_Stored;  // the sources the reader stored
  unsigned n_Rounds = 0, n_Kills = 0, n_Compared = 0, n_Refused = 0, n_Imports = 0, n_WriterRefused = 0;
  const auto o_End = std::chrono::steady_clock::now() + o_Length;
  while (std::chrono::steady_clock::now() < o_End)
  {
    ++n_Rounds;
    // The writer's round: one change, each a fresh process.
    std::vector<std::string> ao_Steps = {"open 4"};
    switch (n_Below(6))
    {
    case 0:
    {
      const std::string o_File = o_Path("import" + std::to_string(n_Rounds) + ".tsv");
      std::ofstream o_Out(o_File);
      for (unsigned k = 1; k <= 40; ++k)
        o_Out << "Imported sentence " << k << " of round " << n_Rounds << " item" << (1000 + n_Rounds * 100 + k)
              << ".\tImportiert " << k << " in Runde " << n_Rounds << ".\n";
      ao_Steps.push_back("import " + o_File);
      ++n_Imports;
      break;
    }
    case 1:
    {
      const unsigned n_From = 1 + n_Below(sn_Units);
      ao_Steps.push_back("delete " + std::to_string(n_From) + " " + std::to_string(n_From + n_Below(8)));
      ao_Steps.push_back("reorganise");
      break;
    }
    case 2:
      ao_Steps.push_back("update 1 " + std::to_string(sn_Units) + " " + std::to_string(1 + n_Below(9)));
      break;
    case 3:
      ao_Steps.push_back("reorganise");
      break;
    case 4:
      ao_Steps = {"salvage " + o_Path("salvage.tmx"), "recreate " + o_Path("salvage.tmx")};
      break;
    default:
    {
      const std::string o_Unit = std::to_string(1 + n_Below(sn_Units));
      ao_Steps.push_back("delete " + o_Unit + " " + o_Unit);
    }
    break;
    }
    // The writer lets go of the TM at once: the reader may be waiting.
    ao_Steps.push_back("close");
    const bool b_Kill = n_Below(2) == 0;
    const auto o_KillAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(n_Below(200));
    {
      // Every step is sent at once, so that the writer never holds the TM
      // waiting for the next one while the reader waits for the TM.
      CT_TMProcess o_Writer(o_Path("tm"));
      for (const std::string& o_Step : ao_Steps)
        o_Writer.v_Send(o_Step);
      size_t n_Done = 0;
      while (n_Done < ao_Steps.size())
      {
        // The reader works while the writer does.
        const unsigned n = n_Below(sn_Units) + 1;
        if (n_Below(4) == 0)
        {
          const std::string o_Source = "Stored pair " + std::to_string(ao_Stored.size() + 1) + " by the reader.";
          const std::string o_Answer = o_Reader.o_Ask("store " + o_Source + "|Gespeichert vom Leser.");
          if (o_Answer == "ok")
            ao_Stored.push_back(o_Source);
          else
            ++n_Refused;
        }
        else
          o_Reader.o_Ask(n_Below(2) ? "exact " + so_Sentence(n) : "fuzzy " + so_Edited(n));
        pollfd so_Poll{o_Writer.ro_Child().h_Reports(), POLLIN, 20};
        while (n_Done < ao_Steps.size() && ::poll(&so_Poll, 1, 0) == 1)
        {
          const std::string o_Answer = o_Writer.o_Receive();
          if (o_Answer == "gone")
            n_Done = ao_Steps.size();
          else if (o_Answer != "ok")
          {
            ++n_WriterRefused;  // a refusal (the TM in use, say): the rest goes on
            ++n_Done;
          }
          else
            ++n_Done;
        }
        if (n_Done < ao_Steps.size() && b_Kill && std::chrono::steady_clock::now() >= o_KillAt)
        {
          o_Writer.v_Kill();
          ++n_Kills;
          break;
        }
      }
    }
    // The answers now: the reader's equal a fresh process's, or refuse.
    std::vector<std::string> ao_Lookups;
    for (unsigned k = 0; k < 3; ++k)
    {
      const unsigned n = n_Below(sn_Units) + 1;
      ao_Lookups.push_back("exact " + so_Sentence(n));
      ao_Lookups.push_back("fuzzy " + so_Edited(n));
    }
    if (!ao_Stored.empty())
      ao_Lookups.push_back("exact " + ao_Stored[n_Below(static_cast<unsigned>(ao_Stored.size()))]);
    for (const std::string& o : ao_Lookups)
    {
      const std::string o_Answer = o_Reader.o_Ask(o);
      if (o_Answer.starts_with("error 31001"))
      {
        ++n_Refused;
        continue;
      }
      ++n_Compared;
      ASSERT_EQ(o_Answer, o_Fresh(o)) << "round " << n_Rounds << ": " << o;
    }
  }
  ASSERT_EQ(o_Reader.o_Ask("close"), "ok");
  // Every pair the reader stored is in the TM.
  {
    CT_TMProcess o_Exporter(o_Path("tm"));
    ASSERT_EQ(o_Exporter.o_Ask("open 4"), "ok");
    ASSERT_EQ(o_Exporter.o_Ask("export " + o_Path("final.tmx")), "ok");
  }
  const std::string o_Export = so_ReadFile(o_Path("final.tmx"));
  unsigned n_Missing = 0;
  for (const std::string& o_Source : ao_Stored)
    if (o_Export.find(o_Source) == std::string::npos)
    {
      ADD_FAILURE() << "missing from the export: " << o_Source;
      ++n_Missing;
    }
  std::printf("soak: %u rounds, %u writers killed, %u refused, %u imports; reader stored %zu pairs, %u missing; "
              "%u answers compared, %u refusals\n",
              n_Rounds, n_Kills, n_WriterRefused, n_Imports, ao_Stored.size(), n_Missing, n_Compared, n_Refused);
}
