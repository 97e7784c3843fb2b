/*
 * Defines the engine exceptions' destructors and the helper that throws CT_ExcBase.
 */
#include "Foundation/Database/Database/ExcBase.h"

CT_ExcBase::~CT_ExcBase() = default;
CT_ExcCache::~CT_ExcCache() = default;

void sv_ThrowMatrix(uint32_t n_Code)
{
  throw CT_ExcBase(n_Code);
}
