/*
 * Keeps a set of words, each with a number, as a trie in flat arrays: nodes in one vector, edges
 * in two parallel ones for labels and children. Adding and searching both walk from node 0 one
 * element at a time through the same edge lookup; adding creates the missing tail and then marks
 * the last node as a word's end. The iterator walks the same arrays depth-first by edge index, so
 * a change to the list while it runs invalidates it. The list needs its root before any other
 * call, which is why both constructors initialise first.
 */
#include "Platform/Basis/Containers/CompList.h"

#include "Platform/Basis/Strings/TextLengthInt.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
// A block size read from a damaged image must not reserve gigabytes.
constexpr size_t sn_MaxBlockNodes = 65536;

// Goes through the unsigned type of the same width so that a negative char does not sign-extend:
// byte 0xE9 becomes label 0x00E9, not 0xFFE9. The order of 8-bit lists and the 0xFF limit checked
// in b_IsValid depend on this.
template <class C>
char16_t su_Label(C c_Element)
{
  return static_cast<char16_t>(static_cast<std::make_unsigned_t<C>>(c_Element));
}
}  // namespace

CT_CompList::CT_CompList(unsigned n_ElementSize, unsigned n_Parameter, int b_KeepNumbers, int b_Flag,
                         unsigned n_BlockSize, unsigned n_CodePage)
{
  v_Init(n_ElementSize, n_Parameter, b_KeepNumbers != 0, b_Flag != 0, n_BlockSize, n_CodePage);
}

CT_CompList::CT_CompList(const CT_Buffer* pco_Image)
{
  // Gives the list a root and the default parameters before the image is read, so a refused image
  // still leaves a usable empty list.
  v_Init(2, 0, false, false, 128, 0);
  v_Set(pco_Image);
}

void CT_CompList::v_Init(unsigned n_ElementSize, unsigned n_Parameter, bool b_KeepNumbers, bool b_Flag,
                         unsigned n_BlockSize, unsigned n_CodePage)
{
  m_n_ElementSize = n_ElementSize == 1 ? 1 : 2;
  m_n_Parameter = n_Parameter;
  m_b_KeepNumbers = b_KeepNumbers;
  m_b_Flag = b_Flag;
  // Kept as given, so n_GetBlockSize returns the owner's value; the cap is applied only where
  // nodes are reserved.
  m_n_BlockSize = n_BlockSize;
  m_n_CodePage = n_CodePage;
  v_RemoveAll();
}

void CT_CompList::v_Set(const CT_CompList* pco_Other)
{
  if (pco_Other == this)
    return;
  if (!pco_Other)
  {
    v_RemoveAll();
    return;
  }
  *this = *pco_Other;
}

void CT_CompList::v_RemoveAll()
{
  // An empty list still has one node, the root. Lookup and iteration read node 0 without checking
  // that it exists.
  m_ao_Nodes.assign(1, st_Node{});
  m_au_Labels.clear();
  m_an_Children.clear();
  m_n_Count = 0;
}

uint32_t CT_CompList::n_Child(uint32_t n_Node, char16_t u_Label) const
{
  // Searches only the used part of the node's run, since reserved slots past n_EdgeCount hold no
  // edges. The label's position in the whole array is also the position of its child.
  const st_Node& o_Node = m_ao_Nodes[n_Node];
  const char16_t* pu_First = m_au_Labels.data() + o_Node.n_FirstEdge;
  const char16_t* pu_Last = pu_First + o_Node.n_EdgeCount;
  const char16_t* pu_Hit = std::lower_bound(pu_First, pu_Last, u_Label);
  if (pu_Hit == pu_Last || *pu_Hit != u_Label)
    return sn_Absent;
  return m_an_Children[static_cast<size_t>(pu_Hit - m_au_Labels.data())];
}

