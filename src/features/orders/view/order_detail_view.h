#pragma once

// One past order as the user calls it, a receipt: the header with number, status, time and
// reprint; the voided banner when it was voided; the items and payments cards; the details
// card; and the void action, or for a table bill still open a way to the till. The same view
// fills the popup over the orders list and the page of "/orders/<id>".

#include "features/orders/state/order_detail_data.h"
#include "ui/followed_watch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::orders {

class OrderDetailView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderDetailView)

public:
    struct Options {
        QString id;
        // Closes the popup holding the view; none on the page, which shows a back control.
        std::function<void()> onClose;
        // Sized to its content, without a scroll area of its own (the popup scrolls it); its
        // loading, error and not-found states are then 360 high.
        bool fitContent = false;
        // The width it will be laid out at, when its holder knows it before placing it (a
        // sheet's content): it is built at once for that width, not built first for another.
        int width = 0;
    };

    OrderDetailView(
        state::ProviderContainer& container, app_state::Router* router, Options options, QWidget* parent = nullptr);

    bool reprinting() const { return m_busy; }
    void reprint();
    // Opens the void sheet for the order shown.
    void startVoid();
    // The value shown, none before the first one and for a missing order.
    std::optional<OrderDetailData> shown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    OrderDetailKey key() const;
    void follow();
    void rebuild();
    QWidget* body(QWidget& parent, const OrderDetailData& data);
    QWidget* header(QWidget& parent, const OrderDetailData& data, bool compact);
    QWidget* actionArea(QWidget& parent, const OrderDetailData& data);
    QWidget* stateBox(QWidget* child);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    Options m_options;
    bool m_busy = false;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::FollowedWatch<OrderDetailKey> m_detailWatch { m_container, [this] { rebuild(); }, this };
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    // The width class the content was laid out for: 0 compact, 1 one column, 2 two columns.
    int m_widthClass = -1;
};

// The language code the detail of a receipt shown in `context` is made for (its key's locale).
QString orderDetailLanguage(const QWidget* context);

} // namespace tarlex::orders
