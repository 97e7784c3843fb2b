// Inside the text library: small helpers of the text context's files
// (TextContext.h).
#pragma once

#include "Foundation/Text/RTF/Text.h"

namespace text_context
{
inline int i(unsigned n)
{
  return static_cast<int>(n);
}
// The item index of a mark's start (slot 1) and end (slot 2) position; 0
// when the slot is empty.
inline unsigned n_Start(const CT_RTF_Mark* pcco)
{
  return pcco->n_InGetPosition(1);
}
inline unsigned n_End(const CT_RTF_Mark* pcco)
{
  return pcco->n_InGetPosition(2);
}
}  // namespace text_context
