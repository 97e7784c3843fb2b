// Inside the text library: small helpers of the text context's files
// (TextContext.h).
#pragma once

#include "Foundation/Text/RTF/Model/Text.h"

namespace text_context
{
// The control words the context's files look for.
struct st_Words
{
  unsigned h_ATRFEND = CT_RTF_Control::sh_GetControl("atrfend");
  unsigned h_ATRFSTART = CT_RTF_Control::sh_GetControl("atrfstart");
  unsigned h_BKMKEND = CT_RTF_Control::sh_GetControl("bkmkend");
  unsigned h_BKMKSTART = CT_RTF_Control::sh_GetControl("bkmkstart");
  unsigned h_BOX = CT_RTF_Control::sh_GetControl("box");
  unsigned h_BRDRBTW = CT_RTF_Control::sh_GetControl("brdrbtw");
  unsigned h_CELL = CT_RTF_Control::sh_GetControl("cell");
  unsigned h_CF = CT_RTF_Control::sh_GetControl("cf");
  unsigned h_CS = CT_RTF_Control::sh_GetControl("cs");
  unsigned h_DPTXBXTEXT = CT_RTF_Control::sh_GetControl("dptxbxtext");
  unsigned h_LANG = CT_RTF_Control::sh_GetControl("lang");
  unsigned h_LTRCH = CT_RTF_Control::sh_GetControl("ltrch");
  unsigned h_PAR = CT_RTF_Control::sh_GetControl("par");
  unsigned h_SA = CT_RTF_Control::sh_GetControl("sa");
  unsigned h_SECT = CT_RTF_Control::sh_GetControl("sect");
  unsigned h_SHADING = CT_RTF_Control::sh_GetControl("shading");
  unsigned h_SHP = CT_RTF_Control::sh_GetControl("shp");
  unsigned h_SHPINST = CT_RTF_Control::sh_GetControl("shpinst");
  unsigned h_SHPTXT = CT_RTF_Control::sh_GetControl("shptxt");
  unsigned h_V = CT_RTF_Control::sh_GetControl("v");
};
const st_Words& so_Words();

inline int i(unsigned n)
{
  return static_cast<int>(n);
}
// The item index of a mark's start (slot 1) and end (slot 2) position; 0
// when the slot is empty.
inline unsigned n_Start(const CT_RTF_Mark* pcco)
{
  return pcco->n_InGetPosition(1);
}
inline unsigned n_End(const CT_RTF_Mark* pcco)
{
  return pcco->n_InGetPosition(2);
}
}  // namespace text_context
