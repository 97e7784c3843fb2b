// Reads the bytes as a stored segment, as a TM reads a TU's source or
// target, and shows it in a multi-font layout, whole and as a range before
// a field already there, with TAG groups shown in place; the layout must
// pass its whole-structure check after formatting, and the fields that
// stand for pictures and link results must carry their handles.
//
// Input: one byte that picks the segment's language and the expansion of
// TAG groups, then the stored segment text (at most 4 KiB are read).
#include "FuzzSupport.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "GUI/Panes/Text2MFC.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcn_Data, size_t n_Size)
{
  static CT_FakeFontBackend so_Backend;
  static const bool sb_Installed = (CT_FontBackend::spco_SetBackend(&so_Backend), true);
  (void)sb_Installed;
  static constexpr unsigned san_Languages[] = {0x409, 0x407, 0x411, 0x804, 0x419, 0x405, 0};
  if (n_Size < 1 || n_Size > 4097)
    return 0;
  const unsigned n_Language = san_Languages[pcn_Data[0] % std::size(san_Languages)];
  const int b_ExpandTags = (pcn_Data[0] >> 7) & 1;

  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_RTF_Control::sv_ResetRunTimeWords();
  const CT_CString o_Bytes(std::string_view(reinterpret_cast<const char*>(pcn_Data + 1), n_Size - 1));
  CT_RTF_Text o_Text;
  CT_TranslationMemory::sv_ParseStoredText(&o_Text, &o_Bytes, n_Language, nullptr, nullptr, nullptr);
  const bool b_Read = !CT_ErrorManager::spco_ErrorManager->b_IsPending();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  if (!b_Read)
    return 0;  // a damaged segment is refused by the reader: not a finding

  CT_MultiFontControl o_Control(nullptr);
  CT_RTF_Formatting o_Base;
  o_Base.n_TakeItem(CT_RTF_Text2MFC::sh_FS, 20, nullptr);
  CT_RTF_Text2MFC o_Renderer(nullptr, b_ExpandTags);
  static char sc_Data;
  o_Renderer.v_Emit(&o_Text, 1, 0, &o_Control, nullptr, &o_Base, &sc_Data);
  const unsigned n_Items = o_Text.n_GetItems();
  if (n_Items > 0 && o_Control.n_GetFieldsUsed() > 0)
    o_Renderer.v_Emit(&o_Text, (n_Items + 1) / 2, n_Items, &o_Control, o_Control.pv_GetField(1), nullptr, nullptr);
  sv_Check(!CT_ErrorManager::spco_ErrorManager->b_IsPending());

  void* const pv_Picture = reinterpret_cast<void*>(static_cast<uintptr_t>(CT_RTF_Text2MFC::sh_PICT));
  void* const pv_Result = reinterpret_cast<void*>(static_cast<uintptr_t>(CT_RTF_Text2MFC::sh_FLDRSLT));
  for (unsigned n = 1; n <= o_Control.n_GetFieldsUsed(); ++n)
  {
    const auto* pcco_Field = static_cast<const CT_MFL_Field*>(o_Control.pv_GetField(n));
    const CT_MFL_DataField* pcco_Data = pco_AsDataField(pcco_Field);
    if (pco_AsGraphicField(pcco_Field))
      sv_Check(pcco_Data->pv_GetData() == pv_Picture);
    else if (pco_AsTextField(pcco_Field))
      sv_Check(pcco_Data->pv_GetData() == &sc_Data || pcco_Data->pv_GetData() == pv_Result ||
               pcco_Data->pv_GetData() == nullptr);
  }
  static_cast<CT_MultiFontLayout&>(o_Control).v_Size(300, 200);
  o_Control.v_Format(nullptr);
  sv_Check(o_Control.b_IsValid());
  CT_FontManager::sv_FreeUnused();
  return 0;
}
