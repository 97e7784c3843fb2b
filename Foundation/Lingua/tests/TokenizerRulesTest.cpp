/*
 * Checks the binary form of tokenizer rules: emission, reading and the copying of parameters that
 * rests on both. Well-formed input comes from emitting real rules; damaged input is put together
 * word by word with a small builder that fills in the total size last. Both go to the reader, and
 * the tests compare the error code and what was left in the parameters. The error manager is
 * shared by all tests and keeps its first error until it is cleared, so a test that provokes an
 * error has to clear it before the next check.
 */
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Foundation/Lingua/tests/TokenizerTestSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using CT_IO = CT_TokenizerParameterBinaryIO;

// Rules with every kind of component: two recognising automata, a grouping
// automaton, a word list, a classifying automaton and two user classes.
std::unique_ptr<CT_TokenizerParameters> spo_FullRules()
{
  auto po = std::make_unique<CT_TokenizerParameters>();
  po->v_SetPrimaryLanguage(CT_Language::eo_German);
  po->v_SetSubLanguage(CT_Language::eo_GermanGermany);
  // User classes are numbered from 33 in the order they are added, so CITY becomes 33 and PAIR 34;
  // the round-trip test relies on both numbers.
  const unsigned n_City = po->n_AddClass(u"CITY", u"xcity");
  po->n_AddClass(u"PAIR", nullptr);
  sv_AddRecogniser(po.get(), u"[0-9]+", CT_Token::es_Num);
  sv_AddRecogniser(po.get(), u"[a-z]+", CT_Token::es_Word);
  // The grouping automaton reads token types as code points: 6 is es_Num and 8 is es_Punct, so it
  // accepts number, punctuation, number.
  po->v_TakeGroupingAutomaton(spco_Automaton(u"U+0006U+0008U+0006", CT_Token::es_Nrng));
  po->v_TakeClassifier(spco_List({u"Rome", u"Paris"}), CT_Token::es_UserDefined, n_City);
  // The automaton's own final value is 0; the type of a matching token comes from the es_Acr given
  // to the classifier entry.
  po->v_TakeClassifier(spco_Automaton(u"[A-Z]+", 0), CT_Token::es_Acr, 0);
  return po;
}

// A failed emission is reported but does not stop the test, because a fatal gtest assertion cannot
// be used in a function that returns a value. The caller then goes on with whatever the buffer
// holds.
CT_Buffer so_Emit(const CT_TokenizerParameters* pcco)
{
  CT_Buffer o;
  EXPECT_TRUE(CT_IO::sb_Emit(pcco, &o));
  return o;
}

// Copies the contents out, so the result stays valid when the buffer is a temporary, as in a call
// on the result of so_Emit.
std::vector<uint8_t> sao_Bytes(const CT_Buffer& o)
{
  const auto* pcb = static_cast<const uint8_t*>(o.pcv_GetData());
  return std::vector<uint8_t>(pcb, pcb + o.n_GetSize());
}

// The buffer of a compiled automaton is exactly what a component of kind 1 carries as its data, so
// these bytes serve as a sound part between damaged ones.
std::vector<uint8_t> sao_AutomatonBytes()
{
  const std::unique_ptr<CT_CompiledFSA> po_Fsa(spco_Automaton(u"x", 2));
  return sao_Bytes(*po_Fsa->pcco_GetBuffer());
}

