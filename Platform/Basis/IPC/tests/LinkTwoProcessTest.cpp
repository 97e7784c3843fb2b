// The link between two processes: the Python module of the macros against
// the program's DDE server, the program's DDE client against a Python
// server, kill -9 on either side, nesting, the atom message and the link
// clipboard. Real time throughout (the peers do not share our clock).
#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/IPC/AtomTable.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/DDEServer.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/IPC/LinkClipboard.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Time/Clock.h"

#include "LinkTestSupport.h"
#include "ScriptServer.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

using link_test::CT_LinkFolderFixture;
using link_test::CT_PythonPeer;
using link_test::CT_ScriptServer;
using link_test::n_TakeError;

namespace
{
std::vector<std::string> ao_Lines(const std::string& o_Text)
{
  std::vector<std::string> ao;
  std::istringstream o_In(o_Text);
  for (std::string o; std::getline(o_In, o);)
    ao.push_back(o);
  return ao;
}

bool b_Serve(const std::function<bool()>& pf_Done, unsigned n_Ms)
{
  return CT_PollLoop::spco_GetInstance()->b_RunUntil(pf_Done, n_Ms);
}
}  // namespace

class LinkTwoProcess : public CT_LinkFolderFixture
{
protected:
  std::string o_Out(const char* qccz_Name) const { return m_o_Runtime + "/" + qccz_Name + ".out"; }

  // Serves until the peer has ended; its output lines.
  std::vector<std::string> ao_RunPeer(CT_PythonPeer& o_Peer, const char* qccz_Out)
  {
    EXPECT_TRUE(o_Peer.b_Started());
    EXPECT_TRUE(b_Serve([&] { return o_Peer.b_Reap(false); }, 30000)) << "the peer did not finish";
    return ao_Lines(link_test::so_ReadAll(o_Out(qccz_Out)));
  }

  // Starts the Python DDE server and waits until it listens.
  std::unique_ptr<CT_PythonPeer> pco_StartPythonServer(const char* qccz_Service)
  {
    auto pco = std::make_unique<CT_PythonPeer>(std::vector<std::string>{"server", qccz_Service}, o_Out("server"));
    const bool b_Up = CT_Clock::sb_WaitUntil(
      [&] {
        std::unique_ptr<qlx_link::CT_LinkConnection> pco_Probe(
          qlx_link::CT_LinkConnection::spco_Connect("dde", qccz_Service));
        CT_ErrorManager::spco_ErrorManager->v_ClearError();
        return pco_Probe != nullptr;
      },
      60000, 20);  // a loaded machine can take long to start Python; a live server answers at once
    EXPECT_TRUE(b_Up) << "the Python server did not start";
    return pco;
  }
};

TEST_F(LinkTwoProcess, ThePythonModuleHoldsAConversationWithTheProgram)
{
  CT_ScriptServer o_Server("Quelix", "cpp");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  CT_PythonPeer o_Peer({"client-script", "QUELIX"}, o_Out("client"));
  EXPECT_EQ(ao_RunPeer(o_Peer, "client"), (std::vector<std::string>{
                                            "initiate-refused error 29000",
                                            "initiate-nodb error 29002",
                                            "request ok cpp:Clear:1",
                                            "request-nack error 0",
                                            "request-nofuzzy error 29003",
                                            "execute ok ",
                                            "execute-refused error 0",
                                            "poke ok ",
                                            "done",
                                          }));
  EXPECT_EQ(o_Server.o_Poked, "Item=value");
  EXPECT_EQ(o_Server.ai_Clients, std::set<int>{o_Peer.i_Pid()}) << "the server knows its client's process";
  b_Serve([&] { return o_Server.an_Terminated.size() == 1; }, 5000);
  EXPECT_EQ(o_Server.an_Terminated.size(), 1u) << "the accepted conversation ended once";
}

