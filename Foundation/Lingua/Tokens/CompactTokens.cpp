/*
 * Packs plain tokens into entries and unpacks them into a fixed set of slots when they are asked
 * for. While a slot holds a position, its token is the current state and the entry may be out of
 * date, so lookups ask the slot before the entry. v_Evict writes a slot back through b_Encode, and
 * a token that no longer fits an entry moves to the object list. Inserting and removing change the
 * entries first and then renumber the slots through v_Shift, because slot and entry are tied by
 * position alone.
 */
#include "Foundation/Lingua/Tokens/CompactTokens.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"

#include <string_view>

CT_CompactTokens::CT_CompactTokens(const CT_UString& o_Text, uint32_t n_Base, const CT_TokenPositionSource* pcco_Source)
  : m_o_Text(o_Text), m_n_Base(n_Base), m_pcco_Source(pcco_Source)
{
  if (m_pcco_Source)
    m_pcco_Source->v_AddUse();
}

CT_CompactTokens::~CT_CompactTokens()
{
  // The tokens first: their pending positions hold uses of the source.
  for (st_Slot& so : m_aso_Slots)
    delete so.pco_Token;
  for (auto it = m_apco_Objects.rbegin(); it != m_apco_Objects.rend(); ++it)
    delete *it;
  if (m_pcco_Source)
    m_pcco_Source->v_Release();
}

void CT_CompactTokens::v_Make(const st_Entry& so, CT_Token* pco_Token) const
{
  // Entries keep absolute offsets. With base 100, offset 105 and length 3 the text is substr(5,
  // 3), and the indexes are 105 to 107, the end being inclusive.
  pco_Token->v_Reuse(m_o_Text.o_GetText().substr(so.n_From - m_n_Base, so.n_Length));
  pco_Token->v_SetIndexes(so.n_From, so.n_From + so.n_Length - 1u, m_pcco_Source);
  // Type 2, classification 1 and tokenization 3 are stored as 2 + 16 + 192 = 0xD2, and the shifts
  // and masks here take them apart again.
  pco_Token->m_n_Type = static_cast<uint8_t>(so.n_Bits & 0xFu);
  pco_Token->m_n_Classification = static_cast<uint8_t>((so.n_Bits >> sn_ClassificationShift) & 0x3u);
  pco_Token->m_n_Tokenization = static_cast<uint8_t>((so.n_Bits >> sn_TokenizationShift) & 0x7u);
  if (so.n_Kind == 0)
    return;
  const st_Kind& ro = m_aso_Kinds[so.n_Kind - 1u];
  pco_Token->m_n_UserType = ro.n_UserType;
  if (ro.b_Class)
    pco_Token->v_SetClass(&ro.o_Class);
}

bool CT_CompactTokens::b_Encode(const CT_Token* pcco_Token, st_Entry* pso)
{
  // The limits are the widths of the bit fields; a larger value would spill into its neighbour.
  if (pcco_Token->vpcco_GetType() != CT_Token::spcco_GetType() || pcco_Token->m_n_Type > 0xFu ||
      pcco_Token->m_n_Classification > 0x3u || pcco_Token->m_n_Tokenization > 0x7u)
    return false;
  uint32_t n_From = 0;
  uint32_t n_Into = 0;
  const CT_TokenPositionSource* pcco_Source = nullptr;
  // The order test comes before the subtraction, which would wrap otherwise. Offsets 10 to 264
  // give length 255 and pass; 10 to 265 would need 256, which n_Length cannot hold.
  if (!pcco_Token->b_GetIndexes(&n_From, &n_Into, &pcco_Source) || pcco_Source != m_pcco_Source || n_Into < n_From ||
      n_Into - n_From >= UINT8_MAX || n_From < m_n_Base)
    return false;
  // The text must be the stretch between the offsets.
  const std::u16string_view o_All = m_o_Text.o_GetText();
  const size_t n_At = n_From - m_n_Base;
  const size_t n_Length = n_Into - n_From + 1u;
  // Comparing with the rest after n_At, once n_At is known to lie within the text, keeps the sum
  // of both from being formed and the substr call in range.
  if (n_At > o_All.size() || n_Length > o_All.size() - n_At ||
      pcco_Token->m_o_String.o_GetText() != o_All.substr(n_At, n_Length))
    return false;
  // The class number and name: one of the kinds kept (an empty class name
  // is no name v_SetClass could give back).
  const CT_UString* pcco_Class = pcco_Token->m_pco_Class;
  if (pcco_Class && pcco_Class->vb_IsEmpty())
    return false;
  uint8_t n_Kind = 0;
  if (pcco_Class || pcco_Token->m_n_UserType != 0)
  {
    size_t n = 0;
    while (n < m_aso_Kinds.size() && (m_aso_Kinds[n].n_UserType != pcco_Token->m_n_UserType ||
                                      m_aso_Kinds[n].b_Class != (pcco_Class != nullptr) ||
                                      (pcco_Class && m_aso_Kinds[n].o_Class.o_GetText() != pcco_Class->o_GetText())))
      ++n;
    if (n == m_aso_Kinds.size())
    {
      // A full table refuses new pairs only; tokens with a pair already kept still become entries.
      // The index plus 1 therefore ends at 255 and fits the 8 bits of n_Kind.
      if (n == sn_MaxKinds)
        return false;
      m_aso_Kinds.push_back(
        st_Kind{pcco_Token->m_n_UserType, pcco_Class != nullptr, pcco_Class ? *pcco_Class : CT_UString()});
    }
    n_Kind = static_cast<uint8_t>(n + 1);
  }
  *pso =
    st_Entry{n_From, static_cast<uint8_t>(n_Length), n_Kind,
             static_cast<uint16_t>(pcco_Token->m_n_Type | pcco_Token->m_n_Classification << sn_ClassificationShift |
                                   pcco_Token->m_n_Tokenization << sn_TokenizationShift)};
  return true;
}

