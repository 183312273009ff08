/*
 * Keeps the floor plan: areas with their tables and fixtures, read as one nested structure and
 * changed one item at a time. Each write runs in a transaction that checks the member's right
 * before it touches data. Deletion only stamps a row, so reads filter on that stamp, and a deleted
 * table can be brought back by creating one with its name. Creations insert and mark for sync
 * themselves, while other changes go through the touch methods, which set the update time and mark
 * only a row that was really changed. Tables are sorted by a natural name order defined here.
 */
#include "data/repositories/floor_plan_repository.h"

#include "core/ids.h"
#include "data/db/table_access.h"

#include <algorithm>

namespace tarlex {

namespace {

// Only ASCII digits count; QChar's own digit test would also accept those of other scripts, which
// the digit comparison below does not handle.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString& text)
{
    // Empty text must be ruled out separately, since all_of is true for an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Two runs of decimal digits by their value, however long they are.
int compareDigitRuns(QStringView a, QStringView b)
{
    auto significant = [](QStringView run) {
        qsizetype start = 0;
        // The loop stops before the last digit so that a zero keeps one: "007" becomes "7" and
        // "000" becomes "0".
        while (start + 1 < run.size() && run.at(start) == QLatin1Char('0'))
            ++start;
        return run.mid(start);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    // Without leading zeros the longer run is the larger number: "12" beats "9" by length alone.
    // No run is converted to an integer, so a long one cannot overflow.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // At equal length, character order is number order: "12" comes before "15".
    const int order = x.compare(y);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

char16_t foldAscii(QChar c)
{
    const char16_t u = c.unicode();
    // Only A to Z are folded, for example 'T' (84) to 't' (116); letters such as "Ä" and "ä" stay
    // different.
    return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
}

// Walks both names in step and compares digit runs by value and other characters by folded code
// unit. "Tisch 2" and "Tisch 10" agree up to the digits, then 2 is below 10, so "Tisch 2" comes
// first.
int naturalOrder(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            const qsizetype si = i;
            const qsizetype sj = j;
            while (i < a.size() && isDigit(a.at(i)))
                ++i;
            while (j < b.size() && isDigit(b.at(j)))
                ++j;
            if (const int order = compareDigitRuns(QStringView(a).mid(si, i - si), QStringView(b).mid(sj, j - sj)))
                return order;
            // Both positions already stand behind their runs, which may differ in length: after
            // "T01" and "T1" the comparison goes on with whatever follows the number.
            continue;
        }
        const char16_t x = foldAscii(a.at(i));
        const char16_t y = foldAscii(b.at(j));
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is used up and equal so far, so the longer one sorts later: "Bar" comes before "Bar
    // 2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::vector<SqlValue> idArgs(const std::vector<QString>& ids)
{
    return std::vector<SqlValue>(ids.begin(), ids.end());
}

} // namespace

int compareNatural(const QString& a, const QString& b)
{
    const int order = allDigits(a) && allDigits(b) ? compareDigitRuns(a, b) : naturalOrder(a, b);
    if (order != 0)
        return order;
    // Names that are equal by natural order, such as "T1" and "t01", are separated by their raw
    // code units; here "T1" comes first. The result is 0 only for identical names, and the sign is
    // reduced to -1, 0 or 1.
    const int units = QString::compare(a, b);
    return units < 0 ? -1 : units > 0 ? 1 : 0;
}

FloorPlanRepository::FloorPlanRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

// Each write calls this as the first step of its transaction; the reads do not ask for a right.
void FloorPlanRepository::requireRight() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("store.settings.write")) != Access::allowed)
        throw FloorPlanException(kForbidden);
}

std::vector<PlanArea> FloorPlanRepository::plan()
{
    const std::vector<ServiceAreaRow> areas = selectRows(m_app.db(), m_app.serviceAreas(),
        QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"sort_order\" ASC, \"id\" ASC"));
    std::vector<PlanArea> result;
    if (areas.empty())
        return result;
    std::vector<QString> areaIds;
    for (const ServiceAreaRow& area : areas) {
        areaIds.push_back(area.id);
        result.push_back(PlanArea { .area = area, .tables = {}, .fixtures = {} });
    }
    // The pointers returned point into result, which must not grow from here on, or they would
    // dangle.
    auto areaOf = [&](const QString& id) -> PlanArea* {
        for (PlanArea& entry : result) {
            if (entry.area.id == id)
                return &entry;
        }
        return nullptr;
    };
    // The ids are bound in slices, which keeps the number of parameters in one statement bounded
    // however many areas there are. The placeholder list has to match the size of each slice.
    for (const std::vector<SqlValue>& slice : chunked(idArgs(areaIds))) {
        const QString within
            = QStringLiteral("WHERE \"deleted_at\" IS NULL AND \"area_id\" IN ") + sqlPlaceholders(slice.size());
        for (RestaurantTableRow& table : selectRows(m_app.db(), m_app.restaurantTables(), within, slice)) {
            if (PlanArea* area = areaOf(table.areaId))
                area->tables.push_back(std::move(table));
        }
        // An area's id lies in just one slice, so its fixtures all come from one query and keep
        // that query's order.
        for (AreaFixtureRow& fixture : selectRows(m_app.db(), m_app.areaFixtures(),
                 within + QStringLiteral(" ORDER BY \"created_at\" ASC, \"id\" ASC"), slice)) {
            if (PlanArea* area = areaOf(fixture.areaId))
                area->fixtures.push_back(std::move(fixture));
        }
    }
    // Tables are sorted here and not in SQL because the natural order exists only in this code.
    // Sorting by name in the query would put "10" before "2".
    for (PlanArea& area : result) {
        std::stable_sort(
            area.tables.begin(), area.tables.end(), [](const RestaurantTableRow& a, const RestaurantTableRow& b) {
                return compareNatural(a.name, b.name) < 0;
            });
    }
    return result;
}

