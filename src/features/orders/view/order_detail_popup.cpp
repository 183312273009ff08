#include "features/orders/view/order_detail_popup.h"

#include "app_state/router/router.h"
#include "features/orders/view/order_detail_view.h"
#include "ui/controls/adaptive_sheet.h"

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
        // Any navigation from it (the customer, the shift, the till) leaves the orders page, and
        // the popup goes with the page.
        return new OrderDetailView(container, watched.data(),
            OrderDetailView::Options {
                .id = orderId, .onClose = close, .fitContent = true, .width = sheet.contentWidth() },
            &parent);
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
