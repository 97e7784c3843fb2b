// CT_RXParser: the scanner and recursive-descent parser behind
// CT_RX::eo_Set (the syntax is described in RX.h). Internal to the library.
//
// The scanner reads one token ahead; once an error is set nothing more is
// scanned, and every parse step returns at once, so the first error wins.
// Recursion follows the nesting of parentheses only (at most
// CT_RX::sn_MaxDepth deep): sequences and alternatives are read in loops.
//
// Every node returned carries its expansion weight, the number of symbols
// its automaton holds once counted repetitions are written out; the parse
// refuses a pattern whose weight passes CT_RX::sn_MaxExpansion.
//
// One parser serves one parse on one thread.
#pragma once

#include "Foundation/Lingua/Regex/RX.h"

#include <cstdint>
#include <unordered_map>

class CT_RXParser
{
public:
  CT_RXParser(CT_RX* pco_RX, const CT_UString* pcco_Pattern, int b_Transducer);
  CT_RXParser(const CT_RXParser&) = delete;
  CT_RXParser& operator=(const CT_RXParser&) = delete;

  // Clears the expression and parses the whole pattern into it; the final
  // position goes to pn_Position when given.
  CT_RX::et_Error eo_Parse(unsigned* pn_Position);

private:
  enum et_Token : uint32_t
  {
    ek_End = 0,
    ek_Char,
    ek_LeftParen,
    ek_RightParen,
    ek_LeftBrace,
    ek_RightBrace,
    ek_LeftBracket,
    ek_RightBracket,
    ek_LeftAngle,
    ek_RightAngle,
    ek_Bar,
    ek_Star,
    ek_Plus,
    ek_Question,
    ek_Dot,
    ek_Caret,
    ek_Dollar,
    ek_BeginOfWord,
    ek_EndOfWord,
  };

  // A node with the weight of its written-out automaton: its symbols, and
  // the records they become once every set label is written out as one
  // record per member (a negated set: up to 65536).
  struct st_Part
  {
    CT_RXNode* pco_Node = nullptr;
    uint64_t n_Weight = 0;
    uint64_t n_Records = 0;
  };

  void v_Scan();
  void v_SetError(CT_RX::et_Error eo_Error);
  bool b_IsUnescapedChar(char16_t u) const { return m_eo_Token == ek_Char && !m_b_Escaped && m_u_Value == u; }
  bool b_CanStartFactor() const;

  st_Part so_Expression(unsigned n_Depth);
  st_Part so_Term(unsigned n_Depth);
  st_Part so_Factor(unsigned n_Depth);
  st_Part so_Atom(unsigned n_Depth);
  // After "{": the bounds and the closing "}"; false with error 11.
  bool b_Bounds(uint32_t* pn_Min, uint32_t* pn_Max);
  // After "[": the set up to and including "]"; its label, 0 on an error.
  uint32_t n_Bracket();
  // After "[" ":": the class name, ":" and "]".
  bool b_NamedClass(CT_UncompiledCharSet* pco_Set);
  // After "<": input ":" output ">".
  st_Part so_TransducerSymbol();
  // One label of a transducer symbol; false on an error.
  bool b_TransducerLabel(uint32_t* pn_Label);
  // A part of two parts (either may be null after an error).
  st_Part so_Join(CT_RXNode::et_Type eo_Type, st_Part so_Left, st_Part so_Right);
  bool b_CheckWeight(uint64_t n_Weight, uint64_t n_Records);
  // The character node of a label, with its weight.
  st_Part so_Char(uint32_t n_Label, uint32_t n_Output);

  CT_RX* m_pco_RX;
  const char16_t* m_qcu_Pattern;
  unsigned m_n_Length;
  unsigned m_n_Position = 0;  // index of the next unit to scan
  et_Token m_eo_Token = ek_End;
  char16_t m_u_Value = 0;
  bool m_b_Escaped = false;  // the character came after a backslash
  bool m_b_Transducer;
  CT_RX::et_Error m_eo_Error = CT_RX::es_OK;
  std::unordered_map<uint32_t, uint64_t> m_o_SetRecords;  // set label -> its members
};
