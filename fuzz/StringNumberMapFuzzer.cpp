// Fuzz target for the stored string-number map image (CT_StringNumberMap).
//
// The input is read as an image. A refused image must leave the map as it
// was with error 13 pending. An accepted one must be written back byte for
// byte (the image has one form only), both look-ups must answer with the
// first entry of each text and of each number, and appending the image to
// the map must double it.
#include "FuzzSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();
  const CT_Buffer o_Input(data, static_cast<unsigned>(size));

  CT_StringNumberMap o_Map;
  o_Map.v_Insert(u"seed", 9);
  CT_Buffer o_Before;
  o_Map.v_Map2Buffer(&o_Before);

  o_Map.v_Buffer2Map(&o_Input, 0);
  if (o_Errors.b_IsPending())
  {
    sv_Check(o_Errors.n_GetErrorCode() == 13);
    o_Errors.v_ClearError();
    CT_Buffer o_After;
    o_Map.v_Map2Buffer(&o_After);
    sv_Check(o_After.b_IsEqual(&o_Before));
    return 0;
  }

  CT_Buffer o_Image;
  o_Map.v_Map2Buffer(&o_Image);
  if (size > 0)
    sv_Check(o_Image.b_IsEqual(&o_Input));

  sv_Check(o_Map.b_IsValid());
  for (unsigned n = 1; n <= o_Map.n_GetCount(); ++n)
  {
    const CT_UString* pcco_Text = o_Map.pcco_GetTextAt(n);
    const uint32_t n_Number = o_Map.n_GetNumberAt(n);
    const unsigned n_First = o_Map.n_FindText(pcco_Text->o_GetText());
    sv_Check(n_First != 0 && n_First <= n && *o_Map.pcco_GetTextAt(n_First) == pcco_Text->o_GetText());
    const unsigned n_FirstNumber = o_Map.n_FindNumber(n_Number);
    sv_Check(n_FirstNumber != 0 && n_FirstNumber <= n && o_Map.n_GetNumberAt(n_FirstNumber) == n_Number);
    sv_Check(o_Map.n_Get(pcco_Text->o_GetText()) == o_Map.n_GetNumberAt(n_First));
  }

  const unsigned n_Count = o_Map.n_GetCount();
  o_Map.v_Buffer2Map(&o_Image, CT_StringNumberMap::sn_Append);
  sv_Check(!o_Errors.b_IsPending() && o_Map.n_GetCount() == 2 * n_Count && o_Map.b_IsValid());
  for (unsigned n = 1; n <= n_Count; ++n)
    sv_Check(*o_Map.pcco_GetTextAt(n) == o_Map.pcco_GetTextAt(n + n_Count)->o_GetText() &&
             o_Map.n_GetNumberAt(n) == o_Map.n_GetNumberAt(n + n_Count));
  return 0;
}
