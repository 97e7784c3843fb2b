// The string maps (StringMaps.h) apart from CT_StringNumberMap's byte image
// (StringNumberMapImage.cpp).
#include "Platform/Basis/Containers/StringMaps.h"

#include "Platform/Basis/Containers/HashFunction.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/StringConvert.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
// Adding, finding and checking texts must all use this one hash: the index compares stored hashes
// before it asks for the text, so a text hashed another way would not be found.
uint32_t sn_HashText(std::u16string_view o_Text)
{
  return CT_HashFunction::sn_HashCaseQUZ(o_Text.data(), static_cast<int>(o_Text.size()));
}

// Numbers are often small and consecutive: mix every bit into the low ones,
// which pick the slot.
uint32_t sn_HashNumber(uint32_t n)
{
  // Each step can be undone (a shift folded in by xor, a product with an odd factor), so different
  // numbers keep different hashes and can share only a slot, not a full hash. 0 hashes to 0, which
  // is no conflict, as a free slot is marked by its position.
  n ^= n >> 16;
  n *= 0x7FEB352Du;
  n ^= n >> 15;
  n *= 0x846CA68Bu;
  n ^= n >> 16;
  return n;
}

// Calls f_Use with the UTF-16 units of a string (null: the empty text). A
// string that cannot be decoded gives o_Failed with error 87 pending.
template <class R, class F>
R so_WithWide(const CT_String* pcco_Text, R o_Failed, F&& f_Use)
{
  // R comes from o_Failed alone, so callers choose the result type through that argument; those
  // with nothing to report pass 0 and return 0. The view may rest on o_Store, which ends with this
  // call, so f_Use must copy whatever it wants to keep.
  if (!pcco_Text)
    return f_Use(std::u16string_view());
  std::u16string o_Store;
  std::u16string_view o_Units;
  if (!CT_StringConvert::sb_GetWide(pcco_Text->vo_GetView(), o_Store, o_Units))
    return o_Failed;
  return f_Use(o_Units);
}

// Room for one more entry: at least the growth step, at least half again.
template <class T>
void sv_MakeRoom(std::vector<T>& ao_Entries, unsigned n_Growth)
{
  // With a growth of 8, a full array of 8 entries asks for room for 16, and one of 40 for 60, as
  // half of 40 exceeds the step. The 1 covers an empty array with a growth of 0. Reserving may
  // move the entries, so views into them must not be relied on afterwards.
  if (ao_Entries.size() < ao_Entries.capacity())
    return;
  ao_Entries.reserve(ao_Entries.size() + std::max<size_t>({n_Growth, ao_Entries.size() / 2, 1}));
}
}  // namespace

// ---- CT_StringOrdinalMap

CT_StringOrdinalMap::CT_StringOrdinalMap(unsigned n_Growth) : m_n_Growth(n_Growth) {}

void CT_StringOrdinalMap::v_Set(unsigned n_Growth)
{
  // Entries and index are emptied together: a position left in the index would make a later
  // look-up read an entry that is gone.
  m_ao_Entries.clear();
  m_o_Index.v_Clear();
  m_n_Growth = n_Growth;
}

unsigned CT_StringOrdinalMap::n_Get(std::u16string_view o_Text) const
{
  // Positions count from 1 and the vector from 0, hence n - 1 here and in the other tests. The
  // index calls the test only for a slot whose full hash matches, so few texts are compared.
  return m_o_Index.n_Find(sn_HashText(o_Text), [&](uint32_t n) { return m_ao_Entries[n - 1].o_GetText() == o_Text; });
}

unsigned CT_StringOrdinalMap::n_Get(const CT_String* pcco_Text) const
{
  return so_WithWide(pcco_Text, 0u, [&](std::u16string_view o_Text) { return n_Get(o_Text); });
}

bool CT_StringOrdinalMap::b_IsValid() const
{
  const auto o_TextAt = [&](uint32_t n) { return m_ao_Entries[n - 1].o_GetText(); };
  // Both callbacks may index the entries unchecked, because b_IsValid compares a slot's position
  // with the count before it passes that position on.
  return m_o_Index.b_IsValid(
    n_GetCount(), [&](uint32_t n) { return sn_HashText(o_TextAt(n)); },
    [&](uint32_t a, uint32_t b) { return o_TextAt(a) == o_TextAt(b); });
}

