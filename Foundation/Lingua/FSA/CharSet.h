// Character sets: the labels of automaton transitions that stand for many
// code units at once (single members, inclusive ranges and built-in classes,
// possibly negated).
//
//   CT_CharSet             the abstract set.
//   CT_UncompiledCharSet   the editable form with three lists.
//   CT_CompiledCharSet     the stored form: one short byte string, tested in
//                          place (format: docs/formats/charset.md).
//   CT_CharSetPrinter      a readable text of an uncompiled set.
//
// Membership of c, case-independent flag f: c is found among the single
// members, else in a range, else in a class (each class applying f its own
// way); with f the upper- and the lower-case mapping of c are tried against
// the members and the ranges too. A negated set inverts the answer.
//
// Costs: membership is linear in the three lists; adding a member or a class
// is linear in its list; v_GetMembers walks all 65536 code units. Compiling
// is linear in the set. Thread-safety: a set is used by one thread at a
// time; sb_IsMember is pure.
//
// Failure: compiled bytes taken from outside (v_Set(const CT_Buffer*)) are
// checked first; a damaged string leaves the set unchanged and the sticky
// error 34220 pending. sb_IsMember trusts its bytes when told the size is
// unknown (0xFFFFFFFF), as the automaton reader does after checking them.
#pragma once

#include "Foundation/Lingua/FSA/CharClass.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/SortedArray.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class CT_UncompiledCharSet;

class QLX_LINGUA_API CT_CharSet
{
public:
  enum et_Type : uint32_t
  {
    es_Compiled = 0,
    es_Uncompiled = 1,
  };

  struct st_UnicodeRange
  {
    char16_t u_First;
    char16_t u_Last;  // inclusive, >= u_First
  };

  // Order of the range list: b.first - a.first, then b.last - a.last (so
  // the list runs from the highest range down).
  static int si_CompareRange(const void* pv_A, const void* pv_B);

  virtual ~CT_CharSet();
  virtual void vv_Set(const CT_UncompiledCharSet* pcco_Set) = 0;
  virtual void vv_Set() = 0;
  virtual bool vb_IsNegated() const = 0;
  virtual bool vb_IsMember(char16_t u, int b_CaseIndependent) const = 0;
  virtual et_Type veo_GetType() const = 0;

protected:
  CT_CharSet() = default;
  CT_CharSet(const CT_CharSet&) = default;
  CT_CharSet& operator=(const CT_CharSet&) = default;
};

class QLX_LINGUA_API CT_UncompiledCharSet : public CT_CharSet
{
  QLX_CLASS_POOL
public:
  using CT_Ranges = CT_SortedArray<st_UnicodeRange>;
  using CT_Classes = CT_Array<CT_StandardCharClass::et_Class>;

  CT_UncompiledCharSet();
  explicit CT_UncompiledCharSet(const CT_UncompiledCharSet* pcco_Other);
  CT_UncompiledCharSet(const CT_UncompiledCharSet& o_Other);
  CT_UncompiledCharSet& operator=(const CT_UncompiledCharSet& o_Other);

  // Members, ranges and negation become the other set's; its classes are
  // added to this set's own.
  void vv_Set(const CT_UncompiledCharSet* pcco_Other) override;
  // Empty, not negated.
  void vv_Set() override;

  void v_SetNegated(int b_Negated) { m_b_Negated = b_Negated != 0; }
  bool vb_IsNegated() const override { return m_b_Negated; }

  // A single member, kept in ascending order, each unit once.
  void v_Add(char16_t u);
  void v_Add(const CT_UString* pcco_Text);
  // A range; equal ends add the single member; ends in either order.
  void v_Add(char16_t u_First, char16_t u_Last);
  // A class number, kept ascending, each once.
  void v_Add(CT_StandardCharClass::et_Class eo_Class);
  void v_Add(const CT_StandardCharClass* pcco_Class);
  // The other set's members, ranges and classes (not its negation); null or
  // this set adds nothing.
  void v_Add(const CT_UncompiledCharSet* pcco_Other);

