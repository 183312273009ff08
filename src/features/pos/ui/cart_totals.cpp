/*
 * Builds the rows between the cart's lines and its payment, and the row with the pay button and
 * the optional debt button. CartTotalsView picks its rows once, in its constructor, from totals
 * that are already computed; it splits and labels amounts but does not price the cart.
 * CartPayButton keeps its options and applies them through rebuild(), which setOptions() runs
 * again after replacing them. The inner PayButton holds no copy of those options and reads its
 * owner at each paint, so a change shows once it is repainted.
 */
#include "features/pos/ui/cart_totals.h"

#include "core/format/number.h"
#include "features/pos/ui/cart_motion.h"
#include "features/pos/ui/pos_icons.h"
#include "features/pos/ui/pos_paint.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    const ui::TarlexTextStyle style
        = ui::themeOf(parent).text().bodySmall.withSize(13).withColor(ui::paletteOf(parent).mutedForeground);
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The label takes the stretch and pushes the amount to the reading end. A trailing widget is
// reparented to the row, which then owns it.
QWidget* moneyRow(
    QWidget* parent, const QString& key, const QString& label, ui::MoneyTextOptions money, QWidget* trailing = nullptr)
{
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(rowLabel(label, row), 1);
    layout->addWidget(new ui::MoneyText(std::move(money), row), 0, Qt::AlignVCenter);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

// The filled pay button: icon, label, key hint and the total block at the end.
class PayButton final : public QAbstractButton {
public:
    // The owner is held by reference and is also the Qt parent at the one place that creates this
    // button, so it outlives the button.
    PayButton(CartPayButton& owner, QWidget* parent)
        : QAbstractButton(parent)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("pos-pay"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return { 240, m_owner.minimumButtonHeight() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CartPayButton::Options& o = m_owner.options();
        const ui::TarlexPalette& palette = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool enabled = isEnabled();
        const QColor fill = enabled ? palette.primary : ui::withAlpha(palette.foreground, 0.12);
        const QColor ink = enabled ? palette.primaryForeground : ui::withAlpha(palette.foreground, 0.38);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? fill.darker(110) : fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = QRectF(rect()).adjusted(16, 0, -16, 0);
        // Gives the next box from the reading start and moves m_x past it; m_x is reset below
        // because it would otherwise carry on from the previous paint.
        const auto lead = [&](double width) {
            const QRectF box(
                rtl ? inner.right() - m_x - width : inner.left() + m_x, inner.top(), width, inner.height());
            m_x += width;
            return box;
        };
        m_x = 0;
        drawIcon(painter, lead(24), o.icon.value_or(pos_icons::pay), 22, ink);
        m_x += 8;
        const QFont labelFont = posFont(this, 18, 600);
        const QString label = o.label.value_or(ui::catalogueOf(this).posPay());
        double amountWidth = 0;
        const QFont totalFont = posNumberFont(this, m_owner.totalFontSize(), 700);
        const QString total = m_owner.totalText();
        const QString secondary = m_owner.secondaryText();
        // The amount's width is fixed before the label's, from the wider of its two lines. Without
        // a total it stays 0 and the label may use that room.
        if (o.total)
            amountWidth = std::max(textWidth(totalFont, total), textWidth(posNumberFont(this, 13), secondary)) + 4;
        // The 8 gap and the 32 wide cap drawn further down; the three numbers must change
        // together.
        const double hintWidth = o.keyHints ? 40 : 0;
        // The label takes what the amount leaves. In a button 400 wide, inner is 368; less 32 for
        // icon and gap, 40 for the hint, an amount of 120 and a gap of 8, the label may use 168.
        // The floor of 0 keeps a very narrow button from giving a negative width.
        const double labelWidth = std::min(
            textWidth(labelFont, label) + 2, std::max(0.0, inner.width() - m_x - hintWidth - amountWidth - 8));
        drawLine(painter, lead(labelWidth), label, labelFont, ink, layoutDirection());
        if (o.keyHints) {
            m_x += 8;
            const QRectF cap = lead(32).adjusted(0, (inner.height() - 22) / 2, 0, -(inner.height() - 22) / 2);
            painter.setPen(QPen(ui::withAlpha(ink, 0.6), 1));
            painter.setBrush(ui::withAlpha(ink, 0.12));
            painter.drawRoundedRect(cap, 5, 5);
            drawLine(painter, cap, QStringLiteral("F10"), ui::tarlexOf(this).mono.withSize(12).font(), ink,
                Qt::LeftToRight, Qt::AlignCenter);
        }
        if (o.total) {
            const QRectF block(
                rtl ? inner.left() : inner.right() - amountWidth, inner.top(), amountWidth, inner.height());
            // The two text lines are centred as one block. At font size 32 they take 38.4 and
            // 16.9, together 55.3, which just fits the height of 56; at 28 they take 50.5 of 52. A
            // larger font therefore needs a larger minimumButtonHeight().
            const double totalHeight = m_owner.totalFontSize() * 1.2;
            const double secondHeight = secondary.isEmpty() ? 0 : 13 * 1.3;
            const double top = block.center().y() - (totalHeight + secondHeight) / 2;
            const QRectF totalBox(block.left(), top, block.width(), totalHeight);
            const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;
            // The roll places the main total while its value animates; the second currency is
            // drawn directly and stays still.
            m_owner.roll()->paint(
                painter, totalBox, [&](const QRectF& box) { drawFitted(painter, box, total, totalFont, ink, end); });
            if (!secondary.isEmpty())
                drawFitted(painter, QRectF(block.left(), totalBox.bottom(), block.width(), secondHeight), secondary,
                    posNumberFont(this, 13), ui::withAlpha(ink, 0.8), end);
        }
    }

private:
    CartPayButton& m_owner;
    double m_x = 0;
};

} // namespace

// Gives no line when tax is off or when no group has a rate above zero, so a cart of zero-rated
// goods shows no tax row. The amount is the whole cart's tax, while the rate is filled in just
// when a single one of at least 1 basis point applies.
std::optional<CartTaxLine> cartTaxLine(const PosSetup& setup, const CartTotals& totals)
{
    const PosTax tax = setup.tax();
    const bool anyRate = std::any_of(
        totals.taxes.begin(), totals.taxes.end(), [](const TaxRateTotals& group) { return group.rateBp > 0; });
    if (!tax.enabled || !anyRate)
        return std::nullopt;
    CartTaxLine line;
    line.inclusive = tax.inclusive;
    const std::optional<int64_t> single = singleTaxBp(totals);
    if (single && *single >= 1)
        line.rateBp = single;
    line.amount = totals.taxMinor;
    return line;
}

// Two fraction digits are exactly enough for basis points: 1250 becomes 12.5 and 1205 becomes
// 12.05. Unlike the discount chip's text, this one is formatted for the locale.
QString cartPercentText(int64_t bp, const QString& localeTag)
{
    DecimalFormat format;
    format.grouping = false;
    format.maxFractionDigits = 2;
    return formatDecimal(static_cast<double>(bp) / 100.0, localeTag, format);
}

// Without a single rate the label names no percentage, as one figure would be wrong for a cart
// with mixed rates.
QString cartTaxLabel(const AppLocalizations& l, const CartTaxLine& line, const QString& localeTag)
{
    if (line.inclusive)
        return line.rateBp ? l.posTaxIncludedRate(cartPercentText(*line.rateBp, localeTag)) : l.posTaxIncluded();
    return line.rateBp ? l.posTaxAddedRate(cartPercentText(*line.rateBp, localeTag)) : l.settingsStoreSectionTax();
}

CartTotalsView::CartTotalsView(Options options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-cart-totals"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const QString tag = ui::moneyLocaleTag(parent);
    const QString& currency = options.setup.currency;
    const CartTotals& totals = options.totals;
    const int64_t couponShare = totals.codeDiscountMinor;
    // The total discount contains the coupon's share, so it is taken out to keep the two rows from
    // counting it twice: a discount of 500 with 200 from the code shows 300 and 200.
    const int64_t otherDiscount = totals.discountMinor - couponShare;
    const std::optional<CartTaxLine> tax = cartTaxLine(options.setup, totals);
    // A subtotal is shown when a row below it changes the sum or a coupon is present. Included tax
    // alone does not call for one, because it is already part of the prices.
    m_subtotal = otherDiscount >= 1 || options.coupon || totals.serviceFeeMinor >= 1 || (tax && !tax->inclusive);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 0);
    layout->setSpacing(2);
    // With no row to show, the view shrinks to a small gap. rateChip is part of the test because
    // returning early with one would leave it without a parent from here.
    if (!m_subtotal && !tax && !options.rateChip) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addSpacing(4);
        return;
    }
    using ui::MoneySize;
    using ui::MoneyTone;
    if (m_subtotal) {
        layout->addWidget(moneyRow(this, QStringLiteral("pos-subtotal-line"), l.ordersSubtotal(),
            { .minor = totals.subtotalMinor,
                .currency = currency,
                .size = MoneySize::small,
                .tone = MoneyTone::muted }));
    }
    if (otherDiscount > 0) {
        layout->addWidget(moneyRow(this, QStringLiteral("pos-discount-line"), l.posDiscount(),
            { .minor = -otherDiscount, .currency = currency, .size = MoneySize::small, .tone = MoneyTone::positive }));
    }
    // The row depends on the coupon, not on its share, so a coupon that takes nothing off yet
    // still appears and can be removed.
    if (options.coupon) {
        auto* remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("pos-coupon-remove"));
        remove->setFixedSize(44, 44);
        remove->setAutoRaise(true);
        remove->setFont(ui::iconFont(16));
        remove->setText(ui::iconText(pos_icons::close.codePoint));
        remove->setToolTip(l.posCouponRemove());
        remove->setAccessibleName(l.posCouponRemove());
        // The callback is copied into the lambda because options is a constructor parameter and is
        // gone by the time of a click.
        connect(remove, &QToolButton::clicked, this, [callback = options.onRemoveCoupon] {
            if (callback)
                callback();
        });
        layout->addWidget(moneyRow(this, QStringLiteral("pos-coupon-line"), l.posCouponLine(options.coupon->code),
            { .minor = -couponShare, .currency = currency, .size = MoneySize::small, .tone = MoneyTone::positive },
            remove));
        if (totals.couponBelowMinimum) {
            const QString minimum = ui::defaultMoneyFormat(parent, options.coupon->minTotalMinor.value_or(0), currency);
            const ui::TarlexTextStyle style
                = ui::themeOf(parent).text().bodySmall.withSize(12).withColor(ui::paletteOf(parent).warning);
            QLabel* below = ui::plainTextLabel(l.posCouponBelowMin(minimum), style, this);
            below->setObjectName(QStringLiteral("pos-coupon-below-min"));
            below->setWordWrap(true);
            layout->addWidget(below);
        }
    }
    // A fee without a rate of at least 1 basis point gets the plain label; otherwise the label
    // carries its percentage.
    if (totals.serviceFeeMinor > 0) {
        const QString label = totals.serviceFeeBp < 1 ? l.moneyServicePlain()
                                                      : l.moneyServiceLine(cartPercentText(totals.serviceFeeBp, tag));
        layout->addWidget(moneyRow(this, QStringLiteral("pos-service-line"), label,
            { .minor = totals.serviceFeeMinor,
                .currency = currency,
                .showSign = true,
                .size = MoneySize::small,
                .tone = MoneyTone::muted }));
    }
    if (tax) {
        layout->addWidget(moneyRow(this, QStringLiteral("pos-tax-line"), cartTaxLabel(l, *tax, tag),
            { .minor = tax->amount,
                .currency = currency,
                .showSign = !tax->inclusive,
                .size = MoneySize::small,
                .tone = MoneyTone::muted }));
    }
    if (options.rateChip) {
        options.rateChip->setParent(this);
        layout->addWidget(options.rateChip, 0, layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    }
}

