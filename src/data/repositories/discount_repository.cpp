#include "data/repositories/discount_repository.h"

#include "core/format/datetime.h"
#include "data/db/table_access.h"
#include "data/repositories/report_repository.h"

namespace tarlex {

namespace {

// Orders are searched by creation time as well, at most this far before the day: a bill
// opened longer ago and settled today is not counted, which keeps the search on an index.
constexpr int64_t kCreationWindowMs = int64_t { 31 } * 24 * 60 * 60 * 1000;

} // namespace

DiscountRepository::DiscountRepository(AppDatabase& database, AppClock* clock)
    : m_app(database)
    , m_ownClock(clock ? nullptr : std::make_unique<AppClock>())
    , m_clock(clock ? clock : m_ownClock.get())
{
}

DiscountPolicy DiscountRepository::policyFor(const QString& memberId)
{
    const auto members = selectRows(m_app.db(), m_app.members(), QStringLiteral("WHERE \"user_id\" = ?"), { memberId });
    if (members.empty())
        return DiscountPolicy { .allowed = false, .maxPercentBp = 0, .maxPerDay = 0 };
    return effectiveDiscountPolicy(members.front().roleKey, members.front().discountPolicy);
}

int64_t DiscountRepository::discountUsedToday(const QString& memberId)
{
    Database& db = m_app.db();
    ZoneSetting zone;
    const auto stores = db.select(QStringLiteral("SELECT \"timezone\" FROM \"stores\" LIMIT 1"));
    if (!stores.empty()) {
        if (const auto* text = std::get_if<QString>(&stores.front().values().at(0)))
            zone = *text;
    }
    const QString day = storeDayKey(m_clock->nowMillis(), zone);
    const int64_t start = startOfStoreDayMs(day, zone);
    const int64_t end = endOfStoreDayMs(day, zone);
    // The sale time is the one of the reports, so that the cashier-and-sale-time index of
    // the repositories narrows the rows.
    static const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM \"orders\" WHERE \"cashier_id\" = ? AND \"created_at\" >= ? AND \"created_at\" < ?"
        " AND \"discount_minor\" > \"code_discount_minor\" AND \"voided_at\" IS NULL"
        " AND \"payment_status_key\" <> 'open' AND %1 >= ? AND %1 < ?")
                                   .arg(ReportRepository::soldAt(QStringLiteral("orders")));
    const auto rows = db.select(sql, { memberId, start - kCreationWindowMs, end, start, end });
    return std::get<int64_t>(rows.at(0).values().at(0));
}

DiscountVerdict DiscountRepository::check(int64_t discountMinor, int64_t subtotalMinor, const QString& memberId)
{
    const DiscountPolicy policy = policyFor(memberId);
    const int64_t used = discountMinor < 1 || !policy.maxPerDay ? 0 : discountUsedToday(memberId);
    return checkDiscount(discountMinor, policy, subtotalMinor, used);
}

} // namespace tarlex
