/*
 * Builds sets of code units from single members, ranges and built-in classes, flattens them into
 * one byte string and answers membership questions in both forms. The editable set keeps its lists
 * sorted as they grow, and equality, compiling and the binary search all rest on that order.
 * Compiling writes a header with the counts and then the lists; sn_CheckedLength verifies such
 * bytes, and sb_IsMember walks them in place. Bytes from a caller must pass the check before the
 * compiled set keeps them, because its own lookups then skip it.
 */
#include "Foundation/Lingua/FSA/CharSet.h"

#include "Foundation/Lingua/FSA/BitSet.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>

QLX_DEFINE_CLASS_POOL(CT_UncompiledCharSet, 64)
QLX_DEFINE_CLASS_POOL(CT_CompiledCharSet, 64)

CT_CharSet::~CT_CharSet() = default;

// A positive result puts pv_A after pv_B, and the operands are swapped in the subtraction, so
// higher ranges come first. For 0x41-0x5A against 0x61-0x7A the result is 0x61 - 0x41 = 32, so the
// second range goes ahead. Code units have 16 bits, so the difference fits an int.
int CT_CharSet::si_CompareRange(const void* pv_A, const void* pv_B)
{
  const st_UnicodeRange* pcso_A = static_cast<const st_UnicodeRange*>(pv_A);
  const st_UnicodeRange* pcso_B = static_cast<const st_UnicodeRange*>(pv_B);
  if (pcso_A->u_First != pcso_B->u_First)
    return static_cast<int>(pcso_B->u_First) - static_cast<int>(pcso_A->u_First);
  return static_cast<int>(pcso_B->u_Last) - static_cast<int>(pcso_A->u_Last);
}

// ---- Uncompiled

CT_UncompiledCharSet::CT_UncompiledCharSet() : m_o_Ranges(&CT_CharSet::si_CompareRange, 8, false), m_o_Classes(8) {}

CT_UncompiledCharSet::CT_UncompiledCharSet(const CT_UncompiledCharSet* pcco_Other) : CT_UncompiledCharSet()
{
  vv_Set(pcco_Other);
}

CT_UncompiledCharSet::CT_UncompiledCharSet(const CT_UncompiledCharSet& o_Other) : CT_UncompiledCharSet(&o_Other) {}

CT_UncompiledCharSet& CT_UncompiledCharSet::operator=(const CT_UncompiledCharSet& o_Other)
{
  if (this != &o_Other)
  {
    // The lists are emptied first because the copying vv_Set only adds classes; without this the
    // result would hold the classes of both sets.
    vv_Set();
    vv_Set(&o_Other);
  }
  return *this;
}

void CT_UncompiledCharSet::vv_Set(const CT_UncompiledCharSet* pcco_Other)
{
  if (!pcco_Other || pcco_Other == this)
    return;
  m_b_Negated = pcco_Other->m_b_Negated;
  m_o_Members = pcco_Other->m_o_Members;
  m_o_Ranges = pcco_Other->m_o_Ranges;
  for (unsigned n = 1; n <= pcco_Other->m_o_Classes.n_GetCount(); ++n)
    v_Add(pcco_Other->m_o_Classes.o_GetAt(n));
}

void CT_UncompiledCharSet::vv_Set()
{
  m_b_Negated = false;
  m_o_Members.vv_Clear();
  m_o_Ranges.v_RemoveAll();
  m_o_Classes.v_RemoveAll();
}

void CT_UncompiledCharSet::v_Add(char16_t u)
{
  const std::u16string_view o_Members = m_o_Members.o_GetText();
  // Finds the first member not below u. For u = 'b' and the members "ac" that is index 1, so the
  // list becomes "abc" without a new sort.
  const auto it = std::lower_bound(o_Members.begin(), o_Members.end(), u);
  if (it != o_Members.end() && *it == u)
    return;
  m_o_Members.v_Insert(static_cast<size_t>(it - o_Members.begin()), u);
}

void CT_UncompiledCharSet::v_Add(const CT_UString* pcco_Text)
{
  if (!pcco_Text)
    return;
  const CT_UString o_Text(*pcco_Text);  // the text may be our own member list
  for (char16_t u : o_Text.o_GetText())
    v_Add(u);
}

void CT_UncompiledCharSet::v_Add(char16_t u_First, char16_t u_Last)
{
  if (u_First == u_Last)
  {
    v_Add(u_First);
    return;
  }
  const st_UnicodeRange so_Range{std::min(u_First, u_Last), std::max(u_First, u_Last)};
  m_o_Ranges.n_Insert(so_Range);
}

