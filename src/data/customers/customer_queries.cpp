/*
 * Reads customers, their ledger and their orders with SQL and shapes the rows into the debt book
 * and the pages of the customers area. Balances are not read from a stored column: they are summed
 * from ledger entries per currency, in minor units, and sums in different currencies are never
 * mixed here. The paged loads count or collect first, clamp the wanted page to what exists, and
 * then fetch only that slice. Each watch function wraps one load and names the tables that load
 * depends on, so a load that starts reading another table needs that table added to its watch.
 */
#include "data/customers/customer_queries.h"

#include "core/format/civil_time.h"
#include "core/money/checked_math.h"
#include "data/db/table_access.h"

#include <QDateTime>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <set>

namespace tarlex {

namespace {

// These names tell the watches what to follow. The SQL spells the table names out again, so a
// rename has to reach both.
const QString kCustomers = QStringLiteral("customers");
const QString kLedger = QStringLiteral("customer_ledger_entries");
const QString kOrders = QStringLiteral("orders");

int64_t clampPage(int64_t page, int64_t pages)
{
    // Relies on pages being at least 1, which pageCount guarantees; the result is then never below
    // 1 and no offset turns negative.
    return page < 1 ? 1 : std::min(page, pages);
}

// "2024-03-01T09:30:00.000Z": the creation time as the ageing rule reads it. Written by
// hand, since the open charges of a large store are hundreds of thousands of entries.
QString isoUtc(int64_t epochMs)
{
    // Rounding down rather than towards zero keeps inDay between 0 and 86,399,999 for times before
    // 1970 too: -1 ms gives day -1 and 23:59:59.999.
    const int64_t days = civil::floorDiv(epochMs, 86'400'000);
    const int64_t inDay = epochMs - days * 86'400'000;
    const civil::Date date = civil::civilFromDays(days);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ",
        static_cast<long long>(date.year), date.month, date.day, static_cast<long long>(inDay / 3'600'000),
        static_cast<long long>(inDay / 60'000 % 60), static_cast<long long>(inDay / 1000 % 60),
        static_cast<long long>(inDay % 1000));
    return QString::fromLatin1(text, length);
}

int64_t integerOr(const SqlValue& value, int64_t fallback = 0)
{
    // A NULL or a value of another type gives the fallback instead of an exception.
    const auto* number = std::get_if<int64_t>(&value);
    return number ? *number : fallback;
}

// The live customers of the search and status filter, as a WHERE clause.
SqlCondition customerFilter(const std::optional<QString>& search, const std::optional<QString>& statusId)
{
    // Conditions and arguments grow in step, because each ? is bound by position. Callers that
    // append further placeholders must add their arguments after these.
    SqlCondition where { QStringLiteral("WHERE \"deleted_at\" IS NULL"), {} };
    if (const auto match = tokensMatch(QStringLiteral("\"search_text\""), search)) {
        where.sql += QStringLiteral(" AND ") + match->sql;
        where.args.insert(where.args.end(), match->args.begin(), match->args.end());
    }
    if (statusId) {
        where.sql += QStringLiteral(" AND \"status_id\" = ?");
        where.args.emplace_back(*statusId);
    }
    return where;
}

// The live customer rows of the ids, in chunk order.
std::vector<CustomerRow> liveCustomers(Database& db, const std::vector<QString>& ids)
{
    std::vector<CustomerRow> rows;
    const CustomersTable table;
    // The ids are split so that one statement does not carry too many bound parameters. Within a
    // slice the database chooses the row order, and deleted or unknown ids yield no row, so
    // callers must match rows by id and not by position.
    for (const std::vector<QString>& slice : chunked(ids)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        auto part = selectRows(db, table,
            QStringLiteral("WHERE \"deleted_at\" IS NULL AND \"id\" IN ") + sqlPlaceholders(slice.size()), args);
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    }
    return rows;
}

// Keeps the order of the rows, which the sorted customer page relies on. The ids must be distinct,
// since each customer's balances are moved out of the map when its row is reached.
std::vector<CustomerWithBalance> withBalances(Database& db, std::vector<CustomerRow> rows)
{
    std::vector<QString> ids;
    ids.reserve(rows.size());
    for (const CustomerRow& row : rows)
        ids.push_back(row.id);
    std::map<QString, Balances> balances = balancesOn(db, ids);
    std::vector<CustomerWithBalance> out;
    out.reserve(rows.size());
    for (CustomerRow& row : rows) {
        // Looked up before the row is moved away together with its id. A customer without ledger
        // entries gets empty balances.
        auto found = balances.find(row.id);
        out.push_back(
            CustomerWithBalance { std::move(row), found == balances.end() ? Balances() : std::move(found->second) });
    }
    return out;
}

} // namespace

int64_t pageCount(int64_t total, int64_t pageSize)
{
    if (total < 1 || pageSize < 1)
        return 1;
    // Adding pageSize - 1 rounds up: 51 rows at 50 a page give 100 / 50 = 2 pages, 50 rows give 99
    // / 50 = 1.
    return (total + pageSize - 1) / pageSize;
}

size_t qHash(const CustomerListQuery& query, size_t seed) noexcept
{
    // No status and an empty status are different queries under ==, so has_value is hashed along
    // with the text that value_or makes the same for both.
    return qHashMulti(seed, query.search, query.page, query.statusId.value_or(QString()), query.statusId.has_value());
}

size_t qHash(const AbsentQuery& query, size_t seed) noexcept
{
    return qHashMulti(seed, query.minDays, query.search.value_or(QString()), query.search.has_value(), query.page,
        query.statusId.value_or(QString()), query.statusId.has_value());
}

std::map<QString, Balances> balancesOn(Database& db, const std::vector<QString>& customerIds)
{
    std::map<QString, Balances> out;
    // An id given twice does no harm: within a slice IN matches its rows once, and across slices
    // the same sum is assigned again.
    for (const std::vector<QString>& slice : chunked(customerIds)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        Statement s
            = db.prepare(QStringLiteral("SELECT \"customer_id\", \"currency_code\", tarlex_sum(\"amount_minor\") FROM"
                                        " \"customer_ledger_entries\" WHERE \"customer_id\" IN ")
                + sqlPlaceholders(slice.size()) + QStringLiteral(" GROUP BY \"customer_id\", \"currency_code\""));
        s.bindAll(args);
        while (s.step())
            out[s.text(0)][s.text(1)] = s.isNull(2) ? 0 : s.integer(2);
    }
    return out;
}

namespace {

// The open charges of the customers in `owed` (what each owes in the currency, above zero).
OpenCharges openChargesOf(Database& db, const QString& currencyCode, const std::map<QString, int64_t>& owed,
    const std::optional<QString>& customerId)
{
    if (owed.empty())
        return {};
    // Only this fixed fragment is put into the SQL text; the id itself is bound, after the
    // currency code because its ? comes second.
    const QString onlyOne = customerId ? QStringLiteral(" AND \"customer_id\" = ?") : QString();
    std::vector<SqlValue> args { currencyCode };
    if (customerId)
        args.emplace_back(*customerId);

    // One pass over the charges, newest first per customer, in the order of the partial index
    // "perf_ledger_charges" (no sort): a charge stays open while the charges strictly newer
    // than it do not yet cover the balance. Only open charges get their time written out.
    OpenCharges out;
    // The sign alone makes an entry a charge here, whatever its type_key. The loop below depends
    // on this order: rows of one customer must be adjacent and newest first.
    Statement s = db.prepare(QStringLiteral("SELECT \"customer_id\", \"id\", \"type_key\", \"amount_minor\","
                                            " \"created_at\" FROM \"customer_ledger_entries\" WHERE"
                                            " \"currency_code\" = ?%1 AND \"amount_minor\" > 0 ORDER BY"
                                            " \"customer_id\", \"created_at\" DESC, \"id\" DESC")
                                 .arg(onlyOne));
    s.bindAll(args);
    QByteArray customer;
    int64_t balance = 0;
    int64_t newer = 0;
    bool owing = false;
    std::vector<LedgerEntry> charges;
    // Closes the customer being read. The charges were gathered newest first and are turned round
    // to oldest first for agingInput. The hint at the end only saves time; a differing sort order
    // in the database would not make the map wrong.
    auto finish = [&] {
        if (!charges.empty()) {
            std::reverse(charges.begin(), charges.end());
            out.emplace_hint(out.end(), QString::fromUtf8(customer), agingInput(charges, balance));
        }
        charges.clear();
    };
    while (s.step()) {
        const QByteArrayView next = s.utf8(0);
        // next only views the text of the current row, so customer keeps its own copy to compare
        // with later rows.
        if (next != customer) {
            // Has to run before customer and balance are overwritten, as it files the gathered
            // charges under the old values.
            finish();
            customer = next.toByteArray();
            const auto found = owed.find(QString::fromUtf8(customer));
            owing = found != owed.end();
            balance = owing ? found->second : 0;
            newer = 0;
        }
        // With a balance of 50 and charges of 30, 40 and 20 from newest to oldest, 30 is kept
        // (newer 0), then 40 (newer 30), and 20 is skipped because newer is 70. So 30 and 40 are
        // open, the 40 only in part.
        if (!owing || newer >= balance)
            continue;
        const int64_t amount = s.integer(3);
        charges.push_back(LedgerEntry { s.text(1), s.text(2), currencyCode, amount, isoUtc(s.integer(4)) });
        // The sum is formed in 128 bits and capped, so huge amounts cannot wrap round to a
        // negative value and reopen older charges.
        newer = saturatedInt64(Int128(newer) + amount);
    }
    // No further row announces the end of the last customer, so its charges are filed here.
    finish();
    return out;
}

} // namespace

OpenCharges openChargesIn(Database& db, const QString& currencyCode, const std::optional<QString>& customerId)
{
    const QString onlyOne = customerId ? QStringLiteral(" AND \"customer_id\" = ?") : QString();
    std::vector<SqlValue> args { currencyCode };
    if (customerId)
        args.emplace_back(*customerId);
    std::map<QString, int64_t> owed;
    // HAVING leaves out customers who are even or in credit, so openChargesOf can take every
    // balance in owed as above zero.
    Statement s = db.prepare(QStringLiteral("SELECT \"customer_id\", tarlex_sum(\"amount_minor\") FROM"
                                            " \"customer_ledger_entries\" WHERE \"currency_code\" = ?%1"
                                            " GROUP BY \"customer_id\" HAVING tarlex_sum(\"amount_minor\") > 0")
                                 .arg(onlyOne));
    s.bindAll(args);
    while (s.step())
        owed.emplace_hint(owed.end(), s.text(0), s.integer(1));
    return openChargesOf(db, currencyCode, owed, customerId);
}

DebtBook loadDebtBook(Database& db, int64_t nowMs, const QString& primaryCode, const std::optional<RateContext>& rate,
    const std::vector<QString>& debtCurrencies)
{
    // One grouped pass gives every customer's balances and, from them, who owes in at least
    // one currency; most customers of a store with credit sales are in the book, so reading
    // their balances again by id would walk the ledger twice.
    std::map<QString, Balances> balances;
    Statement s
        = db.prepare(QStringLiteral("SELECT \"customer_id\", \"currency_code\", tarlex_sum(\"amount_minor\")"
                                    " FROM \"customer_ledger_entries\" GROUP BY \"customer_id\", \"currency_code\""));
    while (s.step())
        balances[s.text(0)][s.text(1)] = s.isNull(2) ? 0 : s.integer(2);
    std::vector<QString> owing;
    for (const auto& [id, sums] : balances) {
        // A credit in one currency does not offset a debt in another: -500 in one and 20 in
        // another still puts the customer in the book.
        if (std::any_of(sums.begin(), sums.end(), [](const auto& sum) { return sum.second > 0; }))
            owing.push_back(id);
    }
    std::vector<CustomerWithBalance> customers;
    // The balances cover every customer id in the ledger, deleted ones included; this step keeps
    // only the live ones.
    for (CustomerRow& row : liveCustomers(db, owing)) {
        // Copied, not moved out, because the loop over balances further down still needs the
        // primary currency sums.
        Balances sums = balances.at(row.id);
        customers.push_back(CustomerWithBalance { std::move(row), std::move(sums) });
    }
    // The grouped pass also tells what each customer owes in the primary currency.
    std::map<QString, int64_t> owedPrimary;
    for (const auto& [id, sums] : balances) {
        const auto primary = sums.find(primaryCode);
        if (primary != sums.end() && primary->second > 0)
            owedPrimary.emplace_hint(owedPrimary.end(), id, primary->second);
    }
    return buildDebtBook(
        customers, openChargesOf(db, primaryCode, owedPrimary, std::nullopt), nowMs, primaryCode, rate, debtCurrencies);
}

void retireDebtBook(DebtBook book)
{
    // The pool's task must be copyable, and a shared pointer makes it so without copying the book.
    auto retired = std::make_shared<DebtBook>(std::move(book));
    // Needs a running event loop in the calling thread. Moving the pointer on into the task leaves
    // no reference behind in the timer's function, so the last one is dropped on the pool thread.
    QTimer::singleShot(0, [retired]() mutable {
        QThreadPool::globalInstance()->start([last = std::move(retired)]() mutable { last.reset(); });
    });
}

Watch<DebtBook> watchDebtBook(Database& db, int64_t nowMs, QString primaryCode, std::optional<RateContext> rate,
    std::vector<QString> debtCurrencies, WatchListener<DebtBook> listener)
{
    // The load runs later and repeatedly, so it holds copies of the arguments. nowMs is among
    // them: re-runs after a write still age the debt as of that moment, and a later time needs a
    // new watch.
    return std::make_unique<WatchedQuery<DebtBook>>(
        db, TableSet { kCustomers, kLedger },
        [=](Database& worker) { return loadDebtBook(worker, nowMs, primaryCode, rate, debtCurrencies); },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

LedgerPage loadLedgerPage(Database& db, const QString& customerId, int64_t pageSize, int64_t page)
{
    if (pageSize < 1)
        throw ArgumentError(QStringLiteral("pageSize"), QString::number(pageSize), QStringLiteral("muss > 0 sein"));
    LedgerPage out;
    out.pageSize = pageSize;
    out.total = integerOr(
        db.select(QStringLiteral("SELECT COUNT(*) FROM \"customer_ledger_entries\" WHERE \"customer_id\" = ?"),
              { customerId })
            .at(0)
            .values()
            .at(0));
    // With 60 entries at 25 a page, a request for page 9 becomes page 3, offset 50, with 10 rows.
    out.page = clampPage(page, pageCount(out.total, pageSize));
    // The id breaks ties between entries of the same millisecond. Without it such entries could
    // swap between two reads and show up on two pages or on none.
    const std::vector<LedgerEntryRow> rows = selectRows(db, CustomerLedgerEntriesTable(),
        QStringLiteral("WHERE \"customer_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC LIMIT ? OFFSET ?"),
        { customerId, pageSize, pageSize * (out.page - 1) });
    if (rows.empty())
        return out;

    // The balance just after the page's newest entry: everything minus what is newer.
    const LedgerEntryRow& anchor = rows.front();
    const int64_t anchorMs = anchor.createdAt.toMSecsSinceEpoch();
    std::map<QString, int64_t> running;
    // The CASE must mirror the ORDER BY above, id tie-break included, or the balances shift. For
    // entries +20, -30, +100 from newest to oldest and a page starting at -30, the total is 90,
    // newer entries make 20, and the balance after -30 is 70.
    for (const ResultRow& row : db.select(
             QStringLiteral(
                 "SELECT \"currency_code\", tarlex_sum(\"amount_minor\"), tarlex_sum(CASE WHEN \"created_at\" > ? OR"
                 " (\"created_at\" = ? AND \"id\" > ?) THEN \"amount_minor\" ELSE 0 END)"
                 " FROM \"customer_ledger_entries\" WHERE \"customer_id\" = ? GROUP BY \"currency_code\""),
             { anchorMs, anchorMs, anchor.id, customerId }))
        running[std::get<QString>(row.values().at(0))]
            = saturatedSub(integerOr(row.values().at(1)), integerOr(row.values().at(2)));

    std::vector<QString> orderIds;
    for (const LedgerEntryRow& row : rows) {
        // A reference, so that taking off the row's amount prepares the next older row of the same
        // currency: 70 minus -30 gives 100 after the +100 entry. Other currencies keep their own
        // running value.
        int64_t& balance = running[row.currencyCode];
        out.entries.push_back(TimelineEntry { row, balance });
        // Saturated as the sums are: rows beyond what the program writes still read.
        balance = saturatedSub(balance, row.amountMinor);
        if (refersToOrder(row))
            orderIds.push_back(*row.refId);
    }
    // Several entries may name the same order; the map keeps one number for each id, and an id
    // without an order row gets none.
    for (const std::vector<QString>& slice : chunked(orderIds)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        for (const ResultRow& row : db.select(QStringLiteral("SELECT \"id\", \"invoice_number\" FROM \"orders\""
                                                             " WHERE \"id\" IN ")
                     + sqlPlaceholders(slice.size()),
                 args))
            out.orderNumbers[std::get<QString>(row.values().at(0))] = std::get<QString>(row.values().at(1));
    }
    return out;
}

Watch<LedgerPage> watchLedgerPage(Database& db, QString customerId, int64_t page, WatchListener<LedgerPage> listener)
{
    // Orders are followed as well because the page shows their invoice numbers. The load keeps a
    // reference to db, which therefore has to outlive the watch.
    return std::make_unique<WatchedQuery<LedgerPage>>(
        db, TableSet { kLedger, kOrders },
        [&db, customerId = std::move(customerId), page] {
            return loadLedgerPage(db, customerId, kLedgerPageSize, page);
        },
        std::move(listener));
}

CustomerPage loadCustomerPage(Database& db, const CustomerListQuery& query)
{
    const SqlCondition where = customerFilter(query.search, query.statusId);
    CustomerPage out;
    // Counting with the same condition that selects the rows keeps total, page count and items in
    // agreement.
    out.total = integerOr(
        db.select(QStringLiteral("SELECT COUNT(*) FROM \"customers\" ") + where.sql, where.args).at(0).values().at(0));
    out.page = clampPage(query.page, pageCount(out.total, kCustomerPageSize));
    std::vector<SqlValue> args = where.args;
    // Limit and offset go after the filter's arguments, as their placeholders stand last in the
    // statement; page 3 skips 100 rows.
    args.emplace_back(kCustomerPageSize);
    args.emplace_back((out.page - 1) * kCustomerPageSize);
    out.items = withBalances(db,
        selectRows(db, CustomersTable(),
            where.sql + QStringLiteral(" ORDER BY \"search_text\" ASC, \"id\" ASC LIMIT ? OFFSET ?"), args));
    return out;
}

Watch<CustomerPage> watchCustomerPage(Database& db, CustomerListQuery query, WatchListener<CustomerPage> listener)
{
    return std::make_unique<WatchedQuery<CustomerPage>>(
        db, TableSet { kCustomers, kLedger }, [&db, query = std::move(query)] { return loadCustomerPage(db, query); },
        std::move(listener));
}

// COALESCE matters for entries without a ref_type: comparing NULL with 'order' gives NULL, which
// could drop the entry from the visits instead of keeping it.
std::vector<CustomerVisit> loadVisitData(Database& db)
{
    // The partial index of unvoided orders by customer and time answers the first
    // subquery; the ledger's index by customer and time the second.
    Statement s = db.prepare(QStringLiteral(
        "SELECT c.\"id\", c.\"created_at\","
        " (SELECT MAX(o.\"created_at\") FROM \"orders\" o WHERE o.\"customer_id\" = c.\"id\""
        " AND o.\"voided_at\" IS NULL),"
        " (SELECT MAX(l.\"created_at\") FROM \"customer_ledger_entries\" l WHERE l.\"customer_id\" = c.\"id\""
        " AND l.\"type_key\" IN ('CHARGE', 'PAYMENT', 'MANUAL_CHARGE', 'CASH_OUT')"
        " AND NOT (COALESCE(l.\"ref_type\", '') = 'order' AND EXISTS (SELECT 1 FROM \"orders\" v"
        " WHERE v.\"id\" = l.\"ref_id\" AND v.\"voided_at\" IS NOT NULL)))"
        " FROM \"customers\" c WHERE c.\"deleted_at\" IS NULL"));
    std::vector<CustomerVisit> out;
    while (s.step()) {
        VisitInput visit;
        visit.createdAtMs = s.integer(1);
        // MAX over no rows is NULL. The field is then left unset, because 0 would read as a visit
        // in 1970.
        if (!s.isNull(2))
            visit.lastOrderMs = s.integer(2);
        if (!s.isNull(3))
            visit.lastLedgerMs = s.integer(3);
        out.emplace_back(s.text(0), visit);
    }
    return out;
}

AbsentPage loadAbsentPage(Database& db, const AbsentQuery& query, int64_t nowMs, const ZoneSetting& timeZone)
{
    std::optional<std::set<QString>> filter;
    // Asks tokensMatch itself whether the text yields a condition, so the decision agrees with
    // what customerFilter would add.
    const bool searching = tokensMatch(QStringLiteral("\"search_text\""), query.search).has_value();
    if (searching || query.statusId) {
        const SqlCondition where = customerFilter(query.search, query.statusId);
        // Created even when no row follows: an empty set means nobody matches, whereas no set
        // means nothing is filtered.
        filter.emplace();
        for (const ResultRow& row :
            db.select(QStringLiteral("SELECT \"id\" FROM \"customers\" ") + where.sql, where.args))
            filter->insert(std::get<QString>(row.values().at(0)));
    }
    // All visit data goes in and the filter is passed beside it, so anyLongAbsent can be judged
    // over all live customers and not just the matches.
    const AbsentView view = absentView(loadVisitData(db), nowMs, timeZone, query.minDays, filter);

    AbsentPage out;
    out.hasLongAbsent = view.anyLongAbsent;
    out.total = static_cast<int64_t>(view.customers.size());
    out.page = clampPage(query.page, pageCount(out.total, kCustomerPageSize));
    // For 120 customers on page 3 the slice runs from 100 to 120; both ends are capped at the size
    // so the iterators stay in range.
    const auto first = std::min<std::size_t>(view.customers.size(), (out.page - 1) * kCustomerPageSize);
    const auto last = std::min<std::size_t>(view.customers.size(), first + kCustomerPageSize);
    const std::vector<AbsentCustomer> slice(view.customers.begin() + first, view.customers.begin() + last);

    std::vector<QString> ids;
    for (const AbsentCustomer& absent : slice)
        ids.push_back(absent.customerId);
    std::map<QString, CustomerWithBalance> found;
    for (CustomerWithBalance& customer : withBalances(db, liveCustomers(db, ids))) {
        const QString id = customer.customer.id;
        found.emplace(id, std::move(customer));
    }
    // Walks the slice, not the map, to keep the order absentView gave, since liveCustomers returns
    // rows in no promised order. An id without a live row is left out, which makes the page
    // shorter but leaves total as it was.
    for (const AbsentCustomer& absent : slice) {
        const auto customer = found.find(absent.customerId);
        if (customer != found.end())
            out.items.push_back(AbsentItem { customer->second, absent });
    }
    return out;
}

Watch<AbsentPage> watchAbsentPage(
    Database& db, AbsentQuery query, int64_t nowMs, ZoneSetting timeZone, WatchListener<AbsentPage> listener)
{
    // As with the debt book, nowMs is fixed when the watch is made, so absences do not grow until
    // a new watch is set up.
    return std::make_unique<WatchedQuery<AbsentPage>>(
        db, TableSet { kCustomers, kOrders, kLedger },
        [=](Database& worker) { return loadAbsentPage(worker, query, nowMs, timeZone); }, std::move(listener),
        WatchOptions { .weight = ReadWeight::heavy });
}

} // namespace tarlex
