// A small automation server for the cross-process tests and the Python
// client's tests: the class "Quelix.AutoProbe", one member of each kind and
// a custom interface answering by slot.
//
//   qlx-auto-probe /Register     writes the class to the registry, serving
//                                it with this program and "/Automation"
//   qlx-auto-probe /Automation   serves the start endpoint; ends after the
//                                last release
//   qlx-auto-probe /Active       registers one object as active, prints
//                                "ready" and serves until killed
#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/IPC/LinkReactor.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace
{
constexpr CLSID so_ProbeClsid{0x5a1c0b7e, 0x3d21, 0x4c8f, {0x9e, 0x11, 0x6b, 0x7a, 0x20, 0x41, 0xc3, 0x58}};

class CT_Probe final : public CT_AutoObject
{
public:
  CT_Probe();

  // Slot 3: the bytes given, unchanged. Slot 4: n bytes counting up from 0.
  HRESULT hr_CallSlot(std::string_view qcc_InterfaceId, unsigned n_Slot, std::span<CT_Variant> o_Args,
                      CT_Variant* po_Result) override
  {
    if (b_IsDisconnected())
      return RPC_E_DISCONNECTED;
    if (qcc_InterfaceId != "ITermServer")
      return E_NOINTERFACE;
    if (n_Slot == 3 && o_Args.size() == 1 && o_Args[0].n_Type() == (VT_ARRAY | VT_UI1))
    {
      *po_Result = o_Args[0];
      return S_OK;
    }
    if (n_Slot == 4 && o_Args.size() == 1 && o_Args[0].n_Type() == VT_I4 && o_Args[0].n_I4() >= 0)
    {
      std::vector<uint8_t> v(static_cast<size_t>(o_Args[0].n_I4()));
      for (size_t n = 0; n < v.size(); ++n)
        v[n] = static_cast<uint8_t>(n);
      *po_Result = CT_Variant::so_Bytes(std::move(v));
      return S_OK;
    }
    return E_INVALIDARG;
  }

  std::u16string u_Name = u"probe";
};

HRESULT hr_Pid(CT_AutoObject&, st_AutoCall& o_Call)
{
  o_Call.o_Result = CT_Variant::so_I4(getpid());
  return S_OK;
}

HRESULT hr_Name(CT_AutoObject& o_Self, st_AutoCall& o_Call)
{
  auto& o_Probe = static_cast<CT_Probe&>(o_Self);
  if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
    o_Probe.u_Name = o_Call.v_Args[0].qcu_Text();
  else
    o_Call.o_Result = CT_Variant::so_Text(o_Probe.u_Name);
  return S_OK;
}

// Add(a, [b]): b left out counts as 100, so a missing argument shows.
HRESULT hr_Add(CT_AutoObject&, st_AutoCall& o_Call)
{
  const int32_t i_B = o_Call.v_Args[1].b_IsMissing() ? 100 : o_Call.v_Args[1].n_I4();
  o_Call.o_Result = CT_Variant::so_I4(o_Call.v_Args[0].n_I4() + i_B);
  return S_OK;
}

HRESULT hr_Fail(CT_AutoObject&, st_AutoCall& o_Call)
{
  return o_Call.hr_Raise(1234, o_Call.v_Args[0].qcu_Text(), 42);
}

HRESULT hr_Disconnect(CT_AutoObject& o_Self, st_AutoCall&)
{
  return CoDisconnectObject(&o_Self, 0);
}

HRESULT hr_Twice(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_Variant* po_Target = o_Call.v_Args[0].po_Target();
  *po_Target = CT_Variant::so_I4(po_Target->n_I4() * 2);
  return S_OK;
}

HRESULT hr_Child(CT_AutoObject&, st_AutoCall& o_Call)
{
  auto* pco_Child = new CT_Probe();
  pco_Child->u_Name = u"child";
  o_Call.o_Result = CT_Variant::so_Dispatch(pco_Child);
  pco_Child->n_Release();
  return S_OK;
}

HRESULT hr_Lock(CT_AutoObject&, st_AutoCall& o_Call)
{
  if (o_Call.v_Args[0].b_Bool())
    AfxOleLockApp();
  else
    AfxOleUnlockApp();
  return S_OK;
}

// Names the object given (a child) or answers empty for null.
HRESULT hr_NameOf(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_AutoObject* pco = o_Call.v_Args[0].pco_Dispatch();
  o_Call.o_Result = CT_Variant::so_Text(pco != nullptr ? static_cast<CT_Probe*>(pco)->u_Name : u"");
  return S_OK;
}

constexpr VARTYPE san_AddParams[] = {VT_I4, VT_I4 | CT_AutoObject::sn_Optional};
constexpr VARTYPE san_TextParam[] = {VT_BSTR};
constexpr VARTYPE san_ByRefParam[] = {VT_I4 | VT_BYREF};
constexpr VARTYPE san_BoolParam[] = {VT_BOOL};
constexpr VARTYPE san_ObjectParam[] = {VT_DISPATCH};

constexpr CT_AutoObject::st_Member sao_Members[] = {
  {"Pid", DISPATCH_PROPERTYGET, {}, VT_I4, hr_Pid},
  {"Name", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_BSTR, hr_Name},
  {"Add", DISPATCH_METHOD, san_AddParams, VT_I4, hr_Add},
  {"Fail", DISPATCH_METHOD, san_TextParam, VT_EMPTY, hr_Fail},
  {"Disconnect", DISPATCH_METHOD, {}, VT_EMPTY, hr_Disconnect},
  {"Twice", DISPATCH_METHOD, san_ByRefParam, VT_EMPTY, hr_Twice},
  {"Child", DISPATCH_PROPERTYGET, {}, VT_DISPATCH, hr_Child},
  {"Lock", DISPATCH_METHOD, san_BoolParam, VT_EMPTY, hr_Lock},
  {"NameOf", DISPATCH_METHOD, san_ObjectParam, VT_BSTR, hr_NameOf},
};

CT_Probe::CT_Probe() : CT_AutoObject(sao_Members) {}

bool b_Register()
{
  const std::string o_Self = std::filesystem::read_symlink("/proc/self/exe").string();
  return SUCCEEDED(CT_ClassRegistry::shr_RegisterLocalServer(
    u"Quelix.AutoProbe", so_ProbeClsid, std::u16string(o_Self.begin(), o_Self.end()), u"/Automation"));
}
}  // namespace

