// Fuzz target for the TU record reader (CT_TURecord).
//
// The input is a record's bytes. vv_SetRecord either refuses it with 50052
// (leaving the empty record) or takes it; then every reader runs over it:
// segments, attributes, the text-field walk and lookups, the parsed texts,
// the tokens and the identity key. None may read outside the bytes. Then a
// segment, a text field and an attribute value are written, and each must
// read back as written from a record that is still whole (ends in its 0).
#include "FuzzTMSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_TranslationMemory* spco_TM()
{
  // Destroyed at exit with what it holds, so the leak check stays quiet.
  static const std::unique_ptr<CT_TranslationMemory> spo = [] {
    auto pco = spo_MakeFuzzTM(CT_Language::eo_German, CT_Language::eo_GermanGermany);
    sv_AddFuzzFields(pco.get(), {u"a", u"b", u"c"});
    pco->v_LoadSourceTools();
    pco->v_LoadTargetTools();
    o_Errors.v_ClearError();
    return pco;
  }();
  return spo.get();
}

void sv_ReadEverything(CT_TURecord* pco)
{
  const auto* pcb = static_cast<const uint8_t*>(pco->pcco_GetRecord()->pcv_GetData());
  const unsigned n_Size = pco->n_GetLength();
  // Every segment item the bytes hold, by its language bytes (a 0 among
  // them ends the item: no language is stored there).
  for (unsigned n = CT_TURecord::sn_HeaderSize; n + 3 < n_Size; ++n)
    if (pcb[n] == 0 && pcb[n + 1] == CT_TURecord::sn_SegmentTag && pcb[n + 2] != 0 && pcb[n + 3] != 0)
    {
      const unsigned n_Sub = pcb[n + 3] == CT_TURecord::sn_AnySub ? 0 : pcb[n + 3];
      const char* pcc = pco->pc_GetSegment(pcb[n + 2], n_Sub);
      sv_Check(pcc != nullptr && pcc >= reinterpret_cast<const char*>(pcb) &&
               pcc + std::strlen(pcc) < reinterpret_cast<const char*>(pcb) + n_Size);
      CT_RTF_Text o_Text;
      pco->pco_ParseSegment(&o_Text, pcb[n + 2], n_Sub, CT_TURecord::es_SourceMode);
      o_Errors.v_ClearError();
    }
  for (unsigned n = 1; n <= pco->pcco_GetAttributes()->n_GetCount(); ++n)
    sv_Check(pco->pcco_GetAttributes()->pcso_GetAt(n)->i_Attribute <= 3);
  unsigned n_Field = 0;
  const char* pcc_Cursor = nullptr;
  while (pco->b_GetNextTextField(&n_Field, &pcc_Cursor))
    sv_Check(n_Field >= 1 && n_Field <= 3);
  CT_UString o_Field;
  for (unsigned n = 0; n <= 50; ++n)
    pco->b_GetTextField(&o_Field, n);
  pco->pco_GetSourceText();
  pco->pco_GetTargetText();
  pco->pcco_GetSourceTokens();
  pco->pcco_GetTargetTokens();
  pco->vpcco_GetIdentityKey();
  o_Errors.v_ClearError();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size > 4096)
    return 0;
  o_Errors.v_ClearError();
  CT_TURecord o_Record(spco_TM());
  const CT_Buffer o_Bytes(pb_Data, static_cast<unsigned>(n_Size));
  o_Record.vv_SetRecord(&o_Bytes);
  if (o_Errors.b_IsPending())
  {
    sv_Check(o_Errors.n_GetErrorCode() == 50052 && o_Record.n_GetLength() == CT_TURecord::sn_EmptySize);
    return 0;
  }
  sv_ReadEverything(&o_Record);

  o_Record.v_SetSourceSegment("x");
  const CT_UString o_Text(u"field");
  sv_Check(o_Record.b_SetTextField(&o_Text, 2));
  o_Record.v_SetAttributeValue(3, 7u, true);
  sv_Check(!o_Errors.b_IsPending());
  sv_Check(o_Record.n_GetLength() > CT_TURecord::sn_HeaderSize);
  sv_Check(static_cast<const uint8_t*>(o_Record.pcco_GetRecord()->pcv_GetData())[o_Record.n_GetLength() - 1] == 0);
  sv_Check(std::strcmp(o_Record.pc_GetSourceSegment(), "x") == 0);
  CT_UString o_Read;
  sv_Check(o_Record.b_GetTextField(&o_Read, 2) && o_Read == u"field");
  sv_Check(o_Record.b_HasAttributeValue(3, 7));
  sv_ReadEverything(&o_Record);
  return 0;
}
