// CT_RecogniserPrefilter: tells, before a recogniser runs from a position,
// that it cannot accept there, so that the tokenizer does not run it.
//
// Most recognisers accept only runs that hold a character of some small
// set: e-mail addresses an @, file names a dot, numbers, dates, measures and
// money a digit, and nearly all of them a character outside [A-Za-z0-9]. A
// run starts at its position and ends before the first character the
// automaton cannot read at all; when no character of such a "must" set lies
// before that one, the automaton cannot accept from the position. On
// ordinary words no recogniser but the word rules then takes a step.
//
// b_Build works the facts out of the automaton: which characters any record
// can read (those from U+0400 on always count as readable), and which of
// three kinds of must set holds (every accepting path reads one of its
// characters: no final state is reachable from an initial one over the
// records that can read a character outside the set, and over epsilon and
// anchor records): the characters outside [A-Za-z0-9], the digits, or one
// single character that is not a letter or digit. The characters from
// U+0400 on belong to the first two sets, so that any record reading them
// keeps its path. A case-independent automaton gets no filter.
//
// A query (b_Skips) asks from a start item of a text indexed once for all
// automata (sv_Index: bit maps of the characters outside [A-Za-z0-9], the
// digits and the characters below U+0400, so that runs of letters and
// digits and runs of other scripts are crossed 64 items a step); the
// cursors it keeps are positions found at an earlier
// start of the same text, so a text costs at most one pass per automaton
// over its characters outside [A-Za-z0-9] however many starts ask
// (v_Restart at every new text; a start before the last one forgets the
// cursors).
//
// What v_Build works out depends only on the automaton: a compiled one's
// result is kept for the process by its bytes, so the tokenizers of a
// language that come after the first (and every text after a tool set's
// load, which builds them) find it made.
//
// Costs: building O(records x sets + distinct set labels x 1024) the first
// time, O(automaton bytes) after that; indexing
// O(items); a text O(items) per automaton at most. Sound by construction:
// only runs the automaton would not accept are skipped.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <vector>

class CT_FSA;

class QLX_LINGUA_API CT_RecogniserPrefilter
{
public:
  // Characters below this are told apart; those above count as any.
  static constexpr unsigned sn_Known = 0x400;

  // Works out the filter of the automaton; a case-independent one gets none.
  // Thread-safe (the kept results are locked).
  void v_Build(const CT_FSA* pcco_Fsa, bool b_CaseIndependent);
  bool b_HasFilter() const { return m_n_Sets != 0; }
  // Forgets the cursors: a new text follows.
  void v_Restart()
  {
    m_n_LastStart = 0;
    m_n_Unreadable = 0;
    for (unsigned& n : m_an_Must)
      n = 0;
  }
  // Where the next item of three kinds lies, from an item on: the first
  // item at or after it whose character is outside [A-Za-z0-9], or a digit
  // (or from U+0400 on), or below U+0400; each is the item after the last
  // where there is none. Kept as one bit an item per kind, with a summary
  // bit per word of 64 items that has a bit set: 3/8 of a byte an item, and
  // a run of letters of a million items is crossed in about 250 summary
  // words.
  enum et_Kind : unsigned
  {
    ek_Other = 0,
    ek_Digit = 1,
    ek_Known = 2,
  };
  struct st_Index
  {
    std::vector<uint64_t> an_Bits[3];     // by kind: bit n of word n / 64 for item n
    std::vector<uint64_t> an_Summary[3];  // by kind: bit w set when word w has a bit
  };
  // A text as the queries read it: by item (from 1), the character (0
  // where a run cannot go on: a ready-made token, and after the last item)
  // and its index.
  struct st_Text
  {
    const char16_t* pcu_Items;
    const st_Index* pcso_Index;
    unsigned n_NextOther(unsigned n) const { return n_Next(ek_Other, n); }
    unsigned n_NextDigit(unsigned n) const { return n_Next(ek_Digit, n); }
    unsigned n_NextKnown(unsigned n) const { return n_Next(ek_Known, n); }
    unsigned n_Next(et_Kind e, unsigned n) const
    {
      const uint64_t* pn_Bits = pcso_Index->an_Bits[e].data();
      const uint64_t n_Here = pn_Bits[n >> 6] & (~uint64_t{0} << (n & 63));
      if (n_Here != 0)
        return (n & ~63u) + static_cast<unsigned>(__builtin_ctzll(n_Here));
      return n_NextFar(e, (n >> 6) + 1);
    }

  private:
    // The first item of the kind in word n_Word or later (the 0 after the
    // text is of every kind, so there is one).
    unsigned n_NextFar(et_Kind e, unsigned n_Word) const;
  };
  // Fills the index of the items 0 .. n_Last + 1 (the last one the 0 after
  // the text).
  static void sv_Index(const char16_t* pcu_Items, unsigned n_Last, st_Index* pso_Index);

  // Cannot the automaton accept a run starting at item n_Start?
  bool b_Skips(unsigned n_Start, const st_Text& so_Text)
  {
    if (m_n_Sets == 0)
      return false;
    // The common case at once, without the cursors: a run of letters and
    // digits the automaton reads, ending at a character it cannot read,
    // holds no character outside [A-Za-z0-9].
    if (m_b_ReadsAlnum && m_aeo_Must[0] == em_Other && !b_Readable(so_Text.pcu_Items[so_Text.n_NextOther(n_Start)]))
      return true;
    return b_SkipsSlow(n_Start, so_Text);
  }

private:
  struct st_Set
  {
    uint64_t an_Low[sn_Known / 64];
    bool b_High;  // the characters from sn_Known on are members
    bool b_Holds(char16_t u) const { return u >= sn_Known ? b_High : ((an_Low[u >> 6] >> (u & 63)) & 1) != 0; }
  };

  enum et_Must : uint8_t
  {
    em_Other,  // outside [A-Za-z0-9], or from U+0400 on
    em_Digit,  // a digit, or from U+0400 on
    em_Char,   // the one character of m_au_Char
  };
  static bool sb_IsAlnum(char16_t u)
  {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
  }
  void v_Work(const CT_FSA* pcco_Fsa);
  bool b_SkipsSlow(unsigned n_Start, const st_Text& so_Text);
  bool b_Readable(char16_t u) const { return u != 0 && m_o_Reads.b_Holds(u); }

  st_Set m_o_Reads{};
  bool m_b_ReadsAlnum = false;  // every ASCII letter and digit
  et_Must m_aeo_Must[3] = {};
  char16_t m_au_Char[3] = {};
  unsigned m_n_Sets = 0;
  // Per text: the first item at or after the last start that the automaton
  // cannot read, and that holds a character of each must set (0: not
  // looked for yet; past the text when there is none).
  unsigned m_n_LastStart = 0;
  unsigned m_n_Unreadable = 0;
  unsigned m_an_Must[3] = {};
};
