/*
 * Checks how the text library starts up and shuts down. One test takes the library's own hook
 * table, wraps its entries in spies that log a line and then call the real hook, and runs the
 * wrapped table through CT_ModuleStartup; the log must match a list of names, forwards at the
 * start and backwards at the end. The spies reach the real table through file-level globals, so
 * these have to be filled before the spies run. The other test looks at the state after loading:
 * version numbers, module path, prototypes and pools.
 */
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/TextDLLMain.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Strings/String.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A spy table: each entry records its name and then calls the library's own
// hook at the same place.
constexpr size_t cn_MaxHooks = 40;
const st_StartupHook* spcso_Hooks = nullptr;
size_t sn_Hooks = 0;
std::vector<std::string> sao_Trace;

// The hooks take no arguments, so the entry's index is a template argument: each instantiation is
// a function of its own that knows its entry. An instance with an index of sn_Hooks or more must
// not run, as it would read past the library's table.
template <size_t I>
void v_SpyInit()
{
  sao_Trace.push_back(std::string("init ") + spcso_Hooks[I].qccz_Class);
  // The line is logged even where the pointer is null, so an entry with only an exit hook still
  // appears in the init trace.
  if (spcso_Hooks[I].pf_Init)
    spcso_Hooks[I].pf_Init();
}

template <size_t I>
void v_SpyExit()
{
  sao_Trace.push_back(std::string("exit ") + spcso_Hooks[I].qccz_Class);
  if (spcso_Hooks[I].pf_Exit)
    spcso_Hooks[I].pf_Exit();
}

template <size_t... I>
std::vector<st_StartupHook> ao_SpyTable(std::index_sequence<I...>)
{
  // The pack needs a length known at compile time, so this makes cn_MaxHooks spies; the resize
  // then cuts them to the real count. With 27 hooks, spies 27 to 39 are dropped.
  std::vector<st_StartupHook> ao = {{"spy", &v_SpyInit<I>, &v_SpyExit<I>}...};
  ao.resize(sn_Hooks);
  return ao;
}
}  // namespace

// The library's hooks run in their table's order: developer outputs (exit
// only), the control-word dictionary, the type records' prototypes, the
// pools, and the module data last; their exits in reverse.
TEST(TextModule, HooksRunInTableOrderAndExitInReverse)
{
  spcso_Hooks = CT_TextDLLMain::spcso_GetStartupHooks(&sn_Hooks);
  // This has to stop the test: with more than 40 hooks the resize would lengthen the table with
  // entries that are no spies.
  ASSERT_LE(sn_Hooks, cn_MaxHooks);
  const std::vector<std::string> ao_Names = {
    "CT_Debug",          "CT_RTF_Out",           "CT_RTF_Control",    "CT_RTF_Item",        "CT_RTF_Position",
    "CT_RTF_Mark",       "CT_RTF_CoarseSegment", "CT_RTF_Formatting", "CT_RTF_ControlItem", "CT_RTF_FormattingItem",
    "CT_RTF_StringItem", "CT_RTF_SpecialItem",   "CT_RTF_Group",      "CT_RTF_Unit",        "CT_RTF_Section",
    "CT_RTF_Paragraph",  "CT_RTF_Note",          "CT_RTF_Annotation", "CT_RTF_IndexEntry",  "CT_RTF_ContentsEntry",
    "CT_RTF_Field",      "CT_RTF_BlackBox",      "CT_RTF_Style",      "CT_RTF_FineSegment", "pools",
    "CT_RTF_Defaults",   "CT_TextDLLMain"};
  const std::vector<st_StartupHook> ao_Spy = ao_SpyTable(std::make_index_sequence<cn_MaxHooks>());
  std::vector<std::string> ao_Init, ao_Exit;
  for (const std::string& o : ao_Names)
    ao_Init.push_back("init " + o);
  for (auto it = ao_Names.rbegin(); it != ao_Names.rend(); ++it)
    ao_Exit.push_back("exit " + *it);

  sao_Trace.clear();
  {
    // The constructor runs the init hooks and the end of this scope the exit hooks, so the trace
    // is cleared in between.
    CT_ModuleStartup o_Startup("spy", ao_Spy.data(), ao_Spy.size());
    EXPECT_EQ(sao_Trace, ao_Init);
    sao_Trace.clear();
  }
  EXPECT_EQ(sao_Trace, ao_Exit);
  // Ask for readiness before the lookups below, because those build the tables again.
  EXPECT_FALSE(CT_RTF_Control::sb_IsReady()) << "the exit hooks tore the dictionary down";
  EXPECT_FALSE(CT_RTF_Formatting::sb_IsReady()) << "and the side-effect table";
  EXPECT_NE(CT_RTF_Formatting::spmfeo_GetSideEffects(CT_RTF_Control::sh_GetKnownControl("up")), nullptr)
    << "which builds again on demand";
  EXPECT_EQ(CT_RTF_Control::sh_GetControl("St"), 1u) << "and it builds again on demand";
  EXPECT_TRUE(CT_RTF_Control::sb_IsReady());
}

