// Fuzz target for the binary tokenizer rules.
//
// The input is read as a rule buffer. A refused buffer must leave an error
// of the rule reader pending. An accepted one must write back a buffer that
// reads again, and two more round trips must give that buffer back byte for
// byte (one round trip reverses the order of the recognising automata).
// The rules read are then used to tokenize a short text, so that foreign
// automata, word lists and grouping automata run too.
#include "FuzzSupport.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "fuzz/TokenizeSample.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
CT_Buffer so_RoundTrip(const CT_Buffer& o_Buffer)
{
  CT_TokenizerParameters o_Rules;
  sv_Check(CT_TokenizerParameterBinaryIO::sb_Read(&o_Rules, &o_Buffer));
  CT_Buffer o_Out;
  sv_Check(CT_TokenizerParameterBinaryIO::sb_Emit(&o_Rules, &o_Out));
  return o_Out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_ClearError();
  const CT_Buffer o_Input(pcb_Data, static_cast<unsigned>(n_Size));
  auto po_Rules = std::make_unique<CT_TokenizerParameters>();
  if (!CT_TokenizerParameterBinaryIO::sb_Read(po_Rules.get(), &o_Input))
  {
    const unsigned n_Code = pco_Errors->n_GetErrorCode();
    sv_Check(n_Code >= 34213 && n_Code <= 34224);
    pco_Errors->v_ClearError();
    return 0;
  }
  sv_Check(!pco_Errors->b_IsPending());
  CT_Buffer o_First;
  sv_Check(CT_TokenizerParameterBinaryIO::sb_Emit(po_Rules.get(), &o_First));
  const CT_Buffer o_Second = so_RoundTrip(o_First);
  const CT_Buffer o_Third = so_RoundTrip(o_Second);
  sv_Check(o_Third.b_IsEqual(&o_First));

  sv_TokenizeSample(po_Rules.release());
  pco_Errors->v_ClearError();
  return 0;
}
