// CT_FSAPrinter: a readable dump of an automaton of either form, for the
// people who write and check tokenizer rules: a summary of counts and
// properties, then every existing state with its records, labels and
// outputs spelled out. A diagnostic: nothing reads the text back.
//
// Costs O(states + records). Thread-safety: no state of its own (an
// uncompiled automaton may recompute its properties while being printed).
#pragma once

#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdio>

class CT_File;

class QLX_LINGUA_API CT_FSAPrinter
{
public:
  // Replaces the text by the dump.
  static void sv_Print(const CT_FSA* pcco_Fsa, CT_UString* pco_Text);
  // Writes the dump as one UTF-16 line (CT_File::v_WriteLineU, with its
  // line end) at the file's position; errors are the file's (sticky).
  static void sv_Print(const CT_FSA* pcco_Fsa, CT_File* pco_File);
  // Writes the dump and a line end to the stream, in the system code page.
  static void sv_Print(const CT_FSA* pcco_Fsa, FILE* pso_Stream);

private:
  static void sv_PrintState(const CT_FSA* pcco_Fsa, unsigned n_State, std::u16string* pco_Text);
  static void sv_PrintLabel(const CT_FSA* pcco_Fsa, uint32_t n_Symbol, std::u16string* pco_Text);
  static void sv_PrintTransition(const CT_FSA* pcco_Fsa, const CT_FSATransition* pcco_Transition,
                                 std::u16string* pco_Text);
};
