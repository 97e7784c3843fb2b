// qlx-mfl-demo: draws the demonstration multi-font layout with the pinned
// fonts and saves it as a PNG, for looking at by hand (also under Xvfb).
#include "tools/ToolHelp.h"
#include "Foundation/Interface/MultiFont/LayoutDemo.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/LastError.h"

#include <cstdio>

namespace
{
// Builds a layout around a bitmap, draws it into a device context and saves that context's
// picture. The bitmap, the context and the picture are GDI objects that main must free itself, in
// an order that follows from who still uses them.
const char sac_Help[] = "usage: qlx-mfl-demo <file.png>\n"
                        "Draws a multi-font layout (three faces, a coloured word, a background mark, a\n"
                        "selection, two bracket marks, a superscript and a graphic) at 400 x 160 pixels\n"
                        "with the pinned fonts and saves it as a PNG.\n";
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(argc, argv, sac_Help))
    return tool_help::si_Done;
  if (argc != 2)
  {
    std::fputs(sac_Help, stderr);
    return tool_help::si_Usage;
  }
  HBITMAP h_Bitmap = CT_LayoutDemo::sh_MakeBitmap();
  int i_Result = 0;
  {
    CT_MultiFontLayout o_Layout;
    CT_LayoutDemo::sv_Fill(&o_Layout, h_Bitmap);
    HDC h_DC = CT_LayoutDemo::sh_Draw(&o_Layout);
    // The outcome of the save is read from the last error alone, so an older error must be cleared
    // first.
    SetLastError(0);
    sv_SaveDC(h_DC, argv[1]);
    if (GetLastError() != 0)
    {
      std::fprintf(stderr, "qlx-mfl-demo: cannot write %s\n", argv[1]);
      i_Result = 1;
    }
    // The picture must be fetched while the context exists, and deleted after it, since GDI does
    // not delete a bitmap that is still selected.
    HGDIOBJ h_Picture = GetCurrentObject(h_DC, OBJ_BITMAP);
    DeleteDC(h_DC);
    DeleteObject(h_Picture);
  }
  // Waits for the inner block to end, so the layout that was filled with this bitmap is gone
  // first.
  DeleteObject(h_Bitmap);
  return i_Result;
}