void CT_StringOrdinalMap::v_Append(std::u16string_view o_Text)
{
  // The text is copied before the array may move: it may be one of ours.
  CT_UString o_Entry(o_Text);
  sv_MakeRoom(m_ao_Entries, m_n_Growth);
  m_ao_Entries.push_back(std::move(o_Entry));
  // The text is read back from the stored entry, since o_Text may point to storage that the growth
  // has just released.
  const std::u16string_view o_Held = m_ao_Entries.back().o_GetText();
  // The entry is already in the array, so the count is its ordinal. For a repeated text n_Add
  // keeps the earlier slot: after "a", "b", "a" the index holds two slots and "a" still answers 1.
  m_o_Index.n_Add(sn_HashText(o_Held), n_GetCount(),
                  [&](uint32_t n) { return m_ao_Entries[n - 1].o_GetText() == o_Held; });
}

void CT_StringOrdinalMap::v_Insert(std::u16string_view o_Text)
{
  v_Append(o_Text);
}

void CT_StringOrdinalMap::v_Insert(const CT_String* pcco_Text)
{
  so_WithWide(pcco_Text, 0, [&](std::u16string_view o_Text) {
    v_Append(o_Text);
    return 0;
  });
}

unsigned CT_StringOrdinalMap::n_Insert(std::u16string_view o_Text)
{
  // With "a" and "b" held, "b" gives 2 and adds nothing, while "c" is appended and gives the new
  // count, 3.
  const unsigned n_Held = n_Get(o_Text);
  if (n_Held != 0)
    return n_Held;
  v_Append(o_Text);
  return n_GetCount();
}

unsigned CT_StringOrdinalMap::n_Insert(const CT_String* pcco_Text)
{
  return so_WithWide(pcco_Text, 0u, [&](std::u16string_view o_Text) { return n_Insert(o_Text); });
}

const CT_UString* CT_StringOrdinalMap::pcco_Get(unsigned n_Ordinal) const
{
  // 0 needs its own test, as n_Ordinal - 1 would wrap round to the largest unsigned value.
  if (n_Ordinal == 0 || n_Ordinal > m_ao_Entries.size())
    return nullptr;
  return &m_ao_Entries[n_Ordinal - 1];
}

void CT_StringOrdinalMap::v_SetAt(unsigned n_Ordinal, std::u16string_view o_Text)
{
  if (n_Ordinal == 0 || n_Ordinal > m_ao_Entries.size())
    return;
  m_ao_Entries[n_Ordinal - 1] = o_Text;
  // One changed text can move the first place of another: when ordinal 1 of "a", "b", "a" becomes
  // "c", "a" must answer 3. The index cannot remove a slot, so it is rebuilt whole.
  v_Reindex();
}

void CT_StringOrdinalMap::v_SetAt(unsigned n_Ordinal, const CT_String* pcco_Text)
{
  so_WithWide(pcco_Text, 0, [&](std::u16string_view o_Text) {
    v_SetAt(n_Ordinal, o_Text);
    return 0;
  });
}

void CT_StringOrdinalMap::v_Reindex()
{
  m_o_Index.v_Clear();
  // Ascending order matters: n_Add keeps the position it saw first, which is the earliest entry
  // only when entries are added from the front.
  for (uint32_t n_Ordinal = 1; n_Ordinal <= m_ao_Entries.size(); ++n_Ordinal)
  {
    const std::u16string_view o_Text = m_ao_Entries[n_Ordinal - 1].o_GetText();
    m_o_Index.n_Add(sn_HashText(o_Text), n_Ordinal,
                    [&](uint32_t n) { return m_ao_Entries[n - 1].o_GetText() == o_Text; });
  }
}

void CT_StringOrdinalMap::v_Map2String(CT_String* pco_Text, char16_t u_Separator) const
{
  // The text is joined apart and handed over only after every entry has passed, so a refusal
  // halfway leaves *pco_Text as it was. With a null pco_Text the entries are still tested and the
  // error is still set.
  std::u16string o_Joined;
  for (const CT_UString& o_Entry : m_ao_Entries)
  {
    const std::u16string_view o_Text = o_Entry.o_GetText();
    if (o_Text.find(u_Separator) != std::u16string_view::npos)
    {
      CT_ErrorManager::spco_ErrorManager->v_SetError(
        87, u"The parameter is incorrect: the list entry \"%s\" holds its own separator.", o_Entry);
      QLX_ADD_LOCATION();
      return;
    }
    // The first entry is told by its address, not by an empty o_Joined: the entries "" and "b"
    // must give a separator and then "b", or the leading empty entry would be lost.
    if (&o_Entry != &m_ao_Entries.front())
      o_Joined.push_back(u_Separator);
    o_Joined.append(o_Text);
  }
  if (pco_Text)
    pco_Text->v_Set(o_Joined.data(), o_Joined.size());
}

