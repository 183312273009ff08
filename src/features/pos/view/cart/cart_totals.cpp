/*
 * Builds the foot of the cart: the lines that explain the total, and the pay button with an
 * optional on-account button beside it. CartTotalsView makes its rows once, and setOptions then
 * shows, hides and refills them. CartPayButton keeps the options, and its PayButton reads label,
 * amounts and sizes back from it whenever it measures or paints, so rebuild ends by syncing that
 * button. Inside PayButton, arrange is the one place that divides the width; painting, hint
 * placement and the tooltip all follow it.
 */
#include "features/pos/view/cart/cart_totals.h"

#include "core/format/number.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/keys/key_hint.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

// The filled pay button: icon, label, key hint and the total block at the end.
class PayButton final : public QAbstractButton {
public:
    PayButton(CartPayButton& owner, QWidget* parent)
        : QAbstractButton(parent)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("pos-pay"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // As wide as its icon, whole label on one line (shrunk as far as it may) and amounts ask
    // for; the key hint gives way first. A layout that gives it less cuts the label.
    QSize sizeHint() const override
    {
        // Measures the label at its least size, with the same paddings as arrange. A label 100
        // wide and amounts 90 wide give 16 + 24 + 8 + 102 + 16 = 166, plus 8 + 90 + 4, so 268. At
        // that width arrange finds a room of 102, just enough for the label. Smaller sums are
        // raised to 240.
        const CartPayButton::Options& o = m_owner.options();
        const QString label = o.label.value_or(ui::catalogueOf(this).posPay());
        const double shrunk = textWidth(posFont(this, kLeastLabelSize, 600), label) + 2;
        double width = 16 + 24 + 8 + shrunk + 16;
        if (o.total)
            width += 8
                + std::max(textWidth(posNumberFont(this, m_owner.totalFontSize(), 700), m_owner.totalText()),
                    textWidth(posNumberFont(this, 13), m_owner.secondaryText()))
                + 4;
        return { std::max(240, static_cast<int>(std::ceil(width))), m_owner.minimumButtonHeight() };
    }
    // Lower than the least sizeHint of 240, so a tight layout may squeeze the button; arrange then
    // shrinks or cuts the label.
    QSize minimumSizeHint() const override { return { 160, m_owner.minimumButtonHeight() }; }

    // Brings the key hint in line with the options and the button's state.
    void sync()
    {
        // The hint widget is made or deleted only when keyHints flips; otherwise the same one is
        // kept and recoloured.
        const CartPayButton::Options& o = m_owner.options();
        if (o.keyHints && !m_hint) {
            m_hint = new KeyHint(QStringLiteral("F10"), isEnabled(), this);
            // A child created after its parent is on screen stays hidden until it is shown.
            // placeHint below hides it again if it does not fit.
            m_hint->show();
        } else if (!o.keyHints && m_hint) {
            delete m_hint;
            m_hint = nullptr;
        }
        if (m_hint)
            m_hint->setOnAccent(isEnabled());
        // Runs after the hint is made or deleted, because arrange measures it. The label or
        // amounts may have changed as well, which also moves the hint.
        placeHint();
        update();
    }
    KeyHint* hint() const { return m_hint; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        placeHint();
    }
    // Disabling a parent widget also disables this button, without a call to sync, so the hint's
    // colours are brought in line here too.
    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange && m_hint)
            m_hint->setOnAccent(isEnabled());
    }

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
        // Worked out afresh for each paint, so the boxes fit the present options and size.
        const Parts parts = arrange();
        drawIcon(painter, parts.icon, o.icon.value_or(pos_icons::pay), 22, ink);
        drawLine(painter, parts.label, parts.labelText,
            parts.labelSize ? posFont(this, *parts.labelSize, 600) : labelFont(), ink, layoutDirection());
        if (o.total) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF& block = parts.block;
            const QString total = m_owner.totalText();
            const QString secondary = m_owner.secondaryText();
            // Both lines of amounts are centred as one block. At a total size of 32 they take 38.4
            // + 16.9 = 55.3, so in a button 56 high the block starts 0.35 below the top. Without a
            // second amount the total is centred alone.
            const double totalHeight = m_owner.totalFontSize() * 1.2;
            const double secondHeight = secondary.isEmpty() ? 0 : 13 * 1.3;
            const double top = block.center().y() - (totalHeight + secondHeight) / 2;
            const QRectF totalBox(block.left(), top, block.width(), totalHeight);
            // The side is already chosen from the direction. AlignAbsolute keeps Qt from mirroring
            // it a second time.
            const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
            const QFont totalFont = posNumberFont(this, m_owner.totalFontSize(), 700);
            // The total is drawn in whatever box the roll hands to the callback. The second amount
            // is drawn directly and takes no part in the roll.
            m_owner.roll()->paint(
                painter, totalBox, [&](const QRectF& box) { drawFitted(painter, box, total, totalFont, ink, end); });
            if (!secondary.isEmpty())
                drawFitted(painter, QRectF(block.left(), totalBox.bottom(), block.width(), secondHeight), secondary,
                    posNumberFont(this, 13), ui::withAlpha(ink, 0.8), end);
        }
    }