void CT_UncompiledCharSet::v_Add(CT_StandardCharClass::et_Class eo_Class)
{
  // Positions in the array count from 1. With classes 2 and 5 stored, adding 3 stops at position 2
  // and gives 2, 3, 5; a class above all others ends at n_Count + 1 and is appended.
  unsigned n_Position = 1;
  const unsigned n_Count = m_o_Classes.n_GetCount();
  while (n_Position <= n_Count && m_o_Classes.o_GetAt(n_Position) < eo_Class)
    ++n_Position;
  if (n_Position <= n_Count && m_o_Classes.o_GetAt(n_Position) == eo_Class)
    return;
  m_o_Classes.v_InsertAt(n_Position, eo_Class);
}

void CT_UncompiledCharSet::v_Add(const CT_StandardCharClass* pcco_Class)
{
  if (pcco_Class)
    v_Add(pcco_Class->eo_GetClass());
}

void CT_UncompiledCharSet::v_Add(const CT_UncompiledCharSet* pcco_Other)
{
  if (!pcco_Other || pcco_Other == this)
    return;
  v_Add(&pcco_Other->m_o_Members);
  // Ranges are stored from the highest down, so counting back adds them in ascending order. The
  // unsigned counter stops at 0 and does not wrap.
  for (unsigned n = pcco_Other->m_o_Ranges.n_GetCount(); n >= 1; --n)
  {
    const st_UnicodeRange so_Range = pcco_Other->m_o_Ranges.o_GetAt(n);
    v_Add(so_Range.u_First, so_Range.u_Last);
  }
  for (unsigned n = pcco_Other->m_o_Classes.n_GetCount(); n >= 1; --n)
    v_Add(pcco_Other->m_o_Classes.o_GetAt(n));
}

bool CT_UncompiledCharSet::b_IsEqual(const CT_UncompiledCharSet* pcco_Other) const
{
  if (!pcco_Other)
    return false;
  // Equality is of the lists, not of the units they cover: the members "abc" and the range a-c are
  // unequal here although both accept the same units.
  if (m_b_Negated != pcco_Other->m_b_Negated || m_o_Members.o_GetText() != pcco_Other->m_o_Members.o_GetText())
    return false;
  if (m_o_Ranges.n_GetCount() != pcco_Other->m_o_Ranges.n_GetCount() ||
      m_o_Classes.n_GetCount() != pcco_Other->m_o_Classes.n_GetCount())
    return false;
  for (unsigned n = 1; n <= m_o_Ranges.n_GetCount(); ++n)
    if (si_CompareRange(m_o_Ranges.pco_GetAt(n), pcco_Other->m_o_Ranges.pco_GetAt(n)) != 0)
      return false;
  for (unsigned n = 1; n <= m_o_Classes.n_GetCount(); ++n)
    if (m_o_Classes.o_GetAt(n) != pcco_Other->m_o_Classes.o_GetAt(n))
      return false;
  return true;
}

void CT_UncompiledCharSet::v_GetMembers(CT_UString* pco_Members) const
{
  if (!pco_Members)
    return;
  pco_Members->vv_Clear();
  CT_BitSet o_Units(65536);
  for (char16_t u : m_o_Members.o_GetText())
    o_Units.v_SetBit(u);
  for (unsigned n = 1; n <= m_o_Ranges.n_GetCount(); ++n)
  {
    const st_UnicodeRange so_Range = m_o_Ranges.o_GetAt(n);
    // The counter is wider than char16_t so that a range ending at 0xFFFF can end the loop; a
    // 16-bit counter would wrap to 0 and run on.
    for (unsigned u = so_Range.u_First; u <= so_Range.u_Last; ++u)
      o_Units.v_SetBit(u);
  }
  for (unsigned n = 1; n <= m_o_Classes.n_GetCount(); ++n)
  {
    const CT_StandardCharClass::et_Class eo_Class = m_o_Classes.o_GetAt(n);
    for (unsigned u = 0; u <= 0xFFFF; ++u)
      if (CT_StandardCharClass::sb_IsMember(eo_Class, static_cast<char16_t>(u), 0))
        o_Units.v_SetBit(u);
  }
  // Inverting has to wait until all three lists are in, and it covers everything from 0 to 0xFFFF
  // because the bit set was made with 65536 bits.
  if (m_b_Negated)
    o_Units.v_Complement();
  std::u16string o_Text;
  o_Text.reserve(o_Units.n_Count());
  CT_BitSetIterator o_It(&o_Units);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    o_Text.push_back(static_cast<char16_t>(n));
  *pco_Members = o_Text;
}

