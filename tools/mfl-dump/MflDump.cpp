// qlx-mfl-dump: formats a multi-font layout described in a small text file
// and prints its lines, measured with the fake font (every character half an
// em wide), in the format of the layout tests' line dumps.
#include "tools/ToolHelp.h"
#include "Foundation/Interface/MultiFont/LayoutDump.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
// Reads a whole description into memory, builds a layout from it, formats it and prints the lines,
// then checks the result against itself. The font backend is shared global state: it is set before
// the layout exists and taken away after the layout and the unused fonts are gone. Faults go to
// standard error, so standard output holds just the dump.
const char sac_Help[] =
  "usage: qlx-mfl-dump <description-file | ->\n"
  "Formats the layout the file describes and prints one line per formatted line:\n"
  "  <index>: fields F-T offsets O..U x=<x offset> w=<width> xt=<x total> top=<y> a=<ascent> d=<descent>\n"
  "then ytotal=<height of the text>. The description has one command a line:\n"
  "  width N | zoom PERCENT | rooms ABOVE BELOW\n"
  "  font [points=N] [locale=N] [bold] [super|sub] [raise=N]\n"
  "  paragraph [left|centre|right|align=N] [top=N] [bottom=N] [lm=N] [rm=N] [first=N] [rel=N] [space=N]\n"
  "  text TEXT   (escapes \\r \\n \\0 \\\\ \\uXXXX)\n"
  "  break | graphic W H [align=N] | hide\n"
  "Measures with the fake font backend: at 15 points every character is 10 pixels wide.\n";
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
  std::stringstream o_Text;
  // Empty input sets the fail bit of o_Text, but str() still gives an empty text, which goes to
  // sb_Build like any other.
  if (std::string(argv[1]) == "-")
    o_Text << std::cin.rdbuf();
  else
  {
    std::ifstream o_File(argv[1], std::ios::binary);
    if (!o_File)
    {
      std::cerr << "qlx-mfl-dump: cannot read " << argv[1] << "\n";
      return tool_help::si_Failed;
    }
    o_Text << o_File.rdbuf();
  }
  CT_FakeFontBackend o_Backend;
  CT_FontBackend::spco_SetBackend(&o_Backend);
  // The inner block destroys the layout before the fonts are freed below.
  int i_Result = tool_help::si_Done;
  {
    CT_MultiFontLayout o_Layout;
    std::string o_Error;
    if (!CT_LayoutDescription::sb_Build(o_Text.str(), &o_Layout, &o_Error))
    {
      std::cerr << "qlx-mfl-dump: " << o_Error << "\n";
      i_Result = tool_help::si_Failed;
    }
    else
    {
      o_Layout.v_Format(nullptr);
      // Printed before the checks, so the lines are there to look at even when a check fails and
      // the exit status reports it.
      std::cout << CT_LayoutDescription::so_DumpLines(o_Layout);
      std::string o_Why;
      if (!o_Layout.b_IsValid(&o_Why))
      {
        std::cerr << "qlx-mfl-dump: the formatted layout is not sound: " << o_Why << "\n";
        i_Result = tool_help::si_Failed;
      }
      else if (!CT_LayoutDescription::sb_CheckLookups(o_Layout, &o_Why))
      {
        // Reached only for a layout that passed b_IsValid, so a fault named here lies between the
        // lookups and the lines.
        std::cerr << "qlx-mfl-dump: the layout's lookups disagree with its lines: " << o_Why << "\n";
        i_Result = tool_help::si_Failed;
      }
    }
  }
  // Fonts are freed while the backend is still set, and the pointer is cleared before o_Backend
  // goes out of scope.
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(nullptr);
  return i_Result;
}
