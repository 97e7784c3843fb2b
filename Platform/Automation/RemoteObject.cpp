/*
 * Starts or finds the serving program, connects to it and exchanges JSON messages with it on
 * behalf of local proxy objects. hr_CreateRemote and hr_GetActiveRemote both end in
 * hr_FirstObject, which wraps the new connection in a CT_Link and the first object id in a
 * CT_RemoteObject. From there a member call is encoded by hr_Send, sent and awaited by hr_Request,
 * and decoded back into variants; objects in the answer become further proxies on the same
 * CT_Link. Proxies share the link, its sequence counter and its wait time, and the connection is
 * deleted with its last proxy.
 */
#include "Platform/Automation/RemoteObject.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/AutoWire.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/LinkFolder.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/Time/Clock.h"

#include <atomic>
#include <memory>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using qlx_auto::tp_Json;

namespace
{
// A call may run a modal dialog in the server; the client waits that long.
constexpr unsigned sn_CallWaitMs = 24u * 60 * 60 * 1000;
constexpr unsigned sn_StartPollMs = 20;

// Keeps the caller's sticky error while the link sets its own.
class CT_KeepError
{
public:
  CT_KeepError() : m_pso_Before(CT_ErrorManager::spco_ErrorManager->po_TakeError()) {}
  ~CT_KeepError() { CT_ErrorManager::spco_ErrorManager->v_PutError(std::move(m_pso_Before)); }
  CT_KeepError(const CT_KeepError&) = delete;
  CT_KeepError& operator=(const CT_KeepError&) = delete;

private:
  std::unique_ptr<st_Error> m_pso_Before;
};

// One connection to a serving program, shared by the proxies on it.
class CT_Link
{
public:
  explicit CT_Link(qlx_link::CT_LinkConnection* pco_Connection) : m_pco_Connection(pco_Connection) {}

  // Sends a request and waits for its answer; RPC_E_DISCONNECTED when the
  // program is gone or answered nonsense, RPC_E_TIMEOUT when it did not
  // answer within the call wait.
  HRESULT hr_Request(const tp_Json& qco_Request, tp_Json* po_Answer)
  {
    CT_KeepError o_Keep;
    qlx_link::st_Message so_Request;
    so_Request.e_Kind = qlx_link::et_Kind::et_Auto;
    so_Request.n_Sequence = ++m_n_Sequence;
    // Text that is not valid UTF-8 gets replacement characters; the default handler of dump would
    // throw instead.
    so_Request.o_Data = qco_Request.dump(-1, ' ', false, tp_Json::error_handler_t::replace);
    qlx_link::st_Message so_Answer;
    if (!m_pco_Connection->b_Send(so_Request))
      return RPC_E_DISCONNECTED;
    const qlx_link::CT_LinkConnection::et_Wait e_Wait =
      m_pco_Connection->e_WaitFor(so_Request.n_Sequence, m_n_WaitMs, &so_Answer);
    if (e_Wait == qlx_link::CT_LinkConnection::et_Wait::et_TimeOut)
      return RPC_E_TIMEOUT;
    if (e_Wait != qlx_link::CT_LinkConnection::et_Wait::et_Answer || so_Answer.e_Kind != qlx_link::et_Kind::et_Auto)
      return RPC_E_DISCONNECTED;
    std::optional<tp_Json> o_Answer = qlx_auto::so_ParseObject(so_Answer.o_Data);
    int64_t i_Hr = 0;
    // An answer must carry an "hr" that fits 32 bits; without one the outcome is unknown and the
    // program counts as gone.
    if (!o_Answer || !qlx_auto::b_GetInt(*o_Answer, "hr", INT32_MIN, INT32_MAX, &i_Hr))
      return RPC_E_DISCONNECTED;
    *po_Answer = std::move(*o_Answer);
    // A failing code still comes with *po_Answer filled, since hr_Send reads the exception and the
    // argument index from it.
    return static_cast<HRESULT>(i_Hr);
  }

  // Gives a reference back without waiting: the answer, whenever it comes,
  // is dropped as a late one.
  void v_Release(uint32_t n_Object)
  {
    CT_KeepError o_Keep;
    qlx_link::st_Message so_Request;
    so_Request.e_Kind = qlx_link::et_Kind::et_Auto;
    so_Request.n_Sequence = ++m_n_Sequence;
    so_Request.o_Data = tp_Json{{"op", "release"}, {"object", n_Object}}.dump();
    m_pco_Connection->b_Send(so_Request);
  }

