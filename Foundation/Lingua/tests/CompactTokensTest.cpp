// A compact token array against a plain one: the same tokens come out of
// both after the same edits (what the tokenizer and its callers do to an
// array: change a token asked for, melt two, take one out, put one in,
// read far ahead and back), whatever is held as an entry or as an object.
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/tests/TokenTestSupport.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace
{
// The text of the arrays: words of one to four letters, one blank apart,
// and a few doubled blanks (a melt across them is no stretch of the text).
std::u16string so_MakeText(std::mt19937* po_Random, unsigned n_Words, std::vector<std::pair<uint32_t, uint32_t>>* pao)
{
  std::u16string o_Text;
  for (unsigned n = 0; n < n_Words; ++n)
  {
    if (n > 0)
      o_Text += (*po_Random)() % 16 == 0 ? u"  " : u" ";
    const uint32_t n_From = static_cast<uint32_t>(o_Text.size());
    const unsigned n_Length = 1 + (*po_Random)() % 4;
    for (unsigned k = 0; k < n_Length; ++k)
      o_Text += static_cast<char16_t>(u'a' + (*po_Random)() % 26);
    pao->emplace_back(n_From, static_cast<uint32_t>(o_Text.size() - 1));
  }
  return o_Text;
}

// A token of the text's stretch, with offsets as the tokenizer gives them.
CT_Token* spco_Stretch(const std::u16string& o_Text, uint32_t n_From, uint32_t n_Into)
{
  auto* pco = new CT_Token(std::u16string_view(o_Text).substr(n_From, n_Into - n_From + 1));
  pco->v_SetIndexes(n_From, n_Into);
  pco->v_SetType(CT_Token::es_Undefined);
  pco->v_SetTokenizationMethod(CT_Token::es_FallBack);
  return pco;
}

std::string so_Describe(const CT_TokenArray& o)
{
  std::string o_Out;
  sv_DescribeTokens(&o, "", &o_Out);
  return o_Out;
}
}  // namespace

