// Fuzz target for the segmentation rules text.
//
// The input is read as UTF-16 (byte pairs, low byte first). Whatever it
// holds, the rules read from it must write a text that reads back to the
// same rules, stop characters and file names, and that text must write
// back unchanged.
#include "Foundation/Text/RTF/Segmentator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void sv_Check(bool b_Condition)
{
  if (!b_Condition)
    std::abort();
}

bool sb_SameRule(const CT_RTF_Segmentator::st_Rule* a, const CT_RTF_Segmentator::st_Rule* b)
{
  return a->o_Name.o_GetText() == b->o_Name.o_GetText() &&
         a->o_StopCharacters.o_GetText() == b->o_StopCharacters.o_GetText() && a->i_Exception == b->i_Exception &&
         a->n_LeadingCharacters == b->n_LeadingCharacters && a->n_LeadingWords == b->n_LeadingWords &&
         a->n_TrailingWhiteSpace == b->n_TrailingWhiteSpace && a->n_NumberOfDots == b->n_NumberOfDots &&
         std::memcmp(a->an_Conditions, b->an_Conditions, sizeof a->an_Conditions) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  std::u16string o_Input(size / 2, u'\0');
  for (size_t n = 0; n < o_Input.size(); ++n)
    o_Input[n] = static_cast<char16_t>(data[2 * n] | data[2 * n + 1] << 8);

  const CT_UString o_Text(o_Input);
  CT_RTF_Segmentator o_Read;
  o_Read.v_ReadRules(&o_Text);
  CT_UString o_Written;
  o_Read.v_EmitRules(&o_Written);

  CT_RTF_Segmentator o_Again;
  o_Again.v_ReadRules(&o_Written);
  sv_Check(o_Again.n_GetRules() == o_Read.n_GetRules());
  for (unsigned n = 1; n <= o_Read.n_GetRules(); ++n)
    sv_Check(sb_SameRule(o_Again.pso_GetRuleAt(static_cast<int>(n)), o_Read.pso_GetRuleAt(static_cast<int>(n))));
  sv_Check(o_Again.pcco_GetStopCharacters()->o_GetText() == o_Read.pcco_GetStopCharacters()->o_GetText());
  CT_UString o_FilesA, o_FilesB, o_FollowersA, o_FollowersB;
  o_Read.v_GetRuleFiles(&o_FilesA, &o_FollowersA);
  o_Again.v_GetRuleFiles(&o_FilesB, &o_FollowersB);
  sv_Check(o_FilesA.o_GetText() == o_FilesB.o_GetText() && o_FollowersA.o_GetText() == o_FollowersB.o_GetText());

  CT_UString o_Rewritten;
  o_Again.v_EmitRules(&o_Rewritten);
  sv_Check(o_Rewritten.o_GetText() == o_Written.o_GetText());

  // A copy writes the same text.
  const CT_RTF_Segmentator o_Copy(&o_Read);
  CT_UString o_Copied;
  o_Copy.v_EmitRules(&o_Copied);
  sv_Check(o_Copied.o_GetText() == o_Written.o_GetText());
  return 0;
}
