/*
 * Reads and changes the currencies of the current store, tells what still uses a currency, and
 * keeps the history of exchange rates. Most methods look up the current store first: without one
 * the reads return nothing, while the writes to its currencies and rates throw. Writes check the
 * member's right before they open a transaction. Each watch runs the same private or public query
 * as its one-time read, so both follow the same rules.
 */
#include "data/repositories/currency_repository.h"

#include "core/ids.h"
#include "core/money/currency.h"
#include "data/db/table_access.h"
#include "data/repositories/currency_usage_counter.h"

namespace tarlex {

namespace {

const QString kCurrencySettingsRight = QStringLiteral("store.settings.write");
const QString kNoStore = QStringLiteral("Kein Laden eingerichtet.");

// Runs a count with the code as its one bound value. No row, or a value that is not an integer,
// counts as 0.
int64_t countOf(Database& db, const QString& sql, const QString& code)
{
    const std::vector<ResultRow> rows = db.select(sql, { code });
    if (rows.empty())
        return 0;
    const auto* n = std::get_if<int64_t>(&rows.front().values().at(0));
    return n ? *n : 0;
}

// A store currency that the money table does not know yet is made known, so that amounts in
// it can be formatted and rounded; a known code stays as it is.
void registerUnknown(const CurrencyRow& row)
{
    // The range is checked before the cast to int, so a stored value outside it is skipped and
    // never narrowed.
    if (row.minorUnits >= 0 && row.minorUnits <= kMaxRowCurrencyMinorUnits)
        registerRowCurrency(Currency { row.code, static_cast<int>(row.minorUnits), row.roundingStepMinor, row.symbol });
}

} // namespace

CurrencyRepository::CurrencyRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

QString CurrencyUsage::toString() const
{
    return QStringLiteral("CurrencyUsage(products: %1, creditLimits: %2, openBalances: %3)")
        .arg(products)
        .arg(creditLimits)
        .arg(openBalances);
}

// The base class is built first, so the message is put together from `code` before the member
// takes the string by move. For EUR with one product it reads "CurrencyInUseException(EUR,
// CurrencyUsage(products: 1, creditLimits: 0, openBalances: 0))".
CurrencyInUseException::CurrencyInUseException(QString code, CurrencyUsage usage)
    : TarlexError(
        QStringLiteral("CurrencyInUseException(") + code + QStringLiteral(", ") + usage.toString() + QLatin1Char(')'))
    , m_code(std::move(code))
    , m_usage(usage)
{
}

std::vector<CurrencyRow> CurrencyRepository::currencies()
{
    return selectRows(m_app.db(), m_app.currencies(), QStringLiteral("ORDER BY \"code\""));
}

std::optional<CurrencyRow> CurrencyRepository::currency(const QString& code)
{
    std::vector<CurrencyRow> rows
        = selectRows(m_app.db(), m_app.currencies(), QStringLiteral("WHERE \"code\" = ? LIMIT 1"), { code });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Works on the shared currency table and not on the store's links: a currency stored here is not
// listed for the store until a link to it exists.
void CurrencyRepository::upsertCurrency(const CurrenciesCompanion& currency, const std::optional<Actor>& actingFor)
{
    requireStoreRight(m_ctx, kCurrencySettingsRight, actingFor);
    insert(m_app.db(), m_app.currencies(), currency, InsertMode::insertOrUpdate);
}

// Serves both the one-time read and the watch. Besides reading, it registers the currencies it
// meets, so a caller that has received the list can format amounts in them.
std::vector<StoreCurrencyInfo> CurrencyRepository::storeCurrencyQuery(bool includeInactive)
{
    const std::optional<StoreRow> store = currentStoreOf(m_app);
    if (!store)
        return {};
    // The primary currency is listed even when its link is marked inactive, so the short list does
    // not lose it.
    const std::vector<StoreCurrencyRow> links = selectRows(m_app.db(), m_app.storeCurrencies(),
        includeInactive ? QStringLiteral(
            "WHERE \"store_id\" = ? ORDER BY \"is_primary\" DESC, \"display_order\", \"currency_code\"")
                        : QStringLiteral("WHERE \"store_id\" = ? AND (\"is_active\" = 1 OR \"is_primary\" = 1)"
                                         " ORDER BY \"is_primary\" DESC, \"display_order\", \"currency_code\""),
        { store->id });
    std::vector<StoreCurrencyInfo> infos;
    infos.reserve(links.size());
    for (const StoreCurrencyRow& link : links) {
        std::optional<CurrencyRow> row = currency(link.currencyCode);
        // Has to run before the row is moved into the result below. A link whose code has no
        // currency row is still listed, just without its currency.
        if (row)
            registerUnknown(*row);
        infos.push_back(StoreCurrencyInfo { link, std::move(row) });
    }
    return infos;
}

std::vector<StoreCurrencyInfo> CurrencyRepository::storeCurrencies()
{
    return storeCurrencyQuery(false);
}

// The query captures this repository, which must therefore outlive the watch. All three tables
// feed the result: the links, their currency rows and the choice of the current store.
Watch<std::vector<StoreCurrencyInfo>> CurrencyRepository::watchStoreCurrencies(
    WatchListener<std::vector<StoreCurrencyInfo>> listener, bool includeInactive)
{
    return std::make_unique<WatchedQuery<std::vector<StoreCurrencyInfo>>>(
        m_app.db(),
        TableSet { m_app.storeCurrencies().tableName(), m_app.currencies().tableName(), m_app.stores().tableName() },
        [this, includeInactive] { return storeCurrencyQuery(includeInactive); }, std::move(listener));
}

// The given rows become the complete set, so a currency left out loses its link and an empty list
// removes all of them.
void CurrencyRepository::setStoreCurrencies(
    const QString& storeId, const std::vector<StoreCurrencyRow>& rows, const std::optional<Actor>& actingFor)
{
    requireStoreRight(m_ctx, kCurrencySettingsRight, actingFor);
    m_app.db().transaction([&] {
        const std::optional<StoreRow> store = currentStoreOf(m_app);
        if (!store)
            throw StateError(kNoStore);
        if (storeId != store->id)
            throw ArgumentError(QStringLiteral("storeId"), storeId, QStringLiteral("nicht der aktuelle Laden"));
        // Every row is checked before anything is removed; one row of another store refuses the
        // whole call.
        for (const StoreCurrencyRow& row : rows) {
            if (row.storeId != store->id)
                throw ArgumentError(QStringLiteral("storeId"), row.storeId, QStringLiteral("nicht der aktuelle Laden"));
        }
        // The old links go first, as a row for a currency that stays in the set would otherwise
        // meet its own earlier link.
        remove(m_app.db(), m_app.storeCurrencies(), QStringLiteral("\"store_id\" = ?"), { store->id });
        for (const StoreCurrencyRow& row : rows)
            insertRow(m_app.db(), m_app.storeCurrencies(), row);
    });
}

// Switching on creates the link if the store has none, while switching off keeps the link and only
// marks it inactive, so its place in the order survives. All checks run in the transaction that
// writes, so they judge the state that is being changed.
bool CurrencyRepository::setStoreCurrencyActive(const QString& code, bool active,
    const std::optional<CurrenciesCompanion>& currencyRow, bool cloud, const std::optional<Actor>& actingFor)
{
    requireStoreRight(m_ctx, kCurrencySettingsRight, actingFor);
    Database& db = m_app.db();
    return db.transaction([&] {
        const std::optional<StoreRow> store = currentStoreOf(m_app);
        if (!store)
            throw StateError(kNoStore);
        std::vector<StoreCurrencyRow> links = selectRows(db, m_app.storeCurrencies(),
            QStringLiteral("WHERE \"store_id\" = ? AND \"currency_code\" = ? LIMIT 1"), { store->id, code });
        const std::optional<StoreCurrencyRow> link
            = links.empty() ? std::nullopt : std::optional<StoreCurrencyRow>(links.front());
        // The store row and the link can each name the primary currency, and either is enough to
        // refuse. This comes before the comparison of states, so even switching the primary
        // currency on throws instead of returning false.
        if (code == store->primaryCurrencyCode || (link && link->isPrimary))
            throw StateError(QStringLiteral("Die Hauptwährung ist immer an."));
        // No link counts as inactive: switching off a currency the store never had returns false
        // and writes nothing.
        if ((link ? link->isActive : false) == active)
            return false;
        if (!active) {
            // Only switching off asks for the usage; a single product, credit limit or open
            // balance is enough to refuse it.
            const CurrencyUsage usage = currencyUsage(code);
            if (usage.products > 0 || usage.creditLimits > 0 || usage.openBalances > 0)
                throw CurrencyInUseException(code, usage);
        }
        const QDateTime now = m_ctx.now();
        // Without a link `active` can only be true here, since false would have matched the
        // missing link above and returned.
        if (!link) {
            // The caller's currency row only fills a gap; one already stored is not overwritten.
            if (currencyRow && !currency(code))
                insert(db, m_app.currencies(), *currencyRow, InsertMode::insertOrUpdate);
            const std::vector<ResultRow> top = db.select(
                QStringLiteral("SELECT MAX(\"display_order\") FROM \"store_currencies\" WHERE \"store_id\" = ?"),
                { store->id });
            // MAX over no links gives null and not an integer, so the first link gets 2. With a
            // highest order of 4, inactive links included, the new one gets 5.
            const auto* highest = top.empty() ? nullptr : std::get_if<int64_t>(&top.front().values().at(0));
            StoreCurrenciesCompanion row = StoreCurrenciesCompanion::insert(store->id, code);
            row.displayOrder = highest ? *highest + 1 : 2;
            row.updatedAt = std::optional<QDateTime>(now);
            insert(db, m_app.storeCurrencies(), row);
        } else {
            StoreCurrenciesCompanion change;
            change.isActive = active;
            change.updatedAt = std::optional<QDateTime>(now);
            update(db, m_app.storeCurrencies(), change, QStringLiteral("\"store_id\" = ? AND \"currency_code\" = ?"),
                { store->id, code });
        }
        // The mark is keyed by the currency code and made in the same transaction as the change,
        // and only if the caller asks for it with `cloud`.
        if (cloud)
            m_ctx.mark(SyncKind::storeCurrencies, code, now);
        return true;
    });
}

// Gathers the three counts that setStoreCurrencyActive() needs to be 0 before it switches a
// currency off.
CurrencyUsage CurrencyRepository::currencyUsage(const QString& code)
{
    Database& db = m_app.db();
    CurrencyUsage usage;
    // The kept count is one row; until it is laid out (after the first screen) or while it
    // cannot be trusted, the prices of that currency are counted.
    const std::optional<int64_t> counted = countedCurrencyUsage(db, code);
    usage.products = counted ? *counted : currencyUsageFromPrices(db, code);
    usage.creditLimits = countOf(db,
        QStringLiteral("SELECT COUNT(*) AS n FROM customers WHERE deleted_at IS NULL AND credit_limit_currency = ?1 "
                       "AND credit_limit_minor > 0"),
        code);
    // Summed per customer, so entries of one customer can cancel out: 500 and -500 leave nothing
    // open. The same two amounts for two different customers are two open balances, because
    // neither sum is 0.
    usage.openBalances = countOf(db,
        QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT customer_id FROM customer_ledger_entries WHERE "
                       "currency_code = ?1 GROUP BY customer_id HAVING tarlex_sum(amount_minor) <> 0)"),
        code);
    return usage;
}

std::vector<QString> CurrencyRepository::pricedCurrencies(const QString& primaryCode)
{
    const std::optional<StoreRow> store = currentStoreOf(m_app);
    if (!store)
        return {};
    // Driven from the store's few currencies, each asking whether one live product is priced in
    // it, so that the read stops at the first such price instead of joining every price of the
    // catalogue (the till reads this before its first frame and after every product write).
    std::vector<QString> codes;
    // The primary currency is left out twice, by the link's own flag and by the caller's code, so
    // the two need not agree. Both are bound in the order of their placeholders: the store first,
    // then the code.
    for (const ResultRow& row :
        m_app.db().select(QStringLiteral("SELECT sc.\"currency_code\" FROM \"store_currencies\" sc"
                                         " WHERE sc.\"store_id\" = ? AND sc.\"is_active\" = 1 AND sc.\"is_primary\" = 0"
                                         " AND NOT (sc.\"currency_code\" = ?)"
                                         " AND EXISTS (SELECT 1 FROM \"product_prices\" pp"
                                         " CROSS JOIN \"products\" p ON p.\"id\" = pp.\"product_id\""
                                         " WHERE pp.\"currency_code\" = sc.\"currency_code\" AND pp.\"sell_minor\" > 0"
                                         " AND p.\"deleted_at\" IS NULL AND p.\"is_active\" = 1)"
                                         " ORDER BY sc.\"display_order\", sc.\"currency_code\""),
            { store->id, primaryCode }))
        codes.push_back(std::get<QString>(row.values().at(0)));
    return codes;
}

// `primaryCode` is copied into the query and stays fixed as long as the watch lives; another
// primary code needs a new watch. The repository must outlive the watch.
Watch<std::vector<QString>> CurrencyRepository::watchPricedCurrencies(
    const QString& primaryCode, WatchListener<std::vector<QString>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<QString>>>(
        m_app.db(),
        TableSet { m_app.storeCurrencies().tableName(), m_app.productPrices().tableName(), m_app.products().tableName(),
            m_app.stores().tableName() },
        [this, primaryCode] { return pricedCurrencies(primaryCode); }, std::move(listener));
}

// A rate is not edited in place: the open one gets an end and a new row begins at the same moment,
// which keeps the history without a gap. `actingFor` takes precedence over `userId` when the
// acting member is worked out.
ExchangeRateRow CurrencyRepository::setRate(const QString& baseCode, const QString& quoteCode, int64_t rateMicros,
    const std::optional<QString>& userId, const std::optional<Actor>& actingFor)
{
    if (rateMicros <= 0)
        throw ArgumentError(QStringLiteral("rateMicros"), QString::number(rateMicros), QStringLiteral("muss > 0 sein"));
    // The member signed in sets the rate and is recorded for it; at the till that is any active
    // member, so a rate is never recorded for nobody. A caller naming another member is refused.
    const Actor actor = m_ctx.acting(actingFor ? actingFor
            : userId                           ? std::optional(Actor::member(userId))
                                               : std::nullopt);
    requireStoreRight(m_ctx, QStringLiteral("pos.checkout"), actor);
    Database& db = m_app.db();
    return db.transaction([&] {
        const std::optional<StoreRow> store = currentStoreOf(m_app);
        if (!store)
            throw StateError(kNoStore);
        const QDateTime now = m_ctx.now();
        // Closing must come before the insert, because the new row has no end either and would
        // match this condition too. Only this direction of the pair is closed; a rate from quote
        // to base stays open.
        ExchangeRatesCompanion close;
        close.effectiveTo = std::optional<QDateTime>(now);
        update(db, m_app.exchangeRates(), close,
            QStringLiteral(
                "\"store_id\" = ? AND \"base_code\" = ? AND \"quote_code\" = ? AND \"effective_to\" IS NULL"),
            { store->id, baseCode, quoteCode });
        const QString id = newId(m_ctx.clock());
        ExchangeRatesCompanion row
            = ExchangeRatesCompanion::insert(id, store->id, baseCode, quoteCode, rateMicros, now);
        // A system actor has no member of its own, so the caller's `userId` is recorded, which may
        // be none. Otherwise the member who passed the check is recorded.
        row.setByUserId = actor.isSystem() ? userId : actor.userId();
        insert(db, m_app.exchangeRates(), row);
        m_ctx.mark(SyncKind::exchangeRates, id, now);
        // Read back from the table, so the caller gets the row as stored, with the columns that
        // the insert did not name.
        return selectRows(db, m_app.exchangeRates(), QStringLiteral("WHERE \"id\" = ?"), { id }).front();
    });
}

// Picks by the start time alone and does not look at effective_to. If two rates begin at the same
// moment, the larger id wins.
std::optional<ExchangeRateRow> CurrencyRepository::rateQuery(
    const QString& baseCode, const QString& quoteCode, const std::optional<int64_t>& beganBy)
{
    const std::optional<StoreRow> store = currentStoreOf(m_app);
    if (!store)
        return std::nullopt;
    std::vector<SqlValue> args { store->id, baseCode, quoteCode };
    QString tail = QStringLiteral("WHERE \"store_id\" = ? AND \"base_code\" = ? AND \"quote_code\" = ?");
    // The condition and its value are added together, so the placeholders and the arguments stay
    // in step. With rates beginning at 100 and 300, a limit of 200 gives the first, and no limit
    // gives the second.
    if (beganBy) {
        tail += QStringLiteral(" AND \"effective_from\" <= ?");
        args.emplace_back(*beganBy);
    }
    tail += QStringLiteral(" ORDER BY \"effective_from\" DESC, \"id\" DESC LIMIT 1");
    std::vector<ExchangeRateRow> rows = selectRows(m_app.db(), m_app.exchangeRates(), tail, args);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<ExchangeRateRow> CurrencyRepository::currentRate(const QString& baseCode, const QString& quoteCode)
{
    // The limit is passed in milliseconds since the epoch, the unit in which effective_from is
    // compared.
    return rateQuery(baseCode, quoteCode, m_ctx.now().toMSecsSinceEpoch());
}

Watch<std::optional<ExchangeRateRow>> CurrencyRepository::watchCurrentRate(
    const QString& baseCode, const QString& quoteCode, WatchListener<std::optional<ExchangeRateRow>> listener)
{
    // No time limit is passed, so a rate dated ahead is delivered here while currentRate() still
    // returns the one before it. The repository must outlive the watch.
    return std::make_unique<WatchedQuery<std::optional<ExchangeRateRow>>>(
        m_app.db(), TableSet { m_app.exchangeRates().tableName(), m_app.stores().tableName() },
        [this, baseCode, quoteCode] { return rateQuery(baseCode, quoteCode, std::nullopt); }, std::move(listener));
}

} // namespace tarlex