TEST(CompactTokens, EditsGiveWhatAPlainArrayGives)
{
  for (unsigned n_Seed = 1; n_Seed <= 6; ++n_Seed)
  {
    SCOPED_TRACE(n_Seed);
    std::mt19937 o_Random(n_Seed);
    std::vector<std::pair<uint32_t, uint32_t>> ao_Words;
    const std::u16string o_Text = so_MakeText(&o_Random, 400, &ao_Words);
    const CT_UString o_String(o_Text);
    CT_TokenArray o_Plain;
    CT_TokenArray o_Compact;
    o_Plain.v_ShareText(&o_String);
    o_Compact.v_ShareText(&o_String);
    o_Compact.v_StartCompact(0, nullptr);
    ASSERT_TRUE(o_Compact.b_IsCompact());
    for (const auto& [n_From, n_Into] : ao_Words)
    {
      o_Plain.v_Take(spco_Stretch(o_Text, n_From, n_Into));
      o_Compact.v_Take(spco_Stretch(o_Text, n_From, n_Into));
    }
    const CT_UString o_Class(u"cls");
    for (unsigned n_Step = 0; n_Step < 600; ++n_Step)
    {
      const unsigned n_Count = o_Plain.n_GetCount();
      ASSERT_EQ(o_Compact.n_GetCount(), n_Count);
      const unsigned n = 1 + o_Random() % n_Count;
      const unsigned n_Kind = o_Random() % 8;
      SCOPED_TRACE("step " + std::to_string(n_Step) + " kind " + std::to_string(n_Kind) + " at " + std::to_string(n));
      for (CT_TokenArray* pco : {&o_Plain, &o_Compact})
      {
        auto* pco_Token = const_cast<CT_Token*>(pco->pcco_GetAt(n));
        switch (n_Kind)
        {
        case 0:  // classified, sometimes with a class name of its own
        case 1:
          pco_Token->v_SetType(n_Step % 3 ? CT_Token::es_Word : CT_Token::es_UserDefined);
          pco_Token->v_SetUserType(n_Step % 3 ? 0 : 40 + n_Step % 5);
          pco_Token->v_SetClassificationMethod(CT_Token::es_ByClassifier);
          if (n_Step % 3 == 0)
            pco_Token->v_SetClass(&o_Class);
          break;
        case 2:
          pco->b_Melt(n);
          break;
        case 3:
          delete pco->pco_GiveAt(n);
          break;
        case 4:  // a grouped run of two, as the tokenizer groups
          if (n < n_Count)
          {
            auto* pco_Group = new CT_AggregateToken;
            pco->v_TakeAt(pco_Group, n);
            pco_Group->v_Take(pco->pco_GiveAt(n + 1));
            pco_Group->v_Take(pco->pco_GiveAt(n + 1));
            pco_Group->v_SetType(CT_Token::es_Date);
          }
          break;
        case 5:  // a token put back where it was: held as an entry again
        {
          CT_Token* pco_Out = pco->pco_GiveAt(n);
          pco->v_TakeAt(pco_Out, n);
          break;
        }
        case 6:  // its text changed: no stretch of the text any more
        {
          const CT_UString o_Other(u"zz");
          pco_Token->v_SetString(&o_Other);
          break;
        }
        default:  // positions made: no longer offsets
          pco_Token->vpcco_GetFrom();
          break;
        }
      }
      if (n_Step % 20 == 0)
      {
        ASSERT_EQ(so_Describe(o_Compact), so_Describe(o_Plain));
        ASSERT_TRUE(o_Compact.b_IsValid());
      }
    }
    // Read backwards (every slot taken in turn), then forwards again.
    std::string o_Backwards[2];
    for (int k = 0; k < 2; ++k)
      for (unsigned n = o_Plain.n_GetCount(); n >= 1; --n)
        o_Backwards[k] +=
          std::string(CT_CString(*(k ? o_Compact : o_Plain).pcco_GetAt(n)->vpcco_GetString(), 65001).o_GetText()) +
          "\n";
    EXPECT_EQ(o_Backwards[1], o_Backwards[0]);
    EXPECT_EQ(so_Describe(o_Compact), so_Describe(o_Plain));
    o_Plain.v_Update();
    o_Compact.v_Update();
    EXPECT_EQ(o_Compact.pcco_GetString()->o_GetText(), o_Plain.pcco_GetString()->o_GetText());
    EXPECT_EQ(o_Compact.n_SurfaceForms(), o_Plain.n_SurfaceForms());
  }
}

// Neighbours within a slot count of each other are all made at once: a
// scan that holds a run of tokens reads each of them as it was made.
TEST(CompactTokens, ARunOfNeighboursStaysMadeTogether)
{
  std::mt19937 o_Random(7);
  std::vector<std::pair<uint32_t, uint32_t>> ao_Words;
  const std::u16string o_Text = so_MakeText(&o_Random, 300, &ao_Words);
  const CT_UString o_String(o_Text);
  CT_TokenArray o_Compact;
  o_Compact.v_ShareText(&o_String);
  o_Compact.v_StartCompact(0, nullptr);
  for (const auto& [n_From, n_Into] : ao_Words)
    o_Compact.v_Take(spco_Stretch(o_Text, n_From, n_Into));
  std::vector<const CT_Token*> apcco;
  for (unsigned n = 100; n < 100 + 64; ++n)
    apcco.push_back(o_Compact.pcco_GetAt(n));
  for (unsigned n = 0; n < apcco.size(); ++n)
  {
    const auto [n_From, n_Into] = ao_Words[100 + n - 1];
    EXPECT_EQ(apcco[n]->vpcco_GetString()->o_GetText(),
              std::u16string_view(o_Text).substr(n_From, n_Into - n_From + 1));
    EXPECT_EQ(apcco[n], o_Compact.pcco_GetAt(100 + n));
  }
  // An array emptied is plain again.
  o_Compact.v_Set(u' ');
  EXPECT_FALSE(o_Compact.b_IsCompact());
  EXPECT_EQ(o_Compact.n_GetCount(), 0u);
}
