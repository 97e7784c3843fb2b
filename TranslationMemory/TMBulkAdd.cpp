// Adding many TUs at once (TranslationMemory.h): partial adds file each
// record and its identity key only; one reorganisation then learns the fuzzy
// index of all of them in a single combined build, which is far cheaper
// than a fuzzy-index row per record.
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

void CT_TranslationMemory::v_PartialAdd(CT_TURecord* pco_Record)
{
  vv_PartialAddRecord(pco_Record, 0);
  QLX_RETURN_IF_ERROR();
}

bool CT_TranslationMemory::b_ReserveBeside(CT_UString* po_Name)
{
  *po_Name = CT_UString(pcco_GetDataFile() ? pcco_GetDataFile()->vpcco_GetFile()->o_GetPath().o_GetText() : u"");
  // A free name beside the TM (the rebuilt files are renamed into place, so
  // they must be in the TM's folder); the empty file that reserved it goes
  // before the target set is made under it.
  CT_FileSystem::sv_MakeTemporaryName(po_Name, u"$QLX", u"TMQ", 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    return false;
  // Another opener's recovery may have removed it already (a reservation
  // nobody's rebuild names yet looks stray): the name is as free either way.
  if (!CT_FileSystem::sb_Remove(*po_Name))
  {
    if (CT_FileSystem::sb_IsExistent(*po_Name))
      return false;
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  return true;
}

void CT_TranslationMemory::v_FinishPartialAdds()
{
  QLX_RETURN_IF_ERROR();
  CT_UString o_Temporary;
  if (!b_ReserveBeside(&o_Temporary))
    return QLX_ADD_LOCATION();
  const CT_WinFile o_Name(o_Temporary.qcuz_GetString());
  CT_TranslationMemory o_Target(&o_Name, this);
  vv_ReOrganize(&o_Target, nullptr);
}

void CT_TranslationMemory::sv_PlainToStored(std::u16string_view o_Plain, unsigned n_LanguageID, CT_CString* pco_Out)
{
  CT_RTF_Text o_Text;
  auto* pco_String = new CT_RTF_StringItem;
  pco_String->pco_GetString()->v_Set(o_Plain.data(), o_Plain.size());
  pco_String->v_SetCodePage(static_cast<int>(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_LanguageID)));
  o_Text.v_InTakeItem(0, pco_String);
  CT_MemoryOutput o_Out;
  CT_RTF_EmitDatabase(o_Out, &o_Text, 1, 1, 0);
  const std::string_view o_Bytes = o_Out.o_GetBytes();
  pco_Out->v_Set(o_Bytes.data(), o_Bytes.size(), 1252);
}