bool CT_CompList::b_IsValid() const
{
  const size_t n_Nodes = m_ao_Nodes.size();
  const size_t n_Slots = m_au_Labels.size();
  if (n_Nodes == 0 || m_an_Children.size() != n_Slots || (m_n_ElementSize != 1 && m_n_ElementSize != 2))
    return false;
  // Marks reserved slots, not just used ones, so two nodes' runs cannot overlap even in their
  // spare room. Slots left behind by moved runs stay unmarked, which is allowed.
  std::vector<bool> ab_SlotTaken(n_Slots, false);
  std::vector<uint8_t> an_Parents(n_Nodes, 0);
  size_t n_Words = 0;
  for (const st_Node& o_Node : m_ao_Nodes)
  {
    // Widened to size_t before adding, so that with a 64-bit size_t a large first edge cannot wrap
    // round and pass the bound.
    if (o_Node.n_EdgeCount > o_Node.n_EdgeCapacity || size_t{o_Node.n_FirstEdge} + o_Node.n_EdgeCapacity > n_Slots)
      return false;
    for (uint32_t n = o_Node.n_FirstEdge; n < o_Node.n_FirstEdge + o_Node.n_EdgeCapacity; ++n)
    {
      if (ab_SlotTaken[n])
        return false;
      ab_SlotTaken[n] = true;
    }
    for (uint32_t n = o_Node.n_FirstEdge; n < o_Node.n_FirstEdge + o_Node.n_EdgeCount; ++n)
    {
      const uint32_t n_Child = m_an_Children[n];
      // Child 0 is refused because the root has no parent. Returning on the second parent also
      // keeps the 8-bit counter from overflowing.
      if (n_Child == 0 || n_Child >= n_Nodes || ++an_Parents[n_Child] > 1)
        return false;
      if ((n > o_Node.n_FirstEdge && m_au_Labels[n - 1] >= m_au_Labels[n]) ||
          (m_n_ElementSize == 1 && m_au_Labels[n] > 0xFF))
        return false;
    }
    if (o_Node.b_Terminal)
      ++n_Words;
    else if (o_Node.n_EdgeCount == 0 && &o_Node != &m_ao_Nodes[0])
      return false;  // a path that ends without a word
    if (!m_b_KeepNumbers && o_Node.n_Number != 0)
      return false;
  }
  // Second parents were refused above, so this finds the nodes that no edge leads to.
  for (size_t n = 1; n < n_Nodes; ++n)
    if (an_Parents[n] != 1)
      return false;
  return n_Words == m_n_Count;
}

bool CT_CompList::b_NumbersWithin(unsigned n_Low, unsigned n_High) const
{
  // Inner nodes are skipped, as their 0 is not a word's number. An empty list gives true; a
  // nonempty list that keeps no numbers passes only when n_Low is 0.
  return std::all_of(m_ao_Nodes.begin(), m_ao_Nodes.end(), [=](const st_Node& o_Node) {
    return !o_Node.b_Terminal || (o_Node.n_Number >= n_Low && o_Node.n_Number <= n_High);
  });
}

unsigned CT_CompList::n_GetHighestNumber() const
{
  unsigned n_Highest = 0;
  for (const st_Node& o_Node : m_ao_Nodes)
    if (o_Node.b_Terminal)
      n_Highest = std::max<unsigned>(n_Highest, o_Node.n_Number);
  return n_Highest;
}

