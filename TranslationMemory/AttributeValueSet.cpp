// Attribute value sets (AttributeValueSet.h).
#include "TranslationMemory/AttributeValueSet.h"

#include "Platform/Basis/Containers/Buffer.h"

namespace
{
bool sb_IsAttribute(int i_Attribute)
{
  return i_Attribute >= 1 && i_Attribute <= st_AttributeValues::sn_MaxAttribute;
}
}  // namespace

// Values added singly and values merged from another entry both pass here, so the test for 0
// covers both ways in.
void st_AttributeValues::v_AddValue(uint8_t n_Value)
{
  if (n_Value != 0)
    o_Values.n_Insert(n_Value);
}

// The bytes are read as unsigned, so 200 sorts after 100; as signed bytes it would be negative and
// come first.
int st_AttributeValues::si_CompareValues(const void* pv_First, const void* pv_Second)
{
  const uint8_t n_First = *static_cast<const uint8_t*>(pv_First);
  const uint8_t n_Second = *static_cast<const uint8_t*>(pv_Second);
  return n_First > n_Second ? 1 : n_First < n_Second ? -1 : 0;
}

// The merge makes new entries, so each set frees its own.
CT_AttributeValueSet::CT_AttributeValueSet(const CT_AttributeValueSet& o_Other)
{
  v_MergeSet(&o_Other);
}

void CT_AttributeValueSet::v_RemoveAll()
{
  // Places are 1-based, so the unsigned counter can stop at 0 without wrapping.
  for (unsigned n = m_apso_Entries.n_GetCount(); n >= 1; --n)
    delete m_apso_Entries.o_GetAt(n);
  m_apso_Entries.v_RemoveAll();
}

void CT_AttributeValueSet::v_Assign(const CT_AttributeValueSet* pcco_Other)
{
  // Without this test an assignment to itself would free the entries before copying them. A null
  // set passes on and leaves this one empty.
  if (pcco_Other == this)
    return;
  v_RemoveAll();
  v_MergeSet(pcco_Other);
}

void CT_AttributeValueSet::v_MergeSet(const CT_AttributeValueSet* pcco_Other)
{
  if (pcco_Other == nullptr || pcco_Other == this)
    return;
  for (unsigned n = 1; n <= pcco_Other->n_GetCount(); ++n)
    v_Merge(pcco_Other->pcso_GetAt(n));
}

// With attributes 3 and 7 present, 5 gives place 2 and 8 gives place 3, one past the end.
unsigned CT_AttributeValueSet::n_InsertPlace(int i_Attribute) const
{
  unsigned n = 1;
  while (n <= n_GetCount() && pcso_GetAt(n)->i_Attribute <= i_Attribute)
    ++n;
  return n;
}

// The caller keeps its entry, as only values are copied. An entry without values still makes the
// attribute present here.
void CT_AttributeValueSet::v_Merge(const st_AttributeValues* pcso_Entry)
{
  if (pcso_Entry == nullptr || !sb_IsAttribute(pcso_Entry->i_Attribute))
    return;
  if (st_AttributeValues* pso = pso_GetAttribute(pcso_Entry->i_Attribute))
  {
    for (unsigned n = 1; n <= pcso_Entry->n_GetCount(); ++n)
      pso->v_AddValue(pcso_Entry->n_GetValueAt(n));
    return;
  }
  auto* pso_Copy = new st_AttributeValues(pcso_Entry->i_Attribute);
  for (unsigned n = 1; n <= pcso_Entry->n_GetCount(); ++n)
    pso_Copy->v_AddValue(pcso_Entry->n_GetValueAt(n));
  m_apso_Entries.v_InsertAt(n_InsertPlace(pso_Copy->i_Attribute), pso_Copy);
}

st_AttributeValues* CT_AttributeValueSet::pso_GetAttribute(int i_Attribute) const
{
  for (unsigned n = 1; n <= n_GetCount(); ++n)
    if (m_apso_Entries.o_GetAt(n)->i_Attribute == i_Attribute)
      return m_apso_Entries.o_GetAt(n);
  return nullptr;
}

