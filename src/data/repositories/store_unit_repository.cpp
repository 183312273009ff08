/*
 * Each write first checks the session's right, then opens one transaction that reads the store and
 * its unit rows, tests the change against them, and only then writes a row and marks it under the
 * store-unit sync kind. Refusals are thrown ahead of the write, so a refused call leaves the rows
 * as they were. A row without a builtinKey is a custom unit; a built-in unit may have no row until
 * it is switched for the first time.
 */
#include "data/repositories/store_unit_repository.h"

#include "core/catalog/units.h"
#include "core/ids.h"
#include "core/profiles/business_profiles.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"

#include <algorithm>

namespace tarlex {

namespace {

constexpr SyncKind kUnitKind = SyncKind::storeUnits;
constexpr qsizetype kMaxUnitName = 24;
constexpr std::size_t kMaxCustomUnits = 50;

StoreUnitRef refOf(const StoreUnitRow& row)
{
    return StoreUnitRef { row.id, row.builtinKey, row.name, row.allowsDecimal, row.isActive,
        row.createdAt.toMSecsSinceEpoch() };
}

} // namespace

StoreUnitRepository::StoreUnitRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

void StoreUnitRepository::require() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("product.write")) != Access::allowed)
        throw StoreUnitException(kForbidden);
}

// Returns the cleaned name, so the text that passed the checks is also the text stored. Creation
// passes no exceptId; a rename passes the unit's own id, so that its present name need not count
// against it.
QString StoreUnitRepository::cleanName(const QString& name, const std::vector<StoreUnitRow>& rows,
    const std::vector<QString>& builtinNames, const std::optional<QString>& exceptId) const
{
    const QString cleaned = cleanUnitName(name);
    const qsizetype length = unitNameLength(cleaned);
    if (length == 0)
        throw StoreUnitException(QStringLiteral("unitNameRequired"));
    // The limit is inclusive and counts as unitNameLength does: 24 passes, 25 is refused.
    if (length > kMaxUnitName)
        throw StoreUnitException(QStringLiteral("unitNameTooLong"));
    std::vector<StoreUnitRef> refs;
    for (const StoreUnitRow& row : rows)
        refs.push_back(refOf(row));
    if (unitNameTaken(cleaned, refs, builtinNames, exceptId))
        throw StoreUnitException(QStringLiteral("unitNameTaken"));
    return cleaned;
}

StoreUnitRow StoreUnitRepository::createCustomUnit(
    bool allowsDecimal, const QString& name, const std::vector<QString>& builtinNames)
{
    require();
    Database& db = m_app.db();
    return db.transaction([&] {
        const StoreRow store = requireStore(m_app);
        const std::vector<StoreUnitRow> rows = storeUnitRows(m_app, store.id);
        const QString cleaned = cleanName(name, rows, builtinNames, std::nullopt);
        // Only builtinKey is tested, so custom units switched off count too. With 49 of them the
        // new one becomes the 50th; with 50 it is refused.
        const auto custom = static_cast<std::size_t>(
            std::count_if(rows.begin(), rows.end(), [](const StoreUnitRow& row) { return !row.builtinKey; }));
        if (custom >= kMaxCustomUnits)
            throw StoreUnitException(QStringLiteral("unitLimit"));
        // One reading of the clock serves the creation time, the update time and the sync mark, so
        // the three agree.
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        StoreUnitsCompanion row = StoreUnitsCompanion::insert(id, store.id, now, now);
        row.name = std::optional<QString>(cleaned);
        row.allowsDecimal = allowsDecimal;
        insert(db, m_app.storeUnits(), row);
        m_ctx.mark(kUnitKind, id, now);
        // Read back inside the same transaction, so the caller gets the row as stored, including
        // columns not set here.
        return selectRows(db, m_app.storeUnits(), QStringLiteral("WHERE \"id\" = ?"), { id }).front();
    });
}

