#pragma once

// Every change of the floor plan goes through here: written through the floor plan
// repository, followed by an early sync push in cloud mode, and a refusal or failure turned
// into the notice the screen shows. A failure is never passed on.

#include "core/restaurant/floor_plan_geometry.h"
#include "data/db/generated/restaurant_tables.g.h"
#include "features/tables/state/plan_math.h"
#include "features/tables/state/tables_ports.h"
#include "ui/controls/notices.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace tarlex {
class AppLocalizations;
class FloorPlanRepository;
}

namespace tarlex::tables_screens {

struct PlanNotice {
    QString message;
    ui::NoticeKind kind = ui::NoticeKind::warning;
    friend bool operator==(const PlanNotice&, const PlanNotice&) = default;
};

// The notice of a failed plan change: the three known refusals as warnings, anything else as
// the generic error (and logged).
PlanNotice planFailureNotice(const AppLocalizations& l, std::exception_ptr error);

class PlanChanges {
public:
    using Toast = std::function<void(const QString&, ui::NoticeKind)>;
    // `context` names the catalogue of the notices.
    PlanChanges(TablesPorts ports, const QObject* context, Toast toast);

    // ---- Reads: no sync push; a failure is said as an error and gives none. ----

    // The table, deleted or not; none when it is unknown.
    std::optional<RestaurantTableRow> table(const QString& tableId);
    // Whether the table has an open bill.
    std::optional<bool> tableBusy(const QString& tableId);

    // ---- Changes: true (or the new row) when written. ----

    std::optional<ServiceAreaRow> createArea(const QString& name, const QString& locale);
    bool renameArea(const QString& areaId, const QString& name, const QString& locale);
    bool deleteArea(const QString& areaId);
    std::optional<RestaurantTableRow> createTable(
        const QString& areaId, const QString& name, int64_t seats, const QString& shapeKey);
    bool updateTable(const QString& tableId, const QString& shapeKey, const std::optional<QString>& name = {},
        const std::optional<int64_t>& seats = {});
    bool deleteTable(const QString& tableId);
    std::optional<AreaFixtureRow> createFixture(const QString& areaId, const QString& kindKey);
    bool deleteFixture(const QString& fixtureId);
    // The selected table or fixture to its new place (and rotation, when given).
    bool move(const PlanSelection& selection, const tables::PlanRect& rect, std::optional<int64_t> rotation);

private:
    bool run(const std::function<void(FloorPlanRepository&)>& change);
    template <class T> std::optional<T> run(const std::function<T(FloorPlanRepository&)>& change)
    {
        std::optional<T> result;
        if (!run([&](FloorPlanRepository& plan) { result = change(plan); }))
            return std::nullopt;
        return result;
    }
    // Runs a read; a failure is said as the error its notice names.
    bool read(const std::function<void(FloorPlanRepository&)>& read);

    TablesPorts m_ports;
    const QObject* m_context;
    Toast m_toast;
};

} // namespace tarlex::tables_screens
