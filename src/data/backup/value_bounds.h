#pragma once

// The bounds of the values the program itself writes, against which every file read in from
// outside (a backup restored, a catalogue imported) is checked before anything of it is kept.

#include <cstdint>

namespace tarlex::backup {

// The largest amount, quantity or count the program writes: it carries every integer of its
// records exactly through JSON (2^53 - 1), far beyond what its inputs let a sale or a booking
// reach (prices up to 2^31 - 1, quantities of nine digits).
inline constexpr int64_t kLargestAmount = 9'007'199'254'740'991;
// The latest and earliest instant the program writes, in milliseconds: the range of the dates it
// reads and writes as ISO text.
inline constexpr int64_t kLargestTime = 8'640'000'000'000'000;

// Whether an amount lies within what the program writes, either side of zero.
constexpr bool withinWrittenAmounts(int64_t amount)
{
    return amount >= -kLargestAmount && amount <= kLargestAmount;
}

} // namespace tarlex::backup