  const CT_UString* pcco_GetIndividualMembers() const { return &m_o_Members; }
  const CT_Ranges* pcco_GetUnicodeRanges() const { return &m_o_Ranges; }
  const CT_Classes* pcco_GetClasses() const { return &m_o_Classes; }

  // Same negation and the same lists element for element.
  bool b_IsEqual(const CT_UncompiledCharSet* pcco_Other) const;
  // Every member code unit in ascending order (classes tested without the
  // case-independent flag; a negated set gives the complement).
  void v_GetMembers(CT_UString* pco_Members) const;
  // With b_CaseIndependent: every unit u for which vb_IsMember(u, 1) holds,
  // so a negated set leaves out both cases of its letters; without it, as
  // above.
  void v_GetMembers(CT_UString* pco_Members, int b_CaseIndependent) const;

  bool vb_IsMember(char16_t u, int b_CaseIndependent) const override;
  et_Type veo_GetType() const override { return es_Uncompiled; }

private:
  bool b_InLists(char16_t u) const;

  bool m_b_Negated = false;
  CT_UString m_o_Members;  // ascending, unique
  CT_Ranges m_o_Ranges;    // ordered by si_CompareRange, unique
  CT_Classes m_o_Classes;  // ascending, unique
};

class QLX_LINGUA_API CT_CompiledCharSet : public CT_CharSet
{
  QLX_CLASS_POOL
public:
  static constexpr unsigned sn_HeaderSize = 13;  // flag byte and three counts
  static constexpr unsigned char sb_Negated = 0xFD;
  static constexpr unsigned char sb_Plain = 0xFE;
  static constexpr unsigned char sb_End = 0xFF;
  static constexpr unsigned sn_UnknownSize = 0xFFFFFFFFu;

  CT_CompiledCharSet() = default;
  explicit CT_CompiledCharSet(const CT_UncompiledCharSet* pcco_Set) { vv_Set(pcco_Set); }
  explicit CT_CompiledCharSet(const CT_Buffer* pcco_Bytes) { v_Set(pcco_Bytes); }

  void vv_Set() override { m_o_Bytes.v_Clear(); }
  void vv_Set(const CT_UncompiledCharSet* pcco_Set) override;
  // Copies compiled bytes after checking them; an empty buffer empties the
  // set; damaged bytes: false, error 34220 pending, set unchanged.
  bool v_Set(const CT_Buffer* pcco_Bytes);
  const CT_Buffer* pcco_GetBuffer() const { return &m_o_Bytes; }

  bool vb_IsMember(char16_t u, int b_CaseIndependent) const override;
  bool vb_IsNegated() const override;
  et_Type veo_GetType() const override { return es_Compiled; }

  // Empties the buffer and writes the compiled form of the set.
  static void sv_CompileCharSet(const CT_UncompiledCharSet* pcco_Set, CT_Buffer* pco_Bytes);
  // The length of the well-formed compiled set at pcb_Bytes within n_Size
  // bytes, or 0 when it is damaged (bad flag byte, counts past the end,
  // single members not strictly ascending, no closing byte). Linear in the
  // number of members.
  static unsigned sn_CheckedLength(const unsigned char* pcb_Bytes, unsigned n_Size);
  // Membership in compiled bytes. Size 0 is the empty set (no members,
  // negated or not); sn_UnknownSize trusts the bytes (the automaton and the
  // set objects checked them when they took them); any other size is
  // checked first and damaged bytes have no members. Trusted bytes cost
  // O(log members + ranges + classes).
  static bool sb_IsMember(const unsigned char* pcb_Bytes, unsigned n_Size, char16_t u, int b_CaseIndependent);

private:
  CT_Buffer m_o_Bytes;
};

class QLX_LINGUA_API CT_CharSetPrinter
{
public:
  // For an uncompiled set, replaces the text by its members, classes and
  // ranges; a compiled set leaves the text unchanged.
  static void sv_Print(const CT_CharSet* pcco_Set, CT_UString* pco_Text);
};
