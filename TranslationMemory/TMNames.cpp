// Attribute names, value names and text-field names of a TM
// (TranslationMemory.h). Names are ordinals in lists that TU records refer
// to, so nothing here removes or renumbers a name.
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TranslationMemory.h"

// Looks up and adds the names behind a TM's numbers and turns stored numbers back into readable
// text. Numbers start at 1, and 0 means unknown or refused. Attributes live in two parallel lists:
// the attribute list gives a name its number, and the list of value maps holds that attribute's
// values at the same place, so the two must grow together. The add methods check the name, then
// look for it, then test the limit, and only then insert. The append methods go the other way,
// from the numbers in an attribute value set to names.
bool CT_TranslationMemory::sb_IsName(const CT_String* pcco_Name, unsigned n_MaxLength)
{
  if (pcco_Name == nullptr || pcco_Name->vb_IsEmpty() || pcco_Name->vn_GetLength() > n_MaxLength)
    return false;
  // A name holding the separator would split in two when the stored list is
  // read back, and every later ordinal would shift.
  for (size_t n = 0; n < pcco_Name->vn_GetLength(); ++n)
    if (pcco_Name->vn_GetAt(n) == su_ListSeparator)
      return false;
  return true;
}

unsigned CT_TranslationMemory::n_GetAttributeNumber(const CT_String* pcco_Name) const
{
  return sb_IsName(pcco_Name, sn_MaxNameLength) ? m_pco_Attributes->n_Get(pcco_Name) : 0;
}

unsigned CT_TranslationMemory::n_AddAttribute(const CT_String* pcco_Name)
{
  if (!sb_IsName(pcco_Name, sn_MaxNameLength))
    return 0;
  // Looked up before the limit is tested, so a known name still gets its number when the list is
  // full.
  if (const unsigned n_Known = m_pco_Attributes->n_Get(pcco_Name))
    return n_Known;
  if (m_pco_Attributes->n_GetCount() >= sn_MaxAttributes)
    return 0;
  const unsigned n_New = m_pco_Attributes->n_Insert(pcco_Name);
  // Leaves before a value map is added; otherwise the map list would be one longer than the name
  // list.
  if (n_New == 0)
    return 0;
  // The new map lands at the place equal to the new attribute's number, which is how
  // pcco_GetValueMap finds it.
  m_apco_ValueMaps.v_Insert(new CT_StringOrdinalMap(8));
  m_so_Setup.n_Attributes = m_pco_Attributes->n_GetCount();
  return n_New;
}

const CT_StringOrdinalMap* CT_TranslationMemory::pcco_GetValueMap(unsigned n_Attribute) const
{
  // Places count from 1, so the 0 that a failed name lookup returns gives nullptr here and callers
  // need no check of their own.
  return n_Attribute >= 1 && n_Attribute <= m_apco_ValueMaps.n_GetCount() ? m_apco_ValueMaps.o_GetAt(n_Attribute)
                                                                          : nullptr;
}

unsigned CT_TranslationMemory::n_GetAttributeValueNumber(unsigned n_Attribute, const CT_String* pcco_Value) const
{
  const CT_StringOrdinalMap* pcco_Map = pcco_GetValueMap(n_Attribute);
  // Passing ~0u lifts the length limit for values; the tests for an empty value and for the
  // separator still apply.
  if (pcco_Map == nullptr || !sb_IsName(pcco_Value, ~0u))
    return 0;
  return pcco_Map->n_Get(pcco_Value);
}

unsigned CT_TranslationMemory::n_AddAttributeValue(unsigned n_Attribute, const CT_String* pcco_Value)
{
  CT_StringOrdinalMap* pco_Map = const_cast<CT_StringOrdinalMap*>(pcco_GetValueMap(n_Attribute));
  if (pco_Map == nullptr || !sb_IsName(pcco_Value, ~0u))
    return 0;
  if (const unsigned n_Known = pco_Map->n_Get(pcco_Value))
    return n_Known;
  // A value number must fit the byte a record stores per value.
  if (pco_Map->n_GetCount() >= sn_MaxValues)
    return 0;
  return pco_Map->n_Insert(pcco_Value);
}

unsigned CT_TranslationMemory::n_AddTextField(const CT_String* pcco_Name)
{
  if (!sb_IsName(pcco_Name, sn_MaxNameLength))
    return 0;
  if (const unsigned n_Known = m_pco_TextFields->n_Get(pcco_Name))
    return n_Known;
  if (m_pco_TextFields->n_GetCount() >= sn_MaxTextFields)
    return 0;
  const unsigned n_New = m_pco_TextFields->n_Insert(pcco_Name);
  if (n_New != 0)
    ++m_so_Setup.n_TextFields;
  return n_New;
}

CT_StringOrdinalMap* CT_TranslationMemory::pco_GetAttributeValueMap(const CT_String* pcco_Name) const
{
  // An unknown name becomes attribute 0, which has no map, so the result is nullptr.
  return const_cast<CT_StringOrdinalMap*>(pcco_GetValueMap(n_GetAttributeNumber(pcco_Name)));
}

