#pragma once

// "/reports": the report of one range. The range starts as the last 30 days each time the
// screen opens; a new range keeps the last figures on screen, dimmed, until its own arrive.
// A change of language re-texts the screen in place: the range chosen and the place read stay.

#include "features/reports/state/report_snapshot.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "core/subscription.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AppButton;
class KSliverPage;
class ProviderSubscriber;
}

namespace tarlex::reports {

class ReportExportFlow;

class ReportsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)

public:
    ReportsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    const ReportRequest& request() const { return m_request; }
    void setRequest(const ReportRequest& request);
    const std::shared_ptr<const ReportSnapshot>& lastSnapshot() const { return m_last; }
    // The shown figures are those of an earlier request while the new ones load.
    bool stale() const { return m_stale; }
    bool exporting() const { return m_exporting; }
    // The CSV of the shown figures through the exporter; `origin` is the export button's
    // rectangle on screen.
    void exportCsv(std::optional<QRect> origin);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void keepRecent();
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent, bool compact, bool wide, bool staged);
    ui::AppButton* exportButton(QWidget& parent, bool fullWidth);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ReportRequest m_request;
    std::optional<ReportRequest> m_followed;
    std::shared_ptr<const ReportSnapshot> m_last;
    bool m_stale = false;
    std::unique_ptr<ReportExportFlow> m_export;
    bool m_exporting = false;
    ui::KSliverPage* m_page = nullptr;
    // The language and direction the page was built in.
    QString m_builtLanguage;
    Qt::LayoutDirection m_builtDirection = Qt::LeftToRight;
    ui::ProviderSubscriber* m_dynamic = nullptr;
    // The last few requests shown stay computed while the screen is open, so that going back
    // to one shows its figures at once; the screen's end releases them.
    std::vector<std::pair<ReportRequest, Subscription>> m_recent;
};

} // namespace tarlex::reports
