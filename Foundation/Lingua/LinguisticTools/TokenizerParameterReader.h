// CT_TokenizerParameterReader: reads tokenizer rules written as text into a
// CT_TokenizerParameters object (user token classes, recognising automata,
// classifiers and the grouping automaton). The authoring side of the
// tokenizer rules: the resource builder runs it, the running system reads
// the binary rules instead.
//
// A rule file is UTF-16 with a byte-order mark, or UTF-8 (the form of the
// sources under data/lingua). One item a line:
//   (empty)                           ignored
//   #include "file" | #include file   the named rule file is read here
//   # anything else                   comment
//   define class <name>               adds a user token class
//   <keyword> <class> <argument>      adds a rule for a known class
// Keywords (letters, any case): automaton / dfa (a deterministic
// recogniser of a regular expression), nfa (a non-deterministic one), rx (a
// classifying automaton), list (a word-list classifier from a text file, one
// entry a line), trie (from a stored word-list image of 16-bit words),
// complex (an alternative of the grouping automaton, written over class
// names: "complex DATE NUM ( PUNCT NUM ){2}"; a count in braces is copied
// as it stands). Names are letters and digits, at
// most 63 characters; blanks are skipped before each element.
//
// File names of includes, lists and tries are taken relative to the folder
// of the file that names them (an absolute name as it is). Includes nest at
// most sn_MaxIncludeDepth deep: one more fails with 34212, so a cycle of
// includes ends with an error instead of hanging.
//
// A class value below 33 gives classifiers of that token type, a user class
// (33 and up) type 15 with that class. Recognisers and the grouping
// automaton carry the class value on their final states. In a complex
// expression a class stands for one symbol: its number for a built-in
// class, its number + 47 for a user class, as the tokenizer feeds the
// grouping automaton; the symbol is written escaped, so no class number is
// read as an operator.
//
// Failure: the first faulty line ends the read with its error from the
// linguistic error table pending (34000 a regular expression that does not
// parse, 34201 a trie of 8-bit words, 34202 an unknown class, 34203 a
// keyword or name that is too long, 34204 an unknown keyword, 34205
// "class" missing after "define", 34206 a missing class name, 34207 a class
// that cannot be added: a built-in name or UNDEFINED, 34211 a missing
// included file, 34212 an included file that fails without an error of its
// own, as past the include depth); a fault inside an included file keeps
// its own code. The rules read before the fault stay. A rule file that does not
// exist gives false with no error. Costs: linear in the text plus the
// automaton constructions. No state: thread-safe as far as the parameters
// belong to the caller.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <string>
#include <string_view>

class CT_File;
class CT_TokenizerParameters;

class QLX_LINGUA_API CT_TokenizerParameterReader
{
public:
  static constexpr unsigned sn_MaxIncludeDepth = 16;
  static constexpr unsigned sn_MaxWordLength = 63;

  // Empties the parameters and reads the rule file into them; true when
  // every line was understood.
  static int sb_Read(CT_File* pco_File, CT_TokenizerParameters* pco_Parameters);

private:
  static bool sb_ReadFile(const std::string& o_Path, CT_TokenizerParameters* pco_Parameters, unsigned n_Depth);
  static bool sb_ParseLine(std::u16string_view o_Line, const std::string& o_Folder,
                           CT_TokenizerParameters* pco_Parameters);
  static bool sb_ParseRX(std::u16string_view o_Expression, unsigned n_Class, CT_TokenizerParameters* pco_Parameters);
  static bool sb_ParseList(const std::string& o_Path, unsigned n_Class, CT_TokenizerParameters* pco_Parameters);
  static bool sb_ParseTrie(const std::string& o_Path, unsigned n_Class, CT_TokenizerParameters* pco_Parameters);
  static bool sb_ParseTokenClassRX(std::u16string_view o_Expression, unsigned n_Class,
                                   CT_TokenizerParameters* pco_Parameters);
  static bool sb_ParseAutomaton(std::u16string_view o_Expression, unsigned n_Class,
                                CT_TokenizerParameters* pco_Parameters, bool b_Grouping, bool b_Deterministic);
};