void CT_CompList::v_ReserveTail(uint32_t n_Node, size_t n_Tail)
{
  // Each element of the tail is a new node with a run of one edge; the
  // run of the node it leaves may move to the end with twice its room.
  // Nodes grow by the block size or half their number, whichever is more;
  // when that is not enough for the tail, by the tail: a word far longer
  // than the list so far (a huge token) then costs its nodes and edges
  // once, not the growth steps and the copies of them.
  const size_t n_Nodes = m_ao_Nodes.size() + n_Tail;
  // With 1000 nodes and a block size of 128 the step is max(128, 500) = 500, so a full array that
  // needs 3 more nodes reserves 1500, not 1003.
  const size_t n_Step = std::max<size_t>(std::min<size_t>(m_n_BlockSize, sn_MaxBlockNodes), m_ao_Nodes.size() / 2);
  if (n_Nodes > m_ao_Nodes.capacity())
    m_ao_Nodes.reserve(std::max(n_Nodes, m_ao_Nodes.size() + n_Step));
  // A full run of 4 that moves takes 8 new slots, and each later node of the tail takes one, so
  // this sum covers the worst case.
  const size_t n_Edges = m_au_Labels.size() + 2 * static_cast<size_t>(m_ao_Nodes[n_Node].n_EdgeCapacity) + n_Tail;
  if (n_Edges > m_au_Labels.capacity())
  {
    const size_t n_Room = std::max(n_Edges, 2 * m_au_Labels.size());
    m_au_Labels.reserve(n_Room);
    m_an_Children.reserve(n_Room);
  }
}

uint32_t CT_CompList::n_AddChild(uint32_t n_Node, char16_t u_Label)
{
  // v_ReserveTail made the room.
  const uint32_t n_Child = static_cast<uint32_t>(m_ao_Nodes.size());
  m_ao_Nodes.push_back(st_Node{});

  // Taken only after push_back, which may reallocate the nodes and would leave an earlier
  // reference dangling.
  st_Node& o_Node = m_ao_Nodes[n_Node];
  if (o_Node.n_EdgeCount == o_Node.n_EdgeCapacity)
  {
    // The run is full: move it to the end with twice the room. A run that
    // already ends the arrays just grows in place.
    const uint32_t n_NewCapacity = o_Node.n_EdgeCapacity == 0 ? 1 : 2 * o_Node.n_EdgeCapacity;
    // A full run of 4 at slots 10 to 13 grows in place to 17 when the arrays hold 14 slots. When
    // they hold 20, it moves to 20 to 27 and its old slots are abandoned. A node without a run
    // gets one slot at the end.
    if (o_Node.n_FirstEdge + o_Node.n_EdgeCapacity != m_au_Labels.size() || o_Node.n_EdgeCapacity == 0)
    {
      const uint32_t n_NewFirst = static_cast<uint32_t>(m_au_Labels.size());
      m_au_Labels.resize(n_NewFirst + n_NewCapacity);
      m_an_Children.resize(n_NewFirst + n_NewCapacity);
      std::copy_n(m_au_Labels.begin() + o_Node.n_FirstEdge, o_Node.n_EdgeCount, m_au_Labels.begin() + n_NewFirst);
      std::copy_n(m_an_Children.begin() + o_Node.n_FirstEdge, o_Node.n_EdgeCount, m_an_Children.begin() + n_NewFirst);
      o_Node.n_FirstEdge = n_NewFirst;
    }
    else
    {
      m_au_Labels.resize(o_Node.n_FirstEdge + n_NewCapacity);
      m_an_Children.resize(o_Node.n_FirstEdge + n_NewCapacity);
    }
    o_Node.n_EdgeCapacity = n_NewCapacity;
  }
  const auto o_First = m_au_Labels.begin() + o_Node.n_FirstEdge;
  const size_t n_At = static_cast<size_t>(std::lower_bound(o_First, o_First + o_Node.n_EdgeCount, u_Label) - o_First);
  const size_t n_Edge = o_Node.n_FirstEdge + n_At;
  const size_t n_End = o_Node.n_FirstEdge + o_Node.n_EdgeCount;
  // Source and target overlap by one slot, hence the backward copy. Inserting b into a, c, d gives
  // n_At = 1 and shifts c and d right; the children shift alike to stay parallel.
  std::copy_backward(m_au_Labels.begin() + n_Edge, m_au_Labels.begin() + n_End, m_au_Labels.begin() + n_End + 1);
  std::copy_backward(m_an_Children.begin() + n_Edge, m_an_Children.begin() + n_End, m_an_Children.begin() + n_End + 1);
  m_au_Labels[n_Edge] = u_Label;
  m_an_Children[n_Edge] = n_Child;
  ++o_Node.n_EdgeCount;
  return n_Child;
}

