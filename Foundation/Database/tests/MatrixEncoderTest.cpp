// The encoder base: key post-processing, the default match table and the
// factory that picks the encoder of a language, with the alphabets of the
// built resource file and its failures.
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/ScriptMatrixEncoders.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Features = std::vector<unsigned>;
using M = CT_LinguisticToolsManager;

// Runs the string form of vn_ComputeKey into a buffer of n_Max values. The encoder returns how
// many it wrote, and the resize cuts the vector to that count, so a key can be compared as a whole
// with ==. i_SortUnique is passed through: 0 keeps the raw order and repeats, 1 gives the sorted
// key without repeats.
Features so_Key(CT_MatrixEncoder* pco_Encoder, const CT_String& o_Text, int i_SortUnique, unsigned n_Max = 512)
{
  Features an(n_Max);
  an.resize(pco_Encoder->vn_ComputeKey(&o_Text, an.data(), n_Max, CT_MatrixEncoder::sn_NoLimit, i_SortUnique));
  return an;
}

// A token array from (text, type) pairs, with its surface text.
std::unique_ptr<CT_TokenArray> spo_Tokens(const std::vector<std::pair<std::u16string, CT_Token::et_Type>>& ao)
{
  auto po = std::make_unique<CT_TokenArray>();
  for (const auto& [o_Text, eo_Type] : ao)
  {
    const CT_UString o_String(o_Text);
    // Nothing here deletes the token; v_Take hands it to the array.
    auto* pco_Token = new CT_Token(&o_String, nullptr, nullptr);
    pco_Token->v_SetType(eo_Type);
    po->v_Take(pco_Token);
  }
  // Called once after the last token and before the array is used.
  po->v_Update();
  return po;
}

// CT_Array positions start at 1 and include the count itself, hence the loop bounds.
Features so_Table(const CT_Array<unsigned>& o)
{
  Features an;
  for (unsigned n = 1; n <= o.n_GetCount(); ++n)
    an.push_back(o.o_GetAt(n));
  return an;
}
}  // namespace

TEST(MatrixEncoder, SortAndUniqueKey)
{
  struct st_Case
  {
    Features an_In;
    Features an_Out;
  };
  // The key must come out ascending by unsigned value with repeats dropped: 7, 3, 7, 1 becomes 1,
  // 3, 7. The last case has values with the top bit set; a signed compare would put 0x80000001
  // before 2.
  const st_Case ao_Cases[] = {
    {{7, 3, 7, 1}, {1, 3, 7}},
    {{9}, {9}},
    {{}, {}},
    {{5, 5, 5}, {5}},
    {{0x80000001u, 2, 0xFFFFFFFFu, 2}, {2, 0x80000001u, 0xFFFFFFFFu}},
  };
  for (const st_Case& o : ao_Cases)
  {
    Features an = o.an_In;
    // Works in place and returns the new length. What lies behind that length is leftover, so the
    // vector is cut before the compare.
    an.resize(CT_MatrixEncoder::sn_SortAndUniqueKey(an.data(), static_cast<unsigned>(an.size())));
    EXPECT_EQ(an, o.an_Out);
  }
  // One value, even with more behind it, is left where it stands.
  unsigned an_Two[2] = {8, 1};
  EXPECT_EQ(CT_MatrixEncoder::sn_SortAndUniqueKey(an_Two, 1), 1u);
  EXPECT_EQ(an_Two[1], 1u);
  // The comparator ranks the larger value first, the reverse of the ascending key above.
  // 0xFFFFFFFF against 0 has to be negative: taken as signed, or by subtracting in 32 bits, it
  // would come out with the wrong sign.
  EXPECT_GT(CT_MatrixEncoder::si_CompareN(1, 2), 0);
  EXPECT_LT(CT_MatrixEncoder::si_CompareN(0xFFFFFFFFu, 0), 0);
  EXPECT_EQ(CT_MatrixEncoder::si_CompareN(4, 4), 0);
}

