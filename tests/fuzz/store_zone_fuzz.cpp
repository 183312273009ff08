// The store's zone setting (synced from the back office) and the arithmetic over an
// instant in it. Input: eight bytes of epoch milliseconds, the setting up to a newline,
// then a day key.

#include "fuzz_target.h"

#include "core/errors.h"
#include "core/format/datetime.h"
#include "core/format/timezone.h"

using namespace tarlex;

TARLEX_FUZZ_TARGET(store_zone)
{
    fuzz::Input in(data, size);
    const int64_t instant = in.int64();
    const ZoneSetting setting = fuzz::text(in.line());
    const QString dayKey = fuzz::text(in.rest());

    (void)StoreZone::tryParse(setting);
    const auto zone = StoreZone::resolve(setting);
    if (!zone)
        fuzz::fail("store_zone", QStringLiteral("resolve gave no zone"));
    const int offset = zone->offsetMinutesAt(instant);
    // An offset setting takes up to 14 hours and 59 minutes either way (real zones stop at
    // 14 hours, but the setting's form allows the minutes); the named zones lie within that.
    if (offset < -(14 * 60 + 59) || offset > 14 * 60 + 59)
        fuzz::fail("store_zone", QStringLiteral("%1 at %2: offset %3").arg(zone->name()).arg(instant).arg(offset));

    (void)storeDayKey(instant, setting);
    (void)storeLocalParts(instant, setting);
    try {
        const int64_t start = startOfStoreDayMs(dayKey, setting);
        const int64_t end = endOfStoreDayMs(dayKey, setting);
        if (end <= start)
            fuzz::fail("store_zone",
                QStringLiteral("day %1 ends at %2, before it starts at %3").arg(dayKey).arg(end).arg(start));
        (void)storeLocalToInstant(dayKey, QStringLiteral("12:30"), setting);
    } catch (const FormatException&) {
        // A part of the day key that is not an integer.
    } catch (const RangeError&) {
        // A day key of fewer than three parts.
    }
}
