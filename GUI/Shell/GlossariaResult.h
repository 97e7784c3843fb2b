// The term recognition server's result byte array: reading and making.
//
// Layout (little-endian, packed):
//   u32 request number (0: the answer to a synchronous request);
//   u16 term count T; when T is 0, u32 error number (nonzero: the server
//   failed with it);
//   T terms, each: u16 occurrence count K and K pairs of u16 (start,
//   length) in UTF-16 units of the segment; the term text, 8-bit,
//   NUL-terminated; u16 entry count E and E entries, each a u16 number and
//   the entry text, 8-bit, NUL-terminated.
//
// The array comes from another process: sb_ParseTermResult checks every
// count, pair and text against the array's length before reading it and
// refuses an array that is short, has a text without its terminator, or
// holds bytes past its end. Texts stay 8-bit here (the link converts them
// with its code page). Thread-safe, no errors set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct st_TermResultEntry
{
  uint16_t n_Number = 0;
  std::string o_Text;
};

struct st_TermResultTerm
{
  std::vector<uint16_t> an_Occurrences;  // start and length, in pairs
  std::string o_Text;
  std::vector<st_TermResultEntry> aso_Entries;
};

struct st_TermResult
{
  uint32_t n_Request = 0;
  uint32_t n_Error = 0;  // only with no terms
  std::vector<st_TermResultTerm> aso_Terms;
};

// False for a malformed array; *pso_Result is then unspecified.
bool sb_ParseTermResult(std::span<const uint8_t> o_Bytes, st_TermResult* pso_Result);
// The array of a result (texts must hold no NUL; counts are cut to 16 bits
// by the caller's care: at most 65535 of each).
std::vector<uint8_t> so_MakeTermResult(const st_TermResult& so_Result);
