/*
 * Wraps each repository call in one of two private helpers, run for writes and read for queries,
 * which catch whatever is thrown and show it as a notice. The public methods only say which
 * repository call to make. A write that succeeds also asks for a sync, a query does not.
 */
#include "features/tables/flow/plan_changes.h"

#include "data/repositories/floor_plan_repository.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"

#include <QLoggingCategory>

namespace tarlex::tables_screens {

Q_LOGGING_CATEGORY(lcPlanChanges, "tarlex.tables.plan")

PlanNotice planFailureNotice(const AppLocalizations& l, std::exception_ptr error)
{
    // Throwing the stored exception again is how its type is recovered. The pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const TableBusyException&) {
        return { l.tablesTableBusy(), ui::NoticeKind::warning };
    } catch (const AreaBusyException&) {
        return { l.tablesAreaBusy(), ui::NoticeKind::warning };
    } catch (const TableNameTakenException&) {
        return { l.tablesNameTaken(), ui::NoticeKind::warning };
    } catch (const std::exception& e) {
        qCWarning(lcPlanChanges) << "plan change failed:" << e.what();
    } catch (...) {
        qCWarning(lcPlanChanges) << "plan change failed";
    }
    // Reached only from the two logging handlers; the known refusals have returned by now.
    return { l.commonErrorGeneric(), ui::NoticeKind::error };
}

PlanChanges::PlanChanges(TablesPorts ports, const QObject* context, Toast toast)
    : m_ports(std::move(ports))
    , m_context(context)
    , m_toast(std::move(toast))
{
}

// The base of every change. The result tells the caller whether the write went through, also when
// no toast was given.
bool PlanChanges::run(const std::function<void(FloorPlanRepository&)>& change)
{
    try {
        // The repository is fetched inside the try, so a failure to get it is reported like a
        // failed write.
        change(*m_ports.floorPlan());
    } catch (...) {
        if (m_toast) {
            // The current exception can only be read while the handler is running.
            const PlanNotice notice = planFailureNotice(ui::catalogueOf(m_context), std::current_exception());
            m_toast(notice.message, notice.kind);
        }
        return false;
    }
    // Asked for after the write has returned, so a refused change triggers no sync.
    if (m_ports.nudgeSync)
        m_ports.nudgeSync();
    return true;
}

bool PlanChanges::read(const std::function<void(FloorPlanRepository&)>& read)
{
    try {
        read(*m_ports.floorPlan());
    } catch (...) {
        // Only the text of the notice is used: a refusal that is a warning for a change is shown
        // as an error here.
        if (m_toast)
            m_toast(
                planFailureNotice(ui::catalogueOf(m_context), std::current_exception()).message, ui::NoticeKind::error);
        return false;
    }
    return true;
}

std::optional<RestaurantTableRow> PlanChanges::table(const QString& tableId)
{
    // Stays empty both for an unknown table and for a failed read; only the failure shows a
    // notice.
    std::optional<RestaurantTableRow> found;
    read([&](FloorPlanRepository& plan) { found = plan.table(tableId); });
    return found;
}

std::optional<bool> PlanChanges::tableBusy(const QString& tableId)
{
    // Empty means the read failed, not that the table is free. Callers have to test for a value
    // first and then look at the bool inside.
    std::optional<bool> busy;
    read([&](FloorPlanRepository& plan) { busy = plan.tableBusy(tableId); });
    return busy;
}

std::optional<ServiceAreaRow> PlanChanges::createArea(const QString& name, const QString& locale)
{
    // Naming the row type picks the template overload, which keeps the returned row and runs the
    // write through the plain run.
    return run<ServiceAreaRow>([&](FloorPlanRepository& plan) { return plan.createArea(name, locale); });
}

bool PlanChanges::renameArea(const QString& areaId, const QString& name, const QString& locale)
{
    return run([&](FloorPlanRepository& plan) { plan.renameArea(areaId, name, locale); });
}

bool PlanChanges::deleteArea(const QString& areaId)
{
    return run([&](FloorPlanRepository& plan) { plan.deleteArea(areaId); });
}

std::optional<RestaurantTableRow> PlanChanges::createTable(
    const QString& areaId, const QString& name, int64_t seats, const QString& shapeKey)
{
    return run<RestaurantTableRow>(
        [&](FloorPlanRepository& plan) { return plan.createTable(areaId, name, seats, shapeKey); });
}

bool PlanChanges::updateTable(const QString& tableId, const QString& shapeKey, const std::optional<QString>& name,
    const std::optional<int64_t>& seats)
{
    // Name and seats are handed on as they are, also when empty.
    return run([&](FloorPlanRepository& plan) { plan.updateTable(tableId, shapeKey, name, seats); });
}

bool PlanChanges::deleteTable(const QString& tableId)
{
    return run([&](FloorPlanRepository& plan) { plan.deleteTable(tableId); });
}

std::optional<AreaFixtureRow> PlanChanges::createFixture(const QString& areaId, const QString& kindKey)
{
    return run<AreaFixtureRow>([&](FloorPlanRepository& plan) { return plan.createFixture(areaId, kindKey); });
}

bool PlanChanges::deleteFixture(const QString& fixtureId)
{
    return run([&](FloorPlanRepository& plan) { plan.deleteFixture(fixtureId); });
}

bool PlanChanges::move(const PlanSelection& selection, const tables::PlanRect& rect, std::optional<int64_t> rotation)
{
    return run([&](FloorPlanRepository& plan) {
        // Table and fixture ids go to different repository calls, so the flag must match the id.
        if (selection.isFixture)
            plan.moveFixture(selection.id, rect, rotation);
        else
            plan.moveTable(selection.id, rect, rotation);
    });
}

} // namespace tarlex::tables_screens