TEST_F(LinkTwoProcess, TheProgramsClientHoldsAConversationWithAPythonServer)
{
  const auto pco_Server = pco_StartPythonServer("GLOSSARIA");
  CT_DDEClient o_Client;
  EXPECT_EQ(o_Client.h_DDEInitiate("Glossaria", "refuse"), nullptr);
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoServer);
  EXPECT_EQ(o_Client.h_DDEInitiate("Glossaria", "nodb"), nullptr);
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoDatabase);

  CT_DDEConversation* h = o_Client.h_DDEInitiate("GLOSSARIA", "gl_init");
  ASSERT_NE(h, nullptr);
  CT_Buffer o_Reply;
  ASSERT_TRUE(o_Client.b_DDERequest(h, "gl_target", 5000, &o_Reply));
  EXPECT_EQ(std::string(static_cast<const char*>(o_Reply.pcv_GetData())), "py:gl_target:1");
  EXPECT_EQ(o_Reply.n_GetSize(), 15u) << "a terminator is added to the server's text";
  EXPECT_FALSE(o_Client.b_DDERequest(h, "nack", 5000, &o_Reply));
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_TRUE(o_Client.b_DDEExecute(h, "[ok]", 5000));
  EXPECT_FALSE(o_Client.b_DDEExecute(h, "[no]", 5000));
  const CT_Buffer o_Data("value", 5);
  EXPECT_TRUE(o_Client.b_DDEPoke(h, "Item", &o_Data, 5000));

  // The server answers "slow" after a second: past a 300 ms time-out. Its
  // late answer must not be taken for the next request's.
  const auto o_Start = std::chrono::steady_clock::now();
  EXPECT_FALSE(o_Client.b_DDERequest(h, "slow", 300, &o_Reply));
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - o_Start, std::chrono::milliseconds(900));
  ASSERT_TRUE(o_Client.b_DDERequest(h, "gl_next_entry", 5000, &o_Reply));
  EXPECT_EQ(std::string(static_cast<const char*>(o_Reply.pcv_GetData())), "py:gl_next_entry:1");
  o_Client.v_DDETerminate(h);
}

TEST_F(LinkTwoProcess, AServerKilledMidRequestFailsTheClientAtOnce)
{
  const auto pco_Server = pco_StartPythonServer("GLOSSARIA");
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("GLOSSARIA", "gl_init");
  ASSERT_NE(h, nullptr);
  const auto o_Start = std::chrono::steady_clock::now();
  CT_Buffer o_Reply;
  // The server kills itself with SIGKILL while it handles the request.
  EXPECT_FALSE(o_Client.b_DDERequest(h, "die", 60000, &o_Reply));
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - o_Start, std::chrono::seconds(10)) << "not the whole time-out";
  // Its endpoint is dead now: a new initiate says nobody serves it.
  EXPECT_EQ(o_Client.h_DDEInitiate("GLOSSARIA", "gl_init"), nullptr);
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoServer);
}

TEST_F(LinkTwoProcess, AClientKilledMidConversationEndsItOnTheServer)
{
  CT_ScriptServer o_Server("Quelix", "cpp");
  CT_PythonPeer o_Peer({"die-in-conversation", "Quelix"}, o_Out("client"));
  ao_RunPeer(o_Peer, "client");
  EXPECT_TRUE(b_Serve([&] { return o_Server.an_Terminated.size() == 1; }, 10000));
}

// A server shared by several programs learns when each ended: one killed
// while watched, one that had ended before it was watched.
TEST_F(LinkTwoProcess, AWatchedProcessIsReportedGoneHoweverItEnded)
{
  CT_PythonPeer o_Peer({"server", "Watched"}, o_Out("watched"));
  ASSERT_TRUE(o_Peer.b_Started());
  bool b_Gone = false;
  ASSERT_TRUE(qlx_link::b_WatchProcess(o_Peer.i_Pid(), [&] { b_Gone = true; }));
  EXPECT_FALSE(b_Serve([&] { return b_Gone; }, 200)) << "not while it runs";
  kill(o_Peer.i_Pid(), SIGKILL);
  EXPECT_TRUE(b_Serve([&] { return b_Gone; }, 10000));
  ASSERT_TRUE(o_Peer.b_Reap(true));
  b_Gone = false;
  EXPECT_TRUE(qlx_link::b_WatchProcess(o_Peer.i_Pid(), [&] { b_Gone = true; }));
  EXPECT_TRUE(b_Gone) << "at once";
  EXPECT_FALSE(qlx_link::b_WatchProcess(0, [] {}));
}

