// Programs that serve DDE services, started on demand.
//
// The registry names them: under the key sqccz_ServicesKey of
// HKEY_CURRENT_USER ("Software\MORVEX\Quelix\DDE Services"), a REG_SZ
// value named by the service (compared case-blind) holds the command line
// that starts its server: words separated by blanks, the first being the
// program (found on PATH when it has no "/").
// No quoting: paths with blanks are not supported.
//
// When an initiate finds nobody serving a service, the DDE client asks
// sb_StartAndWait: the program is started detached (it is never our
// zombie), and the endpoint is awaited on the process clock. A program
// that did not come up is not started again by this process; one that came
// up and has ended since (idle, or with its last client) is started anew.
// Thread-safe.
//
// A detached program must still not outlive the program that started it:
// b_SpawnDetached names the starter in its environment
// (sqccz_StarterVariable), and the started program calls b_WatchStarter
// to learn when the starter ended, however it ended (killed included). A
// server that several programs share watches each of its clients so
// (b_WatchProcess) and ends only once all are gone.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <functional>
#include <string>

namespace qlx_link
{
inline constexpr const char* sqccz_ServicesKey = "Software\\MORVEX\\Quelix\\DDE Services";
// How long a started server may take to listen.
inline constexpr unsigned sn_ServerStartMs = 10000;

// True when the service is registered, its program was started by this
// call (not after it once failed to come up in this process) and it now
// listens. Leaves no error.
QLX_BASIS_API bool b_StartAndWait(const char* qccz_Service);
// Starts a command line (words separated by blanks, no quoting) detached,
// its standard streams on /dev/null; false when it could not be started.
QLX_BASIS_API bool b_SpawnDetached(const std::string& o_Command);

// The environment variable that holds the starter's process id.
inline constexpr const char* sqccz_StarterVariable = "QUELIX_STARTED_BY";
// The process id named in sqccz_StarterVariable; 0 when it names none.
QLX_BASIS_API int i_GetStarter();
// Calls pf_Gone through the process reactor once the process i_Pid has
// ended (at once when it ended already); false, and nothing is watched,
// when it cannot be watched.
QLX_BASIS_API bool b_WatchProcess(int i_Pid, std::function<void()> pf_Gone);
// b_WatchProcess of the starter (i_GetStarter); false when there is none.
QLX_BASIS_API bool b_WatchStarter(std::function<void()> pf_Gone);
}  // namespace qlx_link
