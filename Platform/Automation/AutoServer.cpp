/*
 * Serves automation objects to other processes over link connections, with JSON requests and
 * answers. pco_Open ties an endpoint's service to v_OnMessage, which parses a request, lets
 * o_Serve carry it out on the object the client names by number, and sends the answer. Each
 * connection owns counted references, given by n_Hand and taken back by a release request, a
 * closed connection, v_Drop or v_End. Once the references and application locks are gone,
 * v_CheckQuit calls the quit handler if quitting on last release is set. A handler may pump
 * messages or release objects, so the bookkeeping is brought up to date before references are
 * released.
 */
#include "Platform/Automation/AutoServer.h"

#include "Platform/Automation/AutoWire.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/LinkFolder.h"
#include "Platform/Basis/IPC/LinkService.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

using qlx_auto::tp_Json;

namespace
{
// One object as a connection holds it.
struct st_Held
{
  CT_AutoObject* pco_Object = nullptr;
  // How many real references on the object this connection owns; each must be matched by one
  // n_Release.
  uint32_t n_Refs = 0;
};

// The objects one connection holds, numbered from 1 in the order handed.
struct st_Client
{
  // ao_Held and ao_Numbers mirror each other, so an entry must enter and leave both together.
  // n_Next only counts up: an object released completely and handed out again gets a new number,
  // and a stale number cannot reach a different object.
  std::map<uint32_t, st_Held> ao_Held;
  std::map<CT_AutoObject*, uint32_t> ao_Numbers;
  uint32_t n_Next = 1;
};

struct st_Endpoint
{
  std::unique_ptr<qlx_link::CT_LinkService> pco_Service;
  std::map<uint32_t, st_Client> ao_Clients;
  bool b_Start = false;                 // the start endpoint (single-use factory)
  bool b_Used = false;                  // its one create was made
  CT_AutoObject* pco_Active = nullptr;  // the object of an active endpoint (held by the active table)
};
}  // namespace

struct CT_AutoServer::st_State
{
  // Endpoints by key: 0 the start endpoint, else the active registration's cookie.
  std::map<uint32_t, std::unique_ptr<st_Endpoint>> ao_Endpoints;
  std::function<void()> pf_Quit;
  // Sum of the n_Refs of all connections at all endpoints. Code that changes an st_Held count must
  // change this by the same amount, or the quit check fires too early or not at all.
  uint32_t n_HeldRefs = 0;
  uint32_t n_AppLocks = 0;
  uint32_t n_Serving = 0;  // requests being served (a handler may pump)
  bool b_QuitOnLastRelease = false;
  // Set by the first object handed out, so that a server still waiting for its first client does
  // not quit with zero references.
  bool b_HandedOut = false;
  bool b_QuitRequested = false;

  void v_Drop(CT_AutoObject* pco_Object);
  void v_OnMessage(st_Endpoint& o_End, uint32_t n_Conn, const qlx_link::st_Message& qcso_Message);
  void v_OnClosed(st_Endpoint& o_End, uint32_t n_Conn);
  tp_Json o_Serve(st_Endpoint& o_End, st_Client& o_Client, const tp_Json& qco_Request);
  uint32_t n_Hand(st_Client& o_Client, CT_AutoObject* pco_Object);
  void v_ReleaseAll(st_Client& o_Client);
  void v_CheckQuit();
  std::unique_ptr<st_Endpoint> pco_Open(const char* qccz_Kind, const std::string& o_Name);
  void v_End(uint32_t n_Key);
};

namespace
{
tp_Json o_Answer(HRESULT hr)
{
  tp_Json o = tp_Json::object();
  o["hr"] = hr;
  return o;
}
}  // namespace

// Gives a connection one reference and returns the object's number there. An object handed twice
// keeps its number with n_Refs 2, so the client has to release it twice.
uint32_t CT_AutoServer::st_State::n_Hand(st_Client& o_Client, CT_AutoObject* pco_Object)
{
  // The caller's reference passes to the connection.
  ++n_HeldRefs;
  b_HandedOut = true;
  const auto it = o_Client.ao_Numbers.find(pco_Object);
  if (it != o_Client.ao_Numbers.end())
  {
    ++o_Client.ao_Held[it->second].n_Refs;
    return it->second;
  }
  const uint32_t n_Number = o_Client.n_Next++;
  o_Client.ao_Held[n_Number] = st_Held{pco_Object, 1};
  o_Client.ao_Numbers[pco_Object] = n_Number;
  return n_Number;
}

