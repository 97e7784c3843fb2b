// Start-up and exit hooks for the static set-up of classes.
//
// CT_Init runs a class's start-up function when it is constructed; CT_Exit
// keeps a class's exit function and runs it when it is destroyed. Both are
// plain values, copyable member by member, and never throw.
//
// Static objects in different source files are constructed in an order the
// language leaves open, so a module does not scatter CT_Init members over its
// files. Each module instead lists its hooks once, in the order they must
// run, in a CT_ModuleStartup table in its module source file:
//
//   const st_StartupHook sast_Hooks[] = {
//     {"CT_CharSet", &CT_CharSet::sv_Init, &CT_CharSet::sv_Exit},
//     {"CT_FSA",     &CT_FSA::sv_Init,     nullptr},
//   };
//   static CT_ModuleStartup so_Startup("QuelixLingua", sast_Hooks);
//
// The start-up functions then run in table order when the module is loaded,
// and the exit functions in the reverse order when it is unloaded. That table
// is the one static object with dependencies in the module.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>

class QLX_BASIS_API CT_Init
{
public:
  using pf_Hook = void (*)();

  // Calls pf_Init at once when it is not null.
  explicit CT_Init(pf_Hook pf_Init);
  CT_Init(const char* qccz_ClassName, const char* qccz_FunctionName, pf_Hook pf_Init);

private:
  pf_Hook m_pf_Init;
};

class QLX_BASIS_API CT_Exit
{
public:
  using pf_Hook = void (*)();

  // The names only identify the hook in a debugger.
  CT_Exit(const char* qccz_ClassName, const char* qccz_FunctionName, pf_Hook pf_Exit);
  // Calls the exit function when it is not null.
  ~CT_Exit();
  CT_Exit(const CT_Exit&) = default;
  CT_Exit& operator=(const CT_Exit&) = default;

private:
  [[maybe_unused]] const char* m_qccz_ClassName;
  [[maybe_unused]] const char* m_qccz_FunctionName;
  pf_Hook m_pf_Exit;
};

struct st_StartupHook
{
  const char* qccz_Class;  // for identification only
  void (*pf_Init)();       // may be null
  void (*pf_Exit)();       // may be null
};

class QLX_BASIS_API CT_ModuleStartup
{
public:
  // Runs every start-up function of the table in order. The table must live
  // as long as this object (a static array).
  template <size_t N>
  CT_ModuleStartup(const char* qccz_Module, const st_StartupHook (&ast_Hooks)[N])
    : CT_ModuleStartup(qccz_Module, ast_Hooks, N)
  {
  }
  CT_ModuleStartup(const char* qccz_Module, const st_StartupHook* pst_Hooks, size_t n_Count);
  // Runs every exit function of the table in reverse order.
  ~CT_ModuleStartup();
  CT_ModuleStartup(const CT_ModuleStartup&) = delete;
  CT_ModuleStartup& operator=(const CT_ModuleStartup&) = delete;

  const char* qccz_GetModule() const { return m_qccz_Module; }

private:
  const char* m_qccz_Module;
  const st_StartupHook* m_pst_Hooks;
  size_t m_n_Count;
};