int main(int i_Argc, char** ppcz_Argv)
{
  if (i_Argc != 2)
  {
    std::fprintf(stderr, "usage: %s /Register | /Automation | /Active\n", ppcz_Argv[0]);
    return 2;
  }
  // The classes are written at every start, so the entries follow the program.
  if (!b_Register())
    return 1;
  if (std::strcmp(ppcz_Argv[1], "/Register") == 0)
    return 0;

  CoInitialize(nullptr);
  CT_PollLoop* pco_Loop = CT_PollLoop::spco_GetInstance();
  CT_AutoServer& o_Server = CT_AutoServer::so_Get();
  uint32_t n_Cookie = 0;
  CT_Probe* pco_Active = nullptr;
  if (CT_AutoServer::sb_StartedForAutomation(i_Argc, ppcz_Argv))
  {
    CoRegisterClassObject(
      so_ProbeClsid,
      [](CT_AutoObject** ppco) {
        *ppco = new CT_Probe();
        return S_OK;
      },
      &n_Cookie);
    if (!o_Server.b_ServeStartEndpoint())
      return 1;
  }
  else if (std::strcmp(ppcz_Argv[1], "/Active") == 0)
  {
    pco_Active = new CT_Probe();
    pco_Active->u_Name = u"active";
    if (FAILED(RegisterActiveObject(pco_Active, so_ProbeClsid, &n_Cookie)))
      return 1;
    std::printf("ready\n");
    std::fflush(stdout);
  }
  else
    return 2;

  while (!o_Server.b_QuitRequested())
    pco_Loop->b_RunOnce(-1);
  o_Server.v_Shutdown();
  CoUninitialize();
  return 0;
}
