// The value of one hexadecimal digit: 0-9, a-f and A-F give 0 to 15, any
// other character -1. Takes any character type (bytes, UTF-16 units, or an
// int from a reader that returns -1 at the end). Pure, constexpr; nothing
// fails.
#pragma once

template <class t_Char>
constexpr int i_HexDigit(t_Char c)
{
  if (c >= t_Char('0') && c <= t_Char('9'))
    return static_cast<int>(c - t_Char('0'));
  if (c >= t_Char('a') && c <= t_Char('f'))
    return static_cast<int>(c - t_Char('a')) + 10;
  if (c >= t_Char('A') && c <= t_Char('F'))
    return static_cast<int>(c - t_Char('A')) + 10;
  return -1;
}