void CT_UncompiledCharSet::v_GetMembers(CT_UString* pco_Members, int b_CaseIndependent) const
{
  if (!b_CaseIndependent)
  {
    v_GetMembers(pco_Members);
    return;
  }
  if (!pco_Members)
    return;
  // Asking vb_IsMember for each unit applies the case mapping before the negation. For a negated
  // set holding only 'a', the unit 'A' maps to 'a', is found and so is left out; the plain
  // complement would keep 'A'.
  std::u16string o_Text;
  for (unsigned u = 0; u <= 0xFFFF; ++u)
    if (vb_IsMember(static_cast<char16_t>(u), 1))
      o_Text.push_back(static_cast<char16_t>(u));
  *pco_Members = o_Text;
}

bool CT_UncompiledCharSet::b_InLists(char16_t u) const
{
  return m_o_Members.o_GetText().find(u) != std::u16string_view::npos;
}

bool CT_UncompiledCharSet::vb_IsMember(char16_t u, int b_CaseIndependent) const
{
  const char16_t u_Upper = b_CaseIndependent ? CT_CharMappings::su_ToUpper(u) : u;
  const char16_t u_Lower = b_CaseIndependent ? CT_CharMappings::su_ToLower(u) : u;
  bool b_Found = b_InLists(u) || (b_CaseIndependent && (b_InLists(u_Upper) || b_InLists(u_Lower)));
  for (unsigned n = 1; !b_Found && n <= m_o_Ranges.n_GetCount(); ++n)
  {
    const st_UnicodeRange* pcso = m_o_Ranges.pco_GetAt(n);
    const auto b_Holds = [pcso](char16_t c) { return pcso->u_First <= c && c <= pcso->u_Last; };
    b_Found = b_Holds(u) || (b_CaseIndependent && (b_Holds(u_Upper) || b_Holds(u_Lower)));
  }
  for (unsigned n = 1; !b_Found && n <= m_o_Classes.n_GetCount(); ++n)
    b_Found = CT_StandardCharClass::sb_IsMember(m_o_Classes.o_GetAt(n), u, b_CaseIndependent);
  // Comparing the two flags inverts the answer for a negated set: a hit there gives true != true,
  // which is false. An empty negated set therefore holds every unit.
  return b_Found != m_b_Negated;
}

// ---- Compiled

void CT_CompiledCharSet::vv_Set(const CT_UncompiledCharSet* pcco_Set)
{
  // A null set leaves an empty byte string, which has no members at all. An empty but non-null set
  // compiles to 14 bytes, the header and the end byte, and so keeps its negation flag.
  sv_CompileCharSet(pcco_Set, &m_o_Bytes);
}

bool CT_CompiledCharSet::v_Set(const CT_Buffer* pcco_Bytes)
{
  if (!pcco_Bytes || pcco_Bytes->b_IsEmpty())
  {
    m_o_Bytes.v_Clear();
    return true;
  }
  const unsigned n_Size = pcco_Bytes->n_GetSize();
  // sn_CheckedLength accepts a set followed by other bytes, so its result must equal the full size
  // to refuse trailing bytes. Nothing is stored before this test, which is how a failed call keeps
  // the old set.
  if (sn_CheckedLength(static_cast<const unsigned char*>(pcco_Bytes->pcv_GetData()), n_Size) != n_Size)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      CT_LinguaError::sn_CorruptAutomaton,
      CT_LinguaError::sqcuz_GetErrorMessage(CT_LinguaError::sn_CorruptAutomaton, 0));
    QLX_ADD_LOCATION();
    return false;
  }
  m_o_Bytes.v_Set(pcco_Bytes);
  return true;
}

bool CT_CompiledCharSet::vb_IsMember(char16_t u, int b_CaseIndependent) const
{
  // The bytes were checked when they were taken.
  return sb_IsMember(static_cast<const unsigned char*>(m_o_Bytes.pcv_GetData()),
                     m_o_Bytes.b_IsEmpty() ? 0 : sn_UnknownSize, u, b_CaseIndependent);
}

bool CT_CompiledCharSet::vb_IsNegated() const
{
  return !m_o_Bytes.b_IsEmpty() && *static_cast<const unsigned char*>(m_o_Bytes.pcv_GetData()) == sb_Negated;
}

