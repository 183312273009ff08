#pragma once

// "/products/offers": every offer grouped by its status now (active, upcoming, ended; the
// ended group folded at first), regrouped on every change and on a periodic tick, with the
// card buttons of a member who may write offers.

#include "features/offers/flow/offer_groups.h"
#include "features/offers/view/offers_list.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::offers {

class OffersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OffersScreen)

public:
    OffersScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr,
        PeriodicScheduler scheduler = qtPeriodicScheduler());
    ~OffersScreen() override;

    OffersListModel& listModel() { return *m_model; }
    ui::AdaptiveListView* listView() const { return m_list; }
    bool endedShown() const { return m_showEnded; }
    void toggleEnded();
    void runAction(const QString& offerId, OfferAction action);
    // The periodic redraw: the offers are classified again at the clock's now.
    void tick();

private:
    bool canWrite() const;
    void refresh();
    void rebuild();
    void fillRows();
    QWidget* body(QWidget& parent);
    void followCoupons();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::unique_ptr<OffersListModel> m_model;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::ProviderSubscriber> m_couponSubscriber;
    std::set<QString> m_followedCoupons;
    ui::KSliverPage* m_page = nullptr;
    QPointer<ui::AdaptiveListView> m_list;
    bool m_showEnded = false;
    int m_shape = -1;
};

} // namespace tarlex::offers
