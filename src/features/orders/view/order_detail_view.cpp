/*
 * Shows one order as a page or inside a popup, and starts its reprint and its void. The view
 * follows a provider keyed by order and language; rebuild() reads it and makes the whole content
 * anew as the receipt, an error, a loading state or a not-found state. Session, language,
 * direction and width class changes lead back to rebuild(), so widgets inside the content must not
 * be kept across calls. What has to survive, such as the running reprint, lives in members, and
 * callbacks that may finish late hold the view by QPointer.
 */
#include "features/orders/view/order_detail_view.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/orders/flow/order_void.h"
#include "features/orders/state/order_ports.h"
#include "features/orders/state/step_up_guard.h"
#include "features/orders/state/void_access.h"
#include "features/orders/view/receipt_cards.h"
#include "features/orders/view/void_sheet.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/shifts/face/order_badges.h"
#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings_store.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::orders {

namespace {

constexpr int kDetailStateHeight = 360;
constexpr int kDetailMaxWidth = 1120;
// With the compact bound below this gives three width classes: under 600 is 0 (one column, reprint
// button on its own row), 600 to 879 is 1 (one column, button beside the title), 880 and more is 2
// (two columns).
constexpr int kDetailTwoColumns = 880;
constexpr int kDetailCompact = 600;
constexpr char32_t kDetailInfoIcon = 0xE0F9; // info
constexpr char32_t kDetailBanIcon = 0xE051; // ban
constexpr char32_t kDetailUserIcon = 0xE19F; // user
constexpr char32_t kDetailTruckIcon = 0xE194; // truck
constexpr char32_t kDetailBagIcon = 0xE15B; // shopping-bag
constexpr char32_t kDetailMapIcon = 0xE111; // map-pin
constexpr char32_t kDetailTillIcon = 0xE3E4; // store
constexpr char32_t kDetailNotFoundIcon = 0xE3D3; // receipt

// Builds one line of icon, label and value. With a callback the row gets a chevron button at its
// end, and only that button reacts to a tap; an empty callback leaves the row plain, which is how
// callers switch the link off.
QWidget* infoRow(QWidget* parent, char32_t icon, const QString& label, const QString& value, bool strong = false,
    std::function<void()> onTap = {})
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    QLabel* mark = ui::plainTextLabel(
        ui::iconText(icon), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row);
    mark->setFont(ui::iconFont(16));
    line->addWidget(mark, 0, Qt::AlignTop);
    QLabel* text = shifts::valueText(row, value, strong);
    line->addWidget(shifts::keyValueRow(row, label, text), 1);
    if (onTap) {
        // The chevron points towards the end of the line, so it is mirrored by hand for
        // right-to-left: the glyph is chosen here and does not turn with the layout.
        const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
        auto* chevron = new QToolButton(row);
        chevron->setText(ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
        chevron->setFont(ui::iconFont(18));
        chevron->setAutoRaise(true);
        chevron->setAccessibleName(label);
        QObject::connect(chevron, &QToolButton::clicked, row, [onTap] { onTap(); });
        line->addWidget(chevron);
    }
    return row;
}

} // namespace

// Cuts the locale tag down to its language: "ar-EG" gives "ar", and a tag without a dash stays
// whole. The popup's opener and the view both build their provider key with it, so they meet at
// the same value and the popup finds its data already read.
QString orderDetailLanguage(const QWidget* context)
{
    return ui::moneyLocaleTag(context).section(QLatin1Char('-'), 0, 0);
}

