/*
 * Moves the store from one trade to another in a single transaction, or refuses when the check of
 * the collected facts blocks it. change() tests the key and the member's right first, then reads
 * the store inside the transaction, has facts() count bills, reservations, lots and, in cloud
 * mode, waiting outbox entries, and only then writes. The category step comes last and continues
 * from the highest sort order of the live categories.
 */
#include "data/repositories/business_type_repository.h"

#include "core/profiles/business_profiles.h"
#include "data/db/table_access.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/store_repository.h"
#include "data/sync/generated/sync_kinds.g.h"

#include <algorithm>

namespace tarlex {

namespace {

// The outbox kinds of restaurant changes that a trade without tables could no longer push.
const std::vector<QString>& restaurantKinds()
{
    // These are the wire names, since facts() compares them with the kinds the outbox reports.
    static const std::vector<QString> kinds { wireName(SyncKind::tableRounds), wireName(SyncKind::tableLineChanges),
        wireName(SyncKind::tableSettlements), wireName(SyncKind::floorPlan) };
    return kinds;
}

} // namespace

BusinessTypeBlockedException::BusinessTypeBlockedException(TypeChangeCheck check)
    : TarlexError(QStringLiteral("BusinessTypeBlockedException(open: ") + QString::number(check.openTableBills)
        + QStringLiteral(", pending: ") + QString::number(check.pendingTableSync) + QLatin1Char(')'))
    , m_check(check)
{
}

BusinessTypeRepository::BusinessTypeRepository(AppDatabase& database, StoreRepository& stores,
    CategoryRepository& categories, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
    , m_stores(stores)
    , m_categories(categories)
    , m_stock(database)
{
}

const std::vector<QString>& BusinessTypeRepository::knownTypes()
{
    static const std::vector<QString> types { QStringLiteral("SUPERMARKET"), QStringLiteral("PHARMACY"),
        QStringLiteral("RETAIL"), QStringLiteral("RESTAURANT"), QStringLiteral("CAFE"), QStringLiteral("BAKERY"),
        QStringLiteral("ELECTRONICS"), QStringLiteral("SERVICE"), QStringLiteral("PRINTING"), QStringLiteral("BUTCHER"),
        QStringLiteral("HARDWARE"), QStringLiteral("FABRIC"), QStringLiteral("PERFUME"), QStringLiteral("STATIONERY"),
        QStringLiteral("MOBILE") };
    return types;
}

int64_t BusinessTypeRepository::count(const QString& table, const QString& condition, const std::vector<SqlValue>& args)
{
    const std::vector<ResultRow> rows = m_app.db().select(
        QStringLiteral("SELECT COUNT(*) FROM \"") + table + QStringLiteral("\" WHERE ") + condition, args);
    // COUNT(*) yields one row even when nothing matches, so front() has a row to read.
    return std::get<int64_t>(rows.front().values().front());
}

int64_t BusinessTypeRepository::highestSort()
{
    // MAX over no rows is NULL, which the int64_t read below could not take; COALESCE turns it
    // into 0.
    const std::vector<ResultRow> rows = m_app.db().select(
        QStringLiteral("SELECT COALESCE(MAX(\"sort_order\"), 0) FROM \"categories\" WHERE \"deleted_at\" IS NULL"));
    return std::get<int64_t>(rows.front().values().front());
}

bool BusinessTypeRepository::hasProducts()
{
    return !m_app.db()
                .select(QStringLiteral("SELECT 1 FROM \"products\" WHERE \"deleted_at\" IS NULL LIMIT 1"))
                .empty();
}

TypeChangeFacts BusinessTypeRepository::facts(bool includePending)
{
    TypeChangeFacts facts;
    // An open order without a table does not count: it has no table data to strand.
    facts.openTableBills = count(
        QStringLiteral("orders"), QStringLiteral("\"payment_status_key\" = 'open' AND \"table_id\" IS NOT NULL"));
    facts.upcomingReservations = count(QStringLiteral("reservations"),
        QStringLiteral("\"status_key\" IN ('booked', 'seated') AND \"starts_at\" >= ?"),
        { m_ctx.now().toMSecsSinceEpoch() });
    // Lots are counted, not products: a product with three lots in stock adds three.
    for (const auto& entry : m_stock.lotsByProduct())
        facts.lotsWithStock += static_cast<int64_t>(entry.second.withStock().size());
    if (includePending) {
        const std::vector<QString>& kinds = restaurantKinds();
        // Sums the restaurant kinds alone: two waiting table rounds and one floor plan change give
        // 3, whatever else is in the outbox.
        for (const auto& [kind, pending] : m_ctx.outbox().pendingByKind()) {
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
                facts.pendingTableSync += pending;
        }
    }
    return facts;
}

int64_t BusinessTypeRepository::change(const QString& to, bool addCategories, const QString& languageCode, bool cloud)
{
    // An unknown key fails before any database read. The match is exact, so "cafe" is refused
    // where "CAFE" passes.
    const std::vector<QString>& known = knownTypes();
    if (std::find(known.begin(), known.end(), to) == known.end())
        throw ArgumentError(QStringLiteral("to"), to, QStringLiteral("unbekannte Ladenart"));
    // The whole change acts for one member: the settings write and the category saves are
    // checked for the same one that was allowed here.
    const Actor actor = m_ctx.sessionActor();
    if (checkAccess(m_app, actor, QStringLiteral("store.settings.write")) != Access::allowed)
        throw BusinessTypeException(kForbidden);
    return m_app.db().transaction([&]() -> int64_t {
        const std::optional<StoreRow> store = m_stores.currentStore();
        if (!store)
            throw StateError(QStringLiteral("Kein Laden eingerichtet."));
        // The same trade ends here, ahead of the check: open bills do not refuse it, and no
        // categories are added even when asked for.
        if (store->businessTypeKey == to)
            return 0;
        // The facts are read in the transaction that also writes, so that the decision and the
        // write belong together.
        const TypeChangeCheck check = checkTypeChange(store->businessTypeKey, to, facts(cloud));
        if (check.blocked)
            throw BusinessTypeBlockedException(check);
        StoresCompanion patch;
        patch.businessTypeKey = to;
        m_stores.updateStoreSettings(patch, cloud, actor);
        if (!addCategories)
            return 0;

        std::vector<LocalizedText> existing;
        // Deleted categories are left out, so their names do not count as existing when the new
        // ones are chosen.
        for (const CategoryRow& row :
            selectRows(m_app.db(), m_app.categories(), QStringLiteral("WHERE \"deleted_at\" IS NULL")))
            existing.push_back(row.nameI18n);
        const std::vector<CategoryToAdd> toAdd = categoriesToAdd(profileFor(to), languageCode, existing);
        // Read once before the loop, since the saves below can raise it; position does the
        // counting from there.
        const int64_t top = highestSort();
        int64_t position = 0;
        for (const CategoryToAdd& category : toAdd) {
            CategoryDraft draft;
            // The name is kept under the language it is written in, so that an English name of
            // an English store is not taken for the Arabic one.
            draft.nameI18n
                = I18nMap { { category.language.isEmpty() ? QStringLiteral("ar") : category.language, category.name } };
            draft.colorCode = category.colorCode;
            // With a highest order of 40 the new categories get 50, 60 and 70; without live
            // categories they start at 10.
            draft.sortOrder = top + 10 * (position + 1);
            m_categories.saveCategory(draft, actor);
            ++position;
        }
        return static_cast<int64_t>(toAdd.size());
    });
}

} // namespace tarlex
