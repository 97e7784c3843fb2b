// A TM open in one process all along while other processes change it in
// ways its own tables cannot follow: units deleted and the TM reorganised
// (the units numbered anew), a reorganisation killed between its commit and
// its switch, the files put back from a copy. The open TM's answers must be
// those a fresh process gives, and a pair it stores must stay in the TM.
// The soak test at the end mixes all of it with kills of the writer.
#include "TMFileTestSupport.h"

#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/tests/KillHarness.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TUMatch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>

#include <unistd.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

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

// The sentence with a word more: a fuzzy match of it, not an exact one.
std::string so_Edited(unsigned n)
{
  std::string o = so_Sentence(n);
  return o.insert(o.find(' '), " now");
}

std::string so_Target(unsigned n, unsigned n_Version)
{
  return "Bitte Eintrag " + std::to_string(n) + " Fassung " + std::to_string(n_Version) + ".";
}

void sv_SetPlain(CT_TURecord* pco, const std::string& o, const st_TMLanguage& rso)
{
  CT_CString o_Stored;
  CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o),
                                         CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o_Stored);
  pco->v_SetSegment(o_Stored.qccz_GetString(), rso.n_Primary, rso.n_Sub, true);
}

std::string so_TakeError()
{
  const std::string o = "error " + std::to_string(so_Errors.n_GetErrorCode());
  so_Errors.v_ClearError();
  return o;
}

// A process with a TM object of its own, serving one command a line:
//   open L            opens at level L (empty password)
//   close
//   exact S, fuzzy S  looks S up (minimum 70, at most 5 hits): the hit
//                     count, then "score:target" of each hit, sorted
//   store S|T         adds the pair
//   delete A B        deletes the units with ids A to B that are there
//   reorganise        rebuilds the TM (open at level 4 or above)
//   salvage F         writes every readable unit into the TMX file F
//   recreate F        makes the TM anew and imports the TMX file F
//   import F          imports the TMX file F
//   export F          exports the TM into the TMX file F
// Each answers "ok" (or the lookup's answer) or "error <code>". With
// pf_Hook, the reorganisation marker's step hook is set in the process.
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
  static std::string so_Lookup(CT_TranslationMemory* pco_TM, bool b_Exact, const std::string& o_Query)
  {
    auto* pco_Document = new CT_TURecord(pco_TM);
    sv_SetPlain(pco_Document, o_Query, pco_TM->pcso_GetSetup()->so_Source);
    CT_TUMatch o_Match(pco_Document, new CT_TURecord(pco_TM));
    CT_MatrixHits o_Hits(30);
    const unsigned n =
      b_Exact ? pco_TM->n_FindExact(&o_Match, &o_Hits, 70, 5) : pco_TM->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
    if (so_Errors.b_IsPending())
      return so_TakeError();
    std::vector<std::string> ao;
    for (unsigned i = 1; i <= n; ++i)
    {
      pco_TM->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, i);
      if (so_Errors.b_IsPending())
        return so_TakeError();
      ao.push_back(std::to_string(o_Hits.n_GetScoreAt(i)) + ":" + o_Match.pco_GetFound()->pc_GetTargetSegment());
    }
    std::sort(ao.begin(), ao.end());
    std::string o = std::to_string(n);
    for (const std::string& o_Hit : ao)
      o += " " + o_Hit;
    return o;
  }

  static void sv_Exchange(CT_TranslationMemory* pco_TM, const std::string& o_File, bool b_Import, bool b_Salvage)
  {
    st_TMExchangeSettings so;
    so.i_Format = es_FormatTMX;
    so.o_File = CT_WinFile(o_File.c_str());
    so.i_LargeImport = 1;
    if (b_Import)
      pco_TM->v_Import(&so);
    else
      pco_TM->v_ExportFile(&so, b_Salvage);
  }

  static std::string so_Do(CT_TranslationMemory* pco_TM, const std::string& o_Verb, const std::string& o_Rest)
  {
    if (o_Verb == "open")
    {
      const CT_CString o_Password;
      pco_TM->v_Open(std::atoi(o_Rest.c_str()), &o_Password);
    }
    else if (o_Verb == "close")
      pco_TM->vv_Close();
    else if (o_Verb == "exact" || o_Verb == "fuzzy")
      return so_Lookup(pco_TM, o_Verb == "exact", o_Rest);
    else if (o_Verb == "store")
    {
      const size_t n_Bar = o_Rest.find('|');
      CT_TURecord o(pco_TM);
      sv_SetPlain(&o, o_Rest.substr(0, n_Bar), pco_TM->pcso_GetSetup()->so_Source);
      sv_SetPlain(&o, o_Rest.substr(n_Bar + 1), *pco_TM->pcso_GetCurrentTarget());
      pco_TM->vv_AddRecord(&o);
    }
    else if (o_Verb == "delete")
    {
      unsigned n_From = 0, n_To = 0;
      std::istringstream(o_Rest) >> n_From >> n_To;
      for (unsigned n = n_From; n <= n_To && !so_Errors.b_IsPending(); ++n)
      {
        CT_TURecord o(pco_TM);
        o.vv_Get(n);
        if (so_Errors.b_IsPending())
          so_Errors.v_ClearError();  // not there (any more)
        else
          pco_TM->vv_DeleteRecord(&o);
      }
    }
    else if (o_Verb == "reorganise")
      pco_TM->v_FinishPartialAdds();
    else if (o_Verb == "salvage")
    {
      pco_TM->vv_Close();
      const CT_CString o_Password;
      pco_TM->v_OpenForRepair(CT_TranslationMemory::si_LevelSuperuser, &o_Password);
      if (!so_Errors.b_IsPending())
        sv_Exchange(pco_TM, o_Rest, false, true);
    }
    else if (o_Verb == "recreate")
    {
      pco_TM->vv_Close();
      pco_TM->v_ReadSetupRecord();
      if (!so_Errors.b_IsPending())
        pco_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
      if (!so_Errors.b_IsPending())
        sv_Exchange(pco_TM, o_Rest, true, false);
    }
    else if (o_Verb == "import" || o_Verb == "export")
      sv_Exchange(pco_TM, o_Rest, o_Verb == "import", false);
    return so_Errors.b_IsPending() ? so_TakeError() : "ok";
  }

  static void sv_Serve(const std::string& o_Path, int h_In, const kill_test::CT_Reporter& o_Answers)
  {
    // Real waits: a fake clock would give up a lock another process holds
    // for a few real milliseconds.
    CT_Clock::spco_SetClock(nullptr);
    const CT_WinFile o_Name(o_Path.c_str());
    const CT_UString o_User(u"user" + std::u16string(1, static_cast<char16_t>(u'a' + ::getpid() % 26)));
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    st_Line so;
    while (::read(h_In, &so, sizeof so) == static_cast<ssize_t>(sizeof so))
    {
      const std::string o_Line(so.ac);
      if (o_Line == "quit")
        break;
      const size_t n_Blank = o_Line.find(' ');
      const std::string o_Verb = o_Line.substr(0, n_Blank);
      const std::string o_Rest = n_Blank == std::string::npos ? std::string() : o_Line.substr(n_Blank + 1);
      if (!o_Answers.b_Send(so_Line(so_Do(&o_TM, o_Verb, o_Rest))))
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
}
