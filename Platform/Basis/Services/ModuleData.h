// What a shared library records about itself when it loads: its instance
// (load address), the full path of its file, its version and its build.
//
// Each library keeps one CT_ModuleData, filled by its start-up hook through
// v_Attach and read by anyone afterwards. The fields are written once and
// read without a lock: every accessor is thread-safe and cheap. The object is
// meant to be made on first use and never destroyed, because exit hooks of
// the library still read it while statics are torn down. Nothing here fails:
// a module the loader does not know gets an empty path and a null instance.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Strings/String.h"

#include <atomic>

class QLX_BASIS_API CT_ModuleData
{
public:
  // Records the module that holds the code at pv_CodeAddress: its path and
  // load address, then version 2 and build 78.
  void v_Attach(const void* pv_CodeAddress);

  // The load address; null before the module has started.
  const void* h_GetInstance() const { return m_h_Instance.load(); }
  void v_SetInstance(const void* h_Instance) { m_h_Instance.store(h_Instance); }

  // Full path of the module file; empty when it cannot be found.
  const CT_CString* pcco_GetName() const { return &m_o_Name; }
  // Stores the path (null counts as empty) and sets version 2 and build 78.
  void v_SetName(const char* qccz_Path);

  // 2 and 78 once the name has been set, 0 before.
  unsigned n_GetVersion() const { return m_n_Version.load(); }
  unsigned n_GetBuild() const { return m_n_Build.load(); }

private:
  std::atomic<const void*> m_h_Instance{nullptr};
  std::atomic<unsigned> m_n_Version{0};
  std::atomic<unsigned> m_n_Build{0};
  CT_CString m_o_Name;
};