void CT_StringOrdinalMap::v_String2Map(const CT_String* pcco_Text, char16_t u_Separator)
{
  std::u16string o_Store;
  std::u16string_view o_Text;
  // A failed decoding returns before the map is touched. A null pointer skips the decoding and
  // leaves o_Text empty, so the map is just emptied below.
  if (pcco_Text && !CT_StringConvert::sb_GetWide(pcco_Text->vo_GetView(), o_Store, o_Text))
    return;
  // The text may be one of our entries: keep it apart before emptying.
  if (o_Text.data() != o_Store.data())
  {
    o_Store.assign(o_Text);
    o_Text = o_Store;
  }
  v_Set(m_n_Growth);
  // Without this return the loop would append one empty entry for the empty text, as it appends
  // before it looks for the end.
  if (o_Text.empty())
    return;
  for (;;)
  {
    const size_t n_End = o_Text.find(u_Separator);
    // With ',' as separator, "a,b," gives "a", "b" and "". When no separator is left, n_End is
    // npos and substr takes the whole rest. After a final separator remove_prefix leaves an empty
    // view, which the next turn appends as the last entry.
    v_Append(o_Text.substr(0, n_End));
    if (n_End == std::u16string_view::npos)
      return;
    o_Text.remove_prefix(n_End + 1);
  }
}

// ---- CT_StringNumberMap

CT_StringNumberMap::CT_StringNumberMap(unsigned n_Growth) : m_n_Growth(n_Growth) {}

void CT_StringNumberMap::v_Set(unsigned n_Growth)
{
  // Both indexes refer to the same entries by position, so any change to the array has to reach
  // the two of them.
  m_ao_Entries.clear();
  m_o_TextIndex.v_Clear();
  m_o_NumberIndex.v_Clear();
  m_n_Growth = n_Growth;
}

bool CT_StringNumberMap::b_IsValid() const
{
  const auto o_TextAt = [&](uint32_t n) { return m_ao_Entries[n - 1].o_Text.o_GetText(); };
  const auto n_NumberAt = [&](uint32_t n) { return m_ao_Entries[n - 1].n_Number; };
  return m_o_TextIndex.b_IsValid(
           n_GetCount(), [&](uint32_t n) { return sn_HashText(o_TextAt(n)); },
           [&](uint32_t a, uint32_t b) { return o_TextAt(a) == o_TextAt(b); }) &&
         m_o_NumberIndex.b_IsValid(
           n_GetCount(), [&](uint32_t n) { return sn_HashNumber(n_NumberAt(n)); },
           [&](uint32_t a, uint32_t b) { return n_NumberAt(a) == n_NumberAt(b); });
}

void CT_StringNumberMap::v_Append(std::u16string_view o_Text, uint32_t n_Number)
{
  // The text is copied before the array may move: it may be one of ours.
  st_Entry o_Entry{CT_UString(o_Text), n_Number};
  sv_MakeRoom(m_ao_Entries, m_n_Growth);
  m_ao_Entries.push_back(std::move(o_Entry));
  // One position goes into both indexes, and each keeps its own first. After ("a", 1), ("b", 1),
  // ("a", 2) the text "a" answers 1, the number 1 answers 1 and the number 2 answers 3.
  const uint32_t n_Position = n_GetCount();
  const std::u16string_view o_Held = m_ao_Entries.back().o_Text.o_GetText();
  m_o_TextIndex.n_Add(sn_HashText(o_Held), n_Position,
                      [&](uint32_t n) { return m_ao_Entries[n - 1].o_Text.o_GetText() == o_Held; });
  m_o_NumberIndex.n_Add(sn_HashNumber(n_Number), n_Position,
                        [&](uint32_t n) { return m_ao_Entries[n - 1].n_Number == n_Number; });
}

void CT_StringNumberMap::v_Reindex()
{
  m_o_TextIndex.v_Clear();
  m_o_NumberIndex.v_Clear();
  // As in the ordinal map, entries are added from the front so that the earliest one with a text
  // or a number wins.
  for (uint32_t n_Position = 1; n_Position <= m_ao_Entries.size(); ++n_Position)
  {
    const st_Entry& o_Entry = m_ao_Entries[n_Position - 1];
    const std::u16string_view o_Text = o_Entry.o_Text.o_GetText();
    m_o_TextIndex.n_Add(sn_HashText(o_Text), n_Position,
                        [&](uint32_t n) { return m_ao_Entries[n - 1].o_Text.o_GetText() == o_Text; });
    m_o_NumberIndex.n_Add(sn_HashNumber(o_Entry.n_Number), n_Position,
                          [&](uint32_t n) { return m_ao_Entries[n - 1].n_Number == o_Entry.n_Number; });
  }
}