void CT_CompiledCharSet::sv_CompileCharSet(const CT_UncompiledCharSet* pcco_Set, CT_Buffer* pco_Bytes)
{
  if (!pco_Bytes)
    return;
  // Clearing comes before the null test so that a null set gives an empty buffer and not the old
  // content.
  pco_Bytes->v_Clear();
  if (!pcco_Set)
    return;
  const std::u16string_view o_Members = pcco_Set->pcco_GetIndividualMembers()->o_GetText();
  const CT_UncompiledCharSet::CT_Ranges* pcco_Ranges = pcco_Set->pcco_GetUnicodeRanges();
  const CT_UncompiledCharSet::CT_Classes* pcco_Classes = pcco_Set->pcco_GetClasses();
  const uint32_t n_Members = static_cast<uint32_t>(o_Members.size());
  const uint32_t n_Ranges = pcco_Ranges->n_GetCount();
  const uint32_t n_Classes = pcco_Classes->n_GetCount();

  // The counts sit at offsets 1, 5 and 9, behind the flag byte, and the lists follow in the order
  // members, ranges, classes. Two members and one range take 13 + 2 * 2 + 4 * 1 + 1 = 22 bytes.
  // sn_CheckedLength and sb_IsMember compute the same positions, so a change here must be made in
  // all three.
  unsigned char ab_Header[sn_HeaderSize];
  ab_Header[0] = pcco_Set->vb_IsNegated() ? sb_Negated : sb_Plain;
  v_WriteU32(ab_Header + 1, n_Members);
  v_WriteU32(ab_Header + 5, n_Ranges);
  v_WriteU32(ab_Header + 9, n_Classes);
  pco_Bytes->v_Reserve(sn_HeaderSize + 2 * n_Members + 4 * n_Ranges + n_Classes + 1);
  pco_Bytes->v_Append(ab_Header, sn_HeaderSize);
  for (char16_t u : o_Members)
    pco_Bytes->v_Append(&u, 2);
  for (unsigned n = 1; n <= n_Ranges; ++n)
  {
    const CT_CharSet::st_UnicodeRange so_Range = pcco_Ranges->o_GetAt(n);
    pco_Bytes->v_Append(&so_Range.u_First, 2);
    pco_Bytes->v_Append(&so_Range.u_Last, 2);
  }
  for (unsigned n = 1; n <= n_Classes; ++n)
  {
    const unsigned char b_Class = static_cast<unsigned char>(pcco_Classes->o_GetAt(n));
    pco_Bytes->v_Append(&b_Class, 1);
  }
  pco_Bytes->v_Append(&sb_End, 1);
}

unsigned CT_CompiledCharSet::sn_CheckedLength(const unsigned char* pcb_Bytes, unsigned n_Size)
{
  if (!pcb_Bytes || n_Size < sn_HeaderSize + 1)
    return 0;
  if (pcb_Bytes[0] != sb_Negated && pcb_Bytes[0] != sb_Plain)
    return 0;
  // The sum is made in 64 bits because large counts would wrap a 32-bit value and could pass as a
  // small length.
  const uint64_t n_Length = uint64_t{sn_HeaderSize} + 2 * uint64_t{n_ReadU32(pcb_Bytes + 1)} +
                            4 * uint64_t{n_ReadU32(pcb_Bytes + 5)} + n_ReadU32(pcb_Bytes + 9) + 1;
  // The size comparison has to come first, since n_Length - 1 is a valid index only when it holds.
  if (n_Length > n_Size || pcb_Bytes[n_Length - 1] != sb_End)
    return 0;
  // Membership searches the single members by halving.
  const unsigned char* pcb_Members = pcb_Bytes + sn_HeaderSize;
  const uint32_t n_Members = n_ReadU32(pcb_Bytes + 1);
  for (uint32_t n = 1; n < n_Members; ++n)
    if (u_ReadU16(pcb_Members + 2 * size_t{n - 1}) >= u_ReadU16(pcb_Members + 2 * size_t{n}))
      return 0;
  return static_cast<unsigned>(n_Length);
}

