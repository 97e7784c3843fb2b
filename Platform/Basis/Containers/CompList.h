// CT_CompList: a compressed list of words, each with a 32-bit number.
//
// Words are strings of 8-bit or 16-bit elements (the element size, 1 or 2,
// fixed at construction): `const char*` for 8-bit lists, `const char16_t*`
// for 16-bit lists. A word of the other width never matches and is never
// added. Word arguments take a length in elements; SIZE_MAX (the default),
// or any length from 2^31 up, means "up to the terminating zero". The empty word is a word like any
// other. Elements compare as unsigned numbers, and that is the list's order.
//
// Construction parameters, as callers pass them:
//   n_ElementSize  1 or 2 (anything else counts as 2);
//   n_Parameter    a number the owner keeps with the list (it is stored in
//                  the image and given back by n_GetParameter); the list
//                  itself does not interpret it;
//   b_KeepNumbers  nonzero: b_Add stores the number it is given; zero: the
//                  list keeps no numbers and every held word has number 0;
//   b_Flag         like n_Parameter, a flag the owner keeps with the list;
//   n_BlockSize    storage grows by at least this many trie nodes at a time
//                  (128 suits small lists, 1024 large ones; at most 65536
//                  count);
//   n_CodePage     the code page of 8-bit words, kept for the owner's
//                  conversions (0: the system ANSI page).
//
// Search. b_Search tells whether the word is held and, through `matched`, how
// far the word goes with the list:
//   - matched = length of the word when the word is held or when it is the
//     beginning of a longer word that is held (the word "can still grow into
//     an entry");
//   - otherwise matched = length of the longest held word that is a
//     beginning of the word (0 when none is).
// So `!held && matched == length` means "not yet, but a longer text may be";
// `0 < matched < length` names the longest held prefix; and a word that
// leaves the list's paths without passing a held word gives 0.
// n_Search gives the number of a held word, sn_Absent (0xFFFFFFFF) when the
// word is not held (a held word stored with number 0xFFFFFFFF looks absent).
//
// Memory: a trie. Each node lists its outgoing edges in a run sorted by
// element, so a search costs O(length x log(branching)); b_Add costs the
// same plus amortised O(1) per new node. Runs move to the end of the edge
// arrays when they fill up and double, so at most half of the edge storage
// is abandoned runs.
//
// Image: v_GetImage writes the list in the stable little-endian layout of
// docs/formats/complist.md (a header, then the words in order, front-coded);
// v_Set(const CT_Buffer*) and the CT_Buffer constructor read it back, and an
// image read back writes out byte for byte the same. Reading checks every
// count, length and order against the buffer: a damaged image sets the
// sticky error 13 ("The data is invalid.") and leaves the list as it was
// (the constructor leaves it empty). A null or empty buffer gives an empty
// 16-bit list with the default parameters.
//
// Thread-safety: const members may run on several threads at once; any
// change needs the list to itself. Iterators see the list as it is while no
// change happens; a change invalidates them. Allocation failure ends the
// process.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CT_Buffer;

class QLX_BASIS_API CT_CompList
{
public:
  static constexpr unsigned sn_Absent = 0xFFFFFFFFu;
  static constexpr size_t sn_ToTerminator = SIZE_MAX;

  explicit CT_CompList(unsigned n_ElementSize = 2, unsigned n_Parameter = 0, int b_KeepNumbers = 0, int b_Flag = 0,
                       unsigned n_BlockSize = 128, unsigned n_CodePage = 0);
  explicit CT_CompList(const CT_Buffer* pco_Image);

  // Restores the list from an image (see above for damage and empty images).
  void v_Set(const CT_Buffer* pco_Image);
  // Becomes a copy of the other list, parameters included; null empties.
  void v_Set(const CT_CompList* pco_Other);
  // Removes every word; the parameters stay.
  void v_RemoveAll();

  // Adds a word with its number; false (nothing changes) when the word is
  // already held or has the wrong width.
  bool b_Add(const char16_t* qcuz_Word, unsigned n_Number, size_t n_Length = sn_ToTerminator);
  bool b_Add(const char* qccz_Word, unsigned n_Number, size_t n_Length = sn_ToTerminator);

  // True when the word is held; *pn_Matched (when given) as described above.
  bool b_Search(const char16_t* qcuz_Word, unsigned* pn_Matched = nullptr, size_t n_Length = sn_ToTerminator) const;
  bool b_Search(const char* qccz_Word, unsigned* pn_Matched = nullptr, size_t n_Length = sn_ToTerminator) const;
  // The number of a held word, sn_Absent otherwise.
  unsigned n_Search(const char16_t* qcuz_Word, size_t n_Length = sn_ToTerminator) const;
  unsigned n_Search(const char* qccz_Word, size_t n_Length = sn_ToTerminator) const;

