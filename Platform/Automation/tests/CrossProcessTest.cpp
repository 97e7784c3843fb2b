// Automation across processes: the test starts qlx-auto-probe servers
// through the registry and calls them through proxies.
#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Automation/RemoteObject.h"
#include "Platform/Automation/tests/AutoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn below, so the directly started probe gets this process's environment.
extern char** environ;

namespace
{
// Must equal the class id in the probe's own source. The socket name checked in the active-object
// test spells the same value as text.
constexpr CLSID so_ProbeClsid{0x5a1c0b7e, 0x3d21, 0x4c8f, {0x9e, 0x11, 0x6b, 0x7a, 0x20, 0x41, 0xc3, 0x58}};

// True once the process has ended (reaped here when it is ours).
bool b_Ended(pid_t i_Pid)
{
  // With WNOHANG, waitpid gives 0 while a child still runs and -1 for a process that is not our
  // child or was already reaped. Only the pid itself means "ended just now"; the other answers go
  // on to the checks below.
  if (waitpid(i_Pid, nullptr, WNOHANG) == i_Pid)
    return true;
  // Signal 0 delivers nothing and only asks whether the pid exists.
  if (kill(i_Pid, 0) != 0)
    return true;
  // A zombie still answers signal 0, so its state has to be read from /proc.
  std::ifstream o_Stat("/proc/" + std::to_string(i_Pid) + "/stat");
  std::string o_Line;
  std::getline(o_Stat, o_Line);
  // The program name stands in parentheses and may itself hold spaces or ')', so the last ')' is
  // the anchor. In "77 (a) b) Z 1" the state letter is two characters after it.
  const size_t n_Paren = o_Line.rfind(')');
  // No ')' at all means the stat file could not be read, which happens when the process goes away
  // between the two checks; that counts as ended.
  return n_Paren == std::string::npos || (n_Paren + 2 < o_Line.size() && o_Line[n_Paren + 2] == 'Z');
}

// Waits up to ten seconds for the process to end.
bool b_WaitEnded(pid_t i_Pid)
{
  // Polls instead of blocking in waitpid, because the process need not be a child of this one.
  for (int i = 0; i < 1000; ++i)
  {
    if (b_Ended(i_Pid))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Registers the probe anew before each test, so that creating so_ProbeClsid starts the probe
// program with "/Automation". The tests then work only through the proxy they get back.
class CrossProcess : public CT_PrivateFoldersTest
{
protected:
  void SetUp() override
  {
    CT_PrivateFoldersTest::SetUp();
    // A fatal failure here makes gtest skip the test body, so no test runs against an unregistered
    // class.
    ASSERT_EQ(
      CT_ClassRegistry::shr_RegisterLocalServer(u"Quelix.AutoProbe", so_ProbeClsid, QLX_AUTO_PROBE_U, u"/Automation"),
      S_OK);
  }

  // The caller owns one reference and gives it back with n_Release. A failed create is recorded
  // but does not stop the test, so callers assert that the pointer is not null.
  static CT_AutoObject* spco_Create()
  {
    CT_AutoObject* pco = nullptr;
    EXPECT_EQ(CoCreateInstance(so_ProbeClsid, &pco), S_OK);
    return pco;
  }
  static HRESULT shr_Call(CT_AutoObject* pco, std::u16string_view qcu_Name, uint16_t n_Kind,
                          std::vector<CT_Variant> v_Args, CT_Variant* po_Result = nullptr,
                          st_AutoException* po_Exception = nullptr)
  {
    return hr_CallByName(pco, qcu_Name, n_Kind, std::move(v_Args), po_Result, po_Exception);
  }
};

TEST_F(CrossProcess, TwoCreatesStartTwoProcessesThatEachEndOnTheirFinalRelease)
{
  CT_AutoObject* pco_A = spco_Create();
  CT_AutoObject* pco_B = spco_Create();
  ASSERT_NE(pco_A, nullptr);
  ASSERT_NE(pco_B, nullptr);
  CT_Variant o_PidA;
  CT_Variant o_PidB;
  // The probe's table spells this member "Pid"; asking for "pid" and "PID" also checks that names
  // are matched without regard to case.
  ASSERT_EQ(shr_Call(pco_A, u"pid", DISPATCH_PROPERTYGET, {}, &o_PidA), S_OK);
  ASSERT_EQ(shr_Call(pco_B, u"PID", DISPATCH_PROPERTYGET, {}, &o_PidB), S_OK);
  // Different from each other and from our own pid: the objects share no server, and neither lives
  // in this process.
  EXPECT_NE(o_PidA.n_I4(), o_PidB.n_I4());
  EXPECT_NE(o_PidA.n_I4(), getpid());
  EXPECT_EQ(i_GetServerProcess(pco_A), o_PidA.n_I4());

  // Giving back A must end A's program alone; B still has to answer 2 + 3 = 5 afterwards.
  pco_A->n_Release();
  EXPECT_TRUE(b_WaitEnded(o_PidA.n_I4()));
  CT_Variant o_Sum;
  EXPECT_EQ(shr_Call(pco_B, u"Add", DISPATCH_METHOD, {CT_Variant::so_I4(2), CT_Variant::so_I4(3)}, &o_Sum), S_OK);
  EXPECT_EQ(o_Sum, CT_Variant::so_I4(5));
  EXPECT_FALSE(b_Ended(o_PidB.n_I4()));
  pco_B->n_Release();
  EXPECT_TRUE(b_WaitEnded(o_PidB.n_I4()));
}

// Every kind of member, and the faults, arrive as they would in process.
TEST_F(CrossProcess, CallsCarryValuesFaultsAndObjects)
{
  CT_AutoObject* pco = spco_Create();
  ASSERT_NE(pco, nullptr);
  CT_Variant o_Result;
  // The probe counts a missing second argument as 100, so 5 + 100 = 105. Leaving it out and
  // passing so_Missing must come to the same.
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {CT_Variant::so_I4(5)}, &o_Result), S_OK);
  EXPECT_EQ(o_Result, CT_Variant::so_I4(105)) << "the left-out argument arrives as missing";
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {CT_Variant::so_I4(5), CT_Variant::so_Missing()}, &o_Result), S_OK);
  EXPECT_EQ(o_Result, CT_Variant::so_I4(105));
  // Both parameters are declared VT_I4, so the text "7" and the 16-bit 1 are converted before the
  // member runs: 7 + 1 = 8.
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {CT_Variant::so_Text(u"7"), CT_Variant::so_I2(1)}, &o_Result), S_OK);
  EXPECT_EQ(o_Result, CT_Variant::so_I4(8));
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {CT_Variant::so_Text(u"x")}), DISP_E_TYPEMISMATCH);
  // Only the second parameter is optional, so an empty list is too short.
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
  // The same unknown name gives two codes: member not found when called, unknown name when only
  // looked up.
  EXPECT_EQ(shr_Call(pco, u"NoSuch", DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  DISPID n_Unknown = 0;
  EXPECT_EQ(pco->hr_GetIDOfName(u"NoSuch", &n_Unknown), DISP_E_UNKNOWNNAME);

  // U+1F600 takes a surrogate pair in UTF-16, so this also shows that such pairs survive both
  // directions.
  EXPECT_EQ(shr_Call(pco, u"Name", DISPATCH_PROPERTYPUT, {CT_Variant::so_Text(u"Zoë \U0001F600")}), S_OK);
  EXPECT_EQ(shr_Call(pco, u"name", DISPATCH_PROPERTYGET, {}, &o_Result), S_OK);
  EXPECT_EQ(o_Result, CT_Variant::so_Text(u"Zoë \U0001F600"));

  st_AutoException o_Exception;
  // The call returns only the general DISP_E_EXCEPTION; code, description and help context travel
  // separately in o_Exception.
  EXPECT_EQ(shr_Call(pco, u"Fail", DISPATCH_METHOD, {CT_Variant::so_Text(u"it broke")}, nullptr, &o_Exception),
            DISP_E_EXCEPTION);
  EXPECT_EQ(o_Exception.i_Code, 1234);
  EXPECT_EQ(o_Exception.u_Description, u"it broke");
  EXPECT_EQ(o_Exception.n_HelpContext, 42u);

  CT_Variant o_Target = CT_Variant::so_I4(21);
  EXPECT_EQ(shr_Call(pco, u"Twice", DISPATCH_METHOD, {CT_Variant::so_ByRef(&o_Target)}), S_OK);
  EXPECT_EQ(o_Target, CT_Variant::so_I4(42)) << "a byref argument comes back changed";

  // An object handed out becomes a proxy that can be passed back.
  CT_Variant o_Child;
  ASSERT_EQ(shr_Call(pco, u"Child", DISPATCH_PROPERTYGET, {}, &o_Child), S_OK);
  ASSERT_EQ(o_Child.n_Type(), VT_DISPATCH);
  // The probe casts this argument to its own class to read the name, so "child" can come back only
  // if the proxy is turned into the original object on arrival.
  EXPECT_EQ(shr_Call(pco, u"NameOf", DISPATCH_METHOD, {o_Child}, &o_Result), S_OK);
  EXPECT_EQ(o_Result, CT_Variant::so_Text(u"child"));

  CT_Variant o_Pid;
  // Fetched before the release, as the proxy cannot be asked afterwards.
  ASSERT_EQ(shr_Call(pco, u"Pid", DISPATCH_PROPERTYGET, {}, &o_Pid), S_OK);
  pco->n_Release();
  EXPECT_FALSE(b_Ended(o_Pid.n_I4())) << "the child still holds the program";
  // Drops the last reference into the program, which may end only now.
  o_Child.v_Clear();
  EXPECT_TRUE(b_WaitEnded(o_Pid.n_I4()));
}

// A member that disconnects its own object is answered; the references
// the client held are given back with the disconnect, so the started
// program ends without waiting for the client's release.
TEST_F(CrossProcess, DisconnectedObjectAnswersDisconnectedAndItsProgramEnds)
{
  CT_AutoObject* pco = spco_Create();
  ASSERT_NE(pco, nullptr);
  CT_Variant o_Pid;
  ASSERT_EQ(shr_Call(pco, u"Pid", DISPATCH_PROPERTYGET, {}, &o_Pid), S_OK);
  EXPECT_EQ(shr_Call(pco, u"Disconnect", DISPATCH_METHOD, {}), S_OK);
  // After the disconnect, calls by name and calls by slot must both be refused.
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {CT_Variant::so_I4(1)}), RPC_E_DISCONNECTED);
  CT_Variant o_Result;
  EXPECT_EQ(pco->hr_CallSlot("ITermServer", 4, {}, &o_Result), RPC_E_DISCONNECTED);
  // Has to stay ahead of the release below, or it would no longer show that the program ends by
  // itself.
  EXPECT_TRUE(b_WaitEnded(o_Pid.n_I4())) << "the client still holds its proxy";
  pco->n_Release();
}

