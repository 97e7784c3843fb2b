/*
 * Ties the library's classes to its loading and unloading. One table pairs a name with a start-up
 * and an exit function, either of which may be null, and a static object hands that table to the
 * start-up service under the library's name. The control dictionary is set up before the item
 * classes, the pools follow the class hooks, and the module data is recorded last. The same table
 * can be read through the module class, so there is one list to maintain.
 */
#include "Foundation/Text/TextDLLMain.h"

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Read/Defaults.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/LibraryMainInt.h"

namespace
{
// Makes the class pools of the pooled classes (their first allocation would
// make them too; making them at load keeps that cost out of the first use).
void sv_InitPools()
{
  // The calls are made for their side effect and the returned pools are not used. The list differs
  // from the hooks below: CT_RTF_Font has a pool but no hook, while CT_RTF_Item and CT_RTF_Unit
  // have hooks but no pool here. Leaving a pooled class out merely puts off its pool until the
  // first allocation.
  CT_RTF_Position::spso_GetMemPool();
  CT_RTF_Mark::spso_GetMemPool();
  CT_RTF_CoarseSegment::spso_GetMemPool();
  CT_RTF_Formatting::spso_GetMemPool();
  CT_RTF_ControlItem::spso_GetMemPool();
  CT_RTF_FormattingItem::spso_GetMemPool();
  CT_RTF_StringItem::spso_GetMemPool();
  CT_RTF_SpecialItem::spso_GetMemPool();
  CT_RTF_Group::spso_GetMemPool();
  CT_RTF_Section::spso_GetMemPool();
  CT_RTF_Paragraph::spso_GetMemPool();
  CT_RTF_Note::spso_GetMemPool();
  CT_RTF_Annotation::spso_GetMemPool();
  CT_RTF_IndexEntry::spso_GetMemPool();
  CT_RTF_ContentsEntry::spso_GetMemPool();
  CT_RTF_Field::spso_GetMemPool();
  CT_RTF_BlackBox::spso_GetMemPool();
  CT_RTF_Font::spso_GetMemPool();
  CT_RTF_Style::spso_GetMemPool();
  CT_RTF_FineSegment::spso_GetMemPool();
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
  {"CT_RTF_CoarseSegment", &CT_RTF_CoarseSegment::sv_Init, nullptr},
  {"CT_RTF_Formatting", &CT_RTF_Formatting::sv_Init, &CT_RTF_Formatting::sv_Exit},
  {"CT_RTF_ControlItem", &CT_RTF_ControlItem::sv_Init, nullptr},
  {"CT_RTF_FormattingItem", &CT_RTF_FormattingItem::sv_Init, nullptr},
  {"CT_RTF_StringItem", &CT_RTF_StringItem::sv_Init, nullptr},
  {"CT_RTF_SpecialItem", &CT_RTF_SpecialItem::sv_Init, nullptr},
  {"CT_RTF_Group", &CT_RTF_Group::sv_Init, nullptr},
  {"CT_RTF_Unit", &CT_RTF_Unit::sv_Init, nullptr},
  {"CT_RTF_Section", &CT_RTF_Section::sv_Init, nullptr},
  {"CT_RTF_Paragraph", &CT_RTF_Paragraph::sv_Init, nullptr},
  {"CT_RTF_Note", &CT_RTF_Note::sv_Init, nullptr},
  {"CT_RTF_Annotation", &CT_RTF_Annotation::sv_Init, nullptr},
  {"CT_RTF_IndexEntry", &CT_RTF_IndexEntry::sv_Init, nullptr},
  {"CT_RTF_ContentsEntry", &CT_RTF_ContentsEntry::sv_Init, nullptr},
  {"CT_RTF_Field", &CT_RTF_Field::sv_Init, nullptr},
  {"CT_RTF_BlackBox", &CT_RTF_BlackBox::sv_Init, nullptr},
  {"CT_RTF_Style", &CT_RTF_Style::sv_Init, nullptr},
  {"CT_RTF_FineSegment", &CT_RTF_FineSegment::sv_Init, nullptr},
  {"pools", &sv_InitPools, nullptr},
  {"CT_RTF_Defaults", &CT_RTF_Defaults::sv_Init, nullptr},
  {"CT_TextDLLMain", &CT_TextDLLMain::sv_Attach, nullptr},
};
// Stands below the table it takes, as objects of one source file are initialised in the order of
// their definitions.
CT_ModuleStartup so_Startup("QuelixText", sast_Hooks);
}  // namespace

// Gives out the static table itself, not a copy: the caller must not free it, and it goes away
// with the library. The count is stored without a test, so pn_Count must not be null.
const st_StartupHook* CT_TextDLLMain::spcso_GetStartupHooks(size_t* pn_Count)
{
  *pn_Count = std::size(sast_Hooks);
  return sast_Hooks;
}

// Runs as the last entry of sast_Hooks, when the dictionary, the class hooks and the pools are
// done.
void CT_TextDLLMain::sv_Attach()
{
  sv_AttachModule();
}

// The header declares this instantiation extern, so files including it do not make their own; this
// is the definition they link to.
template class CT_LibraryMain<CT_TextDLLMain>;