void CT_StringNumberMap::v_Insert(std::u16string_view o_Text, uint32_t n_Number)
{
  v_Append(o_Text, n_Number);
}

void CT_StringNumberMap::v_Insert(const CT_String* pcco_Text, uint32_t n_Number)
{
  so_WithWide(pcco_Text, 0, [&](std::u16string_view o_Text) {
    v_Append(o_Text, n_Number);
    return 0;
  });
}

unsigned CT_StringNumberMap::n_FindText(std::u16string_view o_Text) const
{
  return m_o_TextIndex.n_Find(sn_HashText(o_Text),
                              [&](uint32_t n) { return m_ao_Entries[n - 1].o_Text.o_GetText() == o_Text; });
}

unsigned CT_StringNumberMap::n_FindText(const CT_String* pcco_Text) const
{
  return so_WithWide(pcco_Text, 0u, [&](std::u16string_view o_Text) { return n_FindText(o_Text); });
}

unsigned CT_StringNumberMap::n_FindNumber(uint32_t n_Number) const
{
  return m_o_NumberIndex.n_Find(sn_HashNumber(n_Number),
                                [&](uint32_t n) { return m_ao_Entries[n - 1].n_Number == n_Number; });
}

uint32_t CT_StringNumberMap::n_Get(std::u16string_view o_Text) const
{
  // A text that is not held comes back as position 0, which n_GetNumberAt turns into 0, so no
  // separate test is needed. The other n_Get and pcco_Get chain their calls in the same way.
  return n_GetNumberAt(n_FindText(o_Text));
}

uint32_t CT_StringNumberMap::n_Get(const CT_String* pcco_Text) const
{
  return n_GetNumberAt(n_FindText(pcco_Text));
}

const CT_UString* CT_StringNumberMap::pcco_Get(uint32_t n_Number) const
{
  return pcco_GetTextAt(n_FindNumber(n_Number));
}

const CT_UString* CT_StringNumberMap::pcco_GetTextAt(unsigned n_Position) const
{
  if (n_Position == 0 || n_Position > m_ao_Entries.size())
    return nullptr;
  return &m_ao_Entries[n_Position - 1].o_Text;
}

uint32_t CT_StringNumberMap::n_GetNumberAt(unsigned n_Position) const
{
  if (n_Position == 0 || n_Position > m_ao_Entries.size())
    return 0;
  return m_ao_Entries[n_Position - 1].n_Number;
}

void CT_StringNumberMap::v_SetTextAt(unsigned n_Position, std::u16string_view o_Text)
{
  if (n_Position == 0 || n_Position > m_ao_Entries.size())
    return;
  m_ao_Entries[n_Position - 1].o_Text = o_Text;
  // The numbers have not changed, but v_Reindex rebuilds both indexes together.
  v_Reindex();
}

void CT_StringNumberMap::v_SetTextAt(unsigned n_Position, const CT_String* pcco_Text)
{
  so_WithWide(pcco_Text, 0, [&](std::u16string_view o_Text) {
    v_SetTextAt(n_Position, o_Text);
    return 0;
  });
}

void CT_StringNumberMap::v_RemoveAt(unsigned n_Position)
{
  if (n_Position == 0 || n_Position > m_ao_Entries.size())
    return;
  m_ao_Entries.erase(m_ao_Entries.begin() + (n_Position - 1));
  // Erasing the second of four entries turns positions 3 and 4 into 2 and 3, so the positions
  // stored in both indexes are out of date until this rebuild. It also lets a later entry with the
  // same text or number become the first.
  v_Reindex();
}

// ---- CT_StringStringMap

CT_StringStringMap::CT_StringStringMap(unsigned n_Growth) : m_n_Growth(n_Growth) {}

void CT_StringStringMap::v_Set(unsigned n_Growth)
{
  m_ao_Entries.clear();
  m_o_Index.v_Clear();
  m_n_Growth = n_Growth;
}

