// CT_RX: a regular expression parsed from UTF-16 text into a syntax tree of
// CT_RXNode objects (RXNode.h) and a table of character sets; CT_RX2NFA
// (RX2NFA.h) turns it into an automaton.
//
// Syntax (one token ahead, recursive descent):
//   expression  term { "|" term }                       alternation
//   term        factor { factor }                       concatenation
//   factor      atom [ "*" | "+" | "?" | "{m}" | "{m,}" | "{,n}" | "{m,n}" ]
//   atom        "(" expression ")" | character | "." | "^" | "$" | "#<" | "#>"
//               | "[" bracket "]" | ">" | "<" (a character unless transducer
//               symbols are allowed, then "<" in ":" out ">")
// A character is any other unit, "\" followed by any unit, or "U+hhhh"
// (four hexadecimal digits). Brackets hold members, ranges "c-d" (ends in
// either order) and named classes "[:name:]" of CT_StandardCharClass; a
// leading "^" negates. Labels are the symbol codes of CT_FSA: "." is es_Any,
// "^" "$" "#<" "#>" the line and word anchors, bracket k the label
// 0x20000 + k. Without transducer symbols every output is es_Epsilon; with
// them a character, "." or a set writes es_Identity and an anchor nothing.
//
// Limits that keep a pattern from foreign text harmless: parentheses nest at
// most sn_MaxDepth deep (deeper: es_BadPattern), and counted repetitions may
// expand the pattern to at most sn_MaxExpansion symbols and sn_MaxRecords
// records, a set counting as many records as it has members (more:
// es_InvalidBrace), since the automaton builder writes out every copy and
// every set label becomes one record per member.
//
// Ownership: the expression owns its tree and its sets. Costs: parsing is
// linear in the pattern (a bracket also compares its set with the sets
// held). Thread-safety: one thread per expression; the static members are
// pure. Parse errors are returned, never set as the sticky error; an
// allocation failure leaves error 8 pending and the parse fails.
#pragma once

#include "Foundation/Lingua/FSA/CharSet.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Regex/RXNode.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class QLX_LINGUA_API CT_RX
{
public:
  enum et_Error : uint32_t
  {
    es_OK = 0,
    es_BadPattern = 1,
    es_EmptyPattern = 2,
    es_IllegalCharClass = 3,
    es_TrailingBackslash = 4,
    es_InvalidBackReference = 5,
    es_UnmatchedLeftParenthesis = 6,
    es_UnmatchedLeftBracket = 7,
    es_UnmatchedLeftAngleBracket = 8,
    es_ImbalancedParenthesis = 9,
    es_UnmatchedBrace = 10,
    es_InvalidBrace = 11,
    es_InvalidTransducerUpperSymbol = 12,
    es_InvalidTransducerLowerSymbol = 13,
    es_InvalidTransducerSymbolSyntax = 14,
    es_TransducerSymbolsDisabled = 15,
    es_InvalidRangeEnd = 16,
    es_DanglingRepetition = 17,
    es_PrematureEnd = 18,
    es_TrailingGarbage = 19,
    es_NotImplemented = 20,
  };

  static constexpr unsigned sn_MaxDepth = 256;
  static constexpr uint32_t sn_MaxExpansion = 65536;
  static constexpr uint32_t sn_MaxRecords = uint32_t{1} << 22;

  CT_RX() = default;
  ~CT_RX();
  CT_RX(const CT_RX&) = delete;
  CT_RX& operator=(const CT_RX&) = delete;

  // Deletes the tree and the sets.
  void v_Set();
  // Clears the expression and parses the pattern (null parses as empty).
  // pn_Position, when given, receives the index of the unit after the last
  // token read. b_Transducer non-zero allows "<in:out>". On an error the
  // tree is deleted (the root is null) while the sets made so far stay.
  et_Error eo_Set(const CT_UString* pcco_Pattern, unsigned* pn_Position, int b_Transducer);

  // The root, null when nothing is parsed.
  const CT_RXNode* pcco_GetTree() const { return m_pco_Root; }
  unsigned n_NrSets() const { return m_apco_Sets.n_GetCount(); }
  // Set k (from 1), null for 0 or beyond the count.
  const CT_UncompiledCharSet* pcco_GetSet(unsigned n_Set) const;
  // Takes the set. An equal set already held is re-used (the given one is
  // deleted). Returns the label 0x20000 + k, 0 when the set could not be kept.
  uint32_t n_Take(CT_UncompiledCharSet* pco_Set);

  // Is the unit one of \(){}[]<>|*+-?.^$# ?
  static bool sb_IsSpecial(char16_t u);
  // Puts a backslash before every special unit of the text.
  static void sv_EscapeSpecial(CT_UString* pco_Text);
  // The text of an error value, null for any other value.
  static const char16_t* sqcuz_GetMessage(et_Error eo_Error);

private:
  friend class CT_RXParser;
  void v_SetTree(CT_RXNode* pco_Root);

  CT_RXNode* m_pco_Root = nullptr;              // owned
  CT_Array<CT_UncompiledCharSet*> m_apco_Sets;  // owned; set k is element k
};