// The maps are emptied before the first release, so a final release that comes back to the server
// finds nothing left to release a second time.
void CT_AutoServer::st_State::v_ReleaseAll(st_Client& o_Client)
{
  std::map<uint32_t, st_Held> ao_Held;
  ao_Held.swap(o_Client.ao_Held);
  o_Client.ao_Numbers.clear();
  for (auto& [n_Number, o_Held] : ao_Held)
  {
    n_HeldRefs -= o_Held.n_Refs;
    while (o_Held.n_Refs-- > 0)
      o_Held.pco_Object->n_Release();
  }
}

void CT_AutoServer::st_State::v_Drop(CT_AutoObject* pco_Object)
{
  // Taken out of every connection first, released after: a final release
  // may reach the server again.
  uint32_t n_Refs = 0;
  for (auto& [n_Key, pco_End] : ao_Endpoints)
    for (auto& [n_Conn, o_Client] : pco_End->ao_Clients)
    {
      const auto it = o_Client.ao_Numbers.find(pco_Object);
      if (it == o_Client.ao_Numbers.end())
        continue;
      // The count and the ao_Held entry are reached through it->second, so the ao_Numbers entry
      // has to be erased last.
      n_Refs += o_Client.ao_Held[it->second].n_Refs;
      o_Client.ao_Held.erase(it->second);
      o_Client.ao_Numbers.erase(it);
    }
  n_HeldRefs -= n_Refs;
  while (n_Refs-- > 0)
    pco_Object->n_Release();
  v_CheckQuit();
}

// Asks for the end at most once until v_Shutdown resets the flags. Call it after anything that
// lowers n_HeldRefs, n_AppLocks or n_Serving.
void CT_AutoServer::st_State::v_CheckQuit()
{
  // A request being served is answered first; its end checks again.
  if (!b_QuitOnLastRelease || !b_HandedOut || b_QuitRequested || n_Serving > 0 || n_HeldRefs > 0 || n_AppLocks > 0)
    return;
  b_QuitRequested = true;
  if (pf_Quit)
    pf_Quit();
}

