// Character n-grams: the features of 8-bit text under a mapping, with every
// switch, the cut and the limits, as golden tables (the numbers are stored
// in fuzzy indexes). Also the built-in mapping, which the encoder falls
// back to, and copies of a character set.
#include "Foundation/Database/Matrix/Encoders/MatrixCharSet.h"
#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Features = std::vector<unsigned>;

// x, y and z are the only symbols (ordinals 1, 2, 3, so b = 4); 'q' maps to
// two of them, 'd' is dropped; every other byte has no mapping (a gap).
CT_MatrixCharSet so_Xyz(unsigned n_Size)
{
  CT_MatrixCharSet o(n_Size);
  o.v_AddChar('x', "x");
  o.v_AddChar('y', "y");
  o.v_AddChar('z', "z");
  o.v_AddChar('q', "xy");
  o.v_AddChar('d', "");
  return o;
}

Features so_Encode(CT_MatrixCharSet* pco_Set, const std::string& o_Text, unsigned n_Max, int i_SortUnique,
                   int i_Boundary, int i_StepOne)
{
  Features an(n_Max + 1, 0xDEADBEEF);
  const unsigned n = pco_Set->n_Encode(o_Text.c_str(), an.data(), n_Max, i_SortUnique, i_Boundary, i_StepOne);
  EXPECT_EQ(an[n_Max], 0xDEADBEEF) << "written past maxFeatures";
  an.resize(n);
  return an;
}

// Features of the encoder's built-in mapping, raw.
Features so_BuiltIn(unsigned n_Size, int i_Boundary, int i_StepOne, const std::string& o_Text, unsigned n_Max = 64)
{
  CT_NGramMatrixEncoder o_Encoder(n_Size, i_Boundary, i_StepOne);
  o_Encoder.v_SetMapping(nullptr);
  const CT_CString o_Bytes(o_Text, 1252);
  Features an(n_Max);
  an.resize(o_Encoder.vn_ComputeKey(&o_Bytes, an.data(), n_Max, CT_MatrixEncoder::sn_NoLimit, 0));
  return an;
}
}  // namespace

TEST(MatrixCharSet, XyzGoldenTable)
{
  struct st_Case
  {
    const char* qccz_Name;
    unsigned n_Size;
    int i_Boundary;
    int i_StepOne;
    std::string o_Text;
    unsigned n_Max;
    int i_SortUnique;
    Features an_Expected;
  };
  const st_Case ao_Cases[] = {
    {"worked example: 0 x y z", 3, 1, 1, "xyz", 64, 0, {6, 27, 44}},
    {"one symbol with boundary and overlap: (0, x, 0)", 3, 1, 1, "x", 64, 0, {4}},
    {"one symbol alone gives nothing", 3, 0, 1, "x", 64, 0, {}},
    {"empty text", 3, 1, 1, "", 64, 0, {}},
    {"a byte mapped to two symbols: x y z", 3, 0, 1, "qz", 64, 0, {27, 44}},
    {"a gap starts no n-gram before it, (0, y, 0) after it", 3, 0, 1, "x?y", 64, 0, {8}},
    {"a dropped byte leaves no trace", 3, 0, 1, "xdy", 64, 0, {24}},
    {"maxFeatures stops with symbols left", 3, 1, 1, "xyzxyz", 2, 0, {6, 27}},
    {"bigrams, overlapping, raw", 2, 0, 1, "xyxyx", 64, 0, {6, 9, 6, 9}},
    {"bigrams, overlapping, sorted and collapsed", 2, 0, 1, "xyxyx", 64, 1, {6, 9}},
    {"bigrams side by side: four symbols give two", 2, 0, 0, "xyzx", 64, 0, {6, 13}},
    {"bigrams side by side: the fifth symbol is dropped", 2, 0, 0, "xyzxy", 64, 0, {6, 13}},
    {"trigrams side by side run into zeros", 3, 0, 0, "xyzxy", 64, 0, {27, 24}},
    {"the string is cut at 1023 symbols", 2, 0, 0, std::string(3000, 'x'), 1024, 1, {5}},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_MatrixCharSet o_Set = so_Xyz(o.n_Size);
    EXPECT_EQ(so_Encode(&o_Set, o.o_Text, o.n_Max, o.i_SortUnique, o.i_Boundary, o.i_StepOne), o.an_Expected)
      << o.qccz_Name;
  }

  CT_MatrixCharSet o_Set = so_Xyz(2);
  const std::string o_Long(3000, 'x');
  Features an(1024);
  EXPECT_EQ(o_Set.n_Encode(o_Long.c_str(), an.data(), 1024, 0, 0, 0), 511u) << "1023 symbols, steps of 2";
  EXPECT_EQ(o_Set.n_GetNrSymbols(), 3u);
  EXPECT_EQ(o_Set.n_GetNrFeatures(), 16u);
  EXPECT_EQ(so_Xyz(3).n_GetNrFeatures(), 64u);
}