// rebuild() comes last because it uses the layout, the pay button and the roll made before it. The
// click handler reads m_options at the moment of the click, so callbacks passed to setOptions()
// later work without connecting again.
CartPayButton::CartPayButton(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-pay-row"));
    m_roll = new RollValue(*this, { .roll = true, .pulse = 1.04, .duration = std::chrono::milliseconds(180) });
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    m_pay = new PayButton(*this, this);
    connect(m_pay, &QAbstractButton::clicked, this, [this] {
        if (m_options.enabled && m_options.onPay)
            m_options.onPay();
    });
    layout->addWidget(m_pay, 1);
    rebuild();
}

// Replaces the options as a whole: a field left out falls back to its default and does not keep
// its earlier value.
void CartPayButton::setOptions(Options options)
{
    m_options = std::move(options);
    rebuild();
}

// Also sets the debt button's height, so that both stay level. headCollapsed matters just for the
// big form.
int CartPayButton::minimumButtonHeight() const
{
    if (m_options.big)
        return m_options.headCollapsed ? 52 : 56;
    return 64;
}

double CartPayButton::totalFontSize() const
{
    if (m_options.big)
        return m_options.headCollapsed ? 28 : 32;
    return 24;
}

QString CartPayButton::totalText() const
{
    return m_options.total ? ui::defaultMoneyFormat(this, *m_options.total, m_options.currency) : QString();
}