  int i_PeerProcess() const
  {
    ucred so_Cred{};
    socklen_t n_Size = sizeof so_Cred;
    return getsockopt(m_pco_Connection->i_GetFd(), SOL_SOCKET, SO_PEERCRED, &so_Cred, &n_Size) == 0 ? so_Cred.pid : 0;
  }

  void v_SetWait(unsigned n_WaitMs) { m_n_WaitMs = n_WaitMs; }

private:
  std::unique_ptr<qlx_link::CT_LinkConnection> m_pco_Connection;
  uint32_t m_n_Sequence = 0;
  unsigned m_n_WaitMs = sn_CallWaitMs;
};

// Stands for one object of the serving program, named by its id on the link. Local references are
// counted by the base class; only the final release sends the one message that gives the remote
// reference back.
class CT_RemoteObject final : public CT_AutoObject
{
public:
  CT_RemoteObject(std::shared_ptr<CT_Link> pco_Link, uint32_t n_Object)
    : CT_AutoObject({}), m_pco_Link(std::move(pco_Link)), m_n_Object(n_Object)
  {
  }

  HRESULT hr_GetIDOfName(std::u16string_view qcu_Name, DISPID* pn_Id) const override
  {
    tp_Json o_Answer;
    HRESULT hr = m_pco_Link->hr_Request(
      {{"op", "getids"}, {"object", m_n_Object}, {"names", tp_Json::array({qlx_auto::o_ToUtf8(qcu_Name)})}}, &o_Answer);
    int64_t i_Id = 0;
    const auto it = o_Answer.find("ids");
    // The order of the tests matters: the element is read only once the array is known to hold
    // exactly one integer, and i_Id is checked before it is narrowed. An id of 4294967296 would
    // otherwise become 0.
    if (SUCCEEDED(hr) && (it == o_Answer.end() || !it->is_array() || it->size() != 1 || !(*it)[0].is_number_integer() ||
                          (i_Id = (*it)[0].get<int64_t>()) < INT32_MIN || i_Id > INT32_MAX))
      hr = RPC_E_DISCONNECTED;
    if (SUCCEEDED(hr))
      *pn_Id = static_cast<DISPID>(i_Id);
    return hr;
  }

  HRESULT hr_Invoke(DISPID n_Id, uint16_t n_Kind, std::span<CT_Variant> o_Args, CT_Variant* po_Result,
                    st_AutoException* po_Exception, uint32_t* pn_ArgError) override
  {
    tp_Json o_Request{{"op", "invoke"}, {"object", m_n_Object}, {"id", n_Id}, {"kind", n_Kind}};
    return hr_Send(std::move(o_Request), o_Args, po_Result, po_Exception, pn_ArgError);
  }

  HRESULT hr_CallSlot(std::string_view qcc_InterfaceId, unsigned n_Slot, std::span<CT_Variant> o_Args,
                      CT_Variant* po_Result) override
  {
    tp_Json o_Request{{"op", "call"}, {"object", m_n_Object}, {"iid", std::string(qcc_InterfaceId)}, {"slot", n_Slot}};
    return hr_Send(std::move(o_Request), o_Args, po_Result, nullptr, nullptr);
  }

