// CT_TranslationMemory: the recovery step at the end of an open (contract
// in TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

void CT_TranslationMemory::v_SettleAfterOpen(int i_Level)
{
  QLX_RETURN_IF_ERROR();
  // A rebuild learns thousands of rows in the time a few hundred single
  // row adds take: an exclusive open does it in one, and drops the add a
  // kill left unfinished on the way.
  if (b_IsExclusive())
  {
    const unsigned n_Behind = n_GetRowsBehind();
    QLX_RETURN_IF_ERROR();
    if (n_Behind != 0)
      return v_FinishPartialAdds();
  }
  v_SettleAfterKill(i_Level >= si_LevelReadWrite);
}