TEST(MatrixEncoder, KeyFormsAndBaseSlots)
{
  CT_JapaneseMatrixEncoder o_Japanese;
  const CT_UString o_Text(u"\u3044\u3042\u3044\u3042");
  // In this text U+3044 counts as 31 and U+3042 as 29. The first character stands alone as 31,
  // each neighbouring pair gives 202 * first + second, and the last character closes with 202 * 29
  // + 0.
  EXPECT_EQ(so_Key(&o_Japanese, o_Text, 0), (Features{31, 202 * 31 + 29, 202 * 29 + 31, 202 * 31 + 29, 202 * 29}))
    << "sortUnique 0 gives the raw list";
  // The same list sorted: 202 * 31 + 29 = 6291 occurs twice in the raw form and is kept once, so
  // five values become four.
  EXPECT_EQ(so_Key(&o_Japanese, o_Text, 1), (Features{31, 5858, 5889, 6291}));

  // The token form encodes the surface text.
  const auto po_Tokens = spo_Tokens({{u"\u3044\u3042", CT_Token::es_Word}, {u"\u3044\u3042", CT_Token::es_Word}});
  Features an(16);
  an.resize(o_Japanese.vn_ComputeKey(po_Tokens.get(), an.data(), 16, CT_MatrixEncoder::sn_NoLimit, 1));
  // 5889, the pair U+3042 U+3044 found in the unbroken text above, is absent, so no pair spans the
  // two tokens. Both tokens are equal, so their repeated values merge.
  EXPECT_EQ(an, (Features{31, 5858, 6291})) << "the separating space closes no run";
  // The cast chooses the token overload; a bare nullptr would fit the string form as well.
  EXPECT_EQ(o_Japanese.vn_ComputeKey(static_cast<const CT_TokenArray*>(nullptr), an.data(), 16, 0, 1), 0u);
  EXPECT_EQ(o_Japanese.vn_ComputeKey(&o_Text, an.data(), 0, CT_MatrixEncoder::sn_NoLimit, 1), 0u);

  // The base encodes nothing and has no files, tools or recycle count.
  CT_MatrixEncoder o_Base;
  EXPECT_EQ(so_Key(&o_Base, o_Text, 1), Features{});
  EXPECT_EQ(o_Base.vn_GetUsedFeatures(), 0u);
  o_Base.vv_SetRecycled(5);
  EXPECT_EQ(o_Base.vn_GetRecycled(), 0u);
  // New features are allowed from construction on, and unlike the recycle count the base does keep
  // this setting.
  EXPECT_TRUE(o_Base.b_GetNewFeaturesAllowed());
  o_Base.v_SetNewFeaturesAllowed(0);
  EXPECT_FALSE(o_Base.b_GetNewFeaturesAllowed());
}

