#include "data/repositories/customer_status_repository.h"

#include "core/customers/customer_status.h"
#include "core/ids.h"
#include "data/db/table_access.h"

namespace tarlex {

namespace {

constexpr SyncKind kStatusKind = SyncKind::customerStatuses;
constexpr qsizetype kMaxStatusName = 40;

} // namespace

CustomerStatusRepository::CustomerStatusRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

std::vector<CustomerStatusRow> CustomerStatusRepository::statuses(bool includeArchived)
{
    return selectRows(m_app.db(), m_app.customerStatuses(),
        includeArchived ? QStringLiteral("ORDER BY \"sort_order\", \"name\", \"id\"")
                        : QStringLiteral("WHERE \"archived_at\" IS NULL ORDER BY \"sort_order\", \"name\", \"id\""));
}

Watch<std::vector<CustomerStatusRow>> CustomerStatusRepository::watchStatuses(
    WatchListener<std::vector<CustomerStatusRow>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<CustomerStatusRow>>>(
        m_app.db(), TableSet { m_app.customerStatuses().tableName() }, [this] { return statuses(true); },
        std::move(listener));
}

Watch<std::map<QString, int64_t>> CustomerStatusRepository::watchCounts(
    WatchListener<std::map<QString, int64_t>> listener)
{
    Database& db = m_app.db();
    return std::make_unique<WatchedQuery<std::map<QString, int64_t>>>(
        db, TableSet { m_app.customers().tableName() },
        [&db] {
            std::map<QString, int64_t> counts;
            for (const ResultRow& row : db.select(QStringLiteral(
                     "SELECT \"status_id\", COUNT(\"id\") FROM \"customers\" WHERE \"deleted_at\" IS NULL"
                     " AND \"status_id\" IS NOT NULL GROUP BY \"status_id\""))) {
                const auto* n = std::get_if<int64_t>(&row.values().at(1));
                counts[std::get<QString>(row.values().at(0))] = n ? *n : 0;
            }
            return counts;
        },
        std::move(listener));
}

void CustomerStatusRepository::requireRight() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("customer.statuses")) != Access::allowed)
        throw CustomerStatusException(kForbidden);
}

std::optional<CustomerStatusRow> CustomerStatusRepository::statusById(const QString& id)
{
    auto rows = selectRows(m_app.db(), m_app.customerStatuses(), QStringLiteral("WHERE \"id\" = ?"), { id });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

void CustomerStatusRepository::stamp(const QString& id, CustomerStatusesCompanion change, const QDateTime& now)
{
    change.updatedAt = now;
    update(m_app.db(), m_app.customerStatuses(), change, QStringLiteral("\"id\" = ?"), { id });
    m_ctx.mark(kStatusKind, id, now);
}

QString CustomerStatusRepository::saveStatus(
    const std::optional<QString>& colorKey, const std::optional<QString>& name, const std::optional<QString>& id)
{
    requireRight();
    if (colorKey && !isStatusColorKey(*colorKey))
        throw ArgumentError(QStringLiteral("colorKey"), *colorKey, QStringLiteral("unbekannte Farbe"));
    Database& db = m_app.db();
    return db.transaction([&] {
        const StoreRow store = requireStore(m_app);
        const QString statusId = id.value_or(newId(m_ctx.clock()));
        const std::optional<CustomerStatusRow> existing = statusById(statusId);
        const std::vector<CustomerStatusRow> all = statuses(true);

        std::optional<QString> tidied;
        if (name || !existing) {
            tidied = name.value_or(QString()).simplified();
            if (tidied->isEmpty() || tidied->size() > kMaxStatusName)
                throw CustomerStatusException(QStringLiteral("customerStatusNameRequired"));
            std::vector<std::pair<QString, QString>> names;
            for (const CustomerStatusRow& s : all)
                names.emplace_back(s.id, s.name);
            if (isDuplicateStatusName(*tidied, names, statusId))
                throw CustomerStatusException(QStringLiteral("customerStatusNameTaken"));
        }
        const QDateTime now = m_ctx.now();
        if (!existing) {
            std::vector<int64_t> orders;
            for (const CustomerStatusRow& s : all)
                orders.push_back(s.sortOrder);
            auto row = CustomerStatusesCompanion::insert(statusId, store.id, *tidied, now, now);
            row.colorKey = colorKey.value_or(QStringLiteral("grey"));
            row.sortOrder = nextSortOrder(orders);
            insert(db, m_app.customerStatuses(), row);
            m_ctx.mark(kStatusKind, statusId, now);
        } else {
            CustomerStatusesCompanion change;
            if (tidied)
                change.name = *tidied;
            if (colorKey)
                change.colorKey = *colorKey;
            stamp(statusId, change, now);
        }
        return statusId;
    });
}

void CustomerStatusRepository::archive(const QString& id, bool archived)
{
    requireRight();
    m_app.db().transaction([&] {
        const std::optional<CustomerStatusRow> status = statusById(id);
        if (!status)
            throw CustomerStatusException(QStringLiteral("customerStatusMissing"));
        if (archived && status->isDefault)
            throw CustomerStatusException(QStringLiteral("customerStatusIsDefault"));
        const QDateTime now = m_ctx.now();
        CustomerStatusesCompanion change;
        change.archivedAt = archived ? std::optional<QDateTime>(now) : std::nullopt;
        stamp(id, change, now);
    });
}

void CustomerStatusRepository::setDefault(const QString& id)
{
    requireRight();
    m_app.db().transaction([&] {
        const std::optional<CustomerStatusRow> status = statusById(id);
        if (!status || status->archivedAt)
            throw CustomerStatusException(QStringLiteral("customerStatusMissing"));
        if (status->isDefault)
            return;
        const QDateTime now = m_ctx.now();
        CustomerStatusesCompanion off;
        off.isDefault = false;
        for (const CustomerStatusRow& other : selectRows(m_app.db(), m_app.customerStatuses(),
                 QStringLiteral("WHERE \"is_default\" = 1 AND \"id\" <> ?"), { id }))
            stamp(other.id, off, now);
        CustomerStatusesCompanion on;
        on.isDefault = true;
        stamp(id, on, now);
    });
}

void CustomerStatusRepository::move(const QString& id, int64_t step)
{
    requireRight();
    m_app.db().transaction([&] {
        std::vector<StatusSortKey> keys;
        for (const CustomerStatusRow& s : statuses(false))
            keys.push_back(StatusSortKey { s.id, s.name, s.sortOrder });
        const auto changed = moveStatus(keys, id, step);
        if (changed.empty())
            return;
        const QDateTime now = m_ctx.now();
        for (const auto& [statusId, sortOrder] : changed) {
            CustomerStatusesCompanion change;
            change.sortOrder = sortOrder;
            stamp(statusId, change, now);
        }
    });
}

} // namespace tarlex
