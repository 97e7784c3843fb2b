// The main window layout (LVUI.h): the TM history in the profile. Kept
// apart from the window code: the registry header and the window layer
// both name the system error codes.
#include "GUI/Panes/LVUI.h"

#include "Platform/Basis/Settings/Registry.h"

#include <string>

namespace
{
constexpr const char* sqccz_LastSession = "Last Session";

std::string so_HistoryKey(unsigned n_Position)
{
  return "TM" + std::to_string(n_Position);
}
}  // namespace

void CT_LV_UI::v_ReadHistory()
{
  for (unsigned n = 1; n <= sn_HistorySize; ++n)
  {
    CT_UString o_Path;
    CT_AppProfile::sv_GetProfileString(&o_Path, sqccz_LastSession, so_HistoryKey(n).c_str());
    if (o_Path.o_GetText().empty())
      continue;
    CT_UString* pco = new CT_UString(o_Path);
    v_Insert(&pco);
  }
}

void CT_LV_UI::v_WriteHistory() const
{
  for (unsigned n = 1; n <= sn_HistorySize; ++n)
  {
    const CT_UString* pcco = pcco_GetHistory(n);
    const CT_UString o_Empty;
    CT_AppProfile::sb_WriteProfileString(sqccz_LastSession, so_HistoryKey(n).c_str(), pcco ? pcco : &o_Empty);
  }
}
