// CT_TURecord: attribute items and text-field items (TURecord.h).
#include "TranslationMemory/TURecord.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstring>

// Reads and edits the attribute and text-field items inside a TU's byte record. Behind the header
// the items follow one another, each led by a 0 byte and a tag: attribute tags lie below
// sn_FirstFieldTag, text-field tags between it and sn_SegmentTag, segments from there on.
// Attributes are changed in m_o_Attributes and then written back as a whole, while text fields are
// edited directly in the bytes. Searches and bulk removals rely on the items standing in tag
// order.
unsigned CT_TURecord::n_TMAttributeLimit() const
{
  return m_pco_TM ? m_pco_TM->pco_GetAttributeNames()->n_GetCount() : st_AttributeValues::sn_MaxAttribute;
}

unsigned CT_TURecord::n_TMTextFieldLimit() const
{
  return m_pco_TM ? m_pco_TM->pco_GetTextFieldNames()->n_GetCount() % 256 : sn_MaxTextField;
}

// ---- attributes

void CT_TURecord::v_ReadAttributes()
{
  m_o_Attributes.v_RemoveAll();
  const unsigned n_Size = n_GetLength();
  const uint8_t* pcb = pcb_Bytes();
  const unsigned n_Limit = n_TMAttributeLimit();
  st_AttributeValues so_Current(0);
  // An attribute is merged when the 0 behind its values is reached, before the next tag is
  // checked, so the last one is kept even if that 0 leads a text field. The bytes 0 3 5 7 0 give
  // attribute 3 the values 5 and 7.
  for (unsigned n = sn_HeaderSize; n < n_Size;)
  {
    if (pcb[n] != 0)
    {
      so_Current.v_AddValue(pcb[n]);
      ++n;
      continue;
    }
    if (so_Current.i_Attribute != 0)
      m_o_Attributes.v_Merge(&so_Current);
    if (n + 1 >= n_Size || pcb[n + 1] == 0 || pcb[n + 1] >= sn_FirstFieldTag || pcb[n + 1] > n_Limit)
      break;
    so_Current.o_Values.v_RemoveAll();
    so_Current.i_Attribute = pcb[n + 1];
    n += 2;
  }
}

void CT_TURecord::v_WriteAttributes()
{
  const CT_ItemsKept o_Kept(this);
  v_MakeWritable();
  CT_Buffer* pco = pco_GetRecordBytes();
  pco->v_Remove(sn_HeaderSize, n_FirstItemFrom(sn_FirstFieldTag) - sn_HeaderSize);
  CT_Buffer o_Item;
  // Every entry is inserted at the front, so going from the last to the first leaves them in the
  // order of the set.
  for (unsigned n = m_o_Attributes.n_GetCount(); n >= 1; --n)
  {
    if (m_o_Attributes.pcso_GetAt(n)->n_GetCount() == 0)
      continue;
    m_o_Attributes.v_WriteEntry(&o_Item, n);
    pco->v_Insert(sn_HeaderSize, o_Item.pcv_GetData(), o_Item.n_GetSize());
  }
}

void CT_TURecord::v_SetAttributes(const CT_AttributeValueSet* pcco_Set)
{
  m_o_Attributes.v_Assign(pcco_Set);
  v_WriteAttributes();
}

void CT_TURecord::v_SetAttributeValue(unsigned n_Attribute, unsigned n_Value, bool b_Add)
{
  // A value takes one byte in an item. Without this check 256 would be cast to 0, the byte that
  // separates items.
  if (n_Value > 255)
    return;
  if (b_Add)
    m_o_Attributes.v_AddValue(static_cast<int>(n_Attribute), static_cast<uint8_t>(n_Value));
  else
    m_o_Attributes.v_RemoveValue(static_cast<int>(n_Attribute), static_cast<uint8_t>(n_Value));
  v_WriteAttributes();
}

void CT_TURecord::v_SetAttributeValue(unsigned n_Attribute, const CT_String* pcco_Value, bool b_Add)
{
  // The number 0 stands for a value that was not resolved, which is also the case without a TM;
  // the record is then left alone.
  const unsigned n_Value = m_pco_TM ? m_pco_TM->n_GetAttributeValueNumber(n_Attribute, pcco_Value) : 0;
  if (n_Value != 0)
    v_SetAttributeValue(n_Attribute, n_Value, b_Add);
}