// Each case checks two results: the return value, a threshold taken from the scores of the target
// positions, and the table, the 1-based target positions that reach both that threshold and the
// minimum. With scores 120, 110, 0 and two source tokens the threshold is 110, so positions 1 and
// 2 are listed. A minimum of 115 drops position 2 from the table but leaves the returned 110 as it
// is.
TEST(MatrixEncoder, DefaultMatchTable)
{
  using Tok = std::vector<std::pair<std::u16string, CT_Token::et_Type>>;
  const auto W = CT_Token::es_Word;
  const auto P = CT_Token::es_Punct;
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Japanese;
    Tok ao_Source;
    Tok ao_Target;
    unsigned n_Minimum;
    Features an_Table;
    unsigned n_Result;
  };
  const st_Case ao_Cases[] = {
    {"two sources match the first two targets swapped: 120, 110, 0; the 2nd highest is 110",
     false,
     {{u"a", P}, {u"b", P}},
     {{u"b", P}, {u"a", P}, {u"c", P}},
     0,
     {1, 2},
     110},
    {"the minimum keeps the first position only",
     false,
     {{u"a", P}, {u"b", P}},
     {{u"b", P}, {u"a", P}, {u"c", P}},
     115,
     {1},
     110},
    {"equal words score their similarity",
     false,
     {{u"Haus", W}, {u"alt", W}},
     {{u"Haus", W}, {u"alt", W}},
     0,
     {1, 2},
     110},
    {"an isolated match loses 10", false, {{u"x", P}}, {{u"y", P}, {u"x", P}, {u"z", P}}, 0, {2}, 90},
    {"nothing matches: threshold 0, every position at minimum 0",
     false,
     {{u"x", P}},
     {{u"y", P}, {u"z", P}},
     0,
     {1, 2},
     0},
    {"nothing matches, minimum 1", false, {{u"x", P}}, {{u"y", P}, {u"z", P}}, 1, {}, 0},
    {"an empty source", false, {}, {{u"y", P}}, 0, {}, 0},
    {"an empty target", false, {{u"y", P}}, {}, 0, {}, 0},
    {"the Chinese encoder compares exactly", false, {{u"ABC", P}}, {{u"abc", P}}, 1, {}, 0},
    {"the Japanese encoder compares case-blind", true, {{u"ABC", P}}, {{u"abc", P}}, 1, {1}, 90},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_JapaneseMatrixEncoder o_Japanese;
    CT_ChineseMatrixEncoder o_Chinese;
    // The two encoder classes are siblings, so the conditional needs one side cast to the base to
    // find a common pointer type.
    CT_MatrixEncoder* pco_Encoder = o.b_Japanese ? static_cast<CT_MatrixEncoder*>(&o_Japanese) : &o_Chinese;
    const auto po_Source = spo_Tokens(o.ao_Source);
    const auto po_Target = spo_Tokens(o.ao_Target);
    CT_Array<unsigned> o_Table;
    o_Table.v_Insert(99);  // emptied first
    EXPECT_EQ(pco_Encoder->vn_MakeMatchTable(&o_Table, o.n_Minimum, po_Source.get(), po_Target.get()), o.n_Result)
      << o.qccz_Name;
    EXPECT_EQ(so_Table(o_Table), o.an_Table) << o.qccz_Name;
  }
}

// The factory against the resource file built from data/lingua.
class MatrixEncoderFactory : public FileTestFolder
{
protected:
  // The resource path is static state that outlives the test and may point into the test folder,
  // so it is reset before the folder goes. Recorded message boxes are cleared so that the next
  // test does not see them.
  void TearDown() override
  {
    M::sv_UseResourceFile(nullptr);
    CT_MessageBox::sv_ClearRecords();
    FileTestFolder::TearDown();
  }

  // Takes ownership of the factory's encoder. The result is null when the factory gives none, and
  // the error is left pending for the caller to check. Plain numbers allow sublanguages without a
  // named constant, such as 77.
  static std::unique_ptr<CT_MatrixEncoder> spo_Make(unsigned n_Primary, unsigned n_Sub)
  {
    return std::unique_ptr<CT_MatrixEncoder>(CT_MatrixEncoder::spco_CreateCompatibleEncoder(
      static_cast<CT_Language::et_Primary>(n_Primary), static_cast<CT_Language::et_Sub>(n_Sub)));
  }
  // The character bigrams of the word n-gram encoder's alphabet; its words
  // need a word list, and every feature of the encoder lies below the
  // bigrams' count + 10 + the list's words.
  static Features so_Bigrams(CT_MatrixEncoder* pco_Encoder, const CT_CString& o_Text)
  {
    // Null or another encoder type gives an empty list, so a wrong encoder shows up as a failed
    // compare and not as a crash.
    auto* pco_NGram = dynamic_cast<CT_NGramMatrixEncoder*>(pco_Encoder);
    if (!pco_NGram)
      return {};
    CT_MatrixCharSet o_Set = *pco_NGram->pcco_GetCharSet();
    Features an(512);
    an.resize(o_Set.n_Encode(o_Text.qccz_GetString(), an.data(), 512, 0, 0, 0));
    return an;
  }
};

