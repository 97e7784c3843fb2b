// The destinations of a drawing object and its properties. Their content is
// names and values: the writer puts no formatting groups inside them (a
// reader would lose the object to one), so text there is written bare and
// reads back in the formatting in force around the object.
#pragma once

#include "Foundation/Text/RTF/Model/Controls.h"

#include <algorithm>
#include <iterator>

// True for a word whose group holds a drawing object or one of its
// properties (\shp, \sp, \sn, \sv, ...).
inline bool sb_IsShapeProperty(unsigned h_Control)
{
  const auto h = [](const char* qccz) { return CT_RTF_Control::sh_GetKnownControl(qccz); };
  static const unsigned ash_Words[] = {h("shp"), h("shpgrp"), h("shpinst"), h("sp"),
                                       h("sn"),  h("sv"),     h("shppict"), h("nonshppict")};
  return h_Control != 0 && std::find(std::begin(ash_Words), std::end(ash_Words), h_Control) != std::end(ash_Words);
}
