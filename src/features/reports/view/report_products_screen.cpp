#include "features/reports/view/report_products_screen.h"

#include "app_state/router/router.h"
#include "core/format/number.h"
#include "core/state/provider_container.h"
#include "features/reports/state/report_providers.h"
#include "features/reports/state/report_range_text.h"
#include "features/reports/view/report_cards.h"
#include "features/shifts/state/sales_nav.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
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

// The rank in a narrow column, then the name on at most two lines.
QWidget* nameCell(QWidget& parent, const RankedRow& entry, const QString& locale)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* cell = new QWidget(&parent);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* rank = new ui::LtrText(QString::number(entry.rank),
        { .style = theme.text().labelSmall.withColor(theme.palette().mutedForeground) }, cell);
    rank->setFixedWidth(36);
    line->addWidget(rank, 0, Qt::AlignTop);
    const QString name = topRowName(entry.row, locale, ui::catalogueOf(&parent).posCustomAmount());
    QLabel* text = ui::plainTextLabel(name, theme.text().bodyMedium, cell);
    text->setWordWrap(true);
    text->setMaximumHeight(2 * text->fontMetrics().lineSpacing() + 2);
    text->setToolTip(name);
    line->addWidget(text, 1);
    cell->setAccessibleName(QString::number(entry.rank) + QStringLiteral(". ") + name);
    return cell;
}

QWidget* money(QWidget& parent, int64_t minor, const QString& currency)
{
    return new ui::MoneyText({ .minor = minor,
                                 .currency = currency,
                                 .size = ui::MoneySize::body,
                                 .tone = minor < 0 ? ui::MoneyTone::negative : ui::MoneyTone::normal },
        &parent);
}

} // namespace

ProductsPage productsPage(const std::vector<TopRow>& rows, int page)
{
    ProductsPage out;
    const int n = int(rows.size());
    out.pages = (n + kProductsPageSize - 1) / kProductsPageSize;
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
    if (value.hasValue() && value.value())
        m_last = *value.value();
    const double offset = m_sliverPage ? m_sliverPage->scrollOffset() : 0;
    if (m_sliverPage) {
        ui::retireFromLayout(*layout(), m_sliverPage);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = t.reportsProductsInRange();
    if (m_last)
        options.subtitle = describeReportRange(t, m_last->range, ui::moneyLocaleTag(this));
    QPointer<app_state::Router> router = m_router;
    options.onBack = [router] { shifts::SalesNav::back(router.data(), QStringLiteral("/reports")); };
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
    const bool shown = m_last && (value.hasValue() || value.isLoading());
    if (!shown) {
        if (value.isLoading()) {
            auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
            loading->setObjectName(QStringLiteral("report-products-loading"));
            return { new ui::KSliverFill(loading, &parent) };
        }
        const QString detail = value.hasError() ? QString::fromUtf8(value.error()->what()) : QString();
        auto* error = new ui::ErrorView({}, detail, [this] { m_container.invalidate(reportProvider(m_request)); });
        error->setObjectName(QStringLiteral("report-products-error"));
        return { new ui::KSliverFill(error, &parent) };
    }
    const ReportSnapshot& report = *m_last;
    const QString locale = ui::moneyLocaleTag(&parent);
    const ProductsPage page = productsPage(report.products, m_page);
    ui::EmptyState* empty = nullptr;
    if (page.entries.empty()) {
        empty = new ui::EmptyState(
            { .icon = kNoProductsIcon, .title = t.reportsNothingSold(), .message = t.reportsNothingSoldHint() });
        empty->setObjectName(QStringLiteral("report-products-empty"));
    }
    const QString currency = report.currencyCode;
    std::vector<ui::ListColumn<RankedRow>> columns {
        { t.commonProduct(), [locale](QWidget& p, const RankedRow& e) { return nameCell(p, e, locale); }, 5, false },
        { t.reportsRevenue(),
            [currency](QWidget& p, const RankedRow& e) { return money(p, e.row.revenueMinor, currency); }, 3, true },
        { t.commonQuantity(),
            [locale](QWidget& p, const RankedRow& e) -> QWidget* {
                return new ui::LtrText(formatDecimal(e.row.quantity, locale), {}, &p);
            },
            2, true },
    };
    if (!report.products.empty() && report.products.front().profitMinor) {
        columns.push_back({ t.reportsGrossProfit(),
            [currency](QWidget& p, const RankedRow& e) { return money(p, e.row.profitMinor.value_or(0), currency); }, 3,
            true });
    }
    auto items = std::make_shared<const std::vector<RankedRow>>(page.entries);
    ui::ResponsiveSliverListOptions list;
    list.empty = empty;
    list.page = page.page;
    list.pageCount = std::max(page.pages, 1);
    list.onPage = [this](int next) { goTo(next); };
    list.lazyFrom = 80;
    return ui::responsiveSliverList(parent, ui::eraseList<RankedRow>(items, columns, {}), std::move(list));
}

} // namespace tarlex::reports
