/*
 * Extracts one separator-delimited item by skipping n_Item - 1 separators and then copying up to
 * the next separator or the end of the text.
 */
#include "Platform/Basis/Strings/StringScanner.h"

#include "Platform/Basis/Strings/String.h"

void CT_StringScanner::v_Item(CT_String* pco_Out, const CT_String& o_Text, char16_t u_Separator, unsigned n_Item) const
{
  if (!pco_Out)
    return;
  const st_TextView o_View = o_Text.vo_GetView();
  size_t n_Begin = 0;
  size_t n_End = o_View.n_Length;
  bool b_Found = n_Item != 0;
  // Item k begins after the (k-1)th separator.
  for (unsigned k = 1; b_Found && k < n_Item; ++k)
  {
    while (n_Begin < o_View.n_Length && o_View.n_GetUnit(n_Begin) != u_Separator)
      ++n_Begin;
    // Running out of text before the separator means the item does not exist. In "a,,b" item 2 is
    // empty, item 3 is "b" and item 4 ends here.
    if (n_Begin == o_View.n_Length)
      b_Found = false;
    ++n_Begin;
  }
  if (!b_Found)
  {
    pco_Out->vv_Clear();
    return;
  }
  n_End = n_Begin;
  while (n_End < o_View.n_Length && o_View.n_GetUnit(n_End) != u_Separator)
    ++n_End;
  if (o_View.b_Wide)
    pco_Out->v_Set(o_View.o_Wide().data() + n_Begin, n_End - n_Begin);
  else
    pco_Out->v_Set(o_View.o_Bytes().data() + n_Begin, n_End - n_Begin, static_cast<int>(o_View.n_CodePage));
}