// Builds a buffer word by word; sv_Seal writes the magic and total size.
struct st_Builder
{
  std::vector<uint8_t> ab;
  // Appends the four bytes in the machine's own byte order and returns the builder, so calls can
  // be chained.
  st_Builder& Word(uint32_t n)
  {
    uint8_t a[4];
    std::memcpy(a, &n, 4);
    ab.insert(ab.end(), a, a + 4);
    return *this;
  }
  st_Builder& Bytes(const std::vector<uint8_t>& o)
  {
    ab.insert(ab.end(), o.begin(), o.end());
    return *this;
  }
  // Writes the 24 bytes before the first component: magic, total size, a zero word, component
  // count, primary and sub language. The count is only a claim; the caller appends as many
  // components as the case needs, or fewer.
  static st_Builder Header(uint32_t n_Components)
  {
    st_Builder o;
    // The first zero is a placeholder at offset 4 that Seal overwrites. Language 9 is looked up
    // again in the test of empty rules.
    o.Word(CT_IO::sn_Magic).Word(0).Word(0).Word(n_Components).Word(9).Word(1);
    return o;
  }
  // Must come last, since words added afterwards are missing from the stored size. It writes to
  // bytes 4 to 7, so the builder must already hold at least two words; Header sees to that.
  CT_Buffer Seal()
  {
    const uint32_t n_Size = static_cast<uint32_t>(ab.size());
    std::memcpy(ab.data() + 4, &n_Size, 4);
    return CT_Buffer(ab.data(), n_Size);
  }
};

// Returns the error code of one read, or 0 if it succeeded. Clearing first keeps an older error
// from hiding the reader's own, and clearing afterwards leaves nothing for the next case.
unsigned sn_ReadError(const CT_Buffer* pcco_Buffer, CT_TokenizerParameters* pco_Rules)
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  pco->v_ClearError();
  const bool b_Read = CT_IO::sb_Read(pco_Rules, pcco_Buffer);
  const unsigned n_Code = pco->b_IsPending() ? pco->n_GetErrorCode() : 0;
  pco->v_ClearError();
  // Result and error must agree: a refusal without an error fails here, and so does a success that
  // leaves one pending.
  EXPECT_EQ(b_Read, n_Code == 0);
  return n_Code;
}
}  // namespace

