// Fuzz target for the stored word list image (CT_CompList).
//
// The input is restored as an image. A refused image must leave the list as
// it was with error 13 pending. An accepted one must be written back byte for
// byte (the reader takes only the canonical form), every word it yields must
// be found with its number, and searches of cut and extended words must keep
// the `matched` rules.
#include "FuzzSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool sb_Search(const CT_CompList& o_List, const char16_t* pcu_Elements, unsigned n_Length, unsigned* pn_Matched)
{
  if (o_List.n_GetElementSize() == 2)
    return o_List.b_Search(pcu_Elements, pn_Matched, n_Length);
  std::vector<char> ac_Narrow;
  for (unsigned n = 0; n < n_Length; ++n)
    ac_Narrow.push_back(static_cast<char>(pcu_Elements[n]));
  return o_List.b_Search(ac_Narrow.data(), pn_Matched, n_Length);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();
  const CT_Buffer o_Input(data, static_cast<unsigned>(size));

  CT_CompList o_List(1, 3, 1, 1, 16, 1252);
  o_List.b_Add("seed", 9);
  CT_Buffer o_Before;
  o_List.v_GetImage(&o_Before);

  o_List.v_Set(&o_Input);
  if (o_Errors.b_IsPending())
  {
    sv_Check(o_Errors.n_GetErrorCode() == 13);
    CT_Buffer o_After;
    o_List.v_GetImage(&o_After);
    sv_Check(o_After.b_IsEqual(&o_Before) && o_List.b_IsValid());
    o_Errors.v_ClearError();
    return 0;
  }

  sv_Check(o_List.b_IsValid());
  CT_Buffer o_Image;
  o_List.v_GetImage(&o_Image);
  if (size > 0)
    sv_Check(o_Image.b_IsEqual(&o_Input));

  unsigned n_Words = 0;
  for (CT_CompList::CT_Iterator o_It(&o_List); o_It.b_Next(); ++n_Words)
  {
    const char16_t* pcu = o_It.pcu_GetElements();
    const unsigned n_Length = o_It.n_GetLength();
    unsigned n_Matched = 0;
    sv_Check(sb_Search(o_List, pcu, n_Length, &n_Matched) && n_Matched == n_Length);
    if (o_List.n_GetElementSize() == 2)
      sv_Check(o_List.n_Search(pcu, n_Length) == (o_List.b_KeepsNumbers() ? o_It.n_GetNumber() : 0u));
    if (n_Length > 0)
    {
      // A cut word lies on this word's path.
      sb_Search(o_List, pcu, n_Length - 1, &n_Matched);
      sv_Check(n_Matched == n_Length - 1);
      // An extended word passes this held word, so at least it matches.
      std::vector<char16_t> au_Longer(pcu, pcu + n_Length);
      au_Longer.push_back(static_cast<char16_t>(o_List.n_GetElementSize() == 1 ? 0xFF : 0xFFFF));
      sb_Search(o_List, au_Longer.data(), n_Length + 1, &n_Matched);
      sv_Check(n_Matched >= n_Length);
    }
  }
  sv_Check(n_Words == o_List.n_GetCount());

  CT_CompList o_Copy(2);
  o_Copy.v_Set(&o_List);
  CT_Buffer o_CopyImage;
  o_Copy.v_GetImage(&o_CopyImage);
  sv_Check(o_CopyImage.b_IsEqual(&o_Image));
  return 0;
}
