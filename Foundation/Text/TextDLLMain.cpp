#include "Foundation/Text/TextDLLMain.h"

#include "Foundation/Text/RTF/Controls.h"
#include "Foundation/Text/RTF/Formatting.h"
#include "Foundation/Text/RTF/Items.h"
#include "Foundation/Text/RTF/Text.h"
#include "Foundation/Text/RTF/Trace.h"
#include "Foundation/Text/RTF/Unit.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Strings/String.h"

#include <dlfcn.h>

#include <atomic>

namespace
{
// The module data: written once by the start-up, read by anyone after.
struct st_Module
{
  std::atomic<const void*> h_Instance{nullptr};
  std::atomic<unsigned> n_Version{0};
  std::atomic<unsigned> n_Build{0};
};
st_Module so_Module;

CT_CString& so_ModuleName()
{
  static CT_CString* const spco = new CT_CString;  // read by exit hooks too: never destroyed
  return *spco;
}

// Makes the class pools of the pooled classes (their first allocation would
// make them too; making them at load keeps that cost out of the first use).
void sv_InitPools()
{
  CT_RTF_Position::spso_GetMemPool();
  CT_RTF_Mark::spso_GetMemPool();
  CT_RTF_Formatting::spso_GetMemPool();
  CT_RTF_ControlItem::spso_GetMemPool();
  CT_RTF_FormattingItem::spso_GetMemPool();
  CT_RTF_StringItem::spso_GetMemPool();
  CT_RTF_SpecialItem::spso_GetMemPool();
  CT_RTF_Group::spso_GetMemPool();
  CT_RTF_Section::spso_GetMemPool();
  CT_RTF_Paragraph::spso_GetMemPool();
}

// The library's start-up hooks, in the order they must run; the exit
// functions run in the reverse order when the library unloads. The
// developer outputs come first so that they close last.
const st_StartupHook sast_Hooks[] = {
  {"CT_Debug", nullptr, &CT_Debug::sv_Exit},
  {"CT_RTF_Out", nullptr, &CT_RTF_Out::sv_Exit},
  {"CT_RTF_Control", &CT_RTF_Control::sv_Init, &CT_RTF_Control::sv_Exit},
  {"CT_RTF_Item", &CT_RTF_Item::sv_Init, nullptr},
  {"CT_RTF_Position", &CT_RTF_Position::sv_Init, nullptr},
  {"CT_RTF_Mark", &CT_RTF_Mark::sv_Init, nullptr},
  {"CT_RTF_Formatting", &CT_RTF_Formatting::sv_Init, &CT_RTF_Formatting::sv_Exit},
  {"CT_RTF_ControlItem", &CT_RTF_ControlItem::sv_Init, nullptr},
  {"CT_RTF_FormattingItem", &CT_RTF_FormattingItem::sv_Init, nullptr},
  {"CT_RTF_StringItem", &CT_RTF_StringItem::sv_Init, nullptr},
  {"CT_RTF_SpecialItem", &CT_RTF_SpecialItem::sv_Init, nullptr},
  {"CT_RTF_Group", &CT_RTF_Group::sv_Init, nullptr},
  {"CT_RTF_Unit", &CT_RTF_Unit::sv_Init, nullptr},
  {"CT_RTF_Section", &CT_RTF_Section::sv_Init, nullptr},
  {"CT_RTF_Paragraph", &CT_RTF_Paragraph::sv_Init, nullptr},
  {"pools", &sv_InitPools, nullptr},
  {"CT_TextDLLMain", &CT_TextDLLMain::sv_Attach, nullptr},
};
CT_ModuleStartup so_Startup("QuelixText", sast_Hooks);
}  // namespace

const void* CT_TextDLLMain::sh_GetInstance()
{
  return so_Module.h_Instance.load();
}

void CT_TextDLLMain::sv_SetInstance(const void* h_Instance)
{
  so_Module.h_Instance.store(h_Instance);
}

const CT_CString* CT_TextDLLMain::spcco_GetModuleName()
{
  return &so_ModuleName();
}

const char* CT_TextDLLMain::sqccz_GetModuleName()
{
  return so_ModuleName().qccz_GetString();
}

void CT_TextDLLMain::sv_SetModuleName(const char* qccz_Path)
{
  so_ModuleName() = qccz_Path ? qccz_Path : "";
  so_Module.n_Version.store(2);
  so_Module.n_Build.store(78);
}

unsigned CT_TextDLLMain::sn_GetVersion()
{
  return so_Module.n_Version.load();
}

unsigned CT_TextDLLMain::sn_GetBuild()
{
  return so_Module.n_Build.load();
}

const st_StartupHook* CT_TextDLLMain::spcso_GetStartupHooks(size_t* pn_Count)
{
  *pn_Count = std::size(sast_Hooks);
  return sast_Hooks;
}

void CT_TextDLLMain::sv_Attach()
{
  Dl_info so_Info{};
  const bool b_Found = dladdr(reinterpret_cast<const void*>(&CT_TextDLLMain::sv_Attach), &so_Info) != 0;
  sv_SetModuleName(b_Found && so_Info.dli_fname ? so_Info.dli_fname : "");
  sv_SetInstance(b_Found ? so_Info.dli_fbase : nullptr);
}
