#include "features/tables/flow/plan_changes.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/repositories/floor_plan_repository.h"
#include "l10n/gen/app_localizations.h"
#include "services/sync/sync_status.h"
#include "ui/catalogue.h"

#include <QLoggingCategory>

namespace tarlex::tables_screens {

Q_LOGGING_CATEGORY(lcPlanChanges, "tarlex.tables.plan")

PlanNotice planFailureNotice(const AppLocalizations& l, std::exception_ptr error)
{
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
    return { l.commonErrorGeneric(), ui::NoticeKind::error };
}

void nudgeSyncInCloud(state::ProviderContainer& container)
{
    if (container.read(app_state::sessionProvider).appMode != QStringLiteral("cloud"))
        return;
    if (const std::shared_ptr<SyncService> sync = container.read(syncServiceProvider))
        sync->nudge();
}

PlanChanges::PlanChanges(state::ProviderContainer& container, const QObject* context, Toast toast)
    : m_container(container)
    , m_context(context)
    , m_toast(std::move(toast))
{
}

bool PlanChanges::run(const std::function<void(FloorPlanRepository&)>& change)
{
    try {
        change(*m_container.read(floorPlanRepositoryProvider));
    } catch (...) {
        if (m_toast) {
            const PlanNotice notice = planFailureNotice(ui::catalogueOf(m_context), std::current_exception());
            m_toast(notice.message, notice.kind);
        }
        return false;
    }
    nudgeSyncInCloud(m_container);
    return true;
}

} // namespace tarlex::tables_screens
