/*
 * Keeps two process-wide tables behind one lock, class factories and running objects, and answers
 * look-ups from them before turning to other processes through hr_CreateRemote and
 * hr_GetActiveRemote. Registering hands out a cookie, and revoking by that cookie removes the
 * entry. The lock covers only table access: factories, releases, publishing and connecting run
 * after it is given up, since std::mutex is not recursive and such code may come back here.
 * hr_CallByName stands apart and uses no table.
 */
#include "Platform/Automation/Creation.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/RemoteObject.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
thread_local unsigned tn_Initialised = 0;

// One offered factory; several entries may carry the same class id, as nothing checks for
// duplicates.
struct st_Factory
{
  uint32_t n_Cookie;
  CLSID o_Clsid;
  tpf_ClassFactory o_Make;
};

struct st_Active
{
  uint32_t n_Cookie;
  CLSID o_Clsid;
  // A counted reference that the table owns from RegisterActiveObject until RevokeActiveObject.
  CT_AutoObject* pco_Object;
};

struct st_Tables
{
  std::mutex o_Lock;
  // Shared by both tables, so a factory and an active object do not get the same cookie unless the
  // count wraps; the first one given is 1.
  uint32_t n_LastCookie = 0;
  std::vector<st_Factory> v_Factories;
  std::vector<st_Active> v_Active;
};

st_Tables& so_Tables()
{
  static st_Tables so_Table;
  return so_Table;
}
}  // namespace

HRESULT CoInitialize(void*)
{
  return tn_Initialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
  // A surplus call is ignored, as the unsigned count would wrap from 0 to its largest value.
  if (tn_Initialised > 0)
    --tn_Initialised;
}

HRESULT CoRegisterClassObject(const CLSID& qco_Clsid, tpf_ClassFactory o_Factory, uint32_t* pn_Cookie)
{
  if (!o_Factory)
    return E_INVALIDARG;
  st_Tables& o_Tables = so_Tables();
  std::lock_guard o_Guard(o_Tables.o_Lock);
  *pn_Cookie = ++o_Tables.n_LastCookie;
  o_Tables.v_Factories.push_back({*pn_Cookie, qco_Clsid, std::move(o_Factory)});
  return S_OK;
}

HRESULT CoRevokeClassObject(uint32_t n_Cookie)
{
  st_Tables& o_Tables = so_Tables();
  std::lock_guard o_Guard(o_Tables.o_Lock);
  auto o_End = std::remove_if(o_Tables.v_Factories.begin(), o_Tables.v_Factories.end(),
                              [&](const st_Factory& qco) { return qco.n_Cookie == n_Cookie; });
  if (o_End == o_Tables.v_Factories.end())
    return E_INVALIDARG;
  o_Tables.v_Factories.erase(o_End, o_Tables.v_Factories.end());
  return S_OK;
}

HRESULT CoCreateInstance(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object)
{
  // Any other failure of a local factory is passed on as it is; a factory that itself answers
  // REGDB_E_CLASSNOTREG also leads to the remote attempt.
  const HRESULT hr = hr_CreateInProcess(qco_Clsid, ppco_Object);
  return hr == REGDB_E_CLASSNOTREG ? hr_CreateRemote(qco_Clsid, ppco_Object) : hr;
}

HRESULT hr_CreateInProcess(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object)
{
  *ppco_Object = nullptr;
  tpf_ClassFactory o_Make;
  {
    st_Tables& o_Tables = so_Tables();
    std::lock_guard o_Guard(o_Tables.o_Lock);
    // No break: of several factories for a class the one registered last wins. The copy stays
    // callable even if the entry is revoked meanwhile.
    for (const st_Factory& qco_Factory : o_Tables.v_Factories)
      if (qco_Factory.o_Clsid == qco_Clsid)
        o_Make = qco_Factory.o_Make;
  }
  // Made outside the lock: a factory may itself look objects up.
  return o_Make ? o_Make(ppco_Object) : REGDB_E_CLASSNOTREG;
}

