#pragma once

// The expiry screen at "/expiry": every lot with an expiry day and stock left, the soonest
// first, under tiles of how many are expired, due within 7 days and within 8 to 30 days. A
// row opens its product; an expired lot is booked as thrown away through the write-off sheet.

#include "features/stock/view/expiry_list.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AdaptiveListView;
class KSliverPage;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::stock {

struct ExpiryRow;

class ExpiryScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryScreen)

public:
    ExpiryScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

    // The lots listed now, and the view that shows them (none while no lot is listed).
    ExpiryListModel& model() const { return *m_model; }
    ui::AdaptiveListView* listView() const;

private:
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent, double width);
    void fillModel();
    void openRow(int row);
    void writeOffRow(int row);

    state::ProviderContainer& m_container;
    app_state::Router* m_router;
    ui::KSliverPage* m_page = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ExpiryListModel* m_model = nullptr;
    QPointer<ui::AdaptiveListView> m_list;
};

// The sheet that books part or all of an expired lot as thrown away.
void showWriteOffSheet(QWidget* context, const ExpiryRow& row);

} // namespace tarlex::stock
