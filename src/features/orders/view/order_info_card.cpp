/*
 * Builds the details card of a receipt from one OrderDetailData, as a column of rows made of an
 * icon, a label and a value. The date and the cashier have a row for every order, while the
 * customer, order type, shift and till get one only when the data holds them. The two callbacks
 * are passed on to the customer and shift rows, and an empty one leaves its row without a chevron.
 * Texts are formatted once while the card is built, so a changed order needs a new card.
 */
#include "features/orders/view/order_info_card.h"

#include "core/format/datetime.h"
#include "features/shifts/face/shift_elements.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::orders {

namespace {

constexpr char32_t kDetailInfoIcon = 0xE0F9; // info
constexpr char32_t kDetailUserIcon = 0xE19F; // user
constexpr char32_t kDetailTruckIcon = 0xE194; // truck
constexpr char32_t kDetailBagIcon = 0xE15B; // shopping-bag
constexpr char32_t kDetailMapIcon = 0xE111; // map-pin
constexpr char32_t kDetailTillIcon = 0xE3E4; // store

// Only the chevron button reacts to a click, not the whole row. Without onTap no button is made
// and the value can use the full width.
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
    // The label was made with a text style, so the icon font is set after it: the code point draws
    // the intended mark only in that font.
    mark->setFont(ui::iconFont(16));
    line->addWidget(mark, 0, Qt::AlignTop);
    QLabel* text = shifts::valueText(row, value, strong);
    line->addWidget(shifts::keyValueRow(row, label, text), 1);
    if (onTap) {
        // Qt mirrors the row's layout in a right-to-left language but not a glyph, so the chevron
        // that points towards the end of the line is picked by hand.
        const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
        auto* chevron = new QToolButton(row);
        chevron->setText(ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
        chevron->setFont(ui::iconFont(18));
        chevron->setAutoRaise(true);
        // The button's text is a bare icon glyph, so the row's label gives a screen reader
        // something to say.
        chevron->setAccessibleName(label);
        QObject::connect(chevron, &QToolButton::clicked, row, [onTap] { onTap(); });
        line->addWidget(chevron);
    }
    return row;
}

} // namespace

QWidget* orderInfoCard(
    QWidget* parent, const OrderDetailData& data, std::function<void()> onCustomer, std::function<void()> onShift)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QString tag = ui::moneyLocaleTag(parent);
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
    // An unknown cashier keeps the row and shows a dash, unlike the rows further down, which are
    // left out when their value is missing.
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
        // The name follows the kind after a middle dot. A missing or empty name leaves the kind
        // alone, without a dangling dot.
        if (f->name && !f->name->isEmpty())
            kind += QStringLiteral(" · ") + *f->name;
        QWidget* row
            = infoRow(body, delivery ? kDetailTruckIcon : kDetailBagIcon, texts.kitchenOrderType(), kind, true);
        row->setObjectName(QStringLiteral("order-fulfillment"));
        column->addWidget(row);
        // U+2066 and U+2069 isolate the number as left-to-right text. In a right-to-left line a
        // number such as +12 345 could otherwise show its plus sign and digit groups in the wrong
        // order.
        if (f->phone && !f->phone->isEmpty())
            column->addWidget(infoRow(body, ui::icons::phone.codePoint, texts.ordersPhone(),
                QStringLiteral("\u2066") + *f->phone + QStringLiteral("\u2069")));
        if (f->address && !f->address->isEmpty())
            column->addWidget(infoRow(body, kDetailMapIcon, texts.ordersAddress(), *f->address));
    }
    // The shift is named by the time it was opened, in the store's zone like the date above.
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

} // namespace tarlex::orders
