// The terminology link against the stand-ins running as programs of their
// own: the term recognition server reached through automation, and the
// terminology program whose failures only a separate process can show.
// Waits run on a fast clock: real processes need real time to answer.
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/TermServerProxy.h"

#include "StandIns/Glossary/GlossaryService.h"

#include "GUI/Shell/tests/TermServerFake.h"

#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/IPC/tests/ProcFiles.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Time/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr const char* sqccz_Glossary = "1\tDrucker\tprinter\t1\t1\t\n"
                                       "1\tPapierstau\tpaper jam\t1\t1\t\n"
                                       "1\tBank\tbank\t1\t1\t\n"
                                       "1\tBank\tbench\t0\t1\t\n"
                                       "1\tTinte\tink\t1\t1\t\n";

// A stand-in program with "ready" on its standard output once it serves.
class CT_StandIn
{
public:
  CT_StandIn(const char* qccz_Program, std::vector<std::string> ao_Args)
  {
    ao_Args.insert(ao_Args.begin(), qccz_Program);
    std::vector<char*> apc;
    for (std::string& o : ao_Args)
      apc.push_back(o.data());
    apc.push_back(nullptr);
    int ai_Pipe[2] = {-1, -1};
    if (pipe(ai_Pipe) != 0)
      return;
    posix_spawn_file_actions_t so_Actions;
    posix_spawn_file_actions_init(&so_Actions);
    posix_spawn_file_actions_adddup2(&so_Actions, ai_Pipe[1], 1);
    posix_spawn_file_actions_addclose(&so_Actions, ai_Pipe[0]);
    m_b_Started = posix_spawn(&m_i_Pid, qccz_Program, &so_Actions, nullptr, apc.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&so_Actions);
    close(ai_Pipe[1]);
    // "ready" within 30 s of real time.
    std::string o_Out;
    pollfd so{ai_Pipe[0], POLLIN, 0};
    while (m_b_Started && o_Out.find("ready") == std::string::npos && poll(&so, 1, 30000) > 0)
    {
      char ac[64];
      const ssize_t n = read(ai_Pipe[0], ac, sizeof ac);
      if (n <= 0)
        break;
      o_Out.append(ac, static_cast<size_t>(n));
    }
    close(ai_Pipe[0]);
    m_b_Ready = o_Out.find("ready") != std::string::npos;
  }
  ~CT_StandIn()
  {
    if (m_b_Started)
    {
      kill(m_i_Pid, SIGKILL);
      waitpid(m_i_Pid, nullptr, 0);
    }
  }
  CT_StandIn(const CT_StandIn&) = delete;
  CT_StandIn& operator=(const CT_StandIn&) = delete;

  bool b_IsReady() const { return m_b_Ready; }
  // True once the program ended by itself within a real minute (a
  // sanitizer build on a loaded machine; a quick end costs no more).
  bool b_EndsSoon()
  {
    for (int i = 0; i < 6000 && m_b_Started; ++i)
    {
      if (waitpid(m_i_Pid, nullptr, WNOHANG) == m_i_Pid)
        m_b_Started = false;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_b_Started;
  }
  void v_Kill()
  {
    kill(m_i_Pid, SIGKILL);
    waitpid(m_i_Pid, nullptr, 0);
    m_b_Started = false;
  }

private:
  pid_t m_i_Pid = 0;
  bool m_b_Started = false;
  bool m_b_Ready = false;
};

uint32_t n_TakeError()
{
  CT_ErrorManager& o = *CT_ErrorManager::spco_ErrorManager;
  const uint32_t n = o.b_IsPending() ? o.n_GetErrorCode() : 0;
  o.v_ClearError();
  return n;
}
}  // namespace