private:
    // The boxes of one layout pass. An empty hint box means no hint is shown, and an unset
    // labelSize means the label keeps its normal size of 18.
    struct Parts {
        QRectF icon;
        QRectF label;
        QString labelText;
        QRectF hint;
        QRectF block;
        bool labelCut = false;
        std::optional<double> labelSize; // a label shrunk to fit its line
    };
    static constexpr double kLeastLabelSize = 14;

    QFont labelFont() const { return posFont(this, 18, 600); }

    // Start to end: the icon, the label, the key hint right after it; the amounts at the end.
    Parts arrange() const
    {
        const CartPayButton::Options& o = m_owner.options();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = QRectF(rect()).adjusted(16, 0, -16, 0);
        double x = 0;
        // x counts from the start edge, and lead turns it into a box on the proper side. In a
        // button 300 wide the inner area runs from 16 to 284, so the icon stands at 16 to 40, or
        // at 260 to 284 from right to left.
        const auto lead = [&](double width) {
            const QRectF box(rtl ? inner.right() - x - width : inner.left() + x, inner.top(), width, inner.height());
            x += width;
            return box;
        };
        Parts parts;
        parts.icon = lead(24);
        x += 8;
        parts.labelText = o.label.value_or(ui::catalogueOf(this).posPay());
        double amountWidth = 0;
        if (o.total) {
            const QFont totalFont = posNumberFont(this, m_owner.totalFontSize(), 700);
            amountWidth = std::max(textWidth(totalFont, m_owner.totalText()),
                              textWidth(posNumberFont(this, 13), m_owner.secondaryText()))
                + 4;
        }
        const QSize hintSize = m_hint ? m_hint->sizeHint() : QSize();
        const double wanted = textWidth(labelFont(), parts.labelText) + 2;
        // What is left for label and hint once the icon, the amounts and a gap of 8 are taken. At
        // an inner width of 268 with amounts of 94, that is 268 - 32 - 94 - 8 = 134. A label
        // wanting 100 then fits, but not with a hint 40 wide, since 100 + 8 + 40 = 148.
        const double room = std::max(0.0, inner.width() - x - amountWidth - 8);
        // The key hint gives way before the label is cut.
        const bool withHint = m_hint && wanted + 8 + hintSize.width() <= room;
        double labelWidth = std::min(wanted, std::max(0.0, room - (withHint ? 8 + hintSize.width() : 0)));
        // By now the hint has given way, so the whole room belongs to the label. Sizes 17, 16, 15
        // and 14 are tried and the first that fits wins. If none does, labelSize stays unset and
        // the label keeps size 18 in the room there is, marked as cut.
        if (labelWidth < wanted) {
            // The label stays on one line ("دفع الطاولة" broke in two beside the total): it
            // shrinks a little before it is cut.
            for (double size = 17; size >= kLeastLabelSize; --size) {
                const double width = textWidth(posFont(this, size, 600), parts.labelText) + 2;
                if (width <= room) {
                    parts.labelSize = size;
                    labelWidth = width;
                    break;
                }
            }
        }
        parts.labelCut = !parts.labelSize && labelWidth < wanted;
        parts.label = lead(labelWidth);
        if (withHint) {
            x += 8;
            const QRectF column = lead(hintSize.width());
            parts.hint = QRectF(
                column.left(), inner.center().y() - hintSize.height() / 2.0, hintSize.width(), hintSize.height());
        }
        // The amounts are pinned to the end edge whatever the label does. Without a total the
        // block has no width.
        parts.block
            = QRectF(rtl ? inner.left() : inner.right() - amountWidth, inner.top(), amountWidth, inner.height());
        return parts;
    }

    void placeHint()
    {
        const Parts parts = arrange();
        // arrange leaves the hint's box empty when it does not fit, and that is what hides the
        // widget.
        if (m_hint) {
            m_hint->setVisible(!parts.hint.isEmpty());
            m_hint->setGeometry(parts.hint.toAlignedRect());
        }
        // A label cut for want of room is shown whole in the tooltip.
        setToolTip(parts.labelCut ? accessibleName() : QString());
    }

    // The owner is also the parent widget, so the button is deleted along with it.
    CartPayButton& m_owner;
    KeyHint* m_hint = nullptr;
};

