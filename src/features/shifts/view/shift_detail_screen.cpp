/*
 * Shows one shift as a page that is thrown away and built again whenever a watched provider
 * changes. The constructor subscribes to the sales environment, this shift's figures, the session
 * and the store features, then calls rebuild(), which works out whether the title, header and
 * print action may appear. The page calls back into body() for its content, and body() reads the
 * providers again and picks the error, loading, not-found or report view. print() and rebuild()
 * share m_printing, so the print button is busy from the request until the result arrives.
 */
#include "features/shifts/view/shift_detail_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_access.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/view/shift_report_cards.h"
#include "l10n/gen/app_localizations.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::shifts {

namespace {

// Compared with >= in body(): a content width of 880 already gives two columns, 879 gives one.
constexpr double kTwoColumnWidth = 880;

// Stacks the caption, the day and a line with status badge and member name. The member falls back
// to a dash when the environment has no name for the user id. The result is a child of `parent`,
// but the caller may move it into a row of its own.
QWidget* reportHeader(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env, const QString& title)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::plainTextLabel(
        texts.shiftsReportTitle(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), header));
    QLabel* day = ui::plainTextLabel(title, theme.text().headlineSmall, header);
    day->setObjectName(QStringLiteral("kpage-title"));
    day->setAccessibleName(title);
    day->setWordWrap(true);
    alignToStart(day);
    column->addWidget(day);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    const bool open = figures.isOpen();
    auto* badge = new ui::StatusBadge(open ? ui::StatusTone::ok : ui::StatusTone::pending,
        open ? texts.shiftsStatusOpen() : texts.shiftsStatusClosed(),
        open ? ui::icons::clock.codePoint : ui::icons::check.codePoint, header);
    badge->setObjectName(QStringLiteral("shift-status-badge"));
    line->addWidget(badge);
    line->addWidget(ui::plainTextLabel(
        env.nameOf(figures.shift.userId).value_or(QStringLiteral("—")), theme.text().bodyMedium, header));
    line->addStretch(1);
    column->addLayout(line);
    return header;
}

} // namespace