// Rows for customer, fulfillment, shift and till appear only when the data has them; date and
// cashier are always there. The two callbacks may be empty, and then their rows carry no chevron.
QWidget* orderInfoCard(
    QWidget* parent, const OrderDetailData& data, std::function<void()> onCustomer, std::function<void()> onShift)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QString tag = ui::moneyLocaleTag(parent);
    // Times are written in the store's zone from the data, so the receipt reads the same on a
    // device set to another zone.
    const ZoneSetting zone = data.env.store.timezone;
    const OrderRow& order = data.detail.order;
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QWidget* date = infoRow(
        body, ui::icons::calendar.codePoint, texts.ordersDate(), formatDayTime(QVariant(order.createdAt), tag, zone));
    date->setObjectName(QStringLiteral("order-info-date"));
    column->addWidget(date);
    QWidget* cashier
        = infoRow(body, kDetailUserIcon, texts.ordersCashier(), data.cashierName().value_or(QStringLiteral("—")));
    cashier->setObjectName(QStringLiteral("order-info-cashier"));
    column->addWidget(cashier);
    if (data.customer) {
        QWidget* customer
            = infoRow(body, kDetailUserIcon, texts.commonCustomer(), data.customer->name, true, onCustomer);
        customer->setObjectName(QStringLiteral("order-info-customer"));
        column->addWidget(customer);
    }
    if (const std::optional<Fulfillment>& f = data.receipt.fulfillment) {
        const bool delivery = f->type == FulfillmentType::delivery;
        QString kind = delivery ? texts.kitchenDelivery() : texts.kitchenPickup();
        // The name is optional and may also be empty; both cases leave the kind alone, without a
        // trailing separator.
        if (f->name && !f->name->isEmpty())
            kind += QStringLiteral(" · ") + *f->name;
        QWidget* row
            = infoRow(body, delivery ? kDetailTruckIcon : kDetailBagIcon, texts.kitchenOrderType(), kind, true);
        row->setObjectName(QStringLiteral("order-fulfillment"));
        column->addWidget(row);
        // U+2066 and U+2069 isolate the number as left-to-right text. Without them a right-to-left
        // language could move a leading plus sign or swap groups of digits.
        if (f->phone && !f->phone->isEmpty())
            column->addWidget(infoRow(body, ui::icons::phone.codePoint, texts.ordersPhone(),
                QStringLiteral("\u2066") + *f->phone + QStringLiteral("\u2069")));
        if (f->address && !f->address->isEmpty())
            column->addWidget(infoRow(body, kDetailMapIcon, texts.ordersAddress(), *f->address));
    }
    if (data.shift) {
        QWidget* shift = infoRow(body, ui::icons::clock.codePoint, texts.ordersShift(),
            formatDayShort(QVariant(data.shift->openedAt), tag, zone), false, onShift);
        shift->setObjectName(QStringLiteral("order-info-shift"));
        column->addWidget(shift);
    }
    if (const std::optional<QString> till = data.tillName()) {
        QWidget* row = infoRow(body, kDetailTillIcon, texts.ordersTill(), *till);
        row->setObjectName(QStringLiteral("order-info-till"));
        column->addWidget(row);
    }
    auto* card = new ui::SectionCard(
        ui::SectionCardOptions { .title = texts.ordersDetails(), .icon = kDetailInfoIcon }, body, parent);
    card->setObjectName(QStringLiteral("order-info-card"));
    return card;
}

// The scroll area and the width have to be set before the closing rebuild(), which reads both. In
// a popup (fitContent) no scroll area is made and the content goes straight into the layout.
OrderDetailView::OrderDetailView(
    state::ProviderContainer& container, app_state::Router* router, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("order-detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_options.fitContent) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("order-detail-scroll"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        layout->addWidget(m_scroll);
    }
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // The session decides whether the void button is offered, so a change of user or rights has to
    // build the content again.
    m_subscriber->watch(app_state::sessionProvider);
    // Read here, once, the printer settings stay in the container and follow their changes: a
    // reprint takes them from there instead of reading them on the interface thread.
    m_container.read(printing::printerSettingsProvider);
    // A new child widget starts about a hundred pixels wide, which would pick the compact class.
    // Taking the sheet's width first, say 1000, builds the two columns at once instead of building
    // compact and then again at the first resize.
    if (m_options.width > 0)
        resize(m_options.width, height());
    rebuild();
}

// The language is taken at the time of the call, so after a switch this differs from the key still
// being followed, until follow() runs.
OrderDetailKey OrderDetailView::key() const
{
    return OrderDetailKey { m_options.id, orderDetailLanguage(this) };
}

// Has to run before anything dereferences m_detailWatch.key(): it is what gives the watch its key,
// and moves it to the new one when the language has changed.
void OrderDetailView::follow()
{
    const OrderDetailKey now = key();
    m_detailWatch.follow(now, orderDetailProvider(now));
}

// The data behind the key being followed, or nullopt in three cases: nothing is followed yet, the
// value has not come or failed, or it came and holds no order. reprint() and startVoid() work from
// this instead of capturing data when their buttons are built.
std::optional<OrderDetailData> OrderDetailView::shown() const
{
    if (!m_detailWatch.key())
        return std::nullopt;
    const auto value = m_container.read(orderDetailProvider(*m_detailWatch.key()));
    if (!value.hasValue())
        return std::nullopt;
    return value.value();
}

