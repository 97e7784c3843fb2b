/*
 * Builds the default colour table by running its RTF text through the same scanner and colour
 * table parser that the reader uses. sv_Init must run before the table is asked for; until then
 * spcco_GetColorTable returns a table that has not been filled from the text.
 */
#include "Foundation/Text/RTF/Read/Defaults.h"

#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <cstring>

namespace
{
// The sixteen standard colours after the automatic one (0): black, blue,
// cyan, green, magenta, red, yellow, white, then their dark forms and the
// two greys.
constexpr const char sac_ColorTable[] =
  "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
  "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
  "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
  "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}";

// Local to the function, so the table exists whenever it is first asked for, whatever the order of
// start-up.
CT_RTF_ColorTable& so_Table()
{
  static CT_RTF_ColorTable so;
  return so;
}
}  // namespace

void CT_RTF_Defaults::sv_Init()
{
  if (!CT_RTF_Control::sb_IsReady())
  {
    CT_RTF_Control::sv_Init();
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return;
    }
  }
  // Emptied first, so a second run does not add to the colours of the first.
  so_Table().v_Set();
  CT_MemoryInput o_Input(sac_ColorTable, std::strlen(sac_ColorTable));
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseColorTable().b_Parse(&o_Scanner, &so_Table());
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

const CT_RTF_ColorTable* CT_RTF_Defaults::spcco_GetColorTable()
{
  return &so_Table();
}

const char* CT_RTF_Defaults::sqccz_GetColorTable()
{
  return sac_ColorTable;
}