// Takes ownership of pco_Map in every case: it is either stored or deleted, so the caller must not
// delete it, nor use it after passing an unknown name.
void CT_TranslationMemory::v_SetAttributeValueMap(const CT_String* pcco_Name, CT_StringOrdinalMap* pco_Map)
{
  const unsigned n_Attribute = n_GetAttributeNumber(pcco_Name);
  // The second test matters after v_ClearAttributeValueMaps, when an attribute still has its
  // number but no place in the map list.
  if (n_Attribute == 0 || n_Attribute > m_apco_ValueMaps.n_GetCount())
  {
    delete pco_Map;
    return;
  }
  CT_StringOrdinalMap* pco_Old = m_apco_ValueMaps.o_GetAt(n_Attribute);
  // Setting the map that is already stored must not delete it, or the list would keep a dangling
  // pointer.
  if (pco_Old != pco_Map)
    delete pco_Old;
  m_apco_ValueMaps.v_SetAt(n_Attribute, pco_Map);
}

// Deletes the maps but leaves the attribute names, so the lists are out of step until one map per
// attribute has been appended again.
void CT_TranslationMemory::v_ClearAttributeValueMaps()
{
  for (unsigned n = 1; n <= m_apco_ValueMaps.n_GetCount(); ++n)
    delete m_apco_ValueMaps.o_GetAt(n);
  m_apco_ValueMaps.v_RemoveAll();
}

// The map goes to the next free place, so maps must be appended in the order of the attribute
// numbers. The list owns it from here on.
void CT_TranslationMemory::v_AppendAttributeValueMap(CT_StringOrdinalMap* pco_Map)
{
  m_apco_ValueMaps.v_Insert(pco_Map);
}

namespace
{
void sv_AppendText(CT_String* pco_Out, std::u16string_view o_Text)
{
  const CT_UString o(o_Text);
  pco_Out->vv_Append(o);
}
}  // namespace

// i_Entry counts from 1. An i_Value of -1 writes all values of the entry, 1 or more writes that
// one, and anything else writes nothing.
void CT_TranslationMemory::v_AppendAttributeValues(CT_String* pco_Out, const CT_AttributeValueSet* pcco_Set,
                                                   int i_Entry, int i_Value) const
{
  if (pco_Out == nullptr || pcco_Set == nullptr || i_Entry < 1 ||
      static_cast<unsigned>(i_Entry) > pcco_Set->n_GetCount())
    return;
  const st_AttributeValues* pcso = pcco_Set->pcso_GetAt(static_cast<unsigned>(i_Entry));
  const CT_StringOrdinalMap* pcco_Map = pcco_GetValueMap(static_cast<unsigned>(pcso->i_Attribute));
  auto v_AppendValue = [&](unsigned n_Place) {
    // A value without a known name is skipped, but the loop below still writes its separator.
    const CT_UString* pcco_Name = pcco_Map ? pcco_Map->pcco_Get(pcso->n_GetValueAt(n_Place)) : nullptr;
    if (pcco_Name)
      pco_Out->vv_Append(*pcco_Name);
  };
  if (i_Value == -1)
  {
    for (unsigned n = 1; n <= pcso->n_GetCount(); ++n)
    {
      if (n > 1)
        sv_AppendText(pco_Out, u", ");
      v_AppendValue(n);
    }
  }
  else if (i_Value >= 1 && static_cast<unsigned>(i_Value) <= pcso->n_GetCount())
    v_AppendValue(static_cast<unsigned>(i_Value));
}

// An i_Entry of -1 writes all entries with their attribute names, 0 writes the values alone, and 1
// or more writes that one entry.
void CT_TranslationMemory::v_AppendAttributes(CT_String* pco_Out, const CT_AttributeValueSet* pcco_Set, int i_Entry,
                                              int i_Value) const
{
  if (pco_Out == nullptr || pcco_Set == nullptr)
    return;
  auto v_AppendEntry = [&](unsigned n_Entry) {
    const CT_UString* pcco_Name =
      m_pco_Attributes->pcco_Get(static_cast<unsigned>(pcco_Set->pcso_GetAt(n_Entry)->i_Attribute));
    if (pcco_Name)
      pco_Out->vv_Append(*pcco_Name);
    // For an attribute "Domain" with the values "Law" and "Tax", i_Value -1 gives "Domain: Law,
    // Tax", 2 gives "Domain: Tax" and 0 gives just "Domain".
    if (i_Value != 0)
    {
      sv_AppendText(pco_Out, u": ");
      v_AppendAttributeValues(pco_Out, pcco_Set, static_cast<int>(n_Entry), i_Value);
    }
  };
  if (i_Entry == -1)
  {
    for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
    {
      if (n > 1)
        sv_AppendText(pco_Out, u"\t ");
      v_AppendEntry(n);
    }
  }
  else if (i_Entry == 0)
  {
    // Neither names nor values are wanted, so the loop would write nothing but separators.
    if (i_Value == 0)
      return;
    for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
    {
      if (n > 1)
        sv_AppendText(pco_Out, u", ");
      v_AppendAttributeValues(pco_Out, pcco_Set, static_cast<int>(n), i_Value);
    }
  }
  else if (static_cast<unsigned>(i_Entry) <= pcco_Set->n_GetCount())
    v_AppendEntry(static_cast<unsigned>(i_Entry));
}
