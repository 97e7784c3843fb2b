#include "Foundation/Lingua/Compare/PreparedWords.h"

#include "Foundation/Lingua/Compare/WordTools.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>
#include <string_view>

void CT_PreparedWords::v_Begin(const CT_WordTools* pcco_Tools)
{
  m_pcco_Tools = pcco_Tools;
  const uint64_t n_Serial = pcco_Tools ? pcco_Tools->n_GetSerial() : 0;
  if (n_Serial == m_n_ToolsSerial && m_n_Used <= sn_MaxWords && !m_an_Slots.empty())
    return;
  m_n_ToolsSerial = n_Serial;
  m_n_Used = 0;
  // A diff meets tens of words: the table starts small and grows with them.
  m_an_Slots.assign(sn_FirstSlots, 0);
}

const CT_WordCompare::st_Prepared& CT_PreparedWords::cso_Get(const CT_UString* pcco_Text, uint32_t n_Hash,
                                                            bool b_WithTools)
{
  const uint32_t n_Key = sn_Key(n_Hash, b_WithTools);
  const std::u16string_view o_Text = pcco_Text->o_GetText();
  const size_t n_Mask = m_an_Slots.size() - 1;
  size_t n_Slot = n_Home(n_Key);
  for (; m_an_Slots[n_Slot] != 0; n_Slot = (n_Slot + 1) & n_Mask)
  {
    if (m_an_Slots[n_Slot] >> 32 != n_Key)
      continue;
    st_Word& so = so_At((m_an_Slots[n_Slot] & 0xFFFFFFFFu) - 1);
    const std::u16string& o_Word = so.so.o_Word;
    if (so.b_WithTools == b_WithTools && o_Word.size() == o_Text.size() &&
        std::memcmp(o_Word.data(), o_Text.data(), o_Text.size() * sizeof(char16_t)) == 0)
      return so.so;
  }
  if ((m_n_Used >> sn_BlockBits) == m_apo_Blocks.size())
    m_apo_Blocks.push_back(std::make_unique<st_Word[]>(size_t{1} << sn_BlockBits));
  st_Word& so = so_At(m_n_Used++);
  so.n_Key = n_Key;
  so.b_WithTools = b_WithTools;
  CT_WordCompare::sv_Prepare(pcco_Text, b_WithTools ? m_pcco_Tools : nullptr, &so.so);
  m_an_Slots[n_Slot] = uint64_t{n_Key} << 32 | m_n_Used;
  // At most half the slots in use keeps the probes short.
  if (2 * m_n_Used > m_an_Slots.size())
    v_Grow();
  return so.so;
}

void CT_PreparedWords::v_Grow()
{
  m_an_Slots.assign(2 * m_an_Slots.size(), 0);
  const size_t n_Mask = m_an_Slots.size() - 1;
  for (size_t n = 0; n < m_n_Used; ++n)
  {
    const uint32_t n_Key = so_At(n).n_Key;
    size_t n_Slot = n_Home(n_Key);
    while (m_an_Slots[n_Slot] != 0)
      n_Slot = (n_Slot + 1) & n_Mask;
    m_an_Slots[n_Slot] = uint64_t{n_Key} << 32 | (n + 1);
  }
}
