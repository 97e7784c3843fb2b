// The runs under way and the closes kept for them (CloseHold.h).
#include "Platform/Win32/User/CloseHold.h"

#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/WindowTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qlx_win32
{
namespace
{
struct st_Run
{
  HWND h_Window;
  UINT n_Message;
};

std::vector<st_Run>& ao_Runs()
{
  static std::vector<st_Run> sao;
  return sao;
}

std::vector<HWND>& ah_Kept()
{
  static std::vector<HWND> sah;
  return sah;
}
}  // namespace

void v_BeginRun(HWND h_Window, UINT n_Message)
{
  ao_Runs().push_back(st_Run{h_Window, n_Message});
}

void v_EndRun()
{
  ao_Runs().pop_back();
  if (!ao_Runs().empty() || ah_Kept().empty())
    return;
  // Taken first: a post may fail for a window gone meanwhile, and nothing
  // is kept twice.
  const std::vector<HWND> ah = std::exchange(ah_Kept(), {});
  for (HWND h : ah)
    PostMessageW(h, WM_CLOSE, 0, 0);
}
}  // namespace qlx_win32

using namespace qlx_win32;

CT_RunHold::CT_RunHold()
{
  v_BeginRun(nullptr, 0);
}
CT_RunHold::~CT_RunHold()
{
  v_EndRun();
}

bool QLX_HoldClose(HWND h_Window)
{
  std::vector<st_Run>& ao = ao_Runs();
  size_t n_Under = ao.size();
  // The dispatch of this close itself is no run beneath it.
  if (n_Under > 0 && ao.back().h_Window == h_Window && ao.back().n_Message == WM_CLOSE)
    --n_Under;
  if (n_Under == 0)
    return false;
  if (std::find(ah_Kept().begin(), ah_Kept().end(), h_Window) == ah_Kept().end())
    ah_Kept().push_back(h_Window);
  return true;
}
