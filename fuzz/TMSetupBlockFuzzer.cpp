// Fuzz target for the stored setup block (CT_TMSetupBlock).
//
// The input is a resource 1 as stored (scrambled). It is unscrambled and
// read; a refused block leaves the setup untouched. A block taken has its
// counts within their limits and every text field terminated, and writes
// back to bytes that read again to the same block.
#include "FuzzSupport.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  std::vector<uint8_t> ab(pcb_Data, pcb_Data + n_Size);
  CT_TMSetupBlock::sv_Scramble(ab.data(), ab.size());
  st_TMSetup so{};
  so.n_Targets = 99;
  if (!CT_TMSetupBlock::sb_Read(ab.data(), ab.size(), &so))
  {
    sv_Check(so.n_Targets == 99);
    return 0;
  }
  sv_Check(so.n_Targets <= st_TMSetup::sn_MaxTargets);
  sv_Check(so.n_Attributes <= CT_TranslationMemory::sn_MaxAttributes);
  sv_Check(so.n_TextFields <= CT_TranslationMemory::sn_MaxTextFields);
  sv_Check(memchr(so.ac_Description, 0, sizeof(so.ac_Description)) != nullptr);
  sv_Check(so.au_Creator[21] == 0 && so.aso_Targets[15].au_Font[31] == 0);
  std::vector<uint8_t> ab_Out(CT_TMSetupBlock::sn_SetupBlockSize);
  CT_TMSetupBlock::sv_Write(&so, ab_Out.data());
  st_TMSetup so_Again{};
  sv_Check(CT_TMSetupBlock::sb_Read(ab_Out.data(), ab_Out.size(), &so_Again));
  std::vector<uint8_t> ab_Again(CT_TMSetupBlock::sn_SetupBlockSize);
  CT_TMSetupBlock::sv_Write(&so_Again, ab_Again.data());
  sv_Check(ab_Again == ab_Out);
  return 0;
}
