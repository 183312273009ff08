#include "features/orders/view/order_detail_popup.h"

#include "app_state/router/router.h"
#include "core/state/provider_container.h"
#include "features/orders/state/order_detail_data.h"
#include "features/orders/view/order_detail_view.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/provider_subscriber.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::orders {

namespace {

constexpr int kPopupMaxWidth = 1040;
constexpr int kPopupMargin = 24;

} // namespace

ui::AdaptiveSheet* showOrderDetail(QWidget* context, state::ProviderContainer& container, app_state::Router* router,
    const QString& orderId, std::function<void()> closed)
{
    if (!context)
        return nullptr;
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
    return ui::showAdaptiveSheet(context, std::move(options), [closed](std::optional<QVariant>) {
        if (closed)
            closed();
    });
}

OrderDetailOpener::OrderDetailOpener(
    state::ProviderContainer& container, app_state::Router* router, QWidget* context, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_router(router)
    , m_context(context)
    , m_watch(new ui::ProviderSubscriber(
          container, [this] { arrived(); }, this))
{
}

OrderDetailOpener::~OrderDetailOpener()
{
    stopWaiting();
}

ui::AdaptiveSheet* OrderDetailOpener::shown() const
{
    return m_sheet.data();
}

void OrderDetailOpener::open(const QString& orderId)
{
    if (m_sheet || !m_context || m_waiting == orderId)
        return;
    m_waiting = orderId;
    m_language = orderDetailLanguage(m_context);
    m_watch->clear();
    m_watch->watch(orderDetailProvider(OrderDetailKey { orderId, m_language }));
    // A receipt whose data is there already (open elsewhere, or read at once) opens now.
    arrived();
}

void OrderDetailOpener::arrived()
{
    if (!m_waiting || !m_context)
        return;
    // The list was left while the receipt was read (another page shows in its place): the
    // receipt is no longer asked for, and a sheet now would stand over that other page.
    if (!m_context->isVisible()) {
        stopWaiting();
        return;
    }
    const auto value = m_container.read(orderDetailProvider(OrderDetailKey { *m_waiting, m_language }));
    if (!value.hasValue() && !value.hasError()) {
        if (!m_busyCursor) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            m_busyCursor = true;
        }
        return;
    }
    // The popup's view watches the same value before this watch ends, so the value stays
    // and the popup is built whole at once (a missing receipt or an error shows as such).
    const QString orderId = *m_waiting;
    QPointer<OrderDetailOpener> self(this);
    m_sheet = showOrderDetail(m_context, m_container, m_router.data(), orderId, [self] {
        if (self)
            self->m_sheet = nullptr;
    });
    stopWaiting();
}

void OrderDetailOpener::stopWaiting()
{
    m_waiting.reset();
    m_watch->clear();
    if (m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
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