TEST_F(CrossProcess, AStuckServerCostsTheCallWaitAndTimesOut)
{
  CT_AutoObject* pco = spco_Create();
  ASSERT_NE(pco, nullptr);
  ASSERT_TRUE(b_SetCallWait(pco, 300));
  const pid_t i_Pid = i_GetServerProcess(pco);
  // kill treats zero and negative pids as process groups, so the signals below need a positive
  // one.
  ASSERT_GT(i_Pid, 0);
  // Stopped, the server reads nothing and answers nothing.
  ASSERT_EQ(kill(i_Pid, SIGSTOP), 0);
  const auto o_Before = std::chrono::steady_clock::now();
  CT_Variant o_Ignored;
  // A running probe would refuse slot 4 without arguments with E_INVALIDARG, so a timeout proves
  // that no answer came. That refusal, arriving late, would also stand out from the 7 expected
  // below.
  EXPECT_EQ(pco->hr_CallSlot("ITermServer", 4, {}, &o_Ignored), RPC_E_TIMEOUT);
  const auto o_Took = std::chrono::steady_clock::now() - o_Before;
  // The wait counts whole milliseconds of the clock's ticks, so it can end
  // up to one millisecond before 300 have passed.
  EXPECT_GE(o_Took, std::chrono::milliseconds(299));
  EXPECT_LT(o_Took, std::chrono::seconds(5));
  // A stopped program can neither answer nor end, so it must go on before the release and the
  // final wait.
  ASSERT_EQ(kill(i_Pid, SIGCONT), 0);
  // Going on, it answers the next call; the late answer is not taken for it.
  CT_Variant o_Sum;
  EXPECT_EQ(shr_Call(pco, u"Add", DISPATCH_METHOD, {CT_Variant::so_I4(3), CT_Variant::so_I4(4)}, &o_Sum), S_OK);
  EXPECT_EQ(o_Sum.n_I4(), 7);
  pco->n_Release();
  EXPECT_TRUE(b_WaitEnded(i_Pid));
}

