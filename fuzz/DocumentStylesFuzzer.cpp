// The style names Open File... of the non-translatable styles reads from a
// fuzzed RTF document: the header only, through the RTF file context, once
// for the character styles and once for the paragraph styles.
//
// Invariants:
//   - a read either succeeds with no error pending, or fails with an error
//     pending and the caller's list untouched;
//   - the two kinds succeed or fail together (one header, one parse);
//   - reading again gives the same names (nothing is kept between reads);
//   - no name is longer than the document.
#include "FuzzSupport.h"

#include "Dialogs/StyleListDocument.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// True with the names read; the list is checked untouched on failure.
bool sb_Read(const CT_UString& o_File, unsigned h_Kind, std::vector<std::u16string>* pao_Names)
{
  static const std::vector<std::u16string> sao_Sentinel = {u"untouched"};
  *pao_Names = sao_Sentinel;
  o_Errors.v_ClearError();
  const bool b = b_ReadRTFStyles(o_File, h_Kind, pao_Names);
  sv_Check(b != o_Errors.b_IsPending());
  if (!b)
    sv_Check(*pao_Names == sao_Sentinel);
  o_Errors.v_ClearError();
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  static const unsigned sh_Character = CT_RTF_Control::sh_GetControl("cs");
  static const unsigned sh_Paragraph = CT_RTF_Control::sh_GetControl("s");
  const std::string o_Path = so_FuzzFolder("qlx-document-styles-fuzz") + "/in.rtf";
  {
    std::ofstream o(o_Path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  }
  const CT_UString o_File(CT_WinFile::so_FromUtf8(o_Path));
  std::vector<std::u16string> ao_Character, ao_Paragraph, ao_Again;
  const bool b_Character = sb_Read(o_File, sh_Character, &ao_Character);
  const bool b_Paragraph = sb_Read(o_File, sh_Paragraph, &ao_Paragraph);
  sv_Check(b_Character == b_Paragraph);
  if (!b_Character)
    return 0;
  for (const auto* pao : {&ao_Character, &ao_Paragraph})
    for (const std::u16string& o : *pao)
      sv_Check(o.size() <= n_Size);
  sv_Check(sb_Read(o_File, sh_Character, &ao_Again) && ao_Again == ao_Character);
  return 0;
}