// A handler that pumps while it runs (as a long command does) receives a
// second client's request nested, and refuses it because it is busy.
TEST_F(LinkTwoProcess, ARequestArrivingWhileAHandlerPumpsIsNestedAndRefused)
{
  CT_ScriptServer o_Server("Quelix", "cpp");
  bool b_Busy = false;
  std::vector<std::string> ao_Order;
  std::optional<CT_PythonPeer> o_Second;
  o_Server.pf_OnRequest = [&](uint32_t, const std::string& o_Item) {
    ao_Order.push_back((b_Busy ? "nested " : "") + o_Item);
    if (b_Busy)
      return false;  // "previous request not yet finished"
    if (o_Item != "Search#1")
      return true;
    b_Busy = true;
    o_Second.emplace(std::vector<std::string>{"request", "Quelix", "203#Word9#English", "Clear"}, o_Out("second"));
    // The command pumps until the second client has had its answer.
    b_Serve([&] { return o_Second->b_Reap(false); }, 30000);
    b_Busy = false;
    return true;
  };
  CT_PythonPeer o_First({"request", "Quelix", "203#Word9#English", "Search#1", "60"}, o_Out("first"));
  EXPECT_EQ(ao_RunPeer(o_First, "first"), (std::vector<std::string>{"data cpp:Search#1:1"}));
  ASSERT_TRUE(o_Second.has_value());
  EXPECT_EQ(ao_Lines(link_test::so_ReadAll(o_Out("second"))), (std::vector<std::string>{"error 0"}));
  EXPECT_EQ(ao_Order, (std::vector<std::string>{"Search#1", "nested Clear"}));
}

TEST_F(LinkTwoProcess, TheAtomMessageCarriesTextBothWays)
{
  CT_AtomMessageServer o_Window("Quelix2Class", [](uint32_t, uint16_t n_Atom) -> int32_t {
    std::string o_Text;
    CT_AtomTable::sb_GetName(n_Atom, &o_Text);
    if (o_Text.find("GetTerm") == std::string::npos)
      return -1;
    CT_AtomTable::sn_Delete(n_Atom);
    return CT_AtomTable::sn_Add(("term of " + o_Text).c_str());
  });
  CT_PythonPeer o_Term({"atom", "Quelix2Class", "203#Word7#English#GetTerm#1"}, o_Out("term"));
  const std::vector<std::string> ao_Term = ao_RunPeer(o_Term, "term");
  ASSERT_EQ(ao_Term.size(), 1u);
  EXPECT_NE(ao_Term[0].find("text term of 203#Word7#English#GetTerm#1"), std::string::npos) << ao_Term[0];
  CT_PythonPeer o_Plain({"atom", "Quelix2Class", "203#Word7#English#Clear#0"}, o_Out("plain"));
  EXPECT_EQ(ao_RunPeer(o_Plain, "plain"), (std::vector<std::string>{"result -1 none "}));
  EXPECT_EQ(CT_AtomTable::sn_Find("term of 203#Word7#English#GetTerm#1"), 0);
  EXPECT_EQ(CT_AtomTable::sn_Find("203#Word7#English#GetTerm#1"), 0);
}

