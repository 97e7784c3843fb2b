// Fuzz target for the conversion library's TMX reader and the bilingual
// TMX writer.
//
// The input is a TMX file. Invariants:
//   - reading never crashes; it fails only with an error pending, and sends
//     its events in order (ConvertFuzzChecker.h), units included;
//   - what it read, written as a bilingual file and read again, is a fixed
//     point after one more round: the writer's file reads back as the
//     writer wrote it (the first round joins neighbouring skeleton pieces
//     and makes untranslated text skeleton).
#include "ConvertFuzzChecker.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/TMX/TMXEmitter.h"
#include "Convert/TMX/TMXReader.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"

#include <cstdint>
#include <string>

using convert_fuzz::CT_Checker;

namespace
{
// Reads the TMX into the checker; false when the reader failed (the error
// then cleared).
bool sb_Read(std::string_view o_Bytes, CT_Checker* pco_Checker)
{
  pco_Checker->m_b_Units = true;
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  const bool b = CT_TMXReader(pco_Checker, "").b_ReadInput(&o_Input);
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  sv_Check(b != pco_Errors->b_IsPending());
  pco_Errors->v_ClearError();
  return b;
}

std::string so_Write(std::string_view o_Bytes)
{
  CT_MemoryOutput o_Output;
  CT_TMXEmitter o_Emitter(&o_Output, 0x0409, 0x0407, CT_3StTagFormat(), CT_3StTagFormat(), "a.htm", "");
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  sv_Check(CT_TMXReader(&o_Emitter, "").b_ReadInput(&o_Input));
  return std::string(o_Output.o_GetBytes());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view o_Bytes(reinterpret_cast<const char*>(data), size);
  CT_Checker o_First;
  if (!sb_Read(o_Bytes, &o_First))
    return 0;
  sv_Check(o_First.m_b_Ended);
  const std::string o_Once = so_Write(o_Bytes);
  const std::string o_Twice = so_Write(o_Once);
  CT_Checker o_Second, o_Third;
  sv_Check(sb_Read(o_Once, &o_Second));
  sv_Check(sb_Read(o_Twice, &o_Third));
  sv_Check(o_Second.m_o == o_Third.m_o);
  return 0;
}
