// CT_SharedTables: one deterministic step table per distinct compiled
// automaton in the process.
//
// Every tokenizer reads its own copy of a tool set's rules, so the same
// automaton bytes are set again and again, and building the step table of a
// large automaton takes milliseconds. Automata whose bytes are equal share
// the table the first of them built. The registry holds its entries weakly:
// a table lives as long as some automaton uses it, and its entry goes with
// it, so the registry holds nothing for automata that are gone (a tokenizer
// made and dropped per request leaves no entry behind).
//
// Cost: a lookup hashes and, on a hit, compares the bytes, O(size); a miss
// builds the table outside the registry's lock (two threads missing the
// same bytes at once may both build; each gets a valid table). Thread-safe.
// Allocation failure while building: the standard containers throw, as in
// CT_DeterministicTable.
#pragma once

#include "Foundation/Lingua/FSA/DeterministicTableInt.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <cstddef>
#include <memory>

class CT_CompiledFSA;

struct st_SharedTable
{
  size_t n_Hash = 0;              // of the bytes: the registry's key
  CT_Buffer o_Bytes;              // the automaton bytes the table was built from
  CT_DeterministicTable o_Table;  // empty when the automaton does not qualify
};

class QLX_LINGUA_API CT_SharedTables
{
public:
  // The table of the automaton, whose buffer is set and checked; built on
  // the first request for these bytes.
  static std::shared_ptr<const st_SharedTable> spo_Get(const CT_CompiledFSA* pcco_Fsa);

  // The registry's entries: one per living table (a table whose last user is
  // going may still be counted while it is being destroyed).
  static size_t sn_Entries();
};
