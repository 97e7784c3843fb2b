// The foundation's string maps:
//   CT_StringOrdinalMap  a list of texts numbered from 1 (ordinals), found by text;
//   CT_StringNumberMap   (text, 32-bit number) pairs, found by text or by number;
//   CT_StringStringMap   texts keyed by text.
//
// Texts: every map holds its texts as CT_UString. Texts come in as UTF-16
// (std::u16string_view; a CT_UString converts to one) or as a CT_String
// pointer: null stands for the empty text, an 8-bit string is decoded
// through its code page. When that decoding fails (an unsupported page:
// error 87 pending) the call changes nothing and answers 0 or null.
// Comparison is exact and case-sensitive, code unit by code unit; callers
// that want case-blind keys fold the case before they insert and look up.
//
// Order: entries keep the order in which they were inserted; positions and
// ordinals count from 1, and 0 means "none".
//
// Costs: look-up by text (and by number) and appending are O(1) on average
// through a hash index (StringMapIndexInt.h) that holds the first position of
// each key; hashing and comparing cost the text's length. Replacing or
// removing an entry rebuilds the index: O(count). Copies are deep (the texts
// themselves are shared copy-on-write): O(count).
//
// Growth: the construction argument (8 is the common value) is the step in
// which room for entries is made; storage still grows at least by half, so
// appending stays amortised O(1). v_Set(growth) empties a map.
//
// Failure: allocation failure ends the process (as for CT_VoidHashTable).
// Stored forms: CT_StringOrdinalMap's text form and CT_StringNumberMap's
// byte image are documented in docs/formats/string-maps.md; a damaged image
// is refused with error 13 and the map left as it was.
//
// Thread-safety: const members may run on several threads at once; any
// change needs the map to itself. Pointers to held texts stay valid until
// the next non-const call on the map.
#pragma once

#include "Platform/Basis/Containers/StringMapIndexInt.h"
#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CT_Buffer;

class QLX_BASIS_API CT_StringOrdinalMap
{
public:
  explicit CT_StringOrdinalMap(unsigned n_Growth = 8);

  // Empties the map and sets its growth step.
  void v_Set(unsigned n_Growth);

  unsigned n_GetCount() const { return static_cast<unsigned>(m_ao_Entries.size()); }
  bool b_IsEmpty() const { return m_ao_Entries.empty(); }
  // Checks the look-up index against the entries (CT_PositionIndex::b_IsValid).
  bool b_IsValid() const;
  unsigned n_GetGrowth() const { return m_n_Growth; }

  // The ordinal of the first entry holding the text, 0 when none does.
  unsigned n_Get(std::u16string_view o_Text) const;
  unsigned n_Get(const CT_String* pcco_Text) const;
  // Appends the text as a new entry, even when the map holds it already
  // (list boxes and the paired font lists keep repeated texts at their
  // places); n_Get keeps finding the first one. Callers that want each text
  // once test with n_Get first, or use n_Insert.
  void v_Insert(std::u16string_view o_Text);
  void v_Insert(const CT_String* pcco_Text);
  // The ordinal of the text: the first entry holding it, or a new entry
  // appended for it. 0 only when the text cannot be decoded.
  unsigned n_Insert(std::u16string_view o_Text);
  unsigned n_Insert(const CT_String* pcco_Text);

  // The text of an ordinal, null outside 1..count.
  const CT_UString* pcco_Get(unsigned n_Ordinal) const;
  // Replaces the text of an ordinal; nothing outside 1..count.
  void v_SetAt(unsigned n_Ordinal, std::u16string_view o_Text);
  void v_SetAt(unsigned n_Ordinal, const CT_String* pcco_Text);

  // Sets *pco_Text (either width; an 8-bit string gets its own page) to the
  // entries in order, joined by the separator: "a", "b" with 11 give
  // "a\x0Bb"; an empty map gives the empty text. An entry that holds the
  // separator could not be read back as one entry, so the map is refused:
  // error 87 pending, the text unchanged.
  void v_Map2String(CT_String* pco_Text, char16_t u_Separator) const;
  // Empties the map (keeping its growth) and fills it from a text made by
  // v_Map2String: the empty text gives an empty map, any other text one
  // entry per piece between separators (so "a\x0B" gives "a" and ""). Every
  // text is accepted. A null text empties the map.
  void v_String2Map(const CT_String* pcco_Text, char16_t u_Separator);

private:
  void v_Append(std::u16string_view o_Text);
  void v_Reindex();

  std::vector<CT_UString> m_ao_Entries;  // ordinal n at index n - 1
  CT_PositionIndex m_o_Index;            // text -> first ordinal
  unsigned m_n_Growth;
};

