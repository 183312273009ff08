/*
 * Lays out one order as two cards of rows, working from the stored receipt figures without adding
 * anything up itself. Each card function builds a column in a plain body widget and appends rows
 * in reading order, then wraps the body in a SectionCard. The small helpers above them each make
 * one piece, such as a divider, an amount, a row with a glyph or a sold line. Amounts travel as
 * integers in minor units and rates as basis points, and become text only when a row is made.
 * Nothing is kept between calls, so changed data needs new cards.
 */
#include "features/orders/view/receipt_cards.h"

#include "core/format/number.h"
#include "core/i18n_field.h"
#include "features/orders/state/order_detail_data.h"
#include "features/shifts/face/order_badges.h"
#include "features/shifts/face/shift_elements.h"
#include "features/staff/face/discount_policy_sheet.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/fonts.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::orders {

namespace {

constexpr char32_t kCardItemsIcon = 0xE3D3; // receipt
constexpr char32_t kCardPaymentIcon = 0xE0AA; // credit-card
constexpr char32_t kChangeIcon = 0xE052; // banknote
constexpr char32_t kDueIcon = 0xE5B8; // hand-coins
constexpr char32_t kRateIcon = 0xE24A; // arrow-left-right

// A plain QFrame line is drawn in the WindowText colour, so the border colour goes into that role
// and not into a background.
QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, ui::themeOf(parent).palette().border);
    line->setPalette(palette);
    return line;
}

// Takes the amount in minor units with the sign it should show. Deductions are stored as positive
// numbers, so callers negate them before they come here.
QWidget* money(QWidget* parent, int64_t minor, const QString& currency, ui::MoneySize size = ui::MoneySize::body,
    ui::MoneyTone tone = ui::MoneyTone::normal, bool showSign = false)
{
    return new ui::MoneyText(
        ui::MoneyTextOptions { .minor = minor, .currency = currency, .showSign = showSign, .size = size, .tone = tone },
        parent);
}

// A key/value row with a glyph before its label.
QWidget* iconRow(QWidget* parent, char32_t icon, const QString& label, QWidget* value, bool strong = false)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The text style supplies the colour. The icon font is set afterwards, because the code point
    // has its glyph in that font and not in the text font.
    QLabel* mark = ui::plainTextLabel(
        ui::iconText(icon), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row);
    mark->setFont(ui::iconFont(16));
    // The glyph stays at the top, so it keeps beside the first line when the row grows taller.
    line->addWidget(mark, 0, Qt::AlignTop);
    line->addWidget(shifts::keyValueRow(row, label, value, strong), 1);
    return row;
}

// Takes basis points, hundredths of a percent: 1900 stands for 19 percent.
QString percentOf(int64_t bp)
{
    return staff::percentTextOfBp(bp);
}

// The base of a tax rate as money between first-strong and pop isolates.
QString taxBase(const QWidget* context, int64_t minor, const QString& currency)
{
    // The isolates let the amount find its own direction inside a translated sentence, so its
    // digits and currency do not get reordered with the words around them.
    return QStringLiteral("\u2068") + ui::defaultMoneyFormat(context, minor, currency) + QStringLiteral("\u2069");
}

// Adds one row for each rate, in the order of the document. It reads doc.tax without a check, so
// call it only when the receipt has tax. The muted form is for tax already inside the prices, the
// normal one for tax added on top.
void addTaxRows(QVBoxLayout* column, QWidget* parent, const ReceiptDoc& doc, bool muted)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QString& currency = doc.totals.currencyCode;
    for (const ReceiptTaxRate& rate : doc.tax->rates) {
        const QString base = taxBase(parent, rate.netMinor, currency);
        // A rate below one basis point takes the tax-free wording, which names only the base. Any
        // higher rate names its percentage as well.
        const QString label
            = rate.rateBp < 1 ? texts.ordersTaxFreeOn(base) : texts.ordersTaxOn(base, percentOf(rate.rateBp));
        QWidget* row = shifts::keyValueRow(parent, label,
            money(parent, rate.taxMinor, currency, muted ? ui::MoneySize::small : ui::MoneySize::body,
                muted ? ui::MoneyTone::muted : ui::MoneyTone::normal));
        row->setObjectName(QStringLiteral("order-tax-row"));
        column->addWidget(row);
    }
}

