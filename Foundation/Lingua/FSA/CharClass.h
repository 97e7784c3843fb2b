// Character classes: is a UTF-16 code unit a member, optionally without
// regard to letter case?
//
//   CT_CharClass              the abstract question (vb_IsMember).
//   CT_StandardCharClass      one of the 39 built-in classes: the POSIX names
//                             ("alnum" .. "xdigit", numbers 0..10) and the
//                             Unicode general categories ("mn" .. "so",
//                             11..38). The numbers are stored one byte each
//                             in compiled character sets: never renumber.
//   CT_UserDefinedCharClass   a member list and an optional test function.
//   CT_NamedCharClass         a user-defined class with a name.
//   CT_CharClassSet           a table from names to named classes (not owned).
//
// Costs: a built-in test is one or two table reads; a user-defined test is
// linear in its member list. Thread-safety: the built-in tests are pure; a
// class object is used by one thread at a time. Nothing here fails except a
// pooled allocation, which returns null (memory manager's handler).
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Containers/HashTable.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class QLX_LINGUA_API CT_CharClass
{
public:
  virtual ~CT_CharClass();
  virtual bool vb_IsMember(char16_t u, int b_CaseIndependent) const = 0;

protected:
  CT_CharClass() = default;
  CT_CharClass(const CT_CharClass&) = default;
  CT_CharClass& operator=(const CT_CharClass&) = default;
};

class QLX_LINGUA_API CT_StandardCharClass : public CT_CharClass
{
  QLX_CLASS_POOL
public:
  enum et_Class : uint32_t
  {
    es_Alnum,
    es_Alpha,
    es_Cntrl,
    es_Digit,
    es_Graph,
    es_Lower,
    es_Print,
    es_Punct,
    es_Space,
    es_Upper,
    es_XDigit,
    es_Mn,
    es_Mc,
    es_Me,
    es_Nd,
    es_Nl,
    es_No,
    es_Zs,
    es_Zl,
    es_Zp,
    es_Cc,
    es_Cf,
    es_Cs,
    es_Co,
    es_Cn,
    es_Lu,
    es_Ll,
    es_Lt,
    es_Lm,
    es_Lo,
    es_Pc,
    es_Pd,
    es_Ps,
    es_Pe,
    es_Po,
    es_Sm,
    es_Sc,
    es_Sk,
    es_So,
    es_None  // 39: no class, no members
  };

  explicit CT_StandardCharClass(et_Class eo_Class = es_None) : m_eo_Class(eo_Class) {}
  explicit CT_StandardCharClass(const CT_StandardCharClass* pcco_Other) : m_eo_Class(pcco_Other->m_eo_Class) {}
  void v_Set(et_Class eo_Class) { m_eo_Class = eo_Class; }
  void v_Set(const CT_StandardCharClass* pcco_Other) { m_eo_Class = pcco_Other->m_eo_Class; }
  et_Class eo_GetClass() const { return m_eo_Class; }

  bool vb_IsMember(char16_t u, int b_CaseIndependent) const override;

  // The test of a class number; numbers above 38 have no members. With the
  // case-independent flag "lower"/"upper" and "ll"/"lu" accept both cases.
  static bool sb_IsMember(et_Class eo_Class, char16_t u, int b_CaseIndependent);
  // The number of a name (exact, case-sensitive), es_None when unknown.
  static et_Class seo_FindClass(const char16_t* qcuz_Name);
  // The name of a number, "UNKNOWN" for any other value.
  static const char16_t* qcuz_ClassName(et_Class eo_Class);

private:
  et_Class m_eo_Class;
};

class QLX_LINGUA_API CT_UserDefinedCharClass : public CT_CharClass
{
  QLX_CLASS_POOL
public:
  using pf_Test = int (*)(char16_t);

  CT_UserDefinedCharClass() = default;
  explicit CT_UserDefinedCharClass(const CT_UString* pcco_Members) { v_Set(pcco_Members); }
  explicit CT_UserDefinedCharClass(pf_Test pf_Callback) { v_Set(pf_Callback); }

  // Each form resets what it does not take.
  void v_Set();
  void v_Set(const CT_UString* pcco_Members);
  void v_Set(pf_Test pf_Callback);

  // Replaces the members; null empties them.
  void v_SetMembers(const CT_UString* pcco_Members);
  // Appends every unit of the text, duplicates included.
  void v_AddMembers(const CT_UString* pcco_Members);
  // Appends the unit unless it is a member already.
  void v_AddMember(char16_t u);

  const CT_UString* pcco_GetMembers() const { return &m_o_Members; }
  void v_SetCallback(pf_Test pf_Callback) { m_pf_Test = pf_Callback; }
  pf_Test pf_GetCallback() const { return m_pf_Test; }
  // A function is set or the member list is not empty.
  bool b_HasMembers() const { return m_pf_Test != nullptr || !m_o_Members.vb_IsEmpty(); }

  // The function or the list accepts u; with the flag, failing that, the
  // other case of a cased letter.
  bool vb_IsMember(char16_t u, int b_CaseIndependent) const override;

private:
  bool b_Accepts(char16_t u) const;

  CT_UString m_o_Members;
  pf_Test m_pf_Test = nullptr;
};

class QLX_LINGUA_API CT_NamedCharClass : public CT_UserDefinedCharClass
{
  QLX_CLASS_POOL
public:
  CT_NamedCharClass() = default;
  explicit CT_NamedCharClass(const CT_UString* pcco_Name) { v_SetName(pcco_Name); }
  // Null gives the empty name.
  void v_SetName(const CT_UString* pcco_Name);
  const CT_UString* pcco_GetName() const { return &m_o_Name; }

private:
  CT_UString m_o_Name;
};

// Name -> class. Keys point at the names inside the classes, so a class must
// not be renamed while it is in the set. The set does not own the classes.
class QLX_LINGUA_API CT_CharClassSet
{
public:
  using CT_Table = CT_HashTable<const CT_UString*, const CT_NamedCharClass*>;

  CT_CharClassSet();
  void v_Set() { m_o_Table.v_RemoveAll(); }
  // False when a class of that name is held already.
  bool b_Insert(const CT_NamedCharClass* pcco_Class);
  // Removes the class of the given class's name; false when there is none.
  bool b_Remove(const CT_NamedCharClass* pcco_Class);
  // The class of that name, or null.
  const CT_NamedCharClass* pcco_Get(const CT_UString* pcco_Name) const;
  const CT_Table* pcco_GetHashTable() const { return &m_o_Table; }

private:
  CT_Table m_o_Table;
};