TEST_F(MatrixEncoderFactory, EncoderPerLanguage)
{
  struct st_Case
  {
    unsigned n_Primary;
    unsigned n_Sub;
    const CT_Type* pcco_Type;
  };
  // The primary language decides: for Japanese, sublanguages 0, 1 and even 77 give the same
  // encoder.
  const st_Case ao_Cases[] = {
    {0x04, 1, CT_ChineseMatrixEncoder::spcco_GetType()},    {0x04, 2, CT_ChineseMatrixEncoder::spcco_GetType()},
    {0x11, 0, CT_JapaneseMatrixEncoder::spcco_GetType()},   {0x11, 1, CT_JapaneseMatrixEncoder::spcco_GetType()},
    {0x11, 77, CT_JapaneseMatrixEncoder::spcco_GetType()},  {0x12, 1, CT_KoreanMatrixEncoder::spcco_GetType()},
    {0x1E, 1, CT_ThaiMatrixEncoder::spcco_GetType()},       {0x07, 1, CT_WordNGramMatrixEncoder::spcco_GetType()},
    {0x09, 28, CT_WordNGramMatrixEncoder::spcco_GetType()},
  };
  for (const st_Case& o : ao_Cases)
  {
    const auto po = spo_Make(o.n_Primary, o.n_Sub);
    ASSERT_NE(po, nullptr) << o.n_Primary;
    // Compares the exact type, so a class derived from the expected one would fail; the next check
    // only asks for the common base.
    EXPECT_EQ(po->vpcco_GetType(), o.pcco_Type) << o.n_Primary << "/" << o.n_Sub;
    EXPECT_NE(po->vpv_IsKindOf(CT_MatrixEncoder::spcco_GetType()), nullptr);
  }
  EXPECT_FALSE(sb_Pending());
}

// English and Russian get their code page's alphabet: digits, then Latin,
// then (1251) Cyrillic letters are the symbols, numbered by byte value;
// both cases, and in 1252 accented letters, fold to one symbol.
TEST_F(MatrixEncoderFactory, AlphabetsOfTheResourceFile)
{
  struct st_Case
  {
    unsigned n_Primary;
    const char16_t* qcuz_Text;
    unsigned n_CodePage;
    // A pair is first * b + second, so "Ab" in English is 11 * 37 + 12 = 419. In "ab12" no pair
    // joins the letter to the digit. In "a-b!c" the hyphen is passed over and a still pairs with
    // b, while the exclamation mark keeps b and c apart.
    Features an_Expected;
    unsigned n_Used;
  };
  // English: '0'..'9' 1..10, 'a'..'z' 11..36, b = 37. Russian adds
  // а..я 37..68, b = 69.
  const st_Case ao_Cases[] = {
    {0x09, u"Ab", 1252, {11 * 37 + 12}, 37 * 37},
    {0x09, u"\u00C4B", 1252, {11 * 37 + 12}, 37 * 37},
    {0x09, u"ab12", 1252, {11 * 37 + 12, 2 * 37 + 3}, 37 * 37},
    {0x09, u"a-b!c", 1252, {11 * 37 + 12}, 37 * 37},
    {0x19, u"\u0414\u0430", 1251, {41 * 69 + 37}, 69 * 69},
    {0x19, u"\u0401\u0436", 1251, {42 * 69 + 43}, 69 * 69},
    {0x19, u"Ab", 1251, {11 * 69 + 12}, 69 * 69},
  };
  for (const st_Case& o : ao_Cases)
  {
    const auto po = spo_Make(o.n_Primary, 1);
    ASSERT_NE(po, nullptr);
    // Symbols are numbered by byte, so the text must first be converted to the code page of its
    // language.
    const CT_CString o_Text(o.qcuz_Text, CT_String::sn_ToEnd, o.n_CodePage);
    EXPECT_EQ(so_Bigrams(po.get(), o_Text), o.an_Expected) << o.n_Primary;
    // English: 37 * 37 + 10 = 1379, with no list words added.
    EXPECT_EQ(po->vn_GetUsedFeatures(), o.n_Used + 10);
  }
  EXPECT_FALSE(sb_Pending());
}

