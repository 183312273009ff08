// Expiry dates as people type them, and as lots store them (synced and imported).
// Input: one byte choosing today, then the text.

#include "fuzz_target.h"

#include "core/stock/fefo.h"

#include <array>

using namespace tarlex;

TARLEX_FUZZ_TARGET(expiry_input)
{
    static const std::array<QString, 4> days { QStringLiteral("2026-02-28"), QStringLiteral("2024-02-29"),
        QStringLiteral("2025-12-31"), QStringLiteral("2000-01-01") };
    fuzz::Input in(data, size);
    const QString& today = days[in.byte() % days.size()];
    const QString typed = fuzz::text(in.rest());

    const ExpiryParse parsed = parseExpiryInput(typed, today);
    if (parsed.status != QLatin1String("ok") && parsed.status != QLatin1String("empty")
        && parsed.status != QLatin1String("invalid"))
        fuzz::fail("expiry_input", QStringLiteral("status %1").arg(parsed.status));
    if ((parsed.status == QLatin1String("ok")) != parsed.day.has_value())
        fuzz::fail(
            "expiry_input", QStringLiteral("status %1 with day %2").arg(parsed.status, parsed.day.value_or(QString())));
    if (parsed.day) {
        // The day it gives is a stored expiry every other rule can read.
        const auto days = daysUntilExpiry(parsed.day, today);
        if (!days)
            fuzz::fail("expiry_input", QStringLiteral("day %1 is not readable back").arg(*parsed.day));
        if (parsed.past != (*days < 0))
            fuzz::fail("expiry_input",
                QStringLiteral("day %1: past %2, %3 days").arg(*parsed.day).arg(parsed.past).arg(*days));
    }

    (void)daysUntilExpiry(typed, today);
    (void)isExpired(typed, today);
    Lot lot;
    lot.id = QStringLiteral("lot");
    lot.expiryDate = typed;
    lot.quantity = 1.0;
    lot.receivedAt = QStringLiteral("2026-01-01T10:00:00Z");
    (void)expiryReport({ lot }, today);
    (void)sortFefo({ lot, lot });
}
