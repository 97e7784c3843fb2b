// A small text description of a layout, and the dump of its lines: the
// shared language of the layout tests, the mfl-dump tool and the fuzzer.
//
// A description has one command a line ('#' starts a comment):
//   width N          output width in pixels (default 200)
//   zoom P           zoom in per cent (the layout's zoom until given; a zoom
//                    also gives lines their 1-pixel rooms above and below)
//   rooms A B        room above and below each line
//   font [points=N] [locale=N] [bold] [super|sub] [raise=N]
//                    the formatting of the fields that follow
//   paragraph [left|centre|right|align=N] [top=N] [bottom=N] [lm=N] [rm=N]
//             [first=N] [rel=N] [space=N]
//   text T           a text field; T is the rest of the line after one blank,
//                    with \r \n \0 \\ and \uXXXX escapes
//   break            a line break
//   graphic W H [align=N]
//   hide             hides the field added last
// Numbers may be negative where the field allows it; locales in decimal or
// 0x hex.
//
// The dump gives a line per formatted line:
//   <index>: fields F-T offsets O..U x=X w=W xt=XT top=Y a=A d=D
// and ends with "ytotal=N".
//
// Failure: sb_Build answers false with the line number and reason in
// *pco_Error for a command it does not know or a bad number; the layout then
// holds what came before. Nothing else fails.
#pragma once

#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include <string>
#include <string_view>

class QLX_INTERFACE_API CT_LayoutDescription
{
public:
  // Sizes, zooms and fills the layout from the description.
  static bool sb_Build(std::string_view o_Description, CT_MultiFontLayout* pco_Layout, std::string* pco_Error);
  // The dump of the layout's lines (format it first).
  static std::string so_DumpLines(const CT_MultiFontLayout& ro_Layout);
  // Checks that the lookups of a formatted layout agree with its lines: the
  // walkers visit every line once in order; on every line each field's
  // offsets, output x of its characters (rising from where the field
  // starts), line found for its points, top and repaint rectangle are sound;
  // the boundings of the current view frame it. Records the boundings.
  // False with the first disagreement in *pco_Why.
  static bool sb_CheckLookups(CT_MultiFontLayout& ro_Layout, std::string* pco_Why);
};
