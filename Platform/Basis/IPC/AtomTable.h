// Atoms: small numbers that stand for texts, with the rules of the global
// atom table of the system the program was written for.
//
// An atom is a number from 0xC000 to 0xFFFF naming a text of 1 to 255
// bytes; texts are compared case-blind (ASCII), and the first spelling
// added is the one kept. Adding a text that has an atom counts it up and
// answers the same atom; deleting counts down and frees the number at
// zero, after which it names nothing (until it is handed out again, which
// happens only when every other number is taken).
//
// The table is the process's own: atoms never cross a process boundary
// (the link carries their texts). Thread-safe; every operation is a map
// lookup under one lock.
//
// Failures set the sticky error: 87 for an empty or too long text or a
// number outside the range, 6 (invalid handle) for a number that names
// nothing, 8 when every number is taken.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>

class QLX_BASIS_API CT_AtomTable
{
public:
  static constexpr uint16_t sn_First = 0xC000;
  static constexpr size_t sn_MaxLength = 255;

  // The atom of a text, added or counted up; 0 on failure.
  static uint16_t sn_Add(const char* qccz_Text);
  // The atom of a text without adding it; 0 (no error) when it has none.
  static uint16_t sn_Find(const char* qccz_Text);
  // The text of an atom; false when the number names nothing.
  static bool sb_GetName(uint16_t n_Atom, std::string* po_Text);
  // Counts an atom down; answers 0 on success and the atom itself when it
  // names nothing (so a deleted atom's number is refused).
  static uint16_t sn_Delete(uint16_t n_Atom);
  // How many adds are outstanding; 0 when the number names nothing.
  static unsigned sn_GetCount(uint16_t n_Atom);
  // A number that grows with every add: an atom whose last add came after
  // a reading of it was added since (for "added while handled" tests).
  static uint64_t sn_GetAddStamp();
  static uint64_t sn_GetLastAdd(uint16_t n_Atom);
};
