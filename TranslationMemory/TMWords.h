// Lists of words in one text, as the TM stores project passwords (LF
// between the passwords of one entry) and as the shell gives penalty users
// (';' between names): the words between separators, up to the first empty
// one ("a;b;" gives "a" and "b"; ";a" gives nothing).
#pragma once

#include <string_view>

// Calls f(word) for each word in order until f answers true or a word is
// empty; whether f answered true.
template <class F>
bool sb_ForEachWord(std::u16string_view o_Text, char16_t u_Separator, F f)
{
  for (size_t n_From = 0; n_From < o_Text.size();)
  {
    size_t n_End = o_Text.find(u_Separator, n_From);
    if (n_End == std::u16string_view::npos)
      n_End = o_Text.size();
    if (n_End == n_From)
      return false;
    if (f(o_Text.substr(n_From, n_End - n_From)))
      return true;
    n_From = n_End + 1;
  }
  return false;
}