void CT_TURecord::v_SetAttributeValue(const CT_String* pcco_Attribute, const CT_String* pcco_Value, bool b_Add)
{
  const unsigned n_Attribute = m_pco_TM ? m_pco_TM->n_GetAttributeNumber(pcco_Attribute) : 0;
  if (n_Attribute != 0)
    v_SetAttributeValue(n_Attribute, pcco_Value, b_Add);
}

bool CT_TURecord::b_HasAttributeValue(unsigned n_Attribute, unsigned n_Value) const
{
  // The range is tested before the cast, or 261 would be looked up as 5.
  return n_Value <= 255 && m_o_Attributes.b_HasValue(static_cast<int>(n_Attribute), static_cast<uint8_t>(n_Value));
}

bool CT_TURecord::b_HasAttributeValue(unsigned n_Attribute, const CT_String* pcco_Value) const
{
  const unsigned n_Value = m_pco_TM ? m_pco_TM->n_GetAttributeValueNumber(n_Attribute, pcco_Value) : 0;
  return n_Value != 0 && b_HasAttributeValue(n_Attribute, n_Value);
}

bool CT_TURecord::b_HasAttributeValue(const CT_String* pcco_Attribute, const CT_String* pcco_Value) const
{
  const unsigned n_Attribute = m_pco_TM ? m_pco_TM->n_GetAttributeNumber(pcco_Attribute) : 0;
  return n_Attribute != 0 && b_HasAttributeValue(n_Attribute, pcco_Value);
}

// ---- text fields

unsigned CT_TURecord::n_FindTextField(unsigned n_Field) const
{
  if (n_Field < 1 || n_Field > sn_MaxTextField || n_GetLength() <= sn_HeaderSize)
    return 0;
  const uint8_t n_Tag = static_cast<uint8_t>(sn_FirstFieldTag + n_Field);
  const unsigned n_Size = n_GetLength();
  // The result is the offset of the 0 in front of the tag, so the text starts two bytes later. The
  // loop condition makes sure that a tag byte exists behind that 0.
  for (unsigned n_Zero = n_NextZero(sn_HeaderSize); n_Zero + 1 < n_Size; n_Zero = n_NextZero(n_Zero + 1))
  {
    const uint8_t n_At = pcb_Bytes()[n_Zero + 1];
    if (n_At == n_Tag)
      return n_Zero;
    if (n_At >= sn_SegmentTag)
      break;
  }
  return 0;
}

// A null cursor starts behind the header. Afterwards the cursor points at the text just found, and
// the next 0 from there leads the following item. It points into the record's own bytes, so the
// record must not be edited between calls.
bool CT_TURecord::b_GetNextTextField(unsigned* pn_Number, const char** ppcc_Cursor) const
{
  const unsigned n_Size = n_GetLength();
  const char* pcc_Base = reinterpret_cast<const char*>(pcb_Bytes());
  unsigned n_From = sn_HeaderSize;
  if (*ppcc_Cursor != nullptr)
  {
    if (*ppcc_Cursor < pcc_Base || *ppcc_Cursor > pcc_Base + n_Size)
      return false;
    n_From = static_cast<unsigned>(*ppcc_Cursor - pcc_Base);
  }
  const unsigned n_Limit = n_TMTextFieldLimit();
  for (unsigned n_Zero = n_NextZero(n_From); n_Zero + 1 < n_Size; n_Zero = n_NextZero(n_Zero + 1))
  {
    const uint8_t n_Tag = pcb_Bytes()[n_Zero + 1];
    if (n_Tag >= sn_SegmentTag)
      return false;
    // A field number above the TM's limit is passed over and the walk goes on; n_FindTextField
    // does not apply that limit.
    if (n_Tag > sn_FirstFieldTag && n_Tag - sn_FirstFieldTag <= static_cast<int>(n_Limit))
    {
      *pn_Number = n_Tag - sn_FirstFieldTag;
      *ppcc_Cursor = pcc_Base + n_Zero + 2;
      return true;
    }
  }
  return false;
}

bool CT_TURecord::b_GetTextField(CT_String* pco_Out, unsigned n_Field) const
{
  // Clearing first leaves an empty string when the field is missing. With a null pco_Out the
  // method only tests whether the field exists.
  if (pco_Out)
    pco_Out->vv_Clear();
  const unsigned n_Item = n_FindTextField(n_Field);
  if (n_Item == 0)
    return false;
  if (pco_Out)
  {
    const unsigned n_Text = n_Item + 2;
    m_o_ScratchC.v_Set(reinterpret_cast<const char*>(pcb_Bytes()) + n_Text, n_NextZero(n_Text) - n_Text, 0);
    pco_Out->v_Set(&m_o_ScratchC);
  }
  return true;
}