TEST_F(LinkTwoProcess, TheLinkClipboardCarriesExactBytesBetweenProcesses)
{
  const uint32_t n_Rtf = CT_Clipboard::sn_RegisterFormat("Rich Text Format");
  CT_LinkClipboard o_Link;
  // Bytes a text codec would change: a lone high byte, CR LF, a NUL inside.
  const std::string o_Rtf("{\\rtf1\\ansi caf\xE9\r\n}\0x", 17);
  const std::string o_Unicode("c\0a\0f\0\xE9\0\0\0", 10);
  auto o_Hex = [](const std::string& o) {
    std::string o_Out;
    char ac[3];
    for (unsigned char c : o)
    {
      std::snprintf(ac, sizeof ac, "%02x", c);
      o_Out += ac;
    }
    return o_Out;
  };
  CT_PythonPeer o_Set({"clipboard-set", o_Hex(o_Rtf), o_Hex(o_Unicode)}, o_Out("set"));
  ao_RunPeer(o_Set, "set");
  CT_Buffer o_Got;
  ASSERT_EQ(o_Link.veo_Get(n_Rtf, &o_Got), CT_ClipboardBackend::et_Ok);
  EXPECT_EQ(std::string(static_cast<const char*>(o_Got.pcv_GetData()), o_Got.n_GetSize()), o_Rtf);
  ASSERT_EQ(o_Link.veo_Get(CF_UNICODETEXT, &o_Got), CT_ClipboardBackend::et_Ok);
  EXPECT_EQ(std::string(static_cast<const char*>(o_Got.pcv_GetData()), o_Got.n_GetSize()), o_Unicode);
  EXPECT_EQ(o_Link.veo_Get(CF_TEXT, &o_Got), CT_ClipboardBackend::et_Missing);

  // The program sets one format: the other process sees it, and only it.
  const CT_Buffer o_Text("plain\0", 6);
  const st_ClipboardItem so_Item{CF_TEXT, &o_Text};
  ASSERT_EQ(o_Link.veo_Set(&so_Item, 1), CT_ClipboardBackend::et_Ok);
  CT_PythonPeer o_GetText({"clipboard-get", "1"}, o_Out("text"));
  EXPECT_EQ(ao_RunPeer(o_GetText, "text"), (std::vector<std::string>{"bytes " + o_Hex(std::string("plain\0", 6))}));
  CT_PythonPeer o_GetRtf({"clipboard-get", "RICH TEXT FORMAT"}, o_Out("rtf"));
  EXPECT_EQ(ao_RunPeer(o_GetRtf, "rtf"), (std::vector<std::string>{"missing"}));
}

// The probe as a new user would try it: an answer with a server, a clear
// message and no stack trace without one.
TEST_F(LinkTwoProcess, TheProbeAnswersOrSaysThatNobodyServes)
{
  const char* qccz_Probe = QLX_LINK_TEST_DIR "/../../../../tools/link-probe/qlx-link";
  {
    CT_PythonPeer o_Probe({"request", "Quelix", "203#Word9#English", "Clear"}, o_Out("none"), qccz_Probe);
    ao_RunPeer(o_Probe, "none");
    EXPECT_EQ(o_Probe.i_ExitCode(), 1);
    const std::string o_Err = link_test::so_ReadAll(o_Out("none") + ".err");
    EXPECT_NE(o_Err.find("no server"), std::string::npos) << o_Err;
    EXPECT_EQ(o_Err.find("Traceback"), std::string::npos) << o_Err;
  }
  CT_ScriptServer o_Server("Quelix", "cpp");
  CT_PythonPeer o_Probe({"request", "Quelix", "203#Word9#English", "Clear"}, o_Out("answer"), qccz_Probe);
  EXPECT_EQ(ao_RunPeer(o_Probe, "answer"), (std::vector<std::string>{"cpp:Clear:1"}));
  EXPECT_EQ(o_Probe.i_ExitCode(), 0);
}