Watch<std::vector<PlanArea>> FloorPlanRepository::watchPlan(WatchListener<std::vector<PlanArea>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<PlanArea>>>(
        m_app.db(),
        TableSet {
            QStringLiteral("service_areas"), QStringLiteral("restaurant_tables"), QStringLiteral("area_fixtures") },
        [this] { return plan(); }, std::move(listener));
}

// Deleted tables are found too, so a caller that needs a live one must look at deletedAt, as
// updateTable does.
std::optional<RestaurantTableRow> FloorPlanRepository::table(const QString& tableId)
{
    const std::vector<RestaurantTableRow> rows
        = selectRows(m_app.db(), m_app.restaurantTables(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { tableId });
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// A table is busy while at least one order on it has an open payment status.
bool FloorPlanRepository::tableBusy(const QString& tableId)
{
    return !m_app.db()
                .select(QStringLiteral("SELECT 1 FROM \"orders\" WHERE \"table_id\" = ? AND "
                                       "\"payment_status_key\" = 'open' LIMIT 1"),
                    { tableId })
                .empty();
}

ServiceAreaRow FloorPlanRepository::createArea(const QString& name, const QString& locale)
{
    return m_app.db().transaction([&] {
        requireRight();
        const StoreRow store = requireStore(m_app);
        const std::vector<ResultRow> highest = m_app.db().select(
            QStringLiteral("SELECT MAX(\"sort_order\") FROM \"service_areas\" WHERE \"store_id\" = ?"), { store.id });
        std::optional<int64_t> top;
        // MAX over no rows still returns one row, holding NULL, so the first area of a store
        // leaves top empty. Deleted areas count as well, since the query does not filter them out.
        if (!highest.empty() && std::holds_alternative<int64_t>(highest.front().values().front()))
            top = std::get<int64_t>(highest.front().values().front());
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        ServiceAreasCompanion area = ServiceAreasCompanion::insert(id, store.id, now);
        area.nameI18n = LocalizedText { { locale, name.trimmed() } };
        area.sortOrder = tables::nextAreaSortOrder(top);
        area.aspectW = int64_t(16);
        area.aspectH = int64_t(10);
        insert(m_app.db(), m_app.serviceAreas(), area);
        m_ctx.mark(SyncKind::floorPlan, id, now);
        // The row is read back so that the caller also gets the columns that were not set here.
        return selectRows(m_app.db(), m_app.serviceAreas(), QStringLiteral("WHERE \"id\" = ?"), { id }).front();
    });
}

void FloorPlanRepository::renameArea(const QString& areaId, const QString& name, const QString& locale)
{
    m_app.db().transaction([&] {
        requireRight();
        const std::vector<ServiceAreaRow> rows
            = selectRows(m_app.db(), m_app.serviceAreas(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { areaId });
        if (rows.empty())
            return;
        // The whole set of names is written back, so the change is made on a copy of the stored
        // set. Renaming in "en" an area that has only a "de" name adds a second entry and leaves
        // the first alone.
        LocalizedText names = rows.front().nameI18n;
        const QString trimmed = name.trimmed();
        auto entry = std::find_if(names.begin(), names.end(), [&](const auto& e) { return e.first == locale; });
        if (entry == names.end())
            names.emplace_back(locale, trimmed);
        else
            entry->second = trimmed;
        ServiceAreasCompanion change;
        change.nameI18n = names;
        touchArea(areaId, change, m_ctx.now());
    });
}

void FloorPlanRepository::deleteArea(const QString& areaId)
{
    m_app.db().transaction([&] {
        requireRight();
        // Only live tables hold an area back; deleted ones do not.
        if (!m_app.db()
                 .select(QStringLiteral("SELECT 1 FROM \"restaurant_tables\" WHERE \"area_id\" = ? AND "
                                        "\"deleted_at\" IS NULL LIMIT 1"),
                     { areaId })
                 .empty())
            throw AreaBusyException();
        const QDateTime now = m_ctx.now();
        // The fixtures go with their area and get the same deletion time. Each passes through
        // touchFixture, so each is marked for sync on its own.
        for (const AreaFixtureRow& fixture : selectRows(m_app.db(), m_app.areaFixtures(),
                 QStringLiteral("WHERE \"area_id\" = ? AND \"deleted_at\" IS NULL"), { areaId })) {
            AreaFixturesCompanion gone;
            gone.deletedAt = std::optional<QDateTime>(now);
            touchFixture(fixture.id, gone, now);
        }
        ServiceAreasCompanion gone;
        gone.deletedAt = std::optional<QDateTime>(now);
        touchArea(areaId, gone, now);
    });
}

RestaurantTableRow FloorPlanRepository::createTable(
    const QString& areaId, const QString& name, int64_t seats, const QString& shapeKey)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("name"), name, QStringLiteral("Tisch ohne Namen"));
    return m_app.db().transaction([&] {
        requireRight();
        // Deleted tables are read on purpose: their names decide whether an old row is used again.
        const std::vector<RestaurantTableRow> tablesOfArea
            = selectRows(m_app.db(), m_app.restaurantTables(), QStringLiteral("WHERE \"area_id\" = ?"), { areaId });
        std::optional<QString> reused;
        int64_t live = 0;
        for (const RestaurantTableRow& row : tablesOfArea) {
            if (!row.deletedAt)
                ++live;
            if (row.name != trimmed)
                continue;
            if (!row.deletedAt)
                throw TableNameTakenException();
            // The loop goes on after a deleted match, so a live table with the same name further
            // down still refuses the creation.
            reused = row.id;
        }
        // The place depends on the number of live tables, so deleted ones do not push the new
        // table further along.
        const tables::PlanRect place = tables::newTableRect(live);
        const QDateTime now = m_ctx.now();
        const QString id = reused.value_or(newId(m_ctx.clock()));
        RestaurantTablesCompanion row = RestaurantTablesCompanion::insert(id, areaId, trimmed, now);
        row.seats = tables::clampSeats(seats);
        row.x = static_cast<int64_t>(place.x);
        row.y = static_cast<int64_t>(place.y);
        row.w = place.w;
        row.h = place.h;
        row.shapeKey = tables::newTableShape(shapeKey);
        row.rotation = int64_t(0);
        // Clearing the deletion time is what revives a reused row. If "T5" was deleted, creating "
        // T5 " finds it after trimming, keeps its id and overwrites seats, place, shape and
        // rotation.
        row.deletedAt = std::optional<QDateTime>();
        insert(m_app.db(), m_app.restaurantTables(), row, InsertMode::insertOrUpdate);
        m_ctx.mark(SyncKind::floorPlan, id, now);
        return *table(id);
    });
}

void FloorPlanRepository::updateTable(const QString& tableId, const QString& shapeKey,
    const std::optional<QString>& name, const std::optional<int64_t>& seats)
{
    m_app.db().transaction([&] {
        requireRight();
        const std::optional<RestaurantTableRow> current = table(tableId);
        if (!current || current->deletedAt)
            return;
        RestaurantTablesCompanion change;
        // A missing name and a blank one are treated alike: the stored name stays.
        const QString trimmed = name ? name->trimmed() : QString();
        if (!trimmed.isEmpty() && trimmed != current->name) {
            // The query has no filter on deletion, so a name held by a deleted table of the area
            // is refused here, whereas createTable takes that row over.
            if (!m_app.db()
                     .select(QStringLiteral("SELECT 1 FROM \"restaurant_tables\" WHERE \"area_id\" = ? AND "
                                            "\"name\" = ? AND \"id\" <> ? LIMIT 1"),
                         { current->areaId, trimmed, tableId })
                     .empty())
                throw TableNameTakenException();
        }
        if (!trimmed.isEmpty())
            change.name = trimmed;
        if (seats)
            change.seats = tables::clampSeats(*seats);
        // The shape is written on every edit, worked out from the requested and the stored one,
        // whereas name and seats change only when given.
        change.shapeKey = tables::editedTableShape(shapeKey, current->shapeKey);
        touchTable(tableId, change, m_ctx.now());
    });
}

void FloorPlanRepository::moveTable(
    const QString& tableId, const tables::PlanRect& rect, std::optional<int64_t> rotation)
{
    m_app.db().transaction([&] {
        requireRight();
        // The rectangle is fitted to the plan before it is stored, so a drag beyond the edge is
        // corrected instead of refused.
        const tables::PlanRect fitted = tables::clampToPlan(rect);
        RestaurantTablesCompanion change;
        change.x = static_cast<int64_t>(fitted.x);
        change.y = static_cast<int64_t>(fitted.y);
        change.w = fitted.w;
        change.h = fitted.h;
        // Without a rotation the column is left out of the change and the table keeps its angle.
        if (rotation)
            change.rotation = tables::storedRotation(*rotation);
        touchTable(tableId, change, m_ctx.now());
    });
}

void FloorPlanRepository::deleteTable(const QString& tableId)
{
    m_app.db().transaction([&] {
        requireRight();
        // The check shares the transaction with the deletion; a table with an open bill is refused
        // and keeps its row unchanged.
        if (tableBusy(tableId))
            throw TableBusyException();
        const QDateTime now = m_ctx.now();
        RestaurantTablesCompanion gone;
        gone.deletedAt = std::optional<QDateTime>(now);
        touchTable(tableId, gone, now);
    });
}

AreaFixtureRow FloorPlanRepository::createFixture(const QString& areaId, const QString& kindKey)
{
    return m_app.db().transaction([&] {
        requireRight();
        const QString kind = tables::newFixtureKind(kindKey);
        // Width is decided from the kind that will be stored, not from the raw key passed in.
        const bool wide = kind == QLatin1String("bar") || kind == QLatin1String("wall");
        // COUNT returns exactly one integer row even when nothing matches, so the value can be
        // taken without a check.
        const int64_t live = std::get<int64_t>(
            m_app.db()
                .select(QStringLiteral("SELECT COUNT(*) FROM \"area_fixtures\" WHERE \"area_id\" = ? AND "
                                       "\"deleted_at\" IS NULL"),
                    { areaId })
                .front()
                .values()
                .front());
        // Placed like the next table, but held back from the right edge so that most of it
        // shows; a wide one near the bottom may still reach past the plan until it is moved.
        const tables::PlanRect start = tables::initialPlacement(live);
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        AreaFixturesCompanion row = AreaFixturesCompanion::insert(id, areaId, kind, now, now);
        // With a start at x 900, a bar or wall is pulled back to 700 and another fixture to 880; a
        // start below the limit is kept.
        row.x = std::min<int64_t>(static_cast<int64_t>(start.x), wide ? 700 : 880);
        row.y = std::min<int64_t>(static_cast<int64_t>(start.y), wide ? 940 : 880);
        row.w = int64_t(wide ? 600 : 240);
        row.h = int64_t(wide ? 120 : 240);
        row.label = std::optional<QString>();
        insert(m_app.db(), m_app.areaFixtures(), row);
        m_ctx.mark(SyncKind::floorPlan, id, now);
        return selectRows(m_app.db(), m_app.areaFixtures(), QStringLiteral("WHERE \"id\" = ?"), { id }).front();
    });
}

void FloorPlanRepository::moveFixture(
    const QString& fixtureId, const tables::PlanRect& rect, std::optional<int64_t> rotation)
{
    m_app.db().transaction([&] {
        requireRight();
        // Fixtures have their own fitting rule, separate from the one moveTable uses.
        const tables::PlanRect fitted = tables::fitFixtureRect(rect);
        AreaFixturesCompanion change;
        change.x = static_cast<int64_t>(fitted.x);
        change.y = static_cast<int64_t>(fitted.y);
        change.w = fitted.w;
        change.h = fitted.h;
        if (rotation)
            change.rotation = tables::storedRotation(*rotation);
        touchFixture(fixtureId, change, m_ctx.now());
    });
}

void FloorPlanRepository::deleteFixture(const QString& fixtureId)
{
    m_app.db().transaction([&] {
        requireRight();
        const QDateTime now = m_ctx.now();
        AreaFixturesCompanion gone;
        gone.deletedAt = std::optional<QDateTime>(now);
        touchFixture(fixtureId, gone, now);
    });
}

// The companion is taken by value, so setting the update time does not alter the caller's copy. An
// unknown id changes no row and therefore leaves no sync mark and raises no error.
void FloorPlanRepository::touchArea(const QString& id, ServiceAreasCompanion changes, const QDateTime& now)
{
    changes.updatedAt = now;
    if (update(m_app.db(), m_app.serviceAreas(), changes, QStringLiteral("\"id\" = ?"), { id }) > 0)
        m_ctx.mark(SyncKind::floorPlan, id, now);
}

void FloorPlanRepository::touchTable(const QString& id, RestaurantTablesCompanion changes, const QDateTime& now)
{
    changes.updatedAt = now;
    // moveTable and deleteTable do not look the table up first, so this count is what keeps an
    // unknown id from being marked.
    if (update(m_app.db(), m_app.restaurantTables(), changes, QStringLiteral("\"id\" = ?"), { id }) > 0)
        m_ctx.mark(SyncKind::floorPlan, id, now);
}

void FloorPlanRepository::touchFixture(const QString& id, AreaFixturesCompanion changes, const QDateTime& now)
{
    changes.updatedAt = now;
    // deleteArea calls this in a loop with one shared time, so that the area and its fixtures
    // carry the same stamp.
    if (update(m_app.db(), m_app.areaFixtures(), changes, QStringLiteral("\"id\" = ?"), { id }) > 0)
        m_ctx.mark(SyncKind::floorPlan, id, now);
}

} // namespace tarlex
