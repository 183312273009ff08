#include "data/repositories/discount_repository.h"

#include "core/format/datetime.h"
#include "data/repositories/sale_checks.h"

namespace tarlex {

DiscountRepository::DiscountRepository(AppDatabase& database, AppClock* clock)
    : m_app(database)
    , m_ownClock(clock ? nullptr : std::make_unique<AppClock>())
    , m_clock(clock ? clock : m_ownClock.get())
{
}

// The same rules as the booking's own check inside createSale, so that what the till
// allows is what the booking accepts.
DiscountPolicy DiscountRepository::policyFor(const QString& memberId)
{
    return memberDiscountPolicy(m_app, memberId);
}

int64_t DiscountRepository::discountUsedToday(const QString& memberId)
{
    ZoneSetting zone;
    const auto stores = m_app.db().select(QStringLiteral("SELECT \"timezone\" FROM \"stores\" LIMIT 1"));
    if (!stores.empty()) {
        if (const auto* text = std::get_if<QString>(&stores.front().values().at(0)))
            zone = *text;
    }
    return discountedSalesOfStoreDay(m_app, zone, m_clock->nowMillis(), memberId);
}

DiscountVerdict DiscountRepository::check(int64_t discountMinor, int64_t subtotalMinor, const QString& memberId)
{
    const DiscountPolicy policy = policyFor(memberId);
    const int64_t used = discountMinor < 1 || !policy.maxPerDay ? 0 : discountUsedToday(memberId);
    return checkDiscount(discountMinor, policy, subtotalMinor, used);
}

} // namespace tarlex