// Empty unless the main total, the second amount and its currency are all present, so the
// converted sum does not stand alone.
QString CartPayButton::secondaryText() const
{
    if (!m_options.total || !m_options.secondaryTotal || !m_options.secondaryCurrency)
        return {};
    return QStringLiteral("≈ ") + ui::defaultMoneyFormat(this, *m_options.secondaryTotal, *m_options.secondaryCurrency);
}

// Brings the child widgets in line with m_options and may run any number of times; it reuses the
// buttons that exist.
void CartPayButton::rebuild()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    layout->setContentsMargins(12, 4, 12, m_options.big && m_options.headCollapsed ? 8 : 12);
    m_pay->setEnabled(m_options.enabled);
    m_pay->setFixedHeight(minimumButtonHeight());
    const AppLocalizations l = ui::catalogueOf(this);
    // The label and total are painted, not set as button text, so the accessible name has to be
    // composed here and refreshed with each change.
    m_pay->setAccessibleName(
        m_options.label.value_or(l.posPay()) + (m_options.total ? QStringLiteral(": ") + totalText() : QString()));
    // Without a total the roll is left as it was, and paintEvent() does not use it.
    if (m_options.total)
        m_roll->setValue(*m_options.total);
    // The debt button exists exactly while onDebt is set. It is created at the first need and kept
    // through later changes.
    if (m_options.onDebt && !m_debt) {
        auto* debt = new QToolButton(this);
        debt->setObjectName(QStringLiteral("pos-cart-credit"));
        debt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(debt, &QToolButton::clicked, this, [this] {
            if (m_options.enabled && m_options.onDebt)
                m_options.onDebt();
        });
        layout->addWidget(debt);
        m_debt = debt;
    } else if (!m_options.onDebt && m_debt) {
        // Deleting the widget also takes it out of the layout; clearing the pointer lets a later
        // onDebt create it again.
        delete m_debt;
        m_debt = nullptr;
    }
    if (m_debt) {
        m_debt->setText(l.commonPaymentDebt() + (m_options.keyHints ? QStringLiteral("  Ctrl+D") : QString()));
        m_debt->setEnabled(m_options.enabled);
        m_debt->setFixedHeight(minimumButtonHeight());
        m_debt->setMinimumWidth(96);
        // The shortcut lengthens the text, so the limit is raised from 140 to 200 when it is
        // shown.
        m_debt->setMaximumWidth(m_options.keyHints ? 200 : 140);
    }
    // Needed because the icon, label and totals are read during painting: a change in them alone
    // would not make Qt repaint the button.
    m_pay->update();
}

} // namespace tarlex::pos