  int i_PeerProcess() const { return m_pco_Link->i_PeerProcess(); }
  void v_SetWait(unsigned n_WaitMs) const { m_pco_Link->v_SetWait(n_WaitMs); }

protected:
  void vv_OnFinalRelease() override
  {
    // Sent before the deletion, which may drop the last share in the link and with it the
    // connection.
    m_pco_Link->v_Release(m_n_Object);
    delete this;
  }

private:
  // Adds the encoded arguments to the prepared request, sends it and unpacks the answer in the
  // order exception, argument index, result, changed arguments. *po_Result is written last, so it
  // stays untouched on each failure return.
  HRESULT hr_Send(tp_Json o_Request, std::span<CT_Variant> o_Args, CT_Variant* po_Result,
                  st_AutoException* po_Exception, uint32_t* pn_ArgError)
  {
    // Gives the id of a proxy on this very link and 0 for anything else: an id means something
    // only to the program that issued it.
    const qlx_auto::pf_Export pf_Export = [this](CT_AutoObject* pco) -> uint32_t {
      const auto* pco_Remote = dynamic_cast<const CT_RemoteObject*>(pco);
      return pco_Remote != nullptr && pco_Remote->m_pco_Link == m_pco_Link ? pco_Remote->m_n_Object : 0;
    };
    tp_Json o_Args_ = tp_Json::array();
    for (size_t n = 0; n < o_Args.size(); ++n)
    {
      tp_Json o_Value;
      if (!qlx_auto::b_EncodeVariant(o_Args[n], pf_Export, &o_Value))
      {
        if (pn_ArgError != nullptr)
          *pn_ArgError = static_cast<uint32_t>(n);
        return DISP_E_TYPEMISMATCH;
      }
      o_Args_.push_back(std::move(o_Value));
    }
    o_Request["args"] = std::move(o_Args_);

    tp_Json o_Answer;
    HRESULT hr = m_pco_Link->hr_Request(o_Request, &o_Answer);
    if (hr == DISP_E_EXCEPTION && po_Exception != nullptr)
    {
      const auto it = o_Answer.find("exception");
      int64_t i_Code = 0;
      int64_t i_Help = 0;
      if (it != o_Answer.end() && it->is_object())
      {
        qlx_auto::b_GetInt(*it, "code", INT32_MIN, INT32_MAX, &i_Code);
        qlx_auto::b_GetInt(*it, "help_context", 0, UINT32_MAX, &i_Help);
        const auto it_Text = it->find("description");
        if (it_Text != it->end() && it_Text->is_string())
          qlx_auto::b_FromUtf8(it_Text->get_ref<const std::string&>(), &po_Exception->u_Description);
      }
      // Code and help context become 0 when the answer lacks them; a missing description leaves
      // the caller's text as it was.
      po_Exception->i_Code = static_cast<int32_t>(i_Code);
      po_Exception->n_HelpContext = static_cast<uint32_t>(i_Help);
    }
    int64_t i_ArgError = 0;
    if (pn_ArgError != nullptr && qlx_auto::b_GetInt(o_Answer, "argerr", 0, UINT32_MAX, &i_ArgError))
      *pn_ArgError = static_cast<uint32_t>(i_ArgError);
    if (FAILED(hr))
      return hr;

    // Objects the answer hands over arrive with a reference each.
    const qlx_auto::pf_Import pf_Import = [this](uint32_t n) -> CT_AutoObject* {
      return new CT_RemoteObject(m_pco_Link, n);
    };
    qlx_auto::st_WireArg o_Result;
    const auto it_Result = o_Answer.find("result");
    if (it_Result == o_Answer.end() || !qlx_auto::b_DecodeVariant(*it_Result, pf_Import, &o_Result))
      return RPC_E_DISCONNECTED;
    const auto it_Back = o_Answer.find("byref");
    if (it_Back != o_Answer.end() && it_Back->is_array())
    {
      // Each pair is [argument index, new value]. With three arguments [2, value] addresses the
      // last one, while [3, value] is out of range and ends the call as disconnected; pairs ahead
      // of it have already been applied.
      for (const tp_Json& qco_Pair : *it_Back)
      {
        qlx_auto::st_WireArg o_Value;
        if (!qco_Pair.is_array() || qco_Pair.size() != 2 || !qco_Pair[0].is_number_unsigned() ||
            qco_Pair[0].get<uint64_t>() >= o_Args.size() ||
            !qlx_auto::b_DecodeVariant(qco_Pair[1], pf_Import, &o_Value))
          return RPC_E_DISCONNECTED;
        CT_Variant& o_Arg = o_Args[qco_Pair[0].get<size_t>()];
        // An argument passed by value is left alone even if the server sends a value for it.
        if ((o_Arg.n_Type() & VT_BYREF) != 0)
          *o_Arg.po_Target() = std::move(o_Value.o_Value);
      }
    }
    if (po_Result != nullptr)
      *po_Result = std::move(o_Result.o_Value);
    return hr;
  }

