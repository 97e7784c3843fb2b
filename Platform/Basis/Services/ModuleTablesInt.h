// The compiled tables each loaded module registered (string tables,
// resource tables), for the readers inside this library only.
//
// A table belongs to the module whose image holds it. Tables register and
// withdraw from their modules' static constructors and destructors, so the
// list lives as long as the process: it is never destroyed, because a
// module's destructors may run after this library's. Thread-safe: every call
// holds the one lock; v_Visit calls fn under it, so fn must not register.
#pragma once

#include "Platform/Basis/Services/LoadString.h"

#include <mutex>
#include <vector>

template <class T>
class CT_ModuleTables
{
public:
  static CT_ModuleTables& so_Get()
  {
    static CT_ModuleTables* pso = new CT_ModuleTables;
    return *pso;
  }

  void v_Register(const T* pso_Table)
  {
    const HINSTANCE h_Module = CT_LoadString::sh_GetModuleOfAddress(pso_Table);
    std::lock_guard<std::mutex> o_Lock(m_oMutex);
    m_aoTables.push_back({h_Module, pso_Table});
  }

  void v_Unregister(const T* pso_Table)
  {
    std::lock_guard<std::mutex> o_Lock(m_oMutex);
    std::erase_if(m_aoTables, [&](const st_Registered& o) { return o.pso_Table == pso_Table; });
  }

  // Calls fn(table) with each table of the module (null: the program), in
  // registration order, until it answers true.
  template <class F>
  void v_Visit(HINSTANCE h_Module, F fn)
  {
    if (h_Module == nullptr)
      h_Module = CT_LoadString::sh_GetProgramModule();
    std::lock_guard<std::mutex> o_Lock(m_oMutex);
    for (const st_Registered& o : m_aoTables)
      if (o.h_Module == h_Module && fn(*o.pso_Table))
        return;
  }

private:
  struct st_Registered
  {
    HINSTANCE h_Module;
    const T* pso_Table;
  };
  std::mutex m_oMutex;
  std::vector<st_Registered> m_aoTables;
};