namespace
{
// Serves a registration to other processes. A class another live process
// already serves stays registered here only, as a second registration of
// the same class would be.
void v_PublishActive(uint32_t n_Cookie, const CLSID& qco_Clsid, CT_AutoObject* pco_Object)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // The outcome of b_OpenActive is dropped, and the caller's pending error is set aside so that a
  // failed publish does not disturb it.
  std::unique_ptr<st_Error> pso_Before = pco_Errors->po_TakeError();
  CT_AutoServer::so_Get().b_OpenActive(n_Cookie, qco_Clsid, pco_Object);
  pco_Errors->v_PutError(std::move(pso_Before));
}
}  // namespace

HRESULT RegisterActiveObject(CT_AutoObject* pco_Object, const CLSID& qco_Clsid, uint32_t* pn_Cookie)
{
  if (pco_Object == nullptr)
    return E_INVALIDARG;
  {
    st_Tables& o_Tables = so_Tables();
    std::lock_guard o_Guard(o_Tables.o_Lock);
    pco_Object->n_AddRef();
    *pn_Cookie = ++o_Tables.n_LastCookie;
    o_Tables.v_Active.push_back({*pn_Cookie, qco_Clsid, pco_Object});
  }
  v_PublishActive(*pn_Cookie, qco_Clsid, pco_Object);
  return S_OK;
}

HRESULT RevokeActiveObject(uint32_t n_Cookie)
{
  CT_AutoObject* pco_Revoked = nullptr;
  {
    st_Tables& o_Tables = so_Tables();
    std::lock_guard o_Guard(o_Tables.o_Lock);
    auto o_Found = std::find_if(o_Tables.v_Active.begin(), o_Tables.v_Active.end(),
                                [&](const st_Active& qco) { return qco.n_Cookie == n_Cookie; });
    if (o_Found == o_Tables.v_Active.end())
      return E_INVALIDARG;
    // The table's reference passes to this pointer, which releases it below.
    pco_Revoked = o_Found->pco_Object;
    o_Tables.v_Active.erase(o_Found);
  }
  // Released outside the lock: the final release may revoke others.
  CT_AutoServer::so_Get().v_CloseActive(n_Cookie);
  pco_Revoked->n_Release();
  return S_OK;
}

HRESULT GetActiveObject(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object)
{
  *ppco_Object = nullptr;
  {
    st_Tables& o_Tables = so_Tables();
    std::lock_guard o_Guard(o_Tables.o_Lock);
    // The earliest registration wins here, unlike for factories.
    for (const st_Active& qco_Active : o_Tables.v_Active)
    {
      if (qco_Active.o_Clsid == qco_Clsid)
      {
        // Counted under the lock, so that a revoke on another thread cannot drop the table's
        // reference first.
        qco_Active.pco_Object->n_AddRef();
        *ppco_Object = qco_Active.pco_Object;
        return S_OK;
      }
    }
  }
  // Looked up outside the lock: connecting serves the reactor meanwhile.
  return hr_GetActiveRemote(qco_Clsid, ppco_Object);
}

HRESULT hr_CallByName(CT_AutoObject* pco_Object, std::u16string_view qcu_Name, uint16_t n_Kind,
                      std::vector<CT_Variant> v_Args, CT_Variant* po_Result, st_AutoException* po_Exception)
{
  if (pco_Object->b_IsDisconnected())
    return RPC_E_DISCONNECTED;
  DISPID n_Id = 0;
  const HRESULT hr = pco_Object->hr_GetIDOfName(qcu_Name, &n_Id);
  if (hr == DISP_E_UNKNOWNNAME)
    return DISP_E_MEMBERNOTFOUND;
  if (FAILED(hr))
    return hr;
  return pco_Object->hr_Invoke(n_Id, n_Kind, v_Args, po_Result, po_Exception, nullptr);
}