// Puts the name, the count with the unit price and any deductions in a column on the leading side,
// and the line's subtotal on the trailing side.
QWidget* itemRow(QWidget* parent, const ReceiptLineItem& line, const QString& currency)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    // Names are picked by language alone, so the region is cut off: "de-AT" gives "de", and a tag
    // without a hyphen stays whole.
    const QString language = ui::moneyLocaleTag(parent).section(QLatin1Char('-'), 0, 0);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("order-item"));
    auto* line_ = new QHBoxLayout(row);
    line_->setContentsMargins(0, 6, 0, 6);
    line_->setSpacing(12);
    auto* start = new QVBoxLayout();
    start->setSpacing(2);
    QString name = pickI18n(line.nameI18n, language);
    // A pack takes precedence over a unit, so a line that has both shows only the pack before its
    // name. With neither, the name stands alone.
    if (line.pack) {
        name = packWithQtyLabel(texts, line.pack->qty, line.pack->nameKey, line.pack->label) + QLatin1Char(' ') + name;
    } else if (const std::optional<QString> unit = receiptUnitLabel(texts, line.unitKey, line.unitName)) {
        name = *unit + QLatin1Char(' ') + name;
    }
    QLabel* title = ui::plainTextLabel(name, theme.text().bodyMedium.withWeight(500), row);
    title->setObjectName(QStringLiteral("order-item-name"));
    title->setWordWrap(true);
    start->addWidget(title);
    auto* quantity = new QHBoxLayout();
    quantity->setSpacing(6);
    // The count and the sign stand apart, as on the till's line: a count has no letters to give
    // it a direction, and "1 ×" in one label would read left to right, the sign first, in a
    // right-to-left row.
    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    QLabel* count = ui::plainTextLabel(formatDecimal(line.quantity, ui::moneyLocaleTag(parent)), muted, row);
    count->setObjectName(QStringLiteral("order-item-qty"));
    quantity->addWidget(count);
    quantity->addWidget(ui::plainTextLabel(QStringLiteral("×"), muted, row));
    quantity->addWidget(money(row, line.unitPriceMinor, currency, ui::MoneySize::small, ui::MoneyTone::muted));
    // The stretch takes the spare width, so the count, the sign and the price stay together at the
    // leading edge.
    quantity->addStretch(1);
    start->addLayout(quantity);
    // The promotion and the manual discount get separate rows, each only when above zero. A stored
    // 150 is passed on as -150, in the tone for a gain.
    if (line.promoDiscountMinor > 0) {
        QWidget* promo = shifts::keyValueRow(row, texts.printingReceiptPromoDiscount(),
            money(row, -line.promoDiscountMinor, currency, ui::MoneySize::small, ui::MoneyTone::positive));
        promo->setObjectName(QStringLiteral("order-item-promo"));
        start->addWidget(promo);
    }
    if (line.discountMinor > 0) {
        QWidget* manual = shifts::keyValueRow(row, texts.ordersDiscount(),
            money(row, -line.discountMinor, currency, ui::MoneySize::small, ui::MoneyTone::positive));
        manual->setObjectName(QStringLiteral("order-item-discount"));
        start->addWidget(manual);
    }
    // The column takes all the spare width and the amount only what it needs. The subtotal is the
    // stored one, not the count times the price, so the rows above need not multiply out to it.
    line_->addLayout(start, 1);
    line_->addWidget(money(row, line.subtotalMinor, currency), 0, Qt::AlignTop);
    return row;
}

} // namespace

