// The attribute values of a TU (or of a TM user's project and filter
// settings): for each attribute, by number, the set of its value numbers.
//
//   st_AttributeValues   one attribute: its number (1..99) and its value
//                        numbers (1..255), ascending, each once;
//   CT_AttributeValueSet the attributes, ascending by number, each once.
//
// Value 0 and attribute numbers outside 1..99 never enter a set: neither
// could be written into a record item (0 ends an item, and tags of 100 and
// more are text fields and segments). Operations given them change nothing.
//
// In a TU record an attribute is the item 0, number, values (TURecord.h,
// docs/formats/tu-record.md); v_WriteEntry makes those bytes.
//
// Costs: lookups and inserts are linear in the attributes and logarithmic
// in the values (sorted arrays). Ownership: a set owns its entries. No
// errors are raised. One thread at a time.
#pragma once

#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/SortedArray.h"

#include <cstdint>

class CT_Buffer;

struct st_AttributeValues
{
  static constexpr int sn_MaxAttribute = 99;

  explicit st_AttributeValues(int i_Number) : i_Attribute(i_Number), o_Values(&si_CompareValues, 8) {}
  st_AttributeValues(const st_AttributeValues& o_Other) = default;
  st_AttributeValues& operator=(const st_AttributeValues&) = delete;

  // Inserts the value unless present; 0 is refused.
  void v_AddValue(uint8_t n_Value);
  void v_RemoveValue(uint8_t n_Value) { o_Values.b_Remove(n_Value); }
  bool b_HasValue(uint8_t n_Value) const { return o_Values.n_Find(n_Value) != 0; }
  unsigned n_GetCount() const { return o_Values.n_GetCount(); }
  // The value at a 1-based place.
  uint8_t n_GetValueAt(unsigned n_Place) const { return o_Values.o_GetAt(n_Place); }

  // Unsigned byte order: 1 when the first is greater, -1 when smaller, 0 when equal.
  static int si_CompareValues(const void* pv_First, const void* pv_Second);

  int i_Attribute;
  CT_SortedArray<uint8_t> o_Values;
};

class CT_AttributeValueSet
{
public:
  CT_AttributeValueSet() = default;
  // Empty, then every entry of the other merged in.
  CT_AttributeValueSet(const CT_AttributeValueSet& o_Other);
  CT_AttributeValueSet& operator=(const CT_AttributeValueSet&) = delete;
  ~CT_AttributeValueSet() { v_RemoveAll(); }

  // Frees every entry (last first) and empties the set.
  void v_RemoveAll();
  void v_Assign(const CT_AttributeValueSet* pcco_Other);
  void v_MergeSet(const CT_AttributeValueSet* pcco_Other);
  // Adds the entry's missing values to the attribute's entry, or inserts a
  // copy of it in attribute order.
  void v_Merge(const st_AttributeValues* pcso_Entry);

  unsigned n_GetCount() const { return m_apso_Entries.n_GetCount(); }
  // The entry at a 1-based place (1..count).
  const st_AttributeValues* pcso_GetAt(unsigned n_Place) const { return m_apso_Entries.o_GetAt(n_Place); }
  // The attribute's entry, or null.
  st_AttributeValues* pso_GetAttribute(int i_Attribute) const;

  // Adds the value to the attribute's entry, making the entry in attribute
  // order when absent. Value 0 or an attribute outside 1..99 changes nothing.
  void v_AddValue(int i_Attribute, uint8_t n_Value);
  // Removes the value; the entry stays, possibly without values.
  void v_RemoveValue(int i_Attribute, uint8_t n_Value);
  void v_RemoveAttribute(int i_Attribute);
  // False when the attribute is absent; true for value 0 when present;
  // otherwise whether the entry holds the value.
  bool b_HasValue(int i_Attribute, uint8_t n_Value) const;
  // The number of values of the other set that this one lacks.
  unsigned n_CountMissing(const CT_AttributeValueSet* pcco_Other) const;

  // Out becomes the record item of the entry at place n: 0, the attribute
  // number, the values ascending.
  void v_WriteEntry(CT_Buffer* pco_Out, unsigned n_Place) const;

private:
  // The place before which an entry of the attribute goes (count + 1 at the end).
  unsigned n_InsertPlace(int i_Attribute) const;

  CT_Array<st_AttributeValues*> m_apso_Entries;  // owned, ascending by attribute
};
