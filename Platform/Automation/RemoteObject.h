// Proxies for automation objects of other processes.
//
// A proxy is a CT_AutoObject whose hr_GetIDOfName, hr_Invoke and
// hr_CallSlot send the request over the link connection to the serving
// program (docs/formats/automation-wire.md) and wait for its answer,
// letting the process reactor serve meanwhile. A proxy holds one reference
// on the remote object; its final release gives that back. Objects that a
// call returns become proxies on the same connection; a proxy of that
// connection may be passed as an argument, any other object may not
// (DISP_E_TYPEMISMATCH).
//
// When the serving program is gone (exited, killed, or the connection
// broke), every call answers RPC_E_DISCONNECTED. A call waits for its
// answer up to a day by default (the server may run a modal dialog);
// b_SetCallWait bounds it for every proxy of the object's connection, and
// a call not answered in time answers RPC_E_TIMEOUT (its answer, should
// it come later, is dropped).
//
// The link calls leave the sticky error as they found it: failures come
// back as HRESULTs. One thread.
#pragma once

#include "Platform/Automation/ClassRegistry.h"

// Starts the class's registered program and makes one object in it.
QLX_AUTOMATION_API HRESULT hr_CreateRemote(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object);
// The object another process registered as active for the class, or
// MK_E_UNAVAILABLE; an endpoint left by a dead program is removed.
QLX_AUTOMATION_API HRESULT hr_GetActiveRemote(const CLSID& qco_Clsid, CT_AutoObject** ppco_Object);
// The process id of the program a proxy talks to, 0 for any other object.
QLX_AUTOMATION_API int i_GetServerProcess(CT_AutoObject* pco_Object);
// Sets how long calls through a proxy's connection wait for their answer;
// false (nothing changed) for an object that is not a proxy.
QLX_AUTOMATION_API bool b_SetCallWait(CT_AutoObject* pco_Object, unsigned n_WaitMs);
