/*
 * Checks character sets in two forms: an uncompiled set that keeps sorted lists of members, ranges
 * and classes, and the compact byte form compiled from it. Both must answer membership alike, so
 * many tests put the same question to each. Byte-level tests start from a good compiled buffer,
 * change a few bytes and expect v_Set to refuse the result. Refusals are reported through the
 * global error manager, which is therefore cleared before each such attempt and again at the end.
 */
#include "Foundation/Lingua/FSA/CharSet.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> sab_Bytes(const CT_Buffer& o)
{
  const unsigned char* pcb = static_cast<const unsigned char*>(o.pcv_GetData());
  return std::vector<unsigned char>(pcb, pcb + o.n_GetSize());
}

// The example set: member 'b', range 'x'-'z', class "digit".
CT_UncompiledCharSet so_Example()
{
  CT_UncompiledCharSet o;
  o.v_Add(u'b');
  o.v_Add(u'x', u'z');
  o.v_Add(CT_StandardCharClass::es_Digit);
  return o;
}
}  // namespace

TEST(CharSet, AddKeepsListsSortedAndUnique)
{
  CT_UncompiledCharSet o;
  // The loop over a literal also visits its closing zero, which the test below keeps out of the
  // set.
  for (char16_t u : u"caba")
    if (u)
      o.v_Add(u);
  EXPECT_EQ(o.pcco_GetIndividualMembers()->o_GetText(), u"abc");

  // A reversed range adds nothing and a range of one character becomes a single member, so only
  // 'a' to 'z' is left as a range and 'q' joins the members.
  o.v_Add(u'z', u'a');
  o.v_Add(u'q', u'q');
  o.v_Add(u'a', u'z');
  ASSERT_EQ(o.pcco_GetUnicodeRanges()->n_GetCount(), 1u);
  EXPECT_EQ(o.pcco_GetUnicodeRanges()->o_GetAt(1).u_First, u'a');
  EXPECT_EQ(o.pcco_GetUnicodeRanges()->o_GetAt(1).u_Last, u'z');
  EXPECT_EQ(o.pcco_GetIndividualMembers()->o_GetText(), u"abcq");

  o.v_Add(CT_StandardCharClass::es_Upper);
  o.v_Add(CT_StandardCharClass::es_Alpha);
  o.v_Add(CT_StandardCharClass::es_Upper);
  // The repeated es_Upper is dropped, and es_Alpha comes first although it was added second. The
  // lists count from 1.
  ASSERT_EQ(o.pcco_GetClasses()->n_GetCount(), 2u);
  EXPECT_EQ(o.pcco_GetClasses()->o_GetAt(1), CT_StandardCharClass::es_Alpha);

  CT_UncompiledCharSet o_Copy(&o);
  EXPECT_TRUE(o_Copy.b_IsEqual(&o));
  o_Copy.v_SetNegated(1);
  EXPECT_FALSE(o_Copy.b_IsEqual(&o));
  CT_UncompiledCharSet o_Merged;
  o_Merged.v_Add(&o);
  // Merging into an empty set must carry over members, ranges and classes alike, since equality
  // covers them all.
  EXPECT_TRUE(o_Merged.b_IsEqual(&o));
  o_Merged.v_Add(&o_Merged);  // itself: nothing
  EXPECT_TRUE(o_Merged.b_IsEqual(&o));
}