class GlossariaTwoProcess : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The link folder holds the registry and the glossary file too.
    m_o_Runtime.emplace();
    m_o_Folder = m_o_Runtime->o_Path;
    ASSERT_FALSE(m_o_Folder.empty());
    CT_Registry::sv_SetConfigFolder((m_o_Folder + "/config").c_str());
    m_o_File = m_o_Folder + "/glossary.tsv";
    std::ofstream(m_o_File) << sqccz_Glossary;
    ASSERT_TRUE(m_o_Glossary.b_Read(sqccz_Glossary, nullptr));
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_Registry::sv_SetConfigFolder(nullptr);
    m_o_Runtime.reset();
  }

  std::unique_ptr<CT_StandIn> po_Quorvane(std::vector<std::string> ao_Switches)
  {
    ao_Switches.insert(ao_Switches.begin(), {"/Embedding", "--ready", "--glossary", m_o_File});
    auto po = std::make_unique<CT_StandIn>(QUELIX_QUORVANE, ao_Switches);
    EXPECT_TRUE(po->b_IsReady());
    return po;
  }

  CT_FastClock m_o_Clock{10};
  CT_ScopedClock m_o_UseClock{&m_o_Clock};
  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  std::string m_o_Folder, m_o_File;
  CT_Glossary m_o_Glossary;
  std::vector<std::array<int32_t, 3>> m_aai_Posted;
  // For the cases without a recognition server: nothing can be started.
  CT_FakeConnector m_o_NoServer = [] {
    CT_FakeConnector o;
    o.n_UnavailableFor = UINT_MAX;
    o.b_Startable = false;
    return o;
  }();
  CT_AutomationTermConnector m_o_Connector{[this](int32_t w, int16_t m, int32_t r) {
    m_aai_Posted.push_back({w, m, r});
  }};
};

TEST_F(GlossariaTwoProcess, RecognitionRoundTripCancelAndAKilledServer)
{
  auto po_Server = po_Quorvane({});
  CT_GlossaryService o_Service(&m_o_Glossary);
  CT_GlossariaInterface o_Link(nullptr, reinterpret_cast<HWND>(0x77), 0x401, 70, 20, &m_o_Connector);
  ASSERT_EQ(n_TakeError(), 0u);
  ASSERT_TRUE(o_Link.b_HasServer());

  const CT_UString o_Segment(u"Der Drucker meldet Papierstau, die Bank druckt nicht.");
  o_Link.v_RecognizeTermsAsync(&o_Segment);
  EXPECT_EQ(n_TakeError(), 0u);
  ASSERT_EQ(m_aai_Posted.size(), 1u);
  EXPECT_EQ(m_aai_Posted[0], (std::array<int32_t, 3>{0x77, 0x401, 1}));
  EXPECT_TRUE(o_Link.b_FetchResults());
  EXPECT_EQ(n_TakeError(), 0u);
  ASSERT_EQ(o_Link.n_GetTermCount(), 3u);
  const char16_t* aqcuz_Terms[] = {u"Drucker", u"Papierstau", u"Bank"};
  const uint32_t an_Starts[] = {4, 19, 35};
  for (unsigned n = 1; n <= 3; ++n)
  {
    const CT_RecognizedTerm* pcco = o_Link.pcco_GetTerm(n);
    EXPECT_EQ(pcco->o_GetText(), std::u16string_view(aqcuz_Terms[n - 1]));
    uint32_t n_Start = 0;
    pcco->o_Occurrences.v_GetAt(1, &n_Start);
    EXPECT_EQ(n_Start, an_Starts[n - 1]);
    EXPECT_GE(pcco->n_GetEntryCount(), 1u);
    EXPECT_TRUE(pcco->b_HasFilterMatch());
  }
  EXPECT_EQ(o_Link.pcco_GetTerm(3)->n_GetEntryCount(), 2u);
  EXPECT_EQ(o_Link.pcco_GetTerm(3)->pcco_GetEntry(1)->o_FilterFlags.n_GetCount(), 2u);

  // A request cancelled before its result is fetched: the late result is dropped.
  const CT_UString o_Other(u"Tinte");
  o_Link.v_RecognizeTermsAsync(&o_Other);
  o_Link.v_AdvanceRequest();
  EXPECT_FALSE(o_Link.b_FetchResults());
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_EQ(o_Link.n_GetTermCount(), 3u);

  // The server killed: the next call fails at once with 50159.
  po_Server->v_Kill();
  const auto o_Before = std::chrono::steady_clock::now();
  o_Link.v_RecognizeTermsAsync(&o_Segment);
  EXPECT_EQ(n_TakeError(), CT_GlossariaInterface::es_ServerCall);
  EXPECT_FALSE(o_Link.b_FetchResults());
  EXPECT_EQ(n_TakeError(), CT_GlossariaInterface::es_ServerCall);
  EXPECT_LT(std::chrono::steady_clock::now() - o_Before, std::chrono::seconds(5));
}

