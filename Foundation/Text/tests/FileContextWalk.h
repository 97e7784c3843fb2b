// A unit's target made from its source (the source's items with their
// letters upper-cased), as a translating tool sets targets. Shared by the
// file-context tests and the fuzz target.
#pragma once

#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"

#include <string>

namespace file_context_test
{
inline void v_UpperCaseTarget(CT_FileContext* pco)
{
  const CT_RTF_CoarseSegment* pcco_Source = pco->pco_GetSource();
  CT_RTF_Text o_Target;
  o_Target.v_InCopyItems(0, static_cast<int>(text_context::n_Start(pcco_Source)) + 1,
                         static_cast<int>(text_context::n_End(pcco_Source)) - 1, pcco_Source->pco_GetText());
  for (unsigned n = 1; n <= o_Target.n_GetItems(); ++n)
    if (auto* pco_String = pco_IsA<CT_RTF_StringItem>(o_Target.pco_AtGetItem(n)))
    {
      std::u16string o(pco_String->pco_GetString()->o_GetText());
      for (char16_t& u : o)
        u = u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
      pco_String->pco_GetString()->v_Set(o.data(), o.size());
    }
  pco->v_SetTargetText(1, -1, &o_Target);
}
}  // namespace file_context_test