// Copying goes through the binary form, and one pass reverses the recognising automata. With
// digits first and letters second, the copy lists letters first, and the copy of the copy has the
// first order again.
TEST(TokenizerRules, RoundTripsByteForByte)
{
  const std::unique_ptr<CT_TokenizerParameters> po_Rules = spo_FullRules();
  const CT_Buffer o_First = so_Emit(po_Rules.get());
  const CT_TokenizerParameters o_Copy(po_Rules.get());
  const CT_TokenizerParameters o_CopyOfCopy(&o_Copy);
  const CT_Buffer o_Second = so_Emit(&o_Copy);
  const CT_Buffer o_Third = so_Emit(&o_CopyOfCopy);
  EXPECT_EQ(sao_Bytes(o_Third), sao_Bytes(o_First));  // two copies restore the order
  EXPECT_NE(sao_Bytes(o_Second), sao_Bytes(o_First));
  // Only the order of components differs, so the size must not change.
  EXPECT_EQ(o_Second.n_GetSize(), o_First.n_GetSize());

  // One copy lists the recognising automata reversed and keeps the rest.
  ASSERT_EQ(o_Copy.n_NrAutomata(), 2u);
  unsigned n_Class = 0;
  const CT_UString o_Digits(u"42");
  // Automata are counted from 1. The digits automaton was added first, so in the reversed copy it
  // is number 2.
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(o_Copy.pcco_GetAutomaton(2), &o_Digits, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ(o_Copy.eo_GetPrimaryLanguage(), CT_Language::eo_German);
  EXPECT_EQ(o_Copy.eo_GetSubLanguage(), CT_Language::eo_GermanGermany);
  EXPECT_NE(o_Copy.pcco_GetGroupingAutomaton(), nullptr);
  EXPECT_EQ(o_Copy.n_FindClass(u"PAIR"), 34u);
  EXPECT_EQ(std::u16string_view(o_Copy.qcuz_FindTransmemName(33)), u"xcity");
  CT_TokenizerParameters o_Reader(&o_Copy);
  const CT_UString o_Rome(u"Rome"), o_Caps(u"ABC");
  EXPECT_EQ(o_Reader.eo_Classify(&o_Rome, &n_Class), CT_Token::es_UserDefined);
  EXPECT_EQ(n_Class, 33u);
  EXPECT_EQ(o_Reader.eo_Classify(&o_Caps, &n_Class), CT_Token::es_Acr);

  // With one recognising automaton a single round trip is exact.
  CT_TokenizerParameters o_One;
  sv_AddRecogniser(&o_One, u"[0-9]+", CT_Token::es_Num);
  // A list without entries still has to be written and read back as a component.
  o_One.v_TakeClassifier(spco_List({}), CT_Token::es_Pn, 0);
  const CT_Buffer o_OneBytes = so_Emit(&o_One);
  CT_TokenizerParameters o_OneRead;
  ASSERT_TRUE(CT_IO::sb_Read(&o_OneRead, &o_OneBytes));
  EXPECT_EQ(sao_Bytes(so_Emit(&o_OneRead)), sao_Bytes(o_OneBytes));
}

// Pins the layout with literal numbers. The cases made with st_Builder take magic and marker from
// CT_IO and would follow a change of those constants; this test would not.
TEST(TokenizerRules, HeaderAndComponentLayout)
{
  CT_TokenizerParameters o_Rules;
  o_Rules.v_SetPrimaryLanguage(CT_Language::eo_French);
  o_Rules.v_SetSubLanguage(CT_Language::eo_FrenchFrance);
  o_Rules.v_TakeClassifier(spco_List({u"a"}), CT_Token::es_Pn, 0);
  const std::vector<uint8_t> ab = sao_Bytes(so_Emit(&o_Rules));
  auto n_Word = [&ab](size_t n_Offset) {
    uint32_t n;
    std::memcpy(&n, ab.data() + n_Offset, 4);
    return n;
  };
  // The last word read below starts at offset 40 and ends at 44, so a shorter buffer must stop the
  // test here.
  ASSERT_GE(ab.size(), 44u);
  EXPECT_EQ(n_Word(0), 0x0130BB0Cu);
  EXPECT_EQ(n_Word(4), ab.size());
  EXPECT_EQ(n_Word(8), 0u);
  EXPECT_EQ(n_Word(12), 1u);
  EXPECT_EQ(n_Word(16), 12u);
  EXPECT_EQ(n_Word(20), 59u);
  EXPECT_EQ(n_Word(24), 0x1234ABCDu);
  EXPECT_EQ(n_Word(28), 3u);
  // The component starts at 24 with marker, kind and data length, so its data starts at 36. The
  // length counts the type and class words as well as the list.
  EXPECT_EQ(n_Word(32), ab.size() - 36);
  EXPECT_EQ(n_Word(36), 12u);  // token type
  EXPECT_EQ(n_Word(40), 0u);   // user class
}

// Each case breaks one thing and leaves what is checked before it intact, so the code shows which
// check refused the buffer.
TEST(TokenizerRules, ReaderRefusesDamage)
{
  const std::vector<uint8_t> ab_Automaton = sao_AutomatonBytes();
  // Twelve bytes that form no automaton. Behind the two classifier words they make a data length
  // of 20; the 8 bytes of the bad list make 16 in the same way.
  const std::vector<uint8_t> ab_Garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint8_t> ab_BadList = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  struct st_Case
  {
    const char* qccz_Name;
    CT_Buffer o_Buffer;
    unsigned n_Code;
    // Number of recognising automata that must remain in the parameters after the failed read.
    unsigned n_AutomataLeft;
  };
  // A single word, not sealed, because Seal would write past its four bytes.
  st_Builder o_Short;
  o_Short.Word(CT_IO::sn_Magic);
  st_Builder o_BadMagic = st_Builder::Header(0);
  // Seal touches only the size word, so the flipped bit in the magic survives it.
  o_BadMagic.ab[0] ^= 1;
  st_Builder o_WrongSize = st_Builder::Header(0);
  CT_Buffer o_WrongSizeBuffer = o_WrongSize.Seal();
  // Added after sealing: the buffer has 25 bytes while its size word still says 24.
  o_WrongSizeBuffer.v_Append("x", 1);
  // In DataTooLong the length 0xFFFFFFF0 added to the data offset 36 wraps in 32 bits to 20, which
  // lies inside the buffer, so a bounds check by such a sum would let it pass. In
  // SecondComponentFails one word is left where a component header needs three, hence the code of
  // a missing header and not that of a wrong marker.
  const st_Case ao_Cases[] = {
    {"Short", CT_Buffer(o_Short.ab.data(), 4), 34213, 0},
    {"Magic", o_BadMagic.Seal(), 34214, 0},
    {"TotalSize", o_WrongSizeBuffer, 34215, 0},
    {"HeaderMissing", st_Builder::Header(1).Seal(), 34217, 0},
    {"Marker", st_Builder::Header(1).Word(0x1234ABCE).Word(1).Word(0).Seal(), 34218, 0},
    {"DataTooLong", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(1).Word(0xFFFFFFF0).Seal(), 34219, 0},
    {"TypeZero", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(0).Word(0).Seal(), 34224, 0},
    {"TypeSix", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(6).Word(0).Seal(), 34224, 0},
    {"Automaton", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(1).Word(12).Bytes(ab_Garbage).Seal(),
     34220, 0},
    {"Grouping", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(2).Word(12).Bytes(ab_Garbage).Seal(), 34221,
     0},
    {"WordList",
     st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(3).Word(16).Word(2).Word(0).Bytes(ab_BadList).Seal(),
     34222, 0},
    {"WordListWithoutTypeWords", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(3).Word(4).Word(2).Seal(),
     34222, 0},
    {"ClassifyingAutomaton",
     st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(4).Word(20).Word(2).Word(0).Bytes(ab_Garbage).Seal(),
     34223, 0},
    // The components before a failure stay in the parameters.
    {"SecondComponentFails",
     st_Builder::Header(2)
       .Word(CT_IO::sn_ComponentMarker)
       .Word(1)
       .Word(static_cast<uint32_t>(ab_Automaton.size()))
       .Bytes(ab_Automaton)
       .Word(0)
       .Seal(),
     34217, 1},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_TokenizerParameters o_Rules;
    EXPECT_EQ(sn_ReadError(&o.o_Buffer, &o_Rules), o.n_Code) << o.qccz_Name;
    EXPECT_EQ(o_Rules.n_NrAutomata(), o.n_AutomataLeft) << o.qccz_Name;
  }
  CT_TokenizerParameters o_Rules;
  // No buffer at all gives the same code as one that is too short.
  EXPECT_EQ(sn_ReadError(nullptr, &o_Rules), 34213u);
}

// A classifier's type word becomes the type of the tokens it matches, so a
// word that names no token type (above 15) must not get into the rules.
TEST(TokenizerRules, ClassifierTypeMustNameATokenType)
{
  const std::unique_ptr<CT_CompList> po_List(spco_List({u"NEW"}));
  CT_Buffer o_Image;
  po_List->v_GetImage(&o_Image);
  const std::vector<uint8_t> ab_List = sao_Bytes(o_Image);
  const std::vector<uint8_t> ab_Automaton = sao_AutomatonBytes();
  // Wraps sound data in a classifier component, so that only the type word can be the cause of a
  // refusal. The 8 added to the length covers the type and class words.
  auto o_Classifier = [](uint32_t n_Kind, uint32_t n_Type, const std::vector<uint8_t>& ab_Data) {
    return st_Builder::Header(1)
      .Word(CT_IO::sn_ComponentMarker)
      .Word(n_Kind)
      .Word(static_cast<uint32_t>(ab_Data.size() + 8))
      .Word(n_Type)
      .Word(33)
      .Bytes(ab_Data)
      .Seal();
  };
  // The value 0x3000F has 15, a valid type, in its low 16 bits. It must be refused all the same,
  // which fails if the word is narrowed before it is checked.
  const struct
  {
    const char* qccz_Name;
    CT_Buffer o_Buffer;
    unsigned n_Code;
  } ao_Cases[] = {
    {"WordListUserDefined", o_Classifier(3, CT_Token::es_UserDefined, ab_List), 0},
    {"WordListSixteen", o_Classifier(3, 16, ab_List), 34222},
    {"WordListHighBits", o_Classifier(3, 0x3000F, ab_List), 34222},
    {"AutomatonUserDefined", o_Classifier(4, CT_Token::es_UserDefined, ab_Automaton), 0},
    {"AutomatonSixteen", o_Classifier(4, 16, ab_Automaton), 34223},
    {"AutomatonHighBits", o_Classifier(4, 0x3000F, ab_Automaton), 34223},
  };
  for (const auto& o : ao_Cases)
  {
    CT_TokenizerParameters o_Rules;
    EXPECT_EQ(sn_ReadError(&o.o_Buffer, &o_Rules), o.n_Code) << o.qccz_Name;
    // A refused classifier must not be left behind in the parameters.
    EXPECT_EQ(o_Rules.n_NrClassifiers(), o.n_Code == 0 ? 1u : 0u) << o.qccz_Name;
  }
}

// Covers the two ends of the component count: with 0 the header alone is a complete form, and with
// 1 the reading stops after one component.
TEST(TokenizerRules, EmptyRulesAndTrailingBytes)
{
  CT_TokenizerParameters o_Rules;
  const CT_Buffer o_Empty = st_Builder::Header(0).Seal();
  EXPECT_EQ(o_Empty.n_GetSize(), 24u);
  EXPECT_EQ(sn_ReadError(&o_Empty, &o_Rules), 0u);
  EXPECT_EQ(o_Rules.eo_GetPrimaryLanguage(), 9u);
  EXPECT_EQ(o_Rules.n_NrAutomata() + o_Rules.n_NrClassifiers(), 0u);

  const std::vector<uint8_t> ab_Automaton = sao_AutomatonBytes();
  CT_TokenizerParameters o_Trailing;
  // The extra word is added before sealing, so the total size is correct. The count of 1 ends the
  // reading, and the last four bytes are ignored without an error.
  const CT_Buffer o_Buffer = st_Builder::Header(1)
                               .Word(CT_IO::sn_ComponentMarker)
                               .Word(1)
                               .Word(static_cast<uint32_t>(ab_Automaton.size()))
                               .Bytes(ab_Automaton)
                               .Word(0xDEADBEEF)
                               .Seal();
  EXPECT_EQ(sn_ReadError(&o_Buffer, &o_Trailing), 0u);
  EXPECT_EQ(o_Trailing.n_NrAutomata(), 1u);
}

// Classifier functions and uncompiled automata have no binary form. Emission must fail with a code
// for each, and a copy made through it must not end up with half of the rules.
TEST(TokenizerRules, WhatTheFormCannotCarryIsRefused)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_TokenizerParameters o_Function;
  sv_AddRecogniser(&o_Function, u"[0-9]+", CT_Token::es_Num);
  o_Function.v_AddClassifier(
    +[](const CT_UString*) { return CT_TokenizerParameters::es_Match; }, CT_Token::es_Word, 0);
  o_Function.v_SetRecognize(CT_Token::es_Date, 0);
  CT_Buffer o_Buffer;
  EXPECT_FALSE(CT_IO::sb_Emit(&o_Function, &o_Buffer));
  EXPECT_EQ(pco_Errors->n_GetErrorCode(), 34226u);
  pco_Errors->v_ClearError();
  CT_TokenizerParameters o_Rules;
  // The code is that of a wrong magic, not of a short buffer: the failed emission leaves bytes
  // behind, but none that pass for finished rules.
  EXPECT_EQ(sn_ReadError(&o_Buffer, &o_Rules), 34214u);  // no magic: the reader refuses it

  const CT_TokenizerParameters o_Copy(&o_Function);
  EXPECT_EQ(pco_Errors->n_GetErrorCode(), 34226u);  // the emission's error stays pending
  pco_Errors->v_ClearError();
  // The digits recogniser could have been emitted by itself, yet it is absent too: the copy gets
  // either all components or none.
  EXPECT_EQ(o_Copy.n_NrAutomata() + o_Copy.n_NrClassifiers(), 0u);
  EXPECT_FALSE(o_Copy.b_GetRecognize(CT_Token::es_Date));  // the mapping is copied all the same

  CT_TokenizerParameters o_Uncompiled;
  o_Uncompiled.v_TakeAutomaton(new CT_UncompiledFSA, 0);
  EXPECT_FALSE(CT_IO::sb_Emit(&o_Uncompiled, &o_Buffer));
  EXPECT_EQ(pco_Errors->n_GetErrorCode(), 34225u);
  pco_Errors->v_ClearError();
}