// Code pages whose alphabet the resource file lacks (1250, 1253, 1254)
// get exactly the built-in mapping, whatever the bytes.
TEST_F(MatrixEncoderFactory, LanguagesWithoutAnAlphabetGetTheBuiltInMapping)
{
  std::string o_AllBytes;
  // Byte 0 is left out because it ends a C string, and so_Bigrams passes the text as a bare
  // character pointer.
  for (unsigned n = 1; n < 256; ++n)
    o_AllBytes += static_cast<char>(n);
  const CT_CString o_Every(o_AllBytes, 1250);
  const CT_CString o_Words(std::string_view("Zazolc gesla jazn \xB9\xE6\xEA\xB3 ABC 1234 ..."), 1250);
  CT_NGramMatrixEncoder o_BuiltIn(2, 0, 0);
  o_BuiltIn.v_SetMapping(nullptr);
  // Unsorted, since so_Bigrams also returns the raw list and the two are compared in order.
  const Features an_Every = so_Key(&o_BuiltIn, o_Every, 0);
  const Features an_Words = so_Key(&o_BuiltIn, o_Words, 0);
  // so_Bigrams returns an empty list for a wrong encoder, which would equal an empty reference and
  // let the loop pass without testing anything.
  ASSERT_FALSE(an_Every.empty());

  for (unsigned n_Primary : {0x15u /* Polish */, 0x05u /* Czech */, 0x08u /* Greek */, 0x1Fu /* Turkish */})
  {
    const auto po = spo_Make(n_Primary, 1);
    ASSERT_NE(po, nullptr) << n_Primary;
    EXPECT_EQ(po->vpcco_GetType(), CT_WordNGramMatrixEncoder::spcco_GetType());
    EXPECT_EQ(so_Bigrams(po.get(), o_Every), an_Every) << n_Primary;
    EXPECT_EQ(so_Bigrams(po.get(), o_Words), an_Words) << n_Primary;
    EXPECT_EQ(po->vn_GetUsedFeatures(), 1024u + 10);
  }
  EXPECT_FALSE(sb_Pending());
}

// Without the resource file the language has no tools: null, with the
// linguistic library's error pending.
TEST_F(MatrixEncoderFactory, MissingResourceFileGivesNoEncoder)
{
  M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  EXPECT_EQ(spo_Make(0x07, 1), nullptr);
  EXPECT_TRUE(sb_Pending());
  EXPECT_EQ(sn_Code(), 2u);
  // The error stays pending until cleared and would otherwise fail the last check of this test.
  sv_Clear();

  // The script encoders need no file.
  EXPECT_NE(spo_Make(0x11, 1), nullptr);
  EXPECT_FALSE(sb_Pending());
}

// The resource file stays open once read: removed from disk under a held
// tool set, it still gives the language's alphabet, without an error.
TEST_F(MatrixEncoderFactory, AlphabetOfAFileRemovedUnderAHeldSetIsStillRead)
{
  // A private copy, so that the removal below does not touch the built file other tests use.
  std::filesystem::copy_file(M::so_GetDefaultPath(), o_Path("MORVEX32.LRC"));
  M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  M* pco_Manager = M::spco_GetLinguisticToolsManager();
  // Hired while the copy still exists, so the file has been read before it is removed.
  CT_LinguisticTools* pco_Held = pco_Manager->pco_Hire(CT_Language::eo_English, CT_Language::eo_SubDefault);
  ASSERT_FALSE(sb_Pending());
  std::filesystem::remove(o_Path("MORVEX32.LRC"));

  const auto po = spo_Make(0x09, 1);
  // Released only after the encoder is made, since the set must be held during the call, but
  // before the ASSERT, which returns early on failure and would leave the set hired.
  pco_Manager->v_Fire(pco_Held);
  ASSERT_NE(po, nullptr);
  EXPECT_FALSE(sb_Pending());
  // 1379 shows that the alphabet came from the file; the built-in mapping would give 1024 + 10.
  EXPECT_EQ(po->vn_GetUsedFeatures(), 37u * 37 + 10);
  EXPECT_EQ(so_Bigrams(po.get(), CT_CString("Ab")), Features{11 * 37 + 12});
}
