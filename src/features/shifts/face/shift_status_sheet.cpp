/*
 * Shows a running shift that stays current while the sheet is open, and carries out what the
 * cashier chose after it has closed. Changes in the watched providers lead to rebuild, which shows
 * an error, a loading view or the status body, and puts new figures into an existing body where it
 * can. The state behind that body is shared with its close action. The opening function records
 * the choice with its figures, closes the sheet with a result word and acts on that word in the
 * result callback.
 */
#include "features/shifts/face/shift_status_sheet.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/shifts/face/close_shift_sheet.h"
#include "features/shifts/face/running_shift_card.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_access.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::shifts {

ShiftStatusSheet::ShiftStatusSheet(state::ProviderContainer& container, QString shiftId,
    std::function<void(const SalesEnv&, const ShiftFigures&)> onClose, std::function<void()> onDetails, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_shiftId(std::move(shiftId))
    , m_onClose(std::move(onClose))
    , m_onDetails(std::move(onDetails))
{
    setObjectName(QStringLiteral("shift-status-sheet"));
    // The layout has to exist before the first rebuild, which adds the content to it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // These four feed rebuild. The clock is read there too but not watched, so passing time alone
    // does not refresh the open duration.
    m_subscriber->watch(salesEnvProvider);
    m_subscriber->watch(shiftFiguresProvider(m_shiftId));
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    rebuild();
}

// The inputs of the body now on screen. It is compared with fresh values to decide between a
// refresh in place and a full build, and it supplies the figures handed over when closing.
struct StatusShown {
    SalesEnv env;
    ShiftFigures figures;
    CloseBlock block = CloseBlock::none;
    bool expensesOn = false;
};

void ShiftStatusSheet::rebuild()
{
    const auto env = m_container.read(salesEnvProvider);
    const auto figures = m_container.read(shiftFiguresProvider(m_shiftId));
    QWidget* next = nullptr;
    // An environment error takes precedence over one from the figures. Retry invalidates both
    // providers, so it does not matter which of them failed.
    const state::ProviderError* error = env.hasError() ? env.error() : figures.hasError() ? figures.error() : nullptr;
    if (error) {
        m_shown.reset();
        next = new ui::ErrorView(
            {}, QString::fromUtf8(error->what()),
            [this] {
                m_container.invalidate(salesEnvProvider);
                m_container.invalidate(shiftFiguresProvider(m_shiftId));
            },
            this);
    } else if (!env.hasValue() || !env.value() || !figures.hasValue() || !figures.value()) {
        // A provider can have a value that is itself empty; that counts as loading too. Dropping
        // the shown state makes the next good values build a whole body, since a loading view has
        // no groups to refresh.
        m_shown.reset();
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), this);
        loading->setMinimumHeight(240);
        next = loading;
    } else {
        const SalesEnv& environment = *env.value();
        const ShiftFigures& shown = *figures.value();
        const CloseBlock block
            = closeBlockOf(m_container.read(app_state::sessionProvider), shown.shift, environment.localTerminalId);
        const bool expensesOn = m_container.read(app_state::storeFeaturesProvider).expensesEnabled;
        // One reading serves both the title set in place and a full build. In the test below the
        // refresh must stay last: it alters widgets, so environment, block, expenses and shift
        // have to be known to match first. If it returns false, the full build follows.
        const QDateTime now = m_container.read(appClockProvider)->now();
        // A sale changes only the figures: they go into the shown body in place.
        if (m_shown && m_content && m_shown->env == environment && m_shown->block == block
            && m_shown->expensesOn == expensesOn && m_shown->figures.shift == shown.shift
            && refreshShiftFigures(m_content, shown, environment, expensesOn,
                ui::catalogueOf(this).posShiftOpenFor(ltrIsolated(openDurationText(shown.shift.openedAt, now))))) {
            // Written into the object that the close action also holds, so closing after a sale
            // passes on the new figures, not those the body was built with.
            m_shown->figures = shown;
            return;
        }
        m_shown = std::make_shared<StatusShown>(StatusShown { environment, shown, block, expensesOn });
        next = shiftStatusBody(this, shown, environment, now, block, expensesOn,
            ShiftActions { .onClose =
                               [this, latest = m_shown] {
                                   if (m_onClose)
                                       m_onClose(latest->env, latest->figures);
                               },
                .onSecondary = m_onDetails });
    }
    // The old content leaves the layout before its replacement enters, so the two never share the
    // column. The refresh in place returns earlier and keeps its widget.
    if (m_content) {
        ui::retireFromLayout(*layout(), m_content);
    }
    m_content = next;
    layout()->addWidget(m_content);
    m_content->show();
}

namespace {

// What the sheet was closed with, carried out of it until the sheet has gone.
struct StatusChoice {
    bool close = false;
    // Both stay empty until closing is chosen and are then set together; the result callback
    // requires both.
    std::optional<SalesEnv> env;
    std::optional<ShiftFigures> figures;
};

} // namespace

void showShiftStatusSheet(
    QWidget* context, state::ProviderContainer& container, app_state::Router* router, const QString& shiftId)
{
    // Shared by the builder and the result callback, so the figures outlive the sheet that
    // supplied them.
    auto choice = std::make_shared<StatusChoice>();
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).shiftsRunningTitle();
    options.maxWidth = 520;
    options.builder = [&container, shiftId, choice](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> alive(&sheet);
        return new ShiftStatusSheet(
            container, shiftId,
            [alive, choice](const SalesEnv& env, const ShiftFigures& figures) {
                choice->close = true;
                choice->env = env;
                choice->figures = figures;
                // The choice is stored before the sheet is told to close, because the callback
                // reads it once the result arrives.
                if (alive)
                    alive->close(QStringLiteral("close"));
            },
            [alive] {
                if (alive)
                    alive->close(QStringLiteral("details"));
            },
            &parent);
    };
    // The calling widget and the router may be destroyed while the sheet is open, so both are held
    // weakly. The container is a plain pointer and must outlive the sheet and its callback.
    QPointer<QWidget> caller(context);
    QPointer<app_state::Router> nav(router);
    state::ProviderContainer* c = &container;
    ui::showAdaptiveSheet(
        context, std::move(options), [caller, nav, c, shiftId, choice](std::optional<QVariant> value) {
            // No value means the sheet ended without a choice.
            if (!value || !caller)
                return;
            // The result words must match those given to close in the builder above.
            if (value->toString() == QStringLiteral("close") && choice->env && choice->figures) {
                closeShiftFlow(caller, *c, *choice->env, *choice->figures);
                return;
            }
            if (value->toString() == QStringLiteral("details"))
                if (nav)
                    nav->push(app_state::Routes::shift(shiftId));
        });
}

} // namespace tarlex::shifts
