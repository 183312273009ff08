#pragma once

// An order's detail over the orders list (a dialog on medium and wide windows, a sheet
// dragged between half and nearly all of the height on compact ones) or as the page of
// "/orders/<id>". The popup closes itself when the router goes anywhere else.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AdaptiveSheet;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::orders {

class OrderDetailView;

// Opens the popup at once; `closed` runs once it has gone, however it was closed.
ui::AdaptiveSheet* showOrderDetail(QWidget* context, state::ProviderContainer& container, app_state::Router* router,
    const QString& orderId, std::function<void()> closed = {});

// Opens receipts over a list, one at a time. The receipt's data is read on a worker (on a file
// just copied that is disk for several hundred ms): the popup comes up once the data is there,
// whole, never as an empty receipt or a waiting box that then grows; meanwhile the pointer
// shows that the program is busy. A tap on the same receipt again while it is read, or on
// another one, opens one popup, of the receipt tapped last; while the popup is open nothing
// else opens, and once the list has been left before the data came, nothing opens.
class OrderDetailOpener final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderDetailOpener)

public:
    OrderDetailOpener(
        state::ProviderContainer& container, app_state::Router* router, QWidget* context, QObject* parent = nullptr);
    ~OrderDetailOpener() override;

    void open(const QString& orderId);
    // The receipt whose data is awaited; none when nothing waits.
    const std::optional<QString>& waiting() const { return m_waiting; }
    // The popup this opener opened, while it is open.
    ui::AdaptiveSheet* shown() const;

private:
    void arrived();
    void stopWaiting();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QPointer<QWidget> m_context;
    std::optional<QString> m_waiting;
    QString m_language; // the popup's language when it was asked for
    QPointer<ui::AdaptiveSheet> m_sheet;
    bool m_busyCursor = false;
    ui::ProviderSubscriber* m_watch = nullptr;
};

class OrderDetailScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderDetailScreen)

public:
    OrderDetailScreen(
        state::ProviderContainer& container, app_state::Router* router, const QString& id, QWidget* parent = nullptr);
    OrderDetailView* view() const { return m_view; }

private:
    OrderDetailView* m_view;
};

} // namespace tarlex::orders
