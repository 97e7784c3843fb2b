/*
 * Follows the base links from a record up to its root, to test kinship or to convert an object
 * pointer.
 */
#include "Platform/Basis/Core/Type.h"

bool CT_Type::b_IsKindOf(const CT_Type* pcco_Other) const
{
  for (const CT_Type* pcco_Type = this; pcco_Type != nullptr; pcco_Type = pcco_Type->m_pcco_Base)
    if (pcco_Type == pcco_Other)
      return true;
  return false;
}

void* CT_Type::pv_CastTo(void* pv_Object, const CT_Type* pcco_Target) const
{
  if (pv_Object == nullptr || pcco_Target == nullptr)
    return nullptr;
  for (const CT_Type* pcco_Type = this; pcco_Type != nullptr; pcco_Type = pcco_Type->m_pcco_Base)
  {
    if (pcco_Type == pcco_Target)
      return pv_Object;
    // Converted before the step up, since each function expects a pointer to its own type; a root
    // has none to call.
    if (pcco_Type->m_pcco_Base != nullptr)
      pv_Object = pcco_Type->m_pf_ToBase(pv_Object);
  }
  return nullptr;
}