template <class C>
bool CT_CompList::b_AddWord(const C* pc_Word, size_t n_Length, unsigned n_Number)
{
  if (sizeof(C) != m_n_ElementSize)
    return false;
  n_Length = sn_TextLength(pc_Word, n_Length);
  uint32_t n_Node = 0;
  for (size_t n = 0; n < n_Length; ++n)
  {
    const char16_t u_Label = su_Label(pc_Word[n]);
    const uint32_t n_Next = n_Child(n_Node, u_Label);
    if (n_Next != sn_Absent)
    {
      n_Node = n_Next;
      continue;
    }
    // From the first missing element on, every lookup misses because each new node has no edges.
    // With "can" held, adding "candle" follows three edges and reserves for three; later passes
    // find the room already there.
    v_ReserveTail(n_Node, n_Length - n);
    n_Node = n_AddChild(n_Node, u_Label);
  }
  st_Node& o_Node = m_ao_Nodes[n_Node];
  // A held word is found without creating a node, so refusing it here leaves the list unchanged.
  // Adding "ca" after "can" also creates none and only marks an existing node; the empty word
  // marks the root.
  if (o_Node.b_Terminal)
    return false;
  o_Node.b_Terminal = true;
  o_Node.n_Number = m_b_KeepNumbers ? n_Number : 0;
  ++m_n_Count;
  return true;
}

template <class C>
bool CT_CompList::b_SearchWord(const C* pc_Word, size_t n_Length, unsigned* pn_Matched, unsigned* pn_Number) const
{
  // With "can" and "candle" held, "cand" gives matched 4 and false, "candy" stops at y with
  // matched 3, and "cab" gives 0. A word of the wrong width skips the walk and gives 0 and false.
  unsigned n_Matched = 0;
  bool b_Held = false;
  if (sizeof(C) == m_n_ElementSize)
  {
    n_Length = sn_TextLength(pc_Word, n_Length);
    uint32_t n_Node = 0;
    size_t n = 0;
    for (; n < n_Length; ++n)
    {
      const uint32_t n_Next = n_Child(n_Node, su_Label(pc_Word[n]));
      if (n_Next == sn_Absent)
        break;
      n_Node = n_Next;
      if (m_ao_Nodes[n_Node].b_Terminal)
        n_Matched = static_cast<unsigned>(n + 1);  // longest held prefix so far
    }
    if (n == n_Length)
    {
      // Every element lies on a path: held, or the start of a held word
      // (a node that is not a word's end always has children).
      n_Matched = static_cast<unsigned>(n_Length);
      b_Held = m_ao_Nodes[n_Node].b_Terminal;
      if (b_Held && pn_Number)
        *pn_Number = m_ao_Nodes[n_Node].n_Number;
    }
  }
  if (pn_Matched)
    *pn_Matched = n_Matched;
  return b_Held;
}

bool CT_CompList::b_Add(const char16_t* qcuz_Word, unsigned n_Number, size_t n_Length)
{
  return b_AddWord(qcuz_Word, n_Length, n_Number);
}

bool CT_CompList::b_Add(const char* qccz_Word, unsigned n_Number, size_t n_Length)
{
  return b_AddWord(qccz_Word, n_Length, n_Number);
}

bool CT_CompList::b_Search(const char16_t* qcuz_Word, unsigned* pn_Matched, size_t n_Length) const
{
  return b_SearchWord(qcuz_Word, n_Length, pn_Matched, nullptr);
}

bool CT_CompList::b_Search(const char* qccz_Word, unsigned* pn_Matched, size_t n_Length) const
{
  return b_SearchWord(qccz_Word, n_Length, pn_Matched, nullptr);
}