TEST_F(CrossProcess, AppLockKeepsTheProgramAfterTheLastRelease)
{
  CT_AutoObject* pco = spco_Create();
  ASSERT_NE(pco, nullptr);
  CT_Variant o_Pid;
  ASSERT_EQ(shr_Call(pco, u"Pid", DISPATCH_PROPERTYGET, {}, &o_Pid), S_OK);
  ASSERT_EQ(shr_Call(pco, u"Lock", DISPATCH_METHOD, {CT_Variant::so_Bool(true)}), S_OK);
  pco->n_Release();
  // Gives the program time to end if the lock failed to hold it; an immediate check could pass
  // merely because it was still shutting down.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(b_Ended(o_Pid.n_I4()));
  // With the proxy gone nobody can call Lock(false) any more, so the program would otherwise
  // outlive the test.
  kill(o_Pid.n_I4(), SIGKILL);
  EXPECT_TRUE(b_WaitEnded(o_Pid.n_I4()));
}

TEST_F(CrossProcess, CustomInterfaceSlotRoundTripsA64KByteArray)
{
  CT_AutoObject* pco = spco_Create();
  ASSERT_NE(pco, nullptr);
  std::vector<uint8_t> v_Bytes(64 * 1024);
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 o_Random(7);
  for (uint8_t& b : v_Bytes)
    b = static_cast<uint8_t>(o_Random());
  CT_Variant o_Arg = CT_Variant::so_Bytes(v_Bytes);
  CT_Variant o_Result;
  ASSERT_EQ(pco->hr_CallSlot("ITermServer", 3, std::span(&o_Arg, 1), &o_Result), S_OK);
  ASSERT_EQ(o_Result.n_Type(), VT_ARRAY | VT_UI1);
  // Compared inside EXPECT_TRUE, so a mismatch does not print the arrays.
  EXPECT_TRUE(o_Result.qcv_Bytes() == v_Bytes);

  CT_Variant o_Count = CT_Variant::so_I4(65536);
  ASSERT_EQ(pco->hr_CallSlot("ITermServer", 4, std::span(&o_Count, 1), &o_Result), S_OK);
  ASSERT_EQ(o_Result.qcv_Bytes().size(), 65536u);
  // Slot 4 counts up in single bytes, so the last one is 65535 mod 256 = 255.
  EXPECT_EQ(o_Result.qcv_Bytes()[65535], 0xFF);
  // Slot and argument would fit; only the interface name is wrong.
  EXPECT_EQ(pco->hr_CallSlot("IOther", 3, std::span(&o_Arg, 1), &o_Result), E_NOINTERFACE);
  pco->n_Release();
}

