// qlx-settings-dump: shows the program's user settings, each with its value
// and where it came from, for a translator whose options went wrong.
//   qlx-settings-dump [--reset]
// One line per setting: "Section\Key = value  [stored|default|refused]",
// where "refused" marks a stored value of the wrong type or outside its
// range, which the program replaces by the default. With --reset every
// setting is first written back at its default (recent folders, filter
// choices and the TM history are left alone).
#include "GUI/Shell/LVSettings.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* sqccz_Help = "usage: qlx-settings-dump [--reset]\n"
                                   "Prints every user setting of the program as \"Section\\Key = value  [origin]\";\n"
                                   "the origin is \"stored\", \"default\" (nothing stored) or \"refused\" (a stored\n"
                                   "value of the wrong type or out of range; the program uses the default).\n"
                                   "  --reset  first writes every setting back at its default\n"
                                   "The settings live in $XDG_CONFIG_HOME/MORVEX/Quelix/registry.txt.\n";

std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

const char* sqccz_Origin(CT_LV_Settings::et_Origin eo)
{
  switch (eo)
  {
  case CT_LV_Settings::es_Stored:
    return "stored";
  case CT_LV_Settings::es_Refused:
    return "refused";
  case CT_LV_Settings::es_Default:
    break;
  }
  return "default";
}
}  // namespace

int main(int i_Count, char** aqccz_Arguments)
{
  if (tool_help::sb_PrintHelp(i_Count, aqccz_Arguments, sqccz_Help))
    return tool_help::si_Done;
  const bool b_Reset = i_Count == 2 && std::strcmp(aqccz_Arguments[1], "--reset") == 0;
  if (i_Count > 2 || (i_Count == 2 && !b_Reset))
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  if (b_Reset)
  {
    const CT_LV_Settings o_Defaults(CT_LV_Settings::es_Defaults);  // written when it ends
  }

  CT_UString o_Store;
  CT_Registry::sv_GetStorePath(&o_Store);
  std::printf("# %s\n", so_Utf8(o_Store.o_GetText()).c_str());
  const CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  for (const CT_LV_Settings::st_Line& so : o_Settings.ao_Describe())
  {
    std::printf("%s\\%s = %s  [%s]\n", so.o_Section.c_str(), so.o_Key.c_str(), so_Utf8(so.o_Value).c_str(),
                sqccz_Origin(so.eo_Origin));
  }
  return tool_help::si_Done;
}
