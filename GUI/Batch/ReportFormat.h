// The numbers of the batch reports (docs/batch-reports.md), as every tool
// writes them: counts right-aligned with "," between thousands whatever the
// user's locale, characters per word in hundredths shown with two
// decimals, and the CSV's characters per word without blanks or grouping.
// Worked in 64 bits: a job of more than about 42.9 million words would
// overflow a 32-bit product of a count and 100.
#pragma once

#include "GUI/Batch/Counter.h"

#include <cstdint>
#include <string>

namespace QuelixReport
{
// The value right-aligned to the width; with b_Hundredths it is shown with
// two decimals (523 reads "5.23").
std::string so_Number(uint64_t n_Value, unsigned n_Width, bool b_Hundredths = false);
// Characters × 100 / words of the block, truncated; 0 without words.
uint64_t sn_CharsPerWord(const st_LV_Counts& rso);
// The same as the CSV has it: "5.23", "0.00".
std::string so_CSVCharsPerWord(const st_LV_Counts& rso);
// "segments;words;placeables;" of the block.
std::string so_CSVBlock(const st_LV_Counts& rso);
}  // namespace QuelixReport
