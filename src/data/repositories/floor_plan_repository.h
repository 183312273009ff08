#pragma once

// The restaurant's floor plan: service areas, the tables placed in them and the fixtures
// drawn on them. Deletions are soft, and every changed row is marked "floorPlan" so that the
// plan travels between devices.

#include "core/restaurant/floor_plan_geometry.h"
#include "data/repositories/floor_plan_models.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

// Negative, 0 or positive. Two whole numbers compare by value; other names in natural order
// without regard to ASCII case: digit runs by value, a prefix first, case (then code units)
// deciding only between names otherwise equal. So 2 < 10, A2 < a10, Bar < Terrace 1.
int compareNatural(const QString& a, const QString& b);

class FloorPlanRepository final {
public:
    // The edits act for the session's member, who must hold "store.settings.write"; nobody
    // signed in, or a member unknown or deactivated, is refused with "forbidden".
    explicit FloorPlanRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // Live areas by sort order, then id.
    std::vector<PlanArea> plan();
    Watch<std::vector<PlanArea>> watchPlan(WatchListener<std::vector<PlanArea>> listener);
    // Deleted or not.
    std::optional<RestaurantTableRow> table(const QString& tableId);
    // The table has an open order.
    bool tableBusy(const QString& tableId);

    ServiceAreaRow createArea(const QString& name, const QString& locale);
    // Sets the name of that language; the other languages keep theirs.
    void renameArea(const QString& areaId, const QString& name, const QString& locale);
    // Only an area without live tables; its fixtures go with it.
    void deleteArea(const QString& areaId);

    // A name that a deleted table of the area had takes that table's id back.
    RestaurantTableRow createTable(const QString& areaId, const QString& name, int64_t seats, const QString& shapeKey);
    // None leaves the name or the seats; a shape other than "rect" or "circle" leaves the shape.
    void updateTable(const QString& tableId, const QString& shapeKey, const std::optional<QString>& name = {},
        const std::optional<int64_t>& seats = {});
    // Snapped and kept inside the plan; no rotation leaves the stored one.
    void moveTable(const QString& tableId, const tables::PlanRect& rect, std::optional<int64_t> rotation = {});
    // Only a table without an open bill.
    void deleteTable(const QString& tableId);

    AreaFixtureRow createFixture(const QString& areaId, const QString& kindKey);
    void moveFixture(const QString& fixtureId, const tables::PlanRect& rect, std::optional<int64_t> rotation = {});
    void deleteFixture(const QString& fixtureId);

private:
    void requireRight() const;
    // Writes the changes with `updated_at` and marks the row; an unknown id changes nothing.
    void touchArea(const QString& id, ServiceAreasCompanion changes, const QDateTime& now);
    void touchTable(const QString& id, RestaurantTablesCompanion changes, const QDateTime& now);
    void touchFixture(const QString& id, AreaFixturesCompanion changes, const QDateTime& now);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