bool CT_StringStringMap::b_IsValid() const
{
  const auto o_KeyAt = [&](uint32_t n) { return m_ao_Entries[n - 1].o_Key.o_GetText(); };
  return m_o_Index.b_IsValid(
    n_GetCount(), [&](uint32_t n) { return sn_HashText(o_KeyAt(n)); },
    [&](uint32_t a, uint32_t b) { return o_KeyAt(a) == o_KeyAt(b); });
}

unsigned CT_StringStringMap::n_Find(std::u16string_view o_Key) const
{
  return m_o_Index.n_Find(sn_HashText(o_Key),
                          [&](uint32_t n) { return m_ao_Entries[n - 1].o_Key.o_GetText() == o_Key; });
}

void CT_StringStringMap::v_Insert(std::u16string_view o_Key, std::u16string_view o_Value)
{
  // Looking up before appending keeps the keys distinct, so each entry has its own slot in the
  // index, unlike in the other two maps.
  const unsigned n_Held = n_Find(o_Key);
  if (n_Held != 0)
  {
    // Only keys are indexed, so a new value needs no rebuild.
    m_ao_Entries[n_Held - 1].o_Value = o_Value;
    return;
  }
  // Key and value are both copied before sv_MakeRoom may move the entries, as either may be a text
  // this map holds.
  st_Entry o_Entry{CT_UString(o_Key), CT_UString(o_Value)};
  sv_MakeRoom(m_ao_Entries, m_n_Growth);
  m_ao_Entries.push_back(std::move(o_Entry));
  const std::u16string_view o_Held = m_ao_Entries.back().o_Key.o_GetText();
  m_o_Index.n_Add(sn_HashText(o_Held), n_GetCount(),
                  [&](uint32_t n) { return m_ao_Entries[n - 1].o_Key.o_GetText() == o_Held; });
}

void CT_StringStringMap::v_Insert(const CT_String* pcco_Key, const CT_String* pcco_Value)
{
  // The calls are nested so that both decoded texts are alive at the insertion, and so that
  // nothing is inserted unless both can be decoded. A null key stands for the empty key, which is
  // a key like others.
  so_WithWide(pcco_Key, 0, [&](std::u16string_view o_Key) {
    return so_WithWide(pcco_Value, 0, [&](std::u16string_view o_Value) {
      v_Insert(o_Key, o_Value);
      return 0;
    });
  });
}

const CT_UString* CT_StringStringMap::pcco_Get(std::u16string_view o_Key) const
{
  return pcco_GetValueAt(n_Find(o_Key));
}

const CT_UString* CT_StringStringMap::pcco_Get(const CT_String* pcco_Key) const
{
  // The cast makes R the pointer type; a bare nullptr would make it std::nullptr_t, to which the
  // result of pcco_Get does not convert.
  return so_WithWide(pcco_Key, static_cast<const CT_UString*>(nullptr),
                     [&](std::u16string_view o_Key) { return pcco_Get(o_Key); });
}

bool CT_StringStringMap::b_Remove(std::u16string_view o_Key)
{
  const unsigned n_Held = n_Find(o_Key);
  if (n_Held == 0)
    return false;
  // Keys are distinct, so one erased entry removes the key altogether. The entries behind it move
  // up by one, and the index has to be rebuilt to follow them.
  m_ao_Entries.erase(m_ao_Entries.begin() + (n_Held - 1));
  v_Reindex();
  return true;
}

void CT_StringStringMap::v_Reindex()
{
  m_o_Index.v_Clear();
  for (uint32_t n_Position = 1; n_Position <= m_ao_Entries.size(); ++n_Position)
  {
    const std::u16string_view o_Key = m_ao_Entries[n_Position - 1].o_Key.o_GetText();
    m_o_Index.n_Add(sn_HashText(o_Key), n_Position,
                    [&](uint32_t n) { return m_ao_Entries[n - 1].o_Key.o_GetText() == o_Key; });
  }
}

const CT_UString* CT_StringStringMap::pcco_GetKeyAt(unsigned n_Position) const
{
  if (n_Position == 0 || n_Position > m_ao_Entries.size())
    return nullptr;
  return &m_ao_Entries[n_Position - 1].o_Key;
}

const CT_UString* CT_StringStringMap::pcco_GetValueAt(unsigned n_Position) const
{
  // Position 0 also arrives here from pcco_Get when n_Find does not find the key, and gives the
  // null that pcco_Get promises.
  if (n_Position == 0 || n_Position > m_ao_Entries.size())
    return nullptr;
  return &m_ao_Entries[n_Position - 1].o_Value;
}
