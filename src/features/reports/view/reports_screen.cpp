#include "features/reports/view/reports_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/reports/flow/report_export_flow.h"
#include "features/reports/state/report_providers.h"
#include "features/reports/state/report_range_text.h"
#include "features/reports/view/report_body.h"
#include "features/reports/view/reports_routes.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/motion.h"
#include "ui/provider_subscriber.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace tarlex::reports {

namespace {

constexpr char32_t kExportIcon = 0xE318; // file-down
constexpr double kStaleOpacity = 0.5;

// Shows the body dimmed while it holds the figures of an earlier range. The effect is there
// only while the body is dimmed or the dimming moves: Qt draws an effect inside another (the
// page's own fade-in, the net amount's) with painters that clash on the same device.
void dim(QWidget& body, bool stale, bool wasStale)
{
    const auto duration
        = stale == wasStale ? std::chrono::milliseconds::zero() : ui::motion(&body, std::chrono::milliseconds(140));
    ui::fadeOpacity(body, wasStale ? kStaleOpacity : 1.0, stale ? kStaleOpacity : 1.0, duration, QEasingCurve::Linear,
        stale ? ui::FadeEnd::keep : ui::FadeEnd::drop);
}

} // namespace

ReportsScreen::ReportsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_export(std::make_unique<ReportExportFlow>(reportPorts(container)))
{
    setObjectName(QStringLiteral("reports-screen"));
    // Built anew for a new language, the screen would start over at its first range and top.
    setProperty(app_state::kKeptOnLanguageChange, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(app_state::sessionProvider);
    rebuild();
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::setRequest(const ReportRequest& request)
{
    m_request = request;
    rebuild();
}

void ReportsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A switch arrives more than once (the language, then the direction): the page is built
    // again only for what it was not built in.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) && m_page
        && (m_builtLanguage != ui::catalogueOf(this).localeName() || m_builtDirection != layoutDirection()))
        rebuild();
}

void ReportsScreen::follow()
{
    if (m_followed == m_request && m_dynamic)
        return;
    m_followed = m_request;
    // This may run inside the old subscriber's own refresh: it goes once that has returned.
    if (m_dynamic) {
        m_dynamic->clear();
        m_dynamic->deleteLater();
    }
    m_dynamic = new ui::ProviderSubscriber(
        m_container, [this] { rebuild(); }, this);
    m_dynamic->watch(reportProvider(m_request));
    m_dynamic->watch(reportEnvProvider);
    keepRecent();
}

void ReportsScreen::keepRecent()
{
    constexpr size_t kRecent = 4;
    const auto same = [this](const auto& entry) { return entry.first == m_request; };
    if (std::find_if(m_recent.begin(), m_recent.end(), same) == m_recent.end()) {
        m_recent.emplace_back(
            m_request, m_container.listen(reportProvider(m_request), [](const auto*, const auto&) {}));
        if (m_recent.size() > kRecent)
            m_recent.erase(m_recent.begin());
    }
}

void ReportsScreen::rebuild()
{
    follow();
    const auto value = m_container.read(reportProvider(m_request));
    const bool wasStale = m_stale;
    if (value.hasValue() && value.value()) {
        m_last = value.value();
        m_stale = false;
    } else if (value.isLoading() && m_last) {
        m_stale = true;
    } else if (value.hasValue() || value.hasError()) {
        // No store, or a failure before any figures of this range: nothing to show.
        m_last.reset();
        m_stale = false;
    }
    (void)wasStale;
    const double offset = m_page ? m_page->scrollOffset() : 0;
    const QSize size = m_page ? m_page->size() : QSize();
    // A range chosen under the user's hand builds the page again: the keys stay on the control
    // of that name in the new page (the range just chosen), not on the next one Qt finds.
    const QWidget* focus = QApplication::focusWidget();
    const QString focusName = m_page && m_page->isAncestorOf(focus) ? focus->objectName() : QString();
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    m_builtLanguage = t.localeName();
    m_builtDirection = layoutDirection();
    ui::KSliverPage::Options options;
    options.title = t.reportsTitle();
    if (m_last)
        options.subtitle = describeReportRange(t, m_last->range, ui::moneyLocaleTag(this));
    options.trailing = [this](QWidget& parent) -> QWidget* {
        const auto layout = ui::KSliverPage::layoutOf(&parent);
        if (!m_last || m_last->orderCount == 0 || (layout && layout->compact()))
            return nullptr;
        return exportButton(parent, false);
    };
    // A page shown from its top builds what stands below its first screenful in the next turns;
    // one scrolled down, or with the keys on a part further down, is built whole, so that it
    // keeps its place and the keys their control.
    const bool staged = offset == 0 && (focusName.isEmpty() || focusName.startsWith(QStringLiteral("range-")));
    options.slivers = [this, wasStale, staged](QWidget& parent, const ui::KPageLayout& layout) {
        std::vector<QWidget*> parts = content(parent, layout.compact(), layout.contentWidth() >= 840, staged);
        if (m_last && !parts.empty())
            dim(*parts.front(), m_stale, wasStale);
        return parts;
    };
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    // The page builds its parts for the width it shows at: given the old page's size, it builds
    // them once, now, and not again when the layout gets round to it.
    if (size.isValid())
        m_page->resize(size);
    m_page->show();
    m_page->setScrollOffset(offset);
    if (QWidget* again = focusName.isEmpty() ? nullptr : m_page->findChild<QWidget*>(focusName);
        again && again->isEnabled())
        again->setFocus(Qt::OtherFocusReason);
}