void StoreUnitRepository::renameCustomUnit(
    const QString& unitId, const QString& name, const std::vector<QString>& builtinNames)
{
    require();
    m_app.db().transaction([&] {
        const StoreRow store = requireStore(m_app);
        const std::vector<StoreUnitRow> rows = storeUnitRows(m_app, store.id);
        // Searching this store's rows and skipping built-in ones means a built-in unit cannot be
        // renamed, even by its row id.
        const auto target = std::find_if(rows.begin(), rows.end(),
            [&unitId](const StoreUnitRow& row) { return row.id == unitId && !row.builtinKey; });
        if (target == rows.end())
            throw StoreUnitException(QStringLiteral("unitMissing"));
        const QString cleaned = cleanName(name, rows, builtinNames, unitId);
        // A name that differs only in what cleaning removes ends here, with neither a new update
        // time nor a sync mark.
        if (target->name == cleaned)
            return;
        const QDateTime now = m_ctx.now();
        StoreUnitsCompanion change;
        change.name = std::optional<QString>(cleaned);
        change.updatedAt = now;
        update(m_app.db(), m_app.storeUnits(), change, QStringLiteral("\"id\" = ?"), { unitId });
        m_ctx.mark(kUnitKind, unitId, now);
    });
}

void StoreUnitRepository::setUnitActive(const QString& keyOrId, bool active)
{
    require();
    m_app.db().transaction([&] {
        const StoreRow store = requireStore(m_app);
        const std::vector<StoreUnitRow> rows = storeUnitRows(m_app, store.id);
        const bool builtin = isBuiltinUnit(keyOrId);
        // The row id of a built-in unit is derived from the store and the key, so a later switch
        // finds the row that the first one inserted.
        const QString rowId = builtin ? builtinUnitRowId(store.id, keyOrId) : keyOrId;
        const auto found
            = std::find_if(rows.begin(), rows.end(), [&rowId](const StoreUnitRow& row) { return row.id == rowId; });
        const std::optional<StoreUnitRow> row = found == rows.end() ? std::nullopt : std::optional(*found);
        // A built-in unit must be named by its key: its row id is refused like an unknown id. A
        // built-in key without a row is fine and goes on.
        if (!builtin && (!row || row->builtinKey))
            throw StoreUnitException(QStringLiteral("unitMissing"));
        // This needs an existing row. A built-in unit without one gets a row below even when it is
        // being switched on.
        if (row && row->isActive == active)
            return;
        const QDateTime now = m_ctx.now();
        if (!active) {
            // Tries the change out in memory: the other units as they are, plus this one as
            // inactive. If no active unit would remain, the switch is refused before anything is
            // written.
            std::vector<StoreUnitRef> refs;
            for (const StoreUnitRow& other : rows) {
                if (other.id != rowId)
                    refs.push_back(refOf(other));
            }
            refs.push_back(StoreUnitRef { rowId, builtin ? std::optional<QString>(keyOrId) : std::nullopt,
                row ? row->name : std::nullopt, row ? row->allowsDecimal : false, false,
                row ? row->createdAt.toMSecsSinceEpoch() : now.toMSecsSinceEpoch() });
            const BusinessProfile* profile = findBusinessProfile(store.businessTypeKey);
            const std::vector<QString> profileUnits
                = profile ? profile->units : std::vector<QString> { QStringLiteral("piece") };
            if (activeUnits(profileUnits, refs, usedUnitKeys(m_app, store.id)).empty())
                throw StoreUnitException(QStringLiteral("unitLastActive"));
        }
        if (!row) {
            StoreUnitsCompanion insertRow = StoreUnitsCompanion::insert(rowId, store.id, now, now);
            insertRow.builtinKey = std::optional<QString>(keyOrId);
            insertRow.isActive = active;
            insert(m_app.db(), m_app.storeUnits(), insertRow);
        } else {
            StoreUnitsCompanion change;
            change.isActive = active;
            change.updatedAt = now;
            update(m_app.db(), m_app.storeUnits(), change, QStringLiteral("\"id\" = ?"), { rowId });
        }
        m_ctx.mark(kUnitKind, rowId, now);
    });
}

} // namespace tarlex