// Carries out one request and returns its answer, with the outcome in "hr". "create" and
// "getactive" need no object number; the other operations look theirs up among this connection's
// own objects, so a number handed to another connection means nothing here.
tp_Json CT_AutoServer::st_State::o_Serve(st_Endpoint& o_End, st_Client& o_Client, const tp_Json& qco_Request)
{
  const auto it_Op = qco_Request.find("op");
  if (it_Op == qco_Request.end() || !it_Op->is_string())
    return o_Answer(E_INVALIDARG);
  const std::string& qco_Op = it_Op->get_ref<const std::string&>();

  // For objects that go out in an answer: the object's present owner keeps its reference, so the
  // connection gets an added one.
  const qlx_auto::pf_Export pf_Export = [&](CT_AutoObject* pco) {
    pco->n_AddRef();
    return n_Hand(o_Client, pco);
  };
  // For objects a client passes as arguments: a number this connection holds becomes the object
  // with one added reference, an unknown number null.
  const qlx_auto::pf_Import pf_Import = [&](uint32_t n) -> CT_AutoObject* {
    const auto it = o_Client.ao_Held.find(n);
    if (it == o_Client.ao_Held.end())
      return nullptr;
    it->second.pco_Object->n_AddRef();
    return it->second.pco_Object;
  };

  if (qco_Op == "create")
  {
    CLSID o_Clsid;
    const auto it = qco_Request.find("clsid");
    std::u16string u_Clsid;
    if (it == qco_Request.end() || !it->is_string() ||
        !qlx_auto::b_FromUtf8(it->get_ref<const std::string&>(), &u_Clsid) ||
        FAILED(CLSIDFromString(u_Clsid, &o_Clsid)))
      return o_Answer(CO_E_CLASSSTRING);
    if (!o_End.b_Start || o_End.b_Used)
      return o_Answer(CO_E_SERVER_EXEC_FAILURE);
    CT_AutoObject* pco_Made = nullptr;
    const HRESULT hr = hr_CreateInProcess(o_Clsid, &pco_Made);
    if (FAILED(hr))
      return o_Answer(hr);
    // Set after success, so a failed create leaves the endpoint's single use open for another try.
    o_End.b_Used = true;
    tp_Json o = o_Answer(S_OK);
    // The reference that came with the new object goes straight to the connection. Using pf_Export
    // here would add a second one that no release request matches.
    o["object"] = n_Hand(o_Client, pco_Made);
    return o;
  }
  if (qco_Op == "getactive")
  {
    if (o_End.pco_Active == nullptr)
      return o_Answer(MK_E_UNAVAILABLE);
    tp_Json o = o_Answer(S_OK);
    o["object"] = pf_Export(o_End.pco_Active);
    return o;
  }

  int64_t i_Object = 0;
  if (!qlx_auto::b_GetInt(qco_Request, "object", 1, UINT32_MAX, &i_Object))
    return o_Answer(E_INVALIDARG);
  const auto it_Held = o_Client.ao_Held.find(static_cast<uint32_t>(i_Object));
  if (it_Held == o_Client.ao_Held.end())
    return o_Answer(RPC_E_DISCONNECTED);
  CT_AutoObject* pco_Object = it_Held->second.pco_Object;

  if (qco_Op == "release")
  {
    st_Held& o_Held = it_Held->second;
    const uint32_t n_Left = --o_Held.n_Refs;
    --n_HeldRefs;
    // The entry leaves both maps before the real release below, which may destroy the object and
    // reach the server again. With two references held, the first release answers "refs" 1 and
    // keeps the number; the second answers 0, and later requests for that number get
    // RPC_E_DISCONNECTED.
    if (n_Left == 0)
    {
      o_Client.ao_Numbers.erase(pco_Object);
      o_Client.ao_Held.erase(it_Held);
    }
    pco_Object->n_Release();
    tp_Json o = o_Answer(S_OK);
    o["refs"] = n_Left;
    return o;
  }
  if (qco_Op == "getids")
  {
    const auto it = qco_Request.find("names");
    if (it == qco_Request.end() || !it->is_array())
      return o_Answer(E_INVALIDARG);
    tp_Json o_Ids = tp_Json::array();
    tp_Json o_Kinds = tp_Json::array();
    HRESULT hr = S_OK;
    for (const tp_Json& qco_Name : *it)
    {
      std::u16string u_Name;
      DISPID n_Id = -1;
      if (!qco_Name.is_string() || !qlx_auto::b_FromUtf8(qco_Name.get_ref<const std::string&>(), &u_Name) ||
          FAILED(pco_Object->hr_GetIDOfName(u_Name, &n_Id)))
      {
        // One unknown name does not stop the others: for a known and an unknown name the answer
        // has hr DISP_E_UNKNOWNNAME, the first id intact, and -1 with kinds 0 for the second.
        n_Id = -1;
        hr = DISP_E_UNKNOWNNAME;
      }
      o_Ids.push_back(n_Id);
      o_Kinds.push_back(pco_Object->n_GetMemberKinds(n_Id));
    }
    // Looking up a name in the object's table does not test for disconnection, so it is tested
    // here before the ids go out.
    if (pco_Object->b_IsDisconnected())
      return o_Answer(RPC_E_DISCONNECTED);
    tp_Json o = o_Answer(hr);
    o["ids"] = std::move(o_Ids);
    o["kinds"] = std::move(o_Kinds);
    return o;
  }
  if (qco_Op != "invoke" && qco_Op != "call")
    return o_Answer(E_INVALIDARG);

  // The arguments; a byref one gets a target here whose value goes back.
  const auto it_Args = qco_Request.find("args");
  if (it_Args != qco_Request.end() && !it_Args->is_array())
    return o_Answer(E_INVALIDARG);
  const size_t n_Args = it_Args == qco_Request.end() ? 0 : it_Args->size();
  // Sized once and not grown afterwards: v_Args keeps pointers into v_Targets, which a
  // reallocation would leave dangling.
  std::vector<CT_Variant> v_Targets(n_Args);
  std::vector<CT_Variant> v_Args(n_Args);
  std::vector<bool> v_ByRef(n_Args);
  for (size_t n = 0; n < n_Args; ++n)
  {
    qlx_auto::st_WireArg o_Arg;
    if (!qlx_auto::b_DecodeVariant((*it_Args)[n], pf_Import, &o_Arg))
    {
      tp_Json o = o_Answer(DISP_E_TYPEMISMATCH);
      o["argerr"] = n;
      return o;
    }
    v_ByRef[n] = o_Arg.b_ByRef;
    if (o_Arg.b_ByRef)
    {
      v_Targets[n] = std::move(o_Arg.o_Value);
      v_Args[n] = CT_Variant::so_ByRef(&v_Targets[n]);
    }
    else
      v_Args[n] = std::move(o_Arg.o_Value);
  }

  // Held for the call: a member may disconnect or release its own object.
  pco_Object->n_AddRef();
  // A destructor does the release because several returns follow, each of which must give the
  // reference back.
  struct st_CallRef
  {
    CT_AutoObject* pco;
    ~st_CallRef() { pco->n_Release(); }
  } const so_CallRef{pco_Object};

  CT_Variant o_Result;
  st_AutoException o_Exception;
  uint32_t n_ArgError = 0;
  HRESULT hr = S_OK;
  if (qco_Op == "invoke")
  {
    int64_t i_Id = 0;
    int64_t i_Kind = 0;
    if (!qlx_auto::b_GetInt(qco_Request, "id", INT32_MIN, INT32_MAX, &i_Id) ||
        !qlx_auto::b_GetInt(qco_Request, "kind", 1, 0xFFFF, &i_Kind))
      return o_Answer(E_INVALIDARG);
    hr = pco_Object->hr_Invoke(static_cast<DISPID>(i_Id), static_cast<uint16_t>(i_Kind), v_Args, &o_Result,
                               &o_Exception, &n_ArgError);
  }
  else
  {
    int64_t i_Slot = 0;
    const auto it_Iid = qco_Request.find("iid");
    if (it_Iid == qco_Request.end() || !it_Iid->is_string() ||
        !qlx_auto::b_GetInt(qco_Request, "slot", 0, UINT32_MAX, &i_Slot))
      return o_Answer(E_INVALIDARG);
    hr =
      pco_Object->hr_CallSlot(it_Iid->get_ref<const std::string&>(), static_cast<unsigned>(i_Slot), v_Args, &o_Result);
  }

  tp_Json o = o_Answer(hr);
  if (hr == DISP_E_EXCEPTION)
    o["exception"] = {{"code", o_Exception.i_Code},
                      {"description", qlx_auto::o_ToUtf8(o_Exception.u_Description)},
                      {"help_context", o_Exception.n_HelpContext}};
  // The position is sent for these two codes because they are the ones hr_Bind gives for a bad
  // argument.
  if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTOPTIONAL)
    o["argerr"] = n_ArgError;
  if (SUCCEEDED(hr))
  {
    tp_Json o_Value;
    if (!qlx_auto::b_EncodeVariant(o_Result, pf_Export, &o_Value))
      return o_Answer(DISP_E_TYPEMISMATCH);
    // Objects in the result or in byref values were counted for this connection by pf_Export while
    // being encoded, so the client must release them.
    o["result"] = std::move(o_Value);
    tp_Json o_Back = tp_Json::array();
    for (size_t n = 0; n < n_Args; ++n)
    {
      if (!v_ByRef[n] || !qlx_auto::b_EncodeVariant(v_Targets[n], pf_Export, &o_Value))
        continue;
      // Each pair carries the argument's position, so with a plain argument 0 and a byref argument
      // 1 the client gets [[1, value]].
      o_Back.push_back(tp_Json::array({n, std::move(o_Value)}));
    }
    if (!o_Back.empty())
      o["byref"] = std::move(o_Back);
  }
  return o;
}