// The order of the rows carries meaning: what changes the total stands above it, while rounding
// and tax already included stand below. A new kind of charge belongs above the total, and in the
// condition that shows the subtotal.
QWidget* receiptItemsCard(QWidget* parent, const OrderDetailData& data)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ReceiptDoc& doc = data.receipt;
    const ReceiptTotals& totals = doc.totals;
    const QString& currency = totals.currencyCode;
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        // Dividers go between lines, so the first has none above it. The one after the loop parts
        // the lines from the totals and is there even when the receipt has no lines.
        if (i > 0)
            column->addWidget(divider(body));
        column->addWidget(itemRow(body, doc.lines[i], currency));
    }
    column->addWidget(divider(body));
    // Without tax data this is false, and the check for included tax further down fails too, so no
    // tax rows appear at all.
    const bool addedTax = doc.tax && !doc.tax->inclusive;
    // The subtotal appears only when some row will stand between it and the total. Rounding does
    // not count, since its row comes after the total.
    if (totals.discountMinor > 0 || totals.coupon || totals.service || addedTax) {
        QWidget* row = shifts::keyValueRow(body, texts.ordersSubtotal(), money(body, totals.subtotalMinor, currency));
        row->setObjectName(QStringLiteral("order-subtotal"));
        column->addWidget(row);
    }
    if (totals.discountMinor > 0) {
        QWidget* row = shifts::keyValueRow(body, texts.ordersDiscount(),
            money(body, -totals.discountMinor, currency, ui::MoneySize::body, ui::MoneyTone::positive));
        row->setObjectName(QStringLiteral("order-discount"));
        column->addWidget(row);
    }
    // The presence of a coupon decides here, not its amount, so a coupon worth zero still shows
    // its code.
    if (totals.coupon) {
        QWidget* row = shifts::keyValueRow(body, texts.posCouponLine(totals.coupon->code),
            money(body, -totals.coupon->discountMinor, currency, ui::MoneySize::body, ui::MoneyTone::positive));
        row->setObjectName(QStringLiteral("order-coupon"));
        column->addWidget(row);
    }
    // A fee without a percentage, below one basis point, gets the plain label. Its amount is shown
    // either way.
    if (totals.service) {
        const QString label = totals.service->feeBp < 1 ? texts.moneyServicePlain()
                                                        : texts.moneyServiceLine(percentOf(totals.service->feeBp));
        QWidget* row = shifts::keyValueRow(body, label, money(body, totals.service->feeMinor, currency));
        row->setObjectName(QStringLiteral("order-service"));
        column->addWidget(row);
    }
    if (addedTax)
        addTaxRows(column, body, doc, false);
    // A voided order keeps its figure, muted and struck through, so the reader still sees what the
    // sale came to.
    ui::MoneyTextOptions total { .minor = totals.totalMinor,
        .currency = currency,
        .size = ui::MoneySize::title,
        .tone = data.isVoided() ? ui::MoneyTone::muted : ui::MoneyTone::normal,
        .stacked = true,
        .strikeOut = data.isVoided() };
    // The approximate amount in the second currency is filled in only when the receipt stores one.
    // It is not converted here.
    if (totals.secondary) {
        total.approxMinor = totals.secondary->totalMinor;
        total.approxCurrency = totals.secondary->currencyCode;
    }
    auto* totalText = new ui::MoneyText(total, body);
    totalText->setObjectName(QStringLiteral("order-total"));
    column->addWidget(shifts::keyValueRow(body, texts.ordersTotal(), totalText, true));
    // The difference is the one amount on this card drawn with showSign, as it can go either way.
    // The cash amount below it is the stored payable figure, not a sum made here.
    if (totals.rounding) {
        QWidget* row = shifts::keyValueRow(body, texts.ordersRounding(),
            money(body, totals.rounding->deltaMinor, currency, ui::MoneySize::body, ui::MoneyTone::muted, true));
        row->setObjectName(QStringLiteral("order-rounding"));
        column->addWidget(row);
        column->addWidget(
            shifts::keyValueRow(body, texts.moneyPayableCash(), money(body, totals.rounding->payableMinor, currency)));
    }
    // This tax is already inside the total, so it follows as a muted note. Above the total it
    // would read as one more charge.
    if (doc.tax && doc.tax->inclusive) {
        QLabel* note = ui::plainTextLabel(
            texts.ordersTaxIncluded(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
        note->setObjectName(QStringLiteral("order-tax-included"));
        column->addWidget(note);
        addTaxRows(column, body, doc, true);
    }
    // Counts receipt lines, not pieces: a single line with a quantity of 3 counts as one.
    QLabel* count = ui::plainTextLabel(texts.ordersLines(static_cast<int>(doc.lines.size())),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    auto* card = new ui::SectionCard(
        ui::SectionCardOptions { .title = texts.ordersItems(), .icon = kCardItemsIcon, .trailing = count }, body,
        parent);
    card->setObjectName(QStringLiteral("order-items-card"));
    return card;
}

// Payments come first, then change, the amount due and the rate. Every row but the payments
// depends on its own data, and each amount is shown in the currency stored with it.
QWidget* receiptPaymentsCard(QWidget* parent, const OrderDetailData& data)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ReceiptDoc& doc = data.receipt;
    const QString& currency = doc.totals.currencyCode;
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const ReceiptPaymentLine& payment : doc.payments) {
        QString label = paymentMethodLabel(texts, payment.methodKey);
        // A payment in another currency than the receipt's also names it in the label, after a
        // middle dot. The amount stays in that currency, unconverted.
        if (payment.currencyCode != currency)
            label += QStringLiteral(" · ") + payment.currencyCode;
        QWidget* row = iconRow(body, ui::paymentMethodGlyph(payment.methodKey), label,
            money(body, payment.amountMinor, payment.currencyCode));
        row->setObjectName(QStringLiteral("order-payment"));
        column->addWidget(row);
    }
    if (doc.change && doc.change->amountMinor > 0) {
        QWidget* row = iconRow(
            body, kChangeIcon, texts.ordersChange(), money(body, doc.change->amountMinor, doc.change->currencyCode));
        row->setObjectName(QStringLiteral("order-change"));
        column->addWidget(row);
    }
    // The due row appears whenever the receipt has one, whatever its amount. On a voided order it
    // turns muted, so it no longer stands out as a debt.
    if (doc.due) {
        QWidget* row = iconRow(body, kDueIcon, texts.ordersDue(),
            money(body, doc.due->amountMinor, doc.due->currencyCode, ui::MoneySize::body,
                data.isVoided() ? ui::MoneyTone::muted : ui::MoneyTone::negative),
            true);
        row->setObjectName(QStringLiteral("order-due"));
        column->addWidget(row);
    }
    const OrderRow& order = data.detail.order;
    // The rate matters only when something was paid in another currency. A missing rate counts as
    // 0 and hides the row just as a stored 0 does, so the dereferences below are reached only with
    // both values present.
    if (data.hasForeignPayment() && order.rateMicros.value_or(0) > 0 && order.secondaryCurrencyCode) {
        // The rate is stored in millionths: 1234500 becomes 1.2345. Six fraction digits are enough
        // to show every stored digit.
        const QString rate = formatDecimal(static_cast<double>(*order.rateMicros) / 1000000.0,
            ui::moneyLocaleTag(parent), DecimalFormat { .maxFractionDigits = 6 });
        // The left-to-right isolate keeps the equation in order inside a right-to-left row. The
        // escape takes exactly four hex digits, so the 1 right after 2066 is the visible "1" of "1
        // USD = ...".
        const QString text = QStringLiteral("\u20661 ") + *order.secondaryCurrencyCode + QStringLiteral(" = ") + rate
            + QLatin1Char(' ') + currency + QStringLiteral("\u2069");
        QWidget* row = iconRow(body, kRateIcon, texts.ordersRate(), shifts::valueText(body, text));
        row->setObjectName(QStringLiteral("order-rate"));
        column->addWidget(row);
    }
    auto* card = new ui::SectionCard(
        ui::SectionCardOptions { .title = texts.ordersPayment(), .icon = kCardPaymentIcon }, body, parent);
    card->setObjectName(QStringLiteral("order-payments-card"));
    return card;
}

} // namespace tarlex::orders