bool CT_CompiledCharSet::sb_IsMember(const unsigned char* pcb_Bytes, unsigned n_Size, char16_t u, int b_CaseIndependent)
{
  if (n_Size == 0 || !pcb_Bytes)
    return false;
  if (n_Size != sn_UnknownSize && sn_CheckedLength(pcb_Bytes, n_Size) == 0)
    return false;
  const uint32_t n_Members = n_ReadU32(pcb_Bytes + 1);
  const uint32_t n_Ranges = n_ReadU32(pcb_Bytes + 5);
  const uint32_t n_Classes = n_ReadU32(pcb_Bytes + 9);
  const unsigned char* pcb_Members = pcb_Bytes + sn_HeaderSize;
  const unsigned char* pcb_Ranges = pcb_Members + 2 * size_t{n_Members};
  const unsigned char* pcb_Classes = pcb_Ranges + 4 * size_t{n_Ranges};
  const char16_t u_Upper = b_CaseIndependent ? CT_CharMappings::su_ToUpper(u) : u;
  const char16_t u_Lower = b_CaseIndependent ? CT_CharMappings::su_ToLower(u) : u;

  // The members ascend (checked when the bytes are taken).
  const auto b_IsSingleMember = [pcb_Members, n_Members](char16_t c) {
    uint32_t n_Low = 0;
    uint32_t n_High = n_Members;
    // A match, if there is one, stays between n_Low and n_High, the latter excluded. In a, c, e a
    // search for 'd' reads index 1, moves n_Low to 2, reads 'e' at index 2, sets n_High to 2 and
    // stops without a match.
    while (n_Low < n_High)
    {
      const uint32_t n_Middle = n_Low + (n_High - n_Low) / 2;
      const char16_t u_Member = u_ReadU16(pcb_Members + 2 * size_t{n_Middle});
      if (u_Member == c)
        return true;
      if (u_Member < c)
        n_Low = n_Middle + 1;
      else
        n_High = n_Middle;
    }
    return false;
  };
  bool b_Found =
    b_IsSingleMember(u) ||
    (b_CaseIndependent && ((u_Upper != u && b_IsSingleMember(u_Upper)) || (u_Lower != u && b_IsSingleMember(u_Lower))));
  for (uint32_t n = 0; !b_Found && n < n_Ranges; ++n)
  {
    const char16_t u_First = u_ReadU16(pcb_Ranges + 4 * size_t{n});
    const char16_t u_Last = u_ReadU16(pcb_Ranges + 4 * size_t{n} + 2);
    const auto b_Holds = [u_First, u_Last](char16_t c) { return u_First <= c && c <= u_Last; };
    b_Found = b_Holds(u) || (b_CaseIndependent && (b_Holds(u_Upper) || b_Holds(u_Lower)));
  }
  for (uint32_t n = 0; !b_Found && n < n_Classes; ++n)
    b_Found = CT_StandardCharClass::sb_IsMember(static_cast<CT_StandardCharClass::et_Class>(pcb_Classes[n]), u,
                                                b_CaseIndependent);
  return b_Found != (pcb_Bytes[0] == sb_Negated);
}

// ---- Printer

namespace
{
char16_t su_Shown(char16_t u)
{
  // Units up to the space and from 256 on are shown as '?'; the hexadecimal value printed beside
  // them still tells them apart.
  return (u <= 32 || u >= 256) ? u'?' : u;
}
}  // namespace

void CT_CharSetPrinter::sv_Print(const CT_CharSet* pcco_Set, CT_UString* pco_Text)
{
  if (!pcco_Set || !pco_Text || pcco_Set->veo_GetType() != CT_CharSet::es_Uncompiled)
    return;
  const CT_UncompiledCharSet* pcco = static_cast<const CT_UncompiledCharSet*>(pcco_Set);
  std::u16string o_Text;
  for (char16_t u : pcco->pcco_GetIndividualMembers()->o_GetText())
    o_Text += s_Format(u"[%c (0x%.4x)]", su_Shown(u), u);
  const CT_UncompiledCharSet::CT_Classes* pcco_Classes = pcco->pcco_GetClasses();
  for (unsigned n = 1; n <= pcco_Classes->n_GetCount(); ++n)
    o_Text += s_Format(u"[:%s:]", CT_StandardCharClass::qcuz_ClassName(pcco_Classes->o_GetAt(n)));
  // Ranges come out from the highest down, as stored. A set of 'a' and the range 0-9 prints as [a
  // (0x0061)][0 (0x0030) - 9 (0x0039)].
  const CT_UncompiledCharSet::CT_Ranges* pcco_Ranges = pcco->pcco_GetUnicodeRanges();
  for (unsigned n = 1; n <= pcco_Ranges->n_GetCount(); ++n)
  {
    const CT_CharSet::st_UnicodeRange so = pcco_Ranges->o_GetAt(n);
    o_Text +=
      s_Format(u"[%c (0x%.4x) - %c (0x%.4x)]", su_Shown(so.u_First), so.u_First, su_Shown(so.u_Last), so.u_Last);
  }
  *pco_Text = o_Text;
}
