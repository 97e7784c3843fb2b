// The prefilter's index of a text: where the next item of each kind lies,
// from every item, against a plain scan; runs far longer than a distance
// the index keeps are crossed in steps.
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
bool sb_Digit(char16_t u) { return u >= CT_RecogniserPrefilter::sn_Known || (u >= u'0' && u <= u'9'); }
bool sb_Known(char16_t u) { return u < CT_RecogniserPrefilter::sn_Known; }
}  // namespace

TEST(RecogniserPrefilter, IndexFindsTheNextItemOfEachKind)
{
  constexpr unsigned n_Far = CT_RecogniserPrefilter::sn_Far;
  const struct
  {
    const char* qccz_Name;
    std::u16string o_Text;
  } aso_Cases[] = {
    {"short mixed", u"ab 12,c\u0416d"},
    {"empty", u""},
    {"letters a distance long, then a digit", std::u16string(n_Far, u'a') + u"1"},
    {"letters one short of it", std::u16string(n_Far - 1, u'a') + u"1"},
    {"letters past two distances, then a sign", std::u16string(2 * n_Far + 7, u'a') + u"-x"},
    {"letters to the end", std::u16string(n_Far + 3, u'b')},
    {"Cyrillic past a distance, then Latin", std::u16string(n_Far + 2, u'\u0416') + u"a"},
  };
  std::vector<CT_RecogniserPrefilter::st_Next> aso_Next;
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    // Items from 1, the 0 after the last, as the tokenizer lays them out.
    std::u16string o_Items = u'\0' + so.o_Text + u'\0';
    const unsigned n_Last = static_cast<unsigned>(so.o_Text.size());
    CT_RecogniserPrefilter::sv_Index(o_Items.data(), n_Last, &aso_Next);
    const CT_RecogniserPrefilter::st_Text so_Text{o_Items.data(), aso_Next.data()};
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
