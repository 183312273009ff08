/*
 * Tests two reservation windows for a shared instant, in exact milliseconds.
 */
#include "data/db/table_rules/reservation_window.h"

#include "core/money/checked_math.h"
#include "data/db/converters.h"

namespace tarlex {

bool reservationWindowsOverlap(const QDateTime& startA, int64_t minutesA, const QDateTime& startB, int64_t minutesB)
{
    if (minutesA <= 0 || minutesB <= 0)
        return false;
    // Exact in 128 bits: minutes as milliseconds cannot overflow there.
    const Int128 a = msOf(startA);
    const Int128 b = msOf(startB);
    const Int128 endA = a + static_cast<Int128>(minutesA) * 60000;
    const Int128 endB = b + static_cast<Int128>(minutesB) * 60000;
    // The strict comparisons let windows touch: 18:00 plus 90 minutes ends at 19:30, and one
    // starting at 19:30 does not overlap it.
    return a < endB && b < endA;
}

} // namespace tarlex
