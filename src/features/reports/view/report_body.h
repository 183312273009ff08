#pragma once

// The content of the reports screen for one snapshot: the range selector, the net profit,
// then either the key figures, notes, charts and cards, or the empty state of a range
// without sales.

#include "features/reports/state/report_figures.h"
#include "features/reports/state/report_snapshot.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::reports {

struct ReportBodyOptions {
    std::shared_ptr<const ReportSnapshot> snapshot {};
    // The figures its tiles show; none for the program's own.
    ReportFigures figures {};
    ReportRequest request {};
    state::ProviderContainer* container = nullptr; // for the net profit; none leaves it out
    bool wide = false; // the hour and payment cards side by side
    bool compact = false; // the range button, one column of best sellers
    std::function<void(const ReportRequest&)> onRange {};
    std::function<void()> onSeeAll {}; // none without more products than the ten shown
    std::function<void()> onOpenTill {}; // none without the right to sell
    // The last element, on compact screens: made in the body it stands in.
    std::function<QWidget*(QWidget& body)> exportButton {};
    // The parts below the key figures (charts, best sellers, coupons) come in the loop's next
    // turns, one group a turn, so that no turn holds the window for the whole page: for a page
    // shown from its top, where they stand below the first screenful.
    bool staged = false;
};

QWidget* buildReportBody(QWidget& parent, const ReportBodyOptions& options);

} // namespace tarlex::reports