void CT_AutoServer::st_State::v_OnMessage(st_Endpoint& o_End, uint32_t n_Conn, const qlx_link::st_Message& qcso_Message)
{
  std::optional<tp_Json> o_Request;
  if (qcso_Message.e_Kind == qlx_link::et_Kind::et_Auto)
    o_Request = qlx_auto::so_ParseObject(qcso_Message.o_Data);
  if (!o_Request)
  {
    // Not this protocol: the connection ends, as a bad frame would end it.
    o_End.pco_Service->v_Close(n_Conn);
    return;
  }
  // The service reports this connection's close only after this returns,
  // so the client entry stays valid while a handler pumps.
  ++n_Serving;
  // The first valid request creates the connection's entry. Map entries stay in place when others
  // are added, so the reference holds while a nested request from another connection is served.
  tp_Json o_Reply = o_Serve(o_End, o_End.ao_Clients[n_Conn], *o_Request);
  --n_Serving;
  qlx_link::st_Message so_Answer;
  so_Answer.e_Kind = qlx_link::et_Kind::et_Auto;
  // Repeats the request's number so that the client can match the answer to its request.
  so_Answer.n_Sequence = qcso_Message.n_Sequence;
  // With the replace handler, text that is not valid UTF-8 goes out with substitute characters;
  // the default handler would throw.
  so_Answer.o_Data = o_Reply.dump(-1, ' ', false, tp_Json::error_handler_t::replace);
  o_End.pco_Service->b_Send(n_Conn, so_Answer);
  // Checked after sending, so that the answer to the last release is handed to the service before
  // the quit handler runs.
  v_CheckQuit();
}

