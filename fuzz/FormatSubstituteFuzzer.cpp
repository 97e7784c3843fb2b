// Fuzz target for format substitution (CT_RTF_FormatSubstitute).
//
// The input is three RTF fragments separated by "|||": the document source,
// the TU source and the TU target. Each is read as a stored segment; then
// the substitution runs once with the target and once without.
//
// Invariants:
//   - the walk stays inside both sources (AddressSanitizer watches it);
//   - the count is at most one per item of the two sources;
//   - without a target nothing can be carried, so the count is at least the
//     count with one; a plain TU source, whose formatted words are placed by
//     their text, counts at most one per item of the document source;
//   - the target keeps its characters (its string items may be split where
//     a word took a formatting), and its text stays valid.
#include "FuzzTMSupport.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "TranslationMemory/FormatSubstitute.h"
#include "TranslationMemory/FormatWords.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// A TM whose target is Hebrew, so that carried formattings are adapted.
CT_TranslationMemory* spco_TM()
{
  static const std::unique_ptr<CT_TranslationMemory> spo = spo_MakeFuzzTM(CT_Language::eo_Hebrew, 1);
  return spo.get();
}

// The characters of the text's string items.
std::u16string so_Characters(const CT_RTF_Text& ro_Text)
{
  std::u16string o;
  for (unsigned n = 1; n <= ro_Text.n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<CT_RTF_StringItem>(ro_Text.pco_AtGetItem(n)))
      o += pcco->pco_GetString()->o_GetText();
  return o;
}

void sv_Read(std::string_view o_Rtf, CT_RTF_Text* pco_Text)
{
  CT_RTF_ParseParagraph::sb_ParseFragment(o_Rtf, pco_Text, 0, nullptr, nullptr, nullptr, 1);
  o_Errors.v_ClearError();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  o_Errors.v_ClearError();
  std::string_view o_Input(reinterpret_cast<const char*>(pb_Data), n_Size);
  std::string_view ao_Parts[3];
  for (int n = 0; n < 2; ++n)
  {
    const size_t n_At = o_Input.find("|||");
    ao_Parts[n] = o_Input.substr(0, n_At);
    o_Input = n_At == std::string_view::npos ? std::string_view() : o_Input.substr(n_At + 3);
  }
  ao_Parts[2] = o_Input;
  CT_RTF_Text o_A, o_B, o_C;
  sv_Read(ao_Parts[0], &o_A);
  sv_Read(ao_Parts[1], &o_B);
  sv_Read(ao_Parts[2], &o_C);
  const unsigned n_Items = o_C.n_GetItems();
  const std::u16string o_Characters = so_Characters(o_C);

  CT_RTF_FormatSubstitute o;
  const unsigned n_Free = o.n_Substitute(&o_A, &o_B, nullptr, nullptr);
  const unsigned n_Carried = o.n_Substitute(&o_A, &o_B, &o_C, spco_TM());
  sv_Check(n_Free <= o_A.n_GetItems() + o_B.n_GetItems());
  if (CT_RTF_FormatWords::sb_IsPlain(&o_B))
    sv_Check(n_Carried <= o_A.n_GetItems());
  else
    sv_Check(n_Carried <= n_Free && o_C.n_GetItems() == n_Items);
  sv_Check(o_C.n_GetItems() >= n_Items && so_Characters(o_C) == o_Characters);
  sv_Check(o_C.b_IsValid());
  o_Errors.v_ClearError();
  return 0;
}
