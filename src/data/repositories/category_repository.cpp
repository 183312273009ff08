/*
 * Stores categories and brands, orders categories, and assigns the kitchen station of categories
 * and products. Writes check access first, then change rows in a transaction and mark each changed
 * row for sync with the time stamped on it. The soft deletes pass an action that returns the
 * number of changed rows, and the mark depends on that number. The detaching deletes wrap a soft
 * delete in an outer transaction that first clears the reference from the products.
 */
#include "data/repositories/category_repository.h"

#include "data/repositories/catalog_write_access.h"

#include "core/ids.h"
#include "data/db/table_access.h"

#include <QSet>

namespace tarlex {

namespace {

constexpr SyncKind kCategoriesKind = SyncKind::categories;
constexpr SyncKind kBrandsKind = SyncKind::brands;
constexpr SyncKind kProductsKind = SyncKind::products;

// The distinct ids in the order they first appear.
std::vector<QString> distinctIds(const std::vector<QString>& ids)
{
    // The set only answers whether an id was seen, as it keeps no order; the vector carries the
    // order. So b, a, b gives b, a.
    std::vector<QString> out;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out.push_back(id);
        }
    }
    return out;
}

// The row of that id when its station differs from the one assigned: for a station, when it
// has none or another; for none (`clearing`), when it has one.
QString stationDiffers(bool clearing)
{
    // In SQL a comparison with NULL is not true, so `<>` alone would miss rows that have no
    // station yet. The first form has one placeholder and the second two, and the arguments bound
    // must match.
    return clearing ? QStringLiteral("\"id\" = ? AND \"print_station_id\" IS NOT NULL")
                    : QStringLiteral("\"id\" = ? AND (\"print_station_id\" IS NULL OR \"print_station_id\" <> ?)");
}

} // namespace

Watch<std::vector<CategoryRow>> CategoryRepository::watchCategories(WatchListener<std::vector<CategoryRow>> listener)
{
    AppDatabase& app = m_context.app();
    // Categories with the same sort order come out oldest first.
    return watchRows(app.db(), app.categories(),
        QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"sort_order\" ASC, \"created_at\" ASC"), {},
        std::move(listener));
}

Watch<std::vector<BrandRow>> CategoryRepository::watchBrands(WatchListener<std::vector<BrandRow>> listener)
{
    AppDatabase& app = m_context.app();
    return watchRows(app.db(), app.brands(), QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"created_at\" ASC"),
        {}, std::move(listener));
}

QString CategoryRepository::saveCategory(const CategoryDraft& draft, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    return app.db().transaction([&] {
        // Needed for updates too, although only an insert uses the store's id.
        const StoreRow store = requireStore(app);
        const QDateTime now = m_context.now();
        const QString id = draft.id.value_or(newId(m_context.clock()));
        // Deleted rows count as existing: inserting instead would collide with the id already in
        // the table.
        const bool exists
            = !app.db().select(QStringLiteral("SELECT 1 FROM \"categories\" WHERE \"id\" = ? LIMIT 1"), { id }).empty();
        CategoriesCompanion row;
        row.nameI18n = draft.nameI18n;
        row.colorCode = draft.colorCode;
        row.parentId = draft.parentId;
        row.sortOrder = draft.sortOrder;
        // A draft that says nothing about the station leaves the stored one in place; the other
        // fields are overwritten.
        if (draft.printStationId)
            row.printStationId = *draft.printStationId;
        row.updatedAt = now;
        if (exists) {
            update(app.db(), app.categories(), row, QStringLiteral("\"id\" = ?"), { id });
        } else {
            // Id, store and creation time are set once, at insert; an update leaves them alone.
            row.id = id;
            row.storeId = store.id;
            row.createdAt = now;
            insert(app.db(), app.categories(), row);
        }
        m_context.mark(kCategoriesKind, id, now);
        return id;
    });
}

// Works like saveCategory, including the lookup that also finds deleted rows, but a brand carries
// only its names.
QString CategoryRepository::saveBrand(const BrandDraft& draft, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    return app.db().transaction([&] {
        const StoreRow store = requireStore(app);
        const QDateTime now = m_context.now();
        const QString id = draft.id.value_or(newId(m_context.clock()));
        const bool exists
            = !app.db().select(QStringLiteral("SELECT 1 FROM \"brands\" WHERE \"id\" = ? LIMIT 1"), { id }).empty();
        BrandsCompanion row;
        row.nameI18n = draft.nameI18n;
        row.updatedAt = now;
        if (exists) {
            update(app.db(), app.brands(), row, QStringLiteral("\"id\" = ?"), { id });
        } else {
            row.id = id;
            row.storeId = store.id;
            row.createdAt = now;
            insert(app.db(), app.brands(), row);
        }
        m_context.mark(kBrandsKind, id, now);
        return id;
    });
}

// Rewrites only the categories in the list. Live ones left out keep their old sort order and may
// therefore land between the listed ones.
void CategoryRepository::reorderCategories(
    const std::vector<QString>& categoryIds, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    app.db().transaction([&] {
        const StoreRow store = requireStore(app);
        const QDateTime now = m_context.now();
        // Read once for the whole list. Ids of another store or of deleted categories are not in
        // the set and so are skipped like unknown ones.
        QSet<QString> live;
        for (const ResultRow& row : app.db().select(
                 QStringLiteral("SELECT \"id\" FROM \"categories\" WHERE \"store_id\" = ? AND \"deleted_at\" IS NULL"),
                 { store.id }))
            live.insert(std::get<QString>(row.values().front()));
        QSet<QString> done;
        for (std::size_t i = 0; i < categoryIds.size(); ++i) {
            const QString& id = categoryIds[i];
            if (!live.contains(id) || done.contains(id))
                continue;
            done.insert(id);
            CategoriesCompanion row;
            // Uses the place in the list, not a count of rows written: for A, an unknown id, B,
            // the orders are 10 for A and 30 for B. On a repeat the first place holds.
            row.sortOrder = static_cast<int64_t>(i + 1) * 10;
            row.updatedAt = now;
            // Written even when the order is already right, so each accepted category gets a new
            // time and a mark.
            update(app.db(), app.categories(), row, QStringLiteral("\"id\" = ?"), { id });
            m_context.mark(kCategoriesKind, id, now);
        }
    });
}