TEST_F(GlossariaTwoProcess, TheServerEndsWhenItsLastClientGoes)
{
  // The client lets go of the server.
  {
    auto po_Server = po_Quorvane({});
    {
      CT_GlossariaInterface o_Link(nullptr, reinterpret_cast<HWND>(0x77), 0x401, 70, 20, &m_o_Connector);
      ASSERT_TRUE(o_Link.b_HasServer());
    }
    EXPECT_TRUE(po_Server->b_EndsSoon());
  }
  // The client is killed while it holds the server.
  auto po_Server = po_Quorvane({});
  int ai_Held[2] = {-1, -1};
  ASSERT_EQ(pipe(ai_Held), 0);
  const pid_t i_Client = fork();
  ASSERT_GE(i_Client, 0);
  if (i_Client == 0)
  {
    close(ai_Held[0]);
    CT_AutoObject* pco = nullptr;
    CLSID so_Clsid{};
    const std::string_view o_Id = CT_GlossariaInterface::sqccz_ClassId;
    CLSIDFromString(std::u16string(o_Id.begin(), o_Id.end()), &so_Clsid);
    if (GetActiveObject(so_Clsid, &pco) < 0 || write(ai_Held[1], "h", 1) != 1)
      _exit(1);
    pause();
    _exit(0);
  }
  // Killed once it holds the server (the pipe's end, should it fail first).
  close(ai_Held[1]);
  char c_Held = 0;
  EXPECT_EQ(read(ai_Held[0], &c_Held, 1), 1) << "the client did not get the server";
  close(ai_Held[0]);
  kill(i_Client, SIGKILL);
  waitpid(i_Client, nullptr, 0);
  EXPECT_TRUE(po_Server->b_EndsSoon());
}

