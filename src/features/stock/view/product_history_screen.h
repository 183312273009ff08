#pragma once

// The stock history of one product at "/products/<id>/history": every movement newest first
// under day headings, the device's own paged in as the list scrolls, joined in cloud mode
// with the product's history from the cloud service.

#include "ui/lists/list_item_delegate.h"
#include "ui/lists/paged_list_model.h"

#include <QWidget>

#include <vector>

class QLabel;
class QStackedLayout;

namespace tarlex::app_state {
class Location;
class Router;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveListView;
class ProviderSubscriber;
}

namespace tarlex::stock {

// One line of the history: a day heading or a movement.
struct HistoryLine {
    bool heading = false;
    QString text; // the heading
    QString time; // "hh:mm" in the store's zone
    QString label;
    QString note;
    bool waiting = false;
    QString quantity;
    bool negative = false;
    QString movementId;
    friend bool operator==(const HistoryLine&, const HistoryLine&) = default;
};

// The lines of the history, read a page of the device's own movements more as the list nears
// its end.
using HistoryModel = ui::PagedItemsModel<HistoryLine>;

class HistoryDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryDelegate)

public:
    explicit HistoryDelegate(const HistoryModel& model, QObject* parent = nullptr);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    // A movement's line under it; a heading stands on the page.
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // Nothing is selected, pressed or tinted under the pointer; only the row with the keys
    // is ringed, so that Tab into the list and the arrows through it are seen.
    void paintState(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;

private:
    const HistoryModel& m_model;
};

class ProductHistoryScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductHistoryScreen)

public:
    ProductHistoryScreen(
        state::ProviderContainer& container, app_state::Router* router, QString productId, QWidget* parent = nullptr);

    HistoryModel& model() { return *m_model; }
    ui::AdaptiveListView* listView() const { return m_list; }
    int windowLimit() const { return m_limit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void subscribe();
    void refresh();
    void leave(const app_state::Location& fallback);
    void showState(QWidget* state);

    state::ProviderContainer& m_container;
    app_state::Router* m_router;
    QString m_productId;
    int m_limit;
    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_offline = nullptr;
    QStackedLayout* m_stack = nullptr;
    ui::AdaptiveListView* m_list = nullptr;
    QWidget* m_state = nullptr;
    HistoryModel* m_model = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::stock