TEST(CharSet, CompiledExampleBytes)
{
  const CT_UncompiledCharSet o_Set = so_Example();
  const CT_CompiledCharSet o_Compiled(&o_Set);
  // The first 13 bytes are the flag and three 4-byte counts, low byte first, for members, ranges
  // and classes, here 1 each. Then come the member 0x0062, the range 0x0078 to 0x007A, one byte
  // for the class and the closing 0xFF: 13 + 2 + 4 + 1 + 1 = 21 bytes.
  const std::vector<unsigned char> ab_Expected = {0xFE, 1, 0,    0, 0,    1, 0,    0, 0, 1,   0,
                                                  0,    0, 0x62, 0, 0x78, 0, 0x7A, 0, 3, 0xFF};
  EXPECT_EQ(sab_Bytes(*o_Compiled.pcco_GetBuffer()), ab_Expected);

  CT_UncompiledCharSet o_Negated = so_Example();
  o_Negated.v_SetNegated(1);
  const CT_CompiledCharSet o_NegatedCompiled(&o_Negated);
  // Negation shows in the first byte, 0xFD instead of 0xFE.
  EXPECT_EQ(sab_Bytes(*o_NegatedCompiled.pcco_GetBuffer())[0], 0xFD);
  for (const CT_CharSet* pcco :
       {static_cast<const CT_CharSet*>(&o_Negated), static_cast<const CT_CharSet*>(&o_NegatedCompiled)})
  {
    EXPECT_TRUE(pcco->vb_IsNegated());
    EXPECT_FALSE(pcco->vb_IsMember(u'b', 0));
    // The example does not contain 'a', so the negated set does; 'b' and '5' are left out as a
    // member and through the digit class.
    EXPECT_TRUE(pcco->vb_IsMember(u'a', 0));
    EXPECT_FALSE(pcco->vb_IsMember(u'5', 0));
  }

  CT_Buffer o_Empty;
  const CT_UncompiledCharSet o_None;
  CT_CompiledCharSet::sv_CompileCharSet(&o_None, &o_Empty);
  // An empty set still has its flag, three zero counts and the closing byte, 14 bytes in all.
  EXPECT_EQ(sab_Bytes(o_Empty), (std::vector<unsigned char>{0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));
  // A compiled set that was never filled answers false instead of failing.
  EXPECT_FALSE(CT_CompiledCharSet().vb_IsMember(u'a', 0));
  EXPECT_FALSE(CT_CompiledCharSet().vb_IsNegated());
}

TEST(CharSet, CaseIndependentMembership)
{
  CT_UncompiledCharSet o_Member, o_Range;
  o_Member.v_Add(u'b');
  o_Range.v_Add(u'a', u'z');
  // The same letter is tested once as a single member and once inside a range, because the two are
  // stored separately and each has to honour the case flag.
  for (const CT_UncompiledCharSet* pcco : {&o_Member, &o_Range})
  {
    const CT_CompiledCharSet o_Compiled(pcco);
    EXPECT_FALSE(pcco->vb_IsMember(u'B', 0));
    EXPECT_TRUE(pcco->vb_IsMember(u'B', 1));
    EXPECT_FALSE(o_Compiled.vb_IsMember(u'B', 0));
    EXPECT_TRUE(o_Compiled.vb_IsMember(u'B', 1));
  }
}

TEST(CharSet, MemberLists)
{
  CT_UString o_Members;
  CT_UncompiledCharSet o_All;
  o_All.v_SetNegated(1);
  o_All.v_GetMembers(&o_Members);
  // A negated empty set contains all 65536 code units, including 0, so the result has to be
  // measured by its length and not by a closing zero.
  ASSERT_EQ(o_Members.vn_GetLength(), 65536u);
  EXPECT_EQ(o_Members[0], u'\0');
  EXPECT_EQ(o_Members[65535], u'\xFFFF');

  CT_UncompiledCharSet o_Digits;
  o_Digits.v_Add(CT_StandardCharClass::es_Digit);
  // The string still holds the 65536 units from above; the comparison below passes only if the
  // call replaces them.
  o_Digits.v_GetMembers(&o_Members);
  std::u16string o_Expected;
  for (unsigned u = 0; u <= 0xFFFF; ++u)
    if (CT_StandardCharClass::sb_IsMember(CT_StandardCharClass::es_Digit, static_cast<char16_t>(u), 0))
      o_Expected.push_back(static_cast<char16_t>(u));
  EXPECT_EQ(o_Members.o_GetText(), o_Expected);
  EXPECT_GT(o_Expected.size(), 300u);  // digits of many scripts, not only 0-9

  so_Example().v_GetMembers(&o_Members);
  // Members come out in code order, whichever list they stem from: the class gives 0 to 9, then
  // follow 'b' and the range 'x' to 'z'. Digits of other scripts have higher codes and come after
  // these 14.
  EXPECT_EQ(o_Members.o_GetText().substr(0, 10), u"0123456789");
  EXPECT_EQ(o_Members.o_GetText().substr(10, 4), u"bxyz");
}

// Every code unit, with and without the case flag, answers the same in the
// uncompiled set and in its compiled bytes.
TEST(CharSet, CompiledAgreesWithUncompiledOnRandomSets)
{
  // The fixed seed makes each run draw the same sets with a given standard library, so a failure
  // can be repeated.
  std::mt19937 o_Random(6);
  const auto n_Pick = [&o_Random](unsigned n_Low, unsigned n_High) {
    return std::uniform_int_distribution<unsigned>(n_Low, n_High)(o_Random);
  };
  for (int n_Set = 0; n_Set < 40; ++n_Set)
  {
    CT_UncompiledCharSet o_Set;
    o_Set.v_SetNegated(static_cast<int>(n_Pick(0, 1)));
    // About half of the members are drawn from 0x20 to 0x250, where many letters have two cases;
    // an even draw over all units would seldom test the case flag.
    for (unsigned n = n_Pick(0, 6); n > 0; --n)
      o_Set.v_Add(static_cast<char16_t>(n_Pick(0, 1) ? n_Pick(0x20, 0x250) : n_Pick(0, 0xFFFF)));
    for (unsigned n = n_Pick(0, 3); n > 0; --n)
    {
      const unsigned n_First = n_Pick(0, 0xFFFF);
      // The end is capped before the cast: a start of 0xFFF0 plus 300 would otherwise wrap to a
      // small number and give a reversed range, which adds nothing.
      o_Set.v_Add(static_cast<char16_t>(n_First), static_cast<char16_t>(std::min(0xFFFFu, n_First + n_Pick(0, 300))));
    }
    for (unsigned n = n_Pick(0, 2); n > 0; --n)
      o_Set.v_Add(static_cast<CT_StandardCharClass::et_Class>(n_Pick(0, 38)));
    const CT_CompiledCharSet o_Compiled(&o_Set);
    // The counter is wider than char16_t, which could never exceed 0xFFFF and would loop forever.
    for (unsigned u = 0; u <= 0xFFFF; ++u)
      for (int b_Case = 0; b_Case <= 1; ++b_Case)
        ASSERT_EQ(o_Compiled.vb_IsMember(static_cast<char16_t>(u), b_Case),
                  o_Set.vb_IsMember(static_cast<char16_t>(u), b_Case))
          << "set " << n_Set << " unit " << u << " case " << b_Case;
  }
}

TEST(CharSet, DamagedBytesAreRefused)
{
  const CT_UncompiledCharSet o_Set = so_Example();
  CT_CompiledCharSet o_Compiled(&o_Set);
  const std::vector<unsigned char> ab_Good = sab_Bytes(*o_Compiled.pcco_GetBuffer());
  struct
  {
    const char* qccz_Name;
    std::vector<unsigned char> ab;
  } aso_Cases[] = {
    {"truncated", std::vector<unsigned char>(ab_Good.begin(), ab_Good.end() - 1)},
    {"header only", std::vector<unsigned char>(ab_Good.begin(), ab_Good.begin() + 13)},
    {"bad flag", ab_Good},
    {"member count too big", ab_Good},
    {"huge range count", ab_Good},
    {"no closing byte", ab_Good},
    {"trailing byte", ab_Good},
  };
  // The indexes follow the order of the table above, so a case inserted there shifts them. 0xFC is
  // neither of the two flags 0xFE and 0xFD.
  aso_Cases[2].ab[0] = 0xFC;
  // Claims two members where one is stored, so the lengths no longer add up.
  aso_Cases[3].ab[1] = 2;
  // Sets the top byte of the range count, making it 0x80000001. At 4 bytes a range, a 32-bit
  // product would wrap to 4, exactly the size of the one real range, so the count must be checked
  // without overflow.
  aso_Cases[4].ab[8] = 0x80;
  // Index 20 is the last of the 21 bytes, the closing 0xFF.
  aso_Cases[5].ab[20] = 0;
  aso_Cases[6].ab.push_back(0xFF);
  for (const auto& so : aso_Cases)
  {
    // Without this, the error left by the case before would satisfy the check below.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const CT_Buffer o_Bad(so.ab.data(), static_cast<unsigned>(so.ab.size()));
    EXPECT_FALSE(o_Compiled.v_Set(&o_Bad)) << so.qccz_Name;
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_LinguaError::sn_CorruptAutomaton)
      << so.qccz_Name;
    // A refused buffer must leave the set with its earlier contents, so the same object can serve
    // every case.
    EXPECT_EQ(sab_Bytes(*o_Compiled.pcco_GetBuffer()), ab_Good) << so.qccz_Name;
    // A test in place reads no further than the counts say: a trailing byte is harmless there.
    const bool b_Trailing = so.ab.size() > ab_Good.size();
    // 'b' is a member of the undamaged set, so false here means that the damage was noticed.
    EXPECT_EQ(CT_CompiledCharSet::sb_IsMember(so.ab.data(), static_cast<unsigned>(so.ab.size()), u'b', 0), b_Trailing)
      << so.qccz_Name;
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const CT_Buffer o_Good(ab_Good.data(), static_cast<unsigned>(ab_Good.size()));
  CT_CompiledCharSet o_Other;
  // The good bytes are accepted by a fresh set, which shows that the refusals came from the
  // changes alone.
  EXPECT_TRUE(o_Other.v_Set(&o_Good));
  EXPECT_TRUE(o_Other.vb_IsMember(u'y', 0));
}

TEST(CharSet, Printer)
{
  // The text lists members, then classes, then ranges. The blank and the Cyrillic letters are
  // printed as '?' with their code, and the earlier text "old" must be gone.
  CT_UncompiledCharSet o_Set = so_Example();
  o_Set.v_Add(u' ');
  o_Set.v_Add(u'\u0416', u'\u0418');
  o_Set.v_Add(CT_StandardCharClass::es_Lu);
  CT_UString o_Text(u"old");
  CT_CharSetPrinter::sv_Print(&o_Set, &o_Text);
  // Ranges come in the order the set keeps them: highest first.
  const std::u16string o_Expected = u"[? (0x0020)][b (0x0062)][:digit:][:lu:]"
                                    u"[? (0x0416) - ? (0x0418)][x (0x0078) - z (0x007a)]";
  EXPECT_EQ(o_Text.o_GetText(), o_Expected);
  const CT_CompiledCharSet o_Compiled(&o_Set);
  // The compiled form must print the same text, so compiling has to keep the order of members,
  // classes and ranges.
  CT_CharSetPrinter::sv_Print(&o_Compiled, &o_Text);
  EXPECT_EQ(o_Text.o_GetText(), o_Expected);
}

// Single members are searched by halving: every member is found, the units
// between and around them are not, the case-independent test finds the
// other case, and stored members that do not strictly ascend are refused.
TEST(CharSet, MembersAreSearchedInOrderAndMustAscend)
{
  CT_UncompiledCharSet o_Set;
  // The units are written in ascending order and include the highest one, 0xFFFF; gaps on both
  // sides of each inner member test the search for near misses.
  const std::u16string o_Members = u"AMacez\u00E9\u4E00\uFFFF";
  for (const char16_t u : o_Members)
    o_Set.v_Add(u);
  const CT_CompiledCharSet o_Compiled(&o_Set);
  for (unsigned n = 0; n <= 0xFFFF; ++n)
  {
    const auto u = static_cast<char16_t>(n);
    ASSERT_EQ(o_Compiled.vb_IsMember(u, 0), o_Members.find(u) != std::u16string::npos) << n;
  }
  for (const char16_t u : std::u16string(u"amCEZ\u00C9"))
    EXPECT_TRUE(o_Compiled.vb_IsMember(u, 1)) << static_cast<unsigned>(u);
  // 'b' lies between the members 'a' and 'c', and neither of its cases is stored.
  EXPECT_FALSE(o_Compiled.vb_IsMember(u'b', 1));

  const std::vector<unsigned char> ab_Good = sab_Bytes(*o_Compiled.pcco_GetBuffer());
  // Members start at byte 13 with two bytes each, so the pairs name the first and second member,
  // then the second and third.
  for (const auto& [n_First, n_Second] : {std::pair{13, 15}, std::pair{15, 17}})
  {
    std::vector<unsigned char> ab_Swapped = ab_Good;
    std::swap(ab_Swapped[n_First], ab_Swapped[n_Second]);
    std::swap(ab_Swapped[n_First + 1], ab_Swapped[n_Second + 1]);
    // Copies one member over the next, giving 'A', 'A' in the first round. Equal neighbours must
    // be refused just like swapped ones.
    std::vector<unsigned char> ab_Repeated = ab_Good;
    ab_Repeated[n_Second] = ab_Good[n_First];
    ab_Repeated[n_Second + 1] = ab_Good[n_First + 1];
    for (const std::vector<unsigned char>* pab : {&ab_Swapped, &ab_Repeated})
    {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      const CT_Buffer o_Bad(pab->data(), static_cast<unsigned>(pab->size()));
      CT_CompiledCharSet o_Other;
      EXPECT_FALSE(o_Other.v_Set(&o_Bad)) << n_First;
      EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_LinguaError::sn_CorruptAutomaton);
    }
  }
  // Leaves no error behind for tests that run later in the same process.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}