TEST_F(GlossariaTwoProcess, AProgramStartedOnDemandEndsWithItsStarter)
{
  // The starter is killed: what it started detached ends too.
  auto pf_Served = [] {
    std::unique_ptr<qlx_link::CT_LinkConnection> pco(qlx_link::CT_LinkConnection::spco_Connect("dde", "GLOSSARIA"));
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return pco != nullptr;
  };
  for (const std::string& o_Command :
       {std::string(QUELIX_GLOSSARIA) + " " + m_o_File, std::string(QUELIX_QUORVANE) + " /Embedding"})
  {
    const pid_t i_Starter = fork();
    ASSERT_GE(i_Starter, 0);
    if (i_Starter == 0)
    {
      qlx_link::b_SpawnDetached(o_Command);
      pause();
      _exit(0);
    }
    const bool b_Quorvane = o_Command.find("Quorvane") != std::string::npos;
    auto pf_Up = [&] {
      if (!b_Quorvane)
        return pf_Served();
      // Only the endpoint is looked at: a client's look would hold the
      // server, and its release end it.
      const std::string o_Id(CT_GlossariaInterface::sqccz_ClassId);
      std::string o_Path;
      return qlx_link::b_GetEndpointPath("auto/active", o_Id.c_str(), &o_Path) && std::filesystem::exists(o_Path);
    };
    // Up to a real minute each way: a sanitizer build's start on a loaded
    // machine can take many seconds.
    bool b_Up = false;
    for (int i = 0; i < 6000 && !b_Up; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
      b_Up = pf_Up();
    EXPECT_TRUE(b_Up) << o_Command;
    kill(i_Starter, SIGKILL);
    waitpid(i_Starter, nullptr, 0);
    bool b_Gone = false;
    for (int i = 0; i < 6000 && !b_Gone; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
      b_Gone = !pf_Up();
    EXPECT_TRUE(b_Gone) << o_Command << " outlived its starter";
  }
}

// The terminology program a starter started keeps serving a second
// client that is mid-conversation when the starter ends, and ends after
// that client.
TEST_F(GlossariaTwoProcess, TheTerminologyProgramServesAClientInConversationPastItsStarter)
{
  auto pf_Served = [] {
    std::unique_ptr<qlx_link::CT_LinkConnection> pco(qlx_link::CT_LinkConnection::spco_Connect("dde", "GLOSSARIA"));
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return pco != nullptr;
  };
  const pid_t i_Starter = fork();
  ASSERT_GE(i_Starter, 0);
  if (i_Starter == 0)
  {
    qlx_link::b_SpawnDetached(std::string(QUELIX_GLOSSARIA) + " " + m_o_File);
    pause();
    _exit(0);
  }
  bool b_Up = false;
  for (int i = 0; i < 6000 && !b_Up; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    b_Up = pf_Served();
  ASSERT_TRUE(b_Up);
  // The client opens a conversation, says so, waits for the word and then
  // asks for an item: status 0 when it was answered.
  int ai_Open[2] = {-1, -1}, ai_Go[2] = {-1, -1};
  ASSERT_EQ(pipe(ai_Open), 0);
  ASSERT_EQ(pipe(ai_Go), 0);
  const pid_t i_Client = fork();
  ASSERT_GE(i_Client, 0);
  if (i_Client == 0)
  {
    close(ai_Open[0]);
    close(ai_Go[1]);
    CT_DDEClient o_Client;
    CT_DDEConversation* h = o_Client.h_DDEInitiate("GLOSSARIA", "gl_init");
    char c = 0;
    if (h == nullptr || write(ai_Open[1], "o", 1) != 1 || read(ai_Go[0], &c, 1) != 1)
      _exit(2);
    CT_Buffer o_Reply;
    _exit(o_Client.b_DDERequest(h, "gl_getindexname", 5000, &o_Reply) ? 0 : 1);
  }
  close(ai_Open[1]);
  close(ai_Go[0]);
  char c_Open = 0;
  EXPECT_EQ(read(ai_Open[0], &c_Open, 1), 1) << "the client opened no conversation";
  close(ai_Open[0]);
  kill(i_Starter, SIGKILL);
  waitpid(i_Starter, nullptr, 0);
  // Time for a server that followed its starter alone to end.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(pf_Served()) << "the program ended with its starter, mid-conversation";
  EXPECT_EQ(write(ai_Go[1], "g", 1), 1);
  close(ai_Go[1]);
  int i_Status = 0;
  waitpid(i_Client, &i_Status, 0);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0) << "the client's request was not answered";
  bool b_Gone = false;
  for (int i = 0; i < 6000 && !b_Gone; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    b_Gone = !pf_Served();
  EXPECT_TRUE(b_Gone) << "the program outlived its starter and its last client";
}

// No server running: the link starts the one beside the program (this test
// program's folder holds it) and waits until it serves, on the real clock,
// as a sanitizer build's start on a loaded machine takes many seconds. The
// link's end quits it.
TEST_F(GlossariaTwoProcess, TheServerIsStartedOnDemandAndAwaited)
{
  CT_ScopedClock o_Real(CT_SystemClock::spco_GetInstance());
  ASSERT_TRUE(std::filesystem::exists(CT_GlossariaInterface::so_GetServerPath()));
  CT_GlossariaInterface o_Link(nullptr, reinterpret_cast<HWND>(0x77), 0x401, 70, 20, &m_o_Connector);
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_TRUE(o_Link.b_HasServer());
}

// The detached start cannot tell a missing program from a slow one: the
// connector looks for it first, so the link does not wait for nothing.
TEST_F(GlossariaTwoProcess, TheConnectorStartsNoMissingOrUnrunnableProgram)
{
  EXPECT_FALSE(m_o_Connector.vb_Start(m_o_Folder + "/Quorvane /Embedding"));
  std::ofstream(m_o_Folder + "/Plain") << "#!/bin/sh\n";
  EXPECT_FALSE(m_o_Connector.vb_Start(m_o_Folder + "/Plain /Embedding"));
}

TEST_F(GlossariaTwoProcess, TheServersFailureSwitches)
{
  CT_GlossaryService o_Service(&m_o_Glossary);
  const CT_UString o_Segment(u"Der Drucker");
  {
    auto po_Server = po_Quorvane({"--refuse", "4711"});
    CT_GlossariaInterface o_Link(nullptr, nullptr, 0x401, 70, 20, &m_o_Connector);
    ASSERT_EQ(n_TakeError(), 0u);
    o_Link.v_RecognizeTerms(&o_Segment);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 4711u);
    EXPECT_EQ(std::u16string(CT_ErrorManager::spco_ErrorManager->pso_GetError()->o_Text),
              u"The term recognition server refused the segment");
    n_TakeError();
  }
  for (const char* qccz_Switch : {"--malformed", "--stale"})
  {
    SCOPED_TRACE(qccz_Switch);
    auto po_Server = po_Quorvane({qccz_Switch});
    CT_GlossariaInterface o_Link(nullptr, nullptr, 0x401, 70, 20, &m_o_Connector);
    ASSERT_EQ(n_TakeError(), 0u);
    o_Link.v_RecognizeTermsAsync(&o_Segment);
    EXPECT_FALSE(o_Link.b_FetchResults());
    EXPECT_EQ(n_TakeError(), std::string(qccz_Switch) == "--malformed" ? CT_GlossariaInterface::es_ServerCall : 0u);
    EXPECT_EQ(o_Link.n_GetTermCount(), 0u);
  }
}

TEST_F(GlossariaTwoProcess, AMuteTerminologyProgramTimesOutWithTheDDEClientsCode)
{
  CT_StandIn o_Glossaria(QUELIX_GLOSSARIA, {"--ready", "--mute-after", "1", m_o_File});
  ASSERT_TRUE(o_Glossaria.b_IsReady());
  CT_GlossariaInterface o_Link(nullptr, nullptr, 0x401, 70, 20, &m_o_NoServer);
  n_TakeError();  // no recognition server here
  o_Link.v_Connect();
  ASSERT_EQ(n_TakeError(), 0u);
  const CT_UString o_Term(u"Drucker");
  CT_UString o_Target;
  const uint64_t n_Start = CT_Clock::sn_GetTicks();
  EXPECT_FALSE(o_Link.b_GetTarget(&o_Term, 1, 0, &o_Target));  // the lookup is answered, "gl_target" is not
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);     // kept in place of 50151
  EXPECT_GE(CT_Clock::sn_GetTicks() - n_Start, 5000u);
  o_Link.v_Disconnect();
}

TEST_F(GlossariaTwoProcess, TheTerminologyProgramStartsOnDemandOnceAGlossaryIsNamed)
{
  // The start is awaited on the real clock: the fixture's fast one left a
  // sanitizer build on a loaded machine a second to start in.
  CT_ScopedClock o_Real(CT_SystemClock::spco_GetInstance());
  CT_GlossariaInterface o_Link(nullptr, nullptr, 0x401, 70, 20, &m_o_NoServer);
  n_TakeError();
  CT_GlossariaInterface::sv_RegisterGlossary("");
  ASSERT_EQ(n_TakeError(), 0u);
  o_Link.v_Connect();
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoServer);
  CT_GlossariaInterface::sv_RegisterGlossary("/a path/with a blank");
  EXPECT_EQ(n_TakeError(), 87u);
  // Our own folder is the test program's: the stand-in is built beside it.
  CT_GlossariaInterface::sv_RegisterGlossary(m_o_File);
  ASSERT_EQ(n_TakeError(), 0u);
  o_Link.v_Connect();
  ASSERT_EQ(n_TakeError(), 0u);
  const CT_UString o_Term(u"Drucker");
  CT_UString o_Target;
  EXPECT_TRUE(o_Link.b_GetTarget(&o_Term, 1, 0, &o_Target));
  EXPECT_EQ(o_Target.o_GetText(), u"printer");
  o_Link.v_Disconnect();
  // The started stand-in is detached: end it, found by its glossary file
  // (a path of this test's own).
  for (const auto& o_Entry : std::filesystem::directory_iterator("/proc"))
  {
    const std::string o = link_test::so_ReadProcFile(o_Entry.path() / "cmdline");
    if (o.find("Glossaria") != std::string::npos && o.find(m_o_File) != std::string::npos)
      kill(std::atoi(o_Entry.path().filename().c_str()), SIGKILL);
  }
}