class QLX_BASIS_API CT_StringNumberMap
{
public:
  // v_Buffer2Map flag: add the image's entries behind the map's own instead
  // of replacing them.
  static constexpr unsigned sn_Append = 1;

  explicit CT_StringNumberMap(unsigned n_Growth = 8);

  // Empties the map and sets its growth step.
  void v_Set(unsigned n_Growth);

  unsigned n_GetCount() const { return static_cast<unsigned>(m_ao_Entries.size()); }
  bool b_IsEmpty() const { return m_ao_Entries.empty(); }
  // Checks the look-up index against the entries (CT_PositionIndex::b_IsValid).
  bool b_IsValid() const;
  unsigned n_GetGrowth() const { return m_n_Growth; }

  // Appends the pair. Texts and numbers may repeat: several texts may share
  // a number, and one text may come with several numbers.
  void v_Insert(std::u16string_view o_Text, uint32_t n_Number);
  void v_Insert(const CT_String* pcco_Text, uint32_t n_Number);

  // The number of the first entry holding the text; 0 when none does (and
  // for an entry whose number is 0: n_FindText tells the two apart).
  uint32_t n_Get(std::u16string_view o_Text) const;
  uint32_t n_Get(const CT_String* pcco_Text) const;
  // The text of the first entry with the number, null when none has it.
  const CT_UString* pcco_Get(uint32_t n_Number) const;

  // Positions (1..count) of the first entry with the text or number; 0 when none.
  unsigned n_FindText(std::u16string_view o_Text) const;
  unsigned n_FindText(const CT_String* pcco_Text) const;
  unsigned n_FindNumber(uint32_t n_Number) const;

  // The entry at a position: null and 0 outside 1..count.
  const CT_UString* pcco_GetTextAt(unsigned n_Position) const;
  uint32_t n_GetNumberAt(unsigned n_Position) const;
  // Replaces the text at a position; nothing outside 1..count.
  void v_SetTextAt(unsigned n_Position, std::u16string_view o_Text);
  void v_SetTextAt(unsigned n_Position, const CT_String* pcco_Text);
  // Removes the entry at a position; later entries move up by one.
  void v_RemoveAt(unsigned n_Position);

  // Sets *pco_Buffer to the map's byte image. An image over 4 GiB cannot be
  // held: error 8 pending, the buffer unchanged.
  void v_Map2Buffer(CT_Buffer* pco_Buffer) const;
  // Reads an image made by v_Map2Buffer. Flags: 0 replaces the map's entries
  // by the image's, sn_Append adds them behind. Every byte is checked; a
  // damaged image (or unknown flags) sets error 13 and leaves the map as it
  // was. A null or empty buffer holds no entries.
  void v_Buffer2Map(const CT_Buffer* pcco_Buffer, unsigned n_Flags);

private:
  struct st_Entry
  {
    CT_UString o_Text;
    uint32_t n_Number;
  };

  void v_Append(std::u16string_view o_Text, uint32_t n_Number);
  void v_Reindex();

  std::vector<st_Entry> m_ao_Entries;
  CT_PositionIndex m_o_TextIndex;    // text -> first position
  CT_PositionIndex m_o_NumberIndex;  // number -> first position
  unsigned m_n_Growth;
};

class QLX_BASIS_API CT_StringStringMap
{
public:
  explicit CT_StringStringMap(unsigned n_Growth = 8);

  // Empties the map and sets its growth step.
  void v_Set(unsigned n_Growth);

  unsigned n_GetCount() const { return static_cast<unsigned>(m_ao_Entries.size()); }
  bool b_IsEmpty() const { return m_ao_Entries.empty(); }
  // Checks the look-up index against the entries (CT_PositionIndex::b_IsValid).
  bool b_IsValid() const;

  // Gives the key the value: a new entry at the end, or a new value for a
  // key that is held (its place stays).
  void v_Insert(std::u16string_view o_Key, std::u16string_view o_Value);
  void v_Insert(const CT_String* pcco_Key, const CT_String* pcco_Value);
  // The key's value, null when the key is not held.
  const CT_UString* pcco_Get(std::u16string_view o_Key) const;
  const CT_UString* pcco_Get(const CT_String* pcco_Key) const;
  // Removes the key's entry; false when the key is not held.
  bool b_Remove(std::u16string_view o_Key);

  // The entry at position 1..count in insertion order; null outside.
  const CT_UString* pcco_GetKeyAt(unsigned n_Position) const;
  const CT_UString* pcco_GetValueAt(unsigned n_Position) const;

private:
  struct st_Entry
  {
    CT_UString o_Key;
    CT_UString o_Value;
  };

  unsigned n_Find(std::u16string_view o_Key) const;
  void v_Reindex();

  std::vector<st_Entry> m_ao_Entries;
  CT_PositionIndex m_o_Index;  // key -> position
  unsigned m_n_Growth;
};
