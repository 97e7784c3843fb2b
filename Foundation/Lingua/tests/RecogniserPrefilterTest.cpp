// The prefilter's index of a text: where the next item of each kind lies,
// from every item, against a plain scan; runs across words of 64 items and
// across the summary's words of 4,096 are crossed.
#include "Foundation/Lingua/Tokenizer/RecogniserPrefilterInt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
bool sb_Other(char16_t u)
{
  return u >= CT_RecogniserPrefilter::sn_Known ||
         !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'));
}
bool sb_Digit(char16_t u)
{
  return u >= CT_RecogniserPrefilter::sn_Known || (u >= u'0' && u <= u'9');
}
bool sb_Known(char16_t u)
{
  return u < CT_RecogniserPrefilter::sn_Known;
}
}  // namespace

TEST(RecogniserPrefilter, IndexFindsTheNextItemOfEachKind)
{
  constexpr unsigned n_Word = 64;
  constexpr unsigned n_Summary = 64 * 64;
  const struct
  {
    const char* qccz_Name;
    std::u16string o_Text;
  } aso_Cases[] = {
    {"short mixed", u"ab 12,c\u0416d"},
    {"empty", u""},
    {"a sign at the last item of a word", std::u16string(n_Word - 2, u'a') + u"-b"},
    {"a digit at the first item of a word", std::u16string(n_Word - 1, u'a') + u"1"},
    {"letters across summary words, then a digit", std::u16string(2 * n_Summary + 7, u'a') + u"1"},
    {"letters one short of a summary word, then a sign", std::u16string(n_Summary - 2, u'a') + u"-x"},
    {"letters to the end", std::u16string(n_Summary + 3, u'b')},
    {"Cyrillic across a summary word, then Latin", std::u16string(n_Summary + 2, u'\u0416') + u"a"},
  };
  CT_RecogniserPrefilter::st_Index so_Index;
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    // Items from 1, the 0 after the last, as the tokenizer lays them out.
    std::u16string o_Items = u'\0' + so.o_Text + u'\0';
    const unsigned n_Last = static_cast<unsigned>(so.o_Text.size());
    CT_RecogniserPrefilter::sv_Index(o_Items.data(), n_Last, &so_Index);
    const CT_RecogniserPrefilter::st_Text so_Text{o_Items.data(), &so_Index};
    unsigned an_Expected[3] = {n_Last + 1, n_Last + 1, n_Last + 1};
    for (unsigned n = n_Last + 1; n-- > 0;)
    {
      const char16_t u = o_Items[n];
      if (sb_Other(u))
        an_Expected[0] = n;
      if (sb_Digit(u))
        an_Expected[1] = n;
      if (sb_Known(u))
        an_Expected[2] = n;
      ASSERT_EQ(so_Text.n_NextOther(n), an_Expected[0]) << n;
      ASSERT_EQ(so_Text.n_NextDigit(n), an_Expected[1]) << n;
      ASSERT_EQ(so_Text.n_NextKnown(n), an_Expected[2]) << n;
    }
  }
}