// Built-in mapping: symbol = byte AND 31, 31 symbols, b = 32.
TEST(MatrixCharSet, BuiltInMappingGoldenTable)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Text;
    Features an_Expected;
  };
  const st_Case ao_Cases[] = {
    {"a b: 1·32 + 2", "ab", {34}},
    {"case-blind", "AB", {34}},
    {"the bytes 0x20, 0x40 .. 0xE0 are dropped",
     "a \x40\x60\x80\xA0\xC0\xE0"
     "b",
     {34}},
    {"four symbols give two features", "abcd", {34, 100}},
    {"the fifth is dropped", "abcde", {34, 100}},
    {"one symbol gives none", "a", {}},
    {"symbol 31 (0x1F, 0x3F '?', 0x7F ...)", "?\x7F", {31 * 32 + 31}},
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(so_BuiltIn(2, 0, 0, o.o_Text), o.an_Expected) << o.qccz_Name;

  CT_NGramMatrixEncoder o_Encoder(2, 0, 0);
  o_Encoder.v_SetMapping(nullptr);
  EXPECT_EQ(o_Encoder.vn_GetUsedFeatures(), 1024u);
  CT_NGramMatrixEncoder o_Trigrams;
  o_Trigrams.v_SetMapping(nullptr);
  EXPECT_EQ(o_Trigrams.vn_GetUsedFeatures(), 32768u);
}

// Text of another string class is converted to 8-bit text first; the
// character limit of a key does not apply.
TEST(MatrixCharSet, EncoderTakesAnyStringAndIgnoresTheLimit)
{
  CT_NGramMatrixEncoder o_Encoder(2, 0, 0);
  o_Encoder.v_SetMapping(nullptr);
  const CT_UString o_Wide(u"abcd");
  Features an(8);
  ASSERT_EQ(o_Encoder.vn_ComputeKey(&o_Wide, an.data(), 8, 1, 0), 2u);
  EXPECT_EQ(an[0], 34u);
  EXPECT_EQ(an[1], 100u);
}

// A copy owns its own mapping: both encode alike, change apart, and are
// destroyed once each (the sanitizers would see a double free).
TEST(MatrixCharSet, CopiesAreDeepAndIndependent)
{
  auto* pco_Original = new CT_MatrixCharSet(so_Xyz(3));
  CT_MatrixCharSet o_Copy(*pco_Original);
  EXPECT_EQ(so_Encode(&o_Copy, "xyz", 8, 0, 1, 1), (Features{6, 27, 44}));

  CT_MatrixCharSet o_Assigned(2);
  o_Assigned = *pco_Original;
  o_Assigned.v_AddChar('x', "z");
  EXPECT_EQ(so_Encode(pco_Original, "xyz", 8, 0, 1, 1), (Features{6, 27, 44})) << "the original is untouched";
  EXPECT_EQ(so_Encode(&o_Assigned, "xyz", 8, 0, 1, 1), (Features{14, 59, 44}));
  delete pco_Original;
  EXPECT_EQ(so_Encode(&o_Copy, "xyz", 8, 0, 1, 1), (Features{6, 27, 44})) << "the copy outlives the original";
}

// n-gram sizes outside 1..3 are clamped, so that every feature fits 32
// bits and the walk always moves on.
TEST(MatrixCharSet, SizesAreClamped)
{
  CT_MatrixCharSet o_Zero = so_Xyz(0);
  EXPECT_EQ(o_Zero.n_GetSize(), 1u);
  EXPECT_EQ(so_Encode(&o_Zero, "xyz", 8, 0, 0, 0), (Features{1, 2})) << "unigrams, stepping by 1";

  CT_MatrixCharSet o_Large(9);
  EXPECT_EQ(o_Large.n_GetSize(), 3u);
  for (unsigned n = 1; n < 256; ++n)
  {
    const char ac[2] = {static_cast<char>(n), '\0'};
    o_Large.v_AddChar(static_cast<char>(n), ac);
  }
  EXPECT_EQ(o_Large.n_GetNrFeatures(), 256u * 256u * 256u);
  EXPECT_EQ(so_Encode(&o_Large, "\xFF\xFF\xFF", 8, 0, 0, 1),
            (Features{256u * 256u * 256u - 1, 255u * 256u * 256u + 255u * 256u}));
}
