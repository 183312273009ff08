#pragma once

// "/reports/products": every product sold in a range, ranked by revenue, fifty to a page.
// It computes nothing itself: it shows the same report as the reports screen.

#include "features/reports/state/report_snapshot.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
}

namespace tarlex::reports {

inline constexpr int kProductsPageSize = 50;

// A product row with its place in the whole list, counted from 1.
struct RankedRow {
    int rank = 0;
    TopRow row;
};

// The rows of a page (clamped to 1 … pages) and the page count; no pages without rows.
struct ProductsPage {
    int page = 1;
    int pages = 0;
    std::vector<RankedRow> entries;
};
ProductsPage productsPage(const std::vector<TopRow>& rows, int page);

class ReportProductsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportProductsScreen)

public:
    ReportProductsScreen(state::ProviderContainer& container, app_state::Router* router, ReportRequest request,
        QWidget* parent = nullptr);

    const ReportRequest& request() const { return m_request; }
    int page() const { return m_page; }
    void goTo(int page);
    const std::shared_ptr<const ReportSnapshot>& lastReport() const { return m_last; }

private:
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ReportRequest m_request;
    int m_page = 1;
    std::shared_ptr<const ReportSnapshot> m_last;
    ui::KSliverPage* m_sliverPage = nullptr;
};

} // namespace tarlex::reports
