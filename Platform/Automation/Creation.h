// Finding and creating automation objects: the library's initialisation
// count, the class factories a process offers, and the table of active
// objects.
//
// - CoInitialize/CoUninitialize count per thread: the first initialise
//   answers S_OK, later ones S_FALSE; each successful one is balanced by
//   one uninitialise.
// - CoRegisterClassObject offers a factory for a class in this process;
//   CoCreateInstance makes an object through it (the caller owns one
//   reference). A class without a factory here is made by its registered
//   program (ClassRegistry.h): a new process per object, started with the
//   registered switches and QUELIX_AUTOMATION_ENDPOINT naming the endpoint
//   it serves (AutoServer.h); the caller gets a proxy (RemoteObject.h).
//   The wait for the program goes through the process clock, up to
//   sn_ServerStartMs. A class with neither answers REGDB_E_CLASSNOTREG; a
//   program that cannot be started or ends before it serves answers
//   CO_E_SERVER_EXEC_FAILURE.
// - RegisterActiveObject publishes a running object under its class id (the
//   table holds a reference until RevokeActiveObject), here and to other
//   processes at "auto/active/{CLSID}"; GetActiveObject hands out a new
//   reference, from this process's table or else from that endpoint, or
//   MK_E_UNAVAILABLE when none is registered. An endpoint whose program died
//   is removed on the way.
//
// Cost: a look-up is a search of a small table. Thread-safe: the tables
// are guarded; objects themselves belong to the thread that runs them.
#pragma once

#include "Platform/Automation/AutoObject.h"
#include "Platform/Automation/ClassRegistry.h"

#include <functional>

QLX_AUTOMATION_API HRESULT CoInitialize(void* pv_Reserved);
QLX_AUTOMATION_API void CoUninitialize();

// Makes a new object (one reference, owned by the caller) or answers an error.
using tpf_ClassFactory = std::function<HRESULT(CT_AutoObject** ppco_Object)>;

// *pn_Cookie identifies the registration for CoRevokeClassObject.
QLX_AUTOMATION_API HRESULT CoRegisterClassObject(const CLSID& qco_Clsid, tpf_ClassFactory o_Factory,
                                                 uint32_t* pn_Cookie);
QLX_AUTOMATION_API HRESULT CoRevokeClassObject(uint32_t n_Cookie);
QLX_AUTOMATION_API HRESULT CoCreateInstance(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object);
// Through a factory of this process only (a started server's "create").
QLX_AUTOMATION_API HRESULT hr_CreateInProcess(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object);

// How long CoCreateInstance waits for a started program to serve.
inline constexpr unsigned sn_ServerStartMs = 30000;

QLX_AUTOMATION_API HRESULT RegisterActiveObject(CT_AutoObject* pco_Object, const CLSID& qco_Clsid, uint32_t* pn_Cookie);
QLX_AUTOMATION_API HRESULT RevokeActiveObject(uint32_t n_Cookie);
QLX_AUTOMATION_API HRESULT GetActiveObject(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object);

// Calls a member by name: its id, then hr_Invoke. Arguments in natural order.
// A name the object lacks answers DISP_E_MEMBERNOTFOUND, as a script's call
// of a member that does not exist does (the id look-up alone answers
// DISP_E_UNKNOWNNAME).
QLX_AUTOMATION_API HRESULT hr_CallByName(CT_AutoObject* pco_Object, std::u16string_view qcu_Name, uint16_t n_Kind,
                                         std::vector<CT_Variant> v_Args, CT_Variant* po_Result,
                                         st_AutoException* po_Exception = nullptr);