void CategoryRepository::softDeleteCategory(const QString& categoryId, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    softDelete(kCategoriesKind, categoryId, [&](const QDateTime& now) {
        CategoriesCompanion row;
        row.deletedAt = std::optional<QDateTime>(now);
        row.updatedAt = now;
        // No test of deleted_at, unlike the soft delete of a product: deleting again matches the
        // row, moves its deletion time and marks it once more. An unknown id changes no row and so
        // leaves no mark.
        return update(app.db(), app.categories(), row, QStringLiteral("\"id\" = ?"), { categoryId });
    });
}

void CategoryRepository::softDeleteBrand(const QString& brandId, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    softDelete(kBrandsKind, brandId, [&](const QDateTime& now) {
        BrandsCompanion row;
        row.deletedAt = std::optional<QDateTime>(now);
        row.updatedAt = now;
        // As for categories, a repeated delete stamps the brand anew.
        return update(app.db(), app.brands(), row, QStringLiteral("\"id\" = ?"), { brandId });
    });
}

int64_t CategoryRepository::assignPrintStation(const std::optional<QString>& stationId,
    const std::vector<QString>& categoryIds, const std::vector<QString>& productIds,
    const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    return app.db().transaction([&] {
        const QDateTime now = m_context.now();
        // One condition serves both tables, as each has an id and a print_station_id column.
        const QString where = stationDiffers(!stationId);
        // Binds the id, and the station only when there is one, to fit the one or two placeholders
        // of the condition.
        const auto argsFor = [&](const QString& id) {
            std::vector<SqlValue> args { id };
            if (stationId)
                args.emplace_back(*stationId);
            return args;
        };
        int64_t changed = 0;
        for (const QString& id : distinctIds(categoryIds)) {
            CategoriesCompanion row;
            row.printStationId = stationId;
            row.updatedAt = now;
            // The condition leaves out rows already at the station, so they keep their update
            // time, get no mark and are not counted: of three categories with one already there,
            // two are counted.
            if (update(app.db(), app.categories(), row, where, argsFor(id)) > 0) {
                m_context.mark(kCategoriesKind, id, now);
                ++changed;
            }
        }
        for (const QString& id : distinctIds(productIds)) {
            ProductsCompanion row;
            row.printStationId = stationId;
            row.updatedAt = now;
            if (update(app.db(), app.products(), row, where, argsFor(id)) > 0) {
                m_context.mark(kProductsKind, id, now);
                ++changed;
            }
        }
        return changed;
    });
}

// Expects the caller to have checked access, since products are written before `softDelete` runs.
void CategoryRepository::detachAndDelete(
    const QString& column, const QString& id, const std::function<void()>& softDelete)
{
    Database& db = m_context.db();
    db.transaction([&] {
        const QDateTime now = m_context.now();
        // The column name is one of two constants, never outside input.
        const QString where = QLatin1Char('"') + column + QStringLiteral("\" = ?");
        // The ids have to be collected before the update: once the column is cleared, the
        // condition finds none of these products, and there would be nothing left to mark.
        std::vector<QString> ids;
        Statement select = db.prepare(
            QStringLiteral("SELECT \"id\" FROM \"products\" WHERE ") + where + QStringLiteral(" ORDER BY \"id\""));
        select.bindAll({ id });
        while (select.step())
            ids.push_back(select.text(0));
        if (!ids.empty()) {
            ProductsCompanion row;
            // Every other column name ends in the brand branch, so a third column would need a
            // case of its own; otherwise the update would select by one column and clear another.
            if (column == QLatin1String("category_id"))
                row.categoryId = std::optional<QString>();
            else
                row.brandId = std::optional<QString>();
            row.updatedAt = now;
            AppDatabase& app = m_context.app();
            update(db, app.products(), row, where, { id });
            for (const QString& productId : ids)
                m_context.mark(kProductsKind, productId, now);
        }
        // Runs even when no product was attached, and inside the same transaction, after the
        // detaching. It takes its own time, so the deletion time may differ slightly from that of
        // the products.
        softDelete();
    });
}

void CategoryRepository::deleteCategoryDetaching(const QString& categoryId, const std::optional<Actor>& actingFor)
{
    // softDeleteCategory checks again, but only after the products have been changed; this check
    // refuses before that.
    requireWrite(actingFor);
    detachAndDelete(QStringLiteral("category_id"), categoryId, [&] { softDeleteCategory(categoryId, actingFor); });
}

void CategoryRepository::deleteBrandDetaching(const QString& brandId, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    detachAndDelete(QStringLiteral("brand_id"), brandId, [&] { softDeleteBrand(brandId, actingFor); });
}

CategoryRepository::CategoryRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
{
}

void CategoryRepository::requireWrite(const std::optional<Actor>& actingFor) const
{
    // Passes no checked run, so every write of this repository is checked anew.
    requireCatalogWrite(m_context, actingFor);
}

void CategoryRepository::softDelete(
    SyncKind kind, const QString& id, const std::function<int64_t(const QDateTime&)>& action)
{
    softDeleteMarked(m_context, kind, id, action);
}

} // namespace tarlex
