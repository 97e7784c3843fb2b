// qlx-basis-probe: shows what the foundation library does, by example.
#include "Platform/Basis/ErrorManager.h"

#include <cstdio>

int main()
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  std::printf("== sticky error\n");
  o_Errors.v_SetErrorText(31001, u"Cannot open the data file.");
  QLX_ADD_LOCATION();
  o_Errors.v_SetErrorText(31002, u"a later error on the same road is dropped");
  o_Errors.v_Dump();
  o_Errors.v_ClearError();
  return 0;
}
