// Fuzz target for the TMX parser (CT_TMXParser) and writer (CT_TMXOutput).
//
// The input is a TMX document, read in blocks of a size taken from its
// first byte. Every unit the parser hands out is written again; reading
// what was written and writing it once more must give the same bytes (the
// writer's output is a fixed point of read + write), and the second read
// must end without an error.
#include "FuzzSupport.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Markup/TMXOutput.h"
#include "Platform/Markup/TMXParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// Reads every unit and writes the header and the units read; the number
// of units read goes to *pn_Units.
std::string o_ReadAndWrite(const uint8_t* pcb_Data, size_t n_Size, size_t n_Block, size_t* pn_Units)
{
  CT_MemoryInput o_Input(pcb_Data, n_Size, n_Block);
  CT_TMXParser o_Parser(&o_Input);
  o_Parser.v_SetSourceLanguage(9, 1);
  CT_MemoryOutput o_Output;
  CT_TMXOutput o_Writer(&o_Output);
  o_Writer.v_EmitTMXOpen();
  const CT_TMXHeader* pcco_Header = o_Parser.pcco_GetTMXHeader();
  CT_TMXHeader o_Header;
  if (pcco_Header != nullptr)
    o_Header = *pcco_Header;
  o_Writer.v_EmitHeader(&o_Header);
  *pn_Units = 0;
  while (const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU())
  {
    CT_TMXTU o_Copy(*pcco_Unit);  // copies must be whole
    o_Writer.v_EmitTU(&o_Copy);
    if (!o_Copy.apco_Variants.empty())
      ++*pn_Units;
  }
  o_Writer.v_EmitTMXClose();
  return std::string(o_Output.o_GetBytes());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  if (n_Size == 0)
    return 0;
  const size_t n_Block = pcb_Data[0] % 16 == 0 ? 0 : pcb_Data[0] % 16;
  size_t n_Units = 0;
  const std::string o_First = o_ReadAndWrite(pcb_Data + 1, n_Size - 1, n_Block, &n_Units);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  size_t n_Again = 0;
  const std::string o_Second =
    o_ReadAndWrite(reinterpret_cast<const uint8_t*>(o_First.data()), o_First.size(), 0, &n_Again);
  sv_Check(!CT_ErrorManager::spco_ErrorManager->b_IsPending());
  sv_Check(n_Again == n_Units);
  sv_Check(o_Second == o_First);
  return 0;
}