void CT_AutoServer::st_State::v_OnClosed(st_Endpoint& o_End, uint32_t n_Conn)
{
  // A connection that closes before its first valid request has no entry and owns nothing.
  const auto it = o_End.ao_Clients.find(n_Conn);
  if (it == o_End.ao_Clients.end())
    return;
  st_Client o_Client = std::move(it->second);
  o_End.ao_Clients.erase(it);
  v_ReleaseAll(o_Client);
  v_CheckQuit();
}

// Returns an endpoint that is already listening, or null when the folder or the service cannot be
// opened. The caller has to store it in ao_Endpoints, where v_Drop and v_End look.
std::unique_ptr<st_Endpoint> CT_AutoServer::st_State::pco_Open(const char* qccz_Kind, const std::string& o_Name)
{
  std::string o_Folder;
  if (!CT_LinkFolder::sb_GetSubfolder("auto", &o_Folder))
    return nullptr;
  auto pco_End = std::make_unique<st_Endpoint>();
  // The handlers keep this plain pointer. It stays right when the unique_ptr moves into
  // ao_Endpoints, since the endpoint itself does not move.
  st_Endpoint* pco_Raw = pco_End.get();
  pco_End->pco_Service = std::make_unique<qlx_link::CT_LinkService>(
    [this, pco_Raw](uint32_t n_Conn, const qlx_link::st_Message& qcso) { v_OnMessage(*pco_Raw, n_Conn, qcso); },
    [this, pco_Raw](uint32_t n_Conn) { v_OnClosed(*pco_Raw, n_Conn); });
  if (!pco_End->pco_Service->b_Open(qccz_Kind, o_Name.c_str()))
    return nullptr;
  return pco_End;
}

void CT_AutoServer::st_State::v_End(uint32_t n_Key)
{
  const auto it = ao_Endpoints.find(n_Key);
  if (it == ao_Endpoints.end())
    return;
  // Out of the table first, so that a release below that calls v_Drop or v_End again does not meet
  // this endpoint. The local pointer keeps it alive until its service, whose handlers point to it,
  // is gone. No quit check is made here; callers that want one make it themselves.
  std::unique_ptr<st_Endpoint> pco_End = std::move(it->second);
  ao_Endpoints.erase(it);
  for (auto& [n_Conn, o_Client] : pco_End->ao_Clients)
    v_ReleaseAll(o_Client);
  pco_End->ao_Clients.clear();
  pco_End->pco_Service.reset();
}

CT_AutoServer::CT_AutoServer() : m_pso_State(std::make_unique<st_State>()) {}
CT_AutoServer::~CT_AutoServer() = default;

CT_AutoServer& CT_AutoServer::so_Get()
{
  // Never destroyed: objects may still be released from static destructors.
  static CT_AutoServer* spco_Server = new CT_AutoServer();
  return *spco_Server;
}

// Accepts either switch with '/' or '-' in any letter case, so "-embedding" counts as well as
// "/Automation". The search starts at 1 to pass over the program name.
bool CT_AutoServer::sb_StartedForAutomation(int i_Argc, const char* const* qcapcz_Argv)
{
  for (int i = 1; i < i_Argc; ++i)
  {
    const char* qccz = qcapcz_Argv[i];
    if ((qccz[0] == '/' || qccz[0] == '-') &&
        (strcasecmp(qccz + 1, "Automation") == 0 || strcasecmp(qccz + 1, "Embedding") == 0))
      return true;
  }
  return false;
}

