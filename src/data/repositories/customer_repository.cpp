/*
 * Keeps customers and their debt ledger: it saves customers, books signed ledger entries and reads
 * balances back as sums of those entries per currency. Writes follow one path: the right of the
 * acting member is checked first, then a transaction checks the referenced rows, writes, and marks
 * the record for sync with the time stamped on the row. giveToCustomer shapes a draft and hands it
 * to addLedgerEntry, which holds the rules for booking. The customer lists, the single balance and
 * both watches share balanceQuery, so they agree on how ledger rows fold into balances.
 */
#include "data/repositories/customer_repository.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/money/currency.h"
#include "core/rbac/store_features.h"
#include "core/search_text.h"
#include "data/db/table_access.h"
#include "data/sync/people_records.h"

namespace tarlex {

namespace {

constexpr SyncKind kCustomerKind = SyncKind::customers;
constexpr SyncKind kLedgerKind = SyncKind::customerLedgerEntries;

// The same two kinds that giveToCustomer accepts; a kind added to one place without the other
// would be either refused there or left without a right here.
bool isGiveKind(const QString& typeKey)
{
    return typeKey == QLatin1String("MANUAL_CHARGE") || typeKey == QLatin1String("CASH_OUT");
}

// The customer's columns, qualified, then the entry currency and the sum of the group.
QString balanceSelect(const CustomersTable& table)
{
    // Each column is qualified because the joined ledger has columns of the same name, such as
    // "id".
    QString columns;
    for (const ColumnInfo& column : table.columns()) {
        if (!columns.isEmpty())
            columns += QStringLiteral(", ");
        columns += table.qualified(column);
    }
    // The outer join keeps a customer without entries: it comes back as one row whose ledger
    // currency is NULL. The caller appends WHERE and GROUP BY; the sum needs that grouping by
    // customer and currency.
    return QStringLiteral("SELECT %1, \"customer_ledger_entries\".\"currency_code\" AS \"ledger_currency\","
                          " tarlex_sum(\"customer_ledger_entries\".\"amount_minor\") AS \"ledger_sum\""
                          " FROM \"customers\" LEFT OUTER JOIN \"customer_ledger_entries\""
                          " ON \"customer_ledger_entries\".\"customer_id\" = \"customers\".\"id\"")
        .arg(columns);
}

// What an entry does to the balance decides the right it needs of the member who books it:
// taking a payment lowers the debt with money behind it ("debt.payment.record"); raising the
// debt without a sale (a charge booked by hand, a positive payment, debt given or cash handed
// out) is giving to the customer ("customer.give", and the store's customers feature);
// lowering it without a payment (a negative charge or gift, a write-off) and every
// correction or opening balance change a balance by decision and are the store's settings
// right. A sale's own charge is booked with the sale, never here. A type of no known kind
// needs a right no role holds: nobody books it.
struct LedgerRight {
    QString permission;
    // When true, the store's customers feature must be on as well; addLedgerEntry checks that
    // inside its transaction.
    bool gives = false;
};

// The sign matters as much as the type. PAYMENT with -500 asks for "debt.payment.record", PAYMENT
// with 500 for "customer.give"; MANUAL_CHARGE with 500 asks for "customer.give", with -500 for
// "store.settings.write".
std::optional<LedgerRight> ledgerRight(const QString& typeKey, int64_t amountMinor)
{
    const LedgerRight settings { QStringLiteral("store.settings.write") };
    const LedgerRight give { QStringLiteral("customer.give"), true };
    const bool raises = amountMinor > 0;
    if (typeKey == QLatin1String("PAYMENT"))
        return raises ? give : LedgerRight { QStringLiteral("debt.payment.record") };
    if (typeKey == QLatin1String("CHARGE") || isGiveKind(typeKey))
        return raises ? give : settings;
    if (typeKey == QLatin1String("OPENING") || typeKey == QLatin1String("ADJUSTMENT")
        || typeKey == QLatin1String("WRITE_OFF"))
        return settings;
    // No right at all: addLedgerEntry refuses such a type to a member, while the system actor
    // passes without a permission check.
    return std::nullopt;
}

// The database is asked only when tryGetCurrency does not know the code, so a currency that exists
// just as a row in "currencies" is accepted too.
bool knownCurrency(AppDatabase& app, const QString& code)
{
    if (tryGetCurrency(code))
        return true;
    return !app.db().select(QStringLiteral("SELECT 1 FROM \"currencies\" WHERE \"code\" = ?"), { code }).empty();
}

} // namespace

// Currencies are not netted against each other: balances of EUR -500 and USD 200 count as debt,
// because one balance above 0 is enough.
bool CustomerWithBalance::hasDebt() const
{
    for (const auto& [currency, balance] : balances) {
        if (balance > 0)
            return true;
    }
    return false;
}

// A currency without entries reads as 0, the same as one whose entries cancel out; look into
// balances itself to tell them apart.
int64_t CustomerWithBalance::balanceIn(const QString& currencyCode) const
{
    const auto found = balances.find(currencyCode);
    return found == balances.end() ? 0 : found->second;
}

CustomerRepository::CustomerRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

// Returns quietly when access is allowed; every other answer of checkAccess becomes the one code
// "forbidden", so callers cannot tell the reasons apart.
void CustomerRepository::requireCustomerRight(const QString& permission, const Actor& actor) const
{
    if (checkAccess(m_app, actor, permission) != Access::allowed)
        throw CustomerException(kForbidden);
}

// No status is valid and passes. An archived status is refused like an unknown one, so a draft for
// a customer who still holds an archived status has to leave statusId absent, clear it or name
// another one. Both callers run this inside their transaction, together with the write that uses
// the status.
void CustomerRepository::checkStatus(const std::optional<QString>& statusId)
{
    if (!statusId)
        return;
    if (m_app.db()
            .select(QStringLiteral("SELECT 1 FROM \"customer_statuses\" WHERE \"id\" = ? AND \"archived_at\" IS NULL"),
                { *statusId })
            .empty())
        throw ArgumentError(QStringLiteral("statusId"), *statusId, QStringLiteral("unbekannt"));
}

QString CustomerRepository::saveCustomer(const CustomerDraft& draft)
{
    const QString name = draft.name.trimmed();
    if (name.isEmpty())
        throw ArgumentError(QStringLiteral("name"), draft.name, QStringLiteral("leer"));
    // Customers are kept from the till, the customers screen and the table screens alike: any
    // active member who sells may keep them (a cashier sets a credit limit too), nobody else.
    requireCustomerRight(QStringLiteral("pos.checkout"), m_ctx.sessionActor());
    Database& db = m_app.db();
    return db.transaction([&] {
        const StoreRow store = requireStore(m_app);
        const QDateTime now = m_ctx.now();
        // Fixed before the row is looked up, so a new customer and an existing one take the same
        // path below and the caller gets back the id in either case.
        const QString id = draft.id.value_or(newId(m_ctx.clock()));

        CustomersCompanion values;
        // Name, phone, address, note and credit limit are assigned on every save, so the draft
        // must carry the full record: a phone it leaves out is not kept from the stored row. Only
        // the status can be left untouched.
        values.name = name;
        values.phone = blankToNull(draft.phone);
        values.address = blankToNull(draft.address);
        values.note = blankToNull(draft.note);
        values.creditLimitMinor = draft.creditLimitMinor;
        // A currency is stored only beside a real limit: a limit of 0 with "EUR" stores no
        // currency, a limit of 50000 keeps it.
        values.creditLimitCurrency = draft.creditLimitMinor >= 1 ? draft.creditLimitCurrency : std::nullopt;
        // Built anew on each save from the values just cleaned, because both the search and the
        // order of the customer list read this column.
        values.searchText = buildCustomerSearch(name, values.phone.value());
        values.updatedAt = now;
        if (draft.statusId) {
            checkStatus(*draft.statusId);
            values.statusId = *draft.statusId;
        }
        // Decided by the table, not by whether the draft has an id: a given id with no row yet is
        // inserted under that id.
        const bool exists = !db.select(QStringLiteral("SELECT 1 FROM \"customers\" WHERE \"id\" = ?"), { id }).empty();
        if (exists) {
            update(db, m_app.customers(), values, QStringLiteral("\"id\" = ?"), { id });
        } else {
            // Only an absent outer optional brings the default status; a draft that holds an
            // explicit none creates a customer without status.
            if (!draft.statusId)
                values.statusId = defaultCustomerStatusId(m_app);
            values.id = id;
            values.storeId = store.id;
            values.createdAt = now;
            insert(db, m_app.customers(), values);
        }
        m_ctx.mark(kCustomerKind, id, now);
        return id;
    });
}

void CustomerRepository::setCustomerStatus(const QString& customerId, const std::optional<QString>& statusId)
{
    requireCustomerRight(QStringLiteral("pos.checkout"), m_ctx.sessionActor());
    Database& db = m_app.db();
    db.transaction([&] {
        checkStatus(statusId);
        const QDateTime now = m_ctx.now();
        CustomersCompanion change;
        change.statusId = statusId;
        change.updatedAt = now;
        // The row count doubles as the existence check: 0 means the customer is unknown or
        // deleted, and the throw comes before anything is marked for sync.
        if (update(
                db, m_app.customers(), change, QStringLiteral("\"id\" = ? AND \"deleted_at\" IS NULL"), { customerId })
            == 0)
            throw ArgumentError(QStringLiteral("customerId"), customerId, QStringLiteral("unbekannt"));
        m_ctx.mark(kCustomerKind, customerId, now);
    });
}

QString CustomerRepository::addLedgerEntry(const LedgerEntryDraft& entry, const std::optional<Actor>& actingFor)
{
    // The sign picks the right an entry needs, so an amount of 0 has no meaning here and is
    // refused before any right is looked up.
    if (entry.amountMinor == 0)
        throw ArgumentError(
            QStringLiteral("amountMinor"), QString::number(entry.amountMinor), QStringLiteral("darf nicht 0 sein"));
    const Actor actor = m_ctx.acting(actingFor);
    const std::optional<LedgerRight> right = ledgerRight(entry.typeKey, entry.amountMinor);
    // This must come before the check below, which is skipped when there is no right and would let
    // a member's unknown type through.
    if (!actor.isSystem() && !right)
        throw CustomerException(kForbidden);
    if (right)
        requireCustomerRight(right->permission, actor);
    Database& db = m_app.db();
    return db.transaction([&] {
        const StoreRow store = requireStore(m_app);
        // Giving on debt is a feature of the store as well as a right of the role: with the
        // customers feature off nobody gives, whatever the role holds.
        if (right && right->gives && !actor.isSystem()) {
            // The member is read again here because the feature rule needs the role key. An actor
            // who is no active member is refused like one whose role or store does not allow
            // giving.
            const std::optional<MemberRow> member = activeMember(m_app, actor.userId().value_or(QString()));
            if (!member || !canGiveToCustomer(member->roleKey, storeFeaturesOf(store)))
                throw CustomerException(kForbidden);
        }
        // Debt of a customer nobody can see any more, or in a currency nobody can read,
        // would sit in the ledger where no list shows it.
        if (db.select(QStringLiteral("SELECT 1 FROM \"customers\" WHERE \"id\" = ? AND \"deleted_at\" IS NULL"),
                  { entry.customerId })
                .empty())
            throw ArgumentError(QStringLiteral("customerId"), entry.customerId, QStringLiteral("unbekannt"));
        if (!knownCurrency(m_app, entry.currencyCode))
            throw ArgumentError(QStringLiteral("currencyCode"), entry.currencyCode, QStringLiteral("unbekannt"));
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        auto row = CustomerLedgerEntriesCompanion::insert(
            id, store.id, entry.customerId, entry.typeKey, entry.currencyCode, entry.amountMinor, now);
        row.rateMicros = entry.rateMicros;
        row.methodKey = entry.methodKey;
        row.refType = entry.refType;
        row.refId = entry.refId;
        // A member's entry names the member who booked it; only the system's own bookings
        // (import, demo data) carry the user their draft names.
        row.userId = actor.isSystem() ? entry.userId : actor.userId();
        row.note = blankToNull(entry.note);
        insert(db, m_app.customerLedgerEntries(), row);
        m_ctx.mark(kLedgerKind, id, now);
        return id;
    });
}

QString CustomerRepository::giveToCustomer(int64_t amountMinor, const QString& currencyCode, const QString& customerId,
    const QString& kind, const std::optional<QString>& note, std::optional<int64_t> rateMicros,
    const std::optional<QString>& shiftId, const std::optional<QString>& userId)
{
    // The kind is checked here because addLedgerEntry accepts more types, such as PAYMENT or
    // WRITE_OFF, which are not giving.
    const bool cashOut = kind == QLatin1String("CASH_OUT");
    if (!cashOut && kind != QLatin1String("MANUAL_CHARGE"))
        throw ArgumentError(QStringLiteral("kind"), kind, QStringLiteral("unbekannt"));
    // A negative amount would pass addLedgerEntry as a lowering of the debt under the settings
    // right, so the sign is fixed here.
    if (amountMinor <= 0)
        throw ArgumentError(
            QStringLiteral("amountMinor"), QString::number(amountMinor), QStringLiteral("muss > 0 sein"));
    LedgerEntryDraft entry;
    entry.amountMinor = amountMinor;
    entry.currencyCode = currencyCode;
    entry.customerId = customerId;
    entry.typeKey = kind;
    // Stored only if the system is acting; for a member, addLedgerEntry puts the acting member's
    // own id in its place.
    entry.userId = userId;
    entry.note = note;
    entry.rateMicros = rateMicros;
    // Only cash handed out has a payment method and ties to a shift; a shiftId passed with a
    // manual charge is not stored.
    if (cashOut) {
        entry.methodKey = QStringLiteral("cash");
        if (shiftId) {
            entry.refType = QStringLiteral("shift");
            entry.refId = *shiftId;
        }
    }
    return addLedgerEntry(entry);
}

std::vector<CustomerWithBalance> CustomerRepository::balanceQuery(
    const std::optional<QString>& id, const std::optional<QString>& query)
{
    const CustomersTable& table = m_app.customers();
    QString sql = balanceSelect(table);
    std::vector<SqlValue> args;
    // A lookup by id also finds a deleted customer, so balances stay readable after deletion; the
    // list leaves deleted customers out.
    if (id) {
        sql += QStringLiteral(" WHERE \"customers\".\"id\" = ?");
        args.emplace_back(*id);
    } else {
        sql += QStringLiteral(" WHERE \"customers\".\"deleted_at\" IS NULL");
    }
    // The placeholders are positional, so the match arguments must follow the id, in the order
    // their SQL is appended. Without a match condition the query stays unfiltered.
    if (const auto match = tokensMatch(QStringLiteral("\"customers\".\"search_text\""), query)) {
        sql += QStringLiteral(" AND ") + match->sql;
        args.insert(args.end(), match->args.begin(), match->args.end());
    }
    // One row per customer and currency. Sorting by id after the search text keeps the rows of one
    // customer together even when two customers share the same text; the loop below depends on
    // that.
    sql += QStringLiteral(" GROUP BY \"customers\".\"id\", \"customer_ledger_entries\".\"currency_code\""
                          " ORDER BY \"customers\".\"search_text\" ASC, \"customers\".\"id\" ASC");

    std::vector<CustomerWithBalance> out;
    Statement s = m_app.db().prepare(sql);
    s.bindAll(args);
    while (s.step()) {
        const ResultRow values = ResultRow::fromStatement(s);
        // Column 0 is taken as the customer's id, so "id" must stay the first column that
        // balanceSelect lists.
        const QString customerId = s.text(0);
        // A new record starts only when the id changes: a customer with EUR and USD entries gives
        // two rows but one record with two balances.
        if (out.empty() || out.back().customer.id != customerId)
            out.push_back(CustomerWithBalance { table.map(values), {} });
        const SqlValue* currency = values.find(u"ledger_currency");
        // For a customer without entries the currency is NULL and holds no string, so the balances
        // stay empty.
        if (const auto* code = currency ? std::get_if<QString>(currency) : nullptr) {
            const SqlValue* sum = values.find(u"ledger_sum");
            const auto* amount = sum ? std::get_if<int64_t>(sum) : nullptr;
            out.back().balances[*code] = amount ? *amount : 0;
        }
    }
    return out;
}

Balances CustomerRepository::balanceOf(const QString& customerId)
{
    auto found = balanceQuery(customerId, std::nullopt);
    return found.empty() ? Balances() : std::move(found.front().balances);
}

// Reads the ledger alone, so an id without entries is missing from the result rather than mapped
// to empty balances.
std::map<QString, Balances> CustomerRepository::balancesFor(const std::vector<QString>& customerIds)
{
    std::map<QString, Balances> out;
    // The ids are split because SQLite limits how many values one statement can bind. Each id's
    // rows come whole from one slice, so sums need no merging.
    for (const std::vector<QString>& slice : chunked(customerIds)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        const auto rows = m_app.db().select(
            QStringLiteral("SELECT \"customer_id\", \"currency_code\", tarlex_sum(\"amount_minor\") FROM"
                           " \"customer_ledger_entries\" WHERE \"customer_id\" IN ")
                + sqlPlaceholders(slice.size()) + QStringLiteral(" GROUP BY \"customer_id\", \"currency_code\""),
            args);
        for (const ResultRow& row : rows) {
            const auto* sum = std::get_if<int64_t>(&row.values().at(2));
            // Assigned, not added: an id repeated in a later slice sets the same sums again
            // instead of doubling them.
            out[std::get<QString>(row.values().at(0))][std::get<QString>(row.values().at(1))] = sum ? *sum : 0;
        }
    }
    return out;
}

// Applies no filter on "deleted_at", so a deleted customer is returned too; none means there is no
// such row.
std::optional<CustomerRow> readCustomer(Database& db, const SchemaTables& tables, const QString& customerId)
{
    auto rows = selectRows(db, tables.customers(), QStringLiteral("WHERE \"id\" = ?"), { customerId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<LedgerEntryRow> readLedgerEntries(Database& db, const SchemaTables& tables, const QString& customerId)
{
    // The id settles the order of entries stamped with the same time, so repeated reads list them
    // alike.
    return selectRows(db, tables.customerLedgerEntries(),
        QStringLiteral("WHERE \"customer_id\" = ? ORDER BY \"created_at\" ASC, \"id\" ASC"), { customerId });
}

std::optional<CustomerRow> CustomerRepository::customerById(const QString& customerId)
{
    return readCustomer(m_app.db(), m_app, customerId);
}

std::vector<LedgerEntryRow> CustomerRepository::ledgerEntries(const QString& customerId)
{
    return readLedgerEntries(m_app.db(), m_app, customerId);
}

std::vector<CustomerWithBalance> CustomerRepository::customers(bool onlyWithDebt, const std::optional<QString>& query)
{
    auto all = balanceQuery(std::nullopt, query);
    // Filtered after the rows are folded, since debt in one currency keeps the whole customer,
    // including the balances that are not debt.
    if (onlyWithDebt)
        std::erase_if(all, [](const CustomerWithBalance& c) { return !c.hasDebt(); });
    return all;
}

Watch<std::vector<CustomerWithBalance>> CustomerRepository::watchCustomers(
    WatchListener<std::vector<CustomerWithBalance>> listener, bool onlyWithDebt, std::optional<QString> query)
{
    // The ledger table is watched as well, because a new entry changes a balance without touching
    // the customer's row. The query captures this repository by pointer, so the repository must
    // outlive the watch.
    return std::make_unique<WatchedQuery<std::vector<CustomerWithBalance>>>(
        m_app.db(), TableSet { m_app.customers().tableName(), m_app.customerLedgerEntries().tableName() },
        [this, onlyWithDebt, query = std::move(query)] { return customers(onlyWithDebt, query); }, std::move(listener));
}

Watch<std::optional<CustomerWithBalance>> CustomerRepository::watchCustomer(
    const QString& customerId, WatchListener<std::optional<CustomerWithBalance>> listener)
{
    return std::make_unique<WatchedQuery<std::optional<CustomerWithBalance>>>(
        m_app.db(), TableSet { m_app.customers().tableName(), m_app.customerLedgerEntries().tableName() },
        [this, customerId] {
            // Goes by id, so a deletion that only sets "deleted_at" still delivers the customer;
            // the listener gets none when the row does not exist.
            auto found = balanceQuery(customerId, std::nullopt);
            return found.empty() ? std::optional<CustomerWithBalance>() : std::move(found.front());
        },
        std::move(listener));
}

} // namespace tarlex
