/*
 * Shows one page of a report's products and builds the whole page widget again whenever the
 * report's provider reports a change or another page is chosen. rebuild stores the newest report
 * and replaces the page; the page then calls content, which picks the loading, error, empty or
 * list view. The last report received is kept, so a reload leaves its figures in sight.
 */
#include "features/reports/view/report_products_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/format/number.h"
#include "core/state/provider_container.h"
#include "features/reports/state/report_providers.h"
#include "features/reports/state/report_range_text.h"
#include "features/reports/view/report_cards.h"
#include "features/reports/view/report_products_list.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/lists/pager.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace tarlex::reports {

namespace {

constexpr char32_t kNoProductsIcon = 0xE129; // package

} // namespace

// Rounds the page count up and clamps the wanted page. With 120 rows there are (120 + 49) / 50 = 3
// pages; page 3 takes indexes 100 to 119 with ranks 101 to 120, and asking for page 9 gives page 3
// too.
ProductsPage productsPage(const std::vector<TopRow>& rows, int page)
{
    ProductsPage out;
    const int n = int(rows.size());
    out.pages = (n + kProductsPageSize - 1) / kProductsPageSize;
    // Has to come before the clamp, as std::clamp is undefined when its upper bound, here 0, is
    // below the lower one.
    if (out.pages == 0)
        return out;
    out.page = std::clamp(page, 1, out.pages);
    const int from = (out.page - 1) * kProductsPageSize;
    const int to = std::min(out.page * kProductsPageSize, n);
    for (int i = from; i < to; ++i)
        out.entries.push_back({ i + 1, rows[size_t(i)] });
    return out;
}

ReportProductsScreen::ReportProductsScreen(
    state::ProviderContainer& container, app_state::Router* router, ReportRequest request, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("report-products-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(reportProvider(m_request));
    rebuild();
}

// Stores the number as given; productsPage clamps it when the rows are picked. Scrolling to the
// top comes after rebuild, which gives the new page the old one's offset.
void ReportProductsScreen::goTo(int page)
{
    m_page = page;
    rebuild();
    if (m_sliverPage)
        m_sliverPage->setScrollOffset(0);
}

void ReportProductsScreen::rebuild()
{
    const auto value = m_container.read(reportProvider(m_request));
    // A loading or failed state leaves the earlier report in place.
    if (value.hasValue() && value.value())
        m_last = value.value();
    const double offset = m_sliverPage ? m_sliverPage->scrollOffset() : 0;
    if (m_sliverPage) {
        // A press on the pager gets here from inside the page being replaced, so deleting that
        // page outright would destroy the pager during its own callback.
        ui::retireFromLayout(*layout(), m_sliverPage);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = t.reportsProductsInRange();
    if (m_last)
        options.subtitle = describeReportRange(t, m_last->range, ui::moneyLocaleTag(this));
    // The guarded pointer turns null if the router goes first; the back button then does nothing.
    QPointer<app_state::Router> router = m_router;
    options.onBack = [router] {
        if (router)
            router->backOr(app_state::Routes::reports());
    };
    options.slivers = [this](QWidget& parent, const ui::KPageLayout&) { return content(parent); };
    m_sliverPage = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_sliverPage);
    m_sliverPage->show();
    m_sliverPage->setScrollOffset(offset);
}

std::vector<QWidget*> ReportProductsScreen::content(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    const auto value = m_container.read(reportProvider(m_request));
    // Earlier figures stay through a reload, but a failure replaces them with the error view.
    const bool shown = m_last && (value.hasValue() || value.isLoading());
    if (!shown) {
        if (value.isLoading()) {
            auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
            loading->setObjectName(QStringLiteral("report-products-loading"));
            return { new ui::KSliverFill(loading, &parent) };
        }
        // The detail stays empty when the provider delivered a null report without an error.
        const QString detail = value.hasError() ? QString::fromUtf8(value.error()->what()) : QString();
        auto* error = new ui::ErrorView({}, detail, [this] { m_container.invalidate(reportProvider(m_request)); });
        error->setObjectName(QStringLiteral("report-products-error"));
        return { new ui::KSliverFill(error, &parent) };
    }
    const ReportSnapshot& report = *m_last;
    const QString locale = ui::moneyLocaleTag(&parent);
    // If a reload shortens the list below the chosen page, the clamp shows the last page there is.
    const ProductsPage page = productsPage(report.products, m_page);
    ui::EmptyState* empty = nullptr;
    if (page.entries.empty()) {
        empty = new ui::EmptyState(
            { .icon = kNoProductsIcon, .title = t.reportsNothingSold(), .message = t.reportsNothingSoldHint() });
        empty->setObjectName(QStringLiteral("report-products-empty"));
    }
    if (empty)
        return { new ui::KSliverFill(empty, &parent) };
    auto* segment = new QWidget(&parent);
    segment->setObjectName(QStringLiteral("report-products-rows"));
    auto* column = new QVBoxLayout(segment);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The model goes before the view that shows it.
    ProductsListModel* model = productsListModel().release();
    // Nothing owns the model between its release and this line; from here it is deleted along with
    // segment.
    model->setParent(segment);
    model->setRows(productsListItems(parent, page, report));
    ui::AdaptiveListView* list = productsList(*model, segment);
    list->setAccessibleName(t.reportsProductsInRange());
    column->addWidget(list);
    // Takes the clamped page rather than m_page, so the pager matches the rows shown.
    auto* pager = new ui::Pager(
        page.page, std::max(page.pages, 1), [this](int next) { goTo(next); }, segment);
    pager->setObjectName(QStringLiteral("report-products-pager"));
    column->addWidget(pager);
    return { segment };
}

} // namespace tarlex::reports