bool CT_AutoServer::b_ServeStartEndpoint()
{
  const char* qccz_Name = std::getenv(sccz_AutomationEndpointVariable);
  if (qccz_Name == nullptr || *qccz_Name == 0)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"No automation endpoint is named in %S.",
                                                   sccz_AutomationEndpointVariable);
    return false;
  }
  std::unique_ptr<st_Endpoint> pco_End = m_pso_State->pco_Open("auto", qccz_Name);
  if (!pco_End)
    return false;
  pco_End->b_Start = true;
  // Key 0 belongs to the start endpoint, so the cookie of an active registration must not be 0.
  m_pso_State->ao_Endpoints[0] = std::move(pco_End);
  m_pso_State->b_QuitOnLastRelease = true;
  return true;
}

// Serves an object under its class id. No reference is added, so v_CloseActive has to come before
// the active table lets the object go.
bool CT_AutoServer::b_OpenActive(uint32_t n_Cookie, const CLSID& qco_Clsid, CT_AutoObject* pco_Object)
{
  std::string o_Folder;
  if (!CT_LinkFolder::sb_GetSubfolder("auto", &o_Folder))
    return false;
  std::unique_ptr<st_Endpoint> pco_End =
    m_pso_State->pco_Open("auto/active", qlx_auto::o_ToUtf8(u_StringFromCLSID(qco_Clsid)));
  if (!pco_End)
    return false;
  // The active table's reference keeps the object while it is served.
  pco_End->pco_Active = pco_Object;
  m_pso_State->ao_Endpoints[n_Cookie] = std::move(pco_End);
  return true;
}

void CT_AutoServer::v_CloseActive(uint32_t n_Cookie)
{
  // A cookie of 0 ends nothing, which keeps the start endpoint open, but the quit check is still
  // made.
  if (n_Cookie != 0)
    m_pso_State->v_End(n_Cookie);
  m_pso_State->v_CheckQuit();
}

void CT_AutoServer::v_QuitOnLastRelease()
{
  // Makes no check of its own: if everything is already released, the quit waits for the next
  // event that checks.
  m_pso_State->b_QuitOnLastRelease = true;
}

void CT_AutoServer::v_SetQuitHandler(std::function<void()> pf_Quit)
{
  m_pso_State->pf_Quit = std::move(pf_Quit);
}

bool CT_AutoServer::b_QuitRequested() const
{
  return m_pso_State->b_QuitRequested;
}

void CT_AutoServer::v_LockApp()
{
  ++m_pso_State->n_AppLocks;
}

void CT_AutoServer::v_UnlockApp()
{
  // The first test keeps an unmatched unlock from wrapping the unsigned count; the quit check runs
  // on the step from 1 to 0.
  if (m_pso_State->n_AppLocks > 0 && --m_pso_State->n_AppLocks == 0)
    m_pso_State->v_CheckQuit();
}

uint32_t CT_AutoServer::n_GetAppLocks() const
{
  return m_pso_State->n_AppLocks;
}

void CT_AutoServer::v_Disconnect(CT_AutoObject* pco_Object)
{
  m_pso_State->v_Drop(pco_Object);
}

void CT_AutoServer::v_Shutdown()
{
  // Takes the first key anew each round, because v_End erases entries and the releases in it may
  // change the table too.
  while (!m_pso_State->ao_Endpoints.empty())
    m_pso_State->v_End(m_pso_State->ao_Endpoints.begin()->first);
  // Cleared so that serving can start afresh; the application locks and the quit handler stay as
  // they are.
  m_pso_State->b_QuitOnLastRelease = false;
  m_pso_State->b_HandedOut = false;
  m_pso_State->b_QuitRequested = false;
}

void AfxOleLockApp()
{
  CT_AutoServer::so_Get().v_LockApp();
}

void AfxOleUnlockApp()
{
  CT_AutoServer::so_Get().v_UnlockApp();
}

bool AfxOleCanExitApp()
{
  // Looks at the locks alone; references held by clients do not count here.
  return CT_AutoServer::so_Get().n_GetAppLocks() == 0;
}

HRESULT CoDisconnectObject(CT_AutoObject* pco_Object, uint32_t)
{
  if (pco_Object == nullptr)
    return E_INVALIDARG;
  // Marked first, because dropping the connections' references may delete the object. Whoever
  // still holds a reference then gets RPC_E_DISCONNECTED from its calls.
  pco_Object->v_Disconnect();
  CT_AutoServer::so_Get().v_Disconnect(pco_Object);
  return S_OK;
}