  unsigned n_GetCount() const { return m_n_Count; }
  bool b_IsEmpty() const { return m_n_Count == 0; }
  unsigned n_GetElementSize() const { return m_n_ElementSize; }
  unsigned n_GetParameter() const { return m_n_Parameter; }
  bool b_KeepsNumbers() const { return m_b_KeepNumbers; }
  // Whether every word's number lies in n_Low..n_High. O(nodes), without
  // walking the words.
  bool b_NumbersWithin(unsigned n_Low, unsigned n_High) const;
  // The highest number of any word, 0 for an empty list. O(nodes).
  unsigned n_GetHighestNumber() const;
  bool b_GetFlag() const { return m_b_Flag; }
  unsigned n_GetBlockSize() const { return m_n_BlockSize; }
  unsigned n_GetCodePage() const { return m_n_CodePage; }

  // Checks the whole trie: every edge run inside the edge arrays, within its
  // node's room and apart from every other node's room, sorted by element
  // (8-bit lists: elements up to 0xFF); every node but the root the child of
  // exactly one edge; every leaf a word; the count the number of words; no
  // numbers in a list that keeps none. O(nodes + edge storage).
  bool b_IsValid() const;

  // Replaces the buffer's contents by the list's image.
  void v_GetImage(CT_Buffer* pco_Image) const;
  // Appends the list's image; returns the number of bytes appended.
  unsigned n_AppendImage(CT_Buffer* pco_Image) const;

  // Walks the words in the list's order:
  //   for (CT_CompList::CT_Iterator o_It(&o_List); o_It.b_Next();) ...
  class QLX_BASIS_API CT_Iterator
  {
  public:
    explicit CT_Iterator(const CT_CompList* pco_List);

    // Moves to the next word (the first on the first call); false at the end.
    bool b_Next();

    // The current word, terminated with a zero element. Only the form of
    // the list's width is meaningful (the other gives null).
    const char16_t* qcuz_GetWord() const;
    const char* qccz_GetWord() const;
    // The current word's elements, each widened to 16 bits; not terminated.
    const char16_t* pcu_GetElements() const { return m_an_Word.data(); }
    unsigned n_GetLength() const { return static_cast<unsigned>(m_an_Word.size()); }
    unsigned n_GetNumber() const { return m_n_Number; }

  private:
    const CT_CompList* m_pco_List;
    std::vector<uint32_t> m_an_Path;  // edge index taken at each depth
    std::vector<char16_t> m_an_Word;  // elements of the current word
    mutable std::vector<char16_t> m_an_Wide;
    mutable std::vector<char> m_ac_Narrow;
    unsigned m_n_Number = 0;
    bool m_b_Started = false;
    bool m_b_Ended = false;
  };

private:
  // 16 bytes: a long word costs one node per element.
  struct st_Node
  {
    uint32_t n_FirstEdge = 0;  // edges [n_FirstEdge, n_FirstEdge + n_EdgeCount) sorted by label
    uint32_t n_EdgeCount = 0;
    uint32_t n_EdgeCapacity : 31 = 0;  // slots reserved for this node's run (at most 2^16: one per label)
    uint32_t b_Terminal : 1 = 0;       // a word ends here
    uint32_t n_Number = 0;             // the word's number when b_Terminal (0 without numbers)
  };
  static_assert(sizeof(st_Node) == 16, "a trie node outgrew its 16 bytes");

  friend class CT_Iterator;
  friend struct st_CompListImage;
  friend struct st_CompListTestAccess;  // defined by the tests only, to damage a list

  template <class C>
  bool b_AddWord(const C* pc_Word, size_t n_Length, unsigned n_Number);
  template <class C>
  bool b_SearchWord(const C* pc_Word, size_t n_Length, unsigned* pn_Matched, unsigned* pn_Number) const;

  // Index of the child of `n_Node` reached by `u_Label`, or sn_Absent.
  uint32_t n_Child(uint32_t n_Node, char16_t u_Label) const;
  // Adds an edge (label must not be there yet); returns the new child.
  uint32_t n_AddChild(uint32_t n_Node, char16_t u_Label);
  // Makes room for a word's last n_Tail elements, all new, below n_Node
  // (n_AddChild relies on it).
  void v_ReserveTail(uint32_t n_Node, size_t n_Tail);
  void v_Init(unsigned n_ElementSize, unsigned n_Parameter, bool b_KeepNumbers, bool b_Flag, unsigned n_BlockSize,
              unsigned n_CodePage);

  std::vector<st_Node> m_ao_Nodes;      // [0] is the root (the empty word)
  std::vector<char16_t> m_au_Labels;    // edge labels (elements)
  std::vector<uint32_t> m_an_Children;  // edge targets, parallel to m_au_Labels
  unsigned m_n_Count = 0;               // words held == terminal nodes
  unsigned m_n_ElementSize = 2;
  unsigned m_n_Parameter = 0;
  bool m_b_KeepNumbers = false;
  bool m_b_Flag = false;
  unsigned m_n_BlockSize = 128;
  unsigned m_n_CodePage = 0;
};