// A reader that runs while an earlier error is pending cannot see the
// parts' own errors; damage must still be refused, not read as empty parts.
TEST(TokenizerRules, DamageIsRefusedUnderAPendingError)
{
  const std::vector<uint8_t> ab_Garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint8_t> ab_BadList = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::unique_ptr<CT_CompList> po_List(spco_List({u"Paris", u"Rome"}));
  CT_Buffer o_Image;
  po_List->v_GetImage(&o_Image);
  std::vector<uint8_t> ab_CutList = sao_Bytes(o_Image);
  // One byte is missing from the list, while the component length and total size are computed from
  // the cut data and agree. Only the check of the list itself can notice the damage.
  ab_CutList.pop_back();
  const struct
  {
    const char* qccz_Name;
    CT_Buffer o_Buffer;
  } ao_Cases[] = {
    {"WordList",
     st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(3).Word(16).Word(2).Word(0).Bytes(ab_BadList).Seal()},
    {"CutWordList", st_Builder::Header(1)
                      .Word(CT_IO::sn_ComponentMarker)
                      .Word(3)
                      .Word(static_cast<uint32_t>(ab_CutList.size() + 8))
                      .Word(2)
                      .Word(0)
                      .Bytes(ab_CutList)
                      .Seal()},
    {"Automaton", st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(1).Word(12).Bytes(ab_Garbage).Seal()},
    {"ClassifyingAutomaton",
     st_Builder::Header(1).Word(CT_IO::sn_ComponentMarker).Word(4).Word(20).Word(2).Word(0).Bytes(ab_Garbage).Seal()},
  };
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  for (const auto& o : ao_Cases)
  {
    // Needed before setting the error, because the first error stays and a later one would not
    // replace it.
    pco_Errors->v_ClearError();
    pco_Errors->v_SetErrorText(5, u"an earlier error");
    CT_TokenizerParameters o_Rules;
    EXPECT_FALSE(CT_IO::sb_Read(&o_Rules, &o.o_Buffer)) << o.qccz_Name;
    EXPECT_EQ(o_Rules.n_NrAutomata() + o_Rules.n_NrClassifiers(), 0u) << o.qccz_Name;
    EXPECT_EQ(pco_Errors->n_GetErrorCode(), 5u) << o.qccz_Name;  // the first error stays
  }
  pco_Errors->v_ClearError();

  // A sound word list still reads under a pending error.
  pco_Errors->v_SetErrorText(5, u"an earlier error");
  // The counterpart to the cases above: refusing everything while an error is pending would pass
  // them but fail here.
  CT_TokenizerParameters o_Sound;
  const CT_Buffer o_Buffer = st_Builder::Header(1)
                               .Word(CT_IO::sn_ComponentMarker)
                               .Word(3)
                               .Word(static_cast<uint32_t>(o_Image.n_GetSize() + 8))
                               .Word(2)
                               .Word(0)
                               .Bytes(sao_Bytes(o_Image))
                               .Seal();
  EXPECT_TRUE(CT_IO::sb_Read(&o_Sound, &o_Buffer));
  EXPECT_EQ(o_Sound.n_NrClassifiers(), 1u);
  pco_Errors->v_ClearError();
}