TEST_F(CrossProcess, ActiveObjectIsFoundAndItsStaleEndpointRemovedAfterAKill)
{
  int ai_Pipe[2];
  ASSERT_EQ(pipe(ai_Pipe), 0);
  posix_spawn_file_actions_t so_Actions;
  posix_spawn_file_actions_init(&so_Actions);
  // The probe's standard output becomes the pipe's write end, which carries its "ready" line to
  // us.
  posix_spawn_file_actions_adddup2(&so_Actions, ai_Pipe[1], 1);
  posix_spawn_file_actions_addclose(&so_Actions, ai_Pipe[0]);
  std::string o_Program = QLX_AUTO_PROBE;
  std::string o_Switch = "/Active";
  char* apc_Argv[] = {o_Program.data(), o_Switch.data(), nullptr};
  pid_t i_Pid = 0;
  ASSERT_EQ(posix_spawn(&i_Pid, o_Program.c_str(), &so_Actions, nullptr, apc_Argv, environ), 0);
  posix_spawn_file_actions_destroy(&so_Actions);
  // While this process held a write end too, the read below would wait forever if the probe ended
  // without printing.
  close(ai_Pipe[1]);
  char ac[6] = {};
  // Blocks until the six bytes of "ready" and its newline are there. The probe prints them only
  // after registering its object, so the lookup below cannot come too early.
  ASSERT_EQ(read(ai_Pipe[0], ac, 6), 6);
  close(ai_Pipe[0]);
  EXPECT_EQ(std::string(ac, 5), "ready");

  CT_AutoObject* pco = nullptr;
  ASSERT_EQ(GetActiveObject(so_ProbeClsid, &pco), S_OK);
  CT_Variant o_Name;
  EXPECT_EQ(shr_Call(pco, u"Name", DISPATCH_PROPERTYGET, {}, &o_Name), S_OK);
  EXPECT_EQ(o_Name, CT_Variant::so_Text(u"active"));
  EXPECT_EQ(i_GetServerProcess(pco), i_Pid);

  // SIGKILL cannot be caught, so the probe never reaches its own shutdown.
  kill(i_Pid, SIGKILL);
  // Waits until the process is really gone, so the next call meets a dead server and not a dying
  // one.
  ASSERT_EQ(waitpid(i_Pid, nullptr, 0), i_Pid);
  EXPECT_EQ(shr_Call(pco, u"Name", DISPATCH_PROPERTYGET, {}, &o_Name), RPC_E_DISCONNECTED);
  pco->n_Release();

  const std::string o_Socket = m_o_Root + "/run/quelix/auto/active/{5a1c0b7e-3d21-4c8f-9e11-6b7a2041c358}";
  // symlink_status looks at the entry itself and does not follow a link.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(o_Socket))) << "a kill leaves the socket";
  // pco still holds the released pointer here, so the null check below shows that a failed lookup
  // overwrites it. The same lookup also removes the dead socket.
  EXPECT_EQ(GetActiveObject(so_ProbeClsid, &pco), MK_E_UNAVAILABLE);
  EXPECT_EQ(pco, nullptr);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(o_Socket)));
}

TEST_F(CrossProcess, UnregisteredOrFailingProgramsAnswerErrors)
{
  constexpr CLSID so_Other{0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};
  CT_AutoObject* pco = nullptr;
  EXPECT_EQ(CoCreateInstance(so_Other, &pco), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(CT_ClassRegistry::shr_RegisterLocalServer(u"Quelix.Gone", so_Other, u"/nonexistent/program", u""), S_OK);
  EXPECT_EQ(CoCreateInstance(so_Other, &pco), CO_E_SERVER_EXEC_FAILURE);
  // A program that runs but never serves the endpoint.
  ASSERT_EQ(CT_ClassRegistry::shr_RegisterLocalServer(u"Quelix.Gone", so_Other, u"/bin/true", u""), S_OK);
  // /bin/true starts well and exits at once, yet the answer is the same code as for a program that
  // cannot be started.
  EXPECT_EQ(CoCreateInstance(so_Other, &pco), CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(pco, nullptr);
}
}  // namespace