unsigned CT_CompList::n_Search(const char16_t* qcuz_Word, size_t n_Length) const
{
  // Preset because b_SearchWord writes the number only when the word is held.
  unsigned n_Number = sn_Absent;
  b_SearchWord(qcuz_Word, n_Length, nullptr, &n_Number);
  return n_Number;
}

unsigned CT_CompList::n_Search(const char* qccz_Word, size_t n_Length) const
{
  unsigned n_Number = sn_Absent;
  b_SearchWord(qccz_Word, n_Length, nullptr, &n_Number);
  return n_Number;
}

CT_CompList::CT_Iterator::CT_Iterator(const CT_CompList* pco_List) : m_pco_List(pco_List) {}

// Depth-first, children in label order, a word before its extensions: that
// is the list's order.
bool CT_CompList::CT_Iterator::b_Next()
{
  const CT_CompList& o_List = *m_pco_List;
  // The path stores edge indexes rather than nodes: the current node is the child of the last
  // edge, and an empty path means the root. Keeping the edge lets the climb step to the next
  // sibling by adding 1.
  const auto n_Current = [&] { return m_an_Path.empty() ? 0u : o_List.m_an_Children[m_an_Path.back()]; };
  const auto v_Take = [&](uint32_t n_Edge) {
    m_an_Path.push_back(n_Edge);
    m_an_Word.push_back(o_List.m_au_Labels[n_Edge]);
  };
  if (!m_b_Started)
  {
    m_b_Started = true;
    // The empty word sorts before all others, so it is reported before any edge is taken.
    if (o_List.m_ao_Nodes[0].b_Terminal)
    {
      m_n_Number = o_List.m_ao_Nodes[0].n_Number;
      return true;
    }
  }
  else if (m_b_Ended)
  {
    // At the end the path is empty again, just as at the start, so without this flag a further
    // call would walk the list anew.
    return false;
  }
  // Each pass moves to one new node and stops if a word ends there. For "a", "ab", "b": after "ab"
  // the climb drops two edges, finds no later edge at "a", then takes b at the root.
  for (;;)
  {
    const st_Node& o_Node = o_List.m_ao_Nodes[n_Current()];
    if (o_Node.n_EdgeCount > 0)
    {
      v_Take(o_Node.n_FirstEdge);
    }
    else
    {
      // A leaf: climb to the nearest node with a later edge.
      for (;;)
      {
        if (m_an_Path.empty())
        {
          m_b_Ended = true;
          return false;
        }
        const uint32_t n_Edge = m_an_Path.back();
        m_an_Path.pop_back();
        m_an_Word.pop_back();
        const st_Node& o_Parent = o_List.m_ao_Nodes[n_Current()];
        if (n_Edge + 1 < o_Parent.n_FirstEdge + o_Parent.n_EdgeCount)
        {
          v_Take(n_Edge + 1);
          break;
        }
      }
    }
    const st_Node& o_Reached = o_List.m_ao_Nodes[n_Current()];
    if (o_Reached.b_Terminal)
    {
      m_n_Number = o_Reached.n_Number;
      return true;
    }
  }
}

const char16_t* CT_CompList::CT_Iterator::qcuz_GetWord() const
{
  if (m_pco_List->m_n_ElementSize != 2)
    return nullptr;
  // Rebuilt on each call, so the pointer lasts until the next call of this method or the
  // iterator's end; b_Next does not touch this copy.
  m_an_Wide.assign(m_an_Word.begin(), m_an_Word.end());
  m_an_Wide.push_back(0);
  return m_an_Wide.data();
}

const char* CT_CompList::CT_Iterator::qccz_GetWord() const
{
  if (m_pco_List->m_n_ElementSize != 1)
    return nullptr;
  m_ac_Narrow.clear();
  for (char16_t u : m_an_Word)
    m_ac_Narrow.push_back(static_cast<char>(static_cast<unsigned char>(u)));
  m_ac_Narrow.push_back(0);
  return m_ac_Narrow.data();
}