// Rebuilds only when the width crosses into another class: going from 700 to 850 just lays out the
// existing widgets, going from 850 to 900 builds the two columns.
void OrderDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = std::min(this->width(), kDetailMaxWidth);
    // The same formula as in rebuild(), which stores its result. The two must stay equal, or the
    // stored class would never match at some widths and each resize there would build everything
    // again.
    const int widthClass = this->width() < kDetailCompact ? 0 : width >= kDetailTwoColumns ? 2 : 1;
    if (widthClass != m_widthClass)
        rebuild();
}

// Labels, formatted dates, mirrored arrows and the provider key are fixed when the content is
// built, so neither change can be met by a new layout alone.
void OrderDetailView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

// A popup sizes itself to its content, and these states have little height of their own, so there
// they get a fixed one; on the page they are left to the scroll area.
QWidget* OrderDetailView::stateBox(QWidget* child)
{
    if (m_options.fitContent)
        child->setFixedHeight(kDetailStateHeight);
    return child;
}

// Replaces the whole content with one made from the current value. It may run at any time, also
// while a reprint is under way or a void sheet is open, so neither of those may hold on to a
// widget built here.
void OrderDetailView::rebuild()
{
    follow();
    const int width = std::min(this->width(), kDetailMaxWidth);
    m_widthClass = this->width() < kDetailCompact ? 0 : width >= kDetailTwoColumns ? 2 : 1;
    if (m_content) {
        ui::retireWidget(m_content, ui::Retire::nameless);
        m_content = nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    // The key can be dereferenced unchecked because follow() has just set it.
    const auto value = m_container.read(orderDetailProvider(*m_detailWatch.key()));
    QWidget* content = nullptr;
    // The order of the cases matters. A value with an order wins even if an error stands beside
    // it, so a receipt that can be shown stays on screen. A missing value is either an error or
    // still loading, and what is left at the end is a value that came without an order: not found.
    if (value.hasValue() && value.value()) {
        auto* page = new QWidget(m_scroll ? m_scroll->viewport() : this);
        auto* outer = new QHBoxLayout(page);
        outer->setContentsMargins(16, 12, 16, 24);
        QWidget* inner = body(*page, *value.value());
        inner->setMaximumWidth(kDetailMaxWidth);
        // Centred by equal stretches on both sides: aligning the widget itself would hold it at
        // its size hint, narrower than the room it has up to its greatest width.
        outer->addStretch(1);
        // At a view width of 1400 the margins leave 1368; the content stops at 1120 and the two
        // stretches share the other 248, 124 on each side.
        outer->addWidget(inner, 100, Qt::AlignTop);
        outer->addStretch(1);
        content = page;
    } else if (value.hasError()) {
        // Retrying invalidates the provider being followed at the time of the tap, not the one
        // that was followed when this error was built.
        auto* error = new ui::ErrorView(
            {}, QString::fromUtf8(value.error()->what()),
            [this] {
                if (m_detailWatch.key())
                    m_container.invalidate(orderDetailProvider(*m_detailWatch.key()));
            },
            this);
        error->setObjectName(QStringLiteral("order-detail-error"));
        content = stateBox(error);
    } else if (!value.hasValue()) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), this);
        loading->setObjectName(QStringLiteral("order-detail-loading"));
        content = stateBox(loading);
    } else {
        ui::EmptyState::Options empty {
            .icon = kDetailNotFoundIcon, .title = texts.ordersNotFound(), .actionLabel = texts.ordersBackToList()
        };
        // A popup leaves by closing itself; the page has no close callback and goes back through
        // the router, with the orders list as the fallback.
        if (m_options.onClose) {
            empty.actionIcon = ui::icons::close.codePoint;
            empty.onAction = m_options.onClose;
        } else {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            empty.actionIcon = rtl ? ui::icons::arrowRight.codePoint : ui::icons::arrowLeft.codePoint;
            QPointer<app_state::Router> router = m_router;
            empty.onAction = [router] {
                if (router)
                    router->backOr(app_state::Routes::orders());
            };
        }
        auto* notFound = new ui::EmptyState(empty, this);
        notFound->setObjectName(QStringLiteral("order-not-found"));
        content = stateBox(notFound);
    }
    m_content = content;
    if (m_scroll) {
        // setWidget() deletes the widget the scroll area still holds. Taking it out first leaves
        // the old content to retireWidget() above, which matters when the rebuild was set off from
        // a button inside it. On the first build there is nothing to take.
        m_scroll->takeWidget();
        m_scroll->setWidget(content);
    } else {
        content->setParent(this);
        layout()->addWidget(content);
        // Built before the view shows (in its sheet), the content shows with it and is laid out
        // once, where the sheet places it: shown here, it was laid out at a new widget's size
        // first, every wrapping text broken into lines at a hundred pixels. Built again on
        // screen, it is shown at once at the view's size.
        if (isVisible()) {
            content->setGeometry(rect());
            content->show();
        }
    }
}

