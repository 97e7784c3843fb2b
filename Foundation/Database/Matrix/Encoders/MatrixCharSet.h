// CT_MatrixCharSet: the character n-grams of 8-bit text, the features of
// strings that no word list knows (the word n-gram encoder's alphanumeric
// and unclassified tokens, the trigram matrix's texts).
//
// A 256-entry mapping reduces every input byte to a string of symbols:
//   - no mapping: the byte becomes symbol 0, a gap;
//   - an empty mapping: the byte is dropped;
//   - otherwise: the symbols of the mapping, in order.
// Symbols are bytes 1..255. Numbering walks them from byte 1 to 255 and
// gives each symbol that some mapping produces the next ordinal from 1, so
// there are at most 255; with b = symbols + 1, the feature count is b^n.
//
// Encoding (n_Encode) builds the symbol string (an optional boundary symbol
// 0 first, then the ordinals of the bytes up to the text's 0 byte; cut at
// sn_MaxSymbols), and, for every start position p before the last symbol
// whose next symbol is not 0, emits
//     s(p)·b^(n−1) + s(p+1)·b^(n−2) + … + s(p+n−1)
// with symbols past the end read as 0. Positions advance by 1 (overlapping
// n-grams) or by n. So the leading boundary gives the first symbol an
// n-gram of its own, the last n-gram may run into zeros, a gap symbol
// starts no n-gram and one symbol alone gives none. Example: n = 3, symbols
// x y z with ordinals 1 2 3 (b = 4), boundary and overlap: 0 x y z gives
// (0,1,2) = 6, (1,2,3) = 27 and (2,3,0) = 44.
//
// Every feature lies below the feature count; these numbers are stored in
// fuzzy indexes, so the mapping, the numbering and the formula are stored
// behaviour.
//
// Copies are deep and independent. Cost: numbering is O(256 + mapping
// length) and runs once after a change of the mapping; encoding is linear
// in the text. One thread per object. Nothing fails.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class QLX_DATABASE_API CT_MatrixCharSet
{
public:
  // The symbol string is cut at this many symbols (the boundary included).
  static constexpr unsigned sn_MaxSymbols = 1023;
  // n-gram sizes run from 1 to 3: 256^3 is the largest feature count that
  // fits 32 bits whatever the alphabet.
  static constexpr unsigned sn_MaxSize = 3;

  // No mapping; n-gram size n, clamped to 1..sn_MaxSize.
  explicit CT_MatrixCharSet(unsigned n_Size = 3);

  // Makes a copy of the symbols (zero-ended) the mapping of the byte,
  // replacing an older one; marks every symbol. Null counts as empty. A
  // symbol stays counted after the mapping that produced it is replaced.
  void v_AddChar(char c_Byte, const char* qccz_Symbols);

  unsigned n_GetSize() const { return m_n_Size; }
  // The number of symbols and the feature count (symbols + 1)^n; both
  // number the symbols first when the mapping changed.
  unsigned n_GetNrSymbols();
  unsigned n_GetNrFeatures();

  // Writes at most n_MaxFeatures features of the text (see above); with
  // i_SortUnique they are sorted and collapsed. Returns their number. A
  // null text or buffer gives 0.
  unsigned n_Encode(const char* qccz_Text, unsigned* pn_Features, unsigned n_MaxFeatures, int i_SortUnique,
                    int i_LeadingBoundary, int i_StepOne);

private:
  // Numbers the symbols and lays out the ordinals of every byte.
  void v_Number();

  unsigned m_n_Size;
  std::string m_ao_Mapping[256];  // by input byte: its symbols
  std::bitset<256> m_o_Mapped;    // by input byte: has a mapping (maybe empty)
  std::bitset<256> m_o_Symbols;   // by symbol byte: some mapping produces it
  bool m_b_Numbered = false;      // what follows is valid
  unsigned m_n_Symbols = 0;
  unsigned m_n_Features = 1;
  // By input byte b: the ordinals it appends are m_ab_Ordinals[m_an_Start[b]
  // .. m_an_Start[b + 1]).
  std::vector<uint8_t> m_ab_Ordinals;
  std::vector<uint32_t> m_an_Start;
};
