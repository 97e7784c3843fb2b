// Device contexts of windows: the cache DCs of GetDC, the own DCs of
// CS_OWNDC classes, the paint DC handed to BeginPaint, and the hooks that
// let the window layer ask for them and read brush colours.
#include "Platform/Basis/Core/Init.h"
#include "Platform/Win32/GDI/GdiInt.h"
#include "Platform/Win32/Surface.h"
#include "Platform/Win32/User/Window.h"

namespace
{
// Shared by all window DC functions, with no locking here. An entry in o_Own lasts until its
// window is found gone, one in o_Painting only while a paint is open.
struct st_WindowDcs
{
  std::unordered_map<HWND, HDC> o_Own;                    // CS_OWNDC windows
  std::unordered_map<HWND, std::vector<HDC>> o_Painting;  // DCs of BeginPaint, innermost last
};

st_WindowDcs& sro_Dcs()
{
  // Never destroyed: windows may be destroyed while the process exits.
  static st_WindowDcs* spso = new st_WindowDcs;
  return *spso;
}

void sv_Delete(HDC h_Dc)
{
  // Selections must be released while the handle still finds its DC, so this comes before the
  // removal.
  if (CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc))
    sv_ReleaseSelections(*pco);
  sv_RemoveObject(h_Dc);
}

// Deletes the own DCs of windows that are gone.
void sv_ForgetDestroyedWindows()
{
  // Own DCs are cleaned up lazily: the DC of a destroyed window stays in the table until
  // sh_WindowDc is next called for a null or existing window.
  std::erase_if(sro_Dcs().o_Own, [](const auto& ro) {
    if (IsWindow(ro.first))
      return false;
    sv_Delete(ro.second);
    return true;
  });
}

HDC sh_NewWindowDc(HWND h_Window, bool b_Own)
{
  auto pco = std::make_unique<CT_GdiDc>();
  pco->m_b_Memory = false;
  pco->m_h_Window = h_Window;
  pco->m_b_Own = b_Own;
  sv_AdoptState(*pco, st_DcState());
  return sh_AddDc(std::move(pco));
}

// The DC GetDCEx gives, without its clip.
HDC sh_WindowDc(HWND h_Window, bool b_Cache)
{
  if (h_Window != nullptr && !IsWindow(h_Window))
  {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  sv_ForgetDestroyedWindows();
  // The own DC is used only for a CS_OWNDC class when the caller did not ask for a cache DC;
  // otherwise each call makes a new DC that ReleaseDC deletes.
  if (h_Window == nullptr || b_Cache || (GetClassLongPtrW(h_Window, GCL_STYLE) & CS_OWNDC) == 0)
    return sh_NewWindowDc(h_Window, false);
  // Later calls for the same window find the entry and return the same handle, so what was
  // selected into the DC is kept between them.
  auto [it, b_New] = sro_Dcs().o_Own.try_emplace(h_Window, nullptr);
  if (b_New)
    it->second = sh_NewWindowDc(h_Window, true);
  return it->second;
}

// One hook serves both ends of a paint: b_Open true returns a DC clipped to the update rectangle,
// false releases the innermost open one and returns null.
HDC sh_PaintDC(HWND h_Window, const RECT& ro_Update, bool b_Open)
{
  std::vector<HDC>& rah_Open = sro_Dcs().o_Painting[h_Window];
  if (b_Open)
  {
    HDC h_Dc = sh_WindowDc(h_Window, false);
    if (CT_GdiDc* pco = h_Dc ? spo_Find<CT_GdiDc>(h_Dc) : nullptr)
    {
      // An empty update rectangle clips everything away.
      pco->m_o_WindowClip = QRegion(so_ToQRect(ro_Update));
      // CT_Raster reads an empty window clip as no clip at all, so one pixel outside the surface
      // stands for "nothing".
      if (pco->m_o_WindowClip.isEmpty())
        pco->m_o_WindowClip = QRegion(-1, -1, 1, 1);
      rah_Open.push_back(h_Dc);
    }
    return h_Dc;
  }
  if (!rah_Open.empty())
  {
    ReleaseDC(h_Window, rah_Open.back());
    rah_Open.pop_back();
  }
  // The lookup above creates an entry when there is none, so it is removed again once no paint is
  // open.
  if (rah_Open.empty())
    sro_Dcs().o_Painting.erase(h_Window);
  return nullptr;
}

bool sb_BrushColour(HBRUSH h_Brush, COLORREF* pn_Colour)
{
  const CT_GdiBrush* pcco = spo_Find<CT_GdiBrush>(h_Brush);
  // Only a solid brush has a single colour to report; for others *pn_Colour is left as it was.
  if (pcco == nullptr || pcco->m_eo_Style != CT_GdiBrush::et_Solid)
    return false;
  *pn_Colour = pcco->m_n_Colour;
  return true;
}

void sv_InstallHooks()
{
  QLX_SetPaintDCHook(&sh_PaintDC);
  QLX_SetBrushColourHook(&sb_BrushColour);
}

void sv_RemoveHooks()
{
  QLX_SetPaintDCHook(nullptr);
  QLX_SetBrushColourHook(nullptr);
}

const st_StartupHook sast_Hooks[] = {
  {"WindowDC", &sv_InstallHooks, &sv_RemoveHooks},
};
CT_ModuleStartup so_Startup("QuelixWin32 window DCs", sast_Hooks);
}  // namespace

HDC GetDC(HWND h_Window)
{
  return sh_WindowDc(h_Window, false);
}

HDC GetDCEx(HWND h_Window, HRGN h_Region, DWORD n_Flags)
{
  CT_GdiRegion* pco_Region = nullptr;
  // The region is checked before a DC is made, so a bad region handle leaves no DC behind.
  if ((n_Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && (pco_Region = spo_Find<CT_GdiRegion>(h_Region)) == nullptr)
    return nullptr;
  HDC h_Dc = sh_WindowDc(h_Window, n_Flags & DCX_CACHE);
  CT_GdiDc* pco = h_Dc ? spo_Find<CT_GdiDc>(h_Dc) : nullptr;
  if (pco && pco_Region)
  {
    QRegion o_Client;
    if (QImage* pco_Surface = h_Window ? QLX_GetWindowSurface(h_Window) : nullptr)
      o_Client = QRegion(pco_Surface->rect());
    // For a surface 100 wide and a region covering columns 0 to 9 at full height, intersecting
    // leaves those ten columns and excluding leaves columns 10 to 99.
    pco->m_o_WindowClip = (n_Flags & DCX_INTERSECTRGN) ? o_Client.intersected(pco_Region->m_o_Region)
                                                       : o_Client.subtracted(pco_Region->m_o_Region);
    if (pco->m_o_WindowClip.isEmpty())
      pco->m_o_WindowClip = QRegion(-1, -1, 1, 1);
  }
  return h_Dc;
}

int ReleaseDC(HWND h_Window, HDC h_Dc)
{
  CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc);
  // Memory DCs and DCs that belong to another window are refused and stay as they are.
  if (pco == nullptr || pco->m_b_Memory || pco->m_h_Window != h_Window)
    return 0;
  // An own DC outlives its release and loses only its clip, while a cache DC is deleted and its
  // handle is no longer valid.
  if (pco->m_b_Own)
    pco->m_o_WindowClip = QRegion();
  else
    sv_Delete(h_Dc);
  return 1;
}