// Lays out the receipt's cards for the current width class. The same cards are made for each class
// and only their placing differs; the action area may be null and is then skipped.
QWidget* OrderDetailView::body(QWidget& parent, const OrderDetailData& data)
{
    const OrderRow& order = data.detail.order;
    const bool open = order.paymentStatusKey == QStringLiteral("open");
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(header(*box, data, m_widthClass == 0));
    if (order.voidedAt && !open)
        column->addWidget(voidedBanner(box, data));

    // The handlers hold the router weakly and copy the ids, since they can run long after data, a
    // reference into the value read by rebuild(), has gone.
    QPointer<app_state::Router> router = m_router;
    std::function<void()> onCustomer;
    if (data.customer) {
        onCustomer = [router, id = data.customer->id] {
            if (router)
                router->push(app_state::Routes::customer(id));
        };
    }
    std::function<void()> onShift;
    if (data.shift)
        onShift = [router, id = data.shift->id] {
            if (router)
                router->push(app_state::Routes::shift(id));
        };
    QWidget* items = receiptItemsCard(box, data);
    QWidget* payments = receiptPaymentsCard(box, data);
    QWidget* info = orderInfoCard(box, data, onCustomer, onShift);
    QWidget* actions = actionArea(*box, data);
    if (m_widthClass == 2) {
        auto* columns = new QHBoxLayout();
        columns->setSpacing(24);
        // Stretches of 3 and 2 divide the width after the gap: of 960 pixels the items get 576 and
        // the side column 384, as long as the cards' own minimum widths allow it.
        columns->addWidget(items, 3, Qt::AlignTop);
        auto* side = new QVBoxLayout();
        side->setSpacing(16);
        side->addWidget(payments);
        side->addWidget(info);
        if (actions)
            side->addWidget(actions);
        // Takes up the spare height, so that the side cards stay together at the top beside a long
        // list of items.
        side->addStretch(1);
        columns->addLayout(side, 2);
        column->addLayout(columns);
    } else {
        column->addWidget(items);
        column->addWidget(payments);
        column->addWidget(info);
        if (actions)
            column->addWidget(actions);
    }
    return box;
}