bool CT_TURecord::b_SetTextField(const CT_String* pcco_Text, unsigned n_Field)
{
  // The tag of a field above 49 would reach the segment tag.
  if (n_Field < 1 || n_Field > sn_MaxTextField)
    return false;
  CT_CString o_Bytes;
  o_Bytes.v_Set(pcco_Text, -1, 0);
  const CT_ItemsKept o_Kept(this);
  // The old item goes first, so that a field number does not occur twice; that there may be none
  // is no failure.
  b_RemoveTextField(n_Field);
  v_MakeWritable();
  const uint8_t n_Tag = static_cast<uint8_t>(sn_FirstFieldTag + n_Field);
  unsigned n_At = n_GetLength();
  // The new item goes in front of the first tag that is not smaller, which keeps the tag order. It
  // is placed behind that item's leading 0 and brings its own closing 0: adding N with text x to 0
  // T a 0 gives 0 N x 0 T a 0.
  for (unsigned n_Zero = n_NextZero(sn_HeaderSize); n_Zero + 1 < n_GetLength(); n_Zero = n_NextZero(n_Zero + 1))
    if (pcb_Bytes()[n_Zero + 1] >= n_Tag)
    {
      n_At = n_Zero + 1;
      break;
    }
  CT_Buffer o_Item;
  o_Item.v_Append(&n_Tag, 1);
  // A 0 inside the text would end the item there: the text ends at its first 0.
  o_Item.v_Append(o_Bytes.qccz_GetString(), static_cast<unsigned>(std::strlen(o_Bytes.qccz_GetString())) + 1);
  pco_GetRecordBytes()->v_Insert(n_At, o_Item.pcv_GetData(), o_Item.n_GetSize());
  return true;
}

bool CT_TURecord::b_AppendTextField(const CT_String* pcco_Text, unsigned n_Field)
{
  CT_UString o_Text;
  // The separator is written only behind existing text: "red" and "blue" become "red, blue", while
  // an empty or missing field just takes the new text.
  if (b_GetTextField(&o_Text, n_Field) && !o_Text.vb_IsEmpty())
  {
    o_Text.v_Append(u", ");
    if (pcco_Text)
      o_Text.v_Append(*pcco_Text);
  }
  else
    o_Text.v_Set(pcco_Text);
  return b_SetTextField(&o_Text, n_Field);
}

bool CT_TURecord::b_RemoveTextField(unsigned n_Field)
{
  const unsigned n_Item = n_FindTextField(n_Field);
  if (n_Item == 0)
    return false;
  const CT_ItemsKept o_Kept(this);
  // The leading 0, the tag and the text go, but the next 0 stays, since it leads the following
  // item.
  pco_GetRecordBytes()->v_Remove(n_Item, n_NextZero(n_Item + 1) - n_Item);
  return true;
}

bool CT_TURecord::b_RemoveTextFields()
{
  if (n_GetLength() <= sn_HeaderSize)
    return false;
  const unsigned n_First = n_FirstItemFrom(sn_FirstFieldTag);
  // The first item at or above the field tags may already be a segment, and then there is no text
  // field to remove.
  if (n_First + 1 >= n_GetLength() || pcb_Bytes()[n_First + 1] >= sn_SegmentTag)
    return false;
  const unsigned n_End = n_FirstItemFrom(sn_SegmentTag);
  const CT_ItemsKept o_Kept(this);
  pco_GetRecordBytes()->v_Remove(n_First, n_End - n_First);
  return true;
}

void CT_TURecord::v_SetTextFields(const CT_StringNumberMap* pcco_Map, bool b_Keep)
{
  if (!b_Keep)
    b_RemoveTextFields();
  // Appending joins the text to what the field holds, also when the map names one field twice. A
  // null map with b_Keep false just removes the fields.
  for (unsigned n = 1; pcco_Map != nullptr && n <= pcco_Map->n_GetCount(); ++n)
    b_AppendTextField(pcco_Map->pcco_GetTextAt(n), pcco_Map->n_GetNumberAt(n));
}
