/*
 * Turns refused outbox rows into issues a person can recognise, by looking the refused record up
 * in the local tables. describeIssue picks the lookup from the row's kind and, where the record is
 * gone, hands back an issue marked as not found. SyncIssueCache sits on top of it: each read
 * fetches the capped rejected rows, reuses the descriptions of unchanged ones and looks up the
 * rest. watchSyncIssues keeps one such cache alive across the re-runs of a watched query. The
 * retry rule exists twice, as a check on one reason and as the SQL condition of the bulk retry,
 * and the two have to agree.
 */
#include "data/sync/sync_issues.h"

#include "core/format/datetime.h"
#include "core/json_text.h"
#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/kv_keys.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tarlex {

namespace {

const QString kIssueOutboxTable = QStringLiteral("outbox");

// The first row of a query, or none.
std::optional<ResultRow> issueOne(AppDatabase& app, const char* sql, const QString& id)
{
    // The id is the only bound parameter, so the SQL handed in must hold exactly one placeholder.
    std::vector<ResultRow> rows = app.db().select(QString::fromLatin1(sql), { id });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// A null column or a value of another type gives none instead of an error. The index must lie
// within the selected columns, because at() throws beyond them.
std::optional<QString> issueText(const ResultRow& row, size_t i)
{
    const SqlValue& v = row.values().at(i);
    if (const QString* s = std::get_if<QString>(&v))
        return *s;
    return std::nullopt;
}

// Accepts a stored 64-bit integer only; a number held as text or as a real gives none.
std::optional<int64_t> issueInt(const ResultRow& row, size_t i)
{
    const SqlValue& v = row.values().at(i);
    if (const int64_t* n = std::get_if<int64_t>(&v))
        return *n;
    return std::nullopt;
}

// The column holds an instant in milliseconds. A null column stays none and doesn't turn into the
// time zero.
std::optional<QDateTime> issueTime(const ResultRow& row, size_t i)
{
    if (const std::optional<int64_t> ms = issueInt(row, i))
        return instantFromMs(*ms);
    return std::nullopt;
}

std::optional<LocalizedText> issueNames(const ResultRow& row, size_t i)
{
    if (const std::optional<QString> text = issueText(row, i))
        return I18nConverter::fromSql(*text);
    return std::nullopt;
}

// A missing key and a value that isn't text both come back as none, so callers can't tell them
// apart.
std::optional<QString> issueKv(AppDatabase& app, const QString& key)
{
    if (const std::optional<ResultRow> row = issueOne(app, "SELECT value FROM kv WHERE key = ?", key))
        return issueText(*row, 0);
    return std::nullopt;
}

// A stored JSON object; anything else (no entry, not JSON, not an object) is an empty one.
nlohmann::ordered_json issueMap(const std::optional<QString>& text)
{
    if (text) {
        if (std::optional<nlohmann::ordered_json> value = readJsonText(*text); value && value->is_object())
            return std::move(*value);
    }
    return nlohmann::ordered_json::object();
}

// Only a JSON string counts: a missing key, a null or a number gives none. The lookup uses find,
// which leaves the map as it is when the key is absent.
std::optional<QString> issueJsonText(const nlohmann::ordered_json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Passes none through without a query, so callers may hand over a table id they never found. A
// deleted table gives none too.
std::optional<QString> issueTableName(AppDatabase& app, const std::optional<QString>& tableId)
{
    if (!tableId)
        return std::nullopt;
    if (const std::optional<ResultRow> row = issueOne(app, "SELECT name FROM restaurant_tables WHERE id = ?", *tableId))
        return issueText(*row, 0);
    return std::nullopt;
}

// Takes the issue by value so that what was already filled in (outbox id, kind, reason) survives;
// only the flag changes.
SyncIssue issueNotFound(SyncIssue issue)
{
    issue.found = false;
    return issue;
}

bool issueKindIs(const QString& kind, std::initializer_list<const char*> kinds)
{
    for (const char* k : kinds) {
        if (kind == QLatin1String(k))
            return true;
    }
    return false;
}

// Works from the settlement body stored in the key-value table under this id, not from a table row
// of its own. Each part is optional: if the body or the order is gone, the fields concerned stay
// empty and the issue still counts as found.
SyncIssue describeTableSettlement(AppDatabase& app, SyncIssue issue, const QString& id)
{
    const nlohmann::ordered_json body = issueMap(issueKv(app, KvKeys::tableSettlement(id)));
    std::optional<QString> tableId = issueJsonText(body, "tableId");
    if (const std::optional<QString> orderId = issueJsonText(body, "orderId")) {
        if (const std::optional<ResultRow> order = issueOne(
                app, "SELECT total_minor, currency_code, settled_at, table_id FROM orders WHERE id = ?", *orderId)) {
            issue.amount = issueInt(*order, 0);
            issue.currencyCode = issueText(*order, 1);
            issue.at = issueTime(*order, 2);
            // The table named in the body wins. The order's own table_id serves only when the body
            // has none, so the label can still be found.
            if (!tableId)
                tableId = issueText(*order, 3);
        }
    }
    if (const std::optional<QString> newOrderId = issueJsonText(body, "newOrderId")) {
        // COUNT gives a row even when nothing matches, so a new order without stored items shows
        // 0, while a body without a newOrderId leaves the count unset.
        if (const std::optional<ResultRow> count
            = issueOne(app, "SELECT COUNT(id) FROM order_items WHERE order_id = ?", *newOrderId))
            issue.itemCount = issueInt(*count, 0);
    }
    issue.label = issueTableName(app, tableId);
    return issue;
}

// A floor-plan row carries just an id, not which sort of record it belongs to, so areas, tables
// and fixtures are tried in turn and the first hit decides floorPart. A fixture therefore costs
// three reads, as does an id found nowhere.
SyncIssue describeFloorPlan(AppDatabase& app, SyncIssue issue, const QString& id)
{
    if (const auto area = issueOne(app, "SELECT name_i18n FROM service_areas WHERE id = ?", id)) {
        issue.names = issueNames(*area, 0);
        issue.floorPart = QStringLiteral("area");
        return issue;
    }
    if (const auto table = issueOne(app, "SELECT name FROM restaurant_tables WHERE id = ?", id)) {
        issue.label = issueText(*table, 0);
        issue.floorPart = QStringLiteral("table");
        return issue;
    }
    if (const auto fixture = issueOne(app, "SELECT label, kind_key FROM area_fixtures WHERE id = ?", id)) {
        std::optional<QString> label = issueText(*fixture, 0);
        // A fixture without a label of its own shows its kind_key instead. An empty but non-null
        // label still counts as a label.
        issue.label = label ? label : issueText(*fixture, 1);
        issue.floorPart = QStringLiteral("fixture");
        return issue;
    }
    return issueNotFound(std::move(issue));
}

} // namespace

// These two reasons also stand in the SQL of retryRetryableRejected. A further final reason has to
// be added in both places, or the bulk retry would send what the single retry forbids.
bool syncIssueCanRetry(const QString& reason)
{
    return reason != QLatin1String("already_settled") && reason != QLatin1String("split");
}

std::optional<CurrencyUsage> decodeCurrencyUsage(const QString& text)
{
    const std::optional<nlohmann::ordered_json> value = readJsonText(text);
    if (!value || !value->is_object())
        return std::nullopt;
    // A count that is missing or isn't an integer reads as 0, so a partial report is still usable:
    // {"products": 3} gives 3, 0 and 0.
    const auto count = [&](const char* key) -> int64_t {
        const auto it = value->find(key);
        return it != value->end() && it->is_number_integer() ? it->get<int64_t>() : 0;
    };
    return CurrencyUsage { count("products"), count("creditLimits"), count("openBalances") };
}

// Id, kind and reason are filled in first, so every early return still carries them. A kind that
// matches no branch falls through to the end with just these three and found left true.
SyncIssue describeIssue(AppDatabase& app, const OutboxRow& row)
{
    SyncIssue issue;
    issue.outboxId = row.id;
    issue.kind = row.kind;
    issue.reason = row.rejectedReason.value_or(row.lastError.value_or(QStringLiteral("error")));
    // These refer to the row, not to the issue, so they stay valid after the issue has been moved
    // into a helper.
    const QString& kind = row.kind;
    const QString& id = row.entityId;

    if (issueKindIs(kind, { "orders", "voids" })) {
        const auto order = issueOne(
            app, "SELECT invoice_number, total_minor, currency_code, created_at FROM orders WHERE id = ?", id);
        if (!order)
            return issueNotFound(std::move(issue));
        issue.label = issueText(*order, 0);
        issue.amount = issueInt(*order, 1);
        issue.currencyCode = issueText(*order, 2);
        issue.at = issueTime(*order, 3);
    } else if (kind == wireName(SyncKind::customerLedgerEntries)) {
        // The left join keeps the entry when its customer is no longer stored: amount and time
        // still show, and only the label stays empty. With an inner join the whole entry would
        // look missing. The joins further down serve the same end.
        const auto entry = issueOne(app,
            "SELECT e.amount_minor, e.currency_code, e.created_at, c.name FROM customer_ledger_entries e "
            "LEFT JOIN customers c ON c.id = e.customer_id WHERE e.id = ?",
            id);
        if (!entry)
            return issueNotFound(std::move(issue));
        issue.amount = issueInt(*entry, 0);
        issue.currencyCode = issueText(*entry, 1);
        issue.at = issueTime(*entry, 2);
        issue.label = issueText(*entry, 3);
    } else if (kind == wireName(SyncKind::stockLots)) {
        const auto lot = issueOne(app,
            "SELECT l.updated_at, l.received_at, p.name_i18n FROM stock_lots l "
            "LEFT JOIN products p ON p.id = l.product_id WHERE l.id = ?",
            id);
        if (!lot)
            return issueNotFound(std::move(issue));
        issue.at = issueTime(*lot, 0);
        // The time of the last update comes first; the time of receipt stands in when that column
        // is null.
        if (!issue.at)
            issue.at = issueTime(*lot, 1);
        issue.names = issueNames(*lot, 2);
    } else if (kind == wireName(SyncKind::stockMovements)) {
        const auto movement = issueOne(app,
            "SELECT m.qty_delta_milli, m.created_at, p.name_i18n FROM stock_movements m "
            "LEFT JOIN products p ON p.id = m.product_id WHERE m.id = ?",
            id);
        if (!movement)
            return issueNotFound(std::move(issue));
        issue.qtyDeltaMilli = issueInt(*movement, 0);
        issue.at = issueTime(*movement, 1);
        issue.names = issueNames(*movement, 2);
    } else if (kind == wireName(SyncKind::cashierShifts)) {
        const auto shift = issueOne(app, "SELECT opened_at FROM cashier_shifts WHERE id = ?", id);
        if (!shift)
            return issueNotFound(std::move(issue));
        issue.at = issueTime(*shift, 0);
    } else if (kind == wireName(SyncKind::customers)) {
        const auto customer = issueOne(app, "SELECT name FROM customers WHERE id = ?", id);
        if (!customer)
            return issueNotFound(std::move(issue));
        issue.label = issueText(*customer, 0);
    } else if (issueKindIs(kind, { "categories", "brands", "products" })) {
        // A table name can't be bound as a parameter, so each kind has its own fixed statement.
        // Products is the fallback of the choice below, so a kind added to the condition above
        // needs a statement here as well.
        static const char* const kCategories = "SELECT name_i18n FROM categories WHERE id = ?";
        static const char* const kBrands = "SELECT name_i18n FROM brands WHERE id = ?";
        static const char* const kProducts = "SELECT name_i18n FROM products WHERE id = ?";
        const char* sql = kind == wireName(SyncKind::categories) ? kCategories
            : kind == wireName(SyncKind::brands)                 ? kBrands
                                                                 : kProducts;
        const auto named = issueOne(app, sql, id);
        if (!named)
            return issueNotFound(std::move(issue));
        issue.names = issueNames(*named, 0);
    } else if (kind == wireName(SyncKind::exchangeRates)) {
        const auto rate = issueOne(
            app, "SELECT base_code, quote_code, rate_micros, effective_from FROM exchange_rates WHERE id = ?", id);
        if (!rate)
            return issueNotFound(std::move(issue));
        // A missing code becomes empty text, so the label can always be put together. Base USD and
        // quote EUR give "USD → EUR", and a rate of 1.085 arrives as the amount 1085000.
        const QString quote = issueText(*rate, 1).value_or(QString());
        issue.label = issueText(*rate, 0).value_or(QString()) + QStringLiteral(" \u2192 ") + quote;
        issue.amount = issueInt(*rate, 2);
        issue.currencyCode = quote;
        issue.at = issueTime(*rate, 3);
    } else if (kind == wireName(SyncKind::store)) {
        const auto store = issueOne(app, "SELECT name FROM stores WHERE id = ?", id);
        if (!store)
            return issueNotFound(std::move(issue));
        issue.label = issueText(*store, 0);
    } else if (kind == wireName(SyncKind::storeCurrencies)) {
        // The entity id is itself the currency code here, so no record is looked up and the issue
        // can't end as not found. The usage report is added only if one is stored under that
        // currency and can be read.
        issue.label = id;
        issue.currencyCode = id;
        if (const std::optional<QString> stored = issueKv(app, KvKeys::currencyInUse(id)))
            issue.usage = decodeCurrencyUsage(*stored);
    } else if (issueKindIs(kind, { "memberPins", "members" })) {
        // Members are matched by user_id, unlike the other kinds, whose tables are searched by id.
        const auto member = issueOne(app, "SELECT name FROM members WHERE user_id = ?", id);
        if (!member)
            return issueNotFound(std::move(issue));
        issue.label = issueText(*member, 0);
    } else if (issueKindIs(kind, { "tableRounds", "kitchenDone" })) {
        const auto round = issueOne(app,
            "SELECT r.created_at, t.name FROM table_rounds r "
            "LEFT JOIN restaurant_tables t ON t.id = r.table_id WHERE r.id = ?",
            id);
        if (!round)
            return issueNotFound(std::move(issue));
        issue.at = issueTime(*round, 0);
        issue.label = issueText(*round, 1);
    } else if (kind == wireName(SyncKind::tableLineChanges)) {
        const auto change = issueOne(app,
            "SELECT c.created_at, t.name FROM table_line_changes c "
            "LEFT JOIN restaurant_tables t ON t.id = c.table_id WHERE c.id = ?",
            id);
        if (!change)
            return issueNotFound(std::move(issue));
        issue.at = issueTime(*change, 0);
        issue.label = issueText(*change, 1);
    } else if (kind == wireName(SyncKind::tableSettlements)) {
        // Both helpers take the issue over and finish it, including the choice of found, so
        // nothing may touch it here afterwards.
        return describeTableSettlement(app, std::move(issue), id);
    } else if (kind == wireName(SyncKind::floorPlan)) {
        return describeFloorPlan(app, std::move(issue), id);
    } else if (kind == wireName(SyncKind::reservations)) {
        const auto reservation = issueOne(app, "SELECT guest_name, starts_at FROM reservations WHERE id = ?", id);
        if (!reservation)
            return issueNotFound(std::move(issue));
        issue.label = issueText(*reservation, 0);
        issue.at = issueTime(*reservation, 1);
    }
    return issue;
}

std::vector<SyncIssue> describeIssues(AppDatabase& database, const std::vector<OutboxRow>& rows)
{
    std::vector<SyncIssue> issues;
    issues.reserve(rows.size());
    for (const OutboxRow& row : rows)
        issues.push_back(describeIssue(database, row));
    return issues;
}

// A cap of 0 or -5 becomes 1, so the bound LIMIT is always positive.
SyncIssueCache::SyncIssueCache(AppDatabase& database, int64_t cap)
    : m_app(database)
    , m_cap(cap < 1 ? 1 : cap)
{
}

// Builds the next cache beside the old one: entries still listed are moved over, new rows are
// described, and whatever wasn't carried across is dropped when the map is replaced. The cache
// thus never holds more than the capped rows.
SyncIssueList SyncIssueCache::read()
{
    SyncIssueList list;
    const std::vector<OutboxRow> rows = selectRows(
        m_app.db(), m_app.outbox(), QStringLiteral("WHERE rejected_reason IS NOT NULL ORDER BY id LIMIT ?"), { m_cap });
    const std::vector<ResultRow> count
        = m_app.db().select(QStringLiteral("SELECT COUNT(id) FROM outbox WHERE rejected_reason IS NOT NULL"));
    list.total = count.empty() ? 0 : issueInt(count.front(), 0).value_or(0);
    list.issues.reserve(rows.size());
    std::map<int64_t, Entry> next;
    for (const OutboxRow& row : rows) {
        auto it = m_entries.find(row.id);
        // The id alone isn't enough, as a row may be refused again for another reason. All four
        // fields are compared because they decide the lookup and the reason shown. A change to the
        // record itself, such as a customer's new name, alters none of them and keeps the cached
        // issue.
        if (it != m_entries.end() && it->second.kind == row.kind && it->second.entityId == row.entityId
            && it->second.rejectedReason == row.rejectedReason && it->second.lastError == row.lastError) {
            // The issue is copied into the list before the entry is moved into the next map; the
            // other way round, the list would receive a moved-from issue.
            list.issues.push_back(it->second.issue);
            next.emplace(row.id, std::move(it->second));
            continue;
        }
        SyncIssue issue = describeIssue(m_app, row);
        ++m_described;
        list.issues.push_back(issue);
        next.emplace(row.id, Entry { row.kind, row.entityId, row.rejectedReason, row.lastError, std::move(issue) });
    }
    // Rows that left the list (retried, dismissed, beyond the cap) are described afresh if
    // they come back: their record may have changed meanwhile.
    m_entries = std::move(next);
    // The total comes from a separate query. Raising it to the list's size keeps hidden() from
    // going negative: 3 issues with a count of 2 give a total of 3.
    if (list.total < static_cast<int64_t>(list.issues.size()))
        list.total = static_cast<int64_t>(list.issues.size());
    return list;
}

// Only the outbox table is watched, so a change to an order or a customer doesn't trigger a new
// read by itself. The database is held by reference and must outlive the watch.
Watch<SyncIssueList> watchSyncIssues(AppDatabase& database, WatchListener<SyncIssueList> listener, int64_t cap)
{
    // Shared ownership lets the closure be copied while all copies use one cache, which then lives
    // as long as the query that holds the closure.
    auto cache = std::make_shared<SyncIssueCache>(database, cap);
    return std::make_unique<WatchedQuery<SyncIssueList>>(
        database.db(), TableSet { kIssueOutboxTable }, [cache] { return cache->read(); }, std::move(listener));
}

// Rows with only a last error have a null rejected_reason and aren't touched. A cleared row no
// longer meets the condition in SyncIssueCache::read, so it leaves the list and its cached
// description goes with it.
int64_t retryRetryableRejected(AppDatabase& database)
{
    // The attempt count restarts at 0, and the empty optionals clear both texts, so no old reason
    // is left behind.
    OutboxCompanion retry;
    retry.attempts = int64_t(0);
    retry.lastError = std::optional<QString>();
    retry.rejectedReason = std::optional<QString>();
    return update(database.db(), database.outbox(), retry,
        QStringLiteral("rejected_reason IS NOT NULL AND rejected_reason NOT IN (?, ?)"),
        { QStringLiteral("already_settled"), QStringLiteral("split") });
}

} // namespace tarlex
