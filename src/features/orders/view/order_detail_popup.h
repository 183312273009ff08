#pragma once

// An order's detail over the orders list (a dialog on medium and wide windows, a sheet
// dragged between half and nearly all of the height on compact ones) or as the page of
// "/orders/<id>". The popup closes itself when the router goes anywhere else.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::orders {

class OrderDetailView;

// Opens the popup; `closed` runs once it has gone, however it was closed.
void showOrderDetail(QWidget* context, state::ProviderContainer& container, app_state::Router* router,
    const QString& orderId, std::function<void()> closed = {});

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