// The row holds the way out, the number with its status and time, and the reprint button. When
// compact, the button moves to a row of its own and expands, leaving the width to the number.
QWidget* OrderDetailView::header(QWidget& parent, const OrderDetailData& data, bool compact)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const OrderRow& order = data.detail.order;
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("order-header"));
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    // The close callback tells popup from page: without it there is a back button at the start,
    // with it a close button at the end, so exactly one of the two appears.
    if (!m_options.onClose) {
        QPointer<app_state::Router> router = m_router;
        auto* back = new ui::KBackButton(
            [router] {
                if (router)
                    router->backOr(app_state::Routes::orders());
            },
            box);
        back->setObjectName(QStringLiteral("order-back"));
        back->setToolTip(texts.commonBack());
        back->setMinimumSize(48, 48);
        row->addWidget(back, 0, Qt::AlignTop);
    }
    auto* texts_ = new QVBoxLayout();
    texts_->setSpacing(2);
    texts_->addWidget(ui::plainTextLabel(
        texts.ordersReceipt(), theme.text().labelSmall.withColor(theme.palette().mutedForeground), box));
    QLabel* number = ui::plainTextLabel(order.invoiceNumber, theme.text().headlineSmall, box);
    number->setObjectName(QStringLiteral("order-number"));
    // The number itself must read left to right in every language, but the label should still sit
    // at the start of the line. The alignment is therefore worked out from the view's direction
    // and not from the label's, just overridden here.
    number->setLayoutDirection(Qt::LeftToRight);
    number->setAlignment(ui::startAlignment(layoutDirection()) | Qt::AlignVCenter);
    number->setAccessibleName(order.invoiceNumber);
    texts_->addWidget(number);
    auto* meta = new QHBoxLayout();
    meta->setSpacing(8);
    auto* badge = new shifts::OrderStatusBadge(order, data.tableName, box);
    badge->setObjectName(QStringLiteral("order-status"));
    meta->addWidget(badge);
    QLabel* when
        = ui::plainTextLabel(shifts::shortDayTime(order.createdAt, ui::moneyLocaleTag(box), data.env.store.timezone),
            theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
    when->setObjectName(QStringLiteral("order-time"));
    meta->addWidget(when);
    meta->addStretch(1);
    texts_->addLayout(meta);
    row->addLayout(texts_, 1);

    QPointer<OrderDetailView> self(this);
    // Made in the header, the buttons take the screen's theme and its fonts, set up ahead;
    // made without a parent they took the fallback theme's, matched anew at the first open.
    auto* reprint = new ui::AppButton({ .label = texts.ordersReprint(),
                                          .onPressed =
                                              [self] {
                                                  if (self)
                                                      self->reprint();
                                              },
                                          .icon = ui::icons::printer.codePoint,
                                          .busy = m_busy,
                                          .expand = compact },
        box);
    // reprint() finds the button by this name, because a rebuild may have replaced it while the
    // printer was working. A button built during a print starts busy from m_busy, so the two stay
    // in step.
    reprint->setObjectName(QStringLiteral("order-reprint"));
    if (!compact)
        row->addWidget(reprint, 0, Qt::AlignTop);
    if (m_options.onClose) {
        auto* close = new QToolButton(box);
        close->setObjectName(QStringLiteral("order-close"));
        close->setText(ui::iconText(ui::icons::close.codePoint));
        close->setFont(ui::iconFont(20));
        close->setAutoRaise(true);
        close->setToolTip(texts.commonClose());
        close->setAccessibleName(texts.commonClose());
        close->setMinimumSize(48, 48);
        connect(close, &QToolButton::clicked, this, [onClose = m_options.onClose] { onClose(); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    outer->addLayout(row);
    if (compact)
        outer->addWidget(reprint);
    return box;
}

// Gives a void button for a closed receipt that is not voided when the session may void, a note
// for a bill still open, and null for anything else, such as a closed receipt seen by someone
// without the right.
QWidget* OrderDetailView::actionArea(QWidget& parent, const OrderDetailData& data)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const OrderRow& order = data.detail.order;
    const bool open = order.paymentStatusKey == QStringLiteral("open");
    const VoidAccess access = voidAccessOf(m_container.read(app_state::sessionProvider));
    if (access != VoidAccess::none && !data.isVoided() && !open) {
        auto* box = new QWidget(&parent);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        QPointer<OrderDetailView> self(this);
        auto* button = new ui::AppButton({ .label = texts.ordersVoid(),
                                             .onPressed =
                                                 [self] {
                                                     if (self)
                                                         self->startVoid();
                                                 },
                                             .variant = ui::AppButtonVariant::danger,
                                             .icon = kDetailBanIcon },
            box);
        button->setObjectName(QStringLiteral("order-void"));
        line->addWidget(button);
        line->addStretch(1);
        return box;
    }
    if (!open)
        return nullptr;
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("order-open-bill"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        new staff::InfoNote(ui::StatusTone::info, ui::icons::info.codePoint, texts.tablesReceiptStillOpen(), box));
    // Only a bill that belongs to a table has a place in the till to go to; any other open bill
    // shows the note alone.
    if (order.tableId) {
        QPointer<app_state::Router> router = m_router;
        auto* till = new ui::AppButton({ .label = texts.tablesOpenInTill(),
                                           .onPressed =
                                               [router, table = *order.tableId] {
                                                   if (router)
                                                       router->go(app_state::Routes::posForTable(table));
                                               },
                                           .variant = ui::AppButtonVariant::secondary,
                                           .icon = ui::icons::arrowRight.codePoint },
            box);
        till->setObjectName(QStringLiteral("order-open-in-till"));
        auto* line = new QHBoxLayout();
        line->addWidget(till);
        line->addStretch(1);
        column->addLayout(line);
    }
    return box;
}

// One reprint at a time: m_busy is set here and cleared in the service's callback, and calls in
// between return at once.
void OrderDetailView::reprint()
{
    if (m_busy)
        return;
    std::shared_ptr<PrintService> service;
    // Reading the provider can throw. That happens before m_busy is set, so a failure here does
    // not leave the button blocked.
    try {
        service = m_container.read(printServiceProvider);
    } catch (const std::exception& error) {
        qWarning("Reprint: no print service: %s", error.what());
        return;
    }
    m_busy = true;
    if (auto* button = findChild<ui::AppButton*>(QStringLiteral("order-reprint")))
        button->setBusy(true);
    QPointer<OrderDetailView> self(this);
    // Taken when the print starts; the right to choose another printer is not asked again when the
    // result comes.
    const bool mayManage = m_container.read(app_state::sessionProvider).can(QStringLiteral("device.manage"));
    // The receipt as this view read it on a worker, with the settings and the store it holds:
    // nothing of it is read again on the interface thread. Before the view has its data, the
    // service reads the order itself.
    std::optional<ReadReceipt> read;
    const auto settings = m_container.read(printing::printerSettingsProvider);
    // Both parts are needed, so with only the settings or only the order the optional stays empty
    // and the service gets just the id.
    if (const std::optional<OrderDetailData> data = shown(); data && settings.hasValue())
        read = ReadReceipt { settings.value(), data->env.store, reprintSourceOf(*data) };
    // The popup may be closed while the receipt prints. The view is then gone, and the result is
    // dropped without a notice.
    service->reprintReceipt(m_options.id, read, [self, mayManage](PrintResult result) {
        if (!self)
            return;
        self->m_busy = false;
        if (auto* button = self->findChild<ui::AppButton*>(QStringLiteral("order-reprint")))
            button->setBusy(false);
        PrintOutcomeNoticeOptions options;
        if (mayManage) {
            QPointer<app_state::Router> router = self->m_router;
            options.chooseOtherPrinter = [router] {
                if (router)
                    router->push(app_state::Routes::settingsPrinter());
            };
        }
        showPrintOutcome(self, result, options);
    });
}

// Checks data, user and access again instead of relying on the button having been visible, as the
// session may have changed since. The access found here also decides whether the sheet is given
// approvers.
void OrderDetailView::startVoid()
{
    const std::optional<OrderDetailData> data = shown();
    if (!data)
        return;
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const VoidAccess access = voidAccessOf(session);
    if (!session.user || access == VoidAccess::none)
        return;
    const QString orderId = data->detail.order.id;
    // Shared with the action below, which the sheet keeps and calls after this method has
    // returned.
    const auto voiding = std::make_shared<const OrderVoiding>(orderPortsOf(m_container), orderId);
    const app_state::PinVerifier verify = m_container.read(stepUpVerifierProvider);
    const std::shared_ptr<StepUpGuard> guard = m_container.read(stepUpGuardProvider);
    // Stays empty for a direct void, where no approval is asked and the members need not be read.
    std::vector<MemberRow> approvers;
    if (access == VoidAccess::ownerPin)
        approvers = voiding->approvers();
    // Copied now for the notice at the end, when the data read here no longer exists.
    const QString number = data->detail.order.invoiceNumber;
    VoidAction action = [voiding](const QString& reason, const std::optional<QString>& approverId) {
        return voiding->run(reason, approverId);
    };
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    QPointer<OrderDetailView> self(this);
    showVoidSheet(this, m_container, access, std::move(approvers), guard, std::move(action), verify,
        [self, notices, number](std::optional<VoidResult> result) {
            // No result means the sheet ended without an outcome to report, so nothing is shown;
            // the same holds when the view has gone or had no notices around it.
            if (!self || !result || !notices)
                return;
            // Looked up at the end and not before the sheet, so the notice comes in the language
            // in use by then.
            const AppLocalizations texts = ui::catalogueOf(self.data());
            switch (*result) {
            case VoidResult::voided:
                // The isolates keep the invoice number in one left-to-right piece inside a
                // right-to-left sentence.
                notices->show(texts.ordersVoidDone(QStringLiteral("\u2066") + number + QStringLiteral("\u2069")),
                    ui::NoticeKind::success);
                break;
            case VoidResult::alreadyVoided:
                notices->show(texts.ordersAlreadyVoided(), ui::NoticeKind::warning);
                break;
            case VoidResult::failed:
                notices->show(texts.ordersVoidFailed(), ui::NoticeKind::error);
                break;
            }
        });
}

} // namespace tarlex::orders