void CT_AttributeValueSet::v_AddValue(int i_Attribute, uint8_t n_Value)
{
  // Tested before the lookup, so a refused value doesn't leave a new, empty entry behind.
  if (n_Value == 0 || !sb_IsAttribute(i_Attribute))
    return;
  st_AttributeValues* pso = pso_GetAttribute(i_Attribute);
  if (pso == nullptr)
  {
    pso = new st_AttributeValues(i_Attribute);
    m_apso_Entries.v_InsertAt(n_InsertPlace(i_Attribute), pso);
  }
  pso->v_AddValue(n_Value);
}

// After the last value is gone b_HasValue with value 0 still gives true; v_RemoveAttribute is what
// makes the attribute absent.
void CT_AttributeValueSet::v_RemoveValue(int i_Attribute, uint8_t n_Value)
{
  if (st_AttributeValues* pso = pso_GetAttribute(i_Attribute))
    pso->v_RemoveValue(n_Value);
}

void CT_AttributeValueSet::v_RemoveAttribute(int i_Attribute)
{
  for (unsigned n = 1; n <= n_GetCount(); ++n)
    if (m_apso_Entries.o_GetAt(n)->i_Attribute == i_Attribute)
    {
      delete m_apso_Entries.o_GetAt(n);
      m_apso_Entries.v_RemoveAt(n);
      // Leaving at once is enough, as an attribute has one entry, and the places after it have
      // just shifted.
      return;
    }
}

bool CT_AttributeValueSet::b_HasValue(int i_Attribute, uint8_t n_Value) const
{
  const st_AttributeValues* pcso = pso_GetAttribute(i_Attribute);
  if (pcso == nullptr)
    return false;
  return n_Value == 0 || pcso->b_HasValue(n_Value);
}

// If the other set has 3 with values 1 and 2 and 5 with value 4, and this one has 3 with value 2,
// the result is 2: value 1 of attribute 3 and the one value of attribute 5. Swapping the sets can
// change the result; a null set gives 0.
unsigned CT_AttributeValueSet::n_CountMissing(const CT_AttributeValueSet* pcco_Other) const
{
  unsigned n_Missing = 0;
  for (unsigned n = 1; pcco_Other != nullptr && n <= pcco_Other->n_GetCount(); ++n)
  {
    const st_AttributeValues* pcso_Theirs = pcco_Other->pcso_GetAt(n);
    const st_AttributeValues* pcso_Mine = pso_GetAttribute(pcso_Theirs->i_Attribute);
    if (pcso_Mine == nullptr)
    {
      n_Missing += pcso_Theirs->n_GetCount();
      continue;
    }
    for (unsigned k = 1; k <= pcso_Theirs->n_GetCount(); ++k)
      if (!pcso_Mine->b_HasValue(pcso_Theirs->n_GetValueAt(k)))
        ++n_Missing;
  }
  return n_Missing;
}

void CT_AttributeValueSet::v_WriteEntry(CT_Buffer* pco_Out, unsigned n_Place) const
{
  // Cleared first, so a place out of range leaves an empty buffer and not the previous item.
  pco_Out->v_Clear();
  if (n_Place < 1 || n_Place > n_GetCount())
    return;
  const st_AttributeValues* pcso = pcso_GetAt(n_Place);
  const uint8_t an_Head[2] = {0, static_cast<uint8_t>(pcso->i_Attribute)};
  pco_Out->v_Append(an_Head, 2);
  // The values lie side by side in the array and go out in one piece: attribute 5 with 2 and 9
  // becomes 0, 5, 2, 9. Without values there is no place 1 to point at.
  if (pcso->n_GetCount() > 0)
    pco_Out->v_Append(pcso->o_Values.pco_GetAt(1), pcso->n_GetCount());
}
