#pragma once

// The expiry screen at "/expiry": every lot with an expiry day and stock left, the soonest
// first, under tiles of how many are expired, due within 7 days and within 8 to 30 days. A
// row opens its product; an expired lot is booked as thrown away through the write-off sheet.

#include "core/catalog/units.h"
#include "core/rbac/store_features.h"
#include "features/stock/state/expiry_data.h"
#include "features/stock/view/expiry_list.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
struct BusinessProfile;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AdaptiveListView;
class KSliverPage;
struct KPageLayout;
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
    // What the rows were last made from: the same again makes nothing anew.
    struct MadeFrom {
        SharedExpiryData data;
        QString language;
        bool mayWrite = false;
        bool showCost = false;
        std::optional<QString> role;
        const BusinessProfile* profile = nullptr;
        StoreFeatures features;
        std::vector<StoreUnitRef> units;
    };

    // The providers changed: the rows are made again, and the page changes in place unless
    // what it shows changed kind (loading, error, no lots, the list).
    void refresh();
    void makeItems(const SharedExpiryData& data);
    void showItems(
        int run, SharedExpiryData data, std::vector<ExpiryListItem> items, std::shared_ptr<const ExpiryRowKinds> kinds);
    void settle();
    QString shape() const;
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent, const ui::KPageLayout& layout);
    void fillTiles();
    void openRow(int row);
    void writeOffRow(int row);

    state::ProviderContainer& m_container;
    app_state::Router* m_router;
    ui::KSliverPage* m_page = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ExpiryListModel* m_model = nullptr;
    QPointer<ui::AdaptiveListView> m_list;
    QPointer<QWidget> m_tiles;
    QString m_shape;
    // The data whose rows the model holds; none before the first rows.
    SharedExpiryData m_shown;
    // What the heights of the rows the model holds follow from, made with them.
    std::shared_ptr<const ExpiryRowKinds> m_kinds;
    std::optional<MadeFrom> m_madeFrom;
    // The last making of rows begun: a worker's rows of an earlier one are dropped.
    int m_run = 0;
    // Read on this thread only; a worker's result finds the screen through it, or not.
    std::shared_ptr<QPointer<ExpiryScreen>> m_self;
};

// The sheet that books part or all of an expired lot as thrown away.
void showWriteOffSheet(QWidget* context, const ExpiryRow& row);

} // namespace tarlex::stock
