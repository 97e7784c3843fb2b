// Token classes: the fifteen built-in classes and the classes a language's
// tokenizer rules define.
//
// A class has a name (used in tokenizer rules and classifier lists) and an
// exchange name, the short tag under which it travels to the other
// subsystems and into exchange files. Built-in classes are numbered 0 to 14
// (the values of CT_Token::et_Type); user classes are numbered from 33 in the
// order they were added (the row with index i has number i + 32); 15 to 32
// belong to nobody. Rows are only appended, so a class keeps its number for
// the life of the table.
//
// CT_TokenClassBinaryIO stores the user classes as one component of the
// binary tokenizer rules: UTF-16LE text "name TAB exchange-name TAB" per class
// in number order, then one 16-bit zero. Reading a stored list keeps a row
// for every complete pair, even one that repeats a built-in or an earlier
// name: such a row is found by no name lookup, but it holds its number, so
// every later class keeps the number the stored automata refer to.
//
// Costs: lookups by name are linear in the user classes, by number O(1).
// A table belongs to one thread at a time; the static functions are
// thread-safe. Nothing fails but allocation.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Containers/Array.h"

#include <cstdint>

class CT_Buffer;
class CT_UString;

class QLX_LINGUA_API CT_TokenClass
{
public:
  static constexpr unsigned sn_FirstUserClass = 33;

  CT_TokenClass() = default;
  ~CT_TokenClass();
  CT_TokenClass(const CT_TokenClass&) = delete;
  CT_TokenClass& operator=(const CT_TokenClass&) = delete;

  // Removes every user class.
  void v_Set();
  unsigned n_UserDefinedClasses() const { return m_ao_Rows.n_GetCount(); }

  // The number of the class with this name (exact comparison): user classes
  // first, then the built-in ones; 0 when there is none (so "UNDEFINED"
  // gives 0 too). A null text is the empty text.
  unsigned n_FindClass(const char16_t* qcuz_Name) const;
  unsigned n_FindClass(const CT_UString* pcco_Name) const;

  // Adds a user class and returns its number; a name that n_FindClass knows
  // gives that number and adds nothing. A null or empty exchange name is
  // made as "xtku<index>" (the first user class gets "xtku1").
  unsigned n_AddClass(const char16_t* qcuz_Name, const char16_t* qcuz_TransmemName);
  unsigned n_AddClass(const CT_UString* pcco_Name, const CT_UString* pcco_TransmemName);

  // Name and exchange name of a class number; null for 15 to 32 and for a
  // number past the last user class.
  const char16_t* qcuz_GetName(unsigned n_Class) const;
  const char16_t* qcuz_GetTransmemName(unsigned n_Class) const;

  static const char16_t* sqcuz_BuiltinGetName(unsigned n_Class);
  static const char16_t* sqcuz_BuiltinGetTransmemName(unsigned n_Class);

private:
  friend class CT_TokenClassBinaryIO;

  struct st_Row
  {
    uint32_t n_Index;           // 1-based; the class number is n_Index + 32
    char16_t* pu_Name;          // owned, zero-ended
    char16_t* pu_TransmemName;  // owned, zero-ended
    bool b_Reserved;            // kept only to hold its number
  };

  void v_AppendRow(const char16_t* qcuz_Name, const char16_t* qcuz_TransmemName, bool b_Reserved);
  const st_Row* pso_GetRow(unsigned n_Class) const;

  CT_Array<st_Row> m_ao_Rows;
};

class QLX_LINGUA_API CT_TokenClassBinaryIO
{
public:
  // Replaces the buffer's contents by the user classes (see above).
  static void sv_GetUserClasses(const CT_TokenClass* pcco_Classes, CT_Buffer* pco_Buffer);
  // Empties the table and reads the classes back; text after the last
  // complete pair is ignored.
  static void sv_SetUserClasses(CT_TokenClass* pco_Classes, const CT_Buffer* pcco_Buffer);
};