ShiftDetailScreen::ShiftDetailScreen(
    state::ProviderContainer& container, app_state::Router* router, QString id, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_id(std::move(id))
{
    setObjectName(QStringLiteral("shift-detail-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The id does not change after construction, so one set of subscriptions made here serves the
    // whole life of the screen.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(salesEnvProvider);
    m_subscriber->watch(shiftFiguresProvider(m_id));
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    rebuild();
}

void ShiftDetailScreen::rebuild()
{
    // The old page leaves the layout before its successor is added, so the layout holds one page
    // at a time. On the first call there is nothing to retire.
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    const auto env = m_container.read(salesEnvProvider);
    const auto figures = m_container.read(shiftFiguresProvider(m_id));
    // Two tests for each provider: hasValue() says that it has delivered, the value itself that
    // there is something in it. Both must pass before the figures are dereferenced on the next
    // line, which relies on && stopping early.
    const bool ready = env.hasValue() && env.value() && figures.hasValue() && figures.value();
    // Title, header and print action are all withheld when the session may not view the shift, so
    // nothing of it shows around the not-found view from body().
    const bool visible = ready && canViewShift(m_container.read(app_state::sessionProvider), figures.value()->shift);
    ui::KSliverPage::Options options;
    // The handler may run after the router has gone; the QPointer then reads null and the press
    // does nothing.
    QPointer<app_state::Router> router(m_router);
    options.onBack = [router] {
        if (router)
            router->backOr(app_state::Routes::shifts());
    };
    if (visible) {
        const ShiftFigures& shown = *figures.value();
        const SalesEnv environment = *env.value();
        const QString day
            = formatDay(QVariant(shown.shift.openedAt), ui::moneyLocaleTag(this), environment.store.timezone);
        options.title = day;
        // The page calls this after rebuild() may have returned, so the figures, environment and
        // day are captured as copies. `shown` is a reference, but capturing it by value copies the
        // object behind it.
        options.header = [shown, environment, day](QWidget& parent, QWidget* trailing) -> QWidget* {
            QWidget* texts = reportHeader(&parent, shown, environment, day);
            // With no trailing widget the header stands alone. Otherwise both go into a new row,
            // where the title takes all spare width and the trailing widget keeps its own size at
            // the bottom edge.
            if (!trailing)
                return texts;
            auto* row = new QWidget(&parent);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(16);
            texts->setParent(row);
            trailing->setParent(row);
            line->addWidget(texts, 1);
            line->addWidget(trailing, 0, Qt::AlignBottom);
            return row;
        };
        // `busy` takes the value of m_printing at this moment and does not follow it later, which
        // is why print() rebuilds after each change of the flag.
        options.primaryAction
            = ui::KPageAction { .label = shown.isOpen() ? texts.commonPrint() : texts.shiftsPrintReport(),
                  .icon = ui::icons::printer.codePoint,
                  .onPressed = [this] { print(); },
                  .busy = m_printing };
    }
    // Content is made on the page's request because the column layout depends on the width that
    // the page reports.
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) {
        return std::vector<QWidget*> { body(parent, layout.contentWidth()) };
    };
    auto* page = new ui::KSliverPage(std::move(options), this);
    m_page = page;
    layout()->addWidget(page);
    page->show();
}

// Picks one view in a fixed order: error, loading, not found, report. The order lets the later
// branches dereference both values without testing them again.
QWidget* ShiftDetailScreen::body(QWidget& parent, double contentWidth)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const auto env = m_container.read(salesEnvProvider);
    const auto figures = m_container.read(shiftFiguresProvider(m_id));
    // An error in either provider wins, even while the other is still loading or already has a
    // value; the environment's error is shown first if both failed.
    const state::ProviderError* error = env.hasError() ? env.error() : figures.hasError() ? figures.error() : nullptr;
    if (error) {
        // Retrying invalidates both providers, whichever of them failed. The screen watches both,
        // so their new states bring it back through rebuild().
        auto* view = new ui::ErrorView({}, QString::fromUtf8(error->what()), [this] {
            m_container.invalidate(salesEnvProvider);
            m_container.invalidate(shiftFiguresProvider(m_id));
        });
        return new ui::KSliverFill(view, &parent);
    }
    if (!env.hasValue() || !figures.hasValue())
        return new ui::KSliverFill(new ui::LoadingView(), &parent);
    // A shift that does not exist and one the session may not view end in the same view, which
    // does not tell the two apart.
    if (!env.value() || !figures.value()
        || !canViewShift(m_container.read(app_state::sessionProvider), figures.value()->shift)) {
        QPointer<app_state::Router> router(m_router);
        // The arrow follows the reading direction: "back" points right in a right-to-left layout
        // and left otherwise.
        auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = ui::icons::clock.codePoint,
            .title = texts.shiftsNotFound(),
            .actionLabel = texts.shiftsBackToList(),
            .actionIcon
            = layoutDirection() == Qt::RightToLeft ? ui::icons::arrowRight.codePoint : ui::icons::arrowLeft.codePoint,
            .onAction = [router] {
                if (router)
                    router->backOr(app_state::Routes::shifts());
            } });
        empty->setObjectName(QStringLiteral("shift-not-found"));
        return new ui::KSliverFill(empty, &parent);
    }
    const SalesEnv& environment = *env.value();
    const ShiftFigures& shown = *figures.value();
    const bool expensesOn = m_container.read(app_state::storeFeaturesProvider).expensesEnabled;
    auto* content = new QWidget(&parent);
    content->setObjectName(QStringLiteral("shift-report"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    // Only a shift that is still open on another terminal gets the note. A closed shift shows
    // none, wherever it was run.
    if (shown.isOpen() && shown.shift.terminalId != environment.localTerminalId) {
        auto* note
            = new staff::InfoNote(ui::StatusTone::info, ui::icons::info.codePoint, texts.shiftsOtherTill(), content);
        note->setObjectName(QStringLiteral("shift-other-till"));
        column->addWidget(note);
    }
    QWidget* overview = shiftOverviewCard(content, shown, environment);
    QWidget* sales = shiftSalesCard(content, shown, environment);
    QWidget* till
        = shiftTillCard(content, shown, environment.primaryCurrency(), expensesOn, environment.roundedCashCurrency());
    // The wide layout puts overview and sales on one side and the till on the other, with a
    // stretch under each so that the shorter side stays at the top. The narrow one moves the till
    // above the sales.
    if (contentWidth >= kTwoColumnWidth) {
        auto* columns = new QHBoxLayout();
        columns->setSpacing(24);
        auto* start = new QVBoxLayout();
        start->setSpacing(16);
        start->addWidget(overview);
        start->addWidget(sales);
        start->addStretch(1);
        auto* end = new QVBoxLayout();
        end->addWidget(till);
        end->addStretch(1);
        columns->addLayout(start, 1);
        columns->addLayout(end, 1);
        column->addLayout(columns);
    } else {
        column->addWidget(overview);
        column->addWidget(till);
        column->addWidget(sales);
    }
    return content;
}

void ShiftDetailScreen::print()
{
    // A second request while one is under way is dropped, so there is one pending callback at
    // most.
    if (m_printing)
        return;
    // Without a print service the method leaves before the flag is set; otherwise the button would
    // stay busy with no callback to release it.
    std::shared_ptr<PrintService> printer = m_container.read(printServiceProvider);
    if (!printer)
        return;
    // The flag goes up before the service is called, so a callback that ran at once would still be
    // the last to write it.
    m_printing = true;
    rebuild();
    // The screen may be closed before printing ends; the callback then finds a null pointer and
    // touches nothing.
    QPointer<ShiftDetailScreen> alive(this);
    printer->printShiftReport(m_id, [alive](PrintResult result) {
        if (!alive)
            return;
        // Cleared before the rebuild, since the new page reads the flag while it is being built.
        alive->m_printing = false;
        alive->rebuild();
        showPrintOutcome(alive, result);
    });
}

} // namespace tarlex::shifts
