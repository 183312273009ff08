/*
 * Judges by key times, and in one case by the characters too, whether buffered keys came from a
 * scanner and where the scan starts. No state is kept here: the caller passes the times in key
 * order.
 */
#include "core/pos/scan_rhythm.h"

#include "core/pos/barcode_digits.h"

#include <algorithm>

namespace tarlex {

namespace {

using RhythmTime = ScanRhythm::Time;

// The keys from `from` on came with a mean interval of at most 1.5 × gap.
bool meanIntervalFits(const std::vector<RhythmTime>& times, size_t from, RhythmTime gap)
{
    const auto keys = static_cast<int64_t>(times.size() - from);
    // Doubling both sides avoids fractions, and n keys have n − 1 intervals. With a gap of 20 ms,
    // five keys may span 120 ms: 2 × 120 = 3 × 20 × 4.
    return 2 * (times.back() - times[from]).count() <= 3 * gap.count() * (keys - 1);
}

} // namespace

ScanRhythm::Time ScanRhythm::restartGap(Time gap)
{
    return std::max<Time>(10 * gap, std::chrono::milliseconds(400));
}

bool ScanRhythm::restarts(std::optional<Time> previous, Time time, Time gap)
{
    return !previous || time < *previous || time - *previous > restartGap(gap);
}

bool ScanRhythm::endInTime(Time last, Time time, Time gap)
{
    return time >= last && time - last <= restartGap(gap);
}

std::optional<int> ScanRhythm::scanStart(const std::vector<Time>& times, const QStringList& chars, Time gap)
{
    return scanStart(times, QStringView(chars.join(QString())), gap);
}

std::optional<int> ScanRhythm::scanStart(const std::vector<Time>& times, QStringView chars, Time gap)
{
    const size_t n = times.size();
    if (n < 4)
        return std::nullopt;
    std::optional<size_t> pause; // the last long pause lies between keys *pause and *pause + 1
    for (size_t i = 0; i + 1 < n; ++i) {
        if (times[i + 1] - times[i] > 3 * gap)
            pause = i;
    }
    if (!pause)
        return meanIntervalFits(times, 0, gap) ? std::optional<int>(0) : std::nullopt;
    // A pause after the first or second key would cut leading digits off; the check digit confirms
    // that they belong to the code.
    if (*pause < 2 && meanIntervalFits(times, 0, gap) && isRetailCode(chars.toString()))
        return 0;
    const size_t start = *pause + 1;
    if (n - start >= 4 && meanIntervalFits(times, start, gap))
        return static_cast<int>(start);
    return std::nullopt;
}

} // namespace tarlex