  std::shared_ptr<CT_Link> m_pco_Link;
  uint32_t m_n_Object;
};

// Asks a fresh connection for its first object ("create" or "getactive").
HRESULT hr_FirstObject(qlx_link::CT_LinkConnection* pco_Connection, const tp_Json& qco_Request,
                       CT_AutoObject** ppco_Object)
{
  // The link owns the connection from here, so a failure return below deletes it.
  auto pco_Link = std::make_shared<CT_Link>(pco_Connection);
  tp_Json o_Answer;
  const HRESULT hr = pco_Link->hr_Request(qco_Request, &o_Answer);
  if (FAILED(hr))
    return hr;
  int64_t i_Object = 0;
  // Ids start at 1, as 0 is what pf_Export gives for an object that cannot be passed.
  if (!qlx_auto::b_GetInt(o_Answer, "object", 1, UINT32_MAX, &i_Object))
    return RPC_E_DISCONNECTED;
  *ppco_Object = new CT_RemoteObject(pco_Link, static_cast<uint32_t>(i_Object));
  return S_OK;
}

// The words of a registered command: blanks separate, double quotes group.
std::vector<std::string> v_SplitCommand(const std::string& qco_Command)
{
  // Example: "/opt/My App/serve" -a gives the two words /opt/My App/serve and -a. Tabs are
  // ordinary characters, and there is no escape for a quote.
  std::vector<std::string> v_Words;
  std::string o_Word;
  bool b_InQuotes = false;
  bool b_HasWord = false;
  for (char c : qco_Command)
  {
    if (c == '"')
    {
      b_InQuotes = !b_InQuotes;
      // Quotes alone make a word, so "" yields an empty argument.
      b_HasWord = true;
    }
    else if (c == ' ' && !b_InQuotes)
    {
      if (b_HasWord)
        v_Words.push_back(std::move(o_Word));
      o_Word.clear();
      b_HasWord = false;
    }
    else
    {
      o_Word += c;
      b_HasWord = true;
    }
  }
  if (b_HasWord)
    v_Words.push_back(std::move(o_Word));
  return v_Words;
}

// Programs this process started; each is reaped once it ended, so none
// is left a zombie.
std::vector<pid_t>& sv_Started()
{
  static std::vector<pid_t> sv;
  return sv;
}

void v_ReapStarted()
{
  std::vector<pid_t>& v = sv_Started();
  // waitpid answers 0 while the program runs, its id once it is reaped here and -1 when it is no
  // longer a child to wait for; the last two leave the list.
  std::erase_if(v, [](pid_t i_Pid) { return waitpid(i_Pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

// Starts a new program for each object, tells it through the environment which endpoint to open,
// and polls that endpoint until it connects, the program ends or sn_ServerStartMs has passed.
HRESULT hr_CreateRemote(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object)
{
  *ppco_Object = nullptr;
  std::u16string u_Command;
  HRESULT hr = CT_ClassRegistry::shr_GetLocalServer(qco_Clsid, &u_Command);
  if (FAILED(hr))
    return hr;
  std::vector<std::string> v_Words = v_SplitCommand(qlx_auto::o_ToUtf8(u_Command));
  if (v_Words.empty())
    return REGDB_E_CLASSNOTREG;
  v_ReapStarted();

  static std::atomic<unsigned> sn_Counter{0};
  // The process id separates clients and the counter separates the starts within one, as in
  // srv-4711-1 and srv-4711-2.
  const std::string o_Endpoint = "srv-" + std::to_string(getpid()) + "-" + std::to_string(++sn_Counter);
  std::vector<std::string> v_Env;
  // An inherited endpoint variable is left out: this process may itself be a started server, and
  // the child must see only its own.
  for (char** ppcz = environ; *ppcz != nullptr; ++ppcz)
    if (std::string_view(*ppcz).starts_with(std::string(sccz_AutomationEndpointVariable) + "=") == false)
      v_Env.emplace_back(*ppcz);
  v_Env.push_back(std::string(sccz_AutomationEndpointVariable) + "=" + o_Endpoint);
  // These pointers lead into v_Words, and those of v_Envp into v_Env; neither may change until
  // posix_spawn has returned. Both lists end with the null pointer it requires.
  std::vector<char*> v_Argv;
  for (std::string& o : v_Words)
    v_Argv.push_back(o.data());
  v_Argv.push_back(nullptr);
  std::vector<char*> v_Envp;
  for (std::string& o : v_Env)
    v_Envp.push_back(o.data());
  v_Envp.push_back(nullptr);

  pid_t i_Pid = 0;
  // posix_spawn does not search PATH, so the first word must be a path to the program.
  if (posix_spawn(&i_Pid, v_Argv[0], nullptr, nullptr, v_Argv.data(), v_Envp.data()) != 0)
    return CO_E_SERVER_EXEC_FAILURE;
  sv_Started().push_back(i_Pid);

  // The program serves once it has registered its classes and opened the
  // endpoint; until then a connect finds nobody.
  CT_KeepError o_Keep;
  const uint64_t n_Start = CT_Clock::sn_GetTicks();
  for (;;)
  {
    qlx_link::CT_LinkConnection* pco_Connection = qlx_link::CT_LinkConnection::spco_Connect("auto", o_Endpoint.c_str());
    if (pco_Connection != nullptr)
      return hr_FirstObject(
        pco_Connection, {{"op", "create"}, {"clsid", qlx_auto::o_ToUtf8(u_StringFromCLSID(qco_Clsid))}}, ppco_Object);
    if (waitpid(i_Pid, nullptr, WNOHANG) == i_Pid)
    {
      // Already reaped, and the system may reuse the id; a stale entry could make v_ReapStarted
      // wait on another child.
      std::erase(sv_Started(), i_Pid);
      return CO_E_SERVER_EXEC_FAILURE;
    }
    // On a timeout the program is not ended; it stays in sv_Started until a later v_ReapStarted
    // finds it finished.
    if (CT_Clock::sn_GetTicks() - n_Start >= sn_ServerStartMs)
      return CO_E_SERVER_EXEC_FAILURE;
    CT_Clock::sv_Sleep(sn_StartPollMs);
  }
}

HRESULT hr_GetActiveRemote(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object)
{
  *ppco_Object = nullptr;
  CT_KeepError o_Keep;
  std::string o_Folder;
  if (!CT_LinkFolder::sb_GetSubfolder("auto", &o_Folder))
    return MK_E_UNAVAILABLE;
  const std::string o_Name = qlx_auto::o_ToUtf8(u_StringFromCLSID(qco_Clsid));
  std::string o_Path;
  if (!qlx_link::b_GetEndpointPath("auto/active", o_Name.c_str(), &o_Path))
    return MK_E_UNAVAILABLE;
  struct stat so_Before
  {
  };
  // Taken before the connect, so that the check below can tell the socket that refused from one
  // created since.
  const bool b_Existed = lstat(o_Path.c_str(), &so_Before) == 0;
  qlx_link::CT_LinkConnection* pco_Connection =
    qlx_link::CT_LinkConnection::spco_Connect("auto/active", o_Name.c_str());
  if (pco_Connection == nullptr)
  {
    // A socket nobody listens on was left by a program that died (a
    // listener links its socket there only once it listens). One that
    // took its place meanwhile is a new server's and stays.
    struct stat so_After
    {
    };
    // The path alone proves nothing: the file must still be a socket with the device and inode
    // seen before the connect.
    if (b_Existed && lstat(o_Path.c_str(), &so_After) == 0 && S_ISSOCK(so_After.st_mode) &&
        so_After.st_ino == so_Before.st_ino && so_After.st_dev == so_Before.st_dev)
      unlink(o_Path.c_str());
    return MK_E_UNAVAILABLE;
  }
  const HRESULT hr = hr_FirstObject(pco_Connection, {{"op", "getactive"}}, ppco_Object);
  // A program that vanishes between connecting and answering counts as having no active object.
  return hr == RPC_E_DISCONNECTED ? MK_E_UNAVAILABLE : hr;
}

int i_GetServerProcess(CT_AutoObject* pco_Object)
{
  const auto* pco_Remote = dynamic_cast<const CT_RemoteObject*>(pco_Object);
  return pco_Remote != nullptr ? pco_Remote->i_PeerProcess() : 0;
}

bool b_SetCallWait(CT_AutoObject* pco_Object, unsigned n_WaitMs)
{
  const auto* pco_Remote = dynamic_cast<const CT_RemoteObject*>(pco_Object);
  if (pco_Remote == nullptr)
    return false;
  pco_Remote->v_SetWait(n_WaitMs);
  return true;
}
