/*
 * Decides when the usage figures are owed, counts them from the database and hands out the waiting
 * activity items. A heartbeat asks for both, sends them and then calls delivered(), which alone
 * stamps the sending time and removes acknowledged items. Until that call nothing is marked, so a
 * failed heartbeat leaves the same figures and items to be sent again.
 */
#include "data/telemetry/device_telemetry.h"

#include "core/format/datetime.h"

namespace tarlex {

namespace {

constexpr int64_t kStatsEveryMs = 6LL * 60 * 60 * 1000;
constexpr int64_t kThirtyDaysMs = 30LL * 24 * 60 * 60 * 1000;

// A missing column, a NULL or a value that is no integer counts as 0.
int64_t integerOf(const SqlValue* value)
{
    if (!value)
        return 0;
    if (const auto* i = std::get_if<int64_t>(value))
        return *i;
    return 0;
}

} // namespace

std::optional<HeartbeatStats> collectUsageStats(AppDatabase& database, const QDateTime& now)
{
    Database& db = database.db();
    QString storeId;
    const std::vector<ResultRow> stores = db.select(QStringLiteral("SELECT id FROM stores LIMIT 1"));
    if (!stores.empty()) {
        if (const auto* id = std::get_if<QString>(&stores.front().values().front()))
            storeId = *id;
    }
    // Also reached when the store row's id is not text, since `storeId` is then still empty.
    if (storeId.isEmpty()) {
        const std::vector<ResultRow> kv = db.select(QStringLiteral("SELECT value FROM kv WHERE key = 'storeId'"));
        if (!kv.empty()) {
            if (const auto* id = std::get_if<QString>(&kv.front().values().front()))
                storeId = *id;
        }
    }
    if (storeId.isEmpty())
        return std::nullopt;
    const int64_t since = now.toMSecsSinceEpoch() - kThirtyDaysMs;
    // The outer SELECT has no FROM, so it gives one row even for an empty store, which is why
    // rows.front() may be used below. Deleted records and voided orders are not counted.
    const std::vector<ResultRow> rows = db.select(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM products WHERE store_id = ?1 AND deleted_at IS NULL) AS products,"
            " (SELECT COUNT(*) FROM categories WHERE store_id = ?1 AND deleted_at IS NULL) AS categories,"
            " (SELECT COUNT(*) FROM customers WHERE store_id = ?1 AND deleted_at IS NULL) AS customers,"
            " (SELECT COUNT(*) FROM orders WHERE store_id = ?1 AND voided_at IS NULL) AS orders_total,"
            " (SELECT COUNT(*) FROM orders WHERE store_id = ?1 AND voided_at IS NULL AND created_at >= ?2) AS orders_30d,"
            " (SELECT MAX(created_at) FROM orders WHERE store_id = ?1 AND voided_at IS NULL) AS last_order"),
        { storeId, since });
    HeartbeatStats stats;
    stats.storeId = storeId;
    const ResultRow& row = rows.front();
    // The numbers are the column positions in the SELECT above; change both together.
    stats.products = integerOf(row.find(u"products", 0));
    stats.categories = integerOf(row.find(u"categories", 1));
    stats.customers = integerOf(row.find(u"customers", 2));
    stats.ordersTotal = integerOf(row.find(u"orders_total", 3));
    stats.orders30d = integerOf(row.find(u"orders_30d", 4));
    // MAX over no orders is NULL. The time then stays unset, where integerOf() would turn it into
    // 0, the epoch.
    if (const SqlValue* last = row.find(u"last_order", 5); last && std::holds_alternative<int64_t>(*last))
        stats.lastOrderAt = instantFromMs(std::get<int64_t>(*last));
    return stats;
}

DeviceTelemetry::DeviceTelemetry(AppDatabase& database, KvRepository& kv, const Clock& clock)
    : m_database(database)
    , m_kv(kv)
    , m_clock(clock)
    , m_queue(kv, systemClock())
{
}

bool DeviceTelemetry::statsAreDue()
{
    const int64_t now = m_clock.nowMillis();
    const std::optional<QString> sent = m_kv.read(QString::fromLatin1(kStatsSentAtKey));
    if (!sent)
        return true;
    bool ok = false;
    const qlonglong at = sent->toLongLong(&ok);
    // Not due only from 0 up to 21,599,999 ms after the stamp. A stamp that is no number, or one
    // in the future after the clock was set back, makes the figures due instead of holding them
    // up.
    return !(ok && now - at >= 0 && now - at < kStatsEveryMs);
}

std::optional<HeartbeatStats> DeviceTelemetry::statsDue()
{
    if (!statsAreDue())
        return std::nullopt;
    // Counting does not mark the figures as sent: a second call before delivered() counts again.
    return collectUsageStats(m_database, instantFromMs(m_clock.nowMillis()));
}

std::vector<HeartbeatActivity> DeviceTelemetry::pendingActivity()
{
    return m_queue.pending();
}

void DeviceTelemetry::delivered(const std::vector<QString>& ackedIds, bool statsSent)
{
    // Without sent figures the old stamp stays, so an answer that only acknowledges items does not
    // postpone them.
    if (statsSent)
        m_kv.write(QString::fromLatin1(kStatsSentAtKey), QString::number(m_clock.nowMillis()));
    m_queue.ack(ackedIds);
}

} // namespace tarlex
