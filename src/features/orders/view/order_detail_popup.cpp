#include "features/orders/view/order_detail_popup.h"

#include "app_state/router/router.h"
#include "features/orders/view/order_detail_view.h"
#include "ui/controls/adaptive_sheet.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::orders {

namespace {

constexpr int kPopupMaxWidth = 1040;
constexpr int kPopupMargin = 24;

} // namespace

void showOrderDetail(QWidget* context, state::ProviderContainer& container, app_state::Router* router,
    const QString& orderId, std::function<void()> closed)
{
    if (!context)
        return;
    const QWidget* window = context->window();
    ui::AdaptiveSheetOptions options;
    options.maxWidth = std::max(320, std::min(window->width() - 2 * kPopupMargin, kPopupMaxWidth));
    options.extent = ui::SheetExtent { .initial = 0.92, .least = 0.5, .most = 0.92 };
    QPointer<app_state::Router> watched(router);
    options.builder = [&container, watched, orderId](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> open(&sheet);
        auto close = [open] {
            if (open)
                open->close();
        };
        auto* view = new OrderDetailView(container, watched.data(),
            OrderDetailView::Options { .id = orderId, .onClose = close, .fitContent = true }, &parent);
        if (watched) {
            // Any navigation (the customer, the shift, the till) takes the popup away; the close
            // runs after the router's own notification, never inside it.
            const app_state::Location shownAt = watched->currentLocation();
            QObject::connect(watched.data(), &app_state::Router::locationChanged, view,
                [open, shownAt](const app_state::Location& location) {
                    if (location == shownAt)
                        return;
                    QTimer::singleShot(0, open.data(), [open] {
                        if (open)
                            open->close();
                    });
                });
        }
        return view;
    };
    ui::showAdaptiveSheet(context, std::move(options), [closed](std::optional<QVariant>) {
        if (closed)
            closed();
    });
}

OrderDetailScreen::OrderDetailScreen(
    state::ProviderContainer& container, app_state::Router* router, const QString& id, QWidget* parent)
    : QWidget(parent)
    , m_view(new OrderDetailView(
          container, router, OrderDetailView::Options { .id = id, .onClose = {}, .fitContent = false }, this))
{
    setObjectName(QStringLiteral("order-detail-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

} // namespace tarlex::orders