void CT_CompactTokens::v_Evict(st_Slot* pso)
{
  if (pso->n_Position == 0)
    return;
  st_Entry& ro = m_aso_Entries[pso->n_Position - 1];
  if (!b_Encode(pso->pco_Token, &ro))
  {
    // For an object n_From is its index in m_apco_Objects, so it is taken before the push. The
    // slot gives up its pointer, or the token would be deleted twice.
    ro = st_Entry{static_cast<uint32_t>(m_apco_Objects.size()), 0, 0, sn_Object};
    m_apco_Objects.push_back(pso->pco_Token);
    pso->pco_Token = nullptr;
  }
  pso->n_Position = 0;
}

CT_Token* CT_CompactTokens::pco_At(unsigned n_Position)
{
  if (n_Position == 0 || n_Position > m_aso_Entries.size())
    return nullptr;
  st_Slot& ro_Slot = ro_SlotOf(n_Position);
  // Positions 6 and 70 share slot 6, so the position must match too. The slot goes first because a
  // caller may have changed its token since the entry was written.
  if (ro_Slot.n_Position == n_Position)
    return ro_Slot.pco_Token;
  const st_Entry& ro = m_aso_Entries[n_Position - 1];
  if (ro.n_Bits & sn_Object)
    return m_apco_Objects[ro.n_From];
  v_Evict(&ro_Slot);
  if (!ro_Slot.pco_Token)
    ro_Slot.pco_Token = new CT_Token(std::u16string_view());
  v_Make(ro, ro_Slot.pco_Token);
  ro_Slot.n_Position = n_Position;
  return ro_Slot.pco_Token;
}

void CT_CompactTokens::v_Place(CT_Token* pco_Token, unsigned n_Position)
{
  if (pco_Token->vpcco_GetType() != CT_Token::spcco_GetType())
  {
    m_aso_Entries[n_Position - 1] = st_Entry{static_cast<uint32_t>(m_apco_Objects.size()), 0, 0, sn_Object};
    m_apco_Objects.push_back(pco_Token);
    return;
  }
  st_Slot& ro_Slot = ro_SlotOf(n_Position);
  v_Evict(&ro_Slot);
  // What v_Evict leaves behind is a spare or null, so deleting it loses no token of the store.
  delete ro_Slot.pco_Token;
  ro_Slot = st_Slot{n_Position, pco_Token};
}

void CT_CompactTokens::v_Shift(unsigned n_From, int i_By)
{
  std::array<st_Slot, sn_Slots> aso_Moved;
  unsigned n_Moved = 0;
  // All moving slots are lifted out before one is put down, so they cannot evict each other: by
  // +1, position 63 goes from slot 63 to slot 0 as position 64. Free slots have position 0 and
  // stay.
  for (st_Slot& so : m_aso_Slots)
    if (so.n_Position >= n_From)
    {
      aso_Moved[n_Moved++] = st_Slot{static_cast<unsigned>(static_cast<int>(so.n_Position) + i_By), so.pco_Token};
      so = st_Slot();
    }
  for (unsigned n = 0; n < n_Moved; ++n)
  {
    st_Slot& ro_Slot = ro_SlotOf(aso_Moved[n].n_Position);
    // The slot can still hold a position before n_From. With 5 in slot 5 and 68 moving to 69,
    // token 5 is written back here.
    v_Evict(&ro_Slot);
    delete ro_Slot.pco_Token;
    ro_Slot = aso_Moved[n];
  }
}

void CT_CompactTokens::v_Insert(CT_Token* pco_Token, unsigned n_Position)
{
  if (n_Position == 0 || n_Position > m_aso_Entries.size() + 1)
    return;
  // A placeholder first, so that every slot's position names its entry
  // while the slots after it move on.
  m_aso_Entries.insert(m_aso_Entries.begin() + (n_Position - 1), st_Entry{});
  if (n_Position < m_aso_Entries.size())
    v_Shift(n_Position, 1);
  v_Place(pco_Token, n_Position);
}

CT_Token* CT_CompactTokens::pco_Remove(unsigned n_Position)
{
  if (n_Position == 0 || n_Position > m_aso_Entries.size())
    return nullptr;
  CT_Token* pco_Token = nullptr;
  st_Slot& ro_Slot = ro_SlotOf(n_Position);
  st_Entry& ro = m_aso_Entries[n_Position - 1];
  if (ro_Slot.n_Position == n_Position)
  {
    pco_Token = ro_Slot.pco_Token;
    ro_Slot = st_Slot();
  }
  else if (ro.n_Bits & sn_Object)
  {
    pco_Token = m_apco_Objects[ro.n_From];
    // The place stays as null instead of being erased, because other entries refer to objects by
    // index.
    m_apco_Objects[ro.n_From] = nullptr;
  }
  else
  {
    pco_Token = new CT_Token(std::u16string_view());
    v_Make(ro, pco_Token);
  }
  m_aso_Entries.erase(m_aso_Entries.begin() + (n_Position - 1));
  // The slot of the removed position is already empty at this point, so renumbering starts with
  // the one after it.
  v_Shift(n_Position + 1, -1);
  return pco_Token;
}