// The outlined on-account button: icon, its label shrunk to one line, and the key hint.
class OnCreditButton final : public QAbstractButton {
public:
    // The hint is a child widget placed by placeHint, while paintEvent draws the icon and label
    // and must leave out the hint's width. The label comes from text(), which CartPayButton sets.
    explicit OnCreditButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("pos-cart-credit"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setHint(bool shown)
    {
        if (shown && !m_hint) {
            m_hint = new KeyHint(QStringLiteral("Ctrl+D"), false, this);
            m_hint->show();
        } else if (!shown && m_hint) {
            delete m_hint;
            m_hint = nullptr;
        }
        placeHint();
        // The hint is part of sizeHint, so the layout has to ask again once it comes or goes.
        updateGeometry();
        update();
    }
    KeyHint* hint() const { return m_hint; }

    QSize sizeHint() const override
    {
        // A text 80 wide gives 12 + 18 + 6 + 80 + 12 = 128, and a hint 40 wide adds 46 for 174.
        // The height is the present one, which CartPayButton fixes.
        const double hint = m_hint ? 6 + m_hint->sizeHint().width() : 0;
        return { static_cast<int>(std::ceil(12 + 18 + 6 + textWidth(posFont(this, 14, 600), text()) + hint + 12)),
            height() };
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        placeHint();
    }

    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool enabled = isEnabled();
        const QColor ink = enabled ? palette.primary : ui::withAlpha(palette.foreground, 0.38);
        painter.setPen(QPen(enabled ? palette.primary : ui::withAlpha(palette.foreground, 0.12), 1));
        painter.setBrush(isDown() ? ui::withAlpha(palette.primary, 0.12) : QColor(Qt::transparent));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = QRectF(rect()).adjusted(12, 0, -12, 0);
        const QRectF icon(rtl ? inner.right() - 18 : inner.left(), inner.top(), 18, inner.height());
        drawIcon(painter, icon, pos_icons::debt, 18, ink);
        const double hint = m_hint ? 6 + m_hint->width() : 0;
        // What remains after the icon, its gap and the hint. At a width of 140 without a hint that
        // is 116 - 18 - 6 = 92, and a longer label has to be fitted into it.
        const double room = std::max(0.0, inner.width() - 18 - 6 - hint);
        const QRectF label(rtl ? inner.right() - 24 - room : inner.left() + 24, inner.top(), room, inner.height());
        drawFitted(painter, label, text(), posFont(this, 14, 600), ink,
            (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    }

private:
    void placeHint()
    {
        if (!m_hint)
            return;
        // The hint stands 12 from the end edge, the same inset paintEvent uses, so it fills the
        // space left out there.
        const QSize size = m_hint->sizeHint();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_hint->setGeometry(
            rtl ? 12 : width() - 12 - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }

    KeyHint* m_hint = nullptr;
};

} // namespace

// Gives no line when tax is off or no group has a rate above 0, so a cart of zero-rated goods
// shows no tax row.
std::optional<CartTaxLine> cartTaxLine(const PosSetup& setup, const CartTotals& totals)
{
    const PosTax tax = setup.tax();
    const bool anyRate = std::any_of(
        totals.taxes.begin(), totals.taxes.end(), [](const TaxRateTotals& group) { return group.rateBp > 0; });
    if (!tax.enabled || !anyRate)
        return std::nullopt;
    CartTaxLine line;
    line.inclusive = tax.inclusive;
    // The rate is named only when singleTaxBp yields one of at least 1. Otherwise rateBp stays
    // unset, and the label gives the tax without a percentage.
    const std::optional<int64_t> single = singleTaxBp(totals);
    if (single && *single >= 1)
        line.rateBp = single;
    line.amount = totals.taxMinor;
    return line;
}

// Two questions give four labels: whether the tax is included or added, and whether one rate can
// be named.
QString cartTaxLabel(const AppLocalizations& l, const CartTaxLine& line, const QString& localeTag)
{
    if (line.inclusive)
        return line.rateBp ? l.posTaxIncludedRate(cartPercentText(*line.rateBp, localeTag)) : l.posTaxIncluded();
    return line.rateBp ? l.posTaxAddedRate(cartPercentText(*line.rateBp, localeTag)) : l.settingsStoreSectionTax();
}

// makeRow appends to the layout, so the order of the calls here is the order on screen; the coupon
// warning sits right below the coupon's row. setOptions comes last because it fills widgets that
// must exist by then.
CartTotalsView::CartTotalsView(Options options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-cart-totals"));
    const AppLocalizations l = ui::catalogueOf(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(2);
    m_subtotalRow = makeRow(QStringLiteral("pos-subtotal-line"));
    m_discountRow = makeRow(QStringLiteral("pos-discount-line"));
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("pos-coupon-remove"));
    remove->setFixedSize(44, 44);
    remove->setAutoRaise(true);
    remove->setFont(ui::iconFont(16));
    remove->setText(ui::iconText(pos_icons::close.codePoint));
    remove->setToolTip(l.posCouponRemove());
    remove->setAccessibleName(l.posCouponRemove());
    // The callback is looked up at the click, so setOptions can replace it without connecting
    // again.
    connect(remove, &QToolButton::clicked, this, [this] {
        if (m_onRemoveCoupon)
            m_onRemoveCoupon();
    });
    m_couponRow = makeRow(QStringLiteral("pos-coupon-line"), remove);
    const ui::TarlexTextStyle below
        = ui::themeOf(this).text().bodySmall.withSize(12).withColor(ui::paletteOf(this).warning);
    m_couponBelow = ui::plainTextLabel(QString(), below, this);
    m_couponBelow->setObjectName(QStringLiteral("pos-coupon-below-min"));
    m_couponBelow->setWordWrap(true);
    m_layout->addWidget(m_couponBelow);
    m_serviceRow = makeRow(QStringLiteral("pos-service-line"));
    m_taxRow = makeRow(QStringLiteral("pos-tax-line"));
    setOptions(std::move(options));
}

CartTotalsView::Row CartTotalsView::makeRow(const QString& key, QWidget* trailing)
{
    Row out;
    out.row = new QWidget(this);
    out.row->setObjectName(key);
    auto* layout = new QHBoxLayout(out.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    out.label = rowLabel(QString(), out.row);
    layout->addWidget(out.label, 1);
    if (trailing) {
        // Moved into the row, so that it hides and shows together with it.
        trailing->setParent(out.row);
        layout->addWidget(trailing);
    }
    m_layout->addWidget(out.row);
    return out;
}

// A hidden row keeps its last label and amount; they are brought up to date when it is next shown.
void CartTotalsView::showRow(Row& row, bool shown, const QString& label, const ui::MoneyTextOptions& money)
{
    if (shown) {
        row.label->setText(label);
        // Size and tone are left out of the key because setOptions gives each row the same ones
        // every time. A new amount option that can vary must be added here.
        const QString key = QStringLiteral("%1|%2|%3")
                                .arg(static_cast<qlonglong>(money.minor))
                                .arg(money.currency)
                                .arg(money.showSign ? 1 : 0);
        if (key != row.amountKey) {
            // The amount is a small text of its own; the row around it stays.
            auto* layout = static_cast<QHBoxLayout*>(row.row->layout());
            auto* amount = new ui::MoneyText(money, row.row);
            if (row.amount) {
                // replaceWidget returns the old layout item, which the caller then owns, and does
                // not delete the old widget. Hence the two deletes.
                delete layout->replaceWidget(row.amount, amount);
                delete row.amount;
            } else {
                // Index 1 is right after the label, so in the coupon row the amount lands before
                // the remove button that makeRow added.
                layout->insertWidget(1, amount, 0, Qt::AlignVCenter);
            }
            row.amount = amount;
            row.amountKey = key;
        }
    }
    row.row->setVisible(shown);
}

void CartTotalsView::setOptions(Options options)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const QString tag = ui::moneyLocaleTag(this);
    const QString& currency = options.setup.currency;
    const CartTotals& totals = options.totals;
    m_onRemoveCoupon = std::move(options.onRemoveCoupon);
    // The view takes ownership of the chip and deletes the one it replaces, so a caller must not
    // go on using the earlier pointer. Passing the same chip again, or none, leaves the present
    // one in place.
    if (options.rateChip && options.rateChip != m_rateChip) {
        delete m_rateChip;
        m_rateChip = options.rateChip;
        m_rateChip->setParent(this);
        m_layout->addWidget(m_rateChip, 0, layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
        m_rateChip->show();
    }
    // discountMinor includes the coupon's share, so the share is taken out to keep it from showing
    // twice. A discount of 500 with 200 from the coupon gives rows of -300 and -200.
    const int64_t couponShare = totals.codeDiscountMinor;
    const int64_t otherDiscount = totals.discountMinor - couponShare;
    const std::optional<CartTaxLine> tax = cartTaxLine(options.setup, totals);
    // The subtotal stands only where another line leads from it to the total. Included tax does
    // not call for it, being inside the amounts already, while a coupon does even when it takes
    // nothing off.
    m_subtotal = otherDiscount >= 1 || options.coupon || totals.serviceFeeMinor >= 1 || (tax && !tax->inclusive);

    using ui::MoneySize;
    using ui::MoneyTone;
    showRow(m_subtotalRow, m_subtotal, l.ordersSubtotal(),
        { .minor = totals.subtotalMinor, .currency = currency, .size = MoneySize::small, .tone = MoneyTone::muted });
    showRow(m_discountRow, otherDiscount > 0, l.posDiscount(),
        { .minor = -otherDiscount, .currency = currency, .size = MoneySize::small, .tone = MoneyTone::positive });
    // Shown for as long as a coupon is set, whatever it takes off, so its remove button stays
    // within reach.
    showRow(m_couponRow, options.coupon.has_value(), options.coupon ? l.posCouponLine(options.coupon->code) : QString(),
        { .minor = -couponShare, .currency = currency, .size = MoneySize::small, .tone = MoneyTone::positive });
    const bool below = options.coupon && totals.couponBelowMinimum;
    if (below) {
        const QString minimum = ui::defaultMoneyFormat(this, options.coupon->minTotalMinor.value_or(0), currency);
        m_couponBelow->setText(l.posCouponBelowMin(minimum));
    }
    m_couponBelow->setVisible(below);
    const bool service = totals.serviceFeeMinor > 0;
    // The percentage is written only when the fee has a rate of at least 1; a fee without one gets
    // the plain label.
    showRow(m_serviceRow, service,
        service && totals.serviceFeeBp >= 1 ? l.moneyServiceLine(cartPercentText(totals.serviceFeeBp, tag))
                                            : l.moneyServicePlain(),
        { .minor = totals.serviceFeeMinor,
            .currency = currency,
            .showSign = true,
            .size = MoneySize::small,
            .tone = MoneyTone::muted });
    // The sign is asked for only when tax is added on top, as included tax does not change the
    // total.
    showRow(m_taxRow, tax.has_value(), tax ? cartTaxLabel(l, *tax, tag) : QString(),
        { .minor = tax ? tax->amount : 0,
            .currency = currency,
            .showSign = tax && !tax->inclusive,
            .size = MoneySize::small,
            .tone = MoneyTone::muted });
    // With nothing to explain only a small gap stands above the pay button.
    if (!m_subtotal && !tax && !m_rateChip)
        m_layout->setContentsMargins(0, 4, 0, 0);
    else
        m_layout->setContentsMargins(12, 4, 12, 0);
}

CartPayButton::CartPayButton(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-pay-row"));
    m_roll = new RollValue(*this, { .roll = true, .pulse = 1.04, .duration = std::chrono::milliseconds(180) });
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    m_pay = new PayButton(*this, this);
    // Both the enabled flag and the callback are read at the click, so they follow the latest
    // options.
    connect(m_pay, &QAbstractButton::clicked, this, [this] {
        if (m_options.enabled && m_options.onPay)
            m_options.onPay();
    });
    // The stretch gives the pay button the width the on-account button does not take.
    layout->addWidget(m_pay, 1);
    rebuild();
}

void CartPayButton::setOptions(Options options)
{
    m_options = std::move(options);
    rebuild();
}

// headCollapsed matters only together with big. totalFontSize branches the same way, so the pairs
// are 52 with 28, 56 with 32 and 64 with 24. Change them together: at 32 the two lines of amounts
// already take 55.3 of the 56.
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

// Needs the main total as well as the second amount and its currency. The empty string tells
// paintEvent to drop the second line and its height.
QString CartPayButton::secondaryText() const
{
    if (!m_options.total || !m_options.secondaryTotal || !m_options.secondaryCurrency)
        return {};
    return QStringLiteral("≈ ") + ui::defaultMoneyFormat(this, *m_options.secondaryTotal, *m_options.secondaryCurrency);
}

// Runs for the first options and for each later set, keeping the widgets it can. The enabled
// state, height and accessible name come before sync, which reads them: the hint takes its colours
// from the enabled state, and a cut label takes its tooltip from the accessible name.
void CartPayButton::rebuild()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    layout->setContentsMargins(12, 4, 12, m_options.big && m_options.headCollapsed ? 8 : 12);
    m_pay->setEnabled(m_options.enabled);
    m_pay->setFixedHeight(minimumButtonHeight());
    const AppLocalizations l = ui::catalogueOf(this);
    m_pay->setAccessibleName(
        m_options.label.value_or(l.posPay()) + (m_options.total ? QStringLiteral(": ") + totalText() : QString()));
    // Without a total the roll keeps its last value, and paintEvent does not draw it.
    if (m_options.total)
        m_roll->setValue(*m_options.total);
    // The on-account button exists only while onDebt is set. As long as it is, the same widget
    // stays and its click calls the present callback.
    if (m_options.onDebt && !m_debt) {
        auto* debt = new OnCreditButton(this);
        connect(debt, &QAbstractButton::clicked, this, [this] {
            if (m_options.enabled && m_options.onDebt)
                m_options.onDebt();
        });
        layout->addWidget(debt);
        m_debt = debt;
    } else if (!m_options.onDebt && m_debt) {
        delete m_debt;
        m_debt = nullptr;
    }
    if (m_debt) {
        m_debt->setText(l.commonPaymentDebt());
        m_debt->setAccessibleName(l.commonPaymentDebt());
        static_cast<OnCreditButton*>(m_debt)->setHint(m_options.keyHints);
        m_debt->setEnabled(m_options.enabled);
        m_debt->setFixedHeight(minimumButtonHeight());
        m_debt->setMinimumWidth(96);
        // The cap is wider with key hints, because the hint shares the width with the label. A
        // label too long for the cap is fitted to its box when painted.
        m_debt->setMaximumWidth(m_options.keyHints ? 200 : 140);
    }
    static_cast<PayButton*>(m_pay)->sync();
}

} // namespace tarlex::pos
