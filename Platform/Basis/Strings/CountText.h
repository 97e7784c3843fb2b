// A count and its noun in agreement, for the English texts the tools and
// logs write themselves: "0 segments", "1 segment", "2 segments". A text
// whose wording a resource fixes keeps it. The plural is the singular with
// "s" unless given ("query", "queries").
// Thread-safe: no state.
#pragma once

#include <cstdint>
#include <string>

// The noun as the count n wants it: qccz_One for 1, else the plural.
inline std::string so_CountNoun(uint64_t n, const char* qccz_One, const char* qccz_Many = nullptr)
{
  if (n == 1)
    return qccz_One;
  return qccz_Many != nullptr ? std::string(qccz_Many) : std::string(qccz_One) + "s";
}

// The count and its noun: "1 segment", "2 segments".
inline std::string so_Counted(uint64_t n, const char* qccz_One, const char* qccz_Many = nullptr)
{
  return std::to_string(n) + " " + so_CountNoun(n, qccz_One, qccz_Many);
}