// What loading left behind: the dictionary, the prototypes, the pools and
// the module data with the library's own path.
TEST(TextModule, LoadingRecordsTheModuleAndBuildsTheStatics)
{
  // The numbers are written out here, so a new library version or build number means changing them
  // too.
  EXPECT_EQ(CT_TextDLLMain::sn_GetVersion(), 2u);
  EXPECT_EQ(CT_TextDLLMain::sn_GetBuild(), 78u);
  EXPECT_EQ(CT_TextDLLMain::spcco_GetVersion(), nullptr);
  EXPECT_EQ(CT_TextDLLMain::spcco_GetProductVersion(), nullptr);

  // dladdr names the shared object that holds a given address, which gives a path and a load
  // address found independently of the module data.
  Dl_info so_Info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&CT_TextDLLMain::sn_GetBuild), &so_Info), 0);
  const std::filesystem::path o_Module = CT_TextDLLMain::sqccz_GetModuleName();
  EXPECT_TRUE(o_Module.is_absolute() || o_Module == so_Info.dli_fname) << o_Module;
  // Both paths are resolved first, since the loader may report a relative path or one through a
  // symbolic link.
  EXPECT_EQ(std::filesystem::canonical(o_Module), std::filesystem::canonical(so_Info.dli_fname));
  EXPECT_TRUE(o_Module.filename().string().starts_with("libQuelixText"));
  EXPECT_EQ(CT_TextDLLMain::sh_GetInstance(), so_Info.dli_fbase);
  EXPECT_EQ(std::string(CT_TextDLLMain::spcco_GetModuleName()->o_GetText()), o_Module.string());

  EXPECT_NE(CT_RTF_Item::spcco_GetType()->pv_GetPrototype(), nullptr);
  EXPECT_NE(CT_RTF_Position::spcco_GetType()->pv_GetPrototype(), nullptr);
  EXPECT_NE(CT_RTF_Mark::spcco_GetType()->pv_GetPrototype(), nullptr);
  EXPECT_NE(CT_RTF_Position::spso_Pool, nullptr);
  EXPECT_NE(CT_RTF_Mark::spso_Pool, nullptr);
  for (const CT_Type* pcco :
       {CT_RTF_ControlItem::spcco_GetType(), CT_RTF_FormattingItem::spcco_GetType(), CT_RTF_StringItem::spcco_GetType(),
        CT_RTF_SpecialItem::spcco_GetType(), CT_RTF_Group::spcco_GetType(), CT_RTF_Unit::spcco_GetType(),
        CT_RTF_Section::spcco_GetType(), CT_RTF_Paragraph::spcco_GetType(), CT_RTF_Note::spcco_GetType(),
        CT_RTF_Annotation::spcco_GetType(), CT_RTF_IndexEntry::spcco_GetType(), CT_RTF_ContentsEntry::spcco_GetType(),
        CT_RTF_Field::spcco_GetType(), CT_RTF_BlackBox::spcco_GetType()})
    EXPECT_NE(pcco->pv_GetPrototype(), nullptr) << pcco->qccz_GetName();
  EXPECT_TRUE(CT_RTF_Formatting::sb_IsReady());
  EXPECT_NE(CT_RTF_Formatting::spso_Pool, nullptr);
  EXPECT_NE(CT_RTF_Group::spso_Pool, nullptr);
  EXPECT_NE(CT_RTF_Paragraph::spso_Pool, nullptr);
}
