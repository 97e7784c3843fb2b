// Fuzz target for the linguistic resource file (CT_ResourceImage) and the
// loads a tool set makes from it.
//
// The input is read as it is, then once more with its checksums made right
// (each resource's that lies inside the input, then the directory's), so
// that mutations reach the directory and the resources behind them. A refused image must leave error 13 pending and the image
// empty. An accepted one is canonical: written again from its resources it gives the
// very same bytes. Every resource is then offered to the reader its number
// names (word lists, stemming rules, global automata, alphabets), as a tool
// set would: each must take it or refuse it with an error, never crash.
#include "FuzzSupport.h"
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void sv_Run(const uint8_t* data, size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  sv_Run(data, size);
  if (size >= CT_ResourceImage::sn_HeaderSize)
  {
    std::vector<uint8_t> ab_Sealed(data, data + size);
    const uint64_t n_Head = std::min<uint64_t>(CT_ResourceImage::sn_HeadSize(ab_Sealed.data()), size);
    for (uint64_t n_Entry = 32; n_Entry + 16 <= n_Head; n_Entry += 16)
    {
      const uint64_t n_Offset = n_ReadU32(ab_Sealed.data() + n_Entry + 4);
      const uint64_t n_Size = n_ReadU32(ab_Sealed.data() + n_Entry + 8);
      if (n_Offset + n_Size <= size)
        v_WriteU32(ab_Sealed.data() + n_Entry + 12, sn_Crc32(0, ab_Sealed.data() + n_Offset, n_Size));
    }
    v_WriteU32(ab_Sealed.data() + 20, sn_Crc32(0, ab_Sealed.data() + 32, n_Head - 32));
    sv_Run(ab_Sealed.data(), size);
  }
  return 0;
}

namespace
{
void sv_Run(const uint8_t* data, size_t size)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();

  CT_ResourceImage o_Image;
  if (!o_Image.b_Set(data, size))
  {
    sv_Check(o_Errors.n_GetErrorCode() == 13 && o_Image.n_GetCount() == 0);
    o_Errors.v_ClearError();
    return;
  }
  sv_Check(!o_Errors.b_IsPending());

  CT_ResourceImageWriter o_Writer;
  for (unsigned n = 1; n <= o_Image.n_GetCount(); ++n)
  {
    const uint32_t n_Number = o_Image.n_GetNumberAt(n);
    uint32_t n_Size = 0;
    const unsigned char* pcb = o_Image.pcb_Find(n_Number, &n_Size);
    sv_Check(pcb != nullptr && o_Writer.b_Add(n_Number, pcb, n_Size));

    const CT_Buffer o_Resource(pcb, n_Size);
    const unsigned n_Kind = n_Number >> 16;
    if (n_Kind == CT_LinguisticToolsManager::eo_StemmingRules)
    {
      CT_StemmingRuleSet o_Set;
      o_Set.v_Set(&o_Resource);
    }
    else if (n_Kind >= CT_LinguisticToolsManager::eo_Abbreviations &&
             n_Kind <= CT_LinguisticToolsManager::eo_OrdinalFollowers)
    {
      CT_CompList o_List(2, 0, 0, 0, 128, 0);
      o_List.v_Set(&o_Resource);
      o_List.b_Search(u"dr.");
    }
    else if (n_Number >= CT_LinguisticToolsManager::sn_AutomatonBase &&
             n_Number < CT_LinguisticToolsManager::sn_AutomatonBase + CT_LinguisticToolsManager::sn_Automata)
    {
      CT_CompiledFSA o_FSA;
      o_FSA.b_SetBuffer(&o_Resource);
    }
    o_Errors.v_ClearError();
  }

  std::vector<unsigned char> ab_Again;
  sv_Check(o_Writer.b_Write(&ab_Again));
  sv_Check(ab_Again.size() == size && std::equal(ab_Again.begin(), ab_Again.end(), data));
}
}  // namespace