std::vector<QWidget*> ReportsScreen::content(QWidget& parent, bool compact, bool wide, bool staged)
{
    if (!m_last) {
        const auto value = m_container.read(reportProvider(m_request));
        if (value.isLoading()) {
            auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
            loading->setObjectName(QStringLiteral("reports-loading"));
            return { new ui::KSliverFill(loading, &parent) };
        }
        const QString detail = value.hasError() ? QString::fromUtf8(value.error()->what()) : QString();
        auto* error = new ui::ErrorView({}, detail, [this] { m_container.invalidate(reportProvider(m_request)); });
        error->setObjectName(QStringLiteral("reports-error"));
        return { new ui::KSliverFill(error, &parent) };
    }
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    QPointer<app_state::Router> router = m_router;
    ReportBodyOptions body;
    body.snapshot = m_last;
    body.request = m_request;
    body.container = &m_container;
    body.figures = m_container.read(reportFiguresProvider);
    body.wide = wide;
    body.compact = compact;
    QPointer<ReportsScreen> alive(this);
    body.onRange = [alive](const ReportRequest& request) {
        if (!alive)
            return;
        // A choice can come from inside the body, which the rebuild replaces.
        QMetaObject::invokeMethod(
            alive.data(),
            [alive, request] {
                if (alive)
                    alive->setRequest(request);
            },
            Qt::QueuedConnection);
    };
    const ReportRequest request = m_request;
    body.onSeeAll = [router, request] {
        if (router)
            router->push(app_state::Location::parse(reportProductsLocation(request)));
    };
    if (session.can(QStringLiteral("pos.checkout"))) {
        body.onOpenTill = [router] {
            if (router)
                router->go(app_state::Routes::pos());
        };
    }
    if (compact && m_last->orderCount != 0)
        body.exportButton = [this](QWidget& in) -> QWidget* { return exportButton(in, true); };
    body.staged = staged;
    return { buildReportBody(parent, body) };
}

ui::AppButton* ReportsScreen::exportButton(QWidget& parent, bool fullWidth)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* button = new ui::AppButton({ .label = t.reportsExport(),
                                         .variant = ui::AppButtonVariant::secondary,
                                         .icon = kExportIcon,
                                         .busy = m_exporting,
                                         .expand = fullWidth },
        &parent);
    button->setObjectName(QStringLiteral("report-export"));
    button->setToolTip(t.reportsExportHint());
    QPointer<ReportsScreen> alive(this);
    QPointer<ui::AppButton> self(button);
    button->setOnPressed([alive, self] {
        if (!alive || !self)
            return;
        std::optional<QRect> origin;
        if (!self->size().isEmpty())
            origin = QRect(self->mapToGlobal(QPoint(0, 0)), self->size());
        alive->exportCsv(origin);
    });
    return button;
}

void ReportsScreen::exportCsv(std::optional<QRect> origin)
{
    if (!m_last || m_exporting)
        return;
    // The file holds the figures shown when the button was pressed.
    const ReportSnapshot shown = *m_last;
    m_exporting = true;
    rebuild();
    QPointer<ReportsScreen> alive(this);
    m_export->start(
        this, shown, ui::catalogueOf(this), ui::moneyLocaleTag(this), origin, [alive](ExportOutcome outcome) {
            // The answer can come at once or after the screen is gone; then nothing happens.
            if (!alive)
                return;
            QMetaObject::invokeMethod(
                alive.data(),
                [alive, outcome] {
                    if (!alive)
                        return;
                    alive->m_exporting = false;
                    alive->rebuild();
                    const AppLocalizations texts = ui::catalogueOf(alive);
                    if (outcome == ExportOutcome::saved)
                        ui::showNotice(alive, texts.reportsExportSaved(), ui::NoticeKind::success);
                    else if (outcome == ExportOutcome::failed)
                        ui::showNotice(alive, texts.reportsExportFailed(), ui::NoticeKind::error);
                },
                Qt::QueuedConnection);
        });
}

} // namespace tarlex::reports