// A server that is ending takes the connection and closes it without
// answering the initiate: the client tries again and meets the program the
// registry names, started anew.
TEST_F(LinkTwoProcess, AnInitiateMeetingAnEndingServerReachesOneStartedAnew)
{
  CT_Registry::sv_SetConfigFolder(m_o_Runtime.c_str());
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, qlx_link::sqccz_ServicesKey, 0, nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_SUCCESS);
  const std::string o_Command = std::string("python3 ") + QLX_LINK_TEST_DIR "/link_peer.py server-once Ending";
  ASSERT_EQ(RegSetValueExA(h_Key, "ENDING", 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Command.c_str()),
                           static_cast<uint32_t>(o_Command.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(h_Key);
  setenv("PYTHONPATH", QLX_LINK_PYTHONPATH, 1);

  // The ending server: listens, takes the client's connection and its
  // initiate, and goes away unanswered (its name with it).
  auto po_Ending = std::make_unique<qlx_link::CT_LinkListener>();
  ASSERT_TRUE(po_Ending->b_Open("dde", "Ending"));
  std::thread o_Ender([&] {
    pollfd so_Wait{po_Ending->i_GetFd(), POLLIN, 0};
    if (poll(&so_Wait, 1, 30000) != 1)
      return;
    std::unique_ptr<qlx_link::CT_LinkConnection> pco(po_Ending->pco_Accept());
    if (pco != nullptr)
    {
      so_Wait = pollfd{pco->i_GetFd(), POLLIN, 0};
      poll(&so_Wait, 1, 30000);
    }
    pco.reset();
    po_Ending.reset();
  });
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Ending", "gl_init");
  o_Ender.join();
  ASSERT_NE(h, nullptr) << "the client gave up on the ending server";
  CT_Buffer o_Reply;
  EXPECT_TRUE(o_Client.b_DDERequest(h, "gl_target", 5000, &o_Reply)) << "the program started anew answers";
  o_Client.v_DDETerminate(h);
  n_TakeError();
  CT_Registry::sv_SetConfigFolder("");
}

// A service the registry names a program for is started by the first
// initiate that finds nobody serving it, and again by one after it ended;
// a program that never comes up is not tried a second time.
TEST_F(LinkTwoProcess, AnInitiateStartsTheRegisteredServerAgainOnlyAfterItCameUp)
{
  CT_Registry::sv_SetConfigFolder(m_o_Runtime.c_str());
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, qlx_link::sqccz_ServicesKey, 0, nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_SUCCESS);
  const std::string o_Command = std::string("python3 ") + QLX_LINK_TEST_DIR "/link_peer.py server-once StandIn";
  ASSERT_EQ(RegSetValueExA(h_Key, "STANDIN", 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Command.c_str()),
                           static_cast<uint32_t>(o_Command.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(h_Key);
  setenv("PYTHONPATH", QLX_LINK_PYTHONPATH, 1);

  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("StandIn", "gl_init");
  ASSERT_NE(h, nullptr) << "started and reached";
  CT_Buffer o_Reply;
  EXPECT_TRUE(o_Client.b_DDERequest(h, "gl_target", 5000, &o_Reply));
  o_Client.v_DDETerminate(h);  // the stand-in ends with its conversation
  std::string o_Path;
  ASSERT_TRUE(qlx_link::b_GetEndpointPath("dde", "StandIn", &o_Path));
  EXPECT_TRUE(CT_Clock::sb_WaitUntil([&] { return !std::filesystem::exists(o_Path); }, 10000, 20));
  h = o_Client.h_DDEInitiate("StandIn", "gl_init");
  ASSERT_NE(h, nullptr) << "started again once it had ended";
  o_Client.v_DDETerminate(h);
  EXPECT_TRUE(CT_Clock::sb_WaitUntil([&] { return !std::filesystem::exists(o_Path); }, 10000, 20));

  // A program that ends at once never listens: after one start and its
  // wait (on a clock that does not really wait) it is left alone.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, qlx_link::sqccz_ServicesKey, 0, nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_SUCCESS);
  const std::string o_Broken = "false";
  ASSERT_EQ(RegSetValueExA(h_Key, "BROKEN", 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Broken.c_str()),
                           static_cast<uint32_t>(o_Broken.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(h_Key);
  CT_FakeClock o_Clock;
  CT_Clock* pco_Old = CT_Clock::spco_SetClock(&o_Clock);
  EXPECT_EQ(o_Client.h_DDEInitiate("Broken", "gl_init"), nullptr);
  const uint64_t n_Waited = o_Clock.n_GetSleptMilliseconds();
  EXPECT_GE(n_Waited, qlx_link::sn_ServerStartMs) << "started and waited for";
  EXPECT_EQ(o_Client.h_DDEInitiate("Broken", "gl_init"), nullptr);
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), n_Waited) << "not started a second time";
  CT_Clock::spco_SetClock(pco_Old);
  n_TakeError();
  CT_Registry::sv_SetConfigFolder("");
}
